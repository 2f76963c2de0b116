/*
 * Checks that the mutex can be taken again by its owner, that scoped locks nest and release, and
 * that increments from several threads do not get lost. The owner can lock again at will, so only
 * a second thread can tell whether the mutex is held; the first two tests start one for each such
 * question.
 */
#include <gtest/gtest.h>

#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Utilities/Thread.h"

namespace
{
struct TryLockProbe
{
    Mutex* mutex;
    bool acquired;
};

void* TryLockFromAnotherThread(void* data)
{
    TryLockProbe* probe = static_cast<TryLockProbe*>(data);
    probe->acquired = probe->mutex->TryLock();
    // A successful try leaves this thread the owner, so it must unlock before it ends; otherwise
    // later probes would fail.
    if (probe->acquired)
        probe->mutex->Unlock();
    return nullptr;
}

bool OtherThreadCanLock(Mutex& mutex)
{
    TryLockProbe probe = {&mutex, false};
    Thread thread;
    EXPECT_EQ(0, thread.Run(TryLockFromAnotherThread, &probe));
    // The probe lives on this stack, and its result is settled only once the thread has ended.
    thread.WaitForExit();
    return probe.acquired;
}
} // namespace

TEST(Mutex, IsRecursiveAndNeedsAnUnlockPerLock)
{
    Mutex mutex;
    mutex.Lock();
    mutex.Lock();
    // This try counts as a third lock, so the mutex is free only after three unlocks.
    EXPECT_TRUE(mutex.TryLock());
    EXPECT_FALSE(OtherThreadCanLock(mutex));

    mutex.Unlock();
    mutex.Unlock();
    EXPECT_FALSE(OtherThreadCanLock(mutex));

    mutex.Unlock();
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

TEST(Mutex, AutoLockHoldsForItsScope)
{
    Mutex mutex;
    {
        Mutex::AutoLock lock(mutex);
        Mutex::AutoLock nested(mutex);
        EXPECT_FALSE(OtherThreadCanLock(mutex));
    }
    EXPECT_TRUE(OtherThreadCanLock(mutex));
}

namespace
{
struct Counter
{
    Mutex mutex;
    long value = 0;
};

void* IncrementManyTimes(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    for (int i = 0; i < 100000; ++i)
    {
        Mutex::AutoLock lock(counter->mutex);
        counter->value++;
    }
    return nullptr;
}
} // namespace

TEST(Mutex, GuardsSharedDataAcrossThreads)
{
    Counter counter;
    Thread threads[4];
    for (Thread& thread : threads)
        ASSERT_EQ(0, thread.Run(IncrementManyTimes, &counter));
    for (Thread& thread : threads)
        thread.WaitForExit();
    EXPECT_EQ(400000, counter.value);
}
