/*
 * Checks which GL calls the device sends, and in which order, by running it against a recorder
 * instead of a driver. A test makes requests on the device and compares the recorder's list with
 * calls formatted by GLCall; comparing whole lists also proves that nothing extra was sent. Much
 * of this concerns the state cache, where a request equal to the cached one sends nothing, so the
 * outcome depends on the requests before it. Tests therefore clear the recorder between steps to
 * leave setup calls out, and read the cached values through GetState.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <functional>
#include <string>
#include <vector>

// Google Test uses the fixture's name as the suite name, so this alias makes the tests appear as
// GfxDeviceState.
typedef RecordedDeviceTest GfxDeviceState;
typedef std::vector<std::string> Calls;

TEST_F(GfxDeviceState, ConstructionResetsCacheAndPutsGLInAssumedState)
{
    // The recorder is created before the device so that it catches the calls of the constructor.
    // Being destroyed in reverse order, the device goes first and the recorder outlives it.
    RecordingGL fresh;
    GfxDevice other;
    EXPECT_EQ(fresh.Calls(), (Calls{
                                 GLCall("glHint", GL_FOG_HINT, GL_NICEST),
                                 GLCall("glLightModelf", GL_LIGHT_MODEL_TWO_SIDE, 0.0F),
                                 GLCall("glFogf", GL_FOG_DENSITY, 0.0F),
                                 GLCall("glDisable", GL_FOG),
                                 GLCall("glFrontFace", GL_CW),
                             }))
        << "the engine's meshes wind their front faces clockwise";
    EXPECT_EQ(other.GetRenderer(), 3);
    EXPECT_TRUE(other.GetRenderTexturesUpright());
    EXPECT_FALSE(other.GetUsesHalfTexelOffset());
    EXPECT_TRUE(other.GetNPOTRenderTexturesUsePixelCoords());
    for (int i = 0; i < kMaxSupportedTextureUnits; ++i)
        EXPECT_EQ(other.GetTextureStageTag(i).identity, 0);
    EXPECT_EQ(other.GetState().fogMode, kFogDisabled);
    EXPECT_EQ(other.GetState().fogDensity, 0.0F);
    // Values like -1, 1000000 and -1000 lie outside what a caller would ask for, so the first
    // request after a reset differs from the cache and is sent. Fog is different: the constructor
    // really switches it off in GL, so the cache can hold its true state.
    EXPECT_EQ(other.GetState().depthFunc, -1);
    EXPECT_EQ(other.GetState().textures[5].bias, 1000000.0F);
    EXPECT_EQ(other.GetState().lights[7].spotAngle, -1000.0F);
}

TEST_F(GfxDeviceState, BlendingOffTwiceAfterResetSendsOneDisable)
{
    // One and zero mean that the source replaces the destination, which is the same as no
    // blending, so the device sends a disable and no factors. The first call still sends because
    // the cache does not yet know the state of GL.
    device->SetBlending(kBlendOne, kBlendZero);
    device->SetBlending(kBlendOne, kBlendZero);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glDisable", GL_BLEND)})) << gl.Dump();
}

TEST_F(GfxDeviceState, BlendingOnSendsFactorsOnceAndEnablesOnce)
{
    // Factors and the enable switch are cached apart. The second call sends nothing, the third
    // only new factors as blending is already on, the fourth only the disable, and the fifth both,
    // since the factors changed and blending was off.
    device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    device->SetBlending(kBlendOne, kBlendOne);
    device->SetBlending(kBlendOne, kBlendZero);
    device->SetBlending(kBlendDstColor, kBlendZero);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA),
                              GLCall("glEnable", GL_BLEND),
                              GLCall("glBlendFunc", GL_ONE, GL_ONE),
                              GLCall("glDisable", GL_BLEND),
                              GLCall("glBlendFunc", GL_DST_COLOR, GL_ZERO),
                              GLCall("glEnable", GL_BLEND),
                          }))
        << gl.Dump();
}

TEST_F(GfxDeviceState, ConstantColorBlendModesAreRefusedEachCall)
{
    device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    gl.Clear();
    LogCapture log;
    const BlendMode constantModes[] = {kBlendConstantColor, kBlendOneMinusConstantColor, kBlendConstantAlpha,
                                       kBlendOneMinusConstantAlpha};
    // Four modes, each tried once as source and once as destination, give the eight errors
    // expected below. The refusal is not cached, so repeated misuse is logged again.
    for (BlendMode mode : constantModes)
    {
        device->SetBlending(mode, kBlendZero);
        device->SetBlending(kBlendOne, mode);
    }
    EXPECT_EQ(log.CountExact("Blend mode with constant color/alpha are not supported by OpenGLES!", kError), 8);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
    // A refused request leaves the cache at the last accepted one. If it were stored, the cache
    // would no longer match GL and a later valid request could be dropped by mistake.
    EXPECT_EQ(device->GetState().blending, 1);
    EXPECT_EQ(device->GetState().srcBlend, GL_SRC_ALPHA);
}

TEST_F(GfxDeviceState, ApplicationBlendModesTakeTheFactorsGiven)
{
    device->SetBlending(kBlendAppSrc, kBlendAppDst);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glDisable", GL_BLEND)})) << "initially one, zero: blending off";
    gl.Clear();
    // Changing the application factors sends nothing by itself. The placeholders kBlendAppSrc and
    // kBlendAppDst are resolved inside SetBlending, so new factors take effect at the next such
    // call.
    device->SetAppBlendModes(kBlendSrcAlpha, kBlendOne);
    EXPECT_TRUE(gl.Calls().empty());
    device->SetBlending(kBlendAppSrc, kBlendAppDst);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE), GLCall("glEnable", GL_BLEND)}))
        << gl.Dump();
}

TEST_F(GfxDeviceState, ApplicationDepthWriteModeDecidesTheMask)
{
    device->SetAppDepthWriteMode(false);
    EXPECT_TRUE(gl.Calls().empty());
    device->SetDepthParams(kDepthWriteApp, kFuncLEqual);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glDepthFunc", GL_LEQUAL),
                              GLCall("glEnable", GL_DEPTH_TEST),
                              GLCall("glDepthMask", GL_FALSE),
                          }))
        << gl.Dump();
    gl.Clear();
    // The cache holds the resolved mask, not the mode. With the application flag at false,
    // kDepthWriteApp has already sent GL_FALSE, so asking for kDepthWriteOff changes nothing.
    device->SetDepthParams(kDepthWriteOff, kFuncLEqual);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
    device->SetDepthParams(kDepthWriteOff, kFuncDisabled);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glDisable", GL_DEPTH_TEST)})) << gl.Dump();
    gl.Clear();
    device->SetAppDepthWriteMode(true);
    // The depth test is already off from the step before, so only the mask, now resolved to true,
    // is sent.
    device->SetDepthParams(kDepthWriteApp, kFuncDisabled);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glDepthMask", GL_TRUE)})) << gl.Dump();
}

TEST_F(GfxDeviceState, CompareFunctionsMapToGL)
{
    const struct
    {
        CompareFunction func;
        GLenum gl;
    } cases[] = {
        {kFuncNever, GL_NEVER},     {kFuncLess, GL_LESS},         {kFuncEqual, GL_EQUAL},   {kFuncLEqual, GL_LEQUAL},
        {kFuncGreater, GL_GREATER}, {kFuncNotEqual, GL_NOTEQUAL}, {kFuncGEqual, GL_GEQUAL}, {kFuncAlways, GL_ALWAYS},
    };
    // Neighbouring rows differ in their function, so each pass gets past the cache and sends
    // exactly one call of each name. The reference stays at 0.25; the function alone causes the
    // alpha call. Filtering by name leaves out the enable calls, which appear only on some passes.
    for (const auto& c : cases)
    {
        gl.Clear();
        device->SetDepthParams(kDepthWriteOn, c.func);
        device->SetAlphaTest(c.func, 0.25F, false);
        EXPECT_EQ(gl.CallsNamed("glDepthFunc"), (Calls{GLCall("glDepthFunc", c.gl)})) << c.func;
        EXPECT_EQ(gl.CallsNamed("glAlphaFunc"), (Calls{GLCall("glAlphaFunc", c.gl, 0.25F)})) << c.func;
    }
}

TEST_F(GfxDeviceState, AlphaTestComparesFunctionAndReferenceTogether)
{
    // The second request differs only in the coverage flag and sends nothing. The third changes
    // the reference from 0.5 to 0.25, and function and enable are sent together, although the test
    // is already on. The fourth sends just the disable, and the fifth repeats it without effect.
    device->SetAlphaTest(kFuncGreater, 0.5F, false);
    device->SetAlphaTest(kFuncGreater, 0.5F, true);
    device->SetAlphaTest(kFuncGreater, 0.25F, false);
    device->SetAlphaTest(kFuncDisabled, 0.25F, false);
    device->SetAlphaTest(kFuncDisabled, 0.25F, false);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glAlphaFunc", GL_GREATER, 0.5F),
                              GLCall("glEnable", GL_ALPHA_TEST),
                              GLCall("glAlphaFunc", GL_GREATER, 0.25F),
                              GLCall("glEnable", GL_ALPHA_TEST),
                              GLCall("glDisable", GL_ALPHA_TEST),
                          }))
        << "alpha to coverage is never sent without the capability\n"
        << gl.Dump();
    // Still the value for unknown, so should the capability appear later, the first request would
    // be sent.
    EXPECT_EQ(device->GetState().alphaToMask, -1);
}

TEST_F(GfxDeviceState, AlphaToCoverageIsSentOnlyWithTheCapability)
{
    // The capabilities are global and shared with other tests, which is why they are initialised
    // again before the checks.
    gGraphicsCaps.hasAlphaToCoverage = true;
    device->SetAlphaTest(kFuncDisabled, 0.0F, true);
    // A repeat, so nothing is sent. The third request then changes only the coverage flag and
    // sends only its disable, as the alpha test is already off.
    device->SetAlphaTest(kFuncDisabled, 0.0F, true);
    device->SetAlphaTest(kFuncDisabled, 0.0F, false);
    gGraphicsCaps.InitGLES();
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glDisable", GL_ALPHA_TEST),
                              GLCall("glEnable", GL_SAMPLE_ALPHA_TO_COVERAGE),
                              GLCall("glDisable", GL_SAMPLE_ALPHA_TO_COVERAGE),
                          }))
        << gl.Dump();
}

// Every cached setter sends on the first request and nothing on a repeat.
TEST_F(GfxDeviceState, RepeatedRequestsAreCacheHits)
{
    const float color[4] = {0.1F, 0.2F, 0.3F, 0.4F};
    // One row per setter: a label for failure messages, the request, and the calls its first use
    // must send. The lambdas capture by reference and run within this test, so color and the
    // device are still alive. For the mask, 0xA is binary 1010 and leaves red and blue writable
    // but not green and alpha.
    const struct
    {
        const char* name;
        std::function<void()> request;
        Calls first;
    } cases[] = {
        {"color mask",
         [&] { device->SetColorWriteMask(0xA); },
         {GLCall("glColorMask", GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE)}},
        {"cull back",
         [&] { device->SetCulling(kCullBack); },
         {GLCall("glCullFace", GL_BACK), GLCall("glEnable", GL_CULL_FACE)}},
        {"normalize",
         [&] { device->SetNormalization(kNormalizationFull); },
         {GLCall("glEnable", GL_NORMALIZE), GLCall("glDisable", GL_RESCALE_NORMAL)}},
        {"lighting", [&] { device->SetLighting(true, false); }, {GLCall("glEnable", GL_LIGHTING)}},
        {"color material",
         [&] { device->SetColorMaterial(kColorMatAmbientAndDiffuse); },
         {GLCall("glEnable", GL_COLOR_MATERIAL)}},
        {"ambient",
         [&] { device->SetAmbient(color); },
         {GLCall("glLightModelfv", GL_LIGHT_MODEL_AMBIENT, GLFloats(color, 4))}},
        {"depth",
         [&] { device->SetDepthParams(kDepthWriteOn, kFuncLess); },
         {GLCall("glDepthFunc", GL_LESS), GLCall("glEnable", GL_DEPTH_TEST), GLCall("glDepthMask", GL_TRUE)}},
        {"alpha",
         [&] { device->SetAlphaTest(kFuncGEqual, 0.5F, false); },
         {GLCall("glAlphaFunc", GL_GEQUAL, 0.5F), GLCall("glEnable", GL_ALPHA_TEST)}},
        {"fog",
         [&] { device->EnableFog(kFogExp2, 1.0F, 50.0F, 0.25F, color); },
         {GLCall("glFogf", GL_FOG_MODE, static_cast<float>(GL_EXP2)), GLCall("glEnable", GL_FOG),
          GLCall("glFogf", GL_FOG_START, 1.0F), GLCall("glFogf", GL_FOG_END, 50.0F),
          GLCall("glFogf", GL_FOG_DENSITY, 0.25F), GLCall("glFogfv", GL_FOG_COLOR, GLFloats(color, 4))}},
        {"texture",
         [&] { device->SetTexture(1, 42, kTexDim2D, false); },
         {GLCall("glActiveTexture", GL_TEXTURE1), GLCall("glEnable", GL_TEXTURE_2D),
          GLCall("glBindTexture", GL_TEXTURE_2D, 42)}},
        {"bias",
         [&] { device->SetTextureBias(0, -0.5F); },
         {GLCall("glTexEnvf", GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, -0.5F)}},
        {"light on", [&] { device->EnableLight(2); }, {GLCall("glEnable", GL_LIGHT2)}},
    };
    // The device is shared by the rows and is not reset between them, so a new row needs a setter
    // whose state no earlier row has already put at the requested value; otherwise its first
    // request would send nothing.
    for (const auto& c : cases)
    {
        gl.Clear();
        c.request();
        EXPECT_EQ(gl.Calls(), c.first) << c.name << "\n" << gl.Dump();
        gl.Clear();
        c.request();
        EXPECT_TRUE(gl.Calls().empty()) << c.name << " was sent again:\n" << gl.Dump();
    }
}

TEST_F(GfxDeviceState, InvalidateStateSendsEverythingAgain)
{
    const float color[4] = {1, 0, 0, 1};
    device->SetColorWriteMask(15);
    device->SetAmbient(color);
    device->SetViewport(1, 2, 3, 4);
    device->GetTextureStageTag(1) = {77, 3};
    device->GetLightTag(6) = {55, 9};
    // Comes before the recorder is cleared, so the glFrontFace found later can only come from the
    // reset.
    device->SetInvertProjectionMatrix(true);
    gl.Clear();

    device->InvalidateState();
    EXPECT_EQ(device->GetTextureStageTag(1).identity, 0);
    EXPECT_EQ(device->GetTextureStageTag(1).version, 0);
    EXPECT_EQ(device->GetLightTag(6).identity, 0);
    // An uninverted device sends GL_CW, as at construction; with the inversion on, the reset has
    // to send GL_CCW or culling would drop the wrong faces.
    EXPECT_EQ(gl.CallsNamed("glFrontFace"), (Calls{GLCall("glFrontFace", GL_CCW)}))
        << "the inversion flag survives a reset";
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[2], 3);

    gl.Clear();
    // The same values as before the reset. Without it both would be cache hits; now each setter
    // sends its one call.
    device->SetColorWriteMask(15);
    device->SetAmbient(color);
    EXPECT_EQ(gl.Calls().size(), 2u) << gl.Dump();
}

TEST_F(GfxDeviceState, CullModesMapToGL)
{
    device->SetCulling(kCullFront);
    device->SetCulling(kCullOff);
    // A value outside the known modes sends no GL call, so culling stays off as the previous
    // request left it, while the cache takes the new value.
    device->SetCulling(static_cast<CullMode>(7));
    device->SetCulling(static_cast<CullMode>(7));
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glCullFace", GL_FRONT),
                              GLCall("glEnable", GL_CULL_FACE),
                              GLCall("glDisable", GL_CULL_FACE),
                          }))
        << gl.Dump();
    EXPECT_EQ(device->GetState().culling, 7) << "an unknown mode is only cached";
}

TEST_F(GfxDeviceState, NormalizationModesEnableExactlyOneKind)
{
    // The cache holds the mode, not the two GL switches. A change of mode therefore sends both,
    // and GL_NORMALIZE is disabled a second time although it is already off.
    device->SetNormalization(kNormalizationScale);
    device->SetNormalization(kNormalizationDisabled);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glDisable", GL_NORMALIZE),
                              GLCall("glEnable", GL_RESCALE_NORMAL),
                              GLCall("glDisable", GL_NORMALIZE),
                              GLCall("glDisable", GL_RESCALE_NORMAL),
                          }))
        << gl.Dump();
}

TEST_F(GfxDeviceState, ColorMaterialModesOtherThanAmbientAndDiffuseWarnButApply)
{
    LogCapture log;
    // The mode is reported as an error and yet switches GL_COLOR_MATERIAL on, just as the
    // supported mode does. Going through disabled next makes the last request visible as a fresh
    // enable.
    device->SetColorMaterial(kColorMatEmission);
    device->SetColorMaterial(kColorMatDisabled);
    device->SetColorMaterial(kColorMatAmbientAndDiffuse);
    EXPECT_EQ(
        log.CountExact("Unsupported color material mode (only AmbientAndDiffuse is supported by OpenGLES)!", kError),
        1);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glEnable", GL_COLOR_MATERIAL),
                              GLCall("glDisable", GL_COLOR_MATERIAL),
                              GLCall("glEnable", GL_COLOR_MATERIAL),
                          }))
        << gl.Dump();
}

TEST_F(GfxDeviceState, RectanglesAreSentOnEveryCall)
{
    // Viewport, scissor rectangle and scissor switch bypass the comparison with the cache, so
    // repeats are sent too. The rectangles are still remembered, so that they can be read back.
    device->SetViewport(0, 0, 320, 480);
    device->SetViewport(0, 0, 320, 480);
    device->SetScissorRect(1, 2, 3, 4);
    device->SetScissorRect(1, 2, 3, 4);
    device->SetScissor(true);
    device->SetScissor(true);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glViewport", 0, 0, 320, 480),
                              GLCall("glViewport", 0, 0, 320, 480),
                              GLCall("glScissor", 1, 2, 3, 4),
                              GLCall("glScissor", 1, 2, 3, 4),
                              GLCall("glEnable", GL_SCISSOR_TEST),
                              GLCall("glEnable", GL_SCISSOR_TEST),
                          }))
        << gl.Dump();
    int viewport[4];
    device->GetViewport(viewport);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(device->GetState().scissorRect[0], 1);
}

TEST_F(GfxDeviceState, ClearOpensColorMaskAndDepthWriteFirst)
{
    // GL applies the colour mask and the depth mask to glClear as well, so with both closed the
    // clear would leave the buffers as they are. That is why the expected list opens them before
    // glClear.
    device->SetColorWriteMask(0);
    device->SetDepthParams(kDepthWriteOff, kFuncGreater);
    gl.Clear();
    const float color[4] = {0.5F, 0.25F, 1.0F, 0.0F};
    // Nothing follows glClear in the expected list: the mask and depth settings from before are
    // not put back, so a caller who needs them has to set them again.
    device->Clear(true, true, color, 1.0F);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE),
                              GLCall("glClearColor", 0.5F, 0.25F, 1.0F, 0.0F),
                              GLCall("glDepthFunc", GL_LEQUAL),
                              GLCall("glEnable", GL_DEPTH_TEST),
                              GLCall("glDepthMask", GL_TRUE),
                              GLCall("glClearDepthf", 1.0F),
                              GLCall("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT),
                          }))
        << gl.Dump();

    gl.Clear();
    // The first clear left depth writes on and the cache knows it, so only the depth value and the
    // clear are sent. The colour pointer may be null when colour is not being cleared.
    device->Clear(false, true, nullptr, 0.5F);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glClearDepthf", 0.5F), GLCall("glClear", GL_DEPTH_BUFFER_BIT)})) << gl.Dump();
    gl.Clear();
    device->Clear(false, false, nullptr, 0.5F);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
}

TEST_F(GfxDeviceState, SetColorIsNeverCached)
{
    const float color[4] = {1, 0.5F, 0, 1};
    // After a draw with a colour array enabled, GL leaves the current colour undefined, so a
    // remembered value could not be relied on. Sending it on each request avoids that.
    device->SetColor(color);
    device->SetColor(color);
    EXPECT_EQ(gl.Count(GLCall("glColor4f", 1.0F, 0.5F, 0.0F, 1.0F)), 2);
}

TEST_F(GfxDeviceState, ShadersAreRefusedOnlyWhenAProgramIsGiven)
{
    LogCapture log;
    // The pair -1 and 0 asks for no program and passes silently. The calls after it each name one
    // program, first in the vertex pair and then in the fragment pair, and log one error apiece.
    device->SetShaders(-1, 0, -1, 0);
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
    device->SetShaders(0, 5, -1, 0);
    device->SetShaders(-1, 0, 1, 3);
    EXPECT_EQ(log.CountExact("Shaders are not supported by OpenGLES!", kError), 2);
    EXPECT_FALSE(device->IsShaderActive(kShaderVertex));
    EXPECT_FALSE(device->IsShaderActive(kShaderFragment));
    EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(GfxDeviceState, MissingFeaturesAnswerInertly)
{
    LogCapture log;
    int extra = 7;
    RenderTextureHandle rt = device->CreateRenderTexture(10, 64, 64, 1, true, false, false, 0, extra);
    // The invalid handle is passed on to the next calls on purpose, which have to accept it
    // quietly.
    EXPECT_FALSE(rt.IsValid());
    device->SetActiveRenderTexture(rt, 0);
    device->DestroyRenderTexture(rt);
    EXPECT_FALSE(device->GetActiveRenderTexture().IsValid());
    EXPECT_EQ(device->GetActiveRenderFace(), -1);
    device->ImmediateBegin(0);
    device->ImmediateVertex(1, 2, 3);
    device->ImmediateColor(1, 1, 1, 1);
    device->ImmediateTexCoord(0, 1, 2, 3);
    device->ImmediateTexCoordAll(1, 2, 3);
    device->ImmediateEnd();
    uint8_t pixels[16] = {};
    EXPECT_FALSE(device->CaptureScreenshot(0, 0, 2, 2, pixels));
    EXPECT_FALSE(device->ReadbackImage(0, 0, 2, 2, pixels, 0, 0));
    device->SetPolygonOffset(1, 1);
    device->SetBlendColor(nullptr);
    device->UploadTextureRect(3, pixels, 2, 2, 4);
    // This check has to stand before the next group. Calls up to here are ignored silently, while
    // those below log one error each, and the log counts from the start of the test.
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();

    const float border[4] = {};
    device->SetTextureBorder(3, kTexDim2D, border);
    device->UploadTextureCube(3, pixels, 2, 4, 1);
    device->UploadTexture3D(3, pixels, 2, 2, 2, 4, 1);
    EXPECT_EQ(log.CountExact("Texture borders are not supported by OpenGLES!", kError), 1);
    EXPECT_EQ(log.CountExact("Cube textures are not supported by OpenGLES!", kError), 1);
    EXPECT_EQ(log.CountExact("3D textures are not supported by OpenGLES!", kError), 1);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
}

TEST_F(GfxDeviceState, ReadPixelsAsksGLForRGBABytes)
{
    // Room for 2 by 3 pixels of four bytes, 24 in all, matching the size asked for below.
    uint8_t pixels[4 * 6];
    EXPECT_TRUE(device->ReadPixelsRGBA(3, 4, 2, 3, pixels));
    // Fatal if it fails, because the next check reads element 0 and would run off an empty list.
    ASSERT_EQ(gl.CallsNamed("glReadPixels").size(), 1u);
    EXPECT_EQ(gl.CallsNamed("glReadPixels")[0],
              GLCall("glReadPixels", 3, 4, 2, 3, GL_RGBA, GL_UNSIGNED_BYTE, static_cast<void*>(pixels)));
    gl.Clear();
    // A width of zero or a negative height is turned down before GL is asked, so the buffer is not
    // touched.
    EXPECT_FALSE(device->ReadPixelsRGBA(0, 0, 0, 3, pixels));
    EXPECT_FALSE(device->ReadPixelsRGBA(0, 0, 3, -1, pixels));
    EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(GfxDeviceState, CacheResetKeepsFlagsRectanglesAndTheDynamicBuffer)
{
    DeviceStateGL& state = device->GetState();
    // Only a recognisable address to compare after the reset. It does not point at a buffer object
    // and must never be dereferenced.
    DynamicGLESVBO* const marker = reinterpret_cast<DynamicGLESVBO*>(&state);
    state.dynamicVBO = marker;
    device->SetViewport(5, 6, 7, 8);
    device->SetScissorRect(1, 2, 3, 4);
    device->SetAppBackfaceMode(true);
    device->SetCulling(kCullFront);
    device->SetTexture(0, 9, kTexDim2D, false);

    device->InvalidateState();
    // The reset forgets what can be sent again on request, such as culling and bound textures, and
    // keeps what the caller configured. The state reference stays bound to the device, so these
    // checks read the live values.
    EXPECT_EQ(state.dynamicVBO, marker);
    EXPECT_EQ(state.viewport[0], 5);
    EXPECT_EQ(state.scissorRect[3], 4);
    EXPECT_TRUE(state.appBackfaceMode);
    EXPECT_EQ(state.culling, -1);
    EXPECT_EQ(state.textures[0].textureID, -1);
    EXPECT_FALSE(state.textures[0].enabled);
    // Removes the marker before the fixture tears the device down, so that no code can mistake it
    // for a real buffer object.
    state.dynamicVBO = nullptr;
}
