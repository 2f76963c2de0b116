#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"

struct Quaternionf;

// Column-major 4x4 matrix: element (row, col) lives at m_Data[col * 4 + row] and the
// translation sits in m_Data[12..14]. Vectors are columns multiplied from the right,
// so a product A × B applies B first.
class Matrix4x4f
{
public:
    float m_Data[16];

    constexpr Matrix4x4f()
        : m_Data{1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F}
    {
    }
    // Arguments are given row by row, as the matrix is written on paper.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }
    // Column-major array of 16 floats.
    explicit Matrix4x4f(const float data[16]);
    // The 3x3 block, no translation, fourth row (0, 0, 0, 1).
    explicit Matrix4x4f(const Matrix3x3f& other);

    float& Get(int row, int column) { return m_Data[row + column * 4]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 4]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }
    void SetPosition(const Vector3f& v)
    {
        m_Data[12] = v.x;
        m_Data[13] = v.y;
        m_Data[14] = v.z;
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetZero();

    // this = this × other; safe when other is this.
    Matrix4x4f& operator*=(const Matrix4x4f& other);

    // M·(p, 1) without the division by w.
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }
    // M·(p, 1) divided by its w; false with out = (0, 0, 0) when |w| is at
    // most 1e-7 (a point on the eye plane of a projection). p and out may be
    // the same vector.
    bool PerspectiveMultiplyPoint3(const Vector3f& p, Vector3f& out) const;
    // Only valid for rigid (rotation and translation) matrices: uses the transpose as inverse.
    Vector3f InverseMultiplyPoint3Affine(const Vector3f& p) const;
    Vector3f InverseMultiplyVector3Affine(const Vector3f& v) const;

    Matrix4x4f& Transpose();
    // General inverse; returns false and leaves all zeros for a singular matrix.
    bool Invert_Full();

    Matrix4x4f& SetScale(const Vector3f& scale);
    Matrix4x4f& SetTranslate(const Vector3f& t);
    // this = this × scale(s)
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this × translation(t)
    Matrix4x4f& Translate(const Vector3f& t);

    Matrix4x4f& SetTR(const Vector3f& pos, const Quaternionf& q);
    // T·R·S
    Matrix4x4f& SetTRS(const Vector3f& pos, const Quaternionf& q, const Vector3f& s);
    // Inverse of SetTR(pos, q).
    Matrix4x4f& SetTRInverse(const Vector3f& pos, const Quaternionf& q);
    Matrix4x4f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);

    // fovY in degrees; right-handed view space looking down -z, clip z in [-w, w].
    Matrix4x4f& SetPerspective(float fovY, float aspect, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);

    bool IsIdentity(float epsilon = Vector3f::epsilon) const;

    static const Matrix4x4f identity;
};

Matrix4x4f operator*(const Matrix4x4f& lhs, const Matrix4x4f& rhs);
// res = lhs × rhs on column-major arrays of 16 floats; res must not alias lhs or rhs.
void MultiplyMatrices4x4(const float* lhs, const float* rhs, float* res);

// MultiplyPoint3 on each of count points.
void TransformPoints3x4(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);
// The upper 3x3 block only, on each of count vectors.
void TransformPoints3x3(const Matrix4x4f& matrix, const Vector3f* in, Vector3f* out, int count);

// Gauss-Jordan inverse with partial pivoting; works for projective matrices.
// On a singular input all 16 outputs are 0 and the result is false. in and out may alias.
bool InvertMatrix4x4_Full(const float* in, float* out);
// Inverse of an affine matrix (fourth row (0, 0, 0, 1)); the output's fourth row is
// (0, 0, 0, 1). On a (near) singular 3x3 block all 16 outputs are 0 and the result is false.
bool InvertMatrix4x4_General3D(const float* in, float* out);
