#pragma once

// Scenes: actors, joints and materials stepped only when asked, their
// filtering, their reports and their queries.

#include "External/PhysicsKit/PhysicsKitContacts.h"
#include "External/PhysicsKit/PhysicsKitMaterial.h"
#include "External/PhysicsKit/PhysicsKitMath.h"
#include "External/PhysicsKit/PhysicsKitOwnedList.h"
#include "External/PhysicsKit/PhysicsKitQueries.h"
#include "External/PhysicsKit/PhysicsKitTypes.h"

#include <memory>
#include <set>
#include <utility>
#include <vector>

class NxActor;
class NxJoint;
class NxPhysicsSDK;
class NxShape;
struct NxSceneBullet;
struct NxActorDesc;
struct NxJointDesc;
struct NxMaterialDesc;

struct NxSceneDesc
{
    NxVec3 gravity;
    NxU32 flags = NX_SF_SIMULATE_SEPARATE_THREAD;
    float maxTimestep = 1.0F / 60.0F;
    NxU32 maxIter = 8;
    NxTimeStepMethod timeStepMethod = NX_TIMESTEP_FIXED;
};

class NxScene
{
public:
    NxPhysicsSDK& getPhysicsSDK() const { return *m_Sdk; }

    void setGravity(const NxVec3& gravity);
    void getGravity(NxVec3& gravity) const { gravity = m_Gravity; }
    void setTiming(float maxTimestep = 1.0F / 60.0F, NxU32 maxIter = 8, NxTimeStepMethod method = NX_TIMESTEP_FIXED);

    // Null when the description is refused; the output stream is told why.
    NxActor* createActor(const NxActorDesc& desc);
    void releaseActor(NxActor& actor);
    // Grows with every released actor and shape: code that keeps addresses
    // across user callbacks sees when one may have been reused.
    NxU32 getReleaseCount() const { return m_ReleaseCount; }
    NxU32 getNbActors() const { return static_cast<NxU32>(m_Actors.size()); }
    NxActor* const* getActors() const { return m_Actors.data(); }
    NxU32 getNbStaticShapes() const;
    NxU32 getNbDynamicShapes() const;
    NxU32 getNbJoints() const { return m_JointCount; }
    // Null when the description is refused (an unsupported kind among
    // NX_JOINT_REVOLUTE, NX_JOINT_DISTANCE, NX_JOINT_D6; an invalid
    // description); the output stream is told why.
    NxJoint* createJoint(const NxJointDesc& desc);
    void releaseJoint(NxJoint& joint);
    NxJoint* const* getJoints() const { return m_Joints.data(); }

    // Index 0 exists from the start and can be loaded but not released.
    NxMaterial* createMaterial(const NxMaterialDesc& desc);
    void releaseMaterial(NxMaterial& material);
    NxMaterial* getMaterialFromIndex(NxMaterialIndex index) const;
    NxU32 getNbMaterials() const;

    // Contact report flags of actor group pairs (groups 0 to 31).
    void setActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2, NxU32 flags);
    NxU32 getActorGroupPairFlags(NxActorGroup group1, NxActorGroup group2) const;
    // Whether shapes of two collision groups (0 to 31) collide; all do at first.
    void setGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2, bool enable);
    bool getGroupCollisionFlag(NxCollisionGroup group1, NxCollisionGroup group2) const;
    // NX_IGNORE_PAIR keeps two shapes apart; 0 lets them collide again.
    void setShapePairFlags(NxShape& shapeA, NxShape& shapeB, NxU32 flags);
    NxU32 getShapePairFlags(NxShape& shapeA, NxShape& shapeB) const;

    void setUserTriggerReport(NxUserTriggerReport* report) { m_TriggerReport = report; }
    NxUserTriggerReport* getUserTriggerReport() const { return m_TriggerReport; }
    void setUserContactReport(NxUserContactReport* report) { m_ContactReport = report; }
    NxUserContactReport* getUserContactReport() const { return m_ContactReport; }
    void setUserNotify(NxUserNotify* notify) { m_UserNotify = notify; }
    NxUserNotify* getUserNotify() const { return m_UserNotify; }

    // Advances the scene by exactly dt (in sub-steps of at most the timing's
    // maximum, never more than its iteration count), recording the step's
    // trigger and contact events.
    void simulate(float dt);
    bool flushStream() { return true; }
    // Delivers the recorded events to the report objects, then answers true.
    bool fetchResults(NxU32 status, bool block, NxU32* errorState = nullptr);

    // Queries (PhysicsKitQueries.cpp; the rules are in "Query reports").
    // The closest hit within maxDist: its shape, with hit filled (hit is
    // left alone on a miss).
    NxShape* raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit,
                                 NxU32 groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL,
                                 NxU32 hintFlags = 0xFFFFFFFF) const;
    bool raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, NxU32 groups = 0xFFFFFFFF,
                         float maxDist = NX_MAX_REAL) const;
    // One hit per shape the ray hits within maxDist, to the report; answers
    // the number of hits reported.
    NxU32 raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType,
                           NxU32 groups = 0xFFFFFFFF, float maxDist = NX_MAX_REAL, NxU32 hintFlags = 0xFFFFFFFF) const;
    // Whether any shape's geometry overlaps the sphere or the capsule.
    bool checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType = NX_ALL_SHAPES,
                            NxU32 activeGroups = 0xFFFFFFFF) const;
    bool checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType = NX_ALL_SHAPES,
                             NxU32 activeGroups = 0xFFFFFFFF) const;
    // The shapes that overlap the sphere: by their world bounds, or with
    // accurateCollision by their geometry. The first nbShapes go into
    // shapes (when given); all of them go to the callback (when given) in
    // batches. Answers how many were found (up to where the callback
    // stopped the query).
    NxU32 overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 nbShapes, NxShape** shapes,
                              NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups = 0xFFFFFFFF,
                              bool accurateCollision = false) const;

private:
    friend class NxPhysicsSDK;
    friend class NxActor;
    friend class NxShape;
    friend struct NxKit;
    NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc);
    friend struct NxOwnedDelete;
    ~NxScene();

    // Reports: the pair states after a step, compared with the last step's.
    struct TouchState
    {
        bool touching = false;
    };
    void recordContacts(float dt);
    void recordTriggers();
    void forgetActor(NxActor& actor);
    void forgetShape(NxShape& shape);
    // Whether the two shapes' groups, actors and pair flags let them collide.
    bool shapesMayCollide(const NxShape& a, const NxShape& b) const;

    NxPhysicsSDK* m_Sdk;
    // The world and what it is made of (PhysicsKitInternal.h).
    std::unique_ptr<NxSceneBullet> m_Bullet;

    NxOwnedList<NxActor> m_Actors;
    NxU32 m_ReleaseCount = 0;
    std::vector<std::unique_ptr<NxMaterial>> m_Materials; // released slots are null
    NxVec3 m_Gravity;
    float m_MaxTimestep;
    NxU32 m_MaxIter;
    // The joints (owned), their count, and the joints that broke in the
    // last simulate, told by fetchResults.
    NxOwnedList<NxJoint> m_Joints;
    NxU32 m_JointCount = 0;
    struct RecordedJointBreak
    {
        NxJoint* joint; // null once released
        float impulse;
    };
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    // Before and after each sub-step of dt (PhysicsKitJoints.cpp).
    void prepareJoints(float dt);
    void checkJointBreaks(float dt);
    void deliverJointBreaks();
    // An actor is going, or its centre of mass moved: its joints follow.
    void detachJointsOf(NxActor& actor);
    void jointsFollowMassFrame(NxActor& actor);
    void releaseAllJoints();

    NxU32 m_ActorGroupPairFlags[32][32];
    bool m_GroupCollision[32][32];
    std::set<std::pair<const NxShape*, const NxShape*>> m_IgnoredPairs; // ordered by address

    NxUserTriggerReport* m_TriggerReport = nullptr;
    NxUserContactReport* m_ContactReport = nullptr;
    NxUserNotify* m_UserNotify = nullptr;

    // Actor pairs touching after the last step (sorted by address, each
    // pair's actors ordered by address), and trigger/other shape pairs
    // overlapping after the last step.
    std::vector<std::pair<NxActor*, NxActor*>> m_TouchingPairs;
    std::set<std::pair<NxShape*, NxShape*>> m_OverlappingTriggerPairs;
    // recordContacts' working lists, kept so that a step does not allocate
    // them anew (PhysicsKitContacts.cpp), and the trigger manifolds it
    // found for recordTriggers (valid while no pair was cleaned since).
    struct TouchingManifold
    {
        std::pair<NxActor*, NxActor*> actors;
        int manifold;
    };
    struct ReportedTouch
    {
        size_t first; // range in m_TouchingManifolds
        size_t end;
        NxU32 events;
    };
    std::vector<TouchingManifold> m_TouchingManifolds;
    std::vector<std::pair<NxActor*, NxActor*>> m_NowTouching;
    std::vector<ReportedTouch> m_ReportedTouches;
    std::vector<int> m_TriggerManifolds;
    bool m_TriggerManifoldsValid = false;

    // Recorded by simulate, delivered by fetchResults.
    struct RecordedContact
    {
        NxContactPair pair;
        NxU32 events;
    };
    struct RecordedTrigger
    {
        NxShape* trigger;
        NxShape* other;
        NxU32 status;
    };
    std::vector<RecordedContact> m_RecordedContacts;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    // The duration of the last sub-step (the one whose impulses the contact
    // manifolds hold).
    float m_LastStepTime = 0.0F;
    // While fetchResults delivers: released actors and shapes blank their
    // recorded events instead of erasing them (the delivery walks them).
    bool m_Delivering = false;
};
