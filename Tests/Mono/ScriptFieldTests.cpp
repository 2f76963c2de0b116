/*
 * Pins down how the fields of script classes are described in type trees, written to streams and
 * read back. The usual path is to create a behaviour, set fields on its managed instance, write
 * it, and compare the bytes with a stream built by hand or read them into another behaviour.
 * Reading is tested both by position and through a stored tree, where names and types may differ
 * from the current class. Further tests cover null fields, cloning, throwing constructors,
 * unresolvable scripts, and the layouts of curves and matrices. The script classes live in a
 * managed test assembly, so their field names, order and initial values must agree with the
 * strings and numbers expected here.
 */
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/CloneObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoFieldAnimationCurve.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SafeBinaryReadConversion.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h"
#include "Tests/Mono/ScriptFieldTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Streams a bare value through its SerializeTraits, without a behaviour around it, so the result
// holds no engine fields. The cursor is attached to the cache before the transfer and ended before
// the buffer is returned.
template<class T>
FieldBytes WriteDataForTest(T& data)
{
    FieldBytes buffer;
    MemoryCacher cache(buffer, 0);
    StreamedBinaryWrite<false> writer;
    CacheWrap& cursor = writer.Init(0);
    cursor.InitWrite(cache, 0);
    SerializeTraits<T>::Transfer(data, writer);
    cursor.End();
    return buffer;
}

// The engine fields of a behaviour without a game object, as streamed.
FieldBytes EngineFieldBytes(int scriptID)
{
    // The result is 24 bytes long: 8 for m_GameObject, 4 for m_Enabled with its padding, 8 for
    // m_Script and 4 for the empty name. Script fields therefore start at offset 24, and the
    // script ID sits at offset 12.
    FieldBytes bytes;
    AppendInt(bytes, 0); // m_GameObject
    AppendInt(bytes, 0);
    bytes.push_back(1); // m_Enabled, then alignment
    bytes.push_back(0);
    bytes.push_back(0);
    bytes.push_back(0);
    // The instance ID goes into the first half of the reference, m_FileID, and m_PathID stays
    // zero.
    AppendInt(bytes, scriptID); // m_Script
    AppendInt(bytes, 0);
    AppendString(bytes, ""); // m_Name
    return bytes;
}

// Fills every transferred field of an AllKinds instance with distinct values.
void Populate(MonoObject* instance, Transform& transform, MonoBehaviour& other)
{
    // The template argument fixes how many bytes are copied into the field, so it must match the
    // width of the managed type. A wider one would overwrite the neighbouring field.
    SetValue<bool>(instance, "boolean", true);
    SetValue<std::uint8_t>(instance, "single", 0xAB);
    SetValue<std::int32_t>(instance, "integer", -123456);
    SetValue(instance, "real", 1.5f);
    // One third has no exact float form, so a double that passed through a float on the way would
    // no longer compare equal.
    SetValue(instance, "precise", 1.0 / 3.0);
    // The accented letter takes two bytes in UTF-8, so the text has 5 characters but 6 bytes, and
    // a mix-up of the two counts would show.
    SetStringField(instance, "text", "h\xC3\xA9llo");
    SetValue(instance, "v2", Vector2f(1, 2));
    SetValue(instance, "v3", Vector3f(3, 4, 5));
    SetValue(instance, "v4", Vector4f(6, 7, 8, 9));
    SetValue(instance, "rotation", Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    SetValue(instance, "color", ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    // The enum values probe the limits of their widths: 200 is above the signed byte maximum of
    // 127, -2 needs its sign kept, and 70000 does not fit in 16 bits.
    SetValue<std::uint8_t>(instance, "byteEnum", 200);
    SetValue<std::int16_t>(instance, "shortEnum", -2);
    SetValue<std::int32_t>(instance, "plainEnum", 70000);
    SetValue<std::int64_t>(instance, "longEnum", 7);
    SetObjectField(instance, "target", WrapperOf(&transform));
    // A script reference holds the other behaviour's managed instance directly, while the
    // Transform above goes through WrapperOf.
    SetObjectField(instance, "other", InstanceOf(other));
    MonoObject* inner = GetObjectField(instance, "inner");
    if (inner != nullptr)
        SetValue<std::int32_t>(inner, "number", 42);

    MonoObject* integers = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "integers", 3));
    // Gives -5, 5 and 15, so a negative element is included.
    for (int i = 0; i < 3; i++)
        SetElement<std::int32_t>(integers, i, i * 10 - 5);
    MonoObject* reals = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "reals", 2));
    SetElement(reals, 0, 0.5f);
    SetElement(reals, 1, -2.0f);
    // Five bytes are not a multiple of four, so the fields after this array are found only if
    // writer and reader agree on the padding.
    MonoObject* bytes = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "bytes", 5));
    for (int i = 0; i < 5; i++)
        SetElement<std::uint8_t>(bytes, i, static_cast<std::uint8_t>(i + 1));
    MonoObject* booleans = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "booleans", 3));
    // Element 1 is left at the false that a new array starts with, giving true, false, true.
    SetElement<std::uint8_t>(booleans, 0, 1);
    SetElement<std::uint8_t>(booleans, 2, 1);
    MonoObject* texts = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "texts", 2));
    // Element 1 stays null on purpose; the round-trip test expects it back as an empty string.
    SetObjectElement(texts, 0, reinterpret_cast<MonoObject*>(MonoStringNew("one")));
    MonoObject* v2s = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "v2s", 1));
    SetElement(v2s, 0, Vector2f(-1, -2));
    MonoObject* v3s = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "v3s", 2));
    SetElement(v3s, 1, Vector3f(1, 1, 2));
    MonoObject* v4s = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "v4s", 1));
    SetElement(v4s, 0, Vector4f(1, 2, 3, 4));
    MonoObject* rotations = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "rotations", 1));
    SetElement(rotations, 0, Quaternionf(0, 0, 0, 1));
    MonoObject* colors = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "colors", 1));
    SetElement(colors, 0, ColorRGBAf(1, 0, 0, 1));
    MonoObject* byteEnums = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "byteEnums", 3));
    SetElement<std::uint8_t>(byteEnums, 0, 200);
    SetElement<std::uint8_t>(byteEnums, 2, 7);
    MonoObject* plainEnums = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "plainEnums", 2));
    SetElement<std::int32_t>(plainEnums, 1, 70000);
    MonoObject* targets = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "targets", 2));
    // Element 0 stays null, so the array mixes an empty reference with a set one.
    SetObjectElement(targets, 1, WrapperOf(&transform));
    // The two elements stay null, since Inner is a reference type; writing has to deal with them.
    // The returned array is not needed.
    NewFieldArray(instance, "inners", 2);
    SetValue(instance, "rect", Rectf(1, 2, 3, 4));
    float matrix[16];
    // The sixteen values run from -3.5 to 11.5 and are all different, so a swapped row or column
    // cannot go unnoticed.
    for (int i = 0; i < 16; i++)
        matrix[i] = static_cast<float>(i) - 3.5F;
    // T is deduced as float[16], not as a pointer, so sizeof(T) is 64 and the whole matrix is
    // copied.
    SetValue(instance, "matrix", matrix);
    MonoObject* rects = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "rects", 2));
    SetElement(rects, 1, Rectf(5, 6, 7, 8));
    MonoObject* matrices = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "matrices", 1));
    SetElement(matrices, 0, matrix);
}
} // namespace

// Spells out the full tree and stream of one small script, including the flags and indices that
// the other tests leave out.
TEST_F(ScriptFieldTest, WorkedExampleTypeTreeAndStream)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("WorkedExample");
    ASSERT_NE(behaviour, nullptr);
    Torvu::GameObject& gameObject = NewPlacedObject("Target");
    Transform& transform = TransformOf(gameObject);
    MonoObject* instance = InstanceOf(*behaviour);
    SetValue(instance, "speed", 2.5f);
    SetObjectField(instance, "target", WrapperOf(&transform));
    MonoObject* points = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "points", 2));
    SetElement(points, 0, Vector3f(1, 2, 3));
    SetElement(points, 1, Vector3f(4, 5, 6));
    // The flag is set to true but occurs neither in the expected tree nor in the expected stream,
    // so a writer that let it through would fail both comparisons.
    SetValue<bool>(instance, "flag", true);

    // Index counts the nodes depth first from 0 at Base, so a node added anywhere shifts the
    // indices after it. ByteSize is -1 for strings, arrays and the nodes that contain them, as
    // their length depends on the data. Script references carry a dollar sign in the type name,
    // PPtr<$Transform>, while engine references such as PPtr<GameObject> do not.
    EXPECT_EQ(
        std::string(
            "MonoBehaviour Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
            "  PPtr<GameObject> m_GameObject // ByteSize{8}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
            "    SInt32 m_FileID // ByteSize{4}, Index{2}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
            "    SInt32 m_PathID // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x10061}\n"
            "  bool m_Enabled // ByteSize{1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x4001}\n"
            "  PPtr<MonoScript> m_Script // ByteSize{8}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x22}\n"
            "    SInt32 m_FileID // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x23}\n"
            "    SInt32 m_PathID // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x23}\n"
            "  string m_Name // ByteSize{-1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0xc001}\n"
            "    Array Array // ByteSize{-1}, Index{9}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
            "      SInt32 size // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
            "      char data // ByteSize{1}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
            "  float speed // ByteSize{4}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
            "  PPtr<$Transform> target // ByteSize{8}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
            "    SInt32 m_FileID // ByteSize{4}, Index{14}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
            "    SInt32 m_PathID // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x801}\n"
            "  vector points // ByteSize{-1}, Index{16}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
            "    Array Array // ByteSize{-1}, Index{17}, IsArray{1}, Version{1}, MetaFlags{0x800}\n"
            "      SInt32 size // ByteSize{4}, Index{18}, IsArray{0}, Version{1}, MetaFlags{0x800}\n"
            "      Vector3f data // ByteSize{12}, Index{19}, IsArray{0}, Version{1}, MetaFlags{0x2800}\n"
            "        float x // ByteSize{4}, Index{20}, IsArray{0}, Version{1}, MetaFlags{0x2800}\n"
            "        float y // ByteSize{4}, Index{21}, IsArray{0}, Version{1}, MetaFlags{0x2800}\n"
            "        float z // ByteSize{4}, Index{22}, IsArray{0}, Version{1}, MetaFlags{0x2800}\n"),
        TreeOf(*behaviour).DebugString());

    // After the 24 engine bytes come 4 for speed, 8 for target, 4 for the number of points and 2 *
    // 12 for the points, 64 bytes in total.
    FieldBytes expected = EngineFieldBytes(behaviour->GetScript().GetInstanceID());
    AppendFloat(expected, 2.5f);
    // A reference is written as the instance ID followed by a zero.
    AppendInt(expected, transform.GetInstanceID());
    AppendInt(expected, 0);
    AppendInt(expected, 2);
    // The two points (1, 2, 3) and (4, 5, 6) lie back to back, so their six floats simply count
    // from 1 to 6.
    for (int i = 1; i <= 6; i++)
        AppendFloat(expected, static_cast<float>(i));
    EXPECT_EQ(Hex(expected), Hex(WriteBehaviour(*behaviour)));
}

// Compares the complete list of fields, so an unsupported field that slipped in would fail just as
// a missing one would.
TEST_F(ScriptFieldTest, TypeTreeNamesEveryKindAndLeavesOutUnsupportedOnes)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("AllKinds");
    ASSERT_NE(behaviour, nullptr);
    // Some type names differ from the managed type and have to stay as they are, because stored
    // trees are matched against them. Booleans appear as UInt8, enums of any width as int, and a
    // Vector4 as Vector3f. Arrays are called vector, except that an array of Inner carries the
    // name of its element class.
    EXPECT_EQ(std::string("UInt8 boolean\n"
                          "UInt8 single\n"
                          "int integer\n"
                          "float real\n"
                          "double precise\n"
                          "string text\n"
                          "Vector2f v2\n"
                          "Vector3f v3\n"
                          "Vector3f v4\n"
                          "Quaternionf rotation\n"
                          "ColorRGBA color\n"
                          "int byteEnum\n"
                          "int shortEnum\n"
                          "int plainEnum\n"
                          "int longEnum\n"
                          "PPtr<$Transform> target\n"
                          "PPtr<$AllKinds> other\n"
                          "AnimationCurve curve\n"
                          "Inner inner\n"
                          "vector integers\n"
                          "vector reals\n"
                          "vector bytes\n"
                          "vector booleans\n"
                          "vector texts\n"
                          "vector v2s\n"
                          "vector v3s\n"
                          "vector v4s\n"
                          "vector rotations\n"
                          "vector colors\n"
                          "vector byteEnums\n"
                          "vector plainEnums\n"
                          "vector targets\n"
                          "Inner inners\n"
                          "Rectf rect\n"
                          "Matrix4x4f matrix\n"
                          "vector rects\n"
                          "vector matrices\n"),
              ScriptFieldLines(TreeOf(*behaviour), 1));

    // The element types of the arrays, and the members of the Vector4 node.
    const std::string deep = ScriptFieldLines(TreeOf(*behaviour), 4);
    // Depth 4 shows a field and three levels below it, which decides where the fragments end. In
    // inner, the size and char nodes of the text are on the last visible level. In inners, the
    // text itself is already on that level, so the target line follows it directly. The v4
    // fragment shows that the node named Vector3f really has a fourth member, w.
    const char* const kExpectedFragments[] = {
        "Vector3f v4\n  float x\n  float y\n  float z\n  float w\n",
        "vector bytes\n  Array Array\n    SInt32 size\n    UInt8 data\n",
        "vector booleans\n  Array Array\n    SInt32 size\n    UInt8 data\n",
        "vector texts\n  Array Array\n    SInt32 size\n    string data\n",
        "vector v4s\n  Array Array\n    SInt32 size\n    Vector3f data\n",
        "vector colors\n  Array Array\n    SInt32 size\n    ColorRGBA data\n",
        "vector byteEnums\n  Array Array\n    SInt32 size\n    int data\n",
        "vector targets\n  Array Array\n    SInt32 size\n    PPtr<$Transform> data\n",
        "Inner inners\n  Array Array\n    SInt32 size\n    Generic Mono data\n      int number\n      string text\n"
        "      PPtr<$Transform> target\n",
        "Inner inner\n  int number\n  string text\n    Array Array\n      SInt32 size\n      char data\n"
        "  PPtr<$Transform> target\n",
        "AnimationCurve curve\n  set m_Curve\n    Array Array\n",
    };
    // Each fragment must occur as one unbroken run of lines, which fixes the order of the children
    // as well as their names. The whole listing is printed on failure.
    for (const char* fragment : kExpectedFragments)
        EXPECT_NE(std::string::npos, deep.find(fragment)) << fragment << "\nin\n" << deep;
}

// Writes one fully populated behaviour and reads it back in four ways, by position or through the
// tree, each with native and swapped bytes.
TEST_F(ScriptFieldTest, EveryFieldKindRoundTripsThroughEveryReader)
{
    Torvu::GameObject& gameObject = NewPlacedObject("Target");
    Transform& transform = TransformOf(gameObject);
    MonoBehaviour* other = NewScriptBehaviour("AllKinds");
    MonoBehaviour* original = NewScriptBehaviour("AllKinds");
    ASSERT_NE(original, nullptr);
    // Created by the first transfer that visits it.
    WriteBehaviour(*original);
    // Populate must follow the first write: it sets the number of inner only if that object
    // already exists.
    Populate(InstanceOf(*original), transform, *other);
    AnimationCurve* curve = GetManagedAnimationCurve(GetObjectField(InstanceOf(*original), "curve"));
    ASSERT_NE(curve, nullptr);
    curve->AddKey(Keyframe(0.0F, 1.0F));
    curve->AddKey(Keyframe(2.0F, 3.0F));
    curve->SetPostInfinity(kWrapModeLoop);

    const FieldBytes native = WriteBehaviour(*original);
    const TypeTree tree = TreeOf(*original);
    // Swapping needs the tree, because only the tree tells how wide each value in the stream is.
    const FieldBytes swapped = SwapBytes(tree, native);

    struct Reader
    {
        const char* name;
        bool matching;
        bool swap;
    };
    // All four combinations of the two switches, so an error shows whether it belongs to a reader,
    // to the swapping or to both.
    const Reader kReaders[] = {
        {"streamed", false, false},
        {"streamed, byte-swapped", false, true},
        {"matching", true, false},
        {"matching, byte-swapped", true, true},
    };
    for (const Reader& reader : kReaders)
    {
        SCOPED_TRACE(reader.name);
        const FieldBytes& data = reader.swap ? swapped : native;
        const int options = reader.swap ? kSwapEndianess : 0;
        // Each pass reads into a fresh behaviour, so no value can be left over from the previous
        // reader.
        MonoBehaviour* copy =
            reader.matching ? ReadMatching(tree, data, nullptr, options) : ReadStreamed(data, options);
        // The fresh behaviour had no script, so an instance here means that the stored m_Script
        // was read and bound.
        ASSERT_NE(InstanceOf(*copy), nullptr);
        // Writing the copy again covers the fields that are not checked one by one below. The
        // result is compared with the native bytes even for swapped input, since swapping applies
        // to reading only.
        EXPECT_EQ(Hex(native), Hex(WriteBehaviour(*copy)));

        MonoObject* instance = InstanceOf(*copy);
        // The direct checks catch what the byte comparison cannot: an error made the same way in
        // reading and in writing would cancel out there.
        EXPECT_TRUE(GetValue<bool>(instance, "boolean"));
        EXPECT_EQ(0xAB, GetValue<std::uint8_t>(instance, "single"));
        EXPECT_EQ(1.0 / 3.0, GetValue<double>(instance, "precise"));
        EXPECT_EQ("h\xC3\xA9llo", GetStringField(instance, "text"));
        EXPECT_EQ(Vector4f(6, 7, 8, 9), GetValue<Vector4f>(instance, "v4"));
        // Enums travel as int and must be narrowed to the width of their field again.
        EXPECT_EQ(200, GetValue<std::uint8_t>(instance, "byteEnum"));
        EXPECT_EQ(-2, GetValue<std::int16_t>(instance, "shortEnum"));
        EXPECT_EQ(70000, GetValue<std::int32_t>(instance, "plainEnum"));
        // Compares object identity: the reference has to lead to the existing wrapper of the same
        // Transform, not to an equal one.
        EXPECT_EQ(WrapperOf(&transform), GetObjectField(instance, "target"));
        EXPECT_EQ(InstanceOf(*other), GetObjectField(instance, "other"));
        // A newly constructed Inner holds 3, so 42 can only come from the stream.
        EXPECT_EQ(42, GetValue<std::int32_t>(GetObjectField(instance, "inner"), "number"));
        AnimationCurve* readCurve = GetManagedAnimationCurve(GetObjectField(instance, "curve"));
        ASSERT_NE(readCurve, nullptr);
        ASSERT_EQ(2, readCurve->GetKeyCount());
        EXPECT_EQ(3.0F, readCurve->GetKey(1).value);
        EXPECT_EQ(kWrapModeLoop, readCurve->GetPostInfinity());
        MonoObject* targets = GetObjectField(instance, "targets");
        ASSERT_EQ(2, ArrayLength(targets));
        // A null reference in an array stays null, unlike a null string, which comes back as an
        // empty one.
        EXPECT_EQ(nullptr, GetObjectElement(targets, 0));
        EXPECT_EQ(WrapperOf(&transform), GetObjectElement(targets, 1));
        MonoObject* booleans = GetObjectField(instance, "booleans");
        ASSERT_EQ(3, ArrayLength(booleans));
        EXPECT_EQ(1, GetElement<std::uint8_t>(booleans, 2));
        MonoObject* texts = GetObjectField(instance, "texts");
        ASSERT_EQ(2, ArrayLength(texts));
        EXPECT_EQ("", MonoStringToCpp(reinterpret_cast<MonoString*>(GetObjectElement(texts, 1))));
        // Checked apart from the text, so the element is known to be a real string object and not
        // a null that converts to an empty text.
        EXPECT_NE(nullptr, GetObjectElement(texts, 1));
    }
}

// Checks the first script fields byte by byte, since a round trip would not notice padding that is
// wrong on both sides.
TEST_F(ScriptFieldTest, ScalarsTakeTheirWidthAndBytesAreAligned)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("AllKinds");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    SetValue<bool>(instance, "boolean", true);
    SetValue<std::uint8_t>(instance, "single", 9);
    SetValue<std::int32_t>(instance, "integer", 5);
    SetValue(instance, "real", 2.0f);
    SetValue(instance, "precise", 0.5);

    FieldBytes expected = EngineFieldBytes(behaviour->GetScript().GetInstanceID());
    // The bool 1 and the byte 9 each take four bytes with their padding, and the int 5 follows.
    // 2.0f is 0x40000000, so its last byte is 0x40, and the double 0.5 is 0x3FE0000000000000,
    // which ends in E0 3F when the low byte comes first.
    const FieldBytes scalars = {1, 0, 0, 0, 9, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    expected.insert(expected.end(), scalars.begin(), scalars.end());
    const FieldBytes written = WriteBehaviour(*behaviour);
    // Must stop the test when it fails, as the iterator range below would otherwise run past the
    // end of the written data.
    ASSERT_GE(written.size(), expected.size());
    // Only the beginning is compared, because the remaining AllKinds fields follow in the same
    // stream.
    EXPECT_EQ(Hex(expected), Hex(FieldBytes(written.begin(), written.begin() + expected.size())));
}

TEST_F(ScriptFieldTest, FieldFilterAdmitsPublicInstanceFieldsOnly)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("FieldFilter");
    ASSERT_NE(behaviour, nullptr);
    // The comparison is exact, so each other field that the class declares has to be filtered out.
    EXPECT_EQ("int visible\n", ScriptFieldLines(TreeOf(*behaviour)));
}

// Whether a private field is stored depends on the class that declares it, not on the class of the
// instance.
TEST_F(ScriptFieldTest, PrivateFieldsFollowTheAttributeOfTheirOwnClass)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("PrivateLeaf");
    ASSERT_NE(behaviour, nullptr);
    // Base class first; the middle class has no attribute, so its private
    // field stays out although both its neighbours carry one.
    EXPECT_EQ(std::string("int basePrivate\n"
                          "int basePublic\n"
                          "int middlePublic\n"
                          "int leafPrivate\n"
                          "int leafProtected\n"
                          "int leafInternal\n"),
              ScriptFieldLines(TreeOf(*behaviour)));

    MonoObject* instance = InstanceOf(*behaviour);
    // All three private fields get new values, but only the first and the last are in the tree, so
    // 100 and 300 travel and 200 does not.
    SetValue<std::int32_t>(instance, "basePrivate", 100);
    SetValue<std::int32_t>(instance, "middlePrivate", 200);
    SetValue<std::int32_t>(instance, "leafPrivate", 300);
    MonoBehaviour* copy = ReadStreamed(WriteBehaviour(*behaviour));
    EXPECT_EQ(100, GetValue<std::int32_t>(InstanceOf(*copy), "basePrivate"));
    // The 200 was never stored, so the copy keeps the 12 that its own construction gave the field.
    EXPECT_EQ(12, GetValue<std::int32_t>(InstanceOf(*copy), "middlePrivate"));
    EXPECT_EQ(300, GetValue<std::int32_t>(InstanceOf(*copy), "leafPrivate"));
}

// Reads data of one class layout into a behaviour of another, as happens when a script is changed
// after its data was saved. Fields are matched by name, and the stored type decides whether a
// value is taken over, converted or ignored.
TEST_F(ScriptFieldTest, MatchingReadConvertsChangedAndKeepsMissingFields)
{
    // Registered by the persistent manager's start-up in the player.
    InitializeStdConverters();
    Torvu::GameObject& gameObject = NewPlacedObject("Anchor");
    MonoBehaviour* oldBehaviour = NewScriptBehaviour("OldLayout");
    ASSERT_NE(oldBehaviour, nullptr);
    SetValue(InstanceOf(*oldBehaviour), "value", 2.5f);
    SetObjectField(InstanceOf(*oldBehaviour), "anchor", WrapperOf(&TransformOf(gameObject)));
    SetValue<std::int32_t>(InstanceOf(*oldBehaviour), "kept", 16);
    // Not const, because the script reference inside is replaced below.
    FieldBytes data = WriteBehaviour(*oldBehaviour);
    const TypeTree tree = TreeOf(*oldBehaviour);

    // The stored data now names the script of the new layout.
    MonoBehaviour* newBehaviour = NewScriptBehaviour("NewLayout");
    ASSERT_NE(newBehaviour, nullptr);
    const std::int32_t newScript = newBehaviour->GetScript().GetInstanceID();
    // Offset 12 is the m_FileID of m_Script, after 8 bytes of m_GameObject and 4 of m_Enabled with
    // padding. If the old ID stayed, the data would still name the OldLayout script instead of the
    // class under test.
    std::memcpy(&data[12], &newScript, 4);

    // The tree still describes the old layout, because it has to match the bytes and not the
    // object that receives them.
    ReadMatching(tree, data, newBehaviour);
    MonoObject* instance = InstanceOf(*newBehaviour);
    // 2.5 is exact in both float and double, so the converted value can be compared without a
    // tolerance.
    EXPECT_EQ(2.5, GetValue<double>(instance, "value")); // float stored, double declared
    EXPECT_EQ(16, GetValue<std::int32_t>(instance, "kept"));
    EXPECT_EQ(77, GetValue<std::int32_t>(instance, "added"));       // absent: constructor value
    EXPECT_EQ(88, GetValue<std::int32_t>(instance, "renamedType")); // string stored, int declared
    EXPECT_EQ(3, GetValue<std::int32_t>(GetObjectField(instance, "inner"), "number"));
    // A stored Vector3 fills a Vector4 but for its w.
    EXPECT_EQ(Vector4f(1, 2, 3, 9), GetValue<Vector4f>(instance, "shape"));
    // Any stored reference type fits any reference field.
    EXPECT_EQ(WrapperOf(&TransformOf(gameObject)), GetObjectField(instance, "anchor"));
}

// Covers both directions: what writing does to null fields of the source object, and what reading
// makes of them in the copy.
TEST_F(ScriptFieldTest, NullFieldsAreMaterialised)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("AllKinds");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    SetObjectField(instance, "inner", nullptr);
    SetObjectField(instance, "curve", nullptr);
    // The write changes the source instance as well as producing data, and the checks that follow
    // look at that same instance.
    const FieldBytes data = WriteBehaviour(*behaviour);
    // Writing creates embedded objects and curves, nothing else.
    EXPECT_NE(nullptr, GetObjectField(instance, "inner"));
    EXPECT_NE(nullptr, GetObjectField(instance, "curve"));
    // Strings and arrays stay null in the source although they are written as empty ones. The
    // stream cannot tell null from empty, so the copy gets empty objects.
    EXPECT_EQ(nullptr, GetObjectField(instance, "text"));
    EXPECT_EQ(nullptr, GetObjectField(instance, "integers"));
    // 3 is the initial value of the class, so its constructor has run; bare zeroed memory would
    // give 0.
    EXPECT_EQ(3, GetValue<std::int32_t>(GetObjectField(instance, "inner"), "number"));

    for (bool matching : {false, true})
    {
        SCOPED_TRACE(matching ? "matching" : "streamed");
        MonoBehaviour* copy = matching ? ReadMatching(TreeOf(*behaviour), data) : ReadStreamed(data);
        MonoObject* read = InstanceOf(*copy);
        EXPECT_NE(nullptr, GetObjectField(read, "text"));
        EXPECT_EQ("", GetStringField(read, "text"));
        // The names cover different element kinds, among them bytes, strings, references, embedded
        // objects and enums.
        const char* const kArrays[] = {"integers", "bytes", "texts", "v4s", "targets", "inners", "byteEnums"};
        for (const char* name : kArrays)
        {
            MonoObject* array = GetObjectField(read, name);
            EXPECT_NE(nullptr, array) << name;
            EXPECT_EQ(0, ArrayLength(array)) << name;
        }
        // A null reference to an engine object has to stay null; only embedded objects, strings
        // and arrays are created.
        EXPECT_EQ(nullptr, GetObjectField(read, "target"));
        EXPECT_NE(nullptr, GetObjectField(read, "inner"));
    }
}

// References to objects inside the cloned hierarchy must lead to their clones, while references to
// objects outside it must stay as they were.
TEST_F(ScriptFieldTest, ClonedObjectsGetTheirReferencesRemapped)
{
    // This object is not part of what is cloned, so it serves as the reference that must not
    // change.
    Torvu::GameObject& outside = NewPlacedObject("Outside");
    Torvu::GameObject& gameObject = NewPlacedObject("Original");
    MonoBehaviour* behaviour = AddScript(gameObject, "References");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    SetObjectField(instance, "target", WrapperOf(&TransformOf(gameObject)));
    SetObjectField(instance, "owner", WrapperOf(&gameObject));
    // The script refers to itself, so the clone has to end up pointing at its own instance and not
    // at the original.
    SetObjectField(instance, "partner", instance);
    MonoObject* targets = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "targets", 2));
    // One array holds an inner and an outer reference, so remapping has to be decided for each
    // element.
    SetObjectElement(targets, 0, WrapperOf(&TransformOf(gameObject)));
    SetObjectElement(targets, 1, WrapperOf(&TransformOf(outside)));

    Object* cloned = CloneObject(gameObject);
    ASSERT_NE(cloned, nullptr);
    Torvu::GameObject& clone = static_cast<Torvu::GameObject&>(*cloned);
    ASSERT_NE(&clone, &gameObject);
    MonoBehaviour* cloneBehaviour = nullptr;
    for (int i = 0; i < clone.GetComponentCount(); i++)
    {
        // The behaviour is found by its class ID, so the test does not depend on the order of the
        // components in the clone.
        if (clone.GetComponentClassIDAtIndex(i) == ClassID(MonoBehaviour))
            cloneBehaviour = static_cast<MonoBehaviour*>(&clone.GetComponentAtIndex(i));
    }
    ASSERT_NE(cloneBehaviour, nullptr);
    MonoObject* copy = InstanceOf(*cloneBehaviour);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(WrapperOf(&TransformOf(clone)), GetObjectField(copy, "target"));
    EXPECT_EQ(WrapperOf(&clone), GetObjectField(copy, "owner"));
    // Had the reference been copied without remapping, this would be the instance of the original
    // behaviour.
    EXPECT_EQ(copy, GetObjectField(copy, "partner"));
    MonoObject* copiedTargets = GetObjectField(copy, "targets");
    ASSERT_EQ(2, ArrayLength(copiedTargets));
    EXPECT_EQ(WrapperOf(&TransformOf(clone)), GetObjectElement(copiedTargets, 0));
    EXPECT_EQ(WrapperOf(&TransformOf(outside)), GetObjectElement(copiedTargets, 1));
    // The original keeps its own.
    EXPECT_EQ(WrapperOf(&TransformOf(gameObject)), GetObjectField(instance, "target"));
}

// A constructor that throws while writing creates an embedded object must not stop the write or
// leave the field null.
TEST_F(ScriptFieldTest, ConstructorExceptionsAreLoggedAndTheObjectsKept)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("Throwing");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    SetObjectField(instance, "inner", nullptr);
    // A new array of a reference type is full of nulls, so the writer has to create both elements
    // itself.
    MonoObject* inners = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "inners", 2));
    // Capturing starts after the set-up, so the count covers the messages of the write alone.
    LogCapture log;
    WriteBehaviour(*behaviour);
    EXPECT_NE(nullptr, GetObjectField(instance, "inner"));
    EXPECT_NE(nullptr, GetObjectElement(inners, 0));
    EXPECT_NE(nullptr, GetObjectElement(inners, 1));
    int thrown = 0;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.message.find("inner constructor failed") != std::string::npos)
            thrown++;
    }
    // One exception for inner and one for each of the two array elements make 3. A higher number
    // would mean that a constructor ran more than once for the same place.
    EXPECT_EQ(3, thrown) << log.Dump();
}

TEST_F(ScriptFieldTest, BehaviourWithoutResolvableScriptTransfersOnlyEngineFields)
{
    MonoScript* missing = MakeUnlistedScript("NoSuchClass");
    MonoBehaviour* behaviour = NewEmptyBehaviour();
    behaviour->SetScript(PPtr<MonoScript>(missing));
    // The rest of the test relies on there being no instance, so it stops here if the class was
    // found after all.
    ASSERT_EQ(nullptr, InstanceOf(*behaviour));
    EXPECT_EQ("", ScriptFieldLines(TreeOf(*behaviour)));
    // The reference to the script is written even though its class cannot be resolved, so saving
    // such a behaviour does not lose the link.
    EXPECT_EQ(Hex(EngineFieldBytes(missing->GetInstanceID())), Hex(WriteBehaviour(*behaviour)));
    // Destroyed last, because the behaviour refers to it during the tree and write steps above.
    DestroyObject(missing);
}

TEST_F(ScriptFieldTest, AnimationCurveStoredForm)
{
    AnimationCurve curve;
    // The later key is added first, so the time order in the expected stream shows that AddKey
    // sorts.
    curve.AddKey(Keyframe(1.0F, 2.0F));
    curve.AddKey(Keyframe(0.0F, 0.5F));
    // Only the first wrap mode is set; the other keeps its default, which is the clamp code
    // expected at the end of the stream.
    curve.SetPreInfinity(kWrapModePingPong);
    TypeTree tree;
    GenerateTypeTreeForData(curve, tree);
    // Here the curve is the root, so Index starts at 0 with it. A Keyframe is 16 bytes, four
    // floats, and the curve node has version 2 while its children have version 1.
    EXPECT_EQ(std::string("AnimationCurve Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{2}, MetaFlags{0x0}\n"
                          "  set m_Curve // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x1}\n"
                          "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "      Keyframe data // ByteSize{16}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "        float time // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "        float value // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "        float inSlope // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "        float outSlope // ByteSize{4}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "  int m_PreInfinity // ByteSize{4}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "  int m_PostInfinity // ByteSize{4}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"),
              tree.DebugString());

    // Keys in time order, then the stored codes (0 ping-pong, 2 clamp).
    FieldBytes expected;
    AppendInt(expected, 2);
    // Each key is time, value, inSlope and outSlope, giving (0, 0.5, 0, 0) and then (1, 2, 0, 0).
    // With the count and the two wrap codes the stream is 4 + 32 + 8 = 44 bytes.
    for (float value : {0.0F, 0.5F, 0.0F, 0.0F, 1.0F, 2.0F, 0.0F, 0.0F})
        AppendFloat(expected, value);
    AppendInt(expected, 0);
    AppendInt(expected, 2);
    EXPECT_EQ(Hex(expected), Hex(WriteDataForTest(curve)));
}

// Guards the assumption that the native structures and the managed classes have the same layout; a
// field added on one side alone would shift or resize the data.
TEST_F(ScriptFieldTest, ManagedCurveLayoutMatchesTheNativeOne)
{
    MonoClass* curveClass = GetTestMonoManager().GetCommonClasses().animationCurve;
    ASSERT_NE(nullptr, curveClass);
    MonoClassField* pointer = mono_class_get_field_from_name(curveClass, "m_Ptr");
    ASSERT_NE(nullptr, pointer);
    // Both offsets count from the start of the managed object, so the native structure has to
    // include the object header as well.
    EXPECT_EQ(offsetof(ManagedAnimationCurveLayout, curve), mono_field_get_offset(pointer));
    MonoClass* keyClass = GetTestMonoManager().GetCommonClasses().keyframe;
    ASSERT_NE(nullptr, keyClass);
    // mono_class_value_size gives the size without an object header, which is the size of a key
    // inside an array. The null argument means that the alignment is not wanted.
    EXPECT_EQ(static_cast<int>(sizeof(Keyframe)), mono_class_value_size(keyClass, nullptr));
}

// Matrices are stored row by row while memory holds them column by column.
TEST_F(ScriptFieldTest, MatrixFieldsStreamRowByRow)
{
    MonoBehaviour* behaviour = NewScriptBehaviour("MatrixHolder");
    ASSERT_NE(behaviour, nullptr);
    MonoObject* instance = InstanceOf(*behaviour);
    float memory[16];
    // Each float equals its own position in memory, so the stream shows directly which element was
    // written where.
    for (int i = 0; i < 16; i++)
        memory[i] = static_cast<float>(i);
    SetValue(instance, "matrix", memory);
    SetValue(instance, "rect", Rectf(1, 2, 3, 4));
    MonoObject* matrices = reinterpret_cast<MonoObject*>(NewFieldArray(instance, "matrices", 1));
    SetElement(matrices, 0, memory);

    FieldBytes expected = EngineFieldBytes(behaviour->GetScript().GetInstanceID());
    // Row r, column c is at c * 4 + r in memory and at r * 4 + c in the stream. For row 1, column
    // 2 that is stream position 6, which holds element 9.
    const int kStreamOrder[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
    for (int index : kStreamOrder)
        AppendFloat(expected, static_cast<float>(index));
    // The rect follows the matrix without a gap or a count, as its size is fixed.
    for (float value : {1.0F, 2.0F, 3.0F, 4.0F})
        AppendFloat(expected, value);
    // The array writes its length first, then each matrix in the same row order as the single
    // field.
    AppendInt(expected, 1);
    for (int index : kStreamOrder)
        AppendFloat(expected, static_cast<float>(index));
    const FieldBytes written = WriteBehaviour(*behaviour);
    EXPECT_EQ(Hex(expected), Hex(written));

    MonoBehaviour* copy = ReadMatching(TreeOf(*behaviour), written);
    float readBack[16];
    // Copied from the field's address because GetValue returns its result by value, which C++ does
    // not allow for an array type.
    std::memcpy(readBack, GetFieldAddress(InstanceOf(*copy), FindField(InstanceOf(*copy), "matrix")), sizeof(readBack));
    // The copy must be in memory order again, so the reader has to undo the reordering. Reader and
    // writer could both skip it and still pass this loop; the comparison with the expected stream
    // rules that out.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(static_cast<float>(i), readBack[i]);
    EXPECT_EQ(Rectf(1, 2, 3, 4), GetValue<Rectf>(InstanceOf(*copy), "rect"));
}
