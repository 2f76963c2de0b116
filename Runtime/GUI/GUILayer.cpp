#include "Runtime/GUI/GUILayer.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GUI/GUIElement.h"
#include "Runtime/Graphics/Transform/Transform.h"

GUILayer::GUIElements GUILayer::ms_GUIElements;

namespace
{
// Elements on this layer are drawn but never answer hit tests.
const int kIgnoreRaycastLayer = 2;

// The element's depth among GUI elements: its transform's local z.
float ElementDepth(const GUIElement& element)
{
    const Transform* transform = element.QueryComponent<Transform>();
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0F;
}

bool IsInMask(const GUIElement& element, std::uint32_t mask)
{
    const Torvu::GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr && (gameObject->GetLayerMask() & mask) != 0;
}
} // namespace

GUILayer::GUILayer(ObjectCreationMode mode)
    : Super(mode)
{
}

GUILayer::~GUILayer()
{
}

void GUILayer::AddToManager()
{
}

void GUILayer::RemoveFromManager()
{
}

void GUILayer::PreRender(Shader*, const std::string&)
{
}

void GUILayer::PostRender(Shader* replacementShader, const std::string& replacementTag)
{
    ms_GUIElements.apply_delayed();
    const Camera* camera = QueryComponent<Camera>();
    if (camera == nullptr)
        return;
    const std::uint32_t mask = camera->GetCullingMask();

    // A copy ordered by depth: drawing may ask for changes to the set.
    std::vector<std::pair<float, PPtr<GUIElement>>> elements;
    elements.reserve(ms_GUIElements.size());
    for (const PPtr<GUIElement>& reference : ms_GUIElements)
    {
        if (const GUIElement* element = reference)
            elements.push_back(std::make_pair(ElementDepth(*element), reference));
    }
    std::stable_sort(elements.begin(), elements.end(),
                     [](const std::pair<float, PPtr<GUIElement>>& a, const std::pair<float, PPtr<GUIElement>>& b)
                     { return a.first < b.first; });

    for (const std::pair<float, PPtr<GUIElement>>& entry : elements)
    {
        // Looked up again: an element drawn earlier may have destroyed it.
        GUIElement* element = entry.second;
        if (element != nullptr && IsInMask(*element, mask))
            element->RenderGUIElement(replacementShader, replacementTag);
    }
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPoint)
{
    Camera* camera = QueryComponent<Camera>();
    const RenderManager* renderManager = GetRenderManagerPtr();
    if (camera == nullptr || renderManager == nullptr)
        return nullptr;

    const Vector3f viewportPoint = camera->ScreenToViewportPoint(Vector3f(screenPoint.x, screenPoint.y, 0.0F));
    // Written so that a point of an empty viewport (not a number) is outside.
    if (!(viewportPoint.x >= 0.0F && viewportPoint.x < 1.0F && viewportPoint.y >= 0.0F && viewportPoint.y < 1.0F))
        return nullptr;

    const Rectf& window = renderManager->GetWindowRect();
    const Vector2f pixelPoint(viewportPoint.x * window.width, viewportPoint.y * window.height);
    const std::uint32_t mask = camera->GetCullingMask() & ~(1u << kIgnoreRaycastLayer);

    GUIElement* best = nullptr;
    float bestDepth = 0.0F;
    for (const PPtr<GUIElement>& reference : ms_GUIElements)
    {
        GUIElement* element = reference;
        if (element == nullptr || !IsInMask(*element, mask) || !element->HitTest(pixelPoint, camera))
            continue;
        const float depth = ElementDepth(*element);
        // Of equal depths the first in the set's order stays.
        if (best == nullptr || depth > bestDepth)
        {
            best = element;
            bestDepth = depth;
        }
    }
    return best;
}

IMPLEMENT_CLASS(GUILayer, nullptr, nullptr)
