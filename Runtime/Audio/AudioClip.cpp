/*
 * Holds a sound's bytes and picks the way they are played: through an OpenAL buffer, as a decoded
 * stream, from a download, or as native packets. SetData and Transfer replace the bytes;
 * AwakeFromLoad or the first GetBufferID call then makes the buffer, and SetAudioBufferData fills
 * it. The buffer is a copy of the byte block in a form OpenAL can play, so SetData refills it
 * after a change. The format indexes a table shared by the clips, whose Vorbis entry
 * InitOpenALFormats must set before Vorbis clips load, since that entry decides between buffer and
 * stream.
 */
#include "Runtime/Audio/AudioClip.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Runtime/Audio/MusicTrack.h"
#include "Runtime/Audio/OpenALTable.h"
#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/Audio/VorbisStream.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Web/WWW.h"

namespace
{
// The OpenAL buffer format of each clip format. Entry 5 is filled only when
// the library takes Vorbis files itself.
int s_ALFormats[AudioClip::kFormatCount] = {0, AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_STEREO8, AL_FORMAT_STEREO16,
                                            0};

// Stored-form flags, as the type trees of stored clips carry them.
const int kScalarFlags = 0x10;
const int kNativeFlags = 0x11;
const int kBlockFlags = 1;

// Guards the index into s_ALFormats: 0 to 5 pass, -1 and 6 fail.
bool IsValidFormat(int format)
{
    return format >= 0 && format < AudioClip::kFormatCount;
}

// Swaps the two bytes of each sample in place. The bound i + 1 < byteCount leaves an odd last byte
// alone: with 5 bytes, pairs 0-1 and 2-3 are swapped and byte 4 stays.
void SwapSamples16(uint8_t* data, int byteCount)
{
    for (int i = 0; i + 1 < byteCount; i += 2)
        std::swap(data[i], data[i + 1]);
}
} // namespace

// The order and widths here are the stored layout: one 8-byte double and eight 4-byte integers
// make the 40 bytes of a stored description. Reordering the calls would change that layout.
template<class TransferFunction>
void AudioClip::TransferableAudioStreamBasicDescription::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(mSampleRate, "mSampleRate", "double");
    transfer.TransferWithTypeString(mFormatID, "mFormatID", "UInt32");
    transfer.TransferWithTypeString(mFormatFlags, "mFormatFlags", "UInt32");
    transfer.TransferWithTypeString(mBytesPerPacket, "mBytesPerPacket", "UInt32");
    transfer.TransferWithTypeString(mFramesPerPacket, "mFramesPerPacket", "UInt32");
    transfer.TransferWithTypeString(mBytesPerFrame, "mBytesPerFrame", "UInt32");
    transfer.TransferWithTypeString(mChannelsPerFrame, "mChannelsPerFrame", "UInt32");
    transfer.TransferWithTypeString(mBitsPerChannel, "mBitsPerChannel", "UInt32");
    transfer.TransferWithTypeString(mReserved, "mReserved", "UInt32");
}

// Stored as 8 + 4 + 4 = 16 bytes, in this order.
template<class TransferFunction>
void AudioClip::TransferableAudioStreamPacketDescription::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(mStartOffset, "mStartOffset", "SInt64");
    transfer.TransferWithTypeString(mVariableFramesInPacket, "mVariableFramesInPacket", "UInt32");
    transfer.TransferWithTypeString(mDataByteSize, "mDataByteSize", "UInt32");
}

IMPLEMENT_CLASS(AudioClip, &AudioClip::InitializeClass, &AudioClip::CleanupClass)

void AudioClip::InitializeClass()
{
    // Lets the type-tree reader accept a stored "m_Freq" where Transfer asks for "m_Frequency";
    // without it the frequency of older clips would not be found under its new name.
    SafeBinaryRead::RegisterAllowNameConversion("AudioClip", "m_Freq", "m_Frequency");
}

// Binding a download takes a reference on it, which the destructor gives back. The duration starts
// at -1, so ReadyToPlay stays false for a bound download until SetWWWDuration supplies a positive
// length.
AudioClip::AudioClip(ObjectCreationMode mode, WWW* download)
    : Super(mode)
    , m_Format(kFormatNone)
    , m_Size(0)
    , m_Frequency(0)
    , m_Length(0.0F)
    , m_BufferID(0)
    , m_DecompressOnLoad(false)
    , m_IsWWWStream(false)
    , m_WWW(nullptr)
    , m_WWWDuration(-1)
    , m_AppleNative(0)
    , m_MaxPacketsize(0)
{
    if (download != nullptr)
    {
        m_WWW = download;
        m_IsWWWStream = true;
        download->Retain();
    }
}

AudioClip::~AudioClip()
{
    // The music track reads a native clip's packets while it plays.
    SoundEngine_ClipDestroyed(this);
    if (m_BufferID != 0)
        GetOpenAL().alDeleteBuffers(1, &m_BufferID);
    // Pairs with the Retain in the constructor.
    if (m_WWW != nullptr)
    {
        m_WWW->Release();
        m_WWW = nullptr;
    }
}

// Clears the Vorbis entry before probing, so that a library without the extension leaves it at 0
// and such clips are decoded here instead. The probe asks the current OpenAL context, so the
// device has to be open by then.
void AudioClip::InitOpenALFormats()
{
    const OpenALTable& al = GetOpenAL();
    s_ALFormats[kFormatOggVorbis] = 0;
    if (al.alIsExtensionPresent("AL_EXT_vorbis"))
        s_ALFormats[kFormatOggVorbis] = al.alGetEnumValue("AL_FORMAT_VORBIS_EXT");
}

int AudioClip::GetALFormat(int format)
{
    return IsValidFormat(format) ? s_ALFormats[format] : 0;
}

// Vorbis needs streaming only when nothing else can turn it into a buffer: it is not decoded on
// load, and the library has no Vorbis format of its own. Until InitOpenALFormats has found the
// extension, the table entry is 0 and this counts as streamed.
bool AudioClip::IsStreamedVorbis() const
{
    return m_Format == kFormatOggVorbis && !m_DecompressOnLoad && s_ALFormats[kFormatOggVorbis] == 0;
}

int AudioClip::GetStreamType() const
{
    // The download test comes first, so a downloaded Vorbis clip is reported as a download and not
    // as a decoded stream.
    if (m_IsWWWStream)
        return kStreamTypeDownload;
    if (IsStreamedVorbis())
        return kStreamTypeDecoded;
    return kStreamTypeStatic;
}

unsigned AudioClip::GetBufferID()
{
    if (m_BufferID != 0)
        return m_BufferID;
    if (IsAppleNative())
        return 0;
    // A format without an OpenAL counterpart gives no buffer, except Vorbis decoded on load: its
    // table entry may be 0, yet the buffer receives plain samples in the format that the decoder
    // reports.
    if (GetALFormat(m_Format) == 0 && !(m_Format == kFormatOggVorbis && m_DecompressOnLoad))
        return 0;
    // The name must exist before the fill, because SetAudioBufferData uploads only into a nonzero
    // m_BufferID.
    GetOpenAL().alGenBuffers(1, &m_BufferID);
    SetAudioBufferData();
    return m_BufferID;
}

// Works on an existing buffer and never makes one. With m_BufferID at 0 nothing is uploaded, and
// GetBufferID fills the buffer later from the same bytes.
bool AudioClip::SetAudioBufferData()
{
    const OpenALTable& al = GetOpenAL();
    if (m_Format == kFormatOggVorbis && m_DecompressOnLoad)
    {
        std::vector<uint8_t> decoded;
        int alFormat = 0;
        int frequency = 0;
        // The decoder supplies both format and frequency, so the upload describes the decoded
        // samples and not the Vorbis file.
        if (!VorbisStream::Decompress(GetAudioData(), m_Size, decoded, alFormat, frequency))
            return false;
        if (m_BufferID != 0)
            al.alBufferData(m_BufferID, alFormat, decoded.empty() ? nullptr : decoded.data(),
                            static_cast<ALsizei>(decoded.size()), frequency);
        return true;
    }
    if (IsAppleNative())
    {
        // Native clips are the music track's; a buffer made before the clip
        // became native must not leak.
        if (m_BufferID != 0)
            al.alDeleteBuffers(1, &m_BufferID);
        m_BufferID = 0;
        return true;
    }
    if (m_BufferID != 0)
        al.alBufferData(m_BufferID, GetALFormat(m_Format), GetAudioData(), m_Size, m_Frequency);
    return true;
}

void AudioClip::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((static_cast<int>(mode) & 2) != 0)
        return;
    AwakeFromLoadThreaded();
}

// Makes the buffer at load time instead of at first play. Downloads and streamed Vorbis are left
// out because their data is not played from one static buffer.
void AudioClip::AwakeFromLoadThreaded()
{
    if (m_IsWWWStream || IsStreamedVorbis())
        return;
    GetBufferID();
}

void AudioClip::CheckConsistency()
{
    Super::CheckConsistency();
    // The cast turns negative values into large ones, so one comparison covers both ends: -1
    // becomes 4294967295, which is above 5, and the format falls back to none.
    if (static_cast<unsigned>(m_Format) > kFormatOggVorbis)
        m_Format = kFormatNone;
}

bool AudioClip::ReadyToPlay() const
{
    if (m_WWW == nullptr)
        return true;
    if (m_WWWDuration <= 0)
        return false;
    // Ready once the remaining download time is under 1.1 times the clip's duration: a 60 second
    // clip may start when less than 66 seconds remain.
    return m_WWW->GetETA() < 1.1 * static_cast<double>(m_WWWDuration);
}

bool AudioClip::SetData(int format, int frequency, int byteCount, float length, const void* data)
{
    // The format indexes the OpenAL format table and the size sizes a copy:
    // neither is taken unchecked.
    if (!IsValidFormat(format) || byteCount < 0 || (byteCount > 0 && data == nullptr))
    {
        ErrorStringObject("AudioClip.SetData: invalid format or data", this);
        return false;
    }
    m_Format = format;
    m_Frequency = frequency;
    m_Size = byteCount;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Copies the bytes, so the caller keeps its block. The source must not lie inside m_AudioData,
    // since assign may not read from the vector it fills.
    m_AudioData.assign(bytes, bytes + byteCount);
    m_Length = length;
    m_IsWWWStream = false;
    // Runs after the fields are set, because the upload reads format, size, frequency and bytes
    // from them. It refreshes a buffer made for the earlier content.
    SetAudioBufferData();
    SetDirty();
    return true;
}

// Length and frequency are read from the file itself before anything is stored, so an unreadable
// file leaves the clip as it was.
bool AudioClip::SetOggVorbis(const void* data, int byteCount)
{
    float length = 0.0F;
    int frequency = 0;
    if (data == nullptr || byteCount <= 0 ||
        !VorbisStream::CalculateLengthAndFrequency(static_cast<const uint8_t*>(data), byteCount, length, frequency))
        return false;
    return SetData(kFormatOggVorbis, frequency, byteCount, length, data);
}

// Copies the packet data only. The native flag and the stream description have their own setters,
// and IsAppleNative depends on that flag alone, not on these blocks.
void AudioClip::SetNativeData(const std::vector<uint8_t>& magicCookie, const std::vector<uint8_t>& channelLayout,
                              const std::vector<TransferableAudioStreamPacketDescription>& packets,
                              uint32_t maxPacketSize, const std::vector<uint8_t>& compressedData)
{
    m_MagicCookie = magicCookie;
    m_ChannelLayout = channelLayout;
    m_PacketDesc = packets;
    m_MaxPacketsize = maxPacketSize;
    m_CompressedData = compressedData;
    SetDirty();
}

// Writes or reads a byte count followed by that many bytes. When reading, byteSize is replaced by
// the stored count and the block is resized to it before the bytes arrive; a negative count gives
// an empty block. Swapping with an empty vector also frees the old capacity, which resize alone
// would keep.
template<class TransferFunction>
void AudioClip::TransferBlock(TransferFunction& transfer, std::vector<uint8_t>& block, const char* name)
{
    int byteSize = static_cast<int>(block.size());
    int dataPosition = 0;
    transfer.TransferTypeless(&byteSize, &dataPosition, name, kBlockFlags);
    if (transfer.IsReading())
    {
        // The count was checked against the data that remains before it
        // sizes the block.
        std::vector<uint8_t>().swap(block);
        block.resize(static_cast<size_t>(std::max(byteSize, 0)));
    }
    transfer.TransferTypelessData(dataPosition, 0, static_cast<int>(block.size()),
                                  block.empty() ? nullptr : block.data());
}

// The sequence of calls is the stored format, so fields must keep their places. The repairs to
// size, format and byte order come straight after the sample block, since they need its bytes.
template<class TransferFunction>
void AudioClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    transfer.TransferWithTypeString(m_Format, "m_Format", "SInt32", kScalarFlags);
    transfer.Transfer(m_Length, "m_Length", kScalarFlags);
    // Files of the older version call it "m_Freq" (a name conversion
    // registered by InitializeClass).
    transfer.Transfer(m_Frequency, "m_Frequency", kScalarFlags);
    transfer.Transfer(m_Size, "m_Size", kScalarFlags);
    transfer.Transfer(m_DecompressOnLoad, "m_DecompressOnLoad", kScalarFlags);
    // Pads after the one-byte flag, so that the count of the next block starts aligned.
    transfer.Align();

    TransferBlock(transfer, m_AudioData, "audio data");
    if (transfer.IsReading())
    {
        // The block's own count is the true one.
        m_Size = static_cast<int>(m_AudioData.size());
        // The format indexes the OpenAL format table.
        if (!IsValidFormat(m_Format))
            m_Format = kFormatNone;
        // Only 16-bit samples have a byte order to correct; 8-bit samples are single bytes, and a
        // Vorbis file defines its own order.
        if (transfer.ConvertEndianess() && (m_Format == kFormatMono16 || m_Format == kFormatStereo16))
            SwapSamples16(m_AudioData.data(), m_Size);
    }

    transfer.Transfer(m_AppleNative, "m_AppleNative", kScalarFlags);
    transfer.Transfer(m_AudioStreamDescription, "m_AudioStreamDescription", kNativeFlags);
    if (transfer.IsReading() && transfer.ConvertEndianess() && m_AppleNative != 0)
        DebugStringToFile("Endianess conversion is not supported for compressed audio files on iPhone!", 0,
                          "Runtime/Audio/AudioClip", 630, kError);
    TransferBlock(transfer, m_MagicCookie, "magic cookie data");
    TransferBlock(transfer, m_ChannelLayout, "channel layout data");
    transfer.Transfer(m_PacketDesc, " m_PacketDesc", kNativeFlags);
    transfer.TransferWithTypeString(m_MaxPacketsize, " m_MaxPacketsize", "UInt32", kNativeFlags);
    TransferBlock(transfer, m_CompressedData, "comressed audio data");
}

IMPLEMENT_OBJECT_SERIALIZE(AudioClip)
