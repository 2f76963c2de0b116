/*
 * Compares three ways of transforming bounding boxes: by a rigid matrix, by a scaled matrix and by
 * a quaternion with a position. All three run over the same 1,024 boxes, built before timing
 * starts, and report boxes per second.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
std::vector<AABB> MakeBoxes(size_t count)
{
    std::vector<AABB> boxes;
    boxes.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        float f = static_cast<float>(i);
        // The boxes differ in place and width, and the extents stay positive: box 100 is centred
        // at (50, -100, 25) with extents (2, 0.5, 2).
        boxes.push_back(AABB(Vector3f(f * 0.5F, -f, f * 0.25F), Vector3f(1.0F + f * 0.01F, 0.5F, 2.0F)));
    }
    return boxes;
}

// A unit quaternion: 90 degrees about the axis (1, 2, 3), so w is cos 45.
const Quaternionf kRotation(0.18898223F, 0.37796447F, 0.56694671F, 0.70710678F);
const Vector3f kPosition(3.0F, -2.0F, 10.0F);

// The type has to describe m truthfully, since it is passed to TransformAABB alongside the matrix.
void RunMatrixPath(benchmark::State& state, const Matrix4x4f& m, TransformType type)
{
    std::vector<AABB> boxes = MakeBoxes(1024);
    AABB out;
    for (auto _ : state)
    {
        for (const AABB& box : boxes)
        {
            TransformAABB(box, m, type, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
} // namespace

// Rigid transforms rotate the extents directly.
static void BM_TransformAABB_RotationMatrix(benchmark::State& state)
{
    Matrix4x4f m;
    m.SetTR(kPosition, kRotation);
    RunMatrixPath(state, m, kNoScaleTransform);
}
BENCHMARK(BM_TransformAABB_RotationMatrix);

// Scaled transforms go through all eight corners.
static void BM_TransformAABB_ScaledMatrix(benchmark::State& state)
{
    Matrix4x4f m;
    m.SetTRS(kPosition, kRotation, Vector3f(2.0F, 0.5F, 3.0F));
    RunMatrixPath(state, m, kNonUniformScaleTransform);
}
BENCHMARK(BM_TransformAABB_ScaledMatrix);

static void BM_TransformAABB_Quaternion(benchmark::State& state)
{
    std::vector<AABB> boxes = MakeBoxes(1024);
    AABB out;
    for (auto _ : state)
    {
        for (const AABB& box : boxes)
        {
            // Same rotation and position as the rigid matrix benchmark, so the two rates compare
            // like with like.
            TransformAABB(box, kRotation, kPosition, out);
            benchmark::DoNotOptimize(out);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(boxes.size()));
}
BENCHMARK(BM_TransformAABB_Quaternion);
