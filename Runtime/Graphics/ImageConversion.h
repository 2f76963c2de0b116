#pragma once

#include <cstdint>

struct ColorRGBA32;

// The pixel converter and stretch blitter that images delegate to. A surface
// is a view of caller memory described by a pixel layout; blits convert
// between any two layouts, scaling with nearest-pixel or bilinear filtering.
namespace prcore
{

// How one pixel lies in memory: `bits` per pixel and, for integer layouts,
// the channel masks within the little-endian pixel word. A mask of 0 marks a
// channel the layout lacks: reading gives full intensity for it (opaque alpha,
// white colour), writing drops it. Float layouts hold four 32-bit floats red,
// green, blue, alpha and ignore the masks.
struct PixelFormat
{
    int bits;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    uint32_t alphaMask;
    bool isFloat;

    constexpr PixelFormat()
        : bits(0)
        , redMask(0)
        , greenMask(0)
        , blueMask(0)
        , alphaMask(0)
        , isFloat(false)
    {
    }
    constexpr PixelFormat(int inBits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, bool inFloat = false)
        : bits(inBits)
        , redMask(r)
        , greenMask(g)
        , blueMask(b)
        , alphaMask(a)
        , isFloat(inFloat)
    {
    }

    bool IsValid() const { return bits == 8 || bits == 16 || bits == 24 || bits == 32 || (isFloat && bits == 128); }
    int GetBytes() const { return bits / 8; }
    bool operator==(const PixelFormat& o) const
    {
        return bits == o.bits && redMask == o.redMask && greenMask == o.greenMask && blueMask == o.blueMask &&
               alphaMask == o.alphaMask && isFloat == o.isFloat;
    }
    bool operator!=(const PixelFormat& o) const { return !(*this == o); }
};

enum BlitMode
{
    kBlitCopy = 0,
    kBlitScale = 1,
    kBlitBilinearScale = 2,
};

enum ClearMask
{
    kClearColor = 1,
    kClearAlpha = 2,
    kClearAll = 3,
};

// A width x height rectangle of pixels at `image`, rows `pitch` bytes apart.
// A surface with an invalid layout, no memory or no area does nothing.
class Surface
{
public:
    Surface(int width, int height, int pitch, const PixelFormat& format, void* image)
        : m_Width(width)
        , m_Height(height)
        , m_Pitch(pitch)
        , m_Format(format)
        , m_Image(static_cast<uint8_t*>(image))
    {
    }

    bool IsUsable() const { return m_Image != nullptr && m_Width > 0 && m_Height > 0 && m_Format.IsValid(); }

    // Copy converts the area common to both surfaces; the scaling modes stretch
    // the source over the whole of this surface (equal sizes copy).
    void BlitImage(const Surface& source, BlitMode mode);
    // Fills the channels `mask` selects. False for float layouts, which the
    // player cannot clear.
    bool ClearImage(const ColorRGBA32& color, int mask);
    void FlipImageY();

    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }

private:
    int m_Width;
    int m_Height;
    int m_Pitch;
    PixelFormat m_Format;
    uint8_t* m_Image;
};

} // namespace prcore
