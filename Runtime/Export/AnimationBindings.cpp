// Hand-written internal calls of TorvuEngine.AnimationClip and
// TorvuEngine.AnimationEvent, and the delivery of animation events to scripts.

#include "Runtime/Export/Generated/Animations.h"

#include <atomic>
#include <cstddef>

#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/AnimationEventDelivery.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Connects managed animation events and clips to their native records. A managed event holds a
// record pointer and a flag: an event constructed by a script owns its record, while one sent
// during playback borrows the engine's record for a single message. Property getters go through
// GetEvent, which accepts both kinds, and setters go through GetOwnedEvent, which refuses borrowed
// ones. InstallAnimationEventDelivery registers the service whose FireEvent leads to
// FireAnimationEvent. The clip's SetCurve and AddEvent resolve the native clip before they look at
// their other arguments.
const char* const kEventOutOfScope = "Animation Event is out of scope";
const char* const kLentEventIsReadOnly =
    "AnimationEvents sent by an Animation Event callback may not modify the AnimationEvent data";

// Field 2 of a managed TorvuEngine.AnimationEvent, right after the record
// pointer: 1 when the managed event owns its record, 0 when it is lent.
std::int32_t& EventSourceField(MonoObject* self)
{
    // The flag is found by layout alone: with 8-byte pointers and a record field at offset 16, it
    // sits at 16 + 8 = 24. Reordering the managed fields would make this touch some other field.
    return *reinterpret_cast<std::int32_t*>(reinterpret_cast<char*>(self) + kManagedRecordFieldOffset + sizeof(void*));
}

AnimationEvent& GetEvent(MonoObject* self)
{
    // A null event and one whose record field has been emptied end in the same exception. A lent
    // event reaches that state once FireAnimationEvent has detached it.
    AnimationEvent* event = self != nullptr ? static_cast<AnimationEvent*>(LoadManagedRecord(self)) : nullptr;
    if (event == nullptr)
        RaiseNullException(kEventOutOfScope);
    return *event;
}

// The record of an event the script owns, for changing it.
AnimationEvent& GetOwnedEvent(MonoObject* self)
{
    // A null self skips the flag, which could not be read, and is left for GetEvent to raise on.
    // Because the flag is tested first, a lent event kept after its message still reports
    // read-only when written, but out of scope when read.
    if (self != nullptr && EventSourceField(self) != 1)
        RaiseMonoException(kLentEventIsReadOnly);
    return GetEvent(self);
}

// Lends the record to a managed event for the one message: the event reads
// the record in place and refuses changes (field 2 is 0), and is detached
// afterwards so that a script keeping it reads nothing stale.
void FireAnimationEvent(AnimationEvent& event, AnimationState& state, Torvu::Component& owner)
{
    MonoManager* manager = GetMonoManagerPtr();
    Torvu::GameObject* go = owner.GetGameObjectPtr();
    if (manager == nullptr || go == nullptr)
        return;
    MonoClass* klass = manager->GetCommonClasses().animationEvent;
    if (klass == nullptr)
        return;
    // Held by this frame while the message runs (the collector scans native
    // stacks conservatively).
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    if (managed == nullptr)
        return;
    // mono_object_new runs no constructor, so the event has not been given a record of its own.
    // The 0 goes in before the record does, and it keeps AnimationEvent_CUSTOM_Destroy from
    // deleting the engine's record when the event is finalized.
    EventSourceField(managed) = 0;
    event.stateSender = &state;
    ExchangeManagedRecord(managed, &event);
    SendMonoMessage(*go, event.functionName.c_str(), managed);
    event.stateSender = nullptr;
    // The pointer handed back is dropped rather than deleted, since the record was only borrowed.
    ExchangeManagedRecord(managed, nullptr);
}

// Holds no state, so one instance can serve every animated component.
class ScriptAnimationEventDelivery final : public AnimationEventDelivery
{
public:
    void FireEvent(AnimationEvent& event, AnimationState& state, Torvu::Component& owner) override
    {
        FireAnimationEvent(event, state, owner);
    }
};
} // namespace

void InstallAnimationEventDelivery()
{
    // Static because the service is installed by address: the object has to outlive this call.
    static ScriptAnimationEventDelivery delivery;
    InstallService<AnimationEventDelivery>(&delivery);
}

void AnimationEvent_CUSTOM_AnimationEvent(MonoObject* self)
{
    if (self == nullptr)
        return;
    EventSourceField(self) = 1;
    // The record that was in the field before is deleted, so a second constructor run on the same
    // event does not leak the first record.
    if (void* previous = ExchangeManagedRecord(self, new AnimationEvent()))
        delete static_cast<AnimationEvent*>(previous);
}

void AnimationEvent_CUSTOM_Destroy(MonoObject* self)
{
    // Only an owned record is deleted, and only by the one caller (the
    // finalizer or any other) that takes it out of the field.
    if (self == nullptr || EventSourceField(self) != 1)
        return;
    if (void* event = ExchangeManagedRecord(self, nullptr))
        delete static_cast<AnimationEvent*>(event);
}

float AnimationEvent_Get_Custom_PropTime(MonoObject* self)
{
    return GetEvent(self).time;
}

void AnimationEvent_Set_Custom_PropTime(MonoObject* self, float value)
{
    GetOwnedEvent(self).time = value;
}

MonoString* AnimationEvent_Get_Custom_PropFunctionName(MonoObject* self)
{
    return MonoStringNew(GetEvent(self).functionName);
}

void AnimationEvent_Set_Custom_PropFunctionName(MonoObject* self, MonoString* value)
{
    // Resolved in a statement of its own, so that a raise comes before MonoStringToCpp has built a
    // string: raising skips C++ destructors, and the string's memory would be lost.
    AnimationEvent& event = GetOwnedEvent(self);
    event.functionName = MonoStringToCpp(value);
}

MonoString* AnimationEvent_Get_Custom_PropData(MonoObject* self)
{
    return MonoStringNew(GetEvent(self).data);
}

void AnimationEvent_Set_Custom_PropData(MonoObject* self, MonoString* value)
{
    AnimationEvent& event = GetOwnedEvent(self);
    event.data = MonoStringToCpp(value);
}

int AnimationEvent_Get_Custom_PropMessageOptions(MonoObject* self)
{
    return GetEvent(self).messageOptions;
}

void AnimationEvent_Set_Custom_PropMessageOptions(MonoObject* self, int value)
{
    GetOwnedEvent(self).messageOptions = value;
}

MonoObject* AnimationEvent_Get_Custom_PropAnimationState(MonoObject* self)
{
    // FireAnimationEvent sets the sender just for the length of its message. Without a sender the
    // property reads as null instead of raising.
    AnimationState* state = GetEvent(self).stateSender;
    if (state == nullptr)
        return nullptr;
    return RefCountedToMonoObjectImpl(state, GetMonoManagerPtr()->GetCommonClasses().animationState);
}

void AnimationClip_CUSTOM_AnimationClip(MonoObject* self)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The lock covers only the linking of wrapper and clip; the clip is produced and awakened
    // before it is taken.
    LockObjectCreation();
    if (self != nullptr)
        SetWrappedPtr(self, clip);
    UnlockObjectCreation();
}

float AnimationClip_Get_Custom_PropLength(Reference<AnimationClip> self)
{
    // The second value of the range alone: a range of (0.5, 2) gives 2, not 1.5.
    return self.GetReference()->GetRange().second;
}

void AnimationClip_CUSTOM_SetCurve(Reference<AnimationClip> self, MonoString* relativePath, MonoReflectionType* type,
                                   MonoString* propertyName, MonoObject* curve)
{
    AnimationClip* clip = self.GetReference();
    if (type == nullptr)
        RaiseNullException();
    MonoClass* klass = mono_reflection_type_get_class(type);
    const int classID = GetClassIDFromMonoClass(klass);
    MonoScript* script = nullptr;
    // The class ID of MonoBehaviour does not tell one script class from another, so the script
    // itself is looked up too. For other classes script stays null. An unknown script class is
    // logged and leaves the clip unchanged.
    if (classID == ClassID(MonoBehaviour))
    {
        script = GetMonoManagerPtr()->FindRuntimeScript(klass);
        if (script == nullptr)
        {
            ErrorString("The script class couldn't be found");
            return;
        }
    }
    // SetCurve receives null both for a null argument and for a managed curve whose record has
    // already been cleaned up.
    const AnimationCurve* native = curve != nullptr ? static_cast<AnimationCurve*>(LoadManagedRecord(curve)) : nullptr;
    clip->SetCurve(MonoStringToCpp(relativePath), classID, script, MonoStringToCpp(propertyName), native);
}

void AnimationClip_CUSTOM_AddEvent(Reference<AnimationClip> self, MonoObject* evt)
{
    AnimationClip* clip = self.GetReference();
    if (evt == nullptr)
        RaiseNullException();
    // GetEvent rather than GetOwnedEvent: an event lent for the current message can be added as
    // well as an owned one, while one kept past its message raises.
    clip->AddEvent(GetEvent(evt));
}
