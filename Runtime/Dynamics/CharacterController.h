#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LinkedList.h"

class NxController;
class CharacterController;

// Sent to the controller's game object for every shape a move touches, with
// the managed ControllerColliderHit as its argument.
extern MessageIdentifier kControllerColliderHit; // "OnControllerColliderHit"
// Declared for controllers touching controllers; never sent.
extern MessageIdentifier kControllerControllerHit; // "OnControllerControllerHit"

// The collision flags a move reports.
enum CollisionFlags
{
    kCollidedSides = 1,
    kCollidedAbove = 2,
    kCollidedBelow = 4
};

// One shape touched during a move, as scripts see it.
struct ControllerColliderHitData
{
    CharacterController* controller;
    Collider* collider; // null when the touched shape belongs to no collider
    Vector3f point;
    Vector3f normal;
    Vector3f moveDirection;
    float moveLength;
};

// What a hit inside a move asks of the scripting bindings, which own the
// managed ControllerColliderHit and install this service
// (Runtime/Utilities/Service.h). Without them no hit is made, so no script
// hears of it and nothing is pushed.
class ControllerHitScripting
{
public:
    virtual ~ControllerHitScripting() = default;
    // A new managed ControllerColliderHit filled from the hit with push false
    // (the managed object, or null when it cannot be made). The caller keeps
    // it on its stack for the duration of the send.
    virtual void* CreateControllerColliderHit(const ControllerColliderHitData& /*hit*/) { return nullptr; }
    // Whether a handler set the hit's push.
    virtual bool ReadPush(void* /*managedHit*/) { return false; }
};

// Moves a character through the physics kit's character controllers: a
// kinematic capsule standing along world Y that slides along walls, climbs
// steps up to the step offset and refuses slopes steeper than the slope
// limit. Scripts call Move or SimpleMove; the controller's filtered position
// goes back to the transform once per frame (UpdateControllers).
//
// The collider's shape is the first shape of the kit controller's kinematic
// actor, whose user data is null, so GetRigidbody answers null.
class CharacterController : public Collider
{
    REGISTER_DERIVED_CLASS(CharacterController, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit CharacterController(ObjectCreationMode mode);
    virtual ~CharacterController();

    static void InitializeClass();
    static void CleanupClass();

    virtual void Reset() override;
    virtual void Create() override;
    virtual void ScaleChanged() override;
    virtual void Cleanup() override;

    // The collision flags of the move (0 without a kit controller).
    unsigned Move(const Vector3f& displacement);
    // Falls under gravity while airborne keeping the horizontal speed it
    // left the ground with; the Y of speed is not used. True when grounded
    // after the move.
    bool SimpleMove(const Vector3f& speed);
    bool IsGrounded() const { return (m_CollisionFlags & kCollidedBelow) != 0; }
    Vector3f GetVelocity() const { return m_Velocity; }
    unsigned GetCollisionFlags() const { return m_CollisionFlags; }

    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    float GetHeight() const { return m_Height; }
    void SetHeight(float height);
    Vector3f GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetSlopeLimit() const { return m_SlopeLimit; }
    void SetSlopeLimit(float limit);
    float GetStepOffset() const { return m_StepOffset; }
    void SetStepOffset(float offset);
    bool GetDetectCollisions() const { return m_DetectCollisions; }
    void SetDetectCollisions(bool detect);
    float GetSkinWidth() const { return m_SkinWidth; }
    float GetMinMoveDistance() const { return m_MinMoveDistance; }

    // The kit's (radius, height of the segment between the cap centres).
    Vector2f GetGlobalExtents() const;
    // Transform position plus the world-scaled, unrotated centre.
    Vector3f GetWorldCenterPosition() const;

    NxController* GetController() const { return m_Controller; }

    // Once per frame: every controller's filtered position to its transform.
    static void UpdateControllers();

    // Handler of "OnTransformChanged": teleports and resizes, never rotates.
    void TransformChanged(int mask);

    // What a hit inside a move does: delivered to the scripts through
    // ControllerHitScripting; true when a handler asked for a push.
    bool ReportShapeHit(const ControllerColliderHitData& hit);

private:
    struct MoveScope;
    void TransformChangedMessage(int mask) { TransformChanged(mask); }
    // Releases a kit controller now, or when the running Move returns.
    void ReleaseKitController(NxController* controller);
    void ApplyExtents();

    NxController* m_Controller;
    float m_MinMoveDistance; // "m_MinMoveDistance"
    float m_SkinWidth;       // "m_SkinWidth"
    float m_SlopeLimit;      // "m_SlopeLimit", degrees
    float m_StepOffset;      // "m_StepOffset"
    float m_Height;          // "m_Height"
    float m_Radius;          // "m_Radius"
    Vector3f m_Center;       // "m_Center"
    bool m_DetectCollisions;
    float m_VerticalSpeed;
    Vector3f m_Velocity;
    Vector3f m_LastSimpleVelocity;
    uint32_t m_CollisionFlags;
    ListNode<CharacterController> m_ControllerNode;
    // The Move running on this component, if any (kit releases wait for it).
    MoveScope* m_ActiveMove;
};
