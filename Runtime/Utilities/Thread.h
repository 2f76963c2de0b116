#pragma once

#include <atomic>
#include <ctime>
#include <pthread.h>

// Runs one function on a POSIX thread. Whoever starts a thread waits for it
// (or cancels it) before the Thread goes away; the destructor only complains.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread();
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The result of thread creation: 0 on success.
    int Run(EntryFunction entry, void* userData);
    // Joins a thread that was started and not yet joined, including one whose
    // function has already returned.
    void WaitForExit();
    void Cancel();

    bool IsRunning() const { return m_Running; }

    static void Sleep(double seconds);

    struct SleepDuration
    {
        time_t seconds;
        long microseconds;
    };
    // Whole seconds of the value taken as a float, the rest truncated to
    // microseconds. Negative or non-finite values sleep for nothing.
    static SleepDuration SplitSleepDuration(double seconds);

private:
    static void* RunThreadWrapper(void* thread);

    pthread_t m_Thread;
    void* m_UserData;
    EntryFunction m_EntryFunction;
    // Written by the worker when its function returns, read by the owner.
    std::atomic<bool> m_Running;
    // A started thread keeps its resources until it is joined or detached,
    // whether or not its function has returned.
    bool m_Joinable;
};
