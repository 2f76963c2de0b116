/*
 * Works out, for a list of triangles, which triangle lies across each edge. Init copies the
 * indices through AddTriangle, which fills one face and three edge records per call;
 * CreateDatabase sorts the edges so that equal ones become neighbours, and UpdateLink writes each
 * pair into both faces. Init resets the state first, so an object can be reused. The edge records
 * are needed only until the links are made, while the faces stay until the next Init or
 * destruction.
 */
#include "Runtime/Filters/Mesh/Adjacencies.h"

#include "Runtime/Filters/Mesh/RadixSorter.h"

#include <cstddef>
#include <new>
#include <vector>

namespace Torvu
{
// Edges are numbered by vertex slots: 0 is (0,1), 1 is (0,2) and 2 is (1,2), the same numbers that
// index link. Direction is ignored, so in triangle (7,3,9) both (3,9) and (9,3) give 2; 255 means
// no such edge.
std::uint8_t AdjTriangle::FindEdge(std::uint32_t ref0, std::uint32_t ref1) const
{
    const std::uint32_t* v = vertexRef;
    if ((v[0] == ref0 && v[1] == ref1) || (v[0] == ref1 && v[1] == ref0))
        return 0;
    if ((v[0] == ref0 && v[2] == ref1) || (v[0] == ref1 && v[2] == ref0))
        return 1;
    if ((v[1] == ref0 && v[2] == ref1) || (v[1] == ref1 && v[2] == ref0))
        return 2;
    return 255;
}

// Matches edges as FindEdge does but returns the reference left over, or 0xFFFFFFFF when no edge
// matches.
std::uint32_t AdjTriangle::OppositeVertex(std::uint32_t ref0, std::uint32_t ref1) const
{
    const std::uint32_t* v = vertexRef;
    if ((v[0] == ref0 && v[1] == ref1) || (v[0] == ref1 && v[1] == ref0))
        return v[2];
    if ((v[0] == ref0 && v[2] == ref1) || (v[0] == ref1 && v[2] == ref0))
        return v[1];
    if ((v[1] == ref0 && v[2] == ref1) || (v[1] == ref1 && v[2] == ref0))
        return v[0];
    return 0xFFFFFFFF;
}

Adjacencies::Adjacencies()
    : m_NbEdges(0)
    , m_CurrentNbFaces(0)
    , m_Edges(nullptr)
    , m_NbFaces(0)
    , m_Faces(nullptr)
{
}

Adjacencies::~Adjacencies()
{
    delete[] m_Edges;
    delete[] m_Faces;
}

// The 16-bit indices win when both pointers are given. False means bad arguments, a failed
// allocation or a mesh that CreateDatabase rejects, in which case some links may already be
// written.
bool Adjacencies::Init(const std::uint16_t* faces16, const std::uint32_t* faces32, int faceCount)
{
    delete[] m_Edges;
    delete[] m_Faces;
    m_Edges = nullptr;
    m_Faces = nullptr;
    m_NbEdges = 0;
    m_CurrentNbFaces = 0;
    m_NbFaces = 0;

    // Links keep the face number in 30 bits.
    if (faceCount < 0 || static_cast<std::uint32_t>(faceCount) > 0x3FFFFFFF)
        return false;
    if (faceCount != 0 && faces16 == nullptr && faces32 == nullptr)
        return false;

    m_NbFaces = static_cast<std::uint32_t>(faceCount);
    m_Faces = new (std::nothrow) AdjTriangle[m_NbFaces];
    m_Edges = new (std::nothrow) AdjacencyEdge[static_cast<size_t>(m_NbFaces) * 3];
    if (m_Faces == nullptr || m_Edges == nullptr)
        return false;

    for (std::uint32_t i = 0; i < m_NbFaces; i++)
    {
        std::uint32_t ref0, ref1, ref2;
        if (faces16 != nullptr)
        {
            ref0 = faces16[i * 3 + 0];
            ref1 = faces16[i * 3 + 1];
            ref2 = faces16[i * 3 + 2];
        }
        else
        {
            ref0 = faces32[i * 3 + 0];
            ref1 = faces32[i * 3 + 1];
            ref2 = faces32[i * 3 + 2];
        }
        AddTriangle(ref0, ref1, ref2);
    }

    bool ok = CreateDatabase();
    delete[] m_Edges;
    m_Edges = nullptr;
    m_NbEdges = 0;
    return ok;
}

bool Adjacencies::AddTriangle(std::uint32_t ref0, std::uint32_t ref1, std::uint32_t ref2)
{
    AdjTriangle& face = m_Faces[m_CurrentNbFaces];
    face.vertexRef[0] = ref0;
    face.vertexRef[1] = ref1;
    face.vertexRef[2] = ref2;
    face.link[0] = kNoAdjacency;
    face.link[1] = kNoAdjacency;
    face.link[2] = kNoAdjacency;

    const std::uint32_t pairs[3][2] = {{ref0, ref1}, {ref0, ref2}, {ref1, ref2}};
    for (const auto& pair : pairs)
    {
        AdjacencyEdge& edge = m_Edges[m_NbEdges++];
        // Storing the smaller reference first gives an edge the same key whichever way each
        // triangle winds: (5,2) and (2,5) both become (2,5).
        edge.ref0 = pair[0] < pair[1] ? pair[0] : pair[1];
        edge.ref1 = pair[0] < pair[1] ? pair[1] : pair[0];
        edge.face = m_CurrentNbFaces;
    }
    m_CurrentNbFaces++;
    return true;
}

bool Adjacencies::CreateDatabase()
{
    // Without triangles there is no first sorted edge to read below.
    if (m_NbEdges == 0)
        return true;

    std::vector<std::uint32_t> keys(m_NbEdges);
    RadixSorter sorter;

    // Three stable passes: face, then smaller reference, then larger one, so
    // edges end up ordered by (larger, smaller, face).
    for (std::uint32_t i = 0; i < m_NbEdges; i++)
        keys[i] = m_Edges[i].face;
    sorter.Sort(keys.data(), m_NbEdges);
    for (std::uint32_t i = 0; i < m_NbEdges; i++)
        keys[i] = m_Edges[i].ref0;
    sorter.Sort(keys.data(), m_NbEdges);
    for (std::uint32_t i = 0; i < m_NbEdges; i++)
        keys[i] = m_Edges[i].ref1;
    sorter.Sort(keys.data(), m_NbEdges);

    const std::uint32_t* sorted = sorter.GetRanks();
    std::uint32_t lastRef0 = m_Edges[sorted[0]].ref0;
    std::uint32_t lastRef1 = m_Edges[sorted[0]].ref1;
    std::uint32_t runFaces[2];
    std::uint32_t runCount = 0;

    for (std::uint32_t i = 0; i < m_NbEdges; i++)
    {
        const AdjacencyEdge& edge = m_Edges[sorted[i]];
        if (edge.ref0 == lastRef0 && edge.ref1 == lastRef1)
        {
            // Only edges shared by at most two triangles are accepted.
            if (runCount == 2)
                return false;
            runFaces[runCount++] = edge.face;
        }
        else
        {
            // A run of one is a border edge, and its link stays kNoAdjacency.
            if (runCount == 2 && !UpdateLink(runFaces[0], runFaces[1], lastRef0, lastRef1))
                return false;
            runCount = 0;
            runFaces[runCount++] = edge.face;
            lastRef0 = edge.ref0;
            lastRef1 = edge.ref1;
        }
    }
    // The loop closes a run only on meeting a different edge, so the last run is linked here.
    if (runCount == 2 && !UpdateLink(runFaces[0], runFaces[1], lastRef0, lastRef1))
        return false;
    return true;
}

bool Adjacencies::UpdateLink(std::uint32_t firstFace, std::uint32_t secondFace, std::uint32_t ref0, std::uint32_t ref1)
{
    AdjTriangle& first = m_Faces[firstFace];
    AdjTriangle& second = m_Faces[secondFace];
    std::uint8_t firstEdge = first.FindEdge(ref0, ref1);
    std::uint8_t secondEdge = second.FindEdge(ref0, ref1);
    if (firstEdge == 255 || secondEdge == 255)
        return false;
    // The low 30 bits hold the neighbouring face and the top two its matching edge: face 5 across
    // its edge 2 is stored as 0x80000005. The 255 test above keeps the edge number within those
    // two bits.
    first.link[firstEdge] = secondFace | (static_cast<std::uint32_t>(secondEdge) << 30);
    second.link[secondEdge] = firstFace | (static_cast<std::uint32_t>(firstEdge) << 30);
    return true;
}
} // namespace Torvu
