/*
 * Provides views of uncompressed pixels, an owning image built on them, and helpers for mip
 * chains, border padding and block-compressed data. Clears, blits and flips wrap the view's memory
 * in a prcore::Surface, which does the pixel work. A failed allocation shows up as an empty image,
 * to be tested with IsValidImage. Compressed data is either copied as whole 4 x 4 blocks or
 * decoded into a temporary RGBA32 image and then blitted like other pixels.
 */
#include "Runtime/Graphics/Image.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
bool IsImageFormat(int format)
{
    return format >= kTexFormatAlpha8 && format <= kTexFormatRGB24Raw;
}

prcore::Surface MakeSurface(const ImageReference& image)
{
    return prcore::Surface(image.GetWidth(), image.GetHeight(), image.GetRowBytes(),
                           GetProphecyPixelFormat(image.GetFormat()), image.GetImageData());
}

// Anything but DXT1 counts as 16 bytes, so the caller must have checked for a DXT format first.
int BlockBytes(int format)
{
    return format == kTexFormatDXT1 ? 8 : 16;
}

// The 4 x 4 block grids of a source and a destination image, and the part of
// the source that fits: a larger source is cut to the destination rather than
// written past it.
struct BlockGrid
{
    // Partial blocks count as whole ones: a side of 5 pixels gives (5 + 3) / 4 = 2 blocks; zero or
    // negative sides give 0.
    BlockGrid(int sourceWidth, int sourceHeight, int destinationWidth, int destinationHeight)
        : sourceColumns(std::max((sourceWidth + 3) / 4, 0))
        , sourceRows(std::max((sourceHeight + 3) / 4, 0))
        , destinationColumns(std::max((destinationWidth + 3) / 4, 0))
        , destinationRows(std::max((destinationHeight + 3) / 4, 0))
        , columns(std::min(sourceColumns, destinationColumns))
        , rows(std::min(sourceRows, destinationRows))
    {
    }

    // Each image's own column count is also its row stride in blocks, so it stays uncut; only
    // columns and rows are limited to the shared part.
    int sourceColumns;
    int sourceRows;
    int destinationColumns;
    int destinationRows;
    int columns;
    int rows;
};
} // namespace

// Masks apply to the pixel read as a little-endian word, so the lowest mask byte comes first in
// memory: ARGB32 has alpha in 0x000000ff and stores alpha first.
prcore::PixelFormat GetProphecyPixelFormat(int format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return prcore::PixelFormat(8, 0, 0, 0, 0xff);
    case kTexFormatARGB4444: return prcore::PixelFormat(16, 0x0f00, 0x00f0, 0x000f, 0xf000);
    case kTexFormatRGB24:
    case kTexFormatRGB24Raw: return prcore::PixelFormat(24, 0x0000ff, 0x00ff00, 0xff0000, 0);
    case kTexFormatRGBA32: return prcore::PixelFormat(32, 0x000000ff, 0x0000ff00, 0x00ff0000, 0xff000000);
    case kTexFormatARGB32: return prcore::PixelFormat(32, 0x0000ff00, 0x00ff0000, 0xff000000, 0x000000ff);
    case kTexFormatARGBFloat: return prcore::PixelFormat(128, 0, 0, 0, 0, true);
    case kTexFormatRGB565: return prcore::PixelFormat(16, 0xf800, 0x07e0, 0x001f, 0);
    default: return prcore::PixelFormat();
    }
}

ImageReference::ImageReference(int width, int height, int rowBytes, int format, void* image)
    : m_Format(static_cast<uint32_t>(format))
    , m_Width(width)
    , m_Height(height)
    , m_RowBytes(rowBytes)
    , m_Image(static_cast<uint8_t*>(image))
{
    // A refused view keeps the requested format but has no size or memory. The row pitch is taken
    // as given, so it must match the real memory layout.
    if (image == nullptr || width <= 0 || height <= 0 || !IsImageFormat(format))
    {
        m_Width = m_Height = m_RowBytes = 0;
        m_Image = nullptr;
    }
}

// The result shares this image's memory and pitch: writes through it land in this image, and it
// must not outlive that memory.
ImageReference ImageReference::ClipImage(int x, int y, int width, int height) const
{
    ImageReference clipped;
    clipped.m_Format = m_Format;
    if (m_Image == nullptr)
        return clipped;

    // The origin is clamped before the far edge is worked out, so a negative start moves the
    // rectangle instead of shortening it: x = -2 with width 4 on an 8-pixel row gives columns 0 to
    // 3.
    x = std::min(std::max(x, 0), m_Width);
    y = std::min(std::max(y, 0), m_Height);
    // 64-bit sums: a caller's huge width must not wrap into a small one.
    const int64_t right = std::min<int64_t>(static_cast<int64_t>(x) + width, m_Width);
    const int64_t top = std::min<int64_t>(static_cast<int64_t>(y) + height, m_Height);
    clipped.m_Width = static_cast<int>(std::max<int64_t>(right - x, 0));
    clipped.m_Height = static_cast<int>(std::max<int64_t>(top - y, 0));
    clipped.m_RowBytes = m_RowBytes;
    // A clip without area usually still has a pointer, so IsValidImage holds for it and only the
    // size tells that it is empty.
    clipped.m_Image = m_Image + static_cast<ptrdiff_t>(x) * GetBytesFromTextureFormat(GetFormat()) +
                      static_cast<ptrdiff_t>(y) * m_RowBytes;
    return clipped;
}

void ImageReference::ClearImage(const ColorRGBA32& color, ClearMode mode)
{
    // The size test matters for clips without area: the surface refuses float layouts before it
    // looks at the size, so an empty float clip would log an error.
    if (!IsValidImage() || m_Width <= 0 || m_Height <= 0)
        return;
    if (!MakeSurface(*this).ClearImage(color, mode))
        ErrorString("Clearing float images not supported in player");
}

void ImageReference::BlitImage(const ImageReference& source, BlitMode mode)
{
    if (!IsValidImage() || !source.IsValidImage())
        return;
    // The cast relies on both BlitMode enums keeping the same values, 0 to 2.
    MakeSurface(*this).BlitImage(MakeSurface(source), static_cast<prcore::BlitMode>(mode));
}

void ImageReference::FlipImageY()
{
    if (IsValidImage())
        MakeSurface(*this).FlipImageY();
}

Image::Image(int width, int height, int format)
{
    Allocate(width, height, format);
}

Image::~Image()
{
    Release();
}

// Takes over the view and empties the other image, so that only one destructor frees the pixels.
Image::Image(Image&& other) noexcept
    : ImageReference(other)
{
    static_cast<ImageReference&>(other) = ImageReference();
}

Image& Image::operator=(Image&& other) noexcept
{
    if (this != &other)
    {
        // The old pixels must go before the pointer is overwritten, or they leak. The
        // self-assignment test keeps this from freeing the very pixels to be taken over.
        Release();
        static_cast<ImageReference&>(*this) = other;
        static_cast<ImageReference&>(other) = ImageReference();
    }
    return *this;
}

// Overwrites the pointer without freeing it, so it may run only on an image that owns nothing, as
// in the constructor.
void Image::Allocate(int width, int height, int format)
{
    m_Format = static_cast<uint32_t>(format);
    m_Width = m_Height = m_RowBytes = 0;
    m_Image = nullptr;
    if (width < 1 || height < 1 || !IsImageFormat(format))
        return;

    const int64_t bytesPerPixel = GetBytesFromTextureFormat(format);
    const int64_t rowBytes = bytesPerPixel * width;
    // The size comes from callers that may pass file data through: a row must
    // fit the int row pitch and the block must not wrap.
    if (rowBytes > INT_MAX ||
        static_cast<uint64_t>(height) * static_cast<uint64_t>(width) > static_cast<uint64_t>(PTRDIFF_MAX) / 16 - 1)
        return;
    // The extra 1 is the spare pixel: 4 x 4 RGBA32 takes 4 * (16 + 1) = 68 bytes. The limit above
    // subtracts 1 to leave room for it.
    const size_t blockBytes = static_cast<size_t>(bytesPerPixel * (static_cast<int64_t>(width) * height + 1));
    uint8_t* data = new (std::nothrow) uint8_t[blockBytes]();
    if (data == nullptr)
        return;
    m_Width = width;
    m_Height = height;
    m_RowBytes = static_cast<int>(rowBytes);
    m_Image = data;
}

// Size and pitch keep their old values, so the caller must destroy the image or overwrite those
// fields next.
void Image::Release()
{
    delete[] m_Image;
    m_Image = nullptr;
}

void Image::ReformatImage(int width, int height, int format, BlitMode mode)
{
    if (width == m_Width && height == m_Height && static_cast<uint32_t>(format) == m_Format)
        return;
    // The old pixels are the source, so they are replaced only after the blit. If the allocation
    // fails, the blit does nothing and the move still drops the old pixels. With BLIT_COPY, the
    // area beyond the old size stays zero.
    Image reformatted(width, height, format);
    reformatted.BlitImage(*this, mode);
    *this = std::move(reformatted);
}

int CalculateMipMapCount3D(int width, int height, int depth)
{
    // Only the largest side counts: 100 x 20 x 1 has highest bit 6 and so 7 levels, of widths 100,
    // 50, 25, 12, 6, 3 and 1.
    const int highest =
        std::max(HighestBit(static_cast<uint32_t>(width)),
                 std::max(HighestBit(static_cast<uint32_t>(height)), HighestBit(static_cast<uint32_t>(depth))));
    return 1 + highest;
}

// bytesPerPixel must agree with the format: it sets the pitch and the level offsets, while the
// blitter steps by the format's own layout.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int bytesPerPixel, int format)
{
    if (data == nullptr || width < 1 || height < 1 || depth < 1 || bytesPerPixel < 1)
        return;
    // Slices do not shrink, so the chain is as long as the 2D chain of one
    // slice; counting the depth in would write levels past the caller's block.
    const int count = CalculateMipMapCount3D(width, height, 1);
    uint8_t* level = data;
    for (int i = 1; i < count; ++i)
    {
        const int nextWidth = std::max(width / 2, 1);
        const int nextHeight = std::max(height / 2, 1);
        const size_t sliceBytes = static_cast<size_t>(width) * height * bytesPerPixel;
        const size_t nextSliceBytes = static_cast<size_t>(nextWidth) * nextHeight * bytesPerPixel;
        // All slices of a level lie together: an 8 x 4 level of 2 slices at 4 bytes a pixel takes
        // 2 * 128 = 256 bytes.
        uint8_t* next = level + sliceBytes * depth;
        for (int z = 0; z < depth; ++z)
        {
            ImageReference from(width, height, bytesPerPixel * width, format, level + sliceBytes * z);
            ImageReference to(nextWidth, nextHeight, bytesPerPixel * nextWidth, format, next + nextSliceBytes * z);
            to.BlitImage(from, ImageReference::BLIT_BILINEAR_SCALE);
        }
        level = next;
        width = nextWidth;
        height = nextHeight;
    }
}

void PadImageBorder(ImageReference& image, int width, int height)
{
    if (!image.IsValidImage() || width < 1 || height < 1 || width > image.GetWidth() || height > image.GetHeight())
        return;
    const int bytes = GetBytesFromTextureFormat(image.GetFormat());
    // Real rows are padded to the right first: with 5 real columns in an image 8 wide, columns 5
    // to 7 repeat column 4.
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = image.GetRowPtr(y);
        const uint8_t* last = row + (width - 1) * bytes;
        for (int x = width; x < image.GetWidth(); ++x)
            std::memcpy(row + x * bytes, last, static_cast<size_t>(bytes));
    }
    // The last real row is padded by now, so the rows above are plain copies of it.
    const uint8_t* lastRow = image.GetRowPtr(height - 1);
    // Counts pixel bytes rather than the pitch, so bytes to the right of a clipped view, which
    // belong to the larger image, stay untouched.
    const size_t rowBytes = static_cast<size_t>(image.GetWidth()) * bytes;
    for (int y = height; y < image.GetHeight(); ++y)
        std::memcpy(image.GetRowPtr(y), lastRow, rowBytes);
}

void BlitCopyCompressedImage(int format, const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                             int destinationWidth, int destinationHeight, bool clearRest)
{
    if (source == nullptr || destination == nullptr)
        return;
    if (IsPVRTCTextureFormat(format))
    {
        // PVRTC blocks are interleaved across the whole image: only an image
        // of the same size can take them.
        if (sourceWidth == destinationWidth && sourceHeight == destinationHeight)
            std::memcpy(destination, source,
                        static_cast<size_t>(CalculateImageSize(sourceWidth, sourceHeight, format)));
        // A size mismatch leaves the destination untouched, even with clearRest.
        return;
    }
    if (!IsDXTTextureFormat(format))
        return;

    const size_t block = static_cast<size_t>(BlockBytes(format));
    const BlockGrid grid(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    const size_t destinationRowBytes = block * grid.destinationColumns;

    for (int y = 0; y < grid.rows; ++y)
    {
        uint8_t* to = destination + destinationRowBytes * y;
        // Each side steps by its own stride: for 16 x 16 DXT1 into 8 x 8, source rows lie 32 bytes
        // apart and destination rows 16, and 16 bytes are copied from each of the first 2 rows.
        std::memcpy(to, source + block * grid.sourceColumns * y, block * grid.columns);
        if (clearRest)
            std::memset(to + block * grid.columns, 0, destinationRowBytes - block * grid.columns);
    }
    if (clearRest)
    {
        for (int y = grid.rows; y < grid.destinationRows; ++y)
            std::memset(destination + destinationRowBytes * y, 0, destinationRowBytes);
    }
}

void BlitCopyCompressedDXT1ToDXT5(const uint8_t* source, int sourceWidth, int sourceHeight, uint8_t* destination,
                                  int destinationWidth, int destinationHeight)
{
    if (source == nullptr || destination == nullptr)
        return;
    const BlockGrid grid(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    for (int y = 0; y < grid.rows; ++y)
    {
        const uint8_t* from = source + static_cast<size_t>(8) * grid.sourceColumns * y;
        uint8_t* to = destination + static_cast<size_t>(16) * grid.destinationColumns * y;
        for (int x = 0; x < grid.columns; ++x, from += 8, to += 16)
        {
            // Both alpha end points 255 and every index 7, which in the
            // equal-end-point mode means 255: every pixel opaque.
            std::memset(to, 0xff, 8);
            std::memcpy(to + 8, from, 8);
        }
    }
}

bool BlitCompressedImage(int format, const uint8_t* source, int width, int height, ImageReference& destination,
                         ImageReference::BlitMode mode)
{
    if (source == nullptr || !IsCompressedTextureFormat(format) || width < 1 || height < 1 || width > kMaxImageSide ||
        height > kMaxImageSide)
        return false;
    // The decoders write whole 4 x 4 blocks.
    Image decoded((width + 3) & ~3, (height + 3) & ~3, kTexFormatRGBA32);
    if (!decoded.IsValidImage())
        return false;
    DecompressNativeTextureFormat(format, width, height, reinterpret_cast<const uint32_t*>(source), decoded.GetWidth(),
                                  decoded.GetHeight(), reinterpret_cast<uint32_t*>(decoded.GetImageData()));
    // The clip drops the block padding: a 5 x 7 level decodes into 8 x 8, and scaling all of that
    // would stretch the padding into the result.
    destination.BlitImage(decoded.ClipImage(0, 0, width, height), mode);
    return true;
}
