#pragma once

#include <string>
#include <vector>

#include "Runtime/Mono/MonoTypes.h"
#include "Tests/Mono/BehaviourTestEnvironment.h"

class Object;

namespace Torvu
{
class GameObject;
}

// Shared by the messaging, lookup and creation tests: scripts of
// MessagingScripts.cs call back through MessagingHooks (registered by SetUp).
class MessagingTest : public BehaviourTest
{
public:
    void SetUp() override;

    // A game object with a Transform, under `parent` when given.
    Torvu::GameObject& NewNode(const char* name, Torvu::GameObject* parent = nullptr);
};

// A System.Type object of the class.
MonoReflectionType* TypeOf(MonoClass* klass);
// A class of the engine assembly (namespace TorvuEngine).
MonoClass* EngineClass(const char* name);

// "<game object>.<class>" for a component's wrapper (the script class for a
// script), "<name>" for another object's; "null" for null.
std::string Label(MonoObject* wrapper);
std::string Label(Object* object);
// The labels of a managed array's elements, in order.
std::vector<std::string> Labels(MonoArray* array);
