#pragma once

#include <cstdint>
#include <vector>

#include "External/facetlang/Library/ShaderState.h"
#include "External/facetlang/Library/TextureBinding.h"

namespace Facetlang
{
class Pass;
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

// One draw of the geometry: a state block plus its texture stages. Passes are
// shared by reference counting between their subshader and the pass
// references other shaders hold.
//
// What the parser fills lives here. Applying a pass, asking the device
// whether it can run it, deriving its default channel bindings and reading
// its options from the tags (ApplyPass, IsPassSupported, CollectChannels,
// BuildDefaultChannels, SetupPassOptions) come with the materials and the
// render queue, which override the ShaderState hooks and add their own.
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

    TextureCombinersHandle GetSetTextures() const { return m_SetTextures; }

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
    TextureCombinersHandle m_SetTextures;
    int m_RefCount;
    uint32_t m_PassOptions;
};
} // namespace Facetlang
