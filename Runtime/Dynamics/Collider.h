#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class NxShape;
struct NxShapeDesc;
struct NxRaycastHit;
class PhysicMaterial;
class Ray;
class Rigidbody;
class Transform;
struct RaycastHit;

namespace Torvu
{
class GameObject;
}

// Broadcast down the hierarchy by a body that became active, so that every
// collider below it rebuilds its shape on that body.
extern MessageIdentifier kForceRecreateCollider; // "ForceRecreateCollider"

// The smallest dimension a sphere or capsule hands to the kit.
const float kMinColliderSize = 1e-5F;

// Gives a game object a collision shape in the physics kit. The shape lives on
// the actor of the nearest active Rigidbody on this game object or above it,
// or else on a static actor of its own. A collider has a shape exactly while
// its game object is active and the kit accepts the shape; every change of
// hierarchy, body, layer, trigger flag or material is followed in place.
//
// The user data of every shape is its Collider; a body's actor carries its
// Rigidbody, a collider's own static actor null. That null is how a static
// collider is told apart everywhere.
class Collider : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(Collider, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit Collider(ObjectCreationMode mode);
    // Releases the shape (and a static actor) through the kit.
    virtual ~Collider();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void SupportedMessagesDidChange(int mask) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;

    // Builds the shape, releasing an existing one first.
    virtual void Create() = 0;
    // Re-applies the scaled dimensions to the existing shape.
    virtual void ScaleChanged() = 0;
    // Releases the shape; a static collider's actor goes with it.
    virtual void Cleanup();
    // The shape's pose relative to the body it is attached to; false (error
    // logged) when the pose is not finite.
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent, Matrix4x4f& out);
    // Places a static collider's shape at the game object's world pose.
    virtual void FetchPoseFromTransform();

    NxShape* GetShape() const { return m_Shape; }
    // The attached body; null for a static collider or without a shape.
    Rigidbody* GetRigidbody();

    PPtr<PhysicMaterial> GetMaterial() const { return m_Material; }
    // A reference that does not resolve gives the shape the kit's material 0.
    void SetMaterial(PPtr<PhysicMaterial> material);
    bool GetIsTrigger() const { return m_IsTrigger; }
    // Switches the shape's three trigger flags in place.
    void SetIsTrigger(bool trigger);

    // World bounds of the shape; without one a zero box at the transform's position.
    AABB GetBounds();
    void ClosestPointOnBounds(const Vector3f& position, Vector3f& outPoint, float& outSqrDistance);
    // This collider's shape only. A distance of +infinity tests as far as
    // the largest float.
    bool Raycast(const Ray& ray, float distance, RaycastHit& hit);

    // The shape's collision group becomes the game object's layer.
    void SetupLayer();

    // Called by a body about to release its actor with all its shapes: the
    // shape is forgotten without a kit call.
    void WillDestroyRigidbodyActor(Rigidbody* body);
    // Called by the same body once its actor is gone: an active collider
    // moves to another body or becomes static, unless the body's game object
    // is being destroyed.
    void DidDestroyRigidbodyActor(Rigidbody* body);

    // Handler of "ForceRecreateCollider": an active collider rebuilds its
    // shape (and so finds the nearest body again).
    void ForceRecreate();

    // The common reaction of the concrete colliders to "OnTransformChanged":
    // re-pose the shape (static or on its body); bit 3 (scale) resizes it.
    void TransformChanged(int mask);

protected:
    // Fills the common part of the descriptor (user data, trigger flags,
    // material unless keepMaterialIndex, layer) and creates the shape on the
    // attached body or on a new static actor.
    void FinalizeCreate(NxShapeDesc& desc, bool keepMaterialIndex);
    // The nearest active body, not being torn down, on this game object or
    // up the hierarchy; null when there is none.
    Rigidbody* FindNewAttachedRigidbody();
    void FetchPoseFromTransformUtility(const Vector3f& center);
    bool GetRelativeToParentPositionAndRotationUtility(Transform& transform, Transform& parent, const Vector3f& center,
                                                       Matrix4x4f& out);
    // True when the shape sits on a body's actor.
    bool IsAttachedToBody() const;
    // The kit material index of m_Material, 0 when it does not resolve.
    int GetMaterialIndex() const;
    Transform* GetTransformPtr() const;

    PPtr<PhysicMaterial> m_Material; // "m_Material"
    NxShape* m_Shape;
    bool m_IsTrigger; // "m_IsTrigger"
};

// Fills the engine's hit record from the kit's: point, normal, face, distance,
// barycentric u and v, and the collider owning the hit shape.
void NxToRaycastHit(const NxRaycastHit& nxHit, RaycastHit& hit);

// A capsule's kit radius and height (the cylinder between the cap centres)
// under a world scale: the radius by the larger of |x| and |z|, the total
// height by |y|, each at least kMinColliderSize (nan stays nan, for the
// callers to refuse).
Vector2f CapsuleGlobalExtents(const Vector3f& scale, float radius, float height);
