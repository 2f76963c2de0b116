#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

// The oldest stored mesh layout, index data per level of detail, written
// with a type tree of its own so that reading it takes the upgrade. Header
// only, for the mesh tests and the serialized-file fuzzer's seeds.

struct OldFace
{
    static const char* GetTypeString() { return "Face"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(v1);
        TRANSFER(v2);
        TRANSFER(v3);
    }
    std::uint16_t v1 = 0, v2 = 1, v3 = 2;
};

struct OldMeshData
{
    static const char* GetTypeString() { return "MeshData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(faces);
        TRANSFER(strips);
        TRANSFER(triangleCount);
    }
    std::vector<OldFace> faces;
    std::vector<std::uint16_t> strips;
    // Stored but never believed: the reader counts the triangles itself.
    std::int32_t triangleCount = 99;
};

struct OldLOD
{
    static const char* GetTypeString() { return "LOD"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_MeshData);
    }
    std::vector<OldMeshData> m_MeshData;
};

struct OldMesh
{
    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Vertices);
        TRANSFER(m_LODData);
    }
    std::string m_Name = "old";
    std::vector<Vector3f> m_Vertices;
    std::vector<OldLOD> m_LODData;
};
