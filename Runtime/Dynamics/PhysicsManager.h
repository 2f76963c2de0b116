#pragma once

#include <set>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class Collider;
class Rigidbody;
class PhysicMaterial;
class Ray;

// The physics messages. Scripts get them through their methods of the same
// name. Triggers carry the other Collider*, collisions the Collision* record
// (valid only during the send), joint breaks the breaking impulse.
extern MessageIdentifier kEnterTrigger; // "OnTriggerEnter"
extern MessageIdentifier kExitTrigger;  // "OnTriggerExit"
extern MessageIdentifier kStayTrigger;  // "OnTriggerStay"
extern MessageIdentifier kEnterContact; // "OnCollisionEnter"
extern MessageIdentifier kExitContact;  // "OnCollisionExit"
extern MessageIdentifier kStayContact;  // "OnCollisionStay"
extern MessageIdentifier kJointBreak;   // "OnJointBreak"

// The kit objects of the process; valid once PhysicsManager::InitializeClass
// has run (object-model start-up runs it).
NxPhysicsSDK& GetDynamicsSDK();
// The simulated scene: everything of active game objects.
NxScene& GetDynamicsScene();
// Never simulated: bodies of inactive game objects park their actors here.
NxScene& GetInactiveDynamicsScene();
// True between PhysicsManager::InitializeClass and CleanupClass. A failed
// SDK or scene never makes it false: start-up logs the fatal error and the
// process exits.
bool IsDynamicsAvailable();

// One per body that interpolates or extrapolates while its actor is in the
// active scene; owned by the Rigidbody.
struct RigidbodyInterpolationInfo : public ListNode<RigidbodyInterpolationInfo>
{
    Vector3f position; // pose before the last fixed step (interpolate mode)
    Quaternionf rotation;
    Rigidbody* body = nullptr;
    int disabled = 0; // 1: not smoothed until the next fixed step
};

// Owns the scene-wide settings, the kit's report objects and the fixed step.
// Manager slot 10.
class PhysicsManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PhysicsManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kMaxDepth = 64
    };

    struct RecordedTrigger
    {
        int state; // 1 enter, 2 leave, 4 stay
        Collider* trigger;
        Collider* other;
    };

    struct RecordedJointBreak
    {
        float impulse;
        int jointInstanceID; // 0: the kit joint carried no component
    };

    explicit PhysicsManager(ObjectCreationMode mode);
    virtual ~PhysicsManager();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;

    // The player loop's entries (one fixed step; once per frame after them;
    // before the first fixed step of a frame).
    virtual void FixedUpdate();
    virtual void DynamicUpdate();
    void ResetInterpolatedTransformPosition();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    float GetMinPenetrationForPenalty() const;
    void SetMinPenetrationForPenalty(float value);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float value);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float value);
    float GetBounceThreshold() const;
    void SetBounceThreshold(float value);
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float value);
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    // Clamped into 1..100; affects actors created afterwards.
    void SetSolverIterationCount(int count);

    PPtr<PhysicMaterial> GetDefaultMaterialReference() const { return m_DefaultMaterial; }
    void SetDefaultMaterialReference(PPtr<PhysicMaterial> material);
    // The default material as the last SetupDefaultMaterial resolved it.
    PhysicMaterial* GetDefaultMaterial() const;
    void SetupDefaultMaterial();
    void RegisterMaterial(PhysicMaterial& material);
    void CleanupUnloadableMaterials();
    const std::set<PPtr<PhysicMaterial>>& GetRegisteredMaterials() const { return m_Materials; }

    // Rebuilds the active scene when it holds nothing (between levels).
    void RecreateScene();

    void IgnoreCollision(Collider& a, Collider& b, bool ignore);

    // Bodies by hierarchy depth, for the write-back order.
    void AddBody(int depth, ListNode<Rigidbody>& node);
    List<RigidbodyInterpolationInfo>& GetInterpolatedBodies() { return m_InterpolatedBodies; }
    // Switches the transform-changed handlers of colliders and bodies.
    void SetTransformMessageEnabled(bool enable);
    const std::vector<int>& GetTransformMessageClasses() const { return m_TransformMessageClasses; }

    // The step's records; the scene's report objects fill them. Public for
    // the report objects and for test access (tests record by hand).
    std::vector<RecordedTrigger>& GetRecordedTriggers() { return m_RecordedTriggers; }
    std::vector<Collision>& GetRecordedContacts() { return m_RecordedContacts; }
    std::vector<RecordedJointBreak>& GetRecordedJointBreaks() { return m_RecordedJointBreaks; }
    // Delivers and clears whatever is recorded (steps 6 to 10 of FixedUpdate);
    // public for test access, FixedUpdate is its only caller in the engine.
    void ProcessRecordedReports();

    // The result buffer of overlap queries.
    std::vector<Collider*>& GetOverlapResults() { return m_OverlapResults; }

    // Queries against the active scene (PhysicsQueries.cpp). The layer mask
    // selects colliders by their game object's layer (bit n for layer n); a
    // distance of +infinity means the largest float. Triggers are found
    // like any collider. Nothing is logged; a miss is the only negative
    // answer. The ray's direction must be unit length.
    // The closest hit: true with hit filled, else false and hit untouched.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit, int layerMask);
    bool RaycastTest(const Ray& ray, float distance, int layerMask);
    // Every hit, in the kit's order (not sorted, possibly several of one
    // collider). The vector is shared by all calls: valid until the next.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float distance, int layerMask);
    bool SphereTest(const Vector3f& center, float radius, int layerMask);
    bool CapsuleTest(Vector3f start, Vector3f end, float radius, int layerMask);
    // The colliders whose shapes overlap the sphere, one per shape, in the
    // overlap-results vector (valid until the next OverlapSphere).
    const std::vector<Collider*>& OverlapSphere(const Vector3f& center, float radius, int layerMask);

private:
    // Installs the active scene's report objects unless it has them; they
    // record into GetPhysicsManager()'s vectors when the kit calls them.
    static void CreateReports();
    static void CleanupReports();
    void WriteBackBodies();

    template<class TransferFunction>
    void TransferKitParameters(TransferFunction& transfer);

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_CachedDefaultMaterial; // instance ID
    std::vector<Collider*> m_OverlapResults;
    std::set<PPtr<PhysicMaterial>> m_Materials;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    std::vector<Collision> m_RecordedContacts;
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    int m_SolverIterationCount;
    std::vector<int> m_TransformMessageClasses;
    List<RigidbodyInterpolationInfo> m_InterpolatedBodies;
    List<ListNode<Rigidbody>> m_DepthBodies[kMaxDepth];
};

// The rotation that angular velocity w turns through in dt, as a quaternion
// (identity for a negligible w).
Quaternionf AngularVelocityToQuaternion(const Vector3f& w, float dt);

// Installs the flares' occlusion service (FlareOcclusion) with RaycastTest;
// the physics start-up calls it once the active scene exists, the clean-up
// with false.
void InstallPhysicsQueryHooks(bool install);
