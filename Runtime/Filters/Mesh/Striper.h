#pragma once

#include "Runtime/Filters/Mesh/Adjacencies.h"

#include <cstdint>

class CustomArray;

struct STRIPERCREATE
{
    std::uint32_t faceCount = 0;
    // One of the two triangle lists; the 16-bit one is used when given.
    const std::uint32_t* faces32 = nullptr;
    const std::uint16_t* faces16 = nullptr;
    // Strip indices come out 16-bit instead of 32-bit.
    bool shortIndices = false;
    // Every triangle of the strips keeps the winding it has in the list.
    bool oneSided = false;
    // Strips start from the faces with the fewest neighbours.
    bool fewestNeighboursFirst = false;
    // All strips are joined into one with degenerate triangles.
    bool connectAllStrips = false;
};

struct STRIPERRESULT
{
    std::uint32_t stripCount = 0;
    // stripCount lengths, then the indices of all strips back to back
    // (std::uint16_t or std::uint32_t as asked). Owned by the striper and
    // valid until its next Init or its destruction.
    const std::uint32_t* stripLengths = nullptr;
    const void* stripRuns = nullptr;
    bool shortIndices = false;
};

// Greedy stripifier over the triangle adjacency graph: from each unused face
// it tries the three start edges, grows each candidate forwards and then
// backwards, and keeps the longest.
class Striper
{
public:
    Striper();
    ~Striper();
    Striper(const Striper&) = delete;
    Striper& operator=(const Striper&) = delete;

    // False when the triangles have an edge shared by three or more of them.
    bool Init(const STRIPERCREATE& create);
    // False when Init has not succeeded or memory runs out.
    bool Compute(STRIPERRESULT& result);

private:
    // Frees what Compute builds, keeping the adjacencies Init built.
    void FreeComputed();
    void FreeResults();
    void FreeScratch();
    std::uint32_t ComputeBestStrip(std::uint32_t face);
    std::uint32_t TrackStrip(std::uint32_t face, std::uint32_t oldest, std::uint32_t middle, std::uint32_t* strip,
                             std::uint32_t* faces);
    bool ConnectAllStrips(STRIPERRESULT& result);

    Torvu::Adjacencies* m_Adj;
    bool* m_Used;
    CustomArray* m_StripLengths;
    CustomArray* m_StripRuns;
    CustomArray* m_SingleStrip;
    std::uint32_t m_TotalLength;

    // Scratch of ComputeBestStrip: three candidates' strips and faces.
    std::uint32_t* m_CandidateStrips[3];
    std::uint32_t* m_CandidateFaces[3];

    bool m_ShortIndices;
    bool m_OneSided;
    bool m_FewestNeighboursFirst;
    bool m_ConnectAllStrips;
};
