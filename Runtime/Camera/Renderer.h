#pragma once

#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Renderer;

// Renderers whose scene node must be brought up to date; emptied once per
// frame by UpdateAllRenderers.
typedef List<ListNode<Renderer>> RendererList;
extern RendererList gRenderersToUpdate;

// The base component of every renderer attached to a game object. Owns the
// material list and the serialized renderer settings, keeps the renderer's
// node in the scene index up to date through gRenderersToUpdate, and turns
// visibility changes into messages to the game object.
//
// Scene membership is batched: state changes only queue the renderer, and the
// index is touched once per frame in UpdateAllRenderers.
class Renderer : public Torvu::Component, public BaseRenderer
{
    REGISTER_DERIVED_CLASS(Renderer, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<PPtr<Torvu::Material>> MaterialArray;

    explicit Renderer(ObjectCreationMode mode);
    virtual ~Renderer();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void SupportedMessagesDidChange(int mask) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;

    // BaseRenderer. Render and GetLocalAABB stay with the concrete renderers.
    // The world matrix never carries scale: scale is baked into the geometry.
    virtual void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) override;
    virtual void GetObjectToWorldMatrix(Matrix4x4f& matrix) const override;
    virtual void GetWorldAABB(AABB& result) override;
    virtual void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override;
    virtual void RendererBecameVisible() override;
    virtual void RendererBecameInvisible() override;
    // 0 for a layer of 32 or more.
    virtual uint32_t GetLayerMask() const override;
    virtual int GetLayer() const override;
    virtual int GetRendererType() const override { return kComponentRenderer; }
    virtual int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    // Unchecked index.
    virtual PPtr<Torvu::Material> GetMaterial(int index) const override { return m_Materials[index]; }

    // Inserts, refreshes or removes the scene node as the renderer's state
    // asks; clears both dirty flags.
    virtual void UpdateRenderer();

    // Empties gRenderersToUpdate front to back, updating each renderer.
    static void UpdateAllRenderers();
    // Links the renderer at the front of the queue (true) or unlinks it.
    void UpdateManagerState(bool needsUpdate);
    bool IsInUpdateQueue() const { return m_UpdateNode.IsInList(); }

    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Set by the owning subclass; not serialized.
    bool GetVisible() const { return m_Visible; }
    void SetVisible(bool visible);

    // The local bounds changed: re-place the node now, or at the next update
    // when the scene is culling.
    void BoundsChanged();
    void TransformChanged();

    // The index must be inside the list.
    void SetMaterial(PPtr<Torvu::Material> material, int index);
    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    // Does not mark the object dirty.
    void SetMaterialArray(const MaterialArray& materials);
    // Only a different count resizes and marks the object dirty.
    void SetMaterialCount(int count);

    bool IsBoundsDirty() const { return m_BoundsDirty; }
    bool IsLayerDirty() const { return m_LayerDirty; }

protected:
    // Whether the renderer belongs in the scene index right now.
    bool ShouldBeInScene() const { return m_Enabled && m_Visible && IsActive(); }

private:
    void TransformChangedMessage(int changeMask);
    void LayerChangedMessage();
    static void CheckMaterialsRenderToTexture(const MaterialArray& materials);

    ListNode<Renderer> m_UpdateNode;
    MaterialArray m_Materials; // "m_Materials"
    bool m_BoundsDirty;
    bool m_LayerDirty;

protected:
    bool m_Enabled; // "m_Enabled"
    bool m_Visible;
};
