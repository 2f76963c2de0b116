/*
 * Checks how mesh renderers pick, scale, bound, serialize and draw their meshes, and how one-frame
 * intermediate renderers are owned, culled and freed. In most of the scene tests a mesh goes to a
 * MeshFilter, which passes it on to the MeshRenderer beside it, and the tests then read the cached
 * mesh, the scaled copy or the scene node's bounds. The serialization tests inspect the type tree,
 * run the reference remapping pass and write a renderer out and back. The intermediate tests build
 * renderers from a matrix and a mesh and follow them through the scene's or a camera's list. The
 * last group counts recorded GL draw calls. The fixtures install the renderer hooks before they
 * make any mesh, and take renderers down before the mesh they use.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/Mesh/MeshHooks.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Serialize/GenerateIDFunctor.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// Test classes of the mesh renderer tests use the spare class ID 352.

// Joins a mesh's users and counts the modifications it hears of: each
// rebuild of a scaled copy refills it once.
class MeshModifyCounter : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(MeshModifyCounter, Torvu::Component, 352)
public:
    explicit MeshModifyCounter(ObjectCreationMode mode)
        : Super(mode)
        , node(this)
    {
    }
    virtual ~MeshModifyCounter() {}

    // Routes the mesh-modified message to the counter. IMPLEMENT_CLASS below names this function
    // as the class initializer, so the route exists once the class is registered.
    static void InitializeClass() { REGISTER_MESSAGE_VOID(MeshModifyCounter, kDidModifyMesh, DidModifyMesh); }
    void DidModifyMesh() { count++; }

    int count = 0;
    // Links the counter into a mesh's user list. It is built around this object, so whoever walks
    // the list gets back to the counter, and it must leave the list before the watched mesh goes.
    ListNode<Object> node;
};

IMPLEMENT_CLASS(MeshModifyCounter, &MeshModifyCounter::InitializeClass, nullptr)

namespace
{
// Makes a square grid that the caller must destroy. The bounds are recalculated after the fill
// because the tests compare against them: n quads span n units, so the extent is n / 2, which is 1
// for 2 quads and 3 for 6.
Mesh* MakeGrid(int quads)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    FillGrid(*mesh, quads);
    mesh->RecalculateBounds();
    return mesh;
}

// With no output list the search just returns how many it found. Tests compare counts taken before
// and after a step, so meshes that were alive already do not matter.
int CountLiveMeshes()
{
    return Object::FindObjectsOfType(ClassID(Mesh), nullptr);
}

// Walks the mesh's user list and compares addresses, so it finds this very object and not one that
// merely looks equal.
bool IsUserOf(Mesh& mesh, const Object& user)
{
    for (ListNode<Object>& node : mesh.GetObjectUsers())
        if (node.GetData() == &user)
            return true;
    return false;
}

class MeshRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The hooks come first so that the renderer layer is in place before a mesh or renderer
        // exists.
        InstallRendererHooks();
        m_Mesh = MakeGrid(2);
        m_Object = &MakeGameObject("mesh", "MeshFilter", "MeshRenderer");
        m_Filter = m_Object->QueryComponent<MeshFilter>();
        m_Renderer = m_Object->QueryComponent<MeshRenderer>();
        m_Transform = m_Object->QueryComponent<Transform>();
        m_Filter->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
        // Handles the pending renderer updates now, since several tests read the scene node
        // without asking for an update themselves.
        Renderer::UpdateAllRenderers();
    }

    void TearDown() override
    {
        // The counter goes first, while the scaled copy whose user list holds its node is still
        // alive. The game object follows, and then the mesh that its renderer uses.
        if (m_Counter != nullptr)
            DestroyObject(m_Counter);
        DestroyGameObject(*m_Object);
        DestroyObject(m_Mesh);
        Renderer::UpdateAllRenderers();
    }

    // Draws once and, the first time a scaled copy exists, starts counting
    // its refills.
    void Draw()
    {
        // The render call makes the copy, and the counter joins after it, so the first fill is not
        // counted. Rebuilds() therefore starts at 0 with a fresh copy and rises by one for each
        // later refill.
        m_Renderer->Render(0);
        Mesh* scaled = m_Renderer->GetScaledMesh();
        if (scaled != nullptr && m_Counter == nullptr)
        {
            m_Counter = static_cast<MeshModifyCounter*>(Object::Produce(352));
            scaled->GetObjectUsers().push_back(m_Counter->node);
        }
    }

    // Zero can mean that no copy was ever made as well as that the copy was not refilled, so tests
    // check GetScaledMesh() beside it.
    int Rebuilds() const { return m_Counter != nullptr ? m_Counter->count : 0; }

    Mesh* m_Mesh = nullptr;
    Torvu::GameObject* m_Object = nullptr;
    MeshFilter* m_Filter = nullptr;
    MeshRenderer* m_Renderer = nullptr;
    Transform* m_Transform = nullptr;
    MeshModifyCounter* m_Counter = nullptr;
};

TEST_F(MeshRendererTest, MeshFilterHandsItsMeshToTheRenderer)
{
    EXPECT_EQ(m_Mesh->GetInstanceID(), m_Renderer->GetSharedMesh().GetInstanceID());
    EXPECT_EQ(m_Mesh, m_Renderer->GetCachedMesh());
    EXPECT_TRUE(IsUserOf(*m_Mesh, *m_Renderer));

    // A renderer added after the filter gets the mesh when it arrives.
    Torvu::GameObject& late = MakeGameObject("late", "MeshFilter");
    late.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
    ASSERT_NE(nullptr, AddComponent(late, "MeshRenderer", nullptr));
    EXPECT_EQ(m_Mesh, late.QueryComponent<MeshRenderer>()->GetCachedMesh());
    // The two users are the two renderers. The filters hold a reference to the mesh but do not
    // join its list.
    EXPECT_EQ(2u, m_Mesh->GetObjectUsers().size_slow());
    DestroyGameObject(late);
    EXPECT_EQ(1u, m_Mesh->GetObjectUsers().size_slow()) << "a destroyed renderer leaves the user list";
}

TEST_F(MeshRendererTest, ChangingTheMeshMovesBetweenUserListsAndRefreshesTheNode)
{
    Mesh* big = MakeGrid(6);
    ASSERT_NE(nullptr, m_Renderer->GetSceneNode());
    // The node must follow the mesh without another UpdateAllRenderers(): the 2-quad grid gives
    // extent 1 here, and the 6-quad grid gives 3 right after the swap below.
    EXPECT_FLOAT_EQ(1.0f, m_Renderer->GetSceneNode()->bounds.GetExtent().x);

    m_Filter->SetSharedMesh(PPtr<Mesh>(big->GetInstanceID()));
    EXPECT_EQ(big, m_Renderer->GetCachedMesh());
    EXPECT_TRUE(m_Renderer->IsScaledMeshDirty());
    EXPECT_FALSE(IsUserOf(*m_Mesh, *m_Renderer));
    EXPECT_TRUE(IsUserOf(*big, *m_Renderer));
    EXPECT_FLOAT_EQ(3.0f, m_Renderer->GetSceneNode()->bounds.GetExtent().x);

    // The fixture's mesh is put back before the big one is destroyed, so neither filter nor
    // renderer is left referring to a deleted mesh.
    m_Filter->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
    DestroyObject(big);
}

TEST_F(MeshRendererTest, WithoutAMeshNothingIsDrawnAndTheBoundsAreAZeroBoxAtTheOrigin)
{
    m_Transform->SetLocalPosition(Vector3f(4, 5, 6));
    // A scale other than one would normally call for a scaled copy, so finding none below shows
    // that the missing mesh is what decides.
    m_Transform->SetLocalScale(Vector3f(2, 2, 2));
    m_Filter->SetSharedMesh(PPtr<Mesh>());
    const int meshes = CountLiveMeshes();
    Draw();
    EXPECT_EQ(nullptr, m_Renderer->GetScaledMesh());
    EXPECT_EQ(meshes, CountLiveMeshes());

    AABB local, world;
    m_Renderer->GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent());
    m_Renderer->GetWorldAABB(world);
    // The zero box still goes through the transform: its centre (0, 0, 0) scaled by 2 stays at
    // zero and is then moved to (4, 5, 6), while its extent stays zero.
    EXPECT_EQ(Vector3f(4, 5, 6), world.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), world.GetExtent());
}

TEST_F(MeshRendererTest, UnitScaleDrawsTheSharedMeshWithoutACopy)
{
    // Counted before drawing, so that a temporary mesh left behind by the draw would show up as
    // well as one the renderer kept.
    const int meshes = CountLiveMeshes();
    Draw();
    EXPECT_EQ(nullptr, m_Renderer->GetScaledMesh());
    EXPECT_FALSE(m_Renderer->IsScaledMeshDirty());
    EXPECT_EQ(meshes, CountLiveMeshes());
}

TEST_F(MeshRendererTest, OnlyScaleOrMeshChangesRebuildTheScaledCopy)
{
    m_Transform->SetLocalScale(Vector3f(2, 1, 3));
    Draw();
    Mesh* scaled = m_Renderer->GetScaledMesh();
    ASSERT_NE(nullptr, scaled);
    EXPECT_EQ(kHideAndDontSave, scaled->GetHideFlags());
    // The grid's far corner.
    const Vector3f& original = m_Mesh->GetVertices().back();
    const Vector3f& copied = scaled->GetVertices().back();
    // The far corner of the 2-quad grid has x = z = 2, so the copy scaled by (2, 1, 3) has x = 4
    // and z = 6 there.
    EXPECT_FLOAT_EQ(original.x * 2, copied.x);
    EXPECT_FLOAT_EQ(original.z * 3, copied.z);
    EXPECT_FALSE(IsUserOf(*scaled, *m_Renderer)) << "the renderer uses the shared mesh, not its copy";

    m_Transform->SetLocalPosition(Vector3f(1, 2, 3));
    // A quarter turn about the y axis. Together with the move it changes the object's matrix but
    // not its scale.
    m_Transform->SetLocalRotationSafe(Quaternionf(0, 0.7071068f, 0, 0.7071068f));
    Draw();
    Draw();
    EXPECT_EQ(0, Rebuilds()) << "moving and turning leave the copy alone";
    EXPECT_EQ(scaled, m_Renderer->GetScaledMesh());

    m_Transform->SetLocalScale(Vector3f(4, 1, 3));
    EXPECT_TRUE(m_Renderer->IsScaledMeshDirty());
    // The first draw refills the dirty copy and the second finds it up to date, so two draws add
    // one rebuild. The far corner's x is then 2 * 4 = 8.
    Draw();
    Draw();
    EXPECT_EQ(1, Rebuilds());
    EXPECT_EQ(scaled, m_Renderer->GetScaledMesh()) << "the copy is refilled in place";
    EXPECT_FLOAT_EQ(original.x * 4, scaled->GetVertices().back().x);

    // Editing the shared mesh refreshes the copy once.
    m_Mesh->SetChannelsDirty(true, false);
    Draw();
    EXPECT_EQ(2, Rebuilds());

    // Back to unit scale: the copy goes.
    const int meshes = CountLiveMeshes();
    // The counter leaves the copy's user list by hand because the next draw destroys that copy.
    // The mesh count was taken while the copy was alive, hence the minus one below.
    m_Counter->node.RemoveFromList();
    m_Transform->SetLocalScale(Vector3f(1, 1, 1));
    Draw();
    EXPECT_EQ(nullptr, m_Renderer->GetScaledMesh());
    EXPECT_EQ(meshes - 1, CountLiveMeshes());
}

TEST_F(MeshRendererTest, ADeletedMeshLeavesTheRendererEmpty)
{
    // Drawing at a scale of 2 first makes the renderer build a copy, so the later draw runs on a
    // renderer that had one before its mesh was swapped and destroyed.
    m_Transform->SetLocalScale(Vector3f(2, 2, 2));
    Draw();
    Mesh* doomed = MakeGrid(1);
    m_Filter->SetSharedMesh(PPtr<Mesh>(doomed->GetInstanceID()));
    DestroyObject(doomed);
    EXPECT_EQ(nullptr, m_Renderer->GetCachedMesh());
    Draw();
    AABB local;
    m_Renderer->GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent());
}

TEST_F(MeshRendererTest, MeshBoundsChangesReachTheSceneNode)
{
    // The object stands at the origin with unit scale, so the mesh's bounds and the world bounds
    // agree and the node's centre must read y = 7, again with no explicit update.
    m_Mesh->SetBounds(AABB(Vector3f(0, 7, 0), Vector3f(1, 1, 1)));
    ASSERT_NE(nullptr, m_Renderer->GetSceneNode());
    EXPECT_FLOAT_EQ(7.0f, m_Renderer->GetSceneNode()->bounds.GetCenter().y);
    m_Mesh->RecalculateBounds();
}

TEST_F(MeshRendererTest, BoundsUtilityAsksTheRendererWhileItIsVisibleOnAnActiveObject)
{
    m_Transform->SetLocalScale(Vector3f(3, 3, 3));
    AABB world;
    ASSERT_TRUE(CalculateWorldAABB(*m_Object, &world));
    // The grid's extent of 1 times the scale of 3.
    EXPECT_FLOAT_EQ(3.0f, world.GetExtent().x);

    m_Renderer->SetVisible(false);
    // The filter's mesh is taken away too, so that nothing else on the object could supply bounds
    // in place of the hidden renderer.
    m_Filter->SetSharedMesh(PPtr<Mesh>());
    AABB local;
    EXPECT_FALSE(CalculateLocalAABB(*m_Object, &local)) << "an invisible renderer has no bounds to give";
    m_Renderer->SetVisible(true);
    m_Filter->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
}

// ---------------------------------------------------------------------------
// Serialized form

const TypeTree* ChildNamed(const TypeTree& tree, const char* name)
{
    // Looks at direct children and goes no deeper. Nested fields such as the materials' element
    // type are reached by path with FindAttributeInTypeTree().
    for (const TypeTree& child : tree.m_Children)
        if (child.m_FieldName == name)
            return &child;
    return nullptr;
}

TEST_F(MeshRendererTest, TypeTreeListsTheRendererFieldsInOrder)
{
    TypeTree tree;
    GenerateTypeTree(*m_Renderer, tree);
    EXPECT_EQ("MeshRenderer", tree.m_TypeName);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_TypeName + " " + child.m_FieldName);
    // The order matters as much as the names, because the fields are laid out in the stream in
    // this order.
    const std::vector<std::string> expected = {
        "PPtr<GameObject> m_GameObject",  "bool m_Enabled",        "bool m_CastShadows",
        "bool m_ReceiveShadows",          "UInt8 m_LightmapIndex", "vector m_Materials",
        "Vector3f m_LightmapTilingOffset"};
    EXPECT_EQ(expected, names);
    // These four fields stand next to each other. With one byte each and no align flag they pack
    // into four bytes, whereas an align flag on one of them would shift what follows.
    for (const char* oneByte : {"m_Enabled", "m_CastShadows", "m_ReceiveShadows", "m_LightmapIndex"})
    {
        const TypeTree* field = ChildNamed(tree, oneByte);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(1, field->m_ByteSize) << oneByte;
        EXPECT_EQ(0, field->m_MetaFlags & kAlignBytesFlag) << oneByte;
    }
    // Four floats of 4 bytes each, matching the Vector4f that the setter takes.
    EXPECT_EQ(16, ChildNamed(tree, "m_LightmapTilingOffset")->m_ByteSize);
    // The fields' own meta flags; alignment and value-type marks belong to
    // the transfer layer.
    const int layerFlags = kAlignBytesFlag | kAnyChildUsesAlignBytesFlag | kValueTypeMask;
    const struct
    {
        const char* name;
        int flags;
    } metaFlags[] = {{"m_Enabled", kHideInEditorMask},
                     {"m_CastShadows", 0},
                     {"m_ReceiveShadows", 0},
                     {"m_LightmapIndex", kHideInEditorMask},
                     {"m_Materials", kDontRemapReferenceMask},
                     {"m_LightmapTilingOffset", kHideInEditorMask}};
    for (const auto& row : metaFlags)
    {
        const TypeTree* field = ChildNamed(tree, row.name);
        ASSERT_NE(nullptr, field) << row.name;
        // With the layer's bits masked off the rest must match exactly, so an extra flag fails
        // just as a missing one does.
        EXPECT_EQ(row.flags, field->m_MetaFlags & ~layerFlags) << row.name;
    }
    // The path steps through the vector's Array node to its data node, whose type is that of a
    // single element.
    const TypeTree* materials = FindAttributeInTypeTree(tree, "m_Materials.Array.data");
    ASSERT_NE(nullptr, materials);
    EXPECT_EQ("PPtr<Material>", materials->m_TypeName);

    TypeTree skipping;
    GenerateTypeTree(*m_Renderer, skipping, kSkipGameObjectReference);
    EXPECT_EQ(nullptr, ChildNamed(skipping, "m_Materials")) << "left out with the game-object reference";
    EXPECT_EQ(nullptr, ChildNamed(skipping, "m_GameObject"));
    EXPECT_NE(nullptr, ChildNamed(skipping, "m_LightmapTilingOffset"));
}

// Records every reference the remapping pass visits, with its flags, and
// leaves it as it is.
class RecordingRemap : public GenerateIDFunctor
{
public:
    int GenerateInstanceID(int instanceID, int metaFlags) override
    {
        seen.push_back(instanceID);
        flags.push_back(metaFlags);
        return instanceID;
    }
    // The two vectors grow together, so flags[i] belongs to seen[i].
    std::vector<int> seen;
    std::vector<int> flags;
};

TEST_F(MeshRendererTest, RemappingVisitsTheMaterialsEvenWhenTheGameObjectReferenceIsLeftOut)
{
    // Plain instance IDs are enough here, since the pass works on IDs. No materials are made for
    // them.
    const int a = 352101;
    const int b = 352103;
    m_Renderer->SetMaterialArray({PPtr<Torvu::Material>(a), PPtr<Torvu::Material>(), PPtr<Torvu::Material>(b)});
    // The type tree drops the materials and the game object under this option, but the remapping
    // pass must visit the same references with it and without it.
    for (int options : {0, static_cast<int>(kSkipGameObjectReference)})
    {
        SCOPED_TRACE(options);
        RecordingRemap functor;
        RemapPPtrTransfer remap(options);
        remap.SetGenerateIDFunctor(&functor);
        m_Renderer->VirtualRedirectTransfer(remap);
        // The game object comes first, then the materials in array order. The empty slot is
        // visited too, as ID 0.
        EXPECT_EQ((std::vector<int>{m_Object->GetInstanceID(), a, 0, b}), functor.seen);
        ASSERT_EQ(4u, functor.flags.size());
        // Starts at 1 because entry 0 is the game object, whose flags are not checked here.
        for (size_t i = 1; i < 4; i++)
            EXPECT_NE(0, functor.flags[i] & kDontRemapReferenceMask) << i;
    }
    // Swaps the made-up IDs for a single empty slot before the fixture tears the object down.
    m_Renderer->SetMaterialArray(Renderer::MaterialArray(1));
}

TEST_F(MeshRendererTest, WrittenRendererReadsBackInBothByteOrders)
{
    Torvu::Material* material = Torvu::Material::CreateMaterial("Shader \"Plain\" { SubShader { Pass { } } }", 0);
    m_Renderer->SetEnabled(false);
    // One shadow flag is off and the other on, so that reading them back in the wrong order would
    // show.
    m_Renderer->SetCastShadows(false);
    m_Renderer->SetReceiveShadows(true);
    m_Renderer->SetLightmapIndexInt(7);
    // All four numbers are exact in binary floating point, so the copy can be compared for
    // equality, and they differ so that a swapped component is noticed.
    m_Renderer->SetLightmapTilingOffset(Vector4f(2, 3, 0.5f, 0.25f));
    Renderer::MaterialArray materials;
    materials.push_back(PPtr<Torvu::Material>(material));
    materials.push_back(PPtr<Torvu::Material>());
    m_Renderer->SetMaterialArray(materials);

    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        LogCapture log;
        // Being static, the ID is set up once and keeps rising: the two byte orders use 352002 and
        // 352004, and a repeated run in the same process goes on from there.
        static int nextID = 352000;
        nextID += 2;
        // The list names the renderer itself and the two objects it refers to, so that the
        // references it writes can be resolved to the same objects on reading.
        MeshRenderer* copy = WriteAndReadBack(*m_Renderer, {m_Object, m_Renderer, material}, order, nextID);
        ASSERT_NE(nullptr, copy) << log.Dump();
        EXPECT_FALSE(copy->GetEnabled());
        EXPECT_FALSE(copy->GetCastShadows());
        EXPECT_TRUE(copy->GetReceiveShadows());
        EXPECT_EQ(7, copy->GetLightmapIndexInt());
        EXPECT_EQ(Vector4f(2, 3, 0.5f, 0.25f), copy->GetLightmapTilingOffset());
        ASSERT_EQ(2, copy->GetMaterialCount());
        EXPECT_EQ(material->GetInstanceID(), copy->GetMaterial(0).GetInstanceID());
        EXPECT_EQ(0, copy->GetMaterial(1).GetInstanceID());
        EXPECT_EQ(m_Object, copy->GetGameObjectPtr());
        // Reading back restores the fields and the link to the game object, but does not place the
        // copy in the scene.
        EXPECT_EQ(nullptr, copy->GetSceneNode());
        DestroyObject(copy);
    }
    // The renderer lets go of the material before it is destroyed.
    m_Renderer->SetMaterialArray(Renderer::MaterialArray(1));
    // The shader made along with the material is not freed with it, so it is fetched while the
    // material can still name it and is destroyed after it.
    Shader* shader = material->GetShader();
    DestroyObject(material);
    DestroyObject(shader);
}

// ---------------------------------------------------------------------------
// Intermediate renderers

class IntermediateRendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallRendererHooks();
        m_Mesh = MakeGrid(2);
        // The matrix shrinks by a quarter and then moves by -0.5 in z. The 2-unit grid therefore
        // ends up spanning 0 to 0.5 in x and -0.5 to 0 in z.
        m_Matrix.SetTRS(Vector3f(0, 0, -0.5f), Quaternionf(0, 0, 0, 1), Vector3f(0.25f, 0.25f, 0.25f));
    }

    void TearDown() override
    {
        // Deletes the renderers still in the scene's list before the mesh they draw. A test that
        // destroys the mesh itself sets m_Mesh to null, so that it is not destroyed twice here.
        ClearIntermediateRendererList(Torvu::GetScene().GetIntermediateRenderers());
        if (m_Mesh != nullptr)
            DestroyObject(m_Mesh);
    }

    IntermediateRenderer* Make(int layer, Mesh* mesh, PPtr<Torvu::Material> material = PPtr<Torvu::Material>())
    {
        // Casts no shadows, receives them, and draws subset 1. The caller owns the result until it
        // puts it in a list, and must delete it otherwise.
        return new IntermediateRenderer(m_Matrix, mesh, material, layer, false, true, 1);
    }

    Mesh* m_Mesh = nullptr;
    Matrix4x4f m_Matrix;
};

TEST_F(IntermediateRendererTest, ConstructionFillsItsOwnNodeAndSlot)
{
    IntermediateRenderer* renderer = Make(4, m_Mesh);
    EXPECT_FALSE(renderer->GetCastShadows());
    EXPECT_TRUE(renderer->GetReceiveShadows());
    // Node and slot live inside the renderer and point at each other, and the node points back at
    // the renderer. All these addresses hold for as long as the renderer does.
    EXPECT_EQ(&renderer->GetNode(), renderer->GetSceneNode());
    EXPECT_EQ(&renderer->GetSlot(), renderer->GetNode().slot);
    EXPECT_EQ(&renderer->GetNode(), renderer->GetSlot().node);
    EXPECT_EQ(renderer, renderer->GetNode().renderer);
    EXPECT_EQ(4, renderer->GetNode().layer);
    EXPECT_EQ(0, renderer->GetSlot().transformType);
    EXPECT_EQ(0, renderer->GetSlot().willRenderObject);
    EXPECT_EQ(0, std::memcmp(m_Matrix.GetPtr(), renderer->GetSlot().objectMatrix.GetPtr(), sizeof(float) * 16));
    // The slot keeps the bounds in the mesh's own space, with extent 1, while the node below holds
    // them transformed, with extent 0.25.
    EXPECT_EQ(m_Mesh->GetBounds().GetExtent(), renderer->GetSlot().scaledBounds.GetExtent());
    // Grid of 2 x 2 quads: centre (1, y, 1), scaled by a quarter and moved back.
    EXPECT_FLOAT_EQ(0.25f, renderer->GetNode().bounds.GetCenter().x);
    // The mesh centre has z = 1, and 1 * 0.25 - 0.5 = -0.25.
    EXPECT_FLOAT_EQ(-0.25f, renderer->GetNode().bounds.GetCenter().z);
    EXPECT_FLOAT_EQ(0.25f, renderer->GetNode().bounds.GetExtent().x);
    EXPECT_EQ(1, renderer->GetRendererType());
    EXPECT_EQ(1, renderer->GetMaterialCount());
    EXPECT_EQ(1u, m_Mesh->GetIntermediateUsers().size_slow());

    Matrix4x4f objectToWorld, worldToObject;
    renderer->GetRenderData(objectToWorld, worldToObject);
    EXPECT_EQ(0, std::memcmp(m_Matrix.GetPtr(), objectToWorld.GetPtr(), sizeof(float) * 16));
    // Inverting a move of -0.5 after a scale of 0.25 gives 0.5 / 0.25 = 2. The inverse is
    // computed, so a small tolerance is allowed.
    EXPECT_NEAR(2.0f, worldToObject.GetPosition().z, 1e-5f) << "the inverse undoes the quarter scale";

    delete renderer;
    EXPECT_EQ(0u, m_Mesh->GetIntermediateUsers().size_slow());
}

TEST_F(IntermediateRendererTest, RenderersComeFromTheirOwnPool)
{
    MemoryPool& pool = IntermediateRenderer::GetPool();
    EXPECT_STREQ("IntermediateRenderer", pool.GetName());
    EXPECT_EQ(256, pool.GetBlocksPerBubble());
    // Compared as a difference, so blocks held by other renderers do not disturb the test. Plain
    // new and delete must both go through the pool for the count to rise by one and fall back.
    const int before = pool.GetAllocatedCount();
    IntermediateRenderer* renderer = Make(0, m_Mesh);
    EXPECT_EQ(before + 1, pool.GetAllocatedCount());
    delete renderer;
    EXPECT_EQ(before, pool.GetAllocatedCount());
}

TEST_F(IntermediateRendererTest, LayerMaskOfLayer31IsTheTopBitAlone)
{
    IntermediateRenderer* renderer = Make(31, m_Mesh);
    // Bit 31 is the one that would be the sign in a signed 32-bit integer, so the mask is compared
    // as unsigned.
    EXPECT_EQ(0x80000000u, renderer->GetLayerMask());
    EXPECT_EQ(31, renderer->GetLayer());
    delete renderer;
}

TEST_F(IntermediateRendererTest, AMeshDestroyedBeforeRenderingLeavesTheRendererListedAndEmpty)
{
    IntermediateRenderer* renderer = Make(0, m_Mesh);
    AddIntermediateRenderer(renderer, nullptr);
    DestroyObject(m_Mesh);
    m_Mesh = nullptr;

    Torvu::Scene::IntermediateList& list = Torvu::GetScene().GetIntermediateRenderers();
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(renderer, list[0]);
    // The renderer loses its mesh but stays in the list, which still owns it. Rendering it must be
    // harmless, and TearDown() frees it with the rest of the list.
    EXPECT_EQ(nullptr, renderer->GetMesh());
    renderer->Render(0);
    AABB local;
    renderer->GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent());
}

// A host that never installed the renderers' layer is told when a mesh that
// one-frame renderers still draw goes, instead of the renderers silently
// keeping it.
TEST_F(IntermediateRendererTest, AMeshDestroyedWithNoRendererLayerInstalledIsReported)
{
    IntermediateRenderer* renderer = Make(0, m_Mesh);
    {
        // Takes the renderer layer away for this block. The earlier service returns at the closing
        // brace, before the renderer is deleted.
        ScopedService<MeshRenderers> none(nullptr);
        LogCapture log;
        DestroyObject(m_Mesh);
        m_Mesh = nullptr;
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ("A mesh drawn by one-frame renderers is deleted, and no renderer layer is installed to tell them",
                  log.Entries()[0].message);
        EXPECT_EQ(kError, log.Entries()[0].mode);
    }
    // Nobody told the renderer that its mesh went, so the test does it by hand. Otherwise its
    // destructor would run while it still referred to the deleted mesh.
    renderer->OnMeshDeleted();
    delete renderer;
}

TEST_F(IntermediateRendererTest, ACameraKeepsItsOwnListAndFreesItWithItself)
{
    Camera* camera = static_cast<Camera*>(Object::Produce(ClassID(Camera)));
    // Taken before the renderer is made, so that coming back to this number after the camera is
    // destroyed proves that the camera freed it.
    const int before = IntermediateRenderer::GetPool().GetAllocatedCount();
    IntermediateRenderer* renderer = Make(0, m_Mesh);
    AddIntermediateRenderer(renderer, camera);
    ASSERT_EQ(1u, camera->GetIntermediateRenderers().size());
    EXPECT_EQ(renderer, camera->GetIntermediateRenderers()[0]);
    EXPECT_TRUE(Torvu::GetScene().GetIntermediateRenderers().empty());
    DestroyObject(camera);
    EXPECT_EQ(before, IntermediateRenderer::GetPool().GetAllocatedCount());
}

TEST_F(IntermediateRendererTest, SceneListRenderersAreCulledByLayer)
{
    AddIntermediateRenderer(Make(3, m_Mesh), nullptr);
    AddIntermediateRenderer(Make(5, m_Mesh), nullptr);
    Torvu::Culler::SlotList visible; // outlives the culler, whose flush empties it
    Torvu::Culler culler;
    float distances[32] = {};
    Matrix4x4f identity;
    identity.SetIdentity();
    // The mask has bit 5 alone, 32. The layer 3 renderer's bit is 8, and 8 & 32 is 0, so it is
    // dropped, while the second one added, list[1], passes.
    culler.Cull(Vector3f(0, 0, 0), identity, 1u << 5, distances, nullptr, &visible, false);
    const Torvu::Scene::IntermediateList& list = Torvu::GetScene().GetIntermediateRenderers();
    ASSERT_EQ(1u, visible.size());
    EXPECT_EQ(&list[1]->GetSlot(), visible[0]);
}

TEST_F(IntermediateRendererTest, ClearingFromAnIndexDeletesTheTailOnly)
{
    std::vector<IntermediateRenderer*> list = {Make(0, m_Mesh), nullptr, Make(1, m_Mesh), Make(2, m_Mesh)};
    const int before = IntermediateRenderer::GetPool().GetAllocatedCount();
    // Entries 1 to 3 go: two renderers and the null between them, which is skipped without harm.
    // That returns two blocks to the pool and leaves the renderer at index 0 as the mesh's one
    // user.
    ClearIntermediateRendererList(list, 1);
    ASSERT_EQ(1u, list.size());
    EXPECT_EQ(before - 2, IntermediateRenderer::GetPool().GetAllocatedCount());
    EXPECT_EQ(1u, m_Mesh->GetIntermediateUsers().size_slow());
    ClearIntermediateRendererList(list, 5);
    EXPECT_EQ(1u, list.size()) << "an index past the end changes nothing";
    // With no index given, clearing starts at the front and empties the list.
    ClearIntermediateRendererList(list);
    EXPECT_TRUE(list.empty());
}

TEST_F(IntermediateRendererTest, PropertyBlockIsAppliedBeforeRendering)
{
    Torvu::Material* material = Torvu::Material::CreateMaterial(
        "Shader \"Tint\" { Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { } } }", 0);
    IntermediateRenderer* renderer = Make(0, m_Mesh, PPtr<Torvu::Material>(material));
    const Facetlang::FastPropertyName color("_Color");
    renderer->BeforeRender(0);
    EXPECT_FLOAT_EQ(1.0f, material->GetColor(color).g) << "no block, no change";

    MaterialPropertyBlock block;
    const float green[4] = {0, 0.5f, 0, 1};
    block.AddVector(color, green);
    renderer->SetPropertyBlock(block);
    // The caller's block is emptied before the renderer has applied it, so the green of 0.5 seen
    // below can come from nowhere but the renderer's own copy.
    block.Clear();
    EXPECT_FLOAT_EQ(1.0f, material->GetColor(color).g) << "applied only when the queue asks";
    renderer->BeforeRender(0);
    EXPECT_FLOAT_EQ(0.5f, material->GetColor(color).g) << "the renderer keeps its own copy";

    // The renderer refers to the material, so it goes first. The shader is fetched from the
    // material before that is destroyed.
    delete renderer;
    Shader* shader = material->GetShader();
    DestroyObject(material);
    DestroyObject(shader);
}
} // namespace

// ---------------------------------------------------------------------------
// Drawing, over the recording GL table

namespace
{
class MeshRendererDrawTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        InstallRendererHooks();
        // Sets up a shader pass, since the tests call Render() directly and no render queue does
        // it for them.
        ASSERT_TRUE(Shader::GetDefault()->SetPass(0, 0));
        m_Mesh = MakeGrid(2);
        m_Object = &MakeGameObject("drawn", "MeshFilter", "MeshRenderer");
        m_Renderer = m_Object->QueryComponent<MeshRenderer>();
        // Drops the calls recorded during set-up, so that Draws() counts those made by the test.
        gl.Clear();
    }

    void TearDown() override
    {
        // Object and mesh are destroyed before the base fixture's TearDown(), so they go while the
        // recorded device is still in place.
        DestroyGameObject(*m_Object);
        DestroyObject(m_Mesh);
        Renderer::UpdateAllRenderers();
        RecordedDeviceTest::TearDown();
    }

    // Counts the draws recorded since the last gl.Clear(), not those of a single Render() call.
    size_t Draws() const { return gl.CallsNamed("glDrawElements").size(); }

    Mesh* m_Mesh = nullptr;
    Torvu::GameObject* m_Object = nullptr;
    MeshRenderer* m_Renderer = nullptr;
};

TEST_F(MeshRendererDrawTest, DrawsTheSharedMeshOrItsScaledCopy)
{
    m_Renderer->Render(0);
    EXPECT_EQ(0u, Draws()) << "no mesh, no draw";

    m_Object->QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(m_Mesh->GetInstanceID()));
    m_Renderer->Render(0);
    EXPECT_EQ(1u, Draws()) << gl.Dump();
    EXPECT_FALSE(m_Mesh->AreVerticesDirty()) << "the shared mesh went to the device";

    // Marks the shared mesh as changed again. A draw clears this mark on the mesh it uploads, so
    // afterwards the marks tell which of the two meshes was drawn.
    m_Mesh->SetChannelsDirty(true, false);
    m_Object->QueryComponent<Transform>()->SetLocalScale(Vector3f(2, 2, 2));
    gl.Clear();
    m_Renderer->Render(0);
    ASSERT_EQ(1u, Draws());
    ASSERT_NE(nullptr, m_Renderer->GetScaledMesh());
    EXPECT_FALSE(m_Renderer->GetScaledMesh()->AreVerticesDirty()) << "the copy was drawn";
    EXPECT_TRUE(m_Mesh->AreVerticesDirty()) << "the shared mesh was not";
}

TEST_F(MeshRendererDrawTest, IntermediateRendererDrawsItsOwnSubsetUntilItsMeshIsGone)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    mesh->SetVertices(vertices, 4);
    mesh->SetSubMeshCount(2);
    const std::uint32_t triangle[] = {0, 1, 2};
    const std::uint32_t strip[] = {0, 1, 2, 3};
    // The two subsets differ in both kind and length, a triangle of 3 indices and a strip of 4, so
    // the recorded call shows which one was drawn.
    mesh->SetTriangles(triangle, 3, 0, false);
    mesh->SetTriangles(strip, 4, 1, true);
    Matrix4x4f identity;
    identity.SetIdentity();
    IntermediateRenderer* renderer =
        new IntermediateRenderer(identity, mesh, PPtr<Torvu::Material>(), 0, true, true, 1);

    renderer->Render(0);
    ASSERT_EQ(1u, Draws()) << gl.Dump();
    // A strip of four indices: subset 1, whatever the queue passes.
    EXPECT_EQ(0u, gl.CallsNamed("glDrawElements")[0].rfind("glDrawElements(5, 4,", 0)) << gl.Dump();

    // The mesh goes while the renderer is alive. The record is cleared after that, so the zero
    // below covers the next render call alone.
    DestroyObject(mesh);
    gl.Clear();
    renderer->Render(1);
    EXPECT_EQ(0u, Draws());
    delete renderer;
}
} // namespace
