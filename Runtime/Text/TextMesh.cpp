/*
 * Keeps a text component's mesh in step with its text, font and layout settings. The constructor
 * makes a hidden mesh and keeps its instance ID; ApplyToMesh runs a fresh TextMeshGenerator over
 * the fields, copies the result into that mesh and points the game object's MeshRenderer at it.
 * AwakeFromLoad, SetText, SetFont and ReapplyAllTextMeshes lead to that call. Setters such as
 * SetCharacterSize and SetAnchor just store a value, which shows once ApplyToMesh runs again.
 */
#include "Runtime/Text/TextMesh.h"

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

namespace
{
// The text mesh's own remembered built-in font.
PPtr<Font> gDefaultFont;

// Fonts that are not grid fonts measure their glyphs in pixels.
const float kPixelFontScale = 0.1F;

// Four vertices a code unit, and a mesh holds at most this many vertices.
const int kMaxMeshTextLength = Mesh::kMaxVertexCount / 4;
} // namespace

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_OffsetZ, "m_OffsetZ");
    transfer.Transfer(m_CharacterSize, "m_CharacterSize");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_Anchor, "m_Anchor");
    transfer.Transfer(m_Alignment, "m_Alignment");
    transfer.Transfer(m_TabSize, "m_TabSize");
    if (transfer.IsOldVersion(1))
        transfer.Transfer(m_Font, "m_Settings");
    else
        transfer.Transfer(m_Font, "m_Font");
    if (transfer.IsOldVersion(1) || transfer.IsOldVersion(2))
        m_ConvertStoredLineSpacing = true;
}

TextMesh::TextMesh(ObjectCreationMode mode)
    : Super(mode)
    , m_OffsetZ(0.0F)
    , m_CharacterSize(1.0F)
    , m_LineSpacing(1.0F)
    , m_Anchor(0)
    , m_Alignment(0)
    , m_TabSize(4.0F)
    , m_MeshInstanceID(0)
    , m_ConvertStoredLineSpacing(false)
{
    Object* mesh = Object::Produce(ClassID(Mesh));
    if (mesh != nullptr)
    {
        mesh->SetHideFlags(kHideAndDontSave);
        // Only the ID is kept: GetMesh looks the mesh up on each use, and ApplyToMesh stops when
        // that gives null.
        m_MeshInstanceID = mesh->GetInstanceID();
    }
}

TextMesh::~TextMesh()
{
    DestroyObject(Object::IDToPointer(m_MeshInstanceID));
}

void TextMesh::InitializeClass()
{
    // Lets a MeshRenderer that is added after the text mesh still receive the mesh.
    REGISTER_MESSAGE(TextMesh, Torvu::kDidAddComponent, DidAddComponent, Torvu::Component*);
}

void TextMesh::CleanupClass()
{
}

void TextMesh::Reset()
{
    Super::Reset();
    m_Text.clear();
    m_OffsetZ = 0.0F;
    m_CharacterSize = 1.0F;
    m_LineSpacing = 1.0F;
    m_Anchor = 0;
    m_Alignment = 0;
    m_TabSize = 4.0F;
    m_Font = PPtr<Font>();
}

void TextMesh::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_ConvertStoredLineSpacing)
    {
        // Cleared before converting, so that a later awake does not convert the already relative
        // value again.
        m_ConvertStoredLineSpacing = false;
        // The absolute spacing of older files counted on top of the font's.
        const Font* font = GetFont();
        // With a font spacing of 10, a stored 5 becomes (10 + 5) / 10 = 1.5 and a stored 0 becomes
        // 1. A font spacing of 0 cannot be divided by, so the stored number is then kept.
        const float fontSpacing = font != nullptr ? font->GetLineSpacing() : 0.0F;
        if (fontSpacing != 0.0F)
            m_LineSpacing = (fontSpacing + m_LineSpacing) / fontSpacing;
    }
    LinkRenderer();
    ApplyToMesh();
}

Mesh* TextMesh::GetMesh() const
{
    return dynamic_cast<Mesh*>(Object::IDToPointer(m_MeshInstanceID));
}

Font* TextMesh::GetFont() const
{
    if (Font* font = m_Font)
        return font;
    return GetBuiltinFont(gDefaultFont);
}

void TextMesh::SetFont(PPtr<Font> font)
{
    m_Font = font;
    SetDirty();
    // The glyph quads and texture coordinates of the old font mean nothing
    // on the new one's texture.
    ApplyToMesh();
}

void TextMesh::SetText(const std::string& text)
{
    // Setting the same text again costs no layout, but it also does not bring in values stored by
    // the other setters since the last one.
    if (text == m_Text)
        return;
    m_Text = text;
    ApplyToMesh();
}

void TextMesh::LinkRenderer()
{
    if (MeshRenderer* renderer = QueryComponent<MeshRenderer>())
        renderer->SetSharedMesh(PPtr<Mesh>(m_MeshInstanceID));
}

void TextMesh::DidAddComponent(Torvu::Component*)
{
    if (IsActive())
        LinkRenderer();
}

void TextMesh::ApplyToMesh()
{
    Font* font = GetFont();
    TextMeshGenerator generator;
    generator.SetFont(font);
    generator.SetText(m_Text, kMaxMeshTextLength, this);
    generator.SetOffsetZ(m_OffsetZ);
    generator.SetAlignment(m_Alignment);
    generator.SetAnchor(m_Anchor);
    generator.SetLineSpacing(m_LineSpacing);
    float characterSize = m_CharacterSize;
    if (font != nullptr && !font->IsGridFont())
        characterSize *= kPixelFontScale;
    generator.SetCharacterSize(characterSize);
    // characterSize already holds the pixel scale, so tab stops shrink along with the glyphs. With
    // a tab size of 4, a tab width of 5 and a character size of 1, stops lie 2 units apart for a
    // pixel font and 20 for a grid font.
    generator.SetTabSize(m_TabSize * (font != nullptr ? font->GetTabWidth() : 0.0F) * characterSize);

    LinkRenderer();

    Mesh* mesh = GetMesh();
    if (mesh == nullptr)
        return;
    mesh->Clear();

    // Sized from the generator's converted and cut text, not from m_Text, whose UTF-8 bytes can
    // outnumber the code units. For "a b" there is room for 12 vertices and 18 indices; the space
    // has no indices, so indexCount comes back as 12.
    const size_t length = generator.GetText().size();
    std::vector<TextMeshGenerator::Vertex> vertices(length * 4);
    std::vector<std::uint16_t> indices(length * 6);
    int vertexCount = 0;
    int indexCount = 0;
    AABB bounds;
    generator.Generate(vertices.data(), indices.data(), vertexCount, indexCount, bounds);

    // The generator interleaves positions and texture coordinates, while the mesh takes them as
    // separate arrays.
    std::vector<Vector3f> positions(static_cast<size_t>(vertexCount));
    std::vector<Vector2f> uvs(static_cast<size_t>(vertexCount));
    for (int i = 0; i < vertexCount; i++)
    {
        positions[i] = vertices[i].position;
        uvs[i] = vertices[i].uv;
    }
    mesh->SetVertices(positions.data(), static_cast<unsigned>(vertexCount));
    mesh->SetUV(uvs.data(), vertexCount);
    mesh->SetBounds(bounds);
    mesh->SetSubMeshCount(1);
    mesh->SetTrianglesComplex(indices.data(), static_cast<unsigned>(indexCount), 0, Mesh::k16BitIndices);
    mesh->SetChannelsDirty(true, true);
}

void ReapplyAllTextMeshes()
{
    std::vector<int> textMeshes;
    Object::FindAllDerivedObjects(ClassID(TextMesh), &textMeshes);
    for (int instanceID : textMeshes)
    {
        // Laying out one text mesh never destroys another, but look each up
        // by its ID all the same.
        if (TextMesh* textMesh = dynamic_cast<TextMesh*>(Object::IDToPointer(instanceID)))
            textMesh->ApplyToMesh();
    }
}

IMPLEMENT_CLASS(TextMesh, &TextMesh::InitializeClass, &TextMesh::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(TextMesh)
