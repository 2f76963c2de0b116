// Filtering, material combining, and the trigger and contact reports.
//
// Filtering works on two levels. The broadphase filter is consulted only
// when a broadphase pair is first made, so it keeps apart only what cannot
// change while the pair's objects stay in the broadphase: two static
// actors, an actor and itself, two triggers, a trigger and a static actor
// when the trigger's own actor is static, and actors with collision
// disabled (the actor re-inserts its objects when that flag changes).
// Everything else that can change (shape groups, ignored shape pairs) is
// answered by shapesMayCollide, which Bullet's compound child callbacks ask
// for every pair of child shapes they are about to test. Pairs whose cached
// manifolds outlive a change of that answer are cleaned so the next step
// rebuilds them.

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace
{
const int kTriggerObjectIndex = 1;
const int kGroupCount = 32; // actor groups and shape groups alike
// Points up to this far apart count as touching: resting contacts hover
// around zero distance, and a pair should not blink in and out of touch.
const float kTouchDistance = 0.01F;
// Normals closer than this (as vectors) share a patch.
const float kPatchNormalTolerance = 1e-3F;

// What a collision object of a kit world stands for.
struct ObjectRef
{
    NxActor* actor = nullptr;
    NxShape* trigger = nullptr; // set for a trigger object
};

ObjectRef Classify(const btCollisionObject* object)
{
    ObjectRef ref;
    if (object == nullptr)
        return ref;
    if (btRigidBody::upcast(object) != nullptr)
    {
        if (object->getUserIndex() != kTriggerObjectIndex)
            ref.actor = static_cast<NxActor*>(object->getUserPointer());
        return ref;
    }
    if (object->getUserIndex() == kTriggerObjectIndex &&
        (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0)
    {
        const btCollisionShape* shape = object->getCollisionShape();
        ref.actor = static_cast<NxActor*>(object->getUserPointer());
        ref.trigger = shape != nullptr ? static_cast<NxShape*>(shape->getUserPointer()) : nullptr;
        if (ref.trigger == nullptr)
            ref.actor = nullptr;
    }
    return ref;
}

// The solid shape of an actor body that a manifold point names by its
// compound child index.
NxShape* ShapeOfBody(const btCollisionObject* object, int childIndex)
{
    const btCollisionShape* shape = object->getCollisionShape();
    if (shape == nullptr)
        return nullptr;
    if (shape->isCompound())
    {
        const btCompoundShape* compound = static_cast<const btCompoundShape*>(shape);
        if (childIndex < 0 || childIndex >= compound->getNumChildShapes())
            return nullptr;
        return static_cast<NxShape*>(compound->getChildShape(childIndex)->getUserPointer());
    }
    return static_cast<NxShape*>(shape->getUserPointer());
}

// The kit shape behind one side of a contact being added. Inside compound
// algorithms the wrapper carries the child shape itself.
NxShape* ShapeOfWrapper(const btCollisionObjectWrapper* wrapper, int index)
{
    if (wrapper == nullptr)
        return nullptr;
    const btCollisionObject* object = wrapper->getCollisionObject();
    ObjectRef ref = Classify(object);
    if (ref.trigger != nullptr)
        return ref.trigger;
    if (ref.actor == nullptr)
        return nullptr;
    const btCollisionShape* shape = wrapper->getCollisionShape();
    // A mesh's triangle is a shape of Bullet's own below the mesh shape's.
    while (shape != nullptr && !shape->isCompound() && shape->getUserPointer() == nullptr &&
           wrapper->m_parent != nullptr)
    {
        wrapper = wrapper->m_parent;
        shape = wrapper->getCollisionShape();
    }
    if (shape != nullptr && !shape->isCompound())
        return static_cast<NxShape*>(shape->getUserPointer());
    return ShapeOfBody(object, index);
}

// A point on a mesh triangle names the triangle (part and triangle index);
// the reports find shapes by compound child index: put the mesh shape's
// child index back.
void NameMeshChild(const btCollisionObjectWrapper* wrapper, int& partId, int& index)
{
    if (wrapper == nullptr || wrapper->getCollisionShape() == nullptr ||
        wrapper->getCollisionShape()->getUserPointer() != nullptr)
        return;
    const btCollisionObjectWrapper* mesh = wrapper->m_parent;
    if (mesh == nullptr || mesh->getCollisionShape() == nullptr ||
        mesh->getCollisionShape()->getUserPointer() == nullptr || mesh->m_index < 0)
        return;
    partId = -1;
    index = mesh->m_index;
}

// A body the solver moves: dynamic and not kinematic.
bool IsSimulated(const NxActor& actor)
{
    return actor.isDynamic() && !actor.readBodyFlag(NX_BF_KINEMATIC);
}

// Whether two kit objects may form a broadphase pair.
bool ObjectsMayPair(const ObjectRef& a, const ObjectRef& b)
{
    if (a.actor == b.actor)
        return false;
    if (a.trigger != nullptr && b.trigger != nullptr)
        return false;
    if (a.actor->readActorFlag(NX_AF_DISABLE_COLLISION) || b.actor->readActorFlag(NX_AF_DISABLE_COLLISION))
        return false;
    // Whether an actor has a body never changes; a switch to or from
    // kinematic re-inserts the body, so the filter judges its pairs again.
    if (!a.actor->isDynamic() && !b.actor->isDynamic())
        return false;
    // Bodies the solver does not move (static, kinematic) do not touch each
    // other; triggers on them still see each other's actors.
    if (a.trigger == nullptr && b.trigger == nullptr && !IsSimulated(*a.actor) && !IsSimulated(*b.actor))
        return false;
    return true;
}

class NxKitOverlapFilter : public btOverlapFilterCallback
{
public:
    virtual bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
    {
        const btCollisionObject* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
        const btCollisionObject* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
        ObjectRef ref0 = Classify(object0);
        ObjectRef ref1 = Classify(object1);
        if (ref0.actor == nullptr || ref1.actor == nullptr)
        {
            // Not the kit's objects: Bullet's own rule.
            bool collides = (proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) != 0;
            return collides && (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) != 0;
        }
        return ObjectsMayPair(ref0, ref1);
    }
};

bool ChildShapesMayCollide(const btCollisionShape* shape0, const btCollisionShape* shape1)
{
    if (shape0 == nullptr || shape1 == nullptr)
        return true;
    const NxShape* a = static_cast<const NxShape*>(shape0->getUserPointer());
    const NxShape* b = static_cast<const NxShape*>(shape1->getUserPointer());
    // Shapes that are not the kit's (queries) are not filtered here.
    if (a == nullptr || b == nullptr)
        return true;
    return NxKit::shapesMayCollide(a->getActor().getScene(), *a, *b);
}

NxMaterialDesc MaterialOf(const NxScene& scene, const NxShape& shape)
{
    NxMaterialDesc desc;
    const NxMaterial* material = scene.getMaterialFromIndex(shape.getMaterial());
    if (material == nullptr)
        material = scene.getMaterialFromIndex(0);
    if (material != nullptr)
        material->saveToDesc(desc);
    return desc;
}

// The velocity of an object's material at a world point.
btVector3 PointVelocity(const btCollisionObject* object, const btVector3& point)
{
    const btRigidBody* body = btRigidBody::upcast(object);
    if (body == nullptr || object->isStaticObject())
        return btVector3(0.0F, 0.0F, 0.0F);
    return body->getVelocityInLocalPoint(point - body->getCenterOfMassPosition());
}

// Friction and restitution of a new or refreshed contact point from the
// materials of its two shapes (Bullet calls this for every point each time
// the pair is tested). Bullet keeps one friction coefficient per point: the
// combined static friction while the surfaces barely slide against each
// other (slower than the sleep speed), the dynamic one otherwise, each
// scaled by its SDK parameter. Anisotropic friction: the direction of
// anisotropy gets the V coefficients, the direction across it the others;
// Bullet's friction limit grows with the length of a friction direction,
// so the point takes the larger coefficient and the other direction is
// shortened by their ratio. The bounce threshold is not applied here: the
// scene hands it to the solver, which sees the velocities of the step
// being solved.
bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrapper0, int /*partId0*/,
                             int index0, const btCollisionObjectWrapper* wrapper1, int /*partId1*/, int index1)
{
    NameMeshChild(wrapper0, point.m_partId0, point.m_index0);
    NameMeshChild(wrapper1, point.m_partId1, point.m_index1);
    NxShape* shape0 = ShapeOfWrapper(wrapper0, index0);
    NxShape* shape1 = ShapeOfWrapper(wrapper1, index1);
    if (shape0 == nullptr || shape1 == nullptr || shape0->isTrigger() || shape1->isTrigger())
        return false;
    const NxScene& scene = shape0->getActor().getScene();
    NxMaterialDesc m0 = MaterialOf(scene, *shape0);
    NxMaterialDesc m1 = MaterialOf(scene, *shape1);

    const btVector3& normal = point.m_normalWorldOnB;
    const bool aniso0 = (m0.flags & NX_MF_ANISOTROPIC) != 0;
    const bool aniso1 = (m1.flags & NX_MF_ANISOTROPIC) != 0;
    const float staticScaling = NxGetSdkParameter(NX_STA_FRICT_SCALING);
    const float dynamicScaling = NxGetSdkParameter(NX_DYN_FRICT_SCALING);
    // Most materials have one friction for both cases: the slip (two point
    // velocities) is then not needed to choose. NaNs compare unequal and
    // take the full path.
    const bool sameEitherWay = staticScaling == dynamicScaling && m0.staticFriction == m0.dynamicFriction &&
                               m1.staticFriction == m1.dynamicFriction &&
                               (!aniso0 || m0.staticFrictionV == m0.dynamicFrictionV) &&
                               (!aniso1 || m1.staticFrictionV == m1.dynamicFrictionV);
    bool isStatic = false;
    if (!sameEitherWay)
    {
        btVector3 slip = PointVelocity(wrapper0->getCollisionObject(), point.getPositionWorldOnA()) -
                         PointVelocity(wrapper1->getCollisionObject(), point.getPositionWorldOnB());
        slip -= normal * slip.dot(normal);
        const float sticking = std::sqrt(std::max(0.0F, NxGetSdkParameter(NX_DEFAULT_SLEEP_LIN_VEL_SQUARED)));
        isStatic = slip.length() < sticking;
    }
    const float scaling = isStatic ? staticScaling : dynamicScaling;
    const float u0 = isStatic ? m0.staticFriction : m0.dynamicFriction;
    const float u1 = isStatic ? m1.staticFriction : m1.dynamicFriction;
    const float v0 = aniso0 ? (isStatic ? m0.staticFrictionV : m0.dynamicFrictionV) : u0;
    const float v1 = aniso1 ? (isStatic ? m1.staticFrictionV : m1.dynamicFrictionV) : u1;

    float friction = 0.0F;
    float frictionV = 0.0F;
    if (((m0.flags | m1.flags) & NX_MF_DISABLE_FRICTION) == 0)
    {
        friction = scaling * NxCombineMaterialValues(u0, u1, m0.frictionCombineMode, m1.frictionCombineMode);
        frictionV = scaling * NxCombineMaterialValues(v0, v1, m0.frictionCombineMode, m1.frictionCombineMode);
    }
    friction = std::isfinite(friction) ? std::max(friction, 0.0F) : 0.0F;
    frictionV = std::isfinite(frictionV) ? std::max(frictionV, 0.0F) : 0.0F;
    float restitution =
        NxCombineMaterialValues(m0.restitution, m1.restitution, m0.restitutionCombineMode, m1.restitutionCombineMode);

    point.m_combinedFriction = friction;
    point.m_combinedRestitution = std::isfinite(restitution) ? std::max(restitution, 0.0F) : 0.0F;

    // Anisotropy: the friction directions follow the material's direction
    // (in its shape's frame) projected onto the contact plane.
    const btCollisionObjectWrapper* anisotropic = nullptr;
    const NxMaterialDesc* anisotropicDesc = nullptr;
    if (aniso0)
    {
        anisotropic = wrapper0;
        anisotropicDesc = &m0;
    }
    else if (aniso1)
    {
        anisotropic = wrapper1;
        anisotropicDesc = &m1;
    }
    const float largest = std::max(friction, frictionV);
    if (anisotropic != nullptr && largest > 0.0F)
    {
        const NxVec3& local = anisotropicDesc->dirOfAnisotropy;
        btVector3 direction = anisotropic->getWorldTransform().getBasis() * NxToBt(local);
        direction -= normal * direction.dot(normal);
        if (direction.length2() > 1e-12F && std::isfinite(direction.length2()))
        {
            // A direction of length 0 would leave the solver without a
            // mass to divide by: a thousandth is as good as no friction.
            const float scaleV = std::max(frictionV / largest, 1e-3F);
            const float scaleU = std::max(friction / largest, 1e-3F);
            direction.normalize();
            point.m_combinedFriction = largest;
            point.m_lateralFrictionDir1 = direction * scaleV;
            point.m_lateralFrictionDir2 = normal.cross(direction).normalized() * scaleU;
            point.m_contactMotion1 = 0.0F;
            point.m_contactMotion2 = 0.0F;
            point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        }
    }
    return true;
}

int ModePriority(NxCombineMode mode)
{
    int value = static_cast<int>(mode);
    return value >= NX_CM_AVERAGE && value <= NX_CM_MAX ? value : NX_CM_AVERAGE;
}

template<typename Key>
bool Contains(const std::set<Key>& set, const Key& key)
{
    return set.find(key) != set.end();
}

std::pair<NxActor*, NxActor*> OrderedActors(NxActor* a, NxActor* b)
{
    return std::less<NxActor*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
}

// Adds a point to the stream of an actor pair: to its shape pair (in
// first-seen order) and to the patch of its normal.
void AddStreamPoint(NxContactPair& pair, NxShape* shape0, NxShape* shape1, const NxVec3& normal, const NxVec3& point)
{
    NxContactShapePair* shapePair = nullptr;
    for (NxContactShapePair& candidate : pair.stream)
    {
        if (candidate.shapes[0] == shape0 && candidate.shapes[1] == shape1)
        {
            shapePair = &candidate;
            break;
        }
    }
    if (shapePair == nullptr)
    {
        pair.stream.push_back(NxContactShapePair());
        shapePair = &pair.stream.back();
        shapePair->shapes[0] = shape0;
        shapePair->shapes[1] = shape1;
    }
    for (NxContactPatch& patch : shapePair->patches)
    {
        if ((patch.normal - normal).magnitudeSquared() <= kPatchNormalTolerance * kPatchNormalTolerance)
        {
            patch.points.push_back(point);
            return;
        }
    }
    shapePair->patches.push_back(NxContactPatch());
    shapePair->patches.back().normal = normal;
    shapePair->patches.back().points.push_back(point);
}

// A body that sleeps is not tested against static or sleeping actors: when
// a pair's contacts are dropped, its moving bodies must be awake for the
// next step to build them again.
void WakeObject(const btCollisionObject* object)
{
    ObjectRef ref = Classify(object);
    if (ref.actor != nullptr && ref.trigger == nullptr && IsSimulated(*ref.actor))
        ref.actor->wakeUp();
}

// Frees the collision algorithms (and so the cached manifolds) of a pair of
// objects; the next step makes them again under the current filtering.
void CleanObjectPair(btDiscreteDynamicsWorld* world, const btCollisionObject* a, const btCollisionObject* b)
{
    if (world == nullptr || a == nullptr || b == nullptr || a->getBroadphaseHandle() == nullptr ||
        b->getBroadphaseHandle() == nullptr)
        return;
    btOverlappingPairCache* cache = world->getPairCache();
    // Bullet's pair cache takes mutable proxies.
    btBroadphasePair* pair = cache->findPair(const_cast<btCollisionObject*>(a)->getBroadphaseHandle(),
                                             const_cast<btCollisionObject*>(b)->getBroadphaseHandle());
    if (pair != nullptr)
    {
        WakeObject(a);
        WakeObject(b);
        cache->cleanOverlappingPair(*pair, world->getDispatcher());
    }
}

const btCollisionObject* CollisionObjectOf(const NxShape& shape)
{
    if (shape.isTrigger())
        return NxKit::triggerObject(shape);
    return NxKit::body(shape.getActor());
}

// Whether the object carries a shape of the collision group.
bool ObjectHasGroup(const btCollisionObject* object, NxCollisionGroup group)
{
    ObjectRef ref = Classify(object);
    if (ref.trigger != nullptr)
        return ref.trigger->getGroup() == group;
    if (ref.actor == nullptr)
        return false;
    for (NxU32 i = 0; i < ref.actor->getNbShapes(); ++i)
    {
        const NxShape* shape = ref.actor->getShapes()[i];
        if (!shape->isTrigger() && shape->getGroup() == group)
            return true;
    }
    return false;
}

} // namespace

float NxCombineMaterialValues(float a, float b, NxCombineMode modeA, NxCombineMode modeB)
{
    switch (std::max(ModePriority(modeA), ModePriority(modeB)))
    {
    case NX_CM_MIN: return std::min(a, b);
    case NX_CM_MULTIPLY: return a * b;
    case NX_CM_MAX: return std::max(a, b);
    default: return (a + b) * 0.5F;
    }
}

std::unique_ptr<btOverlapFilterCallback> NxCreateOverlapFilter(NxScene& /*scene*/)
{
    return std::make_unique<NxKitOverlapFilter>();
}

void NxInstallContactCallbacks()
{
    gContactAddedCallback = &CombineContactMaterials;
    gCompoundChildShapePairCallback = &ChildShapesMayCollide;
    gCompoundCompoundChildShapePairCallback = &ChildShapesMayCollide;
}

// ---------------------------------------------------------------------------
// Filtering tables

void NxScene::setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags)
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return;
    m_ActorGroupPairFlags[group1][group2] = flags;
    m_ActorGroupPairFlags[group2][group1] = flags;
}

NxU32 NxScene::getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return 0;
    return m_ActorGroupPairFlags[group1][group2];
}

void NxScene::setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable)
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return;
    m_GroupCollision[group1][group2] = enable;
    m_GroupCollision[group2][group1] = enable;
    if (m_Bullet->world == nullptr)
        return;
    // Cached child manifolds of pairs with shapes of the two groups may have
    // been made under the old rule.
    btOverlappingPairCache* cache = m_Bullet->world->getPairCache();
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    for (int i = 0; i < pairs.size(); ++i)
    {
        const btCollisionObject* object0 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy0->m_clientObject);
        const btCollisionObject* object1 = static_cast<const btCollisionObject*>(pairs[i].m_pProxy1->m_clientObject);
        const bool affected = (ObjectHasGroup(object0, group1) && ObjectHasGroup(object1, group2)) ||
                              (ObjectHasGroup(object0, group2) && ObjectHasGroup(object1, group1));
        if (!affected)
            continue;
        WakeObject(object0);
        WakeObject(object1);
        cache->cleanOverlappingPair(pairs[i], m_Bullet->world->getDispatcher());
    }
}

bool NxScene::getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const
{
    if (group1 >= kGroupCount || group2 >= kGroupCount)
        return true;
    return m_GroupCollision[group1][group2];
}

void NxScene::setShapePairFlags(NxShape& shapeA, NxShape& shapeB, NxU32 flags)
{
    const NxShape* a = &shapeA;
    const NxShape* b = &shapeB;
    if (std::less<const NxShape*>()(b, a))
        std::swap(a, b);
    const std::pair<const NxShape*, const NxShape*> key(a, b);
    bool changed;
    if ((flags & NX_IGNORE_PAIR) != 0)
        changed = m_IgnoredPairs.insert(key).second;
    else
        changed = m_IgnoredPairs.erase(key) != 0;
    if (changed)
    {
        // Manifolds cached while the pair was (not) ignored must go now, or
        // a resting pair would keep its old contact; only this pair's.
        CleanObjectPair(m_Bullet->world.get(), CollisionObjectOf(shapeA), CollisionObjectOf(shapeB));
    }
}

NxU32 NxScene::getShapePairFlags(NxShape& shapeA, NxShape& shapeB) const
{
    const NxShape* a = &shapeA;
    const NxShape* b = &shapeB;
    if (std::less<const NxShape*>()(b, a))
        std::swap(a, b);
    return Contains(m_IgnoredPairs, std::pair<const NxShape*, const NxShape*>(a, b)) ? NX_IGNORE_PAIR : 0;
}

bool NxScene::shapesMayCollide(const NxShape& a, const NxShape& b) const
{
    const NxActor& actorA = a.getActor();
    const NxActor& actorB = b.getActor();
    if (&actorA == &actorB)
        return false;
    if (actorA.readActorFlag(NX_AF_DISABLE_COLLISION) || actorB.readActorFlag(NX_AF_DISABLE_COLLISION))
        return false;
    if (a.isTrigger() && b.isTrigger())
        return false;
    if (!getGroupCollisionFlag(a.getGroup(), b.getGroup()))
        return false;
    const NxShape* first = &a;
    const NxShape* second = &b;
    if (std::less<const NxShape*>()(second, first))
        std::swap(first, second);
    return !Contains(m_IgnoredPairs, std::pair<const NxShape*, const NxShape*>(first, second));
}

// ---------------------------------------------------------------------------
// Reports
//
// A step ends with a few hundred or thousand manifolds, most of them
// between pairs no report asks for. recordContacts therefore walks them
// once to learn which actor pairs touch (that bookkeeping is kept for every
// pair, so that a pair whose groups start asking for reports in the middle
// of a touch is told of a touch, not of a new start, and one that stops
// asking is not told of its end), and builds the full contact records only
// for the pairs whose actor group pair flags ask for this step's events.
// Its lists live in the scene between steps, so a step without reports
// allocates nothing.

void NxScene::recordContacts(float dt)
{
    m_TriggerManifolds.clear();
    m_TriggerManifoldsValid = false;
    if (m_Bullet->world == nullptr)
        return;
    btCollisionDispatcher* dispatcher = m_Bullet->dispatcher.get();
    m_TouchingManifolds.clear();
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> stale;

    // Which manifolds hold a touch: points closer than the touch distance
    // between shapes that may still collide. A point between shapes that
    // may no longer collide marks the pair stale.
    const int manifoldCount = dispatcher->getNumManifolds();
    for (int m = 0; m < manifoldCount; ++m)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        // The walk is bound by cache misses: fetch the next manifold's
        // tail (its point count and bodies) while this one is read.
        if (m + 1 < manifoldCount)
            __builtin_prefetch(reinterpret_cast<const char*>(dispatcher->getManifoldByIndexInternal(m + 1)) +
                               sizeof(btPersistentManifold) - 1);
        const int pointCount = manifold->getNumContacts();
        if (pointCount == 0)
            continue;
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        ObjectRef ref0 = Classify(object0);
        ObjectRef ref1 = Classify(object1);
        if (ref0.actor == nullptr || ref1.actor == nullptr || ref0.actor == ref1.actor)
            continue;
        if (ref0.trigger != nullptr || ref1.trigger != nullptr)
        {
            // Exactly one side a trigger object: recordTriggers' business.
            if ((ref0.trigger != nullptr) != (ref1.trigger != nullptr))
                m_TriggerManifolds.push_back(m);
            continue;
        }
        // Static and kinematic actors do not touch each other.
        if (!IsSimulated(*ref0.actor) && !IsSimulated(*ref1.actor))
            continue;
        bool staleSeen = false;
        bool touching = false;
        // The points of a manifold mostly name one pair of compound
        // children: look the shapes up and ask the filter once per change
        // of child indices (the shapes are cold in the cache by now).
        int lastIndex0 = -1;
        int lastIndex1 = -1;
        bool lastKnown = false;
        bool lastMayCollide = false;
        for (int p = 0; p < pointCount; ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (!lastKnown || point.m_index0 != lastIndex0 || point.m_index1 != lastIndex1)
            {
                lastKnown = true;
                lastIndex0 = point.m_index0;
                lastIndex1 = point.m_index1;
                NxShape* shape0 = ShapeOfBody(object0, point.m_index0);
                NxShape* shape1 = ShapeOfBody(object1, point.m_index1);
                // A point without kit shapes counts for nothing.
                lastMayCollide = shape0 != nullptr && shape1 != nullptr && shapesMayCollide(*shape0, *shape1);
                staleSeen = staleSeen || (shape0 != nullptr && shape1 != nullptr && !lastMayCollide);
            }
            if (lastMayCollide)
                touching = touching || point.getDistance() <= kTouchDistance;
        }
        if (touching)
            m_TouchingManifolds.push_back(TouchingManifold{OrderedActors(ref0.actor, ref1.actor), m});
        if (staleSeen)
            stale.push_back(std::make_pair(object0, object1));
    }

    // Each touching actor pair once, with its manifolds in the order met;
    // compared with the last step's pairs (both sorted) for the events.
    std::sort(m_TouchingManifolds.begin(), m_TouchingManifolds.end(),
              [](const TouchingManifold& a, const TouchingManifold& b)
              { return a.actors != b.actors ? a.actors < b.actors : a.manifold < b.manifold; });
    m_NowTouching.clear();
    m_ReportedTouches.clear();
    std::vector<std::pair<NxActor*, NxActor*>> ended;
    size_t before = 0;
    for (size_t first = 0; first < m_TouchingManifolds.size();)
    {
        const std::pair<NxActor*, NxActor*> key = m_TouchingManifolds[first].actors;
        size_t end = first + 1;
        while (end < m_TouchingManifolds.size() && m_TouchingManifolds[end].actors == key)
            ++end;
        while (before < m_TouchingPairs.size() && m_TouchingPairs[before] < key)
            ended.push_back(m_TouchingPairs[before++]);
        const bool wasTouching = before < m_TouchingPairs.size() && m_TouchingPairs[before] == key;
        if (wasTouching)
            ++before;
        m_NowTouching.push_back(key);
        const NxU32 flags = getActorGroupPairFlags(key.first->getGroup(), key.second->getGroup());
        // A new touch is also a touch: a pair whose groups ask for both
        // gets both in its first report.
        const NxU32 events =
            wasTouching ? (flags & NX_NOTIFY_ON_TOUCH) : (flags & (NX_NOTIFY_ON_START_TOUCH | NX_NOTIFY_ON_TOUCH));
        if (events != 0)
            m_ReportedTouches.push_back(ReportedTouch{first, end, events});
        first = end;
    }
    while (before < m_TouchingPairs.size())
        ended.push_back(m_TouchingPairs[before++]);

    // The records, in the order their pairs were first met.
    std::sort(m_ReportedTouches.begin(), m_ReportedTouches.end(),
              [this](const ReportedTouch& a, const ReportedTouch& b)
              { return m_TouchingManifolds[a.first].manifold < m_TouchingManifolds[b.first].manifold; });
    const float inverseDt = dt > 0.0F ? 1.0F / dt : 0.0F;
    for (const ReportedTouch& touch : m_ReportedTouches)
    {
        m_RecordedContacts.push_back(RecordedContact{NxContactPair(), touch.events});
        NxContactPair& pair = m_RecordedContacts.back().pair;
        pair.actors[0] = nullptr;
        pair.actors[1] = nullptr;
        for (size_t i = touch.first; i < touch.end; ++i)
        {
            const btPersistentManifold* manifold =
                dispatcher->getManifoldByIndexInternal(m_TouchingManifolds[i].manifold);
            const btCollisionObject* object0 = manifold->getBody0();
            const btCollisionObject* object1 = manifold->getBody1();
            NxActor* actor0 = Classify(object0).actor;
            NxActor* actor1 = Classify(object1).actor;
            // The first manifold met names the pair's actor order.
            if (pair.actors[0] == nullptr)
            {
                pair.actors[0] = actor0;
                pair.actors[1] = actor1;
            }
            const bool flipped = pair.actors[0] != actor0;
            for (int p = 0; p < manifold->getNumContacts(); ++p)
            {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                NxShape* shape0 = ShapeOfBody(object0, point.m_index0);
                NxShape* shape1 = ShapeOfBody(object1, point.m_index1);
                if (shape0 == nullptr || shape1 == nullptr || !shapesMayCollide(*shape0, *shape1) ||
                    !(point.getDistance() <= kTouchDistance))
                    continue;

                // Bullet's normal points from body 1 towards body 0; the
                // stream's from actor 0 towards actor 1. Both sums are the
                // forces actor 0 exerts on actor 1.
                NxVec3 normal = NxFromBt(point.m_normalWorldOnB);
                if (!flipped)
                    normal = -normal;
                NxVec3 friction = NxFromBt(point.m_lateralFrictionDir1 * point.m_appliedImpulseLateral1 +
                                           point.m_lateralFrictionDir2 * point.m_appliedImpulseLateral2);
                if (!flipped)
                    friction = -friction;
                pair.sumNormalForce += normal * point.m_appliedImpulse;
                pair.sumFrictionForce += friction;

                const NxVec3 position = NxFromBt((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5F);
                if (flipped)
                    AddStreamPoint(pair, shape1, shape0, normal, position);
                else
                    AddStreamPoint(pair, shape0, shape1, normal, position);
            }
        }
        pair.sumNormalForce = pair.sumNormalForce * inverseDt;
        pair.sumFrictionForce = pair.sumFrictionForce * inverseDt;
    }
    for (const std::pair<NxActor*, NxActor*>& key : ended)
    {
        const NxU32 events =
            getActorGroupPairFlags(key.first->getGroup(), key.second->getGroup()) & NX_NOTIFY_ON_END_TOUCH;
        if (events == 0)
            continue;
        NxContactPair pair;
        pair.actors[0] = key.first;
        pair.actors[1] = key.second;
        m_RecordedContacts.push_back(RecordedContact{pair, events});
    }
    m_TouchingPairs.swap(m_NowTouching);

    for (const auto& objects : stale)
        CleanObjectPair(m_Bullet->world.get(), objects.first, objects.second);
    // Cleaning frees manifolds and so moves others in the dispatcher's list.
    m_TriggerManifoldsValid = stale.empty();
}

void NxScene::recordTriggers()
{
    if (m_Bullet->world == nullptr)
        return;
    btCollisionDispatcher* dispatcher = m_Bullet->dispatcher.get();
    // recordContacts found the trigger manifolds of this step; without
    // them (the lists moved since), every manifold is looked at.
    if (!m_TriggerManifoldsValid)
    {
        m_TriggerManifolds.clear();
        const int manifoldCount = dispatcher->getNumManifolds();
        for (int m = 0; m < manifoldCount; ++m)
            m_TriggerManifolds.push_back(m);
    }
    m_TriggerManifoldsValid = false;
    if (m_TriggerManifolds.empty() && m_OverlappingTriggerPairs.empty())
        return;

    std::vector<std::pair<NxShape*, NxShape*>> overlapping; // in first-seen order
    std::set<std::pair<NxShape*, NxShape*>> nowOverlapping;
    std::vector<std::pair<const btCollisionObject*, const btCollisionObject*>> stale;

    for (const int m : m_TriggerManifolds)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const btCollisionObject* object0 = manifold->getBody0();
        const btCollisionObject* object1 = manifold->getBody1();
        ObjectRef ref0 = Classify(object0);
        ObjectRef ref1 = Classify(object1);
        if (ref0.actor == nullptr || ref1.actor == nullptr || ref0.actor == ref1.actor)
            continue;
        // Exactly one side is a trigger object; the other is an actor body.
        if ((ref0.trigger != nullptr) == (ref1.trigger != nullptr))
            continue;
        const bool triggerFirst = ref0.trigger != nullptr;
        NxShape* trigger = triggerFirst ? ref0.trigger : ref1.trigger;
        const ObjectRef& other = triggerFirst ? ref1 : ref0;
        const btCollisionObject* otherObject = triggerFirst ? object1 : object0;
        // A trigger sees static shapes only when its own actor moves.
        if (!trigger->getActor().isDynamic() && !other.actor->isDynamic())
            continue;
        bool staleSeen = false;
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            NxShape* shape = ShapeOfBody(otherObject, triggerFirst ? point.m_index1 : point.m_index0);
            if (shape == nullptr)
                continue;
            if (!shapesMayCollide(*trigger, *shape))
            {
                staleSeen = true;
                continue;
            }
            if (!(point.getDistance() <= 0.0F))
                continue;
            const std::pair<NxShape*, NxShape*> key(trigger, shape);
            if (nowOverlapping.insert(key).second)
                overlapping.push_back(key);
        }
        if (staleSeen)
            stale.push_back(std::make_pair(object0, object1));
    }
    m_TriggerManifolds.clear();

    for (const std::pair<NxShape*, NxShape*>& key : overlapping)
    {
        const NxU32 status = Contains(m_OverlappingTriggerPairs, key) ? NX_TRIGGER_ON_STAY : NX_TRIGGER_ON_ENTER;
        if (key.first->getFlag(status))
            m_RecordedTriggers.push_back(RecordedTrigger{key.first, key.second, status});
    }
    for (const std::pair<NxShape*, NxShape*>& key : m_OverlappingTriggerPairs)
    {
        if (!Contains(nowOverlapping, key) && key.first->getFlag(NX_TRIGGER_ON_LEAVE))
            m_RecordedTriggers.push_back(RecordedTrigger{key.first, key.second, NX_TRIGGER_ON_LEAVE});
    }
    m_OverlappingTriggerPairs.swap(nowOverlapping);

    for (const auto& objects : stale)
        CleanObjectPair(m_Bullet->world.get(), objects.first, objects.second);
}
