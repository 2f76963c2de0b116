#pragma once

#include <cstdint>
#include <vector>

// Small PNG and JPEG files made in memory with libpng and libjpeg, so image
// tests need no committed binaries.

struct PngFixture
{
    int width = 1;
    int height = 1;
    int colorType = 2; // PNG_COLOR_TYPE_RGB
    int bitDepth = 8;
    bool interlaced = false;
    // RGB triples.
    std::vector<uint8_t> palette;
    std::vector<uint8_t> transparency;
    double gamma = 0.0; // 0: no gamma chunk
    // Packed rows exactly as stored in the file, top row first.
    std::vector<uint8_t> rows;
    // Write only the signature and the header chunk, as a file cut short.
    bool headerOnly = false;
};

// Empty when libpng refused the description.
std::vector<uint8_t> MakePng(const PngFixture& fixture);

// `pixels` holds `components` bytes per pixel (1 grey, 3 RGB, 4 CMYK), top
// row first. Empty when libjpeg refused.
std::vector<uint8_t> MakeJpeg(int width, int height, int components, const std::vector<uint8_t>& pixels,
                              int quality = 100);
