/*
 * Checks wheel colliders at two levels, first against the physics kit's wheel shape and then
 * through a simulated four-wheel car. Values go in through the component and are read off the kit
 * shape, or the other way round, which shows what the component stores, what it passes on to the
 * live shape and what exists in the shape alone. Forced re-creation, deactivation and a
 * serialization round trip then show what outlives a shape. A kit pointer is good until its shape
 * is replaced, so it has to be fetched again after each of those. The driving cases share the
 * fixture's floor and car, and let the suspension settle before they apply torque or steering.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Dynamics/DynamicsTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Gives the exact bit pattern, for comparisons where even the last bit of rounding matters. The
// memcpy avoids the aliasing trouble a pointer cast would bring.
std::uint32_t FloatBits(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Null both without a shape and when the shape is not a wheel, so callers assert on it before use.
// The pointer belongs to the collider and goes stale once the shape is rebuilt.
NxWheelShape* KitWheel(WheelCollider& wheel)
{
    return wheel.GetShape() != nullptr ? wheel.GetShape()->isWheel() : nullptr;
}

// All five arguments are floats in the order of the struct's fields, so a swapped pair compiles
// silently and ends up in the wrong field.
WheelFrictionCurve Curve(float extremumSlip, float extremumValue, float asymptoteSlip, float asymptoteValue,
                         float stiffness)
{
    WheelFrictionCurve curve;
    curve.extremumSlip = extremumSlip;
    curve.extremumValue = extremumValue;
    curve.asymptoteSlip = asymptoteSlip;
    curve.asymptoteValue = asymptoteValue;
    curve.stiffnessFactor = stiffness;
    return curve;
}

// Common scenery for the wheel tests. GoogleTest builds a new fixture for each test, so the
// objects in the scope are not shared between tests.
class WheelColliderTest : public ::testing::Test
{
protected:
    // A static floor whose top is at y = 0.
    BoxCollider& MakeGround()
    {
        // The box is 1 high and centred at -0.5, which puts its top at -0.5 + 0.5 = 0. Its 200 by
        // 200 sides leave 100 of floor in each direction from the origin for the driving tests.
        Torvu::GameObject& ground = scope.Make("ground", {ClassID(BoxCollider)}, Vector3f(0, -0.5F, 0));
        BoxCollider& box = *ground.QueryComponent<BoxCollider>();
        box.SetSize(Vector3f(200, 1, 200));
        return box;
    }

    // A 1000 kg body (2 x 0.5 x 4 box) with a wheel at each corner, 0.3
    // below the body's centre: front wheels 0 and 1, rear 2 and 3.
    Torvu::GameObject& MakeCar(const Vector3f& position, std::vector<WheelCollider*>& wheels)
    {
        // Placed at y = 1, the car has its wheel centres at 0.7. That equals suspension distance
        // 0.3 plus radius 0.4, so fully extended wheels just reach a floor at 0 and the car
        // settles from there.
        Torvu::GameObject& car = scope.Make("car", {ClassID(Rigidbody), ClassID(BoxCollider)}, position);
        car.QueryComponent<Rigidbody>()->SetMass(1000.0F);
        car.QueryComponent<BoxCollider>()->SetSize(Vector3f(2, 0.5F, 4));
        const Vector3f corners[] = {Vector3f(-0.9F, -0.3F, 1.6F), Vector3f(0.9F, -0.3F, 1.6F),
                                    Vector3f(-0.9F, -0.3F, -1.6F), Vector3f(0.9F, -0.3F, -1.6F)};
        // At a gravity of 9.81 each wheel carries about 1000 * 9.81 / 4 = 2450, which a spring of
        // 20000 balances with roughly 0.12 of compression, well inside the 0.3 of travel. A much
        // softer spring would bottom out.
        JointSpring spring;
        spring.spring = 20000.0F;
        spring.damper = 2000.0F;
        for (const Vector3f& corner : corners)
        {
            // The wheels are children of the car and have no Rigidbody of their own; they act on
            // the car's body. The order of the corners fixes the indices the tests use for front
            // and rear.
            Torvu::GameObject& go = scope.Make("wheel", {ClassID(WheelCollider)}, corner, &TransformOf(car));
            WheelCollider& wheel = ComponentOf<WheelCollider>(go);
            wheel.SetRadius(0.4F);
            wheel.SetSuspensionDistance(0.3F);
            wheel.SetSuspensionSpring(spring);
            wheel.SetMass(20.0F);
            wheels.push_back(&wheel);
        }
        return car;
    }

    PhysicsObjectScope scope;
};

// ---------------------------------------------------------------------------
// The kit shape

TEST_F(WheelColliderTest, ShapeUsesTheFrictionFreeMaterialSlipVelocitiesAndIsNeverATrigger)
{
    Torvu::GameObject& go = scope.Make("wheel", {ClassID(WheelCollider)});
    WheelCollider& wheel = ComponentOf<WheelCollider>(go);
    NxWheelShape* shape = KitWheel(wheel);
    ASSERT_NE(nullptr, shape);
    EXPECT_EQ(2, shape->getMaterial());
    // An exact comparison: 6 is 2 | 4, so those two bits are set and no other flag may be.
    EXPECT_EQ(6U, shape->getWheelFlags());
    EXPECT_FALSE(shape->isTrigger());
    // The back pointer leads from a kit shape to the component that owns it.
    EXPECT_EQ(wheel.GetShape()->userData, &wheel);
    // Reset's values.
    EXPECT_FLOAT_EQ(1.0F, shape->getRadius());
    EXPECT_FLOAT_EQ(0.1F, shape->getSuspensionTravel());
    EXPECT_FLOAT_EQ(1.0F, shape->getSuspension().spring);
    EXPECT_FLOAT_EQ(0.0F, shape->getSuspension().damper);
    EXPECT_FLOAT_EQ(1.0F, shape->getInverseWheelMass());
    EXPECT_FLOAT_EQ(20000.0F, shape->getLongitudalTireForceFunction().extremumValue);
    EXPECT_FLOAT_EQ(10000.0F, shape->getLateralTireForceFunction().asymptoteValue);
    EXPECT_FLOAT_EQ(1.0F, shape->getLateralTireForceFunction().stiffnessFactor);

    // The inherited setters act on the live shape; the next shape restores both.
    wheel.SetIsTrigger(true);
    EXPECT_TRUE(wheel.GetShape()->isTrigger());
    // This replaces the kit shape, so the pointer taken at the top must not be used from here on;
    // the checks below ask the wheel again.
    go.SendMessage(kForceRecreateCollider);
    ASSERT_NE(nullptr, KitWheel(wheel));
    EXPECT_FALSE(wheel.GetShape()->isTrigger());
    // The component's own answer is checked too: the request for a trigger is dropped for good,
    // not just hidden in the new shape.
    EXPECT_FALSE(wheel.GetIsTrigger());
    EXPECT_EQ(2, wheel.GetShape()->getMaterial());
}

TEST_F(WheelColliderTest, ResetFitsTheWheelToTheBounds)
{
    // Produced outside the fixture's scope, hence the explicit DestroyObject at the end.
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 3)));
    Torvu::GameObject& go = scope.Make("meshed", {ClassID(MeshFilter)});
    go.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh));
    WheelCollider* wheel = static_cast<WheelCollider*>(Object::Produce(ClassID(WheelCollider)));
    // Reset runs here before the wheel has a game object, so there are no bounds to fit yet. The
    // second Reset below, on the attached wheel, is the one that fits it to the mesh.
    wheel->Reset();
    go.AddComponent(wheel);
    NxWheelShape* shape = KitWheel(*wheel);
    ASSERT_NE(nullptr, shape);
    // Spring 50 and mass 3 differ from Reset's values on purpose. Had they been left at 1, the
    // shape checks below could not tell a value that Reset passed on from one that had been there
    // all along.
    JointSpring spring;
    spring.spring = 50.0F;
    wheel->SetSuspensionSpring(spring);
    wheel->SetMass(3.0F);
    wheel->Reset();
    EXPECT_EQ(Vector3f(0, 1, 0), wheel->GetCenter());
    // The bounds have extents (1, 2, 3), and the radius follows the y extent of 2, not the largest
    // one. The suspension distance of 0.2 is a tenth of that radius, in line with the default pair
    // of 1 and 0.1.
    EXPECT_FLOAT_EQ(2.0F, wheel->GetRadius());
    EXPECT_FLOAT_EQ(0.2F, wheel->GetSuspensionDistance());
    EXPECT_FLOAT_EQ(1.0F, wheel->GetSuspensionSpring().spring);
    EXPECT_FLOAT_EQ(1.0F, wheel->GetMass());
    EXPECT_FLOAT_EQ(20000.0F, wheel->GetForwardFriction().extremumValue);
    EXPECT_FLOAT_EQ(1.0F, wheel->GetSidewaysFriction().stiffnessFactor);
    // The live shape takes the sizes, the mass and the curves; the spring is
    // only stored until the next shape.
    EXPECT_EQ(shape, KitWheel(*wheel));
    EXPECT_FLOAT_EQ(2.0F, shape->getRadius());
    EXPECT_FLOAT_EQ(0.2F, shape->getSuspensionTravel());
    EXPECT_FLOAT_EQ(1.0F, shape->getInverseWheelMass());
    // The component already reports a spring of 1 while the live shape still has the 50 set before
    // Reset.
    EXPECT_FLOAT_EQ(50.0F, shape->getSuspension().spring);
    EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), Vector3f(shape->getGlobalPose().t.x, shape->getGlobalPose().t.y,
                                                        shape->getGlobalPose().t.z)));
    // The game object goes first because its mesh filter still refers to the mesh.
    DestroyObject(&go);
    DestroyObject(mesh);
}

// Reads a wheel that was produced but neither reset nor attached, so these are the constructor's
// values. Value times stiffness gives 0.02 * 1000000 = 20000 and 0.01 * 1000000 = 10000, the same
// forces that Reset expresses with a stiffness of 1.
TEST_F(WheelColliderTest, ConstructorCurvesAreTheKitDefaults)
{
    WheelCollider* wheel = static_cast<WheelCollider*>(Object::Produce(ClassID(WheelCollider)));
    const WheelFrictionCurve& curve = wheel->GetForwardFriction();
    EXPECT_FLOAT_EQ(1.0F, curve.extremumSlip);
    EXPECT_FLOAT_EQ(0.02F, curve.extremumValue);
    EXPECT_FLOAT_EQ(2.0F, curve.asymptoteSlip);
    EXPECT_FLOAT_EQ(0.01F, curve.asymptoteValue);
    EXPECT_FLOAT_EQ(1000000.0F, wheel->GetSidewaysFriction().stiffnessFactor);
    DestroyObject(wheel);
}

TEST_F(WheelColliderTest, OnlyTheYScaleSizesTheWheel)
{
    Torvu::GameObject& go = scope.Make("wheel", {ClassID(WheelCollider)});
    WheelCollider& wheel = ComponentOf<WheelCollider>(go);
    wheel.SetRadius(0.5F);
    wheel.SetSuspensionDistance(0.2F);
    NxWheelShape* shape = KitWheel(wheel);
    ASSERT_NE(nullptr, shape);
    // Three different factors reveal which axis counts: 0.5 * 3 = 1.5, whereas x would give 1 and
    // z would give 2. The suspension distance becomes 0.2 * 3 = 0.6 in the same way.
    TransformOf(go).SetLocalScale(Vector3f(2, 3, 4));
    // Scaling resizes the existing shape in place. The re-creation that follows must arrive at the
    // same sizes from the stored values.
    EXPECT_EQ(shape, KitWheel(wheel));
    EXPECT_FLOAT_EQ(1.5F, shape->getRadius());
    EXPECT_FLOAT_EQ(0.6F, shape->getSuspensionTravel());
    go.SendMessage(kForceRecreateCollider);
    ASSERT_NE(nullptr, KitWheel(wheel));
    EXPECT_FLOAT_EQ(1.5F, KitWheel(wheel)->getRadius());
    EXPECT_FLOAT_EQ(0.6F, KitWheel(wheel)->getSuspensionTravel());
    // Never below 1e-5.
    TransformOf(go).SetLocalScale(Vector3f(1, 0, 1));
    EXPECT_FLOAT_EQ(kMinColliderSize, KitWheel(wheel)->getRadius());
    EXPECT_FLOAT_EQ(kMinColliderSize, wheel.GetGlobalSuspensionDistance());
}

TEST_F(WheelColliderTest, AnglesRpmAndMassConvertForTheKit)
{
    Torvu::GameObject& go = scope.Make("wheel", {ClassID(WheelCollider)});
    WheelCollider& wheel = ComponentOf<WheelCollider>(go);
    NxWheelShape* shape = KitWheel(wheel);
    ASSERT_NE(nullptr, shape);

    wheel.SetSteerAngle(90.0F);
    // Compared bit for bit, so the conversion has to keep this order of float operations; an
    // equivalent form such as multiplying by pi / 180 may round differently in the last bit.
    EXPECT_EQ(FloatBits(90.0F / 360.0F * 2.0F * kPI), FloatBits(shape->getSteerAngle()));
    EXPECT_NEAR(kPI * 0.5F, shape->getSteerAngle(), 1e-7F);
    // Written straight into the kit shape, which proves that the getter reads the shape and
    // converts back rather than returning a remembered angle.
    shape->setSteerAngle(kPI * 0.5F);
    EXPECT_FLOAT_EQ(90.0F, wheel.GetSteerAngle());
    shape->setSteerAngle(-kPI / 6.0F);
    EXPECT_FLOAT_EQ(-30.0F, wheel.GetSteerAngle());

    // The axle speed is in radians per second: 2 pi is one turn a second, or 60 a minute, and -pi
    // is half a turn backwards, or -30.
    shape->setAxleSpeed(2.0F * kPI);
    EXPECT_FLOAT_EQ(60.0F, wheel.GetRpm());
    shape->setAxleSpeed(-kPI);
    EXPECT_FLOAT_EQ(-30.0F, wheel.GetRpm());

    // Zero and negative masses are raised to 1e-5, which keeps the inverse finite: 1 / 1e-5 =
    // 100000.
    wheel.SetMass(0.0F);
    EXPECT_FLOAT_EQ(1e-5F, wheel.GetMass());
    EXPECT_FLOAT_EQ(100000.0F, shape->getInverseWheelMass());
    wheel.SetMass(-3.0F);
    EXPECT_FLOAT_EQ(1e-5F, wheel.GetMass());
    wheel.SetMass(4.0F);
    EXPECT_FLOAT_EQ(0.25F, shape->getInverseWheelMass());

    wheel.SetMotorTorque(100.0F);
    wheel.SetBrakeTorque(50.0F);
    EXPECT_FLOAT_EQ(100.0F, wheel.GetMotorTorque());
    EXPECT_FLOAT_EQ(50.0F, shape->getBrakeTorque());

    JointSpring spring;
    spring.spring = 5.0F;
    spring.damper = 6.0F;
    spring.targetPosition = 0.5F;
    wheel.SetSuspensionSpring(spring);
    EXPECT_FLOAT_EQ(6.0F, shape->getSuspension().damper);
    EXPECT_FLOAT_EQ(0.5F, shape->getSuspension().targetValue);
    // Forward friction lands in the kit's longitudinal function and sideways friction in the
    // lateral one. The two curves use different numbers so that a mix-up would show.
    wheel.SetForwardFriction(Curve(0.5F, 300.0F, 1.5F, 200.0F, 2.0F));
    EXPECT_FLOAT_EQ(300.0F, shape->getLongitudalTireForceFunction().extremumValue);
    EXPECT_FLOAT_EQ(2.0F, shape->getLongitudalTireForceFunction().stiffnessFactor);
    wheel.SetSidewaysFriction(Curve(0.25F, 30.0F, 1.0F, 20.0F, 3.0F));
    EXPECT_FLOAT_EQ(0.25F, shape->getLateralTireForceFunction().extremumSlip);

    // Capturing starts here, so the count of two below covers just the calls that follow: one
    // entry each for the infinite radius and the NaN curve, and none for the negative brake
    // torque.
    LogCapture log;
    // A negative brake torque (scripts pass them) brakes with none, quietly.
    wheel.SetBrakeTorque(-10.0F);
    EXPECT_FLOAT_EQ(0.0F, wheel.GetBrakeTorque());
    wheel.SetRadius(std::numeric_limits<float>::infinity());
    wheel.SetForwardFriction(Curve(std::numeric_limits<float>::quiet_NaN(), 1, 2, 3, 4));
    ASSERT_EQ(2u, log.Entries().size());
    EXPECT_EQ("Invalid parameter because it was infinity or nan.", log.Entries()[0].message);
    EXPECT_EQ("Invalid parameter because it was infinity or nan.", log.Entries()[1].message);
    EXPECT_FLOAT_EQ(1.0F, wheel.GetRadius());
    // A single bad number rejects the whole curve, so the earlier slip of 0.5 is still in place.
    EXPECT_FLOAT_EQ(0.5F, wheel.GetForwardFriction().extremumSlip);
}

TEST_F(WheelColliderTest, ValuesThatLiveOnlyInTheShapeAreLostOnReCreation)
{
    Torvu::GameObject& go = scope.Make("wheel", {ClassID(WheelCollider)});
    WheelCollider& wheel = ComponentOf<WheelCollider>(go);
    wheel.SetMotorTorque(100.0F);
    wheel.SetBrakeTorque(20.0F);
    wheel.SetSteerAngle(30.0F);
    EXPECT_FLOAT_EQ(100.0F, wheel.GetMotorTorque());
    // Deactivating the object takes its kit shape away, and the motor, brake and steering values
    // go with it.
    go.Deactivate();
    EXPECT_EQ(nullptr, wheel.GetShape());
    // Without a shape: nothing to set, zero to read.
    wheel.SetMotorTorque(7.0F);
    EXPECT_FLOAT_EQ(0.0F, wheel.GetMotorTorque());
    EXPECT_FLOAT_EQ(0.0F, wheel.GetBrakeTorque());
    EXPECT_FLOAT_EQ(0.0F, wheel.GetSteerAngle());
    EXPECT_FLOAT_EQ(0.0F, wheel.GetRpm());
    EXPECT_FALSE(wheel.IsGrounded());
    WheelHit hit = {};
    EXPECT_FALSE(wheel.GetGroundHit(hit));
    go.Activate();
    ASSERT_NE(nullptr, wheel.GetShape());
    // Neither the 100 from the old shape nor the 7 set while there was none comes back. Code that
    // switches a wheel off and on has to apply its inputs again.
    EXPECT_FLOAT_EQ(0.0F, wheel.GetMotorTorque());
    EXPECT_FLOAT_EQ(0.0F, wheel.GetBrakeTorque());
    EXPECT_FLOAT_EQ(0.0F, wheel.GetSteerAngle());
}

TEST_F(WheelColliderTest, StoredWithoutMaterialOrTriggerAndReadBackNeverATrigger)
{
    Torvu::GameObject& go = scope.Make("wheel", {}, Vector3f(0, 0, 0), nullptr, false);
    WheelCollider* wheel = static_cast<WheelCollider*>(Object::Produce(ClassID(WheelCollider)));
    wheel->Reset();
    go.AddComponent(wheel);
    TypeTree tree;
    GenerateTypeTree(*wheel, tree);
    // The expected layout in stored order, matched by position. A metaFlags of -1 skips the flag
    // check for that field; otherwise the single bit 0x800 is compared and other flags are
    // ignored.
    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    const Field fields[] = {{"m_GameObject", "PPtr<GameObject>", -1},
                            {"m_Center", "Vector3f", 0},
                            {"m_Radius", "float", 0x800},
                            {"m_SuspensionDistance", "float", 0x800},
                            {"m_SuspensionSpring", "JointSpring", 0x800},
                            {"m_Mass", "float", 0x800},
                            {"m_ForwardFriction", "WheelFrictionCurve", 0},
                            {"m_SidewaysFriction", "WheelFrictionCurve", 0}};
    // Has to be an ASSERT: with more than eight children the loop below would read past the end of
    // the table.
    ASSERT_EQ(8u, tree.m_Children.size()) << tree.DebugString();
    int i = 0;
    for (const TypeTree& child : tree.m_Children)
    {
        EXPECT_EQ(fields[i].name, child.m_FieldName);
        EXPECT_EQ(fields[i].type, child.m_TypeName);
        if (fields[i].metaFlags >= 0)
        {
            EXPECT_EQ(fields[i].metaFlags, child.m_MetaFlags & 0x800) << fields[i].name;
        }
        if (std::string(fields[i].name) == "m_ForwardFriction")
        {
            const char* names[] = {"extremumSlip", "extremumValue", "asymptoteSlip", "asymptoteValue",
                                   "stiffnessFactor"};
            ASSERT_EQ(5u, child.m_Children.size());
            int j = 0;
            for (const TypeTree& curveField : child.m_Children)
                EXPECT_EQ(names[j++], curveField.m_FieldName);
        }
        ++i;
    }

    // Read back into a wheel that was a trigger: it stays what it was and
    // its shape is no trigger.
    wheel->SetRadius(0.75F);
    JointSpring spring;
    spring.spring = 9.0F;
    wheel->SetSuspensionSpring(spring);
    std::vector<std::uint8_t> bytes;
    WriteObjectToVector(*wheel, bytes);
    Torvu::GameObject& other = scope.Make("other", {ClassID(WheelCollider)});
    WheelCollider& read = ComponentOf<WheelCollider>(other);
    // Makes the reader's live shape a trigger first, so that the final check shows the load
    // clearing it.
    read.SetIsTrigger(true);
    std::vector<std::uint8_t> own;
    WriteObjectToVector(read, own);
    // Both objects are wheels and must serialize to equal sizes, or the prefix copied below would
    // not line up with the fields.
    ASSERT_EQ(own.size(), bytes.size());
    // Keep the reader's own game object reference: everything before the
    // wheel's 76 bytes of fields.
    const size_t prefix = own.size() - 76;
    std::memcpy(&bytes[0], &own[0], prefix);
    // The return value is the number of bytes consumed, so this also checks that nothing is left
    // unread.
    EXPECT_EQ(static_cast<int>(bytes.size()), ReadObjectFromVector(read, bytes));
    read.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(0.75F, read.GetRadius());
    EXPECT_FLOAT_EQ(9.0F, read.GetSuspensionSpring().spring);
    ASSERT_NE(nullptr, read.GetShape());
    EXPECT_FALSE(read.GetShape()->isTrigger());
}

// ---------------------------------------------------------------------------
// On the ground

TEST_F(WheelColliderTest, GroundHitNamesTheColliderUnderTheWheelUntilItLeaves)
{
    BoxCollider& ground = MakeGround();
    std::vector<WheelCollider*> wheels;
    Torvu::GameObject& car = MakeCar(Vector3f(0, 1, 0), wheels);
    StepPhysics(50);
    for (WheelCollider* wheel : wheels)
    {
        EXPECT_TRUE(wheel->IsGrounded());
        WheelHit hit = {};
        ASSERT_TRUE(wheel->GetGroundHit(hit));
        EXPECT_EQ(&ground, hit.collider);
        EXPECT_TRUE(Vector3Near(Vector3f(0, 1, 0), hit.normal, 1e-3F));
        EXPECT_NEAR(0.0F, hit.point.y, 1e-3F);
        EXPECT_NEAR(0.0F, Dot(hit.forwardDir, hit.sidewaysDir), 1e-5F);
        EXPECT_NEAR(1.0F, Magnitude(hit.forwardDir), 1e-5F);
        // A loose lower bound: a quarter of the 1000 kg car weighs about 2450 at a gravity of
        // 9.81.
        EXPECT_GT(hit.force, 1000.0F);
    }
    EXPECT_EQ(car.QueryComponent<Rigidbody>(), wheels[0]->GetRigidbody());

    // Lifted clear of the ground: false, the record untouched.
    TransformOf(car).SetPosition(Vector3f(0, 20, 0));
    car.QueryComponent<Rigidbody>()->SetVelocity(Vector3f(0, 0, 0));
    // The contact is refreshed by a step. From y = 20 the wheel centres are near 19.7 and reach
    // just 0.7 down, far short of the floor.
    StepPhysics(1);
    // Filled with marker values beforehand, so a failing call that cleared or overwrote the record
    // would be noticed.
    WheelHit untouched = {};
    untouched.force = 42.0F;
    untouched.collider = &ground;
    EXPECT_FALSE(wheels[0]->GetGroundHit(untouched));
    EXPECT_FLOAT_EQ(42.0F, untouched.force);
    EXPECT_FALSE(wheels[0]->IsGrounded());
}

TEST_F(WheelColliderTest, AFourWheelCarDrivesForwardUnderMotorTorqueAndBrakesToAStop)
{
    MakeGround();
    std::vector<WheelCollider*> wheels;
    Torvu::GameObject& car = MakeCar(Vector3f(0, 1, 0), wheels);
    Rigidbody& body = *car.QueryComponent<Rigidbody>();
    StepPhysics(100);
    // Settled on its springs (the body asleep), the car wakes for the motor.
    const Vector3f start = TransformOf(car).GetPosition();
    EXPECT_NEAR(0.0F, Magnitude(body.GetVelocity()), 0.05F);
    // The wake-up check below means nothing unless the body really is asleep, so the test stops
    // here otherwise.
    ASSERT_TRUE(body.IsSleeping());
    wheels[2]->SetMotorTorque(400.0F);
    wheels[3]->SetMotorTorque(400.0F);
    // Checked before any further step, so it is the torque setter itself that wakes the body.
    // Without that, a parked car would ignore its motor.
    EXPECT_FALSE(body.IsSleeping());
    StepPhysics(100);
    const Vector3f driven = TransformOf(car).GetPosition();
    EXPECT_GT(driven.z - start.z, 2.0F);
    EXPECT_NEAR(0.0F, driven.x - start.x, 0.05F);
    EXPECT_GT(body.GetVelocity().z, 3.0F);
    // Rolling: about speed / radius, in revolutions per minute.
    const float rollingRpm = body.GetVelocity().z / 0.4F / (2.0F * kPI) * 60.0F;
    EXPECT_NEAR(rollingRpm, wheels[0]->GetRpm(), rollingRpm * 0.1F);
    EXPECT_GT(wheels[2]->GetRpm(), 0.0F);
    WheelHit hit = {};
    ASSERT_TRUE(wheels[2]->GetGroundHit(hit));
    // A driven rear wheel turns faster than the ground passes beneath it, which shows up as
    // positive forward slip.
    EXPECT_GT(hit.forwardSlip, 0.0F);

    for (WheelCollider* wheel : wheels)
    {
        // Motor torque stays in the shape until it is changed, so it has to be zeroed or the rear
        // wheels would keep pushing against the brakes.
        wheel->SetMotorTorque(0.0F);
        wheel->SetBrakeTorque(3000.0F);
    }
    StepPhysics(100);
    EXPECT_NEAR(0.0F, Magnitude(body.GetVelocity()), 0.05F);
    EXPECT_NEAR(0.0F, wheels[0]->GetRpm(), 1.0F);
    const Vector3f stopped = TransformOf(car).GetPosition();
    // With the brakes still on, further steps must not make the car creep or roll backwards.
    StepPhysics(20);
    EXPECT_NEAR(stopped.z, TransformOf(car).GetPosition().z, 0.01F);
}

TEST_F(WheelColliderTest, SteeredFrontWheelsTurnTheCar)
{
    MakeGround();
    std::vector<WheelCollider*> wheels;
    Torvu::GameObject& car = MakeCar(Vector3f(0, 1, 0), wheels);
    StepPhysics(50);
    // Just the front pair steers while the rear pair drives; turning all four the same way would
    // move the car sideways rather than around.
    wheels[0]->SetSteerAngle(20.0F);
    wheels[1]->SetSteerAngle(20.0F);
    EXPECT_FLOAT_EQ(20.0F, wheels[0]->GetSteerAngle());
    wheels[2]->SetMotorTorque(400.0F);
    wheels[3]->SetMotorTorque(400.0F);
    StepPhysics(150);
    // Positive angles turn towards +x.
    EXPECT_GT(TransformOf(car).GetPosition().x, 0.5F);
    WheelHit hit = {};
    ASSERT_TRUE(wheels[0]->GetGroundHit(hit));
    const Vector3f carForward = TransformOf(car).TransformDirection(Vector3f(0, 0, 1));
    // Measured against the car's own axes, because the car has turned by now. At 20 degrees the
    // wheel's forward direction has a sideways part of sin 20 = 0.34 and a forward part of cos 20
    // = 0.94, so the limits of 0.2 and 0.8 leave some room.
    EXPECT_GT(Dot(hit.forwardDir, TransformOf(car).TransformDirection(Vector3f(1, 0, 0))), 0.2F);
    EXPECT_GT(Dot(hit.forwardDir, carForward), 0.8F);
}
} // namespace
