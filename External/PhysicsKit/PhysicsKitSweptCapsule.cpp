// Capsules swept as rays. Bullet has no such shape, so a swept capsule gets
// a Bullet shape type of its own (CUSTOM_CONVEX_SHAPE_TYPE) and every scene
// registers a contact algorithm for that type against every other
// non-compound type. Compound pairs reach it through Bullet's compound
// algorithms, which hand each child pair to the dispatcher, so the manifold
// points keep the child indices the kit's reports read. Queries that ask
// Bullet for closest points still see the thin capsule itself.
//
// The algorithm casts the ray against the other shape (through the kit's
// own exact ray cast when the other side is a kit shape) every time Bullet
// tests the pair and keeps exactly one point: where the ray enters the other
// shape, with that shape's surface normal and the depth of the ray's end
// below the surface. The ray reaches a little past its end, so a body
// resting on it keeps its contact (at a small positive distance) from step
// to step instead of losing it whenever the solver has pushed it out.

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <cmath>
#include <new>

namespace
{
// How far past its end the ray still finds the surface.
const btScalar kRayReach = btScalar(0.02);

class SweptCapsuleShape : public btCapsuleShape
{
public:
    SweptCapsuleShape(btScalar radius, btScalar height)
        : btCapsuleShape(radius, height)
    {
        m_shapeType = CUSTOM_CONVEX_SHAPE_TYPE;
    }

    // The capsule's box, grown to the ray's reach past its +Y end.
    virtual void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override
    {
        btCapsuleShape::getAabb(t, aabbMin, aabbMax);
        const btVector3 reach = t * btVector3(0.0F, getHalfHeight() + kRayReach, 0.0F);
        aabbMin.setMin(reach);
        aabbMax.setMax(reach);
    }

    virtual const char* getName() const override { return "SweptCapsule"; }
};

const SweptCapsuleShape* AsSwept(const btCollisionShape* shape)
{
    if (shape == nullptr || shape->getShapeType() != CUSTOM_CONVEX_SHAPE_TYPE)
        return nullptr;
    return dynamic_cast<const SweptCapsuleShape*>(shape);
}

// The nearest entry of a ray into one shape, with the normal in world axes.
struct NearestEntry : public btCollisionWorld::RayResultCallback
{
    explicit NearestEntry(const btTransform& shapeFrame)
        : m_ShapeFrame(shapeFrame)
    {
    }

    virtual btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override
    {
        if (result.m_hitFraction < m_closestHitFraction)
        {
            m_closestHitFraction = result.m_hitFraction;
            m_collisionObject = result.m_collisionObject;
            m_Normal = normalInWorldSpace ? result.m_hitNormalLocal : m_ShapeFrame.getBasis() * result.m_hitNormalLocal;
        }
        return m_closestHitFraction;
    }

    btTransform m_ShapeFrame;
    btVector3 m_Normal = btVector3(0.0F, 0.0F, 0.0F);
};

class SweptCapsuleAlgorithm : public btActivatingCollisionAlgorithm
{
public:
    SweptCapsuleAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                          const btCollisionObjectWrapper* body1)
        : btActivatingCollisionAlgorithm(info, body0, body1)
    {
    }

    virtual ~SweptCapsuleAlgorithm() override
    {
        if (m_Manifold != nullptr)
            m_dispatcher->releaseManifold(m_Manifold);
    }

    virtual void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                  const btDispatcherInfo& /*info*/, btManifoldResult* resultOut) override
    {
        if (m_Manifold == nullptr)
            m_Manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
        resultOut->setPersistentManifold(m_Manifold);

        const SweptCapsuleShape* swept0 = AsSwept(body0->getCollisionShape());
        const SweptCapsuleShape* swept1 = AsSwept(body1->getCollisionShape());
        // Two rays never meet.
        if ((swept0 == nullptr) == (swept1 == nullptr))
        {
            m_Manifold->clearManifold();
            return;
        }
        const bool rayIsFirst = swept0 != nullptr;
        const SweptCapsuleShape& ray = rayIsFirst ? *swept0 : *swept1;
        const btCollisionObjectWrapper* rayWrap = rayIsFirst ? body0 : body1;
        const btCollisionObjectWrapper* otherWrap = rayIsFirst ? body1 : body0;

        const btTransform& frame = rayWrap->getWorldTransform();
        const btScalar half = ray.getHalfHeight();
        const btVector3 from = frame * btVector3(0.0F, -half, 0.0F);
        const btVector3 to = frame * btVector3(0.0F, half + kRayReach, 0.0F);
        const btScalar reach = 2.0F * half + kRayReach;
        if (!(reach > 0.0F) || !std::isfinite(reach))
        {
            m_Manifold->clearManifold();
            return;
        }
        const btVector3 direction = (to - from) / reach;

        // The kit's own ray cast where the other side is a kit shape (exact
        // for boxes, spheres and capsules); Bullet's for anything else.
        btScalar hitDistance = 0.0F;
        btVector3 normal(0.0F, 0.0F, 0.0F);
        bool hit = false;
        const NxShape* kitShape = static_cast<const NxShape*>(otherWrap->getCollisionShape()->getUserPointer());
        if (kitShape != nullptr)
        {
            NxRay kitRay;
            kitRay.orig = NxFromBt(from);
            kitRay.dir = NxFromBt(direction);
            NxRaycastHit kitHit;
            hit = kitShape->raycast(kitRay, reach, 0xFFFFFFFFu, kitHit, false);
            hitDistance = kitHit.distance;
            normal = NxToBt(kitHit.worldNormal);
        }
        else
        {
            NearestEntry entry(otherWrap->getWorldTransform());
            btTransform fromFrame;
            fromFrame.setIdentity();
            fromFrame.setOrigin(from);
            btTransform toFrame;
            toFrame.setIdentity();
            toFrame.setOrigin(to);
            btCollisionWorld::rayTestSingleInternal(fromFrame, toFrame, otherWrap, entry);
            hit = entry.hasHit();
            hitDistance = entry.m_closestHitFraction * reach;
            normal = entry.m_Normal;
        }
        // A ray that starts inside the other shape finds no entry into it.
        if (!hit || !(hitDistance > 0.0F) || !(normal.length2() > btScalar(1e-12)) || !std::isfinite(normal.length2()))
        {
            m_Manifold->clearManifold();
            return;
        }
        normal.normalize();
        // Out of the surface, towards the ray's start.
        if (normal.dot(direction) > 0.0F)
            normal = -normal;
        const btVector3 entryPoint = from + direction * hitDistance;
        // Negative below the surface: how far the ray's end has passed it,
        // measured along the normal.
        const btScalar depth = (hitDistance - 2.0F * half) * -normal.dot(direction);

        // One point per pair, carrying the solver's impulses over from the
        // last test while it stays in place (warm starting).
        const bool hadPoint = m_Manifold->getNumContacts() > 0;
        btVector3 previousPosition(0.0F, 0.0F, 0.0F);
        btScalar previousImpulses[3] = {0.0F, 0.0F, 0.0F};
        int previousLifeTime = 0;
        if (hadPoint)
        {
            const btManifoldPoint& previous = m_Manifold->getContactPoint(0);
            previousPosition = previous.m_positionWorldOnB;
            previousImpulses[0] = previous.m_appliedImpulse;
            previousImpulses[1] = previous.m_appliedImpulseLateral1;
            previousImpulses[2] = previous.m_appliedImpulseLateral2;
            previousLifeTime = previous.m_lifeTime;
        }
        m_Manifold->clearManifold();
        // The manifold's first body is the algorithm's first wrapper: the
        // point handed over lies on the second, the normal points from the
        // second towards the first.
        if (rayIsFirst)
            resultOut->addContactPoint(normal, entryPoint, depth);
        else
            resultOut->addContactPoint(-normal, entryPoint + normal * depth, depth);
        if (hadPoint && m_Manifold->getNumContacts() > 0)
        {
            btManifoldPoint& point = m_Manifold->getContactPoint(0);
            const btScalar threshold = m_Manifold->getContactBreakingThreshold();
            if ((point.m_positionWorldOnB - previousPosition).length2() < threshold * threshold)
            {
                point.m_appliedImpulse = previousImpulses[0];
                point.m_appliedImpulseLateral1 = previousImpulses[1];
                point.m_appliedImpulseLateral2 = previousImpulses[2];
                point.m_lifeTime = previousLifeTime + 1;
            }
        }
    }

    virtual btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                           btManifoldResult*) override
    {
        return 1.0F;
    }

    virtual void getAllContactManifolds(btManifoldArray& manifoldArray) override
    {
        if (m_Manifold != nullptr)
            manifoldArray.push_back(m_Manifold);
    }

private:
    btPersistentManifold* m_Manifold = nullptr;
};

struct SweptCapsuleCreateFunc : public btCollisionAlgorithmCreateFunc
{
    virtual btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                           const btCollisionObjectWrapper* body0,
                                                           const btCollisionObjectWrapper* body1) override
    {
        void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(SweptCapsuleAlgorithm));
        return new (memory) SweptCapsuleAlgorithm(info, body0, body1);
    }
};
} // namespace

std::unique_ptr<btCollisionShape> NxMakeCapsuleBulletShape(float radius, float height, NxU32 capsuleFlags)
{
    if ((capsuleFlags & NX_SWEPT_SHAPE) != 0)
        return std::make_unique<SweptCapsuleShape>(radius, height);
    return std::make_unique<btCapsuleShape>(radius, height);
}

void NxRegisterSweptCapsuleAlgorithm(btCollisionDispatcher& dispatcher)
{
    // Stateless: one instance serves every dispatcher.
    static SweptCapsuleCreateFunc createFunc;
    for (int type = 0; type < MAX_BROADPHASE_COLLISION_TYPES; ++type)
    {
        // Compounds go through Bullet's compound algorithms (child by child);
        // empty shapes touch nothing.
        if (type == COMPOUND_SHAPE_PROXYTYPE || type == EMPTY_SHAPE_PROXYTYPE)
            continue;
        dispatcher.registerCollisionCreateFunc(CUSTOM_CONVEX_SHAPE_TYPE, type, &createFunc);
        dispatcher.registerCollisionCreateFunc(type, CUSTOM_CONVEX_SHAPE_TYPE, &createFunc);
    }
}
