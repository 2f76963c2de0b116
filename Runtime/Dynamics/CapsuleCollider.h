#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class NxCapsuleShape;

// A capsule in the game object's local space along its X, Y or Z axis. The
// kit's capsule lies along its own Y axis, so the shape is turned to the
// chosen axis. Its length always follows the Y scale and its radius the
// larger of the X and Z scales, whatever the direction.
class CapsuleCollider : public Collider
{
    REGISTER_DERIVED_CLASS(CapsuleCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum Direction
    {
        kDirectionX = 0,
        kDirectionY = 1,
        kDirectionZ = 2
    };

    explicit CapsuleCollider(ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Along Y, fitted to the game object's local bounds, else radius 0.5 and height 1.
    virtual void Reset() override;

    virtual void Create() override;
    virtual void ScaleChanged() override;
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent,
                                                        Matrix4x4f& out) override;
    // Moves the static actor itself (the shape keeps its identity pose on it).
    virtual void FetchPoseFromTransform() override;

    float GetRadius() const { return m_Radius; }
    // Refuses (error logged, nothing changed) infinity or nan.
    void SetRadius(float radius);
    // The total height, both caps included.
    float GetHeight() const { return m_Height; }
    // Refuses (error logged, nothing changed) infinity or nan.
    void SetHeight(float height);
    int GetDirection() const { return m_Direction; }
    // Re-poses the shape; values other than 0 and 2 lie along Y.
    void SetDirection(int direction);
    const Vector3f& GetCenter() const { return m_Center; }
    // Refuses (error logged, nothing changed) a centre of infinity or nan.
    void SetCenter(const Vector3f& center);

    // The kit's (radius, height of the segment between the cap centres).
    Vector2f GetGlobalExtents() const;
    // The world pose of the kit's shape: the centre through the transform and
    // the transform's rotation turned to the capsule's axis.
    Matrix4x4f CalculateTransform() const;

private:
    void TransformChangedMessage(int mask) { TransformChanged(mask); }
    // Turns the kit's Y axis onto the capsule's direction.
    Quaternionf GetDirectionRotation() const;
    // The kit shape when there is one.
    NxCapsuleShape* GetCapsuleShape() const;

    float m_Radius;    // "m_Radius"
    float m_Height;    // "m_Height"
    int m_Direction;   // "m_Direction"
    Vector3f m_Center; // "m_Center"
};
