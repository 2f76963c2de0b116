// Hand-written internal calls of TorvuEngine.Transform.

#include "Runtime/Export/Generated/BaseClass.h"

#include <string>

#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"

MonoObject* Transform_CUSTOM_GetChild(Reference<Transform> self, int index)
{
    Transform* transform = self.GetReference();
    if (index < 0 || index >= transform->GetChildrenCount())
        RaiseMonoException("Transform child out of bounds");
    // Resolving the link may load the child; one that cannot be found comes
    // back as null rather than as a reference to nothing.
    Transform* child = transform->GetChildrenInternal()[index];
    return ObjectToMonoObjectImpl(child);
}

void Transform_CUSTOM_DetachChildren(Reference<Transform> self)
{
    Transform* transform = self.GetReference();
    // Each detached child leaves the list, so the next one moves up to the same
    // index. A link that no longer resolves, or a child the engine refuses to
    // move (one that belongs to a prefab), would stay there forever: step over
    // it instead of spinning.
    int index = 0;
    while (index < transform->GetChildrenCount())
    {
        Transform* child = transform->GetChildrenInternal()[index];
        if (child == nullptr || !child->SetParent(nullptr, Transform::kWorldPositionStays))
            index++;
    }
}

MonoObject* Transform_CUSTOM_Find(Reference<Transform> self, MonoString* name)
{
    Transform* transform = self.GetReference();
    const std::string path = MonoStringToCpp(name);
    return ObjectToMonoObjectImpl(FindRelativeTransformWithPath(*transform, path.c_str()));
}

void Transform_CUSTOM_LookAt(Reference<Transform> self, const Vector3f& worldPosition, const Vector3f& worldUp)
{
    Transform* transform = self.GetReference();
    const Vector3f direction = worldPosition - transform->GetPosition();

    Quaternionf rotation = Quaternionf::identity();
    if (LookRotationToQuaternion(direction, worldUp, &rotation))
    {
        transform->SetRotationSafe(rotation);
        return;
    }

    // No up can be honoured (the direction is zero or runs along it): take the
    // shortest arc from +z, or keep the rotation when there is no direction.
    const float length = Magnitude(direction);
    if (!(length > Vector3f::epsilon))
        return;
    Matrix3x3f arc;
    arc.SetFromToRotation(Vector3f::zAxis, direction / length);
    MatrixToQuaternion(arc, rotation);
    transform->SetRotationSafe(rotation);
}
