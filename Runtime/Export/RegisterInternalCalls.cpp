#include "Runtime/Export/RegisterInternalCalls.h"

#include "Runtime/Export/AnimationEventDelivery.h"
#include "Runtime/Export/ScriptPassHooks.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/Hooks.h"

const InternalCallRegistrationFunction sMonoBindingsRegistration[13] = {
    &ExportBaseClass, &ExportAnimations,  &ExportGraphics,   &ExportGUI,         &ExportGUIUtility,
    &ExportHandles,   &ExportMath,        &ExportNetworking, &ExportNewDynamics, &ExportScriptAssets,
    &ExportUtils,     &ExportiPhoneInput, nullptr,
};

void RegisterAllInternalCalls()
{
    for (const InternalCallRegistrationFunction* function = sMonoBindingsRegistration; *function != nullptr; ++function)
        (*function)();
}

void InstallInternalCallRegistration()
{
    static const InternalCallRegistrationHooks kHooks = {&RegisterAllInternalCalls};
    InstallHooks(&kHooks);
    // Shader script passes call scripts; they come with the scripting API.
    InstallScriptPassHooks();
    // The download bindings note the main thread.
    InitializeDownloadBindings();
    // Animation events call script methods.
    InstallAnimationEventDelivery();
}
