/*
 * Supplies a renderer without geometry, plus builders for camera matrices and tree nodes, for
 * exercising culling. Join stores the node the scene hands back, and MoveTo and Slot work through
 * that node. The scene reads the box through the AABB getters or has FillSceneInfo copy it into a
 * slot; the flags of each such call and the visibility callbacks are recorded in public fields for
 * inspection afterwards.
 */
#pragma once

#include <functional>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

// A renderer that is only a box in a layer: it counts its visibility
// notifications and runs an optional hook inside them. Joins the scene of
// slot 17 on request and leaves it when destroyed.
class FakeRenderer : public BaseRenderer
{
public:
    explicit FakeRenderer(const AABB& bounds, int layer = 0)
        : bounds(bounds)
        , layer(layer)
    {
    }
    FakeRenderer(const Vector3f& center, float extent, int layer = 0)
        : bounds(center, Vector3f(extent, extent, extent))
        , layer(layer)
    {
    }
    // Leaves the scene while the object is still a FakeRenderer, so a virtual call made during the
    // removal still reaches these overrides; in the base destructor it no longer would.
    ~FakeRenderer() override { RemoveFromScene(); }

    void Join() { SetSceneNode(Torvu::GetScene().AddIntoSpatialIndex(this)); }
    // The scene's answer to the new bounds.
    bool MoveTo(const AABB& newBounds)
    {
        // The box changes before the scene is told, so a bounds query made during the call already
        // gets the new one.
        bounds = newBounds;
        return Torvu::GetScene().BoundingVolumeChanged(GetSceneNode());
    }
    SceneSlot* Slot() const { return GetSceneNode() != nullptr ? GetSceneNode()->slot : nullptr; }

    void Render(int) override {}
    void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) override
    {
        // Both matrices are identity, which is why the world and local bounds below can be the
        // same box.
        objectToWorld.SetIdentity();
        worldToObject.SetIdentity();
    }
    void GetObjectToWorldMatrix(Matrix4x4f& matrix) const override { matrix.SetIdentity(); }
    void GetWorldAABB(AABB& result) override { result = bounds; }
    void GetLocalAABB(AABB& result) override { result = bounds; }
    void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override
    {
        m_SceneNode = node;
        fillFlags.push_back(flags);
        // Only the parts flagged dirty are written; the rest of the slot keeps its earlier
        // contents.
        if ((flags & SceneSlot::kMatrixDirty) != 0)
            slot->objectMatrix.SetIdentity();
        if ((flags & SceneSlot::kBoundsDirty) != 0)
            slot->scaledBounds = bounds;
        slot->willRenderObject = 0;
    }
    void RendererBecameVisible() override
    {
        // Counted before the hook runs, so a hook on the first notification already reads 1.
        visibleCalls++;
        currentSlotWhenVisible = renderqueue::g_CurrentSlot;
        // The hook is optional, and calling an empty std::function would throw.
        if (onVisible)
            onVisible();
    }
    void RendererBecameInvisible() override
    {
        invisibleCalls++;
        if (onInvisible)
            onInvisible();
    }
    // Layer 3 gives the mask 8. The layer must lie in 0 to 31 for the shift to be defined.
    uint32_t GetLayerMask() const override { return 1U << layer; }
    int GetLayer() const override { return layer; }
    int GetRendererType() const override { return kComponentRenderer; }
    int GetMaterialCount() const override { return static_cast<int>(materials.size()); }
    PPtr<Torvu::Material> GetMaterial(int index) const override { return materials[index]; }

    AABB bounds;
    int layer;
    std::vector<PPtr<Torvu::Material>> materials;
    int visibleCalls = 0;
    int invisibleCalls = 0;
    SceneSlot* currentSlotWhenVisible = nullptr;
    std::vector<int> fillFlags;
    std::function<void()> onVisible;
    std::function<void()> onInvisible;
};

// World-to-clip of an orthographic camera at `position` looking along world
// +z (view space looks down -z), seeing x in [left, right], y in [bottom, top].
inline Matrix4x4f OrthoAlongZ(const Vector3f& position, float left, float right, float bottom, float top,
                              float nearClip = 0.1F, float farClip = 1000.0F)
{
    Matrix4x4f projection;
    projection.SetOrtho(left, right, bottom, top, nearClip, farClip);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    // Applied right to left: move the camera to the origin, flip z, project. With the camera at
    // (0, 0, -10), the world origin moves to z = 10 and flips to z = -10, in front of a view that
    // looks down -z.
    return projection * (flip * translate);
}

// The same for a perspective camera (vertical field of view in degrees).
inline Matrix4x4f PerspectiveAlongZ(const Vector3f& position, float fov = 60.0F, float nearClip = 0.3F,
                                    float farClip = 1000.0F)
{
    Matrix4x4f projection;
    // The aspect ratio is fixed at 1, so the horizontal field of view equals the vertical one.
    projection.SetPerspective(fov, 1.0F, nearClip, farClip);
    Matrix4x4f flip;
    flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
    Matrix4x4f translate;
    translate.SetTranslate(-position);
    return projection * (flip * translate);
}

inline KDTreeNode MakeKDNode(const Vector3f& min, const Vector3f& max, int32_t child0 = -1, int32_t child1 = -1)
{
    KDTreeNode node;
    // AABB takes a centre and half sizes: corners (0, 0, 0) and (4, 2, 2) become centre (2, 1, 1)
    // and extent (2, 1, 1).
    node.bounds = AABB((min + max) * 0.5F, (max - min) * 0.5F);
    node.children[0] = child0;
    node.children[1] = child1;
    return node;
}

inline KDTreeVisibilityNode MakeVisibilityNode(const Vector3f& min, const Vector3f& max, int32_t index, int32_t size,
                                               int32_t child0 = -1, int32_t child1 = -1)
{
    KDTreeVisibilityNode node;
    node.bounds = AABB((min + max) * 0.5F, (max - min) * 0.5F);
    node.children[0] = child0;
    node.children[1] = child1;
    node.visibleDataIndex = index;
    node.visibleDataSize = size;
    return node;
}
