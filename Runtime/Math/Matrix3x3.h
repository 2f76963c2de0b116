#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// Column-major 3x3 matrix: element (row, col) lives at m_Data[col * 3 + row],
// and vectors are multiplied as columns from the right (M·v).
class Matrix3x3f
{
public:
    float m_Data[9];

    constexpr Matrix3x3f()
        : m_Data{1.0F, 0.0F, 0.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 1.0F}
    {
    }
    // Arguments are given row by row, as the matrix is written on paper.
    constexpr Matrix3x3f(float m00, float m01, float m02, float m10, float m11, float m12, float m20, float m21,
                         float m22)
        : m_Data{m00, m10, m20, m01, m11, m21, m02, m12, m22}
    {
    }
    // Takes the upper-left 3x3 block.
    explicit Matrix3x3f(const Matrix4x4f& m);

    float& Get(int row, int column) { return m_Data[row + column * 3]; }
    const float& Get(int row, int column) const { return m_Data[row + column * 3]; }
    float& operator[](int index) { return m_Data[index]; }
    const float& operator[](int index) const { return m_Data[index]; }
    float* GetPtr() { return m_Data; }
    const float* GetPtr() const { return m_Data; }

    Vector3f GetColumn(int col) const { return Vector3f(Get(0, col), Get(1, col), Get(2, col)); }
    Vector3f GetRow(int row) const { return Vector3f(Get(row, 0), Get(row, 1), Get(row, 2)); }

    Matrix3x3f& SetIdentity();
    Matrix3x3f& SetZero();

    // this = this × other
    Matrix3x3f& operator*=(const Matrix3x3f& other);
    Matrix3x3f& operator*=(float f);

    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[3] * v.y + m_Data[6] * v.z,
                        m_Data[1] * v.x + m_Data[4] * v.y + m_Data[7] * v.z,
                        m_Data[2] * v.x + m_Data[5] * v.y + m_Data[8] * v.z);
    }
    Vector3f MultiplyPoint3(const Vector3f& v) const { return MultiplyVector3(v); }

    Matrix3x3f& Transpose();
    // Returns false for a singular matrix, which is then left all zeros.
    bool Invert();
    // Inverts (ignoring failure) and transposes: the matrix that carries normals.
    void InvertTranspose();

    Matrix3x3f& SetScale(const Vector3f& scale);
    // x, y, z become the columns.
    Matrix3x3f& SetOrthoNormalBasis(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // x, y, z become the rows.
    Matrix3x3f& SetOrthoNormalBasisInverse(const Vector3f& inX, const Vector3f& inY, const Vector3f& inZ);
    // Right-handed rotation by angle (radians) about the unit vector axis.
    Matrix3x3f& SetAxisAngle(const Vector3f& axis, float angle);
    // Rotation that turns the unit vector from onto the unit vector to.
    Matrix3x3f& SetFromToRotation(const Vector3f& from, const Vector3f& to);

    static const Matrix3x3f identity;
    static const Matrix3x3f zero;
};

Matrix3x3f operator*(const Matrix3x3f& lhs, const Matrix3x3f& rhs);

// Rotation about a unit axis, written column-major into out[9].
void GetRotMatrixNormVec(float* out, const float* inVec, float radians);

// Rotation that turns the unit vector from onto the unit vector to, written row-major.
void fromToRotation(const float from[3], const float to[3], float mtx[3][3]);

// Builds the rotation whose z axis looks along view with y as close to up as possible.
// Returns false, leaving m untouched, where view is zero or parallel to up.
bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f* m);

// Euler angles (radians, R = Ry·Rx·Rz) of a rotation matrix, folded into about [0, 2π).
// Returns false at gimbal lock, where the roll is folded into the yaw.
bool MatrixToEuler(const Matrix3x3f& matrix, Vector3f& v);
