/*
 * Measures how much a spatial tree saves when one camera culls a static scene. RunCull builds a
 * CullingWorld, which installs its own scene as the context's scene manager, fills it with
 * renderers and fixes one camera matrix; the timed loop then only repeats Cull. The destructor
 * puts the earlier scene manager back, so the two benchmarks can follow each other in one process.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

// One camera culling 10,000 renderers laid out on a 100 x 100 grid, once with
// a KD tree of 8 levels over the grid (256 leaves) and once with every
// renderer in the root. Items are renderers considered per cull.
namespace
{
const int kGridSide = 100;
const int kRendererCount = kGridSide * kGridSide;
const float kHalfWorld = 500.0F;
const Vector3f kCameraPosition(0.0F, 20.0F, -250.0F);

// Splits [min, max] in halves along x and z in turn, depth levels deep.
void Split(std::vector<KDTreeNode>& tree, int index, const Vector3f& min, const Vector3f& max, int depth)
{
    if (depth == 0)
        return;
    // Depth counts down, so from 8 the first cut is along x and each axis is halved four times,
    // giving 16 x 16 leaves of 62.5 x 62.5 units.
    const bool alongX = depth % 2 == 0;
    Vector3f lowMax = max;
    Vector3f highMin = min;
    if (alongX)
        lowMax.x = highMin.x = (min.x + max.x) * 0.5F;
    else
        lowMax.z = highMin.z = (min.z + max.z) * 0.5F;
    for (int c = 0; c < 2; c++)
    {
        const Vector3f& childMin = c == 0 ? min : highMin;
        const Vector3f& childMax = c == 0 ? lowMax : max;
        KDTreeNode child;
        child.bounds = AABB((childMin + childMax) * 0.5F, (childMax - childMin) * 0.5F);
        tree.push_back(child);
        const int childIndex = static_cast<int>(tree.size()) - 1;
        // push_back may move the nodes, so the parent is looked up by index again instead of being
        // held by reference.
        tree[index].children[c] = childIndex;
        Split(tree, childIndex, childMin, childMax, depth - 1);
    }
}

struct CullingWorld
{
    explicit CullingWorld(int treeDepth)
        : scene(new Torvu::Scene(kCreateObjectDefault))
        , previous(GetManagerFromContext(ManagerContext::kScene))
    {
        SetManagerPtrInContext(ManagerContext::kScene, scene);
        std::vector<KDTreeNode> tree(1);
        const Vector3f min(-kHalfWorld, -50.0F, -kHalfWorld);
        const Vector3f max(kHalfWorld, 50.0F, kHalfWorld);
        tree[0].bounds = AABB((min + max) * 0.5F, (max - min) * 0.5F);
        Split(tree, 0, min, max, treeDepth);
        scene->SetTrees(tree, {}, {});

        const float step = 2.0F * kHalfWorld / kGridSide;
        for (int i = 0; i < kRendererCount; i++)
        {
            // Each renderer sits in the middle of a 10 unit cell: i = 0 gives x = -500 + 10 * 0.5
            // = -495. Column 12 lands on x = -375, a split plane of the 8 level tree, so its boxes
            // straddle two leaves.
            const Vector3f center(-kHalfWorld + step * (static_cast<float>(i % kGridSide) + 0.5F), 0.0F,
                                  -kHalfWorld + step * (static_cast<float>(i / kGridSide) + 0.5F));
            renderers.emplace_back(new FakeRenderer(AABB(center, Vector3f(1.5F, 1.5F, 1.5F))));
            renderers.back()->SetSceneNode(scene->AddIntoSpatialIndex(renderers.back().get()));
        }

        // Inside the grid, looking along +z with a 400 unit far plane: about
        // a tenth of the grid is in view.
        Matrix4x4f projection;
        projection.SetPerspective(60.0F, 1.5F, 0.3F, 400.0F);
        Matrix4x4f flip;
        // The projection looks down -z, so z is mirrored once the camera is at the origin: a point
        // at z = 150 moves to 400, then to -400, on the far plane.
        flip.SetScale(Vector3f(1.0F, 1.0F, -1.0F));
        Matrix4x4f translate;
        translate.SetTranslate(-kCameraPosition);
        worldToClip = projection * (flip * translate);
        visible.reserve(kRendererCount);
    }

    // Members are destroyed after this body, so the renderers must leave the scene here, while it
    // still exists. The context gets its earlier manager back before the delete and so never
    // points at a dead scene.
    ~CullingWorld()
    {
        culler.Flush();
        for (std::unique_ptr<FakeRenderer>& renderer : renderers)
            renderer->RemoveFromScene();
        SetManagerPtrInContext(ManagerContext::kScene, previous);
        delete scene;
    }

    void Cull()
    {
        float distances[32] = {};
        visible.clear();
        culler.Cull(kCameraPosition, worldToClip, 0xFFFFFFFF, distances, nullptr, &visible, false);
    }

    Torvu::Scene* scene;
    // Read in the initialiser list, before the constructor body replaces the context's scene.
    Object* previous;
    std::vector<std::unique_ptr<FakeRenderer>> renderers;
    Torvu::Culler culler;
    Torvu::Culler::SlotList visible;
    Matrix4x4f worldToClip;
};

void RunCull(benchmark::State& state, int treeDepth)
{
    CullingWorld world(treeDepth);
    world.Cull(); // slots exist from here on, as between frames
    for (auto _ : state)
    {
        world.Cull();
        benchmark::DoNotOptimize(world.visible.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRendererCount);
    // kIsRate divides by elapsed seconds, and the 1000 turns that into milliseconds: a cull of 100
    // us gives 10,000 * 10,000 / 1000 = 100,000 renderers per ms.
    state.counters["renderers_per_ms"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kRendererCount / 1000.0, benchmark::Counter::kIsRate);
    state.counters["visible"] = static_cast<double>(world.visible.size());
}

void BM_CullWithSpatialIndex(benchmark::State& state)
{
    RunCull(state, 8);
}

void BM_CullWithoutSpatialIndex(benchmark::State& state)
{
    // Depth 0 makes Split return at once, leaving the root as the only node.
    RunCull(state, 0);
}
} // namespace

BENCHMARK(BM_CullWithSpatialIndex)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CullWithoutSpatialIndex)->Unit(benchmark::kMicrosecond);
