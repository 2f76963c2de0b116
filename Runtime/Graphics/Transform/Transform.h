#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Geometry/TransformType.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

// "OnTransformChanged" with an int mask of TransformChangedMask bits.
extern MessageIdentifier kTransformChanged;

// Places a game object: local rotation, position and scale relative to the
// father, and the ordered children. Only local values are stored; world values
// are composed by walking up the father chain. The world matrix alone is kept
// once worked out (renderers ask for it every frame, and deep hierarchies
// would pay for the walk at every level): it holds until any transform
// anywhere changes, so nothing can go stale when an ancestor moves, and each
// transform's matrix is then worked out again at most once, from its father's.
class Transform : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(Transform, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<ImmediatePtr<Transform>> TransformComList;
    typedef TransformComList::iterator iterator;

    // What an "OnTransformChanged" mask says changed. Descendants always get
    // kPositionChanged added, since moving, turning or scaling a father moves them.
    enum TransformChangedMask
    {
        kPositionChanged = 1,
        kRotationChanged = 2,
        kScaleChanged = 8,
        // Never produced here: the animation system adds it for animations
        // that drive physics, and it is passed down unchanged.
        kAnimatePhysics = 16,
        kPositionAndRotationChanged = kPositionChanged | kRotationChanged,
        kPositionRotationAndScaleChanged = kPositionChanged | kRotationChanged | kScaleChanged
    };

    enum SetParentOption
    {
        // Keep the world pose; the local values are recomputed under the new father.
        kWorldPositionStays = 1
    };

    explicit Transform(ObjectCreationMode mode);
    // Destroys the children's game objects (last child first) unless the
    // transform still belongs to a loaded file.
    virtual ~Transform();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Reset() override;
    virtual int CalculateSupportedMessages() override;
    virtual void Activate() override;

    // Local values.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // A rotation shorter than 1e-5 becomes the identity.
    void SetLocalRotationSafe(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);

    // World values. A root's world values are its local values.
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldRotationAndScale() const;
    Matrix3x3f GetWorldScale() const;
    // Exact without shear; an approximation under a rotated, non-uniformly scaled father.
    Vector3f GetWorldScaleLossy() const;

    void SetPosition(const Vector3f& position);
    // Not normalized: the caller's rotation is trusted.
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    void SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation);
    // For physics writing back simulated poses: no dirty mark, no message.
    void SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionWithoutNotification(const Vector3f& position);
    // Chooses the local scale that brings the world rotation-and-scale matrix
    // as close to `worldRotationAndScale` as a scale can; the rotation stays.
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);

    // Axis in the father's space, angle in radians.
    void RotateAroundLocal(const Vector3f& axis, float angle);
    // Does nothing for an axis whose squared length is not above Vector3f::epsilon.
    void RotateAroundLocalSafe(const Vector3f& axis, float angle);
    // Axis in world space; does nothing when it is (near) zero in local space.
    void RotateAroundSafe(const Vector3f& worldAxis, float angle);

    // Matrices.
    Matrix4x4f GetLocalToWorldMatrix() const;
    // Returns the classification of the whole chain, mirroring kept only when
    // the world scale really mirrors space.
    TransformType CalculateTransformMatrix(Matrix4x4f& matrix) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;

    // Space conversions.
    Vector3f TransformPoint(const Vector3f& point) const;
    // Scale components not above Vector3f::epsilon flatten their axis to 0.
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    // Rotation only; scale is ignored.
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;

    // Scale classification.
    TransformType GetTransformType() const { return static_cast<TransformType>(m_TransformType); }
    // Code that writes the local scale directly (animation) calls this itself.
    void RecalculateTransformType();

    // Hierarchy.
    // Refuses (returns false, changes nothing) a father that is this transform
    // or one of its descendants.
    bool SetParent(Transform* newFather, int options);
    // Null for a root.
    Transform* GetParent() const { return m_Father; }
    Transform* GetRoot() const;
    int GetChildrenCount() const { return static_cast<int>(m_Children.size()); }
    // No range check.
    Transform& GetChild(int index) const { return *m_Children[index]; }
    iterator begin() { return m_Children.begin(); }
    iterator end() { return m_Children.end(); }
    // The entry of `child` in the child list; end() when absent.
    iterator Find(const Transform* child);
    // Unlinks this transform from its father's list; m_Father stays as it is.
    void RemoveFromParent();

    // Messages.
    // Tells this game object (when a component listens) and every descendant.
    void SendTransformChanged(int mask);
    // This game object first, then the subtree depth first in child order.
    void BroadcastMessageAny(const MessageIdentifier& message, MessageData& data);

    const TransformComList& GetChildrenInternal() const { return m_Children; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    const ImmediatePtr<Transform>& GetFatherReferenceInternal() const { return m_Father; }
    void SetFatherInternal(Transform* father)
    {
        m_Father = father;
        WorldChanged();
    }
    // Every kept world matrix is out of date from now on. The setters and
    // SendTransformChanged call it; code that writes local values directly
    // (animation) sends the change afterwards.
    static void WorldChanged();

    // Scratch mark for one walk over a hierarchy (the animation binder marks
    // the transforms its curves drive); the walker clears it first.
    bool GetTemporaryFlag() const { return m_TemporaryFlag; }
    void SetTemporaryFlag(bool flag) { m_TemporaryFlag = flag; }

private:
    void SetDirtyAndSendTransformChanged(int mask);
    // Removes every entry of `child` from this transform's list.
    void EraseChildEntries(const Transform& child);
    bool IsFatherChainLoopingBack() const;
    // Works out the kept world matrix of this transform and of the ancestors
    // whose matrices are out of date, from the top down.
    void UpdateWorldMatrix() const;

    // Serialized fields.
    Quaternionf m_LocalRotation;      // "m_LocalRotation"
    Vector3f m_LocalPosition;         // "m_LocalPosition"
    Vector3f m_LocalScale;            // "m_LocalScale"
    int8_t m_TransformType;           // derived from m_LocalScale, not stored
    bool m_TemporaryFlag = false;     // not stored
    TransformComList m_Children;      // "m_Children"
    ImmediatePtr<Transform> m_Father; // "m_Father"

    // What CalculateTransformMatrix last worked out, good while m_WorldStamp is
    // the current generation of the hierarchy (not stored).
    mutable Matrix4x4f m_WorldMatrix;
    mutable uint64_t m_WorldStamp = 0;
    mutable int8_t m_WorldType = kNoScaleTransform;
};

// The world-scale part alone (translation and rotation removed), for baking
// scale into vertices. Identity when the chain carries no scale.
TransformType CalculateScaleOnlyTransform(const Transform& transform, Matrix4x4f& matrix);

// Number of ancestors; 0 for a root.
int GetTransformDepth(const Transform& transform);

// True when `parent` is `transform` or one of its ancestors.
bool IsChildOrSameTransform(const Transform& transform, const Transform& parent);

// Follows a '/'-separated path of child names below `transform`. ".." steps
// to the father; a path starting with '/' is looked up from the active roots.
// The first child whose name matches a component decides: later namesakes are
// not tried when the rest of the path fails below it.
Transform* FindRelativeTransformWithPath(Transform& transform, const char* path);

// Looks the path up among the active game objects, tagged ones first. A
// leading '/' only accepts a root for the first component.
Transform* FindActiveTransformWithPath(const char* path);

// ---------------------------------------------------------------------------

namespace TransformTransferDetail
{
// Meta flags of the stored fields.
enum
{
    kLocalValueMetaFlags = 0x800,
    kChildrenMetaFlags = 0x10061,
    kFatherMetaFlags = 0x10081
};
} // namespace TransformTransferDetail

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", TransformTransferDetail::kLocalValueMetaFlags);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", TransformTransferDetail::kLocalValueMetaFlags);
    transfer.Transfer(m_LocalScale, "m_LocalScale", TransformTransferDetail::kLocalValueMetaFlags);
    // The links follow the game-object reference's rule: option bit 1 leaves
    // them out of the stream, but the remapping pass always visits them.
    if (transfer.IsRemapPPtrTransfer() || (transfer.GetFlags() & kSkipGameObjectReference) == 0)
    {
        transfer.Transfer(m_Children, "m_Children", TransformTransferDetail::kChildrenMetaFlags);
        transfer.Transfer(m_Father, "m_Father", TransformTransferDetail::kFatherMetaFlags);
    }
    RecalculateTransformType();
}
