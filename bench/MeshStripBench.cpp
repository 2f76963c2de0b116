#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/Filters/Mesh/Stripify.h"

namespace
{
// Two triangles per quad of a size × size grid.
std::vector<std::uint32_t> MakeGrid(int size)
{
    std::vector<std::uint32_t> tris;
    tris.reserve(static_cast<size_t>(size) * size * 6);
    for (int y = 0; y < size; y++)
    {
        for (int x = 0; x < size; x++)
        {
            std::uint32_t v0 = y * (size + 1) + x;
            std::uint32_t v1 = v0 + 1;
            std::uint32_t v2 = v0 + (size + 1);
            std::uint32_t v3 = v2 + 1;
            tris.insert(tris.end(), {v0, v2, v1, v1, v2, v3});
        }
    }
    return tris;
}

void BM_StripifyGrid64(benchmark::State& state)
{
    const std::vector<std::uint32_t> tris = MakeGrid(64);
    std::vector<std::uint32_t> strip;
    for (auto _ : state)
    {
        bool ok = Stripify(tris.data(), static_cast<int>(tris.size()), strip);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(strip.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris.size() / 3));
    state.counters["strip_length"] = static_cast<double>(strip.size());
}
BENCHMARK(BM_StripifyGrid64);
} // namespace
