/*
 * Checks the two-, three- and four-component vectors, from constants and operators up to building
 * orthonormal bases and turning one direction towards another. Most tests walk a table of inputs
 * and expected results, using exact equality where the arithmetic is exact and VectorNear or a
 * tolerance where rounding enters. Two rules link the later tests: a length of at most epsilon
 * counts as zero, and OrthoNormalVectorFast supplies the substitute axis wherever the inputs leave
 * a direction open. A change to either one therefore shows up in several tests.
 */
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Math/MathTestUtility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(Vector3f, ClassConstants)
{
    EXPECT_EQ(0.00001F, Vector3f::epsilon);
    EXPECT_EQ(0.00001F, Vector2f::epsilon);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Vector3f::infinity);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Vector2f::infinity);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::numeric_limits<float>::infinity(), Vector3f::infinityVec[i]);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Vector2f::infinityVec.x);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), Vector2f::infinityVec.y);
    EXPECT_EQ(Vector3f(0, 0, 0), Vector3f::zero);
    EXPECT_EQ(Vector3f(1, 1, 1), Vector3f::one);
    EXPECT_EQ(Vector3f(1, 0, 0), Vector3f::xAxis);
    EXPECT_EQ(Vector3f(0, 1, 0), Vector3f::yAxis);
    EXPECT_EQ(Vector3f(0, 0, 1), Vector3f::zAxis);
    EXPECT_EQ(Vector2f(0, 0), Vector2f::zero);
    EXPECT_EQ(Vector2f(1, 0), Vector2f::xAxis);
    EXPECT_EQ(Vector2f(0, 1), Vector2f::yAxis);
}

TEST(Vector3f, LayoutIsThreePackedFloats)
{
    // Checked at compile time. Reading a vector as an array through GetPtr steps from x to y to z,
    // which works only without padding between them.
    static_assert(sizeof(Vector3f) == 3 * sizeof(float), "Vector3f must be three packed floats");
    static_assert(sizeof(Vector2f) == 2 * sizeof(float), "Vector2f must be two packed floats");
    static_assert(sizeof(Vector4f) == 4 * sizeof(float), "Vector4f must be four packed floats");
    Vector3f v(1, 2, 3);
    EXPECT_EQ(&v.x, v.GetPtr());
    EXPECT_EQ(2.0F, v[1]);
    EXPECT_EQ(3.0F, v.GetPtr()[2]);
}

TEST(Vector3f, CrossIsRightHanded)
{
    // The three axes in cyclic order each give the next one. Swapping the arguments flips the
    // sign, so a left-handed version would fail here.
    EXPECT_EQ(Vector3f::zAxis, Cross(Vector3f::xAxis, Vector3f::yAxis));
    EXPECT_EQ(Vector3f::xAxis, Cross(Vector3f::yAxis, Vector3f::zAxis));
    EXPECT_EQ(Vector3f::yAxis, Cross(Vector3f::zAxis, Vector3f::xAxis));
    EXPECT_EQ(-Vector3f::zAxis, Cross(Vector3f::yAxis, Vector3f::xAxis));

    const struct
    {
        Vector3f a, b, expected;
    } cases[] = {
        {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(-3, 6, -3)},
        {Vector3f(-2, 0.5F, 7), Vector3f(3, -1, 2), Vector3f(8, 25, 0.5F)},
        {Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(0, 0, 0)},
    };
    // For the first row y is 3 * 4 - 1 * 6 = 6. The last row has parallel inputs, whose cross
    // product is the zero vector.
    for (const auto& c : cases)
    {
        Vector3f r = Cross(c.a, c.b);
        EXPECT_TRUE(VectorNear(c.expected, r));
        EXPECT_NEAR(0.0F, Dot(r, c.a), 1e-4F);
        EXPECT_NEAR(0.0F, Dot(r, c.b), 1e-4F);
    }
}

TEST(Vector3f, ArithmeticAndMagnitude)
{
    Vector3f a(1, -2, 3);
    Vector3f b(4, 5, -6);
    EXPECT_EQ(Vector3f(5, 3, -3), a + b);
    EXPECT_EQ(Vector3f(-3, -7, 9), a - b);
    EXPECT_EQ(Vector3f(2, -4, 6), a * 2.0F);
    EXPECT_EQ(Vector3f(2, -4, 6), 2.0F * a);
    EXPECT_EQ(Vector3f(0.5F, -1, 1.5F), a / 2.0F);
    EXPECT_EQ(-24.0F, Dot(a, b));
    EXPECT_EQ(14.0F, SqrMagnitude(a));
    EXPECT_FLOAT_EQ(std::sqrt(14.0F), Magnitude(a));
    EXPECT_EQ(Vector3f(4, -10, -18), Scale(a, b));

    // Adding b and taking a away gives b exactly because these small whole numbers have no
    // rounding error; scaling by 0.5 is exact as well.
    Vector3f c = a;
    c += b;
    c -= a;
    EXPECT_EQ(b, c);
    c *= 0.5F;
    EXPECT_EQ(Vector3f(2, 2.5F, -3), c);
    c /= 0.5F;
    EXPECT_EQ(b, c);
}

TEST(Vector3f, DivisionByZeroIsUnchecked)
{
    Vector3f v(1, 0, -1);
    // Under IEEE rules 1 / 0 is infinite and 0 / 0 is NaN, so callers that may pass zero have to
    // test for it first.
    v /= 0.0F;
    EXPECT_TRUE(std::isinf(v.x));
    EXPECT_TRUE(std::isnan(v.y));
    EXPECT_TRUE(std::isinf(v.z));
    // Normalize divides by a length of 0 here. NormalizeSafe is the variant that returns zero for
    // such input.
    EXPECT_FALSE(IsFinite(Normalize(Vector3f::zero)));
}

TEST(Vector3f, NormalizeSafeZeroesShortVectors)
{
    const struct
    {
        Vector3f in, expected;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {Vector3f(0.00001F, 0, 0), Vector3f(0, 0, 0)}, // exactly epsilon still counts as zero
        {Vector3f(0, -0.000005F, 0), Vector3f(0, 0, 0)},
        {Vector3f(0, 0, 0.00002F), Vector3f(0, 0, 1)},
        {Vector3f(3, 4, 0), Vector3f(0.6F, 0.8F, 0)},
        {Vector3f(-2, 0, 0), Vector3f(-1, 0, 0)},
    };
    // The length must be greater than epsilon to be normalized: 0.00001 gives the zero vector,
    // while 0.00002 already gives a full unit vector.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.in);
        EXPECT_TRUE(VectorNear(c.expected, NormalizeSafe(c.in), 1e-6F));
    }
    EXPECT_TRUE(VectorNear(Vector3f(0.6F, 0.8F, 0), Normalize(Vector3f(3, 4, 0)), 1e-6F));
}

TEST(Vector3f, MinMaxKeepFirstArgumentOnTies)
{
    // Each component is chosen on its own, so the result can mix both arguments: x and z or y may
    // come from different vectors.
    EXPECT_EQ(Vector3f(1, -5, 2), min(Vector3f(1, 2, 3), Vector3f(4, -5, 2)));
    EXPECT_EQ(Vector3f(4, 2, 3), max(Vector3f(1, 2, 3), Vector3f(4, -5, 2)));

    // -0 and +0 compare equal, so the sign shows which argument was kept.
    Vector3f negZero(-0.0F, -0.0F, -0.0F);
    Vector3f posZero(0.0F, 0.0F, 0.0F);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(std::signbit(min(negZero, posZero)[i]));
        EXPECT_FALSE(std::signbit(min(posZero, negZero)[i]));
        EXPECT_TRUE(std::signbit(max(negZero, posZero)[i]));
        EXPECT_FALSE(std::signbit(max(posZero, negZero)[i]));
    }
    EXPECT_TRUE(std::signbit(min(Vector2f(-0.0F, -0.0F), Vector2f(0.0F, 0.0F)).x));
    EXPECT_FALSE(std::signbit(max(Vector2f(0.0F, 0.0F), Vector2f(-0.0F, -0.0F)).y));
}

TEST(Vector3f, LerpIsComponentWise)
{
    Vector3f a(1, 2, 3);
    Vector3f b(5, -2, 3);
    // Both ends must be hit exactly, with no rounding left over from the blend.
    EXPECT_EQ(a, Lerp(a, b, 0.0F));
    EXPECT_EQ(b, Lerp(a, b, 1.0F));
    EXPECT_EQ(Vector3f(3, 0, 3), Lerp(a, b, 0.5F));
    // t is not limited to the range 0 to 1. At 1.5 the result runs past b: x = 1 + 1.5 * 4 = 7 and
    // y = 2 - 1.5 * 4 = -4.
    EXPECT_EQ(Vector3f(7, -4, 3), Lerp(a, b, 1.5F));
    EXPECT_EQ(Vector2f(2, 1), Lerp(Vector2f(0, 2), Vector2f(4, 0), 0.5F));
    EXPECT_EQ(Vector4f(2, 1, 0, 4), Lerp(Vector4f(0, 2, 0, 8), Vector4f(4, 0, 0, 0), 0.5F));
}

TEST(Vector3f, InverseSafe)
{
    const struct
    {
        float in, expected;
    } cases[] = {
        {0.00001F, 0.0F},          {-0.00001F, 0.0F},           {0.0F, 0.0F}, {0.000005F, 0.0F},
        {0.0001F, 1.0F / 0.0001F}, {-0.0001F, -1.0F / 0.0001F}, {2.0F, 0.5F}, {-4.0F, -0.25F},
    };
    // Inputs with an absolute value up to and including epsilon give 0 instead of a huge
    // reciprocal. The sign of larger inputs is kept.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, InverseSafe(c.in)) << c.in;
    // 0.0001 has no exact float form, so its reciprocal is compared with 10000 under a tolerance.
    EXPECT_NEAR(10000.0F, InverseSafe(0.0001F), 0.01F);
    EXPECT_EQ(Vector3f(0.5F, 0.0F, -0.25F), InverseSafe(Vector3f(2.0F, 0.00001F, -4.0F)));
}

TEST(Vector3f, ClampedMove)
{
    const struct
    {
        float lhs, rhs, maxDelta, expected;
    } cases[] = {
        {0, 10, 3, 3}, {10, 0, 3, 7}, {0, 2, 3, 2}, {2, 0, 3, 0}, {5, 5, 1, 5}, {-1, -4, 1, -2},
    };
    // The step goes towards rhs from either side and stops there: 0 towards 10 by 3 gives 3, but 0
    // towards 2 by 3 gives 2.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, ClampedMove(c.lhs, c.rhs, c.maxDelta))
            << c.lhs << " -> " << c.rhs << " by " << c.maxDelta;
}

TEST(Vector3f, MoveTowards)
{
    const struct
    {
        Vector3f current, target;
        float maxDistance;
        Vector3f expected;
    } cases[] = {
        {Vector3f(0, 0, 0), Vector3f(10, 0, 0), 3, Vector3f(3, 0, 0)},
        {Vector3f(1, 1, 1), Vector3f(1, 1, -9), 2.5F, Vector3f(1, 1, -1.5F)},
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 5, Vector3f(3, 4, 0)}, // exactly in reach
        {Vector3f(0, 0, 0), Vector3f(3, 4, 0), 100, Vector3f(3, 4, 0)},
        {Vector3f(2, 2, 2), Vector3f(2, 2, 2), 0, Vector3f(2, 2, 2)},
        {Vector3f(0, 0, 0), Vector3f(0.000005F, 0, 0), 0, Vector3f(0.000005F, 0, 0)}, // too short to have a direction
        {Vector3f(0, 0, 0), Vector3f(10, 0, 0), -1, Vector3f(-1, 0, 0)},              // negative distance moves away
    };
    // In the second row the distance is 10 and the step 2.5, so z goes from 1 to -1.5. A target
    // closer than epsilon is returned as it is, even with a maximum distance of 0, because no
    // direction can be derived from so short a difference.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target << " by " << c.maxDistance);
        EXPECT_TRUE(VectorNear(c.expected, MoveTowards(c.current, c.target, c.maxDistance)));
    }
}

TEST(Vector3f, OrthoNormalVectorFastGivesUnitPerpendicular)
{
    // These fix the sign as well as the axis. Other tests depend on it, for example the turn
    // between opposite vectors in RotateTowards and Slerp.
    EXPECT_TRUE(VectorNear(Vector3f(0, -1, 0), OrthoNormalVectorFast(Vector3f(0, 0, 1))));
    EXPECT_TRUE(VectorNear(Vector3f(0, 1, 0), OrthoNormalVectorFast(Vector3f(1, 0, 0))));
    EXPECT_TRUE(VectorNear(Vector3f(-1, 0, 0), OrthoNormalVectorFast(Vector3f(0, 1, 0))));

    // The third and fourth inputs have z of about -0.709 and 0.704 after normalizing, so they lie
    // close to the branch limit of 0.7071 on either side.
    const Vector3f inputs[] = {
        Normalize(Vector3f(1, 1, 1)),
        Normalize(Vector3f(0.1F, -0.2F, 0.97F)),
        Normalize(Vector3f(-0.7F, 0.1F, -0.71F)),
        Normalize(Vector3f(0.7F, 0.1F, 0.70F)),
        Normalize(Vector3f(3, -4, 0.5F)),
        Vector3f(0, 0, -1),
    };
    for (const Vector3f& n : inputs)
    {
        SCOPED_TRACE(testing::Message() << n);
        // For a unit vector, |z| above 0.7071 means y² + z² is at least 0.5, and otherwise x² + y²
        // is. Choosing the plane this way keeps the length that is divided by well away from zero.
        Vector3f p = OrthoNormalVectorFast(n);
        EXPECT_NEAR(1.0F, Magnitude(p), 1e-6F);
        EXPECT_NEAR(0.0F, Dot(p, n), 1e-6F);
        // The branch taken decides which plane the result lies in.
        if (std::fabs(n.z) > 0.70710677F)
            EXPECT_EQ(0.0F, p.x);
        else
            EXPECT_EQ(0.0F, p.z);
    }
}

TEST(Vector3f, OrthoNormalizeTwoVectors)
{
    const struct
    {
        Vector3f u, v;
        Vector3f expectedU, expectedV;
    } cases[] = {
        {Vector3f(2, 0, 0), Vector3f(3, 4, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 5), Vector3f(0, -2, 7), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
        // v parallel to u: replaced by the fast perpendicular of u.
        {Vector3f(3, 0, 0), Vector3f(-6, 0, 0), Vector3f(1, 0, 0), OrthoNormalVectorFast(Vector3f(1, 0, 0))},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 1), Vector3f(0, 0, 1), OrthoNormalVectorFast(Vector3f(0, 0, 1))},
        // u too short: it becomes the x axis.
        {Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0.00001F, 0, 0), Vector3f(0, 0, 3), Vector3f(1, 0, 0), Vector3f(0, 0, 1)},
    };
    // u is normalized first, then the part of v along u is removed and the rest normalized. In the
    // first row (3, 4, 0) loses (3, 0, 0), which leaves (0, 4, 0) and so (0, 1, 0).
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v);
        // OrthoNormalize writes its results through the pointers, so the table rows are copied
        // first.
        Vector3f u = c.u;
        Vector3f v = c.v;
        OrthoNormalize(&u, &v);
        EXPECT_TRUE(VectorNear(c.expectedU, u));
        EXPECT_TRUE(VectorNear(c.expectedV, v));
    }

    // The dot product of these two is -2 + 1 + 3 = 2, so v really has to be changed to become
    // perpendicular.
    Vector3f u(1, 2, 3);
    Vector3f v(-2, 0.5F, 1);
    OrthoNormalize(&u, &v);
    EXPECT_NEAR(1.0F, Magnitude(u), 1e-6F);
    EXPECT_NEAR(1.0F, Magnitude(v), 1e-6F);
    EXPECT_NEAR(0.0F, Dot(u, v), 1e-6F);
    // The first vector keeps its direction; the correction falls on the second.
    EXPECT_TRUE(VectorNear(Normalize(Vector3f(1, 2, 3)), u));
}

TEST(Vector3f, OrthoNormalizeThreeVectors)
{
    const struct
    {
        Vector3f u, v, w;
    } cases[] = {
        {Vector3f(1, 2, 3), Vector3f(-2, 0.5F, 1), Vector3f(0.3F, -1, 2)},
        {Vector3f(0, 3, 0), Vector3f(1, 1, 0), Vector3f(5, 5, -5)},
        {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 4, 4)},
    };
    // In the last row v is parallel to u, so v comes from the fast perpendicular, (0, 1, 0), and w
    // is then made perpendicular to that.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v << ", " << c.w);
        Vector3f u = c.u, v = c.v, w = c.w;
        OrthoNormalize(&u, &v, &w);
        EXPECT_NEAR(1.0F, Magnitude(u), 1e-5F);
        EXPECT_NEAR(1.0F, Magnitude(v), 1e-5F);
        EXPECT_NEAR(1.0F, Magnitude(w), 1e-5F);
        EXPECT_NEAR(0.0F, Dot(u, v), 1e-5F);
        EXPECT_NEAR(0.0F, Dot(u, w), 1e-5F);
        EXPECT_NEAR(0.0F, Dot(v, w), 1e-5F);
        // w keeps its side of the u-v plane.
        EXPECT_GT(Dot(w, c.w), 0.0F);
    }

    // w in the plane of u and v: replaced by u × v.
    Vector3f u(1, 0, 0), v(1, 1, 0), w(2, -3, 0);
    // v becomes the y axis. Removing the x and y parts of (2, -3, 0) leaves nothing to normalize,
    // so w has to come from the cross product.
    OrthoNormalize(&u, &v, &w);
    EXPECT_TRUE(VectorNear(Vector3f(1, 0, 0), u));
    EXPECT_TRUE(VectorNear(Vector3f(0, 1, 0), v));
    EXPECT_TRUE(VectorNear(Vector3f(0, 0, 1), w));

    // Degenerate everything: x axis, its fast perpendicular, their cross product.
    u = Vector3f::zero;
    v = Vector3f::zero;
    w = Vector3f::zero;
    OrthoNormalize(&u, &v, &w);
    EXPECT_TRUE(VectorNear(Vector3f(1, 0, 0), u));
    EXPECT_TRUE(VectorNear(Vector3f(0, 1, 0), v));
    EXPECT_TRUE(VectorNear(Vector3f(0, 0, 1), w));
}

TEST(Vector3f, RotateTowards)
{
    // A quarter turn in radians; c45 below is both the sine and the cosine of 45 degrees.
    const float kQuarter = kPI * 0.5F;
    const float c45 = std::sqrt(0.5F);
    const struct
    {
        Vector3f current, target;
        float maxRadians, maxMagnitudeDelta;
        Vector3f expected;
    } cases[] = {
        // Limited by the angle.
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), kQuarter * 0.5F, 0, Vector3f(c45, c45, 0)},
        // The whole way.
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), 10, 0, Vector3f(0, 0, 1)},
        // Magnitude moves by at most maxMagnitudeDelta.
        {Vector3f(2, 0, 0), Vector3f(0, 5, 0), 10, 1, Vector3f(0, 3, 0)},
        {Vector3f(4, 0, 0), Vector3f(0, 1, 0), 10, 10, Vector3f(0, 1, 0)},
        // Opposite directions turn about the fast perpendicular of current (here y).
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), kQuarter, 0, Vector3f(0, 0, -1)},
        // Parallel: plain MoveTowards.
        {Vector3f(1, 0, 0), Vector3f(4, 0, 0), 0.1F, 2, Vector3f(3, 0, 0)},
        // Zero current: plain MoveTowards by maxMagnitudeDelta.
        {Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.1F, 1, Vector3f(0, 1, 0)},
        {Vector3f(0, 3, 0), Vector3f(0, 0, 0), 0.1F, 1, Vector3f(0, 2, 0)},
    };
    // Angle and length are limited separately. A limit of 10 radians exceeds π, so those rows
    // reach the target direction and show the length rule alone: 2 towards 5 by at most 1 gives 3,
    // and 4 towards 1 by at most 10 stops at 1. For opposite vectors the turn is right-handed, so
    // a quarter turn of +x about +y gives -z.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.current << " -> " << c.target);
        EXPECT_TRUE(VectorNear(c.expected, RotateTowards(c.current, c.target, c.maxRadians, c.maxMagnitudeDelta)));
    }
}

TEST(Vector3f, SlerpInterpolatesAngleAndMagnitude)
{
    const float c45 = std::sqrt(0.5F);
    const struct
    {
        Vector3f a, b;
        float t;
        Vector3f expected;
    } cases[] = {
        {Vector3f(1, 0, 0), Vector3f(0, 3, 0), 0.5F, Vector3f(c45, c45, 0) * 2.0F},
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), 0.0F, Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 1, 0), 1.0F, Vector3f(0, 1, 0)},
        // Opposite: turns by t·π about the fast perpendicular of a (here y).
        {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), 0.5F, Vector3f(0, 0, -1)},
        // Parallel and zero-length inputs fall back to Lerp.
        {Vector3f(1, 0, 0), Vector3f(3, 0, 0), 0.5F, Vector3f(2, 0, 0)},
        {Vector3f(0, 0, 0), Vector3f(0, 4, 0), 0.25F, Vector3f(0, 1, 0)},
        {Vector3f(0, 0, 2), Vector3f(0, 0, 0), 0.25F, Vector3f(0, 0, 1.5F)},
    };
    // The length is interpolated along with the angle: halfway between lengths 1 and 3 the result
    // is 45 degrees round with length 2. With a zero-length input there is no angle to share out,
    // so 2 towards 0 at 0.25 gives 1.5.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " -> " << c.b << " at " << c.t);
        EXPECT_TRUE(VectorNear(c.expected, Slerp(c.a, c.b, c.t)));
    }
}

TEST(Vector2f, Basics)
{
    Vector2f a(3, 4);
    EXPECT_EQ(5.0F, Magnitude(a));
    EXPECT_EQ(25.0F, SqrMagnitude(a));
    EXPECT_EQ(Vector2f(0.6F, 0.8F), Normalize(a));
    // The same limit as for Vector3f: a length of exactly epsilon counts as zero.
    EXPECT_EQ(Vector2f(0, 0), NormalizeSafe(Vector2f(0.00001F, 0)));
    EXPECT_EQ(Vector2f(4, 6), a + Vector2f(1, 2));
    EXPECT_EQ(Vector2f(6, 8), a * 2.0F);
    EXPECT_EQ(11.0F, Dot(a, Vector2f(1, 2)));
    EXPECT_EQ(Vector2f(1, 4), min(a, Vector2f(1, 5)));
}

TEST(Vector4f, Basics)
{
    Vector4f a(1, 2, 3, 4);
    EXPECT_EQ(30.0F, SqrMagnitude(a));
    EXPECT_EQ(Vector4f(2, 4, 6, 8), a * 2.0F);
    // The scalar becomes the fourth component, w, which index 3 reads below.
    EXPECT_EQ(Vector4f(1, 2, 3, 1), Vector4f(Vector3f(1, 2, 3), 1.0F));
    EXPECT_EQ(10.0F, Dot(a, Vector4f(1, 1, 1, 1)));
    EXPECT_EQ(4.0F, a[3]);
}
