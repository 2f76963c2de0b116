#include "Runtime/Web/WWWCurl.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <system_error>

#include <sys/stat.h>

#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Web/CurlLibrary.h"
#include "Runtime/Web/TorvuWebStream.h"

namespace
{
const char kWWWErrOutOfMemory[] = "Failed to download because of insufficient memory.";
const char kWWWErrThreadFailed[] = "Failed to start the download thread.";

// The archive reader's error follows " URL: " and the address in a text of
// this size (with its NUL).
const size_t kErrorTextSize = 256;
const long kMaxRedirects = 20;
// Longer waits are clamped so that the deadline stays representable.
const double kMaxBlockSeconds = 1.0e6;

std::once_flag gCurlInitialized;
std::atomic<int> gLiveDownloads{0};

void InitializeCurl()
{
    std::call_once(gCurlInitialized, [] { GetCurlLibrary().global_init(CURL_GLOBAL_DEFAULT); });
}

// Before a retry the phone build woke its cellular data link by talking to a
// public web host. A Linux machine has no such link to wake, and the engine
// does not contact third parties behind the user's back: nothing to do.
void WakeUpCellularLink()
{
}

// A name or value with a line break would let a script smuggle in headers of
// its own; such entries are left out.
bool IsSafeHeader(const std::string& name, const std::string& value)
{
    if (name.empty() || name.find_first_of(":\r\n", 0, 3) != std::string::npos)
        return false;
    for (char c : name)
        if (c == ' ' || c == '\t' || c == '\0')
            return false;
    return value.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

struct TransferContext
{
    WWWCurl* download;
    // Bytes a resumed transfer skips: progress counts them as received.
    curl_off_t resumedFrom;
    const std::atomic<bool>* abort;
};

int TransferInfoCallback(void* context, curl_off_t totalDown, curl_off_t nowDown, curl_off_t totalUp, curl_off_t nowUp)
{
    TransferContext* transfer = static_cast<TransferContext*>(context);
    // Also polled while no data flows, so an abort ends a stalled transfer.
    if (transfer->abort->load())
        return 1;
    double skipped = static_cast<double>(transfer->resumedFrom);
    double total = totalDown > 0 ? skipped + static_cast<double>(totalDown) : 0.0;
    WWWCurl::ProgressCallback(transfer->download, total, skipped + static_cast<double>(nowDown),
                              static_cast<double>(totalUp), static_cast<double>(nowUp));
    return 0;
}

int64_t RoundToInt64(double value)
{
    // Half away from zero; out-of-range values saturate instead of overflowing.
    if (!(value == value))
        return 0;
    if (value >= 9.0e18)
        return std::numeric_limits<int64_t>::max();
    if (value <= -9.0e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(std::round(value));
}
// A local address is read only when it names a regular file: a FIFO or a
// device would block the download's thread in a read that no abort reaches.
// Any other address passes; libcurl reports what is wrong with it.
bool LocalFileIsReadable(const char* url, char* errorText)
{
    if (std::strncmp(url, "file://", 7) != 0)
        return true;
    CURLU* parts = GetCurlLibrary().url();
    char* path = nullptr;
    bool readable = false;
    if (parts != nullptr && GetCurlLibrary().url_set(parts, CURLUPART_URL, url, 0) == CURLUE_OK &&
        GetCurlLibrary().url_get(parts, CURLUPART_PATH, &path, CURLU_URLDECODE) == CURLUE_OK)
    {
        struct stat info;
        readable = stat(path, &info) == 0 && S_ISREG(info.st_mode);
    }
    if (!readable)
        std::snprintf(errorText, CURL_ERROR_SIZE, "Couldn't open file %s", path != nullptr ? path : url);
    GetCurlLibrary().free(path);
    GetCurlLibrary().url_cleanup(parts);
    return readable;
}

} // namespace

WWW* WWW::Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers)
{
    InitializeCurl();
    WWWCurl* download = new WWWCurl(url);
    download->DoInit(postData, postLength, headers);
    return download;
}

WWWCurl::WWWCurl(const char* url)
    : m_Capacity(2)
    , m_HeaderList(nullptr)
    , m_Size(0)
    , m_Data(static_cast<uint8_t*>(std::calloc(2, 1)))
    , m_Cancelled(false)
    , m_OutOfMemory(false)
    , m_Abort(false)
    , m_Progress(0.0f)
    , m_UploadProgress(0.0f)
    , m_ETA(std::numeric_limits<double>::infinity())
    , m_StartTime(GetTimeSinceStartup())
    , m_PostData(nullptr)
    , m_PostLength(-1)
    , m_PostOffset(0)
    , m_UserAgent(GetWWWUserAgent())
    , m_Running(false)
    , m_Url(url != nullptr ? url : "")
    , m_Result(0)
    , m_RefCount(0)
    , m_ThreadOwnsReference(false)
{
    if (m_Data == nullptr)
        m_Capacity = 0;
    ++gLiveDownloads;
}

int WWWCurl::GetLiveCount()
{
    return gLiveDownloads;
}

void WWWCurl::DoInit(const char* postData, int postLength, const WWWHeaders& headers)
{
    const char* refusal = nullptr;
    if (postData == nullptr && postLength >= 1)
        refusal = kWWWErrNULLPostDataWithPositiveLength;
    else if (postLength < 0 && !headers.empty())
        refusal = kWWWErrCustomHeadersWithGET;
    else if (postLength == 0 && postData != nullptr)
        refusal = kWWWErrZeroPostData;
    else if (m_Data == nullptr)
        refusal = kWWWErrOutOfMemory;

    if (refusal == nullptr)
    {
        m_Headers = headers;
        if (postData != nullptr && postLength >= 0)
        {
            m_PostData = new (std::nothrow) char[static_cast<size_t>(postLength)];
            if (m_PostData == nullptr)
                refusal = kWWWErrOutOfMemory;
            else
            {
                std::memcpy(m_PostData, postData, static_cast<size_t>(postLength));
                m_PostLength = postLength;
            }
        }
    }

    if (refusal == nullptr)
    {
        m_Result = 0;
        m_Running = true;
        try
        {
            m_Thread = std::thread(&WWWCurl::WWW_ThreadEntryPoint, this);
            return;
        }
        catch (const std::system_error&)
        {
            m_Running = false;
            refusal = kWWWErrThreadFailed;
        }
    }

    // Refused: done at once, with the reason as its error.
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        m_ErrorText = refusal;
    }
    m_Progress = 1.0f;
    m_Result = -1;
}

WWWCurl::~WWWCurl()
{
    m_Abort = true;
    if (m_Thread.joinable())
    {
        // The thread destroys the download itself when it drops the last
        // reference; it cannot wait for itself.
        if (m_Thread.get_id() == std::this_thread::get_id())
            m_Thread.detach();
        else
            m_Thread.join();
    }
    std::free(m_Data);
    delete[] m_PostData;
    if (m_HeaderList != nullptr)
        GetCurlLibrary().slist_free_all(m_HeaderList);
    --gLiveDownloads;
}

void WWWCurl::Retain()
{
    std::lock_guard<std::mutex> lock(m_CountMutex);
    ++m_RefCount;
}

void WWWCurl::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_CountMutex);
        --m_RefCount;
        if (m_RefCount > 0)
            return;
        if (m_Running)
        {
            // The transfer is still under way: the thread keeps the object
            // until the transfer has stopped.
            if (!m_ThreadOwnsReference)
            {
                ++m_RefCount;
                m_ThreadOwnsReference = true;
            }
            m_Abort = true;
            return;
        }
    }
    delete this;
}

int WWWCurl::GetRefCount() const
{
    std::lock_guard<std::mutex> lock(m_CountMutex);
    return m_RefCount;
}

void WWWCurl::Cancel()
{
    {
        std::lock_guard<std::mutex> lock(m_CountMutex);
        if (m_Running)
        {
            // The thread's abort path drops this reference.
            if (!m_ThreadOwnsReference)
            {
                ++m_RefCount;
                m_ThreadOwnsReference = true;
            }
            m_Cancelled = true;
            m_Abort = true;
        }
    }
    // After the flag: a transfer ending now either sees the flag or has
    // already written the text that this replaces.
    std::lock_guard<std::mutex> lock(m_ErrorMutex);
    m_ErrorText = kWWWErrCancelled;
}

void* WWWCurl::WWW_ThreadEntryPoint(void* download)
{
    static_cast<WWWCurl*>(download)->RunDownload();
    return nullptr;
}

void WWWCurl::RunDownload()
{
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        if (m_Result != 0 && m_Size == 0)
        {
            WakeUpCellularLink();
            m_Result = 0;
        }

        GetURL(m_Url.c_str());

        if (m_Abort)
        {
            printf_console("Download aborted\n");
            break;
        }
        if (GetError().empty())
        {
            FeedTorvuWebStream(true);
            break;
        }
        // Neither can a second attempt mend: memory ran out, or a post's
        // answer broke off (the body would have to be sent again, and the
        // answer cannot be resumed).
        if (m_OutOfMemory || (m_PostData != nullptr && m_Size > 0))
            break;
    }
    FinishThread();
}

void WWWCurl::FinishThread()
{
    bool releaseOwnReference;
    {
        std::lock_guard<std::mutex> countLock(m_CountMutex);
        releaseOwnReference = m_ThreadOwnsReference;
        m_ThreadOwnsReference = false;
        std::lock_guard<std::mutex> doneLock(m_DoneMutex);
        m_Running = false;
    }
    // A main thread that sees the flag may destroy the download now, but its
    // destructor waits for this thread to return first.
    m_DoneSignal.notify_all();
    if (releaseOwnReference)
        Release();
}

int WWWCurl::GetURL(const char* url)
{
    char curlError[CURL_ERROR_SIZE];
    curlError[0] = '\0';
    int result = CURLE_FAILED_INIT;
    const CurlLibrary& library = GetCurlLibrary();

    // Read once: a handle made after a second read had seen the flag would
    // never be cleaned up.
    const bool aborted = m_Abort;
    CURL* curl = aborted ? nullptr : library.easy_init();
    if (aborted)
    {
        result = CURLE_ABORTED_BY_CALLBACK;
    }
    else if (curl == nullptr)
    {
        result = 1;
    }
    else if (!LocalFileIsReadable(url, curlError))
    {
        result = CURLE_FILE_COULDNT_READ_FILE;
        library.easy_cleanup(curl);
    }
    else
    {
        TransferContext context = {this, 0, &m_Abort};
        library.easy_setopt(curl, CURLOPT_URL, url);
        library.easy_setopt(curl, CURLOPT_WRITEDATA, this);
        library.easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WWWCurl::WriteCallback);
        library.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        library.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        // Timeouts must not raise signals in a process with many threads.
        library.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // A script may name a local file itself; a server may only send
        // the download on to another web address, never into the file system.
        library.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "file,http,https");
        library.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        if (m_PostData != nullptr && m_PostLength >= 0)
        {
            m_PostOffset = 0;
            library.easy_setopt(curl, CURLOPT_POST, 1L);
            library.easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(m_PostLength));
            library.easy_setopt(curl, CURLOPT_READDATA, this);
            library.easy_setopt(curl, CURLOPT_READFUNCTION, &WWWCurl::ReadCallback);
            // A redirect that keeps the method (307, 308) sends the body again.
            library.easy_setopt(curl, CURLOPT_SEEKDATA, this);
            library.easy_setopt(curl, CURLOPT_SEEKFUNCTION, &WWWCurl::SeekCallback);
            char length[16];
            std::snprintf(length, sizeof(length), "%d", m_PostLength);
            m_Headers["Content-Length"] = length;
        }
        else if (m_Size > 0)
        {
            // A retry continues where the broken transfer stopped; a server
            // that cannot resume fails the retry instead of sending the
            // start again behind what arrived.
            context.resumedFrom = static_cast<curl_off_t>(m_Size.load());
            library.easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, context.resumedFrom);
        }
        if (!m_Headers.empty())
            library.easy_setopt(curl, CURLOPT_HTTPHEADER, GetHeaderSList());
        library.easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        library.easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &TransferInfoCallback);
        library.easy_setopt(curl, CURLOPT_XFERINFODATA, &context);
        library.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        library.easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
        library.easy_setopt(curl, CURLOPT_ERRORBUFFER, curlError);
        library.easy_setopt(curl, CURLOPT_USERAGENT, m_UserAgent.c_str());

        result = library.easy_perform(curl);
        library.easy_cleanup(curl);
    }

    m_Progress = 1.0f;
    m_UploadProgress = 1.0f;
    m_ETA = 0.0;

    if (result != CURLE_OK)
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        if (m_Cancelled)
            m_ErrorText = kWWWErrCancelled;
        else if (m_OutOfMemory)
            m_ErrorText = kWWWErrOutOfMemory;
        else if (curlError[0] != '\0')
            m_ErrorText = curlError;
        else
            m_ErrorText = library.easy_strerror(static_cast<CURLcode>(result));
    }
    // Published after the text: a reader that sees the code finds its text.
    m_Result = result;
    return result;
}

curl_slist* WWWCurl::GetHeaderSList()
{
    if (m_HeaderList != nullptr)
        GetCurlLibrary().slist_free_all(m_HeaderList);
    m_HeaderList = nullptr;
    for (const auto& header : m_Headers)
    {
        if (!IsSafeHeader(header.first, header.second))
            continue;
        std::string line = header.first + ": " + header.second;
        curl_slist* appended = GetCurlLibrary().slist_append(m_HeaderList, line.c_str());
        if (appended == nullptr)
            break;
        m_HeaderList = appended;
    }
    return m_HeaderList;
}

size_t WWWCurl::WriteCallback(char* bytes, size_t size, size_t count, void* download)
{
    WWWCurl* www = static_cast<WWWCurl*>(download);
    // Any count other than the one handed in makes libcurl stop.
    if (www->m_Abort)
        return 0;
    if (count != 0 && size > std::numeric_limits<size_t>::max() / count)
        return 0;
    size_t length = size * count;
    if (!www->AppendBytes(reinterpret_cast<const uint8_t*>(bytes), length))
        return 0;
    www->FeedTorvuWebStream(false);
    return length;
}

bool WWWCurl::AppendBytes(const uint8_t* bytes, size_t count)
{
    Mutex::AutoLock lock(m_DataMutex);
    const size_t size = m_Size;
    const size_t maxSize = std::numeric_limits<size_t>::max();
    // One byte more than the data, for the NUL behind it.
    if (count > maxSize - size - 1)
    {
        m_OutOfMemory = true;
        return false;
    }
    const size_t needed = size + count + 1;
    if (m_Capacity < needed)
    {
        size_t capacity = m_Capacity <= (maxSize - count) / 2 ? count + 2 * m_Capacity : maxSize;
        capacity = std::max(capacity, needed);
        void* grown = std::realloc(m_Data, capacity);
        if (grown == nullptr)
        {
            m_OutOfMemory = true;
            return false;
        }
        m_Data = static_cast<uint8_t*>(grown);
        m_Capacity = capacity;
    }
    if (count != 0)
        std::memcpy(m_Data + size, bytes, count);
    m_Data[size + count] = 0;
    m_Size = size + count;
    return true;
}

size_t WWWCurl::ReadCallback(char* buffer, size_t size, size_t count, void* download)
{
    WWWCurl* www = static_cast<WWWCurl*>(download);
    if (www->m_Abort)
        return CURL_READFUNC_ABORT;
    if (count != 0 && size > std::numeric_limits<size_t>::max() / count)
        return CURL_READFUNC_ABORT;
    return www->PostBytes(buffer, size * count);
}

int WWWCurl::SeekCallback(void* download, int64_t offset, int origin)
{
    WWWCurl* www = static_cast<WWWCurl*>(download);
    if (origin != SEEK_SET || offset < 0 || offset > static_cast<int64_t>(std::max(www->m_PostLength, 0)))
        return CURL_SEEKFUNC_CANTSEEK;
    www->m_PostOffset = static_cast<size_t>(offset);
    return CURL_SEEKFUNC_OK;
}

size_t WWWCurl::PostBytes(char* buffer, size_t count)
{
    size_t length = m_PostLength > 0 ? static_cast<size_t>(m_PostLength) : 0;
    size_t left = m_PostOffset < length ? length - m_PostOffset : 0;
    size_t copied = std::min(left, count);
    if (copied != 0)
        std::memcpy(buffer, m_PostData + m_PostOffset, copied);
    m_PostOffset += copied;
    return copied;
}

int WWWCurl::ProgressCallback(void* download, double totalDown, double nowDown, double totalUp, double nowUp)
{
    WWWCurl* www = static_cast<WWWCurl*>(download);
    if (totalDown > 0.0)
    {
        www->m_Progress = static_cast<float>(nowDown / totalDown);
        www->m_ETA = CalculateEta(RoundToInt64(nowDown), RoundToInt64(totalDown), www->m_StartTime);
        www->m_UploadProgress = 1.0f;
    }
    else if (totalUp > 0.0)
    {
        www->m_UploadProgress = static_cast<float>(nowUp / totalUp);
    }
    return 0;
}

double WWWCurl::CalculateEta(int64_t received, int64_t total, double startTime)
{
    double remaining = total > received ? static_cast<double>(total) - static_cast<double>(received) : 0.0;
    double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
    double rate = static_cast<double>(received) / elapsed;
    if (remaining == 0.0)
        return 0.0;
    if (!(rate > 0.0))
        return std::numeric_limits<double>::infinity();
    return remaining / rate;
}

const uint8_t* WWWCurl::GetData(double timeoutSeconds)
{
    if (!BlockUntilDone(timeoutSeconds))
        return nullptr;
    return m_Data;
}

size_t WWWCurl::GetSize(double timeoutSeconds)
{
    if (!BlockUntilDone(timeoutSeconds))
        return 0;
    return m_Size;
}

const uint8_t* WWWCurl::GetPartialData() const
{
    return m_Data;
}

size_t WWWCurl::GetPartialSize() const
{
    return m_Size;
}

void WWWCurl::LockPartialData()
{
    m_DataMutex.Lock();
}

void WWWCurl::UnlockPartialData()
{
    m_DataMutex.Unlock();
}

double WWWCurl::GetETA() const
{
    return IsDone() ? 0.0 : m_ETA.load();
}

bool WWWCurl::IsDone() const
{
    if (!m_Running)
        return true;
    TorvuWebStream* stream = GetWebStream();
    return stream != nullptr && (stream->IsReady() || stream->GetError() != nullptr);
}

float WWWCurl::GetProgress() const
{
    return m_Progress;
}

float WWWCurl::GetUploadProgress() const
{
    return m_UploadProgress;
}

std::string WWWCurl::GetError() const
{
    if (m_Result != 0)
    {
        std::lock_guard<std::mutex> lock(m_ErrorMutex);
        return m_ErrorText;
    }
    TorvuWebStream* stream = GetWebStream();
    const char* streamError = stream != nullptr ? stream->GetError() : nullptr;
    if (streamError == nullptr)
        return std::string();
    std::string text = std::string(streamError) + " URL: " + m_Url;
    if (text.size() > kErrorTextSize - 1)
        text.resize(kErrorTextSize - 1);
    return text;
}

const char* WWWCurl::GetUrl() const
{
    return m_Url.c_str();
}

bool WWWCurl::HasDownloadedOrMayBlock()
{
    std::string error = GetError();
    if (!error.empty())
    {
        DebugStringToFile("You are trying to load data from a www stream which had the following error when "
                          "downloading.\n" +
                              error,
                          0, "Runtime/Export/WWW", 736, kError);
        return false;
    }
    if (IsDone())
        return true;
    if (m_Url.compare(0, 7, "file://") == 0)
        return true;
    DebugStringToFile("You are trying to load data from a www stream which has not completed the download yet.\nYou "
                      "need to yield the download or wait until isDone returns true.",
                      0, "Runtime/Export/WWW", 748, kError);
    return false;
}

bool WWWCurl::BlockUntilDone(double timeoutSeconds)
{
    if (!m_Running)
        return true;
    double seconds = timeoutSeconds > 0.0 ? std::min(timeoutSeconds, kMaxBlockSeconds) : 0.0;
    std::unique_lock<std::mutex> lock(m_DoneMutex);
    return m_DoneSignal.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !m_Running; });
}
