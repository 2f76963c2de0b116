#include "Runtime/Camera/Culler.h"

#include <functional>
#include <new>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kCullerSource = "Runtime/Camera/Culler";
const char kFlushWhileRendering[] =
    "Flushing Culler but we havent completed rendering. Are you setting material.shader inside of a Render call?";
const int kPoolGrowth = 256;

// Created on first use and never destroyed: cullers and slots may outlive
// static destruction order at exit.
MemoryPool& SlotPool()
{
    static MemoryPool* pool = new MemoryPool(sizeof(SceneSlot), kPoolGrowth, "SceneSlot");
    return *pool;
}

// The slot pool exists from start-up on; the set nodes' pool (memory_pool)
// is made by the first set that allocates a node.
struct CreateSlotPoolAtStartup
{
    CreateSlotPoolAtStartup() { SlotPool(); }
} gCreateSlotPoolAtStartup;
} // namespace

MemoryPool& SceneSlot::GetPool()
{
    return SlotPool();
}

namespace Torvu
{
MessageIdentifier kBecameVisible("OnBecameVisible", MessageIdentifier::kSendToScripts);
MessageIdentifier kBecameInvisible("OnBecameInvisible", MessageIdentifier::kSendToScripts);

std::set<Culler*>& gCullers = *new std::set<Culler*>;
int gDebugLocked = 0;

SceneSlot* MakeSceneSlot(RendererNode* node)
{
    SceneSlot* slot = new (SceneSlot::GetPool().Allocate()) SceneSlot();
    slot->node = node;
    slot->flags = 0;
    slot->refCount = 0;
    slot->willRenderObject = 0;
    slot->transformType = 0;
    node->slot = slot;

    BaseRenderer* renderer = node->renderer;
    renderer->FillSceneInfo(node, slot, SceneSlot::kMatrixDirty | SceneSlot::kBoundsDirty);

    renderqueue::g_CurrentSlot = slot;
    renderer->RendererBecameVisible();
    renderqueue::g_CurrentSlot = nullptr;
    return slot;
}

void UpdateSceneSlot(SceneSlot* slot)
{
    const int dirty = slot->flags & (SceneSlot::kMatrixDirty | SceneSlot::kBoundsDirty);
    if (dirty == 0 || slot->node == nullptr)
        return;
    slot->node->renderer->FillSceneInfo(slot->node, slot, slot->flags);
    slot->flags &= ~(SceneSlot::kMatrixDirty | SceneSlot::kBoundsDirty);
}

void ReleaseSceneSlot(SceneSlot& slot)
{
    AssertIfReturn(slot.refCount == 0);
    if (--slot.refCount != 0)
        return;

    RendererNode* node = slot.node;
    if ((slot.flags & SceneSlot::kLeftScene) != 0)
    {
        // The renderer already told itself it left; nothing to send.
        if (node != nullptr)
            node->slot = nullptr;
        slot.~SceneSlot();
        SceneSlot::GetPool().Deallocate(&slot);
        return;
    }

    BaseRenderer* renderer = node != nullptr ? node->renderer : nullptr;
    if (node != nullptr)
        node->slot = nullptr;
    slot.~SceneSlot();
    SceneSlot::GetPool().Deallocate(&slot);
    if (renderer != nullptr)
        renderer->RendererBecameInvisible();
}

Culler::Culler()
    : m_Fresh(new SlotSet)
    , m_Visible(new SlotSet)
    , m_Output(nullptr)
    , m_Busy(false)
{
    gCullers.insert(this);
}

Culler::~Culler()
{
    Flush();
    gCullers.erase(this);
    delete m_Fresh;
    delete m_Visible;
}

size_t Culler::GetVisibleCount() const
{
    return m_Visible->size();
}

void Culler::SetLocked(bool lock)
{
    gDebugLocked += lock ? 1 : -1;
}

int Culler::GetLockCount()
{
    return gDebugLocked;
}

void Culler::MarkVisibleFunc(void* data, RendererNode* node, const Plane*, unsigned long, bool intermediate)
{
    Culler& culler = *static_cast<Culler*>(data);
    if (intermediate)
    {
        // One-frame renderers own their slot; they only go on the list.
        if (culler.m_Output != nullptr)
            culler.m_Output->push_back(node->slot);
        return;
    }

    SceneSlot* slot = node->slot;
    if (slot != nullptr)
        UpdateSceneSlot(slot);
    else
        slot = MakeSceneSlot(node);
    // The fresh set holds a reference of its own while the cull runs, so a
    // flush from inside a visibility callback can't free a slot it lists.
    if (culler.m_Fresh->insert(slot).second)
        slot->refCount++;
}

void Culler::Cull(const Vector3f& cullPosition, const Matrix4x4f& worldToClip, uint32_t cullingMask,
                  float* layerDistances, const IntermediateList* cameraIntermediates, SlotList* visibleList,
                  bool useVisibility)
{
    SetLocked(true);
    if (m_Busy)
    {
        DebugStringToFile("Recursive culling with the same camera is not possible", 0, kCullerSource, 0, kError);
        SetLocked(false);
        return;
    }
    m_Busy = true;
    m_Output = visibleList;

    if (cullingMask != 0)
    {
        Plane planes[6];
        ExtractProjectionPlanes(worldToClip, planes);
        for (int i = 0; i < Scene::kLayerCount; i++)
            layerDistances[i] += planes[Scene::kFarPlane].distance;
        if (Scene* scene = GetScenePtr())
            scene->Cull(cullPosition, &MarkVisibleFunc, this, planes, cullingMask, layerDistances, cameraIntermediates,
                        useVisibility);
    }

    // Slots that want OnWillRenderObject keep an extra reference until their
    // message went out: a script may flush the cullers meanwhile.
    std::vector<SceneSlot*> willRender;
    // Both sets are in pointer order: one walk pairs the slots seen last
    // time with this time's and collects those that went out of view.
    std::vector<SceneSlot*> left;
    const std::less<SceneSlot*> before;
    SlotSet::const_iterator previous = m_Visible->begin();
    const SlotSet::const_iterator previousEnd = m_Visible->end();
    for (SceneSlot* slot : *m_Fresh)
    {
        if (visibleList != nullptr)
            visibleList->push_back(slot);
        if (slot->willRenderObject != 0)
        {
            willRender.push_back(slot);
            slot->refCount++;
        }
        while (previous != previousEnd && before(*previous, slot))
            left.push_back(*previous++);
        // Seen last time too: the visible set's reference merges into the
        // fresh set's. Otherwise the fresh set's reference is the new one.
        if (previous != previousEnd && *previous == slot)
        {
            ++previous;
            slot->refCount--;
        }
    }
    for (; previous != previousEnd; ++previous)
        left.push_back(*previous);

    // What is left of the previous set went out of this camera's view.
    m_Visible->clear();
    for (SceneSlot* slot : left)
        ReleaseSceneSlot(*slot);

    // The new set is in place before scripts run, so a flush releases it.
    std::swap(m_Fresh, m_Visible);

    for (SceneSlot* slot : willRender)
    {
        RendererNode* node = slot->node;
        // Skipped when the renderer left the scene meanwhile.
        Component* component = node != nullptr ? dynamic_cast<Component*>(node->renderer) : nullptr;
        if (component != nullptr)
        {
            MessageData data;
            component->SendMessageAny(kOnWillRenderObject, data);
        }
        ReleaseSceneSlot(*slot);
    }

    m_Busy = false;
    SetLocked(false);
}

void Culler::Flush()
{
    if (gDebugLocked != 0 && (!m_Visible->empty() || (m_Output != nullptr && !m_Output->empty())))
        DebugStringToFile(kFlushWhileRendering, 0, kCullerSource, 0, kError);

    SlotSet released;
    released.swap(*m_Visible);
    for (SceneSlot* slot : released)
        ReleaseSceneSlot(*slot);
    released.clear();
    if (m_Output != nullptr)
        m_Output->clear();
}

void Culler::FlushAll()
{
    if (gDebugLocked != 0)
        DebugStringToFile(kFlushWhileRendering, 0, kCullerSource, 0, kError);
    // A flush may run scripts that destroy cameras: walk a snapshot and skip
    // cullers that are gone.
    std::vector<Culler*> cullers(gCullers.begin(), gCullers.end());
    for (Culler* culler : cullers)
        if (gCullers.count(culler) != 0)
            culler->Flush();
}

} // namespace Torvu
