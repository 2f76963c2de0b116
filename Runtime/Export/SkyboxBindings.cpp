// Hand-written internal calls of TorvuEngine.Skybox.

#include "Runtime/Export/Generated/Graphics.h"

#include "Runtime/Effects/Skybox.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"

MonoObject* Skybox_Get_Custom_PropMaterial(Reference<Skybox> self)
{
    return ObjectToMonoObjectImpl(self.GetReference()->GetMaterial());
}

void Skybox_Set_Custom_PropMaterial(Reference<Skybox> self, MonoObject* value)
{
    Skybox* skybox = self.GetReference();
    // The component itself must be alive, since GetReference raises otherwise, but the material
    // may be null: GetOptionalReference hands that on as a null material instead of raising.
    skybox->SetMaterial(GetOptionalReference<Torvu::Material>(value));
}
