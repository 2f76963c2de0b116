/*
 * Encodes images into byte vectors through the C interfaces of libpng and libjpeg. Each public
 * function creates the library state, lets a helper do the encoding, then destroys the state
 * whether or not that worked. Library errors come back to the helper by longjmp and turn into a
 * false return, so everything that needs cleaning up lives in the caller, outside the jump.
 */
#include "Fixtures/Images/ImageFileFixtures.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <png.h>

namespace
{
void FixturePngError(png_structp png, png_const_charp)
{
    // A libpng error handler must not return; this jumps back to the setjmp in WritePng.
    png_longjmp(png, 1);
}

void FixturePngWarning(png_structp, png_const_charp)
{
}

void FixturePngWrite(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}

void FixturePngFlush(png_structp)
{
}

bool WritePng(png_structp png, png_infop info, const PngFixture& f, std::vector<uint8_t>& out)
{
    // Set before the calls that may fail, since an error jumps here. The locals below have no
    // destructors that the jump could skip.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, FixturePngWrite, FixturePngFlush);
    png_set_IHDR(png, info, f.width, f.height, f.bitDepth, f.colorType,
                 f.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!f.palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(f.palette.data()),
                     static_cast<int>(f.palette.size() / 3));
    if (!f.transparency.empty())
    {
        // Palette images store the transparency bytes. For grey and RGB images libpng writes this
        // zero colour key instead, and the bytes only cause the chunk to be written.
        png_color_16 grey = {};
        png_set_tRNS(png, info, f.transparency.data(), static_cast<int>(f.transparency.size()), &grey);
    }
    if (f.gamma > 0.0)
        png_set_gAMA(png, info, f.gamma);
    png_write_info(png, info);
    // Returning here also avoids the division by height, so a header-only fixture needs no rows.
    if (f.headerOnly)
        return true;
    // Rows must be equally long: 18 bytes over 2 rows give 9 each, three RGB pixels at 8 bits.
    const size_t rowBytes = f.rows.size() / static_cast<size_t>(f.height);
    // Seven passes for Adam7, otherwise one. Each pass is given all the full rows, and libpng
    // picks the pixels it needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < f.height; ++y)
            png_write_row(png, f.rows.data() + rowBytes * y);
    png_write_end(png, info);
    return true;
}

struct FixtureJpegError
{
    // Must stay the first member: FixtureJpegExit casts the jpeg_error_mgr pointer back to the
    // whole struct.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void FixtureJpegExit(j_common_ptr cinfo)
{
    longjmp(reinterpret_cast<FixtureJpegError*>(cinfo->err)->jump, 1);
}

bool WriteJpeg(jpeg_compress_struct& cinfo, FixtureJpegError& error, int width, int height, int components,
               const uint8_t* pixels, int quality, unsigned char** buffer, unsigned long* size)
{
    if (setjmp(error.jump))
        return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, buffer, size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // Needs in_color_space set already, and overwrites quality and sampling, so those are set
    // afterwards.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // Full-resolution chroma, so colour probes near edges stay sharp.
    for (int c = 0; c < cinfo.num_components; ++c)
        cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
    {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 4 with 3
        // components, scanline 2 starts at byte 24.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<size_t>(cinfo.next_scanline) * width * components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}
} // namespace

std::vector<uint8_t> MakePng(const PngFixture& fixture)
{
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FixturePngError, FixturePngWarning);
    png_infop info = png_create_info_struct(png);
    // Bytes written before an error are already in the vector, so a failure has to drop them.
    if (!WritePng(png, info, fixture, out))
        out.clear();
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels, int quality)
{
    jpeg_compress_struct cinfo = {};
    FixtureJpegError error;
    cinfo.err = jpeg_std_error(&error.pub);
    error.pub.error_exit = FixtureJpegExit;
    // Starting from null makes jpeg_mem_dest allocate the buffer itself; it then belongs to this
    // function, which frees it after copying.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = WriteJpeg(cinfo, error, width, height, components, pixels.data(), quality, &buffer, &size);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> out;
    if (written)
        out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}
