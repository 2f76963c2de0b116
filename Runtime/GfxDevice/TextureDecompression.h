#pragma once

#include <cstdint>

// Decodes one compressed level (DXT or PVRTC) into 32-bit pixels whose bytes
// are red, green, blue, alpha. `source` holds CalculateImageSize(width,
// height, format) bytes. The destination has rows of destinationWidth pixels
// and destinationHeight rows; pixels that fall outside it are dropped, so a
// destination of exactly width x height is safe for every format. Codes that
// are not compressed formats write nothing.
void DecompressNativeTextureFormat(int format, int width, int height, const uint32_t* source, int destinationWidth,
                                   int destinationHeight, uint32_t* destination);
