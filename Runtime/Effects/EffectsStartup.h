#pragma once

// Fills the seams the render pipeline leaves for the effects of this
// library: the camera's sky box component, the light's flare and halo, the
// player loop's steps for them. Run by the player's start-up after
// InstallCameraHooks, and by tests that draw effects.
void InstallEffectsHooks();
