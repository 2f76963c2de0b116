// Hand-written internal calls of TorvuEngine.Font.

#include "Runtime/Export/Generated/Graphics.h"

#include <cstdint>

#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/Font.h"

// Fonts know 8-bit codes: the character's low byte, read as a signed byte
// (codes 128 to 255 arrive as -128 to -1).
ScriptingBoolResult Font_CUSTOM_HasCharacter(Reference<Font> self, uint16_t c)
{
    Font* font = self.GetReference();
    return font->HasCharacter(static_cast<int8_t>(c & 0xFF)) ? 1 : 0;
}
