#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Flare;
class Ray;
class Shader;
namespace Torvu
{
class Material;
}

// Whether something blocks the view of a flare source: a service
// (Runtime/Utilities/Service.h) that the physics layer above installs with its
// ray test. Without physics nothing occludes a flare, so every flare on screen
// counts as unoccluded.
class FlareOcclusion
{
public:
    virtual ~FlareOcclusion() = default;
    // True when the ray hits a collider within `distance` on a layer of
    // `layerMask`.
    virtual bool RaycastTest(const Ray&, float /*distance*/, uint32_t /*layerMask*/) { return false; }
};

// The one registry of lens flares (from lens flare components and lights)
// and, per camera with a flare layer, a visibility per flare that fades in
// when the source is on screen and unoccluded and fades out otherwise. Main
// thread only.
class FlareManager
{
public:
    struct FlareEntry
    {
        // The world position, or for a directional entry the (unit) direction
        // the source points along.
        Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
        int flare = 0;         // instance ID of the Flare; 0 for none
        uint32_t layers = ~0u; // the source's layer bit
        float brightness = 0.0F;
        ColorRGBAf color = ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
        int handle = 0;
        bool directional = false;
    };
    typedef std::vector<FlareEntry> Entries;
    typedef std::vector<float> Visibilities;

    // Visibility gained per second while a source is visible; it is lost at
    // half that speed.
    static const float kFadeSpeed;

    // The one instance, and the flare material, made on the first call.
    static FlareManager& Get();

    // A new entry's handle (1 for the first, else the last entry's plus 1).
    int AddFlare();
    // A handle no entry has is ignored.
    void UpdateFlare(int handle, Flare* flare, const Vector3f& position, bool directional, float brightness,
                     uint32_t layers, const ColorRGBAf& color);
    void DeleteFlare(int handle);

    // A camera registered again starts over with every visibility at 0.
    void AddCamera(Camera& camera);
    void RemoveCamera(Camera& camera);
    // By the camera's instance ID; a camera without a list is ignored.
    void RemoveCamera(int cameraInstanceID);

    // Advances the current camera's visibilities by the frame's time.
    void Update();
    // Draws the current camera's flares over its picture.
    void RenderFlares(Shader* replacementShader, const std::string& replacementTag);

    const Entries& GetEntries() const { return m_Flares; }
    // The camera's visibilities in entry order; null when it has no list.
    const Visibilities* GetVisibilities(const Camera& camera) const;
    // The flare material; made again should something have destroyed it.
    Torvu::Material& GetMaterial();

private:
    FlareManager();
    FlareEntry* FindEntry(int handle);

    // Keyed by the camera's instance ID: IDs are not reused, addresses are.
    std::map<int, Visibilities> m_Cameras;
    Entries m_Flares;
    int m_MaterialID;
};
