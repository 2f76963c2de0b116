// Hand-written internal calls of TorvuEngine.Matrix4x4 and TorvuEngine.Bounds.

#include "Runtime/Export/Generated/Math.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// The inversion routine may scribble on its output when it gives up, so it
// works on scratch storage and the caller's matrix changes only on success.
bool InvertInto(const Matrix4x4f& m, Matrix4x4f& out)
{
    Matrix4x4f scratch;
    if (!InvertMatrix4x4_Full(m.GetPtr(), scratch.GetPtr()))
        return false;
    out = scratch;
    return true;
}
} // namespace

Matrix4x4f Matrix4x4_CUSTOM_Inverse(const Matrix4x4f& m)
{
    // A singular matrix has no inverse; it then comes back as it went in.
    Matrix4x4f result = m;
    InvertInto(m, result);
    return result;
}

ScriptingBoolResult Matrix4x4_CUSTOM_Invert(const Matrix4x4f& inMatrix, Matrix4x4f* dest)
{
    return InvertInto(inMatrix, *dest) ? 1 : 0;
}

Matrix4x4f Matrix4x4_CUSTOM_Transpose(const Matrix4x4f& m)
{
    Matrix4x4f result = m;
    result.Transpose();
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_TRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f result;
    result.SetTRS(pos, q, s);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetOrtho(left, right, bottom, top, zNear, zFar);
    return result;
}

Matrix4x4f Matrix4x4_CUSTOM_Perspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f result;
    result.SetPerspective(fov, aspect, zNear, zFar);
    return result;
}
