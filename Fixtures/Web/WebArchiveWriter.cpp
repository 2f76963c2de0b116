/*
 * Builds an archive from the inside out: the files become a payload, the payload an LZMA stream,
 * and a header computed from the same options goes in front. Overrides in the options replace
 * single values without adjusting the others, so the parts can be made to disagree on purpose.
 * Size and dictionary fields of the LZMA header are patched after encoding, which leaves the
 * compressed data itself unchanged. An encoder failure prints a message and aborts.
 */
#include "Fixtures/Web/WebArchiveWriter.h"

#include <lzma.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void AppendBigEndian(std::string& out, int32_t value)
{
    // Unsigned, so the shifts are well defined for negative values too: -1 becomes four 0xFF
    // bytes.
    const uint32_t bits = static_cast<uint32_t>(value);
    out.push_back(static_cast<char>((bits >> 24) & 0xFF));
    out.push_back(static_cast<char>((bits >> 16) & 0xFF));
    out.push_back(static_cast<char>((bits >> 8) & 0xFF));
    out.push_back(static_cast<char>(bits & 0xFF));
}

void AppendString(std::string& out, const std::string& text)
{
    out += text;
    out.push_back('\0');
}

size_t TableSize(const std::vector<WebArchiveFile>& files)
{
    // Four bytes of file count, then per file the name, its NUL and two 4-byte words. This must
    // match what BuildWebArchivePayload writes, or the offsets there go wrong.
    size_t size = 4;
    for (const WebArchiveFile& file : files)
        size += file.name.size() + 1 + 8;
    return size;
}

[[noreturn]] void Fail(const char* what, lzma_ret result)
{
    std::fprintf(stderr, "WebArchiveWriter: %s failed (%d)\n", what, static_cast<int>(result));
    std::abort();
}
} // namespace

std::string BuildWebArchivePayload(const std::vector<WebArchiveFile>& files)
{
    std::string out;
    AppendBigEndian(out, static_cast<int32_t>(files.size()));
    // Offsets count from the start of the payload. Files "ab" of 5 bytes and "c" of 3 have a table
    // of 4 + 11 + 10 = 25 bytes, so they start at 25 and 30, and WebArchiveFileEnds gives 30 and
    // 33.
    size_t offset = TableSize(files);
    for (const WebArchiveFile& file : files)
    {
        AppendString(out, file.name);
        AppendBigEndian(out, static_cast<int32_t>(offset));
        AppendBigEndian(out, static_cast<int32_t>(file.bytes.size()));
        offset += file.bytes.size();
    }
    for (const WebArchiveFile& file : files)
        out += file.bytes;
    return out;
}

std::vector<int32_t> WebArchiveFileEnds(const std::vector<WebArchiveFile>& files)
{
    std::vector<int32_t> ends;
    size_t offset = TableSize(files);
    for (const WebArchiveFile& file : files)
    {
        offset += file.bytes.size();
        ends.push_back(static_cast<int32_t>(offset));
    }
    return ends;
}

std::string CompressLzmaAlone(const std::string& bytes, uint32_t dictionarySize)
{
    lzma_options_lzma options;
    // This call returns true on failure and gives no lzma_ret, so the code to report is supplied
    // here.
    if (lzma_lzma_preset(&options, 6))
        Fail("lzma_lzma_preset", LZMA_OPTIONS_ERROR);
    // After the preset, which fills in a dictionary size of its own.
    options.dict_size = dictionarySize;

    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_ret result = lzma_alone_encoder(&stream, &options);
    if (result != LZMA_OK)
        Fail("lzma_alone_encoder", result);

    std::string out;
    uint8_t buffer[4096];
    stream.next_in = reinterpret_cast<const uint8_t*>(bytes.data());
    stream.avail_in = bytes.size();
    // All input is present from the start, hence LZMA_FINISH; LZMA_OK means more output is to
    // come. Only the filled part of the buffer is kept: 10000 bytes arrive as 4096, 4096 and 1808.
    do
    {
        stream.next_out = buffer;
        stream.avail_out = sizeof(buffer);
        result = lzma_code(&stream, LZMA_FINISH);
        out.append(reinterpret_cast<const char*>(buffer), sizeof(buffer) - stream.avail_out);
    } while (result == LZMA_OK);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        Fail("lzma_code", result);
    return out;
}

void SetLzmaUncompressedSize(std::string& lzma, uint64_t size)
{
    // The LZMA-alone header is 13 bytes: one of properties, four of dictionary size, eight of
    // uncompressed size. Shorter input is padded so that the writes stay inside the string.
    if (lzma.size() < 13)
        lzma.resize(13, '\0');
    for (int i = 0; i < 8; i++)
        lzma[5 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
}

std::string BuildWebArchiveHeader(const WebArchiveOptions& options)
{
    std::vector<int32_t> thresholds = options.levelThresholds;
    if (thresholds.empty() && !options.emptyLevelTable)
    {
        // Measures the payload or the files even when compressed bytes are given, because the
        // header never looks at those.
        const std::string payload = options.payload ? *options.payload : BuildWebArchivePayload(options.files);
        thresholds.push_back(static_cast<int32_t>(payload.size()));
    }
    const int32_t levelCount = options.levelCount ? *options.levelCount : static_cast<int32_t>(thresholds.size());

    std::string out = options.magic;
    if (options.magicNul)
        out.push_back('\0');
    AppendBigEndian(out, options.headerWord1);
    AppendString(out, options.headerString1);
    AppendString(out, options.headerString2);
    AppendBigEndian(out, options.headerWord2);
    // The data offset follows these three words and the table.
    const size_t tableEnd = out.size() + 3 * 4 + 8 * thresholds.size();
    AppendBigEndian(out,
                    options.dataOffset ? *options.dataOffset : static_cast<int32_t>(tableEnd + options.padding.size()));
    // Falls back to the count as written, so overriding levelCount alone changes both words.
    AppendBigEndian(out, options.levelsBeforeReady ? *options.levelsBeforeReady : levelCount);
    AppendBigEndian(out, levelCount);
    for (size_t i = 0; i < thresholds.size(); i++)
    {
        AppendBigEndian(out, i < options.levelFirstValues.size() ? options.levelFirstValues[i] : 0);
        AppendBigEndian(out, thresholds[i]);
    }
    out += options.padding;
    return out;
}

std::string BuildWebArchive(const WebArchiveOptions& options)
{
    std::string compressed;
    if (options.compressed)
    {
        compressed = *options.compressed;
        if (options.uncompressedSize)
            SetLzmaUncompressedSize(compressed, *options.uncompressedSize);
    }
    else
    {
        const std::string payload = options.payload ? *options.payload : BuildWebArchivePayload(options.files);
        compressed = CompressLzmaAlone(payload, options.encoderDictionarySize);
        // Replaces the encoder's all-ones size with the real one unless an override is given.
        SetLzmaUncompressedSize(compressed, options.uncompressedSize ? *options.uncompressedSize : payload.size());
    }
    // Applies to given and freshly encoded bytes alike, and changes only the size the header
    // claims, not the one the encoder used.
    if (options.dictionarySize)
    {
        if (compressed.size() < 13)
            compressed.resize(13, '\0');
        for (int i = 0; i < 4; i++)
            compressed[1 + i] = static_cast<char>((*options.dictionarySize >> (8 * i)) & 0xFF);
    }
    return BuildWebArchiveHeader(options) + compressed;
}
