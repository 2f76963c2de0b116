// Hand-written internal calls of TorvuEngine.Cubemap.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoWrapper.h"

void Cubemap_CUSTOM_Internal_Create(MonoObject* mono, int size, int format, ScriptingBool mipmap)
{
    // Unlike Texture2D, compressed faces are accepted: they can only be
    // filled by packing or loading, never by SetPixel.
    Cubemap* cubemap = static_cast<Cubemap*>(Object::Produce(ClassID(Cubemap)));
    if (!cubemap->InitTexture(size, size, format, mipmap != 0 ? Texture2D::kMipmapMask : 0, 6))
    {
        DestroyObject(cubemap);
        RaiseMonoException("Failed to create texture because of invalid parameters.");
    }
    LockObjectCreation();
    if (mono != nullptr)
        SetWrappedPtr(mono, cubemap);
    UnlockObjectCreation();
}

void Cubemap_CUSTOM_Apply(Reference<Cubemap> self, ScriptingBool updateMipmaps)
{
    Cubemap* cubemap = self.GetReference();
    if (updateMipmaps != 0)
        cubemap->UpdateImageData();
    else
        cubemap->UpdateImageDataDontTouchMipmap();
}
