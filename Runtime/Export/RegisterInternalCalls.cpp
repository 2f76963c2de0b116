#include "Runtime/Export/RegisterInternalCalls.h"

#include "Runtime/Export/AnimationEventDelivery.h"
#include "Runtime/Export/ScriptPassHooks.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Utilities/Service.h"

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

namespace
{
class AllInternalCalls : public InternalCallRegistration
{
public:
    void RegisterInternalCalls() override { RegisterAllInternalCalls(); }
};
} // namespace

void InstallInternalCallRegistration()
{
    static AllInternalCalls registration;
    InstallService<InternalCallRegistration>(&registration);
    // Shader script passes call scripts; they come with the scripting API.
    InstallScriptPassHooks();
    // The download bindings note the main thread.
    InitializeDownloadBindings();
    // Animation events call script methods.
    InstallAnimationEventDelivery();
}
