/*
 * Checks which GL calls the device sends for texture work by comparing the recorder's call list
 * with an exact expected list. The device remembers what each unit has bound, so every call in a
 * test depends on the ones before it. gl.Clear() empties the recorded list but leaves the device's
 * memory alone, which is how the tests separate setup from the step they measure. Texture
 * transforms are different: they are stored when set and reach GL in BeforeDrawCall. Rejected
 * input is observed through LogCapture as a count of exact error messages.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <string>
#include <vector>

typedef RecordedDeviceTest GfxDeviceTextures;
typedef std::vector<std::string> Calls;

TEST_F(GfxDeviceTextures, BindingTheBoundTextureIsASkippedChange)
{
    // The cache compares texture names, not dimensions. Name 10 binds, name 10 again as a cube
    // sends nothing, and name 11 binds, which gives the two changes and one skip counted below.
    // The second bind repeats glActiveTexture and glEnable even though the unit is already on.
    device->SetTexture(0, 10, kTexDim2D, false);
    device->SetTexture(0, 10, kTexDimCUBE, false);
    device->SetTexture(0, 11, kTexDim3D, false);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glActiveTexture", GL_TEXTURE0),
                              GLCall("glEnable", GL_TEXTURE_2D),
                              GLCall("glBindTexture", GL_TEXTURE_2D, 10),
                              GLCall("glActiveTexture", GL_TEXTURE0),
                              GLCall("glEnable", GL_TEXTURE_2D),
                              GLCall("glBindTexture", GL_TEXTURE_2D, 11),
                          }))
        << "every dimension binds as two-dimensional\n"
        << gl.Dump();
    const GfxDeviceStats& stats = device->GetFrameStats();
    EXPECT_EQ(stats.GetStateChanges(GfxDeviceStats::kStateChangeTexture), 2u);
    EXPECT_EQ(stats.GetSkippedStateChanges(GfxDeviceStats::kStateChangeTexture), 1u);
}

TEST_F(GfxDeviceTextures, ClearTextureDisablesOnceAndForgetsTheStage)
{
    device->ClearTexture(1);
    EXPECT_TRUE(gl.Calls().empty()) << "a unit never enabled is already clear";
    device->SetTexture(1, 4, kTexDim2D, false);
    // A non-zero tag is planted by hand so that the later check for identity 0 proves the clear
    // wiped it.
    device->GetTextureStageTag(1) = {8, 2};
    gl.Clear();
    device->ClearTexture(1);
    device->ClearTexture(1);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glActiveTexture", GL_TEXTURE1), GLCall("glDisable", GL_TEXTURE_2D)}))
        << gl.Dump();
    EXPECT_EQ(device->GetTextureStageTag(1).identity, 0);
    // The statistics cover the whole test, as gl.Clear() does not reset them. The changes are the
    // bind and the first effective clear; the skips are the clear of the untouched unit at the top
    // and the repeated clear.
    const GfxDeviceStats& stats = device->GetFrameStats();
    EXPECT_EQ(stats.GetStateChanges(GfxDeviceStats::kStateChangeTexture), 2u);
    EXPECT_EQ(stats.GetSkippedStateChanges(GfxDeviceStats::kStateChangeTexture), 2u);

    gl.Clear();
    // This is the same name as before the clear. If the cached name had survived, the bind would
    // be skipped and the unit would stay without its texture.
    device->SetTexture(1, 4, kTexDim2D, false);
    EXPECT_EQ(gl.CallsNamed("glBindTexture"), (Calls{GLCall("glBindTexture", GL_TEXTURE_2D, 4)}))
        << "a cleared unit binds again";
}

TEST_F(GfxDeviceTextures, DeletingATextureForgetsItOnlyWhereItWasBound)
{
    device->SetTexture(0, 5, kTexDim2D, false);
    device->SetTexture(1, 7, kTexDim2D, false);
    // The bias is moved away from its reset value so that the check after the deletion can tell a
    // full reset of the entry from one that only drops the name.
    device->SetTextureBias(1, 0.5F);
    gl.Clear();

    // No unbind call is expected, because GL itself drops a deleted texture from the units of the
    // current context. The cache has to follow: GL may hand out the name 7 again, and a stale
    // entry would make the new texture's bind look redundant.
    device->DeleteTexture(7);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glDeleteTextures", 1, GLInts{7})})) << gl.Dump();
    EXPECT_EQ(device->GetState().textures[1].textureID, -1);
    EXPECT_EQ(device->GetState().textures[1].bias, 1000000.0F) << "the whole unit entry is reset";
    EXPECT_EQ(device->GetState().textures[0].textureID, 5);

    gl.Clear();
    // Both names are requested again, but only 7 reaches GL. Unit 0 kept its entry for 5 through
    // the deletion, so its request is skipped.
    device->SetTexture(1, 7, kTexDim2D, false);
    device->SetTexture(0, 5, kTexDim2D, false);
    EXPECT_EQ(gl.CallsNamed("glBindTexture"), (Calls{GLCall("glBindTexture", GL_TEXTURE_2D, 7)})) << gl.Dump();
}

TEST_F(GfxDeviceTextures, IsTextureCreatedAsksGL)
{
    // The same name is asked for twice with opposite answers. Two glIsTexture calls and two
    // different results show that the device does not remember the answer.
    gl.isTextureAnswer = GL_TRUE;
    EXPECT_TRUE(device->IsTextureCreated(12));
    gl.isTextureAnswer = GL_FALSE;
    EXPECT_FALSE(device->IsTextureCreated(12));
    EXPECT_EQ(gl.Count(GLCall("glIsTexture", 12)), 2);
}

TEST_F(GfxDeviceTextures, TextureParamsTable)
{
    // Each row pairs a request with the GL values it must produce. Without mips the minifying
    // filter loses its mipmap part, so trilinear becomes plain GL_LINEAR. Mirror, border and the
    // out-of-range value 99 all fall back to GL_CLAMP_TO_EDGE and log one error each, while both
    // clamp modes reach the same GL value silently.
    const struct
    {
        TextureFilterMode filter;
        TextureWrapMode wrap;
        bool mips;
        GLenum glWrap;
        GLenum mag;
        GLenum min;
        int errors;
    } cases[] = {
        {kTexFilterNearest, kTexWrapRepeat, true, GL_REPEAT, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, 0},
        {kTexFilterBilinear, kTexWrapClamp, true, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 0},
        {kTexFilterTrilinear, kTexWrapClampToEdge, true, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 0},
        {kTexFilterNearest, kTexWrapRepeat, false, GL_REPEAT, GL_NEAREST, GL_NEAREST, 0},
        {kTexFilterBilinear, kTexWrapRepeat, false, GL_REPEAT, GL_LINEAR, GL_LINEAR, 0},
        {kTexFilterTrilinear, kTexWrapRepeat, false, GL_REPEAT, GL_LINEAR, GL_LINEAR, 0},
        {kTexFilterBilinear, kTexWrapMirror, true, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 1},
        {kTexFilterBilinear, kTexWrapBorder, true, GL_CLAMP_TO_EDGE, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, 1},
        {kTexFilterBilinear, static_cast<TextureWrapMode>(99), true, GL_CLAMP_TO_EDGE, GL_LINEAR,
         GL_LINEAR_MIPMAP_NEAREST, 1},
    };
    // The name is raised before each use, so the rows run with 31, 32 and so on. A repeated name
    // could hit the binding cache, and the enable and bind calls expected for every row would then
    // be missing.
    int name = 30;
    for (const auto& c : cases)
    {
        gl.Clear();
        // A new capture for each row keeps the error count per row instead of adding up over the
        // table.
        LogCapture log;
        // Level 4 is requested but 1.0F is expected, which relies on the capability limit being 1,
        // the value InitGLES leaves.
        device->SetTextureParams(++name, kTexDim2D, c.filter, c.wrap, 4, c.mips);
        EXPECT_EQ(gl.Calls(), (Calls{
                                  GLCall("glActiveTexture", GL_TEXTURE0),
                                  GLCall("glEnable", GL_TEXTURE_2D),
                                  GLCall("glBindTexture", GL_TEXTURE_2D, name),
                                  GLCall("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0F),
                                  GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, c.glWrap),
                                  GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, c.glWrap),
                                  GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, c.mag),
                                  GLCall("glTexParameteri", GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, c.min),
                              }))
            << "filter " << c.filter << " wrap " << c.wrap << " mips " << c.mips << "\n"
            << gl.Dump();
        EXPECT_EQ(log.CountExact("Wrap mode not supported by OpenGLES!", kError), c.errors);
    }
}

TEST_F(GfxDeviceTextures, AnisotropyIsLimitedByTheCapability)
{
    // The level sent is the request held between 1 and maxLevel. With a limit of 4, a request of 2
    // passes as 2.0F, 16 is cut to 4.0F, and 0 and -3 are raised to 1.0F.
    const struct
    {
        int maxLevel;
        int requested;
        float sent;
    } cases[] = {
        {1, 9, 1.0F}, {4, 2, 2.0F}, {4, 16, 4.0F}, {4, 0, 1.0F}, {4, -3, 1.0F},
    };
    for (const auto& c : cases)
    {
        gGraphicsCaps.maxAnisoLevel = c.maxLevel;
        gl.Clear();
        device->SetTextureParams(3, kTexDim2D, kTexFilterBilinear, kTexWrapRepeat, c.requested, false);
        EXPECT_EQ(gl.CallsNamed("glTexParameterf"),
                  (Calls{GLCall("glTexParameterf", GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, c.sent)}))
            << c.maxLevel << " " << c.requested;
    }
    // Without the capability the parameter must not be sent at all, not even as 1.0F.
    gGraphicsCaps.hasAnisoFilter = false;
    gl.Clear();
    device->SetTextureParams(3, kTexDim2D, kTexFilterBilinear, kTexWrapRepeat, 4, false);
    EXPECT_TRUE(gl.CallsNamed("glTexParameterf").empty());
    // gGraphicsCaps is global, so the limit and flag changed here have to be restored for tests
    // that run later. The checks above are EXPECT and not ASSERT, so a failed one still reaches
    // this line.
    gGraphicsCaps.InitGLES();
}

TEST_F(GfxDeviceTextures, TexGenNeedsPositionsOrNormals)
{
    // Sphere mapping is computed from normals, object and eye linear from positions. The cube
    // modes ask for neither, which fits the draw path, where they only load an identity matrix.
    const struct
    {
        TexGenMode mode;
        bool position;
        bool normal;
    } cases[] = {
        {kTexGenDisabled, false, false}, {kTexGenSphereMap, false, true},    {kTexGenObject, true, false},
        {kTexGenEyeLinear, true, false}, {kTexGenCubeReflect, false, false}, {kTexGenCubeNormal, false, false},
    };
    for (const auto& c : cases)
    {
        // The identity flag is true here, which goes with passing no matrix. Only unit 1 is given
        // a mode, so unit 0 must keep answering false on every pass.
        device->SetTextureTransform(1, kTexDim2D, c.mode, true, nullptr);
        EXPECT_EQ(device->IsPositionRequiredForTexGen(1), c.position) << c.mode;
        EXPECT_EQ(device->IsNormalRequiredForTexGen(1), c.normal) << c.mode;
        EXPECT_FALSE(device->IsPositionRequiredForTexGen(0));
    }
    EXPECT_TRUE(gl.Calls().empty()) << "texture transforms wait for the draw";
    // Indices outside the cache, above or below, answer false instead of reading an entry.
    EXPECT_FALSE(device->IsPositionRequiredForTexGen(16));
    EXPECT_FALSE(device->IsNormalRequiredForTexGen(-1));
}

TEST_F(GfxDeviceTextures, BeforeDrawCallLoadsTextureMatricesOfEnabledUnits)
{
    // The constructor takes its values row by row, while m_Data is laid out by columns as GL
    // expects. The model-view translation 5, 6, 7 therefore sits at indices 12 to 14, and the
    // rotation starts 0, 1, 0.
    const Matrix4x4f texMatrix(2, 0, 0, 0.5F, 0, 3, 0, 0.25F, 0, 0, 1, 0, 0, 0, 0, 1);
    const Matrix4x4f modelView(0, -1, 0, 5, 1, 0, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1);
    // The recorder returns this array when the device asks GL for GL_MODELVIEW_MATRIX.
    std::copy(modelView.m_Data, modelView.m_Data + 16, gl.modelViewMatrix);

    // The expected calls are only the part between the two matrix mode switches. A true identity
    // flag wins over the matrix that is passed along. Eye linear multiplies the model-view onto
    // the texture matrix, so positions are taken to eye space first. Sphere map ignores the
    // texture matrix: it loads a scale and offset of 0.5, which takes a normal component of -1 to
    // 0 and 1 to 1, then multiplies by the model-view with its translation zeroed, since normals
    // are directions.
    const struct
    {
        TexGenMode mode;
        bool identity;
        Calls expected;
    } cases[] = {
        {kTexGenDisabled, false, {GLCall("glLoadMatrixf", GLFloats(texMatrix.m_Data, 16))}},
        {kTexGenObject, false, {GLCall("glLoadMatrixf", GLFloats(texMatrix.m_Data, 16))}},
        {kTexGenObject, true, {GLCall("glLoadMatrixf", GLFloats(Matrix4x4f::identity.m_Data, 16))}},
        {kTexGenEyeLinear,
         false,
         {GLCall("glLoadMatrixf", GLFloats(texMatrix.m_Data, 16)),
          GLCall("glMultMatrixf", GLFloats(modelView.m_Data, 16))}},
        {kTexGenSphereMap,
         false,
         {GLCall("glLoadMatrixf", GLFloats{0.5F, 0, 0, 0, 0, 0.5F, 0, 0, 0, 0, 0, 0, 0.5F, 0.5F, 0, 1}),
          GLCall("glMultMatrixf", GLFloats{0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1})}},
        {kTexGenCubeReflect, false, {GLCall("glLoadIdentity")}},
        {kTexGenCubeNormal, false, {GLCall("glLoadIdentity")}},
    };
    for (const auto& c : cases)
    {
        // The unit has to be enabled, or BeforeDrawCall would pass over it. Only the first pass
        // really binds, and the clear below removes that difference between passes.
        device->SetTexture(1, 3, kTexDim2D, false);
        device->SetTextureTransform(1, kTexDim2D, c.mode, c.identity, texMatrix.m_Data);
        gl.Clear();
        LogCapture log;
        device->BeforeDrawCall();
        // The model-view matrix is fetched before the first unit is handled. The switch back to
        // GL_MODELVIEW at the end matters because calls such as SetMatrix do not select a matrix
        // mode themselves.
        Calls expected = {GLCall("glGetFloatv", GL_MODELVIEW_MATRIX), GLCall("glActiveTexture", GL_TEXTURE1),
                          GLCall("glMatrixMode", GL_TEXTURE)};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back(GLCall("glMatrixMode", GL_MODELVIEW));
        EXPECT_EQ(gl.Calls(), expected) << c.mode << "\n" << gl.Dump();
        const bool cube = c.mode == kTexGenCubeReflect || c.mode == kTexGenCubeNormal;
        EXPECT_EQ(log.CountExact("TexGen cube modes are not supported by OpenGLES!", kError), cube ? 1 : 0);
    }
}

TEST_F(GfxDeviceTextures, BeforeDrawCallSkipsDisabledUnitsAndUnsetModes)
{
    // With no unit enabled, even the model-view query is left out.
    device->BeforeDrawCall();
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    device->SetTexture(0, 3, kTexDim2D, false);
    device->SetTexture(1, 4, kTexDim2D, false);
    // Unit 1 gets a transform and is then turned off, so having a mode set is not enough to make
    // the draw touch it.
    device->SetTextureTransform(1, kTexDim2D, kTexGenObject, true, nullptr);
    device->ClearTexture(1);
    gl.Clear();
    device->BeforeDrawCall();
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glGetFloatv", GL_MODELVIEW_MATRIX),
                              GLCall("glActiveTexture", GL_TEXTURE0),
                              GLCall("glMatrixMode", GL_TEXTURE),
                              GLCall("glMatrixMode", GL_MODELVIEW),
                          }))
        << "unit 0 has no transform yet and keeps its matrix; unit 1 is off\n"
        << gl.Dump();
}

TEST_F(GfxDeviceTextures, UnitsOutsideTheCacheAreIgnoredWithAnError)
{
    // Five calls with indices above or below the range must give five errors and no GL traffic.
    LogCapture log;
    device->SetTexture(16, 3, kTexDim2D, false);
    device->SetTexture(-1, 3, kTexDim2D, false);
    device->ClearTexture(20);
    device->SetTextureBias(16, 1.0F);
    device->SetTextureTransform(-2, kTexDim2D, kTexGenObject, true, nullptr);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
    EXPECT_EQ(log.CountExact("The graphics device has no texture unit of that index.", kError), 5) << log.Dump();
}
