// The GUI layer's shared element set (joined and left with the elements'
// activation, nothing left behind by a destroyed element), its drawing order
// by depth under the camera's culling mask, and its hit tests: the greatest
// depth wins, the first in instance-ID order among equals, layer 2 is never
// hit and points outside the camera's viewport hit nothing. A camera's
// render draws its GUI layer once, after the image filters, with the shader
// of a script's render only.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/GUI/GUIElement.h"
#include "Runtime/GUI/GUILayer.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"

namespace gui_layer_tests
{
// An element with a fixed screen rectangle that records its draws by game
// object name and tag, and the replacement shader each draw was given.
class GUIRectProbe : public GUIElement
{
    REGISTER_DERIVED_CLASS_WITH_ID(GUIRectProbe, GUIElement, 290)
public:
    explicit GUIRectProbe(ObjectCreationMode mode)
        : Super(mode)
    {
    }
    virtual ~GUIRectProbe() {}

    static std::vector<std::string>& Drawn()
    {
        static std::vector<std::string> drawn;
        return drawn;
    }

    static std::vector<Shader*>& Shaders()
    {
        static std::vector<Shader*> shaders;
        return shaders;
    }

    virtual void RenderGUIElement(Shader* replacementShader, const std::string& replacementTag) override
    {
        Drawn().push_back(std::string(GetGameObject().GetName()) + replacementTag);
        Shaders().push_back(replacementShader);
    }
    virtual Rectf GetScreenRect(Camera* camera) override
    {
        lastCamera = camera;
        return rect;
    }

    Rectf rect;
    Camera* lastCamera = nullptr;
};

IMPLEMENT_CLASS(GUIRectProbe, nullptr, nullptr)

namespace
{
const int kProbeClassID = 290;

void DestroyGameObject(Torvu::GameObject* gameObject)
{
    if (gameObject != nullptr)
        DestroyObjectMonoImmediate(PPtr<Object>(gameObject->GetInstanceID()), false);
}

bool IsInSet(const GUIElement* element)
{
    return GUILayer::GetGUIElements().get_set().count(PPtr<GUIElement>(element)) != 0;
}

class GUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GUIRectProbe::Drawn().clear();
        m_CameraObject =
            &CreateGameObject("camera", "Transform", "Camera", "GUILayer", static_cast<const char*>(nullptr));
        camera = m_CameraObject->QueryComponent<Camera>();
        layer = m_CameraObject->QueryComponent<GUILayer>();
        ASSERT_NE(nullptr, camera);
        ASSERT_NE(nullptr, layer);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
    }

    void TearDown() override
    {
        for (Torvu::GameObject* object : m_Objects)
            DestroyGameObject(object);
        DestroyGameObject(m_CameraObject);
        GUIRectProbe::Drawn().clear();
        EXPECT_TRUE(GUILayer::GetGUIElements().empty());
        EXPECT_TRUE(GUILayer::GetGUIElements().get_pending().empty());
    }

    // A probe on its own game object at local depth z; the set's changes are
    // still queued.
    GUIRectProbe& MakeProbe(const char* name, const Rectf& rect, float z, int gameObjectLayer = 0)
    {
        Torvu::GameObject& object = CreateGameObject(name, "Transform", static_cast<const char*>(nullptr));
        m_Objects.push_back(&object);
        object.SetLayer(gameObjectLayer);
        object.QueryComponent<Transform>()->SetLocalPosition(Vector3f(0, 0, z));
        std::string error;
        GUIRectProbe* probe = static_cast<GUIRectProbe*>(AddComponent(object, kProbeClassID, nullptr, &error));
        EXPECT_NE(nullptr, probe) << error;
        probe->rect = rect;
        return *probe;
    }

    // Destroys the probe's game object at once.
    void DestroyProbe(GUIRectProbe& probe)
    {
        Torvu::GameObject* object = &probe.GetGameObject();
        m_Objects.erase(std::remove(m_Objects.begin(), m_Objects.end(), object), m_Objects.end());
        DestroyGameObject(object);
    }

    // Applies the queued changes through a draw and forgets what it drew.
    void ApplyChanges()
    {
        layer->PostRender(nullptr, std::string());
        GUIRectProbe::Drawn().clear();
    }

    std::string HitName(const Vector2f& point)
    {
        GUIElement* hit = layer->HitTest(point);
        return hit != nullptr ? hit->GetGameObject().GetName() : "none";
    }

    Camera* camera = nullptr;
    GUILayer* layer = nullptr;

private:
    Torvu::GameObject* m_CameraObject = nullptr;
    std::vector<Torvu::GameObject*> m_Objects;
};
} // namespace

TEST(GUIElement, HitTestTakesTheRectanglesNearEdgesAndLeavesItsFarEdges)
{
    Torvu::GameObject& object = CreateGameObject("probe", "Transform", static_cast<const char*>(nullptr));
    std::string error;
    GUIRectProbe* probe = static_cast<GUIRectProbe*>(AddComponent(object, kProbeClassID, nullptr, &error));
    ASSERT_NE(nullptr, probe) << error;
    probe->rect = Rectf(10, 20, 30, 40);
    Camera* const someCamera = reinterpret_cast<Camera*>(0x10);
    struct Case
    {
        Vector2f point;
        bool hit;
    };
    const Case cases[] = {{Vector2f(10, 20), true},  {Vector2f(39.99F, 59.99F), true}, {Vector2f(40, 30), false},
                          {Vector2f(20, 60), false}, {Vector2f(9.99F, 30), false},     {Vector2f(20, 19.99F), false},
                          {Vector2f(25, 40), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.hit, probe->HitTest(c.point, someCamera));
        EXPECT_EQ(someCamera, probe->lastCamera);
    }
    DestroyGameObject(&object);
}

TEST_F(GUILayerTest, ElementsJoinAndLeaveTheSharedSetWithTheirActivationAtTheNextDraw)
{
    GUIRectProbe& probe = MakeProbe("a", Rectf(0, 0, 10, 10), 0);
    const PPtr<GUIElement> reference(&probe);
    // Queued, not yet in the set.
    EXPECT_TRUE(GUILayer::GetGUIElements().is_known(reference));
    EXPECT_FALSE(IsInSet(&probe));
    layer->PostRender(nullptr, std::string());
    EXPECT_TRUE(IsInSet(&probe));
    EXPECT_EQ(std::vector<std::string>{"a"}, GUIRectProbe::Drawn());

    // Disabled: still in the set until the next draw, which no longer draws it.
    probe.SetEnabled(false);
    EXPECT_TRUE(IsInSet(&probe));
    GUIRectProbe::Drawn().clear();
    layer->PostRender(nullptr, std::string());
    EXPECT_FALSE(IsInSet(&probe));
    EXPECT_TRUE(GUIRectProbe::Drawn().empty());

    // A deactivated game object takes its element out the same way.
    probe.SetEnabled(true);
    ApplyChanges();
    ASSERT_TRUE(IsInSet(&probe));
    probe.GetGameObject().Deactivate();
    ApplyChanges();
    EXPECT_FALSE(IsInSet(&probe));
    probe.GetGameObject().Activate();
    ApplyChanges();
    EXPECT_TRUE(IsInSet(&probe));
}

TEST_F(GUILayerTest, ADestroyedElementLeavesNoEntryInTheSetOrItsQueue)
{
    GUIRectProbe& registered = MakeProbe("registered", Rectf(0, 0, 100, 100), 1);
    ApplyChanges();
    GUIRectProbe& queued = MakeProbe("queued", Rectf(0, 0, 100, 100), 2);
    const PPtr<GUIElement> registeredReference(&registered);
    const PPtr<GUIElement> queuedReference(&queued);
    ASSERT_TRUE(IsInSet(&registered));
    ASSERT_TRUE(GUILayer::GetGUIElements().is_known(queuedReference));

    DestroyProbe(registered);
    DestroyProbe(queued);
    EXPECT_FALSE(GUILayer::GetGUIElements().is_known(registeredReference));
    EXPECT_FALSE(GUILayer::GetGUIElements().is_known(queuedReference));
    EXPECT_TRUE(GUILayer::GetGUIElements().empty());
    layer->PostRender(nullptr, std::string());
    EXPECT_TRUE(GUIRectProbe::Drawn().empty());
    EXPECT_EQ("none", HitName(Vector2f(5, 5)));
}

TEST_F(GUILayerTest, PostRenderDrawsByAscendingLocalDepthWhatTheCameraSees)
{
    MakeProbe("z3", Rectf(), 3);
    MakeProbe("z-1", Rectf(), -1);
    MakeProbe("ignoreRaycast-z0", Rectf(), 0, 2);
    MakeProbe("culled-z1", Rectf(), 1, 5);
    MakeProbe("z2", Rectf(), 2);
    // Under a parent far ahead: the element's own local depth counts.
    GUIRectProbe& child = MakeProbe("child-z0.5", Rectf(), 0.5F);
    Torvu::GameObject& parent = CreateGameObject("parent", "Transform", static_cast<const char*>(nullptr));
    parent.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 100));
    child.QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>(), 0);
    ASSERT_FLOAT_EQ(0.5F, child.QueryComponent<Transform>()->GetLocalPosition().z);

    camera->SetCullingMask(~(1u << 5));
    // The queued additions are applied by this draw.
    layer->PostRender(nullptr, "/tag");
    EXPECT_EQ((std::vector<std::string>{"z-1/tag", "ignoreRaycast-z0/tag", "child-z0.5/tag", "z2/tag", "z3/tag"}),
              GUIRectProbe::Drawn());

    GUIRectProbe::Drawn().clear();
    camera->SetCullingMask(1u << 5);
    layer->PostRender(nullptr, std::string());
    EXPECT_EQ(std::vector<std::string>{"culled-z1"}, GUIRectProbe::Drawn());
    // The probe's game object belongs to the fixture, which destroys it.
    child.QueryComponent<Transform>()->SetParent(nullptr, 0);
    DestroyGameObject(&parent);
}

TEST_F(GUILayerTest, HitTestPicksTheGreatestDepthAmongTheElementsUnderThePoint)
{
    // Window 480 x 320, the camera over all of it: screen and pixel points agree.
    MakeProbe("back", Rectf(0, 0, 200, 100), 1);
    MakeProbe("front", Rectf(50, 25, 100, 50), 2);
    GUIRectProbe& twinA = MakeProbe("twinA", Rectf(300, 0, 100, 100), 4);
    GUIRectProbe& twinB = MakeProbe("twinB", Rectf(300, 0, 100, 100), 4);
    // Objects made at run time count their instance IDs down.
    const char* const firstTwin = twinA.GetInstanceID() < twinB.GetInstanceID() ? "twinA" : "twinB";
    MakeProbe("ignoreRaycast", Rectf(0, 0, 480, 320), 10, 2);
    MakeProbe("culled", Rectf(0, 200, 100, 100), 10, 5);
    MakeProbe("seen", Rectf(0, 200, 100, 100), -5, 6);
    camera->SetCullingMask(~(1u << 5));
    ApplyChanges();

    struct Case
    {
        Vector2f point;
        const char* hit;
    };
    const Case cases[] = {
        {Vector2f(10, 10), "back"},     {Vector2f(100, 50), "front"},
        {Vector2f(150, 50), "back"},    // front's far edge is outside it
        {Vector2f(350, 50), firstTwin}, // equal depth: the lower instance ID
        {Vector2f(450, 300), "none"},   // only the layer 2 element lies here
        {Vector2f(50, 250), "seen"},    // the culled element is nearer
        {Vector2f(480, 10), "none"},    // the viewport's right edge is outside
        {Vector2f(-0.5F, 10), "none"},  {Vector2f(10, 320), "none"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(c.hit, HitName(c.point));
    }

    // Queued changes wait for the next draw: a new nearer element is not hit yet.
    MakeProbe("late", Rectf(0, 0, 480, 320), 50);
    EXPECT_EQ("back", HitName(Vector2f(10, 10)));
    ApplyChanges();
    EXPECT_EQ("late", HitName(Vector2f(10, 10)));
}

TEST_F(GUILayerTest, HitTestMeasuresElementsInViewportUnitsTimesTheWindowSize)
{
    // The camera covers the upper right quarter of the 480 x 320 window: the
    // screen point (360, 240) is its viewport's middle, pixel point (240, 160).
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.5F, 0.5F, 0.5F));
    GUIRectProbe& middle = MakeProbe("middle", Rectf(230, 150, 20, 20), 0);
    MakeProbe("screen", Rectf(350, 230, 20, 20), 1);
    ApplyChanges();
    EXPECT_EQ("middle", HitName(Vector2f(360, 240)));
    EXPECT_EQ(camera, middle.lastCamera);
    // Points of the window outside the camera's viewport hit nothing.
    EXPECT_EQ("none", HitName(Vector2f(235, 155)));
    EXPECT_EQ("none", HitName(Vector2f(100, 240)));

    // A camera without a viewport hits nothing either.
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0.5F, 0.0F, 0.0F));
    EXPECT_EQ("none", HitName(Vector2f(360, 240)));
}

// ---------------------------------------------------------------------------
// The camera's render

namespace
{
const char* const kReplacementShader =
    "Shader \"Test/Replacement\" { SubShader { Pass { Lighting Off ZTest Always Color (0,1,0,1) } } }";
const char* const kCameraOwnShader =
    "Shader \"Test/CameraOwn\" { SubShader { Pass { Lighting Off ZTest Always Color (1,0,0,1) } } }";

// A camera with a GUI layer and a replacement shader of its own, rendering
// on the headless device, and one probe element it sees.
class GUILayerCameraTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        InstallRendererHooks();
        Facetlang::InitFacetlang();
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));
        GUIRectProbe::Drawn().clear();
        GUIRectProbe::Shaders().clear();

        m_Replacement = Torvu::Material::CreateMaterial(kReplacementShader, 0);
        m_CameraOwn = Torvu::Material::CreateMaterial(kCameraOwnShader, 0);
        ASSERT_TRUE(m_Replacement != nullptr && m_CameraOwn != nullptr);
        replacement = m_Replacement->GetShader();
        cameraOwn = m_CameraOwn->GetShader();

        m_CameraObject =
            &CreateGameObject("camera", "Transform", "Camera", "GUILayer", static_cast<const char*>(nullptr));
        camera = m_CameraObject->QueryComponent<Camera>();
        layer = m_CameraObject->QueryComponent<GUILayer>();
        ASSERT_TRUE(camera != nullptr && layer != nullptr);
        camera->SetReplacementShader(cameraOwn, std::string());

        m_ProbeObject = &CreateGameObject("probe", "Transform", static_cast<const char*>(nullptr));
        std::string error;
        ASSERT_NE(nullptr, AddComponent(*m_ProbeObject, kProbeClassID, nullptr, &error)) << error;
    }

    void TearDown() override
    {
        DestroyGameObject(m_ProbeObject);
        DestroyGameObject(m_CameraObject);
        GetRenderManager().SetCurrentCamera(nullptr);
        for (Torvu::Material* material : {m_Replacement, m_CameraOwn})
        {
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            // Leave the material system on a shader that stays.
            material->SetPassWithShader(0, Shader::GetDefault(), 0);
            DestroyObject(material);
            DestroyObject(shader);
        }
        GUIRectProbe::Drawn().clear();
        GUIRectProbe::Shaders().clear();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        HeadlessDeviceTest::TearDown();
    }

    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    Shader* replacement = nullptr;
    Shader* cameraOwn = nullptr;

private:
    Torvu::Material* m_Replacement = nullptr;
    Torvu::Material* m_CameraOwn = nullptr;
    Torvu::GameObject* m_CameraObject = nullptr;
    Torvu::GameObject* m_ProbeObject = nullptr;
};
} // namespace

TEST_F(GUILayerCameraTest, TheGUILayerDrawsOnceWhenTheCameraIsEnabledOrForcedAndOnlyScriptRendersReplace)
{
    const int kForce = Camera::kRenderFlagForcePostLayers;
    struct Case
    {
        const char* what;
        int flags;
        bool cameraEnabled;
        bool layerEnabled;
        bool scriptRender;
        bool drawn;
    };
    const Case cases[] = {
        {"an enabled camera", 0, true, true, false, true},
        {"a disabled camera", 0, false, true, false, false},
        {"a disabled camera with forced post layers", kForce, false, true, false, true},
        {"a disabled layer", kForce, true, false, false, false},
        {"a script render on an enabled camera", 0, true, true, true, true},
        {"a script render on a disabled camera", 0, false, true, true, false},
        {"a forced script render on a disabled camera", kForce, false, true, true, true},
        {"a forced script render with a disabled layer", kForce, true, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GUIRectProbe::Drawn().clear();
        GUIRectProbe::Shaders().clear();
        camera->SetEnabled(c.cameraEnabled);
        layer->SetEnabled(c.layerEnabled);
        camera->RenderCamera(c.flags | Camera::kRenderFlagSetRenderTarget, c.scriptRender ? replacement : nullptr,
                             c.scriptRender ? "/script" : "");
        if (!c.drawn)
        {
            EXPECT_TRUE(GUIRectProbe::Drawn().empty());
            continue;
        }
        // Once: the layer is no camera renderable drawn before the filters too.
        EXPECT_EQ(std::vector<std::string>{c.scriptRender ? "probe/script" : "probe"}, GUIRectProbe::Drawn());
        // The camera's own replacement shader is not handed to the GUI.
        EXPECT_EQ(std::vector<Shader*>{c.scriptRender ? replacement : nullptr}, GUIRectProbe::Shaders());
    }
}

} // namespace gui_layer_tests
