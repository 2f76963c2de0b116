/*
 * Turns the lightmap index a renderer stores into a texture's instance ID. The list m_Lightmaps is
 * the source, and m_TextureNames is derived from it position by position. Loading and SetLightmaps
 * both end in Rebuild, and GetLightmapTextureName only reads the result.
 */
#include "Runtime/Camera/LightmapSettings.h"

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/Texture2D.h"

LightmapSettings* GetLightmapSettings()
{
    return static_cast<LightmapSettings*>(GetManagerFromContext(ManagerContext::kLightmapSettings));
}

template<class TransferFunction>
void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Lightmap, "m_Lightmap");
}

LightmapSettings::LightmapSettings(ObjectCreationMode mode)
    : Super(mode)
{
}

LightmapSettings::~LightmapSettings()
{
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The lookup is not transferred, so it has to be derived here from the list that was.
    Rebuild();
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    SetDirty();
    Rebuild();
}

void LightmapSettings::Rebuild()
{
    // Starting from zeros keeps positions aligned: with textures at 0 and 2 only, the result is an
    // ID, 0, an ID.
    std::vector<int32_t> names(m_Lightmaps.size(), 0);
    for (size_t i = 0; i < m_Lightmaps.size(); i++)
    {
        // Resolving loads the texture when it is not in memory yet.
        if (Texture2D* texture = m_Lightmaps[i].m_Lightmap)
            names[i] = texture->GetInstanceID();
    }
    m_TextureNames.swap(names);
}

int LightmapSettings::GetLightmapTextureName(int lightmapIndex) const
{
    // Renderers store "none" as 255. A level with more lightmaps than that
    // must still draw such renderers without one, so 255 is never an entry.
    if (lightmapIndex < 0 || lightmapIndex >= kNoLightmapIndex)
        return 0;
    // The index is 0 to 254 here, so the cast cannot wrap a negative value. With three lightmaps,
    // 2 is read and 3 gives 0.
    if (static_cast<size_t>(lightmapIndex) >= m_TextureNames.size())
        return 0;
    return m_TextureNames[static_cast<size_t>(lightmapIndex)];
}

template<class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
}

IMPLEMENT_CLASS(LightmapSettings, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(LightmapSettings)
