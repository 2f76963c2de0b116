// Hand-written internal calls of TorvuEngine.Light.

#include "Runtime/Export/Generated/Graphics.h"

#include <vector>

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/MonoWrapper.h"

void Light_SetRange(Reference<Light> self, float value)
{
    Light* light = self.GetReference();
    // Negative ranges become 0. NaN fails the comparison and is passed on unchanged.
    light->SetRange(value < 0.0F ? 0.0F : value);
}

void Light_SetSpotAngle(Reference<Light> self, float value)
{
    Light* light = self.GetReference();
    light->SetSpotAngle(value);
    // The consistency check keeps the angle within 1..179; the set-up is
    // worked out again from the clamped angle.
    light->CheckConsistency();
    light->Precalc();
}

void Light_SetShadows(Reference<Light> self, int value)
{
    Light* light = self.GetReference();
    // The field is written directly through the settings reference, so the light has to be marked
    // as changed by a separate call afterwards. The other shadow setters follow the same pattern.
    light->GetShadowsWriteable().m_Type = value;
    light->SetChangedAndBumpVersion();
}

void Light_SetShadowStrength(Reference<Light> self, float value)
{
    Light* light = self.GetReference();
    // Stored as given; this binding does not clamp the strength.
    light->GetShadowsWriteable().m_Strength = value;
    light->SetChangedAndBumpVersion();
}

void Light_SetConstantShadowBias(Reference<Light> self, float value)
{
    Light* light = self.GetReference();
    light->GetShadowsWriteable().m_ConstantBias = value;
    light->SetChangedAndBumpVersion();
}

void Light_SetObjectSizeShadowBias(Reference<Light> self, float value)
{
    Light* light = self.GetReference();
    light->GetShadowsWriteable().m_ObjectSizeBias = value;
    light->SetChangedAndBumpVersion();
}

void Light_SetRenderMode(Reference<Light> self, int value)
{
    Light* light = self.GetReference();
    light->SetRenderMode(value);
    light->SetChangedAndBumpVersion();
}

void Light_SetCullingMask(Reference<Light> self, int value)
{
    Light* light = self.GetReference();
    // The cast keeps the bit pattern, so a script's -1 becomes 0xFFFFFFFF, with the bit of every
    // layer set.
    light->SetCullingMask(static_cast<uint32_t>(value));
    light->SetChangedAndBumpVersion();
}

void Light_SetFlare(Reference<Light> self, MonoObject* value)
{
    Light* light = self.GetReference();
    light->SetFlare(GetOptionalReference<Object>(value));
}

MonoArray* Light_CUSTOM_GetLights(int type, int layer)
{
    // A layer outside the 32 bits selects no light.
    const uint32_t layerBit = layer >= 0 && layer < 32 ? 1u << layer : 0u;
    // Without render settings the list stays empty and is still converted, so that case needs no
    // separate return.
    std::vector<Light*> lights;
    if (RenderSettings* settings = GetRenderSettings())
    {
        const RenderSettings::LightSet& active = settings->GetLights();
        for (RenderSettings::LightSet::const_iterator i = active.begin(); i != active.end(); ++i)
        {
            // The type must match exactly and the mask must contain the layer's bit. Layer 3 gives
            // bit 8: a light with mask 12 is taken, one with mask 4 is not. A layerBit of 0 makes
            // the test fail for every light.
            if (i->light->GetType() == type && (i->light->GetCullingMask() & layerBit) != 0)
                lights.push_back(i->light);
        }
    }
    return ContainerToMonoObjectArray(lights, ClassID(Light));
}
