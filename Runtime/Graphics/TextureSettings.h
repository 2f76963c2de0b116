#pragma once

#include "Runtime/GfxDevice/opengles/GfxDeviceTypes.h"
#include "Runtime/Serialize/SerializeUtility.h"

// Filtering and wrapping of one texture, stored with every texture asset as
// "GLTextureSettings". The mip bias is stored here but reaches the device
// through the texture stages (Texture::NotifyMipBiasChanged), not Apply.
struct TextureSettings
{
    DECLARE_SERIALIZE_NO_PPTR(GLTextureSettings)

    TextureSettings() { Reset(); }

    int m_FilterMode; // TextureFilterMode
    int m_Aniso;
    float m_MipBias;
    int m_WrapMode; // TextureWrapMode: 0 repeat, 1 clamp

    void Reset();

    // Sends filter, wrap and the effective anisotropy to the device for the GL
    // texture `textureID`; nothing when the device does not know that name.
    // The per-texture anisotropy is bounded by the user limits below, and is 1
    // for point filtering or when `noAniso` is set.
    void Apply(int textureID, TextureDimension dimension, bool hasMipMap, bool noAniso) const;

    // The anisotropy bounds chosen by the quality settings (Texture::SetAnisoLimit).
    // Values outside 1..16 are logged but stored as given.
    static void SetAnisoLimits(int minimum, int maximum);
    static int GetUserMinAniso();
    static int GetUserMaxAniso();
    // The anisotropy Apply would send for these settings (exposed for tests and
    // for the cube/volume uploads, which apply settings themselves).
    int GetEffectiveAniso(bool noAniso) const;
};

template<class TransferFunction>
void TextureSettings::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_FilterMode);
    TRANSFER(m_Aniso);
    TRANSFER(m_MipBias);
    TRANSFER(m_WrapMode);
}
