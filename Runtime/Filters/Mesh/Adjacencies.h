#pragma once

#include <cstdint>

namespace Torvu
{
// No neighbour across an edge.
const std::uint32_t kNoAdjacency = 0xFFFFFFFF;

// Face number of a link (its low 30 bits) and the number of the shared edge
// inside the neighbour (its top 2 bits).
inline std::uint32_t AdjacentFace(std::uint32_t link)
{
    return link & 0x3FFFFFFF;
}
inline std::uint32_t AdjacentEdge(std::uint32_t link)
{
    return link >> 30;
}

// A triangle with one neighbour link per edge; edge 0 joins vertices 0 and 1,
// edge 1 vertices 0 and 2, edge 2 vertices 1 and 2.
struct AdjTriangle
{
    std::uint32_t vertexRef[3];
    std::uint32_t link[3];

    // 0, 1 or 2 for the edge joining the two references (either order), 255 when none.
    std::uint8_t FindEdge(std::uint32_t ref0, std::uint32_t ref1) const;
    // The vertex not on the edge joining the two references, 0xFFFFFFFF when they are no edge.
    std::uint32_t OppositeVertex(std::uint32_t ref0, std::uint32_t ref1) const;
};

struct AdjacencyEdge
{
    std::uint32_t ref0; // smaller vertex reference
    std::uint32_t ref1; // larger vertex reference
    std::uint32_t face;
};

// Triangle adjacency of an indexed triangle list where every edge joins at
// most two triangles.
class Adjacencies
{
public:
    Adjacencies();
    ~Adjacencies();
    Adjacencies(const Adjacencies&) = delete;
    Adjacencies& operator=(const Adjacencies&) = delete;

    // Reads faceCount triangles from faces16 when given, else from faces32.
    // False when an edge joins three or more triangles.
    bool Init(const std::uint16_t* faces16, const std::uint32_t* faces32, int faceCount);

    std::uint32_t GetFaceCount() const { return m_NbFaces; }
    const AdjTriangle* GetFaces() const { return m_Faces; }

private:
    bool AddTriangle(std::uint32_t ref0, std::uint32_t ref1, std::uint32_t ref2);
    bool CreateDatabase();
    bool UpdateLink(std::uint32_t firstFace, std::uint32_t secondFace, std::uint32_t ref0, std::uint32_t ref1);

    std::uint32_t m_NbEdges;
    std::uint32_t m_CurrentNbFaces;
    AdjacencyEdge* m_Edges;
    std::uint32_t m_NbFaces;
    AdjTriangle* m_Faces;
};
} // namespace Torvu
