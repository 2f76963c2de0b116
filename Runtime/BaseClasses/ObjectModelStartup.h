#pragma once

#include <vector>

// The object model's start-up runs in one order everywhere: registrations must
// be linked in before the registry is built, message IDs must exist before a
// class's initialiser registers handlers for them, and the handler tables are
// frozen last. Hosts differ only in which steps they need, so they pick steps
// and leave the order to InitializeObjectModel.

typedef void ForceIncludeFunction();

enum ObjectModelStep
{
    kBuildClassRegistry = 1 << 0,   // Object::InitializeAllClasses
    kAssignMessageIDs = 1 << 1,     // GameObject::InitializeMessageIdentifiers
    kAssignManagerSlots = 1 << 2,   // ManagerContext::InitializeClasses
    kRegisterDefaultTags = 1 << 3,  // the built-in tags and layers
    kInitializeClasses = 1 << 4,    // Object::CallInitializeClass
    kBuildMessageHandlers = 1 << 5, // GameObject::InitializeMessageHandlers
};

// The usual selections.
enum : unsigned
{
    // Producing, transferring and finding objects by class.
    kObjectModelClassesOnly = kBuildClassRegistry,
    // What loading data needs: no class has initialised yet.
    kObjectModelLoading = kBuildClassRegistry | kAssignMessageIDs | kAssignManagerSlots,
    // Serialization alone: the classes' initialisers run, messages stay unset.
    kObjectModelSerialization = kBuildClassRegistry | kInitializeClasses,
    // Everything but the default tags and layers, which some hosts leave empty.
    kObjectModelRunning = kObjectModelLoading | kInitializeClasses | kBuildMessageHandlers,
    kObjectModelComplete = kObjectModelRunning | kRegisterDefaultTags,
};

struct ObjectModelStartup
{
    // Called first, so that their classes' registrations are linked in: each
    // folder's Register...Classes and a host's own classes.
    std::vector<ForceIncludeFunction*> registrations;
    // Registers classes whose bases must already be in the registry (stand-ins
    // for subsystems missing from the build); the registry is built once
    // before and once after it. Needs kBuildClassRegistry.
    ForceIncludeFunction* registerOnBuiltClasses = nullptr;
    unsigned steps = kObjectModelComplete;
};

void InitializeObjectModel(const ObjectModelStartup& startup);
void InitializeObjectModel(const std::vector<ForceIncludeFunction*>& registrations, unsigned steps);

// Forgets the message identifiers and runs every class's clean-up. The class
// registrations made by static initialisers are gone with it: a process
// cannot start the object model a second time.
void CleanupObjectModel();
