// Filtering, material combining and the trigger and contact reports of the
// physics kit, observed through whole simulated scenes.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace physics_kit_contact_tests
{
namespace
{
// One step is a fiftieth of a second, so the step counts in the tests read as time: 50 steps are 1
// s and 250 steps are 5 s. The fall and slide limits below are worked out from this value and
// shift if it changes.
const float kStep = 0.02F;

// The debug form drops its name and line arguments and uses the same heap as the plain form, so
// memory from either one can go to realloc and free.
class HeapAllocator : public NxUserAllocator
{
public:
    void* mallocDEBUG(size_t size, const char*, int) override { return std::malloc(size); }
    void* malloc(size_t size) override { return std::malloc(size); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override { std::free(memory); }
};

// Collects messages instead of printing them, so a run with provoked errors leaves the test output
// readable.
class QuietStream : public NxUserOutputStream
{
public:
    void reportError(NxErrorCode code, const char* message, const char*, int) override
    {
        // Warnings are dropped. A null message becomes an empty entry, because a std::string must
        // not be built from a null pointer.
        if (code != NXE_DB_WARNING)
            errors.push_back(message != nullptr ? message : "");
    }
    int reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(message != nullptr ? message : "");
        return 0;
    }
    void print(const char*) override {}
    std::vector<std::string> errors;
};

// A copy of what the callback was given, so a test can read it after the step has returned. The
// actors stay plain pointers: they may be dereferenced only while the actor exists, which is why
// tests that release an actor compare addresses alone.
struct ContactReport
{
    NxActor* actors[2];
    NxU32 events;
    NxVec3 normalForce;
    NxVec3 frictionForce;
    std::vector<NxContactShapePair> stream;
};

// Appends without ever clearing, so the reports of several steps pile up in order until
// KitWorld::clearLogs empties them.
class ContactLog : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        reports.push_back(ContactReport{
            {pair.actors[0], pair.actors[1]}, events, pair.sumNormalForce, pair.sumFrictionForce, pair.stream});
    }
    std::vector<ContactReport> reports;
};

// Holds only the two shape pointers and the status. Which side is the trigger comes from the order
// of the callback's arguments, not from a look at the shapes.
struct TriggerEvent
{
    NxShape* trigger;
    NxShape* other;
    NxU32 status;
};

// Like ContactLog, it keeps the events of all steps since the last clearLogs, in the order in
// which they were told.
class TriggerLog : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxU32 status) override
    {
        events.push_back(TriggerEvent{&triggerShape, &otherShape, status});
    }
    std::vector<TriggerEvent> events;
};

// Looks at both sides, because the tests do not rely on which actor of a pair comes first.
bool Names(const ContactReport& report, const NxActor* actor)
{
    return report.actors[0] == actor || report.actors[1] == actor;
}

// An SDK with one scene set up the way the physics manager sets up its
// active scene: no kit thread, each simulate advancing exactly its time,
// contact reports by actor group (0 none, 1 start and end, 2 also every
// step while touching) and shape group 3 not colliding with itself.
class KitWorld
{
public:
    // Either early return leaves scene null, and ok() reports exactly that. A test must therefore
    // assert ok() before it uses any other method, since they all go through the scene.
    KitWorld()
    {
        // The SDK is handed the addresses of two members, so both have to outlive it. They do: the
        // destructor body releases the SDK before any member is destroyed.
        sdk = NxCreatePhysicsSDK(NX_PHYSICS_SDK_VERSION, &allocator, &stream);
        if (sdk == nullptr)
            return;
        NxSceneDesc desc;
        desc.flags = 0;
        desc.gravity = NxVec3(0.0F, -9.81F, 0.0F);
        scene = sdk->createScene(desc);
        if (scene == nullptr)
            return;
        scene->setGravity(NxVec3(0.0F, -9.81F, 0.0F));
        scene->setTiming(1.0F, 8, NX_TIMESTEP_VARIABLE);
        const NxU32 groupFlags[3] = {0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH,
                                     NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH};
        // A pair gets the union of what its two groups ask for, so the more talkative group wins.
        // Groups 2 and 0 give start, end and touch; groups 1 and 0 give start and end; only 0 with
        // 0 stays silent. Groups from 3 upwards keep their initial flags.
        for (NxActorGroup i = 0; i < 3; ++i)
            for (NxActorGroup j = 0; j < 3; ++j)
                scene->setActorGroupPairFlags(i, j, groupFlags[i] | groupFlags[j]);
        scene->setGroupCollisionFlag(3, 3, false);
        // The two logs are members as well, registered by address, so the reports of a step land
        // in this object until a test registers a receiver of its own.
        scene->setUserContactReport(&contacts);
        scene->setUserTriggerReport(&triggers);
    }
    ~KitWorld()
    {
        if (sdk != nullptr)
            sdk->release();
    }
    // A copy would leave the SDK pointing at the allocator, stream and logs of the first object,
    // and both destructors would release the same SDK.
    KitWorld(const KitWorld&) = delete;
    KitWorld& operator=(const KitWorld&) = delete;

    bool ok() const { return scene != nullptr; }

    // Runs whole steps and waits for each one to finish, so positions and logs can be read as soon
    // as it returns. The logs are not cleared between the steps: after step(250) they hold the
    // reports of all 250.
    void step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The order matters: simulate starts the step, flushStream sends it off, and
            // fetchResults with true blocks until it is done. One test splits simulate from
            // fetchResults on purpose, to change shapes before the reports are delivered.
            scene->simulate(kStep);
            scene->flushStream();
            scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
        }
    }

    // Called just before a step, it makes the logs describe that step alone.
    void clearLogs()
    {
        contacts.reports.clear();
        triggers.events.clear();
    }

    // Loads a fresh description into the material at index 0, which shapes use unless they name
    // another. Everything not set here, such as the combine modes, goes back to the description's
    // defaults.
    void setMaterial0(float friction, float restitution, NxU32 flags = 0)
    {
        NxMaterialDesc desc;
        desc.dynamicFriction = friction;
        desc.staticFriction = friction;
        // The same along the direction of anisotropy.
        desc.dynamicFrictionV = friction;
        // With equal values both ways, NX_MF_ANISOTROPIC in flags changes only the directions in
        // which friction acts, not its strength.
        desc.staticFrictionV = friction;
        desc.restitution = restitution;
        desc.flags = flags;
        scene->getMaterialFromIndex(0)->loadFromDesc(desc);
    }

    // A static slab whose top face is at y = 0.
    NxActor* ground(NxCollisionGroup shapeGroup = 0, NxActorGroup group = 0, NxMaterialIndex material = 0)
    {
        NxBoxShapeDesc box;
        // Dimensions are half extents: a half height of 0.5 around a centre at y = -0.5 puts the
        // top at y = 0. The slab reaches 50 m each way, enough for a box that slides 15 m without
        // friction.
        box.dimensions = NxVec3(50.0F, 0.5F, 50.0F);
        box.group = shapeGroup;
        box.materialIndex = material;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.globalPose.t = NxVec3(0.0F, -0.5F, 0.0F);
        desc.group = group;
        // No body is set in the description, and that is what makes the actor static.
        return scene->createActor(desc);
    }

    // Common way to build every actor that is not the ground slab. Mass and body flags count only
    // when dynamic is true; a kinematic actor needs dynamic true as well as NX_BF_KINEMATIC. The
    // description holds pointers to the shapes and the body, so they need to live until
    // createActor returns.
    NxActor* actor(const std::vector<const NxShapeDesc*>& shapes, const NxVec3& position, bool dynamic, float mass,
                   NxActorGroup group = 0, NxU32 bodyFlags = 0)
    {
        NxBodyDesc body;
        body.mass = mass;
        body.flags = bodyFlags;
        NxActorDesc desc;
        desc.shapes = shapes;
        desc.body = dynamic ? &body : nullptr;
        desc.globalPose.t = position;
        desc.group = group;
        NxActor* created = scene->createActor(desc);
        // A zero density with a given mass asks for the mass properties of the actual shapes at
        // that total mass, so a compound turns as its layout demands. Kinematic actors are moved
        // by hand and are left out.
        if (created != nullptr && dynamic && (bodyFlags & NX_BF_KINEMATIC) == 0)
            created->updateMassFromShapes(0.0F, mass);
        return created;
    }

    // A cube with sides of 1 m. Placed at y = 0.5 its bottom face lies exactly on the ground slab,
    // so most tests begin with the pair already touching instead of waiting for a fall.
    NxActor* box(const NxVec3& position, bool dynamic = true, float mass = 1.0F, NxActorGroup group = 0,
                 NxCollisionGroup shapeGroup = 0, NxMaterialIndex material = 0)
    {
        NxBoxShapeDesc shape;
        shape.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
        shape.group = shapeGroup;
        shape.materialIndex = material;
        return actor({&shape}, position, dynamic, mass, group);
    }

    // Always dynamic with a mass of 1. A sphere at rest on the ground has its centre at y =
    // radius.
    NxActor* sphere(const NxVec3& position, float radius = 0.5F, NxActorGroup group = 0)
    {
        NxSphereShapeDesc shape;
        shape.radius = radius;
        return actor({&shape}, position, true, 1.0F, group);
    }

    // The events of every report between the two actors, one entry per
    // report.
    std::vector<NxU32> eventsBetween(const NxActor* a, const NxActor* b) const
    {
        // Keeps one entry per report and does not merge them, so the size tells how often the pair
        // was reported. With the logs cleared before each step, a size above one would mean two
        // reports in the same step.
        std::vector<NxU32> events;
        for (const ContactReport& report : contacts.reports)
            if (Names(report, a) && Names(report, b))
                events.push_back(report.events);
        return events;
    }

    HeapAllocator allocator;
    QuietStream stream;
    NxPhysicsSDK* sdk = nullptr;
    NxScene* scene = nullptr;
    ContactLog contacts;
    TriggerLog triggers;
};

// ---------------------------------------------------------------------------
// Tables

TEST(PhysicsKitContactTest, CombineModesTakeTheModeOfHigherPriority)
{
    // Expected result for the values 0.2 and 0.6 under the two modes.
    struct Case
    {
        NxCombineMode a, b;
        float expected;
    };
    // The rows give the order average, min, multiply, max, from weakest to strongest. For 0.2 and
    // 0.6 these yield 0.4, 0.2, 0.12 and 0.6, four different numbers, so a wrong choice of mode
    // cannot pass by chance.
    const Case cases[] = {
        {NX_CM_AVERAGE, NX_CM_AVERAGE, 0.4F}, {NX_CM_AVERAGE, NX_CM_MIN, 0.2F},
        {NX_CM_MIN, NX_CM_AVERAGE, 0.2F},     {NX_CM_MIN, NX_CM_MULTIPLY, 0.12F},
        {NX_CM_MULTIPLY, NX_CM_MIN, 0.12F},   {NX_CM_AVERAGE, NX_CM_MULTIPLY, 0.12F},
        {NX_CM_MULTIPLY, NX_CM_MAX, 0.6F},    {NX_CM_MAX, NX_CM_MIN, 0.6F},
        {NX_CM_MAX, NX_CM_MAX, 0.6F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.a) + " " + std::to_string(c.b));
        EXPECT_NEAR(c.expected, NxCombineMaterialValues(0.2F, 0.6F, c.a, c.b), 1e-6F);
        // Swapping the values while the modes stay put shows that the result does not depend on
        // which shape comes first.
        EXPECT_NEAR(c.expected, NxCombineMaterialValues(0.6F, 0.2F, c.a, c.b), 1e-6F);
    }
}

TEST(PhysicsKitContactTest, FilterTablesAreSymmetricAndStartOpen)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxScene& scene = *world.scene;
    // Groups 5 and 7 lie outside the three that KitWorld sets up, so this reads the table's
    // initial state: nothing is reported.
    EXPECT_EQ(0u, scene.getActorGroupPairFlags(5, 7));
    scene.setActorGroupPairFlags(5, 7, NX_NOTIFY_ON_START_TOUCH);
    // Written as (5, 7) and read as (7, 5): a single call has to cover both orders.
    EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH), scene.getActorGroupPairFlags(7, 5));
    EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_END_TOUCH | NX_NOTIFY_ON_TOUCH),
              scene.getActorGroupPairFlags(2, 0));
    // Out of range: refused, not stored anywhere.
    scene.setActorGroupPairFlags(40, 0, 8);
    EXPECT_EQ(0u, scene.getActorGroupPairFlags(40, 0));

    // The collision table starts the other way round from the report table: everything collides,
    // up to group 31, until a pair is switched off.
    EXPECT_TRUE(scene.getGroupCollisionFlag(0, 31));
    EXPECT_FALSE(scene.getGroupCollisionFlag(3, 3));
    scene.setGroupCollisionFlag(4, 9, false);
    EXPECT_FALSE(scene.getGroupCollisionFlag(9, 4));
    scene.setGroupCollisionFlag(9, 4, true);
    EXPECT_TRUE(scene.getGroupCollisionFlag(4, 9));
}

// ---------------------------------------------------------------------------
// Contact reports by actor group

TEST(PhysicsKitContactTest, ActorGroupsChooseTheReportedEvents)
{
    struct Case
    {
        NxActorGroup boxGroup, groundGroup;
        NxU32 start, touch, end; // events of the first, the following and the last report
    };
    const NxU32 S = NX_NOTIFY_ON_START_TOUCH, E = NX_NOTIFY_ON_END_TOUCH, T = NX_NOTIFY_ON_TOUCH;
    // A start comes together with a touch only when group 2 is involved, and an end always comes
    // alone. Row {2, 0} reads: first step S | T, each further resting step T, the step after the
    // lift E.
    const Case cases[] = {
        {0, 0, 0, 0, 0},     {1, 0, S, 0, E},     {0, 1, S, 0, E},     {1, 1, S, 0, E},
        {2, 0, S | T, T, E}, {0, 2, S | T, T, E}, {2, 1, S | T, T, E}, {2, 2, S | T, T, E},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("box group " + std::to_string(c.boxGroup) + ", ground group " + std::to_string(c.groundGroup));
        // A new world for each row, so no pair brings a touch history from the row before.
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxActor* ground = world.ground(0, c.groundGroup);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, c.boxGroup);
        ASSERT_TRUE(ground != nullptr && box != nullptr);

        // One entry per step, 0 for no report. Entries 0 to 29 are the resting steps, entry 30 is
        // the first step after the lift and entries 31 to 34 follow with the box in the air.
        std::vector<NxU32> perStep;
        for (int i = 0; i < 30; ++i)
        {
            world.clearLogs();
            world.step();
            std::vector<NxU32> events = world.eventsBetween(box, ground);
            ASSERT_LE(events.size(), 1u) << "step " << i;
            perStep.push_back(events.empty() ? 0 : events[0]);
        }
        // Lift the box clear of the ground.
        box->setGlobalPosition(NxVec3(0.0F, 10.0F, 0.0F));
        box->setLinearVelocity(NxVec3());
        for (int i = 0; i < 5; ++i)
        {
            world.clearLogs();
            world.step();
            std::vector<NxU32> events = world.eventsBetween(box, ground);
            ASSERT_LE(events.size(), 1u);
            perStep.push_back(events.empty() ? 0 : events[0]);
        }
        EXPECT_EQ(c.start, perStep[0]);
        for (int i = 1; i < 30; ++i)
            EXPECT_EQ(c.touch, perStep[i]) << "step " << i;
        EXPECT_EQ(c.end, perStep[30]);
        for (int i = 31; i < 35; ++i)
            EXPECT_EQ(0u, perStep[i]) << "step " << i;
    }
}

// Touches are followed for every pair, reported or not: flags that change
// while a pair touches (or while it is apart) give the events of the pair's
// real history, not of the moment the flags changed.
TEST(PhysicsKitContactTest, FlagsChangedMidTouchFollowThePairsHistory)
{
    const NxU32 S = NX_NOTIFY_ON_START_TOUCH, E = NX_NOTIFY_ON_END_TOUCH, T = NX_NOTIFY_ON_TOUCH;
    const NxActorGroup boxGroup = 4, groundGroup = 5; // no flags to begin with
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxScene& scene = *world.scene;
    NxActor* ground = world.ground(0, groundGroup);
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, boxGroup);
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    // The events between box and ground of the next steps, 0 for none.
    auto run = [&](int steps)
    {
        std::vector<NxU32> perStep;
        for (int i = 0; i < steps; ++i)
        {
            world.clearLogs();
            world.step();
            std::vector<NxU32> events = world.eventsBetween(box, ground);
            // EXPECT and not ASSERT, because the lambda returns a value and the ASSERT macros of
            // GoogleTest need a function that returns void.
            EXPECT_LE(events.size(), 1u);
            perStep.push_back(events.empty() ? 0 : events[0]);
        }
        return perStep;
    };
    auto lift = [&]()
    {
        box->setGlobalPosition(NxVec3(0.0F, 10.0F, 0.0F));
        box->setLinearVelocity(NxVec3());
    };
    // Puts the box back with its bottom face on the ground, so the very next step is the first of
    // a new touch.
    auto drop = [&]()
    {
        box->setGlobalPosition(NxVec3(0.0F, 0.5F, 0.0F));
        box->setLinearVelocity(NxVec3());
    };

    // Unreported touch, then flags on: a touch, never a start.
    EXPECT_EQ(std::vector<NxU32>(20, 0u), run(20));
    scene.setActorGroupPairFlags(boxGroup, groundGroup, S | T | E);
    EXPECT_EQ(std::vector<NxU32>(3, T), run(3));
    lift();
    EXPECT_EQ((std::vector<NxU32>{E, 0, 0}), run(3));

    // A touch that starts reported, flags off: it ends unreported, and the
    // next touch after the flags return is a start again.
    drop();
    EXPECT_EQ((std::vector<NxU32>{S | T, T}), run(2));
    scene.setActorGroupPairFlags(boxGroup, groundGroup, 0);
    EXPECT_EQ(std::vector<NxU32>(2, 0u), run(2));
    lift();
    EXPECT_EQ(std::vector<NxU32>(3, 0u), run(3));
    // Touch is left out this time, so the start stands alone and the following step is silent
    // although the box still rests.
    scene.setActorGroupPairFlags(boxGroup, groundGroup, S | E);
    drop();
    EXPECT_EQ((std::vector<NxU32>{S, 0}), run(2));

    // Off and on again within one touch: still the same touch.
    scene.setActorGroupPairFlags(boxGroup, groundGroup, 0);
    EXPECT_EQ(std::vector<NxU32>(2, 0u), run(2));
    scene.setActorGroupPairFlags(boxGroup, groundGroup, S | T | E);
    EXPECT_EQ(std::vector<NxU32>(2, T), run(2));
    lift();
    EXPECT_EQ((std::vector<NxU32>{E, 0}), run(2));
}

// Of several resting pairs only those whose groups ask are told, each once
// a step with its own contacts; the silent pairs between them add nothing.
TEST(PhysicsKitContactTest, OnlyPairsWhoseGroupsAskAreReportedOncePerStep)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    std::vector<NxActor*> reported;
    std::vector<NxActor*> silent;
    for (int i = 0; i < 6; ++i)
    {
        // The columns stand at x = -10, -6, -2, 2, 6 and 10 in two rows 4 m apart. The cubes are 1
        // m wide, so they touch nothing but the ground.
        const float x = -10.0F + 4.0F * static_cast<float>(i);
        reported.push_back(world.box(NxVec3(x, 0.5F, 0.0F), true, 1.0F, 2));
        silent.push_back(world.box(NxVec3(x, 0.5F, 4.0F), true, 1.0F, 0));
    }
    // Takes the pairs past their first step, so the rounds below see touches without starts.
    world.step(10);
    for (int round = 0; round < 2; ++round)
    {
        world.clearLogs();
        world.step();
        ASSERT_EQ(reported.size(), world.contacts.reports.size());
        std::set<NxActor*> seen;
        for (const ContactReport& report : world.contacts.reports)
        {
            EXPECT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), report.events);
            EXPECT_TRUE(Names(report, ground));
            // The box is whichever side is not the ground.
            NxActor* box = report.actors[0] == ground ? report.actors[1] : report.actors[0];
            EXPECT_TRUE(std::find(reported.begin(), reported.end(), box) != reported.end());
            // insert answers false for a box already seen. Together with the report count above,
            // this proves that each asking box is named exactly once.
            EXPECT_TRUE(seen.insert(box).second);
            ASSERT_EQ(1u, report.stream.size());
            // Each box weighs 1 kg, so its own contact carries 9.81 N. Forces summed over several
            // pairs would be a multiple of that.
            EXPECT_NEAR(9.81F, report.normalForce.magnitude(), 0.5F);
        }
    }
}

TEST(PhysicsKitContactTest, RestingBoxReportsItsWeightAsOnePatch)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 2.0F, 2);
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    // 40 steps (0.8 s) let the box settle, so the forces of the measured step are its weight and
    // not the remains of an impact.
    world.step(40);
    world.clearLogs();
    world.step();
    ASSERT_EQ(1u, world.contacts.reports.size());
    const ContactReport& report = world.contacts.reports[0];
    EXPECT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), report.events);

    // One shape pair, each shape on its own side, one patch of the face's
    // points, the normal pointing from actor 0 towards actor 1.
    ASSERT_EQ(1u, report.stream.size());
    const NxContactShapePair& shapes = report.stream[0];
    EXPECT_EQ(report.actors[0], &shapes.shapes[0]->getActor());
    EXPECT_EQ(report.actors[1], &shapes.shapes[1]->getActor());
    ASSERT_EQ(1u, shapes.patches.size());
    const NxContactPatch& patch = shapes.patches[0];
    EXPECT_GE(patch.points.size(), 3u);
    // The normal points from actor 0 to actor 1. With the box first it points down into the
    // ground, y = -1; with the ground first it points up, y = +1.
    const float down = report.actors[0] == box ? -1.0F : 1.0F;
    EXPECT_NEAR(down, patch.normal.y, 1e-3F);
    for (const NxVec3& point : patch.points)
    {
        EXPECT_NEAR(0.0F, point.y, 0.02F);
        // The box reaches 0.5 m from its centre, and 0.01 m is left for small movement while it
        // settles.
        EXPECT_LE(std::fabs(point.x), 0.51F);
        EXPECT_LE(std::fabs(point.z), 0.51F);
    }

    // The normal force carries the box's weight, along the patch normal.
    const float weight = 2.0F * 9.81F;
    EXPECT_NEAR(weight, report.normalForce.magnitude(), weight * 0.1F);
    EXPECT_GT(report.normalForce.dot(patch.normal), 0.0F);
    EXPECT_LT(report.frictionForce.magnitude(), weight * 0.05F);
}

TEST(PhysicsKitContactTest, SleepingPairKeepsTouching)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    // 5 s at rest are enough for the box to fall asleep, which the next line confirms; without
    // that the test would say nothing about sleeping pairs.
    world.step(250);
    EXPECT_TRUE(box->isSleeping());
    std::vector<NxU32> events = world.eventsBetween(box, ground);
    // One report for every step, so the ones after falling asleep are counted too. Entry 0 holds
    // the start and is left out of the loop below.
    ASSERT_EQ(250u, events.size());
    for (size_t i = 1; i < events.size(); ++i)
        ASSERT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), events[i]) << i;
}

TEST(PhysicsKitContactTest, CompoundActorNamesTheTouchingShapes)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    // The two cubes cover x from -1.5 to -0.5 and from 0.5 to 1.5. The gap between them makes it
    // clear which one a contact point belongs to.
    left.localPose.t = NxVec3(-1.0F, 0.0F, 0.0F);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(1.0F, 0.0F, 0.0F);
    NxActor* pair = world.actor({&left, &right}, NxVec3(0.0F, 0.5F, 0.0F), true, 2.0F, 2);
    ASSERT_TRUE(ground != nullptr && pair != nullptr);
    ASSERT_EQ(2u, pair->getNbShapes());
    world.step(10);
    world.clearLogs();
    world.step();
    // One report for the pair of actors, with one stream entry for each pair of shapes in it.
    ASSERT_EQ(1u, world.contacts.reports.size());
    const ContactReport& report = world.contacts.reports[0];
    ASSERT_EQ(2u, report.stream.size());
    // The side of the compound in the report. Every shape pair in the stream keeps its shapes on
    // the same sides as the actors.
    const int side = report.actors[0] == pair ? 0 : 1;
    std::vector<NxShape*> touching;
    for (const NxContactShapePair& shapes : report.stream)
    {
        EXPECT_EQ(ground->getShapes()[0], shapes.shapes[1 - side]);
        touching.push_back(shapes.shapes[side]);
        ASSERT_EQ(1u, shapes.patches.size());
        // The points lie under the shape they are named for.
        const float centreX = shapes.shapes[side] == pair->getShapes()[0] ? -1.0F : 1.0F;
        for (const NxVec3& point : shapes.patches[0].points)
            EXPECT_NEAR(centreX, point.x, 0.51F);
    }
    // Without this, two entries for the same cube would pass the checks in the loop.
    EXPECT_NE(touching[0], touching[1]);
}

TEST(PhysicsKitContactTest, ReleasedActorLeavesNoPairBehind)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground(0, 2);
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    world.step(5);
    ASSERT_FALSE(world.eventsBetween(box, ground).empty());
    // Kept as a number, because after the release the pointer may no longer be used to reach the
    // actor, only its address compared.
    const std::uintptr_t released = reinterpret_cast<std::uintptr_t>(box);
    world.scene->releaseActor(*box);
    world.clearLogs();
    world.step(3);
    for (const ContactReport& report : world.contacts.reports)
    {
        EXPECT_NE(released, reinterpret_cast<std::uintptr_t>(report.actors[0]));
        EXPECT_NE(released, reinterpret_cast<std::uintptr_t>(report.actors[1]));
    }

    // A new actor in the same place (perhaps at the same address) starts a
    // touch of its own.
    NxActor* again = world.box(NxVec3(0.0F, 0.5F, 0.0F));
    ASSERT_TRUE(again != nullptr);
    world.clearLogs();
    world.step();
    std::vector<NxU32> events = world.eventsBetween(again, ground);
    ASSERT_EQ(1u, events.size());
    // The ground is in group 2, so the pair reports touches as well. A history left over from the
    // released box at the same address would give a touch without the start.
    EXPECT_EQ(NxU32(NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH), events[0]);
}

TEST(PhysicsKitContactTest, KinematicAndStaticActorsDoNotTouch)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground(0, 2);
    NxBoxShapeDesc shape;
    shape.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    // The cube's bottom lies at y = -0.2, 0.2 m inside the ground, and both actors are in group 2.
    // The silence therefore comes from the kinds of the actors, not from a gap or from missing
    // flags.
    NxActor* kinematic = world.actor({&shape}, NxVec3(0.0F, 0.3F, 0.0F), true, 1.0F, 2, NX_BF_KINEMATIC);
    ASSERT_TRUE(ground != nullptr && kinematic != nullptr);
    world.step(5);
    EXPECT_TRUE(world.eventsBetween(kinematic, ground).empty());
    // The overlap is not pushed apart either: the kinematic actor stays where it was put.
    EXPECT_NEAR(0.3F, kinematic->getGlobalPosition().y, 1e-5F);
}

// ---------------------------------------------------------------------------
// Shape groups and ignored pairs

TEST(PhysicsKitContactTest, ShapeGroupThreeDoesNotCollideWithItself)
{
    struct Case
    {
        NxCollisionGroup boxGroup, groundGroup;
        bool fallsThrough;
    };
    // Only 3 on 3 was switched off by KitWorld. The mixed rows show that group 3 still meets other
    // groups, and 5 on 5 that a group normally collides with itself.
    const Case cases[] = {{3, 3, true}, {3, 0, false}, {0, 3, false}, {5, 5, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.boxGroup) + " on " + std::to_string(c.groundGroup));
        KitWorld world;
        ASSERT_TRUE(world.ok());
        ASSERT_TRUE(world.ground(c.groundGroup) != nullptr);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 0, c.boxGroup);
        ASSERT_TRUE(box != nullptr);
        // In 1 s of free fall the box drops about 4.9 m, from 0.5 to around -4.4, well past the
        // limit of -1.
        world.step(50);
        if (c.fallsThrough)
            EXPECT_LT(box->getGlobalPosition().y, -1.0F);
        else
            EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);
    }
}

TEST(PhysicsKitContactTest, ShapeGroupsApplyPerShapeOfACompound)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    // The ground is in group 3, so it ignores the ghost cube of the same group but holds the solid
    // one in group 0.
    NxActor* ground = world.ground(3);
    NxBoxShapeDesc solid;
    solid.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    solid.localPose.t = NxVec3(-1.0F, 0.0F, 0.0F);
    NxBoxShapeDesc ghost = solid;
    ghost.localPose.t = NxVec3(1.0F, 0.0F, 0.0F);
    ghost.group = 3;
    NxActor* pair = world.actor({&solid, &ghost}, NxVec3(0.0F, 0.5F, 0.0F), true, 2.0F, 2);
    ASSERT_TRUE(ground != nullptr && pair != nullptr);
    NxShape* ghostShape = pair->getShapes()[1];
    // Guards against an empty success: without any report the checks in the loop would never run.
    bool solidTouched = false;
    for (int i = 0; i < 5; ++i)
    {
        world.clearLogs();
        world.step();
        for (const ContactReport& report : world.contacts.reports)
        {
            for (const NxContactShapePair& shapes : report.stream)
            {
                EXPECT_NE(ghostShape, shapes.shapes[0]);
                EXPECT_NE(ghostShape, shapes.shapes[1]);
                solidTouched = solidTouched || shapes.shapes[0] == pair->getShapes()[0] ||
                               shapes.shapes[1] == pair->getShapes()[0];
            }
        }
    }
    EXPECT_TRUE(solidTouched);
}

TEST(PhysicsKitContactTest, IgnoredShapePairPassesThroughUntilRestored)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    NxShape& boxShape = *box->getShapes()[0];
    NxShape& groundShape = *ground->getShapes()[0];
    world.step(10);
    EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);

    // Ignoring the pair while it rests drops the box through.
    world.scene->setShapePairFlags(boxShape, groundShape, NX_IGNORE_PAIR);
    // Set as (box, ground) and read as (ground, box): the flags belong to the pair, whatever the
    // order.
    EXPECT_EQ(NxU32(NX_IGNORE_PAIR), world.scene->getShapePairFlags(groundShape, boxShape));
    // 0.6 s of free fall are about 1.8 m, so a box that is really let go ends near y = -1.3. One
    // that hangs on to its old contact stays at 0.5.
    world.step(30);
    EXPECT_LT(box->getGlobalPosition().y, -0.5F);

    // Restored, the same pair holds again.
    box->setGlobalPosition(NxVec3(0.0F, 0.5F, 0.0F));
    box->setLinearVelocity(NxVec3());
    box->setAngularVelocity(NxVec3());
    world.scene->setShapePairFlags(groundShape, boxShape, 0);
    EXPECT_EQ(0u, world.scene->getShapePairFlags(boxShape, groundShape));
    world.step(30);
    EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);
}

TEST(PhysicsKitContactTest, DisabledCollisionDropsARestingActor)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    ASSERT_TRUE(world.ground() != nullptr);
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
    ASSERT_TRUE(box != nullptr);
    world.step(10);
    EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);
    // Turns off the collision of the whole actor, unlike the ignored pair of the test above, and
    // has to act on a contact that already exists.
    box->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    world.step(30);
    EXPECT_LT(box->getGlobalPosition().y, -0.5F);

    box->setGlobalPosition(NxVec3(0.0F, 0.5F, 0.0F));
    box->setLinearVelocity(NxVec3());
    box->clearActorFlag(NX_AF_DISABLE_COLLISION);
    world.step(30);
    EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);
}

// ---------------------------------------------------------------------------
// Materials

// The highest the sphere's centre gets after it first moves up again.
float ReboundHeight(KitWorld& world, NxActor& ball, int steps)
{
    bool rebounded = false;
    float highest = -1e9F;
    for (int i = 0; i < steps; ++i)
    {
        world.step();
        if (!rebounded && ball.getLinearVelocity().y > 0.0F && ball.getGlobalPosition().y < 1.0F)
            rebounded = true;
        if (rebounded)
            highest = std::max(highest, ball.getGlobalPosition().y);
    }
    return rebounded ? highest : ball.getGlobalPosition().y;
}

TEST(PhysicsKitContactTest, RestitutionOfMaterialZeroDecidesTheBounce)
{
    struct Case
    {
        float restitution;
        float minHeight, maxHeight;
    };
    // The centre falls 2 m, from 2.5 to 0.5. Without restitution it has to stay near 0.5; with
    // full restitution it should come back close to 2.5, and the range from 1.8 to 3.0 leaves room
    // for the error of finite steps.
    const Case cases[] = {{0.0F, 0.0F, 0.6F}, {1.0F, 1.8F, 3.0F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.restitution);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        world.setMaterial0(0.6F, c.restitution);
        ASSERT_TRUE(world.ground() != nullptr);
        NxActor* ball = world.sphere(NxVec3(0.0F, 2.5F, 0.0F));
        ASSERT_TRUE(ball != nullptr);
        // Falling 2 m takes about 0.64 s and rising again as long, so the top is reached after
        // some 1.3 s, within the 2 s simulated here.
        float height = ReboundHeight(world, *ball, 100);
        EXPECT_GE(height, c.minHeight);
        EXPECT_LE(height, c.maxHeight);
    }
}

TEST(PhysicsKitContactTest, SlowImpactsBelowTheBounceThresholdDoNotBounce)
{
    // Dropped 0.5 m, the ball meets the ground at about 3.1 m/s.
    struct Case
    {
        float kitThreshold; // as the SDK keeps it: negated
        bool bounces;
    };
    // The impact speed of 3.1 m/s lies between the two thresholds: below 4, so no bounce, and
    // above 1, so the ball springs back although material and drop are the same.
    const Case cases[] = {{-4.0F, false}, {-1.0F, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kitThreshold);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        world.sdk->setParameter(NX_BOUNCE_THRESHOLD, c.kitThreshold);
        // Full restitution, so a missing bounce can only come from the threshold.
        world.setMaterial0(0.0F, 1.0F);
        ASSERT_TRUE(world.ground() != nullptr);
        NxActor* ball = world.sphere(NxVec3(0.0F, 1.0F, 0.0F));
        ASSERT_TRUE(ball != nullptr);
        float height = ReboundHeight(world, *ball, 60);
        if (c.bounces)
            EXPECT_GT(height, 0.65F);
        else
            EXPECT_LT(height, 0.52F);
    }
}

TEST(PhysicsKitContactTest, AnisotropicMaterialSetsTheFrictionDirections)
{
    // Sliding at (5, 0, 1): isotropic friction opposes the velocity; with
    // the direction of anisotropy along x the two friction rows lie along
    // x and z and both saturate, so the force is diagonal.
    struct Case
    {
        NxU32 flags;
        float ratio; // |friction z| / |friction x|
    };
    // Opposing (5, 0, 1) gives components in the ratio 1 / 5 = 0.2. With both rows at their limit
    // the components are equal, hence 1.
    const Case cases[] = {{0, 0.2F}, {NX_MF_ANISOTROPIC, 1.0F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        world.setMaterial0(0.6F, 0.0F, c.flags);
        ASSERT_TRUE(world.ground(0, 2) != nullptr);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
        ASSERT_TRUE(box != nullptr);
        // Settles the box first. The logs are cleared only after the push, so the single report
        // read below is that of the first sliding step.
        world.step(5);
        box->setLinearVelocity(NxVec3(5.0F, 0.0F, 1.0F));
        world.clearLogs();
        world.step();
        ASSERT_EQ(1u, world.contacts.reports.size());
        const NxVec3 friction = world.contacts.reports[0].frictionForce;
        // Ends the test before the division if friction is missing. About 5.9 N is expected along
        // x: 0.6 times the weight of 9.81 N.
        ASSERT_GT(std::fabs(friction.x), 1.0F);
        EXPECT_NEAR(c.ratio, std::fabs(friction.z) / std::fabs(friction.x), 0.05F);
        // Friction holds the box back: on the ground it pushes along +x.
        const bool boxFirst = world.contacts.reports[0].actors[0] == box;
        EXPECT_GT(boxFirst ? friction.x : -friction.x, 0.0F);
    }
}

// Slides a box along the ground at 5 m/s for 3 s and answers its speed.
float SpeedAfterSliding(KitWorld& world, NxActor& box, const NxVec3& velocity = NxVec3(5.0F, 0.0F, 0.0F))
{
    world.step(2);
    box.setLinearVelocity(velocity);
    world.step(150);
    NxVec3 v = box.getLinearVelocity();
    return std::sqrt(v.x * v.x + v.z * v.z);
}

TEST(PhysicsKitContactTest, FrictionOfMaterialZeroStopsASlidingBox)
{
    struct Case
    {
        float friction;
        NxU32 flags;
        bool slides;
    };
    // Friction 0 and the flag that disables friction must look the same, while the anisotropic
    // flag with equal coefficients must still stop the box.
    const Case cases[] = {
        {0.6F, 0, false}, {0.0F, 0, true}, {0.6F, NX_MF_DISABLE_FRICTION, true}, {0.6F, NX_MF_ANISOTROPIC, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.friction) + " flags " + std::to_string(c.flags));
        KitWorld world;
        ASSERT_TRUE(world.ok());
        world.setMaterial0(c.friction, 0.0F, c.flags);
        ASSERT_TRUE(world.ground() != nullptr);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
        ASSERT_TRUE(box != nullptr);
        // Diagonally, so that friction must act across both directions.
        float speed = SpeedAfterSliding(world, *box, NxVec3(3.5F, 0.0F, 3.5F));
        if (c.slides)
            EXPECT_GT(speed, 4.5F);
        else
            EXPECT_LT(speed, 0.1F);
    }
}

TEST(PhysicsKitContactTest, MaterialsOfTheTwoShapesCombineByTheirModes)
{
    struct Case
    {
        float boxFriction;
        NxCombineMode boxMode;
        float groundFriction;
        NxCombineMode groundMode;
        bool slides;
    };
    // The box comes first, then the ground. In the last row max beats min, so the pair takes the
    // larger value of 0.6 although the box itself has no friction.
    const Case cases[] = {
        {0.6F, NX_CM_AVERAGE, 0.0F, NX_CM_AVERAGE, false}, // 0.3
        {0.6F, NX_CM_AVERAGE, 0.0F, NX_CM_MIN, true},      // 0
        {0.6F, NX_CM_MULTIPLY, 0.0F, NX_CM_AVERAGE, true}, // 0
        {0.0F, NX_CM_MAX, 0.6F, NX_CM_MIN, false},         // 0.6
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.boxMode) + " with " + std::to_string(c.groundMode));
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxMaterialDesc boxMaterial;
        boxMaterial.dynamicFriction = boxMaterial.staticFriction = c.boxFriction;
        boxMaterial.frictionCombineMode = c.boxMode;
        // The box uses material 0 and the ground the one created below, so the two sides really
        // differ.
        world.scene->getMaterialFromIndex(0)->loadFromDesc(boxMaterial);
        NxMaterialDesc groundMaterial;
        groundMaterial.dynamicFriction = groundMaterial.staticFriction = c.groundFriction;
        groundMaterial.frictionCombineMode = c.groundMode;
        NxMaterial* created = world.scene->createMaterial(groundMaterial);
        ASSERT_TRUE(created != nullptr);
        // Were the new material at index 0, both shapes would share it and nothing would be
        // combined.
        ASSERT_NE(0, created->getMaterialIndex());
        ASSERT_TRUE(world.ground(0, 0, created->getMaterialIndex()) != nullptr);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
        ASSERT_TRUE(box != nullptr);
        float speed = SpeedAfterSliding(world, *box);
        if (c.slides)
            EXPECT_GT(speed, 4.5F);
        else
            EXPECT_LT(speed, 0.1F);
    }
}

TEST(PhysicsKitContactTest, MissingMaterialIndexMeansMaterialZero)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    // Friction 0 makes material 0 recognisable: any other fallback with friction would slow the
    // box below the limit.
    world.setMaterial0(0.0F, 0.0F);
    // Only material 0 is set up here, so index 77 names nothing. The actor is still created, and
    // both the ground and the box use the missing index.
    ASSERT_TRUE(world.ground(0, 0, 77) != nullptr);
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 0, 0, 77);
    ASSERT_TRUE(box != nullptr);
    EXPECT_GT(SpeedAfterSliding(world, *box), 4.5F);
}

// ---------------------------------------------------------------------------
// Triggers

NxActor* TriggerBox(KitWorld& world, const NxVec3& position, const NxVec3& halfExtents, bool kinematic = false)
{
    NxBoxShapeDesc shape;
    shape.dimensions = halfExtents;
    shape.shapeFlags = NX_TRIGGER_ENABLE;
    return world.actor({&shape}, position, kinematic, 1.0F, 0, kinematic ? NxU32(NX_BF_KINEMATIC) : 0u);
}

TEST(PhysicsKitContactTest, SphereFallingThroughATriggerEntersStaysAndLeaves)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* trigger = TriggerBox(world, NxVec3(0.0F, 3.0F, 0.0F), NxVec3(1.0F, 1.0F, 1.0F));
    // The trigger spans y from 2 to 4, so with its radius of 0.25 the ball overlaps it while its
    // centre is between 4.25 and 1.75. That lasts about 0.33 s, some 17 steps, enough for several
    // stays between enter and leave.
    NxActor* ball = world.sphere(NxVec3(0.0F, 6.0F, 0.0F), 0.25F);
    ASSERT_TRUE(trigger != nullptr && ball != nullptr);
    NxShape* triggerShape = trigger->getShapes()[0];
    NxShape* ballShape = ball->getShapes()[0];

    std::vector<NxU32> statuses;
    bool insideSeen = false;
    for (int i = 0; i < 100; ++i)
    {
        world.clearLogs();
        world.step();
        // One shape pair gives at most one event per step, so an enter never arrives together with
        // a stay.
        ASSERT_LE(world.triggers.events.size(), 1u);
        if (!world.triggers.events.empty())
        {
            const TriggerEvent& event = world.triggers.events[0];
            EXPECT_EQ(triggerShape, event.trigger);
            EXPECT_EQ(ballShape, event.other);
            statuses.push_back(event.status);
        }
        // Well inside the box the pair is entered or staying.
        const float y = ball->getGlobalPosition().y;
        // Narrower than the real overlap by 0.75 m at both ends, so the check does not depend on
        // the exact step of entering or leaving.
        if (y < 3.5F && y > 2.5F)
        {
            insideSeen = true;
            ASSERT_FALSE(world.triggers.events.empty());
            EXPECT_NE(NxU32(NX_TRIGGER_ON_LEAVE), world.triggers.events[0].status);
        }
        // No collision: the ball keeps falling freely.
        const float t = kStep * static_cast<float>(i + 1);
        // The allowed error grows with the speed: after 1 s it is about 0.15 m/s around -9.81. A
        // trigger that held the ball even briefly would leave this band.
        EXPECT_NEAR(-9.81F * t, ball->getLinearVelocity().y, 0.05F + 0.01F * t * 9.81F);
    }
    EXPECT_TRUE(insideSeen);
    ASSERT_GE(statuses.size(), 3u);
    EXPECT_EQ(NxU32(NX_TRIGGER_ON_ENTER), statuses.front());
    EXPECT_EQ(NxU32(NX_TRIGGER_ON_LEAVE), statuses.back());
    // Leaves out the first and the last status, which are the enter and the leave checked above.
    for (size_t i = 1; i + 1 < statuses.size(); ++i)
        EXPECT_EQ(NxU32(NX_TRIGGER_ON_STAY), statuses[i]) << i;
    EXPECT_TRUE(world.contacts.reports.empty());
}

// Contacts and trigger overlaps come from the same step's manifolds: a box
// resting inside a trigger volume is told of both every step.
TEST(PhysicsKitContactTest, RestingBoxInsideATriggerReportsTouchAndStayEachStep)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
    // The volume reaches from y = -1 to 3, so it overlaps the static ground too. Still only the
    // box is told of below, because two static actors make no trigger pair.
    NxActor* trigger = TriggerBox(world, NxVec3(0.0F, 1.0F, 0.0F), NxVec3(2.0F, 2.0F, 2.0F));
    ASSERT_TRUE(ground != nullptr && box != nullptr && trigger != nullptr);
    world.step(20);
    for (int i = 0; i < 5; ++i)
    {
        world.clearLogs();
        world.step();
        EXPECT_EQ(std::vector<NxU32>{NxU32(NX_NOTIFY_ON_TOUCH)}, world.eventsBetween(box, ground)) << i;
        ASSERT_EQ(1u, world.triggers.events.size()) << i;
        EXPECT_EQ(trigger->getShapes()[0], world.triggers.events[0].trigger);
        EXPECT_EQ(box->getShapes()[0], world.triggers.events[0].other);
        EXPECT_EQ(NxU32(NX_TRIGGER_ON_STAY), world.triggers.events[0].status);
    }
}

TEST(PhysicsKitContactTest, TriggersNeedAMovingActorOnOneSide)
{
    struct Case
    {
        bool triggerKinematic, otherKinematic;
        bool reports;
    };
    // Only the row with two static actors is silent. One kinematic side is enough, whichever it
    // is, even though nothing moves during the test.
    const Case cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.triggerKinematic) + " " + std::to_string(c.otherKinematic));
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxActor* trigger = TriggerBox(world, NxVec3(0.0F, 1.0F, 0.0F), NxVec3(1.0F, 1.0F, 1.0F), c.triggerKinematic);
        NxBoxShapeDesc shape;
        shape.dimensions = NxVec3(0.25F, 0.25F, 0.25F);
        NxActor* other = world.actor({&shape}, NxVec3(0.0F, 1.2F, 0.0F), c.otherKinematic, 1.0F, 0,
                                     c.otherKinematic ? NxU32(NX_BF_KINEMATIC) : 0u);
        ASSERT_TRUE(trigger != nullptr && other != nullptr);
        world.step(3);
        std::vector<NxU32> statuses;
        for (const TriggerEvent& event : world.triggers.events)
            statuses.push_back(event.status);
        if (c.reports)
        {
            // The logs are not cleared between the three steps, so the list is the whole history:
            // one enter, then a stay for each further step.
            ASSERT_EQ(3u, statuses.size());
            EXPECT_EQ(NxU32(NX_TRIGGER_ON_ENTER), statuses[0]);
            EXPECT_EQ(NxU32(NX_TRIGGER_ON_STAY), statuses[1]);
            EXPECT_EQ(NxU32(NX_TRIGGER_ON_STAY), statuses[2]);
        }
        else
        {
            EXPECT_TRUE(statuses.empty());
        }
    }
}

TEST(PhysicsKitContactTest, TriggerNamesEachShapeOfACompoundItOverlaps)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* trigger = TriggerBox(world, NxVec3(0.0F, 1.0F, 0.0F), NxVec3(1.0F, 1.0F, 1.0F));
    NxBoxShapeDesc inside;
    inside.dimensions = NxVec3(0.25F, 0.25F, 0.25F);
    inside.localPose.t = NxVec3(-0.5F, 0.0F, 0.0F);
    NxBoxShapeDesc outside = inside;
    // At x = 3 this cube lies outside the trigger, which ends at x = 1. It shows that overlaps are
    // found for each shape and not for the actor as a whole.
    outside.localPose.t = NxVec3(3.0F, 0.0F, 0.0F);
    NxBoxShapeDesc alsoInside = inside;
    alsoInside.localPose.t = NxVec3(0.5F, 0.0F, 0.0F);
    NxActor* compound =
        world.actor({&inside, &outside, &alsoInside}, NxVec3(0.0F, 1.0F, 0.0F), true, 1.0F, 0, NX_BF_KINEMATIC);
    ASSERT_TRUE(trigger != nullptr && compound != nullptr);
    world.step();
    std::vector<NxShape*> entered;
    for (const TriggerEvent& event : world.triggers.events)
    {
        EXPECT_EQ(trigger->getShapes()[0], event.trigger);
        EXPECT_EQ(NxU32(NX_TRIGGER_ON_ENTER), event.status);
        entered.push_back(event.other);
    }
    ASSERT_EQ(2u, entered.size());
    // Either order is accepted, since the test fixes which shapes are named but not which comes
    // first.
    EXPECT_TRUE((entered[0] == compound->getShapes()[0] && entered[1] == compound->getShapes()[2]) ||
                (entered[0] == compound->getShapes()[2] && entered[1] == compound->getShapes()[0]));

    // Moved out, the two leave.
    compound->setGlobalPosition(NxVec3(0.0F, 10.0F, 0.0F));
    world.clearLogs();
    world.step();
    ASSERT_EQ(2u, world.triggers.events.size());
    EXPECT_EQ(NxU32(NX_TRIGGER_ON_LEAVE), world.triggers.events[0].status);
    EXPECT_EQ(NxU32(NX_TRIGGER_ON_LEAVE), world.triggers.events[1].status);
}

TEST(PhysicsKitContactTest, TriggerShapeAddsNoMassAndNoCollision)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    ASSERT_TRUE(world.ground() != nullptr);
    NxSphereShapeDesc solid;
    solid.radius = 0.5F;
    NxActor* plain = world.actor({&solid}, NxVec3(5.0F, 0.5F, 0.0F), true, 1.0F);
    NxBoxShapeDesc trigger;
    trigger.dimensions = NxVec3(2.0F, 2.0F, 2.0F);
    trigger.shapeFlags = NX_TRIGGER_ENABLE;
    NxActor* withTrigger = world.actor({&solid, &trigger}, NxVec3(-5.0F, 0.5F, 0.0F), true, 1.0F);
    ASSERT_TRUE(plain != nullptr && withTrigger != nullptr);
    // Density 1 and no given mass, so the mass follows from the volume. The sphere alone has about
    // 0.52 m3 while the trigger box would add 64, so counting it could not go unnoticed.
    ASSERT_TRUE(plain->updateMassFromShapes(1.0F, 0.0F));
    ASSERT_TRUE(withTrigger->updateMassFromShapes(1.0F, 0.0F));
    EXPECT_NEAR(plain->getMass(), withTrigger->getMass(), 1e-5F);

    // The trigger reaches 1.5 m into the ground, yet the actor rests on its
    // sphere.
    world.step(30);
    // If the trigger collided, its bottom at 0.5 - 2 = -1.5 would push the actor up by 1.5 m.
    EXPECT_NEAR(0.5F, withTrigger->getGlobalPosition().y, 0.05F);
    // A dynamic actor's trigger sees the static ground.
    bool groundSeen = false;
    for (const TriggerEvent& event : world.triggers.events)
        groundSeen = groundSeen || event.trigger == withTrigger->getShapes()[1];
    EXPECT_TRUE(groundSeen);
}

} // namespace

// ---------------------------------------------------------------------------
// Sleeping pairs, released supports, materials and released shapes

bool HasEndTouch(const std::vector<NxU32>& events)
{
    for (NxU32 e : events)
        if ((e & NX_NOTIFY_ON_END_TOUCH) != 0)
            return true;
    return false;
}

TEST(PhysicsKitContactTest, FilterChangesKeepASleepingBoxTouching)
{
    struct Case
    {
        const char* name;
        int change;
    };
    // None of these changes separates the box from the ground: the ignored pair is that of the
    // other box, group 5 still meets group 0, no shape is in group 7, and the ground is given
    // material 0 again.
    const Case cases[] = {{"ignore an unrelated pair", 0},
                          {"ground shape group", 1},
                          {"group collision flag", 2},
                          {"ground material", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxActor* ground = world.ground();
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
        NxActor* other = world.box(NxVec3(10.0F, 0.5F, 0.0F), true, 1.0F, 0);
        ASSERT_TRUE(ground != nullptr && box != nullptr && other != nullptr);
        world.step(250);
        ASSERT_TRUE(box->isSleeping());
        world.clearLogs();
        NxShape* groundShape = ground->getShapes()[0];
        // Made while the box sleeps, so the kit has to renew whatever it keeps for the pair
        // without losing the touch.
        switch (c.change)
        {
        case 0: world.scene->setShapePairFlags(*groundShape, *other->getShapes()[0], NX_IGNORE_PAIR); break;
        case 1: groundShape->setGroup(5); break;
        case 2: world.scene->setGroupCollisionFlag(0, 7, false); break;
        default: groundShape->setMaterial(0); break;
        }
        world.step(60);
        std::vector<NxU32> events = world.eventsBetween(box, ground);
        // One plain touch for each of the 60 steps. A pair that was dropped and found again would
        // show an end or a start, or miss a step.
        EXPECT_EQ(60u, events.size());
        EXPECT_FALSE(HasEndTouch(events));
        for (NxU32 e : events)
            EXPECT_EQ(NxU32(NX_NOTIFY_ON_TOUCH), e);
        EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);
    }
}

TEST(PhysicsKitContactTest, ChangesOfATouchingShapeDoNotEndTheTouch)
{
    // Resizing or toggling a flag rebuilds the body's collision.
    for (int change = 0; change < 2; ++change)
    {
        SCOPED_TRACE(change);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxActor* ground = world.ground();
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
        ASSERT_TRUE(ground != nullptr && box != nullptr);
        world.step(250);
        ASSERT_TRUE(box->isSleeping());
        world.clearLogs();
        NxShape* shape = box->getShapes()[0];
        // The size stays the same, so the geometry gives no reason for the touch to end; only the
        // rebuild is put to the test.
        if (change == 0)
            shape->isBox()->setDimensions(NxVec3(0.5F, 0.5F, 0.5F));
        else
        {
            // A trigger for a moment: both turns rebuild the body.
            shape->setFlag(NX_TRIGGER_ENABLE, true);
            shape->setFlag(NX_TRIGGER_ENABLE, false);
        }
        // The ground is set to its old size too, so both sides of the pair are rebuilt between the
        // same two steps.
        ground->getShapes()[0]->isBox()->setDimensions(NxVec3(50.0F, 0.5F, 50.0F));
        world.step(30);
        std::vector<NxU32> events = world.eventsBetween(box, ground);
        EXPECT_EQ(30u, events.size());
        EXPECT_FALSE(HasEndTouch(events));
    }
}

TEST(PhysicsKitContactTest, ASleepingBoxFallsWhenItsSupportGoes)
{
    // 0: the ground actor is released; 1: its only shape; 2: its shape
    // turns into a trigger.
    for (int removal = 0; removal < 3; ++removal)
    {
        SCOPED_TRACE(removal);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxActor* ground = world.ground();
        // A second shape keeps the ground actor alive without support.
        NxBoxShapeDesc far;
        far.dimensions = NxVec3(1.0F, 1.0F, 1.0F);
        // This shape covers x from 99 to 101 while the slab ends at 50, so it cannot hold the box.
        // It is added after the slab, which therefore stays at index 0.
        far.localPose.t = NxVec3(100.0F, 0.0F, 0.0F);
        ASSERT_TRUE(ground->createShape(far) != nullptr);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
        ASSERT_TRUE(ground != nullptr && box != nullptr);
        world.step(250);
        ASSERT_TRUE(box->isSleeping());
        if (removal == 0)
            world.scene->releaseActor(*ground);
        else if (removal == 1)
            ground->releaseShape(*ground->getShapes()[0]);
        else
            ground->getShapes()[0]->setFlag(NX_TRIGGER_ENABLE, true);
        // Falling from 0.5 to below -0.5 takes about 0.45 s of the 0.5 s given here, so the box
        // has to wake almost at once when its support goes.
        world.step(25);
        EXPECT_FALSE(box->isSleeping());
        EXPECT_LT(box->getGlobalPosition().y, -0.5F);
    }
}

TEST(PhysicsKitContactTest, StaticFrictionHoldsABoxOnASlopeDynamicFrictionCannot)
{
    // A 25 degree slope (tan 0.47): dynamic friction 0.2 lets the box slide
    // once it moves, static friction 0.8 keeps it from starting.
    struct Case
    {
        float staticFriction;
        bool holds;
    };
    // The dynamic friction is 0.2 in both rows. At 25 degrees the box then gains about 2.4 m/s
    // each second and slides over 4 m in 2 s, while 0.8 is above tan 0.47 and holds it.
    const Case cases[] = {{0.8F, true}, {0.2F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.staticFriction);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxMaterialDesc material;
        material.dynamicFriction = 0.2F;
        material.staticFriction = c.staticFriction;
        world.scene->getMaterialFromIndex(0)->loadFromDesc(material);
        const float angle = 25.0F * 3.14159265F / 180.0F;
        NxMat33 rotation;
        // A turn about z: the quaternion takes the sine and cosine of half the angle.
        rotation.fromQuat(NxQuat(0.0F, 0.0F, std::sin(angle * 0.5F), std::cos(angle * 0.5F)));
        NxBoxShapeDesc slab;
        slab.dimensions = NxVec3(50.0F, 0.5F, 50.0F);
        NxActorDesc slope;
        slope.shapes.push_back(&slab);
        slope.globalPose = NxMat34(rotation, NxVec3());
        ASSERT_TRUE(world.scene->createActor(slope) != nullptr);
        // At its resting depth (the skin width) so that the contact carries
        // it from the first step, as for a box that came to rest there.
        NxActor* box = world.box(rotation * NxVec3(0.0F, 0.97F, 0.0F));
        ASSERT_TRUE(box != nullptr);
        // Without the same turn the box would begin on an edge and tip, which would count as
        // movement.
        box->setGlobalOrientation(rotation);
        const NxVec3 start = box->getGlobalPosition();
        world.step(100);
        const float moved = (box->getGlobalPosition() - start).magnitude();
        if (c.holds)
            EXPECT_LT(moved, 0.05F);
        else
            EXPECT_GT(moved, 1.0F);
    }
}

TEST(PhysicsKitContactTest, AnisotropicFrictionSlidesAcrossButNotAlongItsDirection)
{
    // Friction 1 along x (the direction of anisotropy), 0.02 across it.
    struct Case
    {
        NxVec3 velocity;
        bool slides;
    };
    // Along x, friction 1 stops 5 m/s in about 0.5 s. Across it, 0.02 takes only about 0.6 m/s in
    // 3 s, which leaves some 4.4 and explains the lower limit of 4.
    const Case cases[] = {{NxVec3(5.0F, 0.0F, 0.0F), false}, {NxVec3(0.0F, 0.0F, 5.0F), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slides);
        KitWorld world;
        ASSERT_TRUE(world.ok());
        NxMaterialDesc material;
        material.dynamicFriction = material.staticFriction = 0.02F;
        // The V values act along dirOfAnisotropy, the plain ones across it.
        material.dynamicFrictionV = material.staticFrictionV = 1.0F;
        material.dirOfAnisotropy = NxVec3(1.0F, 0.0F, 0.0F);
        material.flags = NX_MF_ANISOTROPIC;
        world.scene->getMaterialFromIndex(0)->loadFromDesc(material);
        ASSERT_TRUE(world.ground() != nullptr);
        NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
        ASSERT_TRUE(box != nullptr);
        const float speed = SpeedAfterSliding(world, *box, c.velocity);
        if (c.slides)
            EXPECT_GT(speed, 4.0F);
        else
            EXPECT_LT(speed, 0.1F);
    }
}

TEST(PhysicsKitContactTest, FrictionScalingParametersMultiplyTheFriction)
{
    // Friction 0.6 scaled to nothing lets a sliding box go on.
    KitWorld world;
    ASSERT_TRUE(world.ok());
    world.setMaterial0(0.6F, 0.0F);
    // Both scalings are needed: with static friction left at its strength, a box that comes to a
    // stop could still be held.
    ASSERT_TRUE(world.sdk->setParameter(NX_DYN_FRICT_SCALING, 0.0F));
    ASSERT_TRUE(world.sdk->setParameter(NX_STA_FRICT_SCALING, 0.0F));
    ASSERT_TRUE(world.ground() != nullptr);
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F));
    ASSERT_TRUE(box != nullptr);
    EXPECT_GT(SpeedAfterSliding(world, *box), 4.5F);
}

// Releases a shape of the other actor's compound when told of a pair.
class ReleasingContactLog : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        reports.push_back(ContactReport{
            {pair.actors[0], pair.actors[1]}, events, pair.sumNormalForce, pair.sumFrictionForce, pair.stream});
        if (victim != nullptr)
        {
            NxShape* shape = victim;
            // Cleared before the release, so the shape is released once only and later reports in
            // the same step are just recorded.
            victim = nullptr;
            shape->getActor().releaseShape(*shape);
        }
    }
    std::vector<ContactReport> reports;
    NxShape* victim = nullptr;
};

TEST(PhysicsKitContactTest, ShapesReleasedBeforeDeliveryLeaveNoEmptyStartOrTouch)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground(0, 2);
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    left.localPose.t = NxVec3(-1.0F, 0.0F, 0.0F);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(1.0F, 0.0F, 0.0F);
    NxActor* box = world.actor({&left, &right}, NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    // Between simulate and fetchResults: the start touch loses its points.
    world.scene->simulate(kStep);
    // From the last index to the first, so that removing one shape does not move the other.
    box->releaseShape(*box->getShapes()[1]);
    box->releaseShape(*box->getShapes()[0]);
    world.scene->fetchResults(NX_RIGID_BODY_FINISHED, true);
    for (const ContactReport& report : world.contacts.reports)
        EXPECT_FALSE(report.stream.empty());
    // Nothing touched as far as the receiver knows: no end either.
    world.clearLogs();
    world.step(5);
    // An end without an earlier start would leave a receiver that counts touches one short.
    EXPECT_TRUE(world.eventsBetween(box, ground).empty());
}

TEST(PhysicsKitContactTest, ReleasingOneShapeOfACompoundInsideAReportIsSafe)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    ReleasingContactLog log;
    world.scene->setUserContactReport(&log);
    NxActor* ground = world.ground(0, 2);
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    left.localPose.t = NxVec3(-1.0F, 0.0F, 0.0F);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(1.0F, 0.0F, 0.0F);
    NxActor* a = world.actor({&left, &right}, NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
    // The same compound 5 m further along z, so each actor has its own pair with the ground and
    // the two never meet.
    NxActor* b = world.actor({&left, &right}, NxVec3(0.0F, 0.5F, 5.0F), true, 1.0F, 2);
    ASSERT_TRUE(ground != nullptr && a != nullptr && b != nullptr);
    // Two steps take both pairs past their start before the log is emptied.
    world.step(2);
    log.reports.clear();
    // The first report releases a shape of the second pair's actor.
    const NxShape* released = b->getShapes()[1];
    log.victim = b->getShapes()[1];
    world.step();
    ASSERT_EQ(2u, log.reports.size());
    // The report after the release no longer names the released shape.
    ASSERT_FALSE(log.reports[1].stream.empty());
    for (const NxContactShapePair& pair : log.reports[1].stream)
        for (NxShape* shape : pair.shapes)
            EXPECT_NE(released, shape);
    EXPECT_EQ(1u, b->getNbShapes());
    // Steps on after the release, so that anything still referring to the old shape would be used
    // again.
    world.step(10);
    // The log is declared after the world and so is destroyed before it. Handing the world its own
    // log back keeps the scene from holding a dead receiver.
    world.scene->setUserContactReport(&world.contacts);
}

class ReleasingTriggerShape : public NxUserTriggerReport
{
public:
    void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxU32 status) override
    {
        events.push_back(TriggerEvent{&triggerShape, &otherShape, status});
        if (owner != nullptr)
        {
            NxActor* actor = owner;
            // Cleared first, so only the first event releases anything.
            owner = nullptr;
            for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
                if (actor->getShapes()[i] != &otherShape)
                {
                    actor->releaseShape(*actor->getShapes()[i]);
                    // The release changes the list being walked, so the loop has to stop here.
                    break;
                }
        }
    }
    std::vector<TriggerEvent> events;
    // Releases the shape of this actor that the first event does not name.
    NxActor* owner = nullptr;
};

TEST(PhysicsKitContactTest, ReleasingAShapeOfTheOtherActorInsideOnTriggerDropsItsEvents)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    ReleasingTriggerShape log;
    world.scene->setUserTriggerReport(&log);
    NxBoxShapeDesc zone;
    zone.dimensions = NxVec3(3.0F, 3.0F, 3.0F);
    zone.shapeFlags = NX_TRIGGER_ENABLE;
    NxActorDesc zoneDesc;
    zoneDesc.shapes.push_back(&zone);
    ASSERT_TRUE(world.scene->createActor(zoneDesc) != nullptr);
    NxBoxShapeDesc left;
    left.dimensions = NxVec3(0.5F, 0.5F, 0.5F);
    left.localPose.t = NxVec3(-1.0F, 0.0F, 0.0F);
    NxBoxShapeDesc right = left;
    right.localPose.t = NxVec3(1.0F, 0.0F, 0.0F);
    // No gravity, so the body stays at the centre of the zone with both cubes inside. Without the
    // release, the first step would tell of two enters.
    NxActor* body = world.actor({&left, &right}, NxVec3(0.0F, 0.0F, 0.0F), true, 1.0F, 0, NX_BF_DISABLE_GRAVITY);
    ASSERT_TRUE(body != nullptr);
    log.owner = body;
    world.step();
    // The first enter releases the other shape: its own enter is not told.
    ASSERT_EQ(1u, log.events.size());
    ASSERT_EQ(1u, body->getNbShapes());
    NxShape* kept = body->getShapes()[0];
    EXPECT_EQ(kept, log.events[0].other);
    log.events.clear();
    world.step();
    ASSERT_EQ(1u, log.events.size());
    EXPECT_EQ(kept, log.events[0].other);
    // The kept shape goes on from enter to stay, so releasing its neighbour during the callback
    // did not restart its own overlap.
    EXPECT_EQ(NxU32(NX_TRIGGER_ON_STAY), log.events[0].status);
    world.scene->setUserTriggerReport(&world.triggers);
}

TEST(PhysicsKitContactTest, ASleepingBoxWhoseCollisionTurnsOffAndOnKeepsTouching)
{
    KitWorld world;
    ASSERT_TRUE(world.ok());
    NxActor* ground = world.ground();
    NxActor* box = world.box(NxVec3(0.0F, 0.5F, 0.0F), true, 1.0F, 2);
    ASSERT_TRUE(ground != nullptr && box != nullptr);
    world.step(250);
    ASSERT_TRUE(box->isSleeping());
    world.clearLogs();
    // Both calls come before the next step, so the simulation never sees the actor without
    // collision. The touch has to carry on through all 30 steps as if nothing had happened.
    box->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    box->clearActorFlag(NX_AF_DISABLE_COLLISION);
    world.step(30);
    std::vector<NxU32> events = world.eventsBetween(box, ground);
    EXPECT_EQ(30u, events.size());
    EXPECT_FALSE(HasEndTouch(events));
    EXPECT_NEAR(0.5F, box->getGlobalPosition().y, 0.05F);
}

} // namespace physics_kit_contact_tests
