/*
 * Connects the graphics device's texture bindings with the shader library. The object registered
 * as the TextureStageSetup service forwards to IsTextureStageSupported and ApplyTextureStage.
 * These turn the binding's plain name indices into property names, then either check the texture's
 * dimension against the graphics capabilities or find the matching TexEnv and apply it to the
 * unit. The service offers this object from the install hook until the uninstall hook.
 */
#include "External/facetlang/Library/FacetlangTextureStages.h"

#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/ShaderPropertyLookup.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengles/CombinerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/TextureBinding.h"
#include "Runtime/Utilities/Service.h"

#include <cstring>

namespace Facetlang
{
namespace
{
FastPropertyName BindingTexture(const ::TextureBinding& binding)
{
    FastPropertyName name;
    name.index = binding.texEnvName;
    return name;
}

bool IsLightAttenuationTexture(FastPropertyName name)
{
    // Compared by text: interned constants would go stale when the name table
    // is rebuilt after CleanupFacetlang.
    const char* text = name.GetName();
    return std::strcmp(text, "_LightTexture0") == 0 || std::strcmp(text, "_LightTextureB0") == 0;
}

class FacetlangTextureStageSetup : public TextureStageSetup
{
public:
    bool IsTexEnvSupported(const ::TextureBinding& binding) override { return IsTextureStageSupported(binding); }
    void ApplyTexEnv(GfxDevice&, const ::TextureBinding& binding, int unit) override
    {
        ApplyTextureStage(binding, unit);
    }
};

// Handed to the service by address, so it must outlive the time between install and uninstall;
// static storage ensures that.
FacetlangTextureStageSetup gTextureStageSetup;
} // namespace

bool IsTexEnvSupported(FastPropertyName name, int dimension, int)
{
    switch (dimension)
    {
    case kTexDimCUBE:
        if (!gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps])
            return false;
        break;
    case kTexDim3D:
        if (!gGraphicsCaps.supports[GraphicsCaps::kSupportVolumeTextures])
            return false;
        break;
    case kTexDimRect:
        if (!gGraphicsCaps.supports[GraphicsCaps::kSupportRectangleTextures])
            return false;
        break;
    // Other dimensions, including unknown ones, need no capability here.
    default: break;
    }
    if (IsLightAttenuationTexture(name) && !gGraphicsCaps.hasLightTextures)
        return false;
    return true;
}

bool IsTextureStageSupported(const ::TextureBinding& binding)
{
    const FastPropertyName name = BindingTexture(binding);
    int dimension, texGen;
    // Fills both values from the name; the support check then uses just the dimension.
    GetTexEnvInfoFromName(name, dimension, texGen);
    return IsTexEnvSupported(name, dimension, texGen);
}

void ApplyTextureStage(const ::TextureBinding& binding, int unit)
{
    // Comes before the shader check, so the unit is active on return even when no stage is
    // applied.
    GetGfxDevice().ActivateTextureUnit(unit);
    if (currentShader == nullptr)
        return;
    Facetlang::TextureBinding stage;
    stage.texEnvName.index = binding.texEnvName;
    stage.matrixName.index = binding.matrixName;
    // With a null result the call ends having changed nothing but the active unit.
    if (TexEnv* texEnv = GetTexEnvForBinding(stage))
        texEnv->ApplyTexEnv(unit, stage.texEnvName);
}

void InstallTextureStageHooks()
{
    InstallService<TextureStageSetup>(&gTextureStageSetup);
}

void UninstallTextureStageHooks()
{
    UninstallService<TextureStageSetup>(&gTextureStageSetup);
}
} // namespace Facetlang
