#include "Runtime/GfxDevice/PVRTCDecompression.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Every 64-bit block holds a 32-bit modulation word followed by a 32-bit
// colour word (both little-endian). The colour word carries two low-resolution
// colours: B in bits 16-31 and A in bits 1-15, bit 0 being the block's mode.
// The two colour images are upscaled bilinearly (block colours sit at block
// centres, the image wraps), and each pixel blends the upscaled A and B by its
// modulation weight in eighths.

namespace
{
struct Color8
{
    int r, g, b, a;
};

enum ModulationMode
{
    kModulationDirect,
    kModulationBoth,
    kModulationHorizontal,
    kModulationVertical,
};

inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline int Replicate5(int c5)
{
    return (c5 << 3) | (c5 >> 2);
}
inline int Widen4To5(int c4)
{
    return (c4 << 1) | (c4 >> 3);
}
inline int Widen3To5(int c3)
{
    return (c3 << 2) | (c3 >> 1);
}

// An opaque colour (top bit set) is RGB 5-5-5 (colour A: 5-5-4); a
// translucent one is ARGB 3-4-4-4 (colour A: 3-4-4-3). Alpha is held with 4
// bits as the format does, so a translucent colour never reaches 255.
Color8 ExpandColor(uint32_t bits, bool isColorA)
{
    int r5, g5, b5, a4;
    if (bits & 0x8000)
    {
        r5 = (bits >> 10) & 31;
        g5 = (bits >> 5) & 31;
        b5 = isColorA ? Widen4To5((bits >> 1) & 15) : bits & 31;
        a4 = 15;
    }
    else
    {
        a4 = ((bits >> 12) & 7) << 1;
        r5 = Widen4To5((bits >> 8) & 15);
        g5 = Widen4To5((bits >> 4) & 15);
        b5 = isColorA ? Widen3To5((bits >> 1) & 7) : Widen4To5(bits & 15);
    }
    Color8 c;
    c.r = Replicate5(r5);
    c.g = Replicate5(g5);
    c.b = Replicate5(b5);
    c.a = a4 * 17;
    return c;
}

int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

inline int Wrap(int v, int size)
{
    v %= size;
    return v < 0 ? v + size : v;
}

// Blocks are stored in Morton order, y in the lower bit of each pair; when the
// grid is not square the remaining high bits of the longer side follow.
size_t MortonIndex(int bx, int by, int blocksX, int blocksY)
{
    const int minDimension = std::min(blocksX, blocksY);
    size_t index = 0;
    int shift = 0;
    for (int bit = 1; bit < minDimension; bit <<= 1, ++shift)
    {
        if (by & bit)
            index |= size_t(1) << (2 * shift);
        if (bx & bit)
            index |= size_t(1) << (2 * shift + 1);
    }
    const int rest = blocksX > blocksY ? bx : by;
    index |= size_t(rest >> shift) << (2 * shift);
    return index;
}

class PVRTCImage
{
public:
    PVRTCImage(const uint8_t* source, bool twoBitsPerPixel, int width, int height)
        : m_Source(source)
        , m_TwoBpp(twoBitsPerPixel)
        , m_BlockWidth(twoBitsPerPixel ? 8 : 4)
        , m_BlockHeight(4)
    {
        const int paddedWidth = std::max(width, twoBitsPerPixel ? 16 : 8);
        const int paddedHeight = std::max(height, 8);
        m_BlockCount = (size_t(paddedWidth) * size_t(paddedHeight) * (twoBitsPerPixel ? 2 : 4) + 7) / 8 / 8;
        m_BlocksX = (paddedWidth + m_BlockWidth - 1) / m_BlockWidth;
        m_BlocksY = (paddedHeight + m_BlockHeight - 1) / m_BlockHeight;
        m_GridWidth = m_BlocksX * m_BlockWidth;
        m_GridHeight = m_BlocksY * m_BlockHeight;
        m_ColorA.resize(size_t(m_BlocksX) * m_BlocksY);
        m_ColorB.resize(m_ColorA.size());
        m_Weights.resize(size_t(m_GridWidth) * m_GridHeight);
        m_PunchThrough.resize(m_Weights.size());
        UnpackBlocks();
    }

    uint32_t Pixel(int x, int y, bool hasAlpha) const
    {
        const int fx = x - m_BlockWidth / 2;
        const int fy = y - m_BlockHeight / 2;
        const int bx0 = FloorDiv(fx, m_BlockWidth);
        const int by0 = FloorDiv(fy, m_BlockHeight);
        const int dx = fx - bx0 * m_BlockWidth;
        const int dy = fy - by0 * m_BlockHeight;
        const int bx1 = Wrap(bx0 + 1, m_BlocksX);
        const int by1 = Wrap(by0 + 1, m_BlocksY);
        const int wx0 = Wrap(bx0, m_BlocksX);
        const int wy0 = Wrap(by0, m_BlocksY);
        const int corner[4] = {wy0 * m_BlocksX + wx0, wy0 * m_BlocksX + bx1, by1 * m_BlocksX + wx0,
                               by1 * m_BlocksX + bx1};
        const int weight[4] = {
            (m_BlockWidth - dx) * (m_BlockHeight - dy),
            dx * (m_BlockHeight - dy),
            (m_BlockWidth - dx) * dy,
            dx * dy,
        };

        Color8 a = {0, 0, 0, 0};
        Color8 b = {0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
        {
            const Color8& ca = m_ColorA[corner[i]];
            const Color8& cb = m_ColorB[corner[i]];
            a.r += ca.r * weight[i];
            a.g += ca.g * weight[i];
            a.b += ca.b * weight[i];
            a.a += ca.a * weight[i];
            b.r += cb.r * weight[i];
            b.g += cb.g * weight[i];
            b.b += cb.b * weight[i];
            b.a += cb.a * weight[i];
        }

        const size_t cell = size_t(y) * m_GridWidth + x;
        const int m = m_Weights[cell];
        const int total = m_BlockWidth * m_BlockHeight * 8;
        uint8_t out[4];
        out[0] = uint8_t((a.r * (8 - m) + b.r * m + total / 2) / total);
        out[1] = uint8_t((a.g * (8 - m) + b.g * m + total / 2) / total);
        out[2] = uint8_t((a.b * (8 - m) + b.b * m + total / 2) / total);
        out[3] = uint8_t((a.a * (8 - m) + b.a * m + total / 2) / total);
        if (m_PunchThrough[cell])
            out[3] = 0;
        if (!hasAlpha)
            out[3] = 255;
        uint32_t packed;
        std::memcpy(&packed, out, 4);
        return packed;
    }

private:
    void UnpackBlocks()
    {
        std::vector<uint8_t> modes(m_ColorA.size(), kModulationDirect);
        for (int by = 0; by < m_BlocksY; ++by)
        {
            for (int bx = 0; bx < m_BlocksX; ++bx)
            {
                // Grids that are not powers of two have no defined order; a
                // block index past the data reads as an all-zero block.
                const size_t index = MortonIndex(bx, by, m_BlocksX, m_BlocksY);
                uint32_t modulation = 0;
                uint32_t colors = 0;
                if (index < m_BlockCount)
                {
                    modulation = ReadLE32(m_Source + index * 8);
                    colors = ReadLE32(m_Source + index * 8 + 4);
                }
                const int block = by * m_BlocksX + bx;
                m_ColorA[block] = ExpandColor(colors & 0xFFFF, true);
                m_ColorB[block] = ExpandColor(colors >> 16, false);
                modes[block] = UnpackModulation(bx, by, modulation, (colors & 1) != 0);
            }
        }
        if (m_TwoBpp)
            InterpolateMissingWeights(modes);
    }

    ModulationMode UnpackModulation(int bx, int by, uint32_t bits, bool modeFlag)
    {
        static const uint8_t kStandardWeights[4] = {0, 3, 5, 8};
        static const uint8_t kPunchThroughWeights[4] = {0, 4, 4, 8};
        const int x0 = bx * m_BlockWidth;
        const int y0 = by * m_BlockHeight;

        if (!m_TwoBpp)
        {
            for (int py = 0; py < 4; ++py)
            {
                for (int px = 0; px < 4; ++px, bits >>= 2)
                {
                    const size_t cell = size_t(y0 + py) * m_GridWidth + x0 + px;
                    const uint32_t value = bits & 3;
                    m_Weights[cell] = modeFlag ? kPunchThroughWeights[value] : kStandardWeights[value];
                    m_PunchThrough[cell] = modeFlag && value == 2;
                }
            }
            return kModulationDirect;
        }

        if (!modeFlag)
        {
            // One bit per pixel: all A or all B.
            for (int py = 0; py < 4; ++py)
                for (int px = 0; px < 8; ++px, bits >>= 1)
                    m_Weights[size_t(y0 + py) * m_GridWidth + x0 + px] = (bits & 1) ? 8 : 0;
            return kModulationDirect;
        }

        // Two bits for each pixel of a checkerboard; the others are
        // interpolated from their neighbours afterwards. Bit 0 chooses between
        // four-neighbour interpolation and the one-direction modes, in which
        // case bit 20 picks the direction; both bits then take the value of
        // the bit above them, as that pixel's low bit.
        ModulationMode mode = kModulationBoth;
        if (bits & 1)
        {
            mode = (bits & (1u << 20)) ? kModulationVertical : kModulationHorizontal;
            bits = (bits & ~(1u << 20)) | ((bits >> 1) & (1u << 20));
        }
        bits = (bits & ~1u) | ((bits >> 1) & 1u);
        for (int py = 0; py < 4; ++py)
        {
            for (int px = 0; px < 8; ++px)
            {
                if (((px ^ py) & 1) != 0)
                    continue;
                m_Weights[size_t(y0 + py) * m_GridWidth + x0 + px] = kStandardWeights[bits & 3];
                bits >>= 2;
            }
        }
        return mode;
    }

    void InterpolateMissingWeights(const std::vector<uint8_t>& modes)
    {
        for (int y = 0; y < m_GridHeight; ++y)
        {
            for (int x = 0; x < m_GridWidth; ++x)
            {
                if (((x ^ y) & 1) == 0)
                    continue;
                const int mode = modes[size_t(y / m_BlockHeight) * m_BlocksX + x / m_BlockWidth];
                if (mode == kModulationDirect)
                    continue;
                // Neighbours of an odd cell are even cells, which hold stored or
                // direct weights in every block, so one pass suffices.
                const int left = WeightAt(x - 1, y);
                const int right = WeightAt(x + 1, y);
                const int up = WeightAt(x, y - 1);
                const int down = WeightAt(x, y + 1);
                int value;
                if (mode == kModulationHorizontal)
                    value = (left + right + 1) / 2;
                else if (mode == kModulationVertical)
                    value = (up + down + 1) / 2;
                else
                    value = (left + right + up + down + 2) / 4;
                m_Weights[size_t(y) * m_GridWidth + x] = uint8_t(value);
            }
        }
    }

    int WeightAt(int x, int y) const
    {
        return m_Weights[size_t(Wrap(y, m_GridHeight)) * m_GridWidth + Wrap(x, m_GridWidth)];
    }

    const uint8_t* m_Source;
    bool m_TwoBpp;
    int m_BlockWidth;
    int m_BlockHeight;
    size_t m_BlockCount;
    int m_BlocksX;
    int m_BlocksY;
    int m_GridWidth;
    int m_GridHeight;
    std::vector<Color8> m_ColorA;
    std::vector<Color8> m_ColorB;
    std::vector<uint8_t> m_Weights;
    std::vector<uint8_t> m_PunchThrough;
};
} // namespace

void DecompressPVRTC(int width, int height, const uint8_t* source, bool twoBitsPerPixel, bool hasAlpha,
                     int destinationWidth, int destinationHeight, uint32_t* destination)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    const PVRTCImage image(source, twoBitsPerPixel, width, height);
    const int rows = std::min(height, destinationHeight);
    const int columns = std::min(width, destinationWidth);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            destination[size_t(y) * size_t(destinationWidth) + size_t(x)] = image.Pixel(x, y, hasAlpha);
}
