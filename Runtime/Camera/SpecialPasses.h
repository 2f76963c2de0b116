#pragma once

class RenderTexture;
namespace Facetlang
{
class R2TPass;
class GrabPass;
class OffScreenPass;
} // namespace Facetlang

// The render pipeline's side of the grab and off-screen shader passes:
// temporary render textures by slot, the once-per-frame-and-camera grab, the
// off-screen target, and publishing a texture so that it maps onto the object
// being drawn at its screen position. On this device these passes are
// unsupported (no render textures are made), so only forced capabilities in
// tests reach them.

// Installs the shader language's RenderToTexturePassTargets and has the temporary
// buffer pool tell this side when it freed every texture. Called by
// InstallCameraHooks.
void InstallSpecialPassHooks();
// Forgets the parsed grab shader and every remembered texture and grab (for
// shutdown and tests; the shader language's name table must still exist).
void CleanupSpecialPasses();

namespace specialpasses
{
// The pass's slot texture, taken again from the temporary pool when the
// wanted size changed: the pass's texture size, else the active render
// texture's size (the screen's without one) times its scale. None when the
// pool gives none.
RenderTexture* GetSizedTexture(const Facetlang::R2TPass& pass);
// With a render-queue object current: the texture becomes the global texture
// `propertyName`, generated from object-space positions through the current
// camera, so that it maps onto the object at its screen position. Nothing
// otherwise.
void SetScreenTexture(RenderTexture* texture, const char* propertyName);
// Every temporary texture was freed: the slots are emptied.
void DidClearAllTempRenderTextures();

// Copies and clears only when the texture became the target: a device that
// makes no render textures keeps drawing on the screen, which must not be
// cleared.
void ApplyGrabPass(Facetlang::GrabPass& pass);
// False, with the previous target kept and nothing cleared, when the pass's
// texture cannot be made the target (this device makes no render textures).
bool BeginOffScreenPass(Facetlang::OffScreenPass& pass);
void EndOffScreenPass();
} // namespace specialpasses
