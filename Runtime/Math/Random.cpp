#include "Runtime/Math/Random.h"

#include <cmath>
#include <ctime>

#include "Runtime/Math/MathUtility.h"

Rand gScriptingRand(static_cast<uint32_t>(time(NULL)));

int RangedRandom(Rand& r, int min, int max)
{
    // The span is taken in 64 bits so that ranges wider than INT_MAX neither
    // overflow nor change the result of ordinary ranges.
    if (min < max)
    {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
        return static_cast<int>(min + static_cast<int64_t>(r.Get() % span));
    }
    if (min > max)
    {
        uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(min) - max);
        return static_cast<int>(min - static_cast<int64_t>(r.Get() % span));
    }
    return min;
}

Vector3f RandomUnitVector(Rand& r)
{
    float u1 = r.GetFloat();
    float u2 = r.GetFloat();
    float z = (1.0F - u1) - u1;
    float radius = std::sqrt(1.0F - z * z);
    float angle = (1.0F - u2) * kTwoPI;
    return Vector3f(radius * std::cos(angle), radius * std::sin(angle), z);
}

Vector3f RandomPointInsideUnitSphere(Rand& r)
{
    Vector3f v = RandomUnitVector(r);
    return v * std::pow(r.GetFloat(), 0.33333334F);
}
