/*
 * Connects the camera code to start-up, the frame's drawing and tear-down through four free
 * functions. Those that go through the render manager or the scene do nothing while it does not
 * exist.
 */
#include "Runtime/Camera/CameraStartup.h"

#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SpecialPasses.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Utilities/Hooks.h"

void InstallCameraHooks()
{
    InstallRendererHooks();
    // InstallHooks receives the table's address, so it is static and stays valid after the call.
    static const GfxWindowRectHooks kWindowRect = {&RenderManagerSetWindowRectFromDevice};
    InstallHooks(&kWindowRect);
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
