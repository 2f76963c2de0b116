#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"

// The quad grid the mesh tests and benchmarks share. Header only, so that the
// benchmarks take it without the tests' support library.

// Two triangles per quad of a width x height grid of quads, all wound alike;
// vertex (x, y) is y * (width + 1) + x.
inline std::vector<std::uint32_t> GridTriangles(int width, int height)
{
    std::vector<std::uint32_t> triangles;
    triangles.reserve(static_cast<size_t>(width) * height * 6);
    for (int y = 0; y < height; y++)
    {
        for (int x = 0; x < width; x++)
        {
            const std::uint32_t a = y * (width + 1) + x, b = a + 1, c = a + (width + 1), d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    return triangles;
}

// A square grid of quadsPerSide x quadsPerSide quads on the y = 0 plane with
// small bumps, so that no two neighbouring normals are alike: a 64 x 64 grid
// has 65 x 65 vertices and 8192 triangles.
inline void FillGrid(Mesh& mesh, int quadsPerSide)
{
    const int side = quadsPerSide + 1;
    std::vector<Vector3f> vertices;
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++)
            vertices.push_back(
                Vector3f(static_cast<float>(x), 0.1f * static_cast<float>((x * y) % 5), static_cast<float>(y)));
    const std::vector<std::uint32_t> triangles = GridTriangles(quadsPerSide, quadsPerSide);
    mesh.SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
    mesh.SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
}
