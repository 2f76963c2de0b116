#pragma once

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"

// A decode target that is just an owned image: one image, one level (the mip
// flag is remembered but no chain is kept). For tools and tests that want
// decoded pixels without a texture object.
class ImageDecodeBuffer : public ImageDecodeTarget
{
public:
    ImageDecodeBuffer()
        : m_MipMap(false)
        , m_UpdateCount(0)
    {
    }
    ImageDecodeBuffer(int width, int height, int format, bool mipMap = false);

    int GetDataWidth() const override { return m_Image.GetWidth(); }
    int GetDataHeight() const override { return m_Image.GetHeight(); }
    int GetTextureFormat() const override { return m_Image.GetFormat(); }
    bool HasMipMap() const override { return m_MipMap; }
    // Refuses what a texture refuses: sides outside 0 to kMaxImageSide, formats
    // an image cannot hold, and more than one image.
    bool InitTexture(int width, int height, int format, int flags, int imageCount) override;
    bool GetWriteImageReference(ImageReference* image, int frame, int mipLevel) override;
    void UpdateImageData() override { ++m_UpdateCount; }

    const Image& GetImage() const { return m_Image; }
    int GetUpdateCount() const { return m_UpdateCount; }

private:
    Image m_Image;
    bool m_MipMap;
    int m_UpdateCount;
};
