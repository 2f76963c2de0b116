#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads a PNG file back as 8-bit RGBA, rows top first; false when the file
// is not a readable PNG.
bool ReadPNGAsRGBA(const std::string& path, int& width, int& height, std::vector<uint8_t>& pixels);
