/*
 * Holds a rigid-body actor on top of Bullet: one body with a compound of its solid shapes, plus a
 * separate collision object for each trigger shape. The actor's pose is derived from the body's
 * centre-of-mass pose through m_CMassLocalPose, so code that changes that frame must read the
 * actor pose first and place the body again afterwards. Setters keep the kit's own values in
 * members and then push them to Bullet. Forces and kinematic targets are queued: beginSimulate
 * notes where a sweep starts, beforeStep and afterStep run around each Bullet step, and
 * endSimulate clears the queues.
 */
#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Bullet stops a non-static object whose box has a diagonal of 1e6 or more
// (it grows the box by its contact threshold first).
const btScalar kBulletAabbLimitSquared = btScalar(0.998e6) * btScalar(0.998e6);

// Tells whether a shape's world box stays below the limit. It compares squared lengths, so no root
// is needed, and the finiteness test also turns away boxes that have overflowed to infinity or
// hold a NaN. A diagonal of 999,000 is refused here although it is still under 1e6, which leaves
// room for the growth Bullet adds.
bool AabbFits(const btCollisionShape& shape, const btTransform& transform)
{
    btVector3 minimum;
    btVector3 maximum;
    shape.getAabb(transform, minimum, maximum);
    const btScalar size = (maximum - minimum).length2();
    return std::isfinite(size) && size < kBulletAabbLimitSquared;
}

// The test is made in double, before any cast, because converting a double outside float's range
// to float is undefined.
bool FitsFloat(double value)
{
    return std::isfinite(value) && std::fabs(value) <= static_cast<double>(std::numeric_limits<float>::max());
}

// The time the body may still stay slow before Bullet lets it sleep. If gDeactivationTime is 2 and
// the body has been slow for 1.5, the counter is 0.5. A timer set below zero by a large wake
// counter gives that larger counter back.
float WakeCounterOf(const btRigidBody& body)
{
    if (body.getActivationState() == ISLAND_SLEEPING)
    {
        return 0.0F;
    }
    return std::max(0.0F, gDeactivationTime - body.getDeactivationTime());
}

// Builds R * D * R^T, the world-space inertia tensor of a body whose inertia is diagonal in its
// mass frame; scaled() multiplies the columns of R by the diagonal. A quarter turn about z, for
// instance, makes the diagonal (1, 2, 3) into (2, 1, 3).
btMatrix3x3 WorldInertia(const btMatrix3x3& rotation, const NxVec3& diagonal)
{
    return rotation.scaled(NxToBt(diagonal)) * rotation.transpose();
}
} // namespace

// The order of the steps matters. Shapes are made first, since a missing mass is computed from
// them; the pose, mass and collision flags are set before the body enters the world, because
// Bullet picks the broadphase groups from those flags; the collision is built last, once there is
// a broadphase proxy to refresh.
NxActor::NxActor(NxScene& scene, const NxActorDesc& desc)
    : userData(desc.userData)
    , m_Scene(&scene)
    , m_Serial(NxNextSerial())
    , m_Dynamic(desc.body != nullptr)
    , m_Bullet(std::make_unique<NxActorBullet>())
    , m_Group(desc.group)
    , m_ActorFlags(desc.flags)
{
    if (m_Dynamic)
    {
        const NxBodyDesc& body = *desc.body;
        // These are copied before the shapes are made and the mass is worked out. A static actor
        // skips them and keeps the members' initial values.
        m_CMassLocalPose = body.massLocalPose;
        m_MassSpaceInertia = body.massSpaceInertia;
        m_Mass = body.mass;
        m_LinearDamping = body.linearDamping;
        m_AngularDamping = body.angularDamping;
        m_MaxAngularVelocity = body.maxAngularVelocity;
        m_SleepLinearVelocity = body.sleepLinearVelocity;
        m_SleepAngularVelocity = body.sleepAngularVelocity;
        m_SolverIterationCount = body.solverIterationCount;
        m_BodyFlags = body.flags;
    }
    m_Bullet->compound = std::make_unique<btCompoundShape>(true, 0);
    btRigidBody::btRigidBodyConstructionInfo info(0.0F, nullptr, m_Bullet->compound.get());
    m_Bullet->body = std::make_unique<btRigidBody>(info);
    // The body and the trigger objects all point back to the actor, so the user index tells them
    // apart: 0 is the body, 1 a trigger object.
    m_Bullet->body->setUserPointer(this);
    m_Bullet->body->setUserIndex(0);
    // Damping is the kit's own (applied around each step), and so is the
    // absence of gyroscopic terms.
    m_Bullet->body->setDamping(0.0F, 0.0F);
    m_Bullet->body->setFlags(0);
    int collisionFlags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (!m_Dynamic)
    {
        collisionFlags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    else if (readBodyFlag(NX_BF_KINEMATIC))
    {
        collisionFlags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    }
    m_Bullet->body->setCollisionFlags(collisionFlags);

    for (const NxShapeDesc* shapeDesc : desc.shapes)
    {
        m_Shapes.add(NxOwned<NxShape>(makeShape(*shapeDesc)));
    }
    if (m_Dynamic && (m_Mass <= 0.0F ||
                      (m_MassSpaceInertia.x == 0.0F && m_MassSpaceInertia.y == 0.0F && m_MassSpaceInertia.z == 0.0F)))
    {
        // Without a mass (or an inertia) the shapes give it: by their density
        // when there is no mass, else spread over the given mass.
        float density = 1.0F;
        // The first solid shape with a density above 0 sets the density for the whole body; when
        // there is none, 1 is used. Trigger shapes are passed over because they carry no mass.
        for (const NxShapeDesc* shapeDesc : desc.shapes)
        {
            if ((shapeDesc->shapeFlags & NX_TRIGGER_ENABLE) == 0 && shapeDesc->density > 0.0F)
            {
                density = shapeDesc->density;
                break;
            }
        }
        if (m_Mass > 0.0F)
        {
            // updateMassFromShapes prefers a density over a total mass, so the density must be 0
            // for the given mass to count. A mass of 10 over a volume of 2 then works out as a
            // density of 5.
            density = 0.0F;
        }
        // Not yet in the world: updateMassFromShapes only computes here.
        updateMassFromShapes(density, m_Mass);
    }
    placeBody(desc.globalPose);
    // Must come before addRigidBody. The body was constructed with zero mass, and both its mass
    // and its kind have to be right when the world sorts it into static, kinematic or dynamic.
    applyMassProps();
    m_Scene->m_Bullet->world->addRigidBody(m_Bullet->body.get());
    rebuildCollision();
    if (m_Dynamic)
    {
        applyGravityFlag();
        applyFrozenRotation();
        if (readBodyFlag(NX_BF_KINEMATIC))
        {
            m_Bullet->body->forceActivationState(ACTIVE_TAG);
        }
        else
        {
            m_Bullet->body->setLinearVelocity(NxToBt(desc.body->linearVelocity));
            m_Bullet->body->setAngularVelocity(NxToBt(desc.body->angularVelocity));
            // The call above set the angular factor before the body had a spin. This second one
            // strips the starting angular velocity about frozen axes, which setAngularVelocity
            // alone would let through.
            applyFrozenRotation();
            if (desc.body->wakeUpCounter <= 0.0F)
            {
                // A counter of 0 or less creates the body asleep, and this is done last so that
                // nothing earlier in the setup wakes it again.
                m_Bullet->body->setActivationState(ISLAND_SLEEPING);
            }
            else
            {
                // Bullet counts up towards gDeactivationTime while the kit's counter runs down,
                // hence the subtraction. With a limit of 2 and a counter of 0.4 the timer starts
                // at 1.6, leaving 0.4 of slow motion before sleep.
                m_Bullet->body->setDeactivationTime(gDeactivationTime - desc.body->wakeUpCounter);
            }
        }
    }
}

NxActor::~NxActor()
{
    // Whatever rested on or touched the actor must notice it is gone.
    NxKit::wakePairsOf(*m_Scene, m_Bullet->body.get(), false);
    for (NxShape* shape : m_Shapes)
    {
        NxKit::wakePairsOf(*m_Scene, shape->m_Bullet->triggerObject.get(), false);
    }
    // The scene drops its references while the shapes and Bullet objects still exist. After that
    // everything is taken out of the world, since Bullet keeps plain pointers to the objects it
    // was given.
    m_Scene->forgetActor(*this);
    for (NxShape* shape : m_Shapes)
    {
        detachTriggerObject(*shape);
    }
    if (m_Bullet->body->getBroadphaseHandle() != nullptr)
    {
        m_Scene->m_Bullet->world->removeRigidBody(m_Bullet->body.get());
    }
    while (m_Bullet->compound->getNumChildShapes() > 0)
    {
        // The compound does not own its children, so they are taken out before the shapes they
        // belong to are destroyed. Removing from the end avoids reordering the ones that remain.
        m_Bullet->compound->removeChildShapeByIndex(m_Bullet->compound->getNumChildShapes() - 1);
    }
    m_Shapes.clear();
}

// ---------------------------------------------------------------------------
// Collision

void NxActor::rebuildCollision()
{
    // Rebuilds the compound from m_Shapes, so it can be called after a shape was added or removed,
    // after a shape became or stopped being a trigger, and after the mass frame moved. The
    // compound holds only solid shapes; triggers are given an object of their own.
    while (m_Bullet->compound->getNumChildShapes() > 0)
    {
        m_Bullet->compound->removeChildShapeByIndex(m_Bullet->compound->getNumChildShapes() - 1);
    }
    // Compound children are placed relative to the centre of mass, while m_LocalPose is relative
    // to the actor. With the mass frame at (0, 1, 0) and a shape at (0, 3, 0), both unrotated, the
    // child goes to (0, 2, 0).
    const btTransform toCMass = NxToBt(m_CMassLocalPose.inverseRT());
    const bool identity = NxIsIdentity(m_CMassLocalPose);
    for (NxShape* shape : m_Shapes)
    {
        if (shape->isTrigger())
        {
            attachTriggerObject(*shape);
        }
        else
        {
            // A shape that was a trigger until now still has its own collision object. It must go,
            // or the shape would be in the world twice.
            detachTriggerObject(*shape);
            const btTransform local = NxToBt(shape->m_LocalPose);
            m_Bullet->compound->addChildShape(identity ? local : toCMass * local, shape->m_Bullet->shape.get());
        }
    }
    // The children's boxes have changed, and the compound's own box is what the body's broadphase
    // box is computed from in the calls that follow.
    m_Bullet->compound->recalculateLocalAabb();
    resetContactAlgorithms();
    syncTriggerObjects();
}

void NxActor::resetContactAlgorithms()
{
    // A body without a proxy is not in the world, so it has no pairs to refresh.
    btBroadphaseProxy* proxy = m_Bullet->body->getBroadphaseHandle();
    if (proxy == nullptr)
    {
        return;
    }
    NxKit::wakePairsOf(*m_Scene, m_Bullet->body.get(), true);
    updateBodyAabb();
}

bool NxActor::fitsBulletLimits() const
{
    // Static actors pass whatever their size, because Bullet applies its limit only to objects
    // that are not static.
    if (!m_Dynamic)
    {
        return true;
    }
    // An empty compound is skipped: without children its box says nothing about the actor's size.
    if (m_Bullet->compound->getNumChildShapes() > 0 &&
        !AabbFits(*m_Bullet->compound.get(), m_Bullet->body->getWorldTransform()))
    {
        return false;
    }
    // Triggers are not part of the compound, so each is tested on its own, placed by the actor's
    // pose and not by the body's centre-of-mass pose.
    const btTransform pose = NxToBt(getGlobalPose());
    for (const NxShape* shape : m_Shapes)
    {
        if (shape->isTrigger() && !AabbFits(*shape->m_Bullet->shape.get(), pose * NxToBt(shape->m_LocalPose)))
        {
            return false;
        }
    }
    return true;
}

void NxActor::updateBodyAabb()
{
    if (m_Bullet->body->getBroadphaseHandle() == nullptr)
    {
        return;
    }
    // Bullet leaves a body in DISABLE_SIMULATION once its box has grown too large. When the box
    // fits again the state has to be forced, since setActivationState does not leave that state,
    // and the timer restarts so that the body does not fall asleep at once.
    if (m_Bullet->body->getActivationState() == DISABLE_SIMULATION && fitsBulletLimits())
    {
        m_Bullet->body->forceActivationState(ACTIVE_TAG);
        m_Bullet->body->setDeactivationTime(0.0F);
    }
    m_Scene->m_Bullet->world->updateSingleAabb(m_Bullet->body.get());
}

void NxActor::shapeMoved(NxShape& shape)
{
    // A trigger is not in the compound, so moving its own collision object is enough.
    if (shape.isTrigger())
    {
        syncTriggerObjects();
        return;
    }
    const btTransform local = NxToBt(shape.m_LocalPose);
    // Uses the same change of frame as rebuildCollision. The two must agree, or a moved shape
    // would jump at the next rebuild.
    const btTransform child = NxIsIdentity(m_CMassLocalPose) ? local : NxToBt(m_CMassLocalPose.inverseRT()) * local;
    for (int i = 0; i < m_Bullet->compound->getNumChildShapes(); ++i)
    {
        if (m_Bullet->compound->getChildShape(i) == shape.m_Bullet->shape.get())
        {
            // Updates the child in place, found by its Bullet shape pointer, so the other children
            // stay untouched. The last argument makes the compound recompute its local box, which
            // updateBodyAabb then reads.
            m_Bullet->compound->updateChildTransform(i, child, true);
            break;
        }
    }
    updateBodyAabb();
}

void NxActor::attachTriggerObject(NxShape& shape)
{
    // Can be called repeatedly: it creates the object the first time, follows a replaced Bullet
    // shape later, and otherwise does nothing.
    if (shape.m_Bullet->triggerObject == nullptr)
    {
        shape.m_Bullet->triggerObject = std::make_unique<btCollisionObject>();
        btCollisionObject* object = shape.m_Bullet->triggerObject.get();
        object->setCollisionShape(shape.m_Bullet->shape.get());
        object->setUserPointer(this);
        object->setUserIndex(1);
        // The object reports overlaps without pushing anything. For a dynamic actor it is flagged
        // kinematic because syncTriggerObjects moves it by hand; a static actor's trigger stays
        // static.
        object->setCollisionFlags(
            btCollisionObject::CF_NO_CONTACT_RESPONSE |
            (m_Dynamic ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        // Bullet skips a pair when neither side is active. Keeping the trigger awake means that a
        // sleeping body inside it is still tested.
        object->forceActivationState(DISABLE_DEACTIVATION);
        // The pose is set before the object is added, so that its first broadphase box is already
        // in the right place.
        object->setWorldTransform(NxToBt(getGlobalPose() * shape.m_LocalPose));
        m_Scene->m_Bullet->world->addCollisionObject(object);
    }
    else if (shape.m_Bullet->triggerObject->getCollisionShape() != shape.m_Bullet->shape.get())
    {
        // The object stays in the world and only its shape changes, so the pairs found with the
        // old shape have to be refreshed.
        shape.m_Bullet->triggerObject->setCollisionShape(shape.m_Bullet->shape.get());
        NxKit::wakePairsOf(*m_Scene, shape.m_Bullet->triggerObject.get(), true);
    }
}

void NxActor::detachTriggerObject(NxShape& shape)
{
    if (shape.m_Bullet->triggerObject == nullptr)
    {
        return;
    }
    // An object in the world must leave it before it is destroyed, because the world holds a plain
    // pointer to it. Its pairs are woken first, while they still exist.
    if (shape.m_Bullet->triggerObject->getBroadphaseHandle() != nullptr)
    {
        NxKit::wakePairsOf(*m_Scene, shape.m_Bullet->triggerObject.get(), false);
        m_Scene->m_Bullet->world->removeCollisionObject(shape.m_Bullet->triggerObject.get());
    }
    shape.m_Bullet->triggerObject.reset();
}

void NxActor::syncTriggerObjects()
{
    // Puts each trigger object where its shape now is. Trigger objects are not attached to the
    // body in Bullet, so this has to run after every change of the actor's pose; the steps,
    // placeBody and rebuildCollision all call it.
    NxMat34 pose;
    bool havePose = false;
    for (NxShape* shape : m_Shapes)
    {
        if (shape->m_Bullet->triggerObject == nullptr)
        {
            continue;
        }
        // The actor pose is computed only when a trigger is found, and once for all of them, which
        // spares actors without triggers the matrix work.
        if (!havePose)
        {
            pose = getGlobalPose();
            havePose = true;
        }
        shape->m_Bullet->triggerObject->setWorldTransform(NxToBt(pose * shape->m_LocalPose));
        // A trigger that Bullet stopped for its size is revived when it fits again. It goes back
        // to DISABLE_DEACTIVATION, the state it was created with, and not to ACTIVE_TAG, which
        // would let it fall asleep.
        if (shape->m_Bullet->triggerObject->getActivationState() == DISABLE_SIMULATION &&
            AabbFits(*shape->m_Bullet->shape.get(), shape->m_Bullet->triggerObject->getWorldTransform()))
        {
            shape->m_Bullet->triggerObject->forceActivationState(DISABLE_DEACTIVATION);
        }
        if (shape->m_Bullet->triggerObject->getBroadphaseHandle() != nullptr)
        {
            m_Scene->m_Bullet->world->updateSingleAabb(shape->m_Bullet->triggerObject.get());
        }
    }
}

void NxActor::refreshBroadphase()
{
    // Takes the body and the triggers out of the world and adds them again. The pair filter is
    // asked when an overlap is first found, so a changed collision flag would not reach pairs that
    // already exist.
    btDiscreteDynamicsWorld* world = m_Scene->m_Bullet->world.get();
    if (m_Bullet->body->getBroadphaseHandle() != nullptr)
    {
        reinsertBody();
    }
    for (NxShape* shape : m_Shapes)
    {
        btCollisionObject* object = shape->m_Bullet->triggerObject.get();
        if (object != nullptr && object->getBroadphaseHandle() != nullptr)
        {
            NxKit::wakePairsOf(*m_Scene, object, false);
            world->removeCollisionObject(object);
            world->addCollisionObject(object);
        }
    }
}

void NxActor::reinsertBody()
{
    // Removing drops every pair of the body; adding finds the overlaps
    // again through the filter, with the broadphase groups of its kind.
    btDiscreteDynamicsWorld* world = m_Scene->m_Bullet->world.get();
    // Sleeping bodies are not tested against a static or sleeping actor:
    // wake both sides of the body's pairs (this body too, when it has any)
    // so the pairs found again get their contacts back.
    NxKit::wakePairsOf(*m_Scene, m_Bullet->body.get(), false);
    // Read after the pairs were woken, so a body that the waking has just activated stays active.
    // The values are saved here and put back after the body is added again.
    const int state = m_Bullet->body->getActivationState();
    const float deactivationTime = m_Bullet->body->getDeactivationTime();
    world->removeRigidBody(m_Bullet->body.get());
    world->addRigidBody(m_Bullet->body.get());
    if (m_Dynamic)
    {
        m_Bullet->body->forceActivationState(state);
        m_Bullet->body->setDeactivationTime(deactivationTime);
        // addRigidBody gives a dynamic body the world's gravity, so the actor's own setting is
        // applied once more.
        applyGravityFlag();
    }
}

// ---------------------------------------------------------------------------
// Pose

void NxActor::placeBody(const NxMat34& actorPose)
{
    // The body sits at the actor pose times the mass frame. An actor at (10, 0, 0) with its centre
    // of mass at (0, 1, 0) has its body at (10, 1, 0); getGlobalPose multiplies by the inverse and
    // returns (10, 0, 0).
    const btTransform transform = NxToBt(NxIsIdentity(m_CMassLocalPose) ? actorPose : actorPose * m_CMassLocalPose);
    m_Bullet->body->setCenterOfMassTransform(transform);
    // A teleport: no sweep for a kinematic body from where it was.
    m_Bullet->body->setInterpolationWorldTransform(transform);
    if (m_Dynamic && readBodyFlag(NX_BF_KINEMATIC))
    {
        // A kinematic body that has stood still may be resting in Bullet, so a teleport wakes it.
        // Sleeping dynamic bodies are woken by setGlobalPose instead, which lets mass changes
        // place the body without waking it here.
        m_Bullet->body->activate(true);
    }
    updateBodyAabb();
    syncTriggerObjects();
}

NxMat34 NxActor::getGlobalPose() const
{
    // The pose is not stored; it is worked out from the body on each call. Changing
    // m_CMassLocalPose without calling placeBody would therefore move the actor.
    const NxMat34 bodyPose = NxFromBt(m_Bullet->body->getWorldTransform());
    if (NxIsIdentity(m_CMassLocalPose))
    {
        return bodyPose;
    }
    return bodyPose * m_CMassLocalPose.inverseRT();
}

void NxActor::setGlobalPose(const NxMat34& pose)
{
    if (!pose.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setGlobalPose: the pose is not finite", __FILE__, __LINE__);
        return;
    }
    // placeBody moves a body without waking it if it is dynamic and asleep. Left asleep at its new
    // place, it would hang there without falling, so it is woken below.
    placeBody(pose);
    if (m_Dynamic && !readBodyFlag(NX_BF_KINEMATIC) && m_Bullet->body->getActivationState() == ISLAND_SLEEPING)
    {
        wakeUp();
    }
}

void NxActor::setGlobalPosition(const NxVec3& position)
{
    // Replaces only the translation and keeps the current rotation. The finiteness check is left
    // to setGlobalPose.
    NxMat34 pose = getGlobalPose();
    pose.t = position;
    setGlobalPose(pose);
}

NxVec3 NxActor::getGlobalPosition() const
{
    return getGlobalPose().t;
}

void NxActor::setGlobalOrientation(const NxMat33& orientation)
{
    NxMat34 pose = getGlobalPose();
    pose.M = orientation;
    setGlobalPose(pose);
}

void NxActor::setGlobalOrientationQuat(const NxQuat& orientation)
{
    // Checked before the conversion so that the error names the value the caller passed.
    if (!orientation.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setGlobalOrientationQuat: the orientation is not finite", __FILE__,
                      __LINE__);
        return;
    }
    NxMat33 m;
    m.fromQuat(orientation);
    setGlobalOrientation(m);
}

NxMat33 NxActor::getGlobalOrientation() const
{
    return getGlobalPose().M;
}

NxQuat NxActor::getGlobalOrientationQuat() const
{
    NxQuat q;
    getGlobalOrientation().toQuat(q);
    return q;
}

void NxActor::moveGlobalPose(const NxMat34& pose)
{
    if (!m_Dynamic || !readBodyFlag(NX_BF_KINEMATIC))
    {
        NxReportError(NXE_INVALID_OPERATION, "moveGlobalPose: the actor is not kinematic", __FILE__, __LINE__);
        return;
    }
    if (!pose.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "moveGlobalPose: the pose is not finite", __FILE__, __LINE__);
        return;
    }
    // Only the target is stored here. beforeStep moves the body towards it during the next
    // simulate, and endSimulate drops it. A second call before that replaces the first.
    m_KinematicTarget = pose;
    m_HasKinematicTarget = true;
    m_Bullet->body->activate(true);
}

void NxActor::moveGlobalPosition(const NxVec3& position)
{
    // Starts from a target that is already waiting, so a position and an orientation given one
    // after the other before a step both take effect. From the current pose, the second call would
    // undo the first.
    NxMat34 pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.t = position;
    moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientation(const NxMat33& orientation)
{
    NxMat34 pose = m_HasKinematicTarget ? m_KinematicTarget : getGlobalPose();
    pose.M = orientation;
    moveGlobalPose(pose);
}

void NxActor::moveGlobalOrientationQuat(const NxQuat& orientation)
{
    NxMat33 m;
    m.fromQuat(orientation);
    moveGlobalOrientation(m);
}

// ---------------------------------------------------------------------------
// Shapes

NxShape* NxActor::createShape(const NxShapeDesc& desc)
{
    // Returns null when the description is refused or when the grown actor would be too large for
    // Bullet. In both cases the actor ends up with the shapes it had before.
    if (!checkShapeDesc(desc))
    {
        return nullptr;
    }
    NxShape* shape = makeShape(desc);
    m_Shapes.add(NxOwned<NxShape>(shape));
    rebuildCollision();
    // The size can only be judged once the shape is in the compound, so the shape is added first
    // and taken back if it does not fit.
    if (!fitsBulletLimits())
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "createShape: a moving actor may not span 1e6 or more: the shape is refused", __FILE__, __LINE__);
        detachTriggerObject(*shape);
        // The new shape was added last, so taking back the last entry removes exactly that one.
        // The local variable keeps it alive until rebuildCollision has emptied the compound that
        // still points to it.
        NxOwned<NxShape> refused = m_Shapes.takeBack();
        rebuildCollision();
        return nullptr;
    }
    return shape;
}

void NxActor::releaseShape(NxShape& shape)
{
    if (!m_Shapes.contains(shape))
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseShape: the shape is not one of this actor's", __FILE__, __LINE__);
        return;
    }
    // What rested on the shape must notice it is gone.
    NxKit::wakePairsOf(*m_Scene, m_Bullet->body.get(), false);
    // The scene forgets the shape, and its trigger object leaves the world, while the shape is
    // still owned by the actor.
    m_Scene->forgetShape(shape);
    detachTriggerObject(shape);
    // Holds the shape until the end of the function. The compound points to its Bullet shape until
    // rebuildCollision has run, so destroying it earlier would leave a dangling pointer.
    NxOwned<NxShape> released = m_Shapes.take(shape);
    ++m_Scene->m_ReleaseCount;
    rebuildCollision();
}

// ---------------------------------------------------------------------------
// Flags

void NxActor::raiseActorFlag(NxU32 flag)
{
    const NxU32 old = m_ActorFlags;
    m_ActorFlags |= flag;
    // The XOR leaves only bits that really changed, so raising a flag that is already set does not
    // cost a trip out of the world and back.
    if (((old ^ m_ActorFlags) & NX_AF_DISABLE_COLLISION) != 0)
    {
        refreshBroadphase();
    }
}

void NxActor::clearActorFlag(NxU32 flag)
{
    const NxU32 old = m_ActorFlags;
    m_ActorFlags &= ~flag;
    if (((old ^ m_ActorFlags) & NX_AF_DISABLE_COLLISION) != 0)
    {
        refreshBroadphase();
    }
}

void NxActor::applyGravityFlag()
{
    if (!m_Dynamic)
    {
        return;
    }
    if (readBodyFlag(NX_BF_DISABLE_GRAVITY))
    {
        // The Bullet flag keeps the world from handing its gravity to this body again, for
        // instance when it is added. The zero gravity set below clears what the body has already
        // been given.
        m_Bullet->body->setFlags(m_Bullet->body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        m_Bullet->body->setGravity(btVector3(0.0F, 0.0F, 0.0F));
    }
    else
    {
        m_Bullet->body->setFlags(m_Bullet->body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Bullet stores gravity as a force computed from the body's current mass, which is why
        // applyMassProps ends with a call to this method.
        m_Bullet->body->setGravity(NxToBt(m_Scene->m_Gravity));
    }
}

void NxActor::applyFrozenRotation()
{
    if (!m_Dynamic)
    {
        return;
    }
    // Bullet's angular factor is along the world axes; the kit's flags are
    // used together (all three) in practice, where the two agree.
    const btVector3 factor(readBodyFlag(NX_BF_FROZEN_ROT_X) ? 0.0F : 1.0F,
                           readBodyFlag(NX_BF_FROZEN_ROT_Y) ? 0.0F : 1.0F,
                           readBodyFlag(NX_BF_FROZEN_ROT_Z) ? 0.0F : 1.0F);
    // The factor restrains changes of spin that Bullet makes from now on. Spin the body already
    // has about a frozen axis is removed by the next line.
    m_Bullet->body->setAngularFactor(factor);
    m_Bullet->body->setAngularVelocity(m_Bullet->body->getAngularVelocity() * factor);
}

void NxActor::applyMassProps()
{
    if (!m_Dynamic)
    {
        return;
    }
    if (!std::isfinite(m_Mass) || !m_MassSpaceInertia.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "the body's mass or inertia is not finite: the body keeps its old ones",
                      __FILE__, __LINE__);
        return;
    }
    // The flags are saved before setMassProps, which changes the static flag by itself. The static
    // bit is cleared because this code is reached only for dynamic actors.
    const int flags = m_Bullet->body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT;
    if (readBodyFlag(NX_BF_KINEMATIC))
    {
        // Kinematic bodies are infinitely heavy to the solver; the kit keeps
        // their mass for when they turn dynamic again.
        m_Bullet->body->setMassProps(0.0F, btVector3(0.0F, 0.0F, 0.0F));
    }
    else
    {
        m_Bullet->body->setMassProps(m_Mass, NxToBt(m_MassSpaceInertia));
    }
    // setMassProps marks a massless body static: the kit's flags decide.
    m_Bullet->body->setCollisionFlags(flags);
    // Refreshes the world-space inverse inertia now. addTorque reads it for impulses, and that can
    // happen before the next step.
    m_Bullet->body->updateInertiaTensor();
    applyGravityFlag();
}

void NxActor::raiseBodyFlag(NxU32 flag)
{
    if (!m_Dynamic)
    {
        return;
    }
    // The member changes first, since the apply functions read m_BodyFlags and not the argument.
    // Only settings whose bits have changed are pushed to Bullet.
    const NxU32 old = m_BodyFlags;
    m_BodyFlags |= flag;
    const NxU32 changed = old ^ m_BodyFlags;
    if ((changed & NX_BF_DISABLE_GRAVITY) != 0)
    {
        applyGravityFlag();
    }
    if ((changed & NX_BF_FROZEN_ROT) != 0)
    {
        applyFrozenRotation();
    }
    if ((changed & NX_BF_KINEMATIC) != 0)
    {
        m_Bullet->body->setCollisionFlags(m_Bullet->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // With the kinematic bit now set, this gives the solver a mass of 0, while m_Mass and the
        // inertia stay as they are.
        applyMassProps();
        m_Bullet->body->setLinearVelocity(btVector3(0.0F, 0.0F, 0.0F));
        m_Bullet->body->setAngularVelocity(btVector3(0.0F, 0.0F, 0.0F));
        // Bullet derives a kinematic body's velocity from the difference between these two
        // transforms. Making them equal keeps the last dynamic motion from counting as a kinematic
        // move.
        m_Bullet->body->setInterpolationWorldTransform(m_Bullet->body->getWorldTransform());
        // Queued forces and a leftover target belong to the body's former mode, so neither may act
        // in the next simulate.
        m_PendingForce = m_PendingTorque = m_PendingSmoothImpulse = m_PendingSmoothAngularImpulse = NxVec3();
        m_HasKinematicTarget = false;
        // Static, kinematic and dynamic bodies have different broadphase groups, chosen on
        // insertion, so the body must be added again after its kind has changed.
        reinsertBody();
        // Bullet lets a kinematic body rest once it has stood still for a
        // while (so bodies resting on it may sleep); every move wakes it.
        m_Bullet->body->forceActivationState(ACTIVE_TAG);
        m_Bullet->body->setDeactivationTime(0.0F);
    }
}

void NxActor::clearBodyFlag(NxU32 flag)
{
    if (!m_Dynamic)
    {
        return;
    }
    const NxU32 old = m_BodyFlags;
    m_BodyFlags &= ~flag;
    const NxU32 changed = old ^ m_BodyFlags;
    if ((changed & NX_BF_DISABLE_GRAVITY) != 0)
    {
        applyGravityFlag();
    }
    if ((changed & NX_BF_FROZEN_ROT) != 0)
    {
        applyFrozenRotation();
    }
    if ((changed & NX_BF_KINEMATIC) != 0)
    {
        m_Bullet->body->setCollisionFlags(m_Bullet->body->getCollisionFlags() &
                                          ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // Brings back the mass and inertia the members kept while the body was kinematic. It needs
        // both the member flag and Bullet's collision flag cleared before it runs.
        applyMassProps();
        m_Bullet->body->setLinearVelocity(btVector3(0.0F, 0.0F, 0.0F));
        m_Bullet->body->setAngularVelocity(btVector3(0.0F, 0.0F, 0.0F));
        m_HasKinematicTarget = false;
        // The body starts its dynamic life awake, with a fresh timer, so it falls or settles even
        // if it was resting as a kinematic one. reinsertBody saves this state and puts it back.
        m_Bullet->body->forceActivationState(ACTIVE_TAG);
        m_Bullet->body->setDeactivationTime(0.0F);
        reinsertBody();
    }
}

// ---------------------------------------------------------------------------
// Mass

bool NxActor::updateMassFromShapes(float density, float totalMass)
{
    // Computes mass, centre of mass and principal inertia of the solid shapes, assuming one
    // density for all of them. A density above 0 wins over the total mass. The members are written
    // only after all checks have passed, so a false return leaves the body as it was.
    if (!m_Dynamic)
    {
        return false;
    }
    if (!std::isfinite(density) || !std::isfinite(totalMass) || density < 0.0F || totalMass < 0.0F)
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "updateMassFromShapes: the density and total mass must be finite and "
                      "not negative",
                      __FILE__, __LINE__);
        return false;
    }
    // Sums are kept in double so that large shapes do not overflow or lose precision before the
    // final check against float's range.
    double volume = 0.0;
    double centre[3] = {0.0, 0.0, 0.0};
    bool anySolid = false;
    for (const NxShape* shape : m_Shapes)
    {
        if (shape->isTrigger() || shape->getType() == NX_SHAPE_WHEEL)
        {
            continue;
        }
        anySolid = true;
        const double v = shape->getVolumeDouble();
        // The shape's own centre of mass, brought into the actor's frame; it need not lie at the
        // shape's origin.
        const NxVec3 c = shape->m_LocalPose * shape->getMassLocalPose().t;
        // The centre is the volume-weighted mean. A volume of 1 at x = 0 and one of 3 at x = 4 sum
        // to 12, which divided by 4 gives x = 3.
        volume += v;
        centre[0] += v * c.x;
        centre[1] += v * c.y;
        centre[2] += v * c.z;
    }
    // An actor with nothing but triggers and wheels has no mass to derive. That is not reported as
    // an error; the caller just gets false.
    if (!anySolid)
    {
        return false;
    }
    if (!std::isfinite(volume))
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "updateMassFromShapes: the shapes are too large for a mass: the body keeps its old one", __FILE__,
                      __LINE__);
        return false;
    }
    if (!(volume > 0.0) || (density <= 0.0F && totalMass <= 0.0F))
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "updateMassFromShapes: the shapes have no volume, or neither density nor total mass is given",
                      __FILE__, __LINE__);
        return false;
    }
    // With a total mass of 8 and a volume of 4 the density is 2. The division cannot be by zero,
    // because a volume of 0 was turned away above.
    const double rho = density > 0.0F ? static_cast<double>(density) : static_cast<double>(totalMass) / volume;
    for (double& c : centre)
    {
        c /= volume;
    }

    // The inertia tensor about the centre of mass, in the actor's frame:
    // each shape's rotated into the actor's frame, moved by the parallel
    // axis theorem.
    double tensor[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (const NxShape* shape : m_Shapes)
    {
        if (shape->isTrigger() || shape->getType() == NX_SHAPE_WHEEL)
        {
            continue;
        }
        const double mass = rho * shape->getVolumeDouble();
        double unit[3];
        shape->getUnitDensityInertiaDouble(unit);
        const double diagonal[3] = {rho * unit[0], rho * unit[1], rho * unit[2]};
        // The inertia is about the shape's own centre of mass and axes.
        const NxMat34 massPose = shape->m_LocalPose * shape->getMassLocalPose();
        // The columns of r are the shape's principal axes in the actor's frame, and d below is the
        // offset of its centre from the common centre.
        const NxMat33& r = massPose.M;
        const double d[3] = {massPose.t.x - centre[0], massPose.t.y - centre[1], massPose.t.z - centre[2]};
        const double d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        for (int i = 0; i < 3; ++i)
        {
            for (int j = 0; j < 3; ++j)
            {
                double rotated = 0.0;
                for (int k = 0; k < 3; ++k)
                {
                    rotated += static_cast<double>(r.m[i][k]) * diagonal[k] * static_cast<double>(r.m[j][k]);
                }
                // Adds the rotated inertia R * D * R^T and the shift to the common centre. A mass
                // of 2 that is 3 away along x adds 2 * (9 - 9) = 0 about x and 18 about both y and
                // z.
                tensor[i][j] += rotated + mass * ((i == j ? d2 : 0.0) - d[i] * d[j]);
            }
        }
    }

    // Results beyond a float would turn the body into NaNs.
    bool representable = FitsFloat(rho * volume) && rho * volume > 0.0;
    for (int i = 0; i < 3; ++i)
    {
        representable = representable && FitsFloat(centre[i]);
        for (int j = 0; j < 3; ++j)
        {
            representable = representable && FitsFloat(tensor[i][j]);
        }
    }
    if (!representable)
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "updateMassFromShapes: the mass or inertia of the shapes is beyond a float: the body keeps "
                      "its old ones",
                      __FILE__, __LINE__);
        return false;
    }

    // Principal axes: the centre-of-mass frame's orientation.
    const double trace = std::fabs(tensor[0][0]) + std::fabs(tensor[1][1]) + std::fabs(tensor[2][2]);
    const double offDiagonal =
        std::max(std::fabs(tensor[0][1]), std::max(std::fabs(tensor[0][2]), std::fabs(tensor[1][2])));
    NxMat33 orientation;
    NxVec3 principal(static_cast<float>(tensor[0][0]), static_cast<float>(tensor[1][1]),
                     static_cast<float>(tensor[2][2]));
    // The test is relative to the diagonal, so it works the same for tiny and huge bodies: with a
    // diagonal sum of 100, off-diagonal terms up to 1e-5 count as rounding. Such a tensor is taken
    // as already diagonal, without an iterative solve.
    if (offDiagonal > 1e-7 * trace)
    {
        btMatrix3x3 m(
            static_cast<float>(tensor[0][0]), static_cast<float>(tensor[0][1]), static_cast<float>(tensor[0][2]),
            static_cast<float>(tensor[1][0]), static_cast<float>(tensor[1][1]), static_cast<float>(tensor[1][2]),
            static_cast<float>(tensor[2][0]), static_cast<float>(tensor[2][1]), static_cast<float>(tensor[2][2]));
        btMatrix3x3 rotation;
        // m = rotation * diagonal * rotation^T afterwards.
        m.diagonalize(rotation, 1e-7F, 32);
        principal = NxVec3(m[0][0], m[1][1], m[2][2]);
        orientation = NxFromBt(rotation);
    }
    if (!principal.isFinite() || !orientation.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "updateMassFromShapes: the inertia of the shapes is beyond a float: the body keeps its old one",
                      __FILE__, __LINE__);
        return false;
    }

    // Must be read before m_CMassLocalPose changes, since the actor pose is derived from it.
    // Placing the body from this pose afterwards moves the mass frame while the actor stays where
    // it is.
    const NxMat34 actorPose = getGlobalPose();
    m_Mass = static_cast<float>(rho * volume);
    m_MassSpaceInertia = principal;
    m_CMassLocalPose = NxMat34(orientation, NxVec3(static_cast<float>(centre[0]), static_cast<float>(centre[1]),
                                                   static_cast<float>(centre[2])));
    // During construction the body is not yet in the world, and the constructor does these steps
    // itself. Otherwise the body is placed at its new mass frame, its children are laid out
    // relative to it, and the joints follow last.
    if (m_Bullet->body->getBroadphaseHandle() != nullptr)
    {
        placeBody(actorPose);
        rebuildCollision();
        applyMassProps();
        m_Scene->jointsFollowMassFrame(*this);
    }
    return true;
}

void NxActor::setMass(float mass)
{
    if (!m_Dynamic)
    {
        return;
    }
    if (!std::isfinite(mass) || mass <= 0.0F)
    {
        NxReportError(NXE_INVALID_PARAMETER, "setMass: the mass must be finite and above 0", __FILE__, __LINE__);
        return;
    }
    // Only the mass changes. The inertia stays as it was, so the body's resistance to turning does
    // not scale with the new mass.
    m_Mass = mass;
    applyMassProps();
}

void NxActor::setCMassOffsetLocalPose(const NxMat34& pose)
{
    if (!m_Dynamic)
    {
        return;
    }
    if (!pose.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setCMassOffsetLocalPose: the pose is not finite", __FILE__, __LINE__);
        return;
    }
    // As in updateMassFromShapes, the actor pose is taken before the frame changes, so that the
    // actor does not move. Mass and inertia are kept, and the inertia now applies along the new
    // frame's axes.
    const NxMat34 actorPose = getGlobalPose();
    m_CMassLocalPose = pose;
    placeBody(actorPose);
    rebuildCollision();
    m_Scene->jointsFollowMassFrame(*this);
}

void NxActor::setCMassOffsetLocalPosition(const NxVec3& position)
{
    NxMat34 pose = m_CMassLocalPose;
    pose.t = position;
    setCMassOffsetLocalPose(pose);
}

void NxActor::setCMassOffsetLocalOrientation(const NxMat33& orientation)
{
    NxMat34 pose = m_CMassLocalPose;
    pose.M = orientation;
    setCMassOffsetLocalPose(pose);
}

NxVec3 NxActor::getCMassGlobalPosition() const
{
    // The origin of the Bullet body is the centre of mass, so no frame has to be applied.
    return NxFromBt(m_Bullet->body->getWorldTransform().getOrigin());
}

void NxActor::setMassSpaceInertiaTensor(const NxVec3& inertia)
{
    if (!m_Dynamic)
    {
        return;
    }
    if (!inertia.isFinite() || inertia.x < 0.0F || inertia.y < 0.0F || inertia.z < 0.0F)
    {
        NxReportError(NXE_INVALID_PARAMETER, "setMassSpaceInertiaTensor: the inertia must be finite and not negative",
                      __FILE__, __LINE__);
        return;
    }
    // A zero component is accepted. Bullet uses an inverse of 0 for it, so torques do not turn the
    // body about that axis.
    m_MassSpaceInertia = inertia;
    applyMassProps();
}

// ---------------------------------------------------------------------------
// Velocities and sleeping

void NxActor::setLinearVelocity(const NxVec3& velocity)
{
    if (!m_Dynamic)
    {
        return;
    }
    if (!velocity.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setLinearVelocity: the velocity is not finite", __FILE__, __LINE__);
        return;
    }
    // Kinematic bodies accept the value too, but are not woken. A sleeping dynamic body wakes
    // whatever the velocity, even if it is zero.
    m_Bullet->body->setLinearVelocity(NxToBt(velocity));
    if (!readBodyFlag(NX_BF_KINEMATIC) && isSleeping())
    {
        wakeUp();
    }
}

NxVec3 NxActor::getLinearVelocity() const
{
    return m_Dynamic ? NxFromBt(m_Bullet->body->getLinearVelocity()) : NxVec3();
}

void NxActor::setAngularVelocity(const NxVec3& velocity)
{
    if (!m_Dynamic)
    {
        return;
    }
    if (!velocity.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setAngularVelocity: the velocity is not finite", __FILE__, __LINE__);
        return;
    }
    // Multiplying by the angular factor keeps frozen axes at zero, since setting a velocity
    // directly bypasses the factor.
    m_Bullet->body->setAngularVelocity(NxToBt(velocity) * m_Bullet->body->getAngularFactor());
    if (!readBodyFlag(NX_BF_KINEMATIC) && isSleeping())
    {
        wakeUp();
    }
}

NxVec3 NxActor::getAngularVelocity() const
{
    return m_Dynamic ? NxFromBt(m_Bullet->body->getAngularVelocity()) : NxVec3();
}

float NxActor::getMaxAngularVelocity() const
{
    // A negative value means the actor has no limit of its own. The parameter is read on each
    // call, so later changes to it reach existing actors.
    return m_MaxAngularVelocity >= 0.0F ? m_MaxAngularVelocity : NxGetSdkParameter(NX_MAX_ANGULAR_VELOCITY);
}

NxVec3 NxActor::getPointVelocity(const NxVec3& worldPoint) const
{
    if (!m_Dynamic)
    {
        return NxVec3();
    }
    // Bullet expects the offset from the centre of mass, along world axes, and returns v + w x r.
    // A body spinning at 2 about z moves a point 3 out along x at 6 along y.
    return NxFromBt(
        m_Bullet->body->getVelocityInLocalPoint(NxToBt(worldPoint) - m_Bullet->body->getWorldTransform().getOrigin()));
}

NxVec3 NxActor::getLocalPointVelocity(const NxVec3& localPoint) const
{
    return getPointVelocity(getGlobalPose() * localPoint);
}

void NxActor::setSleepLinearVelocity(float threshold)
{
    // Any negative threshold is stored as -1, meaning that the SDK's default applies. Zero is a
    // real threshold and is kept.
    m_SleepLinearVelocity = threshold < 0.0F ? -1.0F : threshold;
}

float NxActor::getSleepLinearVelocity() const
{
    if (m_SleepLinearVelocity >= 0.0F)
    {
        return m_SleepLinearVelocity;
    }
    // The SDK parameter is a squared speed, while this getter and Bullet work with plain speeds:
    // 0.04 becomes 0.2. Negative parameters count as 0 so that the root stays defined.
    return std::sqrt(std::max(0.0F, NxGetSdkParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
}

void NxActor::setSleepAngularVelocity(float threshold)
{
    m_SleepAngularVelocity = threshold < 0.0F ? -1.0F : threshold;
}

float NxActor::getSleepAngularVelocity() const
{
    if (m_SleepAngularVelocity >= 0.0F)
    {
        return m_SleepAngularVelocity;
    }
    return std::sqrt(std::max(0.0F, NxGetSdkParameter(NX_DEFAULT_SLEEP_ANG_VEL_SQUARED)));
}

bool NxActor::isSleeping() const
{
    // Static and kinematic actors report false even when Bullet has put their bodies to rest,
    // because sleeping is a state the kit gives only to dynamic, non-kinematic bodies.
    return m_Dynamic && !readBodyFlag(NX_BF_KINEMATIC) && m_Bullet->body->getActivationState() == ISLAND_SLEEPING;
}

void NxActor::putToSleep()
{
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
    {
        return;
    }
    m_Bullet->body->setLinearVelocity(btVector3(0.0F, 0.0F, 0.0F));
    m_Bullet->body->setAngularVelocity(btVector3(0.0F, 0.0F, 0.0F));
    // Forces queued before the call are dropped, so they cannot push the body if something wakes
    // it before the step ends.
    m_PendingForce = m_PendingTorque = m_PendingSmoothImpulse = m_PendingSmoothAngularImpulse = NxVec3();
    m_Bullet->body->forceActivationState(ISLAND_SLEEPING);
}

void NxActor::wakeUp(float wakeCounterValue)
{
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
    {
        return;
    }
    // Activating resets Bullet's timer to 0, so the counter has to be written afterwards. A
    // counter above gDeactivationTime makes the timer negative, which simply keeps the body awake
    // for longer.
    m_Bullet->body->activate(true);
    // Bullet sends a body to sleep once it has been slow for longer than
    // gDeactivationTime: the counter is what remains of that.
    m_Bullet->body->setDeactivationTime(gDeactivationTime - std::max(0.0F, wakeCounterValue));
}

// ---------------------------------------------------------------------------
// Forces

bool NxActor::acceptsForce(const NxVec3& value, bool wakeup, const char* notFiniteMessage)
{
    // The gate for addForce and addTorque: it decides whether the value is used and wakes the body
    // if asked. Without wakeup, a force on a sleeping body is ignored and not saved for later.
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
    {
        return false;
    }
    if (!value.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, notFiniteMessage, __FILE__, __LINE__);
        return false;
    }
    if (wakeup)
    {
        // An awake body is topped up only when less than the default time is left, so a longer
        // counter set through wakeUp is not cut short by a force.
        if (isSleeping() || WakeCounterOf(*m_Bullet->body.get()) < kNxDefaultWakeCounter)
        {
            wakeUp(kNxDefaultWakeCounter);
        }
        return true;
    }
    return !isSleeping();
}

void NxActor::addForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    if (!acceptsForce(force, wakeup, "addForce: the force is not finite"))
    {
        return;
    }
    // The modes differ in when they act. Forces and accelerations are queued and pushed in each
    // sub-step, impulses and velocity changes alter the velocity at once, and the smooth modes are
    // queued and spread over the whole simulate call.
    switch (mode)
    {
    case NX_FORCE: m_PendingForce += force; break;
    // Multiplied by the mass at the time of the call, so a later setMass does not change what is
    // already queued.
    case NX_ACCELERATION: m_PendingForce += force * m_Mass; break;
    case NX_IMPULSE:
        // An impulse of 10 on a mass of 5 adds a velocity of 2.
        m_Bullet->body->setLinearVelocity(m_Bullet->body->getLinearVelocity() + NxToBt(force) / m_Mass);
        break;
    case NX_VELOCITY_CHANGE:
        m_Bullet->body->setLinearVelocity(m_Bullet->body->getLinearVelocity() + NxToBt(force));
        break;
    case NX_SMOOTH_IMPULSE: m_PendingSmoothImpulse += force; break;
    case NX_SMOOTH_VELOCITY_CHANGE: m_PendingSmoothImpulse += force * m_Mass; break;
    default: NxReportError(NXE_INVALID_PARAMETER, "addForce: unknown force mode", __FILE__, __LINE__); break;
    }
}

void NxActor::addLocalForce(const NxVec3& force, NxForceMode mode, bool wakeup)
{
    // Only the rotation is applied, because a force is a direction with a length and has no
    // position to move.
    addForce(getGlobalOrientation() * force, mode, wakeup);
}

void NxActor::addTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    if (!acceptsForce(torque, wakeup, "addTorque: the torque is not finite"))
    {
        return;
    }
    // This is the rotation of the mass frame, not of the actor, because the diagonal inertia is
    // given along the mass frame's axes.
    const btMatrix3x3& rotation = m_Bullet->body->getWorldTransform().getBasis();
    const btVector3 factor = m_Bullet->body->getAngularFactor();
    switch (mode)
    {
    case NX_FORCE: m_PendingTorque += torque; break;
    case NX_ACCELERATION:
        // Turns an angular acceleration into the torque that causes it, which for a body with
        // unequal axes may point in another direction.
        m_PendingTorque += NxFromBt(WorldInertia(rotation, m_MassSpaceInertia) * NxToBt(torque));
        break;
    case NX_IMPULSE:
        // These two modes write the velocity directly, so the factor for frozen axes is applied by
        // hand. For queued torques Bullet applies it in applyTorque.
        m_Bullet->body->setAngularVelocity(m_Bullet->body->getAngularVelocity() +
                                           (m_Bullet->body->getInvInertiaTensorWorld() * NxToBt(torque)) * factor);
        break;
    case NX_VELOCITY_CHANGE:
        m_Bullet->body->setAngularVelocity(m_Bullet->body->getAngularVelocity() + NxToBt(torque) * factor);
        break;
    case NX_SMOOTH_IMPULSE: m_PendingSmoothAngularImpulse += torque; break;
    case NX_SMOOTH_VELOCITY_CHANGE:
        m_PendingSmoothAngularImpulse += NxFromBt(WorldInertia(rotation, m_MassSpaceInertia) * NxToBt(torque));
        break;
    default: NxReportError(NXE_INVALID_PARAMETER, "addTorque: unknown force mode", __FILE__, __LINE__); break;
    }
}

void NxActor::addLocalTorque(const NxVec3& torque, NxForceMode mode, bool wakeup)
{
    addTorque(getGlobalOrientation() * torque, mode, wakeup);
}

void NxActor::addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode, bool wakeup)
{
    // Splits the push into a force through the centre of mass and a torque about it. The checks
    // come first because the torque needs a valid position, and a static or kinematic actor takes
    // neither part.
    if (!position.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "addForceAtPos: the position is not finite", __FILE__, __LINE__);
        return;
    }
    if (!m_Dynamic || readBodyFlag(NX_BF_KINEMATIC))
    {
        return;
    }
    // The torque of a force is r x F for a force in mass units: turn the
    // modes without mass into their counterparts with it first, or the
    // rotation would skip the body's mass.
    NxVec3 massForce = force;
    NxForceMode massMode = mode;
    switch (mode)
    {
    case NX_VELOCITY_CHANGE: massMode = NX_IMPULSE; break;
    case NX_SMOOTH_VELOCITY_CHANGE: massMode = NX_SMOOTH_IMPULSE; break;
    case NX_ACCELERATION: massMode = NX_FORCE; break;
    default: break;
    }
    if (massMode != mode)
    {
        // A velocity change of 2 on a mass of 3 becomes an impulse of 6. At an arm of 1 across its
        // direction, the matching angular impulse is then 6 as well.
        massForce = force * m_Mass;
    }
    addForce(massForce, massMode, wakeup);
    // The arm runs from the centre of mass and not from the actor's origin. A force whose line
    // passes through the centre of mass gives no torque.
    addTorque((position - getCMassGlobalPosition()).cross(massForce), massMode, wakeup);
}

// ---------------------------------------------------------------------------
// Stepping

void NxActor::beginSimulate()
{
    // The start of the sweep is taken once per simulate call, before the first sub-step. A
    // teleport made after the target was set therefore counts as the starting point.
    if (m_HasKinematicTarget)
    {
        m_KinematicStart = getGlobalPose();
    }
}

void NxActor::beforeStep(float dt, float totalDt, float fraction)
{
    // Wheels push before Bullet steps, so that suspension and gravity meet
    // within one step (a resting car reads no speed and may sleep).
    for (NxShape* shape : m_Shapes)
    {
        // The wheels run before the test for static actors, so they are stepped whatever the kind
        // of actor that carries them.
        if (NxWheelShape* wheel = shape->isWheel())
        {
            wheel->beforeStep(dt);
        }
    }
    if (!m_Dynamic)
    {
        return;
    }
    if (readBodyFlag(NX_BF_KINEMATIC))
    {
        if (!m_HasKinematicTarget)
        {
            return;
        }
        // The body sits at the sub-step's share of the sweep while Bullet
        // steps; Bullet takes its velocity from where it was.
        NxMat34 pose = m_KinematicTarget;
        // At a fraction of 0.25, a move from x = 0 to x = 8 puts the actor at 2. At 1 the target
        // is used as it was given, without a detour through a quaternion that could round it.
        if (fraction < 1.0F)
        {
            const btTransform from = NxToBt(m_KinematicStart);
            const btTransform to = NxToBt(m_KinematicTarget);
            const btVector3 origin = from.getOrigin().lerp(to.getOrigin(), fraction);
            const btQuaternion rotation = from.getRotation().slerp(to.getRotation(), fraction);
            pose = NxFromBt(btTransform(rotation, origin));
        }
        // The sweep is worked out for the actor's frame, and the mass frame is applied afterwards,
        // so an off-centre mass does not bend the actor's path.
        const btTransform transform = NxToBt(NxIsIdentity(m_CMassLocalPose) ? pose : pose * m_CMassLocalPose);
        // Unlike placeBody, this leaves the interpolation transform behind on purpose: the gap
        // between the two is what Bullet turns into the velocity that pushes other bodies.
        m_Bullet->body->setWorldTransform(transform);
        m_Bullet->body->updateInertiaTensor();
        syncTriggerObjects();
        return;
    }
    if (isSleeping())
    {
        return;
    }
    // Handed over before each step because the getters may fall back on SDK parameters that can
    // change at any time.
    m_Bullet->body->setSleepingThresholds(getSleepLinearVelocity(), getSleepAngularVelocity());
    // The share of the velocity left after damping: 0.5 over a step of 0.02 keeps 0.99. It is held
    // at 0 or above, because strong damping with a long step would otherwise reverse the motion.
    // Negative damping counts as none.
    const float linearKeep = std::max(0.0F, 1.0F - std::max(0.0F, m_LinearDamping) * dt);
    const float angularKeep = std::max(0.0F, 1.0F - std::max(0.0F, m_AngularDamping) * dt);
    if (linearKeep != 1.0F)
    {
        m_Bullet->body->setLinearVelocity(m_Bullet->body->getLinearVelocity() * linearKeep);
    }
    if (angularKeep != 1.0F)
    {
        m_Bullet->body->setAngularVelocity(m_Bullet->body->getAngularVelocity() * angularKeep);
    }
    // A smooth impulse is turned into a constant force over the whole call. An impulse of 6 over a
    // total of 0.1 is a force of 60, which in five sub-steps of 0.02 adds up to 6 again. totalDt
    // must therefore not be 0.
    const NxVec3 force = m_PendingForce + m_PendingSmoothImpulse * (1.0F / totalDt);
    const NxVec3 torque = m_PendingTorque + m_PendingSmoothAngularImpulse * (1.0F / totalDt);
    if (force.x != 0.0F || force.y != 0.0F || force.z != 0.0F)
    {
        m_Bullet->body->applyCentralForce(NxToBt(force));
    }
    if (torque.x != 0.0F || torque.y != 0.0F || torque.z != 0.0F)
    {
        m_Bullet->body->applyTorque(NxToBt(torque));
    }
}

void NxActor::afterStep(float dt)
{
    (void)dt;
    if (!m_Dynamic)
    {
        return;
    }
    if (m_Bullet->body->getActivationState() == DISABLE_SIMULATION)
    {
        // Bullet stopped the body (its swept box grew too large); back in
        // range it moves again.
        updateBodyAabb();
    }
    if (readBodyFlag(NX_BF_KINEMATIC))
    {
        syncTriggerObjects();
        return;
    }
    if (!isSleeping())
    {
        const float maximum = getMaxAngularVelocity();
        const btVector3 angular = m_Bullet->body->getAngularVelocity();
        const float speed = angular.length();
        // Scaling the whole vector keeps the axis of rotation: a spin of (6, 8, 0) has speed 10,
        // and under a limit of 5 it becomes (3, 4, 0). A limit of 0 stops the spin, and a negative
        // one, which can only come from the SDK parameter, means no limit.
        if (maximum >= 0.0F && speed > maximum)
        {
            m_Bullet->body->setAngularVelocity(angular * (maximum / speed));
        }
    }
    // The step has moved the body, so the trigger objects are brought along before the next
    // sub-step looks for overlaps.
    syncTriggerObjects();
}

void NxActor::endSimulate()
{
    // Cleared once per simulate call and not per sub-step, so a queued force acts through all
    // sub-steps. With its target gone, a kinematic body stays put until the next moveGlobalPose.
    m_PendingForce = m_PendingTorque = m_PendingSmoothImpulse = m_PendingSmoothAngularImpulse = NxVec3();
    m_HasKinematicTarget = false;
}

bool NxActor::saveBodyToDesc(NxBodyDesc& desc) const
{
    if (!m_Dynamic)
    {
        return false;
    }
    // Copies the stored members and not the values in use, so a threshold of -1 still means the
    // SDK's default in an actor made from this description. Queued forces and a kinematic target
    // are not saved.
    desc.massLocalPose = m_CMassLocalPose;
    desc.massSpaceInertia = m_MassSpaceInertia;
    desc.mass = m_Mass;
    desc.linearVelocity = getLinearVelocity();
    desc.angularVelocity = getAngularVelocity();
    // A kinematic body's Bullet timer says nothing about sleep as the kit sees it, so the default
    // counter is written instead.
    desc.wakeUpCounter = readBodyFlag(NX_BF_KINEMATIC) ? kNxDefaultWakeCounter : WakeCounterOf(*m_Bullet->body.get());
    desc.linearDamping = m_LinearDamping;
    desc.angularDamping = m_AngularDamping;
    desc.maxAngularVelocity = m_MaxAngularVelocity;
    desc.sleepLinearVelocity = m_SleepLinearVelocity;
    desc.sleepAngularVelocity = m_SleepAngularVelocity;
    desc.solverIterationCount = m_SolverIterationCount;
    desc.flags = m_BodyFlags;
    return true;
}
