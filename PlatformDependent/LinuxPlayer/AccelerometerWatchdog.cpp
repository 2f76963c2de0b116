/*
 * Spaces out registration requests with a countdown: after one on tick 0, ticks 1 to 89 return
 * false and tick 90 asks again.
 */
#include "PlatformDependent/LinuxPlayer/AccelerometerWatchdog.h"

#include <cstdio>

bool AccelerometerWatchdog::Tick(bool sourceRegistered)
{
    if (m_AccelerometerIsActive && sourceRegistered)
        return false;
    if (m_FrameCounter > 0)
    {
        m_FrameCounter--;
        return false;
    }
    puts("-> force accelerometer registration");
    // 90 ticks, minus the one under way.
    m_FrameCounter = 89;
    return true;
}
