/*
 * Paces a loop by sleeping to absolute times one interval apart, so the work done between waits
 * does not add up to drift.
 */
#include "PlatformDependent/LinuxPlayer/FrameDeadline.h"

#include <cerrno>
#include <ctime>

FrameDeadline::FrameDeadline(uint64_t intervalNanoseconds)
    : m_Interval(intervalNanoseconds)
    , m_Next(0)
{
}

uint64_t FrameDeadline::Now()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

void FrameDeadline::Wait()
{
    const uint64_t now = Now();
    // With an interval of 16 and a deadline of 100, arriving at 110 keeps the grid at 116, while
    // arriving at 120 starts over at 136.
    if (m_Next == 0 || now > m_Next + m_Interval)
        m_Next = now + m_Interval;
    else
        m_Next += m_Interval;
    struct timespec deadline;
    deadline.tv_sec = static_cast<time_t>(m_Next / 1000000000ULL);
    deadline.tv_nsec = static_cast<long>(m_Next % 1000000000ULL);
    // The deadline is absolute, so a retry after a signal does not lengthen the sleep.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) == EINTR)
    {
    }
}
