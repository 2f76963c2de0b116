// Capsules swept as rays, and wheel shapes: suspension, tire curves, motor,
// brake and steering, and the contact record.

#include <gtest/gtest.h>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Tests/External/PhysicsKit/PhysicsKitTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using namespace PhysicsKitTesting;

// Used as a half turn in rayBody and, halved, as a quarter turn of steering.
const float kPi = 3.14159265358979F;

// Copies each reported pair, so a test can read the contacts after the step that produced them.
// The list is never cleared here: a test that steps twice would find the pairs of both steps in
// it.
class RecordingContacts : public NxUserContactReport
{
public:
    void onContactNotify(NxContactPair& pair, NxU32) override { pairs.push_back(pair); }
    std::vector<NxContactPair> pairs;
};

// Builds grounds, ray bodies and cars in the scene that KitSceneTest sets up. The builders hand a
// failed creation back as null, so the tests assert on the result before using it. wheelDesc reads
// wheelMaterial, which holds the right index only once SetUp has run.
class PhysicsKitWheelTest : public KitSceneTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp only returns from that function. The wrapper stops
        // this one too, before it uses a scene that may not exist.
        ASSERT_NO_FATAL_FAILURE(KitSceneTest::SetUp());
        // The friction-free material wheels use (index 1 here).
        NxMaterialDesc frictionless;
        frictionless.flags = NX_MF_DISABLE_FRICTION;
        NxMaterial* material = scene->createMaterial(frictionless);
        ASSERT_NE(nullptr, material);
        // Read back from the material rather than written as 1, so the wheels still get the right
        // one if the scene numbers its materials differently.
        wheelMaterial = material->getMaterialIndex();
    }
    // A static box whose top face is at y = top.
    NxActor* ground(float top = 0.0F, const NxQuat& rotation = NxQuat())
    {
        NxBoxShapeDesc box;
        // Dimensions are half extents: the box is 100 x 2 x 100. Its centre therefore goes 1 below
        // the wanted top, and a rotation turns the box about that centre.
        box.dimensions = NxVec3(50.0F, 1.0F, 50.0F);
        NxActorDesc desc;
        // The description keeps only the address of the shape description, so box has to live
        // until createActor has returned.
        desc.shapes.push_back(&box);
        desc.globalPose = Pose(NxVec3(0.0F, top - 1.0F, 0.0F), rotation);
        return scene->createActor(desc);
    }

    // A static triangle mesh: a 100 x 100 square at y = 0, facing up.
    NxActor* meshGround()
    {
        if (!NxInitCooking(nullptr, &stream))
            return nullptr;
        const float points[] = {-50, 0, -50, 50, 0, -50, 50, 0, 50, -50, 0, 50};
        // The winding decides which side faces up. For 0, 2, 1 the edges from point 0 are (100, 0,
        // 100) and (100, 0, 0), and their cross product points to +y; 0, 3, 2 gives +y as well.
        // Swapping two indices would turn a triangle to face down.
        const NxU32 triangles[] = {0, 2, 1, 0, 3, 2};
        NxTriangleMeshDesc meshDesc;
        meshDesc.numVertices = 4;
        meshDesc.numTriangles = 2;
        meshDesc.pointStrideBytes = 3 * sizeof(float);
        meshDesc.triangleStrideBytes = 3 * sizeof(NxU32);
        meshDesc.points = points;
        meshDesc.triangles = triangles;
        ByteStream bytes;
        const bool cooked = NxCookTriangleMesh(meshDesc, bytes);
        // Closed before the result is looked at, so a failed cook does not leave the cooking
        // library open.
        NxCloseCooking();
        if (!cooked)
            return nullptr;
        // The mesh is read back from the same stream the cooker has just written, so this must
        // follow a successful cook.
        NxTriangleMesh* mesh = sdk->createTriangleMesh(bytes);
        if (mesh == nullptr)
            return nullptr;
        NxTriangleMeshShapeDesc shape;
        shape.meshData = mesh;
        NxActorDesc desc;
        desc.shapes.push_back(&shape);
        return scene->createActor(desc);
    }

    // A body whose only shape is a swept capsule pointing down: the ray runs
    // from the actor's origin to 1 below it.
    NxActor* rayBody(const NxVec3& position, NxU32 bodyFlags)
    {
        NxCapsuleShapeDesc capsule;
        // Thin enough to count as a line: the resting heights in the tests leave the radius out,
        // being far below their 0.005 tolerance.
        capsule.radius = 1e-5F;
        capsule.height = 1.0F;
        capsule.flags = NX_SWEPT_SHAPE;
        // The capsule is centred on its pose. With height 1 and the centre at -0.5 it spans 0 to
        // -1, and the half turn about x makes its y axis, the sweep direction, point down.
        capsule.localPose = Pose(NxVec3(0.0F, -0.5F, 0.0F), AxisAngle(NxVec3(1.0F, 0.0F, 0.0F), kPi));
        NxBodyDesc body;
        body.mass = 1.0F;
        // Given outright, because a capsule this thin has next to no volume to work an inertia out
        // from.
        body.massSpaceInertia = NxVec3(1.0F, 1.0F, 1.0F);
        body.flags = bodyFlags;
        NxActorDesc desc;
        desc.shapes.push_back(&capsule);
        desc.body = &body;
        desc.globalPose.t = position;
        return scene->createActor(desc);
    }

    // The wheel reaches radius + travel = 0.7 below its own origin; the expected car heights are
    // built on this. The inverse mass of 1/20 stands for a 20 kg wheel, which the spin-up figures
    // rely on.
    NxWheelShapeDesc wheelDesc(const NxVec3& position)
    {
        NxWheelShapeDesc wheel;
        wheel.localPose.t = position;
        wheel.radius = 0.4F;
        wheel.suspensionTravel = 0.3F;
        wheel.suspension = NxSpringDesc(20000.0F, 2000.0F, 0.0F);
        wheel.inverseWheelMass = 1.0F / 20.0F;
        // Both flags make the tire curves take a slip velocity as input instead of a slip ratio or
        // angle.
        wheel.wheelFlags = NX_WF_INPUT_LAT_SLIPVELOCITY | NX_WF_INPUT_LNG_SLIPVELOCITY;
        wheel.materialIndex = wheelMaterial;
        // Only the values and the stiffness are set. The slips keep their defaults of 1 and 2, so
        // the curve peaks at 20000 for slip 1 and is down to 10000 from slip 2 on.
        NxTireFunctionDesc tire;
        tire.extremumValue = 20000.0F;
        tire.asymptoteValue = 10000.0F;
        tire.stiffnessFactor = 1.0F;
        wheel.longitudalTireForceFunction = tire;
        wheel.lateralTireForceFunction = tire;
        return wheel;
    }

    // A 1000 kg box (4 x 1 x 2 half extents... 2 x 0.5 x 1) with a wheel at
    // each corner, 0.3 below the box's centre. Wheels: front 0, 1; rear 2, 3.
    NxActor* car(const NxVec3& position, std::vector<NxWheelShape*>& wheels)
    {
        NxBoxShapeDesc box;
        // Half extents again: the body is 2 wide, 0.5 high and 4 long, with its length along z.
        // Forward is +z, which is why the front corners have positive z.
        box.dimensions = NxVec3(1.0F, 0.25F, 2.0F);
        NxBodyDesc body;
        body.mass = 1000.0F;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = &body;
        desc.globalPose.t = position;
        NxActor* actor = scene->createActor(desc);
        if (actor == nullptr)
            return nullptr;
        const NxVec3 corners[4] = {NxVec3(-0.9F, -0.3F, 1.6F), NxVec3(0.9F, -0.3F, 1.6F), NxVec3(-0.9F, -0.3F, -1.6F),
                                   NxVec3(0.9F, -0.3F, -1.6F)};
        for (const NxVec3& corner : corners)
        {
            NxShape* shape = actor->createShape(wheelDesc(corner));
            // A wheel that could not be made is entered as null, which keeps the indices matched
            // to the corners: 0 and 1 in front, 2 and 3 behind.
            wheels.push_back(shape != nullptr ? shape->isWheel() : nullptr);
        }
        // Run after the wheels are attached, with no density and a total of 1000 kg. The mass and
        // its centre are thus worked out with all five shapes present, which
        // WheelsTakeNoPartInMass depends on.
        actor->updateMassFromShapes(0.0F, 1000.0F);
        return actor;
    }

    NxMaterialIndex wheelMaterial = 0;
};

// ---------------------------------------------------------------------------
// Swept capsules

TEST_F(PhysicsKitWheelTest, ABodyRestsOnTheEndOfItsRay)
{
    ASSERT_NE(nullptr, ground());
    NxActor* body = rayBody(NxVec3(0.0F, 1.5F, 0.0F), NX_BF_FROZEN_ROT);
    ASSERT_NE(nullptr, body);
    // The flag must survive creation, since it is what makes the capsule act as a ray.
    EXPECT_EQ(NX_SWEPT_SHAPE, body->getShapes()[0]->isCapsule()->getCapsuleFlags());
    step(150);
    // The ray is 1 long: the body stands 1 above the ground (less the skin
    // width resting contacts keep), and stays.
    const float standing = 1.0F - sdk->getParameter(NX_SKIN_WIDTH);
    EXPECT_NEAR(standing, body->getGlobalPosition().y, 0.005F);
    EXPECT_NEAR(0.0F, body->getLinearVelocity().y, 0.05F);
    // A second look after more steps catches a body that only passes through the right height or
    // sinks slowly.
    step(50);
    EXPECT_NEAR(standing, body->getGlobalPosition().y, 0.005F);
}

TEST_F(PhysicsKitWheelTest, RaysAndWheelsStandOnTriangleMeshes)
{
    NxActor* floor = meshGround();
    ASSERT_NE(nullptr, floor);
    NxActor* body = rayBody(NxVec3(0.0F, 1.5F, 0.0F), NX_BF_FROZEN_ROT);
    ASSERT_NE(nullptr, body);
    std::vector<NxWheelShape*> wheels;
    // Set 10 to the side, so car and ray body share the mesh without touching each other.
    NxActor* carBody = car(NxVec3(10.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, carBody);
    step(150);
    EXPECT_NEAR(1.0F - sdk->getParameter(NX_SKIN_WIDTH), body->getGlobalPosition().y, 0.005F);
    NxWheelContactData contact;
    // getContact returns the shape the wheel stands on, so this also tells that the mesh was hit
    // and not something else.
    ASSERT_EQ(floor->getShapes()[0], wheels[0]->getContact(contact));
    ExpectNear(NxVec3(0.0F, 1.0F, 0.0F), contact.contactNormal, 1e-4F);
    EXPECT_NEAR(0.0F, contact.contactPoint.y, 1e-4F);
    // The same balance as on a box: 2452.5 N on a 20000 N/m spring is 0.1226 of travel, so the
    // centre rests at about 0.877.
    EXPECT_NEAR(1.0F - 1000.0F * 9.81F / 4.0F / 20000.0F, carBody->getGlobalPosition().y, 0.02F);
}

TEST_F(PhysicsKitWheelTest, TheRayKeepsItsLengthAcrossResizes)
{
    ASSERT_NE(nullptr, ground());
    NxActor* body = rayBody(NxVec3(0.0F, 1.5F, 0.0F), NX_BF_FROZEN_ROT);
    ASSERT_NE(nullptr, body);
    NxCapsuleShape* capsule = body->getShapes()[0]->isCapsule();
    // Longer by 1 at both ends (the pose stays at the middle).
    capsule->setHeight(3.0F);
    // Setting the radius to the value it already has checks that this setter, like setHeight,
    // leaves the swept flag alone.
    capsule->setRadius(1e-5F);
    EXPECT_EQ(NX_SWEPT_SHAPE, capsule->getCapsuleFlags());
    // The centre stays at -0.5, so a height of 3 reaches from 1 above the actor's origin to 2
    // below it. Starting at 2.5 leaves the end 0.5 above the ground, and the body should come to
    // rest near 2.
    body->setGlobalPosition(NxVec3(0.0F, 2.5F, 0.0F));
    step(150);
    EXPECT_NEAR(2.0F - sdk->getParameter(NX_SKIN_WIDTH), body->getGlobalPosition().y, 0.005F);
}

TEST_F(PhysicsKitWheelTest, TheContactSitsWhereTheRayEntersNotAtTheNearestFace)
{
    // The ray's end lies 0.3 below the top and only 0.1 inside the side
    // face: a thin capsule would be pushed out sideways, the ray is pushed up.
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(1.0F, 1.0F, 1.0F);
    NxActorDesc groundDesc;
    groundDesc.shapes.push_back(&box);
    groundDesc.globalPose.t = NxVec3(0.0F, -1.0F, 0.0F);
    NxActor* block = scene->createActor(groundDesc);
    ASSERT_NE(nullptr, block);
    // Without gravity or rotation, whatever motion the body has after the step comes from the
    // contact alone.
    NxActor* body = rayBody(NxVec3(0.9F, 0.7F, 0.0F), NX_BF_DISABLE_GRAVITY | NX_BF_FROZEN_ROT);
    ASSERT_NE(nullptr, body);

    RecordingContacts report;
    scene->setUserContactReport(&report);
    // Both actors are in group 0, so the flags are set for that group against itself. They and the
    // report must be in place before the step, or it would record nothing.
    scene->setActorGroupPairFlags(0, 0, NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH);
    step();
    ASSERT_EQ(1U, report.pairs.size());
    const NxContactPair& pair = report.pairs[0];
    ASSERT_EQ(1U, pair.stream.size());
    ASSERT_EQ(1U, pair.stream[0].patches.size());
    const NxContactPatch& patch = pair.stream[0].patches[0];
    // From actor 0 towards actor 1: up when the block comes first.
    const float sign = pair.actors[0] == block ? 1.0F : -1.0F;
    ExpectNear(NxVec3(0.0F, sign, 0.0F), patch.normal, 1e-3F);
    ASSERT_EQ(1U, patch.points.size());
    EXPECT_NEAR(0.9F, patch.points[0].x, 0.02F);
    // Pushed up, not sideways.
    EXPECT_GT(body->getGlobalPosition().y, 0.7F);
    // The tight tolerance matters: even a small push out through the side face, only 0.1 away,
    // would show up in x.
    EXPECT_NEAR(0.9F, body->getGlobalPosition().x, 1e-5F);
    EXPECT_NEAR(0.0F, body->getLinearVelocity().x, 1e-5F);
}

TEST_F(PhysicsKitWheelTest, TwoRaysPassThroughEachOther)
{
    // The rays overlap from the start: this one covers y from 0 to -1, the other 0.5 to -0.5, on
    // the same vertical line.
    NxActor* lower = rayBody(NxVec3(0.0F, 0.0F, 0.0F), NX_BF_DISABLE_GRAVITY);
    NxActor* upper = rayBody(NxVec3(0.0F, 0.5F, 0.0F), NX_BF_DISABLE_GRAVITY);
    ASSERT_NE(nullptr, lower);
    ASSERT_NE(nullptr, upper);
    upper->setLinearVelocity(NxVec3(0.0F, -1.0F, 0.0F));
    step(50);
    // Fifty steps at -1 m/s are one second of travel, from 0.5 to -0.5. Any contact would have
    // slowed the upper body or moved the lower one.
    EXPECT_NEAR(-0.5F, upper->getGlobalPosition().y, 1e-3F);
    EXPECT_NEAR(0.0F, lower->getGlobalPosition().y, 1e-5F);
}

// ---------------------------------------------------------------------------
// Tire curves and wheel values

TEST(PhysicsKitTireFunctionTest, CurveRisesToTheExtremumAndSettlesOnTheAsymptote)
{
    // stiffnessFactor keeps its large default while the expected values below are plain curve
    // values: hermiteEval does not apply that factor.
    NxTireFunctionDesc curve;
    curve.extremumSlip = 1.0F;
    curve.extremumValue = 20.0F;
    curve.asymptoteSlip = 3.0F;
    curve.asymptoteValue = 10.0F;
    struct Case
    {
        float slip;
        float value;
    };
    // The rise follows 20 x s x (1.5 - s²/2), which gives 13.75 at s = 0.5 and levels out at the
    // peak. Slip 2 lies halfway between 1 and 3 and gives the mean of 20 and 10. A slip of -1
    // gives the same value as +1, so the curve yields a size and no direction. Past slip 3 it
    // stays flat.
    const Case cases[] = {{0.0F, 0.0F},  {0.5F, 20.0F * 0.5F * (1.5F - 0.125F)},
                          {1.0F, 20.0F}, {-1.0F, 20.0F},
                          {2.0F, 15.0F}, {3.0F, 10.0F},
                          {50.0F, 10.0F}};
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, curve.hermiteEval(c.slip), 1e-4F) << "slip " << c.slip;
    // Rising all the way to the extremum, falling after it.
    float last = 0.0F;
    for (float slip = 0.05F; slip <= 1.0F; slip += 0.05F)
    {
        EXPECT_GE(curve.hermiteEval(slip), last);
        last = curve.hermiteEval(slip);
    }
    NxTireFunctionDesc defaults;
    EXPECT_FLOAT_EQ(1.0F, defaults.extremumSlip);
    EXPECT_FLOAT_EQ(0.02F, defaults.extremumValue);
    EXPECT_FLOAT_EQ(2.0F, defaults.asymptoteSlip);
    EXPECT_FLOAT_EQ(0.01F, defaults.asymptoteValue);
    EXPECT_FLOAT_EQ(1000000.0F, defaults.stiffnessFactor);
    EXPECT_TRUE(defaults.isValid());
    // NaN fails every comparison, so a check such as "value < 0" would let it pass; isValid has to
    // catch it by other means.
    defaults.asymptoteValue = NAN;
    EXPECT_FALSE(defaults.isValid());
}

TEST_F(PhysicsKitWheelTest, WheelValuesOutsideTheirRangeAreRefused)
{
    NxActor* body = nullptr;
    {
        // The descriptions go out of scope with this block, and the actor is used long after it.
        NxBoxShapeDesc box;
        NxBodyDesc bodyDesc;
        bodyDesc.mass = 1.0F;
        NxActorDesc desc;
        desc.shapes.push_back(&box);
        desc.body = &bodyDesc;
        body = scene->createActor(desc);
    }
    ASSERT_NE(nullptr, body);
    NxWheelShapeDesc defaults;
    EXPECT_EQ(NX_SHAPE_WHEEL, defaults.type);
    EXPECT_FLOAT_EQ(1.0F, defaults.radius);
    EXPECT_FLOAT_EQ(1.0F, defaults.suspensionTravel);
    EXPECT_FLOAT_EQ(1.0F, defaults.inverseWheelMass);
    EXPECT_EQ(0U, defaults.wheelFlags);
    // An untouched default description has to be good enough to make a wheel.
    NxShape* shape = body->createShape(defaults);
    ASSERT_NE(nullptr, shape);
    NxWheelShape* wheel = shape->isWheel();
    ASSERT_NE(nullptr, wheel);
    EXPECT_EQ(NX_SHAPE_WHEEL, wheel->getType());
    EXPECT_FLOAT_EQ(0.0F, wheel->getMotorTorque());
    EXPECT_FLOAT_EQ(0.0F, wheel->getBrakeTorque());
    EXPECT_FLOAT_EQ(0.0F, wheel->getSteerAngle());
    EXPECT_FLOAT_EQ(0.0F, wheel->getAxleSpeed());

    // Cleared so that the count below covers only the setters: eleven bad calls, each leaving one
    // error.
    stream.errors.clear();
    wheel->setRadius(-1.0F);
    wheel->setRadius(NAN);
    wheel->setSuspensionTravel(INFINITY);
    wheel->setInverseWheelMass(-0.5F);
    wheel->setBrakeTorque(NAN);
    wheel->setMotorTorque(NAN);
    wheel->setSteerAngle(INFINITY);
    wheel->setAxleSpeed(NAN);
    // Only the spring is NaN; the other members keep their defaults, and one bad member is enough
    // to refuse the whole description.
    wheel->setSuspension(NxSpringDesc(NAN));
    NxTireFunctionDesc bad;
    bad.stiffnessFactor = INFINITY;
    wheel->setLateralTireForceFunction(bad);
    wheel->setLongitudalTireForceFunction(bad);
    EXPECT_EQ(11U, stream.errors.size());
    EXPECT_FLOAT_EQ(1.0F, wheel->getRadius());
    EXPECT_FLOAT_EQ(1.0F, wheel->getSuspensionTravel());
    EXPECT_FLOAT_EQ(1.0F, wheel->getInverseWheelMass());
    EXPECT_FLOAT_EQ(0.0F, wheel->getBrakeTorque());
    // A refused tire function leaves the earlier one in place as a whole, here the default with
    // its stiffness of 1000000.
    EXPECT_FLOAT_EQ(1000000.0F, wheel->getLateralTireForceFunction().stiffnessFactor);

    // A negative brake torque brakes with none, without a report.
    stream.errors.clear();
    // Set to 50 first, so the 0 read back shows that a negative value is stored as none. If the
    // call were merely ignored, 50 would remain.
    wheel->setBrakeTorque(50.0F);
    wheel->setBrakeTorque(-10.0F);
    EXPECT_EQ(0.0F, wheel->getBrakeTorque());
    EXPECT_TRUE(stream.errors.empty());
    // Creation has to treat a negative brake torque as the setter does, not refuse the description
    // as it does for a NaN radius.
    NxWheelShapeDesc negativeBrake;
    negativeBrake.brakeTorque = -1.0F;
    NxShape* braked = body->createShape(negativeBrake);
    ASSERT_NE(nullptr, braked);
    EXPECT_EQ(0.0F, braked->isWheel()->getBrakeTorque());
    EXPECT_TRUE(stream.errors.empty());

    wheel->setSteerAngle(kPi * 0.5F);
    EXPECT_FLOAT_EQ(kPi * 0.5F, wheel->getSteerAngle());
    // Spring, damper and target value, in that order.
    wheel->setSuspension(NxSpringDesc(3.0F, 4.0F, 0.5F));
    EXPECT_FLOAT_EQ(4.0F, wheel->getSuspension().damper);

    // A description with a bad value makes no shape.
    NxWheelShapeDesc refused;
    refused.radius = NAN;
    EXPECT_EQ(nullptr, body->createShape(refused));
}

TEST_F(PhysicsKitWheelTest, WheelsTakeNoPartInMass)
{
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 5.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    // The wheels hang 0.3 below the centre, so any mass counted for them would pull this point
    // below zero.
    ExpectNear(NxVec3(0.0F, 0.0F, 0.0F), body->getCMassLocalPosition(), 1e-5F);
    EXPECT_FLOAT_EQ(1000.0F, body->getMass());
    // Filled with ones beforehand, so a zero afterwards was written by the call and not left over.
    double inertia[3] = {1.0, 1.0, 1.0};
    wheels[0]->getUnitDensityInertiaDouble(inertia);
    EXPECT_EQ(0.0, inertia[0]);
    EXPECT_EQ(0.0F, wheels[0]->getVolume());
}

// ---------------------------------------------------------------------------
// Driving

TEST_F(PhysicsKitWheelTest, ACarSettlesOnItsSuspension)
{
    NxActor* floor = ground();
    ASSERT_NE(nullptr, floor);
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    // Awake until the springs have settled.
    body->setSleepLinearVelocity(1e-4F);
    body->setSleepAngularVelocity(1e-4F);
    step(200);
    // Each spring carries a quarter of the weight: 20000 x c = 2452.5.
    const float compression = 1000.0F * 9.81F / 4.0F / 20000.0F;
    // The wheel origin hangs 0.3 below the centre; wheel + travel reach 0.7.
    EXPECT_NEAR(0.3F + 0.7F - compression, body->getGlobalPosition().y, 0.01F);
    EXPECT_NEAR(0.0F, body->getLinearVelocity().magnitude(), 0.01F);
    for (NxWheelShape* wheel : wheels)
    {
        NxWheelContactData contact;
        ASSERT_EQ(floor->getShapes()[0], wheel->getContact(contact));
        ExpectNear(NxVec3(0.0F, 1.0F, 0.0F), contact.contactNormal, 1e-4F);
        EXPECT_NEAR(0.0F, contact.contactPoint.y, 1e-3F);
        // The four contact forces together hold up the 9810 N of the car; the tolerance is about
        // one percent.
        EXPECT_NEAR(2452.5F, contact.contactForce, 25.0F);
        ExpectNear(NxVec3(0.0F, 0.0F, 1.0F), contact.longitudalDirection, 1e-3F);
        ExpectNear(NxVec3(1.0F, 0.0F, 0.0F), contact.lateralDirection, 1e-3F);
        EXPECT_NEAR(0.0F, contact.longitudalDirection.dot(contact.lateralDirection), 1e-5F);
        // This is the material of the ground, index 0, not the one given to the wheel.
        EXPECT_EQ(0, contact.otherShapeMaterialIndex);
    }
    // The resting car may sleep; its wheels keep their contact.
    body->setSleepLinearVelocity(-1.0F);
    // Takes back the tiny thresholds set above, under which the car was meant to stay awake. Now
    // it has to be asleep within 200 steps.
    body->setSleepAngularVelocity(-1.0F);
    step(200);
    EXPECT_TRUE(body->isSleeping());
    NxWheelContactData contact;
    EXPECT_NE(nullptr, wheels[0]->getContact(contact));
}

TEST_F(PhysicsKitWheelTest, MotorTorqueDrivesForwardAndTheBrakeStops)
{
    ASSERT_NE(nullptr, ground());
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    // Lets the springs take up the weight first, so the drive is measured from a settled car.
    step(50);
    const NxVec3 start = body->getGlobalPosition();
    wheels[2]->setMotorTorque(400.0F);
    wheels[3]->setMotorTorque(400.0F);
    // The car may have dozed off while settling. Waking it here means the test does not depend on
    // setMotorTorque doing so.
    body->wakeUp();
    step(100);
    const NxVec3 driven = body->getGlobalPosition();
    const float speed = body->getLinearVelocity().z;
    // 800 N·m over 0.4 m pushes 2000 N: about 2 m/s² on 1000 kg.
    EXPECT_GT(driven.z - start.z, 2.0F);
    // 100 steps are 2 s, so 2 m/s² gives 4 m/s. Spinning up four wheels of 1.6 kg m² acts like 40
    // kg more at the rim, which brings it nearer 3.85; the tolerance covers that.
    EXPECT_NEAR(4.0F, speed, 0.6F);
    EXPECT_NEAR(0.0F, driven.x - start.x, 0.05F);
    // Rolling without much slip: the rim keeps pace with the ground.
    EXPECT_NEAR(speed / 0.4F, wheels[2]->getAxleSpeed(), 0.5F);
    // Wheel 0 has no motor. It turns only because the ground drags it round through its tire.
    EXPECT_NEAR(speed / 0.4F, wheels[0]->getAxleSpeed(), 0.5F);
    NxWheelContactData contact;
    ASSERT_NE(nullptr, wheels[2]->getContact(contact));
    // A driven wheel needs its rim to run slightly faster than the ground for the tire to push
    // forward, hence the positive slip.
    EXPECT_GT(contact.longitudalSlip, 0.0F);

    for (NxWheelShape* wheel : wheels)
    {
        // The motor goes off first, or it would work against the brake. 3000 N·m over 0.4 m is
        // 7500 N for each wheel, below the 20000 peak of the tire curve, so 4 m/s is gone well
        // within the 100 steps.
        wheel->setMotorTorque(0.0F);
        wheel->setBrakeTorque(3000.0F);
    }
    step(100);
    EXPECT_NEAR(0.0F, body->getLinearVelocity().magnitude(), 0.05F);
    EXPECT_NEAR(0.0F, wheels[0]->getAxleSpeed(), 0.05F);
    // Stopped short: braking took less road than the drive.
    EXPECT_LT(body->getGlobalPosition().z - driven.z, driven.z - start.z + 2.0F);
}

TEST_F(PhysicsKitWheelTest, SteeringTurnsTheRollingDirection)
{
    ASSERT_NE(nullptr, ground());
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    step(50);
    wheels[0]->setSteerAngle(kPi * 0.5F);
    body->wakeUp();
    // One step is enough to refresh the contact record with the new angle.
    step(1);
    NxWheelContactData contact;
    ASSERT_NE(nullptr, wheels[0]->getContact(contact));
    // A quarter turn takes the rolling direction from +z to +x and the lateral one from +x to -z,
    // so a positive angle steers towards +x.
    ExpectNear(NxVec3(1.0F, 0.0F, 0.0F), contact.longitudalDirection, 1e-3F);
    ExpectNear(NxVec3(0.0F, 0.0F, -1.0F), contact.lateralDirection, 1e-3F);

    // A moderate turn makes a driving car yaw towards +x.
    wheels[0]->setSteerAngle(0.3F);
    wheels[1]->setSteerAngle(0.3F);
    wheels[2]->setMotorTorque(400.0F);
    wheels[3]->setMotorTorque(400.0F);
    step(150);
    EXPECT_GT(body->getGlobalPosition().x, 0.5F);
    EXPECT_GT(body->getLinearVelocity().x, 0.0F);
}

TEST_F(PhysicsKitWheelTest, AWheelInTheAirHasNoContactAndSpinsFreely)
{
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 50.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    // There is no ground in this scene; without gravity the car simply hangs where it is.
    body->raiseBodyFlag(NX_BF_DISABLE_GRAVITY);
    // A body at rest falls asleep, and so do its wheels.
    body->wakeUp(100.0F);
    NxWheelContactData contact;
    // A marker value: when there is no contact, getContact has to leave the caller's record as it
    // was.
    contact.contactForce = 123.0F;
    wheels[0]->setMotorTorque(16.0F);
    step(10);
    EXPECT_EQ(nullptr, wheels[0]->getContact(contact));
    EXPECT_FLOAT_EQ(123.0F, contact.contactForce);
    // I = m r^2 / 2 = 20 x 0.16 / 2 = 1.6: 10 rad/s^2.
    EXPECT_NEAR(2.0F, wheels[0]->getAxleSpeed(), 1e-3F);
    wheels[0]->setMotorTorque(0.0F);
    wheels[0]->setBrakeTorque(8.0F);
    step(2);
    // 8 N·m on 1.6 kg m² slows the wheel by 5 rad/s², so two steps take 0.2 off the 2.0.
    EXPECT_NEAR(1.8F, wheels[0]->getAxleSpeed(), 1e-3F);
    step(50);
    // The remaining 1.8 rad/s lasts 0.36 s, or 18 steps. After that the brake must hold the wheel
    // at exactly zero and not drive it backwards.
    EXPECT_EQ(0.0F, wheels[0]->getAxleSpeed());
}

TEST_F(PhysicsKitWheelTest, AReleasedGroundIsForgottenByTheWheels)
{
    NxActor* floor = ground();
    ASSERT_NE(nullptr, floor);
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    step(20);
    NxWheelContactData contact;
    ASSERT_NE(nullptr, wheels[0]->getContact(contact));
    scene->releaseActor(*floor);
    // Asked before any further step: the release itself has to drop the contact, or the wheel
    // would hand out a shape that is gone.
    EXPECT_EQ(nullptr, wheels[0]->getContact(contact));
    step(5);
    EXPECT_EQ(nullptr, wheels[3]->getContact(contact));
}

// Bullet cannot wake a body for its wheels (they touch nothing): the wheels
// must notice their ground going, moving away or coming closer.
TEST_F(PhysicsKitWheelTest, ASleepingCarWakesWhenItsGroundGoesOrMoves)
{
    enum Change
    {
        kReleased,
        kMovedAway,
        kLowered
    };
    for (const Change change : {kReleased, kMovedAway, kLowered})
    {
        // Names the round in a failure message, since the three share every assertion.
        SCOPED_TRACE(static_cast<int>(change));
        NxActor* floor = ground();
        ASSERT_NE(nullptr, floor);
        std::vector<NxWheelShape*> wheels;
        NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
        ASSERT_NE(nullptr, body);
        // The limit of 600 steps turns a car that never sleeps into a failed assertion instead of
        // an endless loop.
        for (int i = 0; i < 600 && !body->isSleeping(); ++i)
            step();
        ASSERT_TRUE(body->isSleeping());
        const float resting = body->getGlobalPosition().y;
        // Asleep and unchanged, it stays asleep.
        step(5);
        // The control case: without it, a car that wakes for no reason would pass the checks
        // below.
        ASSERT_TRUE(body->isSleeping());

        switch (change)
        {
        case kReleased: scene->releaseActor(*floor); break;
        // The height is unchanged, but the box now covers x from 150 to 250, far from the car.
        case kMovedAway: floor->setGlobalPosition(NxVec3(200.0F, -1.0F, 0.0F)); break;
        // Lowered by 0.05, less than the 0.1226 the springs are pressed in. The wheels never lose
        // the ground; they only carry less, and that alone has to wake the car.
        case kLowered: floor->setGlobalPosition(NxVec3(0.0F, -1.05F, 0.0F)); break;
        }
        step(5);
        EXPECT_FALSE(body->isSleeping());
        EXPECT_LT(body->getLinearVelocity().y, -0.05F);
        if (change == kLowered)
        {
            step(150);
            EXPECT_NEAR(resting - 0.05F, body->getGlobalPosition().y, 0.01F);
            NxWheelContactData contact;
            EXPECT_EQ(floor->getShapes()[0], wheels[0]->getContact(contact));
        }
        else
        {
            step(20);
            // With no ground it falls freely: 25 steps are half a second, or about 1.2 m, well
            // past the 0.3 asked for.
            EXPECT_LT(body->getGlobalPosition().y, resting - 0.3F);
            NxWheelContactData contact;
            EXPECT_EQ(nullptr, wheels[0]->getContact(contact));
        }
        // The rounds share one scene, so each removes its car and ground. In the first round the
        // ground has already been released and its pointer must not be used again.
        scene->releaseActor(*body);
        if (change != kReleased)
            scene->releaseActor(*floor);
    }
    EXPECT_TRUE(stream.errors.empty());
}

TEST_F(PhysicsKitWheelTest, AKinematicPlatformCarriesTheCarSideways)
{
    NxBoxShapeDesc box;
    box.dimensions = NxVec3(50.0F, 1.0F, 50.0F);
    NxBodyDesc platformBody;
    platformBody.mass = 1.0F;
    // A kinematic body goes where it is told and takes no push from contacts, while the things on
    // it still feel its motion.
    platformBody.flags = NX_BF_KINEMATIC;
    NxActorDesc platformDesc;
    platformDesc.shapes.push_back(&box);
    platformDesc.body = &platformBody;
    platformDesc.globalPose.t = NxVec3(0.0F, -1.0F, 0.0F);
    NxActor* platform = scene->createActor(platformDesc);
    ASSERT_NE(nullptr, platform);
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    for (int i = 0; i < 600 && !body->isSleeping(); ++i)
        step();
    // Starting asleep is part of the test: the moving platform has to wake the car.
    ASSERT_TRUE(body->isSleeping());

    // Across the car's rolling direction, at 1 m/s: the tires grip the
    // moving ground (and its motion wakes the car).
    NxVec3 position = platform->getGlobalPosition();
    for (int i = 0; i < 100; ++i)
    {
        position.x += 1.0F * kStep;
        // A move, unlike setGlobalPosition, gives the platform a velocity for the step, and the
        // tires need that velocity to pull the car along.
        platform->moveGlobalPosition(position);
        step();
    }
    EXPECT_FALSE(body->isSleeping());
    EXPECT_NEAR(1.0F, body->getLinearVelocity().x, 0.1F);
    // The platform travels 2 m in 100 steps. The car lags while the tires bring it up to speed, so
    // less is asked of it.
    EXPECT_GT(body->getGlobalPosition().x, 1.5F);
    NxWheelContactData contact;
    ASSERT_EQ(platform->getShapes()[0], wheels[0]->getContact(contact));
    // A platform is held, not pushed.
    EXPECT_NEAR(position.y, platform->getGlobalPosition().y, 1e-5F);
}

TEST_F(PhysicsKitWheelTest, GroupsTheWheelMayNotCollideWithAreNotStoodOn)
{
    NxActor* floor = ground();
    ASSERT_NE(nullptr, floor);
    floor->getShapes()[0]->setGroup(3);
    scene->setGroupCollisionFlag(0, 3, false);
    std::vector<NxWheelShape*> wheels;
    NxActor* body = car(NxVec3(0.0F, 1.0F, 0.0F), wheels);
    ASSERT_NE(nullptr, body);
    // The box leaves group 0, so the flag between groups 0 and 3 concerns only the wheels, which
    // stay in group 0.
    body->getShapes()[0]->setGroup(5);
    step(5);
    NxWheelContactData contact;
    // In five steps the car has dropped about 0.06 from the height where the wheels just touch.
    // The ground is within reach, so only the group flag can explain the missing contact.
    EXPECT_EQ(nullptr, wheels[0]->getContact(contact));
    scene->setGroupCollisionFlag(0, 3, true);
    step(1);
    EXPECT_NE(nullptr, wheels[0]->getContact(contact));
}

TEST_F(PhysicsKitWheelTest, AWheelPushesADynamicGroundDown)
{
    // A light plank held by nothing but gravity-free space: the car's
    // wheels press it down.
    NxBoxShapeDesc plank;
    plank.dimensions = NxVec3(5.0F, 0.1F, 5.0F);
    NxBodyDesc plankBody;
    plankBody.mass = 100.0F;
    plankBody.flags = NX_BF_DISABLE_GRAVITY | NX_BF_FROZEN_ROT;
    NxActorDesc plankDesc;
    plankDesc.shapes.push_back(&plank);
    plankDesc.body = &plankBody;
    // Puts the top of the plank at y = 0, since its half height is 0.1.
    plankDesc.globalPose.t = NxVec3(0.0F, -0.1F, 0.0F);
    NxActor* floor = scene->createActor(plankDesc);
    ASSERT_NE(nullptr, floor);
    floor->updateMassFromShapes(0.0F, 100.0F);
    std::vector<NxWheelShape*> wheels;
    // At 0.95 the springs start pressed in by 0.05, about 1000 N a wheel, so the plank is pushed
    // from the first step on.
    ASSERT_NE(nullptr, car(NxVec3(0.0F, 0.95F, 0.0F), wheels));
    step(10);
    // The plank feels no gravity, so a downward speed can only come from the wheels pressing back
    // on what carries them.
    EXPECT_LT(floor->getLinearVelocity().y, -0.1F);
}
} // namespace
