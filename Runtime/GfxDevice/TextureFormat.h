#pragma once

// Texture format codes as serialized with every texture. The codes are stored
// in files, so their values never change.
enum TextureFormat
{
    kTexFormatAlpha8 = 1,
    kTexFormatARGB4444 = 2,
    kTexFormatRGB24 = 3,
    kTexFormatRGBA32 = 4,
    kTexFormatARGB32 = 5,
    kTexFormatARGBFloat = 6,
    kTexFormatRGB565 = 7,
    kTexFormatRGB24Raw = 8,
    kTexFormatAlpha16 = 9,
    kTexFormatDXT1 = 10,
    kTexFormatDXT3 = 11,
    kTexFormatDXT5 = 12,
    kTexFormatPVRTC_RGB2 = 30,
    kTexFormatPVRTC_RGBA2 = 31,
    kTexFormatPVRTC_RGB4 = 32,
    kTexFormatPVRTC_RGBA4 = 33,
};

bool IsValidTextureFormat(int format);

inline bool IsDXTTextureFormat(int format)
{
    return format >= kTexFormatDXT1 && format <= kTexFormatDXT5;
}
inline bool IsPVRTCTextureFormat(int format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}
inline bool IsCompressedTextureFormat(int format)
{
    return IsDXTTextureFormat(format) || IsPVRTCTextureFormat(format);
}

// Bytes per pixel of the uncompressed formats; 0 for DXT and for codes that
// are not formats. Only codes 0 to 12 have a byte size: test for the
// compressed codes first.
int GetBytesFromTextureFormat(int format);
int GetRowBytesFromWidthAndFormat(int width, int format);

// Bytes of one image (one mip level, one face) of the given size and format.
// Block formats round up to whole blocks; PVRTC has a minimum size of 8 x 8
// (4 bits per pixel) or 16 x 8 (2 bits per pixel).
int CalculateImageSize(int width, int height, int format);
