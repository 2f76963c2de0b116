/*
 * Pins down the stored form of TextAsset, MonoScript and MonoManager. Each class has a helper that
 * builds a filled object; one test compares its written bytes with a buffer assembled by hand and
 * its type tree with the expected dump, and another hands the same helper to ExpectRoundTrips with
 * a comparison of original and copy. A last test checks which references of the manager are
 * visited and remapped. The helpers' values and the expected bytes must be changed together.
 */
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/Mono/MonoTestEnvironment.h"

namespace mono_serialization_tests
{
namespace
{
// The text lengths 5, 3 and 7 are not multiples of four, so each string needs padding in the
// written data.
TextAsset* MakeTextAsset()
{
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    text->SetName("Notes");
    text->SetScript("Hi!");
    text->SetPathName("a/b.txt");
    return text;
}

MonoScript* MakeMonoScript()
{
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    script->SetName("Mover");
    // 14 is the exact length of the text. It must follow the literal, because Init takes only that
    // many characters.
    script->Init("class Mover {}", 14, "Mover", "GameScripts.dll", true);
    script->SetPathName("Scripts/Mover.cs");
    return script;
}

// Scripts and DLL names are inserted in descending order, so the byte test can tell sorted output
// from insertion order. The script references are made from bare instance IDs.
MonoManager* MakeMonoManager()
{
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    manager->SetHasCompileErrors(true);
    manager->GetScripts().insert(PPtr<MonoScript>(6));
    manager->GetScripts().insert(PPtr<MonoScript>(2));
    manager->GetCustomDlls().insert("b.dll");
    manager->GetCustomDlls().insert("a.dll");
    manager->SetAssemblyName(0, "TorvuEngine.dll", "Torvu Engine Special");
    // Index 1 is skipped on purpose to produce a gap: both assembly lists then hold 3 entries with
    // an empty one in the middle.
    manager->SetAssemblyName(2, "GameScripts.dll", "GameScripts.dll");
    return manager;
}

// Writes the low byte first: 258 becomes 2, 1, 0, 0. The cast to unsigned keeps the shift well
// defined for negative values.
void AppendInt(Bytes& bytes, int32_t value)
{
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// A string is its length as four bytes, its characters without a terminator, then zeros. "Hi!"
// takes 4 + 3 = 7 bytes and one zero, 8 in all.
void AppendString(Bytes& bytes, const std::string& text)
{
    AppendInt(bytes, static_cast<int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    // Padding is counted from the start of the whole buffer, not of this string, so it depends on
    // everything appended before. Data that is already aligned gets none.
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}
} // namespace

TEST(TextAssetSerialization, StoresNameTextAndPath)
{
    ObjectHandle text(MakeTextAsset());
    Bytes expected;
    AppendString(expected, "Notes");
    AppendString(expected, "Hi!");
    AppendString(expected, "a/b.txt");
    // The three strings take 12, 8 and 12 bytes, 32 in total. Both sides are printed first so that
    // a mismatch shows up as readable text.
    EXPECT_EQ(PrintBytes(expected), PrintBytes(WriteNative(*text)));

    TypeTree tree;
    GenerateTypeTree(*text, tree);
    // Indices run depth first through the tree. Each string uses four nodes (itself, its array,
    // the size and the character), so m_Name starts at 1, m_Script at 5 and m_PathName at 9.
    EXPECT_EQ(std::string("TextAsset Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
                          "  string m_Name // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x8001}\n"
                          "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
                          "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "      char data // ByteSize{1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "  string m_Script // ByteSize{-1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x8001}\n"
                          "    Array Array // ByteSize{-1}, Index{6}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
                          "      SInt32 size // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "      char data // ByteSize{1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "  string m_PathName // ByteSize{-1}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x8001}\n"
                          "    Array Array // ByteSize{-1}, Index{10}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
                          "      SInt32 size // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
                          "      char data // ByteSize{1}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"),
              tree.DebugString());
}

TEST(TextAssetSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "TextAsset";
    c.classID = ClassID(TextAsset);
    // Every call builds a new object with the same contents, so no caller shares state with
    // another.
    c.make = [] { return MakeTextAsset(); };
    // The comparison receives base class references. The casts hold because the class ID and the
    // factory above name the same type.
    c.expectSame = [](Object& original, Object& copy)
    {
        EXPECT_EQ(static_cast<TextAsset&>(original).GetScript(), static_cast<TextAsset&>(copy).GetScript());
        EXPECT_EQ(static_cast<TextAsset&>(original).GetPathName(), static_cast<TextAsset&>(copy).GetPathName());
    };
    ExpectRoundTrips(c);
}

TEST(MonoScriptSerialization, StoresTheBindingButNotTheText)
{
    ObjectHandle script(MakeMonoScript());
    Bytes expected;
    AppendString(expected, "Mover");
    // The path follows the name directly. The script text set by the helper has no place in the
    // stream, while TextAsset stores its text between these two.
    AppendString(expected, "Scripts/Mover.cs");
    AppendString(expected, "Mover");
    AppendString(expected, "GameScripts.dll");
    expected.push_back(1); // m_IsEditorScript, not followed by alignment
    // The strings fill 12 + 20 + 12 + 20 = 64 bytes and the flag adds one, so the data ends at 65
    // without being rounded up to 68.
    EXPECT_EQ(PrintBytes(expected), PrintBytes(WriteNative(*script)));

    TypeTree tree;
    GenerateTypeTree(*script, tree);
    // Four strings of four nodes each occupy indices 1 to 16, which puts the flag at 17. There is
    // no m_Script node, in line with the bytes above.
    EXPECT_EQ(
        std::string(
            "MonoScript Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
            "  string m_Name // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x8001}\n"
            "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
            "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
            "      char data // ByteSize{1}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
            "  string m_PathName // ByteSize{-1}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x8001}\n"
            "    Array Array // ByteSize{-1}, Index{6}, IsArray{1}, Version{1}, MetaFlags{0x4001}\n"
            "      SInt32 size // ByteSize{4}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
            "      char data // ByteSize{1}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"
            "  string m_ClassName // ByteSize{-1}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x8010}\n"
            "    Array Array // ByteSize{-1}, Index{10}, IsArray{1}, Version{1}, MetaFlags{0x4011}\n"
            "      SInt32 size // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x11}\n"
            "      char data // ByteSize{1}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x11}\n"
            "  string m_AssemblyIdentifier // ByteSize{-1}, Index{13}, IsArray{0}, Version{1}, MetaFlags{0x8010}\n"
            "    Array Array // ByteSize{-1}, Index{14}, IsArray{1}, Version{1}, MetaFlags{0x4011}\n"
            "      SInt32 size // ByteSize{4}, Index{15}, IsArray{0}, Version{1}, MetaFlags{0x11}\n"
            "      char data // ByteSize{1}, Index{16}, IsArray{0}, Version{1}, MetaFlags{0x11}\n"
            "  bool m_IsEditorScript // ByteSize{1}, Index{17}, IsArray{0}, Version{1}, MetaFlags{0x1}\n"),
        tree.DebugString());
}

TEST(MonoScriptSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "MonoScript";
    c.classID = ClassID(MonoScript);
    c.make = [] { return MakeMonoScript(); };
    c.expectSame = [](Object& original, Object& copy)
    {
        MonoScript& a = static_cast<MonoScript&>(original);
        MonoScript& b = static_cast<MonoScript&>(copy);
        EXPECT_EQ(a.GetScriptClassName(), b.GetScriptClassName());
        EXPECT_EQ(a.GetAssemblyIdentifier(), b.GetAssemblyIdentifier());
        EXPECT_EQ(a.IsEditorScript(), b.IsEditorScript());
        // The copy is checked against an empty text and not against the original, whose 14
        // characters are never written.
        EXPECT_EQ("", b.GetScript());
    };
    ExpectRoundTrips(c);
}

TEST(MonoManagerSerialization, StoresScriptsFlagsDateAndAssemblies)
{
    ObjectHandle manager(MakeMonoManager());
    Bytes expected;
    // This first 2 is the number of elements; the 2 on the next line is the instance ID of the
    // first script. Each reference takes eight bytes, so the set fills 4 + 2 * 8 = 20.
    AppendInt(expected, 2); // m_Scripts, in instance-ID order, as (instance ID, 0)
    AppendInt(expected, 2);
    AppendInt(expected, 0);
    AppendInt(expected, 6);
    AppendInt(expected, 0);
    expected.insert(expected.end(), {1, 0, 0, 0});             // m_HasCompileErrors, aligned
    // The eight bytes match the DateTime nodes in the tree below: two 16-bit fields and one 32-bit
    // field. They are zero because the helper sets no date.
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 0, 0}); // m_EngineDllModDate
    AppendInt(expected, 2);                                    // m_CustomDlls, sorted
    AppendString(expected, "a.dll");
    AppendString(expected, "b.dll");
    AppendInt(expected, 3); // m_AssemblyNames
    AppendString(expected, "TorvuEngine.dll");
    // The skipped index is still written, as a length of zero with no characters, which keeps
    // GameScripts.dll at index 2 in both lists.
    AppendString(expected, "");
    AppendString(expected, "GameScripts.dll");
    AppendInt(expected, 3); // m_AssemblyIdentifiers
    AppendString(expected, "Torvu Engine Special");
    AppendString(expected, "");
    AppendString(expected, "GameScripts.dll");
    EXPECT_EQ(PrintBytes(expected), PrintBytes(WriteNative(*manager)));

    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    const std::string debug = tree.DebugString();
    // A find result of 0 means the dump starts with this text. Just the beginning is compared
    // exactly; the nodes after the head of m_CustomDlls are left open.
    EXPECT_EQ(
        0u,
        debug.find("MonoManager Base // ByteSize{-1}, Index{0}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"
                   "  set m_Scripts // ByteSize{-1}, Index{1}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
                   "    Array Array // ByteSize{-1}, Index{2}, IsArray{1}, Version{1}, MetaFlags{0x20000}\n"
                   "      SInt32 size // ByteSize{4}, Index{3}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
                   "      PPtr<MonoScript> data // ByteSize{8}, Index{4}, IsArray{0}, Version{1}, MetaFlags{0x20000}\n"
                   "        SInt32 m_FileID // ByteSize{4}, Index{5}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
                   "        SInt32 m_PathID // ByteSize{4}, Index{6}, IsArray{0}, Version{1}, MetaFlags{0x20001}\n"
                   "  bool m_HasCompileErrors // ByteSize{1}, Index{7}, IsArray{0}, Version{1}, MetaFlags{0x4000}\n"
                   "  DateTime m_EngineDllModDate // ByteSize{8}, Index{8}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
                   "    UInt16 highSeconds // ByteSize{2}, Index{9}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
                   "    UInt16 fraction // ByteSize{2}, Index{10}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
                   "    UInt32 lowSeconds // ByteSize{4}, Index{11}, IsArray{0}, Version{1}, MetaFlags{0x0}\n"
                   "  set m_CustomDlls // ByteSize{-1}, Index{12}, IsArray{0}, Version{1}, MetaFlags{0x8000}\n"))
        << debug;
    // For the two assembly lists only the presence of the field as a vector is checked. The
    // trailing comment marker stops a longer field name from matching.
    EXPECT_NE(std::string::npos, debug.find("  vector m_AssemblyNames // ")) << debug;
    EXPECT_NE(std::string::npos, debug.find("  vector m_AssemblyIdentifiers // ")) << debug;
}

TEST(MonoManagerSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "MonoManager";
    c.classID = ClassID(MonoManager);
    c.make = [] { return MakeMonoManager(); };
    c.expectSame = [](Object& original, Object& copy)
    {
        MonoManager& a = static_cast<MonoManager&>(original);
        MonoManager& b = static_cast<MonoManager&>(copy);
        // Whole containers are compared, so the number of entries, the empty middle name and the
        // IDs in the script references must all survive.
        EXPECT_EQ(a.GetScripts(), b.GetScripts());
        EXPECT_EQ(a.GetCustomDlls(), b.GetCustomDlls());
        EXPECT_EQ(a.GetAssemblyNames(), b.GetAssemblyNames());
        EXPECT_EQ(a.GetAssemblyIdentifiers(), b.GetAssemblyIdentifiers());
        EXPECT_EQ(a.GetHasCompileErrors(), b.GetHasCompileErrors());
    };
    ExpectRoundTrips(c);
}

TEST(MonoManagerSerialization, OnlyTheScriptSetIsVisitedForReferences)
{
    ObjectHandle manager(MakeMonoManager());
    RecordingIDFunctor functor;
    // Maps instance ID 2 to 8 and deliberately leaves 6 out, so the visits include one mapped and
    // one unmapped reference.
    functor.map = {{2, 8}};
    RemapObjectReferences(*manager, functor);
    // Exactly two visits means that nothing but the script set was offered for remapping. It is
    // fatal because the visits are indexed next.
    ASSERT_EQ(2u, functor.visits.size());
    // Visits arrive in the set's ID order, although 6 was inserted first. Each records the ID as
    // it was before remapping, together with the flags in effect.
    EXPECT_EQ(2, functor.visits[0].first);
    EXPECT_EQ(6, functor.visits[1].first);
    EXPECT_NE(0, functor.visits[0].second & MonoManager::kScriptSetMetaFlags);
    // The new ID can be looked up in the set, so remapping changes the stored references and keeps
    // the set searchable under the new key.
    EXPECT_EQ(1u, static_cast<MonoManager&>(*manager).GetScripts().count(PPtr<MonoScript>(8)));
}

} // namespace mono_serialization_tests
