#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"

class BaseRenderer;
class Camera;
class Shader;
class Transform;
struct SceneSlot;
namespace Torvu
{
class Material;
}
namespace Facetlang
{
class SubShader;
}

// One visible renderer and one of its materials: the sort keys only, so that
// sorting touches small records.
struct RenderObjectDataHot
{
    Torvu::Material* material;
    int32_t queue; // the material's render queue without the custom bit
    int materialIndex;
    float distance; // EvaluateObjectDepth
};

// What drawing needs of the same object record (same index).
struct RenderObjectDataCold
{
    Matrix4x4f worldToObject;
    Matrix4x4f objectToWorld;
    Vector3f objectSpaceCameraPos;
    ColorRGBAf color;     // "_Color", else white
    ColorRGBAf specColor; // "_SpecColor", else white
    SceneSlot* slot;
    Shader* shader; // the shader drawn with (possibly the replacement)
    int subShaderIndex;
    int lightRecordOffset; // byte offset of the SortableLights record
};

// One pass of one object record.
struct RenderPassData
{
    int objectIndex;
    // Bits 0-7 pass index, 8-15 pass kind, 16-18 accepted light texture
    // counts, 24 first pass of its object record.
    uint32_t packedPass;
};

namespace renderqueue
{
enum PassKind
{
    kPassKindNone = 0,
    kPassKindVertexLit = 1,
    kPassKindUnlit = 2,
    kPassKindPixelLit = 3
};

enum PackedPassBits
{
    kPackedPassIndexMask = 0xFF,
    kPackedKindShift = 8,
    kPackedLightTexCountShift = 16,
    kPackedLightTexCountMask = 0x7,
    kPackedFirstPassBit = 1 << 24
};

// The kind of pass a light mode gives an object with `pixelLights` pixel and
// `vertexLights` vertex lights; kPassKindNone when the pass is not drawn.
int GetPassKind(int lightMode, int pixelLights, int vertexLights);

inline uint32_t PackPass(int passIndex, int kind, int lightTexCounts, bool first)
{
    return (static_cast<uint32_t>(passIndex) & kPackedPassIndexMask) |
           ((static_cast<uint32_t>(kind) & 0xFFU) << kPackedKindShift) |
           ((static_cast<uint32_t>(lightTexCounts) & kPackedLightTexCountMask) << kPackedLightTexCountShift) |
           (first ? static_cast<uint32_t>(kPackedFirstPassBit) : 0U);
}
inline int GetPackedPassIndex(uint32_t packed)
{
    return static_cast<int>(packed & kPackedPassIndexMask);
}
inline int GetPackedKind(uint32_t packed)
{
    return static_cast<int>((packed >> kPackedKindShift) & 0xFFU);
}
inline int GetPackedLightTexCounts(uint32_t packed)
{
    return static_cast<int>((packed >> kPackedLightTexCountShift) & kPackedLightTexCountMask);
}
inline bool IsPackedFirstPass(uint32_t packed)
{
    return (packed & kPackedFirstPassBit) != 0;
}

// The slot being drawn or told it became visible; null otherwise.
extern SceneSlot* g_CurrentSlot;
// The renderer of g_CurrentSlot; null when no slot is current (or its
// renderer left the scene). Script and render-to-texture passes read it.
BaseRenderer* GetCurrentRenderer();
} // namespace renderqueue

// One per camera: turns the visible list into object and pass records, sorts
// them and draws them, with the render manager's camera renderables drawn at
// their queue positions.
class RetainedRenderQueue
{
public:
    typedef std::vector<RenderObjectDataHot> HotRecords;
    typedef std::vector<RenderObjectDataCold> ColdRecords;
    typedef std::vector<RenderPassData> PassRecords;

    // Queues from kDepthSortExemptFirst to kDepthSortExemptLast (opaque
    // geometry) are not sorted by distance.
    enum
    {
        kDepthSortExemptFirst = 1500,
        kDepthSortExemptLast = 2500,
        kInitialBlockSize = 8192,
        // Fewer pass records than this are sorted by comparison.
        kRadixSortMinCount = 64
    };

    // Whether a pass record goes before another: queue, distance (outside the
    // opaque range, back to front), first pass, material index, material,
    // pass index, object index.
    struct RenderObjectSorter
    {
        explicit RenderObjectSorter(const HotRecords& hot)
            : hot(&hot)
        {
        }
        bool operator()(const RenderPassData& a, const RenderPassData& b) const;
        const HotRecords* hot;
    };

    RetainedRenderQueue();
    RetainedRenderQueue(const RetainedRenderQueue&) = delete;
    RetainedRenderQueue& operator=(const RetainedRenderQueue&) = delete;

    // Perspective: minus the squared distance from the camera to the centre
    // of the slot's node bounds; orthographic: the centre's view-space z.
    // viewDepth: that z in both cases. The slot must still have its node.
    void EvaluateObjectDepth(const SceneSlot& slot, float& distance, float& viewDepth) const;
    // Orders the records as RenderObjectSorter does, through keys made once
    // per record (the comparisons then touch no object records).
    void SortRenderPassData(PassRecords& passes);
    // Draws the sorted pass records; the arguments are not used.
    void PerformRendering(Camera& camera, bool unused);

    // Builds the records for a camera; exposed for tests and the benchmark
    // (RenderRetained builds, sorts and draws).
    void Build(const Camera& camera, const std::vector<SceneSlot*>& visibleList, Shader* replacementShader,
               const std::string& replacementTag);

    const HotRecords& GetHotRecords() const { return m_Hot; }
    const ColdRecords& GetColdRecords() const { return m_Cold; }
    PassRecords& GetPassRecords() { return m_Passes; }
    const PassRecords& GetPassRecords() const { return m_Passes; }
    const DumbMemoryBlock& GetLightBlock() const { return m_LightBlock; }
    // True while PerformRendering walks the records.
    bool IsRendering() const { return m_Rendering; }
    // The object's light record (valid until the light block grows).
    const SortableLights& GetLightRecord(int objectIndex) const;

    // Set directly by tests of the sorter.
    HotRecords& GetHotRecordsWriteable() { return m_Hot; }
    void SetCamera(const Vector3f& position, const Matrix4x4f& worldToCamera, bool orthographic)
    {
        m_CameraPosition = position;
        m_WorldToCamera = worldToCamera;
        m_Orthographic = orthographic;
    }

private:
    // The sorter's keys in comparison order, with the record they belong to.
    struct SortKey
    {
        uint64_t queueAndDistance;
        uint64_t firstMaterialIndexAndMaterial;
        uint64_t passAndObject;
        RenderPassData pass;

        bool operator<(const SortKey& other) const;
    };

    // What the records of an object need of its material, looked up once
    // per run of objects sharing the material; subShader is null when the
    // material is not drawn.
    struct MaterialInfo
    {
        Torvu::Material* material;
        Shader* shader;
        const Facetlang::SubShader* subShader;
        int subShaderIndex;
        int32_t queue;
        bool hasPixelLitPasses;
        ColorRGBAf color;
        ColorRGBAf specColor;
    };

    static void LookUpMaterial(Torvu::Material& material, Shader* replacementShader, const std::string& replacementTag,
                               MaterialInfo& info);
    // Sorts the keys (by SortKey::operator<) and returns the sorted array:
    // either keys' or scratch's data.
    static const SortKey* RadixSortKeys(std::vector<SortKey>& keys, std::vector<SortKey>& scratch);
    // One stable counting pass per byte of Word that is not the same in
    // every key (`differs` has those bits set); swaps source and target
    // after each pass.
    template<uint64_t SortKey::*Word>
    static void RadixPasses(uint64_t differs, size_t count, SortKey*& source, SortKey*& target);
    void DrawRenderablesUpTo(int64_t lastQueue);

    HotRecords m_Hot;
    ColdRecords m_Cold;
    DumbMemoryBlock m_LightBlock;
    DumbMemoryBlock m_ScratchBlock;
    RenderSettings::LightSnapshots m_LightSnapshots;
    PassRecords m_Passes;
    std::vector<SortKey> m_SortKeys;
    std::vector<SortKey> m_SortScratch;
    Vector3f m_CameraPosition;
    Matrix4x4f m_WorldToCamera;
    Shader* m_ReplacementShader;
    std::string m_ReplacementTag;
    bool m_Orthographic;
    bool m_Rendering;
    // The first renderable queue not drawn yet during PerformRendering.
    int64_t m_NextRenderableQueue;
};

RetainedRenderQueue* CreateRetainedQueue();
// Null is accepted.
void DeleteRetainedQueue(RetainedRenderQueue* queue);

// Builds, sorts and draws the visible list of the render manager's current
// camera. Nothing happens without a current camera or a device.
void RenderRetained(RetainedRenderQueue& queue, const std::vector<SceneSlot*>& visibleList, Shader* replacementShader,
                    const std::string& replacementTag);

// The shader an object is drawn with, and its subshader: without a
// replacement the object's own shader and its chosen subshader; with one and
// an empty tag the replacement's subshader 0; with a tag, the replacement's
// first subshader carrying the object shader's value of that tag. Null (and
// subShaderIndex 0) when the object is not drawn.
Shader* HandleShaderReplacementAndLOD(Shader* shader, Shader* replacementShader, const std::string& replacementTag,
                                      int& subShaderIndex);

// The first-pass state of the passes that blend over earlier ones: the
// device's application blend and depth-write modes and the ambient and fog
// values of global sheet 0.
void HandleFirstPass(bool first, const ColorRGBAf& color);
// Before immediate drawing with a material's pass: pass 0 is the first pass,
// with the material's "_Color" (white without one).
void HandlePassSetup(int pass, Torvu::Material& material);

// Multiplies the model-view matrix by an object's matrix and sets normal
// scaling and the winding from its transform type (TransformType bits:
// uniform scale rescales normals, non-uniform scale alone normalizes them,
// an odd negative scale flips the front face).
void GLSetupMatrix(const Matrix4x4f& matrix, int transformType);
// With the transform's full matrix and type.
void GLSetupMatrix(const Transform& transform);
