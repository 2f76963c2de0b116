/*
 * Holds the sampling defaults and the anisotropy limits shared by all textures, and combines both
 * into the parameters Apply sends to the device.
 */
#include "Runtime/Graphics/TextureSettings.h"

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bounds the quality settings put on every texture's own anisotropy.
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
} // namespace

void TextureSettings::Reset()
{
    m_FilterMode = kTexFilterBilinear;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = kTexWrapRepeat;
}

void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (gUserMinAniso < 1)
        ErrorString("gUserMinAniso < 1");
    if (gUserMaxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

int TextureSettings::GetUserMinAniso()
{
    return gUserMinAniso;
}

int TextureSettings::GetUserMaxAniso()
{
    return gUserMaxAniso;
}

int TextureSettings::GetEffectiveAniso(bool noAniso) const
{
    if (noAniso || m_FilterMode == kTexFilterNearest)
        return 1;
    int aniso = m_Aniso;
    // The upper limit is tested last and so wins if the two cross. An own value of 1 becomes 4
    // under limits 4 and 16, but 2 under limits 8 and 2.
    if (aniso < gUserMinAniso)
        aniso = gUserMinAniso;
    if (aniso > gUserMaxAniso)
        aniso = gUserMaxAniso;
    return aniso;
}

void TextureSettings::Apply(int textureID, TextureDimension dimension, bool hasMipMap, bool noAniso) const
{
    GfxDevice* device = GetGfxDevicePtr();
    // Settings for a name the device has not created are dropped, not queued, so they must be
    // applied again after the upload.
    if (device == nullptr || !device->IsTextureCreated(textureID))
        return;
    device->SetTextureParams(textureID, dimension, static_cast<TextureFilterMode>(m_FilterMode),
                             static_cast<TextureWrapMode>(m_WrapMode), GetEffectiveAniso(noAniso), hasMipMap);
}
