#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"

// Evaluating 1,000 float curves of 10 keys, as sampling a clip does: at
// random times (each query lands in another segment, so the cache rarely
// answers) and at increasing times (frame after frame in one segment, so the
// cache answers most queries). The counter is evaluations per microsecond.

namespace
{
const int kCurveCount = 1000;
const int kKeyCount = 10;

std::vector<AnimationCurve> MakeCurves()
{
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> value(-1.0F, 1.0F);
    std::vector<AnimationCurve> curves(kCurveCount);
    for (AnimationCurve& curve : curves)
    {
        for (int k = 0; k < kKeyCount; k++)
        {
            Keyframe key(static_cast<float>(k), value(random));
            key.inSlope = value(random);
            key.outSlope = value(random);
            curve.AddKey(key);
        }
    }
    return curves;
}

void SetEvaluationsPerMicrosecond(benchmark::State& state)
{
    state.counters["evaluations_per_us"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kCurveCount / 1e6, benchmark::Counter::kIsRate);
}

void BM_AnimationCurveEvaluateRandomTimes(benchmark::State& state)
{
    std::vector<AnimationCurve> curves = MakeCurves();
    std::mt19937 random(678);
    std::uniform_real_distribution<float> time(0.0F, static_cast<float>(kKeyCount - 1));
    std::vector<float> times(4096);
    for (float& t : times)
        t = time(random);
    size_t next = 0;
    for (auto _ : state)
    {
        float sum = 0.0F;
        for (AnimationCurve& curve : curves)
        {
            sum += curve.Evaluate(times[next]);
            next = (next + 1) & (times.size() - 1);
        }
        benchmark::DoNotOptimize(sum);
    }
    SetEvaluationsPerMicrosecond(state);
}
BENCHMARK(BM_AnimationCurveEvaluateRandomTimes);

void BM_AnimationCurveEvaluateIncreasingTimes(benchmark::State& state)
{
    std::vector<AnimationCurve> curves = MakeCurves();
    const float end = static_cast<float>(kKeyCount - 1);
    float time = 0.0F;
    for (auto _ : state)
    {
        float sum = 0.0F;
        for (AnimationCurve& curve : curves)
            sum += curve.Evaluate(time);
        benchmark::DoNotOptimize(sum);
        // One 60 Hz frame per pass over the curves.
        time += 1.0F / 60.0F;
        if (time >= end)
            time = 0.0F;
    }
    SetEvaluationsPerMicrosecond(state);
}
BENCHMARK(BM_AnimationCurveEvaluateIncreasingTimes);
} // namespace
