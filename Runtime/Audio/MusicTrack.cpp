/*
 * Streams music clips through one audio queue with three buffers, reading the clip's packets from
 * memory. Loading checks the packet table and, unless the track is added behind a prepared one,
 * builds a queue and fills its buffers. Starting plays them, and the queue hands back each played
 * buffer for the next packets. At the end of a track reading goes on with the next, wraps round
 * when looping, or stops the queue; a change of format stops it too and builds another. The
 * SoundEngine functions drive a single manager, made by the first load.
 */
#include "Runtime/Audio/MusicTrack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
const int kNumberOfBuffers = 3;
const double kBufferSeconds = 0.5;
const uint32_t kMinBufferBytes = 0x4000;
// Bounds the size worked out from the time, but not a single packet: one larger than this gets a
// buffer of its own size.
const uint32_t kMaxBufferBytes = 0x10000;

// Kept outside the manager, so a volume set before the first load or across a teardown still
// reaches the next queue.
float gMasterVolumeGain = 1.0F;

// Returns the status it was given, so a caller can log and return in one statement; 0 prints
// nothing.
OSStatus Report(const char* message, OSStatus status)
{
    if (status != 0)
        printf_console("%s: %d\n", message, static_cast<int>(status));
    return status;
}
} // namespace

// Holds pointers into the clip's tables, not copies, so FillBuffer fetches it again for each read.
// Empty tables give null pointers with a size of 0, which ValidateNativePackets refuses.
NativePacketSource GetNativePacketSource(const AudioClip& clip)
{
    NativePacketSource source;
    const auto& packets = clip.GetPacketDescriptions();
    const auto& data = clip.GetCompressedData();
    source.packets = packets.empty() ? nullptr : packets.data();
    source.packetCount = packets.size();
    source.data = data.empty() ? nullptr : data.data();
    source.dataSize = data.size();
    return source;
}

AudioStreamBasicDescription ToStreamDescription(const AudioClip::TransferableAudioStreamBasicDescription& format)
{
    AudioStreamBasicDescription description;
    description.mSampleRate = format.mSampleRate;
    description.mFormatID = format.mFormatID;
    description.mFormatFlags = format.mFormatFlags;
    description.mBytesPerPacket = format.mBytesPerPacket;
    description.mFramesPerPacket = format.mFramesPerPacket;
    description.mBytesPerFrame = format.mBytesPerFrame;
    description.mChannelsPerFrame = format.mChannelsPerFrame;
    description.mBitsPerChannel = format.mBitsPerChannel;
    description.mReserved = format.mReserved;
    return description;
}

namespace
{
// Whether the packet lies inside the data (offsets from the file are not
// trusted).
bool PacketInsideData(const AudioClip::TransferableAudioStreamPacketDescription& packet, size_t dataSize)
{
    if (packet.mStartOffset < 0 || static_cast<uint64_t>(packet.mStartOffset) > dataSize)
        return false;
    // Compares with the room left after the offset instead of adding the two, so no sum can wrap.
    // With 1000 bytes of data and an offset of 900, up to 100 bytes pass.
    return packet.mDataByteSize <= dataSize - static_cast<size_t>(packet.mStartOffset);
}
} // namespace

// Checks the whole table once, so that no queue is built for a clip that cannot be read: each
// packet must have 1 to maxPacketSize bytes and lie inside the data. Their order is not checked;
// ReadNativePackets deals with that.
OSStatus ValidateNativePackets(const NativePacketSource& source, uint32_t maxPacketSize)
{
    // Missing data is caught by the last test, as a maxPacketSize above 0 exceeds a size of 0.
    if (source.packetCount == 0 || source.packets == nullptr || maxPacketSize == 0 || maxPacketSize > source.dataSize)
        return kMusicTrackErr_InvalidClip;
    for (size_t i = 0; i < source.packetCount; i++)
    {
        const AudioClip::TransferableAudioStreamPacketDescription& packet = source.packets[i];
        if (packet.mDataByteSize == 0 || packet.mDataByteSize > maxPacketSize ||
            !PacketInsideData(packet, source.dataSize))
            return kMusicTrackErr_InvalidClip;
    }
    return 0;
}

// Sizes a buffer for the given seconds as if each packet had maxPacketSize bytes. With 44100 Hz,
// 1024 frames per packet, 0.5 seconds and 1536 bytes at most, 44100 / 1024 * 0.5 * 1536 is 33075
// bytes, inside the limits, and holds 21 packets. Fails only when maxPacketSize is 0.
bool CalculateBytesForTime(const AudioStreamBasicDescription& format, uint32_t maxPacketSize, double seconds,
                           uint32_t* outBufferBytes, uint32_t* outPacketsPerBuffer)
{
    *outBufferBytes = 0;
    *outPacketsPerBuffer = 0;
    if (maxPacketSize == 0)
        return false;
    uint32_t bytes;
    if (format.mFramesPerPacket != 0)
    {
        const double exact = format.mSampleRate / format.mFramesPerPacket * seconds * maxPacketSize;
        // Rates from a file may be anything: nothing out of range is cast.
        if (!(exact > 0.0))
            bytes = 0;
        else if (exact >= 4294967295.0)
            bytes = 0xFFFFFFFFu;
        else
            bytes = static_cast<uint32_t>(exact);
    }
    else
    {
        bytes = std::max(maxPacketSize, kMaxBufferBytes);
    }
    // At 44100 Hz with 1 frame and 4 bytes per packet, half a second is 88200 bytes and is cut to
    // 65536; at 8000 Hz with 2 bytes it is 8000 and is raised to 16384.
    if (bytes > kMaxBufferBytes && bytes > maxPacketSize)
        bytes = kMaxBufferBytes;
    else if (bytes <= kMaxBufferBytes && bytes < kMinBufferBytes)
        bytes = kMinBufferBytes;
    // A buffer must hold at least one packet, or reading would never move.
    bytes = std::max(bytes, maxPacketSize);
    *outBufferBytes = bytes;
    *outPacketsPerBuffer = bytes / maxPacketSize;
    return true;
}

// Copies packets as one block beginning at the first one's offset, and makes the descriptions
// relative to that block. Packets of 50 bytes at offsets 100, 150 and 200, read into 120 bytes,
// give 2 packets and 100 bytes, because the third would end at 150. Success with 0 packets means
// the end of the table, which FillBuffer takes as the end of the track.
OSStatus ReadNativePackets(const NativePacketSource& source, int64_t startPacket, uint32_t* ioNumPackets,
                           AudioStreamPacketDescription* outDescriptions, void* outData, uint32_t outCapacity,
                           uint32_t* outNumBytes)
{
    *outNumBytes = 0;
    const uint32_t requested = *ioNumPackets;
    *ioNumPackets = 0;
    if (startPacket < 0)
        return kMusicTrackErr_BadPacket;
    if (static_cast<uint64_t>(startPacket) >= source.packetCount || requested == 0)
        return 0;
    const size_t start = static_cast<size_t>(startPacket);
    const size_t left = source.packetCount - start;
    const uint32_t n = left < requested ? static_cast<uint32_t>(left) : requested;

    const AudioClip::TransferableAudioStreamPacketDescription& first = source.packets[start];
    if (!PacketInsideData(first, source.dataSize))
        return kMusicTrackErr_BadPacket;
    const int64_t base = first.mStartOffset;
    uint64_t byteCount = 0;
    uint32_t read = 0;
    for (; read < n; read++)
    {
        const AudioClip::TransferableAudioStreamPacketDescription& packet = source.packets[start + read];
        // A packet lying before the first one has no place in this block, so the block ends here
        // and the next read starts with that packet.
        if (!PacketInsideData(packet, source.dataSize) || packet.mStartOffset < base)
            break;
        const uint64_t relative = static_cast<uint64_t>(packet.mStartOffset - base);
        const uint64_t end = relative + packet.mDataByteSize;
        if (end > outCapacity)
            break;
        if (outDescriptions != nullptr)
        {
            outDescriptions[read].mStartOffset = static_cast<int64_t>(relative);
            outDescriptions[read].mVariableFramesInPacket = packet.mVariableFramesInPacket;
            outDescriptions[read].mDataByteSize = packet.mDataByteSize;
        }
        // Packets out of order still all lie inside the bytes copied.
        byteCount = std::max(byteCount, end);
    }
    // Not even the first packet fitted. This must be an error: 0 packets with success would look
    // like the end of the track.
    if (read == 0)
        return kMusicTrackErr_BadPacket;
    if (byteCount > 0)
        std::memcpy(outData, source.data + base, static_cast<size_t>(byteCount));
    *ioNumPackets = read;
    *outNumBytes = static_cast<uint32_t>(byteCount);
    return 0;
}

// Tells whether a queue made for one format can go on with the other. A zero field is unknown and
// matches anything: 44100 Hz stereo equals 44100 Hz with no channel count, but not 48000 Hz.
bool FormatIsEqual(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b)
{
    if (a.mSampleRate != 0.0 && b.mSampleRate != 0.0 && a.mSampleRate != b.mSampleRate)
        return false;
    if (a.mFormatID != 0 && b.mFormatID != 0 && a.mFormatID != b.mFormatID)
        return false;
    if (a.mFormatID != 0 && b.mFormatID != 0 && a.mFormatFlags != 0 && b.mFormatFlags != 0)
    {
        uint32_t flagsA = a.mFormatFlags;
        uint32_t flagsB = b.mFormatFlags;
        if (a.mFormatID == kAudioFormatLinearPCM)
        {
            // This bit only says that no flag is set, which tells an empty set from an unknown
            // one; it is no property of the samples.
            flagsA &= ~kAudioFormatFlagsAreAllClear;
            flagsB &= ~kAudioFormatFlagsAreAllClear;
            if ((flagsA & kAudioFormatFlagIsPacked) && (flagsB & kAudioFormatFlagIsPacked))
            {
                flagsA &= ~kAudioFormatFlagIsAlignedHigh;
                flagsB &= ~kAudioFormatFlagIsAlignedHigh;
            }
            if ((flagsA & kAudioFormatFlagIsFloat) && (flagsB & kAudioFormatFlagIsFloat))
            {
                flagsA &= ~kAudioFormatFlagIsSignedInteger;
                flagsB &= ~kAudioFormatFlagIsSignedInteger;
            }
            // Byte order means nothing for single bytes.
            if (a.mBitsPerChannel <= 8 && (flagsA & kAudioFormatFlagIsPacked))
                flagsA &= ~kAudioFormatFlagIsBigEndian;
            if (b.mBitsPerChannel <= 8 && (flagsB & kAudioFormatFlagIsPacked))
                flagsB &= ~kAudioFormatFlagIsBigEndian;
            if (a.mChannelsPerFrame <= 1 && b.mChannelsPerFrame <= 1)
            {
                flagsA &= ~kAudioFormatFlagIsNonInterleaved;
                flagsB &= ~kAudioFormatFlagIsNonInterleaved;
            }
        }
        if (flagsA != flagsB)
            return false;
    }
    auto fieldMatches = [](uint32_t x, uint32_t y) { return x == 0 || y == 0 || x == y; };
    return fieldMatches(a.mBytesPerPacket, b.mBytesPerPacket) && fieldMatches(a.mFramesPerPacket, b.mFramesPerPacket) &&
           fieldMatches(a.mBytesPerFrame, b.mBytesPerFrame) && fieldMatches(a.mChannelsPerFrame, b.mChannelsPerFrame) &&
           fieldMatches(a.mBitsPerChannel, b.mBitsPerChannel);
}

namespace
{
// Owns the queue and the list of tracks. m_FileIndex and m_NextPacket say where reading stands,
// which is ahead of what is heard by the buffers still queued; a track can therefore count as
// stopped while its last buffers play.
class BackgroundTrackMgr
{
public:
    struct BG_FileInfo
    {
        // Not owned; ClipDestroyed drops the whole list when one of these clips goes.
        const AudioClip* m_Clip;
        AudioStreamBasicDescription m_StreamFormat;
        int64_t m_DataSize;
    };

    BackgroundTrackMgr();
    ~BackgroundTrackMgr();

    OSStatus LoadTrack(const AudioClip* clip, bool addToQueue);
    OSStatus Start();
    OSStatus Stop();
    OSStatus Pause();
    OSStatus Resume();
    void ClipDestroyed(const AudioClip* clip);

    bool IsPlaying() const { return m_Playing; }
    bool IsPaused() const { return m_Paused; }
    bool HasQueue() const { return m_Queue != nullptr; }
    void SetStopAtEnd(bool stopAtEnd) { m_StopAtEnd = stopAtEnd; }
    const AudioClip* GetCurrentClip() const
    {
        return m_FileIndex < m_Files.size() ? m_Files[m_FileIndex]->m_Clip : nullptr;
    }
    void ApplyVolume();

private:
    static void QueueCallback(void* userData, AudioQueueRef queue, AudioQueueBufferRef buffer);
    static void QueueStoppedProc(void* userData, AudioQueueRef queue, AudioQueuePropertyID property);

    void FillBuffer(AudioQueueBufferRef buffer);
    void EndOfData();
    void MarkIdle(AudioQueueBufferRef buffer);
    OSStatus Prepare(BG_FileInfo* info);
    OSStatus SetupQueue(BG_FileInfo* info);
    OSStatus SetupBuffers(BG_FileInfo* info);
    void DisposeQueue();
    void ClearFiles();
    static void RefreshInfo(BG_FileInfo* info);

    AudioQueueRef m_Queue;
    AudioQueueBufferRef m_QueueBuffers[kNumberOfBuffers];
    uint32_t m_BufferBytes;
    int64_t m_NextPacket;
    uint32_t m_PacketsPerBuffer;
    float m_TrackVolume;
    std::vector<AudioStreamPacketDescription> m_PacketDescriptions; // empty for constant bit rate
    std::vector<BG_FileInfo*> m_Files;
    // Entry of m_Files the queue was built for. Null makes the next Prepare build a new queue, so
    // it is cleared once the present one is stopped or stopping.
    BG_FileInfo* m_PreparedFile;
    size_t m_FileIndex;
    bool m_RestartWhenStopped;
    bool m_StopAtEnd;
    // Stays true while paused, and turns false when reading finds the end, before the last buffers
    // have been heard.
    bool m_Playing;
    bool m_Stopping;
    // Paused by SoundEngine_PauseBackgroundMusic: a start request resumes.
    bool m_Paused;
    // The queue was started since it was made. Until then the end of a
    // non-looping track is only noted (m_EndPending, with the buffers that
    // stayed empty in m_BufferIdle): the looping setting arrives after the
    // load, and the stop must come after the start.
    bool m_Started;
    bool m_EndPending;
    bool m_BufferIdle[kNumberOfBuffers];
};

BackgroundTrackMgr* sBackgroundTrackMgr = nullptr;

BackgroundTrackMgr::BackgroundTrackMgr()
    : m_Queue(nullptr)
    , m_QueueBuffers{nullptr, nullptr, nullptr}
    , m_BufferBytes(0)
    , m_NextPacket(0)
    , m_PacketsPerBuffer(0)
    , m_TrackVolume(1.0F)
    , m_PreparedFile(nullptr)
    , m_FileIndex(0)
    , m_RestartWhenStopped(false)
    , m_StopAtEnd(true)
    , m_Playing(false)
    , m_Stopping(false)
    , m_Paused(false)
    , m_Started(false)
    , m_EndPending(false)
    , m_BufferIdle{false, false, false}
{
}

BackgroundTrackMgr::~BackgroundTrackMgr()
{
    // The queue goes first, because its callbacks read the file list.
    DisposeQueue();
    ClearFiles();
}

void BackgroundTrackMgr::DisposeQueue()
{
    if (m_Queue != nullptr)
        AudioQueueDispose(m_Queue, true);
    m_Queue = nullptr;
    for (AudioQueueBufferRef& buffer : m_QueueBuffers)
        buffer = nullptr;
}

void BackgroundTrackMgr::ClearFiles()
{
    for (BG_FileInfo* info : m_Files)
        delete info;
    m_Files.clear();
    m_FileIndex = 0;
    m_PreparedFile = nullptr;
}

void BackgroundTrackMgr::RefreshInfo(BG_FileInfo* info)
{
    info->m_StreamFormat = ToStreamDescription(info->m_Clip->GetAudioStreamDescription());
    info->m_DataSize = static_cast<int64_t>(info->m_Clip->GetCompressedData().size());
}

void BackgroundTrackMgr::ApplyVolume()
{
    if (m_Queue != nullptr)
        AudioQueueSetParameter(m_Queue, kAudioQueueParam_Volume, m_TrackVolume * gMasterVolumeGain);
}

// Replaces the whole list, or appends when addToQueue is set. m_Files owns the entry once it is
// pushed; a refused track is taken out and deleted again. A replacement has dropped the old tracks
// by then, so its failure leaves the list empty.
OSStatus BackgroundTrackMgr::LoadTrack(const AudioClip* clip, bool addToQueue)
{
    if (clip == nullptr)
        return kMusicTrackErr_InvalidClip;
    BG_FileInfo* info = new BG_FileInfo{clip, AudioStreamBasicDescription(), 0};
    RefreshInfo(info);
    if (!addToQueue)
    {
        if (m_Playing)
        {
            const OSStatus status = Stop();
            if (status != 0)
            {
                Report("Error stopping already playing track", status);
                delete info;
                return status;
            }
        }
        ClearFiles();
        m_NextPacket = 0;
    }
    m_Files.push_back(info);
    // A track added behind a prepared one is read from that queue, or the
    // queue is made again for it when its format differs: only checked now.
    const bool behindPrepared = addToQueue && m_PreparedFile != nullptr && m_Files.size() > 1;
    const OSStatus status =
        behindPrepared ? ValidateNativePackets(GetNativePacketSource(*clip), clip->GetMaxPacketSize()) : Prepare(info);
    if (status != 0)
    {
        Report("Error preparing track", status);
        m_Files.pop_back();
        if (m_FileIndex >= m_Files.size())
            m_FileIndex = 0;
        if (m_PreparedFile == info)
            m_PreparedFile = nullptr;
        delete info;
        return status;
    }
    return 0;
}

// Leaves the queue ready to start with its buffers filled, and returns at once when it already is.
// That lets Start play what the load filled, yet get a new queue after a stop.
OSStatus BackgroundTrackMgr::Prepare(BG_FileInfo* info)
{
    if (m_PreparedFile == info)
        return 0;
    // Refused before a queue is made: such a table cannot be sized or read.
    const OSStatus valid =
        ValidateNativePackets(GetNativePacketSource(*info->m_Clip), info->m_Clip->GetMaxPacketSize());
    if (valid != 0)
        return valid;
    if (m_Queue != nullptr)
    {
        const OSStatus status = AudioQueueDispose(m_Queue, true);
        m_Queue = nullptr;
        m_PreparedFile = nullptr;
        for (AudioQueueBufferRef& buffer : m_QueueBuffers)
            buffer = nullptr;
        if (status != 0)
            return Report("Error disposing queue", status);
    }
    m_Started = false;
    m_EndPending = false;
    for (bool& idle : m_BufferIdle)
        idle = false;
    OSStatus status = SetupQueue(info);
    if (status != 0)
        return Report("Error setting up queue", status);
    status = SetupBuffers(info);
    if (status != 0)
        return Report("Error setting up queue buffers", status);
    m_PreparedFile = info;
    return 0;
}

OSStatus BackgroundTrackMgr::SetupQueue(BG_FileInfo* info)
{
    OSStatus status = AudioQueueNewOutput(&info->m_StreamFormat, &QueueCallback, this, 0, &m_Queue);
    if (status != 0)
    {
        m_Queue = nullptr;
        return Report("Error creating queue", status);
    }
    const std::vector<uint8_t>& cookie = info->m_Clip->GetMagicCookie();
    if (!cookie.empty())
    {
        status = AudioQueueSetProperty(m_Queue, kAudioQueueProperty_MagicCookie, cookie.data(),
                                       static_cast<uint32_t>(cookie.size()));
        if (status != 0)
            return Report("Error setting magic cookie", status);
    }
    const std::vector<uint8_t>& layout = info->m_Clip->GetChannelLayout();
    if (!layout.empty())
    {
        status = AudioQueueSetProperty(m_Queue, kAudioQueueProperty_ChannelLayout, layout.data(),
                                       static_cast<uint32_t>(layout.size()));
        if (status != 0)
            return Report("Error setting channel layout on queue", status);
    }
    status = AudioQueueAddPropertyListener(m_Queue, kAudioQueueProperty_IsRunning, &QueueStoppedProc, this);
    if (status != 0)
        return Report("Error adding isRunning property listener to queue", status);
    // FillBuffer leaves buffers empty while this is set, so it must be clear before SetupBuffers
    // does the first fill.
    m_RestartWhenStopped = false;
    return AudioQueueSetParameter(m_Queue, kAudioQueueParam_Volume, m_TrackVolume * gMasterVolumeGain);
}

OSStatus BackgroundTrackMgr::SetupBuffers(BG_FileInfo* info)
{
    const uint32_t maxPacketSize = info->m_Clip->GetMaxPacketSize();
    // A zero in either field means packets vary in size or length, so each one needs a
    // description. The array gets one entry per packet a buffer may be asked to hold, which is why
    // a read cannot overrun it.
    const bool variableBitRate =
        info->m_StreamFormat.mBytesPerPacket == 0 || info->m_StreamFormat.mFramesPerPacket == 0;
    if (!CalculateBytesForTime(info->m_StreamFormat, maxPacketSize, kBufferSeconds, &m_BufferBytes,
                               &m_PacketsPerBuffer))
        return kMusicTrackErr_InvalidClip;
    m_PacketsPerBuffer = m_BufferBytes / maxPacketSize;
    m_PacketDescriptions.clear();
    if (variableBitRate)
        m_PacketDescriptions.resize(m_PacketsPerBuffer);
    m_PacketDescriptions.shrink_to_fit();
    for (int i = 0; i < kNumberOfBuffers; i++)
    {
        const OSStatus status = AudioQueueAllocateBuffer(m_Queue, m_BufferBytes, &m_QueueBuffers[i]);
        if (status != 0)
        {
            m_QueueBuffers[i] = nullptr;
            return Report("Error allocating buffer for queue", status);
        }
        // The pointer is stored before this call, as MarkIdle finds a buffer by comparing with
        // m_QueueBuffers.
        QueueCallback(this, m_Queue, m_QueueBuffers[i]);
    }
    return 0;
}

void BackgroundTrackMgr::QueueCallback(void* userData, AudioQueueRef, AudioQueueBufferRef buffer)
{
    static_cast<BackgroundTrackMgr*>(userData)->FillBuffer(buffer);
}

// Notes that this buffer got no data because an end was reached before the start. Start later
// refills the marked ones in index order, which keeps them behind the buffers that did get data.
void BackgroundTrackMgr::MarkIdle(AudioQueueBufferRef buffer)
{
    for (int i = 0; i < kNumberOfBuffers; i++)
        if (m_QueueBuffers[i] == buffer)
            m_BufferIdle[i] = true;
    m_EndPending = true;
}

// Reads the next packets into the buffer and queues it. When the track has no more, it picks what
// follows: the next track, the first one again when looping, or a stop. Serves both the first fill
// and each buffer the queue returns.
void BackgroundTrackMgr::FillBuffer(AudioQueueBufferRef buffer)
{
    // An immediate stop hands the queued buffers back, and a stop for a
    // format change lets the queue play out: either way they stay empty.
    if (m_Stopping || m_RestartWhenStopped || m_Queue == nullptr || m_Files.empty())
        return;
    if (m_EndPending)
    {
        MarkIdle(buffer);
        return;
    }
    // Each track has packets (checked at load), so going round the list once
    // must read something; a table spoilt since then ends the track instead
    // of spinning here.
    for (size_t attempt = 0; attempt <= m_Files.size(); attempt++)
    {
        const BG_FileInfo* info = m_Files[m_FileIndex];
        // A following track of the same format may have larger packets, so this many may not fit;
        // the read then returns fewer, limited by the buffer's capacity.
        uint32_t packets = m_PacketsPerBuffer;
        uint32_t bytes = 0;
        const OSStatus read = ReadNativePackets(GetNativePacketSource(*info->m_Clip), m_NextPacket, &packets,
                                                m_PacketDescriptions.empty() ? nullptr : m_PacketDescriptions.data(),
                                                buffer->mAudioData, buffer->mAudioDataBytesCapacity, &bytes);
        if (read != 0)
        {
            Report("Error reading packets", read);
            break;
        }
        buffer->mAudioDataByteSize = bytes;
        if (packets > 0)
        {
            const OSStatus status =
                AudioQueueEnqueueBuffer(m_Queue, buffer, m_PacketDescriptions.empty() ? 0 : packets,
                                        m_PacketDescriptions.empty() ? nullptr : m_PacketDescriptions.data());
            if (status != 0)
            {
                Report("Error enqueuing new buffer", status);
                return;
            }
            m_NextPacket += packets;
            return;
        }

        // End of the track.
        size_t next;
        // Last in the list: looping goes back to the first track, so several tracks repeat as a
        // list.
        if (m_FileIndex + 1 >= m_Files.size())
        {
            if (m_StopAtEnd)
            {
                if (!m_Started)
                {
                    // Decided at the start, when the looping setting and the
                    // track list are final; reading stays at the end.
                    MarkIdle(buffer);
                    return;
                }
                m_NextPacket = 0;
                EndOfData();
                return;
            }
            next = 0;
        }
        else
        {
            next = m_FileIndex + 1;
        }
        m_NextPacket = 0;
        // Compared before the move, while m_FileIndex still names the track just ended. A single
        // looping track is compared with itself and reads on.
        const bool sameFormat = FormatIsEqual(m_Files[m_FileIndex]->m_StreamFormat, m_Files[next]->m_StreamFormat);
        if (next != m_FileIndex)
        {
            m_FileIndex = next;
            RefreshInfo(m_Files[m_FileIndex]);
        }
        if (!sameFormat)
        {
            if (!m_Started)
            {
                // Restarted for the next track once this one has played.
                MarkIdle(buffer);
                return;
            }
            // Set before the stop, so that buffers returned while the queue plays out stay empty
            // and QueueStoppedProc knows to start the next track.
            m_RestartWhenStopped = true;
            Report("Error stopping queue", AudioQueueStop(m_Queue, false));
            return;
        }
        // Same format (another track, or this one again from packet 0 into
        // this very buffer, so the loop has no gap): read on. The codec's
        // cookie would be attached here; the decoders here need none.
    }
    // Nothing readable: the track ends as a non-looping one would.
    if (!m_Started)
    {
        MarkIdle(buffer);
        return;
    }
    m_NextPacket = 0;
    EndOfData();
}

void BackgroundTrackMgr::EndOfData()
{
    // The queued buffers play out; the track already counts as stopped.
    m_Playing = false;
    // The next Start must build a new queue instead of reusing the one that is stopping.
    m_PreparedFile = nullptr;
    Report("Error stopping queue", AudioQueueStop(m_Queue, false));
}

// Returns 1 without a queue or a track, so a load has to succeed first.
OSStatus BackgroundTrackMgr::Start()
{
    if (m_Queue == nullptr || m_Files.empty())
        return 1;
    // After a format change reading goes on at the current track, so the
    // queue is made for that one (the first, with a single track).
    if (m_FileIndex >= m_Files.size())
        m_FileIndex = 0;
    OSStatus status = Prepare(m_Files[m_FileIndex]);
    if (status != 0)
        return Report("Error preparing track", status);
    AudioQueueSetParameter(m_Queue, kAudioQueueParam_Volume, m_TrackVolume * gMasterVolumeGain);
    status = AudioQueuePrime(m_Queue, 1, nullptr);
    if (status != 0)
        return Report("Error priming queue", status);
    m_Playing = true;
    m_Paused = false;
    // Set before the queue starts, so an end met from here on is acted on at once instead of
    // noted.
    m_Started = true;
    status = AudioQueueStart(m_Queue);
    if (status != 0)
    {
        m_Playing = false;
        return Report("Error starting queue", status);
    }
    if (m_EndPending)
    {
        // The track's end came while the buffers were first filled; the
        // buffers left empty go on as the end decides now (from packet 0
        // when looping, which was set after the load), behind the queued
        // audio, so a loop has no gap.
        m_EndPending = false;
        for (int i = 0; i < kNumberOfBuffers; i++)
        {
            if (!m_BufferIdle[i])
                continue;
            m_BufferIdle[i] = false;
            // For a track that fits into buffer 0, buffers 1 and 2 are idle. When not looping,
            // buffer 1 finds the end and EndOfData clears m_Playing, which skips buffer 2. When
            // looping, each of the two is filled with the whole track again.
            if (m_Playing && !m_RestartWhenStopped && m_QueueBuffers[i] != nullptr)
                FillBuffer(m_QueueBuffers[i]);
        }
    }
    return 0;
}

// Stops at once and rewinds the current track; m_FileIndex stays, so the next Start plays that
// track again. The queue is kept until then, when Prepare replaces it.
OSStatus BackgroundTrackMgr::Stop()
{
    if (m_Queue == nullptr)
        return 1;
    m_Playing = false;
    m_Paused = false;
    // Set before the stop, which hands back the queued buffers: refilling them would add audio to
    // a queue being stopped.
    m_Stopping = true;
    OSStatus status = AudioQueueStop(m_Queue, true);
    if (status != 0)
        return Report("Error stopping queue", status);
    status = AudioQueueFlush(m_Queue);
    if (status != 0)
        return Report("Error flushing queue", status);
    m_Stopping = false;
    m_NextPacket = 0;
    m_PreparedFile = nullptr;
    return 0;
}

// m_Playing stays true, so SoundEngine_StartBackgroundMusic can tell a pause from a stop and calls
// Resume instead of Start.
OSStatus BackgroundTrackMgr::Pause()
{
    if (m_Queue == nullptr)
        return 1;
    const OSStatus status = AudioQueuePause(m_Queue);
    if (status != 0)
        return Report("Error pausing queue", status);
    m_Paused = true;
    return 0;
}

OSStatus BackgroundTrackMgr::Resume()
{
    if (m_Queue == nullptr)
        return 1;
    const OSStatus status = AudioQueueStart(m_Queue);
    if (status != 0)
        return Report("Error starting queue", status);
    m_Paused = false;
    return 0;
}

// Acts only on a stop that FillBuffer asked for at a change of format. By then m_FileIndex names
// the next track and m_NextPacket is 0, so Start builds that track's queue and plays it from its
// beginning.
void BackgroundTrackMgr::QueueStoppedProc(void* userData, AudioQueueRef queue, AudioQueuePropertyID)
{
    BackgroundTrackMgr* self = static_cast<BackgroundTrackMgr*>(userData);
    // A change reported by a queue that has since been replaced must not restart the present one.
    if (queue != self->m_Queue)
        return;
    uint32_t running = 0;
    uint32_t size = sizeof(running);
    if (AudioQueueGetProperty(queue, kAudioQueueProperty_IsRunning, &running, &size) != 0)
        return;
    if (running == 0 && self->m_RestartWhenStopped)
    {
        self->m_RestartWhenStopped = false;
        self->m_PreparedFile = nullptr;
        Report("Error starting queue", self->Start());
    }
}

void BackgroundTrackMgr::ClipDestroyed(const AudioClip* clip)
{
    const bool held =
        std::any_of(m_Files.begin(), m_Files.end(), [clip](const BG_FileInfo* info) { return info->m_Clip == clip; });
    if (!held)
        return;
    // The queue reads the clip's memory: it goes at once, with every track.
    m_Stopping = true;
    // While m_Stopping is set, a buffer returned during the disposal is not refilled from the clip
    // being destroyed.
    DisposeQueue();
    m_Stopping = false;
    ClearFiles();
    m_Playing = false;
    m_Paused = false;
    m_NextPacket = 0;
    m_Started = false;
    m_EndPending = false;
    m_RestartWhenStopped = false;
}
} // namespace

// The first load makes the manager. Looping has to be set after it, since without a manager the
// setting is lost; it then holds for later loads too, until the teardown.
OSStatus SoundEngine_LoadBackgroundMusicTrack(const AudioClip* clip, unsigned char addToQueue)
{
    if (sBackgroundTrackMgr == nullptr)
        sBackgroundTrackMgr = new BackgroundTrackMgr();
    return sBackgroundTrackMgr->LoadTrack(clip, addToQueue != 0);
}

OSStatus SoundEngine_StartBackgroundMusic()
{
    if (sBackgroundTrackMgr == nullptr)
        return 1;
    if (sBackgroundTrackMgr->IsPlaying())
    {
        // A paused track resumes where it paused.
        return sBackgroundTrackMgr->IsPaused() ? sBackgroundTrackMgr->Resume() : 0;
    }
    return sBackgroundTrackMgr->Start();
}

// The argument is ignored. Without a track playing it returns 0, so stopping twice is no error.
OSStatus SoundEngine_StopBackgroundMusic(unsigned char)
{
    if (sBackgroundTrackMgr == nullptr)
        return 1;
    if (!sBackgroundTrackMgr->IsPlaying())
        return 0;
    return sBackgroundTrackMgr->Stop();
}

OSStatus SoundEngine_PauseBackgroundMusic()
{
    if (sBackgroundTrackMgr == nullptr)
        return 1;
    if (!sBackgroundTrackMgr->IsPlaying())
        return 0;
    return sBackgroundTrackMgr->Pause();
}

bool SoundEngine_IsBackgroundMusicPlaying()
{
    return sBackgroundTrackMgr != nullptr && sBackgroundTrackMgr->IsPlaying();
}

void SoundEngine_SetBackgroundMusicLooping(unsigned char loop)
{
    // Read when a track ends, so a change made during play takes effect at the next end.
    if (sBackgroundTrackMgr != nullptr)
        sBackgroundTrackMgr->SetStopAtEnd(loop == 0);
}

const AudioClip* SoundEngine_GetBackgroundMusicClip()
{
    return sBackgroundTrackMgr != nullptr ? sBackgroundTrackMgr->GetCurrentClip() : nullptr;
}

void SoundEngine_SetMasterVolume(float volume)
{
    gMasterVolumeGain = volume;
    if (sBackgroundTrackMgr != nullptr)
        sBackgroundTrackMgr->ApplyVolume();
}

// The track list and the looping setting go with the manager; the master volume stays. A later
// load makes a new manager.
void SoundEngine_Teardown()
{
    delete sBackgroundTrackMgr;
    sBackgroundTrackMgr = nullptr;
}

void SoundEngine_ClipDestroyed(const AudioClip* clip)
{
    if (sBackgroundTrackMgr != nullptr && clip != nullptr)
        sBackgroundTrackMgr->ClipDestroyed(clip);
}
