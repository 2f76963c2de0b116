// The physics kit's character controllers: standing and falling, steps,
// slopes, walls, the hit report with pushing, releases from inside a move,
// the kinematic actor other bodies meet, other controllers, filtering.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKitController.h"
#include "Tests/External/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace PhysicsKitTesting;

// makeController gives its capsules these sizes. From tip to tip a capsule is kHeight + 2 *
// kRadius = 2.0 tall, and its standing centre comes to 0.5 + 0.5 + 0.05 = 1.05.
const float kRadius = 0.5F;
const float kHeight = 1.0F; // between the cap centres
const float kSkin = 0.05F;
// The step and ledge cases are picked around this value: 0.2 lies below it, 0.5 and 1.0 above.
const float kStepOffset = 0.3F;
// The centre of a controller standing on the ground (top at y 0).
const float kStandingY = kRadius + kHeight * 0.5F + kSkin;
const float kPi = 3.14159265F;

// Records hits and answers them as told.
class HitRecorder : public NxUserControllerHitReport
{
public:
    // Stores the hit first, then runs the hook, then returns the answer. A hook may therefore
    // release the touched actor without losing the record, and a change it makes to the answer
    // already counts for this hit.
    NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        // This copies the hit, but the shape in it is a plain pointer. Once its actor is released,
        // the copy may be compared or read for positions, but the shape must not be followed.
        shapeHits.push_back(hit);
        if (onShape)
            onShape(hit);
        return answer;
    }
    // Hits on other controllers are only recorded; neither the hook nor the configured answer is
    // used for them.
    NxControllerAction onControllerHit(const NxControllersHit& hit) override
    {
        controllerHits.push_back(hit);
        return NX_ACTION_NONE;
    }
    NxControllerAction answer = NX_ACTION_NONE;
    // Optional; an empty function is skipped. It runs inside the controller's move, so whatever it
    // does to the scene happens in the middle of that move.
    std::function<void(const NxControllerShapeHit&)> onShape;
    std::vector<NxControllerShapeHit> shapeHits;
    std::vector<NxControllersHit> controllerHits;
};

// Gives each test a scene with a large static ground and a manager for its controllers. Tests
// place obstacles with the box helpers, drive a controller with move or walk, and call frame when
// actors in the scene have to catch up.
class PhysicsKitControllerTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base only returns from the base function. The macro passes it on,
        // so the ground is not created in a scene that was never set up.
        ASSERT_NO_FATAL_FAILURE(KitSceneTest::SetUp());
        // Centre -0.5 plus half height 0.5 puts the top face at y 0, which kStandingY relies on.
        ground = staticBox(NxVec3(0.0F, -0.5F, 0.0F), NxVec3(50.0F, 0.5F, 50.0F));
        ASSERT_NE(nullptr, ground);
    }
    void TearDown() override
    {
        // Controllers have kinematic actors in the scene, so they are released before the base
        // fixture tears down, not later when the manager member is destroyed.
        manager.purgeControllers();
        KitSceneTest::TearDown();
    }

    // Without a body description the actor is static. The result may be null, so callers check it.
    NxActor* staticBox(const NxVec3& position, const NxVec3& halfExtents, const NxQuat& rotation = NxQuat())
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        NxActorDesc desc;
        // The description keeps only a pointer to the box, which therefore has to live until
        // createActor returns.
        desc.shapes.push_back(&box);
        desc.globalPose.M.fromQuat(rotation);
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    NxActor* dynamicBox(const NxVec3& position, const NxVec3& halfExtents, float mass = 1.0F)
    {
        NxBoxShapeDesc box;
        box.dimensions = halfExtents;
        NxBodyDesc body;
        body.mass = mass;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = &body;
        desc.globalPose.t = position;
        NxActor* actor = scene->createActor(desc);
        // Density 0 with a total mass asks for the mass and inertia to be worked out from the
        // box's shape, scaled to the given mass.
        if (actor != nullptr)
            actor->updateMassFromShapes(0.0F, mass);
        return actor;
    }

    // Creates a capsule controller with the shared sizes. The description is a capsule one, so the
    // downcast fits, and a null from a refused creation stays null for the caller to assert on.
    NxCapsuleController* makeController(const NxExtendedVec3& position, NxUserControllerHitReport* callback = nullptr,
                                        float slopeLimitDegrees = 45.0F)
    {
        NxCapsuleControllerDesc desc;
        desc.position = position;
        desc.radius = kRadius;
        desc.height = kHeight;
        desc.skinWidth = kSkin;
        desc.stepOffset = kStepOffset;
        // The limit is stored as a cosine, so a smaller value allows steeper ground: 45 degrees
        // gives about 0.707, and 0 degrees gives 1, where only level ground passes.
        desc.slopeLimit = std::cos(slopeLimitDegrees / 180.0F * kPi);
        desc.callback = callback;
        desc.interactionFlag = NXIF_INTERACTION_USE_FILTER;
        return static_cast<NxCapsuleController*>(manager.createController(scene, desc));
    }

    // Moves once with all groups active and returns the collision flags. The success result is
    // dropped, so tests that expect a refusal, or need the sharpness or a groups mask, call the
    // controller's own move.
    NxU32 move(NxController& controller, const NxVec3& displacement, float minDistance = 0.0F)
    {
        NxU32 flags = 0;
        controller.move(displacement, 0xFFFFFFFFu, minDistance, flags);
        return flags;
    }

    // Moves by the displacement each time, OR-ing the flags together.
    NxU32 walk(NxController& controller, const NxVec3& displacement, int count)
    {
        // A set bit means the contact happened in at least one of the moves, not that it lasted to
        // the end.
        NxU32 all = 0;
        for (int i = 0; i < count; ++i)
            all |= move(controller, displacement);
        return all;
    }

    // The manager first hands the controllers' positions to their kinematic actors, then the step
    // carries the actors there. In the other order the actors would lag a step behind.
    void frame()
    {
        manager.updateControllers();
        step();
    }

    NxActor* ground = nullptr;
    NxControllerManager manager;
};

TEST_F(PhysicsKitControllerTest, FallsOntoTheGroundAndStandsTheSkinWidthAboveIt)
{
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 3.0, 0.0));
    ASSERT_NE(nullptr, controller);
    // The fall of 5 is cut short after about 1.95, from y 3 to 1.05. Comparing for equality also
    // rules out side and top contacts.
    EXPECT_EQ(NXCC_COLLISION_DOWN, move(*controller, NxVec3(0.0F, -5.0F, 0.0F)));
    EXPECT_NEAR(kStandingY, controller->getPosition().y, 3e-3);
    EXPECT_DOUBLE_EQ(0.0, controller->getPosition().x);
    EXPECT_DOUBLE_EQ(controller->getPosition().y, controller->getFilteredPosition().y);
    EXPECT_DOUBLE_EQ(controller->getPosition().y, controller->getDebugPosition().y);

    // Standing still under gravity's small pull keeps it there, grounded.
    EXPECT_EQ(NXCC_COLLISION_DOWN, walk(*controller, NxVec3(0.0F, -0.004F, 0.0F), 20));
    EXPECT_NEAR(kStandingY, controller->getPosition().y, 3e-3);
}

TEST_F(PhysicsKitControllerTest, MovesTheWholeDisplacementWhereNothingIsInTheWay)
{
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 10.0, 0.0));
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(0U, move(*controller, NxVec3(1.0F, -0.5F, 2.0F)));
    EXPECT_NEAR(1.0, controller->getPosition().x, 1e-5);
    EXPECT_NEAR(9.5, controller->getPosition().y, 1e-5);
    EXPECT_NEAR(2.0, controller->getPosition().z, 1e-5);
}

TEST_F(PhysicsKitControllerTest, ClimbsStepsUpToTheStepOffsetAndStopsAtHigherOnes)
{
    struct Case
    {
        float stepHeight;
        bool climbs;
    };
    const Case cases[] = {{0.2F, true}, {0.5F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.stepHeight);
        // Centre and half height are both half the step height, so the box stands on the ground
        // with its top at stepHeight. Its front face is at x = 3.0 - 1.5 = 1.5.
        NxActor* step = staticBox(NxVec3(3.0F, c.stepHeight * 0.5F, 0.0F), NxVec3(1.5F, c.stepHeight * 0.5F, 5.0F));
        ASSERT_NE(nullptr, step);
        NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0));
        ASSERT_NE(nullptr, controller);
        // Sixty moves cover 3.0 in X if nothing stops them, which ends well on top of the step.
        // The small downward part keeps the controller pressed to the ground.
        const NxU32 flags = walk(*controller, NxVec3(0.05F, -0.01F, 0.0F), 60);
        if (c.climbs)
        {
            EXPECT_GT(controller->getPosition().x, 2.5);
            EXPECT_NEAR(kStandingY + c.stepHeight, controller->getPosition().y, 5e-3);
        }
        else
        {
            EXPECT_NE(0U, flags & NXCC_COLLISION_SIDES);
            // The skin is kept at walls too: 1.5 - 0.5 - 0.05 = 0.95.
            EXPECT_NEAR(1.5 - kRadius - kSkin, controller->getPosition().x, 5e-3);
            EXPECT_NEAR(kStandingY, controller->getPosition().y, 5e-3);
        }
        // Both cases use the same place, so the controller and the step have to go before the next
        // case builds its own.
        manager.releaseController(*controller);
        scene->releaseActor(*step);
    }
}

TEST_F(PhysicsKitControllerTest, WalksUpSlopesWithinTheLimitAndStopsAtSteeperOnes)
{
    struct Case
    {
        float degrees;
        bool climbs;
    };
    const Case cases[] = {{30.0F, true}, {60.0F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        // A ramp whose top face rises in +X from the line x = 2 on the ground.
        const float angle = c.degrees / 180.0F * kPi;
        const NxVec3 tangent(std::cos(angle), std::sin(angle), 0.0F);
        const NxVec3 normal(-std::sin(angle), std::cos(angle), 0.0F);
        // Starts at the foot of the ramp, goes half its length up the slope and half its thickness
        // in below the face. The lower edge of the top face then lies exactly on x = 2, y = 0,
        // whatever the angle.
        const NxVec3 centre = NxVec3(2.0F, 0.0F, 0.0F) + tangent * 5.0F - normal * 0.5F;
        NxActor* ramp = staticBox(centre, NxVec3(5.0F, 0.5F, 5.0F), AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), angle));
        ASSERT_NE(nullptr, ramp);
        NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0));
        ASSERT_NE(nullptr, controller);
        walk(*controller, NxVec3(0.05F, -0.02F, 0.0F), 80);
        if (c.climbs)
        {
            EXPECT_GT(controller->getPosition().x, 3.0);
            EXPECT_GT(controller->getPosition().y, kStandingY + 0.5);
        }
        else
        {
            // At 60 degrees the lower cap, 0.55 with the skin, meets the face before the centre
            // reaches the foot: (2 - x) * sin 60 + 0.55 * cos 60 = 0.55 gives x of about 1.68.
            EXPECT_LT(controller->getPosition().x, 1.8);
            EXPECT_NEAR(kStandingY, controller->getPosition().y, 0.02);
        }
        manager.releaseController(*controller);
        scene->releaseActor(*ramp);
    }
}

TEST_F(PhysicsKitControllerTest, SlidesAlongAWallItMeetsAtAnAngle)
{
    // A wall whose face is the plane z = 1.
    ASSERT_NE(nullptr, staticBox(NxVec3(0.0F, 2.0F, 1.5F), NxVec3(20.0F, 2.0F, 0.5F)));
    HitRecorder hits;
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0), &hits);
    ASSERT_NE(nullptr, controller);
    const NxU32 flags = walk(*controller, NxVec3(0.1F, -0.01F, 0.1F), 30);
    EXPECT_NE(0U, flags & NXCC_COLLISION_SIDES);
    // All of the motion along the wall survives, 30 * 0.1 = 3.0, while the part into the wall is
    // lost once the skin distance is reached.
    EXPECT_NEAR(3.0, controller->getPosition().x, 0.02);
    EXPECT_NEAR(1.0 - kRadius - kSkin, controller->getPosition().z, 5e-3);
    // The wall was reported with its normal, towards the controller.
    bool wallSeen = false;
    for (const NxControllerShapeHit& hit : hits.shapeHits)
    {
        // The ground is touched as well while walking and has an upward normal, so its hits are
        // left out of the wall checks.
        if (&hit.shape->getActor() == ground)
            continue;
        wallSeen = true;
        EXPECT_NEAR(-1.0F, hit.worldNormal.z, 1e-3F);
        // The reported point lies on the wall's own face at z = 1, not at the skin distance in
        // front of it.
        EXPECT_NEAR(1.0, hit.worldPos.z, 5e-3);
        EXPECT_EQ(controller, hit.controller);
    }
    EXPECT_TRUE(wallSeen);
}

TEST_F(PhysicsKitControllerTest, FollowsLowStepsDownAndLeavesTheGroundAtHighOnes)
{
    struct Case
    {
        float ledge;
        bool staysGrounded;
    };
    const Case cases[] = {{0.2F, true}, {1.0F, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ledge);
        // A platform ending at x = 1.
        NxActor* platform = staticBox(NxVec3(-4.0F, c.ledge * 0.5F, 0.0F), NxVec3(5.0F, c.ledge * 0.5F, 5.0F));
        ASSERT_NE(nullptr, platform);
        NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY + c.ledge, 0.0));
        ASSERT_NE(nullptr, controller);
        // Confirms that the controller starts out grounded; otherwise the loop below could fail
        // for a reason that has nothing to do with the ledge.
        ASSERT_EQ(NXCC_COLLISION_DOWN, move(*controller, NxVec3(0.0F, -0.01F, 0.0F)));
        bool alwaysGrounded = true;
        // The moves only go down by 60 * 0.001 = 0.06, so a drop of 0.2 has to be followed by the
        // controller itself. The move stands left of the && so that it still runs after contact
        // has been lost once.
        for (int i = 0; i < 60; ++i)
            alwaysGrounded =
                (move(*controller, NxVec3(0.05F, -0.001F, 0.0F)) & NXCC_COLLISION_DOWN) != 0 && alwaysGrounded;
        EXPECT_EQ(c.staysGrounded, alwaysGrounded);
        if (c.staysGrounded)
        {
            EXPECT_NEAR(kStandingY, controller->getPosition().y, 5e-3);
        }
        else
        {
            // Rolled off the edge, not pulled down the ledge.
            EXPECT_GT(controller->getPosition().y, kStandingY + 0.3);
        }
        manager.releaseController(*controller);
        scene->releaseActor(*platform);
    }
}

TEST_F(PhysicsKitControllerTest, ReportsEachTouchedShapeOncePerMoveAndPushesWhenAsked)
{
    struct Case
    {
        NxControllerAction answer;
        bool boxMoves;
    };
    const Case cases[] = {{NX_ACTION_NONE, false}, {NX_ACTION_PUSH, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // The box is 0.5 high, above the step offset, so it blocks the way instead of being
        // climbed. Its near face is at x = 1.25.
        NxActor* box = dynamicBox(NxVec3(1.5F, 0.25F, 0.0F), NxVec3(0.25F, 0.25F, 0.25F));
        ASSERT_NE(nullptr, box);
        HitRecorder hits;
        hits.answer = c.answer;
        NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0), &hits);
        ASSERT_NE(nullptr, controller);
        for (int i = 0; i < 60; ++i)
        {
            const size_t before = hits.shapeHits.size();
            move(*controller, NxVec3(0.04F, -0.01F, 0.0F));
            // The ground and the box at most, once each.
            EXPECT_LE(hits.shapeHits.size() - before, 2U);
            // A step after each move lets the scene carry out the push; without it the box would
            // not travel.
            frame();
        }
        bool boxSeen = false;
        for (const NxControllerShapeHit& hit : hits.shapeHits)
        {
            if (&hit.shape->getActor() != box)
                continue;
            // Only the first touch has a predictable normal, because a pushed box can shift and
            // turn afterwards.
            if (!boxSeen)
            {
                // The first touch: its face, or its top edge met by the lifted capsule.
                EXPECT_LT(hit.worldNormal.x, -0.5F);
                EXPECT_NEAR(0.0F, hit.worldNormal.z, 1e-3F);
            }
            boxSeen = true;
            // Direction and length describe the requested displacement, not what is left of it at
            // the hit: 0.04 / 0.0412 is about 0.97.
            EXPECT_NEAR(0.97F, hit.dir.x, 0.01F);
            EXPECT_NEAR(std::sqrt(0.04F * 0.04F + 0.01F * 0.01F), hit.length, 1e-5F);
        }
        EXPECT_TRUE(boxSeen);
        if (c.boxMoves)
        {
            EXPECT_GT(box->getGlobalPosition().x, 2.0F);
        }
        else
        {
            EXPECT_NEAR(1.5F, box->getGlobalPosition().x, 0.02F);
            // With no push the box acts like a wall, and the controller stops at 1.25 - 0.55 =
            // 0.70.
            EXPECT_NEAR(1.25 - kRadius - kSkin, controller->getPosition().x, 0.01);
        }
        manager.releaseController(*controller);
        scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitControllerTest, AReleaseFromTheHitReportWaitsUntilTheMoveReturns)
{
    ASSERT_NE(nullptr, staticBox(NxVec3(1.5F, 1.0F, 0.0F), NxVec3(0.5F, 1.0F, 5.0F)));
    HitRecorder hits;
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0), &hits);
    ASSERT_NE(nullptr, controller);
    // Counted after the controller was created, so its kinematic actor is included and the number
    // must drop by one once the release takes effect.
    const NxU32 actorsWithController = scene->getNbActors();
    hits.onShape = [&](const NxControllerShapeHit& hit)
    {
        manager.releaseController(*hit.controller);
        // Still whole while the move runs.
        EXPECT_EQ(1U, manager.getNbControllers());
        EXPECT_EQ(actorsWithController, scene->getNbActors());
    };
    NxU32 flags = 0;
    // The move still reports success. After it returns the controller is gone, so the checks below
    // ask only the manager and the scene.
    EXPECT_TRUE(controller->move(NxVec3(2.0F, 0.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags));
    EXPECT_EQ(1U, hits.shapeHits.size()); // no report after the release
    EXPECT_EQ(0U, manager.getNbControllers());
    EXPECT_EQ(actorsWithController - 1, scene->getNbActors());
}

TEST_F(PhysicsKitControllerTest, TheHitReportMayReleaseTheTouchedActor)
{
    NxActor* box = dynamicBox(NxVec3(1.5F, 0.25F, 0.0F), NxVec3(0.25F, 0.25F, 0.25F));
    ASSERT_NE(nullptr, box);
    HitRecorder hits;
    // The answer asks for a push on an actor the hook has just released, so the move must not
    // touch that actor when it handles the answer.
    hits.answer = NX_ACTION_PUSH;
    hits.onShape = [&](const NxControllerShapeHit& hit)
    {
        if (&hit.shape->getActor() == box)
        {
            scene->releaseActor(*box);
            // The hook captures the local by reference, so clearing it both proves that the
            // release happened and stops later hits from matching a dead actor.
            box = nullptr;
        }
    };
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0), &hits);
    ASSERT_NE(nullptr, controller);
    move(*controller, NxVec3(2.0F, -0.01F, 0.0F));
    EXPECT_EQ(nullptr, box);
    // Nothing is in the way any more.
    EXPECT_NEAR(2.0, controller->getPosition().x, 1e-4);
}

// A box dropped from y 4 straight above a standing controller shows whether its actor takes part
// in collisions.
TEST_F(PhysicsKitControllerTest, BodiesLandOnTheKinematicActorUnlessCollisionIsOff)
{
    for (bool collision : {true, false})
    {
        SCOPED_TRACE(collision);
        NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0));
        ASSERT_NE(nullptr, controller);
        NxActor* actor = controller->getActor();
        ASSERT_NE(nullptr, actor);
        EXPECT_EQ(nullptr, actor->userData);
        EXPECT_TRUE(actor->isDynamic());
        EXPECT_TRUE(actor->readBodyFlag(NX_BF_KINEMATIC));
        ASSERT_EQ(1U, actor->getNbShapes());
        ASSERT_NE(nullptr, actor->getShapes()[0]->isCapsule());
        EXPECT_FLOAT_EQ(kRadius, actor->getShapes()[0]->isCapsule()->getRadius());
        controller->setCollision(collision);
        EXPECT_EQ(collision, controller->getCollision());

        NxActor* box = dynamicBox(NxVec3(0.0F, 4.0F, 0.0F), NxVec3(0.25F, 0.25F, 0.25F));
        ASSERT_NE(nullptr, box);
        for (int i = 0; i < 100; ++i)
            frame();
        if (collision)
        {
            // The right side is the top of the capsule, 1.05 + 0.5 + 0.5 = 2.05. A box resting on
            // it has its centre higher still, while one that fell through lies on the ground at
            // about 0.25.
            EXPECT_GT(box->getGlobalPosition().y, kStandingY + kRadius + kHeight * 0.5F);
        }
        else
        {
            EXPECT_LT(box->getGlobalPosition().y, 0.5F);
        }
        manager.releaseController(*controller);
        scene->releaseActor(*box);
    }
}

TEST_F(PhysicsKitControllerTest, TheActorFollowsTheFilteredPositionWhenTheSceneSteps)
{
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 5.0, 0.0));
    ASSERT_NE(nullptr, controller);
    NxU32 flags = 0;
    // The last argument is the sharpness. The filtered height moves that share of the way to the
    // new one: 5 + (3 - 5) * 0.5 = 4.
    ASSERT_TRUE(controller->move(NxVec3(1.0F, -2.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags, 0.5F));
    EXPECT_NEAR(3.0, controller->getPosition().y, 1e-5);
    // Half way in height at sharpness 0.5; X and Z are not filtered.
    EXPECT_NEAR(4.0, controller->getFilteredPosition().y, 1e-5);
    EXPECT_NEAR(1.0, controller->getFilteredPosition().x, 1e-5);
    // The actor stays until the manager sends it on and the scene steps.
    EXPECT_NEAR(5.0F, controller->getActor()->getGlobalPosition().y, 1e-5F);
    frame();
    EXPECT_NEAR(4.0F, controller->getActor()->getGlobalPosition().y, 1e-4F);
    EXPECT_NEAR(1.0F, controller->getActor()->getGlobalPosition().x, 1e-4F);

    // A teleport moves everything at once.
    ASSERT_TRUE(controller->setPosition(NxExtendedVec3(-3.0, 7.0, 2.0)));
    EXPECT_DOUBLE_EQ(7.0, controller->getFilteredPosition().y);
    EXPECT_NEAR(7.0F, controller->getActor()->getGlobalPosition().y, 1e-5F);
    // A position that is not finite is refused, and the previous one stays in force.
    EXPECT_FALSE(controller->setPosition(NxExtendedVec3(0.0, NAN, 0.0)));
    EXPECT_DOUBLE_EQ(7.0, controller->getPosition().y);
}

TEST_F(PhysicsKitControllerTest, OtherControllersStopAMoveAsTheInteractionFlagSays)
{
    struct Case
    {
        NxCCTInteractionFlag flag;
        bool blocked;
    };
    const Case cases[] = {
        {NXIF_INTERACTION_INCLUDE, true}, {NXIF_INTERACTION_USE_FILTER, true}, {NXIF_INTERACTION_EXCLUDE, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flag);
        HitRecorder hits;
        NxCapsuleController* mover = makeController(NxExtendedVec3(0.0, 5.0, 0.0), &hits);
        NxCapsuleController* other = makeController(NxExtendedVec3(3.0, 5.0, 0.0));
        ASSERT_NE(nullptr, mover);
        ASSERT_NE(nullptr, other);
        // Only the mover's flag changes; the other controller keeps the filter setting from
        // makeController. The outcome therefore depends on the controller that moves.
        mover->setInteraction(c.flag);
        const NxU32 flags = move(*mover, NxVec3(4.0F, 0.0F, 0.0F));
        if (c.blocked)
        {
            EXPECT_EQ(NXCC_COLLISION_SIDES, flags);
            // Both radii count but only one skin: 3.0 - 1.0 - 0.05 = 1.95.
            EXPECT_NEAR(3.0 - 2.0 * kRadius - kSkin, mover->getPosition().x, 5e-3);
            ASSERT_EQ(1U, hits.controllerHits.size());
            EXPECT_EQ(other, hits.controllerHits[0].other);
        }
        else
        {
            EXPECT_EQ(0U, flags);
            EXPECT_NEAR(4.0, mover->getPosition().x, 1e-5);
        }
        manager.releaseController(*mover);
        manager.releaseController(*other);
    }
}

TEST_F(PhysicsKitControllerTest, ActiveGroupsAndTheScenesGroupRulesFilterShapes)
{
    NxActor* wall = staticBox(NxVec3(2.5F, 5.0F, 0.0F), NxVec3(0.5F, 5.0F, 5.0F));
    ASSERT_NE(nullptr, wall);
    wall->getShapes()[0]->setGroup(5);
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 5.0, 0.0));
    ASSERT_NE(nullptr, controller);
    // Group 3 is set on the capsule of the controller's own actor, which makes it the other side
    // of the rule for groups 3 and 5 below.
    controller->getActor()->getShapes()[0]->setGroup(3);

    NxU32 flags = 0;
    // Group 5 is not active: the wall is not there.
    controller->move(NxVec3(0.5F, 0.0F, 0.0F), ~(1u << 5), 0.0F, flags);
    EXPECT_NEAR(0.5, controller->getPosition().x, 1e-5);
    // The scene keeps groups 3 and 5 apart.
    scene->setGroupCollisionFlag(3, 5, false);
    controller->move(NxVec3(0.5F, 0.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags);
    EXPECT_NEAR(1.0, controller->getPosition().x, 1e-5);
    scene->setGroupCollisionFlag(3, 5, true);
    // From x = 1.0 the full move would end at 2.0, but the wall's face is there, so the controller
    // stops at 2.0 - 0.55 = 1.45.
    controller->move(NxVec3(1.0F, 0.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags);
    EXPECT_EQ(NXCC_COLLISION_SIDES, flags);
    EXPECT_NEAR(2.0 - kRadius - kSkin, controller->getPosition().x, 5e-3);
}

TEST_F(PhysicsKitControllerTest, AControllerPlacedInsideAStaticShapeIsPushedOut)
{
    // A wall whose face is the plane x = 2.
    ASSERT_NE(nullptr, staticBox(NxVec3(2.5F, 5.0F, 0.0F), NxVec3(0.5F, 5.0F, 5.0F)));
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 5.0, 0.0));
    ASSERT_NE(nullptr, controller);
    // At x 1.7 the capsule reaches to 2.2, which is 0.2 into the wall. setPosition accepts the
    // overlap; it is the next move that resolves it.
    ASSERT_TRUE(controller->setPosition(NxExtendedVec3(1.7, 5.0, 0.0)));
    move(*controller, NxVec3(0.0F, 0.0F, 0.1F));
    EXPECT_NEAR(2.0 - kRadius - kSkin, controller->getPosition().x, 5e-3);
    // The push out changes X only; the requested motion along the wall is still made in full.
    EXPECT_NEAR(0.1, controller->getPosition().z, 1e-4);
}

TEST_F(PhysicsKitControllerTest, MinimumDistanceAndBadValues)
{
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 5.0, 0.0));
    ASSERT_NE(nullptr, controller);
    // A move shorter than the minimum distance does not move.
    NxU32 flags = 0;
    // A move that is too short still counts as a success. It leaves the position alone and is not
    // one of the errors counted below.
    EXPECT_TRUE(controller->move(NxVec3(0.01F, 0.0F, 0.0F), 0xFFFFFFFFu, 0.1F, flags));
    EXPECT_DOUBLE_EQ(0.0, controller->getPosition().x);

    const size_t moveErrorsBefore = stream.errors.size();
    EXPECT_FALSE(controller->move(NxVec3(NAN, 0.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags));
    // Finite coordinates, but a length a float cannot hold: it would pass
    // through everything.
    EXPECT_FALSE(controller->move(NxVec3(3e19F, 0.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags));
    EXPECT_FALSE(controller->move(NxVec3(2e19F, -2e19F, 0.0F), 0xFFFFFFFFu, 0.0F, flags));
    // Groups masks are not supported: refused, not ignored.
    alignas(8) const unsigned char maskBytes[16] = {};
    EXPECT_FALSE(controller->move(NxVec3(0.1F, 0.0F, 0.0F), 0xFFFFFFFFu, 0.0F, flags, 1.0F,
                                  reinterpret_cast<const NxGroupsMask*>(maskBytes)));
    // One error for each refused move: the NaN, the two oversized displacements and the groups
    // mask.
    EXPECT_EQ(moveErrorsBefore + 4, stream.errors.size());
    EXPECT_DOUBLE_EQ(0.0, controller->getPosition().x);
    EXPECT_DOUBLE_EQ(5.0, controller->getPosition().y);
    EXPECT_FALSE(controller->setRadius(0.0F));
    EXPECT_FALSE(controller->setHeight(INFINITY));
    EXPECT_FLOAT_EQ(kRadius, controller->getRadius());
    EXPECT_TRUE(controller->setRadius(0.25F));
    // A new radius reaches the actor's capsule at once, without a frame.
    EXPECT_FLOAT_EQ(0.25F, controller->getActor()->getShapes()[0]->isCapsule()->getRadius());
    controller->setStepOffset(-1.0F);
    // The setter's effect is checked by reading back: a negative offset leaves the old value in
    // place.
    EXPECT_FLOAT_EQ(kStepOffset, controller->getStepOffset());

    const size_t errorsBefore = stream.errors.size();
    NxCapsuleControllerDesc bad;
    bad.radius = 0.5F;
    bad.height = 0.0F;
    EXPECT_EQ(nullptr, manager.createController(scene, bad));
    // The height is made valid again so that the second refusal can only come from the infinite
    // position.
    bad.height = 1.0F;
    bad.position = NxExtendedVec3(0.0, INFINITY, 0.0);
    EXPECT_EQ(nullptr, manager.createController(scene, bad));
    EXPECT_EQ(errorsBefore + 2, stream.errors.size());
    EXPECT_EQ(1U, manager.getNbControllers());
}
TEST_F(PhysicsKitControllerTest, SlidingDownAFaceTooSteepToStandOnGoesNoFurtherThanTheMotion)
{
    // A floor tilted by half a degree, and a slope limit of 0 degrees: only
    // level ground is walkable, so the floor is too steep and the controller
    // slides down it. The slide never exceeds the motion that was left.
    const float angle = 0.5F / 180.0F * kPi;
    ASSERT_NE(nullptr, staticBox(NxVec3(0.0F, 1.5F, 0.0F), NxVec3(60.0F, 0.5F, 60.0F),
                                 AxisAngle(NxVec3(0.0F, 0.0F, 1.0F), angle)));
    // The floor's top is at about y 2 under the start, and the extra 0.5 leaves a short fall
    // before the landing.
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, 2.0 + kStandingY + 0.5, 0.0), nullptr, 0.0F);
    ASSERT_NE(nullptr, controller);
    ASSERT_EQ(1.0F, controller->getSlopeLimit());
    float travelled = 0.0F;
    for (int i = 0; i < 20; ++i)
    {
        const NxExtendedVec3 before = controller->getPosition();
        const NxU32 flags = move(*controller, NxVec3(0.0F, -0.1F, 0.0F));
        const NxExtendedVec3 after = controller->getPosition();
        ASSERT_TRUE(after.isFinite());
        const double dx = after.x - before.x, dy = after.y - before.y, dz = after.z - before.z;
        EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 0.1 + 1e-4) << i;
        // The fall of 0.5 takes about five moves of 0.1, so by the tenth move the controller has
        // certainly landed and each move must report the floor.
        if (i > 8)
        {
            EXPECT_NE(0U, flags & NXCC_COLLISION_DOWN) << i;
        }
        travelled += static_cast<float>(std::fabs(dx));
    }
    // It slid down the tilt a little (away from the raised side), no more.
    EXPECT_LT(controller->getPosition().x, 0.0);
    // 2.0 is the whole requested motion, 20 * 0.1, so even the summed sideways travel has to stay
    // below it.
    EXPECT_LT(travelled, 2.0F);
    EXPECT_GT(controller->getPosition().y, 2.0);
}

TEST_F(PhysicsKitControllerTest, AReportThatReplacesTheTouchedActorMakesTheMoveSweepAgain)
{
    // A wall whose face is at x = 1.5; the report replaces it by one of the
    // same kind whose face is at x = 2.5 (the allocator may well give the new
    // actor and shape the old addresses: nothing may be taken from the old hit).
    NxActor* wall = staticBox(NxVec3(2.0F, 2.0F, 0.0F), NxVec3(0.5F, 2.0F, 5.0F));
    ASSERT_NE(nullptr, wall);
    NxActor* replacement = nullptr;
    HitRecorder hits;
    std::vector<NxShape*> reported;
    hits.onShape = [&](const NxControllerShapeHit& hit)
    {
        reported.push_back(hit.shape);
        // After the replacement wall is null, so hits on the new wall end here and the exchange
        // happens only once.
        if (&hit.shape->getActor() != wall)
            return;
        // The counter goes up by one for each released actor. It shows that a release took place
        // even when a new object gets the old address.
        const NxU32 releases = scene->getReleaseCount();
        scene->releaseActor(*wall);
        EXPECT_EQ(releases + 1, scene->getReleaseCount());
        wall = nullptr;
        replacement = staticBox(NxVec3(3.0F, 2.0F, 0.0F), NxVec3(0.5F, 2.0F, 5.0F));
    };
    NxCapsuleController* controller = makeController(NxExtendedVec3(0.0, kStandingY, 0.0), &hits);
    ASSERT_NE(nullptr, controller);
    const NxU32 flags = move(*controller, NxVec3(4.0F, -0.01F, 0.0F));
    ASSERT_NE(nullptr, replacement);
    EXPECT_NE(0U, flags & NXCC_COLLISION_SIDES);
    // Stopped at the new wall, which was reported as a shape of its own.
    EXPECT_NEAR(2.5 - kRadius - kSkin, controller->getPosition().x, 5e-3);
    // (Recorded shape addresses of the old wall may name the new one now.)
    bool replacementReported = false;
    for (const NxControllerShapeHit& hit : hits.shapeHits)
    {
        // The position tells the walls apart, since the addresses cannot: hits on the old face lie
        // at x = 1.5, those on the new one at 2.5.
        if (hit.worldPos.x > 2.0)
        {
            EXPECT_FALSE(replacementReported); // once
            replacementReported = true;
            EXPECT_NEAR(2.5, hit.worldPos.x, 5e-3);
            EXPECT_EQ(replacement->getShapes()[0], hit.shape);
        }
    }
    EXPECT_TRUE(replacementReported);

    // Releasing a shape counts as well.
    NxBoxShapeDesc extra;
    extra.dimensions = NxVec3(0.1F, 0.1F, 0.1F);
    NxShape* shape = replacement->createShape(extra);
    ASSERT_NE(nullptr, shape);
    const NxU32 releases = scene->getReleaseCount();
    replacement->releaseShape(*shape);
    EXPECT_EQ(releases + 1, scene->getReleaseCount());
}

// Sizes close to zero, with no skin and no step offset, leave hardly any length to normalise or
// divide by, which is where NaN would first show up.
TEST_F(PhysicsKitControllerTest, TheSmallestCapsuleWithoutSkinMovesWithoutNaN)
{
    NxCapsuleControllerDesc desc;
    desc.position = NxExtendedVec3(0.0, 1.0, 0.0);
    desc.radius = 1e-5F;
    desc.height = 1e-5F;
    desc.skinWidth = 0.0F;
    desc.stepOffset = 0.0F;
    NxController* controller = manager.createController(scene, desc);
    ASSERT_NE(nullptr, controller);
    EXPECT_EQ(NXCC_COLLISION_DOWN, move(*controller, NxVec3(0.5F, -2.0F, 0.0F)));
    walk(*controller, NxVec3(0.1F, -0.01F, 0.1F), 10);
    const NxExtendedVec3& p = controller->getPosition();
    ASSERT_TRUE(p.isFinite());
    ASSERT_TRUE(controller->getFilteredPosition().isFinite());
    EXPECT_NEAR(0.0, p.y, 2e-3);
    // The first move brings up to 0.5 in X and the walk up to 10 * 0.1 = 1.0 more, so passing 1.0
    // shows that the tiny capsule does not get stuck on the ground.
    EXPECT_GT(p.x, 1.0);
    // The frame carries the position into the actor, so that a bad value there would be seen as
    // well.
    frame();
    const NxVec3 actor = controller->getActor()->getGlobalPosition();
    EXPECT_TRUE(std::isfinite(actor.x) && std::isfinite(actor.y) && std::isfinite(actor.z));
}
} // namespace
