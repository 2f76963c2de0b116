#pragma once

#include <cstddef>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoTypes.h"

class MonoScript;

// What the C# test assemblies of this folder share: loading the assembly,
// running one of its tests with the messages it must log, and checking that
// every test it declares is run.

// A test assembly loaded on first use; aotModule is its compiled module where
// the runtime runs ahead-of-time code, else null.
class ScriptTestAssembly
{
public:
    ScriptTestAssembly(const char* path, const char* fileName, void* aotModule);

    // Null, with a failure naming the file, where it does not load.
    MonoImage* GetImage();
    // A class of namespace TorvuTests.
    MonoClass* GetClass(const char* name);
    const char* GetFileName() const { return m_FileName; }

private:
    const char* m_Path;
    const char* m_FileName;
    void* m_AotModule;
    MonoImage* m_Image = nullptr;
};

// A script asset for the class `name` of the assembly, known to the
// MonoManager as the player knows the game's scripts, so that the engine binds
// clips, messages and script passes to behaviours of the class. Null, with a
// failure, where the class is missing.
MonoScript* AddScriptAsset(ScriptTestAssembly& assembly, const char* name);

// A script asset for each of the classes, appended to `made` where given;
// stops at the first class missing, with a fatal failure.
void AddScriptAssets(ScriptTestAssembly& assembly, const char* const* names, size_t count,
                     std::vector<MonoScript*>* made = nullptr);

template<size_t N>
void AddScriptAssets(ScriptTestAssembly& assembly, const char* const (&names)[N],
                     std::vector<MonoScript*>* made = nullptr)
{
    AddScriptAssets(assembly, names, N, made);
}

// The instance IDs of the live objects of the class and its subclasses.
std::set<int> LiveObjectsOf(int classID);

// Destroys the objects of the class a test made, so that every test starts
// from the same set (components taken off their game objects first).
class DestroyNewObjectsOf
{
public:
    explicit DestroyNewObjectsOf(int classID);
    ~DestroyNewObjectsOf();

private:
    int m_ClassID;
    std::set<int> m_Before;
};

// Destroys the game objects a test made, with their components, as scripts
// destroy them.
class DestroyNewGameObjects
{
public:
    DestroyNewGameObjects();
    ~DestroyNewGameObjects();

private:
    std::set<int> m_Before;
};

struct ScriptCase
{
    const char* name;
    // The messages the test logs, in order, all in error mode.
    std::vector<const char*> errors;
};

// Failures name the C# test rather than dumping the record's bytes.
void PrintTo(const ScriptCase& c, std::ostream* os);

// Runs the static test method c.name of `tests`: it must raise nothing and log
// exactly c.errors. Objects of cleanUpClassID it makes are destroyed after it.
void RunScriptCase(MonoClass* tests, const ScriptCase& c, int cleanUpClassID);

// Runs the static method `name` of the probe class; it must exist and raise
// nothing. Null where it does not run.
MonoObject* CallStatic(MonoClass* probes, const char* name, int parameterCount = 0, void** arguments = nullptr);

// Every public static method of `tests` is listed, and every listed one is declared.
void ExpectEveryTestListed(MonoClass* tests, const std::set<std::string>& listed);

// The same for the cases of a parameterised script test.
template<size_t N>
void ExpectEveryTestListed(MonoClass* tests, const ScriptCase (&cases)[N])
{
    std::set<std::string> listed;
    for (const ScriptCase& c : cases)
        listed.insert(c.name);
    ExpectEveryTestListed(tests, listed);
}

// Names each instance of a parameterised script test after its C# test.
std::string ScriptCaseName(const ::testing::TestParamInfo<ScriptCase>& info);
