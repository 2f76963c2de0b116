#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraEffects.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Effects/EffectsForCamera.h"
#include "Runtime/Effects/Flare.h"
#include "Runtime/Effects/FlareLayer.h"
#include "Runtime/Effects/FlareManager.h"
#include "Runtime/Effects/LensFlare.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/Effects/DrawnVertexCapture.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// Declared outside the unnamed namespace below, since inside it they would name different
// functions with internal linkage.
void ForceIncludeClass_Flare();
void ForceIncludeClass_FlareLayer();
void ForceIncludeClass_LensFlare();

namespace
{
typedef Flare::FlareElement Element;

// Links the classes in before the environment builds the class registry.
const bool gFlareClassesLinked =
    (ForceIncludeClass_Flare(), ForceIncludeClass_FlareLayer(), ForceIncludeClass_LensFlare(), true);

const ColorRGBAf kWhite(1.0F, 1.0F, 1.0F, 1.0F);

// Instance IDs for objects read from files, clear of the ones made here.
int NextInstanceID()
{
    // Steps before returning, so the first ID handed out is 700002 and no ID comes twice in one
    // run.
    static int next = 700000;
    next += 2;
    return next;
}

// Used where the vertices come in fours: vertices 4n to 4n + 3 of a draw are the corners of its
// quad n.
typedef DrawnVertices DrawnQuads;

// --- The occlusion seam, with the rays it was asked about.

struct RayQuery
{
    // The arguments of one occlusion question, kept as they came in so that a test can check
    // origin, direction, reach and layer mask afterwards.
    Ray ray;
    float distance;
    uint32_t mask;
};
// Questions and answer sit at namespace scope beside the one recorder object. They outlast a test,
// which is why SetUp resets both.
std::vector<RayQuery> gRays;
bool gRayHits = false;

// Answers each occlusion question with the same preset value. It takes effect only while a
// ScopedService holds it, so tests that don't install it leave gRays empty.
class RecordingOcclusion : public FlareOcclusion
{
public:
    bool RaycastTest(const Ray& ray, float distance, uint32_t mask) override
    {
        gRays.push_back({ray, distance, mask});
        return gRayHits;
    }
};
RecordingOcclusion gRecordingOcclusion;

// Compares by component, because the expected positions come from decimal fractions that floats
// hold only roughly.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, const char* what, float tolerance = 1e-5F)
{
    // The failing line reported would be one in this helper, the same for all callers. The trace
    // adds which vertex or corner was being compared.
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

void ExpectNear(const Vector2f& expected, const Vector2f& actual, const char* what, float tolerance = 1e-6F)
{
    SCOPED_TRACE(what);
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
}

// A recording device with its vertex arrays captured, render settings (fog
// off), a time manager, and a camera at the origin looking along +z that is
// the current camera, with a visibility list. Entries, objects and the
// camera's list are gone after each test.
class FlareTest : public RecordedDeviceTest
{
protected:
    // The order matters: the base sets up the recorded device first, because Install copies the GL
    // table in force at that moment and passes calls on to it. The managers must be in the context
    // before the camera draws anything.
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Facetlang::InitFacetlang();
        capture.Install();
        gRays.clear();
        gRayHits = false;

        settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
        // An object fresh from Produce is given its defaults by Reset before the context hands it
        // to other code.
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        SetManagerPtrInContext(ManagerContext::kTimeManager, time);
        // A fixed starting time. Tests only add to it, mostly in steps such as 0.125 that a float
        // holds exactly, so visibilities can be compared with plain equality.
        time->SetTime(1.0);

        // Kept apart from gameObjects because TearDown needs the camera alive until it has been
        // taken out of both the flare manager and the render manager.
        cameraObject = &MakeGameObject("camera", "Camera");
        camera = cameraObject->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(camera);
        manager().AddCamera(*camera);
    }

    // Undoes SetUp from the dependents inwards: components first, then entries, the camera, the
    // assets, and last the managers. Each manager pointer is cleared before its object is
    // destroyed, so the context does not point at a dead one.
    void TearDown() override
    {
        // Goes first, as components such as LensFlare delete their own entries when they are
        // destroyed. What the loop below finds was added by hand.
        for (Torvu::GameObject* gameObject : gameObjects)
            DestroyGameObject(*gameObject);
        // DeleteFlare changes the list that GetEntries returns, so the handles are copied out
        // before the first one is deleted.
        std::vector<int> handles;
        for (const FlareManager::FlareEntry& entry : manager().GetEntries())
            handles.push_back(entry.handle);
        for (int handle : handles)
            manager().DeleteFlare(handle);
        // A test may already have dropped this camera, or a FlareLayer may drop it once more when
        // its object goes. Removing an unlisted camera changes nothing.
        manager().RemoveCamera(*camera);
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyGameObject(*cameraObject);
        for (Object* object : objects)
            DestroyObject(object);
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(time);
        SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
        DestroyObject(settings);
        RecordedDeviceTest::TearDown();
    }

    static FlareManager& manager() { return FlareManager::Get(); }

    // Reset leaves one default element, which SetElements then replaces, so MakeFlare({}) really
    // has none. The fixture owns the flare and destroys it in TearDown; the reference holds until
    // then.
    Flare& MakeFlare(const std::vector<Element>& elements, Texture* texture = nullptr)
    {
        Flare* flare = static_cast<Flare*>(Object::Produce(ClassID(Flare)));
        flare->Reset();
        flare->SetElements(elements);
        flare->SetTexture(texture);
        objects.push_back(flare);
        return *flare;
    }

    // Owned by the fixture like the flares. Width and height matter to the tests that check the
    // half-texel inset.
    Texture2D& MakeTexture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
        objects.push_back(texture);
        return *texture;
    }

    // Registers in two steps, as the manager does it: AddFlare gives a handle for a blank entry,
    // UpdateFlare fills it in. The default mask 1u is layer 0. For a directional entry, position
    // holds the direction the light shines in, not a place.
    int AddEntry(Flare* flare, const Vector3f& position, bool directional = false, float brightness = 1.0F,
                 uint32_t layers = 1u, const ColorRGBAf& color = kWhite)
    {
        const int handle = manager().AddFlare();
        manager().UpdateFlare(handle, flare, position, directional, brightness, layers, color);
        return handle;
    }

    // Moves game time on by dt and draws the current camera's flares.
    void Frame(double dt)
    {
        // Time has to move before the draw, since RenderFlares steps the visibilities by the time
        // passed. A dt of 0.125 adds 0.375 to a clear source, and a dt of 1.0 takes it from 0 to 1
        // at once.
        time->SetTime(time->GetCurTime() + dt);
        manager().RenderFlares(nullptr, std::string());
    }

    // Returns a copy, in entry order, that later frames don't change. An unregistered camera and
    // one without entries both give an empty list, so tests that must tell them apart ask the
    // manager for the pointer.
    std::vector<float> Visibilities() const
    {
        const FlareManager::Visibilities* values = manager().GetVisibilities(*camera);
        return values != nullptr ? *values : std::vector<float>();
    }

    DrawnVertexCapture capture;
    RenderSettings* settings = nullptr;
    TimeManager* time = nullptr;
    Torvu::GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    // Game objects to destroy in TearDown. A test that destroys its own must not list it here, or
    // it would be destroyed twice.
    std::vector<Torvu::GameObject*> gameObjects;
    std::vector<Object*> objects;
};
} // namespace

// ---------------------------------------------------------------------------
// Image cells

TEST_F(FlareTest, ImageCellsFollowTheLayout)
{
    // An image index in a given layout, and the two texture-space corners its cell should have.
    struct Case
    {
        int layout;
        int index;
        Vector2f low, high;
    };
    // In layouts 0 and 1 image 0 fills the full width up to t 0.5. Layout 0 then has rows of two
    // cells, 0.5 by 0.25: image 4 is column 1 of the second row, so it starts at (0.5, 0.75).
    // Layout 1 has two such cells stacked on the left, then pairs of 0.25 by 0.125 on the right:
    // image 10 is the eighth of those, column 1 of row 3, at (0.75, 0.5 + 3 x 0.125). Layout 3 is
    // a plain 2 x 2 grid.
    const Case cases[] = {
        {0, 0, {0, 0}, {1, 0.5F}},
        {0, 1, {0, 0.5F}, {0.5F, 0.75F}},
        {0, 2, {0.5F, 0.5F}, {1, 0.75F}},
        {0, 4, {0.5F, 0.75F}, {1, 1}},
        {0, 5, {0, 1}, {0.5F, 1.25F}}, // past the cells: the rows go on
        {1, 0, {0, 0}, {1, 0.5F}},
        {1, 1, {0, 0.5F}, {0.5F, 0.75F}},
        {1, 2, {0, 0.75F}, {0.5F, 1}},
        {1, 3, {0.5F, 0.5F}, {0.75F, 0.625F}},
        {1, 4, {0.75F, 0.5F}, {1, 0.625F}},
        {1, 10, {0.75F, 0.875F}, {1, 1}},
        {3, 0, {0, 0}, {0.5F, 0.5F}},
        {3, 1, {0.5F, 0}, {1, 0.5F}},
        {3, 2, {0, 0.5F}, {0.5F, 1}},
        {3, 3, {0.5F, 0.5F}, {1, 1}},
        {2, 3, {0, 3}, {1, 4}},
    };
    Flare& flare = MakeFlare({});
    // Never drawn: no inset yet, which reads as -1.
    flare.Render(Vector3f(0, 0, -1), 1, kWhite);
    // Rendering works out the inset even with no elements to draw, and without a texture it comes
    // to zero. The table can therefore list the bare cell corners.
    ASSERT_EQ(Vector2f(0, 0), flare.GetHalfTexelInset());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "layout " << c.layout << " image " << c.index);
        flare.SetTextureLayout(c.layout);
        Vector2f low, high;
        flare.GetUVCoords(c.index, low, high);
        ExpectNear(c.low, low, "low");
        ExpectNear(c.high, high, "high");
    }
}

TEST_F(FlareTest, TheFirstDrawInsetsEveryCellByHalfATexel)
{
    // Half a texel of a 4 x 8 texture is 0.5 / 4 = 0.125 across and 0.5 / 8 = 0.0625 down. Image 3
    // of layout 3 spans (0.5, 0.5) to (1, 1), so with the inset it runs from (0.625, 0.5625) to
    // (0.875, 0.9375).
    Flare& flare = MakeFlare({}, &MakeTexture(4, 8));
    flare.SetTextureLayout(3);
    // The value -1 marks an inset not yet computed; choosing a layout does not compute it.
    EXPECT_EQ(-1.0F, flare.GetHalfTexelInset().x);
    flare.Render(Vector3f(0, 0, -1), 1, kWhite);
    ExpectNear(Vector2f(0.125F, 0.0625F), flare.GetHalfTexelInset(), "inset");
    Vector2f low, high;
    flare.GetUVCoords(3, low, high);
    ExpectNear(Vector2f(0.625F, 0.5625F), low, "low");
    ExpectNear(Vector2f(0.875F, 0.9375F), high, "high");

    // A load computes it again at the next draw.
    flare.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(-1.0F, flare.GetHalfTexelInset().x);
}

// ---------------------------------------------------------------------------
// Drawn quads

TEST_F(FlareTest, ElementsAreCentredAlongTheLineThroughTheScreenCentre)
{
    // Camera space p = (1, 2, -10); size 0.5 without zoom gives h = -0.05.
    const Vector3f source(1, 2, 10);
    // An element's position along the line, and the camera-space centre its quad should get.
    struct Case
    {
        float position;
        float cx, cy;
    };
    // The centre is the source's x and y times (1 - position), at unchanged depth: 0 sits on the
    // source, 1 on the screen centre, 2 mirrors it to (-1, -2), and 0.5 lies halfway at (0.5, 1).
    const Case cases[] = {{0, 1, 2}, {1, 0, 0}, {2, -1, -2}, {0.5F, 0.5F, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        Element element;
        element.m_Position = c.position;
        // Zoom would scale the quad by the brightness. Without it the half size is 0.5 x -10 / 100
        // = -0.05, whatever the visibility.
        element.m_Zoom = false;
        element.m_Color = kWhite;
        Flare& flare = MakeFlare({element});
        const int handle = AddEntry(&flare, source);
        capture.draws.clear();
        // One second is enough to bring the new entry from visibility 0 to full.
        Frame(1.0);
        ASSERT_EQ(1u, capture.draws.size());
        const DrawnQuads& quad = capture.draws[0];
        ASSERT_EQ(4u, quad.size());
        // Depth is negative in camera space, which makes h negative too. Vertex 0 is the centre
        // minus h and so lands on the positive side; the others follow round the quad.
        ExpectNear(Vector3f(c.cx + 0.05F, c.cy + 0.05F, -10), quad[0].position, "vertex 0");
        ExpectNear(Vector3f(c.cx - 0.05F, c.cy + 0.05F, -10), quad[1].position, "vertex 1");
        ExpectNear(Vector3f(c.cx - 0.05F, c.cy - 0.05F, -10), quad[2].position, "vertex 2");
        ExpectNear(Vector3f(c.cx + 0.05F, c.cy - 0.05F, -10), quad[3].position, "vertex 3");
        // Image 0 of layout 0 without a texture, t flipped.
        ExpectNear(Vector2f(1, 1), quad[0].uv, "uv 0");
        // Image 0 covers t 0 to 0.5, which the flip 1 - t turns into 1 to 0.5. The two upper
        // vertices get 1 and the two lower ones 0.5.
        ExpectNear(Vector2f(0, 1), quad[1].uv, "uv 1");
        ExpectNear(Vector2f(0, 0.5F), quad[2].uv, "uv 2");
        ExpectNear(Vector2f(1, 0.5F), quad[3].uv, "uv 3");
        // The entry would otherwise stay and be drawn again in the next case, which expects a
        // single draw.
        manager().DeleteFlare(handle);
    }
}

TEST_F(FlareTest, RotatedElementsPointAlongTheLineAndUseXOnTheAxis)
{
    Element element;
    element.m_Rotate = true;
    element.m_Zoom = false;
    // With size 1 and no zoom, h = 1 x -10 / 100 = -0.1. The element's position stays at its
    // default 0, so each quad is centred on its source.
    element.m_Size = 1;
    Flare& flare = MakeFlare({element});
    // On the view axis: direction (1, 0), so ex = 1.4 h = -0.14, ey = 0.
    AddEntry(&flare, Vector3f(0, 0, 10));
    // Off the axis at (3, 4): direction (0.6, 0.8).
    AddEntry(&flare, Vector3f(3, 4, 10));
    Frame(1.0);
    ASSERT_EQ(2u, capture.draws.size());
    // Draws come in entry order. The corners are the centre minus (ex, ey), plus (ey, -ex), plus
    // (ex, ey) and minus (ey, -ex), so with ex = -0.14 and ey = 0 the quad stands on its tip.
    const DrawnQuads& onAxis = capture.draws[0];
    ExpectNear(Vector3f(0.14F, 0, -10), onAxis[0].position, "axis 0");
    ExpectNear(Vector3f(0, 0.14F, -10), onAxis[1].position, "axis 1");
    ExpectNear(Vector3f(-0.14F, 0, -10), onAxis[2].position, "axis 2");
    ExpectNear(Vector3f(0, -0.14F, -10), onAxis[3].position, "axis 3");
    // Works out to ex = -0.084 and ey = -0.112, so vertex 0 is expected at (3.084, 4.112), further
    // out along the line from the centre through the source.
    const float ex = 1.4F * -0.1F * 0.6F;
    const float ey = 1.4F * -0.1F * 0.8F;
    const DrawnQuads& off = capture.draws[1];
    ExpectNear(Vector3f(3 - ex, 4 - ey, -10), off[0].position, "off 0");
    ExpectNear(Vector3f(3 + ey, 4 - ex, -10), off[1].position, "off 1");
    ExpectNear(Vector3f(3 + ex, 4 + ey, -10), off[2].position, "off 2");
    ExpectNear(Vector3f(3 - ey, 4 + ex, -10), off[3].position, "off 3");
}

TEST_F(FlareTest, ColourAndSizeFollowBrightnessAndTheLightColour)
{
    const ColorRGBAf elementColor(0.5F, 1, 0.25F, 1);
    const ColorRGBAf lightColor(1, 0.5F, 1, 0.5F);
    struct Case
    {
        // The element's switches: multiply by the entry's colour, scale the colour by brightness,
        // scale the size by brightness.
        bool useLightColor, fade, zoom;
        ColorRGBA32 expected;
        float halfSize;
    };
    // Brightness 0.5 (visibility 1 x entry brightness 0.5); p.z = -10, size 0.5.
    const Case cases[] = {
        {false, true, false, ColorRGBA32(64, 128, 32, 128), 0.05F},
        {true, false, false, ColorRGBA32(128, 128, 64, 128), 0.05F},
        {true, true, true, ColorRGBA32(64, 64, 32, 64), 0.025F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.useLightColor << c.fade << c.zoom);
        Element element;
        element.m_Color = elementColor;
        element.m_UseLightColor = c.useLightColor;
        element.m_Fade = c.fade;
        element.m_Zoom = c.zoom;
        Flare& flare = MakeFlare({element});
        const int handle = AddEntry(&flare, Vector3f(0, 0, 10), false, 0.5F, 1u, lightColor);
        capture.draws.clear();
        Frame(1.0);
        ASSERT_EQ(1u, capture.draws.size());
        for (const DrawnVertex& vertex : capture.draws[0])
            EXPECT_EQ(c.expected, vertex.color);
        // The source is on the view axis, so the x of vertex 0 is the half size itself.
        EXPECT_NEAR(c.halfSize, capture.draws[0][0].position.x, 1e-6F);
        manager().DeleteFlare(handle);
    }
}

TEST_F(FlareTest, FogDimsOnlyFlaresThatUseIt)
{
    Element element;
    // With white, no light colour and full visibility, fog is the only thing left that can change
    // the drawn colour.
    element.m_UseLightColor = false;
    element.m_Color = kWhite;
    element.m_Zoom = false;
    Flare& fogged = MakeFlare({element});
    Flare& clear = MakeFlare({element});
    clear.SetUseFog(false);
    AddEntry(&fogged, Vector3f(0, 0, 10));
    AddEntry(&clear, Vector3f(0, 0, 10));
    Frame(1.0);
    ASSERT_EQ(2u, capture.draws.size());
    // With fog off it makes no difference.
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), capture.draws[0][0].color);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), capture.draws[1][0].color);

    // The sources reached full visibility in the first frame and stay there, so a change in colour
    // now comes from fog alone.
    settings->SetUseFog(true);
    settings->SetFogDensity(0.1F);
    capture.draws.clear();
    Frame(1.0);
    ASSERT_EQ(2u, capture.draws.size());
    // 1 - fog factor at distance 10 with density 0.1: e^-1.
    const uint8_t dimmed = NormalizedToByte(std::exp(-1.0F));
    // Distance 10 x density 0.1 gives e^-1, about 0.368, or 94 as a byte. Alpha is dimmed with the
    // other channels.
    EXPECT_EQ(ColorRGBA32(dimmed, dimmed, dimmed, dimmed), capture.draws[0][0].color);
    EXPECT_EQ(ColorRGBA32(255, 255, 255, 255), capture.draws[1][0].color);
}

TEST_F(FlareTest, AFlareLongerThanOneChunkIsDrawnInChunksWithinTheQuadLimit)
{
    // One element more than a chunk holds, the smallest list that needs a second chunk.
    const size_t count = Flare::kMaxElementsPerChunk + 1;
    std::vector<Element> elements(count);
    for (size_t i = 0; i < count; ++i)
    {
        elements[i].m_Zoom = false;
        elements[i].m_Size = 1;
        // Each element's centre tells where it sits in the list.
        elements[i].m_Position = -static_cast<float>(i);
    }
    Flare& flare = MakeFlare(elements);
    // The tiny x offset gives element i, at position -i, its own centre at 0.001 x (1 + i), while
    // the spread over thousands of elements stays small.
    AddEntry(&flare, Vector3f(0.001F, 0, 10));
    Frame(1.0);

    // 65,520 vertices are all that one quad chunk can address.
    size_t drawnVertices = 0;
    for (const DrawnQuads& draw : capture.draws)
    {
        EXPECT_LE(draw.size(), 65520u);
        drawnVertices += draw.size();
    }
    // Four vertices for each element in total shows that none is lost or drawn twice where the
    // chunks meet.
    EXPECT_EQ(count * 4, drawnVertices);
    // The first chunk is full, so the last one holds just the single element left over.
    EXPECT_EQ(4u, device->GetDynamicVBO().GetLastChunkVertices());
    ASSERT_FALSE(capture.draws.empty());
    // The last element comes last, whole.
    const DrawnQuads& last = capture.draws.back();
    ASSERT_GE(last.size(), 4u);
    const float centre = 0.001F * (1.0F + static_cast<float>(count - 1));
    // The fourth and second vertices from the end are corners 0 and 2 of the last quad. They lie
    // opposite each other, so their mean is its centre.
    EXPECT_NEAR(centre, 0.5F * (last[last.size() - 4].position.x + last[last.size() - 2].position.x), 1e-3F);
}

TEST_F(FlareTest, AnEmptyFlareOrOneWithoutAssetDrawsNothing)
{
    Flare& empty = MakeFlare({});
    AddEntry(&empty, Vector3f(0, 0, 10));
    // An entry needs no flare asset. It takes its slot in the visibility list like the rest, which
    // the visibility tests below rely on.
    AddEntry(nullptr, Vector3f(0, 0, 10));
    Frame(1.0);
    EXPECT_TRUE(capture.draws.empty());
    // Their visibility advanced all the same.
    EXPECT_EQ(std::vector<float>({1.0F, 1.0F}), Visibilities());
}

TEST_F(FlareTest, ATextureIsBoundOnlyWhenItChanges)
{
    Texture2D& first = MakeTexture(4, 4);
    Texture2D& second = MakeTexture(4, 4);
    Flare& a = MakeFlare({Element()}, &first);
    Flare& b = MakeFlare({Element()}, &second);
    Flare& none = MakeFlare({Element()});
    AddEntry(&a, Vector3f(0, 0, 10));
    AddEntry(&none, Vector3f(0, 0, 10));
    AddEntry(&a, Vector3f(0, 0, 10));
    AddEntry(&b, Vector3f(0, 0, 10));
    // The second round starts with the other texture left bound by the first. A bind remembered
    // from an earlier call would show up as a missing one.
    for (int call = 0; call < 2; call++)
    {
        SCOPED_TRACE(call);
        // Another pass in between: each call sets up the flare pass anew.
        ASSERT_TRUE(Torvu::Material::GetDefault()->SetPass(0));
        // Cleared after the other material's pass is set, so that only the binds made by the flare
        // pass are counted.
        gl.Clear();
        capture.draws.clear();
        Frame(1.0);
        // The entry without a texture is still drawn, though it binds nothing.
        EXPECT_EQ(4u, capture.draws.size());
        Torvu::Material* material = nullptr;
        Shader* shader = nullptr;
        // Filled in by the call because it returns all four values; only the material and the pass
        // are checked.
        int subShader = -1;
        int pass = -1;
        Torvu::Material::GetCurrentState(material, shader, subShader, pass);
        EXPECT_EQ(&manager().GetMaterial(), material);
        EXPECT_EQ(0, pass);
        // The first texture once, through the pass applied once with it; the
        // null texture and the repeat bind nothing; then the second once.
        EXPECT_EQ((std::vector<std::string>{
                      GLCall("glBindTexture", GL_TEXTURE_2D, static_cast<GLuint>(first.GetTextureID())),
                      GLCall("glBindTexture", GL_TEXTURE_2D, static_cast<GLuint>(second.GetTextureID()))}),
                  gl.CallsNamed("glBindTexture"))
            << gl.Dump();
    }
}

TEST_F(FlareTest, AReplacementThatYieldsNoShaderDrawsNothingAndKeepsTheVisibilities)
{
    Flare& flare = MakeFlare({Element()});
    AddEntry(&flare, Vector3f(0, 0, 10));
    // Leaves the visibility at 3 x 0.125 = 0.375, partway up, so that a further step would be
    // noticed.
    Frame(0.125);
    ASSERT_EQ(1u, capture.draws.size());
    capture.draws.clear();
    // The flare shader carries no such tag, so the replacement has nothing for it.
    time->SetTime(time->GetCurTime() + 0.125);
    // Time has moved on by another 0.125, which would give 0.75 in a normal draw. The value must
    // still be 0.375 afterwards, so the manager has to give up before it updates visibilities.
    manager().RenderFlares(Shader::GetDefault(), "NoSuchTag");
    EXPECT_TRUE(capture.draws.empty());
    EXPECT_EQ(std::vector<float>({0.375F}), Visibilities());
}

// ---------------------------------------------------------------------------
// Visibility

TEST_F(FlareTest, VisibilityFadesInAtThreeAndOutAtOneAndAHalfPerSecond)
{
    ScopedService<FlareOcclusion> occlusion(&gRecordingOcclusion);
    AddEntry(nullptr, Vector3f(0, 0, 10));
    // Each step adds 3 x 0.125 = 0.375. The third would reach 1.125 and is held at 1.
    const float expected[] = {0.375F, 0.75F, 1.0F};
    for (float value : expected)
    {
        Frame(0.125);
        EXPECT_EQ(std::vector<float>({value}), Visibilities());
    }
    gRayHits = true;
    // Each blocked step takes off 1.5 x 0.125 = 0.1875, so 1 falls to 0.8125 and then 0.625.
    const float fading[] = {0.8125F, 0.625F};
    for (float value : fading)
    {
        Frame(0.125);
        EXPECT_EQ(std::vector<float>({value}), Visibilities());
    }
    // A whole second jumps to either end.
    Frame(1.0);
    EXPECT_EQ(std::vector<float>({0.0F}), Visibilities());
    gRayHits = false;
    Frame(1.0);
    EXPECT_EQ(std::vector<float>({1.0F}), Visibilities());

    // The rays start at the camera, reach the source and skip layer 1.
    ASSERT_FALSE(gRays.empty());
    ExpectNear(Vector3f(0, 0, 0), gRays[0].ray.GetOrigin(), "origin");
    ExpectNear(Vector3f(0, 0, 1), gRays[0].ray.GetDirection(), "direction");
    EXPECT_FLOAT_EQ(10.0F, gRays[0].distance);
    // ~2u has all bits set but bit 1, the bit of layer 1.
    EXPECT_EQ(~2u, gRays[0].mask);
}

TEST_F(FlareTest, DirectionalSourcesAreLookedForAgainstTheirDirection)
{
    ScopedService<FlareOcclusion> occlusion(&gRecordingOcclusion);
    Element element;
    element.m_Zoom = false;
    Flare& flare = MakeFlare({element});
    // A light shining along -z sits ahead of the camera.
    AddEntry(&flare, Vector3f(0, 0, -1), true);
    Frame(1.0);
    EXPECT_EQ(std::vector<float>({1.0F}), Visibilities());
    ASSERT_EQ(1u, gRays.size());
    ExpectNear(Vector3f(0, 0, 1), gRays[0].ray.GetDirection(), "direction");
    // A directional source has no distance of its own, so the ray is given a fixed length of 10000
    // instead.
    EXPECT_EQ(10000.0F, gRays[0].distance);
    // Drawn at twice the near distance.
    ASSERT_EQ(1u, capture.draws.size());
    // Camera space looks along -z, hence the minus sign.
    EXPECT_NEAR(-2.0F * camera->GetNear(), capture.draws[0][0].position.z, 1e-6F);
}

TEST_F(FlareTest, SourcesOffScreenOrBeyondTheFarPlaneFadeOut)
{
    ScopedService<FlareOcclusion> occlusion(&gRecordingOcclusion);
    // An orthographic view 16 x 8 wide: viewport x 0 at world x -8, y 1 at 4.
    camera->SetOrthographic(true);
    // The size is half the view's height, so y runs from -4 to 4, and with aspect 2 x runs from -8
    // to 8. Viewport x is then 0.5 + x / 16: exactly 0 at -8 and 0.00625 at -7.9. The edges
    // themselves count as outside.
    camera->SetOrthographicSize(4);
    camera->SetAspect(2);
    const Vector3f sources[] = {
        Vector3f(-8, 0, 10), Vector3f(8, 0, 10),   Vector3f(0, 4, 10),
        Vector3f(0, -4, 10), Vector3f(0, 0, 2000), Vector3f(-7.9F, 0, 10), // inside, as a control
    };
    for (const Vector3f& source : sources)
        AddEntry(nullptr, source);
    Frame(1.0);
    EXPECT_EQ(std::vector<float>({0, 0, 0, 0, 0, 1}), Visibilities());
    // Only the control was tested for occluders.
    EXPECT_EQ(1u, gRays.size());
}

TEST_F(FlareTest, ASourceAtAnOrthographicCameraIsSeenWithoutAskingForARay)
{
    ScopedService<FlareOcclusion> occlusion(&gRecordingOcclusion);
    // Makes the test tell the two cases apart: if a ray were asked for, it would report a hit and
    // the visibility would stay 0.
    gRayHits = true;
    // On screen (the centre, depth 0), but with no direction to look along.
    camera->SetOrthographic(true);
    AddEntry(nullptr, Vector3f(0, 0, 0));
    Frame(1.0);
    EXPECT_EQ(std::vector<float>({1.0F}), Visibilities());
    EXPECT_TRUE(gRays.empty());
}

TEST_F(FlareTest, APointSourceBehindTheCameraProjectedOnScreenFadesInWhenClear)
{
    ScopedService<FlareOcclusion> occlusion(&gRecordingOcclusion);
    // The perspective divide by a negative depth mirrors x and y but leaves them within the
    // viewport, so the source passes the screen test and goes on to the ray.
    AddEntry(nullptr, Vector3f(1, 1, -10));
    Frame(0.125);
    EXPECT_EQ(std::vector<float>({0.375F}), Visibilities());
    ASSERT_EQ(1u, gRays.size());
    // The distance from the camera at the origin: 1 + 1 + 100 = 102 under the root, about 10.1.
    const float length = std::sqrt(102.0F);
    ExpectNear(Vector3f(1, 1, -10) / length, gRays[0].ray.GetDirection(), "direction");
    EXPECT_FLOAT_EQ(length, gRays[0].distance);
}

TEST_F(FlareTest, SourcesOnLayerOneKeepTheirVisibility)
{
    // The mask 2u holds layer 1 alone, so this entry is passed over and stays at its starting 0.
    // The next one, 3u, also has layer 0 and is updated as usual.
    AddEntry(nullptr, Vector3f(0, 0, 10), false, 1, 2u);
    AddEntry(nullptr, Vector3f(0, 0, 10), false, 1, 3u);
    Frame(1.0);
    EXPECT_EQ(std::vector<float>({0, 1}), Visibilities());
}

TEST_F(FlareTest, DeletingAnEntryKeepsTheOthersVisibilities)
{
    const int first = AddEntry(nullptr, Vector3f(0, 0, 10));
    // Adding the entries one step apart gives each its own value: three steps reach 1, two reach
    // 0.75 and one 0.375. The list then shows which slot went when an entry is deleted.
    Frame(0.125);
    AddEntry(nullptr, Vector3f(0, 0, 10));
    Frame(0.125);
    AddEntry(nullptr, Vector3f(0, 0, 10));
    Frame(0.125);
    EXPECT_EQ(std::vector<float>({1.0F, 0.75F, 0.375F}), Visibilities());
    manager().DeleteFlare(first);
    // The visibility list runs parallel to the entries, so the first slot must go with the first
    // entry. Removing the wrong one would hand its fade to another source.
    EXPECT_EQ(std::vector<float>({0.75F, 0.375F}), Visibilities());
    ASSERT_EQ(2u, manager().GetEntries().size());
    // Handles go on from the last one; unknown handles are ignored.
    const int next = manager().GetEntries().back().handle + 1;
    EXPECT_EQ(next, manager().AddFlare());
    manager().DeleteFlare(-5);
    manager().UpdateFlare(-5, nullptr, Vector3f(0, 0, 0), false, 1, 1, kWhite);
    // The two entries left plus the one just added; the calls with handle -5 neither remove nor
    // create one.
    EXPECT_EQ(3u, manager().GetEntries().size());
}

TEST_F(FlareTest, VisibilityOnlyAdvancesForTheCurrentCamera)
{
    Torvu::GameObject& other = MakeGameObject("other", "Camera");
    gameObjects.push_back(&other);
    Camera& otherCamera = *other.QueryComponent<Camera>();
    manager().AddCamera(otherCamera);
    AddEntry(nullptr, Vector3f(0, 0, 10));
    Frame(1.0);
    ASSERT_NE(nullptr, manager().GetVisibilities(otherCamera));
    // A new entry gets a slot at 0 in each registered camera's list, but drawing steps the list of
    // the current camera alone.
    EXPECT_EQ(std::vector<float>({0.0F}), *manager().GetVisibilities(otherCamera));
    EXPECT_EQ(std::vector<float>({1.0F}), Visibilities());
    manager().RemoveCamera(otherCamera);
    EXPECT_EQ(nullptr, manager().GetVisibilities(otherCamera));
    // Dropping a camera twice is harmless.
    manager().RemoveCamera(otherCamera);
}

// ---------------------------------------------------------------------------
// Components

TEST_F(FlareTest, AFlareLayerRegistersItsCameraAndStartsOverWhenAddedAgain)
{
    // SetUp registered the camera by hand. Taking it out first means a list found later can only
    // come from the layer.
    manager().RemoveCamera(*camera);
    std::string error;
    FlareLayer* layer = static_cast<FlareLayer*>(AddComponent(*cameraObject, "FlareLayer", &error));
    ASSERT_NE(nullptr, layer) << error;
    ASSERT_NE(nullptr, manager().GetVisibilities(*camera));
    AddEntry(nullptr, Vector3f(0, 0, 10));
    // Drawing after the scene goes through the layer.
    time->SetTime(time->GetCurTime() + 1.0);
    // The layer's draw steps the visibility as well, which a full second takes to 1.
    layer->PostRender(nullptr, std::string());
    EXPECT_EQ(std::vector<float>({1.0F}), Visibilities());

    // Registering the camera again starts it over.
    manager().AddCamera(*camera);
    // The slot for the existing entry is still there, but its value is back at 0.
    EXPECT_EQ(std::vector<float>({0.0F}), Visibilities());

    // A disabled layer drops the list; enabled again it starts at 0.
    time->SetTime(time->GetCurTime() + 1.0);
    layer->PostRender(nullptr, std::string());
    layer->SetEnabled(false);
    // Checked on the pointer, as a missing list and an empty one look the same through
    // Visibilities.
    EXPECT_EQ(nullptr, manager().GetVisibilities(*camera));
    layer->SetEnabled(true);
    EXPECT_EQ(std::vector<float>({0.0F}), Visibilities());
    // One game object holds one flare layer.
    LogCapture log;
    EXPECT_EQ(nullptr, AddComponent(*cameraObject, "FlareLayer", &error));
}

TEST_F(FlareTest, ALensFlareKeepsItsEntryUpToDate)
{
    Flare& flare = MakeFlare({Element()});
    Torvu::GameObject& gameObject = MakeGameObject("flare", "LensFlare");
    gameObjects.push_back(&gameObject);
    gameObject.SetLayer(4);
    gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(1, 2, 3));
    LensFlare& lensFlare = *gameObject.QueryComponent<LensFlare>();
    // Handle 0 means not registered. The component has its entry as soon as the object is made,
    // before any setter is called.
    ASSERT_NE(0, lensFlare.GetHandle());
    ASSERT_EQ(1u, manager().GetEntries().size());
    // Refers into the manager's list, so it shows later changes without being fetched again. It
    // may be read only while the entry exists; after SetEnabled(false) the test asks the list
    // instead.
    const FlareManager::FlareEntry& entry = manager().GetEntries()[0];
    EXPECT_EQ(lensFlare.GetHandle(), entry.handle);

    lensFlare.SetFlare(&flare);
    lensFlare.SetBrightness(0.25F);
    lensFlare.SetColor(ColorRGBAf(0.5F, 0.25F, 1, 1));
    // The entry refers to the flare by instance ID, not by pointer.
    EXPECT_EQ(flare.GetInstanceID(), entry.flare);
    EXPECT_EQ(0.25F, entry.brightness);
    EXPECT_EQ(ColorRGBAf(0.5F, 0.25F, 1, 1), entry.color);
    // The entry holds a layer mask, so layer 4 becomes bit 4, the value 16.
    EXPECT_EQ(1u << 4, entry.layers);
    ExpectNear(Vector3f(1, 2, 3), entry.position, "position");
    EXPECT_FALSE(entry.directional);

    // Moving the object moves the entry; directional ones hold the forward axis.
    gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
    ExpectNear(Vector3f(4, 5, 6), entry.position, "moved");
    lensFlare.SetDirectional(true);
    // The object is not rotated, so its forward axis is (0, 0, 1). The place (4, 5, 6) is no
    // longer in the entry.
    ExpectNear(Vector3f(0, 0, 1), entry.position, "forward");
    EXPECT_TRUE(entry.directional);

    // Disabled: no entry and no handle.
    lensFlare.SetEnabled(false);
    EXPECT_EQ(0, lensFlare.GetHandle());
    EXPECT_TRUE(manager().GetEntries().empty());
    // A setter on a disabled component may store its value but must not register the component
    // again.
    lensFlare.SetColor(kWhite);
    EXPECT_TRUE(manager().GetEntries().empty());
}

TEST_F(FlareTest, ALensFlareMadeOrChangedInPlaceRefreshesItsEntryOnAwake)
{
    Torvu::GameObject& gameObject = MakeGameObject("flare", "LensFlare");
    gameObjects.push_back(&gameObject);
    LensFlare& lensFlare = *gameObject.QueryComponent<LensFlare>();
    lensFlare.SetBrightness(0.25F);
    ASSERT_EQ(1u, manager().GetEntries().size());
    const FlareManager::FlareEntry& entry = manager().GetEntries()[0];
    // Something else wrote the entry since.
    manager().UpdateFlare(lensFlare.GetHandle(), nullptr, Vector3f(9, 9, 9), false, 7, 1u, kWhite);

    // Loaded: it registered with its values just now and is left alone.
    lensFlare.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(7.0F, entry.brightness);
    // Any awake other than a load from disk has to push the component's values again, including
    // the position of its transform at the origin.
    lensFlare.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(1u, manager().GetEntries().size());
    EXPECT_EQ(0.25F, entry.brightness);
    ExpectNear(Vector3f(0, 0, 0), entry.position, "position");
}

TEST_F(FlareTest, ALensFlareDestroyedWhileEnabledTakesItsEntryWithIt)
{
    // Not added to gameObjects, since the test destroys it itself.
    Torvu::GameObject& gameObject = MakeGameObject("flare", "LensFlare");
    ASSERT_NE(0, gameObject.QueryComponent<LensFlare>()->GetHandle());
    ASSERT_EQ(1u, manager().GetEntries().size());
    DestroyGameObject(gameObject);
    EXPECT_TRUE(manager().GetEntries().empty());
}

TEST_F(FlareTest, SetColorOnARegisteredLensFlareChangesTheDrawnColour)
{
    Element element;
    element.m_Zoom = false;
    // With fade off and a white element, the drawn colour is the entry's colour, unscaled.
    element.m_Fade = false;
    element.m_Color = kWhite;
    Flare& flare = MakeFlare({element});
    Torvu::GameObject& gameObject = MakeGameObject("flare", "LensFlare");
    gameObjects.push_back(&gameObject);
    gameObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 10));
    LensFlare& lensFlare = *gameObject.QueryComponent<LensFlare>();
    lensFlare.SetFlare(&flare);
    lensFlare.SetColor(ColorRGBAf(1, 0, 0, 1));
    Frame(1.0);
    ASSERT_EQ(1u, capture.draws.size());
    EXPECT_EQ(ColorRGBA32(255, 0, 0, 255), capture.draws[0][0].color);
    lensFlare.SetColor(ColorRGBAf(0, 0, 1, 1));
    capture.draws.clear();
    // No time passes, so the visibility stays at 1 and the new colour shows at the very next draw.
    Frame(0.0);
    ASSERT_EQ(1u, capture.draws.size());
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), capture.draws[0][0].color);
}

TEST_F(FlareTest, ALightWithAFlareRegistersItThroughItsSeam)
{
    // The light reaches the flare manager through this service, so it has to be in place before
    // the light is given its flare.
    ScopedService<CameraEffects> effects(&GetEffectsForCamera());
    Flare& flare = MakeFlare({Element()});
    settings->SetFlareStrength(0.75F);
    Torvu::GameObject& gameObject = MakeGameObject("light", "Light");
    gameObjects.push_back(&gameObject);
    Light& light = *gameObject.QueryComponent<Light>();
    light.SetColor(ColorRGBAf(1, 0.5F, 0, 1));
    light.SetIntensity(0.5F);
    light.SetFlare(&flare);
    EXPECT_EQ(&flare, light.GetFlare());
    ASSERT_EQ(1u, manager().GetEntries().size());
    const FlareManager::FlareEntry& entry = manager().GetEntries()[0];
    EXPECT_EQ(light.GetFlareHandle(), entry.handle);
    EXPECT_EQ(flare.GetInstanceID(), entry.flare);
    // The brightness comes from the render settings' flare strength; the light's intensity goes
    // into the colour instead.
    EXPECT_EQ(0.75F, entry.brightness);
    // The colour x intensity, rounded through bytes.
    EXPECT_EQ(ColorRGBAf(ColorRGBA32(128, 64, 0, 128)), entry.color);
    light.SetFlare(nullptr);
    // A light without a flare keeps no entry, even though the light itself is still enabled.
    EXPECT_TRUE(manager().GetEntries().empty());
}

// ---------------------------------------------------------------------------
// Stored forms

TEST_F(FlareTest, StoredFieldsAreInOrderAndAnElementIs32Bytes)
{
    Flare& flare = MakeFlare({Element()});
    TypeTree tree;
    GenerateTypeTree(flare, tree);
    // One stored field of the flare, in file order, with the state its 0x800 flag should have.
    struct Field
    {
        const char* name;
        const char* type;
        int metaFlags;
    };
    const Field fields[] = {
        {"m_Name", "string", 0},           {"m_FlareTexture", "PPtr<Texture>", 0x800},
        {"m_TextureLayout", "int", 0x800}, {"m_Elements", "vector", 0x800},
        {"m_UseFog", "bool", 0},
    };
    ASSERT_EQ(5u, tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator node = tree.m_Children.begin();
    for (const Field& field : fields)
    {
        SCOPED_TRACE(field.name);
        EXPECT_EQ(field.name, node->m_FieldName);
        EXPECT_EQ(field.type, node->m_TypeName);
        // Only the 0x800 bit is compared, so other flags on the node don't matter here.
        EXPECT_EQ(field.metaFlags, node->m_MetaFlags & 0x800);
        ++node;
    }
    const TypeTree* elements = FindAttributeInTypeTree(tree, "m_Elements");
    ASSERT_NE(nullptr, elements);
    EXPECT_NE(std::string::npos, elements->DebugString().find("FlareElement")) << elements->DebugString();

    std::vector<uint8_t> one, three;
    WriteDataToVector(flare, one);
    flare.SetElements(std::vector<Element>(3));
    WriteDataToVector(flare, three);
    // Two more elements make 64 bytes, 32 each. Taking the difference leaves out the name,
    // texture, layout and element count, which are the same in both.
    EXPECT_EQ(one.size() + 64, three.size());

    // Made without a game object, as only its stored layout is looked at.
    LensFlare* lensFlare = static_cast<LensFlare*>(Object::Produce(ClassID(LensFlare)));
    objects.push_back(lensFlare);
    TypeTree lensTree;
    GenerateTypeTree(*lensFlare, lensTree);
    const char* lensFields[] = {"m_GameObject", "m_Enabled", "m_Flare", "m_Color", "m_Brightness", "m_Directional"};
    ASSERT_EQ(6u, lensTree.m_Children.size()) << lensTree.DebugString();
    TypeTree::const_iterator lensNode = lensTree.m_Children.begin();
    for (const char* name : lensFields)
    {
        EXPECT_EQ(name, lensNode->m_FieldName);
        ++lensNode;
    }
    EXPECT_EQ("PPtr<Flare>", FindAttributeInTypeTree(lensTree, "m_Flare")->m_TypeName);
    EXPECT_EQ("ColorRGBA", FindAttributeInTypeTree(lensTree, "m_Color")->m_TypeName);
}

// Runs the fixture's set-up once per byte order; GetParam gives the order to write in.
class FlareFileRoundTrip : public FlareTest, public testing::WithParamInterface<SerializedFileWriter::ByteOrder>
{
};

TEST_P(FlareFileRoundTrip, WrittenFlareAndLensFlareReadBack)
{
    Texture2D& texture = MakeTexture(8, 8);
    // Each field differs from its default, so one that is skipped in writing or reading shows up
    // as a default value. The second element changes only its image index.
    Element first;
    first.m_ImageIndex = 3;
    first.m_Position = -0.5F;
    first.m_Size = 2;
    first.m_Color = ColorRGBAf(0.25F, 0.5F, 0.75F, 1);
    first.m_UseLightColor = false;
    first.m_Rotate = true;
    first.m_Zoom = false;
    first.m_Fade = false;
    Element second;
    second.m_ImageIndex = 7;
    Flare& flare = MakeFlare({first, second}, &texture);
    flare.SetTextureLayout(4);
    flare.SetUseFog(false);
    flare.SetName("sun");
    LensFlare* lensFlare = static_cast<LensFlare*>(Object::Produce(ClassID(LensFlare)));
    objects.push_back(lensFlare);
    lensFlare->SetFlare(&flare);
    lensFlare->SetColor(ColorRGBAf(0.5F, 0.25F, 0.125F, 1));
    lensFlare->SetBrightness(3);
    lensFlare->SetDirectional(true);

    SerializedFileWriter writer;
    // The IDs returned are the ones ReadObject takes further down, so the order of the three calls
    // matters.
    ASSERT_EQ(1, writer.AddObject(flare));
    ASSERT_EQ(2, writer.AddObject(*lensFlare));
    ASSERT_EQ(3, writer.AddObject(texture));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.WriteToMemory(bytes, GetParam()));

    SerializedFile file;
    ASSERT_TRUE(file.InitializeMemory("flare", bytes.data(), static_cast<int>(bytes.size()), 0));
    // Given a new instance ID because the original is still alive under its own. The same goes for
    // the lens flare below.
    Flare* readFlare = static_cast<Flare*>(file.ReadObject(1, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, readFlare);
    objects.push_back(readFlare);
    LensFlare* readLens = static_cast<LensFlare*>(file.ReadObject(2, NextInstanceID(), kCreateObjectDefault));
    ASSERT_NE(nullptr, readLens);
    objects.push_back(readLens);

    EXPECT_STREQ("sun", readFlare->GetName());
    EXPECT_EQ(4, readFlare->GetTextureLayout());
    EXPECT_FALSE(readFlare->GetUseFog());
    ASSERT_EQ(2u, readFlare->GetElements().size());
    const Element& e = readFlare->GetElements()[0];
    EXPECT_EQ(3u, e.m_ImageIndex);
    EXPECT_EQ(-0.5F, e.m_Position);
    EXPECT_EQ(2.0F, e.m_Size);
    EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1), e.m_Color);
    EXPECT_FALSE(e.m_UseLightColor);
    EXPECT_TRUE(e.m_Rotate);
    EXPECT_FALSE(e.m_Zoom);
    EXPECT_FALSE(e.m_Fade);
    EXPECT_EQ(7u, readFlare->GetElements()[1].m_ImageIndex);
    // Zoom is off in the first element and on in the second, which shows that the flags are read
    // for each element separately.
    EXPECT_TRUE(readFlare->GetElements()[1].m_Zoom);

    EXPECT_EQ(ColorRGBAf(0.5F, 0.25F, 0.125F, 1), readLens->GetColor());
    EXPECT_EQ(3.0F, readLens->GetBrightness());
    EXPECT_TRUE(readLens->GetDirectional());
}

// Runs the round trip in both byte orders, so one of the two is foreign to the machine whichever
// it is.
INSTANTIATE_TEST_SUITE_P(ByteOrders, FlareFileRoundTrip,
                         testing::Values(SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian));

TEST_F(FlareTest, ResetGivesOneDefaultElement)
{
    // Starts with no elements, so the one found afterwards was put there by Reset.
    Flare& flare = MakeFlare({});
    flare.Reset();
    ASSERT_EQ(1u, flare.GetElements().size());
    const Element& e = flare.GetElements()[0];
    EXPECT_EQ(0u, e.m_ImageIndex);
    EXPECT_EQ(0.0F, e.m_Position);
    EXPECT_EQ(0.5F, e.m_Size);
    // The default colour is white with alpha 0.
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 0), e.m_Color);
    EXPECT_TRUE(e.m_UseLightColor);
    EXPECT_FALSE(e.m_Rotate);
    EXPECT_TRUE(e.m_Zoom);
    EXPECT_TRUE(e.m_Fade);
    EXPECT_TRUE(flare.GetUseFog());
    EXPECT_EQ(nullptr, flare.GetTexture());
}

TEST_F(FlareTest, ADestroyedFlareMaterialIsMadeAgain)
{
    // The manager outlives its material here. The next frame has to notice that it is gone and
    // make another, or nothing would be drawn.
    DestroyObject(&manager().GetMaterial());
    Flare& flare = MakeFlare({Element()});
    AddEntry(&flare, Vector3f(0, 0, 10));
    Frame(1.0);
    EXPECT_EQ(1u, capture.draws.size());
}
