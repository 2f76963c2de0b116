#pragma once

#include <cstdint>

// S3TC block decoders. Each walks ((width + 3) / 4) x ((height + 3) / 4)
// blocks in row order and writes R, G, B, A bytes, clipped to the
// destination rectangle.
void DecompressDXT1(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint32_t* destination);
void DecompressDXT3(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint32_t* destination);
void DecompressDXT5(int width, int height, const uint8_t* source, int destinationWidth, int destinationHeight,
                    uint32_t* destination);
