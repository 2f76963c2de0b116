#pragma once

// A small audio output queue: the client allocates a few buffers, fills them
// with packets of a stream (MP3 frames, or linear PCM) and enqueues them; the
// queue decodes each enqueued buffer, plays it through an OpenAL streaming
// source (every call through GetOpenAL()) and hands the buffer back to the
// client's output callback once it has been played, for the client to refill
// and enqueue again.
//
// Everything happens on the main thread. Callbacks are not run from a mixing
// thread: AudioQueuePumpCallbacks(), called by the frame loop before each
// frame, finds the buffers OpenAL has finished and runs the output callbacks
// and property listeners then. A callback may enqueue, stop, pause, start or
// dispose any queue, including its own.
//
// Decoding is chosen by the stream description's format ID when the queue is
// made: MP3 ('.mp3') is decoded packet by packet with libmpg123; linear PCM
// ('lpcm', 8-bit unsigned or 16-bit signed little-endian integers,
// interleaved, one or two channels) is passed through. Any other format is
// refused by AudioQueueNewOutput.
//
// Results are status codes: 0 for success, otherwise one of the
// kAudioQueueErr_... values below.

#include <cstdint>

typedef int32_t OSStatus;

constexpr uint32_t AudioFourCharCode(const char (&code)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}

// Format IDs.
const uint32_t kAudioFormatLinearPCM = AudioFourCharCode("lpcm");
const uint32_t kAudioFormatMPEGLayer3 = AudioFourCharCode(".mp3");

// Linear PCM format flags.
const uint32_t kAudioFormatFlagIsFloat = 0x1;
const uint32_t kAudioFormatFlagIsBigEndian = 0x2;
const uint32_t kAudioFormatFlagIsSignedInteger = 0x4;
const uint32_t kAudioFormatFlagIsPacked = 0x8;
const uint32_t kAudioFormatFlagIsAlignedHigh = 0x10;
const uint32_t kAudioFormatFlagIsNonInterleaved = 0x20;
const uint32_t kAudioFormatFlagsAreAllClear = 0x80000000;

// A stream's format (40 bytes, the layout native clips store).
struct AudioStreamBasicDescription
{
    double mSampleRate;
    uint32_t mFormatID;
    uint32_t mFormatFlags;
    uint32_t mBytesPerPacket;  // 0: variable
    uint32_t mFramesPerPacket; // 0: variable
    uint32_t mBytesPerFrame;
    uint32_t mChannelsPerFrame;
    uint32_t mBitsPerChannel;
    uint32_t mReserved;
};
static_assert(sizeof(AudioStreamBasicDescription) == 40, "stream descriptions are stored as 40 bytes");

// Where one packet lies in a buffer (16 bytes, the layout native clips store).
struct AudioStreamPacketDescription
{
    int64_t mStartOffset;             // from the start of the buffer's data
    uint32_t mVariableFramesInPacket; // 0 when the format has a fixed count
    uint32_t mDataByteSize;
};
static_assert(sizeof(AudioStreamPacketDescription) == 16, "packet descriptions are stored as 16 bytes");

struct AudioQueue;
typedef AudioQueue* AudioQueueRef;

// A buffer belongs to the queue that allocated it and is freed with it. The
// client writes packets to mAudioData and sets mAudioDataByteSize before
// enqueuing; it must not touch the buffer again until the output callback
// hands it back.
struct AudioQueueBuffer
{
    const uint32_t mAudioDataBytesCapacity;
    void* const mAudioData;
    uint32_t mAudioDataByteSize;
    // Room for packet descriptions (AudioQueueAllocateBufferWithPacketDescriptions);
    // 0 and null otherwise. When descriptions are not passed to
    // AudioQueueEnqueueBuffer, the first mPacketDescriptionCount of these are used.
    const uint32_t mPacketDescriptionCapacity;
    AudioStreamPacketDescription* const mPacketDescriptions;
    uint32_t mPacketDescriptionCount;
    void* mUserData;
};
typedef AudioQueueBuffer* AudioQueueBufferRef;

// Runs for each played buffer (from AudioQueuePumpCallbacks), and for every
// buffer still queued when the queue is stopped immediately (from inside
// AudioQueueStop). Not run for buffers that finish after a stop that lets the
// queue play out (immediate false), nor when the queue is disposed: those
// buffers simply become idle.
typedef void (*AudioQueueOutputCallback)(void* userData, AudioQueueRef queue, AudioQueueBufferRef buffer);

typedef uint32_t AudioQueuePropertyID;
// Runs from AudioQueuePumpCallbacks after the property changed; read the
// value with AudioQueueGetProperty.
typedef void (*AudioQueuePropertyListenerProc)(void* userData, AudioQueueRef queue, AudioQueuePropertyID property);

// Properties. The magic cookie and the channel layout are stored when set
// (the decoders here need neither: MP3 and PCM carry what they need); the
// running state is read-only, a uint32_t, 1 from AudioQueueStart until the
// queue has stopped (at once for an immediate stop, after the queued audio has
// played out otherwise), and can be listened to.
const AudioQueuePropertyID kAudioQueueProperty_IsRunning = AudioFourCharCode("aqrn");
const AudioQueuePropertyID kAudioQueueProperty_MagicCookie = AudioFourCharCode("aqmc");
const AudioQueuePropertyID kAudioQueueProperty_ChannelLayout = AudioFourCharCode("aqcl");

typedef uint32_t AudioQueueParameterID;
// Gain, 0 .. 1 (values outside are clamped); 1 initially.
const AudioQueueParameterID kAudioQueueParam_Volume = 1;

enum : OSStatus
{
    kAudioQueueErr_InvalidQueue = -4101,             // null or disposed queue
    kAudioQueueErr_InvalidParameter = -4102,         // null out-pointer, unknown parameter, bad size
    kAudioQueueErr_UnsupportedFormat = -4103,        // format ID or PCM layout not played here
    kAudioQueueErr_InvalidBuffer = -4104,            // null, or not this queue's buffer
    kAudioQueueErr_BufferEnqueuedTwice = -4105,      // the buffer is already in the queue
    kAudioQueueErr_InvalidPacketDescription = -4106, // a packet outside the buffer's data, or data over capacity
    kAudioQueueErr_InvalidProperty = -4107,          // unknown or read-only property
    kAudioQueueErr_InvalidPropertySize = -4108,      // a size that does not fit the property
    kAudioQueueErr_NoOutputDevice = -4109,           // no OpenAL context, or no source or buffer could be made
    kAudioQueueErr_DecodeFailed = -4110,             // the decoder could not be made or refused the data
    kAudioQueueErr_Stopping = -4111,                 // enqueue during a stop that lets the audio play out
};

// Makes a stopped output queue for `format`. `flags` must be 0. The callbacks
// receive `userData`. Fails with kAudioQueueErr_UnsupportedFormat for any
// format not listed above (and for a zero or non-finite sample rate).
OSStatus AudioQueueNewOutput(const AudioStreamBasicDescription* format, AudioQueueOutputCallback callback,
                             void* userData, uint32_t flags, AudioQueueRef* outQueue);

// Stops the queue and frees it with its buffers; no output callback runs.
// Immediate: at once. Not immediate: a queue that is playing plays out its
// queued audio first (and goes away during a later pump). Either way the queue is unusable from
// this call on. A queue disposed from inside one of its own callbacks is freed
// once that callback returns.
OSStatus AudioQueueDispose(AudioQueueRef queue, bool immediate);

OSStatus AudioQueueAllocateBuffer(AudioQueueRef queue, uint32_t bufferByteSize, AudioQueueBufferRef* outBuffer);
OSStatus AudioQueueAllocateBufferWithPacketDescriptions(AudioQueueRef queue, uint32_t bufferByteSize,
                                                        uint32_t packetDescriptionCount,
                                                        AudioQueueBufferRef* outBuffer);
// Refused while the buffer is enqueued.
OSStatus AudioQueueFreeBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer);

// Decodes the buffer's mAudioDataByteSize bytes at once and queues the audio
// behind what is already queued. `packetDescriptions` (count and array; 0 and
// null to use the buffer's own, or none) say where each packet lies; every
// packet must lie within the data, and the data within the capacity. Without
// descriptions, MP3 data is fed to the decoder as one run of bytes and PCM
// data must be whole frames. A buffer may be enqueued while the queue is
// stopped; it plays once the queue starts. An empty buffer, or one that
// decodes to nothing yet (MP3's first frames), goes back through the callback
// at the next pump.
OSStatus AudioQueueEnqueueBuffer(AudioQueueRef queue, AudioQueueBufferRef buffer, uint32_t packetDescriptionCount,
                                 const AudioStreamPacketDescription* packetDescriptions);

// Decoding happens as buffers are enqueued, so the queued audio is ready;
// `outFramesPrepared` (may be null) receives how many frames are queued.
OSStatus AudioQueuePrime(AudioQueueRef queue, uint32_t framesToPrepare, uint32_t* outFramesPrepared);

// Starts playing, or resumes a paused queue where it paused.
OSStatus AudioQueueStart(AudioQueueRef queue);
// Holds playback where it is; the queue still counts as running.
OSStatus AudioQueuePause(AudioQueueRef queue);
// Immediate: silences the queue at once, hands every queued buffer back
// through the callback (in queue order, from inside this call) and resets the
// decoder. Not immediate: what is queued plays out, then the queue stops;
// buffers enqueued meanwhile are refused (kAudioQueueErr_Stopping); starting
// again before the end cancels the stop. A queue that is not running is left
// as it is.
OSStatus AudioQueueStop(AudioQueueRef queue, bool immediate);
// Ends the current run of packets: the decoder's carried-over state is
// dropped, so the next buffer starts a fresh stream (everything enqueued has
// already been decoded).
OSStatus AudioQueueFlush(AudioQueueRef queue);

OSStatus AudioQueueSetParameter(AudioQueueRef queue, AudioQueueParameterID parameter, float value);
OSStatus AudioQueueGetParameter(AudioQueueRef queue, AudioQueueParameterID parameter, float* outValue);

OSStatus AudioQueueSetProperty(AudioQueueRef queue, AudioQueuePropertyID property, const void* data, uint32_t dataSize);
// `ioDataSize` holds the room at `outData` and receives the size written;
// with null `outData` it only receives the size.
OSStatus AudioQueueGetProperty(AudioQueueRef queue, AudioQueuePropertyID property, void* outData, uint32_t* ioDataSize);
// Only kAudioQueueProperty_IsRunning can be listened to.
OSStatus AudioQueueAddPropertyListener(AudioQueueRef queue, AudioQueuePropertyID property,
                                       AudioQueuePropertyListenerProc listener, void* userData);
OSStatus AudioQueueRemovePropertyListener(AudioQueueRef queue, AudioQueuePropertyID property,
                                          AudioQueuePropertyListenerProc listener, void* userData);

// Called by the frame loop before each frame (main thread): for every queue,
// takes back the buffers OpenAL has played and runs their output callbacks,
// restarts the OpenAL source when it ran dry while audio is queued, ends a
// play-out stop, and runs the property listeners of changed properties.
void AudioQueuePumpCallbacks();

// How many queues exist (tests check nothing leaks).
int AudioQueueCountLiveQueues();
