#pragma once

class CameraEffects;

// This library's side of what cameras and lights ask of it (CameraEffects):
// the camera game object's Skybox component, the level's halo manager and the
// flare manager. The effects module installs it at the engine's start-up;
// tests that draw effects install it for their length with ScopedService.
CameraEffects& GetEffectsForCamera();
