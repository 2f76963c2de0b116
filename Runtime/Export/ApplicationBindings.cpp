// Hand-written internal calls of TorvuEngine.Application.

#include "Runtime/Export/Generated/BaseClass.h"

#include <cstdlib>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Export/ObjectLevelHooks.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformPaths.h"
#include "Runtime/Utilities/Word.h"

namespace
{

// Answers script calls about levels, player settings and diagnostics. Loading and the state of the
// loaded level go through the function table that RequireLevelLoaderFunctions returns; without a
// table these calls do nothing or give a zero or empty result. Questions about the build's own
// levels are answered from the build settings, by index through LevelCount and IsLevelInBuild.
// Without build settings the count is 0, so no index is in the build.
int LevelCount()
{
    BuildSettings* settings = GetBuildSettings();
    return settings != nullptr ? settings->GetLevelCount() : 0;
}

} // namespace

// Every level of the build is in the player already.
bool IsLevelInBuild(int index)
{
    // With three levels, 0 to 2 pass while -1 and 3 fail.
    return index >= 0 && index < LevelCount();
}

void Application_CUSTOM_GarbageCollectUnusedAssets()
{
    if (const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.GarbageCollectUnusedAssets"))
        loader->collectUnusedAssets();
}

int Application_Get_Custom_PropLoadedLevel()
{
    const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.loadedLevel");
    // The fallback 0 is also the index of the first level, so a result of 0 alone does not show
    // that a level is loaded.
    return loader != nullptr ? loader->getLoadedLevel() : 0;
}

MonoString* Application_Get_Custom_PropLoadedLevelName()
{
    const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.loadedLevelName");
    return MonoStringNew(loader != nullptr ? loader->getLoadedLevelName() : std::string());
}

void Application_CUSTOM_LoadLevel(int index)
{
    // The second argument is the additive flag: false here, true in LoadLevelAdditive.
    if (const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.LoadLevel"))
        loader->loadLevel(index, false);
}

void Application_CUSTOM_LoadLevelAdditive(int index)
{
    if (const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.LoadLevelAdditive"))
        loader->loadLevel(index, true);
}

void Application_CUSTOM_LoadLevelName(MonoString* name, ScriptingBool additive)
{
    const std::string levelName = MonoStringToCpp(name);
    // One call serves both modes by name; any nonzero flag counts as additive.
    if (const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.LoadLevelName"))
        loader->loadLevelNamed(levelName, additive != 0);
}

ScriptingBoolResult Application_Get_Custom_PropIsLoadingLevel()
{
    const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.isLoadingLevel");
    return loader != nullptr && loader->isLoadingLevel() ? 1 : 0;
}

float Application_CUSTOM_GetStreamProgressForLevel(int levelIndex)
{
    // Progress is all or nothing: with four levels, index 3 gives 1 and index 4 gives 0.
    return IsLevelInBuild(levelIndex) ? 1.0F : 0.0F;
}

ScriptingBoolResult Application_CUSTOM_CanStreamedLevelBeLoadedByName(MonoString* levelName)
{
    const std::string name = MonoStringToCpp(levelName);
    BuildSettings* settings = GetBuildSettings();
    // GetLevelIndex gives -1 for a name that is not in the build. A hit returns at once, so the
    // loader is needed only for names the build does not know.
    if (settings != nullptr && settings->GetLevelIndex(name) != -1)
        return 1;
    // Levels that asset bundles brought in are known to the loader only.
    const LevelLoaderFunctions* loader = RequireLevelLoaderFunctions("Application.CanStreamedLevelBeLoaded");
    return loader != nullptr && loader->hasLateBoundLevel(name) ? 1 : 0;
}

void Application_CUSTOM_DontDestroyOnLoad(MonoObject* target)
{
    // A wrapper whose object is gone names nothing, as null does.
    Object* object = PPtr<Object>(target != nullptr ? GetWrapperInstanceID(target) : 0);
    // A null target is ignored without an exception.
    if (object != nullptr)
        KeepObjectAcrossLevelLoads(*object);
}

MonoString* Application_Get_Custom_PropSrcValue()
{
    PlayerSettings* settings = GetPlayerSettings();
    return MonoStringNew(settings != nullptr ? settings->GetSrcValue() : std::string());
}

void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    // The script text is only logged as a warning, not run. It is passed as an argument and not as
    // the format, so percent signs in it are printed as they stand.
    DebugStringToFile(Format("External Call: %s", MonoStringToCpp(script).c_str()), 0, __FILE__, __LINE__, kWarning);
}

void Application_CUSTOM_CommitSuicide(int mode)
{
    switch (mode)
    {
    // The process ends through abort, not through the dereference the message speaks of. abort
    // does not return, so the case needs no break.
    case 0: printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n"); std::abort();
    // Goes through the log at fatal level instead of calling abort here.
    case 1: DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, kFatal); break;
    case 2: std::abort();
    default: break;
    }
}
