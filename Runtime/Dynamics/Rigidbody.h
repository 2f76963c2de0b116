#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class NxActor;
struct RigidbodyInterpolationInfo;

// How the pose written back between fixed steps is smoothed. Scripts and
// files may hold other byte values; those smooth nothing.
enum RigidbodyInterpolation : int
{
    kNoInterpolation = 0,
    kInterpolate = 1,
    kExtrapolate = 2
};

class Rigidbody;

// A simulated rigid body: owns one dynamic kit actor whose shapes the
// colliders of this game object and its children add. While the game object
// is active the actor lives in the active scene; deactivation parks it, with
// its whole state, in the inactive scene.
//
// The actor can be missing: before AwakeFromLoad/Activate, or when the kit
// refused to create it. Every operation is then safe: getters answer the
// stored fields or zeros, setters store fields only, everything else does
// nothing.
class Rigidbody : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(Rigidbody, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Rigidbody(ObjectCreationMode mode);
    virtual ~Rigidbody();

    static void InitializeClass();
    static void CleanupClass() {}

    virtual void Reset() override;
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void SupportedMessagesDidChange(int mask) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;

    // Builds the actor in the active or the inactive scene, moving an
    // existing one (with its body state) when it lives in the other scene.
    void Create(bool active);
    NxActor* GetActor() const { return m_Actor; }
    bool IsInCleanup() const { return m_InCleanup; }
    bool IsDrivenFromTransform() const { return m_DrivenFromTransform != 0; }
    ListNode<Rigidbody>& GetDepthLink() { return m_DepthLink; }

    // Pose.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    void MovePosition(const Vector3f& position);
    void MoveRotation(const Quaternionf& rotation);
    void FetchPoseFromTransform();
    // Handler of "OnTransformChanged".
    void TransformChanged(int mask);

    // Mass and mass distribution.
    float GetMass() const;
    void SetMass(float mass);
    void SetDensity(float density);
    Vector3f GetCenterOfMass() const;
    void SetCenterOfMass(const Vector3f& center);
    Vector3f GetWorldCenterOfMass() const;
    Vector3f GetInertiaTensor() const;
    void SetInertiaTensor(const Vector3f& inertia);
    Quaternionf GetInertiaTensorRotation() const;
    void SetInertiaTensorRotation(const Quaternionf& rotation);

    // Settings.
    float GetDrag() const;
    void SetDrag(float drag);
    float GetAngularDrag() const;
    void SetAngularDrag(float drag);
    bool GetUseGravity() const;
    void SetUseGravity(bool useGravity);
    bool GetIsKinematic() const;
    void SetIsKinematic(bool kinematic);
    bool GetFreezeRotation() const;
    void SetFreezeRotation(bool freeze);
    bool GetDetectCollisions() const;
    void SetDetectCollisions(bool detect);
    bool GetUseConeFriction() const;
    void SetUseConeFriction(bool use);
    RigidbodyInterpolation GetInterpolation() const { return static_cast<RigidbodyInterpolation>(m_Interpolate); }
    void SetInterpolation(RigidbodyInterpolation interpolation);

    // Motion.
    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPointVelocity(const Vector3f& worldPoint) const;
    Vector3f GetRelativePointVelocity(const Vector3f& localPoint) const;
    float GetMaxAngularVelocity() const;
    void SetMaxAngularVelocity(float maximum);
    int GetSolverIterationCount() const;
    void SetSolverIterationCount(int count);
    float GetSleepVelocity() const;
    void SetSleepVelocity(float velocity);
    float GetSleepAngularVelocity() const;
    void SetSleepAngularVelocity(float velocity);
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Forces, in the kit's modes (0 force, 1 impulse, 2 velocity change,
    // 3 smooth impulse, 4 smooth velocity change, 5 acceleration). Each wakes
    // the body; a kinematic body ignores them.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);
    void AddForceAtPosition(const Vector3f& force, const Vector3f& position, int mode);
    void AddExplosionForce(float force, const Vector3f& position, float radius, float upwardsModifier, int mode);

    // The point of the body's shapes closest to `position` and its squared
    // distance; without shapes the world centre of mass.
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& outPoint, float& outSqrDistance) const;

    void UpdateInterpolationNode();
    void UpdateSortedBody();

private:
    void Cleanup();
    // False (with the error logged) when the kit cannot take the force.
    bool CanApplyForce(const Vector3f& force, int mode) const;

    ListNode<Rigidbody> m_DepthLink;
    NxActor* m_Actor;
    // Serialized settings.
    float m_Mass;        // "m_Mass"
    float m_Drag;        // "m_Drag"
    float m_AngularDrag; // "m_AngularDrag"
    bool m_InActiveScene;
    // Mass changes are spread over the shapes until centre of mass, inertia
    // or its rotation is set explicitly.
    bool m_ImplicitMassProperties;
    bool m_UseGravity;     // "m_UseGravity"
    bool m_IsKinematic;    // "m_IsKinematic"
    bool m_FreezeRotation; // "m_FreezeRotation"
    bool m_InCleanup;
    uint8_t m_Interpolate; // "m_Interpolate", a RigidbodyInterpolation
    // 1 while a kinematic actor follows its Transform: the fixed step then
    // leaves its pose alone.
    int32_t m_DrivenFromTransform;
    RigidbodyInterpolationInfo* m_InterpolationInfo; // owned
};
