#include "Runtime/GUI/GUIElement.h"

#include "Runtime/GUI/GUILayer.h"

GUIElement::GUIElement(ObjectCreationMode mode)
    : Super(mode)
{
}

GUIElement::~GUIElement()
{
    // An element destroyed while registered (or with a change still queued)
    // must leave nothing behind in the layers' shared set.
    GUILayer::GetGUIElements().erase_now(PPtr<GUIElement>(GetInstanceID()));
}

void GUIElement::AddToManager()
{
    // GUI elements need no per-frame update: the layers are their only manager.
    GUILayer::GetGUIElements().add_delayed(PPtr<GUIElement>(GetInstanceID()));
}

void GUIElement::RemoveFromManager()
{
    GUILayer::GetGUIElements().remove_delayed(PPtr<GUIElement>(GetInstanceID()));
}

bool GUIElement::HitTest(const Vector2f& screenPoint, Camera* camera)
{
    const Rectf rect = GetScreenRect(camera);
    return rect.Contains(screenPoint);
}

IMPLEMENT_ABSTRACT_CLASS(GUIElement, nullptr, nullptr)
