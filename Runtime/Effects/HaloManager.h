#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
namespace Torvu
{
class Material;
}

// The level's halos (from Halo components and lights with a halo), kept in
// registration order and drawn for every camera in one dynamic-buffer chunk
// at render queue 3000: 21 strip vertices per halo, a fan around the centre.
class HaloManager : public LevelGameManager, public Renderable
{
    REGISTER_DERIVED_CLASS(HaloManager, LevelGameManager)
public:
    struct Halo
    {
        Vector3f position = Vector3f(0, 0, 0);
        ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
        float size = 1.0F;
        int handle = 0;
        // 1 shifted left by the layer of the halo's game object.
        uint32_t layers = 1;
    };

    // What one chunk vertex holds: position, colour and texcoord 0.
    struct Vertex
    {
        Vector3f position;
        ColorRGBA32 color;
        Vector2f uv;
    };

    enum
    {
        kRenderQueue = 3000,
        kVerticesPerHalo = 21,
        // 16-bit vertex counts: 3120 x 21 = 65,520 vertices at most per batch.
        kMaxHalos = 3120,
        // Position, colour and texcoord 0.
        kChannelMask = (1 << 0) | (1 << 2) | (1 << 3),
    };

    explicit HaloManager(ObjectCreationMode mode);
    virtual ~HaloManager();

    // Appends a record; its handle is 1 for the first, else the last record's
    // handle plus 1 (0 when no more can be handed out).
    int AddHalo();
    // Handles no record has are ignored.
    void UpdateHalo(int handle, const Vector3f& position, const ColorRGBA32& color, float size, uint32_t layers);
    void DeleteHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }

    // Draws the halos for the render manager's current camera; the queue is
    // not used.
    virtual void RenderRenderable(int queue, Shader* replacementShader, const std::string& replacementTag) override;
    virtual void PreCull() override {}

    // Writes the strip vertices of the first `count` halos as a camera with
    // this world-to-camera matrix and culling mask sees them, skipping those
    // closer than one radius, behind it or on layers it does not render;
    // returns the number of halos written (21 vertices each).
    static int WriteHaloVertices(const Halo* halos, int count, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                                 bool swapRedBlue, Vertex* out);

    // The shared halo material ("__Builtin/Halo", hide flags 13); made on the
    // first call, and again should it have been destroyed since.
    static Torvu::Material* GetHaloMaterial();

private:
    std::vector<Halo> m_Halos;
    bool m_RegisteredWithRenderManager;
};

// The manager in slot 24; null when the level has none.
HaloManager* GetHaloManager();
