/*
 * Checks the conversion of triangle lists to a single strip and back, and the counting of a
 * strip's triangles. The main tool is a round trip: Stripify makes the strip, Destripify unpacks
 * it, and both lists are compared after CanonicalTriangles has removed differences of triangle
 * order and starting vertex, which stripping may change. Winding survives that step and so is
 * still compared. Destripify appends to its output, so each round trip begins with an empty list.
 */
#include "Runtime/Filters/Mesh/Stripify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "Fixtures/Mesh/GridMesh.h"

namespace
{
typedef std::vector<std::uint32_t> Indices;

// A triangle rotated so its smallest index comes first: keeps the winding,
// forgets where the triangle started.
std::array<std::uint32_t, 3> Canonical(std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // Only rotations are used, never a swap: (4, 2, 3) becomes (2, 3, 4), while the reversed (4,
    // 3, 2) becomes (2, 4, 3) and stays different. When the smallest index occurs twice neither
    // test holds, and the triangle is returned as given.
    if (b < a && b < c)
        return {b, c, a};
    if (c < a && c < b)
        return {c, a, b};
    return {a, b, c};
}

std::vector<std::array<std::uint32_t, 3>> CanonicalTriangles(const Indices& list)
{
    std::vector<std::array<std::uint32_t, 3>> out;
    // Writing the bound as i + 2 keeps a list of fewer than two indices from wrapping the unsigned
    // size, and it skips a partial triangle at the end.
    for (size_t i = 0; i + 2 < list.size(); i += 3)
        out.push_back(Canonical(list[i], list[i + 1], list[i + 2]));
    // Sorting makes the order of triangles irrelevant but keeps duplicates, so a lost or doubled
    // triangle still shows.
    std::sort(out.begin(), out.end());
    return out;
}

// A closed surface: a latitude/longitude sphere with fans at the poles.
Indices Sphere(int rings, int segments)
{
    Indices tris;
    const std::uint32_t north = 0;
    // Vertex 0 is the north pole, then come rings - 1 rings of segments vertices each, then the
    // south pole. For Sphere(9, 13) the south pole is 1 + 8 * 13 = 105.
    const std::uint32_t south = 1 + (rings - 1) * segments;
    // The remainder closes each ring: with 13 segments, s = 13 gives the same vertex as s = 0.
    auto ring = [&](int r, int s) { return static_cast<std::uint32_t>(1 + r * segments + (s % segments)); };
    for (int s = 0; s < segments; s++)
        tris.insert(tris.end(), {north, ring(0, s + 1), ring(0, s)});
    // The last ring has number rings - 2, so r stops one before it, as each band also uses ring r
    // + 1.
    for (int r = 0; r + 1 < rings - 1; r++)
    {
        for (int s = 0; s < segments; s++)
        {
            // The two triangles of a quad run along their common diagonal in opposite directions,
            // which gives them the same winding. The fans at the poles are ordered to agree with
            // this.
            tris.insert(tris.end(), {ring(r, s), ring(r, s + 1), ring(r + 1, s)});
            tris.insert(tris.end(), {ring(r + 1, s), ring(r, s + 1), ring(r + 1, s + 1)});
        }
    }
    for (int s = 0; s < segments; s++)
        tris.insert(tris.end(), {south, ring(rings - 2, s), ring(rings - 2, s + 1)});
    return tris;
}

struct StripCase
{
    const char* name;
    Indices triangles;
    Indices strip;
};

TEST(Stripify, GivesTheKnownStrips)
{
    // In the strip 2, 0, 1, 1, 5, 5, 5, 3, 4 the first 1 and 5 after the triangle form the join,
    // and one further 5 moves the window (5, 3, 4) to position 6. An even position keeps its
    // winding.
    const StripCase cases[] = {
        {"one triangle keeps its winding", {0, 1, 2}, {2, 0, 1}},
        {"two triangles sharing an edge", {0, 1, 2, 1, 3, 2}, {3, 2, 1, 0}},
        {"separate triangles joined by degenerates", {0, 1, 2, 3, 4, 5}, {2, 0, 1, 1, 5, 5, 5, 3, 4}},
        {"three in a row, turned round for the winding", {0, 1, 2, 1, 3, 2, 2, 3, 4}, {0, 1, 2, 3, 4}},
        {"a row of two quads", GridTriangles(2, 1), {5, 2, 4, 1, 3, 0}},
        // The best strip starts at an odd position: turned round and its
        // first index repeated.
        {"a column of two quads", GridTriangles(1, 2), {5, 5, 4, 3, 2, 1, 0}},
        // The degenerate links leave the second strip at an odd position; it
        // starts with a repeated index, which is dropped to keep the winding.
        {"two columns of three quads",
         GridTriangles(2, 3),
         {10, 10, 9, 7, 6, 4, 3, 1, 0, 0, 1, 1, 2, 4, 5, 7, 8, 10, 11}},
    };
    for (const StripCase& c : cases)
    {
        Indices strip;
        ASSERT_TRUE(Stripify(c.triangles.data(), static_cast<int>(c.triangles.size()), strip)) << c.name;
        EXPECT_EQ(c.strip, strip) << c.name;
        // The output must come back with no spare capacity.
        EXPECT_EQ(strip.size(), strip.capacity()) << c.name;

        // Every triangle comes back with the winding it had.
        Indices list;
        Destripify(strip.data(), static_cast<int>(strip.size()), list);
        EXPECT_EQ(CanonicalTriangles(c.triangles), CanonicalTriangles(list)) << c.name;
    }
}

TEST(Stripify, ReplacesWhatTheOutputHeld)
{
    const Indices tris = {0, 1, 2};
    Indices strip = {9, 9, 9, 9, 9, 9, 9, 9};
    ASSERT_TRUE(Stripify(tris.data(), 3, strip));
    EXPECT_EQ((Indices{2, 0, 1}), strip);
    // The vector held eight indices before, so a capacity of 3 shows that the old storage is not
    // kept.
    EXPECT_EQ(3u, strip.capacity());
}

TEST(Stripify, FailsAndLeavesTheOutputAloneForAnEdgeOfThreeTriangles)
{
    // Edge (0, 1) is shared by three triangles.
    const Indices tris = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    Indices strip = {7, 8};
    EXPECT_FALSE(Stripify(tris.data(), static_cast<int>(tris.size()), strip));
    EXPECT_EQ((Indices{7, 8}), strip);

    // The same edge in a larger, otherwise sound mesh.
    Indices grid = GridTriangles(3, 3);
    grid.insert(grid.end(), {5, 6, 100});
    EXPECT_FALSE(Stripify(grid.data(), static_cast<int>(grid.size()), strip));
    EXPECT_EQ((Indices{7, 8}), strip);
}

TEST(Stripify, FailsForANegativeCountOrMissingTriangles)
{
    Indices strip = {7};
    const Indices tris = {0, 1, 2};
    // A negative count, or a null list with a count above zero, is refused before the output is
    // touched. A null list with a count of 0 is a success instead and empties the output, as the
    // next test shows.
    EXPECT_FALSE(Stripify(tris.data(), -3, strip));
    EXPECT_FALSE(Stripify(nullptr, 3, strip));
    EXPECT_EQ((Indices{7}), strip);
}

TEST(Stripify, AnEmptyListIsAnEmptyStrip)
{
    Indices strip = {7};
    EXPECT_TRUE(Stripify(nullptr, 0, strip));
    EXPECT_TRUE(strip.empty());
}

TEST(Stripify, IgnoresIndicesBeyondTheLastWholeTriangle)
{
    // Eight indices make two whole triangles; the trailing 3, 4 take no part.
    const Indices tris = {0, 1, 2, 1, 3, 2, 3, 4};
    Indices strip;
    ASSERT_TRUE(Stripify(tris.data(), static_cast<int>(tris.size()), strip));
    EXPECT_EQ((Indices{3, 2, 1, 0}), strip);
}

TEST(Stripify, KeepsEveryTriangleAndItsWindingOnLargerMeshes)
{
    const struct
    {
        const char* name;
        Indices triangles;
    } meshes[] = {
        {"grid 1x1", GridTriangles(1, 1)},
        {"grid 2x2", GridTriangles(2, 2)},
        {"grid 7x3", GridTriangles(7, 3)},
        {"grid 16x16", GridTriangles(16, 16)},
        {"sphere", Sphere(9, 13)},
        {"grid and sphere",
         []
         {
             Indices both = GridTriangles(5, 4);
             Indices sphere = Sphere(6, 7);
             // Shifting the sphere's indices keeps it from sharing vertices with the grid, so the
             // strip has to join two unconnected pieces.
             for (std::uint32_t& i : sphere)
                 i += 1000;
             both.insert(both.end(), sphere.begin(), sphere.end());
             return both;
         }()},
    };
    for (const auto& mesh : meshes)
    {
        Indices strip;
        ASSERT_TRUE(Stripify(mesh.triangles.data(), static_cast<int>(mesh.triangles.size()), strip)) << mesh.name;
        // The degenerate windows that join pieces must not be counted, so the number equals that
        // of the input triangles.
        EXPECT_EQ(static_cast<int>(mesh.triangles.size() / 3),
                  CountTrianglesInStrip(strip.data(), static_cast<int>(strip.size())))
            << mesh.name;
        Indices list;
        Destripify(strip.data(), static_cast<int>(strip.size()), list);
        EXPECT_EQ(CanonicalTriangles(mesh.triangles), CanonicalTriangles(list)) << mesh.name;
    }
}

TEST(Stripify, SurvivesHostileIndexLists)
{
    const struct
    {
        const char* name;
        Indices triangles;
    } cases[] = {
        {"all degenerate", {0, 0, 0, 1, 1, 1, 2, 2, 2}},
        {"two equal indices", {0, 0, 1, 1, 2, 2, 2, 3, 3}},
        {"repeated triangle", {0, 1, 2, 0, 1, 2}},
        {"repeated triangle reversed", {0, 1, 2, 2, 1, 0}},
        {"degenerate beside a real one", {0, 1, 2, 1, 1, 2}},
        {"index at the sentinel value", {0xFFFFFFFF, 1, 2, 1, 0xFFFFFFFF, 3, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFFF}},
        {"non-manifold edge", {0, 1, 2, 0, 1, 3, 0, 1, 4}},
        {"one index short", {0, 1, 2, 3, 4}},
        {"mixed", {5, 5, 6, 6, 5, 5, 5, 6, 7, 7, 6, 5, 0, 1, 2, 2, 3, 0, 0, 3, 0}},
    };
    for (const auto& c : cases)
    {
        // The value 42 is a marker: after a failure it must still be the whole content of the
        // output.
        Indices strip = {42};
        bool ok = Stripify(c.triangles.data(), static_cast<int>(c.triangles.size()), strip);
        if (ok)
        {
            Indices list;
            Destripify(strip.data(), static_cast<int>(strip.size()), list);
            // Degenerate triangles may vanish on the way through the strip, so the list may come
            // back shorter, but nothing may be added.
            EXPECT_LE(list.size(), c.triangles.size()) << c.name;
        }
        else
        {
            EXPECT_EQ((Indices{42}), strip) << c.name;
        }
    }
}

TEST(Stripify, SurvivesRandomListsOverFewVertices)
{
    // Few vertices make repeated indices, degenerate and duplicate triangles
    // and crowded edges common.
    std::uint32_t state = 1;
    auto next = [&state](std::uint32_t range)
    {
        // Takes 15 bits from the upper half of the state and reduces them to 0 up to range - 1, so
        // range must not be 0. The fixed start value makes every run use the same lists.
        state = state * 214013u + 2531011u;
        return ((state >> 16) & 0x7FFF) % range;
    };
    int succeeded = 0;
    for (int round = 0; round < 3000; round++)
    {
        // The length runs from 0 to 39 and need not be a multiple of three; the vertex count runs
        // from 2 to 11.
        Indices tris(next(40));
        const std::uint32_t vertexCount = 2 + next(10);
        for (std::uint32_t& index : tris)
            index = next(vertexCount);
        Indices strip = {42};
        if (Stripify(tris.data(), static_cast<int>(tris.size()), strip))
        {
            succeeded++;
            Indices list;
            Destripify(strip.data(), static_cast<int>(strip.size()), list);
            // Only whole triangles can come back: from 38 indices at most 36.
            ASSERT_LE(list.size(), tris.size() - tris.size() % 3) << round;
        }
        else
        {
            ASSERT_EQ((Indices{42}), strip) << round;
        }
    }
    // Without this the test would also pass if Stripify refused every list.
    EXPECT_GT(succeeded, 0);
}

TEST(Destripify, TurnsStripsIntoListsKeepingTheWinding)
{
    // Each window of three indices is one triangle, and odd positions swap the first two to keep
    // the winding. Skipped windows still count as positions: in {0, 1, 0, 2} the window (0, 1, 0)
    // is dropped, and (1, 0, 2) at position 1 becomes (0, 1, 2).
    const struct
    {
        const char* name;
        Indices strip;
        Indices list;
    } cases[] = {
        {"odd positions swap their first two", {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {"degenerate windows are skipped", {0, 1, 1, 2}, {}},
        {"degenerate joins", {2, 0, 1, 1, 5, 5, 5, 3, 4}, {2, 0, 1, 5, 3, 4}},
        {"first and third equal", {0, 1, 0, 2}, {0, 1, 2}},
        {"empty", {}, {}},
        {"one index", {4}, {}},
        {"two indices", {4, 5}, {}},
    };
    for (const auto& c : cases)
    {
        Indices list;
        Destripify(c.strip.data(), static_cast<int>(c.strip.size()), list);
        EXPECT_EQ(c.list, list) << c.name;

        // The same strip in 16-bit form must unpack to the same 32-bit list.
        std::vector<std::uint16_t> strip16(c.strip.begin(), c.strip.end());
        Indices list16;
        Destripify(strip16.data(), static_cast<int>(strip16.size()), list16);
        EXPECT_EQ(c.list, list16) << c.name;
    }
}

TEST(Destripify, AppendsAfterWhatTheOutputHolds)
{
    const std::uint16_t strip[] = {0, 1, 2, 3};
    Indices list = {9, 9, 9};
    Destripify(strip, 4, list);
    EXPECT_EQ((Indices{9, 9, 9, 0, 1, 2, 2, 1, 3}), list);
    // Room is expected for three indices per strip index on top of the three already held, 15 in
    // all, though only six are added.
    EXPECT_GE(list.capacity(), 3u + 3u * 4u);
}

TEST(Destripify, WidensSixteenBitIndices)
{
    // Each value must widen without sign extension, and 65535 is an ordinary index here, not a
    // strip separator.
    const std::uint16_t strip[] = {65535, 65534, 1};
    Indices list;
    Destripify(strip, 3, list);
    EXPECT_EQ((Indices{65535, 65534, 1}), list);
}

TEST(Destripify, IgnoresNegativeCounts)
{
    const std::uint32_t strip[] = {0, 1, 2};
    Indices list;
    Destripify(strip, -5, list);
    EXPECT_TRUE(list.empty());
}

TEST(CountTrianglesInStrip, CountsTheNonDegeneratePositions)
{
    // A strip of n indices has n - 2 windows, and those with a repeated index are not counted: {0,
    // 1, 2, 2, 3, 4} has four, of which (1, 2, 2) and (2, 2, 3) drop out.
    const struct
    {
        Indices strip;
        int triangles;
    } cases[] = {
        {{0, 1, 2, 2, 3, 4}, 2}, {{}, 0},           {{0}, 0},          {{0, 1}, 0},
        {{0, 1, 2}, 1},          {{0, 1, 1, 2}, 0}, {{0, 1, 2, 3}, 2}, {{2, 0, 1, 1, 5, 5, 5, 3, 4}, 2},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.triangles, CountTrianglesInStrip(c.strip.data(), static_cast<int>(c.strip.size())));
        std::vector<std::uint16_t> strip16(c.strip.begin(), c.strip.end());
        EXPECT_EQ(c.triangles, CountTrianglesInStrip(strip16.data(), static_cast<int>(strip16.size())));
    }
    const std::uint32_t strip[] = {0, 1, 2};
    EXPECT_EQ(0, CountTrianglesInStrip(strip, -1));
}
} // namespace
