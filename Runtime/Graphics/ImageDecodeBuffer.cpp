/*
 * Gives decoders a plain owned image to write into: InitTexture replaces the image and frees the
 * old pixels, so a view from GetWriteImageReference must be fetched again afterwards.
 */
#include "Runtime/Graphics/ImageDecodeBuffer.h"

ImageDecodeBuffer::ImageDecodeBuffer(int width, int height, int format, bool mipMap)
    : m_Image(width, height, format)
    , m_MipMap(mipMap)
    , m_UpdateCount(0)
{
}

bool ImageDecodeBuffer::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide || imageCount != 1)
        return false;
    if (format < kTexFormatAlpha8 || format > kTexFormatRGB24Raw)
        return false;
    // A side of 0 passes the checks but leaves the image empty, so no view is handed out.
    m_Image = Image(width, height, format);
    m_MipMap = (flags & 1) != 0;
    return true;
}

bool ImageDecodeBuffer::GetWriteImageReference(ImageReference* image, int frame, int mipLevel)
{
    if (image == nullptr || frame != 0 || mipLevel != 0 || !m_Image.IsValidImage())
        return false;
    *image = m_Image;
    return true;
}
