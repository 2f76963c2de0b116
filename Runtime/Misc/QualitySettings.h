#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/SerializeUtility.h"

// Where the quality settings push their texture values: the textures, a layer
// above this one, which the player plugs in at start-up (InstallSettingsHooks;
// Runtime/Utilities/Service.h). Without textures (tools, tests that link only
// the settings) there is nothing to tell.
class TextureQualityLimits
{
public:
    virtual ~TextureQualityLimits() = default;
    // Texture::SetAnisoLimit.
    virtual void SetAnisoLimit(int /*anisotropicTextures*/) {}
    // Texture::SetMasterTextureLimit.
    virtual void SetMasterTextureLimit(int /*textureQuality*/) {}
};

// Seven named sets of rendering quality values and the one in use. The choice
// of the player is kept in the preference "TorvuGraphicsQuality" and wins over
// the stored level when the settings load. The last set ("WebPlayer") is
// stored but can never be chosen.
class QualitySettings : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(QualitySettings, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct QualitySetting
    {
        DECLARE_SERIALIZE_NO_PPTR(QualitySetting)

        int32_t pixelLightCount;
        int32_t shadows;          // 0 none, 1 hard, 2 soft
        int32_t shadowResolution; // 0 to 2
        int32_t shadowCascades;   // 1 to 4
        float shadowDistance;
        int32_t blendWeights;        // bones per skinned vertex: 1, 2 or 4
        int32_t textureQuality;      // master texture limit, 0 to 3
        int32_t anisotropicTextures; // 0 to 3
        int32_t antiAliasing;
        bool syncToVBL;
        bool softVegetation;
    };

    enum
    {
        kFastest = 0,
        kFast,
        kSimple,
        kGood,
        kBeautiful,
        kFantastic,
        kWebPlayer,
        kLevelCount,
        // The highest level a player may choose.
        kMaxSelectableLevel = kFantastic
    };

    explicit QualitySettings(ObjectCreationMode mode);
    virtual ~QualitySettings();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override;
    virtual void Reset() override;

    static void InitializeClass();
    static void CleanupClass();

    int GetCurrentIndex() const { return m_EditorQuality; }
    // Clamped to the selectable levels; choosing another level stores it in
    // the preferences and applies it.
    void SetCurrentIndex(int index);
    // Pushes the current level's texture limits to the textures. The level
    // loader calls it after every load; the argument is not used.
    void Apply(int unused = -1);

    // The level in use; an index that loaded data left outside the selectable
    // levels (before AwakeFromLoad or CheckConsistency) reads the nearest one.
    const QualitySetting& GetCurrent() const;
    // Index checked by the caller, 0 to kLevelCount - 1.
    const QualitySetting& GetQualityForIndex(int index) const { return m_QualitySettings[index]; }
    QualitySetting& GetQualityForIndex(int index) { return m_QualitySettings[index]; }

    // Change that field of the current level as given (no clamping) and mark
    // the settings changed.
    void SetPixelLightCount(int count);
    void SetShadowCascades(int cascades);
    void SetShadowDistance(float distance);
    void SetSoftVegetation(bool soft);

    int32_t GetDefaultStandaloneQuality() const { return m_DefaultStandaloneQuality; }
    int32_t GetDefaultWebPlayerQuality() const { return m_DefaultWebPlayerQuality; }

    static const char* GetLevelName(int index);

private:
    void SetDefaults();
    QualitySetting& CurrentLevel();

    int32_t m_DefaultStandaloneQuality;
    int32_t m_DefaultWebPlayerQuality;
    // The current level.
    int32_t m_EditorQuality;
    QualitySetting m_QualitySettings[kLevelCount];
};

QualitySettings* GetQualitySettings();
