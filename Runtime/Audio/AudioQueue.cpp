/*
 * Plays streamed linear PCM or MP3 through one OpenAL source per queue. AudioQueueEnqueueBuffer
 * decodes a buffer to 16-bit samples at once and hands them to the source; AudioQueuePumpCallbacks
 * takes played buffers off, returns them to the owner's callback for refilling, completes play-out
 * stops and tells listeners about running changes. Callbacks therefore run on the thread that
 * calls the pump or an immediate stop. Live, draining and graveyard lists hold the queues, and a
 * callback depth count decides when a disposed one is freed. A queue needs a current OpenAL
 * context to be made.
 */
#include "Runtime/Audio/AudioQueue.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include <mpg123.h>

#include "Runtime/Audio/OpenALTable.h"

namespace
{
// One buffer with its storage. The public part points into the storage, so
// the storage is made first.
struct BufferRecord
{
    // Members are initialised in declaration order, so buffer must stay declared after the two
    // vectors it points into, and neither vector may be resized later. The used byte and
    // description counts start at 0.
    BufferRecord(uint32_t bytes, uint32_t descriptionCount)
        : storage(bytes)
        , descriptions(descriptionCount)
        , buffer{bytes,
                 storage.empty() ? nullptr : storage.data(),
                 0,
                 descriptionCount,
                 descriptions.empty() ? nullptr : descriptions.data(),
                 0,
                 nullptr}
    {
    }

    std::vector<uint8_t> storage;
    std::vector<AudioStreamPacketDescription> descriptions;
    AudioQueueBuffer buffer;
    ALuint alBuffer = 0;
    // Set from a successful enqueue until the buffer is handed back, which covers the wait in both
    // deques. While it is set the buffer can be neither freed nor enqueued again.
    bool enqueued = false;
    // Whether the decoded audio went to OpenAL (an empty buffer did not).
    bool hasAudio = false;
    // Decoded frames, where a frame is one sample for each channel.
    uint32_t frames = 0;
};

// How linear PCM samples are laid out, for the conversion to 16-bit.
struct PcmLayout
{
    // 1, 2 or 4 once ChooseDecoding has accepted a PCM format.
    uint32_t bytesPerSample = 2;
    bool isFloat = false;
    bool isSigned = true;
    bool bigEndian = false;
};

enum class Decoding
{
    kLinearPCM,
    kMP3,
};

// The pair is the key for removal. The same pair may be added twice and is then called twice.
struct Listener
{
    AudioQueuePropertyListenerProc proc;
    void* userData;
};
} // namespace

struct AudioQueue
{
    AudioStreamBasicDescription format{};
    Decoding decoding = Decoding::kLinearPCM;
    PcmLayout pcm;
    uint32_t channels = 0;
    uint32_t bytesPerFrame = 0; // of the incoming PCM
    int rate = 0;
    ALenum alFormat = 0;
    mpg123_handle* mp3 = nullptr;

    AudioQueueOutputCallback callback = nullptr;
    void* userData = nullptr;
    ALuint source = 0;
    float volume = 1.0F;

    // Held by pointer so that the public buffer's address, which the caller keeps, does not move
    // when this vector grows. The deques below only borrow records from it.
    std::vector<std::unique_ptr<BufferRecord>> buffers;
    // Enqueued buffers in enqueue order; those with audio are in the OpenAL
    // source's queue in the same order.
    std::deque<BufferRecord*> enqueued;
    // Played (or empty) buffers waiting for their callback at the next pump.
    std::deque<BufferRecord*> finished;

    // Set by a start and cleared by a completed stop; a paused queue still counts as running.
    bool running = false;
    bool paused = false;
    // A stop that lets the queued audio play out is in progress.
    bool stoppingAtEnd = false;
    bool disposed = false;
    bool disposeAfterPlayOut = false;
    // Remembers a change of running until the next pump reports it.
    bool runningChanged = false;
    std::vector<Listener> listeners;

    // The caller's bytes, kept for AudioQueueGetProperty to return; decoding does not read them.
    std::vector<uint8_t> magicCookie;
    std::vector<uint8_t> channelLayout;
};

namespace
{
// The live queues (disposed ones leave at once), and queues disposed while a
// callback ran, freed once the outermost callback has returned so that the
// pump and Stop never touch freed memory.
std::vector<AudioQueue*> gQueues;
std::vector<AudioQueue*> gGraveyard;
// Queues disposed without immediate, playing out before they go.
std::vector<AudioQueue*> gDraining;
// The number of CallbackScope objects alive. Above zero, Bury defers the freeing.
int gCallbackDepth = 0;

// A queue that was disposed to play out is no longer live, although its source still sounds, so
// public calls on it are refused.
bool IsLive(AudioQueueRef queue)
{
    return queue != nullptr && !queue->disposed && std::find(gQueues.begin(), gQueues.end(), queue) != gQueues.end();
}

// Compares the addresses of the embedded public buffers, so a pointer that belongs to another
// queue finds nothing and is not read through.
BufferRecord* FindRecord(AudioQueueRef queue, AudioQueueBufferRef buffer)
{
    if (buffer == nullptr)
        return nullptr;
    for (const std::unique_ptr<BufferRecord>& record : queue->buffers)
        if (&record->buffer == buffer)
            return record.get();
    return nullptr;
}

void FreeQueue(AudioQueue* queue)
{
    const OpenALTable& al = GetOpenAL();
    // The source goes before the buffers, because OpenAL refuses to delete a buffer that is still
    // attached to a source.
    if (queue->source != 0)
    {
        al.alSourceStop(queue->source);
        al.alSourcei(queue->source, AL_BUFFER, 0);
        al.alDeleteSources(1, &queue->source);
    }
    for (const std::unique_ptr<BufferRecord>& record : queue->buffers)
        if (record->alBuffer != 0)
            al.alDeleteBuffers(1, &record->alBuffer);
    if (queue->mp3 != nullptr)
        mpg123_delete(queue->mp3);
    delete queue;
}

// Frees a queue now, or after the callback running now has returned.
void Bury(AudioQueue* queue)
{
    gDraining.erase(std::remove(gDraining.begin(), gDraining.end(), queue), gDraining.end());
    if (gCallbackDepth > 0)
        gGraveyard.push_back(queue);
    else
        FreeQueue(queue);
}

// Nested scopes only count, and the end of the outermost one frees what was buried meanwhile. For
// a callback run by the pump the depth goes 1, 2, 1, 0, so the freeing happens after the pump has
// finished with its queues.
struct CallbackScope
{
    CallbackScope() { gCallbackDepth++; }
    ~CallbackScope()
    {
        if (--gCallbackDepth == 0)
        {
            std::vector<AudioQueue*> dead;
            dead.swap(gGraveyard);
            for (AudioQueue* queue : dead)
                FreeQueue(queue);
        }
    }
};

ALint SourceState(const AudioQueue& queue)
{
    ALint state = AL_INITIAL;
    GetOpenAL().alGetSourcei(queue.source, AL_SOURCE_STATE, &state);
    return state;
}

// Only a real change raises the flag. A start followed by an immediate stop before the next pump
// gives a single notification, and the listener then reads 0.
void SetRunning(AudioQueue& queue, bool running)
{
    if (queue.running != running)
        queue.runningChanged = true;
    queue.running = running;
}

// Moves the buffers OpenAL has played (and the empty ones between them) from
// the front of the queue to the finished list, taking them off the source.
void ReapProcessed(AudioQueue& queue)
{
    const OpenALTable& al = GetOpenAL();
    ALint processed = 0;
    al.alGetSourcei(queue.source, AL_BUFFERS_PROCESSED, &processed);
    // The front audio record matches the oldest buffer on the source, since both keep enqueue
    // order. With an audio buffer, an empty one and another audio buffer queued and one processed,
    // the first is unqueued, the empty one follows without touching the source, and the third ends
    // the loop.
    while (!queue.enqueued.empty())
    {
        BufferRecord* front = queue.enqueued.front();
        if (front->hasAudio)
        {
            if (processed <= 0)
                break;
            ALuint name = 0;
            al.alSourceUnqueueBuffers(queue.source, 1, &name);
            processed--;
        }
        queue.enqueued.pop_front();
        queue.finished.push_back(front);
    }
}

// Takes every buffer off the source and leaves it ready to be played from
// the start of whatever is queued next.
void ClearSource(AudioQueue& queue)
{
    const OpenALTable& al = GetOpenAL();
    // OpenAL detaches buffers only from a source that is neither playing nor paused, so the stop
    // comes first. The rewind turns the stopped state into the initial one, which
    // SettleStoppedSource leaves alone.
    al.alSourceStop(queue.source);
    al.alSourcei(queue.source, AL_BUFFER, 0);
    al.alSourceRewind(queue.source);
}

// A source that ran dry counts every buffer it holds as played, so new ones
// may only be queued after the played ones are off and the source is back
// at its initial state; played again, it would replay them.
void SettleStoppedSource(AudioQueue& queue)
{
    if (SourceState(queue) != AL_STOPPED)
        return;
    // Every buffer on a stopped source counts as processed, so this empties the source. The
    // records then wait in the finished list for the next ReturnFinished.
    ReapProcessed(queue);
    GetOpenAL().alSourceRewind(queue.source);
}

// Plays the source when the queue runs and audio is waiting.
void KeepSourcePlaying(AudioQueue& queue)
{
    if (!queue.running || queue.paused)
        return;
    // alSourcePlay would restart a source that is already playing, so that one is left alone. A
    // paused source resumes where it was.
    if (SourceState(queue) == AL_PLAYING)
        return;
    SettleStoppedSource(queue);
    // Empty buffers are not on the source and cannot make it play; ReapProcessed passes them on by
    // itself.
    const bool audioWaiting = std::any_of(queue.enqueued.begin(), queue.enqueued.end(),
                                          [](const BufferRecord* record) { return record->hasAudio; });
    if (audioWaiting)
        GetOpenAL().alSourcePlay(queue.source);
}

// Starts a fresh MP3 stream (the decoder forgets what it has been fed).
bool OpenMp3Stream(AudioQueue& queue)
{
    // The handle is made and configured once, and later calls only close and reopen its stream. A
    // failure can leave the handle in place, and AudioQueueNewOutput then deletes it.
    if (queue.mp3 == nullptr)
    {
        int error = MPG123_OK;
        queue.mp3 = mpg123_new(nullptr, &error);
        if (queue.mp3 == nullptr)
            return false;
        mpg123_param(queue.mp3, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
        // Decode to the stream description's rate and channel count, 16-bit,
        // whatever the frames say, so every OpenAL buffer has one format.
        mpg123_format_none(queue.mp3);
        if (mpg123_format(queue.mp3, queue.rate, queue.channels == 1 ? MPG123_MONO : MPG123_STEREO,
                          MPG123_ENC_SIGNED_16) != MPG123_OK)
            return false;
    }
    else
        mpg123_close(queue.mp3);
    // In feed mode the decoder takes its input from mpg123_feed instead of reading a file.
    return mpg123_open_feed(queue.mp3) == MPG123_OK;
}

// PCM carries no state from one packet to the next, so only MP3 has anything to reset.
void ResetDecoder(AudioQueue& queue)
{
    if (queue.decoding == Decoding::kMP3)
        OpenMp3Stream(queue);
}

// Feeds one packet and appends every sample it completes.
OSStatus DecodeMp3Packet(AudioQueue& queue, const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    if (size > 0 && mpg123_feed(queue.mp3, data, size) != MPG123_OK)
        return kAudioQueueErr_DecodeFailed;
    unsigned char chunk[16384];
    // A packet may complete no samples, because Layer 3 frames can lean on earlier data, or more
    // than one chunk holds. Reading therefore goes on until the decoder asks for more input.
    for (;;)
    {
        size_t done = 0;
        const int result = mpg123_read(queue.mp3, chunk, sizeof chunk, &done);
        out.insert(out.end(), chunk, chunk + done);
        if (result == MPG123_NEED_MORE || result == MPG123_DONE)
            return 0;
        // This result announces the output format and is not an error. The format must match the
        // queue's, because the samples are later given to OpenAL with the queue's own rate and
        // channel count.
        if (result == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            mpg123_getformat(queue.mp3, &rate, &channels, &encoding);
            if (rate != queue.rate || channels != static_cast<int>(queue.channels) || encoding != MPG123_ENC_SIGNED_16)
                return kAudioQueueErr_DecodeFailed;
            continue;
        }
        if (result != MPG123_OK)
            return kAudioQueueErr_DecodeFailed;
    }
}

// Reads one sample at p and scales it to signed 16-bit, whatever its width, sign and byte order.
// The layout must have passed ChooseDecoding.
int16_t PcmSample(const PcmLayout& layout, const uint8_t* p)
{
    switch (layout.bytesPerSample)
    {
    // Unsigned 8-bit audio is centred on 128: 128 gives 0, 255 gives 32512 and 0 gives -32768.
    case 1: return static_cast<int16_t>(layout.isSigned ? static_cast<int8_t>(p[0]) * 256 : (p[0] - 128) * 256);
    case 2:
    {
        const unsigned word = layout.bigEndian ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0];
        // Flipping the top bit moves the unsigned midpoint 0x8000 to 0. The next line extends the
        // sign by arithmetic: 0xFFFE is 65534, and taking away 65536 gives -2.
        const unsigned value = layout.isSigned ? word : word ^ 0x8000U;
        return static_cast<int16_t>(static_cast<int>(value) - ((value & 0x8000U) != 0 ? 0x10000 : 0));
    }
    default:
    {
        uint32_t word = 0;
        // Puts the most significant byte first regardless of the host's byte order. The
        // little-endian bytes 00 00 00 40 give 0x40000000, whose upper half 0x4000 is the sample
        // 16384.
        for (int i = 0; i < 4; i++)
            word |= static_cast<uint32_t>(p[layout.bigEndian ? i : 3 - i]) << (24 - 8 * i);
        if (layout.isFloat)
        {
            float value = 0.0F;
            std::memcpy(&value, &word, sizeof value);
            // Only NaN differs from itself. It becomes silence, as it has no meaningful integer
            // value.
            if (!(value == value))
                return 0;
            // Clamping keeps the product within 16 bits: 2.0 gives 32767, -1.0 gives -32767 and
            // 0.5 gives 16384.
            value = std::min(1.0F, std::max(-1.0F, value));
            return static_cast<int16_t>(std::lround(value * 32767.0F));
        }
        if (!layout.isSigned)
            word ^= 0x80000000U;
        // The lower 16 bits are dropped without rounding.
        const unsigned high = word >> 16;
        return static_cast<int16_t>(static_cast<int>(high) - ((high & 0x8000U) != 0 ? 0x10000 : 0));
    }
    }
}

OSStatus ConvertPcm(const AudioQueue& queue, const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    // Only whole frames are accepted, or the channels would swap places in what follows. With
    // 16-bit stereo a frame is 4 bytes, so 6 bytes are refused, while 8 bytes make 4 samples.
    if (size % queue.bytesPerFrame != 0)
        return kAudioQueueErr_InvalidPacketDescription;
    const size_t samples = size / queue.pcm.bytesPerSample;
    const size_t start = out.size();
    out.resize(start + samples * 2);
    for (size_t i = 0; i < samples; i++)
    {
        const int16_t sample = PcmSample(queue.pcm, data + i * queue.pcm.bytesPerSample);
        std::memcpy(&out[start + i * 2], &sample, 2);
    }
    return 0;
}

// Both decoders append to out, so the packets of one buffer join up in order. After a failure out
// may hold part of the audio, which the caller throws away.
OSStatus DecodeRun(AudioQueue& queue, const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    return queue.decoding == Decoding::kMP3 ? DecodeMp3Packet(queue, data, size, out)
                                            : ConvertPcm(queue, data, size, out);
}

// Works out how the format is played; 0 or kAudioQueueErr_UnsupportedFormat.
OSStatus ChooseDecoding(AudioQueue& queue, const AudioStreamBasicDescription& format)
{
    // The rate is later rounded to a whole number for OpenAL, so 44099.6 plays as 44100.
    if (!std::isfinite(format.mSampleRate) || format.mSampleRate < 1000.0 || format.mSampleRate > 384000.0)
        return kAudioQueueErr_UnsupportedFormat;
    if (format.mChannelsPerFrame != 1 && format.mChannelsPerFrame != 2)
        return kAudioQueueErr_UnsupportedFormat;
    queue.rate = static_cast<int>(std::lround(format.mSampleRate));
    queue.channels = format.mChannelsPerFrame;
    queue.alFormat = queue.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;

    if (format.mFormatID == kAudioFormatMPEGLayer3)
    {
        queue.decoding = Decoding::kMP3;
        return OpenMp3Stream(queue) ? 0 : kAudioQueueErr_UnsupportedFormat;
    }
    if (format.mFormatID != kAudioFormatLinearPCM)
        return kAudioQueueErr_UnsupportedFormat;

    queue.decoding = Decoding::kLinearPCM;
    // The all-clear flag means that no other flag counts, which leaves packed, unsigned,
    // little-endian integers.
    const uint32_t flags = (format.mFormatFlags & kAudioFormatFlagsAreAllClear) != 0 ? 0 : format.mFormatFlags;
    PcmLayout& layout = queue.pcm;
    layout.isFloat = (flags & kAudioFormatFlagIsFloat) != 0;
    layout.bigEndian = (flags & kAudioFormatFlagIsBigEndian) != 0;
    layout.isSigned = (flags & kAudioFormatFlagIsSignedInteger) != 0;
    const uint32_t bits = format.mBitsPerChannel;
    if (layout.isFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 32))
        return kAudioQueueErr_UnsupportedFormat;
    // With a single channel both arrangements are the same, so the flag matters only for stereo.
    if ((flags & kAudioFormatFlagIsNonInterleaved) != 0 && queue.channels > 1)
        return kAudioQueueErr_UnsupportedFormat;
    layout.bytesPerSample = bits / 8;
    queue.bytesPerFrame = layout.bytesPerSample * queue.channels;
    // 0 counts as not stated. Otherwise the size must be exact, 4 for 16-bit stereo, which rules
    // out samples padded to a wider slot.
    if (format.mBytesPerFrame != 0 && format.mBytesPerFrame != queue.bytesPerFrame)
        return kAudioQueueErr_UnsupportedFormat;
    if (format.mFramesPerPacket > 1)
        return kAudioQueueErr_UnsupportedFormat;
    return 0;
}

// While the callback runs, the scope makes a dispose of this queue go to the graveyard instead of
// freeing it under the callback.
void RunCallback(AudioQueue& queue, BufferRecord* record)
{
    CallbackScope scope;
    queue.callback(queue.userData, &queue, &record->buffer);
}

// Hands finished buffers back: to the callback, or (during a play-out stop)
// just idle. Stops early when a callback disposed the queue.
void ReturnFinished(AudioQueue& queue)
{
    while (!queue.finished.empty() && !queue.disposed)
    {
        BufferRecord* record = queue.finished.front();
        queue.finished.pop_front();
        // Cleared before the callback, which may refill and enqueue this same buffer or free it.
        // For that reason the record is not touched after the call.
        record->enqueued = false;
        if (!queue.stoppingAtEnd && queue.callback != nullptr)
            RunCallback(queue, record);
    }
}

void NotifyListeners(AudioQueue& queue)
{
    if (!queue.runningChanged)
        return;
    // Cleared before the calls, so a change that a listener makes is reported at the next pump and
    // not lost.
    queue.runningChanged = false;
    // A copy, since a listener may add or remove listeners while the loop runs. One removed during
    // the round can still be called in it.
    const std::vector<Listener> listeners = queue.listeners;
    for (const Listener& listener : listeners)
    {
        if (queue.disposed)
            return;
        CallbackScope scope;
        listener.proc(listener.userData, &queue, kAudioQueueProperty_IsRunning);
    }
}

// Played buffers are returned before the source is checked, so a callback can refill the queue
// first and a source that ran dry restarts within the same pump.
void PumpQueue(AudioQueue& queue)
{
    ReapProcessed(queue);
    ReturnFinished(queue);
    if (queue.disposed)
        return;
    KeepSourcePlaying(queue);
    // Tested after KeepSourcePlaying, which can itself reap buffers; any left in the finished list
    // put the end of the stop off to the next pump. Once running is cleared here, the listeners
    // hear of it in this same pump.
    if (queue.running && queue.stoppingAtEnd && queue.enqueued.empty() && queue.finished.empty())
    {
        ClearSource(queue);
        queue.stoppingAtEnd = false;
        queue.paused = false;
        SetRunning(queue, false);
    }
    NotifyListeners(queue);
}

// The owner has given the queue up, so played buffers get no callback. The queue is buried once
// nothing is waiting or its source no longer plays.
void PumpDraining(AudioQueue& queue)
{
    ReapProcessed(queue);
    for (BufferRecord* record : queue.finished)
        record->enqueued = false;
    queue.finished.clear();
    if (queue.enqueued.empty() || SourceState(queue) != AL_PLAYING)
        Bury(&queue);
}
} // namespace

OSStatus AudioQueueNewOutput(const AudioStreamBasicDescription* format, AudioQueueOutputCallback callback,
                             void* userData, uint32_t flags, AudioQueueRef* outQueue)
{
    if (outQueue == nullptr)
        return kAudioQueueErr_InvalidParameter;
    *outQueue = nullptr;
    // The output is already null here, so every failure from this point leaves the caller with a
    // null queue.
    if (format == nullptr || callback == nullptr || flags != 0)
        return kAudioQueueErr_InvalidParameter;

    // Initialises the decoder library once per process, before the first handle is made.
    static std::once_flag initOnce;
    std::call_once(initOnce, [] { mpg123_init(); });

    std::unique_ptr<AudioQueue> queue(new AudioQueue);
    queue->format = *format;
    queue->callback = callback;
    queue->userData = userData;
    // The decoder handle is a plain pointer that deleting the queue does not release, so each
    // early return from here on deletes it by hand.
    if (const OSStatus status = ChooseDecoding(*queue, *format))
    {
        if (queue->mp3 != nullptr)
            mpg123_delete(queue->mp3);
        return status;
    }

    const OpenALTable& al = GetOpenAL();
    // Making a source needs a current context. The format is judged earlier, so an unsupported one
    // is reported as such even when there is no device.
    if (al.alcGetCurrentContext() == nullptr)
    {
        if (queue->mp3 != nullptr)
            mpg123_delete(queue->mp3);
        return kAudioQueueErr_NoOutputDevice;
    }
    al.alGenSources(1, &queue->source);
    // The name started as 0, which OpenAL never gives to a source, so 0 here means that none was
    // made.
    if (queue->source == 0)
    {
        if (queue->mp3 != nullptr)
            mpg123_delete(queue->mp3);
        return kAudioQueueErr_NoOutputDevice;
    }
    // Music is not placed in the scene: heard at the listener, unattenuated.
    al.alSourcei(queue->source, AL_SOURCE_RELATIVE, AL_TRUE);
    const ALfloat origin[3] = {0.0F, 0.0F, 0.0F};
    al.alSourcefv(queue->source, AL_POSITION, origin);
    al.alSourcefv(queue->source, AL_VELOCITY, origin);
    al.alSourcef(queue->source, AL_ROLLOFF_FACTOR, 0.0F);
    al.alSourcef(queue->source, AL_PITCH, 1.0F);
    al.alSourcei(queue->source, AL_LOOPING, AL_FALSE);
    al.alSourcef(queue->source, AL_GAIN, queue->volume);

    *outQueue = queue.get();
    // Ownership leaves the unique_ptr here; from now on the queue lives until AudioQueueDispose
    // leads to its burial.
    gQueues.push_back(queue.release());
    return 0;
}

// Takes the queue out of the live list at once, and buffers still held by it get no further
// callback. Without immediate, a queue that is running, unpaused and has buffers enqueued goes on
// sounding until PumpDraining buries it. A paused one is buried directly, since it would never
// play to its end.
OSStatus AudioQueueDispose(AudioQueueRef queue, bool immediate)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    queue->disposed = true;
    gQueues.erase(std::remove(gQueues.begin(), gQueues.end(), queue), gQueues.end());
    const bool playing = queue->running && !queue->paused;
    if (!immediate && playing && !queue->enqueued.empty())
    {
        queue->disposeAfterPlayOut = true;
        gDraining.push_back(queue);
        return 0;
    }
    Bury(queue);
    return 0;
}

OSStatus AudioQueueAllocateBuffer(AudioQueueRef queue, uint32_t bufferByteSize, AudioQueueBufferRef* outBuffer)
{
    return AudioQueueAllocateBufferWithPacketDescriptions(queue, bufferByteSize, 0, outBuffer);
}

// The buffer belongs to the queue and goes with it unless AudioQueueFreeBuffer takes it earlier. A
// description count of 0 is allowed, a byte size of 0 is not.
OSStatus AudioQueueAllocateBufferWithPacketDescriptions(AudioQueueRef queue, uint32_t bufferByteSize,
                                                        uint32_t packetDescriptionCount, AudioQueueBufferRef* outBuffer)
{
    if (outBuffer == nullptr)
        return kAudioQueueErr_InvalidParameter;
    *outBuffer = nullptr;
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (bufferByteSize == 0)
        return kAudioQueueErr_InvalidParameter;
    std::unique_ptr<BufferRecord> record(new BufferRecord(bufferByteSize, packetDescriptionCount));
    GetOpenAL().alGenBuffers(1, &record->alBuffer);
    if (record->alBuffer == 0)
        return kAudioQueueErr_NoOutputDevice;
    *outBuffer = &record->buffer;
    queue->buffers.push_back(std::move(record));
    return 0;
}

OSStatus AudioQueueFreeBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    BufferRecord* record = FindRecord(queue, buffer);
    if (record == nullptr)
        return kAudioQueueErr_InvalidBuffer;
    // Refused while the source or one of the deques may still refer to the record. Inside its own
    // callback a buffer is no longer enqueued and can be freed.
    if (record->enqueued)
        return kAudioQueueErr_BufferEnqueuedTwice;
    GetOpenAL().alDeleteBuffers(1, &record->alBuffer);
    queue->buffers.erase(std::find_if(queue->buffers.begin(), queue->buffers.end(),
                                      [record](const std::unique_ptr<BufferRecord>& r) { return r.get() == record; }));
    return 0;
}

// Checks everything, then decodes, and only then changes the record and the source. A refused or
// undecodable buffer thus stays with the caller, who may fill it and enqueue it again.
OSStatus AudioQueueEnqueueBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer, uint32_t packetDescriptionCount,
                                 const AudioStreamPacketDescription* packetDescriptions)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    // New audio would keep a play-out stop from ever reaching its end.
    if (queue->stoppingAtEnd)
        return kAudioQueueErr_Stopping;
    BufferRecord* record = FindRecord(queue, buffer);
    if (record == nullptr)
        return kAudioQueueErr_InvalidBuffer;
    if (record->enqueued)
        return kAudioQueueErr_BufferEnqueuedTwice;
    if (buffer->mAudioDataByteSize > buffer->mAudioDataBytesCapacity)
        return kAudioQueueErr_InvalidPacketDescription;
    if (packetDescriptionCount > 0 && packetDescriptions == nullptr)
        return kAudioQueueErr_InvalidParameter;
    // Without an argument array the descriptions stored in the buffer itself are used, and their
    // count must fit the capacity given at allocation.
    if (packetDescriptions == nullptr)
    {
        if (buffer->mPacketDescriptionCount > buffer->mPacketDescriptionCapacity)
            return kAudioQueueErr_InvalidPacketDescription;
        packetDescriptionCount = buffer->mPacketDescriptionCount;
        packetDescriptions = buffer->mPacketDescriptions;
    }
    const uint8_t* data = static_cast<const uint8_t*>(buffer->mAudioData);
    const uint64_t byteSize = buffer->mAudioDataByteSize;
    for (uint32_t i = 0; i < packetDescriptionCount; i++)
    {
        const AudioStreamPacketDescription& packet = packetDescriptions[i];
        // The offset is tested first so that the subtraction cannot wrap, and subtracting avoids
        // an overflowing sum. In a buffer of 100 bytes, a packet of 20 at offset 90 is refused
        // because only 10 remain.
        if (packet.mStartOffset < 0 || static_cast<uint64_t>(packet.mStartOffset) > byteSize ||
            packet.mDataByteSize > byteSize - static_cast<uint64_t>(packet.mStartOffset))
            return kAudioQueueErr_InvalidPacketDescription;
    }

    std::vector<uint8_t> pcm;
    OSStatus status = 0;
    // With no descriptions the whole buffer is decoded as one run; otherwise packets are decoded
    // in order up to the first failure.
    if (packetDescriptionCount == 0)
        status = byteSize > 0 ? DecodeRun(*queue, data, byteSize, pcm) : 0;
    else
        for (uint32_t i = 0; i < packetDescriptionCount && status == 0; i++)
            status =
                DecodeRun(*queue, data + packetDescriptions[i].mStartOffset, packetDescriptions[i].mDataByteSize, pcm);
    // OpenAL takes the size as a signed int, so larger output cannot be passed on.
    if (status == 0 && pcm.size() > static_cast<size_t>(INT_MAX))
        status = kAudioQueueErr_DecodeFailed;
    if (status != 0)
    {
        // A stream cut short cannot be continued; the next buffer starts afresh.
        ResetDecoder(*queue);
        return status;
    }

    record->enqueued = true;
    // Two bytes per sample and channel: 4608 bytes of stereo are 1152 frames. An MP3 buffer that
    // completes no samples gets 0 and is treated as empty.
    record->frames = static_cast<uint32_t>(pcm.size() / (2 * queue->channels));
    record->hasAudio = record->frames > 0;
    const OpenALTable& al = GetOpenAL();
    if (record->hasAudio)
    {
        // Must come before the new buffer is queued, or a source that ran dry would count it as
        // played at once.
        SettleStoppedSource(*queue);
        const size_t bytes = static_cast<size_t>(record->frames) * 2 * queue->channels;
        al.alBufferData(record->alBuffer, queue->alFormat, pcm.data(), static_cast<ALsizei>(bytes), queue->rate);
        al.alSourceQueueBuffers(queue->source, 1, &record->alBuffer);
    }
    queue->enqueued.push_back(record);
    // Comes after the push, because it looks through the enqueued records for audio to play.
    KeepSourcePlaying(*queue);
    return 0;
}

OSStatus AudioQueuePrime(AudioQueueRef queue, uint32_t framesToPrepare, uint32_t* outFramesPrepared)
{
    (void)framesToPrepare;
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    // Buffers are decoded when they are enqueued, so nothing is left to prepare and the answer is
    // simply what waits: two buffers of 1152 frames give 2304. The sum is 64-bit and is capped to
    // fit the result.
    if (outFramesPrepared != nullptr)
    {
        uint64_t frames = 0;
        for (const BufferRecord* record : queue->enqueued)
            frames += record->frames;
        *outFramesPrepared = static_cast<uint32_t>(std::min<uint64_t>(frames, UINT32_MAX));
    }
    return 0;
}

OSStatus AudioQueueStart(AudioQueueRef queue)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    // Starting again cancels a stop that was letting the audio play out.
    queue->stoppingAtEnd = false;
    queue->paused = false;
    SetRunning(*queue, true);
    // With no audio waiting the source stays silent, and the first enqueue that brings some starts
    // it.
    KeepSourcePlaying(*queue);
    return 0;
}

OSStatus AudioQueuePause(AudioQueueRef queue)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    // The queue stays running, so listeners are not called. The flag also keeps later enqueues and
    // pumps from restarting the source; AudioQueueStart resumes it.
    queue->paused = true;
    GetOpenAL().alSourcePause(queue->source);
    return 0;
}

OSStatus AudioQueueStop(AudioQueueRef queue, bool immediate)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (!immediate)
    {
        // Only marks the stop; PumpQueue completes it when the last buffer has played. A queue
        // that is not running has nothing to play out.
        if (queue->running)
            queue->stoppingAtEnd = true;
        return 0;
    }
    // The source is emptied, the decoder reset and running cleared before any buffer goes back. A
    // callback can then refill its buffer, which is off the source by now, begin a fresh stream,
    // and not set the sound going again.
    ClearSource(*queue);
    ResetDecoder(*queue);
    queue->stoppingAtEnd = false;
    queue->paused = false;
    SetRunning(*queue, false);
    // Buffers that had already played stay ahead of the cut-off ones, so callbacks keep enqueue
    // order. Listeners learn of the stop at the next pump.
    queue->finished.insert(queue->finished.end(), queue->enqueued.begin(), queue->enqueued.end());
    queue->enqueued.clear();
    ReturnFinished(*queue);
    return 0;
}

OSStatus AudioQueueFlush(AudioQueueRef queue)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    // Affects only what is enqueued next; buffers already queued hold decoded audio and play on.
    ResetDecoder(*queue);
    return 0;
}

OSStatus AudioQueueSetParameter(AudioQueueRef queue, AudioQueueParameterID parameter, float value)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (parameter != kAudioQueueParam_Volume || !std::isfinite(value))
        return kAudioQueueErr_InvalidParameter;
    // Finite values are clamped, not refused: 1.5 is stored as 1, and AudioQueueGetParameter then
    // returns 1.
    queue->volume = std::min(1.0F, std::max(0.0F, value));
    GetOpenAL().alSourcef(queue->source, AL_GAIN, queue->volume);
    return 0;
}

OSStatus AudioQueueGetParameter(AudioQueueRef queue, AudioQueueParameterID parameter, float* outValue)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (parameter != kAudioQueueParam_Volume || outValue == nullptr)
        return kAudioQueueErr_InvalidParameter;
    *outValue = queue->volume;
    return 0;
}

OSStatus AudioQueueSetProperty(AudioQueueRef queue, AudioQueuePropertyID property, const void* data, uint32_t dataSize)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    std::vector<uint8_t>* store = nullptr;
    if (property == kAudioQueueProperty_MagicCookie)
        store = &queue->magicCookie;
    else if (property == kAudioQueueProperty_ChannelLayout)
        store = &queue->channelLayout;
    else
        return kAudioQueueErr_InvalidProperty;
    if (dataSize > 0 && data == nullptr)
        return kAudioQueueErr_InvalidParameter;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Replaces the earlier bytes with a copy; a size of 0 clears them.
    store->assign(bytes, bytes + dataSize);
    return 0;
}

OSStatus AudioQueueGetProperty(AudioQueueRef queue, AudioQueuePropertyID property, void* outData, uint32_t* ioDataSize)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (ioDataSize == nullptr)
        return kAudioQueueErr_InvalidParameter;
    uint32_t running = queue->running ? 1 : 0;
    const void* value = nullptr;
    size_t size = 0;
    if (property == kAudioQueueProperty_IsRunning)
    {
        value = &running;
        size = sizeof running;
    }
    else if (property == kAudioQueueProperty_MagicCookie || property == kAudioQueueProperty_ChannelLayout)
    {
        const std::vector<uint8_t>& store =
            property == kAudioQueueProperty_MagicCookie ? queue->magicCookie : queue->channelLayout;
        value = store.data();
        size = store.size();
    }
    else
        return kAudioQueueErr_InvalidProperty;
    // A null outData asks only for the size. When the space is too small the call fails and leaves
    // ioDataSize as the caller set it.
    if (outData != nullptr)
    {
        if (*ioDataSize < size)
            return kAudioQueueErr_InvalidPropertySize;
        if (size > 0)
            std::memcpy(outData, value, size);
    }
    *ioDataSize = static_cast<uint32_t>(size);
    return 0;
}

OSStatus AudioQueueAddPropertyListener(AudioQueueRef queue, AudioQueuePropertyID property,
                                       AudioQueuePropertyListenerProc listener, void* userData)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (property != kAudioQueueProperty_IsRunning)
        return kAudioQueueErr_InvalidProperty;
    if (listener == nullptr)
        return kAudioQueueErr_InvalidParameter;
    queue->listeners.push_back({listener, userData});
    return 0;
}

OSStatus AudioQueueRemovePropertyListener(AudioQueueRef queue, AudioQueuePropertyID property,
                                          AudioQueuePropertyListenerProc listener, void* userData)
{
    if (!IsLive(queue))
        return kAudioQueueErr_InvalidQueue;
    if (property != kAudioQueueProperty_IsRunning)
        return kAudioQueueErr_InvalidProperty;
    std::vector<Listener>& listeners = queue->listeners;
    // Both proc and userData must match, and only the first match goes, so a pair added twice
    // needs two removals.
    const auto found = std::find_if(listeners.begin(), listeners.end(),
                                    [&](const Listener& l) { return l.proc == listener && l.userData == userData; });
    if (found == listeners.end())
        return kAudioQueueErr_InvalidParameter;
    listeners.erase(found);
    return 0;
}

// Must be called regularly, as played buffers come back for refilling only through here while a
// queue plays.
void AudioQueuePumpCallbacks()
{
    CallbackScope scope;
    // Callbacks may make or dispose queues: walk a copy. A queue disposed
    // meanwhile stays allocated until the scope ends and is skipped.
    const std::vector<AudioQueue*> queues = gQueues;
    for (AudioQueue* queue : queues)
        if (!queue->disposed)
            PumpQueue(*queue);
    // Copied because PumpDraining takes finished queues out of gDraining. The copy is made after
    // the live queues were pumped, so one that a callback just disposed to play out is already
    // included.
    const std::vector<AudioQueue*> draining = gDraining;
    for (AudioQueue* queue : draining)
        PumpDraining(*queue);
}

// Queues that are draining or waiting in the graveyard are not counted.
int AudioQueueCountLiveQueues()
{
    return static_cast<int>(gQueues.size());
}
