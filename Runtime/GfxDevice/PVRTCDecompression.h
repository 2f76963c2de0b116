#pragma once

#include <cstdint>

// PVRTC (version 1) decoder for the 2 and 4 bits per pixel modes. `source`
// holds the blocks of the padded image (at least 16 x 8 or 8 x 8 pixels) in
// Morton order; width x height pixels are written, clipped to the
// destination rectangle. With `hasAlpha` false the alpha channel is forced to
// opaque, as the RGB formats are sampled.
void DecompressPVRTC(int width, int height, const uint8_t* source, bool twoBitsPerPixel, bool hasAlpha,
                     int destinationWidth, int destinationHeight, uint32_t* destination);
