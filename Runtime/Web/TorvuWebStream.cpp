/*
 * Decodes a web archive while it downloads and publishes the files that are complete. Each
 * UpdateProgress gets the whole data so far: it parses the header until that succeeds once,
 * creates the LZMA decoder, feeds it the new bytes, then counts the levels whose decompressed size
 * has been reached. Decoder state belongs to m_DecodeMutex; what other threads read is copied into
 * members under m_StateMutex, which is taken only briefly. Published files point straight into the
 * decoder's output buffer, so they live as long as the stream, whose lifetime Retain and Release
 * control.
 */
#include "Runtime/Web/TorvuWebStream.h"

#include <lzma.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace
{
const char kMagic[] = "TorvuWeb"; // compared with its NUL
const size_t kMagicLength = sizeof(kMagic);
// Header strings are short version texts; a longer one means the data is not
// an archive, and rescanning it on every callback would cost time for nothing.
const size_t kMaxHeaderStringLength = 4096;

const char kInvalidWebFile[] = "Invalid Torvu Web File.";
const char kInsufficientMemory[] = "Failed to decompress web stream because of insufficent memory.";

std::atomic<uint64_t> gSizeLimit{512ull * 1024 * 1024};

enum StringResult
{
    kStringRead,
    kStringIncomplete,
    kStringTooLong,
};

// Tells a string still arriving from one that is too long. The search covers 4097 bytes, so 4096
// characters and their NUL still pass; 4096 bytes without a NUL are incomplete, 4097 are too long.
StringResult ReadHeaderString(const uint8_t*& cursor, const uint8_t* end, std::string& out)
{
    const size_t available = static_cast<size_t>(end - cursor);
    const size_t searched = std::min(available, kMaxHeaderStringLength + 1);
    if (std::memchr(cursor, 0, searched) == nullptr)
        return available > kMaxHeaderStringLength ? kStringTooLong : kStringIncomplete;
    return ReadString(cursor, end, out) ? kStringRead : kStringIncomplete;
}

// Built from single bytes, so neither the host's byte order nor the alignment of the pointer
// matters.
uint32_t ReadLittleEndian32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}
} // namespace

void SetWebStreamSizeLimit(uint64_t bytes)
{
    gSizeLimit.store(bytes);
}

uint64_t GetWebStreamSizeLimit()
{
    return gSizeLimit.load();
}

// On failure both cursor and out stay as they were. The bytes are assembled unsigned and then
// copied over, so that a set top bit gives a negative number without a signed shift.
bool ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, int32_t& out)
{
    if (end - cursor < 4)
        return false;
    const uint32_t bits = (static_cast<uint32_t>(cursor[0]) << 24) | (static_cast<uint32_t>(cursor[1]) << 16) |
                          (static_cast<uint32_t>(cursor[2]) << 8) | static_cast<uint32_t>(cursor[3]);
    std::memcpy(&out, &bits, sizeof(out));
    cursor += 4;
    return true;
}

// The cursor moves past the NUL only on success. A NUL at the cursor is a valid empty string.
bool ReadString(const uint8_t*& cursor, const uint8_t* end, std::string& out)
{
    if (cursor >= end)
        return false;
    const void* nul = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (nul == nullptr)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(nul);
    out.assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(stop - cursor));
    cursor = stop + 1;
    return true;
}

int ParseStreamHeader(TorvuWebStreamHeader& header, const uint8_t* begin, const uint8_t* end)
{
    if (begin == nullptr || end <= begin)
        return kStreamHeaderNeedsMoreData;

    // Only the first bytes can say whether this is an archive; a download of
    // anything else is given up at once, without scanning it for a NUL.
    const size_t length = static_cast<size_t>(end - begin);
    // A short start is compared as far as it goes: "Tor" waits for more data, while "<ht" is
    // refused after three bytes.
    const size_t compared = std::min(length, kMagicLength);
    if (std::memcmp(begin, kMagic, compared) != 0)
        return kStreamHeaderInvalid;
    if (length < kMagicLength)
        return kStreamHeaderNeedsMoreData;
    const uint8_t* cursor = begin + kMagicLength;

    // Filled apart from header, because each call starts again from the first byte and may stop at
    // any field for want of data.
    TorvuWebStreamHeader parsed;
    int32_t levelCount = 0;
    StringResult strings[2];
    if (!ReadBigEndian(cursor, end, parsed.headerWord1))
        return kStreamHeaderNeedsMoreData;
    strings[0] = ReadHeaderString(cursor, end, parsed.headerString1);
    if (strings[0] != kStringRead)
        return strings[0] == kStringTooLong ? kStreamHeaderInvalid : kStreamHeaderNeedsMoreData;
    strings[1] = ReadHeaderString(cursor, end, parsed.headerString2);
    if (strings[1] != kStringRead)
        return strings[1] == kStringTooLong ? kStreamHeaderInvalid : kStreamHeaderNeedsMoreData;
    if (!ReadBigEndian(cursor, end, parsed.headerWord2) || !ReadBigEndian(cursor, end, parsed.dataOffset) ||
        !ReadBigEndian(cursor, end, parsed.levelsBeforeReady) || !ReadBigEndian(cursor, end, levelCount))
        return kStreamHeaderNeedsMoreData;

    // The first two tests together also rule out a negative levelCount, which the unsigned
    // conversion of the table size below relies on.
    if (parsed.levelsBeforeReady < 0 || parsed.levelsBeforeReady > levelCount || parsed.dataOffset < 0)
        return kStreamHeaderInvalid;
    // The payload cannot start inside the header.
    if (static_cast<uint64_t>(parsed.dataOffset) < static_cast<uint64_t>(cursor - begin))
        return kStreamHeaderInvalid;

    // The pairs that have arrived are judged at once: a bad one is refused
    // however much of the table is still to come. The table itself is sized
    // only once all its bytes are here, and never beyond the size limit.
    const uint64_t tableBytes = static_cast<uint64_t>(levelCount) * 8;
    if (tableBytes > GetWebStreamSizeLimit())
        return kStreamHeaderInvalid;
    // Only whole values are looked at: with 10 bytes of the table here, the loop checks those at 0
    // and 4 and leaves the last two bytes for a later call.
    const uint64_t bytesHere = std::min<uint64_t>(tableBytes, static_cast<uint64_t>(end - cursor));
    // Every value is a big-endian int32: its first byte holds the sign.
    for (uint64_t i = 0; i + 4 <= bytesHere; i += 4)
    {
        if ((cursor[i] & 0x80) != 0)
            return kStreamHeaderInvalid;
    }
    if (bytesHere < tableBytes)
        return kStreamHeaderNeedsMoreData;

    // With two empty strings the part before the table takes 9 + 4 + 1 + 1 + 16 = 31 bytes. Two
    // levels add 16, so dataOffset must then be at least 47.
    parsed.levels.resize(static_cast<size_t>(levelCount));
    for (std::pair<int32_t, int32_t>& level : parsed.levels)
    {
        ReadBigEndian(cursor, end, level.first);
        ReadBigEndian(cursor, end, level.second);
    }
    // Nor inside the table.
    if (static_cast<uint64_t>(parsed.dataOffset) < static_cast<uint64_t>(cursor - begin))
        return kStreamHeaderInvalid;

    parsed.complete = true;
    header = std::move(parsed);
    return kStreamHeaderComplete;
}

// ---------------------------------------------------------------------------
// DecompressedLZMAFile

struct DecompressedLZMAFile::Decoder
{
    lzma_stream stream = LZMA_STREAM_INIT;
};

DecompressedLZMAFile::DecompressedLZMAFile()
    : m_Decoder(nullptr)
    , m_Output(nullptr)
    , m_OutputSize(0)
    , m_Decompressed(0)
    , m_InputPosition(0)
    , m_Failed(false)
    , m_Finished(false)
{
}

// lzma_end frees what liblzma allocated inside the stream, so it must come before the delete.
// Freeing the output ends the life of every data pointer taken from GetFiles.
DecompressedLZMAFile::~DecompressedLZMAFile()
{
    if (m_Decoder != nullptr)
    {
        lzma_end(&m_Decoder->stream);
        delete m_Decoder;
    }
    std::free(m_Output);
}

// Reads five bytes of LZMA properties and an eight-byte size, 13 bytes in all. The new decoder and
// buffer are built in locals and replace the members only when both exist, so a failed call leaves
// an earlier state untouched.
int DecompressedLZMAFile::Init(const uint8_t* data, size_t length)
{
    if (data == nullptr || length <= 12)
        return kInitNeedsMoreData;

    lzma_filter filters[2];
    filters[0].id = LZMA_FILTER_LZMA1;
    filters[0].options = nullptr;
    // This id ends the filter list; liblzma reads entries until it meets it.
    filters[1].id = LZMA_VLI_UNKNOWN;
    filters[1].options = nullptr;
    if (lzma_properties_decode(&filters[0], nullptr, data, 5) != LZMA_OK)
        return kInitInvalid;
    // liblzma allocated these options with malloc, as no allocator was passed, so each path from
    // here has to free them.
    lzma_options_lzma* options = static_cast<lzma_options_lzma*>(filters[0].options);

    // Only the low 32 bits of the stated size count.
    const uint32_t outputSize = ReadLittleEndian32(data + 5);
    const uint64_t limit = GetWebStreamSizeLimit();

    // The dictionary never needs to hold more than the whole output, however
    // large the header says it is.
    uint32_t dictionary = std::min<uint32_t>(options->dict_size, std::max<uint32_t>(outputSize, LZMA_DICT_SIZE_MIN));
    // A header asking for 8 MiB with an output of 100000 bytes gets a dictionary of 100000. Values
    // under liblzma's minimum are raised to it.
    dictionary = std::max<uint32_t>(dictionary, LZMA_DICT_SIZE_MIN);
    // The limit is raised to the same minimum, since a smaller limit would otherwise refuse even
    // the smallest dictionary.
    if (dictionary > std::max<uint64_t>(limit, LZMA_DICT_SIZE_MIN))
    {
        std::free(options);
        return kInitInvalid;
    }
    options->dict_size = dictionary;

    Decoder* decoder = new Decoder;
    const lzma_ret result = lzma_raw_decoder(&decoder->stream, filters);
    std::free(options);
    if (result != LZMA_OK)
    {
        lzma_end(&decoder->stream);
        delete decoder;
        return kInitInvalid;
    }

    uint8_t* output = nullptr;
    // A size over the limit leaves output null and so ends like a failed allocation. At least one
    // byte is requested, because malloc(0) may return null and an empty output would then look
    // like lack of memory.
    if (outputSize <= limit)
        output = static_cast<uint8_t*>(std::malloc(std::max<size_t>(outputSize, 1)));
    if (output == nullptr)
    {
        int32_t printed;
        std::memcpy(&printed, &outputSize, sizeof(printed));
        printf_console("Could not allocate decompress buffer (size %d)\n", printed);
        lzma_end(&decoder->stream);
        delete decoder;
        return kInitOutOfMemory;
    }

    if (m_Decoder != nullptr)
    {
        lzma_end(&m_Decoder->stream);
        delete m_Decoder;
    }
    std::free(m_Output);
    m_Decoder = decoder;
    m_Output = output;
    m_OutputSize = outputSize;
    m_Decompressed = 0;
    // Decoding starts right after the 13 header bytes; the position counts from the start of the
    // data given to Init and Feed.
    m_InputPosition = 13;
    m_Failed = false;
    m_Finished = false;
    // Old entries point into the buffer just freed.
    m_Files.clear();
    return kInitOK;
}

// The data may sit at a new address on each call, so only the offset m_InputPosition is kept
// between calls and the stream's pointers are set afresh. A failure is permanent: later calls
// return false without decoding.
bool DecompressedLZMAFile::Feed(const uint8_t* data, size_t length, bool final)
{
    if (m_Output == nullptr || m_Decoder == nullptr)
    {
        printf_console("Decompress buffer is null!\n");
        return false;
    }
    if (m_Failed)
        return false;
    // Once the output is full or the stream has ended, further input is ignored and counts as
    // success.
    if (m_Finished || m_Decompressed >= m_OutputSize || data == nullptr)
        return true;

    lzma_stream& stream = m_Decoder->stream;
    // Clamped so that a length below the position gives an empty input instead of a pointer past
    // the data.
    const uint8_t* start = data + std::min(m_InputPosition, length);
    stream.next_in = start;
    stream.avail_in = length > m_InputPosition ? length - m_InputPosition : 0;
    stream.next_out = m_Output + m_Decompressed;
    stream.avail_out = m_OutputSize - m_Decompressed;

    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && stream.avail_out > 0)
    {
        const size_t inBefore = stream.avail_in;
        const size_t outBefore = stream.avail_out;
        result = lzma_code(&stream, LZMA_RUN);
        // A call that neither reads nor writes means the decoder wants more input; without this
        // test the loop would depend on liblzma's error code to end.
        if (stream.avail_in == inBefore && stream.avail_out == outBefore)
            break;
    }
    // From position 13, taking in 1000 bytes moves it to 1013, where the next call resumes.
    m_InputPosition += static_cast<size_t>(stream.next_in - start);
    m_Decompressed = static_cast<size_t>(stream.next_out - m_Output);
    // Has to be noted before the fields are cleared. Clearing them keeps the stream from holding
    // pointers into the caller's data after the return.
    const bool inputUsedUp = stream.avail_in == 0;
    stream.next_in = nullptr;
    stream.avail_in = 0;
    stream.next_out = nullptr;
    stream.avail_out = 0;

    switch (result)
    {
    case LZMA_OK:
    case LZMA_BUF_ERROR:
        // Short input waits for more, unless none is coming: the data then
        // ended before the stream or the stated size did.
        if (final && inputUsedUp && m_Decompressed < m_OutputSize)
        {
            m_Failed = true;
            return false;
        }
        return true;
    // An end marker may come before the stated size is reached; m_Decompressed then stays below
    // m_OutputSize and the result is still success.
    case LZMA_STREAM_END: m_Finished = true; return true;
    default: m_Failed = true; return false;
    }
}

// The decoded data opens with a big-endian count, then for each file a NUL-terminated name, an
// offset from the start of the output and a size. The map is rebuilt from nothing on each call and
// is left empty when false is returned.
bool DecompressedLZMAFile::LoadFiles()
{
    m_Files.clear();
    if (m_Output == nullptr)
        return false;
    const uint8_t* cursor = m_Output;
    const uint8_t* end = m_Output + m_Decompressed;
    int32_t count;
    if (!ReadBigEndian(cursor, end, count))
        return false;
    // Each entry takes at least nine bytes, so the loop ends with the data
    // whatever the count says.
    for (int32_t i = 0; i < count; i++)
    {
        std::string name;
        int32_t offset, size;
        if (!ReadString(cursor, end, name) || !ReadBigEndian(cursor, end, offset) || !ReadBigEndian(cursor, end, size))
        {
            m_Files.clear();
            return false;
        }
        // Files still arriving are left for a later level; entries pointing
        // outside the payload never become valid.
        if (offset < 0 || size < 0 ||
            static_cast<uint64_t>(offset) + static_cast<uint64_t>(size) > static_cast<uint64_t>(m_Decompressed))
            continue;
        // A file at offset 100 with size 50 appears once 150 bytes are decoded. When a name occurs
        // twice, the later entry that fits replaces the earlier one.
        Data& file = m_Files[name];
        file.size = size;
        file.data = m_Output + offset;
    }
    return true;
}

// ---------------------------------------------------------------------------
// TorvuWebStream

TorvuWebStream::TorvuWebStream()
    : m_File(nullptr)
    , m_TableReadAt(SIZE_MAX)
    , m_TableComplete(false)
    , m_ReceivedLength(0)
    , m_DecompressedSize(0)
    , m_LevelsLoaded(0)
    , m_LevelCount(-1)
    , m_Ready(false)
    , m_HasCompressedFile(false)
    , m_Error(nullptr)
    , m_AssetBundleID(0)
    , m_RefCount(0)
{
}

TorvuWebStream::~TorvuWebStream()
{
    delete m_File;
}

// Only the pointer is stored, so the text must outlive the stream; the callers pass constants. It
// takes m_StateMutex itself, and UpdateProgress calls it while holding only m_DecodeMutex. Once
// set, the error makes UpdateProgress return early.
void TorvuWebStream::Fail(const char* error)
{
    Mutex::AutoLock lock(m_StateMutex);
    m_Error = error;
}

// Copies the decoder's progress to where the queries can read it, so that they never touch m_File,
// which belongs to the decoding thread.
void TorvuWebStream::Publish()
{
    Mutex::AutoLock lock(m_StateMutex);
    m_DecompressedSize = m_File != nullptr ? m_File->GetDecompressedSize() : 0;
    m_HasCompressedFile = m_File != nullptr;
}

// Locks are taken in one order, m_DecodeMutex and then m_StateMutex, and the second is not held
// during parsing or decoding, so queries do not wait for them.
void TorvuWebStream::UpdateProgress(const uint8_t* data, size_t length, bool final)
{
    Mutex::AutoLock decodeLock(m_DecodeMutex);
    int levelsLoaded;
    {
        Mutex::AutoLock lock(m_StateMutex);
        m_ReceivedLength = length;
        if (data == nullptr || length == 0 || m_Error != nullptr)
            return;
        // The copy stays accurate after the lock is dropped: m_LevelsLoaded is written only at the
        // end of this method, under m_DecodeMutex.
        levelsLoaded = m_LevelsLoaded;
    }

    // Truncated data waits for more, except on the last call: then it is an
    // archive that ended too soon.
    if (!m_Header.complete)
    {
        const int result = ParseStreamHeader(m_Header, data, data + length);
        if (result == kStreamHeaderInvalid || (result == kStreamHeaderNeedsMoreData && final))
        {
            Fail(kInvalidWebFile);
            return;
        }
        if (result != kStreamHeaderComplete)
            return;
        Mutex::AutoLock lock(m_StateMutex);
        m_LevelCount = static_cast<int>(m_Header.levels.size());
    }

    const int levelCount = static_cast<int>(m_Header.levels.size());
    if (levelsLoaded >= levelCount)
        return;

    const size_t offset = static_cast<size_t>(m_Header.dataOffset);
    // Until the download reaches dataOffset this points at the end of the data with a length of 0,
    // and Init answers that it needs more.
    const uint8_t* payload = data + std::min(offset, length);
    const size_t payloadLength = length > offset ? length - offset : 0;
    if (m_File == nullptr)
    {
        DecompressedLZMAFile* file = new DecompressedLZMAFile;
        const int result = file->Init(payload, payloadLength);
        if (result != DecompressedLZMAFile::kInitOK)
        {
            // A decoder short of its 13 header bytes is thrown away and made anew on the next
            // call; m_File is set only after a successful Init.
            delete file;
            if (result == DecompressedLZMAFile::kInitInvalid ||
                (result == DecompressedLZMAFile::kInitNeedsMoreData && final))
                Fail(kInvalidWebFile);
            else if (result == DecompressedLZMAFile::kInitOutOfMemory)
                Fail(kInsufficientMemory);
            return;
        }
        m_File = file;
    }

    // Progress is published before the result is looked at, and a failure does not return: levels
    // covered by the bytes decoded before it are still counted below.
    const bool fed = m_File->Feed(payload, payloadLength, final);
    Publish();
    if (!fed)
        Fail(kInvalidWebFile);

    // Many levels may share a threshold, and the table reads the same while
    // the decoded count stays put: it is read at most once per count, and
    // handed to the main thread once per call.
    const size_t decompressed = m_File->GetDecompressedSize();
    bool tableRead = false;
    const int levelsBefore = levelsLoaded;
    // With thresholds 100, 100 and 250 and 120 bytes decoded, the table is read once, two levels
    // are counted and the third ends the loop. At 260 bytes the table is read again, as more files
    // may be complete.
    while (levelsLoaded < levelCount)
    {
        // The header parser refused negative values, so the conversion to size_t keeps the
        // threshold as it was.
        if (decompressed < static_cast<size_t>(m_Header.levels[static_cast<size_t>(levelsLoaded)].second))
            break;
        if (decompressed != m_TableReadAt)
        {
            m_TableReadAt = decompressed;
            m_TableComplete = m_File->LoadFiles();
            tableRead = m_TableComplete;
        }
        // An incomplete table holds the level back until more bytes are decoded; at the same count
        // it is not read again.
        if (!m_TableComplete)
            break;
        levelsLoaded++;
    }
    if (levelsLoaded == levelsBefore)
        return;

    // Copied outside the lock, so that readers wait only for the swap.
    DecompressedDataFile::FileMap files;
    if (tableRead)
        files = m_File->GetFiles();
    // Files, level count and readiness change under one lock, so a reader that sees the stream
    // ready also finds its files. The old map ends up in files, declared before the lock and
    // therefore destroyed after it is released.
    Mutex::AutoLock lock(m_StateMutex);
    if (tableRead)
        m_PublishedFiles.swap(files);
    m_LevelsLoaded = levelsLoaded;
    m_Ready = levelsLoaded >= m_Header.levelsBeforeReady;
}

bool TorvuWebStream::IsReady() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_Ready;
}

const char* TorvuWebStream::GetError() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_Error;
}

int TorvuWebStream::GetLevelsLoaded() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_LevelsLoaded;
}

int TorvuWebStream::GetLevelCount() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_LevelCount;
}

// Names are copied but data is not: the pointers lead into the output buffer, which stays in place
// until the stream is destroyed. A caller that keeps them must hold a reference.
void TorvuWebStream::GetFiles(std::vector<WebStreamFile>& files) const
{
    Mutex::AutoLock lock(m_StateMutex);
    files.clear();
    files.reserve(m_PublishedFiles.size());
    for (const auto& entry : m_PublishedFiles)
        files.push_back(WebStreamFile{entry.first, entry.second.data, entry.second.size});
}

// Leaves file unchanged when the name is not found.
bool TorvuWebStream::GetFile(const std::string& name, WebStreamFile& file) const
{
    Mutex::AutoLock lock(m_StateMutex);
    DecompressedDataFile::FileMap::const_iterator found = m_PublishedFiles.find(name);
    if (found == m_PublishedFiles.end())
        return false;
    file = WebStreamFile{found->first, found->second.data, found->second.size};
    return true;
}

bool TorvuWebStream::HasCompressedFile() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_HasCompressedFile;
}

size_t TorvuWebStream::GetDecompressedSize() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_DecompressedSize;
}

size_t TorvuWebStream::GetReceivedLength() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_ReceivedLength;
}

int TorvuWebStream::GetAssetBundleID() const
{
    Mutex::AutoLock lock(m_StateMutex);
    return m_AssetBundleID;
}

void TorvuWebStream::SetAssetBundleID(int instanceID)
{
    Mutex::AutoLock lock(m_StateMutex);
    m_AssetBundleID = instanceID;
}

void TorvuWebStream::Retain()
{
    Mutex::AutoLock lock(m_RefMutex);
    m_RefCount++;
}

// The decision is made under the lock but the delete waits until it is released, because the mutex
// is a member of the object being destroyed. A release at count 0 also destroys, which covers a
// stream never retained. The caller must not use the stream afterwards unless it holds another
// reference.
void TorvuWebStream::Release()
{
    bool destroy;
    {
        Mutex::AutoLock lock(m_RefMutex);
        destroy = m_RefCount <= 1;
        m_RefCount = destroy ? 0 : m_RefCount - 1;
    }
    if (destroy)
        delete this;
}

// ---------------------------------------------------------------------------
// The archives of asset bundles

namespace
{
class WebStreamArchives : public BundleArchives
{
public:
    void ReleaseWebStream(TorvuWebStream* stream) override
    {
        if (stream != nullptr)
            stream->Release();
    }

    // Returns true with an empty list when decoding has started but no file is published yet;
    // false means there is no stream or no decoder.
    bool GetFileNames(TorvuWebStream* stream, std::vector<std::string>& fileNames) override
    {
        fileNames.clear();
        if (stream == nullptr || !stream->HasCompressedFile())
            return false;
        std::vector<WebStreamFile> files;
        stream->GetFiles(files);
        for (const WebStreamFile& file : files)
            fileNames.push_back(file.name);
        return true;
    }
};
} // namespace

void InstallWebStreamHooks()
{
    // Static because the service is given a pointer to it, which has to stay valid after this
    // function returns.
    static WebStreamArchives archives;
    InstallService<BundleArchives>(&archives);
}
