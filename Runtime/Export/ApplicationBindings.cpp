// Hand-written internal calls of TorvuEngine.Application.

#include "Runtime/Export/Generated/BaseClass.h"

#include <cstdlib>

#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/OpenURL.h"
#include "Runtime/Misc/WorldPlaying.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlatformPaths.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char kTorvuVersion[] = "1.0.1f3";
// The platform number scripts compare against.
const int kPlatform = 8;
}

void Application_CUSTOM_Quit()
{
    if (InputManager* input = GetInputManager())
        input->SetShouldQuit(true);
}

void Application_CUSTOM_CancelQuit()
{
    if (InputManager* input = GetInputManager())
        input->SetShouldQuit(false);
}

// Every level is in the build, so there is nothing to fetch ahead.
void Application_CUSTOM_PreloadLevel(int index)
{
}

void Application_CUSTOM_PreloadLevelName(MonoString* name)
{
}

float Application_CUSTOM_GetStreamProgressForLevelByName(MonoString* levelName)
{
    return 1.0F;
}

int Application_Get_Custom_PropStreamedBytes()
{
    return 0;
}

ScriptingBoolResult Application_Get_Custom_PropIsPlaying()
{
    return IsWorldPlaying() ? 1 : 0;
}

ScriptingBoolResult Application_Get_Custom_PropIsPlayer()
{
    return 1;
}

int Application_Get_Custom_PropPlatform()
{
    return kPlatform;
}

// The shell reads its data from the "Data" folder inside the application's
// own folder; scripts see the same path.
MonoString* Application_Get_Custom_PropDataPath()
{
    return MonoStringNew(AppendPathName(GetApplicationPath(), "Data"));
}

void Application_CUSTOM_Internal_ExternalCall(MonoString* script)
{
    DebugStringToFile(Format("External Call: %s", MonoStringToCpp(script).c_str()), 0, __FILE__, __LINE__, kWarning);
}

MonoString* Application_Get_Custom_PropTorvuVersion()
{
    return MonoStringNew(kTorvuVersion);
}

void Application_CUSTOM_OpenURL(MonoString* url)
{
    OpenURL(MonoStringToCpp(url));
}

void Application_CUSTOM_CommitSuicide(int mode)
{
    switch (mode)
    {
        case 0:
            printf_console("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
            std::abort();
        case 1:
            DebugStringToFile("Intentionally caused fatal error", 0, __FILE__, __LINE__, kFatal);
            break;
        case 2:
            std::abort();
        default:
            break;
    }
}
