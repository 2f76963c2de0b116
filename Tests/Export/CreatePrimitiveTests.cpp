/*
 * Creates primitives from a resource file that the tests write themselves. A global environment
 * registers the classes and starts the resource manager once. Before each test the fixture builds
 * the meshes and the material, writes them out, destroys the originals and points the engine's
 * resource path at the new file, so what a test then gets has to be loaded from it. Afterwards the
 * game objects go first, then the loaded resources, and the persistent manager last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Effects/RegisterEffectsClasses.h"
#include "Runtime/Export/CreatePrimitive.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/BuiltinResourceMeshes.h"

// GameObject.CreatePrimitive over a built-in resource file holding the data
// builder's primitive meshes, written by the serialized-file writer.

namespace
{
// gtest runs SetUp once before the first test, because the object is registered by a
// namespace-scope initialiser before the tests start. gtest takes ownership of it, so nothing here
// may delete it.
class PrimitiveEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The classes have to be registered before the fixture calls Object::Produce for any of
        // them.
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterFiltersClasses,
                               &RegisterMiscClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses, &RegisterEffectsClasses, &RegisterDynamicsClasses},
                              kObjectModelComplete);
        GetBuiltinResourceManager().InitializeResources();
        // Mesh filters hand their mesh to the renderer, as in the player.
        InstallRendererHooks();
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new PrimitiveEnvironment());

const int kDefaultDiffuseFileID = 10302;

class CreatePrimitiveTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here skips the test body, but gtest still calls TearDown, which therefore
    // has to work on a half-finished fixture.
    void SetUp() override
    {
        // Filled in by the next call, which takes it as an output argument.
        size_t count = 0;
        const BuiltinMeshRecipe* recipes = GetBuiltinMeshRecipes(count);
        SerializedFileWriter writer;
        std::vector<Mesh*> made;
        for (size_t i = 0; i < count; i++)
        {
            Mesh* mesh = MakeBuiltinMesh(recipes[i]);
            ASSERT_NE(nullptr, mesh) << recipes[i].name;
            made.push_back(mesh);
            writer.AddObject(*mesh, recipes[i].fileID);
        }
        // The built-in material primitives draw with.
        Torvu::Material* diffuse = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
        ASSERT_NE(nullptr, diffuse);
        diffuse->Reset();
        diffuse->SetName("Default-Diffuse");
        writer.AddObject(*diffuse, kDefaultDiffuseFileID);
        m_Path = AppendPathName(m_Temp.Path(), "builtin_resources");
        ASSERT_TRUE(writer.WriteToFile(m_Path, SerializedFileWriter::kLittleEndian));
        // The originals are destroyed only after the file is written, because the writer was given
        // references to them. They must be gone before a test starts, so that lookups load from
        // the file instead of meeting these objects.
        for (Mesh* mesh : made)
            DestroyObject(mesh);
        DestroyObject(diffuse);

        m_Manager = new PathNamePersistentManager(0, 2);
        // Requests for this path are redirected to the file just written.
        m_Manager->SetPathRemap("library/torvu default resources", m_Path);
    }

    void TearDown() override
    {
        // Game objects go before the meshes and materials that their components refer to.
        for (Torvu::GameObject* go : m_Made)
            DestroyObject(go);
        // Despite its name, the vector is used for the materials too. Each test writes its own
        // file, so whatever was loaded from this one is destroyed here and not left for the next
        // test.
        std::vector<int> meshes;
        Object::FindAllDerivedObjects(ClassID(Mesh), &meshes);
        Object::FindAllDerivedObjects(ClassID(Material), &meshes);
        for (int id : meshes)
            DestroyObject(Object::IDToPointer(id));
        delete m_Manager;
    }

    TempFolder m_Temp{"torvu-primitives"};
    std::string m_Path;
    // Stays null if SetUp stops early, and deleting a null pointer does nothing.
    PathNamePersistentManager* m_Manager = nullptr;
    std::vector<Torvu::GameObject*> m_Made;
};
} // namespace

TEST_F(CreatePrimitiveTest, EachShapeGetsItsNameAndBuiltinMesh)
{
    struct Case
    {
        int type;
        const char* name;
        const char* mesh;
        Vector3f extent;
        int colliderClassID;
    };
    // The first column is the number passed to CreatePrimitive. The capsule and the cylinder share
    // extents and collider class, so the name and the mesh tell them apart.
    const Case cases[] = {
        {0, "Sphere", "New-Sphere.mb", Vector3f(0.5f, 0.5f, 0.5f), ClassID(SphereCollider)},
        {1, "Capsule", "New-Capsule.mb", Vector3f(0.5f, 1, 0.5f), ClassID(CapsuleCollider)},
        {2, "Cylinder", "New-Cylinder.mb", Vector3f(0.5f, 1, 0.5f), ClassID(CapsuleCollider)},
        {3, "Cube", "Cube.mb", Vector3f(0.5f, 0.5f, 0.5f), ClassID(BoxCollider)},
        {4, "Plane", "New-Plane.mb", Vector3f(5, 0, 5), ClassID(MeshCollider)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new capture for each shape, so a message is reported under the shape that caused it.
        LogCapture log;
        Torvu::GameObject* go = CreatePrimitive(c.type);
        ASSERT_NE(nullptr, go);
        // Recorded before the other checks, since a failing ASSERT leaves the test at once and
        // TearDown still has to find the object.
        m_Made.push_back(go);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_STREQ(c.name, go->GetName());
        EXPECT_TRUE(go->IsActive());
        EXPECT_NE(nullptr, go->QueryComponent<Transform>());
        MeshFilter* filter = go->QueryComponent<MeshFilter>();
        ASSERT_NE(nullptr, filter);
        Mesh* mesh = filter->GetSharedMesh();
        ASSERT_NE(nullptr, mesh);
        EXPECT_STREQ(c.mesh, mesh->GetName());
        for (int axis = 0; axis < 3; axis++)
            EXPECT_NEAR(c.extent[axis], mesh->GetBounds().GetExtent()[axis], 1e-4f);
        // Each vertex needs one tangent and one texture coordinate, so the array sizes have to
        // agree.
        EXPECT_EQ(mesh->GetVertexCount(), static_cast<int>(mesh->GetTangentSpace().size()));
        EXPECT_EQ(mesh->GetVertexCount(), static_cast<int>(mesh->GetUV().size()));

        // Every triangle faces out of the shape: its raw normal points away
        // from the centre (up, for the plane).
        Mesh::TemporaryIndexContainer triangles;
        mesh->GetTriangles(triangles);
        // Without triangles the loop below would not run and the count of 0 would pass without
        // proving anything.
        ASSERT_FALSE(triangles.empty());
        const std::vector<Vector3f>& v = mesh->GetVertices();
        int inward = 0;
        for (size_t t = 0; t < triangles.size(); t += 3)
        {
            const Vector3f& a = v[triangles[t]];
            // The cross product of two edges follows the winding, and its length does not matter
            // because just the sign is used. For (0, 0, 0), (0, 0, 1), (1, 0, 0) it is (0, 1, 0),
            // which faces up.
            const Vector3f n = Cross(v[triangles[t + 1]] - a, v[triangles[t + 2]] - a);
            const Vector3f centroid = (a + v[triangles[t + 1]] + v[triangles[t + 2]]) * (1.0f / 3.0f);
            // For a shape around the origin, the direction from the origin to the triangle's
            // centre points outwards. The plane lies at height 0, where that direction is at right
            // angles to the normal; the dot product would be 0 for either winding, so up is used
            // instead.
            const Vector3f out = c.type == 4 ? Vector3f(0, 1, 0) : centroid;
            if (Dot(n, out) < 0)
                inward++;
        }
        EXPECT_EQ(0, inward);

        // A renderer and the shape's collider.
        EXPECT_NE(nullptr, go->QueryComponent<MeshRenderer>());
        // The query names the base class and finds whichever collider is attached; the class ID
        // then pins down the concrete one.
        Collider* collider = go->QueryComponent<Collider>();
        ASSERT_NE(nullptr, collider);
        EXPECT_EQ(c.colliderClassID, collider->GetClassID());
    }

    // The valid types run from 0 to 4, and the values just outside either end give null.
    EXPECT_EQ(nullptr, CreatePrimitive(5));
    EXPECT_EQ(nullptr, CreatePrimitive(-1));
}

TEST_F(CreatePrimitiveTest, OlderNamesHoldTheSameShapes)
{
    // These four shapes also exist under a name with the prefix "New-", the one CreatePrimitive
    // uses in the table above. The cube is absent because its mesh has no such prefix.
    for (const char* name : {"Sphere.mb", "Cylinder.mb", "Plane.mb", "Capsule.mb"})
    {
        SCOPED_TRACE(name);
        Mesh* mesh = static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), name, 0));
        ASSERT_NE(nullptr, mesh);
        Mesh* newer =
            static_cast<Mesh*>(GetBuiltinResourceManager().GetResource(ClassID(Mesh), std::string("New-") + name, 0));
        ASSERT_NE(nullptr, newer);
        // Vertex positions are compared exactly, without a tolerance and in the same order.
        EXPECT_EQ(newer->GetVertices(), mesh->GetVertices());
    }
}

// A primitive's mesh renderer draws with the built-in "Default-Diffuse.mat"
// (the colliders in the scene are covered with the physics scripting tests,
// where the physics runs).
TEST_F(CreatePrimitiveTest, TheRendererDrawsWithTheDefaultDiffuseMaterial)
{
    Object* diffuse = GetBuiltinResourceManager().GetResource(ClassID(Material), "Default-Diffuse.mat", 15);
    ASSERT_NE(nullptr, diffuse);
    // Counting from the first shape to the last relies on the enumerators being consecutive.
    for (int type = kPrimitiveSphere; type <= kPrimitivePlane; type++)
    {
        SCOPED_TRACE(type);
        LogCapture log;
        Torvu::GameObject* made = CreatePrimitive(type);
        ASSERT_NE(nullptr, made);
        m_Made.push_back(made);
        MeshRenderer* renderer = made->QueryComponent<MeshRenderer>();
        ASSERT_NE(nullptr, renderer);
        ASSERT_EQ(1, renderer->GetMaterialCount());
        // Equal instance IDs mean that all the shapes refer to the one built-in material and not
        // to copies of it.
        EXPECT_EQ(diffuse->GetInstanceID(), renderer->GetMaterial(0).GetInstanceID());
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}
