#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Tests/Export/AnimationTestsAssembly.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/Export/ScriptTestSupport.h"

// The curve, clip and event classes' internal calls, driven from C# in
// AnimationTests.dll (Tests/Export/Managed/AnimationTests.cs), and what the
// engine keeps of what scripts build.

namespace
{
const ScriptCase kScriptCases[] = {
    {"CurveFromKeysEvaluatesAcrossWrapModes", {}},
    {"TooFewKeysEvaluateToZeroOrTheKey", {}},
    {"AddKeyTwiceKeepsOneKey", {}},
    {"KeysAreSortedCopies", {}},
    {"MovedKeyKeepsItsTimeOnANeighbour", {}},
    {"SmoothTangentsFollowTheWeight", {}},
    {"KeyIndicesAreChecked", {}},
    {"ClipBuiltFromCurves", {}},
    {"ClipSetCurveChecks",
     {"Can't assign curve because localScale.q is not a valid Transform property.",
      "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation curve "
      "with m_LocalRotation.",
      "The script class couldn't be found"}},
    {"EventAddedToClip", {}},
};

class AnimationScript : public ::testing::TestWithParam<ScriptCase>
{
};

MonoClass* Probes()
{
    return AnimationTestsAssembly().GetClass("AnimationProbes");
}

// Field 2 of a managed AnimationEvent: 1 owned, 0 lent.
std::int32_t& EventSource(MonoObject* wrapper)
{
    return *reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(wrapper) + kManagedRecordFieldOffset +
                                            sizeof(void*));
}

void CallMethod(MonoObject* instance, const char* name)
{
    MonoObject* exception = nullptr;
    Invoke(FindManagedMethod(mono_object_get_class(instance), name, 0), instance, nullptr, &exception);
    EXPECT_EQ(nullptr, exception) << name << ": " << ExceptionMessage(exception);
}
} // namespace

TEST_P(AnimationScript, Passes)
{
    RunScriptCase(AnimationTestsAssembly().GetClass("AnimationTests"), GetParam(), ClassID(AnimationClip));
}

INSTANTIATE_TEST_SUITE_P(AnimationTests, AnimationScript, ::testing::ValuesIn(kScriptCases), ScriptCaseName);

TEST(AnimationScriptList, NamesEveryTestOfTheAssembly)
{
    ExpectEveryTestListed(AnimationTestsAssembly().GetClass("AnimationTests"), kScriptCases);
}

// A clip built by a script holds the combined transform curve and its own
// copy of the event.
TEST(AnimationScriptClip, HoldsTheCurvesAndEventsTheScriptGave)
{
    DestroyNewObjectsOf clips(ClassID(AnimationClip));
    MonoObject* wrapper = CallStatic(Probes(), "ClipWithCurveAndEvent");
    ASSERT_NE(nullptr, wrapper);
    AnimationClip* clip = dynamic_cast<AnimationClip*>(GetWrapperCachedPtr(wrapper));
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_EQ("Body", clip->GetPositionCurves()[0].path);
    const AnimationCurveTpl<Vector3f>& curve = clip->GetPositionCurves()[0].curve;
    ASSERT_EQ(2, curve.GetKeyCount());
    EXPECT_EQ(Vector3f(0, 2, 0), curve.GetKey(1).value);
    ASSERT_EQ(1u, clip->GetEvents().size());
    EXPECT_EQ("Step", clip->GetEvents()[0].functionName);
    EXPECT_EQ(0.25F, clip->GetEvents()[0].time);
}

// The finalizer and an explicit call may both come by: the native curve is
// handed to the main thread's clean-up once.
TEST(AnimationScriptCurve, NativeCurveIsReleasedOnce)
{
    MonoObject* curve = CallStatic(Probes(), "NewCurve");
    ASSERT_NE(nullptr, curve);
    ASSERT_NE(nullptr, LoadManagedRecord(curve));
    RunQueuedMainThreadCleanups();
    const int queued = GetQueuedMainThreadCleanupCount();
    CallMethod(curve, "Cleanup");
    CallMethod(curve, "Finalize");
    CallMethod(curve, "Cleanup");
    EXPECT_EQ(queued + 1, GetQueuedMainThreadCleanupCount());
    EXPECT_EQ(nullptr, LoadManagedRecord(curve));
    RunQueuedMainThreadCleanups();

    MonoObject* exception = nullptr;
    GetProperty(curve, "length", &exception);
    EXPECT_EQ("System.NullReferenceException", ExceptionClassName(exception)) << "a released curve";
}

// An event's record goes once; a second Destroy or the finalizer after it
// find nothing to delete (the sanitizer build would see a second delete).
TEST(AnimationScriptEvent, OwnedRecordIsDeletedOnce)
{
    MonoObject* event = CallStatic(Probes(), "NewEvent");
    ASSERT_NE(nullptr, event);
    EXPECT_EQ(1, EventSource(event));
    ASSERT_NE(nullptr, LoadManagedRecord(event));
    CallMethod(event, "Destroy");
    EXPECT_EQ(nullptr, LoadManagedRecord(event));
    CallMethod(event, "Destroy");
    CallMethod(event, "Finalize");

    MonoObject* exception = nullptr;
    GetProperty(event, "time", &exception);
    EXPECT_EQ("System.NullReferenceException", ExceptionClassName(exception));
    EXPECT_EQ("Animation Event is out of scope", ExceptionMessage(exception));
}

// An event the engine lends to a callback can be read, not changed, and names
// the state that fired it.
TEST(AnimationScriptEvent, LentEventIsReadOnly)
{
    AnimationEvent record;
    record.time = 2.0F;
    record.functionName = "Jump";
    AnimationState* state = new AnimationState();
    record.stateSender = state;

    MonoObject* lent = mono_object_new(mono_domain_get(), GetEngineClass("AnimationEvent"));
    ExchangeManagedRecord(lent, &record);
    EventSource(lent) = 0;

    MonoObject* exception = nullptr;
    MonoObject* time = GetProperty(lent, "time", &exception);
    ASSERT_EQ(nullptr, exception);
    EXPECT_EQ(2.0F, *static_cast<float*>(mono_object_unbox(time)));

    float changed = 5.0F;
    SetProperty(lent, "time", &changed, &exception);
    EXPECT_EQ("TorvuEngine.TorvuException", ExceptionClassName(exception));
    EXPECT_EQ("AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data",
              ExceptionMessage(exception));
    SetProperty(lent, "functionName", mono_string_new(mono_domain_get(), "Fall"), &exception);
    EXPECT_EQ("TorvuEngine.TorvuException", ExceptionClassName(exception));
    EXPECT_EQ(2.0F, record.time);
    EXPECT_EQ("Jump", record.functionName);

    MonoObject* wrapper = GetProperty(lent, "animationState", &exception);
    ASSERT_EQ(nullptr, exception);
    ASSERT_NE(nullptr, wrapper);
    EXPECT_EQ(state, LoadManagedRecord(wrapper));
    EXPECT_EQ(1, state->GetManagedRefCount());

    // Added to a clip, the lent event is copied without its sender.
    void* arguments[] = {lent};
    MonoObject* clipWrapper = CallStatic(Probes(), "ClipWithEvent", 1, arguments);
    ASSERT_NE(nullptr, clipWrapper);
    AnimationClip* clip = dynamic_cast<AnimationClip*>(GetWrapperCachedPtr(clipWrapper));
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(1u, clip->GetEvents().size());
    EXPECT_EQ("Jump", clip->GetEvents()[0].functionName);
    EXPECT_EQ(nullptr, clip->GetEvents()[0].stateSender);

    // The lent event's finalizer leaves the engine's record alone.
    CallMethod(lent, "Finalize");
    EXPECT_EQ(&record, LoadManagedRecord(lent));
    ExchangeManagedRecord(lent, nullptr);
    // The wrapper's reference goes with its release; the state then dies.
    state->Release();
    CallMethod(wrapper, "Release");
    RunQueuedMainThreadCleanups();
}
