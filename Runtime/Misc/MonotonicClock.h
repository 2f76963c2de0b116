#pragma once

#include <cstdint>

// The player's one clock: a monotonic tick count in nanoseconds. The frame
// statistics sum raw ticks; everything that wants seconds goes through
// GetTimeSinceStartup.
typedef uint64_t MonotonicClockFunction();

// Ticks of the installed clock (the system's monotonic clock unless a test
// installed its own).
uint64_t GetMonotonicClockTicks();

// Installs `clock` (null puts the system clock back) and returns the one it
// replaces. The start-up origin is forgotten, so the next GetTimeSinceStartup
// starts again from 0 on the new clock.
MonotonicClockFunction* SetMonotonicClockFunction(MonotonicClockFunction* clock);

// Seconds since the first call (which answers 0).
double GetTimeSinceStartup();
