/*
 * Runs constant forces through a fixed-step manager and a physics step, then reads the resulting
 * velocities from the bodies beside them. With gravity off and a mass of 1, each step of 0.02 s
 * adds 0.02 times the force to the velocity, which is where the expected numbers come from. The
 * fixture puts the manager in its slot before any object is made and takes it out after they are
 * gone. The last two tests need no step: they check the required component and the stored bytes.
 */
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/ConstantForce.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"

namespace constant_force_tests
{
namespace
{
// A fixed-step behaviour manager in its slot, so constant forces run as the
// player loop runs them: behaviours first, then the physics step.
class ConstantForceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is in its slot before the scope exists, so behaviours made through the scope
        // find it there.
        m_Manager = static_cast<FixedBehaviourManager*>(Object::Produce(ClassID(FixedBehaviourManager)));
        SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager, m_Manager);
        m_Scope.reset(new PhysicsObjectScope());
    }

    void TearDown() override
    {
        // This undoes SetUp in reverse: the scope goes while the manager is still in place, and
        // the slot is cleared before the manager is destroyed, so it never points at a dead
        // object.
        m_Scope.reset();
        SetManagerPtrInContext(ManagerContext::kFixedBehaviourManager, nullptr);
        DestroyObject(m_Manager);
    }

    // One fixed step of 0.02 s.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; i++)
        {
            // The forces must be added before the physics step, or they would not count until the
            // following one.
            m_Manager->Update();
            StepPhysics(1, 0.02F);
        }
    }

    // A weightless-looking body of mass 1 with a constant force beside it.
    Torvu::GameObject& MakePushed(const char* name)
    {
        Torvu::GameObject& go = m_Scope->Make(name, {ClassID(Rigidbody), ClassID(ConstantForce)});
        // Gravity would add its own velocity in every step and spoil the exact comparisons.
        go.QueryComponent<Rigidbody>()->SetUseGravity(false);
        return go;
    }

    FixedBehaviourManager* m_Manager = nullptr;
    // Held by pointer so that it can be created after the manager and released before it.
    std::unique_ptr<PhysicsObjectScope> m_Scope;
};

Rigidbody& BodyOf(Torvu::GameObject& go)
{
    return *go.QueryComponent<Rigidbody>();
}

ConstantForce& ForceOf(Torvu::GameObject& go)
{
    return *go.QueryComponent<ConstantForce>();
}
} // namespace

TEST_F(ConstantForceTest, PushesItsBodyInEveryFixedStep)
{
    Torvu::GameObject& go = MakePushed("pushed");
    ForceOf(go).SetForce(Vector3f(2.0F, 0.0F, 0.0F));
    Step(1);
    // 2 * 0.02 = 0.04 after one step. Two more steps bring it to 0.12, which shows that the force
    // is added anew each time and not just once.
    EXPECT_TRUE(Vector3Near(Vector3f(0.04F, 0.0F, 0.0F), BodyOf(go).GetVelocity(), 1e-4F));
    Step(2);
    EXPECT_TRUE(Vector3Near(Vector3f(0.12F, 0.0F, 0.0F), BodyOf(go).GetVelocity(), 1e-4F));
}

TEST_F(ConstantForceTest, RelativeForceAndTorqueFollowTheBodysAxes)
{
    Torvu::GameObject& go = MakePushed("turned");
    // A quarter turn about y: local x is world -z.
    TransformOf(go).SetRotation(AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), kPI * 0.5F));
    ConstantForce& force = ForceOf(go);
    // 50 * 0.02 = 1, so a single step gives a speed of 1 along the turned axis. World z therefore
    // reads -1 and world x stays 0.
    force.SetRelativeForce(Vector3f(50.0F, 0.0F, 0.0F));
    force.SetRelativeTorque(Vector3f(0.0F, 50.0F, 0.0F));
    Step(1);
    const Vector3f velocity = BodyOf(go).GetVelocity();
    EXPECT_NEAR(0.0F, velocity.x, 1e-4F);
    EXPECT_NEAR(-1.0F, velocity.z, 1e-4F);
    // The local y axis stays world y under a turn about y.
    EXPECT_NEAR(1.0F, BodyOf(go).GetAngularVelocity().y, 2e-3F);
}

TEST_F(ConstantForceTest, WorldTorqueSpinsTheBody)
{
    Torvu::GameObject& go = MakePushed("spun");
    ForceOf(go).SetTorque(Vector3f(0.0F, 0.0F, 50.0F));
    Step(1);
    // The torque of 50 over 0.02 s gives 1 about z, the result expected for a moment of inertia of
    // 1.
    EXPECT_NEAR(1.0F, BodyOf(go).GetAngularVelocity().z, 2e-3F);
}

TEST_F(ConstantForceTest, KinematicBodyIsNotMoved)
{
    Torvu::GameObject& go = MakePushed("anchored");
    // Set before the force and torque, so no step ever runs with the body free to move.
    BodyOf(go).SetIsKinematic(true);
    ForceOf(go).SetForce(Vector3f(100.0F, 0.0F, 0.0F));
    ForceOf(go).SetTorque(Vector3f(100.0F, 0.0F, 0.0F));
    Step(3);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), BodyOf(go).GetVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), BodyOf(go).GetAngularVelocity()));
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), TransformOf(go).GetPosition()));
}

TEST_F(ConstantForceTest, DisabledAddsNothingAndResumesWhenEnabled)
{
    Torvu::GameObject& go = MakePushed("switched");
    ConstantForce& force = ForceOf(go);
    force.SetForce(Vector3f(2.0F, 0.0F, 0.0F));
    force.SetEnabled(false);
    Step(2);
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), BodyOf(go).GetVelocity()));

    force.SetEnabled(true);
    Step(1);
    // A single step's worth, 0.04. Had the two disabled steps been stored up, it would read 0.12.
    EXPECT_TRUE(Vector3Near(Vector3f(0.04F, 0.0F, 0.0F), BodyOf(go).GetVelocity(), 1e-4F));
}

TEST_F(ConstantForceTest, InactiveGameObjectIsNotPushed)
{
    Torvu::GameObject& go = MakePushed("parked");
    ForceOf(go).SetForce(Vector3f(2.0F, 0.0F, 0.0F));
    go.Deactivate();
    Step(2);
    // The body is active again when its velocity is read, but no step follows, because one would
    // add 0.04 and hide the result.
    go.Activate();
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), BodyOf(go).GetVelocity()));
}

// All four vectors zero: the calls still reach the body, and each wakes it.
TEST_F(ConstantForceTest, ZeroVectorsStillWakeTheBodyEveryStep)
{
    Torvu::GameObject& go = MakePushed("idle");
    Rigidbody& body = BodyOf(go);
    body.Sleep();
    ASSERT_TRUE(body.IsSleeping());
    // Only the manager runs here, without a physics step, so the wake-up can come only from the
    // behaviour's calls.
    m_Manager->Update();
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), body.GetVelocity()));
}

TEST_F(ConstantForceTest, RequiresARigidbody)
{
    // The requirements are set up before the lookup that reads them.
    InitComponentRequirements();
    const RequiredClassIDs& required = FindRequiredComponentsForComponent(ClassID(ConstantForce));
    EXPECT_EQ(1u, required.count(ClassID(Rigidbody)));
}

TEST_F(ConstantForceTest, StoredFormIsFourVectorsAfterTheBehaviourAndReadsBack)
{
    ConstantForce* force = static_cast<ConstantForce*>(Object::Produce(ClassID(ConstantForce)));
    force->Reset();
    EXPECT_TRUE(force->GetEnabled());
    // The twelve components count from 1 to 12 across the four vectors, so a swapped or misplaced
    // field shows up as a wrong number in the loop below.
    force->SetForce(Vector3f(1.0F, 2.0F, 3.0F));
    force->SetRelativeForce(Vector3f(4.0F, 5.0F, 6.0F));
    force->SetTorque(Vector3f(7.0F, 8.0F, 9.0F));
    force->SetRelativeTorque(Vector3f(10.0F, 11.0F, 12.0F));

    std::vector<uint8_t> bytes;
    WriteObjectToVector(*force, bytes);
    // The game-object reference (8 bytes), m_Enabled aligned to 4, 12 floats.
    ASSERT_EQ(12u + 48u, bytes.size());
    for (int i = 0; i < 12; i++)
    {
        float value = 0.0F;
        // Float i starts at byte 12 + 4 * i: the first at 12 holds 1, the last at 56 holds 12 and
        // ends at byte 60. Copying the bytes avoids reading a float through a byte pointer.
        std::memcpy(&value, &bytes[12 + 4 * i], sizeof(value));
        EXPECT_FLOAT_EQ(static_cast<float>(i + 1), value) << "float " << i;
    }

    ConstantForce* copy = static_cast<ConstantForce*>(Object::Produce(ClassID(ConstantForce)));
    // The return value must equal the full length, so the read has to use up every byte that was
    // written.
    ASSERT_EQ(static_cast<int>(bytes.size()), ReadObjectFromVector(*copy, bytes));
    EXPECT_TRUE(Vector3Near(Vector3f(1.0F, 2.0F, 3.0F), copy->GetForce()));
    EXPECT_TRUE(Vector3Near(Vector3f(4.0F, 5.0F, 6.0F), copy->GetRelativeForce()));
    EXPECT_TRUE(Vector3Near(Vector3f(7.0F, 8.0F, 9.0F), copy->GetTorque()));
    EXPECT_TRUE(Vector3Near(Vector3f(10.0F, 11.0F, 12.0F), copy->GetRelativeTorque()));

    copy->Reset();
    EXPECT_TRUE(Vector3Near(Vector3f(0.0F, 0.0F, 0.0F), copy->GetRelativeTorque()));
    // Neither object was added to a game object, so the test destroys both itself.
    DestroyObject(copy);
    DestroyObject(force);
}

} // namespace constant_force_tests
