/*
 * Keeps a 2D texture's pixels in main memory, with one mip chain per image, and feeds the graphics
 * device from them. Pixel reads and writes, PNG encoding and stored data work on m_TexData. The
 * device is fed from two representations, which alias m_TexData when both sides are powers of two
 * and are otherwise separate buffers: one scaled to powers of two, one at the original size. Pixel
 * edits therefore reach the device only after UpdateImageData or UpdateImageDataDontTouchMipmap.
 * Loading fills m_TexData first and leaves separate buffers pending until the first upload.
 */
#include "Runtime/Graphics/Texture2D.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecoding.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kUnsupportedPixelFormat =
    "Unsupported image format - the texture needs to be either ARGB32, RGB24 or Alpha8";
const char* const kUnsupportedEncodeFormat = "Unsupported image format - the texture needs to be ARGB32 or RGB24";
const char* const kNoImageReference = "Unable to retrieve image reference";

// A side halves per level and stops at 1, so a 100 x 50 image has level 6 of 1 x 1: 100 >> 6 is 1,
// while 50 >> 6 is 0 and is raised to 1.
int LevelSide(int side, int level)
{
    return std::max(side >> level, 1);
}

// Extra bytes behind uncompressed pixel blocks: the blitters may touch one
// pixel past the last row.
int TrailingPadding(int format)
{
    return IsCompressedTextureFormat(format) ? 0 : GetBytesFromTextureFormat(format);
}

// Which bytes of a new pixel block start cleared: all of them, or only those
// past `bytes` when the caller writes every one of the first `bytes`.
enum PixelClearing
{
    kClearAllPixels,
    kClearPaddingOnly
};

// Returns null for a negative size, for a total above INT_MAX and when memory runs out, so callers
// test one result for all three. The block comes from new[] and has to be released with delete[].
uint8_t* AllocatePixels(int64_t bytes, int format, PixelClearing clearing = kClearAllPixels)
{
    const int64_t total = bytes + TrailingPadding(format);
    if (bytes < 0 || total > INT_MAX)
        return nullptr;
    // At least one byte is allocated, so an empty texture still gets a non-null pointer and is not
    // mistaken for a failed allocation.
    const size_t size = static_cast<size_t>(std::max<int64_t>(total, 1));
    uint8_t* data = new (std::nothrow) uint8_t[size];
    if (data == nullptr)
        return nullptr;
    // With kClearPaddingOnly the first `bytes` bytes stay uninitialised, so the caller must fill
    // them before anything reads the block.
    const size_t from = clearing == kClearAllPixels ? 0 : static_cast<size_t>(bytes);
    std::memset(data + from, 0, size - from);
    return data;
}

// For negative a: a + (1 - a / n) * n, then the remainder. Widened, since
// the sum passes the int range for coordinates near its bottom.
int RepeatInt(int a, int n)
{
    int64_t wide = a;
    // With n = 4, a = -1 gives -1 + 1 * 4 = 3, and a = -4 gives -4 + 2 * 4 = 4, which the
    // remainder turns into 0. A plain remainder would keep the negative sign and index in front of
    // the row.
    if (wide < 0)
        wide = wide + (1 - wide / n) * int64_t(n);
    return static_cast<int>(wide % n);
}

int ClampInt(int a, int lo, int hi)
{
    return a < lo ? lo : (a > hi ? hi : a);
}

// The formats that ReadPixel and WritePixel can address. Both treat whatever is not ARGB32 or
// RGB24 as one alpha byte, so callers check here first; another format would be read or written
// with the wrong layout.
bool IsPixelAccessFormat(int format)
{
    return format == kTexFormatARGB32 || format == kTexFormatRGB24 || format == kTexFormatAlpha8;
}

// Only called for the pixel-access formats. Alpha8 has no colour: a single
// pixel read gives it the byte value 1 (1/255) in red, green and blue, while a
// block read (GetPixels) gives it white, so that a tint by it keeps the colour.
enum Alpha8Colour
{
    kAlpha8ColourOneByte,
    kAlpha8ColourWhite
};

ColorRGBAf ReadPixel(const uint8_t* p, int format, Alpha8Colour alpha8Colour = kAlpha8ColourOneByte)
{
    const float k = 1.0f / 255.0f;
    switch (format)
    {
    // ARGB32 keeps alpha in the first byte, so the colour channels start at p[1]. WritePixel uses
    // the same order, and the two must change together.
    case kTexFormatARGB32: return ColorRGBAf(p[1] * k, p[2] * k, p[3] * k, p[0] * k);
    case kTexFormatRGB24: return ColorRGBAf(p[0] * k, p[1] * k, p[2] * k, 1.0f);
    default:
    {
        const float colour = alpha8Colour == kAlpha8ColourWhite ? 1.0f : k;
        return ColorRGBAf(colour, colour, colour, p[0] * k);
    }
    }
}

// Nearest byte, halves away from zero.
uint8_t RoundedToByte(float value)
{
    // Clamping comes before the scaling so that the result fits a byte: 1.2 becomes 255 instead of
    // wrapping round. In range, 0.5 scales to 127.5 and is stored as 128.
    const float clamped = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

// The conversion to bytes is a template argument because the callers differ: SetPixel passes
// RoundedToByte and SetPixels passes NormalizedToByte. Channels the format lacks are dropped:
// RGB24 loses alpha, and Alpha8 keeps nothing else.
template<uint8_t (*ToByte)(float)>
void WritePixel(uint8_t* p, int format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatARGB32:
        p[0] = ToByte(c.a);
        p[1] = ToByte(c.r);
        p[2] = ToByte(c.g);
        p[3] = ToByte(c.b);
        break;
    case kTexFormatRGB24:
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        break;
    default: p[0] = ToByte(c.a); break;
    }
}

// Files written on the other byte order keep multi-byte pixels in that order.
void ConvertTextureEndianessRead(int format, uint8_t* data, int byteSize)
{
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565)
    {
        // Each pixel is one 16-bit value, so its two bytes trade places. The bound i + 1 <
        // byteSize keeps the swap inside the data if the size is odd.
        for (int i = 0; i + 1 < byteSize; i += 2)
            std::swap(data[i], data[i + 1]);
    }
    else if (format == kTexFormatARGBFloat)
    {
        // Each channel is a 4-byte float and is reversed by itself, so bytes 0 1 2 3 become 3 2 1
        // 0 while the order of the channels stays the same.
        for (int i = 0; i + 3 < byteSize; i += 4)
        {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}
} // namespace

// Callback that AwakeFromLoad hands to the device. It receives an instance ID rather than a
// pointer, so a texture destroyed between loading and first use is simply not found and nothing is
// uploaded.
void Texture2D::UploadDeferredTexture2D(int instanceID)
{
    if (Texture2D* texture = dynamic_cast<Texture2D*>(Object::IDToPointer(instanceID)))
        texture->UploadTexture(texture->m_UploadImageIndex, false);
}

// Byte distance from the start of an image to the given level, which is the sum of the levels
// before it. For a 4 x 4 ARGB32 image, level 2 starts at 64 + 16 = 80. Levels past the end of the
// chain count as 1 x 1.
int CalculateMipMapOffset(int width, int height, int format, int level)
{
    int offset = 0;
    for (int i = 0; i < level; ++i)
        offset += CalculateImageSize(LevelSide(width, i), LevelSide(height, i), format);
    return offset;
}

// Picks the mip level to scale from when filling a destination of the given size, so that a large
// reduction starts from pixels that are already filtered. Source sides are first rounded up to a
// power of two: 100 x 50 into 32 x 32 compares 128 with 32 (2 levels) and 64 with 32 (1 level).
int SourceMipLevelForBlit(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int sourceLevels)
{
    const int levelX = HighestBit(NextPowerOfTwo(sourceWidth)) - HighestBit(std::max(destWidth, 1));
    const int levelY = HighestBit(NextPowerOfTwo(sourceHeight)) - HighestBit(std::max(destHeight, 1));
    // The axis that shrinks less decides, so the example above uses level 1, 50 x 25, and does not
    // throw away detail on the other axis.
    int level = std::min(levelX, levelY);
    // A destination larger than the source gives a negative level, which becomes level 0. The last
    // line keeps the result inside the chain the source really has.
    level = std::max(level, 0);
    return std::min(level, std::max(sourceLevels - 1, 0));
}

// ---------------------------------------------------------------------------

Texture2D::Texture2D(ObjectCreationMode mode)
    : Texture(mode)
    , m_Width(0)
    , m_Height(0)
    , m_CompleteImageSize(0)
    , m_TextureFormat(kTexFormatARGB32)
    , m_MipMap(false)
    , m_ImageCount(0)
    , m_TextureDimension(kTexDim2D)
    , m_TexData(nullptr)
    , m_UploadImageIndex(0)
    , m_IsScaled(false)
    , m_RepresentationsPending(false)
{
}

Texture2D::~Texture2D()
{
    DestroyTexture();
}

// Sums in 64 bits so that InitTexture and Transfer can compare the size with their limits before
// it is narrowed to int. Asking for more levels than the sides allow adds further 1 x 1 levels,
// which the unscaled representation relies on.
int64_t Texture2D::CalculateImageChainSize(int width, int height, int format, int levels)
{
    int64_t size = 0;
    for (int i = 0; i < levels; ++i)
        size += CalculateImageSize(LevelSide(width, i), LevelSide(height, i), format);
    return size;
}

// Counts the levels held in m_TexData. The device copy can have more: 100 x 50 has 7 levels, while
// its 128 x 64 copy has 8. Bounds checks on the pixel data must use this count.
int Texture2D::CountDataMipmaps() const
{
    return m_MipMap ? CalculateMipMapCount3D(m_Width, m_Height, 1) : 1;
}

// The original-size copy of a scaled texture lives on the device under the instance ID plus one,
// so that number must not name another texture. Without scaling, one device texture serves both
// purposes.
int Texture2D::GetUnscaledGLTextureName() const
{
    return m_IsScaled ? GetInstanceID() + 1 : GetInstanceID();
}

const uint8_t* Texture2D::GetRawImageData(int image) const
{
    if (m_TexData == nullptr || image < 0 || image >= m_ImageCount)
        return nullptr;
    // Images lie one after another, each m_CompleteImageSize bytes long with its whole mip chain.
    // The cast widens the product before it is added to the pointer.
    return m_TexData + static_cast<size_t>(image) * m_CompleteImageSize;
}

uint8_t* Texture2D::GetRawImageData(int image)
{
    return const_cast<uint8_t*>(static_cast<const Texture2D*>(this)->GetRawImageData(image));
}

// Reads m_IsScaled to know whether a second device texture exists, so it has to run before that
// flag is changed for new contents.
void Texture2D::DeleteGLTextures()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    device->DeleteTexture(GetInstanceID());
    if (m_IsScaled)
        device->DeleteTexture(GetInstanceID() + 1);
}

// Releases the device textures and all pixel memory but leaves sizes, format and image count as
// they were. InitTexture and Transfer overwrite those right afterwards.
void Texture2D::DestroyTexture()
{
    if (m_TexData != nullptr)
        DeleteGLTextures();
    // A representation may share its pointer with m_TexData. The comparison has to happen while
    // m_TexData still holds that pointer; clearing it earlier would make the shared block look
    // separately owned and free it twice.
    if (m_TexRepresentation.data != m_TexData)
        delete[] m_TexRepresentation.data;
    if (m_UnscaledTexRepresentation.data != m_TexData)
        delete[] m_UnscaledTexRepresentation.data;
    delete[] m_TexData;
    m_TexData = nullptr;
    m_TexRepresentation = TextureRepresentation();
    m_UnscaledTexRepresentation = TextureRepresentation();
    m_RepresentationsPending = false;
}

// Replaces the contents with zeroed pixels of the given shape and uploads image 0. The checks and
// the allocation come before anything is released, so a call that returns false leaves the
// previous texture intact.
bool Texture2D::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    if (width < 0 || width > kMaxImageSide || height < 0 || height > kMaxImageSide)
    {
        ErrorStringObject("Texture has out of range widht / height", this);
        return false;
    }
    if (!IsValidTextureFormat(format))
    {
        ErrorStringObject("TextureFormat is invalid!", this);
        return false;
    }
    const bool mipMap = (flags & kMipmapMask) != 0;
    const int levels = mipMap ? CalculateMipMapCount3D(width, height, 1) : 1;
    const int64_t imageSize = CalculateImageChainSize(width, height, format, levels);
    // The stored form keeps sizes and counts in 32 bits.
    if (imageCount < 1 || imageSize * imageCount > INT_MAX - 16)
    {
        ErrorStringObject("Texture has an invalid image count", this);
        return false;
    }
    uint8_t* data = AllocatePixels(imageSize * imageCount, format);
    if (data == nullptr)
    {
        ErrorStringObject("Out of memory allocating the texture", this);
        return false;
    }

    // The old contents go before the fields below change, because the cleanup still needs the old
    // m_IsScaled and m_TexData.
    DestroyTexture();
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    m_MipMap = mipMap;
    m_ImageCount = imageCount;
    m_CompleteImageSize = static_cast<int>(imageSize);
    m_TexData = data;
    m_IsScaled = !IsPowerOfTwo(width) || !IsPowerOfTwo(height);
    // The representations are derived from the fields set above, then filled, then uploaded.
    // Moving the upload ahead of the fill would send zeroed buffers to the device for a scaled
    // texture.
    InitTextureRepresentations();
    ComputeTextureRepresentations();
    m_UploadImageIndex = 0;
    UploadTexture(0, false);
    SetDirty();
    return true;
}

// Sets up the two buffers that uploads read from, without filling them;
// ComputeTextureRepresentations does that. With allocate false, only sizes and formats are
// recorded for a scaled texture and the buffers are left to EnsureTextureRepresentations.
void Texture2D::InitTextureRepresentations(bool allocate)
{
    if (m_TexRepresentation.data != m_TexData)
        delete[] m_TexRepresentation.data;
    if (m_UnscaledTexRepresentation.data != m_TexData)
        delete[] m_UnscaledTexRepresentation.data;
    m_TexRepresentation = TextureRepresentation();
    m_UnscaledTexRepresentation = TextureRepresentation();
    m_RepresentationsPending = false;

    // With power-of-two sides both representations point straight at m_TexData, so pixel edits
    // show up in them without copying, and they must not be freed separately.
    if (!m_IsScaled)
    {
        TextureRepresentation own;
        own.data = m_TexData;
        own.width = m_Width;
        own.height = m_Height;
        own.format = m_TextureFormat;
        own.imageSize = m_CompleteImageSize;
        m_TexRepresentation = own;
        m_UnscaledTexRepresentation = own;
        // The sides are raised to at least 1 to keep the division defined for an empty texture.
        SetTexelSize(1.0f / std::max(m_Width, 1), 1.0f / std::max(m_Height, 1));
        return;
    }

    TextureRepresentation& device = m_TexRepresentation;
    device.width = NextPowerOfTwo(m_Width);
    device.height = NextPowerOfTwo(m_Height);
    // Scaling a compressed image yields plain pixels, so the device copy switches to RGBA32. The
    // unscaled copy below keeps the compressed format, as its levels are not resampled.
    device.format = IsCompressedTextureFormat(m_TextureFormat) ? kTexFormatRGBA32 : m_TextureFormat;
    const int deviceLevels = m_MipMap ? CalculateMipMapCount3D(device.width, device.height, 1) : 1;
    device.imageSize =
        static_cast<int>(CalculateImageChainSize(device.width, device.height, device.format, deviceLevels));

    // Uploaded with as many levels as the device copy; the levels past its own
    // chain are 1 x 1.
    TextureRepresentation& unscaled = m_UnscaledTexRepresentation;
    unscaled.width = m_Width;
    unscaled.height = m_Height;
    unscaled.format = m_TextureFormat;
    unscaled.imageSize = static_cast<int>(CalculateImageChainSize(m_Width, m_Height, m_TextureFormat, deviceLevels));
    // The texel size follows the scaled copy, not the original: a texture 100 pixels wide reports
    // 1/128.
    SetTexelSize(1.0f / device.width, 1.0f / device.height);
    if (!allocate)
    {
        // Without source pixels there is nothing to build later, so the flag stays false and
        // uploads stop at the null data pointer.
        m_RepresentationsPending = m_TexData != nullptr;
        return;
    }

    device.data = AllocatePixels(int64_t(device.imageSize) * m_ImageCount, device.format);
    unscaled.data = AllocatePixels(int64_t(unscaled.imageSize) * m_ImageCount, unscaled.format);
    // Either both buffers exist or neither does. Deleting the one that succeeded is safe alongside
    // a null one, and the reset afterwards makes later fills and uploads return early.
    if (device.data == nullptr || unscaled.data == nullptr)
    {
        ErrorStringObject("Out of memory allocating the texture", this);
        delete[] device.data;
        delete[] unscaled.data;
        m_TexRepresentation = TextureRepresentation();
        m_UnscaledTexRepresentation = TextureRepresentation();
    }
}

// Builds the buffers that a load postponed. InitTextureRepresentations clears the pending flag, so
// repeated calls cost nothing and do not scale the pixels again.
void Texture2D::EnsureTextureRepresentations()
{
    if (!m_RepresentationsPending)
        return;
    InitTextureRepresentations();
    ComputeTextureRepresentations();
}

// Refreshes the separate buffers from m_TexData, for every image and level. It returns at once for
// an unscaled texture, whose representations are m_TexData itself.
void Texture2D::ComputeTextureRepresentations()
{
    if (!m_IsScaled || m_TexData == nullptr || m_TexRepresentation.data == nullptr ||
        m_UnscaledTexRepresentation.data == nullptr)
        return;

    const TextureRepresentation& device = m_TexRepresentation;
    const TextureRepresentation& unscaled = m_UnscaledTexRepresentation;
    const bool compressed = IsCompressedTextureFormat(m_TextureFormat);
    const int sourceLevels = CountDataMipmaps();
    const int deviceLevels = m_MipMap ? CalculateMipMapCount3D(device.width, device.height, 1) : 1;

    for (int image = 0; image < m_ImageCount; ++image)
    {
        const uint8_t* source = m_TexData + static_cast<size_t>(image) * m_CompleteImageSize;
        uint8_t* deviceImage = device.data + static_cast<size_t>(image) * device.imageSize;
        uint8_t* unscaledImage = unscaled.data + static_cast<size_t>(image) * unscaled.imageSize;

        for (int level = 0; level < deviceLevels; ++level)
        {
            const int dw = LevelSide(device.width, level);
            const int dh = LevelSide(device.height, level);
            ImageReference destination(dw, dh, GetRowBytesFromWidthAndFormat(dw, device.format), device.format,
                                       deviceImage +
                                           CalculateMipMapOffset(device.width, device.height, device.format, level));

            // Each device level is scaled from the data level nearest in size, not from the device
            // level above it, so blur from repeated resampling does not build up. For 100 x 50,
            // device level 1 (64 x 32) comes from data level 1 (50 x 25).
            const int sourceLevel = SourceMipLevelForBlit(m_Width, m_Height, dw, dh, sourceLevels);
            const int sw = LevelSide(m_Width, sourceLevel);
            const int sh = LevelSide(m_Height, sourceLevel);
            const uint8_t* sourceLevelData =
                source + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, sourceLevel);
            if (compressed)
            {
                BlitCompressedImage(m_TextureFormat, sourceLevelData, sw, sh, destination,
                                    ImageReference::BLIT_BILINEAR_SCALE);
            }
            else
            {
                ImageReference from(sw, sh, GetRowBytesFromWidthAndFormat(sw, m_TextureFormat), m_TextureFormat,
                                    const_cast<uint8_t*>(sourceLevelData));
                destination.BlitImage(from, ImageReference::BLIT_BILINEAR_SCALE);
            }
        }

        for (int level = 0; level < deviceLevels; ++level)
        {
            const int uw = LevelSide(m_Width, level);
            const int uh = LevelSide(m_Height, level);
            uint8_t* to = unscaledImage + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, level);
            // The device chain can be longer than the data's own. The surplus levels repeat the
            // last data level: with 7 data levels, level 7 copies level 6, and both are 1 x 1.
            const int sourceLevel = std::min(level, sourceLevels - 1);
            const int sw = LevelSide(m_Width, sourceLevel);
            const int sh = LevelSide(m_Height, sourceLevel);
            const uint8_t* from = source + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, sourceLevel);
            if (compressed)
            {
                BlitCopyCompressedImage(m_TextureFormat, from, sw, sh, to, uw, uh, true);
            }
            else
            {
                ImageReference destination(uw, uh, GetRowBytesFromWidthAndFormat(uw, m_TextureFormat), m_TextureFormat,
                                           to);
                ImageReference sourceImage(sw, sh, GetRowBytesFromWidthAndFormat(sw, m_TextureFormat), m_TextureFormat,
                                           const_cast<uint8_t*>(from));
                destination.BlitImage(sourceImage, ImageReference::BLIT_COPY);
                PadImageBorder(destination, std::min(sw, uw), std::min(sh, uh));
            }
        }
    }
}

// Sends one image to the device, both copies if the texture is scaled. It quietly does nothing
// without a device, without pixel buffers or for an image index out of range.
void Texture2D::UploadTexture2DRepresentations(int image)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // A pending upload is cancelled under both names because this call replaces it. When the
    // deferred callback for one name leads here, this also stops the other name from uploading the
    // same pixels again.
    device->DropDeferredTextureUpload(GetInstanceID());
    device->DropDeferredTextureUpload(GetInstanceID() + 1);
    EnsureTextureRepresentations();
    if (device == nullptr || m_TexRepresentation.data == nullptr || image < 0 || image >= m_ImageCount)
        return;
    const TextureRepresentation& rep = m_TexRepresentation;
    // The level count comes from the power-of-two copy and is used for both uploads. That is why
    // the unscaled buffer is sized with the same number of levels; with fewer, the device would
    // read past the end of an image.
    const int levels = m_MipMap ? CalculateMipMapCount3D(rep.width, rep.height, 1) : 1;
    device->UploadTexture2D(GetInstanceID(), kTexDim2D, rep.data + static_cast<size_t>(image) * rep.imageSize,
                            rep.width, rep.height, rep.format, levels, false, GetMasterTextureLimit());
    if (m_IsScaled && m_UnscaledTexRepresentation.data != nullptr)
    {
        const TextureRepresentation& unscaled = m_UnscaledTexRepresentation;
        device->UploadTexture2D(GetInstanceID() + 1, kTexDim2D,
                                unscaled.data + static_cast<size_t>(image) * unscaled.imageSize, unscaled.width,
                                unscaled.height, unscaled.format, levels, false, GetMasterTextureLimit());
    }
    ApplySettings();
}

void Texture2D::UploadTexture(int image, bool)
{
    UploadTexture2DRepresentations(image);
}

// Applies filter and wrap settings to the device textures by name, covering the second name too so
// that both copies sample alike.
void Texture2D::ApplySettings()
{
    m_TextureSettings.Apply(GetInstanceID(), GetDimension(), HasMipMap(), false);
    if (m_IsScaled)
        m_TextureSettings.Apply(GetInstanceID() + 1, GetDimension(), HasMipMap(), false);
    NotifyMipBiasChanged();
}

// Recreates the device textures from the pixels kept in main memory, so edits to m_TexData made
// since the last update also appear on the device for an unscaled texture.
void Texture2D::Reload()
{
    DeleteGLTextures();
    UploadTexture(m_UploadImageIndex, false);
}

void Texture2D::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // While the device defers uploads, a loaded 2D texture goes to the device
    // when something first binds it: a scene holds pictures that its first
    // frames do not show.
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || !device->AreTextureUploadsDeferred() || GetDimension() != kTexDim2D ||
        m_TexData == nullptr)
    {
        UploadTexture(m_UploadImageIndex, false);
        return;
    }
    // Both names are registered with the same callback and the same instance ID, so whichever is
    // bound first uploads the pair.
    device->DeferTextureUpload(GetInstanceID(), &UploadDeferredTexture2D, GetInstanceID());
    if (m_IsScaled)
        device->DeferTextureUpload(GetInstanceID() + 1, &UploadDeferredTexture2D, GetInstanceID());
}

// Call after editing level 0. It derives the smaller levels from it, which overwrites pixels set
// directly in them; UpdateImageDataDontTouchMipmap keeps those.
void Texture2D::UpdateImageData()
{
    RebuildMipMap();
    UpdateImageDataDontTouchMipmap();
}

void Texture2D::UpdateImageDataDontTouchMipmap()
{
    // Both branches fill the buffers exactly once. A loaded texture may not have its buffers yet,
    // and filling alone would return without doing anything, so the pending case allocates them
    // first.
    if (m_RepresentationsPending)
        EnsureTextureRepresentations();
    else
        ComputeTextureRepresentations();
    UploadTexture(m_UploadImageIndex, false);
    SetDirty();
}

// Recomputes the lower levels of each image in m_TexData from its level 0. Nothing is sent to the
// device here.
void Texture2D::RebuildMipMap()
{
    if (m_TexData == nullptr || !m_MipMap)
        return;
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        ErrorStringObject("Rebuilding mipmaps of compressed textures is not supported", this);
        return;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(m_TextureFormat);
    for (int image = 0; image < m_ImageCount; ++image)
        CreateMipMap(GetRawImageData(image), m_Width, m_Height, 1, bytesPerPixel, m_TextureFormat);
}

// ---------------------------------------------------------------------------
// Pixel access

bool Texture2D::GetReadableImage(ImageReference* image, int frame, int mipLevel) const
{
    if (m_TexData == nullptr || IsCompressedTextureFormat(m_TextureFormat))
        return false;
    if (frame < 0 || frame >= m_ImageCount || mipLevel < 0 || mipLevel >= CountDataMipmaps())
        return false;
    const int w = LevelSide(m_Width, mipLevel);
    const int h = LevelSide(m_Height, mipLevel);
    uint8_t* data = m_TexData + static_cast<size_t>(frame) * m_CompleteImageSize +
                    CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, mipLevel);
    *image = ImageReference(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat, data);
    return image->IsValidImage();
}

bool Texture2D::GetWriteImageReference(ImageReference* image, int frame, int mipLevel)
{
    return GetReadableImage(image, frame, mipLevel);
}

namespace
{
// Step 2 of every pixel access: why there is no image to read or write.
void LogNoImageReference(int format, const Object* context)
{
    if (IsCompressedTextureFormat(format))
        ErrorStringObject(kUnsupportedPixelFormat, context);
    else
        ErrorStringObject(kNoImageReference, context);
}

// Turns coordinates, which may lie outside the image, into the address of a pixel inside it. For a
// width of 4, x = 5 becomes 3 when clamped and 1 when repeated. The format must have a whole
// number of bytes per pixel.
const uint8_t* PixelAddress(const ImageReference& image, int x, int y, bool clamp)
{
    if (clamp)
    {
        x = ClampInt(x, 0, image.GetWidth() - 1);
        y = ClampInt(y, 0, image.GetHeight() - 1);
    }
    else
    {
        x = RepeatInt(x, image.GetWidth());
        y = RepeatInt(y, image.GetHeight());
    }
    return image.GetRowPtr(y) + x * GetBytesFromTextureFormat(image.GetFormat());
}
} // namespace

// Shared checks for the single-pixel reads, each with its own message. When it returns false the
// level must not be used, and the callers return opaque white instead.
bool Texture2D::GetPixelReadLevel(int image, ImageReference* level) const
{
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(Format("GetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          this);
        return false;
    }
    if (!GetReadableImage(level, image, 0))
    {
        LogNoImageReference(m_TextureFormat, this);
        return false;
    }
    if (!IsPixelAccessFormat(m_TextureFormat))
    {
        ErrorStringObject(kUnsupportedPixelFormat, this);
        return false;
    }
    return true;
}

ColorRGBAf Texture2D::GetPixel(int image, int x, int y) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    ImageReference level;
    if (!GetPixelReadLevel(image, &level))
        return white;
    return ReadPixel(PixelAddress(level, x, y, m_TextureSettings.m_WrapMode != kTexWrapRepeat), m_TextureFormat);
}

// Blends the four pixels around (u, v) on level 0. Coordinates scale by the full size with no
// half-pixel shift: at width 4, u = 0.375 gives 1.5, an even mix of pixels 1 and 2. At u = 1 the
// position is 4, which clamps to pixel 3 or repeats to pixel 0.
ColorRGBAf Texture2D::GetPixelBilinear(int image, float u, float v) const
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    ImageReference level;
    if (!GetPixelReadLevel(image, &level))
        return white;
    const bool clamp = m_TextureSettings.m_WrapMode != kTexWrapRepeat;
    const float fx = u * m_Width;
    const float fy = v * m_Height;
    // Floor, unlike a cast, rounds down for negative positions too: -0.5 gives pixel -1 with
    // weight 0.5, so the weights stay between 0 and 1 on both sides of zero.
    const float floorX = std::floor(fx);
    const float floorY = std::floor(fy);
    // Far outside the image only the wrapped position matters; keep the
    // integer conversion defined.
    const int x0 = static_cast<int>(std::max(std::min(floorX, 1e9f), -1e9f));
    const int y0 = static_cast<int>(std::max(std::min(floorY, 1e9f), -1e9f));
    const float tx = fx - floorX;
    const float ty = fy - floorY;
    const ColorRGBAf c00 = ReadPixel(PixelAddress(level, x0, y0, clamp), m_TextureFormat);
    const ColorRGBAf c10 = ReadPixel(PixelAddress(level, x0 + 1, y0, clamp), m_TextureFormat);
    const ColorRGBAf c01 = ReadPixel(PixelAddress(level, x0, y0 + 1, clamp), m_TextureFormat);
    const ColorRGBAf c11 = ReadPixel(PixelAddress(level, x0 + 1, y0 + 1, clamp), m_TextureFormat);
    return Lerp(Lerp(c00, c10, tx), Lerp(c01, c11, tx), ty);
}

// Writes one pixel of level 0 in main memory. Coordinates outside the image follow the wrap mode
// rather than being rejected, unlike in SetPixels. Smaller levels and the device keep the old
// value until UpdateImageData.
void Texture2D::SetPixel(int image, int x, int y, const ColorRGBAf& color)
{
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(Format("SetPixel called on an undefined image (valid values are 0 - %d", m_ImageCount - 1),
                          this);
        return;
    }
    ImageReference level;
    if (!GetReadableImage(&level, image, 0))
    {
        LogNoImageReference(m_TextureFormat, this);
        return;
    }
    if (!IsPixelAccessFormat(m_TextureFormat))
    {
        ErrorStringObject(kUnsupportedPixelFormat, this);
        return;
    }
    uint8_t* p = const_cast<uint8_t*>(PixelAddress(level, x, y, m_TextureSettings.m_WrapMode != kTexWrapRepeat));
    WritePixel<&RoundedToByte>(p, m_TextureFormat, color);
}

// Copies a rectangle of image 0 into `colors`, row by row starting at row y. The caller provides
// room for width * height entries. An empty rectangle succeeds without touching the array, and on
// false nothing has been written.
bool Texture2D::GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors) const
{
    if (width == 0 || height == 0)
        return true;
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Width and height must be positive", this);
        return false;
    }
    // Levels are counted on the pixel data: the device copy of a texture
    // whose sides are not powers of two has one level more than the data.
    if (mipLevel < 0 || mipLevel >= CountDataMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return false;
    }
    ImageReference level;
    if (!GetReadableImage(&level, 0, mipLevel))
    {
        LogNoImageReference(m_TextureFormat, this);
        return false;
    }
    // The sums are widened because x + width could overflow int and slip past the comparison. The
    // limits are those of the chosen level, not of level 0.
    if (x < 0 || y < 0 || int64_t(x) + width > level.GetWidth() || int64_t(y) + height > level.GetHeight())
    {
        ErrorStringObject("Texture rectangle is out of bounds", this);
        return false;
    }
    if (!IsPixelAccessFormat(m_TextureFormat))
    {
        ErrorStringObject(kUnsupportedPixelFormat, this);
        return false;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(m_TextureFormat);
    for (int row = 0; row < height; ++row)
    {
        const uint8_t* p = level.GetRowPtr(y + row) + x * bytesPerPixel;
        for (int column = 0; column < width; ++column, p += bytesPerPixel)
            *colors++ = ReadPixel(p, m_TextureFormat, kAlpha8ColourWhite);
    }
    return true;
}

// Counterpart of GetPixels for image 0, reading `colors` in the same row order. All checks precede
// the first write, so a rejected call changes nothing. Only the given level changes, and the
// device sees it after an update call.
void Texture2D::SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel)
{
    if (width == 0 || height == 0)
        return;
    if (width < 0 || height < 0)
    {
        ErrorStringObject("Width and height must be positive", this);
        return;
    }
    // The product is formed in 64 bits: 65536 x 65536 would overflow int and could let a short
    // array through.
    if (colors == nullptr || int64_t(colorCount) < int64_t(width) * height)
    {
        ErrorStringObject("Array size must be at least width*height", this);
        return;
    }
    if (mipLevel < 0 || mipLevel >= CountDataMipmaps())
    {
        ErrorStringObject("Invalid mip level", this);
        return;
    }
    ImageReference level;
    if (!GetReadableImage(&level, 0, mipLevel))
    {
        LogNoImageReference(m_TextureFormat, this);
        return;
    }
    if (x < 0 || y < 0 || int64_t(x) + width > level.GetWidth() || int64_t(y) + height > level.GetHeight())
    {
        ErrorStringObject("Texture rectangle is out of bounds", this);
        return;
    }
    if (!IsPixelAccessFormat(m_TextureFormat))
    {
        ErrorStringObject(kUnsupportedPixelFormat, this);
        return;
    }
    const int bytesPerPixel = GetBytesFromTextureFormat(m_TextureFormat);
    for (int row = 0; row < height; ++row)
    {
        uint8_t* p = level.GetRowPtr(y + row) + x * bytesPerPixel;
        for (int column = 0; column < width; ++column, p += bytesPerPixel)
            WritePixel<&NormalizedToByte>(p, m_TextureFormat, *colors++);
    }
}

// Copies a rectangle from the device into level 0 of one image in main memory. The texture on the
// device does not change until one of the update methods is called.
void Texture2D::ReadPixels(int image, int sourceX, int sourceY, int width, int height, int destX, int destY, bool flip,
                           bool rebuildMipMaps)
{
    if (image < 0 || image >= m_ImageCount)
    {
        ErrorStringObject(
            Format("ReadPixels called on undefined image %d (valid values are 0 - %d", image, m_ImageCount - 1), this);
        return;
    }
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        ErrorStringObject(kUnsupportedEncodeFormat, this);
        return;
    }
    ImageReference level;
    if (!GetReadableImage(&level, image, 0))
    {
        ErrorStringObject(kNoImageReference, this);
        return;
    }
    // Only the part that lands inside the texture is read.
    if (destX < 0 || destY < 0 || destX >= level.GetWidth() || destY >= level.GetHeight())
        return;
    // Only the far edges are trimmed: with a level 256 wide, destX = 200 and width = 100, 56
    // columns remain. The source origin stays put, so the part that is cut off is the end of each
    // row.
    width = std::min<int64_t>(width, level.GetWidth() - destX);
    height = std::min<int64_t>(height, level.GetHeight() - destY);
    if (width <= 0 || height <= 0)
        return;

    GfxDevice* device = GetGfxDevicePtr();
    // The device has no read-back into textures: when nothing was read the
    // texture is left as it was rather than flipped or re-filtered.
    if (device == nullptr ||
        !device->ReadbackImage(sourceX, sourceY, width, height, level.GetImageData(), destX, destY))
        return;
    if (flip)
        level.FlipImageY();
    if (rebuildMipMaps && m_MipMap)
        RebuildMipMap();
}

// Keeps format and mipmap choice but not the pixels. It fails for a compressed texture, since the
// current format is passed on and rejected.
bool Texture2D::Resize(int width, int height)
{
    return Resize(width, height, m_TextureFormat, m_MipMap);
}

// Starts over with a single zeroed image, whatever the image count was before. On failure the old
// texture stays as it was.
bool Texture2D::Resize(int width, int height, int format, bool mipMaps)
{
    if (IsCompressedTextureFormat(format))
    {
        ErrorStringObject("Can't resize to a compressed texture format", this);
        return false;
    }
    return InitTexture(width, height, format, mipMaps ? kMipmapMask : 0, 1);
}

// Encodes level 0 of image 0 from main memory, so edits not yet uploaded are included.
bool Texture2D::EncodeToPNG(std::vector<uint8_t>& bytes)
{
    if (m_TextureFormat != kTexFormatARGB32 && m_TextureFormat != kTexFormatRGB24)
    {
        ErrorStringObject(kUnsupportedEncodeFormat, this);
        return false;
    }
    ImageReference level;
    if (!GetReadableImage(&level, 0, 0))
    {
        ErrorStringObject(kNoImageReference, this);
        return false;
    }
    if (!ConvertImageToPNGBuffer(level, bytes))
    {
        ErrorStringObject("Failed to encode to PNG", this);
        return false;
    }
    return true;
}

// Scales one image into a destination of arbitrary size and format, reading m_TexData rather than
// the device copies, so a scaled texture is not resampled twice. Invalid arguments leave the
// destination untouched.
void Texture2D::ExtractImage(ImageReference* destination, int image) const
{
    if (destination == nullptr || !destination->IsValidImage() || m_TexData == nullptr || image < 0 ||
        image >= m_ImageCount)
        return;
    const int sourceLevel =
        SourceMipLevelForBlit(m_Width, m_Height, destination->GetWidth(), destination->GetHeight(), CountDataMipmaps());
    const int w = LevelSide(m_Width, sourceLevel);
    const int h = LevelSide(m_Height, sourceLevel);
    const uint8_t* data =
        GetRawImageData(image) + CalculateMipMapOffset(m_Width, m_Height, m_TextureFormat, sourceLevel);
    if (IsCompressedTextureFormat(m_TextureFormat))
    {
        BlitCompressedImage(m_TextureFormat, data, w, h, *destination, ImageReference::BLIT_BILINEAR_SCALE);
        return;
    }
    ImageReference source(w, h, GetRowBytesFromWidthAndFormat(w, m_TextureFormat), m_TextureFormat,
                          const_cast<uint8_t*>(data));
    destination->BlitImage(source, ImageReference::BLIT_BILINEAR_SCALE);
}

// ---------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);

    // Read into locals: nothing of the texture changes unless the stored
    // sizes agree with each other and with what the file really holds.
    int width = m_Width;
    int height = m_Height;
    int completeImageSize = m_CompleteImageSize;
    int format = m_TextureFormat;
    bool mipMap = m_MipMap;
    int imageCount = m_ImageCount;
    int dimension = m_TextureDimension;
    TextureSettings settings = m_TextureSettings;

    transfer.Transfer(width, "m_Width");
    transfer.Transfer(height, "m_Height");
    transfer.Transfer(completeImageSize, "m_CompleteImageSize");
    transfer.Transfer(format, "m_TextureFormat");
    transfer.Transfer(mipMap, "m_MipMap");
    transfer.Align();
    transfer.Transfer(imageCount, "m_ImageCount");
    transfer.Transfer(dimension, "m_TextureDimension");
    transfer.Transfer(settings, "m_TextureSettings");

    // When writing, this is the number of bytes to store; when reading, the transfer replaces it
    // with the stored count, which is checked below before any allocation.
    int byteSize = (m_TexData != nullptr) ? m_CompleteImageSize * m_ImageCount : 0;
    int dataPosition = 0;
    transfer.TransferTypeless(&byteSize, &dataPosition, "image data", kHideInEditorMask);

    if (!transfer.IsReading())
    {
        // Writing ends here; everything below replaces the contents with what was read.
        transfer.TransferTypelessData(dataPosition, 0, byteSize, m_TexData);
        return;
    }

    // A stored dimension of 1 is taken as a 2D texture, and this has to come before the range
    // check on the dimension.
    if (dimension == 1)
        dimension = kTexDim2D;

    // Sides and format are checked first because the size calculation below depends on them. An
    // image count of 0 is accepted here, unlike in InitTexture, and then the stored byte count
    // must be 0 too.
    bool valid = width >= 0 && width <= kMaxImageSide && height >= 0 && height <= kMaxImageSide &&
                 IsValidTextureFormat(format) && imageCount >= 0 && dimension >= kTexDim2D && dimension <= kTexDimRect;
    if (valid)
    {
        const int levels = mipMap ? CalculateMipMapCount3D(width, height, 1) : 1;
        const int64_t expectedImageSize = CalculateImageChainSize(width, height, format, levels);
        // The size is recomputed rather than taken from the file, as later code indexes by it. A 4
        // x 4 ARGB32 image with mipmaps needs 64 + 16 + 4 = 84 bytes, so two images must come with
        // exactly 168.
        valid = expectedImageSize == completeImageSize &&
                expectedImageSize * imageCount == static_cast<int64_t>(byteSize) && byteSize >= 0;
    }
    if (!valid)
    {
        ErrorStringObject(Format("Texture2D data does not match its stored size (%d x %d, format %d, %d images of %d "
                                 "bytes, %d bytes stored)",
                                 width, height, format, imageCount, completeImageSize, byteSize),
                          this);
        return;
    }

    // The read fills every byte: what the file holds, or zeros where it
    // falls short.
    uint8_t* data = AllocatePixels(byteSize, format, kClearPaddingOnly);
    if (data == nullptr)
    {
        ErrorStringObject("Out of memory allocating the texture", this);
        return;
    }
    transfer.TransferTypelessData(dataPosition, 0, byteSize, data);
    if (transfer.ConvertEndianess())
        ConvertTextureEndianessRead(format, data, byteSize);

    // The old contents are released only once the new block is filled and in native byte order,
    // and before m_IsScaled changes, so the right device textures are deleted.
    DestroyTexture();
    m_Width = width;
    m_Height = height;
    m_CompleteImageSize = completeImageSize;
    m_TextureFormat = format;
    m_MipMap = mipMap;
    m_ImageCount = imageCount;
    m_TextureDimension = dimension;
    m_TextureSettings = settings;
    m_TexData = data;
    m_IsScaled = !IsPowerOfTwo(width) || !IsPowerOfTwo(height);
    // The separate copies are made with the upload.
    InitTextureRepresentations(false);
}

IMPLEMENT_CLASS(Texture2D, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Texture2D)
