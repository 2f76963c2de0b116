/*
 * Brings up one engine and one Mono runtime for the whole test program and supplies the helpers
 * through which tests reach managed classes, methods and properties. SetUp runs before the first
 * test and goes in a fixed order: native classes, managers, runtime, internal calls, then the
 * assemblies. The helpers read the images it leaves behind, so they are usable only after it has
 * succeeded. Property access and exception texts all pass through FindManagedMethod and Invoke.
 */
#include "Tests/Export/ExportRuntimeEnvironment.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GUI/RegisterGUIClasses.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Text/RegisterTextClasses.h"
#include "Tests/Mono/MonoTestSupport.h"

// The probe's registration function, generated from Tests/Export/ProbeBindings.
void ExportProbe();

#ifdef EXPORT_PROBE_AOT_MODULE
// Ahead-of-time builds: the probe assembly's compiled module.
extern "C" void* EXPORT_PROBE_AOT_MODULE;
#endif

namespace
{
// Null until the last step of SetUp. It belongs to the loaded assembly and is not released here.
MonoImage* gProbeImage = nullptr;

class ExportRuntimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Has to come first, because the Produce calls below create objects by class ID and need
        // those classes registered.
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterFiltersClasses,
                               &RegisterMiscClasses, &RegisterMonoClasses, &RegisterCameraClasses, &RegisterTextClasses,
                               &RegisterGUIClasses},
                              kObjectModelComplete);

        SetManagerPtrInContext(ManagerContext::kTimeManager, new TimeManager(kCreateObjectDefault));
        SetManagerPtrInContext(ManagerContext::kDelayedCallManager, new DelayedCallManager(kCreateObjectDefault));
        // Cameras join the render manager and renderers the scene.
        SetManagerPtrInContext(ManagerContext::kRenderManager, Object::Produce(ClassID(RenderManager)));
        // Needs the render manager that was put into the context just above.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        SetManagerPtrInContext(ManagerContext::kScene, Object::Produce(ClassID(Scene)));
        // Mesh filters tell their renderers of mesh changes through these.
        InstallRendererHooks();

#ifdef EXPORT_PROBE_AOT_MODULE
        // The runtime must know the compiled module before it loads the assembly, so this precedes
        // the start-up.
        RegisterExtraMonoModule(EXPORT_PROBE_AOT_MODULE);
#endif
        // As the player does: the start-up registers the engine's internal
        // calls (InstallInternalCallRegistration), then the probe's join them.
        ASSERT_TRUE(StartTestRuntime(TORVU_TEST_DATA_DIR));
        ExportProbe();

        // The manager is placed in the context before it awakes, and GetEngineImage later finds it
        // there. The check after AwakeFromLoad makes sure that the engine assembly was loaded.
        MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
        SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_NE(manager->GetAssemblyImage(MonoManager::kEngineAssembly), nullptr);

        MonoAssembly* probe = LoadAssemblyWrapper(nullptr, 0, EXPORT_PROBE_ASSEMBLY);
        ASSERT_NE(probe, nullptr);
        gProbeImage = mono_assembly_get_image(probe);
    }
};

::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new ExportRuntimeEnvironment());
} // namespace

MonoImage* GetProbeImage()
{
    return gProbeImage;
}

// A missing class is reported as a failure and returned as null, so callers must expect null.
MonoClass* GetProbeClass(const char* name)
{
    MonoClass* klass = mono_class_from_name(gProbeImage, "TorvuTests", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

MonoImage* GetEngineImage()
{
    return GetMonoManagerPtr()->GetAssemblyImage(MonoManager::kEngineAssembly);
}

MonoClass* GetEngineClass(const char* name)
{
    MonoClass* klass = mono_class_from_name(GetEngineImage(), "TorvuEngine", name);
    EXPECT_NE(klass, nullptr) << name;
    return klass;
}

// Climbs from the class to its parents, so inherited members are found and the most derived
// declaration wins. Only name and parameter count are compared; overloads with equal counts are
// not told apart. Failure gives null, which Invoke accepts.
MonoMethod* FindManagedMethod(MonoClass* klass, const char* name, int parameterCount)
{
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        if (MonoMethod* method = mono_class_get_method_from_name(current, name, parameterCount))
            return method;
    }
    ADD_FAILURE() << "no method " << name << " with " << parameterCount << " parameters";
    return nullptr;
}

MonoObject* Invoke(MonoMethod* method, void* instance, void** arguments, MonoObject** exception)
{
    *exception = nullptr;
    // The failed lookup has already been reported. The result is null with no exception set.
    if (method == nullptr)
        return nullptr;
    return mono_runtime_invoke(method, instance, arguments, exception);
}

MonoObject* GetProperty(MonoObject* instance, const char* name, MonoObject** exception)
{
    MonoClass* klass = mono_object_get_class(instance);
    std::string getter = std::string("get_") + name;
    return Invoke(FindManagedMethod(klass, getter.c_str(), 0), instance, nullptr, exception);
}

// For a value type, value points to the data; for a reference type it is the object itself, and
// null passes a null reference.
void SetProperty(MonoObject* instance, const char* name, void* value, MonoObject** exception)
{
    MonoClass* klass = mono_object_get_class(instance);
    std::string setter = std::string("set_") + name;
    void* arguments[1] = {value};
    Invoke(FindManagedMethod(klass, setter.c_str(), 1), instance, arguments, exception);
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
    // An exception raised by the getter itself lands here and is dropped; the text is then
    // "(null)".
    MonoObject* inner = nullptr;
    MonoObject* message =
        Invoke(FindManagedMethod(mono_object_get_class(exception), "get_Message", 0), exception, nullptr, &inner);
    return ToUtf8(reinterpret_cast<MonoString*>(message));
}

// mono_object_new allocates without running a constructor, so the native pointer is set by hand.
MonoObject* NewBoundWrapper(MonoClass* klass, Object* object)
{
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    SetWrappedPtr(wrapper, object);
    return wrapper;
}

std::string ToUtf8(MonoString* string)
{
    if (string == nullptr)
        return "(null)";
    // Mono returns a buffer that the caller must release with mono_free, hence the copy first.
    char* utf8 = mono_string_to_utf8(string);
    std::string result(utf8);
    mono_free(utf8);
    return result;
}
