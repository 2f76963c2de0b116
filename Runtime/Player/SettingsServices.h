#pragma once

// The settings classes and the screen manager sit low in the engine; the
// services they use (player preferences, graphics capabilities) and the
// readers of the screen's orientation (the graphics device, touch input, the
// script runtime's build-version check) sit elsewhere. These join them.

// Plugs the screen manager into the player preferences, the graphics
// capabilities, the graphics device and touch input, and the build settings'
// numeric version into the script runtime, and the quality settings into the
// textures' anisotropy and master texture limit. Call once at start-up, before the
// settings load.
void InstallSettingsHooks();
