#pragma once

#include "Runtime/Mono/MonoTypes.h"

namespace Torvu
{
class GameObject;
}

// Component lookups by managed type, shared by the GameObject and Component
// bindings; they forward to MonoGetComponentImplementation and
// MonoGetComponentsImplementation (Runtime/Mono/MonoScriptingAPI.h).
//
// A class of the engine assembly that does not derive from the managed
// MonoBehaviour stands for the engine class of its name; any other class
// (script classes, MonoBehaviour itself, interfaces) matches script
// behaviours by their script class.

// The wrapper of the first matching component in list order; null when none,
// and for a null type or one that is not a class type.
MonoObject* GetComponentByType(Torvu::GameObject& gameObject, MonoReflectionType* type);

// The wrappers of every matching component in list order, in an array of the
// managed Component class (empty when none matched); null for a null type or
// one that is not a class type.
MonoArray* GetComponentsByType(Torvu::GameObject& gameObject, MonoReflectionType* type);
