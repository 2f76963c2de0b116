/*
 * Connects the settings to the graphics, input and script version code through small adapter
 * functions, whose addresses InstallSettingsHooks hands out. The adapters look up their source at
 * each call, so a turned screen or newly loaded build settings take effect without installing
 * anything again.
 */
#include "Runtime/Misc/SettingsServices.h"

#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Input/PlayerPrefs.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/ScriptBuildVersion.h"

void ForceIncludeClass_QualitySettings();

namespace
{
void WriteResolutionPreferences(int width, int height, int fullScreen)
{
    PlayerPrefs::SetInt(kResolutionWidth, width);
    PlayerPrefs::SetInt(kResolutionHeight, height);
    PlayerPrefs::SetInt(kIsFullScreen, fullScreen);
}

bool FullScreenSwitchResizes()
{
    return gGraphicsCaps.fullScreenSwitchResizes;
}

bool IsScreenPortrait()
{
    return GetScreenManager().IsPortrait();
}

// Both answers come from the same manager, so the height fits the orientation: with a 320 x 480
// surface it is 480 in portrait and 320 in landscape.
void QueryScreen(bool& portrait, int& screenHeight)
{
    const ScreenManager& screen = GetScreenManager();
    portrait = screen.IsPortrait();
    screenHeight = screen.GetHeight();
}

// Until the build settings are loaded the data counts as made by their
// default version.
uint32_t BuildNumericVersion()
{
    const BuildSettings* settings = GetBuildSettings();
    if (settings == nullptr)
        return static_cast<uint32_t>(GetNumericVersion("1.6.0"));
    return static_cast<uint32_t>(settings->GetNumericVersion());
}
} // namespace

void RegisterSettingsClasses()
{
    ForceIncludeClass_QualitySettings();
}

// Can run before the build settings are loaded, because BuildNumericVersion copes with their
// absence.
void InstallSettingsHooks()
{
    ScreenManagerHooks& screen = GetScreenManagerHooks();
    screen.writeResolutionPreferences = &WriteResolutionPreferences;
    screen.fullScreenSwitchResizes = &FullScreenSwitchResizes;

    gGfxDeviceHooks.isPortrait = &IsScreenPortrait;
    SetInputScreenQuery(&QueryScreen);
    SetBuildNumericVersionFunction(&BuildNumericVersion);
}
