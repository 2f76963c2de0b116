#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture2D;

// One lightmap of the level.
struct LightmapData
{
    DECLARE_SERIALIZE(LightmapData)

    PPtr<Texture2D> m_Lightmap; // "m_Lightmap"
};

// The loaded level's lightmaps. Renderers keep an index into the list; the
// render queue turns it into a texture name through a lookup built from the
// list whenever the list loads or is replaced, so drawing never resolves a
// reference.
class LightmapSettings : public LevelGameManager
{
    REGISTER_DERIVED_CLASS(LightmapSettings, LevelGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // The renderers' index for "no lightmap".
    enum
    {
        kNoLightmapIndex = 255
    };

    explicit LightmapSettings(ObjectCreationMode mode);
    virtual ~LightmapSettings();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    const std::vector<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list by a copy and rebuilds the lookup.
    void SetLightmaps(const std::vector<LightmapData>& lightmaps);
    // Resolves every entry again: its texture's instance ID (the name the
    // device binds it by), or 0 when the reference is empty or unresolved.
    void Rebuild();

    // The lookup as the render queue reads it.
    uint32_t GetLightmapCount() const { return static_cast<uint32_t>(m_TextureNames.size()); }
    const int32_t* GetLightmapTextureNames() const { return m_TextureNames.data(); }
    // The texture name for a renderer's lightmap index: 0 for none (index
    // kNoLightmapIndex, whatever the list's length), for an index outside the
    // list and for a missing lightmap.
    int GetLightmapTextureName(int lightmapIndex) const;

private:
    std::vector<LightmapData> m_Lightmaps; // "m_Lightmaps"
    std::vector<int32_t> m_TextureNames;
};

// The manager in slot 25 (declared in ManagerContext.h); null when the level
// has none.
LightmapSettings* GetLightmapSettings();
