#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes 8-bit RGBA pixels, rows top first, as a PNG file (through a temp
// file renamed into place). False, with the reason logged, on failure.
bool WriteRGBAImageToPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels);

// Reads the current context's framebuffer (what the frame just drew, before
// it is presented) and writes it as a PNG file.
bool DumpFramebufferToPNG(const std::string& path, int width, int height);

// "<folder>/frame-000012.png" for frame 12.
std::string GetFrameDumpPath(const std::string& folder, int frame);
