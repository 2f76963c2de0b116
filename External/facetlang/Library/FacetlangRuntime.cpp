/*
 * Starts up and tears down the state the shader language shares, and keeps the current lightmap,
 * the pending clean-up function and the maximum level of detail. InitFacetlang builds the base
 * state and global sheet that parsing and FindGlobalTexture read, and CleanupFacetlang releases
 * them so that a later start-up begins afresh. ClearBuffers runs the pending clean-up, then clears
 * directly or prepares the workaround state.
 */
#include "External/facetlang/Library/FacetlangRuntime.h"

#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "External/facetlang/Library/ShaderState.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

#include <climits>

namespace Facetlang
{
int g_GlobalMaximumShaderLOD = INT_MAX;
FacetlangCleanupFunction g_CleanupFunction = nullptr;

namespace
{
bool s_Initialized = false;
const Vector4f kNoLightmapST(1.0F, 1.0F, 0.0F, 0.0F);
Vector4f s_LightmapST = kNoLightmapST;
int s_LightmapTexture = 0;

const float kIdentityMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

void RunPendingCleanupFunction()
{
    FacetlangCleanupFunction cleanup = g_CleanupFunction;
    g_CleanupFunction = nullptr;
    if (cleanup != nullptr)
        cleanup();
}

void InitFacetlang()
{
    if (s_Initialized)
        return;
    // Set before the steps below, so a repeated call returns at once instead of replacing the base
    // state and sheets.
    s_Initialized = true;
    g_GlobalMaximumShaderLOD = INT_MAX;
    SetBaseState(nullptr);
    CreateDefaultGlobalSheet();
    ClearCurrentLightmap();
    InstallTextureStageHooks();
    InstallBuiltinTexturePublishing();
}

void CleanupFacetlang()
{
    UninstallBuiltinTexturePublishing();
    UninstallTextureStageHooks();
    delete baseState;
    // Must be null after the delete: a later parse tests this pointer and makes a default state
    // when it is null.
    baseState = nullptr;
    DestroyGlobalSheets();
    CleanupMatrixRowNames();
    CleanupFastPropertyNames();
    keywords::Cleanup();
    s_Initialized = false;
}

bool IsFacetlangInitialized()
{
    return s_Initialized;
}

void SetCurrentLightmap(const Vector4f& scaleOffset, int texture)
{
    s_LightmapST = scaleOffset;
    s_LightmapTexture = texture;
}

void ClearCurrentLightmap()
{
    SetCurrentLightmap(kNoLightmapST, 0);
}

const Vector4f& GetCurrentLightmapST()
{
    return s_LightmapST;
}

int GetCurrentLightmapTexture()
{
    return s_LightmapTexture;
}

int FindGlobalTexture(FastPropertyName name)
{
    const GlobalPropertySheet* sheet = GetGlobalProperties(kGlobalSheetDefault);
    const TexEnv* texEnv = sheet != nullptr ? sheet->GetTexEnv(name) : nullptr;
    // A missing sheet and an unknown name both give 0.
    return texEnv != nullptr ? texEnv->GetTextureName() : 0;
}

void ClearBuffers(bool clearColor, bool clearDepth, const float* color, float depth)
{
    // A pending clean-up restores what its pass changed (a script pass may
    // have masked colour writes), so it must run before anything is cleared.
    RunPendingCleanupFunction();

    GfxDevice& device = GetGfxDevice();
    bool (*needsWorkaround)() = GetHook(&ClearWorkaroundHooks::activeRenderTextureNeedsWorkaround);
    void (*applyClearPass)(bool) = GetHook(&ClearWorkaroundHooks::applyClearPass);
    // All four conditions must hold. The hook pointers are tested before use, so an unset hook
    // leads to the plain clear.
    const bool useWorkaround = gGraphicsCaps.needsClearWorkaround && device.GetActiveRenderTexture().IsValid() &&
                               needsWorkaround != nullptr && needsWorkaround() && applyClearPass != nullptr;
    if (!useWorkaround)
    {
        device.Clear(clearColor, clearDepth, color, depth);
        return;
    }

    // Only the state of a full-screen clear is set up here; the draw that
    // would fill the target is left to a device that needs it.
    device.PushMVPMatrices();
    // With identity matrices, positions reach clip space unchanged, which suits a full-screen
    // draw.
    device.SetProjectionMatrix(kIdentityMatrix, false);
    device.SetIdentityMatrix();
    applyClearPass(clearDepth);
    // 15 sets all four channel bits; 0 keeps colour untouched when only depth is to be cleared.
    device.SetColorWriteMask(clearColor ? 15 : 0);
    device.PopMVPMatrices();
}
} // namespace Facetlang
