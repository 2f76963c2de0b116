// The physics kit's SDK, scenes, actors and shapes: parameters, stepping,
// poses and the centre-of-mass frame, mass, forces, damping, sleeping,
// kinematic targets, moving a body between scenes, and shape queries.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitInternal.h"
#include "Tests/External/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace physics_kit_tests
{
namespace
{
using namespace PhysicsKitTesting;

// Counts what Bullet asks of the user's allocator.
class CountingAllocator : public NxUserAllocator
{
public:
    // The unqualified malloc here is the member below, not the C function, so an allocation
    // through the debug entry point is counted like the others.
    void* mallocDEBUG(size_t size, const char*, int) override { return malloc(size); }
    void* malloc(size_t size) override
    {
        ++allocations;
        ++outstanding;
        return std::malloc(size);
    }
    // Resizing a block leaves one block where there was one, so neither count moves.
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override
    {
        // Freeing null is allowed and gives no block back. Counting it would push outstanding
        // below zero and upset the balance checked after the SDK's release.
        if (memory != nullptr)
        {
            --outstanding;
        }
        std::free(memory);
    }
    // Only grows, so a value above zero shows that the allocator was used even when the blocks
    // have since been returned.
    long allocations = 0;
    // Blocks handed out and not yet returned: up by one in malloc, down by one in free for a
    // non-null block. It should be back at 0 once the SDK is released.
    long outstanding = 0;
};

// An SDK and its scenes, set up as the physics manager does: each simulate
// advances exactly its time in one step.
class PhysicsKitTest : public ::testing::Test
{
protected:
    // Fatal assertions stop the set-up at the first null, so a test body can use sdk and scene
    // without checking them again.
    void SetUp() override
    {
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream);
        ASSERT_NE(nullptr, sdk);
        scene = makeScene();
        ASSERT_NE(nullptr, scene);
    }
    void TearDown() override
    {
        // Google Test calls TearDown even after a fatal failure in SetUp, and sdk may then still
        // be null. An SDK that was made has to be released, because a second one is refused while
        // the first lives and the next test could not start.
        if (sdk != nullptr)
        {
            sdk->release();
        }
    }

    // Scenes made here need no release of their own: releasing the SDK takes the remaining scenes
    // and their actors with it.
    NxScene* makeScene() { return MakeScene(*sdk); }

    // Without a second argument this steps the fixture's own scene. A test with several scenes has
    // to name the other one, since stepping one leaves the rest where they are.
    void step(int count = 1, NxScene* in = nullptr) { Step(in != nullptr ? *in : *scene, count); }

    // Makes a static actor in the fixture's scene: the description has no body, and that is what
    // keeps it from moving. The sizes are half extents, so a box at y 0 with half height 0.5 has
    // its top at 0.5.
    NxActor* staticBox(const NxVec3& position, const NxVec3& halfExtents)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    // Makes a moving or, with NX_BF_KINEMATIC in bodyFlags, a kinematic box. The descriptions are
    // joined by pointers to locals, which is enough because they are used only during createActor.
    // A refused actor comes back as null for the caller to assert on.
    NxActor* dynamicBox(const NxVec3& position, float mass = 1.0F, NxU32 bodyFlags = 0,
                        const NxVec3& halfExtents = NxVec3(0.5F, 0.5F, 0.5F), NxScene* in = nullptr)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        NxBodyDesc body;
        body.mass = mass;
        body.flags = bodyFlags;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = &body;
        desc.globalPose.t = position;
        NxActor* actor = (in != nullptr ? in : scene)->createActor(desc);
        if (actor != nullptr)
        {
            // Density 0 with a total mass keeps the mass as asked and takes the inertia and centre
            // from the box. The default unit cube of mass 1 gets 1 * (1 + 1) / 12, about 0.167, on
            // each axis.
            actor->updateMassFromShapes(0.0F, mass);
        }
        return actor;
    }

    // A body without shapes (as a rigid body starts), gravity off.
    NxActor* floatingBody(float mass, const NxVec3& inertia)
    {
        NxBodyDesc body;
        body.mass = mass;
        // With no shapes there is nothing to work the inertia out from, so it is given directly.
        // This also lets a test choose round numbers and predict the spin that a torque causes.
        body.massSpaceInertia = inertia;
        body.flags = NX_BF_DISABLE_GRAVITY;
        NxActorDesc desc;
        desc.body = &body;
        return scene->createActor(desc);
    }

    // The SDK is given the addresses of the allocator and the stream, so both have to outlive it.
    // As fixture members they are destroyed only after TearDown has released the SDK.
    CountingAllocator allocator;
    RecordingStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
};

// ---------------------------------------------------------------------------
// SDK

TEST(PhysicsKitSdkTest, OtherVersionsAndASecondSdkAreRefused)
{
    RecordingStream stream;
    NxErrorCode code = NXE_NO_ERROR;
    // A version other than the kit's own gives null, the reason in the code argument and exactly
    // one message on the stream.
    EXPECT_EQ(nullptr, NxCreatePhysicsSDK(0x02050000, nullptr, &stream, NxPhysicsSDKDesc(), &code));
    EXPECT_EQ(NXE_INVALID_PARAMETER, code);
    ASSERT_EQ(1U, stream.errors.size());

    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream, NxPhysicsSDKDesc(), &code);
    ASSERT_NE(nullptr, sdk);
    EXPECT_EQ(NXE_NO_ERROR, code);
    EXPECT_EQ(&stream, sdk->getOutputStream());
    // The version is right this time; the refusal comes from the first SDK still being alive,
    // hence a different error code. The first SDK remains usable and is released below.
    EXPECT_EQ(nullptr, NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream, NxPhysicsSDKDesc(), &code));
    EXPECT_EQ(NXE_INVALID_OPERATION, code);
    sdk->release();

    // Released: a new one can be made.
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
    ASSERT_NE(nullptr, sdk);
    sdk->release();
}

TEST(PhysicsKitSdkTest, BulletAllocatesThroughTheUserAllocatorAndFreesEverything)
{
    // Declared before the SDK is made and read after it is gone, because the last blocks come back
    // during the release.
    CountingAllocator allocator;
    RecordingStream stream;
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream);
    ASSERT_NE(nullptr, sdk);
    NxScene* scene = sdk->createScene(NxSceneDesc());
    ASSERT_NE(nullptr, scene);
    NxBoxShapeDesc box;
    NxBodyDesc body;
    body.mass = 1.0F;
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.body = &body;
    ASSERT_NE(nullptr, scene->createActor(desc));
    // One step is run so that blocks taken while simulating are part of the balance as well, not
    // only those taken while creating objects.
    scene->simulate(kStep);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_GT(allocator.allocations, 0);
    EXPECT_GT(allocator.outstanding, 0);
    // Neither the actor nor the scene is released first, so this one call has to give back what
    // they hold too.
    sdk->release();
    EXPECT_EQ(0, allocator.outstanding);
}

TEST(PhysicsKitSdkTest, ParametersHaveTheKitDefaultsAndRoundTripExactly)
{
    RecordingStream stream;
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
    ASSERT_NE(nullptr, sdk);
    // These are compared with EXPECT_EQ, so the kit must answer the same float. The sleep limits
    // are held squared and written here as products, which rounds them the same way as 0.15F *
    // 0.15F does in code.
    const std::map<NxParameter, float> defaults = {
        {NX_SKIN_WIDTH, 0.025F},
        {NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.15F * 0.15F},
        {NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, 0.14F * 0.14F},
        {NX_BOUNCE_THRESHOLD, -2.0F},
        {NX_MAX_ANGULAR_VELOCITY, 7.0F},
    };
    for (const auto& entry : defaults)
    {
        EXPECT_EQ(entry.second, sdk->getParameter(entry.first)) << entry.first;
    }
    // The engine's converted values: sleep 0.5 squared, bounce 2 negated.
    const std::map<NxParameter, float> values = {
        {NX_SKIN_WIDTH, 0.01F},
        {NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.25F},
        {NX_DEFAULT_SLEEP_ANG_VEL_SQUARED, 0.1F * 0.1F},
        {NX_BOUNCE_THRESHOLD, -2.0F},
        {NX_MAX_ANGULAR_VELOCITY, 123.456F},
        {NX_PENALTY_FORCE, 0.3F},
    };
    for (const auto& entry : values)
    {
        // Set and read back must agree to the last bit: the value is kept as given, with no
        // clamping or conversion on the way.
        EXPECT_TRUE(sdk->setParameter(entry.first, entry.second));
        EXPECT_EQ(entry.second, sdk->getParameter(entry.first)) << entry.first;
    }
    // The number of parameters is not itself a parameter, so it is refused as an index.
    EXPECT_FALSE(sdk->setParameter(NX_PARAMS_NUM_VALUES, 1.0F));
    EXPECT_FALSE(sdk->setParameter(NX_SKIN_WIDTH, std::numeric_limits<float>::quiet_NaN()));
    // The refused NaN left the earlier value alone: 0.01 is what the loop above stored.
    EXPECT_EQ(0.01F, sdk->getParameter(NX_SKIN_WIDTH));
    sdk->release();
}

TEST(PhysicsKitSdkTest, CookingNeedsAnOutputStream)
{
    RecordingStream stream;
    // The allocator may be null but the stream may not. Only the call that succeeded is paired
    // with NxCloseCooking.
    EXPECT_FALSE(NxInitCooking(nullptr, nullptr));
    EXPECT_TRUE(NxInitCooking(nullptr, &stream));
    NxCloseCooking();
}

// ---------------------------------------------------------------------------
// Scenes and materials

TEST_F(PhysicsKitTest, MaterialZeroExistsAndNewMaterialsTakeTheLowestFreeIndex)
{
    // A new scene already owns one material at index 0, with the friction and restitution of a
    // default description.
    ASSERT_NE(nullptr, scene->getMaterialFromIndex(0));
    EXPECT_EQ(1U, scene->getNbMaterials());
    NxMaterialDesc desc;
    NxMaterialDesc zero;
    scene->getMaterialFromIndex(0)->saveToDesc(zero);
    EXPECT_EQ(desc.dynamicFriction, zero.dynamicFriction);
    EXPECT_EQ(desc.restitution, zero.restitution);

    desc.restitution = 0.5F;
    NxMaterial* one = scene->createMaterial(desc);
    NxMaterial* two = scene->createMaterial(desc);
    ASSERT_NE(nullptr, one);
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(1, one->getMaterialIndex());
    EXPECT_EQ(2, two->getMaterialIndex());
    EXPECT_EQ(0.5F, one->getRestitution());
    // Releasing index 1 leaves a gap and does not renumber: materials 0 and 2 remain, so the count
    // is 2 while index 1 answers null. The pointer named one must not be used from here on.
    scene->releaseMaterial(*one);
    EXPECT_EQ(nullptr, scene->getMaterialFromIndex(1));
    EXPECT_EQ(2U, scene->getNbMaterials());
    NxMaterial* again = scene->createMaterial(desc);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(1, again->getMaterialIndex());

    // Material 0 stays.
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_NE(nullptr, scene->getMaterialFromIndex(0));
    // The attempt to release material 0 is refused with a report on the stream, not passed over in
    // silence.
    EXPECT_FALSE(stream.errors.empty());
}

TEST_F(PhysicsKitTest, SceneCountsActorsAndTheirShapes)
{
    NxActor* ground = staticBox(NxVec3(), NxVec3(5.0F, 0.5F, 5.0F));
    NxActor* body = dynamicBox(NxVec3(0.0F, 3.0F, 0.0F));
    ASSERT_NE(nullptr, ground);
    ASSERT_NE(nullptr, body);
    NxSphereShapeDesc sphere;
    sphere.localPose.t = NxVec3(1.0F, 0.0F, 0.0F);
    // The shape counts go by the kind of actor that owns the shape, not by the number of actors:
    // the box and this sphere make 2 dynamic shapes on one body, next to 1 static shape.
    ASSERT_NE(nullptr, body->createShape(sphere));
    EXPECT_EQ(2U, scene->getNbActors());
    EXPECT_EQ(1U, scene->getNbStaticShapes());
    EXPECT_EQ(2U, scene->getNbDynamicShapes());
    // Index 0 is the box the actor was created with, so the sphere stays and the dynamic count
    // drops from 2 to 1.
    body->releaseShape(*body->getShapes()[0]);
    EXPECT_EQ(1U, scene->getNbDynamicShapes());
    // Releasing an actor takes its shapes along, so the static shape count falls to 0 without a
    // releaseShape call.
    scene->releaseActor(*ground);
    EXPECT_EQ(1U, scene->getNbActors());
    EXPECT_EQ(0U, scene->getNbStaticShapes());
}

// ---------------------------------------------------------------------------
// Stepping

TEST_F(PhysicsKitTest, BodyFallsUnderGravityAtExactlyGTimesT)
{
    NxActor* body = dynamicBox(NxVec3(0.0F, 100.0F, 0.0F));
    ASSERT_NE(nullptr, body);
    const int steps = 25;
    step(steps);
    // 25 steps of 0.02 are 0.5 s, so the speed is -4.905. The drop is 9.81 * 0.0004 * 25 * 26 / 2
    // = 1.275, more than the 1.226 of the exact half g t squared, because each step already moves
    // with its new speed. The tolerance of 1e-3 tells the two apart.
    const float t = steps * kStep;
    EXPECT_NEAR(kGravity * t, body->getLinearVelocity().y, 1e-4F);
    // Semi-implicit Euler: each step moves by the step's new velocity.
    EXPECT_NEAR(100.0F + kGravity * kStep * kStep * steps * (steps + 1) / 2.0F, body->getGlobalPosition().y, 1e-3F);
    EXPECT_EQ(0.0F, body->getGlobalPosition().x);
}

TEST_F(PhysicsKitTest, SimulateSplitsTheTimeIntoEqualSubSteps)
{
    struct Case
    {
        float maxTimestep;
        NxU32 maxIter;
        int expectedSteps;
    };
    // dt 0.06: at most 0.02 each gives 3; at most 0.05 gives 2; with only 2
    // iterations allowed for 0.01, the two steps are 0.03 each.
    const Case cases[] = {{1.0F, 8, 1}, {0.02F, 8, 3}, {0.05F, 8, 2}, {0.01F, 2, 2}, {0.01F, 8, 6}};
    for (const Case& c : cases)
    {
        // Each case gets its own scene because the timing belongs to the scene. Releasing it at
        // the end of the pass also removes its body, so no case affects the next.
        NxScene* local = makeScene();
        ASSERT_NE(nullptr, local);
        local->setTiming(c.maxTimestep, c.maxIter, NX_TIMESTEP_FIXED);
        NxActor* body = dynamicBox(NxVec3(), 1.0F, 0, NxVec3(0.5F, 0.5F, 0.5F), local);
        ASSERT_NE(nullptr, body);
        const float dt = 0.06F;
        local->simulate(dt);
        local->fetchResults(NX_RIGID_BODY_FINISHED, true);
        // The final speed is -0.5886 however the time is split, so only the drop shows the number
        // of sub-steps: 0.0353 for one, 0.0265 for two, 0.0235 for three and 0.0206 for six.
        const int n = c.expectedSteps;
        const float h = dt / n;
        EXPECT_NEAR(kGravity * dt, body->getLinearVelocity().y, 1e-4F) << c.maxTimestep << " " << c.maxIter;
        EXPECT_NEAR(kGravity * h * h * n * (n + 1) / 2.0F, body->getGlobalPosition().y, 1e-5F)
            << c.maxTimestep << " " << c.maxIter;
        sdk->releaseScene(*local);
    }
}

TEST_F(PhysicsKitTest, ABoxComesToRestOnAStaticBoxAndSleeps)
{
    // The skin decides how far below 1 the centre may rest. 0.01 fits inside the 0.02 tolerance
    // used below; the default of 0.025, if fully taken up, would not.
    ASSERT_TRUE(sdk->setParameter(NX_SKIN_WIDTH, 0.01F));
    ASSERT_NE(nullptr, staticBox(NxVec3(0.0F, 0.0F, 0.0F), NxVec3(2.0F, 0.5F, 2.0F)));
    NxActor* box = dynamicBox(NxVec3(0.0F, 2.0F, 0.0F));
    ASSERT_NE(nullptr, box);
    // 300 steps are 6 s. The fall of 1 m takes about 0.45 s, which leaves ample time to settle and
    // for the wake counter to run out.
    step(300);
    EXPECT_TRUE(box->isSleeping());
    // Top of the ground at 0.5, half height 0.5: the centre at 1, less the
    // skin the kit keeps between touching shapes.
    EXPECT_NEAR(1.0F, box->getGlobalPosition().y, 0.02F);
    EXPECT_NEAR(0.0F, box->getGlobalPosition().x, 1e-3F);
    EXPECT_NEAR(0.0F, box->getLinearVelocity().magnitude(), 1e-6F);
    // Sleeping bodies stay put.
    const NxVec3 rest = box->getGlobalPosition();
    // Compared exactly: a sleeping body is not integrated at all, so not even rounding may change
    // its height.
    step(10);
    EXPECT_EQ(rest.y, box->getGlobalPosition().y);
}

TEST_F(PhysicsKitTest, NonPositiveOrNonFiniteTimeDoesNotStep)
{
    NxActor* body = dynamicBox(NxVec3(0.0F, 10.0F, 0.0F));
    ASSERT_NE(nullptr, body);
    // Gravity acts on this body, so a step of any real length would show as speed. The fetch that
    // waits has to return even though nothing was simulated.
    scene->simulate(0.0F);
    scene->simulate(-1.0F);
    scene->simulate(std::numeric_limits<float>::quiet_NaN());
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    EXPECT_EQ(10.0F, body->getGlobalPosition().y);
    EXPECT_EQ(0.0F, body->getLinearVelocity().y);
}

// ---------------------------------------------------------------------------
// Forces

TEST_F(PhysicsKitTest, EachForceModeChangesVelocityAsItsTableSays)
{
    // For mass 2 the table gives (0.04, 0, -0.02) for NX_FORCE, (2, 0, -1) for both impulse modes,
    // (4, 0, -2) for both velocity changes and (0.08, 0, -0.04) for NX_ACCELERATION.
    const float mass = 2.0F;
    const NxVec3 force(4.0F, 0.0F, -2.0F);
    struct Case
    {
        NxForceMode mode;
        NxVec3 velocityChange;
        bool immediate; // seen before the step
    };
    const Case cases[] = {
        {NX_FORCE, force * (kStep / mass), false}, {NX_IMPULSE, force * (1.0F / mass), true},
        {NX_VELOCITY_CHANGE, force, true},         {NX_SMOOTH_IMPULSE, force * (1.0F / mass), false},
        {NX_SMOOTH_VELOCITY_CHANGE, force, false}, {NX_ACCELERATION, force * kStep, false},
    };
    for (const Case& c : cases)
    {
        NxActor* body = floatingBody(mass, NxVec3(1.0F, 1.0F, 1.0F));
        ASSERT_NE(nullptr, body);
        // A starting speed shows that a force adds to the velocity and does not replace it. It
        // also has to survive two steps unchanged, so the default linear damping must be none.
        body->setLinearVelocity(NxVec3(1.0F, 0.0F, 0.0F));
        body->addForce(force, c.mode);
        // Modes marked immediate change the velocity inside addForce. The others are held back
        // until the step, so for them only the state after it is checked.
        if (c.immediate)
        {
            ExpectNear(NxVec3(1.0F, 0.0F, 0.0F) + c.velocityChange, body->getLinearVelocity(), 1e-5F);
        }
        step();
        ExpectNear(NxVec3(1.0F, 0.0F, 0.0F) + c.velocityChange, body->getLinearVelocity(), 1e-5F);
        // The force acts over one step only.
        step();
        ExpectNear(NxVec3(1.0F, 0.0F, 0.0F) + c.velocityChange, body->getLinearVelocity(), 1e-5F);
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitTest, ForcesSpreadOverTheSubStepsOfOneSimulate)
{
    // At most 0.005 per sub-step splits the 0.02 step into 4, within the 8 allowed.
    scene->setTiming(0.005F, 8, NX_TIMESTEP_FIXED);
    const NxForceMode modes[] = {NX_FORCE, NX_SMOOTH_IMPULSE, NX_ACCELERATION};
    // For mass 2 and force 3 these are 0.03, 1.5 and 0.06. A force that acted in the first
    // sub-step alone would give 0.0075, and a smooth impulse applied in full in all four would
    // give 6.
    const float expected[] = {3.0F * kStep / 2.0F, 3.0F / 2.0F, 3.0F * kStep};
    for (int i = 0; i < 3; ++i)
    {
        NxActor* body = floatingBody(2.0F, NxVec3(1.0F, 1.0F, 1.0F));
        ASSERT_NE(nullptr, body);
        body->addForce(NxVec3(0.0F, 0.0F, 3.0F), modes[i]);
        step();
        EXPECT_NEAR(expected[i], body->getLinearVelocity().z, 1e-5F) << modes[i];
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitTest, EachTorqueModeUsesTheInverseInertia)
{
    // The moments differ per axis, so dividing by the wrong one shows. Here 1/2, 2/4 and 4/8 all
    // come to 0.5, while using the Y moment for X would give 0.25.
    const NxVec3 inertia(2.0F, 4.0F, 8.0F);
    const NxVec3 torque(1.0F, 2.0F, 4.0F);
    const NxVec3 perInertia(torque.x / inertia.x, torque.y / inertia.y, torque.z / inertia.z);
    struct Case
    {
        NxForceMode mode;
        NxVec3 angularChange;
    };
    const Case cases[] = {
        {NX_FORCE, perInertia * kStep},      {NX_IMPULSE, perInertia},
        {NX_VELOCITY_CHANGE, torque},        {NX_SMOOTH_IMPULSE, perInertia},
        {NX_SMOOTH_VELOCITY_CHANGE, torque}, {NX_ACCELERATION, torque * kStep},
    };
    for (const Case& c : cases)
    {
        NxActor* body = floatingBody(1.0F, inertia);
        ASSERT_NE(nullptr, body);
        body->setMaxAngularVelocity(1000.0F);
        // With no damping and a high speed cap, the spin after the step is the torque's own change
        // and can be compared directly.
        body->setAngularDamping(0.0F);
        body->addTorque(torque, c.mode);
        step();
        ExpectNear(c.angularChange, body->getAngularVelocity(), 1e-4F);
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitTest, LocalForcesFollowTheActorAndForcesAtAPointAddTorque)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    body->setMaxAngularVelocity(100.0F);
    body->setAngularDamping(0.0F);
    // Turned a quarter about Y: local +X is world -Z.
    body->setGlobalPose(Pose(NxVec3(1.0F, 2.0F, 3.0F), AxisAngle(NxVec3(0.0F, 1.0F, 0.0F), 1.5707963F)));
    // NX_VELOCITY_CHANGE acts at once and ignores mass, so the turned direction can be read
    // without a step that would also turn the body.
    body->addLocalForce(NxVec3(1.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    ExpectNear(NxVec3(0.0F, 0.0F, -1.0F), body->getLinearVelocity(), 1e-5F);
    // The same quarter turn takes local +Z to world +X, which is the axis expected for the spin.
    body->addLocalTorque(NxVec3(0.0F, 0.0F, 1.0F), NX_VELOCITY_CHANGE);
    ExpectNear(NxVec3(1.0F, 0.0F, 0.0F), body->getAngularVelocity(), 1e-5F);

    NxActor* other = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, other);
    other->setGlobalPosition(NxVec3(5.0F, 0.0F, 0.0F));
    // r = (1, 0, 0), F = (0, 0, 1): r x F = (0, -1, 0).
    other->addForceAtPos(NxVec3(0.0F, 0.0F, 1.0F), NxVec3(6.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    ExpectNear(NxVec3(0.0F, 0.0F, 1.0F), other->getLinearVelocity(), 1e-6F);
    ExpectNear(NxVec3(0.0F, -1.0F, 0.0F), other->getAngularVelocity(), 1e-6F);
    // The point velocity of a spinning body, by world and by local point.
    ExpectNear(NxVec3(0.0F, 0.0F, 1.0F) + NxVec3(0.0F, -1.0F, 0.0F).cross(NxVec3(0.0F, 2.0F, 0.0F)),
               other->getPointVelocity(NxVec3(5.0F, 2.0F, 0.0F)), 1e-6F);
    // The body has not been stepped, so it is still unturned at (5, 0, 0), and the local point (0,
    // 0, 2) is the world point (5, 0, 2). Both calls should give v + w x r = (0, 0, 1) + (-2, 0,
    // 0) = (-2, 0, 1).
    ExpectNear(other->getPointVelocity(NxVec3(5.0F, 0.0F, 2.0F)),
               other->getLocalPointVelocity(NxVec3(0.0F, 0.0F, 2.0F)), 1e-6F);
}

TEST_F(PhysicsKitTest, ForcesOnStaticAndKinematicActorsDoNothingAndWakeupWakes)
{
    NxActor* ground = staticBox(NxVec3(), NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, ground);
    ground->addForce(NxVec3(0.0F, 100.0F, 0.0F), NX_VELOCITY_CHANGE);
    EXPECT_EQ(0.0F, ground->getLinearVelocity().y);
    NxBodyDesc none;
    // A static actor has no body state to save, so the call answers false.
    EXPECT_FALSE(ground->saveBodyToDesc(none));

    NxActor* kinematic = dynamicBox(NxVec3(5.0F, 0.0F, 0.0F), 1.0F, NX_BF_KINEMATIC);
    ASSERT_NE(nullptr, kinematic);
    kinematic->addForce(NxVec3(0.0F, 100.0F, 0.0F), NX_VELOCITY_CHANGE);
    step();
    // The comparison is exact and gravity was left on: a kinematic body follows neither the push
    // nor gravity, only targets set for it.
    EXPECT_EQ(5.0F, kinematic->getGlobalPosition().x);
    EXPECT_EQ(0.0F, kinematic->getGlobalPosition().y);

    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    body->putToSleep();
    ASSERT_TRUE(body->isSleeping());
    // The last argument says whether the call may wake the body. With false, a push on a sleeping
    // body is dropped and not stored.
    body->addForce(NxVec3(1.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE, false);
    EXPECT_TRUE(body->isSleeping());
    EXPECT_EQ(0.0F, body->getLinearVelocity().x);
    body->addForce(NxVec3(1.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE, true);
    EXPECT_FALSE(body->isSleeping());
    // Exactly 1, not 2: only the waking push counted, and the one dropped earlier did not come
    // back.
    EXPECT_EQ(1.0F, body->getLinearVelocity().x);
}

// ---------------------------------------------------------------------------
// Damping, sleeping

TEST_F(PhysicsKitTest, DampingScalesVelocityByOneMinusDampingTimesDt)
{
    struct Case
    {
        float damping;
        float keep;
    };
    // keep is 1 - damping * 0.02: 25 gives 0.5 and 10 gives 0.8. At 100 the formula would give -1
    // and reverse the motion, so the factor stops at 0.
    const Case cases[] = {{0.0F, 1.0F}, {25.0F, 0.5F}, {10.0F, 0.8F}, {100.0F, 0.0F}};
    for (const Case& c : cases)
    {
        NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
        ASSERT_NE(nullptr, body);
        body->setLinearDamping(c.damping);
        body->setAngularDamping(c.damping);
        body->setLinearVelocity(NxVec3(4.0F, 0.0F, 0.0F));
        body->setAngularVelocity(NxVec3(0.0F, 2.0F, 0.0F));
        step();
        EXPECT_NEAR(4.0F * c.keep, body->getLinearVelocity().x, 1e-5F) << c.damping;
        EXPECT_NEAR(2.0F * c.keep, body->getAngularVelocity().y, 1e-5F) << c.damping;
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitTest, AngularSpeedIsCappedByTheBodyOrTheSdk)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    body->setAngularDamping(0.0F);
    // Nothing has been set on the body yet, so it answers with the SDK's NX_MAX_ANGULAR_VELOCITY,
    // which is 7 by default.
    EXPECT_EQ(7.0F, body->getMaxAngularVelocity());
    body->setAngularVelocity(NxVec3(0.0F, 0.0F, 20.0F));
    step();
    EXPECT_NEAR(7.0F, body->getAngularVelocity().z, 1e-4F);
    // The body's own cap now takes the place of the SDK's, and a cap below the current speed slows
    // the body at its next step.
    body->setMaxAngularVelocity(3.0F);
    step();
    EXPECT_NEAR(3.0F, body->getAngularVelocity().z, 1e-4F);
}

TEST_F(PhysicsKitTest, SleepThresholdsFollowTheSdkUntilSet)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    // The SDK holds the limits squared while the body answers with plain speeds, so the value read
    // here is a square root: 0.25 set below reads as 0.5.
    EXPECT_NEAR(0.15F, body->getSleepLinearVelocity(), 1e-6F);
    EXPECT_NEAR(0.14F, body->getSleepAngularVelocity(), 1e-6F);
    // Changed after the body was made, yet the body sees it: an unset threshold is looked up in
    // the SDK each time and not copied at creation.
    ASSERT_TRUE(sdk->setParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED, 0.25F));
    EXPECT_NEAR(0.5F, body->getSleepLinearVelocity(), 1e-6F);
    // From here the body has thresholds of its own, and these read back exactly because no square
    // root lies between.
    body->setSleepLinearVelocity(0.3F);
    body->setSleepAngularVelocity(0.2F);
    EXPECT_EQ(0.3F, body->getSleepLinearVelocity());
    EXPECT_EQ(0.2F, body->getSleepAngularVelocity());

    // Slower than its own threshold (but faster than the default), the
    // body falls asleep once its wake counter runs out.
    body->setLinearVelocity(NxVec3(0.25F, 0.0F, 0.0F));
    body->setLinearDamping(0.0F);
    // 40 steps are 0.8 s, twice the 0.4 s that wakeUp gives by default. With damping off the speed
    // stays at 0.25 and is cleared only by falling asleep.
    step(40);
    EXPECT_TRUE(body->isSleeping());
    EXPECT_EQ(0.0F, body->getLinearVelocity().x);
}

TEST_F(PhysicsKitTest, PutToSleepWakeUpAndTheWakeCounter)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    body->setLinearVelocity(NxVec3(1.0F, 0.0F, 0.0F));
    // Putting a body to sleep discards its velocity at once; it does not resume the old motion
    // when woken.
    body->putToSleep();
    EXPECT_TRUE(body->isSleeping());
    EXPECT_EQ(0.0F, body->getLinearVelocity().x);
    step(5);
    EXPECT_TRUE(body->isSleeping());

    // A resting body woken with a counter of 1 s sleeps again after about
    // that long, not before.
    body->wakeUp(1.0F);
    EXPECT_FALSE(body->isSleeping());
    // 1 s is 50 steps. The checks after 45 and after 55 steps leave five steps of slack on either
    // side, so the exact step on which the body falls asleep is not fixed by this test.
    step(45);
    EXPECT_FALSE(body->isSleeping());
    step(10);
    EXPECT_TRUE(body->isSleeping());

    NxBodyDesc saved;
    ASSERT_TRUE(body->saveBodyToDesc(saved));
    // A sleeping body saves a counter of 0. Woken without an argument it gets 0.4 s, which is 20
    // steps of kStep.
    EXPECT_EQ(0.0F, saved.wakeUpCounter);
    body->wakeUp();
    ASSERT_TRUE(body->saveBodyToDesc(saved));
    EXPECT_NEAR(0.4F, saved.wakeUpCounter, 1e-6F);
}

TEST_F(PhysicsKitTest, GravityFlagStopsAndRestoresFalling)
{
    NxActor* body = dynamicBox(NxVec3(0.0F, 10.0F, 0.0F));
    ASSERT_NE(nullptr, body);
    // The flag is raised before the first step, so the body has gained no speed and the checks can
    // ask for exact values.
    body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    step(5);
    EXPECT_EQ(0.0F, body->getLinearVelocity().y);
    EXPECT_EQ(10.0F, body->getGlobalPosition().y);
    body->clearBodyFlag(NX_BF_DISABLE_GRAVITY);
    // The scene's gravity changed meanwhile: the body takes the new one.
    scene->setGravity(NxVec3(0.0F, -2.0F, 0.0F));
    // Five steps from rest at -2 give -0.2. If the body had kept the gravity it was created under,
    // the speed would be -0.981.
    step(5);
    EXPECT_NEAR(-2.0F * 5 * kStep, body->getLinearVelocity().y, 1e-5F);
}

TEST_F(PhysicsKitTest, FrozenRotationIgnoresTorques)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    body->setAngularVelocity(NxVec3(1.0F, 1.0F, 1.0F));
    body->raiseBodyFlag(NX_BF_FROZEN_ROT);
    // Read before any step: raising the flag clears the present spin immediately, besides blocking
    // later torques.
    EXPECT_EQ(0.0F, body->getAngularVelocity().magnitude());
    // One torque that acts at once and one that waits for the step, so both ways of applying it
    // are blocked.
    body->addTorque(NxVec3(5.0F, 5.0F, 5.0F), NX_IMPULSE);
    body->addTorque(NxVec3(5.0F, 5.0F, 5.0F), NX_FORCE);
    step();
    EXPECT_EQ(0.0F, body->getAngularVelocity().magnitude());
    body->clearBodyFlag(NX_BF_FROZEN_ROT);
    body->addTorque(NxVec3(1.0F, 0.0F, 0.0F), NX_VELOCITY_CHANGE);
    // Exactly 1: the torques refused while the rotation was frozen were not saved up for later.
    EXPECT_EQ(1.0F, body->getAngularVelocity().x);
}

// ---------------------------------------------------------------------------
// Mass and the centre-of-mass frame

TEST_F(PhysicsKitTest, MassFromShapesPutsTheCentreBetweenThemAndSkipsTriggers)
{
    NxBodyDesc body;
    body.mass = 1.0F;
    NxActorDesc desc;
    desc.body = &body;
    desc.globalPose.t = NxVec3(10.0F, 0.0F, 0.0F);
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    EXPECT_FALSE(actor->updateMassFromShapes(0.0F, 5.0F)); // no shapes yet
    // A refused update leaves the old mass in place.
    EXPECT_EQ(1.0F, actor->getMass());

    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    left.localPose.t = NxVec3(-1.0F, 0.0F, 0.0F);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(3.0F, 0.0F, 0.0F);
    NxSphereShapeDesc trigger;
    // The trigger is large and far off at y 20, so counting it by mistake would pull the centre
    // clearly away from y 0.
    trigger.radius = 4.0F;
    trigger.localPose.t = NxVec3(0.0F, 20.0F, 0.0F);
    trigger.shapeFlags = NX_TRIGGER_ENABLE;
    ASSERT_NE(nullptr, actor->createShape(trigger));
    EXPECT_FALSE(actor->updateMassFromShapes(0.0F, 5.0F)); // only a trigger
    ASSERT_NE(nullptr, actor->createShape(left));
    ASSERT_NE(nullptr, actor->createShape(right));

    // Two equal boxes at x -1 and x 3 put the centre at x 1 in the actor's frame, and so at 11 in
    // the world with the actor at 10.
    ASSERT_TRUE(actor->updateMassFromShapes(0.0F, 10.0F));
    EXPECT_EQ(10.0F, actor->getMass());
    ExpectNear(NxVec3(1.0F, 0.0F, 0.0F), actor->getCMassLocalPosition(), 1e-5F);
    ExpectNear(NxVec3(11.0F, 0.0F, 0.0F), actor->getCMassGlobalPosition(), 1e-5F);
    // Each box: 5 kg, own inertia 5 (1 + 1) / 12 about every axis; across
    // the pair 5 * 2^2 more each about Y and Z.
    const float own = 5.0F * 2.0F / 12.0F;
    // In numbers about (1.67, 41.67, 41.67): the boxes lie apart along X, so turning about X gains
    // nothing from the distance.
    ExpectNear(NxVec3(2.0F * own, 2.0F * own + 40.0F, 2.0F * own + 40.0F), actor->getMassSpaceInertiaTensor(), 1e-3F);
    // Both boxes are aligned with the actor, so their tensor is already diagonal. The mass frame
    // must then stay exactly unturned, with no reordering of the axes.
    ExpectPoseNear(NxMat34(), NxMat34(actor->getCMassLocalOrientation(), NxVec3()), 0.0F);
    // The actor did not move.
    ExpectNear(NxVec3(10.0F, 0.0F, 0.0F), actor->getGlobalPosition(), 0.0F);

    // From a density: two unit boxes of density 3.
    ASSERT_TRUE(actor->updateMassFromShapes(3.0F, 0.0F));
    EXPECT_NEAR(6.0F, actor->getMass(), 1e-5F);

    // setMass changes only the mass.
    const NxVec3 inertia = actor->getMassSpaceInertiaTensor();
    // The inertia is not scaled along with the mass. Code that wants the two to match has to call
    // updateMassFromShapes.
    actor->setMass(2.0F);
    EXPECT_EQ(2.0F, actor->getMass());
    EXPECT_EQ(inertia.y, actor->getMassSpaceInertiaTensor().y);
    ExpectNear(NxVec3(1.0F, 0.0F, 0.0F), actor->getCMassLocalPosition(), 1e-5F);
}

TEST_F(PhysicsKitTest, RotatedShapeGivesPrincipalAxesInTheCentreOfMassFrame)
{
    NxBodyDesc body;
    body.mass = 1.0F;
    NxActorDesc desc;
    desc.body = &body;
    NxActor* actor = scene->createActor(desc);
    ASSERT_NE(nullptr, actor);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(2.0F, 0.5F, 0.25F);
    // The turn about Z gives the tensor terms off the diagonal in the actor's frame, so the kit
    // has to find the principal axes and cannot just read the diagonal.
    box.localPose = Pose(NxVec3(), AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), 0.6F));
    ASSERT_NE(nullptr, actor->createShape(box));
    ASSERT_TRUE(actor->updateMassFromShapes(0.0F, 1.0F));
    // The diagonal inertia in the frame of the centre of mass, rotated back
    // into the actor's frame, is the box's own tensor rotated.
    const NxMat33 r = actor->getCMassLocalOrientation();
    const NxVec3 d = actor->getMassSpaceInertiaTensor();
    NxMat33 diagonal;
    // Only the diagonal is written, which relies on a default matrix having zeros elsewhere.
    diagonal.m[0][0] = d.x;
    diagonal.m[1][1] = d.y;
    diagonal.m[2][2] = d.z;
    // The rebuilt tensor is compared, not the axes or moments themselves, because the same tensor
    // can be described with its axes in another order or pointing the other way.
    const NxMat33 tensor = r * diagonal * r.transposed();
    const NxMat33 boxRotation = box.localPose.M;
    NxMat33 own;
    // For mass 1 each moment is the sum of the other two half sizes squared, over 3. The squares
    // are 4, 0.25 and 0.0625.
    own.m[0][0] = (0.25F + 0.0625F) / 3.0F;
    own.m[1][1] = (4.0F + 0.0625F) / 3.0F;
    own.m[2][2] = (4.0F + 0.25F) / 3.0F;
    const NxMat33 expected = boxRotation * own * boxRotation.transposed();
    ExpectPoseNear(NxMat34(expected, NxVec3()), NxMat34(tensor, NxVec3()), 1e-4F);
}

TEST_F(PhysicsKitTest, CentreOfMassOffsetKeepsTheActorPose)
{
    NxActor* body = dynamicBox(NxVec3(1.0F, 2.0F, 3.0F));
    ASSERT_NE(nullptr, body);
    const NxMat34 pose = Pose(NxVec3(1.0F, 2.0F, 3.0F), AxisAngle(NxVec3(0.0F, 1.0F, 0.0F), 1.5707963F));
    body->setGlobalPose(pose);
    NxBounds3 before;
    body->getShapes()[0]->getWorldBounds(before);

    // This moves the centre of mass within the actor, not the actor. The pose and the shape's
    // world bounds therefore have to come out as before, and only the centre moves in the world.
    body->setCMassOffsetLocalPosition(NxVec3(0.5F, 0.0F, 0.0F));
    ExpectPoseNear(pose, body->getGlobalPose(), 1e-6F);
    ExpectNear(NxVec3(0.5F, 0.0F, 0.0F), body->getCMassLocalPosition(), 0.0F);
    // Local +X is world -Z.
    ExpectNear(NxVec3(1.0F, 2.0F, 2.5F), body->getCMassGlobalPosition(), 1e-6F);
    NxBounds3 after;
    body->getShapes()[0]->getWorldBounds(after);
    ExpectNear(before.min, after.min, 1e-5F);
    ExpectNear(before.max, after.max, 1e-5F);

    // Spinning about the centre of mass moves the actor's origin around it.
    body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    body->setAngularDamping(0.0F);
    body->setAngularVelocity(NxVec3(0.0F, 1.0F, 0.0F));
    // At 1 rad/s, 10 steps turn the body by 0.2 rad. Its origin runs on a circle of radius 0.5
    // around the centre and ends about 0.1 from where it began, well over the 0.05 asked for
    // below.
    step(10);
    ExpectNear(NxVec3(1.0F, 2.0F, 2.5F), body->getCMassGlobalPosition(), 1e-5F);
    EXPECT_NEAR(0.5F, (body->getGlobalPosition() - body->getCMassGlobalPosition()).magnitude(), 1e-5F);
    EXPECT_GT((body->getGlobalPosition() - pose.t).magnitude(), 0.05F);
}

// ---------------------------------------------------------------------------
// Kinematic bodies

TEST_F(PhysicsKitTest, KinematicTargetIsReachedExactlyAndPushesABox)
{
    ASSERT_NE(nullptr, staticBox(NxVec3(0.0F, -0.5F, 0.0F), NxVec3(20.0F, 0.5F, 20.0F)));
    NxActor* pusher = dynamicBox(NxVec3(-2.0F, 0.5F, 0.0F), 1.0F, NX_BF_KINEMATIC);
    NxActor* box = dynamicBox(NxVec3(0.0F, 0.5F, 0.0F), 1.0F);
    ASSERT_NE(nullptr, pusher);
    ASSERT_NE(nullptr, box);
    // A kinematic body is moved as if nothing could push it, but it still reports the mass it was
    // given.
    EXPECT_EQ(1.0F, pusher->getMass());
    // Gives the box time to settle on the ground, whose top is at y 0, before the pusher arrives.
    step(20);

    for (int i = 1; i <= 100; ++i)
    {
        const NxVec3 target(-2.0F + 0.02F * i, 0.5F, 0.0F);
        pusher->moveGlobalPosition(target);
        step();
        // Exact equality: the body is put on the target itself and not carried there by a
        // velocity, so no rounding builds up over the 100 moves. The fatal check stops at the
        // first miss.
        ASSERT_EQ(target.x, pusher->getGlobalPosition().x);
        ASSERT_EQ(target.y, pusher->getGlobalPosition().y);
    }
    // The pusher's front face went from -1.5 to 0.5 at 1 m/s: the box is
    // ahead of it, moving as fast (the kinematic body does not give way).
    EXPECT_NEAR(1.0F, box->getGlobalPosition().x, 0.03F);
    EXPECT_NEAR(1.0F, box->getLinearVelocity().x, 0.05F);
    // Written with the same arithmetic as the last target in the loop, so the floats can be
    // compared exactly.
    EXPECT_EQ(-2.0F + 0.02F * 100, pusher->getGlobalPosition().x);

    // With sub-steps the sweep still ends on the target, turned as asked.
    scene->setTiming(0.005F, 8, NX_TIMESTEP_FIXED);
    const NxMat34 target = Pose(NxVec3(0.0F, 5.0F, 3.0F), AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), 0.5F));
    // The step is now split into 4 sub-steps. Position and rotation both have to match with no
    // tolerance when the last of them ends.
    pusher->moveGlobalPose(target);
    step();
    ExpectPoseNear(target, pusher->getGlobalPose(), 0.0F);
}

TEST_F(PhysicsKitTest, BodiesRestingOnAStillKinematicSleepUntilItMoves)
{
    NxActor* platform = dynamicBox(NxVec3(), 1.0F, NX_BF_KINEMATIC, NxVec3(2.0F, 0.5F, 2.0F));
    NxActor* box = dynamicBox(NxVec3(0.0F, 1.5F, 0.0F));
    ASSERT_NE(nullptr, platform);
    ASSERT_NE(nullptr, box);
    // The box starts 0.5 above its resting place, as the platform's top is at 0.5. 150 steps are 3
    // s, enough to land and fall asleep.
    step(150);
    EXPECT_TRUE(box->isSleeping());
    // The kinematic body counts as awake even when still, so it must not keep the bodies resting
    // on it awake.
    EXPECT_FALSE(platform->isSleeping());
    const float rest = box->getGlobalPosition().y;
    EXPECT_NEAR(1.0F, rest, 0.03F);

    // Lifted by 0.5 over 25 steps: the box is woken and carried up.
    for (int i = 1; i <= 25; ++i)
    {
        // 0.02 per step is 1 m/s. The sleeping box has to be woken by the platform's movement,
        // since nothing in the test calls wakeUp on it.
        platform->moveGlobalPosition(NxVec3(0.0F, 0.02F * i, 0.0F));
        step();
    }
    EXPECT_FALSE(box->isSleeping());
    EXPECT_GT(box->getGlobalPosition().y, rest + 0.45F);
    step(50); // it flies on a little when the lift stops, then lands again
    EXPECT_NEAR(rest + 0.5F, box->getGlobalPosition().y, 0.01F);
}

TEST_F(PhysicsKitTest, KinematicFlagSwitchesKeepTheMass)
{
    NxActor* body = dynamicBox(NxVec3(0.0F, 10.0F, 0.0F), 3.0F);
    ASSERT_NE(nullptr, body);
    body->setLinearVelocity(NxVec3(1.0F, 0.0F, 0.0F));
    // Turning kinematic stops the body: x is still 0 after five steps although it was moving at 1
    // m/s.
    body->raiseBodyFlag(NX_BF_KINEMATIC);
    step(5);
    EXPECT_EQ(10.0F, body->getGlobalPosition().y);
    EXPECT_EQ(0.0F, body->getGlobalPosition().x);
    EXPECT_EQ(3.0F, body->getMass());
    body->clearBodyFlag(NX_BF_KINEMATIC);
    step(5);
    // The fall starts from rest when the flag is cleared, so five steps give -0.981.
    EXPECT_NEAR(kGravity * 5 * kStep, body->getLinearVelocity().y, 1e-4F);
    // An impulse still sees the kept mass.
    body->addForce(NxVec3(3.0F, 0.0F, 0.0F), NX_IMPULSE);
    // An impulse of 3 on mass 3 gives 1. A result of 2 would mean that the speed from before the
    // kinematic spell had come back.
    EXPECT_NEAR(1.0F, body->getLinearVelocity().x, 1e-6F);
}

// ---------------------------------------------------------------------------
// Moving a body between scenes

TEST_F(PhysicsKitTest, SavedBodyBehavesTheSameInAnotherScene)
{
    NxScene* other = makeScene();
    ASSERT_NE(nullptr, other);
    NxActor* body = dynamicBox(NxVec3(0.0F, 5.0F, 0.0F), 2.5F, 0, NxVec3(0.5F, 1.0F, 0.25F));
    ASSERT_NE(nullptr, body);
    // Set after dynamicBox has worked out the mass, because updateMassFromShapes places the centre
    // anew and would undo the offset.
    body->setCMassOffsetLocalPosition(NxVec3(0.0F, 0.25F, 0.0F));
    body->setLinearVelocity(NxVec3(1.0F, 2.0F, 3.0F));
    body->setAngularVelocity(NxVec3(0.5F, -0.5F, 0.25F));
    body->setLinearDamping(0.3F);
    body->setAngularDamping(0.7F);
    body->setSolverIterationCount(17);
    body->setMaxAngularVelocity(12.0F);
    // Only the linear threshold is set. The angular one stays with the SDK, and the copy is
    // checked for that difference too.
    body->setSleepLinearVelocity(0.05F);
    body->raiseBodyFlag(NX_BF_FROZEN_ROT_X);

    NxBodyDesc saved;
    ASSERT_TRUE(body->saveBodyToDesc(saved));
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5F, 1.0F, 0.25F);
    NxActorDesc desc;
    desc.shapes.push_back(&box);
    desc.body = &saved;
    // The pose travels in the actor description, apart from the saved body state, so it has to be
    // copied separately.
    desc.globalPose = body->getGlobalPose();
    // No mass update follows: the mass, inertia and shifted centre must come from the saved body,
    // not from the box.
    NxActor* moved = other->createActor(desc);
    ASSERT_NE(nullptr, moved);

    EXPECT_EQ(body->getMass(), moved->getMass());
    ExpectNear(body->getMassSpaceInertiaTensor(), moved->getMassSpaceInertiaTensor(), 0.0F);
    ExpectNear(body->getCMassLocalPosition(), moved->getCMassLocalPosition(), 0.0F);
    ExpectNear(body->getLinearVelocity(), moved->getLinearVelocity(), 0.0F);
    ExpectNear(body->getAngularVelocity(), moved->getAngularVelocity(), 0.0F);
    EXPECT_EQ(17U, moved->getSolverIterationCount());
    EXPECT_EQ(0.3F, moved->getLinearDamping());
    EXPECT_EQ(0.7F, moved->getAngularDamping());
    EXPECT_EQ(12.0F, moved->getMaxAngularVelocity());
    EXPECT_EQ(0.05F, moved->getSleepLinearVelocity());
    EXPECT_NEAR(0.14F, moved->getSleepAngularVelocity(), 1e-6F); // still the SDK's
    EXPECT_TRUE(moved->readBodyFlag(NX_BF_FROZEN_ROT_X));
    ExpectPoseNear(body->getGlobalPose(), moved->getGlobalPose(), 1e-6F);

    // The original was not removed, so both bodies run the same ten steps side by side and are
    // compared with each other instead of with worked-out values.
    step(10);
    step(10, other);
    ExpectPoseNear(body->getGlobalPose(), moved->getGlobalPose(), 1e-5F);
    ExpectNear(body->getLinearVelocity(), moved->getLinearVelocity(), 1e-5F);
    ExpectNear(body->getAngularVelocity(), moved->getAngularVelocity(), 1e-5F);
}

TEST_F(PhysicsKitTest, TheOtherSceneIsNotSteppedWithThisOne)
{
    NxScene* inactive = makeScene();
    ASSERT_NE(nullptr, inactive);
    // Gravity acts on this body, so even one step of its scene would move it off exactly 5.
    NxActor* parked = dynamicBox(NxVec3(0.0F, 5.0F, 0.0F), 1.0F, 0, NxVec3(0.5F, 0.5F, 0.5F), inactive);
    ASSERT_NE(nullptr, parked);
    step(10);
    EXPECT_EQ(5.0F, parked->getGlobalPosition().y);
    EXPECT_EQ(&parked->getScene(), inactive);
}

// ---------------------------------------------------------------------------
// Shapes

TEST_F(PhysicsKitTest, CreateShapeRefusesBadDescriptions)
{
    NxActor* actor = staticBox(NxVec3(), NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, actor);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // Each description has one fault and is otherwise left valid, so each refusal can be traced to
    // that value.
    NxBoxShapeDesc nanBox;
    nanBox.dimensions = NxVec3(1.0F, nan, 1.0F);
    NxBoxShapeDesc negativeBox;
    negativeBox.dimensions = NxVec3(1.0F, 1.0F, -0.1F);
    NxSphereShapeDesc infiniteSphere;
    infiniteSphere.radius = inf;
    NxSphereShapeDesc negativeSphere;
    negativeSphere.radius = -1.0F;
    NxCapsuleShapeDesc nanCapsule;
    nanCapsule.height = nan;
    NxCapsuleShapeDesc negativeCapsule;
    negativeCapsule.radius = -0.5F;
    NxSphereShapeDesc badPose;
    badPose.localPose.t = NxVec3(0.0F, inf, 0.0F);
    const NxShapeDesc* refused[] = {&nanBox,     &negativeBox,     &infiniteSphere, &negativeSphere,
                                    &nanCapsule, &negativeCapsule, &badPose};
    for (const NxShapeDesc* desc : refused)
    {
        // Counted per pass: a refusal has to add exactly one report, with the code for a bad
        // parameter, and leave the actor's shapes alone.
        const size_t errors = stream.errors.size();
        EXPECT_EQ(nullptr, actor->createShape(*desc));
        ASSERT_EQ(errors + 1, stream.errors.size());
        EXPECT_EQ(NXE_INVALID_PARAMETER, stream.codes.back());
    }
    EXPECT_EQ(1U, actor->getNbShapes());

    // An actor with one refused shape is refused as a whole.
    NxActorDesc desc;
    desc.shapes.push_back(&nanBox);
    EXPECT_EQ(nullptr, scene->createActor(desc));
    // The actor made at the top is still the only one; the refused actor left nothing behind in
    // the scene.
    EXPECT_EQ(1U, scene->getNbActors());

    // Zero sizes are sizes.
    NxBoxShapeDesc flat;
    flat.dimensions = NxVec3(1.0F, 0.0F, 1.0F);
    EXPECT_NE(nullptr, actor->createShape(flat));
}

TEST_F(PhysicsKitTest, WorldBoundsAreTightForEveryShape)
{
    NxActor* actor = staticBox(NxVec3(1.0F, 2.0F, 3.0F), NxVec3(1.0F, 2.0F, 3.0F));
    ASSERT_NE(nullptr, actor);
    NxBounds3 bounds;
    bounds.setEmpty();
    actor->getShapes()[0]->getWorldBounds(bounds);
    ExpectNear(NxVec3(0.0F, 0.0F, 0.0F), bounds.min, 1e-6F);
    ExpectNear(NxVec3(2.0F, 4.0F, 6.0F), bounds.max, 1e-6F);

    // A quarter turn about Z swaps X and Y.
    actor->setGlobalOrientationQuat(AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), 1.5707963F));
    // The bounds are not emptied again first. The call overwrites them: merged with the earlier
    // box, y would still run from 0 to 4 instead of 1 to 3.
    actor->getShapes()[0]->getWorldBounds(bounds);
    ExpectNear(NxVec3(-1.0F, 1.0F, 0.0F), bounds.min, 1e-5F);
    ExpectNear(NxVec3(3.0F, 3.0F, 6.0F), bounds.max, 1e-5F);

    NxSphereShapeDesc sphere;
    sphere.radius = 0.5F;
    sphere.localPose.t = NxVec3(0.0F, 10.0F, 0.0F); // local Y is world -X
    NxShape* ball = actor->createShape(sphere);
    ASSERT_NE(nullptr, ball);
    // The centre is the actor's (1, 2, 3) moved 10 along world -X, so (-9, 2, 3), with 0.5 on each
    // side.
    ball->getWorldBounds(bounds);
    ExpectNear(NxVec3(-9.5F, 1.5F, 2.5F), bounds.min, 1e-5F);
    ExpectNear(NxVec3(-8.5F, 2.5F, 3.5F), bounds.max, 1e-5F);

    // A capsule of segment 2 along the shape's Y, lying along world X.
    NxCapsuleShapeDesc capsule;
    capsule.radius = 0.5F;
    capsule.height = 2.0F;
    NxShape* pill = actor->createShape(capsule);
    ASSERT_NE(nullptr, pill);
    // Half the segment plus the radius is 1.5 along X around x 1, so -0.5 to 2.5. Across, only the
    // radius of 0.5 counts.
    pill->getWorldBounds(bounds);
    ExpectNear(NxVec3(-0.5F, 1.5F, 2.5F), bounds.min, 1e-5F);
    ExpectNear(NxVec3(2.5F, 2.5F, 3.5F), bounds.max, 1e-5F);
}

TEST_F(PhysicsKitTest, RaycastAgainstOneShape)
{
    NxActor* actor = staticBox(NxVec3(0.0F, 0.0F, 0.0F), NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, actor);
    NxShape* box = actor->getShapes()[0];
    NxSphereShapeDesc sphereDesc;
    sphereDesc.radius = 1.0F;
    sphereDesc.localPose.t = NxVec3(10.0F, 0.0F, 0.0F);
    NxShape* sphere = actor->createShape(sphereDesc);
    NxCapsuleShapeDesc capsuleDesc;
    capsuleDesc.radius = 0.5F;
    capsuleDesc.height = 2.0F;
    capsuleDesc.localPose.t = NxVec3(20.0F, 0.0F, 0.0F);
    NxShape* capsule = actor->createShape(capsuleDesc);
    ASSERT_NE(nullptr, sphere);
    ASSERT_NE(nullptr, capsule);

    // One ray against one shape. The distance and normal are used only when a hit is expected; the
    // misses fill them with zeros.
    struct Case
    {
        const char* name;
        NxShape* shape;
        NxVec3 origin;
        NxVec3 direction;
        float maxDistance;
        bool hit;
        float distance;
        NxVec3 normal;
    };
    // Large enough that no ray in the table is cut short by it; only the "too short" case sets a
    // real limit.
    const float far = 3.4028235e38F;
    // The distances follow from the surfaces. The box's top at 1 seen from 5 gives 4, so a limit
    // of 3.9 misses. The capsule reaches 1 + 0.5 above its centre, so its cap is 3.5 away from 5,
    // and a ray at height 1.9 passes over it. A ray that starts inside the box is no hit.
    const Case cases[] = {
        {"box from above", box, NxVec3(0.5F, 5.0F, 0.0F), NxVec3(0.0F, -1.0F, 0.0F), far, true, 4.0F,
         NxVec3(0.0F, 1.0F, 0.0F)},
        {"box from -x", box, NxVec3(-3.0F, 0.2F, 0.3F), NxVec3(1.0F, 0.0F, 0.0F), far, true, 2.0F,
         NxVec3(-1.0F, 0.0F, 0.0F)},
        {"box too short", box, NxVec3(0.5F, 5.0F, 0.0F), NxVec3(0.0F, -1.0F, 0.0F), 3.9F, false, 0.0F, NxVec3()},
        {"box missed", box, NxVec3(1.5F, 5.0F, 0.0F), NxVec3(0.0F, -1.0F, 0.0F), far, false, 0.0F, NxVec3()},
        {"box from inside", box, NxVec3(0.0F, 0.0F, 0.0F), NxVec3(0.0F, -1.0F, 0.0F), far, false, 0.0F, NxVec3()},
        {"box away", box, NxVec3(0.0F, 5.0F, 0.0F), NxVec3(0.0F, 1.0F, 0.0F), far, false, 0.0F, NxVec3()},
        {"sphere", sphere, NxVec3(10.0F, 0.0F, -5.0F), NxVec3(0.0F, 0.0F, 1.0F), far, true, 4.0F,
         NxVec3(0.0F, 0.0F, -1.0F)},
        {"capsule side", capsule, NxVec3(18.0F, 0.5F, 0.0F), NxVec3(1.0F, 0.0F, 0.0F), far, true, 1.5F,
         NxVec3(-1.0F, 0.0F, 0.0F)},
        {"capsule cap", capsule, NxVec3(20.0F, 5.0F, 0.0F), NxVec3(0.0F, -1.0F, 0.0F), far, true, 3.5F,
         NxVec3(0.0F, 1.0F, 0.0F)},
        {"capsule past the end", capsule, NxVec3(18.0F, 1.9F, 0.0F), NxVec3(1.0F, 0.0F, 0.0F), far, false, 0.0F,
         NxVec3()},
    };
    for (const Case& c : cases)
    {
        NxRay ray;
        ray.orig = c.origin;
        ray.dir = c.direction;
        NxRaycastHit hit;
        // Fatal on a mismatch, because the fields of hit are read next and mean nothing without a
        // hit.
        ASSERT_EQ(c.hit, c.shape->raycast(ray, c.maxDistance, 0xFFFFFFFF, hit, false)) << c.name;
        if (!c.hit)
        {
            continue;
        }
        EXPECT_EQ(c.shape, hit.shape) << c.name;
        EXPECT_NEAR(c.distance, hit.distance, 1e-5F) << c.name;
        ExpectNear(c.origin + c.direction * c.distance, hit.worldImpact, 1e-5F);
        ExpectNear(c.normal, hit.worldNormal, 1e-5F);
    }

    // The shape's world pose counts: turned, the box is hit on another face.
    actor->setGlobalPose(Pose(NxVec3(0.0F, 0.0F, 0.0F), AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), 0.7853982F)));
    NxRay ray;
    ray.orig = NxVec3(0.0F, 5.0F, 0.0F);
    ray.dir = NxVec3(0.0F, -1.0F, 0.0F);
    NxRaycastHit hit;
    ASSERT_TRUE(box->raycast(ray, far, 0xFFFFFFFF, hit, false));
    // Turned by 45 degrees the box has an edge on top at a height of 1.414, so the distance is
    // about 3.586. The ray meets the edge where two faces join, so no normal is checked.
    EXPECT_NEAR(5.0F - std::sqrt(2.0F), hit.distance, 1e-5F);
}

TEST_F(PhysicsKitTest, ShapePosesAndSizesChangeInPlace)
{
    NxActor* ground = staticBox(NxVec3(), NxVec3(5.0F, 0.5F, 5.0F));
    ASSERT_NE(nullptr, ground);
    NxShape* groundShape = ground->getShapes()[0];

    // The local pose of a shape; setting its world pose changes only that.
    NxActor* body = dynamicBox(NxVec3(0.0F, 10.0F, 0.0F));
    ASSERT_NE(nullptr, body);
    NxShape* shape = body->getShapes()[0];
    shape->setGlobalPose(Pose(NxVec3(0.0F, 11.0F, 0.0F)));
    ExpectNear(NxVec3(0.0F, 1.0F, 0.0F), shape->getLocalPose().t, 1e-6F);
    ExpectNear(NxVec3(0.0F, 10.0F, 0.0F), body->getGlobalPosition(), 0.0F);
    ExpectNear(NxVec3(0.0F, 11.0F, 0.0F), shape->getGlobalPose().t, 1e-6F);
    // Moving a shape does not move the centre of mass, so it is worked out again. Otherwise the
    // box would turn about a point 1 below its own centre when it lands.
    ASSERT_TRUE(body->updateMassFromShapes(0.0F, 1.0F));

    // A larger ground holds the box higher.
    ASSERT_NE(nullptr, groundShape->isBox());
    // Half extents again: the top rises from 0.5 to 2 and the volume becomes 10 * 4 * 10 = 400.
    // The shape is changed in place, so groundShape remains valid.
    groundShape->isBox()->setDimensions(NxVec3(5.0F, 2.0F, 5.0F));
    EXPECT_EQ(2.0F, groundShape->isBox()->getDimensions().y);
    EXPECT_NEAR(8.0F * 5.0F * 2.0F * 5.0F, groundShape->getVolume(), 1e-3F);
    // The box's underside falls from 10.5 to 2, which takes about 1.3 s of the 3 s simulated; the
    // rest is for settling.
    step(150);
    // Top at 2; the box's centre is 1 below the actor's frame, half size 0.5.
    EXPECT_NEAR(2.0F + 0.5F - 1.0F, body->getGlobalPosition().y, 0.03F);

    // A trigger ground lets the box through; solid again, it holds.
    groundShape->setFlag(NX_TRIGGER_ENABLE, true);
    EXPECT_TRUE(groundShape->isTrigger());
    // A shape has its trigger object only while the flag is set, and clearing the flag takes the
    // object away again.
    EXPECT_NE(nullptr, NxKit::triggerObject(*groundShape));
    // The box has been lying still and may be asleep. A sleeping body is not stepped, so without
    // this it could stay hanging where the solid ground was.
    body->wakeUp();
    // One second of falling from y 1.5 covers about 5 and ends near -3.5, safely past the limit
    // checked.
    step(50);
    EXPECT_LT(body->getGlobalPosition().y, -2.0F);
    groundShape->setFlag(NX_TRIGGER_ENABLE, false);
    EXPECT_EQ(nullptr, NxKit::triggerObject(*groundShape));
}

TEST_F(PhysicsKitTest, VolumesAndUnitInertiasOfTheShapes)
{
    NxActor* actor = staticBox(NxVec3(), NxVec3(1.0F, 2.0F, 3.0F));
    ASSERT_NE(nullptr, actor);
    NxShape* box = actor->getShapes()[0];
    EXPECT_NEAR(48.0F, box->getVolume(), 1e-4F);
    // The volume of 48 over 3 gives 16, times the sums of the squared half sizes 1, 4 and 9: 4 +
    // 9, 1 + 9 and 1 + 4.
    ExpectNear(NxVec3(16.0F * 13.0F, 16.0F * 10.0F, 16.0F * 5.0F), box->getUnitDensityInertia(), 1e-3F);

    NxSphereShapeDesc sphereDesc;
    sphereDesc.radius = 2.0F;
    NxShape* sphere = actor->createShape(sphereDesc);
    ASSERT_NE(nullptr, sphere);
    const float volume = 4.0F / 3.0F * 3.14159265F * 8.0F;
    EXPECT_NEAR(volume, sphere->getVolume(), 1e-4F);
    // For a solid sphere of density 1 this is 0.4 * m * r^2, with the volume of about 33.5 as the
    // mass.
    EXPECT_NEAR(0.4F * volume * 4.0F, sphere->getUnitDensityInertia().x, 1e-3F);

    // A capsule of no length is a sphere; resizing takes effect at once.
    NxCapsuleShapeDesc capsuleDesc;
    capsuleDesc.radius = 2.0F;
    capsuleDesc.height = 0.0F;
    NxShape* capsule = actor->createShape(capsuleDesc);
    ASSERT_NE(nullptr, capsule);
    EXPECT_NEAR(volume, capsule->getVolume(), 1e-4F);
    ExpectNear(sphere->getUnitDensityInertia(), capsule->getUnitDensityInertia(), 1e-3F);
    capsule->isCapsule()->setRadius(1.0F);
    capsule->isCapsule()->setHeight(3.0F);
    // The cylinder of radius 1 and length 3 has 3 pi and the two caps together make one sphere of
    // 4/3 pi, about 13.6 in all. The height is the straight part only.
    EXPECT_NEAR(3.14159265F * 3.0F + 4.0F / 3.0F * 3.14159265F, capsule->getVolume(), 1e-4F);
}

// ---------------------------------------------------------------------------
// Reports

class ReleasingTriggerReport : public NxUserTriggerReport
{
public:
    // Called while the scene is still delivering. Each call notes the other shape, and the first
    // one also releases the box that was not named.
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxU32 status) override
    {
        (void)triggerShape;
        (void)status;
        seen.push_back(&otherShape);
        // The first report releases the other box, whose event is still due.
        for (NxActor*& box : boxes)
        {
            if (box != nullptr && &otherShape.getActor() != box)
            {
                // Copied first because box is a reference into boxes, and the next line clears
                // both entries. With both null, later calls only record.
                NxActor* victim = box;
                boxes[0] = boxes[1] = nullptr;
                victim->getScene().releaseActor(*victim);
                break;
            }
        }
    }
    // The test has to fill in both boxes before the first step; a null entry is skipped.
    NxActor* boxes[2] = {nullptr, nullptr};
    // Kept in the order of delivery and only compared as pointers, never looked into.
    std::vector<NxShape*> seen;
};

class TriggerLog : public NxUserTriggerReport
{
public:
    // Stores the report as it comes. Events pile up until the test clears them, so a test that
    // wants to know the step has to clear after each one.
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxU32 status) override
    {
        events.push_back({&triggerShape, &otherShape, status});
    }
    struct Event
    {
        NxShape* trigger;
        NxShape* other;
        NxU32 status;
    };
    std::vector<Event> events;
};

TEST_F(PhysicsKitTest, TriggerShapesTravelWithTheirBody)
{
    NxActor* post = staticBox(NxVec3(10.0F, 0.0F, 0.0F), NxVec3(0.5F, 0.5F, 0.5F));
    ASSERT_NE(nullptr, post);
    NxSphereShapeDesc sensor;
    sensor.radius = 1.0F;
    sensor.shapeFlags = NX_TRIGGER_ENABLE;
    NxBodyDesc body;
    body.mass = 1.0F;
    body.flags = NX_BF_DISABLE_GRAVITY;
    // A steady 5 m/s with gravity off makes the sphere's position 5 t, so the times of entering
    // and leaving can be worked out.
    body.linearVelocity = NxVec3(5.0F, 0.0F, 0.0F);
    body.angularDamping = 0.0F;
    NxActorDesc desc;
    desc.shapes.push_back(&sensor);
    desc.body = &body;
    NxActor* carrier = scene->createActor(desc);
    ASSERT_NE(nullptr, carrier);
    EXPECT_EQ(1.0F, carrier->getMass()); // a trigger adds no mass
    TriggerLog log;
    scene->setUserTriggerReport(&log);

    // The sphere reaches the post's face (x 9.5) at x 8.5, after 1.7 s.
    int enteredAt = -1;
    int leftAt = -1;
    for (int i = 1; i <= 150 && leftAt < 0; ++i)
    {
        step();
        for (const TriggerLog::Event& event : log.events)
        {
            // The trigger is named first and the shape it met second for each kind of event, even
            // though here the trigger is the one that moves.
            EXPECT_EQ(carrier->getShapes()[0], event.trigger);
            EXPECT_EQ(post->getShapes()[0], event.other);
            if (event.status == NX_TRIGGER_ON_ENTER && enteredAt < 0)
            {
                enteredAt = i;
            }
            if (event.status == NX_TRIGGER_ON_LEAVE)
            {
                leftAt = i;
            }
        }
        // Cleared so that the next pass sees only its own events; an old entry would otherwise be
        // looked at again under a later step number.
        log.events.clear();
    }
    // 8.5 / 5 is 1.7 s, or 85 steps. Two steps of slack allow for contacts being found a little
    // early or late.
    EXPECT_NEAR(85, enteredAt, 2);
    // Out past x 11.5 after 2.3 s.
    EXPECT_NEAR(115, leftAt, 2);
    // Nothing pushed the carrier.
    EXPECT_EQ(5.0F, carrier->getLinearVelocity().x);
}

TEST_F(PhysicsKitTest, ActorsReleasedDuringDeliveryAreNotReportedAfterwards)
{
    NxSphereShapeDesc triggerShape;
    triggerShape.radius = 5.0F;
    triggerShape.shapeFlags = NX_TRIGGER_ENABLE;
    NxActorDesc triggerDesc;
    triggerDesc.shapes.push_back(&triggerShape);
    // No body in the description, so the trigger stands still. Its radius of 5 takes in both boxes
    // at x 1 and x -1 from the start.
    ASSERT_NE(nullptr, scene->createActor(triggerDesc));
    ReleasingTriggerReport report;
    // Without gravity the boxes stay inside the trigger, and the gap of 1 between them keeps them
    // from pushing each other.
    report.boxes[0] = dynamicBox(NxVec3(1.0F, 0.0F, 0.0F), 1.0F, NX_BF_DISABLE_GRAVITY);
    report.boxes[1] = dynamicBox(NxVec3(-1.0F, 0.0F, 0.0F), 1.0F, NX_BF_DISABLE_GRAVITY);
    ASSERT_NE(nullptr, report.boxes[0]);
    ASSERT_NE(nullptr, report.boxes[1]);
    scene->setUserTriggerReport(&report);
    step();
    // Both boxes entered, but only the one reported first is left to report.
    EXPECT_EQ(1U, report.seen.size());
    // Three actors were made and one was released during delivery, which leaves the trigger and
    // the surviving box.
    EXPECT_EQ(2U, scene->getNbActors());
    step(2);
    // The survivor stays inside: one stay report per step, naming only it.
    ASSERT_EQ(3U, report.seen.size());
    EXPECT_EQ(report.seen[0], report.seen[1]);
    EXPECT_EQ(report.seen[0], report.seen[2]);
}
} // namespace

// ---------------------------------------------------------------------------
// Faults found in review

TEST_F(PhysicsKitTest, ForceAtAPointTurnsTheBodyByTheMassBearingImpulse)
{
    // r = (0, 1, 0), F = (2, 0, 0): r x F = (0, 0, -2). Every mode must act
    // as its impulse J (the force times the mass for the modes without
    // mass): dv = J / m and dw = I^-1 (r x J).
    const float mass = 4.0F;
    // The offset and the force give a turn about Z only, so the Z moment of 8 is the one that
    // counts; the other two differ from it so that a mix-up shows.
    const NxVec3 inertia(2.0F, 5.0F, 8.0F);
    const NxVec3 force(2.0F, 0.0F, 0.0F);
    const NxVec3 offset(0.0F, 1.0F, 0.0F);
    struct Case
    {
        NxForceMode mode;
        float impulsePerForce; // J = F * this
    };
    // With a force of 2: NX_IMPULSE has J = 2, so dv = 2 / 4 = 0.5 and dw = -2 / 8 = -0.25.
    // NX_VELOCITY_CHANGE has J = 8, so dv = 2 and dw = -1. The turn thus grows with the mass too,
    // although the straight part does not.
    const Case cases[] = {{NX_FORCE, kStep},
                          {NX_IMPULSE, 1.0F},
                          {NX_VELOCITY_CHANGE, mass},
                          {NX_SMOOTH_IMPULSE, 1.0F},
                          {NX_SMOOTH_VELOCITY_CHANGE, mass},
                          {NX_ACCELERATION, mass * kStep}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        NxActor* body = floatingBody(mass, inertia);
        ASSERT_NE(nullptr, body);
        body->setMaxAngularVelocity(1000.0F);
        body->setAngularDamping(0.0F);
        // The lever arm is measured from the centre of mass, so the point is built from there and
        // not from the actor's origin.
        body->addForceAtPos(force, body->getCMassGlobalPosition() + offset, c.mode);
        step();
        const NxVec3 impulse = force * c.impulsePerForce;
        const NxVec3 angularImpulse = offset.cross(impulse);
        ExpectNear(impulse * (1.0F / mass), body->getLinearVelocity(), 1e-4F);
        ExpectNear(NxVec3(angularImpulse.x / inertia.x, angularImpulse.y / inertia.y, angularImpulse.z / inertia.z),
                   body->getAngularVelocity(), 1e-4F);
        scene->releaseActor(*body);
    }
}

TEST_F(PhysicsKitTest, MassBeyondAFloatIsRefusedNotNaN)
{
    // Volume 8e6 at density 1e33: a mass beyond a float. Likewise a capsule
    // whose inertia alone overflows.
    NxActor* body = dynamicBox(NxVec3(0.0F, 0.0F, 0.0F), 3.0F, 0, NxVec3(100.0F, 100.0F, 100.0F));
    ASSERT_NE(nullptr, body);
    const NxVec3 inertia = body->getMassSpaceInertiaTensor();
    // The volume of 8e6 makes these masses of 8e39 and 2.4e41, both above the largest float of
    // about 3.4e38.
    const float densities[] = {1e33F, 3e34F};
    for (float density : densities)
    {
        SCOPED_TRACE(density);
        // Emptied each time so that exactly one report can be asked for per refusal.
        stream.codes.clear();
        EXPECT_FALSE(body->updateMassFromShapes(density, 0.0F));
        ASSERT_EQ(1u, stream.codes.size());
        EXPECT_EQ(NXE_INVALID_PARAMETER, stream.codes[0]);
        EXPECT_EQ(3.0F, body->getMass());
        ExpectNear(inertia, body->getMassSpaceInertiaTensor(), 0.0F);
    }
    // Inertia alone beyond a float (mass 8e36, inertia about 5e40).
    stream.codes.clear();
    EXPECT_FALSE(body->updateMassFromShapes(1e30F, 0.0F));
    EXPECT_EQ(1u, stream.codes.size());
    EXPECT_EQ(3.0F, body->getMass());
    // A few steps after the refusals show that the body still moves with its old, finite mass and
    // inertia.
    step(5);
    EXPECT_TRUE(body->getGlobalPose().isFinite());
    EXPECT_TRUE(body->getLinearVelocity().isFinite());
    // Shape volumes are exact in double precision and only then narrowed.
    NxActor* ground = staticBox(NxVec3(), NxVec3(5e12F, 5e12F, 5e12F));
    ASSERT_NE(nullptr, ground);
    // The sides of 1e13 give 1e39, which does not fit a float, so the answer is infinity. The
    // actor itself is accepted because it does not move.
    EXPECT_TRUE(std::isinf(ground->getShapes()[0]->getVolume()));
}

TEST_F(PhysicsKitTest, ShapesBulletWouldFreezeAreRefusedAndReported)
{
    NxActor* body = dynamicBox(NxVec3(0.0F, 10.0F, 0.0F));
    ASSERT_NE(nullptr, body);
    NxBoxShape* box = body->getShapes()[0]->isBox();
    ASSERT_NE(nullptr, box);

    stream.codes.clear();
    // Bullet stops simulating a moving object whose bounds have a squared diagonal of 1e12 or
    // more. These sides of 8e5 give 3 * 6.4e11 = 1.92e12. The kit refuses the resize with a report
    // and keeps the old size.
    box->setDimensions(NxVec3(4e5F, 4e5F, 4e5F));
    ASSERT_EQ(1u, stream.codes.size());
    EXPECT_EQ(NXE_INVALID_PARAMETER, stream.codes[0]);
    ExpectNear(NxVec3(0.5F, 0.5F, 0.5F), box->getDimensions(), 0.0F);

    NxSphereShapeDesc sphere;
    sphere.radius = 6e5F;
    EXPECT_EQ(nullptr, body->createShape(sphere));
    sphere.radius = 0.5F;
    // The sphere is small now, but 2e6 away from the box on the same body, and the bounds have to
    // span both shapes.
    sphere.localPose.t = NxVec3(2e6F, 0.0F, 0.0F);
    EXPECT_EQ(nullptr, body->createShape(sphere));
    EXPECT_EQ(1u, body->getNbShapes());
    // One report for the resize and one for each of the two refused shapes.
    EXPECT_EQ(3u, stream.codes.size());

    // The body is still simulated: it falls.
    step(10);
    // Ten steps drop it by about 0.216, to 9.784.
    EXPECT_LT(body->getGlobalPosition().y, 9.9F);

    // A static actor of that size is fine: Bullet does not move it.
    EXPECT_NE(nullptr, staticBox(NxVec3(), NxVec3(1e6F, 1.0F, 1e6F)));
    EXPECT_EQ(3u, stream.codes.size());

    // A moving actor described that large is refused whole.
    NxBoxShapeDesc large;
    large.dimensions = NxVec3(1e6F, 1.0F, 1.0F);
    NxBodyDesc bodyDesc;
    bodyDesc.mass = 1.0F;
    NxActorDesc desc;
    desc.shapes.push_back(&large);
    desc.body = &bodyDesc;
    EXPECT_EQ(nullptr, scene->createActor(desc));
    // A single report for the whole actor, on top of the three from before.
    EXPECT_EQ(4u, stream.codes.size());
}

TEST_F(PhysicsKitTest, ATimeTooSmallForBulletKeepsForcesAndTargets)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    NxActor* kinematic = dynamicBox(NxVec3(), 1.0F, NX_BF_KINEMATIC);
    ASSERT_NE(nullptr, kinematic);
    // The force and the target wait for a step. simulate must not use them up when the time is too
    // short for Bullet to move anything.
    body->addForce(NxVec3(0.0F, 0.0F, 2.0F), NX_FORCE);
    kinematic->moveGlobalPosition(NxVec3(1.0F, 0.0F, 0.0F));
    scene->simulate(1e-8F);
    scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    step();
    // The force acted over the real step alone: 2 * 0.02 = 0.04. Had the tiny step consumed it,
    // this would be 0.
    EXPECT_NEAR(2.0F * kStep, body->getLinearVelocity().z, 1e-5F);
    ExpectNear(NxVec3(1.0F, 0.0F, 0.0F), kinematic->getGlobalPosition(), 1e-5F);
}

TEST_F(PhysicsKitTest, QuaternionSettersTakeNonUnitQuaternions)
{
    NxActor* body = floatingBody(1.0F, NxVec3(1.0F, 1.0F, 1.0F));
    ASSERT_NE(nullptr, body);
    const NxQuat unit = AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), 0.7F);
    // Three times a unit quaternion describes the same rotation. Used without normalising, it
    // would stretch the matrix instead of only turning it.
    const NxQuat scaled(unit.x * 3.0F, unit.y * 3.0F, unit.z * 3.0F, unit.w * 3.0F);
    body->setGlobalOrientationQuat(scaled);
    NxMat33 expected;
    expected.fromQuat(unit);
    ExpectPoseNear(NxMat34(expected, NxVec3()), body->getGlobalPose(), 1e-5F);
    // The conversion is checked by itself as well, so that callers of fromQuat get a pure rotation
    // without going through an actor.
    NxMat33 fromScaled;
    fromScaled.fromQuat(scaled);
    ExpectPoseNear(NxMat34(expected, NxVec3()), NxMat34(fromScaled, NxVec3()), 1e-5F);

    NxActor* kinematic = dynamicBox(NxVec3(), 1.0F, NX_BF_KINEMATIC);
    ASSERT_NE(nullptr, kinematic);
    // The target of a kinematic body takes another path than the setter above, and shows only
    // after a step.
    kinematic->moveGlobalOrientationQuat(scaled);
    step();
    ExpectPoseNear(NxMat34(expected, NxVec3()), kinematic->getGlobalPose(), 1e-5F);
}

TEST_F(PhysicsKitTest, SavedBodyWithShapesAddedAfterwardsBehavesTheSame)
{
    // The physics components re-create a body from its saved state with
    // no shapes and add the colliders afterwards.
    NxScene* other = makeScene();
    ASSERT_NE(nullptr, other);
    NxActor* body = dynamicBox(NxVec3(0.0F, 5.0F, 0.0F), 2.5F, 0, NxVec3(0.5F, 1.0F, 0.25F));
    ASSERT_NE(nullptr, body);
    body->setCMassOffsetLocalPosition(NxVec3(0.0F, 0.25F, 0.0F));
    body->setLinearVelocity(NxVec3(1.0F, 2.0F, 3.0F));
    body->setAngularVelocity(NxVec3(0.5F, -0.5F, 0.25F));
    // Both scenes need the same ground, since the comparison runs on through the landing.
    ASSERT_TRUE(staticBox(NxVec3(0.0F, -0.5F, 0.0F), NxVec3(50.0F, 0.5F, 50.0F)) != nullptr);
    NxActor* otherGround = nullptr;
    {
        // Built by hand because staticBox works only in the fixture's scene.
        NxBoxShapeDesc slab;
        slab.dimensions = NxVec3(50.0F, 0.5F, 50.0F);
        NxActorDesc groundDesc;
        groundDesc.shapes.push_back(&slab);
        groundDesc.globalPose.t = NxVec3(0.0F, -0.5F, 0.0F);
        otherGround = other->createActor(groundDesc);
    }
    ASSERT_NE(nullptr, otherGround);

    NxBodyDesc saved;
    ASSERT_TRUE(body->saveBodyToDesc(saved));
    NxActorDesc desc;
    desc.body = &saved;
    desc.globalPose = body->getGlobalPose();
    NxActor* moved = other->createActor(desc);
    ASSERT_NE(nullptr, moved);
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(0.5F, 1.0F, 0.25F);
    // Adding a shape to a body with saved state must not touch its mass, inertia or centre; the
    // checks that follow ask for the saved values exactly.
    ASSERT_NE(nullptr, moved->createShape(box));

    EXPECT_EQ(body->getMass(), moved->getMass());
    ExpectNear(body->getCMassLocalPosition(), moved->getCMassLocalPosition(), 0.0F);
    ExpectNear(body->getMassSpaceInertiaTensor(), moved->getMassSpaceInertiaTensor(), 0.0F);
    // 60 steps are 1.2 s, long enough for the box to come down from y 5 and hit the slab. The
    // contact is therefore compared as well, not just the free fall.
    for (int i = 0; i < 60; ++i)
    {
        step(1);
        step(1, other);
    }
    ExpectPoseNear(body->getGlobalPose(), moved->getGlobalPose(), 1e-4F);
    ExpectNear(body->getLinearVelocity(), moved->getLinearVelocity(), 1e-4F);
}

TEST(PhysicsKitSdkTest, ReleaseForgetsTheSdkBeforeTearingItDown)
{
    RecordingStream stream;
    NxPhysicsSDK* sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
    ASSERT_NE(nullptr, sdk);
    NxSceneDesc desc;
    desc.flags = 0;
    // A scene is left alive on purpose, so the release has something to take down before the next
    // SDK is made.
    ASSERT_NE(nullptr, sdk->createScene(desc));
    sdk->release();
    // A new one may be made at once.
    sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, nullptr, &stream);
    ASSERT_NE(nullptr, sdk);
    sdk->release();
}

} // namespace physics_kit_tests
