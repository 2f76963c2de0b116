/*
 * Turns a list of visible scene slots into sorted draw records and draws them for the current
 * camera. RenderRetained drives it: Build writes a hot and a cold record for each drawable pair of
 * object and material and a small record for each pass to draw, SortRenderPassData orders the pass
 * records, and PerformRendering walks them, setting lights, matrices and blending before each
 * draw. Pass records name their object by index and cold records name their lights by offset, so
 * sorting moves nothing else. The render manager's renderables are woven in by queue value during
 * the walk.
 */
#include "Runtime/Camera/RenderQueue.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/SubShader.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/TransformType.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

using Torvu::Material;

// The slot whose object is being drawn. It is null while renderables draw and after the walk, so
// GetCurrentRenderer answers null then.
SceneSlot* renderqueue::g_CurrentSlot = nullptr;

namespace
{
Facetlang::FastPropertyName kFAPropColor("_Color");
Facetlang::FastPropertyName kFAPropSpecColor("_SpecColor");
Facetlang::FastPropertyName kFAPropFirstPass("_FirstPass");

const ColorRGBAf kWhite(1.0F, 1.0F, 1.0F, 1.0F);

// The pass's render options (bits 0-15 of its options word) the quality level
// must enable for it to be drawn.
const uint32_t kRenderOptionsMask = 0xFFFFU;

// White leaves a product such as ambient * color unchanged, so a material without the property is
// lit as if it had no tint.
ColorRGBAf ColorOrWhite(const Facetlang::PropertySheet& sheet, Facetlang::FastPropertyName name)
{
    const Vector4f* value = sheet.FindColor(name);
    if (value == nullptr)
        return kWhite;
    return ColorRGBAf(value->x, value->y, value->z, value->w);
}

Vector4f ToVector4(const ColorRGBAf& c)
{
    return Vector4f(c.r, c.g, c.b, c.a);
}

void SetCommonColor(Facetlang::GlobalPropertySheet& sheet, int index, const Vector4f& value)
{
    sheet.AddCommonColor(index);
    sheet.SetCommonColor(index, value);
}

void SetCommonMatrix(Facetlang::GlobalPropertySheet& sheet, int index, const Matrix4x4f& value)
{
    sheet.AddCommonMatrix(index);
    sheet.SetCommonMatrix(index, value);
}

// The shadow keywords of this device: shadows are never drawn. They are
// built-in keywords, so their indices survive a keyword reset and are looked
// up once.
void SetShadowKeywords()
{
    static const int kShadowsOff = Facetlang::keywords::Create("SHADOWS_OFF");
    static const int kShadowsOn[] = {
        Facetlang::keywords::Create("SHADOWS_NATIVE"),
        Facetlang::keywords::Create("SHADOWS_SCREEN"),
        Facetlang::keywords::Create("SHADOWS_CUBE"),
        Facetlang::keywords::Create("SHADOWS_PCF4"),
    };
    Facetlang::keywords::Enable(kShadowsOff);
    for (int keyword : kShadowsOn)
        Facetlang::keywords::Disable(keyword);
}

// Both ends of the exempt range belong to it. The comparison and the packed keys both ask here,
// which keeps the two orders the same.
bool IsDepthSorted(int32_t queue)
{
    return queue < RetainedRenderQueue::kDepthSortExemptFirst || queue > RetainedRenderQueue::kDepthSortExemptLast;
}

// Sets the pass up and draws the object with it; false when the pass could
// not be set up.
bool DrawPass(const RenderObjectDataHot& hot, const RenderObjectDataCold& cold, int passIndex, bool first)
{
    HandleFirstPass(first, cold.color);
    if (!hot.material->SetPassWithShader(passIndex, cold.shader, cold.subShaderIndex))
        return false;
    // A script pass may have taken the renderer out of the scene.
    if (cold.slot->node == nullptr)
        return false;
    // The object matrix is multiplied onto the matrix already loaded, so the caller must have set
    // the view matrix just before. Two draws without a reload would stack two object matrices.
    GLSetupMatrix(cold.slot->objectMatrix, cold.slot->transformType);
    cold.slot->node->renderer->Render(hot.materialIndex);
    return true;
}
} // namespace

// Also null when the renderer has left the scene while its slot is still current, because the
// slot's node is then null.
BaseRenderer* renderqueue::GetCurrentRenderer()
{
    if (g_CurrentSlot == nullptr || g_CurrentSlot->node == nullptr)
        return nullptr;
    return g_CurrentSlot->node->renderer;
}

// Decides by whether lights of each sort are present, not by how many. With one pixel light and
// two vertex lights, Pixel gives the pixel-lit kind, Vertex the vertex-lit kind, and PixelOnly
// gives none, so Build leaves that pass out.
int renderqueue::GetPassKind(int lightMode, int pixelLights, int vertexLights)
{
    const bool p = pixelLights > 0;
    const bool v = vertexLights > 0;
    switch (lightMode)
    {
    case Facetlang::kPassLightModeVertex: return v ? kPassKindVertexLit : kPassKindNone;
    // With no lights at all this is still the vertex-lit kind, so the pass goes through
    // SetupVertexLights rather than ClearLights.
    case Facetlang::kPassLightModeVertexOrNone: return !p ? kPassKindVertexLit : kPassKindNone;
    case Facetlang::kPassLightModeVertexOnly: return v && !p ? kPassKindVertexLit : kPassKindNone;
    case Facetlang::kPassLightModePixelOnly: return p && !v ? kPassKindPixelLit : kPassKindNone;
    case Facetlang::kPassLightModePixel: return p ? kPassKindPixelLit : kPassKindNone;
    case Facetlang::kPassLightModeVertexOrPixel: return p || v ? kPassKindVertexLit : kPassKindNone;
    case Facetlang::kPassLightModeVertexAndPixel: return p && v ? kPassKindVertexLit : kPassKindNone;
    // Such a pass is drawn once with the lights cleared, even when pixel lights reach the object.
    case Facetlang::kPassLightModePixelOrNone: return !v ? kPassKindUnlit : kPassKindNone;
    case Facetlang::kPassLightModeNone: return !p && !v ? kPassKindUnlit : kPassKindNone;
    case Facetlang::kPassLightModeAlways: return kPassKindVertexLit;
    default: // the shadow passes and anything unknown
        return kPassKindNone;
    }
}

// ---------------------------------------------------------------------------
// Sorting

bool RetainedRenderQueue::RenderObjectSorter::operator()(const RenderPassData& a, const RenderPassData& b) const
{
    // The draw order written as a comparison. SortRenderPassData packs the same fields in the same
    // order into keys, so a change to one needs the same change in the other.
    const RenderObjectDataHot& ha = (*hot)[a.objectIndex];
    const RenderObjectDataHot& hb = (*hot)[b.objectIndex];

    if (ha.queue != hb.queue)
        return ha.queue < hb.queue;

    // All passes of one object share one distance, so the rules below order them among themselves.
    // Objects at different distances in a depth-sorted queue never get that far.
    if (IsDepthSorted(ha.queue) && ha.distance != hb.distance)
        return ha.distance < hb.distance;

    // A first pass replaces the color and writes depth, while later ones add to what is there, so
    // first passes have to come before them.
    const bool firstA = renderqueue::IsPackedFirstPass(a.packedPass);
    const bool firstB = renderqueue::IsPackedFirstPass(b.packedPass);
    if (firstA != firstB)
        return firstA;

    if (ha.materialIndex != hb.materialIndex)
        return ha.materialIndex < hb.materialIndex;

    // Ordered by instance ID rather than by address, so the order does not depend on where
    // materials lie in memory.
    if (ha.material != hb.material)
    {
        const int idA = ha.material != nullptr ? ha.material->GetInstanceID() : 0;
        const int idB = hb.material != nullptr ? hb.material->GetInstanceID() : 0;
        if (idA != idB)
            return idA < idB;
    }

    const int passA = renderqueue::GetPackedPassIndex(a.packedPass);
    const int passB = renderqueue::GetPackedPassIndex(b.packedPass);
    if (passA != passB)
        return passA < passB;

    // The last tie-break makes the order total: what is equal in all else is drawn in the order
    // Build met it.
    return a.objectIndex < b.objectIndex;
}

namespace
{
// Unsigned keys that order like the signed or float values they stand for.
uint32_t OrderedInt(int32_t value)
{
    // Flipping the sign bit moves the negative half below the positive one: -1 becomes 0x7FFFFFFF,
    // 0 becomes 0x80000000 and 1 becomes 0x80000001.
    return static_cast<uint32_t>(value) ^ 0x80000000U;
}

uint32_t OrderedFloat(float value)
{
    if (value == 0.0F)
        value = 0.0F; // -0 sorts with +0, as the comparison treats them
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    // Negative floats grow in bits as they fall in value, so all their bits are inverted; the
    // others only get the top bit set. For example -100 (0xC2C80000) becomes 0x3D37FFFF and -25
    // (0xC1C80000) becomes 0x3E37FFFF, which keeps -100 first. NaN has no place in this order,
    // which is why Build replaces it.
    return (bits & 0x80000000U) != 0 ? ~bits : bits | 0x80000000U;
}
} // namespace

bool RetainedRenderQueue::SortKey::operator<(const SortKey& other) const
{
    // The three words compare like one long number, most significant first. The pass record
    // carried in the key takes no part.
    if (queueAndDistance != other.queueAndDistance)
        return queueAndDistance < other.queueAndDistance;
    if (firstMaterialIndexAndMaterial != other.firstMaterialIndexAndMaterial)
        return firstMaterialIndexAndMaterial < other.firstMaterialIndexAndMaterial;
    return passAndObject < other.passAndObject;
}

// Packs the sort fields of each pass into a key, sorts the keys and writes the records back in
// that order. The key vectors are members, so their memory is used again by the next sort.
void RetainedRenderQueue::SortRenderPassData(PassRecords& passes)
{
    m_SortKeys.clear();
    m_SortKeys.reserve(passes.size());
    for (const RenderPassData& pass : passes)
    {
        const RenderObjectDataHot& hot = m_Hot[pass.objectIndex];
        // In the exempt queues every object gets the same distance, so the next word decides, with
        // the first-pass bit at its top.
        const uint32_t distance = IsDepthSorted(hot.queue) ? OrderedFloat(hot.distance) : 0U;
        const uint64_t notFirst = renderqueue::IsPackedFirstPass(pass.packedPass) ? 0U : 1U;
        const int materialID = hot.material != nullptr ? hot.material->GetInstanceID() : 0;
        SortKey key;
        key.queueAndDistance = (static_cast<uint64_t>(OrderedInt(hot.queue)) << 32) | distance;
        // Material indices are never negative: 31 bits hold them.
        const uint64_t materialIndex = static_cast<uint32_t>(hot.materialIndex) & 0x7FFFFFFFU;
        // Bit 63 is set for later passes, bits 62 to 32 hold the material index and the low half
        // the material ID. A later pass with material index 2 has 0x80000002 in the upper half.
        key.firstMaterialIndexAndMaterial = (notFirst << 63) | (materialIndex << 32) | OrderedInt(materialID);
        key.passAndObject = (static_cast<uint64_t>(renderqueue::GetPackedPassIndex(pass.packedPass)) << 32) |
                            OrderedInt(pass.objectIndex);
        key.pass = pass;
        m_SortKeys.push_back(key);
    }
    // The result lies in either of the two vectors, depending on how many byte passes ran. Each
    // key has its own copy of the record, so the input can be overwritten in place.
    const SortKey* sorted = RadixSortKeys(m_SortKeys, m_SortScratch);
    for (size_t i = 0; i < passes.size(); i++)
        passes[i] = sorted[i].pass;
}

// A counting sort of one key word, a byte at a time from the lowest. Each pass is stable, so the
// order made by earlier bytes and words survives among equals. Source and target are references
// swapped after every pass, so on return source holds the newest order, ready for the next word.
template<uint64_t RetainedRenderQueue::SortKey::*Word>
void RetainedRenderQueue::RadixPasses(uint64_t differs, size_t count, SortKey*& source, SortKey*& target)
{
    for (unsigned shift = 0; shift < 64; shift += 8)
    {
        if (((differs >> shift) & 0xFFU) == 0)
            continue;
        uint32_t offsets[256] = {};
        for (size_t i = 0; i < count; i++)
            offsets[((source[i].*Word) >> shift) & 0xFFU]++;
        // Turns the counts into start positions: counts of 3, 0 and 2 become 0, 3 and 3.
        uint32_t total = 0;
        for (uint32_t& offset : offsets)
        {
            const uint32_t bucket = offset;
            offset = total;
            total += bucket;
        }
        // Reading from front to back and moving each offset on by one keeps keys with equal bytes
        // in their order, which the later passes rely on.
        for (size_t i = 0; i < count; i++)
            target[offsets[((source[i].*Word) >> shift) & 0xFFU]++] = source[i];
        std::swap(source, target);
    }
}

const RetainedRenderQueue::SortKey* RetainedRenderQueue::RadixSortKeys(std::vector<SortKey>& keys,
                                                                       std::vector<SortKey>& scratch)
{
    const size_t count = keys.size();
    // Every key is distinct (pass and object index differ), so any correct
    // sort gives the same order; small sets are not worth the passes.
    if (count < kRadixSortMinCount || count > UINT32_MAX)
    {
        // A count above UINT32_MAX also comes here, because the radix offsets are 32 bits wide.
        std::sort(keys.begin(), keys.end());
        return keys.data();
    }

    // Least significant byte first, skipping bytes that are the same in
    // every key (most of them in a typical frame: one queue, opaque, few
    // materials).
    uint64_t differs[3] = {0, 0, 0};
    const SortKey& reference = keys[0];
    // Collects each bit in which some key departs from the first. Two keys 0x0105 and 0x0107 give
    // 0x0002, so only the lowest byte gets a pass.
    for (const SortKey& key : keys)
    {
        differs[0] |= key.passAndObject ^ reference.passAndObject;
        differs[1] |= key.firstMaterialIndexAndMaterial ^ reference.firstMaterialIndexAndMaterial;
        differs[2] |= key.queueAndDistance ^ reference.queueAndDistance;
    }

    scratch.resize(count);
    SortKey* source = keys.data();
    SortKey* target = scratch.data();
    // The words go in the reverse order of operator<, since the word sorted last has the greatest
    // weight.
    RadixPasses<&SortKey::passAndObject>(differs[0], count, source, target);
    RadixPasses<&SortKey::firstMaterialIndexAndMaterial>(differs[1], count, source, target);
    RadixPasses<&SortKey::queueAndDistance>(differs[2], count, source, target);
    return source;
}

// ---------------------------------------------------------------------------
// Building

RetainedRenderQueue::RetainedRenderQueue()
    : m_LightBlock(kInitialBlockSize)
    , m_ScratchBlock(kInitialBlockSize)
    , m_CameraPosition(0.0F, 0.0F, 0.0F)
    , m_ReplacementShader(nullptr)
    , m_Orthographic(false)
    , m_Rendering(false)
    , m_NextRenderableQueue(INT_MIN)
{
    m_WorldToCamera.SetIdentity();
}

void RetainedRenderQueue::EvaluateObjectDepth(const SceneSlot& slot, float& distance, float& viewDepth) const
{
    // Measured at the center of the bounds. In perspective it is the negative squared distance,
    // which needs no root and grows towards the camera: 10 units away gives -100 and 5 units gives
    // -25, so ascending order draws the farther one first. An orthographic camera uses the
    // view-space z alone, as sideways offset does not matter to it.
    const Vector3f center = slot.node->bounds.GetCenter();
    const float z = m_WorldToCamera.MultiplyPoint3(center).z;
    if (m_Orthographic)
        distance = z;
    else
        distance = -SqrMagnitude(center - m_CameraPosition);
    viewDepth = z;
}

// An offset is kept instead of a pointer because the block may move when it grows. The returned
// reference holds only until the next allocation from the block.
const SortableLights& RetainedRenderQueue::GetLightRecord(int objectIndex) const
{
    return *m_LightBlock.GetPointer<SortableLights>(static_cast<size_t>(m_Cold[objectIndex].lightRecordOffset));
}

// Entries of m_Hot and m_Cold with the same index belong together, and pass records point to them
// by that index. A material whose passes are all skipped still leaves its two entries, with
// nothing pointing at them. The view matrix and the replacement are copied into members because
// PerformRendering needs them after this returns.
void RetainedRenderQueue::Build(const Camera& camera, const std::vector<SceneSlot*>& visibleList,
                                Shader* replacementShader, const std::string& replacementTag)
{
    m_Hot.clear();
    m_Cold.clear();
    m_Passes.clear();

    m_CameraPosition = camera.GetPosition();
    m_WorldToCamera = camera.GetWorldToCameraMatrix();
    m_ReplacementShader = replacementShader;
    m_ReplacementTag = replacementTag;
    m_Orthographic = camera.GetOrthographic();
    // Offsets from the last build mean nothing from here on; the cold records holding them are
    // already cleared.
    m_LightBlock.Reset();
    m_ScratchBlock.Reset();

    const QualitySettings* quality = GetQualitySettings();
    const uint32_t softVegetation = quality != nullptr && quality->GetCurrent().softVegetation ? 1U : 0U;
    const int pixelLightLimit = RenderSettings::GetPixelLightCount();
    const RenderSettings* settings = GetRenderSettings();
    // Lights don't change while the records are built either.
    if (settings != nullptr)
        settings->SnapshotLights(m_LightSnapshots);

    // Nothing changes materials or shaders while the records are built, so
    // what an object needs of its material is looked up once and kept in a
    // few entries, replaced in turn (frames tend to use a handful of
    // materials, often alternating between objects).
    const int kCacheSize = 8;
    // Two caches in a row: instance ID to pointer, which saves resolving the reference, and
    // pointer to MaterialInfo. The second goes by pointer because the default material may stand
    // in for a missing one.
    int cachedIDs[kCacheSize] = {};
    Material* cachedPointers[kCacheSize] = {};
    MaterialInfo cachedInfos[kCacheSize];
    // Null marks an unused entry; the search below is made with a material that is not null.
    for (MaterialInfo& entry : cachedInfos)
        entry.material = nullptr;
    int nextID = 0;
    int nextInfo = 0;

    m_Hot.reserve(visibleList.size());
    m_Cold.reserve(visibleList.size());
    // Two passes per object is only a starting capacity; the vector grows when there are more.
    m_Passes.reserve(visibleList.size() * 2);

    for (SceneSlot* slot : visibleList)
    {
        if (slot == nullptr || slot->node == nullptr)
            continue;
        RendererNode& node = *slot->node;
        BaseRenderer& renderer = *node.renderer;

        float distance = 0.0F;
        float viewDepth = 0.0F;
        EvaluateObjectDepth(*slot, distance, viewDepth);
        // A NaN distance (a broken transform) would break the sort's
        // ordering; such objects sort as the farthest.
        const float sortDistance = distance == distance ? distance : -FLT_MAX;

        // Filled by the first material drawn; the matrices are the same for
        // every material of the renderer.
        int firstObjectIndex = -1;

        const int materialCount = renderer.GetMaterialCount();
        for (int m = 0; m < materialCount; m++)
        {
            const PPtr<Material> reference = renderer.GetMaterial(m);
            const int materialID = reference.GetInstanceID();
            // A null reference (ID 0) is never cached.
            int idSlot = materialID != 0 ? 0 : kCacheSize;
            // Unused entries hold ID 0, so a search for a real ID cannot stop at one of them.
            while (idSlot < kCacheSize && cachedIDs[idSlot] != materialID)
                idSlot++;
            Material* material;
            if (idSlot < kCacheSize)
                material = cachedPointers[idSlot];
            else
            {
                material = reference;
                // A reference that resolves to null is remembered as well, so a missing material
                // shared by many objects is looked up once and then falls to the default each
                // time.
                cachedIDs[nextID] = materialID;
                cachedPointers[nextID] = material;
                nextID = (nextID + 1) % kCacheSize;
            }
            if (material == nullptr)
                material = Material::GetDefault();
            if (material == nullptr)
                continue;

            int infoSlot = 0;
            while (infoSlot < kCacheSize && cachedInfos[infoSlot].material != material)
                infoSlot++;
            if (infoSlot == kCacheSize)
            {
                infoSlot = nextInfo;
                nextInfo = (nextInfo + 1) % kCacheSize;
                LookUpMaterial(*material, replacementShader, replacementTag, cachedInfos[infoSlot]);
            }
            const MaterialInfo& info = cachedInfos[infoSlot];
            // A material that cannot be drawn stays in the cache with a null sub-shader, so its
            // failure is not worked out again for the next object.
            if (info.subShader == nullptr)
                continue;

            const int objectIndex = static_cast<int>(m_Hot.size());
            m_Hot.push_back(RenderObjectDataHot{material, info.queue, m, sortDistance});
            m_Cold.emplace_back();
            // Taken after the vector has grown; nothing is appended to m_Cold again while this
            // reference is in use.
            RenderObjectDataCold& cold = m_Cold.back();

            cold.color = info.color;
            cold.specColor = info.specColor;
            cold.slot = slot;
            cold.shader = info.shader;
            cold.subShaderIndex = info.subShaderIndex;
            // Noted before anything is allocated: the record is read back from this offset, so
            // both branches below must place their SortableLights at the present end of the block.
            cold.lightRecordOffset = static_cast<int>(m_LightBlock.GetUsedSize());

            if (settings != nullptr)
            {
                settings->ClassifyLights(node, pixelLightLimit, info.hasPixelLitPasses, m_LightBlock, m_ScratchBlock,
                                         m_LightSnapshots);
            }
            else
            {
                // No level settings: no lights reach the object.
                SortableLights* empty = m_LightBlock.Allocate<SortableLights>();
                // With both counts zero, GetPassKind drops the passes that ask for a vertex or a
                // pixel light.
                std::memset(static_cast<void*>(empty), 0, sizeof(SortableLights));
            }
            // Fetched after the record is complete, since allocating may have moved the block.
            const SortableLights& lights =
                *m_LightBlock.GetPointer<SortableLights>(static_cast<size_t>(cold.lightRecordOffset));
            const int pixelLights = lights.pixelLightCount;
            const int vertexLights = lights.vertexLightCount;

            if (firstObjectIndex < 0)
            {
                renderer.GetRenderData(cold.objectToWorld, cold.worldToObject);
                cold.objectSpaceCameraPos = cold.worldToObject.MultiplyPoint3(m_CameraPosition);
                firstObjectIndex = objectIndex;
            }
            else
            {
                const RenderObjectDataCold& first = m_Cold[static_cast<size_t>(firstObjectIndex)];
                cold.objectToWorld = first.objectToWorld;
                cold.worldToObject = first.worldToObject;
                cold.objectSpaceCameraPos = first.objectSpaceCameraPos;
            }

            const Facetlang::SubShader& subShader = *info.subShader;
            const int passCount = subShader.GetPassCount();
            bool first = true;
            for (int p = 0; p < passCount; p++)
            {
                const uint32_t options = subShader.GetPass(p)->GetPassOptions();
                // A pass is kept when every option it needs is enabled, and only bit 0 can be, by
                // soft vegetation. Options of 1 pass with it on; 2 or 3 are skipped either way.
                if (((options & kRenderOptionsMask) & ~softVegetation) != 0)
                    continue;
                const int lightMode = static_cast<int>((options >> Facetlang::kPassOptionLightModeShift) & 0xFFU);
                const int kind = renderqueue::GetPassKind(lightMode, pixelLights, vertexLights);
                if (kind == renderqueue::kPassKindNone)
                    continue;
                const int texCounts = static_cast<int>((options >> Facetlang::kPassOptionLightTexCountShift) &
                                                       renderqueue::kPackedLightTexCountMask);
                m_Passes.push_back(RenderPassData{objectIndex, renderqueue::PackPass(p, kind, texCounts, first)});
                // Cleared only once a pass is recorded. If pass 0 is skipped for its light mode,
                // pass 1 becomes the first and lays down color and depth.
                first = false;
            }
        }
    }
}

void RetainedRenderQueue::LookUpMaterial(Material& material, Shader* replacementShader,
                                         const std::string& replacementTag, MaterialInfo& info)
{
    info.material = &material;
    // Stays null on each early return below. The other fields then still hold the values of the
    // material replaced in the cache, so the caller has to test this one before reading them.
    info.subShader = nullptr;
    int subShaderIndex = 0;
    Shader* shader =
        HandleShaderReplacementAndLOD(material.GetShader(), replacementShader, replacementTag, subShaderIndex);
    if (shader == nullptr)
        return;
    Facetlang::IntShader* parsed = shader->GetFacetlangShader();
    if (parsed == nullptr || subShaderIndex < 0 || subShaderIndex >= parsed->GetSubShaderCount())
        return;
    const Facetlang::PropertySheet& sheet = material.GetProperties();
    info.shader = shader;
    info.subShaderIndex = subShaderIndex;
    // Points into the shader itself, so it is good only while the shader stays unchanged, as it
    // does during the build.
    info.subShader = &parsed->GetSubShader(subShaderIndex);
    info.hasPixelLitPasses = parsed->GetHasPixelLitPasses();
    info.queue = material.GetRenderQueue();
    info.color = ColorOrWhite(sheet, kFAPropColor);
    info.specColor = ColorOrWhite(sheet, kFAPropSpecColor);
}

// ---------------------------------------------------------------------------
// Drawing

void RetainedRenderQueue::DrawRenderablesUpTo(int64_t lastQueue)
{
    // Covers the queues from m_NextRenderableQueue up to and including lastQueue, then moves the
    // start past them, so no queue is drawn twice in one render. The 64-bit values leave room
    // above INT_MAX: after the final call the start is 2147483648, and a further call returns at
    // once.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || lastQueue < m_NextRenderableQueue)
        return;
    // The object drawn before has left its own matrix multiplied in, so the plain view matrix is
    // loaded again.
    GetGfxDevice().SetMatrix(m_WorldToCamera.GetPtr());
    renderqueue::g_CurrentSlot = nullptr;
    const int first = static_cast<int>(m_NextRenderableQueue);
    // The end given to RenderRenderables is an exclusive int, and INT_MAX + 1 would not fit in it.
    if (lastQueue >= INT_MAX)
        manager->RenderRenderablesFrom(first, m_ReplacementShader, m_ReplacementTag);
    else
        manager->RenderRenderables(first, static_cast<int>(lastQueue + 1), m_ReplacementShader, m_ReplacementTag);
    m_NextRenderableQueue = lastQueue + 1;
}

void RetainedRenderQueue::PerformRendering(Camera& camera, bool unused)
{
    (void)camera;
    (void)unused;
    GfxDevice& device = GetGfxDevice();
    const RenderSettings* settings = GetRenderSettings();
    const LightmapSettings* lightmaps = GetLightmapSettings();

    // RenderRetained refuses a nested render of this queue while this is set, which keeps the
    // records in place during the walk.
    m_Rendering = true;
    m_NextRenderableQueue = INT_MIN;
    int64_t currentQueue = INT_MIN;

    for (const RenderPassData& pass : m_Passes)
    {
        const RenderObjectDataHot& hot = m_Hot[pass.objectIndex];
        const RenderObjectDataCold& cold = m_Cold[pass.objectIndex];
        // The renderer may have left the scene since the build (a script
        // destroyed it while an earlier object drew).
        if (cold.slot->node == nullptr)
            continue;

        // The passes ascend by queue, so each step up first draws the renderables up to and
        // including the new queue. With objects at 2000 and 3000 and renderables at 2500 and 3000,
        // the order is object 2000, both renderables, then object 3000.
        if (hot.queue > currentQueue)
        {
            DrawRenderablesUpTo(hot.queue);
            currentQueue = hot.queue;
            // Looked at again, because a renderable just called may have removed this renderer.
            if (cold.slot->node == nullptr)
                continue;
        }

        renderqueue::g_CurrentSlot = cold.slot;
        RendererNode& node = *cold.slot->node;
        BaseRenderer& renderer = *node.renderer;
        // Nothing appends to the light block while drawing (a nested render of
        // this queue is refused), so the record's address stays valid.
        const SortableLights& lights =
            *m_LightBlock.GetPointer<SortableLights>(static_cast<size_t>(cold.lightRecordOffset));

        if (settings != nullptr)
            settings->SetupAmbient(node, lights, cold.color);

        if (Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault))
        {
            // Set for every pass record and not once per object, because the sort can put passes
            // of other objects between two of the same one.
            SetCommonMatrix(*sheet, Facetlang::kCommonObject2World, cold.objectToWorld);
            SetCommonMatrix(*sheet, Facetlang::kCommonWorld2Object, cold.worldToObject);
            const Vector3f& p = cold.objectSpaceCameraPos;
            SetCommonColor(*sheet, Facetlang::kCommonObjectSpaceCameraPos, Vector4f(p.x, p.y, p.z, 0.0F));
        }

        const int lightmapTexture =
            lightmaps != nullptr ? lightmaps->GetLightmapTextureName(renderer.GetLightmapIndex()) : 0;
        // Called without a lightmap too, with texture name 0, so that the object does not keep the
        // lightmap of the one before it.
        Facetlang::SetCurrentLightmap(renderer.GetLightmapTilingOffset(), lightmapTexture);

        renderer.BeforeRender(hot.materialIndex);
        // Loaded after BeforeRender, which may leave another matrix behind; the unlit and
        // vertex-lit draws below multiply the object matrix onto this one.
        device.SetMatrix(m_WorldToCamera.GetPtr());

        const int passIndex = renderqueue::GetPackedPassIndex(pass.packedPass);
        const bool first = renderqueue::IsPackedFirstPass(pass.packedPass);
        switch (renderqueue::GetPackedKind(pass.packedPass))
        {
        case renderqueue::kPassKindUnlit:
            RenderSettings::ClearLights();
            DrawPass(hot, cold, passIndex, first);
            break;
        case renderqueue::kPassKindVertexLit:
            RenderSettings::SetupVertexLights(lights, cold.color);
            DrawPass(hot, cold, passIndex, first);
            break;
        case renderqueue::kPassKindPixelLit:
        {
            // The pass is drawn once for each pixel light it accepts, with that light alone set
            // up, so whatever the previous object left is cleared first.
            RenderSettings::ClearLights();
            const int texCounts = renderqueue::GetPackedLightTexCounts(pass.packedPass);
            for (int i = 0; i < lights.pixelLightCount; i++)
            {
                // Drawing may have taken the renderer out of the scene.
                const SortableLight& entry = lights.GetLights()[i];
                // The draw for the previous light multiplied the object matrix in, so each light
                // starts from the view matrix again.
                device.SetMatrix(m_WorldToCamera.GetPtr());
                if (cold.slot->node == nullptr || entry.light == nullptr)
                    break;
                const int textureCount = entry.light->GetTextureCount();
                // Bit n of the mask says that the pass takes lights with n textures. A mask of 5
                // accepts lights with none or two and skips those with one.
                if (textureCount < 0 || textureCount > 2 || (texCounts & (1 << textureCount)) == 0)
                    continue;
                entry.light->SetupPixelLight(*cold.slot->node, cold.color, cold.specColor, nullptr, nullptr, nullptr,
                                             0.0F, entry.weight);
                DrawPass(hot, cold, passIndex, first);
                Facetlang::RunPendingCleanupFunction();
            }
            break;
        }
        default: break;
        }
        Facetlang::RunPendingCleanupFunction();
    }

    // Draws the renderables above the highest object queue, or all of them when there was no pass
    // to draw.
    DrawRenderablesUpTo(INT_MAX);
    GetGfxDevice().SetMatrix(m_WorldToCamera.GetPtr());
    renderqueue::g_CurrentSlot = nullptr;
    m_Rendering = false;
}

// ---------------------------------------------------------------------------
// Free functions

RetainedRenderQueue* CreateRetainedQueue()
{
    // The caller owns the queue and ends it with DeleteRetainedQueue, where null is allowed.
    return new RetainedRenderQueue();
}

void DeleteRetainedQueue(RetainedRenderQueue* queue)
{
    delete queue;
}

// The camera is the render manager's current one, so it has to be set before the call, as
// RenderCameras does. Build, sort and drawing must follow in this order, each reading what the one
// before left in the queue. Without a camera or a device nothing is drawn.
void RenderRetained(RetainedRenderQueue& queue, const std::vector<SceneSlot*>& visibleList, Shader* replacementShader,
                    const std::string& replacementTag)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    if (camera == nullptr || GetGfxDevicePtr() == nullptr)
        return;
    // A script drawing the same camera again from inside its render (a
    // renderable or a renderer's callback) would empty the records being
    // walked.
    if (queue.IsRendering())
    {
        DebugStringToFile("Recursive rendering with the same camera is not possible", 0, "Runtime/Camera/RenderQueue",
                          0, kError);
        return;
    }
    const uint64_t buildStart = GetMonotonicClockTicks();
    queue.Build(*camera, visibleList, replacementShader, replacementTag);
    queue.SortRenderPassData(queue.GetPassRecords());
    // Covers the build and the sort; the drawing below stays out of the sum.
    AddCullingAndQueueTicks(GetMonotonicClockTicks() - buildStart);
    SetShadowKeywords();
    queue.PerformRendering(*camera, false);
    // The lightmap is global state, so the last object's must not carry over to whatever draws
    // next.
    Facetlang::ClearCurrentLightmap();
}

// Finds the shader and sub-shader to draw with; null means the object is left out. Without a
// replacement it is the material's own shader with its chosen sub-shader, and with a replacement
// but no tag the replacement's sub-shader 0. With a tag the values must match: if the tag is
// RenderType and the material's shader says Opaque, the replacement's sub-shader with RenderType
// Opaque is taken.
Shader* HandleShaderReplacementAndLOD(Shader* shader, Shader* replacementShader, const std::string& replacementTag,
                                      int& subShaderIndex)
{
    subShaderIndex = 0;
    if (replacementShader == nullptr)
    {
        if (shader == nullptr || shader->GetFacetlangShader() == nullptr)
            return nullptr;
        subShaderIndex = shader->GetFacetlangShader()->GetChosenSubShaderIndex();
        return shader;
    }
    if (replacementTag.empty())
        return replacementShader;
    if (shader == nullptr)
        return nullptr;
    const std::string value = shader->GetTag(replacementTag, true, std::string());
    // A shader without the tag yields the empty default and is not drawn in this render.
    if (value.empty())
        return nullptr;
    const int index = replacementShader->GetSubShaderWithTagValue(replacementTag, value);
    if (index == -1)
        return nullptr;
    subShaderIndex = index;
    return replacementShader;
}

void HandleFirstPass(bool first, const ColorRGBAf& color)
{
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        // The first pass overwrites the target and later ones add to it: 0.3 followed by 0.2 gives
        // 0.5. Only the first writes depth, as later passes cover the same surface.
        device->SetAppBlendModes(kBlendOne, first ? kBlendZero : kBlendOne);
        device->SetAppDepthWriteMode(first);
    }
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (sheet == nullptr)
        return;
    if (first)
    {
        // Without level settings ambient and fog are zero, so the first pass adds neither.
        const RenderSettings* settings = GetRenderSettings();
        const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 0);
        const ColorRGBAf fog = settings != nullptr ? settings->GetFogColor() : ColorRGBAf(0, 0, 0, 0);
        SetCommonColor(*sheet, Facetlang::kCommonMultiAmbient, ToVector4(ambient));
        SetCommonColor(*sheet, Facetlang::kCommonModelAmbient, ToVector4(ambient * color));
        SetCommonColor(*sheet, Facetlang::kCommonAddFog, ToVector4(fog));
        SetCommonColor(*sheet, Facetlang::kCommonMultiplyFog, ToVector4(fog));
        sheet->SetFloat(kFAPropFirstPass, 1.0F);
    }
    else
    {
        // The first pass has already brought in ambient and fog, and with additive blending they
        // would count again for every further pass. The multiplying fog color is one instead of
        // zero, which leaves a product unchanged.
        const Vector4f zero(0.0F, 0.0F, 0.0F, 0.0F);
        SetCommonColor(*sheet, Facetlang::kCommonPPLAmbient, zero);
        SetCommonColor(*sheet, Facetlang::kCommonMultiAmbient, zero);
        SetCommonColor(*sheet, Facetlang::kCommonAddFog, zero);
        SetCommonColor(*sheet, Facetlang::kCommonMultiModelAmbient, zero);
        SetCommonColor(*sheet, Facetlang::kCommonMultiplyFog, Vector4f(1.0F, 1.0F, 1.0F, 1.0F));
        sheet->SetFloat(kFAPropFirstPass, 0.0F);
    }
}

// Here pass 0 counts as the first, whereas the queue takes the first pass that the object's lights
// and the quality options let through.
void HandlePassSetup(int pass, Material& material)
{
    const Facetlang::PropertySheet& sheet = material.GetProperties();
    HandleFirstPass(pass == 0, ColorOrWhite(sheet, kFAPropColor));
}

void GLSetupMatrix(const Matrix4x4f& matrix, int transformType)
{
    GfxDevice& device = GetGfxDevice();
    device.MultMatrix(matrix.GetPtr());
    // Scaling changes the length of normals. A uniform scale is undone by one common factor, a
    // non-uniform one needs each normal normalized, and without scale the work is saved.
    if (transformType & kUniformScaleTransform)
        device.SetNormalization(kNormalizationScale);
    else if (transformType & kNonUniformScaleTransform)
        device.SetNormalization(kNormalizationFull);
    else
        device.SetNormalization(kNormalizationDisabled);
    // Mirroring along an odd number of axes reverses the winding of triangles, so the faces to
    // cull swap. A scale of (-1, 1, 1) does this, (-1, -1, 1) does not.
    device.SetAppBackfaceMode((transformType & kOddNegativeScaleTransform) != 0);
}

// For drawing without a scene slot: matrix and type are worked out from the transform on each
// call. The view matrix must be loaded already, as for the other overload.
void GLSetupMatrix(const Transform& transform)
{
    Matrix4x4f matrix;
    const TransformType type = transform.CalculateTransformMatrix(matrix);
    GLSetupMatrix(matrix, type);
}
