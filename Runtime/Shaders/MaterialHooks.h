#pragma once

namespace Torvu
{
class Material;
}

// What materials ask of the render pipeline, which sits above this layer: a
// service (Runtime/Utilities/Service.h) the camera module installs. Its own
// members are what happens without the render pipeline (tools, tests of
// shaders alone): with no scene index nothing can hold a stale culling
// result, and with no image filters nobody renders the screen into a texture.
class MaterialRendering
{
public:
    virtual ~MaterialRendering() = default;
    // Whether the loaded scene's spatial index still refers to the material
    // (a renderer drawn with it is cached in a culling result).
    virtual bool SceneUsesMaterial(const Torvu::Material&) { return false; }
    // Drops every cached culling result.
    virtual void FlushAllCulling() {}
    // A shader that grabs the screen needs the frame drawn into a texture.
    virtual void SetRender2TextureRequired(bool /*required*/) {}
};
