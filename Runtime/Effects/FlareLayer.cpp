/*
 * Gives the camera on the same game object a visibility list in the flare manager while the layer
 * is enabled, and passes the after-scene call on to draw its flares.
 */
#include "Runtime/Effects/FlareLayer.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Effects/FlareManager.h"

FlareLayer::FlareLayer(ObjectCreationMode mode)
    : Super(mode)
    , m_CameraID(0)
{
}

FlareLayer::~FlareLayer()
{
    // The base class's destructor can no longer reach the override.
    if (m_CameraID != 0)
        FlareManager::Get().RemoveCamera(m_CameraID);
}

void FlareLayer::AddToManager()
{
    if (Camera* camera = QueryComponent<Camera>())
    {
        // The list starts with zeros, so flares fade in again after each enabling.
        FlareManager::Get().AddCamera(*camera);
        m_CameraID = camera->GetInstanceID();
    }
    Super::AddToManager();
}

void FlareLayer::RemoveFromManager()
{
    if (m_CameraID != 0)
        FlareManager::Get().RemoveCamera(m_CameraID);
    m_CameraID = 0;
    Super::RemoveFromManager();
}

void FlareLayer::PostRender(Shader* replacementShader, const std::string& replacementTag)
{
    // This also advances the current camera's fades before drawing.
    FlareManager::Get().RenderFlares(replacementShader, replacementTag);
}

IMPLEMENT_CLASS(FlareLayer, nullptr, nullptr)
