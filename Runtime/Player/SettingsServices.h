#pragma once

#include "Runtime/Misc/ScreenManager.h"

// The settings classes and the screen manager sit low in the engine; the
// services they use (player preferences, graphics capabilities) and the
// readers of the screen's orientation (the graphics device, touch input, the
// script runtime's build-version check) sit elsewhere. These join them.

// What the screen manager asks of the player: the resolution in the player
// preferences, the window rectangle in the render manager, and whether the
// graphics device resizes on a full-screen switch.
class PlayerScreenServices : public ScreenManagerServices
{
public:
    void WriteResolutionPreferences(int width, int height, int fullScreen) override;
    void SetWindowRect(const Rectf& window, const Rectf& deviceRect) override;
    bool FullScreenSwitchResizes() override;
};

// Plugs the screen manager into the player preferences, the graphics
// capabilities, the graphics device and touch input, and the build settings'
// numeric version into the script runtime, and the quality settings into the
// textures' anisotropy and master texture limit. Call once at start-up, before the
// settings load.
void InstallSettingsHooks();
