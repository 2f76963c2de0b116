/*
 * Describes the GUI to the player as a module: its class list and the functions that four player
 * phases run. The description is built on the first call and shared by reference afterwards.
 */
#include "Runtime/GUI/GUIModule.h"

#include "Runtime/GUI/GUIManager.h"
#include "Runtime/GUI/RegisterGUIClasses.h"

const RuntimeModule& GetGUIModule()
{
    static const RuntimeModule kModule = []
    {
        RuntimeModule module;
        module.name = "GUI";
        module.classes = &GetGUIClasses;
        module.steps = {
            {PlayerPhase::kScriptRuntimeStarted, &InstallGUIManagerHooks},
            {PlayerPhase::kQueuedGUIEvents, &GUIManagerSendQueuedEvents},
            {PlayerPhase::kGUIRepaint, &GUIManagerRepaint},
            {PlayerPhase::kReleaseScriptGUIState, &GUIManagerReleaseDestroyedScriptStates},
        };
        return module;
    }();
    return kModule;
}
