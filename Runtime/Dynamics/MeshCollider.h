#pragma once

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Utilities/LinkedList.h"

class Mesh;
class NxConvexMesh;
class NxTriangleMesh;

// A collision shape from a Mesh asset: a triangle-mesh shape, or its convex
// hull when marked convex. Unscaled colliders share the mesh's own cooked
// kit meshes; a collider under a world scale cooks a private copy with the
// scale baked into its points, re-cooked on every scale change and released
// with the shape. The mesh tells its colliders when it is deleted
// ("OnDidModifyMeshDelete"), before its shared kit meshes go.
class MeshCollider : public Collider
{
    REGISTER_DERIVED_CLASS(MeshCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshCollider(ObjectCreationMode mode);
    // Releases the shape and a private kit mesh.
    virtual ~MeshCollider();

    static void InitializeClass();
    static void CleanupClass();

    // Clears both flags and takes the game object's MeshFilter mesh when no
    // mesh is set.
    virtual void Reset() override;

    virtual void Create() override;
    // Any scale change re-creates the shape (a private copy, or back to the
    // shared kit mesh).
    virtual void ScaleChanged() override;
    // Unlinks from the mesh, releases the shape and a private kit mesh.
    virtual void Cleanup() override;

    PPtr<Mesh> GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(PPtr<Mesh> mesh);
    bool GetConvex() const { return m_Convex; }
    void SetConvex(bool convex);
    bool GetSmoothSphereCollisions() const { return m_SmoothSphereCollisions; }
    void SetSmoothSphereCollisions(bool smooth);

    // Whether the shape uses the mesh's shared kit mesh (false: a private
    // scaled copy, or no shape).
    bool UsesSharedNxMesh() const { return m_UsesSharedNxMesh; }

private:
    void TransformChangedMessage(int mask) { TransformChanged(mask); }
    // The private kit mesh goes back to the SDK (it stays alive while a
    // shape still uses it).
    void ReleasePrivateMesh();

    bool m_SmoothSphereCollisions; // "m_SmoothSphereCollisions"
    bool m_Convex;                 // "m_Convex"
    bool m_UsesSharedNxMesh;
    PPtr<Mesh> m_Mesh; // "m_Mesh"
    ListNode<Object> m_MeshNode;
    // The private scaled copy this collider cooked and owns. Kept here and
    // not only reachable through the shape: a body may drop the shape
    // without asking (WillDestroyRigidbodyActor), and the kit may refuse it.
    NxTriangleMesh* m_PrivateTriangleMesh;
    NxConvexMesh* m_PrivateConvexMesh;
};

// The physics layer's side of cooking (MeshCooking.cpp): installs the
// MeshPhysics service through which meshes cook into a MemoryStream and make
// and release the kit's meshes on the dynamics SDK. MeshCollider's class
// initialiser installs them once the SDK and cooking are up.
void InstallMeshCookingHooks();
void UninstallMeshCookingHooks();
