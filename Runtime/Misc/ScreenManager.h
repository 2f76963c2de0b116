#pragma once

#include <cstdint>
#include <vector>

struct Rectf;

// What the screen manager asks of the layers above it: the player installs
// one implementation at start-up (InstallSettingsHooks; Runtime/Utilities/Service.h).
// The members here are what happens without the player (tools, tests that
// link only the settings): no preference is written, no render manager is
// told of the window, and a full-screen switch does not resize.
class ScreenManagerServices
{
public:
    virtual ~ScreenManagerServices() = default;
    // The player preferences: the resolution keys get width and height, the
    // full-screen key the flag.
    virtual void WriteResolutionPreferences(int /*width*/, int /*height*/, int /*fullScreen*/) {}
    // RenderManager::SetWindowRect (window, device rectangle).
    virtual void SetWindowRect(const Rectf& /*window*/, const Rectf& /*deviceRect*/) {}
    // gGraphicsCaps.fullScreenSwitchResizes.
    virtual bool FullScreenSwitchResizes() { return false; }
};

// The one screen: a drawing surface of fixed size, used upright (portrait,
// the surface's own layout) or turned by a quarter (landscape, width and
// height swapped). Every question about the screen's size goes through
// GetWidth and GetHeight. The cursor state exists for the desktop-oriented
// parts of the engine; nothing shows a cursor.
class ScreenManager
{
public:
    struct Resolution
    {
        int32_t width;
        int32_t height;
        int32_t refreshRate;
    };

    enum
    {
        kDefaultSurfaceWidth = 320,
        kDefaultSurfaceHeight = 480,
        kRefreshRate = 60
    };

    ScreenManager();

    // The shell reports the size of the drawing surface it opened (window or
    // headless surface), in portrait layout: the shorter side is the portrait
    // width whichever way round the two are given. Non-positive sizes are
    // refused with an error. The orientation is kept; nothing else is told.
    void SetSurfaceSize(int width, int height);

    int32_t GetWidth() const { return m_Portrait ? m_SurfaceWidth : m_SurfaceHeight; }
    int32_t GetHeight() const { return m_Portrait ? m_SurfaceHeight : m_SurfaceWidth; }
    bool IsPortrait() const { return m_Portrait; }

    // The surface in portrait layout, whatever the orientation.
    Resolution GetCurrentResolution() const;
    // There is no list of modes to choose from.
    std::vector<Resolution> GetResolutions() const { return std::vector<Resolution>(); }

    // Only the surface's size either way round is supported; anything else is
    // reported and then taken by its aspect (taller than wide: portrait).
    // Always true; full screen and refresh rate are not used.
    bool SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate = 0);
    void SetIsFullScreen(bool fullScreen);

    void SetShowCursor(bool show);
    bool GetShowCursor() const { return m_RequestedShowCursor; }
    bool IsCursorShown() const { return m_CursorShown; }

    void SetLockCursor(bool lock);
    bool GetLockCursor() const { return m_CursorLocked; }
    // Nothing sets it on this platform; pausing forbids it.
    void SetAllowCursorLock(bool allow) { m_AllowCursorLock = allow; }
    bool GetAllowCursorLock() const { return m_AllowCursorLock; }

    void SetCursorInWindow(bool inside) { m_CursorInWindow = inside; }
    bool GetCursorInWindow() const { return m_CursorInWindow; }
    // The player loop's check of the simulated mouse (screen pixels): inside
    // when 0 <= x <= width and 0 <= y <= height, edges included; then the
    // requested cursor visibility is applied again.
    void ProcessMouseInWindow(float mouseX, float mouseY);

private:
    bool m_Portrait;
    bool m_RequestedShowCursor;
    bool m_CursorInWindow;
    bool m_CursorShown;
    bool m_CursorLocked;
    bool m_AllowCursorLock;
    int32_t m_SurfaceWidth;
    int32_t m_SurfaceHeight;
};

// Made with the initial state on first use.
ScreenManager& GetScreenManager();

namespace iphone
{
// The screen manager's orientation; changing it swaps width and height
// through SetResolution.
bool IsVerticalOrientation();
void SetVerticalOrientation(bool vertical);
} // namespace iphone
