/*
 * Passes a page to OpenURL and closes the screen within the same call, so IsShown is true only
 * while OpenURL runs; a failed load just replaces the stored HTML.
 */
#include "Runtime/Input/WebViewController.h"

#include "Runtime/Input/OpenURL.h"
#include "Runtime/Utilities/Service.h"

WebViewController* gWebViewController = nullptr;

WebViewController::WebViewController()
    : m_Shown(false)
{
}

void WebViewController::Load(const std::string& url)
{
    m_Shown = true;
    OpenURL(url);
    Action();
}

// Resumes the player even if the screen was not shown.
void WebViewController::Action()
{
    m_Shown = false;
    GetService<WebViewPause>().SetPaused(false);
}

void WebViewController::DidFailLoadWithError(const std::string& localizedDescription)
{
    m_LoadedHTML = MakeErrorHTML(localizedDescription);
}

std::string WebViewController::MakeErrorHTML(const std::string& localizedDescription)
{
    return "<html><center><font size=+5 color='red'>An error occurred:<br>" + EscapeHTML(localizedDescription) +
           "</font></center></html>";
}

// Works in one pass over the input, so the ampersands it writes are not escaped again. Other bytes
// pass unchanged, which keeps UTF-8 text whole.
std::string EscapeHTML(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text)
    {
        switch (c)
        {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c; break;
        }
    }
    return escaped;
}
