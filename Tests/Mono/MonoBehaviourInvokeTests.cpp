/*
 * Tests delayed and repeating calls of script methods by name: when they run, which methods
 * qualify, and how they are cancelled or dropped. The fixture mostly drives the InvokeScript test
 * script through its managed methods, so requests take the path a script would use. FrameDriver
 * then moves time on in steps of 0.02 s, and the tests read the result from BehaviourLog, where
 * each line carries the frame number and the point in the frame. Nothing runs at the moment of
 * scheduling; a call needs a frame in which it is due.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"

namespace mono_behaviour_invoke_tests
{
namespace
{
typedef std::vector<std::string> Lines;

class InvokeTest : public BehaviourTest
{
protected:
    void SetUp() override
    {
        BehaviourTest::SetUp();
        m_Behaviour = AddScript(NewGameObject("Invoker"), "InvokeScript");
        ASSERT_NE(m_Behaviour, nullptr);
    }

    // Returns the script's answer as text: "scheduled", or the text of the exception. In a Mono
    // argument array a string is passed as the object itself but a float by its address, so `time`
    // and `rate` must stay alive until the call returns.
    std::string TryInvokeRepeating(MonoBehaviour& behaviour, const char* method, float time, float rate)
    {
        void* arguments[3] = {MonoStringNew(method), &time, &rate};
        return ToString(CallScript(behaviour, "TryInvokeRepeating", arguments));
    }

    void CallWithName(MonoBehaviour& behaviour, const char* scriptMethod, const char* name)
    {
        void* arguments[1] = {MonoStringNew(name)};
        CallScript(behaviour, scriptMethod, arguments);
    }

    // The managed bool comes back boxed, so it has to be unboxed before it can be compared.
    bool Pending(MonoBehaviour& behaviour, const char* name)
    {
        void* arguments[1] = {MonoStringNew(name)};
        return *static_cast<MonoBoolean*>(mono_object_unbox(CallScript(behaviour, "Pending", arguments))) != 0;
    }

    bool PendingAny(MonoBehaviour& behaviour)
    {
        return *static_cast<MonoBoolean*>(mono_object_unbox(CallScript(behaviour, "PendingAny"))) != 0;
    }

    void Invoke(MonoBehaviour& behaviour, const char* name, float time)
    {
        void* arguments[2] = {MonoStringNew(name), &time};
        CallScript(behaviour, "CallInvoke", arguments);
    }

    // Counts log lines that end in `what`, whatever frame and point they begin with: "1:Fixed
    // Tick" counts for "Tick". The length test comes first because a shorter line would make the
    // start position wrap around.
    int Count(const std::string& what)
    {
        int count = 0;
        for (const std::string& line : BehaviourLog())
        {
            if (line.size() >= what.size() && line.compare(line.size() - what.size(), what.size(), what) == 0)
                count++;
        }
        return count;
    }

    MonoBehaviour* m_Behaviour = nullptr;
};

const char* const kRateRefused = "TorvuException: Invoke repeat rate has to be larger than 0.00001F)";
} // namespace

// The limit itself, 0.00001, is still refused, while exactly 0 is accepted and runs the method
// once. With 0.04 the calls are due at 0.01, 0.05, 0.09, 0.13 and 0.17 s, which makes 5 within the
// 0.2 s of ten frames; the next would be at 0.21 s.
TEST_F(InvokeTest, RepeatRatesBelowTheSmallestAreRefusedWithAnException)
{
    const struct
    {
        float rate;
        const char* result;
        int ticksInTenFrames; // first due at 0.01 s; frames are 0.02 s apart
    } cases[] = {
        {-1.0f, kRateRefused, 0}, {0.000001f, kRateRefused, 0}, {0.00001f, kRateRefused, 0},
        {0.0f, "scheduled", 1},   {0.04f, "scheduled", 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.rate);
        // Gives each row a new environment, so time, log and pending calls of the row before
        // cannot affect its count. The framework's own TearDown at the end matches the last SetUp.
        TearDown();
        SetUp();
        EXPECT_EQ(c.result, TryInvokeRepeating(*m_Behaviour, "Tick", 0.01f, c.rate));
        EXPECT_EQ(c.ticksInTenFrames != 0, PendingAny(*m_Behaviour));
        FrameDriver driver(*m_Time);
        driver.RunFrames(10);
        EXPECT_EQ(c.ticksInTenFrames, Count("Tick"));
    }
}

// One frame of 0.02 s spans 1000 intervals of 0.00002 s. The test asks only for more than one
// call, not for an exact number.
TEST_F(InvokeTest, JustAboveTheSmallestRateRepeats)
{
    EXPECT_EQ("scheduled", TryInvokeRepeating(*m_Behaviour, "Tick", 0.0f, 0.00002f));
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_LT(1, Count("Tick"));
    EXPECT_TRUE(PendingAny(*m_Behaviour));
}

// Two frames reach 0.04 s, short of the delay of 0.05 s; the third reaches 0.06 s, hence the "3:"
// at the start of the line.
TEST_F(InvokeTest, InvokeRunsOnceAfterTheDelayAtAFixedStepOrAfterUpdate)
{
    Invoke(*m_Behaviour, "Tick", 0.05f);
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_EQ(0, Count("Tick"));
    EXPECT_TRUE(Pending(*m_Behaviour, "Tick"));
    driver.RunFrames(4);
    ASSERT_EQ(1, Count("Tick"));
    EXPECT_TRUE(BehaviourLog()[0].compare(0, 2, "3:") == 0) << BehaviourLog()[0];
    // Cuts out the text between "3:" and the first space: in "3:Fixed Tick" the space is at 7, so
    // 5 characters from position 2 give "Fixed".
    const std::string point = BehaviourLog()[0].substr(2, BehaviourLog()[0].find(' ') - 2);
    EXPECT_TRUE(point == "Fixed" || point == "AfterUpdate" || point == "AfterLateUpdate") << point;
    // A one-shot invocation is no longer pending once it ran.
    EXPECT_FALSE(Pending(*m_Behaviour, "Tick"));
    EXPECT_FALSE(PendingAny(*m_Behaviour));
}

// The first two requests leave no line in the log. The third shows that the lookup also finds a
// method for a behaviour of the derived script class, here scheduled through the native
// InvokeDelayed.
TEST_F(InvokeTest, OnlyParameterlessMethodsOfTheClassOrItsBasesAreCalled)
{
    Invoke(*m_Behaviour, "TakesParameter", 0.0f);
    Invoke(*m_Behaviour, "NoSuchMethod", 0.0f);
    MonoBehaviour* derived = AddScript(NewGameObject("Derived"), "InvokeDerived");
    ASSERT_NE(derived, nullptr);
    derived->InvokeDelayed("InBase", 0.0f, 0.0f);
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_EQ((Lines{"1:Fixed InBase"}), BehaviourLog());
}

TEST_F(InvokeTest, CancelAndIsInvokingSelectByNameAndBehaviour)
{
    MonoBehaviour* other = AddScript(NewGameObject("Other"), "InvokeScript");
    ASSERT_NE(other, nullptr);
    Invoke(*m_Behaviour, "Tick", 0.1f);
    Invoke(*m_Behaviour, "Tock", 0.1f);
    Invoke(*other, "Tick", 0.1f);
    EXPECT_TRUE(Pending(*m_Behaviour, "Tick"));
    // The whole name has to match; a prefix of a pending name is not enough.
    EXPECT_FALSE(Pending(*m_Behaviour, "Tic"));

    CallWithName(*m_Behaviour, "Cancel", "Tick");
    EXPECT_FALSE(Pending(*m_Behaviour, "Tick"));
    EXPECT_TRUE(Pending(*m_Behaviour, "Tock"));
    EXPECT_TRUE(Pending(*other, "Tick"));
    EXPECT_TRUE(PendingAny(*m_Behaviour));

    FrameDriver driver(*m_Time);
    driver.RunFrames(8);
    EXPECT_EQ(1, Count("Tock"));
    // Eight frames reach 0.16 s, past the delay of 0.1 s. The cancelled call never runs, so the
    // single Tick is the one of `other`.
    EXPECT_EQ(1, Count("Tick"));

    Invoke(*m_Behaviour, "Tick", 0.1f);
    Invoke(*m_Behaviour, "Tock", 0.1f);
    CallScript(*m_Behaviour, "CancelAll");
    EXPECT_FALSE(PendingAny(*m_Behaviour));
}

// Disabling the behaviour after scheduling neither cancels nor holds back the call.
TEST_F(InvokeTest, InvocationIgnoresTheEnabledState)
{
    Invoke(*m_Behaviour, "Tick", 0.0f);
    m_Behaviour->SetEnabled(false);
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_EQ(1, Count("Tick"));
}

// Covers a one-shot and a repeating call. After the game object is destroyed, neither may reach
// the script, and the repeating one must not be queued again, so the manager's list ends up empty.
TEST_F(InvokeTest, ADestroyedBehavioursInvocationsAreDroppedWhenDue)
{
    Invoke(*m_Behaviour, "Tick", 0.0f);
    EXPECT_EQ("scheduled", TryInvokeRepeating(*m_Behaviour, "Tock", 0.0f, 0.02f));
    ASSERT_EQ(2u, m_Calls->GetCalls().size());
    DestroyObject(m_Behaviour->GetGameObjectPtr());
    FrameDriver driver(*m_Time);
    driver.RunFrames(2);
    EXPECT_TRUE(BehaviourLog().empty());
    EXPECT_TRUE(m_Calls->GetCalls().empty());
}

} // namespace mono_behaviour_invoke_tests
