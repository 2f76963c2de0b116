#pragma once

#include "Runtime/Camera/RenderLayers/RenderLayer.h"

// A camera layer: only cameras carrying an enabled flare layer draw lens
// flares, after their scene. While enabled the camera has a visibility list
// in the flare manager.
class FlareLayer : public RenderLayer
{
    REGISTER_DERIVED_CLASS(FlareLayer, RenderLayer)
public:
    explicit FlareLayer(ObjectCreationMode mode);
    // Drops the camera's list if still registered.
    virtual ~FlareLayer();

    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    virtual void PreRender(Shader* replacementShader, const std::string& replacementTag) override {}
    virtual void PostRender(Shader* replacementShader, const std::string& replacementTag) override;

private:
    // The camera registered with the manager, so that it is dropped even
    // when its component is gone first.
    int m_CameraID;
};
