/*
 * Restricts Texture2D to power-of-two sizes for rectangle textures, and forces clamp wrapping each
 * time the pixels are uploaded.
 */
#include "Runtime/Graphics/TextureRect.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

TextureRect::TextureRect(ObjectCreationMode mode)
    : Texture2D(mode)
{
}

TextureRect::~TextureRect()
{
}

bool TextureRect::InitTexture(int width, int height, int format, int flags, int imageCount)
{
    // Comes before the base call, which discards the old pixels, so a refused size changes
    // nothing.
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))
    {
        ErrorStringObject("Texture has non-power of two size", this);
        return false;
    }
    if (!Texture2D::InitTexture(width, height, format, flags, imageCount))
        return false;
    m_TextureDimension = kTexDimRect;
    return true;
}

void TextureRect::UploadTexture(int image, bool unused)
{
    // A loaded texture may have put off making its device copies; without this the data pointer
    // tested below could still be null.
    EnsureTextureRepresentations();
    GfxDevice* device = GetGfxDevicePtr();
    if (device != nullptr && m_TexRepresentation.data != nullptr)
        device->UploadTextureRect(GetTextureID(), m_TexRepresentation.data, GetGLWidth(), GetGLHeight(),
                                  m_TexRepresentation.format);
    // Rectangle textures are addressed in texels and cannot repeat.
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Follows the change of wrap mode so that clamp is what gets applied. The stored setting
    // itself is overwritten, so an earlier repeat is lost.
    ApplySettings();
}

template<class TransferFunction>
void TextureRect::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_CLASS(TextureRect, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(TextureRect)
