/*
 * Turns the six images of a Texture2D into the faces of a cube map. InitTexture checks the size
 * and lets the base class set up the storage; UploadTexture later hands all the faces to the
 * device together. Pixel data, settings and serialized fields are the base class's own.
 */
#include "Runtime/Graphics/Cubemap.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Utilities/LogAssert.h"

Cubemap::Cubemap(ObjectCreationMode mode)
    : Texture2D(mode)
{
}

Cubemap::~Cubemap()
{
}

bool Cubemap::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (width != height)
    {
        ErrorStringObject("Cubemap faces must be square", this);
        return false;
    }
    // Comes after the size checks, so a refused size does not mark the object dirty.
    SetDirty();
    if (!Texture2D::InitTexture(width, width, format, flags, 6))
        return false;
    // Stored with the texture, so the file says what kind it holds.
    m_TextureDimension = kTexDimCUBE;
    return true;
}

// Ignores both parameters, as the whole cube goes up in one call.
void Cubemap::UploadTexture(int image, bool unused)
{
    if (!gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps])
        return;
    if (GetGLWidth() != GetGLHeight() || m_ImageCount != 6)
        ErrorStringObject("GetGLWidth() != GetGLHeight() || m_ImageCount != 6", this);
    EnsureTextureRepresentations();
    GfxDevice* device = GetGfxDevicePtr();
    // Without a device or pixel data only the upload is skipped; the clamp below is still applied.
    if (device != nullptr && m_TexRepresentation.data != nullptr)
    {
        const int mipCount = m_MipMap ? CalculateMipMapCount3D(GetGLWidth(), GetGLHeight(), 1) : 1;
        device->UploadTextureCube(GetTextureID(), m_TexRepresentation.data, GetGLWidth(), m_TexRepresentation.format,
                                  mipCount);
    }
    // Filtering across a face edge must not wrap to the opposite side of the face.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    ApplySettings();
}

template<class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(Cubemap, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Cubemap)
