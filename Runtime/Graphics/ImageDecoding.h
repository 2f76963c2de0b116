#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ImageDecodeTarget;
class ImageReference;

// The 8 x 8 RGB24 picture (a red question mark on white, bottom row first)
// that stands in for image data no decoder accepts.
extern const uint8_t kDummyErrorImage[192];

// Decodes JPEG or PNG data into the target; when neither decoder accepts the
// data the target shows kDummyErrorImage. Either way the target then takes
// its new pixels (UpdateImageData). Always true: bad data is shown, not
// refused.
bool LoadMemoryBufferIntoTexture(ImageDecodeTarget& texture, const void* data, size_t length);

// A JPEG with one (grey) or three (colour) components, as RGB24. A truncated
// file decodes as far as it goes.
bool LoadJpegIntoTexture(ImageDecodeTarget& texture, const void* data, size_t length);

// Any PNG, as ARGB32; images without alpha get 255.
bool LoadPngIntoTexture(ImageDecodeTarget& texture, const void* data, size_t length);

// Encodes the image as PNG (RGB for RGB24 and RGB565 images, RGBA for the
// rest), top row first, appending to `bytes`. Nothing is appended on failure.
bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& bytes);
// The same, written to a file; false when the file cannot be opened, encoding
// fails or the file cannot be written in full.
bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path);
