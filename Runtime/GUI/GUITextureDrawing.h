#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Shader;
class Texture;
namespace Facetlang
{
class PropertySheet;
}
namespace Torvu
{
class Material;
}

// The built-in GUI texture shaders and the nine-slice drawing of textures in
// screen space, shared by GUITexture and the GUI styles.

// Compiles the two GUI texture shaders once ("__GUI_TEXTURE_2D_SHADER" for
// 2D textures, "__GUI_TEXTURE_RECT_SHADER" for the others) and the material
// of the 2D one; later calls do nothing.
void InitializeGuiShaders();
// Forgets the shaders and the material (the class clean-up of the GUI).
void CleanupGuiShaders();
// Null until InitializeGuiShaders ran.
Shader* GetGui2DShader();
Shader* GetGuiRectShader();
Torvu::Material* GetGui2DMaterial();

// The mip levels the texture's device copy skips: for a texture with mip
// maps the master texture limit, clamped as the upload clamps it to 0 ..
// (levels of the GL-sized chain - 1); 0 without mip maps.
int GetGuiTextureMipLimit(const Texture& texture);

// Puts the texture into the sheet's "_MainTex". A 2D texture whose data size
// is not a power of two has the environment sample its unscaled device copy
// (GetUnscaledGLTextureName), scaled by the share of that copy the data
// fills at the texture's mip limit (times the texture's UV scale), so the
// whole image shows and nothing past it.
void ApplyGuiMainTexture(Facetlang::PropertySheet& sheet, Texture& texture);

// One vertex of the nine-slice grid, in the layout of the dynamic buffer's
// position, colour and first texture coordinate channels.
struct GUITextureVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(GUITextureVertex) == 24, "position, colour and texture coordinate are packed");

// Four rows of four vertices; each of the nine cells (row r, column c, first
// vertex k = 4r + c) is the triangles (k, k+4, k+1) and (k+1, k+4, k+5).
const int kGuiTextureGridVertexCount = 16;
const int kGuiTextureGridIndexCount = 54;
extern const std::uint16_t kGuiTextureGridIndices[kGuiTextureGridIndexCount];

// Fills the grid over `rect` (y up, as GUI elements use it): columns and rows
// rounded to whole pixels, the borders (pixels) next to their edges, the
// texture rectangle `textureRect` (0..1) spread over it, with `dataWidth`
// and `dataHeight` turning borders into texture units. The colour is written
// in the byte order the graphics device asks for.
void FillGuiTextureGrid(const Rectf& rect, const Rectf& textureRect, int left, int right, int top, int bottom,
                        int dataWidth, int dataHeight, const ColorRGBA32& color, GUITextureVertex* vertices);
// The same grid for y-down GUI space: rect.y is the top edge and pairs with
// the texture's top; the top border lies next to it.
void FillGuiTextureGridInverted(const Rectf& rect, const Rectf& textureRect, int left, int right, int top, int bottom,
                                int dataWidth, int dataHeight, const ColorRGBA32& color, GUITextureVertex* vertices);

// Draws the texture over the screen rectangle (GUI space, y down) with every
// pass of `material` (the GUI 2D material when null), its "_MainTex" set to
// the texture. A null texture logs "DrawGUITexture: texture is null".
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& textureRect, int left, int right, int top,
                    int bottom, const ColorRGBA32& color, Torvu::Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, const ColorRGBA32& color,
                    Torvu::Material* material = nullptr);
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom,
                    const ColorRGBA32& color, Torvu::Material* material = nullptr);
