#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector3.h"

// A box in the game object's local space: a centre and full edge lengths,
// scaled by the transform's world scale when they reach the kit.
class BoxCollider : public Collider
{
    REGISTER_DERIVED_CLASS(BoxCollider, Collider)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit BoxCollider(ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    // Fits the box to the game object's local bounds, else a unit box.
    virtual void Reset() override;

    virtual void Create() override;
    virtual void ScaleChanged() override;
    virtual bool GetRelativeToParentPositionAndRotation(Transform& transform, Transform& parent,
                                                        Matrix4x4f& out) override;
    virtual void FetchPoseFromTransform() override;

    const Vector3f& GetSize() const { return m_Size; }
    // Refuses (error logged, nothing changed) a size of infinity or nan.
    void SetSize(const Vector3f& size);
    const Vector3f& GetCenter() const { return m_Center; }
    // Refuses (error logged, nothing changed) a centre of infinity or nan.
    void SetCenter(const Vector3f& center);

    // The kit's half extents: |world scale x size| / 2 per axis.
    Vector3f GetGlobalExtents() const;

private:
    void TransformChangedMessage(int mask) { TransformChanged(mask); }

    Vector3f m_Center; // "m_Center"
    Vector3f m_Size;   // "m_Size"; version 1 stored half of it as "m_Extents"
};
