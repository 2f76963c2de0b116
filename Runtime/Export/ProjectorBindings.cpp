// Hand-written internal calls of TorvuEngine.Projector.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Effects/Projector.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"

// By the instance ID the wrapper holds (0 for null), whether or not the
// material is loaded; the projector is not marked changed.
void Projector_SetMaterial(Reference<Projector> self, MonoObject* value)
{
    Projector* projector = self.GetReference();
    projector->SetMaterial(PPtr<Torvu::Material>(value != nullptr ? GetWrapperInstanceID(value) : 0));
}
