/*
 * Turns a referenced mesh into a kit collision shape and rebuilds that shape when the mesh, the
 * flags or the world scale change. Create is the one path to a shape: it cleans up first, picks
 * either the mesh's shared cooked data or a scaled private copy, links the collider into the
 * mesh's user list and hands a shape description to the base class. Cleanup undoes this in the
 * order link, shape, private mesh. Class initialisation also installs the cooking service.
 */
#include "Runtime/Dynamics/MeshCollider.h"

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"

MeshCollider::MeshCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_SmoothSphereCollisions(false)
    , m_Convex(false)
    , m_UsesSharedNxMesh(false)
    , m_Mesh()
    , m_MeshNode(this)
    , m_PrivateTriangleMesh(nullptr)
    , m_PrivateConvexMesh(nullptr)
{
}

MeshCollider::~MeshCollider()
{
    // Must run here, while the list node and the private mesh pointers still exist; the base
    // destructor can no longer reach this override.
    MeshCollider::Cleanup();
}

void MeshCollider::InitializeClass()
{
    REGISTER_MESSAGE(MeshCollider, kTransformChanged, TransformChangedMessage, int);
    // Deletion of the mesh runs Cleanup alone, so the collider stays without a shape until
    // something calls Create again.
    REGISTER_MESSAGE_VOID(MeshCollider, kDidDeleteMesh, Cleanup);
    InstallMeshCookingHooks();
}

void MeshCollider::CleanupClass()
{
    UninstallMeshCookingHooks();
}

template<class TransferFunction>
void MeshCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    // Straight after the one-byte trigger flag, then aligned.
    transfer.Transfer(m_SmoothSphereCollisions, "m_SmoothSphereCollisions");
    transfer.Transfer(m_Convex, "m_Convex");
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

void MeshCollider::Reset()
{
    Super::Reset();
    m_SmoothSphereCollisions = false;
    m_Convex = false;
    Torvu::GameObject* go = GetGameObjectPtr();
    MeshFilter* filter = go != nullptr ? go->QueryComponent<MeshFilter>() : nullptr;
    // The test is on the stored ID, so a mesh that was already assigned wins over the filter's.
    if (filter == nullptr || m_Mesh.GetInstanceID() != 0)
        return;
    PPtr<Mesh> mesh = filter->GetSharedMesh();
    if (mesh != m_Mesh)
    {
        m_Mesh = mesh;
        if (IsActive())
            Create();
    }
}

void MeshCollider::Create()
{
    // Also drops a private copy that outlived its shape.
    Cleanup();

    Mesh* mesh = m_Mesh;
    Transform* transform = GetTransformPtr();
    if (mesh == nullptr || transform == nullptr)
        return;
    // Fewer than three entries cannot describe a single triangle, so such a mesh is never sent to
    // cooking.
    if (mesh->GetCollisionTriangles().size() < 3 || mesh->GetCollisionVertexCount() == 0)
        return;

    Matrix4x4f scale;
    const TransformType type = CalculateScaleOnlyTransform(*transform, scale);
    NxTriangleMesh* triangleMesh = nullptr;
    NxConvexMesh* convexMesh = nullptr;
    // Either scale bit rules out the shared mesh, whose points are unscaled; with neither bit set
    // the mask gives 0 and no private cooking is needed.
    if ((type & (kUniformScaleTransform | kNonUniformScaleTransform)) == 0)
    {
        m_UsesSharedNxMesh = true;
        if (m_Convex)
            convexMesh = mesh->GetSharedNxConvexMesh();
        else
            triangleMesh = mesh->GetSharedNxMesh();
    }
    else
    {
        m_UsesSharedNxMesh = false;
        // The result is untyped: its real type follows m_Convex, so the casts below must branch on
        // the same flag that was passed in.
        void* cooked = Mesh::CreateTriangleMesh(mesh, m_Convex, scale, type);
        if (m_Convex)
            convexMesh = m_PrivateConvexMesh = static_cast<NxConvexMesh*>(cooked);
        else
            triangleMesh = m_PrivateTriangleMesh = static_cast<NxTriangleMesh*>(cooked);
    }
    // Leaving before the link below keeps a collider without a kit mesh out of the mesh's user
    // list.
    if (triangleMesh == nullptr && convexMesh == nullptr)
        return;

    mesh->GetObjectUsers().push_back(m_MeshNode);
    const NxU32 meshFlags = m_SmoothSphereCollisions ? NX_MESH_SMOOTH_SPHERE_COLLISIONS : 0;
    if (convexMesh != nullptr)
    {
        NxConvexShapeDesc desc;
        desc.meshData = convexMesh;
        desc.meshFlags = meshFlags;
        FinalizeCreate(desc, false);
    }
    else
    {
        NxTriangleMeshShapeDesc desc;
        desc.meshData = triangleMesh;
        desc.meshFlags = meshFlags;
        desc.meshPagingMode = 0;
        FinalizeCreate(desc, false);
    }
    // A refused shape leaves nothing that would find the private copy.
    if (m_Shape == nullptr)
        Cleanup();
}

void MeshCollider::ScaleChanged()
{
    Create();
}

void MeshCollider::Cleanup()
{
    m_MeshNode.RemoveFromList();
    // The shape first: a private kit mesh still in use would outlive the
    // release until its shape goes.
    Collider::Cleanup();
    ReleasePrivateMesh();
}

void MeshCollider::ReleasePrivateMesh()
{
    if (m_PrivateTriangleMesh == nullptr && m_PrivateConvexMesh == nullptr)
        return;
    // Without the SDK there is nothing to hand the meshes back to, so the pointers are only
    // forgotten. Clearing them in both cases lets Cleanup run repeatedly without a second release.
    if (IsDynamicsAvailable())
    {
        if (m_PrivateTriangleMesh != nullptr)
            GetDynamicsSDK().releaseTriangleMesh(*m_PrivateTriangleMesh);
        if (m_PrivateConvexMesh != nullptr)
            GetDynamicsSDK().releaseConvexMesh(*m_PrivateConvexMesh);
    }
    m_PrivateTriangleMesh = nullptr;
    m_PrivateConvexMesh = nullptr;
}

void MeshCollider::SetSharedMesh(PPtr<Mesh> mesh)
{
    SetDirty();
    m_Mesh = mesh;
    // Tests for an active collider rather than an existing shape, because one that had no mesh has
    // no shape yet and must gain it here.
    if (IsActive())
        Create();
}

void MeshCollider::SetConvex(bool convex)
{
    if (convex == m_Convex)
        return;
    m_Convex = convex;
    // Without a shape the new flag simply waits; the next Create reads it.
    if (m_Shape != nullptr)
        Create();
    SetDirty();
}

void MeshCollider::SetSmoothSphereCollisions(bool smooth)
{
    if (smooth == m_SmoothSphereCollisions)
        return;
    m_SmoothSphereCollisions = smooth;
    if (m_Shape != nullptr)
        Create();
    SetDirty();
}

IMPLEMENT_CLASS(MeshCollider, &MeshCollider::InitializeClass, &MeshCollider::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(MeshCollider)
