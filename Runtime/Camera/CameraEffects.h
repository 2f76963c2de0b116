#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Object;
class Shader;
namespace Torvu
{
class Material;
}

// What cameras and lights ask of the effects library above them: the sky box
// component (Skybox, class 45) that replaces a camera's clear, and the halo
// manager (manager slot 24) and flare manager that draw the halos and lens
// flares of lights. The effects module installs one implementation at start-up
// (Runtime/Utilities/Service.h); GetService<CameraEffects>() always answers.
//
// The members here are what happens without the effects library (tools, tests
// that link only the render pipeline): only the render settings' sky material
// is looked up and nothing can draw it, so a skybox camera clears like the
// solid-colour mode and old clear flags never turn into the skybox mode; a
// light keeps no halo or flare handle.
class CameraEffects
{
public:
    virtual ~CameraEffects() = default;

    // --- The sky box

    // The material of the camera game object's Skybox component when that
    // component exists, is enabled and has one; else null.
    virtual Torvu::Material* GetComponentSkyboxMaterial(const Camera&) { return nullptr; }
    // The game object has an enabled Skybox component.
    virtual bool HasEnabledSkyboxComponent(const Camera&) { return false; }
    // Whether RenderSkybox draws anything at all.
    virtual bool CanRenderSkybox() const { return false; }
    // Draws the six-pass sky with the current camera. clearDepth: depth test
    // always with depth writes, which replaces the depth clear; otherwise
    // depth test less-or-equal without depth writes.
    virtual void RenderSkybox(Torvu::Material*, bool /*clearDepth*/, Shader*, const std::string& /*replacementTag*/) {}

    // --- Halos of lights

    // A new halo's handle; 0 when none could be made.
    virtual int AddHalo() { return 0; }
    virtual void UpdateHalo(int /*handle*/, const Vector3f& /*position*/, const ColorRGBA32& /*color*/, float /*size*/,
                            uint32_t /*layerMask*/)
    {
    }
    virtual void DeleteHalo(int /*handle*/) {}

    // --- Lens flares of lights

    // A new flare's handle; 0 when none could be made.
    virtual int AddFlare() { return 0; }
    // positionOrDirection: the world position, or for a directional light the
    // world direction it shines along.
    virtual void UpdateFlare(int /*handle*/, Object& /*flare*/, const Vector3f& /*positionOrDirection*/,
                             bool /*directional*/, float /*brightness*/, const ColorRGBA32& /*color*/,
                             uint32_t /*layerMask*/)
    {
    }
    virtual void DeleteFlare(int /*handle*/) {}
};
