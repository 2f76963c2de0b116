/*
 * Tests the quaternion functions in two ways: against values worked out by hand, and by comparing
 * separate routes to the same rotation, such as a quaternion product against a matrix product.
 * Several tests loop over kRotations, a constant table of unit quaternions, and use ToMatrix to
 * get the matching matrices. Degenerate input is covered beside the regular cases: zero vectors,
 * opposite directions, gimbal lock and parallel view and up. The tests change no shared data, so
 * they can run in any order.
 */
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Math/MathTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The trace of a rotation matrix is 1 + 2cos(angle), so the small turns have a positive trace and
// those of 2.5 and more a negative one. The latter have x, y or z as their dominant axis, which
// gives each diagonal element its turn as the largest. All entries are unit length, and entry 3 is
// also used by index, so add new ones at the end.
const Quaternionf kRotations[] = {
    Quaternionf(0, 0, 0, 1),
    AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.3F),
    AxisAngleToQuaternion(Vector3f(1, 0, 0), -1.2F),
    AxisAngleToQuaternion(Normalize(Vector3f(1, 2, 3)), 2.5F),
    AxisAngleToQuaternion(Normalize(Vector3f(-1, 0.5F, 0.2F)), 3.0F),
    AxisAngleToQuaternion(Normalize(Vector3f(0.1F, -1, 0.3F)), 3.1F),
    AxisAngleToQuaternion(Normalize(Vector3f(0.2F, 0.3F, -1)), 2.9F),
    AxisAngleToQuaternion(Vector3f(0, 0, 1), kPI),
};

// Returns the matrix by value so that products and comparisons can be written as one expression.
Matrix3x3f ToMatrix(const Quaternionf& q)
{
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    return m;
}
} // namespace

TEST(Quaternionf, LayoutKeepsScalarLast)
{
    static_assert(sizeof(Quaternionf) == 4 * sizeof(float), "Quaternionf must be four packed floats");
    Quaternionf q(1, 2, 3, 4);
    // The fourth constructor argument must land at index 3, which matters to code that reads the
    // components through the pointer.
    EXPECT_EQ(4.0F, q.GetPtr()[3]);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), Quaternionf::identity());
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), Quaternionf());
}

TEST(Quaternionf, HamiltonProduct)
{
    const Quaternionf i(1, 0, 0, 0), j(0, 1, 0, 0), k(0, 0, 1, 0), one(0, 0, 0, 1);
    // The last case has non-unit factors, so it also shows that the product does not normalise.
    // Its w is 4*8 - (5 + 12 + 21) = -6, and its x is 4*5 + 8*1 + (2*7 - 3*6) = 24.
    const struct
    {
        Quaternionf a, b, expected;
    } cases[] = {
        {i, j, k},
        {j, k, i},
        {k, i, j},
        {j, i, -k},
        {i, i, -one},
        {one, k, k},
        {Quaternionf(1, 2, 3, 4), Quaternionf(5, 6, 7, 8), Quaternionf(24, 48, 48, -6)},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(QuaternionNear(c.expected, c.a * c.b));
        // The in-place form must multiply on the right and must not read components it has already
        // overwritten; either slip would break the exact match with c.a * c.b.
        Quaternionf inPlace = c.a;
        inPlace *= c.b;
        EXPECT_EQ(c.a * c.b, inPlace);
    }
}

// In a * b the right factor acts first, as with matrices. Every ordered pair is tried, so swapped
// factors show up wherever the two rotations do not commute.
TEST(Quaternionf, ProductComposesRotationsRightToLeft)
{
    for (const Quaternionf& a : kRotations)
    {
        for (const Quaternionf& b : kRotations)
        {
            EXPECT_TRUE(MatrixNear(ToMatrix(a) * ToMatrix(b), ToMatrix(a * b), 2e-5F));
            Vector3f v(0.3F, -1.5F, 2.0F);
            EXPECT_TRUE(VectorNear(a * (b * v), (a * b) * v, 1e-4F));
        }
    }
}

TEST(Quaternionf, RotatesVectorsRightHanded)
{
    const float half = kPI * 0.5F;
    const struct
    {
        // A positive angle turns x towards y about z, y towards z about x, and z towards x about
        // y. The fourth case follows the same y turn on from x to -z.
        Vector3f axis;
        float angle;
        Vector3f in, expected;
    } cases[] = {
        {Vector3f(0, 0, 1), half, Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), half, Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, 1, 0), half, Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        {Vector3f(0, 1, 0), half, Vector3f(1, 0, 0), Vector3f(0, 0, -1)},
        {Vector3f(0, 0, 1), kPI, Vector3f(2, 3, 4), Vector3f(-2, -3, 4)},
    };
    for (const auto& c : cases)
    {
        Quaternionf q = AxisAngleToQuaternion(c.axis, c.angle);
        EXPECT_TRUE(VectorNear(c.expected, q * c.in)) << c.axis << " by " << c.angle;
        // The matrix form has to move the vector the same way, which ties the sign convention of
        // QuaternionToMatrix to that of the quaternion product.
        EXPECT_TRUE(VectorNear(ToMatrix(q).MultiplyVector3(c.in), q * c.in));
    }
}

TEST(Quaternionf, AxisAngleConversions)
{
    Quaternionf q = AxisAngleToQuaternion(Vector3f(0, 1, 0), kPI * 0.5F);
    // The components use half the angle: for a quarter turn, sin 45° and cos 45° are both
    // sqrt(0.5).
    EXPECT_TRUE(QuaternionNear(Quaternionf(0, std::sqrt(0.5F), 0, std::sqrt(0.5F)), q));

    Vector3f axis;
    float angle;
    QuaternionToAxisAngle(q, &axis, &angle);
    EXPECT_TRUE(VectorNear(Vector3f(0, 1, 0), axis));
    EXPECT_NEAR(kPI * 0.5F, angle, 1e-5F);

    // No rotation: the axis is reported as x.
    QuaternionToAxisAngle(Quaternionf::identity(), &axis, &angle);
    EXPECT_EQ(Vector3f(1, 0, 0), axis);
    EXPECT_EQ(0.0F, angle);

    // A full turn (w = -1) and a w rounded just past 1 have no axis either; they must not
    // produce NaNs.
    QuaternionToAxisAngle(Quaternionf(0, 0, 0, -1), &axis, &angle);
    EXPECT_EQ(Vector3f(1, 0, 0), axis);
    // The angle is twice the arc cosine of w, so w = -1 gives 2π rather than 0.
    EXPECT_NEAR(2.0F * kPI, angle, 1e-6F);
    // The literal rounds to the next float above 1, for which a bare acos would return NaN.
    QuaternionToAxisAngle(Quaternionf(0, 0, 0, 1.0000001F), &axis, &angle);
    EXPECT_EQ(Vector3f(1, 0, 0), axis);
    EXPECT_EQ(0.0F, angle);

    for (const Quaternionf& r : kRotations)
    {
        QuaternionToAxisAngle(r, &axis, &angle);
        EXPECT_TRUE(SameRotation(r, AxisAngleToQuaternion(axis, angle), 1e-4F)) << r;
    }

    // The safe form normalises the axis and refuses a (near) zero one.
    EXPECT_TRUE(QuaternionNear(q, AxisAngleToQuaternionSafe(Vector3f(0, 7, 0), kPI * 0.5F)));
    EXPECT_EQ(Quaternionf::identity(), AxisAngleToQuaternionSafe(Vector3f(0, 0, 0), 1.0F));
    // A length of 0.000001 still yields identity while 0.000002 below is normalised, so the two
    // cases bracket the cutoff.
    EXPECT_EQ(Quaternionf::identity(), AxisAngleToQuaternionSafe(Vector3f(0.000001F, 0, 0), 1.0F));
    EXPECT_TRUE(QuaternionNear(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.0F),
                               AxisAngleToQuaternionSafe(Vector3f(0.000002F, 0, 0), 1.0F)));
}

TEST(Quaternionf, NormalizeAndInverse)
{
    // The length of (0, 3, 0, 4) is 5, hence 0.6 and 0.8.
    EXPECT_TRUE(QuaternionNear(Quaternionf(0, 0.6F, 0, 0.8F), Normalize(Quaternionf(0, 3, 0, 4))));
    EXPECT_TRUE(QuaternionNear(Quaternionf(0, 0.6F, 0, 0.8F), NormalizeSafe(Quaternionf(0, 3, 0, 4))));
    EXPECT_EQ(Quaternionf::identity(), NormalizeSafe(Quaternionf(0, 0, 0, 0)));
    // The length here is about 0.000007, not zero, so the fallback covers very short quaternions
    // too.
    EXPECT_EQ(Quaternionf::identity(), NormalizeSafe(Quaternionf(0.000005F, 0, 0, 0.000005F)));
    // The plain form has no fallback: a zero quaternion gives a non-finite w, so callers must rule
    // it out or use NormalizeSafe.
    EXPECT_FALSE(std::isfinite(Normalize(Quaternionf(0, 0, 0, 0)).w));

    // The conjugate, without renormalising.
    EXPECT_EQ(Quaternionf(-2, 0, 1, 2), Inverse(Quaternionf(2, 0, -1, 2)));
    // The conjugate undoes a rotation only at unit length, which kRotations guarantees. For the
    // length 3 quaternion above, the product with its conjugate would be (0, 0, 0, 9).
    for (const Quaternionf& q : kRotations)
        EXPECT_TRUE(SameRotation(Quaternionf::identity(), q * Inverse(q)));
}

TEST(Quaternionf, MatrixToQuaternionBranches)
{
    Quaternionf q;
    MatrixToQuaternion(Matrix3x3f::identity, q);
    EXPECT_EQ(Quaternionf(0, 0, 0, 1), q);

    // Half turns have trace -1 and take the largest-diagonal branch, once for each index.
    const struct
    {
        Matrix3x3f m;
        Quaternionf expected;
    } halfTurns[] = {
        {Matrix3x3f(1, 0, 0, 0, -1, 0, 0, 0, -1), Quaternionf(1, 0, 0, 0)},
        {Matrix3x3f(-1, 0, 0, 0, 1, 0, 0, 0, -1), Quaternionf(0, 1, 0, 0)},
        {Matrix3x3f(-1, 0, 0, 0, -1, 0, 0, 0, 1), Quaternionf(0, 0, 1, 0)},
    };
    for (const auto& c : halfTurns)
    {
        MatrixToQuaternion(c.m, q);
        // A tolerance of zero: these matrices hold only 0, 1 and -1, and the result is expected
        // without rounding error.
        EXPECT_TRUE(QuaternionNear(c.expected, q, 0.0F)) << c.m;
    }

    // Round trip through every branch, including ties on the diagonal.
    for (const Quaternionf& r : kRotations)
    {
        MatrixToQuaternion(ToMatrix(r), q);
        EXPECT_TRUE(SameRotation(r, q, 2e-5F));
        // The result must come out at unit length without a Normalize by the caller.
        EXPECT_NEAR(1.0F, Magnitude(q), 1e-6F);
    }
    // A half turn about the diagonal between x and y has the matrix diagonal (0, 0, -1) up to
    // rounding, so x and y tie for the largest. Whichever is picked, the rotation must be the
    // same.
    const Quaternionf tie = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), kPI);
    MatrixToQuaternion(ToMatrix(tie), q);
    EXPECT_TRUE(SameRotation(tie, q, 2e-5F));

    // The 4x4 overloads get a round trip of their own.
    Matrix4x4f m4;
    QuaternionToMatrix(kRotations[3], m4);
    MatrixToQuaternion(m4, q);
    EXPECT_TRUE(SameRotation(kRotations[3], q, 2e-5F));
}

TEST(Quaternionf, QuaternionToMatrixFillsAffineRest)
{
    Matrix4x4f m;
    // Filling the matrix with 9 first exposes an element that the conversion leaves unwritten.
    for (float& e : m.m_Data)
        e = 9.0F;
    QuaternionToMatrix(kRotations[3], m);
    Matrix3x3f m3 = ToMatrix(kRotations[3]);
    // The upper 3x3 block must equal the 3x3 overload exactly, and the last column and row must be
    // zero apart from the corner, so that the result is a pure rotation without translation.
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(m3.Get(r, c), m.Get(r, c));
        EXPECT_EQ(0.0F, m.Get(r, 3));
        EXPECT_EQ(0.0F, m.Get(3, r));
    }
    EXPECT_EQ(1.0F, m.Get(3, 3));
}

TEST(Quaternionf, EulerOrderIsYThenXThenZ)
{
    // Turning x by a quarter about y gives -z.
    EXPECT_TRUE(VectorNear(Vector3f(0, 0, -1), EulerToQuaternion(Vector3f(0, kPI * 0.5F, 0)) * Vector3f(1, 0, 0)));

    const Vector3f angles[] = {
        Vector3f(0.3F, 0, 0),        Vector3f(0, 0.3F, 0),        Vector3f(0, 0, 0.3F),
        Vector3f(0.4F, 1.1F, -0.7F), Vector3f(-1.2F, 2.5F, 3.0F), Vector3f(1.5F, -0.2F, 0.9F),
    };
    for (const Vector3f& e : angles)
    {
        // The product reads Y, X, Z from left to right, so a vector is turned about z first, then
        // x, then y.
        Matrix3x3f expected = RotationY(e.y) * RotationX(e.x) * RotationZ(e.z);
        EXPECT_TRUE(MatrixNear(expected, ToMatrix(EulerToQuaternion(e)), 1e-5F)) << e;
    }
}

TEST(Quaternionf, QuaternionToEulerValues)
{
    EXPECT_EQ(Vector3f(0, 0, 0), QuaternionToEuler(Quaternionf::identity()));

    // -10° about z comes back positive, as 350°.
    Vector3f e = QuaternionToEuler(AxisAngleToQuaternion(Vector3f(0, 0, 1), Deg2Rad(-10.0F)));
    EXPECT_NEAR(0.0F, e.x, 1e-6F);
    EXPECT_NEAR(0.0F, e.y, 1e-6F);
    // 350° is 350 * π / 180 = 6.1087 radians.
    EXPECT_NEAR(6.1087f, e.z, 1e-4F);

    // Round trip of angles away from gimbal lock, already in [0, 2π).
    const Vector3f angles[] = {
        Vector3f(0.4F, 1.1F, 0.7F),
        Vector3f(5.9F, 2.5F, 3.0F),
        Vector3f(1.5F, 6.0F, 0.9F),
        Vector3f(4.8F, 0.1F, 4.0F),
    };
    // The x angles stay within a quarter turn of 0 or 2π: 1.5 is just below π/2 and 4.8 just above
    // 3π/2. Outside that range the same rotation has another set of angles, (π - x, y + π, z + π),
    // and the input would not come back.
    for (const Vector3f& in : angles)
        EXPECT_TRUE(VectorNear(in, QuaternionToEuler(EulerToQuaternion(in)), 1e-3F)) << in;
}

TEST(Quaternionf, MatrixToEulerFoldsIntoPositiveRange)
{
    // Tiny negative angles stay (no jump to almost 2π); larger ones wrap.
    const struct
    {
        // The last case ends just short of a full turn and must come back as the same tiny
        // negative angle as the first. The tolerance of 2e-5 is small enough to tell -0.00005 from
        // +0.00005.
        float angle, expected;
    } cases[] = {
        {-0.00005F, -0.00005F},   {-0.001F, 6.2831855F - 0.001F},     {-kPI * 0.5F, 6.2831855F - kPI * 0.5F},
        {kPI * 0.5F, kPI * 0.5F}, {2.0F * kPI - 0.00005F, -0.00005F},
    };
    for (const auto& c : cases)
    {
        Vector3f e;
        EXPECT_TRUE(MatrixToEuler(RotationZ(c.angle), e));
        EXPECT_NEAR(c.expected, e.z, 2e-5F) << c.angle;
        EXPECT_TRUE(MatrixToEuler(RotationY(c.angle), e));
        EXPECT_NEAR(c.expected, e.y, 2e-5F) << c.angle;
    }
}

TEST(Quaternionf, MatrixToEulerGimbalLock)
{
    // At x = ±90° only y ± z is defined: z becomes 0, y carries the rest, and the result
    // is not unique.
    const struct
    {
        // At x = +90° the difference y - z survives: 0.5 - 0.2 = 0.3. At -90° it is the sum, 0.5 +
        // 0.2 = 0.7, and x is reported as 270°. In the third case 0.1 - 0.6 = -0.5 wraps to 2π -
        // 0.5.
        Vector3f in;
        Vector3f expected;
    } cases[] = {
        {Vector3f(kPI * 0.5F, 0.5F, 0.2F), Vector3f(kPI * 0.5F, 0.3F, 0.0F)},
        {Vector3f(-kPI * 0.5F, 0.5F, 0.2F), Vector3f(1.5F * kPI, 0.7F, 0.0F)},
        {Vector3f(kPI * 0.5F, 0.1F, 0.6F), Vector3f(kPI * 0.5F, 2.0F * kPI - 0.5F, 0.0F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in);
        Matrix3x3f m = RotationY(c.in.y) * RotationX(c.in.x) * RotationZ(c.in.z);
        Vector3f e(9, 9, 9);
        // False means that the angles are not unique, not that the call failed: e is still written
        // and usable.
        EXPECT_FALSE(MatrixToEuler(m, e));
        EXPECT_EQ(0.0F, e.z);
        EXPECT_TRUE(VectorNear(c.expected, e, 1e-3F));
        // The angles differ from the input, so the real requirement is that they rebuild the same
        // matrix.
        EXPECT_TRUE(MatrixNear(m, RotationY(e.y) * RotationX(e.x) * RotationZ(e.z), 1e-3F));
    }

    // Just inside the limit the angles are still unique.
    Vector3f e;
    // The argument of asin is the sine of x, so the two calls bracket the limit: 0.998 still
    // counts as unique and 0.9995 no longer does.
    EXPECT_TRUE(MatrixToEuler(RotationX(std::asin(0.998F)), e));
    EXPECT_FALSE(MatrixToEuler(RotationX(std::asin(0.9995F)), e));
}

TEST(Quaternionf, LerpTakesShorterArcAndNormalizes)
{
    const Quaternionf a = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.2F);
    const Quaternionf b = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.6F);
    EXPECT_TRUE(QuaternionNear(a, Lerp(a, b, 0.0F)));
    EXPECT_TRUE(QuaternionNear(b, Lerp(a, b, 1.0F)));
    // b and -b are the same rotation, but -b lies on the far side from a. The result is expected
    // as b, which shows that the sign is flipped before blending.
    EXPECT_TRUE(QuaternionNear(b, Lerp(a, -b, 1.0F)));
    EXPECT_TRUE(QuaternionNear(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.4F), Lerp(a, -b, 0.5F)));
    // The two quaternions are 1 radian apart, half the rotation angle, so their plain average
    // would have length cos(0.5), about 0.88, without the final normalisation.
    EXPECT_NEAR(1.0F, Magnitude(Lerp(Quaternionf::identity(), AxisAngleToQuaternion(Vector3f(1, 0, 0), 2.0F), 0.5F)),
                1e-6F);
}

TEST(Quaternionf, Slerp)
{
    // q and -q: the second argument is negated first, so the result is q.
    for (const Quaternionf& q : kRotations)
    {
        for (float t : {0.0F, 0.3F, 1.0F})
            EXPECT_TRUE(QuaternionNear(q, Slerp(q, -q, t))) << q << " at " << t;
    }

    // Far apart: constant angular speed.
    const Quaternionf from = Quaternionf::identity();
    // The dot product with identity is cos(1), about 0.54, well below the 0.95 at which Slerp
    // switches to Lerp.
    const Quaternionf to = AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.0F);
    for (float t : {0.0F, 0.25F, 0.5F, 0.9F, 1.0F})
    {
        EXPECT_TRUE(QuaternionNear(AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.0F * t), Slerp(from, to, t))) << t;
        EXPECT_TRUE(QuaternionNear(AxisAngleToQuaternion(Vector3f(0, 1, 0), 2.0F * t), Slerp(from, -to, t))) << t;
    }

    // Close together (dot >= 0.95): exactly the normalised Lerp.
    const Quaternionf near1 = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 0.6F); // dot = cos(0.3) > 0.95
    for (float t : {0.1F, 0.5F, 0.8F})
    {
        // Exact equality is intended, since a true slerp would differ slightly here.
        EXPECT_EQ(Lerp(from, near1, t), Slerp(from, near1, t));
        EXPECT_EQ(Lerp(from, near1, t), Slerp(from, -near1, t));
    }
    // Just below the limit it is the true slerp, which differs from Lerp mid-way.
    const Quaternionf far1 = AxisAngleToQuaternion(Vector3f(0, 0, 1), 2.0F * std::acos(0.94F));
    // The comparison uses t = 0.3 because at 0.5 both methods give the same midpoint by symmetry
    // and could not be told apart.
    EXPECT_NE(Lerp(from, far1, 0.3F), Slerp(from, far1, 0.3F));
    EXPECT_TRUE(
        QuaternionNear(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.6F * std::acos(0.94F)), Slerp(from, far1, 0.3F)));
}

TEST(Quaternionf, FromToQuaternion)
{
    const struct
    {
        // Beyond ordinary pairs the table holds equal vectors, exactly opposite ones along each
        // axis and along a skew direction, and a nearly opposite pair. For opposite vectors the
        // cross product vanishes and gives no axis. All vectors are unit length, as
        // FromToQuaternionSafe is the form tested with other lengths.
        Vector3f from, to;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(1, 0, 0)},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-3, 0.5F, 1))},
        {Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(1, 2, 3))},
        {Normalize(Vector3f(1, 2, 3)), -Normalize(Vector3f(1, 2, 3))},
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0)},
        {Vector3f(0, 1, 0), Vector3f(0, -1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, -1)},
        {Vector3f(0, 0, 1), Normalize(Vector3f(0, 0.002F, -1))},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        Quaternionf q = FromToQuaternion(c.from, c.to);
        EXPECT_NEAR(1.0F, Magnitude(q), 1e-5F);
        // Many rotations carry one direction onto another, so the test checks where c.from ends up
        // instead of expecting particular components.
        EXPECT_TRUE(VectorNear(c.to, q * c.from, 1e-4F));
    }

    EXPECT_EQ(Quaternionf::identity(), FromToQuaternion(Vector3f(0, 1, 0), Vector3f(0, 1, 0)));

    // Opposite vectors: a half turn about an axis perpendicular to x.
    Quaternionf q = FromToQuaternion(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
    // A half turn has w = cos 90° = 0, and an axis perpendicular to x has no x part. Which
    // perpendicular axis is chosen stays open, so only y² + z² = 1 is required.
    EXPECT_NEAR(0.0F, q.w, 1e-6F);
    EXPECT_NEAR(0.0F, q.x, 1e-6F);
    EXPECT_NEAR(1.0F, q.y * q.y + q.z * q.z, 1e-6F);
}

TEST(Quaternionf, FromToQuaternionSafe)
{
    EXPECT_EQ(Quaternionf::identity(), FromToQuaternionSafe(Vector3f(0, 0, 0), Vector3f(1, 0, 0)));
    // Either argument being too short is enough for identity; here it is the second, at 0.000005.
    EXPECT_EQ(Quaternionf::identity(), FromToQuaternionSafe(Vector3f(1, 0, 0), Vector3f(0, 0.000005F, 0)));
    // Lengths of 5 and 0.5 must not affect the rotation, only the directions count.
    EXPECT_TRUE(QuaternionNear(FromToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0)),
                               FromToQuaternionSafe(Vector3f(5, 0, 0), Vector3f(0, 0.5F, 0))));
}

TEST(Quaternionf, LookRotation)
{
    // The starting value is not a rotation, so the checks can pass only if the call really writes
    // q.
    Quaternionf q(9, 9, 9, 9);
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &q));
    EXPECT_TRUE(SameRotation(Quaternionf::identity(), q));

    const struct
    {
        // View and up need be neither unit length nor perpendicular to each other, only not
        // parallel.
        Vector3f view, up;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, -3), Vector3f(0, 1, 0)},
        {Vector3f(1, 2, 3), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
        {Vector3f(-2, 0.5F, 0.1F), Vector3f(0.3F, 1, 0.2F)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.view << " up " << c.up);
        ASSERT_TRUE(LookRotationToQuaternion(c.view, c.up, &q));
        // The rotation carries local z to the view direction and local y to the corrected up.
        Vector3f forward = q * Vector3f(0, 0, 1);
        Vector3f up = q * Vector3f(0, 1, 0);
        EXPECT_TRUE(VectorNear(Normalize(c.view), forward, 1e-5F));
        // Up is the given up made perpendicular to the view.
        EXPECT_NEAR(0.0F, Dot(Cross(up, c.up), forward), 1e-5F);
        // The triple product above is zero whenever up, c.up and forward share a plane, which an
        // upside-down result would also satisfy. The sign of this dot product rules that out.
        EXPECT_GT(Dot(up, c.up), 0.0F);
    }
}

TEST(Quaternionf, LookRotationFailureLeavesOutputUntouched)
{
    const struct
    {
        // No rotation is defined when the view is zero or nearly so, when view and up are parallel
        // or opposite, or when up is zero.
        Vector3f view, up;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 1, 0)}, {Vector3f(0, 0.000005F, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, 2, 0), Vector3f(0, 1, 0)}, {Vector3f(0, -1, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.view << " up " << c.up);
        const Quaternionf sentinel(9, 8, 7, 6);
        // The caller may keep a previous orientation in q and ignore a failed call, so no
        // component may change.
        Quaternionf q = sentinel;
        EXPECT_FALSE(LookRotationToQuaternion(c.view, c.up, &q));
        EXPECT_EQ(sentinel, q);

        // LookRotationToMatrix must keep the same promise, and nine distinct values reveal a
        // partial write or a swap.
        Matrix3x3f m(1, 2, 3, 4, 5, 6, 7, 8, 9);
        const Matrix3x3f before = m;
        EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, &m));
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(before[i], m[i]);
    }
}
