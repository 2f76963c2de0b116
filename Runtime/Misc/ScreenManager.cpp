/*
 * Models one screen whose surface size is kept shorter side first, with a single flag deciding
 * whether width and height are reported swapped. SetResolution is where a turn takes effect: it
 * sets the flag, reports the window through ScreenManagerServices, applies the cursor state again
 * and writes the preferences. Full-screen changes and iphone::SetVerticalOrientation go through it
 * too.
 */
#include "Runtime/Misc/ScreenManager.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Players' logs have always carried this location for the message.
const char* const kResolutionErrorFile = "PlatformDependent/iPhonePlayer/ScreenManager";
const int kResolutionErrorLine = 49;
} // namespace

ScreenManager::ScreenManager()
    : m_Portrait(true)
    , m_RequestedShowCursor(true)
    , m_CursorInWindow(false)
    , m_CursorShown(true)
    , m_CursorLocked(false)
    , m_AllowCursorLock(false)
    , m_SurfaceWidth(kDefaultSurfaceWidth)
    , m_SurfaceHeight(kDefaultSurfaceHeight)
{
}

void ScreenManager::SetSurfaceSize(int width, int height)
{
    if (width <= 0 || height <= 0)
    {
        ErrorString(Format("The drawing surface can't be %d x %d; the screen stays %d x %d.", width, height,
                           m_SurfaceWidth, m_SurfaceHeight));
        return;
    }
    // Sorts the sides: 1024 x 768 is kept as width 768 and height 1024.
    m_SurfaceWidth = width < height ? width : height;
    m_SurfaceHeight = width < height ? height : width;
}

ScreenManager::Resolution ScreenManager::GetCurrentResolution() const
{
    Resolution resolution;
    resolution.width = m_SurfaceWidth;
    resolution.height = m_SurfaceHeight;
    resolution.refreshRate = kRefreshRate;
    return resolution;
}

bool ScreenManager::SetResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    const bool upright = width == m_SurfaceWidth && height == m_SurfaceHeight;
    const bool turned = width == m_SurfaceHeight && height == m_SurfaceWidth;
    if (!upright && !turned)
        DebugStringToFile("Resolution not supported on iPhone", 0, kResolutionErrorFile, kResolutionErrorLine, kError);

    // Must be set before the calls below, because GetWidth and GetHeight depend on it. Only the
    // shape of the request counts: with the default surface, 800 x 600 is reported as unsupported,
    // then gives landscape at 480 x 320. Equal sides count as landscape.
    m_Portrait = width < height;

    ScreenManagerServices& services = GetService<ScreenManagerServices>();
    // The window follows the orientation while the device rectangle stays in portrait layout: 480
    // x 320 against 320 x 480 when the default surface is turned.
    const Rectf window(0.0F, 0.0F, static_cast<float>(GetWidth()), static_cast<float>(GetHeight()));
    const Rectf device(0.0F, 0.0F, static_cast<float>(m_SurfaceWidth), static_cast<float>(m_SurfaceHeight));
    services.SetWindowRect(window, device);

    SetShowCursor(m_RequestedShowCursor);

    // Writes the size actually in use, not the requested one.
    services.WriteResolutionPreferences(GetWidth(), GetHeight(), 1);
    return true;
}

void ScreenManager::SetIsFullScreen(bool fullScreen)
{
    // Switching full screen on is ignored when the service says it doesn't resize; otherwise the
    // current size is set again.
    if (!GetService<ScreenManagerServices>().FullScreenSwitchResizes() && fullScreen)
        return;
    SetResolution(GetWidth(), GetHeight(), false, 0);
}

void ScreenManager::SetShowCursor(bool show)
{
    m_RequestedShowCursor = show;
    m_CursorShown = show;
}

void ScreenManager::SetLockCursor(bool lock)
{
    // A refused request also clears a lock held before.
    m_CursorLocked = m_AllowCursorLock && lock;
}

void ScreenManager::ProcessMouseInWindow(float mouseX, float mouseY)
{
    const bool inside = mouseX >= 0.0F && mouseX <= static_cast<float>(GetWidth()) && mouseY >= 0.0F &&
                        mouseY <= static_cast<float>(GetHeight());
    m_CursorInWindow = inside;
    SetShowCursor(m_RequestedShowCursor);
}

ScreenManager& GetScreenManager()
{
    // Created on first use and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static ScreenManager* manager = new ScreenManager();
    return *manager;
}

namespace iphone
{
bool IsVerticalOrientation()
{
    return GetScreenManager().IsPortrait();
}

void SetVerticalOrientation(bool vertical)
{
    ScreenManager& screen = GetScreenManager();
    if (vertical == screen.IsPortrait())
        return;
    // Passing height as width turns the screen: 320 x 480 becomes a request for 480 x 320, which
    // SetResolution reads as landscape. The early return above avoids reporting the window and
    // writing preferences when nothing changes.
    screen.SetResolution(screen.GetHeight(), screen.GetWidth(), false, 0);
}
} // namespace iphone
