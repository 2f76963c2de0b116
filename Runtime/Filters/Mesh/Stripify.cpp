/*
 * Converts between triangle lists and triangle strips, and counts the triangles a strip draws. On
 * the way to a strip, a local Striper does the work, and its result is copied out before the
 * striper, which owns that memory, is destroyed. On the way back, and for counting, a window of
 * three indices slides along the strip. One template body serves both index widths in each case.
 */
#include "Runtime/Filters/Mesh/Stripify.h"

#include "Runtime/Filters/Mesh/Striper.h"

#include <cstddef>
#include <new>

bool Stripify(const std::uint32_t* tris, int count, std::vector<std::uint32_t>& outStrip)
{
    if (count < 0 || (tris == nullptr && count >= 3))
        return false;

    STRIPERCREATE create;
    // Leftover indices are dropped: 7 indices give 2 faces.
    create.faceCount = static_cast<std::uint32_t>(count / 3);
    create.faces32 = tris;
    // Must stay false, because the result is read below as 32-bit indices.
    create.shortIndices = false;
    create.oneSided = true;
    create.fewestNeighboursFirst = true;
    create.connectAllStrips = true;

    Striper striper;
    if (!striper.Init(create))
        return false;
    STRIPERRESULT result;
    if (!striper.Compute(result))
        return false;
    // Zero strips are refused as well as several.
    if (result.stripCount != 1)
        return false;

    const std::uint32_t* strip = static_cast<const std::uint32_t*>(result.stripRuns);
    try
    {
        // Exactly the strip's length of storage.
        std::vector<std::uint32_t>(strip, strip + result.stripLengths[0]).swap(outStrip);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    return true;
}

namespace
{
template<typename Index>
void DestripifyImpl(const Index* strip, int count, std::vector<std::uint32_t>& outTriangles)
{
    if (strip == nullptr || count <= 0)
        return;
    // An upper bound: a strip of n indices holds at most n - 2 triangles. The cast keeps the
    // multiplication out of int range limits.
    outTriangles.reserve(outTriangles.size() + 3 * static_cast<size_t>(count));
    // The strip 0 1 2 3 gives 0 1 2, then 2 1 3. Skipped degenerate triangles still advance i, so
    // they count towards the parity.
    for (int i = 0; i + 2 < count; i++)
    {
        std::uint32_t a = strip[i];
        std::uint32_t b = strip[i + 1];
        std::uint32_t c = strip[i + 2];
        if (a == b || a == c || b == c)
            continue;
        // Odd positions are wound the other way round.
        if ((i & 1) == 0)
        {
            outTriangles.push_back(a);
            outTriangles.push_back(b);
        }
        else
        {
            outTriangles.push_back(b);
            outTriangles.push_back(a);
        }
        outTriangles.push_back(c);
    }
}

template<typename Index>
int CountTrianglesInStripImpl(const Index* strip, int count)
{
    if (strip == nullptr)
        return 0;
    int triangles = 0;
    for (int i = 0; i + 2 < count; i++)
    {
        Index a = strip[i];
        Index b = strip[i + 1];
        Index c = strip[i + 2];
        if (a != b && a != c && b != c)
            triangles++;
    }
    return triangles;
}
} // namespace

void Destripify(const std::uint16_t* strip, int count, std::vector<std::uint32_t>& outTriangles)
{
    DestripifyImpl(strip, count, outTriangles);
}

void Destripify(const std::uint32_t* strip, int count, std::vector<std::uint32_t>& outTriangles)
{
    DestripifyImpl(strip, count, outTriangles);
}

int CountTrianglesInStrip(const std::uint16_t* strip, int count)
{
    return CountTrianglesInStripImpl(strip, count);
}

int CountTrianglesInStrip(const std::uint32_t* strip, int count)
{
    return CountTrianglesInStripImpl(strip, count);
}
