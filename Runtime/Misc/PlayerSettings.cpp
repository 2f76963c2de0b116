/*
 * Serializes the player's settings and keeps its two names usable. The constructor sets defaults,
 * Transfer replaces them with stored values, and RepairNames then runs from AwakeFromLoad and
 * CheckConsistency, because stored names can be empty or the placeholder. The fallback product
 * name is the last part of the current directory, so it depends on where the process stands at
 * that moment.
 */
#include "Runtime/Misc/PlayerSettings.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
const char* const kDefaultCompanyName = "YourCompanyName";
// What a project that never named its product carries.
const char* const kPlaceholderProductName = "TorvuPlayer";

const int kScreenSizeMetaFlags = 0x800;
const int kEngineVersionMetaFlags = 0x1;

// Start-up makes the data folder current, so a player without a product name
// is named after its data folder.
std::string CurrentDirectoryName()
{
    return GetLastPathNameComponent(File::GetCurrentDirectory());
}
} // namespace

IMPLEMENT_CLASS(PlayerSettings, nullptr, nullptr)

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    // The order of these calls is the order in which the fields are stored, so it must stay in
    // step with existing data. Align follows the strings and the run of flags, whose sizes can
    // leave the position off the boundary.
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(companyName);
    transfer.Align();
    TRANSFER(productName);
    transfer.Align();
    TRANSFER_WITH_FLAGS(defaultScreenWidth, kScreenSizeMetaFlags);
    TRANSFER_WITH_FLAGS(defaultScreenHeight, kScreenSizeMetaFlags);
    TRANSFER_WITH_FLAGS(defaultWebScreenWidth, kScreenSizeMetaFlags);
    TRANSFER_WITH_FLAGS(defaultWebScreenHeight, kScreenSizeMetaFlags);
    TRANSFER(displayResolutionDialog);
    TRANSFER(defaultIsFullScreen);
    TRANSFER(useAlphaInDashboard);
    TRANSFER(runInBackground);
    TRANSFER(captureSingleScreen);
    TRANSFER(m_ReservedFlag);
    transfer.Align();
    TRANSFER(firstStreamedLevelWithResources);
    TRANSFER_WITH_FLAGS(torvuRebuildLibraryVersion, kEngineVersionMetaFlags);
    TRANSFER_WITH_FLAGS(torvuForwardCompatibleVersion, kEngineVersionMetaFlags);
    TRANSFER_WITH_FLAGS(torvuStandardAssetsVersion, kEngineVersionMetaFlags);
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings::PlayerSettings(ObjectCreationMode mode)
    : Super(mode)
    , defaultScreenWidth(1024)
    , defaultScreenHeight(768)
    , defaultWebScreenWidth(600)
    , defaultWebScreenHeight(450)
    , displayResolutionDialog(1)
    , defaultIsFullScreen(false)
    , useAlphaInDashboard(false)
    , captureSingleScreen(false)
    , m_ReservedFlag(false)
    , firstStreamedLevelWithResources(0)
    , torvuRebuildLibraryVersion(0)
    , torvuForwardCompatibleVersion(22)
    , torvuStandardAssetsVersion(0)
    , companyName(kDefaultCompanyName)
    , productName(CurrentDirectoryName())
    , runInBackground(false)
{
}

PlayerSettings::~PlayerSettings()
{
}

void PlayerSettings::RepairNames()
{
    if (companyName.empty())
        companyName = kDefaultCompanyName;
    // A product really called "TorvuPlayer" is renamed too: with "/games/Racer" as the current
    // directory it becomes "Racer".
    if (productName.empty() || productName == kPlaceholderProductName)
        productName = CurrentDirectoryName();
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Runs on the loaded names, which have replaced the constructor's defaults by now.
    RepairNames();
}

void PlayerSettings::CheckConsistency()
{
    Super::CheckConsistency();
    RepairNames();
}

void PlayerSettings::SetRunInBackground(bool run)
{
    runInBackground = run;
    // Marks the object as changed; writing runInBackground directly would skip this.
    SetDirty();
}

PlayerSettings* GetPlayerSettings()
{
    // The cast isn't checked at run time, so the slot must hold a PlayerSettings or null.
    return static_cast<PlayerSettings*>(GetManagerFromContext(ManagerContext::kPlayerSettings));
}
