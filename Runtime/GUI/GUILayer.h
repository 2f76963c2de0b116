#pragma once

#include <string>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/RenderLayers/RenderLayer.h"
#include "Runtime/Math/Vector2.h"

class GUIElement;

// The camera's render layer that draws the screen-space GUI elements after
// the scene and tells which element lies under a screen point.
class GUILayer : public RenderLayer
{
    REGISTER_DERIVED_CLASS(GUILayer, RenderLayer)
public:
    typedef delayed_set<PPtr<GUIElement>> GUIElements;

    explicit GUILayer(ObjectCreationMode mode);
    virtual ~GUILayer();

    // The camera draws its GUI layer last, after the image filters, by
    // asking its game object for it: the layer joins no list of renderables.
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // Nothing before the scene.
    virtual void PreRender(Shader* replacementShader, const std::string& replacementTag) override;
    // Applies the queued element changes, then draws the elements whose layer
    // the camera sees, by ascending z of their transform's local position.
    virtual void PostRender(Shader* replacementShader, const std::string& replacementTag) override;

    // The element under the screen point (window pixels, y up) among those
    // the camera sees (layer 2 never hits): the greatest local z wins, and of
    // equal z the one first in the set's order. Null when none is hit, when
    // the point lies outside the camera's viewport or the layer has no camera.
    GUIElement* HitTest(const Vector2f& screenPoint);

    // Every GUI element that is added to its managers, shared by all layers.
    static GUIElements& GetGUIElements() { return ms_GUIElements; }

private:
    static GUIElements ms_GUIElements;
};
