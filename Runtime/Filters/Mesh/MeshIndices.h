#pragma once

// Index checks and counts shared by the mesh's setters and its loader.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Filters/Mesh/Stripify.h"

// True when each of count indices (16 or 32 bits wide) is below limit. The
// indices are copied out one by one, so they need not be aligned.
inline bool IndicesBelow(const void* bytes, bool sixteenBit, size_t count, std::uint32_t limit)
{
    const std::uint8_t* at = static_cast<const std::uint8_t*>(bytes);
    for (size_t i = 0; i < count; i++)
    {
        std::uint32_t index;
        if (sixteenBit)
        {
            std::uint16_t narrow;
            std::memcpy(&narrow, at + i * 2, 2);
            index = narrow;
        }
        else
            std::memcpy(&index, at + i * 4, 4);
        if (index >= limit)
            return false;
    }
    return true;
}

// The triangles a submesh draws: a strip counts only its non-degenerate ones.
inline std::uint32_t SubMeshTriangleCount(const void* indices, bool sixteenBit, std::uint32_t indexCount, bool strip)
{
    if (!strip || indexCount == 0)
        return indexCount / 3;
    const int count = static_cast<int>(indexCount);
    if (sixteenBit)
        return static_cast<std::uint32_t>(CountTrianglesInStrip(static_cast<const std::uint16_t*>(indices), count));
    return static_cast<std::uint32_t>(CountTrianglesInStrip(static_cast<const std::uint32_t*>(indices), count));
}

// The vertices a triangle list reaches: its highest index plus one, or none
// when the list is empty.
inline std::int32_t ReferencedVertexCount(const std::vector<std::uint32_t>& indices)
{
    if (indices.empty())
        return 0;
    return static_cast<std::int32_t>(*std::max_element(indices.begin(), indices.end())) + 1;
}
