// GUITexture: its stored form, the sheet it builds for its texture, its draw
// box, and drawing through a camera on the headless device.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GUI/GUILayer.h"
#include "Runtime/GUI/GUITexture.h"
#include "Runtime/GUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// Steps before returning, so the first call gives 1310002 and the next 1310004. The counter is
// static and shared by the whole test process, so copies read back one after another never get the
// same ID.
int NextReadInstanceID()
{
    static int next = 1310000;
    next += 2;
    return next;
}

// Takes the pointer by reference and clears it, so a second call, or a call for an object that was
// never created, does nothing. Teardown relies on this when SetUp stops early.
void DestroyGameObject(Torvu::GameObject*& gameObject)
{
    if (gameObject != nullptr)
        DestroyObjectMonoImmediate(PPtr<Object>(gameObject->GetInstanceID()), false);
    gameObject = nullptr;
}

// Gives null both when the element has no sheet and when its sheet holds no "_MainTex". Tests
// therefore assert on the result before they read through it. The pointer belongs to the sheet, so
// it has to be fetched again after anything that may rebuild the sheet.
const Facetlang::TexEnv* MainTexEnv(const GUITexture& element)
{
    const Facetlang::PropertySheet* sheet = element.GetSheet();
    return sheet != nullptr ? sheet->GetTexEnv(Facetlang::FastPropertyName("_MainTex")) : nullptr;
}

// Compares member by member, so a failure names the coordinate that is off. EXPECT_FLOAT_EQ allows
// a few units in the last place, which leaves room for rounding in the box arithmetic.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_FLOAT_EQ(expected.x, actual.x);
    EXPECT_FLOAT_EQ(expected.y, actual.y);
    EXPECT_FLOAT_EQ(expected.width, actual.width);
    EXPECT_FLOAT_EQ(expected.height, actual.height);
}

// A game object with a transform and a GUITexture.
struct GUITextureObject
{
    // The null pointer ends the list of component names, and the cast gives it the same type as
    // the names before it. The two component pointers are looked up once here and are null if the
    // component is missing, which is why the fixtures assert on element.
    void Create()
    {
        object = &CreateGameObject("gui texture", "Transform", "GUITexture", static_cast<const char*>(nullptr));
        element = object->QueryComponent<GUITexture>();
        transform = object->QueryComponent<Transform>();
    }
    // Clears only object. The element and transform pointers keep their old values and must not be
    // used after this until Create runs again.
    void Destroy() { DestroyGameObject(object); }

    // Position and scale act as fractions of the viewport: position is the centre of the box and
    // scale its size. Position 0.5 with scale 0.5 therefore covers the range from 0.25 to 0.75 on
    // that axis.
    void Place(const Vector3f& position, const Vector3f& scale)
    {
        transform->SetLocalPosition(position);
        transform->SetLocalScale(scale);
    }

    Torvu::GameObject* object = nullptr;
    GUITexture* element = nullptr;
    Transform* transform = nullptr;
};
} // namespace

// ---------------------------------------------------------------------------
// Stored form, sheet, draw box

class GUITextureTest : public ::testing::Test
{
protected:
    // The language runtime is started before the element exists, since setting a texture or colour
    // can build a sheet from a shader. The fatal assert keeps the test bodies from running with a
    // null element.
    void SetUp() override
    {
        Facetlang::InitFacetlang();
        gui.Create();
        ASSERT_NE(nullptr, gui.element);
    }
    // The element goes first, so it never outlives the texture it refers to.
    void TearDown() override
    {
        gui.Destroy();
        texture.reset();
    }

    GUITextureObject gui;
    // Keeps the texture alive for the element, which is only given the raw pointer.
    TextureHolder texture;
};

// The same checks run twice. The first pass sees a fresh element, then gives each checked property
// a value other than its default and calls Reset. The second pass must find the defaults again, so
// construction and Reset cannot drift apart.
TEST_F(GUITextureTest, ANewGUITextureHasTheResetValues)
{
    for (int pass = 0; pass < 2; pass++)
    {
        SCOPED_TRACE(pass == 0 ? "new" : "after Reset");
        GUITexture& element = *gui.element;
        EXPECT_EQ(nullptr, element.GetTexture());
        EXPECT_EQ(ColorRGBAf(0.5F, 0.5F, 0.5F, 0.5F), element.GetColor());
        ExpectRect(Rectf(0, 0, 0, 0), element.GetPixelInset());
        EXPECT_EQ(0, element.GetLeftBorder());
        EXPECT_EQ(0, element.GetRightBorder());
        EXPECT_EQ(0, element.GetTopBorder());
        EXPECT_EQ(0, element.GetBottomBorder());
        // Checked on the new element only: SetTexture in the first pass builds a sheet, and the
        // test makes no demand that Reset drops it.
        if (pass == 0)
        {
            EXPECT_EQ(nullptr, element.GetSheet());
        }

        // On the second pass this replaces the first texture. By then Reset has cleared the
        // element's reference to it, as the checks at the top of the pass confirm.
        texture = MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
        element.SetTexture(texture.get());
        element.SetColor(ColorRGBAf(1, 0, 0, 1));
        element.SetPixelInset(Rectf(1, 2, 3, 4));
        element.SetBorders(1, 2, 3, 4);
        element.Reset();
    }
}

// The type tree lists the fields in the order they are stored. Renaming, retyping, adding or
// moving a field fails here, and would also change the layout of data already written.
TEST_F(GUITextureTest, StoredFieldsHaveTheirNamesTypesAndOrder)
{
    TypeTree tree;
    GenerateTypeTreeForData(*gui.element, "GUITexture", tree, kSerializedFileTypeTree);
    // Each direct child becomes one "type name" string, so a single vector comparison covers
    // names, types, order and count together. Nested members, such as those of the rectangle, are
    // not looked at.
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_TypeName + " " + child.m_FieldName);
    EXPECT_EQ((std::vector<std::string>{"PPtr<GameObject> m_GameObject", "bool m_Enabled", "PPtr<Texture> m_Texture",
                                        "ColorRGBA m_Color", "Rectf m_PixelInset", "int m_LeftBorder",
                                        "int m_RightBorder", "int m_TopBorder", "int m_BottomBorder"}),
              fields);
}

TEST_F(GUITextureTest, StoredFormReadsBackInBothByteOrdersAndBuildsItsSheetWhenAwakened)
{
    texture = MakeFilledTexture(8, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    GUITexture& element = *gui.element;
    // The four borders all differ, as do the colour channels and the inset's members, so two
    // swapped fields cannot cancel out. The fractions used are exact in binary, which lets the
    // colour be compared for equality after the round trip.
    element.SetTexture(texture.get());
    element.SetColor(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F));
    element.SetPixelInset(Rectf(-4.5F, 3.0F, 9.0F, -2.0F));
    element.SetBorders(1, 2, 3, 4);
    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        LogCapture log;
        // The original element stays alive beside the copy, so each pass reads the copy in under
        // an instance ID of its own.
        GUITexture* copy = WriteAndReadBack(element, {gui.object, gui.transform, gui.element, texture.get()}, order,
                                            NextReadInstanceID());
        ASSERT_NE(nullptr, copy) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(texture.get(), copy->GetTexture());
        EXPECT_EQ(ColorRGBAf(0.25F, 0.5F, 0.75F, 1.0F), copy->GetColor());
        ExpectRect(Rectf(-4.5F, 3.0F, 9.0F, -2.0F), copy->GetPixelInset());
        EXPECT_EQ(1, copy->GetLeftBorder());
        EXPECT_EQ(2, copy->GetRightBorder());
        EXPECT_EQ(3, copy->GetTopBorder());
        EXPECT_EQ(4, copy->GetBottomBorder());

        // Reading restores the fields only. The sheet appears once AwakeFromLoad runs, so code
        // that loads an element must awaken it before expecting a sheet.
        EXPECT_EQ(nullptr, copy->GetSheet());
        copy->AwakeFromLoad(kDidLoadFromDisk);
        const Facetlang::TexEnv* env = MainTexEnv(*copy);
        ASSERT_NE(nullptr, env);
        EXPECT_EQ(texture->GetInstanceID(), env->GetTextureID());
        // The copy is owned by this loop, not by the fixture, whose teardown knows only the
        // original element.
        DestroyObject(copy);
    }
}

// Switches one element between a 2D and a rectangle texture and reads the dimension its sheet
// declares for "_MainTex", which shows which shader the sheet came from.
TEST_F(GUITextureTest, TheSheetIsMadeFromTheShaderForTheTexturesDimension)
{
    GUITexture& element = *gui.element;
    // Without a texture there is nothing to build.
    element.SetColor(ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(nullptr, element.GetSheet());

    texture = MakeFilledTexture(16, 16, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    element.SetTexture(texture.get());
    const Facetlang::TexEnv* env = MainTexEnv(element);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(kTexDim2D, env->GetDeclaredDimension());
    EXPECT_EQ(texture->GetInstanceID(), env->GetTextureID());
    EXPECT_NE(nullptr, GetGui2DShader());

    // This texture is held by a raw pointer, so the test itself must destroy it at the end.
    TextureRect* rect = static_cast<TextureRect*>(Object::Produce(ClassID(TextureRect)));
    ASSERT_TRUE(rect->InitTexture(16, 8, kTexFormatRGB24, 0, 1));
    element.SetTexture(rect);
    env = MainTexEnv(element);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(rect->GetInstanceID(), env->GetTextureID());
    // The rectangle shader's sheet (this device has no rectangle textures, so
    // that shader runs as the built-in default and declares no "_MainTex").
    Shader* rectShader = GetGuiRectShader();
    ASSERT_NE(nullptr, rectShader);
    // A second sheet made straight from the rectangle shader serves as the reference, so the
    // expected dimension follows whatever that shader declares on the device in use.
    std::unique_ptr<Facetlang::PropertySheet> rectSheet(rectShader->MakeProperties());
    const Facetlang::TexEnv* declared = rectSheet->GetTexEnv(Facetlang::FastPropertyName("_MainTex"));
    // When the shader declares no "_MainTex", the element's sheet still holds the texture, with
    // the dimension recorded as "any". The cast gives both branches of the conditional the same
    // type.
    EXPECT_EQ(declared != nullptr ? declared->GetDeclaredDimension() : int(Facetlang::kTexDimAny),
              env->GetDeclaredDimension());
    // Holds whether or not the rectangle shader is supported, and proves that the sheet from the
    // 2D texture was not simply given a new texture.
    EXPECT_NE(kTexDim2D, env->GetDeclaredDimension());
    if (rectShader->IsSupported())
    {
        EXPECT_EQ(kTexDimRect, env->GetDeclaredDimension());
    }

    // No texture leaves the last sheet as it is.
    element.SetTexture(nullptr);
    // The same address means the sheet was neither rebuilt nor freed when the texture was cleared.
    EXPECT_EQ(env, MainTexEnv(element));
    // Moves the element off the rectangle texture before that texture is destroyed, so the sheet
    // no longer names it either.
    element.SetTexture(texture.get());
    DestroyObject(rect);
}

TEST_F(GUITextureTest, ANewColourBuildsANewSheet)
{
    texture = MakeFilledTexture(16, 16, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    gui.element->SetTexture(texture.get());
    ASSERT_NE(nullptr, MainTexEnv(*gui.element));
    // The number is copied out because the environment it comes from goes away with the old sheet.
    // It is also a surer test than the address, which a new allocation could reuse.
    const int before = MainTexEnv(*gui.element)->GetInstanceNumber();
    gui.element->SetColor(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F));
    ASSERT_NE(nullptr, MainTexEnv(*gui.element));
    EXPECT_NE(before, MainTexEnv(*gui.element)->GetInstanceNumber());
    EXPECT_EQ(ColorRGBAf(0.1F, 0.2F, 0.3F, 0.4F), gui.element->GetColor());
}

// On each axis the box starts at position * size - scale * size / 2 + inset offset and is scale *
// size + inset size long, where size is the viewport's. The z values and the viewport's origin
// play no part.
TEST_F(GUITextureTest, TheDrawBoxIsTheTransformsBoxInTheViewportGrownByTheInset)
{
    struct Case
    {
        const char* what;
        Vector3f position;
        Vector3f scale;
        Rectf inset;
        Rectf viewport;
        Rectf box;
    };
    // In the second case the centre is (0.25 * 200, 0.75 * 100) = (50, 75) and the scale is zero,
    // so the inset alone gives x = 50 - 10 = 40, y = 75 - 20 = 55 and size 20 x 40. In the third,
    // x = 100 - 100 + 1 = 1 and y = 0 - 2.5 + 2 = -0.5: boxes are not clipped to the viewport.
    // With an empty viewport only the inset is left.
    const Case cases[] = {
        {"the middle half", Vector3f(0.5F, 0.5F, 0), Vector3f(0.5F, 0.5F, 1), Rectf(), Rectf(0, 0, 64, 64),
         Rectf(16, 16, 32, 32)},
        {"a point grown by the inset; the viewport's origin is not added", Vector3f(0.25F, 0.75F, 3), Vector3f(0, 0, 1),
         Rectf(-10, -20, 20, 40), Rectf(100, 50, 200, 100), Rectf(40, 55, 20, 40)},
        {"a wide box across the edge", Vector3f(1, 0, 0), Vector3f(2, 0.5F, 1), Rectf(1, 2, 0, 0), Rectf(0, 0, 100, 10),
         Rectf(1, -0.5F, 200, 5)},
        {"an empty viewport", Vector3f(0.5F, 0.5F, 0), Vector3f(1, 1, 1), Rectf(2, 3, 4, 5), Rectf(0, 0, 0, 0),
         Rectf(2, 3, 4, 5)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gui.Place(c.position, c.scale);
        gui.element->SetPixelInset(c.inset);
        ExpectRect(c.box, gui.element->CalculateDrawBox(c.viewport));
    }
}

// Without a camera the window gives the size: 240 - 120 = 120 and 160 - 80 = 80, with size 240 x
// 160. The camera below covers the right half, 240 x 320, so x becomes 120 - 60 = 60. The
// viewport's own offset of 240 is not added.
TEST_F(GUITextureTest, TheScreenRectIsTheDrawBoxForTheCamerasViewportOrTheWindow)
{
    gui.Place(Vector3f(0.5F, 0.5F, 0), Vector3f(0.5F, 0.5F, 1));
    // The window is 480 x 320.
    ExpectRect(Rectf(120, 80, 240, 160), gui.element->GetScreenRect(nullptr));

    Torvu::GameObject* cameraObject =
        &CreateGameObject("camera", "Transform", "Camera", static_cast<const char*>(nullptr));
    Camera* camera = cameraObject->QueryComponent<Camera>();
    camera->SetNormalizedViewportRect(Rectf(0.5F, 0, 0.5F, 1));
    ExpectRect(Rectf(60, 80, 120, 160), gui.element->GetScreenRect(camera));
    // The camera is local to this test, and the fixture's teardown would not remove it.
    DestroyGameObject(cameraObject);
}

// ---------------------------------------------------------------------------
// Drawing

namespace
{
// Red, green and blue from 0 to 255. Alpha is not compared.
typedef std::array<int, 3> RGB;

// Paints constant blue whatever the element's texture and colour are, with culling and depth
// testing out of the way, so a blue pixel can only come from this shader. The "Overlay" tag is
// what the replacement test matches on.
const char* const kReplacementText = "Shader \"Replacement\" {\n"
                                     "  SubShader {\n"
                                     "    Tags { \"RenderType\" = \"Overlay\" }\n"
                                     "    Pass { Lighting Off Cull Off ZWrite Off ZTest Always\n"
                                     "      BindChannels { Bind \"vertex\", vertex }\n"
                                     "      SetTexture [_MainTex] { constantColor (0,0,1,1) combine constant } }\n"
                                     "  }\n"
                                     "}\n";
// The counterpart with the "Opaque" tag. It paints green, so the pixel colour tells which of the
// two shaders ran.
const char* const kOpaqueOnlyText = "Shader \"OpaqueOnly\" {\n"
                                    "  SubShader {\n"
                                    "    Tags { \"RenderType\" = \"Opaque\" }\n"
                                    "    Pass { Lighting Off Cull Off ZWrite Off ZTest Always\n"
                                    "      BindChannels { Bind \"vertex\", vertex }\n"
                                    "      SetTexture [_MainTex] { constantColor (0,1,0,1) combine constant } }\n"
                                    "  }\n"
                                    "}\n";

} // namespace

// The headless 64 x 64 surface as the window, a camera with a GUI layer as
// the current camera, and a GUITexture over the middle half of the screen.
class GUITexturePixelTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // A fatal assert inside the base SetUp returns only from that function, so the failure has
        // to be checked here before the device is used.
        if (HasFatalFailure())
            return;
        Facetlang::InitFacetlang();
        // The language's texture stages: environments resolve through the sheets.
        Facetlang::InstallTextureStageHooks();
        // The window rectangle belongs to the shared render manager, so it is kept and put back in
        // TearDown for the tests that follow.
        m_SavedWindow = GetRenderManager().GetWindowRect();
        GetRenderManager().SetWindowRect(Rectf(0, 0, static_cast<float>(kSize), static_cast<float>(kSize)));

        cameraObject =
            &CreateGameObject("camera", "Transform", "Camera", "GUILayer", static_cast<const char*>(nullptr));
        camera = cameraObject->QueryComponent<Camera>();
        ASSERT_NE(nullptr, camera);
        ASSERT_NE(nullptr, cameraObject->QueryComponent<GUILayer>());
        // Clearing to opaque black gives the pixel checks a known colour outside the element's
        // box.
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetOrthographic(true);
        // Tests that call RenderGUIElement directly never go through RenderCamera, and the element
        // draws nothing without a current camera.
        GetRenderManager().SetCurrentCamera(camera);

        gui.Create();
        ASSERT_NE(nullptr, gui.element);
        // On the 64 x 64 surface this gives a box from 16 up to 48, so pixels 16 to 47 on both
        // axes. The drawing tests count on these numbers unless they place the element anew.
        gui.Place(Vector3f(0.5F, 0.5F, 0), Vector3f(0.5F, 0.5F, 1));
    }

    // Undoes SetUp from the inside out: scene objects, then shaders and the texture, then the
    // shared manager's state, and the device last because the earlier steps may still need it.
    void TearDown() override
    {
        gui.Destroy();
        DestroyGameObject(cameraObject);
        for (Shader* shader : m_Shaders)
        {
            // A shader that is still current must not be destroyed, or s_CurrentShader would point
            // at a dead object. Setting a pass of the default shader first makes that one current.
            if (Shader::s_CurrentShader == shader)
                Shader::GetDefault()->SetPass(0, 0);
            DestroyObject(shader);
        }
        texture.reset();
        if (RenderManager* manager = GetRenderManagerPtr())
        {
            manager->SetCurrentCamera(nullptr);
            manager->SetWindowRect(m_SavedWindow);
        }
        HeadlessDeviceTest::TearDown();
    }

    // Each channel may be off by up to 10 of 255, which absorbs rounding in the drawing while
    // still telling the pure colours used here apart. The channels are gathered into one result so
    // that a failure prints the whole pixel once.
    void ExpectPixel(int x, int y, const RGB& expected)
    {
        const Pixel pixel = ReadPixel(x, y);
        bool near = true;
        for (int i = 0; i < 3; i++)
            near = near && std::abs(pixel[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)]) <= 10;
        EXPECT_TRUE(near) << "pixel (" << x << ", " << y << "): got (" << pixel[0] << ", " << pixel[1] << ", "
                          << pixel[2] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                          << ")";
    }

    // Takes over the holder, so the texture lives until TearDown. Call it once per test: a second
    // call would replace the old texture while the element still refers to it.
    void UseTexture(TextureHolder made)
    {
        texture = std::move(made);
        gui.element->SetTexture(texture.get());
    }

    // Registers the shader in m_Shaders, so TearDown destroys it and the caller must not.
    Shader* MakeShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID(Shader)));
        shader->SetScript(text);
        m_Shaders.push_back(shader);
        return shader;
    }

    // A running count for the frame, so it is only meaningful as a difference between two
    // readings.
    uint32_t DrawCalls() { return device->GetFrameStats().GetDrawCalls(); }

    Torvu::GameObject* cameraObject = nullptr;
    Camera* camera = nullptr;
    GUITextureObject gui;
    TextureHolder texture;

private:
    Rectf m_SavedWindow;
    std::vector<Shader*> m_Shaders;
};

// Goes the whole way through RenderCamera and the GUI layer, where the other tests call the
// element directly. Pixels are checked on both sides of each edge, so a box that is off by one
// fails.
TEST_F(GUITexturePixelTest, TheCamerasGUILayerDrawsTheTextureOverItsBox)
{
    UseTexture(MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1)));
    texture->UpdateImageData();
    camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The box spans pixels 16 to 47; the reset colour doubled shows the texture as it is.
    ExpectPixel(32, 32, RGB{255, 255, 255});
    ExpectPixel(16, 16, RGB{255, 255, 255});
    ExpectPixel(47, 47, RGB{255, 255, 255});
    ExpectPixel(15, 32, RGB{0, 0, 0});
    ExpectPixel(48, 32, RGB{0, 0, 0});
    ExpectPixel(32, 15, RGB{0, 0, 0});
    ExpectPixel(32, 48, RGB{0, 0, 0});

    // Off the camera's culling mask, the element is not drawn.
    camera->SetCullingMask(~gui.object->GetLayerMask());
    camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    ExpectPixel(32, 32, RGB{0, 0, 0});
}

TEST_F(GUITexturePixelTest, TheInsetMovesAndGrowsTheBoxInPixels)
{
    UseTexture(MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(0, 1, 0, 1)));
    texture->UpdateImageData();
    gui.Place(Vector3f(0.5F, 0.5F, 0), Vector3f(0, 0, 1));
    // A point box grown to 8..24 x 40..56 around the left top quarter.
    gui.element->SetPixelInset(Rectf(-24, 8, 16, 16));
    gui.element->RenderGUIElement(nullptr, std::string());
    ExpectPixel(8, 40, RGB{0, 255, 0});
    ExpectPixel(23, 55, RGB{0, 255, 0});
    ExpectPixel(7, 40, RGB{0, 0, 0});
    ExpectPixel(24, 48, RGB{0, 0, 0});
    ExpectPixel(16, 39, RGB{0, 0, 0});
    ExpectPixel(32, 32, RGB{0, 0, 0});
}

// The texture is a red ring two texels wide around blue. Pixel 19 tells the two behaviours apart:
// stretched evenly, it would fall at 3.5 / 32 * 8, about texel 0.9, and be red, but with fixed
// borders it is already part of the blue middle.
TEST_F(GUITexturePixelTest, BordersKeepTheirPixelSizeCornerAgainstMiddle)
{
    UseTexture(MakeRingTexture(8, 8, 2, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)));
    gui.element->SetBorders(2, 2, 2, 2);
    gui.element->RenderGUIElement(nullptr, std::string());
    // Two-pixel edges around the 16..47 box; stretched they would be eight wide.
    ExpectPixel(16, 16, RGB{255, 0, 0});
    ExpectPixel(47, 47, RGB{255, 0, 0});
    ExpectPixel(17, 32, RGB{255, 0, 0});
    ExpectPixel(32, 46, RGB{255, 0, 0});
    ExpectPixel(19, 32, RGB{0, 0, 255});
    ExpectPixel(32, 32, RGB{0, 0, 255});
    ExpectPixel(44, 44, RGB{0, 0, 255});
    ExpectPixel(8, 8, RGB{0, 0, 0});
}

TEST_F(GUITexturePixelTest, BordersLargerThanHalfTheBoxOverlapWithoutError)
{
    UseTexture(MakeRingTexture(8, 8, 2, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)));
    // Two borders of 20 need 40 pixels but the box has 32, so nothing is left for a middle cell,
    // and each border is also wider than the 8-texel texture.
    gui.element->SetBorders(20, 20, 20, 20);
    LogCapture log;
    gui.element->RenderGUIElement(nullptr, std::string());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The corner cell starts with the texture's corner; the overlapping cells
    // stay inside the box.
    ExpectPixel(17, 17, RGB{255, 0, 0});
    ExpectPixel(8, 32, RGB{0, 0, 0});
    ExpectPixel(56, 32, RGB{0, 0, 0});
}

TEST_F(GUITexturePixelTest, ANonPowerOfTwoTextureShowsItsWholeImage)
{
    // 100 x 50: the right-most ten columns blue, the rest red.
    TextureHolder made = MakeFilledTexture(100, 50, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    for (int y = 0; y < 50; y++)
        for (int x = 90; x < 100; x++)
            made->SetPixel(0, x, y, ColorRGBAf(0, 0, 1, 1));
    // Nearest filtering keeps red and blue from blending at column 90, so the samples come out as
    // pure colours.
    made->SetFilterMode(kTexFilterNearest);
    // Sends the edited pixels to the device. It has to follow the SetPixel calls, or the blue
    // columns would be missing from the drawn image.
    made->UpdateImageData();
    UseTexture(std::move(made));
    // Full scale makes the box cover the whole surface, so pixel 62 samples at 62.5 / 64 * 100 =
    // 97.7, inside the blue columns, and pixel 50 at 78.9, in the red.
    gui.Place(Vector3f(0.5F, 0.5F, 0), Vector3f(1, 1, 1));

    gui.element->RenderGUIElement(nullptr, std::string());
    ExpectPixel(1, 32, RGB{255, 0, 0});
    ExpectPixel(50, 32, RGB{255, 0, 0});
    // Texel 97 of 100 shows only when the whole image is spread over the box.
    ExpectPixel(62, 32, RGB{0, 0, 255});
    ExpectPixel(62, 62, RGB{0, 0, 255});
}

TEST_F(GUITexturePixelTest, TheSheetIsBuiltAgainWhenTheTexturesSizeOrMipLimitChanges)
{
    UseTexture(MakeFilledTexture(4, 4, kTexFormatRGB24, true, ColorRGBAf(1, 0, 0, 1)));
    texture->UpdateImageData();
    gui.element->RenderGUIElement(nullptr, std::string());
    ASSERT_NE(nullptr, MainTexEnv(*gui.element));
    // The instance number is read again after each draw and tells a rebuilt sheet from a kept one.
    const int first = MainTexEnv(*gui.element)->GetInstanceNumber();
    EXPECT_EQ(texture->GetInstanceID(), MainTexEnv(*gui.element)->GetTextureName());

    // Nothing changed: the same sheet.
    gui.element->RenderGUIElement(nullptr, std::string());
    EXPECT_EQ(first, MainTexEnv(*gui.element)->GetInstanceNumber());

    // A new size: the sheet is made again and now samples the unscaled copy.
    ASSERT_TRUE(texture->InitTexture(100, 50, kTexFormatRGB24, Texture2D::kMipmapMask, 1));
    gui.element->RenderGUIElement(nullptr, std::string());
    const int second = MainTexEnv(*gui.element)->GetInstanceNumber();
    EXPECT_NE(first, second);
    EXPECT_EQ(texture->GetInstanceID() + 1, MainTexEnv(*gui.element)->GetTextureName());

    // A new mip limit.
    const int savedLimit = Texture::GetMasterTextureLimit();
    Texture::SetMasterTextureLimit(1);
    gui.element->RenderGUIElement(nullptr, std::string());
    EXPECT_NE(second, MainTexEnv(*gui.element)->GetInstanceNumber());
    // The limit is static and shared by all textures, so it must be restored. The check above is
    // an EXPECT, which lets a failing test still reach this line.
    Texture::SetMasterTextureLimit(savedLimit);
}

TEST_F(GUITexturePixelTest, AReplacementShaderDrawsWhereItHasTheElementsRenderType)
{
    UseTexture(MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1)));
    texture->UpdateImageData();
    Shader* replacement = MakeShader(kReplacementText);
    Shader* opaqueOnly = MakeShader(kOpaqueOnlyText);

    gui.element->RenderGUIElement(replacement, "RenderType");
    ExpectPixel(32, 32, RGB{0, 0, 255});
    ExpectPixel(8, 8, RGB{0, 0, 0});

    // Wipes the blue left by the first draw, so that a black pixel afterwards proves the second
    // shader drew nothing. The draw count confirms it independently.
    ClearTo(0, 0, 0);
    const uint32_t before = DrawCalls();
    gui.element->RenderGUIElement(opaqueOnly, "RenderType");
    EXPECT_EQ(before, DrawCalls());
    ExpectPixel(32, 32, RGB{0, 0, 0});

    // Without a tag the replacement's first subshader draws.
    gui.element->RenderGUIElement(opaqueOnly, std::string());
    ExpectPixel(32, 32, RGB{0, 255, 0});
}

// One count taken at the start serves all three cases, since none of them may add a draw call.
TEST_F(GUITexturePixelTest, NothingIsDrawnWithoutATextureOrInAnEmptyViewport)
{
    const uint32_t before = DrawCalls();
    gui.element->RenderGUIElement(nullptr, std::string());
    EXPECT_EQ(before, DrawCalls());

    UseTexture(MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1)));
    texture->UpdateImageData();
    // A width of zero is enough to make the viewport empty, even at full height. The element must
    // skip drawing quietly, without logging.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    LogCapture log;
    gui.element->RenderGUIElement(nullptr, std::string());
    EXPECT_EQ(before, DrawCalls());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    ExpectPixel(32, 32, RGB{0, 0, 0});

    // Nor without a current camera.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    GetRenderManager().SetCurrentCamera(nullptr);
    gui.element->RenderGUIElement(nullptr, std::string());
    EXPECT_EQ(before, DrawCalls());
}

TEST_F(GUITexturePixelTest, TheMatricesAreGivenBackAsTheyWere)
{
    UseTexture(MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1)));
    texture->UpdateImageData();
    // A translation rather than the identity, so that leaving the matrix reset after drawing would
    // be noticed as well as leaving the element's own matrix in place.
    Matrix4x4f modelView;
    modelView.SetTranslate(Vector3f(0.25F, -0.5F, 0));
    device->SetMatrix(modelView.GetPtr());
    float projectionBefore[16];
    gGL.glGetFloatv(GL_PROJECTION_MATRIX, projectionBefore);

    gui.element->RenderGUIElement(nullptr, std::string());
    // Shows that the element really drew, and so that the matrices had been in use, before they
    // are compared.
    ExpectPixel(32, 32, RGB{255, 255, 255});

    float modelViewAfter[16];
    device->GetMatrix(modelViewAfter);
    float projectionAfter[16];
    gGL.glGetFloatv(GL_PROJECTION_MATRIX, projectionAfter);
    // Compared exactly, not within a tolerance: the old matrices must be put back bit for bit, not
    // worked out again.
    for (int i = 0; i < 16; i++)
    {
        EXPECT_EQ(modelView.GetPtr()[i], modelViewAfter[i]) << i;
        EXPECT_EQ(projectionBefore[i], projectionAfter[i]) << i;
    }
}
