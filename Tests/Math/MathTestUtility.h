/*
 * Helpers for the math tests: printing of vectors, quaternions and matrices, comparisons within a
 * tolerance, and axis rotations written out by hand. The comparisons return a gtest
 * AssertionResult, so they go inside EXPECT_TRUE and bring their own failure text, built with the
 * stream operators here. BitwiseEqual returns a plain bool and is for results that must agree to
 * the last bit.
 */
#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

// gtest finds this operator when an assertion fails and prints the components rather than raw
// bytes.
inline std::ostream& operator<<(std::ostream& os, const Vector3f& v)
{
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}

inline std::ostream& operator<<(std::ostream& os, const Quaternionf& q)
{
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

// Prints row by row through Get, with rows parted by semicolons, although the elements are stored
// by column.
inline std::ostream& operator<<(std::ostream& os, const Matrix4x4f& m)
{
    os << "[";
    for (int r = 0; r < 4; ++r)
        os << (r ? "; " : "") << m.Get(r, 0) << " " << m.Get(r, 1) << " " << m.Get(r, 2) << " " << m.Get(r, 3);
    return os << "]";
}

inline std::ostream& operator<<(std::ostream& os, const Matrix3x3f& m)
{
    os << "[";
    for (int r = 0; r < 3; ++r)
        os << (r ? "; " : "") << m.Get(r, 0) << " " << m.Get(r, 1) << " " << m.Get(r, 2);
    return os << "]";
}

// The tolerance is inclusive, so 0 asks for equal values, with 0 and -0 counted as equal.
inline testing::AssertionResult VectorNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-5F)
{
    for (int i = 0; i < 3; ++i)
    {
        // Written as a negated <= so that a NaN, for which every comparison is false, fails the
        // test instead of passing it.
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return testing::AssertionFailure() << "expected " << expected << ", got " << actual;
    }
    return testing::AssertionSuccess();
}

// Component-wise; q and -q count as different.
inline testing::AssertionResult QuaternionNear(const Quaternionf& expected, const Quaternionf& actual,
                                               float tolerance = 1e-5F)
{
    for (int i = 0; i < 4; ++i)
    {
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return testing::AssertionFailure() << "expected " << expected << ", got " << actual;
    }
    return testing::AssertionSuccess();
}

// The same rotation: q or -q.
inline testing::AssertionResult SameRotation(const Quaternionf& expected, const Quaternionf& actual,
                                             float tolerance = 1e-5F)
{
    // Each sign is tried on the whole quaternion; a result with only some components negated is a
    // different rotation and fails.
    if (QuaternionNear(expected, actual, tolerance) || QuaternionNear(-expected, actual, tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "expected " << expected << " (or its negation), got " << actual;
}

inline testing::AssertionResult MatrixNear(const Matrix4x4f& expected, const Matrix4x4f& actual,
                                           float tolerance = 1e-5F)
{
    // Runs in storage order, by columns, so the index in the message means row i % 4 and column i
    // / 4: index 13 is row 1, column 3.
    for (int i = 0; i < 16; ++i)
    {
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "expected " << expected << ", got " << actual << " (index " << i << ")";
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult MatrixNear(const Matrix3x3f& expected, const Matrix3x3f& actual,
                                           float tolerance = 1e-5F)
{
    // As above with three rows: index 7 is row 1, column 2.
    for (int i = 0; i < 9; ++i)
    {
        if (!(std::fabs(expected[i] - actual[i]) <= tolerance))
            return testing::AssertionFailure()
                   << "expected " << expected << ", got " << actual << " (index " << i << ")";
    }
    return testing::AssertionSuccess();
}

inline bool BitwiseEqual(const Matrix4x4f& a, const Matrix4x4f& b)
{
    for (int i = 0; i < 16; ++i)
    {
        // Compares the bits, not the values: 0 and -0 differ, and a NaN equals a NaN with the same
        // bits.
        if (std::memcmp(&a.m_Data[i], &b.m_Data[i], sizeof(float)) != 0)
            return false;
    }
    return true;
}

// The rotation about a coordinate axis written out by hand, for checking conventions
// independently of the library's own rotation builders.
inline Matrix3x3f RotationX(float a)
{
    // The constructor takes its arguments row by row. A positive quarter turn takes y to z.
    return Matrix3x3f(1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a));
}
// A positive quarter turn takes z to x, which is why the minus sign stands in the last row here.
inline Matrix3x3f RotationY(float a)
{
    return Matrix3x3f(std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a));
}
// A positive quarter turn takes x to y.
inline Matrix3x3f RotationZ(float a)
{
    return Matrix3x3f(std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1);
}
