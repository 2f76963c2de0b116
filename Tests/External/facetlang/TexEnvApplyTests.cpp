/*
 * Checks texture environments from their assignment in a property sheet, through the lookup by a
 * shader, to what reaches a texture unit. Sheets keep an environment per property name and link it
 * to its texture; a shader searches its own sheet first and the global ones after it. Applying an
 * environment sends texture and matrix to a recording device, whose state and GL calls the tests
 * read back. Global sheet 0 and the built-in textures must be ready before these tests run. The
 * current shader, light sheet and lightmap are global, so whoever sets one has to put it back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ScaleOffsetShaderParams.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/External/facetlang/ScannerTestSupport.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace tex_env_apply_tests
{
using namespace Facetlang;

namespace
{
// Textures come from Object::Produce, so the holder gives them back through DestroyObject and not
// through delete.
struct TextureDeleter
{
    void operator()(Object* object) const { DestroyObject(object); }
};
typedef std::unique_ptr<Texture2D, TextureDeleter> TextureHolder;

// A 4 x 4 RGBA texture with a single image, or with six for a cubemap, one for each face.
TextureHolder MakeTexture(int classID)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(classID));
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, classID == ClassID(Cubemap) ? 6 : 1);
    return TextureHolder(texture);
}

// Sheet 0 stores instance IDs, and FindGlobalTexture gives 0 for a name that nobody published. The
// published environments carry more than a texture: "lightmap" is in lightmap mode, and
// "_CubeNormalize" has cube dimension and generates its coordinates from normals.
TEST(GlobalPropertySheet, BuiltinTexturesArePublishedIntoSheetZero)
{
    GlobalPropertySheet* sheet = GetGlobalProperties(kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    const int white = builtintex::GetWhiteTexture()->GetInstanceID();
    const TexEnv* texEnv = sheet->GetTexEnv(FastPropertyName("white"));
    ASSERT_NE(nullptr, texEnv);
    EXPECT_EQ(white, texEnv->GetTextureID());
    EXPECT_EQ(white, FindGlobalTexture(FastPropertyName("white")));
    EXPECT_EQ(0, FindGlobalTexture(FastPropertyName("_NotPublished")));

    const TexEnv* lightmap = sheet->GetTexEnv(FastPropertyName("lightmap"));
    ASSERT_NE(nullptr, lightmap);
    EXPECT_TRUE(lightmap->GetLightmapMode());
    const TexEnv* normalizer = sheet->GetTexEnv(FastPropertyName("_CubeNormalize"));
    ASSERT_NE(nullptr, normalizer);
    EXPECT_EQ(kTexGenCubeNormal, normalizer->GetTexGen());
    EXPECT_EQ(kTexDimCUBE, normalizer->GetDimension());
}

// A mismatch is reported but does not stop the assignment: the environment takes the texture and
// its dimension changes from cube to 2D. A property declared with kTexDimAny takes the 2D texture
// silently.
TEST(PropertySheet, TextureOfAnotherDimensionIsLoggedAndKept)
{
    TextureHolder flat = MakeTexture(ClassID(Texture2D));
    struct Case
    {
        int declared;
        // Chooses the setter that also takes scale and offset. Both give the same message, but the
        // log entry carries a different line for each.
        bool placement;
        const char* message;
        int line;
    };
    const Case cases[] = {
        {kTexDimCUBE, false,
         "Error assigning 2D texture to cubemap texture property '_SheetCube': Dimensions must match", 256},
        {kTexDimCUBE, true,
         "Error assigning 2D texture to cubemap texture property '_SheetCube': Dimensions must match", 289},
        {kTexDimAny, false, nullptr, 0},
        {kTexDim2D, true, nullptr, 0},
    };
    for (const Case& c : cases)
    {
        PropertySheet sheet;
        TexEnvProperty declaration;
        // Both fields start equal; the assignment below then moves the environment's dimension to
        // that of the texture.
        declaration.declaredDimension = declaration.dimension = c.declared;
        sheet.AddTexEnv(FastPropertyName("_SheetCube"), declaration);
        LogCapture log;
        TexEnv* texEnv =
            c.placement ? sheet.SetTextureWithPlacement(FastPropertyName("_SheetCube"), flat.get(), 2, 3, 0.5F, 0.25F)
                        : sheet.SetTexture(FastPropertyName("_SheetCube"), flat.get());
        ASSERT_NE(nullptr, texEnv);
        EXPECT_EQ(flat->GetInstanceID(), texEnv->GetTextureID());
        EXPECT_EQ(kTexDim2D, texEnv->GetDimension());
        if (c.placement)
        {
            // The arguments after the texture are scale x, scale y, offset x and offset y, so 2,
            // 3, 0.5, 0.25 gives scale y 3 and offset x 0.5.
            EXPECT_EQ(3.0F, texEnv->GetTextureScaleY());
            EXPECT_EQ(0.5F, texEnv->GetTextureOffsetX());
        }
        if (c.message == nullptr)
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            continue;
        }
        // Has to stop the test on a wrong count, because the lines below read entry 0.
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(c.message, log.Entries()[0].message);
        EXPECT_EQ(kError, log.Entries()[0].mode);
        EXPECT_EQ(c.line, log.Entries()[0].line);
        EXPECT_EQ("External/facetlang/Library/properties", log.Entries()[0].file);
    }
}

// Assigning a texture enters the environment in the texture's list of users. Through that list a
// new mip bias reaches the environment at once and raises its change count, which marks it as
// changed.
TEST(PropertySheet, TextureEnvironmentsFollowTheirTexture)
{
    TextureHolder texture = MakeTexture(ClassID(Texture2D));
    PropertySheet sheet;
    TexEnv* texEnv = sheet.SetTexture(FastPropertyName("_SheetMain"), texture.get());
    EXPECT_EQ(1u, texture->GetUsers().size_slow());
    const int before = texEnv->GetChangeCount();
    texture->SetMipMapBias(-0.5F);
    EXPECT_EQ(-0.5F, texEnv->GetMipBias());
    EXPECT_GT(texEnv->GetChangeCount(), before);

    {
        // The copied sheet has an environment of its own, which registers as a second user and
        // must leave the list when the copy ends; otherwise the texture would go on updating a
        // dead environment.
        PropertySheet copy(sheet);
        EXPECT_EQ(2u, texture->GetUsers().size_slow());
    }
    EXPECT_EQ(1u, texture->GetUsers().size_slow());
    // Assigning null takes the environment off the list and sets its ID to 0. The environment
    // itself stays in the sheet, so the pointer from the first call is still good.
    sheet.SetTexture(FastPropertyName("_SheetMain"), nullptr);
    EXPECT_EQ(0u, texture->GetUsers().size_slow());
    EXPECT_EQ(0, texEnv->GetTextureID());
}

// --- Lookups through a shader

class ShaderLookups : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = currentShader;
        shader.SetCurrentProperties(&own);
        currentShader = &shader;
    }
    // The light sheet a test installs is a local of that test, so the global pointer to it is
    // cleared here, before the next test can look anything up through it.
    void TearDown() override
    {
        SetGlobalProperties(kGlobalSheetLight, nullptr);
        currentShader = m_Previous;
    }

    IntShader shader;
    PropertySheet own;
    IntShader* m_Previous = nullptr;
};

// The values name their layer: 1 for the shader's own sheet, 2 for the light sheet, 3 for global
// sheet 0. The first sheet that has the name wins, so a name set in all three gives 1 and one set
// in the last two gives 2.
TEST_F(ShaderLookups, CurrentSheetThenLightSheetThenGlobalSheet)
{
    GlobalPropertySheet light;
    GlobalPropertySheet& global = *GetGlobalProperties(kGlobalSheetDefault);
    const FastPropertyName inAll("_LookupInAll"), inTwo("_LookupInTwo"), inGlobal("_LookupInGlobal");
    own.SetFloat(inAll, 1);
    light.SetFloat(inAll, 2);
    light.SetFloat(inTwo, 2);
    global.SetFloat(inAll, 3);
    global.SetFloat(inTwo, 3);
    global.SetFloat(inGlobal, 3);
    global.SetVector(inGlobal, 3, 3, 3, 3);
    SetGlobalProperties(kGlobalSheetLight, &light);

    EXPECT_EQ(1.0F, shader.GetFloat(inAll));
    EXPECT_EQ(2.0F, shader.GetFloat(inTwo));
    EXPECT_EQ(3.0F, shader.GetFloat(inGlobal));
    EXPECT_EQ(0.0F, shader.GetFloat(FastPropertyName("_LookupNowhere")));
    EXPECT_EQ(Vector4f(3, 3, 3, 3), shader.GetVector(inGlobal));
    EXPECT_EQ(Vector4f(), shader.GetVector(FastPropertyName("_LookupNowhere")));
    // An unknown matrix reads as 1 on the diagonal, where a matrix of zeros would give 0. Unknown
    // floats read as 0.
    EXPECT_EQ(1.0F, shader.GetMatrix(FastPropertyName("_LookupNowhere")).Get(3, 3));
    // The free function goes through currentShader, which SetUp points at this fixture's shader.
    EXPECT_EQ(1.0F, GetCurrentShaderFloat(inAll));
}

// A declared property that holds no texture is passed over: the lookup returns the environment
// published under its default name, the very one in sheet 0. Once a texture is assigned, the
// property's own environment is returned.
TEST_F(ShaderLookups, TextureWithoutTextureGivesWayToTheGlobalDefault)
{
    TexEnvProperty declaration;
    declaration.declaredDimension = declaration.dimension = kTexDim2D;
    declaration.defaultTextureName = FastPropertyName("white");
    TexEnv& mine = own.AddTexEnv(FastPropertyName("_LookupMain"), declaration);

    const TexEnv* globalWhite = GetGlobalProperties(kGlobalSheetDefault)->GetTexEnv(FastPropertyName("white"));
    EXPECT_EQ(globalWhite, shader.GetTexEnv(FastPropertyName("_LookupMain")));
    int dimension = 0, texGen = 0;
    EXPECT_TRUE(shader.GetTexEnvInfo(FastPropertyName("_LookupMain"), dimension, texGen));
    EXPECT_EQ(kTexDim2D, dimension);

    TextureHolder texture = MakeTexture(ClassID(Texture2D));
    own.SetTexture(FastPropertyName("_LookupMain"), texture.get());
    EXPECT_EQ(&mine, shader.GetTexEnv(FastPropertyName("_LookupMain")));

    // Nowhere: a shared default, and no information.
    const TexEnv* missing = shader.GetTexEnv(FastPropertyName("_LookupNoTexture"));
    ASSERT_NE(nullptr, missing);
    // Two unknown names give the same pointer, so the default is shared and callers never get
    // null. GetTexEnvInfo tells the cases apart: it returns false and sets both results to -1.
    EXPECT_EQ(missing, shader.GetTexEnv(FastPropertyName("_LookupOtherNoTexture")));
    EXPECT_FALSE(shader.GetTexEnvInfo(FastPropertyName("_LookupNoTexture"), dimension, texGen));
    EXPECT_EQ(-1, dimension);
    EXPECT_EQ(-1, texGen);
}

// --- Applying environments to texture units

class TexEnvApply : public RecordedDeviceTest
{
protected:
    // The current lightmap is global and would otherwise reach environments in lightmap mode in
    // later tests.
    void TearDown() override
    {
        ClearCurrentLightmap();
        RecordedDeviceTest::TearDown();
    }

    const Matrix4x4f& UnitMatrix(int unit) { return device->GetState().textures[unit].textureMatrix; }
};

// An environment sends its matrix again only when it has changed or the unit no longer holds what
// it sent. The texture goes to the device at every apply, and the device decides whether a bind is
// needed.
TEST_F(TexEnvApply, UnchangedEnvironmentSendsTheTextureButNotTheMatrix)
{
    TextureHolder texture = MakeTexture(ClassID(Texture2D));
    PropertySheet sheet;
    TexEnv* texEnv = sheet.SetTexture(FastPropertyName("_ApplyMain"), texture.get());
    texEnv->SetTextureScale(2, 2);
    texEnv->ApplyTexEnv(0, FastPropertyName("_ApplyMain"));
    EXPECT_EQ(2.0F, UnitMatrix(0).Get(0, 0));
    EXPECT_EQ(texture->GetTextureID(), device->GetState().textures[0].textureID);

    // Whatever the unit holds now is what a re-send would overwrite. The
    // texture is handed to the device again, whose cache skips the bind.
    Matrix4x4f sentinel;
    // The environment's scale is 2, so a 7 that survives the next apply proves that no matrix was
    // sent.
    sentinel.Get(0, 0) = 7;
    device->GetState().textures[0].textureMatrix = sentinel;
    const uint32_t skipped = device->GetFrameStats().GetSkippedStateChanges(GfxDeviceStats::kStateChangeTexture);
    texEnv->ApplyTexEnv(0, FastPropertyName("_ApplyMain"));
    EXPECT_EQ(skipped + 1, device->GetFrameStats().GetSkippedStateChanges(GfxDeviceStats::kStateChangeTexture));
    EXPECT_EQ(7.0F, UnitMatrix(0).Get(0, 0));

    // A unit that lost its texture forgets what it held: everything is sent.
    device->ClearTexture(0);
    // Drops the earlier calls, so the count below covers this apply alone.
    gl.Clear();
    texEnv->ApplyTexEnv(0, FastPropertyName("_ApplyMain"));
    EXPECT_EQ(1u, gl.CallsNamed("glBindTexture").size()) << gl.Dump();
    EXPECT_EQ(2.0F, UnitMatrix(0).Get(0, 0));

    // A change sends the matrix again.
    texEnv->SetTextureScale(3, 3);
    texEnv->ApplyTexEnv(0, FastPropertyName("_ApplyMain"));
    EXPECT_EQ(3.0F, UnitMatrix(0).Get(0, 0));
    // The applied values are scale x, scale y, offset x and offset y; entry 0 is the new scale x.
    EXPECT_EQ(3.0F, texEnv->GetAppliedScaleAndOffset()[0]);
}

// With no texture of its own, an environment binds the built-in default for its dimension. "Any"
// and "none" name no real texture slot and fall back to 2D, and the environment's dimension
// changes to the slot that was used.
TEST_F(TexEnvApply, EnvironmentWithoutTextureBindsTheDefaultOfItsDimension)
{
    struct Case
    {
        int declared;
        int slot;
    };
    const Case cases[] = {{kTexDimCUBE, kTexDimCUBE}, {kTexDimAny, kTexDim2D}, {kTexDimNone, kTexDim2D}};
    for (const Case& c : cases)
    {
        TexEnvProperty declaration;
        declaration.declaredDimension = declaration.dimension = c.declared;
        TexEnv texEnv(declaration);
        texEnv.ApplyTexEnv(1, FastPropertyName("_ApplyEmpty"));
        const Texture* expected = builtintex::GetDefaultTexture(c.slot);
        ASSERT_NE(nullptr, expected);
        EXPECT_EQ(expected->GetTextureID(), device->GetState().textures[1].textureID) << c.declared;
        EXPECT_EQ(c.slot, texEnv.GetDimension());
    }
}

// In lightmap mode the current lightmap replaces both the texture and the placement. The vector
// (2, 4, 0.5, 0.25) puts the scales on the matrix diagonal and the offsets in column 3.
TEST_F(TexEnvApply, LightmapModeSamplesTheCurrentLightmapWithItsPlacement)
{
    TexEnvProperty declaration;
    declaration.lightmapMode = true;
    TexEnv texEnv(declaration);
    // 55 is the texture the environment falls back to and 77 the lightmap; the device state shows
    // which one was bound.
    texEnv.SetTextureInfo(0, 55, kTexDim2D);
    SetCurrentLightmap(Vector4f(2, 4, 0.5F, 0.25F), 77);
    texEnv.ApplyTexEnv(0, FastPropertyName("_ApplyLightmap"));
    EXPECT_EQ(77, device->GetState().textures[0].textureID);
    EXPECT_EQ(2.0F, UnitMatrix(0).Get(0, 0));
    EXPECT_EQ(4.0F, UnitMatrix(0).Get(1, 1));
    EXPECT_EQ(0.5F, UnitMatrix(0).Get(0, 3));
    EXPECT_EQ(0.25F, UnitMatrix(0).Get(1, 3));
    const float* applied = texEnv.GetAppliedScaleAndOffset();
    EXPECT_EQ(4.0F, applied[1]);
    EXPECT_EQ(0.25F, applied[3]);

    ClearCurrentLightmap();
    texEnv.ApplyTexEnv(0, FastPropertyName("_ApplyLightmap"));
    // With no current lightmap the environment samples its own texture again, although it is still
    // in lightmap mode.
    EXPECT_EQ(55, device->GetState().textures[0].textureID);
}
// A matrix named by a property can change without the environment knowing:
// every apply sends the property's current value, also the second one in a
// row on the same unit.
TEST_F(TexEnvApply, MatrixFromAPropertyIsSentAgainAtEveryApply)
{
    ResetFacetlangScanner();
    std::unique_ptr<IntShader> shader(
        ParseShader("Shader \"ApplyMatrix\" { SubShader { Pass { SetTexture [_ApplyMatrixTex] { combine texture } "
                    "} } }"));
    ASSERT_NE(nullptr, shader);
    IntShader* const previous = currentShader;
    // The matrix is looked up by name through the current shader, so this has to be set before the
    // first apply.
    currentShader = shader.get();

    TextureHolder texture = MakeTexture(ClassID(Texture2D));
    PropertySheet sheet;
    TexEnv* texEnv = sheet.SetTexture(FastPropertyName("_ApplyMatrixTex"), texture.get());
    const FastPropertyName matrixName("_ApplyMatrixTexMatrix");
    texEnv->SetMatrixName(matrixName);
    for (float scale : {2.0F, 5.0F, 0.5F})
    {
        Matrix4x4f matrix;
        matrix.SetScale(Vector3f(scale, scale, 1));
        // The environment itself is not touched here, so its change count cannot reveal the new
        // matrix. With the shortcut for unchanged environments, the second round would still show
        // 2 and not 5.
        shader->GetCurrentProperties()->SetMatrix(matrixName, matrix);
        texEnv->ApplyTexEnv(0, FastPropertyName("_ApplyMatrixTex"));
        EXPECT_EQ(scale, UnitMatrix(0).Get(0, 0));
    }
    // Put back while the shader is still alive, so the global never points at a deleted one.
    currentShader = previous;
}

// ApplyPass finds both the texture and the constant colour by name through the current shader. The
// tint starts as (1, 0, 0, 1), which must reach GL as the environment colour.
TEST_F(TexEnvApply, ApplyingAPassBindsItsStagesThroughTheCurrentShader)
{
    ResetFacetlangScanner();
    std::unique_ptr<IntShader> shader(ParseShader(
        "Shader \"ApplyPass\" {\n"
        "Properties { _ApplyTex (\"Base\", 2D) = \"white\" { } _ApplyTint (\"Tint\", Color) = (1,0,0,1) }\n"
        "SubShader { Pass { SetTexture [_ApplyTex] { ConstantColor [_ApplyTint] combine texture * constant } "
        "} } }"));
    ASSERT_NE(nullptr, shader);
    IntShader* const previous = currentShader;
    currentShader = shader.get();
    Pass* pass = shader->GetSubShader(0).GetPass(0);
    gl.Clear();
    pass->ApplyPass();
    EXPECT_EQ(pass, currentPass);
    // The property holds no texture, so its default ("white") is sampled.
    EXPECT_EQ(builtintex::GetWhiteTexture()->GetTextureID(), device->GetState().textures[0].textureID);
    EXPECT_EQ(1, gl.Count(GLCall("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, GLFloats{1, 0, 0, 1})))
        << gl.Dump();
    // The second unit has no stage.
    EXPECT_FALSE(device->GetState().textures[1].enabled);

    // The constant colour is read again at each apply.
    shader->GetCurrentProperties()->SetVector(FastPropertyName("_ApplyTint"), 0, 1, 0, 1);
    pass->ApplyPass();
    // The call list was not cleared after the first apply, but the first colour was red, so this
    // count sees the second apply alone.
    EXPECT_EQ(1, gl.Count(GLCall("glTexEnvfv", GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, GLFloats{0, 1, 0, 1})))
        << gl.Dump();
    currentShader = previous;
    // Deleting the shader also deletes the pass applied last, and currentPass must then become
    // null and not keep pointing at it.
    shader.reset();
    EXPECT_EQ(nullptr, currentPass);
}
} // namespace

} // namespace tex_env_apply_tests
