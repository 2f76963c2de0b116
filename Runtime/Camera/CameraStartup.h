#pragma once

// The render pipeline's side of the seams that the layers below it leave:
// the mesh and material tables and the device's report of its window size.
// Tables shared with other subsystems (the player loop, the screen manager,
// script behaviours) are filled by the player's start-up with the functions
// below and those of RenderManager.h and ScriptRenderables.h.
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
