#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Serialize/SerializeUtility.h"

class AnimationState;

// A timed call of a script method by name, stored in a clip in ascending
// time. Scripts also own records of their own (TorvuEngine.AnimationEvent).
struct AnimationEvent
{
    DECLARE_SERIALIZE_NO_PPTR(AnimationEvent)

    float time = 0.0F;               // "time": seconds in clip time
    std::string functionName;        // "functionName": the script method
    std::string data;                // "data": its string argument
    std::int32_t messageOptions = 0; // "messageOptions"
    // The state that fired the event, set only while it is being delivered.
    AnimationState* stateSender = nullptr;
};

template<class TransferFunction>
void AnimationEvent::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(time, "time");
    transfer.Transfer(functionName, "functionName");
    transfer.Transfer(data, "data");
    transfer.Transfer(messageOptions, "messageOptions");
}
