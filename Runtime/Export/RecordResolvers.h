#pragma once

// The native records behind managed wrappers that are no engine objects, for
// the rows the bindings generator writes (a class table's 'resolver' line).
// Each raises NullReferenceException when the wrapper holds no record.

#include "Runtime/Export/ScriptingTypes.h"
#include "Runtime/Math/AnimationCurve.h"

class AnimationState;
struct AnimationEvent;
class WWW;
struct InputEvent;

// TorvuEngine.AnimationState: the reference-counted state, null or released raises.
AnimationState& GetStateThrow(MonoObject* self);
// TorvuEngine.AnimationEvent: the event, held or owned by the wrapper; none raises.
AnimationEvent& GetEvent(MonoObject* self);
// TorvuEngine.AnimationCurve: the curve, a cleaned-up one raises.
AnimationCurve& GetCurve(MonoObject* self);
// TorvuEngine.Event: the input event held inline in the managed object.
InputEvent& GetInputEvent(MonoObject* managedEvent);
// TorvuEngine.WWW: the download, a disposed one raises.
WWW& GetWWWThrow(MonoObject* self);
