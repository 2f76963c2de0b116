// Light selection: which of the level's active lights reach an object, how
// they rank, and which are drawn per pixel, per vertex or folded into the
// object's ambient. Everything is written into two reused byte blocks
// addressed by offsets, so nothing is allocated per light or per object.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/QualitySettings.h"

// Entries follow the header directly, so the header must keep them aligned.
static_assert(sizeof(SortableLights) % alignof(SortableLight) == 0, "light entries must stay aligned");

namespace
{
// Sort class of each render mode (automatic, always per-pixel, always
// per-vertex): always per-pixel lights sort first, per-vertex ones last.
const int kRenderModeTable[3] = {SortableLight::kSortAutomatic, SortableLight::kSortAlwaysPixel,
                                 SortableLight::kSortAlwaysVertex};

int SortClassOfRenderMode(int renderMode)
{
    // A stored render mode outside the table is taken as automatic.
    if (renderMode < 0 || renderMode > 2)
        return SortableLight::kSortAutomatic;
    // The table is indexed by the numeric values of Light::LightRenderMode, so its order has to
    // follow that enum: mode 1, kRenderImportant, gives kSortAlwaysPixel.
    return kRenderModeTable[renderMode];
}

// A cross-fade weight in 0..1; NaN (from lights with negative colours)
// counts as 0.
float ClampFade(float value)
{
    // Written as a negated comparison because every comparison with NaN is false: this form sends
    // NaN to 0, while `value <= 0` would let it through both tests and into the light weights.
    if (!(value > 0.0F))
        return 0.0F;
    if (value > 1.0F)
        return 1.0F;
    return value;
}

Vector4f ToVector(const ColorRGBAf& color)
{
    return Vector4f(color.r, color.g, color.b, color.a);
}

Vector3f LightPosition(const Light& light)
{
    // A light without a Transform counts as standing at the world origin.
    const Transform* transform = light.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

Matrix4x4f WorldToLightNoScale(const Light& light)
{
    // The matrix leaves out the transform's scale, so scaling a light's object does not stretch
    // the frustum that spot culling builds from it. Without a Transform the light's space is world
    // space.
    const Transform* transform = light.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetWorldToLocalMatrixNoScale() : Matrix4x4f::identity;
}

// Appends a copy of `light` to `block` (which may move its bytes).
void AppendLight(DumbMemoryBlock& block, const SortableLight& light)
{
    // The new entry is built in place, at the end of the used bytes. Since the allocation can move
    // the block first, `light` must not refer to an entry inside that same block; the callers pass
    // local copies. Pointers taken from the block before this call may be stale after it.
    new (block.Allocate(sizeof(SortableLight))) SortableLight(light);
}
} // namespace

// --- DumbMemoryBlock

DumbMemoryBlock::DumbMemoryBlock(size_t capacity)
    : m_Data(nullptr)
    , m_Capacity(0)
    , m_Used(0)
{
    if (capacity > 0)
    {
        m_Data = static_cast<uint8_t*>(std::malloc(capacity));
        if (m_Data == nullptr)
            throw std::bad_alloc();
        m_Capacity = capacity;
    }
}

DumbMemoryBlock::~DumbMemoryBlock()
{
    std::free(m_Data);
}

void* DumbMemoryBlock::AllocateGrowing(size_t bytes)
{
    // Subtracting from the maximum, rather than adding first, keeps the test itself from wrapping
    // around.
    if (bytes > std::numeric_limits<size_t>::max() - m_Used)
        throw std::bad_alloc();
    const size_t needed = m_Used + bytes;
    if (needed > m_Capacity)
    {
        const size_t half = std::numeric_limits<size_t>::max() / 2;
        // With `needed` at most half the maximum, the `needed * 2` below cannot overflow.
        if (needed > half)
            throw std::bad_alloc();
        // Doubling keeps the number of moves small; one large request grows
        // straight to twice its own size.
        size_t capacity = m_Capacity <= half ? m_Capacity * 2 : needed;
        // With 1024 bytes of capacity and 1000 used, a request for 100 needs 1100 and the doubled
        // 2048 is enough. A request for 5000 in an empty block of 1024 exceeds 2048, so the block
        // grows to 10000. A block that starts at capacity 0 also takes this path, as doubling zero
        // gives nothing.
        if (needed > capacity)
            capacity = needed * 2;
        // The result goes into a local first: if realloc fails, m_Data still owns the old bytes
        // and the destructor frees them. On success the bytes may have moved without any
        // constructor running, so contents must survive a plain byte copy, and callers must keep
        // offsets instead of pointers across allocations.
        uint8_t* data = static_cast<uint8_t*>(std::realloc(m_Data, capacity));
        if (data == nullptr)
            throw std::bad_alloc();
        m_Data = data;
        m_Capacity = capacity;
    }
    uint8_t* result = m_Data + m_Used;
    m_Used = needed;
    return result;
}

void DumbMemoryBlock::SetUsedSize(size_t used)
{
    // Used to rewind the block to an earlier GetUsedSize. No memory is released and no destructors
    // run; the bytes past the new size are simply overwritten by later allocations.
    m_Used = std::min(used, m_Capacity);
}

// --- SortableLights

void SortableLights::AddObjectLight(SortableLight& light, const Vector3f& position)
{
    // The weight is the share of the light that goes into the ambient: 1 folds in all of it, 0.25
    // a quarter, with the rest drawn as a vertex light. Repeated calls add up.
    objectLight += light.light->CalculateColor(position) * light.weight;
}

// --- RenderSettings: light selection

int RenderSettings::GetPixelLightCount()
{
    const QualitySettings* quality = GetQualitySettings();
    if (quality == nullptr)
        return 0;
    return quality->GetCurrent().pixelLightCount;
}

int RenderSettings::GetDeviceLightCount()
{
    const int count = gGraphicsCaps.maxLights;
    if (count < 0)
        return 0;
    // This one number is the vertex budget during classification and the loop bound in
    // SetupVertexLights and ClearLights. They have to agree, or lights would be programmed that
    // nothing clears.
    return std::min<int>(count, kMaxSupportedVertexLights);
}

namespace
{
// std::sort orders up to 16 entries by plain insertion; the same insertion
// here keeps the order of equal entries the same without the call.
void SortLights(SortableLight* first, int count)
{
    // Above 16 entries the order of equal lights is up to std::sort, which is not stable.
    if (count > 16)
    {
        std::sort(first, first + count);
        return;
    }
    for (int i = 1; i < count; ++i)
    {
        const SortableLight value = first[i];
        int j = i;
        // The strict comparison stops at an equal entry, so lights that rank the same stay in the
        // order they were appended.
        while (j > 0 && value < first[j - 1])
        {
            first[j] = first[j - 1];
            --j;
        }
        first[j] = value;
    }
}

// The active light set as light selection reads it, straight from the lights.
class LiveLights
{
public:
    // LiveLights and SnapshotLightSource offer the same Iterator, Entry, Begin, End and Get, which
    // is all the templates below use. A value that selection newly needs must be added to both,
    // with the same result, or the two ClassifyLights overloads will rank lights differently.
    typedef RenderSettings::LightSet::const_iterator Iterator;
    class Entry
    {
    public:
        explicit Entry(const RenderSettings::LightInfo& info)
            : m_Info(&info)
        {
        }
        Light& GetLight() const { return *m_Info->light; }
        const AABB& Bounds() const { return m_Info->bounds; }
        uint32_t CullingMask() const { return m_Info->light->GetCullingMask(); }
        int Type() const { return m_Info->light->GetType(); }
        Vector3f Position() const { return LightPosition(*m_Info->light); }
        float Range() const { return m_Info->light->GetRange(); }
        int SortClass() const { return SortClassOfRenderMode(m_Info->light->GetRenderMode()); }
        float Importance() const { return m_Info->light->GetImportance(); }
        ColorRGBAf CalculateColor(const Vector3f& position) const { return m_Info->light->CalculateColor(position); }

    private:
        // Points at the element in the light set, so an entry is valid only while that element
        // stays in the set.
        const RenderSettings::LightInfo* m_Info;
    };

    explicit LiveLights(const RenderSettings::LightSet& lights)
        : m_Lights(lights)
    {
    }
    Iterator Begin() const { return m_Lights.begin(); }
    Iterator End() const { return m_Lights.end(); }
    Entry Get(Iterator it) const { return Entry(*it); }

private:
    const RenderSettings::LightSet& m_Lights;
};

// The same read from a snapshot; CalculateColor gives Light::CalculateColor's
// result bit for bit (colour × intensity, then × the attenuation).
class SnapshotLightSource
{
public:
    typedef const RenderSettings::LightSnapshot* Iterator;
    class Entry
    {
    public:
        explicit Entry(const RenderSettings::LightSnapshot& snapshot)
            : m_Snapshot(&snapshot)
        {
        }
        Light& GetLight() const { return *m_Snapshot->light; }
        const AABB& Bounds() const { return m_Snapshot->bounds; }
        uint32_t CullingMask() const { return m_Snapshot->cullingMask; }
        int Type() const { return m_Snapshot->type; }
        const Vector3f& Position() const { return m_Snapshot->position; }
        float Range() const { return m_Snapshot->range; }
        int SortClass() const { return m_Snapshot->sortClass; }
        float Importance() const { return m_Snapshot->importance; }
        ColorRGBAf CalculateColor(const Vector3f& position) const
        {
            // A directional light has the same colour everywhere, so the position is ignored.
            // Point and spot lights still ask the live light for the attenuation, so a snapshot
            // can be used only while its lights exist.
            switch (m_Snapshot->type)
            {
            case Light::kLightDirectional: return m_Snapshot->colorTimesIntensity;
            case Light::kLightPoint:
            case Light::kLightSpot:
                return m_Snapshot->colorTimesIntensity *
                       m_Snapshot->light->Attenuate(SqrMagnitude(position - m_Snapshot->position));
            default: return ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
            }
        }

    private:
        const RenderSettings::LightSnapshot* m_Snapshot;
    };

    SnapshotLightSource(const RenderSettings::LightSnapshot* lights, size_t count)
        : m_Begin(lights)
        , m_End(lights + count)
    {
    }
    Iterator Begin() const { return m_Begin; }
    Iterator End() const { return m_End; }
    Entry Get(Iterator it) const { return Entry(*it); }

private:
    const RenderSettings::LightSnapshot* m_Begin;
    const RenderSettings::LightSnapshot* m_End;
};

// Appends one SortableLight to `output` for each light that reaches the object, sorts just those
// entries and returns their number. Tests run from cheap to costly: layer mask, then world boxes,
// then an exact shape against the object's local bounds. Directional lights need to pass only the
// mask, and lights of an unknown type are dropped.
template<class Source>
int CullLightsFrom(const Source& source, const AABB& worldBounds, const AABB& localBounds,
                   const Matrix4x4f& objectToWorld, bool rigidObjectToWorld, uint32_t layerMask,
                   DumbMemoryBlock& output)
{
    // The block may already hold data from the caller, so the start is remembered as an offset;
    // the entries can move while the loop appends.
    const size_t firstOffset = output.GetUsedSize();
    const Vector3f center = worldBounds.GetCenter();
    // Inverted only once a point light needs it.
    Matrix4x4f worldToObject;
    bool haveWorldToObject = false;
    int count = 0;

    for (typename Source::Iterator it = source.Begin(); it != source.End(); ++it)
    {
        const typename Source::Entry entry = source.Get(it);
        if ((entry.CullingMask() & layerMask) == 0)
            continue;

        Light& light = entry.GetLight();
        const int type = entry.Type();
        if (type == Light::kLightPoint)
        {
            if (!IntersectAABBAABB(entry.Bounds(), worldBounds))
                continue;
            Vector3f localPosition;
            // A matrix of rotation and translation alone can be undone directly for one point.
            // Other matrices need a full inversion, which is done at most once per call and reused
            // for the remaining point lights.
            if (rigidObjectToWorld)
                localPosition = objectToWorld.InverseMultiplyPoint3Affine(entry.Position());
            else
            {
                if (!haveWorldToObject)
                {
                    InvertMatrix4x4_Full(objectToWorld.GetPtr(), worldToObject.GetPtr());
                    haveWorldToObject = true;
                }
                localPosition = worldToObject.MultiplyPoint3(entry.Position());
            }
            const Sphere sphere(localPosition, entry.Range());
            if (!IntersectAABBSphere(localBounds, sphere))
                continue;
        }
        else if (type == Light::kLightSpot)
        {
            if (!IntersectAABBAABB(entry.Bounds(), worldBounds))
                continue;
            // The spot looks along its +z; the projection looks along -z.
            Matrix4x4f projection;
            projection.SetPerspective(light.GetSpotAngle(), 1.0F, 0.0001F, light.GetRange());
            Matrix4x4f flipZ;
            flipZ.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
            // Applied from right to left: object to world, world to light, z flip, then
            // projection. The planes extracted from the product are therefore in object space and
            // can be tested against the local bounds directly. With an aspect of 1 the frustum is
            // a square pyramid around the cone, so an object in one of its corners may pass
            // although the cone misses it.
            const Matrix4x4f objectToClip = projection * flipZ * WorldToLightNoScale(light) * objectToWorld;
            Plane planes[6];
            ExtractProjectionPlanes(objectToClip, planes);
            uint32_t outMask = 0;
            if (!IntersectAABBFrustum(localBounds, planes, 0x3F, outMask))
                continue;
        }
        else if (type != Light::kLightDirectional)
            continue;

        // Brightness is judged at the centre of the world bounds, not at the object's nearest
        // point.
        const ColorRGBAf color = entry.CalculateColor(center);
        // Point lights use a plain average of the channels, the others a luminance weighting. A
        // pure green of 1 at the centre thus gives 0.33 for a point light but 0.59 for a
        // directional one.
        const float brightness = type == Light::kLightPoint ? (color.r + color.g + color.b) * 0.33333334F
                                                            : 0.3F * color.r + 0.59F * color.g + 0.11F * color.b;
        SortableLight sortable;
        sortable.light = &light;
        sortable.sortClass = entry.SortClass();
        sortable.kind = SortableLight::kPixelLight;
        sortable.score = brightness * entry.Importance();
        // CullLights hands out the brightness as the weight; ClassifyLightsFrom replaces it with 1
        // or a fade before it passes an entry on.
        sortable.weight = brightness;
        AppendLight(output, sortable);
        ++count;
    }

    // Fetched only now, since each append could have moved the block.
    SortableLight* first = output.GetPointer<SortableLight>(firstOffset);
    SortLights(first, count);
    return count;
}

// Culls into `scratch`, then writes a SortableLights header to `output`, followed by the pixel
// entries and then the vertex entries. Lights beyond both budgets are summed into the header's
// objectLight. The two blocks must be different objects: `scratch` is rewound at the end, which
// would cut off the entries if it were also the output.
template<class Source>
void ClassifyLightsFrom(const Source& source, const RendererNode& node, int pixelLightLimit, bool allowPixelLights,
                        DumbMemoryBlock& output, DumbMemoryBlock& scratch)
{
    // A limit of 0 makes lastPixel -1 below, so no automatic light gets a pixel slot; always
    // per-pixel lights still do, until the step near the end turns them into vertex lights.
    if (!allowPixelLights || pixelLightLimit < 0)
        pixelLightLimit = 0;
    const int deviceLights = RenderSettings::GetDeviceLightCount();

    const size_t headerOffset = output.GetUsedSize();
    SortableLights* header = new (output.Allocate(sizeof(SortableLights))) SortableLights();
    header->objectLight = ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);
    header->pixelLightCount = 0;
    header->vertexLightCount = 0;
    const size_t firstEntryOffset = output.GetUsedSize();
    const size_t rewindTo = scratch.GetUsedSize();

    // The slot holds the scaled local bounds and the unscaled world matrix;
    // a node no camera has seen yet asks its renderer.
    AABB localBounds = node.bounds;
    Matrix4x4f objectToWorld;
    // The range check keeps the shift defined. A layer outside 0 to 31 gives an empty mask, which
    // no light passes, unless the renderer supplies its own mask.
    uint32_t layerMask = node.layer >= 0 && node.layer < 32 ? 1u << node.layer : 0u;
    if (node.renderer != nullptr)
        layerMask = node.renderer->GetLayerMask();
    if (node.slot != nullptr)
    {
        localBounds = node.slot->scaledBounds;
        objectToWorld = node.slot->objectMatrix;
    }
    else if (node.renderer != nullptr)
    {
        node.renderer->GetLocalAABB(localBounds);
        node.renderer->GetObjectToWorldMatrix(objectToWorld);
    }
    else
        localBounds.SetCenterAndExtent(Vector3f(0, 0, 0), node.bounds.GetExtent());

    // Scene components hand out translation-and-rotation matrices (their
    // scale lives in the local bounds); one-frame renderers may carry any.
    const bool rigid = node.renderer != nullptr && node.renderer->GetRendererType() == BaseRenderer::kComponentRenderer;
    const int count = CullLightsFrom(source, node.bounds, localBounds, objectToWorld, rigid, layerMask, scratch);
    const Vector3f position = node.bounds.GetCenter();
    const int vertexBudget = deviceLights;

    // Folded lights are summed here and written to the header at the end,
    // since the header moves whenever the output block grows.
    SortableLights folded = {};

    // Every light fits, so none shares a slot and all get full weight. The sort has put always
    // per-vertex lights last, which keeps pixel entries ahead of vertex entries.
    if (count <= pixelLightLimit)
    {
        for (int i = 0; i < count; ++i)
        {
            SortableLight entry = scratch.GetPointer<SortableLight>(rewindTo)[i];
            entry.kind = entry.sortClass == SortableLight::kSortAlwaysVertex ? SortableLight::kVertexLight
                                                                             : SortableLight::kPixelLight;
            entry.weight = 1.0F;
            AppendLight(output, entry);
        }
    }
    else
    {
        // The last pixel slot: the light there is cross-faded with the first
        // vertex light.
        const int lastPixel = std::min(count, pixelLightLimit) - 1;
        // Deferred entries are stacked in `scratch` behind the culled ones. Take five automatic
        // lights, a limit of 2 and four device lights: light 0 is a full pixel light, light 1 is
        // split between pixel and vertex, and lights 2 to 4 are deferred. That makes four deferred
        // entries, the last of which is faded against the ambient.
        const size_t deferredOffset = scratch.GetUsedSize();
        int deferredCount = 0;
        for (int i = 0; i < count; ++i)
        {
            // Copied by value and looked up again on each pass, because deferring a light appends
            // to this same block and may move it.
            SortableLight entry = scratch.GetPointer<SortableLight>(rewindTo)[i];
            entry.weight = 1.0F;
            if (entry.sortClass == SortableLight::kSortAlwaysVertex ||
                (entry.sortClass != SortableLight::kSortAlwaysPixel && i > lastPixel))
            {
                entry.kind = SortableLight::kVertexLight;
                AppendLight(scratch, entry);
                ++deferredCount;
                continue;
            }
            entry.kind = SortableLight::kPixelLight;
            // Always per-pixel lights stay pixel lights beyond the limit.
            if (entry.sortClass == SortableLight::kSortAlwaysPixel || i < lastPixel)
            {
                AppendLight(output, entry);
                continue;
            }

            // i == lastPixel, an automatic light; count > limit, so a next
            // entry exists.
            const SortableLight* culled = scratch.GetPointer<SortableLight>(rewindTo);
            // `next` and `culled` point into `scratch`, so they must not be used after the split
            // entry is appended to it further down.
            const SortableLight& next = culled[i + 1];
            // An always per-vertex light can never take over the pixel slot, so there is nothing
            // to fade against.
            if (next.sortClass == SortableLight::kSortAlwaysVertex)
            {
                AppendLight(output, entry);
                continue;
            }
            const float a = entry.score;
            const float n = next.score;
            float top;
            // `top` is the score at which the light would hold its slot fully. With a previous
            // score p = 1, a = 0.6 and n = 0.2, t is 0.2 / 0.401 = 0.499 and top is 0.90, so the
            // fade is 0.4 / 0.701 = 0.57: 57% is drawn per pixel, 43% per vertex. Without an
            // automatic light before it, top is 0.8 and the fade 0.67.
            if (i > 0 && culled[i - 1].sortClass != SortableLight::kSortAlwaysPixel)
            {
                const float p = culled[i - 1].score;
                const float t = n < p - a ? n / (p - a + 0.001F) : 1.0F;
                top = (a + n) * (1.0F - t) + t * p;
            }
            else
                top = a + n;
            // The fade reaches 0 when both scores are equal, which is just where the two lights
            // would swap places, so the swap does not show as a jump. The 0.001 prevents a
            // division by zero when top equals n.
            const float fade = ClampFade((a - n) / (top - n + 0.001F));
            entry.weight = fade;
            AppendLight(output, entry);
            entry.kind = SortableLight::kVertexLight;
            entry.weight = 1.0F - fade;
            AppendLight(scratch, entry);
            ++deferredCount;
        }

        // The last vertex slot: the light there is cross-faded with the
        // ambient.
        const int lastVertex = vertexBudget - 1;
        // The deferred lights are still in rank order. With no device lights lastVertex is -1 and
        // all of them go to the ambient.
        for (int j = 0; j < deferredCount; ++j)
        {
            const SortableLight* deferred = scratch.GetPointer<SortableLight>(deferredOffset);
            SortableLight entry = deferred[j];
            if (j < lastVertex)
            {
                AppendLight(output, entry);
            }
            else if (j == lastVertex)
            {
                const float a = entry.score;
                // With a single vertex slot there is no previous light; the
                // light's own score keeps a lone light at full weight.
                const float p = j > 0 ? deferred[j - 1].score : a;
                // After the last deferred light there is no rival, so it fades against a score of
                // 0.
                const float n = j + 1 < deferredCount ? deferred[j + 1].score : 0.0F;
                // With p = 0.5, a = 0.3 and n = 0.1 the fade is 0.2 / 0.401, about 0.5: half the
                // light stays in the last vertex slot and half is folded into the ambient.
                const float fade = ClampFade((a - n) / (p - n + 0.001F));
                entry.weight = fade;
                AppendLight(output, entry);
                entry.weight = 1.0F - fade;
                folded.AddObjectLight(entry, position);
            }
            else
                folded.AddObjectLight(entry, position);
        }
    }

    // The counts follow the entries as appended: pixel entries first, then
    // vertex entries.
    const int appended = static_cast<int>((output.GetUsedSize() - firstEntryOffset) / sizeof(SortableLight));
    const SortableLight* entries = output.GetPointer<SortableLight>(firstEntryOffset);
    int pixelCount = 0;
    int lastVertexIndex = -1;
    // For two pixel entries followed by three vertex entries, pixelCount ends as 2 and
    // lastVertexIndex as 4, which gives 4 + 1 - 2 = 3 vertex lights. This works only because the
    // two kinds are never interleaved.
    for (int i = 0; i < appended; ++i)
    {
        if (entries[i].kind == SortableLight::kPixelLight)
            pixelCount = i + 1;
        else
            lastVertexIndex = i;
    }
    int vertexCount = lastVertexIndex >= pixelCount ? lastVertexIndex + 1 - pixelCount : 0;

    if (!allowPixelLights && pixelCount > 0)
    {
        // Objects without pixel-lit passes light their always-per-pixel
        // lights per vertex too, as far as the device has lights.
        SortableLight* writable = output.GetPointer<SortableLight>(firstEntryOffset);
        for (int i = 0; i < pixelCount; ++i)
            writable[i].kind = SortableLight::kVertexLight;
        // The former pixel entries already stand in front of the vertex entries, so relabelling
        // them yields one unbroken run. Setting pixelCount to 0 makes SetupVertexLights start
        // reading at its first entry.
        vertexCount = std::min(vertexCount + pixelCount, deviceLights);
        pixelCount = 0;
    }

    // The pointer from the start of the function may be stale by now, so the header is found again
    // through its offset.
    header = output.GetPointer<SortableLights>(headerOffset);
    header->objectLight = folded.objectLight;
    header->pixelLightCount = pixelCount;
    header->vertexLightCount = vertexCount;

    // Gives back the culled and deferred entries, so the same scratch block serves the next object
    // without growing.
    scratch.SetUsedSize(rewindTo);
}

} // namespace

int RenderSettings::CullLights(const AABB& worldBounds, const AABB& localBounds, const Matrix4x4f& objectToWorld,
                               uint32_t layerMask, DumbMemoryBlock& output) const
{
    // Nothing is known here about the caller's matrix, so it is passed as not rigid and point
    // lights go through the full inversion.
    return CullLightsFrom(LiveLights(m_Lights), worldBounds, localBounds, objectToWorld, false, layerMask, output);
}

void RenderSettings::ClassifyLights(const RendererNode& node, int pixelLightLimit, bool allowPixelLights,
                                    DumbMemoryBlock& output, DumbMemoryBlock& scratch) const
{
    ClassifyLightsFrom(LiveLights(m_Lights), node, pixelLightLimit, allowPixelLights, output, scratch);
}

void RenderSettings::ClassifyLights(const RendererNode& node, int pixelLightLimit, bool allowPixelLights,
                                    DumbMemoryBlock& output, DumbMemoryBlock& scratch,
                                    const LightSnapshots& lights) const
{
    ClassifyLightsFrom(SnapshotLightSource(lights.data(), lights.size()), node, pixelLightLimit, allowPixelLights,
                       output, scratch);
}

void RenderSettings::SnapshotLights(LightSnapshots& lights) const
{
    // The snapshot follows the order of the light set, so equally ranked lights are appended in
    // the same order as when read live. The values are copies: after a light changes, moves or
    // leaves the set, a new snapshot has to be taken.
    lights.clear();
    lights.reserve(m_Lights.size());
    for (const LightInfo& info : m_Lights)
    {
        const Light& light = *info.light;
        LightSnapshot snapshot;
        snapshot.bounds = info.bounds;
        snapshot.light = info.light;
        // Multiplied here in the same order as the live calculation, so that scores from either
        // source match exactly.
        snapshot.colorTimesIntensity = light.GetColor() * light.GetIntensity();
        snapshot.position = LightPosition(light);
        snapshot.cullingMask = light.GetCullingMask();
        snapshot.type = light.GetType();
        snapshot.sortClass = SortClassOfRenderMode(light.GetRenderMode());
        snapshot.range = light.GetRange();
        snapshot.importance = light.GetImportance();
        lights.push_back(snapshot);
    }
}

void RenderSettings::SetupAmbient(const RendererNode& /*node*/, const SortableLights& lights,
                                  const ColorRGBAf& mainColor) const
{
    // With a scene ambient of 0.2, folded light of 0.4 and a material colour of 0.5, sceneAmbient
    // is 0.2 + 0.1 = 0.3 and modelAmbient 0.5 * 0.3 * 0.5 = 0.075. The alpha of modelAmbient comes
    // unchanged from the material.
    const ColorRGBAf sceneAmbient = m_AmbientLight + lights.objectLight * 0.25F;
    const ColorRGBAf modelAmbient(0.5F * sceneAmbient.r * mainColor.r, 0.5F * sceneAmbient.g * mainColor.g,
                                  0.5F * sceneAmbient.b * mainColor.b, mainColor.a);

    if (Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault))
    {
        const int written[] = {Facetlang::kCommonSceneAmbient, Facetlang::kCommonMultiModelAmbient,
                               Facetlang::kCommonPPLAmbient, Facetlang::kCommonModelAmbient};
        for (int index : written)
            sheet->AddCommonColor(index);
        sheet->SetCommonColor(Facetlang::kCommonSceneAmbient, ToVector(sceneAmbient));
        sheet->SetCommonColor(Facetlang::kCommonMultiModelAmbient, ToVector(sceneAmbient * mainColor));
        sheet->SetCommonColor(Facetlang::kCommonPPLAmbient, ToVector(modelAmbient));
        sheet->SetCommonColor(Facetlang::kCommonModelAmbient, ToVector(modelAmbient));
    }

    // Independent of the property sheet above: if either one is missing, the other is still
    // updated. The device gets half the scene ambient without the material colour, 0.15 in the
    // example.
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        const ColorRGBAf deviceAmbient = sceneAmbient * 0.5F;
        device->SetAmbient(deviceAmbient.GetPtr());
    }
}

void RenderSettings::SetupVertexLights(const SortableLights& lights, const ColorRGBAf& /*color*/)
{
    const int deviceLights = GetDeviceLightCount();
    const int used = std::max(0, std::min(lights.vertexLightCount, deviceLights));
    // Vertex entries start right behind the pixel entries, so both counts in the header must match
    // the layout ClassifyLights wrote.
    const SortableLight* vertexLights = lights.GetLights() + std::max(0, lights.pixelLightCount);
    for (int j = 0; j < used; ++j)
        vertexLights[j].light->SetupVertexLight(j, vertexLights[j].weight);
    // Unused device lights are cleared as well, since they would otherwise keep what an earlier
    // object programmed. With eight device lights and three in use, 0 to 2 are set up and 3 to 7
    // cleared.
    for (int j = used; j < deviceLights; ++j)
        Light::ClearVertexLight(j);
}

void RenderSettings::ClearLights()
{
    const int deviceLights = GetDeviceLightCount();
    for (int j = 0; j < deviceLights; ++j)
        Light::ClearVertexLight(j);
}
