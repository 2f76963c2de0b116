/*
 * Draws a lens flare as a train of textured quads on the line from the light through the view
 * axis. Render works out what the elements share, namely the half-texel inset, the rotation
 * direction and the fogged brightness, then has WriteQuads fill one vertex chunk after another,
 * with GetUVCoords picking each element's texture cell. The inset is cached in m_HalfTexelInset,
 * where -1 means not yet computed; loading and SetTexture set it back.
 */
#include "Runtime/Effects/Flare.h"

#include <algorithm>
#include <utility>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
} // namespace

template<class TransferFunction>
void Flare::FlareElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_ImageIndex, "m_ImageIndex", kSettingFieldMask);
    transfer.Transfer(m_Position, "m_Position", kSettingFieldMask);
    transfer.Transfer(m_Size, "m_Size", kSettingFieldMask);
    transfer.Transfer(m_Color, "m_Color", kSettingFieldMask);
    transfer.Transfer(m_UseLightColor, "m_UseLightColor");
    transfer.Transfer(m_Rotate, "m_Rotate");
    transfer.Transfer(m_Zoom, "m_Zoom");
    transfer.Transfer(m_Fade, "m_Fade");
}

template<class TransferFunction>
void Flare::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_FlareTexture, "m_FlareTexture", kSettingFieldMask);
    transfer.Transfer(m_TextureLayout, "m_TextureLayout", kSettingFieldMask);
    transfer.Transfer(m_Elements, "m_Elements", kSettingFieldMask);
    transfer.Transfer(m_UseFog, "m_UseFog");
}

Flare::Flare(ObjectCreationMode mode)
    : Super(mode)
    // A flare made at run time starts with the first layout.
    , m_TextureLayout(kLayoutLargeAndFourSmall)
    , m_UseFog(true)
    , m_HalfTexelInset(-1.0F, -1.0F)
{
}

Flare::~Flare()
{
}

void Flare::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The texture may have changed with the load.
    m_HalfTexelInset = Vector2f(-1.0F, -1.0F);
}

void Flare::Reset()
{
    Super::Reset();
    m_FlareTexture = PPtr<Texture>();
    // A reset flare has one default element, not an empty train, which Render would skip.
    m_Elements.assign(1, FlareElement());
    m_UseFog = true;
}

Texture* Flare::GetTexture() const
{
    return m_FlareTexture;
}

void Flare::SetTexture(Texture* texture)
{
    // A null texture is stored as instance ID 0. The cached inset depends on the texel size, so it
    // is dropped along with the old texture.
    m_FlareTexture = PPtr<Texture>(texture != nullptr ? texture->GetInstanceID() : 0);
    m_HalfTexelInset = Vector2f(-1.0F, -1.0F);
    SetDirty();
}

void Flare::SetTextureLayout(int layout)
{
    // No range check is needed: GetUVCoords has a branch for every number, with unknown low values
    // read as layout 0.
    m_TextureLayout = layout;
    SetDirty();
}

void Flare::SetElements(const Elements& elements)
{
    m_Elements = elements;
    SetDirty();
}

void Flare::SetUseFog(bool useFog)
{
    m_UseFog = useFog;
    SetDirty();
}

void Flare::GetUVCoords(int imageIndex, Vector2f& low, Vector2f& high) const
{
    // Stored indices are unsigned; the arithmetic stays unsigned so that no
    // index gives a negative cell.
    const unsigned index = static_cast<unsigned>(imageIndex);
    if (m_TextureLayout >= kLayoutFirstGrid)
    {
        // The grid has n cells a side, one less than the layout number, so kLayoutFirstGrid must
        // stay above 1 or n could be a zero divisor. With n = 4, index 6 is column 2, row 1: u 0.5
        // to 0.75, v 0.25 to 0.5.
        const unsigned n = static_cast<unsigned>(m_TextureLayout) - 1u;
        const float cells = static_cast<float>(n);
        const float col = static_cast<float>(index % n);
        const float row = static_cast<float>(index / n);
        low = Vector2f(col / cells, row / cells);
        high = Vector2f((col + 1.0F) / cells, (row + 1.0F) / cells);
    }
    else if (m_TextureLayout == kLayoutLargeTwoMediumEightSmall)
    {
        if (index == 0)
        {
            low = Vector2f(0.0F, 0.0F);
            high = Vector2f(1.0F, 0.5F);
        }
        else if (index == 1)
        {
            low = Vector2f(0.0F, 0.5F);
            high = Vector2f(0.5F, 0.75F);
        }
        else if (index == 2)
        {
            low = Vector2f(0.0F, 0.75F);
            high = Vector2f(0.5F, 1.0F);
        }
        else
        {
            // Indices 3 to 10 fill the quarter with u and v above 0.5, in two columns of four.
            // Index 6 gives j = 3, column 1, row 1: u 0.75 to 1, v 0.625 to 0.75.
            const unsigned j = index - 3u;
            const float col = static_cast<float>(j % 2u);
            const float row = static_cast<float>(j / 2u);
            low = Vector2f(0.5F + 0.25F * col, 0.5F + 0.125F * row);
            high = Vector2f(0.5F + 0.25F * (col + 1.0F), 0.5F + 0.125F * (row + 1.0F));
        }
    }
    else
    {
        // Layout 0, and anything below it a damaged file may hold.
        if (index == 0)
        {
            low = Vector2f(0.0F, 0.0F);
            high = Vector2f(1.0F, 0.5F);
        }
        else
        {
            // Indices 1 to 4 share the half with v above 0.5. Index 4 gives j = 3, column 1, row
            // 1: u 0.5 to 1, v 0.75 to 1.
            const unsigned j = index - 1u;
            const float col = static_cast<float>(j % 2u);
            const float row = static_cast<float>(j / 2u);
            low = Vector2f(0.5F * col, 0.5F + 0.25F * row);
            high = Vector2f(0.5F * (col + 1.0F), 0.5F + 0.25F * (row + 1.0F));
        }
    }
    // Each side moves in by half a texel, so that filtering at the edge does not pick up the
    // neighbouring cell. Render must have replaced the -1 marker by now, or the cell would grow
    // instead.
    low += m_HalfTexelInset;
    high -= m_HalfTexelInset;
}

void Flare::WriteQuads(const Vector3f& p, const Vector2f& d, float b, const ColorRGBAf& lightColor, size_t first,
                       size_t count, LineVertex* out) const
{
    // The caller guarantees that first + count stays within m_Elements and that out has room for
    // four vertices per element.
    for (size_t i = first; i < first + count; ++i)
    {
        const FlareElement& element = m_Elements[i];
        Vector2f low, high;
        GetUVCoords(static_cast<int>(element.m_ImageIndex), low, high);
        const float s0 = low.x;
        const float s1 = high.x;
        // Cells are counted from the top of the image but texture v runs upwards, hence the flip.
        const float t0 = 1.0F - low.y;
        const float t1 = 1.0F - high.y;

        // Negative for sources in front of the camera; the quad is symmetric.
        const float h = (element.m_Zoom ? b * 0.01F : 0.01F) * p.z * element.m_Size;
        // h grows with depth, which cancels the perspective: without zoom, size 5 gives -0.5 at z
        // = -10 and -1 at z = -20, equally large on screen. The pair (ex, ey) is half the quad's
        // diagonal, and the corners below are its quarter turns.
        float ex = h;
        float ey = h;
        if (element.m_Rotate)
        {
            // The diagonal turns to point along d, away from the view axis. The unrotated diagonal
            // (h, h) is about 1.414 h long, so the factor 1.4 nearly keeps the size.
            ex = 1.4F * h * d.x;
            ey = 1.4F * h * d.y;
        }
        // Position 0 lies on the light, 1 on the view axis and 2 mirrored on the far side, for
        // factors of 1, 0 and -1.
        const float centre = 1.0F - element.m_Position;
        const float cx = p.x * centre;
        const float cy = p.y * centre;

        ColorRGBAf color;
        // With the light's colour, brightness dims the element only if m_Fade is set; with its own
        // colour alone it always does.
        if (element.m_UseLightColor)
        {
            color = element.m_Color * lightColor;
            if (element.m_Fade)
                color *= b;
        }
        else
        {
            color = element.m_Color * b;
        }
        ColorRGBA32 color32(color);
        if (gGraphicsCaps.needsColorSwap)
            std::swap(color32.r, color32.b);

        out[0].position = Vector3f(cx - ex, cy - ey, p.z);
        out[0].uv = Vector2f(s1, t0);
        out[1].position = Vector3f(cx + ey, cy - ex, p.z);
        out[1].uv = Vector2f(s0, t0);
        out[2].position = Vector3f(cx + ex, cy + ey, p.z);
        out[2].uv = Vector2f(s0, t1);
        out[3].position = Vector3f(cx - ey, cy + ex, p.z);
        out[3].uv = Vector2f(s1, t1);
        for (int v = 0; v < 4; ++v)
            out[v].color = color32;
        out += 4;
    }
}

void Flare::Render(const Vector3f& position, float brightness, const ColorRGBAf& lightColor)
{
    // A computed inset is not negative, so x alone tells whether the marker is still there.
    // Without a texture the inset becomes 0.
    if (m_HalfTexelInset.x == -1.0F)
    {
        Texture* texture = GetTexture();
        m_HalfTexelInset = texture != nullptr
                               ? Vector2f(0.5F * texture->GetTexelSizeX(), 0.5F * texture->GetTexelSizeY())
                               : Vector2f(0.0F, 0.0F);
    }

    Vector2f direction(position.x, position.y);
    const float squared = position.x * position.x + position.y * position.y;
    // A light on the view axis has no direction, and normalizing a vector near zero would be
    // meaningless, so rotated elements then use the x axis.
    if (squared > Vector2f::epsilon)
        direction = Normalize(direction);
    else
        direction = Vector2f(1.0F, 0.0F);

    if (m_UseFog)
    {
        // A fog factor of 0.25 leaves 0.75 of the brightness. As WriteQuads gets the reduced
        // value, fog also shrinks elements with m_Zoom.
        if (RenderSettings* settings = GetRenderSettings())
            brightness *= 1.0F - settings->CalcFogFactor(position.z);
    }

    // The quads are drawn with the pass the caller applied; without one
    // there is nothing to draw them with.
    Shader* shader = Shader::s_CurrentShader;
    const ChannelAssigns* channels = shader != nullptr ? shader->GetChannels() : nullptr;
    if (channels == nullptr || m_Elements.empty())
        return;

    // One chunk holds as many quads as 16-bit indices reach; a longer train
    // goes out in several chunks, in element order.
    DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
    const size_t count = m_Elements.size();
    for (size_t first = 0; first < count; first += kMaxElementsPerChunk)
    {
        // The last chunk takes what remains.
        const size_t elements = std::min<size_t>(count - first, kMaxElementsPerChunk);
        const uint32_t vertices = static_cast<uint32_t>(elements * 4);
        void* vertexData = nullptr;
        void* indexData = nullptr;
        // Quads are requested without indices, so indexData is not used. If a chunk is refused the
        // rest of the train is dropped, while chunks already drawn stay. The channel mask has to
        // match the layout of LineVertex.
        if (!vbo.GetChunk(kLineVertexChannels, vertices, 0, DynamicVBO::kDrawQuads, &vertexData, &indexData))
            return;
        WriteQuads(position, direction, brightness, lightColor, first, elements, static_cast<LineVertex*>(vertexData));
        // The chunk is handed back with its full vertex count before it is drawn, and drawn before
        // the next one is requested.
        vbo.ReleaseChunk(vertices, 0);
        vbo.DrawChunk(*channels);
    }
}

IMPLEMENT_CLASS(Flare, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(Flare)
