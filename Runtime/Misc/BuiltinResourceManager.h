#pragma once

#include <map>
#include <set>
#include <string>

class Object;

// The path name of the built-in resource file. Start-up redirects it to the
// file in the data folder (PersistentManager::SetPathRemap); path names are
// compared without case.
extern const char* const kResourcePath;

// The catalogue of the assets shipped in the built-in resource file: which
// name and class each fixed file ID holds. Data files refer to these assets
// by file ID; engine code asks by class and name and gets the object loaded
// on demand through the persistent manager.
//
// The engine's built-in script assets are not read from the file: they are
// made in memory and bound to their fixed file IDs, so references to them
// resolve without any read.
class BuiltinResourceManager
{
public:
    struct Resource
    {
        int classID; // the class the entry was registered as; -1 for an unknown class name
        int fileID;  // in the built-in resource file
    };

    // Entries with equal names keep their registration order.
    typedef std::multimap<std::string, Resource> Resources;

    BuiltinResourceManager();

    // Registers the engine's catalogue. Runs once, at graphics start-up, after
    // the classes are registered (class names are resolved here).
    void InitializeResources();
    // Makes the built-in scripts and binds them to their file IDs. Runs once,
    // before the global managers are loaded.
    void RegisterBuiltinScripts();

    void RegisterResource(int fileID, const char* name, const char* className);
    // A file ID registered twice is reported; the set keeps it once.
    void RegisterUsedFileID(int fileID, const std::string& name);
    // The script, or null when script assets cannot be made (no scripting
    // runtime linked).
    Object* DoRegisterBuiltinScript(int fileID, const char* className, const char* assemblyIdentifier,
                                    bool isEditorScript);

    // The first entry of that exact name whose class is classID or derives
    // from it and whose object loads as such a class, given the hide flags;
    // null when there is none. Each matching entry that fails to load is
    // reported once per call.
    Object* GetResource(int classID, const std::string& name, int hideFlags);

    const Resources& GetResources() const { return m_Resources; }
    const std::set<int>& GetUsedFileIDs() const { return m_UsedFileIDs; }

private:
    Resources m_Resources;
    std::set<int> m_UsedFileIDs;
};

// The process-wide catalogue; never destroyed.
BuiltinResourceManager& GetBuiltinResourceManager();

// Script assets (MonoScript) belong to the scripting runtime, a layer above
// this one. Start-up installs the function that finishes a built-in script
// this file produced by class ID: MonoScript::Init with an empty text, the
// class name, the assembly identifier and the editor flag, and the path name
// set to the class name. It is a service (Runtime/Utilities/Service.h):
// without the scripting runtime (tools, tests) the scripts get only their
// names.
class BuiltinScriptSetup
{
public:
    virtual ~BuiltinScriptSetup() = default;
    virtual void SetupBuiltinScript(Object& /*script*/, const std::string& /*className*/,
                                    const std::string& /*assemblyIdentifier*/, bool /*isEditorScript*/)
    {
    }
};
