#pragma once

#include "Runtime/BaseClasses/RuntimeModule.h"

// The render pipeline's side of the seams that the layers below it leave:
// the mesh and material tables and the device's report of its window size.
// The camera module installs it at the engine's start-up, and the script
// behaviours' registrations of camera renderables and image filters once the
// script runtime runs.
void InstallCameraHooks();

// The frame's drawing step: every on-screen camera, by depth.
void RenderAllCameras();
// Once a frame, after all cameras and the GUI: the scene's one-frame
// renderers of draw-mesh calls are done.
void ClearSceneIntermediateRenderers();
// The full tear-down's release of temporary render buffers: the pool's
// textures (RenderBufferManager::Cleanup), the lights' generated cube
// cookies, and the special passes' parsed grab shader and remembered grab.
void ReleaseTemporaryRenderBuffers();

// What this folder brings to the player (Runtime/BaseClasses/RuntimeModule.h).
const RuntimeModule& GetCameraModule();
