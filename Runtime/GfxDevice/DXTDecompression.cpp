/*
 * Decodes DXT1, DXT3 and DXT5 images into 32-bit pixels stored in memory as red, green, blue,
 * alpha. DecompressBlocks walks the 4x4 blocks row by row, decodes each into 16 pixels and copies
 * those that fall within the destination. The source size sets how many blocks are read, and the
 * destination size sets the row length and the clipping; nothing is scaled between them.
 */
#include "Runtime/GfxDevice/DXTDecompression.h"

#include <cstring>

namespace
{
// Four bytes in memory order, so that a pixel can be copied whole into one uint32_t of the
// destination.
struct RGBA8
{
    uint8_t r, g, b, a;
};

inline uint32_t ReadLE16(const uint8_t* p)
{
    // Built from single bytes, the value depends neither on the host's byte order nor on the
    // alignment of p.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
}

inline uint32_t ReadLE32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// 5-6-5 to 8 bits per channel by repeating the top bits into the low ones, so
// that 0 stays 0 and the largest value becomes 255.
RGBA8 Expand565(uint32_t c)
{
    const uint32_t r = (c >> 11) & 31;
    const uint32_t g = (c >> 5) & 63;
    const uint32_t b = c & 31;
    RGBA8 out;
    // Red 16 becomes 128 | 4 = 132.
    out.r = uint8_t((r << 3) | (r >> 2));
    out.g = uint8_t((g << 2) | (g >> 4));
    out.b = uint8_t((b << 3) | (b >> 2));
    out.a = 255;
    return out;
}

inline uint8_t Mix(uint32_t a, uint32_t weightA, uint32_t b, uint32_t weightB)
{
    const uint32_t total = weightA + weightB;
    // Half the total is added to round to nearest: 10 and 0 with weights 2 and 1 give (20 + 1) / 3
    // = 7, where plain division would give 6.
    return uint8_t((a * weightA + b * weightB + total / 2) / total);
}

RGBA8 MixColor(const RGBA8& a, uint32_t weightA, const RGBA8& b, uint32_t weightB)
{
    RGBA8 out;
    out.r = Mix(a.r, weightA, b.r, weightB);
    out.g = Mix(a.g, weightA, b.g, weightB);
    out.b = Mix(a.b, weightA, b.b, weightB);
    out.a = 255;
    return out;
}

// Decodes the 8-byte colour part of a block into 16 pixels in row order.
// DXT3 and DXT5 always use the four-colour palette; only DXT1 switches to
// three colours plus transparent black when colour 0 is not above colour 1.
void DecodeColorBlock(const uint8_t* block, bool allowThreeColorMode, RGBA8 pixels[16])
{
    const uint32_t c0 = ReadLE16(block);
    const uint32_t c1 = ReadLE16(block + 2);
    RGBA8 palette[4];
    palette[0] = Expand565(c0);
    palette[1] = Expand565(c1);
    // The mode depends on the packed 16-bit values, so they are compared before any expansion to 8
    // bits.
    if (c0 > c1 || !allowThreeColorMode)
    {
        palette[2] = MixColor(palette[0], 2, palette[1], 1);
        palette[3] = MixColor(palette[0], 1, palette[1], 2);
    }
    else
    {
        palette[2] = MixColor(palette[0], 1, palette[1], 1);
        palette[3] = RGBA8{0, 0, 0, 0};
    }
    // Two bits per pixel, the first pixel lowest: a first byte of 0xE4 picks entries 0, 1, 2, 3
    // for the top row.
    const uint32_t indices = ReadLE32(block + 4);
    for (int i = 0; i < 16; ++i)
        pixels[i] = palette[(indices >> (2 * i)) & 3];
}

void DecodeExplicitAlpha(const uint8_t* block, RGBA8 pixels[16])
{
    for (int i = 0; i < 16; ++i)
    {
        // The even pixel sits in the low half of the byte: 0xF3 gives pixel 0 the value 3 and
        // pixel 1 the value 15.
        const uint32_t nibble = (block[i / 2] >> ((i & 1) * 4)) & 15;
        // Times 17 repeats the four bits in both halves, so 3 becomes 51 and 15 becomes 255.
        pixels[i].a = uint8_t(nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, RGBA8 pixels[16])
{
    const uint32_t a0 = block[0];
    const uint32_t a1 = block[1];
    uint8_t palette[8];
    palette[0] = uint8_t(a0);
    palette[1] = uint8_t(a1);
    if (a0 > a1)
    {
        // Six steps between the end values, with weights that sum to 7. For a0 = 255 and a1 = 0,
        // entry 2 is (255 * 6 + 3) / 7 = 219.
        for (uint32_t i = 2; i < 8; ++i)
            palette[i] = Mix(a0, 8 - i, a1, i - 1);
    }
    else
    {
        // Four steps with weights that sum to 5, leaving two entries for exact 0 and 255. Equal
        // end values land here too.
        for (uint32_t i = 2; i < 6; ++i)
            palette[i] = Mix(a0, 6 - i, a1, i - 1);
        palette[6] = 0;
        palette[7] = 255;
    }
    // Sixteen 3-bit indices take 48 bits, and some straddle bytes (pixel 2 uses bits 6 to 8), so
    // all six bytes are joined first.
    uint64_t indices = 0;
    for (int i = 0; i < 6; ++i)
        indices |= uint64_t(block[2 + i]) << (8 * i);
    for (int i = 0; i < 16; ++i)
        pixels[i].a = palette[(indices >> (3 * i)) & 7];
}

enum BlockKind
{
    kBlockDXT1,
    kBlockDXT3,
    kBlockDXT5,
};

void DecompressBlocks(BlockKind kind, int width, int height, const uint8_t* source, int destinationWidth,
                      int destinationHeight, uint32_t* destination)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    const int blockBytes = kind == kBlockDXT1 ? 8 : 16;
    // Rounds up because a partial block is stored whole: width 5 takes 2 blocks.
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    RGBA8 pixels[16];
    for (int by = 0; by < blocksY; ++by)
    {
        for (int bx = 0; bx < blocksX; ++bx, source += blockBytes)
        {
            switch (kind)
            {
            case kBlockDXT1: DecodeColorBlock(source, true, pixels); break;
            case kBlockDXT3:
                // Alpha fills the first 8 bytes and colour the next 8. Colour must be decoded
                // first, since it sets each alpha to 255 and would otherwise overwrite the decoded
                // values.
                DecodeColorBlock(source + 8, false, pixels);
                DecodeExplicitAlpha(source, pixels);
                break;
            case kBlockDXT5:
                DecodeColorBlock(source + 8, false, pixels);
                DecodeInterpolatedAlpha(source, pixels);
                break;
            }
            for (int py = 0; py < 4; ++py)
            {
                const int y = by * 4 + py;
                // Clipping skips only the copy; source still advances by a whole block in the bx
                // loop, so the next block is read from the right place.
                if (y >= destinationHeight)
                    break;
                for (int px = 0; px < 4; ++px)
                {
                    const int x = bx * 4 + px;
                    if (x >= destinationWidth)
                        break;
                    // The index is computed in size_t so that large images do not overflow int.
                    // Destination pixels beyond the last block keep their old contents.
                    std::memcpy(destination + size_t(y) * size_t(destinationWidth) + size_t(x), &pixels[py * 4 + px],
                                4);
                }
            }
        }
    }
}
} // namespace

// Reads 8 bytes per block, so source must hold 32 bytes for a 5 by 5 image.
void DecompressDXT1(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint32_t* destination)
{
    DecompressBlocks(kBlockDXT1, width, height, source, destinationWidth, destinationHeight, destination);
}

void DecompressDXT3(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint32_t* destination)
{
    DecompressBlocks(kBlockDXT3, width, height, source, destinationWidth, destinationHeight, destination);
}

// Reads 16 bytes per block, 64 for a 5 by 5 image.
void DecompressDXT5(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint32_t* destination)
{
    DecompressBlocks(kBlockDXT5, width, height, source, destinationWidth, destinationHeight, destination);
}
