#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Runtime/BaseClasses/CallDelayedHook.h"

class Object;
class TorvuWebStream;

typedef std::map<std::string, std::string> WWWHeaders;

extern const char* const kWWWErrCancelled;
extern const char* const kWWWErrNULLPostDataWithPositiveLength;
extern const char* const kWWWErrZeroPostData;
extern const char* const kWWWErrCustomHeadersWithGET;

// The web address in parentheses after "TorvuPlayer/1.0.1f3" in the user
// agent (default "http://www.torvu.example"). A setting of the main thread;
// each download takes the value it had when the download was created.
void SetWWWUserAgentAddress(const std::string& address);
std::string GetWWWUserAgentAddress();
// "TorvuPlayer/1.0.1f3 (<address>)".
std::string GetWWWUserAgent();

// One HTTP download on a thread of its own, reference counted. The data grows
// while the transfer runs; the main thread polls IsDone, the progress values
// and the error without waiting. Every download feeds what it receives to the
// streamed web archive reader.
class WWW
{
public:
    // Only http:// and https:// addresses are fetched (redirects included);
    // postLength -1 is a GET. The download starts with no reference: the
    // caller retains it.
    static WWW* Create(const char* url, const char* postData, int postLength, const WWWHeaders& headers);

    virtual ~WWW();

    // How long the waits for the end of a download last at most by default.
    static constexpr double kDefaultBlockTimeout = 60.0;

    virtual void Retain() = 0;
    virtual void Release() = 0;

    // After waiting for the thread to end (BlockUntilDone with the bound):
    // null and 0 when it did not end in time. A NUL follows the data. To read
    // both, wait once first: each call waits on its own.
    virtual const uint8_t* GetData(double timeoutSeconds = kDefaultBlockTimeout) = 0;
    virtual size_t GetSize(double timeoutSeconds = kDefaultBlockTimeout) = 0;
    // What has arrived so far; hold LockPartialData while reading them.
    virtual const uint8_t* GetPartialData() const = 0;
    virtual size_t GetPartialSize() const = 0;
    virtual void LockPartialData() = 0;
    virtual void UnlockPartialData() = 0;
    // Copies up to `bytes` of what has arrived, from `offset` on, to `out`;
    // returns how many it copied (0 past the end).
    size_t ReadPartialData(size_t offset, uint8_t* out, size_t bytes);

    virtual double GetETA() const = 0;
    virtual void Cancel() = 0;
    virtual bool IsDone() const = 0;
    virtual float GetProgress() const = 0;
    virtual float GetUploadProgress() const = 0;
    // The error text; empty when there is none.
    virtual std::string GetError() const = 0;
    virtual const char* GetUrl() const = 0;
    // True when the data may be read now (done, or a local file); logs why not.
    virtual bool HasDownloadedOrMayBlock() = 0;
    // Waits for the download thread to end; on the main thread for at most
    // `timeoutSeconds` (false when it did not end in time).
    virtual bool BlockUntilDone(double timeoutSeconds = kDefaultBlockTimeout) = 0;

    // For a coroutine waiting on the download: calls function(object,
    // userData) at the delayed-call point after Update of the first frame in
    // which the download is done; cleanup(userData) runs when the call goes.
    void CallWhenDone(DelayedFunctionCall* function, Object* object, void* userData, CleanupUserData* cleanup);

    // The archive the download carries, or null (not retained for the caller).
    TorvuWebStream* GetWebStream() const;

protected:
    WWW();
    // Download thread: hands what arrived to the archive reader.
    void FeedTorvuWebStream(bool final);

private:
    // Written by the download thread once, read by the main thread.
    std::atomic<TorvuWebStream*> m_WebStream;
    // Only the download thread reads and writes it.
    bool m_HeaderSettled;
};

// The scheduler's record for one coroutine waiting on a download
// (WWW::CallWhenDone). Callback is the delayed call that polls the download
// once per frame; scripts stopping their coroutines cancel it by that pointer.
struct WWWDelayCall
{
    WWW* download; // retained while the record lives
    DelayedFunctionCall* function;
    void* userData;
    CleanupUserData* cleanup;
    // The object by instance ID: it may be gone when the call is cancelled.
    PPtr<Object> owner;
    // While the function runs, a cancel leaves the record to Callback.
    bool firing;
    bool cancelledWhileFiring;

    static void Callback(Object* object, void* record);
    // Releases the download and the user data, frees the record.
    static void Cleanup(void* record);
    // Pointer equality of the records.
    static bool MatchForCancel(void* callUserData, void* cancelUserData);
};

// The scheduler callback behind CallWhenDone (it polls the download each
// frame); cancelling a behaviour's coroutines cancels these calls too.
DelayedFunctionCall* GetWWWDelayCallCallback();
