// The TextMesh component: its stored form (current and older versions), the
// hidden mesh it lays its text into and hands to the MeshRenderer, rebuilds
// on a new text or a changed font, and the built-in font when it has none.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/SerializeFiles/PathNamePersistentManager.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"

namespace text_mesh_tests
{
namespace
{
// The counter is static, so the IDs run on through the whole process: 1020002, then 1020004 and so
// on. An object read back by one test thus never gets an ID that this function gave out before.
int NextReadInstanceID()
{
    static int next = 1020000;
    next += 2;
    return next;
}

// Every glyph gets the same texture rectangle, so the glyphs of a test font differ only in quad
// and advance. Its top edge is 0.25 + 0.25 = 0.5, the value the layout test expects at the first
// vertex.
Font::CharacterInfo Glyph(int index, Rectf vert, float width)
{
    Font::CharacterInfo info;
    info.index = index;
    info.uv = Rectf(0.5F, 0.25F, 0.125F, 0.25F);
    info.vert = vert;
    info.width = width;
    return info;
}

// A pixel font: 'A' quad (1, 2, 6, -8) advancing 7, 'B' quad (0, 3, 5, -9)
// advancing 6, a space of 3; line spacing 10.
Font* MakePixelFont()
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->SetGridFont(false);
    font->SetLineSpacing(10.0F);
    font->SetCharacterRects(
        {Glyph('A', Rectf(1, 2, 6, -8), 7.0F), Glyph('B', Rectf(0, 3, 5, -9), 6.0F), Glyph(' ', Rectf(), 3.0F)});
    // The awake comes after the rectangles are set because it rebuilds the font's tables from
    // them. This load mode does not make existing text meshes lay themselves out again.
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

// Sets nothing after Reset, so the tests that use it rely on Reset leaving a grid font with glyphs
// one unit wide and one unit high.
Font* MakeGridFont()
{
    Font* font = static_cast<Font*>(Object::Produce(ClassID(Font)));
    font->Reset();
    font->AwakeFromLoad(kDidLoadFromDisk);
    return font;
}

void DestroyGameObject(Torvu::GameObject& gameObject)
{
    DestroyObjectMonoImmediate(PPtr<Object>(gameObject.GetInstanceID()), false);
}

// Gives each test a game object with a MeshRenderer and a TextMesh that uses the pixel font, so
// that expected positions can be worked out from the glyph rectangles. The fixture owns the font
// and the game object.
class TextMeshTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Font = MakePixelFont();
        // The null pointer ends the list of component names; the cast gives it the same pointer
        // type as the names before it.
        m_Object =
            &CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", static_cast<const char*>(nullptr));
        m_Text = m_Object->QueryComponent<TextMesh>();
        m_Renderer = m_Object->QueryComponent<MeshRenderer>();
        ASSERT_NE(nullptr, m_Text);
        ASSERT_NE(nullptr, m_Renderer);
        // A new text mesh has no font reference of its own. Without this call it would turn to the
        // built-in font, which this fixture does not provide.
        m_Text->SetFont(PPtr<Font>(m_Font));
    }

    void TearDown() override
    {
        // The game object goes before the font because its text mesh still refers to the font. The
        // check covers a SetUp that stopped before the object was made, since googletest runs
        // TearDown even then.
        if (m_Object != nullptr)
            DestroyGameObject(*m_Object);
        DestroyObject(m_Font);
    }

    Mesh& TheMesh()
    {
        Mesh* mesh = m_Text->GetMesh();
        EXPECT_NE(nullptr, mesh);
        return *mesh;
    }

    Font* m_Font = nullptr;
    Torvu::GameObject* m_Object = nullptr;
    // Both components belong to m_Object and go with it, so TearDown does not destroy them
    // separately.
    TextMesh* m_Text = nullptr;
    MeshRenderer* m_Renderer = nullptr;
};
} // namespace

TEST_F(TextMeshTest, ANewTextMeshHasTheResetValues)
{
    EXPECT_EQ("", m_Text->GetText());
    EXPECT_EQ(0.0F, m_Text->GetOffsetZ());
    EXPECT_EQ(1.0F, m_Text->GetCharacterSize());
    EXPECT_EQ(1.0F, m_Text->GetLineSpacing());
    EXPECT_EQ(0, m_Text->GetAnchor());
    EXPECT_EQ(0, m_Text->GetAlignment());
    EXPECT_EQ(4.0F, m_Text->GetTabSize());
    // These values differ from the defaults, so the checks after Reset can't pass merely because
    // nothing was touched.
    m_Text->SetTabSize(2.0F);
    m_Text->SetAnchor(5);
    m_Text->Reset();
    EXPECT_EQ(4.0F, m_Text->GetTabSize());
    EXPECT_EQ(0, m_Text->GetAnchor());
    // SetUp assigned the pixel font, so a zero ID here shows that Reset drops the font reference
    // as well.
    EXPECT_EQ(0, m_Text->GetFontReference().GetInstanceID());
}

TEST_F(TextMeshTest, ItsOwnHiddenMeshIsHandedToTheMeshRenderer)
{
    Mesh* mesh = m_Text->GetMesh();
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(kHideAndDontSave, mesh->GetHideFlags());
    // The renderer holds the mesh both as a reference and as a cached pointer. Both must name the
    // text mesh's own mesh.
    EXPECT_EQ(mesh->GetInstanceID(), m_Renderer->GetSharedMesh().GetInstanceID());
    EXPECT_EQ(mesh, m_Renderer->GetCachedMesh());

    // A renderer that arrives later gets the mesh too.
    Torvu::GameObject& late = CreateGameObject("late", "Transform", "TextMesh", static_cast<const char*>(nullptr));
    TextMesh* lateText = late.QueryComponent<TextMesh>();
    ASSERT_NE(nullptr, AddComponent(late, "MeshRenderer", nullptr));
    EXPECT_EQ(lateText->GetMesh(), late.QueryComponent<MeshRenderer>()->GetCachedMesh());

    // The mesh goes with its text mesh.
    const int lateMesh = lateText->GetMesh()->GetInstanceID();
    // The mesh is followed by its instance ID because a pointer to it would dangle after this
    // call. Looking up the ID of a destroyed object gives null.
    DestroyGameObject(late);
    EXPECT_EQ(nullptr, Object::IDToPointer(lateMesh));
}

// Pixel fonts are laid out at a tenth of the character size.
TEST_F(TextMeshTest, ANewTextIsLaidOutIntoTheMeshWithItsSettings)
{
    // The settings come before SetText because they lay nothing out by themselves; the one layout
    // that SetText starts then picks up all three.
    m_Text->SetCharacterSize(2.0F);
    m_Text->SetOffsetZ(0.25F);
    m_Text->SetAnchor(2);
    m_Text->SetText("AB");
    Mesh& mesh = TheMesh();
    ASSERT_EQ(8, mesh.GetVertexCount());
    ASSERT_EQ(8u, mesh.GetUV().size());
    // Scale 0.2: the line is 2.6 wide, right-anchored.
    const std::vector<Vector3f>& vertices = mesh.GetVertices();
    // The advances add up to 7 + 6 = 13, or 2.6 at scale 0.2, and the anchor moves the line left
    // by that much. The left edge of 'A' adds 1 x 0.2, and its top is 2 x 0.2 = 0.4. The z offset
    // is not scaled.
    EXPECT_FLOAT_EQ(-2.6F + 0.2F, vertices[0].x);
    EXPECT_FLOAT_EQ(0.4F, vertices[0].y);
    EXPECT_FLOAT_EQ(0.25F, vertices[0].z);
    // 'B' starts after the advance of 'A', 7 x 0.2 = 1.4, and its own left edge is 0.
    EXPECT_FLOAT_EQ(-2.6F + 1.4F, vertices[4].x);
    EXPECT_FLOAT_EQ(0.5F, mesh.GetUV()[0].x);
    EXPECT_FLOAT_EQ(0.5F, mesh.GetUV()[0].y);
    ASSERT_EQ(1, mesh.GetSubMeshCount());
    Mesh::TemporaryIndexContainer triangles;
    mesh.GetTriangles(triangles, 0);
    // Each quad is two triangles over its four vertices, (1, 2, 0) and (2, 3, 0). The second quad
    // repeats the pattern with 4 added to each index.
    EXPECT_EQ((Mesh::TemporaryIndexContainer{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}), triangles);
    // The generator's bounds, not the vertices' (one line of 10 x 0.2 x 1).
    EXPECT_FLOAT_EQ(-2.6F, mesh.GetBounds().GetMin().x);
    EXPECT_FLOAT_EQ(-2.0F, mesh.GetBounds().GetMin().y);
    EXPECT_FLOAT_EQ(0.0F, mesh.GetBounds().GetMax().x);
    // The top of 'A' reaches 0.4 and that of 'B' 0.6, so bounds computed from the vertices would
    // not end at 0.
    EXPECT_FLOAT_EQ(0.0F, mesh.GetBounds().GetMax().y);

    // A shorter text rebuilds it; the same text leaves it alone.
    m_Text->SetText("A");
    // The reference taken before still serves, because a new text refills the same mesh instead of
    // replacing it.
    EXPECT_EQ(4, mesh.GetVertexCount());
    m_Text->SetCharacterSize(1.0F);
    m_Text->SetText("A");
    // The character size is already 1, yet the width is still 7 x 0.2 = 1.4: setting the same text
    // again returns without a layout.
    EXPECT_FLOAT_EQ(-1.4F + 0.2F, mesh.GetVertices()[0].x) << "settings alone lay nothing out";
    // An explicit apply brings changed settings into the mesh while the text stays the same. The
    // scale becomes 0.1, so 'A' is 0.7 wide and its left edge adds 0.1.
    m_Text->ApplyToMesh();
    EXPECT_FLOAT_EQ(-0.7F + 0.1F, mesh.GetVertices()[0].x);

    m_Text->SetText("");
    EXPECT_EQ(0, mesh.GetVertexCount());
    Mesh::TemporaryIndexContainer none;
    // Submesh 0 can still be queried after the text is emptied; it just has no triangles.
    mesh.GetTriangles(none, 0);
    EXPECT_TRUE(none.empty());
}

// The tab size is counted in widths of the font's tab (a pixel font's space)
// at the scaled character size: 4 x 3 x 0.1.
TEST_F(TextMeshTest, TabStopsFollowTheFontsTabWidthAndTheScale)
{
    m_Text->SetText("A\tA");
    const std::vector<Vector3f>& vertices = TheMesh().GetVertices();
    // The tab takes up a quad of its own, so three characters give 12 vertices.
    ASSERT_EQ(12u, vertices.size());
    // 'A' ends at 0.7 and the next tab stop is at 1.2, so the tab's quad sits at the stop and not
    // where 'A' ended. The second 'A' follows there, with its left edge 0.1 further on.
    EXPECT_FLOAT_EQ(1.2F, vertices[4].x);
    EXPECT_FLOAT_EQ(1.2F + 0.1F, vertices[8].x);
}

TEST_F(TextMeshTest, GridFontsAreLaidOutAtTheCharacterSize)
{
    Font* grid = MakeGridFont();
    m_Text->SetFont(PPtr<Font>(grid));
    m_Text->SetText("A");
    const std::vector<Vector3f>& vertices = TheMesh().GetVertices();
    ASSERT_EQ(4u, vertices.size());
    // Vertex 2 is the corner opposite the first one. With a character size of 1 the glyph spans
    // one full unit each way, where the tenth used for pixel fonts would give 0.1.
    EXPECT_FLOAT_EQ(1.0F, vertices[2].x);
    EXPECT_FLOAT_EQ(-1.0F, vertices[2].y);
    // The fixture's font goes back in before the grid font is destroyed, so the text mesh is not
    // left referring to a dead object.
    m_Text->SetFont(PPtr<Font>(m_Font));
    DestroyObject(grid);
}

TEST_F(TextMeshTest, AFontChangedAtRunTimeIsPickedUpByTheTextMeshes)
{
    m_Text->SetText("A");
    EXPECT_FLOAT_EQ(0.1F, TheMesh().GetVertices()[0].x);

    // The left edge of 'A' moves from 1 to 3, so a layout with the new table puts the first vertex
    // at 0.3 instead of 0.1.
    m_Font->SetCharacterRects({Glyph('A', Rectf(3, 2, 6, -8), 7.0F)});
    // Loading from a file rebuilds the font's tables only.
    m_Font->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_FLOAT_EQ(0.1F, TheMesh().GetVertices()[0].x);
    // In this mode the awake also reaches the text meshes using the font: the mesh changes
    // although the test calls nothing on m_Text.
    m_Font->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(0.3F, TheMesh().GetVertices()[0].x);
}

// Texts beyond what the mesh takes (65000 vertices, 4 a code unit) are cut.
TEST_F(TextMeshTest, ATooLongTextIsCutToWhatTheMeshHolds)
{
    LogCapture log;
    // 16300 characters would need 65200 vertices. The limit of 65000 divided by 4 leaves room for
    // 16250 of them.
    m_Text->SetText(std::string(16300, 'A'));
    EXPECT_EQ(1, log.CountExact("Text is too long to be laid out: only the first 16250 of its 16300 characters are "
                                "shown.",
                                kError))
        << log.Dump();
    // The message carries the component as its context, so the log entry leads to the text mesh
    // concerned.
    EXPECT_EQ(m_Text, log.Entries().front().context);
    EXPECT_EQ(65000, TheMesh().GetVertexCount());
    // Each quad has 6 indices, so the cut applies to the triangles as well as to the vertices.
    EXPECT_EQ(16250 * 6, TheMesh().GetTotalndexCount());
    EXPECT_EQ(16300u, m_Text->GetText().size()) << "the text itself is kept";
}

// ---------------------------------------------------------------------------
// Stored form

TEST_F(TextMeshTest, StoredFieldsHaveTheirNamesTypesAndOrder)
{
    TypeTree tree;
    GenerateTypeTreeForData(*m_Text, "TextMesh", tree, kSerializedFileTypeTree);
    EXPECT_EQ(3, tree.m_Version);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_TypeName + " " + child.m_FieldName);
    // The names, types and order are what files are written with. A member renamed, retyped or
    // moved in the transfer shows up here; such a change needs a new version and a conversion.
    EXPECT_EQ((std::vector<std::string>{"PPtr<GameObject> m_GameObject", "string m_Text", "float m_OffsetZ",
                                        "float m_CharacterSize", "float m_LineSpacing", "SInt16 m_Anchor",
                                        "SInt16 m_Alignment", "float m_TabSize", "PPtr<Font> m_Font"}),
              fields);
}

TEST_F(TextMeshTest, StoredFormReadsBackInBothByteOrders)
{
    // The last character takes two bytes in UTF-8, so the text is five bytes but four characters.
    // Each field set here differs from its reset value, so a field skipped in reading can't pass
    // unnoticed.
    m_Text->SetText("Hi\n\xC3\xA9");
    m_Text->SetOffsetZ(-1.5F);
    m_Text->SetCharacterSize(0.75F);
    m_Text->SetLineSpacing(1.25F);
    m_Text->SetAnchor(7);
    m_Text->SetAlignment(2);
    m_Text->SetTabSize(3.0F);
    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        LogCapture log;
        // The copy is read under a fresh instance ID, so it lives next to the original. The
        // objects in the list are those that the stored references may point at.
        TextMesh* copy =
            WriteAndReadBack(*m_Text, {m_Object, m_Object->QueryComponent<Transform>(), m_Renderer, m_Text, m_Font},
                             order, NextReadInstanceID());
        ASSERT_NE(nullptr, copy) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ("Hi\n\xC3\xA9", copy->GetText());
        EXPECT_EQ(-1.5F, copy->GetOffsetZ());
        EXPECT_EQ(0.75F, copy->GetCharacterSize());
        EXPECT_EQ(1.25F, copy->GetLineSpacing());
        EXPECT_EQ(7, copy->GetAnchor());
        EXPECT_EQ(2, copy->GetAlignment());
        EXPECT_EQ(3.0F, copy->GetTabSize());
        // The reference comes back as the live font itself, not as a second font.
        EXPECT_EQ(m_Font->GetInstanceID(), copy->GetFontReference().GetInstanceID());
        // Read, the copy has its own empty mesh until it is awakened.
        ASSERT_NE(nullptr, copy->GetMesh());
        EXPECT_NE(m_Text->GetMesh(), copy->GetMesh());
        copy->AwakeFromLoad(kDidLoadFromDisk);
        // Four characters, the line break included, give 4 x 4 = 16 vertices.
        EXPECT_EQ(16, copy->GetMesh()->GetVertexCount());
        DestroyObject(copy);
    }
}

namespace
{
// Versions 1 and 2 stored an absolute line spacing; version 1 kept the font
// under "m_Settings". References are written as small keys resolved through
// the hook below.
struct StoredOldTextMesh
{
    static const char* GetTypeString() { return "TextMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version is a member, so this one struct can write each of the versions the test
        // needs, the current one included.
        transfer.SetVersion(m_Version);
        // The member is a PPtr<Object>, so the type name is passed by hand to make the stored
        // field look like the one the component has.
        transfer.TransferWithTypeString(m_GameObject, "m_GameObject", "PPtr<GameObject>");
        transfer.Transfer(m_Text, "m_Text");
        transfer.Transfer(m_OffsetZ, "m_OffsetZ");
        transfer.Transfer(m_CharacterSize, "m_CharacterSize");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_TabSize, "m_TabSize");
        transfer.TransferWithTypeString(m_Font, m_Version == 1 ? "m_Settings" : "m_Font", "PPtr<Font>");
    }
    int m_Version = 1;
    PPtr<Object> m_GameObject;
    std::string m_Text = "AB";
    float m_OffsetZ = 0.0F;
    float m_CharacterSize = 1.0F;
    float m_LineSpacing = 5.0F;
    std::int16_t m_Anchor = 1;
    std::int16_t m_Alignment = 0;
    float m_TabSize = 4.0F;
    PPtr<Object> m_Font;
};

// The hook is a plain function pointer and can't capture anything, so its table has to live
// outside the test.
std::map<int, int> gStoredKeys;
// The first argument serves as the key and the second is ignored. A key that is not in the table
// becomes 0, a null reference.
void StoredKeyToLiveObject(int localFileIndex, int, int& instanceID)
{
    instanceID = gStoredKeys.count(localFileIndex) != 0 ? gStoredKeys[localFileIndex] : 0;
}
} // namespace

TEST_F(TextMeshTest, OlderVersionsConvertTheirAbsoluteLineSpacingOnTheFontsSpacing)
{
    gStoredKeys = {{21, m_Font->GetInstanceID()}};
    struct Case
    {
        int version;
        float stored;
        float read;
    };
    // The font's line spacing is 10.
    const Case cases[] = {{1, 5.0F, 1.5F}, {2, 5.0F, 1.5F}, {2, -2.5F, 0.75F}, {3, 5.0F, 5.0F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("version " + std::to_string(c.version));
        StoredOldTextMesh old;
        old.m_Version = c.version;
        old.m_LineSpacing = c.stored;
        // 21 is the key entered in gStoredKeys above; the hook turns it into the ID of m_Font
        // during the read.
        old.m_Font = PPtr<Object>(21);
        const std::vector<std::uint8_t> bytes = WriteStoredObject(old, "TextMesh", ClassID(TextMesh));
        SerializedFile file;
        ASSERT_TRUE(file.InitializeMemory("old", bytes.data(), static_cast<int>(bytes.size()), 0));
        PersistentManagerHooks hooks = {};
        hooks.localIdentifierToInstanceID = &StoredKeyToLiveObject;
        ScopedHooks<PersistentManagerHooks> scoped(&hooks);
        LogCapture log;
        // The deleter is DestroyObject, which the tests use for engine objects in place of delete.
        // It also runs if a failed ASSERT leaves the loop early.
        std::unique_ptr<TextMesh, void (*)(TextMesh*)> read(
            dynamic_cast<TextMesh*>(file.ReadObject(1, NextReadInstanceID(), kCreateObjectDefault)),
            [](TextMesh* t) { DestroyObject(t); });
        ASSERT_NE(nullptr, read) << log.Dump();
        EXPECT_EQ(m_Font->GetInstanceID(), read->GetFontReference().GetInstanceID());
        read->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_FLOAT_EQ(c.read, read->GetLineSpacing());
        EXPECT_EQ("AB", read->GetText());
        EXPECT_EQ(1, read->GetAnchor());
        // Converted once: a later awake keeps the value.
        read->AwakeFromLoad(kDefaultAwakeFromLoad);
        // Converting a second time would turn 1.5 into 1 + 1.5 / 10 = 1.15.
        EXPECT_FLOAT_EQ(c.read, read->GetLineSpacing());
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
}

// ---------------------------------------------------------------------------
// The built-in font

namespace
{
const int kBuiltinFontFileID = 10102;

// Writes a font into a temporary resource file and remaps the path of the built-in resources to
// it, so that asking for the built-in font loads this one.
class BuiltinFontTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool registered = false;
        // The flag keeps the registration to once per process, even if googletest sets the suite
        // up again in a repeated run.
        if (!registered)
            GetBuiltinResourceManager().InitializeResources();
        registered = true;
    }

    void SetUp() override
    {
        // A grid font whose glyphs are two units wide.
        Font* font = MakeGridFont();
        font->SetName(kBuiltinFontName);
        font->SetKerning(2.0F);
        SerializedFileWriter writer;
        writer.AddObject(*font, kBuiltinFontFileID);
        m_Path = AppendPathName(m_Temp.Path(), "builtin_resources");
        ASSERT_TRUE(writer.WriteToFile(m_Path, SerializedFileWriter::kLittleEndian));
        // The original is destroyed once it is written, so a font found later must have come out
        // of the file.
        DestroyObject(font);
        m_Manager = new PathNamePersistentManager(0, 2);
        m_Manager->SetPathRemap("library/torvu default resources", m_Path);
    }

    void TearDown() override
    {
        // The built-in font is loaded on demand and the fixture holds no pointer to it. Fonts are
        // therefore looked up by class and destroyed before the manager goes.
        std::vector<int> fonts;
        Object::FindAllDerivedObjects(ClassID(Font), &fonts);
        for (int id : fonts)
            DestroyObject(Object::IDToPointer(id));
        delete m_Manager;
    }

    // The folder lives until the fixture itself is destroyed, after TearDown has deleted the
    // manager that reads from it.
    TempFolder m_Temp{"torvu-text"};
    std::string m_Path;
    PathNamePersistentManager* m_Manager = nullptr;
};
} // namespace

TEST_F(BuiltinFontTest, TextMeshesAndLayoutsWithoutAFontUseTheBuiltinFont)
{
    LogCapture log;
    Torvu::GameObject& go =
        CreateGameObject("text", "Transform", "MeshRenderer", "TextMesh", static_cast<const char*>(nullptr));
    TextMesh* text = go.QueryComponent<TextMesh>();
    ASSERT_NE(nullptr, text);
    Font* builtin = text->GetFont();
    ASSERT_NE(nullptr, builtin) << log.Dump();
    EXPECT_EQ(std::string(kBuiltinFontName), builtin->GetName());
    // The fallback is not written into the component: its own reference stays null, although
    // GetFont returns a font.
    EXPECT_EQ(0, text->GetFontReference().GetInstanceID());

    // A grid font: not scaled down.
    text->SetText("AB");
    const std::vector<Vector3f>& vertices = text->GetMesh()->GetVertices();
    ASSERT_EQ(8u, vertices.size());
    // The second glyph starts one advance of 2 units further on. Scaled like a pixel font it would
    // start at 0.2.
    EXPECT_FLOAT_EQ(2.0F, vertices[4].x);

    TextMeshGenerator generator;
    generator.SetFont(nullptr);
    // A null font makes the generator fall back as well, and it gets the same object, not a second
    // copy from the file.
    EXPECT_EQ(builtin, generator.GetFont());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    DestroyGameObject(go);
}

} // namespace text_mesh_tests
