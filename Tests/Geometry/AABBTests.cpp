/*
 * Checks boxes held as centre and half size: building them, containment, corner order, transforms
 * and distance to a point. Expected values are worked out by hand or come from CornerBox, which
 * transforms the eight corners and boxes them again. The matrix tests feed matrices to
 * TransformAABB, whose type argument picks either the corner way or the RotateExtents way.
 * CornerBox results are compared with exact equality, so it has to round just as the corner way
 * does, while rotations checked against hand-worked values get a tolerance. The tests share no
 * changing state, so their order does not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kInf = std::numeric_limits<float>::infinity();

// Compares each component on its own with an absolute tolerance, so the default 1e-5 suits values
// around one and is too strict for coordinates in the thousands.
void ExpectVectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5F)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

// The tight box around the eight transformed corners, computed on its own.
AABB CornerBox(const AABB& box, const Matrix4x4f& m)
{
    // Starting from an inverted box lets the first corner replace both bounds, with no special
    // case for it.
    Vector3f lo(kInf, kInf, kInf), hi(-kInf, -kInf, -kInf);
    // A step of 2 from -1 visits just -1 and 1, so the three loops give the 2·2·2 sign
    // combinations of the corners.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            for (int sz = -1; sz <= 1; sz += 2)
            {
                Vector3f corner(box.m_Center.x + sx * box.m_Extent.x, box.m_Center.y + sy * box.m_Extent.y,
                                box.m_Center.z + sz * box.m_Extent.z);
                Vector3f p = m.MultiplyPoint3(corner);
                for (int i = 0; i < 3; ++i)
                {
                    lo[i] = std::min(lo[i], p[i]);
                    hi[i] = std::max(hi[i], p[i]);
                }
            }
    // Exact comparisons rest on this result. Rewriting it as, say, lo + (hi - lo) * 0.5F could
    // change the last bit and fail tests though the box is just as right.
    return AABB((lo + hi) * 0.5F, (hi - lo) * 0.5F);
}

// Builds the matrix that scales first, then rotates, then translates. The scale therefore acts
// along the box's own axes, before the rotation.
Matrix4x4f TRS(const Vector3f& t, const Quaternionf& q, const Vector3f& s)
{
    Matrix4x4f m;
    m.SetTRS(t, q, s);
    return m;
}
} // namespace

TEST(AABB, FromMinMaxAABBTakesMidpointAndHalfSize)
{
    // On x the centre is (-1 + 3) / 2 = 1 and the half size (3 - -1) / 2 = 2. These numbers are
    // exact in binary, so min and max come back without rounding.
    MinMaxAABB mm(Vector3f(-1.0F, 2.0F, 3.0F), Vector3f(3.0F, 4.0F, 9.0F));
    AABB box;
    box.FromMinMaxAABB(mm);
    EXPECT_EQ(Vector3f(1.0F, 3.0F, 6.0F), box.m_Center);
    EXPECT_EQ(Vector3f(2.0F, 1.0F, 3.0F), box.m_Extent);
    EXPECT_EQ(mm.GetMin(), box.GetMin());
    EXPECT_EQ(mm.GetMax(), box.GetMax());
}

TEST(MinMaxAABB, DefaultIsEmptyAndFirstPointBecomesTheBox)
{
    // The empty box has min above max. That is what makes it invalid, and also why the first point
    // wins both the min and the max comparison.
    MinMaxAABB mm;
    EXPECT_EQ(Vector3f(kInf, kInf, kInf), mm.GetMin());
    EXPECT_EQ(Vector3f(-kInf, -kInf, -kInf), mm.GetMax());
    EXPECT_FALSE(mm.IsValid());

    mm.Encapsulate(Vector3f(1.0F, -2.0F, 3.0F));
    EXPECT_TRUE(mm.IsValid());
    EXPECT_EQ(Vector3f(1.0F, -2.0F, 3.0F), mm.GetMin());
    EXPECT_EQ(Vector3f(1.0F, -2.0F, 3.0F), mm.GetMax());

    // The second point lowers x while raising y and z, and the third lowers only z. Min and max
    // must thus be tracked per axis, not taken from whole points.
    mm.Encapsulate(Vector3f(-4.0F, 5.0F, 3.5F));
    mm.Encapsulate(Vector3f(0.0F, 0.0F, -1.0F));
    EXPECT_EQ(Vector3f(-4.0F, -2.0F, -1.0F), mm.GetMin());
    EXPECT_EQ(Vector3f(1.0F, 5.0F, 3.5F), mm.GetMax());

    // Init has to drop the old bounds entirely: a leftover min of -4 or max of 5 would show in the
    // box encapsulated next.
    mm.Init();
    EXPECT_FALSE(mm.IsValid());
    mm.Encapsulate(MinMaxAABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)));
    EXPECT_EQ(Vector3f(0.0F, 0.0F, 0.0F), mm.GetMin());
    EXPECT_EQ(Vector3f(1.0F, 1.0F, 1.0F), mm.GetMax());
}

TEST(AABB, IsInsideIncludesFacesAndCorners)
{
    // The box spans x 0 to 2, y 0 to 4 and z 2.5 to 3.5. Different half sizes per axis expose a
    // mix-up of axes.
    AABB box(Vector3f(1.0F, 2.0F, 3.0F), Vector3f(1.0F, 2.0F, 0.5F));
    struct Case
    {
        Vector3f point;
        bool inside;
    };
    // Points on the limits count as inside. For each of the six faces there is also a point 0.001
    // beyond it, which must be outside.
    const Case cases[] = {
        {Vector3f(1.0F, 2.0F, 3.0F), true},    {Vector3f(0.0F, 2.0F, 3.0F), true}, // faces
        {Vector3f(2.0F, 2.0F, 3.0F), true},    {Vector3f(1.0F, 0.0F, 3.0F), true},
        {Vector3f(1.0F, 4.0F, 3.0F), true},    {Vector3f(1.0F, 2.0F, 2.5F), true},
        {Vector3f(1.0F, 2.0F, 3.5F), true},    {Vector3f(0.0F, 0.0F, 2.5F), true}, // corners
        {Vector3f(2.0F, 4.0F, 3.5F), true},    {Vector3f(-0.001F, 2.0F, 3.0F), false},
        {Vector3f(2.001F, 2.0F, 3.0F), false}, {Vector3f(1.0F, -0.001F, 3.0F), false},
        {Vector3f(1.0F, 4.001F, 3.0F), false}, {Vector3f(1.0F, 2.0F, 2.499F), false},
        {Vector3f(1.0F, 2.0F, 3.501F), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, box.IsInside(c.point)) << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(AABB, GetVerticesOrdersCornersByBits)
{
    AABB box(Vector3f(10.0F, 20.0F, 30.0F), Vector3f(1.0F, 2.0F, 3.0F));
    Vector3f v[8];
    box.GetVertices(v);
    EXPECT_EQ(box.GetMin(), v[0]);
    EXPECT_EQ(box.GetMax(), v[7]);
    for (int i = 0; i < 8; ++i)
    {
        // Bit 0 of the index picks max x, bit 1 max y and bit 2 max z. Index 5 is binary 101, so
        // it gives (11, 18, 33).
        Vector3f expected(i & 1 ? 11.0F : 9.0F, i & 2 ? 22.0F : 18.0F, i & 4 ? 33.0F : 27.0F);
        EXPECT_EQ(expected, v[i]) << i;
    }
}

TEST(IsContainedInAABB, FacesCountAsContained)
{
    // The outer box spans -2 to 2 on each axis. An inner box centred at x = 1 with half size 1
    // ends at 2 and is contained; centred at 1.5 it ends at 2.5 and is not.
    AABB outer(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(2.0F, 2.0F, 2.0F));
    struct Case
    {
        AABB inner;
        bool contained;
    };
    const Case cases[] = {
        {outer, true},
        {AABB(Vector3f(1.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},   // touches +x face
        {AABB(Vector3f(0.0F, -1.0F, 1.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},  // touches -y and +z
        {AABB(Vector3f(1.5F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), false},  // sticks out on +x
        {AABB(Vector3f(0.0F, -1.5F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), false}, // -y
        {AABB(Vector3f(0.0F, 0.0F, 1.5F), Vector3f(1.0F, 1.0F, 1.0F)), false},  // +z
        {AABB(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(2.0F, 2.5F, 2.0F)), false},  // larger
        {AABB(Vector3f(5.0F, 5.0F, 5.0F), Vector3f(0.5F, 0.5F, 0.5F)), false},  // disjoint
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        EXPECT_EQ(cases[i].contained, IsContainedInAABB(cases[i].inner, outer)) << i;
    // The order of arguments matters: the inner box comes first. Swapped, the larger box is asked
    // to fit into the smaller one and must fail.
    EXPECT_FALSE(IsContainedInAABB(outer, cases[1].inner));
}

TEST(RotateExtents, SumsAbsoluteProductsPerRow)
{
    // Three different half sizes make it visible which one each matrix entry was multiplied with.
    Vector3f extent(1.0F, 2.0F, 3.0F);
    Matrix3x3f identity;
    EXPECT_EQ(extent, RotateExtents(extent, identity));

    // 90° about z swaps x and y, whatever the signs.
    Matrix3x3f quarter(0.0F, -1.0F, 0.0F, 1.0F, 0.0F, 0.0F, 0.0F, 0.0F, 1.0F);
    EXPECT_EQ(Vector3f(2.0F, 1.0F, 3.0F), RotateExtents(extent, quarter));

    // Taking absolute values keeps negative entries from shrinking the box. The first row gives
    // 1·1 + 2·2 + 0.5·3 = 6.5; with signs kept it would give -1.5. The entries are given row by
    // row.
    Matrix3x3f general(1.0F, -2.0F, 0.5F, -0.25F, 3.0F, -1.0F, 0.0F, -4.0F, 2.0F);
    Vector3f expected(1.0F + 4.0F + 1.5F, 0.25F + 6.0F + 3.0F, 0.0F + 8.0F + 6.0F);
    EXPECT_EQ(expected, RotateExtents(extent, general));

    // The 4x4 form reads the same block and ignores the translation and last row.
    Matrix4x4f general4(general);
    // A translation moves the centre but not the size, so if these large values leaked into the
    // sums the result would be far off.
    general4.SetPosition(Vector3f(100.0F, -50.0F, 7.0F));
    general4.Get(3, 0) = 9.0F;
    EXPECT_EQ(expected, RotateExtents(extent, general4));
}

TEST(TransformAABB, Rotation45AboutZGrowsCubeBySqrt2)
{
    // Turned by 45°, the x half size becomes cos 45° + sin 45° = √2, and likewise for y, while z
    // stays 1. The centre (1, 0, 0) swings to (√½, √½, 0) before the position adds 5 on z.
    AABB cube(Vector3f(1.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    Quaternionf q = AxisAngleToQuaternion(Vector3f(0.0F, 0.0F, 1.0F), kPI / 4.0F);
    Vector3f position(0.0F, 0.0F, 5.0F);

    AABB rotated;
    TransformAABB(cube, q, position, rotated);
    const float root2 = std::sqrt(2.0F);
    ExpectVectorNear(Vector3f(root2, root2, 1.0F), rotated.m_Extent);
    ExpectVectorNear(Vector3f(std::sqrt(0.5F), std::sqrt(0.5F), 5.0F), rotated.m_Center);

    Matrix4x4f m;
    // The same rotation and position as a matrix must give the same box, so callers can use either
    // form. The matrix has no scale, which makes kNoScaleTransform the fitting type.
    m.SetTR(position, q);
    AABB byMatrix;
    TransformAABB(cube, m, kNoScaleTransform, byMatrix);
    ExpectVectorNear(rotated.m_Extent, byMatrix.m_Extent);
    ExpectVectorNear(rotated.m_Center, byMatrix.m_Center);
}

TEST(TransformAABB, OutputMayBeTheInput)
{
    // If the output is also the input, writing a result component before the last read of the old
    // box would corrupt the rest. The separate-output call gives the reference, and since both
    // calls do the same arithmetic, equality can be exact.
    const AABB original(Vector3f(1.0F, 2.0F, 3.0F), Vector3f(0.5F, 1.0F, 2.0F));
    Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1.0F, 2.0F, -1.0F)), 0.7F);
    Vector3f position(-3.0F, 4.0F, 1.0F);

    AABB expected, box = original;
    TransformAABB(original, q, position, expected);
    TransformAABB(box, q, position, box);
    EXPECT_EQ(expected.m_Center, box.m_Center);
    EXPECT_EQ(expected.m_Extent, box.m_Extent);

    // The call above overwrote box, so it must be reset before the next in-place call. The loop
    // below resets it for the same reason.
    box = original;
    InverseTransformAABB(original, q, position, expected);
    InverseTransformAABB(box, q, position, box);
    EXPECT_EQ(expected.m_Center, box.m_Center);
    EXPECT_EQ(expected.m_Extent, box.m_Extent);

    // One type for each way TransformAABB can take, as the two read and write the box in a
    // different order. The matrix has a scale in both rounds, which does no harm as each result is
    // compared only with its own kind.
    const TransformType types[] = {kNoScaleTransform, kNonUniformScaleTransform};
    for (TransformType type : types)
    {
        Matrix4x4f m = TRS(position, q, Vector3f(2.0F, 0.5F, 1.0F));
        box = original;
        TransformAABB(original, m, type, expected);
        TransformAABB(box, m, type, box);
        EXPECT_EQ(expected.m_Center, box.m_Center) << type;
        EXPECT_EQ(expected.m_Extent, box.m_Extent) << type;
    }
}

TEST(InverseTransformAABB, UsesTheConjugateRotationAboutThePosition)
{
    AABB box(Vector3f(3.0F, 1.0F, -2.0F), Vector3f(1.0F, 2.0F, 3.0F));
    Quaternionf q = AxisAngleToQuaternion(Vector3f(0.0F, 1.0F, 0.0F), kPI / 2.0F);
    Vector3f position(1.0F, 1.0F, 1.0F);

    AABB local;
    // The position is subtracted first and the rotation undone after that, the reverse of
    // TransformAABB. Doing it in the other order would give a different centre.
    InverseTransformAABB(box, q, position, local);
    // R⁻¹ turns by -90° about y: (x, y, z) → (-z, y, x).
    Vector3f offset = box.m_Center - position;
    // The offset is (2, 0, -3), so the local centre is (3, 0, 2). The quarter turn also swaps the
    // x and z half sizes, from (1, 2, 3) to (3, 2, 1).
    ExpectVectorNear(Vector3f(-offset.z, offset.y, offset.x), local.m_Center);
    ExpectVectorNear(Vector3f(3.0F, 2.0F, 1.0F), local.m_Extent);

    // Quarter turns keep extents exact, so the round trip restores the box.
    AABB back;
    TransformAABB(local, q, position, back);
    ExpectVectorNear(box.m_Center, back.m_Center);
    ExpectVectorNear(box.m_Extent, back.m_Extent);
}

TEST(TransformAABB, ScaledTypesGiveTheTightBoxOfTheTransformedCorners)
{
    AABB box(Vector3f(0.5F, -1.0F, 2.0F), Vector3f(1.0F, 2.0F, 0.5F));
    Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(0.3F, 1.0F, 0.2F)), 0.5F);
    struct Case
    {
        Vector3f scale;
        TransformType type;
    };
    // One or three negative factors mirror the shape, hence the added kOddNegativeScaleTransform
    // flag. It is combined with a scale flag here, so code that compares the type for equality
    // with one flag would miss these cases.
    const Case cases[] = {
        {Vector3f(2.0F, 0.5F, 3.0F), kNonUniformScaleTransform},
        {Vector3f(2.0F, 2.0F, 2.0F), kUniformScaleTransform},
        {Vector3f(-1.0F, 2.0F, 1.0F), kNonUniformScaleTransform | kOddNegativeScaleTransform},
        {Vector3f(-3.0F, -3.0F, -3.0F), kUniformScaleTransform | kOddNegativeScaleTransform},
    };
    for (const Case& c : cases)
    {
        Matrix4x4f m = TRS(Vector3f(4.0F, -2.0F, 1.0F), q, c.scale);
        AABB result;
        TransformAABB(box, m, c.type, result);
        AABB expected = CornerBox(box, m);
        EXPECT_EQ(expected.m_Center, result.m_Center) << c.type;
        EXPECT_EQ(expected.m_Extent, result.m_Extent) << c.type;
        // A mirrored axis swaps which corner is lowest. The half size must still come out
        // positive, or min and max would trade places.
        EXPECT_GE(result.m_Extent.x, 0.0F);
        EXPECT_GE(result.m_Extent.y, 0.0F);
        EXPECT_GE(result.m_Extent.z, 0.0F);

        // Every corner lies in the box, and each face touches one.
        Vector3f corners[8];
        box.GetVertices(corners);
        for (int axis = 0; axis < 3; ++axis)
        {
            float lo = kInf, hi = -kInf;
            for (const Vector3f& corner : corners)
            {
                Vector3f p = m.MultiplyPoint3(corner);
                lo = std::min(lo, p[axis]);
                hi = std::max(hi, p[axis]);
            }
            // Min and max follow from the stored centre and half size, which adds rounding, so
            // these two checks need a tolerance where the ones above do not.
            EXPECT_NEAR(lo, result.GetMin()[axis], 1e-5F);
            EXPECT_NEAR(hi, result.GetMax()[axis], 1e-5F);
        }
    }
}

TEST(TransformAABB, TypeChoosesBetweenCornersAndRotatedExtents)
{
    // Both ways agree up to rounding for any affine matrix; the rounding tells
    // which one was taken.
    int differing = 0;
    for (int i = 0; i < 64; ++i)
    {
        // Fractions such as 13.7 and 0.37 are not exact in binary, so the products round. Round
        // numbers could make both ways agree to the last bit and hide which one ran.
        float f = static_cast<float>(i);
        AABB box(Vector3f(1000.1F + f * 13.7F, -0.3F * f, 77.7F), Vector3f(0.7F + f * 0.1F, 3.3F, 0.01F * f + 0.1F));
        Quaternionf q = AxisAngleToQuaternion(Normalize(Vector3f(1.0F, f * 0.37F - 3.0F, 0.5F)), f * 0.23F);
        Matrix4x4f m = TRS(Vector3f(f * 1.1F, 333.3F, -f), q, Vector3f(1.0F + f * 0.05F, 0.3F, 2.0F));

        AABB corners = CornerBox(box, m);
        AABB scaled;
        TransformAABB(box, m, kNonUniformScaleTransform, scaled);
        ASSERT_EQ(corners.m_Center, scaled.m_Center) << i;
        ASSERT_EQ(corners.m_Extent, scaled.m_Extent) << i;

        AABB unscaled;
        // The same scaled matrix is passed as unscaled on purpose: the type alone must decide the
        // way taken, without a look at the matrix.
        TransformAABB(box, m, kNoScaleTransform, unscaled);
        ASSERT_EQ(m.MultiplyPoint3(box.m_Center), unscaled.m_Center) << i;
        ASSERT_EQ(RotateExtents(box.m_Extent, m), unscaled.m_Extent) << i;

        if (scaled.m_Center != unscaled.m_Center || scaled.m_Extent != unscaled.m_Extent)
            ++differing;
    }
    // If both ways agreed on all 64 boxes, the exact checks above could not tell them apart and
    // would prove nothing about the choice.
    EXPECT_GT(differing, 0);
}

TEST(CalculateSqrDistance, SumsSquaredDistancesOutsideEachSlab)
{
    // The box spans x 0 to 2, y -1 to 3 and z -2 to 4. The point (4, 5, -4) is 2 beyond it on each
    // axis, so the squared distance is 4 + 4 + 4 = 12.
    AABB box(Vector3f(1.0F, 1.0F, 1.0F), Vector3f(1.0F, 2.0F, 3.0F));
    struct Case
    {
        Vector3f point;
        float sqrDistance;
    };
    const Case cases[] = {
        {Vector3f(1.0F, 1.0F, 1.0F), 0.0F},
        {Vector3f(2.0F, 3.0F, 4.0F), 0.0F}, // corner
        {Vector3f(0.0F, 1.0F, 1.0F), 0.0F}, // face
        {Vector3f(5.0F, 1.0F, 1.0F), 9.0F},
        {Vector3f(-2.0F, 1.0F, 1.0F), 4.0F},
        {Vector3f(1.0F, -3.0F, 1.0F), 4.0F},
        {Vector3f(1.0F, 1.0F, 6.0F), 4.0F},
        {Vector3f(4.0F, 5.0F, -4.0F), 4.0F + 4.0F + 4.0F},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.sqrDistance, CalculateSqrDistance(c.point, box))
            << c.point.x << "," << c.point.y << "," << c.point.z;
}

TEST(CalculateClosestPoint, InsideReturnsThePointAndZero)
{
    AABB box(Vector3f(1.0F, 1.0F, 1.0F), Vector3f(1.0F, 2.0F, 3.0F));
    const Vector3f inside[] = {Vector3f(1.5F, 0.25F, -1.0F), Vector3f(1.0F, 1.0F, 1.0F), Vector3f(0.0F, 3.0F, 4.0F)};
    for (const Vector3f& p : inside)
    {
        // Impossible starting values make the test fail if an output is left unwritten for an
        // inside point.
        Vector3f closest(99.0F, 99.0F, 99.0F);
        float sqrDistance = -1.0F;
        CalculateClosestPoint(p, box, closest, sqrDistance);
        EXPECT_EQ(p, closest);
        EXPECT_EQ(0.0F, sqrDistance);
    }
}

TEST(CalculateClosestPoint, OutsideClampsOntoTheBox)
{
    AABB box(Vector3f(1.0F, 1.0F, 1.0F), Vector3f(1.0F, 2.0F, 3.0F));
    struct Case
    {
        Vector3f point, closest;
        float sqrDistance;
    };
    // Each coordinate is clamped alone: (5, 1.5, 0) has only x out of range, so x becomes 2 and
    // the squared distance is 3² = 9.
    const Case cases[] = {
        {Vector3f(5.0F, 1.5F, 0.0F), Vector3f(2.0F, 1.5F, 0.0F), 9.0F},
        {Vector3f(1.0F, -3.0F, 0.5F), Vector3f(1.0F, -1.0F, 0.5F), 4.0F},
        {Vector3f(4.0F, 5.0F, -4.0F), Vector3f(2.0F, 3.0F, -2.0F), 12.0F},
    };
    for (const Case& c : cases)
    {
        Vector3f closest;
        float sqrDistance = -1.0F;
        CalculateClosestPoint(c.point, box, closest, sqrDistance);
        EXPECT_EQ(c.closest, closest);
        EXPECT_FLOAT_EQ(c.sqrDistance, sqrDistance);
        // Both functions must agree on the distance, and the clamped point must pass IsInside,
        // which works because faces count as inside there.
        EXPECT_FLOAT_EQ(CalculateSqrDistance(c.point, box), sqrDistance);
        EXPECT_TRUE(box.IsInside(closest));
    }
}
