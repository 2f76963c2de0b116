// Hand-written internal calls of TorvuEngine.GUI, GUIUtility and GUISettings,
// and the process-wide copy buffer behind GUIUtility.systemCopyBuffer.

#include "Runtime/Export/Generated/GUI.h"
#include "Runtime/Export/Generated/GUIUtility.h"

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kBuiltinGameSkin = "GameSkin/GameSkin.guiskin";

// UTF-8, written only by SetCopyBuffer, so always whole and valid.
std::string gCopyPasteBuffer;

void AppendUTF8(std::string& out, std::uint32_t codePoint)
{
    if (codePoint < 0x80)
    {
        out += static_cast<char>(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

// Every code unit converted, NULs included; a surrogate without its partner
// becomes U+FFFD, so pasted text never loses what follows a broken pair (the
// runtime's own conversion gives up on the whole string there).
std::string ManagedStringToUTF8(MonoString* string)
{
    std::string out;
    if (string == nullptr)
        return out;
    const std::uint16_t* units = mono_string_chars(string);
    const int length = mono_string_length(string);
    out.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i)
    {
        const std::uint32_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            AppendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            AppendUTF8(out, 0xFFFD);
        }
        else
        {
            AppendUTF8(out, unit);
        }
    }
    return out;
}

void SetCopyBuffer(const std::string& text)
{
    gCopyPasteBuffer = text;
}

std::string GetCopyBuffer()
{
    return gCopyPasteBuffer;
}

// ---------------------------------------------------------------------------
// TorvuEngine.GUI

void GUI_CUSTOM_Internal_UpdateColors(const ColorRGBAf& color, const ColorRGBAf& backgroundColor,
                                      const ColorRGBAf& contentColor)
{
    GUIStyle::SetColor(color);
    GUIStyle::SetBackgroundColor(backgroundColor);
    GUIStyle::SetContentColor(contentColor);
}

// ---------------------------------------------------------------------------
// TorvuEngine.GUIUtility

// The player ships the game skin only; the type is the skin class the managed
// side expects, which the loaded script object already is.
MonoObject* GUIUtility_CUSTOM_Internal_LoadSkin(int skinMode, MonoReflectionType* /*type*/)
{
    if (skinMode != 0)
    {
        WarningString("Asked for builtin editor skin in a player - This should NEVER happen");
        return nullptr;
    }
    Object* skin = GetBuiltinResourceManager().GetResource(ClassID(MonoBehaviour), kBuiltinGameSkin, 0);
    return skin != nullptr ? ObjectToMonoObjectImpl(skin) : nullptr;
}

// ---------------------------------------------------------------------------
// TorvuEngine.GUISettings
