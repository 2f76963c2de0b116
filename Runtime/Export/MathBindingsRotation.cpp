// Hand-written internal calls of TorvuEngine.Quaternion. Angles arrive in
// radians, except AngleAxis, whose degrees come straight from scripts.

#include "Runtime/Export/Generated/Math.h"

#include <cmath>

#include "Runtime/Export/MathBindingsShared.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
} // namespace

// The axis is scaled by sin / length in one step rather than normalised first,
// so scripts get the same bits for the same input on every platform.
Quaternionf ScriptAxisAngleToQuaternion(const Vector3f& axis, float radians)
{
    const float length = std::sqrt(SqrMagnitude(axis));
    if (length > 0.000001F)
    {
        const float half = radians * 0.5F;
        const float w = std::cos(half);
        const float s = std::sin(half) / length;
        return Quaternionf(axis.x * s, axis.y * s, axis.z * s, w);
    }
    return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
}

Quaternionf Quaternion_CUSTOM_AngleAxis(float angle, const Vector3f& axis)
{
    const float radians = angle / 360.0F * 2.0F * 3.1415927F;
    return ScriptAxisAngleToQuaternion(axis, radians);
}

Quaternionf Quaternion_CUSTOM_LookRotation(const Vector3f& forward, const Vector3f& upwards)
{
    Quaternionf result(0.0F, 0.0F, 0.0F, 1.0F);
    if (LookRotationToQuaternion(forward, upwards, &result))
        return result;

    // Up is unusable (zero or along forward): any rotation that turns +z onto
    // forward will do.
    const float length = Magnitude(forward);
    if (length > Vector3f::epsilon)
    {
        Matrix3x3f rotation;
        rotation.SetFromToRotation(Vector3f::zAxis, forward / length);
        MatrixToQuaternion(rotation, result);
        return result;
    }

    WarningString("Look rotation viewing vector is zero");
    return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
}

Quaternionf Quaternion_CUSTOM_Inverse(const Quaternionf& rotation)
{
    // The conjugate: scripts only invert unit rotations, so no division by the norm.
    return Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w);
}
