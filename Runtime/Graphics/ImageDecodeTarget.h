#pragma once

class ImageReference;

// What the image-file decoders need of the texture they decode into. The
// operations carry the two-dimensional texture's names and meaning, so a
// texture can offer itself directly: the decoder asks for a new size and
// format only when the current ones differ, writes level 0 of image 0, and
// lets the texture rebuild its mip levels and upload afterwards.
class ImageDecodeTarget
{
public:
    virtual ~ImageDecodeTarget() {}

    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual int GetTextureFormat() const = 0;
    virtual bool HasMipMap() const = 0;
    // `flags` bit 0 asks for mip maps.
    virtual bool InitTexture(int width, int height, int format, int flags, int imageCount) = 0;
    // A writable view of one level of one image; false when there is none
    // (no pixels, or a compressed format).
    virtual bool GetWriteImageReference(ImageReference* image, int frame, int mipLevel) = 0;
    virtual void UpdateImageData() = 0;
};
