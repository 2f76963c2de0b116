/*
 * Checks halos from stored record to draw call. A halo component, or a light going through the
 * camera-effects hooks, keeps a record in the halo manager found through a manager context slot.
 * When drawing, the manager turns the records the current camera sees into 21 camera-space
 * vertices each and sends them as one triangle strip. The first tests call the vertex writer on
 * hand-made records, later ones go through components and a recorded GL device. Managers and
 * settings must be in their slots before the objects that use them act, and each slot is cleared
 * before its object is destroyed.
 */
#include <gtest/gtest.h>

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
#include "Runtime/Effects/Halo.h"
#include "Runtime/Effects/HaloManager.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

// Declared at global scope because inside the unnamed namespace below they would name new
// functions local to this source, and the calls would not link.
void ForceIncludeClass_Halo();
void ForceIncludeClass_HaloLayer();
void ForceIncludeClass_HaloManager();
void ForceIncludeClass_Skybox();

namespace
{
// Links the classes' sources, and with them their registration, into this
// test program (the player does it through RegisterEffectsClasses).
const bool kClassesLinked = (ForceIncludeClass_Halo(), ForceIncludeClass_HaloLayer(), ForceIncludeClass_HaloManager(),
                             ForceIncludeClass_Skybox(), true);

typedef HaloManager::Vertex Vertex;

// Builds a record without a manager, so no handle is assigned; the vertex writer is given the
// records directly. layers is a bit mask, and the default 1 is the bit of layer 0.
HaloManager::Halo MakeHalo(const Vector3f& position, float size, const ColorRGBA32& color, uint32_t layers = 1)
{
    HaloManager::Halo halo;
    halo.position = position;
    halo.size = size;
    halo.color = color;
    halo.layers = layers;
    return halo;
}

// The camera at the origin looking down -z: world and camera space agree.
int Write(const std::vector<HaloManager::Halo>& halos, std::vector<Vertex>& out, uint32_t mask = ~0u, bool swap = false)
{
    // Room for the worst case, every halo drawn: the writer gets a bare pointer and no capacity.
    out.assign(halos.size() * HaloManager::kVerticesPerHalo, Vertex());
    const int written = HaloManager::WriteHaloVertices(halos.data(), static_cast<int>(halos.size()), Matrix4x4f(), mask,
                                                       swap, out.data());
    // Skipped halos leave no gap, so cutting the unused tail leaves just the written vertices.
    // With nothing written the vector is empty, and a caller's loop over it checks nothing.
    out.resize(written * HaloManager::kVerticesPerHalo);
    return written;
}

std::string Describe(const ColorRGBA32& c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// A level halo manager in slot 24 for one test.
class HaloManagerSlot
{
public:
    HaloManagerSlot()
        : m_Manager(static_cast<HaloManager*>(Object::Produce(ClassID(HaloManager))))
    {
        SetManagerPtrInContext(ManagerContext::kHaloManager, m_Manager);
    }
    // The slot is emptied first so that the context does not hold a pointer to a destroyed
    // manager.
    ~HaloManagerSlot()
    {
        SetManagerPtrInContext(ManagerContext::kHaloManager, nullptr);
        DestroyObject(m_Manager);
    }
    HaloManager& operator*() const { return *m_Manager; }
    HaloManager* operator->() const { return m_Manager; }

private:
    // Owned: produced in the constructor and destroyed in the destructor.
    HaloManager* m_Manager;
};

// The light's halos go to this library for one test, the previous service
// back afterwards (also when an assertion ends the test early).
class ScopedHaloHooks : public ScopedService<CameraEffects>
{
public:
    ScopedHaloHooks()
        : ScopedService<CameraEffects>(&GetEffectsForCamera())
    {
    }
};
} // namespace

// The fade follows k = 255 x distance / size - 255, where distance is the depth before the camera.
// Two radii away gives 255, one radius gives 0, and anything nearer is negative and not drawn.
// Size 2 at depth -3 gives 382.5 - 255 = 127.5, the same as size 1 at -1.5. With k rounded to 128,
// the expected bytes are channel x 128 / 256 cut down: 200 gives 100 and 255 gives 127.
TEST(HaloVertices, ColourFadesOverTheLastRadiusBeforeTheCamera)
{
    const ColorRGBA32 colour(200, 100, 50, 255);
    struct Case
    {
        // Camera-space z, negative in front of the camera.
        float depth;
        float size;
        bool drawn;
        // Compared only when the halo is drawn; otherwise there are no vertices to look at.
        ColorRGBA32 expected;
    };
    const Case cases[] = {
        {-3.0F, 1, true, colour},
        // k = 255 x 1.5 - 255 = 127.5, rounded away from zero.
        {-1.5F, 1, true, ColorRGBA32(100, 50, 25, 127)},
        // k = 0: black, adds nothing under the halo's blending.
        {-1.0F, 1, true, ColorRGBA32(0, 0, 0, 0)},
        {-0.9F, 1, false, ColorRGBA32()},
        // Exactly two radii away keeps the full colour.
        {-4.0F, 2, true, colour},
        {-3.0F, 2, true, ColorRGBA32(100, 50, 25, 127)},
        // Behind the camera.
        {3.0F, 1, false, ColorRGBA32()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("depth " + std::to_string(c.depth) + ", size " + std::to_string(c.size));
        std::vector<Vertex> vertices;
        // The halo sits off the axis to show that depth counts, not the distance to the camera. At
        // depth -1 the straight distance is about 1.22, which would give k near 57 instead of the
        // expected 0.
        ASSERT_EQ(c.drawn ? 1 : 0, Write({MakeHalo(Vector3f(0.5F, -0.5F, c.depth), c.size, colour)}, vertices));
        for (const Vertex& v : vertices)
            EXPECT_EQ(c.expected, v.color) << Describe(v.color);
    }
}

// The strip is two centres, nine rim points each followed by the centre, and one more centre: 2 +
// 18 + 1 = 21. The first rim point is repeated to close the square. Each rim, centre, rim run is a
// visible triangle, eight in all, while centre, rim, centre has no area. The doubled centres at
// both ends make the triangles that link two halos in one strip degenerate too.
TEST(HaloVertices, OneHaloIsAFanOfEightTrianglesBetweenDoubledCentres)
{
    std::vector<Vertex> vertices;
    ASSERT_EQ(1, Write({MakeHalo(Vector3f(1, 2, -10), 2, ColorRGBA32(1, 2, 3, 4))}, vertices));
    ASSERT_EQ(21u, vertices.size());
    // The centre is pulled 0.333 of the size towards the camera.
    const Vector3f C(1, 2, -10 + 0.333F * 2);
    struct Expected
    {
        Vector3f position;
        float u, v;
    };
    // Only the centre is pulled forward, to z = -9.334; the rim stays at -10 and reaches one size,
    // here 2, to each side.
    const Expected table[21] = {
        {C, 0.5F, 0.5F},
        {C, 0.5F, 0.5F},
        {Vector3f(-1, 2, -10), 0, 0.5F},
        {C, 0.5F, 0.5F},
        {Vector3f(-1, 0, -10), 0, 0},
        {C, 0.5F, 0.5F},
        {Vector3f(1, 0, -10), 0.5F, 0},
        {C, 0.5F, 0.5F},
        {Vector3f(3, 0, -10), 1, 0},
        {C, 0.5F, 0.5F},
        {Vector3f(3, 2, -10), 1, 0.5F},
        {C, 0.5F, 0.5F},
        {Vector3f(3, 4, -10), 1, 1},
        {C, 0.5F, 0.5F},
        {Vector3f(1, 4, -10), 0.5F, 1},
        {C, 0.5F, 0.5F},
        {Vector3f(-1, 4, -10), 0, 1},
        {C, 0.5F, 0.5F},
        {Vector3f(-1, 2, -10), 0, 0.5F},
        {C, 0.5F, 0.5F},
        {C, 0.5F, 0.5F},
    };
    for (int i = 0; i < 21; i++)
    {
        SCOPED_TRACE("vertex " + std::to_string(i + 1));
        EXPECT_FLOAT_EQ(table[i].position.x, vertices[i].position.x);
        EXPECT_FLOAT_EQ(table[i].position.y, vertices[i].position.y);
        EXPECT_FLOAT_EQ(table[i].position.z, vertices[i].position.z);
        // Texture coordinates are 0, 0.5 or 1, which floats hold exactly, so they are compared
        // without the tolerance the positions get.
        EXPECT_EQ(table[i].u, vertices[i].uv.x);
        EXPECT_EQ(table[i].v, vertices[i].uv.y);
        // Depth 10 is five radii away, past the fade, so the colour comes through unchanged.
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), vertices[i].color);
    }
}

TEST(HaloVertices, HalosOnLayersTheCameraSkipsUseNoVertices)
{
    std::vector<Vertex> vertices;
    const std::vector<HaloManager::Halo> halos = {
        MakeHalo(Vector3f(0, 0, -5), 1, ColorRGBA32(255, 0, 0, 255), 1u << 5),
        MakeHalo(Vector3f(0, 0, -5), 1, ColorRGBA32(0, 255, 0, 255), 1u << 2),
    };
    // The mask clears only bit 5, so the second halo is written and takes the first place in the
    // output.
    ASSERT_EQ(1, Write(halos, vertices, ~(1u << 5)));
    EXPECT_EQ(ColorRGBA32(0, 255, 0, 255), vertices[0].color);
    // Bit 9 belongs to neither halo.
    EXPECT_EQ(0, Write(halos, vertices, 1u << 9));
    // The camera space comes from the camera's matrix: one step back along
    // +z puts a halo at depth -1.5 (k = 128) in front of it.
    Matrix4x4f worldToCamera;
    worldToCamera.SetTranslate(Vector3f(0, 0, 3.5F));
    // The call before left the vector empty, and the writer is now used directly, so room for one
    // halo has to be made again.
    vertices.assign(21, Vertex());
    ASSERT_EQ(1, HaloManager::WriteHaloVertices(&halos[1], 1, worldToCamera, ~0u, false, vertices.data()));
    // Depth is -5 + 3.5 = -1.5, and 255 x 128 / 256 = 127.5 is cut to 127. Seeing the fade proves
    // that the matrix was applied before the depth was taken.
    EXPECT_EQ(ColorRGBA32(0, 127, 0, 127), vertices[0].color);
}

// At five radii there is no fade, so any change in the bytes comes from the swap; green and alpha
// stay in place. The last vertex is checked to show that the swap reaches the end of the halo.
TEST(HaloVertices, DevicesThatNeedItGetRedAndBlueSwapped)
{
    std::vector<Vertex> vertices;
    ASSERT_EQ(1, Write({MakeHalo(Vector3f(0, 0, -5), 1, ColorRGBA32(10, 20, 30, 40))}, vertices, ~0u, true));
    EXPECT_EQ(ColorRGBA32(30, 20, 10, 40), vertices[20].color);
}

// A new handle is the last record's handle plus one, or 1 when there are none. Deleting 2 leaves 3
// last, so 4 follows; deleting 4 leaves 3 last again, and 4 is given out a second time. A handle
// kept after its deletion can therefore name somebody else's record.
TEST(HaloManager, HandlesFollowTheLastRecordAndUnknownOnesAreIgnored)
{
    HaloManagerSlot manager;
    EXPECT_EQ(1, manager->AddHalo());
    EXPECT_EQ(2, manager->AddHalo());
    EXPECT_EQ(3, manager->AddHalo());
    manager->DeleteHalo(2);
    EXPECT_EQ(4, manager->AddHalo());
    manager->DeleteHalo(4);
    EXPECT_EQ(4, manager->AddHalo());

    // Handle 99 was not given out: the count must stay at three and the newest record must keep
    // its initial values.
    manager->UpdateHalo(99, Vector3f(1, 1, 1), ColorRGBA32(1, 1, 1, 1), 7, 2);
    manager->DeleteHalo(99);
    ASSERT_EQ(3u, manager->GetHalos().size());
    // The records are now 1, 3 and 4, so this is handle 4, which has had no update since it was
    // added.
    const HaloManager::Halo& fresh = manager->GetHalos()[2];
    EXPECT_EQ(ColorRGBA32(0, 0, 0, 255), fresh.color);
    EXPECT_EQ(1.0F, fresh.size);
    EXPECT_EQ(1u, fresh.layers);

    manager->UpdateHalo(3, Vector3f(1, 2, 3), ColorRGBA32(9, 8, 7, 6), 2.5F, 16);
    // Deleting kept the order of the rest, so handle 3 moved to index 1; a handle is not an index.
    const HaloManager::Halo& updated = manager->GetHalos()[1];
    EXPECT_EQ(3, updated.handle);
    EXPECT_EQ(Vector3f(1, 2, 3), updated.position);
    EXPECT_EQ(ColorRGBA32(9, 8, 7, 6), updated.color);
    EXPECT_EQ(2.5F, updated.size);
    EXPECT_EQ(16u, updated.layers);
}

TEST(HaloManager, RegistersWithTheRenderManagerAtQueue3000WhileItLives)
{
    // Level loading fills slot 24 by this binding.
    EXPECT_EQ(ClassID(HaloManager), GetManagerContext().m_SlotClassIDs[ManagerContext::kHaloManager]);

    std::vector<int> queues;
    {
        HaloManagerSlot manager;
        // Entries pair a queue with a renderable. The manager's address is converted to its
        // Renderable base first, since that base may lie at another address within the object.
        for (const auto& entry : GetRenderManager().GetRenderables())
            if (entry.second == static_cast<Renderable*>(&*manager))
                queues.push_back(entry.first);
        Torvu::Material* material = HaloManager::GetHaloMaterial();
        ASSERT_NE(nullptr, material);
        EXPECT_EQ(13, material->GetHideFlags());
        EXPECT_STREQ("__Builtin/Halo", material->GetShader()->GetName());
        // The material is shared: a second call returns the same one.
        EXPECT_EQ(material, HaloManager::GetHaloMaterial());
    }
    // Comparing the whole list also catches a second registration of the same manager.
    EXPECT_EQ(std::vector<int>{3000}, queues);
    for (const auto& entry : GetRenderManager().GetRenderables())
        EXPECT_NE(nullptr, entry.second);
    // Holds only if no other renderable is registered when this test runs.
    EXPECT_TRUE(GetRenderManager().GetRenderables().empty());
}

// ---------------------------------------------------------------------------
// The halo component and the light's halo.

class HaloComponentTest : public ::testing::Test
{
protected:
    // Runs before the fixture's members are destroyed, so halo components go while the manager is
    // still in its slot. A test that destroys an object itself must also take it out of m_Objects,
    // or it would be destroyed twice here.
    void TearDown() override
    {
        for (Torvu::GameObject* object : m_Objects)
            DestroyGameObject(*object);
    }

    // Passing null makes an object without an extra component, used as a plain parent. The
    // reference is to the object and not to the vector's element, so it stays valid when later
    // calls grow the vector.
    Torvu::GameObject& Make(const char* component)
    {
        m_Objects.push_back(&MakeGameObject("Halo", component));
        return *m_Objects.back();
    }

    HaloManagerSlot m_Manager;
    std::vector<Torvu::GameObject*> m_Objects;
};

TEST_F(HaloComponentTest, NewHaloIsGreySizeFiveOnItsLayer)
{
    Torvu::GameObject& object = Make("Halo");
    Halo& halo = *object.QueryComponent<Halo>();
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), halo.GetColor());
    EXPECT_EQ(5.0F, halo.GetSize());

    ASSERT_EQ(1u, m_Manager->GetHalos().size());
    // A reference into the manager's own list: later checks see updates without a new lookup, as
    // long as no record is added or deleted.
    const HaloManager::Halo& record = m_Manager->GetHalos()[0];
    EXPECT_EQ(halo.GetHandle(), record.handle);
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 255), record.color);
    EXPECT_EQ(5.0F, record.size);
    EXPECT_EQ(1u, record.layers);
    object.SetLayer(4);
    halo.AwakeFromLoad(kDefaultAwakeFromLoad);
    // The mask has the one bit of the object's layer: layer 4 gives 16, as layer 0 gave 1 above.
    EXPECT_EQ(1u << 4, record.layers);

    // Disabling deletes the record and resets the handle to 0, which stands for no record. The
    // reference taken above must not be read from here on.
    halo.SetEnabled(false);
    EXPECT_TRUE(m_Manager->GetHalos().empty());
    EXPECT_EQ(0, halo.GetHandle());
    halo.SetEnabled(true);
    EXPECT_EQ(1u, m_Manager->GetHalos().size());
}

TEST_F(HaloComponentTest, MovingUpdatesTheRecordButLoadingDoesNot)
{
    Torvu::GameObject& object = Make("Halo");
    Halo& halo = *object.QueryComponent<Halo>();
    ASSERT_NE(0, halo.GetHandle());
    ASSERT_EQ(1u, m_Manager->GetHalos().size());
    const HaloManager::Halo& record = m_Manager->GetHalos()[0];

    object.QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Vector3f(4, 5, 6), record.position);

    // What the record holds now is not the component's: loading keeps it,
    // an in-place awake (a copy, a script) puts the component's back.
    m_Manager->UpdateHalo(halo.GetHandle(), Vector3f(0, 0, 0), ColorRGBA32(1, 1, 1, 1), 1, 1);
    halo.AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(Vector3f(0, 0, 0), record.position);
    EXPECT_EQ(1.0F, record.size);
    halo.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(Vector3f(4, 5, 6), record.position);
    EXPECT_EQ(5.0F, record.size);

    DestroyGameObject(object);
    // The object is already gone, so TearDown must not see it again.
    m_Objects.clear();
    EXPECT_TRUE(m_Manager->GetHalos().empty());
}

TEST_F(HaloComponentTest, MovingAParentUpdatesTheRecord)
{
    // Made before the parent, so TearDown destroys the child first.
    Torvu::GameObject& object = Make("Halo");
    Torvu::GameObject& parent = Make(nullptr);
    Transform& parentTransform = *parent.QueryComponent<Transform>();
    Transform& transform = *object.QueryComponent<Transform>();
    ASSERT_TRUE(transform.SetParent(&parentTransform, 0));
    transform.SetLocalPosition(Vector3f(0, 0, 2));
    ASSERT_EQ(1u, m_Manager->GetHalos().size());
    const HaloManager::Halo& record = m_Manager->GetHalos()[0];
    // The parent is still at the origin, so the local offset is the world position.
    EXPECT_EQ(Vector3f(0, 0, 2), record.position);

    // Only the parent moves: the child hears of it and follows.
    parentTransform.SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(Vector3f(1, 2, 5), record.position);
    // A quarter turn about y swings the child's offset from +z to +x.
    parentTransform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707963F));
    // The offset (0, 0, 2) turns into (2, 0, 0), so x is 1 + 2 = 3 and z falls back to the
    // parent's 3. The angle only approximates a quarter turn, hence the tolerance.
    EXPECT_NEAR(3.0F, record.position.x, 1e-5F);
    EXPECT_NEAR(2.0F, record.position.y, 1e-5F);
    EXPECT_NEAR(3.0F, record.position.z, 1e-5F);
}

TEST_F(HaloComponentTest, StoredFieldsFollowTheBehaviourPart)
{
    // Produced without a game object just to describe its fields; the tree keeps its own
    // description, so the halo can go before the checks.
    Halo& halo = *static_cast<Halo*>(Object::Produce(ClassID(Halo)));
    TypeTree tree;
    GenerateTypeTree(halo, tree);
    DestroyObject(&halo);
    EXPECT_EQ("Halo", tree.m_TypeName);
    ASSERT_EQ(4u, tree.m_Children.size()) << tree.DebugString();
    TypeTree::const_iterator node = tree.m_Children.begin();
    // Skips the two entries of the behaviour part; the halo's own fields come after them, colour
    // before size.
    std::advance(node, 2);
    EXPECT_EQ("m_Color", node->m_FieldName);
    EXPECT_EQ("ColorRGBA", node->m_TypeName);
    EXPECT_EQ(0x2800, node->m_MetaFlags);
    ++node;
    EXPECT_EQ("m_Size", node->m_FieldName);
    EXPECT_EQ("float", node->m_TypeName);
    EXPECT_EQ(0x800, node->m_MetaFlags);
}

TEST_F(HaloComponentTest, LightsWithAHaloKeepARecordThroughTheHooks)
{
    // The light reaches the halo manager through this service, so it must be installed before the
    // halo is switched on.
    ScopedHaloHooks hooks;
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    // The halo strength is read from the settings in this slot, so they have to be there before
    // the light makes its halo.
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);

    Light& light = *Make("Light").QueryComponent<Light>();
    light.SetRange(8);
    light.SetDrawHalo(true);
    ASSERT_NE(0, light.GetHaloHandle());
    ASSERT_EQ(1u, m_Manager->GetHalos().size());
    // Halo strength 0.5 scales the colour and the range.
    EXPECT_EQ(ColorRGBA32(128, 128, 128, 128), m_Manager->GetHalos()[0].color);
    // Range 8 x 0.5 = 4; likewise a full channel, 255 x 0.5 = 127.5, comes out as 128.
    EXPECT_EQ(4.0F, m_Manager->GetHalos()[0].size);
    light.SetDrawHalo(false);
    EXPECT_TRUE(m_Manager->GetHalos().empty());

    // The light goes first, while the settings and hooks it uses are still in place, and is popped
    // so that TearDown skips it.
    DestroyGameObject(*m_Objects.back());
    m_Objects.pop_back();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    DestroyObject(settings);
}

// ---------------------------------------------------------------------------
// Drawing through the device.

class HaloDrawing : public RecordedDeviceTest
{
protected:
    // The base sets up the recorded device first. The camera is made current because the manager
    // draws for the render manager's current camera; TearDown undoes this in reverse order.
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        m_CameraObject = &MakeGameObject("Camera", "Camera");
        m_Camera = m_CameraObject->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(m_Camera);
    }

    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        DestroyGameObject(*m_CameraObject);
        RecordedDeviceTest::TearDown();
    }

    // n halos at depth 5 before the camera (which looks along +z).
    void AddHalos(int n, const ColorRGBA32& color)
    {
        // Five radii away at size 1, so no halo fades or is dropped for being near. The manager
        // starts empty, so handles run from 1 to n.
        for (int i = 0; i < n; i++)
            m_Manager->UpdateHalo(m_Manager->AddHalo(), Vector3f(0, 0, 5), color, 1, 1);
    }

    int DrawnVertices(Shader* replacementShader = nullptr, const std::string& replacementTag = std::string())
    {
        // Forgets earlier calls, including state a test has just set, so every count afterwards
        // concerns this one draw.
        gl.Clear();
        m_Manager->RenderRenderable(3000, replacementShader, replacementTag);
        const std::vector<std::string> draws = gl.CallsNamed("glDrawArrays");
        if (draws.empty())
            return 0;
        // However many halos there are, they must share one draw call.
        EXPECT_EQ(1u, draws.size());
        const int vertices = static_cast<int>(device->GetDynamicVBO().GetLastChunkVertices());
        EXPECT_EQ(GLCall("glDrawArrays", GL_TRIANGLE_STRIP, 0, vertices), draws.back());
        return vertices;
    }

    HaloManagerSlot m_Manager;
    Torvu::GameObject* m_CameraObject = nullptr;
    Camera* m_Camera = nullptr;
};

TEST_F(HaloDrawing, AllHalosGoIntoOneStripInCameraSpace)
{
    EXPECT_EQ(0, DrawnVertices()) << "nothing to draw";
    AddHalos(3, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(63, DrawnVertices());
    EXPECT_EQ(HaloManager::kChannelMask, static_cast<int>(device->GetDynamicVBO().GetLastChunkShaderChannelMask()));
    // 12 bytes of position, 4 of colour and 8 of texture coordinates.
    EXPECT_EQ(24u, device->GetDynamicVBO().GetLastChunkStride());
    // The model-view is identity for the draw and comes back afterwards.
    EXPECT_EQ(1, gl.Count("glPushMatrix()"));
    EXPECT_EQ(1, gl.Count("glPopMatrix()"));
    EXPECT_EQ(1, gl.Count("glLoadIdentity()"));

    // An empty mask matches no layer, so nothing is drawn at all.
    m_Camera->SetCullingMask(0);
    EXPECT_EQ(0, DrawnVertices());
}

// The limit keeps the strip's vertex count within 16 bits: 3120 x 21 = 65520 fits under 65535,
// while 3121 x 21 = 65541 would not.
TEST_F(HaloDrawing, OnlyTheFirst3120HalosAreEverDrawn)
{
    AddHalos(HaloManager::kMaxHalos + 1, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(3120 * 21, DrawnVertices());
    EXPECT_LE(DrawnVertices(), 0xFFFF);

    // Skipping an earlier one does not let the 3121st in.
    m_Manager->UpdateHalo(1, Vector3f(0, 0, -5), ColorRGBA32(255, 255, 255, 255), 1, 1);
    EXPECT_EQ(3119 * 21, DrawnVertices());
}

TEST_F(HaloDrawing, TheHaloMaterialAddsOverTheSceneWithTheFalloffTexture)
{
    // The global property sheet the render settings put the texture in.
    Facetlang::InitFacetlang();
    RenderSettings* settings = static_cast<RenderSettings*>(Object::Produce(ClassID(RenderSettings)));
    settings->Reset();
    SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
    Texture2D* falloff = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    falloff->InitTexture(4, 4, kTexFormatRGBA32, 0, 1);
    settings->SetHaloTexture(falloff);
    AddHalos(1, ColorRGBA32(255, 255, 255, 255));

    // Start from the opposite of every state the material sets, so that each
    // of them has to be sent.
    device->SetBlending(kBlendOne, kBlendZero);
    device->SetDepthParams(kDepthWriteOn, kFuncAlways);
    device->SetCulling(kCullBack);
    device->SetColorWriteMask(15);
    device->SetAlphaTest(kFuncDisabled, 0.0F, false);
    device->SetTexture(0, 0, kTexDim2D, false);
    EXPECT_EQ(21, DrawnVertices());

    // The blend gives source x (1 - destination) + destination: 0.5 over 0.5 makes 0.75, and black
    // changes nothing. Destination alpha is left unwritten. With an odd 21 vertices per halo,
    // winding flips from one halo to the next in the strip, so culling has to be off for all of
    // them to show.
    const std::string expected[] = {
        GLCall("glBlendFunc", GL_ONE_MINUS_DST_COLOR, GL_ONE),
        GLCall("glDepthMask", GL_FALSE),
        GLCall("glDepthFunc", GL_LEQUAL),
        GLCall("glDisable", GL_CULL_FACE),
        GLCall("glColorMask", GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE),
        GLCall("glEnable", GL_ALPHA_TEST),
        GLCall("glAlphaFunc", GL_GREATER, 0.0F),
    };
    for (const std::string& call : expected)
        EXPECT_EQ(1, gl.Count(call)) << call << "\n" << gl.Dump();

    // The falloff texture goes to stage 0, and only there.
    const std::string bind = GLCall("glBindTexture", GL_TEXTURE_2D, static_cast<GLuint>(falloff->GetTextureID()));
    std::string unitAtBind;
    // A bind goes to the unit chosen by the latest glActiveTexture. Unit 0 is assumed at the
    // start, because no such call is recorded if it was already active.
    std::string unit = GLCall("glActiveTexture", GL_TEXTURE0);
    for (const std::string& call : gl.Calls())
    {
        // True only when the call starts with this text.
        if (call.rfind("glActiveTexture(", 0) == 0)
            unit = call;
        else if (call == bind)
            unitAtBind = unit;
    }
    // If the texture was not bound at all, unitAtBind is still empty and this fails too.
    EXPECT_EQ(GLCall("glActiveTexture", GL_TEXTURE0), unitAtBind) << gl.Dump();
    EXPECT_EQ(0, gl.Count(GLCall("glActiveTexture", GL_TEXTURE1))) << gl.Dump();

    SetManagerPtrInContext(ManagerContext::kRenderSettings, nullptr);
    // The settings go before the texture they refer to.
    DestroyObject(settings);
    DestroyObject(falloff);
}

TEST_F(HaloDrawing, AReplacementShaderDrawsHalosOnlyThroughAMatchingSubShader)
{
    // The two passes blend differently, so the recorded glBlendFunc tells which subshader was
    // used.
    Torvu::Material* replacement = Torvu::Material::CreateMaterial(
        "Shader \"Replace Halos\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Blend Zero One } } "
        "SubShader { Tags { \"RenderType\" = \"Overlay\" } Pass { Blend One One } } }",
        0);
    Torvu::Material* opaqueOnly = Torvu::Material::CreateMaterial(
        "Shader \"Replace Opaque\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { } } }", 0);
    AddHalos(2, ColorRGBA32(255, 255, 255, 255));

    struct Case
    {
        const char* what;
        Shader* shader;
        const char* tag;
        int vertices;
    };
    // With a tag name, the halo shader's own value for that tag, Overlay for RenderType, must
    // match a subshader of the replacement. Without a value or a match the halos are left out
    // instead of falling back to their own material. Two halos make 42 vertices.
    const Case cases[] = {
        {"the halo's own RenderType picks the Overlay subshader", replacement->GetShader(), "RenderType", 42},
        {"no subshader for Overlay", opaqueOnly->GetShader(), "RenderType", 0},
        {"a tag the halo shader lacks", replacement->GetShader(), "LightMode", 0},
        {"no tag: the replacement's first subshader", replacement->GetShader(), "", 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Neither replacement pass uses this blending, so the chosen pass has to send its own.
        device->SetBlending(kBlendSrcAlpha, kBlendOneMinusSrcAlpha);
        EXPECT_EQ(c.vertices, DrawnVertices(c.shader, c.tag));
        if (c.vertices == 0)
        {
            // Drawing stops before the matrices are touched, not just before the draw call.
            EXPECT_EQ(0, gl.Count("glPushMatrix()")) << gl.Dump();
            continue;
        }
        // The replacement's pass, not the halo material's blending.
        EXPECT_EQ(0, gl.Count(GLCall("glBlendFunc", GL_ONE_MINUS_DST_COLOR, GL_ONE))) << gl.Dump();
        const bool overlay = std::string(c.tag) == "RenderType";
        EXPECT_EQ(1, gl.Count(overlay ? GLCall("glBlendFunc", GL_ONE, GL_ONE) : GLCall("glBlendFunc", GL_ZERO, GL_ONE)))
            << gl.Dump();
    }

    for (Torvu::Material* material : {replacement, opaqueOnly})
    {
        // Fetched first, because the shader is reached through the material and is destroyed
        // separately after it.
        Shader* shader = material->GetShader();
        DestroyObject(material);
        DestroyObject(shader);
    }
}
