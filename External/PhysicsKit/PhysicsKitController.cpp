// Character controllers: collide-and-slide over Bullet's convex sweeps.
//
// A move runs in three passes, each a sweep of the capsule grown by the skin
// width. The up pass lifts the capsule by the upward part of the motion and,
// when it moves sideways, by the step offset, so that steps up to that height
// pass beneath it. The side pass slides the horizontal motion along what it
// meets: walkable surfaces (normal's Y at least the slope limit) take the
// motion along their plane, everything steeper stops it like a wall. The down
// pass brings the capsule back down by the lift and the downward motion; it
// stops on walkable ground (or on the edge of a walkable face no higher than
// the step offset) and slides down steeper slopes. When the lifted capsule
// comes down on something too steep, the move is made again without the
// lift, so that it stops at the obstacle instead of perching on it. A
// controller that stood on the ground before the move looks one step offset
// further down, so that it follows stairs and slopes down instead of leaving
// them.
//
// Every solid shape of the scene's actors is swept on its own (the compound
// children of each body the broadphase finds near the sweep), so each hit
// names its kit shape. Other controllers are swept at their own current
// positions, not at their actors', which follow only at updateControllers.

#include "External/PhysicsKit/PhysicsKitController.h"

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>

#include <algorithm>
#include <cmath>

namespace
{
// Sweeps stop this far short of a hit, along the motion.
const float kContactOffset = 1e-3F;
// Hits whose normal does not oppose the motion by at least this much (as a
// cosine) are motion along a surface, not into it.
const float kGrazingCosine = 1e-4F;
// Motions shorter than this are no motion.
const float kTinyMotion = 1e-6F;
const int kMaxSideIterations = 8;
const int kMaxDownIterations = 4;
const int kMaxRecoveryIterations = 4;
// Recovery pushes the controller out of shapes it sinks into deeper than
// this (teleports, moving platforms).
const float kRecoveryDepth = 2e-3F;

const btVector3 kUp(0.0F, 1.0F, 0.0F);

btVector3 Horizontal(const btVector3& v)
{
    return btVector3(v.x(), 0.0F, v.z());
}

bool IsFiniteFloat(float value)
{
    return std::isfinite(value);
}

bool IsFiniteDouble(double value)
{
    return std::isfinite(value);
}

// Collects the collision objects whose broadphase boxes meet a box.
struct CandidateCollector : btBroadphaseAabbCallback
{
    std::vector<btCollisionObject*> objects;
    virtual bool process(const btBroadphaseProxy* proxy) override
    {
        objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
};

// What a sweep ran into first.
struct SweepHit
{
    bool hit = false;
    float fraction = 1.0F;
    btVector3 normal = btVector3(0.0F, 0.0F, 0.0F);
    btVector3 point = btVector3(0.0F, 0.0F, 0.0F);
    NxShape* shape = nullptr;
    NxController* controller = nullptr;
    NxU32 triangle = 0;
    // The actor body and compound child that was hit (null for a controller).
    const btCollisionObject* object = nullptr;
    int child = -1;
};

// Keeps the closest hit that moves into a surface.
struct SweepCallback : btCollisionWorld::ConvexResultCallback
{
    btVector3 direction;
    NxShape* currentShape = nullptr;
    NxController* currentController = nullptr;
    const btCollisionObject* currentObject = nullptr;
    int currentChild = -1;
    SweepHit best;

    explicit SweepCallback(const btVector3& unitDirection)
        : direction(unitDirection)
    {
    }

    virtual btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override
    {
        btVector3 normal = result.m_hitNormalLocal;
        if (!normalInWorldSpace && result.m_hitCollisionObject != nullptr)
            normal = result.m_hitCollisionObject->getWorldTransform().getBasis() * normal;
        if (!(normal.length2() > 0.0F) || normal.dot(direction) > -kGrazingCosine)
            return m_closestHitFraction;
        if (result.m_hitFraction >= m_closestHitFraction && best.hit)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        best.hit = true;
        best.fraction = result.m_hitFraction;
        best.normal = normal.normalized();
        best.point = result.m_hitPointLocal;
        best.shape = currentShape;
        best.controller = currentController;
        best.object = currentObject;
        best.child = currentChild;
        best.triangle = result.m_localShapeInfo != nullptr && result.m_localShapeInfo->m_triangleIndex >= 0
                            ? static_cast<NxU32>(result.m_localShapeInfo->m_triangleIndex)
                            : 0;
        return m_closestHitFraction;
    }
};

// Keeps the deepest penetration of one pair of shapes.
struct PenetrationResult : btManifoldResult
{
    float depth = 0.0F; // negative inside
    btVector3 normal = btVector3(0.0F, 0.0F, 0.0F);

    PenetrationResult(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b)
    {
    }

    virtual void addContactPoint(const btVector3& normalOnBInWorld, const btVector3&, btScalar distance) override
    {
        if (distance < depth && std::isfinite(distance) && normalOnBInWorld.length2() > 0.0F)
        {
            depth = distance;
            normal = normalOnBInWorld.normalized();
        }
    }
};

bool ActorIsInScene(NxScene& scene, const NxActor* actor)
{
    NxActor* const* actors = scene.getActors();
    for (NxU32 i = 0; i < scene.getNbActors(); ++i)
    {
        if (actors[i] == actor)
            return true;
    }
    return false;
}

bool ShapeIsOnActor(const NxActor& actor, const NxShape* shape)
{
    NxShape* const* shapes = actor.getShapes();
    for (NxU32 i = 0; i < actor.getNbShapes(); ++i)
    {
        if (shapes[i] == shape)
            return true;
    }
    return false;
}
} // namespace

bool NxExtendedVec3::isFinite() const
{
    return IsFiniteDouble(x) && IsFiniteDouble(y) && IsFiniteDouble(z);
}

bool NxCapsuleControllerDesc::isValid() const
{
    return position.isFinite() && IsFiniteFloat(slopeLimit) && slopeLimit <= 1.0F && IsFiniteFloat(skinWidth) &&
           skinWidth >= 0.0F && IsFiniteFloat(stepOffset) && stepOffset >= 0.0F && IsFiniteFloat(radius) &&
           radius > 0.0F && IsFiniteFloat(height) && height > 0.0F;
}

// ---------------------------------------------------------------------------
// One move

class NxController::Mover
{
public:
    Mover(NxController& controller, NxU32 activeGroups, float minDistance)
        : m_Controller(controller)
        , m_ActiveGroups(activeGroups)
        , m_MinDistance(std::max(0.0F, minDistance))
    {
    }

    // The displacement actually travelled.
    btVector3 run(const btVector3& displacement, NxU32& flags);

private:
    // Up, sideways and down with the given step lift; the flags of what was
    // touched. steepLanding: the down pass first touched something too
    // steep to stand on.
    NxU32 pass(const btVector3& displacement, float stepLift, bool& steepLanding);
    // Sweeps down by the distance, sliding down what is too steep; standing:
    // it ended on walkable ground.
    NxU32 descend(float distance, bool& steepLanding, bool& standing);
    SweepHit sweep(const btVector3& from, const btVector3& motion);
    void recover();
    // Tells the hit report about a hit (once per shape or controller and
    // move). True when the motion should go on through the touched body, or
    // sweep again because the report released actors or shapes.
    bool report(const SweepHit& hit);
    // After a report released actors or shapes (addresses may be reused):
    // forgets the reported and pushed addresses but the one to keep.
    void forgetAddresses(const void* keep);
    bool mayTouch(const NxShape& shape) const;
    bool mayTouch(const NxController& other) const;
    // Calls visit(wrapper, kitShape, child index) for each shape of an
    // actor's body that the controller may touch, the wrapper placing it in
    // the world.
    template<class Visit>
    void forEachTouchableShape(btCollisionObject* object, Visit&& visit) const;
    // Moves by the motion up to its first hit (stopping short by the contact
    // offset); false without a hit.
    bool advance(const btVector3& motion, SweepHit& hit, float& travelled);
    bool walkable(const btVector3& normal) const { return normal.y() >= m_Controller.m_SlopeLimit; }
    // Whether a hit of the down pass is ground to stand on: a walkable
    // contact, or an edge (the rounded capsule meets a step's edge at a
    // slant) of a walkable face.
    bool canStandOn(const SweepHit& hit) const;
    bool stopped() const { return m_Controller.m_ReleasePending; }

    NxController& m_Controller;
    NxU32 m_ActiveGroups;
    float m_MinDistance;
    btVector3 m_Position = btVector3(0.0F, 0.0F, 0.0F);
    btVector3 m_MoveDirection = btVector3(0.0F, 0.0F, 0.0F);
    float m_MoveLength = 0.0F;
    // The highest point the move may stand on: where the capsule's foot
    // started, raised by the upward motion and the step offset.
    float m_HighestFoothold = 0.0F;
    std::vector<const void*> m_Reported;
    // Actors pushed during this move: the motion goes through them.
    std::vector<const NxActor*> m_Pushed;
};

bool NxController::Mover::mayTouch(const NxShape& shape) const
{
    if (shape.isTrigger())
        return false;
    const NxCollisionGroup group = shape.getGroup();
    if (group >= 32 || (m_ActiveGroups & (1u << group)) == 0)
        return false;
    NxActor* own = m_Controller.m_Actor;
    if (own == nullptr || own->getNbShapes() == 0)
        return true;
    NxShape& ownShape = *own->getShapes()[0];
    NxScene& scene = *m_Controller.m_Scene;
    if (!scene.getGroupCollisionFlag(ownShape.getGroup(), group))
        return false;
    return (scene.getShapePairFlags(ownShape, const_cast<NxShape&>(shape)) & NX_IGNORE_PAIR) == 0;
}

bool NxController::Mover::mayTouch(const NxController& other) const
{
    if (&other == &m_Controller || other.m_Scene != m_Controller.m_Scene || !other.m_Collision ||
        other.m_ReleasePending || other.m_Actor == nullptr || other.m_Actor->getNbShapes() == 0)
        return false;
    switch (m_Controller.m_Interaction)
    {
    case NXIF_INTERACTION_EXCLUDE: return false;
    case NXIF_INTERACTION_USE_FILTER: return mayTouch(*other.m_Actor->getShapes()[0]);
    default: return true;
    }
}

template<class Visit>
void NxController::Mover::forEachTouchableShape(btCollisionObject* object, Visit&& visit) const
{
    const btCollisionShape* collision = object->getCollisionShape();
    if (collision == nullptr || !collision->isCompound())
        return;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(collision);
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        NxShape* kitShape = static_cast<NxShape*>(child->getUserPointer());
        if (kitShape == nullptr || !mayTouch(*kitShape))
            continue;
        const btTransform childTransform = object->getWorldTransform() * compound->getChildTransform(i);
        const btCollisionObjectWrapper wrapper(nullptr, child, object, childTransform, -1, i);
        visit(wrapper, kitShape, i);
    }
}

SweepHit NxController::Mover::sweep(const btVector3& from, const btVector3& motion)
{
    const float length = motion.length();
    SweepCallback callback(length > 0.0F ? motion / length : kUp);
    if (!(length > kTinyMotion))
        return callback.best;
    btCapsuleShape* shape = m_Controller.m_Bullet->sweepShape.get();
    const btTransform start(btMatrix3x3::getIdentity(), from);
    const btTransform end(btMatrix3x3::getIdentity(), from + motion);

    btVector3 minimum, maximum, endMinimum, endMaximum;
    shape->getAabb(start, minimum, maximum);
    shape->getAabb(end, endMinimum, endMaximum);
    minimum.setMin(endMinimum);
    maximum.setMax(endMaximum);
    const btVector3 slack(0.01F, 0.01F, 0.01F);
    CandidateCollector candidates;
    btCollisionWorld* world = NxKit::world(*m_Controller.m_Scene);
    world->getBroadphase()->aabbTest(minimum - slack, maximum + slack, candidates);

    for (btCollisionObject* object : candidates.objects)
    {
        // Actor bodies only: trigger objects never stop a controller.
        const btRigidBody* body = btRigidBody::upcast(object);
        if (body == nullptr || object->getUserIndex() != 0)
            continue;
        const NxActor* actor = static_cast<const NxActor*>(object->getUserPointer());
        if (actor == nullptr || actor == m_Controller.m_Actor || actor->readActorFlag(NX_AF_DISABLE_COLLISION))
            continue;
        if (std::find(m_Pushed.begin(), m_Pushed.end(), actor) != m_Pushed.end())
            continue;
        // Controllers are met at their own positions below.
        if (m_Controller.m_Manager->findControllerOfActor(actor) != nullptr)
            continue;
        forEachTouchableShape(object,
                              [&](const btCollisionObjectWrapper& wrapper, NxShape* kitShape, int child)
                              {
                                  callback.currentShape = kitShape;
                                  callback.currentController = nullptr;
                                  callback.currentObject = object;
                                  callback.currentChild = child;
                                  btCollisionWorld::objectQuerySingleInternal(shape, start, end, &wrapper, callback,
                                                                              0.0F);
                              });
    }

    for (NxController* other : m_Controller.m_Manager->m_Controllers)
    {
        if (!mayTouch(*other))
            continue;
        const btTransform otherTransform(btMatrix3x3::getIdentity(),
                                         btVector3(static_cast<float>(other->m_Position.x),
                                                   static_cast<float>(other->m_Position.y),
                                                   static_cast<float>(other->m_Position.z)));
        other->m_Bullet->proxyObject->setWorldTransform(otherTransform);
        btCollisionObjectWrapper wrapper(nullptr, other->m_Bullet->proxyShape.get(), other->m_Bullet->proxyObject.get(),
                                         otherTransform, -1, -1);
        callback.currentShape = nullptr;
        callback.currentController = other;
        callback.currentObject = nullptr;
        callback.currentChild = -1;
        btCollisionWorld::objectQuerySingleInternal(shape, start, end, &wrapper, callback, 0.0F);
    }
    return callback.best;
}

void NxController::Mover::recover()
{
    btCollisionWorld* world = NxKit::world(*m_Controller.m_Scene);
    btCollisionDispatcher* dispatcher = static_cast<btCollisionDispatcher*>(world->getDispatcher());
    btCapsuleShape* shape = m_Controller.m_Bullet->sweepShape.get();
    for (int iteration = 0; iteration < kMaxRecoveryIterations; ++iteration)
    {
        const btTransform pose(btMatrix3x3::getIdentity(), m_Position);
        btVector3 minimum, maximum;
        shape->getAabb(pose, minimum, maximum);
        CandidateCollector candidates;
        world->getBroadphase()->aabbTest(minimum, maximum, candidates);
        float deepest = -kRecoveryDepth;
        btVector3 pushOut(0.0F, 0.0F, 0.0F);
        m_Controller.m_Bullet->sweepObject->setWorldTransform(pose);
        btCollisionObjectWrapper own(nullptr, shape, m_Controller.m_Bullet->sweepObject.get(), pose, -1, -1);
        for (btCollisionObject* object : candidates.objects)
        {
            const btRigidBody* body = btRigidBody::upcast(object);
            if (body == nullptr || object->getUserIndex() != 0)
                continue;
            const NxActor* actor = static_cast<const NxActor*>(object->getUserPointer());
            // Bodies the solver moves are pushed by the controller's actor,
            // they do not push the controller.
            if (actor == nullptr || actor == m_Controller.m_Actor || actor->readActorFlag(NX_AF_DISABLE_COLLISION) ||
                (actor->isDynamic() && !actor->readBodyFlag(NX_BF_KINEMATIC)) ||
                m_Controller.m_Manager->findControllerOfActor(actor) != nullptr)
                continue;
            forEachTouchableShape(object,
                                  [&](const btCollisionObjectWrapper& other, NxShape*, int)
                                  {
                                      btCollisionAlgorithm* algorithm =
                                          dispatcher->findAlgorithm(&own, &other, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
                                      if (algorithm == nullptr)
                                          return;
                                      PenetrationResult result(&own, &other);
                                      algorithm->processCollision(&own, &other, world->getDispatchInfo(), &result);
                                      algorithm->~btCollisionAlgorithm();
                                      dispatcher->freeCollisionAlgorithm(algorithm);
                                      if (result.depth < deepest)
                                      {
                                          deepest = result.depth;
                                          pushOut = result.normal * -result.depth;
                                      }
                                  });
        }
        if (pushOut.isZero())
            return;
        m_Position += pushOut;
    }
}

bool NxController::Mover::canStandOn(const SweepHit& hit) const
{
    if (walkable(hit.normal))
        return true;
    // Edges above what the move may climb are not ground.
    if (hit.object == nullptr || hit.child < 0 || hit.point.y() > m_HighestFoothold)
        return false;
    const btCollisionShape* collision = hit.object->getCollisionShape();
    if (collision == nullptr || !collision->isCompound())
        return false;
    const btCompoundShape* compound = static_cast<const btCompoundShape*>(collision);
    if (hit.child >= compound->getNumChildShapes())
        return false;
    // A short vertical ray just beyond the contact, away from the capsule's
    // axis: on an edge it finds the face the capsule is stepping onto, on a
    // slope the slope itself.
    btVector3 outward = Horizontal(hit.point - m_Position);
    if (outward.length2() > 0.0F)
        outward.normalize();
    const float reach = 0.05F;
    const btVector3 probe = hit.point + outward * 0.01F;
    const btTransform from(btMatrix3x3::getIdentity(), probe + kUp * reach);
    const btTransform to(btMatrix3x3::getIdentity(), probe - kUp * reach);
    const btTransform childTransform = hit.object->getWorldTransform() * compound->getChildTransform(hit.child);
    btCollisionObjectWrapper wrapper(nullptr, compound->getChildShape(hit.child), hit.object, childTransform, -1,
                                     hit.child);
    btCollisionWorld::ClosestRayResultCallback ray(from.getOrigin(), to.getOrigin());
    btCollisionWorld::rayTestSingleInternal(from, to, &wrapper, ray);
    if (!ray.hasHit())
        return false;
    btVector3 face = ray.m_hitNormalWorld;
    if (face.dot(kUp) < 0.0F)
        face = -face;
    return walkable(face.normalized());
}

void NxController::Mover::forgetAddresses(const void* keep)
{
    // What is met anew is reported anew.
    m_Pushed.clear();
    m_Reported.clear();
    if (keep != nullptr)
        m_Reported.push_back(keep);
}

bool NxController::Mover::report(const SweepHit& hit)
{
    const void* key = hit.shape != nullptr ? static_cast<const void*>(hit.shape) : hit.controller;
    if (key == nullptr || std::find(m_Reported.begin(), m_Reported.end(), key) != m_Reported.end())
        return false;
    m_Reported.push_back(key);
    NxUserControllerHitReport* callback = m_Controller.m_Callback;
    if (callback == nullptr)
        return false;
    NxScene& scene = *m_Controller.m_Scene;
    const NxU32 releases = scene.getReleaseCount();
    if (hit.controller != nullptr)
    {
        NxControllersHit controllersHit;
        controllersHit.controller = &m_Controller;
        controllersHit.other = hit.controller;
        callback->onControllerHit(controllersHit);
        if (stopped() || scene.getReleaseCount() == releases)
            return false;
        const NxOwnedList<NxController>& controllers = m_Controller.m_Manager->m_Controllers;
        forgetAddresses(
            std::find(controllers.begin(), controllers.end(), hit.controller) != controllers.end() ? key : nullptr);
        return true;
    }
    NxControllerShapeHit shapeHit;
    shapeHit.controller = &m_Controller;
    shapeHit.shape = hit.shape;
    shapeHit.worldPos = NxExtendedVec3(hit.point.x(), hit.point.y(), hit.point.z());
    shapeHit.worldNormal = NxFromBt(hit.normal);
    shapeHit.id = hit.triangle;
    shapeHit.dir = NxFromBt(m_MoveDirection);
    shapeHit.length = m_MoveLength;
    NxActor* actor = &hit.shape->getActor();
    const uint64_t actorSerial = NxKit::serial(*actor);
    const uint64_t shapeSerial = NxKit::serial(*hit.shape);
    const NxControllerAction action = callback->onShapeHit(shapeHit);
    if (stopped())
        return false;
    if (scene.getReleaseCount() != releases)
    {
        // The report released actors or shapes, maybe the one it was told
        // about, and what it created since may sit at their addresses: the
        // hit is not trusted and the motion sweeps again. The shape stays
        // reported only when it is the very one, not a new one in its place.
        const bool same = ActorIsInScene(scene, actor) && NxKit::serial(*actor) == actorSerial &&
                          ShapeIsOnActor(*actor, hit.shape) && NxKit::serial(*hit.shape) == shapeSerial;
        forgetAddresses(same ? key : nullptr);
        return true;
    }
    if (action != NX_ACTION_PUSH)
        return false;
    if (!actor->isDynamic() || actor->readBodyFlag(NX_BF_KINEMATIC))
        return false;
    // The controller goes on into the body; its kinematic actor shoves the
    // body out of the way when the scene steps.
    actor->wakeUp();
    m_Pushed.push_back(actor);
    return true;
}

bool NxController::Mover::advance(const btVector3& motion, SweepHit& hit, float& travelled)
{
    const float length = motion.length();
    travelled = 0.0F;
    hit = sweep(m_Position, motion);
    if (!hit.hit)
    {
        m_Position += motion;
        travelled = length;
        return false;
    }
    travelled = std::max(0.0F, hit.fraction * length - kContactOffset);
    if (length > 0.0F)
        m_Position += motion * (travelled / length);
    return true;
}

btVector3 NxController::Mover::run(const btVector3& displacement, NxU32& flags)
{
    NxController& c = m_Controller;
    m_Position = btVector3(static_cast<float>(c.m_Position.x), static_cast<float>(c.m_Position.y),
                           static_cast<float>(c.m_Position.z));
    const btVector3 start = m_Position;
    m_MoveLength = displacement.length();
    m_MoveDirection = m_MoveLength > 0.0F ? displacement / m_MoveLength : btVector3(0.0F, 0.0F, 0.0F);

    recover();
    if (m_MoveLength < m_MinDistance || !(m_MoveLength > kTinyMotion))
        return m_Position - start;

    const bool movesSideways = Horizontal(displacement).length() > kTinyMotion;
    const float stepLift = movesSideways ? c.m_StepOffset : 0.0F;
    m_HighestFoothold = m_Position.y() - c.getHalfHeightWithCaps() - c.m_SkinWidth + std::max(0.0F, displacement.y()) +
                        c.m_StepOffset + kContactOffset;
    const btVector3 beforeMove = m_Position;
    bool steepLanding = false;
    flags = pass(displacement, stepLift, steepLanding);
    if (stepLift > 0.0F && steepLanding && !stopped())
    {
        // The step took the capsule onto something too steep to stand on (an
        // edge higher than the step offset, a steep slope): the move goes
        // again without it, so the controller stops at the obstacle instead
        // of sliding back off it.
        m_Position = beforeMove;
        flags = pass(displacement, 0.0F, steepLanding);
    }
    return m_Position - start;
}

NxU32 NxController::Mover::pass(const btVector3& displacement, float stepLift, bool& steepLanding)
{
    NxController& c = m_Controller;
    NxU32 flags = 0;
    steepLanding = false;
    const btVector3 side = Horizontal(displacement);
    const float rise = std::max(0.0F, displacement.y());
    const float fall = std::max(0.0F, -displacement.y());
    const bool movesSideways = side.length() > kTinyMotion;

    // Up: the upward motion, then the step offset.
    float lifted = 0.0F;
    if (rise + stepLift > kTinyMotion)
    {
        SweepHit hit;
        float travelled = 0.0F;
        const bool blocked = advance(kUp * (rise + stepLift), hit, travelled);
        if (blocked && travelled < rise)
        {
            flags |= NXCC_COLLISION_UP;
            report(hit);
        }
        lifted = std::max(0.0F, travelled - std::min(travelled, rise));
    }
    if (stopped())
        return flags;

    // Sideways: slide along what is met.
    if (movesSideways)
    {
        btVector3 remaining = side;
        for (int iteration = 0; iteration < kMaxSideIterations && !stopped(); ++iteration)
        {
            const float length = remaining.length();
            if (!(length > kTinyMotion) || length < m_MinDistance)
                break;
            SweepHit hit;
            float travelled = 0.0F;
            if (!advance(remaining, hit, travelled))
                break;
            flags |= NXCC_COLLISION_SIDES;
            const bool pushing = report(hit);
            remaining -= remaining * (travelled / length);
            if (pushing)
                continue;
            btVector3 normal = hit.normal;
            if (!walkable(normal))
            {
                // Too steep: a wall, whatever its slope.
                normal = Horizontal(normal);
                if (!(normal.length2() > 0.0F))
                    break;
                normal.normalize();
            }
            remaining -= normal * remaining.dot(normal);
            if (remaining.dot(side) <= 0.0F)
                break;
        }
    }
    if (stopped())
        return flags;

    // Down: back by the lift and the downward motion, and on the ground a
    // step further to follow it down, when there is ground to stand on.
    const float down = lifted + fall;
    const float snap = (c.m_Grounded && rise <= 0.0F && movesSideways) ? c.m_StepOffset : 0.0F;
    const btVector3 beforeDown = m_Position;
    bool standing = false;
    if (snap > 0.0F)
    {
        const NxU32 snapFlags = descend(down + snap, steepLanding, standing);
        if (standing || stopped())
            return flags | snapFlags;
        m_Position = beforeDown;
    }
    flags |= descend(down, steepLanding, standing);
    return flags;
}

NxU32 NxController::Mover::descend(float distance, bool& steepLanding, bool& standing)
{
    NxU32 flags = 0;
    steepLanding = false;
    standing = false;
    btVector3 remaining = -kUp * distance;
    bool touched = false;
    for (int iteration = 0; iteration < kMaxDownIterations && !stopped(); ++iteration)
    {
        const float length = remaining.length();
        if (!(length > kTinyMotion))
            break;
        SweepHit hit;
        float travelled = 0.0F;
        if (!advance(remaining, hit, travelled))
            break;
        flags |= NXCC_COLLISION_DOWN;
        const bool pushing = report(hit);
        remaining -= remaining * (travelled / length);
        if (pushing)
            continue;
        standing = canStandOn(hit);
        if (!touched && !standing)
            steepLanding = true;
        touched = true;
        if (standing)
            break;
        // Too steep to stand on: slide down along it, descending the whole
        // height that is left, but never further than the motion that is
        // left (on a nearly flat face the slide for the whole height would
        // throw the controller far away).
        const float drop = -remaining.y();
        const float left = remaining.length();
        remaining -= hit.normal * remaining.dot(hit.normal);
        if (!(remaining.y() < -kTinyMotion))
            break;
        remaining *= drop / -remaining.y();
        const float slide = remaining.length();
        if (slide > left)
            remaining *= left / slide;
    }
    return flags;
}

// ---------------------------------------------------------------------------
// Controllers

NxController::NxController(NxControllerManager& manager, NxScene& scene, const NxControllerDesc& desc)
    : userData(desc.userData)
    , m_Manager(&manager)
    , m_Scene(&scene)
    , m_Type(desc.type)
    , m_Position(desc.position)
    , m_FilteredPosition(desc.position)
    , m_SlopeLimit(desc.slopeLimit)
    , m_SkinWidth(desc.skinWidth)
    , m_StepOffset(desc.stepOffset)
    , m_Interaction(desc.interactionFlag)
    , m_Callback(desc.callback)
    , m_Bullet(std::make_unique<NxControllerBullet>())
{
}

NxController::~NxController() = default;

bool NxController::createActor(const NxShapeDesc& shape)
{
    NxBodyDesc body;
    body.flags = NX_BF_KINEMATIC;
    NxActorDesc desc;
    desc.shapes.push_back(&shape);
    desc.body = &body;
    desc.globalPose.t =
        NxVec3(static_cast<float>(m_Position.x), static_cast<float>(m_Position.y), static_cast<float>(m_Position.z));
    desc.userData = nullptr;
    m_Actor = m_Scene->createActor(desc);
    if (m_Actor == nullptr)
        return false;
    if (!m_Collision)
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
    return true;
}

void NxController::rebuildSweepShapes()
{
    float radius = 0.0F;
    float height = 0.0F;
    getCapsule(radius, height);
    NxControllerBullet& bullet = *m_Bullet;
    bullet.sweepShape = std::make_unique<btCapsuleShape>(radius + m_SkinWidth, height);
    if (bullet.sweepObject == nullptr)
        bullet.sweepObject = std::make_unique<btCollisionObject>();
    bullet.sweepObject->setCollisionShape(bullet.sweepShape.get());
    bullet.proxyShape = std::make_unique<btCapsuleShape>(radius, height);
    if (bullet.proxyObject == nullptr)
        bullet.proxyObject = std::make_unique<btCollisionObject>();
    bullet.proxyObject->setCollisionShape(bullet.proxyShape.get());
}

bool NxController::move(const NxVec3& displacement, NxU32 activeGroups, float minDistance, NxU32& collisionFlags,
                        float sharpness, const NxGroupsMask* groupsMask)
{
    collisionFlags = 0;
    if (m_InMove)
    {
        NxReportError(NXE_INVALID_OPERATION, "move: the controller is moving already (called from its hit report)",
                      __FILE__, __LINE__);
        return false;
    }
    if (m_ReleasePending || m_Actor == nullptr)
        return false;
    // A displacement of finite coordinates may still be too long for a
    // float (about 1.8e19 and more): its sweeps would meet nothing.
    if (!displacement.isFinite() || !std::isfinite(NxToBt(displacement).length()) || !std::isfinite(minDistance) ||
        !std::isfinite(sharpness))
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "move: the displacement, its length, the minimum distance and sharpness must be finite", __FILE__,
                      __LINE__);
        return false;
    }
    if (groupsMask != nullptr)
    {
        NxReportError(NXE_INVALID_PARAMETER, "move: groups masks are not supported; pass null", __FILE__, __LINE__);
        return false;
    }
    m_InMove = true;
    Mover mover(*this, activeGroups, minDistance);
    NxU32 flags = 0;
    const btVector3 travelled = mover.run(NxToBt(displacement), flags);
    m_InMove = false;
    collisionFlags = flags;
    if (m_ReleasePending)
    {
        m_Manager->destroy(*this);
        return true;
    }
    if (travelled.isZero() == false)
    {
        m_Position.x += static_cast<double>(travelled.x());
        m_Position.y += static_cast<double>(travelled.y());
        m_Position.z += static_cast<double>(travelled.z());
    }
    m_Grounded = (flags & NXCC_COLLISION_DOWN) != 0;
    const double keep = 1.0 - static_cast<double>(std::min(1.0F, std::max(0.0F, sharpness)));
    m_FilteredPosition.x = m_Position.x;
    m_FilteredPosition.z = m_Position.z;
    m_FilteredPosition.y = m_Position.y + (m_FilteredPosition.y - m_Position.y) * keep;
    return true;
}

bool NxController::setPosition(const NxExtendedVec3& position)
{
    if (!position.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setPosition: the position is not finite", __FILE__, __LINE__);
        return false;
    }
    m_Position = position;
    m_FilteredPosition = position;
    m_Grounded = false;
    if (m_Actor != nullptr)
    {
        m_Actor->setGlobalPosition(
            NxVec3(static_cast<float>(position.x), static_cast<float>(position.y), static_cast<float>(position.z)));
    }
    return true;
}

void NxController::setStepOffset(float offset)
{
    if (!std::isfinite(offset) || offset < 0.0F)
    {
        NxReportError(NXE_INVALID_PARAMETER, "setStepOffset: the offset must be finite and not negative", __FILE__,
                      __LINE__);
        return;
    }
    m_StepOffset = offset;
}

void NxController::setCollision(bool enabled)
{
    m_Collision = enabled;
    if (m_Actor == nullptr)
        return;
    if (enabled)
        m_Actor->clearActorFlag(NX_AF_DISABLE_COLLISION);
    else
        m_Actor->raiseActorFlag(NX_AF_DISABLE_COLLISION);
}

NxCapsuleController::NxCapsuleController(NxControllerManager& manager, NxScene& scene,
                                         const NxCapsuleControllerDesc& desc)
    : NxController(manager, scene, desc)
    , m_Radius(desc.radius)
    , m_Height(desc.height)
{
    rebuildSweepShapes();
}

void NxCapsuleController::resizeActor()
{
    rebuildSweepShapes();
    if (m_Actor == nullptr || m_Actor->getNbShapes() == 0)
        return;
    if (NxCapsuleShape* capsule = m_Actor->getShapes()[0]->isCapsule())
    {
        capsule->setRadius(m_Radius);
        capsule->setHeight(m_Height);
    }
}

bool NxCapsuleController::setRadius(float radius)
{
    if (!std::isfinite(radius) || !(radius > 0.0F))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setRadius: the radius must be finite and above 0", __FILE__, __LINE__);
        return false;
    }
    m_Radius = radius;
    resizeActor();
    return true;
}

bool NxCapsuleController::setHeight(float height)
{
    if (!std::isfinite(height) || !(height > 0.0F))
    {
        NxReportError(NXE_INVALID_PARAMETER, "setHeight: the height must be finite and above 0", __FILE__, __LINE__);
        return false;
    }
    m_Height = height;
    resizeActor();
    return true;
}

// ---------------------------------------------------------------------------
// Manager

NxControllerManager::NxControllerManager()
{
}

NxControllerManager::~NxControllerManager()
{
    m_Controllers.clear();
}

NxController* NxControllerManager::createController(NxScene* scene, const NxControllerDesc& desc)
{
    if (scene == nullptr)
    {
        NxReportError(NXE_INVALID_PARAMETER, "createController: no scene", __FILE__, __LINE__);
        return nullptr;
    }
    if (desc.type != NX_CONTROLLER_CAPSULE)
    {
        NxReportError(NXE_INVALID_PARAMETER, "createController: only capsule controllers exist", __FILE__, __LINE__);
        return nullptr;
    }
    const NxCapsuleControllerDesc& capsuleDesc = static_cast<const NxCapsuleControllerDesc&>(desc);
    if (!capsuleDesc.isValid())
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "createController: the description needs a finite position, a radius and height above 0, a "
                      "skin width and step offset not negative and a slope limit at most 1",
                      __FILE__, __LINE__);
        return nullptr;
    }
    NxOwned<NxCapsuleController> controller(new NxCapsuleController(*this, *scene, capsuleDesc));
    NxCapsuleShapeDesc shape;
    shape.radius = capsuleDesc.radius;
    shape.height = capsuleDesc.height;
    if (!controller->createActor(shape))
    {
        return nullptr;
    }
    NxCapsuleController* created = controller.get();
    m_Controllers.add(std::move(controller));
    return created;
}

void NxControllerManager::releaseController(NxController& controller)
{
    if (!m_Controllers.contains(controller))
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseController: not a controller of this manager", __FILE__, __LINE__);
        return;
    }
    if (controller.m_InMove)
    {
        // The move still works with it; it goes when the move returns.
        controller.m_ReleasePending = true;
        return;
    }
    destroy(controller);
}

void NxControllerManager::destroy(NxController& controller)
{
    NxOwned<NxController> owned = m_Controllers.take(controller);
    if (controller.m_Actor != nullptr)
        controller.m_Scene->releaseActor(*controller.m_Actor);
}

void NxControllerManager::purgeControllers()
{
    // Copies: a controller in the middle of a move stays until it returns.
    const std::vector<NxController*> controllers(m_Controllers.begin(), m_Controllers.end());
    for (NxController* controller : controllers)
    {
        releaseController(*controller);
    }
}

NxController* NxControllerManager::getController(NxU32 index) const
{
    return index < m_Controllers.size() ? m_Controllers[index] : nullptr;
}

NxController* NxControllerManager::findControllerOfActor(const NxActor* actor) const
{
    if (actor == nullptr)
        return nullptr;
    for (NxController* controller : m_Controllers)
    {
        if (controller->m_Actor == actor)
            return controller;
    }
    return nullptr;
}

void NxControllerManager::updateControllers()
{
    for (NxController* controller : m_Controllers)
    {
        if (controller->m_Actor == nullptr || controller->m_ReleasePending)
            continue;
        const NxExtendedVec3& p = controller->m_FilteredPosition;
        controller->m_Actor->moveGlobalPosition(
            NxVec3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)));
    }
}
