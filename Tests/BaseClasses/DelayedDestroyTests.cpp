/*
 * Checks the delayed destroy without a real scheduler. HookScope installs a hook table whose one
 * function writes each scheduling request into gScheduled, and RunDue later replays a stored
 * request as the scheduler would when its time comes. A test therefore opens a HookScope first,
 * calls DestroyObjectDelayed, inspects the stored request and then runs it by hand. The last test
 * passes a null table instead, which leads to the error path.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/CallDelayedHook.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/BaseClasses/TestClasses.h"
#include "Tests/TestSupport/LogCapture.h"

namespace delayed_destroy_tests
{
namespace
{
// Stands in for the delayed-call manager: keeps what was scheduled so the
// test can play the scheduler's part.
struct ScheduledCall
{
    DelayedFunctionCall* callback;
    // The target is kept as an ID, not as a pointer, so that RunDue can tell whether it still
    // exists.
    int instanceID;
    float delay;
    void* userData;
    float repeatRate;
    CleanupUserData* cleanup;
    int modeMask;
};

std::vector<ScheduledCall> gScheduled;

void RecordCallDelayed(DelayedFunctionCall* callback, PPtr<Object> object, float delay, void* userData,
                       float repeatRate, CleanupUserData* cleanup, int modeMask)
{
    gScheduled.push_back(
        ScheduledCall{callback, object.GetInstanceID(), delay, userData, repeatRate, cleanup, modeMask});
}

// What the scheduler does when a call comes due: resolve, drop when gone, else run.
void RunDue(const ScheduledCall& call)
{
    Object* object = PPtr<Object>(call.instanceID);
    if (object != nullptr)
        call.callback(object, call.userData);
}

const CallDelayedHooks kRecordingHooks = {&RecordCallDelayed};

class HookScope
{
public:
    HookScope()
        : m_Hooks(&kRecordingHooks)
    {
        // The list outlives a test, so leftovers from an earlier one would spoil the counts.
        gScheduled.clear();
    }

private:
    ScopedHooks<CallDelayedHooks> m_Hooks;
};
} // namespace

TEST(DestroyObjectDelayed, SchedulesADestroyAfterFixedStepsOrUpdates)
{
    HookScope hook;
    Object* object = Object::Produce(ClassID(EditorExtension));
    int id = object->GetInstanceID();
    DestroyObjectDelayed(object, 2.5f);

    ASSERT_EQ(1u, gScheduled.size());
    const ScheduledCall& call = gScheduled[0];
    EXPECT_EQ(id, call.instanceID);
    EXPECT_FLOAT_EQ(2.5f, call.delay);
    EXPECT_EQ(nullptr, call.userData);
    EXPECT_EQ(0.0f, call.repeatRate);
    EXPECT_EQ(nullptr, call.cleanup);
    EXPECT_EQ(3, call.modeMask);
    // Scheduling alone must leave the object alive; it goes only when the callback runs.
    EXPECT_EQ(object, Object::IDToPointer(id));

    RunDue(call);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
}

TEST(DestroyObjectDelayed, ObjectGoneBeforeTheDelayIsNotDestroyedAgain)
{
    HookScope hook;
    RecordingComponent* component = RecordingComponent::Make("early");
    DestroyObjectDelayed(component, 1.0f);
    // A null object is scheduled as well, with ID 0, hence the two entries; RunDue resolves
    // neither to an object.
    DestroyObjectDelayed(nullptr, 1.0f);
    DestroyObject(component);
    // Drops what the direct destroy recorded, so that any later event would come from the replay.
    RecordingComponent::Events().clear();

    ASSERT_EQ(2u, gScheduled.size());
    EXPECT_EQ(0, gScheduled[1].instanceID);
    for (const ScheduledCall& call : gScheduled)
        RunDue(call);
    EXPECT_TRUE(RecordingComponent::Events().empty());
}

TEST(DestroyObjectDelayed, WithoutADelayedCallManagerItIsReported)
{
    ScopedHooks<CallDelayedHooks> none(nullptr);
    LogCapture log;
    ObjectScope scope;
    Object* object = scope.Add(Object::Produce(ClassID(EditorExtension)));
    DestroyObjectDelayed(object, 0.0f);
    EXPECT_EQ(1,
              log.CountExact("DestroyObjectDelayed: no delayed-call manager is installed; the object is not destroyed.",
                             kError));
    EXPECT_EQ(object, Object::IDToPointer(object->GetInstanceID()));
}

} // namespace delayed_destroy_tests
