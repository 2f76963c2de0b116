// Recalculating the normals of a 64 x 64 quad grid: 4,225 vertices, 8,192
// triangles. Reported as triangles per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"

namespace
{
const int kQuadsPerSide = 64;

Mesh* MakeGrid()
{
    Mesh* mesh = new Mesh(kCreateObjectDefault);
    const int side = kQuadsPerSide + 1;
    std::vector<Vector3f> vertices;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            vertices.push_back(
                Vector3f(static_cast<float>(x), 0.1f * static_cast<float>((x * y) % 5), static_cast<float>(y)));
    std::vector<std::uint32_t> triangles;
    for (int y = 0; y < kQuadsPerSide; y++)
    {
        for (int x = 0; x < kQuadsPerSide; x++)
        {
            const std::uint32_t a = y * side + x, b = a + 1, c = a + side, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
    mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    return mesh;
}

void BM_MeshRecalculateNormalsGrid64(benchmark::State& state)
{
    Mesh* mesh = MakeGrid();
    const int triangles = 2 * kQuadsPerSide * kQuadsPerSide;
    for (auto _ : state)
    {
        mesh->RecalculateNormals();
        benchmark::DoNotOptimize(mesh->GetTangentSpace().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * triangles);
    delete mesh;
}
BENCHMARK(BM_MeshRecalculateNormalsGrid64);
} // namespace
