/*
 * Registers the classes the mesh tests need and builds their small meshes. A global environment
 * sets up the object model once, before the first test runs, so the helpers must not be called
 * from static initialisers.
 */
#include "Tests/Filters/Mesh/MeshTestSupport.h"

#include <gtest/gtest.h>

#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"

void ForceIncludeTestMeshUsers();

namespace
{
class FiltersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &ForceIncludeTestMeshUsers},
                              kObjectModelRunning);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FiltersEnvironment());
} // namespace

MeshHolder MakeMesh()
{
    return MeshHolder(static_cast<Mesh*>(Object::Produce(ClassID(Mesh))));
}

MeshHolder MakeGrid(int quadsPerSide)
{
    MeshHolder mesh = MakeMesh();
    // n quads per side need n + 1 vertices per side.
    FillGrid(*mesh, quadsPerSide);
    return mesh;
}

MeshHolder MakeQuad()
{
    MeshHolder mesh = MakeMesh();
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    const std::uint16_t triangles[] = {0, 1, 2, 2, 1, 3};
    // Vertices have to come first: SetTriangles refuses indices past the current vertex count, and
    // an empty mesh would take none of these.
    mesh->SetVertices(vertices, 4);
    mesh->SetTriangles(triangles, 6, 0, false);
    return mesh;
}
