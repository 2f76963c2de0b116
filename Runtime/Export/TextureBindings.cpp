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

int Texture_Get_Custom_PropMasterTextureLimit()
{
    return Texture::GetMasterTextureLimit();
}

void Texture_Set_Custom_PropMasterTextureLimit(int value)
{
    Texture::SetMasterTextureLimit(value);
}

int Texture_Get_Custom_PropAnisotropicFiltering()
{
    return Texture::GetAnisoLimit();
}

void Texture_Set_Custom_PropAnisotropicFiltering(int value)
{
    Texture::SetAnisoLimit(value);
}
