#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a PNG file back as 8-bit RGBA, rows top first; false when the file
// is not a readable PNG.
bool ReadPNGAsRGBA(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels);

// Writes 8-bit RGBA pixels, rows top first, as a PNG file; false when it
// could not be written.
bool WritePNGFromRGBA(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);
