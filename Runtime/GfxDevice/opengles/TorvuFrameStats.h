#pragma once

#include <cstdint>

// The record the device hands to the shell's present hook once per frame: the
// player loop's timings of the frame just finished (machine-clock tick sums
// and the fixed-step count) followed by the device's own draw figures.
struct TorvuFrameStats
{
    uint64_t fixedBehaviourManagerTime = 0;
    uint64_t fixedPhysicsTime = 0;
    uint64_t dynamicBehaviourManagerTime = 0;
    uint64_t delayedCallsTime = 0;
    uint64_t skinnedMeshTime = 0;
    uint64_t animationTime = 0;
    uint64_t renderTime = 0;
    int32_t fixedUpdateCount = 0;

    uint64_t drawTime = 0;
    uint32_t drawCalls = 0;
    uint32_t triangles = 0;
    uint32_t vertices = 0;
};
