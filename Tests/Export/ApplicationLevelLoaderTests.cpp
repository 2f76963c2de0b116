/*
 * Starts the player on a small data folder and calls Application's binding functions directly from
 * C++, so that requests pass through the level loader installed at start-up. A valid load request
 * is only held as pending until LoadLevelIfWanted carries it out, and the tests look at the state
 * on both sides of that step. The data must be written before StartPlayer, because the level count
 * and the build settings come from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Export/Generated/BaseClass.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/SaveAndLoadHelper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Player/PlayerTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// Application's level rows over the level loader the player installs at
// start-up, on a data folder of three levels. Only rows that take and give
// numbers are called here: no script runtime runs in this process.

namespace
{
// Must match the logged text in full, line break included, because CountExact is used with it.
// Index -1 gives a message that begins "Level -1 couldn't be loaded".
std::string NotInBuildMessage(int index)
{
    return "Level " + std::to_string(index) +
           " couldn't be loaded because it is not added to the build settings.\n"
           "To add a level to the build settings use the menu File->Build Settings...";
}
} // namespace

TEST_F(PlayerTest, StartUpInstallsTheLevelLoaderForScripts)
{
    // Removes a table that an earlier test in the same process may have left, so the one found
    // below must come from StartPlayer.
    SetLevelLoaderFunctions(nullptr);
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    EXPECT_NE(GetInstalledHooks<LevelLoaderFunctions>(), nullptr);
    EXPECT_EQ(Application_Get_Custom_PropLevelCount(), 3);
    EXPECT_EQ(Application_Get_Custom_PropLoadedLevel(), 0);
    EXPECT_EQ(Application_Get_Custom_PropIsLoadingLevel(), 0);
}

TEST_F(PlayerTest, ScriptLoadOutsideTheBuildLogsTheLoadersMessage)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    // Three levels give the valid indices 0 to 2, so 3 is the first one past the end and -1 the
    // first one before the start.
    for (int index : {3, -1, 1000})
    {
        SCOPED_TRACE(index);
        LogCapture log;
        Application_CUSTOM_LoadLevel(index);
        Application_CUSTOM_LoadLevelAdditive(index);
        // The single and the additive request each log the same text once. The total of 2 on the
        // next line rules out other messages.
        EXPECT_EQ(log.CountExact(NotInBuildMessage(index), kError), 2) << log.Dump();
        EXPECT_EQ(log.Count(), 2u) << log.Dump();
        // A refused request must leave nothing pending, or scripts would see a load that never
        // ends.
        EXPECT_EQ(Application_Get_Custom_PropIsLoadingLevel(), 0);
    }
}

TEST_F(PlayerTest, ScriptLoadHappensAtTheNextFrameStart)
{
    WriteStandardData(3);
    ASSERT_TRUE(StartPlayer());
    LogCapture log;
    Application_CUSTOM_LoadLevelAdditive(1);
    // The request has only been stored so far: its index and flag are pending, and the loaded
    // level is still 0.
    EXPECT_EQ(GetLevelLoading().GetPendingLevel(), 1);
    EXPECT_TRUE(GetLevelLoading().GetPendingAdditive());
    // A later request of the same frame wins.
    Application_CUSTOM_LoadLevel(2);
    EXPECT_EQ(GetLevelLoading().GetPendingLevel(), 2);
    EXPECT_FALSE(GetLevelLoading().GetPendingAdditive());
    EXPECT_EQ(Application_Get_Custom_PropIsLoadingLevel(), 1);
    EXPECT_EQ(Application_Get_Custom_PropLoadedLevel(), 0) << "nothing loads before the next frame";

    // Stands in for the start of the next frame. It loads pending level 2 and clears the request,
    // so isLoadingLevel drops back to 0.
    GetLevelLoading().LoadLevelIfWanted();
    EXPECT_EQ(Application_Get_Custom_PropLoadedLevel(), 2);
    EXPECT_EQ(Application_Get_Custom_PropIsLoadingLevel(), 0);
    EXPECT_NE(FindGameObject("Level2"), nullptr);
    EXPECT_EQ(FindGameObject("First"), nullptr) << "a single load replaces the scene";
    EXPECT_EQ(log.Count(), 0u) << log.Dump();
}

TEST_F(PlayerTest, StreamingQueriesFollowTheBuildSettingsOfTheData)
{
    WriteStandardData(2);
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(Application_Get_Custom_PropLevelCount(), 2);
    // Two levels give the indices 0 and 1, so 2 is just past the end.
    EXPECT_EQ(Application_CUSTOM_GetStreamProgressForLevel(2), 0.0F);
    EXPECT_EQ(Application_CUSTOM_GetStreamProgressForLevel(1), 1.0F);
    EXPECT_EQ(Application_CUSTOM_CanStreamedLevelBeLoaded(-1), 0);
    EXPECT_EQ(Application_CUSTOM_CanStreamedLevelBeLoaded(0), 1);
    EXPECT_EQ(Application_CUSTOM_CanStreamedLevelBeLoaded(2), 0);
    EXPECT_EQ(Application_CUSTOM_GetBuildTorvuVersion(), GetBuildSettings()->GetNumericVersion());
}

TEST_F(PlayerTest, ScriptRunInBackgroundChangesThePlayerSettings)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    PlayerSettings* settings = GetPlayerSettings();
    ASSERT_NE(settings, nullptr);
    const bool initial = settings->GetRunInBackground();
    // Clears earlier marks so that the non-zero check at the end proves that the setter made one.
    settings->ClearDirtyMarksInternal();
    Application_Set_Custom_PropRunInBackground(!initial);
    EXPECT_EQ(settings->GetRunInBackground(), !initial);
    EXPECT_EQ(Application_Get_Custom_PropRunInBackground() != 0, !initial);
    EXPECT_NE(settings->GetDirtyMarks(), 0);
}
