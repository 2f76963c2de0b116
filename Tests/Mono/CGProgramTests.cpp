/*
 * Tests that a CGProgram is a TextAsset with one extra string, its program text, which lives in
 * memory only. The tests check its registration, the class name taken from that text, and that the
 * text leaves no trace in stored data. Both helpers build objects with equal text-asset fields, so
 * the serialised forms can be compared directly.
 */
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Mono/CGProgram.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"

namespace cg_program_tests
{
namespace
{
// Name, script and path must stay equal to those in MakeTextAsset, or the byte comparison would
// fail for reasons unrelated to the program text.
CGProgram* MakeCGProgram(const std::string& programText)
{
    CGProgram* program = static_cast<CGProgram*>(Object::Produce(ClassID(CGProgram)));
    program->SetName("Water");
    program->SetScript("Shader \"Water\" { }");
    program->SetPathName("Shaders/Water.shader");
    program->SetCGProgram(programText);
    return program;
}

TextAsset* MakeTextAsset()
{
    TextAsset* text = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    text->SetName("Water");
    text->SetScript("Shader \"Water\" { }");
    text->SetPathName("Shaders/Water.shader");
    return text;
}
} // namespace

TEST(CGProgram, IsRegisteredAsATextAsset)
{
    EXPECT_EQ(109, ClassID(CGProgram));
    EXPECT_EQ(ClassID(CGProgram), Object::StringToClassID("CGProgram"));
    EXPECT_EQ("CGProgram", Object::ClassIDToString(ClassID(CGProgram)));
    ObjectHandle program(MakeCGProgram(""));
    EXPECT_EQ(ClassID(CGProgram), program->GetClassID());
    EXPECT_TRUE(program->IsDerivedFrom(ClassID(TextAsset)));
    // Derivation runs one way: a plain text asset is not a CGProgram.
    EXPECT_FALSE(Object::IsDerivedFromClassID(ClassID(TextAsset), ClassID(CGProgram)));
}

TEST(CGProgram, ScriptClassNameIsTheLastPathComponentOfItsProgramText)
{
    struct Case
    {
        const char* text;
        const char* className;
    };
    // The name is what follows the last slash: all of "Water" when there is none, and nothing for
    // "a/b/", which ends in one.
    const Case cases[] = {
        {"", ""},
        {"Water", "Water"},
        {"Assets/Shaders/Water", "Water"},
        {"a/b/", ""},
    };
    for (const Case& c : cases)
    {
        ObjectHandle program(MakeCGProgram(c.text));
        EXPECT_EQ(c.className, static_cast<CGProgram&>(*program).GetScriptClassName()) << c.text;
    }
}

// Stored exactly as a text asset: same bytes, same type tree; the program
// text is not among them.
TEST(CGProgramSerialization, StoresExactlyTheTextAssetFields)
{
    ObjectHandle program(MakeCGProgram("Assets/Shaders/Water"));
    ObjectHandle text(MakeTextAsset());
    // Compared as printed text, so a failure shows the differing bytes.
    EXPECT_EQ(PrintBytes(WriteNative(*text)), PrintBytes(WriteNative(*program)));

    TypeTree programTree;
    GenerateTypeTree(*program, programTree);
    TypeTree textTree;
    GenerateTypeTree(*text, textTree);
    EXPECT_EQ(textTree.DebugString(), programTree.DebugString());
}

TEST(CGProgramSerialization, RoundTripsThroughEveryReader)
{
    SerializedClassCase c;
    c.name = "CGProgram";
    c.classID = ClassID(CGProgram);
    c.make = [] { return MakeCGProgram("Assets/Shaders/Water"); };
    // Runs on each copy read back. The original was given a program text, so an empty one in the
    // copy shows that it was not stored.
    c.expectSame = [](Object& original, Object& copy)
    {
        CGProgram& a = static_cast<CGProgram&>(original);
        CGProgram& b = static_cast<CGProgram&>(copy);
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetScript(), b.GetScript());
        EXPECT_EQ(a.GetPathName(), b.GetPathName());
        // Memory only: a loaded copy has no program text.
        EXPECT_EQ("", b.GetCGProgram());
        EXPECT_EQ("", b.GetScriptClassName());
    };
    ExpectRoundTrips(c);
}

} // namespace cg_program_tests
