/*
 * Checks the 4x4 matrix: storage, products, transforms of points and vectors, the translation,
 * rotation and scale builders, projections, and two inverses. InvertMatrix4x4_Full is tried on
 * matrices of many kinds, projections included, while InvertMatrix4x4_General3D is tried on affine
 * ones and must agree with it there. Both return false and write zeros when they find no inverse.
 * Output is often filled beforehand with a number that cannot be the answer, so an element that
 * was never written shows up.
 */
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Math/MathTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The setters change a matrix in place; this and the two helpers below return one by value, so
// that it can stand in a list of cases.
Matrix4x4f MakeTRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, q, s);
    return m;
}

// The field of view is in degrees and vertical: the aspect divides only the horizontal scale.
Matrix4x4f MakePerspective(float fov, float aspect, float zNear, float zFar)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, zNear, zFar);
    return m;
}

// The near and far values are distances in front of the eye, which looks along -z.
Matrix4x4f MakeOrtho(float l, float r, float b, float t, float n, float f)
{
    Matrix4x4f m;
    m.SetOrtho(l, r, b, t, n, f);
    return m;
}

// Invertible matrices of every kind the engine builds, plus some that need pivoting.
std::vector<Matrix4x4f> InvertibleMatrices()
{
    // Shared by the product and the inverse tests. Each entry must have an inverse, since the
    // inverse test asserts it.
    return {
        Matrix4x4f::identity,
        MakeTRS(Vector3f(1, -2, 3), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7F), Vector3f(1, 1, 1)),
        MakeTRS(Vector3f(10, 0, -5), AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.0F), Vector3f(2, 0.5F, 3)),
        MakeTRS(Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(-1, 4, 0.25F)),
        MakePerspective(60.0F, 1.5F, 0.3F, 100.0F),
        MakePerspective(90.0F, 1.0F, 1.0F, 10.0F),
        MakePerspective(60.0F, 1.5F, 0.3F, 100.0F) *
            MakeTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.4F), Vector3f(1, 1, 1)),
        MakeOrtho(-2, 6, -1, 3, 0.5F, 10.5F),
        // Zero on the diagonal: only works with row exchanges.
        Matrix4x4f(0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0),
        Matrix4x4f(0, 2, -1, 3, 4, 0, 1, 0, -1, 3, 0, 2, 2, 1, 5, 0),
        Matrix4x4f(1, 2, 3, 4, 2, 5, 1, 0, 0.5F, -1, 2, 3, 1, 1, 1, 2),
        Matrix4x4f(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0.5F),
    };
}

// Used to scale the tolerance of the inverse test to the size of the numbers involved.
float LargestAbsElement(const Matrix4x4f& m)
{
    float largest = 0.0F;
    for (float e : m.m_Data)
        largest = std::fmax(largest, std::fabs(e));
    return largest;
}
} // namespace

TEST(Matrix4x4f, StorageIsColumnMajorWithTranslationAt12)
{
    Matrix4x4f m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_EQ(static_cast<float>(r * 4 + c + 1), m.Get(r, c));
            // Compares addresses: an element lies at column * 4 + row, which puts the translation,
            // column 3, at 12 to 14.
            EXPECT_EQ(&m.m_Data[c * 4 + r], &m.Get(r, c));
        }
    }
    EXPECT_EQ(5.0F, m[1]);
    EXPECT_EQ(m.GetPtr(), &m[0]);

    Matrix4x4f t;
    t.SetTranslate(Vector3f(7, 8, 9));
    EXPECT_EQ(7.0F, t[12]);
    EXPECT_EQ(8.0F, t[13]);
    EXPECT_EQ(9.0F, t[14]);
    EXPECT_EQ(Vector3f(7, 8, 9), t.GetPosition());
    // A point gets the translation added, (1, 2, 3) + (7, 8, 9), while a vector on the next line
    // is a direction and does not.
    EXPECT_EQ(Vector3f(8, 10, 12), t.MultiplyPoint3(Vector3f(1, 2, 3)));
    EXPECT_EQ(Vector3f(1, 2, 3), t.MultiplyVector3(Vector3f(1, 2, 3)));

    // An array is taken in storage order, by columns, unlike the sixteen arguments above, which go
    // row by row. So 2 lands in row 1, column 0, and 5 in row 0, column 1.
    const float raw[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Matrix4x4f fromArray(raw);
    EXPECT_EQ(2.0F, fromArray.Get(1, 0));
    EXPECT_EQ(5.0F, fromArray.Get(0, 1));
}

TEST(Matrix4x4f, MultiplyPoint3DoesNotDivideByW)
{
    Matrix4x4f m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // The last number of each sum is the translation. The fourth row is not used: it would give w
    // = 13 + 28 + 45 + 16 = 102, and the results are not divided by it.
    EXPECT_EQ(Vector3f(1 + 4 + 9 + 4, 5 + 12 + 21 + 8, 9 + 20 + 33 + 12), m.MultiplyPoint3(Vector3f(1, 2, 3)));
    EXPECT_EQ(Vector3f(1 + 4 + 9, 5 + 12 + 21, 9 + 20 + 33), m.MultiplyVector3(Vector3f(1, 2, 3)));

    const Vector3f in[] = {Vector3f(1, 2, 3), Vector3f(-1, 0, 0.5F), Vector3f(0, 0, 0)};
    Vector3f out[3];
    // The array versions must give exactly what the single calls give: 3x4 with the translation,
    // 3x3 without it.
    TransformPoints3x4(m, in, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.MultiplyPoint3(in[i]), out[i]);
    TransformPoints3x3(m, in, out, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(m.MultiplyVector3(in[i]), out[i]);
}

TEST(Matrix4x4f, PerspectiveMultiplyPoint3DividesByW)
{
    // A view-space point 10 in front of the eye lands in clip space divided
    // by its distance; the same through the inverse projection comes back.
    const Matrix4x4f projection = MakePerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    // The fourth row of the projection is (0, 0, -1, 0), so w is -z, here 10.
    const Vector3f viewPoint(1.0F, -2.0F, -10.0F);
    Vector3f clip;
    ASSERT_TRUE(projection.PerspectiveMultiplyPoint3(viewPoint, clip));
    const Vector3f raw = projection.MultiplyPoint3(viewPoint);
    // MultiplyPoint3 leaves w out, so dividing its result by 10 must give the clip point.
    EXPECT_TRUE(VectorNear(raw / 10.0F, clip));
    Matrix4x4f inverse = projection;
    ASSERT_TRUE(inverse.Invert_Full());
    Vector3f back = clip; // in place
    // Input and output are the same vector, so the function must finish reading the point before
    // it writes the result.
    ASSERT_TRUE(inverse.PerspectiveMultiplyPoint3(back, back));
    EXPECT_TRUE(VectorNear(viewPoint, back, 1e-3F));

    // A point on the eye plane has w = 0.
    Vector3f out(7.0F, 7.0F, 7.0F);
    EXPECT_FALSE(projection.PerspectiveMultiplyPoint3(Vector3f(3.0F, 4.0F, 0.0F), out));
    // On failure the output is set to zero; the sevens do not survive.
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), out);
}

TEST(Matrix4x4f, PerspectiveMultiplyPoint3FailsForWAtMostOneTenMillionth)
{
    struct Case
    {
        float w;
        bool ok;
    };
    // The limit applies to the size of w, whatever its sign: 2e-7 still divides, 1e-7 itself
    // fails, and so do both zeros.
    const Case cases[] = {{1.0F, true},     {-2.0F, true},     {2.0e-7F, true}, {-2.0e-7F, true},
                          {1.0e-7F, false}, {-1.0e-7F, false}, {0.0F, false},   {-0.0F, false}};
    for (const Case& c : cases)
    {
        Matrix4x4f m; // identity with w taken from m(3, 3)
        m.Get(3, 3) = c.w;
        Vector3f out(9.0F, 9.0F, 9.0F);
        EXPECT_EQ(c.ok, m.PerspectiveMultiplyPoint3(Vector3f(1.0F, 2.0F, 3.0F), out)) << "w " << c.w;
        // The tolerance grows with the result. For w = 2e-7 the largest component is 1.5e7, and
        // the tolerance is 15.
        if (c.ok)
            EXPECT_TRUE(VectorNear(Vector3f(1.0F / c.w, 2.0F / c.w, 3.0F / c.w), out, std::fabs(3.0F / c.w) * 1e-6F))
                << "w " << c.w;
        else
            EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), out) << "w " << c.w;
    }
}

TEST(Matrix4x4f, ProductAppliesRightOperandFirst)
{
    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(10, 0, 0));
    // A quarter turn about z takes (1, 0, 0) to (0, 1, 0). With the translation last that gives
    // (10, 1, 0); with the translation first, (11, 0, 0) turns into (0, 11, 0).
    Matrix4x4f rotate;
    QuaternionToMatrix(AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI * 0.5F), rotate);

    // Rotate first, then translate.
    EXPECT_TRUE(VectorNear(Vector3f(10, 1, 0), (translate * rotate).MultiplyPoint3(Vector3f(1, 0, 0))));
    // Translate first, then rotate.
    EXPECT_TRUE(VectorNear(Vector3f(0, 11, 0), (rotate * translate).MultiplyPoint3(Vector3f(1, 0, 0))));

    Matrix4x4f a(1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 1, 0, 0, 0, 1);
    Matrix4x4f b(0, 1, 1, 2, 1, 0, 2, 0, 3, 1, 0, 1, 1, 1, 1, 1);
    // The first element is row 0 of a times column 0 of b: 1 * 0 + 2 * 1 + 0 * 3 + 1 * 1 = 3.
    Matrix4x4f expected(3, 2, 6, 3, 10, 3, 2, 3, 4, 4, 3, 6, 1, 1, 1, 1);
    EXPECT_TRUE(MatrixNear(expected, a * b, 0.0F));
}

TEST(Matrix4x4f, ProductAndInPlaceProductAgree)
{
    const std::vector<Matrix4x4f> matrices = InvertibleMatrices();
    for (const Matrix4x4f& a : matrices)
    {
        for (const Matrix4x4f& b : matrices)
        {
            Matrix4x4f inPlace = a;
            inPlace *= b;
            // Equal to the last bit, so both forms must do the same float operations in the same
            // order.
            EXPECT_TRUE(BitwiseEqual(a * b, inPlace)) << a << " × " << b;
        }
        // With the matrix as its own operand, elements must not be overwritten while they are
        // still to be read.
        Matrix4x4f self = a;
        self *= self;
        EXPECT_TRUE(BitwiseEqual(a * a, self)) << a;
    }
}

TEST(Matrix4x4f, SetTRSIsTranslationRotationScale)
{
    const struct
    {
        Vector3f t;
        Quaternionf q;
        Vector3f s;
    } cases[] = {
        {Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(1, 1, 1)},
        {Vector3f(-4, 0, 2), AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 1.0F), Vector3f(2, 3, 4)},
        {Vector3f(0, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.0F), Vector3f(-1, 0.5F, 1)},
    };
    for (const auto& c : cases)
    {
        // The three parts are built separately and multiplied, so SetTRS is checked against the
        // product it stands for: scale first, then rotation, then translation.
        Matrix4x4f t, r, s;
        t.SetTranslate(c.t);
        QuaternionToMatrix(c.q, r);
        s.SetScale(c.s);
        Matrix4x4f trs;
        trs.SetTRS(c.t, c.q, c.s);
        EXPECT_TRUE(MatrixNear(t * r * s, trs, 1e-6F));

        Matrix4x4f tr;
        tr.SetTR(c.t, c.q);
        EXPECT_TRUE(MatrixNear(t * r, tr, 1e-6F));

        // Scale and Translate multiply on the right.
        Matrix4x4f scaled = tr;
        scaled.Scale(c.s);
        EXPECT_TRUE(MatrixNear(tr * s, scaled, 1e-6F));
        Matrix4x4f translated = trs;
        translated.Translate(Vector3f(0.5F, -1, 2));
        Matrix4x4f extra;
        extra.SetTranslate(Vector3f(0.5F, -1, 2));
        EXPECT_TRUE(MatrixNear(trs * extra, translated, 1e-5F));

        // SetTRInverse undoes SetTR.
        Matrix4x4f inverse;
        // Takes the same arguments as SetTR and builds the inverse directly, without inverting a
        // matrix. It is checked from both sides.
        inverse.SetTRInverse(c.t, c.q);
        EXPECT_TRUE((inverse * tr).IsIdentity(1e-5F));
        EXPECT_TRUE((tr * inverse).IsIdentity(1e-5F));

        // The affine inverse multiplies undo the rigid transform.
        const Vector3f p(0.3F, -7, 2);
        // tr holds no scale, so the plain round trip must bring the point back; the vector version
        // below leaves the translation out both ways.
        EXPECT_TRUE(VectorNear(p, tr.InverseMultiplyPoint3Affine(tr.MultiplyPoint3(p)), 1e-5F));
        EXPECT_TRUE(VectorNear(p, tr.InverseMultiplyVector3Affine(tr.MultiplyVector3(p)), 1e-5F));
    }
}

TEST(Matrix4x4f, ConstructionFromMatrix3x3AndBases)
{
    Matrix3x3f m3(1, 2, 3, 4, 5, 6, 7, 8, 9);
    // The nine elements fill the upper left block, and the last row and column come from the
    // identity.
    Matrix4x4f m(m3);
    EXPECT_TRUE(MatrixNear(Matrix4x4f(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1), m, 0.0F));

    // The three vectors become rows, which gives the same matrix as above.
    m.SetOrthoNormalBasisInverse(Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9));
    EXPECT_TRUE(MatrixNear(Matrix4x4f(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1), m, 0.0F));

    m.Transpose();
    EXPECT_TRUE(MatrixNear(Matrix4x4f(1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1), m, 0.0F));

    // The matrix is full before this, so the call must also clear the elements off the diagonal.
    m.SetScale(Vector3f(2, 3, 4));
    EXPECT_TRUE(MatrixNear(Matrix4x4f(2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1), m, 0.0F));
}

TEST(Matrix4x4f, SetPerspective)
{
    Matrix4x4f m;
    // Nines everywhere, so that an element SetPerspective leaves alone, such as one of the zeros,
    // is noticed.
    for (float& e : m.m_Data)
        e = 9.0F;
    m.SetPerspective(60.0F, 1.5F, 0.3F, 1000.0F);

    // Half of 60 degrees gives cot 30 = 1.732, the vertical scale; divided by the aspect of 1.5 it
    // is 1.155 horizontally.
    const float cot = 1.0F / std::tan(Deg2Rad(30.0F));
    Matrix4x4f expected(cot / 1.5F, 0, 0, 0, 0, cot, 0, 0, 0, 0, (0.3F + 1000.0F) / (0.3F - 1000.0F),
                        1000.0F * 2.0F * 0.3F / (0.3F - 1000.0F), 0, 0, -1, 0);
    EXPECT_TRUE(MatrixNear(expected, m, 1e-5F));
    EXPECT_EQ(0.0F, m.Get(3, 3));
    EXPECT_NEAR(1.7320508F, m.Get(1, 1), 1e-6F);
    EXPECT_NEAR(-1.0006002F, m.Get(2, 2), 1e-6F);
    EXPECT_NEAR(-0.6001801F, m.Get(2, 3), 1e-6F);

    // The near and far planes land on -1 and +1 after the division by w.
    for (const auto& c : {std::make_pair(-0.3F, -1.0F), std::make_pair(-1000.0F, 1.0F)})
    {
        // At the near plane z is 0.30018 - 0.60018 = -0.3 and w is 0.3, which gives -1.
        float z = m.Get(2, 2) * c.first + m.Get(2, 3);
        float w = -c.first;
        EXPECT_NEAR(c.second, z / w, 1e-4F);
    }
}

TEST(Matrix4x4f, SetOrtho)
{
    Matrix4x4f m = MakeOrtho(-2, 6, -1, 3, 0.5F, 10.5F);
    // The scales are 2 / 8, 2 / 4 and -2 / 10, from the extents 8, 4 and 10. The offsets are -(6 -
    // 2) / 8, -(3 - 1) / 4 and -(10.5 + 0.5) / 10.
    Matrix4x4f expected(0.25F, 0, 0, -0.5F, 0, 0.5F, 0, -0.5F, 0, 0, -0.2F, -1.1F, 0, 0, 0, 1);
    EXPECT_TRUE(MatrixNear(expected, m, 1e-6F));
    // The left, bottom, near corner of the box lands on -1 in all three axes, and the opposite
    // corner below on +1.
    EXPECT_TRUE(VectorNear(Vector3f(-1, -1, -1), m.MultiplyPoint3(Vector3f(-2, -1, -0.5F))));
    EXPECT_TRUE(VectorNear(Vector3f(1, 1, 1), m.MultiplyPoint3(Vector3f(6, 3, -10.5F))));
}

TEST(Matrix4x4f, IsIdentityUsesStrictEpsilon)
{
    EXPECT_TRUE(Matrix4x4f::identity.IsIdentity());
    EXPECT_TRUE(Matrix4x4f().IsIdentity(0.0000001F));
    for (int i = 0; i < 16; ++i)
    {
        Matrix4x4f m;
        m[i] += 0.5F;
        // A difference equal to the epsilon already counts as not identity. 0.5 is exact in float,
        // so the limit is hit precisely.
        EXPECT_FALSE(m.IsIdentity(0.5F)) << i;
        EXPECT_TRUE(m.IsIdentity(0.51F)) << i;
        // Leaves a difference of about 0.000005, which the default epsilon must accept.
        m[i] -= 0.5F - 0.000005F;
        EXPECT_TRUE(m.IsIdentity()) << i;
    }
    Matrix4x4f zero;
    zero.SetZero();
    EXPECT_FALSE(zero.IsIdentity());
}

TEST(Matrix4x4f, InvertFullGivesInverse)
{
    for (const Matrix4x4f& m : InvertibleMatrices())
    {
        SCOPED_TRACE(testing::Message() << m);
        Matrix4x4f inv;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), inv.GetPtr()));
        // Rounding errors grow with the elements of both factors. For the diagonal 2, 4, 8, 0.5
        // the largest are 8 and 2, which allows 16 * 1e-5.
        const float tolerance = 1e-5F * LargestAbsElement(m) * LargestAbsElement(inv);
        EXPECT_TRUE((m * inv).IsIdentity(tolerance));
        EXPECT_TRUE((inv * m).IsIdentity(tolerance));

        // In place, through the member.
        Matrix4x4f same = m;
        // Input and output are the same matrix here, and the result must still match the separate
        // output bit for bit.
        EXPECT_TRUE(same.Invert_Full());
        EXPECT_TRUE(BitwiseEqual(inv, same));
    }

    // Exact where the arithmetic is exact.
    Matrix4x4f diagonal(2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 0.5F);
    Matrix4x4f inv;
    ASSERT_TRUE(InvertMatrix4x4_Full(diagonal.GetPtr(), inv.GetPtr()));
    EXPECT_TRUE(MatrixNear(Matrix4x4f(0.5F, 0, 0, 0, 0, 0.25F, 0, 0, 0, 0, 0.125F, 0, 0, 0, 0, 2), inv, 0.0F));

    Matrix4x4f translate;
    translate.SetTranslate(Vector3f(3, -4, 5));
    ASSERT_TRUE(InvertMatrix4x4_Full(translate.GetPtr(), inv.GetPtr()));
    // The inverse of a translation is the opposite translation.
    EXPECT_EQ(Vector3f(-3, 4, -5), inv.GetPosition());
}

TEST(Matrix4x4f, InvertFullPerspectiveNeedsNoAffineAssumption)
{
    const Matrix4x4f proj = MakePerspective(60.0F, 1.5F, 0.3F, 1000.0F);
    Matrix4x4f inv;
    ASSERT_TRUE(InvertMatrix4x4_Full(proj.GetPtr(), inv.GetPtr()));
    // The inverse of a perspective projection has a non-trivial fourth row.
    EXPECT_NE(0.0F, inv.Get(3, 2));
    EXPECT_NE(1.0F, inv.Get(3, 3));
    EXPECT_TRUE((proj * inv).IsIdentity(1e-4F));
}

TEST(Matrix4x4f, InvertFullSingularGivesZerosAndFalse)
{
    const Matrix4x4f cases[] = {
        // Zero column.
        Matrix4x4f(1, 0, 2, 3, 4, 0, 5, 6, 7, 0, 8, 9, 1, 0, 1, 1),
        // Zero row.
        Matrix4x4f(1, 2, 3, 4, 0, 0, 0, 0, 5, 6, 7, 8, 1, 0, 0, 1),
        // Two equal rows.
        Matrix4x4f(1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4, 0, 0, 1, 1),
        // Rank 3 through a dependent last column.
        Matrix4x4f(1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0),
        Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
        MakeTRS(Vector3f(1, 2, 3), Quaternionf::identity(), Vector3f(1, 0, 1)),
    };
    for (const Matrix4x4f& m : cases)
    {
        SCOPED_TRACE(testing::Message() << m);
        float out[16];
        // Sevens show whether the failing call writes the output at all; it must replace them with
        // zeros.
        for (float& e : out)
            e = 7.0F;
        EXPECT_FALSE(InvertMatrix4x4_Full(m.GetPtr(), out));
        for (float e : out)
            EXPECT_EQ(0.0F, e);

        // The member works in place, so after a failure the original matrix is gone.
        Matrix4x4f same = m;
        EXPECT_FALSE(same.Invert_Full());
        for (float e : same.m_Data)
            EXPECT_EQ(0.0F, e);
    }
}

TEST(Matrix4x4f, InvertGeneral3DMatchesFullForAffine)
{
    // The last row of each is 0, 0, 0, 1. The last case is no product of translation, rotation and
    // scale, so general 3x3 blocks are covered too.
    const Matrix4x4f cases[] = {
        Matrix4x4f::identity,
        MakeTRS(Vector3f(1, -2, 3), AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 0.7F), Vector3f(1, 1, 1)),
        MakeTRS(Vector3f(10, 0, -5), AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.0F), Vector3f(2, 0.5F, 3)),
        MakeTRS(Vector3f(0, 4, 0), Quaternionf::identity(), Vector3f(-1, 4, 0.25F)),
        Matrix4x4f(1, 2, 0, 5, 0.5F, 1, 3, -1, 2, 0, 1, 2, 0, 0, 0, 1),
    };
    for (const Matrix4x4f& m : cases)
    {
        SCOPED_TRACE(testing::Message() << m);
        Matrix4x4f full, general;
        // The output starts as sevens, so the last row checked below must have been written and
        // not left over from an identity.
        for (float& e : general.m_Data)
            e = 7.0F;
        ASSERT_TRUE(InvertMatrix4x4_Full(m.GetPtr(), full.GetPtr()));
        ASSERT_TRUE(InvertMatrix4x4_General3D(m.GetPtr(), general.GetPtr()));
        EXPECT_TRUE(MatrixNear(full, general, 1e-5F));
        // The last row is compared exactly, without a tolerance: it must be 0, 0, 0, 1 with no
        // rounding error.
        EXPECT_EQ(0.0F, general.Get(3, 0));
        EXPECT_EQ(0.0F, general.Get(3, 1));
        EXPECT_EQ(0.0F, general.Get(3, 2));
        EXPECT_EQ(1.0F, general.Get(3, 3));
        EXPECT_TRUE((m * general).IsIdentity(1e-5F));

        // The output may be the input.
        Matrix4x4f same = m;
        ASSERT_TRUE(InvertMatrix4x4_General3D(same.GetPtr(), same.GetPtr()));
        EXPECT_TRUE(BitwiseEqual(general, same));
    }
}

TEST(Matrix4x4f, InvertGeneral3DRejectsTinyDeterminant)
{
    // The rotation has determinant 1, so the determinant is the product of the scales. The limit
    // applies to its square and lies between 1e-26 and 1e-24: three scales of 1e-4 give 1e-12,
    // squared 1e-24, and still pass.
    const struct
    {
        Vector3f scale;
        bool invertible;
    } cases[] = {
        {Vector3f(1, 0, 1), false},
        {Vector3f(0, 0, 0), false},
        {Vector3f(1e-9F, 1e-9F, 1e-9F), false}, // det² = 1e-54
        {Vector3f(1e-4F, 1e-4F, 1e-5F), false}, // det² = 1e-26
        {Vector3f(1e-4F, 1e-4F, 1e-4F), true},  // det² = 1e-24
        {Vector3f(1e-3F, 1e-3F, 1e-6F), true},  // det² = 1e-24
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale);
        Matrix4x4f m = MakeTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5F), c.scale);
        float out[16];
        for (float& e : out)
            e = 7.0F;
        EXPECT_EQ(c.invertible, InvertMatrix4x4_General3D(m.GetPtr(), out));
        if (!c.invertible)
        {
            for (float e : out)
                EXPECT_EQ(0.0F, e);
        }
        else
        {
            // The scales go down to 1e-6, so the inverse holds elements near a million and
            // rounding weighs more; hence the wider tolerance.
            EXPECT_TRUE((m * Matrix4x4f(out)).IsIdentity(1e-3F));
        }
    }
}
