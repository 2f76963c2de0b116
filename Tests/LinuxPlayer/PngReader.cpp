/*
 * Converts between PNG files and plain RGBA byte vectors through libpng's simplified API.
 */
#include "Tests/LinuxPlayer/PngReader.h"

#include <png.h>

bool ReadPNGAsRGBA(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels)
{
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_RGBA;
    // The size macro works from the format, so the format is set first: a 2x3 image needs 2 * 3 *
    // 4 = 24 bytes.
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
    {
        png_image_free(&image);
        return false;
    }
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return true;
}

bool WritePNGFromRGBA(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels)
{
    // libpng is given no buffer length, so a mismatched size has to be refused before it reads the
    // pixels.
    if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4)
        return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}
