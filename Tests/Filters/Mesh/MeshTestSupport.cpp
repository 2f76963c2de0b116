#include "Tests/Filters/Mesh/MeshTestSupport.h"

#include <gtest/gtest.h>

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
    const int side = quadsPerSide + 1;
    std::vector<Vector3f> vertices;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            vertices.push_back(
                Vector3f(static_cast<float>(x), 0.1f * static_cast<float>((x * y) % 5), static_cast<float>(y)));
    std::vector<std::uint32_t> triangles;
    for (int y = 0; y < quadsPerSide; y++)
    {
        for (int x = 0; x < quadsPerSide; x++)
        {
            const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
    mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    return mesh;
}

MeshHolder MakeQuad()
{
    MeshHolder mesh = MakeMesh();
    const Vector3f vertices[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 0)};
    const std::uint16_t triangles[] = {0, 1, 2, 2, 1, 3};
    mesh->SetVertices(vertices, 4);
    mesh->SetTriangles(triangles, 6, 0, false);
    return mesh;
}
