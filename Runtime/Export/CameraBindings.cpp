// Hand-written internal calls of TorvuEngine.Camera.

#include "Runtime/Export/Generated/Graphics.h"

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Either cube-map target missing: logged, and nothing is rendered.
ScriptingBoolResult CubemapTargetMissing()
{
    DebugStringToFile("Cubemap must not be null", 0, __FILE__, __LINE__, kError);
    // Both cube-map calls return this value directly, so the script gets false instead of an
    // exception.
    return 0;
}
} // namespace

MonoArray* Camera_Get_Custom_PropLayerCullDistances(Reference<Camera> self)
{
    Camera* camera = self.GetReference();
    // Always kNumLayers elements, the same length the setter demands, so a script can read the
    // array, change entries and assign it back. Changing an entry alone does not reach the camera.
    return CreateStructArray(camera->GetLayerCullDistances(), Camera::kNumLayers,
                             GetMonoManagerPtr()->GetCommonClasses().floatSingle);
}

void Camera_Set_Custom_PropLayerCullDistances(Reference<Camera> self, MonoArray* value)
{
    Camera* camera = self.GetReference();
    if (value == nullptr)
        RaiseNullException("");
    // SetLayerCullDistances gets a bare pointer without a count, so a shorter array would be read
    // past its end. Lengths of 31 and 33 both raise. The message spells out 32 and has to change
    // together with kNumLayers.
    if (mono_array_length_safe(value) != Camera::kNumLayers)
        RaiseMonoException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    camera->SetLayerCullDistances(reinterpret_cast<const float*>(mono_array_addr_with_size(value, sizeof(float), 0)));
}

void Camera_SetTargetTexture(Reference<Camera> self, MonoObject* value)
{
    Camera* camera = self.GetReference();
    // A null value does not raise here; it reaches the camera as a null target.
    camera->SetTargetTexture(GetOptionalReference<Texture>(value));
}

// The screen's size does not need the camera, so a null one is no error.
float Camera_CUSTOM_GetScreenWidth(Reference<Camera> self)
{
    static_cast<void>(self);
    // The width of the whole screen, whichever camera asks: one that covers half of it gets the
    // same number.
    return static_cast<float>(GetScreenManager().GetWidth());
}

float Camera_CUSTOM_GetScreenHeight(Reference<Camera> self)
{
    static_cast<void>(self);
    return static_cast<float>(GetScreenManager().GetHeight());
}

Ray Camera_CUSTOM_ViewportPointToRay(Reference<Camera> self, const Vector3f& position)
{
    // The z component is dropped: (0.5, 0.5, 0) and (0.5, 0.5, 10) give the same ray.
    return self.GetReference()->ViewportPointToRay(Vector2f(position.x, position.y));
}

Ray Camera_CUSTOM_ScreenPointToRay(Reference<Camera> self, const Vector3f& position)
{
    // Here too only x and y count.
    return self.GetReference()->ScreenPointToRay(Vector2f(position.x, position.y));
}

ScriptingBoolResult Camera_CUSTOM_Internal_RenderToCubemapTexture(Reference<Camera> self, MonoObject* cubemap,
                                                                  int faceMask)
{
    // The target is checked before the camera: a missing one is only logged.
    Cubemap* target = GetOptionalReference<Cubemap>(cubemap);
    if (target == nullptr)
        return CubemapTargetMissing();
    Camera* camera = self.GetReference();
    return camera->StandaloneRenderToCubemap(target, faceMask) ? 1 : 0;
}

ScriptingBoolResult Camera_CUSTOM_Internal_RenderToCubemapRT(Reference<Camera> self, MonoObject* cubemap, int faceMask)
{
    RenderTexture* target = GetOptionalReference<RenderTexture>(cubemap);
    // Same order as in the Cubemap variant: when target and camera are both missing, the call logs
    // and returns 0 and never gets to raise for the camera.
    if (target == nullptr)
        return CubemapTargetMissing();
    Camera* camera = self.GetReference();
    return camera->StandaloneRenderToCubemap(target, faceMask) ? 1 : 0;
}

void Camera_CUSTOM_CopyFrom(Reference<Camera> self, MonoObject* other)
{
    // Resolved before the source, so when both are missing the exception is the one for this
    // camera.
    Camera* camera = self.GetReference();
    // Copying needs a source: a missing one raises as the camera itself would.
    Camera* source = GetOptionalReference<Camera>(other);
    if (source == nullptr)
        RaiseNullException(other);
    camera->CopyFrom(*source);
}

void Camera_CUSTOM_SetupCurrent(MonoObject* cur)
{
    // With a camera, its own StandaloneSetup does all the work, and the early return keeps the
    // clearing below from undoing it.
    if (Camera* camera = GetOptionalReference<Camera>(cur))
    {
        camera->StandaloneSetup();
        return;
    }
    // Without a camera, the current camera and the active render texture are both cleared. The
    // texture is cleared even when there is no render manager.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
}

MonoArray* Camera_Get_Custom_PropAllCameras()
{
    RenderManager* manager = GetRenderManagerPtr();
    // No manager gives an empty array rather than null, so a script can loop over the result
    // without a check.
    if (manager == nullptr)
        return ContainerToMonoObjectArray(RenderManager::CameraContainer(), ClassID(Camera));
    return ContainerToMonoObjectArray(manager->GetOnscreenCameras(), ClassID(Camera));
}
