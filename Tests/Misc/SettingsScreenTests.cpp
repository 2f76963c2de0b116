/*
 * Drives the screen manager on a 320 x 480 screen and checks what its calls do to size,
 * orientation, cursor state, stored preferences and the window rectangle. The fixture puts a probe
 * between the manager and the player's screen services: window rectangles go into a global list,
 * and the resize answer can be replaced. Several tests build a ScreenManager of their own, while
 * the iphone functions act on the process-wide one. Both kinds write to the same preferences, so a
 * test clears them before a step whose writes it wants to see.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceHooks.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/ScriptBuildVersion.h"
#include "Runtime/Player/SettingsServices.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// The window rectangle comes first and the device rectangle second, in the order of the calls.
std::vector<std::pair<Rectf, Rectf>> gWindowRects;
// Counts only while probeSwitchResizes is true; otherwise the player's own answer stands.
bool gSwitchResizes = false;

// The player's screen services with the window rectangle recorded and, once
// switchResizes is set, the device's resize answer probed.
struct ProbedScreenServices : PlayerScreenServices
{
    bool probeSwitchResizes = false;
    void SetWindowRect(const Rectf& window, const Rectf& device) override
    {
        gWindowRects.push_back(std::make_pair(window, device));
    }
    bool FullScreenSwitchResizes() override
    {
        return probeSwitchResizes ? gSwitchResizes : PlayerScreenServices::FullScreenSwitchResizes();
    }
};

// The settings' services as start-up connects them, a window-rectangle probe
// and a fresh preference store; the process-wide screen manager is upright
// again afterwards.
class ScreenTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installing null hands back the service that was in place, which TearDown puts back. The
        // probe goes in after the hooks, so it is the one in use whatever they install.
        m_Previous = InstallService<ScreenManagerServices>(nullptr);
        InstallSettingsHooks();
        InstallService<ScreenManagerServices>(&m_Services);
        gWindowRects.clear();
        gSwitchResizes = false;
        PlayerPrefs::DeleteAll();
    }
    void TearDown() override
    {
        // The order counts: setting the resolution writes preferences and a window rectangle, so
        // it runs while m_Services is still installed and before the preferences are wiped.
        // m_Services is part of the fixture and has to be uninstalled before the fixture ends.
        GetScreenManager().SetResolution(320, 480, true);
        InstallService(m_Previous);
        PlayerPrefs::DeleteAll();
    }

    static void ExpectPreferences(int width, int height)
    {
        // The default of -1 makes a key that was never written fail the comparison.
        EXPECT_EQ(width, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
        EXPECT_EQ(height, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
        // Full screen is stored as 1 even after SetResolution was called with false.
        EXPECT_EQ(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
    }
    static bool HasPreferences()
    {
        // One key is enough for true, so a false answer proves that none of the three was written.
        return PlayerPrefs::HasKey("Screenmanager Resolution Width") ||
               PlayerPrefs::HasKey("Screenmanager Resolution Height") ||
               PlayerPrefs::HasKey("Screenmanager Is Fullscreen mode");
    }

    ScreenManagerServices* m_Previous = nullptr;
    ProbedScreenServices m_Services;
};
} // namespace

TEST_F(ScreenTest, StartsUprightWithTheCursorShownAndFree)
{
    ScreenManager screen;
    EXPECT_TRUE(screen.IsPortrait());
    EXPECT_EQ(320, screen.GetWidth());
    EXPECT_EQ(480, screen.GetHeight());
    EXPECT_TRUE(screen.GetShowCursor());
    EXPECT_TRUE(screen.IsCursorShown());
    EXPECT_FALSE(screen.GetCursorInWindow());
    EXPECT_FALSE(screen.GetLockCursor());
    EXPECT_FALSE(screen.GetAllowCursorLock());
    EXPECT_TRUE(screen.GetResolutions().empty());
    EXPECT_FALSE(HasPreferences());
    EXPECT_TRUE(gWindowRects.empty());
}

TEST_F(ScreenTest, ResolutionsSetTheOrientationByTheirAspect)
{
    // Only the comparison of height with width decides the orientation; the size itself comes from
    // the screen. So 1024 x 768 gives 480 x 320, equal sides count as landscape, and -480 x -320
    // is upright because -320 is greater than -480. Sizes other than 320 x 480 and its swap log an
    // error but still take effect.
    const struct
    {
        int width;
        int height;
        bool supported;
        bool portrait;
    } cases[] = {
        {320, 480, true, true},   {480, 320, true, false}, {1024, 768, false, false}, {100, 200, false, true},
        {500, 500, false, false}, {0, 0, false, false},    {-480, -320, false, true}, {320, 320, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ScreenManager screen;
        PlayerPrefs::DeleteAll();
        gWindowRects.clear();
        LogCapture log;
        EXPECT_TRUE(screen.SetResolution(c.width, c.height, false, 75));

        EXPECT_EQ(c.supported ? 0 : 1, log.CountExact("Resolution not supported on iPhone", kError)) << log.Dump();
        EXPECT_EQ(c.supported ? 0u : 1u, log.Count()) << log.Dump();
        // Keeps the index below from reaching into an empty log when the count check has failed.
        if (!c.supported && log.Count() == 1)
        {
            EXPECT_EQ("PlatformDependent/iPhonePlayer/ScreenManager", log.Entries()[0].file);
            EXPECT_EQ(49, log.Entries()[0].line);
        }

        const int width = c.portrait ? 320 : 480;
        const int height = c.portrait ? 480 : 320;
        EXPECT_EQ(c.portrait, screen.IsPortrait());
        EXPECT_EQ(width, screen.GetWidth());
        EXPECT_EQ(height, screen.GetHeight());
        ExpectPreferences(width, height);

        ASSERT_EQ(1u, gWindowRects.size());
        // The window turns with the orientation, while the device rectangle stays upright.
        EXPECT_EQ(Rectf(0, 0, width, height), gWindowRects[0].first);
        EXPECT_EQ(Rectf(0, 0, 320, 480), gWindowRects[0].second);
    }
}

TEST_F(ScreenTest, TheCurrentResolutionIsTheUprightScreenAtSixtyHertz)
{
    ScreenManager screen;
    for (int landscape = 0; landscape < 2; landscape++)
    {
        // The second pass turns to landscape, yet the reported resolution must stay 320 x 480.
        screen.SetResolution(landscape ? 480 : 320, landscape ? 320 : 480, true);
        const ScreenManager::Resolution resolution = screen.GetCurrentResolution();
        EXPECT_EQ(320, resolution.width);
        EXPECT_EQ(480, resolution.height);
        EXPECT_EQ(60, resolution.refreshRate);
    }
}

TEST_F(ScreenTest, TurningTheDeviceSwapsTheScreenOnce)
{
    ASSERT_TRUE(iphone::IsVerticalOrientation());
    iphone::SetVerticalOrientation(false);
    EXPECT_FALSE(iphone::IsVerticalOrientation());
    EXPECT_EQ(480, GetScreenManager().GetWidth());
    EXPECT_EQ(320, GetScreenManager().GetHeight());
    ExpectPreferences(480, 320);
    EXPECT_EQ(1u, gWindowRects.size());

    // With the preferences wiped, a repeated request that wrote again would show up. The list is
    // not cleared, so its count has to stay at 1.
    PlayerPrefs::DeleteAll();
    iphone::SetVerticalOrientation(false);
    EXPECT_EQ(480, GetScreenManager().GetWidth());
    EXPECT_FALSE(HasPreferences());
    EXPECT_EQ(1u, gWindowRects.size());

    iphone::SetVerticalOrientation(true);
    EXPECT_TRUE(iphone::IsVerticalOrientation());
    ExpectPreferences(320, 480);
}

TEST_F(ScreenTest, FullScreenRequestsKeepTheOrientation)
{
    ScreenManager screen;
    screen.SetResolution(480, 320, false);
    PlayerPrefs::DeleteAll();
    gWindowRects.clear();

    // The device's capabilities say a switch does not resize: nothing happens.
    screen.SetIsFullScreen(true);
    EXPECT_FALSE(HasPreferences());
    EXPECT_TRUE(gWindowRects.empty());

    // Leaving full screen is not held back by the resize answer: the present 480 x 320 is applied
    // and stored again.
    screen.SetIsFullScreen(false);
    EXPECT_FALSE(screen.IsPortrait());
    ExpectPreferences(480, 320);
    EXPECT_EQ(1u, gWindowRects.size());

    PlayerPrefs::DeleteAll();
    gSwitchResizes = true;
    // Makes the probe answer with gSwitchResizes, now true, so the request that did nothing before
    // goes through.
    m_Services.probeSwitchResizes = true;
    screen.SetIsFullScreen(true);
    EXPECT_FALSE(screen.IsPortrait());
    ExpectPreferences(480, 320);
}

TEST_F(ScreenTest, TheCursorLocksOnlyWhereLockingIsAllowed)
{
    ScreenManager screen;
    // Locking is not allowed on a new manager, so this request has no effect.
    screen.SetLockCursor(true);
    EXPECT_FALSE(screen.GetLockCursor());

    screen.SetAllowCursorLock(true);
    screen.SetLockCursor(true);
    EXPECT_TRUE(screen.GetLockCursor());
    screen.SetLockCursor(false);
    EXPECT_FALSE(screen.GetLockCursor());

    screen.SetShowCursor(false);
    EXPECT_FALSE(screen.GetShowCursor());
    EXPECT_FALSE(screen.IsCursorShown());
    // A new resolution applies the requested visibility again.
    screen.SetResolution(480, 320, true);
    EXPECT_FALSE(screen.IsCursorShown());
}

TEST_F(ScreenTest, TheMouseIsInTheWindowOnTheScreenEdgesIncluded)
{
    // The bounds follow the orientation: 400, 300 is outside a 320 x 480 screen but inside a 480 x
    // 320 one. The far edge itself counts as inside, so 320 passes and 320.5 does not.
    const struct
    {
        bool portrait;
        float x;
        float y;
        bool inside;
    } cases[] = {
        {true, 0.0F, 0.0F, true},      {true, 320.0F, 480.0F, true},   {true, 160.0F, 240.0F, true},
        {true, -0.5F, 10.0F, false},   {true, 10.0F, -0.01F, false},   {true, 320.5F, 10.0F, false},
        {true, 10.0F, 481.0F, false},  {true, 400.0F, 300.0F, false},  {false, 400.0F, 300.0F, true},
        {false, 480.0F, 320.0F, true}, {false, 300.0F, 400.0F, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.portrait ? "portrait " : "landscape ") << c.x << ", " << c.y);
        ScreenManager screen;
        screen.SetResolution(c.portrait ? 320 : 480, c.portrait ? 480 : 320, true);
        // Starts from the opposite answer, so the check passes only if ProcessMouseInWindow really
        // sets the flag.
        screen.SetCursorInWindow(!c.inside);
        screen.ProcessMouseInWindow(c.x, c.y);
        EXPECT_EQ(c.inside, screen.GetCursorInWindow());
    }
}

TEST_F(ScreenTest, TheShellSetsTheSurfaceSize)
{
    ScreenManager screen;
    const struct
    {
        int width;
        int height;
    } sizes[] = {{600, 800}, {800, 600}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        // On the second pass the surface is still 600 x 800, so this call logs an error while
        // keeping the screen upright. The log capture starts further down and does not count it.
        screen.SetResolution(320, 480, true);
        // The sides are ordered for the orientation in force: on an upright screen both 600 x 800
        // and 800 x 600 end up 600 wide and 800 high.
        screen.SetSurfaceSize(size.width, size.height);
        EXPECT_EQ(600, screen.GetWidth());
        EXPECT_EQ(800, screen.GetHeight());
        EXPECT_EQ(600, screen.GetCurrentResolution().width);
        EXPECT_EQ(800, screen.GetCurrentResolution().height);

        LogCapture log;
        gWindowRects.clear();
        screen.SetResolution(800, 600, true);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(800, screen.GetWidth());
        EXPECT_EQ(600, screen.GetHeight());
        ExpectPreferences(800, 600);
        ASSERT_EQ(1u, gWindowRects.size());
        EXPECT_EQ(Rectf(0, 0, 800, 600), gWindowRects[0].first);
        EXPECT_EQ(Rectf(0, 0, 600, 800), gWindowRects[0].second);

        // The old size is no longer supported.
        screen.SetResolution(320, 480, true);
        EXPECT_EQ(1, log.CountExact("Resolution not supported on iPhone", kError));
        EXPECT_TRUE(screen.IsPortrait());
        EXPECT_EQ(600, screen.GetWidth());
    }

    // A changed surface keeps the orientation.
    screen.SetResolution(800, 600, true);
    // The screen is landscape here, so the 320 x 480 surface reads as 480 x 320.
    screen.SetSurfaceSize(320, 480);
    EXPECT_EQ(480, screen.GetWidth());
    EXPECT_EQ(320, screen.GetHeight());
}

TEST_F(ScreenTest, ImpossibleSurfaceSizesAreRefused)
{
    // One side of zero or less is enough for a refusal, which logs one error and leaves 320 x 480
    // in place.
    const int sizes[][2] = {{0, 480}, {320, 0}, {-320, 480}, {320, -1}, {0, 0}};
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        ScreenManager screen;
        LogCapture log;
        screen.SetSurfaceSize(size[0], size[1]);
        EXPECT_EQ(1u, log.Count());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ(kError, log.Entries()[0].mode & kError);
        EXPECT_EQ(320, screen.GetWidth());
        EXPECT_EQ(480, screen.GetHeight());
    }
}

TEST_F(ScreenTest, StartUpHooksFollowTheScreen)
{
    ASSERT_TRUE(IsServiceInstalled<GfxOrientation>());
    GfxOrientation& orientation = GetService<GfxOrientation>();
    EXPECT_TRUE(orientation.IsPortrait());
    // The reference is fetched once and must give the new answer after each turn.
    iphone::SetVerticalOrientation(false);
    EXPECT_FALSE(orientation.IsPortrait());
    iphone::SetVerticalOrientation(true);
    EXPECT_TRUE(orientation.IsPortrait());
}

TEST_F(ScreenTest, TheScriptRuntimeReadsTheBuildVersion)
{
    Object* previous = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
    // An empty slot must yield a fallback number instead of a failure. The earlier occupant is
    // kept for the end of the test.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    EXPECT_EQ(0x01608000u, GetScriptBuildNumericVersion());

    ObjectHandle settings(Object::Produce(ClassID(BuildSettings)));
    static_cast<BuildSettings&>(*settings).SetVersion("2.1.2f3");
    settings->AwakeFromLoad(kDidLoadFromDisk);
    SetManagerPtrInContext(ManagerContext::kBuildSettings, settings.get());
    EXPECT_EQ(0x02128003u, GetScriptBuildNumericVersion());

    // Put back before settings goes out of scope, so the slot does not keep pointing at the test's
    // object. No DataBuildVersion service is left installed for later tests either.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, previous);
    InstallService<DataBuildVersion>(nullptr);
}
