/*
 * Calls the native functions behind the managed math types directly and pins down their exact
 * behaviour. The first test checks the binding table that ties managed names to those functions;
 * the rest cover power-of-two rounding, noise, vectors, quaternions, matrices and bounds. Where a
 * result must match to the last bit, floats are compared through their bit patterns, and elsewhere
 * a tolerance is used. Much of the weight lies on edge cases: NaN, negative zero, zero-length
 * axes, singular matrices and values right at a limit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "Runtime/Export/Generated/Math.h"
#include "Runtime/Export/InternalCallTable.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Tests/TestSupport/LogCapture.h"

// The native rows of the math value types, called directly as the runtime
// calls them once bound.

namespace
{
// Comparing bits tells 0.0 from -0.0 and lets NaN be compared, neither of which float equality
// does. memcpy avoids breaking the aliasing rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Stricter than comparing rotations: a quaternion and its negation turn vectors alike but fail
// here.
void ExpectSameBits(const Quaternionf& expected, const Quaternionf& actual)
{
    EXPECT_EQ(Bits(expected.x), Bits(actual.x));
    EXPECT_EQ(Bits(expected.y), Bits(actual.y));
    EXPECT_EQ(Bits(expected.z), Bits(actual.z));
    EXPECT_EQ(Bits(expected.w), Bits(actual.w));
}

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// Goes through a matrix with no translation and unit scale, so that the quaternion alone decides
// the result.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    Matrix4x4f m;
    m.SetTRS(Vector3f(0.0F, 0.0F, 0.0F), q, Vector3f(1.0F, 1.0F, 1.0F));
    return m.MultiplyVector3(v);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST(ExportMathTable, BindsTwentySixRowsInClassOrder)
{
    const InternalCallTable& table = gExportMathTable;
    // Fatal on a mismatch, because the checks below use the fixed indexes 0 and 25.
    ASSERT_EQ(table.count, 26);
    std::set<std::string> names;
    std::map<std::string, int> perClass;
    std::string order;
    for (int i = 0; i < table.count; i++)
    {
        const std::string name = table.names[i];
        EXPECT_TRUE(names.insert(name).second) << name << " bound twice";
        // Cuts the name at the double colon, so "TorvuEngine.Vector3::INTERNAL_CALL_Slerp" counts
        // towards "TorvuEngine.Vector3".
        const std::string klass = name.substr(0, name.find("::"));
        // A class is appended when its count is still zero, so the string records the order of
        // first appearance.
        if (perClass[klass]++ == 0)
            order += klass + " ";
    }
    EXPECT_EQ(order,
              "TorvuEngine.Vector3 TorvuEngine.Quaternion TorvuEngine.Matrix4x4 TorvuEngine.Bounds TorvuEngine.Mathf ");
    // The five counts add up to the total: 4 + 10 + 7 + 3 + 2 = 26.
    EXPECT_EQ(perClass["TorvuEngine.Vector3"], 4);
    EXPECT_EQ(perClass["TorvuEngine.Quaternion"], 10);
    EXPECT_EQ(perClass["TorvuEngine.Matrix4x4"], 7);
    EXPECT_EQ(perClass["TorvuEngine.Bounds"], 3);
    EXPECT_EQ(perClass["TorvuEngine.Mathf"], 2);
    EXPECT_STREQ(table.names[0], "TorvuEngine.Vector3::INTERNAL_CALL_Slerp");
    EXPECT_STREQ(table.names[25], "TorvuEngine.Mathf::INTERNAL_CALL_PerlinNoise");
    EXPECT_EQ(names.count("TorvuEngine.Matrix4x4::get_isIdentity"), 1u);
    EXPECT_EQ(names.count("TorvuEngine.Quaternion::INTERNAL_CALL_Internal_ToAxisAngleRad"), 1u);
    EXPECT_EQ(names.count("TorvuEngine.Bounds::INTERNAL_CALL_Internal_IntersectRay"), 1u);
    // Names and entry points are parallel arrays. Checking the first and last pair catches one
    // array being shifted against the other.
    EXPECT_EQ(table.entryPoints[0], reinterpret_cast<InternalCallEntry>(&Vector3_CUSTOM_Slerp));
    EXPECT_EQ(table.entryPoints[25], reinterpret_cast<InternalCallEntry>(&Mathf_CUSTOM_PerlinNoise));
}

// A value halfway between two powers goes up: 3 gives 4 and 6 gives 8, while 5 is nearer to 4.
// From 0x60000000, the midpoint between 2^30 and 2^31, the answer would be 2^31, which does not
// fit in an int and appears as INT32_MIN. Negative input gives 0.
TEST(MathBindings, ClosestPowerOfTwoTable)
{
    const struct
    {
        int value;
        int expected;
    } cases[] = {
        {0, 0},
        {1, 1},
        {2, 2},
        {3, 4},
        {5, 4},
        {6, 8},
        {12, 16},
        {100, 128},
        {0x40000000, 0x40000000},
        {0x5FFFFFFF, 0x40000000},
        {0x60000000, INT32_MIN},
        {INT32_MAX, INT32_MIN},
        {-1, 0},
        {-2, 0},
        {-0x40000000, 0},
        {INT32_MIN + 1, 0},
        // The bit trick alone would hand the lowest integer back unchanged.
        {INT32_MIN, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Mathf_CUSTOM_ClosestPowerOfTwo(c.value), c.expected) << c.value;
}

TEST(MathBindings, PerlinNoiseIsNormalisedWithoutClamping)
{
    const float points[][2] = {{0.0F, 0.0F}, {0.3F, 0.7F}, {12.5F, -3.25F}, {-100.1F, 55.9F}};
    for (const auto& p : points)
    {
        const float raw = PerlinNoise::Noise(p[0], p[1]);
        // A raw value of 0 maps to about 0.465. Raw values below -0.69 or above 0.793 leave the
        // range 0 to 1, and the result is passed on as it is. The bit comparison also fixes the
        // order: add first, then divide.
        EXPECT_EQ(Bits(Mathf_CUSTOM_PerlinNoise(p[0], p[1])), Bits((raw + 0.69F) / 1.483F)) << p[0] << ", " << p[1];
    }
}

TEST(MathBindings, BlendFactorsAreClampedButNaNPasses)
{
    const Vector3f a(1.0F, 0.0F, 0.0F), b(0.0F, 2.0F, 0.0F);
    EXPECT_EQ(Vector3_CUSTOM_Slerp(a, b, 2.0F), Vector3_CUSTOM_Slerp(a, b, 1.0F));
    EXPECT_EQ(Vector3_CUSTOM_Slerp(a, b, -1.0F), Vector3_CUSTOM_Slerp(a, b, 0.0F));
    // A NaN factor must survive the clamp and reach the result; it may not be turned into 0 or 1.
    EXPECT_TRUE(std::isnan(Vector3_CUSTOM_Slerp(a, b, kNaN).x));

    // The second quaternion is a 90 degree turn about y, as sin 45° and cos 45° are both about
    // 0.7071.
    const Quaternionf p(0.0F, 0.0F, 0.0F, 1.0F), q(0.0F, 0.70710677F, 0.0F, 0.70710677F);
    ExpectSameBits(Quaternion_CUSTOM_Slerp(p, q, 1.0F), Quaternion_CUSTOM_Slerp(p, q, 1.5F));
    ExpectSameBits(Quaternion_CUSTOM_Slerp(p, q, 0.0F), Quaternion_CUSTOM_Slerp(p, q, -0.5F));
    ExpectSameBits(Quaternion_CUSTOM_Lerp(p, q, 1.0F), Quaternion_CUSTOM_Lerp(p, q, 1.5F));
    ExpectSameBits(Quaternion_CUSTOM_Lerp(p, q, 0.0F), Quaternion_CUSTOM_Lerp(p, q, -0.5F));
}

TEST(MathBindings, AngleAxisScalesTheAxisBySineOverLength)
{
    ExpectSameBits(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), Quaternion_CUSTOM_AngleAxis(90.0F, Vector3f(0.0F, 0.0F, 0.0F)));
    // An axis of length 1e-7 is treated like a zero one: the result is the exact identity instead
    // of a division by a tiny length.
    ExpectSameBits(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F), Quaternion_CUSTOM_AxisAngle(Vector3f(1e-7F, 0.0F, 0.0F), 1.0F));

    // Half of 180 degrees has sine 1, and the axis length is 2, so the scale is 1/2 and y becomes
    // 2 * 1/2 = 1.
    const Quaternionf half = Quaternion_CUSTOM_AngleAxis(180.0F, Vector3f(0.0F, 2.0F, 0.0F));
    EXPECT_EQ(Bits(half.x), Bits(0.0F));
    EXPECT_EQ(Bits(half.y), Bits(1.0F));
    // The float nearest to pi / 2 is not exact, so its cosine is a tiny non-zero number. It is
    // computed here in the same way instead of being written as 0.
    EXPECT_EQ(Bits(half.w), Bits(std::cos(3.1415927F * 0.5F)));

    // An axis of length 3 whose division would round differently from the
    // single multiplication by sin / length.
    const Vector3f axis(1.0F, 2.0F, 2.0F);
    // Degrees are converted in this exact order of operations, because another order could round
    // differently and break the bit comparison.
    const float radians = 70.0F / 360.0F * 2.0F * 3.1415927F;
    const float s = std::sin(radians * 0.5F) / 3.0F;
    ExpectSameBits(Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5F)),
                   Quaternion_CUSTOM_AngleAxis(70.0F, axis));
    // The two functions take their arguments in opposite order and in different units: AngleAxis
    // wants degrees first, AxisAngle wants radians last.
    ExpectSameBits(Quaternion_CUSTOM_AngleAxis(70.0F, axis), Quaternion_CUSTOM_AxisAngle(axis, radians));
}

TEST(MathBindings, LookRotationFallsBackAndWarnsOnlyForAZeroDirection)
{
    LogCapture log;
    ExpectSameBits(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F),
                   Quaternion_CUSTOM_LookRotation(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F)));
    EXPECT_EQ(log.CountExact("Look rotation viewing vector is zero", kWarning), 1) << log.Dump();
    ExpectSameBits(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F),
                   Quaternion_CUSTOM_LookRotation(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(0.0F, 1.0F, 0.0F)));
    EXPECT_EQ(log.CountExact("Look rotation viewing vector is zero", kWarning), 2) << "once per call";
    // Drops the two expected warnings, so the final count covers just the non-zero directions that
    // follow.
    log.Clear();

    // Up along forward: the from-to rotation of +z, which for +z is none at all.
    const Quaternionf straight = Quaternion_CUSTOM_LookRotation(Vector3f(0.0F, 0.0F, 5.0F), Vector3f(0.0F, 0.0F, 1.0F));
    ExpectNear(Vector3f(0.0F, 0.0F, 1.0F), Rotate(straight, Vector3f(0.0F, 0.0F, 1.0F)));
    // The absolute value accepts either sign of w, since both signs describe the same lack of
    // rotation.
    EXPECT_NEAR(std::fabs(straight.w), 1.0F, 1e-6F);
    // Forward and up both lie along +x, so up cannot settle the roll; what counts is that +z lands
    // on +x.
    const Quaternionf sideways = Quaternion_CUSTOM_LookRotation(Vector3f(1.0F, 0.0F, 0.0F), Vector3f(1.0F, 0.0F, 0.0F));
    ExpectNear(Vector3f(1.0F, 0.0F, 0.0F), Rotate(sideways, Vector3f(0.0F, 0.0F, 1.0F)));
    // Neither input has unit length, yet +z must turn to -z while +y stays in place.
    const Quaternionf usual = Quaternion_CUSTOM_LookRotation(Vector3f(0.0F, 0.0F, -2.0F), Vector3f(0.0F, 3.0F, 0.0F));
    ExpectNear(Vector3f(0.0F, 0.0F, -1.0F), Rotate(usual, Vector3f(0.0F, 0.0F, 1.0F)));
    ExpectNear(Vector3f(0.0F, 1.0F, 0.0F), Rotate(usual, Vector3f(0.0F, 1.0F, 0.0F)));
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

TEST(MathBindings, InverseFlipsSignBitsWithoutNormalising)
{
    // The squared length of this input is 30. A true inverse would divide by it, whereas the
    // expected result keeps the components at full size and w untouched.
    ExpectSameBits(Quaternionf(-1.0F, -2.0F, -3.0F, 4.0F),
                   Quaternion_CUSTOM_Inverse(Quaternionf(1.0F, 2.0F, 3.0F, 4.0F)));
    const Quaternionf identity = Quaternion_CUSTOM_Inverse(Quaternionf(0.0F, 0.0F, 0.0F, 1.0F));
    // Flipping the sign of 0.0 gives -0.0, whose bit pattern is 0x80000000. Subtracting from zero
    // would have given +0.0 instead.
    EXPECT_EQ(Bits(identity.x), 0x80000000u);
    EXPECT_EQ(Bits(identity.y), 0x80000000u);
    EXPECT_EQ(Bits(identity.z), 0x80000000u);
    EXPECT_EQ(Bits(identity.w), Bits(1.0F));
    // The reverse case: -0.0 becomes +0.0, and the NaN in z does not spread to x, as it would if a
    // length were involved.
    EXPECT_EQ(Bits(Quaternion_CUSTOM_Inverse(Quaternionf(-0.0F, 5.0F, kNaN, -2.0F)).x), 0u);
}

TEST(MathBindings, EulerAndAxisAngleNormaliseFirst)
{
    const Quaternionf q = Quaternion_CUSTOM_Internal_FromEulerRad(Vector3f(0.3F, -1.1F, 2.0F));
    // Three times as long but the same rotation, so both must give the same Euler angles.
    const Quaternionf longer(q.x * 3.0F, q.y * 3.0F, q.z * 3.0F, q.w * 3.0F);
    const Vector3f euler = Quaternion_CUSTOM_Internal_ToEulerRad(q);
    const Vector3f eulerOfLonger = Quaternion_CUSTOM_Internal_ToEulerRad(longer);
    ExpectNear(euler, eulerOfLonger, 1e-6F);
    const Quaternionf back = Quaternion_CUSTOM_Internal_FromEulerRad(euler);
    // The dot product of equal rotations is 1 or -1, because the round trip may come back with all
    // signs flipped.
    EXPECT_NEAR(std::fabs(back.x * q.x + back.y * q.y + back.z * q.z + back.w * q.w), 1.0F, 1e-5F);

    // Filled with 9 so that an output the function failed to write would be noticed.
    Vector3f axis(9.0F, 9.0F, 9.0F);
    float angle = 9.0F;
    // Normalising turns w = 2 into 1, the identity. It has no axis of its own, so the x axis with
    // angle 0 is reported.
    Quaternion_CUSTOM_Internal_ToAxisAngleRad(Quaternionf(0.0F, 0.0F, 0.0F, 2.0F), &axis, &angle);
    EXPECT_EQ(axis, Vector3f(1.0F, 0.0F, 0.0F));
    EXPECT_EQ(angle, 0.0F);
    // The axis of length 4 comes back with unit length and keeps its negative direction, so the
    // angle stays positive at pi / 2 radians.
    Quaternion_CUSTOM_Internal_ToAxisAngleRad(Quaternion_CUSTOM_AngleAxis(90.0F, Vector3f(0.0F, -4.0F, 0.0F)), &axis,
                                              &angle);
    ExpectNear(Vector3f(0.0F, -1.0F, 0.0F), axis);
    EXPECT_NEAR(angle, 1.5707964F, 1e-5F);
    // A tiny rotation is the identity once NormalizeSafe has seen it.
    Quaternion_CUSTOM_Internal_ToAxisAngleRad(Quaternionf(0.0F, 0.0F, 1e-7F, 1e-7F), &axis, &angle);
    EXPECT_EQ(axis, Vector3f(1.0F, 0.0F, 0.0F));
    EXPECT_EQ(angle, 0.0F);
}

TEST(MathBindings, SingularMatricesAreLeftAlone)
{
    Matrix4x4f zero;
    for (int i = 0; i < 16; i++)
        zero[i] = 0.0F;
    // A singular input is handed back unchanged, and for the zero matrix that means sixteen
    // positive zeros.
    const Matrix4x4f inverse = Matrix4x4_CUSTOM_Inverse(zero);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(Bits(inverse[i]), 0u) << i;
    // Rank 3: the last row repeats the first.
    Matrix4x4f flat;
    // The elements run 1, 2, 3, 1, 5, 6, 7, 5 and so on: every fourth repeats the one three places
    // before it, so the determinant is zero.
    for (int i = 0; i < 16; i++)
        flat[i] = static_cast<float>(i % 4 == 3 ? i - 2 : i + 1);
    const Matrix4x4f flatInverse = Matrix4x4_CUSTOM_Inverse(flat);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(Bits(flatInverse[i]), Bits(flat[i])) << i;

    Matrix4x4f output;
    // A recognisable pattern from 0.5 to 15.5, which a failed Invert must not overwrite. Callers
    // therefore have to look at the return value, not at the output.
    for (int i = 0; i < 16; i++)
        output[i] = static_cast<float>(i) + 0.5F;
    EXPECT_EQ(Matrix4x4_CUSTOM_Invert(zero, &output), 0);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(output[i], static_cast<float>(i) + 0.5F) << i;

    const Matrix4x4f trs =
        Matrix4x4_CUSTOM_TRS(Vector3f(1.0F, 2.0F, 3.0F), Quaternion_CUSTOM_AngleAxis(30.0F, Vector3f(1.0F, 1.0F, 0.0F)),
                             Vector3f(2.0F, 2.0F, 0.5F));
    EXPECT_EQ(Matrix4x4_CUSTOM_Invert(trs, &output), 1);
    // Both entry points must give identical bits for an invertible matrix.
    const Matrix4x4f fromInverse = Matrix4x4_CUSTOM_Inverse(trs);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(Bits(output[i]), Bits(fromInverse[i])) << i;
    // Float rounding keeps the product from being an exact identity, hence the tolerance.
    const Matrix4x4f round = trs * fromInverse;
    EXPECT_TRUE(round.IsIdentity(1e-5F));
}

// An element passes only when its distance from the identity is below 1e-5: 0.0000099 passes off
// the diagonal, 0.00001 does not. On the diagonal, 0.999991 is off by about 9e-6 and passes. NaN
// must be rejected, and the row that stores 0 at index 3 leaves the identity intact.
TEST(MathBindings, IsIdentityIsStrictAtTheTolerance)
{
    const struct
    {
        int index;
        float value;
        bool expected;
    } cases[] = {
        {4, 0.00001F, false},  {4, 0.0000099F, true}, {4, -0.00001F, false}, {0, 1.00001F, false},
        {15, 0.999991F, true}, {15, 0.99999F, false}, {12, kNaN, false},     {3, 0.0F, true},
    };
    for (const auto& c : cases)
    {
        Matrix4x4f m;
        // Starts afresh for each case, so that a single element differs from the identity.
        m.SetIdentity();
        m[c.index] = c.value;
        EXPECT_EQ(Matrix4x4_Get_Custom_PropIsIdentity(m) != 0, c.expected) << c.index << " = " << c.value;
    }
}

TEST(MathBindings, MatrixConstructionRows)
{
    Matrix4x4f m;
    // Sixteen different values, so an element that lands in the wrong place cannot go unnoticed.
    for (int i = 0; i < 16; i++)
        m[i] = static_cast<float>(i);
    const Matrix4x4f t = Matrix4x4_CUSTOM_Transpose(m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(t.Get(r, c), m.Get(c, r));

    // For x from 0 to 4 the scale is 2 / 4 = 0.5 and the offset -(4 + 0) / 4 = -1. For depth from
    // 1 to 3 the offset is -(3 + 1) / (3 - 1) = -2.
    const Matrix4x4f ortho = Matrix4x4_CUSTOM_Ortho(0.0F, 4.0F, -1.0F, 1.0F, 1.0F, 3.0F);
    EXPECT_EQ(ortho.Get(0, 0), 0.5F);
    EXPECT_EQ(ortho.Get(0, 3), -1.0F);
    EXPECT_EQ(ortho.Get(2, 3), -2.0F);
    // The cotangent of 45 degrees is 1, divided by the aspect of 2 gives 0.5. The depth offset is
    // -2 * 3 * 1 / (3 - 1) = -3.
    const Matrix4x4f perspective = Matrix4x4_CUSTOM_Perspective(90.0F, 2.0F, 1.0F, 3.0F);
    EXPECT_NEAR(perspective.Get(0, 0), 0.5F, 1e-6F);
    EXPECT_EQ(perspective.Get(3, 2), -1.0F);
    EXPECT_EQ(perspective.Get(2, 3), -3.0F);

    // With no rotation the scale stands alone on the diagonal, where it can be compared exactly.
    const Matrix4x4f trs = Matrix4x4_CUSTOM_TRS(Vector3f(1.0F, 2.0F, 3.0F), Quaternionf(0.0F, 0.0F, 0.0F, 1.0F),
                                                Vector3f(4.0F, 5.0F, 6.0F));
    EXPECT_EQ(trs.Get(0, 0), 4.0F);
    EXPECT_EQ(trs.Get(1, 1), 5.0F);
    EXPECT_EQ(trs.Get(2, 2), 6.0F);
    EXPECT_EQ(trs.GetPosition(), Vector3f(1.0F, 2.0F, 3.0F));
}

TEST(MathBindings, BoundsRows)
{
    // Built from centre and half size, so the box spans 0 to 2 in x, -2 to 2 in y and -3 to 3 in
    // z.
    const AABB box(Vector3f(1.0F, 0.0F, 0.0F), Vector3f(1.0F, 2.0F, 3.0F));
    // This point is a corner of the box, so the borders count as inside; the next one lies just
    // past x = 0.
    EXPECT_EQ(Bounds_CUSTOM_Internal_Contains(box, Vector3f(2.0F, -2.0F, 3.0F)), 1);
    EXPECT_EQ(Bounds_CUSTOM_Internal_Contains(box, Vector3f(-0.01F, 0.0F, 0.0F)), 0);
    // x is inside and adds nothing; y overshoots by 5 - 2 = 3 and z by 7 - 3 = 4, so the result is
    // 9 + 16 = 25.
    EXPECT_EQ(Bounds_CUSTOM_Internal_SqrDistance(box, Vector3f(1.0F, 5.0F, -7.0F)), 9.0F + 16.0F);

    Ray ray(Vector3f(-5.0F, 1.0F, 1.0F), Vector3f(1.0F, 0.0F, 0.0F));
    AABB copy = box;
    float distance = -1.0F;
    EXPECT_EQ(Bounds_CUSTOM_Internal_IntersectRay(ray, copy, &distance), 1);
    // The ray starts at x = -5 and meets the near face at x = 0.
    EXPECT_FLOAT_EQ(distance, 5.0F);
    // Same origin, opposite direction: the box now lies behind the ray and must not be hit.
    Ray away(Vector3f(-5.0F, 1.0F, 1.0F), Vector3f(-1.0F, 0.0F, 0.0F));
    EXPECT_EQ(Bounds_CUSTOM_Internal_IntersectRay(away, copy, &distance), 0);
}

TEST(MathBindings, OrthoNormalizeAndRotateTowardsWorkInPlace)
{
    Vector3f a(0.0F, 0.0F, 3.0F), b(1.0F, 0.0F, 1.0F), c(5.0F, 5.0F, 5.0F);
    // The first vector keeps its direction and is scaled to length 1. The second loses its part
    // along the first, (1, 0, 1) becoming (1, 0, 0). The order of the arguments therefore matters.
    Vector3_CUSTOM_Internal_OrthoNormalize2(a, b);
    ExpectNear(Vector3f(0.0F, 0.0F, 1.0F), a);
    ExpectNear(Vector3f(1.0F, 0.0F, 0.0F), b);
    a = Vector3f(0.0F, 2.0F, 0.0F);
    b = Vector3f(1.0F, 1.0F, 0.0F);
    Vector3_CUSTOM_Internal_OrthoNormalize3(a, b, c);
    ExpectNear(Vector3f(0.0F, 1.0F, 0.0F), a);
    ExpectNear(Vector3f(1.0F, 0.0F, 0.0F), b);
    // Without its x and y parts, c can only point along z; either sign is accepted.
    EXPECT_NEAR(std::fabs(c.z), 1.0F, 1e-5F);

    // The full turn would be 90 degrees and the length would grow from 2 to 4, but the limits stop
    // both early: 0.1 radians towards +y, and 2 + 0.5 = 2.5 in length.
    const Vector3f turned =
        Vector3_CUSTOM_RotateTowards(Vector3f(2.0F, 0.0F, 0.0F), Vector3f(0.0F, 4.0F, 0.0F), 0.1F, 0.5F);
    EXPECT_NEAR(Magnitude(turned), 2.5F, 1e-5F);
    EXPECT_NEAR(std::atan2(turned.y, turned.x), 0.1F, 1e-5F);
}
