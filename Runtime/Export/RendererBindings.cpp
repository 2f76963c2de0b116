// Hand-written internal calls of TorvuEngine.Renderer: switches that mark the
// renderer changed, bounds, drawing once, and the material slots.

#include "Runtime/Export/Generated/Graphics.h"

#include <algorithm>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/RowHelpers.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/TransformType.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"

using Torvu::Material;

namespace
{
// The renderer's own copy of a material (the default material's for none).
Material* InstanceOf(Renderer& renderer, int slot)
{
    // A slot past the end counts as having no material, so GetMaterial is not called with an index
    // outside the slots.
    Material* shared =
        slot < renderer.GetMaterialCount() ? static_cast<Material*>(renderer.GetMaterial(slot)) : nullptr;
    return Material::GetInstantiatedMaterial(shared, renderer);
}

// Serves both array setters. The reference and the array are checked before the slot count
// changes, so raising leaves the renderer's materials as they were.
void SetAllMaterials(Reference<Renderer> self, MonoArray* value)
{
    Renderer* renderer = self.GetReference();
    if (value == nullptr)
        RaiseNullException("");
    const int count = mono_array_length_safe(value);
    // The array's length becomes the slot count: three elements on a renderer with five slots
    // leave three, and an empty array leaves none. A null element, or one whose material is gone,
    // still takes up its slot as null, so later materials keep their index.
    renderer->SetMaterialCount(count);
    for (int i = 0; i < count; i++)
        renderer->SetMaterial(GetOptionalReference<Material>(mono_array_get(value, MonoObject*, i)), i);
}

} // namespace

// Slot 0 holds the material; a renderer without slots gets one.
void SetFirstMaterial(Renderer& renderer, PPtr<Material> material)
{
    // Grows the slots from 0 to 1 but never shrinks them: with three slots the count stays 3, and
    // slots 1 and 2 keep their materials.
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(material, 0);
}

void Renderer_SetCastShadows(Reference<Renderer> self, ScriptingBool value)
{
    Renderer* renderer = self.GetReference();
    // The managed bool arrives as a number, and any value other than 0 switches shadows on.
    renderer->SetCastShadows(value != 0);
    renderer->SetDirty();
}

void Renderer_SetReceiveShadows(Reference<Renderer> self, ScriptingBool value)
{
    Renderer* renderer = self.GetReference();
    renderer->SetReceiveShadows(value != 0);
    renderer->SetDirty();
}

void Renderer_Set_Custom_PropLightmapTilingOffset(Reference<Renderer> self, Vector4f value)
{
    Renderer* renderer = self.GetReference();
    renderer->SetLightmapTilingOffset(value);
    renderer->SetDirty();
}

// Draws the renderer at once, outside the render queue, so this function has to set up the
// object's matrix itself. A null self raises even when there is no device.
void Renderer_CUSTOM_Render(Reference<Renderer> self, int material)
{
    Renderer* renderer = self.GetReference();
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // The matrix the render queue draws the renderer with: renderers bake
    // their scale into the geometry, so only mirroring comes from the
    // transform type.
    Matrix4x4f objectToWorld;
    // This value stays in use for a renderer whose game object has no transform; it is then drawn
    // with the identity matrix.
    int transformType = kNoScaleTransform;
    if (Transform* transform = renderer->QueryComponent<Transform>())
    {
        objectToWorld = transform->GetLocalToWorldMatrixNoScale();
        // CalculateTransformMatrix is called for its return value only; the matrix it fills is
        // dropped. The mask keeps just the mirroring bit, because the matrix used for drawing
        // carries no scale from which mirroring could be seen.
        Matrix4x4f full;
        transformType = transform->CalculateTransformMatrix(full) & kOddNegativeScaleTransform;
    }
    else
        objectToWorld.SetIdentity();
    // The push and pop must stay paired around the draw, so that whatever is drawn next finds the
    // matrix that was set before this call.
    device->PushMatrix();
    GLSetupMatrix(objectToWorld, transformType);
    renderer->Render(material);
    device->PopMatrix();
}

// Hands out the material in slot 0 itself, without making the renderer its own copy as the
// material getter does. A renderer without slots gives null and gains no slot.
MonoObject* Renderer_Get_Custom_PropSharedMaterial(Reference<Renderer> self)
{
    Renderer* renderer = self.GetReference();
    if (renderer->GetMaterialCount() == 0)
        return nullptr;
    return ObjectToMonoObjectImpl(static_cast<Material*>(renderer->GetMaterial(0)));
}

MonoArray* Renderer_Get_Custom_PropSharedMaterials(Reference<Renderer> self)
{
    Renderer* renderer = self.GetReference();
    return ContainerToMonoObjectArray(renderer->GetMaterialArray(), ClassID(Material));
}

// The materials are stored as given, exactly as in Renderer_Set_Custom_PropMaterials; the two
// properties differ only in their getters.
void Renderer_Set_Custom_PropSharedMaterials(Reference<Renderer> self, MonoArray* value)
{
    SetAllMaterials(self, value);
}

// Reading this property can change the renderer: if the copy is not what slot 0 holds, it is
// stored there, so the script edits the material the renderer draws with. Without slots, shared is
// null, and a copy made from the default material creates slot 0.
MonoObject* Renderer_Get_Custom_PropMaterial(Reference<Renderer> self)
{
    Renderer* renderer = self.GetReference();
    const int count = renderer->GetMaterialCount();
    Material* shared = count > 0 ? static_cast<Material*>(renderer->GetMaterial(0)) : nullptr;
    Material* instance = InstanceOf(*renderer, 0);
    if (instance != shared)
        SetFirstMaterial(*renderer, instance);
    return ObjectToMonoObjectImpl(instance);
}

MonoArray* Renderer_Get_Custom_PropMaterials(Reference<Renderer> self)
{
    Renderer* renderer = self.GetReference();
    const int count = renderer->GetMaterialCount();
    std::vector<Object*> instances;
    instances.reserve(count);
    // Each slot is treated as in the single getter, but only existing slots are visited. A
    // renderer without slots therefore gives an empty array and stays without slots, whereas the
    // single getter adds one.
    for (int i = 0; i < count; i++)
    {
        Material* shared = renderer->GetMaterial(i);
        Material* instance = InstanceOf(*renderer, i);
        // A slot that already holds the renderer's own copy is not written again.
        if (instance != shared)
            renderer->SetMaterial(instance, i);
        instances.push_back(instance);
    }
    return ObjectsToMonoObjectArray(instances, ClassID(Material));
}

void Renderer_Set_Custom_PropMaterials(Reference<Renderer> self, MonoArray* value)
{
    SetAllMaterials(self, value);
}
