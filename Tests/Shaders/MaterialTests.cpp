/*
 * Exercises materials through their two property sheets: the live one that drawing uses and the
 * saved one that is stored with the object. The setter table checks both sheets and the dirty
 * marks after one call; the later tests follow the values through rebuilds, copies, shader changes
 * and destruction. Most of them build from kPropertiesShaderText, so its declared names decide
 * what counts as saved. The holders destroy their objects at the end of a test, and a test about
 * destruction calls reset itself to choose the moment.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialHooks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/Shaders/ShadersTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::Material;

namespace
{
// One row of the setter table. The test applies set to a fresh material and then asks both
// predicates, so a row must not count on what another row did.
struct SetterCase
{
    const char* what;
    std::function<void(Material&)> set;
    // Reads what the saved sheet holds afterwards.
    std::function<bool(const Material&)> savedChanged;
    // Whether the live sheet holds what the setter should leave there.
    std::function<bool(Material&)> liveAsExpected;
    // Serves as the expected answer twice: for savedChanged and for whether there are dirty marks.
    // A row with false therefore also demands that savedChanged returns false.
    bool marksDirty;
};

// A missing name gives -1, which no test here stores, so an absent entry can't be taken for a
// match.
float SavedFloat(const Material& m, const char* name)
{
    auto found = m.GetSavedProperties().m_Floats.find(Prop(name));
    return found == m.GetSavedProperties().m_Floats.end() ? -1.0F : found->second;
}

// A missing name gives -1 in all four channels. The out-of-range row depends on _Color being
// present: it tests for alpha other than 1, and the -1 of an absent colour would read as a change.
ColorRGBAf SavedColor(const Material& m, const char* name)
{
    auto found = m.GetSavedProperties().m_Colors.find(Prop(name));
    return found == m.GetSavedProperties().m_Colors.end() ? ColorRGBAf(-1, -1, -1, -1) : found->second;
}

// Points into the material's own map, so the result is good only while that entry exists. The
// table rows dereference it without a null check, which holds because the shader text declares
// _MainTex.
const TorvuPropertySheet::TorvuTexEnv* SavedTexEnv(const Material& m, const char* name)
{
    auto found = m.GetSavedProperties().m_TexEnvs.find(Prop(name));
    return found == m.GetSavedProperties().m_TexEnvs.end() ? nullptr : &found->second;
}

// Asks the live sheet directly, because Material::GetTexture answers null for a texture that is
// only there.
const Facetlang::TexEnv* LiveTexEnv(Material& m, const char* name)
{
    return m.GetProperties().GetTexEnv(Prop(name));
}

// Except in the out-of-range row, the values differ from the shader's defaults, so a setter that
// did nothing would fail. _Shininess starts at 0.7 and is set to 0.25, for instance, and the blue
// of _Color goes from 0.25 to 0.75.
std::vector<SetterCase> SetterCases()
{
    // Two rows need care. SetMatrix has a constant false for the saved sheet, so just its live
    // value and the absence of dirty marks are tested. SetTextureRotation expects the saved scale
    // to stay at (1, 1), since the angle is kept in the live sheet alone.
    return {
        {"SetFloat of a saved float", [](Material& m) { m.SetFloat(Prop("_Shininess"), 0.25F); },
         [](const Material& m) { return SavedFloat(m, "_Shininess") == 0.25F; },
         [](Material& m) { return m.GetFloat(Prop("_Shininess")) == 0.25F; }, true},
        {"SetFloat of a name nobody declares", [](Material& m) { m.SetFloat(Prop("_Unsaved"), 3.0F); },
         [](const Material& m) { return SavedFloat(m, "_Unsaved") == 3.0F; },
         [](Material& m) { return m.GetFloat(Prop("_Unsaved")) == 3.0F; }, false},
        {"SetColor of a saved colour", [](Material& m) { m.SetColor(Prop("_Color"), ColorRGBAf(0, 1, 0, 1)); },
         [](const Material& m) { return SavedColor(m, "_Color").g == 1.0F && SavedColor(m, "_Color").r == 0.0F; },
         [](Material& m) { return m.GetColor(Prop("_Color")).g == 1.0F; }, true},
        {"SetColor of an unsaved name", [](Material& m) { m.SetColor(Prop("_Tint"), ColorRGBAf(0, 0, 1, 1)); },
         [](const Material& m) { return SavedColor(m, "_Tint").b == 1.0F; },
         [](Material& m) { return m.GetColor(Prop("_Tint")).b == 1.0F; }, false},
        {"SetColorIndexed of a saved colour's blue", [](Material& m) { m.SetColorIndexed(Prop("_Color"), 2, 0.75F); },
         [](const Material& m) { return SavedColor(m, "_Color").b == 0.75F && SavedColor(m, "_Color").r == 1.0F; },
         [](Material& m) { return m.GetColor(Prop("_Color")).b == 0.75F; }, true},
        {"SetColorIndexed out of range", [](Material& m) { m.SetColorIndexed(Prop("_Color"), 4, 0.75F); },
         [](const Material& m) { return SavedColor(m, "_Color").a != 1.0F; },
         [](Material& m) { return m.GetColor(Prop("_Color")).a == 1.0F; }, false},
        {"SetMatrix",
         [](Material& m)
         { m.SetMatrix(Prop("_Rotation"), Matrix4x4f(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1)); },
         [](const Material&) { return false; }, [](Material& m) { return m.GetMatrix(Prop("_Rotation"))[0] == 2.0F; },
         false},
        {"SetTextureScale of a saved texture", [](Material& m) { m.SetTextureScale(Prop("_MainTex"), Vector2f(2, 3)); },
         [](const Material& m) { return SavedTexEnv(m, "_MainTex")->m_Scale == Vector2f(2, 3); },
         [](Material& m) { return LiveTexEnv(m, "_MainTex")->GetTextureScaleY() == 3.0F; }, true},
        {"SetTextureOffset of a saved texture",
         [](Material& m) { m.SetTextureOffset(Prop("_MainTex"), Vector2f(0.5F, 0.25F)); },
         [](const Material& m) { return SavedTexEnv(m, "_MainTex")->m_Offset == Vector2f(0.5F, 0.25F); },
         [](Material& m) { return LiveTexEnv(m, "_MainTex")->GetTextureOffsetX() == 0.5F; }, true},
        {"SetTextureScaleAndOffsetIndexed 2 is the x offset",
         [](Material& m) { m.SetTextureScaleAndOffsetIndexed(Prop("_MainTex"), 2, 0.125F); },
         [](const Material& m)
         {
             // Index 2 touches x alone, so y must still be 0. The getter is asked too, to show
             // that it agrees with the saved entry.
             return SavedTexEnv(m, "_MainTex")->m_Offset == Vector2f(0.125F, 0) &&
                    m.GetTextureOffset(Prop("_MainTex")).x == 0.125F;
         },
         [](Material& m) { return LiveTexEnv(m, "_MainTex")->GetTextureOffsetX() == 0.125F; }, true},
        {"SetTextureRotation", [](Material& m) { m.SetTextureRotation(Prop("_MainTex"), 90.0F); },
         [](const Material& m) { return SavedTexEnv(m, "_MainTex")->m_Scale != Vector2f(1, 1); },
         [](Material& m) { return LiveTexEnv(m, "_MainTex")->GetRotation() == 90.0F; }, false},
    };
}
} // namespace

// The shader is shared by the rows but the material is new for each, so dirty marks and values
// can't leak from one row into the next.
TEST(Material, EachSetterWritesTheLiveSheetAndOnlySavedNamesToTheSavedSheet)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    for (const SetterCase& row : SetterCases())
    {
        SCOPED_TRACE(row.what);
        MaterialHolder material = MakeMaterial(*shader);
        // Marks left over from making the material would hide whether the setter added one.
        material->ClearDirtyMarksInternal();
        row.set(*material);
        EXPECT_TRUE(row.liveAsExpected(*material));
        // For SetFloat of _Shininess both sides are true; for _Unsaved the live value is 3 while
        // the saved lookup gives -1, so both are false.
        EXPECT_EQ(row.marksDirty, row.savedChanged(*material));
        EXPECT_EQ(row.marksDirty, material->GetDirtyMarks() != 0);
    }
}

// The live sheet is built anew from the saved one, so a value that never reached the saved sheet
// is lost.
TEST(Material, ARebuildDropsLiveOnlyValuesAndKeepsSavedOnes)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    material->SetFloat(Prop("_Unsaved"), 3.0F);
    material->SetFloat(Prop("_Shininess"), 0.25F);
    // Setting the same shader again is enough to cause the rebuild. Afterwards _Shininess is 0.25,
    // the saved value, and not the declared 0.7.
    material->SetShader(shader.get());
    EXPECT_FALSE(material->HasProperty(Prop("_Unsaved")));
    EXPECT_EQ(0.0F, material->GetFloat(Prop("_Unsaved")));
    EXPECT_EQ(0.25F, material->GetFloat(Prop("_Shininess")));
}

// The expected numbers are the defaults written in kPropertiesShaderText and must change together
// with it. The material also takes its name from the shader.
TEST(Material, NewMaterialTakesTheShadersDeclaredDefaults)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    EXPECT_STREQ("Props", material->GetName());
    EXPECT_EQ(0.7F, material->GetFloat(Prop("_Shininess")));
    const ColorRGBAf color = material->GetColor(Prop("_Color"));
    EXPECT_EQ(0.5F, color.g);
    EXPECT_EQ(0.25F, color.b);
    // The defaults are in the saved sheet as well, which is why later setters of these names count
    // as saved.
    EXPECT_EQ(0.7F, SavedFloat(*material, "_Shininess"));
    ASSERT_NE(nullptr, SavedTexEnv(*material, "_MainTex"));
    // Neutral answers for what nobody declares.
    EXPECT_EQ(0.0F, material->GetFloat(Prop("_Nothing")));
    EXPECT_EQ(0.0F, material->GetColor(Prop("_Nothing")).a);
    // Element 15 is the last one on the diagonal, 1 in an identity matrix and 0 in an empty one.
    EXPECT_EQ(1.0F, material->GetMatrix(Prop("_Nothing"))[15]);
    EXPECT_EQ(nullptr, material->GetTexture(Prop("_Nothing")));
    EXPECT_EQ(Vector2f(1, 1), material->GetTextureScale(Prop("_Nothing")));
    EXPECT_EQ(Vector2f(0, 0), material->GetTextureOffset(Prop("_Nothing")));
}

// _Detail is not declared by the shader, so its texture lands in the live sheet alone. GetTexture
// goes by the saved entry and finds none, yet drawing would still find the texture in the live
// one.
TEST(Material, TextureSetOnlyInTheLiveSheetReadsNullButIsBound)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    TextureHolder texture = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));

    material->SetTexture(Prop("_Detail"), texture.get());
    EXPECT_EQ(nullptr, material->GetTexture(Prop("_Detail")));
    ASSERT_NE(nullptr, LiveTexEnv(*material, "_Detail"));
    // The live environment refers to the texture by instance ID, so the IDs are compared and not
    // pointers.
    EXPECT_EQ(texture->GetInstanceID(), LiveTexEnv(*material, "_Detail")->GetTextureID());

    material->SetTexture(Prop("_MainTex"), texture.get());
    EXPECT_EQ(texture.get(), material->GetTexture(Prop("_MainTex")));
}

// The first shader's tag Transparent stands for 3000. The second has Overlay+1, which is 4000 + 1
// = 4001.
TEST(Material, RenderQueueFollowsTheShaderUntilAScriptSetsIt)
{
    ShaderHolder transparent = MakeShader(kPropertiesShaderText);
    ShaderHolder overlay = MakeShader("Shader \"Over\" { SubShader { Tags { \"Queue\" = \"Overlay+1\" } Pass { } } }");
    MaterialHolder following = MakeMaterial(*transparent);
    MaterialHolder custom = MakeMaterial(*transparent);
    EXPECT_EQ(3000, following->GetRenderQueue());

    custom->SetCustomRenderQueue(2500);
    // The top bit marks the queue as set by script and the rest holds the number, so 2500 is
    // stored as 0x800009C4. GetRenderQueue returns it without the mark.
    EXPECT_EQ(0x80000000U | 2500U, custom->GetRenderQueueWord());
    EXPECT_EQ(2500, custom->GetRenderQueue());

    // Both materials go through the same steps of a shader change and a load, so the custom queue
    // has every chance to be overwritten and must survive.
    for (Material* material : {following.get(), custom.get()})
    {
        material->SetShader(overlay.get());
        material->BuildProperties();
        material->AwakeFromLoad(kDidLoadFromDisk);
    }
    EXPECT_EQ(4001, following->GetRenderQueue());
    EXPECT_EQ(2500, custom->GetRenderQueue());

    // Without a shader the queue is the default shader's.
    following->SetShader(nullptr);
    EXPECT_EQ(2000, following->GetRenderQueue());
}

// GetShader never shows the missing shader to its caller: it hands out the shared default. Being
// given the default that way does not enter the material in its list of users.
TEST(Material, WithoutAShaderItDrawsWithTheTwoDefaultPasses)
{
    MaterialHolder material(static_cast<Material*>(Object::Produce(ClassID(Material))));
    EXPECT_EQ(Shader::GetDefault(), material->GetShader());
    EXPECT_EQ(2, material->GetPassCount());
    EXPECT_EQ("fallback", material->GetTag("Queue", false, "fallback"));
    EXPECT_FALSE(material->IsShaderUser()) << "a material without a shader is no user of the default shader";
}

// The owner decides whether a copy is made: a material already owned by the asking object is
// returned as it is, and any other is duplicated for that owner.
TEST(Material, InstantiatedMaterialsAreNamedPerOwnerAndReused)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder shared = MakeMaterial(*shader);
    shared->SetName("Snow");
    shared->SetCustomRenderQueue(2100);
    shared->SetFloat(Prop("_Shininess"), 0.3F);
    MaterialHolder ownerA(static_cast<Material*>(Object::Produce(ClassID(Material))));
    MaterialHolder ownerB(static_cast<Material*>(Object::Produce(ClassID(Material))));

    // The call makes a new object here, and the holder takes over destroying it.
    MaterialHolder copy(Material::GetInstantiatedMaterial(shared.get(), *ownerA));
    ASSERT_NE(shared.get(), copy.get());
    EXPECT_STREQ("Snow (Instance)", copy->GetName());
    EXPECT_EQ(ownerA->GetInstanceID(), copy->GetOwner());
    // The whole word is compared, so the mark for a custom queue must be copied along with 2100.
    EXPECT_EQ(shared->GetRenderQueueWord(), copy->GetRenderQueueWord());
    EXPECT_EQ(0.3F, copy->GetFloat(Prop("_Shininess")));
    EXPECT_TRUE(copy->IsShaderUser());

    // The result is the object that copy already holds. Putting it in a second holder would
    // destroy it twice.
    EXPECT_EQ(copy.get(), Material::GetInstantiatedMaterial(copy.get(), *ownerA));

    // Another owner gets a copy of the copy, and the suffix is added once more without looking for
    // an earlier one.
    MaterialHolder copyOfCopy(Material::GetInstantiatedMaterial(copy.get(), *ownerB));
    EXPECT_STREQ("Snow (Instance) (Instance)", copyOfCopy->GetName());

    // Copies are independent of their source.
    copy->SetFloat(Prop("_Shininess"), 0.9F);
    EXPECT_EQ(0.3F, shared->GetFloat(Prop("_Shininess")));
}

// Unlike an instantiated copy, this one drops the custom queue: the source has 1000, while the
// copy answers 3000 from the shader's Transparent tag.
TEST(Material, CopyFromAMaterialTakesItsSavedValuesButFollowsTheShadersQueue)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder source = MakeMaterial(*shader);
    source->SetFloat(Prop("_Shininess"), 0.3F);
    source->SetCustomRenderQueue(1000);
    MaterialHolder copy(Material::CreateMaterial(*source, 0));
    EXPECT_STREQ(source->GetName(), copy->GetName());
    EXPECT_EQ(0.3F, copy->GetFloat(Prop("_Shininess")));
    EXPECT_EQ(3000, copy->GetRenderQueue());
    EXPECT_FALSE(copy->HasCustomRenderQueue());
}

// The material creates the shader itself and passes its hide flags on to it. The shader is not
// entered in the script mapper, so a lookup by its declared name finds nothing.
TEST(Material, MaterialFromTextMakesAShaderTheLookupDoesNotKnow)
{
    MaterialHolder material(Material::CreateMaterial(kPropertiesShaderText, kHideAndDontSave));
    Shader* shader = material->GetShader();
    ASSERT_NE(nullptr, shader);
    EXPECT_NE(Shader::GetDefault(), shader);
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(kHideAndDontSave, shader->GetHideFlags());
    EXPECT_EQ(kHideAndDontSave, material->GetHideFlags());
    EXPECT_FALSE(material->GetWantsVisibilityEvents());
    EXPECT_EQ(nullptr, FindFacetlangShader("Props"));
    // No holder owns this shader, so the test has to destroy it by hand.
    DestroyObject(shader);
}

// A static float is written to each material that uses the shader even when the shader has no
// saved entry for it; it is then neither stored nor marked dirty. A static colour without a saved
// entry is not passed on at all.
TEST(Material, StaticPropertiesReachEveryUserAndOnlySavedOnesAreStored)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder a = MakeMaterial(*shader);
    MaterialHolder b = MakeMaterial(*shader);
    ASSERT_EQ(2u, shader->GetMaterialUsers().size_slow());

    // Parsing may have left marks, and the check for 0 below is about SetStaticFloat alone.
    shader->ClearDirtyMarksInternal();
    shader->SetStaticFloat(Prop("_Wind"), 4.0F);
    EXPECT_EQ(4.0F, a->GetFloat(Prop("_Wind")));
    EXPECT_EQ(4.0F, b->GetFloat(Prop("_Wind")));
    EXPECT_TRUE(shader->GetStaticProperties().m_Floats.empty());
    EXPECT_EQ(0, shader->GetDirtyMarks());

    // A colour the saved sheet lacks reaches nobody.
    shader->SetStaticColor(Prop("_WindColor"), ColorRGBAf(1, 1, 1, 1));
    EXPECT_FALSE(a->HasProperty(Prop("_WindColor")));

    // Leaving the users: a destroyed material is unlinked.
    b.reset();
    EXPECT_EQ(1u, shader->GetMaterialUsers().size_slow());
}

// The check happens while the live sheet is built, so it also covers values that came in without a
// setter.
TEST(Material, TexturesOfTheWrongDimensionAreClearedWithAnError)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    MaterialHolder material = MakeMaterial(*shader);
    TextureHolder flat = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    // Saved directly, as a file would: the setter is not asked.
    material->GetSavedProperties().m_TexEnvs[Prop("_Cube")].m_Texture = flat.get();
    // The same flat texture fits _MainTex, declared 2D, but not _Cube. Only the mismatched entry
    // may be cleared.
    material->GetSavedProperties().m_TexEnvs[Prop("_MainTex")].m_Texture = flat.get();

    LogCapture log;
    material->BuildProperties();
    // One message covers the material, however many entries were cleared.
    EXPECT_EQ(1, log.CountExact("The material had textures of the wrong type assigned. Texture bindings cleared", 1))
        << log.Dump();
    EXPECT_EQ(nullptr, material->GetTexture(Prop("_Cube")));
    EXPECT_EQ(flat.get(), material->GetTexture(Prop("_MainTex")));
}

// The static pointer does not own the material, so destruction has to reset it or it would dangle.
TEST(Material, DestroyingTheCurrentMaterialClearsIt)
{
    MaterialHolder material(static_cast<Material*>(Object::Produce(ClassID(Material))));
    Torvu::s_CurrentMaterial = material.get();
    material.reset();
    EXPECT_EQ(nullptr, Torvu::s_CurrentMaterial);
}

namespace
{
// Both counters outlive a test run, so the test sets them to 0 before it counts.
int gFlushes = 0;
int gAskedAbout = 0;
} // namespace

// Destroying a material asks the rendering service once whether the scene uses it, and culling is
// flushed only if the answer is yes.
TEST(Material, DestroyingAMaterialTheSceneStillUsesFlushesCulling)
{
    MaterialHolder used(static_cast<Material*>(Object::Produce(ClassID(Material))));
    MaterialHolder unused(static_cast<Material*>(Object::Produce(ClassID(Material))));
    // A local class can't use the automatic variables of the function around it, hence the static.
    // The ID is assigned in a separate statement because a static initializer would run only the
    // first time the test is repeated.
    static int usedID;
    usedID = used->GetInstanceID();
    class CountingRendering : public MaterialRendering
    {
    public:
        bool SceneUsesMaterial(const Material& material) override
        {
            gAskedAbout++;
            return material.GetInstanceID() == usedID;
        }
        void FlushAllCulling() override { gFlushes++; }
    };
    // Declared before the scope so that it is destroyed after it; the service never points at a
    // dead object.
    CountingRendering rendering;
    ScopedService<MaterialRendering> scope(&rendering);
    gFlushes = 0;
    gAskedAbout = 0;

    // This material is not the one in use: one question, no flush. The reset of the used one then
    // brings the totals to two questions and one flush.
    unused.reset();
    EXPECT_EQ(1, gAskedAbout);
    EXPECT_EQ(0, gFlushes);
    used.reset();
    EXPECT_EQ(2, gAskedAbout);
    EXPECT_EQ(1, gFlushes);
}
