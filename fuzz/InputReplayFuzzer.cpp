// Fuzzes the input replay reader with arbitrary text. A replay that reads must
// obey every rule the reader promises (ordered non-negative times, bounded
// values, fingers that begin only while up), and writing it must give text
// that reads back to the very same records.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Runtime/Input/InputReplay.h"

namespace
{
// Each input is parsed once. A refused one must leave no events and an error starting with "line
// "; an accepted one is held to the rules, then written, parsed and written again. A broken
// expectation aborts, which the fuzzer records as a crash.
void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckRules(const InputReplay& replay)
{
    // Starting at zero makes the order test reject a negative first time too; equal times pass.
    double lastTime = 0.0;
    std::set<uint64_t> down;
    for (const InputReplayEvent& event : replay.events)
    {
        Check(std::isfinite(event.time) && event.time >= lastTime);
        lastTime = event.time;
        Check(event.line > 0);
        if (event.kind == InputReplayEvent::kTilt)
        {
            Check(std::fabs(event.acceleration.x) <= 1000.0F && std::fabs(event.acceleration.y) <= 1000.0F &&
                  std::fabs(event.acceleration.z) <= 1000.0F);
            continue;
        }
        Check(event.kind == InputReplayEvent::kTouch);
        Check(event.phase >= 0 && event.phase <= 4);
        Check(std::fabs(event.x) <= 1e6F && std::fabs(event.y) <= 1e6F);
        Check(event.tapCount >= 0 && event.tapCount <= 1000);
        if (event.phase == 0)
            Check(down.insert(event.finger).second);
        else
        {
            // Phases 1 and 2 keep the finger down, while 3 and 4 release it for reuse: phases 0,
            // 1, 3, 0 pass for one finger, but 0, 3, 1 abort. Fingers still down at the end are
            // accepted.
            Check(down.count(event.finger) == 1);
            if (event.phase == 3 || event.phase == 4)
                down.erase(event.finger);
        }
    }
}

// Floats are compared exactly, so the written text must keep full precision. The line number is
// left out of the comparison.
bool SameEvents(const InputReplay& a, const InputReplay& b)
{
    if (a.events.size() != b.events.size())
        return false;
    for (size_t i = 0; i < a.events.size(); i++)
    {
        const InputReplayEvent& x = a.events[i];
        const InputReplayEvent& y = b.events[i];
        if (x.kind != y.kind || x.time != y.time || x.finger != y.finger || x.phase != y.phase || x.x != y.x ||
            x.y != y.y || x.tapCount != y.tapCount || !(x.acceleration == y.acceleration))
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    InputReplay replay;
    std::string error;
    const bool parsed = ParseInputReplay(reinterpret_cast<const char*>(data), size, replay, error);
    Check(parsed == error.empty());
    if (!parsed)
    {
        Check(replay.events.empty());
        Check(error.compare(0, 5, "line ") == 0);
        return 0;
    }
    CheckRules(replay);

    const std::string written = WriteInputReplay(replay);
    InputReplay again;
    Check(ParseInputReplay(written.data(), written.size(), again, error));
    Check(SameEvents(replay, again));
    // Comparing text also covers what == cannot see, such as 0.0 against -0.0.
    Check(WriteInputReplay(again) == written);
    return 0;
}
