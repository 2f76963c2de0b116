/*
 * Checks Rectf, a position plus a size: its derived edges, its point test and Clamp, which cuts
 * one rectangle down to its overlap with another. Clamp changes the rectangle it is called on, so
 * the table test works on a copy.
 */
#include "Runtime/Math/Rect.h"

#include <gtest/gtest.h>

#include <ostream>

static std::ostream& operator<<(std::ostream& os, const Rectf& r)
{
    return os << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}

TEST(Rectf, DefaultIsAllZero)
{
    Rectf r;
    EXPECT_EQ(Rectf(0, 0, 0, 0), r);
    EXPECT_EQ(0.0F, r.x);
    EXPECT_EQ(0.0F, r.height);
}

TEST(Rectf, Edges)
{
    Rectf r(1, 2, 3, 4);
    EXPECT_EQ(1.0F, r.GetXMin());
    EXPECT_EQ(4.0F, r.GetXMax());
    EXPECT_EQ(2.0F, r.GetYMin());
    EXPECT_EQ(6.0F, r.GetYMax());
    EXPECT_TRUE(r.Contains(1, 2));
    // The far edge does not belong to the rectangle: x = 4 equals GetXMax and is outside.
    EXPECT_FALSE(r.Contains(4, 3));
    EXPECT_TRUE(r.Contains(Vector2f(3.9F, 5.9F)));
}

TEST(Rectf, ClampIntersects)
{
    const struct
    {
        Rectf a, b, expected;
    } cases[] = {
        {Rectf(0, 0, 10, 10), Rectf(5, 5, 10, 10), Rectf(5, 5, 5, 5)},
        {Rectf(5, 5, 10, 10), Rectf(0, 0, 10, 10), Rectf(5, 5, 5, 5)},
        {Rectf(0, 0, 10, 10), Rectf(2, 3, 4, 5), Rectf(2, 3, 4, 5)},   // contained
        {Rectf(2, 3, 4, 5), Rectf(0, 0, 10, 10), Rectf(2, 3, 4, 5)},   // containing
        {Rectf(-5, 0, 10, 2), Rectf(0, -5, 2, 10), Rectf(0, 0, 2, 2)}, // cross
        // Disjoint: the size becomes 0.
        {Rectf(0, 0, 1, 1), Rectf(5, 5, 1, 1), Rectf(5, 5, 0, 0)},
        {Rectf(0, 0, 1, 10), Rectf(3, 0, 1, 10), Rectf(3, 0, 0, 10)},
        {Rectf(0, 0, 10, 1), Rectf(0, 3, 10, 1), Rectf(0, 3, 10, 0)},
        // Touching edges give an empty strip.
        {Rectf(0, 0, 2, 2), Rectf(2, 0, 2, 2), Rectf(2, 0, 0, 2)},
    };
    // The overlap starts at the larger minimum and ends at the smaller maximum. For the first
    // disjoint pair that is from 5 to 1, and the size of -4 becomes 0.
    for (const auto& c : cases)
    {
        Rectf r = c.a;
        r.Clamp(c.b);
        EXPECT_EQ(c.expected, r) << c.a << " clamped by " << c.b << " gave " << r;
        EXPECT_GE(r.width, 0.0F);
        EXPECT_GE(r.height, 0.0F);
    }
}
