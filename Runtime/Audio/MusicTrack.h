#pragma once

// The background music track: the one player of natively compressed clips.
// It feeds the clip's packets from memory into an output queue
// (Runtime/Audio/AudioQueue.h) with three buffers of about half a second,
// loops or stops at the end and applies a master gain. Everything runs on
// the main thread; the queue's callbacks arrive from AudioQueuePumpCallbacks
// between frames.

#include <cstddef>
#include <cstdint>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioQueue.h"

// Status codes of the track's own checks (the queue's codes are
// kAudioQueueErr_...).
enum : OSStatus
{
    // The clip cannot be played: no packets, a largest packet of 0 or larger
    // than the data, or a packet outside the data or larger than the largest.
    kMusicTrackErr_InvalidClip = -4130,
    // A packet that lies outside the data or can never fit a queue buffer.
    kMusicTrackErr_BadPacket = -4131,
};

// A native clip's packet table and compressed data, as the reader sees them.
struct NativePacketSource
{
    const AudioClip::TransferableAudioStreamPacketDescription* packets = nullptr;
    size_t packetCount = 0;
    const uint8_t* data = nullptr;
    size_t dataSize = 0;
};

NativePacketSource GetNativePacketSource(const AudioClip& clip);
AudioStreamBasicDescription ToStreamDescription(const AudioClip::TransferableAudioStreamBasicDescription& format);

// 0 when the clip can be played: at least one packet, a largest packet size
// that is not 0 and not larger than the data, and every packet non-empty,
// inside the data and not larger than the largest packet size. Otherwise
// kMusicTrackErr_InvalidClip.
OSStatus ValidateNativePackets(const NativePacketSource& source, uint32_t maxPacketSize);

// Byte size of a queue buffer holding about `seconds` of audio, and how many
// packets of `maxPacketSize` it takes. Clamped to 16384 .. 65536 bytes, but
// never below one packet. False (and zeros) for a largest packet of 0.
bool CalculateBytesForTime(const AudioStreamBasicDescription& format, uint32_t maxPacketSize, double seconds,
                           uint32_t* outBufferBytes, uint32_t* outPacketsPerBuffer);

// Reads up to *ioNumPackets packets from `startPacket` on into `outData`
// (room for `outCapacity` bytes): the bytes from the start of the first
// packet to the furthest end of the packets read, with descriptions (when
// `outDescriptions` is given, room for *ioNumPackets) whose offsets are
// relative to the first packet. *ioNumPackets becomes the count read (0 past
// the end) and *outNumBytes the bytes copied. Reading stops before a packet
// that does not fit the room left or lies outside the data; when that is the
// first packet, nothing is read and the result is kMusicTrackErr_BadPacket.
OSStatus ReadNativePackets(const NativePacketSource& source, int64_t startPacket, uint32_t* ioNumPackets,
                           AudioStreamPacketDescription* outDescriptions, void* outData, uint32_t outCapacity,
                           uint32_t* outNumBytes);

// Whether two stream formats play the same way; a field that is 0 on either
// side matches anything, and linear PCM flags are compared after removing
// the bits that make no difference for the format.
bool FormatIsEqual(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b);

// The C interface, main thread only. Statuses: 0 success, 1 nothing to act
// on, otherwise the failing step's code (also printed as "%s: %d\n").
OSStatus SoundEngine_LoadBackgroundMusicTrack(const AudioClip* clip, unsigned char addToQueue);
OSStatus SoundEngine_StartBackgroundMusic();
OSStatus SoundEngine_StopBackgroundMusic(unsigned char stopAtEnd);
OSStatus SoundEngine_PauseBackgroundMusic();
bool SoundEngine_IsBackgroundMusicPlaying();
void SoundEngine_SetBackgroundMusicLooping(unsigned char loop);
const AudioClip* SoundEngine_GetBackgroundMusicClip();
void SoundEngine_SetMasterVolume(float volume);
void SoundEngine_Teardown();

// Called by a clip's destructor: a track that plays or holds the clip is
// stopped and dropped before the clip goes.
void SoundEngine_ClipDestroyed(const AudioClip* clip);
