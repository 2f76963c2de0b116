// GUI styles drawn on the headless device in GUI space (y down): backgrounds
// with their borders, labels, images, the GUI-wide colours and the clip
// texture cutting text and boxes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "External/facetlang/Library/FacetlangRuntime.h"
#include "External/facetlang/Library/FacetlangTextureStages.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GUI/GUIStyle.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/GfxDevice/opengles/GLFunctions.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator2.h"
#include "Runtime/Utilities/UTF16String.h"
#include "Tests/GfxDevice/HeadlessDeviceTest.h"
#include "Tests/Graphics/TextureTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace gui_style_draw_tests
{
namespace
{
typedef std::array<int, 3> RGB;

const RGB kBlack = {0, 0, 0};
const RGB kRed = {255, 0, 0};
const RGB kGreen = {0, 255, 0};
const RGB kBlue = {0, 0, 255};

// Widens each char to one 16-bit unit, which is a faithful conversion only while the input is
// ASCII.
UTF16String Text(const std::string& ascii)
{
    const std::vector<std::uint16_t> units(ascii.begin(), ascii.end());
    // This string refers to the buffer of units, which is destroyed on return, so it must not be
    // the one handed back.
    const UTF16String borrowed(units.data(), static_cast<int>(units.size()));
    // The copy owns its characters.
    UTF16String owned(borrowed);
    return owned;
}

// Fixture that draws one style into the headless device's kSize x kSize target and reads pixels
// back. A test sets fields of style, calls Draw, then checks points with ExpectGuiPixel. The GUI
// colours, the enabled flag and the clip rect are static in GUIStyle and outlive a test, so SetUp
// puts them into a known state.
class GUIStyleDrawTest : public HeadlessDeviceTest
{
protected:
    void SetUp() override
    {
        HeadlessDeviceTest::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be tested here
        // before the device is used.
        if (HasFatalFailure())
            return;
        Facetlang::InitFacetlang();
        // The language's texture stages: the clip stage generates its
        // coordinates from positions.
        Facetlang::InstallTextureStageHooks();
        TextMeshGenerator2::Flush();
        // The clip texture outlives the contexts of earlier tests.
        GUIStyle::GetGUIClipTexture()->Reload();
        // The rect starts at y = kSize and has a negative height, which turns the y axis over: GUI
        // y 0 is the top row and y grows downwards.
        LoadPixelMatrix(Rectf(0, static_cast<float>(kSize), static_cast<float>(kSize), -static_cast<float>(kSize)),
                        *device, true, false);

        // White is neutral when multiplied, so a pixel shows the texture or text colour unchanged
        // unless a test sets another colour.
        GUIStyle::SetColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetContentColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetEnabled(true);
        GUIStyle::SetGUIClipRect(Rectf(0, 0, static_cast<float>(kSize), static_cast<float>(kSize)));

        // The glyph texture is solid white, so a drawn glyph takes exactly the text colour.
        m_FontTexture = MakeSolidTexture(4, 4, ColorRGBAf(1, 1, 1, 1));
        m_Font = static_cast<Font*>(Object::Produce(ClassID(Font)));
        m_Font->Reset();
        m_Font->SetGridFont(false);
        m_Font->SetLineSpacing(12.0F);
        Font::CharacterInfo glyph;
        glyph.index = 'a';
        glyph.uv = Rectf(0, 0, 1, 1);
        // The negative height makes the glyph hang 10 pixels down from the top of its line. It is
        // 8 wide with an advance of 10, which leaves a gap of 2 pixels between neighbours.
        glyph.vert = Rectf(0, 0, 8, -10);
        glyph.width = 10.0F;
        m_Font->SetCharacterRects({glyph});
        m_Font->SetTexture(PPtr<Texture>(m_FontTexture));
        m_Font->AwakeFromLoad(kDidLoadFromDisk);
        style.m_Font = m_Font;
        // Position 3 shows text and ignores an image; tests that draw an image switch to 2, image
        // only.
        style.m_ImagePosition = 3;
    }

    void TearDown() override
    {
        // Nothing keeps pointing at the materials' shaders once the device is gone.
        if (Torvu::Material* material = GUIStyle::GetGUIMaterial())
            material->SetPassWithShader(0, Shader::GetDefault(), 0);
        TextMeshGenerator2::Flush();
        GUIStyle::SetEnabled(true);
        GUIStyle::SetContentColor(ColorRGBAf(1, 1, 1, 1));
        GUIStyle::SetBackgroundColor(ColorRGBAf(1, 1, 1, 1));
        // Textures and font go before the base TearDown, while the device they were uploaded to
        // still exists.
        for (Object* object : m_Objects)
            DestroyObject(object);
        DestroyObject(m_Font);
        HeadlessDeviceTest::TearDown();
    }

    // The returned texture belongs to the fixture: release() gives up the smart pointer's
    // ownership and m_Objects has it destroyed in TearDown, so callers must not destroy it.
    Texture2D* MakeSolidTexture(int width, int height, const ColorRGBAf& color)
    {
        Texture2D* texture = MakeFilledTexture(width, height, kTexFormatARGB32, false, color).release();
        // Nearest filtering keeps texel colours unmixed, so pixels next to a border edge can be
        // compared with pure colours.
        texture->SetFilterMode(kTexFilterNearest);
        texture->UpdateImageData();
        m_Objects.push_back(texture);
        return texture;
    }

    // 8 x 8: a red ring two texels wide around green.
    Texture2D* MakeRingTexture()
    {
        Texture2D* texture = MakeSolidTexture(8, 8, ColorRGBAf(0, 1, 0, 1));
        // Texels 0, 1, 6 and 7 on either axis become red and 2 to 5 stay green. MakeSolidTexture
        // has already uploaded the plain green image, hence the second UpdateImageData below.
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
                if (x < 2 || y < 2 || x >= 6 || y >= 6)
                    texture->SetPixel(0, x, y, ColorRGBAf(1, 0, 0, 1));
        texture->UpdateImageData();
        return texture;
    }

    // Draws with hover, active, on and focus all false, so the colours come from m_Normal. A log
    // message or a GL error during the draw fails the test even if the pixels are right.
    void Draw(const Rectf& rect, const std::string& text, Texture* image = nullptr)
    {
        LogCapture log;
        style.Draw(rect, Text(text), image, false, false, false, false);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(gGL.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }

    // The pixel at (x, y) of GUI space.
    void ExpectGuiPixel(int x, int y, const RGB& expected)
    {
        // ReadPixel counts rows from the bottom and GUI space from the top, so GUI row 0 is read
        // from row kSize - 1.
        const Pixel pixel = ReadPixel(x, kSize - 1 - y);
        bool near = true;
        // A difference of up to 10 per channel is accepted, which absorbs rounding in blended
        // values such as 127.5. Alpha is not compared.
        for (int i = 0; i < 3; i++)
            near = near && std::abs(pixel[static_cast<size_t>(i)] - expected[static_cast<size_t>(i)]) <= 10;
        EXPECT_TRUE(near) << "GUI pixel (" << x << ", " << y << "): got (" << pixel[0] << ", " << pixel[1] << ", "
                          << pixel[2] << "), expected (" << expected[0] << ", " << expected[1] << ", " << expected[2]
                          << ")";
    }

    GUIStyle style;
    Font* m_Font = nullptr;
    Texture2D* m_FontTexture = nullptr;
    std::vector<Object*> m_Objects;
};
} // namespace

TEST_F(GUIStyleDrawTest, ABoxDrawsItsBackgroundWithUnscaledBordersGrownByTheOverflow)
{
    style.m_Normal.m_Background = MakeRingTexture();
    style.m_Border = RectOffset{2, 2, 2, 2};
    // The box covers x 8 to 40 and y 8 to 32, and its 2-texel border stays 2 pixels wide.
    // Stretching the 8-texel ring over 32 pixels would make it 8 wide and turn x 11 red, so the
    // green there proves the border is not scaled.
    Draw(Rectf(8, 8, 32, 24), "");
    ExpectGuiPixel(9, 20, kRed);
    ExpectGuiPixel(38, 20, kRed);
    ExpectGuiPixel(24, 9, kRed);
    ExpectGuiPixel(24, 31, kRed);
    ExpectGuiPixel(11, 20, kGreen);
    ExpectGuiPixel(24, 20, kGreen);
    ExpectGuiPixel(24, 28, kGreen);
    ExpectGuiPixel(7, 20, kBlack);
    ExpectGuiPixel(41, 20, kBlack);
    ExpectGuiPixel(24, 33, kBlack);

    // The first box has to go, or its pixels could be taken for those of the second draw.
    ClearTo(0, 0, 0);
    // The overflow grows the box to x 6 to 42 and y 6 to 34. The border moves out with it: x 7
    // turns from black to red, x 10 is already inside, and x 5 is still outside.
    style.m_Overflow = RectOffset{2, 2, 2, 2};
    Draw(Rectf(8, 8, 32, 24), "");
    ExpectGuiPixel(7, 20, kRed);
    ExpectGuiPixel(41, 20, kRed);
    ExpectGuiPixel(24, 33, kRed);
    ExpectGuiPixel(10, 20, kGreen);
    ExpectGuiPixel(5, 20, kBlack);
}

TEST_F(GUIStyleDrawTest, ALabelDrawsItsGlyphsInTheStateTextColour)
{
    style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 1, 1);
    // Text only at (10, 10): drawn one pixel to the left, glyphs at x 9..17
    // and 19..27, y 10..20.
    Draw(Rectf(10, 10, 40, 20), "aa");
    // The black points are the gap between the glyphs (x 18), the column after the second one (x
    // 28), and the rows just below and above the text (y 21 and 8).
    ExpectGuiPixel(9, 15, kBlue);
    ExpectGuiPixel(16, 11, kBlue);
    ExpectGuiPixel(18, 15, kBlack);
    ExpectGuiPixel(22, 19, kBlue);
    ExpectGuiPixel(28, 15, kBlack);
    ExpectGuiPixel(12, 21, kBlack);
    ExpectGuiPixel(12, 8, kBlack);
}

TEST_F(GUIStyleDrawTest, TextOverflowingItsContentIsCutOnlyWithClippingOn)
{
    style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 1, 1);
    struct Case
    {
        int clipping;
        RGB left, inside, beyond;
    };
    // "aa" (20 wide) in a content rect 12 wide at x 10.
    const Case cases[] = {{0, kBlue, kBlue, kBlue}, {1, kBlack, kBlue, kBlack}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.clipping);
        ClearTo(0, 0, 0);
        style.m_Clipping = c.clipping;
        Draw(Rectf(10, 10, 12, 20), "aa");
        // The content spans x 10 to 22. Column 9 is the part of the first glyph that the one-pixel
        // shift puts outside on the left; 20 and 25 both lie in the second glyph, before and after
        // the right edge.
        ExpectGuiPixel(9, 15, c.left);
        ExpectGuiPixel(20, 15, c.inside);
        ExpectGuiPixel(25, 15, c.beyond);
        // The enclosing clip rect is back in force afterwards.
        EXPECT_EQ(Rectf(0, 0, 64, 64), GUIStyle::GetGUIClipRect());
    }
}

TEST_F(GUIStyleDrawTest, TheClipRectCutsABoxAndAnEmptyOneHidesIt)
{
    style.m_Normal.m_Background = MakeSolidTexture(4, 4, ColorRGBAf(0, 1, 0, 1));
    // The clip ends at x 20, inside the box's x 8 to 40, so 19 is the last visible column.
    GUIStyle::SetGUIClipRect(Rectf(0, 0, 20, 64));
    Draw(Rectf(8, 8, 32, 24), "");
    ExpectGuiPixel(10, 20, kGreen);
    ExpectGuiPixel(19, 20, kGreen);
    ExpectGuiPixel(21, 20, kBlack);
    ExpectGuiPixel(35, 20, kBlack);

    ClearTo(0, 0, 0);
    // A clip rect of zero width must hide the box, not switch clipping off. Its x of 16 lies
    // inside the box, so a leak would show at the points below.
    GUIStyle::SetGUIClipRect(Rectf(16, 0, 0, 64));
    Draw(Rectf(8, 8, 32, 24), "");
    ExpectGuiPixel(16, 20, kBlack);
    ExpectGuiPixel(24, 20, kBlack);
}

TEST_F(GUIStyleDrawTest, BackgroundAndContentTakeTheirGUIColours)
{
    // One white texture serves as background and image, so the two colours on screen can come only
    // from the background and content colours.
    Texture2D* white = MakeSolidTexture(4, 4, ColorRGBAf(1, 1, 1, 1));
    style.m_Normal.m_Background = white;
    style.m_ImagePosition = 2;
    GUIStyle::SetBackgroundColor(ColorRGBAf(0, 0, 1, 1));
    GUIStyle::SetContentColor(ColorRGBAf(1, 0, 0, 1));
    // The 4 x 4 image is not scaled up: it sits at the top left of the box.
    Draw(Rectf(8, 8, 16, 16), "", white);
    ExpectGuiPixel(9, 9, kRed);
    ExpectGuiPixel(11, 11, kRed);
    // The image covers x 8 to 12, so x 13 on the same row already shows the background.
    ExpectGuiPixel(13, 9, kBlue);
    ExpectGuiPixel(20, 20, kBlue);
}

TEST_F(GUIStyleDrawTest, ADisabledGUIHalvesBackgroundTextAndImageAlpha)
{
    style.m_Normal.m_Background = MakeSolidTexture(4, 4, ColorRGBAf(0, 1, 0, 1));
    style.m_Normal.m_TextColor = ColorRGBAf(0, 0, 1, 1);
    // From here on background, text and image are drawn with half their alpha.
    GUIStyle::SetEnabled(false);
    Draw(Rectf(8, 8, 40, 20), "aa");
    // Glyph over half green: blended half and half again.
    ExpectGuiPixel(30, 25, RGB{0, 128, 0});
    // The background has left green at 128; blue at half alpha over it gives 0.5 * 128 = 64 green
    // and 0.5 * 255 = 128 blue.
    ExpectGuiPixel(10, 12, RGB{0, 64, 128});

    ClearTo(0, 0, 0);
    // Without a background the image blends straight onto black, which leaves red at half
    // strength.
    style.m_Normal.m_Background = PPtr<Texture2D>();
    style.m_ImagePosition = 2;
    Draw(Rectf(8, 8, 16, 16), "", MakeSolidTexture(4, 4, ColorRGBAf(1, 0, 0, 1)));
    ExpectGuiPixel(9, 9, RGB{128, 0, 0});
}

} // namespace gui_style_draw_tests
