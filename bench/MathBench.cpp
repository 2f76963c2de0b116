/*
 * Measures the basic matrix and quaternion operations: products, point transforms and the general
 * inverse. Inputs are built before each timed loop, and DoNotOptimize keeps the compiler from
 * dropping results nobody reads. The point benchmarks share MakePoints and count points as items,
 * so their rates can be compared.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const Quaternionf kRotation(0.18898223F, 0.37796447F, 0.56694671F, 0.70710678F);

std::vector<Vector3f> MakePoints(size_t count)
{
    std::vector<Vector3f> points;
    points.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        float f = static_cast<float>(i);
        points.push_back(Vector3f(f * 0.5F, -f, f * 0.25F + 1.0F));
    }
    return points;
}

Matrix4x4f MakeTRS()
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(3.0F, -2.0F, 10.0F), kRotation, Vector3f(1.5F, 2.0F, 0.5F));
    return m;
}

void BM_Matrix4x4Product(benchmark::State& state)
{
    Matrix4x4f a = MakeTRS();
    Matrix4x4f b;
    b.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    for (auto _ : state)
    {
        // Treating both inputs as possibly changed stops the compiler from computing the product
        // once outside the loop.
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        Matrix4x4f c = b * a;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix4x4Product);

void BM_Matrix4x4ProductInPlace(benchmark::State& state)
{
    const Matrix4x4f a = MakeTRS();
    Matrix4x4f c;
    for (auto _ : state)
    {
        // Starting again from identity keeps the values bounded. The scale in a has determinant
        // 1.5 * 2 * 0.5 = 1.5, so multiplying on and on would grow until the floats overflowed.
        // The reset is part of the measured time.
        c = Matrix4x4f::identity;
        benchmark::DoNotOptimize(c);
        c *= a;
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(BM_Matrix4x4ProductInPlace);

void BM_MultiplyPoint3(benchmark::State& state)
{
    const Matrix4x4f m = MakeTRS();
    const std::vector<Vector3f> points = MakePoints(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        for (const Vector3f& p : points)
        {
            Vector3f r = m.MultiplyPoint3(p);
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MultiplyPoint3)->Arg(1024);

void BM_TransformPoints3x4(benchmark::State& state)
{
    const Matrix4x4f m = MakeTRS();
    const std::vector<Vector3f> points = MakePoints(static_cast<size_t>(state.range(0)));
    std::vector<Vector3f> out(points.size());
    for (auto _ : state)
    {
        // The whole array goes through one call, where BM_MultiplyPoint3 makes a call per point
        // with the same matrix.
        TransformPoints3x4(m, points.data(), out.data(), static_cast<int>(points.size()));
        benchmark::DoNotOptimize(out.data());
        // Makes the writes to out count as observed, so they can't be skipped.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformPoints3x4)->Arg(1024);

void BM_QuaternionTimesVector(benchmark::State& state)
{
    const std::vector<Vector3f> points = MakePoints(static_cast<size_t>(state.range(0)));
    // A local, mutable copy, so that DoNotOptimize can make its value unknown to the compiler on
    // each pass.
    Quaternionf q = kRotation;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(q);
        for (const Vector3f& p : points)
        {
            Vector3f r = q * p;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QuaternionTimesVector)->Arg(1024);

void BM_InvertMatrix4x4Full(benchmark::State& state)
{
    Matrix4x4f proj;
    proj.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    // With the perspective in front, the bottom row is no longer (0, 0, 0, 1), so the inverse
    // can't take an affine shortcut.
    const Matrix4x4f m = proj * MakeTRS();
    Matrix4x4f inv;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(InvertMatrix4x4_Full(m.GetPtr(), inv.GetPtr()));
        benchmark::DoNotOptimize(inv);
    }
}
BENCHMARK(BM_InvertMatrix4x4Full);
} // namespace
