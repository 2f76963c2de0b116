/*
 * Drives a queue of delayed calls pass by pass and checks which calls run, in what order, and how
 * often their user data is cleaned up. Schedule queues a call with a probe as its user data,
 * Calls().Update(mask) runs a pass, and TakeLog returns the names of the probes that ran since it
 * was last asked. Tests move the clock with Time().SetTime and the frame count with Time().Update,
 * so being due and being in a later frame can be tested apart. Later tests change the queue from
 * inside callbacks, clean-ups and object loading while a pass or cancel is walking it.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Misc/DelayedCallProbe.h"
#include "Tests/Misc/MiscTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
typedef std::vector<std::string> Names;

class DelayedCallTest : public ManagersTest
{
protected:
    void SetUp() override
    {
        ManagersTest::SetUp();
        m_Object = new ScheduledObject(kCreateObjectDefault);
        // The ID is kept beside the pointer because a test may destroy the object before teardown.
        m_ObjectID = m_Object->GetInstanceID();
    }

    void TearDown() override
    {
        // The managers go first, while the object and the probes still exist, so clean-ups of
        // calls left in the queue reach live probes.
        ManagersTest::TearDown();
        // Looked up again by ID, so that an object a test has already destroyed is not destroyed a
        // second time through an old pointer.
        DestroyObject(Object::IDToPointer(m_ObjectID));
    }

    // Each call makes a new probe with its own counters, even for a name used before. The
    // references stay usable while more probes are added, and the probes share m_Log.
    DelayedCallProbe& Probe(const std::string& name) { return m_Probes.Add(name, &m_Log); }

    // Without an object the call is made on m_Object. The probe travels as user data with its
    // clean-up function, and a repeat rate of 0 makes a one-shot call.
    void Schedule(DelayedCallProbe& probe, float delay, int mode, float repeatRate = 0.0f, Object* object = nullptr,
                  DelayedFunctionCall* call = &DelayedCallProbe::Call)
    {
        CallDelayed(call, PPtr<Object>(object ? object : m_Object), delay, &probe, repeatRate,
                    &DelayedCallProbe::Cleanup, mode);
    }

    // The names logged since the last call.
    Names TakeLog()
    {
        Names taken;
        // Swapping empties the log as it is read, so the next TakeLog shows just the later runs.
        taken.swap(m_Log);
        return taken;
    }

    ScheduledObject* m_Object = nullptr;
    int m_ObjectID = 0;
    // Declared before m_Probes and so destroyed after it, because the probes hold a pointer to
    // this log.
    Names m_Log;
    DelayedCallProbes m_Probes;
};
} // namespace

TEST_F(DelayedCallTest, ManagerIsInSlotNineAndInstallsTheObjectModelHook)
{
    EXPECT_EQ(m_Calls, GetDelayedCallManager());
    EXPECT_EQ(&CallDelayed, GetHook(&CallDelayedHooks::callDelayed));
    EXPECT_STREQ("DelayedCallManager", m_Calls->GetName());
}

TEST_F(DelayedCallTest, DueTimeIsTheActiveTimePlusTheDelay)
{
    struct Case
    {
        double now;
        float delay;
        int mode;
        float repeatRate;
        float expectedTime;
    };
    // The due time is the current time plus the delay: 5 - 10 = -5 and 1.25 + 0.5 = 1.75. In the
    // last case the sum is formed in double and rounded to float once, as the expected value does;
    // adding in float could round differently.
    const Case cases[] = {
        {5.0, 0.0f, 2, 0.0f, 4.0f}, // 0 means a second in the past
        {5.0, -10.0f, 2, 0.0f, -5.0f}, {1.25, 0.5f, 3, 0.0f, 1.75f},
        {1.25, 0.5f, 3, 0.25f, 1.75f}, {0.1, 1e-7f, 10, -1.0f, static_cast<float>(0.1 + static_cast<double>(1e-7f))},
    };
    for (const Case& c : cases)
    {
        Time().SetTime(c.now);
        // Leaves the call of this case as the sole entry, so begin() below is the one under test.
        Calls().ClearAll();
        DelayedCallProbe& probe = Probe("p");
        Schedule(probe, c.delay, c.mode, c.repeatRate);
        ASSERT_EQ(1u, Calls().GetCalls().size());
        const DelayedCallManager::Callback& call = *Calls().GetCalls().begin();
        EXPECT_EQ(c.expectedTime, call.time);
        EXPECT_EQ(c.mode, call.mode);
        // Any rate other than 0 repeats, including the negative rate of the last case.
        EXPECT_EQ(c.repeatRate != 0.0f, call.repeat);
        EXPECT_EQ(c.repeatRate, call.repeatRate);
        // With the wait bit set, the call stores the first frame it may run in, the one after the
        // current; other calls store -1.
        EXPECT_EQ((c.mode & kWaitForNextFrame) ? Time().GetFrameCount() + 1 : -1, call.frame);
        // The stamp records the update count at scheduling time, which lets a pass recognise calls
        // made while it was running.
        EXPECT_EQ(Calls().GetUpdateCount(), call.timeStamp);
        EXPECT_EQ(m_ObjectID, call.object.GetInstanceID());
    }
}

TEST_F(DelayedCallTest, NegativeDelaysSortBeforeDelayZeroAndEqualTimesKeepTheirOrder)
{
    // At time 3 the due times are -997 for "awake", -7 for "start" and 2 for the other four. Those
    // four tie, so they run in the order they were made.
    Time().SetTime(3.0);
    Schedule(Probe("zero-a"), 0.0f, 2);
    Schedule(Probe("start"), -10.0f, 2);
    Schedule(Probe("zero-b"), 0.0f, 2);
    Schedule(Probe("awake"), -1000.0f, 2);
    Schedule(Probe("zero-c"), 0.0f, 2);
    Schedule(Probe("minus-one"), -1.0f, 2); // due as delay 0, made later
    Calls().Update(2);
    EXPECT_EQ((Names{"awake", "start", "zero-a", "zero-b", "zero-c", "minus-one"}), TakeLog());
    EXPECT_TRUE(Calls().GetCalls().empty());
}

TEST_F(DelayedCallTest, CallWaitsUntilItsDueTime)
{
    Schedule(Probe("later"), 1.0f, 2);
    Time().SetTime(0.5);
    Calls().Update(2);
    EXPECT_TRUE(TakeLog().empty());
    // A call whose due time equals the current time already counts as due.
    Time().SetTime(1.0);
    Calls().Update(2);
    EXPECT_EQ((Names{"later"}), TakeLog());
}

TEST_F(DelayedCallTest, RunsOnlyWhereModeAndMaskShareABit)
{
    // Mode 36 is 32 + 4 and runs under either mask, while mode 8 has no bit in common with the
    // masks below and stays queued.
    const int modes[] = {1, 2, 3, 4, 7, 8, 10, 16, 32, 36};
    const int masks[] = {1, 2, 4, 16, 32};
    for (int mode : modes)
    {
        for (int mask : masks)
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " mask " << mask);
            DelayedCallProbe& probe = Probe("p");
            // The delay puts the due time in the past, so only the mode and mask decide whether
            // the call runs.
            Schedule(probe, -1.0f, mode);
            // Past the frame it was made in, so bit 8 no longer holds it back.
            Time().Update();
            Calls().Update(mask);
            EXPECT_EQ((mode & mask) != 0 ? 1 : 0, probe.runs);
            // A call that ran has been cleaned up once; one that did not run is still waiting and
            // has had no clean-up yet.
            EXPECT_EQ(probe.runs, probe.cleanups);
            // Removes a call that did not match, so it cannot run under the next mask.
            Calls().ClearAll();
        }
    }
}

TEST_F(DelayedCallTest, WaitForNextFrameHoldsTheCallBackWithinItsFrame)
{
    DelayedCallProbe& probe = Probe("next-frame");
    // Mode 10 is 8 + 2. The call is already due and matches mask 2, so it is the stored frame
    // number that holds it back until Time().Update moves the frame count on.
    Schedule(probe, 0.0f, 10);
    Calls().Update(2);
    Calls().Update(2);
    EXPECT_EQ(0, probe.runs);
    Time().Update();
    Calls().Update(2);
    EXPECT_EQ(1, probe.runs);
}

TEST_F(DelayedCallTest, CallMadeDuringAPassWaitsForALaterPass)
{
    Time().SetTime(5.0);
    DelayedCallProbe& inner = Probe("inner");
    DelayedCallProbe& outer = Probe("outer");
    // Due and sorting after "tail", so the walk reaches it in this pass.
    outer.action = [&](Object*) { Schedule(inner, -0.5f, 2); };
    // At time 5 the due times are 2 for "outer", 4 for "tail" and 4.5 for "inner". All are past,
    // so only the fact that "inner" was made during the pass keeps it from running there.
    Schedule(outer, -3.0f, 2);
    Schedule(Probe("tail"), -1.0f, 2);
    // Made outside a pass: they run in the next matching pass.
    Calls().Update(2);
    EXPECT_EQ((Names{"outer", "tail"}), TakeLog());
    // Made by a call of that pass: the pass after.
    Calls().Update(2);
    EXPECT_EQ((Names{"inner"}), TakeLog());
}

TEST_F(DelayedCallTest, OneShotCallIsRemovedBeforeItRunsAndCleanedUpAfter)
{
    DelayedCallProbe& probe = Probe("once");
    // Both variables start with values the checks below reject, so the test also fails if the
    // action does not run.
    bool pendingWhileRunning = true;
    int cleanupsWhileRunning = -1;
    probe.action = [&](Object* object)
    {
        // A one-shot call is already out of the queue while it runs, so a callback that looks for
        // itself finds nothing.
        pendingWhileRunning = Calls().HasDelayedCall(PPtr<Object>(object), &DelayedCallProbe::Call, nullptr, nullptr);
        // Clean-up has to wait until the call returns, since the call is still using its user
        // data.
        cleanupsWhileRunning = probe.cleanups;
    };
    Schedule(probe, 0.0f, 2);
    Calls().Update(2);
    EXPECT_EQ(1, probe.runs);
    EXPECT_EQ(m_Object, probe.lastObject);
    EXPECT_FALSE(pendingWhileRunning);
    EXPECT_EQ(0, cleanupsWhileRunning);
    EXPECT_EQ(1, probe.cleanups);
    Calls().Update(2);
    EXPECT_EQ(1, probe.runs);
}

TEST_F(DelayedCallTest, CleanupNeedsBothAFunctionAndUserData)
{
    // Static because the static functions of a local struct cannot reach ordinary local variables.
    // It is reset below because its value survives when the test is repeated in one process.
    static int cleanups;
    cleanups = 0;
    struct Local
    {
        static void Call(Object*, void*) {}
        static void Cleanup(void*) { cleanups++; }
    };
    // Null user data means there is nothing to clean up. The first two calls cover this for
    // running, the third for ClearAll.
    CallDelayed(&Local::Call, PPtr<Object>(m_Object), 0.0f, nullptr, 0.0f, &Local::Cleanup, 2);
    CallDelayed(&Local::Call, PPtr<Object>(m_Object), 0.0f, nullptr, 0.0f, &Local::Cleanup, 2);
    Calls().Update(2);
    CallDelayed(&Local::Call, PPtr<Object>(m_Object), 0.0f, nullptr, 0.0f, &Local::Cleanup, 2);
    Calls().ClearAll();
    EXPECT_EQ(0, cleanups);

    // And a call without clean-up function keeps its user data as it is.
    DelayedCallProbe& probe = Probe("no-cleanup");
    CallDelayed(&DelayedCallProbe::Call, PPtr<Object>(m_Object), 0.0f, &probe, 0.0f, nullptr, 2);
    Calls().Update(2);
    EXPECT_EQ(1, probe.runs);
    EXPECT_EQ(0, probe.cleanups);
}

TEST_F(DelayedCallTest, RepeatingCallMovesOnByItsRateAndCleansUpOnlyWhenCancelled)
{
    DelayedCallProbe& probe = Probe("repeat");
    Schedule(probe, 0.5f, 3, 0.5f);
    struct Step
    {
        double time;
        int runs;
    };
    // The due times are 0.5, 1.0, 1.5, 2.0 and 2.5. The run at 1.6 pays the period due at 1.5, and
    // the next stays at 2.0 instead of moving to 2.1, because the rate is added to the old due
    // time and not to the current time.
    const Step steps[] = {{0.4, 0}, {0.5, 1}, {0.9, 1}, {1.0, 2}, {1.0, 2}, {1.6, 3}, {2.0, 4}};
    for (const Step& step : steps)
    {
        Time().SetTime(step.time);
        Calls().Update(1);
        EXPECT_EQ(step.runs, probe.runs) << step.time;
        // A repeat moves its single entry along and does not leave a second one behind.
        EXPECT_EQ(1u, Calls().GetCalls().size());
    }
    EXPECT_EQ(2.5f, Calls().GetCalls().begin()->time);
    EXPECT_EQ(0, probe.cleanups);
    Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, nullptr, nullptr);
    EXPECT_EQ(1, probe.cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
}

TEST_F(DelayedCallTest, LateRepeatingCallRunsAgainInThePassWhenItSortsAfterTheNextCall)
{
    DelayedCallProbe& repeat = Probe("repeat");
    Schedule(repeat, 0.1f, 2, 0.1f); // due 0.1, then 0.2, 0.3 ...
    Schedule(Probe("between"), 0.15f, 2);
    Time().SetTime(0.35);
    // 0.2 sorts after "between", the next call when the first run happened;
    // 0.3 would sort after the end, so it waits for the next pass.
    Calls().Update(2);
    EXPECT_EQ((Names{"repeat", "between", "repeat"}), TakeLog());
    Calls().Update(2);
    EXPECT_EQ((Names{"repeat"}), TakeLog());
    // The next period is due at 0.4, which is after the current time of 0.35.
    Calls().Update(2);
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(DelayedCallTest, WaitingRepeatWithNegativeRateRunsOncePerFrameUntilCancelled)
{
    DelayedCallProbe& probe = Probe("download");
    // A negative rate keeps the call due at any time, so the wait bit alone paces it. Each run
    // sets it back to the following frame: the first Update(2) of a frame runs it and the second
    // does not, while masks 4 and 32 share no bit with mode 10.
    Schedule(probe, 0.0f, 10, -1.0f);
    std::vector<int> runsPerFrame;
    for (int frame = 0; frame < 4; frame++)
    {
        int before = probe.runs;
        if (frame > 0)
            Time().Update();
        Calls().Update(4);
        Calls().Update(2);
        Calls().Update(2);
        Calls().Update(32);
        runsPerFrame.push_back(probe.runs - before);
    }
    // The first frame has no run because the call was made in it.
    EXPECT_EQ((std::vector<int>{0, 1, 1, 1}), runsPerFrame);
    EXPECT_EQ(0, probe.cleanups);
    Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, nullptr, nullptr);
    EXPECT_EQ(1, probe.cleanups);
}

TEST_F(DelayedCallTest, CallOfADestroyedObjectIsDroppedWithOneCleanupAtItsDueTime)
{
    DelayedCallProbe& once = Probe("once");
    DelayedCallProbe& repeat = Probe("repeat");
    Schedule(once, 1.0f, 2);
    Schedule(repeat, 1.0f, 2, 0.25f);
    // The queue refers to the object by ID, so destroying the object leaves both entries in place.
    DestroyObject(m_Object);
    m_Object = nullptr;

    // Nothing looks at the calls before they are due.
    Calls().Update(2);
    EXPECT_EQ(2u, Calls().GetCalls().size());
    EXPECT_EQ(0, once.cleanups + repeat.cleanups);

    Time().SetTime(1.0);
    Calls().Update(1); // not a matching run point: still kept
    EXPECT_EQ(2u, Calls().GetCalls().size());
    // Now the calls are due and match, the object cannot be found, and both entries are dropped.
    // The repeating one goes too, since it has nothing left to run on.
    Calls().Update(2);
    EXPECT_EQ(0, once.runs + repeat.runs);
    EXPECT_EQ(1, once.cleanups);
    EXPECT_EQ(1, repeat.cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
}

TEST_F(DelayedCallTest, CallOnTheNullObjectIsDropped)
{
    DelayedCallProbe& probe = Probe("null");
    CallDelayed(&DelayedCallProbe::Call, PPtr<Object>(), 0.0f, &probe, 0.0f, &DelayedCallProbe::Cleanup, 2);
    Calls().Update(2);
    // The null object is handled like a destroyed one: the call does not run, but its user data is
    // still cleaned up once.
    EXPECT_EQ(0, probe.runs);
    EXPECT_EQ(1, probe.cleanups);
}

namespace
{
// Globals, because the hooks are plain function pointers and cannot carry state of their own.
Object* gLoadableObject = nullptr;
int gLoadableID = 0;
// Lets a test run code in the middle of a load, while a pass is waiting for the object.
std::function<void()> gOnLoad;

Object* LoadForTest(int instanceID)
{
    if (gOnLoad)
        gOnLoad();
    return instanceID == gLoadableID ? gLoadableObject : nullptr;
}

bool AvailableForTest(int instanceID)
{
    return instanceID == gLoadableID;
}

// Pretends a persistent manager can load one object under a file-bound ID.
struct LoaderScope
{
    // The globals are filled in before the hooks are installed, so a load that comes through the
    // hooks finds them ready.
    LoaderScope(int instanceID, Object* object)
    {
        gLoadableID = instanceID;
        gLoadableObject = object;
        hooks = PersistentManagerHooks();
        hooks.isInstanceIDAvailable = &AvailableForTest;
        hooks.readObject = &LoadForTest;
        InstallHooks<PersistentManagerHooks>(&hooks);
    }
    // The hooks are removed before the globals are cleared, so no load can meet half-cleared
    // state, and later tests start without a loader.
    ~LoaderScope()
    {
        InstallHooks<PersistentManagerHooks>(nullptr);
        gOnLoad = nullptr;
        gLoadableObject = nullptr;
        gLoadableID = 0;
    }
    // A member, because its address is what gets installed and it must live as long as the
    // installation.
    PersistentManagerHooks hooks;
};
} // namespace

TEST_F(DelayedCallTest, ObjectIsLoadedOnDemandWhenTheCallComesDue)
{
    const int fileBoundID = 1000002;
    LoaderScope loader(fileBoundID, m_Object);
    DelayedCallProbe& probe = Probe("loaded");
    // The call is made on an ID alone; its object is asked for through readObject when the pass
    // reaches the call.
    CallDelayed(&DelayedCallProbe::Call, PPtr<Object>(fileBoundID), 0.0f, &probe, 0.0f, &DelayedCallProbe::Cleanup, 2);
    Calls().Update(2);
    EXPECT_EQ(1, probe.runs);
    EXPECT_EQ(m_Object, probe.lastObject);
}

TEST_F(DelayedCallTest, LoadingThatCancelsTheCallBeingResolvedSkipsIt)
{
    const int fileBoundID = 1000004;
    LoaderScope loader(fileBoundID, m_Object);
    DelayedCallProbe& probe = Probe("cancelled-by-load");
    DelayedCallProbe& after = Probe("after");
    // Due at -2, before "after" at -1, so the pass has to carry on from an entry that was removed
    // while its object was loading.
    CallDelayed(&DelayedCallProbe::Call, PPtr<Object>(fileBoundID), -2.0f, &probe, 0.0f, &DelayedCallProbe::Cleanup, 2);
    Schedule(after, 0.0f, 2);
    gOnLoad = [&]()
    {
        gOnLoad = nullptr;
        Calls().CancelCallDelayed(PPtr<Object>(fileBoundID), &DelayedCallProbe::Call, nullptr, nullptr);
    };
    Calls().Update(2);
    EXPECT_EQ(0, probe.runs);
    // The cancel has already cleaned up the call, so the pass must neither run it nor clean it up
    // again.
    EXPECT_EQ(1, probe.cleanups);
    EXPECT_EQ((Names{"after"}), TakeLog());
}

TEST_F(DelayedCallTest, HasDelayedCallMatchesObjectFunctionAndPredicate)
{
    ScheduledObject* other = new ScheduledObject(kCreateObjectDefault);
    Schedule(Probe("fire"), 5.0f, 3);
    Schedule(Probe("jump"), 5.0f, 3, 0.0f, nullptr, &DelayedCallProbe::OtherCall);
    Schedule(Probe("walk"), 5.0f, 3, 0.0f, other);

    PPtr<Object> mine(m_Object);
    EXPECT_TRUE(Calls().HasDelayedCall(mine, &DelayedCallProbe::Call, nullptr, nullptr));
    EXPECT_TRUE(
        Calls().HasDelayedCall(mine, &DelayedCallProbe::Call, &DelayedCallProbe::HasName, const_cast<char*>("fire")));
    // "jump" is queued on the same object but with OtherCall, so it does not match Call; object,
    // function and predicate must all agree.
    EXPECT_FALSE(
        Calls().HasDelayedCall(mine, &DelayedCallProbe::Call, &DelayedCallProbe::HasName, const_cast<char*>("jump")));
    EXPECT_TRUE(Calls().HasDelayedCall(mine, &DelayedCallProbe::OtherCall, nullptr, nullptr));
    EXPECT_FALSE(Calls().HasDelayedCall(mine, &DelayedCallProbe::ThirdCall, nullptr, nullptr));
    EXPECT_FALSE(
        Calls().HasDelayedCall(mine, &DelayedCallProbe::Call, &DelayedCallProbe::HasName, const_cast<char*>("walk")));
    EXPECT_TRUE(Calls().HasDelayedCall(PPtr<Object>(other), &DelayedCallProbe::Call, nullptr, nullptr));
    // The null object does not act as a wildcard.
    EXPECT_FALSE(Calls().HasDelayedCall(PPtr<Object>(), &DelayedCallProbe::Call, nullptr, nullptr));
    DestroyObject(other);
}

TEST_F(DelayedCallTest, CancelCallDelayedRemovesMatchingCallsWithCleanup)
{
    ScheduledObject* other = new ScheduledObject(kCreateObjectDefault);
    struct Case
    {
        const char* name; // predicate value, or null for no predicate
        int cancelled;    // probes of (m_Object, Call) cancelled
    };
    // The names queued for m_Object with Call are "a", "b" and "a", so "a" cancels two, "b" one
    // and "c" none. A missing predicate cancels all three.
    const Case cases[] = {{"a", 2}, {"b", 1}, {"c", 0}, {nullptr, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(all)");
        Calls().ClearAll();
        DelayedCallProbe* mine[] = {&Probe("a"), &Probe("b"), &Probe("a")};
        for (DelayedCallProbe* probe : mine)
            Schedule(*probe, 1.0f, 3);
        // Both extra probes are also named "a", but one is queued on another object and the other
        // with another function, so neither may be cancelled.
        DelayedCallProbe& otherObject = Probe("a");
        DelayedCallProbe& otherFunction = Probe("a");
        Schedule(otherObject, 1.0f, 3, 0.0f, other);
        Schedule(otherFunction, 1.0f, 3, 0.0f, nullptr, &DelayedCallProbe::OtherCall);

        if (c.name)
            Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, &DelayedCallProbe::HasName,
                                      const_cast<char*>(c.name));
        else
            Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, nullptr, nullptr);

        int cleaned = 0;
        for (DelayedCallProbe* probe : mine)
        {
            EXPECT_LE(probe->cleanups, 1);
            cleaned += probe->cleanups;
        }
        EXPECT_EQ(c.cancelled, cleaned);
        EXPECT_EQ(0, otherObject.cleanups);
        EXPECT_EQ(0, otherFunction.cleanups);
        // Three calls of mine plus the two others make five; cancelling "a" leaves three.
        EXPECT_EQ(5u - c.cancelled, Calls().GetCalls().size());

        // What is left still runs, and is cleaned up once after running.
        Time().SetTime(Time().GetCurTime() + 2.0);
        Calls().Update(3);
        int ran = 0;
        for (DelayedCallProbe* probe : mine)
        {
            // Each probe has exactly one clean-up by now, either from the cancel or from its run.
            EXPECT_EQ(1, probe->cleanups);
            EXPECT_LE(probe->runs, 1);
            ran += probe->runs;
        }
        EXPECT_EQ(3 - c.cancelled, ran);
        EXPECT_EQ(1, otherObject.runs);
        EXPECT_EQ(1, otherFunction.runs);
    }
    DestroyObject(other);
}

TEST_F(DelayedCallTest, CancelCallDelayed2RemovesEitherFunctionOfTheObject)
{
    ScheduledObject* other = new ScheduledObject(kCreateObjectDefault);
    DelayedCallProbe& first = Probe("first");
    DelayedCallProbe& second = Probe("second");
    DelayedCallProbe& secondRepeating = Probe("second-repeating");
    DelayedCallProbe& third = Probe("third");
    DelayedCallProbe& elsewhere = Probe("elsewhere");
    Schedule(first, 1.0f, 3);
    Schedule(second, 1.0f, 3, 0.0f, nullptr, &DelayedCallProbe::OtherCall);
    // Repeating and waiting for the next frame, to show that neither keeps a call from being
    // cancelled.
    Schedule(secondRepeating, 0.5f, 10, -1.0f, nullptr, &DelayedCallProbe::OtherCall);
    Schedule(third, 1.0f, 3, 0.0f, nullptr, &DelayedCallProbe::ThirdCall);
    Schedule(elsewhere, 1.0f, 3, 0.0f, other);

    Calls().CancelCallDelayed2(PPtr<Object>(m_Object), &DelayedCallProbe::Call, &DelayedCallProbe::OtherCall);
    EXPECT_EQ(1, first.cleanups);
    EXPECT_EQ(1, second.cleanups);
    EXPECT_EQ(1, secondRepeating.cleanups);
    EXPECT_EQ(0, third.cleanups);
    EXPECT_EQ(0, elsewhere.cleanups);
    // "third" stays because of its function, "elsewhere" because of its object.
    EXPECT_EQ(2u, Calls().GetCalls().size());
    DestroyObject(other);
}

TEST_F(DelayedCallTest, ClearAllCleansUpEveryCallOnce)
{
    DelayedCallProbe* probes[] = {&Probe("a"), &Probe("b"), &Probe("c")};
    Schedule(*probes[0], 1.0f, 3);
    Schedule(*probes[1], 0.0f, 10, 0.5f);
    Schedule(*probes[2], 100.0f, 32);
    Calls().ClearAll();
    for (DelayedCallProbe* probe : probes)
        EXPECT_EQ(1, probe->cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
    // Clearing an empty queue does nothing, and in particular does not repeat a clean-up.
    Calls().ClearAll();
    for (DelayedCallProbe* probe : probes)
        EXPECT_EQ(1, probe->cleanups);
}

TEST_F(DelayedCallTest, ClearAllAlsoClearsCallsItsCleanupsMake)
{
    DelayedCallProbe& made = Probe("made-by-cleanup");
    DelayedCallProbe& first = Probe("first");
    // Queues a new call while ClearAll is at work. Clearing only the calls present at the start
    // would leave this one behind.
    first.cleanupAction = [&]() { Schedule(made, 0.0f, 2); };
    Schedule(first, 1.0f, 2);
    Calls().ClearAll();
    EXPECT_EQ(1, first.cleanups);
    EXPECT_EQ(1, made.cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
}

TEST_F(DelayedCallTest, DestroyingTheManagerCleansUpItsCalls)
{
    DelayedCallProbe& probe = Probe("pending");
    Schedule(probe, 10.0f, 3, 1.0f);
    DestroyObject(m_Calls);
    EXPECT_EQ(nullptr, GetDelayedCallManager());
    EXPECT_EQ(1, probe.cleanups);
    // The fixture still uses m_Calls after the test, so the destroyed manager is replaced and
    // registered in the context again.
    m_Calls = new DelayedCallManager(kCreateObjectDefault);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
}

TEST_F(DelayedCallTest, AfterLoadingModeRunsOnlyInTheLevelLoadedPass)
{
    DelayedCallProbe& probe = Probe("after-load");
    Schedule(probe, 0.0f, 16);
    for (int mask : {1, 2, 4, 32})
        Calls().Update(mask);
    // Delay 0 makes the call due at once, so it is only the lack of a common bit that keeps it
    // from running under these masks.
    EXPECT_EQ(0, probe.runs);
    Calls().Update(16);
    EXPECT_EQ(1, probe.runs);
}

// A call may cancel the call that would run next, others, itself, or
// everything, and schedule new ones; the walk goes on over what is left.
TEST_F(DelayedCallTest, CallbackCancellingTheNextAndOtherCallsDoesNotDerailThePass)
{
    // The calls on this object can be cancelled together without touching those on m_Object.
    ScheduledObject* other = new ScheduledObject(kCreateObjectDefault);
    DelayedCallProbe& a = Probe("a");
    DelayedCallProbe& b = Probe("b");
    DelayedCallProbe& c = Probe("c");
    DelayedCallProbe& d = Probe("d");
    DelayedCallProbe& e = Probe("e");
    a.action = [&](Object*)
    {
        // b is the next position of the walk; c comes later.
        Calls().CancelCallDelayed(PPtr<Object>(other), &DelayedCallProbe::Call, nullptr, nullptr);
        // Sorts ahead of everything else in the queue, yet must wait for the next pass like any
        // call made during one.
        Schedule(e, -100.0f, 2);
    };
    Schedule(a, -4.0f, 2);
    Schedule(b, -3.0f, 2, 0.0f, other);
    Schedule(c, -2.0f, 2, 0.0f, other);
    Schedule(d, -1.0f, 2);

    Calls().Update(2);
    // After "a" removes both "b" and "c", the walk has to pick up at "d".
    EXPECT_EQ((Names{"a", "d"}), TakeLog());
    EXPECT_EQ(0, b.runs + c.runs);
    EXPECT_EQ(1, b.cleanups);
    EXPECT_EQ(1, c.cleanups);
    EXPECT_EQ(1, a.cleanups);
    EXPECT_EQ(1, d.cleanups);
    // Made during the pass, so it waited for this one.
    Calls().Update(2);
    EXPECT_EQ((Names{"e"}), TakeLog());
    EXPECT_EQ(1, e.cleanups);
    DestroyObject(other);
}

TEST_F(DelayedCallTest, RepeatingCallCancellingItselfStopsAfterOneCleanup)
{
    DelayedCallProbe& self = Probe("self");
    DelayedCallProbe& next = Probe("next");
    // Unlike a one-shot, a repeating call is still queued while it runs. The cancel therefore
    // finds it, removes it and cleans it up, and the pass must not clean it up again afterwards.
    self.action = [&](Object* object)
    {
        Calls().CancelCallDelayed(PPtr<Object>(object), &DelayedCallProbe::Call, &DelayedCallProbe::HasName,
                                  const_cast<char*>("self"));
    };
    // The repeat stays due, so it would run again in the next pass.
    Schedule(self, -5.0f, 2, 0.001f);
    Schedule(next, -1.0f, 2);
    Calls().Update(2);
    Calls().Update(2);
    EXPECT_EQ((Names{"self", "next"}), TakeLog());
    EXPECT_EQ(1, self.cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
}

TEST_F(DelayedCallTest, CallbackClearingEverythingEndsThePass)
{
    DelayedCallProbe& a = Probe("a");
    DelayedCallProbe& b = Probe("b");
    DelayedCallProbe& c = Probe("c");
    DelayedCallProbe& late = Probe("late");
    // "a" is a one-shot and has left the queue already, so ClearAll cleans up "b" and "c" and the
    // pass cleans up "a" after it returns. That gives each exactly one clean-up.
    a.action = [&](Object*)
    {
        Calls().ClearAll();
        Schedule(late, -50.0f, 2);
    };
    Schedule(a, -3.0f, 2);
    Schedule(b, -2.0f, 2);
    Schedule(c, -1.0f, 2);
    Calls().Update(2);
    // "late" would be due, but it was made during the pass, so the pass ends with nothing more to
    // run.
    EXPECT_EQ((Names{"a"}), TakeLog());
    EXPECT_EQ(1, a.cleanups);
    EXPECT_EQ(1, b.cleanups);
    EXPECT_EQ(1, c.cleanups);
    Calls().Update(2);
    EXPECT_EQ((Names{"late"}), TakeLog());
}

TEST_F(DelayedCallTest, CleanupThatCancelsDuringACancelKeepsTheWalkValid)
{
    ScheduledObject* other = new ScheduledObject(kCreateObjectDefault);
    DelayedCallProbe& a1 = Probe("a1");
    DelayedCallProbe& a2 = Probe("a2");
    DelayedCallProbe& b1 = Probe("b1");
    DelayedCallProbe& b2 = Probe("b2");
    DelayedCallProbe& kept = Probe("kept");
    // Interleaved so that the cancel walk's next call is one the clean-up removes.
    Schedule(a1, 1.0f, 3);
    Schedule(b1, 2.0f, 3, 0.0f, other);
    Schedule(a2, 3.0f, 3);
    Schedule(b2, 4.0f, 3, 0.0f, other);
    Schedule(kept, 5.0f, 3, 0.0f, nullptr, &DelayedCallProbe::OtherCall);
    // Runs inside the outer cancel, which has just removed a1 and would go to b1 next. The nested
    // cancel removes b1 and b2, so the outer walk has to continue at a2 and not at the removed
    // entry.
    a1.cleanupAction = [&]()
    { Calls().CancelCallDelayed(PPtr<Object>(other), &DelayedCallProbe::Call, nullptr, nullptr); };

    Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, nullptr, nullptr);
    for (DelayedCallProbe* probe : {&a1, &a2, &b1, &b2})
        EXPECT_EQ(1, probe->cleanups) << probe->name;
    EXPECT_EQ(0, kept.cleanups);
    ASSERT_EQ(1u, Calls().GetCalls().size());
    DestroyObject(other);
}

TEST_F(DelayedCallTest, CleanupAfterARunMayCancelTheNextCall)
{
    DelayedCallProbe& a = Probe("a");
    DelayedCallProbe& b = Probe("b");
    DelayedCallProbe& c = Probe("c");
    // The clean-up follows the run of "a", when the walk's next call is "b". Removing "b" there
    // must lead the walk on to "c".
    a.cleanupAction = [&]()
    {
        Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, &DelayedCallProbe::HasName,
                                  const_cast<char*>("b"));
    };
    Schedule(a, -3.0f, 2);
    Schedule(b, -2.0f, 2);
    Schedule(c, -1.0f, 2);
    Calls().Update(2);
    EXPECT_EQ((Names{"a", "c"}), TakeLog());
    EXPECT_EQ(1, b.cleanups);
}

TEST_F(DelayedCallTest, PassRunFromInsideACallDoesNotRunCallsTwice)
{
    DelayedCallProbe& outer = Probe("outer");
    DelayedCallProbe& startOnly = Probe("start-only");
    DelayedCallProbe& both = Probe("both");
    DelayedCallProbe& afterOuter = Probe("after-outer");
    DelayedCallProbe& madeInside = Probe("made-inside");
    // Starts a second pass with mask 4 while the pass with mask 2 is still walking the queue.
    outer.action = [&](Object*) { Calls().Update(4); };
    // Sorts after "after-outer", where the outer walk still goes.
    startOnly.action = [&](Object*) { Schedule(madeInside, -1.5f, 2); };
    Schedule(outer, -5.0f, 2);
    Schedule(startOnly, -4.0f, 4);
    // Mode 6 is 4 + 2, so this call matches both passes. The inner one reaches it first and
    // removes it, which leaves the outer one nothing to run twice.
    Schedule(both, -3.0f, 6);
    Schedule(afterOuter, -2.0f, 2);
    Calls().Update(2);
    // The inner pass took the calls it matched out of the outer walk's way;
    // the outer pass left alone what the inner pass made.
    EXPECT_EQ((Names{"outer", "start-only", "both", "after-outer"}), TakeLog());
    // "made-inside" is due at -1.5, after "after-outer" at -2, so the outer walk could still reach
    // it; it must stay queued all the same.
    EXPECT_EQ(1u, Calls().GetCalls().size());
    Calls().Update(2);
    EXPECT_EQ((Names{"made-inside"}), TakeLog());
}

TEST_F(DelayedCallTest, DueTimeThatIsNotANumberNeverComesDueButCanBeCancelled)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    DelayedCallProbe& bad = Probe("nan");
    DelayedCallProbe& badRate = Probe("nan-rate");
    Schedule(Probe("x"), 3.0f, 2);
    // Comparisons with a NaN are false, which would upset the sorted order of the queue if it were
    // compared as it is.
    Schedule(bad, nan, 2);
    Schedule(Probe("y"), 1.0f, 2);
    // A NaN rate differs from 0, so the call counts as repeating. It runs once at its ordinary due
    // time, and the next one is no longer a number.
    Schedule(badRate, -1.0f, 2, nan);
    Schedule(Probe("z"), 2.0f, 2);
    float previous = -std::numeric_limits<float>::infinity();
    for (const DelayedCallManager::Callback& call : Calls().GetCalls())
    {
        // Fails for a NaN on either side, so besides the order it shows that each stored time can
        // be compared.
        EXPECT_LE(previous, call.time);
        previous = call.time;
    }
    Time().SetTime(1e6);
    Calls().Update(2);
    Calls().Update(2);
    // The ordinary calls keep their order by due time (-1, 1, 2, 3), undisturbed by the bad entry.
    EXPECT_EQ((Names{"nan-rate", "y", "z", "x"}), TakeLog());
    EXPECT_EQ(0, bad.runs);
    EXPECT_TRUE(Calls().HasDelayedCall(PPtr<Object>(m_Object), &DelayedCallProbe::Call, &DelayedCallProbe::HasName,
                                       const_cast<char*>("nan")));
    // Just the two NaN calls are left by now. Neither would end by running, so cancelling is what
    // releases their user data.
    Calls().CancelCallDelayed(PPtr<Object>(m_Object), &DelayedCallProbe::Call, nullptr, nullptr);
    EXPECT_EQ(1, bad.cleanups);
    EXPECT_EQ(1, badRate.cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
}

TEST_F(DelayedCallTest, CallDelayedWithoutAManagerReportsAndDropsTheCall)
{
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    DelayedCallProbe& probe = Probe("lost");
    LogCapture log;
    Schedule(probe, 0.0f, 2);
    EXPECT_EQ(
        1, log.CountExact("CallDelayed: the delayed-call manager or the time manager is missing; the call is dropped.",
                          kError))
        << log.Dump();
    // Put back before the check and the teardown, which both need the manager. The pass that
    // follows shows that the call was dropped and not kept for later.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, m_Calls);
    Calls().Update(2);
    EXPECT_EQ(0, probe.runs);
}
