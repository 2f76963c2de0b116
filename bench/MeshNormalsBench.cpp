// Recalculating the normals of a 64 x 64 quad grid: 4,225 vertices, 8,192
// triangles. Reported as triangles per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/Filters/Mesh/LodMesh.h"

namespace
{
const int kQuadsPerSide = 64;

Mesh* MakeGrid()
{
    Mesh* mesh = new Mesh(kCreateObjectDefault);
    FillGrid(*mesh, kQuadsPerSide);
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
