#include "Runtime/Utilities/Thread.h"

#include <cerrno>
#include <cmath>
#include <ctime>

#include "Runtime/Utilities/LogAssert.h"

Thread::Thread()
    : m_Thread()
    , m_UserData(nullptr)
    , m_EntryFunction(nullptr)
    , m_Running(false)
    , m_Joinable(false)
{
}

Thread::~Thread()
{
    if (m_Running)
    {
        printf_console("***Thread was not cleaned up!***");
        return;
    }
    // The function has returned but nobody waited: let the system reclaim the
    // thread once it is done.
    if (m_Joinable)
        pthread_detach(m_Thread);
}

void* Thread::RunThreadWrapper(void* thread)
{
    Thread* self = static_cast<Thread*>(thread);
    void* result = self->m_EntryFunction(self->m_UserData);
    self->m_Running = false;
    return result;
}

int Thread::Run(EntryFunction entry, void* userData)
{
    if (m_Joinable && !m_Running)
        pthread_detach(m_Thread);
    m_Joinable = false;

    m_EntryFunction = entry;
    m_UserData = userData;
    m_Running = true;
    const int result = pthread_create(&m_Thread, nullptr, RunThreadWrapper, this);
    if (result != 0)
    {
        // No thread exists to clear the flag or to be joined.
        m_Running = false;
        return result;
    }
    m_Joinable = true;
    return result;
}

void Thread::WaitForExit()
{
    if (!m_Joinable)
        return;
    if (pthread_join(m_Thread, nullptr) != 0)
        ErrorString("Error joining threads");
    if (m_Running)
        ErrorString("Thread shouldn't be running anymore");
    m_Running = false;
    m_Joinable = false;
}

void Thread::Cancel()
{
    if (!m_Running)
        return;
    pthread_cancel(m_Thread);
    // Nobody joins a cancelled thread; it releases its resources when the
    // cancellation takes effect.
    pthread_detach(m_Thread);
    m_Running = false;
    m_Joinable = false;
}

Thread::SleepDuration Thread::SplitSleepDuration(double seconds)
{
    SleepDuration duration = {0, 0};
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return duration;
    // Beyond a few decades the sleep is forever for all practical purposes, and
    // the conversion to time_t stays defined.
    const double kLongestSleep = 2147483647.0;
    if (seconds > kLongestSleep)
        seconds = kLongestSleep;
    const double whole = std::floor(static_cast<float>(seconds));
    double remainder = seconds - whole;
    if (remainder < 0.0)
        remainder = 0.0;
    duration.seconds = static_cast<time_t>(whole);
    duration.microseconds = static_cast<long>(remainder * 1000000.0);
    if (duration.microseconds > 999999)
        duration.microseconds = 999999;
    return duration;
}

void Thread::Sleep(double seconds)
{
    const SleepDuration duration = SplitSleepDuration(seconds);
    timespec request;
    request.tv_sec = duration.seconds;
    request.tv_nsec = duration.microseconds * 1000;
    timespec remaining;
    while (nanosleep(&request, &remaining) != 0 && errno == EINTR)
        request = remaining;
}
