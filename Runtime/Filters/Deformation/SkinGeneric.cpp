// CPU skinning: builds the bone palette and runs one of the compiled loops.
//
// Every decision that holds for the whole mesh (bones per vertex, normals,
// tangents, bounds, the common vertex layout) is a template argument, so the
// per-vertex loops carry no branches on them.

#include "Runtime/Filters/Deformation/SkinGeneric.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The palette stays on the stack while it is smaller than this (31 bones).
const int kMaxStackPaletteBytes = 2000;
const int kMaxStackPaletteBones = (kMaxStackPaletteBytes - 1) / int(sizeof(Matrix4x4f));
static_assert(kMaxStackPaletteBones == 31, "a palette of 31 bones fits the stack budget, 32 do not");

// The common layout: position, normal, then one 8-byte attribute.
const int kFixedNormalOffset = 12;
const int kFixedCopyOffset = 24;
const int kFixedCopySize = 8;

// Vertex data is strided bytes: load and store through memcpy so that any
// stride the caller hands in stays well-defined.
inline Vector3f LoadVector3(const std::uint8_t* p)
{
    float v[3];
    std::memcpy(v, p, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

inline void StoreVector3(std::uint8_t* p, const Vector3f& value)
{
    const float v[3] = {value.x, value.y, value.z};
    std::memcpy(p, v, sizeof(v));
}

inline float LoadFloat(const std::uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void StoreFloat(std::uint8_t* p, float value)
{
    std::memcpy(p, &value, sizeof(value));
}

inline void CopyWords(const std::uint8_t* in, std::uint8_t* out, int words)
{
    for (int i = 0; i < words; ++i)
    {
        std::uint32_t w;
        std::memcpy(&w, in + i * 4, 4);
        std::memcpy(out + i * 4, &w, 4);
    }
}

// m = the weighted sum of the influencing bones' palette matrices. Whole
// columns are summed, which the compiler turns into four-wide arithmetic; the
// bottom row of the result is never read.
template<int count>
inline void BlendMatrices(const Matrix4x4f* palette, const float* weight, const std::int32_t* index, Matrix4x4f& m)
{
    const float* first = palette[index[0]].m_Data;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = first[i] * weight[0];
    for (int k = 1; k < count; ++k)
    {
        const float* other = palette[index[k]].m_Data;
        const float w = weight[k];
        for (int i = 0; i < 16; ++i)
            m.m_Data[i] += other[i] * w;
    }
}

// Size of one influence record for the bone count.
template<int bonesPerVertex>
struct InfluenceRecord;
template<>
struct InfluenceRecord<1>
{
    typedef std::int32_t Type;
};
template<>
struct InfluenceRecord<2>
{
    typedef BoneInfluence2 Type;
};
template<>
struct InfluenceRecord<4>
{
    typedef BoneInfluence Type;
};

// One vertex of the full loop, in the order position, normal, copied block,
// tangent.
template<bool bounds, bool normals, bool tangents, bool fixedLayout>
inline void SkinVertex(const Matrix4x4f& m, const std::uint8_t* in, std::uint8_t* out, int normalOffset,
                       int tangentOffset, int copyOffset, int copyWords, MinMaxAABB* aabb)
{
    const Vector3f position = m.MultiplyPoint3(LoadVector3(in));
    StoreVector3(out, position);

    if constexpr (normals)
    {
        const Vector3f normal = m.MultiplyVector3(LoadVector3(in + normalOffset));
        StoreVector3(out + normalOffset, NormalizeFast(normal));
    }

    if constexpr (fixedLayout)
        CopyWords(in + kFixedCopyOffset, out + kFixedCopyOffset, 2);
    else
        CopyWords(in + copyOffset, out + copyOffset, copyWords);

    if constexpr (tangents)
    {
        const Vector3f tangent = m.MultiplyVector3(LoadVector3(in + tangentOffset));
        const float handedness = LoadFloat(in + tangentOffset + 12);
        StoreVector3(out + tangentOffset, NormalizeFast(tangent));
        StoreFloat(out + tangentOffset + 12, handedness);
    }

    if constexpr (bounds)
        aabb->Encapsulate(position);
}
} // namespace

// Blends the palette matrices per vertex and transforms each attribute once.
template<int transformInstruction, bool bounds, int bonesPerVertex, bool normals, bool tangents, bool fixedLayout>
void SkinGeneric(SkinMeshInfo& info, MinMaxAABB* aabb)
{
    static_assert(transformInstruction == 1, "only the blended-matrix transform is built");
    static_assert(bonesPerVertex == 1 || bonesPerVertex == 2 || bonesPerVertex == 4, "1, 2 or 4 bones per vertex");
    typedef typename InfluenceRecord<bonesPerVertex>::Type Record;

    const Matrix4x4f* palette = info.palette;
    const Record* influence = static_cast<const Record*>(info.influences);
    const std::uint8_t* in = info.inVertices;
    std::uint8_t* out = info.outVertices;
    const int inStride = info.inStride;
    const int outStride = info.outStride;
    const int normalOffset = fixedLayout ? kFixedNormalOffset : info.normalOffset;
    const int tangentOffset = info.tangentOffset;
    const int copyOffset = info.copyOffset;
    const int copyWords = info.copySize / 4;
    const int count = info.vertexCount;

    Matrix4x4f blended;
    for (int v = 0; v < count; ++v)
    {
        if constexpr (bonesPerVertex == 1)
        {
            // One bone: the weight is implied.
            SkinVertex<bounds, normals, tangents, fixedLayout>(palette[*influence], in, out, normalOffset,
                                                               tangentOffset, copyOffset, copyWords, aabb);
        }
        else
        {
            BlendMatrices<bonesPerVertex>(palette, influence->weight, influence->boneIndex, blended);
            SkinVertex<bounds, normals, tangents, fixedLayout>(blended, in, out, normalOffset, tangentOffset,
                                                               copyOffset, copyWords, aabb);
        }
        in += inStride;
        out += outStride;
        ++influence;
    }
}

// Positions only: each bone transforms the position and the results are
// weighted, which is cheaper than blending matrices for one attribute.
template<int transformInstruction, bool bounds, int bonesPerVertex, bool normals, bool tangents, bool fixedLayout>
void SkinGenericBlendVertex(SkinMeshInfo& info, MinMaxAABB* aabb)
{
    static_assert(transformInstruction == 1, "only the blended-matrix transform is built");
    static_assert(!normals && !tangents && !fixedLayout, "the position-only loop transforms positions alone");
    static_assert(bonesPerVertex == 1 || bonesPerVertex == 2 || bonesPerVertex == 4, "1, 2 or 4 bones per vertex");
    typedef typename InfluenceRecord<bonesPerVertex>::Type Record;

    const Matrix4x4f* palette = info.palette;
    const Record* influence = static_cast<const Record*>(info.influences);
    const std::uint8_t* in = info.inVertices;
    std::uint8_t* out = info.outVertices;
    const int inStride = info.inStride;
    const int outStride = info.outStride;
    const int copyOffset = info.copyOffset;
    const int copyWords = info.copySize / 4;
    const int count = info.vertexCount;

    for (int v = 0; v < count; ++v)
    {
        const Vector3f source = LoadVector3(in);
        Vector3f position;
        if constexpr (bonesPerVertex == 1)
        {
            position = palette[*influence].MultiplyPoint3(source);
        }
        else
        {
            position = palette[influence->boneIndex[0]].MultiplyPoint3(source) * influence->weight[0];
            for (int k = 1; k < bonesPerVertex; ++k)
                position += palette[influence->boneIndex[k]].MultiplyPoint3(source) * influence->weight[k];
        }
        StoreVector3(out, position);
        CopyWords(in + copyOffset, out + copyOffset, copyWords);

        if constexpr (bounds)
            aabb->Encapsulate(position);

        in += inStride;
        out += outStride;
        ++influence;
    }
}

namespace
{
typedef void (*SkinFunction)(SkinMeshInfo&, MinMaxAABB*);

// Column order of the table: bones per vertex 4, 2, 1.
template<bool bounds, bool normals, bool tangents, bool fixedLayout>
struct SkinRow
{
    static constexpr SkinFunction functions[3] = {
        &SkinGeneric<1, bounds, 4, normals, tangents, fixedLayout>,
        &SkinGeneric<1, bounds, 2, normals, tangents, fixedLayout>,
        &SkinGeneric<1, bounds, 1, normals, tangents, fixedLayout>,
    };
};

template<bool bounds>
struct BlendVertexRow
{
    static constexpr SkinFunction functions[3] = {
        &SkinGenericBlendVertex<1, bounds, 4, false, false, false>,
        &SkinGenericBlendVertex<1, bounds, 2, false, false, false>,
        &SkinGenericBlendVertex<1, bounds, 1, false, false, false>,
    };
};

int BoneColumn(int bonesPerVertex)
{
    switch (bonesPerVertex)
    {
    case 4: return 0;
    case 2: return 1;
    case 1: return 2;
    default: return -1;
    }
}

template<bool bounds>
SkinFunction ChooseSkinFunction(const SkinMeshInfo& info, int column)
{
    if (!info.skinNormals)
        return BlendVertexRow<bounds>::functions[column];
    // The fixed loop writes the normal at byte 12 whatever normalOffset says,
    // so it is only taken when the layout really is the common one.
    const bool fixed = info.copyOffset == kFixedCopyOffset && info.copySize == kFixedCopySize &&
                       info.normalOffset == kFixedNormalOffset;
    if (info.skinTangents)
        return fixed ? SkinRow<bounds, true, true, true>::functions[column]
                     : SkinRow<bounds, true, true, false>::functions[column];
    return fixed ? SkinRow<bounds, true, false, true>::functions[column]
                 : SkinRow<bounds, true, false, false>::functions[column];
}
} // namespace

void DeformSkinnedMesh(SkinMeshInfo info)
{
    const int column = BoneColumn(info.bonesPerVertex);
    if (column < 0)
    {
        ErrorString("Skinning supports only 1, 2 or 4 bones per vertex.");
        return;
    }
    const int boneCount = info.boneCount > 0 ? info.boneCount : 0;

    // Stack storage for small skeletons: the palette is built every update.
    alignas(Matrix4x4f) unsigned char stackStorage[kMaxStackPaletteBones * sizeof(Matrix4x4f)];
    std::unique_ptr<Matrix4x4f[]> heapPalette;
    Matrix4x4f* palette;
    if (boneCount <= kMaxStackPaletteBones)
    {
        palette = reinterpret_cast<Matrix4x4f*>(stackStorage);
        for (int i = 0; i < boneCount; ++i)
            new (&palette[i]) Matrix4x4f;
    }
    else
    {
        heapPalette.reset(new Matrix4x4f[boneCount]);
        palette = heapPalette.get();
    }

    for (int i = 0; i < boneCount; ++i)
    {
        Matrix4x4f toLocal;
        MultiplyMatrices4x4(info.worldToLocal.m_Data, info.boneMatrices[i].m_Data, toLocal.m_Data);
        MultiplyMatrices4x4(toLocal.m_Data, info.bindPoses[i].m_Data, palette[i].m_Data);
    }
    info.palette = palette;

    MinMaxAABB accumulator(Vector3f::infinityVec, -Vector3f::infinityVec);
    if (info.bounds != nullptr)
    {
        ChooseSkinFunction<true>(info, column)(info, &accumulator);
        // No vertex: an empty box at the origin, not infinities.
        if (accumulator.IsValid())
            info.bounds->FromMinMaxAABB(accumulator);
        else
            info.bounds->SetCenterAndExtent(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    }
    else
    {
        ChooseSkinFunction<false>(info, column)(info, nullptr);
    }
    info.palette = nullptr;
}
