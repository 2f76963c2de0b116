#include "Runtime/Camera/RenderLayers/RenderLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"

RenderLayer::RenderLayer(ObjectCreationMode mode)
    : Super(mode)
{
}

RenderLayer::~RenderLayer()
{
    // A layer destroyed while registered (rather than disabled first) must
    // not stay in its camera's list.
    if (IsAddedToManager())
        RemoveFromManager();
}

void RenderLayer::AddToManager()
{
    // The component requirements put a camera on every game object with a
    // render layer.
    if (Camera* camera = QueryComponent<Camera>())
        camera->AddRenderable(this);
}

void RenderLayer::RemoveFromManager()
{
    if (Camera* camera = QueryComponent<Camera>())
        camera->RemoveRenderable(this);
}

IMPLEMENT_ABSTRACT_CLASS(RenderLayer, nullptr, nullptr)
