/*
 * Checks the 3x3 matrix: its storage, products, rotation and basis builders, inverses, and the
 * free functions that build rotations into it or into plain arrays. Matrices are written in the
 * tests row by row but stored by column, and vectors are columns multiplied from the right.
 * Expected values are worked out by hand, or come from a second route to the same result, such as
 * a quaternion or the hand-written axis rotations.
 */
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Math/MathTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Matrix3x3f, StorageIsColumnMajor)
{
    Matrix3x3f m(1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_EQ(static_cast<float>(r * 3 + c + 1), m.Get(r, c));
            // Compares addresses: Get returns a reference to the stored element, found at column *
            // 3 + row.
            EXPECT_EQ(&m.m_Data[c * 3 + r], &m.Get(r, c));
        }
    }
    // The second stored element is row 1 of column 0, so it is 4 and not 2.
    EXPECT_EQ(4.0F, m[1]);
    EXPECT_EQ(m.GetPtr(), &m[0]);
    EXPECT_EQ(Vector3f(2, 5, 8), m.GetColumn(1));
    EXPECT_EQ(Vector3f(4, 5, 6), m.GetRow(1));

    // M·v with v as a column.
    EXPECT_EQ(Vector3f(14, 32, 50), m.MultiplyVector3(Vector3f(1, 2, 3)));
}

TEST(Matrix3x3f, ProductAppliesRightOperandFirst)
{
    const Matrix3x3f a(1, 2, 0, -1, 3, 1, 2, 0, 4);
    const Matrix3x3f b(0, 1, 5, 2, -2, 1, 3, 1, 1);
    // The first element is row 0 of a times column 0 of b: 1 * 0 + 2 * 2 + 0 * 3 = 4. Small whole
    // numbers are exact in float, hence the tolerance of 0.
    const Matrix3x3f expected(4, -3, 7, 9, -6, -1, 12, 6, 14);
    EXPECT_TRUE(MatrixNear(expected, a * b, 0.0F));

    Matrix3x3f inPlace = a;
    inPlace *= b;
    EXPECT_TRUE(MatrixNear(a * b, inPlace, 0.0F));

    // Applying b and then a to a vector must equal applying the product once.
    Vector3f v(1, -2, 0.5F);
    EXPECT_TRUE(VectorNear(a.MultiplyVector3(b.MultiplyVector3(v)), (a * b).MultiplyVector3(v)));

    // Both operands are the same object here, so the product must not read elements it has already
    // overwritten.
    Matrix3x3f self = a;
    self *= self;
    EXPECT_TRUE(MatrixNear(a * a, self, 0.0F));
}

TEST(Matrix3x3f, AxisAngleIsRightHanded)
{
    const struct
    {
        Vector3f axis;
        float angle;
        Matrix3x3f expected;
    } cases[] = {
        {Vector3f(1, 0, 0), 0.7F, RotationX(0.7F)},
        {Vector3f(0, 1, 0), -1.3F, RotationY(-1.3F)},
        {Vector3f(0, 0, 1), 2.2F, RotationZ(2.2F)},
    };
    for (const auto& c : cases)
    {
        // The expected matrices are written out from sine and cosine, so a wrong sign or a swapped
        // row cannot hide in shared code.
        Matrix3x3f m;
        m.SetAxisAngle(c.axis, c.angle);
        EXPECT_TRUE(MatrixNear(c.expected, m, 1e-6F)) << c.axis;
    }

    // Agrees with the quaternion of the same axis and angle.
    const Vector3f axis = Normalize(Vector3f(1, -2, 0.5F));
    // An axis off the coordinate axes fills all nine elements. It is normalized first, since the
    // rotation needs a unit axis.
    Matrix3x3f m;
    m.SetAxisAngle(axis, 1.1F);
    Matrix3x3f fromQuaternion;
    QuaternionToMatrix(AxisAngleToQuaternion(axis, 1.1F), fromQuaternion);
    EXPECT_TRUE(MatrixNear(fromQuaternion, m, 1e-6F));

    // The plain array version must give the same floats in the same storage order, so the
    // comparison is exact.
    float raw[9];
    GetRotMatrixNormVec(raw, axis.GetPtr(), 1.1F);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m[i], raw[i]);
}

TEST(Matrix3x3f, BasisScaleAndTranspose)
{
    // The vectors are not orthonormal. The setters only place them, so the nine different numbers
    // show where each one lands.
    const Vector3f x(1, 2, 3), y(4, 5, 6), z(7, 8, 9);
    Matrix3x3f m;
    m.SetOrthoNormalBasis(x, y, z);
    EXPECT_EQ(x, m.GetColumn(0));
    EXPECT_EQ(y, m.GetColumn(1));
    EXPECT_EQ(z, m.GetColumn(2));

    // The inverse of an orthonormal basis is its transpose, so the same vectors now go into the
    // rows.
    m.SetOrthoNormalBasisInverse(x, y, z);
    EXPECT_EQ(x, m.GetRow(0));
    EXPECT_EQ(y, m.GetRow(1));
    EXPECT_EQ(z, m.GetRow(2));

    m.Transpose();
    EXPECT_EQ(x, m.GetColumn(0));
    EXPECT_EQ(z, m.GetColumn(2));

    // The matrix is full at this point, so this also checks that the elements off the diagonal are
    // cleared.
    m.SetScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(MatrixNear(Matrix3x3f(2, 0, 0, 0, 3, 0, 0, 0, 4), m, 0.0F));
}

TEST(Matrix3x3f, FromMatrix4x4TakesUpperLeftBlock)
{
    Matrix4x4f m4(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    Matrix3x3f m3(m4);
    // The last column, 4, 8 and 12, and the last row are dropped.
    EXPECT_TRUE(MatrixNear(Matrix3x3f(1, 2, 3, 5, 6, 7, 9, 10, 11), m3, 0.0F));
}

TEST(Matrix3x3f, InvertGivesInverse)
{
    Matrix3x3f rotation;
    rotation.SetAxisAngle(Normalize(Vector3f(1, 2, 3)), 0.8F);
    Matrix3x3f scale;
    scale.SetScale(Vector3f(2, -0.5F, 10));
    // Among these are a mirroring scale, a permutation with zeros on its diagonal, and a matrix
    // whose first element is tiny beside the others.
    const Matrix3x3f cases[] = {
        Matrix3x3f::identity,
        rotation,
        scale,
        rotation * scale,
        Matrix3x3f(0, 1, 0, 0, 0, 1, 1, 0, 0),
        Matrix3x3f(2, -1, 0, -1, 2, -1, 0, -1, 2),
        Matrix3x3f(0.001F, 3, 1, 2, 0, 5, 1, 1, 1),
    };
    for (const Matrix3x3f& m : cases)
    {
        Matrix3x3f inv = m;
        EXPECT_TRUE(inv.Invert()) << m;
        // The inverse is checked from both sides.
        EXPECT_TRUE(MatrixNear(Matrix3x3f::identity, m * inv, 1e-5F)) << m;
        EXPECT_TRUE(MatrixNear(Matrix3x3f::identity, inv * m, 1e-5F)) << m;
    }

    // A rotation inverts to its transpose.
    Matrix3x3f inv = rotation;
    inv.Invert();
    Matrix3x3f transposed = rotation;
    transposed.Transpose();
    EXPECT_TRUE(MatrixNear(transposed, inv, 1e-6F));
}

TEST(Matrix3x3f, InvertSingularGivesZeros)
{
    // In order: all zeros, a zero row and column, a second row that is twice the first, and a zero
    // first column.
    const Matrix3x3f cases[] = {
        Matrix3x3f(0, 0, 0, 0, 0, 0, 0, 0, 0),
        Matrix3x3f(1, 0, 0, 0, 1, 0, 0, 0, 0),
        Matrix3x3f(1, 2, 3, 2, 4, 6, 0, 1, 1),
        Matrix3x3f(0, 1, 2, 0, 3, 4, 0, 5, 6),
    };
    for (const Matrix3x3f& m : cases)
    {
        Matrix3x3f inv = m;
        EXPECT_FALSE(inv.Invert()) << m;
        // On failure the matrix is set to zero rather than left as it was, so a caller that needs
        // the old values must keep a copy.
        EXPECT_TRUE(MatrixNear(Matrix3x3f::zero, inv, 0.0F)) << m;
    }
}

TEST(Matrix3x3f, InvertTransposeCarriesNormals)
{
    Matrix3x3f rotation;
    rotation.SetAxisAngle(Vector3f(0, 0, 1), 0.5F);
    Matrix3x3f scale;
    scale.SetScale(Vector3f(4, 1, 1));
    // The uneven scale is what makes the test matter. It takes the tangent along (1, 1, 0) to (4,
    // 1, 0), and the inverse transpose takes the normal along (1, -1, 0) to (0.25, -1, 0): 4 *
    // 0.25 - 1 = 0. With the matrix itself the normal would become (4, -1, 0) and no longer be
    // perpendicular. The rotation turns both alike.
    const Matrix3x3f m = rotation * scale;

    Matrix3x3f normalMatrix = m;
    normalMatrix.InvertTranspose();
    // A normal stays perpendicular to the transformed tangent.
    const Vector3f tangent = Normalize(Vector3f(1, 1, 0));
    const Vector3f normal = Normalize(Vector3f(1, -1, 0));
    EXPECT_NEAR(0.0F, Dot(m.MultiplyVector3(tangent), normalMatrix.MultiplyVector3(normal)), 1e-6F);

    Matrix3x3f singular(1, 0, 0, 0, 0, 0, 0, 0, 1);
    // No result is returned here, so a matrix without an inverse shows only as zeros.
    singular.InvertTranspose();
    EXPECT_TRUE(MatrixNear(Matrix3x3f::zero, singular, 0.0F));
}

TEST(Matrix3x3f, FromToRotation)
{
    // The directions are unit vectors. Equal and opposite pairs are included because their cross
    // product is zero and gives no axis to turn about.
    const struct
    {
        Vector3f from, to;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(3, -1, 0.5F))},
        {Vector3f(0, 0, 1), Vector3f(0, 0, 1)},
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 1, 0), Vector3f(0, -1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1)},
        {Normalize(Vector3f(1, -2, 3)), -Normalize(Vector3f(1, -2, 3))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        float mtx[3][3];
        fromToRotation(c.from.GetPtr(), c.to.GetPtr(), mtx);
        // Row-major: row r dotted with from gives component r of to.
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(c.to[r], mtx[r][0] * c.from.x + mtx[r][1] * c.from.y + mtx[r][2] * c.from.z, 1e-5F);

        // The class stores by column and the plain array by row, so the two are compared through
        // Get and not by index.
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                EXPECT_EQ(mtx[r][col], m.Get(r, col));
        EXPECT_TRUE(VectorNear(c.to, m.MultiplyVector3(c.from), 1e-5F));

        // Orthonormal with determinant +1: a rotation, never a reflection.
        Matrix3x3f t = m;
        t.Transpose();
        EXPECT_TRUE(MatrixNear(Matrix3x3f::identity, m * t, 1e-5F));
        // The determinant as a triple product of the columns; a reflection would give -1.
        EXPECT_NEAR(1.0F, Dot(m.GetColumn(0), Cross(m.GetColumn(1), m.GetColumn(2))), 1e-5F);

        // For opposite directions the axis may be any perpendicular one, so no single matrix is
        // expected. A half-turn undoes itself, and the inverse of a rotation is its transpose, so
        // the matrix must equal its transpose.
        if (Dot(c.from, c.to) < -0.999999F)
        {
            // Opposite directions build a symmetric half-turn.
            for (int r = 0; r < 3; ++r)
                for (int col = 0; col < 3; ++col)
                    EXPECT_EQ(m.Get(r, col), m.Get(col, r));
        }
    }
}

TEST(Matrix3x3f, LookRotationToMatrixBuildsBasis)
{
    Matrix3x3f m;
    // The forward direction need not have unit length: (3, 0, 0) becomes the third column as (1,
    // 0, 0). The first column is up cross forward, (0, 1, 0) x (1, 0, 0) = (0, 0, -1).
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(3, 0, 0), Vector3f(0, 1, 0), &m));
    EXPECT_TRUE(VectorNear(Vector3f(0, 0, -1), m.GetColumn(0)));
    EXPECT_TRUE(VectorNear(Vector3f(0, 1, 0), m.GetColumn(1)));
    EXPECT_TRUE(VectorNear(Vector3f(1, 0, 0), m.GetColumn(2)));
}
