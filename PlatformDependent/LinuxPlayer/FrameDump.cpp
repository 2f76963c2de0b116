/*
 * Saves drawn frames as PNG images. A dump reads the framebuffer into memory, turns the rows the
 * right way up and passes them to the image writer, which encodes into a temporary file and
 * renames it over the target. The context that drew the frame has to be current when a dump is
 * taken.
 */
#include "PlatformDependent/LinuxPlayer/FrameDump.h"

#include <algorithm>
#include <cstdio>
#include <png.h>

#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Sides beyond this are not a frame of ours; refusing them keeps the byte
// count of the pixel buffer far from overflow.
const int kMaxImageSide = 16384;

// Encodes into a file the caller has opened and still has to close, whatever the result.
bool WritePNGStream(FILE* file, int width, int height, const std::vector<uint8_t>& pixels)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by longjmp; nothing with a destructor lives in
    // this frame between here and the end.
    if (setjmp(png_jmpbuf(png)))
    {
        // A libpng call that fails further down jumps back to the setjmp above, which then returns
        // non-zero and leads here.
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; y++)
        png_write_row(png, const_cast<png_bytep>(pixels.data() + rowBytes * y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

bool WriteRGBAImageToPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels)
{
    // The rows are later addressed by width alone, so the buffer must match exactly: 320x480 needs
    // 320 * 480 * 4 = 614400 bytes.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide ||
        pixels.size() != static_cast<size_t>(width) * height * 4)
    {
        ErrorString(
            Format("Cannot write a %dx%d image from %zu bytes to %s", width, height, pixels.size(), path.c_str()));
        return false;
    }
    // The temporary file sits beside the target, so the rename stays within one folder and an
    // image already at path is kept if the encoding fails.
    const std::string temporary = path + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        ErrorString("Cannot open " + temporary + " for writing");
        return false;
    }
    const bool written = WritePNGStream(file, width, height, pixels);
    // Closing flushes what stdio still buffers, so a full disk may show only here; the file is
    // closed even when the encoding failed.
    const bool closed = fclose(file) == 0;
    if (!written || !closed || rename(temporary.c_str(), path.c_str()) != 0)
    {
        remove(temporary.c_str());
        ErrorString("Cannot write " + path);
        return false;
    }
    return true;
}

bool DumpFramebufferToPNG(const std::string& path, int width, int height)
{
    // Checked before the writer's own check, because the buffer below is already sized from these
    // numbers.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide)
    {
        ErrorString(Format("Cannot dump a %dx%d frame", width, height));
        return false;
    }
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    std::vector<uint8_t> pixels(rowBytes * height);
    // The rows must arrive without padding, since the flip steps through them by width * 4 bytes.
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const GLenum error = gGL.glGetError();
    if (error != GL_NO_ERROR)
    {
        ErrorString(Format("Reading the frame's pixels failed (OpenGLES error 0x%04X)", error));
        return false;
    }
    // GL reads bottom row first; image files are top row first.
    std::vector<uint8_t> flipped(pixels.size());
    // At height 480, output row 0 comes from input row 479 and output row 479 from input row 0.
    for (int y = 0; y < height; y++)
        std::copy(pixels.begin() + rowBytes * (height - 1 - y), pixels.begin() + rowBytes * (height - y),
                  flipped.begin() + rowBytes * y);
    return WriteRGBAImageToPNG(path, width, height, flipped);
}

std::string GetFrameDumpPath(const std::string& folder, int frame)
{
    char name[32];
    // Zero padding makes the names sort in frame order up to 999999; a longer number widens the
    // name and still fits the 32 bytes.
    snprintf(name, sizeof(name), "frame-%06d.png", frame);
    return AppendPathName(folder, name);
}
