/*
 * Creates and destroys engine objects on a script's request. A script object starts either from a
 * class name or from an instance that script code has already constructed; both ways find the
 * script through the MonoManager, check its type and its bound class, and end in
 * CreateScriptObject. Component destruction, delayed or immediate, runs through
 * DelayedDestroyComponentCallback, so a component that another one requires survives either way.
 */
#include "Runtime/Mono/MonoScriptingAPI.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
void LogNoScript(const char* className)
{
    ErrorString(Format("Instance of %s couldn't be created because there is no script with that name.", className));
}

void LogNotScriptableObject(const char* className)
{
    ErrorString(Format(
        "Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", className));
}

void LogNotCompiled(const char* className)
{
    ErrorString(
        Format("Instance of %s couldn't be created. All script needs to successfully compile first!", className));
}

// A script object without game object running the script; `instance` is a
// managed object to adopt, or null to construct one.
MonoBehaviour* CreateScriptObject(MonoScript& script, MonoObject* instance)
{
    MonoBehaviour* behaviour =
        static_cast<MonoBehaviour*>(Object::Produce(ClassID(MonoBehaviour), 0, kCreateObjectDefault));
    // The script is set before the reset, so the reset works on a behaviour that already knows its
    // script.
    behaviour->SetScript(PPtr<MonoScript>(&script), instance);
    ResetObject(*behaviour);
    return behaviour;
}

MonoScript* FindScript(const std::string& className)
{
    // A missing manager reads as a missing script, so callers log the same reason for both.
    MonoManager* manager = GetMonoManagerPtr();
    return manager ? manager->FindRuntimeScript(className) : nullptr;
}
} // namespace

Torvu::GameObject& MonoCreateGameObject(MonoString* name)
{
    // Only a null name gets the default; an empty one is passed on as it is.
    const std::string objectName = name != nullptr ? MonoStringToCpp(name) : std::string("New Game Object");
    return CreateGameObject(objectName, "Transform", nullptr);
}

MonoObject* MonoAddComponent(Torvu::GameObject& gameObject, const char* name)
{
    std::string error;
    Torvu::Component* component = AddComponent(gameObject, name, &error);
    if (component == nullptr)
    {
        WarningStringObject(error, &gameObject);
        return nullptr;
    }
    // For a script the caller gets the behaviour's own managed instance, not a wrapper made from
    // the engine class.
    if (component->IsDerivedFrom(ClassID(MonoBehaviour)))
        return static_cast<MonoBehaviour*>(component)->GetInstance();
    return ObjectToMonoObjectImpl(component);
}

MonoObject* MonoAddComponent(Torvu::GameObject& gameObject, MonoString* name)
{
    const std::string className = MonoStringToCpp(name);
    return MonoAddComponent(gameObject, className.c_str());
}

MonoBehaviour* CreateScriptableObject(const std::string& className)
{
    MonoScript* script = FindScript(className);
    if (script == nullptr)
    {
        LogNoScript(className.c_str());
        return nullptr;
    }
    // Exactly one type passes: an editor script is refused here, although
    // CreateEngineScriptableObject accepts it.
    if (script->GetScriptType() != kScriptTypeScriptableObjectDerived)
    {
        LogNotScriptableObject(className.c_str());
        return nullptr;
    }
    // The right type is not enough: without a bound class there is nothing to construct an
    // instance from.
    if (script->GetClass() == nullptr)
    {
        LogNotCompiled(className.c_str());
        return nullptr;
    }
    return CreateScriptObject(*script, nullptr);
}

MonoObject* CreateScriptableObject(MonoString* className)
{
    MonoBehaviour* behaviour = CreateScriptableObject(MonoStringToCpp(className));
    return behaviour ? behaviour->GetInstance() : nullptr;
}

void CreateEngineScriptableObject(MonoObject* instance)
{
    // A nonzero ID means an engine object already stands behind the instance, and going on would
    // give it a second behaviour. A null instance passes this test and is reported below.
    if (instance != nullptr && GetWrapperInstanceID(instance) != 0)
        return;
    MonoClass* klass = instance ? mono_object_get_class(instance) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("Instance couldn't be created because type was null.");
        return;
    }

    const char* className = mono_class_get_name(klass);
    MonoManager* manager = GetMonoManagerPtr();
    // The class itself is the lookup key; the name serves only the messages.
    MonoScript* script = manager ? manager->FindRuntimeScript(klass) : nullptr;
    if (script == nullptr)
    {
        LogNoScript(className);
        return;
    }
    const int type = script->GetScriptType();
    if (type != kScriptTypeScriptableObjectDerived && type != kScriptTypeEditorScript)
    {
        LogNotScriptableObject(className);
        return;
    }
    if (script->GetClass() == nullptr)
    {
        LogNotCompiled(className);
        return;
    }
    // Passing the instance makes the behaviour adopt it; null would construct a second one.
    CreateScriptObject(*script, instance);
}

void DelayedDestroyComponentCallback(Object* component, void* userData)
{
    // The cast below relies on this test, and a call that arrives without an object ends here.
    if (component == nullptr || !component->IsDerivedFrom(ClassID(Component)))
        return;
    Torvu::Component& target = *static_cast<Torvu::Component*>(component);
    std::string reason;
    // Removal comes first because it can be refused; the component is destroyed only once it is
    // off its game object.
    if (RemoveComponent(target, &reason))
        DestroyObject(&target);
    else
        WarningStringObject("Can't remove component.\n" + reason, &target);
}

void DestroyObjectMono(PPtr<Object> object, float delay)
{
    Object* target = object;
    if (target == nullptr)
        return;
    // Components need the removal step first, so they cannot go straight to DestroyObjectDelayed.
    // The call is queued with a PPtr instead of the raw pointer, and the two flags allow it to run
    // in either kind of frame step.
    if (target->IsDerivedFrom(ClassID(Component)))
        CallDelayed(&DelayedDestroyComponentCallback, PPtr<Object>(target), delay, nullptr, 0.0F, nullptr,
                    kRunFixedFrameRate | kRunDynamicFrameRate);
    else
        DestroyObjectDelayed(target, delay);
}

void DestroyObjectMonoImmediate(PPtr<Object> object, bool unused)
{
    // Tested before the reference is resolved, so even a reference to nothing is logged while
    // destruction is disabled.
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject(
            "Destroying object immediately is not permitted during physics trigger and contact callbacks. "
            "You must use Destroy instead.",
            Object::IDToPointer(object.GetInstanceID()));
        return;
    }
    Object* target = object;
    if (target == nullptr)
        return;
    // Runs the delayed path's callback directly, so a required component is refused with the same
    // warning.
    if (target->IsDerivedFrom(ClassID(Component)))
        DelayedDestroyComponentCallback(target, nullptr);
    else
        DestroyObject(target);
}
