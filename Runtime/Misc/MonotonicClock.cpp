#include "Runtime/Misc/MonotonicClock.h"

#include <time.h>

#include "Runtime/Utilities/Hooks.h"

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

// A flag rather than a zero start value: an injected clock may well start at 0.
bool gHasStartTime = false;
uint64_t gStartTime = 0;
} // namespace

uint64_t GetMonotonicClockTicks()
{
    if (MonotonicClockFunction* ticks = GetHook(&MonotonicClockHooks::ticks))
        return ticks();
    return SystemMonotonicClock();
}

const MonotonicClockHooks* InstallMonotonicClock(const MonotonicClockHooks* clock)
{
    gHasStartTime = false;
    gStartTime = 0;
    return InstallHooks(clock);
}

double GetTimeSinceStartup()
{
    uint64_t now = GetMonotonicClockTicks();
    if (!gHasStartTime)
    {
        gStartTime = now;
        gHasStartTime = true;
    }
    // A clock that steps back (only an injected one can) reads as no time passed
    // rather than wrapping to centuries.
    if (now < gStartTime)
        return 0.0;
    return static_cast<double>(now - gStartTime) * kSecondsPerTick;
}
