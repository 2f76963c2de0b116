#pragma once

// The kit's vectors, rotations, poses, bounds and query primitives.

struct NxVec3
{
    float x, y, z;

    NxVec3()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
    {
    }
    NxVec3(float x_, float y_, float z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }

    NxVec3 operator+(const NxVec3& v) const { return NxVec3(x + v.x, y + v.y, z + v.z); }
    NxVec3 operator-(const NxVec3& v) const { return NxVec3(x - v.x, y - v.y, z - v.z); }
    NxVec3 operator-() const { return NxVec3(-x, -y, -z); }
    NxVec3 operator*(float s) const { return NxVec3(x * s, y * s, z * s); }
    NxVec3& operator+=(const NxVec3& v)
    {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    float dot(const NxVec3& v) const { return x * v.x + y * v.y + z * v.z; }
    NxVec3 cross(const NxVec3& v) const { return NxVec3(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x); }
    float magnitudeSquared() const { return dot(*this); }
    float magnitude() const;
    bool isFinite() const;
};

// x, y, z, w with w the scalar part.
struct NxQuat
{
    float x, y, z, w;

    NxQuat()
        : x(0.0F)
        , y(0.0F)
        , z(0.0F)
        , w(1.0F)
    {
    }
    NxQuat(float x_, float y_, float z_, float w_)
        : x(x_)
        , y(y_)
        , z(z_)
        , w(w_)
    {
    }
    bool isFinite() const;
};

// A rotation matrix, row-major: m[row][column].
struct NxMat33
{
    float m[3][3];

    NxMat33() { id(); }
    void id();
    void fromQuat(const NxQuat& q);
    void toQuat(NxQuat& q) const;
    // Reads the upper-left 3x3 of a column-major 4x4 matrix (16 floats).
    void setColumnMajorStride4(const float* columnMajor);
    void getColumnMajorStride4(float* columnMajor) const;
    NxVec3 operator*(const NxVec3& v) const;
    NxMat33 operator*(const NxMat33& o) const;
    NxMat33 transposed() const;
    bool isFinite() const;
};

// A rigid pose: rotation M, then translation t.
struct NxMat34
{
    NxMat33 M;
    NxVec3 t;

    NxMat34() {}
    NxMat34(const NxMat33& rotation, const NxVec3& translation)
        : M(rotation)
        , t(translation)
    {
    }
    void id()
    {
        M.id();
        t = NxVec3();
    }
    NxVec3 operator*(const NxVec3& v) const { return M * v + t; }
    NxMat34 operator*(const NxMat34& o) const { return NxMat34(M * o.M, M * o.t + t); }
    // The inverse of a rigid pose.
    NxMat34 inverseRT() const;
    bool isFinite() const { return M.isFinite() && t.isFinite(); }
};

struct NxBounds3
{
    NxVec3 min, max;

    // Empty: min at the largest float, max at its negative.
    void setEmpty();
    bool isEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void include(const NxVec3& point);
};

struct NxRay
{
    NxVec3 orig;
    NxVec3 dir; // unit length
};

struct NxSphere
{
    NxVec3 center;
    float radius = 0.0F;
};

struct NxCapsule
{
    NxVec3 p0, p1; // the segment between the cap centres
    float radius = 0.0F;
};
