// Hand-written internal calls of TorvuEngine.Object.

#include "Runtime/Export/Generated/BaseClass.h"

#include <string>

#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Destruction names its object by instance ID: a wrapper whose object is
// gone, or null, names nothing and destroys nothing.
Object* ResolveObjectToDestroy(MonoObject* wrapper)
{
    return PPtr<Object>(wrapper != nullptr ? GetWrapperInstanceID(wrapper) : 0);
}

// Takes the component out of its game object unless another component there
// requires its class. Every component that exists today is an engine class, so
// the engine's requirement table is the whole test; scripts that declare
// requirements of their own join in with script behaviours.
bool RemoveComponentFromGameObject(Torvu::Component& component, std::string& error)
{
    Torvu::GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr)
        return true;

    const int classID = component.GetClassID();
    std::string dependents;
    bool blocked = false;
    int sameClassCount = 0;
    for (int i = 0; i < gameObject->GetComponentCount(); i++)
    {
        const int otherClassID = gameObject->GetComponentClassIDAtIndex(i);
        const RequiredClassIDs& required = FindRequiredComponentsForComponent(otherClassID);
        if (required.count(classID) != 0)
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += Object::ClassIDToString(otherClassID);
            blocked = true;
        }
        if (otherClassID == classID)
            sameClassCount++;
    }

    // Another component of the same class stays behind to satisfy the dependents.
    if (!blocked || sameClassCount > 1)
    {
        error.clear();
        gameObject->RemoveComponent(&component);
        return true;
    }
    error = "Can't remove " + component.GetClassName() + " because " + dependents + " depend on it!";
    return false;
}

void DestroyComponentNow(Object* object, void* userData)
{
    Torvu::Component& component = *static_cast<Torvu::Component*>(object);
    std::string error;
    if (RemoveComponentFromGameObject(component, error))
        DestroyObject(&component);
    else
        WarningStringObject("Can't remove component.\n" + error, &component);
}

void DestroyFromScript(MonoObject* wrapper, float delay)
{
    Object* object = ResolveObjectToDestroy(wrapper);
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(ClassID(Component)))
        CallDelayed(&DestroyComponentNow, PPtr<Object>(object), delay, nullptr, 0.0F, nullptr,
                    kRunFixedFrameRate | kRunDynamicFrameRate);
    else
        DestroyObjectDelayed(object, delay);
}
} // namespace

ScriptingBoolResult Object_CUSTOM_CompareBaseObjects(MonoObject* lhs, MonoObject* rhs)
{
    return CompareBaseObjects(lhs, rhs) ? 1 : 0;
}

void Object_CUSTOM_Destroy(MonoObject* obj, float t)
{
    DestroyFromScript(obj, t);
}

void Object_CUSTOM_DestroyObject(MonoObject* obj, float t)
{
    DestroyFromScript(obj, t);
}

void Object_CUSTOM_DestroyImmediate(MonoObject* obj, ScriptingBool allowDestroyingAssets)
{
    Object* object = ResolveObjectToDestroy(obj);
    if (GetDisableImmediateDestruction())
    {
        ErrorStringObject("Destroying object immediately is not permitted during physics trigger and contact callbacks. "
                          "You must use Destroy instead.",
                          object);
        return;
    }
    if (object == nullptr)
        return;
    if (object->IsDerivedFrom(ClassID(Component)))
        DestroyComponentNow(object, nullptr);
    else
        DestroyObject(object);
}

MonoString* Object_Get_Custom_PropName(Reference<Object> self)
{
    return MonoStringNew(self.GetReference()->GetName());
}

void Object_Set_Custom_PropName(Reference<Object> self, MonoString* value)
{
    Object* object = self.GetReference();
    object->SetName(MonoStringToCpp(value).c_str());
}
