#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

class AABB;

// One skinning job: where the bones are, how each vertex is bound to them,
// the source and destination vertex layouts and what to transform. Positions
// are the first 12 bytes of a vertex in both layouts.
struct SkinMeshInfo
{
    // The renderer transform's world-to-local matrix without scale.
    Matrix4x4f worldToLocal;
    // Each bone's local-to-world matrix (the caller's).
    Matrix4x4f* boneMatrices = nullptr;
    // Inverse bind pose per bone.
    const Matrix4x4f* bindPoses = nullptr;
    // 1 (one int32 index per vertex), 2 (BoneInfluence2) or 4 (BoneInfluence).
    std::int32_t bonesPerVertex = 0;
    const void* influences = nullptr;
    std::int32_t boneCount = 0;

    const std::uint8_t* inVertices = nullptr;
    std::uint8_t* outVertices = nullptr;
    std::int32_t inStride = 0;
    std::int32_t outStride = 0;
    // The block copied unchanged (whole 32-bit words only).
    std::int32_t copyOffset = 0;
    std::int32_t copySize = 0;
    // The normal (3 floats) and the tangent (direction and w).
    std::int32_t normalOffset = 0;
    std::int32_t tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    // The destination is the renderer's mapped vertex buffer, not scratch.
    bool writesVertexBuffer = false;
    // Receives the bounds of the skinned positions; null: none wanted.
    AABB* bounds = nullptr;
    std::int32_t vertexCount = 0;
    // The skinning matrices, filled while deforming.
    Matrix4x4f* palette = nullptr;
};

// Builds the palette (worldToLocal x bone x bind pose) and deforms the
// vertices with the variant chosen by bones per vertex, normals, tangents,
// bounds and the fixed layout (copy block at 24, 8 bytes). Every bone index
// of the influences must be below boneCount: the caller checks that.
void DeformSkinnedMesh(SkinMeshInfo info);
