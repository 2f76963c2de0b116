#pragma once

// What the kit's sources share with each other and nobody else: Bullet's
// headers, the conversions between the kit's math and Bullet's, the Bullet
// objects each kit object owns, and the kit-internal operations. Only the
// kit's own sources (and its white-box tests) include it.

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitController.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

inline btVector3 NxToBt(const NxVec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline NxVec3 NxFromBt(const btVector3& v)
{
    return NxVec3(v.x(), v.y(), v.z());
}

inline btMatrix3x3 NxToBt(const NxMat33& m)
{
    return btMatrix3x3(m.m[0][0], m.m[0][1], m.m[0][2], m.m[1][0], m.m[1][1], m.m[1][2], m.m[2][0], m.m[2][1],
                       m.m[2][2]);
}

inline NxMat33 NxFromBt(const btMatrix3x3& b)
{
    NxMat33 m;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            m.m[row][column] = b[row][column];
        }
    }
    return m;
}

inline btTransform NxToBt(const NxMat34& pose)
{
    return btTransform(NxToBt(pose.M), NxToBt(pose.t));
}

inline NxMat34 NxFromBt(const btTransform& transform)
{
    return NxMat34(NxFromBt(transform.getBasis()), NxFromBt(transform.getOrigin()));
}

// Exactly the identity (poses that are untouched stay exact through it).
inline bool NxIsIdentity(const NxMat34& pose)
{
    const NxMat33& m = pose.M;
    return pose.t.x == 0.0F && pose.t.y == 0.0F && pose.t.z == 0.0F && m.m[0][0] == 1.0F && m.m[1][1] == 1.0F &&
           m.m[2][2] == 1.0F && m.m[0][1] == 0.0F && m.m[0][2] == 0.0F && m.m[1][0] == 0.0F && m.m[1][2] == 0.0F &&
           m.m[2][0] == 0.0F && m.m[2][1] == 0.0F;
}

// A usable size (a dimension, radius or length): finite and not negative.
inline bool NxIsSize(float value)
{
    return std::isfinite(value) && value >= 0.0F;
}

// The SDK's parameter, or its default while no SDK exists.
float NxGetSdkParameter(NxParameter parameter);

// How long a body stays awake after it became slow, when woken with the
// default wake counter; Bullet's deactivation time counts up towards it.
const float kNxDefaultWakeCounter = 0.4F;

// ---------------------------------------------------------------------------
// How the Bullet objects lead back to the kit's objects:
// - An actor's btRigidBody: getUserPointer() is the NxActor*, getUserIndex()
//   is 0. Every actor has one (static actors one of mass 0). Its collision
//   shape is always a btCompoundShape (user pointer null) whose children are
//   the actor's solid shapes; each child btCollisionShape's getUserPointer()
//   is its NxShape*. The child transforms are relative to the body's frame,
//   which is the centre-of-mass frame, not the actor's frame. Bodies carry
//   CF_CUSTOM_MATERIAL_CALLBACK, so gContactAddedCallback sees their points.
//   Kinematic bodies have mass 0 in Bullet (getMass() keeps the kit's), and
//   rest (ISLAND_SLEEPING) after standing still for a while; moves wake them.
// - A trigger shape is not in the compound: it has a btCollisionObject of its
//   own (NxKit::triggerObject) with CF_NO_CONTACT_RESPONSE,
//   getUserPointer() the owning NxActor*, getUserIndex() 1, and its
//   collision shape (the NxShape's Bullet shape) with getUserPointer() the
//   NxShape*. Trigger objects are kept at the actor's pose after every
//   sub-step and every pose change, and never sleep.
// So: obj->getUserIndex() == 1 tells a trigger object from an actor body,
// and obj->getUserPointer() is always the NxActor*.
// - Mesh shapes are ordinary compound children (or trigger objects' shapes)
//   like the primitives. A triangle mesh shape's Bullet shape is a
//   btBvhTriangleMeshShape (TRIANGLE_MESH_SHAPE_PROXYTYPE) over its mesh's
//   arrays, sharing the mesh's tree; Bullet's triangle index for it (a ray
//   result's LocalShapeInfo::m_triangleIndex, part 0) is the kit's face
//   index. NxFindMeshShapeOfHit finds the shape (the compound child index
//   is not in the result) and NxMeshShapeHitDetails turns the triangle
//   index and the impact into the hit's face index and u, v. Ray casts on
//   mesh shapes hit front faces only (unless NX_MESH_DOUBLE_SIDED): Bullet
//   rays do that with btTriangleRaycastCallback::kF_FilterBackfaces. A convex shape's Bullet shape is a
//   btConvexHullShape. In contact callbacks, a triangle's wrapper is a
//   child of the mesh shape's wrapper (m_parent), and the contact
//   callback puts the compound child index back into the manifold point's
//   index (part -1) in place of the triangle index.

// Mesh shapes: world bounds at a pose, the ray against the shape alone
// (face index and u, v of the nearest triangle hit; a convex shape reports
// face 0 and u, v 0), and the details of a hit that Bullet found on a
// triangle (faceIndex: Bullet's triangle index) filled into the hit record.
void NxMeshShapeWorldBounds(const NxShape& shape, const NxMat34& pose, NxBounds3& bounds);
bool NxRaycastMeshShape(const NxShape& shape, const NxRay& ray, float maxDistance, NxRaycastHit& hit);
void NxMeshShapeHitDetails(const NxShape& shape, NxU32 faceIndex, const NxVec3& worldImpact, NxRaycastHit& hit);
// Bullet's ray result for a mesh child of a compound names the triangle
// (m_localShapeInfo: part 0 or more, the triangle index) but not the child:
// the solid triangle mesh shape of the actor whose triangle of that index
// holds the impact (null when none does).
NxShape* NxFindMeshShapeOfHit(const NxActor& actor, NxU32 faceIndex, const NxVec3& worldImpact);

// The scene's broadphase filter (PhysicsKitContacts.cpp).
std::unique_ptr<btOverlapFilterCallback> NxCreateOverlapFilter(NxScene& scene);
// Installs the global contact and child-shape-pair callbacks; every scene
// calls it when it is made.
void NxInstallContactCallbacks();
// Combines two materials' values (friction or restitution) by the combine
// mode of higher priority: average < min < multiply < max.
float NxCombineMaterialValues(float a, float b, NxCombineMode modeA, NxCombineMode modeB);
// The contact callback's friction directions (anisotropy) need the world's
// solver mode to hold SOLVER_USE_2_FRICTION_DIRECTIONS and
// SOLVER_ENABLE_FRICTION_DIRECTION_CACHING.
// recordContacts(dt) takes dt as the length of the last sub-step: the
// impulses it reads are that sub-step's.

// Tells the SDK's output stream (when there is an SDK and a stream).
void NxReportError(NxErrorCode code, const char* message, const char* file, int line);
// The serial of a new actor or shape (NxKit::serial): one counter for both,
// never 0, never repeated in the process.
uint64_t NxNextSerial();

// Swept capsules (PhysicsKitSweptCapsule.cpp): the Bullet shape of a kit
// capsule (a btCapsuleShape; with NX_SWEPT_SHAPE one of the shape type
// CUSTOM_CONVEX_SHAPE_TYPE, which the kit keeps for it), and the ray
// contact algorithm every scene registers in its dispatcher for that type
// against every other non-compound type.
std::unique_ptr<btCollisionShape> NxMakeCapsuleBulletShape(float radius, float height, NxU32 capsuleFlags);
void NxRegisterSweptCapsuleAlgorithm(btCollisionDispatcher& dispatcher);
// Wheels (PhysicsKitWheel.cpp): a released shape is dropped from the
// contacts of the scene's wheels (getContact never returns it).
void NxForgetWheelContacts(NxScene& scene, const NxShape& shape);

// ---------------------------------------------------------------------------
// The Bullet objects each kit object owns; the public headers name these
// records only. Members go in reverse order of their end: each goes before
// what it uses.

struct NxShapeBullet
{
    explicit NxShapeBullet(std::unique_ptr<btCollisionShape> bulletShape)
        : shape(std::move(bulletShape))
    {
    }
    std::unique_ptr<btCollisionShape> shape;
    // The object that carries a trigger shape on its own: exactly while the
    // shape is a trigger.
    std::unique_ptr<btCollisionObject> triggerObject;
};

struct NxActorBullet
{
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
};

struct NxTriangleMeshBullet
{
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
    // Owns the tree every mesh shape of the mesh shares.
    std::unique_ptr<btBvhTriangleMeshShape> treeShape;
};

struct NxJointBullet
{
    std::unique_ptr<btJointFeedback> feedback;
    std::unique_ptr<btTypedConstraint> constraint;
};

struct NxSceneBullet
{
    std::unique_ptr<btOverlapFilterCallback> filterCallback;
    std::unique_ptr<btDefaultCollisionConfiguration> configuration;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
};

// A controller's capsule grown by the skin width (the sweeps use it), and the
// capsule itself (other controllers' sweeps meet it); their objects are never
// in a world.
struct NxControllerBullet
{
    std::unique_ptr<btCapsuleShape> sweepShape;
    std::unique_ptr<btCollisionObject> sweepObject;
    std::unique_ptr<btCapsuleShape> proxyShape;
    std::unique_ptr<btCollisionObject> proxyObject;
};

// The kit's way into the private state of its objects, for its own sources.
struct NxKit
{
    static btCollisionShape* bulletShape(const NxShape& shape) { return shape.m_Bullet->shape.get(); }
    static btCollisionObject* triggerObject(const NxShape& shape) { return shape.m_Bullet->triggerObject.get(); }
    // Tells the object from any other made in the process, including a later
    // one at the same address.
    static uint64_t serial(const NxShape& shape) { return shape.m_Serial; }
    static uint64_t serial(const NxActor& actor) { return actor.m_Serial; }
    // Puts a new Bullet shape (of new dimensions) in place of the old one and
    // lets the actor rebuild what depends on it. False when the actor would
    // outgrow what Bullet simulates: the old shape stays, the new one goes
    // and the output stream is told the refusal (PhysicsKitShape.cpp).
    static bool replaceBulletShape(NxShape& shape, std::unique_ptr<btCollisionShape> bulletShape, const char* refusal);

    static btRigidBody* body(const NxActor& actor) { return actor.m_Bullet->body.get(); }
    static void refreshBroadphase(NxActor& actor) { actor.refreshBroadphase(); }

    static btTriangleIndexVertexArray* meshInterface(const NxTriangleMesh& mesh)
    {
        return mesh.m_Bullet->meshInterface.get();
    }
    static btBvhTriangleMeshShape* treeShape(const NxTriangleMesh& mesh) { return mesh.m_Bullet->treeShape.get(); }
    static const std::vector<float>& bulletPoints(const NxConvexMesh& mesh) { return mesh.m_BulletPoints; }
    static float bulletMargin(const NxConvexMesh& mesh) { return mesh.m_BulletMargin; }

    static void beforeStep(NxWheelShape& wheel, float dt) { wheel.beforeStep(dt); }
    static void forgetContactWith(NxWheelShape& wheel, const NxShape& shape) { wheel.forgetContactWith(shape); }

    static btDiscreteDynamicsWorld* world(const NxScene& scene) { return scene.m_Bullet->world.get(); }
    static bool shapesMayCollide(const NxScene& scene, const NxShape& a, const NxShape& b)
    {
        return scene.shapesMayCollide(a, b);
    }
    // Wakes the simulated bodies of every broadphase pair of the object (on
    // both sides): a sleeping body is not tested against static or sleeping
    // actors, so a contact dropped or lost under it would never come back.
    // With clean, also frees the pairs' contact algorithms
    // (PhysicsKitScene.cpp).
    static void wakePairsOf(NxScene& scene, btCollisionObject* object, bool clean);
};
