#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "Runtime/Utilities/Mutex.h"
#include "Runtime/Web/WWW.h"

struct curl_slist;

// The download over libcurl: one thread per download, at most two transfer
// attempts (the second resumes where the first stopped).
//
// Lifetime: the main thread never destroys a download whose thread still
// runs. When the last reference goes during a transfer, the thread takes that
// reference over and aborts; it then drops it itself when the transfer has
// stopped, and the object is destroyed on the download thread (which detaches
// itself instead of joining). Everywhere else destruction joins the thread.
class WWWCurl : public WWW
{
public:
    explicit WWWCurl(const char* url);

    // Creation: refuses malformed requests (see the kWWWErr texts) or starts
    // the thread.
    void DoInit(const char* postData, int postLength, const WWWHeaders& headers);

    void Retain() override;
    void Release() override;

    const uint8_t* GetData(double timeoutSeconds = kDefaultBlockTimeout) override;
    size_t GetSize(double timeoutSeconds = kDefaultBlockTimeout) override;
    const uint8_t* GetPartialData() const override;
    size_t GetPartialSize() const override;
    void LockPartialData() override;
    void UnlockPartialData() override;

    double GetETA() const override;
    void Cancel() override;
    bool IsDone() const override;
    float GetProgress() const override;
    float GetUploadProgress() const override;
    std::string GetError() const override;
    const char* GetUrl() const override;
    bool HasDownloadedOrMayBlock() override;
    bool BlockUntilDone(double timeoutSeconds = kDefaultBlockTimeout) override;

    int GetResultCode() const { return m_Result; }
    // The last estimate the transfer reported (GetETA answers 0 once done).
    double GetLastEstimate() const { return m_ETA; }
    int GetRefCount() const;
    // Downloads constructed and not yet destroyed, in the whole process.
    static int GetLiveCount();

    // Estimated seconds until `total` bytes are in, from the rate since
    // `startTime` (seconds since start-up); +infinity while nothing arrived.
    static double CalculateEta(int64_t received, int64_t total, double startTime);

    // The transfer's callbacks (download thread); public for the tests.
    static size_t WriteCallback(char* bytes, size_t size, size_t count, void* download);
    static size_t ReadCallback(char* buffer, size_t size, size_t count, void* download);
    static int SeekCallback(void* download, int64_t offset, int origin);
    static int ProgressCallback(void* download, double totalDown, double nowDown, double totalUp, double nowUp);
    // Appends behind the received data, growing the block; false (nothing
    // appended) when the block cannot grow.
    bool AppendBytes(const uint8_t* bytes, size_t count);

private:
    ~WWWCurl() override;

    static void* WWW_ThreadEntryPoint(void* download);
    void RunDownload();
    // One transfer; returns libcurl's result.
    int GetURL(const char* url);
    size_t PostBytes(char* buffer, size_t count);
    curl_slist* GetHeaderSList();
    // Called last on the download thread: marks the thread finished and drops
    // the reference the thread holds, if any (which may destroy the object).
    void FinishThread();

    // Received data: the block, its capacity and size change under
    // m_DataMutex; a NUL always follows the data (text downloads read it as a
    // C string).
    size_t m_Capacity;
    curl_slist* m_HeaderList;
    mutable Mutex m_DataMutex;
    std::atomic<size_t> m_Size;
    uint8_t* m_Data;

    // The error text the main thread reads: curl's message is copied in after
    // each transfer, never read while curl may write its buffer.
    mutable std::mutex m_ErrorMutex;
    std::string m_ErrorText;
    std::atomic<bool> m_Cancelled;
    std::atomic<bool> m_OutOfMemory;

    std::atomic<bool> m_Abort;
    std::atomic<float> m_Progress;
    std::atomic<float> m_UploadProgress;
    std::atomic<double> m_ETA;
    double m_StartTime;

    char* m_PostData;
    int m_PostLength;
    size_t m_PostOffset;
    WWWHeaders m_Headers;
    std::string m_UserAgent;

    std::thread m_Thread;
    // True from the thread's start until its last step; guarded by
    // m_CountMutex where it decides who destroys the object.
    std::atomic<bool> m_Running;
    std::mutex m_DoneMutex;
    std::condition_variable m_DoneSignal;

    std::string m_Url;
    std::atomic<int> m_Result;

    mutable std::mutex m_CountMutex;
    int m_RefCount;
    // The thread holds a reference (taken by Cancel or by the last Release
    // during the transfer) that it drops when it ends.
    bool m_ThreadOwnsReference;
};
