#include "Runtime/Player/PlayerEntryPoints.h"

#include <cstdlib>

#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Player/Player.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerModules.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
bool InitializeMonoWithBindings(const std::string& runtimeDirectory, const std::string& dataDirectory)
{
    // The runtime registers the engine's internal calls as it starts; the
    // bindings hand it their tables first.
    RunPlayerPhase(GetPlayerModules(), PlayerPhase::kBeforeScriptRuntime);
    if (!InitializeMonoFromMain(runtimeDirectory, dataDirectory))
        return false;
    // Without the engine assembly no script can run and no engine object gets
    // a managed wrapper: a game that cannot start, not one without scripts. A
    // folder without "mainData" is no data folder at all, which the engine's
    // start-up says in its own words.
    if (IsFileCreated(AppendPathName(dataDirectory, "mainData")) && !CheckEngineAssembly())
        return false;
    // From here on the frame, level loads (which end with a full collection
    // of the script heap) and the tear-down take every module's steps.
    SetActivePlayerModules(GetPlayerModules());
    RunPlayerPhase(GetPlayerModules(), PlayerPhase::kScriptRuntimeStarted);
    return true;
}
} // namespace

PlayerStartupSteps GetDefaultPlayerStartupSteps()
{
    PlayerStartupSteps steps;
    steps.initializeMono = &InitializeMonoWithBindings;
    steps.initEngineNoGraphics = &PlayerInitEngineNoGraphics;
    steps.initializeGfxDevice = &InitializeGfxDevice;
    steps.initEngineGraphics = &PlayerInitEngineGraphics;
    steps.inputInit = &iphone::InputInit;
    steps.loadFirstLevel = &PlayerLoadFirstLevel;
    return steps;
}

PlayerStartupSteps& GetPlayerStartupSteps()
{
    static PlayerStartupSteps steps = GetDefaultPlayerStartupSteps();
    return steps;
}

bool TorvuInitApplicationSteps(const std::string& bundlePath)
{
    PlayerStartupSteps& steps = GetPlayerStartupSteps();
    const std::string dataFolder = AppendPathName(bundlePath, "Data");

    if (!steps.initializeMono(dataFolder, dataFolder))
    {
        printf_console("   mono intialization failed\n");
        return false;
    }
    if (!steps.initEngineNoGraphics(dataFolder, bundlePath))
    {
        printf_console("   engine intialization failed\n");
        return false;
    }
    // The script manager loads the assemblies as "mainData" is read; the
    // engine assembly was checked beforehand, but the runtime may still
    // refuse to load it.
    const MonoManager* monoManager = GetMonoManagerPtr();
    if (IsMonoInitialized() && monoManager != nullptr &&
        monoManager->GetAssemblyImage(MonoManager::kEngineAssembly) == nullptr)
    {
        printf_console("   mono intialization failed\n");
        return false;
    }
    if (!steps.initializeGfxDevice())
    {
        printf_console("   gfx device intialization failed\n");
        return false;
    }
    if (!steps.initEngineGraphics(false))
    {
        printf_console("   gfx intialization failed\n");
        return false;
    }
    steps.inputInit();
    steps.loadFirstLevel();
    return true;
}

extern "C"
{
    void TorvuInitApplication(const char* bundlePath)
    {
        if (!TorvuInitApplicationSteps(bundlePath != nullptr ? bundlePath : ""))
            exit(1);
    }

    void TorvuInputProcess()
    {
        if (GetPlayerPause())
            return;
        iphone::InputProcess();
    }

    void TorvuPlayerLoop()
    {
        if (GetPlayerPause())
            return;
        PlayerLoop(false);
    }

    void TorvuPause(bool pause)
    {
        SetPlayerPause(pause);
    }

    void TorvuCleanup()
    {
        PlayerCleanup(false, true);
    }
}
