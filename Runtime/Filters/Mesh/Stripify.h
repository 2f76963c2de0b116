#pragma once

#include <cstdint>
#include <vector>

// Turns an indexed triangle list (three indices per triangle) into one
// triangle strip, joining the strips found with degenerate triangles.
// Returns false, leaving outStrip alone, when the triangles do not make a
// single strip.
bool Stripify(const std::uint32_t* tris, int count, std::vector<std::uint32_t>& outStrip);

// Appends the triangles of a strip to outTriangles as a list, three indices
// each, keeping the winding of odd positions and skipping degenerate ones.
void Destripify(const std::uint16_t* strip, int count, std::vector<std::uint32_t>& outTriangles);
void Destripify(const std::uint32_t* strip, int count, std::vector<std::uint32_t>& outTriangles);

// The number of triangles a strip draws, degenerate ones left out.
int CountTrianglesInStrip(const std::uint16_t* strip, int count);
int CountTrianglesInStrip(const std::uint32_t* strip, int count);
