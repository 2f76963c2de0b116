#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4.h"

class AABB;
class Matrix4x4f;
struct RendererNode;
struct SceneSlot;
namespace Torvu
{
class Material;
}

// What the scene index, the culler and the render queue see of anything that
// can be drawn: scene components (Renderer) and the one-frame renderers of
// draw-mesh calls (IntermediateRenderer) alike.
class BaseRenderer
{
public:
    enum RendererType
    {
        kComponentRenderer = 0,
        kIntermediateRenderer = 1
    };
    enum
    {
        kNoLightmap = 255
    };

    BaseRenderer();
    virtual ~BaseRenderer();

    // Draws the subset with the current pass already set up.
    virtual void Render(int subsetIndex) = 0;
    // Called by the render queue before the material's passes are set up.
    virtual void BeforeRender(int subsetIndex) {}
    // Object-to-world matrix and its inverse.
    virtual void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) = 0;
    virtual void GetObjectToWorldMatrix(Matrix4x4f& matrix) const = 0;
    virtual void GetWorldAABB(AABB& result) = 0;
    virtual void GetLocalAABB(AABB& result) = 0;
    // Refreshes the slot the culler hands out; flags 4 refresh the matrix,
    // 8 the bounds.
    virtual void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) = 0;
    virtual void RendererBecameVisible() {}
    virtual void RendererBecameInvisible() {}
    virtual uint32_t GetLayerMask() const = 0;
    virtual int GetLayer() const = 0;
    virtual int GetRendererType() const = 0;
    virtual int GetMaterialCount() const = 0;
    virtual PPtr<Torvu::Material> GetMaterial(int index) const = 0;

    RendererNode* GetSceneNode() const { return m_SceneNode; }
    void SetSceneNode(RendererNode* node) { m_SceneNode = node; }

    // In the scene index and seen by the last cull of some camera.
    bool IsVisibleInScene() const;
    // Leaves the scene index; a renderer that was visible is told it no
    // longer is.
    void RemoveFromScene();

    // -1 for none.
    int GetLightmapIndexInt() const;
    // -1 and 0 to 254; anything else is reported and stored as none.
    void SetLightmapIndexInt(int index);
    uint8_t GetLightmapIndex() const { return m_LightmapIndex; }

    const Vector4f& GetLightmapTilingOffset() const { return m_LightmapTilingOffset; }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }
    bool GetCastShadows() const { return m_CastShadows; }
    void SetCastShadows(bool value) { m_CastShadows = value; }
    bool GetReceiveShadows() const { return m_ReceiveShadows; }
    void SetReceiveShadows(bool value) { m_ReceiveShadows = value; }

protected:
    // Leaves the scene index without telling anyone: the node goes and a
    // slot that cameras still hold is marked as having left (they release it
    // silently). Returns whether the node held a slot.
    bool DetachFromScene();

    RendererNode* m_SceneNode;
    Vector4f m_LightmapTilingOffset; // "m_LightmapTilingOffset"
    bool m_CastShadows;              // "m_CastShadows"
    bool m_ReceiveShadows;           // "m_ReceiveShadows"
    uint8_t m_LightmapIndex;         // "m_LightmapIndex"
};
