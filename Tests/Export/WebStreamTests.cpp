/*
 * Feeds archives built in memory by the test writer to the web stream classes and checks what
 * comes out: errors, levels loaded, readiness and file contents. Data goes from WebArchiveOptions
 * through BuildWebArchive to a Stream wrapper, whose feed calls pass the archive from its first
 * byte with a growing length. The stream first parses a header holding a level table, then decodes
 * the LZMA data behind it and lists files as level thresholds are passed. Hostile, cut off and
 * corrupt input is made by changing single option fields. The size limit and the installed service
 * are shared by the whole process, so tests that change them put them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures/Web/WebArchiveWriter.h"
#include "Runtime/Misc/AssetBundle.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Web/TorvuWebStream.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace
{
// Both texts are compared letter by letter with EXPECT_STREQ, so their spelling has to follow the
// runtime's messages exactly.
const char kInvalid[] = "Invalid Torvu Web File.";
const char kNoMemory[] = "Failed to decompress web stream because of insufficent memory.";

// The pointer goes into the string's own buffer, so the string must outlive the call it is handed
// to and stay unchanged meanwhile.
const uint8_t* Bytes(const std::string& s)
{
    return reinterpret_cast<const uint8_t*>(s.data());
}

// Bytes that do not compress, so that decoding advances with the input.
std::string Noise(size_t size, uint32_t seed)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; i++)
    {
        // A linear congruential step that wraps modulo 2^32. The output takes the top byte, as the
        // low bits of such a generator repeat after short periods. The same seed gives the same
        // bytes, so a test may call TwoLevels() twice and compare the results.
        seed = seed * 1664525u + 1013904223u;
        out[i] = static_cast<char>(seed >> 24);
    }
    return out;
}

// Copies by pointer and size, so NUL bytes inside a file are kept and the copy does not depend on
// the stream any more.
std::string Text(const WebStreamFile& file)
{
    return std::string(reinterpret_cast<const char*>(file.data), static_cast<size_t>(file.size));
}

// Owns one reference, as a download does.
class Stream
{
public:
    Stream()
        : m_Stream(new TorvuWebStream)
    {
        // This reference is the one the destructor gives back. A test that hands the stream to
        // another owner has to retain it once more first.
        m_Stream->Retain();
    }
    ~Stream() { m_Stream->Release(); }
    TorvuWebStream* operator->() const { return m_Stream; }
    TorvuWebStream* Get() const { return m_Stream; }

    // length counts from the start of data, not from the previous call: to go on after
    // Feed(archive, 100), pass the same archive with a larger length. final says that no more data
    // will come, which turns waiting for input into an error.
    void Feed(const std::string& data, size_t length, bool final = false)
    {
        m_Stream->UpdateProgress(Bytes(data), length, final);
    }
    void FeedAll(const std::string& data) { Feed(data, data.size(), true); }

    // The marker tells a missing file from an empty one, which gives "".
    std::string File(const std::string& name) const
    {
        WebStreamFile file;
        return m_Stream->GetFile(name, file) ? Text(file) : std::string("<absent>");
    }
    // Keeps the order GetFiles reports, and the tests compare whole vectors, so they check the
    // order of the files as well as their names.
    std::vector<std::string> Names() const
    {
        std::vector<WebStreamFile> files;
        m_Stream->GetFiles(files);
        std::vector<std::string> names;
        for (const WebStreamFile& file : files)
            names.push_back(file.name);
        return names;
    }

private:
    TorvuWebStream* m_Stream;
};

// Changes the process-wide size limit for one scope. The destructor restores the old value even
// when an ASSERT leaves the test early, so later tests run with the limit they expect.
class ScopedSizeLimit
{
public:
    explicit ScopedSizeLimit(uint64_t limit)
        : m_Previous(GetWebStreamSizeLimit())
    {
        SetWebStreamSizeLimit(limit);
    }
    ~ScopedSizeLimit() { SetWebStreamSizeLimit(m_Previous); }

private:
    uint64_t m_Previous;
};

// Two levels, a file each.
WebArchiveOptions TwoLevels()
{
    WebArchiveOptions options;
    // The first file is 18 + 600 = 618 bytes, the second 3000. Both are mostly noise, so the
    // compressed data is about as long as the payload and a cut in the archive falls at roughly
    // the same place in the output.
    options.files = {{"CAB-level0", "first level bytes " + Noise(600, 1)}, {"CAB-level1", Noise(3000, 2)}};
    // Each level's threshold is the payload offset at which its file ends, so passing a threshold
    // means that file is fully decoded.
    options.levelThresholds = WebArchiveFileEnds(options.files);
    options.levelsBeforeReady = 1;
    return options;
}
} // namespace

TEST(WebStream, CompleteArchiveGivesEveryFileAndIsReady)
{
    const WebArchiveOptions options = TwoLevels();
    Stream stream;
    stream.FeedAll(BuildWebArchive(options));

    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(2, stream->GetLevelCount());
    EXPECT_EQ(2, stream->GetLevelsLoaded());
    EXPECT_EQ((std::vector<std::string>{"CAB-level0", "CAB-level1"}), stream.Names());
    // Comparing inside EXPECT_TRUE keeps thousands of binary bytes out of a failure message.
    EXPECT_TRUE(options.files[0].bytes == stream.File("CAB-level0"));
    EXPECT_TRUE(options.files[1].bytes == stream.File("CAB-level1"));
    EXPECT_EQ("<absent>", stream.File("cab-level0")); // names match exactly
    // The decompressed size covers the whole payload, with the file table in front, and so is more
    // than the sum of the file sizes.
    EXPECT_EQ(BuildWebArchivePayload(options.files).size(), stream->GetDecompressedSize());
}

// A download hands in everything received so far on every callback: byte by
// byte the result is the same, levels arrive in order and a file shows up
// only once all its bytes are decoded.
TEST(WebStream, FedOneByteAtATimeGivesTheSameArchive)
{
    const WebArchiveOptions options = TwoLevels();
    const std::string archive = BuildWebArchive(options);
    const std::vector<int32_t> ends = WebArchiveFileEnds(options.files);

    Stream stream;
    // Set when the state between the two levels is met. Without the check on it after the loop,
    // the test would pass even if both levels came in one step and the block below never ran.
    bool sawFirstLevelAlone = false;
    int lastLevels = 0;
    for (size_t length = 1; length <= archive.size(); length++)
    {
        stream.Feed(archive, length, length == archive.size());
        ASSERT_EQ(nullptr, stream->GetError()) << "at " << length;
        const int levels = stream->GetLevelsLoaded();
        ASSERT_GE(levels, lastLevels);
        lastLevels = levels;
        // TwoLevels() asks for one level before ready, so readiness and the first loaded level
        // have to arrive in the same call.
        ASSERT_EQ(levels >= 1, stream->IsReady());
        // Names stay hidden until a level counts, even if the file table itself is decoded
        // earlier.
        ASSERT_EQ(levels == 0, stream.Names().empty());
        if (levels == 1)
        {
            sawFirstLevelAlone = true;
            // Level 1's threshold has not been passed: its file is still absent.
            ASSERT_LT(stream->GetDecompressedSize(), static_cast<size_t>(ends[1]));
            ASSERT_EQ((std::vector<std::string>{"CAB-level0"}), stream.Names());
            ASSERT_TRUE(options.files[0].bytes == stream.File("CAB-level0"));
        }
    }
    EXPECT_TRUE(sawFirstLevelAlone);
    EXPECT_EQ(2, stream->GetLevelsLoaded());
    EXPECT_TRUE(options.files[1].bytes == stream.File("CAB-level1"));
    // The received length is the length given last, not a sum over the calls, which would be far
    // larger here.
    EXPECT_EQ(archive.size(), stream->GetReceivedLength());
}

// Decoding stops at the last level's threshold, not at the end of the payload. The one level here
// ends with the 3-byte file, so the 20000 bytes of the second file are left undecoded and that
// file is never listed.
TEST(WebStream, NothingMoreIsDecodedOnceEveryLevelIsLoaded)
{
    WebArchiveOptions options;
    options.files = {{"small", "abc"}, {"large", Noise(20000, 3)}};
    options.levelThresholds = {WebArchiveFileEnds(options.files)[0]};
    const std::string archive = BuildWebArchive(options);

    Stream stream;
    size_t length = 0;
    while (!stream->IsReady() && length < archive.size())
    {
        // Small steps let the loop stop soon after the level loads. One call with the whole
        // archive could not tell decoding that stops from decoding that has simply finished.
        length = std::min(archive.size(), length + 16);
        stream.Feed(archive, length);
    }
    ASSERT_TRUE(stream->IsReady());
    const size_t decoded = stream->GetDecompressedSize();
    ASSERT_LT(decoded, BuildWebArchivePayload(options.files).size());

    // Hands in the rest and marks it final: the decoded size must not move, although plenty of
    // compressed data is now available.
    stream.FeedAll(archive);
    EXPECT_EQ(decoded, stream->GetDecompressedSize());
    EXPECT_EQ((std::vector<std::string>{"small"}), stream.Names());
}

// Zero levels before ready does not mean ready at once. With 0 levels loaded a plain "loaded >=
// needed" would already hold, so at least one level has to be loaded as well.
TEST(WebStream, LevelsBeforeReadyZeroIsReadyWithTheFirstLevel)
{
    WebArchiveOptions options = TwoLevels();
    options.levelsBeforeReady = 0;
    const std::string archive = BuildWebArchive(options);

    Stream stream;
    const size_t headerSize = BuildWebArchiveHeader(options).size();
    // An LZMA header takes 13 bytes: 1 of properties, 4 of dictionary size, 8 of uncompressed
    // size. This call ends right behind it, so there is a decoder but no data to decode.
    stream.Feed(archive, headerSize + 13);
    EXPECT_FALSE(stream->IsReady());
    EXPECT_EQ(0, stream->GetLevelsLoaded());

    stream.FeedAll(archive);
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(2, stream->GetLevelsLoaded());
}

// With no level there is no threshold to decode towards, so no decoder is made even for complete
// data. That is a valid archive and not an error, but readiness needs a loaded level and none can
// come.
TEST(WebStream, LevelCountZeroDecodesNothingAndNeverGetsReady)
{
    WebArchiveOptions options;
    options.files = {{"a", "data"}};
    options.emptyLevelTable = true;
    options.levelsBeforeReady = 0;
    Stream stream;
    stream.FeedAll(BuildWebArchive(options));
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_EQ(0, stream->GetLevelCount());
    EXPECT_FALSE(stream->HasCompressedFile());
    EXPECT_EQ(0u, stream->GetDecompressedSize());
    EXPECT_FALSE(stream->IsReady());
}

// A download gives up on data that does not start like an archive (it makes
// no stream, so nothing reports an error); short data waits.
TEST(WebStreamHeader, MagicIsJudgedOnTheFirstBytes)
{
    const std::string archive = BuildWebArchive(TwoLevels());
    TorvuWebStreamHeader header;
    // Eight bytes that match are still undecided; the ninth settles whether the string ends there.
    for (size_t length = 1; length < 9; length++)
        EXPECT_EQ(kStreamHeaderNeedsMoreData, ParseStreamHeader(header, Bytes(archive), Bytes(archive) + length))
            << length;

    // No NUL anywhere: still refused from the first byte.
    const std::string image(100000, 'G');
    // One wrong byte is enough. If the parser looked for the end of the string first, it would go
    // on waiting through data that can never become an archive.
    EXPECT_EQ(kStreamHeaderInvalid, ParseStreamHeader(header, Bytes(image), Bytes(image) + 1));
    EXPECT_EQ(kStreamHeaderInvalid, ParseStreamHeader(header, Bytes(image), Bytes(image) + image.size()));
    const std::string longer = "TorvuWebX";
    // The first eight letters are right, but an X stands where the string should end.
    EXPECT_EQ(kStreamHeaderInvalid, ParseStreamHeader(header, Bytes(longer), Bytes(longer) + longer.size()));
    // The same header object went through all the waiting and refused calls above; none of them
    // may mark it complete.
    EXPECT_FALSE(header.complete);

    // Every prefix of a good header waits; the whole one parses.
    const size_t headerSize = BuildWebArchiveHeader(TwoLevels()).size();
    for (size_t length = 9; length < headerSize; length++)
        ASSERT_EQ(kStreamHeaderNeedsMoreData, ParseStreamHeader(header, Bytes(archive), Bytes(archive) + length))
            << length;
    ASSERT_EQ(kStreamHeaderComplete, ParseStreamHeader(header, Bytes(archive), Bytes(archive) + headerSize));
    EXPECT_TRUE(header.complete);
    EXPECT_EQ(1, header.headerWord1);
    EXPECT_EQ("1.0", header.headerString1);
    EXPECT_EQ("1.0.1f3", header.headerString2);
    // The compressed data starts directly behind the header, which is why other tests reach it by
    // adding to headerSize.
    EXPECT_EQ(static_cast<int32_t>(headerSize), header.dataOffset);
    EXPECT_EQ(1, header.levelsBeforeReady);
    ASSERT_EQ(2u, header.levels.size());
    // In a level pair the threshold is the second value.
    EXPECT_EQ(WebArchiveFileEnds(TwoLevels().files)[1], header.levels[1].second);
}

TEST(WebStream, WrongMagicHandedToAStreamIsInvalid)
{
    WebArchiveOptions options = TwoLevels();
    options.magic = "TorvuWed";
    Stream stream;
    // These four letters are also the start of the wrong magic below, so the second call is a true
    // continuation of the first. "TorvuWed" differs only in its eighth letter.
    stream.Feed(std::string("Torv"), 4);
    EXPECT_EQ(nullptr, stream->GetError());
    stream.FeedAll(BuildWebArchive(options));
    EXPECT_STREQ(kInvalid, stream->GetError());
    EXPECT_FALSE(stream->HasCompressedFile());
}

// One damaged header. change edits a fresh copy of a valid archive's options, and expected is what
// ParseStreamHeader must return for the result. The lambdas capture nothing, so they convert to
// plain function pointers.
struct HostileHeaderCase
{
    const char* name;
    void (*change)(WebArchiveOptions&);
    int expected;
};

TEST(WebStreamHeader, HostileFieldsAreRefusedBeforeAnythingIsSized)
{
    const HostileHeaderCase cases[] = {
        {"levels before ready negative", [](WebArchiveOptions& o) { o.levelsBeforeReady = -1; }, kStreamHeaderInvalid},
        {"levels before ready above count", [](WebArchiveOptions& o) { o.levelsBeforeReady = 3; },
         kStreamHeaderInvalid},
        {"level count negative",
         [](WebArchiveOptions& o)
         {
             o.levelCount = -5;
             o.levelsBeforeReady = 0;
         },
         kStreamHeaderInvalid},
        {"level count beyond any limit",
         [](WebArchiveOptions& o)
         {
             // At 8 bytes a pair this table would take almost 16 GiB, so it is refused outright.
             // The 100000 pairs of the next case make 800000 bytes, which may still arrive.
             o.levelCount = 0x7FFFFFFF;
             o.levelsBeforeReady = 0;
         },
         kStreamHeaderInvalid},
        // More pairs than have arrived: wait for them instead of sizing a table.
        {"level count beyond the data",
         [](WebArchiveOptions& o)
         {
             o.levelCount = 100000;
             o.compressed = std::string(); // nothing after the table to read as pairs
         },
         kStreamHeaderNeedsMoreData},
        {"negative threshold", [](WebArchiveOptions& o) { o.levelThresholds[1] = -1; }, kStreamHeaderInvalid},
        // The pairs that are here already tell: no waiting for the rest.
        {"negative threshold with the table still arriving",
         [](WebArchiveOptions& o)
         {
             o.levelCount = 100000;
             o.levelThresholds[0] = -1;
         },
         kStreamHeaderInvalid},
        {"negative first value",
         [](WebArchiveOptions& o) {
             // Both values of a pair are checked, not just the threshold.
             o.levelFirstValues = {0, -7};
         },
         kStreamHeaderInvalid},
        {"negative data offset", [](WebArchiveOptions& o) { o.dataOffset = -1; }, kStreamHeaderInvalid},
        {"data offset inside the header", [](WebArchiveOptions& o) { o.dataOffset = 12; }, kStreamHeaderInvalid},
        {"header string over 4 KiB", [](WebArchiveOptions& o) { o.headerString2 = std::string(5000, 'v'); },
         kStreamHeaderInvalid},
        {"data offset beyond the data", [](WebArchiveOptions& o) { o.dataOffset = 0x7FFFFFF0; }, kStreamHeaderComplete},
    };
    for (const HostileHeaderCase& c : cases)
    {
        // Built anew for each case, so that no change carries over into the next one.
        WebArchiveOptions options = TwoLevels();
        c.change(options);
        const std::string archive = BuildWebArchive(options);
        TorvuWebStreamHeader header;
        EXPECT_EQ(c.expected, ParseStreamHeader(header, Bytes(archive), Bytes(archive) + archive.size())) << c.name;

        // A stream reports the invalid ones and waits on the rest, which are
        // truncated archives once the download says no more data comes.
        Stream stream;
        stream.Feed(archive, archive.size(), false);
        if (c.expected == kStreamHeaderInvalid)
            EXPECT_STREQ(kInvalid, stream->GetError()) << c.name;
        else
            EXPECT_EQ(nullptr, stream->GetError()) << c.name;
        // The same bytes again, now marked final. Streams that were waiting turn invalid here, and
        // those already refused keep their error. The data offset beyond the data ends the same
        // way: its header parses, but the data it points to never comes.
        stream.FeedAll(archive);
        EXPECT_STREQ(kInvalid, stream->GetError()) << c.name;
        EXPECT_FALSE(stream->IsReady()) << c.name;
        EXPECT_TRUE(stream.Names().empty()) << c.name;
    }
}

// A negative value is refused as soon as its four bytes are here, while the
// pairs after it are still to come.
TEST(WebStreamHeader, NegativeLevelValueIsRefusedBeforeTheTableEnds)
{
    WebArchiveOptions options;
    options.files = {{"a", "data"}};
    options.levelThresholds = {10, 20, 30, 40};
    options.levelFirstValues = {0, 0, -2, 0};
    const std::string header = BuildWebArchiveHeader(options);
    // The level table closes the header: four pairs of two 4-byte values, 32 bytes in all.
    const size_t tableStart = header.size() - 4 * 8;
    // Two whole pairs and the first value of the third: 2 * 8 + 4 = 20 bytes into the table. With
    // 19 of them the parser still waits, with 20 it refuses, though 12 bytes are still to come.
    const size_t negativeEnd = tableStart + 2 * 8 + 4;
    TorvuWebStreamHeader parsed;
    for (size_t length = tableStart; length < header.size(); length++)
    {
        const int expected = length < negativeEnd ? kStreamHeaderNeedsMoreData : kStreamHeaderInvalid;
        EXPECT_EQ(expected, ParseStreamHeader(parsed, Bytes(header), Bytes(header) + length)) << length;
    }
    EXPECT_FALSE(parsed.complete);
}

// All ones is the largest 64-bit size, and the message prints it as a signed number, hence -1. The
// failed decoder is not kept, so the stream has no compressed file afterwards.
TEST(WebStream, AllOnesUncompressedSizeFailsForWantOfMemory)
{
    WebArchiveOptions options = TwoLevels();
    options.uncompressedSize = ~0ull;
    Stream stream;
    StdoutCapture out;
    stream.FeedAll(BuildWebArchive(options));
    EXPECT_EQ("Could not allocate decompress buffer (size -1)\n", out.Stop());
    EXPECT_STREQ(kNoMemory, stream->GetError());
    EXPECT_FALSE(stream->HasCompressedFile());
}

TEST(WebStream, SizesAboveTheLimitAreRefused)
{
    const WebArchiveOptions options = TwoLevels();
    const std::string archive = BuildWebArchive(options);
    const uint64_t payloadSize = BuildWebArchivePayload(options.files).size();
    {
        // The limit is inclusive: one byte below the payload's size refuses the archive, and
        // exactly that size, in the second block, lets it decode. Each block ends its own limit
        // before the next one begins.
        ScopedSizeLimit limit(payloadSize - 1);
        Stream stream;
        StdoutCapture out;
        stream.FeedAll(archive);
        // Ends the capture and drops the text; here only the stream's error matters.
        out.Stop();
        EXPECT_STREQ(kNoMemory, stream->GetError());
    }
    {
        ScopedSizeLimit limit(payloadSize);
        Stream stream;
        stream.FeedAll(archive);
        EXPECT_EQ(nullptr, stream->GetError());
        EXPECT_EQ(2, stream->GetLevelsLoaded());
    }
}

// The dictionary is never made larger than the output needs, whatever the
// LZMA header states.
TEST(WebStream, HugeStatedDictionaryStillDecodes)
{
    WebArchiveOptions options = TwoLevels();
    // Taken as stated this would ask for a dictionary of nearly 4 GiB for an output of a few
    // thousand bytes.
    options.dictionarySize = 0xFFFFFFFFu;
    Stream stream;
    stream.FeedAll(BuildWebArchive(options));
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(options.files[1].bytes == stream.File("CAB-level1"));
}

// The dictionary is clamped to the output before it is judged against the
// limit: a huge stated one is refused only when the output would be beyond
// the limit too, and then as a decoder buffer (before the output is sized).
TEST(WebStream, DictionaryIsBoundedByTheSizeLimit)
{
    // A null error stands for an archive that decodes in full.
    struct Case
    {
        const char* name;
        uint32_t dictionary;
        uint64_t output; // 0: the payload's size
        const char* error;
        const char* printed;
    };
    const Case cases[] = {
        {"huge dictionary, small output", 0xFFFFFFFFu, 0, nullptr, ""},
        {"huge dictionary, output beyond the limit", 0xFFFFFFFFu, 1u << 20, kInvalid, ""},
        {"small dictionary, output beyond the limit", 1u << 12, 1u << 20, kNoMemory,
         "Could not allocate decompress buffer (size 1048576)\n"},
    };
    // The limit is 65536 bytes. Case one clamps its dictionary to the small payload and decodes.
    // Case two clamps to the output of 1048576, which is over the limit, and fails as a decoder
    // buffer with nothing printed. Case three passes with its 4096-byte dictionary, then fails on
    // the 1048576-byte output and prints that size.
    ScopedSizeLimit limit(1u << 16);
    for (const Case& c : cases)
    {
        WebArchiveOptions options = TwoLevels();
        options.dictionarySize = c.dictionary;
        if (c.output != 0)
            options.uncompressedSize = c.output;
        Stream stream;
        StdoutCapture out;
        stream.FeedAll(BuildWebArchive(options));
        EXPECT_EQ(c.printed, out.Stop()) << c.name;
        if (c.error == nullptr)
        {
            EXPECT_EQ(nullptr, stream->GetError()) << c.name;
            EXPECT_TRUE(options.files[1].bytes == stream.File("CAB-level1")) << c.name;
        }
        else
        {
            EXPECT_STREQ(c.error, stream->GetError()) << c.name;
            EXPECT_FALSE(stream->HasCompressedFile()) << c.name;
        }
    }
}

// A download's last call that ends inside the archive: it was cut off. The
// same data without `final` waits, and decoding carries on when the rest
// comes.
TEST(WebStream, DataEndingEarlyOnTheLastCallIsInvalid)
{
    const WebArchiveOptions options = TwoLevels();
    const std::string archive = BuildWebArchive(options);
    const size_t headerSize = BuildWebArchiveHeader(options).size();
    // The cuts hit three stages: the last threshold of the table lacks 3 bytes, the LZMA header
    // has 5 of its 13, and the data behind that header is halved.
    const struct
    {
        const char* name;
        size_t length;
    } cuts[] = {
        {"inside the level table", headerSize - 3},
        {"inside the LZMA header", headerSize + 5},
        {"inside the compressed data", headerSize + 13 + (archive.size() - headerSize - 13) / 2},
    };
    for (const auto& cut : cuts)
    {
        {
            Stream stream;
            stream.Feed(archive, cut.length, true);
            EXPECT_STREQ(kInvalid, stream->GetError()) << cut.name;
            // Not zero: the cut halfway through the data comes after the first file's end, so that
            // level may already have loaded before the error.
            EXPECT_LT(stream->GetLevelsLoaded(), 2) << cut.name;
        }
        {
            // A fresh stream, as the one above has already failed.
            Stream stream;
            stream.Feed(archive, cut.length, false);
            EXPECT_EQ(nullptr, stream->GetError()) << cut.name;
            stream.FeedAll(archive);
            EXPECT_EQ(nullptr, stream->GetError()) << cut.name;
            EXPECT_EQ(2, stream->GetLevelsLoaded()) << cut.name;
            EXPECT_TRUE(options.files[1].bytes == stream.File("CAB-level1")) << cut.name;
        }
    }
}

// Once handed in, bytes are not read again: a later call whose earlier bytes
// are zeroed gives the same files. Files already listed keep their address.
TEST(WebStream, EachByteIsDecodedOnce)
{
    const WebArchiveOptions options = TwoLevels();
    const std::string archive = BuildWebArchive(options);
    const size_t headerSize = BuildWebArchiveHeader(options).size();
    int keptAddress = 0;
    // The first two cuts come before the 618 bytes of the first file can be complete, the last two
    // after it. That gives the two streams counted at the end.
    for (size_t cut :
         {headerSize + 13, headerSize + 200, headerSize + (archive.size() - headerSize) / 2, archive.size() - 40})
    {
        Stream stream;
        stream.Feed(archive, cut);
        ASSERT_EQ(nullptr, stream->GetError()) << cut;
        WebStreamFile before{};
        const bool hadFirst = stream->GetFile("CAB-level0", before);

        std::string rest = archive;
        // The zeroed part covers the archive's header and the LZMA header too, so the second call
        // works only if the parsed header and the decoder's state were kept from the first.
        std::fill(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut), '\0');
        stream.FeedAll(rest);
        EXPECT_EQ(nullptr, stream->GetError()) << cut;
        EXPECT_EQ(2, stream->GetLevelsLoaded()) << cut;
        EXPECT_TRUE(options.files[0].bytes == stream.File("CAB-level0")) << cut;
        EXPECT_TRUE(options.files[1].bytes == stream.File("CAB-level1")) << cut;
        WebStreamFile after{};
        ASSERT_TRUE(stream->GetFile("CAB-level0", after));
        if (hadFirst)
        {
            keptAddress++;
            // Readers hold pointers into the output, so the buffer must not move while the rest is
            // decoded.
            EXPECT_EQ(before.data, after.data) << cut;
        }
    }
    // Makes sure the address was really compared, once for each of the two later cuts.
    EXPECT_EQ(2, keptAddress);
}

// Levels sharing a threshold all count in the call that reaches it, without
// reading a large file table again for each of them.
TEST(WebStream, ManyLevelsOnOneThresholdWithALargeTable)
{
    WebArchiveOptions options;
    for (int i = 0; i < 2000; i++)
        options.files.push_back({"file" + std::to_string(i), ""});
    // A threshold of 0 is met from the start, yet no level may count before the file table can be
    // read. Reading 2000 entries again for each of 20000 levels would come to 40 million entries.
    options.levelThresholds.assign(20000, 0);
    options.levelsBeforeReady = 20000;
    const std::string archive = BuildWebArchive(options);

    Stream stream;
    int levelsSeen = 0;
    for (size_t length = 0; length < archive.size();)
    {
        length = std::min(archive.size(), length + 4096);
        stream.Feed(archive, length, length == archive.size());
        const int levels = stream->GetLevelsLoaded();
        // All or nothing: the levels wait together for the table.
        ASSERT_TRUE(levels == 0 || levels == 20000) << levels;
        levelsSeen = levels;
    }
    EXPECT_EQ(20000, levelsSeen);
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(2000u, stream.Names().size());
    // Empty but listed; a file left out would give "<absent>".
    EXPECT_EQ("", stream.File("file1999"));
}

TEST(WebStream, CorruptLzmaIsInvalid)
{
    const WebArchiveOptions base = TwoLevels();
    std::string compressed = CompressLzmaAlone(BuildWebArchivePayload(base.files));
    // Stating the payload's true size leaves the byte changed below as the one reason to fail.
    SetLzmaUncompressedSize(compressed, BuildWebArchivePayload(base.files).size());

    std::string badProperties = compressed;
    // A properties byte goes up to 224, (4 * 5 + 4) * 9 + 8, so 255 is refused when the decoder is
    // set up. The other case passes that step and fails on its first data byte; the stream reports
    // both alike.
    badProperties[0] = static_cast<char>(0xFF);
    std::string badData = compressed;
    badData[13] = static_cast<char>(0xFF); // the range coder's first byte is always 0
    for (const std::string& payload : {badProperties, badData})
    {
        WebArchiveOptions options = base;
        options.compressed = payload;
        Stream stream;
        stream.FeedAll(BuildWebArchive(options));
        EXPECT_STREQ(kInvalid, stream->GetError());
        EXPECT_FALSE(stream->IsReady());
    }
}

// An LZMA header not complete yet waits without error.
TEST(WebStream, ShortPayloadWaits)
{
    const std::string archive = BuildWebArchive(TwoLevels());
    const size_t headerSize = BuildWebArchiveHeader(TwoLevels()).size();
    Stream stream;
    // One byte short of the 13-byte LZMA header. The decoder appears with the next byte and not
    // before.
    stream.Feed(archive, headerSize + 12);
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_FALSE(stream->HasCompressedFile());
    stream.Feed(archive, headerSize + 13);
    EXPECT_TRUE(stream->HasCompressedFile());
    stream.FeedAll(archive);
    EXPECT_EQ(2, stream->GetLevelsLoaded());
}

// File entries pointing outside the payload never appear; the others do.
TEST(WebStream, FileEntriesOutsideThePayloadAreLeftOut)
{
    // Builds one table entry: the name, a NUL, then offset and size as 4-byte big-endian values.
    // The cast to unsigned keeps the shifts well defined for negative values.
    auto entry = [](const std::string& name, int32_t offset, int32_t size)
    {
        std::string out = name + std::string(1, '\0');
        for (int32_t value : {offset, size})
        {
            const uint32_t bits = static_cast<uint32_t>(value);
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>((bits >> shift) & 0xFF));
        }
        return out;
    };
    // The explicit length is needed, since a plain C string would end at the first NUL. The bytes
    // are a big-endian count of 5.
    const std::string count("\0\0\0\5", 4);
    // Some of these get past a careless check. Offset -4 with size 4 ends at 0, which looks inside
    // the payload, and 0x7FFFFFFF twice wraps to -2 in 32 bits, below any payload size. Offset and
    // size therefore have to be judged singly and added in a wider type.
    std::string table = count + entry("negative offset", -4, 4) + entry("negative size", 0, -1) +
                        entry("overflowing", 0x7FFFFFFF, 0x7FFFFFFF) + entry("past the end", 0, 100000);
    // The data offset depends on the table's length, which includes this very entry. The values
    // take 8 bytes whatever they are, so an entry with zeros gives the right length: 91 + 13 =
    // 104. "hello" then ends at 109, exactly the payload's end, which is still inside.
    const int32_t dataAt = static_cast<int32_t>(table.size() + entry("good", 0, 0).size());
    table += entry("good", dataAt, 5);
    WebArchiveOptions options;
    options.payload = table + "hello";
    Stream stream;
    stream.FeedAll(BuildWebArchive(options));
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_EQ(1, stream->GetLevelsLoaded());
    EXPECT_EQ((std::vector<std::string>{"good"}), stream.Names());
    EXPECT_EQ("hello", stream.File("good"));
}

// The level's threshold falls inside a file name: the table cannot be read
// yet, so the level waits for the next call that decodes more.
TEST(WebStream, TruncatedNameKeepsTheLevelForALaterCall)
{
    WebArchiveOptions options;
    std::string name = "n";
    // Random letters keep the name from being decoded in one long match, so that some calls end
    // inside it. The cast to uint8_t keeps the remainder from going negative where char is signed.
    for (char c : Noise(400, 4))
        name.push_back(static_cast<char>('a' + static_cast<uint8_t>(c) % 26));
    // Empty, so that it is complete as soon as the table is.
    options.files = {{name, ""}};
    // Four bytes of count and two of the name: the threshold is reached long before the table can
    // be read.
    options.levelThresholds = {6};
    const std::string archive = BuildWebArchive(options);
    // Count, name, NUL, then offset and size: 4 + 401 + 1 + 8 = 414 bytes.
    const size_t tableEnd = 4 + options.files[0].name.size() + 1 + 8;

    Stream stream;
    bool waitedInsideName = false;
    for (size_t length = 1; length <= archive.size(); length++)
    {
        stream.Feed(archive, length, length == archive.size());
        const size_t decoded = stream->GetDecompressedSize();
        if (decoded >= 6 && decoded < tableEnd)
        {
            waitedInsideName = true;
            ASSERT_EQ(0, stream->GetLevelsLoaded());
        }
    }
    // Proves that some call really stopped between 6 and 414 decoded bytes, where the level has to
    // wait.
    EXPECT_TRUE(waitedInsideName);
    EXPECT_EQ(nullptr, stream->GetError());
    EXPECT_EQ(1, stream->GetLevelsLoaded());
    EXPECT_EQ("", stream.File(name));
}

// Checks the decoder without a stream around it. Init returns -1 when the 13-byte header is
// incomplete, 0 on success and 1 for a header it refuses. Feed returns false on failure; waiting
// for more input counts as success unless the input is the last.
TEST(DecompressedLZMAFile, InitAndFeedResults)
{
    std::string compressed = CompressLzmaAlone("payload");
    SetLzmaUncompressedSize(compressed, 7);
    {
        DecompressedLZMAFile file;
        EXPECT_EQ(-1, file.Init(Bytes(compressed), 12));
        // Init can be tried again on the same object after it asked for more data.
        EXPECT_EQ(0, file.Init(Bytes(compressed), 13));
        // Like the stream, Feed gets the data from its start, LZMA header included, and the total
        // length.
        EXPECT_TRUE(file.Feed(Bytes(compressed), compressed.size(), true));
        EXPECT_EQ(7u, file.GetDecompressedSize());
        EXPECT_EQ(0, std::memcmp(file.GetOutput(), "payload", 7));
        // The table cannot be read from "payload" as a count of 0x7061796C
        // entries: incomplete.
        EXPECT_FALSE(file.LoadFiles());
    }
    {
        std::string bad = compressed;
        // The first value past the valid properties range, which ends at 224.
        bad[0] = static_cast<char>(225);
        DecompressedLZMAFile file;
        EXPECT_EQ(1, file.Init(Bytes(bad), bad.size()));
    }
    {
        // Input that stops short waits, unless it is the last.
        DecompressedLZMAFile file;
        // Two bytes follow the header, fewer than the five the range coder takes to start, so no
        // output can exist yet.
        EXPECT_EQ(0, file.Init(Bytes(compressed), 15));
        EXPECT_TRUE(file.Feed(Bytes(compressed), 15, false));
        EXPECT_FALSE(file.Feed(Bytes(compressed), 15, true));
        EXPECT_LT(file.GetDecompressedSize(), 7u);
    }
    {
        DecompressedLZMAFile file;
        StdoutCapture out;
        // Without a successful Init there is no output buffer; Feed reports that and returns
        // false.
        EXPECT_FALSE(file.Feed(Bytes(compressed), compressed.size(), false));
        EXPECT_EQ("Decompress buffer is null!\n", out.Stop());
    }
}

// The download thread decodes while the main thread reads: every file the
// main thread sees holds its final bytes.
TEST(WebStream, MainThreadReadsWhileTheDownloadThreadDecodes)
{
    WebArchiveOptions options;
    // Names end in one digit, which the reading loop turns back into an index. More than ten files
    // would break that.
    for (int i = 0; i < 6; i++)
        options.files.push_back({"file" + std::to_string(i), Noise(4000, 10 + i)});
    options.levelThresholds = WebArchiveFileEnds(options.files);
    options.levelsBeforeReady = 6;
    const std::string archive = BuildWebArchive(options);

    Stream stream;
    std::atomic<bool> done{false};
    std::thread download(
        [&]
        {
            for (size_t length = 0; length < archive.size();)
            {
                // Small steps spread the six levels over many calls, so the reader can meet the
                // stream with some files listed and others still being decoded.
                length = std::min(archive.size(), length + 97);
                stream.Feed(archive, length, length == archive.size());
            }
            done = true;
        });
    while (!done)
    {
        std::vector<WebStreamFile> files;
        stream->GetFiles(files);
        for (const WebStreamFile& file : files)
        {
            const size_t index = static_cast<size_t>(file.name.back() - '0');
            // The bytes are read from the stream's output while the other thread may be writing
            // further on, so a listed file must never be written again.
            ASSERT_TRUE(options.files[index].bytes == Text(file)) << file.name;
        }
        // The results do not matter here; the calls are made so that they run alongside the
        // decoding.
        stream->IsReady();
        stream->GetError();
    }
    // The final checks come after the join, when no other thread uses the stream.
    download.join();
    EXPECT_TRUE(stream->IsReady());
    EXPECT_EQ(6u, stream.Names().size());
}

// Bundle code reaches web streams through the BundleArchives service, so this goes through the
// installed hooks for names and releases instead of calling the stream for them.
TEST(WebStreamHooks, ReleaseAndFileNamesReachTheStream)
{
    InstallWebStreamHooks();
    ASSERT_TRUE(IsServiceInstalled<BundleArchives>());
    BundleArchives& archives = GetService<BundleArchives>();
    auto names = [&archives](TorvuWebStream* stream, std::vector<std::string>& fileNames)
    { return archives.GetFileNames(stream, fileNames); };

    Stream stream;
    // The old entry shows that the list is cleared even when the call returns false.
    std::vector<std::string> fileNames{"stale"};
    EXPECT_FALSE(names(stream.Get(), fileNames)); // nothing decoded yet
    EXPECT_TRUE(fileNames.empty());

    stream.FeedAll(BuildWebArchive(TwoLevels()));
    EXPECT_TRUE(names(stream.Get(), fileNames));
    EXPECT_EQ((std::vector<std::string>{"CAB-level0", "CAB-level1"}), fileNames);

    // A bundle's reference goes through the hook; the stream lives on while
    // the download holds its own.
    stream->Retain();
    archives.ReleaseWebStream(stream.Get());
    EXPECT_TRUE(names(stream.Get(), fileNames));
    stream->SetAssetBundleID(42);
    EXPECT_EQ(42, stream->GetAssetBundleID());

    // Takes the service out again, so that tests running later in this process do not find the
    // hooks.
    InstallService<BundleArchives>(nullptr);
}

// The payload compressed at build time by `xz --format=lzma`, whose header
// states no size (all ones) and which ends with an end marker.
TEST(WebStream, ReadsAPayloadCompressedByXz)
{
    const std::string payload = TempFolder::ReadFile(WEB_STREAM_XZ_PAYLOAD);
    // Two adjacent string literals join into one path, so the macro has to be a string literal.
    const std::string compressed = TempFolder::ReadFile(WEB_STREAM_XZ_PAYLOAD ".lzma");
    ASSERT_FALSE(payload.empty());
    ASSERT_GT(compressed.size(), 13u);

    // The fixture's script writes the layout our writer does.
    const std::vector<WebArchiveFile> files = {
        {"level0",
         []
         {
             std::string s;
             for (int i = 0; i < 20; i++)
                 s += "level zero data\n";
             return s;
         }()},
        {"level1",
         []
         {
             std::string s;
             for (int r = 0; r < 4; r++)
                 for (int i = 0; i < 256; i++)
                     s.push_back(static_cast<char>(i));
             return s;
         }()},
    };
    // The thresholds below are computed from files but applied to the fixture's payload. They fit
    // only if both have the same layout byte for byte.
    ASSERT_EQ(BuildWebArchivePayload(files), payload);

    WebArchiveOptions options;
    options.payload = payload;
    options.compressed = compressed;
    options.levelThresholds = WebArchiveFileEnds(files);
    {
        // As xz wrote it: the unknown size reads as 4 GiB.
        Stream stream;
        StdoutCapture out;
        stream.FeedAll(BuildWebArchive(options));
        out.Stop();
        EXPECT_STREQ(kNoMemory, stream->GetError());
    }
    {
        // Replaces the unknown size in the LZMA header with the real one, so the output can be
        // allocated. The end marker is still in the data and must not count as an error.
        options.uncompressedSize = payload.size();
        const std::string archive = BuildWebArchive(options);
        Stream stream;
        // None of these calls is final, so the stream has to accept any number of partial ones,
        // and the call after the loop closes the download.
        for (size_t length = 1; length <= archive.size(); length += 7)
            stream.Feed(archive, length);
        stream.FeedAll(archive);
        EXPECT_EQ(nullptr, stream->GetError());
        EXPECT_TRUE(stream->IsReady());
        EXPECT_EQ(files[0].bytes, stream.File("level0"));
        EXPECT_EQ(files[1].bytes, stream.File("level1"));
    }
}
