#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/GameManager.h"

// Project-wide settings of the player. At run time only the names, the
// run-in-background switch and the two web strings matter; the rest is kept so
// that the settings read and write unchanged.
class PlayerSettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(PlayerSettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PlayerSettings(ObjectCreationMode mode);
    virtual ~PlayerSettings();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;

    const std::string& GetCompanyName() const { return companyName; }
    const std::string& GetProductName() const { return productName; }
    void SetCompanyName(const std::string& name) { companyName = name; }
    void SetProductName(const std::string& name) { productName = name; }

    bool GetRunInBackground() const { return runInBackground; }
    // Only the stored switch changes; nothing on this platform reacts to it.
    void SetRunInBackground(bool run);

    // The address the player was started from and the page's source value;
    // nothing fills them on this platform, so scripts get empty strings.
    const std::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    const std::string& GetSrcValue() const { return m_SrcValue; }
    void SetAbsoluteURL(const std::string& url) { m_AbsoluteURL = url; }
    void SetSrcValue(const std::string& value) { m_SrcValue = value; }

    int32_t defaultScreenWidth;
    int32_t defaultScreenHeight;
    int32_t defaultWebScreenWidth;
    int32_t defaultWebScreenHeight;
    int32_t displayResolutionDialog;
    bool defaultIsFullScreen;
    bool useAlphaInDashboard;
    bool captureSingleScreen;
    bool m_ReservedFlag;
    int32_t firstStreamedLevelWithResources;
    int32_t torvuRebuildLibraryVersion;
    int32_t torvuForwardCompatibleVersion;
    int32_t torvuStandardAssetsVersion;

private:
    // Names that data left empty (or at the engine's placeholder) get the
    // names a player falls back on.
    void RepairNames();

    std::string companyName;
    std::string productName;
    bool runInBackground;
    std::string m_AbsoluteURL;
    std::string m_SrcValue;
};

PlayerSettings* GetPlayerSettings();
