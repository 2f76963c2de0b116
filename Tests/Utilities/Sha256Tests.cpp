/*
 * Checks SHA-256 in two ways: against known digests, and by comparing the portable rounds with the
 * processor's instructions on generated text. Which of the two runs is a static setting, not one
 * of each hash object, so tests that change it must leave the instructions allowed, as the
 * fixture's TearDown and the last pass of the length loop do.
 */
#include <algorithm>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Utilities/Sha256.h"

namespace
{
// Both ways of hashing blocks, the processor's instructions (where it has
// them) and the portable rounds; the default is put back afterwards.
class Sha256Ways : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        // The return value tells whether the instructions are in use; without them the run is
        // skipped instead of testing the portable rounds twice.
        const bool hasInstructions = Sha256::AllowProcessorInstructions(GetParam());
        if (GetParam() && !hasInstructions)
            GTEST_SKIP() << "this processor has no SHA instructions";
    }
    void TearDown() override { Sha256::AllowProcessorInstructions(true); }
};

std::string Digest(const std::string& text, size_t piece)
{
    Sha256 hash;
    // The last piece is cut to what is left. Empty text makes no Update call at all, so Finish
    // then works on a fresh hash.
    for (size_t at = 0; at < text.size(); at += piece)
        hash.Update(text.data() + at, std::min(piece, text.size() - at));
    uint8_t digest[32];
    hash.Finish(digest);
    return Sha256::ToHex(digest);
}
} // namespace

TEST_P(Sha256Ways, PublishedVectors)
{
    struct Case
    {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqr"
         "stu",
         "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.digest, Sha256::HexDigest(c.text)) << c.text.size() << " bytes";
        // Fed in uneven pieces, whole blocks and buffered remainders mix.
        EXPECT_EQ(c.digest, Digest(c.text, 67)) << c.text.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(Sha256, Sha256Ways, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info)
                         { return info.param ? "ProcessorInstructions" : "Portable"; });

TEST(Sha256, BothWaysAgreeOnEveryLengthAroundTheBlocks)
{
    std::string text;
    uint32_t seed = 12345;
    for (int i = 0; i < 1100; i++)
    {
        // The fixed seed gives the same bytes on every run; the top byte is taken because the low
        // bits of such a generator repeat soonest.
        seed = seed * 1664525u + 1013904223u;
        text += static_cast<char>(seed >> 24);
    }
    // Going one by one up to 200 covers the padding's edges, such as 55 to 56 bytes, where the
    // length field no longer fits the same 64-byte block.
    for (size_t length = 0; length <= text.size(); length += (length < 200 ? 1 : 61))
    {
        const std::string part = text.substr(0, length);
        Sha256::AllowProcessorInstructions(false);
        const std::string portable = Sha256::HexDigest(part);
        Sha256::AllowProcessorInstructions(true);
        EXPECT_EQ(portable, Sha256::HexDigest(part)) << length << " bytes";
        EXPECT_EQ(portable, Digest(part, 13)) << length << " bytes";
    }
}
