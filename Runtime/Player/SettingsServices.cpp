#include "Runtime/Player/SettingsServices.h"

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Utilities/Hooks.h"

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

void InstallSettingsHooks()
{
    static ScreenManagerHooks screenHooks;
    screenHooks.writeResolutionPreferences = &WriteResolutionPreferences;
    screenHooks.fullScreenSwitchResizes = &FullScreenSwitchResizes;
    screenHooks.setWindowRect = &RenderManagerSetWindowRect;
    InstallHooks(&screenHooks);

    static const GfxOrientationHooks kOrientationHooks = {&IsScreenPortrait};
    InstallHooks(&kOrientationHooks);
    static const InputScreenHooks kScreenQuery = {&QueryScreen};
    InstallHooks(&kScreenQuery);
    static const BuildNumericVersionHooks kBuildVersion = {&BuildNumericVersion};
    InstallHooks(&kBuildVersion);
    // The quality level decides anisotropy and the mip levels skipped on upload
    // for every texture.
    static const QualitySettingsHooks kTextureQuality = {&Texture::SetAnisoLimit, &Texture::SetMasterTextureLimit};
    InstallHooks(&kTextureQuality);
}
