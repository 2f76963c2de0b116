#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/MemoryPoolAllocator.h"

class IntermediateRenderer;
class MessageIdentifier;
class Plane;
struct RendererNode;

// One visible renderer, shared by every camera that sees it this frame and
// reference counted by their cullers. Caches what the render queue needs.
struct SceneSlot
{
    enum Flags
    {
        kLeftScene = 2,   // the renderer left the scene index
        kMatrixDirty = 4, // the object matrix must be refreshed
        kBoundsDirty = 8  // the bounds must be refreshed
    };

    Matrix4x4f objectMatrix; // object-to-world, as FillSceneInfo writes it
    AABB scaledBounds;       // local bounds with the transform's scale applied
    RendererNode* node;      // null once the renderer left the scene
    uint16_t flags;
    uint16_t refCount;         // cullers whose visible set holds the slot
    uint16_t willRenderObject; // the game object handles OnWillRenderObject
    uint16_t transformType;    // transform-type bits used when drawing

    // Every slot is one block of this pool ("SceneSlot", 256 blocks a step).
    static MemoryPool& GetPool();
};

namespace renderqueue
{
// The slot being drawn or told it became visible; null otherwise. Defined
// by the render queue (RenderQueue.cpp).
extern SceneSlot* g_CurrentSlot;
} // namespace renderqueue

// "OnWillRenderObject" is registered once, by the script component that
// answers it (Runtime/Mono/MonoBehaviour.h); the culler sends that identifier.
extern MessageIdentifier kOnWillRenderObject;

namespace Torvu
{
using ::kOnWillRenderObject;
extern MessageIdentifier kBecameVisible;   // "OnBecameVisible"
extern MessageIdentifier kBecameInvisible; // "OnBecameInvisible"

class Culler;
// Every live culler, in pointer order.
extern std::set<Culler*>& gCullers;
// The culling lock count (Culler::SetLocked).
extern int gDebugLocked;

// Slot life cycle; also used by the projector's own culling.
SceneSlot* MakeSceneSlot(RendererNode* node);
void UpdateSceneSlot(SceneSlot* slot);
void ReleaseSceneSlot(SceneSlot& slot);

// One per camera: asks the scene index for what the camera sees, turns each
// renderer into a shared slot and remembers the set it saw last time, so
// renderers are told when they become visible and invisible.
class Culler
{
public:
    typedef std::vector<SceneSlot*> SlotList;
    typedef std::vector<IntermediateRenderer*> IntermediateList;

    Culler();
    ~Culler();
    Culler(const Culler&) = delete;
    Culler& operator=(const Culler&) = delete;

    // Culling lock count, raised around culling and rendering; only used to
    // report flushes that happen while a camera renders.
    static void SetLocked(bool lock);
    static int GetLockCount();

    // layerDistances: 32 entries, 0 (the far plane) or the layer's distance
    // minus the far distance; overwritten with the layers' far-plane terms.
    void Cull(const Vector3f& cullPosition, const Matrix4x4f& worldToClip, uint32_t cullingMask, float* layerDistances,
              const IntermediateList* cameraIntermediates, SlotList* visibleList, bool useVisibility);

    // The scene index's callback for each renderer found inside the frustum.
    static void MarkVisibleFunc(void* culler, RendererNode* node, const Plane* planes, unsigned long planeMask,
                                bool intermediate);

    // Releases the visible set.
    void Flush();
    static void FlushAll();

    // Slots in the visible set (the result of the last cull).
    size_t GetVisibleCount() const;
    bool IsBusy() const { return m_Busy; }

private:
    // Set nodes of every culler come from one pool ("mempoolalloc").
    typedef std::set<SceneSlot*, std::less<SceneSlot*>, memory_pool<SceneSlot*>> SlotSet;

    SlotSet* m_Fresh;
    SlotSet* m_Visible;
    SlotList* m_Output;
    bool m_Busy;
};

} // namespace Torvu
