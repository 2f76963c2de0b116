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
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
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

Vector3f BasisVector(int face, int axis)
{
    const float* v = kCubemapOrthoBases[face][axis];
    return Vector3f(v[0], v[1], v[2]);
}

float GetCurrentTimeSeconds()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0F;
}

float GetInverseDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetInvDeltaTime() : 0.0F;
}

// Up while the camera renders, down again on every way out.
class RenderingScope
{
public:
    explicit RenderingScope(bool& flag)
        : m_Flag(flag)
    {
        m_Flag = true;
    }
    ~RenderingScope() { m_Flag = false; }
    RenderingScope(const RenderingScope&) = delete;
    RenderingScope& operator=(const RenderingScope&) = delete;

private:
    bool& m_Flag;
};

// A layer (a script among them) may add or remove layers from its callback:
// the walk goes over the layers as they were when it started and skips those
// removed since; layers added meanwhile run from the next render on.
bool IsStillLayer(const std::vector<CameraRenderable*>& layers, CameraRenderable* layer)
{
    return std::find(layers.begin(), layers.end(), layer) != layers.end();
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
    if (!m_IsRendering)
        return false;
    DebugStringToFile("Recursive rendering with the same camera is not possible", 0, kCameraSourceFile, __LINE__,
                      kError);
    return true;
}

void Camera::RenderCamera(int renderFlags, Shader* replacementShader, const std::string& replacementTag)
{
    // Scenes built without a render manager or a device don't render.
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr || GetGfxDevicePtr() == nullptr || RefuseRecursiveRender() || !IsValidToRender())
        return;
    const RenderingScope rendering(m_IsRendering);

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

    Torvu::Culler::SetLocked(true);

    const Vector3f position = GetPosition();
    m_Velocity = (position - m_LastPosition) * GetInverseDeltaTime();
    m_LastPosition = position;

    manager->SetCurrentCamera(this);

    DoSetup(scriptRender ? renderFlags : renderFlags | kRenderFlagPrepareImageFilters);
    DoRenderPreLayers(shader, tag);
    DoRender(scriptRender, shader, tag);

    const bool lateLayers = (renderFlags & kRenderFlagForcePostLayers) != 0 || GetEnabled();
    if (lateLayers)
    {
        DoRenderPostLayers(shader, tag);
        // Unless scriptRender, the image-filter chain (not built yet) runs
        // here on the target texture (ImageFilters::DoRender).
    }
    // The image-filter chain's Cleanup goes here once it exists; the scene
    // target is the target texture again.
    m_CurrentTargetTexture = m_TargetTexture;
    if (lateLayers)
        DoRenderLastLayers(scriptRender ? shader : nullptr, tag);

    Torvu::Culler::SetLocked(false);
    ClearIntermediateRendererList(m_IntermediateRenderers);
}

void Camera::DoSetup(int renderFlags)
{
    // With kRenderFlagPrepareImageFilters the image-filter chain (not built
    // yet) prepares its textures here (ImageFilters::Prepare), and its
    // CalcSourceTexture picks the texture the scene is drawn into. Without
    // filters that is the target texture.
    m_CurrentTargetTexture = m_TargetTexture;

    RenderManager* manager = GetRenderManagerPtr();
    GfxDevice* devicePtr = GetGfxDevicePtr();
    if (manager == nullptr || devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    int* currentViewport = manager->GetCurrentViewPortWriteable();
    RectfToViewport(GetScreenViewportRect(), currentViewport);

    if ((renderFlags & kRenderFlagSetRenderTarget) != 0)
    {
        // Binding the render target (RenderTexture::SetActive: none for the
        // screen, else the current target and, for a cube map, the camera's
        // cube face) belongs to render textures, which are not built yet;
        // until then the screen is always the target.
        int viewport[4];
        if (GetCurrentTargetTexture() == nullptr)
        {
            for (int i = 0; i < 4; i++)
                viewport[i] = currentViewport[i];
        }
        else
            RectfToViewport(GetRenderRectangle(), viewport);
        FlipScreenRectIfNeeded(device, viewport);
        device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    }

    device.SetProjectionMatrix(GetProjectionMatrix().GetPtr(), m_Orthographic);
    device.SetMatrix(GetWorldToCameraMatrix().GetPtr());
    SetCameraShaderProps();
}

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

    ClearByBackgroundMode(replacementShader, replacementTag);

    RenderRetained(*m_RenderQueue, m_VisibleList, replacementShader, replacementTag);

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
    // The GUI layer (class 92) of the game object draws last, through its
    // PostRender with these arguments, once the GUI layer exists.
    (void)replacementShader;
    (void)replacementTag;
}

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
    if (Transform* transform = QueryComponent<Transform>())
    {
        worldToCamera = transform->GetWorldToLocalMatrixNoScale();
        cameraToWorld = transform->GetLocalToWorldMatrixNoScale();
    }
    worldToCamera.SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
    cameraToWorld.SetPosition(Vector3f(0.0F, 0.0F, 0.0F));
    Matrix4x4f flipY;
    flipY.SetScale(Vector3f(1.0F, -1.0F, 1.0F));
    const Matrix4x4f reflection = cameraToWorld * flipY;
    props->SetMatrix(kWorldToCamera, worldToCamera);
    props->SetMatrix(kCameraToWorld, reflection);
    props->SetMatrix(kReflection, reflection);

    const float t = GetCurrentTimeSeconds();
    props->SetVector(kFAPropTime, t * 0.05F, t, t * 2.0F, t * 3.0F);
    props->SetVector(kFAPropSinTime, std::sin(t / 8.0F), std::sin(t / 4.0F), std::sin(t / 2.0F), std::sin(t));
    props->SetVector(kFAPropCosTime, std::cos(t / 8.0F), std::cos(t / 4.0F), std::cos(t / 2.0F), std::cos(t));
    const float pi = kPI;
    props->SetVector(kFAPropPiTime, std::fmod(t, pi), std::fmod(2.0F * t, pi), std::fmod(3.0F * t, pi),
                     std::fmod(4.0F * t, pi));

    const GfxDevice* device = GetGfxDevicePtr();
    const float flip = device != nullptr && device->GetInvertProjectionMatrix() ? -1.0F : 1.0F;
    props->SetVector(kFAPropProjectionParams, flip, m_NearClip, m_FarClip, 1.0F / m_FarClip);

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

    Renderer::UpdateAllRenderers();

    CameraRenderOldState state;
    if (dontRestore == 0)
        StoreRenderState(state);

    manager->SetCurrentCamera(this);
    WindowSizeHasChanged();
    DoCull(true, GetPosition(), true);
    RenderCamera(kRenderFlagForcePostLayers | kRenderFlagSetRenderTarget, replacementShader, replacementTag);

    if (dontRestore == 0)
        RestoreRenderState(state);
}

void Camera::StoreRenderState(CameraRenderOldState& state)
{
    Torvu::Material* material = nullptr;
    Shader* shader = nullptr;
    Torvu::Material::GetCurrentState(material, shader, state.subShaderIndex, state.passIndex);
    state.material = material != nullptr ? material->GetInstanceID() : 0;
    state.shader = shader != nullptr ? shader->GetInstanceID() : 0;

    // The active render texture is kept once render textures exist
    // (RenderTexture::GetActive); until then it is always the screen.
    state.activeRenderTexture = 0;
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
    Camera* camera = PPtr<Camera>(state.camera);
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(camera);
    if (camera != nullptr)
        camera->DoSetup(kRenderFlagPrepareImageFilters);

    Torvu::Material* material = PPtr<Torvu::Material>(state.material);
    Shader* shader = PPtr<Shader>(state.shader);
    if (material != nullptr && shader != nullptr)
        material->SetPassWithShader(state.passIndex, shader, state.subShaderIndex);

    // Re-activating the stored render texture (RenderTexture::SetActive with
    // no face) joins here with render textures.
    if (GfxDevice* device = GetGfxDevicePtr())
    {
        device->SetViewport(state.viewport[0], state.viewport[1], state.viewport[2], state.viewport[3]);
        device->PopMVPMatrices();
    }
}

Matrix4x4f Camera::CalcCubeFaceWorldToCamera(int face, const Vector3f& position)
{
    Matrix4x4f basis;
    basis.SetOrthoNormalBasisInverse(BasisVector(face, 0), BasisVector(face, 1), BasisVector(face, 2));
    Matrix4x4f translation;
    translation.SetTranslate(-position);
    return basis * translation;
}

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
    if (!gGraphicsCaps.supports[GraphicsCaps::kSupportCubeMaps] ||
        !gGraphicsCaps.supports[GraphicsCaps::kSupportRenderTextures])
        return false;

    // A device with cube maps and render textures renders each face in
    // faceMask into a temporary render texture (RenderBufferManager) and
    // reads it back into the face (Texture2D::ReadPixels), looking through
    // CalcCubeFaceWorldToCamera with a 90 degree square projection. Render
    // textures are not built yet, so nothing can be rendered.
    (void)faceMask;
    return false;
}
