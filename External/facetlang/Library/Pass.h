#pragma once

#include <cstdint>
#include <vector>

#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/TextureBinding.h"

namespace Facetlang
{
class Pass;
class TexEnv;
typedef std::vector<Pass*> PassList;
typedef std::vector<TextureBinding> TextureBindings;

// Light modes a pass can ask for with its "LightMode" tag (index = value).
enum PassLightMode
{
    kPassLightModeVertex = 0,
    kPassLightModeVertexOrNone,
    kPassLightModeVertexOnly,
    kPassLightModePixelOnly,
    kPassLightModePixel,
    kPassLightModeVertexOrPixel,
    kPassLightModeVertexAndPixel,
    kPassLightModePixelOrNone,
    kPassLightModeNone,
    kPassLightModeAlways,
    kPassLightModeShadowCaster,
    kPassLightModeShadowCollector,
    kPassLightModeCount
};
extern const char* const kPassLightModeTypeNames[kPassLightModeCount];

// Pass option bits: render options in 0-15, the light mode in 16-23, the
// light texture counts in 24-31 (bit n: n light textures).
enum PassOptionBits
{
    kPassOptionSoftVegetation = 1 << 0,
    kPassOptionLightModeShift = 16,
    kPassOptionLightTexCountShift = 24
};

// One draw of the geometry: a state block plus its texture stages. Passes are
// shared by reference counting between their subshader and the pass
// references other shaders hold.
class Pass : public ShaderState
{
public:
    Pass();
    explicit Pass(const ShaderState& state);
    ~Pass() override;

    void Ref() { m_RefCount++; }
    // Destroys the pass when this was the last reference.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Takes over the stages in order and frees each given object.
    void SetTexEnvs(std::vector<TextureBinding*>& bindings);
    const TextureBindings& GetTexEnvs() const { return m_TexEnvs; }

    // Bits 0-15 render options, 16-23 light mode, 24-31 light texture counts.
    uint32_t GetPassOptions() const { return m_PassOptions; }
    int GetLightMode() const { return (m_PassOptions >> kPassOptionLightModeShift) & 0xFF; }
    int GetLightTexCounts() const { return (m_PassOptions >> kPassOptionLightTexCountShift) & 0xFF; }
    // Reads "LightMode", "RequireOptions" and "LightTexCount" from the tags.
    void SetupPassOptions();

    TextureCombinersHandle GetSetTextures() const { return m_SetTextures; }

    // Channels explicitly bound, or the defaults the state implies, merged
    // into `target`.
    void CollectChannels(ChannelAssigns& target, bool& flag) override;
    // Binds what fixed-function drawing of this state reads.
    virtual void BuildDefaultChannels();
    // Sets up the device for one draw: state, then texture stages. Makes the
    // pass currentPass.
    virtual bool ApplyPass();
    // Keeps the device's texture set-up for ApplyPass; false when the device
    // cannot run the state or the stages.
    virtual bool IsPassSupported();

    virtual bool WantsVisibilityEvents() { return false; }
    virtual void BecameVisible() {}
    virtual void BecameInvisible() {}
    // Fills `result` with the passes this one stands for; false when it
    // stands for itself.
    virtual bool ResolveUsePasses(PassList& result)
    {
        (void)result;
        return false;
    }
    // Same state and stages; device objects are made again on demand.
    virtual Pass* Clone() const;

protected:
    Pass(const Pass& other);

    TextureBindings m_TexEnvs;
    // The stages as the device reads them; the device's texture set-up points
    // into this, so it is only rebuilt together with that set-up. Owned.
    struct DeviceStages;
    DeviceStages* m_DeviceStages = nullptr;
    TextureCombinersHandle m_SetTextures;
    int m_RefCount;
    uint32_t m_PassOptions;
};

// The pass applied last; null before any and when the shaders are deleted.
extern Pass* currentPass;

// The current shader's environment for the stage's texture property. A stage
// with its own matrix property hands it to the environment.
TexEnv* GetTexEnvForBinding(const TextureBinding& binding);
} // namespace Facetlang
