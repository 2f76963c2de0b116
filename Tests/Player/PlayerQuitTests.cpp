/*
 * Checks the ways a player ends: asking the scripts through NotifyPlayerQuit, PlayerCleanup with
 * and without force, the shell's TorvuCleanup, and the object sweep of CleanupAllObjects. Except
 * for the first test, each writes a one-level data folder, starts a player on it and reads the
 * outcome from the probe log, the managers or the object table. The probe vetoes a quit when
 * cancelQuit is set, so that flag has to be set before the quit is sent.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerEntryPoints.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Player/PlayerTestSupport.h"

TEST_F(PlayerTest, QuitBeforeStartupNeedsNoPermission)
{
    // No player was started, so no probe exists to receive the message: the quit is granted and
    // nothing is logged.
    EXPECT_TRUE(NotifyPlayerQuit());
    EXPECT_TRUE(GetPlayerProbeState().log.empty());
}

TEST_F(PlayerTest, QuitTellsEveryoneAndReleasesTheCursor)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    // Each of the four cursor settings is given the opposite of the value expected after the quit,
    // so the checks cannot pass on untouched state.
    GetScreenManager().SetShowCursor(false);
    GetScreenManager().SetCursorInWindow(true);
    GetScreenManager().SetAllowCursorLock(true);
    GetScreenManager().SetLockCursor(true);

    EXPECT_TRUE(NotifyPlayerQuit());
    EXPECT_EQ(1, GetPlayerProbeState().Count("OnApplicationQuit"));
    EXPECT_TRUE(GetInputManager()->GetShouldQuit());
    EXPECT_TRUE(GetScreenManager().GetShowCursor());
    EXPECT_FALSE(GetScreenManager().GetCursorInWindow());
    EXPECT_FALSE(GetScreenManager().GetLockCursor());
    EXPECT_FALSE(GetScreenManager().GetAllowCursorLock());
}

TEST_F(PlayerTest, CancelledQuitKeepsThePlayerRunning)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    GetPlayerProbeState().cancelQuit = true;

    // The second argument is the force flag. With false the probe's veto stands, and the player
    // must be left as it was: not paused, its persistent manager alive.
    EXPECT_FALSE(PlayerCleanup(false, false));
    EXPECT_FALSE(GetPlayerPause());
    EXPECT_EQ(1, GetPlayerProbeState().Count("OnApplicationQuit"));
    EXPECT_NE(nullptr, GetPersistentManager());
    EXPECT_FALSE(GetInputManager()->GetShouldQuit());
}

TEST_F(PlayerTest, ForcedQuitShutsDownDespiteTheScript)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    GetPlayerProbeState().cancelQuit = true;
    PlayerPrefs::SetInt("score", 7);

    EXPECT_TRUE(PlayerCleanup(false, true));
    EXPECT_TRUE(GetPlayerPause()) << "no frame runs after shut-down";
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_TRUE(IsFileCreated(PlayerPrefs::GetStorePath())) << "preferences are flushed";
    EXPECT_NE(nullptr, FindGameObject("First")) << "the engine is not torn down";
}

TEST_F(PlayerTest, ShellCleanupQuitsEvenWhenCancelled)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    GetPlayerProbeState().cancelQuit = true;
    TorvuCleanup();
    EXPECT_EQ(nullptr, GetPersistentManager());
    EXPECT_EQ(1, GetPlayerProbeState().Count("OnApplicationQuit"));
}

TEST_F(PlayerTest, FullCleanupOfObjectsKeepsMarkedOnesWhenAsked)
{
    WriteStandardData(1);
    ASSERT_TRUE(StartPlayer());
    // The two textures differ only in the hide flag. Their IDs are taken now, because the objects
    // cannot be asked once they are deleted.
    Object* marked = Object::Produce(SweepTexture::GetClassIDStatic());
    marked->SetHideFlags(kDontSave);
    const int markedID = marked->GetInstanceID();
    Object* plain = Object::Produce(SweepTexture::GetClassIDStatic());
    const int plainID = plain->GetInstanceID();

    CleanupAllObjects(true);
    EXPECT_EQ(marked, Object::IDToPointer(markedID));
    EXPECT_EQ(nullptr, Object::IDToPointer(plainID));
    EXPECT_EQ(nullptr, FindGameObject("First"));
    for (int slot = 1; slot < ManagerContext::kManagerCount; slot++)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot)) << ManagerContext::GetSlotClassName(slot);

    // Without the keep flag the mark no longer protects the texture.
    CleanupAllObjects(false);
    EXPECT_EQ(nullptr, Object::IDToPointer(markedID));
}
