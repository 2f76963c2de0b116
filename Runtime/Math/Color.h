#pragma once

#include <cstdint>
#include <cstring>

struct ColorRGBA32;

// 0 to 1 as a byte: x 255 + 0.5, truncated; below 0 and NaN give 0, 1 and above 255.
uint8_t NormalizedToByte(float f);

// Floating-point colour, channels nominally 0 to 1.
struct ColorRGBAf
{
    float r, g, b, a;

    constexpr ColorRGBAf()
        : r(0.0F)
        , g(0.0F)
        , b(0.0F)
        , a(0.0F)
    {
    }
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0F)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }
    // Each byte divided by 255.
    ColorRGBAf(const ColorRGBA32& c);

    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }

    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }
    float& operator[](int i) { return (&r)[i]; }
    const float& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }

    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator-=(const ColorRGBAf& c)
    {
        r -= c.r;
        g -= c.g;
        b -= c.b;
        a -= c.a;
        return *this;
    }
    ColorRGBAf& operator*=(const ColorRGBAf& c)
    {
        r *= c.r;
        g *= c.g;
        b *= c.b;
        a *= c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }
};

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator*(float s, const ColorRGBAf& c)
{
    return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s);
}
inline ColorRGBAf operator/(const ColorRGBAf& c, float s)
{
    return ColorRGBAf(c.r / s, c.g / s, c.b / s, c.a / s);
}

inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t)
{
    return from * (1.0F - t) + to * t;
}

// Colour with one byte per channel, stored r, g, b, a in memory.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    constexpr ColorRGBA32()
        : r(0)
        , g(0)
        , b(0)
        , a(0)
    {
    }
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
        : r(inR)
        , g(inG)
        , b(inB)
        , a(inA)
    {
    }
    // The packed word as it lies in memory (see AsUInt32).
    explicit ColorRGBA32(uint32_t packed) { std::memcpy(this, &packed, sizeof(packed)); }
    // Clamps each channel to [0, 1] and rounds to the nearest byte.
    explicit ColorRGBA32(const ColorRGBAf& c);

    void Set(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }

    // The four bytes read as one native-endian word.
    uint32_t AsUInt32() const
    {
        uint32_t packed;
        std::memcpy(&packed, this, sizeof(packed));
        return packed;
    }

    uint8_t& operator[](int i) { return (&r)[i]; }
    const uint8_t& operator[](int i) const { return (&r)[i]; }

    bool operator==(const ColorRGBA32& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }
};

// Blends a towards b by scale/256 per channel, working on two channels at a time in
// the packed word. Scale 0 returns a exactly.
ColorRGBA32 Lerp(const ColorRGBA32& a, const ColorRGBA32& b, int scale);
