/*
 * Builds a self-contained renderer around one mesh, matrix and material, and hands it to the list
 * that will later free it. The constructor wires its own node and slot together and computes the
 * world box once, since the matrix stays fixed. While drawing, BeforeRender puts the property
 * block onto the material and Render draws the stored subset. A deleted mesh leaves a renderer
 * that draws nothing.
 */
#include "Runtime/Camera/IntermediateRenderer.h"

#include <new>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawUtil.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

namespace
{
// The scene index keeps per-layer tables of 32 entries.
bool IsValidLayer(int layer)
{
    return layer >= 0 && layer < 32;
}

// A draw-mesh matrix may scale, shear or mirror: the box goes through all
// eight corners.
const TransformType kAnyMatrix = kNonUniformScaleTransform;
} // namespace

MemoryPool& IntermediateRenderer::GetPool()
{
    // Never destroyed: renderers may still be freed during exit.
    static MemoryPool* pool = new MemoryPool(sizeof(IntermediateRenderer), 256, "IntermediateRenderer");
    return *pool;
}

void* IntermediateRenderer::operator new(size_t size)
{
    void* block = GetPool().Allocate(size);
    // A null return would let the new expression construct at a null address, so running out has
    // to throw.
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}

void IntermediateRenderer::operator delete(void* block)
{
    GetPool().Deallocate(block);
}

IntermediateRenderer::IntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, PPtr<Torvu::Material> material,
                                           int layer, bool castShadows, bool receiveShadows, int subsetIndex)
    : m_MeshUserLink(this)
    , m_Material(material)
    , m_Mesh(mesh)
    , m_PropertyBlock(nullptr)
    , m_Layer(layer)
    , m_SubsetIndex(subsetIndex)
    , m_Matrix(matrix)
{
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    // Joining the mesh's user list is what lets OnMeshDeleted clear m_Mesh; without it Render
    // could draw a freed mesh.
    if (mesh != nullptr)
        mesh->GetIntermediateUsers().push_back(m_MeshUserLink);

    m_Slot.objectMatrix = matrix;
    m_Slot.node = &m_Node;
    m_Slot.flags = 0;
    m_Slot.refCount = 0;
    m_Slot.willRenderObject = 0;
    m_Slot.transformType = 0;

    AABB local;
    GetLocalAABB(local);
    TransformAABB(local, matrix, kAnyMatrix, m_Node.bounds);
    // Node and slot point at each other and the node at this object, so a renderer must stay at
    // its address.
    m_Node.slot = &m_Slot;
    m_Node.renderer = this;
    // The index skips a layer outside its 32, as GetLayerMask does.
    m_Node.layer = layer;

    FillSceneInfo(&m_Node, &m_Slot, SceneSlot::kBoundsDirty);
    // Pool blocks are reused, so this slot may sit where a freed one did; a cleared pointer cannot
    // match it by mistake.
    renderqueue::g_CurrentSlot = nullptr;
}

IntermediateRenderer::~IntermediateRenderer()
{
    m_SceneNode = nullptr;
    delete m_PropertyBlock;
    m_PropertyBlock = nullptr;
    // Both links are members about to disappear, so neither may stay behind in a list.
    m_MeshUserLink.RemoveFromList();
    m_Node.link.RemoveFromList();
}

void IntermediateRenderer::SetPropertyBlock(const MaterialPropertyBlock& block)
{
    delete m_PropertyBlock;
    m_PropertyBlock = new MaterialPropertyBlock(block);
}

void IntermediateRenderer::Render(int)
{
    // The argument is ignored: the one material goes with m_SubsetIndex.
    if (m_Mesh != nullptr)
        DrawUtil::DrawMeshRaw(*m_Mesh, m_SubsetIndex);
}

void IntermediateRenderer::BeforeRender(int)
{
    if (m_PropertyBlock == nullptr)
        return;
    if (Torvu::Material* material = m_Material)
        m_PropertyBlock->ApplyToMaterial(*material);
}

void IntermediateRenderer::GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject)
{
    objectToWorld = m_Matrix;
    InvertMatrix4x4_General3D(m_Matrix.GetPtr(), worldToObject.GetPtr());
}

void IntermediateRenderer::GetObjectToWorldMatrix(Matrix4x4f& matrix) const
{
    matrix = m_Matrix;
}

void IntermediateRenderer::GetLocalAABB(AABB& result)
{
    if (m_Mesh != nullptr)
        result = m_Mesh->GetBounds();
    else
        result = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void IntermediateRenderer::GetWorldAABB(AABB& result)
{
    AABB local;
    GetLocalAABB(local);
    TransformAABB(local, m_Matrix, kAnyMatrix, result);
}

void IntermediateRenderer::FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags)
{
    // The matrix never changes, so a matrix refresh has nothing to do.
    m_SceneNode = node;
    slot->willRenderObject = 0;
    // Stores the mesh's local box; the matrix is kept apart in objectMatrix.
    if ((flags & SceneSlot::kBoundsDirty) != 0)
        GetLocalAABB(slot->scaledBounds);
}

uint32_t IntermediateRenderer::GetLayerMask() const
{
    // Layer 5 gives 32; layer 40 gives 0, which also avoids a shift past 31 bits.
    return IsValidLayer(m_Layer) ? 1u << m_Layer : 0u;
}

// Takes ownership: with neither camera nor scene the renderer is already deleted on return.
void AddIntermediateRenderer(IntermediateRenderer* renderer, Camera* camera)
{
    if (renderer == nullptr)
        return;
    if (camera != nullptr)
    {
        camera->GetIntermediateRenderers().push_back(renderer);
        return;
    }
    if (Torvu::Scene* scene = Torvu::GetScenePtr())
    {
        scene->GetIntermediateRenderers().push_back(renderer);
        return;
    }
    // No list would ever free it.
    delete renderer;
}

void ClearIntermediateRendererList(std::vector<IntermediateRenderer*>& list, size_t firstIndex)
{
    // Also keeps the resize below from growing a shorter list with null entries.
    if (firstIndex >= list.size())
        return;
    for (size_t i = firstIndex; i < list.size(); i++)
    {
        delete list[i];
        list[i] = nullptr;
    }
    list.resize(firstIndex);
}
