#pragma once

// Recorded touches and tilt, replayed into the input system frame by frame
// (tests, demos, the headless player).
//
// The replay file is UTF-8 text, one record per line; '#' starts a comment and
// blank lines are skipped. The first record is the header
//
//     torvu-input-replay 1
//
// and every other record starts with its time in seconds from the start of the
// replay (non-negative, never smaller than the time of the record before):
//
//     <time> touch <finger> <phase> <x> <y> [<tap count>]
//     <time> tilt <x> <y> <z>
//
// <finger> is a number (0 to 2^64-1) that names one finger from "began" to
// "ended" or "cancelled"; <phase> is one of began, moved, stationary, ended,
// cancelled. <x> <y> are view coordinates in pixels, y down, as the platform
// reports them (at most 1e6 in magnitude); the tap count defaults to 1 and is
// at most 1000. A finger begins only while it is up and does anything else
// only while it is down. Tilt is the acceleration in units of gravity (at most
// 1000 in magnitude). Numbers are plain decimals ("1", "-0.5", "2e-3"); lines
// are at most 1024 bytes, files at most 16 MiB and 1,000,000 records.
//
// Example: a tap in the middle of the portrait screen while the device lies flat.
//
//     torvu-input-replay 1
//     0.000 tilt 0 0 -1
//     0.010 touch 1 began 160 240
//     0.050 touch 1 ended 160 240

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Math/Vector3.h"

struct InputReplayEvent
{
    enum Kind
    {
        kTouch,
        kTilt
    };

    Kind kind = kTouch;
    double time = 0.0;
    // Touches.
    uint64_t finger = 0;
    int phase = 0;
    float x = 0.0F;
    float y = 0.0F;
    int tapCount = 1;
    // Tilt.
    Vector3f acceleration;
    // Where it came from, for messages.
    int line = 0;
};

struct InputReplay
{
    std::vector<InputReplayEvent> events;
};

// Reads replay text. On failure returns false with "line N: what" in `error`,
// and `replay` holds nothing.
bool ParseInputReplay(const char* text, size_t size, InputReplay& replay, std::string& error);

// Reads a replay file. On failure returns false with a sentence naming the
// file and what is wrong in `error`, and `replay` holds nothing.
bool ReadInputReplayFile(const std::string& path, InputReplay& replay, std::string& error);

// The same, with the error logged.
bool LoadInputReplay(const std::string& path, InputReplay& replay);

// The text of a replay, which parses back to the same events.
std::string WriteInputReplay(const InputReplay& replay);

const char* GetTouchPhaseName(int phase);
