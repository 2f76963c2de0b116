/*
 * Turns vertex lights, ambient colour, material and fog into fixed-function GL calls. The setters
 * compare what is wanted with the copy in m_State, send only a difference and then store it, so GL
 * and the copy have to change together: a value sent without updating the copy makes a later call
 * skip wrongly. SetLight does this for attenuation and spot shape only, and sends position and
 * colours on each call. Changing a light also clears its tag, so that code relying on the tag sets
 * the light up again.
 */
#include "Runtime/GfxDevice/opengles/GfxDevice.h"

#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxVertexLight.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
const GLfloat kBlack[4] = {0.0F, 0.0F, 0.0F, 0.0F};

// Indexed by FogMode; entry 0 is never sent (fog off disables fog instead).
const GLenum s_GLFogModes[kFogModeCount] = {GL_LINEAR, GL_LINEAR, GL_EXP, GL_EXP2};

// Exact comparison without a tolerance: the smallest difference counts as a change, which costs a
// GL call but does not leave an outdated colour in place.
bool SameColor(const float* a, const float* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

void CopyColor(float* to, const float* from)
{
    for (int i = 0; i < 4; ++i)
        to[i] = from[i];
}

// Marks a cached colour as unknown. Components from 0 to 1 never equal -1, so the next SameColor
// check fails and the colour is sent again.
void ForgetColor(float* color)
{
    for (int i = 0; i < 4; ++i)
        color[i] = -1.0F;
}

bool IsLightIndex(int index)
{
    return index >= 0 && index < kMaxSupportedVertexLights;
}
} // namespace

void GfxDevice::SetLight(int index, const GfxVertexLight& light, bool unused)
{
    AssertReturnMsg(IsLightIndex(index), "The graphics device has no vertex light of that index.");
    // The tag describes the set-up that is about to be replaced, so it must not let a caller skip
    // afterwards.
    m_LightTags[index].identity = 0;
    const GLenum glLight = GL_LIGHT0 + index;

    // GL transforms the position by the model-view matrix current at the time of this call, so the
    // matrix has to be loaded first. The same position under another matrix is a different light,
    // which is why it is not compared with a cached value.
    if (light.position.w != 0.0F)
    {
        gGL.glLightfv(glLight, GL_POSITION, light.position.GetPtr());
    }
    else
    {
        // GL wants the direction towards a directional light; ours says where it shines.
        const GLfloat towards[4] = {-light.position.x, -light.position.y, -light.position.z, 0.0F};
        // A light shining straight down, (0, -1, 0), is sent as (0, 1, 0, 0); the w of 0 makes GL
        // take it as a direction.
        gGL.glLightfv(glLight, GL_POSITION, towards);
    }
    if (light.spotAngle != -1.0F)
        gGL.glLightfv(glLight, GL_SPOT_DIRECTION, light.spotDirection.GetPtr());

    gGL.glLightfv(glLight, GL_DIFFUSE, light.color.GetPtr());
    gGL.glLightfv(glLight, GL_SPECULAR, light.color.GetPtr());
    // A light adds no ambient part of its own; scene ambient goes through SetAmbient.
    gGL.glLightfv(glLight, GL_AMBIENT, kBlack);

    DeviceStateGL::LightState& cached = m_State->lights[index];
    if (light.quadAtten != cached.attenQuad)
    {
        // With a constant term of 1, and GL's linear term at its default of 0, brightness falls as
        // 1 / (1 + q * d * d): a factor of 0.04 halves the light at distance 5.
        gGL.glLightf(glLight, GL_CONSTANT_ATTENUATION, 1.0F);
        gGL.glLightf(glLight, GL_QUADRATIC_ATTENUATION, light.quadAtten);
        cached.attenQuad = light.quadAtten;
    }
    if (light.spotAngle != cached.spotAngle)
    {
        if (light.spotAngle == -1.0F)
        {
            // A cutoff of 180 is GL's value for a light that shines in all directions; -1 stands
            // for that in spotAngle.
            gGL.glLightf(glLight, GL_SPOT_CUTOFF, 180.0F);
        }
        else
        {
            // GL measures the cutoff from the axis to the edge of the cone, so the full angle is
            // halved. Narrow cones get a higher exponent and so a tighter centre: 60 degrees gives
            // cutoff 30 and exponent 12.
            gGL.glLightf(glLight, GL_SPOT_CUTOFF, light.spotAngle * 0.5F);
            gGL.glLightf(glLight, GL_SPOT_EXPONENT, 18.0F - light.spotAngle * 0.1F);
        }
        cached.spotAngle = light.spotAngle;
    }
}

void GfxDevice::EnableLight(int index)
{
    AssertReturnMsg(IsLightIndex(index), "The graphics device has no vertex light of that index.");
    DeviceStateGL::LightState& cached = m_State->lights[index];
    // Compared with 1 here and with 0 in DisableLight, so a cached value that is neither makes
    // both of them send.
    if (cached.enabled == 1)
    {
        m_Stats.AddSkippedStateChange(GfxDeviceStats::kStateChangeLight);
        return;
    }
    gGL.glEnable(GL_LIGHT0 + index);
    cached.enabled = 1;
    m_LightTags[index].identity = 0;
    m_Stats.AddStateChange(GfxDeviceStats::kStateChangeLight);
}

void GfxDevice::DisableLight(int index)
{
    AssertReturnMsg(IsLightIndex(index), "The graphics device has no vertex light of that index.");
    DeviceStateGL::LightState& cached = m_State->lights[index];
    if (cached.enabled == 0)
    {
        m_Stats.AddSkippedStateChange(GfxDeviceStats::kStateChangeLight);
        return;
    }
    const GLenum glLight = GL_LIGHT0 + index;
    // This overwrites the diffuse colour in GL, so after EnableLight the light stays without
    // diffuse light until SetLight sends a colour again. Clearing the tag below keeps that from
    // being skipped.
    gGL.glLightfv(glLight, GL_DIFFUSE, kBlack);
    gGL.glDisable(glLight);
    cached.enabled = 0;
    m_LightTags[index].identity = 0;
    m_Stats.AddStateChange(GfxDeviceStats::kStateChangeLight);
}

void GfxDevice::SetAmbient(const float* rgba)
{
    if (SameColor(rgba, m_State->ambient))
        return;
    gGL.glLightModelfv(GL_LIGHT_MODEL_AMBIENT, rgba);
    CopyColor(m_State->ambient, rgba);
}

void GfxDevice::SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                            float shininess)
{
    DeviceStateGL& state = *m_State;
    if (!SameColor(ambient, state.matAmbient))
    {
        gGL.glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
        CopyColor(state.matAmbient, ambient);
    }
    if (!SameColor(diffuse, state.matDiffuse))
    {
        gGL.glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
        CopyColor(state.matDiffuse, diffuse);
    }
    if (!SameColor(specular, state.matSpecular))
    {
        gGL.glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
        CopyColor(state.matSpecular, specular);
    }
    if (!SameColor(emissive, state.matEmissive))
    {
        gGL.glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emissive);
        CopyColor(state.matEmissive, emissive);
    }
    if (shininess != state.matShininess)
    {
        // GL accepts exponents from 0 to 128, so the engine's 0 to 1 is clamped and scaled: 0.5
        // becomes 64. The cache keeps the unclamped input, since that is what the next call is
        // compared with.
        gGL.glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::min(std::max(shininess, 0.0F), 1.0F) * 128.0F);
        state.matShininess = shininess;
    }

    // Colour material overwrites material colours behind the cache's back.
    switch (state.colorMaterial)
    {
    case kColorMatAmbient: ForgetColor(state.matAmbient); break;
    case kColorMatDiffuse: ForgetColor(state.matDiffuse); break;
    case kColorMatSpecular: ForgetColor(state.matSpecular); break;
    case kColorMatEmission: ForgetColor(state.matEmissive); break;
    // Other modes forget both ambient and diffuse; at worst this sends two unchanged colours
    // again.
    default:
        ForgetColor(state.matAmbient);
        ForgetColor(state.matDiffuse);
        break;
    }
}

void GfxDevice::EnableFog(FogMode mode, float start, float end, float density, const float* rgba)
{
    // Fog mode "off" must really switch fog off: sent as a GL mode it would
    // switch fog on and leave the cache believing it off, so DisableFog could
    // never undo it.
    if (mode == kFogDisabled)
    {
        DisableFog();
        return;
    }
    // An unknown mode would index past s_GLFogModes, so the call leaves the current fog untouched.
    if (mode < 0 || mode >= kFogModeCount)
        return;

    DeviceStateGL& state = *m_State;
    // Fog is enabled only on a change of mode. This works because DisableFog stores kFogDisabled,
    // which differs from each mode that gets this far.
    if (mode != state.fogMode)
    {
        gGL.glFogf(GL_FOG_MODE, static_cast<GLfloat>(s_GLFogModes[mode]));
        gGL.glEnable(GL_FOG);
        state.fogMode = mode;
    }
    if (start != state.fogStart)
    {
        gGL.glFogf(GL_FOG_START, start);
        state.fogStart = start;
    }
    if (end != state.fogEnd)
    {
        gGL.glFogf(GL_FOG_END, end);
        state.fogEnd = end;
    }
    if (density != state.fogDensity)
    {
        gGL.glFogf(GL_FOG_DENSITY, density);
        state.fogDensity = density;
    }
    if (!SameColor(rgba, state.fogColor))
    {
        gGL.glFogfv(GL_FOG_COLOR, rgba);
        CopyColor(state.fogColor, rgba);
    }
}

void GfxDevice::DisableFog()
{
    DeviceStateGL& state = *m_State;
    if (state.fogMode == kFogDisabled)
        return;
    gGL.glFogf(GL_FOG_DENSITY, 0.0F);
    gGL.glDisable(GL_FOG);
    state.fogMode = kFogDisabled;
    // The cached density follows the 0 just sent, so the next EnableFog sends its density again.
    // Start, end and colour were not touched in GL and stay cached.
    state.fogDensity = 0.0F;
}
