/*
 * Turns the bytes of a RIFF WAVE file into samples and back. ReadWavFile walks the chunks in file
 * order, hands the "fmt " chunk to ReadFormat and stops at the first "data" chunk, whose bytes it
 * can interpret only once the format is known. A refusal leaves its text in the caller's reason,
 * and the caller's sound is written only after the last check has passed. WriteWavFile emits a
 * 44-byte header and then the samples, in the same low-byte-first order that the reader expects.
 */
#include "Tools/DataBuilder/WavFile.h"

#include <cstring>

namespace
{
const std::uint16_t kFormatPCM = 1;
const std::uint16_t kFormatExtensible = 0xFFFE;

// The casts matter where char is signed: a low byte of 0xAC would otherwise become -84, and its
// sign bits would overwrite the high byte. The caller must know that at + 1 is inside the string.
std::uint16_t ReadU16(const std::string& bytes, size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

// Low half first: the bytes 44 AC 00 00 give 0xAC44, which is 44100.
std::uint32_t ReadU32(const std::string& bytes, size_t at)
{
    return static_cast<std::uint32_t>(ReadU16(bytes, at)) | (static_cast<std::uint32_t>(ReadU16(bytes, at + 2)) << 16);
}

// Writes only the low 16 bits, whatever the host's byte order, so PutU32 can hand over its value
// in halves.
void PutU16(std::string& out, std::uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void PutU32(std::string& out, std::uint32_t value)
{
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}

bool Fail(std::string& reason, const std::string& text)
{
    reason = text;
    return false;
}

struct Format
{
    bool seen = false;
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t frequency = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bits = 0;
};

// The caller has made sure that size bytes follow at, so the test for 16 is what keeps the fixed
// offsets below in bounds. A longer chunk passes and its extra bytes are ignored.
bool ReadFormat(const std::string& bytes, size_t at, std::uint32_t size, Format& format, std::string& reason)
{
    if (size < 16)
        return Fail(reason, "its \"fmt \" chunk is " + std::to_string(size) + " bytes, shorter than 16");
    format.seen = true;
    format.tag = ReadU16(bytes, at);
    format.channels = ReadU16(bytes, at + 2);
    format.frequency = ReadU32(bytes, at + 4);
    format.byteRate = ReadU32(bytes, at + 8);
    format.blockAlign = ReadU16(bytes, at + 12);
    format.bits = ReadU16(bytes, at + 14);
    // Tested ahead of the general check so that this header gets its own message instead of being
    // reported as format 65534.
    if (format.tag == kFormatExtensible)
        return Fail(reason, "it uses the extensible WAV header; only plain 16-bit PCM (format 1) is read");
    if (format.tag != kFormatPCM)
        return Fail(reason,
                    "its samples are not PCM (format " + std::to_string(format.tag) + "); only 16-bit PCM is read");
    if (format.bits != 16)
        return Fail(reason, "it has " + std::to_string(format.bits) + "-bit samples; only 16-bit PCM is read");
    if (format.channels != 1 && format.channels != 2)
        return Fail(reason, "it has " + std::to_string(format.channels) + " channels; only mono and stereo are read");
    if (format.frequency == 0 || format.frequency > static_cast<std::uint32_t>(kMaxWavFrequency))
        return Fail(reason, "its sample rate " + std::to_string(format.frequency) + " Hz is outside 1 to " +
                                std::to_string(kMaxWavFrequency) + " Hz");
    const std::uint32_t frameBytes = format.channels * 2u;
    // For stereo at 44100 Hz the block align must be 4 and the byte rate 176400. The rate limit
    // above keeps the product small, at most 192000 * 4 = 768000.
    if (format.blockAlign != frameBytes || format.byteRate != format.frequency * frameBytes)
        return Fail(reason, "its header contradicts itself (block align " + std::to_string(format.blockAlign) +
                                ", byte rate " + std::to_string(format.byteRate) + " for " +
                                std::to_string(format.channels) + " channels of 16 bits at " +
                                std::to_string(format.frequency) + " Hz)");
    return true;
}
} // namespace

bool ReadWavFile(const std::string& bytes, WavSound& sound, std::string& reason)
{
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0)
        return Fail(reason, "it is not a RIFF WAVE file");
    // The RIFF size bounds the chunks; a file cut short of it is damaged.
    const std::uint64_t riffEnd = static_cast<std::uint64_t>(ReadU32(bytes, 4)) + 8;
    // The RIFF size leaves out the eight bytes of its own id and size, hence the 8 added above, in
    // 64 bits so that the sum can't wrap. Bytes after riffEnd are allowed and ignored.
    if (riffEnd > bytes.size())
        return Fail(reason, "it is cut short: the RIFF header claims " + std::to_string(riffEnd) +
                                " bytes, the file holds " + std::to_string(bytes.size()));
    const size_t end = static_cast<size_t>(riffEnd);

    Format format;
    size_t at = 12;
    // Room for a chunk's id and size is needed, so end - body below can't go under zero. Fewer
    // than eight leftover bytes end the loop quietly, as does a position one past the end after a
    // missing pad byte.
    while (at + 8 <= end)
    {
        const std::string id = bytes.substr(at, 4);
        const std::uint32_t size = ReadU32(bytes, at + 4);
        const size_t body = at + 8;
        // Sizes are checked against what is left before they are used.
        if (size > end - body)
            return Fail(reason, "its \"" + id + "\" chunk claims " + std::to_string(size) + " bytes, only " +
                                    std::to_string(end - body) + " follow");
        if (id == "fmt ")
        {
            if (format.seen)
                return Fail(reason, "it has two \"fmt \" chunks");
            if (!ReadFormat(bytes, body, size, format, reason))
                return false;
        }
        else if (id == "data")
        {
            if (!format.seen)
                return Fail(reason, "its \"data\" chunk comes before the \"fmt \" chunk");
            const std::uint32_t frameBytes = format.channels * 2u;
            if (size == 0)
                return Fail(reason, "it holds no samples");
            // In stereo, 10 bytes would be two and a half frames.
            if (size % frameBytes != 0)
                return Fail(reason, "its \"data\" chunk of " + std::to_string(size) +
                                        " bytes is not a whole number of " + std::to_string(frameBytes) +
                                        "-byte frames");
            sound.channels = format.channels;
            sound.frequency = static_cast<int>(format.frequency);
            sound.samples.resize(size / 2);
            for (size_t i = 0; i < sound.samples.size(); i++)
            {
                const std::uint16_t raw = ReadU16(bytes, body + 2 * i);
                std::int16_t sample;
                // Copies the bit pattern, so 0xFFFF becomes -1.
                std::memcpy(&sample, &raw, sizeof(sample));
                sound.samples[i] = sample;
            }
            return true;
        }
        // Chunks are padded to an even size; the pad byte may be missing at
        // the very end.
        at = body + size + (size & 1u);
    }
    if (!format.seen)
        return Fail(reason, "it has no \"fmt \" chunk");
    return Fail(reason, "it has no \"data\" chunk");
}

std::string WriteWavFile(int channels, int frequency, const std::vector<std::int16_t>& samples)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(channels) * 2u;
    std::string out = "RIFF";
    // The 36 is 4 bytes for "WAVE", 24 for the whole "fmt " chunk and 8 for the "data" id and
    // size. Four samples give 36 + 8 = 44 here and a file of 52 bytes. Two-byte samples keep the
    // data size even, so no pad byte is needed.
    PutU32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    PutU32(out, 16);
    PutU16(out, kFormatPCM);
    PutU16(out, static_cast<std::uint32_t>(channels));
    PutU32(out, static_cast<std::uint32_t>(frequency));
    PutU32(out, static_cast<std::uint32_t>(frequency) * frameBytes);
    PutU16(out, frameBytes);
    PutU16(out, 16);
    out += "data";
    PutU32(out, dataBytes);
    for (std::int16_t sample : samples)
    {
        std::uint16_t raw;
        std::memcpy(&raw, &sample, sizeof(raw));
        PutU16(out, raw);
    }
    return out;
}
