/*
 * Joins the low-level screen and settings classes to the rest of the player through small
 * adapters. The adapters hold no state: each call is forwarded to a manager, a capability record
 * or a static texture setter at the moment it is made, so answers follow the current settings.
 * InstallSettingsHooks creates one of each and registers it under its interface type, which is how
 * callers reach it.
 */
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
#include "Runtime/Utilities/Service.h"

void PlayerScreenServices::WriteResolutionPreferences(int width, int height, int fullScreen)
{
    // The full-screen flag is stored as the int it arrives as; nothing here reduces it to 0 or 1.
    PlayerPrefs::SetInt(kResolutionWidth, width);
    PlayerPrefs::SetInt(kResolutionHeight, height);
    PlayerPrefs::SetInt(kIsFullScreen, fullScreen);
}

void PlayerScreenServices::SetWindowRect(const Rectf& window, const Rectf& deviceRect)
{
    RenderManagerSetWindowRect(window, deviceRect);
}

bool PlayerScreenServices::FullScreenSwitchResizes()
{
    return gGraphicsCaps.fullScreenSwitchResizes;
}

namespace
{
class ScreenOrientation : public GfxOrientation
{
public:
    bool IsPortrait() override { return GetScreenManager().IsPortrait(); }
};

class ScreenForInput : public InputScreen
{
public:
    void QueryScreen(bool& portrait, int& screenHeight) override
    {
        const ScreenManager& screen = GetScreenManager();
        portrait = screen.IsPortrait();
        screenHeight = screen.GetHeight();
    }
};

// Until the build settings are loaded the data counts as made by their
// default version.
class BuildSettingsVersion : public DataBuildVersion
{
public:
    uint32_t GetNumericVersion() override
    {
        const BuildSettings* settings = GetBuildSettings();
        // The leading :: below picks the free function that takes a string; unqualified, the name
        // would find this class's own member, which takes no argument.
        if (settings == nullptr)
            return static_cast<uint32_t>(::GetNumericVersion("1.6.0"));
        return static_cast<uint32_t>(settings->GetNumericVersion());
    }
};

class TextureLimits : public TextureQualityLimits
{
public:
    void SetAnisoLimit(int anisotropicTextures) override { Texture::SetAnisoLimit(anisotropicTextures); }
    void SetMasterTextureLimit(int textureQuality) override { Texture::SetMasterTextureLimit(textureQuality); }
};
} // namespace

void InstallSettingsHooks()
{
    // Static storage keeps the adapters alive after this function returns, so the registered
    // pointers stay valid.
    static PlayerScreenServices screen;
    InstallService<ScreenManagerServices>(&screen);
    static ScreenOrientation orientation;
    InstallService<GfxOrientation>(&orientation);
    static ScreenForInput screenForInput;
    InstallService<InputScreen>(&screenForInput);
    static BuildSettingsVersion buildVersion;
    InstallService<DataBuildVersion>(&buildVersion);
    // The quality level decides anisotropy and the mip levels skipped on upload
    // for every texture.
    static TextureLimits textureLimits;
    InstallService<TextureQualityLimits>(&textureLimits);
}
