/*
 * Turns a light's stored settings into what shaders, the fixed device lights, halos and flares
 * need. Setters that change the lighting store a value, raise the version and run Precalc, which
 * picks the textures, their matrix modes and the keyword, and fills the light's own property
 * sheet. SetupPixelLight then adds the values that depend on the lit object and makes that sheet
 * the global one, so it relies on an up-to-date Precalc. SetupVertexLight bypasses the sheet and
 * loads a device slot, skipping the work while the slot's tag still holds the light's version. The
 * current keyword and the cache of cube cookies are shared by all lights.
 */
#include "Runtime/Camera/Light.h"

#include <cstring>
#include <map>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxVertexLight.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

using Facetlang::FastPropertyName;
using Facetlang::GlobalPropertySheet;

namespace
{
// Stored with the fields that the light's inspector shows first.
const int kSettingMetaFlags = 0x800;

FastPropertyName kLightTexture0("_LightTexture0");
FastPropertyName kLightTextureB0("_LightTextureB0");
FastPropertyName kWorld2Light0("_World2Light0");
FastPropertyName kLight2World0("_Light2World0");
FastPropertyName kShadowMapTexture("_ShadowMapTexture");
FastPropertyName kLightShadowData("_LightShadowData");
FastPropertyName kLightSplitsNear("_LightSplitsNear");
FastPropertyName kLightSplitsFar("_LightSplitsFar");
FastPropertyName kShadowOffsets[4] = {FastPropertyName("_ShadowOffsets0"), FastPropertyName("_ShadowOffsets1"),
                                      FastPropertyName("_ShadowOffsets2"), FastPropertyName("_ShadowOffsets3")};
// The first name carries no digit, unlike the shadow offsets above, so these names cannot be built
// from the index.
FastPropertyName kWorld2Shadow[4] = {FastPropertyName("_World2Shadow"), FastPropertyName("_World2Shadow1"),
                                     FastPropertyName("_World2Shadow2"), FastPropertyName("_World2Shadow3")};

// Indexed by Light::LightKeyword.
const int kLightKeywords[Light::kLightKeywordCount] = {
    Facetlang::keywords::Create("SPOT"),
    Facetlang::keywords::Create("DIRECTIONAL"),
    Facetlang::keywords::Create("DIRECTIONAL_COOKIE"),
    Facetlang::keywords::Create("POINT"),
    Facetlang::keywords::Create("POINT_COOKIE"),
    Facetlang::keywords::Create("POINT_NOATT"),
};
// Index into kLightKeywords of the keyword that the last SetupPixelLight switched on, not the
// keyword's own number. It is shared by all lights, so that changing from one light to the next
// disables just the previous keyword.
int s_CurrentLightKeyword = Light::kNoLightKeyword;

// Cube maps made from 2D spot cookies, by the cookie's instance ID.
std::map<int, PPtr<Cubemap>> gCubeSpotTextures;

Vector4f ToVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}

// The first texture coordinate becomes the light-space depth.
Matrix4x4f DepthToFirstCoordinate()
{
    // The first row becomes (0, 0, 1, 0) and the others stay as they are: the point (2, 3, 5)
    // turns into (5, 3, 5). A one-dimensional falloff texture can then be looked up by depth.
    Matrix4x4f z;
    z.SetIdentity();
    z.Get(0, 0) = 0.0F;
    z.Get(0, 2) = 1.0F;
    return z;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

// Light space -> the spot cookie's [0, 1] texture square.
Matrix4x4f SpotCookieProjection(float spotAngle, float range)
{
    // Read from right to left: x and y are halved, projected by the cone, then shifted by 0.5. The
    // halving shrinks the projection's -1 to 1 span to a width of one, and the shift moves it to 0
    // to 1, so the cone's axis lands in the middle of the cookie at (0.5, 0.5).
    Matrix4x4f projection;
    projection.SetPerspective(spotAngle, 1.0F, 0.0F, range);
    return Translation(0.5F, 0.5F, 0.0F) * projection * Scaling(-0.5F, -0.5F, 1.0F);
}
} // namespace

// ---------------------------------------------------------------------------
// Stored settings

template<class TransferFunction>
void ShadowSettings::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Type, "m_Type", kSettingMetaFlags);
    transfer.Transfer(m_Resolution, "m_Resolution");
    transfer.Transfer(m_Strength, "m_Strength");
    transfer.Transfer(m_Projection, "m_Projection");
    transfer.Transfer(m_ConstantBias, "m_ConstantBias");
    transfer.Transfer(m_ObjectSizeBias, "m_ObjectSizeBias");
}

// One field list serves each transfer type the template is instantiated with, so they cannot
// disagree on names or order. The Align calls come after single bools, so that the value behind
// them starts at an aligned position again.
template<class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Type, "m_Type", kSettingMetaFlags);
    transfer.Transfer(m_Color, "m_Color", kSettingMetaFlags);
    transfer.Transfer(m_Attenuate, "m_Attenuate");
    transfer.Align();
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", kSettingMetaFlags);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", kSettingMetaFlags);
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", kSettingMetaFlags);
    transfer.Align();
    // Typed as a plain object until the flare asset class exists.
    transfer.TransferWithTypeString(m_Flare, "m_Flare", "PPtr<Flare>");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
}

// ---------------------------------------------------------------------------
// Life cycle

Light::Light(ObjectCreationMode mode)
    : Super(mode)
    , m_Type(kLightPoint)
    , m_Color(1.0F, 1.0F, 1.0F, 1.0F)
    , m_Attenuate(true)
    , m_Intensity(1.0F)
    , m_Range(10.0F)
    , m_SpotAngle(30.0F)
    , m_DrawHalo(false)
    , m_RenderMode(kRenderAuto)
    , m_CullingMask(0xFFFFFFFFu)
    , m_PropertySheet(new GlobalPropertySheet())
    , m_FirstTexMode(kTexModeNone)
    , m_SecondTexMode(kTexModeNone)
    , m_KeywordIndex(kKeywordDirectional)
    , m_DeviceAttenuationFlag(0)
    , m_HaloHandle(0)
    , m_FlareHandle(0)
    , m_Version(0)
    , m_LastVertexFade(-1.0F)
{
    // Identity stands in until the first Precalc can ask a transform. The m_LastVertexFade of -1
    // set above likewise matches no fade of zero or more, so the first SetupVertexLight has to
    // load its slot.
    m_WorldToLight.SetIdentity();
    m_SpotCookieProjection = SpotCookieProjection(m_SpotAngle, m_Range);
    // Registers the common colours and matrices that Precalc and SetupPixelLight write later. Both
    // loops run over a span of enumerators, so a value added to the enum between the two ends is
    // registered here as well.
    for (int i = Facetlang::kCommonLightColor0; i <= Facetlang::kCommonObjectCenterModelLightColor0; i++)
        m_PropertySheet->AddCommonColor(i);
    for (int i = Facetlang::kCommonObject2Light0; i <= Facetlang::kCommonSpotlightProjectionMatrixB0; i++)
        m_PropertySheet->AddCommonMatrix(i);
}

Light::~Light()
{
    // A light destroyed without being deactivated first must not stay behind
    // in the active-light set or the halo and flare managers.
    if (RenderSettings* settings = GetRenderSettings())
        settings->RemoveLight(*this);
    // Both calls do nothing for a handle of 0, so it does not matter that RemoveFromManager may
    // have released the effects before.
    DeleteHalo();
    DeleteFlare();
    // SetupPixelLight leaves this light's sheet registered as the global one after drawing. It has
    // to be withdrawn before the delete, or the next reader would follow a pointer to freed
    // memory.
    if (Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetLight) == m_PropertySheet)
        Facetlang::SetGlobalProperties(Facetlang::kGlobalSheetLight, nullptr);
    delete m_PropertySheet;
}

void Light::InitializeClass()
{
    // From here on a moved transform reaches TransformChanged as a message, with the change mask
    // as its int argument.
    REGISTER_MESSAGE(Light, kTransformChanged, TransformChanged, int);
}

void Light::CleanupClass()
{
}

// Writes the fields directly instead of using the setters, so the version, the property sheet and
// the effects are left alone. Of the derived values just the cone projection is rebuilt here; the
// others follow with the next Precalc.
void Light::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    m_Intensity = 1.0F;
    m_Range = 10.0F;
    m_SpotAngle = 30.0F;
    m_Shadows = ShadowSettings();
    m_Attenuate = true;
    m_DrawHalo = false;
    m_RenderMode = kRenderAuto;
    m_Type = kLightPoint;
    m_Flare = PPtr<Object>();
    m_Cookie = PPtr<Texture>();
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_SpotCookieProjection = SpotCookieProjection(m_SpotAngle, m_Range);
}

// Drops a cookie that does not fit the light's type and brings the numbers into range. A flat
// image on a point light goes, as does a cube map on a spot or directional light; a 256 by 128
// image on a spot light goes too, with an error logged. Fields are changed in place without
// marking the light dirty or raising the version, which is left to the caller.
void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        // Point lights project a cube map; the others a flat image.
        const bool isCubemap = cookie->IsDerivedFrom(ClassID(Cubemap));
        if (m_Type == kLightPoint)
        {
            if (!isCubemap)
                m_Cookie = PPtr<Texture>();
        }
        else if (isCubemap)
        {
            m_Cookie = PPtr<Texture>();
        }
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            m_Cookie = PPtr<Texture>();
            DebugStringToFile("Spotlight cookies must be square (width and height must be equal)", 0,
                              "Runtime/Camera/Light", 191, kError, this);
        }
    }
    if (m_Range < 0.0F)
        m_Range = 0.0F;
    // The projection depends on the tangent of half this angle. At 180 degrees the half angle
    // would be 90, where the tangent has no finite value, and at 0 the cone would have no width.
    m_SpotAngle = Clamp(m_SpotAngle, 1.0F, 179.0F);
    m_Shadows.m_ConstantBias = Clamp(m_Shadows.m_ConstantBias, 0.0F, 10.0F);
    m_Shadows.m_ObjectSizeBias = Clamp(m_Shadows.m_ObjectSizeBias, 0.0F, 1.0F);
    m_SpotCookieProjection = SpotCookieProjection(m_SpotAngle, m_Range);
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading registers the light with its bounds of the moment; a change made
    // in place (a copy, a script) must move its stored bounds and effects.
    if ((mode & kDidLoadFromDisk) == 0 && IsActiveAndEnabled())
    {
        if (RenderSettings* settings = GetRenderSettings())
            settings->LightHasChanged(*this);
        SetupHalo();
        SetupFlare();
    }
    // Runs for each load mode, active or not: the new version makes a device slot loaded from the
    // old values count as outdated, and Precalc rebuilds the sheet from the fields just read.
    BumpVersion();
    Precalc();
}

void Light::Activate()
{
    Super::Activate();
    // TransformChanged skips Precalc while the light is not registered, so the sheet may still
    // hold the matrices of an earlier position; this catches up.
    Precalc();
    BumpVersion();
}

// An unregistered light just gets a new version here. Its matrices, halo and flare wait for
// Activate, which spares the work for lights that nobody draws.
void Light::TransformChanged(int changeMask)
{
    if (IsAddedToManager())
    {
        if (RenderSettings* settings = GetRenderSettings())
            settings->LightHasChanged(*this);
        Precalc();
    }
    BumpVersion();
}

void Light::AddToManager()
{
    // The settings may be missing, in which case the light joins no active set; SetupHalo and
    // SetupFlare make the same check for themselves.
    if (RenderSettings* settings = GetRenderSettings())
        settings->AddLight(*this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    if (RenderSettings* settings = GetRenderSettings())
        settings->RemoveLight(*this);
    DeleteHalo();
    DeleteFlare();
}

// Anything that changes what SetupVertexLight sends to the device must come through here, because
// a slot whose tag holds the current version is reused without being loaded again. The sum is done
// unsigned since overflow of a signed int is undefined.
void Light::BumpVersion()
{
    // Compared for equality only; wrapping around is harmless.
    m_Version = static_cast<int>(static_cast<unsigned>(m_Version) + 1u);
}

// Common tail of the value setters. The new value has to be in its field before this call, because
// Precalc reads the fields, and it refreshes the halo and flare along the way.
void Light::ChangedLighting()
{
    SetDirty();
    BumpVersion();
    Precalc();
}

// ---------------------------------------------------------------------------
// Values

void Light::SetType(int type)
{
    m_Type = type;
    ChangedLighting();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    ChangedLighting();
}

void Light::SetIntensity(float intensity)
{
    // 10 is stored as 8 and -1 as 0.
    m_Intensity = Clamp(intensity, 0.0F, 8.0F);
    ChangedLighting();
}

void Light::SetRange(float range)
{
    m_Range = range;
    ChangedLighting();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    ChangedLighting();
}

void Light::SetAttenuate(bool attenuate)
{
    m_Attenuate = attenuate;
    ChangedLighting();
}

void Light::SetRenderMode(int mode)
{
    // Neither the render mode nor the culling mask below enters the property sheet or a device
    // light, so both setters mark the object dirty without a new version or a Precalc.
    m_RenderMode = mode;
    SetDirty();
}

void Light::SetCullingMask(uint32_t mask)
{
    m_CullingMask.m_Bits = mask;
    SetDirty();
}

void Light::SetDrawHalo(bool drawHalo)
{
    m_DrawHalo = drawHalo;
    SetDirty();
    // Adds, updates or removes the halo at once, depending on the new flag and on whether the
    // light is active.
    SetupHalo();
}

Texture* Light::GetCookie() const
{
    return m_Cookie;
}

void Light::SetCookie(Texture* cookie)
{
    // Compares instance IDs rather than pointers, with 0 for no cookie, so setting the same cookie
    // again costs nothing and the stored reference need not be resolved.
    const int instanceID = cookie != nullptr ? cookie->GetInstanceID() : 0;
    if (m_Cookie.GetInstanceID() == instanceID)
        return;
    m_Cookie = PPtr<Texture>(instanceID);
    SetDirty();
    BumpVersion();
    // Must run before Precalc: it may take the new cookie away again, for example a flat image
    // given to a point light, and Precalc would otherwise pick textures and a keyword for a cookie
    // the light does not keep.
    CheckConsistency();
    Precalc();
}

Object* Light::GetFlare() const
{
    // The field is typed as a plain object, so the wanted class is passed along with the ID.
    return ResolveObjectReference(m_Flare.GetInstanceID(), ClassID(Flare));
}

void Light::SetFlare(Object* flare)
{
    const int instanceID = flare != nullptr ? flare->GetInstanceID() : 0;
    if (m_Flare.GetInstanceID() == instanceID)
        return;
    m_Flare = PPtr<Object>(instanceID);
    SetDirty();
    // The flare is not part of the sheet or of a device light, hence no version change and no
    // Precalc. An inactive light gets its flare when AddToManager runs.
    if (IsActiveAndEnabled())
        SetupFlare();
}

// ---------------------------------------------------------------------------
// Derived values

int Light::GetTextureCount() const
{
    // Precalc sets the second mode only together with a first one, so checking them in this order
    // is enough. A plain directional light gives 0, a point light with a cookie 1, and a spot
    // light 2.
    if (m_FirstTexMode == kTexModeNone)
        return 0;
    if (m_SecondTexMode == kTexModeNone)
        return 1;
    return 2;
}

float Light::GetImportance() const
{
    // Ranks lights against each other: a spot light or one with a cookie gives 2.0, a plain
    // directional light 1.4 and a plain point light 1.0. A spot light's own cookie makes no
    // difference, as it projects one in either case when a default is available.
    switch (m_Type)
    {
    case kLightDirectional: return GetCookie() != nullptr ? 2.0F : 1.4F;
    case kLightPoint: return GetCookie() != nullptr ? 2.0F : 1.0F;
    case kLightSpot: return 2.0F;
    default: return 1.0F;
    }
}

// Scales the falloff 1 / (1 + factor * distance squared) to the range. For a range of 10 the
// factor is 0.25: at distance 2 half the light is left, and at distance 10 it is 1 / 26, about 4
// percent. The light never quite reaches zero at its range.
float Light::CalcQuadFac(float range)
{
    return 25.0F / (range * range);
}

// Takes the squared distance, which saves callers a square root.
float Light::Attenuate(float sqrDistance) const
{
    if (!m_Attenuate)
        return 1.0F;
    return 1.0F / (1.0F + CalcQuadFac(m_Range) * sqrDistance);
}

// Estimates the light arriving at a world position on the processor. A spot light is treated like
// a point light here: its cone and direction play no part. Alpha is scaled along with the colour
// channels, and an unknown type gives zero in all four.
ColorRGBAf Light::CalculateColor(const Vector3f& position) const
{
    switch (m_Type)
    {
    case kLightDirectional: return m_Color * m_Intensity;
    case kLightPoint:
    case kLightSpot:
    {
        const Transform* transform = QueryComponent<Transform>();
        const Vector3f lightPosition = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        return m_Color * m_Intensity * Attenuate(SqrMagnitude(position - lightPosition));
    }
    default: return ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    }
}

// The second argument is the half size, so a light of range 10 gets a box 20 units wide. A spot
// light uses the full box around its position whatever its angle and direction, and a directional
// light gets a huge fixed box around the origin, as its position has no influence.
AABB Light::GetWorldBoundingBox() const
{
    if (m_Type == kLightDirectional)
        return AABB(Vector3f(0, 0, 0), Vector3f(1000000.0F, 1000000.0F, 1000000.0F));
    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    if (m_Type == kLightPoint || m_Type == kLightSpot)
        return AABB(position, Vector3f(m_Range, m_Range, m_Range));
    // Light selection skips other types; they reach nothing.
    return AABB(position, Vector3f(0, 0, 0));
}

// Builds the matrix from object space through light space to texture coordinates for one texture
// mode. A mode without a matrix, such as kTexModeNone, returns false and leaves `out` untouched,
// so callers must check the result before using it.
bool Light::GetMatrix(int mode, const Matrix4x4f& objectToLight, Matrix4x4f& out) const
{
    Matrix4x4f texture;
    switch (mode)
    {
    case kTexModePointCookie:
    case kTexModeSpotCubeCookie: texture.SetIdentity(); break;
    case kTexModeSpotCookie: texture = m_SpotCookieProjection; break;
    case kTexModePointAtten3D:
    {
        // Maps the range to the texture's 0 to 1 in each axis. With a range of 10, s is 0.05: a
        // light-space x of -10 becomes 0, the light's centre 0.5 and +10 becomes 1.
        const float s = 0.5F / m_Range;
        texture = Translation(0.5F, 0.5F, 0.5F) * Scaling(s, s, s);
        break;
    }
    case kTexModePointAttenPlanar:
    {
        // Same mapping for x and y, with the depth flattened to 0. The depth is covered by the
        // second texture through kTexModePointAttenDepth.
        const float s = 0.5F / m_Range;
        texture = Translation(0.5F, 0.5F, 0.0F) * Scaling(s, s, 0.0F);
        break;
    }
    case kTexModePointAttenDepth:
    {
        // Scales and shifts first and moves the depth to the first coordinate last. With a range
        // of 10, a depth of 5 becomes 0.25, then 0.75, which is the coordinate looked up.
        const float s = 0.5F / m_Range;
        texture = DepthToFirstCoordinate() * Translation(0.5F, 0.5F, 0.5F) * Scaling(s, s, s);
        break;
    }
    case kTexModeSpotAttenAxis:
    {
        // No shift by one half here: a spot light shines towards +Z only, so depths from 0 to the
        // range already cover 0 to 1. With a range of 10, a depth of 5 is looked up at 0.5.
        const float t = 1.0F / m_Range;
        texture = DepthToFirstCoordinate() * Scaling(t, t, t);
        break;
    }
    case kTexModeDirectionalCookie:
    {
        // A directional light has no cone, so its spot angle serves as the cookie's size: the
        // image covers that many units to either side of the light. At 30, x = -30 gives 0 and x =
        // 30 gives 1, which makes one image 60 units wide.
        const float c = 0.5F / m_SpotAngle;
        texture = Translation(0.5F, 0.5F, 0.0F) * Scaling(c, c, 0.0F);
        break;
    }
    default: return false;
    }
    out = texture * objectToLight;
    return true;
}

// ---------------------------------------------------------------------------
// Set-up

void Light::Precalc()
{
    // The cone's projection depends on the light alone; built here once
    // instead of for every lit object.
    m_SpotCookieProjection = SpotCookieProjection(m_SpotAngle, m_Range);

    // The matrices without scale keep a scaled game object from stretching the light's range and
    // cookie. A light without a transform counts as sitting at the origin without rotation.
    const Transform* transform = QueryComponent<Transform>();
    Matrix4x4f lightToWorld;
    if (transform != nullptr)
    {
        m_WorldToLight = transform->GetWorldToLocalMatrixNoScale();
        lightToWorld = transform->GetLocalToWorldMatrixNoScale();
    }
    else
    {
        m_WorldToLight.SetIdentity();
        lightToWorld.SetIdentity();
    }

    RenderSettings* settings = GetRenderSettings();
    Texture* white = builtintex::GetWhiteTexture();
    Texture* cookie = GetCookie();
    // White in both slots is the starting point, so a type that uses fewer textures also replaces
    // whatever an earlier type or cookie left in the sheet.
    Texture* first = white;
    Texture* second = white;
    m_FirstTexMode = kTexModeNone;
    m_SecondTexMode = kTexModeNone;
    // Reads the other way round from what one might expect: 0 makes SetupPixelLight give the
    // device light a distance falloff, while 1 means that a texture supplies it or that there is
    // none.
    m_DeviceAttenuationFlag = 1;
    switch (m_Type)
    {
    case kLightDirectional:
        if (cookie != nullptr)
        {
            first = cookie;
            m_FirstTexMode = kTexModeDirectionalCookie;
            m_KeywordIndex = kKeywordDirectionalCookie;
        }
        else
        {
            m_KeywordIndex = kKeywordDirectional;
        }
        break;
    case kLightPoint:
        if (cookie != nullptr)
        {
            first = cookie;
            m_FirstTexMode = kTexModePointCookie;
            m_KeywordIndex = kKeywordPointCookie;
            // The cube map carries no falloff: the device light supplies it.
            m_DeviceAttenuationFlag = m_Attenuate ? 0 : 1;
        }
        else if (m_Attenuate)
        {
            // One volume texture can hold the falloff in all directions. Without volume textures
            // it is split into a flat texture for x and y and a one-dimensional one for the depth,
            // which takes up both texture slots.
            if (gGraphicsCaps.supports[GraphicsCaps::kSupportVolumeTextures])
            {
                first = builtintex::GetFalloffTexture(builtintex::kFalloff3D);
                m_FirstTexMode = kTexModePointAtten3D;
            }
            else
            {
                first = builtintex::GetFalloffTexture(builtintex::kFalloff2D);
                m_FirstTexMode = kTexModePointAttenPlanar;
                second = builtintex::GetFalloffTexture(builtintex::kFalloff1D);
                m_SecondTexMode = kTexModePointAttenDepth;
            }
            m_KeywordIndex = kKeywordPoint;
        }
        else
        {
            // Both slots stay white and the flag stays 1, so neither a texture nor the device
            // light adds a falloff.
            m_KeywordIndex = kKeywordPointNoAtten;
        }
        break;
    case kLightSpot:
        // The light's own cookie comes first, then the level's default. Without either, `first`
        // stays null and is passed on as such.
        first = cookie;
        if (first == nullptr && settings != nullptr)
            first = settings->GetDefaultSpotCookie();
        m_FirstTexMode = kTexModeSpotCookie;
        // A cube map is looked up by direction, which is why GetMatrix uses the identity for this
        // mode instead of the cone projection.
        if (gGraphicsCaps.usesCubeSpotCookies)
        {
            first = CreateCubeCookie(first);
            m_FirstTexMode = kTexModeSpotCubeCookie;
        }
        // The second slot is taken even when the light does not attenuate; a different texture is
        // chosen then, and the mode and keyword stay the same.
        second = builtintex::GetSpotFalloffTexture(m_Attenuate ? builtintex::kSpotFalloffAttenuated
                                                               : builtintex::kSpotFalloffNoAttenuation);
        m_SecondTexMode = kTexModeSpotAttenAxis;
        m_KeywordIndex = kKeywordSpot;
        break;
    default:
        // An unknown type samples nothing and keeps the keyword it had.
        break;
    }

    GlobalPropertySheet& sheet = *m_PropertySheet;
    // The texture coordinates are generated from object-space positions. The matching matrices
    // therefore differ for each lit object and are set in SetupPixelLight, not here.
    if (Facetlang::TexEnv* texEnv = sheet.SetTexture(kLightTexture0, first))
        texEnv->SetTexGen(kTexGenObject);
    if (Facetlang::TexEnv* texEnv = sheet.SetTexture(kLightTextureB0, second))
        texEnv->SetTexGen(kTexGenObject);

    const ColorRGBAf color = m_Color * m_Intensity;
    sheet.SetCommonColor(Facetlang::kCommonLightColor0, ToVector(color));
    // Without render settings there is no scene ambient to add.
    const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 0);
    // Stores light plus ambient so that adding the fourth component back to each channel restores
    // the sum. A white light of 1 with a grey ambient of 0.2 gives a luminance of 0.2 and the
    // vector (1, 1, 1, 0.2), which adds up to 1.2 per channel.
    const float luminance = 0.3F * ambient.r + 0.59F * ambient.g + 0.11F * ambient.b;
    sheet.SetCommonColor(Facetlang::kCommonLightHackedDiffuse0,
                         Vector4f(color.r + ambient.r - luminance, color.g + ambient.g - luminance,
                                  color.b + ambient.b - luminance, luminance));
    sheet.SetMatrix(kWorld2Light0, m_WorldToLight);
    sheet.SetMatrix(kLight2World0, lightToWorld);

    // Halo and flare depend on the colour, intensity, position and range, which are the values
    // whose changes lead here. Neither call may run Precalc itself, as that would recurse.
    SetupHalo();
    SetupFlare();
}

// Prepares this light for drawing one object. The texture modes, textures, keyword index and
// m_WorldToLight must come from a current Precalc; the rest is worked out for the given node.
// `fade` scales the light's colour, and the shadow arguments may be null for an object without
// shadows.
void Light::SetupPixelLight(const RendererNode& node, const ColorRGBAf& mainColor, const ColorRGBAf& specColor,
                            Texture* shadowMap, const Matrix4x4f* shadowMatrices, const float* shadowSplits,
                            float shadowFadeDistance, float fade)
{
    GlobalPropertySheet& sheet = *m_PropertySheet;

    Matrix4x4f objectToWorld;
    // The slot's matrix is at hand without a virtual call, so it is preferred; the renderer is
    // asked only for a node without a slot.
    if (node.slot != nullptr)
        objectToWorld = node.slot->objectMatrix;
    else if (node.renderer != nullptr)
        node.renderer->GetObjectToWorldMatrix(objectToWorld);
    else
        objectToWorld.SetIdentity();
    const Matrix4x4f objectToLight = m_WorldToLight * objectToWorld;
    sheet.SetCommonMatrix(Facetlang::kCommonObject2Light0, objectToLight);

    // The material's colours are multiplied in here, so shaders read finished products instead of
    // multiplying for each vertex or pixel.
    const ColorRGBAf lightColor = m_Color * m_Intensity * fade;
    sheet.SetCommonColor(Facetlang::kCommonModelLightColor0, ToVector(lightColor * mainColor));
    sheet.SetCommonColor(Facetlang::kCommonSpecularLightColor0, ToVector(lightColor * specColor));

    if (shadowMap != nullptr && shadowMatrices != nullptr)
        SetupShadowCollectLight(*shadowMap, shadowMatrices, shadowSplits, shadowFadeDistance);

    const Transform* transform = QueryComponent<Transform>();
    // A full inverse is needed because the object's matrix may contain a scale.
    Matrix4x4f worldToObject = objectToWorld;
    worldToObject.Invert_Full();
    if (m_Type == kLightDirectional)
    {
        // Points towards the light, against its +Z axis. The fourth component 0 marks a direction,
        // which a translation leaves alone; the other types store a position with a 1 there.
        const Vector3f toLight =
            transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, -1)) : Vector3f(0, 0, -1);
        sheet.SetCommonColor(Facetlang::kCommonObjectSpaceLightPos0,
                             Vector4f(worldToObject.MultiplyVector3(toLight), 0.0F));
    }
    else
    {
        const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
        sheet.SetCommonColor(Facetlang::kCommonObjectSpaceLightPos0,
                             Vector4f(worldToObject.MultiplyPoint3(position), 1.0F));
    }

    Matrix4x4f textureMatrix;
    // When a mode has no matrix the previous one stays in the sheet. This does no harm to a light
    // without textures, as its slots hold plain white.
    if (GetMatrix(m_FirstTexMode, objectToLight, textureMatrix))
    {
        if (Facetlang::TexEnv* texEnv = sheet.GetTexEnv(kLightTexture0))
            texEnv->SetTextureMatrix(textureMatrix);
        sheet.SetCommonMatrix(Facetlang::kCommonSpotlightProjectionMatrix0, textureMatrix);
    }
    if (GetMatrix(m_SecondTexMode, objectToLight, textureMatrix))
    {
        if (Facetlang::TexEnv* texEnv = sheet.GetTexEnv(kLightTextureB0))
            texEnv->SetTextureMatrix(textureMatrix);
        sheet.SetCommonMatrix(Facetlang::kCommonSpotlightProjectionMatrixB0, textureMatrix);
    }

    // Exactly one light keyword is meant to be on, so the previous light's is switched off before
    // this one's goes on. Consecutive draws with the same kind of light skip both calls. The range
    // checks guard the table lookups.
    if (s_CurrentLightKeyword != m_KeywordIndex)
    {
        if (s_CurrentLightKeyword >= 0 && s_CurrentLightKeyword < kLightKeywordCount)
            Facetlang::keywords::Disable(kLightKeywords[s_CurrentLightKeyword]);
        if (m_KeywordIndex >= 0 && m_KeywordIndex < kLightKeywordCount)
            Facetlang::keywords::Enable(kLightKeywords[m_KeywordIndex]);
        s_CurrentLightKeyword = m_KeywordIndex;
    }

    if (GfxDevice* device = GetGfxDevicePtr())
    {
        // Uses device slot 0 and so overwrites a vertex light there. As the device clears a
        // changed slot's tag, that vertex light is loaded again when its turn comes.
        GfxVertexLight deviceLight;
        if (m_Type == kLightDirectional)
        {
            // Along the light's +Z this time: the device light gets the direction the light shines
            // in, the opposite of the vector stored in the sheet above.
            const Vector3f direction =
                transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
            deviceLight.position = Vector4f(direction, 0.0F);
        }
        else
        {
            const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
            deviceLight.position = Vector4f(position, 1.0F);
        }
        deviceLight.spotDirection = Vector4f(1.0F, 0.0F, 0.0F, 0.0F);
        deviceLight.color = lightColor;
        deviceLight.range = m_Range;
        // The device supplies the falloff just for a point light with a cookie. For the others it
        // stays 0, otherwise the light would fall off twice, once here and once through the
        // textures.
        deviceLight.quadAtten = m_DeviceAttenuationFlag == 0 ? CalcQuadFac(m_Range) : 0.0F;
        // Also for spot lights: their cone comes from the cookie and falloff textures, not from
        // the device.
        deviceLight.spotAngle = -1.0F;
        device->SetLight(0, deviceLight, false);
        device->EnableLight(0);
    }

    // The attenuated colour at the object's origin, one value for the whole object. It is worked
    // out from the world position in the matrix, not from the centre of the bounds.
    sheet.SetCommonColor(Facetlang::kCommonObjectCenterModelLightColor0,
                         ToVector(CalculateColor(objectToWorld.GetPosition()) * fade));
    // The global entry is a pointer to this sheet, not a copy, which is why the destructor
    // withdraws it.
    Facetlang::SetGlobalProperties(Facetlang::kGlobalSheetLight, m_PropertySheet);
}

void Light::SetupShadowCollectLight(Texture& shadowMap, const Matrix4x4f* shadowMatrices, const float* shadowSplits,
                                    float shadowFadeDistance)
{
    GlobalPropertySheet& sheet = *m_PropertySheet;
    // Reads four matrices in any case, so the caller's array needs four entries even when fewer
    // splits are in use.
    for (int i = 0; i < 4; i++)
        sheet.SetMatrix(kWorld2Shadow[i], shadowMatrices[i]);
    sheet.SetTexture(kShadowMapTexture, &shadowMap);
    const float distance = shadowFadeDistance;
    // The last two values form the fade-out ramp depth * z + w, which is 0 at 80 percent of the
    // distance and 1 at its end. For a distance of 100 they are 0.05 and -4: depth 80 gives 0, 90
    // gives 0.5 and 100 gives 1. The first value is the light left in full shadow, 0.2 for a
    // strength of 0.8. The distance is a divisor and must not be 0.
    sheet.SetVector(kLightShadowData, 1.0F - m_Shadows.m_Strength, 1.0F / distance, 1.0F / (0.2F * distance),
                    -(0.8F * distance) / (0.2F * distance));
    // Half a texel in each direction, 0.5 / 1024 for a map 1024 wide. The four offsets are the
    // corners of a square one texel wide around the sampled point.
    const float u = 0.5F / static_cast<float>(shadowMap.GetDataWidth());
    const float v = 0.5F / static_cast<float>(shadowMap.GetDataHeight());
    sheet.SetVector(kShadowOffsets[0], -u, -v, 0.0F, 0.0F);
    sheet.SetVector(kShadowOffsets[1], u, -v, 0.0F, 0.0F);
    sheet.SetVector(kShadowOffsets[2], -u, v, 0.0F, 0.0F);
    sheet.SetVector(kShadowOffsets[3], u, v, 0.0F, 0.0F);
    if (shadowSplits != nullptr)
    {
        // Near and far borders share one array, since each split ends where the next begins.
        // Borders 0, 10, 25, 50, 100 give near values 0, 10, 25, 50 and far values 10, 25, 50,
        // 100, so five entries are needed.
        sheet.SetVector(kLightSplitsNear, shadowSplits);
        sheet.SetVector(kLightSplitsFar, shadowSplits + 1);
    }
    Facetlang::SetGlobalProperties(Facetlang::kGlobalSheetLight, m_PropertySheet);
}

void Light::SetupVertexLight(int index, float fade)
{
    AssertReturnMsg(index >= 0 && index < kMaxSupportedVertexLights, "Vertex light slot out of range");
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;

    // The device clears a slot's tag whenever the slot changes, so an equal
    // tag means the slot still holds exactly this light.
    GfxDevice::StateTag& tag = device->GetLightTag(index);
    // The fade is compared on its own because it is a caller's argument and does not raise the
    // version. On a match the slot is merely enabled, as ClearVertexLight may have switched it
    // off.
    if (tag.identity == GetInstanceID() && tag.version == m_Version && fade == m_LastVertexFade)
    {
        device->EnableLight(index);
        return;
    }

    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f forward =
        transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);

    // Starts out as a light without cone or falloff; the cases below override what their type
    // needs. A spot angle of -1 stands for no cone.
    GfxVertexLight deviceLight;
    deviceLight.spotDirection = Vector4f(1.0F, 0.0F, 0.0F, 0.0F);
    deviceLight.spotAngle = -1.0F;
    deviceLight.quadAtten = 0.0F;
    switch (m_Type)
    {
    case kLightDirectional: deviceLight.position = Vector4f(forward, 0.0F); break;
    case kLightPoint:
        deviceLight.position = Vector4f(position, 1.0F);
        deviceLight.quadAtten = m_Attenuate ? CalcQuadFac(m_Range) : 0.0F;
        break;
    case kLightSpot:
        deviceLight.position = Vector4f(position, 1.0F);
        deviceLight.quadAtten = m_Attenuate ? CalcQuadFac(m_Range) : 0.0F;
        deviceLight.spotDirection = Vector4f(forward, 0.0F);
        deviceLight.spotAngle = m_SpotAngle;
        break;
    default:
        DebugStringToFile("Unsupported light type", 0, "Runtime/Camera/Light", 711, kError, this);
        // Lights the object evenly from where the light is, without falloff.
        deviceLight.position = Vector4f(position, 1.0F);
        break;
    }
    deviceLight.color = m_Color * m_Intensity * fade;
    deviceLight.range = m_Range;

    device->EnableLight(index);
    device->SetLight(index, deviceLight, false);
    // The tag is written after SetLight, which clears it; the other way round the slot would never
    // be recognised and would be loaded on each call. The tag is a reference, so this writes into
    // the device's own record.
    tag.identity = GetInstanceID();
    tag.version = m_Version;
    m_LastVertexFade = fade;
}

void Light::ClearVertexLight(int index)
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DisableLight(index);
}

// A light in layer 3 gives 8. Without a game object or with a layer outside 0 to 31 the mask is
// empty.
uint32_t Light::GetGameObjectLayerMask() const
{
    const Torvu::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return 0;
    const int layer = gameObject->GetLayer();
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}

void Light::SetupHalo()
{
    RenderSettings* settings = GetRenderSettings();
    CameraEffects& effects = GetService<CameraEffects>();
    // Checked before the settings, so an unwanted halo is removed even when no render settings
    // exist.
    if (!m_DrawHalo || !IsActiveAndEnabled())
    {
        DeleteHalo();
        return;
    }
    // Halos are drawn by the level's halo manager; without it or the level's
    // strength there is nothing to show.
    if (settings == nullptr)
        return;
    // The handle is kept between calls, so repeated set-ups update one halo instead of adding
    // more. AddHalo may fail and give 0, and the next call then tries again.
    if (m_HaloHandle == 0)
        m_HaloHandle = effects.AddHalo();
    if (m_HaloHandle == 0)
        return;
    const float strength = settings->GetHaloStrength();
    // The light's alpha dims the halo's colour along with strength and intensity: 0.5, 1 and an
    // alpha of 0.5 give a scale of 0.25. The size depends on strength and range alone, so strength
    // 0.5 and range 10 give 5.
    const float scale = strength * m_Intensity * m_Color.a;
    const ColorRGBAf color(m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale);
    const Transform* transform = QueryComponent<Transform>();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    effects.UpdateHalo(m_HaloHandle, position, ColorRGBA32(color), strength * m_Range, GetGameObjectLayerMask());
}

void Light::SetupFlare()
{
    RenderSettings* settings = GetRenderSettings();
    CameraEffects& effects = GetService<CameraEffects>();
    Object* flare = GetFlare();
    // A flare that no longer resolves counts as none, so its handle is given back here as well.
    if (flare == nullptr || !IsActiveAndEnabled())
    {
        DeleteFlare();
        return;
    }
    if (settings == nullptr)
        return;
    if (m_FlareHandle == 0)
        m_FlareHandle = effects.AddFlare();
    if (m_FlareHandle == 0)
        return;
    const Transform* transform = QueryComponent<Transform>();
    const bool directional = m_Type == kLightDirectional;
    // Holds a direction for a directional light and a world position for the others; the flag
    // passed to UpdateFlare tells which.
    Vector3f where(0, 0, 0);
    if (directional)
        where = transform != nullptr ? transform->TransformDirection(Vector3f(0, 0, 1)) : Vector3f(0, 0, 1);
    else if (transform != nullptr)
        where = transform->GetPosition();
    effects.UpdateFlare(m_FlareHandle, *flare, where, directional, settings->GetFlareStrength(),
                        ColorRGBA32(m_Color * m_Intensity), GetGameObjectLayerMask());
}

void Light::DeleteHalo()
{
    if (m_HaloHandle == 0)
        return;
    GetService<CameraEffects>().DeleteHalo(m_HaloHandle);
    // Clearing the handle makes a second call harmless and lets SetupHalo add a new halo later.
    m_HaloHandle = 0;
}

void Light::DeleteFlare()
{
    if (m_FlareHandle == 0)
        return;
    GetService<CameraEffects>().DeleteFlare(m_FlareHandle);
    m_FlareHandle = 0;
}

// ---------------------------------------------------------------------------
// Cube cookies and keywords

Cubemap* Light::CreateCubeCookie(Texture* cookie)
{
    // Returns the cube for a flat cookie, building it on first use. The cache goes by the cookie's
    // instance ID, so lights sharing a cookie share one cube, and a cached cube is not refreshed
    // when the cookie's pixels change later.
    if (cookie == nullptr || !cookie->IsDerivedFrom(ClassID(Texture2D)))
        return nullptr;
    Texture2D& source = static_cast<Texture2D&>(*cookie);
    std::map<int, PPtr<Cubemap>>::const_iterator cached = gCubeSpotTextures.find(source.GetInstanceID());
    if (cached != gCubeSpotTextures.end())
    {
        // The entry holds a reference that may no longer resolve; the cube is then built again and
        // the entry overwritten at the end.
        if (Cubemap* cube = cached->second)
            return cube;
    }

    const int size = source.GetDataWidth();
    const int format = source.GetTextureFormat();
    // Faces are square: a cookie of another shape has no face to copy into.
    if (size <= 0 || source.GetDataHeight() != size)
        return nullptr;
    Cubemap* cube = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    // The cube is generated at run time, so it must not show up or be saved with the level.
    cube->SetHideFlags(kHideAndDontSave);
    if (!cube->InitTexture(size, size, format, 0, 6))
    {
        // No cache entry refers to this cube yet, so nothing else would free it.
        DestroyObject(cube);
        return nullptr;
    }
    // One level per face: a face's bytes are one complete image of the cube.
    const int faceBytes = cube->GetCompleteImageSize();
    // Only one face receives an image below; the other five keep these zero bytes.
    for (int face = 0; face < 6; face++)
    {
        if (uint8_t* pixels = cube->GetRawImageData(face))
            std::memset(pixels, 0, static_cast<size_t>(faceBytes));
    }
    // The spot looks down +Z: its image goes on that face only.
    const uint8_t* image = source.GetRawImageData(0);
    // In the usual face order +X, -X, +Y, -Y, +Z, -Z, index 4 is +Z.
    uint8_t* front = cube->GetRawImageData(4);
    // The size check prevents reading past the end of the cookie's data. Without readable pixels
    // the front face stays zero too, and the cube is still cached.
    if (image != nullptr && front != nullptr && faceBytes <= source.GetCompleteImageSize())
        std::memcpy(front, image, static_cast<size_t>(faceBytes));
    cube->UpdateImageDataDontTouchMipmap();
    gCubeSpotTextures[source.GetInstanceID()] = PPtr<Cubemap>(cube->GetInstanceID());
    return cube;
}

void Light::CleanupGeneratedCubeCookies()
{
    for (std::map<int, PPtr<Cubemap>>::const_iterator i = gCubeSpotTextures.begin(); i != gCubeSpotTextures.end(); ++i)
    {
        // Cubes that are already gone are skipped. After the map is emptied, the next Precalc that
        // needs a cube cookie builds it again.
        if (Object* cube = Object::IDToPointer(i->second.GetInstanceID()))
            DestroyObject(cube);
    }
    gCubeSpotTextures.clear();
}

// Translates a LightKeyword index into the number the keyword got at start-up; an index out of
// range gives -1.
int Light::GetLightKeyword(int index)
{
    AssertReturnMsg(index >= 0 && index < kLightKeywordCount, "Light keyword index out of range", -1);
    return kLightKeywords[index];
}

int Light::GetCurrentLightKeyword()
{
    return s_CurrentLightKeyword;
}

// Forgets the keyword without disabling it. The next SetupPixelLight then switches its own keyword
// on and none off, so this belongs where the keywords themselves are being reset.
void Light::ResetCurrentLightKeyword()
{
    s_CurrentLightKeyword = kNoLightKeyword;
}

IMPLEMENT_CLASS(Light, &Light::InitializeClass, &Light::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Light)
