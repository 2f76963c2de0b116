/*
 * Checks how lights are chosen for one object and how that choice reaches the graphics device. A
 * test places lights through the fixture, wraps a box-shaped object in a TestObject, and lets the
 * settings cull, score, sort and split the lights into a record of per-pixel entries followed by
 * per-vertex entries. Records live in a growable byte block, so they are addressed by offset, and
 * the first tests pin down that block's growth and rewind rules. Weights at the two boundaries are
 * compared with values worked out by hand. The last tests feed hand-built records to the ambient
 * and vertex light setup and read back the property sheet, the recorded GL calls and the device
 * state.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGL.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Camera/LightTestSupport.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

namespace
{
// Directional lights of white colour have a brightness equal to their
// intensity and a score of 1.4 times that.
const float kDirectionalImportance = 1.4F;

// An object as the render queue hands it to light selection: a renderer in a
// layer, its scene node and the slot a camera's cull made for it.
struct TestObject
{
    TestObject(const Vector3f& center, float extent, int layer = 0)
        : renderer(center, extent, layer)
    {
        // The matrix only translates, so the object's local space is world space shifted by the
        // centre. The local box below therefore sits around the origin, while the node's bounds
        // further down are the same box in world space.
        slot.objectMatrix.SetTranslate(center);
        slot.scaledBounds = AABB(Vector3f(0, 0, 0), Vector3f(extent, extent, extent));
        // Slot and node point at each other and at members of this same object. A copied
        // TestObject would still point into its source, so tests build one in place and pass it by
        // reference.
        slot.node = &node;
        slot.flags = 0;
        slot.refCount = 1;
        slot.willRenderObject = 0;
        slot.transformType = 0;
        node.bounds = AABB(center, Vector3f(extent, extent, extent));
        node.slot = &slot;
        node.renderer = &renderer;
        node.layer = layer;
    }

    FakeRenderer renderer; // never joins the scene
    SceneSlot slot;
    RendererNode node;
};

// A record read back from a block by its offset.
const SortableLights& RecordAt(const DumbMemoryBlock& block, size_t offset)
{
    // The reference points into the block's current storage. Any later Allocate that has to grow
    // the block moves the bytes and leaves the reference dangling, so callers finish with it first
    // or look it up again by offset.
    return *block.GetPointer<SortableLights>(offset);
}

// A copy of the parts of a sortable light that the tests compare, independent of the block the
// record lives in.
struct Entry
{
    Light* light;
    int kind;
    float weight;
};

std::vector<Entry> Entries(const SortableLights& record)
{
    std::vector<Entry> result;
    // The entries form one array behind the record, per-pixel ones first, so the sum of both
    // counts covers it. A light that is cross-faded at the pixel boundary appears twice, once in
    // each part.
    const int total = record.pixelLightCount + record.vertexLightCount;
    for (int i = 0; i < total; ++i)
        result.push_back({record.GetLights()[i].light, record.GetLights()[i].kind, record.GetLights()[i].weight});
    return result;
}
} // namespace

// ---------------------------------------------------------------------------
// The growable block

TEST(DumbMemoryBlockTest, GrowsToTwiceTheCapacityOrTwiceTheNeededSize)
{
    // The rule under test: if used + request fits, nothing changes; else if it fits in twice the
    // capacity, the capacity doubles; else it becomes twice the needed size. With 16 bytes and 10
    // used, a request of 10 needs 20 and gives 32, while a request of 30 needs 40 and gives 80.
    struct Case
    {
        size_t capacity;
        size_t used;
        size_t request;
        size_t expectedCapacity;
    };
    const Case cases[] = {
        {16, 10, 6, 16},  // fits exactly: no growth
        {16, 10, 10, 32}, // doubling is enough
        {16, 16, 16, 32}, // needs exactly twice the capacity
        {16, 10, 30, 80}, // doubling is not enough: twice used + n
        {0, 0, 5, 10},    // an empty block grows to twice the request
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.used << " " << c.request);
        DumbMemoryBlock block(c.capacity);
        ASSERT_EQ(c.capacity, block.GetCapacity());
        // The block with no capacity skips this step, so its first real allocation is the one
        // being measured.
        if (c.used > 0)
        {
            uint8_t* start = static_cast<uint8_t*>(block.Allocate(c.used));
            // The pattern gives each of the up to 16 bytes its own non-zero value (1, 8, 15 and so
            // on), so lost, shifted or zeroed bytes show up after the move.
            for (size_t i = 0; i < c.used; ++i)
                start[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        // Must be read before the allocation, since this is the offset at which the new bytes are
        // expected.
        const size_t offset = block.GetUsedSize();
        uint8_t* result = static_cast<uint8_t*>(block.Allocate(c.request));
        EXPECT_EQ(c.expectedCapacity, block.GetCapacity());
        EXPECT_EQ(c.used + c.request, block.GetUsedSize());
        // The new bytes start at the old used size, and what was written
        // before is still at its offset after the move.
        EXPECT_EQ(block.GetData() + offset, result);
        for (size_t i = 0; i < c.used; ++i)
            ASSERT_EQ(static_cast<uint8_t>(i * 7 + 1), block.GetData()[i]) << i;
    }
}

TEST(DumbMemoryBlockTest, RewindKeepsTheCapacityAndIsClampedToIt)
{
    DumbMemoryBlock block(64);
    block.Allocate(40);
    block.SetUsedSize(8);
    EXPECT_EQ(8u, block.GetUsedSize());
    // After rewinding from 40 to 8, the next allocation reuses the bytes from offset 8 on instead
    // of continuing at 40.
    EXPECT_EQ(block.GetData() + 8, block.Allocate(4));
    // Asking for more than the capacity neither grows the block nor fails: the used size stops at
    // 64.
    block.SetUsedSize(1000);
    EXPECT_EQ(64u, block.GetUsedSize());
    block.Reset();
    EXPECT_EQ(0u, block.GetUsedSize());
    EXPECT_EQ(64u, block.GetCapacity());
}

// ---------------------------------------------------------------------------
// Selection

// Light selection over the light fixture, with the device's eight lights.
class LightSelectionTest : public LightTestBase
{
protected:
    void SetUp() override
    {
        LightTestBase::SetUp();
        // The vertex light counts and fold amounts expected below are worked out for exactly eight
        // device lights, so the fixture stops here if the device reports another number.
        ASSERT_EQ(8, RenderSettings::GetDeviceLightCount());
    }

    // A light registered as changed, as the settings see it after an edit.
    Light& MakeLight(int type, const Vector3f& position = Vector3f(0, 0, 0))
    {
        Light& light = LightTestBase::MakeLight(type, position);
        settings->LightHasChanged(light);
        return light;
    }

    // A white directional light; brightness = intensity.
    Light& MakeDirectional(float intensity, int renderMode = Light::kRenderAuto)
    {
        Light& light = MakeLight(Light::kLightDirectional);
        light.SetIntensity(intensity);
        light.SetRenderMode(renderMode);
        return light;
    }

    // The record ClassifyLights makes for `object`.
    const SortableLights& Classify(const TestObject& object, int pixelLimit, bool allowPixel = true)
    {
        // The new record starts where the used bytes end now. The offset is taken before the call
        // because ClassifyLights appends to the block and may move it.
        const size_t offset = output.GetUsedSize();
        settings->ClassifyLights(object.node, pixelLimit, allowPixel, output, scratch);
        return RecordAt(output, offset);
    }

    Vector4f SheetColor(int index) const
    {
        // Reads the default global sheet, which is where SetupAmbient leaves its colours.
        return *Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault)->GetCommonColor(index);
    }

    // Records of successive Classify calls pile up here within one test, one behind the other.
    DumbMemoryBlock output{8192};
    DumbMemoryBlock scratch{8192};
};

TEST_F(LightSelectionTest, CullingByTypeBoundsAndLayerMask)
{
    // Object at the origin, box extent 1, layer 5 unless the case says
    // otherwise; matrices without scale.
    const Quaternionf facingBack(0, 1, 0, 0); // half a turn about Y: +Z becomes -Z
    // Each case creates one light and one object, so the number of lights that pass is either 0 or
    // 1. The directional case with range 1 at distance 1000 shows that neither range nor position
    // matters for that type.
    struct Case
    {
        const char* what;
        int type;
        Vector3f position;
        Quaternionf rotation;
        float range;
        uint32_t cullingMask;
        Vector3f objectCenter;
        bool passes;
    };
    const Quaternionf none;
    const Case cases[] = {
        {"directional far away", Light::kLightDirectional, Vector3f(1000, 0, 0), none, 1, ~0u, Vector3f(0, 0, 0), true},
        {"directional, layer masked out", Light::kLightDirectional, Vector3f(0, 0, 0), none, 1, ~(1u << 5),
         Vector3f(0, 0, 0), false},
        {"point in range", Light::kLightPoint, Vector3f(3, 0, 0), none, 5, ~0u, Vector3f(0, 0, 0), true},
        {"point, other layers only", Light::kLightPoint, Vector3f(3, 0, 0), none, 5, 1u << 4, Vector3f(0, 0, 0), false},
        {"point, boxes apart", Light::kLightPoint, Vector3f(20, 0, 0), none, 5, ~0u, Vector3f(0, 0, 0), false},
        // The light's box overlaps the object's, but the sphere misses the
        // corner (distance sqrt(27) > 5).
        {"point, sphere misses the corner", Light::kLightPoint, Vector3f(4, 4, 4), none, 5, ~0u, Vector3f(0, 0, 0),
         false},
        {"point, sphere touches the moved object", Light::kLightPoint, Vector3f(10, 0, 2.5F), none, 2, ~0u,
         Vector3f(10, 0, 0), true},
        {"spot aimed at the object", Light::kLightSpot, Vector3f(0, 0, -5), none, 10, ~0u, Vector3f(0, 0, 0), true},
        {"spot aimed away", Light::kLightSpot, Vector3f(0, 0, -5), facingBack, 10, ~0u, Vector3f(0, 0, 0), false},
        // 5 ahead the 30 degree cone is about 1.34 wide; the object is at 4.
        {"spot, object beside the cone", Light::kLightSpot, Vector3f(4, 0, -5), none, 10, ~0u, Vector3f(8, 0, 0),
         false},
        {"spot, boxes apart", Light::kLightSpot, Vector3f(0, 0, -50), none, 10, ~0u, Vector3f(0, 0, 0), false},
        {"unknown type", 9, Vector3f(0, 0, 0), none, 10, ~0u, Vector3f(0, 0, 0), false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // An unknown type cannot be asked of the fixture directly here: the light starts as a
        // point light and is switched to type 9 after its other values are set.
        Light& light = MakeLight(c.type == 9 ? Light::kLightPoint : c.type, c.position);
        light.GetGameObject().QueryComponent<Transform>()->SetRotation(c.rotation);
        light.SetRange(c.range);
        light.SetSpotAngle(30);
        light.SetCullingMask(c.cullingMask);
        if (c.type == 9)
            light.SetType(9);
        // MakeLight registered the light before its rotation, range, angle, mask and type were
        // set, so the change has to be announced again.
        settings->LightHasChanged(light);

        TestObject object(c.objectCenter, 1, 5);
        // Starting with no capacity makes the first accepted light grow the block inside
        // CullLights.
        DumbMemoryBlock block(0);
        const int count = settings->CullLights(object.node.bounds, object.slot.scaledBounds, object.slot.objectMatrix,
                                               object.renderer.GetLayerMask(), block);
        EXPECT_EQ(c.passes ? 1 : 0, count);
        // A rejected light must leave no bytes behind, because whoever reads the block takes it as
        // a dense array of count entries.
        EXPECT_EQ(static_cast<size_t>(count) * sizeof(SortableLight), block.GetUsedSize());
        if (count == 1)
        {
            EXPECT_EQ(&light, block.GetPointer<SortableLight>(0)->light);
        }

        // The same object goes through the full classification as well, which has to agree with
        // the direct cull. Per-pixel and per-vertex entries are summed because this test doesn't
        // care where the light ends up.
        const SortableLights& record = Classify(object, 4);
        EXPECT_EQ(c.passes ? 1 : 0, record.pixelLightCount + record.vertexLightCount);
        // Without this the lights of earlier cases would be counted in later ones.
        DestroyAllLights();
    }
}

TEST_F(LightSelectionTest, PointLightSphereIsTestedInObjectSpace)
{
    // World bounds around (10, 0, 0); the light 2.5 above them with range 2
    // reaches the local box only when the object matrix moves it there.
    Light& light = MakeLight(Light::kLightPoint, Vector3f(10, 0, 2.5F));
    light.SetRange(2);
    settings->LightHasChanged(light);
    // The local box spans -1 to 1 around the origin. Through the object matrix the light sits at
    // (0, 0, 2.5) in local space, 1.5 from the box and within its range of 2.
    TestObject object(Vector3f(10, 0, 0), 1);
    DumbMemoryBlock block(64);
    EXPECT_EQ(1,
              settings->CullLights(object.node.bounds, object.slot.scaledBounds, object.slot.objectMatrix, ~0u, block));
    // Same world bounds, but with an identity matrix the light stays at (10, 0, 2.5) in local
    // space, about 9.1 from the nearest point (1, 0, 1). Only the sphere test can tell the two
    // calls apart.
    EXPECT_EQ(0, settings->CullLights(object.node.bounds, object.slot.scaledBounds, Matrix4x4f::identity, ~0u, block));
}

TEST_F(LightSelectionTest, EntriesCarryBrightnessScoreAndRankByClassThenScore)
{
    // The score is the brightness times a factor per type: 1.4 for directional (0.3 gives 0.42), 2
    // for spot (0.59 gives 1.18) and 1 for point lights. The sort class is 0 for always per-pixel,
    // 1 for automatic and 2 for always per-vertex; a render mode outside the known ones counts as
    // automatic.
    struct Case
    {
        const char* what;
        int type;
        int renderMode;
        ColorRGBAf color;
        float expectedBrightness;
        float expectedScore;
        int expectedSortClass;
    };
    // Lit at the object's centre (the origin); lights not attenuated unless
    // noted, point and spot lights at (3, 0, 0) with range 5.
    const Case cases[] = {
        // Directional and spot: luminance weights; point: the channels' mean.
        {"directional red", Light::kLightDirectional, Light::kRenderAuto, ColorRGBAf(1, 0, 0, 1), 0.3F, 0.42F, 1},
        {"spot green", Light::kLightSpot, Light::kRenderAuto, ColorRGBAf(0, 1, 0, 1), 0.59F, 1.18F, 1},
        {"point blue, always per-pixel", Light::kLightPoint, Light::kRenderImportant, ColorRGBAf(0, 0, 1, 1),
         0.33333334F, 0.33333334F, 0},
        // Attenuated at distance 3: 1 / (1 + 25 / 25 * 9) = 0.1.
        {"point white attenuated, always per-vertex", Light::kLightPoint, Light::kRenderNotImportant,
         ColorRGBAf(1, 1, 1, 1), 0.1F, 0.1F, 2},
        {"directional bright, render mode out of range", Light::kLightDirectional, 7, ColorRGBAf(1, 1, 1, 1), 1.0F,
         1.4F, 1},
    };
    std::vector<Light*> lights;
    for (const Case& c : cases)
    {
        Light& light = MakeLight(c.type, Vector3f(3, 0, 0));
        // Point the spot at the origin: half a turn about Y is -Z; a
        // quarter turn about Y takes +Z to -X.
        light.GetGameObject().QueryComponent<Transform>()->SetRotation(Quaternionf(0, -0.70710678F, 0, 0.70710678F));
        light.SetRange(5);
        light.SetColor(c.color);
        // Comparing floats for equality works here because both sides come from the same literal.
        // It singles out the one attenuated case without another column in the table.
        light.SetAttenuate(c.type == Light::kLightPoint && c.expectedBrightness == 0.1F);
        light.SetRenderMode(c.renderMode);
        settings->LightHasChanged(light);
        lights.push_back(&light);
    }

    TestObject object(Vector3f(0, 0, 0), 1);
    DumbMemoryBlock block(0);
    const int count = settings->CullLights(object.node.bounds, object.slot.scaledBounds, object.slot.objectMatrix,
                                           object.renderer.GetLayerMask(), block);
    ASSERT_EQ(5, count);
    const SortableLight* entries = block.GetPointer<SortableLight>(0);
    // The block is sorted, so a case's entry is found by its light pointer and not by its index.
    for (size_t k = 0; k < lights.size(); ++k)
    {
        SCOPED_TRACE(cases[k].what);
        const SortableLight* found = nullptr;
        for (int i = 0; i < count; ++i)
            if (entries[i].light == lights[k])
                found = &entries[i];
        ASSERT_NE(nullptr, found);
        EXPECT_NEAR(cases[k].expectedBrightness, found->weight, 1e-5F);
        EXPECT_NEAR(cases[k].expectedScore, found->score, 1e-5F);
        EXPECT_EQ(cases[k].expectedSortClass, found->sortClass);
    }
    // Always per-pixel first, then automatic by falling score, then always
    // per-vertex.
    const Light* expectedOrder[] = {lights[2], lights[4], lights[1], lights[0], lights[3]};
    // Class outranks score: the always per-pixel light leads with 0.33 although an automatic one
    // scores 1.4. Within the automatic class the order is 1.4, 1.18, 0.42.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(expectedOrder[i], entries[i].light) << i;
}

// A light by intensity and render mode; the expected record lists lights by
// their index in the case.
struct ClassifyCase
{
    const char* what;
    // The lights are white and directional, so a light's score is 1.4 times the number given here.
    std::vector<float> intensities;
    std::vector<int> renderModes; // automatic when missing
    int pixelLimit;
    bool allowPixel;
    // (light index, kind, weight) in record order.
    std::vector<std::vector<float>> expected;
    // Number of leading per-pixel entries, the faded half of a boundary light included.
    int expectedPixelCount;
};

TEST_F(LightSelectionTest, ClassifySplitsAndCrossFadesAtBothBoundaries)
{
    // When more automatic lights compete than the pixel limit allows, the one in the last pixel
    // slot is entered twice. Its per-pixel weight is f = (a - n) / (top - n + 0.001), with a its
    // own score and n that of the next light, and its per-vertex entry gets 1 - f. This way a
    // light changing rank fades over instead of popping.
    const int P = SortableLight::kPixelLight;
    const int V = SortableLight::kVertexLight;
    const int kPixelOnly = Light::kRenderImportant;
    const int kVertexOnly = Light::kRenderNotImportant;
    // For intensities 3, 2 and 1.5 with limit 2, f = (2.8 - 2.1) / (4.2 - 2.1 + 0.001) = 0.33317,
    // leaving 0.66683 for the vertex entry. If no automatic light stands before the boundary, top
    // is a + n: intensities 2 and 1 with limit 1 give 1.4 / 2.801 = 0.49982. A following light
    // that is always per-vertex takes no part in the fade, so the boundary light keeps weight 1.
    const ClassifyCase cases[] = {
        {"under the limit: pixel lights, always per-vertex ones per vertex",
         {1, 3, 2},
         {kVertexOnly, kPixelOnly, 0},
         4,
         true,
         {{1, P, 1}, {2, P, 1}, {0, V, 1}},
         2},
        // Scores p = 4.2, a = 2.8, n = 2.1: n >= p - a, so top = p and
        // f = 0.7 / 2.101.
        {"pixel boundary, previous automatic, no interpolation",
         {3, 2, 1.5F},
         {},
         2,
         true,
         {{0, P, 1}, {1, P, 0.3331747F}, {1, V, 0.6668253F}, {2, V, 1}},
         2},
        // p = 7, a = 4.2, n = 1.4: t = 1.4 / 2.801, top = 5.6 (1 - t) + 7 t.
        {"pixel boundary, previous automatic, interpolated top",
         {5, 3, 1},
         {},
         2,
         true,
         {{0, P, 1}, {1, P, 0.5713411F}, {1, V, 0.4286589F}, {2, V, 1}},
         2},
        // The previous light is always per-pixel: top = a + n.
        {"pixel boundary after an always per-pixel light",
         {5, 3, 1},
         {kPixelOnly},
         2,
         true,
         {{0, P, 1}, {1, P, 0.6665080F}, {1, V, 0.3334920F}, {2, V, 1}},
         2},
        {"pixel boundary at the first light",
         {2, 1},
         {},
         1,
         true,
         {{0, P, 0.4998215F}, {0, V, 0.5001785F}, {1, V, 1}},
         1},
        {"pixel boundary before an always per-vertex light",
         {2, 1},
         {0, kVertexOnly},
         1,
         true,
         {{0, P, 1}, {1, V, 1}},
         1},
        {"limit 0: always per-pixel lights stay, the rest per vertex",
         {1, 2, 3},
         {kPixelOnly, 0, kPixelOnly},
         0,
         true,
         {{2, P, 1}, {0, P, 1}, {1, V, 1}},
         2},
        {"no pixel lights allowed: always per-pixel lights per vertex too",
         {1, 2, 3},
         {kPixelOnly, 0, kPixelOnly},
         3,
         false,
         {{2, V, 1}, {0, V, 1}, {1, V, 1}},
         0},
    };
    for (const ClassifyCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<Light*> lights;
        for (size_t i = 0; i < c.intensities.size(); ++i)
            lights.push_back(&MakeDirectional(c.intensities[i], i < c.renderModes.size() ? c.renderModes[i] : 0));
        TestObject object(Vector3f(0, 0, 0), 1);
        const SortableLights& record = Classify(object, c.pixelLimit, c.allowPixel);
        EXPECT_EQ(c.expectedPixelCount, record.pixelLightCount);
        const std::vector<Entry> entries = Entries(record);
        ASSERT_EQ(c.expected.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE(i);
            // The expected light index is stored as a float beside the weight, hence the cast; the
            // small whole numbers survive it exactly.
            EXPECT_EQ(lights[static_cast<size_t>(c.expected[i][0])], entries[i].light);
            EXPECT_EQ(static_cast<int>(c.expected[i][1]), entries[i].kind);
            EXPECT_NEAR(c.expected[i][2], entries[i].weight, 2e-5F);
        }
        // None of the cases fills the eight vertex slots, so no light may spill into the object's
        // ambient share.
        ExpectVector(Vector4f(0, 0, 0, 0),
                     Vector4f(record.objectLight.r, record.objectLight.g, record.objectLight.b, record.objectLight.a),
                     "nothing folded");
        DestroyAllLights();
    }
}

TEST_F(LightSelectionTest, ThreeEqualPointLightsWithOnePixelSlot)
{
    // Different positions at the same distance of 2 from the object's centre give three equal
    // scores without stacking the lights on one spot.
    for (const Vector3f& position : {Vector3f(2, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 2)})
        MakeLight(Light::kLightPoint, position);
    TestObject object(Vector3f(0, 0, 0), 0.5F);
    const SortableLights& record = Classify(object, 1);
    // With equal scores a - n is 0, so the boundary light's per-pixel weight is 0 and its vertex
    // weight 1. The zero-weight entry still occupies its pixel slot, which makes four entries for
    // three lights.
    ASSERT_EQ(1, record.pixelLightCount);
    ASSERT_EQ(3, record.vertexLightCount);
    const std::vector<Entry> entries = Entries(record);
    // Whichever came first is faded out of its pixel slot entirely and lit
    // per vertex instead.
    EXPECT_EQ(SortableLight::kPixelLight, entries[0].kind);
    EXPECT_FLOAT_EQ(0.0F, entries[0].weight);
    EXPECT_EQ(entries[0].light, entries[1].light);
    for (int i = 1; i < 4; ++i)
    {
        EXPECT_EQ(SortableLight::kVertexLight, entries[i].kind);
        EXPECT_FLOAT_EQ(1.0F, entries[i].weight);
    }
    // The order among equal scores is left open, so the test only asks for three different lights
    // in the vertex part.
    EXPECT_NE(entries[1].light, entries[2].light);
    EXPECT_NE(entries[2].light, entries[3].light);
    EXPECT_NE(entries[1].light, entries[3].light);
}

TEST_F(LightSelectionTest, TenEqualDirectionalLightsFoldThreeIntoTheAmbient)
{
    for (int i = 0; i < 10; ++i)
        MakeDirectional(1);
    TestObject object(Vector3f(0, 0, 0), 1);
    const SortableLights& record = Classify(object, 0);
    EXPECT_EQ(0, record.pixelLightCount);
    ASSERT_EQ(8, record.vertexLightCount);
    const std::vector<Entry> entries = Entries(record);
    for (int i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(1.0F, entries[i].weight) << i;
    // The vertex boundary fades like the pixel one. The eighth light scores the same as the ninth
    // and so keeps nothing of its own weight; its whole share goes to the object light.
    EXPECT_FLOAT_EQ(0.0F, entries[7].weight);
    // The eighth, ninth and tenth at full weight: three white lights.
    ExpectVector(Vector4f(3, 3, 3, 3),
                 Vector4f(record.objectLight.r, record.objectLight.g, record.objectLight.b, record.objectLight.a),
                 "object light");

    // A quarter of the object light is added to the scene ambient: 0.2 + 3 / 4 = 0.95 per channel,
    // and 1 + 3 / 4 = 1.75 for alpha.
    settings->SetupAmbient(object.node, record, ColorRGBAf(1, 1, 1, 1));
    ExpectVector(Vector4f(0.95F, 0.95F, 0.95F, 1.75F), SheetColor(Facetlang::kCommonSceneAmbient), "_SceneAmbient");
}

TEST_F(LightSelectionTest, VertexAmbientBoundaryFadesByItsNeighbours)
{
    // Nine automatic lights, intensities 4.5 down to 0.5: the eighth (1.0)
    // sits in the last vertex slot between 1.5 and 0.5.
    for (int k = 9; k >= 1; --k)
        MakeDirectional(0.5F * k);
    TestObject object(Vector3f(0, 0, 0), 1);
    const SortableLights& record = Classify(object, 0);
    ASSERT_EQ(8, record.vertexLightCount);
    // Scores around the boundary are 2.1, 1.4 and 0.7, so the fade is about 0.4996. Here 1.4 + 0.7
    // equals the previous score 2.1, so either way of choosing the top gives the same result.
    const float fade = (1.4F - 0.7F) / (2.1F - 0.7F + 0.001F);
    EXPECT_NEAR(fade, record.GetLights()[7].weight, 1e-4F);
    // Identifies the boundary light by its intensity, which is unique among the nine.
    EXPECT_NEAR(1.0F, record.GetLights()[7].light->GetIntensity(), 1e-6F);
    // The boundary light's remainder and the ninth light.
    const float folded = 1.0F * (1.0F - fade) + 0.5F;
    ExpectVector(Vector4f(folded, folded, folded, folded),
                 Vector4f(record.objectLight.r, record.objectLight.g, record.objectLight.b, record.objectLight.a),
                 "object light");
}

TEST_F(LightSelectionTest, WithoutPixelLightsTheVertexListIsCappedAtTheDeviceLights)
{
    // Two always per-pixel lights and eight automatic ones.
    for (int i = 0; i < 2; ++i)
        MakeDirectional(2, Light::kRenderImportant);
    for (int i = 0; i < 8; ++i)
        MakeDirectional(1);
    TestObject object(Vector3f(0, 0, 0), 1);

    // The two always per-pixel lights stay out of the vertex part even with limit 0, so the eight
    // automatic ones fill it exactly and the record holds ten entries.
    const SortableLights& allowed = Classify(object, 0, true);
    EXPECT_EQ(2, allowed.pixelLightCount);
    EXPECT_EQ(8, allowed.vertexLightCount);

    // Now the ten lights compete for eight vertex slots, and the limit of 4 has no effect. The
    // earlier record isn't read after this call, which may move the block.
    const SortableLights& notAllowed = Classify(object, 4, false);
    EXPECT_EQ(0, notAllowed.pixelLightCount);
    EXPECT_EQ(8, notAllowed.vertexLightCount);
    for (const Entry& entry : Entries(notAllowed))
        EXPECT_EQ(SortableLight::kVertexLight, entry.kind);
    // The always per-pixel lights lose their kind but keep their rank at the head of the list, so
    // they are not the ones folded away.
    EXPECT_EQ(2.0F, notAllowed.GetLights()[0].light->GetIntensity());
    EXPECT_EQ(2.0F, notAllowed.GetLights()[1].light->GetIntensity());
}

TEST_F(LightSelectionTest, RecordsStayReadableByOffsetAcrossGrowthAndScratchIsRewound)
{
    for (int k = 1; k <= 12; ++k)
        MakeDirectional(0.5F * k);
    TestObject object(Vector3f(0, 0, 0), 1);

    // The reference: generous blocks.
    settings->ClassifyLights(object.node, 2, true, output, scratch);
    const std::vector<Entry> reference = Entries(RecordAt(output, 0));
    // Two per-pixel entries plus eight per-vertex ones. The second strongest light counts in both
    // parts, as it sits on the pixel boundary.
    ASSERT_EQ(10u, reference.size());

    // Tiny blocks grow while records are written; scratch holds bytes of
    // someone else below its used size.
    DumbMemoryBlock smallOutput(16);
    DumbMemoryBlock smallScratch(8);
    // The scratch block is filled to its last byte, so classification has to grow it and carry the
    // foreign bytes along.
    std::memset(smallScratch.Allocate(8), 0xAB, 8);
    std::vector<size_t> offsets;
    for (int i = 0; i < 5; ++i)
    {
        // Offsets are kept instead of pointers, since each following record may move the ones
        // before it.
        offsets.push_back(smallOutput.GetUsedSize());
        settings->ClassifyLights(object.node, 2, true, smallOutput, smallScratch);
        // ClassifyLights returns the scratch block to the used size it found, not to zero;
        // resetting it would give away the bytes of the code that allocated before.
        EXPECT_EQ(8u, smallScratch.GetUsedSize());
    }
    EXPECT_GT(smallOutput.GetCapacity(), 16u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(0xAB, smallScratch.GetData()[i]);
    for (size_t offset : offsets)
    {
        const std::vector<Entry> entries = Entries(RecordAt(smallOutput, offset));
        ASSERT_EQ(reference.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(reference[i].light, entries[i].light);
            EXPECT_EQ(reference[i].kind, entries[i].kind);
            // Exact comparison is fine here: the same lights and object run through the same
            // arithmetic, so block sizes must not change a single weight.
            EXPECT_EQ(reference[i].weight, entries[i].weight);
        }
    }
}

TEST_F(LightSelectionTest, PixelLightLimitComesFromTheCurrentQualityLevel)
{
    // Without a registered manager the limit is 0 instead of an error.
    EXPECT_EQ(0, RenderSettings::GetPixelLightCount()) << "no quality settings";

    QualitySettings* quality = static_cast<QualitySettings*>(Object::Produce(ClassID(QualitySettings)));
    quality->Reset();
    SetManagerPtrInContext(ManagerContext::kQualitySettings, quality);
    EXPECT_EQ(QualitySettings::kGood, quality->GetCurrentIndex());
    EXPECT_EQ(2, RenderSettings::GetPixelLightCount());
    // Changes the level that is current, so the limit read next follows at once.
    quality->SetPixelLightCount(1);
    EXPECT_EQ(1, RenderSettings::GetPixelLightCount());

    // The lights are made in rising order, so the single pixel slot only goes to intensity 3 if
    // they are sorted.
    for (int k = 1; k <= 3; ++k)
        MakeDirectional(static_cast<float>(k));
    TestObject object(Vector3f(0, 0, 0), 1);
    const SortableLights& record = Classify(object, RenderSettings::GetPixelLightCount());
    EXPECT_EQ(1, record.pixelLightCount);
    EXPECT_EQ(3.0F, record.GetLights()[0].light->GetIntensity());

    // The context must drop the pointer before the object goes, or later lookups would reach a
    // destroyed manager.
    SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
    DestroyObject(quality);
}

TEST_F(LightSelectionTest, AmbientCombinesSceneAmbientObjectLightAndMainColour)
{
    DumbMemoryBlock block(64);
    // The record is built by hand with an object light of known value and no lights. The pointer
    // stays valid because nothing more is allocated from this block.
    SortableLights* record = new (block.Allocate(sizeof(SortableLights))) SortableLights();
    record->objectLight = ColorRGBAf(0.4F, 0.8F, 0.0F, 1.0F);
    record->pixelLightCount = 0;
    record->vertexLightCount = 0;
    TestObject object(Vector3f(0, 0, 0), 1);

    // S = 0.2 grey (alpha 1) + O / 4 = (0.3, 0.4, 0.2, 1.25); M below.
    settings->SetupAmbient(object.node, *record, ColorRGBAf(0.5F, 1.0F, 2.0F, 0.5F));
    // Per channel: 0.2 + 0.4 / 4 = 0.3, 0.2 + 0.8 / 4 = 0.4, 0.2 + 0 = 0.2, and alpha 1 + 1 / 4 =
    // 1.25. The next colour is this one times the main colour, for example 0.2 * 2 = 0.4 in blue
    // and 1.25 * 0.5 = 0.625 in alpha.
    ExpectVector(Vector4f(0.3F, 0.4F, 0.2F, 1.25F), SheetColor(Facetlang::kCommonSceneAmbient), "_SceneAmbient");
    ExpectVector(Vector4f(0.15F, 0.4F, 0.4F, 0.625F), SheetColor(Facetlang::kCommonMultiModelAmbient),
                 "_MultiModelAmbient");
    // Half of the multiplied colour in red, green and blue, as 0.15 / 2 = 0.075, while alpha is
    // the main colour's own 0.5 and not half of 0.625.
    ExpectVector(Vector4f(0.075F, 0.2F, 0.2F, 0.5F), SheetColor(Facetlang::kCommonPPLAmbient), "_PPLAmbient");
    ExpectVector(Vector4f(0.075F, 0.2F, 0.2F, 0.5F), SheetColor(Facetlang::kCommonModelAmbient), "_ModelAmbient");
    // The fixed-function ambient is half the scene ambient in all four channels, without the main
    // colour: 0.3 / 2 = 0.15 up to 1.25 / 2 = 0.625.
    EXPECT_EQ(1, gl.Count(GLCall("glLightModelfv", GL_LIGHT_MODEL_AMBIENT, GLFloats{0.15F, 0.2F, 0.1F, 0.625F})))
        << gl.Dump();
}

TEST_F(LightSelectionTest, VertexLightsReachTheDeviceAndTheRestAreDisabled)
{
    // Ten always per-vertex lights with distinct colours: more than the
    // device has.
    std::vector<Light*> lights;
    for (int i = 0; i < 10; ++i)
    {
        Light& light = MakeDirectional(1, Light::kRenderNotImportant);
        light.SetColor(ColorRGBAf(0.05F * (i + 1), 0, 0, 1));
        lights.push_back(&light);
    }
    DumbMemoryBlock block(0);
    // The counts are written through this pointer before the entries are allocated, because
    // growing the block moves the record. Later accesses fetch it again by offset.
    SortableLights* many = new (block.Allocate(sizeof(SortableLights))) SortableLights();
    many->pixelLightCount = 1;
    many->vertexLightCount = 9;
    for (int i = 0; i < 10; ++i)
    {
        // Entry 0 belongs to the per-pixel part, so the vertex lights begin at light 1.
        SortableLight entry = {lights[i], SortableLight::kSortAlwaysVertex,
                               i == 0 ? SortableLight::kPixelLight : SortableLight::kVertexLight, 1.0F, 1.0F};
        new (block.Allocate(sizeof(SortableLight))) SortableLight(entry);
    }
    // Entry 2 is vertex entry 1 and ends up in device light 1. Its colour there is 0.05 * 3 * 0.5
    // = 0.075 with alpha 0.5, so the weight scales alpha too.
    block.GetPointer<SortableLight>(sizeof(SortableLights))[2].weight = 0.5F;

    // The record holds nine vertex entries; the ninth has no device light left and is dropped. The
    // main colour of 9 does not appear in the diffuse values expected below.
    RenderSettings::SetupVertexLights(*block.GetPointer<SortableLights>(0), ColorRGBAf(9, 9, 9, 9));
    // Vertex entry j (light j + 1) in device light j, at its weight; only
    // the device's eight.
    for (int j = 0; j < 8; ++j)
    {
        SCOPED_TRACE(j);
        const float weight = j == 1 ? 0.5F : 1.0F;
        EXPECT_EQ(1, gl.Count(GLCall("glLightfv", GL_LIGHT0 + j, GL_DIFFUSE,
                                     GLFloats{0.05F * (j + 2) * weight, 0, 0, weight})))
            << gl.Dump();
        EXPECT_EQ(1, device->GetState().lights[j].enabled);
        // The tag ties the device light to the scene light that was loaded into it.
        EXPECT_EQ(lights[j + 1]->GetInstanceID(), device->GetLightTag(j).identity);
    }

    // Two vertex lights: device lights 2 to 7 are switched off.
    SortableLights* two = block.GetPointer<SortableLights>(0);
    // The same entries are reused with new counts. Entry 0 still carries the per-pixel kind but
    // now reaches device light 0, so the counts and not the kinds decide which entries are vertex
    // lights.
    two->pixelLightCount = 0;
    two->vertexLightCount = 2;
    // Forgets the calls of the first setup, so the glDisable counts below belong to the second one
    // alone.
    gl.Clear();
    RenderSettings::SetupVertexLights(*two, ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(1, device->GetState().lights[0].enabled);
    EXPECT_EQ(lights[0]->GetInstanceID(), device->GetLightTag(0).identity);
    EXPECT_EQ(1, device->GetState().lights[1].enabled);
    for (int j = 2; j < 8; ++j)
    {
        EXPECT_EQ(0, device->GetState().lights[j].enabled) << j;
        // Device lights 2 to 7 were on after the first setup, so each needs exactly one real call
        // to switch it off.
        EXPECT_EQ(1, gl.Count(GLCall("glDisable", GL_LIGHT0 + j))) << gl.Dump();
    }

    // Also switches off the two device lights that the last setup left on.
    RenderSettings::ClearLights();
    for (int j = 0; j < 8; ++j)
        EXPECT_EQ(0, device->GetState().lights[j].enabled) << j;
}
