/*
 * Holds a camera's lens settings and turns them, with the transform's pose, into matrices,
 * viewport rectangles, point conversions, background clears and culls. Matrices are computed on
 * demand: setters raise dirty flags, and the const getters rebuild what is stale. A matrix or
 * aspect set from outside switches off its implicit flag and stays until the matching reset.
 * DoCull fills the visible list using the clip matrix, after scripts have had their OnPreCull. The
 * render manager sorts cameras by depth and target, so SetDepth and SetTargetTexture can take the
 * camera out and add it again.
 */
#include "Runtime/Camera/Camera.h"

#include <cstdint>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/StoredViewport.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"

MessageIdentifier kPreCull("OnPreCull", MessageIdentifier::kSendToScripts);
MessageIdentifier kPreRender("OnPreRender", MessageIdentifier::kSendToScripts);
MessageIdentifier kPostRender("OnPostRender", MessageIdentifier::kSendToScripts);

// ---------------------------------------------------------------------------
// Stored forms

RenderTexture* RenderTextureReference::Resolve() const
{
    return static_cast<RenderTexture*>(ResolveObjectReference(m_InstanceID, ClassID(RenderTexture)));
}

const char* RenderTextureReference::GetTypeString()
{
    static const char* typeString = MakePPtrTypeString("RenderTexture");
    return typeString;
}

// Stores the reference in the same form as a PPtr. The 8 bytes are the two int32 words, and
// MightContainPPtr must stay true because the field does refer to an object.
template<>
struct SerializeTraits<RenderTextureReference> : SerializeTraitsBase<RenderTextureReference>
{
    static const char* GetTypeString(const void* = nullptr) { return RenderTextureReference::GetTypeString(); }
    static bool MightContainPPtr() { return true; }
    static int MinimumByteSize() { return 8; }

    template<class TransferFunction>
    static void Transfer(RenderTextureReference& data, TransferFunction& transfer)
    {
        TransferPPtrReference(data, transfer);
    }
};

namespace
{
// The meta flags (2048) stored with the clear flags, the background colour
// and the field of view.
const int kCameraFieldMetaFlags = 0x800;

// ColorRGBA32(49, 77, 121, 5), each byte / 255.
const ColorRGBAf kDefaultBackgroundColor(49.0F / 255.0F, 77.0F / 255.0F, 121.0F / 255.0F, 5.0F / 255.0F);

Transform* GetTransformOf(const Camera& camera)
{
    return camera.QueryComponent<Transform>();
}
} // namespace

// The order of the calls is the stored layout. The streamed kinds go by position, so moving,
// adding or removing a field breaks data already written that way. Reading sets the members
// directly, without clamping the viewport or marking a matrix dirty; AwakeFromLoad raises the
// dirty flags afterwards.
template<class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraFieldMetaFlags);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraFieldMetaFlags);
    transfer.Transfer(m_NormalizedViewPortRect, "m_NormalizedViewPortRect");
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraFieldMetaFlags);
    transfer.Transfer(m_Orthographic, "orthographic");
    // The bool before this takes a single byte; the padding puts the float that follows back on an
    // aligned offset.
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    transfer.Transfer(m_Depth, "m_Depth");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_TargetTexture, "m_TargetTexture");

    // Version 1 kept the projection in a record of its own; only the
    // name-matching reader meets such data. The other version-1 fields carry
    // today's names and were read above.
    if (!transfer.IsCurrentVersion())
    {
        StoredViewport viewport;
        transfer.Transfer(viewport, "m_Viewport");
        m_FarClip = viewport.m_FarClip;
        m_NearClip = viewport.m_NearClip;
        m_FieldOfView = viewport.m_FieldOfView;
        m_OrthographicSize = viewport.m_OrthographicSize;
        m_Orthographic = viewport.m_Orthographic;
    }
}

// ---------------------------------------------------------------------------
// Life cycle

Camera::Camera(ObjectCreationMode mode)
    : Super(mode)
    , m_ClearFlags(kSkybox)
    , m_BackGroundColor(kDefaultBackgroundColor)
    , m_NormalizedViewPortRect(0.0F, 0.0F, 1.0F, 1.0F)
    , m_NearClip(0.3F)
    , m_FarClip(1000.0F)
    , m_FieldOfView(60.0F)
    , m_Orthographic(false)
    , m_OrthographicSize(100.0F)
    , m_Depth(0.0F)
    , m_CullingMask(0xFFFFFFFFu)
    , m_Culler(new Torvu::Culler())
    , m_RenderQueue(CreateRetainedQueue())
    , m_Aspect(1.0F)
    , m_Velocity(0.0F, 0.0F, 0.0F)
    , m_LastPosition(0.0F, 0.0F, 0.0F)
    , m_DirtyWorldToCameraMatrix(true)
    , m_DirtyProjectionMatrix(true)
    , m_DirtyWorldToClipMatrix(true)
    , m_ImplicitWorldToCameraMatrix(true)
    , m_ImplicitProjectionMatrix(true)
    , m_ImplicitAspect(true)
    , m_CurrentCubeFace(-1)
    , m_IsRendering(false)
{
    m_VisibleList.reserve(200);
    for (float& distance : m_LayerCullDistances)
        distance = 0.0F;
    m_WorldToCameraMatrix.SetIdentity();
    m_ProjectionMatrix.SetIdentity();
    m_WorldToClipMatrix.SetIdentity();
}

Camera::~Camera()
{
    // A camera destroyed while still registered (destroyed directly rather
    // than through its game object) must not stay the render manager's
    // current camera.
    if (IsAddedToManager())
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCamera(this);
    }
    ClearIntermediateRendererList(m_IntermediateRenderers);
    m_Culler.reset();
    DeleteRetainedQueue(m_RenderQueue);
}

void Camera::InitializeClass()
{
    // Without this handler the cached view and clip matrices would keep the old pose when the
    // transform moves.
    REGISTER_MESSAGE(Camera, kTransformChanged, TransformChanged, int);
    SafeBinaryRead::RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}

void Camera::CleanupClass()
{
}

// Goes back to the constructor's lens and clear values. The culling mask, the target texture and
// the implicit flags of the matrices are not set here, so a matrix set from outside outlives the
// reset.
void Camera::Reset()
{
    Super::Reset();
    SetNormalizedViewportRect(Rectf(0.0F, 0.0F, 1.0F, 1.0F));
    m_ClearFlags = kSkybox;
    m_BackGroundColor = kDefaultBackgroundColor;
    m_NearClip = 0.3F;
    m_FarClip = 1000.0F;
    m_FieldOfView = 60.0F;
    m_Orthographic = false;
    m_OrthographicSize = 100.0F;
    m_Depth = 0.0F;
    m_Aspect = 1.0F;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    // A component added at run time is reset after it joined its manager and
    // gets no AwakeFromLoad; an implicit aspect of 1 would then stretch the
    // picture until the window next changes.
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Created or cloned: depth or target may differ from what the manager
    // sorted it by.
    if ((mode & kDidLoadFromDisk) == 0 && IsAddedToManager())
        ReaddToRenderManager();
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
    WindowSizeHasChanged();
    HandleClearFlagsBackwardsCompatibility();
}

// Values inside the current range are left alone. The results below lie in that range too, so
// calling this again changes nothing.
void Camera::HandleClearFlagsBackwardsCompatibility()
{
    if (m_ClearFlags >= kSkybox && m_ClearFlags <= kDontClear)
        return;

    // A value outside the range becomes the skybox mode if there is an enabled skybox component, a
    // scene material and a perspective camera. Otherwise the value itself decides: 0x4100 becomes
    // kSolidColor, and an unlisted value kSkybox.
    const bool hasSkyboxComponent = GetService<CameraEffects>().HasEnabledSkyboxComponent(*this);
    RenderSettings* settings = GetRenderSettings();
    const bool hasSceneSkybox = settings != nullptr && settings->GetSkyboxMaterial() != nullptr;
    if (hasSkyboxComponent && hasSceneSkybox && !m_Orthographic)
    {
        m_ClearFlags = kSkybox;
        return;
    }
    switch (m_ClearFlags)
    {
    case 0x100: m_ClearFlags = kDepthOnly; break;
    case 0x4000:
    case 0x4100: m_ClearFlags = kSolidColor; break;
    case 0: m_ClearFlags = kDontClear; break;
    default: m_ClearFlags = kSkybox; break;
    }
}

void Camera::AddToManager()
{
    // Tools build scenes without a render manager.
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->AddCamera(this);
    WindowSizeHasChanged();
    // Starting from the present position with zero velocity keeps a move made while unregistered
    // from counting as motion.
    m_LastPosition = GetPosition();
    m_Velocity = Vector3f(0.0F, 0.0F, 0.0F);
}

void Camera::RemoveFromManager()
{
    m_Culler->Flush();
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCamera(this);
}

// Lets the manager place the camera anew by its present depth and target. Unlike RemoveFromManager
// followed by AddToManager, it does not flush the culler or zero the velocity.
void Camera::ReaddToRenderManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        manager->RemoveCamera(this);
        manager->AddCamera(this);
    }
}

void Camera::TransformChanged(int)
{
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// ---------------------------------------------------------------------------
// Projection and view

void Camera::GetImplicitProjectionMatrix(Matrix4x4f& out) const
{
    if (m_Orthographic)
    {
        // The size is half the height of the view: with size 100 and aspect 1.5 the box reaches
        // from -150 to 150 across and from -100 to 100 upwards.
        const float size = m_OrthographicSize;
        out.SetOrtho(-size * m_Aspect, size * m_Aspect, -size, size, m_NearClip, m_FarClip);
    }
    else
        out.SetPerspective(m_FieldOfView, m_Aspect, m_NearClip, m_FarClip);
}

// Rebuilds the cached matrix when it is implicit and stale. An explicit matrix is returned as it
// was set, even if a lens setter has raised the dirty flag since.
const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_ImplicitProjectionMatrix && m_DirtyProjectionMatrix)
    {
        GetImplicitProjectionMatrix(m_ProjectionMatrix);
        m_DirtyProjectionMatrix = false;
    }
    return m_ProjectionMatrix;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_ProjectionMatrix = matrix;
    m_ImplicitProjectionMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetProjectionMatrix()
{
    m_ImplicitProjectionMatrix = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_ImplicitWorldToCameraMatrix && m_DirtyWorldToCameraMatrix)
    {
        // The camera looks down its local +z; view space looks down -z.
        Matrix4x4f flip;
        // A point 5 units in front of the camera, (0, 0, 5) in local space, becomes (0, 0, -5) in
        // view space. The transform's scale is left out, so scaling the game object does not scale
        // the picture. Without a transform the camera sits at the origin.
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        if (Transform* transform = GetTransformOf(*this))
            m_WorldToCameraMatrix = flip * transform->GetWorldToLocalMatrixNoScale();
        else
            m_WorldToCameraMatrix = flip;
        m_DirtyWorldToCameraMatrix = false;
    }
    return m_WorldToCameraMatrix;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCameraMatrix = matrix;
    m_ImplicitWorldToCameraMatrix = false;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetWorldToCameraMatrix()
{
    m_ImplicitWorldToCameraMatrix = true;
    m_DirtyWorldToCameraMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Inverts the view matrix on each call. The general inverse is needed because an explicitly set
// view need not be a plain rotation and translation.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f result;
    InvertMatrix4x4_Full(GetWorldToCameraMatrix().GetPtr(), result.GetPtr());
    return result;
}

// Applies the view first, then the projection. Only this matrix's own flag is tested, not those of
// the two factors, so code that makes either of them stale must raise m_DirtyWorldToClipMatrix
// too.
const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClipMatrix)
    {
        m_WorldToClipMatrix = GetProjectionMatrix() * GetWorldToCameraMatrix();
        m_DirtyWorldToClipMatrix = false;
    }
    return m_WorldToClipMatrix;
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    m_ImplicitAspect = false;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::ResetAspect()
{
    // Takes the shape of the camera's own pixel rectangle, not of the whole window: the left half
    // of an 800 by 600 window is 400 by 600, an aspect of about 0.67.
    const Rectf r = GetScreenViewportRect();
    m_Aspect = r.width / r.height;
    m_ImplicitAspect = true;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

// Like the other lens setters, marks the projection and the product but not the view, and does not
// replace an explicitly set projection.
void Camera::SetFov(float fov)
{
    m_FieldOfView = fov;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetNear(float nearClip)
{
    m_NearClip = nearClip;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetFar(float farClip)
{
    m_FarClip = farClip;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    m_DirtyProjectionMatrix = true;
    m_DirtyWorldToClipMatrix = true;
}

Vector3f Camera::GetPosition() const
{
    if (Transform* transform = GetTransformOf(*this))
        return transform->GetPosition();
    return Vector3f(0.0F, 0.0F, 0.0F);
}

// Reads kNumLayers floats, so the caller's array must hold that many.
void Camera::SetLayerCullDistances(const float* distances)
{
    for (int i = 0; i < kNumLayers; i++)
        m_LayerCullDistances[i] = distances[i];
}

// Gives the culler each layer's distance as an offset from the far plane: with a far plane of
// 1000, a layer distance of 200 becomes -800. A distance of 0 means the layer has none of its own
// and stays 0 instead of becoming -1000.
void Camera::GetRelativeCullDistances(float* out) const
{
    for (int i = 0; i < kNumLayers; i++)
        out[i] = m_LayerCullDistances[i] == 0.0F ? 0.0F : m_LayerCullDistances[i] - m_FarClip;
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // An active camera leaves and joins again so that the manager sorts it by the new depth. Going
    // through AddToManager also sets its velocity back to zero.
    if (IsActive() && GetEnabled())
    {
        RemoveFromManager();
        AddToManager();
    }
}

// ---------------------------------------------------------------------------
// Viewport

Rectf Camera::GetParentViewSize() const
{
    const RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? manager->GetWindowRect() : Rectf();
}

void Camera::WindowSizeHasChanged()
{
    if (m_ImplicitAspect)
        ResetAspect();
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    m_NormalizedViewPortRect.Clamp(Rectf(0.0F, 0.0F, 1.0F, 1.0F));
    WindowSizeHasChanged();
}

namespace
{
// The rectangle the normalized viewport is relative to: the target texture,
// else the window, starting at (0, 0).
Rectf GetViewportParent(const Camera& camera)
{
    if (Texture* target = camera.GetTargetTexture())
        return Rectf(0.0F, 0.0F, static_cast<float>(target->GetDataWidth()),
                     static_cast<float>(target->GetDataHeight()));
    Rectf parent = camera.GetParentViewSize();
    parent.x = 0.0F;
    parent.y = 0.0F;
    return parent;
}
} // namespace

// In an 800 by 600 parent the normalized rectangle (0.5, 0, 0.5, 1) gives (400, 0, 400, 600).
Rectf Camera::GetScreenViewportRect() const
{
    const Rectf p = GetViewportParent(*this);
    const Rectf& n = m_NormalizedViewPortRect;
    const float x = p.x + p.width * n.x;
    const float y = p.y + p.height * n.y;
    const float w = p.width * n.width;
    const float h = p.height * n.height;

    Rectf r(x, y, w, h);
    // Loading and CopyFrom store the normalized rectangle without the setter's clamp, so the
    // result is limited again here.
    r.Clamp(p);
    return r;
}

// Stored as fractions of the parent, so the viewport follows later size changes: 200 pixels of an
// 800 wide window are kept as 0.25 and become 400 when it grows to 1600.
void Camera::SetScreenViewportRect(const Rectf& pixels)
{
    const Rectf parent = GetViewportParent(*this);
    SetNormalizedViewportRect(Rectf(pixels.x / parent.width, pixels.y / parent.height, pixels.width / parent.width,
                                    pixels.height / parent.height));
}

Rectf Camera::GetRenderRectangle() const
{
    Texture* current = GetCurrentTargetTexture();
    // While the current target is a texture other than the camera's own, the viewport does not
    // apply and the whole texture is used.
    if (current != nullptr && m_CurrentTargetTexture != m_TargetTexture)
        return Rectf(0.0F, 0.0F, static_cast<float>(current->GetDataWidth()),
                     static_cast<float>(current->GetDataHeight()));
    return GetScreenViewportRect();
}

// ---------------------------------------------------------------------------
// Conversions

Vector3f Camera::ViewportToScreenPoint(const Vector3f& v) const
{
    const Rectf r = GetScreenViewportRect();
    // With the rectangle (400, 0, 400, 600), the point (0.5, 0.5) maps to (600, 300).
    return Vector3f(r.x + v.x * r.width, r.y + v.y * r.height, v.z);
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& s) const
{
    const Rectf r = GetScreenViewportRect();
    return Vector3f((s.x - r.x) / r.width, (s.y - r.y) / r.height, s.z);
}

// The point is returned whether or not the projection succeeded; a caller that must know passes
// ok, which may be null.
Vector3f Camera::WorldToScreenPoint(const Vector3f& p, bool* ok) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    Vector3f out;
    const bool projected = CameraProject(p, GetCameraToWorldMatrix(), GetWorldToClipMatrix(), viewport, out);
    if (ok != nullptr)
        *ok = projected;
    return out;
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& p) const
{
    return ScreenToViewportPoint(WorldToScreenPoint(p));
}

// The z of the screen point is the depth in front of the camera; CalculateFarPlaneWorldSpaceLength
// passes m_FarClip for it. The clip matrix is inverted on each call, which adds up for many
// points.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& s) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());
    Vector3f out;
    CameraUnProject(s, GetCameraToWorldMatrix(), clipToWorld, viewport, out);
    return out;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& v) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(v));
}

Ray Camera::ScreenPointToRay(const Vector2f& s) const
{
    int viewport[4];
    RectfToViewport(GetScreenViewportRect(), viewport);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(GetWorldToClipMatrix().GetPtr(), clipToWorld.GetPtr());

    // Two points under the same pixel, one unit apart in depth, give the ray: with a near plane of
    // 0.3 they lie at depths 0.3 and 1.3. The ray starts on the near plane. As both points go
    // through the clip matrix, this works for orthographic cameras too, whose rays are parallel.
    Vector3f nearPoint;
    Vector3f farPoint;
    const bool nearOk =
        CameraUnProject(Vector3f(s.x, s.y, m_NearClip), cameraToWorld, clipToWorld, viewport, nearPoint);
    const bool farOk =
        CameraUnProject(Vector3f(s.x, s.y, m_NearClip + 1.0F), cameraToWorld, clipToWorld, viewport, farPoint);
    if (nearOk && farOk)
        return Ray(nearPoint, Normalize(farPoint - nearPoint));
    // The fallback looks along the world's +z, not along the camera's own direction.
    return Ray(GetPosition(), Vector3f(0.0F, 0.0F, 1.0F));
}

Ray Camera::ViewportPointToRay(const Vector2f& v) const
{
    const Vector3f s = ViewportToScreenPoint(Vector3f(v.x, v.y, 0.0F));
    return ScreenPointToRay(Vector2f(s.x, s.y));
}

// Measures the viewport's width on the far plane. With a 90 degree field of view, aspect 1 and a
// far plane of 1000 it is 2000.
float Camera::CalculateFarPlaneWorldSpaceLength() const
{
    const Rectf r = GetScreenViewportRect();
    const Vector3f a = ScreenToWorldPoint(Vector3f(r.x, r.y, m_FarClip));
    const Vector3f b = ScreenToWorldPoint(Vector3f(r.x + r.width, r.y, m_FarClip));
    return Magnitude(a - b);
}

// ---------------------------------------------------------------------------
// Clearing

Torvu::Material* Camera::GetSkyboxMaterial() const
{
    if (Torvu::Material* material = GetService<CameraEffects>().GetComponentSkyboxMaterial(*this))
        return material;
    RenderSettings* settings = GetRenderSettings();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

// Clears only the camera's own rectangle, since a clear without the scissor would cover the whole
// target and wipe what other cameras drew there. The scissor is left switched off, whatever its
// state before.
void Camera::DoClear(bool color, bool depth)
{
    GfxDevice* devicePtr = GetGfxDevicePtr();
    if ((!color && !depth) || devicePtr == nullptr)
        return;
    GfxDevice& device = *devicePtr;
    int scissor[4];
    RectfToViewport(GetRenderRectangle(), scissor);
    FlipScreenRectIfNeeded(device, scissor);
    device.SetScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
    device.SetScissor(true);
    Facetlang::ClearBuffers(color, depth, m_BackGroundColor.GetPtr(), 1.0F);
    device.SetScissor(false);
}

void Camera::DoClear()
{
    ClearByBackgroundMode(nullptr, std::string());
}

void Camera::ClearByBackgroundMode(Shader* replacementShader, const std::string& replacementTag)
{
    switch (m_ClearFlags)
    {
    case kSkybox:
    {
        Torvu::Material* material = GetSkyboxMaterial();
        CameraEffects& effects = GetService<CameraEffects>();
        if (material == nullptr || !effects.CanRenderSkybox())
        {
            // No sky to draw: clear like the solid-colour mode.
            DoClear(true, true);
        }
        else if (gGraphicsCaps.clearsBeforeSkybox || gGraphicsCaps.clearsColorBeforeSkybox)
        {
            // With clearsBeforeSkybox alone, just the depth is cleared and the colour is left to
            // the sky; clearsColorBeforeSkybox clears both. RenderSkybox then gets false, and true
            // when nothing was cleared before it.
            DoClear(gGraphicsCaps.clearsColorBeforeSkybox, true);
            effects.RenderSkybox(material, false, replacementShader, replacementTag);
        }
        else
            effects.RenderSkybox(material, true, replacementShader, replacementTag);
        break;
    }
    case kSolidColor: DoClear(true, true); break;
    case kDepthOnly: DoClear(false, true); break;
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Culling

bool Camera::IsValidToRender() const
{
    if (m_NormalizedViewPortRect.width <= kMinNormalizedViewportSide ||
        m_NormalizedViewPortRect.height <= kMinNormalizedViewportSide)
        return false;
    // Written as a negated comparison so that a NaN clip plane is refused too.
    if (!(m_FarClip > m_NearClip))
        return false;
    // A perspective projection divides by depth and needs a near plane in front of the eye; an
    // orthographic one may start at or behind the camera.
    if (!m_Orthographic && m_NearClip <= 0.0F)
        return false;
    return true;
}

void Camera::DoCull(bool forceCull, const Vector3f& cullPosition, bool useVisibility)
{
    // Scenes built without a render manager (the data builder) don't cull.
    RenderManager* manager = GetRenderManagerPtr();
    // Leaving here keeps the visible list of the previous cull, as it is cleared only further
    // down.
    if (manager == nullptr || !IsValidToRender() || RefuseRecursiveRender())
        return;

    // The lock spans the scripts' callback and the cull. It must be released at the end, so don't
    // return between the two calls.
    Torvu::Culler::SetLocked(true);

    manager->PreCullRenderables();

    // Scripts may move, reconfigure or disable the camera in this callback, so its state and clip
    // matrix are read only afterwards.
    SendMessage(kPreCull);

    // Cleared before the test, so an inactive camera that isn't forced ends with an empty list.
    m_VisibleList.clear();
    if ((IsActive() && GetEnabled()) || forceCull)
    {
        float distances[kNumLayers];
        GetRelativeCullDistances(distances);
        m_Culler->Cull(cullPosition, GetWorldToClipMatrix(), m_CullingMask.m_Bits, distances, &m_IntermediateRenderers,
                       &m_VisibleList, useVisibility);
    }

    Torvu::Culler::SetLocked(false);
}

// ---------------------------------------------------------------------------
// Other

Texture* Camera::GetTargetTexture() const
{
    return m_TargetTexture.Resolve();
}

Texture* Camera::GetCurrentTargetTexture() const
{
    return m_CurrentTargetTexture.Resolve();
}

void Camera::SetTargetTexture(Texture* texture)
{
    // Anything that isn't a RenderTexture counts as null and leaves the camera without a target.
    RenderTextureReference target;
    if (texture != nullptr && texture->IsDerivedFrom(ClassID(RenderTexture)))
        target.SetInstanceID(texture->GetInstanceID());
    if (target == m_TargetTexture)
        return;
    m_TargetTexture = target;
    SetDirty();
    if (IsAddedToManager())
        ReaddToRenderManager();
}

Shader* Camera::GetReplacementShader() const
{
    return m_ReplacementShader;
}

void Camera::SetReplacementShader(Shader* shader, const std::string& tag)
{
    m_ReplacementShader = shader;
    m_ReplacementTag = tag;
}

void Camera::ResetReplacementShader()
{
    m_ReplacementShader = PPtr<Shader>();
    m_ReplacementTag.clear();
}

// Takes over the pose, the layer, the settings and the cached matrices of another camera. The
// culler, the visible list, the render queue and the lists of renderables stay this camera's own.
void Camera::CopyFrom(const Camera& other)
{
    Transform* transform = GetTransformOf(*this);
    Transform* otherTransform = GetTransformOf(other);
    if (transform != nullptr && otherTransform != nullptr)
    {
        // Done before the dirty flags are copied, as moving the transform can raise them through
        // TransformChanged.
        transform->SetLocalScale(otherTransform->GetLocalScale());
        transform->SetPosition(otherTransform->GetPosition());
        transform->SetRotation(otherTransform->GetRotation());
    }
    Torvu::GameObject* go = GetGameObjectPtr();
    Torvu::GameObject* otherGo = other.GetGameObjectPtr();
    if (go != nullptr && otherGo != nullptr)
        go->SetLayer(otherGo->GetLayer());

    m_ClearFlags = other.m_ClearFlags;
    m_BackGroundColor = other.m_BackGroundColor;
    m_NormalizedViewPortRect = other.m_NormalizedViewPortRect;
    m_CullingMask = other.m_CullingMask;
    m_Depth = other.m_Depth;
    m_Velocity = other.m_Velocity;
    m_LastPosition = other.m_LastPosition;
    m_OrthographicSize = other.m_OrthographicSize;
    m_FieldOfView = other.m_FieldOfView;
    m_NearClip = other.m_NearClip;
    m_FarClip = other.m_FarClip;
    m_Aspect = other.m_Aspect;
    // The cached matrices travel together with their dirty flags. A cleared flag without its
    // matrix would pass off this camera's old matrix as current.
    m_WorldToCameraMatrix = other.m_WorldToCameraMatrix;
    m_ProjectionMatrix = other.m_ProjectionMatrix;
    m_WorldToClipMatrix = other.m_WorldToClipMatrix;
    m_DirtyWorldToCameraMatrix = other.m_DirtyWorldToCameraMatrix;
    m_DirtyProjectionMatrix = other.m_DirtyProjectionMatrix;
    m_DirtyWorldToClipMatrix = other.m_DirtyWorldToClipMatrix;
    m_ImplicitWorldToCameraMatrix = other.m_ImplicitWorldToCameraMatrix;
    // Whether the projection is explicit stays this camera's own.
    m_ImplicitAspect = other.m_ImplicitAspect;
    m_Orthographic = other.m_Orthographic;
    m_TargetTexture = other.m_TargetTexture;
    m_CurrentTargetTexture = other.m_CurrentTargetTexture;
    m_ReplacementShader = other.m_ReplacementShader;
    m_ReplacementTag = other.m_ReplacementTag;
    SetDirty();
}

// Keeps a bare pointer that the camera does not delete, so a renderable must be removed before it
// is destroyed. Adding it twice lists it twice.
void Camera::AddRenderable(CameraRenderable* renderable)
{
    m_Renderables.push_back(renderable);
}

void Camera::RemoveRenderable(CameraRenderable* renderable)
{
    // Takes out the first match and keeps the order of the rest; a renderable that isn't listed is
    // ignored.
    for (std::vector<CameraRenderable*>::iterator i = m_Renderables.begin(); i != m_Renderables.end(); ++i)
    {
        if (*i == renderable)
        {
            m_Renderables.erase(i);
            return;
        }
    }
}

IMPLEMENT_CLASS(Camera, &Camera::InitializeClass, &Camera::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Camera)
