#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
struct MeshFromFilter;

// Draws the mesh its game object's mesh filter (or text mesh) hands it, one
// subset per material slot. The scene slot's matrix carries no scale, so a
// scaled object is drawn from a hidden copy of the mesh with the scale baked
// in; the copy is rebuilt only when the scale or the mesh changes.
class MeshRenderer : public Renderer
{
    REGISTER_DERIVED_CLASS(MeshRenderer, Renderer)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshRenderer(ObjectCreationMode mode);
    virtual ~MeshRenderer();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    virtual void Render(int subsetIndex) override;
    // The cached mesh's bounds; the zero box without a mesh.
    virtual void GetLocalAABB(AABB& result) override;

    void SetSharedMesh(PPtr<Mesh> mesh);
    PPtr<Mesh> GetSharedMesh() const { return m_SharedMesh; }
    // Follows the shared reference, moving between the meshes' user lists.
    void UpdateCachedMesh();

    // What is drawn: null without a mesh. The scaled copy exists only while
    // the transform has scale, and only after the first draw that needed it.
    Mesh* GetCachedMesh() const { return m_CachedMesh; }
    Mesh* GetScaledMesh() const { return m_ScaledMesh; }
    bool IsScaledMeshDirty() const { return m_ScaledMeshDirty; }

private:
    void TransformChangedMessage(int changeMask);
    void TakeMeshFromFilter(MeshFromFilter* notice);
    void DidModifyBounds();
    void DidDeleteMesh();
    void DidModifyMesh();
    // The mesh Render draws, rebuilding the scaled copy when it is dirty.
    Mesh* GetMeshToDraw();
    void DestroyScaledMesh();

    ListNode<Object> m_MeshUserNode;
    Mesh* m_CachedMesh;
    PPtr<Mesh> m_SharedMesh;
    Mesh* m_ScaledMesh;
    bool m_ScaledMeshDirty;
};
