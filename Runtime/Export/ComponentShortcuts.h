#pragma once

#include "Runtime/Export/Reference.h"

namespace Torvu
{
class Component;
class GameObject;
} // namespace Torvu

// What the component shortcut properties of TorvuEngine.GameObject and
// TorvuEngine.Component (transform, rigidbody, ...) return: the first
// component of the class ID, or of a class derived from it, or null. The
// properties and their class IDs are listed once, in
// Runtime/Export/Bindings/Shortcuts.txt; the generator writes the getters.

// A null or dead game object raises NullReferenceException.
Torvu::Component* QueryComponentShortcut(Reference<Torvu::GameObject> gameObject, int classID);

// A component looks on its game object: a null or dead component raises
// NullReferenceException, one that is not attached raises TorvuException.
Torvu::Component* QueryComponentShortcut(Reference<Torvu::Component> component, int classID);
