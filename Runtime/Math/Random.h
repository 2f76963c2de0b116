#pragma once

#include <cstdint>

#include "Runtime/Math/Vector3.h"

// The engine's linear congruential generator. The sequence is part of the
// engine's behaviour: the same seed must give the same values, vectors and
// particle placements on every platform, so none of the arithmetic below may
// change.
class Rand
{
public:
    explicit Rand(uint32_t seed = 0)
        : m_Seed(seed)
    {
    }

    // Scripts read and replace the state directly as their seed.
    uint32_t GetSeed() const { return m_Seed; }
    void SetSeed(uint32_t seed) { m_Seed = seed; }

    // Next value, 0 to 32767. Bit 31 of the state is never used: only bits 16 to 30.
    uint32_t Get()
    {
        m_Seed = m_Seed * 214013U + 2531011U;
        return (m_Seed >> 16) & 0x7FFFU;
    }

    // 0 to 1, both ends included.
    float GetFloat() { return static_cast<float>(Get()) * kInvMaxValue; }

    // Blends from max (draw 0) to min (draw 32767).
    float Range(float min, float max)
    {
        float t = GetFloat();
        return max * (1.0F - t) + min * t;
    }

    static constexpr uint32_t kMaxValue = 0x7FFF;

private:
    static constexpr float kInvMaxValue = 1.0F / 32767.0F;

    uint32_t m_Seed;
};

// min + (draw modulo span) towards max, never returning max itself; min when the
// range is empty, without drawing. Only the lowest 32768 values of a wider range
// can come out.
int RangedRandom(Rand& r, int min, int max);

Vector3f RandomUnitVector(Rand& r);
Vector3f RandomPointInsideUnitSphere(Rand& r);

// Shared by the scripting API's random functions; seeded with the time at start-up.
extern Rand gScriptingRand;
