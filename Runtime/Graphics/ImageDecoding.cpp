/*
 * Tries an in-memory image as JPEG, then as PNG, and paints a fixed picture if both refuse it.
 */
#include "Runtime/Graphics/ImageDecoding.h"

#include <cstring>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"

#define W 255, 255, 255
#define R 255, 0, 0

const uint8_t kDummyErrorImage[192] = {
    W, W, W, R, R, W, W, W, W, W, W, R, R, W, W, W, W, W, W, W, W, W, W, W, W, W, W, R, R, W, W, W,
    W, W, W, W, R, R, W, W, W, R, R, W, W, R, R, W, W, R, R, W, W, R, R, W, W, W, R, R, R, R, W, W,
};

#undef W
#undef R

bool LoadMemoryBufferIntoTexture(ImageDecodeTarget& texture, const void* data, size_t length)
{
    if (!LoadJpegIntoTexture(texture, data, length) && !LoadPngIntoTexture(texture, data, length))
    {
        ImageReference image;
        // A decoder that failed midway may have resized the texture, so the size and format are
        // set again and checked before the fixed-size copies.
        if (texture.InitTexture(8, 8, kTexFormatRGB24, 0, 1) && texture.GetWriteImageReference(&image, 0, 0) &&
            image.GetWidth() == 8 && image.GetHeight() == 8 && image.GetFormat() == kTexFormatRGB24)
        {
            // Each row takes 8 * 3 = 24 bytes, so row 2 starts at byte 48 of the table.
            for (int y = 0; y < 8; ++y)
                std::memcpy(image.GetRowPtr(y), kDummyErrorImage + y * 8 * 3, 8 * 3);
        }
    }
    texture.UpdateImageData();
    return true;
}
