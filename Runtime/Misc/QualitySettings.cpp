/*
 * Holds the table of quality levels, loads and stores it, and hands the current level's texture
 * limits to the installed TextureQualityLimits service. The constructor and Reset fill the table
 * with built-in values, which loaded data then replaces. AwakeFromLoad lets the player's
 * preference override the stored index before it applies the level. Later changes of level go
 * through SetCurrentIndex, which keeps the index, the preference and the texture limits in step,
 * while the setters for single fields only edit the table and mark the object changed.
 */
#include "Runtime/Misc/QualitySettings.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Utilities/Service.h"

namespace
{
const int kQualityMetaFlags = 0x800;
// The web player's level is stored apart and hidden.
const int kWebPlayerMetaFlags = 0x801;

// Transfer uses these strings as the field names of the stored levels, so renaming one changes the
// data layout as well as the displayed name. The order must match the enum in the header.
const char* const kLevelNames[QualitySettings::kLevelCount] = {
    "Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic", "WebPlayer",
};

int Clamp(int value, int minimum, int maximum)
{
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// Keeps the web player's level out of reach: index 6 becomes 5 (Fantastic), and -1 becomes 0.
int ClampToSelectable(int index)
{
    return Clamp(index, 0, QualitySettings::kMaxSelectableLevel);
}

// Arguments go by position, and nearly all are plain ints, so a swapped pair still compiles. The
// two switches at the end are syncToVBL first, then softVegetation.
QualitySettings::QualitySetting MakeLevel(int pixelLights, int shadows, int resolution, int cascades, float distance,
                                          int blendWeights, int textureQuality, int anisotropic, int antiAliasing,
                                          bool syncToVBL, bool softVegetation)
{
    QualitySettings::QualitySetting level;
    level.pixelLightCount = pixelLights;
    level.shadows = shadows;
    level.shadowResolution = resolution;
    level.shadowCascades = cascades;
    level.shadowDistance = distance;
    level.blendWeights = blendWeights;
    level.textureQuality = textureQuality;
    level.anisotropicTextures = anisotropic;
    level.antiAliasing = antiAliasing;
    level.syncToVBL = syncToVBL;
    level.softVegetation = softVegetation;
    return level;
}
} // namespace

IMPLEMENT_CLASS(QualitySettings, &QualitySettings::InitializeClass, &QualitySettings::CleanupClass)

// The two flags are stored in the other order than they are kept in memory.
template<class TransferFunction>
void QualitySettings::QualitySetting::Transfer(TransferFunction& transfer)
{
    TRANSFER_WITH_FLAGS(pixelLightCount, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(shadows, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(shadowResolution, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(shadowCascades, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(shadowDistance, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(blendWeights, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(textureQuality, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(anisotropicTextures, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(antiAliasing, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(softVegetation, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(syncToVBL, kQualityMetaFlags);
    // Pads the stream after the two one-byte switches, so that the integers of the next level
    // start aligned. Reading and writing share this function and so agree on the padding.
    transfer.Align();
}

template<class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER_WITH_FLAGS(m_DefaultStandaloneQuality, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(m_DefaultWebPlayerQuality, kQualityMetaFlags);
    TRANSFER_WITH_FLAGS(m_EditorQuality, kQualityMetaFlags);
    // Each level is stored as a field of its own, not as an array, which lets the web player's
    // entry carry different flags.
    for (int i = 0; i < kLevelCount; i++)
        transfer.Transfer(m_QualitySettings[i], kLevelNames[i],
                          i == kWebPlayer ? kWebPlayerMetaFlags : kQualityMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(QualitySettings)

QualitySettings::QualitySettings(ObjectCreationMode mode)
    : Super(mode)
{
    SetDefaults();
}

QualitySettings::~QualitySettings()
{
}

void QualitySettings::InitializeClass()
{
}

void QualitySettings::CleanupClass()
{
}

// An index outside the table gives an empty string, not null, so the result can be used as text
// unchecked. The web player's level has a name here although it can't be selected.
const char* QualitySettings::GetLevelName(int index)
{
    if (index < 0 || index >= kLevelCount)
        return "";
    return kLevelNames[index];
}

// Each row follows MakeLevel's order. Good, for example, reads as 2 pixel lights, soft shadows (2)
// at resolution 1 with 2 cascades up to distance 100, 2 bones per vertex, texture limit 0,
// anisotropic setting 1, no anti-aliasing, no sync, soft vegetation. Fastest alone uses a texture
// limit of 1.
void QualitySettings::SetDefaults()
{
    m_QualitySettings[kFastest] = MakeLevel(0, 0, 0, 1, 30.0F, 1, 1, 0, 0, false, false);
    m_QualitySettings[kFast] = MakeLevel(0, 0, 0, 1, 30.0F, 2, 0, 0, 0, false, false);
    m_QualitySettings[kSimple] = MakeLevel(1, 1, 0, 1, 30.0F, 2, 0, 1, 0, false, false);
    m_QualitySettings[kGood] = MakeLevel(2, 2, 1, 2, 100.0F, 2, 0, 1, 0, false, true);
    m_QualitySettings[kBeautiful] = MakeLevel(3, 2, 2, 2, 150.0F, 4, 0, 2, 2, false, true);
    m_QualitySettings[kFantastic] = MakeLevel(4, 2, 2, 4, 300.0F, 4, 0, 2, 2, false, true);
    m_QualitySettings[kWebPlayer] = MakeLevel(2, 1, 1, 1, 150.0F, 2, 0, 1, 2, false, true);
    m_DefaultStandaloneQuality = kGood;
    m_DefaultWebPlayerQuality = kGood;
    m_EditorQuality = kGood;
}

void QualitySettings::Reset()
{
    Super::Reset();
    SetDefaults();
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The stored index serves as the fallback when no preference exists. The clamp comes after the
    // lookup because the preference can hold a number outside the selectable range, and this must
    // all happen before Apply reads the index.
    m_EditorQuality = ClampToSelectable(PlayerPrefs::GetInt(kGraphicsQuality, m_EditorQuality));
    Apply(-1);
}

// Repairs the values in place, level by level, so code reading the table afterwards can rely on
// the ranges enforced here.
void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    for (int i = 0; i < kLevelCount; i++)
    {
        // For blendWeights, in-between values round down to a supported count: 3 becomes 2, 7
        // becomes 4, and 0 or less becomes 1.
        QualitySetting& level = m_QualitySettings[i];
        // Only the lower end is limited; a large light count passes unchanged.
        if (level.pixelLightCount < 0)
            level.pixelLightCount = 0;
        level.shadows = Clamp(level.shadows, 0, 2);
        level.shadowResolution = Clamp(level.shadowResolution, 0, 2);
        level.shadowCascades = Clamp(level.shadowCascades, 1, 4);
        // Skinning blends 1, 2 or 4 bones.
        if (level.blendWeights < 1)
            level.blendWeights = 1;
        else if (level.blendWeights >= 5)
            level.blendWeights = 4;
        else if (level.blendWeights == 3)
            level.blendWeights = 2;
        level.textureQuality = Clamp(level.textureQuality, 0, 3);
        level.anisotropicTextures = Clamp(level.anisotropicTextures, 0, 3);
    }
    m_EditorQuality = ClampToSelectable(m_EditorQuality);
}

void QualitySettings::SetCurrentIndex(int index)
{
    // Clamping comes before the comparison, so asking for 6 while 5 is current counts as no
    // change: nothing is marked dirty, written to the preferences or applied.
    index = ClampToSelectable(index);
    if (index == m_EditorQuality)
        return;
    // The index has to be stored before Apply, which finds the level through GetCurrent.
    m_EditorQuality = index;
    SetDirty();
    PlayerPrefs::SetInt(kGraphicsQuality, m_EditorQuality);
    Apply(-1);
}

void QualitySettings::Apply(int)
{
    const QualitySetting& level = GetCurrent();
    // The values are read from the table at each call, so calling Apply again after an edit of the
    // current level pushes the new ones. Without an installed service the base class methods
    // ignore them.
    TextureQualityLimits& textures = GetService<TextureQualityLimits>();
    textures.SetAnisoLimit(level.anisotropicTextures);
    textures.SetMasterTextureLimit(level.textureQuality);
}

const QualitySettings::QualitySetting& QualitySettings::GetCurrent() const
{
    return m_QualitySettings[ClampToSelectable(m_EditorQuality)];
}

// Writable counterpart of GetCurrent with the same clamping, so an edit lands in the very level
// that GetCurrent reports, even while the index is out of range.
QualitySettings::QualitySetting& QualitySettings::CurrentLevel()
{
    return m_QualitySettings[ClampToSelectable(m_EditorQuality)];
}

void QualitySettings::SetPixelLightCount(int count)
{
    CurrentLevel().pixelLightCount = count;
    SetDirty();
}

// A value outside the range stays until CheckConsistency runs: 8 cascades read back as 8 and only
// then become 4.
void QualitySettings::SetShadowCascades(int cascades)
{
    CurrentLevel().shadowCascades = cascades;
    SetDirty();
}

void QualitySettings::SetShadowDistance(float distance)
{
    CurrentLevel().shadowDistance = distance;
    SetDirty();
}

// No Apply is needed here or in the setters above, since Apply pushes just the two texture limits
// and none of these fields.
void QualitySettings::SetSoftVegetation(bool soft)
{
    CurrentLevel().softVegetation = soft;
    SetDirty();
}

// The cast isn't checked at run time; it relies on this manager slot holding a QualitySettings.
QualitySettings* GetQualitySettings()
{
    return static_cast<QualitySettings*>(GetManagerFromContext(ManagerContext::kQualitySettings));
}
