/*
 * Builds WAV files in memory, byte by byte, and checks what the reader makes of them. Small
 * helpers nest into one another: numbers go into chunk bodies, bodies into chunks, and chunks into
 * a RIFF file. The round-trip test takes its bytes from WriteWavFile instead, while the others use
 * the helpers, which can also build files that are malformed. Refusals are compared by their full
 * text, so a change of wording in the reader has to be repeated here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Tools/DataBuilder/WavFile.h"

// The data builder's WAV reader: the accepted form read sample for sample,
// every other form refused with its reason.

namespace wav_file_tests
{
namespace
{
// Low byte first, as WAV stores its numbers: 0x1234 becomes 0x34, 0x12. Bits above the sixteenth
// are dropped.
void PutU16(std::string& out, unsigned value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

std::string Chunk(const std::string& id, const std::string& body)
{
    std::string out = id;
    // The size leaves out the padding byte added below: \"abc\" is stored with size 3 but takes up
    // 8 + 4 bytes.
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out += body;
    if (body.size() % 2 != 0)
        out.push_back('\0');
    return out;
}

// A "fmt " chunk body; block align and byte rate follow from the others
// unless given.
std::string FormatBody(unsigned tag, unsigned channels, std::uint32_t rate, unsigned bits, int blockAlign = -1)
{
    // Two channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame. A value passed in replaces this,
    // and the byte rate then follows the replaced value, as the case with the bad block align
    // needs.
    const unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
    std::string body;
    PutU16(body, tag);
    PutU16(body, channels);
    PutU32(body, rate);
    // Wraps at 32 bits: 4000000000 * 2 is stored as 3705032704. The huge rate case still expects
    // the complaint about the rate, so the rate has to be judged before the byte rate.
    PutU32(body, rate * align);
    PutU16(body, align);
    PutU16(body, bits);
    return body;
}

std::string Riff(const std::string& chunks)
{
    std::string out = "RIFF";
    // Counts \"WAVE\" and the chunks but not the 8 bytes of \"RIFF\" and the size itself, so the
    // file is 8 bytes longer than the number stored.
    PutU32(out, static_cast<std::uint32_t>(4 + chunks.size()));
    return out + "WAVE" + chunks;
}

std::string SampleBytes(const std::vector<std::int16_t>& samples)
{
    std::string out;
    // Negative samples go out as two's complement: -2 becomes 0xFE, 0xFF.
    for (std::int16_t s : samples)
        PutU16(out, static_cast<std::uint16_t>(s));
    return out;
}
} // namespace

TEST(WavFile, ReadsMonoAndStereoSixteenBitPcm)
{
    // Both ends of the 16-bit range and a value with two different bytes, so that a lost sign or
    // swapped bytes would show. The six samples make 6 mono frames or 3 stereo ones.
    const std::vector<std::int16_t> samples = {0, 1, -1, 32767, -32768, 0x1234};
    struct Case
    {
        int channels;
        int frequency;
        int frames;
        float length;
    };
    const Case cases[] = {{1, 22050, 6, 6.0F / 22050}, {2, 44100, 3, 3.0F / 44100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.channels);
        WavSound sound;
        std::string reason;
        ASSERT_TRUE(ReadWavFile(WriteWavFile(c.channels, c.frequency, samples), sound, reason)) << reason;
        EXPECT_EQ(c.channels, sound.channels);
        EXPECT_EQ(c.frequency, sound.frequency);
        EXPECT_EQ(samples, sound.samples);
        EXPECT_EQ(c.frames, sound.FrameCount());
        EXPECT_FLOAT_EQ(c.length, sound.LengthInSeconds());
    }
}

// The bodies of 3 and 5 bytes each get a padding byte. A reader that skipped only the stated size
// would look for the next chunk one byte too early.
TEST(WavFile, SkipsOtherChunksWithTheirPadding)
{
    // An odd-sized chunk before "fmt " and one between it and "data".
    const std::string bytes = Riff(Chunk("LIST", "abc") + Chunk("fmt ", FormatBody(1, 1, 8000, 16)) +
                                   Chunk("fact", "12345") + Chunk("data", SampleBytes({-2, 7})));
    WavSound sound;
    std::string reason;
    ASSERT_TRUE(ReadWavFile(bytes, sound, reason)) << reason;
    EXPECT_EQ((std::vector<std::int16_t>{-2, 7}), sound.samples);
    EXPECT_EQ(8000, sound.frequency);
}

TEST(WavFile, RefusesEveryOtherFormWithItsReason)
{
    const std::string mono = Chunk("fmt ", FormatBody(1, 1, 22050, 16));
    const std::string twoSamples = Chunk("data", SampleBytes({1, 2}));
    // Put together by hand because Chunk would write the true size; this one claims 4000 bytes and
    // brings 4.
    std::string claimsTooMuch = "data";
    PutU32(claimsTooMuch, 4000);
    claimsTooMuch += SampleBytes({1, 2});
    std::string riffTooLong = Riff(mono + twoSamples);
    // The size field holds 4 + 24 + 12 = 40, and its low byte goes up to 50 without a carry. With
    // the 8 bytes in front the header then claims 58 bytes, while the file has 48.
    riffTooLong[4] = static_cast<char>(riffTooLong[4] + 10);

    struct Case
    {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    // Some rows break more than one rule and so fix the order of the checks. The float and
    // compressed rows also lack 16-bit samples but must be refused for their format, and the row
    // with three channels has 4 data bytes, no whole number of 6-byte frames, but must be refused
    // for its channels.
    const Case cases[] = {
        {"empty", "", "it is not a RIFF WAVE file"},
        {"other RIFF", "RIFF\x04\0\0\0AVI ", "it is not a RIFF WAVE file"},
        {"8-bit", Riff(Chunk("fmt ", FormatBody(1, 1, 22050, 8)) + twoSamples),
         "it has 8-bit samples; only 16-bit PCM is read"},
        {"24-bit", Riff(Chunk("fmt ", FormatBody(1, 2, 48000, 24)) + twoSamples),
         "it has 24-bit samples; only 16-bit PCM is read"},
        {"float", Riff(Chunk("fmt ", FormatBody(3, 1, 22050, 32)) + twoSamples),
         "its samples are not PCM (format 3); only 16-bit PCM is read"},
        {"compressed", Riff(Chunk("fmt ", FormatBody(2, 1, 22050, 4)) + twoSamples),
         "its samples are not PCM (format 2); only 16-bit PCM is read"},
        {"extensible", Riff(Chunk("fmt ", FormatBody(0xFFFE, 2, 44100, 16)) + twoSamples),
         "it uses the extensible WAV header; only plain 16-bit PCM (format 1) is read"},
        {"three channels", Riff(Chunk("fmt ", FormatBody(1, 3, 22050, 16)) + twoSamples),
         "it has 3 channels; only mono and stereo are read"},
        {"no rate", Riff(Chunk("fmt ", FormatBody(1, 1, 0, 16)) + twoSamples),
         "its sample rate 0 Hz is outside 1 to 192000 Hz"},
        {"huge rate", Riff(Chunk("fmt ", FormatBody(1, 1, 4000000000u, 16)) + twoSamples),
         "its sample rate 4000000000 Hz is outside 1 to 192000 Hz"},
        {"bad block align", Riff(Chunk("fmt ", FormatBody(1, 2, 22050, 16, 2)) + twoSamples),
         "its header contradicts itself (block align 2, byte rate 44100 for 2 channels of 16 bits at 22050 Hz)"},
        {"short fmt", Riff(Chunk("fmt ", "12345678") + twoSamples), "its \"fmt \" chunk is 8 bytes, shorter than 16"},
        {"two fmt", Riff(mono + mono + twoSamples), "it has two \"fmt \" chunks"},
        {"data first", Riff(twoSamples + mono), "its \"data\" chunk comes before the \"fmt \" chunk"},
        {"no fmt", Riff(Chunk("LIST", "ab")), "it has no \"fmt \" chunk"},
        {"no data", Riff(mono), "it has no \"data\" chunk"},
        {"no samples", Riff(mono + Chunk("data", "")), "it holds no samples"},
        {"half a frame", Riff(Chunk("fmt ", FormatBody(1, 2, 22050, 16)) + Chunk("data", SampleBytes({1, 2, 3}))),
         "its \"data\" chunk of 6 bytes is not a whole number of 4-byte frames"},
        {"odd data", Riff(mono + Chunk("data", "abc")),
         "its \"data\" chunk of 3 bytes is not a whole number of 2-byte frames"},
        {"chunk past the end", Riff(mono + claimsTooMuch), "its \"data\" chunk claims 4000 bytes, only 4 follow"},
        {"cut short", riffTooLong, "it is cut short: the RIFF header claims 58 bytes, the file holds 48"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WavSound sound;
        std::string reason;
        EXPECT_FALSE(ReadWavFile(c.bytes, sound, reason));
        EXPECT_EQ(c.reason, reason);
    }
}

} // namespace wav_file_tests
