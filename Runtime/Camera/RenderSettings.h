#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Light;
class Matrix4x4f;
class Texture2D;
struct RendererNode;
namespace Torvu
{
class Material;
}

// A growable byte block handed out front to back. Growing moves the bytes, so
// addresses handed out earlier become invalid: callers keep byte offsets and
// turn them into addresses again after every Allocate.
class DumbMemoryBlock
{
public:
    explicit DumbMemoryBlock(size_t capacity = 0);
    ~DumbMemoryBlock();
    DumbMemoryBlock(const DumbMemoryBlock&) = delete;
    DumbMemoryBlock& operator=(const DumbMemoryBlock&) = delete;

    // The address at the used size, which grows by `bytes`. When the block is
    // too small it grows to twice its capacity, or to twice the needed size
    // when that is still too small.
    void* Allocate(size_t bytes)
    {
        // The used size never exceeds the capacity.
        if (bytes <= m_Capacity - m_Used)
        {
            uint8_t* result = m_Data + m_Used;
            m_Used += bytes;
            return result;
        }
        return AllocateGrowing(bytes);
    }
    template<class T>
    T* Allocate()
    {
        return static_cast<T*>(Allocate(sizeof(T)));
    }

    size_t GetUsedSize() const { return m_Used; }
    size_t GetCapacity() const { return m_Capacity; }
    // Rewinds (or re-extends within the capacity) the used size; a size
    // beyond the capacity is clamped to it.
    void SetUsedSize(size_t used);
    void Reset() { m_Used = 0; }

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    template<class T>
    T* GetPointer(size_t offset)
    {
        return reinterpret_cast<T*>(m_Data + offset);
    }
    template<class T>
    const T* GetPointer(size_t offset) const
    {
        return reinterpret_cast<const T*>(m_Data + offset);
    }

private:
    void* AllocateGrowing(size_t bytes);
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Used;
};

// One light that reaches an object, as light selection ranks it.
struct SortableLight
{
    enum SortClass
    {
        kSortAlwaysPixel = 0,
        kSortAutomatic = 1,
        kSortAlwaysVertex = 2
    };
    enum Kind
    {
        kPixelLight = 0,
        kVertexLight = 1
    };

    Light* light;
    int sortClass; // SortClass, from the light's render mode
    int kind;      // Kind; set by ClassifyLights
    float score;   // brightness x the light's importance
    // The brightness after CullLights; ClassifyLights turns it into the
    // light's weight (fade) in the kind it is listed as.
    float weight;

    // Lower sort class first; within a class, higher score first.
    bool operator<(const SortableLight& other) const
    {
        if (sortClass != other.sortClass)
            return sortClass < other.sortClass;
        return score > other.score;
    }
};

// An object's lights, as ClassifyLights appends them to a DumbMemoryBlock:
// this header, then the pixel entries, then the vertex entries.
struct SortableLights
{
    // Weighted sum of the colours of the lights folded into the ambient.
    ColorRGBAf objectLight;
    int pixelLightCount;
    int vertexLightCount;

    // The entries right after the header.
    SortableLight* GetLights() { return reinterpret_cast<SortableLight*>(this + 1); }
    const SortableLight* GetLights() const { return reinterpret_cast<const SortableLight*>(this + 1); }

    // Adds the light's colour at `position`, scaled by the entry's weight.
    void AddObjectLight(SortableLight& light, const Vector3f& position);
};

// The level's scene-wide rendering values: fog, ambient light, halo and flare
// strength, the skybox material, the halo falloff texture and the default spot
// cookie. The values reach the shaders through global property sheet 0, at
// load and after each setter. Also keeps the set of active lights, which
// lights join and leave as they are enabled and disabled.
class RenderSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(RenderSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // An active light and its world bounds, ordered by the light's address.
    struct LightInfo
    {
        mutable AABB bounds;
        Light* light;

        bool operator<(const LightInfo& other) const;
    };
    typedef std::set<LightInfo> LightSet;

    // What light selection reads of an active light, taken once for a run
    // of objects during which no light changes (one build of a render
    // queue). colorTimesIntensity is the light's colour × intensity.
    struct LightSnapshot
    {
        AABB bounds;
        Light* light;
        ColorRGBAf colorTimesIntensity;
        Vector3f position;
        uint32_t cullingMask;
        int type;
        int sortClass;
        float range;
        float importance;
    };
    typedef std::vector<LightSnapshot> LightSnapshots;

    enum
    {
        kFogOff = 0,
        kFogExp2 = 3
    };

    explicit RenderSettings(ObjectCreationMode mode);
    virtual ~RenderSettings();

    // Accepts files that stored the ambient colour as "m_Ambient" and makes
    // the built-in textures.
    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Reset() override;

    // Global sheet 0: ambient and fog values.
    void ApplyFog();
    // "_HaloFalloff": the halo texture, else the built-in planar falloff.
    void ApplyHaloTexture();
    // Every loaded light refreshes its halo and flare.
    void ApplyFlareAndHaloStrength();

    bool GetUseFog() const { return m_Fog; }
    void SetUseFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    const ColorRGBAf& GetFogColor() const { return m_FogColor; }
    void SetFogColor(const ColorRGBAf& color);
    float GetFogDensity() const { return m_FogDensity; }
    void SetFogDensity(float density);
    float GetFogStart() const { return m_LinearFogStart; }
    float GetFogEnd() const { return m_LinearFogEnd; }
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color);
    float GetHaloStrength() const { return m_HaloStrength; }
    void SetHaloStrength(float strength);
    float GetFlareStrength() const { return m_FlareStrength; }
    void SetFlareStrength(float strength);
    Torvu::Material* GetSkyboxMaterial() const;
    void SetSkyboxMaterial(Torvu::Material* material);
    int GetSkyboxMaterialInstanceID() const { return m_SkyboxMaterial.GetInstanceID(); }
    Texture2D* GetHaloTexture() const;
    void SetHaloTexture(Texture2D* texture);
    void SetSpotCookie(Texture2D* texture);

    // How much fog covers something at `distance`: 0 without fog.
    float CalcFogFactor(float distance) const;
    // The spot cookie, else the built-in "Soft.psd" (looked up once per run).
    Texture2D* GetDefaultSpotCookie() const;

    // --- The active-light set
    void AddLight(Light& light);
    void RemoveLight(Light& light);
    // Recomputes the stored bounds of a light in the set.
    void LightHasChanged(Light& light);
    const LightSet& GetLights() const { return m_Lights; }

    // --- Light selection: which of these lights reach an object, which are
    // lit per pixel and which per vertex, and the ambient the rest folds into.

    // Appends to `output` one entry per active light that can reach an
    // object with these world bounds, local (scaled) bounds, object-to-world
    // matrix (without scale) and layer mask, sorted; returns their number.
    int CullLights(const AABB& worldBounds, const AABB& localBounds, const Matrix4x4f& objectToWorld,
                   uint32_t layerMask, DumbMemoryBlock& output) const;
    // Appends the object's SortableLights record to `output`: at most
    // `pixelLightLimit` automatic pixel lights (none when !allowPixelLights),
    // up to the device's light count of vertex lights, the rest folded into
    // the object light; lights at the two boundaries are cross-faded.
    // `scratch` is used and rewound.
    void ClassifyLights(const RendererNode& node, int pixelLightLimit, bool allowPixelLights, DumbMemoryBlock& output,
                        DumbMemoryBlock& scratch) const;
    // The same with the lights taken beforehand by SnapshotLights; the
    // lights must not have changed since.
    void ClassifyLights(const RendererNode& node, int pixelLightLimit, bool allowPixelLights, DumbMemoryBlock& output,
                        DumbMemoryBlock& scratch, const LightSnapshots& lights) const;
    // Replaces `lights` by the active lights, in set order.
    void SnapshotLights(LightSnapshots& lights) const;
    // The ambient of an object with these lights and main colour ("_Color"):
    // global sheet 0 and the device's fixed-function ambient.
    void SetupAmbient(const RendererNode& node, const SortableLights& lights, const ColorRGBAf& mainColor) const;
    // Programs the device lights with the record's vertex lights and disables
    // the rest. The colour is not used.
    static void SetupVertexLights(const SortableLights& lights, const ColorRGBAf& color);
    // Disables every device light.
    static void ClearLights();
    // Per-pixel lights of the current quality level.
    static int GetPixelLightCount();
    // Fixed-function lights of the device (the vertex light budget).
    static int GetDeviceLightCount();

private:
    LightSet m_Lights;
    ColorRGBAf m_AmbientLight; // "m_AmbientLight" (old files: "m_Ambient")
    float m_HaloStrength;      // "m_HaloStrength"
    float m_FlareStrength;     // "m_FlareStrength"
    bool m_Fog;                // "m_Fog"
    int m_FogMode;             // from m_Fog
    ColorRGBAf m_FogColor;     // "m_FogColor"
    float m_LinearFogStart;
    float m_LinearFogEnd;
    float m_FogDensity;                     // "m_FogDensity"
    PPtr<Texture2D> m_SpotCookie;           // "m_SpotCookie"
    PPtr<Texture2D> m_HaloTexture;          // "m_HaloTexture"
    PPtr<Torvu::Material> m_SkyboxMaterial; // "m_SkyboxMaterial"
};

// The manager in slot 23 (declared in ManagerContext.h); null when the level
// has none.
RenderSettings* GetRenderSettings();
