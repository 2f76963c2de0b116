/*
 * Answers validity and size questions about texture format codes, from a per-pixel table for
 * uncompressed formats and block arithmetic for the others.
 */
#include "Runtime/GfxDevice/TextureFormat.h"

#include <algorithm>

namespace
{
// Indexed by format code. The DXT codes 10 to 12 hold 0, as their size is counted per 4 x 4 block.
const int kTextureByteTable[] = {0, 1, 2, 3, 4, 4, 16, 2, 3, 2, 0, 0, 0};
const int kTextureByteTableSize = sizeof(kTextureByteTable) / sizeof(kTextureByteTable[0]);
} // namespace

bool IsValidTextureFormat(int format)
{
    // Two separate ranges: 0 and the gap from 13 to 29 are rejected.
    return (format >= kTexFormatAlpha8 && format <= kTexFormatDXT5) || IsPVRTCTextureFormat(format);
}

int GetBytesFromTextureFormat(int format)
{
    if (format < 0 || format >= kTextureByteTableSize)
        return 0;
    return kTextureByteTable[format];
}

int GetRowBytesFromWidthAndFormat(int width, int format)
{
    return width * GetBytesFromTextureFormat(format);
}

int CalculateImageSize(int width, int height, int format)
{
    switch (format)
    {
    // A 5 x 5 DXT1 image takes 2 x 2 blocks of 8 bytes, 32 in all.
    case kTexFormatDXT1: return ((width + 3) / 4) * ((height + 3) / 4) * 8;
    case kTexFormatDXT3:
    case kTexFormatDXT5: return ((width + 3) / 4) * ((height + 3) / 4) * 16;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4: return (std::max(width, 8) * std::max(height, 8) * 4 + 7) / 8;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2: return (std::max(width, 16) * std::max(height, 8) * 2 + 7) / 8;
    default: return GetRowBytesFromWidthAndFormat(width, format) * height;
    }
}
