#pragma once

#include <memory>
#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GUI/GUIElement.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"

class Texture;
namespace Facetlang
{
class PropertySheet;
}

// An image drawn in screen space as nine-slice quads: the box of its
// transform (position and scale in viewport units) grown by a pixel inset,
// with borders (in pixels) that keep their size while the middle stretches.
class GUITexture : public GUIElement
{
    REGISTER_DERIVED_CLASS(GUITexture, GUIElement)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit GUITexture(ObjectCreationMode mode);
    virtual ~GUITexture();

    virtual void Reset() override;
    // Builds the sheet after the base class.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    virtual void RenderGUIElement(Shader* replacementShader, const std::string& replacementTag) override;
    virtual Rectf GetScreenRect(Camera* camera) override;

    // The draw box for a viewport rectangle (x, y, w, h), relative to the
    // viewport's origin, y up.
    Rectf CalculateDrawBox(const Rectf& viewport);

    // Stores the reference with the texture's data size and mip limit (0
    // without mip maps) and rebuilds the sheet.
    void SetTexture(Texture* texture);
    Texture* GetTexture();
    // Stores, rebuilds the sheet and marks the object changed.
    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }

    const Rectf& GetPixelInset() const { return m_PixelInset; }
    void SetPixelInset(const Rectf& inset) { m_PixelInset = inset; }
    int GetLeftBorder() const { return m_LeftBorder; }
    int GetRightBorder() const { return m_RightBorder; }
    int GetTopBorder() const { return m_TopBorder; }
    int GetBottomBorder() const { return m_BottomBorder; }
    void SetBorders(int left, int right, int top, int bottom);

    // The property sheet made for the texture (null until one is built).
    Facetlang::PropertySheet* GetSheet() const { return m_Sheet.get(); }

private:
    // Makes sure the GUI shaders exist and makes a new sheet for the texture
    // (nothing changes without a texture).
    void BuildSheet();

    // Serialized fields, in stored order.
    PPtr<Texture> m_Texture; // "m_Texture"
    ColorRGBAf m_Color;      // "m_Color"
    Rectf m_PixelInset;      // "m_PixelInset"
    int m_LeftBorder;        // "m_LeftBorder"
    int m_RightBorder;       // "m_RightBorder"
    int m_TopBorder;         // "m_TopBorder"
    int m_BottomBorder;      // "m_BottomBorder"

    std::unique_ptr<Facetlang::PropertySheet> m_Sheet;
    // What the sheet was built for.
    int m_TextureWidth;
    int m_TextureHeight;
    int m_TextureMipLimit;
};
