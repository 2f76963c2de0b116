/*
 * Brings the object model up in a fixed order and takes it down again. The registration functions
 * run first, then the steps whose bits are set, in the order written here whatever the caller
 * combined. For example, kObjectModelSerialization is 1 | 16 = 17, so only the registry is built
 * and the class initialisers run.
 */
#include "Runtime/BaseClasses/ObjectModelStartup.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Tags/Tags.h"

void InitializeObjectModel(const ObjectModelStartup& startup)
{
    for (ForceIncludeFunction* registration : startup.registrations)
        registration();

    const unsigned steps = startup.steps;
    if (steps & kBuildClassRegistry)
    {
        Object::InitializeAllClasses();
        if (startup.registerOnBuiltClasses != nullptr)
        {
            startup.registerOnBuiltClasses();
            // The second pass takes in the classes just registered, whose bases the first pass
            // provided.
            Object::InitializeAllClasses();
        }
    }
    if (steps & kAssignMessageIDs)
        Torvu::GameObject::InitializeMessageIdentifiers();
    if (steps & kAssignManagerSlots)
        GetManagerContext().InitializeClasses();
    if (steps & kRegisterDefaultTags)
        RegisterDefaultTagsAndLayerMasks();
    if (steps & kInitializeClasses)
        Object::CallInitializeClass();
    if (steps & kBuildMessageHandlers)
        Torvu::GameObject::InitializeMessageHandlers();
}

void InitializeObjectModel(const std::vector<ForceIncludeFunction*>& registrations, unsigned steps)
{
    // registerOnBuiltClasses stays null here, so the registry is built once.
    ObjectModelStartup startup;
    startup.registrations = registrations;
    startup.steps = steps;
    InitializeObjectModel(startup);
}

void CleanupObjectModel()
{
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();
}
