#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/GUIElement.h"
#include "Runtime/Math/Vector2.h"

class Font;
class TextMeshGenerator;
namespace Torvu
{
class Material;
}

// A string drawn in screen space with a font's material: its transform's
// position in viewport units plus a pixel offset. With pixel correction the
// text is laid out in the font's pixels and placed on whole pixels; without,
// it scales with the transform (0.05 viewport units per layout unit).
class GUIText : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUIText, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GUIText(ObjectCreationMode mode);
    virtual ~GUIText();

    virtual void Reset() override;
    // Converts the absolute line spacing of old files once the font is known.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    virtual void RenderGUIElement(Shader* replacementShader, const std::string& replacementTag) override;
    virtual Rectf GetScreenRect(Camera* camera) override;

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text);

    // m_Font, else the built-in font ("Arial Rounded Bold.ttf", looked up
    // once); null when neither exists.
    Font* GetFont();
    PPtr<Font> GetFontReference() const { return m_Font; }
    // Forgets the built-in font and that a lookup found none, so the next
    // use looks it up again (for tests that install a built-in font).
    static void ForgetBuiltinFontLookup();
    // Store and mark the object changed.
    void SetFont(PPtr<Font> font);
    void SetMaterial(PPtr<Torvu::Material> material);
    PPtr<Torvu::Material> GetMaterialReference() const { return m_Material; }
    // The material GetFontAndMaterial picks.
    Torvu::Material* GetMaterial();
    // The font and material the text draws with: its own, else the font's
    // default material, else the built-in font and its material; (null,
    // null) with a warning when the built-in font or its material is missing.
    std::pair<Font*, Torvu::Material*> GetFontAndMaterial();

    // Sets up a generator for this text with the given font.
    void Configure(TextMeshGenerator& generator, Font& font);

    int GetAnchor() const { return m_Anchor; }
    void SetAnchor(int anchor) { m_Anchor = static_cast<std::int16_t>(anchor); }
    int GetAlignment() const { return m_Alignment; }
    void SetAlignment(int alignment) { m_Alignment = static_cast<std::int16_t>(alignment); }
    const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
    void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
    float GetLineSpacing() const { return m_LineSpacing; }
    void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
    float GetTabSize() const { return m_TabSize; }
    void SetTabSize(float size) { m_TabSize = size; }
    bool GetPixelCorrect() const { return m_PixelCorrect; }
    void SetPixelCorrect(bool pixelCorrect) { m_PixelCorrect = pixelCorrect; }

private:
    // Serialized fields, in stored order (version 3).
    std::string m_Text;               // "m_Text", UTF-8
    std::int16_t m_Anchor;            // "m_Anchor"
    std::int16_t m_Alignment;         // "m_Alignment"
    Vector2f m_PixelOffset;           // "m_PixelOffset"
    float m_LineSpacing;              // "m_LineSpacing", a multiple of the font's
    float m_TabSize;                  // "m_TabSize", in widths of the font's tab
    PPtr<Font> m_Font;                // "m_Font"
    PPtr<Torvu::Material> m_Material; // "m_Material"
    bool m_PixelCorrect;              // "m_PixelCorrect" (false in version 1)

    // Versions 1 and 2 stored an absolute line spacing.
    bool m_ConvertStoredLineSpacing;
};
