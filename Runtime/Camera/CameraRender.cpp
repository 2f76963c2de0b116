// How a camera draws what its culling found: target and viewport, matrices
// and the camera's global shader properties, camera layers, clearing, the
// scene, and the on-demand renders scripts ask for.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderLayers/RenderLayer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
const char* const kCameraSourceFile = "Runtime/Camera/Camera";

// The arguments of SetOrthoNormalBasisInverse for each cube face.
const float kCubemapOrthoBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},  {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
    {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
};

// Reads one row of the table, so face must be 0 to 5 and axis 0 to 2. Face 0 with axis 2, for
// example, gives (-1, 0, 0).
Vector3f BasisVector(int face, int axis)
{
    const float* v = kCubemapOrthoBases[face][axis];
    return Vector3f(v[0], v[1], v[2]);
}

// Without a time manager the time reads 0, which leaves the sine properties at 0 and the cosine
// ones at 1.
float GetCurrentTimeSeconds()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0F;
}

// A result of 0 without a time manager makes the camera's velocity zero.
float GetInverseDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetInvDeltaTime() : 0.0F;
}

// Up while the camera renders, down again on every way out.
class RenderingScope
{
public:
    // Kept as a pointer, not a reference, so that Forget can detach the scope from the flag.
    explicit RenderingScope(bool& flag)
        : m_Flag(&flag)
    {
        *m_Flag = true;
    }
    // After Forget the flag lies in a destroyed camera, so the null test is what prevents a write
    // to freed memory.
    ~RenderingScope()
    {
        if (m_Flag != nullptr)
            *m_Flag = false;
    }
    // A copy would lower the flag when it goes out of scope, while the camera is still rendering.
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

    // The camera is gone: its flag with it.
    void Forget() { m_Flag = nullptr; }

private:
    bool* m_Flag;
};

// A layer (a script among them) may add or remove layers from its callback:
// the walk goes over the layers as they were when it started and skips those
// removed since; layers added meanwhile run from the next render on.
bool IsStillLayer(const std::vector<CameraRenderable*>& layers, CameraRenderable* layer)
{
    // Compares addresses only, so a layer that was removed and deleted in the meantime is never
    // dereferenced.
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
}

// The reference resolves to render textures only.
RenderTexture* TargetRenderTexture(const RenderTextureReference& reference)
{
    return static_cast<RenderTexture*>(reference.Resolve());
}
} // namespace

// Created with the camera's class at start-up; the rest on first use below.
Facetlang::FastPropertyName kWorldToCamera("_WorldToCamera");
Facetlang::FastPropertyName kCameraToWorld("_CameraToWorld");
Facetlang::FastPropertyName kReflection("_Reflection");

// ---------------------------------------------------------------------------
// Rendering one camera

bool Camera::RefuseRecursiveRender() const
{
    // The flag belongs to one camera: a callback may still render a different camera from inside
    // this one's render.
    if (!m_IsRendering)
        return false;
    DebugStringToFile("Recursive rendering with the same camera is not possible", 0, kCameraSourceFile, __LINE__,
                      kError);
    return true;
}

// Draws what the last DoCull left in the visible list, so callers cull first. The order is setup,
// layers' PreRender, scene, layers' PostRender, image filters, GUI layer. Script callbacks can run
// in between, which is why the layers are checked again and the filters report whether the camera
// survived.
void Camera::RenderCamera(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    // Scenes built without a render manager or a device don't render.
    RenderManager* manager = GetRenderManagerPtr();
    // The recursion check comes after the null checks, so its error is logged only where rendering
    // could take place at all.
    if (manager == nullptr || GetGfxDevicePtr() == nullptr || RefuseRecursiveRender() || !IsValidToRender())
        return;
    RenderingScope rendering(m_IsRendering);

    // A replacement shader passed in is a script's render; otherwise the
    // camera's own replacement (usually none) applies.
    const bool scriptRender = replacementShader != nullptr;
    Shader* shader = replacementShader;
    std::string tag = replacementTag;
    if (!scriptRender)
    {
        shader = GetReplacementShader();
        tag = m_ReplacementTag;
    }

    // Unlike the rendering flag, this lock has no scope object: each return below this line has to
    // unlock by hand.
    Torvu::Culler::SetLocked(true);

    const Vector3f position = GetPosition();
    // Units per second: a move of 0.5 since the last render with an inverse delta time of 60 gives
    // 30. The last position advances on each render, so another one from the same spot yields
    // zero.
    m_Velocity = (position - m_LastPosition) * GetInverseDeltaTime();
    m_LastPosition = position;

    manager->SetCurrentCamera(this);

    // A script's replacement render does not add the prepare flag, which matches the filter step
    // it skips further down.
    DoSetup(scriptRender ? renderFlags : renderFlags | kRenderFlagPrepareImageFilters);
    DoRenderPreLayers(shader, tag);
    DoRender(scriptRender, shader, tag);

    // A disabled camera gets its late layers only when the caller forces them, as the on-demand
    // renders do.
    const bool lateLayers = (renderFlags & kRenderFlagForcePostLayers) != 0 || GetEnabled();
    if (lateLayers)
    {
        DoRenderPostLayers(shader, tag);
        if (!scriptRender && !m_ImageFilters.DoRender(TargetRenderTexture(m_TargetTexture), GetInstanceID()))
        {
            // A script filter destroyed this camera: nothing of it is left
            // to finish with.
            rendering.Forget();
            // The lock belongs to the culler and not to the camera, so it still has to be lifted
            // here. No member may be touched from this point on.
            Torvu::Culler::SetLocked(false);
            return;
        }
    }
    m_ImageFilters.Cleanup();
    // DoSetup had pointed this at the first texture of the filter chain; with the filters done,
    // the camera's real target is current again.
    m_CurrentTargetTexture = m_TargetTexture;
    // Only a shader passed in by a script reaches the GUI layer; the camera's own replacement is
    // held back by passing null.
    if (lateLayers)
        DoRenderLastLayers(scriptRender ? shader : nullptr, tag);

    Torvu::Culler::SetLocked(false);
    ClearIntermediateRendererList(m_IntermediateRenderers);
}

// Shared by normal renders, StandaloneSetup and RestoreRenderState. Matrices and shader properties
// are set on each call, while the filter chain and the render target are touched only when their
// flags ask for it.
void Camera::DoSetup(int renderFlags)
{
    // The scene is drawn into the first texture of the image-filter chain;
    // without filters that is the target texture.
    RenderTexture* target = TargetRenderTexture(m_TargetTexture);
    if ((renderFlags & kRenderFlagPrepareImageFilters) != 0)
        m_ImageFilters.Prepare(target);
    // Has to follow Prepare, since the answer depends on the chain built there. Id 0 below stands
    // for no texture, which means the screen.
    RenderTexture* current = m_ImageFilters.CalcSourceTexture(0, target);
    m_CurrentTargetTexture.SetInstanceID(current != nullptr ? current->GetInstanceID() : 0);

    RenderManager* manager = GetRenderManagerPtr();
    GfxDevice* devicePtr = GetGfxDevicePtr();
    if (manager == nullptr || devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    // This is the manager's own array, written in place: the manager learns the camera's viewport
    // even when the device's viewport is left alone.
    int* currentViewport = manager->GetCurrentViewPortWriteable();
    RectfToViewport(GetScreenViewportRect(), currentViewport);

    // The cubemap renders omit this flag because they activate their texture themselves before
    // calling RenderCamera.
    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        // A target the device cannot make leaves the screen active.
        int viewport[4];
        RenderTexture* renderTarget = m_CurrentTargetTexture.Resolve();
        if (renderTarget == nullptr)
        {
            RenderTexture::SetActive(nullptr);
            for (int i = 0; i < 4; i++)
                viewport[i] = currentViewport[i];
        }
        else
        {
            // The face counts only for a cube texture; -1 means no particular face.
            RenderTexture::SetActive(renderTarget, renderTarget->GetIsCubemap() ? m_CurrentCubeFace : -1);
            RectfToViewport(GetRenderRectangle(), viewport);
        }
        // Must come after SetActive, because the flip depends on whether a render texture is
        // active. It works on the local copy, so the manager's viewport stays unflipped.
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    device.SetProjectionMatrix(GetProjectionMatrix().GetPtr(), m_Orthographic);
    device.SetMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

// Runs in the reverse order of DoRenderPostLayers, so the two calls nest: with A added before B,
// PreRender goes B, A and PostRender goes A, B.
void Camera::DoRenderPreLayers(Shader* replacementShader, const std::string& replacementTag)
{
    // Last added first.
    const std::vector<CameraRenderable*> layers = m_Renderables;
    for (std::vector<CameraRenderable*>::const_reverse_iterator it = layers.rbegin(); it != layers.rend(); ++it)
    {
        if (IsStillLayer(m_Renderables, *it))
            (*it)->PreRender(replacementShader, replacementTag);
    }
}

void Camera::DoRender(bool scriptRender, Shader* replacementShader, const std::string& replacementTag)
{
    if (!scriptRender)
        SendMessage(kPreRender);

    // Clearing sits between the pre-render message and the scene; any later and it would wipe what
    // was just drawn.
    ClearByBackgroundMode(replacementShader, replacementTag);

    RenderRetained(*m_RenderQueue, m_VisibleList, replacementShader, replacementTag);

    // Whatever mode the scene's passes left behind, the post-render message and the later layers
    // start with it off.
    if (GfxDevice* device = GetGfxDevicePtr())
        device->SetAppBackfaceMode(false);

    if (!scriptRender)
        SendMessage(kPostRender);
}

void Camera::DoRenderPostLayers(Shader* replacementShader, const std::string& replacementTag)
{
    // First added first.
    const std::vector<CameraRenderable*> layers = m_Renderables;
    for (CameraRenderable* layer : layers)
    {
        if (IsStillLayer(m_Renderables, layer))
            layer->PostRender(replacementShader, replacementTag);
    }
}

void Camera::DoRenderLastLayers(Shader* replacementShader, const std::string& replacementTag)
{
    // The GUI layer of the game object draws last, after the image filters;
    // it is no camera renderable, so nothing else draws it.
    const Torvu::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Torvu::Component* component = gameObject->QueryComponentImplementation(ClassID(GUILayer));
    // The cast below is unchecked, so this test is what makes it valid.
    if (component == nullptr || !component->IsDerivedFrom(ClassID(RenderLayer)))
        return;
    RenderLayer* layer = static_cast<RenderLayer*>(component);
    if (layer->GetEnabled())
        layer->PostRender(replacementShader, replacementTag);
}

// Writes to the global sheet, so the values describe whichever camera was set up last. That is why
// restoring an earlier camera runs DoSetup on it again.
void Camera::SetCameraShaderProps()
{
    Facetlang::GlobalPropertySheet* props = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    if (props == nullptr)
        return;

    static Facetlang::FastPropertyName kFAPropTime("_Time");
    static Facetlang::FastPropertyName kFAPropSinTime("_SinTime");
    static Facetlang::FastPropertyName kFAPropCosTime("_CosTime");
    static Facetlang::FastPropertyName kFAPropPiTime("_PiTime");
    static Facetlang::FastPropertyName kFAPropProjectionParams("_ProjectionParams");
    static Facetlang::FastPropertyName kFAPropZBufferParams("_ZBufferParams");

    // Rotations only: the translation columns are cleared.
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    worldToCamera.SetIdentity();
    cameraToWorld.SetIdentity();
    // A camera without a transform keeps the identity matrices from above, as if it were not
    // rotated.
    if (Transform* transform = QueryComponent<Transform>())
    {
        worldToCamera = transform->GetWorldToLocalMatrixNoScale();
        cameraToWorld = transform->GetLocalToWorldMatrixNoScale();
    }
    worldToCamera.SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
    cameraToWorld.SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0F, -1.0F, 1.0F));
    // Multiplying by the scale on the right negates the second column, the camera's up axis: an
    // unrotated camera gets (0, -1, 0) there. Both _CameraToWorld and _Reflection receive this
    // flipped matrix, so neither is the plain inverse of _WorldToCamera.
    const Matrix4x4f reflection = cameraToWorld * flipY;
    props->SetMatrix(kWorldToCamera, worldToCamera);
    props->SetMatrix(kCameraToWorld, reflection);
    props->SetMatrix(kReflection, reflection);

    const float t = GetCurrentTimeSeconds();
    // At 10 seconds this is (0.5, 10, 20, 30).
    props->SetVector(kFAPropTime, t * 0.05F, t, t * 2.0F, t * 3.0F);
    props->SetVector(kFAPropSinTime, std::sin(t / 8.0F), std::sin(t / 4.0F), std::sin(t / 2.0F), std::sin(t));
    props->SetVector(kFAPropCosTime, std::cos(t / 8.0F), std::cos(t / 4.0F), std::cos(t / 2.0F), std::cos(t));
    const float pi = kPI;
    // Each multiple of the time is wrapped to stay below pi. At 4 seconds the values are about
    // 0.858, 1.717, 2.575 and 0.292.
    props->SetVector(kFAPropPiTime, std::fmod(t, pi), std::fmod(2.0F * t, pi), std::fmod(3.0F * t, pi),
                     std::fmod(4.0F * t, pi));

    const GfxDevice* device = GetGfxDevicePtr();
    // Shaders read the sign in x to tell whether the device currently inverts the projection.
    const float flip = device != nullptr && device->GetInvertProjectionMatrix() ? -1.0F : 1.0F;
    props->SetVector(kFAPropProjectionParams, flip, m_NearClip, m_FarClip, 1.0F / m_FarClip);

    // Factors that turn a depth buffer value d into a distance. With near 1 and far 100 they are
    // (-99, 100, -0.99, 1): 1 / (x * d + y) runs from 0.01 at d = 0 to 1 at d = 1, a fraction of
    // the far plane, and 1 / (z * d + w) runs from 1 to 100, the distance itself. The near plane
    // must not be 0, as it is a divisor.
    const float a = m_FarClip / m_NearClip;
    const double oneMinusA = 1.0 - static_cast<double>(a);
    const double farClip = m_FarClip;
    props->SetVector(kFAPropZBufferParams, static_cast<float>(oneMinusA), a, static_cast<float>(oneMinusA / farClip),
                     static_cast<float>(a / farClip));
}

// ---------------------------------------------------------------------------
// On-demand rendering

void Camera::StandaloneSetup()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    manager->SetCurrentCamera(this);
    // Nothing is stored or restored here: this camera stays current, with its target active, after
    // the call. The filter chain is not prepared either.
    DoSetup(kRenderFlagForcePostLayers | kRenderFlagSetRenderTarget);
}

void Camera::StandaloneRender(int dontRestore, Shader* replacementShader, const std::string& replacementTag)
{
    // Nothing without a render manager or a device (the data builder).
    // Rendering this camera again from inside its render would cull into the
    // visible list being drawn and release slots it still holds.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || GetGfxDevicePtr() == nullptr || RefuseRecursiveRender())
        return;

    // The frame's renderer step may lie well before or after a script's call, so changes made
    // since then are brought in before culling.
    Renderer::UpdateAllRenderers();

    CameraRenderOldState state;
    // Storing pushes the device's matrices and restoring pops them, so both must hang on the same
    // condition or the stack loses its balance. With a non-zero value this camera's state stays in
    // place.
    if (dontRestore == 0)
        StoreRenderState(state);

    manager->SetCurrentCamera(this);
    WindowSizeHasChanged();
    // Fills the visible list that RenderCamera draws, using the current position and not the one
    // from the last frame.
    DoCull(true, GetPosition(), true);
    // Nothing below touches this camera: a script filter may have destroyed it.
    RenderCamera(kRenderFlagForcePostLayers | kRenderFlagSetRenderTarget, replacementShader, replacementTag);

    if (dontRestore == 0)
        RestoreRenderState(state);
}

// Keeps instance ids and not pointers, because scripts run before the state is restored and may
// destroy any of these objects. Each call needs exactly one RestoreRenderState to pop the matrices
// pushed here.
void Camera::StoreRenderState(CameraRenderOldState& state)
{
    Torvu::Material* material = nullptr;
    Shader* shader = nullptr;
    Torvu::Material::GetCurrentState(material, shader, state.subShaderIndex, state.passIndex);
    state.material = material != nullptr ? material->GetInstanceID() : 0;
    state.shader = shader != nullptr ? shader->GetInstanceID() : 0;

    RenderTexture* active = RenderTexture::GetActive();
    state.activeRenderTexture = active != nullptr ? active->GetInstanceID() : 0;
    RenderManager* manager = GetRenderManagerPtr();
    Camera* current = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    state.camera = current != nullptr ? current->GetInstanceID() : 0;
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        device->GetViewport(state.viewport);
        device->PushMVPMatrices();
    }
}

void Camera::RestoreRenderState(CameraRenderOldState& state)
{
    // An id whose object is gone resolves to null, and each step below copes with that.
    Camera* camera = PPtr<Camera>(state.camera);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(camera);
    // Comes first because it overwrites matrices and shader properties; the pop at the end then
    // brings back the exact matrices. Without the render-target flag it leaves the active texture
    // and the device's viewport alone.
    if (camera != nullptr)
        camera->DoSetup(kRenderFlagPrepareImageFilters);

    Torvu::Material* material = PPtr<Torvu::Material>(state.material);
    Shader* shader = PPtr<Shader>(state.shader);
    if (material != nullptr && shader != nullptr)
        material->SetPassWithShader(state.passIndex, shader, state.subShaderIndex);

    // Texture before viewport, the same order as in DoSetup.
    RenderTexture::SetActive(PPtr<RenderTexture>(state.activeRenderTexture));
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        device->SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
        device->PopMVPMatrices();
    }
}

// The translation applies first and moves the camera to the origin, then the basis turns world
// axes into face axes. From (5, 0, 0), the point (6, 0, 0) becomes (1, 0, 0) and, on face 0, (0,
// 0, -1): straight ahead, as the view looks down negative z.
Matrix4x4f Camera::CalcCubeFaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f basis;
    basis.SetOrthoNormalBasisInverse(BasisVector(face, 0), BasisVector(face, 1), BasisVector(face, 2));
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    return basis * translation;
}

// Renders the chosen faces one by one into a temporary texture and copies each into the cube map.
// Bit n of faceMask selects face n, so 5 draws faces 0 and 2 and 63 draws all six. The result is
// true even if the mask selects none.
bool Camera::StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask)
{
    if (cubemap == nullptr)
    {
        DebugStringToFile("Cubemap is null", 0, kCameraSourceFile, __LINE__, kError);
        return false;
    }
    const int format = cubemap->GetTextureFormat();
    if (format != kTexFormatARGB32 && format != kTexFormatRGB24)
    {
        DebugStringToFile("Unsupported cubemap format - needs to be ARGB32 or RGB24", 0, kCameraSourceFile, __LINE__,
                          kError);
        return false;
    }
    // Missing hardware support is reported by the result alone, without a log message.
    if (!gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] ||
        !gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures])
        return false;
    RenderManager* manager = GetRenderManagerPtr();
    GfxDevice* device = GetGfxDevicePtr();
    // The last check before anything is acquired or changed; up to here a plain return needs no
    // cleaning up.
    if (manager == nullptr || device == nullptr || RefuseRecursiveRender())
        return false;

    // Each face is drawn into one square texture and read back from it.
    const int size = cubemap->GetDataWidth();
    RenderTexture* texture =
        RenderBufferManager::GetTempBuffer(size, size, kDepthFormat16, kRTFormatARGB32, false, true);
    if (texture == nullptr)
    {
        DebugStringToFile("Error while rendering to cubemap - failed to get temporary render texture", 0,
                          kCameraSourceFile, __LINE__, kError);
        return false;
    }

    CameraRenderOldState state;
    StoreRenderState(state);
    manager->SetCurrentCamera(this);
    // From here on the camera's target, projection and view matrix are overridden, and all three
    // are put back after the loop.
    const RenderTextureReference savedTarget = m_TargetTexture;
    // The id is taken now because a script may destroy the texture along with the camera; the
    // early exit then releases it through the id.
    const int textureID = texture->GetInstanceID();
    m_TargetTexture.SetInstanceID(textureID);
    SetCubeFaceProjection();
    RenderTexture::SetActive(texture);
    // Stays on for all faces and has to be switched off on both ways out.
    device->SetUserBackfaceMode(true);
    for (int face = 0; face < 6; face++)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // Set before DoCull, so that culling looks along this face and not along the camera's own
        // direction.
        SetWorldToCameraMatrix(CalcCubeFaceWorldToCamera(face, GetPosition()));
        DoCull(true, GetPosition(), true);
        // Read before the render, because afterwards this object may no longer exist and only the
        // id can tell.
        const int self = GetInstanceID();
        // A null shader makes this count as the camera's own render: its replacement shader, its
        // messages and its image filters all apply to each face.
        RenderCamera(kRenderFlagForcePostLayers, nullptr, std::string());
        if (Object::IDToPointer(self) == nullptr)
        {
            // A script filter destroyed this camera (and maybe the cube map).
            RestoreRenderState(state);
            device->SetUserBackfaceMode(false);
            RenderBufferManager::ReleaseTempBuffer(PPtr<RenderTexture>(textureID));
            return false;
        }
        // Copies the whole square from the texture just drawn, before the next face overwrites it.
        cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, device->GetInvertProjectionMatrix(), false);
    }
    // The overrides are undone before RestoreRenderState, which may run DoSetup on this very
    // camera and would otherwise set it up with the cube's target and matrices.
    ResetWorldToCameraMatrix();
    ResetProjectionMatrix();
    m_TargetTexture = savedTarget;
    RestoreRenderState(state);
    device->SetUserBackfaceMode(false);
    // Released only after the restore has made the earlier target active again, so the buffer is
    // no longer in use.
    RenderBufferManager::ReleaseTempBuffer(texture);
    // Done once after the loop, not per face, as each ReadPixels only adds to the cube map's data.
    cubemap->UpdateImageData();
    return true;
}

// Takes the same mask as the version above but draws straight into the faces of the render
// texture, so there is no temporary buffer and no copying back.
bool Camera::StandaloneRenderToCubemap(RenderTexture* texture, int faceMask)
{
    if (texture == nullptr || !texture->GetIsCubemap())
    {
        DebugStringToFile("Render texture must be a cubemap", 0, kCameraSourceFile, __LINE__, kError);
        return false;
    }
    // Needs more than the version above: the device must also be able to use a cube face as a
    // render target.
    if (!gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] ||
        !gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures] ||
        !gGraphicsCaps.supports[GraphicsCaps::kSupportRenderToCubemap] || gGraphicsCaps.refusesCubeRenderTargets)
        return false;
    RenderManager* manager = GetRenderManagerPtr();
    GfxDevice* device = GetGfxDevicePtr();
    if (manager == nullptr || device == nullptr || RefuseRecursiveRender())
        return false;

    CameraRenderOldState state;
    StoreRenderState(state);
    manager->SetCurrentCamera(this);
    const RenderTextureReference savedTarget = m_TargetTexture;
    m_TargetTexture.SetInstanceID(texture->GetInstanceID());
    SetCubeFaceProjection();
    for (int face = 0; face < 6; face++)
    {
        if ((faceMask & (1 << face)) == 0)
            continue;
        // DoSetup passes this on whenever it activates a cube texture as target, so it has to
        // match the face activated here.
        m_CurrentCubeFace = face;
        RenderTexture::SetActive(texture, face);
        device->SetUserBackfaceMode(true);
        SetWorldToCameraMatrix(CalcCubeFaceWorldToCamera(face, GetPosition()));
        DoCull(true, GetPosition(), true);
        const int self = GetInstanceID();
        RenderCamera(kRenderFlagForcePostLayers, nullptr, std::string());
        if (Object::IDToPointer(self) == nullptr)
        {
            // A script filter destroyed this camera.
            RestoreRenderState(state);
            device->SetUserBackfaceMode(false);
            return false;
        }
    }
    // Back to no face, so that later renders of this camera do not pick a cube side.
    m_CurrentCubeFace = -1;
    ResetWorldToCameraMatrix();
    ResetProjectionMatrix();
    m_TargetTexture = savedTarget;
    RestoreRenderState(state);
    device->SetUserBackfaceMode(false);
    return true;
}

// At 90 degrees and aspect 1 the view is as wide as twice its distance, so six views at right
// angles meet edge to edge without gap or overlap. The clip planes stay the camera's own. The
// override lasts until ResetProjectionMatrix.
void Camera::SetCubeFaceProjection()
{
    Matrix4x4f projection;
    projection.SetPerspective(90.0F, 1.0F, m_NearClip, m_FarClip);
    SetProjectionMatrix(projection);
}
