/*
 * These tests start coroutines on a script behaviour, drive frames by hand and compare the lines
 * the scripts log, each prefixed with its frame number and the point in the frame. They cover
 * where each kind of yield resumes, how coroutines wait for one another, what stops them, and when
 * their native records are freed. A Coroutine record is counted by reference and may also have a
 * managed wrapper. A record with a wrapper can outlive its run until the finalizer's clean-up is
 * carried out on the main thread.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace coroutine_tests
{
namespace
{
typedef std::vector<std::string> Lines;

// Gives each test one game object with a CoroutineScript behaviour, and a baseline count for
// spotting records that were not freed.
class CoroutineTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        m_GameObject = &NewGameObject("Runner");
        m_Behaviour = AddScript(*m_GameObject, "CoroutineScript");
        ASSERT_NE(m_Behaviour, nullptr);
        // Records of earlier tests may still wait for their finalizer, so tests compare against
        // this count and not against zero.
        m_LiveBefore = Coroutine::GetLiveCount();
    }

    // Starts the coroutine by name before the given point of the given frame,
    // then runs `frames` frames in all.
    Lines StartAt(const char* method, int frame, const char* point, int frames)
    {
        FrameDriver driver(*m_Time);
        driver.beforePoint = [&](int current, const std::string& where)
        {
            // The callback runs before the named point, so StartAt("YieldNull", 2, "Update", 6)
            // starts the coroutine in frame 2 just ahead of the Update pass. Lines logged by its
            // first step carry that point's name.
            if (current == frame && where == point)
                m_Behaviour->StartCoroutine(method, nullptr);
        };
        driver.RunFrames(frames);
        return BehaviourLog();
    }

    // Reads a field of the script's managed instance. Mono writes the reference itself into value,
    // so this works for fields of reference type only. The field name must exist, as it isn't
    // checked.
    MonoObject* Field(const char* name)
    {
        MonoObject* instance = m_Behaviour->GetInstance();
        MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(instance), name);
        MonoObject* value = nullptr;
        mono_field_get_value(instance, field, &value);
        return value;
    }

    Torvu::GameObject* m_GameObject = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    // Number of live records before the test started any coroutine.
    int m_LiveBefore = 0;
};

// Mono copies the value into a new managed object, so the address of the parameter need not
// outlive the call. Coroutine arguments are passed as objects, hence the box.
MonoObject* BoxInt(int value)
{
    return mono_value_box(mono_domain_get(), mono_get_int32_class(), &value);
}
} // namespace

// Each row gives the line logged before the yield and the one after it. The fixed pass comes after
// Start but before Update, so YieldFixedUpdate started at Start resumes in frame 2, while from
// Update it has to wait for frame 3.
TEST_F(CoroutineTest, WhereEachYieldResumes)
{
    const struct
    {
        const char* method;
        const char* point; // of frame 2, before the pass there
        Lines expected;
    } cases[] = {
        {"YieldNull", "Update", {"2:Update null before", "3:AfterUpdate null after"}},
        {"YieldNull", "AfterUpdate", {"2:AfterUpdate null before", "3:AfterUpdate null after"}},
        {"YieldNull", "LateUpdate", {"2:LateUpdate null before", "3:AfterUpdate null after"}},
        {"YieldNull", "Start", {"2:Start null before", "3:AfterUpdate null after"}},
        {"YieldSecondsZero", "Update", {"2:Update seconds0 before", "3:AfterUpdate seconds0 after"}},
        // Started at 0.04 s, due at 0.09 s: frame 5 is at 0.10 s.
        {"YieldSecondsShort", "Update", {"2:Update seconds before", "5:AfterUpdate seconds after"}},
        {"YieldFixedUpdate", "Update", {"2:Update fixed before", "3:Fixed fixed after"}},
        {"YieldFixedUpdate", "Start", {"2:Start fixed before", "2:Fixed fixed after"}},
        {"YieldEndOfFrame", "Update", {"2:Update eof before", "2:EndOfFrame eof after"}},
        {"YieldOther", "Update", {"2:Update other before", "3:AfterUpdate other after"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " from " + c.point);
        // Called by hand so that each row begins with a new behaviour, an empty log and frame
        // numbers from the start. The pairs still balance, because the framework calls SetUp
        // before the test and TearDown after it.
        TearDown();
        SetUp();
        EXPECT_EQ(c.expected, StartAt(c.method, 2, c.point, 6));
        // By frame 6 each coroutine has run to its end, so the behaviour must have dropped it and
        // its record must be gone.
        EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
        EXPECT_EQ(m_LiveBefore, Coroutine::GetLiveCount());
    }
}

// WaitForFixedUpdate waits for an actual fixed step and not just for the next frame.
TEST_F(CoroutineTest, WaitForFixedUpdateSkipsFramesWithoutAFixedStep)
{
    // Fixed steps 0.04 s apart: frames 1, 2 and 4 have one, frame 3 none.
    m_Time->SetFixedDeltaTime(0.04f);
    FrameDriver driver(*m_Time);
    // Logs each fixed step natively, so the expected lines show which frames had one next to where
    // the coroutine resumed.
    driver.beforePoint = [this](int frame, const std::string& point)
    {
        if (point == "FixedUpdate")
            LogNative("fixed step");
        if (frame == 2 && point == "Update")
            m_Behaviour->StartCoroutine("YieldFixedUpdate", nullptr);
    };
    driver.RunFrames(4);
    // The coroutine starts in Update of frame 2, after that frame's fixed step. Frame 3 has none,
    // so it resumes in frame 4, right after the step.
    const Lines expected = {"1:FixedUpdate fixed step", "2:FixedUpdate fixed step", "2:Update fixed before",
                            "4:FixedUpdate fixed step", "4:Fixed fixed after"};
    EXPECT_EQ(expected, BehaviourLog());
}

// Null from StartCoroutine doesn't mean failure by itself: a coroutine that ends in its first step
// also gives null, as there is nothing left to refer to.
TEST_F(CoroutineTest, ACoroutineFinishedInItsFirstStepIsNotReturned)
{
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("FinishAtOnce", nullptr));
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutineManaged("FinishAtOnce", nullptr));
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
    EXPECT_EQ(m_LiveBefore, Coroutine::GetLiveCount());

    Coroutine* running = m_Behaviour->StartCoroutine("Ticker", nullptr);
    ASSERT_NE(nullptr, running);
    // With no wrapper and nobody waiting for it, a running coroutine has a single reference.
    EXPECT_EQ(1, running->GetRefCount());
    EXPECT_EQ(running->GetOwner(), m_Behaviour);
    EXPECT_EQ(std::vector<Coroutine*>{running}, m_Behaviour->GetCoroutines());
}

// Managed code gets a wrapper object for a coroutine that is still running after its first step,
// and null for one that has already finished.
TEST_F(CoroutineTest, StartingFromAnEnumeratorGivesAWrapperOnlyWhileItRuns)
{
    CallScript(*m_Behaviour, "StartFromEnumerator");
    MonoObject* wrapper = Field("result");
    ASSERT_NE(nullptr, wrapper);
    Coroutine* record = Coroutine::FromManagedWrapper(wrapper);
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(record->HasManagedWrapper());
    // Started from an enumerator object, the record has no method, which is also why it can't be
    // stopped by name.
    EXPECT_EQ(nullptr, record->GetMethod());

    CallScript(*m_Behaviour, "StartFinishingEnumerator");
    // The field held a wrapper from the first start, so null here shows that the second start
    // stored its own result.
    EXPECT_EQ(nullptr, Field("result"));
    EXPECT_EQ((Lines{"0:Setup tick 1", "0:Setup finish at once"}), BehaviourLog());
}

// Outer yields the coroutine Inner. When Inner takes its last step in frame 3, Outer goes on in
// the same pass and doesn't lose another frame.
TEST_F(CoroutineTest, AWaitingCoroutineResumesInTheLastStepOfTheOneItWaitsFor)
{
    const Lines expected = {"2:Update outer before", "2:Update inner before", "3:AfterUpdate inner after",
                            "3:AfterUpdate outer after"};
    EXPECT_EQ(expected, StartAt("Outer", 2, "Update", 4));
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
}

// A second coroutine that waits for the same one gets a warning and is dropped, while the first
// waiter keeps its place.
TEST_F(CoroutineTest, OnlyOneCoroutineCanWaitForAnother)
{
    LogCapture log;
    m_Behaviour->StartCoroutine("StartKept", nullptr);
    m_Behaviour->StartCoroutine("WaitForKept", nullptr);
    m_Behaviour->StartCoroutine("SecondWaiterForKept", nullptr);
    EXPECT_EQ(1, log.CountExact("Another coroutine is already waiting for this coroutine!\n"
                                "Currently only one coroutine can wait for another coroutine!",
                                kWarning))
        << log.Dump();

    FrameDriver driver(*m_Time);
    driver.RunFrames(3);
    // Each first step runs at once, before any frame, so the three lines carry 0:Setup. In frame 1
    // the inner coroutine ends and resumes its first waiter. No "after" line of the second waiter
    // may appear.
    const Lines expected = {"0:Setup inner before", "0:Setup waiter before", "0:Setup second waiter before",
                            "1:AfterUpdate inner after", "1:AfterUpdate waiter after"};
    EXPECT_EQ(expected, BehaviourLog());
    // The dropped waiter died with its last reference.
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
}

// The inner coroutine ends in frame 1 and is yielded in frame 3. Both lines of the waiter carry
// frame 3, so a yield on a finished coroutine costs no frame.
TEST_F(CoroutineTest, YieldingAFinishedCoroutineGoesOnAtOnce)
{
    FrameDriver driver(*m_Time);
    m_Behaviour->StartCoroutine("WaitForFinished", nullptr);
    driver.RunFrames(5);
    const Lines expected = {"0:Setup inner before", "1:AfterUpdate inner after", "3:AfterUpdate waiting for finished",
                            "3:AfterUpdate after finished"};
    EXPECT_EQ(expected, BehaviourLog());
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
}

// The same holds for a coroutine that was stopped before it finished. Without this its waiter
// would wait for an end that never comes.
TEST_F(CoroutineTest, YieldingAStoppedCoroutineGoesOnAtOnce)
{
    FrameDriver driver(*m_Time);
    m_Behaviour->StartCoroutine("WaitForStopped", nullptr);
    driver.RunFrames(3);
    const Lines expected = {"0:Setup tick 1", "1:AfterUpdate tick 2", "1:AfterUpdate waiting for stopped",
                            "1:AfterUpdate after stopped"};
    EXPECT_EQ(expected, BehaviourLog());
}

// Runs the same script routine twice, once started by name and once from an enumerator, and then
// stops by name.
TEST_F(CoroutineTest, StopCoroutineStopsThoseStartedByThatName)
{
    FrameDriver driver(*m_Time);
    m_Behaviour->StartCoroutine("Ticker", nullptr);
    CallScript(*m_Behaviour, "StartFromEnumerator");
    driver.RunFrame();
    MonoString* name = MonoStringNew("Ticker");
    // Mono takes an array of pointers to arguments. For a reference type such as a string, the
    // entry is the object itself.
    void* arguments[1] = {name};
    CallScript(*m_Behaviour, "StopByName", arguments);
    driver.RunFrame();
    // Started from an enumerator object, the second one has no name to stop it by.
    const Lines expected = {"0:Setup tick 1", "0:Setup tick 1", "1:AfterUpdate tick 2", "1:AfterUpdate tick 2",
                            "2:AfterUpdate tick 3"};
    EXPECT_EQ(expected, BehaviourLog());
    EXPECT_EQ(1u, m_Behaviour->GetCoroutines().size());
}

// Stopping all coroutines of one behaviour also affects a coroutine of another behaviour that was
// waiting for one of them.
TEST_F(CoroutineTest, StopAllCoroutinesEndsEveryOneAndReleasesForeignWaiters)
{
    Torvu::GameObject& other = NewGameObject("Other");
    MonoBehaviour* waiter = AddScript(other, "CoroutineWaiter");
    m_Behaviour->StartCoroutine("StartKept", nullptr);
    MonoObject* kept = Field("kept");
    ASSERT_NE(nullptr, kept);
    // Hands the wrapper to a script on another game object, so that its coroutine waits for one
    // this behaviour owns.
    SetScriptField(waiter->GetInstance(), "awaited", kept);
    waiter->StartCoroutine("WaitForAwaited", nullptr);
    m_Behaviour->StartCoroutine("Ticker", nullptr);
    CallScript(*m_Behaviour, "StartFromEnumerator");
    // The kept coroutine, the Ticker and the one started from an enumerator. These must be
    // running, or the empty list after the stop would prove nothing.
    ASSERT_EQ(3u, m_Behaviour->GetCoroutines().size());
    ASSERT_EQ(1u, waiter->GetCoroutines().size());

    CallScript(*m_Behaviour, "StopAll");
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
    // The foreign waiter is released without being resumed.
    EXPECT_TRUE(waiter->GetCoroutines().empty());

    // Drops the lines logged while starting, so any line found after three frames would come from
    // a coroutine that should have ended.
    BehaviourLog().clear();
    FrameDriver driver(*m_Time);
    driver.RunFrames(3);
    EXPECT_TRUE(BehaviourLog().empty());
    // Records that managed wrappers still refer to wait for the collector.
    CallScript(*m_Behaviour, "ForgetResults");
}

// Disabling the behaviour doesn't stop its coroutines, so frame 1 still logs tick 2. Deactivating
// the game object does, so frame 2 logs nothing.
TEST_F(CoroutineTest, DisablingKeepsCoroutinesRunningAndDeactivatingStopsThem)
{
    FrameDriver driver(*m_Time);
    m_Behaviour->StartCoroutine("Ticker", nullptr);
    m_Behaviour->SetEnabled(false);
    driver.RunFrame();
    m_GameObject->Deactivate();
    driver.RunFrame();
    EXPECT_EQ((Lines{"0:Setup tick 1", "1:AfterUpdate tick 2"}), BehaviourLog());
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
    // The record started by name has no wrapper, so stopping it frees it at once.
    EXPECT_EQ(m_LiveBefore, Coroutine::GetLiveCount());
}

// With kDeactivateForLevelLoad the coroutine stays in the list and ticks again once the object is
// active. A plain Deactivate would have ended it.
TEST_F(CoroutineTest, DeactivatingForALevelLoadKeepsCoroutines)
{
    FrameDriver driver(*m_Time);
    m_Behaviour->StartCoroutine("Ticker", nullptr);
    m_GameObject->Deactivate(Torvu::kDeactivateForLevelLoad);
    EXPECT_EQ(1u, m_Behaviour->GetCoroutines().size());
    m_GameObject->Activate();
    driver.RunFrame();
    EXPECT_EQ((Lines{"0:Setup tick 1", "1:AfterUpdate tick 2"}), BehaviourLog());
}

// The exception is logged with the behaviour as its context and ends the coroutine. The frames
// that follow must not raise it again.
TEST_F(CoroutineTest, AnExceptionEndsTheCoroutine)
{
    LogCapture log;
    FrameDriver driver(*m_Time);
    m_Behaviour->StartCoroutine("Throws", nullptr);
    driver.RunFrames(3);
    // Counts by mode and text, so other log entries don't disturb the result.
    int exceptions = 0;
    for (const LogCapture::Entry& entry : log.Entries())
    {
        if (entry.mode == kScriptException && entry.message.find("coroutine failure") != std::string::npos)
        {
            exceptions++;
            EXPECT_EQ(m_Behaviour, entry.context);
        }
    }
    EXPECT_EQ(1, exceptions) << log.Dump();
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
    EXPECT_EQ(m_LiveBefore, Coroutine::GetLiveCount());
}

// The boxed argument reaches the method whether or not it is a coroutine. For a plain method null
// is returned, although it did run.
TEST_F(CoroutineTest, StartingByNameWithAnArgument)
{
    EXPECT_NE(nullptr, m_Behaviour->StartCoroutine("WithArgument", BoxInt(5)));
    // A method that is not a coroutine simply runs once.
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("NotACoroutine", BoxInt(3)));
    EXPECT_EQ((Lines{"0:Setup argument 5", "0:Setup plain 3"}), BehaviourLog());
}

// Covers an unknown method, an object that can't be run as a coroutine, and an inactive game
// object. Each gives null and its own message.
TEST_F(CoroutineTest, RefusalsToStart)
{
    LogCapture log;
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("Nope", nullptr));
    EXPECT_EQ(1, log.CountExact("Coroutine 'Nope' couldn't be started!", kError)) << log.Dump();

    MonoObject* noCurrent = NewScriptObject("NoCurrent");
    // Starting from an object logs a warning without a name, where the unknown method above logged
    // an error.
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutineManaged2(noCurrent));
    EXPECT_EQ(1, log.CountExact("Coroutine couldn't be started!", kWarning)) << log.Dump();

    m_GameObject->Deactivate();
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutine("Ticker", nullptr));
    EXPECT_EQ(1,
              log.CountExact("Coroutine 'Ticker' couldn't be started because the the game object 'Runner' is inactive!",
                             kError))
        << log.Dump();
    // The same object now gives the message about the inactive game object, so that check comes
    // before the object is examined.
    EXPECT_EQ(nullptr, m_Behaviour->StartCoroutineManaged2(noCurrent));
    EXPECT_EQ(1,
              log.CountExact("Coroutine couldn't be started because the the game object 'Runner' is inactive!", kError))
        << log.Dump();
    // No script line was logged, so none of the refused starts ran a first step.
    EXPECT_TRUE(BehaviourLog().empty());
}

// The record belongs to the behaviour, so continuing it on the game object logs an error and
// leaves the coroutine at tick 1.
TEST_F(CoroutineTest, ContinuingOnAnotherObjectIsAFailure)
{
    Coroutine* running = m_Behaviour->StartCoroutine("Ticker", nullptr);
    ASSERT_NE(nullptr, running);
    LogCapture log;
    Coroutine::ContinueCoroutine(m_GameObject, running);
    EXPECT_EQ(1, log.CountExact("Coroutine continue failure", kError));
    EXPECT_EQ((Lines{"0:Setup tick 1"}), BehaviourLog());
}

// Follows a record past the end of its coroutine: the wrapper keeps it alive, the finalizer queues
// a clean-up, and running the queue frees it.
TEST_F(CoroutineTest, AFinishedRecordWithAWrapperLivesUntilTheFinalizerCleanUpRunsOnTheMainThread)
{
    CallScript(*m_Behaviour, "StartAndForget");
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_EQ((Lines{"0:Setup inner before", "1:AfterUpdate inner after"}), BehaviourLog());
    // Finished and released, but the managed Coroutine may still be used.
    EXPECT_TRUE(m_Behaviour->GetCoroutines().empty());
    // One record more than the baseline, although the behaviour's list is empty. It is the wrapper
    // that holds it.
    ASSERT_EQ(m_LiveBefore + 1, Coroutine::GetLiveCount());

    // The finalizer runs on the collector's thread and only queues the clean-up.
    for (int attempt = 0; attempt < 20 && GetQueuedMainThreadCleanupCount() == 0; attempt++)
    {
        // One collection may not be enough, since finalizers run on another thread and at their
        // own time. The loop ends at the first queued clean-up or after 20 attempts.
        MonoMethod* collect = mono_class_get_method_from_name(GetScriptClass("BehaviourLog"), "CollectGarbage", 0);
        MonoObject* exception = nullptr;
        mono_runtime_invoke(collect, nullptr, nullptr, &exception);
        ASSERT_EQ(nullptr, exception);
    }
    // If nothing was queued, the checks below would say nothing about the clean-up.
    ASSERT_NE(0, GetQueuedMainThreadCleanupCount());
    // Nothing was freed off the main thread (records of earlier tests may be
    // queued as well).
    EXPECT_EQ(m_LiveBefore + 1, Coroutine::GetLiveCount());
    RunQueuedMainThreadCleanups();
    // A comparison and not an exact count, because clean-ups queued by earlier tests may free
    // their records here too and take the count below the baseline.
    EXPECT_GT(m_LiveBefore + 1, Coroutine::GetLiveCount());
}

// The opposite order to the test before: the wrapper goes first, while the coroutine is still
// running.
TEST_F(CoroutineTest, AFinalizedWrapperOfARunningCoroutineLeavesItRunning)
{
    CallScript(*m_Behaviour, "StartFromEnumerator");
    MonoObject* wrapper = Field("result");
    Coroutine* record = Coroutine::FromManagedWrapper(wrapper);
    ASSERT_NE(nullptr, record);
    ASSERT_TRUE(record->HasManagedWrapper());

    // The finalizer's clean-up, run by hand. The wrapper is detached from the
    // record first: the script still holds it, and its real finalization
    // later would otherwise queue the clean-up again for a record that is
    // freed by then.
    MonoClassField* pointer = mono_class_get_field_from_name(mono_object_get_class(wrapper), "m_Ptr");
    ASSERT_NE(nullptr, pointer);
    void* none = nullptr;
    // The field holds a pointer by value, so Mono is given the address of none and not none
    // itself.
    mono_field_set_value(wrapper, pointer, &none);
    EXPECT_EQ(nullptr, Coroutine::FromManagedWrapper(wrapper));
    // Drops the wrapper's hold on the record. The coroutine is still running, so the record must
    // survive this call, and the next line reads from it.
    Coroutine::CleanupCoroutineGC(record);
    EXPECT_FALSE(record->HasManagedWrapper());
    FrameDriver driver(*m_Time);
    driver.RunFrame();
    EXPECT_EQ((Lines{"0:Setup tick 1", "1:AfterUpdate tick 2"}), BehaviourLog());

    // Its last release now frees it.
    CallScript(*m_Behaviour, "StopAll");
    // With no wrapper left, stopping the coroutine frees the record at once and no queued clean-up
    // is needed.
    EXPECT_EQ(m_LiveBefore, Coroutine::GetLiveCount());
    CallScript(*m_Behaviour, "ForgetResults");
}

// Destroying the game object ends coroutines waiting for different points, the next frame and the
// next fixed step. Neither has a wrapper, so the count is back at the baseline before any frame
// runs.
TEST_F(CoroutineTest, DestroyingTheOwnerStopsItsCoroutines)
{
    m_Behaviour->StartCoroutine("Ticker", nullptr);
    m_Behaviour->StartCoroutine("YieldFixedUpdate", nullptr);
    DestroyObject(m_GameObject);
    EXPECT_EQ(m_LiveBefore, Coroutine::GetLiveCount());
    FrameDriver driver(*m_Time);
    // The frames show that nothing is still scheduled for the destroyed behaviour: the log holds
    // just the two first steps.
    driver.RunFrames(2);
    EXPECT_EQ((Lines{"0:Setup tick 1", "0:Setup fixed before"}), BehaviourLog());
}

} // namespace coroutine_tests
