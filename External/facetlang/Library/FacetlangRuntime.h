#pragma once

#include "External/facetlang/Library/FastPropertyName.h"
#include "Runtime/Math/Vector4.h"

namespace Facetlang
{
// The largest level of detail any shader may use; set to the largest int by
// InitFacetlang, lowered by quality settings.
extern int g_GlobalMaximumShaderLOD;

// Run, then cleared, before the next pass is set up and at the next
// ClearBuffers (a script pass's clean-up, for instance). Null: nothing pending.
typedef void (*FacetlangCleanupFunction)();
extern FacetlangCleanupFunction g_CleanupFunction;
// Runs the pending clean-up function, if any, and clears it first so that a
// function that sets up another one is not lost.
void RunPendingCleanupFunction();

// Once, at start-up: the global maximum LOD, the default base state, global
// sheet 0 with the common properties, no lightmap, and the texture-stage
// hooks of the device. A second call does nothing until CleanupFacetlang.
void InitFacetlang();
// The base state, both global sheets, the property name table and the keywords.
void CleanupFacetlang();
bool IsFacetlangInitialized();

// The lightmap that texture stages in lightmap mode sample, with its
// scale and offset; none is texture 0 with (1, 1, 0, 0).
void SetCurrentLightmap(const Vector4f& scaleOffset, int texture);
void ClearCurrentLightmap();
const Vector4f& GetCurrentLightmapST();
int GetCurrentLightmapTexture();

// Device texture name of global sheet 0's texture of that name; 0: none.
int FindGlobalTexture(FastPropertyName name);

// Clears the current target. A device that cannot clear some render textures
// directly sets up a full-screen clear state instead (see ClearWorkaroundHooks).
void ClearBuffers(bool clearColor, bool clearDepth, const float* color, float depth);

// Seam for the clear workaround: it needs the parser, the parsed shader's
// passes and render textures, none of which this layer reaches. On this device
// needsClearWorkaround is off and there are no render textures, so the plain
// clear always runs.
struct ClearWorkaroundHooks
{
    // Whether the active render texture needs the workaround. Unset: none does.
    bool (*activeRenderTextureNeedsWorkaround)() = nullptr;
    // Parses (once) and applies pass 0 of the workaround shader that writes
    // depth (clearDepth) or not.
    void (*applyClearPass)(bool clearDepth) = nullptr;
};
} // namespace Facetlang
