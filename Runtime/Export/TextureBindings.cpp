// Hand-written internal calls of TorvuEngine.Texture.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Graphics/Texture.h"

int Texture_CUSTOM_Internal_GetWidth(Reference<Texture> mono)
{
    return mono.GetReference()->GetDataWidth();
}

int Texture_CUSTOM_Internal_GetHeight(Reference<Texture> mono)
{
    return mono.GetReference()->GetDataHeight();
}
