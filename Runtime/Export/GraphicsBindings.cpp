// Hand-written internal calls of TorvuEngine.Graphics.

#include "Runtime/Export/Generated/Graphics.h"

#include <algorithm>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DrawUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Export/MonoMaterialPropertyBlock.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Material.h"

namespace
{
// The one-frame renderer of a DrawMesh call, for the camera's own list or,
// without a camera, the scene's list that every camera draws. Nothing is
// drawn now.
void AddOneFrameRenderer(MonoObject* mesh, const Matrix4x4f& matrix, MonoObject* material, int layer,
                         MonoObject* camera, int submeshIndex, MonoObject* properties, bool castShadows,
                         bool receiveShadows)
{
    // A missing camera comes out as null here, and that null is what selects the scene's list in
    // the last step.
    Camera* targetCamera = GetOptionalReference<Camera>(camera);
    Mesh* drawnMesh = GetOptionalReference<Mesh>(mesh);
    // The material is referred to, not resolved: it may load later or be gone.
    const PPtr<Torvu::Material> materialReference(material != nullptr ? GetWrapperInstanceID(material) : 0);
    // Nothing here deletes the renderer: AddIntermediateRenderer receives the pointer, and it is
    // not touched again afterwards.
    IntermediateRenderer* renderer = new IntermediateRenderer(matrix, drawnMesh, materialReference, layer, castShadows,
                                                              receiveShadows, submeshIndex);
    // Done before the renderer is listed, so the list only receives one that is fully set up.
    // Without a block the renderer stays as constructed.
    if (const MaterialPropertyBlock* block = GetScriptPropertyBlock(properties))
        renderer->SetPropertyBlock(*block);
    AddIntermediateRenderer(renderer, targetCamera);
}
} // namespace

void Graphics_CUSTOM_Internal_DrawMeshTR(MonoObject* mesh, const Vector3f& position, const Quaternionf& rotation,
                                         MonoObject* material, int layer, MonoObject* camera, int submeshIndex,
                                         MonoObject* properties, ScriptingBool castShadows,
                                         ScriptingBool receiveShadows)
{
    Matrix4x4f matrix;
    // Translation and rotation only, so the mesh keeps its own size: with no rotation and position
    // (5, 0, 0), a vertex at (1, 0, 0) lands at (6, 0, 0). Scaling needs the matrix form below.
    matrix.SetTR(position, rotation);
    AddOneFrameRenderer(mesh, matrix, material, layer, camera, submeshIndex, properties, castShadows != 0,
                        receiveShadows != 0);
}

void Graphics_CUSTOM_Internal_DrawMeshMatrix(MonoObject* mesh, const Matrix4x4f& matrix, MonoObject* material,
                                             int layer, MonoObject* camera, int submeshIndex, MonoObject* properties,
                                             ScriptingBool castShadows, ScriptingBool receiveShadows)
{
    AddOneFrameRenderer(mesh, matrix, material, layer, camera, submeshIndex, properties, castShadows != 0,
                        receiveShadows != 0);
}

void Graphics_CUSTOM_SetupVertexLights(MonoArray* lights)
{
    // Comes before the device check, so the previous lights are cleared even when there is no
    // device and nothing else happens.
    RenderSettings::ClearLights();
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;

    // Half the scene's ambient, as vertex-lit passes expect it.
    RenderSettings* settings = GetRenderSettings();
    // Without render settings the ambient is black with zero alpha, so the device still gets a
    // defined value and not the one set earlier.
    const ColorRGBAf ambient = settings != nullptr ? settings->GetAmbientLight() : ColorRGBAf(0, 0, 0, 0);
    // Alpha is halved along with the colour: (0.4, 0.2, 0.2, 1) is sent as (0.2, 0.1, 0.1, 0.5).
    const float halfAmbient[4] = {ambient.r * 0.5F, ambient.g * 0.5F, ambient.b * 0.5F, ambient.a * 0.5F};
    device->SetAmbient(halfAmbient);

    // Elements that are no light take no slot but still count.
    const int count = std::min(mono_array_length_safe(lights), RenderSettings::GetDeviceLightCount());
    // Slots stay gapless because slot advances only for a real light, while i advances for each
    // element. For {A, null, B} and a device limit of 8, A gets slot 0 and B slot 1; with a limit
    // of 2 the loop ends after the null, and B is not reached.
    int slot = 0;
    for (int i = 0; i < count; i++)
    {
        if (Light* light = GetOptionalReference<Light>(mono_array_get(lights, MonoObject*, i)))
            light->SetupVertexLight(slot++, 1.0F);
    }
}
