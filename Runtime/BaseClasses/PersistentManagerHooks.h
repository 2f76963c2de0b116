#pragma once

class Object;

// The object model reaches the persistent manager (a layer above it) only
// through these functions, which that layer installs at start-up
// (Runtime/Utilities/Hooks.h). Until then only live objects exist: nothing is
// loadable and nothing is mapped to a file.
struct PersistentManagerHooks
{
    // True when the manager can produce the object for this ID.
    bool (*isInstanceIDAvailable)(int instanceID);
    // Finds or loads the object; null when it cannot.
    Object* (*readObject)(int instanceID);
    // Detaches the ID from its file entry (mode 1: mark the entry destroyed).
    void (*makeObjectUnpersistent)(int instanceID, int mode);
    // Conversions for the file currently being read or written.
    void (*instanceIDToLocalIdentifier)(int instanceID, int& localFileIndex, int& fileID);
    void (*localIdentifierToInstanceID)(int localFileIndex, int fileID, int& instanceID);
    // The class ID the ID's file entry would produce, without producing it;
    // -1 when the ID is not mapped to an available entry.
    int (*storedClassID)(int instanceID);
};

enum
{
    kDestroyFromFile = 1
};
