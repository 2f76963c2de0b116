#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

// The most particles one emitter holds.
constexpr int kMaxParticlesPerEmitter = 16250;

// A particle's life is an integer count of 1/1024 s.
constexpr float kEnergyUnitsPerSecond = 1024.0F;
constexpr float kSecondsPerEnergyUnit = 0.0009765625F;
// Lives from this many seconds on are capped.
constexpr float kMaxEnergySeconds = 1048575.0F;
constexpr int32_t kCappedEnergy = 2147483646;
// Lives from this many seconds down (-2^31 units) are the lowest energy.
constexpr float kMinEnergySeconds = -2097152.0F;

// Seconds as energy units, truncated; the cap for lives of kMaxEnergySeconds
// or more (and for NaN, which no comparison lets through); INT32_MIN for lives
// whose units would fall below the integer range (minus infinity included).
inline int32_t SecondsToEnergy(float seconds)
{
    if (!(seconds < kMaxEnergySeconds))
        return kCappedEnergy;
    if (seconds <= kMinEnergySeconds)
        return INT32_MIN;
    return static_cast<int32_t>(seconds * kEnergyUnitsPerSecond);
}

// The record of one live particle. Its position lives in a parallel array.
struct Particle
{
    Vector3f velocity; // units per second, in the space of the positions
    float size;        // diameter as drawn
    int32_t energy;    // life left in 1/1024 s; alive while > 0
    ColorRGBA32 color;
};
static_assert(sizeof(Particle) == 24, "a particle record is 24 bytes");

// The record scripts exchange with an emitter: the managed Particle's layout.
struct SimpleParticle
{
    Vector3f position;
    Vector3f velocity;
    float size;
    float energy; // seconds
    ColorRGBAf color;
};
static_assert(sizeof(SimpleParticle) == 48, "a script particle is 48 bytes");

typedef std::vector<Particle> ParticleArray;
typedef std::vector<Vector3f> ParticlePositions;

// What an emitter passes to its animator, collider and renderer each frame.
struct PrivateParticleInfo
{
    MinMaxAABB aabb;                     // bounds of the positions; Init() is empty
    float maxEmitterParticleSize = 0.0F; // the emitter's maxSize
    float maxParticleSize = 0.0F;        // maxSize raised by the animator's growth
    float maxEnergy = 0.0F;              // the emitter's maxEnergy, seconds
    bool useWorldSpace = false;
    bool hadEverEmitOn = false; // emission seen on since activation or loading
    bool isEmitOn = false;      // m_Emit at the last update
};

// Removes particle `index` from both arrays: the last particle takes its
// slot, so the order of the survivors changes.
void KillParticle(ParticlePositions& positions, ParticleArray& particles, int index);
