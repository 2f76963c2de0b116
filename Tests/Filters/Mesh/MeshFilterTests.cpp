/*
 * Checks how a mesh filter hands its mesh to a renderer on the same game object, makes its own
 * copy on request, loads data saved under an older field name and supplies bounds. Most tests
 * build a live game object through GameObjectScope and add components to it. Meshes come from
 * MakeQuad, and MeshRendererProbe records the mesh it was given and how often, which is how the
 * hand-over is observed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Filters/Mesh/MeshUserProbe.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// A game object with a transform, destroyed with the scope.
struct GameObjectScope
{
    GameObjectScope()
    {
        go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
        go->Reset();
        go->SetName("Thing");
        Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
        transform->Reset();
        // The transform is reset before it is attached, and the object is activated only once it
        // has one.
        go->AddComponent(transform);
        go->Activate();
    }
    ~GameObjectScope() { DestroyObject(go); }

    // The component is made from T's own class ID, so the cast matches. It belongs to the game
    // object from then on, and callers don't destroy it.
    template<class T>
    T* Add()
    {
        T* component = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        component->Reset();
        go->AddComponent(component);
        return component;
    }

    Torvu::GameObject* go;
};

// The filter's stored form as older files have it.
struct OldMeshFilter
{
    static const char* GetTypeString() { return "MeshFilter"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_GameObject, "m_GameObject");
        // The member is a PPtr<Object>, so the type name the old files carry has to be given by
        // hand.
        transfer.TransferWithTypeString(m_LodMesh, "m_LodMesh", "PPtr<LodMesh>");
    }
    PPtr<Object> m_GameObject;
    PPtr<Object> m_LodMesh;
};
} // namespace

TEST(MeshFilter, MeshGoesToARendererAddedLater)
{
    GameObjectScope scope;
    MeshHolder mesh = MakeQuad();
    MeshFilter* filter = scope.Add<MeshFilter>();
    filter->SetSharedMesh(PPtr<Mesh>(mesh.get()));
    // The filter already holds its mesh here, so adding the renderer is what has to trigger the
    // hand-over.
    MeshRendererProbe* renderer = scope.Add<MeshRendererProbe>();
    EXPECT_EQ(mesh->GetInstanceID(), renderer->m_MeshID);

    // Already showing it: no further set.
    const int sets = renderer->m_SetCount;
    filter->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(sets, renderer->m_SetCount);

    MeshHolder other = MakeQuad();
    filter->SetInstantiatedMesh(other.get());
    EXPECT_EQ(other->GetInstanceID(), renderer->m_MeshID);
    // A null mesh must reach the renderer too, where it shows as instance ID 0.
    filter->SetInstantiatedMesh(nullptr);
    EXPECT_EQ(0, renderer->m_MeshID);
}

TEST(MeshFilter, InstantiatedMeshIsTheFiltersOwnCopy)
{
    GameObjectScope scope;
    MeshHolder mesh = MakeQuad();
    mesh->SetName("Quad");
    MeshFilter* filter = scope.Add<MeshFilter>();
    filter->SetSharedMesh(PPtr<Mesh>(mesh.get()));
    // The first call copies the shared mesh and puts the copy in its place; a second call returns
    // that same copy instead of making another. The test destroys the copy itself.
    Mesh* copy = filter->GetInstantiatedMesh();
    ASSERT_NE(nullptr, copy);
    EXPECT_NE(mesh.get(), copy);
    EXPECT_STREQ("Quad Instance", copy->GetName());
    EXPECT_EQ(copy->GetInstanceID(), filter->GetSharedMesh().GetInstanceID());
    EXPECT_EQ(copy, filter->GetInstantiatedMesh());
    DestroyObject(copy);

    // With no mesh to copy, the filter creates an empty one and takes the name from the game
    // object.
    MeshFilter* bare = scope.Add<MeshFilter>();
    Mesh* fresh = bare->GetInstantiatedMesh();
    ASSERT_NE(nullptr, fresh);
    EXPECT_STREQ("Thing", fresh->GetName()) << "named like the game object";
    EXPECT_EQ(0, fresh->GetVertexCount());
    DestroyObject(fresh);
}

TEST(MeshFilter, OldFieldNameStillLoadsTheMesh)
{
    MeshHolder mesh = MakeQuad();
    OldMeshFilter old;
    old.m_LodMesh.SetInstanceID(mesh->GetInstanceID());
    TypeTree tree;
    // The type tree describes the old field names alongside the data, which lets the reader see
    // that the stored layout differs from the current one.
    GenerateTypeTreeForData(old, "MeshFilter", tree);
    std::vector<std::uint8_t> data;
    WriteDataToVector(old, data);

    MeshFilter* filter = static_cast<MeshFilter*>(Object::Produce(ClassID(MeshFilter)));
    LogCapture log;
    SafeReadObjectFromBuffer(*filter, tree, data.data(), static_cast<int>(data.size()), 0);
    EXPECT_EQ(mesh->GetInstanceID(), filter->GetSharedMesh().GetInstanceID()) << log.Dump();
    DestroyObject(filter);
}

TEST(MeshFilter, BoundsFallBackToTheFiltersMesh)
{
    GameObjectScope scope;
    AABB bounds;
    // With neither a renderer nor a mesh the call reports failure and still sets the extent to
    // zero.
    EXPECT_FALSE(CalculateLocalAABB(*scope.go, &bounds));
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.GetExtent());

    MeshHolder mesh = MakeQuad();
    MeshFilter* filter = scope.Add<MeshFilter>();
    filter->SetSharedMesh(PPtr<Mesh>(mesh.get()));
    ASSERT_TRUE(CalculateLocalAABB(*scope.go, &bounds));
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), bounds.GetCenter());

    Transform* transform = scope.go->QueryComponent<Transform>();
    transform->SetPosition(Vector3f(10, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));
    ASSERT_TRUE(CalculateWorldAABB(*scope.go, &bounds));
    // The local centre (0.5, 0.5, 0) is scaled by 2 and moved by 10 in x, giving (11, 1, 0).
    // Extents are half sizes, so 0.5 becomes 1 and the move has no effect on them.
    EXPECT_EQ(Vector3f(11, 1, 0), bounds.GetCenter());
    EXPECT_EQ(Vector3f(1, 1, 0), bounds.GetExtent());
}
