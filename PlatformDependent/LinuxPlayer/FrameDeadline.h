#pragma once

#include <cstdint>

// The 1/60 s frame timer: each wait sleeps until the next deadline on the
// monotonic clock. A tick that overran by more than a whole interval starts
// the schedule again from now instead of firing a burst of late ticks.
class FrameDeadline
{
public:
    explicit FrameDeadline(uint64_t intervalNanoseconds);

    // Sleeps until the next deadline (from the first call: one interval from now).
    void Wait();

    static uint64_t Now();

private:
    uint64_t m_Interval;
    uint64_t m_Next;
};
