/*
 * Checks how array fields of scripts are sized, written and read back. Tests fill arrays in a
 * managed instance, write the behaviour to bytes, then read those bytes either by matching against
 * a type tree or as a plain stream. The two paths differ in when they reuse an existing array, so
 * several tests compare object identity as well as contents.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"

namespace
{
// The bytes a behaviour writes after its engine fields.
FieldBytes ScriptFieldBytes(MonoBehaviour& behaviour)
{
    // The fixed skip of 24 bytes holds only while the name is empty. A longer name would lengthen
    // the prefix and leave engine bytes at the front of the result.
    const FieldBytes all = WriteBehaviour(behaviour);
    const size_t engineFields = 8 + 4 + 8 + 4; // standalone: m_Name is empty
    return FieldBytes(all.begin() + engineFields, all.end());
}

// Puts an array holding 1, 2, 3 and so on into the "values" field. No element is zero, so a value
// that was read can be told from a freshly zeroed array. A length of 0 gives an empty array, not a
// null one.
MonoObject* NewIntArray(MonoObject* instance, int length)
{
    MonoObject* array = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "values", length));
    for (int i = 0; i < length; i++)
        SetElement<std::int32_t>(array, i, i + 1);
    return array;
}
} // namespace

TEST_F(ScriptFieldTest, ArrayStreamSizes)
{
    // Each size is the 4-byte count, the elements and any padding: five bytes take 4 + 5 + 3 = 12.
    // Enums take 4 bytes each whatever their width, and a target reference takes 8. Each null text
    // is written as a zero length, so two of them add 4 + 4.
    struct Case
    {
        const char* field;
        int length;
        size_t bytes;
    };
    // Byte and bool arrays are padded to 4 bytes; int and enum arrays are not.
    const Case kCases[] = {
        {"bytes", 5, 4 + 5 + 3},   {"booleans", 5, 4 + 5 + 3}, {"bytes", 4, 4 + 4}, {"integers", 5, 4 + 20},
        {"plainEnums", 5, 4 + 20}, {"byteEnums", 5, 4 + 20},   {"v3s", 2, 4 + 24},  {"v4s", 2, 4 + 32},
        {"texts", 2, 4 + 4 + 4},   {"targets", 3, 4 + 24},
    };
    MonoBehaviour* empty = NewScriptBehaviour("AllKinds");
    ASSERT_NE(empty, nullptr);
    // With the arrays still null, this total already includes one count for the field under test.
    // Five bytes therefore grow the stream by 12 - 4 = 8.
    const size_t baseline = ScriptFieldBytes(*empty).size();
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::string(c.field) + " x" + std::to_string(c.length));
        MonoBehaviour* behaviour = NewScriptBehaviour("AllKinds");
        NewFieldArray(InstanceOf(*behaviour), c.field, c.length);
        // Null arrays take their 4-byte count already.
        EXPECT_EQ(baseline + c.bytes - 4, ScriptFieldBytes(*behaviour).size());
    }
}

TEST_F(ScriptFieldTest, MatchingReadResizesArraysOnlyWhenTheLengthChanged)
{
    MonoBehaviour* stored = NewScriptBehaviour("ArrayHolder");
    ASSERT_NE(stored, nullptr);
    struct Case
    {
        int storedLength;
        int currentLength;
        bool sameObject;
    };
    // These cover shrinking, equal length, shrinking to empty and growing from empty. Storing 0
    // over 2 must leave a new array of length 0, not null.
    const Case kCases[] = {{3, 5, false}, {5, 5, true}, {0, 2, false}, {4, 0, false}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(std::to_string(c.storedLength) + " into " + std::to_string(c.currentLength));
        // The stored behaviour is shared by the cases, so its three arrays are replaced before
        // each write. Otherwise lengths from the previous case would leak into the data.
        NewIntArray(InstanceOf(*stored), c.storedLength);
        NewFieldArray(InstanceOf(*stored), "inners", c.storedLength);
        NewFieldArray(InstanceOf(*stored), "targets", c.storedLength);
        const FieldBytes data = WriteBehaviour(*stored);
        const TypeTree tree = TreeOf(*stored);

        MonoBehaviour* target = NewScriptBehaviour("ArrayHolder");
        const char* const kFields[] = {"values", "inners", "targets"};
        // Keeps the original array objects so that reuse can be told from replacement by comparing
        // pointers after the read.
        MonoObject* before[3];
        for (int i = 0; i < 3; i++)
            before[i] = reinterpret_cast<MonoObject*>(NewFieldArray(InstanceOf(*target), kFields[i], c.currentLength));
        ReadMatching(tree, data, target);
        for (int i = 0; i < 3; i++)
        {
            SCOPED_TRACE(kFields[i]);
            MonoObject* after = GetObjectField(InstanceOf(*target), kFields[i]);
            ASSERT_NE(nullptr, after);
            EXPECT_EQ(c.storedLength, ArrayLength(after));
            EXPECT_EQ(c.sameObject, after == before[i]);
        }
        MonoObject* values = GetObjectField(InstanceOf(*target), "values");
        // For the 5 into 5 case this also shows that the reused array was filled, as it held only
        // zeros before the read.
        for (int i = 0; i < c.storedLength; i++)
            EXPECT_EQ(i + 1, GetElement<std::int32_t>(values, i));
    }
}

TEST_F(ScriptFieldTest, MatchingReadLeavesArraysWithoutStoredNodes)
{
    MonoBehaviour* stored = NewScriptBehaviour("ArrayHolder");
    ASSERT_NE(stored, nullptr);
    NewIntArray(InstanceOf(*stored), 2);
    const FieldBytes data = WriteBehaviour(*stored);
    TypeTree tree = TreeOf(*stored);
    // Drop the last stored field: older data without it.
    ASSERT_EQ("texts", tree.m_Children.back().m_FieldName);
    // Only the description is removed; the bytes of "texts" stay in the data. Because it is the
    // last field, the fields before it are still found at their proper places.
    tree.m_Children.pop_back();

    MonoBehaviour* target = NewScriptBehaviour("ArrayHolder");
    MonoArray* texts = NewFieldArray(InstanceOf(*target), "texts", 1);
    SetObjectElement(reinterpret_cast<MonoObject*>(texts), 0, reinterpret_cast<MonoObject*>(MonoStringNew("kept")));
    ReadMatching(tree, data, target);
    MonoObject* after = GetObjectField(InstanceOf(*target), "texts");
    EXPECT_EQ(reinterpret_cast<MonoObject*>(texts), after);
    EXPECT_EQ("kept", MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectElement(after, 0))));
    // Shows that the read did take place, so the surviving "texts" array is not just the result of
    // nothing being read.
    EXPECT_EQ(2, ArrayLength(GetObjectField(InstanceOf(*target), "values")));
}

TEST_F(ScriptFieldTest, StreamedReadAlwaysStoresNewArrays)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("ArrayHolder");
    ASSERT_NE(behaviour, nullptr);
    // The old pointers are kept because the behaviour is read back into itself. The length stays
    // 3, yet the streamed path must still store a different array object.
    MonoObject* values = NewIntArray(InstanceOf(*behaviour), 3);
    MonoObject* inners = reinterpret_cast<MonoObject*>(NewFieldArray(InstanceOf(*behaviour), "inners", 2));
    const FieldBytes data = WriteBehaviour(*behaviour);
    ReadObjectFromBuffer(*behaviour, data.data(), static_cast<int>(data.size()));
    EXPECT_NE(values, GetObjectField(InstanceOf(*behaviour), "values"));
    EXPECT_EQ(3, ArrayLength(GetObjectField(InstanceOf(*behaviour), "values")));
    // Arrays of embedded objects are replaced only when their length changes.
    EXPECT_EQ(inners, GetObjectField(InstanceOf(*behaviour), "inners"));
}

TEST_F(ScriptFieldTest, NullElementsAreWrittenAsDefaults)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("ArrayHolder");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    // Element 0 is left null on purpose, next to a real string, so the read shows what a null text
    // turns into.
    MonoObject* texts = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "texts", 2));
    SetObjectElement(texts, 1, reinterpret_cast<MonoObject*>(MonoStringNew("b")));
    MonoObject* targets = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "targets", 1));
    MonoObject* inners = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "inners", 2));
    const FieldBytes data = WriteBehaviour(*behaviour);
    // Writing created the embedded elements with their constructors.
    ASSERT_NE(nullptr, GetObjectElement(inners, 0));
    // The 3 comes from the class's constructor; a merely zeroed object would hold 0.
    EXPECT_EQ(3, GetValue<std::int32_t>(GetObjectElement(inners, 1), "number"));
    // Null references are not filled in by writing, unlike embedded objects, because null is a
    // valid stored value for them.
    EXPECT_EQ(nullptr, GetObjectElement(targets, 0));

    MonoBehaviour* copy = ReadStreamed(data);
    MonoObject* readTexts = GetObjectField(InstanceOf(*copy), "texts");
    ASSERT_EQ(2, ArrayLength(readTexts));
    // A null text does not survive the round trip: it is stored as length 0 and comes back as a
    // non-null empty string.
    EXPECT_NE(nullptr, GetObjectElement(readTexts, 0));
    EXPECT_EQ("", MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectElement(readTexts, 0))));
    EXPECT_EQ("b", MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectElement(readTexts, 1))));
    MonoObject* readTargets = GetObjectField(InstanceOf(*copy), "targets");
    ASSERT_EQ(1, ArrayLength(readTargets));
    EXPECT_EQ(nullptr, GetObjectElement(readTargets, 0));
    MonoObject* readInners = GetObjectField(InstanceOf(*copy), "inners");
    ASSERT_EQ(2, ArrayLength(readInners));
    EXPECT_EQ(3, GetValue<std::int32_t>(GetObjectElement(readInners, 0), "number"));
}
