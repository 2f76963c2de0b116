/*
 * Delivers a named message to the script behaviours of one game object, of it and its parents, or
 * of it and its descendants. The upward and downward walks both hand each game object to the const
 * char* form of SendMonoMessage, which looks the method up on each behaviour and invokes it. The
 * managed-string overloads convert the name once and forward to the const char* forms. The result
 * says whether at least one behaviour had the method, not how the call ended.
 */
#include "Runtime/Mono/MonoScriptingAPI.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoStrings.h"

namespace
{
// Receivers run script code, which may destroy the very game object or
// transform being walked: everything walked is held by instance ID and looked
// up again after each call.
Torvu::GameObject* FindGameObject(int instanceID)
{
    // The class test guards the cast: an ID that now names an object of another class gives null,
    // like an ID that names nothing.
    Object* object = Object::IDToPointer(instanceID);
    return object && object->IsDerivedFrom(ClassID(GameObject)) ? static_cast<Torvu::GameObject*>(object) : nullptr;
}

Transform* FindTransform(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object && object->IsDerivedFrom(ClassID(Transform)) ? static_cast<Transform*>(object) : nullptr;
}

int GetTransformID(Torvu::GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponent<Transform>();
    // 0 stands for "no transform"; BroadcastMonoMessage tests for it before starting a walk.
    return transform ? transform->GetInstanceID() : 0;
}

bool BroadcastFromTransform(int transformID, const char* methodName, MonoObject* argument)
{
    Transform* transform = FindTransform(transformID);
    if (transform == nullptr)
        return false;
    bool received = false;
    // The parent receives before its children. An inactive game object receives nothing itself,
    // but the walk still goes on to its children.
    if (Torvu::GameObject* gameObject = transform->GetGameObjectPtr())
        received = SendMonoMessage(*gameObject, methodName, argument);

    for (int i = 0;; i++)
    {
        // The previous step's receivers may have destroyed this transform or changed its children,
        // so both the pointer and the count are fetched anew.
        transform = FindTransform(transformID);
        if (transform == nullptr || i >= transform->GetChildrenCount())
            break;
        received |= BroadcastFromTransform(transform->GetChild(i).GetInstanceID(), methodName, argument);
    }
    return received;
}
} // namespace

bool SendMonoMessage(Torvu::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    // Tested once, before the loop: a receiver that deactivates the game object does not stop the
    // components after it from receiving.
    if (!gameObject.IsActive())
        return false;

    const int gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // The count is read anew each step: components a receiver adds are visited too.
    for (int i = 0;; i++)
    {
        Torvu::GameObject* current = FindGameObject(gameObjectID);
        if (current == nullptr || i >= current->GetComponentCount())
            break;
        if (current->GetComponentClassIDAtIndex(i) != ClassID(MonoBehaviour))
            continue;
        // The exact class ID match above is what makes this cast valid.
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(current->GetComponentAtIndex(i));
        if (behaviour.GetInstance() == nullptr)
            continue;
        MonoMethod* method = behaviour.FindMethod(methodName);
        if (method == nullptr)
            continue;
        behaviour.InvokeMethodOrCoroutineChecked(method, argument);
        received = true;
    }
    return received;
}

bool SendMonoMessageUpwards(Torvu::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    // The parent is taken before each send: a receiver that destroys its own
    // game object does not keep the message from the parents.
    Torvu::GameObject* current = &gameObject;
    int transformID = GetTransformID(gameObject);
    bool received = false;
    for (;;)
    {
        Transform* transform = FindTransform(transformID);
        Transform* parent = transform ? transform->GetParent() : nullptr;
        // Kept as an ID because the send below may destroy the parent; the pointer must not be
        // used after it.
        const int parentID = parent ? parent->GetInstanceID() : 0;
        received |= SendMonoMessage(*current, methodName, argument);

        // The walk ends at the root, where the ID is 0, and also when a receiver destroyed the
        // parent.
        parent = FindTransform(parentID);
        current = parent ? parent->GetGameObjectPtr() : nullptr;
        if (current == nullptr)
            break;
        transformID = parentID;
    }
    return received;
}

bool BroadcastMonoMessage(Torvu::GameObject& gameObject, const char* methodName, MonoObject* argument)
{
    const int transformID = GetTransformID(gameObject);
    // Without a transform there is no hierarchy to walk, so only the game object itself receives.
    if (transformID == 0)
        return SendMonoMessage(gameObject, methodName, argument);
    return BroadcastFromTransform(transformID, methodName, argument);
}

bool SendMonoMessage(Torvu::GameObject& gameObject, MonoString* methodName, MonoObject* argument, int options)
{
    // The local string owns the characters that c_str() points to, so it must outlive the whole
    // send.
    const std::string name = MonoStringToCpp(methodName);
    return SendMonoMessage(gameObject, name.c_str(), argument);
}

bool SendMonoMessageUpwards(Torvu::GameObject& gameObject, MonoString* methodName, MonoObject* argument, int options)
{
    const std::string name = MonoStringToCpp(methodName);
    return SendMonoMessageUpwards(gameObject, name.c_str(), argument);
}

bool BroadcastMonoMessage(Torvu::GameObject& gameObject, MonoString* methodName, MonoObject* argument, int options)
{
    const std::string name = MonoStringToCpp(methodName);
    return BroadcastMonoMessage(gameObject, name.c_str(), argument);
}
