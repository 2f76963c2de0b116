/*
 * Draws a texture in screen space as a nine-slice grid placed by the element's transform and pixel
 * inset. BuildSheet prepares a property sheet that holds the texture with its sampling scale, and
 * runs after loading and from the texture and colour setters. RenderGUIElement compares the
 * texture's current size and mip limit with the cached ones, rebuilds the sheet if they differ,
 * then fills a chunk of the shared dynamic buffer and draws it with each pass of the chosen
 * shader. Inset, borders and colour are read at draw time, through the vertices.
 */
#include "Runtime/GUI/GUITexture.h"

#include <algorithm>

#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/GUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The GUI shaders double the product of vertex colour and texture, so 0.5 leaves the texture about
// as it is: 0.5 * t * 2 = t.
const ColorRGBAf kResetColor(0.5F, 0.5F, 0.5F, 0.5F);

enum
{
    // Has to match the fields of GUITextureVertex, since the chunk is written through that type.
    kGuiTextureVertexChannels =
        (1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0)
};

// Both shaders are null until InitializeGuiShaders has run, so callers run it first and still
// check the result.
Shader* GuiShaderForTexture(const Texture& texture)
{
    return texture.GetDimension() == kTexDim2D ? GetGui2DShader() : GetGuiRectShader();
}

// Draws the chunk with every pass of the subshader, the shader reading
// `sheet`; the shader's previous sheet is given back afterwards, so it never
// keeps pointing at a sheet that may go away with its element.
void DrawChunkWithEveryPass(DynamicVBO& vbo, Shader& shader, int subShaderIndex, Facetlang::PropertySheet* sheet)
{
    Facetlang::IntShader* parsed = shader.GetFacetlangShader();
    if (parsed == nullptr)
        return;
    Facetlang::PropertySheet* previous = parsed->GetCurrentProperties();
    // Without a sheet of its own the element draws with the shader's default properties.
    parsed->SetCurrentProperties(sheet != nullptr ? sheet : parsed->GetDefaultProperties());
    const int passCount = shader.GetPassCount(subShaderIndex);
    for (int pass = 0; pass < passCount; pass++)
    {
        if (!shader.SetPass(subShaderIndex, pass))
            continue;
        if (const ChannelAssigns* channels = shader.GetChannels())
            vbo.DrawChunk(*channels);
    }
    parsed->SetCurrentProperties(previous);
}
} // namespace

// The order of these calls is the stored order. The sheet and the cached sizes are not stored;
// AwakeFromLoad derives them again.
template<class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Texture, "m_Texture");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_PixelInset, "m_PixelInset");
    transfer.Transfer(m_LeftBorder, "m_LeftBorder");
    transfer.Transfer(m_RightBorder, "m_RightBorder");
    transfer.Transfer(m_TopBorder, "m_TopBorder");
    transfer.Transfer(m_BottomBorder, "m_BottomBorder");
}

GUITexture::GUITexture(ObjectCreationMode mode)
    : Super(mode)
    , m_Color(kResetColor)
    , m_LeftBorder(0)
    , m_RightBorder(0)
    , m_TopBorder(0)
    , m_BottomBorder(0)
    , m_TextureWidth(0)
    , m_TextureHeight(0)
    , m_TextureMipLimit(0)
{
}

GUITexture::~GUITexture()
{
}

// The sheet and cached sizes stay as they were: with no texture, RenderGUIElement returns before
// it reads them.
void GUITexture::Reset()
{
    Super::Reset();
    m_Texture = PPtr<Texture>();
    m_Color = kResetColor;
    m_PixelInset = Rectf();
    m_LeftBorder = 0;
    m_RightBorder = 0;
    m_TopBorder = 0;
    m_BottomBorder = 0;
}

void GUITexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    BuildSheet();
}

Texture* GUITexture::GetTexture()
{
    return m_Texture;
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = texture;
    // Set here as well as in BuildSheet, which returns early for a null texture and would leave
    // the old sizes in place.
    m_TextureWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    m_TextureHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    m_TextureMipLimit = texture != nullptr ? GetGuiTextureMipLimit(*texture) : 0;
    BuildSheet();
    SetDirty();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    BuildSheet();
    SetDirty();
}

// No rebuild is needed, because borders only shape the grid that each draw fills anew.
void GUITexture::SetBorders(int left, int right, int top, int bottom)
{
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
    SetDirty();
}

void GUITexture::BuildSheet()
{
    InitializeGuiShaders();
    Texture* texture = GetTexture();
    if (texture == nullptr)
        return;
    Shader* shader = GuiShaderForTexture(*texture);
    if (shader == nullptr)
        return;
    m_Sheet.reset(shader->MakeProperties());
    // The sampling scale put into the sheet depends on data size and mip limit, so the three
    // values stored next tell RenderGUIElement when the sheet is out of date.
    ApplyGuiMainTexture(*m_Sheet, *texture);
    m_TextureWidth = texture->GetDataWidth();
    m_TextureHeight = texture->GetDataHeight();
    m_TextureMipLimit = GetGuiTextureMipLimit(*texture);
}

// Only the viewport's size is used. For 800 x 600, position (0.5, 0.5), scale (0.25, 0.5) and
// inset (10, 20, 30, 40), left is 10 + 0.375 * 800 = 310 and right is 40 + 0.625 * 800 = 540, so
// the width is 230: 200 from the scale plus 30 from the inset. Without a transform the box is the
// inset itself.
Rectf GUITexture::CalculateDrawBox(const Rectf& viewport)
{
    Vector3f position(0.0F, 0.0F, 0.0F);
    Vector3f scale(0.0F, 0.0F, 0.0F);
    if (const Transform* transform = QueryComponent<Transform>())
    {
        position = transform->GetPosition();
        scale = transform->GetWorldScaleLossy();
    }
    const float w = viewport.width;
    const float h = viewport.height;
    const float left = m_PixelInset.x + (position.x - scale.x * 0.5F) * w;
    const float right = m_PixelInset.x + m_PixelInset.width + (position.x + scale.x * 0.5F) * w;
    const float bottom = m_PixelInset.y + (position.y - scale.y * 0.5F) * h;
    const float top = m_PixelInset.y + m_PixelInset.height + (position.y + scale.y * 0.5F) * h;
    return Rectf(left, bottom, right - left, top - bottom);
}

Rectf GUITexture::GetScreenRect(Camera* camera)
{
    if (camera != nullptr)
        return CalculateDrawBox(camera->GetScreenViewportRect());
    const RenderManager* renderManager = GetRenderManagerPtr();
    return CalculateDrawBox(renderManager != nullptr ? renderManager->GetWindowRect() : Rectf());
}

void GUITexture::RenderGUIElement(Shader* replacementShader, const std::string& replacementTag)
{
    Texture* texture = GetTexture();
    if (texture == nullptr)
        return;
    const int dataWidth = texture->GetDataWidth();
    const int dataHeight = texture->GetDataHeight();
    const int mipLimit = GetGuiTextureMipLimit(*texture);
    // The texture's size or the master mip limit can change without a call to SetTexture, which
    // would leave a wrong scale in the sheet.
    if (dataWidth != m_TextureWidth || dataHeight != m_TextureHeight || mipLimit != m_TextureMipLimit)
    {
        m_TextureWidth = dataWidth;
        m_TextureHeight = dataHeight;
        m_TextureMipLimit = mipLimit;
        BuildSheet();
    }

    RenderManager* renderManager = GetRenderManagerPtr();
    Camera* camera = renderManager != nullptr ? renderManager->GetCurrentCamera() : nullptr;
    GfxDevice* device = GetGfxDevicePtr();
    if (camera == nullptr || device == nullptr)
        return;
    // The negated comparisons below also turn away a NaN size.
    const Rectf viewport = camera->GetScreenViewportRect();
    // A viewport without area has no pixel projection.
    if (!(viewport.width > 0.0F) || !(viewport.height > 0.0F))
        return;

    InitializeGuiShaders();
    int subShaderIndex = 0;
    Shader* shader =
        HandleShaderReplacementAndLOD(GuiShaderForTexture(*texture), replacementShader, replacementTag, subShaderIndex);
    if (shader == nullptr)
        return;

    // Pushed after the last early return, so each push meets its pop, even when the buffer has no
    // room.
    device->PushMVPMatrices();
    // The projection starts at (0, 0), matching the draw box, which is relative to the viewport's
    // origin.
    LoadPixelMatrix(Rectf(0.0F, 0.0F, viewport.width, viewport.height), *device, true, false);

    const Rectf box = CalculateDrawBox(viewport);
    DynamicVBO& vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo.GetChunk(kGuiTextureVertexChannels, kGuiTextureGridVertexCount, kGuiTextureGridIndexCount,
                     DynamicVBO::kDrawIndexedTriangles, &vertices, &indices))
    {
        // Borders keep their pixel size on screen and become texture shares by the data size: a
        // left border of 16 on a 64 wide texture ends 16 pixels in, at u = 0.25.
        FillGuiTextureGrid(box, Rectf(0.0F, 0.0F, 1.0F, 1.0F), m_LeftBorder, m_RightBorder, m_TopBorder, m_BottomBorder,
                           dataWidth, dataHeight, ColorRGBA32(m_Color), static_cast<GUITextureVertex*>(vertices));
        std::copy(kGuiTextureGridIndices, kGuiTextureGridIndices + kGuiTextureGridIndexCount,
                  static_cast<std::uint16_t*>(indices));
        // The chunk is handed back with its final counts before it is drawn.
        vbo.ReleaseChunk(kGuiTextureGridVertexCount, kGuiTextureGridIndexCount);
        DrawChunkWithEveryPass(vbo, *shader, subShaderIndex, m_Sheet.get());
    }

    device->PopMVPMatrices();
}

// The class clean-up forgets the shared shaders; the next InitializeGuiShaders makes them again.
IMPLEMENT_CLASS(GUITexture, nullptr, &CleanupGuiShaders)
IMPLEMENT_OBJECT_SERIALIZE(GUITexture)
