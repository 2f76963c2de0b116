/*
 * Measures turning the triangle list of a 64 x 64 quad grid into a strip, in triangles per second.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Fixtures/Mesh/GridMesh.h"
#include "Runtime/Filters/Mesh/Stripify.h"

namespace
{
void BM_StripifyGrid64(benchmark::State& state)
{
    const std::vector<std::uint32_t> tris = GridTriangles(64, 64);
    std::vector<std::uint32_t> strip;
    for (auto _ : state)
    {
        bool ok = Stripify(tris.data(), static_cast<int>(tris.size()), strip);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(strip.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris.size() / 3));
    // Shows the quality of the result beside its speed: the list itself holds 8,192 * 3 = 24,576
    // indices.
    state.counters["strip_length"] = static_cast<double>(strip.size());
}
BENCHMARK(BM_StripifyGrid64);
} // namespace
