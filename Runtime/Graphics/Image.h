#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

struct ColorRGBA32;
namespace prcore
{
struct PixelFormat;
}

// A view of uncompressed pixels in one of the texture formats 1 to 8. Row 0 is
// the first row in memory; textures keep their bottom row there. A view is
// empty (null data, size 0) unless it was given memory, a positive size and a
// format from 1 to 8.
class ImageReference
{
public:
    enum BlitMode
    {
        BLIT_COPY = 0,
        BLIT_SCALE = 1,
        BLIT_BILINEAR_SCALE = 2,
    };

    enum ClearMode
    {
        CLEAR_COLOR = 1,
        CLEAR_ALPHA = 2,
        CLEAR_COLOR_ALPHA = 3,
    };

    ImageReference()
        : m_Format(0)
        , m_Width(0)
        , m_Height(0)
        , m_RowBytes(0)
        , m_Image(nullptr)
    {
    }
    ImageReference(int width, int height, int rowBytes, int format, void* image);

    int GetFormat() const { return static_cast<int>(m_Format); }
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetImageData() const { return m_Image; }
    bool IsValidImage() const { return m_Image != nullptr; }
    uint8_t* GetRowPtr(int y) const { return m_Image + static_cast<ptrdiff_t>(y) * m_RowBytes; }

    // The sub-rectangle at (x, y), clamped to this image; sides never below 0.
    ImageReference ClipImage(int x, int y, int width, int height) const;
    void ClearImage(const ColorRGBA32& color, ClearMode mode = CLEAR_COLOR_ALPHA);
    // Converts the source into this view: a copy of the common area, or the
    // source stretched over this view.
    void BlitImage(const ImageReference& source, BlitMode mode = BLIT_COPY);
    void FlipImageY();

protected:
    uint32_t m_Format;
    int m_Width;
    int m_Height;
    int m_RowBytes;
    uint8_t* m_Image;
};

// An image that owns its pixels: tightly packed rows and one spare pixel
// behind the last row.
class Image : public ImageReference
{
public:
    Image() {}
    Image(int width, int height, int format);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    Image(Image&& other) noexcept;
    Image& operator=(Image&& other) noexcept;

    // Converts the pixels to a new size and format (nothing when both are
    // unchanged). An unallocatable size leaves the image empty.
    void ReformatImage(int width, int height, int format, BlitMode mode = BLIT_COPY);

private:
    void Allocate(int width, int height, int format);
    void Release();
};

// The blitter's layout for a texture format; an invalid layout (bits 0) for
// formats it cannot handle.
prcore::PixelFormat GetProphecyPixelFormat(int format);

// Largest side an image decoded from file data may have: textures refuse
// larger ones, and decoders check it before anything is allocated.
const int kMaxImageSide = 10000;

// Levels of a full mip chain: 1 + the highest set bit of the largest side.
int CalculateMipMapCount3D(int width, int height, int depth);

// Fills the mip levels behind level 0 of an uncompressed image chain (each
// level directly behind the previous, every level `depth` slices), scaling each
// level from the one before with bilinear filtering.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int bytesPerPixel, int format);

// The real pixels fill the top-left width x height area of `image`; repeats
// the last real column and row out to the image's edges, so filtering at the
// edge of a padded texture does not pull in garbage.
void PadImageBorder(ImageReference& image, int width, int height);

// Copies whole DXT blocks (8 bytes each for DXT1, else 16) from a source of
// the given pixel size into a destination of its own pixel size. With
// `clearRest` the destination blocks no source block covers are zeroed.
void BlitCopyCompressedImage(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                             int destinationWidth, int destinationHeight, bool clearRest);

// Widens DXT1 blocks into DXT5 blocks with an opaque alpha block; destination
// blocks no source block covers are left as they are.
void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                                  int destinationWidth, int destinationHeight);

// Decodes one compressed level (DXT, PVRTC) of width x height pixels and
// blits it into `destination` with `mode`. Compressed levels have no image
// view of their own, so this is how they are scaled and extracted.
bool BlitCompressedImage(int format, const uint8_t* source, int width, int height, ImageReference& destination,
                         ImageReference::BlitMode mode);
