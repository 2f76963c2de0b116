#pragma once

// Actors: static, or dynamic with a body, carrying shapes; an actor's frame is
// apart from its centre-of-mass frame.

#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitOwnedList.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

struct NxActorBullet;
class NxScene;
class NxShape;
struct NxShapeDesc;

// The state of a body. A value of -1 for the sleep velocities or the maximum
// angular velocity stands for the SDK's parameter.
struct NxBodyDesc
{
    NxMat34 massLocalPose; // the centre-of-mass frame in the actor's frame
    NxVec3 massSpaceInertia;
    float mass = 0.0F;
    NxVec3 linearVelocity;
    NxVec3 angularVelocity;
    float wakeUpCounter = 0.4F;
    float linearDamping = 0.0F;
    float angularDamping = 0.05F;
    float maxAngularVelocity = -1.0F;
    float sleepLinearVelocity = -1.0F;
    float sleepAngularVelocity = -1.0F;
    NxU32 solverIterationCount = 4;
    NxU32 flags = 0; // NxBodyFlag
};

struct NxActorDesc
{
    std::vector<const NxShapeDesc*> shapes;
    const NxBodyDesc* body = nullptr; // none: a static actor
    NxMat34 globalPose;
    NxU32 flags = 0; // NxActorFlag
    NxActorGroup group = 0;
    void* userData = nullptr;
};

class NxActor
{
public:
    NxScene& getScene() const { return *m_Scene; }
    bool isDynamic() const { return m_Dynamic; }
    void* userData = nullptr;

    // The actor's frame (not its centre-of-mass frame).
    void setGlobalPose(const NxMat34& pose);
    NxMat34 getGlobalPose() const;
    void setGlobalPosition(const NxVec3& position);
    NxVec3 getGlobalPosition() const;
    void setGlobalOrientation(const NxMat33& orientation);
    void setGlobalOrientationQuat(const NxQuat& orientation);
    NxMat33 getGlobalOrientation() const;
    NxQuat getGlobalOrientationQuat() const;

    // Kinematic targets: the next step sweeps the actor there.
    void moveGlobalPose(const NxMat34& pose);
    void moveGlobalPosition(const NxVec3& position);
    void moveGlobalOrientation(const NxMat33& orientation);
    void moveGlobalOrientationQuat(const NxQuat& orientation);

    // Null when the description is refused (non-finite or negative
    // dimensions, a non-finite pose); the output stream is told why.
    NxShape* createShape(const NxShapeDesc& desc);
    void releaseShape(NxShape& shape);
    NxU32 getNbShapes() const { return static_cast<NxU32>(m_Shapes.size()); }
    NxShape* const* getShapes() const { return m_Shapes.data(); }

    void setGroup(NxActorGroup group) { m_Group = group; }
    NxActorGroup getGroup() const { return m_Group; }
    void raiseActorFlag(NxU32 flag);
    void clearActorFlag(NxU32 flag);
    bool readActorFlag(NxU32 flag) const { return (m_ActorFlags & flag) != 0; }

    // Body operations: on a static actor they do nothing and getters answer 0.
    void raiseBodyFlag(NxU32 flag);
    void clearBodyFlag(NxU32 flag);
    bool readBodyFlag(NxU32 flag) const { return (m_BodyFlags & flag) != 0; }

    // Mass, centre of mass and inertia from the shapes that are not
    // triggers: with a density above 0 from that density, else spread so
    // that the total is totalMass. False (nothing changed) without such shapes.
    bool updateMassFromShapes(float density, float totalMass);
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    void setCMassOffsetLocalPose(const NxMat34& pose);
    void setCMassOffsetLocalPosition(const NxVec3& position);
    void setCMassOffsetLocalOrientation(const NxMat33& orientation);
    NxVec3 getCMassLocalPosition() const { return m_CMassLocalPose.t; }
    NxMat33 getCMassLocalOrientation() const { return m_CMassLocalPose.M; }
    NxVec3 getCMassGlobalPosition() const;
    void setMassSpaceInertiaTensor(const NxVec3& inertia);
    NxVec3 getMassSpaceInertiaTensor() const { return m_MassSpaceInertia; }

    void setLinearDamping(float damping) { m_LinearDamping = damping; }
    float getLinearDamping() const { return m_LinearDamping; }
    void setAngularDamping(float damping) { m_AngularDamping = damping; }
    float getAngularDamping() const { return m_AngularDamping; }
    void setLinearVelocity(const NxVec3& velocity);
    NxVec3 getLinearVelocity() const;
    void setAngularVelocity(const NxVec3& velocity);
    NxVec3 getAngularVelocity() const;
    void setMaxAngularVelocity(float maximum) { m_MaxAngularVelocity = maximum; }
    // The actor's own value, or the SDK's when it has none.
    float getMaxAngularVelocity() const;
    NxVec3 getPointVelocity(const NxVec3& worldPoint) const;
    NxVec3 getLocalPointVelocity(const NxVec3& localPoint) const;
    void setSolverIterationCount(NxU32 count) { m_SolverIterationCount = count; }
    NxU32 getSolverIterationCount() const { return m_SolverIterationCount; }
    // -1 for the SDK's parameter.
    void setSleepLinearVelocity(float threshold);
    float getSleepLinearVelocity() const;
    void setSleepAngularVelocity(float threshold);
    float getSleepAngularVelocity() const;

    bool isSleeping() const;
    void putToSleep();
    void wakeUp(float wakeCounterValue = 0.4F);

    void addForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addLocalForce(const NxVec3& force, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addLocalTorque(const NxVec3& torque, NxForceMode mode = NX_FORCE, bool wakeup = true);
    void addForceAtPos(const NxVec3& force, const NxVec3& position, NxForceMode mode = NX_FORCE, bool wakeup = true);

    // The whole body state, for a body that moves to another scene.
    bool saveBodyToDesc(NxBodyDesc& desc) const;

private:
    friend class NxScene;
    friend class NxShape;
    friend class NxTriangleMeshShape;
    friend class NxConvexShape;
    friend struct NxKit;
    // Drops every broadphase pair of the body and of the trigger objects and
    // lets the broadphase find them again, so that the overlap filter judges
    // them anew (after a change of anything the filter reads).
    void refreshBroadphase();
    NxActor(NxScene& scene, const NxActorDesc& desc);
    friend struct NxOwnedDelete;
    ~NxActor();
    // Rebuilds the compound of solid shapes (child poses relative to the
    // centre-of-mass frame) and the trigger objects.
    void rebuildCollision();
    // Places the trigger objects at the actor's current pose.
    void syncTriggerObjects();
    // Applies the accumulated forces over a sub-step of dt (of a simulate
    // call of totalDt), the damping, the kinematic target's share
    // (fraction: how far along the simulate call the sub-step ends), and
    // afterwards the angular-speed cap; the scene calls them around each
    // sub-step, and endSimulate once after the last.
    void beginSimulate();
    // Whether a force or torque may be applied now: a dynamic, non-kinematic
    // actor, a finite value (else reported), and an awake body (woken first
    // when wakeup is asked for).
    bool acceptsForce(const NxVec3& value, bool wakeup, const char* notFiniteMessage);
    void beforeStep(float dt, float totalDt, float fraction);
    void afterStep(float dt);
    void endSimulate();
    // Shapes: refusal of a bad description (told to the output stream), the
    // shape for a description, a solid shape's new local pose, and the
    // collision object of a trigger shape.
    static bool checkShapeDesc(const NxShapeDesc& desc);
    NxShape* makeShape(const NxShapeDesc& desc);
    void shapeMoved(NxShape& shape);
    void attachTriggerObject(NxShape& shape);
    void detachTriggerObject(NxShape& shape);
    // Drops the contact algorithms of the body's pairs (after its shapes
    // changed), waking the bodies on both sides so the next step rebuilds
    // the contacts.
    void resetContactAlgorithms();
    // Whether Bullet simulates the body and trigger objects at their size:
    // it stops non-static objects whose box spans 1e6 or more.
    bool fitsBulletLimits() const;
    // The body's box after a change; restores a body Bullet had stopped.
    void updateBodyAabb();
    // Puts the body (the centre-of-mass frame) where the actor pose says,
    // as a teleport.
    void placeBody(const NxMat34& actorPose);
    // The body's mass properties as Bullet should see them.
    void applyMassProps();
    void applyGravityFlag();
    void applyFrozenRotation();
    // Puts the body into the scene's world again (after a kinematic switch).
    void reinsertBody();

    NxScene* m_Scene;
    // Tells this actor from any other made in the process, including a later
    // one at the same address.
    uint64_t m_Serial;
    bool m_Dynamic;
    // The body (static actors have one of mass 0) and its compound of solid
    // shapes (PhysicsKitInternal.h).
    std::unique_ptr<NxActorBullet> m_Bullet;
    NxOwnedList<NxShape> m_Shapes; // in creation order
    NxActorGroup m_Group;
    NxU32 m_ActorFlags;
    NxU32 m_BodyFlags = 0;
    NxMat34 m_CMassLocalPose;
    NxVec3 m_MassSpaceInertia = NxVec3(1.0F, 1.0F, 1.0F);
    float m_Mass = 0.0F;
    float m_LinearDamping = 0.0F;
    float m_AngularDamping = 0.05F;
    float m_MaxAngularVelocity = -1.0F;
    float m_SleepLinearVelocity = -1.0F;
    float m_SleepAngularVelocity = -1.0F;
    NxU32 m_SolverIterationCount = 4;
    // Forces and torques to spread over the next step (world axes).
    NxVec3 m_PendingForce;
    NxVec3 m_PendingTorque;
    // Impulses to spread over the next simulate call (world axes).
    NxVec3 m_PendingSmoothImpulse;
    NxVec3 m_PendingSmoothAngularImpulse;
    bool m_HasKinematicTarget = false;
    NxMat34 m_KinematicTarget;
    NxMat34 m_KinematicStart; // the pose when the sweep began
};
