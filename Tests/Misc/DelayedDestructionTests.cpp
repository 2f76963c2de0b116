/*
 * Checks when and how often DestroyObjectDelayed destroys its object. The tests schedule a
 * destruction, then advance frames, set the time or run manager passes by hand, and read the
 * destroyed count, the lookup by instance ID and the manager's pending calls. The last test runs
 * no pass and inspects the queued entry instead.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/CallDelayedHook.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Tests/Misc/MiscTestSupport.h"

// The object model's delayed destruction, through the hook the delayed-call
// manager installs, in frames of 0.02 s (frame k at time 0.02 k).
namespace
{
class DelayedDestructionTest : public ManagersTest
{
protected:
    bool IsAlive(int instanceID) const { return Object::IDToPointer(instanceID) != nullptr; }
};
} // namespace

TEST_F(DelayedDestructionTest, DestroyAfterOneAndAHalfSecondsHappensAtTheFirstUpdateOrFixedPassDue)
{
    FrameDriver driver(Time());
    ScheduledObject* object = new ScheduledObject(kCreateObjectDefault);
    // Taken while the object lives, because the pointer must not be used once the destruction has
    // run.
    const int id = object->GetInstanceID();
    int destroyedInFrame = 0;
    const char* destroyedBefore = nullptr;
    driver.beforePoint = [&](int frame, FrameDriver::Point point)
    {
        if (frame == 2 && point == FrameDriver::kScriptUpdate)
            DestroyObjectDelayed(object, 1.5f); // at time 0.04: due at 1.54
        // Checked before each point, so the recorded name is the point about to run, and the
        // destruction happened after the previous check. The zero test keeps only the first
        // sighting.
        if (destroyedInFrame == 0 && frame > 2 && !IsAlive(id))
        {
            destroyedInFrame = frame;
            destroyedBefore = FrameDriver::PointName(point);
        }
    };
    for (int i = 0; i < 80; i++)
        driver.RunFrame();

    EXPECT_EQ(1, ScheduledObject::ms_Destroyed);
    EXPECT_FALSE(IsAlive(id));
    // Frame 77 is at time 1.54; mode 3 runs after its fixed step.
    EXPECT_EQ(77, destroyedInFrame);
    EXPECT_STREQ("ScriptUpdate", destroyedBefore);
    EXPECT_TRUE(GetDelayedCallManager()->GetCalls().empty());
}

TEST_F(DelayedDestructionTest, NegativeDelayDestroysAtTheNextMatchingPass)
{
    FrameDriver driver(Time());
    driver.RunFrame();
    ScheduledObject* object = new ScheduledObject(kCreateObjectDefault);
    const int id = object->GetInstanceID();
    DestroyObjectDelayed(object, -100.0f);
    EXPECT_TRUE(IsAlive(id));
    // The destruction is queued with mode 3, which is 1 | 2. Passes 4 and 32 share no bit with it
    // and leave the object alive, while pass 2 does and destroys it.
    GetDelayedCallManager()->Update(4);
    GetDelayedCallManager()->Update(32);
    EXPECT_TRUE(IsAlive(id));
    GetDelayedCallManager()->Update(2);
    EXPECT_FALSE(IsAlive(id));
    EXPECT_EQ(1, ScheduledObject::ms_Destroyed);
}

TEST_F(DelayedDestructionTest, ObjectDestroyedMeanwhileIsNotDestroyedAgain)
{
    ScheduledObject* object = new ScheduledObject(kCreateObjectDefault);
    DestroyObjectDelayed(object, 0.5f);
    DestroyObject(object);
    EXPECT_EQ(1, ScheduledObject::ms_Destroyed);
    // Moves past the 0.5 s delay, so a call that was still pending would come due in the pass
    // below.
    Time().SetTime(1.0);
    GetDelayedCallManager()->Update(3);
    EXPECT_EQ(1, ScheduledObject::ms_Destroyed);
    EXPECT_TRUE(GetDelayedCallManager()->GetCalls().empty());
}

TEST_F(DelayedDestructionTest, NullObjectSchedulesNothingHarmful)
{
    DestroyObjectDelayed(nullptr, 0.0f);
    GetDelayedCallManager()->Update(3);
    EXPECT_EQ(0, ScheduledObject::ms_Destroyed);
    EXPECT_TRUE(GetDelayedCallManager()->GetCalls().empty());
}

TEST_F(DelayedDestructionTest, DestructionIsAModeThreeCallOnTheObject)
{
    ScheduledObject* object = new ScheduledObject(kCreateObjectDefault);
    Time().SetTime(2.0);
    DestroyObjectDelayed(object, 0.25f);
    // Asserted, because begin() of an empty container must not be dereferenced.
    ASSERT_EQ(1u, GetDelayedCallManager()->GetCalls().size());
    const DelayedCallManager::Callback& call = *GetDelayedCallManager()->GetCalls().begin();
    EXPECT_EQ(3, call.mode);
    // 2.0 + 0.25 is exact in a float, so plain equality works here.
    EXPECT_EQ(2.25f, call.time);
    EXPECT_FALSE(call.repeat);
    EXPECT_EQ(nullptr, call.userData);
    EXPECT_EQ(nullptr, call.cleanup);
    EXPECT_EQ(object->GetInstanceID(), call.object.GetInstanceID());
    DestroyObject(object);
}
