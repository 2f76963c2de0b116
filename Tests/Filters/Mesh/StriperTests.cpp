/*
 * Checks the links that Adjacencies builds between triangles and the strips that Striper makes
 * from triangle lists. The adjacency tests compare each face's three links with values packed by
 * the Link helper. The striper tests fill a STRIPERCREATE, call Init and then Compute, and read
 * the result through the Strips helper, which cuts the flat index run into separate strips.
 * Compute depends on an Init that succeeded, so the tests assert each step before going on to the
 * next.
 */
#include "Runtime/Filters/Mesh/Adjacencies.h"
#include "Runtime/Filters/Mesh/Striper.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
typedef std::vector<std::uint32_t> Indices;

// The face number takes the low 30 bits and the edge number the top two, so Link(1, 2) is
// 0x80000001. A face number of 2^30 or more would run into the edge bits.
std::uint32_t Link(std::uint32_t face, std::uint32_t edge)
{
    return face | (edge << 30);
}

TEST(AdjTriangle, FindsEdgesAndOppositeVertices)
{
    // The edge numbers follow from the vertex places: edge 0 joins the first and second, edge 1
    // the first and third, edge 2 the second and third. The direction of the pair does not matter.
    // A pair that is no edge, including a vertex paired with itself, gives 255 and 0xFFFFFFFF.
    Torvu::AdjTriangle t = {{10, 20, 30}, {Torvu::kNoAdjacency, Torvu::kNoAdjacency, Torvu::kNoAdjacency}};
    const struct
    {
        std::uint32_t ref0, ref1;
        std::uint8_t edge;
        std::uint32_t opposite;
    } cases[] = {
        {10, 20, 0, 30}, {20, 10, 0, 30}, {10, 30, 1, 20},           {30, 10, 1, 20},
        {20, 30, 2, 10}, {30, 20, 2, 10}, {10, 40, 255, 0xFFFFFFFF}, {10, 10, 255, 0xFFFFFFFF},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.edge, t.FindEdge(c.ref0, c.ref1)) << c.ref0 << "," << c.ref1;
        EXPECT_EQ(c.opposite, t.OppositeVertex(c.ref0, c.ref1)) << c.ref0 << "," << c.ref1;
    }
}

TEST(Adjacencies, LinksNeighboursWithTheirSharedEdgeNumber)
{
    // Face 0's edge 2 (1, 2) is face 1's edge 1 (a, c) = (1, 2); face 1's
    // edge 2 (3, 2) is face 2's edge 0 (2, 3).
    const std::uint32_t tris[] = {0, 1, 2, 1, 3, 2, 2, 3, 4};
    Torvu::Adjacencies adj;
    // Init takes the 16-bit list first and the 32-bit list second, with null for the one not used.
    // The count is in faces, not indices.
    ASSERT_TRUE(adj.Init(nullptr, tris, 3));
    ASSERT_EQ(3u, adj.GetFaceCount());
    const Torvu::AdjTriangle* f = adj.GetFaces();
    const std::uint32_t none = Torvu::kNoAdjacency;

    EXPECT_EQ(0u, f[0].vertexRef[0]);
    EXPECT_EQ(1u, f[0].vertexRef[1]);
    EXPECT_EQ(2u, f[0].vertexRef[2]);
    EXPECT_EQ(none, f[0].link[0]);
    EXPECT_EQ(none, f[0].link[1]);
    // A link names the neighbour and also which of the neighbour's edges is shared, so a walk can
    // go on from there without searching. The entry in face 1 points back with Link(0, 2).
    EXPECT_EQ(Link(1, 1), f[0].link[2]);

    EXPECT_EQ(none, f[1].link[0]);
    EXPECT_EQ(Link(0, 2), f[1].link[1]);
    EXPECT_EQ(Link(2, 0), f[1].link[2]);

    EXPECT_EQ(Link(1, 2), f[2].link[0]);
    EXPECT_EQ(none, f[2].link[1]);
    EXPECT_EQ(none, f[2].link[2]);

    EXPECT_EQ(1u, Torvu::AdjacentFace(f[0].link[2]));
    EXPECT_EQ(1u, Torvu::AdjacentEdge(f[0].link[2]));

    // The same triangles as 16-bit indices give the same structure.
    const std::uint16_t tris16[] = {0, 1, 2, 1, 3, 2, 2, 3, 4};
    Torvu::Adjacencies adj16;
    ASSERT_TRUE(adj16.Init(tris16, nullptr, 3));
    for (int i = 0; i < 3; i++)
        for (int e = 0; e < 3; e++)
            EXPECT_EQ(f[i].link[e], adj16.GetFaces()[i].link[e]);
}

TEST(Adjacencies, KeepsTheFaceNumberInTheLowThirtyBits)
{
    // A strip of many faces: the last face's neighbour is a large face number
    // next to an edge number of 1 or 2.
    Indices tris;
    const std::uint32_t faceCount = 1000;
    for (std::uint32_t i = 0; i < faceCount; i++)
    {
        // Odd faces swap their first two vertices so that all faces wind the same way: face 0 is
        // (0, 1, 2) and face 1 is (2, 1, 3).
        if (i % 2 == 0)
            tris.insert(tris.end(), {i, i + 1, i + 2});
        else
            tris.insert(tris.end(), {i + 1, i, i + 2});
    }
    Torvu::Adjacencies adj;
    ASSERT_TRUE(adj.Init(nullptr, tris.data(), static_cast<int>(faceCount)));
    const Torvu::AdjTriangle* f = adj.GetFaces();
    for (std::uint32_t i = 0; i + 1 < faceCount; i++)
    {
        // Faces i and i + 1 share the edge (i + 1, i + 2).
        std::uint8_t edge = f[i].FindEdge(i + 1, i + 2);
        // The shared edge usually has a different number in each face: (1, 2) is edge 2 of face 0
        // but edge 0 of face 1, so f[0].link[2] must be Link(1, 0).
        std::uint8_t otherEdge = f[i + 1].FindEdge(i + 1, i + 2);
        ASSERT_NE(255, edge);
        EXPECT_EQ(Link(i + 1, otherEdge), f[i].link[edge]) << i;
        EXPECT_EQ(Link(i, edge), f[i + 1].link[otherEdge]) << i;
    }
}

TEST(Adjacencies, RefusesAnEdgeSharedByThreeFaces)
{
    // All three faces contain the edge (0, 1), and a link has room for just one neighbour. The
    // second Init also shows that a refused list does not spoil the object for a later one.
    const std::uint32_t tris[] = {0, 1, 2, 1, 0, 3, 4, 0, 1};
    Torvu::Adjacencies adj;
    EXPECT_FALSE(adj.Init(nullptr, tris, 3));
    // Two of them are fine.
    EXPECT_TRUE(adj.Init(nullptr, tris, 2));
}

TEST(Adjacencies, RefusesANegativeFaceCount)
{
    const std::uint32_t tris[] = {0, 1, 2};
    Torvu::Adjacencies adj;
    EXPECT_FALSE(adj.Init(nullptr, tris, -1));
}

TEST(Adjacencies, LinksADegenerateFaceToItself)
{
    // (0, 0, 1) has the edge (0, 1) twice: both copies meet in one run.
    const std::uint32_t tris[] = {0, 0, 1};
    Torvu::Adjacencies adj;
    ASSERT_TRUE(adj.Init(nullptr, tris, 1));
    // Edge 0 is (0, 0) and stays unlinked. Edges 1 and 2 are both (0, 1), yet only link 1 is set,
    // and it names edge 1 of the same face.
    EXPECT_EQ(Torvu::kNoAdjacency, adj.GetFaces()[0].link[0]);
    EXPECT_EQ(Link(0, 1), adj.GetFaces()[0].link[1]);
    EXPECT_EQ(Torvu::kNoAdjacency, adj.GetFaces()[0].link[2]);
}

// Copies each strip into its own vector, widened to 32 bits, so tests can compare both index sizes
// with the same expected values.
std::vector<std::vector<std::uint32_t>> Strips(const STRIPERRESULT& result)
{
    std::vector<std::vector<std::uint32_t>> strips;
    size_t offset = 0;
    for (std::uint32_t s = 0; s < result.stripCount; s++)
    {
        std::vector<std::uint32_t> strip;
        for (std::uint32_t k = 0; k < result.stripLengths[s]; k++)
        {
            // stripRuns is untyped, so shortIndices must pick the cast. The offset counts
            // elements, not bytes: with lengths 3 and 4 the second strip starts at element 3.
            if (result.shortIndices)
                strip.push_back(static_cast<const std::uint16_t*>(result.stripRuns)[offset + k]);
            else
                strip.push_back(static_cast<const std::uint32_t*>(result.stripRuns)[offset + k]);
        }
        offset += result.stripLengths[s];
        strips.push_back(strip);
    }
    return strips;
}

TEST(Striper, ComputesSeparateStripsWhenNotConnecting)
{
    // Faces 0 and 2 share the edge (1, 2) and face 1 stands alone. In the strip 6, 2, 1, 0 the
    // first window is face 2, and the second, at an odd position, is read as (1, 2, 0), which is
    // face 0 rotated.
    const std::uint32_t tris[] = {0, 1, 2, 3, 4, 5, 1, 6, 2};
    STRIPERCREATE create;
    create.faceCount = 3;
    create.faces32 = tris;
    create.oneSided = true;
    create.fewestNeighboursFirst = true;
    Striper striper;
    ASSERT_TRUE(striper.Init(create));
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_FALSE(result.shortIndices);
    // The lone triangle has no neighbour and comes first.
    EXPECT_EQ((std::vector<std::vector<std::uint32_t>>{{5, 3, 4}, {6, 2, 1, 0}}), Strips(result));
}

TEST(Striper, WritesSixteenBitStripsFromSixteenBitLists)
{
    // The pair's first real window, (3, 2, 1), lands at position 6. Without the extra 3 it would
    // sit at position 5, where windows are read with their first two swapped, and its winding
    // would flip.
    const std::uint16_t tris[] = {0, 1, 2, 1, 3, 2, 10, 11, 12};
    STRIPERCREATE create;
    create.faceCount = 3;
    create.faces16 = tris;
    create.shortIndices = true;
    create.oneSided = true;
    create.fewestNeighboursFirst = true;
    create.connectAllStrips = true;
    Striper striper;
    ASSERT_TRUE(striper.Init(create));
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_TRUE(result.shortIndices);
    // The lone triangle first, then the pair; the running length 5 is odd, so
    // the pair's first index is repeated.
    EXPECT_EQ((std::vector<std::vector<std::uint32_t>>{{12, 10, 11, 11, 3, 3, 3, 2, 1, 0}}), Strips(result));
}

TEST(Striper, TakesFacesInListOrderWithoutTheNeighbourOrder)
{
    const std::uint32_t tris[] = {0, 1, 2, 1, 3, 2, 10, 11, 12};
    STRIPERCREATE create;
    create.faceCount = 3;
    create.faces32 = tris;
    // The same triangles as in the test before, but with fewestNeighboursFirst left unset the pair
    // comes first because face 0 leads the list. With connectAllStrips unset too, the result stays
    // two strips.
    create.oneSided = true;
    Striper striper;
    ASSERT_TRUE(striper.Init(create));
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_EQ((std::vector<std::vector<std::uint32_t>>{{3, 2, 1, 0}, {12, 10, 11}}), Strips(result));
}

TEST(Striper, KeepsTheTrackedOrderWhenNotOneSided)
{
    // Without the winding fix the single triangle comes out as tracked:
    // start edge (a, b), turned round.
    const std::uint32_t tris[] = {0, 1, 2};
    STRIPERCREATE create;
    create.faceCount = 1;
    create.faces32 = tris;
    Striper striper;
    ASSERT_TRUE(striper.Init(create));
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_EQ((std::vector<std::vector<std::uint32_t>>{{2, 1, 0}}), Strips(result));
}

TEST(Striper, ComputeFailsWithoutASuccessfulInit)
{
    Striper striper;
    STRIPERRESULT result;
    EXPECT_FALSE(striper.Compute(result));

    // A refused Init must leave the striper as unusable as one never initialised; here the edge
    // (0, 1) has three faces.
    const std::uint32_t tris[] = {0, 1, 2, 1, 0, 3, 4, 0, 1};
    STRIPERCREATE create;
    create.faceCount = 3;
    create.faces32 = tris;
    EXPECT_FALSE(striper.Init(create));
    EXPECT_FALSE(striper.Compute(result));
}
} // namespace
