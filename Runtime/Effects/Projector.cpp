/*
 * Draws a material over the receivers that lie inside a projection volume, once for each camera
 * being rendered. RenderRenderable derives the volume's planes and three matrices from the
 * settings and the transform, puts them into a ProjectorCuller and starts a scene cull. The cull
 * hands each candidate to BoundVisible, which tests it against the camera and draws it straight
 * away. Nothing derived is kept between draws, so the setters only store a value and mark the
 * object dirty.
 */
#include "Runtime/Effects/Projector.h"

#include "External/facetlang/Library/FastPropertyName.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/StoredViewport.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"

using Facetlang::FastPropertyName;
using Torvu::Material;

namespace
{
// Made once; "_ProjectorCull" is known to shaders but never set.
FastPropertyName kProjectorName("_Projector");
FastPropertyName kProjectorDistanceName("_ProjectorDistance");
FastPropertyName kProjectorCullName("_ProjectorCull");
FastPropertyName kProjectorClipName("_ProjectorClip");

// Level data from before this version projects onto tree renderers only.
const int32_t kIntermediateReceiversVersion = GetNumericVersion("2.1a1");

// One bit for each plane, so the intersection test considers them all.
const uint32_t kAllPlanes = (1U << ProjectorCuller::kPlaneCount) - 1U;

Matrix4x4f Scaling(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(x, y, z));
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    Matrix4x4f m;
    m.SetTranslate(Vector3f(x, y, z));
    return m;
}

// The identity with the first output coordinate taken from the input z.
Matrix4x4f DepthToFirstCoordinate()
{
    // The point (2, 3, 7) becomes (7, 3, 7), which lets a shader read depth from the first
    // coordinate.
    Matrix4x4f m;
    m.SetIdentity();
    m.Get(0, 0) = 0.0F;
    m.Get(0, 2) = 1.0F;
    return m;
}

bool IsOldLevelData()
{
    const BuildSettings* settings = GetBuildSettings();
    // Without build settings the data counts as current.
    return settings != nullptr && settings->GetNumericVersion() < kIntermediateReceiversVersion;
}

// The receiver's material i is drawn with a shader tagged IGNOREPROJECTOR.
bool IgnoresProjectors(const BaseRenderer& renderer, int materialIndex)
{
    // A receiver with no material or no shader has nothing to opt out with, so it is projected
    // onto.
    Material* material = renderer.GetMaterial(materialIndex);
    if (material == nullptr)
        return false;
    Shader* shader = material->GetShader();
    if (shader == nullptr || shader->GetFacetlangShader() == nullptr)
        return false;
    return shader->GetFacetlangShader()->GetIgnoreProjector();
}
} // namespace

// ---------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void Projector::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 2 stores the projection fields one by one. The order of the calls below is part of
    // the stored layout.
    transfer.SetVersion(2);

    if (transfer.IsCurrentVersion())
    {
        transfer.Transfer(m_NearClipPlane, "m_NearClipPlane", kSettingFieldMask);
        transfer.Transfer(m_FarClipPlane, "m_FarClipPlane", kSettingFieldMask);
        transfer.Transfer(m_FieldOfView, "m_FieldOfView", kSettingFieldMask);
        transfer.Transfer(m_AspectRatio, "m_AspectRatio");
        transfer.Transfer(m_Orthographic, "m_Orthographic");
        // Pads after the single-byte flag so that the next float starts on an aligned offset.
        transfer.Align();
        transfer.Transfer(m_OrthographicSize, "m_OrthographicSize");
    }
    else
    {
        // Older data keeps the projection in the camera's old record; what
        // the record lacks keeps the record's own defaults.
        StoredViewport viewport;
        transfer.Transfer(viewport, "m_Viewport");
        m_NearClipPlane = viewport.m_NearClip;
        m_FarClipPlane = viewport.m_FarClip;
        m_FieldOfView = viewport.m_FieldOfView;
        m_AspectRatio = viewport.m_Aspect;
        m_Orthographic = viewport.m_Orthographic;
        m_OrthographicSize = viewport.m_OrthographicSize;
    }
    // Both versions store these two fields the same way, so they stay outside the branch.
    transfer.Transfer(m_Material, "m_Material", kSettingFieldMask);
    transfer.Transfer(m_IgnoreLayers, "m_IgnoreLayers");
}

// ---------------------------------------------------------------------------
// Life cycle

Projector::Projector(ObjectCreationMode mode)
    : Super(mode)
    , m_NearClipPlane(0.1F)
    , m_FarClipPlane(100.0F)
    , m_FieldOfView(60.0F)
    , m_AspectRatio(1.0F)
    , m_Orthographic(false)
    , m_OrthographicSize(10.0F)
    , m_IgnoreLayers(0U)
{
}

Projector::~Projector()
{
    // Destroyed directly rather than through its game object: the render
    // manager must not keep a pointer to it.
    if (IsAddedToManager())
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->RemoveCameraRenderable(this);
    }
}

void Projector::InitializeClass()
{
    // Accepts the earlier spelling of these two fields, so values stored under it still load.
    SafeBinaryRead::RegisterAllowNameConversion("Projector", "m_IsOrthoGraphic", "m_Orthographic");
    SafeBinaryRead::RegisterAllowNameConversion("Projector", "m_OrthoGraphicSize", "m_OrthographicSize");
}

void Projector::CleanupClass()
{
}

// Repeats the constructor's defaults. With the material cleared, RenderRenderable draws nothing
// until one is assigned.
void Projector::Reset()
{
    Super::Reset();
    m_NearClipPlane = 0.1F;
    m_FarClipPlane = 100.0F;
    m_FieldOfView = 60.0F;
    m_AspectRatio = 1.0F;
    m_Orthographic = false;
    m_OrthographicSize = 10.0F;
    m_Material = PPtr<Material>();
    m_IgnoreLayers.m_Bits = 0U;
}

void Projector::AddToManager()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Removing first keeps a single registration when this is called twice in a row; a second one
    // would project twice.
    manager->RemoveCameraRenderable(this);
    manager->AddCameraRenderable(this, kRenderQueue);
}

void Projector::RemoveFromManager()
{
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->RemoveCameraRenderable(this);
}

// ---------------------------------------------------------------------------
// Values

void Projector::SetNearClipPlane(float value)
{
    m_NearClipPlane = value;
    SetDirty();
}

void Projector::SetFarClipPlane(float value)
{
    m_FarClipPlane = value;
    SetDirty();
}

void Projector::SetFieldOfView(float value)
{
    m_FieldOfView = value;
    SetDirty();
}

void Projector::SetAspectRatio(float value)
{
    m_AspectRatio = value;
    SetDirty();
}

void Projector::SetOrthographic(bool value)
{
    m_Orthographic = value;
    SetDirty();
}

void Projector::SetOrthographicSize(float value)
{
    m_OrthographicSize = value;
    SetDirty();
}

// A set bit excludes a layer from receiving: 1 << 8 = 256 keeps the projection off layer 8.
void Projector::SetIgnoreLayers(uint32_t layers)
{
    m_IgnoreLayers.m_Bits = layers;
    SetDirty();
}

Material* Projector::GetMaterial() const
{
    return m_Material;
}

// ---------------------------------------------------------------------------
// Drawing

Matrix4x4f Projector::CalculateProjectionMatrix() const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The size is half the height. Size 10 with aspect 1.5 gives a half width of 15, so a
        // volume 30 wide and 20 high.
        const float halfWidth = m_OrthographicSize * m_AspectRatio;
        projection.SetOrtho(-halfWidth, halfWidth, -m_OrthographicSize, m_OrthographicSize, m_NearClipPlane,
                            m_FarClipPlane);
    }
    else
    {
        projection.SetPerspective(m_FieldOfView, m_AspectRatio, m_NearClipPlane, m_FarClipPlane);
    }
    return projection;
}

void Projector::RenderRenderable(int, Shader* replacementShader, const std::string& replacementTag)
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr;
    Torvu::Scene* scene = Torvu::GetScenePtr();
    if (camera == nullptr || scene == nullptr || GetGfxDevicePtr() == nullptr)
        return;

    Material* material = m_Material;
    if (material == nullptr)
        return;
    int subShaderIndex = 0;
    // Replacement may choose another shader and sub-shader, or none, in which case this projector
    // is left out of the draw.
    Shader* shader =
        HandleShaderReplacementAndLOD(material->GetShader(), replacementShader, replacementTag, subShaderIndex);
    if (shader == nullptr)
        return;

    const Torvu::GameObject* gameObject = GetGameObjectPtr();
    // The projector's own layer decides whether this camera shows it at all; m_IgnoreLayers is
    // separate and filters the receivers.
    if (gameObject == nullptr || (camera->GetCullingMask() & gameObject->GetLayerMask()) == 0)
        return;
    const Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
        return;

    ProjectorCuller culler;
    const Matrix4x4f projection = CalculateProjectionMatrix();
    // The projector looks along its local +z while the projection matrix expects the view along
    // -z, so z is mirrored between them.
    const Matrix4x4f flipZ = Scaling(1.0F, 1.0F, -1.0F);
    // Leaving out scale means that resizing the game object does not change the projected volume.
    const Matrix4x4f worldToProjector = transform->GetWorldToLocalMatrixNoScale();

    Plane projectorPlanes[ProjectorCuller::kPlaneCount];
    // The matrix starts from world space, so the planes can be compared directly with world-space
    // bounds.
    ExtractProjectionPlanes(projection * flipZ * worldToProjector, projectorPlanes);

    ExtractProjectionPlanes(camera->GetWorldToClipMatrix(), culler.cameraPlanes);
    camera->GetRelativeCullDistances(culler.layerFarDistances);
    // The camera gives offsets relative to its far plane; adding that plane's distance makes them
    // absolute. With a far distance of 1000, an offset of -900 becomes 100, and 0 keeps the full
    // range.
    for (float& distance : culler.layerFarDistances)
        distance += culler.cameraPlanes[Torvu::Scene::kFarPlane].distance;

    const Matrix4x4f depthFirst = DepthToFirstCoordinate();
    // Read from right to left. Halving x and y and then adding 0.5 turns the projected range of -1
    // to 1 into texture coordinates from 0 to 1: the left edge goes from -1 to -0.5 to 0, and the
    // centre lands on 0.5. The shift is multiplied by w, so it still holds after the perspective
    // divide.
    culler.projectorMatrix =
        Translation(0.5F, 0.5F, 0.0F) * projection * flipZ * Scaling(0.5F, 0.5F, 1.0F) * worldToProjector;
    // Depth as a share of the far distance: with far at 100, a point 25 ahead gives 0.25. The far
    // plane must not be zero.
    const float inverseFar = 1.0F / m_FarClipPlane;
    culler.distanceMatrix = depthFirst * Scaling(inverseFar, inverseFar, inverseFar) * worldToProjector;
    // Depth between the two planes, 0 at near and 1 at far. With near 10 and far 110, depth 60
    // gives (60 - 10) / 100 = 0.5. The planes must differ.
    const float inverseRange = 1.0F / (m_FarClipPlane - m_NearClipPlane);
    culler.clipMatrix = depthFirst * Scaling(inverseRange, inverseRange, inverseRange) *
                        Translation(-m_NearClipPlane, -m_NearClipPlane, -m_NearClipPlane) * worldToProjector;

    // The culler is a local, so it and the pointers it holds serve only the Cull call below.
    culler.projector = this;
    culler.material = material;
    culler.shader = shader;
    culler.subShaderIndex = subShaderIndex;
    culler.passCount = shader->GetPassCount(subShaderIndex);
    culler.oldData = IsOldLevelData();

    // The projection passes draw unlit.
    RenderSettings::ClearLights();

    // Receivers are judged against the projector frustum only; the camera's
    // per-layer distances apply in BoundVisible.
    float projectorLayerDistances[ProjectorCuller::kLayerCount];
    // The same distance for every layer, so none is cut short before the projector's own far
    // plane.
    for (float& distance : projectorLayerDistances)
        distance = projectorPlanes[Torvu::Scene::kFarPlane].distance;

    // The mask is inverted because Cull takes the layers to include. The camera's one-frame
    // renderers are offered as receivers too.
    scene->Cull(Vector3f(0.0F, 0.0F, 0.0F), &ProjectorCuller::BoundVisibleStatic, &culler, projectorPlanes,
                ~m_IgnoreLayers.m_Bits, projectorLayerDistances, &camera->GetIntermediateRenderers(), true);
}

void ProjectorCuller::BoundVisibleStatic(void* culler, RendererNode* node, const Plane*, unsigned long,
                                         bool intermediate)
{
    // The pointer is the culler that RenderRenderable gave to Cull, so the type here must match
    // it.
    static_cast<ProjectorCuller*>(culler)->BoundVisible(node, intermediate);
}

void ProjectorCuller::BoundVisible(RendererNode* node, bool intermediate)
{
    if (intermediate && oldData)
        return;

    const int layer = node->layer;
    // The layer indexes layerFarDistances, so a value outside the array must stop here.
    if (layer < 0 || layer >= kLayerCount)
        return;
    // A copy for each receiver, so that one layer's far distance does not carry over to the next
    // receiver.
    Plane planes[kPlaneCount];
    for (int i = 0; i < kPlaneCount; i++)
        planes[i] = cameraPlanes[i];
    planes[Torvu::Scene::kFarPlane].distance = layerFarDistances[layer];
    uint32_t outMask = 0;
    // The cull tested the projector's volume; this tests the camera's, and a receiver must touch
    // both to be drawn.
    if (!IntersectAABBFrustum(node->bounds, planes, kAllPlanes, outMask))
        return;

    // Tree renderers get a slot of their own for the draw (the cameras may
    // share it); one-frame renderers carry theirs.
    SceneSlot* slot = node->slot;
    if (!intermediate)
    {
        if (slot == nullptr)
            slot = Torvu::MakeSceneSlot(node);
        else
            Torvu::UpdateSceneSlot(slot);
        // Holds the slot while drawing, which may take the renderer out of the scene.
        // ReleaseSceneSlot at the end gives this reference back.
        slot->refCount++;
    }
    else if (slot == nullptr)
    {
        // No reference has been taken on this path, so there is none to release.
        return;
    }

    // A visibility callback may have taken the renderer out of the scene.
    if (slot->node != nullptr)
    {
        BaseRenderer* renderer = slot->node->renderer;
        Matrix4x4f objectToWorld;
        renderer->GetObjectToWorldMatrix(objectToWorld);

        Facetlang::PropertySheet& sheet = material->GetProperties();
        // Vertices arrive in object space, so each matrix is extended by the receiver's own. The
        // sheet belongs to the shared material and the next receiver overwrites it, so setting and
        // drawing must stay together.
        sheet.SetMatrix(kProjectorName, projectorMatrix * objectToWorld);
        sheet.SetMatrix(kProjectorDistanceName, distanceMatrix * objectToWorld);
        sheet.SetMatrix(kProjectorClipName, clipMatrix * objectToWorld);

        GfxDevice& device = GetGfxDevice();
        device.PushMatrix();
        GLSetupMatrix(objectToWorld, slot->transformType);
        for (int pass = 0; pass < passCount; pass++)
        {
            // A pass that cannot be set is skipped, and the later ones are still tried.
            if (!material->SetPassWithShader(pass, shader, subShaderIndex))
                continue;
            const int materialCount = renderer->GetMaterialCount();
            // The node is checked again before each draw, because an earlier one may have removed
            // the renderer and left the local pointer stale.
            for (int i = 0; i < materialCount && slot->node != nullptr; i++)
            {
                // Looks at the receiver's material, not the projector's. If the second of three is
                // tagged, parts 0 and 2 are still drawn, which makes four draws over two passes.
                if (IgnoresProjectors(*renderer, i))
                    continue;
                renderer->Render(i);
            }
            // Leaves the loop instead of returning, so that the matrix is still popped and the
            // slot released.
            if (slot->node == nullptr)
                break;
        }
        device.PopMatrix();
    }

    // Matches the reference taken above; one-frame renderers took none.
    if (!intermediate)
        Torvu::ReleaseSceneSlot(*slot);
}

IMPLEMENT_CLASS(Projector, &Projector::InitializeClass, &Projector::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Projector)
