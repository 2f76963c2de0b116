/*
 * Tests shader objects on their own: parsing and falling back to the default, names, the search
 * for shadow passes, reloading, and the sheets saved with a shader. A shader object holds its text
 * apart from the parsed form, so the text can fail, be replaced or be parsed again while the
 * object stays the same. Several tests change global state, such as the build settings, the LOD
 * limit or the current shader, and have to leave it as later tests expect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Shaders/ShadersTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// Zork is no command of the language, so parsing fails and the object takes on the default's two
// passes and its name. Valid text set later on the same object replaces that state fully.
TEST(Shader, TextThatDoesNotParseDrawsAsDefaultWithTwoPasses)
{
    ShaderHolder shader(static_cast<Shader*>(Object::Produce(ClassID(Shader))));
    LogCapture log;
    EXPECT_FALSE(shader->SetScript("Shader \"Broken\" { SubShader { Pass { Zork } } }"));
    EXPECT_TRUE(log.Contains("Facetlang error: ")) << log.Dump();
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(2, shader->GetPassCount(0));
    EXPECT_EQ("Default", shader->GetScriptClassName());

    EXPECT_TRUE(shader->SetScript("Shader \"Fixed\" { SubShader { Pass { } } }"));
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_EQ(1, shader->GetPassCount(0));
}

// Not being supported is the normal state of the default shader, so IsSupported can tell a
// fallen-back shader from a parsed one.
TEST(Shader, DefaultShaderIsHiddenAndShared)
{
    Shader* shader = Shader::GetDefault();
    ASSERT_NE(nullptr, shader);
    EXPECT_EQ(shader, Shader::GetDefault());
    EXPECT_EQ(kHideAndDontSave, shader->GetHideFlags());
    EXPECT_FALSE(shader->IsSupported());
    EXPECT_EQ(2, shader->GetPassCount(0));
}

TEST(Shader, NameComesFromTheTextOnlyForDataFromVersionTwoPointOneOn)
{
    BuildSettings* settings = static_cast<BuildSettings*>(Object::Produce(ClassID(BuildSettings)));
    Object* previous = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);

    ShaderHolder shader = MakeShader("Shader \"Declared/Name\" { SubShader { Pass { } } }");
    // The asset name differs from the declared one, so each row shows which of the two was used.
    shader->SetName("asset name");
    struct
    {
        const char* version;
        const char* expected;
    } cases[] = {{"2.0.2", "asset name"}, {"2.1a1", "Declared/Name"}, {"2.5.0", "Declared/Name"}};
    // The same shader object answers differently as the version changes, so the choice is made at
    // each GetName call. The row 2.1a1 shows that an alpha of 2.1 already counts as 2.1.
    for (const auto& row : cases)
    {
        settings->SetVersion(row.version);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_STREQ(row.expected, shader->GetName()) << row.version;
    }

    // The slot is restored before the settings are destroyed, so other code never finds a dead
    // object there.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, previous);
    DestroyObject(settings);
}

// The case of the tag's name and value does not matter, as the different spellings in the text
// show. Both subshaders have a matching pass, and the one in the earlier subshader wins.
TEST(Shader, ShadowCasterIsTheFirstTaggedPassInSubshaderOrder)
{
    ShaderHolder shader =
        MakeShader("Shader \"Shadows\" {\n"
                   "  SubShader { LOD 100 Pass { } Pass { Tags { \"LightMode\" = \"shadowcaster\" } } }\n"
                   "  SubShader { LOD 50 Pass { Tags { \"LIGHTMODE\" = \"ShadowCaster\" } } }\n"
                   "}\n");
    Facetlang::IntShader* parsed = shader->GetFacetlangShader();
    ASSERT_EQ(2, parsed->GetSubShaderCount());
    Facetlang::Pass* first = parsed->GetSubShader(0).GetPass(1);
    EXPECT_EQ(first, shader->GetShadowCasterPass());
    EXPECT_EQ(nullptr, shader->GetShadowCollectorPass());

    // With a limit of 60 the subshader of LOD 100 is too high and the one of LOD 50 is chosen,
    // index 1. The search for the pass ignores that choice and still returns the one in subshader
    // 0.
    Shader::SetGLobalMaximumShaderLOD(60);
    EXPECT_EQ(1, parsed->GetChosenSubShaderIndex());
    EXPECT_EQ(first, FindLightModePass(parsed, Facetlang::kPassLightModeShadowCaster));
    // The limit is global, so it must go back to the largest int or later tests would choose other
    // subshaders.
    Shader::SetGLobalMaximumShaderLOD(2147483647);
    EXPECT_EQ(0, parsed->GetChosenSubShaderIndex());
}

TEST(Shader, ReloadingReparsesEveryShaderButTheDefaultObject)
{
    Shader* defaultShader = Shader::GetDefault();
    Facetlang::IntShader* defaultForm = defaultShader->GetFacetlangShader();
    ShaderHolder good = MakeShader("Shader \"Good\" { SubShader { Pass { } } }");
    ShaderHolder fellBack(static_cast<Shader*>(Object::Produce(ClassID(Shader))));
    {
        LogCapture log;
        fellBack->SetScript("Shader \"Later\" { SubShader { Pass { Zork } } }");
    }
    // The text becomes valid behind the shader's back, as after a data change.
    fellBack->SetScriptDontDirty("Shader \"Later\" { SubShader { Pass { } } }");

    // Reloading works from the stored text. The default shader keeps the same parsed form,
    // compared by pointer, while the one that fell back becomes supported now that its text is
    // valid.
    Shader::ReloadAllShaders();
    EXPECT_EQ(defaultForm, defaultShader->GetFacetlangShader());
    EXPECT_TRUE(good->IsSupported());
    EXPECT_FALSE(good->IsParsedFormDeleted());
    EXPECT_TRUE(fellBack->IsSupported());
}

TEST(Shader, SavedSheetsKeepTheirValuesAndLoseTexturesTheShaderDropped)
{
    ShaderHolder shader = MakeShader(kPropertiesShaderText);
    // These are references into the shader, so the checks after PostLoad see what it changed.
    TorvuPropertySheet& statics = shader->GetStaticProperties();
    TorvuPropertySheet& defaults = shader->GetDefaultProperties();
    ASSERT_EQ(1u, defaults.m_Colors.count(Prop("_Color")));
    // Stands for a value saved earlier: blue is 1, where the text declares 0.25.
    defaults.m_Colors[Prop("_Color")] = ColorRGBAf(0, 0, 1, 1);
    statics.m_TexEnvs[Prop("_OldStatic")] = TorvuPropertySheet::TorvuTexEnv();
    statics.m_Floats[Prop("_OldFloat")] = 2.0F;

    // Texture entries the shader text does not declare are removed here, while an undeclared float
    // stays.
    shader->PostLoad();
    EXPECT_EQ(1.0F, defaults.m_Colors[Prop("_Color")].b) << "declared defaults never overwrite saved values";
    EXPECT_EQ(0u, statics.m_TexEnvs.count(Prop("_OldStatic")));
    EXPECT_EQ(1u, statics.m_Floats.count(Prop("_OldFloat")));

    // A new material starts from the saved defaults, so it gets blue 1 and not 0.25.
    MaterialHolder material = MakeMaterial(*shader);
    EXPECT_EQ(1.0F, material->GetColor(Prop("_Color")).b);
}

TEST(Shader, DestroyingTheCurrentShaderResetsIt)
{
    ShaderHolder shader = MakeShader("Shader \"Current\" { SubShader { Pass { } } }");
    Shader::s_CurrentShader = shader.get();
    // Any index but 0 would do; it shows that the reset covers the index as well as the pointer.
    Shader::s_CurrentSubshaderIndex = 3;
    shader.reset();
    EXPECT_EQ(nullptr, Shader::s_CurrentShader);
    EXPECT_EQ(0, Shader::s_CurrentSubshaderIndex);
}
