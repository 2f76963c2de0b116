/*
 * Picks the block decoder for a compressed format code and hands it the sizes and destination
 * unchanged; clipping is left to the decoder.
 */
#include "Runtime/GfxDevice/TextureDecompression.h"

#include "Runtime/GfxDevice/DXTDecompression.h"
#include "Runtime/GfxDevice/PVRTCDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"

void DecompressNativeTextureFormat(int format, int width, int height, const uint32_t* source, int destinationWidth,
                                   int destinationHeight, uint32_t* destination)
{
    // The PVRTC decoder puts its words together from single bytes, so the byte order of the host
    // does not matter there.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(source);
    switch (format)
    {
    case kTexFormatDXT1: DecompressDXT1(width, height, bytes, destinationWidth, destinationHeight, destination); break;
    case kTexFormatDXT3: DecompressDXT3(width, height, bytes, destinationWidth, destinationHeight, destination); break;
    case kTexFormatDXT5: DecompressDXT5(width, height, bytes, destinationWidth, destinationHeight, destination); break;
    case kTexFormatPVRTC_RGB2:
    case kTexFormatPVRTC_RGBA2:
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
    {
        // One decoder serves the four PVRTC codes, told apart by two independent flags:
        // kTexFormatPVRTC_RGB2 gives true and false, kTexFormatPVRTC_RGBA4 false and true.
        const bool twoBitsPerPixel = format == kTexFormatPVRTC_RGB2 || format == kTexFormatPVRTC_RGBA2;
        const bool hasAlpha = format == kTexFormatPVRTC_RGBA2 || format == kTexFormatPVRTC_RGBA4;
        DecompressPVRTC(width, height, bytes, twoBitsPerPixel, hasAlpha, destinationWidth, destinationHeight,
                        destination);
        break;
    }
    default: break;
    }
}
