#pragma once

#include <pthread.h>

// Recursive: the owning thread may lock again, and each Lock needs its Unlock.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    void Unlock();
    // True when the lock was taken (also when this thread already holds it).
    bool TryLock();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex)
            : m_Mutex(mutex)
        {
            m_Mutex.Lock();
        }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    pthread_mutex_t m_Mutex;
};
