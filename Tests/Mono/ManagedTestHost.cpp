// Runs the C# tests of MonoManagedTests.dll inside the embedded runtime and
// prints their totals as "N passed, N failed"; the exit code is 0 only when
// none failed.

#include <cstdio>
#include <string>

#include <mono/metadata/loader.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoMethodLookup.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Mono/MonoTestSupport.h"

void ForceIncludeMonoTestClasses();

namespace
{
MonoObject* CreateGameObject()
{
    return ObjectToMonoObjectImpl(Object::Produce(ClassID(GameObject)));
}

void DestroyObjectWithID(int instanceID)
{
    DestroyObject(Object::IDToPointer(instanceID));
}

// Hands the flag to managed code as a 32-bit integer that is 1 or 0.
int32_t IsAotOnly()
{
    return IsMonoAotOnlyBuild() ? 1 : 0;
}

void StartEngine()
{
    InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterMonoClasses, &ForceIncludeMonoTestClasses},
                          kObjectModelComplete);
}
} // namespace

int main()
{
    // The object model has to be up first, because the Object::Produce call below needs the
    // registered classes.
    StartEngine();
    if (!StartTestRuntime(TORVU_TEST_ENGINE_DATA_DIR))
    {
        std::printf("The runtime did not start.\n");
        return 1;
    }
    // The runtime looks up an internal call by its full managed name when a managed method first
    // needs it, so all three are registered before any test can run. A name that differs from the
    // managed declaration makes that call throw.
    mono_add_internal_call("TorvuTests.Native::CreateGameObject", reinterpret_cast<const void*>(&CreateGameObject));
    mono_add_internal_call("TorvuTests.Native::DestroyObject", reinterpret_cast<const void*>(&DestroyObjectWithID));
    mono_add_internal_call("TorvuTests.Native::IsAotOnly", reinterpret_cast<const void*>(&IsAotOnly));

    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID(MonoManager)));
    SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
    manager->SetAssemblyName(2, AppendPathName(TORVU_TEST_ASSEMBLY_DIR, "MonoManagedTests.dll"),
                             "MonoManagedTests.dll");
    manager->AwakeFromLoad(kDidLoadFromDisk);

    MonoClass* runner = manager->GetMonoClass("TestRunner", "TorvuTests");
    // A missing class skips the method lookup, so a missing class and a missing method both end in
    // the message below.
    MonoMethod* runAll = runner ? FindMethod(runner, "RunAll", true) : nullptr;
    if (runAll == nullptr)
    {
        std::printf("The test assembly did not load.\n");
        return 1;
    }
    // The result is copied into a native string because it is still examined after CleanupMono,
    // when the managed string no longer exists.
    const std::string summary = MonoStringToCpp(reinterpret_cast<MonoString*>(CallStaticMonoMethod(runAll, nullptr)));
    std::fflush(stdout);
    std::printf("%s\n", summary.c_str());
    std::fflush(stdout);

    DestroyObject(manager);
    CleanupMono();
    // A run in which nothing passed proves nothing either.
    const std::string allPassed = " 0 failed";
    // "12 passed, 0 failed" ends in " 0 failed" and succeeds. "12 passed, 10 failed" does not,
    // because the leading space in the pattern keeps "10 failed" from matching. "0 passed, 0
    // failed" is turned down by the last condition. The size test comes first so that the
    // subtraction cannot wrap round on a short or empty summary.
    const bool passed = summary.size() > allPassed.size() &&
                        summary.compare(summary.size() - allPassed.size(), allPassed.size(), allPassed) == 0 &&
                        summary.compare(0, 9, "0 passed,") != 0;
    return passed ? 0 : 1;
}
