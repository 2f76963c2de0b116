/*
 * Stores a float rectangle as its minimum corner plus a size, and derives the maximum edges and
 * centre from these on request. Nothing derived is cached, so the fields may be written directly.
 * Clamp edits the rectangle in place, while the getters and Contains leave it unchanged.
 */
#pragma once

#include "Runtime/Math/Vector2.h"

// Axis-aligned rectangle from (x, y) spanning width and height.
struct Rectf
{
    float x, y, width, height;

    constexpr Rectf()
        : x(0.0F)
        , y(0.0F)
        , width(0.0F)
        , height(0.0F)
    {
    }
    constexpr Rectf(float inX, float inY, float inWidth, float inHeight)
        : x(inX)
        , y(inY)
        , width(inWidth)
        , height(inHeight)
    {
    }

    void Set(float inX, float inY, float inWidth, float inHeight)
    {
        x = inX;
        y = inY;
        width = inWidth;
        height = inHeight;
    }
    void Reset() { x = y = width = height = 0.0F; }

    float GetXMin() const { return x; }
    float GetYMin() const { return y; }
    // Derived from the minimum edge, so changing x alone moves the rectangle without resizing it.
    float GetXMax() const { return x + width; }
    float GetYMax() const { return y + height; }
    Vector2f GetPosition() const { return Vector2f(x, y); }
    Vector2f GetSize() const { return Vector2f(width, height); }
    Vector2f GetCenter() const { return Vector2f(x + width * 0.5F, y + height * 0.5F); }

    // Minimum edges inclusive, maximum edges exclusive.
    bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool Contains(const Vector2f& p) const { return Contains(p.x, p.y); }

    // Exact float comparison with no tolerance; a NaN field makes a rectangle unequal even to
    // itself.
    bool operator==(const Rectf& r) const { return x == r.x && y == r.y && width == r.width && height == r.height; }
    bool operator!=(const Rectf& r) const { return !(*this == r); }

    // Replaces this rectangle by its intersection with other; no overlap leaves size 0.
    void Clamp(const Rectf& other)
    {
        // The four edges are computed before a field is written, because right and top still need
        // the old x and y. Spans 0..10 and 6..16 give left 6, right 10, width 4.
        float left = x > other.x ? x : other.x;
        float right = x + width < other.x + other.width ? x + width : other.x + other.width;
        float bottom = y > other.y ? y : other.y;
        float top = y + height < other.y + other.height ? y + height : other.y + other.height;
        x = left;
        y = bottom;
        width = right - left;
        height = top - bottom;
        // Spans 0..2 and 5..8 give left 5, right 2 and width -3, which becomes 0; x stays at 5.
        if (width < 0.0F)
            width = 0.0F;
        if (height < 0.0F)
            height = 0.0F;
    }
};
