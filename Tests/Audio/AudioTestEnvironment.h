#pragma once

#include <cstdint>
#include <vector>

#include <AL/alc.h>

// The audio test programs start the engine the way the player does, with one
// difference: the "sound card" is an OpenAL Soft loopback device (44100 Hz,
// stereo, 16-bit), so the audio manager's start-up succeeds on any machine,
// with or without sound hardware, and mixing is deterministic. The table in
// force is OpenAL Soft's own except that opening the default device opens the
// loopback one. A time manager (slot 7), a delayed-call manager (slot 9), a
// physics manager (slot 10) and the audio manager (slot 3) exist for the
// whole program.
//
// Tests that install a RecordingOpenAL talk only to the recorder while it
// lives; whatever it hands out (source and buffer names) means nothing to the
// real library afterwards, so such tests clean up their sources while it is
// installed and leave the manager's pool of source names empty
// (AudioManager::m_ReusableOpenALSourceIDs).
namespace AudioTest
{
const int kLoopbackFrequency = 44100;
const int kLoopbackChannels = 2;

// The loopback device and context the environment opened (null when the
// library lacks the loopback extension; the environment then fails).
ALCdevice* GetLoopbackDevice();
ALCcontext* GetLoopbackContext();

// Mixes `frames` frames of whatever plays, interleaved stereo 16-bit.
std::vector<int16_t> RenderLoopback(int frames);
} // namespace AudioTest
