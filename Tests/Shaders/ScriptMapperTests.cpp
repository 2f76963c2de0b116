/*
 * Covers the script mapper, which finds shaders and include texts by name, and its table of
 * renamed shaders. Each fixture test registers its own shaders in a new mapper and looks them up
 * there; making a shader does not register it. The fixture also puts that mapper in the global
 * slot, which the lookup of fallback shaders and the clean-up of destroyed shaders go through.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/facetlang/Library/IntShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShadersTestSupport.h"

namespace
{
// Gives the smallest shader that declares the name. The name goes into the quoted text as it is,
// so it must not contain a quote.
ShaderHolder MakeNamedShader(const char* name)
{
    return MakeShader(std::string("Shader \"") + name + "\" { SubShader { Pass { } } }");
}

// A mapper of its own for each test, in slot 4 while the test runs.
class ScriptMapperTest : public ::testing::Test
{
protected:
    // The old occupant is read before the slot is overwritten, since TearDown has to put it back.
    void SetUp() override
    {
        m_Previous = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
        mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper)));
        SetManagerPtrInContext(ManagerContext::kScriptMapper, mapper);
    }
    // The slot is restored before the mapper is destroyed, so it never points at a dead object.
    // The holders in a test body are gone by now, which means their shaders were destroyed while
    // this mapper was still in the slot.
    void TearDown() override
    {
        SetManagerPtrInContext(ManagerContext::kScriptMapper, m_Previous);
        DestroyObject(mapper);
    }

    // Owned by the fixture: made in SetUp and destroyed in TearDown.
    ScriptMapper* mapper = nullptr;

private:
    // Kept only to be put back; the fixture does not own it.
    Object* m_Previous = nullptr;
};

// One name to look up and the shader it should find.
struct LookupCase
{
    const char* asked;
    // Index into the registered shaders; -1 for none.
    int expected;
};
} // namespace

// The leading spaces are part of the old names and take part in the comparison, so trimming them
// would break lookups. The rows are checked by position, which also fixes their order.
TEST(ScriptMapperTable, HoldsThirtyRenamesWithTheirLeadingSpaces)
{
    ASSERT_EQ(30, kBackwardsCompatShaderNameCount);
    EXPECT_STREQ(" VertexLit", kBackwardsCompatShaderNames[0].oldName);
    EXPECT_STREQ(" Glossy", kBackwardsCompatShaderNames[2].oldName);
    EXPECT_STREQ("Specular", kBackwardsCompatShaderNames[2].newName);
    EXPECT_STREQ("ParallaxBump/IlluminSpecular", kBackwardsCompatShaderNames[26].oldName);
    EXPECT_STREQ("Self-Illumin/Parallax Specular", kBackwardsCompatShaderNames[26].newName);
    EXPECT_STREQ(" Diffuse (fast)", kBackwardsCompatShaderNames[28].oldName);
    EXPECT_STREQ("Diffuse Fast", kBackwardsCompatShaderNames[28].newName);
    EXPECT_STREQ(" Decal", kBackwardsCompatShaderNames[29].oldName);
    int leadingSpaces = 0;
    for (const BackwardsCompatShaderName& row : kBackwardsCompatShaderNames)
        leadingSpaces += row.oldName[0] == ' ' ? 1 : 0;
    EXPECT_EQ(8, leadingSpaces);
}

// " Diffuse" becomes "Diffuse" and finds shader 0, and "Alpha/Glossy" becomes
// "Transparent/Specular" and finds shader 1. " Glossy" becomes "Specular", which is not registered
// here, so the result is null.
TEST_F(ScriptMapperTest, OldNamesAreTranslatedOnceAndNamesCompareWithCase)
{
    ShaderHolder diffuse = MakeNamedShader("Diffuse");
    ShaderHolder transparentSpecular = MakeNamedShader("Transparent/Specular");
    mapper->GetShaders().Add(diffuse.get(), "Diffuse");
    mapper->GetShaders().Add(transparentSpecular.get(), "Transparent/Specular");
    Shader* registered[] = {diffuse.get(), transparentSpecular.get()};

    const LookupCase cases[] = {
        {"Diffuse", 0},
        {" Diffuse", 0},
        {"diffuse", -1},
        {"Glossy", -1},
        {" Glossy", -1},
        {"Alpha/Glossy", 1},
        {"Transparent/Specular", 1},
        {"", -1},
    };
    for (const LookupCase& row : cases)
    {
        SCOPED_TRACE(std::string("'") + row.asked + "'");
        Shader* expected = row.expected < 0 ? nullptr : registered[row.expected];
        EXPECT_EQ(expected, mapper->GetShader(row.asked));
    }

    mapper->RemoveShader(*transparentSpecular);
    EXPECT_EQ(nullptr, mapper->GetShader("Alpha/Glossy")) << "the new name is not translated again";
}

// Visible shaders are preferred, and among them the one with the highest instance ID. If all are
// hidden, the lowest ID is taken.
TEST_F(ScriptMapperTest, OfTwoShadersWithOneNameTheLaterVisibleOneWins)
{
    ShaderHolder first = MakeNamedShader("Twin");
    ShaderHolder second = MakeNamedShader("Twin");
    // The two are sorted by ID first, so the test does not rely on the order in which IDs are
    // handed out.
    Shader* lower = first->GetInstanceID() < second->GetInstanceID() ? first.get() : second.get();
    Shader* higher = lower == first.get() ? second.get() : first.get();
    mapper->GetShaders().Add(first.get(), "Twin");
    mapper->GetShaders().Add(second.get(), "Twin");

    EXPECT_EQ(higher, mapper->GetShader("Twin"));
    higher->SetHideFlags(kHideAndDontSave);
    EXPECT_EQ(lower, mapper->GetShader("Twin"));
    lower->SetHideFlags(kHideAndDontSave);
    EXPECT_EQ(lower, mapper->GetShader("Twin")) << "all hidden: the first one";
    // 13 is 8 + 4 + 1. These flags set just some of those bits, so the shader counts as visible
    // again while the lower one stays hidden.
    higher->SetHideFlags(kHideInHierarchy | kDontSave);
    EXPECT_EQ(higher, mapper->GetShader("Twin")) << "only all three bits of 13 hide";
}

TEST_F(ScriptMapperTest, IncludedScriptsAreAppendedAndUnknownNamesSkipped)
{
    ShaderHolder shader = MakeNamedShader("Includer");
    TextAsset* common = static_cast<TextAsset*>(Object::Produce(ClassID(TextAsset)));
    mapper->GetTextScripts().Add(common, "Common.cginc");
    // The unknown name comes first, to show that the search goes on after it.
    mapper->GetShaderIncludes().Add(shader.get(), "Missing.cginc");
    mapper->GetShaderIncludes().Add(shader.get(), "Common.cginc");

    // The list already holds an entry with ID 7, which must stay in front: results are appended
    // and the list is not cleared. The entry serves as a bare ID and is never dereferenced here.
    std::vector<PPtr<TextAsset>> includes(1, PPtr<TextAsset>(7));
    mapper->GetIncludedScripts(*shader, includes);
    ASSERT_EQ(2u, includes.size());
    EXPECT_EQ(7, includes[0].GetInstanceID());
    EXPECT_EQ(common->GetInstanceID(), includes[1].GetInstanceID());
    DestroyObject(common);
}

// Remove reports by its return value that nothing was found, but marks the manager dirty all the
// same.
TEST_F(ScriptMapperTest, RemovingAnAbsentShaderStillMarksTheManager)
{
    ShaderHolder shader = MakeNamedShader("Absent");
    mapper->ClearDirtyMarksInternal();
    EXPECT_FALSE(mapper->GetShaders().Remove(shader.get()));
    EXPECT_NE(0, mapper->GetDirtyMarks());
}

TEST_F(ScriptMapperTest, ARunTimeShaderIsForgottenWhenDestroyed)
{
    ShaderHolder shader = MakeNamedShader("Ephemeral");
    mapper->GetShaders().Add(shader.get(), "Ephemeral");
    ASSERT_EQ(shader.get(), mapper->GetShader("Ephemeral"));
    // Both directions must forget the shader: the map from object to name and the lookup by name.
    shader.reset();
    EXPECT_TRUE(mapper->GetShaders().GetObjectToName().empty());
    EXPECT_EQ(nullptr, mapper->GetShader("Ephemeral"));
}

// The index by name has to be made again from what was read, or the lookup in the new mapper would
// find nothing.
TEST_F(ScriptMapperTest, ReadingRebuildsTheNameIndex)
{
    ShaderHolder shader = MakeNamedShader("Stored");
    mapper->GetShaders().Add(shader.get(), "Stored");
    std::vector<std::uint8_t> bytes;
    WriteObjectToVector(*mapper, bytes);

    ScriptMapper* read = static_cast<ScriptMapper*>(Object::Produce(ClassID(ScriptMapper)));
    // Equal sizes show that reading consumed exactly the bytes that writing produced.
    ASSERT_EQ(static_cast<int>(bytes.size()), ReadObjectFromVector(*read, bytes));
    EXPECT_EQ(shader.get(), read->GetShader("Stored"));
    DestroyObject(read);
}

// Base must be registered before Derived is parsed, because the fallback is resolved by name and
// adds its subshader to the two of Derived: 2 + 1 = 3.
TEST_F(ScriptMapperTest, FallbackShadersAreFoundByNameAndReparsedAfterAGlobalDelete)
{
    ShaderHolder base = MakeShader("Shader \"Base\" { SubShader { Pass { } Pass { } Pass { } } }");
    mapper->GetShaders().Add(base.get(), "Base");
    ShaderHolder derived =
        MakeShader("Shader \"Derived\" { SubShader { Pass { } } SubShader { Pass { } } Fallback \"Base\" }");
    ASSERT_EQ(3, derived->GetFacetlangShader()->GetSubShaderCount()) << "own two, then the fallback's";

    std::vector<int> ids;
    // Fills ids with the shaders whose parsed form was deleted, which RecreateAllShaders needs
    // further down.
    Shader::DeleteAllShaders(ids);
    EXPECT_TRUE(base->IsParsedFormDeleted());
    EXPECT_EQ(nullptr, base->GetFacetlangShader());

    // The lookup itself parses Base again, before anything was recreated. Its three passes show
    // that it is the right shader.
    Facetlang::IntShader* reparsed = FindFacetlangShader("Base");
    ASSERT_NE(nullptr, reparsed);
    EXPECT_FALSE(base->IsParsedFormDeleted());
    EXPECT_EQ(3, reparsed->GetSubShader(0).GetPassCount());

    Shader::RecreateAllShaders(ids);
    EXPECT_NE(nullptr, derived->GetFacetlangShader());
    EXPECT_EQ(3, derived->GetFacetlangShader()->GetSubShaderCount());
}
