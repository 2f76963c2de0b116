#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"

#include <cstdint>

// GL's view of one texture format: what glTexImage2D gets. An internal format
// of -1 means the format cannot be uploaded as it is.
struct TextureFormatGLES
{
    int internalFormat;
    int format;
    int type;
};

// Row for a texture format code; formats without a row answer -1 throughout.
TextureFormatGLES GetTextureFormatGLES(int textureFormat);

// What the current context can take beyond core OpenGL ES 1.1. Formats it
// cannot take are converted on the CPU: PVRTC is decoded to RGBA32, BGRA data
// is reordered to RGBA. DXT is always decoded: contexts that list the S3TC
// extensions under OpenGL ES 1.1 still refuse the compressed upload.
struct TextureUploadCapsGLES
{
    bool hasBGRA = false;
    bool hasPVRTC = false;
};

// Read from the context's extension string on the first upload and kept.
const TextureUploadCapsGLES& GetTextureUploadCapsGLES();
// Replaces what the next uploads assume (tests, or a context that knows).
void SetTextureUploadCapsGLES(const TextureUploadCapsGLES& caps);
// Forgets the caps, so the next upload reads them from the current context.
void ResetTextureUploadCapsGLES();
TextureUploadCapsGLES ParseTextureUploadCapsGLES(const char* extensions);

// Whether `name` is a whole word of the space-separated `extensions` list
// (GL_EXTENSIONS), not just a prefix of a longer name.
bool HasExtension(const char* extensions, const char* name);

// GL internal format and byte size of one compressed level (PVRTC and DXT).
void GetCompressedTextureFormat(int textureFormat, int width, int height, int* internalFormat, int* size);

// Uploads `mipCount` consecutive levels of `data` as GL texture `textureID`,
// skipping the `masterTextureLimit` largest levels (but never the last one).
void UploadTexture2DGLES(int textureID, TextureDimension dim, const uint8_t* data, int width, int height, int format,
                         int mipCount, bool unused, int masterTextureLimit);

// Rectangle textures do not exist on this device.
void UploadTextureRectGLES(int textureID, const uint8_t* data, int width, int height, int format);
