#pragma once

#include "External/facetlang/Library/FastPropertyName.h"

struct TextureBinding;

namespace Facetlang
{
// Whether a texture property of this dimension and texgen mode can be sampled:
// cube, volume and rectangle textures need the device's support, the light
// attenuation textures need light textures; -1 (unknown) dimensions pass.
bool IsTexEnvSupported(FastPropertyName name, int dimension, int texGen);

// The device's texture-stage hooks, answered from the current shader's
// properties. InitFacetlang installs them and CleanupFacetlang removes them.
bool IsTextureStageSupported(const ::TextureBinding& binding);
void ApplyTextureStage(const ::TextureBinding& binding, int unit);
void InstallTextureStageHooks();
void UninstallTextureStageHooks();
} // namespace Facetlang
