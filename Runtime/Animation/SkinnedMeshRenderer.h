#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/LinkedList.h"

class Animation;
class Mesh;
class Transform;
class VBO;
struct SkinMeshInfo;

// Draws a mesh deformed by a list of bone transforms. It owns a vertex buffer
// and an interleaved copy of the mesh's channels (the skinning source); each
// skinning pass rewrites the whole buffer from that copy. Skinning runs once
// per frame while the renderer is visible (or always when updating
// offscreen), and on demand before drawing or before the bounds are read.
// Its visibility also drives the culling of an Animation.
class SkinnedMeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(SkinnedMeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<PPtr<Transform>> BoneArray;
    typedef List<ListNode<SkinnedMeshRenderer>> SkinnedMeshList;

    explicit SkinnedMeshRenderer(ObjectCreationMode mode);
    virtual ~SkinnedMeshRenderer();

    // Old field names and the mesh and visibility messages.
    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;

    // BaseRenderer.
    virtual void Render(int subsetIndex) override;
    virtual void GetWorldAABB(AABB& result) override;
    virtual void GetLocalAABB(AABB& result) override;
    virtual void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override;

    // --- Settings (the setters mark the object dirty)
    Mesh* GetMesh() const;
    PPtr<Mesh> GetMeshPPtr() const { return m_Mesh; }
    void SetMesh(Mesh* mesh);
    const BoneArray& GetBones() const { return m_Bones; }
    void SetBones(const BoneArray& bones);
    const std::vector<Matrix4x4f>& GetBindPose() const { return m_BindPose; }
    void SetBindPose(const std::vector<Matrix4x4f>& poses);
    // 0: the quality level's blend weights; else 1, 2 or 4 bones per vertex.
    int GetQuality() const { return m_Quality; }
    void SetQuality(int quality);
    bool GetUpdateWhenOffscreen() const { return m_UpdateWhenOffscreen; }
    void SetUpdateWhenOffscreen(bool update);
    bool GetSkinNormals() const { return m_SkinNormals; }
    void SetSkinNormals(bool skin);
    PPtr<Animation> GetDisableAnimationWhenOffscreen() const { return m_DisableAnimationWhenOffscreen; }
    void SetDisableAnimationWhenOffscreen(PPtr<Animation> animation);

    // --- Skinning
    // Prepares jobs[index]; false when there is nothing to skin this time.
    bool UpdateSkinBeforeParallel(unsigned long channels, SkinMeshInfo* jobs, int index);
    // Releases what the prepared job holds and reports new bounds.
    void UpdateSkinAfterParallel(SkinMeshInfo* jobs);
    void UpdateSkinImmediate(unsigned long channels);
    // Skins every renderer of the active list, in list order. While it runs,
    // the list also holds its cursor node (null data).
    static void UpdateAllSkinnedMeshes();
    static SkinnedMeshList& GetActiveList();

    // --- Visibility and list membership
    void BecameVisible();
    void BecameInvisible();
    // Joins or leaves the active list as the offscreen setting, the
    // visibility and the pending bounds ask.
    void UpdateManagerState(bool active);
    bool IsInActiveList() const { return m_ActiveNode.IsInList(); }
    void UpdateCachedMesh();
    Mesh* GetCachedMesh() const { return m_CachedMesh; }

    // Old data kept the material list on a separate MeshRenderer: take it over
    // and remove that renderer at the start of the next frame.
    void HandleOldSkinnedFilter();

    // --- State for tests and tools
    bool AreBoundsPending() const { return m_BoundsPending; }
    // Seen by at least one camera (the culler's messages).
    bool IsVisibleInCameras() const { return m_VisibleInCameras; }
    unsigned long GetChannelsInUse() const { return m_ChannelsInUse; }
    int GetSourceStride() const { return m_SourceStride; }
    VBO* GetVertexBuffer() const { return m_VBO; }

private:
    void DidDeleteMesh();
    void DidModifyMesh();
    // Source channels the mapped vertex buffer holds after a refill.
    void RefillSourceBuffer(unsigned long channels);
    void ReleaseJob(SkinMeshInfo& job);
    bool ShouldBeActive(bool active) const;

    PPtr<Mesh> m_Mesh; // "m_Mesh"
    Mesh* m_CachedMesh;
    std::vector<Matrix4x4f> m_BindPose; // "m_BindPose"
    BoneArray m_Bones;                  // "m_Bones"
    AABB m_LocalAABB;
    PPtr<Animation> m_DisableAnimationWhenOffscreen; // "m_DisableAnimationWhenOffscreen"
    std::int32_t m_Quality;                          // "m_Quality"
    bool m_UpdateWhenOffscreen;                      // "m_UpdateWhenOffscreen"
    bool m_SkinNormals;                              // "m_SkinNormals"
    bool m_BoundsPending;
    bool m_VisibleInCameras;
    VBO* m_VBO;
    std::uint8_t* m_SourceBuffer;
    std::int32_t m_SourceCapacity;
    std::int32_t m_SourceStride;
    unsigned long m_ChannelsInUse;
    unsigned long m_UnavailableChannels;
    bool m_MeshModified;
    bool m_NeedsSkinBeforeDraw;
    std::int32_t m_JobIndex;
    bool m_SourceRefilled;
    ListNode<Object> m_MeshUserNode;
    ListNode<SkinnedMeshRenderer> m_ActiveNode;
};
