// Hands arbitrary bytes to the streamed web archive reader as a download
// does: the header parser, then UpdateProgress with the data growing in
// chunks and once whole, then the file listing asset bundles use. The same
// bytes are also decoded as a bare LZMA payload with its file table. Whatever
// the bytes, every file listed must lie inside the decoded data, the counts
// must stay in range, and a chunked feed must agree with a whole one about
// the header.
//
// The seeds in fuzz/seeds/WebStreamFuzzer were written by this program's
// seed mode with the tests' archive writer:
//   TORVU_WRITE_WEB_STREAM_SEEDS=fuzz/seeds/WebStreamFuzzer build-fuzz/fuzz/WebStreamFuzzer

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Fixtures/Web/WebArchiveWriter.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Web/TorvuWebStream.h"

namespace
{
// Archives may state sizes up to 4 GiB; the fuzzer's limit keeps each run
// small while still refusing and accepting sizes on both sides of it.
const uint64_t kFuzzSizeLimit = 1 << 20;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

// Touches every byte, so that a file pointing outside the output is caught by
// the sanitizers.
unsigned Sum(const uint8_t* data, int32_t size)
{
    unsigned sum = 0;
    for (int32_t i = 0; i < size; i++)
        sum += data[i];
    return sum;
}

void CheckStream(TorvuWebStream& stream)
{
    const int levels = stream.GetLevelsLoaded();
    const int count = stream.GetLevelCount();
    Check(levels >= 0);
    Check(levels == 0 || levels <= count);
    std::vector<WebStreamFile> files;
    stream.GetFiles(files);
    Check(files.empty() || stream.HasCompressedFile());
    volatile unsigned sum = 0;
    for (const WebStreamFile& file : files)
    {
        Check(file.size >= 0);
        Check(static_cast<size_t>(file.size) <= stream.GetDecompressedSize());
        sum += Sum(file.data, file.size);
    }

    std::vector<std::string> names;
    if (IsServiceInstalled<BundleArchives>())
    {
        const bool listed = GetService<BundleArchives>().GetFileNames(&stream, names);
        Check(listed == stream.HasCompressedFile());
        Check(names.size() == files.size());
    }
}

void WriteSeed(const std::string& folder, const char* name, const std::string& bytes)
{
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::fclose(file);
}

void WriteSeeds(const std::string& folder)
{
    WebArchiveOptions two;
    two.files = {{"CAB-level0", "level zero\n"}, {"CAB-level1", std::string(200, 'x') + "level one"}};
    two.levelThresholds = WebArchiveFileEnds(two.files);
    two.levelsBeforeReady = 1;
    WriteSeed(folder, "two-levels", BuildWebArchive(two));

    WebArchiveOptions ready0 = two;
    ready0.levelsBeforeReady = 0;
    WriteSeed(folder, "ready-at-zero", BuildWebArchive(ready0));

    WebArchiveOptions empty;
    empty.files = {{"a", "b"}};
    empty.emptyLevelTable = true;
    empty.levelsBeforeReady = 0;
    WriteSeed(folder, "no-levels", BuildWebArchive(empty));

    WebArchiveOptions allOnes = two;
    allOnes.uncompressedSize = ~0ull;
    WriteSeed(folder, "size-all-ones", BuildWebArchive(allOnes));

    WebArchiveOptions hostileCount = two;
    hostileCount.levelCount = 0x10000000;
    WriteSeed(folder, "hostile-level-count", BuildWebArchive(hostileCount));

    // Many levels complete at once, over a table of many files.
    WebArchiveOptions shared;
    for (int i = 0; i < 20; i++)
        shared.files.push_back({"f" + std::to_string(i), i % 2 == 0 ? std::string() : std::string(i, 'd')});
    shared.levelThresholds.assign(64, 0);
    shared.levelThresholds.back() = WebArchiveFileEnds(shared.files).back();
    shared.levelsBeforeReady = 32;
    WriteSeed(folder, "shared-threshold", BuildWebArchive(shared));

    WebArchiveOptions hostileTable;
    hostileTable.payload =
        std::string("\0\0\0\2bad\0\x7f\xff\xff\xff\x7f\xff\xff\xff", 16) + std::string("ok\0\0\0\0\x1b\0\0\0\2hi", 13);
    WriteSeed(folder, "hostile-file-table", BuildWebArchive(hostileTable));

    // A bare payload for the LZMA path.
    std::string lzma = CompressLzmaAlone(BuildWebArchivePayload(two.files));
    SetLzmaUncompressedSize(lzma, BuildWebArchivePayload(two.files).size());
    WriteSeed(folder, "bare-lzma", lzma);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    if (const char* seeds = std::getenv("TORVU_WRITE_WEB_STREAM_SEEDS"))
    {
        WriteSeeds(seeds);
        std::exit(0);
    }
    SetWebStreamSizeLimit(kFuzzSizeLimit);
    InstallWebStreamHooks();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TorvuWebStreamHeader header;
    const int parsed = ParseStreamHeader(header, data, data + size);
    Check(parsed >= kStreamHeaderComplete && parsed <= kStreamHeaderInvalid);
    Check(header.complete == (parsed == kStreamHeaderComplete));

    if (parsed != kStreamHeaderInvalid)
    {
        // A download first, chunk by chunk, then the same bytes at once.
        TorvuWebStream* chunked = new TorvuWebStream;
        chunked->Retain();
        const size_t step = 1 + size % 97;
        for (size_t length = 0; length < size;)
        {
            length = length + step < size ? length + step : size;
            chunked->UpdateProgress(data, length, length == size);
            CheckStream(*chunked);
        }
        TorvuWebStream* whole = new TorvuWebStream;
        whole->Retain();
        whole->UpdateProgress(data, size, true);
        CheckStream(*whole);
        Check(chunked->GetLevelCount() == whole->GetLevelCount());
        // Decoding resumes where it stopped, so the pieces reach the levels
        // the whole does (an error may stop either early).
        if (chunked->GetError() == nullptr && whole->GetError() == nullptr)
            Check(chunked->GetLevelsLoaded() == whole->GetLevelsLoaded());
        Check(chunked->GetLevelCount() ==
              (parsed == kStreamHeaderComplete ? static_cast<int>(header.levels.size()) : -1));
        chunked->Release();
        whole->Release();
    }
    else
    {
        // Not an archive: decode it as a bare payload.
        DecompressedLZMAFile file;
        if (file.Init(data, size) == DecompressedLZMAFile::kInitOK)
        {
            Check(file.GetOutputSize() <= kFuzzSizeLimit);
            file.Feed(data, size / 2, false);
            file.Feed(data, size, true);
            Check(file.GetDecompressedSize() <= file.GetOutputSize());
            file.LoadFiles();
            volatile unsigned sum = 0;
            for (const auto& entry : file.GetFiles())
            {
                Check(entry.second.data >= file.GetOutput());
                Check(entry.second.data + entry.second.size <= file.GetOutput() + file.GetDecompressedSize());
                sum += Sum(entry.second.data, entry.second.size);
            }
        }
    }
    return 0;
}
