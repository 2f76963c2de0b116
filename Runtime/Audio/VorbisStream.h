#pragma once

#include <cstdint>
#include <vector>

// Decoder of Ogg Vorbis files held in memory, for Vorbis clips that are
// streamed (one per playing source) or decoded whole on load. This build
// carries no Vorbis decoder: every operation reports failure (Init,
// Decompress and CalculateLengthAndFrequency answer false, Read answers 0,
// the time position is 0). A real decoder fits behind the same operations;
// PlayingSource also accepts one through its StreamDecoderHooks.
class VorbisStream
{
public:
    VorbisStream();
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Starts decoding the file at data (kept, not copied). False: nothing
    // can be decoded.
    bool Init(const uint8_t* data, int byteCount);
    // Decodes up to byteCount bytes of PCM into out: the bytes written, 0 at
    // the end of the data, negative on error.
    int Read(void* out, int byteCount, int* section);
    void Rewind();
    void Cleanup();
    double GetTimePosition() const;
    void SetTimePosition(double seconds);

    // The OpenAL format and frequency of the output, once Init succeeded.
    int GetALFormat() const { return m_ALFormat; }
    int GetFrequency() const { return m_Frequency; }

    // Decodes a whole file into out; the OpenAL format and the frequency of
    // the result go to the last two.
    static bool Decompress(const uint8_t* data, int byteCount, std::vector<uint8_t>& out, int& alFormat,
                           int& frequency);
    // Duration in seconds and frequency of a file, without decoding it.
    static bool CalculateLengthAndFrequency(const uint8_t* data, int byteCount, float& length, int& frequency);

private:
    int m_ALFormat;
    int m_Frequency;
};
