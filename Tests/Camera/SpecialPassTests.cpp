/*
 * Runs parsed shader passes against a device that records its GL calls, then checks what they left
 * behind: pool counts, recorded calls, logged errors and the global property sheet. The usual path
 * is to parse a pass, choose a current camera, put an object's slot in the render queue and apply
 * the pass. The passes' texture slots, the buffer pool, the current slot and the global sheet are
 * shared by the whole process, so the fixture resets most of them around each test. Copies are not
 * seen directly but are counted from recorded matrix pushes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "External/facetlang/Library/FacetlangParser.h"
#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/GrabPass.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/OffScreenPass.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Fixtures/Camera/FakeRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraModule.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderTexture.h"
#include "Runtime/Camera/SpecialPasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"
#include "Tests/TestSupport/LogCapture.h"

// The grab and off-screen passes over the render pipeline: their temporary
// textures, the grab made once per frame and camera, and the texture mapped
// onto the object being drawn. This device makes no render texture, so a
// grab never gets its texture as the target: the copy is attempted (the
// matrices are pushed and creating the texture fails) but nothing on the
// screen is cleared.

namespace special_pass_tests
{
namespace
{
typedef std::unique_ptr<Facetlang::IntShader> ShaderPtr;

// Compared as a whole message by CountExact, so this text has to match the logged error character
// for character.
const char kCreateFailed[] =
    "RenderTexture.Create failed: width and height must be smaller than max Render Texture Size";

// Owns what a pass needs around it: the parsed shader, cameras, a drawn object and a time manager.
// Helpers create these on demand, and TearDown undoes only what was created.
class SpecialPassTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        Facetlang::InitFacetlang();
        // Installing null hands back the service that was there, which TearDown reinstalls, and
        // leaves the place empty before the hooks are installed.
        m_Previous = InstallService<Facetlang::RenderToTexturePassTargets>(nullptr);
        InstallSpecialPassHooks();
        // The pool's counts below start from an empty pool, whatever earlier
        // tests in this process left in it.
        RenderBufferManager::Cleanup();
        // Runs after the pool has been emptied, so no slot or remembered grab from an earlier test
        // can satisfy the first request of this one.
        CleanupSpecialPasses();
        // A 480 x 320 screen: the surface turned on its side.
        GetScreenManager().SetResolution(480, 320, false);
        Facetlang::g_CleanupFunction = nullptr;
    }

    void TearDown() override
    {
        // The global pointer is cleared before the slot it refers to is released, and the slot is
        // released before the renderer whose node it was made from.
        renderqueue::g_CurrentSlot = nullptr;
        Facetlang::g_CleanupFunction = nullptr;
        if (m_Slot != nullptr)
            Torvu::ReleaseSceneSlot(*m_Slot);
        m_Renderer.reset();
        for (Torvu::GameObject* camera : m_Cameras)
            DestroyGameObject(*camera);
        GetRenderManager().SetCurrentCamera(nullptr);
        if (m_Time != nullptr)
        {
            // The context lets go of the manager before the object is destroyed, so nothing can
            // look up a dead time manager.
            SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
            DestroyObject(m_Time);
        }
        m_Shader.reset();
        CleanupSpecialPasses();
        RenderBufferManager::Cleanup();
        RenderBufferManager::SetTempBuffersClearedCallback(nullptr);
        InstallService(m_Previous);
        // Puts back the upright 320 x 480 screen that SetUp had turned to 480 x 320.
        GetScreenManager().SetResolution(320, 480, false);
        RecordedDeviceTest::TearDown();
    }

    // Wraps the pass text in a minimal shader and returns its first pass, cast to the wanted type.
    // A parse failure or a pass of another type fails the test and gives null, so callers check
    // the result. The pass is reached through m_Shader, which the next call replaces, so a pointer
    // from an earlier call must not be used afterwards.
    template<class PassType>
    PassType* ParsePass(const std::string& passText)
    {
        m_Shader.reset(Facetlang::ParseShader(("Shader \"Special\" { SubShader { " + passText + " } }").c_str()));
        if (m_Shader == nullptr)
        {
            ADD_FAILURE() << "did not parse: " << passText;
            return nullptr;
        }
        PassType* pass = dynamic_cast<PassType*>(m_Shader->GetSubShader(0).GetPass(0));
        EXPECT_NE(nullptr, pass) << passText;
        return pass;
    }

    // Makes a new camera and sets it as the current one. Earlier cameras stay alive until
    // TearDown, so switching cameras never leaves the previous one destroyed in the middle of a
    // test.
    Camera& UseCamera(const char* name)
    {
        m_Cameras.push_back(&MakeGameObject(name, "Camera"));
        Camera& camera = *m_Cameras.back()->QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(&camera);
        return camera;
    }

    // A renderer in the scene whose slot is the render queue's current one.
    void DrawObject()
    {
        // Call this at most once per test: m_Slot is overwritten here and TearDown releases only
        // the last one. The assertions below leave just this helper, not the test that called it.
        m_Renderer.reset(new FakeRenderer(Vector3f(0, 0, 5), 1.0F));
        m_Renderer->Join();
        ASSERT_NE(nullptr, m_Renderer->GetSceneNode());
        // Held as a culler holds it.
        m_Slot = Torvu::MakeSceneSlot(m_Renderer->GetSceneNode());
        m_Slot->refCount = 1;
        renderqueue::g_CurrentSlot = m_Slot;
        ASSERT_NE(nullptr, renderqueue::g_CurrentSlot);
    }

    // Moves the time manager on by one update, creating and registering it on first use. A test
    // that never calls this stays within a single frame.
    void NextFrame()
    {
        if (m_Time == nullptr)
        {
            m_Time = Object::Produce(ClassID(TimeManager));
            SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        }
        static_cast<TimeManager*>(m_Time)->Update();
    }

    // Each copy pushes the projection and model-view matrices.
    int CopiesMade() const { return gl.Count("glPushMatrix()") / 2; }

    Facetlang::RenderToTexturePassTargets* m_Previous = nullptr;
    ShaderPtr m_Shader;
    std::unique_ptr<FakeRenderer> m_Renderer;
    // Carries one reference taken by DrawObject and given up in TearDown; null when the test drew
    // nothing.
    SceneSlot* m_Slot = nullptr;
    std::vector<Torvu::GameObject*> m_Cameras;
    // Stays null until NextFrame is called, which is how TearDown knows whether there is a manager
    // to unregister.
    Object* m_Time = nullptr;
};
} // namespace

TEST_F(SpecialPassTest, TextureSizeIsTheSizeOrTheScaledScreen)
{
    struct Case
    {
        const char* pass;
        int width, height;
    };
    // An explicit size gives a square texture, while a scale applies to each side of the 480 x 320
    // screen: 480 * 0.25 = 120 and 320 * 0.25 = 80. With neither given, the off-screen pass comes
    // out at half the screen, 240 x 160.
    const Case cases[] = {
        {"GrabPass { TextureSize 128 }", 128, 128},
        {"GrabPass { TextureScale 0.25 }", 120, 80},
        {"OffscreenPass { }", 240, 160},
    };
    for (const Case& c : cases)
    {
        Facetlang::R2TPass* pass = ParsePass<Facetlang::R2TPass>(c.pass);
        if (pass == nullptr)
            continue;
        RenderTexture* texture = specialpasses::GetSizedTexture(*pass);
        ASSERT_NE(nullptr, texture) << c.pass;
        EXPECT_EQ(c.width, texture->GetWidth()) << c.pass;
        EXPECT_EQ(c.height, texture->GetHeight()) << c.pass;
        EXPECT_EQ(kDepthFormat24, texture->GetDepthFormat()) << c.pass;
        EXPECT_EQ(kRTFormatARGB32, texture->GetColorFormat()) << c.pass;
    }
}

TEST_F(SpecialPassTest, ASlotKeepsItsTextureUntilTheSizeChanges)
{
    Facetlang::GrabPass* pass = ParsePass<Facetlang::GrabPass>("GrabPass { TextureSize 64 }");
    ASSERT_NE(nullptr, pass);
    RenderTexture* first = specialpasses::GetSizedTexture(*pass);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, specialpasses::GetSizedTexture(*pass));
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount());

    // Another size in the same slot: the old texture goes back to the pool.
    pass->SetTextureSize(32);
    RenderTexture* second = specialpasses::GetSizedTexture(*pass);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(32, second->GetWidth());
    // The slot holds the 32 texture as the one taken, and the 64 texture has moved to the free
    // list rather than being destroyed.
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(1, RenderBufferManager::GetFreeCount());

    // The off-screen slot is another texture.
    Facetlang::OffScreenPass offScreen{Facetlang::ShaderState()};
    offScreen.SetTextureSize(32);
    // Both passes now ask for 32, so size cannot explain the difference: each kind of pass has its
    // own slot.
    EXPECT_NE(second, specialpasses::GetSizedTexture(offScreen));
    EXPECT_EQ(2, RenderBufferManager::GetTakenCount());
}

TEST_F(SpecialPassTest, FreeingEveryTemporaryTextureEmptiesTheSlots)
{
    Facetlang::GrabPass* pass = ParsePass<Facetlang::GrabPass>("GrabPass { TextureSize 64 }");
    ASSERT_NE(nullptr, pass);
    ASSERT_NE(nullptr, specialpasses::GetSizedTexture(*pass));
    RenderBufferManager::Cleanup();
    EXPECT_EQ(0, RenderBufferManager::GetTakenCount());

    // A fresh texture, and the destroyed one is not handed back to the pool.
    LogCapture log;
    // The log capture starts after the clean-up, so the zero count below covers this request
    // alone.
    RenderTexture* fresh = specialpasses::GetSizedTexture(*pass);
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(64, fresh->GetWidth());
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

// A grab is repeated only when the camera or the frame changes. ApplyPass returns false whether or
// not it copied, so the test relies on the copy count.
TEST_F(SpecialPassTest, GrabsOncePerFrameAndCamera)
{
    Facetlang::GrabPass* pass = ParsePass<Facetlang::GrabPass>("GrabPass { TextureSize 128 }");
    ASSERT_NE(nullptr, pass);
    LogCapture log;

    // Without an object being drawn nothing happens.
    UseCamera("First");
    EXPECT_FALSE(pass->ApplyPass());
    EXPECT_EQ(0, CopiesMade());

    DrawObject();
    EXPECT_FALSE(pass->ApplyPass());
    EXPECT_FALSE(pass->ApplyPass());
    // Two applications, one copy: the failed attempt still counts as this frame's grab and is not
    // retried.
    EXPECT_EQ(1, CopiesMade()) << gl.Dump();

    UseCamera("Second");
    pass->ApplyPass();
    pass->ApplyPass();
    EXPECT_EQ(2, CopiesMade());

    NextFrame();
    pass->ApplyPass();
    pass->ApplyPass();
    // The camera is still the second one, so the third copy comes from the new frame alone.
    EXPECT_EQ(3, CopiesMade());

    // The texture never became the target here, so the screen was not
    // cleared; each copy tried to make it.
    EXPECT_EQ(0u, gl.CallsNamed("glClear").size()) << gl.Dump();
    EXPECT_EQ(3, log.CountExact(kCreateFailed, kError)) << log.Dump();
}

TEST_F(SpecialPassTest, GrabbedTextureMapsOntoTheObjectThroughTheCamera)
{
    Facetlang::GrabPass* pass = ParsePass<Facetlang::GrabPass>("GrabPass { TextureSize 128 BorderScale 2 }");
    ASSERT_NE(nullptr, pass);
    Camera& camera = UseCamera("Camera");
    DrawObject();
    LogCapture log;
    pass->ApplyPass();

    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    // 25.6 is a tenth of the 128 texture size times the border scale of 2.
    EXPECT_FLOAT_EQ(25.6F, sheet->GetFloat(Facetlang::FastPropertyName("_BorderSize")));
    Facetlang::TexEnv* environment = sheet->GetTexEnv(Facetlang::FastPropertyName("_GrabTexture"));
    ASSERT_NE(nullptr, environment);
    // The size has not changed since the grab, so this returns the slot's existing texture and its
    // ID can be compared with the published one.
    RenderTexture* texture = specialpasses::GetSizedTexture(*pass);
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(texture->GetInstanceID(), environment->GetTextureID());
    EXPECT_EQ(kTexGenObject, environment->GetTexGen());
    // The scale is the texture's size in pixels, not a 0 to 1 factor.
    EXPECT_EQ(128.0F, environment->GetTextureScaleX());
    EXPECT_EQ(128.0F, environment->GetTextureScaleY());

    // Clip space to [0, 1] after the camera; the fake renderer's object
    // matrix is the identity.
    Matrix4x4f bias;
    bias.SetIdentity();
    for (int i = 0; i < 3; i++)
    {
        // Half the value plus a half: -1 becomes 0, 0 becomes 0.5 and 1 becomes 1.
        bias.Get(i, i) = 0.5F;
        bias.Get(i, 3) = 0.5F;
    }
    // Read from right to left: world to camera, then projection, then the bias.
    const Matrix4x4f expected = bias * camera.GetProjectionMatrix() * camera.GetWorldToCameraMatrix();
    for (int i = 0; i < 16; i++)
        EXPECT_FLOAT_EQ(expected.GetPtr()[i], environment->GetMatrix().GetPtr()[i]) << i;
}

TEST_F(SpecialPassTest, SecondGrabInTheFramePublishesTheTextureAgain)
{
    Facetlang::GrabPass* pass = ParsePass<Facetlang::GrabPass>("GrabPass { TextureSize 128 BorderScale 2 }");
    ASSERT_NE(nullptr, pass);
    UseCamera("Camera");
    DrawObject();
    LogCapture log;
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    const Facetlang::FastPropertyName grabTexture("_GrabTexture");
    const Facetlang::FastPropertyName borderSize("_BorderSize");
    pass->ApplyPass();
    RenderTexture* texture = specialpasses::GetSizedTexture(*pass);
    ASSERT_NE(nullptr, texture);

    // Another object drawn with the pass in the same frame: no second copy,
    // but its texture and border are there again.
    sheet->SetTexture(grabTexture, nullptr);
    // With the texture and border wiped, the values checked below can only come from the second
    // ApplyPass.
    sheet->SetFloat(borderSize, 0.0F);
    pass->ApplyPass();
    EXPECT_EQ(1, CopiesMade()) << gl.Dump();
    EXPECT_FLOAT_EQ(25.6F, sheet->GetFloat(borderSize));
    Facetlang::TexEnv* environment = sheet->GetTexEnv(grabTexture);
    ASSERT_NE(nullptr, environment);
    EXPECT_EQ(texture->GetInstanceID(), environment->GetTextureID());
    EXPECT_EQ(kTexGenObject, environment->GetTexGen());
}

TEST_F(SpecialPassTest, FullTearDownForgetsTheLastGrab)
{
    Facetlang::GrabPass* pass = ParsePass<Facetlang::GrabPass>("GrabPass { TextureSize 64 }");
    ASSERT_NE(nullptr, pass);
    UseCamera("Camera");
    DrawObject();
    LogCapture log;
    pass->ApplyPass();
    EXPECT_EQ(1, CopiesMade());

    // The player's clean-up of every object: the pool's textures, the passes'
    // slots, the parsed blit and the memory of the last grab all go.
    ReleaseTemporaryRenderBuffers();
    EXPECT_EQ(0, RenderBufferManager::GetTakenCount());
    // Neither NextFrame nor UseCamera has been called since the first grab, so without the release
    // this call would make no copy.
    pass->ApplyPass();
    EXPECT_EQ(2, CopiesMade()) << "same frame and camera, yet nothing remembered";
    EXPECT_EQ(1, RenderBufferManager::GetTakenCount()) << "a fresh slot texture";
}

TEST_F(SpecialPassTest, ScreenTextureNeedsAnObjectBeingDrawn)
{
    RenderTexture* texture = RenderBufferManager::GetTempBuffer(16, 16, kDepthFormat24, kRTFormatARGB32, false, false);
    ASSERT_NE(nullptr, texture);
    // No slot is current yet, so the call must leave the sheet without an entry. No other test
    // here uses this property name, which keeps the null check below meaningful.
    specialpasses::SetScreenTexture(texture, "_SomeScreenTexture");
    Facetlang::GlobalPropertySheet* sheet = Facetlang::GetGlobalProperties(Facetlang::kGlobalSheetDefault);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(nullptr, sheet->GetTexEnv(Facetlang::FastPropertyName("_SomeScreenTexture")));

    DrawObject();
    specialpasses::SetScreenTexture(texture, "_SomeScreenTexture");
    Facetlang::TexEnv* environment = sheet->GetTexEnv(Facetlang::FastPropertyName("_SomeScreenTexture"));
    ASSERT_NE(nullptr, environment);
    EXPECT_EQ(texture->GetInstanceID(), environment->GetTextureID());
}

TEST_F(SpecialPassTest, OffScreenPassWithoutATargetDrawsAndClearsNothing)
{
    Facetlang::OffScreenPass* pass =
        ParsePass<Facetlang::OffScreenPass>("OffscreenPass { TextureSize 64 ClearColor (1, 0, 0, 1) ClearDepth }");
    ASSERT_NE(nullptr, pass);
    UseCamera("Camera");
    DrawObject();
    LogCapture log;
    // Empties the recording so that the glClear check sees only what ApplyPass does.
    gl.Clear();
    EXPECT_FALSE(pass->ApplyPass());
    // SetUp left this null, so it shows that a pass without its target schedules no clean-up for
    // later.
    EXPECT_EQ(nullptr, Facetlang::g_CleanupFunction);
    EXPECT_EQ(0u, gl.CallsNamed("glClear").size()) << gl.Dump();
    // The failed texture must not stay behind as the active target, or later drawing would be
    // aimed at it.
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_EQ(1, log.CountExact(kCreateFailed, kError)) << log.Dump();
}

} // namespace special_pass_tests
