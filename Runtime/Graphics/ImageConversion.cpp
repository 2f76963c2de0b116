/*
 * Converts pixels between layouts while copying or scaling them, and clears or flips them in
 * place. A blit builds a Layout for each side, decodes source rows to floats, resamples them if
 * the sizes differ and encodes the result row by row; copies and nearest-pixel scaling between
 * equal layouts move the bytes directly instead. The index and tap tables are worked out once per
 * blit and stay within the source, so the pixel loops need no bounds checks. Scratch rows live for
 * one call only.
 */
#include "Runtime/Graphics/ImageConversion.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/Math/Color.h"

namespace prcore
{
namespace
{
// Every conversion goes through rows of four floats per pixel (red, green,
// blue, alpha; 0 to 1 for integer layouts). One layout to read and one to
// write keeps the eight texture layouts from needing 64 conversion loops, and
// the float layout passes through unclamped.
struct Channel
{
    uint32_t mask;
    int shift;
    float maximum;
};

// Mask 0xf800 gives shift 11 and maximum 31, so a stored 31 reads as 1.0.
Channel MakeChannel(uint32_t mask)
{
    Channel c = {mask, 0, 0.0F};
    // An absent channel must skip the search, because without a set bit the loop would find no
    // end.
    if (mask != 0)
    {
        while (((mask >> c.shift) & 1U) == 0)
            ++c.shift;
        c.maximum = static_cast<float>(mask >> c.shift);
    }
    return c;
}

struct Layout
{
    int bytes;
    bool isFloat;
    Channel channels[4];

    explicit Layout(const PixelFormat& f)
        : bytes(f.GetBytes())
        , isFloat(f.isFloat)
        , channels{MakeChannel(f.redMask), MakeChannel(f.greenMask), MakeChannel(f.blueMask), MakeChannel(f.alphaMask)}
    {
    }
};

// Built byte by byte, so the result does not depend on host byte order or alignment, and a 24-bit
// pixel does not touch the byte behind it. Bytes 0x34, 0x12 give 0x1234. The word holds at most 4
// bytes, so float pixels must be handled before this.
inline uint32_t ReadWord(const uint8_t* p, int bytes)
{
    uint32_t word = 0;
    for (int i = 0; i < bytes; ++i)
        word |= static_cast<uint32_t>(p[i]) << (8 * i);
    return word;
}

inline void WriteWord(uint8_t* p, int bytes, uint32_t word)
{
    for (int i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(word >> (8 * i));
}

void ReadRow(const Layout& layout, const uint8_t* row, int count, float* out)
{
    if (layout.isFloat)
    {
        std::memcpy(out, row, sizeof(float) * 4 * static_cast<size_t>(count));
        return;
    }
    for (int x = 0; x < count; ++x, row += layout.bytes, out += 4)
    {
        const uint32_t word = ReadWord(row, layout.bytes);
        for (int c = 0; c < 4; ++c)
        {
            const Channel& ch = layout.channels[c];
            out[c] = ch.mask != 0 ? static_cast<float>((word & ch.mask) >> ch.shift) / ch.maximum : 1.0F;
        }
    }
}

inline uint32_t EncodeChannel(const Channel& ch, float value)
{
    // Float sources may lie outside 0 to 1; unclamped, they would overflow the channel's bits.
    value = std::min(std::max(value, 0.0F), 1.0F);
    // Adding 0.5 rounds to the nearest step instead of down: 0.5 in a 5-bit channel is 15.5 + 0.5
    // = 16.
    return static_cast<uint32_t>(value * ch.maximum + 0.5F) << ch.shift;
}

void WriteRow(const Layout& layout, uint8_t* row, int count, const float* in)
{
    if (layout.isFloat)
    {
        std::memcpy(row, in, sizeof(float) * 4 * static_cast<size_t>(count));
        return;
    }
    for (int x = 0; x < count; ++x, row += layout.bytes, in += 4)
    {
        // Bits that no mask covers are written as 0.
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c)
        {
            const Channel& ch = layout.channels[c];
            if (ch.mask != 0)
                word |= EncodeChannel(ch, in[c]) & ch.mask;
        }
        WriteWord(row, layout.bytes, word);
    }
}

// Source column (or row) of each destination one for nearest-pixel scaling.
std::vector<int> NearestIndices(int destinationSize, int sourceSize)
{
    std::vector<int> indices(static_cast<size_t>(destinationSize));
    // Going from 5 pixels to 3 picks 0, 5 / 3 = 1 and 10 / 3 = 3. As i stays below
    // destinationSize, the result stays below sourceSize; the 64-bit product keeps large sizes
    // from overflowing.
    for (int i = 0; i < destinationSize; ++i)
        indices[static_cast<size_t>(i)] = static_cast<int>(static_cast<int64_t>(i) * sourceSize / destinationSize);
    return indices;
}

// Bilinear taps with pixel centres aligned, so halving averages each pair of
// pixels (a box filter, which is what mip levels want) and edges clamp.
struct Tap
{
    // Weight 0 takes the first pixel alone; the second gains as the weight nears 1.
    int first;
    int second;
    float weight;
};

std::vector<Tap> BilinearTaps(int destinationSize, int sourceSize)
{
    std::vector<Tap> taps(static_cast<size_t>(destinationSize));
    const float ratio = static_cast<float>(sourceSize) / static_cast<float>(destinationSize);
    for (int i = 0; i < destinationSize; ++i)
    {
        // Halving 4 pixels to 2 has ratio 2: pixel 0 lands at 0.5 * 2 - 0.5 = 0.5, midway between
        // source pixels 0 and 1, and pixel 1 at 2.5. With only two taps, shrinking further in one
        // step passes over some source pixels.
        float position = (static_cast<float>(i) + 0.5F) * ratio - 0.5F;
        // Enlarging 2 pixels to 4 puts the outer ones at -0.25 and 1.25, which become 0 and 1.
        position = std::min(std::max(position, 0.0F), static_cast<float>(sourceSize - 1));
        Tap& tap = taps[static_cast<size_t>(i)];
        tap.first = static_cast<int>(position);
        // The last source pixel is paired with itself, so the second tap stays inside the row.
        tap.second = std::min(tap.first + 1, sourceSize - 1);
        tap.weight = position - static_cast<float>(tap.first);
    }
    return taps;
}
} // namespace

void Surface::BlitImage(const Surface& source, BlitMode mode)
{
    if (!IsUsable() || !source.IsUsable())
        return;

    const Layout from(source.m_Format);
    const Layout to(m_Format);
    const bool sameLayout = source.m_Format == m_Format;
    // Equal sizes take the copy path whatever the mode, so no resampling touches the pixels.
    const bool scaling = mode != kBlitCopy && (source.m_Width != m_Width || source.m_Height != m_Height);

    if (!scaling)
    {
        const int width = std::min(m_Width, source.m_Width);
        const int height = std::min(m_Height, source.m_Height);
        std::vector<float> row(sameLayout ? 0 : static_cast<size_t>(width) * 4);
        for (int y = 0; y < height; ++y)
        {
            const uint8_t* src = source.m_Image + static_cast<ptrdiff_t>(y) * source.m_Pitch;
            uint8_t* dst = m_Image + static_cast<ptrdiff_t>(y) * m_Pitch;
            if (sameLayout)
                std::memmove(dst, src, static_cast<size_t>(width) * static_cast<size_t>(to.bytes));
            else
            {
                ReadRow(from, src, width, row.data());
                WriteRow(to, dst, width, row.data());
            }
        }
        return;
    }

    std::vector<float> out(static_cast<size_t>(m_Width) * 4);
    if (mode == kBlitScale)
    {
        const std::vector<int> columns = NearestIndices(m_Width, source.m_Width);
        const std::vector<int> rows = NearestIndices(m_Height, source.m_Height);
        std::vector<float> in(static_cast<size_t>(source.m_Width) * 4);
        // -1 matches no row, so the first one is decoded; when enlarging, a repeated source row is
        // decoded only once.
        int loadedRow = -1;
        for (int y = 0; y < m_Height; ++y)
        {
            const int sy = rows[static_cast<size_t>(y)];
            const uint8_t* src = source.m_Image + static_cast<ptrdiff_t>(sy) * source.m_Pitch;
            uint8_t* dst = m_Image + static_cast<ptrdiff_t>(y) * m_Pitch;
            if (sameLayout)
            {
                // Whole pixels move unchanged, so no rounding creeps into a plain resize.
                for (int x = 0; x < m_Width; ++x)
                    std::memcpy(dst + x * to.bytes, src + columns[static_cast<size_t>(x)] * from.bytes,
                                static_cast<size_t>(to.bytes));
                continue;
            }
            if (sy != loadedRow)
            {
                ReadRow(from, src, source.m_Width, in.data());
                loadedRow = sy;
            }
            for (int x = 0; x < m_Width; ++x)
                std::memcpy(&out[static_cast<size_t>(x) * 4],
                            &in[static_cast<size_t>(columns[static_cast<size_t>(x)]) * 4], sizeof(float) * 4);
            WriteRow(to, dst, m_Width, out.data());
        }
        return;
    }

    const std::vector<Tap> columns = BilinearTaps(m_Width, source.m_Width);
    const std::vector<Tap> rows = BilinearTaps(m_Height, source.m_Height);
    std::vector<float> upper(static_cast<size_t>(source.m_Width) * 4);
    std::vector<float> lower(static_cast<size_t>(source.m_Width) * 4);
    int upperRow = -1;
    int lowerRow = -1;
    for (int y = 0; y < m_Height; ++y)
    {
        const Tap& ty = rows[static_cast<size_t>(y)];
        if (upperRow != ty.first)
        {
            // Source rows only move forward, so the old lower row is often the new upper one. From
            // 3 rows to 6, destination row 2 blends source rows 0 and 1 and row 3 blends 1 and 2:
            // the swap leaves just row 2 to decode.
            if (lowerRow == ty.first)
            {
                std::swap(upper, lower);
                std::swap(upperRow, lowerRow);
            }
            else
            {
                ReadRow(from, source.m_Image + static_cast<ptrdiff_t>(ty.first) * source.m_Pitch, source.m_Width,
                        upper.data());
                upperRow = ty.first;
            }
        }
        // After a swap this buffer holds the former upper row and usually needs loading. At the
        // last source row both buffers may hold the same row.
        if (lowerRow != ty.second)
        {
            ReadRow(from, source.m_Image + static_cast<ptrdiff_t>(ty.second) * source.m_Pitch, source.m_Width,
                    lower.data());
            lowerRow = ty.second;
        }
        for (int x = 0; x < m_Width; ++x)
        {
            const Tap& tx = columns[static_cast<size_t>(x)];
            const float* a = &upper[static_cast<size_t>(tx.first) * 4];
            const float* b = &upper[static_cast<size_t>(tx.second) * 4];
            const float* c = &lower[static_cast<size_t>(tx.first) * 4];
            const float* d = &lower[static_cast<size_t>(tx.second) * 4];
            float* o = &out[static_cast<size_t>(x) * 4];
            for (int k = 0; k < 4; ++k)
            {
                // Blends across within both rows, then between them; alpha is blended like the
                // colours and does not weight them.
                const float top = a[k] + (b[k] - a[k]) * tx.weight;
                const float bottom = c[k] + (d[k] - c[k]) * tx.weight;
                o[k] = top + (bottom - top) * ty.weight;
            }
        }
        WriteRow(to, m_Image + static_cast<ptrdiff_t>(y) * m_Pitch, m_Width, out.data());
    }
}

bool Surface::ClearImage(const ColorRGBA32& color, int mask)
{
    // Tested before usability, so even an empty float surface reports false.
    if (m_Format.isFloat)
        return false;
    if (!IsUsable())
        return true;

    const Layout layout(m_Format);
    uint32_t cleared = 0;
    uint32_t value = 0;
    const float channelValues[4] = {color.r / 255.0F, color.g / 255.0F, color.b / 255.0F, color.a / 255.0F};
    for (int c = 0; c < 4; ++c)
    {
        const bool selected = c < 3 ? (mask & kClearColor) != 0 : (mask & kClearAlpha) != 0;
        const Channel& ch = layout.channels[c];
        if (!selected || ch.mask == 0)
            continue;
        cleared |= ch.mask;
        value |= EncodeChannel(ch, channelValues[c]) & ch.mask;
    }
    // Clearing only alpha in a layout without alpha, such as RGB565, ends here and counts as
    // success.
    if (cleared == 0)
        return true;

    for (int y = 0; y < m_Height; ++y)
    {
        // Only the selected bits change: setting alpha to 255 in ARGB4444 makes cleared and value
        // both 0xf000, so 0x0123 becomes 0xf123.
        uint8_t* p = m_Image + static_cast<ptrdiff_t>(y) * m_Pitch;
        for (int x = 0; x < m_Width; ++x, p += layout.bytes)
            WriteWord(p, layout.bytes, (ReadWord(p, layout.bytes) & ~cleared) | value);
    }
    return true;
}

void Surface::FlipImageY()
{
    if (!IsUsable())
        return;
    // Only pixel bytes are swapped, so anything between the end of a row and the next stays in
    // place.
    const size_t rowBytes = static_cast<size_t>(m_Width) * static_cast<size_t>(m_Format.GetBytes());
    std::vector<uint8_t> scratch(rowBytes);
    // The two indices meet in the middle: 5 rows swap 0 with 4 and 1 with 3, and row 2 stays.
    for (int top = 0, bottom = m_Height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = m_Image + static_cast<ptrdiff_t>(top) * m_Pitch;
        uint8_t* b = m_Image + static_cast<ptrdiff_t>(bottom) * m_Pitch;
        std::memcpy(scratch.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, scratch.data(), rowBytes);
    }
}

} // namespace prcore
