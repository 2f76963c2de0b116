/*
 * Checks the byte colour and the float colour: their layout in memory, the conversion between
 * them, float arithmetic, and the blend of two byte colours. The byte blend takes a whole-number
 * scale in 256ths, so 0 gives the first colour exactly, while 255, the largest scale tried here,
 * stops just short of the second.
 */
#include "Runtime/Math/Color.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

TEST(ColorRGBA32, BytesLieInRGBAOrder)
{
    static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 must be four bytes");
    ColorRGBA32 c(1, 2, 3, 4);
    unsigned char bytes[4];
    // Copies the object's memory, so the order is checked as it lies there, whatever the machine's
    // byte order. The value of AsUInt32 depends on that order, so below only its round trip is
    // tested.
    std::memcpy(bytes, &c, 4);
    EXPECT_EQ(1, bytes[0]);
    EXPECT_EQ(2, bytes[1]);
    EXPECT_EQ(3, bytes[2]);
    EXPECT_EQ(4, bytes[3]);
    EXPECT_EQ(c, ColorRGBA32(c.AsUInt32()));
}

TEST(ColorRGBA32, ConvertsToAndFromFloat)
{
    // Bytes are divided by 255: 51 / 255 = 0.2.
    ColorRGBAf f = ColorRGBA32(0, 51, 255, 128);
    EXPECT_EQ(0.0F, f.r);
    EXPECT_FLOAT_EQ(0.2F, f.g);
    EXPECT_EQ(1.0F, f.b);
    EXPECT_EQ(128 / 255.0F, f.a);

    // Going to float and back must lose nothing for any of the 256 byte values.
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t v = static_cast<uint8_t>(i);
        EXPECT_EQ(ColorRGBA32(v, v, v, v), ColorRGBA32(ColorRGBAf(ColorRGBA32(v, v, v, v)))) << i;
    }
    // Out of range values are clamped and the rest rounded to the nearest: 0.001 * 255 = 0.255
    // gives 0, and 0.5 * 255 = 127.5 gives 128.
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 128), ColorRGBA32(ColorRGBAf(-1.0F, 2.0F, 0.001F, 0.5F)));
}

TEST(ColorRGBAf, Arithmetic)
{
    ColorRGBAf a(0.5F, 0.25F, 1.0F, 1.0F);
    ColorRGBAf b(0.0F, 0.75F, 0.5F, 0.0F);
    // Float colours are not clamped: blue reaches 1.5. The operands are exact in binary, so the
    // results can be compared with EXPECT_EQ.
    EXPECT_EQ(ColorRGBAf(0.5F, 1.0F, 1.5F, 1.0F), a + b);
    EXPECT_EQ(ColorRGBAf(0.0F, 0.1875F, 0.5F, 0.0F), a * b);
    EXPECT_EQ(ColorRGBAf(1.0F, 0.5F, 2.0F, 2.0F), a * 2.0F);
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 0.5F), Lerp(a, b, 0.5F));
    // The constructor with three arguments makes the colour opaque.
    EXPECT_EQ(1.0F, ColorRGBAf(0, 0, 0).a);
}

TEST(ColorRGBA32, LerpScaleZeroReturnsFirstExactly)
{
    const ColorRGBA32 colours[] = {
        ColorRGBA32(0, 0, 0, 0),     ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 0, 255, 0),
        ColorRGBA32(0, 255, 0, 255), ColorRGBA32(12, 200, 99, 1),     ColorRGBA32(254, 1, 128, 127),
    };
    for (const ColorRGBA32& a : colours)
        for (const ColorRGBA32& b : colours)
            EXPECT_EQ(a, Lerp(a, b, 0));
}

TEST(ColorRGBA32, LerpMovesEachChannelByScaleOver256)
{
    // Every channel value against every other, in every channel position at once, with
    // the neighbours moving in the opposite direction to catch borrows between channels.
    const int scales[] = {1, 64, 128, 200, 255};
    for (int scale : scales)
    {
        for (int from = 0; from < 256; ++from)
        {
            for (int to = 0; to < 256; ++to)
            {
                const ColorRGBA32 a(static_cast<uint8_t>(from), static_cast<uint8_t>(to), static_cast<uint8_t>(from),
                                    static_cast<uint8_t>(to));
                const ColorRGBA32 b(static_cast<uint8_t>(to), static_cast<uint8_t>(from), static_cast<uint8_t>(to),
                                    static_cast<uint8_t>(from));
                const ColorRGBA32 r = Lerp(a, b, scale);
                for (int ch = 0; ch < 4; ++ch)
                {
                    // The blend may be off by one through rounding. From 255 to 0 at scale 64 the
                    // exact value is 255 - 63.75 = 191.25, so 191 and 192 pass.
                    const float exact = a[ch] + (b[ch] - a[ch]) * scale / 256.0F;
                    if (std::abs(r[ch] - exact) > 1.0F)
                    {
                        ADD_FAILURE() << "channel " << ch << ": " << int(a[ch]) << " -> " << int(b[ch]) << " at "
                                      << scale << " gave " << int(r[ch]);
                        // Ends the test at the first wrong channel; the loops cover 5 * 65536
                        // colour pairs.
                        return;
                    }
                }
                // Even at 255 / 256 of the way the result may miss the second colour by one: from
                // 0 to 255 the exact value is about 254.004.
                if (scale == 255)
                {
                    for (int ch = 0; ch < 4; ++ch)
                    {
                        if (std::abs(r[ch] - b[ch]) > 1)
                        {
                            ADD_FAILURE() << "scale 255 channel " << ch << ": " << int(a[ch]) << " -> " << int(b[ch])
                                          << " gave " << int(r[ch]);
                            return;
                        }
                    }
                }
            }
        }
    }
}
