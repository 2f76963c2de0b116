/*
 * Tests which addresses OpenURL accepts and how they reach the opener. One fixture hooks the
 * opener and records addresses in memory; the other lets OpenURL start a real child process, a
 * small script found through PATH that writes down its arguments. The web view tests use the same
 * path, since loading a page opens it outside.
 */
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/OpenURL.h"
#include "Runtime/Input/WebViewController.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// Global because the hook is a plain function pointer with no place for a context. SetUp clears it
// for each test.
std::vector<std::string> gOpened;

// Returning true tells OpenURL that the address was opened, and OpenURL passes that on as its own
// result.
bool RecordOpened(const std::string& url)
{
    gOpened.push_back(url);
    return true;
}

const URLOpenerHooks kRecordingOpener = {&RecordOpened};

// Every address handed to the opener is recorded instead of opened.
class RecordedOpener : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gOpened.clear();
        InstallHooks(&kRecordingOpener);
    }
    void TearDown() override { InstallHooks<URLOpenerHooks>(nullptr); }
};

// A stand-in for xdg-open, first on PATH, that writes its arguments to a file
// beside itself.
class FakeOpenerProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const std::string script = m_Folder / "xdg-open";
        // The script writes the argument count on the first line and then each argument on its own
        // line, so an address split in two would show as a count of 2.
        TempFolder::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"$(dirname \"$0\")/opened.txt\"\n");
        ASSERT_EQ(0, chmod(script.c_str(), 0700));
        const char* path = std::getenv("PATH");
        m_SavedPath = path != nullptr ? path : "";
        // The test's folder goes first, so the search finds this script before an installed
        // xdg-open.
        setenv("PATH", (m_Folder.Path() + ":" + m_SavedPath).c_str(), 1);
        SetURLOpenerProgram("");
    }

    void TearDown() override
    {
        // Waits for children the test started before the environment they were started in is put
        // back.
        ReapURLOpeners(true);
        setenv("PATH", m_SavedPath.c_str(), 1);
        SetURLOpenerProgram("");
    }

    std::string Opened() { return TempFolder::ReadFile(m_Folder / "opened.txt"); }

    TempFolder m_Folder;
    std::string m_SavedPath;
};
} // namespace

TEST(OpenURL, OnlyWebAndMailAddressesAreOpenable)
{
    const struct
    {
        const char* url;
        bool openable;
    } cases[] = {
        {"http://example.com", true},
        {"https://example.com/path?q=1&r=2#top", true},
        {"HTTPS://EXAMPLE.COM", true},
        {"mailto:someone@example.com?subject=Hi", true},
        {"http://example.com/caf\xc3\xa9", true},
        {"", false},
        {"http://", false},
        {"https://", false},
        {"mailto:", false},
        {"http:///etc/passwd", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"example.com", false},
        {"-http://example.com", false},
        {"--help", false},
        {"http://example.com/a b", false},
        {"http://example.com/\ttab", false},
        {"http://example.com/\nline", false},
        {"http://example.com/\x7f", false},
        {" http://example.com", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.openable, IsOpenableURL(c.url)) << c.url;
    EXPECT_TRUE(IsOpenableURL("http://e.com/" + std::string(8192 - 13, 'a')));
    EXPECT_FALSE(IsOpenableURL("http://e.com/" + std::string(8192 - 12, 'a')));
}

TEST_F(RecordedOpener, OpenableAddressesReachTheOpener)
{
    EXPECT_TRUE(OpenURL("https://example.com/news"));
    ASSERT_EQ(1u, gOpened.size());
    EXPECT_EQ("https://example.com/news", gOpened[0]);
}

TEST_F(RecordedOpener, OtherAddressesAreRefusedWithAWarning)
{
    // Has to exist before the call, or the warning would not be captured.
    LogCapture log;
    EXPECT_FALSE(OpenURL("file:///etc/passwd"));
    EXPECT_TRUE(gOpened.empty());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kWarning, log.Entries()[0].mode);
    EXPECT_EQ("OpenURL only opens http, https and mailto addresses; the address was not opened.",
              log.Entries()[0].message);
}

TEST_F(RecordedOpener, TheWebViewOpensOutsideAndClosesItself)
{
    struct RecordPauses : WebViewPause
    {
        std::vector<bool> pauses;
        void SetPaused(bool pause) override { pauses.push_back(pause); }
    } recorded;
    const std::vector<bool>& pauses = recorded.pauses;
    WebViewController controller;
    {
        // The service is needed only while Load runs, because opening and closing both happen
        // inside that call. The one recorded false is the unpause from closing; Load never asks
        // for a pause.
        ScopedService<WebViewPause> recordPauses(&recorded);
        controller.Load("http://example.com/help");
    }

    ASSERT_EQ(1u, gOpened.size());
    EXPECT_EQ("http://example.com/help", gOpened[0]);
    EXPECT_FALSE(controller.IsShown());
    ASSERT_EQ(1u, pauses.size());
    EXPECT_FALSE(pauses[0]);
}

TEST(WebViewController, TheErrorPageShowsTheErrorAsText)
{
    WebViewController controller;
    EXPECT_EQ("", controller.GetLoadedHTML());
    // The message holds each character that needs escaping in HTML: angle brackets, ampersand and
    // both kinds of quotes. They come out as entities, so the text can't turn into markup.
    controller.DidFailLoadWithError("The host <script>alert('x')</script> & \"friends\" can't be found.");
    EXPECT_EQ("<html><center><font size=+5 color='red'>An error occurred:<br>"
              "The host &lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;friends&quot; can&#39;t be found."
              "</font></center></html>",
              controller.GetLoadedHTML());
    // Closing still works after a failed load.
    controller.Action();
    EXPECT_FALSE(controller.IsShown());
}

TEST_F(FakeOpenerProgram, TheOpenerGetsTheAddressAsItsOneArgument)
{
    ASSERT_TRUE(OpenURL("https://example.com/a?b=c&d=e"));
    // The opener is a separate process, so its file is complete only after waiting for it.
    EXPECT_EQ(0, ReapURLOpeners(true));
    EXPECT_EQ("1\nhttps://example.com/a?b=c&d=e\n", Opened());
}

TEST_F(FakeOpenerProgram, NoShellSeesTheAddress)
{
    // Were the address given to a shell, this would make a file.
    const std::string marker = m_Folder / "pwned";
    // Three forms a shell would run: after a semicolon, in backticks and in $(...). ${IFS} stands
    // where a blank would be, since IsOpenableURL refuses blanks.
    const std::string url =
        "http://example.com/;touch${IFS}" + marker + ";`touch${IFS}" + marker + "`$(touch${IFS}" + marker + ")";
    ASSERT_TRUE(OpenURL(url));
    ReapURLOpeners(true);
    EXPECT_EQ("1\n" + url + "\n", Opened());
    struct stat info;
    // stat fails when the marker doesn't exist, which is the expected outcome.
    EXPECT_NE(0, stat(marker.c_str(), &info));
}

TEST_F(FakeOpenerProgram, AMissingOpenerIsReported)
{
    SetURLOpenerProgram(m_Folder / "no-such-opener");
    LogCapture log;
    // A program that can't be started is known before OpenURL returns, so the caller gets false
    // along with the logged error.
    EXPECT_FALSE(OpenURL("http://example.com"));
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(kError, log.Entries()[0].mode);
    EXPECT_TRUE(log.Contains("Can't open the URL: starting")) << log.Dump();
}
