// Hand-written internal calls of TorvuEngine.PlayerPrefs. A null key or
// string arrives as "".

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Input/PlayerPrefs.h"
#include "Runtime/Mono/MonoStrings.h"

ScriptingBoolResult PlayerPrefs_CUSTOM_TrySetInt(MonoString* key, int value)
{
    // The store's own success flag goes back to the script as 1 or 0, so a refused write is
    // reported rather than raised here.
    return PlayerPrefs::SetInt(MonoStringToCpp(key), value) ? 1 : 0;
}

ScriptingBoolResult PlayerPrefs_CUSTOM_TrySetFloat(MonoString* key, float value)
{
    return PlayerPrefs::SetFloat(MonoStringToCpp(key), value) ? 1 : 0;
}

ScriptingBoolResult PlayerPrefs_CUSTOM_TrySetSetString(MonoString* key, MonoString* value)
{
    // Both strings are converted before the call, so a null value is stored as an empty string and
    // cannot be told from one later.
    return PlayerPrefs::SetString(MonoStringToCpp(key), MonoStringToCpp(value)) ? 1 : 0;
}

int PlayerPrefs_CUSTOM_GetInt(MonoString* key, int defaultValue)
{
    return PlayerPrefs::GetInt(MonoStringToCpp(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(MonoString* key, float defaultValue)
{
    return PlayerPrefs::GetFloat(MonoStringToCpp(key), defaultValue);
}

MonoString* PlayerPrefs_CUSTOM_GetString(MonoString* key, MonoString* defaultValue)
{
    // The default is converted before the lookup, so a null default never comes back as null.
    return MonoStringNew(PlayerPrefs::GetString(MonoStringToCpp(key), MonoStringToCpp(defaultValue)));
}

ScriptingBoolResult PlayerPrefs_CUSTOM_HasKey(MonoString* key)
{
    return PlayerPrefs::HasKey(MonoStringToCpp(key)) ? 1 : 0;
}

void PlayerPrefs_CUSTOM_DeleteKey(MonoString* key)
{
    // Unlike the setters, this hands no result back to the script.
    PlayerPrefs::DeleteKey(MonoStringToCpp(key));
}

void PlayerPrefs_CUSTOM_DeleteAll()
{
    PlayerPrefs::DeleteAll();
}
