#include <cstdint>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFieldTransfer.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// How many embedded objects hang below `object` through `field`.
int ChainLength(MonoObject* object, const char* field)
{
    int length = 0;
    for (MonoObject* next = GetObjectField(object, field); next != nullptr; next = GetObjectField(next, field))
        length++;
    return length;
}

int NodeDepth(const TypeTree& node)
{
    int deepest = 0;
    for (TypeTree::const_iterator i = node.m_Children.begin(); i != node.m_Children.end(); ++i)
        deepest = std::max(deepest, NodeDepth(*i));
    return deepest + 1;
}
} // namespace

// Enums narrower than 32 bits keep their width in memory, in fields and in
// arrays; wider ones keep their upper half zero (or the sign).
TEST_F(ScriptFieldTest, NarrowEnumsAreReadAndWrittenAtTheirOwnWidth)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("GuardHolder");
    ASSERT_NE(behaviour, nullptr);
    WriteBehaviour(*behaviour); // creates the guards object
    MonoObject* instance = InstanceOf(*behaviour);
    MonoObject* guards = GetObjectField(instance, "guards");
    ASSERT_NE(nullptr, guards);
    SetValue<std::uint8_t>(guards, "small", 200);
    SetValue<std::int16_t>(guards, "medium", 300);
    MonoObject* small = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "smallEnums", 5));
    MonoObject* medium = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "mediumEnums", 3));
    MonoObject* wide = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "wideEnums", 2));
    for (int i = 0; i < 5; i++)
        SetElement<std::uint8_t>(small, i, static_cast<std::uint8_t>(250 + i));
    for (int i = 0; i < 3; i++)
        SetElement<std::int16_t>(medium, i, static_cast<std::int16_t>(-1 - i));
    SetElement<std::int64_t>(wide, 0, 5);
    SetElement<std::int64_t>(wide, 1, 0x100000007LL);

    const FieldBytes data = WriteBehaviour(*behaviour);
    const TypeTree tree = TreeOf(*behaviour);
    for (bool matching : {false, true})
    {
        SCOPED_TRACE(matching ? "matching" : "streamed");
        MonoBehaviour* copy = matching ? ReadMatching(tree, data) : ReadStreamed(data);
        MonoObject* read = InstanceOf(*copy);
        MonoObject* readGuards = GetObjectField(read, "guards");
        ASSERT_NE(nullptr, readGuards);
        EXPECT_EQ(200, GetValue<std::uint8_t>(readGuards, "small"));
        EXPECT_EQ(0x11, GetValue<std::uint8_t>(readGuards, "guard1"));
        EXPECT_EQ(0x22, GetValue<std::uint8_t>(readGuards, "guard2"));
        EXPECT_EQ(0x33, GetValue<std::uint8_t>(readGuards, "guard3"));
        EXPECT_EQ(300, GetValue<std::int16_t>(readGuards, "medium"));
        EXPECT_EQ(0x4444, GetValue<std::int16_t>(readGuards, "guard4"));
        EXPECT_EQ(7, GetValue<std::int64_t>(readGuards, "wide")); // stored as 32 bits
        MonoObject* readSmall = GetObjectField(read, "smallEnums");
        ASSERT_EQ(5, ArrayLength(readSmall));
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(250 + i, GetElement<std::uint8_t>(readSmall, i));
        MonoObject* readMedium = GetObjectField(read, "mediumEnums");
        ASSERT_EQ(3, ArrayLength(readMedium));
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(-1 - i, GetElement<std::int16_t>(readMedium, i));
        MonoObject* readWide = GetObjectField(read, "wideEnums");
        ASSERT_EQ(2, ArrayLength(readWide));
        EXPECT_EQ(5, GetElement<std::int64_t>(readWide, 0));
        EXPECT_EQ(7, GetElement<std::int64_t>(readWide, 1));
        EXPECT_EQ(0x7777, GetValue<std::int32_t>(read, "after"));
    }
    // Every enum takes a 32-bit word in the stream, narrow or wide.
    const std::string lines = ScriptFieldLines(tree, 4);
    EXPECT_NE(std::string::npos, lines.find("EnumGuards guards\n  int small\n  UInt8 guard1\n")) << lines;
    EXPECT_NE(std::string::npos, lines.find("vector smallEnums\n  Array Array\n    SInt32 size\n    int data\n"));
}

// A class holding itself, two classes holding each other and a class holding
// an array of itself end at the nesting limit in every kind.
TEST_F(ScriptFieldTest, NestedClassesAreBoundedInEveryKind)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("Nesting");
    ASSERT_NE(behaviour, nullptr);
    const TypeTree tree = TreeOf(*behaviour);
    // Base, the field, then one node per level, with arrays adding their
    // "Array" and "data" levels.
    EXPECT_LT(NodeDepth(tree), 4 * (kMaxEmbeddedClassDepth + 2));
    EXPECT_NE(std::string::npos, ScriptFieldLines(tree).find("int after\n"));

    MonoObject* instance = InstanceOf(*behaviour);
    const FieldBytes data = WriteBehaviour(*behaviour);
    // Writing made the chains down to the limit, no further.
    MonoObject* holder = GetObjectField(instance, "holder");
    ASSERT_NE(nullptr, holder);
    // A field of the declaring class itself is never transferred; one of a
    // derived class is, down to the limit.
    EXPECT_EQ(nullptr, GetObjectField(holder, "same"));
    EXPECT_EQ(kMaxEmbeddedClassDepth, ChainLength(holder, "deeper") + 1);
    MonoObject* mutual = GetObjectField(instance, "mutual");
    ASSERT_NE(nullptr, mutual);
    int mutualDepth = 1;
    for (MonoObject* next = GetObjectField(mutual, "b"); next != nullptr;
         next = GetObjectField(next, (mutualDepth % 2 == 0) ? "a" : "b"))
        mutualDepth++;
    EXPECT_EQ(kMaxEmbeddedClassDepth, mutualDepth);

    MonoBehaviour* streamed = ReadStreamed(data);
    EXPECT_EQ(99, GetValue<std::int32_t>(InstanceOf(*streamed), "after"));
    MonoBehaviour* matched = ReadMatching(tree, data);
    EXPECT_EQ(99, GetValue<std::int32_t>(InstanceOf(*matched), "after"));
}

// A stored reference to an object of another class than the field's leaves
// the field null instead of storing a wrapper of the wrong class.
TEST_F(ScriptFieldTest, ReferencesOfAnotherClassBecomeNull)
{
    Torvu::GameObject& gameObject = NewPlacedObject("Placed");
    MonoBehaviour* stranger = AddScript(gameObject, "ArrayHolder");
    MonoBehaviour* behaviour = AddScript(gameObject, "References");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    SetObjectField(instance, "target", WrapperOf(&TransformOf(gameObject)));
    SetObjectField(instance, "owner", WrapperOf(&gameObject));
    SetObjectField(instance, "partner", instance);
    MonoObject* targets = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "targets", 2));
    SetObjectElement(targets, 0, WrapperOf(&TransformOf(gameObject)));
    SetObjectElement(targets, 1, WrapperOf(&TransformOf(gameObject)));

    // Every reference is pointed at an object of the wrong class.
    RecordingIDFunctor functor;
    functor.map.push_back(std::make_pair(TransformOf(gameObject).GetInstanceID(), gameObject.GetInstanceID()));
    functor.map.push_back(std::make_pair(gameObject.GetInstanceID(), TransformOf(gameObject).GetInstanceID()));
    functor.map.push_back(std::make_pair(behaviour->GetInstanceID(), stranger->GetInstanceID()));
    // Keep the engine fields where they are.
    functor.map.push_back(
        std::make_pair(behaviour->GetScript().GetInstanceID(), behaviour->GetScript().GetInstanceID()));
    RemapObjectReferences(*behaviour, functor);

    EXPECT_EQ(nullptr, GetObjectField(instance, "target"));
    EXPECT_EQ(nullptr, GetObjectField(instance, "owner"));
    EXPECT_EQ(nullptr, GetObjectField(instance, "partner"));
    MonoObject* after = GetObjectField(instance, "targets");
    ASSERT_EQ(2, ArrayLength(after));
    EXPECT_EQ(nullptr, GetObjectElement(after, 0));
    EXPECT_EQ(nullptr, GetObjectElement(after, 1));
    // Script references went through the remapper with the script-field flags.
    int scriptFieldVisits = 0;
    for (const std::pair<int, int>& visit : functor.visits)
    {
        if ((visit.second & kScriptFieldMetaFlags) != 0)
            scriptFieldVisits++;
    }
    EXPECT_EQ(5, scriptFieldVisits);
}

// Stored counts that cannot fit in the remaining data size nothing: the
// reader refuses them before any array is made.
TEST_F(ScriptFieldTest, ImpossibleStoredCountsAreRefused)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("ArrayHolder");
    ASSERT_NE(behaviour, nullptr);
    const FieldBytes data = WriteBehaviour(*behaviour);
    const TypeTree tree = TreeOf(*behaviour);
    // After the engine fields: values, targets, inners, texts counts.
    const size_t engineFields = 8 + 4 + 8 + 4;
    for (int field = 0; field < 4; field++)
    {
        SCOPED_TRACE(field);
        FieldBytes corrupt = data;
        const std::int32_t huge = 0x3FFFFFFF;
        std::memcpy(&corrupt[engineFields + 4 * field], &huge, 4);
        for (bool matching : {false, true})
        {
            SCOPED_TRACE(matching ? "matching" : "streamed");
            LogCapture log;
            MonoBehaviour* copy = NewEmptyBehaviour();
            if (matching)
                SafeReadObjectFromBuffer(*copy, tree, corrupt.data(), static_cast<int>(corrupt.size()));
            else
                ReadObjectFromBuffer(*copy, corrupt.data(), static_cast<int>(corrupt.size()));
            ASSERT_NE(nullptr, InstanceOf(*copy));
            const char* const kFields[] = {"values", "targets", "inners", "texts"};
            for (const char* name : kFields)
            {
                MonoObject* array = GetObjectField(InstanceOf(*copy), name);
                EXPECT_LE(ArrayLength(array), 0) << name;
            }
            EXPECT_TRUE(log.Contains("is corrupted")) << log.Dump();
        }
    }
}

// Stored text that is not UTF-8 reads as an empty (non-null) string.
TEST_F(ScriptFieldTest, InvalidStoredTextBecomesEmpty)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("TextHolder");
    ASSERT_NE(behaviour, nullptr);
    SetStringField(InstanceOf(*behaviour), "text", "abcd");
    MonoObject* texts = reinterpret_cast<MonoObject*>(NewFieldArray(InstanceOf(*behaviour), "texts", 1));
    SetObjectElement(texts, 0, GetObjectField(InstanceOf(*behaviour), "text"));
    FieldBytes data = WriteBehaviour(*behaviour);
    const TypeTree tree = TreeOf(*behaviour);
    // After the engine fields: the text's length, its bytes, then the array.
    const size_t engineFields = 8 + 4 + 8 + 4;
    data[engineFields + 4] = 0xFF;
    data[engineFields + 4 + 4 + 4 + 4 + 1] = 0xFF;
    for (bool matching : {false, true})
    {
        SCOPED_TRACE(matching ? "matching" : "streamed");
        MonoBehaviour* copy = matching ? ReadMatching(tree, data) : ReadStreamed(data);
        MonoObject* read = InstanceOf(*copy);
        EXPECT_NE(nullptr, GetObjectField(read, "text"));
        EXPECT_EQ("", GetStringField(read, "text"));
        MonoObject* readTexts = GetObjectField(read, "texts");
        ASSERT_EQ(1, ArrayLength(readTexts));
        EXPECT_NE(nullptr, GetObjectElement(readTexts, 0));
        EXPECT_EQ("", MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectElement(readTexts, 0))));
    }
}
