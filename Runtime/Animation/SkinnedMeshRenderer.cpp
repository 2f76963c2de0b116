/*
 * Deforms a mesh by the current pose of its bones, keeps the result in a vertex buffer owned by
 * the renderer, and derives the bounds from it. Each update runs in three steps:
 * UpdateSkinBeforeParallel fills a job, DeformSkinnedMesh carries it out, and
 * UpdateSkinAfterParallel releases what the job held. Updates come from the walk over the active
 * list, from Render when the buffer is out of date, and from a bounds query while no bounds are
 * known. The flags m_MeshModified, m_BoundsPending and m_NeedsSkinBeforeDraw tie these paths
 * together.
 */
#include "Runtime/Animation/SkinnedMeshRenderer.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/DrawUtil.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Deformation/SkinGeneric.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Holds the renderers that UpdateAllSkinnedMeshes visits. UpdateManagerState adds and removes
// them; during a walk the list also holds a cursor node whose data is null, so code that iterates
// it must test for that.
SkinnedMeshRenderer::SkinnedMeshList gActiveSkinnedMeshes;

// The buffer is created without a device in tools and tests that never draw;
// skinning then only computes bounds.
VBO* CreateOwnVBO()
{
    GfxDevice* device = GetGfxDevicePtr();
    return device != nullptr ? device->CreateVBO() : nullptr;
}

// Accepts null, which is what m_VBO holds when there was no device. While a device exists the
// buffer has to go back through it; plain delete is left for the case where the device is gone.
void DeleteOwnVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    if (GfxDevice* device = GetGfxDevicePtr())
        device->DeleteVBO(vbo);
    else
        delete vbo;
}

// The renderer's own value wins if it is 1, 2 or 4; anything else, such as the default 0, defers
// to the quality settings. For example, 3 with blendWeights 2 gives 2, and 0 without settings
// gives 4.
int BonesPerVertexSetting(int quality)
{
    if (quality == 1 || quality == 2 || quality == 4)
        return quality;
    if (QualitySettings* settings = GetQualitySettings())
    {
        const int blendWeights = settings->GetCurrent().blendWeights;
        if (blendWeights == 1 || blendWeights == 2 || blendWeights == 4)
            return blendWeights;
    }
    // The skinning has variants for 1, 2 and 4 bones only.
    return 4;
}

// Delayed half of HandleOldSkinnedFilter. A null object, or one of another type, fails the cast
// and is ignored.
void RemoveOldMeshRenderer(Object* object, void* /*userData*/)
{
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(object);
    if (renderer == nullptr)
        return;
    if (Torvu::GameObject* go = renderer->GetGameObjectPtr())
        go->RemoveComponent(renderer);
    renderer->SetHideFlags(kHideAndDontSave);
    renderer->SetDirty();
}

} // namespace

// The starting flags force the first work: m_BoundsPending gets an active, enabled renderer
// skinned once even if no camera sees it, and m_MeshModified makes the first skinning that asks
// for channels fill the buffer.
SkinnedMeshRenderer::SkinnedMeshRenderer(ObjectCreationMode mode)
    : Super(mode)
    , m_CachedMesh(nullptr)
    , m_LocalAABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0))
    , m_Quality(0)
    , m_UpdateWhenOffscreen(false)
    , m_SkinNormals(true)
    , m_BoundsPending(true)
    , m_VisibleInCameras(false)
    , m_VBO(CreateOwnVBO())
    , m_SourceBuffer(nullptr)
    , m_SourceCapacity(0)
    , m_SourceStride(0)
    , m_ChannelsInUse(0)
    , m_UnavailableChannels(0)
    , m_MeshModified(true)
    , m_NeedsSkinBeforeDraw(false)
    , m_JobIndex(-1)
    , m_SourceRefilled(false)
    , m_MeshUserNode(this)
    , m_ActiveNode(this)
{
}

// Both nodes are members, so they must leave their lists before the memory goes; otherwise the
// active list or the mesh's user list would keep a link into a dead object.
SkinnedMeshRenderer::~SkinnedMeshRenderer()
{
    m_ActiveNode.RemoveFromList();
    m_MeshUserNode.RemoveFromList();
    DeleteOwnVBO(m_VBO);
    std::free(m_SourceBuffer);
}

void SkinnedMeshRenderer::InitializeClass()
{
    // Lets data saved under the older field names still load into m_Mesh and
    // m_DisableAnimationWhenOffscreen.
    SafeBinaryRead::RegisterAllowNameConversion("SkinnedMeshRenderer", "m_LodMesh", "m_Mesh");
    SafeBinaryRead::RegisterAllowNameConversion("SkinnedMeshRenderer", "m_Animation",
                                                "m_DisableAnimationWhenOffscreen");
    REGISTER_MESSAGE_VOID(SkinnedMeshRenderer, Torvu::kBecameVisible, BecameVisible);
    REGISTER_MESSAGE_VOID(SkinnedMeshRenderer, Torvu::kBecameInvisible, BecameInvisible);
    REGISTER_MESSAGE_VOID(SkinnedMeshRenderer, kDidDeleteMesh, DidDeleteMesh);
    REGISTER_MESSAGE_VOID(SkinnedMeshRenderer, kDidModifyMesh, DidModifyMesh);
}

void SkinnedMeshRenderer::CleanupClass()
{
}

SkinnedMeshRenderer::SkinnedMeshList& SkinnedMeshRenderer::GetActiveList()
{
    return gActiveSkinnedMeshes;
}

// ---------------------------------------------------------------------------
// State

void SkinnedMeshRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // Runs before the base class wakes, so that materials taken over from an old MeshRenderer are
    // already in place by then.
    HandleOldSkinnedFilter();
    Super::AwakeFromLoad(mode);
    if (!m_UpdateWhenOffscreen)
    {
        // Culling is requested only when offscreen updates are off. With them on, BecameVisible
        // and BecameInvisible return before calling SetVisible, so the animation would get no word
        // of visibility from this renderer.
        if (Animation* animation = m_DisableAnimationWhenOffscreen)
            animation->SetUseVisibilityCulling();
    }
    // Loading fills m_Mesh only, while skinning and drawing read m_CachedMesh.
    UpdateCachedMesh();
    UpdateManagerState(IsActive());
}

void SkinnedMeshRenderer::Reset()
{
    Super::Reset();
    m_Quality = 0;
    m_UpdateWhenOffscreen = false;
}

void SkinnedMeshRenderer::Activate()
{
    Super::Activate();
    UpdateManagerState(true);
}

void SkinnedMeshRenderer::Deactivate(Torvu::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    UpdateManagerState(false);
}

// Pending bounds count only for an enabled, active renderer. Such a renderer, unseen and without
// offscreen updates, is on the list until its first job takes over the pending bounds, and then
// drops out.
bool SkinnedMeshRenderer::ShouldBeActive(bool active) const
{
    return m_UpdateWhenOffscreen || m_VisibleInCameras || (m_BoundsPending && m_Enabled && active);
}

// Comparing with the present membership makes repeated calls harmless and keeps the node from
// being linked twice. Call it after changing anything ShouldBeActive reads.
void SkinnedMeshRenderer::UpdateManagerState(bool active)
{
    const bool shouldBeActive = ShouldBeActive(active);
    if (shouldBeActive == m_ActiveNode.IsInList())
        return;
    if (shouldBeActive)
        gActiveSkinnedMeshes.push_back(m_ActiveNode);
    else
        m_ActiveNode.RemoveFromList();
}

Mesh* SkinnedMeshRenderer::GetMesh() const
{
    return m_Mesh;
}

void SkinnedMeshRenderer::SetMesh(Mesh* mesh)
{
    m_Mesh = mesh;
    SetDirty();
    UpdateCachedMesh();
}

void SkinnedMeshRenderer::SetBones(const BoneArray& bones)
{
    m_Bones = bones;
    SetDirty();
}

void SkinnedMeshRenderer::SetBindPose(const std::vector<Matrix4x4f>& poses)
{
    m_BindPose = poses;
    SetDirty();
}

void SkinnedMeshRenderer::SetQuality(int quality)
{
    m_Quality = quality;
    SetDirty();
}

void SkinnedMeshRenderer::SetUpdateWhenOffscreen(bool update)
{
    m_UpdateWhenOffscreen = update;
    SetDirty();
    UpdateManagerState(IsActive());
}

void SkinnedMeshRenderer::SetSkinNormals(bool skin)
{
    m_SkinNormals = skin;
    SetDirty();
}

void SkinnedMeshRenderer::SetDisableAnimationWhenOffscreen(PPtr<Animation> animation)
{
    m_DisableAnimationWhenOffscreen = animation;
    SetDirty();
}

// Moves the user node from the old mesh's list to the new one's. The same mesh returns early, so
// the buffer is not refilled for nothing; a different mesh marks the buffer as out of date.
void SkinnedMeshRenderer::UpdateCachedMesh()
{
    Mesh* mesh = m_Mesh;
    if (mesh == m_CachedMesh)
        return;
    m_CachedMesh = mesh;
    m_MeshModified = true;
    m_MeshUserNode.RemoveFromList();
    if (mesh != nullptr)
        mesh->GetObjectUsers().push_back(m_MeshUserNode);
}

void SkinnedMeshRenderer::DidDeleteMesh()
{
    // The cached pointer must not outlive the mesh. Skinning and Render test it for null, and a
    // mesh assigned later differs from null, so UpdateCachedMesh picks it up.
    m_CachedMesh = nullptr;
    m_MeshUserNode.RemoveFromList();
}

void SkinnedMeshRenderer::DidModifyMesh()
{
    m_MeshModified = true;
}

// ---------------------------------------------------------------------------
// Visibility

void SkinnedMeshRenderer::BecameVisible()
{
    m_VisibleInCameras = true;
    if (m_UpdateWhenOffscreen)
        return;
    UpdateManagerState(IsActive());
    if (Animation* animation = m_DisableAnimationWhenOffscreen)
        animation->SetVisible(true);
    // While unseen the renderer may have been off the active list, so its buffer can hold an old
    // pose. Render skins again before drawing when this is set.
    m_NeedsSkinBeforeDraw = true;
}

void SkinnedMeshRenderer::BecameInvisible()
{
    m_VisibleInCameras = false;
    if (m_UpdateWhenOffscreen)
        return;
    if (Animation* animation = m_DisableAnimationWhenOffscreen)
        animation->SetVisible(false);
    UpdateManagerState(IsActive());
}

// ---------------------------------------------------------------------------
// Skinning

void SkinnedMeshRenderer::RefillSourceBuffer(unsigned long channels)
{
    // The state is set for failure first: stride 0 and every channel unavailable, which makes
    // skinning compute bounds only. Because m_MeshModified is cleared already, an early return is
    // not retried on each update, but only after a mesh change, a new channel, or a missing or
    // lost buffer.
    m_MeshModified = false;
    m_ChannelsInUse = channels;
    m_SourceStride = 0;
    m_UnavailableChannels = channels;
    Mesh& mesh = *m_CachedMesh;
    // Made without a device (loaded before the graphics started): make it now.
    if (m_VBO == nullptr)
        m_VBO = CreateOwnVBO();
    if (m_VBO == nullptr)
        return;

    unsigned long unavailable = 0;
    if (!mesh.CopyToVBO(channels, unavailable, *m_VBO))
    {
        // No indices: nothing to draw, bounds only. The buffer must not keep
        // pointing into the mesh's earlier index memory.
        DeleteOwnVBO(m_VBO);
        m_VBO = CreateOwnVBO();
        return;
    }

    // The device may keep fewer channels than it was given (tangents feed no
    // fixed-function input): the source must have the buffer's layout, or the
    // skinning would write past its vertices.
    VertexBufferData mapped;
    if (!m_VBO->MapVertexBuffer(&mapped))
        return;
    m_VBO->UnmapVertexBuffer();
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        if (mapped.channel[i] == nullptr)
            unavailable |= 1ul << i;
    }

    VertexBufferData data;
    unsigned long ignored = 0;
    mesh.GetVertexBufferData(data, channels & ~unavailable, ignored);
    const int size = CalculateVertexBufferSize(data);
    // The source buffer only grows. Its old contents are not needed, so it is freed before the new
    // allocation, and a failed allocation sets the capacity to 0 so that the next refill tries
    // again.
    if (size > m_SourceCapacity)
    {
        std::free(m_SourceBuffer);
        m_SourceBuffer = static_cast<std::uint8_t*>(std::malloc(size));
        m_SourceCapacity = m_SourceBuffer != nullptr ? size : 0;
        if (m_SourceBuffer == nullptr)
            return;
    }
    const int stride = size > 0 ? CopyVertexDataIntoStridedBuffer(data, m_SourceBuffer) : 0;
    // Both were built from the same channels, so a stride that differs from
    // the buffer's means the layouts differ: no writing into it then.
    const int mappedStride = mapped.channel[kShaderChannelVertex] != nullptr ? mapped.channelStrides[0] : -1;
    if (stride == 0 || stride != mappedStride || mapped.vertexCount != mesh.GetVertexCount())
        return;
    // Reached only when the source and the device buffer agree in stride and vertex count. A
    // nonzero m_SourceStride is what later lets a job write into the buffer.
    m_SourceStride = stride;
    m_UnavailableChannels = unavailable;
    m_SourceRefilled = true;
}

// Fills jobs[index] and returns true if there is something to deform. The job then owns the bone
// matrices and either a mapped vertex buffer or a scratch block, so UpdateSkinAfterParallel must
// follow. On false nothing stays allocated or mapped, and m_JobIndex remains -1.
bool SkinnedMeshRenderer::UpdateSkinBeforeParallel(unsigned long channels, SkinMeshInfo* jobs, int index)
{
    m_JobIndex = -1;
    m_NeedsSkinBeforeDraw = false;
    m_SourceRefilled = false;

    Mesh* mesh = m_CachedMesh;
    if (mesh == nullptr || mesh->GetSkin().empty())
    {
        m_LocalAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        return false;
    }

    // Channels accumulate, so shaders with different needs do not cause a refill at each switch:
    // 0x3 in use and 0x5 requested gives 0x7. With 0, before any shader has asked, the refill is
    // skipped and only bounds are computed.
    channels |= m_ChannelsInUse;
    if (channels != 0 &&
        (m_MeshModified || channels != m_ChannelsInUse || m_VBO == nullptr || m_VBO->IsVertexBufferLost()))
        RefillSourceBuffer(channels);

    const int boneCount = static_cast<int>(m_Bones.size());
    if (boneCount == 0)
        return false;
    // Each failing return below has to free this array itself; after a successful return
    // ReleaseJob does it.
    Matrix4x4f* boneMatrices = new Matrix4x4f[boneCount];
    bool anyBone = false;
    for (int i = 0; i < boneCount; ++i)
    {
        if (Transform* bone = m_Bones[i])
        {
            boneMatrices[i] = bone->GetLocalToWorldMatrix();
            anyBone = true;
        }
        else
            boneMatrices[i].SetIdentity();
    }
    if (!anyBone)
    {
        delete[] boneMatrices;
        return false;
    }

    SkinMeshInfo& job = jobs[index];
    job = SkinMeshInfo();
    job.bonesPerVertex = BonesPerVertexSetting(m_Quality);
    // The matrix leaves out the object's scale, so the skinned vertices and bounds already contain
    // any scale coming from the bones. GetWorldAABB and FillSceneInfo rely on this and apply no
    // scale again.
    Transform* transform = QueryComponent<Transform>();
    if (transform != nullptr)
        job.worldToLocal = transform->GetWorldToLocalMatrixNoScale();
    else
        job.worldToLocal.SetIdentity();
    job.boneMatrices = boneMatrices;

    const std::vector<Matrix4x4f>& bindPoses = !mesh->GetBindposes().empty() ? mesh->GetBindposes() : m_BindPose;
    if (static_cast<int>(bindPoses.size()) != boneCount)
    {
        ErrorStringObject("Number of bind poses doesn't match number of bones in skinned mesh.", this);
        delete[] boneMatrices;
        return false;
    }
    // Bone weights come from files and scripts: an index past the bones would
    // read outside the palette.
    if (mesh->GetMaxBoneIndex() >= boneCount)
    {
        ErrorStringObject(Format("Skinned mesh '%s' has bone weights referring to bone %d, but the renderer has only "
                                 "%d bones; it is not skinned.",
                                 mesh->GetName(), mesh->GetMaxBoneIndex(), boneCount),
                          this);
        delete[] boneMatrices;
        return false;
    }
    // This points into the vector of the mesh or of this renderer and is no copy, so neither may
    // change until the job has been carried out.
    job.bindPoses = bindPoses.data();

    // Only channels present in both the source and the device buffer are written: 0x7 in use with
    // 0x4 unavailable leaves 0x3. Zero selects the bounds-only path.
    const unsigned long written = m_SourceStride != 0 ? m_ChannelsInUse & ~m_UnavailableChannels : 0;
    VertexBufferData mapped;
    if (written != 0)
    {
        if (!m_VBO->MapVertexBuffer(&mapped))
        {
            delete[] boneMatrices;
            return false;
        }
        // The buffer was refilled from another mesh state behind our back
        // (nothing else writes it, but a lost-and-restored buffer might come
        // back with another layout): never write past it.
        if (mapped.channel[kShaderChannelVertex] == nullptr || mapped.channelStrides[0] != m_SourceStride ||
            mapped.vertexCount != mesh->GetVertexCount())
        {
            m_VBO->UnmapVertexBuffer();
            // Forces a refill at the next skinning that has channels, which brings both layouts
            // together again.
            m_MeshModified = true;
            delete[] boneMatrices;
            return false;
        }
    }
    job.writesVertexBuffer = written != 0;

    job.influences = mesh->GetSkinInfluence(job.bonesPerVertex);
    job.boneCount = boneCount;
    job.inVertices = m_SourceBuffer;
    job.inStride = m_SourceStride;
    job.vertexCount = mesh->GetVertexCount();

    if (written == 0)
    {
        // Bounds only: positions are read straight from the mesh and deformed into a scratch block
        // that ReleaseJob frees. The spare 12 bytes keep the request above zero for an empty mesh,
        // so null means that memory ran out.
        job.inVertices = reinterpret_cast<const std::uint8_t*>(mesh->GetVertexBegin());
        job.inStride = 12;
        job.outStride = 12;
        job.outVertices = static_cast<std::uint8_t*>(std::malloc(static_cast<size_t>(job.vertexCount) * 12 + 12));
        job.skinNormals = false;
        job.skinTangents = false;
        job.copyOffset = 0;
        job.copySize = 0;
        if (job.outVertices == nullptr)
        {
            delete[] boneMatrices;
            return false;
        }
    }
    else
    {
        job.outVertices = static_cast<std::uint8_t*>(mapped.channel[kShaderChannelVertex]);
        job.outStride = job.inStride;
        // Adds up the channel sizes to find where normals and tangents start within a vertex. A
        // channel that is not written takes no space.
        int offset = 0;
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
        {
            if (channel == kShaderChannelNormal)
                job.normalOffset = offset;
            if (channel == kShaderChannelTangent)
                job.tangentOffset = offset;
            if ((written & (1ul << channel)) != 0)
                offset += VBO::GetChannelByteSize(channel);
        }
        // What is not transformed is copied as one block, which works only if normals directly
        // follow the position and tangents come last. With position 12, normal 12, 8 other bytes
        // and tangent 16, offset ends at 48; the block starts as 36 bytes at 12 and shrinks to 8
        // bytes at 24.
        job.copyOffset = job.normalOffset;
        job.copySize = offset - job.normalOffset;
        const bool meshHasNormals = !mesh->GetTangentSpace().empty();
        const bool transformNow = m_SourceRefilled || m_SkinNormals;
        if (meshHasNormals && transformNow && (written & kVertexChannelNormal) != 0)
        {
            job.skinNormals = true;
            job.copyOffset += 12;
            job.copySize -= 12;
        }
        // The tangent variants transform normals too; without the normal
        // channel there is no variant that does tangents alone.
        if (job.skinNormals && (written & kVertexChannelTangent) != 0)
        {
            job.skinTangents = true;
            job.copySize -= 16;
        }
    }

    if (m_BoundsPending || m_UpdateWhenOffscreen)
    {
        // The job writes the box through this pointer, so the renderer must outlive it. The
        // pending flag is cleared before the box is known, and the renderer may leave the active
        // list right here.
        job.bounds = &m_LocalAABB;
        m_BoundsPending = false;
        UpdateManagerState(IsActive());
    }
    else
        job.bounds = nullptr;

    m_JobIndex = index;
    return true;
}

// Must run once per job. writesVertexBuffer tells whose memory outVertices is: the device's, which
// is unmapped, or a scratch block, which is freed.
void SkinnedMeshRenderer::ReleaseJob(SkinMeshInfo& job)
{
    delete[] job.boneMatrices;
    job.boneMatrices = nullptr;
    if (job.writesVertexBuffer)
        m_VBO->UnmapVertexBuffer();
    else
        std::free(job.outVertices);
    job.outVertices = nullptr;
}

void SkinnedMeshRenderer::UpdateSkinAfterParallel(SkinMeshInfo* jobs)
{
    // No job was filled, or it was already finished, so a second call does nothing.
    if (m_JobIndex == -1)
        return;
    SkinMeshInfo& job = jobs[m_JobIndex];
    m_JobIndex = -1;
    const bool computedBounds = job.bounds != nullptr;
    ReleaseJob(job);
    // Announced last, once the deformation has written the new box.
    if (computedBounds)
        BoundsChanged();
}

// Runs the three steps at once, with a single job on the stack as an array of one.
void SkinnedMeshRenderer::UpdateSkinImmediate(unsigned long channels)
{
    SkinMeshInfo job;
    if (!UpdateSkinBeforeParallel(channels, &job, 0))
        return;
    DeformSkinnedMesh(job);
    UpdateSkinAfterParallel(&job);
}

void SkinnedMeshRenderer::UpdateAllSkinnedMeshes()
{
    // A cursor node walks the list just behind the renderer being skinned:
    // that renderer may leave the list (its first bounds are known), and
    // whatever its error log sets off may remove others, without the walk
    // ever holding a link to a node that left.
    ListNode<SkinnedMeshRenderer> cursor(nullptr);
    gActiveSkinnedMeshes.push_front(cursor);
    const ListNode_* const end = gActiveSkinnedMeshes.end().GetLink();
    for (ListNode_* next = cursor.GetNext(); next != end; next = cursor.GetNext())
    {
        // Steps over the renderer before skinning it: cursor, A, B becomes A, cursor, B. Whatever
        // happens to A, the next step starts from the cursor and finds B, and renderers appended
        // meanwhile are reached too.
        cursor.InsertInList(next->GetNext());
        // Null: the cursor of a walk further up the stack.
        if (SkinnedMeshRenderer* renderer = static_cast<ListNode<SkinnedMeshRenderer>*>(next)->GetData())
            renderer->UpdateSkinImmediate(renderer->m_ChannelsInUse);
    }
    // The cursor lives on the stack and must be unlinked before the function returns.
    cursor.RemoveFromList();
}

// ---------------------------------------------------------------------------
// Drawing and bounds

void SkinnedMeshRenderer::Render(int subsetIndex)
{
    if (m_CachedMesh == nullptr)
        return;
    Shader* shader = Shader::s_CurrentShader;
    const unsigned long channels =
        shader != nullptr ? static_cast<unsigned long>(shader->GetSourceChannelsMask(Shader::s_CurrentSubshaderIndex))
                          : 0;
    // Skins only if the shader needs a channel not yet in use or the buffer is out of date. With
    // 0x3 in use, a shader asking for 0x1 draws straight away, while 0x5 causes a refill with 0x7.
    if ((channels & ~m_ChannelsInUse) != 0 || m_NeedsSkinBeforeDraw || m_MeshModified)
        UpdateSkinImmediate(channels);
    // Still modified: the buffer was not refilled from the changed mesh (it
    // lost its bone weights), and its index pointer may be into the mesh's
    // old memory.
    if (m_MeshModified || shader == nullptr || m_VBO == nullptr)
        return;
    DrawUtil::DrawVBOMeshRaw(*m_VBO, *m_CachedMesh, *shader, subsetIndex, 0);
}

void SkinnedMeshRenderer::GetLocalAABB(AABB& result)
{
    // The box means nothing until a first skinning, so a query made earlier triggers one. If that
    // cannot be done, the box is returned as it stands.
    if (m_BoundsPending)
        UpdateSkinImmediate(m_ChannelsInUse);
    result = m_LocalAABB;
}

void SkinnedMeshRenderer::GetWorldAABB(AABB& result)
{
    AABB local;
    GetLocalAABB(local);
    Transform* transform = QueryComponent<Transform>();
    if (transform == nullptr)
    {
        result = local;
        return;
    }
    Vector3f position;
    Quaternionf rotation;
    transform->GetPositionAndRotation(position, rotation);
    TransformAABB(local, rotation, position, result);
}

void SkinnedMeshRenderer::FillSceneInfo(RendererNode* node, SceneSlot* slot, int flags)
{
    SetSceneNode(node);
    Torvu::GameObject* go = GetGameObjectPtr();
    const int supported = go != nullptr ? go->GetSupportedMessages() : 0;
    slot->willRenderObject = (supported & Torvu::kHasOnWillRenderObject) != 0 ? 1 : 0;
    Transform* transform = QueryComponent<Transform>();
    if ((flags & SceneSlot::kMatrixDirty) != 0)
    {
        slot->transformType = 0;
        if (transform != nullptr)
        {
            slot->objectMatrix = transform->GetLocalToWorldMatrixNoScale();
            Matrix4x4f full;
            const TransformType type = transform->CalculateTransformMatrix(full);
            // The object matrix carries no scale, so a mirrored transform would go unnoticed; this
            // one bit is kept from the full matrix's type to record it.
            slot->transformType = static_cast<std::uint16_t>(type & kOddNegativeScaleTransform);
        }
        else
            slot->objectMatrix.SetIdentity();
    }
    // The skinned bounds are already in the unscaled local space.
    if ((flags & SceneSlot::kBoundsDirty) != 0)
        slot->scaledBounds = m_LocalAABB;
}

// ---------------------------------------------------------------------------
// Old data

void SkinnedMeshRenderer::HandleOldSkinnedFilter()
{
    MeshRenderer* old = QueryComponent<MeshRenderer>();
    if (old == nullptr)
        return;
    // The materials are taken over at once, while the old renderer certainly still exists. The
    // delayed call gets a PPtr instead of a raw pointer, since the object may be gone by then.
    SetMaterialArray(old->GetMaterialArray());
    // Removing a component while its game object is being loaded would change
    // the component list under the loader: the next frame does it.
    CallDelayed(&RemoveOldMeshRenderer, PPtr<Object>(old), -1.0f, nullptr, 0.0f, nullptr, 4);
}

template<class TransferFunction>
void SkinnedMeshRenderer::Transfer(TransferFunction& transfer)
{
    // The order of the fields and the Align after the two bools are part of the saved layout. The
    // cached mesh and the buffers are not saved; AwakeFromLoad and the first skinning set them up
    // again.
    Super::Transfer(transfer);
    transfer.Transfer(m_Quality, "m_Quality", kSettingFieldMask);
    transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen", kSettingFieldMask);
    transfer.Transfer(m_SkinNormals, "m_SkinNormals", kSettingFieldMask);
    transfer.Align();
    transfer.Transfer(m_DisableAnimationWhenOffscreen, "m_DisableAnimationWhenOffscreen");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_Bones, "m_Bones", kHideInEditorMask);
    transfer.Transfer(m_BindPose, "m_BindPose", kHideInEditorMask);
}

IMPLEMENT_CLASS(SkinnedMeshRenderer, &SkinnedMeshRenderer::InitializeClass, &SkinnedMeshRenderer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(SkinnedMeshRenderer)
