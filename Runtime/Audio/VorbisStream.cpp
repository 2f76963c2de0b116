#include "Runtime/Audio/VorbisStream.h"

// No Vorbis decoder is linked into this build: each operation answers as a
// decoder that cannot read the data would, so callers take their failure
// paths (a static Vorbis clip stays silent, SetOggVorbis is refused, a
// decoded stream cannot start).

VorbisStream::VorbisStream()
    : m_ALFormat(0)
    , m_Frequency(0)
{
}

VorbisStream::~VorbisStream()
{
    Cleanup();
}

bool VorbisStream::Init(const uint8_t*, int)
{
    Cleanup();
    return false;
}

int VorbisStream::Read(void*, int, int*)
{
    return 0;
}

void VorbisStream::Rewind()
{
}

void VorbisStream::Cleanup()
{
    m_ALFormat = 0;
    m_Frequency = 0;
}

double VorbisStream::GetTimePosition() const
{
    return 0.0;
}

void VorbisStream::SetTimePosition(double)
{
}

bool VorbisStream::Decompress(const uint8_t*, int, std::vector<uint8_t>& out, int& alFormat, int& frequency)
{
    out.clear();
    alFormat = 0;
    frequency = 0;
    return false;
}

bool VorbisStream::CalculateLengthAndFrequency(const uint8_t*, int, float& length, int& frequency)
{
    length = 0.0F;
    frequency = 0;
    return false;
}
