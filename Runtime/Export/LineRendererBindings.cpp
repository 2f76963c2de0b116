// Hand-written internal calls of TorvuEngine.LineRenderer.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Effects/LineRenderer.h"

void LineRenderer_SetColors(Reference<LineRenderer> self, const ColorRGBAf& start, const ColorRGBAf& end)
{
    self.GetReference()->SetColors(ColorRGBA32(start), ColorRGBA32(end));
}
