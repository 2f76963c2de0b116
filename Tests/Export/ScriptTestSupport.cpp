/*
 * Loads C# test assemblies, runs their static methods through Mono and turns exceptions and log
 * lines into gtest failures. A ScriptTestAssembly hands out classes, which are either registered
 * as script assets or passed to the functions that run a case, call a probe or check the list of
 * tests. Clean-up compares instance IDs: a guard records the live ones when built and destroys the
 * newer ones when it goes out of scope.
 */
#include "Tests/Export/ScriptTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Export/ExportRuntimeEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

ScriptTestAssembly::ScriptTestAssembly(const char* path, const char* fileName, void* aotModule)
    : m_Path(path)
    , m_FileName(fileName)
    , m_AotModule(aotModule)
{
}

// Loads on first use and caches the image. After a failed load the cache stays null, so each later
// call tries again and records another failure.
MonoImage* ScriptTestAssembly::GetImage()
{
    if (m_Image == nullptr)
    {
        // Registered before the load, so that the precompiled code is known when the assembly
        // comes in.
        if (m_AotModule != nullptr)
            RegisterExtraMonoModule(m_AotModule);
        if (MonoAssembly* assembly = LoadAssemblyWrapper(nullptr, 0, m_Path))
            m_Image = mono_assembly_get_image(assembly);
    }
    EXPECT_NE(m_Image, nullptr) << m_FileName << " did not load";
    return m_Image;
}

// Finds only classes in the namespace TorvuTests. Gives null without a failure of its own when the
// class is missing, so callers check.
MonoClass* ScriptTestAssembly::GetClass(const char* name)
{
    MonoImage* image = GetImage();
    return image != nullptr ? mono_class_from_name(image, "TorvuTests", name) : nullptr;
}

// Uses EXPECT and a null return because ASSERT needs a void function. The caller has to take the
// script out of the manager's set and destroy it, as ScriptPassRuntime's TearDown does.
MonoScript* AddScriptAsset(ScriptTestAssembly& assembly, const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    EXPECT_NE(manager, nullptr) << "no MonoManager for the script asset " << name;
    MonoClass* klass = assembly.GetClass(name);
    EXPECT_NE(klass, nullptr) << name << " is no class of " << assembly.GetFileName();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID(MonoScript)));
    script->SetName(name);
    script->Init("", 0, name, assembly.GetFileName(), false);
    script->Rebuild(klass, mono_domain_get(), *manager);
    manager->GetScripts().insert(PPtr<MonoScript>(script));
    return script;
}

void AddScriptAssets(ScriptTestAssembly& assembly, const char* const* names, size_t count,
                     std::vector<MonoScript*>* made)
{
    for (size_t i = 0; i < count; i++)
    {
        MonoScript* script = AddScriptAsset(assembly, names[i]);
        // Stops at the first failure; the scripts made before it are already in `made`, so the
        // caller can still remove them.
        ASSERT_NE(script, nullptr) << names[i];
        if (made != nullptr)
            made->push_back(script);
    }
}

// Includes objects of derived classes. IDs, unlike pointers, stay usable after an object is
// destroyed.
std::set<int> LiveObjectsOf(int classID)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids);
    return std::set<int>(ids.begin(), ids.end());
}

namespace
{
void DestroyForCleanUp(int instanceID)
{
    // Destroying an earlier object of the same sweep may have taken this one with it.
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    // A component leaves its game object's list first (deactivated, as when a
    // script destroys it), whatever other components require: the clean-up
    // must not leave the game object pointing at a deleted component.
    if (object->IsDerivedFrom(ClassID(Component)))
    {
        Torvu::Component& component = *static_cast<Torvu::Component*>(object);
        if (Torvu::GameObject* gameObject = component.GetGameObjectPtr())
            gameObject->RemoveComponent(&component);
    }
    // Deactivation runs code that may have destroyed it already.
    DestroyObject(Object::IDToPointer(instanceID));
}
} // namespace

DestroyNewObjectsOf::DestroyNewObjectsOf(int classID)
    : m_ClassID(classID)
    , m_Before(LiveObjectsOf(classID))
{
}

DestroyNewObjectsOf::~DestroyNewObjectsOf()
{
    // The loop walks a copy of the live IDs, so destroying objects does not disturb it. With {5,
    // 9} before and {5, 9, 12} now, only 12 is destroyed.
    for (int id : LiveObjectsOf(m_ClassID))
    {
        if (m_Before.count(id) == 0)
            DestroyForCleanUp(id);
    }
}

DestroyNewGameObjects::DestroyNewGameObjects()
    : m_Before(LiveObjectsOf(ClassID(GameObject)))
{
}

DestroyNewGameObjects::~DestroyNewGameObjects()
{
    for (int id : LiveObjectsOf(ClassID(GameObject)))
    {
        if (m_Before.count(id) == 0)
            DestroyObjectMonoImmediate(PPtr<Object>(id), false);
    }
}

// gtest finds this by its name and prints the case's name instead of its raw bytes.
void PrintTo(const ScriptCase& c, std::ostream* os)
{
    *os << c.name;
}

// gtest accepts only letters, digits and underscores here and needs unique names; C# method names
// serve as both.
std::string ScriptCaseName(const ::testing::TestParamInfo<ScriptCase>& info)
{
    return info.param.name;
}

void RunScriptCase(MonoClass* tests, const ScriptCase& c, int cleanUpClassID)
{
    ASSERT_NE(tests, nullptr);
    MonoMethod* method = mono_class_get_method_from_name(tests, c.name, 0);
    ASSERT_NE(method, nullptr) << c.name;

    DestroyNewObjectsOf made(cleanUpClassID);
    // Declared after `made`, so it is destroyed first and the capture is over before the clean-up
    // runs.
    LogCapture log;
    MonoObject* exception = nullptr;
    Invoke(method, nullptr, nullptr, &exception);
    // The streamed text is evaluated only on failure, so the exception is not null when it is
    // described.
    EXPECT_EQ(exception, nullptr) << ExceptionClassName(exception) << ": " << ExceptionMessage(exception);

    // Fatal, because the loop indexes the entries by the expected count. A case with no errors
    // fails on any captured line; one with three needs exactly those three, in order.
    ASSERT_EQ(log.Count(), c.errors.size()) << log.Dump();
    for (size_t i = 0; i < c.errors.size(); i++)
    {
        EXPECT_EQ(log.Entries()[i].message, c.errors[i]) << "line " << i;
        EXPECT_EQ(log.Entries()[i].mode, kError) << "line " << i;
    }
}

// `arguments` holds the address of a value type, such as a MonoBoolean, and the object itself for
// a reference type. After a null class or an exception a failure is recorded and the test goes on.
MonoObject* CallStatic(MonoClass* probes, const char* name, int parameterCount, void** arguments)
{
    EXPECT_NE(probes, nullptr);
    if (probes == nullptr)
        return nullptr;
    MonoObject* exception = nullptr;
    MonoObject* result = Invoke(FindManagedMethod(probes, name, parameterCount), nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr) << name << ": " << ExceptionClassName(exception) << ": "
                                  << ExceptionMessage(exception);
    return result;
}

void ExpectEveryTestListed(MonoClass* tests, const std::set<std::string>& listed)
{
    ASSERT_NE(tests, nullptr);
    std::set<std::string> declared;
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(tests, &iterator))
    {
        const uint32_t flags = mono_method_get_flags(method, nullptr);
        // Access is a number inside the mask, not a set of bits: public is 6 and protected is 4,
        // so testing for a shared bit would let protected methods in.
        if ((flags & MONO_METHOD_ATTR_ACCESS_MASK) == MONO_METHOD_ATTR_PUBLIC && (flags & MONO_METHOD_ATTR_STATIC) != 0)
            declared.insert(mono_method_get_name(method));
    }
    // Compares both ways. Overloads share one entry, and non-public helpers need no listing.
    EXPECT_EQ(declared, listed) << "a C# test that is not run, or a listed one that is missing";
}
