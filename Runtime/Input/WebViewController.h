#pragma once

#include <string>

// The in-game web screen. A desktop has a browser of its own, so the page is
// handed to it (OpenURL) and the screen closes at once, which resumes the
// player as the Close button would. An error page is still built for a failed
// load, with the error text escaped so that it shows as text.
class WebViewController
{
public:
    WebViewController();

    // Opens the address outside the game and closes the screen.
    void Load(const std::string& url);
    // The Close button: hides the screen and resumes the player.
    void Action();

    // The load failed: the screen shows the error page.
    void DidFailLoadWithError(const std::string& localizedDescription);

    bool IsShown() const { return m_Shown; }
    // The HTML last loaded into the screen (the error page), empty before.
    const std::string& GetLoadedHTML() const { return m_LoadedHTML; }

    static std::string MakeErrorHTML(const std::string& localizedDescription);

private:
    bool m_Shown;
    std::string m_LoadedHTML;
};

// The one controller the engine keeps; null until someone makes it.
extern WebViewController* gWebViewController;

// &, <, >, " and ' as character references.
std::string EscapeHTML(const std::string& text);

// The player loop's pause switch, which is not part of input: a service
// (Runtime/Utilities/Service.h) the player installs. Closing the screen calls
// it with false; without a player (tests) there is nothing to resume.
class WebViewPause
{
public:
    virtual ~WebViewPause() = default;
    virtual void SetPaused(bool /*pause*/) {}
};
