// Hand-written internal calls of TorvuEngine.Gizmos and TorvuEngine.Event.
// The player draws no gizmos and keeps no gizmo state: the drawing calls do
// nothing (their engine-object arguments are never resolved), the colour
// reads white and the matrix the identity.

#include "Runtime/Export/Generated/Handles.h"

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"

// Gizmos

void Gizmos_CUSTOM_DrawLine(const Vector3f&, const Vector3f&)
{
}

void Gizmos_CUSTOM_DrawWireSphere(const Vector3f&, float)
{
}

void Gizmos_CUSTOM_DrawSphere(const Vector3f&, float)
{
}

void Gizmos_CUSTOM_DrawWireCube(const Vector3f&, const Vector3f&)
{
}

void Gizmos_CUSTOM_DrawCube(const Vector3f&, const Vector3f&)
{
}

void Gizmos_CUSTOM_DrawIcon(const Vector3f&, MonoString*)
{
}

void Gizmos_CUSTOM_DrawGUITexture(const Rectf&, MonoObject*, int, int, int, int, MonoObject*)
{
}

void Gizmos_CUSTOM_DrawFrustum(const Vector3f&, float, float, float, float)
{
}

ColorRGBAf Gizmos_Get_Custom_PropColor()
{
    return ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
}

void Gizmos_Set_Custom_PropColor(ColorRGBAf)
{
}

Matrix4x4f Gizmos_Get_Custom_PropMatrix()
{
    return Matrix4x4f::identity;
}

void Gizmos_Set_Custom_PropMatrix(Matrix4x4f)
{
}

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
