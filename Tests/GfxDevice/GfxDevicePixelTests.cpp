/*
 * Draws simple quads through a working GL device and reads pixels back, so that the device's state
 * handling is judged by the picture it gives. The fixture opens a device on the surface kind
 * passed as the test parameter; a test then sets state on the device, hands quads to Draw and
 * probes the result with ExpectPixel. Quad positions are normalised device coordinates, and pixel
 * rows count from the bottom. The tests at the end do without the fixture and check device
 * creation and surface opening; the surface settings they use are global and outlive a test.
 */
#include "PlatformDependent/LinuxPlayer/GLESContext.h"
#include "PlatformDependent/LinuxPlayer/GLESSurface.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxVertexLight.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/GfxDevice/ScopedGfxDeviceHooks.h"
#include "Tests/TestSupport/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// The same pictures through both kinds of surface: the headless EGL context
// (always) and an SDL window (where SDL can open one: a display, or its
// offscreen driver). Probes allow for the 16-bit colour of the headless
// framebuffer and for interpolation across pixel centres.

namespace
{
// Width and height differ on purpose of the checks: if the two were exchanged anywhere on the way
// to the surface, the size test would fail.
const int kWidth = 64;
const int kHeight = 96;
// Largest difference allowed per channel on the 0 to 255 scale. A 5-bit channel has steps of
// 255/31, about 8.2, so rounding costs up to about 4, and a probe half a pixel off the end of a
// 64-pixel ramp adds about 2. The value covers both and still tells 0, 128 and 255 apart.
const int kTolerance = 12;

// The orientation hook is a function without arguments, so a test steers its answer through this
// global. The value carries over between tests, which is why SetUp puts it back to portrait.
bool gPortrait = true;
bool IsPortraitProbe()
{
    return gPortrait;
}

// A quad over the given normalised-device rectangle at depth z, wound
// counter-clockwise on screen (bottom-left, bottom-right, top-right, top-left).
struct Quad
{
    // Corner i starts at index i * 3, with no padding because Draw passes stride 0; colours (RGBA
    // bytes) and uvs follow the same corner order. GL reads these arrays during the draw call
    // itself, so a Quad has to live until Draw returns, which a temporary argument does.
    float positions[12];
    uint8_t colors[16];
    float uvs[8] = {0, 0, 1, 0, 1, 1, 0, 1};

    Quad(float left, float bottom, float right, float top, float z)
        : positions{left, bottom, z, right, bottom, z, right, top, z, left, top, z}
    {
        SetColor(255, 255, 255);
    }
    void SetColor(uint8_t r, uint8_t g, uint8_t b)
    {
        for (int i = 0; i < 4; ++i)
        {
            colors[i * 4 + 0] = r;
            colors[i * 4 + 1] = g;
            colors[i * 4 + 2] = b;
            colors[i * 4 + 3] = 255;
        }
    }
    // The corner index runs from 0 to 3 in the order of the positions and is not checked. Corner
    // 2, the top right, writes bytes 8 to 11.
    void SetCornerColor(int corner, uint8_t r, uint8_t g, uint8_t b)
    {
        colors[corner * 4 + 0] = r;
        colors[corner * 4 + 1] = g;
        colors[corner * 4 + 2] = b;
        colors[corner * 4 + 3] = 255;
    }
    // Reverses the winding while covering the same rectangle: the order becomes bottom-left,
    // top-left, top-right, bottom-right. Colours and uvs stay at their indices, so per-corner
    // colours would change places; a quad of one colour looks the same.
    void MakeClockwise()
    {
        // Swap the second and fourth corners.
        for (int i = 0; i < 3; ++i)
            std::swap(positions[3 + i], positions[9 + i]);
    }
};

// Bit flags, combined in the inputs argument of Draw. Positions are sent in any case, and 0 leaves
// the colour to the current GL colour or to lighting.
enum QuadInputs
{
    kWithColors = 1,
    kWithUVs = 2
};

std::string SurfaceName(const ::testing::TestParamInfo<GLESSurfaceKind>& info)
{
    return info.param == kGLESSurfaceHeadless ? "Headless" : "Window";
}
} // namespace

class GfxDevicePixels : public HeadlessDeviceTest, public ::testing::WithParamInterface<GLESSurfaceKind>
{
protected:
    // The orientation hook is in place before the device opens, so the device never runs with
    // another answer. A skip or a fatal failure in here keeps the test body from running, so the
    // bodies can use the device without checking it.
    void SetUp() override
    {
        gPortrait = true;
        deviceHooks.orientation.isPortrait = IsPortraitProbe;

        GLESSurfaceSettings settings;
        settings.kind = GetParam();
        settings.width = kWidth;
        settings.height = kHeight;
        settings.title = "GfxDevicePixels";
        // With neither display variable set, SDL is pointed at its offscreen driver. The last
        // argument 0 keeps a driver that the environment already names. The variable then stays
        // set for the rest of the process.
        if (settings.kind == kGLESSurfaceWindow && std::getenv("DISPLAY") == nullptr &&
            std::getenv("WAYLAND_DISPLAY") == nullptr)
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string why;
        const bool opened = OpenDevice(settings, why);
        // Has to come before the assertion: a machine without a usable window skips the window
        // variant, whereas a headless surface that does not open is a failure.
        if (!opened && settings.kind == kGLESSurfaceWindow)
            GTEST_SKIP() << "SDL cannot open a window here (no display and no offscreen driver): " << why;
        ASSERT_TRUE(opened) << why;
    }

    // Sends the quad as a fan, which makes the triangles 0-1-2 and 0-2-3, so the diagonal runs
    // from bottom left to top right.
    void Draw(const Quad& quad, int inputs)
    {
        gGL.glEnableClientState(GL_VERTEX_ARRAY);
        gGL.glVertexPointer(3, GL_FLOAT, 0, quad.positions);
        if (inputs & kWithColors)
        {
            gGL.glEnableClientState(GL_COLOR_ARRAY);
            gGL.glColorPointer(4, GL_UNSIGNED_BYTE, 0, quad.colors);
        }
        if (inputs & kWithUVs)
        {
            // The texture coordinate calls act on the client-active unit, so unit 0 is selected
            // before the array is enabled and pointed at the uvs.
            gGL.glClientActiveTexture(GL_TEXTURE0);
            gGL.glEnableClientState(GL_TEXTURE_COORD_ARRAY);
            gGL.glTexCoordPointer(2, GL_FLOAT, 0, quad.uvs);
        }
        // State that the device holds back, such as the texture matrix, reaches GL here. Drawing
        // without this call would use whatever GL had before.
        device->BeforeDrawCall();
        gGL.glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
        // Arrays are switched off whether or not they were on, which is harmless. One left enabled
        // would make a later Draw with fewer inputs read through a pointer to a quad that may be
        // gone.
        gGL.glDisableClientState(GL_VERTEX_ARRAY);
        gGL.glDisableClientState(GL_COLOR_ARRAY);
        gGL.glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }

    // Compares red, green and blue separately and ignores alpha. A mismatch is not fatal, so later
    // probes in the same test still report.
    void ExpectPixel(int x, int y, int r, int g, int b, const char* what)
    {
        const Pixel p = ReadPixel(x, y);
        const bool near =
            std::abs(p[0] - r) <= kTolerance && std::abs(p[1] - g) <= kTolerance && std::abs(p[2] - b) <= kTolerance;
        EXPECT_TRUE(near) << what << " at (" << x << ", " << y << "): got (" << p[0] << ", " << p[1] << ", " << p[2]
                          << "), expected (" << r << ", " << g << ", " << b << ")";
    }

    // GL keeps an error flag until it is read, so one check at the end of a test also catches an
    // error raised by a much earlier call. Reading clears the flag.
    void ExpectNoGLError() { EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR)); }
};

TEST_P(GfxDevicePixels, SurfaceCoversTheRequestedSizeWithTheViewport)
{
    GLint viewport[4] = {};
    gGL.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], kWidth);
    EXPECT_EQ(viewport[3], kHeight);
    ASSERT_NE(GetGLESContext(), nullptr);
    EXPECT_EQ(GetGLESContext()->GetWidth(), kWidth);
    EXPECT_EQ(GetGLESContext()->GetHeight(), kHeight);

    GLint red = 0, green = 0, blue = 0, depth = 0;
    gGL.glGetIntegerv(GL_RED_BITS, &red);
    gGL.glGetIntegerv(GL_GREEN_BITS, &green);
    gGL.glGetIntegerv(GL_BLUE_BITS, &blue);
    gGL.glGetIntegerv(GL_DEPTH_BITS, &depth);
    // The headless framebuffer is checked for exactly 5-6-5 colour and 16-bit depth. For a window
    // the system picks the format, so these numbers are only lower limits there.
    if (GetParam() == kGLESSurfaceHeadless)
    {
        EXPECT_EQ(red, 5);
        EXPECT_EQ(green, 6);
        EXPECT_EQ(blue, 5);
        EXPECT_EQ(depth, 16);
    }
    else
    {
        EXPECT_GE(red, 5);
        EXPECT_GE(green, 6);
        EXPECT_GE(blue, 5);
        EXPECT_GE(depth, 16);
    }
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, ClearFillsTheWholeSurface)
{
    ClearTo(1.0F, 0.0F, 1.0F);
    ExpectPixel(0, 0, 255, 0, 255, "corner");
    ExpectPixel(kWidth - 1, kHeight - 1, 255, 0, 255, "opposite corner");
    // Fractions become bytes by scaling with 255: 0.5 gives 127.5, probed as 128, and 0.25 gives
    // 63.75, probed as 64. The second clear also shows that the first colour does not linger.
    ClearTo(0.0F, 0.5F, 0.25F);
    ExpectPixel(kWidth / 2, kHeight / 2, 0, 128, 64, "centre");
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, VertexColouredQuad)
{
    Quad quad(-1, -1, 1, 1, 0);
    quad.SetCornerColor(0, 255, 0, 0);     // bottom left
    quad.SetCornerColor(1, 0, 255, 0);     // bottom right
    quad.SetCornerColor(2, 0, 0, 255);     // top right
    quad.SetCornerColor(3, 255, 255, 255); // top left
    Draw(quad, kWithColors);

    ExpectPixel(0, 0, 255, 0, 0, "bottom left");
    ExpectPixel(kWidth - 1, 0, 0, 255, 0, "bottom right");
    ExpectPixel(kWidth - 1, kHeight - 1, 0, 0, 255, "top right");
    ExpectPixel(0, kHeight - 1, 255, 255, 255, "top left");
    // An outer edge belongs to one triangle of the fan, so its middle is the mean of its two end
    // corners: red and green give (128, 128, 0), red and white on the left edge give (255, 128,
    // 128).
    ExpectPixel(kWidth / 2, 0, 128, 128, 0, "middle of the bottom edge");
    ExpectPixel(0, kHeight / 2, 255, 128, 128, "middle of the left edge");
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, DepthTestThroughTheDevice)
{
    device->SetDepthParams(kDepthWriteOn, kFuncLess);
    Quad nearQuad(-1, -1, 1, 1, -0.5F);
    nearQuad.SetColor(0, 255, 0);
    Quad farQuad(-1, -1, 1, 1, 0.5F);
    farQuad.SetColor(255, 0, 0);
    // The nearer quad is drawn first, so the depth test has to reject the later one. In the
    // opposite order the green quad would end on top even with no test at all.
    Draw(nearQuad, kWithColors);
    Draw(farQuad, kWithColors);
    ExpectPixel(kWidth / 2, kHeight / 2, 0, 255, 0, "the nearer quad wins");

    device->SetDepthParams(kDepthWriteOn, kFuncDisabled);
    Draw(farQuad, kWithColors);
    ExpectPixel(kWidth / 2, kHeight / 2, 255, 0, 0, "without the test the last quad wins");
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, ClockwiseFacesAreFrontFaces)
{
    device->SetCulling(kCullBack);
    Quad counterClockwise(-1, -1, 0, 1, 0);
    counterClockwise.SetColor(255, 0, 0);
    Quad clockwise(0, -1, 1, 1, 0);
    clockwise.SetColor(0, 255, 0);
    clockwise.MakeClockwise();
    Draw(counterClockwise, kWithColors);
    Draw(clockwise, kWithColors);
    ExpectPixel(kWidth / 4, kHeight / 2, 0, 0, 0, "counter-clockwise quad is culled as a back face");
    ExpectPixel(kWidth * 3 / 4, kHeight / 2, 0, 255, 0, "clockwise quad is drawn");

    // Inverting the projection turns the front-face rule round, so the same two quads trade
    // places. The clear is needed because the green half of the first picture would otherwise
    // still be there where nothing is drawn now.
    device->SetInvertProjectionMatrix(true);
    ClearTo(0, 0, 0);
    Draw(counterClockwise, kWithColors);
    Draw(clockwise, kWithColors);
    ExpectPixel(kWidth / 4, kHeight / 2, 255, 0, 0, "an inverted projection swaps the winding");
    ExpectPixel(kWidth * 3 / 4, kHeight / 2, 0, 0, 0, "an inverted projection swaps the winding");
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, DirectionalLightLightsWhatItShinesOn)
{
    const float black[4] = {0, 0, 0, 1};
    const float white[4] = {1, 1, 1, 1};
    device->SetLighting(true, false);
    device->SetColorMaterial(kColorMatDisabled);
    device->SetAmbient(black);
    device->SetMaterial(black, white, black, black, 0.0F);
    // Draw supplies no normal array, so this current normal, pointing at the viewer, serves all
    // four corners.
    gGL.glNormal3f(0, 0, 1);

    // The light vector is the direction in which the light travels, opposite to GL's own
    // convention of pointing towards the light. With the normal (0, 0, 1), dz = -1 gives a diffuse
    // factor of 1 and so 255, while dz = 1 gives a negative factor, cut off at 0.
    const struct
    {
        float dz;
        int expected;
        const char* what;
    } cases[] = {
        {-1.0F, 255, "shining into the screen lights a quad facing the viewer"},
        {1.0F, 0, "shining out of the screen lights its back"},
    };
    for (const auto& c : cases)
    {
        GfxVertexLight light;
        light.position = Vector4f(0, 0, c.dz, 0);
        light.color = ColorRGBAf(1, 1, 1, 1);
        light.spotAngle = -1.0F;
        device->SetLight(0, light, false);
        device->EnableLight(0);
        // Clearing to blue separates a quad drawn unlit, which is black, from a quad that was not
        // drawn at all.
        ClearTo(0, 0, 1);
        Draw(Quad(-1, -1, 1, 1, 0), 0);
        ExpectPixel(kWidth / 2, kHeight / 2, c.expected, c.expected, c.expected, c.what);
    }
    device->DisableLight(0);
    ClearTo(0, 0, 1);
    Draw(Quad(-1, -1, 1, 1, 0), 0);
    ExpectPixel(kWidth / 2, kHeight / 2, 0, 0, 0, "a disabled light lights nothing");
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, LandscapeProjectionTurnsThePicture)
{
    Quad leftHalf(-1, -1, 0, 1, 0);
    leftHalf.SetColor(255, 0, 0);
    Draw(leftHalf, kWithColors);
    ExpectPixel(kWidth / 4, kHeight / 2, 255, 0, 0, "portrait: left half");
    ExpectPixel(kWidth * 3 / 4, kHeight / 2, 0, 0, 0, "portrait: right half");

    // The flag changes before the projection is set, so the device receives the matrix while the
    // probe already answers landscape.
    gPortrait = false;
    float identity[16];
    std::copy(Matrix4x4f::identity.m_Data, Matrix4x4f::identity.m_Data + 16, identity);
    device->SetProjectionMatrix(identity, false);
    ClearTo(0, 0, 0);
    Draw(leftHalf, kWithColors);
    // The picture turns by a quarter clockwise, taking (x, y) to (y, -x). The centre of the left
    // half, (-0.5, 0), lands on (0, 0.5), which is row 72 of 96.
    ExpectPixel(kWidth / 2, kHeight * 3 / 4, 255, 0, 0, "landscape: the left half lands on top");
    ExpectPixel(kWidth / 2, kHeight / 4, 0, 0, 0, "landscape: bottom stays empty");
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, TexturesBindByTheirOwnNames)
{
    const int kName = 4321;
    // The first row in memory belongs to v = 0, and the quad has v = 0 at its bottom edge, so the
    // rows appear bottom first.
    const uint8_t texels[16] = {
        255, 0, 0,   255, 0,   255, 0,   255, // bottom row: red, green
        0,   0, 255, 255, 255, 255, 255, 255  // top row: blue, white
    };
    // The name is chosen by the test, not generated by GL. Binding it through the device comes
    // first, because glTexImage2D fills whichever texture is bound.
    device->SetTexture(0, kName, kTexDim2D, false);
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gGL.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // GL's default minifying filter expects mipmaps and only level 0 is uploaded, so without a
    // filter set here the texture would count as incomplete. Nearest filtering also keeps each
    // probe to a single pure texel.
    device->SetTextureParams(kName, kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, true, nullptr);
    EXPECT_TRUE(device->IsTextureCreated(kName));

    const float white[4] = {1, 1, 1, 1};
    device->SetColor(white);
    const Quad quad(-1, -1, 1, 1, 0);
    Draw(quad, kWithUVs);
    ExpectPixel(kWidth / 4, kHeight / 4, 255, 0, 0, "bottom left texel");
    ExpectPixel(kWidth * 3 / 4, kHeight / 4, 0, 255, 0, "bottom right texel");
    ExpectPixel(kWidth / 4, kHeight * 3 / 4, 0, 0, 255, "top left texel");
    ExpectPixel(kWidth * 3 / 4, kHeight * 3 / 4, 255, 255, 255, "top right texel");

    // A texture matrix mirroring u, loaded by BeforeDrawCall.
    const Matrix4x4f mirror(-1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    // The first row maps u to 1 - u. The bottom left probe at u = 0.25 therefore reads u = 0.75,
    // the green texel, and the top right one reads blue.
    device->SetTextureTransform(0, kTexDim2D, kTexGenDisabled, false, mirror.m_Data);
    ClearTo(0, 0, 0);
    Draw(quad, kWithUVs);
    ExpectPixel(kWidth / 4, kHeight / 4, 0, 255, 0, "mirrored: bottom left");
    ExpectPixel(kWidth * 3 / 4, kHeight * 3 / 4, 0, 0, 255, "mirrored: top right");

    device->ClearTexture(0);
    device->DeleteTexture(kName);
    EXPECT_FALSE(device->IsTextureCreated(kName));
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, EveryStateCallIsValidGL)
{
    const float color[4] = {0.2F, 0.4F, 0.6F, 1.0F};
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Emptying the cache first means that the setters below really reach GL instead of being
    // dropped as repeats. The values are arbitrary; what counts is that GL accepts the calls.
    device->InvalidateState();
    device->SetDepthParams(kDepthWriteApp, kFuncGEqual);
    device->SetAlphaTest(kFuncGreater, 0.5F, true);
    device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
    device->SetColorWriteMask(0xE);
    device->SetCulling(kCullFront);
    device->SetNormalization(kNormalizationScale);
    device->SetNormalization(kNormalizationFull);
    device->SetLighting(true, false);
    device->SetColorMaterial(kColorMatAmbientAndDiffuse);
    device->SetScissor(true);
    device->SetScissorRect(1, 2, 30, 40);
    device->SetViewport(0, 0, kWidth, kHeight);
    device->SetAmbient(color);
    device->SetMaterial(color, color, color, color, 0.7F);
    device->EnableFog(kFogExp2, 1.0F, 10.0F, 0.3F, color);
    device->EnableFog(kFogLinear, 1.0F, 10.0F, 0.3F, color);
    device->DisableFog();
    GfxVertexLight spot;
    spot.position = Vector4f(1, 2, 3, 1);
    spot.spotDirection = Vector4f(0, 0, -1, 0);
    spot.color = ColorRGBAf(1, 1, 1, 1);
    spot.quadAtten = 0.1F;
    spot.spotAngle = 60.0F;
    // GL guarantees at least eight fixed-function lights, so indices 0 to 7 are valid on any
    // implementation.
    for (int i = 0; i < 8; ++i)
    {
        device->SetLight(i, spot, false);
        device->EnableLight(i);
        device->DisableLight(i);
    }
    device->PushMVPMatrices();
    device->SetProjectionMatrix(identity, false);
    device->PopMVPMatrices();
    for (int unit = 0; unit < 2; ++unit)
    {
        device->SetTexture(unit, 100 + unit, kTexDim2D, false);
        device->SetTextureBias(unit, -0.5F);
        device->SetTextureTransform(unit, kTexDim2D, unit == 0 ? kTexGenSphereMap : kTexGenEyeLinear, false, identity);
    }
    // Texture 100 sits on unit 0, although unit 1 was the last one touched by the loop.
    device->SetTextureParams(100, kTexDim2D, kTexFilterTrilinear, kTexWrapRepeat, 4, true);
    device->BeforeDrawCall();
    device->ClearTexture(1);
    device->Clear(true, true, color, 1.0F);
    ExpectNoGLError();
}

TEST_P(GfxDevicePixels, PresentReportsPendingGLErrors)
{
    StdoutCapture quiet;
    device->PresentFrame();
    EXPECT_EQ(quiet.Stop(), "");

    // No GL capability has this value, so the call leaves GL_INVALID_ENUM, 0x0500, pending for the
    // next present to report.
    gGL.glEnable(0x7FFF);
    StdoutCapture out;
    device->PresentFrame();
    EXPECT_EQ(out.Stop(), "OpenGLES error 0x0500 in PresentSurface\n");
}

INSTANTIATE_TEST_SUITE_P(Surfaces, GfxDevicePixels, ::testing::Values(kGLESSurfaceHeadless, kGLESSurfaceWindow),
                         SurfaceName);

TEST(GfxDeviceSurface, NoDeviceWithoutASurfaceHook)
{
    ScopedGfxDeviceHooks none;
    EXPECT_EQ(CreateGLESGfxDevice(), nullptr);
    EXPECT_FALSE(InitializeGfxDevice());
    EXPECT_EQ(GetGLESContext(), nullptr);
}

TEST(GfxDeviceSurface, AnEmptySurfaceCannotBeOpened)
{
    GLESSurfaceSettings settings;
    settings.width = 0;
    SetGLESSurfaceSettings(settings);
    // Filled with -1 beforehand so that a failed open can be seen to leave the width alone.
    int width = -1;
    int height = -1;
    EXPECT_FALSE(OpenEAGL_TorvuCallback(&width, &height));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(GetGLESContext(), nullptr);
    // The zero width would otherwise still be in the global settings when a later test opens a
    // surface.
    SetGLESSurfaceSettings(GLESSurfaceSettings());
}

TEST(GfxDeviceSurface, HeadlessSurfaceReopensAndClosesCleanly)
{
    SetGLESSurfaceSettings(GLESSurfaceSettings());
    // The second round opens again without closing, so an open has to cope with a surface that
    // already exists. The sizes expected are those of default settings.
    for (int i = 0; i < 2; ++i)
    {
        int width = 0;
        int height = 0;
        ASSERT_TRUE(OpenEAGL_TorvuCallback(&width, &height));
        EXPECT_EQ(width, 320);
        EXPECT_EQ(height, 480);
        ASSERT_NE(GetGLESContext(), nullptr);
        EXPECT_TRUE(GetGLESContext()->IsCurrent());
    }
    CloseGLESSurface();
    EXPECT_EQ(GetGLESContext(), nullptr);
    // Nothing is checked afterwards: presenting with no surface open only has to return.
    PresentContext_TorvuCallback(nullptr);
}
