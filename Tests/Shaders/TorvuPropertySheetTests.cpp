/*
 * Checks how a material's saved property sheet survives writing and reading, and how it feeds the
 * live properties a material draws with. MakeSavedMaterial builds the sample; WriteFile and
 * ReadFile take it through a serialized file held in memory, while other tests go through plain
 * object buffers with a TypeTree beside them. The holders destroy their objects when a test's
 * scope ends, in reverse order of declaration, so a shader is made before the materials that use
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Shaders/ShadersTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::Material;

namespace
{
// Steps before returning, so the first ID is 300002 and the next 300004; no two objects read by
// ReadFile share one.
int NextInstanceID()
{
    static int next = 300000;
    next += 2;
    return next;
}

MaterialHolder MakeBareMaterial()
{
    return MaterialHolder(static_cast<Material*>(Object::Produce(ClassID(Material))));
}

// A material whose saved sheet holds every kind of value; no shader, so that
// the file needs no other object.
MaterialHolder MakeSavedMaterial()
{
    MaterialHolder material = MakeBareMaterial();
    material->SetName("saved");
    TorvuPropertySheet& sheet = material->GetSavedProperties();
    // The order of these two lines counts: OfTwoEqualNamesTheFirstReadStays relies on "_DupA"
    // being interned before "_DupB". The names have equal length so that one can be written over
    // the other in the file's bytes.
    sheet.m_Floats[Prop("_DupA")] = 1.0F;
    sheet.m_Floats[Prop("_DupB")] = 2.0F;
    sheet.m_Colors[Prop("_Tint")] = ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F);
    TorvuPropertySheet::TorvuTexEnv env;
    env.m_Scale = Vector2f(2.0F, 3.0F);
    env.m_Offset = Vector2f(0.5F, -1.0F);
    sheet.m_TexEnvs[Prop("_MainTex")] = env;
    return material;
}

std::vector<uint8_t> WriteFile(Material& material, SerializedFileWriter::ByteOrder order)
{
    SerializedFileWriter writer;
    // The ID returned for the first object must be 1, because ReadFile asks for object 1.
    EXPECT_EQ(1, writer.AddObject(material));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}

MaterialHolder ReadFile(const std::vector<uint8_t>& bytes)
{
    SerializedFile file;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void. After
    // a failure the result may be null, so callers check it before use.
    EXPECT_TRUE(file.InitializeMemory("material", bytes.data(), static_cast<int>(bytes.size()), 0))
        << file.GetLastError();
    return MaterialHolder(static_cast<Material*>(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault)));
}

// Equal sizes plus a successful lookup of each expected key mean that both maps hold the same
// keys. An ASSERT here leaves only this helper, not the test that called it.
void ExpectSameSheet(const TorvuPropertySheet& expected, const TorvuPropertySheet& actual)
{
    EXPECT_EQ(expected.m_Floats, actual.m_Floats);
    ASSERT_EQ(expected.m_Colors.size(), actual.m_Colors.size());
    for (const auto& entry : expected.m_Colors)
    {
        const ColorRGBAf& color = actual.m_Colors.at(entry.first);
        EXPECT_EQ(entry.second.r, color.r);
        EXPECT_EQ(entry.second.b, color.b);
        EXPECT_EQ(entry.second.a, color.a);
    }
    ASSERT_EQ(expected.m_TexEnvs.size(), actual.m_TexEnvs.size());
    for (const auto& entry : expected.m_TexEnvs)
    {
        const TorvuPropertySheet::TorvuTexEnv& env = actual.m_TexEnvs.at(entry.first);
        EXPECT_EQ(entry.second.m_Scale, env.m_Scale);
        EXPECT_EQ(entry.second.m_Offset, env.m_Offset);
        // MakeSavedMaterial assigns no texture, so the reference has to come back as ID 0.
        EXPECT_EQ(0, env.m_Texture.GetInstanceID());
    }
}

// Overwrites the first occurrence only. The lengths must match, or the bytes after the name would
// shift and the stored string length would no longer fit.
void RenameInPlace(std::vector<uint8_t>& bytes, const char* from, const char* to)
{
    const size_t length = std::strlen(from);
    ASSERT_EQ(length, std::strlen(to));
    auto found = std::search(bytes.begin(), bytes.end(), from, from + length);
    ASSERT_NE(bytes.end(), found);
    std::copy(to, to + length, found);
}
} // namespace

class TorvuPropertySheetFile : public testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
};

TEST_P(TorvuPropertySheetFile, WrittenSheetReadsBackWhole)
{
    MaterialHolder material = MakeSavedMaterial();
    // Installed after the material is made, so the count covers messages from writing and reading
    // but none from the setup.
    LogCapture log;
    const std::vector<uint8_t> bytes = WriteFile(*material, GetParam());
    MaterialHolder read = ReadFile(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_STREQ("saved", read->GetName());
    ExpectSameSheet(material->GetSavedProperties(), read->GetSavedProperties());
}

// After the rename the file holds "_DupA" twice, with 1.0 and then 2.0. One entry with 1.0 must
// remain, so a later duplicate may not overwrite an earlier one.
TEST_P(TorvuPropertySheetFile, OfTwoEqualNamesTheFirstReadStays)
{
    MaterialHolder material = MakeSavedMaterial();
    std::vector<uint8_t> bytes = WriteFile(*material, GetParam());
    // "_DupA" was interned first, so it is stored first.
    RenameInPlace(bytes, "_DupB", "_DupA");
    MaterialHolder read = ReadFile(bytes);
    ASSERT_NE(nullptr, read);
    const TorvuPropertySheet::FloatMap& floats = read->GetSavedProperties().m_Floats;
    ASSERT_EQ(1u, floats.size());
    EXPECT_EQ(1.0F, floats.at(Prop("_DupA")));
}

INSTANTIATE_TEST_SUITE_P(BothByteOrders, TorvuPropertySheetFile,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST(TorvuPropertySheet, StoredTypeTreeNamesEveryNode)
{
    MaterialHolder material = MakeSavedMaterial();
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    EXPECT_EQ(3, tree.m_Version);
    const std::string dump = tree.DebugString();
    // Looks for each text anywhere in the dump; order and nesting are not checked.
    for (const char* expected :
         {"TorvuPropertySheet m_SavedProperties", "map m_TexEnvs", "FastPropertyName first", "string name",
          "TorvuTexEnv second", "PPtr<Texture> m_Texture", "Vector2f m_Scale", "Vector2f m_Offset", "map m_Floats",
          "float second", "map m_Colors", "ColorRGBA second"})
        EXPECT_NE(std::string::npos, dump.find(expected)) << expected << "\n" << dump;
}

TEST(TorvuPropertySheet, ReadingEmptiesWhatTheMapsHeld)
{
    MaterialHolder material = MakeSavedMaterial();
    std::vector<uint8_t> bytes;
    WriteObjectToVector(*material, bytes);
    TypeTree tree;
    GenerateTypeTree(*material, tree);

    MaterialHolder streamed = MakeBareMaterial();
    MaterialHolder safe = MakeBareMaterial();
    // Both targets start with entries the data lacks. If a read merged instead of replacing, the
    // floats would number 3 instead of 2 and the size check in ExpectSameSheet would fail.
    for (Material* target : {streamed.get(), safe.get()})
    {
        target->GetSavedProperties().m_Floats[Prop("_Stale")] = 9.0F;
        target->GetSavedProperties().m_TexEnvs[Prop("_StaleTex")] = TorvuPropertySheet::TorvuTexEnv();
    }
    // The streamed read must consume exactly the bytes written; the safe read below finds its
    // fields through the type tree instead.
    ASSERT_EQ(static_cast<int>(bytes.size()), ReadObjectFromVector(*streamed, bytes));
    SafeReadObjectFromBuffer(*safe, tree, bytes.data(), static_cast<int>(bytes.size()));
    ExpectSameSheet(material->GetSavedProperties(), streamed->GetSavedProperties());
    ExpectSameSheet(material->GetSavedProperties(), safe->GetSavedProperties());
}

TEST(TorvuPropertySheet, AMaterialOfAnotherVersionReadsWithoutItsSavedSheet)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeSavedMaterial();
    material->SetShader(shader.get());
    std::vector<uint8_t> bytes;
    WriteObjectToVector(*material, bytes);
    TypeTree tree;
    GenerateTypeTree(*material, tree);
    // Only the version number changes; the tree still describes the layout of the bytes, so name
    // and shader can be read while the sheet is left out.
    tree.m_Version = 2;

    MaterialHolder old = MakeBareMaterial();
    // A leftover value shows that the skipped sheet ends up empty rather than keeping what the
    // target held.
    old->GetSavedProperties().m_Floats[Prop("_Stale")] = 9.0F;
    LogCapture log;
    SafeReadObjectFromBuffer(*old, tree, bytes.data(), static_cast<int>(bytes.size()));
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_STREQ("saved", old->GetName());
    EXPECT_EQ(shader.get(), old->GetShader());
    EXPECT_TRUE(old->GetSavedProperties().m_Floats.empty());
    EXPECT_TRUE(old->GetSavedProperties().m_TexEnvs.empty());
    old->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0.7F, old->GetFloat(Prop("_Shininess"))) << "it draws with the shader's defaults";
}

TEST(TorvuPropertySheet, ASavedTextureThatIsGoneBindsNothingButKeepsItsPlacement)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    TorvuPropertySheet::TorvuTexEnv& saved = material->GetSavedProperties().m_TexEnvs[Prop("_MainTex")];
    // An ID that belongs to no object stands for the lost texture.
    saved.m_Texture.SetInstanceID(-424242);
    saved.m_Scale = Vector2f(2.0F, 3.0F);
    saved.m_Offset = Vector2f(0.25F, 0.5F);
    // Must follow the edits above: it builds the live properties from the saved sheet, and the
    // checks below read the live ones.
    material->BuildProperties();

    const Facetlang::TexEnv* live = material->GetProperties().GetTexEnv(Prop("_MainTex"));
    ASSERT_NE(nullptr, live);
    EXPECT_EQ(0, live->GetTextureID());
    EXPECT_EQ(2.0F, live->GetTextureScaleX());
    EXPECT_EQ(3.0F, live->GetTextureScaleY());
    EXPECT_EQ(0.25F, live->GetTextureOffsetX());
    EXPECT_EQ(0.5F, live->GetTextureOffsetY());
}
