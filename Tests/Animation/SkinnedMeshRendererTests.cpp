/*
 * Checks how SkinnedMeshRenderer is stored, when it is listed for skinning, which bounds it
 * reports and what it draws, all on a small strip hung on two bones. A test turns or moves the
 * bones and then has the strip skinned in one of three ways: by asking for bounds that are still
 * pending, by UpdateAllSkinnedMeshes, which walks the shared active list, or by Render and
 * UpdateSkinImmediate, which fill a vertex buffer. The early tests run without a graphics device
 * and see bounds only; the draw fixture adds a headless device and reads back pixels and buffer
 * contents. Log captures tell a refusal with a message from a silent one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/SkinnedMeshRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/GfxDevice/opengles/VertexBufferGLES.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/DelayedCallManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Compared with the logged text as a whole, so it has to match the renderer's message word for
// word.
const char* const kBindPoseError = "Number of bind poses doesn't match number of bones in skinned mesh.";

// Makes a game object with a Transform and, if given, one more component. A null `component` ends
// the list of names right after the Transform.
Torvu::GameObject& MakeObject(const std::string& name, const char* component = nullptr)
{
    return CreateGameObject(name, "Transform", component, static_cast<const char*>(nullptr));
}

void DestroyGameObject(Torvu::GameObject& gameObject)
{
    DestroyObjectMonoImmediate(PPtr<Object>(gameObject.GetInstanceID()), false);
}

// A horizontal strip of `columns` quads from x = -0.8 to 0.8, y from -0.1 to
// 0.1, normals up. Vertices left of x = 0 follow bone 0, the others bone 1;
// the bind poses are the identity (both bones start at the origin).
Mesh* MakeStrip(int columns = 4)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    std::vector<Vector3f> vertices;
    std::vector<Vector3f> normals;
    std::vector<BoneInfluence> weights;
    // Vertex x of a row has the index row * (columns + 1) + x: with 4 columns, 0 to 4 along the
    // bottom and 5 to 9 along the top.
    for (int row = 0; row < 2; ++row)
    {
        for (int x = 0; x <= columns; ++x)
        {
            const float px = -0.8f + 1.6f * static_cast<float>(x) / static_cast<float>(columns);
            vertices.push_back(Vector3f(px, row == 0 ? -0.1f : 0.1f, 0));
            normals.push_back(Vector3f(0, 1, 0));
            BoneInfluence influence;
            // A vertex hangs wholly on one bone, so it moves rigidly with it and the expected
            // positions can be worked out by hand.
            influence.weight[0] = 1;
            // The limit is a little above 0 so that rounding cannot push the middle column over.
            // With 4 columns, x = -0.8, -0.4 and 0 go to bone 0, and 0.4 and 0.8 to bone 1.
            influence.boneIndex[0] = px > 0.01f ? 1 : 0;
            weights.push_back(influence);
        }
    }
    std::vector<std::uint32_t> triangles;
    for (int x = 0; x < columns; ++x)
    {
        // c lies above a, and d above b. The first quad of 4 columns has the corners 0, 1, 5 and 6
        // and gives the triangles 0, 5, 1 and 1, 5, 6.
        const std::uint32_t a = x, b = x + 1, c = x + columns + 1, d = c + 1;
        triangles.insert(triangles.end(), {a, c, b, b, c, d});
    }
    mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size()));
    mesh->SetNormals(normals.data(), static_cast<int>(normals.size()));
    mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false);
    mesh->SetBoneWeights(weights.data(), static_cast<int>(weights.size()));
    // One pose for each of the two bones; the renderer refuses to skin when the two counts differ.
    const std::vector<Matrix4x4f> poses(2, Matrix4x4f::identity);
    mesh->SetBindposes(poses.data(), 2);
    mesh->RecalculateBounds();
    return mesh;
}

// A skinned strip with two bones parented to the renderer's object.
class SkinnedStrip
{
public:
    // Takes over the mesh and destroys it at the end, also when a test has since given the
    // renderer another mesh or none.
    explicit SkinnedStrip(Mesh* mesh = MakeStrip())
        : mesh(mesh)
    {
        root = &MakeObject("skinned", "SkinnedMeshRenderer");
        renderer = root->QueryComponent<SkinnedMeshRenderer>();
        for (int i = 0; i < 2; ++i)
        {
            // No parent is set, so the bones are roots of their own: moving or scaling the
            // renderer's object leaves them where they are.
            bones[i] = &MakeObject(i == 0 ? "bone0" : "bone1");
            boneTransforms[i] = bones[i]->QueryComponent<Transform>();
        }
        // One bone per vertex, which is all the strip's weights need.
        renderer->SetQuality(1);
        renderer->SetMesh(mesh);
        renderer->SetBones({PPtr<Transform>(boneTransforms[0]), PPtr<Transform>(boneTransforms[1])});
    }

    // The renderer goes first, while the bones and the mesh it refers to still exist.
    ~SkinnedStrip()
    {
        DestroyGameObject(*root);
        for (Torvu::GameObject* bone : bones)
            DestroyGameObject(*bone);
        DestroyObject(mesh);
    }

    Mesh* mesh;
    Torvu::GameObject* root;
    SkinnedMeshRenderer* renderer;
    Torvu::GameObject* bones[2];
    Transform* boneTransforms[2];
};

// Bounds are kept as a centre and half sizes, so the corners are centre minus and plus extent. The
// small tolerance covers the rounding of rotated vertices.
void ExpectBounds(const AABB& bounds, const Vector3f& min, const Vector3f& max)
{
    const Vector3f lo = bounds.GetCenter() - bounds.GetExtent();
    const Vector3f hi = bounds.GetCenter() + bounds.GetExtent();
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(min[i], lo[i], 1e-4f) << "min " << i;
        EXPECT_NEAR(max[i], hi[i], 1e-4f) << "max " << i;
    }
}

// Looks at direct children only and returns null if there is none of that name. The result points
// into the tree and lives no longer than it.
const TypeTree* ChildNamed(const TypeTree& tree, const std::string& name)
{
    for (const TypeTree& child : tree.m_Children)
        if (child.m_FieldName == name)
            return &child;
    return nullptr;
}
} // namespace

// ---------------------------------------------------------------------------
// Stored form

TEST(SkinnedMeshRenderer, TypeTreeListsItsFieldsAfterTheRendererWithTheirFlags)
{
    SkinnedStrip strip;
    TypeTree tree;
    GenerateTypeTree(*strip.renderer, tree);
    EXPECT_EQ("SkinnedMeshRenderer", tree.m_TypeName);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_TypeName + " " + child.m_FieldName);
    const std::vector<std::string> tail = {"int m_Quality",      "bool m_UpdateWhenOffscreen",
                                           "bool m_SkinNormals", "PPtr<Animation> m_DisableAnimationWhenOffscreen",
                                           "PPtr<Mesh> m_Mesh",  "vector m_Bones",
                                           "vector m_BindPose"};
    // Guards the next line, where end() - tail.size() must not go back past the beginning.
    ASSERT_GE(names.size(), tail.size());
    // Compares the end of the list, so the fields inherited from the renderer may change without
    // touching this test.
    EXPECT_EQ(tail, std::vector<std::string>(names.end() - tail.size(), names.end()));
    EXPECT_EQ("PPtr<GameObject> m_GameObject", names.front()) << "the renderer's fields come first";

    // Alignment and value type bits are masked out below, so the table holds just the flags that
    // belong to the fields themselves.
    const int layerFlags = kAlignBytesFlag | kAnyChildUsesAlignBytesFlag | kValueTypeMask;
    const struct
    {
        const char* name;
        int flags;
    } metaFlags[] = {{"m_Quality", 2048},     {"m_UpdateWhenOffscreen", 2048},
                     {"m_SkinNormals", 2048}, {"m_DisableAnimationWhenOffscreen", 0},
                     {"m_Mesh", 0},           {"m_Bones", 1},
                     {"m_BindPose", 1}};
    for (const auto& row : metaFlags)
    {
        const TypeTree* field = ChildNamed(tree, row.name);
        ASSERT_NE(nullptr, field) << row.name;
        EXPECT_EQ(row.flags, field->m_MetaFlags & ~layerFlags) << row.name;
    }
    // The two flags are padded to a whole word before the references.
    EXPECT_NE(0, ChildNamed(tree, "m_SkinNormals")->m_MetaFlags & kAlignBytesFlag);
    // A vector is stored as an Array node with its elements under "data"; this path reaches the
    // element's type, where the reference and matrix types can be checked.
    const TypeTree* bone = FindAttributeInTypeTree(tree, "m_Bones.Array.data");
    ASSERT_NE(nullptr, bone);
    EXPECT_EQ("PPtr<Transform>", bone->m_TypeName);
    const TypeTree* pose = FindAttributeInTypeTree(tree, "m_BindPose.Array.data");
    ASSERT_NE(nullptr, pose);
    EXPECT_EQ("Matrix4x4f", pose->m_TypeName);
}

TEST(SkinnedMeshRenderer, WrittenRendererReadsBackInBothByteOrders)
{
    SkinnedStrip strip;
    SkinnedMeshRenderer& renderer = *strip.renderer;
    // Quality and offscreen updates get values that Reset does not give, so a field lost on the
    // way shows up in the copy.
    renderer.SetQuality(2);
    renderer.SetUpdateWhenOffscreen(true);
    renderer.SetSkinNormals(false);
    Matrix4x4f pose;
    // A translation has unequal entries, so swapped or shifted elements would be noticed.
    pose.SetTranslate(Vector3f(1, 2, 3));
    renderer.SetBindPose({pose, Matrix4x4f::identity});

    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        LogCapture log;
        // Static and raised before each use, so a copy never takes the ID of an earlier one.
        static int nextID = 137000;
        nextID += 2;
        SkinnedMeshRenderer* copy =
            WriteAndReadBack(renderer,
                             {strip.root, strip.root->QueryComponent<Transform>(), &renderer, strip.mesh,
                              strip.bones[0], strip.boneTransforms[0], strip.bones[1], strip.boneTransforms[1]},
                             order, nextID);
        ASSERT_NE(nullptr, copy) << log.Dump();
        EXPECT_EQ(2, copy->GetQuality());
        EXPECT_TRUE(copy->GetUpdateWhenOffscreen());
        EXPECT_FALSE(copy->GetSkinNormals());
        // The references lead to the same live mesh and bones, not to copies of them.
        EXPECT_EQ(strip.mesh->GetInstanceID(), copy->GetMeshPPtr().GetInstanceID());
        ASSERT_EQ(2u, copy->GetBones().size());
        EXPECT_EQ(strip.boneTransforms[0]->GetInstanceID(), copy->GetBones()[0].GetInstanceID());
        EXPECT_EQ(strip.boneTransforms[1]->GetInstanceID(), copy->GetBones()[1].GetInstanceID());
        ASSERT_EQ(2u, copy->GetBindPose().size());
        // Compared bit for bit: a float has to come through the byte swap unchanged, not just
        // nearly so.
        EXPECT_EQ(0, std::memcmp(pose.GetPtr(), copy->GetBindPose()[0].GetPtr(), sizeof(float) * 16));
        // A reference that was never set comes back as the null ID 0.
        EXPECT_EQ(0, copy->GetDisableAnimationWhenOffscreen().GetInstanceID());
        EXPECT_EQ(0, log.Count()) << log.Dump();
        DestroyObject(copy);
    }
}

namespace
{
// The oldest stored form: the mesh as "m_LodMesh" of the old mesh class, the
// culled animation as "m_Animation". References are written as instance IDs
// (small keys) and resolved through the hook below.
struct StoredOldSkinnedRenderer
{
    // Written under the current class name, so the reader takes this data for a
    // SkinnedMeshRenderer and has to match the old field names itself.
    static const char* GetTypeString() { return "SkinnedMeshRenderer"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The references are held as plain PPtr<Object>, so the type name they are stored under is
        // given by hand here and below.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Transfer(m_Quality, "m_Quality");
        transfer.Transfer(m_UpdateWhenOffscreen, "m_UpdateWhenOffscreen");
        transfer.Transfer(m_SkinNormals, "m_SkinNormals");
        // Pads the flags before it to a whole word, so the references that follow start aligned.
        transfer.Align();
        transfer.TransferWithTypeString(m_Animation, "m_Animation", "PPtr<Animation>");
        transfer.TransferWithTypeString(m_LodMesh, "m_LodMesh", "PPtr<LodMesh>");
    }
    PPtr<Object> m_GameObject;
    bool m_Enabled = true;
    std::int32_t m_Quality = 2;
    bool m_UpdateWhenOffscreen = false;
    bool m_SkinNormals = false;
    PPtr<Object> m_Animation;
    PPtr<Object> m_LodMesh;
};

// Stored key to live instance ID. It is global because the hook is a plain function and cannot
// carry data; the test fills it before it installs the hook.
std::map<int, int> gStoredKeys;
// An unknown key gives 0, the null reference. The lookup asks count first because operator[] alone
// would add the key to the map.
void StoredKeyToLiveObject(int localFileIndex, int fileID, int& instanceID)
{
    instanceID = gStoredKeys.count(localFileIndex) != 0 ? gStoredKeys[localFileIndex] : 0;
}
} // namespace

TEST(SkinnedMeshRenderer, OldFieldNamesReadIntoTheCurrentOnes)
{
    SkinnedStrip strip;
    Torvu::GameObject& animated = MakeObject("animated", "Animation");
    gStoredKeys = {{11, strip.mesh->GetInstanceID()}, {12, animated.QueryComponent<Animation>()->GetInstanceID()}};
    StoredOldSkinnedRenderer old;
    // The pointer's ID is only a key here: 11 is written to the file, and the hook turns it into
    // the strip's mesh on reading.
    old.m_LodMesh = PPtr<Object>(11);
    old.m_Animation = PPtr<Object>(12);
    const std::vector<std::uint8_t> bytes = WriteStoredObject(old, "SkinnedMeshRenderer", ClassID(SkinnedMeshRenderer));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("old", bytes.data(), static_cast<int>(bytes.size()), 0));
    // Zeroed first, so that the hook set on the next line is the only one filled in.
    PersistentManagerHooks hooks = {};
    hooks.localIdentifierToInstanceID = &StoredKeyToLiveObject;
    ScopedHooks<PersistentManagerHooks> scoped(&hooks);
    LogCapture log;
    static int nextID = 137500;
    nextID += 2;
    SkinnedMeshRenderer* read = dynamic_cast<SkinnedMeshRenderer*>(file.ReadObject(1, nextID, kCreateObjectDefault));
    ASSERT_NE(nullptr, read) << log.Dump();
    EXPECT_EQ(2, read->GetQuality());
    EXPECT_FALSE(read->GetSkinNormals());
    EXPECT_EQ(strip.mesh->GetInstanceID(), read->GetMeshPPtr().GetInstanceID());
    EXPECT_EQ(gStoredKeys[12], read->GetDisableAnimationWhenOffscreen().GetInstanceID());
    // The stored m_GameObject is null, so the renderer that was read belongs to no game object and
    // is destroyed directly.
    DestroyObject(read);
    DestroyGameObject(animated);
}

TEST(SkinnedMeshRenderer, ResetClearsQualityAndOffscreenUpdates)
{
    SkinnedStrip strip;
    // Both fields are moved off their reset values first, or the checks would pass without Reset
    // doing anything.
    strip.renderer->SetQuality(4);
    strip.renderer->SetUpdateWhenOffscreen(true);
    strip.renderer->Reset();
    EXPECT_EQ(0, strip.renderer->GetQuality());
    EXPECT_FALSE(strip.renderer->GetUpdateWhenOffscreen());
}

// ---------------------------------------------------------------------------
// The active list and bounds (no device: bounds-only jobs)

bool InActiveList(SkinnedMeshRenderer& renderer)
{
    for (ListNode<SkinnedMeshRenderer>& node : SkinnedMeshRenderer::GetActiveList())
        if (node.GetData() == &renderer)
            return true;
    return false;
}

// A renderer is listed while at least one of three things holds: its first bounds are pending and
// its object is active, it is visible, or it updates offscreen. The test takes these up one after
// the other and checks that the renderer leaves when the last reason goes.
TEST(SkinnedMeshRenderer, ActiveListFollowsPendingBoundsVisibilityAndOffscreenUpdates)
{
    SkinnedStrip strip;
    SkinnedMeshRenderer& renderer = *strip.renderer;
    ASSERT_TRUE(renderer.AreBoundsPending());
    EXPECT_TRUE(InActiveList(renderer)) << "a new renderer waits for its first bounds";

    // Computes the pending bounds, which was the renderer's only reason to be on the list.
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    EXPECT_FALSE(renderer.AreBoundsPending());
    EXPECT_FALSE(InActiveList(renderer)) << "invisible, bounds known, not updating offscreen";

    renderer.BecameVisible();
    EXPECT_TRUE(InActiveList(renderer));
    renderer.BecameInvisible();
    EXPECT_FALSE(InActiveList(renderer));

    renderer.SetUpdateWhenOffscreen(true);
    EXPECT_TRUE(InActiveList(renderer));
    // Updating offscreen ignores visibility changes.
    renderer.BecameVisible();
    renderer.BecameInvisible();
    EXPECT_TRUE(InActiveList(renderer));
    renderer.SetUpdateWhenOffscreen(false);
    EXPECT_FALSE(InActiveList(renderer));

    renderer.BecameVisible();
    // Deactivating the object does not undo visibility; the renderer leaves when it becomes
    // invisible.
    strip.root->Deactivate();
    EXPECT_TRUE(InActiveList(renderer)) << "visible renderers stay listed";
    renderer.BecameInvisible();
    EXPECT_FALSE(InActiveList(renderer));
}

TEST(SkinnedMeshRenderer, OneWalkSkinsEveryListedRendererAsEachLeaves)
{
    SkinnedStrip a, b, c;
    // Gives b a reason to stay, so the walk meets a renderer that leaves, one that stays and
    // another that leaves.
    b.renderer->SetUpdateWhenOffscreen(true);
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    // A walk that lost its place when an entry removed itself would leave a later strip with its
    // bounds still pending.
    for (SkinnedStrip* strip : {&a, &b, &c})
        EXPECT_FALSE(strip->renderer->AreBoundsPending());
    EXPECT_FALSE(InActiveList(*a.renderer));
    EXPECT_TRUE(InActiveList(*b.renderer));
    EXPECT_FALSE(InActiveList(*c.renderer));
    // The walk marks its place with a node that has no data; one found here would have been left
    // behind.
    for (ListNode<SkinnedMeshRenderer>& node : SkinnedMeshRenderer::GetActiveList())
        EXPECT_NE(nullptr, node.GetData()) << "the walk's cursor left with it";
}

TEST(SkinnedMeshRenderer, InactiveRendererWithPendingBoundsIsNotListed)
{
    SkinnedStrip strip;
    strip.root->Deactivate();
    EXPECT_TRUE(strip.renderer->AreBoundsPending());
    EXPECT_FALSE(InActiveList(*strip.renderer));
    // The bounds are still pending, so activation alone is enough to list the renderer.
    strip.root->Activate();
    EXPECT_TRUE(InActiveList(*strip.renderer));
}

TEST(SkinnedMeshRenderer, BoundsOfANeverDrawnRendererSkinItOnce)
{
    SkinnedStrip strip;
    SkinnedMeshRenderer& renderer = *strip.renderer;
    // Bone 1 turns a quarter round the origin: the right half points up.
    strip.boneTransforms[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));

    AABB local;
    // The bounds are pending, so this read skins the mesh on the spot, and the renderer leaves the
    // list.
    renderer.GetLocalAABB(local);
    EXPECT_FALSE(renderer.AreBoundsPending());
    EXPECT_FALSE(InActiveList(renderer));
    EXPECT_EQ(0u, renderer.GetChannelsInUse()) << "positions only, into scratch memory";
    // The quarter turn takes (x, y) to (-y, x). Bone 1's vertices, x 0.4 to 0.8 and y -0.1 to 0.1,
    // land at x -0.1 to 0.1 and y 0.4 to 0.8. Together with the left half, x -0.8 to 0, that gives
    // the box below.
    ExpectBounds(local, Vector3f(-0.8f, -0.1f, 0), Vector3f(0.1f, 0.8f, 0));

    // Later reads follow the renderer's transform without skinning again.
    strip.boneTransforms[1]->SetRotation(Quaternionf::identity());
    strip.root->QueryComponent<Transform>()->SetPosition(Vector3f(10, 0, 0));
    // Bone 1 is straight again, yet the box keeps its bent shape: the known bounds are returned as
    // they are.
    renderer.GetLocalAABB(local);
    ExpectBounds(local, Vector3f(-0.8f, -0.1f, 0), Vector3f(0.1f, 0.8f, 0));
    AABB world;
    renderer.GetWorldAABB(world);
    // The stored local box moved by 10 along x: -0.8 becomes 9.2 and 0.1 becomes 10.1.
    ExpectBounds(world, Vector3f(9.2f, -0.1f, 0), Vector3f(10.1f, 0.8f, 0));
}

TEST(SkinnedMeshRenderer, BoundsAreInTheRenderersUnscaledLocalSpace)
{
    SkinnedStrip strip;
    Transform& transform = *strip.root->QueryComponent<Transform>();
    transform.SetPosition(Vector3f(0, 5, 0));
    transform.SetLocalScale(Vector3f(3, 3, 3));
    strip.boneTransforms[0]->SetPosition(Vector3f(0, 5, 0));
    strip.boneTransforms[1]->SetPosition(Vector3f(0, 6, 0));
    AABB local;
    strip.renderer->GetLocalAABB(local);
    // Position is taken off but scale is not. Bone 0 at height 5 gives y -0.1 to 0.1 and bone 1 at
    // height 6 gives 0.9 to 1.1. Dividing by the scale of 3 would make the top about 0.37.
    ExpectBounds(local, Vector3f(-0.8f, -0.1f, 0), Vector3f(0.8f, 1.1f, 0));
}

TEST(SkinnedMeshRenderer, WithoutMeshOrBoneWeightsTheBoundsAreEmpty)
{
    Mesh* plain = MakeStrip();
    // Takes the weights away again; the strip still has its bones and bind poses, so the weights
    // are all that is missing.
    plain->SetBoneWeights(nullptr, 0);
    SkinnedStrip strip(plain);
    AABB local;
    strip.renderer->GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetCenter());
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent());

    // The other way to have nothing to skin. The strip keeps its own pointer to the mesh and still
    // destroys it.
    strip.renderer->SetMesh(nullptr);
    strip.renderer->GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.GetExtent());
}

TEST(SkinnedMeshRenderer, BindPoseCountMismatchLogsEachAttemptAndSkinsNothing)
{
    SkinnedStrip strip;
    SkinnedMeshRenderer& renderer = *strip.renderer;
    // Three bones against the mesh's two bind poses.
    renderer.SetBones({PPtr<Transform>(strip.boneTransforms[0]), PPtr<Transform>(strip.boneTransforms[1]),
                       PPtr<Transform>(strip.boneTransforms[1])});
    LogCapture log;
    AABB local;
    renderer.GetLocalAABB(local);
    EXPECT_EQ(1, log.CountExact(kBindPoseError, kError)) << log.Dump();
    EXPECT_TRUE(renderer.AreBoundsPending()) << "nothing was deformed";
    // The failed attempt left the bounds pending and did not remember the failure, so a second
    // attempt, by another way in, logs the same error again.
    renderer.UpdateSkinImmediate(0);
    EXPECT_EQ(2, log.CountExact(kBindPoseError, kError)) << log.Dump();
    // All messages together, so no other complaint came along with the two.
    EXPECT_EQ(2u, log.Count());
}

TEST(SkinnedMeshRenderer, RendererBindPosesServeAMeshWithoutThem)
{
    Mesh* mesh = MakeStrip();
    // The renderer's own poses are used once the mesh has none.
    mesh->SetBindposes(nullptr, 0);
    SkinnedStrip strip(mesh);
    Matrix4x4f shift;
    shift.SetTranslate(Vector3f(0, 1, 0));
    // One pose for two bones: the count check applies to these too.
    strip.renderer->SetBindPose({shift});
    LogCapture log;
    AABB local;
    strip.renderer->GetLocalAABB(local);
    EXPECT_EQ(1, log.CountExact(kBindPoseError, kError));

    strip.renderer->SetBindPose({shift, shift});
    strip.renderer->GetLocalAABB(local);
    // The poses lift every vertex by 1 before its bone, still at the origin, is applied: y -0.1 to
    // 0.1 becomes 0.9 to 1.1.
    ExpectBounds(local, Vector3f(-0.8f, 0.9f, 0), Vector3f(0.8f, 1.1f, 0));
}

TEST(SkinnedMeshRenderer, BoneIndicesPastTheBonesAreRefused)
{
    // The mesh's own bind poses are checked when it loads; a script may still
    // hand the renderer fewer bones than the weights name, with poses of its own.
    Mesh* mesh = MakeStrip();
    mesh->SetBindposes(nullptr, 0);
    SkinnedStrip strip(mesh);
    // One bone and, on the next line, one pose: the count check passes, and it is the bone index
    // that has to stop the skinning.
    strip.renderer->SetBones({PPtr<Transform>(strip.boneTransforms[0])});
    strip.renderer->SetBindPose({Matrix4x4f::identity});
    EXPECT_EQ(1, mesh->GetMaxBoneIndex());
    // The refusal has to hold for one, two and four bones per vertex alike. The bounds stay
    // pending after a refusal, so each round really tries again.
    for (int quality : {1, 2, 4})
    {
        SCOPED_TRACE(quality);
        strip.renderer->SetQuality(quality);
        LogCapture log;
        AABB local;
        strip.renderer->GetLocalAABB(local);
        EXPECT_TRUE(strip.renderer->AreBoundsPending());
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        // The message names the index that the weights ask for and the bone list does not have.
        EXPECT_TRUE(log.Contains("bone 1")) << log.Dump();
    }

    // New weights naming bone 0 only make the mesh skinnable again.
    std::vector<BoneInfluence> weights(mesh->GetVertexCount());
    // The bone index is not set here: new influences start at bone 0, as GetMaxBoneIndex shows
    // further down.
    for (BoneInfluence& influence : weights)
        influence.weight[0] = 1;
    mesh->SetBoneWeights(weights.data(), static_cast<int>(weights.size()));
    // Setting weights works the highest index out again. A stale 1 would go on refusing a mesh
    // that now fits its single bone.
    EXPECT_EQ(0, mesh->GetMaxBoneIndex());
    LogCapture log;
    AABB local;
    strip.renderer->GetLocalAABB(local);
    EXPECT_FALSE(strip.renderer->AreBoundsPending());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(SkinnedMeshRenderer, NoResolvableBoneSkinsNothingSilently)
{
    SkinnedStrip strip;
    // Two null references against two poses pass the count check, so it is the lack of any live
    // bone that ends the attempt, without an error.
    strip.renderer->SetBones({PPtr<Transform>(), PPtr<Transform>()});
    LogCapture log;
    AABB local;
    strip.renderer->GetLocalAABB(local);
    EXPECT_TRUE(strip.renderer->AreBoundsPending());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST(SkinnedMeshRenderer, VisibilityCullsTheAnimationUnlessUpdatingOffscreen)
{
    for (bool offscreen : {false, true})
    {
        SCOPED_TRACE(offscreen);
        SkinnedStrip strip;
        Animation* animation = static_cast<Animation*>(AddComponent(*strip.root, "Animation", nullptr));
        ASSERT_NE(nullptr, animation);
        strip.renderer->SetUpdateWhenOffscreen(offscreen);
        strip.renderer->SetDisableAnimationWhenOffscreen(PPtr<Animation>(animation));
        // Ties the renderer to the animation, so the offscreen setting and the reference have to
        // be in place before it.
        strip.renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
        if (offscreen)
        {
            // -1 means that the animation does not count visible renderers at all; with a count, 0
            // means that none is visible at the moment.
            EXPECT_EQ(-1, animation->GetVisibleRendererCount()) << "no culling";
            strip.renderer->BecameVisible();
            EXPECT_EQ(-1, animation->GetVisibleRendererCount());
            continue;
        }
        EXPECT_EQ(0, animation->GetVisibleRendererCount());
        strip.renderer->BecameVisible();
        EXPECT_EQ(1, animation->GetVisibleRendererCount());
        EXPECT_TRUE(strip.renderer->IsVisibleInCameras());
        strip.renderer->BecameInvisible();
        EXPECT_EQ(0, animation->GetVisibleRendererCount());
        EXPECT_FALSE(strip.renderer->IsVisibleInCameras());
    }
}

TEST(SkinnedMeshRenderer, OldSeparateMeshRendererHandsOverItsMaterialsAndLeavesNextFrame)
{
    // The delayed removal needs the time and delayed-call managers.
    Object* time = Object::Produce(ClassID(TimeManager));
    Object* delayed = Object::Produce(ClassID(DelayedCallManager));
    SetManagerPtrInContext(ManagerContext::kTimeManager, time);
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, delayed);

    Torvu::GameObject& go = MakeObject("old", "MeshRenderer");
    MeshRenderer* old = go.QueryComponent<MeshRenderer>();
    // The empty middle slot has to survive the handover, or the third material would move to the
    // second place. The IDs are compared as numbers and need no live materials.
    const Renderer::MaterialArray materials = {PPtr<Torvu::Material>(137601), PPtr<Torvu::Material>(),
                                               PPtr<Torvu::Material>(137603)};
    old->SetMaterialArray(materials);
    SkinnedMeshRenderer* renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(go, "SkinnedMeshRenderer", nullptr));
    ASSERT_NE(nullptr, renderer);
    // Takes over the materials at once, but only schedules the removal of the old renderer.
    renderer->AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(3, renderer->GetMaterialCount());
    EXPECT_EQ(137603, renderer->GetMaterial(2).GetInstanceID());
    EXPECT_EQ(old, go.QueryComponent<MeshRenderer>()) << "still there in this frame";

    // Runs the scheduled removal, as the next frame would.
    GetDelayedCallManager()->Update(kRunStartupFrame);
    EXPECT_EQ(nullptr, go.QueryComponent<MeshRenderer>());
    // The old renderer has been taken off its object but not destroyed, so the pointer is still
    // good and the test has to destroy it itself.
    EXPECT_EQ(nullptr, old->GetGameObjectPtr());
    EXPECT_EQ(static_cast<int>(kHideAndDontSave), old->GetHideFlags());
    EXPECT_EQ(renderer, go.QueryComponent<SkinnedMeshRenderer>());

    DestroyObject(old);
    DestroyGameObject(go);
    // Both managers are taken out of the context before they are destroyed, so that no later test
    // finds a dead pointer there.
    SetManagerPtrInContext(ManagerContext::kDelayedCallManager, nullptr);
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
    DestroyObject(delayed);
    DestroyObject(time);
}

// ---------------------------------------------------------------------------
// With a device: the renderer's own vertex buffer

class SkinnedMeshRendererDrawTest : public HeadlessDeviceTest
{
protected:
    void TearDown() override
    {
        // The strip goes before the base class takes the device down, as its renderer owns a
        // vertex buffer there. The shader is fetched before its material is destroyed, because
        // afterwards there would be nothing to ask for it.
        strip.reset();
        if (material != nullptr)
        {
            Shader* shader = material->GetShader();
            DestroyObject(material);
            DestroyObject(shader);
        }
        HeadlessDeviceTest::TearDown();
    }

    // The vertex buffer's normal of vertex `index` (interleaved after the
    // position).
    Vector3f BufferNormal(int index)
    {
        const GLESVBO* vbo = dynamic_cast<const GLESVBO*>(strip->renderer->GetVertexBuffer());
        // Not an ASSERT, since those return without a value and this function has to return one;
        // hence the explicit null checks with a zero normal.
        EXPECT_NE(nullptr, vbo);
        if (vbo == nullptr)
            return Vector3f(0, 0, 0);
        const VertexBufferData& data = vbo->GetBufferData();
        const std::uint8_t* base = static_cast<const std::uint8_t*>(data.channel[kShaderChannelNormal]);
        EXPECT_NE(nullptr, base);
        if (base == nullptr)
            return Vector3f(0, 0, 0);
        Vector3f normal;
        // The normals lie between other vertex data, so vertex `index` is found by the channel's
        // stride in bytes, not by the size of a normal.
        std::memcpy(&normal, base + index * data.channelStrides[kShaderChannelNormal], sizeof(normal));
        return normal;
    }

    std::unique_ptr<SkinnedStrip> strip;
    // Null in tests that draw nothing. Whoever sets it leaves it to TearDown, together with its
    // shader.
    Torvu::Material* material = nullptr;
};

TEST_F(SkinnedMeshRendererDrawTest, StripBentByItsSecondBoneIsDrawnBent)
{
    strip.reset(new SkinnedStrip());
    // Unlit white without culling or depth test: a pixel is white exactly where the strip covers
    // it, whichever way its triangles face after bending.
    material = Torvu::Material::CreateMaterial(
        "Shader \"White\" { SubShader { Pass { Lighting Off Cull Off ZTest Always Color (1,1,1,1) } } }", 0);
    ASSERT_NE(nullptr, material);
    strip->boneTransforms[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f));

    ASSERT_TRUE(material->SetPass(0));
    // No update has run yet, so drawing has to skin the strip and fill the buffer by itself.
    strip->renderer->Render(0);
    EXPECT_NE(0u, strip->renderer->GetChannelsInUse() & kVertexChannelPosition);

    // Clip space is the surface: x = -0.5 is column 16, y = 0 row 32.
    const int white = 255 - 8;
    // The surface is 64 wide, so column = (x + 1) * 32. The limit of 247 leaves some room for
    // rounding in the drawn colour.
    EXPECT_GE(ReadPixel(16, 32)[0], white) << "the left half stays with bone 0";
    EXPECT_EQ(0, ReadPixel(48, 32)[0]) << "the right half left its place";
    // Column 32, row 48 is the point (0, 0.5), inside the turned half, which covers y 0.4 to 0.8
    // near x = 0. Row 16, its mirror image below, has to stay black.
    EXPECT_GE(ReadPixel(32, 48)[0], white) << "and points up";
    EXPECT_EQ(0, ReadPixel(32, 16)[0]);

    // Straightened again: the next frame's skinning puts it back.
    strip->boneTransforms[1]->SetRotation(Quaternionf::identity());
    // The bounds are known by now, so without becoming visible the renderer would not be on the
    // list that the next line walks.
    strip->renderer->BecameVisible();
    SkinnedMeshRenderer::UpdateAllSkinnedMeshes();
    // Without clearing, white pixels of the bent strip would remain and hide a wrong result.
    ClearTo(0, 0, 0);
    ASSERT_TRUE(material->SetPass(0));
    strip->renderer->Render(0);
    EXPECT_GE(ReadPixel(48, 32)[0], white);
    EXPECT_EQ(0, ReadPixel(32, 48)[0]);
}

TEST_F(SkinnedMeshRendererDrawTest, NormalsAreSkinnedOnRefillsAndThenOnlyWhenAskedTo)
{
    const unsigned long channels = kVertexChannelPosition | kVertexChannelNormal;
    // Vertex 4 is the strip's right end (bone 1).
    const int vertex = 4;
    for (bool skinNormals : {true, false})
    {
        SCOPED_TRACE(skinNormals);
        // A new strip in each round, so that the first skinning below is a refill again.
        strip.reset(new SkinnedStrip());
        strip->renderer->SetSkinNormals(skinNormals);
        const Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707963f);
        strip->boneTransforms[1]->SetRotation(quarter);

        // The first skinning refills the buffer, and transforms the normals
        // either way.
        strip->renderer->UpdateSkinImmediate(channels);
        EXPECT_EQ(channels, strip->renderer->GetChannelsInUse());
        Vector3f normal = BufferNormal(vertex);
        // The normal (0, 1, 0) turned by a quarter round z is (-1, 0, 0).
        EXPECT_NEAR(-1, normal.x, 1e-4f);
        EXPECT_NEAR(0, normal.y, 1e-4f);

        // Later frames copy the bind-pose normals unless told to skin them.
        strip->boneTransforms[1]->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.1415927f));
        // Same mesh and same channels as before, so nothing is refilled and the skin-normals
        // setting decides.
        strip->renderer->UpdateSkinImmediate(channels);
        normal = BufferNormal(vertex);
        // A half turn takes (0, 1, 0) to (0, -1, 0) if skinned; a copy stays (0, 1, 0). Both
        // differ from the (-1, 0, 0) of the first pass, so a normal left over from it would be
        // noticed.
        if (skinNormals)
            EXPECT_NEAR(-1, normal.y, 1e-4f);
        else
            EXPECT_NEAR(1, normal.y, 1e-4f) << "copied from the mesh";
        EXPECT_NEAR(0, normal.x, 1e-4f);
    }
}

TEST_F(SkinnedMeshRendererDrawTest, ChangedMeshRefillsTheBuffer)
{
    strip.reset(new SkinnedStrip());
    const unsigned long channels = kVertexChannelPosition | kVertexChannelNormal;
    strip->renderer->UpdateSkinImmediate(channels);
    // Position and normal, three 4-byte floats each: 12 + 12 = 24 bytes a vertex.
    ASSERT_EQ(24, strip->renderer->GetSourceStride());
    // Colours join the mesh: the mesh's message makes the next skinning
    // refill the source from the new data.
    std::vector<ColorRGBAf> colors(strip->mesh->GetVertexCount(), ColorRGBAf(1, 0, 0, 1));
    strip->mesh->SetColors(colors.data(), static_cast<int>(colors.size()));
    strip->renderer->UpdateSkinImmediate(channels | kVertexChannelColor);
    // The colour adds 4 bytes to the 24. The old stride would mean that the source still held the
    // data from before SetColors.
    EXPECT_EQ(28, strip->renderer->GetSourceStride());
    EXPECT_EQ(channels | kVertexChannelColor, strip->renderer->GetChannelsInUse());
}
