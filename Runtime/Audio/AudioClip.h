#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Serialize/SerializeUtility.h"

class WWW;

// The sound asset: PCM samples or an Ogg Vorbis file, played through an
// OpenAL buffer made on first use; or natively compressed packets for the
// music track, which never get a buffer. A clip may also be bound to a
// running download and played as a download stream.
class AudioClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AudioClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum Format
    {
        kFormatNone = 0,
        kFormatMono8 = 1,
        kFormatMono16 = 2,
        kFormatStereo8 = 3,
        kFormatStereo16 = 4,
        kFormatOggVorbis = 5,
        kFormatCount = 6
    };

    // The platform's stream description of a native clip (40 bytes stored).
    struct TransferableAudioStreamBasicDescription
    {
        double mSampleRate = 0.0;
        uint32_t mFormatID = 0;
        uint32_t mFormatFlags = 0;
        uint32_t mBytesPerPacket = 0;
        uint32_t mFramesPerPacket = 0;
        uint32_t mBytesPerFrame = 0;
        uint32_t mChannelsPerFrame = 0;
        uint32_t mBitsPerChannel = 0;
        uint32_t mReserved = 0;

        static const char* GetTypeString() { return "AudioClip_AudioStreamBasicDescription"; }
        static bool MightContainPPtr() { return false; }
        static constexpr bool kTransfersForEveryKind = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // One packet of a native clip's compressed data (16 bytes stored).
    struct TransferableAudioStreamPacketDescription
    {
        int64_t mStartOffset = 0;
        uint32_t mVariableFramesInPacket = 0;
        uint32_t mDataByteSize = 0;

        static const char* GetTypeString() { return "AudioClip_AudioStreamPacketDescription"; }
        static bool MightContainPPtr() { return false; }
        static constexpr bool kTransfersForEveryKind = true;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    explicit AudioClip(ObjectCreationMode mode, WWW* download = nullptr);
    virtual ~AudioClip();

    // Registers the older name of the frequency with the type-tree reader.
    static void InitializeClass();
    static void CleanupClass() {}

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void AwakeFromLoadThreaded() override;
    // A format outside the table becomes 0 (none).
    virtual void CheckConsistency() override;

    // Probes OpenAL for the Vorbis extension (the audio manager's
    // construction): entry 5 of the format table.
    static void InitOpenALFormats();
    // The OpenAL buffer format of a clip format; 0 for none and for values
    // outside the table.
    static int GetALFormat(int format);

    // 2 download, 1 decoded Vorbis stream, 0 static (PlayingSource's
    // kStreamType... values).
    int GetStreamType() const;
    // The OpenAL buffer, made and filled on first use; 0 when none can be.
    unsigned GetBufferID();
    // (Re)fills the existing buffer; false when Vorbis decoding failed.
    bool SetAudioBufferData();
    // False only for a bound download not far enough along.
    bool ReadyToPlay() const;

    // Replaces the content. A format outside the table is refused (false,
    // nothing changes), as are a negative size and a null block with bytes.
    bool SetData(int format, int frequency, int byteCount, float length, const void* data);
    // Replaces the content with an Ogg Vorbis file; false (nothing changed)
    // when the file cannot be read.
    bool SetOggVorbis(const void* data, int byteCount);

    int GetFormat() const { return m_Format; }
    int GetSize() const { return m_Size; }
    int GetFrequency() const { return m_Frequency; }
    float GetLength() const { return m_Length; }
    bool GetDecompressOnLoad() const { return m_DecompressOnLoad; }
    void SetDecompressOnLoad(bool value) { m_DecompressOnLoad = value; }
    const uint8_t* GetAudioData() const { return m_AudioData.empty() ? nullptr : m_AudioData.data(); }
    bool IsWWWStream() const { return m_IsWWWStream; }
    WWW* GetWWW() const { return m_WWW; }
    int GetWWWDuration() const { return m_WWWDuration; }
    void SetWWWDuration(int seconds) { m_WWWDuration = seconds; }

    // Native clips (the music track's).
    bool IsAppleNative() const { return m_AppleNative != 0; }
    int GetAppleNative() const { return m_AppleNative; }
    void SetAppleNative(int value) { m_AppleNative = value; }
    const TransferableAudioStreamBasicDescription& GetAudioStreamDescription() const
    {
        return m_AudioStreamDescription;
    }
    void SetAudioStreamDescription(const TransferableAudioStreamBasicDescription& d) { m_AudioStreamDescription = d; }
    const std::vector<uint8_t>& GetMagicCookie() const { return m_MagicCookie; }
    const std::vector<uint8_t>& GetChannelLayout() const { return m_ChannelLayout; }
    const std::vector<TransferableAudioStreamPacketDescription>& GetPacketDescriptions() const { return m_PacketDesc; }
    uint32_t GetMaxPacketSize() const { return m_MaxPacketsize; }
    const std::vector<uint8_t>& GetCompressedData() const { return m_CompressedData; }
    void SetNativeData(const std::vector<uint8_t>& magicCookie, const std::vector<uint8_t>& channelLayout,
                       const std::vector<TransferableAudioStreamPacketDescription>& packets, uint32_t maxPacketSize,
                       const std::vector<uint8_t>& compressedData);

private:
    bool IsStreamedVorbis() const;
    // Reads one byte block; the previous block goes.
    template<class TransferFunction>
    void TransferBlock(TransferFunction& transfer, std::vector<uint8_t>& block, const char* name);

    int m_Format;
    int m_Size;
    int m_Frequency;
    float m_Length;
    unsigned m_BufferID;
    std::vector<uint8_t> m_AudioData;
    bool m_DecompressOnLoad;
    bool m_IsWWWStream;
    WWW* m_WWW;
    int m_WWWDuration;
    int m_AppleNative;
    TransferableAudioStreamBasicDescription m_AudioStreamDescription;
    std::vector<uint8_t> m_MagicCookie;
    std::vector<uint8_t> m_ChannelLayout;
    std::vector<TransferableAudioStreamPacketDescription> m_PacketDesc;
    uint32_t m_MaxPacketsize;
    std::vector<uint8_t> m_CompressedData;
};
