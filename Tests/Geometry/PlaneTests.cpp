/*
 * Checks that a plane gives the signed value normal · point + distance, and that normalising
 * rescales it without moving the plane.
 */
#include <gtest/gtest.h>

#include "Runtime/Geometry/Plane.h"

TEST(Plane, NormalizeScalesNormalAndDistanceAlike)
{
    Plane plane(Vector3f(0.0F, 3.0F, 4.0F), 10.0F);
    Vector3f onPlane(7.0F, -2.0F, -1.0F); // 3·-2 + 4·-1 + 10 = 0
    Vector3f off(1.0F, 2.0F, 3.0F);
    // Before normalising this is 6 + 12 + 10 = 28. The normal has length 5, so 5.6 is left.
    float before = plane.GetDistanceToPoint(off);

    plane.Normalize();
    EXPECT_FLOAT_EQ(0.0F, plane.normal.x);
    EXPECT_FLOAT_EQ(0.6F, plane.normal.y);
    EXPECT_FLOAT_EQ(0.8F, plane.normal.z);
    EXPECT_FLOAT_EQ(2.0F, plane.distance);
    EXPECT_FLOAT_EQ(0.0F, plane.GetDistanceToPoint(onPlane));
    EXPECT_FLOAT_EQ(before / 5.0F, plane.GetDistanceToPoint(off));
}

TEST(Plane, PositiveSideIsWhereTheNormalPoints)
{
    Plane plane;
    // The value is -2z + 4: positive at z = 0, negative at z = 3.
    plane.Set(0.0F, 0.0F, -2.0F, 4.0F); // z = 2, normal towards -z
    EXPECT_GT(plane.GetDistanceToPoint(Vector3f(0.0F, 0.0F, 0.0F)), 0.0F);
    EXPECT_LT(plane.GetDistanceToPoint(Vector3f(0.0F, 0.0F, 3.0F)), 0.0F);
    EXPECT_EQ(0.0F, plane.GetDistanceToPoint(Vector3f(5.0F, -5.0F, 2.0F)));
}
