#pragma once

#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Utilities/LinkedList.h"

class Camera;
class Mesh;
class MaterialPropertyBlock;

// Draws one subset of a mesh for one frame on behalf of a script's draw-mesh
// call. Not a component: it carries its own scene node and slot and lives in
// a camera's or the scene's list until that list is emptied after rendering.
class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Torvu::Material> material, int layer,
                         bool castShadows, bool receiveShadows, int subsetIndex);
    virtual ~IntermediateRenderer();

    // Blocks of "IntermediateRenderer", 256 a chunk; the renderers in the
    // lists are made with this operator new and freed by delete.
    static MemoryPool& GetPool();
    static void* operator new(size_t size);
    static void operator delete(void* block);

    virtual void Render(int subsetIndex) override;
    virtual void BeforeRender(int subsetIndex) override;
    virtual void GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject) override;
    virtual void GetObjectToWorldMatrix(Matrix4x4f& matrix) const override;
    virtual void GetWorldAABB(AABB& result) override;
    virtual void GetLocalAABB(AABB& result) override;
    virtual void FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags) override;
    virtual uint32_t GetLayerMask() const override;
    virtual int GetLayer() const override { return m_Layer; }
    virtual int GetRendererType() const override { return kIntermediateRenderer; }
    virtual int GetMaterialCount() const override { return 1; }
    virtual PPtr<Torvu::Material> GetMaterial(int) const override { return m_Material; }

    // Takes a copy of the block; applied to the material before each draw.
    void SetPropertyBlock(const MaterialPropertyBlock& block);

    // Called by the mesh for its intermediate users.
    void OnMeshDeleted() { m_Mesh = nullptr; }
    void OnMeshBoundsChanged() {}

    RendererNode& GetNode() { return m_Node; }
    SceneSlot& GetSlot() { return m_Slot; }
    Mesh* GetMesh() const { return m_Mesh; }

private:
    RendererNode m_Node;
    SceneSlot m_Slot;
    ListNode<IntermediateRenderer> m_MeshUserLink;
    PPtr<Torvu::Material> m_Material;
    Mesh* m_Mesh;
    MaterialPropertyBlock* m_PropertyBlock;
    int m_Layer;
    int m_SubsetIndex;
    Matrix4x4f m_Matrix;
};

// To the camera's own list when a camera is given, else the scene's.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera);
// Deletes every non-null entry from `firstIndex` on and shrinks the list.
void ClearIntermediateRendererList(std::vector<IntermediateRenderer*>& list, size_t firstIndex = 0);
