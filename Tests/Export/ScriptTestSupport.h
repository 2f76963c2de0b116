#pragma once

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoTypes.h"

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

private:
    const char* m_Path;
    const char* m_FileName;
    void* m_AotModule;
    MonoImage* m_Image = nullptr;
};

// The instance IDs of the live objects of the class and its subclasses.
std::set<int> LiveObjectsOf(int classID);

// Destroys the objects of the class a test made, so that every test starts
// from the same set.
class DestroyNewObjectsOf
{
public:
    explicit DestroyNewObjectsOf(int classID);
    ~DestroyNewObjectsOf();

private:
    int m_ClassID;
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

// Every public static method of `tests` is listed, and every listed one is declared.
void ExpectEveryTestListed(MonoClass* tests, const std::set<std::string>& listed);
