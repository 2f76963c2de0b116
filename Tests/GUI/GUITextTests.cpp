// GUIText: its stored form (and the conversions of versions 1 and 2), the
// generator set-up, the screen rectangle with and without pixel correction,
// the font and material fallbacks to the built-in font, and drawing through
// a camera's GUI layer on the headless device.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/GUI/GUILayer.h"
#include "Runtime/GUI/GUIText.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace gui_text_tests
{
namespace
{
// Gives a new instance ID for an object about to be read from a file. The counter is static and
// moves on by 2 before it is returned, so the first ID is 1030002, the next 1030004, and none
// comes twice in one run of the program.
int NextReadInstanceID()
{
    static int next = 1030000;
    next += 2;
    return next;
}

// Takes null as well, so a TearDown can call it for an object the test did not make, such as the
// camera, which exists only after MakeCamera.
void DestroyGameObject(Torvu::GameObject* gameObject)
{
    if (gameObject != nullptr)
        DestroyObjectMonoImmediate(PPtr<Object>(gameObject->GetInstanceID()), false);
}

// Builds one entry of a font's character table. The index is the character code, and the vert
// rectangle is relative to the pen: a negative height, as in Rectf(0, 0, 8, -8), reaches 8 down
// from it.
Font::CharacterInfo Glyph(int index, Rectf uv, Rectf vert, float width)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = uv;
    info.vert = vert;
    info.width = width;
    return info;
}

// A pixel font: 'A' and 'B' are 8 x 8 squares hanging below the pen, each
// advancing 8, on the left and right halves of the texture; a space advances
// 4; line spacing 10.
Font* MakePixelFont(Texture* texture)
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    // Reset leaves the font a grid font, which is what MakeGridFont builds on, so a font with
    // glyph rectangles of its own has to turn that off.
    font->SetGridFont(false);
    font->SetLineSpacing(10.0F);
    font->SetCharacterRects({
        Glyph('A', Rectf(0.0F, 0.0F, 0.5F, 1.0F), Rectf(0, 0, 8, -8), 8.0F),
        Glyph('B', Rectf(0.5F, 0.0F, 0.5F, 1.0F), Rectf(0, 0, 8, -8), 8.0F),
        Glyph(' ', Rectf(), Rectf(), 4.0F),
    });
    // The texture may be null, as in the font fallback tests, which compare pointers and draw
    // nothing. The font just refers to it: the caller keeps the texture alive for as long as the
    // font is used.
    font->SetTexture(PPtr<Texture>(texture));
    // Awake comes last, once the fields are set, as it would for a font whose fields had just been
    // read from disk.
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// A grid font of 16 x 16 cells on a texture 128 pixels wide: glyphs one unit
// wide, one pixel is 1/8 unit. Line spacing 1.
Font* MakeGridFont(Texture* texture)
{
    // With 16 columns on 128 pixels a cell is 128 / 16 = 8 pixels wide, which stands for one unit.
    // "AB" is therefore 2 units or 16 pixels wide, and a line of spacing 1 is 8 pixels high.
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetLineSpacing(1.0F);
    font->SetTexture(PPtr<Texture>(texture));
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// Compares with a tolerance of a thousandth, because expected values such as 76.8 have no exact
// float form.
void ExpectRect(const Rectf& expected, const Rectf& actual)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-3F);
    EXPECT_NEAR(expected.y, actual.y, 1e-3F);
    EXPECT_NEAR(expected.width, actual.width, 1e-3F);
    EXPECT_NEAR(expected.height, actual.height, 1e-3F);
}

// Gives each test a GUIText showing "AB" in the pixel font, with a grid font at hand to switch to.
// No graphics device is set up here: these tests measure and store texts but do not draw them.
class GUITextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The window rectangle is shared by the whole program and the drawing fixture changes it,
        // while the expected rectangles below are worked out for 480 x 320.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        texture = MakeFilledTexture(2, 1, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
        m_GridTexture = MakeFilledTexture(128, 8, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
        font = MakePixelFont(texture.get());
        grid = MakeGridFont(m_GridTexture.get());
        // The component names form a list of open length that the typed null pointer ends.
        m_Object = &CreateGameObject("text", "Transform", "GUIText", static_cast<const char*>(nullptr));
        text = m_Object->QueryComponent<GUIText>();
        transform = m_Object->QueryComponent<Transform>();
        // A fatal failure leaves SetUp here, before the calls below go through a null pointer.
        ASSERT_NE(nullptr, text);
        text->SetFont(PPtr<Font>(font));
        text->SetText("AB");
    }

    void TearDown() override
    {
        // The text goes before the fonts it refers to. The textures outlast both, because the
        // holders are members of the fixture and are released when it is destructed, after
        // TearDown.
        DestroyGameObject(m_Object);
        DestroyGameObject(m_CameraObject);
        DestroyObject(font);
        DestroyObject(grid);
    }

    // Makes the camera on the first call and gives the same one a new viewport on later calls, so
    // a loop over cases can call it freely. A reference from an earlier call stays valid but sees
    // the new viewport.
    Camera& MakeCamera(const Rectf& normalizedViewport)
    {
        if (m_CameraObject == nullptr)
            m_CameraObject = &CreateGameObject("camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        Camera& camera = *m_CameraObject->QueryComponent<Camera>();
        camera.SetNormalizedViewportRect(normalizedViewport);
        return camera;
    }

    // The fixture destroys the two fonts itself. The text and the transform belong to m_Object and
    // go with it.
    Font* font = nullptr;
    Font* grid = nullptr;
    GUIText* text = nullptr;
    Transform* transform = nullptr;
    Torvu::GameObject* m_Object = nullptr;
    TextureHolder texture;

private:
    TextureHolder m_GridTexture;
    Torvu::GameObject* m_CameraObject = nullptr;
};
} // namespace

TEST_F(GUITextTest, ANewGUITextHasTheResetValues)
{
    // These values differ from the defaults, as do the text and font that SetUp set, so Reset has
    // something to undo. The alignment, offset, spacing and material were not touched and show
    // their initial state.
    text->SetAnchor(4);
    text->SetPixelCorrect(false);
    text->SetTabSize(2);
    text->Reset();
    EXPECT_EQ("", text->GetText());
    EXPECT_EQ(0, text->GetAnchor());
    EXPECT_EQ(0, text->GetAlignment());
    EXPECT_EQ(Vector2f(0, 0), text->GetPixelOffset());
    EXPECT_EQ(1.0F, text->GetLineSpacing());
    EXPECT_EQ(4.0F, text->GetTabSize());
    EXPECT_EQ(0, text->GetFontReference().GetInstanceID());
    EXPECT_EQ(0, text->GetMaterialReference().GetInstanceID());
    EXPECT_TRUE(text->GetPixelCorrect());
}

TEST_F(GUITextTest, ConfigureScalesPixelFontsWithoutPixelCorrectionOnly)
{
    text->SetText("A\tB");
    text->SetAnchor(5);
    text->SetAlignment(2);
    text->SetLineSpacing(1.5F);
    text->SetTabSize(3);
    struct Case
    {
        // The character size drops to 0.1 in one row out of four, where the font is a pixel font
        // and pixel correction is off. The tab size follows it: 3 tabs x 4 for the space x 0.1 =
        // 1.2, against 12 at full size.
        const char* what;
        bool grid;
        bool pixelCorrect;
        float characterSize;
        float tabSize; // 3 tab widths: a space (4) for pixel fonts, 1 for the grid font
    };
    const Case cases[] = {
        {"pixel font, pixel correct", false, true, 1.0F, 12.0F},
        {"pixel font, scaled", false, false, 0.1F, 1.2F},
        {"grid font, pixel correct", true, true, 1.0F, 3.0F},
        {"grid font, scaled", true, false, 1.0F, 3.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        text->SetPixelCorrect(c.pixelCorrect);
        Font& used = c.grid ? *grid : *font;
        TextMeshGenerator generator;
        // A value that Configure has to overwrite: the check for 0 below would prove nothing on a
        // generator whose offset was 0 already.
        generator.SetOffsetZ(7.0F);
        // The text still refers to the pixel font in all four cases, so the grid rows show that
        // Configure works with the font it is handed and does not look up the text's own.
        text->Configure(generator, used);
        EXPECT_EQ(&used, generator.GetFont());
        // The text arrives as 16-bit code units, with the tab left in place: its width is given
        // separately as the tab size.
        EXPECT_EQ((std::vector<std::uint16_t>{'A', '\t', 'B'}), generator.GetText());
        EXPECT_EQ(0.0F, generator.GetOffsetZ());
        EXPECT_EQ(5, generator.GetAnchor());
        EXPECT_EQ(2, generator.GetAlignment());
        // The line spacing is passed on as the plain factor, not multiplied by the font's spacing
        // of 10.
        EXPECT_EQ(1.5F, generator.GetLineSpacing());
        EXPECT_FLOAT_EQ(c.characterSize, generator.GetCharacterSize());
        EXPECT_FLOAT_EQ(c.tabSize, generator.GetTabSize());
        EXPECT_EQ(c.pixelCorrect, generator.GetPixelCorrect());
    }
}

// "AB" in the pixel font: 16 wide, one line of 10 below the anchor point.
TEST_F(GUITextTest, PixelCorrectScreenRectSitsOnWholeWindowPixels)
{
    struct Case
    {
        // First row traced: x is 0.5 x 480 + 3.4 = 243.4, rounded to 243; y is 0.25 x 320 - 2.5 =
        // 77.5, rounded to 78, and the line of 10 hangs below it, so the rectangle starts at 68.
        // In the second row -240.5 becomes -241 and -0.5 becomes -1, which puts the bottom at -11.
        const char* what;
        bool grid;
        // Anchor 4 puts the middle of the box on the point: (240, 160) less half of 16 x 10 gives
        // (232, 155). The z of 3 in that row has no effect.
        int anchor;
        Vector3f position;
        Vector2f offset;
        Rectf expected;
    };
    const Case cases[] = {
        {"upper left anchor; 77.5 rounds up", false, 0, Vector3f(0.5F, 0.25F, 0), Vector2f(3.4F, -2.5F),
         Rectf(243, 68, 16, 10)},
        {"negative halves round away from zero", false, 0, Vector3f(0, 0, 0), Vector2f(-240.5F, -0.5F),
         Rectf(-241, -11, 16, 10)},
        {"middle centre anchor", false, 4, Vector3f(0.5F, 0.5F, 3), Vector2f(0, 0), Rectf(232, 155, 16, 10)},
        {"grid font: units over the pixel scale 1/8", true, 0, Vector3f(0.5F, 0.5F, 0), Vector2f(0, 0),
         Rectf(240, 152, 16, 8)},
    };
    // A camera over a quarter of the window. Were its 240 x 160 pixels used in place of the
    // window's, the rectangles would come out elsewhere and the second check in the loop would
    // fail.
    Camera& quarter = MakeCamera(Rectf(0.5F, 0.5F, 0.5F, 0.5F));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        text->SetFont(PPtr<Font>(c.grid ? grid : font));
        text->SetAnchor(c.anchor);
        transform->SetPosition(c.position);
        text->SetPixelOffset(c.offset);
        // Made anew for each case, so a message from measuring is counted against the case that
        // caused it.
        LogCapture log;
        ExpectRect(c.expected, text->GetScreenRect(nullptr));
        // The window, not the camera, measures pixel-correct texts.
        ExpectRect(c.expected, text->GetScreenRect(&quarter));
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    // An empty text gives a zero rectangle at the origin, not an empty one at the text's position,
    // which is still the (240, 160) of the last case.
    text->SetText("");
    ExpectRect(Rectf(0, 0, 0, 0), text->GetScreenRect(nullptr));
}

// Without pixel correction "AB" in the pixel font is 1.6 x 1 layout units, a
// layout unit 0.05 viewport units times the transform's scale (2, 4): the box
// is 0.16 x 0.2 of the window. The pixel offset counts in the camera's pixels.
TEST_F(GUITextTest, ScaledScreenRectMovesByThePixelOffsetOverTheViewportSize)
{
    // First row traced: x is (0.5 + 48 / 480) x 480 = 288. The top is 0.25 - 32 / 320 = 0.15 of
    // the height, the bottom is 0.2 lower at -0.05, and -0.05 x 320 = -16.
    text->SetPixelCorrect(false);
    transform->SetLocalScale(Vector3f(2, 4, 1));
    transform->SetPosition(Vector3f(0.5F, 0.25F, 0));
    struct Case
    {
        const char* what;
        bool grid;
        bool camera;
        // Read just in the rows that use a camera. With half the window's width and height the
        // offset weighs twice as much: 48 / 240 = 0.2 gives x = 0.7 x 480 = 336, and 0.25 - 32 /
        // 160 - 0.2 = -0.15 gives y = -48.
        Rectf viewport;
        Vector2f offset;
        // The size stays 0.16 x 480 = 76.8 by 64 whatever the viewport is, as long as it is not
        // empty. The grid font keeps its 2 units, so its width is 2 x 0.05 x 2 x 480 = 96.
        Rectf expected;
    };
    const Case cases[] = {
        {"no camera: the window's size", false, false, Rectf(), Vector2f(48, -32), Rectf(288, -16, 76.8F, 64)},
        {"a quarter viewport doubles the offset's share", false, true, Rectf(0.5F, 0.5F, 0.5F, 0.5F), Vector2f(48, -32),
         Rectf(336, -48, 76.8F, 64)},
        {"no offset", false, true, Rectf(0.5F, 0.5F, 0.5F, 0.5F), Vector2f(0, 0), Rectf(240, 16, 76.8F, 64)},
        {"the camera's viewport origin plays no part", false, true, Rectf(0, 0, 0.5F, 0.5F), Vector2f(48, -32),
         Rectf(336, -48, 76.8F, 64)},
        {"an empty viewport gives an empty rect", false, true, Rectf(0.5F, 0.5F, 0, 0), Vector2f(48, -32),
         Rectf(0, 0, 0, 0)},
        {"grid fonts are not scaled down", true, false, Rectf(), Vector2f(0, 0), Rectf(240, 16, 96, 64)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        text->SetFont(PPtr<Font>(c.grid ? grid : font));
        text->SetPixelOffset(c.offset);
        Camera* camera = c.camera ? &MakeCamera(c.viewport) : nullptr;
        ExpectRect(c.expected, text->GetScreenRect(camera));
    }

    // A mirroring scale covers the same box.
    text->SetFont(PPtr<Font>(font));
    text->SetPixelOffset(Vector2f(0, 0));
    // With a negative x scale the glyphs run to the left of the pen, from 240 back to 163.2. The
    // rectangle is still given with a positive width, starting at its left edge.
    transform->SetLocalScale(Vector3f(-2, 4, 1));
    ExpectRect(Rectf(240 - 0.16F * 480, 16, 76.8F, 64), text->GetScreenRect(nullptr));
}

// The lower edges belong to the rectangle and the upper ones do not: x = 243 hits, while x = 243 +
// 16 = 259 and y = 68 + 10 = 78 miss.
TEST_F(GUITextTest, HitTestUsesTheScreenRect)
{
    transform->SetPosition(Vector3f(0.5F, 0.25F, 0));
    text->SetPixelOffset(Vector2f(3.4F, -2.5F));
    // Rect (243, 68, 16, 10).
    EXPECT_TRUE(text->HitTest(Vector2f(243, 68), nullptr));
    EXPECT_TRUE(text->HitTest(Vector2f(258.9F, 77.9F), nullptr));
    EXPECT_FALSE(text->HitTest(Vector2f(259, 70), nullptr));
    EXPECT_FALSE(text->HitTest(Vector2f(250, 78), nullptr));
    EXPECT_FALSE(text->HitTest(Vector2f(242.9F, 70), nullptr));
}

// ---------------------------------------------------------------------------
// Stored form

TEST_F(GUITextTest, StoredFieldsHaveTheirNamesTypesAndOrder)
{
    // The type tree describes the layout as it is written, so a renamed, retyped or moved field
    // shows here before it makes stored files unreadable.
    TypeTree tree;
    GenerateTypeTreeForData(*text, "GUIText", tree, kSerializedFileTypeTree);
    // The version tells the reader whether to convert: files of versions 1 and 2 hold a different
    // kind of line spacing, so this number must change together with the meaning of a field.
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> fields;
    // Type and name are joined into one string per field, so a single comparison covers type, name
    // and order.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_TypeName + " " + child.m_FieldName);
    EXPECT_EQ((std::vector<std::string>{"PPtr<GameObject> m_GameObject", "bool m_Enabled", "string m_Text",
                                        "SInt16 m_Anchor", "SInt16 m_Alignment", "Vector2f m_PixelOffset",
                                        "float m_LineSpacing", "float m_TabSize", "PPtr<Font> m_Font",
                                        "PPtr<Material> m_Material", "bool m_PixelCorrect"}),
              fields);
}

TEST_F(GUITextTest, StoredFormReadsBackInBothByteOrders)
{
    Torvu::Material* material = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
    ASSERT_NE(nullptr, material);
    // The values from here on differ from those Reset gives, so a field that was not written or
    // read back shows up as its default. The last character takes two bytes in UTF-8, which checks
    // that the text is stored by its bytes.
    text->SetText("Hi\n\xC3\xA9");
    text->SetAnchor(7);
    text->SetAlignment(2);
    text->SetPixelOffset(Vector2f(-3.5F, 12.25F));
    text->SetLineSpacing(1.25F);
    text->SetTabSize(3.0F);
    text->SetMaterial(PPtr<Torvu::Material>(material));
    text->SetPixelCorrect(false);
    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        LogCapture log;
        // The list holds the text, its own references and also the texture, which it reaches only
        // through the font. The copy gets a new ID, so it can live beside the original.
        GUIText* copy = WriteAndReadBack(*text, {m_Object, transform, text, font, texture.get(), material}, order,
                                         NextReadInstanceID());
        ASSERT_NE(nullptr, copy) << log.Dump();
        // Awake is where an old line spacing is converted. The 1.25 expected below shows that a
        // text of the current version passes through it unchanged.
        copy->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ("Hi\n\xC3\xA9", copy->GetText());
        EXPECT_EQ(7, copy->GetAnchor());
        EXPECT_EQ(2, copy->GetAlignment());
        EXPECT_EQ(Vector2f(-3.5F, 12.25F), copy->GetPixelOffset());
        EXPECT_EQ(1.25F, copy->GetLineSpacing());
        EXPECT_EQ(3.0F, copy->GetTabSize());
        EXPECT_EQ(font->GetInstanceID(), copy->GetFontReference().GetInstanceID());
        EXPECT_EQ(material->GetInstanceID(), copy->GetMaterialReference().GetInstanceID());
        EXPECT_FALSE(copy->GetPixelCorrect());
        // Each copy goes before the other byte order is tried, while the objects it refers to stay
        // for the next round.
        DestroyObject(copy);
    }
    // The reference is dropped before the material is destroyed, so the text is not left pointing
    // at a dead object.
    text->SetMaterial(PPtr<Torvu::Material>());
    DestroyObject(material);
}

namespace
{
// Versions 1 and 2 stored an absolute line spacing; version 1 had no pixel
// correction field. References are small keys resolved through the hook.
struct StoredOldGUIText
{
    // The stored type has to carry the name of the real class, since the data is read back as a
    // GUIText.
    static const char* GetTypeString() { return "GUIText"; }
    // The fields follow one another in the order of the real class. A new field has to go in at
    // the same place here as there.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is set before any field is transferred, so it belongs to the whole object.
        transfer.SetVersion(m_Version);
        // The references are held as PPtr<Object>, so they are written under the type names that
        // the real class gives them.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.Transfer(m_Enabled, "m_Enabled");
        // Pads after the one-byte flag, so the text behind it starts on an aligned position.
        transfer.Align();
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_PixelOffset, "m_PixelOffset");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_TabSize, "m_TabSize");
        transfer.TransferWithTypeString(m_Font, "m_Font", "PPtr<Font>");
        transfer.TransferWithTypeString(m_Material, "m_Material", "PPtr<Material>");
        // Leaves the field out for version 1 and writes it for 2 and 3. That a case sets
        // m_PixelCorrect to true therefore has no effect on version 1 data.
        if (m_Version >= 2)
        {
            transfer.Transfer(m_PixelCorrect, "m_PixelCorrect");
            transfer.Align();
        }
    }
    int m_Version = 1;
    PPtr<Object> m_GameObject;
    bool m_Enabled = true;
    std::string m_Text = "AB";
    std::int16_t m_Anchor = 4;
    std::int16_t m_Alignment = 1;
    Vector2f m_PixelOffset = Vector2f(2, 3);
    float m_LineSpacing = 5.0F;
    float m_TabSize = 4.0F;
    PPtr<Object> m_Font;
    PPtr<Object> m_Material;
    bool m_PixelCorrect = true;
};

// Maps the small keys in the stored data to live instance IDs. It is a global because the hook is
// a plain function pointer that carries no data of its own.
std::map<int, int> gStoredKeys;
// A key that is not in the map gives 0, the null reference. The game object and material, left
// unset in the stored data, end up that way. The count check keeps the lookup from adding entries
// to the map.
void StoredKeyToLiveObject(int localFileIndex, int, int& instanceID)
{
    instanceID = gStoredKeys.count(localFileIndex) != 0 ? gStoredKeys[localFileIndex] : 0;
}
} // namespace

// Up to version 2 the stored spacing was an amount added to the font's own, and it becomes a
// factor: 1 + 5 / 10 = 1.5 and 1 - 2.5 / 10 = 0.75. The version 3 row keeps its 5 and shows that
// the conversion stops there.
TEST_F(GUITextTest, OlderVersionsConvertTheirLineSpacingAndVersionOneHasNoPixelCorrection)
{
    // Key 21 stands for the live pixel font, whose spacing of 10 the conversion divides by.
    gStoredKeys = {{21, font->GetInstanceID()}};
    struct Case
    {
        int version;
        float storedSpacing;
        // The first row stores true and reads false: version 1 has no such field, and a text of
        // that age comes back without pixel correction.
        bool storedPixelCorrect;
        float readSpacing;
        bool readPixelCorrect;
    };
    // The font's line spacing is 10.
    const Case cases[] = {
        {1, 5.0F, true, 1.5F, false},
        {2, 5.0F, true, 1.5F, true},
        {2, -2.5F, false, 0.75F, false},
        {3, 5.0F, true, 5.0F, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("version " + std::to_string(c.version));
        StoredOldGUIText old;
        old.m_Version = c.version;
        old.m_LineSpacing = c.storedSpacing;
        old.m_PixelCorrect = c.storedPixelCorrect;
        old.m_Font = PPtr<Object>(21);
        // The bytes are declared before the file, so they outlive it: the file is destructed first
        // at the end of the round.
        const std::vector<std::uint8_t> bytes = WriteStoredObject(old, "GUIText", ClassID(GUIText));
        SerializedFile file;
        ASSERT_TRUE(file.InitializeMemory("old", bytes.data(), static_cast<int>(bytes.size()), 0));
        PersistentManagerHooks hooks = {};
        hooks.localIdentifierToInstanceID = &StoredKeyToLiveObject;
        // The hook has to be in place before ReadObject, which turns the stored keys into instance
        // IDs.
        ScopedHooks<PersistentManagerHooks> scoped(&hooks);
        LogCapture log;
        // The deleter calls DestroyObject, so the object read is taken down through the object
        // system at the end of each round. A null result skips the deleter.
        std::unique_ptr<GUIText, void (*)(GUIText*)> read(
            dynamic_cast<GUIText*>(file.ReadObject(1, NextReadInstanceID(), kCreateObjectDefault)),
            [](GUIText* t) { DestroyObject(t); });
        ASSERT_NE(nullptr, read) << log.Dump();
        // Pixel correction and the font reference are right as soon as the object is read. The
        // line spacing is checked after the awake, because converting it takes the font.
        EXPECT_EQ(c.readPixelCorrect, read->GetPixelCorrect());
        EXPECT_EQ(font->GetInstanceID(), read->GetFontReference().GetInstanceID());
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(c.readSpacing, read->GetLineSpacing());
        // Converted once: a later awake keeps the value.
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FLOAT_EQ(c.readSpacing, read->GetLineSpacing());
        EXPECT_EQ("AB", read->GetText());
        EXPECT_EQ(4, read->GetAnchor());
        EXPECT_EQ(1, read->GetAlignment());
        EXPECT_EQ(Vector2f(2, 3), read->GetPixelOffset());
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}

// ---------------------------------------------------------------------------
// Fonts and materials

namespace
{
// The ID under which the built-in font is stored in the resource file. The lookup arrives at this
// place in the file, which is why a later test can put another font there and have it found.
const int kBuiltinFontFileID = 10102;
// Compared as whole strings with the logged text, so they must match the messages of GUIText to
// the letter.
const char* const kNoFontWarning = "Couldn't load default font!";
const char* const kNoMaterialWarning = "Couldn't load default font material!";

// Tests which font and material a text ends up with. The built-in font is looked up once and
// remembered for the whole program, so each test forgets that lookup at its start and at its end.
class GUITextFontTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest runs this again when the tests are repeated within one process. The static
        // flag keeps the resource table from being set up a second time.
        static bool registered = false;
        if (!registered)
            GetBuiltinResourceManager().InitializeResources();
        registered = true;
    }

    void SetUp() override
    {
        // Each test installs (or leaves out) a built-in font of its own.
        GUIText::ForgetBuiltinFontLookup();
        m_Object = &CreateGameObject("text", "Transform", "GUIText", static_cast<const char*>(nullptr));
        text = m_Object->QueryComponent<GUIText>();
        ASSERT_NE(nullptr, text);
        text->SetText("AB");
        ownFont = MakePixelFont(nullptr);
        builtinMaterial = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
        ownMaterial = static_cast<Torvu::Material*>(Object::Produce(ClassID(Material)));
    }

    void TearDown() override
    {
        DestroyGameObject(m_Object);
        // A built-in font loaded by the test is in no member of the fixture, so all fonts still
        // alive are collected, ownFont included. The IDs are gathered first and the fonts
        // destroyed afterwards, so the search does not run over objects that are going away.
        std::vector<int> fonts;
        Object::FindAllDerivedObjects(ClassID(Font), &fonts);
        for (int id : fonts)
            DestroyObject(Object::IDToPointer(id));
        DestroyObject(builtinMaterial);
        DestroyObject(ownMaterial);
        // The manager goes after the fonts that were read through it. It is null in tests that
        // provided no built-in font, and deleting null does nothing.
        delete m_Manager;
        m_Manager = nullptr;
        GUIText::ForgetBuiltinFontLookup();
    }

    // Makes the built-in resources hold a grid font of the built-in name.
    void ProvideBuiltinFont()
    {
        // A file given before is dropped with the manager that read it.
        delete m_Manager;
        // Cleared at once, because a failing ASSERT below leaves this function early, and TearDown
        // would otherwise delete the same manager again.
        m_Manager = nullptr;
        Font* builtin = MakeGridFont(nullptr);
        builtin->SetName(kBuiltinFontName);
        SerializedFileWriter writer;
        // The font is written to the file and the live object then destroyed, so a later GetFont
        // has to load it from the file and cannot come upon this one.
        writer.AddObject(*builtin, kBuiltinFontFileID);
        const std::string path = AppendPathName(m_Temp.Path(), "builtin_resources");
        // On failure this returns from the helper alone; the calling test runs on, without a
        // built-in font.
        ASSERT_TRUE(writer.WriteToFile(path, SerializedFileWriter::kLittleEndian));
        DestroyObject(builtin);
        m_Manager = new PathNamePersistentManager(0, 2);
        // Sends the path of the default resources to the file in the temporary folder, so the
        // usual lookup finds the font just written.
        m_Manager->SetPathRemap("library/torvu default resources", path);
    }

    typedef std::pair<Font*, Torvu::Material*> FontAndMaterial;

    GUIText* text = nullptr;
    Font* ownFont = nullptr;
    Torvu::Material* builtinMaterial = nullptr;
    Torvu::Material* ownMaterial = nullptr;

private:
    Torvu::GameObject* m_Object = nullptr;
    // A member, so the folder is still there when TearDown deletes the manager that reads from it.
    TempFolder m_Temp{"torvu-guitext"};
    PathNamePersistentManager* m_Manager = nullptr;
};
} // namespace

TEST_F(GUITextFontTest, OwnFontAndMaterialComeFirstAndTheBuiltinFontFillsTheGaps)
{
    ProvideBuiltinFont();
    LogCapture log;
    Font* builtin = text->GetFont();
    ASSERT_NE(nullptr, builtin) << log.Dump();
    EXPECT_EQ(std::string(kBuiltinFontName), builtin->GetName());
    EXPECT_EQ(0u, log.Count()) << log.Dump();

    // The built-in font has no material yet.
    EXPECT_EQ(FontAndMaterial(nullptr, nullptr), text->GetFontAndMaterial());
    // A font was found, yet the result is a pair of nulls: without a material there is nothing to
    // draw with, so the pair comes back either whole or empty.
    EXPECT_EQ(1, log.CountExact(kNoMaterialWarning, kWarning)) << log.Dump();
    EXPECT_EQ(nullptr, text->GetMaterial());
    log.Clear();

    builtin->SetMaterial(PPtr<Torvu::Material>(builtinMaterial));
    // The two halves are settled separately. The font is the text's own, else the built-in one.
    // The material is the text's own, else that of the font, else that of the built-in font. The
    // fourth row has neither of the first two, so ownFont is paired with builtinMaterial.
    struct Case
    {
        const char* what;
        Font* font;
        Torvu::Material* fontMaterial;
        Torvu::Material* material;
        FontAndMaterial expected;
    };
    const Case cases[] = {
        {"nothing of its own", nullptr, nullptr, nullptr, FontAndMaterial(builtin, builtinMaterial)},
        {"its font's material", ownFont, ownMaterial, nullptr, FontAndMaterial(ownFont, ownMaterial)},
        {"its own material over the font's", ownFont, builtinMaterial, ownMaterial,
         FontAndMaterial(ownFont, ownMaterial)},
        {"a font without material takes the built-in font's", ownFont, nullptr, nullptr,
         FontAndMaterial(ownFont, builtinMaterial)},
        {"a material without font takes the built-in font", nullptr, nullptr, ownMaterial,
         FontAndMaterial(builtin, ownMaterial)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Sets all three inputs in each round, null ones too, so nothing is left over from the
        // case before.
        ownFont->SetMaterial(PPtr<Torvu::Material>(c.fontMaterial));
        text->SetFont(PPtr<Font>(c.font));
        text->SetMaterial(PPtr<Torvu::Material>(c.material));
        EXPECT_EQ(c.expected, text->GetFontAndMaterial());
        EXPECT_EQ(c.expected.second, text->GetMaterial());
        // GetFont falls back for the font alone and does not depend on whether a material is
        // found.
        EXPECT_EQ(c.font != nullptr ? c.font : builtin, text->GetFont());
    }
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(GUITextFontTest, WithoutTheBuiltinFontOnlyACompleteOwnPairDraws)
{
    LogCapture log;
    // A font without material needs the built-in font's material.
    text->SetFont(PPtr<Font>(ownFont));
    EXPECT_EQ(FontAndMaterial(nullptr, nullptr), text->GetFontAndMaterial());
    EXPECT_EQ(1, log.CountExact(kNoFontWarning, kWarning)) << log.Dump();
    // The warning carries the text as its context, so a reader of the log can tell which object
    // lacks its font.
    EXPECT_EQ(text, log.Entries().back().context);

    log.Clear();
    text->SetFont(PPtr<Font>());
    text->SetMaterial(PPtr<Torvu::Material>(ownMaterial));
    // GetFont gives null without a warning of its own: the count of 1 below comes from
    // GetFontAndMaterial.
    EXPECT_EQ(nullptr, text->GetFont());
    EXPECT_EQ(FontAndMaterial(nullptr, nullptr), text->GetFontAndMaterial());
    EXPECT_EQ(1, log.CountExact(kNoFontWarning, kWarning)) << log.Dump();
    // Nothing to measure: an empty rect, and nothing drawn.
    ExpectRect(Rectf(0, 0, 0, 0), text->GetScreenRect(nullptr));
    // This fixture sets up neither a device nor a camera, so the call has to return as soon as it
    // finds no font.
    text->RenderGUIElement(nullptr, std::string());

    log.Clear();
    text->SetFont(PPtr<Font>(ownFont));
    // With both halves its own, the text does not need the built-in font, and its absence goes
    // without a warning.
    EXPECT_EQ(FontAndMaterial(ownFont, ownMaterial), text->GetFontAndMaterial());
    EXPECT_EQ(0, log.CountExact(kNoFontWarning, kWarning)) << log.Dump();
}

TEST_F(GUITextFontTest, AMissingBuiltinFontIsLookedUpOnce)
{
    LogCapture log;
    // Three rounds tell the two kinds of message apart: the error about the resource comes once,
    // from the one real lookup, and the warning three times, once per GetFontAndMaterial.
    for (int i = 0; i < 3; i++)
    {
        EXPECT_EQ(nullptr, text->GetFont());
        EXPECT_EQ(FontAndMaterial(nullptr, nullptr), text->GetFontAndMaterial());
    }
    // One failed lookup, one report of it; the warnings stay per call.
    EXPECT_EQ(1, log.CountExact(std::string("The resource ") + kBuiltinFontName +
                                    " could not be loaded from the resource file!",
                                kError))
        << log.Dump();
    EXPECT_EQ(3, log.CountExact(kNoFontWarning, kWarning)) << log.Dump();

    // A font installed later is not seen until the lookup is forgotten.
    ProvideBuiltinFont();
    // Still null although the file now holds the font: the remembered failure answers without a
    // new lookup.
    EXPECT_EQ(nullptr, text->GetFont());
    GUIText::ForgetBuiltinFontLookup();
    Font* builtin = text->GetFont();
    ASSERT_NE(nullptr, builtin) << log.Dump();
    EXPECT_EQ(std::string(kBuiltinFontName), builtin->GetName());
    // The second call gives the same object, not another copy loaded from the file.
    EXPECT_EQ(builtin, text->GetFont());

    // A font found once that has gone for good (destroyed, its place in the
    // resource file given to another) is looked up again: only a lookup that
    // found nothing is not repeated.
    const int firstID = builtin->GetInstanceID();
    // The tie to the file is cut before the font is destroyed, which frees its place in the file
    // for the replacement.
    GetPersistentManager()->MakeObjectUnpersistent(firstID, kDontDestroyFromFile);
    DestroyObject(builtin);
    Font* replacement = MakeGridFont(nullptr);
    const int replacementID = replacement->GetInstanceID();
    // The replacement is given no name, so it is its place in the resource file that has it found.
    GetPersistentManager()->MakeObjectPersistentAtFileID(replacementID, kBuiltinFontFileID, kResourcePath);
    EXPECT_EQ(replacement, text->GetFont());
    // Cut loose from the file again, so that TearDown can destroy it with the other fonts and then
    // delete the manager.
    GetPersistentManager()->MakeObjectUnpersistent(replacementID, kDontDestroyFromFile);
    // Nothing reported beyond the first lookup and the three warnings.
    EXPECT_EQ(4u, log.Count()) << log.Dump();
}

// ---------------------------------------------------------------------------
// Drawing

namespace
{
typedef std::array<int, 3> RGB;
const RGB kBlack{0, 0, 0};
const RGB kWhite{255, 255, 255};
const RGB kMagenta{255, 0, 255};
const RGB kGreen{0, 255, 0};
// Out of 255. It allows for rounding in the colours and is far below the smallest gap that matters
// here, the 128 between the grey background and black.
const int kTolerance = 12;

// Two passes: the glyph texture, then blue added on top.
const char* const kTextShader = "Shader \"Test/GUIText\" {\n"
                                "  Properties { _MainTex (\"Font\", 2D) = \"white\" {} }\n"
                                "  SubShader {\n"
                                "    Pass {\n"
                                "      Lighting Off Cull Off ZWrite Off ZTest Always\n"
                                "      BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 }\n"
                                "      SetTexture [_MainTex] { combine texture }\n"
                                "    }\n"
                                "    Pass {\n"
                                "      Lighting Off Cull Off ZWrite Off ZTest Always Blend One One\n"
                                "      Color (0,0,1,1)\n"
                                "    }\n"
                                "  }\n"
                                "}\n";
// It has one pass where the text shader has two, so the number of draw calls tells which of them
// was used.
const char* const kGreenShader =
    "Shader \"Test/Green\" { SubShader { Pass { Lighting Off Cull Off ZWrite Off ZTest Always Color (0,1,0,1) } } }";

// A camera over the upper right 48 x 48 pixels of the 64 x 64 surface (its
// viewport starts at (16, 16)), cleared to black, with a GUI layer drawing
// "AB" in the pixel font: 'A' white, 'B' red, and blue added by the second
// pass (magenta).
class GUITextDrawTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // A failed ASSERT in the base class returns from its SetUp alone, so it has to be asked
        // for here before the device is used.
        if (HasFatalFailure())
            return;
        InstallRendererHooks();
        Facetlang::InitFacetlang();
        // The fixture's plain stage binding knows no combiners: the glyph pass
        // needs the real texture stages (whoever initialized the shader
        // language first). The fixture's hook scope puts the old table back.
        Facetlang::InstallTextureStageHooks();
        // The window gets the size of the surface, so the window positions of the text are also
        // the pixels that are read back.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kSize, kSize));

        m_Texture = MakeFilledTexture(2, 1, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
        // The right one of the two texels turns red. 'A' takes the left half of the texture and
        // 'B' the right, so a wrong texture rectangle shows as a wrong colour.
        m_Texture->SetPixel(0, 1, 0, ColorRGBAf(1, 0, 0, 1));
        // Linear filtering would mix the two texels across the glyphs; nearest keeps each glyph in
        // one colour.
        m_Texture->SetFilterMode(kTexFilterNearest);
        // The pixel was changed in the texture's own image, so it has to be passed on before
        // anything is drawn with it.
        m_Texture->UpdateImageData();
        material = Torvu::Material::CreateMaterial(kTextShader, 0);
        ASSERT_NE(nullptr, material);
        // The draw counts in the tests below rest on these two passes.
        ASSERT_EQ(2, material->GetPassCount());
        material->SetTexture(Torvu::Material::Name("_MainTex"), m_Texture.get());
        font = MakePixelFont(m_Texture.get());
        font->SetMaterial(PPtr<Torvu::Material>(material));

        m_CameraObject =
            &CreateGameObject("camera", "Transform", "Camera", "GUILayer", static_cast<const char*>(nullptr));
        camera = m_CameraObject->QueryComponent<Camera>();
        layer = m_CameraObject->QueryComponent<GUILayer>();
        ASSERT_NE(nullptr, layer);
        camera->SetClearFlags(Camera::kSolidColor);
        camera->SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera->SetNormalizedViewportRect(Rectf(0.25F, 0.25F, 0.75F, 0.75F));

        m_TextObject = &CreateGameObject("text", "Transform", "GUIText", static_cast<const char*>(nullptr));
        text = m_TextObject->QueryComponent<GUIText>();
        transform = m_TextObject->QueryComponent<Transform>();
        text->SetFont(PPtr<Font>(font));
        text->SetText("AB");
    }

    void TearDown() override
    {
        DestroyGameObject(m_TextObject);
        DestroyGameObject(m_CameraObject);
        // DrawLayer leaves its camera current in the render manager, and that camera has just been
        // destroyed.
        GetRenderManager().SetCurrentCamera(nullptr);
        // Null when SetUp stopped before it made the material.
        if (material != nullptr)
        {
            // Fetched first, since it can no longer be asked for once the material is gone. The
            // shader is destroyed as an object of its own.
            Shader* shader = material->GetShader();
            // Leave the material system on a shader that stays.
            material->SetPassWithShader(0, Shader::GetDefault(), 0);
            DestroyObject(material);
            DestroyObject(shader);
        }
        DestroyObject(font);
        m_Texture.reset();
        // Puts back the size that the environment gave the window, for the tests that follow.
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        HeadlessDeviceTest::TearDown();
    }

    void Render()
    {
        // Grey over the whole surface, where the camera clears its own viewport to black. A pixel
        // that is still grey afterwards was touched by neither the camera nor the text.
        ClearTo(0.5F, 0.5F, 0.5F);
        camera->RenderCamera(Camera::kRenderFlagSetRenderTarget, nullptr, std::string());
    }

    // Compares red, green and blue; alpha is left out.
    void ExpectPixel(int x, int y, const RGB& expected)
    {
        const Pixel pixel = ReadPixel(x, y);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(expected[c], pixel[c], kTolerance) << "pixel (" << x << ", " << y << ") channel " << c;
    }

    // Draws through the layer alone with the camera current: the draw calls made.
    uint32_t DrawLayer(Shader* replacement = nullptr)
    {
        // The layer is called here without RenderCamera, so the current camera has to be set by
        // hand.
        GetRenderManager().SetCurrentCamera(camera);
        // The device's counter runs on from one call to the next, so the calls made are the
        // difference.
        const uint32_t before = device->GetFrameStats().GetDrawCalls();
        layer->PostRender(replacement, std::string());
        // Holds for draws that stop early as well: a chunk that was begun and not closed would
        // show here.
        EXPECT_FALSE(device->GetDynamicVBO().IsChunkBeingWritten());
        return device->GetFrameStats().GetDrawCalls() - before;
    }

    Torvu::Material* material = nullptr;
    Font* font = nullptr;
    Camera* camera = nullptr;
    GUILayer* layer = nullptr;
    GUIText* text = nullptr;
    Transform* transform = nullptr;

private:
    TextureHolder m_Texture;
    Torvu::GameObject* m_CameraObject = nullptr;
    Torvu::GameObject* m_TextObject = nullptr;
};
} // namespace

TEST_F(GUITextDrawTest, PixelCorrectTextIsPlacedOnWholePixelsOfTheCamerasViewport)
{
    // (0.25, 0.5) of 48 x 48 plus (2.4, 3.4) rounds to (14, 27): the screen's
    // (30, 43). Each glyph is 8 x 8 below the pen.
    transform->SetPosition(Vector3f(0.25F, 0.5F, 0));
    text->SetPixelOffset(Vector2f(2.4F, 3.4F));
    Render();
    // 'A' covers x 30 to 37 and 'B' x 38 to 45, both y 35 to 42. The first two checks lie inside
    // the glyphs, the next four just outside on the left, above, below and right, and the last two
    // on opposite corners.
    ExpectPixel(34, 39, kWhite);
    ExpectPixel(42, 39, kMagenta);
    ExpectPixel(29, 39, kBlack);
    ExpectPixel(34, 43, kBlack);
    ExpectPixel(34, 34, kBlack);
    ExpectPixel(46, 39, kBlack);
    ExpectPixel(30, 35, kWhite);
    ExpectPixel(45, 42, kMagenta);
    // Outside the camera's viewport nothing was touched.
    ExpectPixel(8, 8, RGB{128, 128, 128});
}

TEST_F(GUITextDrawTest, ScaledTextFollowsTheTransformAndItsOffsetInViewportPixels)
{
    // A glyph is 8 x 0.1 x 0.05 x 6.25 = 0.25 of the viewport: 12 pixels. The
    // pen at (0.25 + 6 / 48, 0.5 - 6 / 48) = (0.375, 0.375): the screen's
    // (34, 34).
    text->SetPixelCorrect(false);
    transform->SetLocalScale(Vector3f(6.25F, 6.25F, 1));
    transform->SetPosition(Vector3f(0.25F, 0.5F, 0));
    text->SetPixelOffset(Vector2f(6, -6));
    Render();
    // 'A' covers x 34 to 45 and 'B' x 46 to 57, both y 22 to 33. The checks at (35, 23) and (57,
    // 33) lie at opposite corners of the text, and the black ones just beyond its four sides.
    ExpectPixel(40, 28, kWhite);
    ExpectPixel(52, 28, kMagenta);
    ExpectPixel(35, 23, kWhite);
    ExpectPixel(57, 33, kMagenta);
    ExpectPixel(40, 35, kBlack);
    ExpectPixel(40, 21, kBlack);
    ExpectPixel(32, 28, kBlack);
    ExpectPixel(59, 28, kBlack);
}

TEST_F(GUITextDrawTest, EveryPassDrawsOneChunkOfFourVerticesAndSixIndicesPerCodeUnit)
{
    float modelView[16];
    float projection[16];
    float expectedModelView[16];
    float expectedProjection[16];
    for (int i = 0; i < 16; i++)
    {
        // Every fifth element is on the diagonal, so these are plain scales by 2 and by 3. They
        // differ from each other and from the identity, so matrices that are swapped or reset
        // after drawing are noticed.
        modelView[i] = static_cast<float>(i % 5 == 0 ? 2 : 0);
        projection[i] = static_cast<float>(i % 5 == 0 ? 3 : 0);
    }
    device->SetProjectionMatrix(projection, false);
    device->SetMatrix(modelView);
    // The expected values are read back from GL and not taken from the arrays, because the device
    // may change a matrix before it passes it on.
    gGL.glGetFloatv(GL_MODELVIEW_MATRIX, expectedModelView);
    gGL.glGetFloatv(GL_PROJECTION_MATRIX, expectedProjection);

    EXPECT_EQ(2u, DrawLayer());
    const DynamicVBO& vbo = device->GetDynamicVBO();
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0), vbo.GetLastChunkShaderChannelMask());
    // Three floats of position and two of texture coordinate: 12 + 8 = 20 bytes a vertex.
    EXPECT_EQ(20u, vbo.GetLastChunkStride());
    // Two characters of 4 vertices make 8, and two quads of two triangles make 12 indices.
    EXPECT_EQ(8u, vbo.GetLastChunkVertices());
    EXPECT_EQ(12u, vbo.GetLastChunkIndices());

    // Whitespace has vertices but no indices.
    text->SetText("A B");
    EXPECT_EQ(2u, DrawLayer());
    // Three characters give 12 vertices, but the space adds no triangles, so there are still 12
    // indices. The reference to the buffer was taken before this draw and shows its latest chunk.
    EXPECT_EQ(12u, vbo.GetLastChunkVertices());
    EXPECT_EQ(12u, vbo.GetLastChunkIndices());

    // The matrices are as they were.
    float afterModelView[16];
    float afterProjection[16];
    gGL.glGetFloatv(GL_MODELVIEW_MATRIX, afterModelView);
    gGL.glGetFloatv(GL_PROJECTION_MATRIX, afterProjection);
    for (int i = 0; i < 16; i++)
    {
        // Compared for exact equality: the matrices are expected back as they were, not as the
        // result of an inverse calculation.
        EXPECT_EQ(expectedModelView[i], afterModelView[i]) << i;
        EXPECT_EQ(expectedProjection[i], afterProjection[i]) << i;
    }
}

TEST_F(GUITextDrawTest, NothingIsDrawnWithoutTextViewportOrCullingLayer)
{
    text->SetText("");
    EXPECT_EQ(0u, DrawLayer());
    text->SetText("AB");

    // An empty viewport: no pixel to place the text on, no infinite vertices.
    camera->SetNormalizedViewportRect(Rectf(0.25F, 0.25F, 0, 0.75F));
    EXPECT_EQ(0u, DrawLayer());
    camera->SetNormalizedViewportRect(Rectf(0.25F, 0.25F, 0.75F, 0.75F));

    // Clears bit 0 of the mask, the layer the text's object is on.
    camera->SetCullingMask(~1u);
    EXPECT_EQ(0u, DrawLayer());
    camera->SetCullingMask(~0u);
    // With the full mask, text and viewport back the text is drawn again, so the zeros above came
    // from the conditions under test and not from a broken set-up.
    EXPECT_EQ(2u, DrawLayer());
}

TEST_F(GUITextDrawTest, AReplacementShaderDrawsItsOwnPasses)
{
    Torvu::Material* green = Torvu::Material::CreateMaterial(kGreenShader, 0);
    ASSERT_NE(nullptr, green);
    Shader* replacement = green->GetShader();
    transform->SetPosition(Vector3f(0.25F, 0.5F, 0));
    // The camera hands its replacement shader to the GUI layer in script
    // renders only: an ordinary render draws the text as it is.
    camera->SetReplacementShader(replacement, std::string());
    Render();
    // The pen at (12, 24) of the viewport: the screen's (28, 40).
    ExpectPixel(29, 39, kWhite);
    ExpectPixel(43, 32, kMagenta);

    // The layer is now drawn without the camera's clear, so the pixels around the text stay grey,
    // not black as after Render.
    ClearTo(0.5F, 0.5F, 0.5F);
    // One call for the single pass of the green shader. The font's texture has no part in it, so
    // both glyphs come out as plain green squares.
    EXPECT_EQ(1u, DrawLayer(replacement));
    ExpectPixel(29, 39, kGreen);
    ExpectPixel(43, 32, kGreen);
    // One pixel to the left of 'A', which starts at x 28, and one to the right of 'B', which ends
    // at 43.
    ExpectPixel(27, 39, RGB{128, 128, 128});
    ExpectPixel(44, 36, RGB{128, 128, 128});
    // The camera lets go of the shader before it is destroyed below. The material is likewise
    // moved to the default shader first, as in TearDown, and material and shader are destroyed
    // separately.
    camera->ResetReplacementShader();
    green->SetPassWithShader(0, Shader::GetDefault(), 0);
    DestroyObject(green);
    DestroyObject(replacement);
}

} // namespace gui_text_tests
