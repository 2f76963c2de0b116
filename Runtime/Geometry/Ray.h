#pragma once

#include "Runtime/Math/Vector3.h"

// The direction need not be unit length for the intersection tests; distances
// they report are then in units of the direction's length.
class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() {}
    Ray(const Vector3f& origin, const Vector3f& direction)
        : m_Origin(origin)
        , m_Direction(direction)
    {
    }

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }
    void SetOrigin(const Vector3f& origin) { m_Origin = origin; }
    void SetDirection(const Vector3f& direction) { m_Direction = direction; }

    Vector3f GetPoint(float t) const { return m_Origin + m_Direction * t; }
};
