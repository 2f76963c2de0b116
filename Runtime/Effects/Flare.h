#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Effects/LineBuilder.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeUtility.h"

class Texture;

// A lens flare asset: one texture holding several sprite images, how the
// texture is divided into them, and the sprites drawn along the line from a
// source's screen position through the screen centre.
class Flare : public NamedObject
{
    REGISTER_DERIVED_CLASS(Flare, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    // One sprite of the train. 32 bytes when stored, with no padding.
    struct FlareElement
    {
        DECLARE_SERIALIZE_NO_PPTR(FlareElement)

        unsigned int m_ImageIndex = 0; // "m_ImageIndex": the image cell
        // "m_Position": 0 at the source, 1 at the screen centre, beyond 1
        // past it, negative behind the source.
        float m_Position = 0.0F;
        float m_Size = 0.5F;                                     // "m_Size"
        ColorRGBAf m_Color = ColorRGBAf(1.0F, 1.0F, 1.0F, 0.0F); // "m_Color"
        bool m_UseLightColor = true;                             // "m_UseLightColor": times the source's colour
        bool m_Rotate = false;                                   // "m_Rotate": turned along the flare line
        bool m_Zoom = true;                                      // "m_Zoom": scaled by the brightness
        bool m_Fade = true; // "m_Fade": coloured by the brightness (with the light colour)
    };
    typedef std::vector<FlareElement> Elements;

    // The texture layouts; values from 2 up are grids of (L - 1) x (L - 1).
    enum
    {
        kLayoutLargeAndFourSmall = 0,
        kLayoutLargeTwoMediumEightSmall = 1,
        kLayoutFirstGrid = 2
    };

    // One chunk of the dynamic buffer holds at most this many quads (what
    // 16-bit indices address); larger flares are drawn in several chunks.
    static const int kMaxElementsPerChunk = 16380;

    explicit Flare(ObjectCreationMode mode);
    virtual ~Flare();

    // The half-texel inset is worked out again at the next draw.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void CheckConsistency() override {}
    virtual void Reset() override;

    // The texture rectangle of image cell `imageIndex`, inset by the half
    // texel at both corners. Indices past a layout's cells continue its rows.
    void GetUVCoords(int imageIndex, Vector2f& low, Vector2f& high) const;

    // Draws every element for a source at camera-space `position` with the
    // shader pass applied last.
    void Render(const Vector3f& position, float brightness, const ColorRGBAf& lightColor);

    Texture* GetTexture() const;
    void SetTexture(Texture* texture);
    int GetTextureLayout() const { return m_TextureLayout; }
    void SetTextureLayout(int layout);
    const Elements& GetElements() const { return m_Elements; }
    void SetElements(const Elements& elements);
    bool GetUseFog() const { return m_UseFog; }
    void SetUseFog(bool useFog);
    // (-1, -1) until the first draw after a load.
    const Vector2f& GetHalfTexelInset() const { return m_HalfTexelInset; }

private:
    void WriteQuads(const Vector3f& position, const Vector2f& direction, float brightness, const ColorRGBAf& lightColor,
                    size_t first, size_t count, LineVertex* out) const;

    PPtr<Texture> m_FlareTexture; // "m_FlareTexture"
    int m_TextureLayout;          // "m_TextureLayout"
    Elements m_Elements;          // "m_Elements"
    bool m_UseFog;                // "m_UseFog"
    Vector2f m_HalfTexelInset;
};
