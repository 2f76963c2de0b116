// Hand-written internal calls of TorvuEngine.SystemInfo: the graphics
// device's facts, from its capabilities.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Mono/MonoStrings.h"

namespace
{
} // namespace

// Whether render textures can be used: the device supports them and they are
// switched on.
bool RenderTexturesEnabled()
{
    return RenderTexture::IsEnabled();
}

// Whole megabytes; the capabilities hold a small positive figure.
int SystemInfo_Get_Custom_PropGraphicsMemorySize()
{
    const float megabytes = gGraphicsCaps.graphicsMemoryMB;
    return megabytes > 0.0F && megabytes < 2147483647.0F ? static_cast<int>(megabytes) : 0;
}

ScriptingBoolResult SystemInfo_Get_Custom_PropSupportsShadows()
{
    return RenderTexturesEnabled() && gGraphicsCaps.canRenderShadows &&
                   gGraphicsCaps.SupportsRenderTextureFormat(GraphicsCaps::kSupportRenderTextureDepth)
               ? 1
               : 0;
}

ScriptingBoolResult SystemInfo_Get_Custom_PropSupportsImageEffects()
{
    return RenderTexturesEnabled() && gGraphicsCaps.SupportsRenderTextureFormat(GraphicsCaps::kSupportImageEffects) &&
                   gGraphicsCaps.SupportsRenderTextureFormat(GraphicsCaps::kSupportRectangleTextures)
               ? 1
               : 0;
}

ScriptingBoolResult SystemInfo_CUSTOM_SupportsRenderTextureFormat(int format)
{
    return RenderTexturesEnabled() && gGraphicsCaps.SupportsRenderTextureFormat(format) ? 1 : 0;
}
