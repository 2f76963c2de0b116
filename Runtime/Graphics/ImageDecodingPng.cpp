/*
 * Converts between PNG data in memory and images through libpng, in both directions. For reading,
 * the signature is checked first, then DecodePng turns any colour type into four bytes per pixel
 * and lets libpng write the rows straight into the texture. For writing, the image is first copied
 * into a plain RGB or RGBA one, which EncodePng compresses onto the end of the caller's vector.
 * The public functions own the libpng structs and destroy them once the helper returns, whether it
 * finished or was cut short by a jump. The callbacks find their source or vector through libpng's
 * io pointer.
 */
#include "Runtime/Graphics/ImageDecoding.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <png.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"
#include "Runtime/Utilities/File.h"

// libpng's stock error handler prints and, without a jump buffer, aborts; ours
// jumps straight back to the function that set the jump buffer, which gives
// up. Those functions and every frame a jump can cross hold only plain data,
// so no destructor is skipped.

namespace
{
// libpng requires that an error handler never returns; the jump meets that, and the message is
// dropped.
void PngErrorFunc(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngReadWarningFunc(png_structp, png_const_charp)
{
}

// A read cursor over the caller's bytes, which are not copied and so must outlive the decode.
// `position` never passes `length`, which keeps the subtraction in the read callback from wrapping
// around.
struct PngMemorySource
{
    const png_byte* data;
    size_t length;
    size_t position;
};

void PngReadFromMemoryFunc(png_structp png, png_bytep out, png_size_t count)
{
    PngMemorySource* source = static_cast<PngMemorySource*>(png_get_io_ptr(png));
    // libpng asks for exactly what it needs next; a short read would leave
    // the rest of its buffer unset, so running out is an error.
    if (count > source->length - source->position)
        png_error(png, "Read Error");
    // With a length of 100 and a position of 90, a request for 10 bytes gets here, while one for
    // 11 has already jumped away.
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
}

void PngWriteToMemoryFunc(png_structp png, png_bytep data, png_size_t count)
{
    std::vector<uint8_t>* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool appended = true;
    // An exception must not travel through libpng's C frames, so running out of memory is caught
    // here and turned into a libpng error.
    try
    {
        bytes->insert(bytes->end(), data, data + count);
    }
    catch (const std::bad_alloc&)
    {
        appended = false;
    }
    // Raised only after the handler has ended: the jump must not leave a C++
    // handler behind.
    if (!appended)
        png_error(png, "Write Error");
}

// The vector needs no flushing, but the function must exist: given none, libpng falls back to its
// stdio flush and would treat the io pointer as a FILE.
void PngWriteFlushFunc(png_structp)
{
}

// Transformations have to be requested after png_read_info and before png_read_update_info, which
// fixes the row layout. The texture is touched only after that layout is checked, though an error
// in the pixel data can still leave it resized and partly filled when this returns false.
bool DecodePng(png_structp png, png_infop info, ImageDecodeTarget& texture)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    // Refused while the header is read, before anything is sized by it.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    if (width < 1 || height < 1 || width > static_cast<png_uint_32>(kMaxImageSide) ||
        height > static_cast<png_uint_32>(kMaxImageSide))
        return false;

    // Everything becomes 8-bit A, R, G, B.
    if (bitDepth == 16)
        png_set_strip_16(png);
    // Gives pixels of 1, 2 or 4 bits a byte each.
    png_set_packing(png);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    // Palette, grey and RGB files can carry transparency in this chunk while their colour type
    // shows no alpha, so the alpha decision below has to test both.
    const bool hasTransparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (hasTransparencyChunk)
        png_set_tRNS_to_alpha(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // libpng delivers alpha last, and swapping moves it in front. Without alpha, a filler byte of
    // 255 takes the same place, so both cases yield A, R, G, B.
    if ((colorType & PNG_COLOR_MASK_ALPHA) != 0 || hasTransparencyChunk)
        png_set_swap_alpha(png);
    else
        png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
    double fileGamma = 0.0;
    if (png_get_gAMA(png, info, &fileGamma))
        png_set_gamma(png, 2.0, fileGamma);

    // Returns 7 for an interlaced file and 1 otherwise, and must be called before the update below
    // to take effect.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // libpng writes this many bytes through each row pointer, so a 100 pixel wide image must give
    // exactly 400 here or the rows would not fit the ARGB32 texture.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        return false;

    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    if (texture.GetDataWidth() != w || texture.GetDataHeight() != h || texture.GetTextureFormat() != kTexFormatARGB32)
        texture.InitTexture(w, h, kTexFormatARGB32, texture.HasMipMap() ? 1 : 0, 1);
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
        return false;
    if (image.GetWidth() != w || image.GetHeight() != h || image.GetFormat() != kTexFormatARGB32)
        return false;

    // Files run top row first, textures bottom row first.
    for (int pass = 0; pass < passes; ++pass)
    {
        // Each pass goes over all rows again and adds its pixels to those already there, so a row
        // must get the same pointer in every pass. For a height of 4, file row 0 lands in texture
        // row 3.
        for (int y = 0; y < h; ++y)
            png_read_row(png, image.GetRowPtr(h - 1 - y), nullptr);
    }
    // Reads on to the end chunk, so a file cut off after its pixels still counts as a failure.
    png_read_end(png, nullptr);
    return true;
}

// `image` must already hold `channels` bytes per pixel in R, G, B(, A) order, since its rows go to
// libpng as they are.
bool EncodePng(png_structp png, png_infop info, const ImageReference& image, int channels, std::vector<uint8_t>& bytes)
{
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_write_fn(png, &bytes, PngWriteToMemoryFunc, PngWriteFlushFunc);
    // Speed over size: textures and screenshots are encoded while the game runs.
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.GetWidth()), static_cast<png_uint_32>(image.GetHeight()), 8,
                 channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Counts down because the image's last row is the top one, which PNG stores first.
    for (int y = image.GetHeight() - 1; y >= 0; --y)
        png_write_row(png, image.GetRowPtr(y));
    png_write_end(png, info);
    return true;
}
} // namespace

bool LoadPngIntoTexture(ImageDecodeTarget& texture, const void* data, size_t length)
{
    // The length is tested before the signature because the comparison reads 8 bytes.
    if (data == nullptr || length < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return false;

    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFunc, PngReadWarningFunc);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Lives in this frame, so it stays valid for every read DecodePng causes.
    PngMemorySource source = {static_cast<const png_byte*>(data), length, 0};
    png_set_read_fn(png, &source, PngReadFromMemoryFunc);
    const bool decoded = DecodePng(png, info, texture);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
}

bool ConvertImageToPNGBuffer(const ImageReference& image, std::vector<uint8_t>& bytes)
{
    if (!image.IsValidImage() || image.GetWidth() < 1 || image.GetHeight() < 1)
        return false;
    const int format = image.GetFormat();
    const int channels = format == kTexFormatRGB24 || format == kTexFormatRGB565 ? 3 : 4;
    // Brings any source format to one of the two layouts EncodePng can write; RGB565, for
    // instance, is widened to 8 bits per channel.
    Image converted(image.GetWidth(), image.GetHeight(), channels == 3 ? kTexFormatRGB24 : kTexFormatRGBA32);
    if (!converted.IsValidImage())
        return false;
    converted.BlitImage(image, ImageReference::BLIT_COPY);

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngErrorFunc, PngReadWarningFunc);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    // Remembered for the rollback: if the vector held 20 bytes and encoding fails after adding
    // 300, it is cut back to those 20.
    const size_t originalSize = bytes.size();
    bool encoded = false;
    if (info != nullptr)
    {
        bytes.reserve(originalSize + 4096);
        encoded = EncodePng(png, info, converted, channels, bytes);
    }
    png_destroy_write_struct(&png, &info);
    if (!encoded)
        bytes.resize(originalSize);
    return encoded && !bytes.empty();
}

bool ConvertImageToPNGFile(const ImageReference& image, const std::string& path)
{
    FILE* file = std::fopen(PathToAbsolutePath(path).c_str(), "wb");
    if (file == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    bool written = ConvertImageToPNGBuffer(image, bytes);
    if (written)
        written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered data may reach the disk only on closing, so a failing fclose also means an
    // incomplete file.
    if (std::fclose(file) != 0)
        written = false;
    return written;
}
