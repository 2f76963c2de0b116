/*
 * Turns engine texture data into OpenGL ES 1.1 uploads, converting on the CPU what the context
 * cannot take. An upload picks one path from the format and the context's caps, then walks the mip
 * levels from largest to smallest, sending each one directly, compressed, or through a scratch
 * block. The caps are parsed from the extension string on first use and kept in statics that later
 * uploads share, so after a switch to a context with other extensions they have to be set or reset
 * before the next upload.
 */
#include "Runtime/GfxDevice/opengles/TexturesGLES.h"

#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
struct TextureFormatRow
{
    int textureFormat;
    TextureFormatGLES gl;
};

// ARGB4444 and ARGB32 rows describe the data after it was reordered to BGRA
// bytes; DXT is decoded to RGBA32 and PVRTC goes through the compressed path.
const TextureFormatRow kTextureFormatTable[] = {
    {kTexFormatAlpha8, {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE}},
    {kTexFormatARGB4444, {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE}},
    {kTexFormatRGB24, {GL_RGB, GL_RGB, GL_UNSIGNED_BYTE}},
    {kTexFormatRGBA32, {GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE}},
    {kTexFormatARGB32, {GL_RGBA, GL_BGRA_EXT, GL_UNSIGNED_BYTE}},
    {kTexFormatRGB565, {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5}},
    {kTexFormatRGB24Raw, {-1, -1, GL_UNSIGNED_BYTE}},
    {kTexFormatAlpha16, {-1, GL_ALPHA, GL_UNSIGNED_SHORT}},
    {kTexFormatDXT1, {-1, -1, -1}},
    {kTexFormatDXT3, {-1, -1, -1}},
    {kTexFormatDXT5, {-1, -1, -1}},
    {kTexFormatPVRTC_RGB2, {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, -1, -1}},
    {kTexFormatPVRTC_RGBA2, {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, -1, -1}},
    {kTexFormatPVRTC_RGB4, {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, -1, -1}},
    {kTexFormatPVRTC_RGBA4, {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, -1, -1}},
};

// Meaningful only while s_UploadCapsKnown is true; a reset clears the flag and leaves the old
// values here.
TextureUploadCapsGLES s_UploadCaps;
bool s_UploadCapsKnown = false;

// How one source level turns into what GL receives.
enum UploadPath
{
    kUploadDirect,
    kUploadDecompress,
    kUploadCompressed,
    kUploadReverseARGB32,
    kUploadExpandARGB4444,
};

// PVRTC is the one family whose path depends on the caps. For ARGB32 and ARGB4444 the path is
// fixed, and the caps only decide the byte order written. A format not named here falls through to
// the direct path, where the table lookup can still refuse it.
UploadPath ChooseUploadPath(int format, const TextureUploadCapsGLES& caps)
{
    if (IsDXTTextureFormat(format))
        return kUploadDecompress;
    if (IsPVRTCTextureFormat(format))
        return caps.hasPVRTC ? kUploadCompressed : kUploadDecompress;
    if (format == kTexFormatARGB32)
        return kUploadReverseARGB32;
    if (format == kTexFormatARGB4444)
        return kUploadExpandARGB4444;
    return kUploadDirect;
}

// Bytes B, G, R, A per pixel; without the BGRA extension red and blue trade
// places so GL can take RGBA.
void StoreBGRA(uint8_t* out, uint8_t b, uint8_t g, uint8_t r, uint8_t a, bool hasBGRA)
{
    out[0] = hasBGRA ? b : r;
    out[1] = g;
    out[2] = hasBGRA ? r : b;
    out[3] = a;
}

// Source pixels lie in memory as A, R, G, B. The bytes 01 02 03 04 become 04 03 02 01 with the
// BGRA extension and 02 03 04 01 without it.
void ReverseARGB32(const uint8_t* source, int pixels, uint8_t* destination, bool hasBGRA)
{
    for (int i = 0; i < pixels; ++i, source += 4, destination += 4)
        StoreBGRA(destination, source[3], source[2], source[1], source[0], hasBGRA);
}

// Nibbles are widened by repetition (0xF becomes 0xFF), so opaque texels
// stay opaque.
void ExpandARGB4444(const uint8_t* source, int pixels, uint8_t* destination, bool hasBGRA)
{
    for (int i = 0; i < pixels; ++i, source += 2, destination += 4)
    {
        // The first byte holds green and blue, the second alpha and red, high nibble first. The
        // bytes 0x34 0xF2 give blue 0x44, green 0x33, red 0x22 and alpha 0xFF; multiplying by 17
        // is what repeats the nibble.
        const uint8_t low = source[0];
        const uint8_t high = source[1];
        StoreBGRA(destination, uint8_t((low & 0x0F) * 17), uint8_t((low >> 4) * 17), uint8_t((high & 0x0F) * 17),
                  uint8_t((high >> 4) * 17), hasBGRA);
    }
}
} // namespace

bool HasExtension(const char* extensions, const char* name)
{
    const size_t length = std::strlen(name);
    // A rejected hit is stepped over whole, since a match starting inside it would not follow a
    // space. Searching "GL_EXT_ab GL_EXT_a" for "GL_EXT_a" rejects the first hit, which is
    // followed by 'b', and accepts the second.
    for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length)
    {
        // The start of the list is tested first, so p[-1] is not read in front of the string.
        const bool startsWord = p == extensions || p[-1] == ' ';
        const bool endsWord = p[length] == '\0' || p[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

TextureFormatGLES GetTextureFormatGLES(int textureFormat)
{
    for (const TextureFormatRow& row : kTextureFormatTable)
    {
        if (row.textureFormat == textureFormat)
            return row.gl;
    }
    return TextureFormatGLES{-1, -1, -1};
}

TextureUploadCapsGLES ParseTextureUploadCapsGLES(const char* extensions)
{
    TextureUploadCapsGLES caps;
    // Without a list both flags stay false, which selects the CPU conversions.
    if (extensions == nullptr)
        return caps;
    // Any one of the three names is enough.
    caps.hasBGRA = HasExtension(extensions, "GL_EXT_texture_format_BGRA8888") ||
                   HasExtension(extensions, "GL_APPLE_texture_format_BGRA8888") ||
                   HasExtension(extensions, "GL_IMG_texture_format_BGRA8888");
    caps.hasPVRTC = HasExtension(extensions, "GL_IMG_texture_compression_pvrtc");
    return caps;
}

const TextureUploadCapsGLES& GetTextureUploadCapsGLES()
{
    if (!s_UploadCapsKnown)
    {
        const GLubyte* extensions = gGL.glGetString != nullptr ? gGL.glGetString(GL_EXTENSIONS) : nullptr;
        s_UploadCaps = ParseTextureUploadCapsGLES(reinterpret_cast<const char*>(extensions));
        // Set even when no string came back: the all-false answer is then kept until the caps are
        // set or reset.
        s_UploadCapsKnown = true;
    }
    return s_UploadCaps;
}

void SetTextureUploadCapsGLES(const TextureUploadCapsGLES& caps)
{
    s_UploadCaps = caps;
    s_UploadCapsKnown = true;
}

void ResetTextureUploadCapsGLES()
{
    s_UploadCapsKnown = false;
}

// The size comes from the same function that steps the source pointer between levels in
// UploadTexture2DGLES, so the byte count given to GL agrees with where the next level starts.
void GetCompressedTextureFormat(int textureFormat, int width, int height, int* internalFormat, int* size)
{
    *internalFormat = GetTextureFormatGLES(textureFormat).internalFormat;
    *size = CalculateImageSize(width, height, textureFormat);
}

void UploadTexture2DGLES(int textureID, TextureDimension dim, const uint8_t* data, int width, int height, int format,
                         int mipCount, bool unused, int masterTextureLimit)
{
    if (dim != kTexDim2D)
    {
        ErrorString("Incorrect texture dimension!");
        return;
    }
    // Tests the full size, before any level is skipped: with a limit of 1024, a 2048 texture is
    // refused even if masterTextureLimit would drop its largest level.
    if (width > gGraphicsCaps.maxTextureSize || height > gGraphicsCaps.maxTextureSize)
    {
        ErrorString("Texture is too big!");
        return;
    }
    // Empty input returns without a message and before any GL call, so the texture keeps what it
    // had.
    if (width <= 0 || height <= 0 || mipCount <= 0 || data == nullptr)
        return;

    const TextureUploadCapsGLES& caps = GetTextureUploadCapsGLES();
    const UploadPath path = ChooseUploadPath(format, caps);
    // Clamped so that at least one level is uploaded. With 5 levels, a limit of 2 skips 2, a limit
    // of 9 skips 4, and a negative limit skips none.
    const int skip = std::max(0, std::min(mipCount - 1, masterTextureLimit));

    // glTexImage2D writes to whichever texture is bound, so this has to come before the level
    // loop.
    GetGfxDevice().SetTexture(0, textureID, kTexDim2D, false);
    // Source rows are packed without padding. An RGB24 level 3 pixels wide has 9-byte rows, and
    // GL's default alignment of 4 would make it read 12 bytes for each.
    gGL.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // One scratch block serves every level; the first level that needs it is
    // the largest. The byte conversions write every pixel of a level before
    // it is read, so the block is cleared only for the decoders.
    std::unique_ptr<uint8_t[]> scratch;
    int w = width;
    int h = height;
    for (int level = 0; level < mipCount; ++level)
    {
        // GL's numbering starts at the first level kept: with 2 skipped, source level 2 becomes GL
        // level 0. Skipped levels still pass through the stepping at the end of the loop, which
        // moves the data pointer past them.
        const int glLevel = level - skip;
        if (level >= skip)
        {
            if (path != kUploadDirect && path != kUploadCompressed && !scratch)
            {
                // Four bytes per pixel fit each converted format, including ARGB4444, which grows
                // from two bytes to four.
                scratch.reset(new uint8_t[size_t(w) * size_t(h) * 4]);
                if (path == kUploadDecompress)
                    std::memset(scratch.get(), 0, size_t(w) * size_t(h) * 4);
            }
            // Has to agree with the order StoreBGRA wrote; both follow caps.hasBGRA, and a
            // mismatch would swap red and blue.
            const GLenum bgra = caps.hasBGRA ? GL_BGRA_EXT : GL_RGBA;
            switch (path)
            {
            case kUploadDecompress:
                // Decoded straight to the level's own size: a level padded to
                // whole blocks would break the mip chain, and would show the
                // padding at the texture's edges.
                if (IsDXTTextureFormat(format))
                    printf_console("decompressing DXT\n");
                DecompressNativeTextureFormat(format, w, h, reinterpret_cast<const uint32_t*>(data), w, h,
                                              reinterpret_cast<uint32_t*>(scratch.get()));
                // The decoder's output is sent as RGBA whatever the caps say, so `bgra` plays no
                // part here.
                gGL.glTexImage2D(GL_TEXTURE_2D, glLevel, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, scratch.get());
                break;
            case kUploadReverseARGB32:
                ReverseARGB32(data, w * h, scratch.get(), caps.hasBGRA);
                gGL.glTexImage2D(GL_TEXTURE_2D, glLevel, GL_RGBA, w, h, 0, bgra, GL_UNSIGNED_BYTE, scratch.get());
                break;
            case kUploadExpandARGB4444:
                ExpandARGB4444(data, w * h, scratch.get(), caps.hasBGRA);
                gGL.glTexImage2D(GL_TEXTURE_2D, glLevel, GL_RGBA, w, h, 0, bgra, GL_UNSIGNED_BYTE, scratch.get());
                break;
            case kUploadCompressed:
            {
                int internalFormat;
                int size;
                // The blocks go to GL straight from the source, without the scratch block.
                GetCompressedTextureFormat(format, w, h, &internalFormat, &size);
                gGL.glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, GLenum(internalFormat), w, h, 0, size, data);
                break;
            }
            case kUploadDirect:
            {
                const TextureFormatGLES gl = GetTextureFormatGLES(format);
                // Reached by codes without a table row and by rows with no internal format, such
                // as kTexFormatAlpha16. The format is the same for all levels, so this stops at
                // the first level to be uploaded, before any image is sent.
                if (gl.internalFormat == -1)
                {
                    ErrorString("Format not supported!");
                    return;
                }
                gGL.glTexImage2D(GL_TEXTURE_2D, glLevel, gl.internalFormat, w, h, 0, GLenum(gl.format), GLenum(gl.type),
                                 data);
                break;
            }
            }
        }
        // Steps by the size in the source format, not the converted one: a 4x4 ARGB4444 level
        // takes 32 bytes here but 64 in the scratch block. It has to run before w and h are
        // halved.
        data += CalculateImageSize(w, h, format);
        // Each side stops at 1 on its own, so 8x2 goes on to 4x1, 2x1 and 1x1.
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
}

void UploadTextureRectGLES(int textureID, const uint8_t* data, int width, int height, int format)
{
}

void GfxDevice::UploadTexture2D(int textureID, TextureDimension dim, const uint8_t* data, int width, int height,
                                int format, int mipCount, bool unused, int masterTextureLimit)
{
    UploadTexture2DGLES(textureID, dim, data, width, height, format, mipCount, unused, masterTextureLimit);
}
