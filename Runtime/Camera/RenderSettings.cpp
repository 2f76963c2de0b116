/*
 * Holds a scene's fog, ambient, halo, flare, skybox and spot cookie settings and passes them on to
 * rendering. Fog and ambient values and the halo texture are written to the default global
 * property sheet, while halo and flare strengths take effect by having the Light objects set
 * themselves up again. Setters store the value first and then run the matching Apply method,
 * because those methods read the members; loading runs them too. Separately, it keeps an ordered
 * collection of lights with their world bounds, which is filled, updated and emptied through calls
 * made per light.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <cmath>
#include <functional>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// Stored with the fields that the settings' inspector shows first.
const int kSettingMetaFlags = 0x800;

const ColorRGBAf kDefaultAmbient(0.2F, 0.2F, 0.2F, 1.0F);
const ColorRGBAf kDefaultFogColor(0.5F, 0.5F, 0.5F, 1.0F);

// Gives a reference with instance ID 0 when the resource is not found, so a missing cookie reaches
// the caller as a null texture.
PPtr<Texture2D> FindBuiltinSpotCookie()
{
    Object* cookie = GetBuiltinResourceManager().GetResource(ClassID(Texture2D), "Soft.psd", 0);
    return PPtr<Texture2D>(cookie != nullptr ? cookie->GetInstanceID() : 0);
}

Vector4f ToVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}
} // namespace

RenderSettings* GetRenderSettings()
{
    return static_cast<RenderSettings*>(GetManagerFromContext(ManagerContext::kRenderSettings));
}

// Only the light pointer decides the order, so a key without bounds finds its entry and bounds can
// change without moving it. std::less gives a total order even for pointers to unrelated objects,
// which the built-in < does not promise.
bool RenderSettings::LightInfo::operator<(const LightInfo& other) const
{
    return std::less<const Light*>()(light, other.light);
}

// These defaults are repeated in Reset; change both together.
RenderSettings::RenderSettings(ObjectCreationMode mode)
    : Super(mode)
    , m_AmbientLight(kDefaultAmbient)
    , m_HaloStrength(0.5F)
    , m_FlareStrength(1.0F)
    , m_Fog(false)
    , m_FogMode(kFogOff)
    , m_FogColor(kDefaultFogColor)
    , m_LinearFogStart(0.0F)
    , m_LinearFogEnd(1000.0F)
    , m_FogDensity(0.01F)
{
}

RenderSettings::~RenderSettings()
{
}

void RenderSettings::InitializeClass()
{
    // Lets data saved with the field name m_Ambient load into m_AmbientLight.
    SafeBinaryRead::RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
    builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
}

void RenderSettings::Reset()
{
    Super::Reset();
    // The fog mode is left as it is: it follows m_Fog when read and set.
    m_Fog = false;
    m_LinearFogStart = 0.0F;
    m_LinearFogEnd = 1000.0F;
    m_FogDensity = 0.01F;
    m_FogColor = kDefaultFogColor;
    m_AmbientLight = kDefaultAmbient;
    m_FlareStrength = 1.0F;
    m_HaloStrength = 0.5F;
}

// Limits both values to 0..1, so a density of 1.7 becomes 1.
void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    m_FogDensity = Clamp01(m_FogDensity);
    m_HaloStrength = Clamp01(m_HaloStrength);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyFog();
    ApplyHaloTexture();
    static Facetlang::FastPropertyName effectTexture("_EffectTexture");
    if (Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault))
        sheet->SetTexture(effectTexture, builtintex::GetWhiteTexture());
    // A per-pixel light of the previous level may have left it on.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DisableLight(0);
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

// Publishes the ambient colour as well as the fog, so ambient changes go through here too. Without
// a sheet nothing is written; the members keep their values for the next call.
void RenderSettings::ApplyFog()
{
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (sheet == nullptr)
        return;
    static Facetlang::FastPropertyName fogColor("_FogColor");
    static Facetlang::FastPropertyName fogStart("_FogStart");
    static Facetlang::FastPropertyName fogEnd("_FogEnd");
    static Facetlang::FastPropertyName fogMode("_FogMode");
    static Facetlang::FastPropertyName fogDensity("_FogDensity");

    sheet->AddCommonColor(Facetlang::kCommonSceneAmbient);
    sheet->SetCommonColor(Facetlang::kCommonSceneAmbient, ToVector(m_AmbientLight));
    sheet->SetVector(fogColor, m_FogColor.GetPtr());
    sheet->SetFloat(fogStart, m_LinearFogStart);
    sheet->SetFloat(fogEnd, m_LinearFogEnd);
    // The sheet takes the mode as a float, so the enum is converted.
    sheet->SetFloat(fogMode, static_cast<float>(m_FogMode));
    sheet->SetFloat(fogDensity, m_FogDensity);
}

void RenderSettings::ApplyHaloTexture()
{
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (sheet == nullptr)
        return;
    static Facetlang::FastPropertyName haloFalloff("_HaloFalloff");
    // Without a halo texture of its own the scene gets the built-in 2D falloff, so clearing the
    // setting replaces the earlier texture in the sheet.
    Texture* texture = m_HaloTexture;
    if (texture == nullptr)
        texture = builtintex::GetFalloffTexture(builtintex::kFalloff2D);
    sheet->SetTexture(haloFalloff, texture);
}

// Visits the Light objects found by type, not m_Lights, so lights that were never added there are
// refreshed as well. The cost grows with the number of lights, on each strength change.
void RenderSettings::ApplyFlareAndHaloStrength()
{
    std::vector<Object*> lights;
    Object::FindObjectsOfType(ClassID(Light), &lights);
    for (Object* object : lights)
    {
        Light* light = static_cast<Light*>(object);
        light->SetupHalo();
        light->SetupFlare();
    }
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog;
    // The flag and the mode must change together: CalcFogFactor tests the flag, while the sheet
    // receives the mode. Switching fog on selects squared exponential fog, not linear.
    m_FogMode = fog ? kFogExp2 : kFogOff;
    SetDirty();
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    SetDirty();
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    SetDirty();
    ApplyFog();
}

void RenderSettings::SetAmbientLight(const ColorRGBAf& color)
{
    m_AmbientLight = color;
    ApplyFog();
    SetDirty();
}

void RenderSettings::SetHaloStrength(float strength)
{
    m_HaloStrength = strength;
    SetDirty();
    ApplyFlareAndHaloStrength();
}

void RenderSettings::SetFlareStrength(float strength)
{
    m_FlareStrength = strength;
    SetDirty();
    ApplyFlareAndHaloStrength();
}

Torvu::Material* RenderSettings::GetSkyboxMaterial() const
{
    return m_SkyboxMaterial;
}

void RenderSettings::SetSkyboxMaterial(Torvu::Material* material)
{
    m_SkyboxMaterial = material;
    SetDirty();
}

Texture2D* RenderSettings::GetHaloTexture() const
{
    return m_HaloTexture;
}

void RenderSettings::SetHaloTexture(Texture2D* texture)
{
    m_HaloTexture = texture;
    SetDirty();
    ApplyHaloTexture();
}

// Nothing needs to be pushed here, since GetDefaultSpotCookie reads the member on each call.
void RenderSettings::SetSpotCookie(Texture2D* texture)
{
    m_SpotCookie = texture;
    SetDirty();
}

// The share of fog at a distance, from 0 (none) towards 1 (fully fogged). With density 0.01,
// distance 50 gives f = 0.5 and about 0.22; distance 100 gives f = 1 and about 0.63. The linear
// start and end play no part.
float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0F;
    const float f = m_FogDensity * distance;
    return 1.0F - std::exp(-(f * f));
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    // Looked up once; the built-in texture lives as long as the process.
    static const PPtr<Texture2D> builtinCookie = FindBuiltinSpotCookie();
    return builtinCookie;
}

void RenderSettings::AddLight(Light& light)
{
    LightInfo info;
    info.bounds = light.GetWorldBoundingBox();
    info.light = &light;
    m_Lights.insert(info);
}

void RenderSettings::RemoveLight(Light& light)
{
    LightInfo key;
    key.light = &light;
    m_Lights.erase(key);
}

// Rewrites the stored bounds in place, which keeps the order intact because bounds are not part of
// the comparison. A light that was not added is ignored.
void RenderSettings::LightHasChanged(Light& light)
{
    LightInfo key;
    key.light = &light;
    LightSet::iterator found = m_Lights.find(key);
    if (found != m_Lights.end())
        found->bounds = light.GetWorldBoundingBox();
}

template<class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog", kSettingMetaFlags);
    // The bool takes a single byte, so the stream is realigned before the colour that follows.
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor", kSettingMetaFlags);
    transfer.Transfer(m_FogDensity, "m_FogDensity", kSettingMetaFlags);
    transfer.Transfer(m_AmbientLight, "m_AmbientLight", kSettingMetaFlags);
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial", kSettingMetaFlags);
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
    // The mode itself is not stored. It is rebuilt from the flag on reading, before AwakeFromLoad
    // publishes it through ApplyFog; writing leaves it untouched.
    if (transfer.IsReading())
        m_FogMode = m_Fog ? kFogExp2 : kFogOff;
}

IMPLEMENT_CLASS(RenderSettings, &RenderSettings::InitializeClass, &RenderSettings::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(RenderSettings)
