#include "Runtime/Math/Color.h"

uint8_t NormalizedToByte(float f)
{
    if (!(f > 0.0F))
        return 0;
    if (f >= 1.0F)
        return 255;
    return static_cast<uint8_t>(f * 255.0F + 0.5F);
}

ColorRGBAf::ColorRGBAf(const ColorRGBA32& c)
    : r(c.r / 255.0F)
    , g(c.g / 255.0F)
    , b(c.b / 255.0F)
    , a(c.a / 255.0F)
{
}

ColorRGBA32::ColorRGBA32(const ColorRGBAf& c)
    : r(NormalizedToByte(c.r))
    , g(NormalizedToByte(c.g))
    , b(NormalizedToByte(c.b))
    , a(NormalizedToByte(c.a))
{
}

ColorRGBA32 Lerp(const ColorRGBA32& a, const ColorRGBA32& b, int scale)
{
    const uint32_t kLowMask = 0x00FF00FF;
    const uint32_t kHighMask = 0xFF00FF00;
    const uint32_t s = static_cast<uint32_t>(scale);
    const uint32_t A = a.AsUInt32();
    const uint32_t B = b.AsUInt32();

    // Unsigned wrap-around carries the sign of each channel difference through the
    // multiply and shift, so the masks cut out the right bits in both directions.
    const uint32_t low = ((A & kLowMask) + ((s * ((B & kLowMask) - (A & kLowMask))) >> 8)) & kLowMask;
    const uint32_t high = ((((B >> 8) & kLowMask) - ((A & kHighMask) >> 8)) * s + (A & kHighMask)) & kHighMask;
    return ColorRGBA32(low | high);
}
