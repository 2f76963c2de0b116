#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Utilities/Mutex.h"

// A streamed web archive: named files packed into one LZMA stream behind a
// big-endian header ("TorvuWeb"), decoded while it downloads. The download
// thread hands in everything received so far; the main thread asks whether
// the archive is ready and which files it holds.

struct TorvuWebStreamHeader
{
    int32_t headerWord1 = 0;
    std::string headerString1;
    std::string headerString2;
    int32_t headerWord2 = 0;
    int32_t dataOffset = 0;
    int32_t levelsBeforeReady = 0;
    // Per level: a value the reader does not use, and the number of
    // decompressed bytes at which the level is complete.
    std::vector<std::pair<int32_t, int32_t>> levels;
    bool complete = false;
};

enum StreamHeaderResult
{
    kStreamHeaderComplete = 0,
    kStreamHeaderNeedsMoreData = 1,
    kStreamHeaderInvalid = 2,
};

// Parses the header from the archive's first bytes: complete, more data
// needed (also while the level table has not all arrived), or invalid (the
// first bytes are not the magic, counts or the data offset out of range, a
// negative value among the level pairs received so far, a header string over
// 4 KiB). `header` is written only when complete.
int ParseStreamHeader(TorvuWebStreamHeader& header, const uint8_t* begin, const uint8_t* end);
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, int32_t& out);
bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string& out);

// The most bytes an archive may ask for, each on its own: the decompressed
// size, the dictionary and the level table. Bigger requests are refused
// before anything is allocated (a decompressed size with the
// insufficient-memory text). 512 MiB unless set; any thread.
void SetWebStreamSizeLimit(uint64_t bytes);
uint64_t GetWebStreamSizeLimit();

class DecompressedDataFile
{
public:
    struct Data
    {
        int32_t size;
        const uint8_t* data;
    };
    typedef std::map<std::string, Data> FileMap;

    virtual ~DecompressedDataFile() {}

    const FileMap& GetFiles() const { return m_Files; }

protected:
    FileMap m_Files;
};

// The archive's LZMA-alone payload, decoded incrementally: every Feed carries
// on from where the last one stopped, so each byte is decoded once however
// often the growing data is handed in. The output buffer is allocated once,
// at the size the LZMA header states, and never moves.
class DecompressedLZMAFile : public DecompressedDataFile
{
public:
    enum InitResult
    {
        kInitOK = 0,
        kInitInvalid = 1,
        kInitOutOfMemory = 2,
        kInitNeedsMoreData = -1,
    };

    DecompressedLZMAFile();
    ~DecompressedLZMAFile() override;
    DecompressedLZMAFile(const DecompressedLZMAFile&) = delete;
    DecompressedLZMAFile& operator=(const DecompressedLZMAFile&) = delete;

    // `data` starts with the 13-byte LZMA-alone header.
    int Init(const uint8_t* data, size_t length);
    // Decodes what arrived since the last call (same `data` origin, growing
    // `length`); false on corrupt data, and when `final` says no more data
    // follows but the stream stopped short of its end and its stated size.
    bool Feed(const uint8_t* data, size_t length, bool final);
    // Re-reads the file table from the bytes decoded so far; files not yet
    // complete are left out. False when the table itself is incomplete.
    bool LoadFiles();

    size_t GetDecompressedSize() const { return m_Decompressed; }
    size_t GetOutputSize() const { return m_OutputSize; }
    const uint8_t* GetOutput() const { return m_Output; }

private:
    struct Decoder;
    Decoder* m_Decoder;
    uint8_t* m_Output;
    size_t m_OutputSize;
    size_t m_Decompressed;
    size_t m_InputPosition;
    bool m_Failed;
    bool m_Finished;
};

// One file of an archive as the main thread sees it: the data stays valid
// while the stream is retained.
struct WebStreamFile
{
    std::string name;
    const uint8_t* data;
    int32_t size;
};

class TorvuWebStream
{
public:
    // Starts with no reference: the creator retains it.
    TorvuWebStream();
    TorvuWebStream(const TorvuWebStream&) = delete;
    TorvuWebStream& operator=(const TorvuWebStream&) = delete;

    // Download thread: everything received so far, from the first byte.
    // Truncated data waits for more; with `final` it is an invalid archive.
    void UpdateProgress(const uint8_t* data, size_t length, bool final);

    // Thread-safe queries (the main thread polls them while the download
    // thread decodes).
    bool IsReady() const;
    // The error text, or null.
    const char* GetError() const;
    int GetLevelsLoaded() const;
    // The level count of the header; -1 until the header is complete.
    int GetLevelCount() const;
    // The files complete so far, in name order.
    void GetFiles(std::vector<WebStreamFile>& files) const;
    // One of them by exact name; false when it is not (yet) there.
    bool GetFile(const std::string& name, WebStreamFile& file) const;
    // Whether decoding has started (the decompressed data exists).
    bool HasCompressedFile() const;
    // Bytes decoded so far.
    size_t GetDecompressedSize() const;
    // The length last handed to UpdateProgress.
    size_t GetReceivedLength() const;

    // The asset bundle made from this archive by the scripting API.
    int GetAssetBundleID() const;
    void SetAssetBundleID(int instanceID);

    void Retain();
    // The last release destroys the stream.
    void Release();

private:
    ~TorvuWebStream();
    void Fail(const char* error);
    void Publish();

    // Held for a whole UpdateProgress: one decoder at a time.
    Mutex m_DecodeMutex;
    // Guards what the main thread reads (below) against the decoder.
    mutable Mutex m_StateMutex;
    // Decoder side (under m_DecodeMutex).
    TorvuWebStreamHeader m_Header;
    DecompressedLZMAFile* m_File;
    // The decoded count at which the file table was last read (SIZE_MAX:
    // never), and whether it was complete then.
    size_t m_TableReadAt;
    bool m_TableComplete;
    // Published (under m_StateMutex).
    size_t m_ReceivedLength;
    size_t m_DecompressedSize;
    int m_LevelsLoaded;
    int m_LevelCount;
    bool m_Ready;
    bool m_HasCompressedFile;
    const char* m_Error;
    DecompressedDataFile::FileMap m_PublishedFiles;
    int m_AssetBundleID;
    // Reference count.
    Mutex m_RefMutex;
    int m_RefCount;
};

// Installs the service by which asset bundles release their archive and list
// its files (BundleArchives; Runtime/Utilities/Service.h).
void InstallWebStreamHooks();
