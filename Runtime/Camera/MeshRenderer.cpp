/*
 * Keeps a mesh renderer tied to its mesh and chooses what to draw for it. A mesh arrives through
 * SetSharedMesh, directly or from the filter's message, and UpdateCachedMesh then resolves it,
 * joins its user list and marks the scaled copy dirty. Scale and mesh changes only set that flag;
 * the next Render does the work through GetMeshToDraw.
 */
#include "Runtime/Camera/MeshRenderer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/DrawUtil.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"

MeshRenderer::MeshRenderer(ObjectCreationMode mode)
    : Super(mode)
    , m_MeshUserNode(this)
    , m_CachedMesh(nullptr)
    , m_ScaledMesh(nullptr)
    , m_ScaledMeshDirty(true)
{
}

MeshRenderer::~MeshRenderer()
{
    // The copy is owned by this renderer, and the node is a member, so neither may outlive it: a
    // mesh's user list must not link to a destroyed node.
    DestroyScaledMesh();
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::InitializeClass()
{
    REGISTER_MESSAGE(MeshRenderer, kTransformChanged, TransformChangedMessage, int);
    REGISTER_MESSAGE_VOID(MeshRenderer, kDidModifyBounds, DidModifyBounds);
    REGISTER_MESSAGE_VOID(MeshRenderer, kDidDeleteMesh, DidDeleteMesh);
    REGISTER_MESSAGE_VOID(MeshRenderer, kDidModifyMesh, DidModifyMesh);
    REGISTER_MESSAGE(MeshRenderer, kMeshFromFilter, TakeMeshFromFilter, MeshFromFilter*);
}

void MeshRenderer::CleanupClass()
{
}

void MeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateCachedMesh();
}

void MeshRenderer::SetSharedMesh(PPtr<Mesh> mesh)
{
    m_SharedMesh = mesh;
    UpdateCachedMesh();
}

void MeshRenderer::TakeMeshFromFilter(MeshFromFilter* notice)
{
    // Without the flag the mesh is always passed on, though UpdateCachedMesh still stops early if
    // it resolves to the same object.
    if (notice->onlyWhenChanged && notice->mesh == m_SharedMesh)
        return;
    SetSharedMesh(notice->mesh);
}

void MeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_SharedMesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_ScaledMeshDirty = true;
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().push_back(m_MeshUserNode);
    // Another mesh has other bounds; a node left with the old ones would be
    // culled by the wrong box.
    BoundsChanged();
}

void MeshRenderer::GetLocalAABB(AABB& result)
{
    if (m_CachedMesh != nullptr)
        result = m_CachedMesh->GetBounds();
    else
        result = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
}

void MeshRenderer::DestroyScaledMesh()
{
    if (m_ScaledMesh == nullptr)
        return;
    Mesh* scaled = m_ScaledMesh;
    // Cleared before the destroy call, so the member never points at a mesh being destroyed.
    m_ScaledMesh = nullptr;
    DestroyObject(scaled);
}

Mesh* MeshRenderer::GetMeshToDraw()
{
    if (m_CachedMesh == nullptr)
        return nullptr;
    if (!m_ScaledMeshDirty)
        return m_ScaledMesh != nullptr ? m_ScaledMesh : m_CachedMesh;

    // Cleared for the unscaled result too: with no copy present, later calls return m_CachedMesh
    // at once without querying the transform.
    m_ScaledMeshDirty = false;
    Matrix4x4f scaleOnly;
    // Stays in force when there is no Transform, so the mesh is then drawn unscaled.
    TransformType type = kNoScaleTransform;
    if (Transform* transform = QueryComponent<Transform>())
        type = CalculateScaleOnlyTransform(*transform, scaleOnly);
    if (!IsScaledTransformType(type))
    {
        DestroyScaledMesh();
        return m_CachedMesh;
    }
    // The scene slot's matrix has no scale, so the scale goes into the
    // vertices once per change; normals stay unit length for lighting.
    if (m_ScaledMesh == nullptr)
    {
        m_ScaledMesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
        m_ScaledMesh->SetHideFlags(kHideAndDontSave);
    }
    // An existing copy is overwritten in place, so repeated scale changes reuse one mesh object.
    Mesh::CopyMesh(*m_CachedMesh, scaleOnly, *m_ScaledMesh);
    return m_ScaledMesh;
}

void MeshRenderer::Render(int subsetIndex)
{
    if (Mesh* mesh = GetMeshToDraw())
        DrawUtil::DrawMeshRaw(*mesh, subsetIndex);
}

void MeshRenderer::TransformChangedMessage(int changeMask)
{
    TransformChanged();
    // Moving or rotating leaves the copy valid, because only scale is baked into it.
    if ((changeMask & Transform::kScaleChanged) != 0)
        m_ScaledMeshDirty = true;
}

void MeshRenderer::DidModifyBounds()
{
    BoundsChanged();
}

void MeshRenderer::DidDeleteMesh()
{
    // m_SharedMesh is left alone. Until UpdateCachedMesh finds a mesh again, nothing is drawn and
    // the local bounds are the zero box.
    m_CachedMesh = nullptr;
    m_MeshUserNode.RemoveFromList();
}

void MeshRenderer::DidModifyMesh()
{
    m_ScaledMeshDirty = true;
}

template<class TransferFunction>
void MeshRenderer::Transfer(TransferFunction& transfer)
{
    // The mesh reference is not transferred; it has to be set again after loading.
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(MeshRenderer, &MeshRenderer::InitializeClass, &MeshRenderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshRenderer)
