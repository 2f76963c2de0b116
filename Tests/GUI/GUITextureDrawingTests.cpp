// The nine-slice grid in both orientations, the built-in GUI texture
// shaders, the "_MainTex" rule for textures whose size is not a power of two
// and DrawGUITexture on the headless device.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <set>
#include <string>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "External/facetlang/Library/IntShader.h"
#include "External/facetlang/Library/PropertySheet.h"
#include "External/facetlang/Library/TexEnv.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/GUITextureDrawing.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureRect.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// One value for each of the four grid lines along one axis.
typedef std::array<float, 4> Four;

// One input box with the grid it has to give. A vertex takes its x and u from its column and its y
// and v from its row, so four numbers per axis describe all 16 vertices. The members are filled by
// position in the table, so a change in their order must be made in both places.
struct GridCase
{
    const char* what;
    Rectf rect;
    Rectf textureRect;
    // Border widths in pixels of the drawn box, in the order in which both fill functions take
    // them.
    int left, right, top, bottom;
    // Size of the texture's data, by which the borders are divided to get their share of u and v:
    // a border of 4 on a width of 16 takes 0.25.
    int dataWidth, dataHeight;
    Four x;
    // The border share is not scaled by the texture rectangle. In the third case 8 / 64 = 0.125 is
    // added to 0.25 and taken from 0.75 as it is, although the rectangle spans only half the
    // texture.
    Four u;
    // Rows of the y-up grid from the bottom, and of the y-down grid from the top.
    Four yUp, vUp;
    // Counted from the top, v starts at the upper end of the texture rectangle, and the top border
    // comes first instead of the bottom one.
    Four yDown, vDown;
};

// In the first case x 2.4995 becomes 2.5005 and rounds to 3, while y -3.501 becomes -3.5 and goes
// to -4, away from zero. In the second the right border starts at 110 - 8 = 102, with u 1 - 8 / 16
// = 0.5. Borders are not clamped to the box: in the fourth case the inner columns cross, 8 before
// 10 - 8 = 2. With a data size of zero the share is 0, so nothing is divided by it.
const GridCase kGridCases[] = {
    {"whole pixels are nudged by +0.001 before rounding, halves away from zero",
     Rectf(2.4995F, -3.501F, 10.0F, 7.0F),
     Rectf(0, 0, 1, 1),
     0,
     0,
     0,
     0,
     4,
     4,
     {3, 3, 13, 13},
     {0, 0, 1, 1},
     {-4, -4, 4, 4},
     {0, 0, 1, 1},
     {-4, -4, 4, 4},
     {1, 1, 0, 0}},
    {"borders stay whole pixels at their edges and cut the texture by data size",
     Rectf(10, 20, 100, 50),
     Rectf(0, 0, 1, 1),
     4,
     8,
     2,
     6,
     16,
     16,
     {10, 14, 102, 110},
     {0, 0.25F, 0.5F, 1},
     {20, 26, 68, 70},
     {0, 0.375F, 0.875F, 1},
     {20, 22, 64, 70},
     {1, 0.875F, 0.375F, 0}},
    {"a texture rectangle is spread over the grid",
     Rectf(0, 0, 64, 32),
     Rectf(0.25F, 0.5F, 0.5F, 0.25F),
     8,
     8,
     8,
     8,
     64,
     32,
     {0, 8, 56, 64},
     {0.25F, 0.375F, 0.625F, 0.75F},
     {0, 8, 24, 32},
     {0.5F, 0.75F, 0.5F, 0.75F},
     {0, 8, 24, 32},
     {0.75F, 0.5F, 0.75F, 0.5F}},
    {"borders larger than half the box overlap",
     Rectf(0, 0, 10, 10),
     Rectf(0, 0, 1, 1),
     8,
     8,
     6,
     6,
     16,
     16,
     {0, 8, 2, 10},
     {0, 0.5F, 0.5F, 1},
     {0, 6, 4, 10},
     {0, 0.375F, 0.625F, 1},
     {0, 6, 4, 10},
     {1, 0.625F, 0.375F, 0}},
    {"a texture without data has no border share",
     Rectf(0, 0, 10, 10),
     Rectf(0, 0, 1, 1),
     2,
     2,
     2,
     2,
     0,
     0,
     {0, 2, 8, 10},
     {0, 0, 1, 1},
     {0, 2, 8, 10},
     {0, 0, 1, 1},
     {0, 2, 8, 10},
     {1, 1, 0, 0}},
};

// Compares all 16 vertices, stored row after row, so column c of row r is at r * 4 + c. Taking the
// array by reference keeps its length in the type, and a grid of another size will not compile.
void ExpectGrid(const GUITextureVertex (&grid)[kGuiTextureGridVertexCount], const Four& x, const Four& u, const Four& y,
                const Four& v, const ColorRGBA32& color)
{
    for (int row = 0; row < 4; row++)
    {
        for (int column = 0; column < 4; column++)
        {
            SCOPED_TRACE(testing::Message() << "row " << row << ", column " << column);
            const GUITextureVertex& vertex = grid[row * 4 + column];
            // Positions are whole pixels after rounding and can be compared exactly; u and v come
            // from divisions and get a small tolerance.
            EXPECT_EQ(x[column], vertex.position.x);
            EXPECT_EQ(y[row], vertex.position.y);
            EXPECT_EQ(0.0F, vertex.position.z);
            EXPECT_FLOAT_EQ(u[column], vertex.uv.x);
            EXPECT_FLOAT_EQ(v[row], vertex.uv.y);
            EXPECT_EQ(color, vertex.color);
        }
    }
}

// Sets the global colour order for one block and puts the old value back in the destructor, so
// leaving the block early restores it too. Scopes can follow one another in a test, as each saves
// what it found.
class ColorSwapScope
{
public:
    explicit ColorSwapScope(bool swap)
        : m_Saved(gGraphicsCaps.needsColorSwap)
    {
        gGraphicsCaps.needsColorSwap = swap;
    }
    ~ColorSwapScope() { gGraphicsCaps.needsColorSwap = m_Saved; }

private:
    bool m_Saved;
};

// Looks up the texture environment a sheet holds for "_MainTex". The tests check the result for
// null before they read from it.
Facetlang::TexEnv* MainTexEnv(const Facetlang::PropertySheet& sheet)
{
    return sheet.GetTexEnv(Facetlang::FastPropertyName("_MainTex"));
}

// Forgets the GUI shaders after destroying them, so every test starts from
// none.
void DestroyGuiShaders()
{
    // The objects are fetched and destroyed before CleanupGuiShaders, because after that call the
    // getters return null and the objects could no longer be reached. When nothing has been made
    // yet the getters give null, so DestroyObject is also called with null here.
    DestroyObject(GetGui2DMaterial());
    DestroyObject(GetGui2DShader());
    DestroyObject(GetGuiRectShader());
    CleanupGuiShaders();
}
} // namespace

// ---------------------------------------------------------------------------
// The grid

TEST(GUITextureGrid, VerticesFollowTheRectangleBordersAndTextureRectangleInBothOrientations)
{
    // With the swap off the vertex colour equals the one passed in, whatever the device's own
    // setting.
    const ColorSwapScope noSwap(false);
    const ColorRGBA32 color(10, 20, 30, 40);
    for (const GridCase& c : kGridCases)
    {
        SCOPED_TRACE(c.what);
        // Left uninitialised on purpose of the check: the fill function has to write each of the
        // 16 vertices, and the second orientation overwrites those of the first.
        GUITextureVertex grid[kGuiTextureGridVertexCount];
        {
            SCOPED_TRACE("y up");
            FillGuiTextureGrid(c.rect, c.textureRect, c.left, c.right, c.top, c.bottom, c.dataWidth, c.dataHeight,
                               color, grid);
            ExpectGrid(grid, c.x, c.u, c.yUp, c.vUp, color);
        }
        {
            SCOPED_TRACE("y down");
            FillGuiTextureGridInverted(c.rect, c.textureRect, c.left, c.right, c.top, c.bottom, c.dataWidth,
                                       c.dataHeight, color, grid);
            ExpectGrid(grid, c.x, c.u, c.yDown, c.vDown, color);
        }
    }
}

// With the swap on, red and blue change places while green and alpha stay: (200, 100, 50, 25) is
// stored as (50, 100, 200, 25). The four values differ, so a wrong exchange of any two shows.
TEST(GUITextureGrid, ColoursAreWrittenInTheDevicesByteOrder)
{
    GUITextureVertex grid[kGuiTextureGridVertexCount];
    const ColorRGBA32 color(200, 100, 50, 25);
    {
        const ColorSwapScope swap(true);
        FillGuiTextureGrid(Rectf(0, 0, 4, 4), Rectf(0, 0, 1, 1), 0, 0, 0, 0, 4, 4, color, grid);
        EXPECT_EQ(ColorRGBA32(50, 100, 200, 25), grid[0].color);
        EXPECT_EQ(ColorRGBA32(50, 100, 200, 25), grid[15].color);
        FillGuiTextureGridInverted(Rectf(0, 0, 4, 4), Rectf(0, 0, 1, 1), 0, 0, 0, 0, 4, 4, color, grid);
        EXPECT_EQ(ColorRGBA32(50, 100, 200, 25), grid[5].color);
    }
    // The swapping scope has ended with its block, so this one starts from the setting that was
    // there at first.
    const ColorSwapScope noSwap(false);
    FillGuiTextureGrid(Rectf(0, 0, 4, 4), Rectf(0, 0, 1, 1), 0, 0, 0, 0, 4, 4, color, grid);
    EXPECT_EQ(color, grid[0].color);
}

TEST(GUITextureGrid, TheIndexTableSplitsEachOfTheNineCellsIntoTwoTriangles)
{
    for (int r = 0; r < 3; r++)
    {
        for (int c = 0; c < 3; c++)
        {
            SCOPED_TRACE(testing::Message() << "cell " << r << ", " << c);
            // The cell's first corner; k + 1 is the next column and k + 4 the next row. Cell (1,
            // 2) has k = 6 and starts at index (1 * 3 + 2) * 6 = 30, with the triangles 6, 10, 7
            // and 7, 10, 11.
            const int k = 4 * r + c;
            const std::uint16_t* cell = kGuiTextureGridIndices + (r * 3 + c) * 6;
            const std::array<int, 6> expected = {k, k + 4, k + 1, k + 1, k + 4, k + 5};
            for (int i = 0; i < 6; i++)
                EXPECT_EQ(expected[static_cast<size_t>(i)], cell[i]) << i;
        }
    }

    // Over a y-up grid every triangle turns the same way and together they
    // cover the box once.
    GUITextureVertex grid[kGuiTextureGridVertexCount];
    // The borders 3 + 4 and 5 + 6 fit into 30 x 20, so no columns or rows cross. With overlapping
    // borders some cells would turn over and the sign check below would not hold.
    FillGuiTextureGrid(Rectf(0, 0, 30, 20), Rectf(0, 0, 1, 1), 3, 4, 5, 6, 16, 16, ColorRGBA32(), grid);
    float area = 0.0F;
    std::set<int> used;
    for (int t = 0; t < kGuiTextureGridIndexCount / 3; t++)
    {
        const Vector3f& a = grid[kGuiTextureGridIndices[t * 3]].position;
        const Vector3f& b = grid[kGuiTextureGridIndices[t * 3 + 1]].position;
        const Vector3f& c = grid[kGuiTextureGridIndices[t * 3 + 2]].position;
        // The cross product of two edges is twice the signed area, negative for a clockwise
        // triangle with y up. The first triangle is (0, 0), (0, 6), (3, 0), giving 0 * 0 - 3 * 6 =
        // -18, an area of 9.
        const float twiceArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
        EXPECT_LT(twiceArea, 0.0F) << "triangle " << t;
        area += -twiceArea * 0.5F;
        for (int i = 0; i < 3; i++)
            used.insert(kGuiTextureGridIndices[t * 3 + i]);
    }
    // The box is 30 * 20 = 600. As the triangles all turn the same way no areas cancel, so a cell
    // left out or drawn twice would change the sum.
    EXPECT_FLOAT_EQ(600.0F, area);
    // Sixteen different indices with 0 as the lowest and 15 as the highest mean that each vertex
    // of the grid is used.
    EXPECT_EQ(16u, used.size());
    EXPECT_EQ(0, *used.begin());
    EXPECT_EQ(15, *used.rbegin());
}

// ---------------------------------------------------------------------------
// The shaders

class GUITextureShaders : public ::testing::Test
{
protected:
    // The GUI shaders outlive a single test, so they are removed both before and after it: before,
    // in case other tests left some behind, and after, so none are passed on. The language is
    // initialised first, since the shaders are written in it.
    void SetUp() override
    {
        Facetlang::InitFacetlang();
        DestroyGuiShaders();
    }
    void TearDown() override { DestroyGuiShaders(); }
};

TEST_F(GUITextureShaders, AreMadeOnceAsHiddenShadersWithTheirMaterial)
{
    // The getters only report what exists; nothing is made until InitializeGuiShaders is called.
    EXPECT_EQ(nullptr, GetGui2DShader());
    EXPECT_EQ(nullptr, GetGuiRectShader());
    EXPECT_EQ(nullptr, GetGui2DMaterial());

    InitializeGuiShaders();
    Shader* shader2D = GetGui2DShader();
    Shader* shaderRect = GetGuiRectShader();
    Torvu::Material* material = GetGui2DMaterial();
    ASSERT_NE(nullptr, shader2D);
    ASSERT_NE(nullptr, shaderRect);
    ASSERT_NE(nullptr, material);
    EXPECT_NE(shader2D, shaderRect);
    // The material belongs to the 2D shader, not to the rectangle one.
    EXPECT_EQ(shader2D, material->GetShader());
    EXPECT_EQ(13, shader2D->GetHideFlags());
    EXPECT_EQ(13, shaderRect->GetHideFlags());
    EXPECT_EQ(13, material->GetHideFlags());

    ASSERT_NE(nullptr, shader2D->GetFacetlangShader());
    EXPECT_EQ("__GUI_TEXTURE_2D_SHADER", shader2D->GetFacetlangShader()->GetName());
    EXPECT_TRUE(shader2D->GetFacetlangShader()->GetFallbackOff());
    EXPECT_EQ("Overlay", shader2D->GetTag("RenderType", true, std::string()));
    EXPECT_EQ(1, shader2D->GetPassCount(shader2D->GetFacetlangShader()->GetChosenSubShaderIndex()));
    const int channels = shader2D->GetSourceChannelsMask(0);
    // Only these three bits are compared, so the shader may ask for further channels without
    // failing here.
    EXPECT_EQ((1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0),
              channels & ((1 << kShaderChannelVertex) | (1 << kShaderChannelColor) | (1 << kShaderChannelTexCoord0)));
    // The rectangle shader is checked through its source text, which needs no look at its parsed
    // form.
    EXPECT_NE(std::string::npos, shaderRect->GetScript().find("\"__GUI_TEXTURE_RECT_SHADER\""));
    EXPECT_NE(std::string::npos, shaderRect->GetScript().find("RECT)"));

    // The declared texture property of each.
    std::unique_ptr<Facetlang::PropertySheet> sheet2D(shader2D->MakeProperties());
    ASSERT_NE(nullptr, MainTexEnv(*sheet2D));
    EXPECT_EQ(kTexDim2D, MainTexEnv(*sheet2D)->GetDeclaredDimension());

    // Later calls keep them.
    InitializeGuiShaders();
    // The same pointers mean that a second call neither replaces nor rebuilds objects that are
    // still there.
    EXPECT_EQ(shader2D, GetGui2DShader());
    EXPECT_EQ(shaderRect, GetGuiRectShader());
    EXPECT_EQ(material, GetGui2DMaterial());
}

TEST_F(GUITextureShaders, CleanUpForgetsThemAndDestroyedOnesAreMadeAgain)
{
    InitializeGuiShaders();
    Shader* shader2D = GetGui2DShader();
    ASSERT_NE(nullptr, shader2D);
    // The number is kept because the shader is destroyed before the comparison. Its address would
    // prove nothing, as a new object may be placed at the same one.
    const int firstID = shader2D->GetInstanceID();
    Torvu::Material* material = GetGui2DMaterial();
    Shader* shaderRect = GetGuiRectShader();

    // Cleaning up drops the references but leaves the objects alive. Their pointers have to be
    // taken beforehand, and the test destroys them itself.
    CleanupGuiShaders();
    EXPECT_EQ(nullptr, GetGui2DShader());
    EXPECT_EQ(nullptr, GetGuiRectShader());
    EXPECT_EQ(nullptr, GetGui2DMaterial());
    DestroyObject(material);
    DestroyObject(shader2D);
    DestroyObject(shaderRect);

    InitializeGuiShaders();
    ASSERT_NE(nullptr, GetGui2DShader());
    EXPECT_NE(firstID, GetGui2DShader()->GetInstanceID());

    // A shader destroyed behind the drawing's back is made again, not used.
    DestroyObject(GetGui2DMaterial());
    // The getter gives null for a destroyed material instead of a dangling pointer, and that is
    // how the next InitializeGuiShaders knows it has to make one.
    EXPECT_EQ(nullptr, GetGui2DMaterial());
    InitializeGuiShaders();
    ASSERT_NE(nullptr, GetGui2DMaterial());
    // Only the material was missing, so the new one is built on the 2D shader that is still in
    // place.
    EXPECT_EQ(GetGui2DShader(), GetGui2DMaterial()->GetShader());
}

// ---------------------------------------------------------------------------
// "_MainTex" of a sheet

TEST_F(GUITextureShaders, MainTextureOfAPowerOfTwoTextureIsTheTextureItself)
{
    InitializeGuiShaders();
    TextureHolder texture = MakeFilledTexture(16, 8, kTexFormatRGB24, true, ColorRGBAf(1, 1, 1, 1));
    std::unique_ptr<Facetlang::PropertySheet> sheet(GetGui2DShader()->MakeProperties());
    // Fills "_MainTex" of a sheet made from the shader's declared properties. The test owns that
    // sheet and frees it through the unique_ptr.
    ApplyGuiMainTexture(*sheet, *texture);
    const Facetlang::TexEnv* env = MainTexEnv(*sheet);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(texture->GetInstanceID(), env->GetTextureID());
    // The device name of the ordinary copy is the texture's instance ID, so the ID and the name
    // agree here. They differ for sizes that are not powers of two.
    EXPECT_EQ(texture->GetInstanceID(), env->GetTextureName());
    EXPECT_EQ(1.0F, env->GetTexelScaleX());
    EXPECT_EQ(1.0F, env->GetTexelScaleY());
}

TEST_F(GUITextureShaders, MainTextureOfANonPowerOfTwoTextureSamplesExactlyItsDataInTheUnscaledCopy)
{
    InitializeGuiShaders();
    struct Case
    {
        bool mipMaps;
        int masterLimit;
    };
    // The master limit is a global setting and is put back after the loop.
    const int savedLimit = Texture::GetMasterTextureLimit();
    for (const Case& c : {Case{false, 0}, Case{true, 0}, Case{true, 1}, Case{false, 2}})
    {
        SCOPED_TRACE(testing::Message() << "mip maps " << c.mipMaps << ", limit " << c.masterLimit);
        Texture::SetMasterTextureLimit(c.masterLimit);
        TextureHolder texture = MakeFilledTexture(100, 50, kTexFormatRGB24, c.mipMaps, ColorRGBAf(1, 1, 1, 1));
        // The ordinary device copy is enlarged to the next power of two, 100 to 128, which is why
        // drawing turns to the unscaled copy.
        ASSERT_EQ(128, texture->GetGLWidth());
        // The master limit counts only for textures with mip maps; without them the limit is 0,
        // even when the master limit is 2.
        EXPECT_EQ(c.mipMaps ? c.masterLimit : 0, GetGuiTextureMipLimit(*texture));
        std::unique_ptr<Facetlang::PropertySheet> sheet(GetGui2DShader()->MakeProperties());
        ApplyGuiMainTexture(*sheet, *texture);
        const Facetlang::TexEnv* env = MainTexEnv(*sheet);
        ASSERT_NE(nullptr, env);
        // The unscaled copy holds the 100 x 50 pixels alone: all of it is data.
        EXPECT_EQ(texture->GetUnscaledGLTextureName(), env->GetTextureName());
        // The unscaled copy has the name that follows the instance ID, one above the ordinary
        // copy.
        EXPECT_EQ(texture->GetInstanceID() + 1, env->GetTextureName());
        // A scale of 1 means the full range of u and v is data. Were the 100 pixels a part of a
        // 128 wide copy, the scale would be 100 / 128 = 0.78125.
        EXPECT_FLOAT_EQ(1.0F, env->GetTexelScaleX());
        EXPECT_FLOAT_EQ(1.0F, env->GetTexelScaleY());
        EXPECT_EQ(0.0F, env->GetMipBias());
    }
    Texture::SetMasterTextureLimit(savedLimit);
}

TEST_F(GUITextureShaders, TheMipLimitIsClampedToTheLevelsOfTheDeviceCopy)
{
    InitializeGuiShaders();
    // Scripts may set any master limit; the one in force comes back afterwards.
    struct RestoreLimit
    {
        // Reads the limit when the object is built, before the loop changes it. The destructor
        // also runs when an ASSERT leaves the test early.
        const int saved = Texture::GetMasterTextureLimit();
        ~RestoreLimit() { Texture::SetMasterTextureLimit(saved); }
    } restoreLimit;
    struct Case
    {
        int masterLimit;
        int width, height;
        bool mipMaps;
        // The result stays between 0 and the last level: 8 levels turn 1000 into 7, 5 levels turn
        // 32 into 4, and -3 becomes 0. A limit of 3 is in range for 16 x 8 and passes unchanged.
        // The extreme integers make sure the clamping does not overflow.
        int expected;
    };
    // 100 x 50 lives on the device as 128 x 64 (8 levels), 16 x 8 has 5.
    const Case cases[] = {
        {-3, 100, 50, true, 0},    {std::numeric_limits<int>::min(), 16, 8, true, 0},
        {1000, 100, 50, true, 7},  {std::numeric_limits<int>::max(), 16, 8, true, 4},
        {32, 16, 8, true, 4},      {3, 16, 8, true, 3},
        {1000, 100, 50, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "limit " << c.masterLimit << ", " << c.width << " x " << c.height
                                        << ", mip maps " << c.mipMaps);
        Texture::SetMasterTextureLimit(c.masterLimit);
        TextureHolder texture =
            MakeFilledTexture(c.width, c.height, kTexFormatRGB24, c.mipMaps, ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(c.expected, GetGuiTextureMipLimit(*texture));
        std::unique_ptr<Facetlang::PropertySheet> sheet(GetGui2DShader()->MakeProperties());
        ApplyGuiMainTexture(*sheet, *texture);
        const Facetlang::TexEnv* env = MainTexEnv(*sheet);
        ASSERT_NE(nullptr, env);
        // The whole data of either copy, whatever the limit.
        EXPECT_FLOAT_EQ(1.0F, env->GetTexelScaleX());
        EXPECT_FLOAT_EQ(1.0F, env->GetTexelScaleY());
    }
}

TEST_F(GUITextureShaders, MainTextureOfARectangleTextureIsOnlyAssigned)
{
    InitializeGuiShaders();
    TextureRect* texture = static_cast<TextureRect*>(Object::Produce(ClassID(TextureRect)));
    ASSERT_TRUE(texture->InitTexture(16, 8, kTexFormatRGB24, 0, 1));
    // The sheet comes from the rectangle shader, whose "_MainTex" is declared as RECT and so
    // matches this kind of texture.
    std::unique_ptr<Facetlang::PropertySheet> sheet(GetGuiRectShader()->MakeProperties());
    ApplyGuiMainTexture(*sheet, *texture);
    const Facetlang::TexEnv* env = MainTexEnv(*sheet);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(texture->GetInstanceID(), env->GetTextureID());
    EXPECT_EQ(texture->GetInstanceID(), env->GetTextureName());
    // The sheet refers to the texture, so it goes before the texture is destroyed.
    sheet.reset();
    DestroyObject(texture);
}

// ---------------------------------------------------------------------------
// DrawGUITexture on the device

namespace
{
// Plain ints, so a difference between channels can be negative and the failure message prints
// numbers.
typedef std::array<int, 3> RGB;

// The first pass writes the texture and the second adds pure blue to it, so the result tells
// whether both ran. The vertex colour is not bound and cannot tint the picture. With depth test
// and culling out of the way, only the blending decides the result.
const char* const kTwoPassShader = "Shader \"TwoPass\" {\n"
                                   "  Properties { _MainTex (\"Base\", 2D) = \"white\" {} }\n"
                                   "  SubShader {\n"
                                   "    Lighting Off Cull Off ZWrite Off ZTest Always\n"
                                   "    BindChannels { Bind \"vertex\", vertex Bind \"texcoord\", texcoord0 }\n"
                                   "    Pass { SetTexture [_MainTex] { combine texture } }\n"
                                   "    Pass { Blend One One SetTexture [_MainTex] { constantColor (0,0,1,1) "
                                   "combine constant } }\n"
                                   "  }\n"
                                   "}\n";

} // namespace

// The headless surface with a y-down pixel projection over it (GUI space:
// y 0 at the top).
class GUITextureDrawTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // A fatal failure in the base set-up only returns from that function. Without this check
        // the code below would go on to use a device that may not be there.
        if (HasFatalFailure())
            return;
        Facetlang::InitFacetlang();
        // The language's texture stages: environments resolve through the sheets.
        Facetlang::InstallTextureStageHooks();
        DestroyGuiShaders();
        // The rectangle starts at y = kSize and has a negative height, which turns the projection
        // over so that y 0 is the top row.
        LoadPixelMatrix(Rectf(0, static_cast<float>(kSize), static_cast<float>(kSize), -static_cast<float>(kSize)),
                        *device, true, false);
    }

    void TearDown() override
    {
        // Sets a pass of the default shader before the GUI shaders are destroyed, so that the pass
        // set last is not one of theirs. A test that never drew with the built-in shader has no
        // material, hence the check. Shaders and texture then go before the base class tears down
        // the device.
        if (Torvu::Material* material = GetGui2DMaterial())
            material->SetPassWithShader(0, Shader::GetDefault(), 0);
        DestroyGuiShaders();
        texture.reset();
        HeadlessDeviceTest::TearDown();
    }

    // The pixel at (x, y) of GUI space.
    void ExpectGuiPixel(int x, int y, const RGB& expected)
    {
        // The surface is read from the bottom row up, so GUI row 0 is row kSize - 1 there.
        const Pixel pixel = ReadPixel(x, kSize - 1 - y);
        bool near = true;
        // Each colour channel may be off by up to 10, which leaves room for rounding in blending
        // and in the surface format. Alpha is not compared.
        for (int i = 0; i < 3; i++)
            near = near && std::abs(pixel[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)]) <= 10;
        EXPECT_TRUE(near) << "GUI pixel (" << x << ", " << y << "): got (" << pixel[0] << ", " << pixel[1] << ", "
                          << pixel[2] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                          << ")";
    }

    // The count keeps running through the frame, so a test compares it before and after a call.
    uint32_t DrawCalls() { return device->GetFrameStats().GetDrawCalls(); }

    // Held by the fixture so that TearDown can release it while the device still exists, even when
    // a test ends early.
    TextureHolder texture;
    // The built-in pass doubles the vertex colour: 128 * 2 = 256 is cut off at 255, so the texture
    // appears unchanged and opaque.
    const ColorRGBA32 kNeutral = ColorRGBA32(128, 128, 128, 128);
};

TEST_F(GUITextureDrawTest, ANullTextureIsReportedAndNothingIsDrawn)
{
    const uint32_t before = DrawCalls();
    LogCapture log;
    // Both overloads are called, without and with borders, so the message is expected twice.
    DrawGUITexture(Rectf(0, 0, 64, 64), nullptr, kNeutral);
    DrawGUITexture(Rectf(0, 0, 64, 64), nullptr, 1, 2, 3, 4, kNeutral);
    EXPECT_EQ(2, log.CountExact("DrawGUITexture: texture is null", kError)) << log.Dump();
    EXPECT_EQ(before, DrawCalls());
    ExpectGuiPixel(32, 32, RGB{0, 0, 0});
}

TEST_F(GUITextureDrawTest, TheTexturesTopIsDrawnAtTheTopOfGUISpace)
{
    // Rows are stored bottom first: row 1 is the top of the image.
    texture = MakeFilledTexture(2, 2, kTexFormatRGB24, false, ColorRGBAf(0, 1, 0, 1));
    // Both texels of row 1 become red over the green fill. The box runs from y 8 to 56, so the
    // change of colour falls at y 32, between the samples at 30 and 34.
    texture->SetPixel(0, 0, 1, ColorRGBAf(1, 0, 0, 1));
    texture->SetPixel(0, 1, 1, ColorRGBAf(1, 0, 0, 1));
    // Without filtering the halves keep pure colours right up to the seam, and the upload below
    // has to follow the pixel changes.
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();

    LogCapture log;
    DrawGUITexture(Rectf(16, 8, 32, 48), texture.get(), kNeutral);
    EXPECT_EQ(0u, log.Count()) << log.Dump();
    EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The half-grey colour doubled by the pass is the texture as it is.
    ExpectGuiPixel(20, 10, RGB{255, 0, 0});
    ExpectGuiPixel(44, 30, RGB{255, 0, 0});
    ExpectGuiPixel(20, 34, RGB{0, 255, 0});
    ExpectGuiPixel(44, 54, RGB{0, 255, 0});
    // The box covers x 16 to 47 and y 8 to 55; these samples lie to its left, above it and below
    // it and must stay black.
    ExpectGuiPixel(10, 30, RGB{0, 0, 0});
    ExpectGuiPixel(32, 4, RGB{0, 0, 0});
    ExpectGuiPixel(32, 60, RGB{0, 0, 0});
}

TEST_F(GUITextureDrawTest, BordersKeepTheirPixelSizeWhileTheMiddleStretches)
{
    texture = MakeRingTexture(8, 8, 2, ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 1));
    // The box ends at 56, so with borders of 2 the green middle runs from 10 to 53. Plain
    // stretching would scale by 48 / 8 = 6 and make it 20 to 43.
    DrawGUITexture(Rectf(8, 8, 48, 48), texture.get(), 2, 2, 2, 2, kNeutral);
    // Corners and edges two pixels wide; stretched, they would be 12.
    ExpectGuiPixel(9, 9, RGB{255, 0, 0});
    ExpectGuiPixel(54, 54, RGB{255, 0, 0});
    ExpectGuiPixel(9, 32, RGB{255, 0, 0});
    // These points are green only because the borders keep their size; with a ring 12 pixels wide
    // they would be red, as would (51, 51) below.
    ExpectGuiPixel(12, 32, RGB{0, 255, 0});
    ExpectGuiPixel(32, 12, RGB{0, 255, 0});
    ExpectGuiPixel(51, 51, RGB{0, 255, 0});
    ExpectGuiPixel(32, 32, RGB{0, 255, 0});
    ExpectGuiPixel(4, 4, RGB{0, 0, 0});
}

TEST_F(GUITextureDrawTest, TheColourTintsTheTextureAtTwiceItsValue)
{
    texture = MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 1, 1, 1));
    texture->UpdateImageData();
    // Colour (64, 128, 255) x 2, alpha 255 x 2: opaque.
    DrawGUITexture(Rectf(0, 0, 64, 64), texture.get(), ColorRGBA32(64, 128, 255, 255));
    ExpectGuiPixel(32, 32, RGB{128, 255, 255});

    // Alpha 64 x 2 = a half blend over what is there.
    ClearTo(0, 0, 1);
    // Red 128 is doubled to full, and alpha 64 * 2 = 128 is about a half. Half red over the blue
    // background gives (128, 0, 128).
    DrawGUITexture(Rectf(0, 0, 64, 64), texture.get(), ColorRGBA32(128, 0, 0, 64));
    ExpectGuiPixel(32, 32, RGB{128, 0, 128});
}

TEST_F(GUITextureDrawTest, ANonPowerOfTwoTextureShowsItsWholeImage)
{
    // 100 x 50: the right-most ten columns blue, the rest red.
    texture = MakeFilledTexture(100, 50, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    for (int y = 0; y < 50; y++)
        for (int x = 90; x < 100; x++)
            texture->SetPixel(0, x, y, ColorRGBAf(0, 0, 1, 1));
    texture->SetFilterMode(kTexFilterNearest);
    texture->UpdateImageData();

    DrawGUITexture(Rectf(0, 0, 64, 64), texture.get(), kNeutral);
    // The 100 columns are spread over 64 pixels, so blue starts at 90 * 64 / 100 = 57.6. Pixel 50
    // samples column 78 and stays red. If only 100 / 128 of the image were shown, pixel 62 would
    // land on column 76 and be red too.
    ExpectGuiPixel(1, 32, RGB{255, 0, 0});
    ExpectGuiPixel(50, 32, RGB{255, 0, 0});
    // Texel 97 of 100: only there if the image is not cut short.
    ExpectGuiPixel(62, 32, RGB{0, 0, 255});
    ExpectGuiPixel(62, 1, RGB{0, 0, 255});
}

TEST_F(GUITextureDrawTest, AGivenMaterialDrawsEveryPassWithTheTextureInItsSheet)
{
    texture = MakeFilledTexture(4, 4, kTexFormatRGB24, false, ColorRGBAf(1, 0, 0, 1));
    texture->UpdateImageData();
    Torvu::Material* material = Torvu::Material::CreateMaterial(kTwoPassShader, 0);
    ASSERT_NE(nullptr, material);
    ASSERT_EQ(2, material->GetPassCount());

    // Only the left half is drawn, so the sample at x 48 shows that neither pass reaches beyond
    // the box.
    DrawGUITexture(Rectf(0, 0, 32, 64), texture.get(), kNeutral, material);
    // Pass 0 the texture, pass 1 adds blue.
    ExpectGuiPixel(16, 32, RGB{255, 0, 255});
    ExpectGuiPixel(48, 32, RGB{0, 0, 0});
    // The texture is put into the material's own sheet and is still there after the draw.
    const Facetlang::TexEnv* env = MainTexEnv(material->GetProperties());
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(texture->GetInstanceID(), env->GetTextureID());

    // The shader was made along with the material, so the test destroys both. Its pointer is
    // fetched while the material is alive, and another shader's pass is set first so that the one
    // in use is not destroyed.
    Shader* shader = material->GetShader();
    material->SetPassWithShader(0, Shader::GetDefault(), 0);
    DestroyObject(material);
    DestroyObject(shader);
}
