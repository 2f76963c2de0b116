/*
 * Implements the transfer-independent part of a download: the shared user agent address, bounded
 * copies of partial data, detection of a streamed archive and the wait for completion. On the
 * download thread, received bytes go through a header parse until it settles, then to the archive
 * stream, which the main thread reads through an atomic pointer. A wait is a heap record that
 * holds a reference to its download and is polled by the delayed-call scheduler until the download
 * is done, then freed by its clean-up.
 */
#include "Runtime/Web/WWW.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Web/TorvuWebStream.h"

const char* const kWWWErrCancelled = "WWW request was cancelled";
const char* const kWWWErrNULLPostDataWithPositiveLength =
    "Internal error when creating request. Post data is NULL but length is larger than 0";
const char* const kWWWErrZeroPostData =
    "Error when creating request. POST request with a zero-sized post buffer is not supported.";
const char* const kWWWErrCustomHeadersWithGET =
    "Error when creating request. GET request with custom headers is not supported.";

namespace
{
std::mutex gUserAgentMutex;
std::string gUserAgentAddress = "http://www.torvu.example";

// Mode 10: the run points after Update and after LateUpdate, never in the
// frame the call was scheduled or last ran in.
const int kWWWDelayCallMode = kRunDynamicFrameRate | kWaitForNextFrame;
} // namespace

void SetWWWUserAgentAddress(const std::string& address)
{
    std::lock_guard<std::mutex> lock(gUserAgentMutex);
    gUserAgentAddress = address;
}

std::string GetWWWUserAgentAddress()
{
    std::lock_guard<std::mutex> lock(gUserAgentMutex);
    // The copy is made before the lock goes, so a later set cannot change the string under the
    // caller.
    return gUserAgentAddress;
}

std::string GetWWWUserAgent()
{
    return "TorvuPlayer/1.0.1f3 (" + GetWWWUserAgentAddress() + ")";
}

WWW::WWW()
    : m_WebStream(nullptr)
    , m_HeaderSettled(false)
{
}

WWW::~WWW()
{
    if (TorvuWebStream* stream = m_WebStream.exchange(nullptr))
        stream->Release();
}

size_t WWW::ReadPartialData(size_t offset, uint8_t* out, size_t bytes)
{
    // Arriving bytes may reallocate the buffer, so pointer and size must be read and used under
    // one lock.
    LockPartialData();
    const uint8_t* data = GetPartialData();
    const size_t size = data != nullptr ? GetPartialSize() : 0;
    // With 10 bytes present, offset 8 and bytes 5 give 2. Testing the offset first keeps the
    // unsigned subtraction from wrapping.
    const size_t count = offset < size ? std::min(bytes, size - offset) : 0;
    if (count > 0)
        std::memcpy(out, data + offset, count);
    UnlockPartialData();
    return count;
}

TorvuWebStream* WWW::GetWebStream() const
{
    return m_WebStream.load();
}

void WWW::FeedTorvuWebStream(bool final)
{
    LockPartialData();
    if (!m_HeaderSettled)
    {
        const uint8_t* begin = GetPartialData();
        TorvuWebStreamHeader header;
        // An incomplete header leaves m_HeaderSettled false, so the next feed parses again from
        // the first byte; an invalid one ends the attempts for good.
        int result = ParseStreamHeader(header, begin, begin + GetPartialSize());
        if (result == kStreamHeaderComplete)
        {
            TorvuWebStream* stream = new TorvuWebStream();
            // This reference belongs to the download and is dropped in the destructor. It is taken
            // before the store makes the stream visible to other threads.
            stream->Retain();
            m_WebStream.store(stream);
            m_HeaderSettled = true;
        }
        else if (result == kStreamHeaderInvalid)
        {
            m_HeaderSettled = true;
        }
    }
    // Also runs in the call that completed the header, so data that arrived with it is not held
    // back.
    if (TorvuWebStream* stream = m_WebStream.load())
        stream->UpdateProgress(GetPartialData(), GetPartialSize(), final);
    UnlockPartialData();
}

void WWW::CallWhenDone(DelayedFunctionCall* function, Object* object, void* userData, CleanupUserData* cleanup)
{
    WWWDelayCall* record = new WWWDelayCall{this, function, userData, cleanup, PPtr<Object>(object), false, false};
    // Balanced by the Release in Cleanup; the download outlives the wait even if the caller lets
    // go of it.
    Retain();
    // Without a scheduler the call would be dropped without its clean-up;
    // CallDelayed still reports the missing manager.
    bool canSchedule = GetDelayedCallManager() != nullptr && GetTimeManager() != nullptr;
    CallDelayed(&WWWDelayCall::Callback, record->owner, 0.0f, record, -1.0f, &WWWDelayCall::Cleanup, kWWWDelayCallMode);
    if (!canSchedule)
        WWWDelayCall::Cleanup(record);
}

void WWWDelayCall::Callback(Object* object, void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    // Returning leaves the call scheduled, so the download is polled again.
    if (!record->download->IsDone())
        return;
    // The function may stop the coroutine and with it this very call; the
    // record outlives the function all the same (its clean-up waits), so that
    // the cancel below cannot hit a new record at the same address.
    record->firing = true;
    record->function(object, record->userData);
    if (!record->cancelledWhileFiring)
    {
        if (DelayedCallManager* manager = GetDelayedCallManager())
            manager->CancelCallDelayed(record->owner, &WWWDelayCall::Callback, &WWWDelayCall::MatchForCancel, record);
    }
    // Cleared only after the cancel: a clean-up run by it merely sets the flag, and the one below
    // frees the record exactly once.
    record->firing = false;
    Cleanup(record);
}

void WWWDelayCall::Cleanup(void* userData)
{
    WWWDelayCall* record = static_cast<WWWDelayCall*>(userData);
    if (record->firing)
    {
        record->cancelledWhileFiring = true;
        return;
    }
    record->download->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

bool WWWDelayCall::MatchForCancel(void* callUserData, void* cancelUserData)
{
    // Tells apart several waits that share an owner and callback, so only the finished one is
    // cancelled.
    return callUserData == cancelUserData;
}

DelayedFunctionCall* GetWWWDelayCallCallback()
{
    return &WWWDelayCall::Callback;
}
