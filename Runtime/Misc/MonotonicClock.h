#pragma once

#include <cstdint>

// The player's one clock: a monotonic tick count in nanoseconds. The frame
// statistics sum raw ticks; everything that wants seconds goes through
// GetTimeSinceStartup.
typedef uint64_t MonotonicClockFunction();
struct MonotonicClockHooks
{
    MonotonicClockFunction* ticks;
};

// Ticks of the installed clock (the system's monotonic clock unless a test
// installed its own).
uint64_t GetMonotonicClockTicks();

// The one installer of MonotonicClockHooks (not InstallHooks or ScopedHooks:
// the table sits in an atomic slot of its own, since download threads read the
// clock while the main thread installs one). Also forgets the start-up origin,
// which was read on the old clock and means nothing on the new one; the next
// GetTimeSinceStartup starts again from 0. Installing the same table again
// restarts the origin too. Null puts the system clock back; returns the table
// it replaces (null for the system clock). Main thread.
const MonotonicClockHooks* InstallMonotonicClock(const MonotonicClockHooks* clock);

// Seconds since the first call (which answers 0). Any thread.
double GetTimeSinceStartup();
