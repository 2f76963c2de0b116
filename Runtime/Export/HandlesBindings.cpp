// Hand-written internal calls of TorvuEngine.Gizmos and TorvuEngine.Event.
// The player draws no gizmos and keeps no gizmo state: the drawing calls do
// nothing (their engine-object arguments are never resolved), the colour
// reads white and the matrix the identity.

#include "Runtime/Export/Generated/Handles.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"

// Gizmos

// Event

namespace
{
// A managed Event's instance data, right after the object header, is one
// InputEvent record (Managed/TorvuEngine/Event.cs mirrors its fields).
InputEvent& RecordOf(MonoObject* event)
{
    return *reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(event) + sizeof(MonoObject));
}
} // namespace

// The managed side hands over only the text pointer of an event's own record;
// null and text that is not valid UTF-8 give the empty string.
MonoString* Event_CUSTOM_ConvertCStringToString(void* cstring)
{
    return MonoStringNew(static_cast<const char*>(cstring));
}

// The destination's record becomes a copy of the source's, with a text of its
// own. Nothing is raised: a missing event leaves everything as it is.
void Event_CUSTOM_CopyInternal(MonoObject* source, MonoObject* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    RecordOf(destination) = RecordOf(source);
}
