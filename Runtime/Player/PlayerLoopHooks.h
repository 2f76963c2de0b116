#pragma once

// The frame and the level loader call into subsystems that sit above the
// player's library or that are not part of this build yet: physics, audio,
// animation, particles, renderers and cameras, render textures, text meshes,
// the GUI, the culler, the shader system and the script runtime's collector.
// The player's start-up fills the entries of the subsystems it links and
// installs the table (Runtime/Utilities/Hooks.h); an empty entry, or no table,
// is a step that has nothing to do in this build. Tests install probes.
struct PlayerLoopHooks
{
    // Filled by the physics manager.
    void (*physicsResetInterpolatedTransformPosition)() = nullptr;
    void (*physicsFixedUpdate)() = nullptr;
    void (*physicsDynamicUpdate)() = nullptr;
    void (*physicsRecreateScene)() = nullptr;
    // The physics manager's AwakeFromLoad with the default mode, after a load.
    void (*physicsAwakeFromLoad)() = nullptr;
    // Filled by the character controller.
    void (*updateCharacterControllers)() = nullptr;

    // Filled by the audio manager.
    void (*audioFixedUpdate)() = nullptr;
    void (*audioUpdate)() = nullptr;
    void (*audioSetPause)(bool pause) = nullptr;

    // Filled by the animation manager; it tells fixed steps from the frame's
    // update through the time manager.
    void (*animationUpdate)() = nullptr;

    // Filled by particles, renderers and skinned meshes.
    void (*updateAllParticleSystems)() = nullptr;
    void (*updateAllRenderers)() = nullptr;
    void (*updateAllSkinnedMeshes)() = nullptr;

    // Filled by the render-texture pool and the text-mesh generator.
    void (*renderBufferGarbageCollect)() = nullptr;
    void (*renderTextureReleaseAll)() = nullptr;
    void (*textMeshGarbageCollect)() = nullptr;
    void (*textMeshFlush)() = nullptr;

    // Filled by the render manager, the scene, screenshots and image filters.
    void (*renderCameras)() = nullptr;
    void (*clearIntermediateRenderers)() = nullptr;
    void (*updateCaptureScreenshot)() = nullptr;
    void (*setRender2TextureRequired)(bool required) = nullptr;
    // Filled by the culler.
    void (*cullerFlushAll)() = nullptr;

    // Filled by the GUI manager.
    void (*guiSendQueuedEvents)() = nullptr;
    void (*guiRepaint)() = nullptr;
    // At a level load's clean-up, before the script heap's collection: the
    // managed GUI state of the scripts the load destroyed goes.
    void (*guiReleaseDestroyedScriptStates)() = nullptr;

    // Filled by the shader system: starts the shader language and makes the
    // default shader. False fails the graphics start-up.
    bool (*initializeShaders)() = nullptr;

    // Filled by the script runtime: one full collection of the script heap.
    void (*collectScriptHeap)() = nullptr;

    // The full tear-down only (never on the shell's exit): the render-buffer
    // pool with its cube cookies, every material's properties, the shaders.
    void (*releaseTemporaryRenderBuffers)() = nullptr;
    void (*clearMaterialProperties)() = nullptr;
    void (*cleanupShaders)() = nullptr;
};
