#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"

// One index range of a mesh's shared index buffer.
struct SubMesh
{
    std::uint32_t firstByte = 0;     // byte offset in the index buffer
    std::uint32_t indexCount = 0;    // indices in the range
    std::uint32_t isTriStrip = 0;    // non-zero: one triangle strip (the setters store 2)
    std::uint32_t triangleCount = 0; // for a strip, the non-degenerate triangles
};

// Up to four bones per vertex.
struct BoneInfluence
{
    float weight[4] = {0, 0, 0, 0};
    std::int32_t boneIndex[4] = {0, 0, 0, 0};
};

// The two strongest bones, renormalised; built from BoneInfluence on demand.
struct BoneInfluence2
{
    float weight[2] = {0, 0};
    std::int32_t boneIndex[2] = {0, 0};
};

// Normal and tangent share one record per vertex, so the device reads both
// straight out of it with a 28-byte stride.
struct Tangent
{
    Vector3f normal;
    Vector3f tangent;
    float handedness;

    Tangent()
        : normal(0, 0, 0)
        , tangent(0, 0, 0)
        , handedness(0)
    {
    }
    Tangent(const Vector3f& n, const Vector3f& t, float h)
        : normal(n)
        , tangent(t)
        , handedness(h)
    {
    }
};

static_assert(sizeof(SubMesh) == 16, "SubMesh is stored as four words");
static_assert(sizeof(BoneInfluence) == 32, "BoneInfluence is stored as eight words");
static_assert(sizeof(BoneInfluence2) == 16, "the two-bone table is read by the skinning as 16-byte records");
static_assert(sizeof(Tangent) == 28, "normals and tangents are handed to the device with a 28-byte stride");

// Vertex channels as bits of a mask, in the device's channel order.
enum VertexChannelMask
{
    kVertexChannelPosition = 1 << 0,
    kVertexChannelNormal = 1 << 1,
    kVertexChannelColor = 1 << 2,
    kVertexChannelUV0 = 1 << 3,
    kVertexChannelUV1 = 1 << 4,
    kVertexChannelTangent = 1 << 5,
    kVertexChannelsAll = (1 << 6) - 1
};

template<>
struct SerializeTraits<SubMesh> : SerializeTraitsBase<SubMesh>
{
    static const char* GetTypeString(const void* = nullptr) { return "SubMesh"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 16; }

    template<class TransferFunction>
    static void Transfer(SubMesh& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.firstByte, "firstByte");
        transfer.Transfer(data.indexCount, "indexCount");
        transfer.Transfer(data.isTriStrip, "isTriStrip");
        transfer.Transfer(data.triangleCount, "triangleCount");
    }
};

template<>
struct SerializeTraits<BoneInfluence> : SerializeTraitsBase<BoneInfluence>
{
    static const char* GetTypeString(const void* = nullptr) { return "BoneInfluence"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 32; }

    template<class TransferFunction>
    static void Transfer(BoneInfluence& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.weight[0], "weight[0]");
        transfer.Transfer(data.weight[1], "weight[1]");
        transfer.Transfer(data.weight[2], "weight[2]");
        transfer.Transfer(data.weight[3], "weight[3]");
        transfer.Transfer(data.boneIndex[0], "boneIndex[0]");
        transfer.Transfer(data.boneIndex[1], "boneIndex[1]");
        transfer.Transfer(data.boneIndex[2], "boneIndex[2]");
        transfer.Transfer(data.boneIndex[3], "boneIndex[3]");
    }
};

template<>
struct SerializeTraits<Tangent> : SerializeTraitsBase<Tangent>
{
    static const char* GetTypeString(const void* = nullptr) { return "Tangent"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 28; }

    template<class TransferFunction>
    static void Transfer(Tangent& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.normal, "normal");
        transfer.Transfer(data.tangent, "tangent");
        transfer.Transfer(data.handedness, "handedness");
    }
};

// Bounds are stored as centre and extent.
template<>
struct SerializeTraits<AABB> : SerializeTraitsBase<AABB>
{
    static const char* GetTypeString(const void* = nullptr) { return "AABB"; }
    static bool MightContainPPtr() { return false; }
    static int MinimumByteSize() { return 24; }

    template<class TransferFunction>
    static void Transfer(AABB& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.m_Center, "m_Center");
        transfer.Transfer(data.m_Extent, "m_Extent");
    }
};
