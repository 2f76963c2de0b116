#pragma once

#include <cstdint>
#include <string>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"

class Font;
class Mesh;

// A string laid out in world units as a mesh of its own (TextMeshGenerator),
// drawn by its game object's MeshRenderer. The mesh is made with the
// component, never stored, and destroyed with it; the text is laid out again
// on load, on a new text and whenever a font changes at run time.
//
// Fonts that are not grid fonts measure in pixels: they are drawn at a tenth
// of the character size. Texts longer than the mesh can address (4 vertices
// a code unit, at most Mesh::kMaxVertexCount vertices) are cut with an error.
class TextMesh : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(TextMesh, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit TextMesh(ObjectCreationMode mode);
    virtual ~TextMesh();

    static void InitializeClass();
    static void CleanupClass();

    // Links the renderer, then lays out the text.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;

    const std::string& GetText() const { return m_Text; }
    // A different text is stored and laid out at once.
    void SetText(const std::string& text);

    // The font, else the built-in font; null when neither exists.
    Font* GetFont() const;
    PPtr<Font> GetFontReference() const { return m_Font; }
    // Stores the reference and lays the text out with it.
    void SetFont(PPtr<Font> font);

    float GetOffsetZ() const { return m_OffsetZ; }
    void SetOffsetZ(float z) { m_OffsetZ = z; }
    float GetCharacterSize() const { return m_CharacterSize; }
    void SetCharacterSize(float size) { m_CharacterSize = size; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<std::int16_t>(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<std::int16_t>(alignment); }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }

    // Lays the text out into the component's mesh and hands the mesh to the
    // game object's MeshRenderer.
    void ApplyToMesh();
    // The component's own mesh (hidden, never stored).
    Mesh* GetMesh() const;

private:
    // Makes the game object's MeshRenderer (if any) draw this mesh.
    void LinkRenderer();
    void DidAddComponent(Torvu::Component* component);

    // Serialized fields, in stored order.
    std::string m_Text;       // "m_Text", UTF-8
    float m_OffsetZ;          // "m_OffsetZ"
    float m_CharacterSize;    // "m_CharacterSize"
    float m_LineSpacing;      // "m_LineSpacing", a multiple of the font's
    std::int16_t m_Anchor;    // "m_Anchor", 0 to 8
    std::int16_t m_Alignment; // "m_Alignment", 0 left, 1 centre, 2 right
    float m_TabSize;          // "m_TabSize", in widths of the font's tab
    PPtr<Font> m_Font;        // "m_Font" ("m_Settings" in version 1)

    int m_MeshInstanceID;
    // Versions 1 and 2 stored an absolute line spacing; it becomes a
    // multiple of the font's once the font can be asked (AwakeFromLoad).
    bool m_ConvertStoredLineSpacing;
};
