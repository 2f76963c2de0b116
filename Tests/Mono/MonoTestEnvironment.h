#pragma once

#include <string>

class MonoManager;

// The start-up that every runtime test relies on runs once per test process,
// before the first test: the engine classes register (the script
// behaviour among them), message IDs are assigned, classes
// initialise, and the embedded runtime starts on the engine's data folder.
// A process can start the runtime only once.
//
// Test-only classes use spare class IDs 220 to 229.

// The data folder holding the engine assembly.
std::string GetEngineDataFolder();
// The folder holding the test assemblies (GameScriptsFirstPass.dll,
// GameScripts.dll, TorvuEngineMinimal.dll, TorvuEngineBadLayout.dll).
std::string GetTestAssemblyFolder();
std::string GetTestAssemblyPath(const char* fileName);

// A manager in context slot 5 with no assemblies listed; destroyed (and the
// slot cleared) with the scope.
class ScopedMonoManager
{
public:
    ScopedMonoManager();
    ~ScopedMonoManager();
    ScopedMonoManager(const ScopedMonoManager&) = delete;
    ScopedMonoManager& operator=(const ScopedMonoManager&) = delete;

    MonoManager& operator*() const { return *m_Manager; }
    MonoManager* operator->() const { return m_Manager; }
    MonoManager* get() const { return m_Manager; }

    // The engine assembly at index 0 and the two game script assemblies at 2
    // and 3, loaded.
    int LoadEngineAndScripts();

private:
    MonoManager* m_Manager;
};
