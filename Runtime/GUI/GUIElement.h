#pragma once

#include <string>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;
class Shader;

// A screen-space element (GUIText, GUITexture): placed by its transform in
// viewport units (x and y from 0 to 1, z as the depth among elements) plus
// pixel offsets, drawn by the GUILayer of every camera whose culling mask
// holds the element's layer, after the camera's scene, lowest z first.
//
// While the behaviour is added to its managers the element is a member of
// GUILayer's shared element set (the change applies at the next draw).
class GUIElement : public Behaviour
{
    REGISTER_DERIVED_CLASS(GUIElement, Behaviour)
public:
    explicit GUIElement(ObjectCreationMode mode);
    virtual ~GUIElement();

    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // Draws the element with the current camera's matrices set up by the
    // layer.
    virtual void RenderGUIElement(Shader* replacementShader, const std::string& replacementTag) = 0;
    // The element's rectangle in window pixels (y up) for the camera (null:
    // the render manager's window).
    virtual Rectf GetScreenRect(Camera* camera) = 0;

    // The screen point lies in GetScreenRect(camera): the rectangle's x and y
    // edges inclusive, its far edges (x + width, y + height) exclusive.
    bool HitTest(const Vector2f& screenPoint, Camera* camera);
};
