/*
 * Tests the render queue from its small functions up to whole renders. Pass kinds, packed pass
 * words, sorting, depth and shader replacement are called directly, mostly with tables of cases.
 * The RenderQueueTest cases give hand-made scene slots to RenderRetained and compare the log
 * written by the fake renderers and renderables with the expected drawing order; the queue keeps
 * its records afterwards, so tests read those too. The current camera, render settings and camera
 * renderables are reached through globals, so a test that registers an object there takes it out
 * again before the object dies.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/Pass.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/ShaderKeywords.h"
#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

using Torvu::Material;

namespace
{
// One pass and no tags, so it also serves as the shader without a RenderType.
const char* const kPlainShader = "Shader \"Plain\" { SubShader { Pass { Color (1,1,1,1) } } }";

// A material on a shader of its own, destroyed with the holder.
struct MaterialOnText
{
    // A queue of -1 keeps the one the material already has; 0 and above set a custom queue.
    explicit MaterialOnText(const char* text, int queue = -1)
    {
        material = Material::CreateMaterial(text, 0);
        if (queue >= 0)
            material->SetCustomRenderQueue(queue);
    }
    ~MaterialOnText()
    {
        // Read before the material goes. The default shader is shared with other materials, so it
        // is left alive.
        Shader* shader = material->GetShader();
        DestroyObject(material);
        if (shader != Shader::GetDefault())
            DestroyObject(shader);
    }
    // A copy would destroy the same material and shader a second time.
    MaterialOnText(const MaterialOnText&) = delete;
    MaterialOnText& operator=(const MaterialOnText&) = delete;
    Material* material;
};

// A renderer with its scene node and slot made by hand, as the culler would
// hand them out; Render logs its name and subset.
class LoggedObject : public FakeRenderer
{
public:
    LoggedObject(const std::string& name, const Vector3f& center, std::vector<std::string>& log)
        : FakeRenderer(center, 0.5F)
        , name(name)
        , log(&log)
    {
        // Node and slot point at each other, and the node at this object, by address. A
        // LoggedObject must therefore stay where it was built: a copy's pointers would still lead
        // to the original.
        node.bounds = bounds;
        node.renderer = this;
        node.slot = &slot;
        node.layer = 0;
        slot.objectMatrix.SetIdentity();
        slot.scaledBounds = bounds;
        slot.node = &node;
        slot.flags = 0;
        slot.refCount = 1;
        slot.willRenderObject = 0;
        slot.transformType = 0;
    }
    void Render(int subset) override
    {
        // Subset 0 logs the bare name and other subsets are appended, as in "o.2". The entry is
        // written before onRender runs, so anything the callback draws is logged after it.
        log->push_back(name + (subset != 0 ? "." + std::to_string(subset) : std::string()));
        if (onRender)
            onRender();
    }
    // The position in the list becomes the material index and the subset passed to Render. A null
    // entry is allowed and is drawn with the default material.
    void Add(Material* material) { materials.push_back(PPtr<Material>(material)); }

    std::string name;
    std::vector<std::string>* log;
    RendererNode node;
    SceneSlot slot;
    std::function<void()> onRender;
};

// Logs its queue as in "r3000" and notes which slot is current during the call, so that a test can
// check that no object's slot is still set.
class LoggedRenderable : public Renderable
{
public:
    explicit LoggedRenderable(std::vector<std::string>& log)
        : log(&log)
    {
    }
    void RenderRenderable(int queue, Shader*, const std::string&) override
    {
        log->push_back("r" + std::to_string(queue));
        slotWhenDrawn.push_back(renderqueue::g_CurrentSlot);
    }
    void PreCull() override {}

    std::vector<std::string>* log;
    std::vector<SceneSlot*> slotWhenDrawn;
};

typedef std::vector<std::string> Log;
} // namespace

// ---------------------------------------------------------------------------
// The pass kind a light mode gives, by the object's pixel and vertex lights.

TEST(RenderQueuePassKind, LightModeTableByPixelAndVertexLights)
{
    using namespace renderqueue;
    const int N = kPassKindNone, VL = kPassKindVertexLit, U = kPassKindUnlit, PL = kPassKindPixelLit;
    struct Row
    {
        int lightMode;
        // P,V = (0,0), (0,1), (1,0), (1,1)
        int kinds[4];
    };
    // VertexOrPixel draws nothing at (0,0) and is vertex lit as soon as there is a light of either
    // sort, while VertexAndPixel needs both. PixelOrNone goes by the vertex count alone here:
    // unlit at V = 0, nothing at V = 1. The bare numbers 12 and 255 give no pass under any of the
    // four combinations.
    const Row rows[] = {
        {Facetlang::kPassLightModeVertex, {N, VL, N, VL}},
        {Facetlang::kPassLightModeVertexOrNone, {VL, VL, N, N}},
        {Facetlang::kPassLightModeVertexOnly, {N, VL, N, N}},
        {Facetlang::kPassLightModePixelOnly, {N, N, PL, N}},
        {Facetlang::kPassLightModePixel, {N, N, PL, PL}},
        {Facetlang::kPassLightModeVertexOrPixel, {N, VL, VL, VL}},
        {Facetlang::kPassLightModeVertexAndPixel, {N, N, N, VL}},
        {Facetlang::kPassLightModePixelOrNone, {U, N, U, N}},
        {Facetlang::kPassLightModeNone, {U, N, N, N}},
        {Facetlang::kPassLightModeAlways, {VL, VL, VL, VL}},
        {Facetlang::kPassLightModeShadowCaster, {N, N, N, N}},
        {Facetlang::kPassLightModeShadowCollector, {N, N, N, N}},
        {12, {N, N, N, N}},
        {255, {N, N, N, N}},
    };
    const int lights[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (const Row& row : rows)
    {
        for (int i = 0; i < 4; i++)
        {
            SCOPED_TRACE("light mode " + std::to_string(row.lightMode) + " P=" + std::to_string(lights[i][0]) +
                         " V=" + std::to_string(lights[i][1]));
            EXPECT_EQ(row.kinds[i], GetPassKind(row.lightMode, lights[i][0], lights[i][1]));
            // Counts above one behave like one.
            EXPECT_EQ(row.kinds[i], GetPassKind(row.lightMode, lights[i][0] * 4, lights[i][1] * 8));
        }
    }
}

TEST(RenderQueuePassKind, PackedPassWordLayout)
{
    using namespace renderqueue;
    const uint32_t packed = PackPass(7, kPassKindPixelLit, 5, true);
    // The pass index sits in the low byte, the kind starts at bit 8, the light texture counts at
    // bit 16, and the first-pass flag is bit 24. With 7, 3, 5 and 1 the word is 0x01050307.
    EXPECT_EQ(7U | (3U << 8) | (5U << 16) | (1U << 24), packed);
    EXPECT_EQ(7, GetPackedPassIndex(packed));
    EXPECT_EQ(kPassKindPixelLit, GetPackedKind(packed));
    EXPECT_EQ(5, GetPackedLightTexCounts(packed));
    EXPECT_TRUE(IsPackedFirstPass(packed));
    EXPECT_FALSE(IsPackedFirstPass(PackPass(0, kPassKindUnlit, 7, false)));
}

// ---------------------------------------------------------------------------
// The eight-key sort over a table of records.

TEST(RenderQueueSort, RecordsSortByQueueDistanceFirstPassMaterialPassAndObject)
{
    MaterialOnText one(kPlainShader);
    MaterialOnText two(kPlainShader);
    // Run-time objects count their IDs downwards.
    const bool oneIsLow = one.material->GetInstanceID() < two.material->GetInstanceID();
    // The sort compares instance IDs, so the roles are given out by the real IDs and not by which
    // material was made first.
    Material* low = oneIsLow ? one.material : two.material;
    Material* high = oneIsLow ? two.material : one.material;

    struct Record
    {
        int32_t queue;
        // Negated, so the more negative value is the farther one: -100 lies behind -1.
        float distance;
        int materialIndex;
        bool highMaterial;
        int pass;
        bool first;
    };
    struct Case
    {
        const char* what;
        std::vector<Record> records;
        // Record indices in drawing order.
        std::vector<int> order;
    };
    // Queues 1500 to 2500 ignore distance; outside them an ascending sort of the negated distance
    // draws the farthest first. In the equal-distance case records 0 and 2 are first passes, so
    // both go ahead of record 1, and material index 0 puts record 2 before record 0, which gives
    // {2, 0, 1}.
    const Case cases[] = {
        {"queues ascend whatever the distance",
         {{3000, -1.0F, 0, false, 0, true}, {1000, -1.0F, 0, false, 0, true}, {2000, -50.0F, 0, false, 0, true}},
         {1, 2, 0}},
        {"opaque queue: distance does not count, object index decides",
         {{2000, -1.0F, 0, false, 0, true}, {2000, -100.0F, 0, false, 0, true}},
         {0, 1}},
        {"transparent queue: the farther one first",
         {{3000, -1.0F, 0, false, 0, true}, {3000, -100.0F, 0, false, 0, true}},
         {1, 0}},
        {"transparent at equal distance: first pass, then material index",
         {{3000, -4.0F, 1, false, 0, true}, {3000, -4.0F, 0, false, 1, false}, {3000, -4.0F, 0, false, 0, true}},
         {2, 0, 1}},
        {"queue 2500 is not depth sorted",
         {{2500, -1.0F, 0, false, 0, true}, {2500, -100.0F, 0, false, 0, true}},
         {0, 1}},
        {"queue 1500 is not depth sorted",
         {{1500, -1.0F, 0, false, 0, true}, {1500, -100.0F, 0, false, 0, true}},
         {0, 1}},
        {"queue 2501 is depth sorted", {{2501, -1.0F, 0, false, 0, true}, {2501, -100.0F, 0, false, 0, true}}, {1, 0}},
        {"queue 1499 is depth sorted", {{1499, -1.0F, 0, false, 0, true}, {1499, -100.0F, 0, false, 0, true}}, {1, 0}},
        {"first passes before later passes of every object",
         {{2000, 0, 0, false, 0, true},
          {2000, 0, 0, false, 1, false},
          {2000, 0, 0, false, 0, true},
          {2000, 0, 0, false, 1, false}},
         {0, 2, 1, 3}},
        {"material index before material", {{2000, 0, 1, false, 0, true}, {2000, 0, 0, true, 0, true}}, {1, 0}},
        {"lower material instance ID first", {{2000, 0, 0, true, 0, true}, {2000, 0, 0, false, 0, true}}, {1, 0}},
        {"pass index before object index", {{2000, 0, 0, false, 2, false}, {2000, 0, 0, false, 1, false}}, {1, 0}},
        {"negative orthographic depths: more negative is farther, drawn first",
         {{3000, -2.0F, 0, false, 0, true}, {3000, -9.0F, 0, false, 0, true}, {3000, 3.0F, 0, false, 0, true}},
         {1, 0, 2}},
    };

    RetainedRenderQueue queue;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The sort looks up queue, distance and material in this table by objectIndex, so the
        // table must hold the current case's records before SortRenderPassData runs. It is emptied
        // first because one queue serves all the cases.
        RetainedRenderQueue::HotRecords& hot = queue.GetHotRecordsWriteable();
        hot.clear();
        RetainedRenderQueue::PassRecords passes;
        for (size_t i = 0; i < c.records.size(); i++)
        {
            const Record& r = c.records[i];
            hot.push_back(RenderObjectDataHot{r.highMaterial ? high : low, r.queue, r.materialIndex, r.distance});
            passes.push_back(RenderPassData{static_cast<int>(i),
                                            renderqueue::PackPass(r.pass, renderqueue::kPassKindUnlit, 7, r.first)});
        }
        // Any input order gives the same result.
        for (int variant = 0; variant < 2; variant++)
        {
            // Sorting works in place, so each variant starts from a fresh copy. The hot records do
            // not move, which keeps the object indices valid.
            RetainedRenderQueue::PassRecords sorted = passes;
            if (variant == 1)
                std::reverse(sorted.begin(), sorted.end());
            queue.SortRenderPassData(sorted);
            std::vector<int> order;
            for (const RenderPassData& p : sorted)
                order.push_back(p.objectIndex);
            EXPECT_EQ(c.order, order);
        }
    }
}

TEST(RenderQueueSort, ObjectDepthIsNegatedSquaredDistanceOrViewDepth)
{
    Log log;
    LoggedObject object("a", Vector3f(3.0F, 0.0F, 4.0F), log);
    RetainedRenderQueue queue;
    Matrix4x4f worldToCamera;
    // View space looks along -z, so flipping z turns a point 4 units in front into a view depth of
    // -4.
    worldToCamera.SetScale(Vector3f(1.0F, 1.0F, -1.0F));

    float distance = 0.0F, viewDepth = 0.0F;
    // The squared distance from the origin is 9 + 0 + 16 = 25. It is stored as -25, so that
    // ascending order runs from far to near.
    queue.SetCamera(Vector3f(0, 0, 0), worldToCamera, false);
    queue.EvaluateObjectDepth(object.slot, distance, viewDepth);
    EXPECT_FLOAT_EQ(-25.0F, distance);
    EXPECT_FLOAT_EQ(-4.0F, viewDepth);

    // With the last argument true the view depth also serves as the sort distance, so the sideways
    // offset of 3 no longer counts.
    queue.SetCamera(Vector3f(0, 0, 0), worldToCamera, true);
    queue.EvaluateObjectDepth(object.slot, distance, viewDepth);
    EXPECT_FLOAT_EQ(-4.0F, distance);
    EXPECT_FLOAT_EQ(-4.0F, viewDepth);
}

// ---------------------------------------------------------------------------
// Shader replacement.

TEST(RenderQueueReplacement, TagChoosesTheReplacementSubShader)
{
    MaterialOnText opaque("Shader \"A\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }");
    MaterialOnText other("Shader \"B\" { SubShader { Tags { \"RenderType\" = \"Other\" } Pass { } } }");
    MaterialOnText untagged(kPlainShader);
    // The Opaque subshader comes second, so a tag match yields index 1 and cannot be mistaken for
    // the 0 of the other cases.
    MaterialOnText replacement("Shader \"R\" {"
                               " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } }"
                               " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }");
    Shader* a = opaque.material->GetShader();
    Shader* b = other.material->GetShader();
    Shader* plain = untagged.material->GetShader();
    Shader* r = replacement.material->GetShader();
    ASSERT_EQ(2, r->GetFacetlangShader()->GetSubShaderCount());

    struct Case
    {
        const char* what;
        Shader* shader;
        Shader* replacement;
        const char* tag;
        // Null means that the object has nothing to be drawn with and is left out.
        Shader* result;
        int subShader;
    };
    const Case cases[] = {
        {"no replacement: own shader, chosen subshader", a, nullptr, "RenderType", a, 0},
        {"replacement without tag: its subshader 0", plain, r, "", r, 0},
        {"tag value some replacement subshader carries", a, r, "RenderType", r, 1},
        {"tag value no replacement subshader carries", b, r, "RenderType", nullptr, 0},
        {"object shader without the tag", plain, r, "RenderType", nullptr, 0},
        {"no object shader", nullptr, r, "RenderType", nullptr, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A value that no case expects, so a path that does not write the index fails even where 0
        // is right.
        int subShader = -5;
        EXPECT_EQ(c.result, HandleShaderReplacementAndLOD(c.shader, c.replacement, c.tag, subShader));
        EXPECT_EQ(c.subShader, subShader);
    }
}

// ---------------------------------------------------------------------------
// Building, sorting and drawing over the recording device.

class RenderQueueTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        m_CameraObject = &MakeGameObject("Camera", "Camera");
        camera = m_CameraObject->QueryComponent<Camera>();
        // RenderRetained is given no camera, so the queue works from the current one. This camera
        // is left at the origin, which gives an object at (0,0,5) a distance of -25.
        GetRenderManager().SetCurrentCamera(camera);
    }
    void TearDown() override
    {
        // Cleared while the camera still exists, so that the manager does not keep a pointer to a
        // destroyed one.
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyGameObject(*m_CameraObject);
        RecordedDeviceTest::TearDown();
    }

    void Render(const std::vector<LoggedObject*>& objects, Shader* replacement = nullptr,
                const std::string& tag = std::string())
    {
        // The slots live inside the caller's objects, which must therefore outlast the render.
        std::vector<SceneSlot*> visible;
        for (LoggedObject* object : objects)
            visible.push_back(&object->slot);
        RenderRetained(queue, visible, replacement, tag);
    }

    Camera* camera = nullptr;
    RetainedRenderQueue queue;
    Log log;

private:
    Torvu::GameObject* m_CameraObject = nullptr;
};

TEST_F(RenderQueueTest, PassesFollowLightModesAndRenderOptions)
{
    // No render settings in this environment: no lights reach the object
    // (P = V = 0).
    ASSERT_EQ(nullptr, GetRenderSettings());
    // With P = V = 0 the Pixel and Vertex passes have no kind, and pass 3 is dropped because the
    // option it requires is not on. Passes 1, 2 and 4 remain.
    MaterialOnText lit("Shader \"Modes\" { SubShader {"
                       " Pass { Tags { \"LightMode\" = \"Pixel\" } }"
                       " Pass { Tags { \"LightMode\" = \"VertexOrNone\" } }"
                       " Pass { Tags { \"LightMode\" = \"Always\" \"LightTexCount\" = \"01\" } }"
                       " Pass { Tags { \"LightMode\" = \"None\" \"RequireOptions\" = \"SoftVegetation\" } }"
                       " Pass { Tags { \"LightMode\" = \"None\" } }"
                       " Pass { Tags { \"LightMode\" = \"Vertex\" } } } }");
    LoggedObject object("o", Vector3f(0, 0, 5), log);
    object.Add(lit.material);
    std::vector<BaseRenderer*> current;
    // Recorded during the draw, since GetCurrentRenderer gives null again once the render has
    // ended.
    object.onRender = [&current]() { current.push_back(renderqueue::GetCurrentRenderer()); };
    Render({&object});
    EXPECT_EQ((std::vector<BaseRenderer*>(3, &object)), current);
    EXPECT_EQ(nullptr, renderqueue::GetCurrentRenderer());

    using namespace renderqueue;
    // The first-pass flag goes to pass 1, the first one kept, and not to index 0. The digits of
    // LightTexCount become bits: "01" sets bits 0 and 1, which makes 3, and a pass without the tag
    // gets 7.
    const std::vector<uint32_t> expected = {PackPass(1, kPassKindVertexLit, 7, true),
                                            PackPass(2, kPassKindVertexLit, 3, false),
                                            PackPass(4, kPassKindUnlit, 7, false)};
    std::vector<uint32_t> packed;
    for (const RenderPassData& pass : queue.GetPassRecords())
        packed.push_back(pass.packedPass);
    EXPECT_EQ(expected, packed);
    EXPECT_EQ((Log{"o", "o", "o"}), log);
    EXPECT_EQ(nullptr, renderqueue::g_CurrentSlot);
}

TEST_F(RenderQueueTest, TwoMaterialsMakeTwoObjectRecordsEachWithItsFirstPass)
{
    MaterialOnText twoPass("Shader \"Two\" { SubShader { Pass { } Pass { } } }", 2000);
    MaterialOnText colored(kPlainShader, 2000);
    colored.material->SetColor(Facetlang::FastPropertyName("_Color"), ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F));
    LoggedObject object("o", Vector3f(0, 0, 5), log);
    object.Add(twoPass.material);
    object.Add(nullptr); // draws with the default material
    object.Add(colored.material);
    Render({&object});

    const RetainedRenderQueue::HotRecords& hot = queue.GetHotRecords();
    const RetainedRenderQueue::ColdRecords& cold = queue.GetColdRecords();
    // One record per material, the null entry included, so an objectIndex in a pass record names
    // an object and material pair, not a whole object.
    ASSERT_EQ(3U, hot.size());
    EXPECT_EQ(twoPass.material, hot[0].material);
    EXPECT_EQ(Material::GetDefault(), hot[1].material);
    EXPECT_EQ(colored.material, hot[2].material);
    EXPECT_EQ(2, hot[2].materialIndex);
    EXPECT_FLOAT_EQ(-25.0F, hot[0].distance);
    // Each record has its own light record.
    EXPECT_LT(cold[0].lightRecordOffset, cold[1].lightRecordOffset);
    EXPECT_LT(cold[1].lightRecordOffset, cold[2].lightRecordOffset);
    EXPECT_FLOAT_EQ(0.5F, cold[2].color.g);
    // The shader "Two" declares no colours, so its record holds 1 in their place.
    EXPECT_FLOAT_EQ(1.0F, cold[0].color.g);
    EXPECT_FLOAT_EQ(1.0F, cold[0].specColor.r);
    EXPECT_EQ(&object.slot, cold[0].slot);

    int firstPasses = 0;
    for (const RenderPassData& pass : queue.GetPassRecords())
        firstPasses += renderqueue::IsPackedFirstPass(pass.packedPass) ? 1 : 0;
    // Counted per material and not per object: the single object has three first passes.
    EXPECT_EQ(3, firstPasses);
    // First passes of the three materials (by material index), then the
    // second passes of the two-pass shader and of the default shader.
    EXPECT_EQ((Log{"o", "o.1", "o.2", "o", "o.1"}), log);
}

TEST_F(RenderQueueTest, RenderablesAreDrawnBeforeTheFirstObjectOfTheirQueue)
{
    MaterialOnText geometry(kPlainShader, 2000);
    MaterialOnText overlay(kPlainShader, 4000);
    LoggedObject a("a2000", Vector3f(0, 0, 5), log);
    LoggedObject b("b4000", Vector3f(0, 0, 6), log);
    a.Add(geometry.material);
    b.Add(overlay.material);

    LoggedRenderable renderable(log);
    RenderManager& manager = GetRenderManager();
    // INT_MIN and INT_MAX bracket the objects' queues. No object uses 3000, and 4001 and INT_MAX
    // lie behind the last object, so those two still have to be drawn once the objects are
    // finished.
    for (int q : {INT_MIN, 1000, 2000, 3000, 4000, 4001, INT_MAX})
        manager.AddCameraRenderable(&renderable, q);

    // Passed in reverse, so the order in the log has to come from the queues.
    Render({&b, &a});
    // The manager was given the address of a local, so it must be taken out before the test ends.
    manager.RemoveCameraRenderable(&renderable);

    EXPECT_EQ((Log{"r-2147483648", "r1000", "r2000", "a2000", "r3000", "r4000", "b4000", "r4001", "r2147483647"}), log);
    // By "r3000" the object "a2000" has already been drawn, so a slot left over from it would show
    // up here.
    for (SceneSlot* slot : renderable.slotWhenDrawn)
        EXPECT_EQ(nullptr, slot);
}

TEST_F(RenderQueueTest, EmptyVisibleListStillDrawsRenderablesAndTurnsShadowsOff)
{
    LoggedRenderable renderable(log);
    GetRenderManager().AddCameraRenderable(&renderable, 3000);
    // Turned on first, so that the render has something to switch off even though there is nothing
    // to see.
    Facetlang::keywords::Enable(Facetlang::keywords::Create("SHADOWS_SCREEN"));
    Render({});
    GetRenderManager().RemoveCameraRenderable(&renderable);

    EXPECT_EQ((Log{"r3000"}), log);
    const Facetlang::ShaderKeywordSet& keywords = Facetlang::keywords::GetCurrentKeywords();
    EXPECT_TRUE(keywords.test(Facetlang::keywords::Create("SHADOWS_OFF")));
    EXPECT_FALSE(keywords.test(Facetlang::keywords::Create("SHADOWS_SCREEN")));
}

TEST_F(RenderQueueTest, ReplacementByTagDrawsOnlyObjectsWithAMatchingValue)
{
    MaterialOnText opaque("Shader \"A\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }");
    MaterialOnText untagged(kPlainShader);
    MaterialOnText replacement("Shader \"R\" {"
                               " SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { } }"
                               " SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }");
    LoggedObject tagged("tagged", Vector3f(0, 0, 5), log);
    LoggedObject plain("plain", Vector3f(0, 0, 6), log);
    tagged.Add(opaque.material);
    plain.Add(untagged.material);

    Render({&tagged, &plain}, replacement.material->GetShader(), "RenderType");
    // The plain object is dropped before a record is made for it, not at drawing time.
    ASSERT_EQ(1U, queue.GetColdRecords().size());
    // Shader and subshader come from the replacement, picked by the tag value of the object's own
    // shader.
    EXPECT_EQ(replacement.material->GetShader(), queue.GetColdRecords()[0].shader);
    EXPECT_EQ(1, queue.GetColdRecords()[0].subShaderIndex);
    EXPECT_EQ((Log{"tagged"}), log);
}

TEST_F(RenderQueueTest, ObjectThatLeavesTheSceneWhileDrawingIsSkipped)
{
    MaterialOnText twoPass("Shader \"Two\" { SubShader { Pass { } Pass { } } }");
    LoggedObject first("first", Vector3f(0, 0, 5), log);
    LoggedObject second("second", Vector3f(0, 0, 6), log);
    first.Add(twoPass.material);
    second.Add(twoPass.material);
    // Drawing the first object takes the second out of the scene.
    first.onRender = [&second]() { second.slot.node = nullptr; };
    Render({&first, &second});
    // The sorted order is first, second, first, second. The second object's node is gone after the
    // very first draw, so both of its passes are skipped, while the first object's later pass is
    // still drawn.
    EXPECT_EQ((Log{"first", "first"}), log);
}

TEST_F(RenderQueueTest, FirstPassStateGoesIntoTheGlobalSheet)
{
    // The first shader starts the shader language and its global sheet.
    MaterialOnText colored(kPlainShader);
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    settings->SetAmbientLight(ColorRGBAf(0.2F, 0.4F, 0.6F, 1.0F));
    settings->SetFogColor(ColorRGBAf(0.1F, 0.2F, 0.3F, 1.0F));

    auto color = [sheet](int index) { return *sheet->GetCommonColor(index); };
    HandleFirstPass(true, ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
    EXPECT_FLOAT_EQ(0.4F, color(Facetlang::kCommonMultiAmbient).y);
    // The model ambient is scaled by the colour passed in: blue is 0.6 * 0.5 = 0.3. The ambient
    // checked above reads 0.4, the green of the settings.
    EXPECT_FLOAT_EQ(0.3F, color(Facetlang::kCommonModelAmbient).z);
    EXPECT_FLOAT_EQ(0.2F, color(Facetlang::kCommonAddFog).y);
    EXPECT_FLOAT_EQ(0.3F, color(Facetlang::kCommonMultiplyFog).z);
    EXPECT_FLOAT_EQ(1.0F, sheet->GetFloat(Facetlang::FastPropertyName("_FirstPass")));

    // On a later pass ambient and added fog are zero, so that they count once and not again with
    // every pass. The multiplied fog colour becomes 1, the neutral factor.
    HandleFirstPass(false, ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
    for (int index : {Facetlang::kCommonPPLAmbient, Facetlang::kCommonMultiAmbient, Facetlang::kCommonAddFog,
                      Facetlang::kCommonMultiModelAmbient})
    {
        const Vector4f v = color(index);
        EXPECT_EQ(0.0F, v.x + v.y + v.z + v.w) << index;
    }
    EXPECT_FLOAT_EQ(1.0F, color(Facetlang::kCommonMultiplyFog).x);
    EXPECT_FLOAT_EQ(0.0F, sheet->GetFloat(Facetlang::FastPropertyName("_FirstPass")));

    // Pass 0 of a material is a first pass; its "_Color" scales the ambient.
    colored.material->SetColor(Facetlang::FastPropertyName("_Color"), ColorRGBAf(0.5F, 0.5F, 0.5F, 1.0F));
    // The colour now comes from the material itself: ambient red is 0.2 * 0.5 = 0.1.
    HandlePassSetup(0, *colored.material);
    EXPECT_FLOAT_EQ(0.1F, color(Facetlang::kCommonModelAmbient).x);
    HandlePassSetup(1, *colored.material);
    EXPECT_FLOAT_EQ(0.0F, sheet->GetFloat(Facetlang::FastPropertyName("_FirstPass")));

    // Other tests rely on there being no render settings, and the pointer must not outlast the
    // object.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroyObject(settings);
}

TEST_F(RenderQueueTest, PixelPassDrawsOncePerAcceptedPixelLight)
{
    // Without render settings no lights reach an object, so these are registered before anything
    // is drawn.
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    // Always per-pixel, so they stay pixel lights with the quality level's
    // limit of 0.
    Torvu::GameObject& sunObject = MakeGameObject("Sun", "Light");
    Light& sun = *sunObject.QueryComponent<Light>();
    sun.SetType(Light::kLightDirectional);
    sun.SetRenderMode(Light::kRenderImportant);
    Torvu::GameObject& lampObject = MakeGameObject("Lamp", "Light");
    lampObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 1, 5));
    Light& lamp = *lampObject.QueryComponent<Light>();
    lamp.SetType(Light::kLightPoint);
    lamp.SetRange(10.0F);
    lamp.SetRenderMode(Light::kRenderImportant);
    // The passes below are told apart by texture count, so the test proves nothing unless the sun
    // needs no texture and the lamp at least one.
    ASSERT_EQ(0, sun.GetTextureCount());
    ASSERT_GE(lamp.GetTextureCount(), 1);

    MaterialOnText pixel("Shader \"PixelLit\" { SubShader {"
                         " Pass { Tags { \"LightMode\" = \"Pixel\" \"LightTexCount\" = \"0\" } }"
                         " Pass { Tags { \"LightMode\" = \"Pixel\" \"LightTexCount\" = \"12\" } } } }");
    LoggedObject object("o", Vector3f(0, 0, 5), log);
    object.Add(pixel.material);
    std::vector<std::string> lightsSeen;
    object.onRender = [&]()
    {
        // The light in use is known by address: during the draw the global light sheet is that
        // light's own property sheet.
        Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetLight);
        lightsSeen.push_back(sheet == &sun.GetPropertySheet()    ? "sun"
                             : sheet == &lamp.GetPropertySheet() ? "lamp"
                                                                 : "?");
    };
    Render({&object});

    const SortableLights& lights = queue.GetLightRecord(0);
    EXPECT_EQ(2, lights.pixelLightCount);
    // Two passes times two lights would be four draws. The texture counts leave one light for each
    // pass: the sun for pass 0, which takes lights without textures, and the lamp for pass 1,
    // which takes one or two.
    EXPECT_EQ((std::vector<std::string>{"sun", "lamp"}), lightsSeen);

    DestroyGameObject(lampObject);
    DestroyGameObject(sunObject);
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroyObject(settings);
}

TEST(RenderQueueSort, KeyedSortAgreesWithTheSorterOnRandomRecords)
{
    MaterialOnText one(kPlainShader);
    MaterialOnText two(kPlainShader);
    MaterialOnText three(kPlainShader);
    Material* materials[3] = {one.material, two.material, three.material};
    // Both sides of the depth-sort limits, 1499 and 1500, 2500 and 2501, and the extremes 0 and
    // INT_MAX.
    const int32_t queues[] = {1000, 1499, 1500, 2000, 2500, 2501, 3000, 0, INT_MAX};
    // -0.0 and 0.0 compare equal but differ in their bits, so a key made from the raw bits would
    // tell them apart. -4 is listed twice to make ties more common.
    const float distances[] = {-100.0F, -4.0F, -0.0F, 0.0F, 2.5F, -4.0F};

    RetainedRenderQueue queue;
    // A fixed seed gives the same records on every run of a build, so a failing round can be
    // repeated.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n)
    {
        // Unsigned overflow wraps by definition. The low eight bits are dropped because they
        // repeat soonest in a generator of this kind.
        seed = seed * 1664525U + 1013904223U;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 20; round++)
    {
        RetainedRenderQueue::HotRecords& hot = queue.GetHotRecordsWriteable();
        hot.clear();
        RetainedRenderQueue::PassRecords passes;
        for (int i = 0; i < 200; i++)
        {
            hot.push_back(RenderObjectDataHot{materials[next(3)], queues[next(9)], static_cast<int>(next(3)),
                                              distances[next(6)]});
            // One to three passes per object, so a round sorts between 200 and 600 records.
            for (uint32_t p = 0, count = 1 + next(3); p < count; p++)
                passes.push_back(RenderPassData{
                    i, renderqueue::PackPass(static_cast<int>(next(4)), renderqueue::kPassKindUnlit, 7, next(2) == 0)});
        }
        std::vector<RenderPassData> expected = passes;
        std::sort(expected.begin(), expected.end(), RetainedRenderQueue::RenderObjectSorter(hot));
        queue.SortRenderPassData(passes);
        // Ends the test on a mismatch, because the loop below reads both lists with one index.
        ASSERT_EQ(expected.size(), passes.size());
        const RetainedRenderQueue::RenderObjectSorter sorter(hot);
        for (size_t i = 0; i < passes.size(); i++)
        {
            // Records the sorter calls equal may come in either order.
            EXPECT_FALSE(sorter(expected[i], passes[i]) || sorter(passes[i], expected[i]))
                << "round " << round << " record " << i;
        }
    }
}

TEST_F(RenderQueueTest, RenderingTheSameQueueFromInsideItsRenderIsRefused)
{
    MaterialOnText geometry(kPlainShader, 2000);
    MaterialOnText overlay(kPlainShader, 4000);
    LoggedObject a("a", Vector3f(0, 0, 5), log);
    LoggedObject b("b", Vector3f(0, 0, 6), log);
    a.Add(geometry.material);
    b.Add(overlay.material);
    LogCapture capture;
    // Asks for the same queue while its passes are still being drawn. If it were accepted, it
    // would draw this object again and recurse without end.
    a.onRender = [&]() { Render({&a}); };
    Render({&a, &b});
    // The inner call adds no entry, and the outer render goes on to "b" with its records intact.
    EXPECT_EQ((Log{"a", "b"}), log);
    EXPECT_EQ(1, capture.CountExact("Recursive rendering with the same camera is not possible", kError))
        << capture.Dump();
    // The flag is down again after the outer render, so the refused call has not left the queue
    // locked.
    EXPECT_FALSE(queue.IsRendering());
}
