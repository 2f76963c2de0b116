#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/MathUtility.h"

// A texture whose pixels stay in memory: one or more images (frames) of the
// same size and format, each with an optional mip chain, stored bottom row
// first. Sides that are not powers of two exist twice on the device: a copy
// scaled up to the next power of two under the instance ID (what filtering and
// wrapping see), and the unscaled pixels under instance ID + 1.
//
// Cubemap, Texture3D and TextureRect derive from it and override the
// dimension, InitTexture and UploadTexture.
class Texture2D : public Texture, public ImageDecodeTarget
{
    REGISTER_DERIVED_CLASS(Texture2D, Texture)
    DECLARE_OBJECT_SERIALIZE()
public:
    // InitTexture's flags.
    enum
    {
        kMipmapMask = 1
    };

    // What the device is given: the pixel data itself, or a separate copy.
    struct TextureRepresentation
    {
        uint8_t* data = nullptr;
        int width = 0;
        int height = 0;
        int format = kTexFormatARGB32;
        int imageSize = 0; // bytes of one image with all its levels
    };

    explicit Texture2D(ObjectCreationMode mode);
    virtual ~Texture2D();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Texture
    virtual TextureDimension GetDimension() const override { return static_cast<TextureDimension>(m_TextureDimension); }
    virtual void ExtractImage(ImageReference* destination, int image = 0) const override;
    virtual int GetDataWidth() const override { return m_Width; }
    virtual int GetDataHeight() const override { return m_Height; }
    virtual int GetUnscaledGLTextureName() const override;
    virtual int GetGLWidth() const override { return m_TexRepresentation.width; }
    virtual int GetGLHeight() const override { return m_TexRepresentation.height; }
    virtual void ApplySettings() override;
    virtual bool HasMipMap() const override { return m_MipMap; }
    virtual void Reload() override;

    // In slot order.
    virtual void UploadTexture(int image, bool unused);
    virtual int GetTextureFormat() const override { return m_TextureFormat; }
    // `flags` bit 0: mip maps. Discards the pixels.
    virtual bool InitTexture(int width, int height, int format, int flags = 0, int imageCount = 1) override;
    // Rebuilds the mip chain from level 0, then as UpdateImageDataDontTouchMipmap.
    virtual void UpdateImageData() override;
    // Refreshes the device copies from the pixels and uploads them.
    virtual void UpdateImageDataDontTouchMipmap();

    virtual bool GetWriteImageReference(ImageReference* image, int frame, int mipLevel) override;

    int GetImageCount() const { return m_ImageCount; }
    int GetCompleteImageSize() const { return m_CompleteImageSize; }
    // Levels stored per image: the full chain of the data size, or 1.
    int CountDataMipmaps() const;
    bool IsNonPowerOfTwo() const { return m_IsScaled; }
    const uint8_t* GetRawImageData(int image = 0) const;
    uint8_t* GetRawImageData(int image = 0);
    const TextureRepresentation& GetDeviceRepresentation() const { return m_TexRepresentation; }
    const TextureRepresentation& GetUnscaledRepresentation() const { return m_UnscaledTexRepresentation; }
    int GetUploadImageIndex() const { return m_UploadImageIndex; }

    ColorRGBAf GetPixel(int image, int x, int y) const;
    ColorRGBAf GetPixelBilinear(int image, float u, float v) const;
    void SetPixel(int image, int x, int y, const ColorRGBAf& color);

    // On image 0. Colours run row by row from row y, `width` per row. A refused
    // request is logged and changes nothing.
    bool GetPixels(int x, int y, int width, int height, int mipLevel, ColorRGBAf* colors) const;
    void SetPixels(int x, int y, int width, int height, int colorCount, const ColorRGBAf* colors, int mipLevel);

    // Reads a rectangle of the screen into level 0 of `image`.
    void ReadPixels(int image, int sourceX, int sourceY, int width, int height, int destX, int destY, bool flip,
                    bool rebuildMipMaps);
    void RebuildMipMap();

    // Keep format and mip-map flag / change them; the pixels are not kept.
    bool Resize(int width, int height);
    bool Resize(int width, int height, int format, bool mipMaps);

    // Level 0 of image 0 as PNG bytes, appended to `bytes`.
    bool EncodeToPNG(std::vector<uint8_t>& bytes);

protected:
    // Bytes of one image with `levels` levels of the given base size.
    static int64_t CalculateImageChainSize(int width, int height, int format, int levels);
    void DestroyTexture();
    // The device copies' sizes, and their memory when `allocate` (else they
    // wait, with null data, for EnsureTextureRepresentations).
    void InitTextureRepresentations(bool allocate = true);
    void ComputeTextureRepresentations();
    // Makes and fills the device copies a loaded texture put off.
    void EnsureTextureRepresentations();
    void DeleteGLTextures();
    // Upload and settings of the 2D kinds; Cubemap and friends replace UploadTexture.
    void UploadTexture2DRepresentations(int image);

    // Serialized.
    int m_Width;
    int m_Height;
    int m_CompleteImageSize;
    int m_TextureFormat;
    bool m_MipMap;
    int m_ImageCount;
    int m_TextureDimension;

    // Run-time.
    uint8_t* m_TexData;
    TextureRepresentation m_TexRepresentation;
    TextureRepresentation m_UnscaledTexRepresentation;
    int m_UploadImageIndex;
    // Width or height not a power of two: the representations are separate copies.
    bool m_IsScaled;
    // Separate copies not made yet: a loaded texture makes them when first uploaded.
    bool m_RepresentationsPending;

private:
    // The device's call for a loaded texture first bound.
    static void UploadDeferredTexture2D(int instanceID);
    bool GetReadableImage(ImageReference* image, int frame, int mipLevel) const;
    // The top level of an image that GetPixel can read, or false after
    // logging why not.
    bool GetPixelReadLevel(int image, ImageReference* level) const;
    template<class TransferFunction>
    void TransferImageData(TransferFunction& transfer);
};

// Byte offset of mip level `level` in a chain of the given base size.
int CalculateMipMapOffset(int width, int height, int format, int level);
// The source level closest in size to a destination level (power-of-two sides).
int SourceMipLevelForBlit(int sourceWidth, int sourceHeight, int destWidth, int destHeight, int sourceLevels);
