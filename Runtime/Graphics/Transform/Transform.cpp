/*
 * Keeps each object's position, rotation and scale relative to its father, and derives world
 * values by walking the father chain. Local values are the only source of truth: world setters
 * convert into the father's space first. Every change raises one shared generation counter, which
 * puts all kept world matrices out of date, and UpdateWorldMatrix rebuilds them on demand from the
 * top down. Notifying setters then mark the object dirty and send the change to its listeners and
 * all descendants. Father and child links are stored on both sides, so SetParent, the destructor
 * and CheckConsistency must keep them in step.
 */
#include "Runtime/Graphics/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"

// The int it carries is the change mask that SendTransformChanged puts into the message data.
MessageIdentifier kTransformChanged("OnTransformChanged", MessageIdentifier::kNoOptions, GetTypeIdentity<int>());

namespace
{
// Scale components closer than this count as equal; tighter than
// Vector3f::epsilon so that deliberate tiny scales are still seen as scaled.
const float kTransformTypeEpsilon = 0.000001F;

bool IsFiniteFloat(float f)
{
    return std::isfinite(f);
}

void ZeroIfNotFinite(float& f)
{
    if (!IsFiniteFloat(f))
        f = 0.0F;
}

// Raised by every change of any transform; a kept world matrix stamped with an
// older value is out of date. Kept matrices start out stamped 0.
uint64_t gWorldGeneration = 1;

Matrix3x3f RotationAndScaleMatrix(const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix3x3f rotationMatrix;
    QuaternionToMatrix(rotation, rotationMatrix);
    Matrix3x3f scaleMatrix;
    scaleMatrix.SetScale(scale);
    // The scale is applied first, along the unrotated axes, and the rotation after it.
    return rotationMatrix * scaleMatrix;
}
} // namespace

Transform::Transform(ObjectCreationMode mode)
    : Torvu::Component(mode)
    , m_LocalRotation(Quaternionf::identity())
    , m_LocalPosition(0.0F, 0.0F, 0.0F)
    , m_LocalScale(1.0F, 1.0F, 1.0F)
    , m_TransformType(kNoScaleTransform)
{
}

Transform::~Transform()
{
    // While a loaded file still owns this transform, its children and its
    // father are objects of the same file and are unloaded on their own.
    if (!IsPersistent())
    {
        // Works from the back of the list, and each round must remove at least the last entry,
        // either through the child's own destructor or by the pop below.
        while (!m_Children.empty())
        {
            // Resolve first: an entry that cannot be loaded turns into null.
            Transform* child = m_Children.back();
            const uintptr_t entryWord = m_Children.back().GetTargetWordInternal();
            int childID = 0;
            if (child != nullptr)
            {
                // The ID is noted now because the child pointer may be dangling after
                // DestroyObject; afterwards the child is looked up by ID only.
                childID = child->GetInstanceID();
                Torvu::GameObject* childGameObject = child->GetGameObjectPtr();
                DestroyObject(childGameObject != nullptr ? static_cast<Object*>(childGameObject) : child);
            }
            // A child normally unlinks itself while it is destroyed. One that
            // could not be loaded, or that survived (its game object still
            // belongs to a file), is unlinked here, or this loop would never end.
            if (!m_Children.empty() && m_Children.back().GetTargetWordInternal() == entryWord)
                m_Children.pop_back();
            if (childID != 0)
            {
                // The survivor's father link is compared as a raw word, so nothing is loaded or
                // dereferenced. Clearing it keeps the child from following a pointer to this
                // transform once it is freed.
                Transform* survivor = static_cast<Transform*>(Object::IDToPointer(childID));
                if (survivor != nullptr &&
                    survivor->m_Father.GetTargetWordInternal() == reinterpret_cast<uintptr_t>(this))
                {
                    survivor->m_Father = nullptr;
                    WorldChanged();
                }
            }
        }
        // Last, so that the father's list holds no entry for freed memory.
        RemoveFromParent();
    }
}

void Transform::WorldChanged()
{
    // One increment outdates the kept matrices of all transforms at once, so no setter has to
    // visit its descendants just to mark them.
    gWorldGeneration++;
}

void Transform::Reset()
{
    // Restores the local pose only; father and children stay linked, and no change message is sent
    // from here.
    Super::Reset();
    WorldChanged();
    m_LocalRotation = Quaternionf::identity();
    m_LocalPosition = Vector3f(0.0F, 0.0F, 0.0F);
    m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
    m_TransformType = kNoScaleTransform;
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Data read from a file already has its type; listeners learn of loaded
    // poses when their game object activates.
    if ((mode & kDidLoadFromDisk) != 0)
        return;
    // The type must be right before listeners are told, since they may ask for the world matrix at
    // once and it is built according to the type.
    RecalculateTransformType();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::Activate()
{
    Super::Activate();
    SendTransformChanged(kPositionRotationAndScaleChanged);
}

int Transform::CalculateSupportedMessages()
{
    Torvu::GameObject* go = GetGameObjectPtr();
    // This is the bit SendTransformChanged looks for on the game object, so objects without a
    // listener skip the message.
    if (go != nullptr && go->WillHandleMessage(kTransformChanged))
        return Torvu::kTransformChangedMessage;
    return 0;
}

void Transform::RecalculateTransformType()
{
    // Called after the local values were read or written directly.
    WorldChanged();
    // A scale of (2, 2, 2) is uniform, and (-1, -1, -1) is uniform with the odd-negative flag.
    // (-1, -1, 1) is flagged too, although two mirrors cancel out: the flag here means that some
    // axis is negative, and UpdateWorldMatrix counts the signs later.
    const float x = m_LocalScale.x;
    const float y = m_LocalScale.y;
    const float z = m_LocalScale.z;
    // NaN fails every comparison and so lands on non-uniform.
    if (std::fabs(x - y) < kTransformTypeEpsilon && std::fabs(y - z) < kTransformTypeEpsilon)
    {
        if (std::fabs(x - 1.0F) < kTransformTypeEpsilon)
            m_TransformType = kNoScaleTransform;
        else if (x < 0.0F)
            m_TransformType = kUniformScaleTransform | kOddNegativeScaleTransform;
        else
            m_TransformType = kUniformScaleTransform;
    }
    else if (x < 0.0F || y < 0.0F || z < 0.0F)
        m_TransformType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
    else
        m_TransformType = kNonUniformScaleTransform;
}

void Transform::SetDirtyAndSendTransformChanged(int mask)
{
    // SendTransformChanged also raises the generation, so setters that end here need not call
    // WorldChanged themselves.
    SetDirty();
    SendTransformChanged(mask);
}

// ---------------------------------------------------------------------------
// Local values

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SetDirtyAndSendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    m_LocalRotation = NormalizeSafe(rotation);
    SetDirtyAndSendTransformChanged(kRotationChanged);
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    // Must come between the assignment and the message, or listeners would get a matrix built for
    // the old kind of scale.
    RecalculateTransformType();
    SetDirtyAndSendTransformChanged(kPositionRotationAndScaleChanged);
}

// ---------------------------------------------------------------------------
// World values

Vector3f Transform::GetPosition() const
{
    // Each ancestor scales, then rotates, then moves the point. A local (1, 0, 0) under a father
    // at (5, 0, 0) with scale 2 and no rotation gives (7, 0, 0). The transform's own rotation and
    // scale play no part.
    Vector3f position = m_LocalPosition;
    for (Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        position = ancestor->m_LocalRotation * Scale(position, ancestor->m_LocalScale) + ancestor->m_LocalPosition;
    return position;
}

Quaternionf Transform::GetRotation() const
{
    // Ancestors multiply from the left, so the transform's own rotation acts first. Scales are
    // ignored, mirroring ones included.
    Quaternionf rotation = m_LocalRotation;
    for (Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
        rotation = ancestor->m_LocalRotation * rotation;
    return rotation;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    // Position and rotation are gathered in one walk with the same steps as GetPosition and
    // GetRotation; change all three together.
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    for (Transform* ancestor = m_Father; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        position = ancestor->m_LocalRotation * Scale(position, ancestor->m_LocalScale) + ancestor->m_LocalPosition;
        rotation = ancestor->m_LocalRotation * rotation;
    }
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f local = RotationAndScaleMatrix(m_LocalRotation, m_LocalScale);
    Transform* father = m_Father;
    if (father == nullptr)
        return local;
    // Each level's scale sits between two rotations, so the result can contain skew that no single
    // rotation and scale can express.
    return father->GetWorldRotationAndScale() * local;
}

Matrix3x3f Transform::GetWorldScale() const
{
    // Taking the world rotation off from the left leaves scale and skew. The conjugate undoes a
    // rotation only if the quaternion has unit length.
    Matrix3x3f inverseRotation;
    QuaternionToMatrix(Conjugate(GetRotation()), inverseRotation);
    return inverseRotation * GetWorldRotationAndScale();
}

Vector3f Transform::GetWorldScaleLossy() const
{
    // Only the diagonal is kept. With a father scaled (2, 1, 1) and a child turned 45 degrees
    // about z, it reads (1.5, 1.5, 1), and the off-diagonal -0.5 is dropped.
    Matrix3x3f worldScale = GetWorldScale();
    return Vector3f(worldScale.Get(0, 0), worldScale.Get(1, 1), worldScale.Get(2, 2));
}

void Transform::SetPosition(const Vector3f& position)
{
    SetPositionWithoutNotification(position);
    SetDirtyAndSendTransformChanged(kPositionChanged);
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    // Needed here because no message follows to raise the generation. Callers of the silent
    // setters must mark the object dirty and notify by themselves.
    WorldChanged();
    Transform* father = m_Father;
    m_LocalPosition = father != nullptr ? father->InverseTransformPoint(position) : position;
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    Transform* father = m_Father;
    // Removes the father's world rotation from the left, the inverse of how GetRotation adds it.
    // The result is stored as it comes; SetRotationSafe normalizes it.
    m_LocalRotation = father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation;
    SetDirtyAndSendTransformChanged(kRotationChanged);
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    Transform* father = m_Father;
    m_LocalRotation = NormalizeSafe(father != nullptr ? Conjugate(father->GetRotation()) * rotation : rotation);
    SetDirtyAndSendTransformChanged(kRotationChanged);
}

void Transform::SetPositionAndRotationSafe(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationSafeWithoutNotification(position, rotation);
    SetDirtyAndSendTransformChanged(kPositionAndRotationChanged);
}

void Transform::SetPositionAndRotationSafeWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    // As in SetPositionWithoutNotification, nothing later in this method would put the kept
    // matrices out of date.
    WorldChanged();
    Transform* father = m_Father;
    if (father != nullptr)
    {
        m_LocalPosition = father->InverseTransformPoint(position);
        m_LocalRotation = NormalizeSafe(Conjugate(father->GetRotation()) * rotation);
    }
    else
    {
        m_LocalPosition = position;
        m_LocalRotation = NormalizeSafe(rotation);
    }
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    // GetWorldRotationAndScale reads the local values and not the kept matrix, so the temporary
    // unit scale takes effect at once.
    m_LocalScale = Vector3f(1.0F, 1.0F, 1.0F);
    // With a unit local scale this is the father's world matrix times the local rotation.
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    // Only the scale is solved for, so the local rotation must already be final. Under an
    // unrotated father of scale 2, a wanted world scale of 6 gives a local 3. Off-diagonal skew is
    // lost.
    Matrix3x3f localScale = inverse * worldRotationAndScale;
    m_LocalScale = Vector3f(localScale.Get(0, 0), localScale.Get(1, 1), localScale.Get(2, 2));
    RecalculateTransformType();
    SetDirtyAndSendTransformChanged(kPositionRotationAndScaleChanged);
}

void Transform::RotateAroundLocal(const Vector3f& axis, float angle)
{
    // Multiplying from the left turns about an axis given in the father's space. The axis is used
    // as it is; only the quaternion product is normalized.
    m_LocalRotation = Normalize(AxisAngleToQuaternion(axis, angle) * m_LocalRotation);
    SetDirtyAndSendTransformChanged(kRotationChanged);
}

void Transform::RotateAroundLocalSafe(const Vector3f& axis, float angle)
{
    // The squared length is compared, and an axis too short to give a direction leaves the
    // rotation alone and sends no message.
    if (SqrMagnitude(axis) > Vector3f::epsilon)
        RotateAroundLocal(Normalize(axis), angle);
}

void Transform::RotateAroundSafe(const Vector3f& worldAxis, float angle)
{
    // The world axis is brought into this transform's own space, which is why the new rotation is
    // multiplied from the right, unlike in RotateAroundLocal.
    Vector3f localAxis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(localAxis) <= Vector3f::epsilon)
        return;
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleToQuaternion(Normalize(localAxis), angle));
    SetDirtyAndSendTransformChanged(kRotationChanged);
}

// ---------------------------------------------------------------------------
// Matrices

Matrix4x4f Transform::GetLocalToWorldMatrix() const
{
    Matrix4x4f matrix;
    CalculateTransformMatrix(matrix);
    return matrix;
}

TransformType Transform::CalculateTransformMatrix(Matrix4x4f& matrix) const
{
    // The kept matrix counts only if no transform anywhere has changed since it was built. A const
    // call may therefore write the kept matrix, type and stamp.
    if (m_WorldStamp != gWorldGeneration)
        UpdateWorldMatrix();
    matrix = m_WorldMatrix;
    return static_cast<TransformType>(m_WorldType);
}

namespace
{
// The transforms of one walk up the hierarchy, kept in place for the depths
// scenes have, so that recomputing a moved transform allocates nothing.
class TransformChain
{
public:
    void clear()
    {
        m_Size = 0;
        m_Overflow.clear();
    }
    size_t size() const { return m_Size; }
    void push_back(const Transform* transform)
    {
        // The first 32 entries stay in the array and the 33rd, index 32, becomes entry 0 of the
        // overflow. Indexing must use the same split.
        if (m_Size < kInPlace)
            m_InPlace[m_Size] = transform;
        else
            m_Overflow.push_back(transform);
        ++m_Size;
    }
    const Transform* operator[](size_t index) const
    {
        return index < kInPlace ? m_InPlace[index] : m_Overflow[index - kInPlace];
    }

private:
    static constexpr size_t kInPlace = 32;
    const Transform* m_InPlace[kInPlace];
    size_t m_Size = 0;
    std::vector<const Transform*> m_Overflow;
};
} // namespace

void Transform::UpdateWorldMatrix() const
{
    // The chain up to the first father whose matrix holds. Following a father
    // may load it, and loading may change the hierarchy: then the chain is
    // collected again. A chain longer than there are objects loops back
    // (damaged data): its top is then taken as a root.
    TransformChain chain;
    uint64_t generation;
    bool loopsBack;
    do
    {
        chain.clear();
        // Read before the walk, so that a change made by loading a father shows up in the
        // comparison at the end of the loop.
        generation = gWorldGeneration;
        loopsBack = false;
        const size_t limit = Object::GetIDToPointerMap().size();
        for (const Transform* node = this; node != nullptr; node = node->m_Father)
        {
            // The father found here is left out of the chain, but its matrix serves as the base
            // for the topmost entry.
            if (node != this && node->m_WorldStamp == generation)
                break;
            if (chain.size() > limit)
            {
                loopsBack = true;
                break;
            }
            chain.push_back(node);
        }
    } while (generation != gWorldGeneration);

    // From the top down, each from its father's, as composing the whole chain
    // would: the same products in the same order.
    for (size_t i = chain.size(); i-- > 0;)
    {
        // The father's matrix is ready by now: it was either built in the previous step or still
        // valid when the walk stopped at it.
        const Transform& node = *chain[i];
        Matrix4x4f matrix;
        const TransformType ownType = node.GetTransformType();
        if (IsScaledTransformType(ownType))
            matrix.SetTRS(node.m_LocalPosition, node.m_LocalRotation, node.m_LocalScale);
        else
            matrix.SetTR(node.m_LocalPosition, node.m_LocalRotation);

        TransformType type = ownType;
        // On a loop the topmost entry still has a father, whose matrix may not be built yet, so it
        // is treated as having none.
        const Transform* father = loopsBack && i + 1 == chain.size() ? nullptr : static_cast<Transform*>(node.m_Father);
        if (father != nullptr)
        {
            type = type | static_cast<TransformType>(father->m_WorldType);
            matrix = father->m_WorldMatrix * matrix;
        }

        // Two mirrored axes make a rotation, not a mirror.
        if (!loopsBack && (type & kOddNegativeScaleTransform) != 0)
        {
            // A father and child both scaled (-1, 1, 1) each carry the flag, but the world scale
            // has no negative axis and the flag is cleared. Loops skip this because
            // GetWorldScaleLossy walks the whole father chain and would never return.
            Vector3f scale = node.GetWorldScaleLossy();
            int negatives = (scale.x < 0.0F ? 1 : 0) + (scale.y < 0.0F ? 1 : 0) + (scale.z < 0.0F ? 1 : 0);
            if (negatives % 2 == 0)
                type = static_cast<TransformType>(type & ~kOddNegativeScaleTransform);
        }
        // The stamp below decides whether this is used again: the generation starts at 1 and only
        // rises, so a stamp of 0 forces a rebuild at the next query.
        node.m_WorldMatrix = matrix;
        node.m_WorldType = static_cast<int8_t>(type);
        // What a loop gave is not kept.
        node.m_WorldStamp = loopsBack ? 0 : generation;
    }
}

Matrix4x4f Transform::GetWorldToLocalMatrix() const
{
    Matrix4x4f matrix;
    // Undoes the local steps in reverse: the father's inverse acts on the point first, then
    // position and rotation are removed, then the scale. Nothing is kept, so each call walks up to
    // the root.
    matrix.SetTRInverse(m_LocalPosition, m_LocalRotation);
    if (IsScaledTransformType(GetTransformType()))
    {
        Matrix4x4f inverseScale;
        inverseScale.SetScale(InverseSafe(m_LocalScale));
        matrix = inverseScale * matrix;
    }
    Transform* father = m_Father;
    if (father != nullptr)
        matrix = matrix * father->GetWorldToLocalMatrix();
    return matrix;
}

Matrix4x4f Transform::GetLocalToWorldMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    // Ancestor scales still count in the position; only the axes are left unscaled.
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTR(position, rotation);
    return matrix;
}

Matrix4x4f Transform::GetWorldToLocalMatrixNoScale() const
{
    Vector3f position;
    Quaternionf rotation;
    GetPositionAndRotation(position, rotation);
    Matrix4x4f matrix;
    matrix.SetTRInverse(position, rotation);
    return matrix;
}

TransformType CalculateScaleOnlyTransform(const Transform& transform, Matrix4x4f& matrix)
{
    Matrix4x4f world;
    TransformType type = transform.CalculateTransformMatrix(world);
    if (!IsScaledTransformType(type))
    {
        matrix.SetIdentity();
        return type;
    }
    // Both matrices share the world position and rotation, so the product leaves scale and skew.
    // The translation should cancel out, and zeroing it removes the rounding residue.
    matrix = transform.GetWorldToLocalMatrixNoScale() * world;
    matrix.Get(0, 3) = 0.0F;
    matrix.Get(1, 3) = 0.0F;
    matrix.Get(2, 3) = 0.0F;
    return type;
}

// ---------------------------------------------------------------------------
// Space conversions

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    // Starts at this transform, so unlike in GetPosition its own scale and rotation apply to the
    // point.
    Vector3f result = point;
    for (const Transform* node = this; node != nullptr; node = node->m_Father)
        result = node->m_LocalRotation * Scale(result, node->m_LocalScale) + node->m_LocalPosition;
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Transform* father = m_Father;
    // Recursion undoes the root first and this transform last. With the father at (5, 0, 0),
    // scaled by 2, its call turns (7, 0, 0) into (1, 0, 0), the reverse of GetPosition's walk.
    Vector3f result = father != nullptr ? father->InverseTransformPoint(point) : point;
    result = Conjugate(m_LocalRotation) * (result - m_LocalPosition);
    if (GetTransformType() != kNoScaleTransform)
        result = Scale(result, InverseSafe(m_LocalScale));
    return result;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    // Uses rotation only, so a direction keeps its length under scaled ancestors.
    return GetRotation() * direction;
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return Conjugate(GetRotation()) * direction;
}

// ---------------------------------------------------------------------------
// Hierarchy

bool Transform::SetParent(Transform* newFather, int options)
{
    // Refuses this transform itself or one of its descendants as father, since the resulting loop
    // would keep every walk up the chain from ending. A null father passes and makes this a root.
    for (Transform* ancestor = newFather; ancestor != nullptr; ancestor = ancestor->m_Father)
    {
        if (ancestor == this)
            return false;
    }

    if (IsDataTemplate() || (newFather != nullptr && newFather->IsDataTemplate()))
    {
        ErrorString(
            "Setting the parent of a transform which resides in a prefab is disabled to prevent data corruption.");
        return false;
    }

    const bool keepWorldPose = (options & kWorldPositionStays) != 0;
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    if (keepWorldPose)
    {
        // Measured while the old father is still linked; after relinking, the same calls would
        // give the new pose.
        GetPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = GetWorldRotationAndScale();
    }

    Transform* oldFather = m_Father;
    if (oldFather != nullptr)
    {
        // Erasing before appending keeps a single entry even if old and new father are the same;
        // the child then moves to the end of the list.
        oldFather->EraseChildEntries(*this);
        oldFather->SetDirty();
    }

    if (newFather != nullptr)
    {
        newFather->m_Children.push_back(ImmediatePtr<Transform>(this));
        newFather->SetDirty();
    }

    m_Father = newFather;
    WorldChanged();

    if (keepWorldPose)
    {
        // Rotation goes before scale because SetWorldRotationAndScale solves against the final
        // local rotation. Each of the three calls sends its own message, so listeners can see
        // poses in between.
        SetRotationSafe(worldRotation);
        SetPosition(worldPosition);
        SetWorldRotationAndScale(worldRotationAndScale);
    }
    else
        SendTransformChanged(kPositionRotationAndScaleChanged);

    SetDirty();
    return true;
}

Transform* Transform::GetRoot() const
{
    const Transform* root = this;
    for (Transform* father = root->m_Father; father != nullptr; father = father->m_Father)
        root = father;
    return const_cast<Transform*>(root);
}

Transform::iterator Transform::Find(const Transform* child)
{
    // Comparing through the pointer resolves each entry it passes, which may load children;
    // EraseChildEntries avoids that.
    for (iterator i = m_Children.begin(); i != m_Children.end(); ++i)
    {
        if (static_cast<Transform*>(*i) == child)
            return i;
    }
    return m_Children.end();
}

void Transform::EraseChildEntries(const Transform& child)
{
    // Stored data may list a child twice; a stale entry left behind would
    // point at freed memory once the child is gone. Unresolved entries are
    // compared by instance ID so that nothing is loaded just to be erased.
    for (size_t i = 0; i < m_Children.size();)
    {
        // After an erase the next entry slides into index i, so i advances only when nothing was
        // removed.
        const ImmediatePtr<Transform>& entry = m_Children[i];
        const bool isChild = entry.IsResolved() ? entry.GetTargetWordInternal() == reinterpret_cast<uintptr_t>(&child)
                                                : entry.GetInstanceID() == child.GetInstanceID();
        if (isChild)
            m_Children.erase(m_Children.begin() + i);
        else
            i++;
    }
}

void Transform::RemoveFromParent()
{
    Transform* father = m_Father;
    if (father == nullptr)
        return;
    // Only the father's side is undone and m_Father stays set, which suits the destructor; a
    // transform that lives on needs its father link cleared too.
    father->EraseChildEntries(*this);
    father->SetDirty();
}

int GetTransformDepth(const Transform& transform)
{
    // A root has depth 0 and its direct children have 1.
    int depth = 0;
    for (Transform* father = transform.GetParent(); father != nullptr; father = father->GetParent())
        depth++;
    return depth;
}

bool IsChildOrSameTransform(const Transform& transform, const Transform& parent)
{
    for (const Transform* node = &transform; node != nullptr; node = node->GetParent())
    {
        if (node == &parent)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Messages

void Transform::SendTransformChanged(int mask)
{
    // Raised before the first listener runs, so that world matrices queried from a listener are
    // rebuilt with the new values.
    WorldChanged();
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && (go->GetSupportedMessages() & Torvu::kTransformChangedMessage) != 0)
    {
        MessageData data;
        data.SetData(mask);
        go->SendMessageAny(kTransformChanged, data);
    }

    // By index: a listener may re-parent or destroy while we walk.
    for (size_t i = 0; i < m_Children.size(); i++)
    {
        Transform* child = m_Children[i];
        // Children always get the position bit as well: turning or scaling a father moves them,
        // even though their local values stay the same. They are visited whether or not this
        // object has a listener.
        if (child != nullptr)
            child->SendTransformChanged(mask | kPositionChanged);
    }
}

void Transform::BroadcastMessageAny(const MessageIdentifier& message, MessageData& data)
{
    Torvu::GameObject* go = GetGameObjectPtr();
    // The father's object hears the message before its children do, and all of them are handed the
    // same data object.
    if (go != nullptr)
        go->SendMessageAny(message, data);
    for (size_t i = 0; i < m_Children.size(); i++)
    {
        Transform* child = m_Children[i];
        if (child != nullptr)
            child->BroadcastMessageAny(message, data);
    }
}

// ---------------------------------------------------------------------------
// Repair after loading

bool Transform::IsFatherChainLoopingBack() const
{
    // Two walkers at different speeds, so a loop elsewhere up the chain ends
    // the walk too. When this transform is on the loop, the fast walker meets
    // it before it laps the slow one.
    const Transform* slow = m_Father;
    const Transform* fast = m_Father;
    // With this -> A -> this, the fast walker reaches this in the first round and the answer is
    // true. With this -> A -> B -> A, both walkers meet at A in the second round and the answer is
    // false, as this is not on that loop.
    while (fast != nullptr)
    {
        if (fast == this)
            return true;
        fast = fast->m_Father;
        if (fast == nullptr)
            return false;
        if (fast == this)
            return true;
        fast = fast->m_Father;
        // Cannot be null here, because the fast walker has already passed this way.
        slow = slow->m_Father;
        if (fast == slow)
            return fast == this;
    }
    return false;
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();

    float* values[] = {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w,
                       &m_LocalPosition.x, &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x,
                       &m_LocalScale.y,    &m_LocalScale.z};
    // Cleaned before the normalization below, where one NaN component would spread to all four.
    for (float* value : values)
        ZeroIfNotFinite(*value);

    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    WorldChanged();

    // Every world query walks the father chain; a loop in stored data would
    // never end.
    if (IsFatherChainLoopingBack())
    {
        ErrorStringObject("CheckConsistency: Transform father chain loops back to itself", this);
        // Cutting this one link opens the loop. The former father may still list this transform;
        // its own check drops that entry.
        m_Father = nullptr;
    }

    // The child's father link is taken as the truth: a father that does not list this transform
    // gets the entry added, and below, listed children that name another father are dropped
    // without being changed.
    Transform* father = m_Father;
    if (father != nullptr && father->Find(this) == father->end())
        father->m_Children.push_back(ImmediatePtr<Transform>(this));

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObject("CheckConsistency: Transform child cant be loaded", this);
            m_Children.erase(m_Children.begin() + i);
        }
        else if (static_cast<Transform*>(child->m_Father) != this)
        {
            m_Children.erase(m_Children.begin() + i);
            ErrorStringObject("CheckConsistency: Transform child has another father", child);
        }
        else
            i++;
    }
}

IMPLEMENT_CLASS(Transform, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Transform)
