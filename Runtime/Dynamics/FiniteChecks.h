#pragma once

// Checks of values from outside before they reach the physics kit: Bullet
// turns a single infinite or nan input into a non-finite world, so each
// setter refuses such a value with one error and changes nothing.

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/LogAssert.h"

class Object;

// The error logged for a refused value.
extern const char* const kInvalidPhysicsParameterError; // "Invalid parameter because it was infinity or nan."

inline bool IsFiniteQuaternion(const Quaternionf& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

inline bool IsFiniteMatrix(const Matrix4x4f& m)
{
    for (int i = 0; i < 16; i++)
        if (!std::isfinite(m.m_Data[i]))
            return false;
    return true;
}

// Logs the error (with `context`) unless `finite`; returns `finite`.
inline bool CheckFinite(bool finite, const Object* context)
{
    if (!finite)
        ErrorStringObject(kInvalidPhysicsParameterError, context);
    return finite;
}

inline bool CheckFinite(float value, const Object* context)
{
    return CheckFinite(static_cast<bool>(std::isfinite(value)), context);
}

inline bool CheckFinite(const Vector3f& value, const Object* context)
{
    return CheckFinite(IsFinite(value), context);
}

inline bool CheckFinite(const Quaternionf& value, const Object* context)
{
    return CheckFinite(IsFiniteQuaternion(value), context);
}
