#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Rect.h"

class Camera;
class Shader;

// An object drawn by the render queue at a queue value for every camera
// (halos, projectors, scripts with OnRenderObject).
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(int queue, Shader* replacementShader, const std::string& replacementTag) = 0;
    virtual void PreCull() = 0;
};

// A camera's layer: drawn before (PreRender, last added first) and after
// (PostRender, first added first) the camera draws its scene. The arguments
// are the replacement shader and tag of the current render.
class CameraRenderable
{
public:
    virtual ~CameraRenderable() {}
    virtual void PreRender(Shader* replacementShader, const std::string& replacementTag) = 0;
    virtual void PostRender(Shader* replacementShader, const std::string& replacementTag) = 0;
};

// Knows every active camera, ordered by depth, renders the on-screen ones
// once per frame and keeps the window rectangle, the current camera and the
// camera renderables. Registration changes made while the cameras render are
// queued and applied after the frame's rendering.
class RenderManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(RenderManager, GlobalGameManager)
public:
    typedef std::list<PPtr<Camera>> CameraContainer;
    typedef std::multimap<int, Renderable*> Renderables;

    explicit RenderManager(ObjectCreationMode mode);
    virtual ~RenderManager();

    void AddCamera(Camera* camera);
    void RemoveCamera(Camera* camera);
    void AddRemoveCamerasDelayed();
    void RenderCameras();

    // Renderables of equal queue keep their insertion order; one renderable
    // may be added at several queues.
    void AddCameraRenderable(Renderable* renderable, int queue);
    // Erases every entry of the renderable. During a walk (below) the entries
    // are emptied (null) instead and erased when the walk ends.
    void RemoveCameraRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }
    // Walks that let the called renderables add and remove renderables
    // (a script disabling itself from OnPreCull): removed entries are not
    // called any more, added ones are called when they sort after the current.
    // PreCull of every entry in ascending queue order.
    void PreCullRenderables();
    // RenderRenderable (with the entry's queue) of every entry whose queue is
    // in [firstQueue, endQueue), in ascending queue order.
    void RenderRenderables(int firstQueue, int endQueue, Shader* replacementShader, const std::string& replacementTag);
    // The same for every entry whose queue is at least firstQueue (the end of
    // the render queue, which must include the largest queue value).
    void RenderRenderablesFrom(int firstQueue, Shader* replacementShader, const std::string& replacementTag);

    // device null: the device rectangle is the window.
    void SetWindowRect(const Rectf& window, const Rectf* device = nullptr);
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    const Rectf& GetDeviceRect() const { return m_DeviceRect; }
    Rectf GetZeroBaseWindowRect() const;

    // Null once the camera no longer exists.
    Camera* GetCurrentCamera() const;
    void SetCurrentCamera(Camera* camera);
    const int* GetCurrentViewPort() const { return m_CurrentViewPort; }
    int* GetCurrentViewPortWriteable() { return m_CurrentViewPort; }

    // On-screen cameras by ascending depth (equal depths in order of adding).
    const CameraContainer& GetOnscreenCameras() const { return m_Cameras; }
    const CameraContainer& GetOffscreenCameras() const { return m_OffScreenCameras; }
    bool IsInsideRenderLoop() const { return m_InsideRenderLoop; }

private:
    void InsertCamera(Camera& camera);
    void RemoveFromQueuesAndLists(const PPtr<Camera>& camera);
    Camera* FirstOnscreenCamera() const;
    void EndRenderablesWalk();

    Camera* m_CurrentCamera;
    // Tells whether m_CurrentCamera still exists: a camera may be destroyed
    // while it is current.
    int m_CurrentCameraID;
    CameraContainer m_Cameras;
    CameraContainer m_OffScreenCameras;
    CameraContainer m_CamerasToAdd;
    CameraContainer m_CamerasToRemove;
    bool m_InsideRenderLoop;
    Rectf m_WindowRect;
    Rectf m_DeviceRect;
    int m_CurrentViewPort[4];
    Renderables m_Renderables;
    int m_RenderablesWalkDepth;
    bool m_RenderablesHaveEmptyEntries;
};

// The manager in slot 6; null before start-up made it.
RenderManager* GetRenderManagerPtr();
RenderManager& GetRenderManager();

// What the device and the screen manager are given (the GfxWindowRect and
// ScreenManagerServices services): the window rectangle, without and with a separate
// device rectangle. Nothing happens while there is no render manager.
void RenderManagerSetWindowRectFromDevice(int x, int y, int width, int height);
void RenderManagerSetWindowRect(const Rectf& window, const Rectf& device);

// Monotonic-clock ticks the cameras spent culling and building their render
// queues (the part of rendering that is the engine's own work, before the
// draw calls): Add counts a piece, Take returns the sum since the last Take
// and starts a new one. The player loop takes it once a frame.
void AddCullingAndQueueTicks(uint64_t ticks);
uint64_t TakeCullingAndQueueTicks();
