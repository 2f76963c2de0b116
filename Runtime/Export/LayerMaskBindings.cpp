// Hand-written internal calls of TorvuEngine.LayerMask.

#include "Runtime/Export/Generated/BaseClass.h"

#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Mono/MonoStrings.h"

MonoString* LayerMask_CUSTOM_LayerToName(int layer)
{
    // A negative layer turns into a large unsigned number before the lookup: -1 becomes
    // 4294967295.
    return MonoStringNew(LayerToString(static_cast<uint32_t>(layer)));
}

int LayerMask_CUSTOM_NameToLayer(MonoString* layerName)
{
    return StringToLayer(MonoStringToCpp(layerName));
}
