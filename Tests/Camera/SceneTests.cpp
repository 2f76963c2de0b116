/*
 * Exercises the scene's spatial index: a KD tree that files renderers by their bounds, an optional
 * visibility tree whose cells list the KD nodes worth entering, and the cull that uses both.
 * Culling tests set trees on the scene from GetScene(), add fake renderers and run CullScene,
 * which collects in a Reported whatever the scene passes to Record. That scene outlives each test,
 * so SceneIndex resets it afterwards. The later tests write a scene, or a look-alike with chosen
 * damage, to bytes and read it back. SetTrees refuses bad trees and keeps the old ones, while a
 * read falls back to a single root.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/MeshTypes.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::GetScene;
using Torvu::Scene;

namespace
{
// Corners of the cube that the KD trees below divide. SeeEverything spans the same x and y range,
// so its camera takes in whatever lies inside the cube.
const Vector3f kMin(-100, -100, -100);
const Vector3f kMax(100, 100, 100);

// Root split on x, each half split on z:
//   0 root, 1 x<0, 2 x>0, 3 x<0 z<0, 4 x<0 z>0, 5 x>0 z<0, 6 x>0 z>0.
std::vector<KDTreeNode> ThreeLevelTree()
{
    // Child numbers are positions in this list, so the order of the entries is part of the tree:
    // inserting or moving one means renumbering the pairs. The last four entries name no children
    // and are leaves.
    return {MakeKDNode(kMin, kMax, 1, 2),
            MakeKDNode(kMin, Vector3f(0, 100, 100), 3, 4),
            MakeKDNode(Vector3f(0, -100, -100), kMax, 5, 6),
            MakeKDNode(kMin, Vector3f(0, 100, 0)),
            MakeKDNode(Vector3f(-100, -100, 0), Vector3f(0, 100, 100)),
            MakeKDNode(Vector3f(0, -100, -100), Vector3f(100, 100, 0)),
            MakeKDNode(Vector3f(0, -100, 0), kMax)};
}

// Slabs along x: 0 root (children 1, 2), 1 x<0 (3, 4), 2 x>0 (5, 6),
// 3 x<-50 (7, 8), 4 -50<x<0, 5 0<x<50, 6 x>50, 7 x<-75, 8 -75<x<-50.
std::vector<KDTreeNode> SlabTree()
{
    // Each slab spans the full y and z range, so x alone decides which node holds a renderer. A
    // child of -1 means none.
    auto slab = [](float x0, float x1, int32_t c0 = -1, int32_t c1 = -1)
    { return MakeKDNode(Vector3f(x0, -100, -100), Vector3f(x1, 100, 100), c0, c1); };
    return {slab(-100, 100, 1, 2), slab(-100, 0, 3, 4), slab(0, 100, 5, 6), slab(-100, -50, 7, 8), slab(-50, 0),
            slab(0, 50),           slab(50, 100),       slab(-100, -75),    slab(-75, -50)};
}

// Collects the callbacks of one cull. The two vectors grow together, so entry i of `intermediate`
// belongs to entry i of `renderers`, and their order is the order in which the scene reported.
struct Reported
{
    std::vector<BaseRenderer*> renderers;
    std::vector<bool> intermediate;
    // Runs inside the callback, while the cull is still walking the index. Tests use it to move or
    // remove renderers at that moment; when empty it is skipped.
    std::function<void(RendererNode*)> hook;
};

// The callback given to Scene::Cull. `data` must point to a Reported, because the cast has no way
// to check it.
void Record(void* data, RendererNode* node, const Plane*, unsigned long, bool intermediate)
{
    Reported& reported = *static_cast<Reported*>(data);
    reported.renderers.push_back(node->renderer);
    reported.intermediate.push_back(intermediate);
    // The hook comes last because it may take the renderer out of the scene. By then the renderer
    // is already recorded, and `node` is not read again here.
    if (reported.hook)
        reported.hook(node);
}

// Culls the environment's scene with a camera's planes; layer distances are
// the camera's far plane for every layer.
Reported CullScene(const Matrix4x4f& worldToClip, const Vector3f& cullPosition = Vector3f(0, 0, -200),
                   bool useVisibility = false, uint32_t mask = 0xFFFFFFFF,
                   const Scene::IntermediateList* cameraIntermediates = nullptr,
                   std::function<void(RendererNode*)> hook = nullptr)
{
    Plane planes[6];
    ExtractProjectionPlanes(worldToClip, planes);
    // One distance for each of the 32 layers that the bits of `mask` can name.
    float distances[32];
    for (float& d : distances)
        d = planes[5].distance;
    // The callback receives the address of this local, so its reports have to arrive before Cull
    // returns.
    Reported reported;
    reported.hook = hook;
    GetScene().Cull(cullPosition, &Record, &reported, planes, mask, distances, cameraIntermediates, useVisibility);
    return reported;
}

// Sees the whole [-100, 100] cube from z = -200.
Matrix4x4f SeeEverything()
{
    return OrthoAlongZ(Vector3f(0, 0, -200), -100, 100, -100, 100);
}

// Finds the index of the KD node whose list holds the renderer, or -1 if none does. It searches
// the lists themselves instead of asking FindNode, so it shows where the renderer really is, even
// after a refused move or a replaced tree.
int NodeOf(const FakeRenderer& renderer)
{
    const std::vector<KDTreeNode>& tree = GetScene().GetKDTree();
    for (size_t i = 0; i < tree.size(); i++)
        for (const ListNode<RendererNode>& link : tree[i].renderers)
            if (link.GetData() == renderer.GetSceneNode())
                return static_cast<int>(i);
    return -1;
}

// Fixture for tests that work on the shared scene. A test may leave any accepted tree behind,
// since TearDown restores the starting state that tests without a SetTrees call rely on.
class SceneIndex : public testing::Test
{
protected:
    void TearDown() override
    {
        // The fake renderers go before the trees are replaced, because SetTrees places the
        // renderers it still holds anew. The single default node left at the end is the same shape
        // that a new scene has.
        renderers.clear();
        GetScene().ClearIntermediateRenderers();
        ASSERT_TRUE(GetScene().SetTrees({KDTreeNode()}, {}, {}));
    }

    // Creates a renderer and joins it to the scene, which files it at once by the tree in force.
    // Call SetTrees first when the test depends on a particular node. `extent` is a half size:
    // center 50 with extent 1 covers 49 to 51.
    FakeRenderer& Add(const Vector3f& center, float extent, int layer = 0)
    {
        renderers.emplace_back(new FakeRenderer(center, extent, layer));
        renderers.back()->Join();
        return *renderers.back();
    }

    // Held by pointer so that growth of the vector moves the pointers and not the renderers. The
    // references returned by Add, and the addresses compared with the reports, therefore stay
    // valid.
    std::vector<std::unique_ptr<FakeRenderer>> renderers;
};
} // namespace

TEST_F(SceneIndex, ANewSceneHoldsEveryRendererInItsRootAndTestsEachDirectly)
{
    // A separate scene shows the state straight after creation, untouched by what the fixture does
    // to the shared one.
    Scene* scene = static_cast<Scene*>(Object::Produce(ClassID(Scene)));
    ASSERT_EQ(1u, scene->GetKDTree().size());
    EXPECT_EQ(-1, scene->GetKDTree()[0].children[0]);
    EXPECT_EQ(-1, scene->GetKDTree()[0].children[1]);
    EXPECT_TRUE(scene->GetVisibilityTree().empty());
    EXPECT_TRUE(scene->GetVisibleData().empty());
    EXPECT_EQ(29, scene->GetClassID());
    DestroyObject(scene);

    FakeRenderer& seen = Add(Vector3f(-50, 0, 0), 1);
    FakeRenderer& unseen = Add(Vector3f(50, 0, 0), 1);
    EXPECT_EQ(0, NodeOf(seen));
    EXPECT_EQ(0, NodeOf(unseen));
    // Both renderers sit in the root, which is visible, so the tree cannot tell them apart. The
    // view covers x from -90 to -10: the box around -50 passes and the box around 50 fails on its
    // own bounds.
    const Reported reported = CullScene(OrthoAlongZ(Vector3f(0, 0, -200), -90, -10, -90, 90));
    ASSERT_EQ(1u, reported.renderers.size());
    EXPECT_EQ(&seen, reported.renderers[0]);
    EXPECT_FALSE(reported.intermediate[0]);
}

TEST_F(SceneIndex, RenderersGoToTheDeepestNodeThatHoldsThem)
{
    ASSERT_TRUE(GetScene().SetTrees(ThreeLevelTree(), {}, {}));
    struct Case
    {
        const char* what;
        Vector3f center;
        float extent;
        int node;
    };
    // The expected nodes refer to ThreeLevelTree. In the third case the box covers x and z from
    // -100 to 0, exactly the faces of node 3, and still belongs there. A box that crosses a split
    // stays in the parent, since neither child holds it whole.
    const Case cases[] = {
        {"inside x<0 z<0", Vector3f(-50, 0, -50), 1, 3},
        {"inside x>0 z>0", Vector3f(50, 0, 50), 1, 6},
        {"exactly filling x<0 z<0 (faces count as inside)", Vector3f(-50, 0, -50), 50, 3},
        {"straddling the x split stays in the root", Vector3f(0, 0, 50), 1, 0},
        {"straddling the z split of x<0 stays in node 1", Vector3f(-50, 0, 0), 1, 1},
        {"outside the root box stays in the root", Vector3f(500, 0, 0), 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The lookup and the real placement are checked separately: FindNode answers for a bare
        // box, while NodeOf finds the list the renderer was put in.
        EXPECT_EQ(c.node, GetScene().FindNode(AABB(c.center, Vector3f(c.extent, c.extent, c.extent)), 0));
        FakeRenderer& renderer = Add(c.center, c.extent);
        EXPECT_EQ(c.node, NodeOf(renderer));
    }

    // Overlapping children: child 0 wins.
    ASSERT_TRUE(GetScene().SetTrees({MakeKDNode(kMin, kMax, 1, 2), MakeKDNode(kMin, Vector3f(10, 100, 100)),
                                     MakeKDNode(Vector3f(-10, -100, -100), kMax)},
                                    {}, {}));
    EXPECT_EQ(1, GetScene().FindNode(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0));
    EXPECT_EQ(2, GetScene().FindNode(AABB(Vector3f(50, 0, 0), Vector3f(1, 1, 1)), 0));
    // Replacing the trees placed the renderers anew.
    EXPECT_EQ(1, NodeOf(*renderers[0]));
    // This one is centered on x = 0 and sat in the root of the old tree. Child 0 now reaches to x
    // = 10 and child 1 starts at x = -10, so its box from -1 to 1 fits both and the first child
    // takes it.
    EXPECT_EQ(1, NodeOf(*renderers[3]));
    EXPECT_EQ(2, NodeOf(*renderers[1]));
    EXPECT_EQ(0, NodeOf(*renderers[5]));
}

TEST_F(SceneIndex, CullWalksVisibleSubtreesInPreorderAndPrunesTheRest)
{
    ASSERT_TRUE(GetScene().SetTrees(ThreeLevelTree(), {}, {}));
    // Added before near3 although its node comes later in the tree, so a report in order of
    // insertion would fail the comparison below.
    FakeRenderer& far4 = Add(Vector3f(-50, 0, 50), 1);
    FakeRenderer& near3 = Add(Vector3f(-50, 0, -50), 1);
    FakeRenderer& right6 = Add(Vector3f(50, 0, 50), 1);
    // Covers x from -11 to 1. It crosses the split at 0 and so stays in the root, yet reaches past
    // -10 into the view. Its neighbour in the root covers -1 to 1 and is out of sight.
    FakeRenderer& straddleSeen = Add(Vector3f(-5, 0, 0), 6);
    FakeRenderer& straddleUnseen = Add(Vector3f(0, 0, 0), 1);
    FakeRenderer& inNode1 = Add(Vector3f(-50, 0, 0), 1);
    ASSERT_EQ(0, NodeOf(straddleSeen));
    ASSERT_EQ(0, NodeOf(straddleUnseen));
    ASSERT_EQ(1, NodeOf(inNode1));

    // The camera sees x in [-90, -10].
    const Reported reported = CullScene(OrthoAlongZ(Vector3f(0, 0, -200), -90, -10, -90, 90));
    // A node's own renderers come before those of its children, and child 0 comes before child 1:
    // root, node 1, node 3, node 4. The comparison covers the order as well as the set.
    const std::vector<BaseRenderer*> expected = {&straddleSeen, &inNode1, &near3, &far4};
    EXPECT_EQ(expected, reported.renderers);
    (void)right6;
    // The depth has to be back at zero once the cull is over. A bounds change is refused while a
    // cull runs and accepted outside one.
    EXPECT_EQ(0, GetScene().GetCullDepth());
}

TEST_F(SceneIndex, VisibilityCellsLimitTheNodesEnteredToTheListedOnes)
{
    // Cell "west" (x < 0) lists nodes 3 and 7; cell "east" lists 1, 3 and 7;
    // cell "empty" (z > 500) lists nothing.
    const std::vector<int32_t> data = {3, 7, 1, 3, 7};
    const Vector3f big(1000, 1000, 1000);
    // The arguments after the two corners are the start and length of a range in `data`, then the
    // children. West takes entries 0 and 1, east takes entries 2 to 4, and the root cell has an
    // empty range of its own.
    const std::vector<KDTreeVisibilityNode> visibility = {
        MakeVisibilityNode(-big, big, 0, 0, 1, 2),
        MakeVisibilityNode(-big, Vector3f(0, 1000, 500), 0, 2),
        MakeVisibilityNode(Vector3f(0, -1000, -1000), Vector3f(1000, 1000, 500), 2, 3),
    };
    ASSERT_TRUE(GetScene().SetTrees(SlabTree(), visibility, data));

    FakeRenderer& root = Add(Vector3f(0, 0, 0), 1);
    FakeRenderer& node1 = Add(Vector3f(-50, 0, 0), 1);
    FakeRenderer& node3 = Add(Vector3f(-75, 0, 0), 1);
    FakeRenderer& node7 = Add(Vector3f(-90, 0, 0), 1);
    FakeRenderer& node8 = Add(Vector3f(-60, 0, 0), 1);
    FakeRenderer& node4 = Add(Vector3f(-25, 0, 0), 1);
    FakeRenderer& node2 = Add(Vector3f(50, 0, 0), 1);
    FakeRenderer& node5 = Add(Vector3f(25, 0, 0), 1);
    // Listed in the order of the Add calls above. That is also the preorder of the slab tree, so
    // `all` below can use the same sequence.
    const int expectedNodes[] = {0, 1, 3, 7, 8, 4, 2, 5};
    for (size_t i = 0; i < renderers.size(); i++)
        ASSERT_EQ(expectedNodes[i], NodeOf(*renderers[i])) << i;

    const std::vector<BaseRenderer*> all = {&root, &node1, &node3, &node7, &node8, &node4, &node2, &node5};
    struct Case
    {
        const char* what;
        Vector3f position;
        bool useVisibility;
        std::vector<BaseRenderer*> expected;
    };
    // For x = 500 the east cell gives 1, 3 and 7, so nodes 8, 4 and 2 are passed over, and node 5
    // goes with its parent. The root's renderers are reported in each case although no cell lists
    // node 0. At z = 800 the position lies in the root cell but in neither child, so no entries
    // are gathered and the tree is walked without limits.
    const Case cases[] = {
        {"west: node 1 is not listed, so 3 and 7 below it are skipped too", Vector3f(-500, 0, 0), true, {&root}},
        {"east: 1, 3 and 7 are entered", Vector3f(500, 0, 0), true, {&root, &node1, &node3, &node7}},
        {"outside the visibility root: everything", Vector3f(5000, 0, 0), true, all},
        {"visibility not asked for: everything", Vector3f(500, 0, 0), false, all},
        {"a path without entries: everything", Vector3f(0, 0, 800), true, all},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, CullScene(SeeEverything(), c.position, c.useVisibility).renderers);
    }
}

// Child cells may overlap, so the descent cannot stop at the first child that contains the
// position. The entries of both have to be combined.
TEST_F(SceneIndex, APositionInsideBothChildCellsEntersBoth)
{
    // The cells overlap on -10 < x < 10: the west one lists node 1, the east
    // one node 2.
    const Vector3f big(1000, 1000, 1000);
    const std::vector<KDTreeVisibilityNode> visibility = {
        MakeVisibilityNode(-big, big, 0, 0, 1, 2),
        MakeVisibilityNode(-big, Vector3f(10, 1000, 1000), 0, 1),
        MakeVisibilityNode(Vector3f(-10, -1000, -1000), big, 1, 1),
    };
    ASSERT_TRUE(GetScene().SetTrees(SlabTree(), visibility, {1, 2}));
    FakeRenderer& root = Add(Vector3f(0, 0, 0), 1);
    FakeRenderer& node1 = Add(Vector3f(-50, 0, 0), 1);
    FakeRenderer& node2 = Add(Vector3f(50, 0, 0), 1);
    // Node 3 lies inside node 1, but neither cell lists it. Its renderer is missing from each
    // expected list, which shows that listing a parent does not admit its children.
    FakeRenderer& node3 = Add(Vector3f(-75, 0, 0), 1);
    ASSERT_EQ(3, NodeOf(node3));
    const struct
    {
        float x;
        std::vector<BaseRenderer*> expected;
    } cases[] = {
        {0, {&root, &node1, &node2}},
        {-500, {&root, &node1}},
        {500, {&root, &node2}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(c.expected, CullScene(SeeEverything(), Vector3f(c.x, 0, 0), true).renderers);
    }
}

// Intermediate renderers lie outside the KD tree. The reports come in three groups: the tree, the
// scene's own list, then the list passed for the camera, with the flag set for the last two.
TEST_F(SceneIndex, IntermediateRenderersFollowTheMaskAndComeAfterTheTree)
{
    FakeRenderer& tree = Add(Vector3f(0, 0, 0), 1);
    Matrix4x4f at;
    at.SetTranslate(Vector3f(10, 0, 0));
    IntermediateRenderer* inMask = new IntermediateRenderer(at, nullptr, PPtr<Torvu::Material>(), 5, true, true, 0);
    IntermediateRenderer* outOfMask = new IntermediateRenderer(at, nullptr, PPtr<Torvu::Material>(), 6, true, true, 0);
    // Layer 40 has no bit in the 32-bit mask, so this renderer must not be reported.
    IntermediateRenderer* badLayer = new IntermediateRenderer(at, nullptr, PPtr<Torvu::Material>(), 40, true, true, 0);
    GetScene().GetIntermediateRenderers() = {outOfMask, inMask, badLayer};
    // The null entry has to be passed over without a report. This list belongs to the test, and
    // clearing the scene's list does not free it.
    Scene::IntermediateList cameraList = {
        new IntermediateRenderer(at, nullptr, PPtr<Torvu::Material>(), 5, true, true, 0), nullptr};

    // Bit 0 admits the tree renderer, whose layer defaults to 0, and bit 5 admits one renderer
    // from each intermediate list. Layer 6 is left out.
    const uint32_t mask = (1U << 0) | (1U << 5);
    const Reported reported = CullScene(SeeEverything(), Vector3f(0, 0, -200), false, mask, &cameraList);
    const std::vector<BaseRenderer*> expected = {&tree, inMask, cameraList[0]};
    EXPECT_EQ(expected, reported.renderers);
    EXPECT_EQ((std::vector<bool>{false, true, true}), reported.intermediate);

    // Per-frame clearing deletes them.
    GetScene().ClearIntermediateRenderers();
    EXPECT_TRUE(GetScene().GetIntermediateRenderers().empty());
    ClearIntermediateRendererList(cameraList);
}

// Moving a renderer between node lists would change the lists being walked. During a cull the new
// bounds are therefore stored in the node, but the renderer keeps its place and the caller is told
// so by a false result.
TEST_F(SceneIndex, ABoundsChangeDuringACullIsRefusedAndKeepsTheNode)
{
    ASSERT_TRUE(GetScene().SetTrees(ThreeLevelTree(), {}, {}));
    FakeRenderer& mover = Add(Vector3f(-50, 0, -50), 1);
    FakeRenderer& after = Add(Vector3f(-50, 0, -40), 1);
    const AABB moved(Vector3f(50, 0, 50), Vector3f(1, 1, 1));
    // Starts as true so that the check below also fails if the hook never runs.
    bool accepted = true;
    const Reported reported = CullScene(SeeEverything(), Vector3f(0, 0, -200), false, 0xFFFFFFFF, nullptr,
                                        [&](RendererNode* node)
                                        {
                                            if (node->renderer == &mover)
                                                accepted = mover.MoveTo(moved);
                                        });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(3, NodeOf(mover));
    // The bounds are already the new ones while the list is still that of node 3. The two disagree
    // until the next accepted move, which the end of the test makes.
    EXPECT_EQ(moved.GetCenter(), mover.GetSceneNode()->bounds.GetCenter());
    EXPECT_EQ((std::vector<BaseRenderer*>{&mover, &after}), reported.renderers);

    // Outside a cull the move places it at once, at the end of the new list.
    EXPECT_TRUE(mover.MoveTo(moved));
    EXPECT_EQ(6, NodeOf(mover));
}

// The callback removes the entry being visited and also the one that would come next. A walk that
// had merely saved the next link beforehand would step onto a removed entry, so the walk has to
// cope with both losses and still reach the third.
TEST_F(SceneIndex, ARendererLeavingTheIndexFromACallbackDoesNotDerailTheWalk)
{
    FakeRenderer& first = Add(Vector3f(0, 0, 0), 1);
    FakeRenderer& second = Add(Vector3f(1, 0, 0), 1);
    FakeRenderer& third = Add(Vector3f(2, 0, 0), 1);
    const Reported reported = CullScene(SeeEverything(), Vector3f(0, 0, -200), false, 0xFFFFFFFF, nullptr,
                                        [&](RendererNode* node)
                                        {
                                            if (node->renderer == &first)
                                            {
                                                // The one after it and itself.
                                                second.RemoveFromScene();
                                                first.RemoveFromScene();
                                            }
                                        });
    // `first` is in the list because Record stores the renderer before it runs the hook. `second`
    // left before its turn and is not reported.
    EXPECT_EQ((std::vector<BaseRenderer*>{&first, &third}), reported.renderers);
    EXPECT_EQ(nullptr, second.GetSceneNode());
}

// The scene node keeps its own copy of the layer, and the mask is tested against it. After
// changing a renderer's layer, LayerChanged must be called to bring that copy up to date.
TEST_F(SceneIndex, LayerChangesAreReadFromTheRenderer)
{
    FakeRenderer& renderer = Add(Vector3f(0, 0, 0), 1, 3);
    EXPECT_EQ(3, renderer.GetSceneNode()->layer);
    EXPECT_TRUE(CullScene(SeeEverything(), Vector3f(0, 0, -200), false, 1U << 4).renderers.empty());
    renderer.layer = 4;
    GetScene().LayerChanged(renderer.GetSceneNode());
    EXPECT_EQ(1u, CullScene(SeeEverything(), Vector3f(0, 0, -200), false, 1U << 4).renderers.size());
}

// The search covers the renderers filed in the KD tree, below the root too. A material used by an
// intermediate renderer alone counts as unused.
TEST_F(SceneIndex, MaterialUseIsFoundInTheTreeOnly)
{
    Torvu::Material* used = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
    Torvu::Material* unused = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
    ASSERT_TRUE(GetScene().SetTrees(ThreeLevelTree(), {}, {}));
    FakeRenderer& renderer = Add(Vector3f(50, 0, 50), 1);
    // The empty first slot checks that the search goes on past a null material to the later ones.
    renderer.materials = {PPtr<Torvu::Material>(), PPtr<Torvu::Material>(used)};
    EXPECT_TRUE(GetScene().CheckForMaterialUsed(*used));
    EXPECT_FALSE(GetScene().CheckForMaterialUsed(*unused));

    Matrix4x4f identity;
    identity.SetIdentity();
    GetScene().GetIntermediateRenderers().push_back(
        new IntermediateRenderer(identity, nullptr, PPtr<Torvu::Material>(unused), 0, true, true, 0));
    EXPECT_FALSE(GetScene().CheckForMaterialUsed(*unused));
    // Deletes the intermediate renderer that refers to `unused` before that material is destroyed.
    GetScene().ClearIntermediateRenderers();
    DestroyObject(used);
    DestroyObject(unused);
}

// The scene links nodes into its lists but does not own them. Its destruction must take them off
// the lists, or a renderer that lives longer would later unlink itself from a list that is gone.
TEST_F(SceneIndex, DestroyingASceneUnlinksItsRenderersWithoutDeletingThem)
{
    Scene* level = static_cast<Scene*>(Object::Produce(ClassID(Scene)));
    FakeRenderer renderer(Vector3f(0, 0, 0), 1);
    // Adding to a scene returns the node, and the renderer has to be given it by hand, because
    // from then on the renderer is responsible for it.
    renderer.SetSceneNode(level->AddIntoSpatialIndex(&renderer));
    RendererNode* node = renderer.GetSceneNode();
    ASSERT_TRUE(node->link.IsInList());
    DestroyObject(level);
    EXPECT_FALSE(node->link.IsInList());
    EXPECT_EQ(node, renderer.GetSceneNode()) << "the renderer still owns its node";
    // Leaving must also work when the node is no longer in a list, as here after its scene has
    // gone.
    renderer.RemoveFromScene();
    EXPECT_EQ(nullptr, renderer.GetSceneNode());
}

// Trees that break the rules are refused whole, with the fault named.
TEST_F(SceneIndex, BadTreesAreRefusedAndLeaveTheSceneAsItWas)
{
    // The good tree and the renderer in node 3 are what each refused call must leave in place. The
    // same pair serves the whole table, since no case may alter it.
    ASSERT_TRUE(GetScene().SetTrees(ThreeLevelTree(), {}, {}));
    FakeRenderer& renderer = Add(Vector3f(-50, 0, -50), 1);
    ASSERT_EQ(3, NodeOf(renderer));

    const Vector3f big(1000, 1000, 1000);
    // The boxes are valid and identical throughout, so a refusal can come from nothing but the
    // indices. With no arguments, `kd` makes a leaf.
    auto vis = [&](int32_t index, int32_t size, int32_t c0 = -1, int32_t c1 = -1)
    { return MakeVisibilityNode(-big, big, index, size, c0, c1); };
    auto kd = [](int32_t c0 = -1, int32_t c1 = -1) { return MakeKDNode(kMin, kMax, c0, c1); };
    struct Case
    {
        const char* what;
        std::vector<KDTreeNode> tree;
        std::vector<KDTreeVisibilityNode> visibility;
        std::vector<int32_t> data;
        const char* fault;
    };
    // In "cycle away from the root" the root is a leaf, so a check that merely follows children
    // from node 0 would miss nodes 1 and 2 pointing at each other. In the overflow case start plus
    // size is 4294967294, which wraps to -2 in 32 bits and would look smaller than the data size.
    // The last case has no visibility nodes, so entries are checked even when no cell lists them.
    const Case cases[] = {
        {"no KD nodes", {}, {}, {}, "the KD tree has no nodes"},
        {"child out of range", {kd(1, 5), kd()}, {}, {}, "KD tree node 0 has child index 5, outside its 2 nodes"},
        {"negative child other than -1", {kd(-2)}, {}, {}, "KD tree node 0 has child index -2"},
        {"self-loop", {kd(1), kd(1)}, {}, {}, "KD tree node 1 is its own child"},
        {"cycle through the root", {kd(1), kd(0)}, {}, {}, "root (node 0) is the child of another node"},
        {"cycle away from the root", {kd(), kd(2), kd(1)}, {}, {}, "lies on a cycle"},
        {"a node with two parents", {kd(1, 2), kd(2), kd()}, {}, {}, "KD tree node 2 is reached twice"},
        {"both children the same", {kd(1, 1), kd()}, {}, {}, "KD tree node 1 is reached twice"},
        {"visibility child out of range", {kd()}, {vis(0, 0, 3)}, {}, "visibility tree node 0 has child index 3"},
        {"visibility cycle", {kd()}, {vis(0, 0, 1), vis(0, 0, 0)}, {}, "visibility tree root"},
        {"range outside the data", {kd()}, {vis(1, 2)}, {0, 0}, "lists visible-data entries 1 to 2, outside the 2"},
        {"negative size", {kd()}, {vis(0, -1)}, {0}, "visibility tree node 0 has a negative visible-data size (-1)"},
        {"negative index", {kd()}, {vis(-1, 1)}, {0}, "visibility tree node 0 has a negative visible-data index (-1)"},
        {"range end overflowing 32 bits", {kd()}, {vis(INT32_MAX, INT32_MAX)}, {0}, "outside the 1 entries"},
        {"entry out of range", {kd(), kd()}, {vis(0, 1)}, {2}, "visible-data entry 0 is 2, not one of the 2"},
        {"negative entry", {kd()}, {}, {-1}, "visible-data entry 0 is -1"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        EXPECT_FALSE(GetScene().SetTrees(c.tree, c.visibility, c.data));
        // One message per refusal: checking ends with the first fault and does not report its
        // consequences as well.
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_TRUE(log.Contains("Scene index refused: ")) << log.Dump();
        EXPECT_TRUE(log.Contains(c.fault)) << log.Dump();
        // Seven nodes and an unchanged place for the renderer show that nothing was taken over
        // from the refused input.
        EXPECT_EQ(7u, GetScene().GetKDTree().size());
        EXPECT_EQ(3, NodeOf(renderer));
    }
}

// The serialized form, written by the serialized-file writer and read back.
namespace
{
// Stands in for a KD node when a file is written, so that child indices can be stored which
// SetTrees would refuse. Type string, field names, order and types have to agree with what the
// scene transfers, as listed in TypeTreeNamesEveryField.
struct StoredKDNode
{
    static const char* GetTypeString() { return "KDTreeNode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "m_Bounds");
        transfer.TransferWithTypeString(children[0], "m_Children[0]", "SInt32");
        transfer.TransferWithTypeString(children[1], "m_Children[1]", "SInt32");
    }
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    int32_t children[2] = {-1, -1};
};

struct StoredVisibilityNode
{
    static const char* GetTypeString() { return "KDTreeVisibilityNode"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(bounds, "m_Bounds");
        // The children are named "int" here but "SInt32" in the KD node. The scene's type tree has
        // the same difference, so the two must not be made alike.
        transfer.TransferWithTypeString(children[0], "m_Children[0]", "int");
        transfer.TransferWithTypeString(children[1], "m_Children[1]", "int");
        transfer.TransferWithTypeString(index, "m_VisibleDataIndex", "SInt32");
        transfer.TransferWithTypeString(size, "m_VisibleDataSize", "SInt32");
    }
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(1000, 1000, 1000));
    int32_t children[2] = {-1, -1};
    int32_t index = 0;
    int32_t size = 0;
};

// Wraps a single integer so that an element of the visible-data array carries the type name
// SInt32. TransferBasicData writes the bare value without adding a level for the struct.
struct StoredIndex
{
    static const char* GetTypeString() { return "SInt32"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferBasicData(value);
    }
    int32_t value = 0;
};

// The scene's layout, with a trailing field of another version when
// `extraField` is set, so that the file is read through its type tree.
struct StoredScene
{
    static const char* GetTypeString() { return "Scene"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_KDTree);
        TRANSFER(m_VisibilityKDTree);
        TRANSFER(m_VisibleData);
        // Decides how the file is read. Without the field the layout equals the scene's and the
        // streamed path applies; with it the reader has to match fields through the type tree and
        // pass over the one it does not know.
        if (extraField)
            TRANSFER(m_Extra);
    }
    // Starts with one node because a KD tree without nodes is refused.
    std::vector<StoredKDNode> m_KDTree = std::vector<StoredKDNode>(1);
    std::vector<StoredVisibilityNode> m_VisibilityKDTree;
    std::vector<StoredIndex> m_VisibleData;
    int32_t m_Extra = 7;
    bool extraField = false;
};

// Gives each object read a number of its own, starting with 410002, so that several reads in one
// run do not share an instance ID.
int NextInstanceID()
{
    static int next = 410000;
    next += 2;
    return next;
}

// Serializes a scene as the one object of an in-memory file. The checks are of the EXPECT kind
// because ASSERT macros cannot be used in a function that returns a value.
std::vector<uint8_t> Write(Scene& scene, SerializedFileWriter::ByteOrder order)
{
    SerializedFileWriter writer;
    // The object must get ID 1, since ReadBack asks for that number.
    EXPECT_EQ(1, writer.AddObject(scene));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(writer.WriteToMemory(bytes, order));
    return bytes;
}

// Loads object 1 from the bytes. The file closes on return but the scene stays alive, so the
// caller has to destroy it.
Scene* ReadBack(const std::vector<uint8_t>& bytes)
{
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("scene", bytes.data(), static_cast<int>(bytes.size()), 0));
    return static_cast<Scene*>(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
}
} // namespace

// Pins the names and types that the scene writes. The Stored structs above copy this layout by
// hand, so a change here calls for the same change there.
TEST(SceneTransfer, TypeTreeNamesEveryField)
{
    Scene* scene = static_cast<Scene*>(Object::Produce(ClassID(Scene)));
    TypeTree tree;
    GenerateTypeTree(*scene, tree);
    DestroyObject(scene);
    struct Field
    {
        const char* path;
        const char* type;
    };
    // A path goes through "Array.data" to reach the element type of a vector, because the vector
    // itself is one node with the array beneath it.
    const Field fields[] = {
        {"m_KDTree", "vector"},
        {"m_KDTree.Array.data", "KDTreeNode"},
        {"m_KDTree.Array.data.m_Bounds", "AABB"},
        {"m_KDTree.Array.data.m_Children[0]", "SInt32"},
        {"m_KDTree.Array.data.m_Children[1]", "SInt32"},
        {"m_VisibilityKDTree.Array.data", "KDTreeVisibilityNode"},
        {"m_VisibilityKDTree.Array.data.m_Bounds", "AABB"},
        {"m_VisibilityKDTree.Array.data.m_Children[0]", "int"},
        {"m_VisibilityKDTree.Array.data.m_Children[1]", "int"},
        {"m_VisibilityKDTree.Array.data.m_VisibleDataIndex", "SInt32"},
        {"m_VisibilityKDTree.Array.data.m_VisibleDataSize", "SInt32"},
        {"m_VisibleData.Array.data", "SInt32"},
    };
    for (const Field& field : fields)
    {
        const TypeTree* node = FindAttributeInTypeTree(tree, field.path);
        ASSERT_NE(nullptr, node) << field.path << "\n" << tree.DebugString();
        EXPECT_EQ(field.type, node->m_TypeName) << field.path;
    }
    // The table shows that the expected fields exist; this count shows that the scene has no
    // further field at the top level.
    EXPECT_EQ(3u, tree.m_Children.size()) << tree.DebugString();
}

class SceneRoundTrip : public testing::TestWithParam<SerializedFileWriter::ByteOrder>
{
};

TEST_P(SceneRoundTrip, TreesSurviveWritingAndReading)
{
    Scene* scene = static_cast<Scene*>(Object::Produce(ClassID(Scene)));
    const std::vector<KDTreeNode> tree = SlabTree();
    const Vector3f big(1000, 1000, 1000);
    // The first cell has a single child and lists entry 0, the second lists entries 1 and 2.
    // Differing starts, sizes and children make swapped fields show up after reading.
    const std::vector<KDTreeVisibilityNode> visibility = {MakeVisibilityNode(-big, big, 0, 1, 1, -1),
                                                          MakeVisibilityNode(-big, big, 1, 2)};
    // Node 8 is the highest valid entry for the nine slabs, so the limit itself has to pass the
    // check on reading.
    const std::vector<int32_t> data = {8, 3, 7};
    ASSERT_TRUE(scene->SetTrees(tree, visibility, data));
    const std::vector<uint8_t> bytes = Write(*scene, GetParam());
    DestroyObject(scene);

    // Begins after the writing, so the count below concerns the read alone.
    LogCapture log;
    Scene* read = ReadBack(bytes);
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    ASSERT_EQ(tree.size(), read->GetKDTree().size());
    for (size_t i = 0; i < tree.size(); i++)
    {
        EXPECT_EQ(tree[i].bounds.GetCenter(), read->GetKDTree()[i].bounds.GetCenter()) << i;
        EXPECT_EQ(tree[i].bounds.GetExtent(), read->GetKDTree()[i].bounds.GetExtent()) << i;
        EXPECT_EQ(tree[i].children[0], read->GetKDTree()[i].children[0]) << i;
        EXPECT_EQ(tree[i].children[1], read->GetKDTree()[i].children[1]) << i;
    }
    ASSERT_EQ(2u, read->GetVisibilityTree().size());
    EXPECT_EQ(1, read->GetVisibilityTree()[0].children[0]);
    EXPECT_EQ(-1, read->GetVisibilityTree()[0].children[1]);
    EXPECT_EQ(1, read->GetVisibilityTree()[1].visibleDataIndex);
    EXPECT_EQ(2, read->GetVisibilityTree()[1].visibleDataSize);
    EXPECT_EQ(big, read->GetVisibilityTree()[1].bounds.GetExtent());
    EXPECT_EQ(data, read->GetVisibleData());
    DestroyObject(read);
}

INSTANTIATE_TEST_SUITE_P(ByteOrders, SceneRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

// A damaged file gives a one-node index that culls every renderer directly,
// on both read paths (the streamed one and the type-tree driven one).
class SceneDamagedFile : public testing::TestWithParam<bool>
{
};

// Reading differs from SetTrees here: there is no earlier state to keep, so the object is still
// created, but with one childless node and no visibility data. One message names the fault and the
// fallback.
TEST_P(SceneDamagedFile, BadIndicesFallBackToASingleRoot)
{
    struct Damage
    {
        const char* what;
        std::function<void(StoredScene&)> apply;
        const char* fault;
    };
    // Each change breaks one rule of the stored scene built below, which has three KD nodes and
    // two visible-data entries. A size of 3 from index 0 asks for entries 0 to 2 when 1 is the
    // last, and an entry of 3 names a node past the last one, 2.
    const Damage damages[] = {
        {"child out of range", [](StoredScene& s) { s.m_KDTree[0].children[1] = 1000000; },
         "KD tree node 0 has child index 1000000, outside its 3 nodes"},
        {"cycle", [](StoredScene& s) { s.m_KDTree[1].children[0] = 0; }, "root (node 0) is the child"},
        {"range outside the data", [](StoredScene& s) { s.m_VisibilityKDTree[0].size = 3; },
         "lists visible-data entries 0 to 2, outside the 2 entries"},
        {"entry out of range", [](StoredScene& s) { s.m_VisibleData[1].value = 3; }, "visible-data entry 1 is 3"},
        {"huge visibility range", [](StoredScene& s) { s.m_VisibilityKDTree[0].index = INT32_MAX; },
         "lists visible-data entries 2147483647"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        // Built afresh for each case so that damage does not add up and hide which fault was
        // found.
        StoredScene stored;
        // The test parameter picks the read path: false for the streamed one, true for the one
        // driven by the type tree.
        stored.extraField = GetParam();
        stored.m_KDTree.resize(3);
        stored.m_KDTree[0].children[0] = 1;
        stored.m_KDTree[0].children[1] = 2;
        stored.m_VisibilityKDTree.resize(1);
        stored.m_VisibilityKDTree[0].size = 2;
        stored.m_VisibleData.resize(2);
        stored.m_VisibleData[0].value = 1;
        stored.m_VisibleData[1].value = 2;
        {
            // The undamaged file reads as written.
            Scene* good = ReadBack(WriteStoredObject(stored, "Base", ClassID(Scene)));
            ASSERT_NE(nullptr, good);
            EXPECT_EQ(3u, good->GetKDTree().size());
            EXPECT_EQ((std::vector<int32_t>{1, 2}), good->GetVisibleData());
            DestroyObject(good);
        }
        // The same data has just been read without loss, so what fails from here on is due to this
        // one change.
        damage.apply(stored);
        LogCapture log;
        Scene* read = ReadBack(WriteStoredObject(stored, "Base", ClassID(Scene)));
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_TRUE(log.Contains("Scene index refused: ")) << log.Dump();
        EXPECT_TRUE(log.Contains(damage.fault)) << log.Dump();
        EXPECT_TRUE(log.Contains("; the scene uses a single root node without visibility data")) << log.Dump();
        // Three nodes were stored, so a count of one shows that the damaged tree was dropped
        // whole, including the nodes that were sound.
        ASSERT_EQ(1u, read->GetKDTree().size());
        EXPECT_EQ(-1, read->GetKDTree()[0].children[0]);
        EXPECT_EQ(-1, read->GetKDTree()[0].children[1]);
        EXPECT_TRUE(read->GetVisibilityTree().empty());
        EXPECT_TRUE(read->GetVisibleData().empty());
        DestroyObject(read);
    }
}

INSTANTIATE_TEST_SUITE_P(ReadPaths, SceneDamagedFile, testing::Values(false, true));
