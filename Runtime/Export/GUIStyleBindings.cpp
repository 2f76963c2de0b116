// Hand-written internal calls of TorvuEngine.GUIStyle and TorvuEngine.GUIClip.

#include "Runtime/Export/Generated/GUIUtility.h"
#include "Runtime/Export/RecordResolvers.h"

#include <cstdint>
#include <string>

#include "Runtime/Export/Reference.h"
#include "Runtime/GUI/GUIClip.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
void DeleteStyle(void* style)
{
    delete static_cast<GUIStyle*>(style);
}

// The record a style row was handed; a cleaned-up style passes zero, which
// raises. Call before anything with a destructor is alive in the row.
GUIStyle& GetStyle(void* target)
{
    if (target == nullptr)
        RaiseNullException();
    return *static_cast<GUIStyle*>(target);
}

// The managed string's own characters, borrowed for the length of the row:
// the runtime keeps an argument of a running internal call where it is.
UTF16String BorrowText(MonoString* text)
{
    if (text == nullptr)
        return UTF16String();
    return UTF16String(mono_string_chars(text), mono_string_length(text));
}

// The instance fields of a managed class that Internal_ApplyToCache reads,
// looked up by name once per class (a domain reload brings a new class).
template<int Count>
struct FieldLookup
{
    MonoClass* klass = nullptr;
    MonoClassField* fields[Count] = {};

    // False, with an error, when the class lacks one of the fields.
    bool Find(MonoObject* object, const char* const (&names)[Count])
    {
        MonoClass* objectClass = mono_object_get_class(object);
        if (objectClass == klass)
            return true;
        for (int i = 0; i < Count; ++i)
        {
            fields[i] = mono_class_get_field_from_name(objectClass, names[i]);
            if (fields[i] == nullptr)
            {
                ErrorString(std::string("GUI style data without the field ") + names[i] + " in " +
                            mono_class_get_name(objectClass));
                klass = nullptr;
                return false;
            }
        }
        klass = objectClass;
        return true;
    }
};

// A managed GUIStyleState: the background's instance ID (0 when there is
// none or it does not resolve) and the text colour. A null state is a new one.
void ReadStyleState(MonoObject* managedState, GUIStyleState& state)
{
    static FieldLookup<2> lookup;
    static const char* const kNames[2] = {"m_Background", "m_TextColor"};
    state = GUIStyleState();
    if (managedState == nullptr || !lookup.Find(managedState, kNames))
        return;

    MonoObject* background = nullptr;
    mono_field_get_value(managedState, lookup.fields[0], &background);
    Texture2D* texture = GetOptionalReference<Texture2D>(background);
    state.m_Background = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);
    mono_field_get_value(managedState, lookup.fields[1], &state.m_TextColor);
}

// A managed RectOffset: its four ints. A null offset is all zero.
void ReadRectOffset(MonoObject* managedOffset, RectOffset& offset)
{
    static FieldLookup<4> lookup;
    static const char* const kNames[4] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
    offset = RectOffset();
    if (managedOffset == nullptr || !lookup.Find(managedOffset, kNames))
        return;
    mono_field_get_value(managedOffset, lookup.fields[0], &offset.left);
    mono_field_get_value(managedOffset, lookup.fields[1], &offset.right);
    mono_field_get_value(managedOffset, lookup.fields[2], &offset.top);
    mono_field_get_value(managedOffset, lookup.fields[3], &offset.bottom);
}
} // namespace

// The InputEvent record a managed Event holds right after the object header.
InputEvent& GetInputEvent(MonoObject* managedEvent)
{
    if (managedEvent == nullptr)
        RaiseNullException();
    return *reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(managedEvent) + kManagedRecordFieldOffset);
}

// ---------------------------------------------------------------------------
// TorvuEngine.GUIStyle

void GUIStyle_CUSTOM_Init(MonoObject* self)
{
    if (self == nullptr)
        return;
    GUIStyle* style = new GUIStyle();
    // A second constructor run hands back the record it replaces.
    if (void* previous = ExchangeManagedRecord(self, style))
        QueueMainThreadCleanup(&DeleteStyle, previous);
}

void GUIStyle_CUSTOM_Cleanup(MonoObject* self)
{
    // The script and the finalizer thread may both get here: taking the
    // record out of the field is one atomic step, so only one caller ever
    // gets it, and the main thread deletes it, since a GUI pass there may be
    // drawing with it right now.
    if (self == nullptr)
        return;
    if (void* style = ExchangeManagedRecord(self, nullptr))
        QueueMainThreadCleanup(&DeleteStyle, style);
}

float GUIStyle_CUSTOM_Internal_GetLineHeight(void* target)
{
    return GetStyle(target).GetLineHeight();
}

void GUIStyle_CUSTOM_Internal_ApplyToCache(void* target, MonoObject* font, MonoObject* normal, MonoObject* hover,
                                           MonoObject* active, MonoObject* focused, MonoObject* onNormal,
                                           MonoObject* onHover, MonoObject* onActive, MonoObject* onFocused,
                                           MonoObject* border, MonoObject* padding, MonoObject* margin,
                                           MonoObject* overflow, ScriptingBool wordWrap, int alignment, int clipping,
                                           const Vector2f& contentOffset, int imagePosition, float fixedWidth,
                                           float fixedHeight)
{
    GUIStyle& style = GetStyle(target);
    style.m_Font = PPtr<Font>(font != nullptr ? GetWrapperInstanceID(font) : 0);

    MonoObject* const managedStates[8] = {normal, hover, active, focused, onNormal, onHover, onActive, onFocused};
    GUIStyleState* const states[8] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                      &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    for (int i = 0; i < 8; ++i)
        ReadStyleState(managedStates[i], *states[i]);

    ReadRectOffset(border, style.m_Border);
    ReadRectOffset(padding, style.m_Padding);
    ReadRectOffset(margin, style.m_Margin);
    ReadRectOffset(overflow, style.m_Overflow);

    style.m_WordWrap = wordWrap != 0;
    style.m_Alignment = alignment;
    style.m_Clipping = clipping;
    style.m_ContentOffset = contentOffset;
    style.m_ImagePosition = imagePosition;
    style.m_FixedWidth = fixedWidth;
    style.m_FixedHeight = fixedHeight;
}

void GUIStyle_CUSTOM_Internal_Draw(void* target, const Rectf& position, MonoString* text, MonoObject* image,
                                   ScriptingBool isHover, ScriptingBool isActive, ScriptingBool on,
                                   ScriptingBool hasKeyboardFocus)
{
    GUIStyle& style = GetStyle(target);
    style.Draw(position, BorrowText(text), GetOptionalReference<Texture>(image), isHover != 0, isActive != 0, on != 0,
               hasKeyboardFocus != 0);
}

void GUIStyle_CUSTOM_Internal_DrawWithTextSelection(void* target, const Rectf& position, MonoString* text,
                                                    MonoObject* image, ScriptingBool isHover, ScriptingBool isActive,
                                                    ScriptingBool on, ScriptingBool hasKeyboardFocus, int cursorIndex,
                                                    int selectIndex, const ColorRGBAf& cursorColor,
                                                    const ColorRGBAf& selectionColor)
{
    GUIStyle& style = GetStyle(target);
    style.DrawWithTextSelection(position, BorrowText(text), GetOptionalReference<Texture>(image), isHover != 0,
                                isActive != 0, on != 0, hasKeyboardFocus != 0, cursorIndex, selectIndex, cursorColor,
                                selectionColor);
}

void GUIStyle_CUSTOM_Internal_GetCursorPixelPosition(void* target, const Rectf& position, MonoString* text,
                                                     MonoObject* image, int cursorStringIndex, Vector2f* ret)
{
    GUIStyle& style = GetStyle(target);
    *ret = style.GetCursorPixelPosition(position, BorrowText(text), GetOptionalReference<Texture>(image),
                                        cursorStringIndex);
}

int GUIStyle_CUSTOM_Internal_GetCursorStringIndex(void* target, const Rectf& position, MonoString* text,
                                                  MonoObject* image, const Vector2f& cursorPixelPosition)
{
    GUIStyle& style = GetStyle(target);
    return style.GetCursorStringIndex(position, BorrowText(text), GetOptionalReference<Texture>(image),
                                      cursorPixelPosition);
}

void GUIStyle_CUSTOM_Internal_CalcSize(void* target, MonoString* text, MonoObject* image, Vector2f* ret)
{
    GUIStyle& style = GetStyle(target);
    *ret = style.CalcSize(BorrowText(text), GetOptionalReference<Texture>(image));
}

float GUIStyle_CUSTOM_Internal_CalcHeight(void* target, MonoString* text, MonoObject* image, float width)
{
    GUIStyle& style = GetStyle(target);
    return style.CalcHeight(BorrowText(text), GetOptionalReference<Texture>(image), width);
}

void GUIStyle_CUSTOM_Internal_CalcMinMaxWidth(void* target, MonoString* text, MonoObject* image, float* minWidth,
                                              float* maxWidth)
{
    GUIStyle& style = GetStyle(target);
    style.CalcMinMaxWidth(BorrowText(text), GetOptionalReference<Texture>(image), minWidth, maxWidth);
}

// ---------------------------------------------------------------------------
// TorvuEngine.GUIClip
