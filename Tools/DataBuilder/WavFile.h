#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sounds of the content folder: RIFF WAVE files of 16-bit PCM, mono or
// stereo. Every other form (compressed, 8, 24 or 32 bits, more channels, the
// extensible header) is refused with the reason, so that a clip never
// carries samples the player would misread.
struct WavSound
{
    int channels = 0;
    int frequency = 0;
    // Interleaved samples in the host's byte order, as the clip holds them.
    std::vector<std::int16_t> samples;

    int FrameCount() const { return channels > 0 ? static_cast<int>(samples.size() / channels) : 0; }
    float LengthInSeconds() const
    {
        return frequency > 0 ? static_cast<float>(static_cast<double>(FrameCount()) / frequency) : 0.0F;
    }
};

// Highest sample rate accepted; a header claiming more is not a sound of
// this game.
const int kMaxWavFrequency = 192000;

// Reads the file's bytes. False, with `reason` saying what is wrong (without
// the file's name, which the caller adds), when the bytes are not a WAV file
// of the accepted form.
bool ReadWavFile(const std::string& bytes, WavSound& sound, std::string& reason);

// The bytes of a WAV file of 16-bit PCM with these samples (interleaved,
// `channels` of them per frame); what the tools and tests write.
std::string WriteWavFile(int channels, int frequency, const std::vector<std::int16_t>& samples);
