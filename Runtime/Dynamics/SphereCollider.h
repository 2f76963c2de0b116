#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

// A sphere in the game object's local space; its radius grows with the
// largest axis of the transform's world scale.
class SphereCollider : public Collider
{
    REGISTER_DERIVED_CLASS(SphereCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit SphereCollider(ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Encloses the game object's local bounds, else radius 0.5.
    virtual void Reset() override;

    virtual void Create() override;
    virtual void ScaleChanged() override;
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent,
                                                        Matrix4x4f& out) override;
    virtual void FetchPoseFromTransform() override;

    float GetRadius() const { return m_Radius; }
    // Refuses (error logged, nothing changed) infinity or nan.
    void SetRadius(float radius);
    const Vector3f& GetCenter() const { return m_Center; }
    // Refuses (error logged, nothing changed) a centre of infinity or nan.
    void SetCenter(const Vector3f& center);

    // |radius x the largest |world scale| axis|, at least kMinColliderSize.
    float GetScaledRadius() const;

private:
    void TransformChangedMessage(int mask) { TransformChanged(mask); }

    float m_Radius;    // "m_Radius"
    Vector3f m_Center; // "m_Center"
};
