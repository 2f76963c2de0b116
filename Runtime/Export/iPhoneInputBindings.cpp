// Hand-written internal calls of TorvuEngine.iPhoneInput.

#include "Runtime/Export/Generated/iPhoneInput.h"

#include "Runtime/Mono/MonoExceptions.h"

iphone::Touch iPhoneInput_CUSTOM_GetTouch(int index)
{
    // Valid indices run from 0 to the touch count minus one: with two touches, index 2 raises.
    if (index < 0 || index >= iphone::GetTouchCount())
        RaiseMonoException("Index out of bounds.");
    iphone::Touch touch;
    if (!iphone::GetTouch(index, touch))
        RaiseMonoException("Internal error.");
    return touch;
}

iphone::Acceleration iPhoneInput_CUSTOM_GetAccelerationEvent(int index)
{
    iphone::Acceleration acceleration;
    // No count is read here; the lookup's own false result serves as the bounds test.
    if (!iphone::GetAcceleration(index, acceleration))
        RaiseMonoException("Index out of bounds.");
    return acceleration;
}
