#include "Runtime/Camera/Renderer.h"

#include <algorithm>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

RendererList gRenderersToUpdate;

namespace
{
// Renderers without a transform are drawn at the origin.
Transform* GetTransformOf(const Torvu::Component& component)
{
    return component.QueryComponent<Transform>();
}

// The object-to-world matrix and the world position of the component's
// transform; false, with the identity and the origin, without one.
bool GetTransformMatrix(const Torvu::Component& component, Matrix4x4f& matrix, Vector3f& position)
{
    Transform* transform = GetTransformOf(component);
    if (transform == nullptr)
    {
        matrix.SetIdentity();
        position = Vector3f(0.0F, 0.0F, 0.0F);
        return false;
    }
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    matrix.SetTR(position, rotation);
    return true;
}
} // namespace

Renderer::Renderer(ObjectCreationMode mode)
    : Super(mode)
    , m_UpdateNode(this)
    , m_BoundsDirty(false)
    , m_LayerDirty(false)
    , m_Enabled(true)
    , m_Visible(true)
{
    SetMaterialCount(1);
}

Renderer::~Renderer()
{
    // The object model deactivates an active component before destroying it,
    // which takes the node out. A node left here (or a slot still pointing at
    // it) would make the index or a culler call a dead renderer, so it goes,
    // quietly: the game object is being torn down.
    DetachFromScene();
    m_UpdateNode.RemoveFromList();
}

void Renderer::InitializeClass()
{
    REGISTER_MESSAGE(Renderer, kTransformChanged, TransformChangedMessage, int);
    REGISTER_MESSAGE_VOID(Renderer, Torvu::kLayerChanged, LayerChangedMessage);
}

void Renderer::CleanupClass()
{
}

// ---------------------------------------------------------------------------
// The update queue

void Renderer::UpdateAllRenderers()
{
    // The queue is taken over first: what an update sets off (a script told
    // its renderer became invisible enables, disables or destroys another)
    // then either waits for the next call or drops out of the batch by
    // unlinking itself, and never leaves this loop on a stale link.
    RendererList batch;
    while (!gRenderersToUpdate.empty())
        batch.push_back(gRenderersToUpdate.front());
    while (!batch.empty())
    {
        Renderer& renderer = *batch.front().GetData();
        renderer.m_UpdateNode.RemoveFromList();
        renderer.UpdateRenderer();
    }
}

void Renderer::UpdateManagerState(bool needsUpdate)
{
    if (m_UpdateNode.IsInList() == needsUpdate)
        return;
    if (needsUpdate)
        gRenderersToUpdate.push_front(m_UpdateNode);
    else
        m_UpdateNode.RemoveFromList();
}

void Renderer::UpdateRenderer()
{
    Torvu::Scene* scene = Torvu::GetScenePtr();
    if (ShouldBeInScene())
    {
        if (scene == nullptr)
        {
            // No level is loaded yet: the renderer keeps its pending changes
            // and waits in the queue for the next update (UpdateAllRenderers
            // works on the queue it took over, so this cannot spin).
            UpdateManagerState(true);
            return;
        }
        if (m_SceneNode == nullptr)
            m_SceneNode = scene->AddIntoSpatialIndex(this);
        else
        {
            if (m_BoundsDirty)
                scene->BoundingVolumeChanged(m_SceneNode);
            if (m_LayerDirty)
                scene->LayerChanged(m_SceneNode);
        }
    }
    else
        RemoveFromScene();
    m_BoundsDirty = false;
    m_LayerDirty = false;
}

// ---------------------------------------------------------------------------
// State

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & kDidLoadFromDisk) == 0)
        SetVisible(m_Visible);
    CheckMaterialsRenderToTexture(m_Materials);
    UpdateManagerState(IsActive());
}

void Renderer::Activate()
{
    UpdateManagerState(true);
}

void Renderer::Deactivate(Torvu::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    RemoveFromScene();
    UpdateManagerState(false);
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    SetDirty();
    SetVisible(m_Visible);
}

void Renderer::SetVisible(bool visible)
{
    m_Visible = visible;
    const bool shouldBeInScene = ShouldBeInScene();
    if (shouldBeInScene == (m_SceneNode != nullptr))
        return;
    if (shouldBeInScene)
        UpdateManagerState(true);
    else
    {
        RemoveFromScene();
        UpdateManagerState(false);
    }
}

void Renderer::BoundsChanged()
{
    if (m_SceneNode == nullptr)
    {
        m_BoundsDirty = true;
        return;
    }
    Torvu::Scene* scene = Torvu::GetScenePtr();
    if (scene != nullptr && scene->BoundingVolumeChanged(m_SceneNode))
    {
        m_BoundsDirty = false;
        return;
    }
    // The scene is culling: the node is re-placed at the next update.
    m_BoundsDirty = true;
    gRenderersToUpdate.push_back(m_UpdateNode);
}

void Renderer::TransformChanged()
{
    if (ShouldBeInScene())
        BoundsChanged();
    else
        m_BoundsDirty = true;
}

void Renderer::TransformChangedMessage(int)
{
    TransformChanged();
}

void Renderer::LayerChangedMessage()
{
    Torvu::Scene* scene = Torvu::GetScenePtr();
    if (ShouldBeInScene() && m_SceneNode != nullptr && scene != nullptr)
    {
        scene->LayerChanged(m_SceneNode);
        m_LayerDirty = false;
    }
    else
        m_LayerDirty = true;
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    Super::SupportedMessagesDidChange(mask);
    if (IsVisibleInScene())
        m_SceneNode->slot->willRenderObject = (mask & Torvu::kHasOnWillRenderObject) != 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Materials

void Renderer::CheckMaterialsRenderToTexture(const MaterialArray& materials)
{
    for (const PPtr<Torvu::Material>& reference : materials)
    {
        Torvu::Material* material = reference;
        if (material != nullptr && material->GetRequiresRenderToTexture())
            ImageFilters::SetRender2TextureRequired(true);
    }
}

void Renderer::SetMaterial(PPtr<Torvu::Material> material, int index)
{
    if (index < 0 || index >= GetMaterialCount())
    {
        ErrorStringObject("Renderer material index out of range", this);
        return;
    }
    m_Materials[index] = material;
    SetDirty();
    MaterialArray single(1, material);
    CheckMaterialsRenderToTexture(single);
}

void Renderer::SetMaterialArray(const MaterialArray& materials)
{
    m_Materials = materials;
    CheckMaterialsRenderToTexture(m_Materials);
}

void Renderer::SetMaterialCount(int count)
{
    count = std::max(count, 0);
    if (count == GetMaterialCount())
        return;
    m_Materials.resize(static_cast<size_t>(count));
    m_Materials.shrink_to_fit();
    SetDirty();
}

// ---------------------------------------------------------------------------
// What the scene index and the culler ask

int Renderer::GetLayer() const
{
    Torvu::GameObject* go = GetGameObjectPtr();
    return go != nullptr ? go->GetLayer() : 0;
}

uint32_t Renderer::GetLayerMask() const
{
    const int layer = GetLayer();
    if (layer < 0 || layer >= 32)
        return 0;
    return 1u << layer;
}

void Renderer::GetRenderData(Matrix4x4f& objectToWorld, Matrix4x4f& worldToObject)
{
    Vector3f position;
    if (!GetTransformMatrix(*this, objectToWorld, position))
    {
        worldToObject.SetIdentity();
        return;
    }
    // SetTRInverse without the second quaternion conversion: the rotation of
    // the conjugate is exactly the transposed rotation.
    for (int row = 0; row < 3; ++row)
    {
        for (int col = 0; col < 3; ++col)
            worldToObject.Get(row, col) = objectToWorld.Get(col, row);
        worldToObject.Get(3, row) = 0.0F;
        worldToObject.Get(row, 3) = 0.0F;
    }
    worldToObject.Get(3, 3) = 1.0F;
    worldToObject.Translate(Vector3f(-position.x, -position.y, -position.z));
}

void Renderer::GetObjectToWorldMatrix(Matrix4x4f& matrix) const
{
    Vector3f position;
    GetTransformMatrix(*this, matrix, position);
}

void Renderer::GetWorldAABB(AABB& result)
{
    AABB local;
    GetLocalAABB(local);
    Transform* transform = GetTransformOf(*this);
    if (transform == nullptr)
    {
        result = local;
        return;
    }
    Matrix4x4f matrix;
    const TransformType type = transform->CalculateTransformMatrix(matrix);
    TransformAABB(local, matrix, type, result);
}

void Renderer::FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags)
{
    m_SceneNode = node;
    Torvu::GameObject* go = GetGameObjectPtr();
    const int supported = go != nullptr ? go->GetSupportedMessages() : 0;
    slot->willRenderObject = (supported & Torvu::kHasOnWillRenderObject) != 0 ? 1 : 0;

    Transform* transform = GetTransformOf(*this);
    if ((flags & SceneSlot::kMatrixDirty) != 0)
    {
        // Scale is baked into the geometry; only mirroring reaches the queue.
        slot->transformType = 0;
        if (transform != nullptr)
        {
            slot->objectMatrix = transform->GetLocalToWorldMatrixNoScale();
            Matrix4x4f full;
            const TransformType type = transform->CalculateTransformMatrix(full);
            slot->transformType = static_cast<uint16_t>(type & kOddNegativeScaleTransform);
        }
        else
            slot->objectMatrix.SetIdentity();
    }
    if ((flags & SceneSlot::kBoundsDirty) != 0)
    {
        AABB local;
        GetLocalAABB(local);
        slot->scaledBounds = local;
        if (transform != nullptr)
        {
            Matrix4x4f scaleOnly;
            const TransformType type = CalculateScaleOnlyTransform(*transform, scaleOnly);
            if (IsScaledTransformType(type))
                TransformAABB(local, scaleOnly, type, slot->scaledBounds);
        }
    }
}

void Renderer::RendererBecameVisible()
{
    for (const PPtr<Torvu::Material>& reference : m_Materials)
    {
        Torvu::Material* material = reference;
        if (material != nullptr && material->GetWantsVisibilityEvents())
            material->BecameVisible();
    }
    SendMessage(Torvu::kBecameVisible);
}

void Renderer::RendererBecameInvisible()
{
    SendMessage(Torvu::kBecameInvisible);
    for (const PPtr<Torvu::Material>& reference : m_Materials)
    {
        Torvu::Material* material = reference;
        if (material != nullptr && material->GetWantsVisibilityEvents())
            material->BecameInvisible();
    }
}

// ---------------------------------------------------------------------------

template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kHideInEditorMask);
    // Left out with the game-object reference, for the same callers.
    if (transfer.IsRemapPPtrTransfer() || (transfer.GetFlags() & kSkipGameObjectReference) == 0)
        transfer.Transfer(m_Materials, "m_Materials", kDontRemapReferenceMask);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask);
}

IMPLEMENT_ABSTRACT_CLASS(Renderer, &Renderer::InitializeClass, &Renderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(Renderer)
