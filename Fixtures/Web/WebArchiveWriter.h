#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes streamed web archives ("TorvuWeb") for tests and fuzz seeds: a
// big-endian header with the level table, then an LZMA-alone stream holding
// the file table and the files.
//
//     WebArchiveOptions options;
//     options.files = {{"CAB-level0", level0}, {"CAB-level1", level1}};
//     options.levelThresholds = WebArchiveFileEnds(options.files); // a level per file
//     std::string archive = BuildWebArchive(options);
//
// Every header field can be set to a hostile value, and the decompressed
// payload or the compressed bytes can be given as they are.

struct WebArchiveFile
{
    std::string name;
    std::string bytes;
};

struct WebArchiveOptions
{
    std::vector<WebArchiveFile> files;

    // Decompressed byte counts at which each level is complete. Empty: one
    // level that ends with the payload.
    std::vector<int32_t> levelThresholds;
    // With no thresholds: write an empty level table instead.
    bool emptyLevelTable = false;
    // The first value of each level pair (unused by the reader); missing
    // entries are 0.
    std::vector<int32_t> levelFirstValues;
    // Default: the level count.
    std::optional<int32_t> levelsBeforeReady;

    // Written with a NUL after it unless magicNul is false.
    std::string magic = "TorvuWeb";
    bool magicNul = true;
    int32_t headerWord1 = 1;
    std::string headerString1 = "1.0";
    std::string headerString2 = "1.0.1f3";
    int32_t headerWord2 = 0;

    // Default: right after the level table and the padding.
    std::optional<int32_t> dataOffset;
    // The level count written; the table still holds one pair per threshold.
    std::optional<int32_t> levelCount;
    // Bytes between the level table and the payload.
    std::string padding;

    // The decompressed payload instead of the one built from the files.
    std::optional<std::string> payload;
    // The bytes at the data offset exactly as given (13-byte LZMA header
    // included); payload and files are then ignored.
    std::optional<std::string> compressed;
    // Bytes 5 to 12 of the LZMA header. Default: the payload's size when the
    // payload is compressed here; given compressed bytes are left alone.
    std::optional<uint64_t> uncompressedSize;
    // Bytes 1 to 4 of the LZMA header.
    std::optional<uint32_t> dictionarySize;
    // Dictionary size the encoder uses (small, to keep tests light).
    uint32_t encoderDictionarySize = 1u << 16;
};

// The decompressed payload: file count, then per file its name, offset and
// size, then the files' bytes in order.
std::string BuildWebArchivePayload(const std::vector<WebArchiveFile>& files);
// Where each file's bytes end in that payload (a level threshold per file).
std::vector<int32_t> WebArchiveFileEnds(const std::vector<WebArchiveFile>& files);

// An LZMA-alone stream of bytes (lzma_alone_encoder); the uncompressed size
// field is all ones as the encoder writes it, with an end marker.
std::string CompressLzmaAlone(const std::string& bytes, uint32_t dictionarySize = 1u << 16);
// Overwrites the uncompressed size (bytes 5 to 12, little-endian) of an
// LZMA-alone stream.
void SetLzmaUncompressedSize(std::string& lzma, uint64_t size);

// The whole archive.
std::string BuildWebArchive(const WebArchiveOptions& options);
// The header alone, up to the data offset (with the padding).
std::string BuildWebArchiveHeader(const WebArchiveOptions& options);
