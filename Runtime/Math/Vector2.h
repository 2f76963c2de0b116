/*
 * Provides a two-float vector with its arithmetic as small inline functions. Compound operators
 * change the vector in place, while the free operators build new values. The length functions rest
 * on Dot, and the normalising ones on Magnitude. Equality is exact; CompareApproximately is the
 * tolerant test.
 */
#pragma once

#include <cmath>
#include <limits>

struct Vector2f
{
    float x, y;

    constexpr Vector2f()
        : x(0.0F)
        , y(0.0F)
    {
    }
    constexpr Vector2f(float inX, float inY)
        : x(inX)
        , y(inY)
    {
    }
    // Reads two consecutive floats, so array must point to at least that many.
    explicit Vector2f(const float* array)
        : x(array[0])
        , y(array[1])
    {
    }

    void Set(float inX, float inY)
    {
        x = inX;
        y = inY;
    }

    float* GetPtr() { return &x; }
    const float* GetPtr() const { return &x; }
    // No range check: i must be 0 or 1, and y must directly follow x in the struct.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    bool operator==(const Vector2f& v) const { return x == v.x && y == v.y; }
    bool operator!=(const Vector2f& v) const { return x != v.x || y != v.y; }

    Vector2f& operator+=(const Vector2f& v)
    {
        x += v.x;
        y += v.y;
        return *this;
    }
    Vector2f& operator-=(const Vector2f& v)
    {
        x -= v.x;
        y -= v.y;
        return *this;
    }
    Vector2f& operator*=(float s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // s is a copy, so v /= v.x divides both components by the original x. Zero is not checked for.
    Vector2f& operator/=(float s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    Vector2f operator-() const { return Vector2f(-x, -y); }

    static constexpr float epsilon = 0.00001F;
    static constexpr float infinity = std::numeric_limits<float>::infinity();
    // Declared here and defined in the .cpp: the struct is still incomplete at this point, so its
    // own type cannot be a constexpr member.
    static const Vector2f infinityVec;
    static const Vector2f zero;
    static const Vector2f xAxis;
    static const Vector2f yAxis;
};

inline Vector2f operator+(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x + b.x, a.y + b.y);
}
inline Vector2f operator-(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x - b.x, a.y - b.y);
}
inline Vector2f operator*(const Vector2f& v, float s)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator*(float s, const Vector2f& v)
{
    return Vector2f(v.x * s, v.y * s);
}
inline Vector2f operator/(const Vector2f& v, float s)
{
    return Vector2f(v.x / s, v.y / s);
}

inline Vector2f Scale(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(a.x * b.x, a.y * b.y);
}
inline float Dot(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.x + a.y * b.y;
}
inline float SqrMagnitude(const Vector2f& v)
{
    return Dot(v, v);
}
inline float Magnitude(const Vector2f& v)
{
    return std::sqrt(Dot(v, v));
}

// Needs a non-zero vector, since the length is divided by unchecked; NormalizeSafe handles the
// rest.
inline Vector2f Normalize(const Vector2f& v)
{
    return v / Magnitude(v);
}
inline Vector2f NormalizeSafe(const Vector2f& v)
{
    float mag = Magnitude(v);
    // Lengths up to epsilon give the zero vector, not a unit one, so callers must allow for both.
    if (mag > Vector2f::epsilon)
        return v / mag;
    return Vector2f(0.0F, 0.0F);
}

// Where the components are equal the first argument's value stands.
inline Vector2f min(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(b.x < a.x ? b.x : a.x, b.y < a.y ? b.y : a.y);
}
inline Vector2f max(const Vector2f& a, const Vector2f& b)
{
    return Vector2f(b.x > a.x ? b.x : a.x, b.y > a.y ? b.y : a.y);
}

// t is not clamped: 0 gives from, 1 gives to, and values outside that range extrapolate.
inline Vector2f Lerp(const Vector2f& from, const Vector2f& to, float t)
{
    return from * (1.0F - t) + to * t;
}

inline bool CompareApproximately(const Vector2f& a, const Vector2f& b, float maxDist = 0.00001F)
{
    // Compares squares to avoid a square root. The test is strict, so a maxDist of 0 rejects even
    // equal vectors.
    return SqrMagnitude(b - a) < maxDist * maxDist;
}
