/*
 * Brings up the scripting runtime once for the whole test program and implements the helpers that
 * call managed code by name. An environment object registered with gtest fills the manager
 * context, starts the runtime and loads the probe assembly before the first test runs. After that,
 * the helpers find a class in the engine or probe image, find a method by name and parameter
 * count, and invoke it. A failed method lookup is recorded as a test failure and yields null
 * instead of a call.
 */
#include "Tests/Input/ScriptingTestSupport.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Tests/Mono/MonoTestSupport.h"

#ifdef INPUT_SCRIPTING_PROBE_AOT_MODULE
// The macro expands to the symbol's own name, so the build decides which linked module is declared
// here and registered in SetUp.
extern "C" void* INPUT_SCRIPTING_PROBE_AOT_MODULE;
#endif

namespace
{
// Set by the last step of SetUp and read by CallProbe, so it is null until the environment is up.
MonoImage* gProbeImage = nullptr;

// The global below hands an instance to gtest, which owns and deletes it.
class ScriptingEnvironment : public ::testing::Environment
{
public:
    // The order matters: classes are registered before objects of them are made, and the runtime
    // runs before the script manager is produced. A failed ASSERT leaves the remaining steps
    // undone.
    void SetUp() override
    {
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterMonoClasses, &RegisterInputClasses},
                              kObjectModelComplete);

        SetManagerPtrInContext(ManagerContext::kTimeManager, new TimeManager(kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kInputManager, new InputManager(kCreateObjectDefault));

#ifdef INPUT_SCRIPTING_PROBE_AOT_MODULE
        RegisterExtraMonoModule(INPUT_SCRIPTING_PROBE_AOT_MODULE);
#endif
        ASSERT_TRUE(StartTestRuntime(TORVU_TEST_DATA_DIR));
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        // GetEngineClass looks classes up in this image, so a missing engine assembly is caught
        // here and not in the first test.
        ASSERT_NE(manager->GetAssemblyImage(MonoManager::kEngineAssembly), nullptr);

        MonoAssembly* probe = LoadAssemblyWrapper(nullptr, 0, INPUT_SCRIPTING_PROBE_ASSEMBLY);
        ASSERT_NE(nullptr, probe);
        gProbeImage = mono_assembly_get_image(probe);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ScriptingEnvironment());

// Accepts a null class, so a failed class lookup passes through as a null method and callers only
// have to test the method.
MonoMethod* FindMethod(MonoClass* klass, const char* name, int parameterCount)
{
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
    EXPECT_NE(nullptr, method) << name << " with " << parameterCount << " parameters";
    return method;
}
} // namespace

MonoClass* GetEngineClass(const char* name)
{
    MonoImage* image = GetMonoManagerPtr()->GetAssemblyImage(MonoManager::kEngineAssembly);
    MonoClass* klass = mono_class_from_name(image, "TorvuEngine", name);
    EXPECT_NE(nullptr, klass) << name;
    return klass;
}

// Overloads with equal parameter counts cannot be told apart here. A null result can mean a void
// method, a managed exception or a failed lookup.
MonoObject* CallStatic(const char* className, const char* method, int parameterCount, void** arguments,
                       MonoObject** exception)
{
    *exception = nullptr;
    MonoMethod* found = FindMethod(GetEngineClass(className), method, parameterCount);
    return found != nullptr ? mono_runtime_invoke(found, nullptr, arguments, exception) : nullptr;
}

MonoObject* CallProbe(const char* method, int parameterCount, void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_class_from_name(gProbeImage, "TorvuTests", "InputScriptingProbe");
    MonoMethod* found = FindMethod(klass, method, parameterCount);
    return found != nullptr ? mono_runtime_invoke(found, nullptr, arguments, exception) : nullptr;
}

// A property getter is a method named with the prefix get_, so "seed" becomes get_seed with no
// parameters.
MonoObject* GetStatic(const char* className, const char* property, MonoObject** exception)
{
    return CallStatic(className, (std::string("get_") + property).c_str(), 0, nullptr, exception);
}

// The setter's result is dropped, so the caller learns of a managed failure only from *exception.
void SetStatic(const char* className, const char* property, void* value, MonoObject** exception)
{
    void* arguments[1] = {value};
    CallStatic(className, (std::string("set_") + property).c_str(), 1, arguments, exception);
}

MonoString* NewString(const char* text)
{
    return mono_string_new(mono_domain_get(), text);
}

// Takes a MonoObject so that the result of an invoke can be passed in without a cast.
std::string ToUtf8(MonoObject* string)
{
    if (string == nullptr)
        return "(null)";
    char* utf8 = mono_string_to_utf8(reinterpret_cast<MonoString*>(string));
    std::string result(utf8);
    // The buffer was allocated by Mono and has to go back through mono_free, after the text has
    // been copied.
    mono_free(utf8);
    return result;
}

std::string ExceptionClassName(MonoObject* exception)
{
    if (exception == nullptr)
        return "(none)";
    MonoClass* klass = mono_object_get_class(exception);
    return std::string(mono_class_get_namespace(klass)) + "." + mono_class_get_name(klass);
}

std::string ExceptionMessage(MonoObject* exception)
{
    if (exception == nullptr)
        return "(no exception)";
    // Receives an exception thrown by the getter itself, which is then dropped.
    MonoObject* inner = nullptr;
    MonoMethod* getMessage = FindMethod(mono_get_exception_class(), "get_Message", 0);
    return ToUtf8(mono_runtime_invoke(getMessage, exception, nullptr, &inner));
}
