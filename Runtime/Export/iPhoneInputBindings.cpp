// Hand-written internal calls of TorvuEngine.iPhoneInput and
// TorvuEngine.iPhoneSettings.

#include "Runtime/Export/Generated/iPhoneInput.h"

#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoStrings.h"

iphone::Touch iPhoneInput_CUSTOM_GetTouch(int index)
{
    if (index < 0 || index >= iphone::GetTouchCount())
        RaiseMonoException("Index out of bounds.");
    iphone::Touch touch;
    if (!iphone::GetTouch(index, touch))
        RaiseMonoException("Internal error.");
    return touch;
}

int iPhoneInput_Get_Custom_PropTouchCount()
{
    return iphone::GetTouchCount();
}

ScriptingBoolResult iPhoneInput_Get_Custom_PropMultiTouchEnabled()
{
    return iphone::IsMultiTouchEnabled() ? 1 : 0;
}

void iPhoneInput_Set_Custom_PropMultiTouchEnabled(ScriptingBool value)
{
    iphone::SetMultiTouchEnabled(value != 0);
}

int iPhoneInput_Get_Custom_PropAccelerationEventCount()
{
    return iphone::GetAccelerationCount();
}

iphone::Acceleration iPhoneInput_CUSTOM_GetAccelerationEvent(int index)
{
    iphone::Acceleration acceleration;
    if (!iphone::GetAcceleration(index, acceleration))
        RaiseMonoException("Index out of bounds.");
    return acceleration;
}

Vector3f iPhoneInput_Get_Custom_PropAcceleration()
{
    return iphone::GetAcceleration();
}

int iPhoneInput_Get_Custom_PropOrientation()
{
    return iphone::GetOrientation();
}

ScriptingBoolResult iPhoneSettings_Get_Custom_PropScreenCanDarken()
{
    return iphone::IsIdleTimerEnabled() ? 1 : 0;
}

void iPhoneSettings_Set_Custom_PropScreenCanDarken(ScriptingBool value)
{
    iphone::SetIdleTimerEnabled(value != 0);
}

MonoString* iPhoneSettings_Get_Custom_PropUniqueIdentifier()
{
    return MonoStringNew(iphone::GetDeviceUniqueIdentifier());
}

MonoString* iPhoneSettings_Get_Custom_PropName()
{
    return MonoStringNew(iphone::GetDeviceName());
}

MonoString* iPhoneSettings_Get_Custom_PropModel()
{
    return MonoStringNew(iphone::GetDeviceModel());
}

MonoString* iPhoneSettings_Get_Custom_PropSystemName()
{
    return MonoStringNew(iphone::GetDeviceSystemName());
}

MonoString* iPhoneSettings_Get_Custom_PropSystemVersion()
{
    return MonoStringNew(iphone::GetDeviceSystemVersion());
}
