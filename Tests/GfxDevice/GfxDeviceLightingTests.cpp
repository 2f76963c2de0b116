/*
 * Checks the GL calls for vertex lights, materials and fog, and which of them the device's state
 * cache leaves out. Each test sets a state, clears the recording where needed, sets a similar
 * state again and compares the remaining calls. Some values go out every time, such as light
 * positions and colours, while attenuation, spot shape, shininess and fog parameters are sent on a
 * change. Light tags and the counters for changed and skipped states are checked along the way.
 */
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GfxVertexLight.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

#include <string>
#include <vector>

typedef RecordedDeviceTest GfxDeviceLighting;
typedef std::vector<std::string> Calls;

namespace
{
// Position w chooses the kind of light, 0 for directional and 1 for positional, and a spot angle
// of -1 means that the light is no spot. The colour channels differ, so a swapped channel would
// show.
GfxVertexLight MakeLight(Vector4f position, float spotAngle, float quadAtten)
{
    GfxVertexLight light;
    light.position = position;
    light.spotDirection = Vector4f(0.0F, -1.0F, 0.0F, 0.0F);
    light.color = ColorRGBAf(1.0F, 0.5F, 0.25F, 1.0F);
    light.range = 10.0F;
    light.quadAtten = quadAtten;
    light.spotAngle = spotAngle;
    return light;
}
} // namespace

TEST_F(GfxDeviceLighting, DirectionalLightIsSentTowardsTheLight)
{
    device->SetLight(0, MakeLight(Vector4f(0, 0, 1, 0), -1.0F, 0.0F), false);
    // For a directional light GL expects the vector pointing to the light, while the device is
    // given the opposite one, so (0, 0, 1) is sent negated.
    EXPECT_EQ(gl.CallsNamed("glLightfv")[0], GLCall("glLightfv", GL_LIGHT0, GL_POSITION, GLFloats{0, 0, -1, 0}))
        << gl.Dump();
    // The four vectors are position, diffuse, specular and ambient.
    EXPECT_TRUE(gl.CallsNamed("glLightfv").size() == 4u) << "no spot direction for a light that is not a spot\n"
                                                         << gl.Dump();
}

TEST_F(GfxDeviceLighting, PositionalLightFirstSendEverything)
{
    device->SetLight(3, MakeLight(Vector4f(1, 2, 3, 1), -1.0F, 0.04F), false);
    // The light's colour is used for diffuse and specular, and ambient is sent as zero. A cut-off
    // of 180 is GL's value for a light shining in all directions, so no exponent follows it.
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glLightfv", GL_LIGHT3, GL_POSITION, GLFloats{1, 2, 3, 1}),
                              GLCall("glLightfv", GL_LIGHT3, GL_DIFFUSE, GLFloats{1, 0.5F, 0.25F, 1}),
                              GLCall("glLightfv", GL_LIGHT3, GL_SPECULAR, GLFloats{1, 0.5F, 0.25F, 1}),
                              GLCall("glLightfv", GL_LIGHT3, GL_AMBIENT, GLFloats{0, 0, 0, 0}),
                              GLCall("glLightf", GL_LIGHT3, GL_CONSTANT_ATTENUATION, 1.0F),
                              GLCall("glLightf", GL_LIGHT3, GL_QUADRATIC_ATTENUATION, 0.04F),
                              GLCall("glLightf", GL_LIGHT3, GL_SPOT_CUTOFF, 180.0F),
                          }))
        << gl.Dump();
}

// The cut-off is half the full angle, since GL measures from the axis to the edge. The exponents
// fit (180 - angle) / 10: an angle of 30 gives 15, 90 gives 9 and 1 gives 17.9, so narrow spots
// fall off more sharply.
TEST_F(GfxDeviceLighting, SpotAngleGivesCutOffAndExponent)
{
    const struct
    {
        float angle;
        float cutOff;
        float exponent;
    } cases[] = {
        {30.0F, 15.0F, 15.0F},
        {90.0F, 45.0F, 9.0F},
        {180.0F, 90.0F, 0.0F},
        {1.0F, 0.5F, 17.9F},
    };
    for (const auto& c : cases)
    {
        gl.Clear();
        device->SetLight(1, MakeLight(Vector4f(0, 5, 0, 1), c.angle, 0.0F), false);
        EXPECT_EQ(gl.CallsNamed("glLightf"), (Calls{
                                                 GLCall("glLightf", GL_LIGHT1, GL_CONSTANT_ATTENUATION, 1.0F),
                                                 GLCall("glLightf", GL_LIGHT1, GL_QUADRATIC_ATTENUATION, 0.0F),
                                                 GLCall("glLightf", GL_LIGHT1, GL_SPOT_CUTOFF, c.cutOff),
                                                 GLCall("glLightf", GL_LIGHT1, GL_SPOT_EXPONENT, c.exponent),
                                             }))
            << c.angle << "\n"
            << gl.Dump();
        // GL takes three floats for the spot direction, so the w of the light's vector is dropped.
        EXPECT_EQ(gl.Count(GLCall("glLightfv", GL_LIGHT1, GL_SPOT_DIRECTION, GLFloats{0, -1, 0})), 1) << gl.Dump();
        // Force the attenuation to be re-sent next time so each case sees the same prefix.
        device->GetState().lights[1].attenQuad = -1.0F;
    }
}

TEST_F(GfxDeviceLighting, ChangingOnlyTheRangeResendsAttenuationButNotTheSpot)
{
    device->SetLight(2, MakeLight(Vector4f(0, 5, 0, 1), 30.0F, 0.5F), false);
    gl.Clear();
    // What changes is quadAtten, from 0.5 to 0.125; the range field stays at 10 in both calls. The
    // constant attenuation is sent together with the quadratic one, while cut-off and exponent
    // stay out because the angle is the same.
    device->SetLight(2, MakeLight(Vector4f(0, 5, 0, 1), 30.0F, 0.125F), false);
    EXPECT_EQ(gl.CallsNamed("glLightf"), (Calls{
                                             GLCall("glLightf", GL_LIGHT2, GL_CONSTANT_ATTENUATION, 1.0F),
                                             GLCall("glLightf", GL_LIGHT2, GL_QUADRATIC_ATTENUATION, 0.125F),
                                         }))
        << gl.Dump();
    EXPECT_EQ(gl.CallsNamed("glLightfv").size(), 5u) << "position, spot direction, colours are sent every time\n"
                                                     << gl.Dump();

    gl.Clear();
    device->SetLight(2, MakeLight(Vector4f(0, 5, 0, 1), 30.0F, 0.125F), false);
    EXPECT_TRUE(gl.CallsNamed("glLightf").empty()) << gl.Dump();
    EXPECT_TRUE(gl.CallsNamed("glLightfv").size() == 5u);
}

// Sending a light directly means the tag no longer describes what the slot holds, so its identity
// goes back to 0.
TEST_F(GfxDeviceLighting, SetLightForgetsTheLightTag)
{
    device->GetLightTag(4) = {99, 5};
    device->SetLight(4, MakeLight(Vector4f(0, 0, 1, 0), -1.0F, 0.0F), false);
    EXPECT_EQ(device->GetLightTag(4).identity, 0);
    EXPECT_EQ(device->GetLightTag(4).version, 5) << "only the identity is cleared";
}

TEST_F(GfxDeviceLighting, LightSwitchesAreCountedAndCached)
{
    device->GetLightTag(1) = {12, 1};
    device->EnableLight(1);
    EXPECT_EQ(device->GetLightTag(1).identity, 0);
    // Sets the tag again, so that the next check can tell a skipped switch, which keeps it, from a
    // real one, which clears it.
    device->GetLightTag(1) = {12, 1};
    device->EnableLight(1);
    EXPECT_EQ(device->GetLightTag(1).identity, 12) << "a skipped switch keeps the tag";
    device->DisableLight(1);
    device->DisableLight(1);
    // Light 5 has not been touched yet, so its state is unknown and the call cannot be skipped.
    // Switching off also sends a black diffuse colour before glDisable.
    device->DisableLight(5);

    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glEnable", GL_LIGHT1),
                              GLCall("glLightfv", GL_LIGHT1, GL_DIFFUSE, GLFloats{0, 0, 0, 0}),
                              GLCall("glDisable", GL_LIGHT1),
                              GLCall("glLightfv", GL_LIGHT5, GL_DIFFUSE, GLFloats{0, 0, 0, 0}),
                              GLCall("glDisable", GL_LIGHT5),
                          }))
        << "an unknown light is switched off for real\n"
        << gl.Dump();
    const GfxDeviceStats& stats = device->GetFrameStats();
    // The real switches are light 1 on, light 1 off and light 5 off; the repeated enable and the
    // repeated disable of light 1 are the two skipped ones.
    EXPECT_EQ(stats.GetStateChanges(GfxDeviceStats::kStateChangeLight), 3u);
    EXPECT_EQ(stats.GetSkippedStateChanges(GfxDeviceStats::kStateChangeLight), 2u);
    EXPECT_EQ(stats.GetStateChanges(GfxDeviceStats::kStateChangeTexture), 0u);
}

// Valid indices run from 0 to 7. Each of the four calls logs one error and sends nothing to GL.
TEST_F(GfxDeviceLighting, LightIndicesOutsideTheCacheAreIgnoredWithAnError)
{
    LogCapture log;
    device->SetLight(8, MakeLight(Vector4f(0, 0, 1, 0), -1.0F, 0.0F), false);
    device->SetLight(-1, MakeLight(Vector4f(0, 0, 1, 0), -1.0F, 0.0F), false);
    device->EnableLight(8);
    device->DisableLight(-3);
    EXPECT_TRUE(gl.Calls().empty()) << gl.Dump();
    EXPECT_EQ(log.CountExact("The graphics device has no vertex light of that index.", kError), 4) << log.Dump();
}

TEST_F(GfxDeviceLighting, ShininessIsClampedAndScaled)
{
    const float black[4] = {0, 0, 0, 1};
    // The value is clamped to 0..1 and multiplied by 128. Neighbouring rows must differ, since an
    // equal shininess would be skipped, and 1.0 must stay last because the checks after the loop
    // rely on it being cached.
    const struct
    {
        float shininess;
        float sent;
    } cases[] = {
        {2.0F, 128.0F},
        {-1.0F, 0.0F},
        {0.5F, 64.0F},
        {1.0F, 128.0F},
    };
    for (const auto& c : cases)
    {
        gl.Clear();
        device->SetMaterial(black, black, black, black, c.shininess);
        EXPECT_EQ(gl.CallsNamed("glMaterialf"), (Calls{GLCall("glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, c.sent)}))
            << c.shininess;
    }
    EXPECT_EQ(device->GetState().matShininess, 1.0F) << "the value before clamping is cached";
    gl.Clear();
    device->SetMaterial(black, black, black, black, 1.5F);
    EXPECT_EQ(gl.CallsNamed("glMaterialf"), (Calls{GLCall("glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, 128.0F)}))
        << "1.5 and 1 both send 128, but they differ before clamping";
}

// With colour material on, GL replaces the tracked material colours by the vertex colour, so the
// cached values for them no longer hold. An identical SetMaterial must therefore send those
// colours again, and nothing else. With the mode disabled, ambient and diffuse are still sent
// again.
TEST_F(GfxDeviceLighting, RepeatedMaterialResendsWhatColorMaterialOverwrites)
{
    const float a[4] = {0.1F, 0.1F, 0.1F, 1};
    const float d[4] = {0.2F, 0.2F, 0.2F, 1};
    const float s[4] = {0.3F, 0.3F, 0.3F, 1};
    const float e[4] = {0.4F, 0.4F, 0.4F, 1};
    const struct
    {
        ColorMaterialMode mode;
        Calls resent;
    } cases[] = {
        {kColorMatDisabled,
         {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, GLFloats(a, 4)),
          GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, GLFloats(d, 4))}},
        {kColorMatAmbientAndDiffuse,
         {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, GLFloats(a, 4)),
          GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, GLFloats(d, 4))}},
        {kColorMatAmbient, {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, GLFloats(a, 4))}},
        {kColorMatDiffuse, {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, GLFloats(d, 4))}},
        {kColorMatSpecular, {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_SPECULAR, GLFloats(s, 4))}},
        {kColorMatEmission, {GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_EMISSION, GLFloats(e, 4))}},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        device->SetColorMaterial(c.mode);
        // The first call fills the cache. The second, after the recording is cleared, shows what
        // is sent in spite of equal values.
        device->SetMaterial(a, d, s, e, 0.5F);
        gl.Clear();
        device->SetMaterial(a, d, s, e, 0.5F);
        EXPECT_EQ(gl.Calls(), c.resent) << c.mode << "\n" << gl.Dump();
        // Forgets the cached state, so each mode starts from the same point.
        device->InvalidateState();
    }
}

TEST_F(GfxDeviceLighting, FirstMaterialSendsAllFourColorsForBothFaces)
{
    const float a[4] = {0.1F, 0.1F, 0.1F, 1};
    const float d[4] = {0.2F, 0.2F, 0.2F, 1};
    const float s[4] = {0.3F, 0.3F, 0.3F, 1};
    const float e[4] = {0.4F, 0.4F, 0.4F, 1};
    // Nothing is cached yet, so all of it goes out; the shininess is 0.25 * 128 = 32.
    device->SetMaterial(a, d, s, e, 0.25F);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_AMBIENT, GLFloats(a, 4)),
                              GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_DIFFUSE, GLFloats(d, 4)),
                              GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_SPECULAR, GLFloats(s, 4)),
                              GLCall("glMaterialfv", GL_FRONT_AND_BACK, GL_EMISSION, GLFloats(e, 4)),
                              GLCall("glMaterialf", GL_FRONT_AND_BACK, GL_SHININESS, 32.0F),
                          }))
        << gl.Dump();
}

TEST_F(GfxDeviceLighting, FogSendsOnlyWhatChanged)
{
    const float gray[4] = {0.5F, 0.5F, 0.5F, 1};
    device->EnableFog(kFogLinear, 10.0F, 100.0F, 0.0F, gray);
    gl.Clear();
    // Mode and end distance change, while start, density and colour match the first call and are
    // left out. A new mode also brings a glEnable, even though fog was already on.
    device->EnableFog(kFogExp, 10.0F, 200.0F, 0.0F, gray);
    EXPECT_EQ(gl.Calls(), (Calls{
                              GLCall("glFogf", GL_FOG_MODE, static_cast<float>(GL_EXP)),
                              GLCall("glEnable", GL_FOG),
                              GLCall("glFogf", GL_FOG_END, 200.0F),
                          }))
        << gl.Dump();

    gl.Clear();
    device->DisableFog();
    // The second call finds fog already off and sends nothing. The first sends a density of 0
    // before glDisable, although the cached density was 0 already.
    device->DisableFog();
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glFogf", GL_FOG_DENSITY, 0.0F), GLCall("glDisable", GL_FOG)})) << gl.Dump();
    EXPECT_EQ(device->GetState().fogMode, kFogDisabled);
    EXPECT_EQ(device->GetState().fogDensity, 0.0F);
}

TEST_F(GfxDeviceLighting, FogModeOffSwitchesFogOff)
{
    const float gray[4] = {0.5F, 0.5F, 0.5F, 1};
    device->EnableFog(kFogExp2, 0.0F, 1.0F, 0.5F, gray);
    gl.Clear();
    // Passing the disabled mode to EnableFog acts like DisableFog: the density of 0.5 given here
    // is ignored and 0 is sent.
    device->EnableFog(kFogDisabled, 0.0F, 1.0F, 0.5F, gray);
    EXPECT_EQ(gl.Calls(), (Calls{GLCall("glFogf", GL_FOG_DENSITY, 0.0F), GLCall("glDisable", GL_FOG)})) << gl.Dump();
    EXPECT_EQ(gl.CallsNamed("glEnable").size(), 0u);
    gl.Clear();
    // The same parameters as at the start must enable fog again, which works only if switching it
    // off also updated the cached mode.
    device->EnableFog(kFogExp2, 0.0F, 1.0F, 0.5F, gray);
    EXPECT_EQ(gl.CallsNamed("glEnable"), (Calls{GLCall("glEnable", GL_FOG)})) << "fog can be switched on again\n"
                                                                              << gl.Dump();
}
