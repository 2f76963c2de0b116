/*
 * Keeps the active cameras in two lists sorted by depth, one for the screen and one for cameras
 * with a target texture, and culls and renders the on-screen ones in turn. While that loop runs,
 * changes to the lists wait in two queues, which are applied afterwards, removals before
 * additions. The current camera is held as a pointer with its instance ID, so a destroyed camera
 * reads back as null. Renderables sit in a multimap keyed by queue value; removal during a walk
 * only empties their entries, and the outermost walk sweeps them out at its end.
 */
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Misc/MonotonicClock.h"

IMPLEMENT_CLASS(RenderManager, nullptr, nullptr)

namespace
{
// Each camera once, in the order it was first queued.
std::vector<PPtr<Camera>> TakeUniqueCameras(RenderManager::CameraContainer& queue)
{
    std::vector<PPtr<Camera>> cameras;
    for (const PPtr<Camera>& camera : queue)
    {
        if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end())
            cameras.push_back(camera);
    }
    // Emptied before the caller works through the copy, because AddCamera edits the same queues
    // while the copy is being applied.
    queue.clear();
    return cameras;
}
} // namespace

RenderManager::RenderManager(ObjectCreationMode mode)
    : Super(mode)
    , m_CurrentCamera(nullptr)
    , m_CurrentCameraID(0)
    , m_InsideRenderLoop(false)
    , m_WindowRect(0.0F, 0.0F, 128.0F, 128.0F)
    , m_DeviceRect(0.0F, 0.0F, 128.0F, 128.0F)
    , m_CurrentViewPort{0, 0, 128, 128}
    , m_RenderablesWalkDepth(0)
    , m_RenderablesHaveEmptyEntries(false)
{
}

RenderManager::~RenderManager()
{
    // Cameras and renderables are not owned.
    m_Cameras.clear();
    m_OffScreenCameras.clear();
    m_CamerasToAdd.clear();
    m_CamerasToRemove.clear();
    m_Renderables.clear();
    SetCurrentCamera(nullptr);
}

Camera* RenderManager::GetCurrentCamera() const
{
    // The stored pointer is compared but never followed, so it may dangle: the ID must still lead
    // to the very same object.
    if (m_CurrentCamera == nullptr || Object::IDToPointer(m_CurrentCameraID) != m_CurrentCamera)
        return nullptr;
    return m_CurrentCamera;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera;
    m_CurrentCameraID = camera != nullptr ? camera->GetInstanceID() : 0;
}

// Adding a camera that is already listed moves it: its old entries go and it is inserted again by
// its present depth and target. This is how a changed depth takes effect.
void RenderManager::AddCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    const PPtr<Camera> entry(camera);
    if (m_InsideRenderLoop)
    {
        m_CamerasToAdd.push_back(entry);
        return;
    }
    // Requests still pending for this camera are dropped, so that an older one cannot undo this
    // call later.
    m_CamerasToAdd.remove(entry);
    m_CamerasToRemove.remove(entry);
    m_Cameras.remove(entry);
    m_OffScreenCameras.remove(entry);
    InsertCamera(*camera);
}

void RenderManager::InsertCamera(Camera& camera)
{
    CameraContainer& cameras = camera.GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    const float depth = camera.GetDepth();
    CameraContainer::iterator it = cameras.begin();
    // Stops at the first strictly greater depth, so equal depths keep their order of adding: a new
    // 0 in a list of -1, 0, 1 lands just before the 1. Entries of destroyed cameras are stepped
    // over.
    for (; it != cameras.end(); ++it)
    {
        const Camera* listed = *it;
        if (listed != nullptr && listed->GetDepth() > depth)
            break;
    }
    cameras.insert(it, PPtr<Camera>(&camera));
}

void RenderManager::RemoveCamera(Camera* camera)
{
    if (camera == nullptr)
        return;
    RemoveFromQueuesAndLists(PPtr<Camera>(camera));
}

void RenderManager::RemoveFromQueuesAndLists(const PPtr<Camera>& camera)
{
    // A removal cancels an addition queued before it, and taking the camera out of the removal
    // queue as well keeps it there once at most.
    m_CamerasToAdd.remove(camera);
    m_CamerasToRemove.remove(camera);
    // During the loop the list entry has to stay, because RenderCameras holds an iterator into
    // m_Cameras.
    if (m_InsideRenderLoop)
        m_CamerasToRemove.push_back(camera);
    else
    {
        m_Cameras.remove(camera);
        m_OffScreenCameras.remove(camera);
    }
    // By ID: the camera may be gone already (a queued removal).
    if (m_CurrentCamera != nullptr && m_CurrentCameraID == camera.GetInstanceID())
        SetCurrentCamera(FirstOnscreenCamera());
}

Camera* RenderManager::FirstOnscreenCamera() const
{
    // While rendering this may be the camera just queued for removal; should
    // it be destroyed, GetCurrentCamera answers null rather than a dangling
    // pointer.
    return m_Cameras.empty() ? nullptr : static_cast<Camera*>(m_Cameras.front());
}

void RenderManager::AddRemoveCamerasDelayed()
{
    // Handled by reference, so that a camera destroyed since it was queued
    // still leaves the lists (and is not added). A removal doesn't cancel an
    // addition queued after it: that is how a camera whose depth changed
    // during rendering gets re-sorted.
    for (const PPtr<Camera>& entry : TakeUniqueCameras(m_CamerasToRemove))
    {
        m_Cameras.remove(entry);
        m_OffScreenCameras.remove(entry);
        if (m_CurrentCamera != nullptr && m_CurrentCameraID == entry.GetInstanceID())
            SetCurrentCamera(FirstOnscreenCamera());
    }
    for (const PPtr<Camera>& entry : TakeUniqueCameras(m_CamerasToAdd))
    {
        if (Camera* camera = entry)
            AddCamera(camera);
    }
}

namespace
{
// Fed from two places: the DoCull calls in RenderCameras, and the build and sort in
// RenderRetained. It has no lock, so adding and taking belong on one thread.
uint64_t gCullingAndQueueTicks = 0;
} // namespace

void AddCullingAndQueueTicks(uint64_t ticks)
{
    gCullingAndQueueTicks += ticks;
}

uint64_t TakeCullingAndQueueTicks()
{
    const uint64_t ticks = gCullingAndQueueTicks;
    gCullingAndQueueTicks = 0;
    return ticks;
}

void RenderManager::RenderCameras()
{
    m_InsideRenderLoop = true;
    // The lists don't change while the flag is up: additions and removals
    // are queued.
    for (const PPtr<Camera>& entry : m_Cameras)
    {
        Camera* camera = entry;
        // Done before the checks, so a disabled camera is current for its turn too and a destroyed
        // one leaves none. RenderRetained takes its camera from here.
        SetCurrentCamera(camera);
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        const uint64_t cullStart = GetMonotonicClockTicks();
        camera->DoCull(false, camera->GetPosition(), true);
        AddCullingAndQueueTicks(GetMonotonicClockTicks() - cullStart);
        // Asked a second time, since the camera may have been disabled during DoCull.
        if (camera->GetEnabled())
            camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    }
    // The flag must drop before the queues are applied, or AddCamera would just queue the cameras
    // again.
    m_InsideRenderLoop = false;
    AddRemoveCamerasDelayed();
}

// Duplicates are not looked for: a renderable added twice at one queue is called twice, and one
// removal takes out both entries.
void RenderManager::AddCameraRenderable(Renderable* renderable, int queue)
{
    if (renderable == nullptr)
        return;
    // A multimap inserts an equal key after the ones already there.
    m_Renderables.insert(Renderables::value_type(queue, renderable));
}

void RenderManager::RemoveCameraRenderable(Renderable* renderable)
{
    if (renderable == nullptr)
        return;
    // The whole map is searched, because it is keyed by queue and the renderable may sit at
    // several.
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second != renderable)
        {
            ++it;
            continue;
        }
        if (m_RenderablesWalkDepth > 0)
        {
            // A walk holds an iterator somewhere in the map.
            it->second = nullptr;
            m_RenderablesHaveEmptyEntries = true;
            ++it;
        }
        else
            it = m_Renderables.erase(it);
    }
}

// Each walk raises the depth first and calls this last. A nested walk ends at depth 1 or more and
// leaves the empty entries alone, since an outer iterator may stand on one of them.
void RenderManager::EndRenderablesWalk()
{
    if (--m_RenderablesWalkDepth > 0 || !m_RenderablesHaveEmptyEntries)
        return;
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == nullptr)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
    m_RenderablesHaveEmptyEntries = false;
}

void RenderManager::PreCullRenderables()
{
    ++m_RenderablesWalkDepth;
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end(); ++it)
    {
        if (Renderable* renderable = it->second)
            renderable->PreCull();
    }
    EndRenderablesWalk();
}

void RenderManager::RenderRenderables(int firstQueue, int endQueue, Shader* replacementShader,
                                      const std::string& replacementTag)
{
    ++m_RenderablesWalkDepth;
    // The upper bound is exclusive: 1000 to 2001 calls entries at 1000 and 2000 but not at 2001.
    // Inserting into a multimap keeps iterators valid, so a called renderable may add others.
    for (Renderables::iterator it = m_Renderables.lower_bound(firstQueue);
         it != m_Renderables.end() && it->first < endQueue; ++it)
    {
        if (Renderable* renderable = it->second)
            renderable->RenderRenderable(it->first, replacementShader, replacementTag);
    }
    EndRenderablesWalk();
}

void RenderManager::RenderRenderablesFrom(int firstQueue, Shader* replacementShader, const std::string& replacementTag)
{
    ++m_RenderablesWalkDepth;
    for (Renderables::iterator it = m_Renderables.lower_bound(firstQueue); it != m_Renderables.end(); ++it)
    {
        if (Renderable* renderable = it->second)
            renderable->RenderRenderable(it->first, replacementShader, replacementTag);
    }
    EndRenderablesWalk();
}

void RenderManager::SetWindowRect(const Rectf& window, const Rectf* device)
{
    // Both rectangles are stored before the cameras are told, so a callback that reads them gets
    // the new size.
    m_WindowRect = window;
    m_DeviceRect = device != nullptr ? *device : window;
    // A camera may re-register from its callback; walk a copy.
    const CameraContainer cameras = m_Cameras;
    for (const PPtr<Camera>& entry : cameras)
    {
        if (Camera* camera = entry)
            camera->WindowSizeHasChanged();
    }
}

Rectf RenderManager::GetZeroBaseWindowRect() const
{
    // Size without position: a window at (10, 20) of 800 by 600 gives (0, 0, 800, 600).
    return Rectf(0.0F, 0.0F, m_WindowRect.width, m_WindowRect.height);
}

RenderManager* GetRenderManagerPtr()
{
    return static_cast<RenderManager*>(GetManagerPtrFromContext(ManagerContext::kRenderManager));
}

// Dereferenced without a check, so the manager must exist; code that may run earlier uses
// GetRenderManagerPtr.
RenderManager& GetRenderManager()
{
    return *GetRenderManagerPtr();
}

void RenderManagerSetWindowRectFromDevice(int x, int y, int width, int height)
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->SetWindowRect(
            Rectf(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width), static_cast<float>(height)),
            nullptr);
    }
}

void RenderManagerSetWindowRect(const Rectf& window, const Rectf& device)
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetWindowRect(window, &device);
}
