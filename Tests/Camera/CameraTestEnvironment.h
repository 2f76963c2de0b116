#pragma once

#include <string>

class Camera;
class RenderManager;
namespace Torvu
{
class GameObject;
class Scene;
} // namespace Torvu

// The object model with every class up to the render pipeline, the device's
// fixed capabilities, a render manager (window 480 x 320) and an empty scene
// in their slots. Objects made by a test are the test's to destroy.

// A new active game object with a transform and the named components.
Torvu::GameObject& MakeGameObject(const std::string& name, const char* component1 = nullptr,
                                  const char* component2 = nullptr, const char* component3 = nullptr);
void DestroyGameObject(Torvu::GameObject& gameObject);
