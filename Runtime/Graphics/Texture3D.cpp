/*
 * Builds a volume texture on Texture2D's image storage by passing the depth on as the image count,
 * so that each slice is one image and UploadTexture can send the whole volume in one device call.
 */
#include "Runtime/Graphics/Texture3D.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

Texture3D::Texture3D(ObjectCreationMode mode)
    : Texture2D(mode)
{
}

Texture3D::~Texture3D()
{
}

bool Texture3D::InitTexture(int width, int height, int format, int flags, int depth)
{
    // Tested before the base class runs, because that call discards the old pixels and a refused
    // size must leave them alone.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (!Texture2D::InitTexture(width, height, format, flags, depth))
        return false;
    m_TextureDimension = kTexDim3D;
    return true;
}

void Texture3D::UploadTexture(int image, bool unused)
{
    EnsureTextureRepresentations();
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && m_TexRepresentation.data != nullptr)
    {
        // The slice count goes into the level count along with both sides; without mip maps only
        // level 0 is sent.
        const int mipCount = m_MipMap ? CalculateMipMapCount3D(GetGLWidth(), GetGLHeight(), m_ImageCount) : 1;
        device->UploadTexture3D(GetTextureID(), m_TexRepresentation.data, GetGLWidth(), GetGLHeight(), m_ImageCount,
                                m_TexRepresentation.format, mipCount);
    }
    ApplySettings();
}

template<class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(Texture3D, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Texture3D)
