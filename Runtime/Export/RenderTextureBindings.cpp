// Hand-written internal calls of TorvuEngine.RenderTexture.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Export/Reference.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Export/ScriptingPropertyName.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Mono/MonoWrapper.h"

namespace
{
// Reading depth back gives the stored format's size, not the number a script asked for: a request
// for 1 bit is kept as kDepthFormat16 and reads as 16, and one for 32 is kept as kDepthFormat24
// and reads as 24.
int DepthFormatToBits(int format)
{
    switch (format)
    {
    case kDepthFormat16: return 16;
    case kDepthFormat24: return 24;
    default: return 0;
    }
}
} // namespace

// Scripts speak of depth in bits: none, up to 16, more.
int DepthBitsToFormat(int bits)
{
    if (bits <= 0)
        return kDepthFormatNone;
    if (bits <= 16)
        return kDepthFormat16;
    return kDepthFormat24;
}

void RenderTexture_CUSTOM_Internal_CreateRenderTexture(MonoObject* rt)
{
    // The script has already made its managed object, so the native half is produced here and then
    // tied to that object, not to a new wrapper.
    RenderTexture* texture = static_cast<RenderTexture*>(Object::Produce(ClassID(RenderTexture)));
    LockObjectCreation();
    if (rt != nullptr)
        SetWrappedPtr(rt, texture);
    UnlockObjectCreation();
}

int RenderTexture_Get_Custom_PropDepth(Reference<RenderTexture> self)
{
    return DepthFormatToBits(self.GetReference()->GetDepthFormat());
}

void RenderTexture_CUSTOM_SetBorderColor(Reference<RenderTexture> self, const ColorRGBAf& color)
{
    // The reference is resolved before the device is looked up, so a null self raises even when
    // there is no device; a live one without a device is left alone.
    RenderTexture* texture = self.GetReference();
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetTextureBorder(texture->GetTextureID(), texture->GetDimension(), color.GetPtr());
}

void RenderTexture_CUSTOM_Internal_GetTexelOffset(Reference<RenderTexture> self, Vector2f* output)
{
    RenderTexture* texture = self.GetReference();
    const GfxDevice* device = GetGfxDevicePtr();
    // Half of one texel on each axis: a texel size of 1/256 gives 1/512. Other devices, and having
    // none, give zero.
    if (device != nullptr && device->GetUsesHalfTexelOffset())
        *output = Vector2f(texture->GetTexelSizeX() * 0.5F, texture->GetTexelSizeY() * 0.5F);
    else
        *output = Vector2f(0.0F, 0.0F);
}

MonoObject* RenderTexture_CUSTOM_GetTemporary(int width, int height, int depthBuffer, int format)
{
    // The depth argument is in bits, while the buffer manager takes a format: 16 becomes
    // kDepthFormat16 and 17 already becomes kDepthFormat24.
    RenderTexture* texture =
        RenderBufferManager::GetTempBuffer(width, height, DepthBitsToFormat(depthBuffer), format, false, false);
    return ObjectToMonoObjectImpl(texture);
}
