#pragma once

#include <string>

#include "Runtime/Mono/MonoTypes.h"

class Object;
class MonoScript;

namespace Torvu
{
class Component;
class GameObject;
} // namespace Torvu

// The guarded ways of changing a game object's component list: the
// one-per-game-object rule, the components that engine classes and scripts
// require, and the checks that a script can be attached. Operations that can
// be refused store the reason in `error` when it is not null (and stay silent
// when it is); success leaves it untouched, except RemoveComponent, which
// empties it.

// Adds a component of the class; `script` is used only for script
// behaviours (class MonoBehaviour). The new component, or null.
Torvu::Component* AddComponent(Torvu::GameObject& gameObject, int classID, MonoScript* script, std::string* error);
// By engine class name ("TorvuEngine." in front is dropped) or by script
// class name.
Torvu::Component* AddComponent(Torvu::GameObject& gameObject, const char* name, std::string* error);

// Detaches the component unless other components of its game object depend on
// it; true when the caller may destroy it.
bool RemoveComponent(Torvu::Component& component, std::string* error);

// Reset, AwakeFromLoad (as created), SetDirty.
void ResetObject(Object& object);

// A new, active game object with the named components, added in order; the
// list ends with a null name. A name that cannot be added is reported as an
// error and the next one is tried.
Torvu::GameObject& CreateGameObject(const std::string& name, const char* componentName, ...) __attribute__((sentinel));

// The script's name followed by " (Script)" for a script behaviour whose
// script exists, else the component's class name.
std::string GetComponentOrScriptName(Torvu::Component& component);

// Whether the component's managed class (its script's class for a script
// behaviour, else the managed class of its engine class) is the class or
// derives from it.
bool IsComponentSubclassOfMonoClass(Torvu::Component& component, MonoClass* klass);

// The first component of the class; for script behaviours the first one
// running the script's class or a class derived from it (null without a
// script class).
Torvu::Component* GetComponentWithScript(Torvu::GameObject& gameObject, int classID, MonoScript* script);

// CreatePrimitive (the five primitive shapes) is in Runtime/Export/CreatePrimitive.h,
// above the meshes it is built from.
