// Hand-written internal calls of TorvuEngine.SystemInfo.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/Input/SystemInfo.h"
#include "Runtime/Mono/MonoStrings.h"

MonoString* SystemInfo_Get_Custom_PropOperatingSystem()
{
    return MonoStringNew(systeminfo::GetOperatingSystem());
}

MonoString* SystemInfo_Get_Custom_PropProcessorType()
{
    return MonoStringNew(systeminfo::GetProcessorType());
}

int SystemInfo_Get_Custom_PropProcessorCount()
{
    return systeminfo::GetProcessorCount();
}

int SystemInfo_Get_Custom_PropSystemMemorySize()
{
    return systeminfo::GetPhysicalMemoryMB();
}
