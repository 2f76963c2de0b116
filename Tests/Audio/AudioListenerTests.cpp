/*
 * Checks how a listener component turns its object's transform into OpenAL listener position,
 * velocity and orientation, and how the manager picks the listener that does so. Tests build
 * listeners through MakeListener, trigger an update on the listener or through the manager, then
 * read back the values or calls that RecordingOpenAL holds. Expected vectors have Z negated
 * against the object's own. The frame time is fixed because expected velocities are position
 * differences multiplied by the frame rate.
 */
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Audio/AudioTestSupport.h"
#include "Tests/Audio/RecordingOpenAL.h"

using AudioTest::ObjectScope;

namespace
{
// Listeners over a recording OpenAL table, with frames of exactly 1/60 s.
class AudioListenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The Update that follows runs one frame at the new rate, so the delta time is already
        // 1/60 s when a test body starts.
        GetTimeManager()->SetCaptureFramerate(60);
        GetTimeManager()->Update();
    }
    void TearDown() override { GetTimeManager()->SetCaptureFramerate(0); }

    // Reset and the update mode are applied before AddComponent, because joining an active object
    // can already run an update. Mode 2 moves the listener in Update, mode 1 in FixedUpdate, and 0
    // lets the hierarchy decide between them.
    AudioListener& MakeListener(const Vector3f& position, int mode = 2, Transform* parent = nullptr,
                                bool activate = true)
    {
        Torvu::GameObject& go = objects.Make("listener", {}, position, parent, activate);
        AudioListener* listener = static_cast<AudioListener*>(Object::Produce(ClassID(AudioListener)));
        listener->Reset();
        listener->SetVelocityUpdateMode(mode);
        go.AddComponent(listener);
        return *listener;
    }

    static Transform& TransformOf(Object& component)
    {
        return *static_cast<Torvu::Component&>(component).QueryComponent<Transform>();
    }

    void ExpectListener(ALenum param, const std::vector<float>& expected, float tolerance = 1e-4F)
    {
        // The size check leaves this helper before the loop could index past a shorter result; the
        // calling test itself carries on.
        const std::vector<float> actual = al.GetListenerFloats(param);
        ASSERT_EQ(expected.size(), actual.size()) << std::hex << param;
        for (size_t i = 0; i < expected.size(); i++)
            EXPECT_NEAR(expected[i], actual[i], tolerance) << std::hex << param << " value " << i;
    }

    // Declared before the objects and so destroyed after them: OpenAL calls made while the objects
    // go away still reach the recorder.
    RecordingOpenAL al;
    ObjectScope objects;
};

// Update mode and last position are run-time state. Transferring either would add a child to the
// tree and break the count of two.
TEST_F(AudioListenerTest, StoresOnlyTheBehaviourFields)
{
    AudioListener& listener = MakeListener(Vector3f(0.0F, 0.0F, 0.0F));
    TypeTree tree;
    GenerateTypeTree(listener, tree);
    ASSERT_EQ(2u, tree.m_Children.size()) << tree.DebugString();
    EXPECT_EQ("m_GameObject", tree.m_Children.front().m_FieldName);
    EXPECT_EQ("m_Enabled", tree.m_Children.back().m_FieldName);
}

TEST_F(AudioListenerTest, TheFirstRegisteredListenerDrivesOpenAL)
{
    AudioListener& first = MakeListener(Vector3f(1.0F, 2.0F, 3.0F));
    AudioListener& second = MakeListener(Vector3f(7.0F, 8.0F, 9.0F));
    EXPECT_EQ(&first, GetAudioManager().GetActiveListener());

    GetAudioManager().Update();
    // Object z = 3 arrives as -3, the sign change that the other positions here share.
    ExpectListener(AL_POSITION, {1.0F, 2.0F, -3.0F});

    // Moving the second one changes nothing while the first is enabled.
    TransformOf(second).SetPosition(Vector3f(0.0F, 0.0F, 50.0F));
    GetAudioManager().Update();
    ExpectListener(AL_POSITION, {1.0F, 2.0F, -3.0F});

    // Disabling the first hands the role to the next one.
    first.SetEnabled(false);
    GetAudioManager().Update();
    EXPECT_EQ(&second, GetAudioManager().GetActiveListener());
    ExpectListener(AL_POSITION, {0.0F, 0.0F, -50.0F});

    // Enabled again it joins at the end of the list.
    first.SetEnabled(true);
    GetAudioManager().Update();
    ExpectListener(AL_POSITION, {0.0F, 0.0F, -50.0F});
}

TEST_F(AudioListenerTest, DestroyingTheActiveListenerHandsOver)
{
    AudioListener& first = MakeListener(Vector3f(1.0F, 0.0F, 0.0F));
    AudioListener& second = MakeListener(Vector3f(2.0F, 0.0F, 0.0F));
    first.GetGameObject().RemoveComponent(&first);
    DestroyObject(&first);
    // Asked before any manager update, so the handover has to happen while the component is
    // removed and destroyed, not on the next frame.
    EXPECT_EQ(&second, GetAudioManager().GetActiveListener());
    GetAudioManager().Update();
    ExpectListener(AL_POSITION, {2.0F, 0.0F, 0.0F});
}

TEST_F(AudioListenerTest, OrientationFollowsTheObjectWithZNegated)
{
    struct Row
    {
        Vector3f axis;
        float degrees;
        std::vector<float> orientation;
    };
    // Each row holds the forward vector, then the up vector. For 90 degrees about X, forward (0,
    // 0, 1) turns to (0, -1, 0) and up (0, 1, 0) to (0, 0, 1), whose Z is then negated to -1.
    const Row rows[] = {
        {Vector3f(0.0F, 1.0F, 0.0F), 0.0F, {0.0F, 0.0F, -1.0F, 0.0F, 1.0F, 0.0F}},
        {Vector3f(0.0F, 1.0F, 0.0F), 90.0F, {1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F}},
        {Vector3f(0.0F, 1.0F, 0.0F), 180.0F, {0.0F, 0.0F, 1.0F, 0.0F, 1.0F, 0.0F}},
        {Vector3f(1.0F, 0.0F, 0.0F), 90.0F, {0.0F, -1.0F, 0.0F, 0.0F, 0.0F, -1.0F}},
    };
    AudioListener& listener = MakeListener(Vector3f(0.0F, 0.0F, 0.0F));
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.degrees);
        TransformOf(listener).SetRotation(AxisAngleToQuaternion(row.axis, row.degrees * 0.017453292519943295F));
        listener.Update();
        ExpectListener(AL_ORIENTATION, row.orientation, 1e-5F);
    }
}

TEST_F(AudioListenerTest, VelocityFromTheLastPositionWithJumpsDropped)
{
    AudioListener& listener = MakeListener(Vector3f(0.0F, 0.0F, 0.0F));
    // This first update settles the last position at the origin, so the first row is measured from
    // there.
    listener.Update();
    const float perSecond = GetTimeManager()->GetInvDeltaTime();
    ASSERT_NEAR(60.0F, perSecond, 0.01F);
    struct Row
    {
        Vector3f move;
        Vector3f velocity;
    };
    // At 60 frames per second a move of 10 gives 600 units per second and is kept, while 20 gives
    // 1200 and is reported as zero. A dropped jump still becomes the new last position: the third
    // row expects no x velocity after the 100 unit move before it.
    const Row rows[] = {
        {Vector3f(0.0F, 0.0F, 10.0F), Vector3f(0.0F, 0.0F, -600.0F)},
        {Vector3f(100.0F, 0.0F, 0.0F), Vector3f(0.0F, 0.0F, 0.0F)},
        {Vector3f(0.0F, -5.0F, 0.0F), Vector3f(0.0F, -300.0F, 0.0F)},
        {Vector3f(0.0F, 0.0F, -20.0F), Vector3f(0.0F, 0.0F, 0.0F)},
    };
    for (const Row& row : rows)
    {
        Transform& transform = TransformOf(listener);
        const Vector3f position = transform.GetPosition() + row.move;
        transform.SetPosition(position);
        listener.Update();
        ExpectListener(AL_POSITION, {position.x, position.y, -position.z});
        ExpectListener(AL_VELOCITY, {row.velocity.x, row.velocity.y, row.velocity.z}, 0.1F);
    }
}

TEST_F(AudioListenerTest, ALoadedListenerStartsFromWhereItStands)
{
    // Inactive, so registering does not update them yet.
    AudioListener& created = MakeListener(Vector3f(3.0F, 0.0F, 4.0F), 2, nullptr, false);
    AudioListener& loaded = MakeListener(Vector3f(3.0F, 0.0F, 4.0F), 2, nullptr, false);
    created.AwakeFromLoad(kDefaultAwakeFromLoad);
    loaded.AwakeFromLoad(kDidLoadFromDisk);
    // Only the load from disk takes the last position from the transform, already with Z negated.
    // The other listener keeps the zero vector.
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), created.GetLastPosition());
    EXPECT_EQ(Vector3f(3.0F, 0.0F, -4.0F), loaded.GetLastPosition());

    loaded.Update();
    ExpectListener(AL_VELOCITY, {0.0F, 0.0F, 0.0F});
    created.Update();
    // The move from the origin to (3, 0, -4) within one frame, times 60, gives (180, 0, -240). Its
    // length of 300 is small enough not to be dropped as a jump.
    ExpectListener(AL_VELOCITY, {180.0F, 0.0F, -240.0F}, 0.1F);
}

TEST_F(AudioListenerTest, UpdateModeDecidesWhichUpdateMovesTheListener)
{
    struct Row
    {
        int mode;
        bool perFrame;
        bool perFixedStep;
    };
    // Mode 7 matches neither update, so an unknown value leaves the listener unmoved instead of
    // falling back to another mode.
    const Row rows[] = {{2, true, false}, {1, false, true}, {7, false, false}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.mode);
        AudioListener& listener = MakeListener(Vector3f(0.0F, 0.0F, 0.0F), row.mode);
        // Registering the listener may already have set its state, so the log is emptied before
        // each call under test.
        al.ClearCalls();
        listener.Update();
        EXPECT_EQ(row.perFrame, !al.CallsTo({"alListenerfv"}).empty());
        al.ClearCalls();
        listener.FixedUpdate();
        EXPECT_EQ(row.perFixedStep, !al.CallsTo({"alListenerfv"}).empty());
    }
}

// The Rigidbody sits two levels up, so looking at the direct parent alone would miss it. Mode 0 is
// then replaced by 1, which the getter reports.
TEST_F(AudioListenerTest, AListenerBelowARigidbodyUpdatesInTheFixedStep)
{
    Torvu::GameObject& body = objects.Make("body", {ClassID(Rigidbody)});
    Torvu::GameObject& middle =
        objects.Make("middle", {}, Vector3f(0.0F, 0.0F, 0.0F), body.QueryComponent<Transform>());
    AudioListener& listener = MakeListener(Vector3f(0.0F, 1.0F, 0.0F), 0, middle.QueryComponent<Transform>());
    al.ClearCalls();
    listener.Update();
    EXPECT_TRUE(al.CallsTo({"alListenerfv"}).empty());
    listener.FixedUpdate();
    EXPECT_EQ(1, listener.GetVelocityUpdateMode());
    // One call each for position, velocity and orientation.
    EXPECT_EQ(3u, al.CallsTo({"alListenerfv"}).size());
}
} // namespace
