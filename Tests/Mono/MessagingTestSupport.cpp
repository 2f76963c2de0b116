/*
 * Lets managed test scripts act on the native scene, and turns objects into short text that tests
 * can compare. MessagingTest::SetUp binds two native functions to the managed MessagingHooks
 * class, so a script that is in the middle of receiving a message can add a component or destroy
 * its own game object. Both hooks go from the managed wrapper back to the native behaviour through
 * OwnerOf and do nothing when there is none. The label functions take the same step from wrapper
 * to native object, so a wrapper without a native object reads "null" like a null reference.
 */
#include "Tests/Mono/MessagingTestSupport.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"

namespace
{
// Gives null for a null wrapper, for one without a native object, and for an object that is not a
// MonoBehaviour. The type test has to come before the static_cast, which checks nothing itself.
MonoBehaviour* OwnerOf(MonoObject* owner)
{
    Object* object = owner ? GetWrapperCachedPtr(owner) : nullptr;
    return object && object->IsDerivedFrom(ClassID(MonoBehaviour)) ? static_cast<MonoBehaviour*>(object) : nullptr;
}

void AddScriptFromScript(MonoObject* owner, MonoString* className)
{
    MonoBehaviour* behaviour = OwnerOf(owner);
    if (behaviour == nullptr || behaviour->GetGameObjectPtr() == nullptr)
        return;
    const std::string name = MonoStringToCpp(className);
    std::string error;
    AddComponent(behaviour->GetGameObject(), ClassID(MonoBehaviour), GetTestScript(name.c_str()), &error);
}

void DestroyGameObjectFromScript(MonoObject* owner)
{
    MonoBehaviour* behaviour = OwnerOf(owner);
    if (behaviour != nullptr && behaviour->GetGameObjectPtr() != nullptr)
        DestroyObject(behaviour->GetGameObjectPtr());
}
} // namespace

void MessagingTest::SetUp()
{
    BehaviourTest::SetUp();
    // Internal calls are registered with the Mono runtime for the whole process, while SetUp runs
    // again for each test, so one registration is enough.
    static bool registered = false;
    if (!registered)
    {
        mono_add_internal_call("MessagingHooks::AddScript", reinterpret_cast<const void*>(&AddScriptFromScript));
        mono_add_internal_call("MessagingHooks::DestroyGameObject",
                               reinterpret_cast<const void*>(&DestroyGameObjectFromScript));
        registered = true;
    }
}

Torvu::GameObject& MessagingTest::NewNode(const char* name, Torvu::GameObject* parent)
{
    Torvu::GameObject& gameObject = NewGameObject(name);
    std::string error;
    // Added before any script, so the Transform has component index 0 and the first script added
    // by a test has index 1.
    EXPECT_NE(nullptr, AddComponent(gameObject, ClassID(Transform), nullptr, &error)) << error;
    if (parent != nullptr)
        gameObject.QueryComponent<Transform>()->SetParent(parent->QueryComponent<Transform>(), 0);
    return gameObject;
}

MonoReflectionType* TypeOf(MonoClass* klass)
{
    return klass ? mono_type_get_object(mono_domain_get(), mono_class_get_type(klass)) : nullptr;
}

MonoClass* EngineClass(const char* name)
{
    return GetTestMonoManager().GetMonoClass(name, "TorvuEngine");
}

std::string Label(Object* object)
{
    if (object == nullptr)
        return "null";
    if (!object->IsDerivedFrom(ClassID(Component)))
        return object->GetName();
    Torvu::Component& component = static_cast<Torvu::Component&>(*object);
    // A component without a game object still gets a label, with "-" in the owner's place.
    std::string owner = component.GetGameObjectPtr() ? component.GetGameObjectPtr()->GetName() : "-";
    if (component.IsDerivedFrom(ClassID(MonoBehaviour)))
        return owner + "." + static_cast<MonoBehaviour&>(component).GetScriptClassName();
    return owner + "." + component.GetClassName();
}

std::string Label(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return "null";
    return Label(GetWrapperCachedPtr(wrapper));
}

std::vector<std::string> Labels(MonoArray* array)
{
    std::vector<std::string> labels;
    // A null array gives an empty list, the same as an array of length 0.
    const uintptr_t count = array ? mono_array_length(array) : 0;
    for (uintptr_t i = 0; i < count; i++)
        labels.push_back(Label(mono_array_get(array, MonoObject*, i)));
    return labels;
}
