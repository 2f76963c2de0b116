#pragma once

namespace Torvu
{
class Material;
}

// Seams from materials to the render pipeline, which sits above this layer
// (Runtime/Utilities/Hooks.h); the camera module fills them. Unset entries
// (hosts without the render pipeline) skip their step: with no scene index
// nothing can hold a stale culling result, and with no image filters nobody
// renders the screen into a texture.
struct MaterialRenderHooks
{
    // Whether the loaded scene's spatial index still refers to the material
    // (a renderer drawn with it is cached in a culling result).
    bool (*sceneUsesMaterial)(const Torvu::Material& material) = nullptr;
    // Drops every cached culling result.
    void (*flushAllCulling)() = nullptr;
    // A shader that grabs the screen needs the frame drawn into a texture.
    void (*setRender2TextureRequired)(bool required) = nullptr;
};
