#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class NxCapsuleShape;

// A collider that acts as a ray: a capsule of almost no radius that the kit
// sweeps as a ray, from m_Center down the game object's local Y axis for
// m_Length (scaled by the Y scale). Under a Rigidbody it lets the body rest
// on the ground through ray contacts (a simple wheel or foot).
class RaycastCollider : public Collider
{
    REGISTER_DERIVED_CLASS(RaycastCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit RaycastCollider(ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // From the middle of the game object's local bounds to their bottom,
    // else from the origin down 1.
    virtual void Reset() override;

    // The radius follows the trigger flag of this moment (a trigger gets a
    // thicker one) and stays until the next Create.
    virtual void Create() override;
    virtual void ScaleChanged() override;
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent,
                                                        Matrix4x4f& out) override;
    // Moves the static actor itself (the shape keeps its identity pose on it).
    virtual void FetchPoseFromTransform() override;

    const Vector3f& GetCenter() const { return m_Center; }
    // Refuses (error logged, nothing changed) a centre of infinity or nan.
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    // Refuses (error logged, nothing changed) infinity or nan.
    void SetLength(float length);

    // max(|length x world scale y|, 1e-5).
    float GetGlobalLength() const;
    // The world pose of the kit's capsule: the middle of the ray, its axis
    // turned down the local Y axis.
    Matrix4x4f CalculateTransform() const;

private:
    void TransformChangedMessage(int mask) { TransformChanged(mask); }
    NxCapsuleShape* GetCapsuleShape() const;
    // The point and rotation of CalculateTransform.
    void CalculatePose(Vector3f& position, Quaternionf& rotation) const;

    Vector3f m_Center; // "m_Center"
    float m_Length;    // "m_Length"
};
