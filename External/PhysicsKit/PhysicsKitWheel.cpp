// Wheel shapes. A wheel is a ray, not a solid: its Bullet shape is an empty
// compound child (it touches nothing and has no mass). Before each
// sub-step its actor asks it to cast the suspension ray against the scene
// (the shapes its own could collide with, triggers and other wheels left
// out) and to give the body the step's impulses at the contact point:
//
// - suspension: spring x compression beyond the target, plus damper x
//   compression speed, pushing only, along the ground normal; neither part
//   more than what would undo the compression (or stop its speed) within
//   the step, so stiff springs cannot overshoot. Past the whole travel the
//   wheel bottoms out: a hard stop that also cancels the step's gravity;
// - tires: the slips (velocities, or ratio and angle without the wheel
//   flags) read the curves for the most force each direction transmits in
//   this step; the impulses drive the slips towards zero within those
//   limits. Motor torque spins the wheel; brake torque holds it. The brake
//   and the rolling direction are solved together (a few sequential-impulse
//   passes), so a locked wheel brakes the car and not only its own spin;
// - the ground's own motion (kinematic bodies' included) enters the slips
//   and the damper; a ground body that the solver moves gets the opposite
//   impulses.
//
// Driving the wheels before Bullet's step (and not as a Bullet action,
// which runs after the integration) lets suspension and gravity balance
// within one step: a resting car reads no speed and may fall asleep. A
// sleeping body's wheels keep their last contact, but still cast their ray
// each step: Bullet cannot wake the body for them (a wheel's empty shape
// touches nothing), so a wheel whose ground went, moved or moves wakes it.

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>

namespace
{
// Wheels alive in any scene: forgetting a released shape skips the walk
// over the scene while there are none.
int gLiveWheels = 0;

// Sequential-impulse passes over brake and rolling direction.
const int kTirePasses = 8;
// Share of the bottomed-out depth the hard stop removes per step.
const float kBottomOutCorrection = 0.2F;
// Slip ratio and angle divide by the rolling speed; slower counts as this.
const float kSlipSpeedFloor = 0.1F;
// How far the ground below a sleeping body may come or go before it wakes.
const float kSleepDistanceTolerance = 1e-4F;
// How fast a kinematic ground below a sleeping body may move before it wakes
// (one that stands still has no velocity at all).
const float kKinematicGroundSpeed = 1e-4F;

bool IsSpring(const NxSpringDesc& spring)
{
    return std::isfinite(spring.spring) && std::isfinite(spring.damper) && std::isfinite(spring.targetValue);
}

btVector3 Column(const NxMat33& m, int column)
{
    return btVector3(m.m[0][column], m.m[1][column], m.m[2][column]);
}

// A body the solver moves and that is awake now (a sleeping ground is
// treated as fixed: pushing it would keep both bodies awake for ever).
btRigidBody* MovingBody(NxActor& actor)
{
    if (!actor.isDynamic() || actor.readBodyFlag(NX_BF_KINEMATIC) || actor.isSleeping())
        return nullptr;
    return NxKit::body(actor);
}

// Any body whose velocity the ground has: kinematic ones too (Bullet gives
// them the velocity of their last move); a sleeping body's is zero.
const btRigidBody* GroundMotion(NxActor& actor)
{
    return actor.isDynamic() ? NxKit::body(actor) : nullptr;
}

// The inverse mass a unit impulse along `direction` at `offset` from the
// body's centre of mass meets.
btScalar InverseMassAlong(const btRigidBody* body, const btVector3& offset, const btVector3& direction)
{
    if (body == nullptr)
        return 0.0F;
    const btVector3 arm = offset.cross(direction);
    return body->getInvMass() + ((body->getInvInertiaTensorWorld() * arm) * body->getAngularFactor()).dot(arm);
}

btVector3 PointVelocity(const btRigidBody* body, const btVector3& point)
{
    if (body == nullptr)
        return btVector3(0.0F, 0.0F, 0.0F);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// The suspension ray against the solid shapes of the other actors that the
// wheel may collide with, child by child, so the hit names its kit shape.
class SuspensionRay : public btBroadphaseRayCallback
{
public:
    SuspensionRay(const NxWheelShape& wheel, const btVector3& from, const btVector3& to)
        : m_Wheel(wheel)
        , m_From(from)
        , m_To(to)
    {
        const btVector3 direction = (to - from).normalized();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] = direction[i] == 0.0F ? btScalar(BT_LARGE_FLOAT) : 1.0F / direction[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0F;
        }
        m_lambda_max = direction.dot(to - from);
        m_Ray.orig = NxFromBt(from);
        m_Ray.dir = NxFromBt(direction);
        m_Reach = m_lambda_max;
        m_BestDistance = m_Reach;
    }

    virtual bool process(const btBroadphaseProxy* proxy) override
    {
        const btCollisionObject* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        // Actor bodies only (trigger objects carry index 1).
        if (object == nullptr || object->getUserIndex() != 0 || btRigidBody::upcast(object) == nullptr)
            return true;
        const NxActor* actor = static_cast<const NxActor*>(object->getUserPointer());
        const btCollisionShape* shape = object->getCollisionShape();
        if (actor == nullptr || actor == &m_Wheel.getActor() || shape == nullptr || !shape->isCompound())
            return true;
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        const NxScene& scene = m_Wheel.getActor().getScene();
        for (int i = 0; i < compound->getNumChildShapes(); ++i)
        {
            const btCollisionShape* child = compound->getChildShape(i);
            NxShape* other = static_cast<NxShape*>(child->getUserPointer());
            if (other == nullptr || other->getType() == NX_SHAPE_WHEEL ||
                !NxKit::shapesMayCollide(scene, m_Wheel, *other))
                continue;
            // The kit's exact ray cast; one that starts inside a shape finds
            // no entry into it.
            NxRaycastHit hit;
            if (other->raycast(m_Ray, m_Reach, 0xFFFFFFFFu, hit, false) && hit.distance > 0.0F &&
                hit.distance < m_BestDistance && hit.worldNormal.isFinite() &&
                hit.worldNormal.magnitudeSquared() > 1e-12F)
            {
                m_BestDistance = hit.distance;
                m_Shape = other;
                m_Normal = NxToBt(hit.worldNormal).normalized();
            }
        }
        return true;
    }

    const NxWheelShape& m_Wheel;
    btVector3 m_From;
    btVector3 m_To;
    NxRay m_Ray;
    float m_Reach;
    float m_BestDistance;
    NxShape* m_Shape = nullptr;
    btVector3 m_Normal = btVector3(0.0F, 0.0F, 0.0F);
};

float Clamp(float value, float low, float high)
{
    return std::max(low, std::min(high, value));
}
} // namespace

// ---------------------------------------------------------------------------
// Tire functions

bool NxTireFunctionDesc::isValid() const
{
    return std::isfinite(extremumSlip) && std::isfinite(extremumValue) && std::isfinite(asymptoteSlip) &&
           std::isfinite(asymptoteValue) && std::isfinite(stiffnessFactor);
}

float NxTireFunctionDesc::hermiteEval(float slip) const
{
    const float t = std::fabs(slip);
    if (!std::isfinite(t))
        return asymptoteValue;
    // Rising from 0 with slope 1.5 x the mean, flat at the extremum.
    if (t < extremumSlip)
    {
        const float x = t / extremumSlip;
        return extremumValue * x * (1.5F - 0.5F * x * x);
    }
    const float start = std::max(extremumSlip, 0.0F);
    // Flat at both ends between extremum and asymptote.
    if (t < asymptoteSlip)
    {
        const float x = (t - start) / (asymptoteSlip - start);
        return extremumValue + (asymptoteValue - extremumValue) * x * x * (3.0F - 2.0F * x);
    }
    return asymptoteValue;
}

// ---------------------------------------------------------------------------
// The wheel shape

NxWheelShape::NxWheelShape(NxActor& actor, const NxWheelShapeDesc& desc)
    : NxShape(actor, desc, std::make_unique<NxShapeBullet>(std::make_unique<btEmptyShape>()))
    , m_Radius(desc.radius)
    , m_SuspensionTravel(desc.suspensionTravel)
    , m_Suspension(desc.suspension)
    , m_Longitudal(desc.longitudalTireForceFunction)
    , m_Lateral(desc.lateralTireForceFunction)
    , m_InverseWheelMass(desc.inverseWheelMass)
    , m_WheelFlags(desc.wheelFlags)
    , m_MotorTorque(desc.motorTorque)
    , m_BrakeTorque(std::max(0.0F, desc.brakeTorque))
    , m_SteerAngle(desc.steerAngle)
{
    ++gLiveWheels;
}

NxWheelShape::~NxWheelShape()
{
    --gLiveWheels;
}

void NxWheelShape::setRadius(float radius)
{
    if (!NxIsSize(radius))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setRadius: the radius must be finite and not negative", __FILE__,
                      __LINE__);
        return;
    }
    m_Radius = radius;
}

void NxWheelShape::setSuspensionTravel(float travel)
{
    if (!NxIsSize(travel))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setSuspensionTravel: the travel must be finite and not negative",
                      __FILE__, __LINE__);
        return;
    }
    m_SuspensionTravel = travel;
}

void NxWheelShape::setSuspension(const NxSpringDesc& spring)
{
    if (!IsSpring(spring))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setSuspension: the spring's values must be finite", __FILE__, __LINE__);
        return;
    }
    m_Suspension = spring;
}

void NxWheelShape::setLongitudalTireForceFunction(const NxTireFunctionDesc& function)
{
    if (!function.isValid())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setLongitudalTireForceFunction: the curve's values must be finite",
                      __FILE__, __LINE__);
        return;
    }
    m_Longitudal = function;
}

void NxWheelShape::setLateralTireForceFunction(const NxTireFunctionDesc& function)
{
    if (!function.isValid())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setLateralTireForceFunction: the curve's values must be finite", __FILE__,
                      __LINE__);
        return;
    }
    m_Lateral = function;
}

void NxWheelShape::setInverseWheelMass(float inverseMass)
{
    if (!NxIsSize(inverseMass))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setInverseWheelMass: the inverse mass must be finite and not negative",
                      __FILE__, __LINE__);
        return;
    }
    m_InverseWheelMass = inverseMass;
}

void NxWheelShape::setMotorTorque(float torque)
{
    if (!std::isfinite(torque))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setMotorTorque: the torque is not finite", __FILE__, __LINE__);
        return;
    }
    m_MotorTorque = torque;
}

void NxWheelShape::setBrakeTorque(float torque)
{
    if (!std::isfinite(torque))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setBrakeTorque: the torque is not finite", __FILE__, __LINE__);
        return;
    }
    // Scripts may well pass a negative torque (releasing the brake by
    // subtraction): it holds with none, and is no error.
    m_BrakeTorque = std::max(0.0F, torque);
}

void NxWheelShape::setSteerAngle(float angle)
{
    if (!std::isfinite(angle))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setSteerAngle: the angle is not finite", __FILE__, __LINE__);
        return;
    }
    m_SteerAngle = angle;
}

void NxWheelShape::setAxleSpeed(float speed)
{
    if (!std::isfinite(speed))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setAxleSpeed: the speed is not finite", __FILE__, __LINE__);
        return;
    }
    m_AxleSpeed = speed;
}

NxShape* NxWheelShape::getContact(NxWheelContactData& contact) const
{
    if (m_ContactShape != nullptr)
        contact = m_Contact;
    return m_ContactShape;
}

void NxWheelShape::getUnitDensityInertiaDouble(double inertia[3]) const
{
    inertia[0] = inertia[1] = inertia[2] = 0.0;
}

void NxWheelShape::forgetContactWith(const NxShape& shape)
{
    if (m_ContactShape != &shape)
        return;
    m_ContactShape = nullptr;
    // Nothing else tells a sleeping body that its ground is gone.
    getActor().wakeUp();
}

bool NxWheelShape::groundChangedWhileAsleep(const NxShape* shape, float distance, const NxVec3& point)
{
    if (shape != m_ContactShape)
        return true;
    if (shape == nullptr)
        return false;
    // The body moved a little in the step that sent it to sleep: the first
    // sleeping step's ray is the one the later ones compare with.
    if (!m_HasSleepDistance)
    {
        m_HasSleepDistance = true;
        m_SleepDistance = distance;
    }
    else if (std::fabs(distance - m_SleepDistance) > kSleepDistanceTolerance)
    {
        return true;
    }
    // A ground that moves sideways (a kinematic platform, a body pushed
    // away) would carry the body along.
    const NxActor& ground = shape->getActor();
    if (!ground.isDynamic())
        return false;
    const float speed = ground.getPointVelocity(point).magnitude();
    const float limit =
        ground.readBodyFlag(NX_BF_KINEMATIC) ? kKinematicGroundSpeed : getActor().getSleepLinearVelocity();
    return speed > limit;
}

float NxWheelShape::inverseInertia() const
{
    // A solid disc about its axle: I = m r^2 / 2.
    const float r = std::max(m_Radius, 1e-5F);
    const float inverse = 2.0F * m_InverseWheelMass / (r * r);
    return std::isfinite(inverse) ? inverse : 0.0F;
}

void NxWheelShape::spinFree(float dt)
{
    const float inverseI = inverseInertia();
    float speed = m_AxleSpeed + m_MotorTorque * dt * inverseI;
    const float braking = m_BrakeTorque * dt * inverseI;
    speed = std::fabs(speed) <= braking ? 0.0F : speed - std::copysign(braking, speed);
    m_AxleSpeed = std::isfinite(speed) ? speed : 0.0F;
}

void NxWheelShape::beforeStep(float dt)
{
    NxActor& actor = getActor();
    const bool simulated = actor.isDynamic() && !actor.readBodyFlag(NX_BF_KINEMATIC);
    const bool sleeping = simulated && actor.isSleeping();
    if (!sleeping)
        m_HasSleepDistance = false;
    const float reach = m_Radius + m_SuspensionTravel;
    btDiscreteDynamicsWorld* world = NxKit::world(actor.getScene());
    if (isTrigger() || !(reach > 0.0F) || !std::isfinite(reach) || world == nullptr)
    {
        if (sleeping)
            return;
        m_ContactShape = nullptr;
        spinFree(dt);
        return;
    }

    const NxMat34 pose = actor.getGlobalPose() * m_LocalPose;
    const btVector3 origin = NxToBt(pose.t);
    const btVector3 down = -Column(pose.M, 1);
    SuspensionRay ray(*this, origin, origin + down * reach);
    world->getBroadphase()->rayTest(ray.m_From, ray.m_To, ray);
    if (sleeping)
    {
        if (!groundChangedWhileAsleep(ray.m_Shape, ray.m_BestDistance, NxFromBt(origin + down * ray.m_BestDistance)))
            return;
        actor.wakeUp();
        m_HasSleepDistance = false;
    }
    if (ray.m_Shape == nullptr)
    {
        m_ContactShape = nullptr;
        spinFree(dt);
        return;
    }

    btVector3 normal = ray.m_Normal;
    if (normal.dot(down) > 0.0F)
        normal = -normal;
    const btScalar distance = ray.m_BestDistance;
    const btVector3 point = origin + down * distance;
    const btScalar compression = reach - distance;

    // The rolling and sideways directions in the ground plane.
    const btScalar steerCos = std::cos(m_SteerAngle);
    const btScalar steerSin = std::sin(m_SteerAngle);
    const btVector3 axisX = Column(pose.M, 0);
    const btVector3 axisZ = Column(pose.M, 2);
    const btVector3 rolling = axisZ * steerCos + axisX * steerSin;
    const btVector3 axle = axisX * steerCos - axisZ * steerSin;
    btVector3 forward = rolling - normal * rolling.dot(normal);
    if (forward.length2() < btScalar(1e-8))
        forward = axle.cross(normal);
    forward.normalize();
    const btVector3 sideways = normal.cross(forward).normalized();

    btRigidBody* body = simulated ? NxKit::body(actor) : nullptr;
    btRigidBody* ground = MovingBody(ray.m_Shape->getActor());
    const btRigidBody* groundMotion = GroundMotion(ray.m_Shape->getActor());
    const btVector3 armA = body != nullptr ? point - body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const btVector3 armB = ground != nullptr ? point - ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
    auto relativeVelocity = [&]() -> btVector3
    {
        const btVector3 own =
            body != nullptr ? PointVelocity(body, point) : NxToBt(actor.getPointVelocity(NxFromBt(point)));
        return own - PointVelocity(groundMotion, point);
    };
    auto inverseMass = [&](const btVector3& direction) -> btScalar
    { return InverseMassAlong(body, armA, direction) + InverseMassAlong(ground, armB, direction); };
    auto push = [&](const btVector3& impulse)
    {
        if (body != nullptr)
            body->applyImpulse(impulse, armA);
        if (ground != nullptr)
            ground->applyImpulse(-impulse, armB);
    };

    // Suspension.
    float normalImpulse = 0.0F;
    const btScalar kNormal = inverseMass(normal);
    if (body != nullptr && kNormal > 0.0F)
    {
        const float normalSpeed = relativeVelocity().dot(normal); // negative while compressing
        const float springCompression = std::min(compression, m_SuspensionTravel);
        const float offset = springCompression - m_Suspension.targetValue * m_SuspensionTravel;
        float springImpulse = m_Suspension.spring * offset * dt;
        springImpulse = Clamp(springImpulse, 0.0F, std::max(0.0F, offset / dt) / kNormal);
        float damperImpulse = -m_Suspension.damper * normalSpeed * dt;
        const float damperLimit = std::fabs(normalSpeed) / kNormal;
        damperImpulse = Clamp(damperImpulse, -damperLimit, damperLimit);
        normalImpulse = std::max(0.0F, springImpulse + damperImpulse);
        if (compression > m_SuspensionTravel)
        {
            // Bottomed out: the ground holds the wheel like a contact, and
            // the step's gravity is about to pull again.
            btVector3 gravity = body->getGravity();
            if (ground != nullptr)
                gravity -= ground->getGravity();
            const float predicted = normalSpeed + normalImpulse * kNormal + gravity.dot(normal) * dt;
            const float wanted = (compression - m_SuspensionTravel) * kBottomOutCorrection / dt;
            if (predicted < wanted)
                normalImpulse += (wanted - predicted) / kNormal;
        }
        if (!std::isfinite(normalImpulse))
            normalImpulse = 0.0F;
        push(normal * normalImpulse);
    }

    // Tires.
    const btVector3 relative = relativeVelocity();
    float groundSpeed = relative.dot(forward);
    const float sideSpeed = relative.dot(sideways);
    const float r = m_Radius;
    const float inverseI = inverseInertia();
    float spin = m_AxleSpeed + m_MotorTorque * dt * inverseI;
    const float slipVelocity = spin * r - groundSpeed;
    const float rollingSpeed = std::max(std::fabs(groundSpeed), kSlipSpeedFloor);
    const float longitudalSlip =
        (m_WheelFlags & NX_WF_INPUT_LNG_SLIPVELOCITY) != 0 ? slipVelocity : slipVelocity / rollingSpeed;
    const float lateralSlip =
        (m_WheelFlags & NX_WF_INPUT_LAT_SLIPVELOCITY) != 0 ? sideSpeed : std::atan2(sideSpeed, rollingSpeed);

    float longitudalImpulse = 0.0F;
    float lateralImpulse = 0.0F;
    if (body != nullptr)
    {
        const float longitudalLimit =
            std::max(0.0F, m_Longitudal.hermiteEval(longitudalSlip) * m_Longitudal.stiffnessFactor * dt);
        const float lateralLimit = std::max(0.0F, m_Lateral.hermiteEval(lateralSlip) * m_Lateral.stiffnessFactor * dt);
        const float brakeLimit = m_BrakeTorque * dt;
        const btScalar kForward = inverseMass(forward);
        const btScalar kSideways = inverseMass(sideways);
        float brakeImpulse = 0.0F;
        for (int pass = 0; pass < kTirePasses; ++pass)
        {
            if (inverseI > 0.0F && brakeLimit > 0.0F)
            {
                const float total = Clamp(brakeImpulse - spin / inverseI, -brakeLimit, brakeLimit);
                spin += (total - brakeImpulse) * inverseI;
                brakeImpulse = total;
            }
            const float denominator = r * r * inverseI + kForward;
            if (longitudalLimit > 0.0F && denominator > 0.0F)
            {
                const float slip = spin * r - groundSpeed;
                const float total = Clamp(longitudalImpulse + slip / denominator, -longitudalLimit, longitudalLimit);
                const float change = total - longitudalImpulse;
                longitudalImpulse = total;
                spin -= change * r * inverseI;
                groundSpeed += change * kForward;
            }
        }
        if (kSideways > 0.0F)
            lateralImpulse = Clamp(-sideSpeed / kSideways, -lateralLimit, lateralLimit);
        if (!std::isfinite(longitudalImpulse) || !std::isfinite(lateralImpulse))
            longitudalImpulse = lateralImpulse = 0.0F;
        push(forward * longitudalImpulse + sideways * lateralImpulse);
        m_AxleSpeed = std::isfinite(spin) ? spin : 0.0F;
    }
    else
    {
        spinFree(dt);
    }

    m_ContactShape = ray.m_Shape;
    m_Contact.contactPoint = NxFromBt(point);
    m_Contact.contactNormal = NxFromBt(normal);
    m_Contact.longitudalDirection = NxFromBt(forward);
    m_Contact.lateralDirection = NxFromBt(sideways);
    m_Contact.contactForce = dt > 0.0F ? normalImpulse / dt : 0.0F;
    m_Contact.longitudalSlip = longitudalSlip;
    m_Contact.lateralSlip = lateralSlip;
    m_Contact.longitudalImpulse = longitudalImpulse;
    m_Contact.lateralImpulse = lateralImpulse;
    m_Contact.otherShapeMaterialIndex = ray.m_Shape->getMaterial();
    m_Contact.contactPosition = std::max(0.0F, distance - m_Radius);
}

void NxForgetWheelContacts(NxScene& scene, const NxShape& shape)
{
    if (gLiveWheels == 0)
        return;
    NxActor* const* actors = scene.getActors();
    for (NxU32 i = 0; i < scene.getNbActors(); ++i)
    {
        NxShape* const* shapes = actors[i]->getShapes();
        for (NxU32 j = 0; j < actors[i]->getNbShapes(); ++j)
        {
            if (NxWheelShape* wheel = shapes[j]->isWheel())
                NxKit::forgetContactWith(*wheel, shape);
        }
    }
}
