#pragma once

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Camera/RenderManager.h"

// A behaviour on a camera's game object that draws before and after the
// camera draws its scene (GUI, flares, halos, the skybox derive from it).
// Itself it only puts the component into the camera's list of layers while
// it is enabled.
class RenderLayer : public Behaviour, public CameraRenderable
{
    REGISTER_DERIVED_CLASS(RenderLayer, Behaviour)
public:
    explicit RenderLayer(ObjectCreationMode mode);
    virtual ~RenderLayer();

    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;
};
