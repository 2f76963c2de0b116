/*
 * Runs real downloads through WWW and its WWWCurl implementation against a local HTTP server, and
 * checks their results, progress, errors, retries and lifetime. A test normally registers an
 * answer on the server, creates a Download, which holds one reference, waits for the transfer's
 * thread and then compares data, error text and the requests the server saw. Some answers stall
 * until released, which lets a test act in the middle of a transfer. Tests without a server drive
 * the estimate, the progress callback and the buffer directly. The last group adds the delayed
 * call scheduler and follows a waiting call from registration to its clean-up.
 */
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/stat.h>

#include "Fixtures/Web/WebArchiveWriter.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Web/TorvuWebStream.h"
#include "Runtime/Web/WWW.h"
#include "Runtime/Web/WWWCurl.h"
#include "Tests/Misc/MiscTestSupport.h"
#include "Tests/TestSupport/LocalHttpServer.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// Generous: only a broken download comes near it.
const double kWaitSeconds = 20.0;

// Polls every 2 ms. The condition is tested before the deadline, so one that already holds
// succeeds even with a zero timeout, and it is tested once more after the last sleep before the
// wait gives up.
bool WaitUntil(const std::function<bool()>& condition, double seconds = kWaitSeconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0, but byte
// 256 is (1792 + 1) & 0xff = 1. A block that is lost, repeated or shifted by 256 bytes therefore
// shows in a comparison.
std::string PatternBody(size_t size)
{
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    return body;
}

// One reference held for the test.
class Download
{
public:
    // The defaults, no body and length -1, make a plain GET.
    Download(const std::string& url, const char* postData = nullptr, int postLength = -1,
             const WWWHeaders& headers = WWWHeaders())
        : m_WWW(WWW::Create(url.c_str(), postData, postLength, headers))
    {
        // Create hands out a download on which the caller holds no reference yet; after this call
        // the count is 1, the number the tests below compare with.
        m_WWW->Retain();
    }
    ~Download()
    {
        // Null after an early Release(), so the one reference is not given back twice.
        if (m_WWW != nullptr)
            m_WWW->Release();
    }
    // A copy would release the same single reference a second time.
    Download(const Download&) = delete;
    Download& operator=(const Download&) = delete;

    WWW* operator->() const { return m_WWW; }
    WWW* Get() const { return m_WWW; }
    // Relies on WWW::Create making a WWWCurl; the cast is not checked.
    WWWCurl* Curl() const { return static_cast<WWWCurl*>(m_WWW); }
    // Drops the test's reference now.
    void Release()
    {
        // The pointer is cleared because the download may be destroyed by this call or soon after
        // by its own thread. The wrapper must not be dereferenced afterwards.
        m_WWW->Release();
        m_WWW = nullptr;
    }
    std::string Data() const
    {
        // Null data gives an empty string. Otherwise the size is passed along, so NUL bytes inside
        // the body survive the copy.
        const uint8_t* data = m_WWW->GetData();
        return data ? std::string(reinterpret_cast<const char*>(data), m_WWW->GetSize()) : std::string();
    }
    std::string PartialData() const
    {
        // The transfer's thread may append while the test reads. Pointer and size are taken and
        // the bytes copied under one lock, so they belong together and the buffer cannot move
        // during the copy.
        m_WWW->LockPartialData();
        std::string data(reinterpret_cast<const char*>(m_WWW->GetPartialData()), m_WWW->GetPartialSize());
        m_WWW->UnlockPartialData();
        return data;
    }

private:
    WWW* m_WWW;
};

// Gives each test a server of its own, so request counts start at zero, and makes a leaked
// download fail the test that leaked it.
class WWWTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_Server.Start()); }
    // A test's local Download objects are already gone when this runs. What can remain are
    // transfers whose threads are still winding up, hence a wait for the live count instead of a
    // single look at it.
    void TearDown() override
    {
        m_Server.Stop();
        // Every download of the test is gone once its thread has ended.
        EXPECT_TRUE(WaitUntil([] { return WWWCurl::GetLiveCount() == 0; }));
    }

    LocalHttpServer m_Server;
};

TEST_F(WWWTest, GetFetchesTheBodyWithTheEngineUserAgent)
{
    const std::string body = PatternBody(300000);
    m_Server.ServeBody("/data", body);

    Download download(m_Server.Url("/data"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ(0, download.Curl()->GetResultCode());
    ASSERT_EQ(body.size(), download->GetSize());
    // Compared inside EXPECT_TRUE so that a mismatch does not print 300000 bytes of binary data;
    // the size check before it reports a wrong length.
    EXPECT_TRUE(download.Data() == body);
    // A NUL follows the data, for readers that take it as text.
    EXPECT_EQ(0, download->GetData()[body.size()]);
    EXPECT_EQ(1.0f, download->GetProgress());
    EXPECT_EQ(1.0f, download->GetUploadProgress());
    EXPECT_EQ(0.0, download->GetETA());
    EXPECT_STREQ(m_Server.Url("/data").c_str(), download->GetUrl());

    LocalHttpServer::Request request;
    ASSERT_TRUE(m_Server.LastRequest("/data", request));
    EXPECT_EQ("GET", request.method);
    EXPECT_EQ("TorvuPlayer/1.0.1f3 (http://www.torvu.example)", request.Header("User-Agent"));
    EXPECT_EQ(1, m_Server.RequestCount("/data"));
    // Not an archive: no stream.
    EXPECT_EQ(nullptr, download->GetWebStream());
}

// The setting is global. It is put back as soon as the download exists, while the request is still
// expected to carry the first address, so the address has to be read when the download is created
// and not when the transfer gets around to it.
TEST_F(WWWTest, UserAgentAddressIsASetting)
{
    m_Server.ServeBody("/ua", "x");
    SetWWWUserAgentAddress("http://games.example/studio");
    Download download(m_Server.Url("/ua"));
    SetWWWUserAgentAddress("http://www.torvu.example");
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));

    LocalHttpServer::Request request;
    ASSERT_TRUE(m_Server.LastRequest("/ua", request));
    EXPECT_EQ("TorvuPlayer/1.0.1f3 (http://games.example/studio)", request.Header("User-Agent"));
}

// The third argument of ServeBody turns the length header off. With no total to divide by, the
// final progress of 1 can come only from the download being done.
TEST_F(WWWTest, BodyWithoutContentLengthArrivesWhole)
{
    const std::string body = PatternBody(70000);
    m_Server.ServeBody("/chunked", body, false);
    Download download(m_Server.Url("/chunked"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("", download->GetError());
    EXPECT_TRUE(download.Data() == body);
    EXPECT_EQ(1.0f, download->GetProgress());
}

TEST_F(WWWTest, PostSendsBodyLengthAndHeaders)
{
    std::string body = PatternBody(5000);
    body[10] = '\0'; // binary bodies pass whole
    m_Server.ServePostEcho("/echo");

    WWWHeaders headers;
    headers["X-Game"] = "torvu";
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    // The length is passed explicitly because byte 10 is a NUL: a length found by scanning for the
    // end of the string would send 10 bytes instead of 5000.
    Download download(m_Server.Url("/echo"), body.data(), static_cast<int>(body.size()), headers);
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("", download->GetError());
    EXPECT_TRUE(download.Data() == body);
    EXPECT_EQ(1.0f, download->GetUploadProgress());

    LocalHttpServer::Request request;
    ASSERT_TRUE(m_Server.LastRequest("/echo", request));
    EXPECT_EQ("POST", request.method);
    EXPECT_TRUE(request.body == body);
    EXPECT_EQ(std::to_string(body.size()), request.Header("Content-Length"));
    EXPECT_EQ("torvu", request.Header("X-Game"));
    EXPECT_EQ("application/x-www-form-urlencoded", request.Header("Content-Type"));
}

TEST_F(WWWTest, PostFollowsARedirectThatKeepsTheMethod)
{
    m_Server.ServePostEcho("/echo");
    // Status 307 obliges the client to repeat the same method with the same body. After a 302
    // libcurl would by default go on with a GET, and the echo would have nothing to return.
    m_Server.ServeRedirect("/moved", m_Server.Url("/echo"), 307);
    const std::string body = PatternBody(3000);
    Download download(m_Server.Url("/moved"), body.data(), static_cast<int>(body.size()));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("", download->GetError());
    EXPECT_TRUE(download.Data() == body);
    LocalHttpServer::Request request;
    ASSERT_TRUE(m_Server.LastRequest("/echo", request));
    EXPECT_EQ("POST", request.method);
}

TEST_F(WWWTest, HeadersWithLineBreaksAreNotSent)
{
    m_Server.ServePostEcho("/echo");
    WWWHeaders headers;
    headers["X-Good"] = "yes";
    // Written out as it stands, this value would end its line and start a second header named
    // X-Injected. The expectations want the whole entry dropped, not cut at the line break, while
    // its neighbour X-Good still goes out.
    headers["X-Bad"] = "a\r\nX-Injected: 1";
    const std::string body = "k=v";
    Download download(m_Server.Url("/echo"), body.data(), static_cast<int>(body.size()), headers);
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));

    LocalHttpServer::Request request;
    ASSERT_TRUE(m_Server.LastRequest("/echo", request));
    EXPECT_EQ("yes", request.Header("X-Good"));
    EXPECT_FALSE(request.HasHeader("X-Injected"));
    EXPECT_FALSE(request.HasHeader("X-Bad"));
}

// One combination of arguments for WWW::Create. A body pointer, its length and a header vary
// independently, because the refusals depend on how they combine.
struct CreationCase
{
    const char* name;
    bool withBody;
    int postLength;
    bool withHeader;
    const char* refusal; // null: accepted
};

TEST_F(WWWTest, CreationRefusesMalformedRequests)
{
    // Four refused combinations and three accepted ones. A zero-sized body is reported as such
    // with or without a header. A body pointer with length -1 is not an error: the body is ignored
    // and the request goes out as a GET.
    const CreationCase cases[] = {
        {"null body with length", false, 4, false, kWWWErrNULLPostDataWithPositiveLength},
        {"get with header", false, -1, true, kWWWErrCustomHeadersWithGET},
        {"zero-sized body", true, 0, false, kWWWErrZeroPostData},
        {"zero-sized body with header", true, 0, true, kWWWErrZeroPostData},
        {"get", false, -1, false, nullptr},
        {"null body, length 0", false, 0, false, nullptr},
        {"body with negative length", true, -1, false, nullptr},
    };
    m_Server.ServePostEcho("/create");
    const char body[] = "abcd";
    int expectedRequests = 0;
    for (const CreationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        WWWHeaders headers;
        if (c.withHeader)
            headers["X-Test"] = "1";
        Download download(m_Server.Url("/create"), c.withBody ? body : nullptr, c.postLength, headers);
        if (c.refusal != nullptr)
        {
            // Done at once, without a thread.
            EXPECT_TRUE(download->IsDone());
            EXPECT_EQ(c.refusal, download->GetError());
            // The result code is -1 because no transfer ran to set one; a successful transfer
            // leaves 0. Progress and remaining time still read as finished, so a caller that polls
            // them does not wait forever.
            EXPECT_EQ(-1, download.Curl()->GetResultCode());
            EXPECT_EQ(1.0f, download->GetProgress());
            EXPECT_EQ(0.0, download->GetETA());
            continue;
        }
        ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
        EXPECT_EQ("", download->GetError());
        ++expectedRequests;
        LocalHttpServer::Request request;
        ASSERT_TRUE(m_Server.LastRequest("/create", request));
        EXPECT_EQ("GET", request.method);
    }
    // The three accepted cases make three requests. A refused case that reached the server all the
    // same would raise this count.
    EXPECT_EQ(expectedRequests, m_Server.RequestCount("/create"));
}

TEST_F(WWWTest, ProgressAndEtaFollowTheKnownLength)
{
    // The answer announces 100 bytes, sends 10 and then holds the connection, which keeps the
    // download at a known point while its progress is read.
    m_Server.ServeStall("/known", "0123456789", 100);
    Download download(m_Server.Url("/known"));
    EXPECT_TRUE(std::isinf(download->GetETA()));
    // Both conditions are needed: received bytes and progress are updated separately, so 10 bytes
    // may be in the buffer before the progress has moved from 0 to 10 / 100.
    ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 10 && download->GetProgress() > 0.0f; }));
    EXPECT_FALSE(download->IsDone());
    EXPECT_FLOAT_EQ(0.1f, download->GetProgress());
    double eta = download->GetETA();
    EXPECT_TRUE(std::isfinite(eta));
    EXPECT_GT(eta, 0.0);
    EXPECT_EQ("0123456789", download.PartialData());

    m_Server.ReleaseStalls();
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    // The server closed early: after the retry the data is still what came
    // first, and the download failed.
    EXPECT_NE("", download->GetError());
    EXPECT_EQ(1.0f, download->GetProgress());
    EXPECT_EQ(0.0, download->GetETA());
}

TEST_F(WWWTest, ProgressStaysZeroWithoutALength)
{
    // The same ten bytes as in the test above, but with no announced total. Neither a fraction nor
    // a remaining time can be worked out, so progress stays 0 and the estimate stays infinite
    // although data has arrived.
    m_Server.ServeStall("/unknown", "abcdefghij", LocalHttpServer::kNoContentLength);
    Download download(m_Server.Url("/unknown"));
    ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 10; }));
    EXPECT_EQ(0.0f, download->GetProgress());
    EXPECT_TRUE(std::isinf(download->GetETA()));
    EXPECT_FALSE(download->IsDone());

    m_Server.ReleaseStalls();
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    // The body ends with the connection: a success.
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ("abcdefghij", download.Data());
    EXPECT_EQ(1.0f, download->GetProgress());
    EXPECT_EQ(0.0, download->GetETA());
}

// The arguments are bytes received, total bytes and start time. The result is the bytes left
// divided by the average rate since the start, with the elapsed time taken as at least 0.1 s,
// which keeps a call at the start time from dividing by zero.
TEST(WWWEta, RateSinceStartWithAMinimumElapsedTime)
{
    FakeClock clock;
    clock.SetSeconds(5.0);
    // Nothing received yet: no rate.
    EXPECT_TRUE(std::isinf(WWWCurl::CalculateEta(0, 100, 5.0)));
    // Everything in (or more): nothing left.
    EXPECT_EQ(0.0, WWWCurl::CalculateEta(100, 100, 5.0));
    EXPECT_EQ(0.0, WWWCurl::CalculateEta(150, 100, 5.0));
    // No time passed counts as 0.1 s: 10 bytes in 0.1 s, 100 left.
    EXPECT_NEAR(1.0, WWWCurl::CalculateEta(10, 110, 5.0), 1e-6);
    clock.SetSeconds(7.0);
    // 10 bytes in 2 s, 100 left.
    EXPECT_NEAR(20.0, WWWCurl::CalculateEta(10, 110, 5.0), 1e-6);
}

// One call of the progress callback and the state expected after it. The rows run in order on the
// same download, so a value that a report leaves alone carries over from the row before.
struct ProgressReport
{
    double totalDown, nowDown, totalUp, nowUp;
    double seconds; // on the clock when the report comes
    float progress;
    float uploadProgress;
    double estimate; // seconds; +infinity: none yet
};

TEST(WWWProgress, UploadUntilTheDownloadTotalIsKnownThenRoundedCountsForTheEstimate)
{
    FakeClock clock;
    // Set before the download is made, because elapsed time counts from its creation: a report at
    // 3.0 on this clock comes after 2 s.
    clock.SetSeconds(1.0);
    // A refused download has no thread: its progress values are the test's
    // alone. It starts done, with progress 1.
    WWW* www = WWW::Create("http://127.0.0.1:9/", "", 0, WWWHeaders());
    www->Retain();
    WWWCurl* curl = static_cast<WWWCurl*>(www);
    const double none = std::numeric_limits<double>::infinity();
    // Progress is the ratio of the raw numbers, while the estimate uses rounded ones. In the
    // fourth row progress is 0.5 / 4.5, but the estimate takes 1 of 5 bytes: 4 left at 0.5 bytes a
    // second is 8 s. The progress of 1 in the first three rows is left from the refusal.
    const ProgressReport reports[] = {
        // Nothing known: nothing changes.
        {0, 0, 0, 0, 1.0, 1.0f, 0.0f, none},
        // Only the upload's total: the upload progress alone.
        {0, 0, 200, 50, 1.5, 1.0f, 0.25f, none},
        {-1, 0, 200, 150, 1.5, 1.0f, 0.75f, none},
        // The answer's total: the upload counts as sent. The counts are
        // rounded half away from zero: 1 of 5 bytes in 2 s, 4 left (half to
        // even or truncation would find no byte received).
        {4.5, 0.5, 200, 150, 3.0, 0.5f / 4.5f, 1.0f, 8.0},
        // 3 of 10 in 2 s: 7 left at 1.5 bytes a second.
        {10.4, 2.5, 0, 0, 3.0, 2.5f / 10.4f, 1.0f, 7.0 / 1.5},
        // No time passed counts as 0.1 s.
        {10.0, 5.0, 0, 0, 1.0, 0.5f, 1.0f, 5.0 / 50.0},
    };
    for (const ProgressReport& r : reports)
    {
        SCOPED_TRACE(testing::Message() << r.nowDown << " of " << r.totalDown << ", " << r.nowUp << " of "
                                        << r.totalUp);
        clock.SetSeconds(r.seconds);
        // Zero tells libcurl to carry on; any other value would abort the transfer.
        EXPECT_EQ(0, WWWCurl::ProgressCallback(curl, r.totalDown, r.nowDown, r.totalUp, r.nowUp));
        EXPECT_FLOAT_EQ(r.progress, www->GetProgress());
        EXPECT_FLOAT_EQ(r.uploadProgress, www->GetUploadProgress());
        // Infinity is checked apart, since the difference of two infinities is not a number and
        // says nothing about nearness.
        if (std::isinf(r.estimate))
            EXPECT_TRUE(std::isinf(curl->GetLastEstimate())) << curl->GetLastEstimate();
        else
            EXPECT_NEAR(r.estimate, curl->GetLastEstimate(), 1e-9);
    }
    // A done download has no time left, whatever was estimated.
    EXPECT_EQ(0.0, www->GetETA());
    www->Release();
}

TEST_F(WWWTest, CallWhenDoneWithoutASchedulerCleansUpAtOnce)
{
    // The outcome depends on there being no scheduler in the process, so a manager left behind by
    // another test stops this one here.
    ASSERT_EQ(nullptr, GetDelayedCallManager());
    m_Server.ServeBody("/done", "done");
    Download download(m_Server.Url("/done"));
    struct Counts
    {
        int calls = 0;
        int cleanups = 0;
    } counts;
    LogCapture log;
    download->CallWhenDone([](Object*, void* counts) { static_cast<Counts*>(counts)->calls++; }, nullptr, &counts,
                           [](void* counts) { static_cast<Counts*>(counts)->cleanups++; });
    // The call can never be made, so it is dropped at once: the function does not run, its user
    // data is cleaned up exactly once, and no reference on the download stays behind. The caller
    // must not clean up the data a second time.
    EXPECT_EQ(0, counts.calls);
    EXPECT_EQ(1, counts.cleanups);
    EXPECT_EQ(1, download.Curl()->GetRefCount());
    // The scheduler's absence is reported.
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(kError, log.Entries()[0].mode);
}

TEST_F(WWWTest, CancelStopsAStalledTransfer)
{
    // The server would hold the connection for 60 s, longer than the 20 s the test waits, so a
    // pass means that the cancel ended the transfer and not the server.
    m_Server.ServeStall("/stall", "abc", 1000, 60.0);
    Download download(m_Server.Url("/stall"));
    // Waiting for the three bytes makes sure the cancel meets a running transfer and not one that
    // is still connecting.
    ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 3; }));

    // The abort message goes to standard output and not to the log, so it is caught there,
    // starting before the cancel that causes it.
    StdoutCapture output;
    download->Cancel();
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    std::string printed = output.Stop();
    EXPECT_NE(std::string::npos, printed.find("Download aborted\n")) << printed;
    EXPECT_TRUE(download->IsDone());
    EXPECT_EQ(kWWWErrCancelled, download->GetError());
    // No second attempt after a cancel.
    EXPECT_EQ(1, m_Server.RequestCount("/stall"));
    // The reference the thread took for the abort is back.
    EXPECT_TRUE(WaitUntil([&] { return download.Curl()->GetRefCount() == 1; }));
}

TEST_F(WWWTest, CancelAfterTheEndOnlySetsTheText)
{
    m_Server.ServeBody("/done", "done");
    Download download(m_Server.Url("/done"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    // The transfer has already succeeded. Cancelling now neither turns the result into an error
    // nor discards the data, and it leaves no extra reference behind.
    download->Cancel();
    // The text shows only with a failed result.
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ("done", download.Data());
    EXPECT_EQ(1, download.Curl()->GetRefCount());
}

TEST_F(WWWTest, LastReleaseDuringTheTransferAbortsIt)
{
    m_Server.ServeStall("/stall", "abc", 1000, 60.0);
    // Lifetime is followed through the count of live downloads because the object itself must not
    // be touched once the last reference is gone.
    int before = WWWCurl::GetLiveCount();
    {
        Download download(m_Server.Url("/stall"));
        ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 3; }));
        EXPECT_EQ(before + 1, WWWCurl::GetLiveCount());
        // Drops the last reference while the transfer stalls. The wrapper's destructor then finds
        // a null pointer and does nothing.
        download.Release();
    }
    // The thread aborts the stalled transfer and destroys the download
    // itself, long before the server would give up.
    EXPECT_TRUE(WaitUntil([&] { return WWWCurl::GetLiveCount() == before; }));
    EXPECT_EQ(1, m_Server.RequestCount("/stall"));
}

// A clip bound to a download (the scripts' WWW.audioClip) keeps it alive and
// asks its estimate for readiness; what has arrived is copied out.
TEST_F(WWWTest, AudioClipBoundToADownloadKeepsItAndReadsWhatArrived)
{
    m_Server.ServeStall("/sound", "0123456789", 100);
    Download download(m_Server.Url("/sound"));
    // The clip's readiness depends on the download's estimate, so the test waits until that is
    // finite as well; ten received bytes alone do not guarantee it.
    ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 10 && std::isfinite(download->GetETA()); }));

    AudioClip* clip = new AudioClip(kCreateObjectDefault, download.Get());
    // One reference belongs to the test and one to the clip.
    EXPECT_EQ(2, download.Curl()->GetRefCount());
    EXPECT_TRUE(clip->IsWWWStream());
    EXPECT_FALSE(clip->ReadyToPlay()) << "no duration known";
    clip->SetWWWDuration(1000000);
    EXPECT_TRUE(clip->ReadyToPlay()) << "the estimate is far below the duration";

    struct Read
    {
        size_t offset, bytes;
        std::string expected;
    };
    // Ten bytes have arrived. A read at 8 for 5 bytes is cut to the two that exist, and reads that
    // start at 10 or at 400 give nothing. The bytes available are worked out from the offset
    // without running below zero.
    const Read reads[] = {{0, 4, "0123"}, {2, 5, "23456"}, {8, 5, "89"}, {10, 5, ""}, {400, 5, ""}};
    for (const Read& read : reads)
    {
        // Larger than the longest read of 5 bytes; the returned count, not a NUL, marks the end of
        // what was copied.
        char out[8] = {};
        const size_t count = download->ReadPartialData(read.offset, reinterpret_cast<uint8_t*>(out), read.bytes);
        EXPECT_EQ(read.expected, std::string(out, count)) << read.offset;
    }

    // The test's reference goes; the clip's keeps the download.
    WWW* www = download.Get();
    download.Release();
    EXPECT_EQ(1, static_cast<WWWCurl*>(www)->GetRefCount());
    m_Server.ReleaseStalls();
    // Destroying the clip drops the last reference. TearDown then waits for the download to
    // disappear, which would fail if the clip kept its reference.
    DestroyObject(clip);
}

TEST_F(WWWTest, ReleaseOfARefusedOrFinishedDownloadDestroysIt)
{
    m_Server.ServeBody("/done", "done");
    int before = WWWCurl::GetLiveCount();
    // An empty body is refused, so no thread exists that could destroy the download later. Release
    // has to do it on the spot, and the count is compared without a wait.
    WWW* refused = WWW::Create(m_Server.Url("/done").c_str(), "", 0, WWWHeaders());
    refused->Retain();
    EXPECT_EQ(before + 1, WWWCurl::GetLiveCount());
    refused->Release();
    EXPECT_EQ(before, WWWCurl::GetLiveCount());

    WWW* finished = WWW::Create(m_Server.Url("/done").c_str(), nullptr, -1, WWWHeaders());
    finished->Retain();
    // Needed for the immediate count below: released during the transfer, the download would be
    // destroyed later by its own thread.
    ASSERT_TRUE(finished->BlockUntilDone(kWaitSeconds));
    finished->Release();
    EXPECT_EQ(before, WWWCurl::GetLiveCount());
}

TEST_F(WWWTest, ReleasesAndCancelsAtAnyPointOfTheTransfer)
{
    // Whatever point of the transfer a release or cancel meets, every
    // download ends and is destroyed exactly once (the sanitizer builds check
    // the "exactly").
    m_Server.ServeBody("/big", PatternBody(400000));
    int before = WWWCurl::GetLiveCount();
    // The remainders repeat after 12 rounds, so each combination of delay, cancel and wait is met
    // twice. The delays run from 0 to 2000 microseconds. Rounds 9 and 21 both cancel and wait;
    // round 2 does neither and releases after 800 microseconds.
    for (int i = 0; i < 24; ++i)
    {
        WWW* www = WWW::Create(m_Server.Url("/big").c_str(), nullptr, -1, WWWHeaders());
        www->Retain();
        std::this_thread::sleep_for(std::chrono::microseconds((i % 6) * 400));
        if (i % 3 == 0)
            www->Cancel();
        if (i % 4 == 1)
            www->BlockUntilDone(kWaitSeconds);
        www->Release();
    }
    // A wait, since downloads released in mid-transfer are destroyed by their threads some time
    // after the loop ends.
    EXPECT_TRUE(WaitUntil([&] { return WWWCurl::GetLiveCount() == before; }));
}

// A way for an answer to break off, and what the download must show after its second attempt
// failed as well.
struct BrokenAnswerCase
{
    const char* name;
    const char* path;
    std::function<void(LocalHttpServer&)> serve;
    // The text of the last attempt.
    const char* errorFragment;
    std::string received;
    // A retry resumes behind what arrived.
    const char* retryRange;
};

TEST_F(WWWTest, BrokenAnswersFailAfterOneRetry)
{
    // The range starts at the number of bytes already held: 3 after "abc", 7 after "abcdefg".
    // These answers ignore the range, and libcurl reports that as an error of its own, so the
    // final text speaks of byte ranges. With nothing received no range is sent, and the second
    // reset shows through.
    const BrokenAnswerCase cases[] = {
        {"reset after data", "/reset", [](LocalHttpServer& s) { s.ServeReset("/reset", "abc", 100); }, "byte ranges",
         "abc", "bytes=3-"},
        {"reset before data", "/reset0", [](LocalHttpServer& s) { s.ServeReset("/reset0", "", 100); }, "reset", "",
         nullptr},
        {"short body", "/short", [](LocalHttpServer& s) { s.ServeShortBody("/short", "abcdefg", 100); }, "byte ranges",
         "abcdefg", "bytes=7-"},
    };
    for (const BrokenAnswerCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        c.serve(m_Server);
        Download download(m_Server.Url(c.path));
        ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
        std::string error = download->GetError();
        EXPECT_NE("", error);
        EXPECT_NE(std::string::npos, error.find(c.errorFragment)) << error;
        EXPECT_NE(0, download.Curl()->GetResultCode());
        // Two requests: the first attempt and exactly one retry.
        EXPECT_EQ(2, m_Server.RequestCount(c.path));
        // The retry's answer (the same bytes from the start, not a
        // continuation) is not appended.
        EXPECT_EQ(c.received, download.Data());
        EXPECT_EQ(1.0f, download->GetProgress());

        LocalHttpServer::Request retry;
        ASSERT_TRUE(m_Server.LastRequest(c.path, retry));
        if (c.retryRange != nullptr)
            EXPECT_EQ(c.retryRange, retry.Header("Range"));
        else
            EXPECT_FALSE(retry.HasHeader("Range"));
    }
}

TEST_F(WWWTest, RetryResumesWhereTheFirstAttemptStopped)
{
    // The first answer breaks off after 1000 bytes; the retry asks for the
    // rest, which a server that knows ranges sends as a continuation.
    const std::string body = PatternBody(4000);
    // Atomic because the handler runs on a server thread while the test thread reads the count at
    // the end.
    std::atomic<int> requests{0};
    m_Server.HandleHttp("/resume",
                        [&](const httplib::Request&, httplib::Response& response)
                        {
                            if (requests++ == 0)
                            {
                                // Announces all 4000 bytes but writes 1000. Returning false makes
                                // httplib drop the connection, which the client sees as a body
                                // that ended too early.
                                response.set_content_provider(body.size(), "application/octet-stream",
                                                              [&](size_t, size_t, httplib::DataSink& sink)
                                                              {
                                                                  sink.write(body.data(), 1000);
                                                                  return false;
                                                              });
                                return;
                            }
                            // The handler offers the whole body; httplib itself cuts it to the
                            // requested range. The download then holds 1000 bytes from the first
                            // answer and 3000 from the second, and the comparison below would show
                            // a gap or an overlap.
                            response.set_content(body, "application/octet-stream");
                        });
    Download download(m_Server.Url("/resume"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("", download->GetError());
    EXPECT_EQ(2, requests.load());
    EXPECT_TRUE(download.Data() == body);
}

TEST_F(WWWTest, RedirectsFollowHttpOnly)
{
    // The redirects lead to an HTTP address, a local file and an FTP address. The first must
    // arrive; the other two must end with an error, although an address with the file scheme is
    // accepted when it is given directly, as the next test shows.
    m_Server.ServeBody("/target", "arrived");
    m_Server.ServeRedirect("/to-http", m_Server.Url("/target"));
    m_Server.ServeRedirect("/to-file", "file:///etc/passwd");
    m_Server.ServeRedirect("/to-ftp", "ftp://127.0.0.1:1/x");

    {
        Download download(m_Server.Url("/to-http"));
        ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
        EXPECT_EQ("", download->GetError());
        EXPECT_EQ("arrived", download.Data());
    }
    for (const char* path : {"/to-file", "/to-ftp"})
    {
        SCOPED_TRACE(path);
        Download download(m_Server.Url(path));
        ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
        EXPECT_NE("", download->GetError());
        // An error alone would not prove that the file stayed unread, so the data is checked for
        // text from it too.
        EXPECT_EQ(std::string::npos, download.Data().find("root:"));
    }
}

TEST_F(WWWTest, LocalFilesAreReadLikeDownloads)
{
    TempFolder folder("torvu-www");
    const std::string body = PatternBody(70000);
    TempFolder::WriteFile(folder / "local data.bin", body);

    // The address is percent-encoded like any other; the space arrives as %20.
    Download download("file://" + folder.Path() + "/local%20data.bin");
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("", download->GetError());
    EXPECT_TRUE(download.Data() == body);
    EXPECT_EQ(1.0f, download->GetProgress());

    LogCapture log;
    // Without an error the check answers true and logs nothing; the log is captured here to prove
    // the silence.
    EXPECT_TRUE(download->HasDownloadedOrMayBlock());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(WWWTest, LocalAddressesThatAreNoFileFailWithTheirPath)
{
    TempFolder folder("torvu-www");
    // The pipe has no writer, so a plain open for reading would hang. The download must recognise
    // it as no regular file before opening it that way.
    ASSERT_EQ(0, mkfifo((folder / "pipe").c_str(), 0600));
    folder.MakeFolder("folder");
    // A FIFO would block the download's thread in a read nothing ends; a
    // folder or a missing file has nothing to read.
    for (const char* name : {"missing", "pipe", "folder"})
    {
        SCOPED_TRACE(name);
        Download download("file://" + (folder / name));
        ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
        std::string error = download->GetError();
        // The error has to contain the full path, so the reader of the log can tell which file was
        // meant.
        EXPECT_NE(std::string::npos, error.find(folder / name)) << error;
        EXPECT_EQ(0u, download->GetSize());

        LogCapture log;
        EXPECT_FALSE(download->HasDownloadedOrMayBlock());
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ("You are trying to load data from a www stream which had the following error when downloading.\n" +
                      error,
                  log.Entries()[0].message);
        EXPECT_EQ("Runtime/Export/WWW", log.Entries()[0].file);
        // The log entry carries a fixed file and line: 736 for a failed download here, 748 for an
        // unfinished one in the next test. The two refusals can be told apart by it.
        EXPECT_EQ(736, log.Entries()[0].line);
        EXPECT_EQ(kError, log.Entries()[0].mode);
    }
}

TEST_F(WWWTest, HasDownloadedOrMayBlockTellsWhyNot)
{
    m_Server.ServeStall("/stall", "abc", 100, 60.0);
    m_Server.ServeBody("/done", "done");
    Download stalled(m_Server.Url("/stall"));
    Download done(m_Server.Url("/done"));
    // Both downloads are brought to their states before the log capture starts, so that what is
    // logged comes from the two checks alone.
    ASSERT_TRUE(done->BlockUntilDone(kWaitSeconds));
    ASSERT_TRUE(WaitUntil([&] { return stalled->GetPartialSize() == 3; }));

    LogCapture log;
    EXPECT_TRUE(done->HasDownloadedOrMayBlock());
    EXPECT_EQ(0u, log.Count());
    EXPECT_FALSE(stalled->HasDownloadedOrMayBlock());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("You are trying to load data from a www stream which has not completed the download yet.\nYou need to "
              "yield the download or wait until isDone returns true.",
              log.Entries()[0].message);
    EXPECT_EQ(748, log.Entries()[0].line);
    EXPECT_EQ(kError, log.Entries()[0].mode);
    m_Server.ReleaseStalls();
}

TEST_F(WWWTest, WaitsGiveUpAfterTheirTimeout)
{
    m_Server.ServeStall("/stall", "abc", 100, 60.0);
    Download download(m_Server.Url("/stall"));
    ASSERT_TRUE(WaitUntil([&] { return download->GetPartialSize() == 3; }));
    EXPECT_FALSE(download->BlockUntilDone(0.05));
    // The complete data only: nothing while the transfer runs.
    EXPECT_EQ(nullptr, download->GetData(0.05));
    // Three bytes have arrived, as GetPartialSize showed, but GetSize and GetData speak for the
    // complete body and give zero and null when their wait runs out.
    EXPECT_EQ(0u, download->GetSize(0.05));
    EXPECT_FALSE(download->IsDone());
    m_Server.ReleaseStalls();
    // True means that the transfer ended, not that it succeeded: 3 of the 100 announced bytes
    // came. They can still be read afterwards, even with a zero timeout.
    EXPECT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ(3u, download->GetSize(0.0));
}

TEST(WWWAppendBytes, GrowsAndRefusesSizesThatOverflow)
{
    // A refused download has no thread: its buffer is the test's alone.
    WWW* www = WWW::Create("http://127.0.0.1:9/", "", 0, WWWHeaders());
    www->Retain();
    WWWCurl* curl = static_cast<WWWCurl*>(www);
    std::string expected;
    for (int i = 0; i < 500; ++i)
    {
        // Sizes run from 0 to 36 and start over, so empty pieces are among them and must be
        // accepted. The 500 pieces add up to 8829 bytes, enough to make the buffer grow
        // repeatedly.
        std::string piece = PatternBody(static_cast<size_t>(i % 37));
        ASSERT_TRUE(curl->AppendBytes(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        expected += piece;
    }
    ASSERT_EQ(expected.size(), curl->GetPartialSize());
    EXPECT_EQ(0, std::memcmp(expected.data(), curl->GetPartialData(), expected.size()));
    // The closing NUL lies behind the counted bytes and is not part of the size.
    EXPECT_EQ(0, curl->GetPartialData()[expected.size()]);

    const uint8_t byte = 1;
    EXPECT_FALSE(curl->AppendBytes(&byte, std::numeric_limits<size_t>::max()));
    // Old size plus this length is exactly the largest size_t and does not wrap by itself; the
    // byte for the closing NUL makes it wrap to zero. The overflow check must count that byte too.
    // Only one byte stands behind the pointer, so the refusal has to come before any copying.
    EXPECT_FALSE(curl->AppendBytes(&byte, std::numeric_limits<size_t>::max() - expected.size()));
    // A refused append leaves the buffer as it was.
    EXPECT_EQ(expected.size(), curl->GetPartialSize());
    www->Release();
}

TEST_F(WWWTest, ArchiveIsFedWhileItArrives)
{
    WebArchiveOptions options;
    options.files = {{"CAB-level0", PatternBody(3000)}, {"CAB-level1", PatternBody(5000)}};
    // The thresholds are taken from the ends of the files, so they must be computed after the file
    // list is complete and before the archive is built.
    options.levelThresholds = WebArchiveFileEnds(options.files);
    const std::string archive = BuildWebArchive(options);
    m_Server.ServeBody("/archive", archive);

    Download download(m_Server.Url("/archive"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("", download->GetError());
    TorvuWebStream* stream = download->GetWebStream();
    // A stream exists only because the body is an archive; the first test of this fixture gets
    // null for ordinary data.
    ASSERT_NE(nullptr, stream);
    EXPECT_TRUE(stream->IsReady());
    std::vector<WebStreamFile> files;
    stream->GetFiles(files);
    ASSERT_EQ(2u, files.size());
    EXPECT_EQ("CAB-level0", files[0].name);
    // The file's data is a pointer into memory with a length and is not read as a C string, since
    // the pattern contains NUL bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(files[1].data), static_cast<size_t>(files[1].size)),
              options.files[1].bytes);
}

TEST_F(WWWTest, ReadyArchiveCountsAsDoneBeforeTheTransferEnds)
{
    WebArchiveOptions options;
    options.files = {{"CAB-level0", std::string(20, 'a')}};
    options.levelThresholds = WebArchiveFileEnds(options.files);
    const std::string archive = BuildWebArchive(options);
    // The whole archive arrives, then the connection stalls on bytes that
    // never come.
    m_Server.ServeStall("/archive", archive, archive.size() + 100, 60.0);

    Download download(m_Server.Url("/archive"));
    ASSERT_TRUE(WaitUntil([&] { return download->IsDone(); }));
    ASSERT_NE(nullptr, download->GetWebStream());
    EXPECT_TRUE(download->GetWebStream()->IsReady());
    // The server counts the stall after the last byte went out, which the
    // download may have read first.
    EXPECT_TRUE(WaitUntil([&] { return m_Server.StalledCount() == 1; }));
    // IsDone is already true because the archive is complete, yet the transfer's thread still
    // waits for the missing 100 bytes. The two questions have different answers here, so code that
    // needs the thread to have ended must not rely on IsDone.
    EXPECT_FALSE(download->BlockUntilDone(0.0));
    m_Server.ReleaseStalls();
}

TEST_F(WWWTest, ArchiveErrorsShowWithTheUrl)
{
    WebArchiveOptions options;
    options.files = {{"CAB-level0", PatternBody(2000)}};
    options.levelThresholds = WebArchiveFileEnds(options.files);
    std::string archive = BuildWebArchive(options);
    // A bad LZMA properties byte.
    std::string header = BuildWebArchiveHeader(options);
    // The compressed data starts right behind the header, so the header's size is the index of its
    // first byte. LZMA allows property values below 225; 0xff is 255 and must be rejected.
    archive[header.size()] = static_cast<char>(0xff);
    m_Server.ServeBody("/bad", archive);

    Download download(m_Server.Url("/bad"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ("Invalid Torvu Web File. URL: " + m_Server.Url("/bad"), download->GetError());
    // The retry resumed behind the whole archive: nothing was added.
    EXPECT_TRUE(download.Data() == archive);

    // The text is cut to 255 bytes (a 256-byte buffer with its NUL).
    const std::string longPath = "/" + std::string(400, 'p');
    m_Server.ServeBody(longPath, archive);
    Download longUrl(m_Server.Url(longPath));
    ASSERT_TRUE(longUrl->BlockUntilDone(kWaitSeconds));
    EXPECT_EQ(("Invalid Torvu Web File. URL: " + m_Server.Url(longPath)).substr(0, 255), longUrl->GetError());
    // An archive error counts as a failed attempt.
    EXPECT_EQ(2, m_Server.RequestCount("/bad"));
}

// A coroutine's wait on a download through the real scheduler.
class WWWCallWhenDoneTest : public ManagersTest
{
protected:
    // The base class goes first because the scheduler and the time manager must exist before calls
    // can be registered. The owner's ID is stored beside the pointer, since some tests destroy the
    // owner.
    void SetUp() override
    {
        ManagersTest::SetUp();
        ASSERT_TRUE(m_Server.Start());
        // Released, the body ends with the connection: a success.
        m_Server.ServeStall("/stall", "abc", LocalHttpServer::kNoContentLength, 60.0);
        m_Owner = new ScheduledObject(kCreateObjectDefault);
        m_OwnerID = m_Owner->GetInstanceID();
    }
    void TearDown() override
    {
        m_Server.Stop();
        ManagersTest::TearDown();
        // Looked up by ID because the pointer may refer to an owner that a test has already
        // destroyed.
        DestroyObject(Object::IDToPointer(m_OwnerID));
        EXPECT_TRUE(WaitUntil([] { return WWWCurl::GetLiveCount() == 0; }));
    }

    // Collects what a waiting call did. The driver has to be set before a frame runs, since Resume
    // asks it for the current frame and point.
    struct Probe
    {
        std::vector<std::string> calls;
        int cleanups = 0;
        FrameDriver* driver = nullptr;
    };
    // Notes when the call came, as frame and point: "4:AfterUpdate" for one made after Update in
    // frame 4.
    static void Resume(Object*, void* userData)
    {
        Probe* probe = static_cast<Probe*>(userData);
        probe->calls.push_back(std::to_string(probe->driver->GetFrame()) + ":" +
                               FrameDriver::PointName(probe->driver->GetPoint()));
    }
    static void CleanupProbe(void* userData) { static_cast<Probe*>(userData)->cleanups++; }

    LocalHttpServer m_Server;
    ScheduledObject* m_Owner = nullptr;
    int m_OwnerID = 0;
};

TEST_F(WWWCallWhenDoneTest, ResumesAfterUpdateOfTheFirstFrameInWhichItIsDone)
{
    Download download(m_Server.Url("/stall"));
    FrameDriver driver(Time());
    Probe probe;
    probe.driver = &driver;
    download->CallWhenDone(&Resume, m_Owner, &probe, &CleanupProbe);
    // The pending call holds a reference of its own, so the download stays alive even if the
    // script lets go of it.
    EXPECT_EQ(2, download.Curl()->GetRefCount());

    driver.RunFrame();
    driver.RunFrame();
    EXPECT_TRUE(probe.calls.empty());

    // Done between the point after Update and LateUpdate of frame 3: the
    // call waits for frame 4.
    driver.beforePoint = [&](int frame, FrameDriver::Point point)
    {
        // Waiting for the end inside the hook fixes the moment of completion: the frame's poll
        // after Update has already passed, and LateUpdate has yet to come.
        if (frame == 3 && point == FrameDriver::kScriptLateUpdate)
        {
            m_Server.ReleaseStalls();
            ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));
        }
    };
    // Frame 3, in which the download finishes too late to be noticed. The two frames that follow
    // show the call coming in frame 4 and not again in frame 5.
    driver.RunFrame();
    EXPECT_TRUE(probe.calls.empty());
    driver.RunFrame();
    driver.RunFrame();
    EXPECT_EQ(std::vector<std::string>{"4:AfterUpdate"}, probe.calls);
    EXPECT_EQ(1, probe.cleanups);
    EXPECT_TRUE(Calls().GetCalls().empty());
    EXPECT_EQ(1, download.Curl()->GetRefCount());
}

TEST_F(WWWCallWhenDoneTest, DestroyedOwnerDropsTheCallAndReleasesTheDownload)
{
    Download download(m_Server.Url("/stall"));
    FrameDriver driver(Time());
    Probe probe;
    probe.driver = &driver;
    download->CallWhenDone(&Resume, m_Owner, &probe, &CleanupProbe);
    driver.RunFrame();
    DestroyObject(m_Owner);
    m_Owner = nullptr;
    // The call is dropped by this frame without being made. The server is still stalling, so the
    // reference comes back because the owner is gone and not because the download ended.
    driver.RunFrame();
    EXPECT_TRUE(probe.calls.empty());
    EXPECT_EQ(1, probe.cleanups);
    EXPECT_EQ(1, download.Curl()->GetRefCount());
    EXPECT_TRUE(Calls().GetCalls().empty());
}

struct ResumeCase
{
    const char* name;
    // What the resumed function does to its owner.
    void (*act)(Object* owner);
};

// The record outlives the resumed function even when the function drops the
// call itself: its clean-up runs once, afterwards.
TEST_F(WWWCallWhenDoneTest, AResumedFunctionMayDropItsOwnCall)
{
    // Each action removes the pending call from inside that very call, by a different route: an
    // explicit cancel, the death of the owner, or emptying the whole scheduler.
    const ResumeCase cases[] = {
        {
            "cancels its own call",
            [](Object* owner) {
                GetDelayedCallManager()->CancelCallDelayed(PPtr<Object>(owner), &WWWDelayCall::Callback, nullptr,
                                                           nullptr);
            },
        },
        {"destroys its owner", [](Object* owner) { DestroyObject(owner); }},
        {"clears the scheduler", [](Object*) { GetDelayedCallManager()->ClearAll(); }},
    };
    m_Server.ServeBody("/done", "done");
    Download download(m_Server.Url("/done"));
    ASSERT_TRUE(download->BlockUntilDone(kWaitSeconds));

    // The count noted during the call starts at -1, so the expected 0 also proves that the
    // function ran to its end.
    struct Record
    {
        const ResumeCase* what;
        int calls = 0;
        int cleanups = 0;
        int cleanupsDuringTheCall = -1;
    };
    FrameDriver driver(Time());
    for (const ResumeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScheduledObject* owner = new ScheduledObject(kCreateObjectDefault);
        // Kept because the second case destroys the owner; the clean-up at the end of the round
        // then has no dangling pointer to use.
        const int ownerID = owner->GetInstanceID();
        Record record;
        record.what = &c;
        download->CallWhenDone(
            [](Object* object, void* userData)
            {
                Record* record = static_cast<Record*>(userData);
                record->calls++;
                record->what->act(object);
                // Read after the action: a clean-up that ran inside it would give 1 here, at a
                // time when the function still uses its record.
                record->cleanupsDuringTheCall = record->cleanups;
            },
            owner, &record, [](void* userData) { static_cast<Record*>(userData)->cleanups++; });
        EXPECT_EQ(2, download.Curl()->GetRefCount());

        driver.RunFrame();
        // A second frame, so that a call or a clean-up repeated later would be counted as well.
        driver.RunFrame();
        EXPECT_EQ(1, record.calls);
        EXPECT_EQ(0, record.cleanupsDuringTheCall);
        EXPECT_EQ(1, record.cleanups);
        // All cases share one download, so the count must return to 1 before the next round can
        // expect 2 again.
        EXPECT_EQ(1, download.Curl()->GetRefCount());
        EXPECT_TRUE(Calls().GetCalls().empty());
        DestroyObject(Object::IDToPointer(ownerID));
    }
}

TEST_F(WWWCallWhenDoneTest, CancelByTheCallbackPointerCleansUp)
{
    Download download(m_Server.Url("/stall"));
    // No frame runs in this test, so Resume is not reached and the probe needs no driver.
    Probe probe;
    download->CallWhenDone(&Resume, m_Owner, &probe, &CleanupProbe);
    // Stopping the owner's coroutines cancels every download poll of it.
    Calls().CancelCallDelayed(PPtr<Object>(m_Owner), &WWWDelayCall::Callback, nullptr, nullptr);
    // The cancel names the owner and the callback, not the probe. Clean-up and release happen
    // within the cancel itself: no frame passes, and the download is still stalling.
    EXPECT_EQ(1, probe.cleanups);
    EXPECT_EQ(1, download.Curl()->GetRefCount());
}
} // namespace
