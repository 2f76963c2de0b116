/*
 * Ties cameras to the player's life cycle: GetCameraModule returns a table that pairs player
 * phases with functions, from start-up through the frame's drawing to tear-down. The small
 * wrappers in it look up the render manager or the scene when they run and do nothing if there is
 * none. Two service objects carry calls the other way: one passes the device's window rectangle to
 * the render manager, the other passes script behaviours' registrations to the renderable and
 * image-filter functions. The script service is installed in a later phase than the window one,
 * once the script runtime has started.
 */
#include "Runtime/Camera/CameraModule.h"

#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/ScriptRenderables.h"
#include "Runtime/Camera/SpecialPasses.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Utilities/Service.h"

namespace
{
class RenderManagerWindowRect : public GfxWindowRect
{
public:
    void SetWindowRect(int x, int y, int width, int height) override
    {
        RenderManagerSetWindowRectFromDevice(x, y, width, height);
    }
};
} // namespace

void InstallCameraHooks()
{
    InstallRendererHooks();
    // The service is installed by address, so the object has to outlive this call; static storage
    // keeps it for the rest of the run.
    static RenderManagerWindowRect windowRect;
    InstallService<GfxWindowRect>(&windowRect);
    InstallSpecialPassHooks();
}

void RenderAllCameras()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RenderCameras();
}

void ClearSceneIntermediateRenderers()
{
    if (Torvu::Scene* scene = Torvu::GetScenePtr())
        scene->ClearIntermediateRenderers();
}

void ReleaseTemporaryRenderBuffers()
{
    RenderBufferManager::Cleanup();
    Light::CleanupGeneratedCubeCookies();
    // The grab blit is parsed again on the next grab, should there be one.
    CleanupSpecialPasses();
}

namespace
{
// Script behaviours reach the render manager's camera renderables and their
// cameras' image filters.
class ScriptRenderables : public ScriptRenderRegistration
{
public:
    void AddCameraRenderable(MonoBehaviour& behaviour, int queue) override
    {
        AddScriptCameraRenderable(behaviour, queue);
    }
    void RemoveCameraRenderable(MonoBehaviour& behaviour) override { RemoveScriptCameraRenderable(behaviour); }
    void AddImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera) override
    {
        AddScriptImageFilter(behaviour, camera);
    }
    void RemoveImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera) override
    {
        RemoveScriptImageFilter(behaviour, camera);
    }
    // Every registration that still points at the behaviour goes.
    void BehaviourDestroyed(MonoBehaviour& behaviour) override
    {
        // A behaviour can be registered both as a renderable and as an image filter, so both sides
        // are told; leaving one out would keep a pointer to a destroyed behaviour there.
        ScriptCameraRenderableDestroyed(behaviour);
        ScriptImageFilterDestroyed(behaviour);
    }
};

void InstallScriptRenderableHooks()
{
    // Static for the same reason as the window rectangle above: only the address is handed over.
    static ScriptRenderables renderables;
    InstallService<ScriptRenderRegistration>(&renderables);
}

// A new scene starts without image filters that need an off-screen target.
void ResetRender2TextureRequired()
{
    ImageFilters::SetRender2TextureRequired(false);
}
} // namespace

const RuntimeModule& GetCameraModule()
{
    // The lambda runs once, on the first call. Later calls return the same object, so callers may
    // keep the reference.
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "Camera";
        module.classes = &GetCameraClasses;
        // The steps name free and static functions, which hold no object of their own; whatever
        // manager or scene they need is fetched at the time of the call.
        module.steps = {
            {PlayerPhase::kInstallSeams, &InstallCameraHooks},
            {PlayerPhase::kScriptRuntimeStarted, &InstallScriptRenderableHooks},
            {PlayerPhase::kFrameCollect, &RenderBufferManager::GarbageCollect},
            {PlayerPhase::kRenderers, &Renderer::UpdateAllRenderers},
            {PlayerPhase::kRenderCameras, &RenderAllCameras},
            {PlayerPhase::kClearFrameRenderers, &ClearSceneIntermediateRenderers},
            {PlayerPhase::kScreenshot, &UpdateCaptureScreenshot},
            {PlayerPhase::kSceneLoadStart, &ResetRender2TextureRequired},
            {PlayerPhase::kBeforeDestroyWorld, &Torvu::Culler::FlushAll},
            {PlayerPhase::kReleaseRenderTextures, &RenderTexture::ReleaseAll},
            {PlayerPhase::kReleaseRenderBuffers, &ReleaseTemporaryRenderBuffers},
        };
        return module;
    }();
    return kModule;
}
