#include "Runtime/Player/PlayerEntryPoints.h"

#include <cstdlib>

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/SkinnedMeshRenderer.h"
#include "Runtime/Audio/AudioStartup.h"
#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/MusicTrackHooks.h"
#include "Runtime/Camera/CameraStartup.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/ScriptRenderables.h"
#include "Runtime/Dynamics/DynamicsStartup.h"
#include "Runtime/Export/RegisterInternalCalls.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Particles/ParticleStartup.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerLoopHooks.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderStartup.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// Every registration that still points at the behaviour goes.
void ScriptBehaviourDestroyed(MonoBehaviour& behaviour)
{
    ScriptCameraRenderableDestroyed(behaviour);
    ScriptImageFilterDestroyed(behaviour);
}

bool InitializeMonoWithBindings(const std::string& runtimeDirectory, const std::string& dataDirectory)
{
    // The runtime registers the engine's internal calls as it starts; the
    // bindings hand it their tables first.
    InstallInternalCallRegistration();
    if (!InitializeMonoFromMain(runtimeDirectory, dataDirectory))
        return false;
    // Without the engine assembly no script can run and no engine object gets
    // a managed wrapper: a game that cannot start, not one without scripts. A
    // folder without "mainData" is no data folder at all, which the engine's
    // start-up says in its own words.
    if (IsFileCreated(AppendPathName(dataDirectory, "mainData")) && !CheckEngineAssembly())
        return false;
    // Level loads end with a full collection of the script heap.
    static PlayerLoopHooks loopHooks;
    loopHooks.collectScriptHeap = &CollectScriptHeap;
    loopHooks.initializeShaders = &InitializeShaders;
    loopHooks.clearMaterialProperties = &ClearAllMaterialProperties;
    loopHooks.cleanupShaders = &CleanupShaders;
    loopHooks.updateAllRenderers = &Renderer::UpdateAllRenderers;
    loopHooks.updateAllSkinnedMeshes = &SkinnedMeshRenderer::UpdateAllSkinnedMeshes;
    loopHooks.renderCameras = &RenderAllCameras;
    loopHooks.clearIntermediateRenderers = &ClearSceneIntermediateRenderers;
    loopHooks.cullerFlushAll = &Torvu::Culler::FlushAll;
    loopHooks.renderBufferGarbageCollect = &RenderBufferManager::GarbageCollect;
    loopHooks.renderTextureReleaseAll = &RenderTexture::ReleaseAll;
    loopHooks.releaseTemporaryRenderBuffers = &ReleaseTemporaryRenderBuffers;
    loopHooks.updateCaptureScreenshot = &UpdateCaptureScreenshot;
    loopHooks.setRender2TextureRequired = &ImageFilters::SetRender2TextureRequired;
    loopHooks.physicsResetInterpolatedTransformPosition = &PhysicsResetInterpolatedTransformPosition;
    loopHooks.physicsFixedUpdate = &PhysicsFixedUpdate;
    loopHooks.physicsDynamicUpdate = &PhysicsDynamicUpdate;
    loopHooks.physicsRecreateScene = &PhysicsRecreateScene;
    loopHooks.physicsAwakeFromLoad = &PhysicsAwakeFromLoad;
    loopHooks.updateCharacterControllers = &UpdateCharacterControllers;
    loopHooks.animationUpdate = &AnimationManagerUpdate;
    loopHooks.audioFixedUpdate = &AudioFixedUpdate;
    loopHooks.audioUpdate = &AudioUpdate;
    loopHooks.audioSetPause = &AudioSetPause;
    loopHooks.updateAllParticleSystems = &ParticleEmitter::UpdateAllParticleSystems;
    loopHooks.textMeshGarbageCollect = &TextMeshGenerator2::GarbageCollect;
    loopHooks.textMeshFlush = &TextMeshGenerator2::Flush;
    loopHooks.guiSendQueuedEvents = &GUIManagerSendQueuedEvents;
    loopHooks.guiRepaint = &GUIManagerRepaint;
    loopHooks.guiReleaseDestroyedScriptStates = &GUIManagerReleaseDestroyedScriptStates;
    InstallHooks(&loopHooks);
    // Playing sources of native clips and the audio clean-up reach the music
    // track through its table.
    InstallHooks(&GetMusicTrackHooks());
    // Script behaviours reach the render manager's camera renderables and
    // their cameras' image filters; the GUI manager then adds its entries
    // (OnGUI scripts, the managed event copy) to a copy of this table, and
    // takes the input side's simulated mouse events.
    static MonoBehaviourRegistrationHooks registrationHooks;
    registrationHooks.addCameraRenderable = &AddScriptCameraRenderable;
    registrationHooks.removeCameraRenderable = &RemoveScriptCameraRenderable;
    registrationHooks.addImageFilter = &AddScriptImageFilter;
    registrationHooks.removeImageFilter = &RemoveScriptImageFilter;
    registrationHooks.behaviourDestroyed = &ScriptBehaviourDestroyed;
    InstallHooks(&registrationHooks);
    InstallGUIManagerHooks();
    return true;
}
} // namespace

PlayerStartupSteps GetDefaultPlayerStartupSteps()
{
    PlayerStartupSteps steps;
    steps.initializeMono = &InitializeMonoWithBindings;
    steps.initEngineNoGraphics = &PlayerInitEngineNoGraphics;
    steps.initializeGfxDevice = &InitializeGfxDevice;
    steps.initEngineGraphics = &PlayerInitEngineGraphics;
    steps.inputInit = &iphone::InputInit;
    steps.loadFirstLevel = &PlayerLoadFirstLevel;
    return steps;
}

PlayerStartupSteps& GetPlayerStartupSteps()
{
    static PlayerStartupSteps steps = GetDefaultPlayerStartupSteps();
    return steps;
}

bool TorvuInitApplicationSteps(const std::string& bundlePath)
{
    PlayerStartupSteps& steps = GetPlayerStartupSteps();
    const std::string dataFolder = AppendPathName(bundlePath, "Data");

    if (!steps.initializeMono(dataFolder, dataFolder))
    {
        printf_console("   mono intialization failed\n");
        return false;
    }
    if (!steps.initEngineNoGraphics(dataFolder, bundlePath))
    {
        printf_console("   engine intialization failed\n");
        return false;
    }
    // The script manager loads the assemblies as "mainData" is read; the
    // engine assembly was checked beforehand, but the runtime may still
    // refuse to load it.
    const MonoManager* monoManager = GetMonoManagerPtr();
    if (IsMonoInitialized() && monoManager != nullptr &&
        monoManager->GetAssemblyImage(MonoManager::kEngineAssembly) == nullptr)
    {
        printf_console("   mono intialization failed\n");
        return false;
    }
    if (!steps.initializeGfxDevice())
    {
        printf_console("   gfx device intialization failed\n");
        return false;
    }
    if (!steps.initEngineGraphics(false))
    {
        printf_console("   gfx intialization failed\n");
        return false;
    }
    steps.inputInit();
    steps.loadFirstLevel();
    return true;
}

extern "C"
{
    void TorvuInitApplication(const char* bundlePath)
    {
        if (!TorvuInitApplicationSteps(bundlePath != nullptr ? bundlePath : ""))
            exit(1);
    }

    void TorvuInputProcess()
    {
        if (GetPlayerPause())
            return;
        iphone::InputProcess();
    }

    void TorvuPlayerLoop()
    {
        if (GetPlayerPause())
            return;
        PlayerLoop(false);
    }

    void TorvuPause(bool pause)
    {
        SetPlayerPause(pause);
    }

    void TorvuCleanup()
    {
        PlayerCleanup(false, true);
    }
}
