#include "Runtime/Graphics/ImageDecoding.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jerror.h>
#include <jpeglib.h>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageDecodeTarget.h"

// libjpeg reports a fatal error through error_exit, whose stock version ends
// the process; ours jumps back to the decoder, which then gives up quietly so
// the caller can try the next format. Nothing between the setjmp and the
// library calls may own resources: only plain structs live in those frames.

namespace
{
struct TorvuJpegErrorManager
{
    jpeg_error_mgr pub;
    jmp_buf jump;
};

void torvu_jpeg_error_exit(j_common_ptr cinfo)
{
    TorvuJpegErrorManager* manager = reinterpret_cast<TorvuJpegErrorManager*>(cinfo->err);
    (*cinfo->err->output_message)(cinfo);
    longjmp(manager->jump, 1);
}

// Bad image data is ordinary input here (scripts load whatever they
// download), so the library's messages are not printed.
void OutputNoMessage(j_common_ptr)
{
}

void FormatNoMessage(j_common_ptr, char* buffer)
{
    buffer[0] = '\0';
}

struct MemorySource
{
    jpeg_source_mgr pub;
    JOCTET endOfImage[2];
};

void init_source(j_decompress_ptr)
{
}

void term_source(j_decompress_ptr)
{
}

// Only called once the data is used up: a truncated file ends in a fake end
// marker, so it decodes as far as its data goes instead of failing.
boolean fill_input_buffer(j_decompress_ptr cinfo)
{
    MemorySource* source = reinterpret_cast<MemorySource*>(cinfo->src);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->endOfImage[0] = 0xFF;
    source->endOfImage[1] = JPEG_EOI;
    source->pub.next_input_byte = source->endOfImage;
    source->pub.bytes_in_buffer = 2;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = cinfo->src;
    size_t remaining = static_cast<size_t>(count);
    while (remaining > source->bytes_in_buffer)
    {
        remaining -= source->bytes_in_buffer;
        (*source->fill_input_buffer)(cinfo);
    }
    source->next_input_byte += remaining;
    source->bytes_in_buffer -= remaining;
}

void jpeg_memory_src(j_decompress_ptr cinfo, const JOCTET* data, size_t length)
{
    if (cinfo->src == nullptr)
        cinfo->src = static_cast<jpeg_source_mgr*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(MemorySource)));
    jpeg_source_mgr* source = cinfo->src;
    source->init_source = init_source;
    source->fill_input_buffer = fill_input_buffer;
    source->skip_input_data = skip_input_data;
    source->resync_to_restart = jpeg_resync_to_restart;
    source->term_source = term_source;
    source->next_input_byte = data;
    source->bytes_in_buffer = length;
}

enum JpegResult
{
    kJpegDecoded,
    kJpegRefused,
};

// Runs with the decompressor created; every way out leaves it for the caller
// to destroy.
JpegResult DecodeJpeg(jpeg_decompress_struct& cinfo, ImageDecodeTarget& texture)
{
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        return kJpegRefused;
    // The header's size is the file's claim: refuse a huge one before the
    // library sizes its buffers by it.
    if (cinfo.image_width < 1 || cinfo.image_height < 1 || cinfo.image_width > static_cast<JDIMENSION>(kMaxImageSide) ||
        cinfo.image_height > static_cast<JDIMENSION>(kMaxImageSide))
        return kJpegRefused;
    jpeg_start_decompress(&cinfo);

    const int components = cinfo.output_components;
    if (components != 3 && components != 1)
        return kJpegRefused;
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    JSAMPARRAY scanline = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                                     static_cast<JDIMENSION>(width * components), 1);

    if (texture.GetDataWidth() != width || texture.GetDataHeight() != height ||
        texture.GetTextureFormat() != kTexFormatRGB24)
        texture.InitTexture(width, height, kTexFormatRGB24, texture.HasMipMap() ? 1 : 0, 1);
    ImageReference image;
    if (!texture.GetWriteImageReference(&image, 0, 0))
        return kJpegRefused;
    if (image.GetWidth() != width || image.GetHeight() != height || image.GetFormat() != kTexFormatRGB24)
        return kJpegRefused;

    // Files run top row first, textures bottom row first.
    while (cinfo.output_scanline < cinfo.output_height)
    {
        uint8_t* row = image.GetRowPtr(height - 1 - static_cast<int>(cinfo.output_scanline));
        if (jpeg_read_scanlines(&cinfo, scanline, 1) != 1)
            break;
        const JSAMPLE* in = scanline[0];
        if (components == 3)
            std::memcpy(row, in, static_cast<size_t>(width) * 3);
        else
        {
            for (int x = 0; x < width; ++x, row += 3)
                row[0] = row[1] = row[2] = in[x];
        }
    }
    jpeg_finish_decompress(&cinfo);
    return kJpegDecoded;
}
} // namespace

bool LoadJpegIntoTexture(ImageDecodeTarget& texture, const void* data, size_t length)
{
    jpeg_decompress_struct cinfo;
    TorvuJpegErrorManager errorManager;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&errorManager.pub);
    errorManager.pub.error_exit = torvu_jpeg_error_exit;
    errorManager.pub.output_message = OutputNoMessage;
    errorManager.pub.format_message = FormatNoMessage;

    if (setjmp(errorManager.jump))
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_memory_src(&cinfo, static_cast<const JOCTET*>(data), data != nullptr ? length : 0);
    const JpegResult result = DecodeJpeg(cinfo, texture);
    jpeg_destroy_decompress(&cinfo);
    return result == kJpegDecoded;
}
