#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class CameraRenderable;
class Cubemap;
class IntermediateRenderer;
class RenderTexture;
class RetainedRenderQueue;
class Shader;
class Texture;
namespace Torvu
{
class Material;
}

// Sent to the camera's game object: before culling, before the scene is
// drawn and after it (not for renders with a replacement shader).
extern MessageIdentifier kPreCull;    // "OnPreCull"
extern MessageIdentifier kPreRender;  // "OnPreRender"
extern MessageIdentifier kPostRender; // "OnPostRender"

// The camera's reference to a render texture (its target, or the texture the
// scene is drawn into this time). Stored like any reference, under the type
// name "PPtr<RenderTexture>". It resolves only to an object of the render
// texture class (84).
class RenderTextureReference
{
public:
    RenderTextureReference()
        : m_InstanceID(0)
    {
    }
    int GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int instanceID) { m_InstanceID = instanceID; }
    // Null unless the reference names a live or loadable render texture.
    RenderTexture* Resolve() const;
    static const char* GetTypeString();

    friend bool operator==(const RenderTextureReference& a, const RenderTextureReference& b)
    {
        return a.m_InstanceID == b.m_InstanceID;
    }
    friend bool operator!=(const RenderTextureReference& a, const RenderTextureReference& b) { return !(a == b); }

private:
    int m_InstanceID;
};

// Render state saved around an on-demand render (instance IDs of objects).
struct CameraRenderOldState
{
    int material = 0;
    int shader = 0;
    int subShaderIndex = 0;
    int passIndex = 0;
    int viewport[4] = {0, 0, 0, 0};
    int camera = 0;
    int activeRenderTexture = 0;
};

// Turns the scene into a picture: projection, view from the transform, a
// viewport inside the window (or target texture), a background, a layer mask
// with per-layer far distances and a depth that orders it among the cameras.
// Owns one culler; the render manager culls and renders it every frame.
class Camera : public Behaviour
{
    REGISTER_DERIVED_CLASS(Camera, Behaviour)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum BackgroundMode
    {
        kSkybox = 1,
        kSolidColor = 2,
        kDepthOnly = 3,
        kDontClear = 4
    };
    enum
    {
        kNumLayers = 32
    };
    // RenderCamera flags.
    enum RenderFlag
    {
        kRenderFlagForcePostLayers = 1, // post layers, filters and GUI even when disabled
        kRenderFlagSetRenderTarget = 2, // bind target and viewport
        kRenderFlagPrepareImageFilters = 4
    };

    typedef std::vector<SceneSlot*> VisibleList;
    typedef std::vector<IntermediateRenderer*> IntermediateList;

    // Degenerate viewports (either normalized side at most this) neither
    // cull nor render.
    static constexpr float kMinNormalizedViewportSide = 0.00001F;

    explicit Camera(ObjectCreationMode mode);
    virtual ~Camera();

    static void InitializeClass();
    static void CleanupClass();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;
    virtual void AddToManager() override;
    virtual void RemoveFromManager() override;

    // Renders the visible list of the last cull. Refused with an error while
    // this camera is rendering already (a script rendering it again from one
    // of its own callbacks).
    virtual void RenderCamera(int renderFlags, Shader* replacementShader, const std::string& replacementTag);
    // Re-derives the aspect when it is implicit.
    virtual void WindowSizeHasChanged();
    // The render manager's window rectangle.
    virtual Rectf GetParentViewSize() const;

    // --- Projection and view
    const Matrix4x4f& GetProjectionMatrix() const;
    void GetImplicitProjectionMatrix(Matrix4x4f& out) const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    void ResetProjectionMatrix();
    bool IsImplicitProjectionMatrix() const { return m_ImplicitProjectionMatrix; }
    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    void ResetWorldToCameraMatrix();
    bool IsImplicitWorldToCameraMatrix() const { return m_ImplicitWorldToCameraMatrix; }
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetWorldToClipMatrix() const;

    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    bool IsImplicitAspect() const { return m_ImplicitAspect; }

    float GetFov() const { return m_FieldOfView; }
    void SetFov(float fov);
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearClip);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farClip);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);

    int GetClearFlags() const { return static_cast<int>(m_ClearFlags); }
    void SetClearFlags(int flags) { m_ClearFlags = static_cast<unsigned int>(flags); }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }

    float GetDepth() const { return m_Depth; }
    // Re-sorts an active, enabled camera in the render manager.
    void SetDepth(float depth);

    Vector3f GetPosition() const;
    const Vector3f& GetVelocity() const { return m_Velocity; }

    // 32 per-layer far distances; 0 means the far plane.
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    void SetLayerCullDistances(const float* distances);
    // Per layer: 0 for a distance of 0, else distance minus far clip.
    void GetRelativeCullDistances(float* out) const;

    // --- Viewport
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    Rectf GetScreenViewportRect() const;
    void SetScreenViewportRect(const Rectf& pixels);
    Rectf GetRenderRectangle() const;

    // --- Conversions
    Vector3f ViewportToScreenPoint(const Vector3f& v) const;
    Vector3f ScreenToViewportPoint(const Vector3f& s) const;
    Vector3f WorldToScreenPoint(const Vector3f& p, bool* ok = nullptr) const;
    Vector3f WorldToViewportPoint(const Vector3f& p) const;
    Vector3f ScreenToWorldPoint(const Vector3f& s) const;
    Vector3f ViewportToWorldPoint(const Vector3f& v) const;
    Ray ScreenPointToRay(const Vector2f& s) const;
    Ray ViewportPointToRay(const Vector2f& v) const;
    float CalculateFarPlaneWorldSpaceLength() const;

    // --- Clearing
    Torvu::Material* GetSkyboxMaterial() const;
    void DoClear(bool color, bool depth);
    // Clears by the background mode (a script call).
    void DoClear();

    // --- Culling and rendering
    // False for a degenerate viewport, far not beyond near, or a perspective
    // near plane at or behind the eye: such a camera neither culls nor renders.
    bool IsValidToRender() const;
    // Refused, like RenderCamera, while this camera renders: the visible list
    // is in use.
    void DoCull(bool forceCull, const Vector3f& cullPosition, bool useVisibility);
    // Inside RenderCamera.
    bool IsRendering() const { return m_IsRendering; }
    const VisibleList& GetVisibleList() const { return m_VisibleList; }
    RetainedRenderQueue& GetRetainedQueue() { return *m_RenderQueue; }
    Torvu::Culler& GetCuller() { return *m_Culler; }
    IntermediateList& GetIntermediateRenderers() { return m_IntermediateRenderers; }

    void AddRenderable(CameraRenderable* renderable);
    void RemoveRenderable(CameraRenderable* renderable);
    const std::vector<CameraRenderable*>& GetRenderables() const { return m_Renderables; }

    // Makes this the current camera and sets up target, viewport, matrices.
    void StandaloneSetup();
    void StandaloneRender(int dontRestore, Shader* replacementShader, const std::string& replacementTag);
    // Renders the faces in faceMask (bit i: face i) into the cube map, or the
    // cube render texture; false when nothing was rendered (always on this
    // device, which has no cube maps).
    bool StandaloneRenderToCubemap(Cubemap* cubemap, int faceMask);
    bool StandaloneRenderToCubemap(RenderTexture* texture, int faceMask);
    // The device, material and current-camera state around a script's render;
    // static because the rendered camera may have been destroyed meanwhile.
    static void StoreRenderState(CameraRenderOldState& state);
    static void RestoreRenderState(CameraRenderOldState& state);
    // The world-to-camera matrix that looks through cube face 0 to 5 from
    // `position`.
    static Matrix4x4f CalcCubeFaceWorldToCamera(int face, const Vector3f& position);

    // --- Other
    // The render texture the camera draws into; null draws to the screen.
    Texture* GetTargetTexture() const;
    // Anything but a render texture is taken as none.
    void SetTargetTexture(Texture* texture);
    // The texture the scene is drawn into this time (a temporary texture of
    // the image filters, or the target); null for the screen.
    Texture* GetCurrentTargetTexture() const;
    // The filters the picture passes through on its way to the target.
    ImageFilters& GetImageFilters() { return m_ImageFilters; }
    Shader* GetReplacementShader() const;
    const std::string& GetReplacementTag() const { return m_ReplacementTag; }
    void SetReplacementShader(Shader* shader, const std::string& tag);
    void ResetReplacementShader();
    void CopyFrom(const Camera& other);

    // The steps of RenderCamera.
    void DoSetup(int renderFlags);
    void DoRenderPreLayers(Shader* replacementShader, const std::string& replacementTag);
    void DoRender(bool scriptRender, Shader* replacementShader, const std::string& replacementTag);
    void DoRenderPostLayers(Shader* replacementShader, const std::string& replacementTag);
    void DoRenderLastLayers(Shader* replacementShader, const std::string& replacementTag);
    void SetCameraShaderProps();

    // Old clear bits (anything outside 1 to 4) to a background mode; called
    // at the end of AwakeFromLoad.
    void HandleClearFlagsBackwardsCompatibility();

private:
    void TransformChanged(int changeMask);
    // The background-mode clear of DoClear() and DoRender.
    void ClearByBackgroundMode(Shader* replacementShader, const std::string& replacementTag);
    // Registered with the render manager again (depth or target changed).
    void ReaddToRenderManager();
    // Logs the error and answers true while this camera is rendering.
    bool RefuseRecursiveRender() const;
    // The explicit 90 degree square projection of a cube face.
    void SetCubeFaceProjection();

    // Serialized fields, in stored order.
    unsigned int m_ClearFlags;              // "m_ClearFlags"
    ColorRGBAf m_BackGroundColor;           // "m_BackGroundColor"
    Rectf m_NormalizedViewPortRect;         // "m_NormalizedViewPortRect"
    float m_NearClip;                       // "near clip plane"
    float m_FarClip;                        // "far clip plane"
    float m_FieldOfView;                    // "field of view"
    bool m_Orthographic;                    // "orthographic"
    float m_OrthographicSize;               // "orthographic size"
    float m_Depth;                          // "m_Depth"
    BitField m_CullingMask;                 // "m_CullingMask"
    RenderTextureReference m_TargetTexture; // "m_TargetTexture"

    VisibleList m_VisibleList;
    std::unique_ptr<Torvu::Culler> m_Culler;
    // Sorts and draws the visible list (CreateRetainedQueue).
    RetainedRenderQueue* m_RenderQueue;
    std::vector<CameraRenderable*> m_Renderables;
    IntermediateList m_IntermediateRenderers;
    ImageFilters m_ImageFilters;
    RenderTextureReference m_CurrentTargetTexture;
    float m_LayerCullDistances[kNumLayers];
    float m_Aspect;
    Vector3f m_Velocity;
    Vector3f m_LastPosition;
    mutable Matrix4x4f m_WorldToCameraMatrix;
    mutable Matrix4x4f m_ProjectionMatrix;
    mutable Matrix4x4f m_WorldToClipMatrix;
    mutable bool m_DirtyWorldToCameraMatrix;
    mutable bool m_DirtyProjectionMatrix;
    mutable bool m_DirtyWorldToClipMatrix;
    bool m_ImplicitWorldToCameraMatrix;
    bool m_ImplicitProjectionMatrix;
    bool m_ImplicitAspect;
    int m_CurrentCubeFace;
    bool m_IsRendering;
    PPtr<Shader> m_ReplacementShader;
    std::string m_ReplacementTag;
};
