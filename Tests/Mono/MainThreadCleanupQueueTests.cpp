/*
 * Exercises a queue of clean-up callbacks that any thread can fill and that runs only when it is
 * drained. The tests queue work from a joined thread or from inside a running callback, call
 * RunQueuedMainThreadCleanups, and then look at what ran. RecordRun and QueueAnother log into
 * gRuns, which outlives a single test, so each test that reads it clears it first.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"

namespace main_thread_cleanup_queue_tests
{
namespace
{
std::vector<std::string> gRuns;

void RecordRun(void* userData)
{
    gRuns.push_back(static_cast<const char*>(userData));
}

void QueueAnother(void* userData)
{
    gRuns.push_back("first");
    QueueMainThreadCleanup(&RecordRun, const_cast<char*>("queued while running"));
}

class TrackedRefCounted : public RefCounted
{
public:
    explicit TrackedRefCounted(bool* deleted)
        : m_Deleted(deleted)
    {
    }
    virtual ~TrackedRefCounted() { *m_Deleted = true; }

private:
    bool* m_Deleted;
};
} // namespace

TEST(MainThreadCleanupQueue, CleanUpsQueuedOnOtherThreadsRunOnlyWhenTheMainThreadRunsThem)
{
    gRuns.clear();
    std::thread finalizer(
        []
        {
            QueueMainThreadCleanup(&RecordRun, const_cast<char*>("a"));
            QueueMainThreadCleanup(&RecordRun, const_cast<char*>("b"));
            // A null callback is dropped when it is queued, so the count below is 2 and not 3.
            QueueMainThreadCleanup(nullptr, const_cast<char*>("ignored"));
        });
    finalizer.join();
    EXPECT_TRUE(gRuns.empty());
    EXPECT_EQ(2, GetQueuedMainThreadCleanupCount());

    RunQueuedMainThreadCleanups();
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), gRuns);
    EXPECT_EQ(0, GetQueuedMainThreadCleanupCount());
    // A second drain finds an empty queue, so the size stays at 2 and no entry runs twice.
    RunQueuedMainThreadCleanups();
    EXPECT_EQ(2u, gRuns.size());
}

TEST(MainThreadCleanupQueue, CleanUpsQueuedByACleanUpRunInTheSameDrain)
{
    gRuns.clear();
    QueueMainThreadCleanup(&QueueAnother, nullptr);
    RunQueuedMainThreadCleanups();
    EXPECT_EQ((std::vector<std::string>{"first", "queued while running"}), gRuns);
}

TEST(MainThreadCleanupQueue, AFinalizedWrapperReleasesItsReferenceOnTheMainThread)
{
    bool deleted = false;
    TrackedRefCounted* data = new TrackedRefCounted(&deleted);
    // The managed reference is taken before the native one is released. In the other order the
    // count would reach zero here and delete the object before the finalizer thread could use it.
    data->RetainManaged();
    data->Release();
    ASSERT_FALSE(deleted);

    std::thread finalizer([data] { QueueReleaseManagedReference(data); });
    finalizer.join();
    EXPECT_FALSE(deleted);
    RunQueuedMainThreadCleanups();
    EXPECT_TRUE(deleted);
}

} // namespace main_thread_cleanup_queue_tests
