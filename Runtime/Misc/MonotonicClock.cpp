#include "Runtime/Misc/MonotonicClock.h"

#include <time.h>

#include <atomic>
#include <mutex>

namespace
{
const double kSecondsPerTick = 1e-9;

uint64_t SystemMonotonicClock()
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

// Download threads read the clock while the main thread may install another
// one: the table and the origin live in atomics of their own rather than in
// Hooks.h's plain slot.
std::atomic<const MonotonicClockHooks*> gClock{nullptr};

// A flag rather than a zero start value: an injected clock may well start at 0.
// The mutex only orders the threads that race to set the origin first.
std::mutex gOriginMutex;
std::atomic<bool> gHasStartTime{false};
std::atomic<uint64_t> gStartTime{0};
} // namespace

uint64_t GetMonotonicClockTicks()
{
    const MonotonicClockHooks* clock = gClock.load(std::memory_order_acquire);
    if (clock != nullptr && clock->ticks != nullptr)
        return clock->ticks();
    return SystemMonotonicClock();
}

const MonotonicClockHooks* InstallMonotonicClock(const MonotonicClockHooks* clock)
{
    const MonotonicClockHooks* previous = gClock.exchange(clock, std::memory_order_acq_rel);
    std::lock_guard<std::mutex> lock(gOriginMutex);
    gHasStartTime.store(false, std::memory_order_release);
    return previous;
}

double GetTimeSinceStartup()
{
    uint64_t now = GetMonotonicClockTicks();
    if (!gHasStartTime.load(std::memory_order_acquire))
    {
        std::lock_guard<std::mutex> lock(gOriginMutex);
        if (!gHasStartTime.load(std::memory_order_relaxed))
        {
            gStartTime.store(now, std::memory_order_relaxed);
            gHasStartTime.store(true, std::memory_order_release);
        }
    }
    const uint64_t start = gStartTime.load(std::memory_order_relaxed);
    // A clock that steps back (only an injected one can) reads as no time passed
    // rather than wrapping to centuries.
    if (now < start)
        return 0.0;
    return static_cast<double>(now - start) * kSecondsPerTick;
}
