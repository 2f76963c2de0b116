#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class AABB;
class Cubemap;
class Texture;
struct RendererNode;
namespace Facetlang
{
class GlobalPropertySheet;
}

// Stored with every light. Only the strength is read by this device; the
// type, resolution and projection travel with the data for other targets.
struct ShadowSettings
{
    DECLARE_SERIALIZE_NO_PPTR(ShadowSettings)

    int m_Type = 0;                 // "m_Type"
    int m_Resolution = -1;          // "m_Resolution"
    float m_Strength = 0.8F;        // "m_Strength"
    int m_Projection = 1;           // "m_Projection"
    float m_ConstantBias = 0.07F;   // "m_ConstantBias", 0 to 10
    float m_ObjectSizeBias = 0.01F; // "m_ObjectSizeBias", 0 to 1
};

// A point, spot or directional light. While enabled and active it sits in the
// render settings' active-light set, from which light selection picks the
// lights of every drawn object. Everything that depends on the light alone
// (textures, their addressing, colours, the world-to-light matrix) is worked
// out once in Precalc, into a property sheet of its own that becomes global
// sheet 1 for the per-pixel passes it lights; per-vertex passes get a
// fixed-function device light instead.
class Light : public Behaviour
{
    REGISTER_DERIVED_CLASS(Light, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum LightType
    {
        kLightSpot = 0,
        kLightDirectional = 1,
        kLightPoint = 2
    };
    enum LightRenderMode
    {
        kRenderAuto = 0,
        kRenderImportant = 1,   // always per-pixel
        kRenderNotImportant = 2 // always per-vertex
    };
    // How a light texture is addressed; see GetMatrix.
    enum RenderTexMode
    {
        kTexModePointCookie = 0,
        kTexModeSpotCubeCookie = 1,
        kTexModeSpotCookie = 2,
        kTexModePointAtten3D = 3,
        kTexModePointAttenPlanar = 4,
        kTexModePointAttenDepth = 5,
        kTexModeSpotAttenAxis = 6,
        kTexModeDirectionalCookie = 7,
        kTexModeNone = 8
    };
    // Indices into kLightKeywords; kNoLightKeyword: none enabled.
    enum LightKeyword
    {
        kKeywordSpot = 0,
        kKeywordDirectional = 1,
        kKeywordDirectionalCookie = 2,
        kKeywordPoint = 3,
        kKeywordPointCookie = 4,
        kKeywordPointNoAtten = 5,
        kLightKeywordCount = 6,
        kNoLightKeyword = 6
    };

    explicit Light(ObjectCreationMode mode);
    // Leaves the active-light set and the halo and flare managers if still
    // registered, and forgets global sheet 1 when it is this light's.
    virtual ~Light();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Reset() override;
    virtual void Activate() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // --- Values. The setters of values that change the lighting store, mark
    // the light changed, bump the version and run Precalc.
    int GetType() const { return m_Type; }
    void SetType(int type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    // Clamped to 0..8.
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    bool GetAttenuate() const { return m_Attenuate; }
    void SetAttenuate(bool attenuate);
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode);
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask);
    bool GetDrawHalo() const { return m_DrawHalo; }
    void SetDrawHalo(bool drawHalo);
    const ShadowSettings& GetShadows() const { return m_Shadows; }
    ShadowSettings& GetShadowsWriteable() { return m_Shadows; }

    Texture* GetCookie() const;
    int GetCookieInstanceID() const { return m_Cookie.GetInstanceID(); }
    void SetCookie(Texture* cookie);
    // The flare asset (class Flare); null while it does not resolve.
    Object* GetFlare() const;
    int GetFlareInstanceID() const { return m_Flare.GetInstanceID(); }
    void SetFlare(Object* flare);

    // Grows with every change that affects lighting.
    int GetLightVersion() const { return m_Version; }
    // Marks the light changed and bumps the version: for values written in
    // place (the shadow settings) and setters that do neither themselves.
    void SetChangedAndBumpVersion()
    {
        SetDirty();
        BumpVersion();
    }

    // --- Derived values
    // Textures a per-pixel pass samples for this light: 0, 1 or 2.
    int GetTextureCount() const;
    float GetImportance() const;
    // Attenuation at a squared distance.
    float Attenuate(float sqrDistance) const;
    static float CalcQuadFac(float range);
    // The light's colour reaching a world position.
    ColorRGBAf CalculateColor(const Vector3f& position) const;
    AABB GetWorldBoundingBox() const;
    // The texture matrix of a light texture addressed by `mode`, for the
    // object-to-light matrix `objectToLight`. False (and `out` untouched) for
    // kTexModeNone.
    bool GetMatrix(int mode, const Matrix4x4f& objectToLight, Matrix4x4f& out) const;

    // --- Set-up
    void Precalc();
    // Before a per-pixel pass of the object in `node`. shadowMap null: no
    // shadow (all three shadow arguments are then ignored).
    void SetupPixelLight(const RendererNode& node, const ColorRGBAf& mainColor, const ColorRGBAf& specColor,
                         Texture* shadowMap, const Matrix4x4f* shadowMatrices, const float* shadowSplits,
                         float shadowFadeDistance, float fade);
    // shadowMatrices: four; shadowSplits: five.
    void SetupShadowCollectLight(Texture& shadowMap, const Matrix4x4f* shadowMatrices, const float* shadowSplits,
                                 float shadowFadeDistance);
    // Programs device light `index` for per-vertex lighting, faded by `fade`.
    void SetupVertexLight(int index, float fade);
    static void ClearVertexLight(int index);
    void SetupHalo();
    void SetupFlare();

    // The cube map made from a 2D spot cookie (cached by the cookie's
    // instance ID); null for a missing cookie or one that is not a Texture2D.
    static Cubemap* CreateCubeCookie(Texture* cookie);
    // Destroys every generated cube cookie.
    static void CleanupGeneratedCubeCookies();

    // --- What Precalc worked out
    Facetlang::GlobalPropertySheet& GetPropertySheet() { return *m_PropertySheet; }
    int GetFirstTextureMode() const { return m_FirstTexMode; }
    int GetSecondTextureMode() const { return m_SecondTexMode; }
    int GetKeywordIndex() const { return m_KeywordIndex; }
    // 0: the device light of a per-pixel pass carries 25 / range² attenuation.
    int GetDeviceAttenuationFlag() const { return m_DeviceAttenuationFlag; }
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }

    // The shader keyword index of each LightKeyword.
    static int GetLightKeyword(int index);
    // The LightKeyword now enabled; kNoLightKeyword when none is.
    static int GetCurrentLightKeyword();
    // Forgets which keyword is enabled (after the keywords were reset).
    static void ResetCurrentLightKeyword();

private:
    void TransformChanged(int changeMask);
    void ChangedLighting();
    void BumpVersion();
    bool IsActiveAndEnabled() const { return GetEnabled() && IsActive(); }
    void DeleteHalo();
    void DeleteFlare();
    uint32_t GetGameObjectLayerMask() const;

    // Serialized fields.
    int m_Type;               // "m_Type"
    ColorRGBAf m_Color;       // "m_Color"
    bool m_Attenuate;         // "m_Attenuate"
    float m_Intensity;        // "m_Intensity"
    float m_Range;            // "m_Range"
    float m_SpotAngle;        // "m_SpotAngle"
    ShadowSettings m_Shadows; // "m_Shadows"
    PPtr<Texture> m_Cookie;   // "m_Cookie"
    bool m_DrawHalo;          // "m_DrawHalo"
    PPtr<Object> m_Flare;     // "m_Flare", stored as "PPtr<Flare>"
    int m_RenderMode;         // "m_RenderMode"
    BitField m_CullingMask;   // "m_CullingMask"

    Facetlang::GlobalPropertySheet* m_PropertySheet;
    int m_FirstTexMode;
    int m_SecondTexMode;
    int m_KeywordIndex;
    int m_DeviceAttenuationFlag;
    int m_HaloHandle;
    int m_FlareHandle;
    int m_Version;
    float m_LastVertexFade;
    Matrix4x4f m_WorldToLight;
    // The spot cookie's cone projection, from m_SpotAngle and m_Range.
    Matrix4x4f m_SpotCookieProjection;
};
