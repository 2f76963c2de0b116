/*
 * Produces the default GUI skin without any image or asset files: its textures are painted by
 * formula and its behaviour is written out as serialized bytes. For a texture, the recipe's file
 * ID selects a Panel description, and PanelTexel evaluates that for every pixel. For the skin,
 * FillSkin sets up plain structs that mirror the managed classes, and their Transfer methods yield
 * both the type tree and the data, so the order of the transfer calls is the stored layout. The
 * two halves meet in the SkinImage IDs, by which styles refer to textures, and in sizes: borders
 * and fixed sizes in FillSkin are matched to the pixel sizes in kRecipes.
 */
#include "Tools/DataBuilder/BuiltinResourceSkin.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"
#include "Runtime/Serialize/TransferFunctions/SerializeSTL.h"

namespace
{
// ---------------------------------------------------------------------------
// The images

enum SkinImage
{
    // The values are file IDs: the recipes carry them and the styles store them as references, so
    // the two have to agree. None is 0, which SetState takes as "no image".
    kBox = 11001,
    kButtonActive = 11002,
    kButtonHover = 11003,
    kButtonOnHover = 11004,
    kButtonOn = 11005,
    kButton = 11006,
    kScrollThumbH = 11007,
    kScrollTrackH = 11008,
    kSliderTrackH = 11009,
    kSliderThumbActive = 11010,
    kSliderThumb = 11011,
    kSliderThumbHover = 11012,
    kToggleActive = 11013,
    kToggleHover = 11014,
    kToggleOnHover = 11015,
    kToggleOn = 11016,
    kToggleOnActive = 11017,
    kToggle = 11018,
    kScrollThumbV = 11019,
    kScrollTrackV = 11020,
    kSliderTrackV = 11021,
    kWindowOn = 11022,
    kWindow = 11023,
    kTextField = 11024,
    kTextFieldOn = 11025,
    kTextFieldHover = 11026
};

// Width and height in pixels. FillSkin's borders and fixed sizes depend on them: the horizontal
// slider track is 12 high here and its style has a fixed height of 12, so a change in one place
// needs the other. The name, folder and extension included, becomes the texture's name as it
// stands.
const BuiltinSkinTextureRecipe kRecipes[] = {
    {kBox, "GameSkin/box.png", 16, 16},
    {kButtonActive, "GameSkin/button active.png", 16, 16},
    {kButtonHover, "GameSkin/button hover.png", 16, 16},
    {kButtonOnHover, "GameSkin/button on hover.png", 16, 16},
    {kButtonOn, "GameSkin/button on.png", 16, 16},
    {kButton, "GameSkin/button.png", 16, 16},
    {kScrollThumbH, "GameSkin/horizontal scrollbar thumb.png", 16, 13},
    {kScrollTrackH, "GameSkin/horizontal scrollbar.png", 16, 15},
    {kSliderTrackH, "GameSkin/horizontalslider.png", 16, 12},
    {kSliderThumbActive, "GameSkin/slider thumb active.png", 10, 12},
    {kSliderThumb, "GameSkin/slider thumb.png", 10, 12},
    {kSliderThumbHover, "GameSkin/slidert humb hover.png", 10, 12},
    {kToggleActive, "GameSkin/toggle active.png", 16, 16},
    {kToggleHover, "GameSkin/toggle hover.png", 16, 16},
    {kToggleOnHover, "GameSkin/toggle on hover.png", 16, 16},
    {kToggleOn, "GameSkin/toggle on.png", 16, 16},
    {kToggleOnActive, "GameSkin/toggle on active.png", 16, 16},
    {kToggle, "GameSkin/toggle.png", 16, 16},
    {kScrollThumbV, "GameSkin/vertical scrollbar thumb.png", 13, 16},
    {kScrollTrackV, "GameSkin/vertical scrollbar.png", 15, 16},
    {kSliderTrackV, "GameSkin/verticalslider.png", 12, 16},
    {kWindowOn, "GameSkin/window on.png", 32, 32},
    {kWindow, "GameSkin/window.png", 32, 32},
    {kTextField, "GameSkin/textfield.png", 16, 16},
    {kTextFieldOn, "GameSkin/textfield on.png", 16, 16},
    {kTextFieldHover, "GameSkin/textfield hover.png", 16, 16},
};

// One image: a rounded panel inside the texture (insets from its edges
// transparent), filled with a vertical gradient, outlined, optionally with a
// lighter title band along its top and a check mark.
struct Panel
{
    // Insets are whole pixels, counted from the edges of the texture.
    int insetLeft = 0;
    int insetTop = 0;
    int insetRight = 0;
    int insetBottom = 0;
    // An upper bound: PanelTexel reduces it to half the panel's shorter side.
    float radius = 4.0F;
    ColorRGBAf fillTop;
    ColorRGBAf fillBottom;
    ColorRGBAf edge;
    // With a width of 1, a texel centre 0.5 inside the border gets an outline weight of -0.5 + 1 +
    // 0.5 = 1, and the next one, 1.5 inside, gets 0: a crisp line one pixel wide.
    float edgeWidth = 1.0F;
    int bandHeight = 0; // the title band of windows
    ColorRGBAf band;
    bool checkMark = false;
    ColorRGBAf mark;
};

ColorRGBAf Gray(float level, float alpha)
{
    return ColorRGBAf(level, level, level, alpha);
}

// Blends alpha along with the colour. It does not clamp t, so callers keep t between 0 and 1.
ColorRGBAf Mix(const ColorRGBAf& a, const ColorRGBAf& b, float t)
{
    return ColorRGBAf(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
}

float Clamp01(float value)
{
    return std::min(1.0F, std::max(0.0F, value));
}

// Distance from a point to the segment (ax, ay)-(bx, by).
float SegmentDistance(float px, float py, float ax, float ay, float bx, float by)
{
    // Projects the point onto the segment and clamps to its ends, which gives strokes round caps.
    // For the segment (0,0)-(4,0) and the point (6,0), t is 24 / 16 = 1.5, clamped to 1, and the
    // distance is 2. The ends must differ, because t divides by the squared length.
    const float dx = bx - ax;
    const float dy = by - ay;
    const float t = Clamp01(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy));
    const float ex = px - (ax + t * dx);
    const float ey = py - (ay + t * dy);
    return std::sqrt(ex * ex + ey * ey);
}

// Takes grey levels for the top and bottom of the gradient and for the outline. A top lighter than
// the bottom looks raised; the active button passes 0.14 over 0.26, which reverses the shading and
// looks pressed in.
Panel ButtonPanel(float top, float bottom, float edge)
{
    Panel panel;
    panel.fillTop = Gray(top, 0.95F);
    panel.fillBottom = Gray(bottom, 0.95F);
    panel.edge = Gray(edge, 1.0F);
    return panel;
}

Panel OnButtonPanel(float lift)
{
    Panel panel;
    panel.fillTop = ColorRGBAf(0.25F + lift, 0.32F + lift, 0.5F + lift, 0.95F);
    panel.fillBottom = ColorRGBAf(0.14F + lift, 0.2F + lift, 0.36F + lift, 0.95F);
    // Blue does not take the lift, as it is already near full: a lift of 0.08 gives (0.63, 0.76,
    // 0.9).
    panel.edge = ColorRGBAf(0.55F + lift, 0.68F + lift, 0.9F, 1.0F);
    return panel;
}

// A 14 x 14 box in the top left corner, the rest transparent, so that the
// stretched middle of the nine-slice stays empty.
Panel TogglePanel(float level, float edge, bool on)
{
    Panel panel;
    // On the 16 x 16 toggle images these insets leave the 14 x 14 box. FillSkin's toggle border of
    // 16 on the left and top then covers the whole image, so none of it is stretched.
    panel.insetRight = 2;
    panel.insetBottom = 2;
    panel.radius = 3.0F;
    panel.fillTop = Gray(level + 0.08F, 0.95F);
    panel.fillBottom = Gray(level, 0.95F);
    panel.edge = Gray(edge, 1.0F);
    panel.checkMark = on;
    panel.mark = ColorRGBAf(0.85F, 0.93F, 1.0F, 1.0F);
    return panel;
}

Panel ThumbPanel(float level, float edge, float radius)
{
    Panel panel;
    panel.radius = radius;
    // Thumbs are filled opaque, unlike the translucent tracks they lie on, so the track does not
    // show through.
    panel.fillTop = Gray(level + 0.1F, 1.0F);
    panel.fillBottom = Gray(level, 1.0F);
    panel.edge = Gray(edge, 1.0F);
    return panel;
}

Panel TrackPanel(int insetX, int insetY, float radius)
{
    Panel panel;
    // The insets apply in pairs, which centres the bar. The horizontal slider passes 0 and 4 for a
    // texture 12 high, leaving a bar of 12 - 8 = 4 pixels in the middle; the vertical one swaps
    // the two values.
    panel.insetLeft = panel.insetRight = insetX;
    panel.insetTop = panel.insetBottom = insetY;
    panel.radius = radius;
    panel.fillTop = Gray(0.06F, 0.75F);
    panel.fillBottom = Gray(0.12F, 0.75F);
    panel.edge = Gray(0.35F, 0.8F);
    return panel;
}

Panel WindowPanel(float bandLevel, float edge)
{
    Panel panel;
    panel.radius = 6.0F;
    panel.fillTop = Gray(0.12F, 0.9F);
    panel.fillBottom = Gray(0.08F, 0.9F);
    panel.edge = Gray(edge, 1.0F);
    // Tied to the frame style in FillSkin: its top border of 20 holds these 18 rows, and its
    // content offset of -18 lifts the title into them.
    panel.bandHeight = 18;
    panel.band = Gray(bandLevel, 0.95F);
    return panel;
}

Panel TextFieldPanel(const ColorRGBAf& edge)
{
    Panel panel;
    panel.radius = 3.0F;
    panel.fillTop = Gray(0.03F, 0.85F);
    panel.fillBottom = Gray(0.07F, 0.85F);
    panel.edge = edge;
    return panel;
}

// Maps an image's file ID to its look. States of one control differ only in levels, edge or check
// mark, so their outlines coincide and the control does not shift when its state changes.
Panel PanelOf(int fileID)
{
    switch (fileID)
    {
    case kBox:
    {
        Panel panel;
        panel.fillTop = Gray(0.1F, 0.6F);
        panel.fillBottom = Gray(0.1F, 0.6F);
        panel.edge = Gray(0.45F, 0.7F);
        return panel;
    }
    case kButton: return ButtonPanel(0.36F, 0.22F, 0.55F);
    case kButtonHover: return ButtonPanel(0.46F, 0.3F, 0.8F);
    case kButtonActive: return ButtonPanel(0.14F, 0.26F, 0.9F);
    case kButtonOn: return OnButtonPanel(0.0F);
    case kButtonOnHover: return OnButtonPanel(0.08F);
    case kToggle: return TogglePanel(0.12F, 0.55F, false);
    case kToggleHover: return TogglePanel(0.2F, 0.8F, false);
    case kToggleActive: return TogglePanel(0.06F, 0.9F, false);
    case kToggleOn: return TogglePanel(0.12F, 0.55F, true);
    case kToggleOnHover: return TogglePanel(0.2F, 0.8F, true);
    case kToggleOnActive: return TogglePanel(0.06F, 0.9F, true);
    case kSliderTrackH: return TrackPanel(0, 4, 2.0F);
    case kSliderTrackV: return TrackPanel(4, 0, 2.0F);
    case kSliderThumb: return ThumbPanel(0.5F, 0.75F, 3.0F);
    case kSliderThumbHover: return ThumbPanel(0.62F, 0.9F, 3.0F);
    case kSliderThumbActive: return ThumbPanel(0.38F, 1.0F, 3.0F);
    case kScrollTrackH:
    case kScrollTrackV: return TrackPanel(0, 0, 6.0F);
    case kScrollThumbH:
    case kScrollThumbV: return ThumbPanel(0.42F, 0.65F, 6.0F);
    case kWindow: return WindowPanel(0.2F, 0.45F);
    case kWindowOn: return WindowPanel(0.3F, 0.7F);
    case kTextField: return TextFieldPanel(Gray(0.4F, 1.0F));
    case kTextFieldHover: return TextFieldPanel(Gray(0.6F, 1.0F));
    case kTextFieldOn: return TextFieldPanel(ColorRGBAf(0.55F, 0.7F, 1.0F, 1.0F));
    // An ID without a case gets a default panel rather than an error, so a new recipe needs its
    // case added here.
    default: return Panel();
    }
}

// The texel at (x, y), y counted from the top of the image.
ColorRGBAf PanelTexel(const Panel& panel, int x, int y, int width, int height)
{
    // The panel's bounds in pixel coordinates, with the insets taken off.
    const float left = static_cast<float>(panel.insetLeft);
    const float top = static_cast<float>(panel.insetTop);
    const float right = static_cast<float>(width - panel.insetRight);
    const float bottom = static_cast<float>(height - panel.insetBottom);
    // Keeps opposite corners from overlapping. The horizontal slider's bar is 16 x 4, so its
    // radius can be 2 at most, which is just what it asks for.
    const float radius = std::min(panel.radius, 0.5F * std::min(right - left, bottom - top));
    // Sampled at the centre of the texel, so the first row lies 0.5 inside an edge without inset.
    const float px = x + 0.5F;
    const float py = y + 0.5F;

    // Signed distance to the rounded outline, negative inside.
    const float cx = std::min(std::max(px, left + radius), right - radius);
    // (cx, cy) is the nearest point of the panel shrunk by the radius. Beside a straight side only
    // one coordinate differs from the texel's; in a corner both do, and that is what rounds it.
    const float cy = std::min(std::max(py, top + radius), bottom - radius);
    // For a 16 x 16 panel of radius 4, texel (0, 0) is about 4.95 from (4, 4), so it lies 0.95
    // outside and stays transparent. Texel (1, 0) lies about 0.30 outside and gets a coverage of
    // 0.5 - 0.30 = 0.20, which smooths the corner.
    const float outside = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) - radius;
    // Distance to the nearest straight side, negative once the texel is beyond one.
    const float inside = std::min(std::min(px - left, right - px), std::min(py - top, bottom - py));
    // The corner distance counts only outside the rounded shape or when there is no radius;
    // inside, the distance to the nearest side is used. Both the coverage and the outline below
    // are derived from this value.
    const float distance = outside > 0.0F || radius <= 0.0F ? std::max(outside, -inside) : -inside;
    const float coverage = Clamp01(0.5F - distance);
    if (coverage <= 0.0F)
        return ColorRGBAf(0.0F, 0.0F, 0.0F, 0.0F);

    // The gradient spans the panel, not the texture, so insets do not cut off part of it.
    ColorRGBAf color = Mix(panel.fillTop, panel.fillBottom, Clamp01((py - top) / (bottom - top)));
    // Replaces the gradient outright in the band's rows. For a window without insets, py < 18
    // holds for rows 0 to 17.
    if (panel.bandHeight > 0 && py < top + panel.bandHeight)
        color = panel.band;
    if (panel.checkMark)
    {
        // The mark is two strokes that meet at (0.43, 0.72) of the box, placed as fractions so
        // that it scales with the panel. In a 14 x 14 box the joint lies near (6.0, 10.1).
        const float w = right - left;
        const float h = bottom - top;
        const float d =
            std::min(SegmentDistance(px, py, left + 0.24F * w, top + 0.52F * h, left + 0.43F * w, top + 0.72F * h),
                     SegmentDistance(px, py, left + 0.43F * w, top + 0.72F * h, left + 0.78F * w, top + 0.28F * h));
        // Full strength up to 0.3 pixels from a stroke, fading to nothing at 1.3. The outline is
        // mixed in after this, so neither mark nor band covers it.
        color = Mix(color, panel.mark, Clamp01(1.3F - d));
    }
    // The outline: the band of edgeWidth pixels inside the border.
    color = Mix(color, panel.edge, Clamp01(distance + panel.edgeWidth + 0.5F));
    // Only alpha takes the coverage; the colour is not premultiplied, so soft corner texels keep
    // their hue.
    color.a *= coverage;
    return color;
}

// ---------------------------------------------------------------------------
// The mirror of the managed skin classes. Field names, type names, flags and
// order are those of the script-field transfer (MonoBehaviourSerialization.cpp):
// every field carries kScriptFieldFlags, bytes and booleans are "UInt8" with
// kScriptByteFieldFlags followed by alignment, enums are "int", embedded
// objects take their class name, and the elements of an array of embedded
// objects are "Generic Mono".

const int kScriptFieldFlags = 0x800;
const int kScriptByteFieldFlags = 0x900;
// Of MonoBehaviour's own fields.
const int kScriptReferenceFlags = 0x22;
const int kNameFlags = 1;

// An object reference as the file stores it: (local file index, file ID).
struct FileReference
{
    // File index 0 together with a file ID means an object in this same file; both left at 0 make
    // the null reference.
    std::int32_t fileIndex = 0;
    std::int32_t fileID = 0;

    static const char* GetTypeString() { return "PPtr<$>"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The index goes first, then the ID; the order of the two calls is the order in the file.
        transfer.TransferWithTypeString(fileIndex, "m_FileID", "SInt32", kHideInEditorMask);
        transfer.TransferWithTypeString(fileID, "m_PathID", "SInt32", kHideInEditorMask);
    }
};

FileReference InThisFile(int fileID)
{
    FileReference reference;
    reference.fileID = fileID;
    return reference;
}

template<class TransferFunction>
void TransferFlag(TransferFunction& transfer, bool& value, const char* name)
{
    // The value travels through a local byte that is not copied back, so this serves writing and
    // type tree generation, not reading.
    unsigned char byte = value ? 1 : 0;
    transfer.TransferWithTypeString(byte, name, "UInt8", kScriptByteFieldFlags);
    // Pads after the single byte so that the following field starts aligned. Two flags in a row
    // are therefore not packed together.
    transfer.Align();
}

struct StateData
{
    FileReference background;
    // Opaque black is the managed default. FillSkin replaces it in the skin's own styles, but a
    // custom style keeps it unless it is set.
    ColorRGBAf textColor = ColorRGBAf(0.0F, 0.0F, 0.0F, 1.0F);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(background, "m_Background", "PPtr<$Texture2D>", kScriptFieldFlags);
        transfer.TransferWithTypeString(textColor, "m_TextColor", "ColorRGBA", kScriptFieldFlags);
    }
};

struct OffsetData
{
    std::int32_t left = 0;
    std::int32_t right = 0;
    std::int32_t top = 0;
    std::int32_t bottom = 0;

    // The order is left, right, top, bottom, as the fields are stored, and not clockwise: Set(8,
    // 8, 20, 8) makes the top 20.
    void Set(int l, int r, int t, int b)
    {
        left = l;
        right = r;
        top = t;
        bottom = b;
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(left, "m_Left", "int", kScriptFieldFlags);
        transfer.TransferWithTypeString(right, "m_Right", "int", kScriptFieldFlags);
        transfer.TransferWithTypeString(top, "m_Top", "int", kScriptFieldFlags);
        transfer.TransferWithTypeString(bottom, "m_Bottom", "int", kScriptFieldFlags);
    }
};

// TextAnchor values.
enum
{
    kUpperLeft = 0,
    kUpperCenter = 1,
    kMiddleLeft = 3,
    kMiddleCenter = 4
};

// The managed defaults of a new style.
struct StyleData
{
    std::string name;
    // Indexed by the kNormal to kOnFocused constants below; kStateNames in Transfer follows the
    // same order.
    StateData states[8]; // normal, hover, active, focused, on normal, on hover, on active, on focused
    OffsetData border;
    OffsetData padding;
    OffsetData margin;
    OffsetData overflow;
    FileReference font;
    std::int32_t imagePosition = 0;
    std::int32_t alignment = kUpperLeft;
    bool wordWrap = false;
    std::int32_t clipping = 1;
    Vector2f contentOffset = Vector2f(0.0F, 0.0F);
    float fixedWidth = 0.0F;
    float fixedHeight = 0.0F;
    // Styles stretch sideways but not in height by default, so FillSkin has to reverse both for
    // the vertical tracks.
    bool expandWidth = true;
    bool expandHeight = false;

    // The element type of an array of styles.
    static const char* GetTypeString() { return "Generic Mono"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kStateNames[8] = {"m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
                                                   "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        // These calls define the layout. Moving, adding or renaming one changes the type tree and
        // the data together, so the two would still agree with each other while no longer matching
        // the managed class.
        transfer.TransferWithTypeString(name, "m_Name", "string", kScriptFieldFlags);
        for (int i = 0; i < 8; i++)
            transfer.TransferWithTypeString(states[i], kStateNames[i], "GUIStyleState", kScriptFieldFlags);
        transfer.TransferWithTypeString(border, "m_Border", "RectOffset", kScriptFieldFlags);
        transfer.TransferWithTypeString(padding, "m_Padding", "RectOffset", kScriptFieldFlags);
        transfer.TransferWithTypeString(margin, "m_Margin", "RectOffset", kScriptFieldFlags);
        transfer.TransferWithTypeString(overflow, "m_Overflow", "RectOffset", kScriptFieldFlags);
        transfer.TransferWithTypeString(font, "m_Font", "PPtr<$Font>", kScriptFieldFlags);
        transfer.TransferWithTypeString(imagePosition, "m_ImagePosition", "int", kScriptFieldFlags);
        transfer.TransferWithTypeString(alignment, "m_Alignment", "int", kScriptFieldFlags);
        TransferFlag(transfer, wordWrap, "m_WordWrap");
        transfer.TransferWithTypeString(clipping, "m_Clipping", "int", kScriptFieldFlags);
        transfer.TransferWithTypeString(contentOffset, "m_ContentOffset", "Vector2f", kScriptFieldFlags);
        transfer.TransferWithTypeString(fixedWidth, "m_FixedWidth", "float", kScriptFieldFlags);
        transfer.TransferWithTypeString(fixedHeight, "m_FixedHeight", "float", kScriptFieldFlags);
        TransferFlag(transfer, expandWidth, "m_ExpandWidth");
        TransferFlag(transfer, expandHeight, "m_ExpandHeight");
    }
};

// FillSkin does not touch the settings, so the initial values here are the ones written into the
// skin.
struct SettingsData
{
    bool selectWordOnDoubleClick = true;
    bool selectLineOnTripleClick = true;
    ColorRGBAf cursorColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
    float cursorFlashSpeed = -1.0F;
    ColorRGBAf selectionColor = ColorRGBAf(0.5F, 0.5F, 1.0F, 1.0F);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferFlag(transfer, selectWordOnDoubleClick, "m_SelectWordOnDoubleClick");
        TransferFlag(transfer, selectLineOnTripleClick, "m_SelectLineOnTripleClick");
        transfer.TransferWithTypeString(cursorColor, "m_CursorColor", "ColorRGBA", kScriptFieldFlags);
        transfer.TransferWithTypeString(cursorFlashSpeed, "m_CursorFlashSpeed", "float", kScriptFieldFlags);
        transfer.TransferWithTypeString(selectionColor, "m_SelectionColor", "ColorRGBA", kScriptFieldFlags);
    }
};

// The twenty styles in the skin's storage order.
enum SkinStyle
{
    // The position of a style is its index in SkinBehaviourData::styles, in kStyleFields and in
    // FillSkin's kNames, so a new style has to be inserted at the same place in all of them.
    // kSkinStyleCount stays last to size the arrays.
    kPanelStyle,
    kPushButtonStyle,
    kCheckButtonStyle,
    kCaptionStyle,
    kLineEntryStyle,
    kBlockEntryStyle,
    kFrameStyle,
    kSliderTrackHStyle,
    kSliderKnobHStyle,
    kSliderTrackVStyle,
    kSliderKnobVStyle,
    kScrollTrackHStyle,
    kScrollKnobHStyle,
    kScrollLeftHStyle,
    kScrollRightHStyle,
    kScrollTrackVStyle,
    kScrollKnobVStyle,
    kScrollUpVStyle,
    kScrollDownVStyle,
    kScrollAreaStyle,
    kSkinStyleCount
};

// The array's size is fixed by the enum. With too few names it would still compile, but the rest
// would be null pointers.
const char* const kStyleFields[kSkinStyleCount] = {
    "m_Panel",        "m_PushButton",   "m_CheckButton",  "m_Caption",     "m_LineEntry",
    "m_BlockEntry",   "m_Frame",        "m_SliderTrackH", "m_SliderKnobH", "m_SliderTrackV",
    "m_SliderKnobV",  "m_ScrollTrackH", "m_ScrollKnobH",  "m_ScrollLeftH", "m_ScrollRightH",
    "m_ScrollTrackV", "m_ScrollKnobV",  "m_ScrollUpV",    "m_ScrollDownV", "m_ScrollArea"};

// The behaviour: MonoBehaviour's own fields (with Behaviour's and
// Component's before them), then GUISkin's.
struct SkinBehaviourData
{
    // Nothing sets this, so the skin is written with a null game object.
    FileReference gameObject;
    bool enabled = true;
    // Refers to the script object in the same file; its ID comes from the header, and that object
    // has to be stored under it.
    FileReference script = InThisFile(kBuiltinSkinScriptFileID);
    std::string name = "GameSkin";
    FileReference font;
    StyleData styles[kSkinStyleCount];
    std::vector<StyleData> customStyles;
    SettingsData settings;

    static const char* GetTypeString() { return "MonoBehaviour"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Base class fields come first, in the order Component, Behaviour, MonoBehaviour; the
        // skin's own fields follow. Each group carries its own flags, so the fixed fields do not
        // go through TransferFlag or the script-field flags.
        transfer.TransferWithTypeString(gameObject, "m_GameObject", PPtr<Torvu::GameObject>::GetTypeString(),
                                        Torvu::Component::kGameObjectReferenceMetaFlags);
        transfer.Transfer(enabled, "m_Enabled", kHideInEditorMask);
        transfer.Align();
        transfer.TransferWithTypeString(script, "m_Script", PPtr<MonoScript>::GetTypeString(), kScriptReferenceFlags);
        transfer.Transfer(name, "m_Name", kNameFlags);
        transfer.Align();

        transfer.TransferWithTypeString(font, "m_Font", "PPtr<$Font>", kScriptFieldFlags);
        for (int i = 0; i < kSkinStyleCount; i++)
            transfer.TransferWithTypeString(styles[i], kStyleFields[i], "GUIStyle", kScriptFieldFlags);
        // "GUIStyle" names the array field, while its elements take their type name from
        // StyleData::GetTypeString.
        transfer.TransferWithTypeString(customStyles, "m_CustomStyles", "GUIStyle", kScriptFieldFlags);
        transfer.TransferWithTypeString(settings, "m_Settings", "GUISettings", kScriptFieldFlags);
    }
};

// ---------------------------------------------------------------------------
// The default skin: light text on dark, translucent panels.

const ColorRGBAf kText = ColorRGBAf(0.86F, 0.86F, 0.86F, 1.0F);
const ColorRGBAf kBrightText = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
const ColorRGBAf kOnText = ColorRGBAf(0.88F, 0.94F, 1.0F, 1.0F);

void SetState(StyleData& style, int state, int image, const ColorRGBAf& textColor)
{
    // An image of 0 stores the null reference explicitly, so setting a state again also removes an
    // earlier picture.
    style.states[state].background = image != 0 ? InThisFile(image) : FileReference();
    style.states[state].textColor = textColor;
}

enum
{
    // These index StyleData::states, so their order is fixed by the stored order of the states.
    kNormal,
    kHover,
    kActive,
    kFocused,
    kOnNormal,
    kOnHover,
    kOnActive,
    kOnFocused
};

// Starts from the managed defaults and changes only what differs. The text colours have to be set
// first, because SetState overwrites them state by state.
void FillSkin(SkinBehaviourData& skin, int fontFileID)
{
    // With a font ID of 0 the font reference stays null. The single styles never get a font of
    // their own here.
    if (fontFileID != 0)
        skin.font = InThisFile(fontFileID);
    // Covers all eight states of every built-in style, so that states without a SetState call,
    // such as the button's focused one, do not fall back to black text.
    for (int i = 0; i < 8; i++)
    {
        for (StyleData& style : skin.styles)
            style.states[i].textColor = kText;
    }

    StyleData& panel = skin.styles[kPanelStyle];
    SetState(panel, kNormal, kBox, kText);
    // The 6 pixels on each side hold the corners of radius 4 and leave 16 - 12 = 4 in the middle
    // to stretch.
    panel.border.Set(6, 6, 6, 6);
    panel.padding.Set(4, 4, 4, 4);
    panel.margin.Set(4, 4, 4, 4);
    panel.alignment = kUpperCenter;

    StyleData& button = skin.styles[kPushButtonStyle];
    SetState(button, kNormal, kButton, kText);
    SetState(button, kHover, kButtonHover, kBrightText);
    SetState(button, kActive, kButtonActive, kBrightText);
    SetState(button, kOnNormal, kButtonOn, kOnText);
    SetState(button, kOnHover, kButtonOnHover, kBrightText);
    // There is no separate picture for pressing a button that is on; it shares the one of the
    // plain pressed state.
    SetState(button, kOnActive, kButtonActive, kBrightText);
    button.border.Set(6, 6, 6, 6);
    button.padding.Set(6, 6, 3, 4);
    button.margin.Set(4, 4, 4, 4);
    button.alignment = kMiddleCenter;

    StyleData& toggle = skin.styles[kCheckButtonStyle];
    SetState(toggle, kNormal, kToggle, kText);
    SetState(toggle, kHover, kToggleHover, kBrightText);
    SetState(toggle, kActive, kToggleActive, kBrightText);
    SetState(toggle, kOnNormal, kToggleOn, kOnText);
    SetState(toggle, kOnHover, kToggleOnHover, kBrightText);
    SetState(toggle, kOnActive, kToggleOnActive, kBrightText);
    // The box keeps its size in the top left corner; the text follows it.
    toggle.border.Set(16, 0, 16, 0);
    // The left padding is the 16 pixels of the image plus a gap of 2, so the label starts beside
    // the box.
    toggle.padding.Set(18, 4, 1, 3);
    toggle.margin.Set(4, 4, 4, 4);
    toggle.alignment = kUpperLeft;

    StyleData& caption = skin.styles[kCaptionStyle];
    // The caption sets no picture for any state, so only its text is drawn.
    caption.padding.Set(3, 3, 3, 3);
    caption.margin.Set(4, 4, 4, 4);
    caption.wordWrap = true;

    // Single-line and multi-line entries look the same; word wrap, set after the loop, is their
    // only difference.
    for (int index : {kLineEntryStyle, kBlockEntryStyle})
    {
        StyleData& entry = skin.styles[index];
        SetState(entry, kNormal, kTextField, kText);
        SetState(entry, kHover, kTextFieldHover, kBrightText);
        SetState(entry, kFocused, kTextFieldOn, kBrightText);
        SetState(entry, kOnNormal, kTextFieldOn, kBrightText);
        // One pixel more than the panel's radius of 3, so the rounded corners are not stretched.
        entry.border.Set(4, 4, 4, 4);
        entry.padding.Set(3, 3, 3, 3);
        entry.margin.Set(4, 4, 4, 4);
    }
    skin.styles[kBlockEntryStyle].wordWrap = true;

    StyleData& frame = skin.styles[kFrameStyle];
    SetState(frame, kNormal, kWindow, kText);
    SetState(frame, kOnNormal, kWindowOn, kBrightText);
    // The top 20 contains the title band of 18, so the band keeps its height however tall the
    // window gets. Of the 32 rows, 32 - 20 - 8 = 4 are left to stretch.
    frame.border.Set(8, 8, 20, 8);
    // The padding keeps the content below the band. It would also push the title down to 20; the
    // offset of -18 brings that back to 2 below the top edge.
    frame.padding.Set(8, 8, 20, 8);
    frame.alignment = kUpperCenter;
    // The title sits in the band the top border holds.
    frame.contentOffset = Vector2f(0.0F, -18.0F);

    StyleData& trackH = skin.styles[kSliderTrackHStyle];
    SetState(trackH, kNormal, kSliderTrackH, kText);
    // Only the ends are protected. No border is needed above and below, since the fixed height
    // equals the image's 12 pixels and the picture is not scaled that way.
    trackH.border.Set(4, 4, 0, 0);
    trackH.margin.Set(4, 4, 4, 4);
    trackH.fixedHeight = 12.0F;
    trackH.imagePosition = 2;

    StyleData& trackV = skin.styles[kSliderTrackVStyle];
    SetState(trackV, kNormal, kSliderTrackV, kText);
    trackV.border.Set(0, 0, 4, 4);
    trackV.margin.Set(4, 4, 4, 4);
    trackV.fixedWidth = 12.0F;
    trackV.imagePosition = 2;
    // Reverses the defaults, so that the vertical track keeps its width and grows in height.
    trackV.expandWidth = false;
    trackV.expandHeight = true;

    for (int index : {kSliderKnobHStyle, kSliderKnobVStyle})
    {
        StyleData& knob = skin.styles[index];
        SetState(knob, kNormal, kSliderThumb, kText);
        SetState(knob, kHover, kSliderThumbHover, kText);
        SetState(knob, kActive, kSliderThumbActive, kText);
        knob.border.Set(4, 4, 4, 4);
        knob.imagePosition = 2;
    }
    // Both knobs share the 10 x 12 images. The horizontal one is drawn at that size; the vertical
    // one swaps the sides to 12 x 10, and its borders of 4 still leave 2 rows in the middle.
    skin.styles[kSliderKnobHStyle].fixedWidth = 10.0F;
    skin.styles[kSliderKnobHStyle].fixedHeight = 12.0F;
    skin.styles[kSliderKnobVStyle].fixedWidth = 12.0F;
    skin.styles[kSliderKnobVStyle].fixedHeight = 10.0F;

    StyleData& scrollH = skin.styles[kScrollTrackHStyle];
    SetState(scrollH, kNormal, kScrollTrackH, kText);
    scrollH.border.Set(7, 7, 0, 0);
    scrollH.margin.Set(4, 4, 1, 4);
    // One pixel all round leaves 15 - 2 = 13 for the thumb, which is the fixed height of the thumb
    // style and the height of its image. The vertical bar does the same with widths.
    scrollH.padding.Set(1, 1, 1, 1);
    scrollH.fixedHeight = 15.0F;
    scrollH.imagePosition = 2;

    StyleData& scrollV = skin.styles[kScrollTrackVStyle];
    SetState(scrollV, kNormal, kScrollTrackV, kText);
    // The horizontal bar's values turned by a quarter: borders at the top and bottom, and a fixed
    // width in place of the height.
    scrollV.border.Set(0, 0, 7, 7);
    scrollV.margin.Set(1, 4, 4, 4);
    scrollV.padding.Set(1, 1, 1, 1);
    scrollV.fixedWidth = 15.0F;
    scrollV.imagePosition = 2;
    scrollV.expandWidth = false;
    scrollV.expandHeight = true;

    StyleData& thumbH = skin.styles[kScrollKnobHStyle];
    SetState(thumbH, kNormal, kScrollThumbH, kText);
    // Borders of 6 match the thumb's corner radius of 6 and leave 13 - 12 = 1 row across its
    // thickness and 16 - 12 = 4 columns along its length.
    thumbH.border.Set(6, 6, 6, 6);
    thumbH.fixedHeight = 13.0F;
    thumbH.imagePosition = 2;

    StyleData& thumbV = skin.styles[kScrollKnobVStyle];
    SetState(thumbV, kNormal, kScrollThumbV, kText);
    thumbV.border.Set(6, 6, 6, 6);
    thumbV.fixedWidth = 13.0F;
    thumbV.imagePosition = 2;

    // The game skin's scrollbars have no arrow buttons: drawn nowhere and
    // taking no room.
    for (int index : {kScrollLeftHStyle, kScrollRightHStyle, kScrollUpVStyle, kScrollDownVStyle})
    {
        StyleData& arrow = skin.styles[index];
        arrow.imagePosition = 2;
        arrow.expandWidth = false;
    }

    StyleData& area = skin.styles[kScrollAreaStyle];
    // The scroll area has no picture of its own; this only keeps its content one pixel off the
    // edge.
    area.padding.Set(1, 1, 1, 1);

    // Names as the skin's name table registers them.
    static const char* const kNames[kSkinStyleCount] = {
        "panel",       "pushbutton",     "checkbutton",    "caption",        "lineentry",
        "blockentry",  "frame",          "slidertrackh",   "sliderknobh",    "slidertrackv",
        "sliderknobv", "scrollbarh",     "scrollbarhknob", "scrollbarhleft", "scrollbarhright",
        "scrollbarv",  "scrollbarvknob", "scrollbarvup",   "scrollbarvdown", "scrollarea"};
    // These names are separate from the serialized field names: the style stored as
    // "m_ScrollTrackH" is called "scrollbarh". Both tables follow the SkinStyle order.
    for (int i = 0; i < kSkinStyleCount; i++)
        skin.styles[i].name = kNames[i];

    // The game's menu draws its invisible link buttons in this custom style:
    // no picture and no text in any state, so that only what the menu draws
    // over or under the button shows where it is (GameTexts.LinkStyleName).
    StyleData ghost;
    ghost.name = "Ghost";
    // Appended after the loops above, which cover only the built-in styles, so the custom style
    // keeps the managed defaults apart from its name.
    skin.customStyles.push_back(ghost);
}
} // namespace

const BuiltinSkinTextureRecipe* GetBuiltinSkinTextureRecipes(size_t& count)
{
    count = sizeof(kRecipes) / sizeof(kRecipes[0]);
    return kRecipes;
}

// The caller owns the returned texture. Null means that its pixel storage could not be set up.
Texture2D* MakeBuiltinSkinTexture(const BuiltinSkinTextureRecipe& recipe)
{
    Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
    texture->Reset();
    texture->SetName(recipe.name);
    if (!texture->InitTexture(recipe.width, recipe.height, kTexFormatARGB32, 0, 1))
    {
        delete texture;
        return nullptr;
    }
    const Panel panel = PanelOf(recipe.fileID);
    // Texture rows run bottom first, the image's top first.
    for (int y = 0; y < recipe.height; y++)
    {
        // The flip happens in the row argument: in an image 16 high, row 0 goes to texture row 15
        // and row 15 to row 0. Without it, gradients and title bands would come out upside down.
        for (int x = 0; x < recipe.width; x++)
            texture->SetPixel(0, x, recipe.height - 1 - y, PanelTexel(panel, x, y, recipe.width, recipe.height));
    }
    // Clamping keeps filtering at the border from blending in texels of the opposite edge, which
    // would show as stray lines around stretched panels.
    texture->GetSettings().m_WrapMode = kTexWrapClamp;
    return texture;
}

void MakeBuiltinSkinData(int fontFileID, BuiltinSkinData& skin)
{
    SkinBehaviourData behaviour;
    FillSkin(behaviour, fontFileID);

    // Runs the same Transfer methods as the writer below on the same object, which is what keeps
    // the tree and the bytes in step.
    GenerateTypeTreeForData(behaviour, "MonoBehaviour", skin.tree, kSerializedFileTypeTree);

    // The cache writes into this buffer from position 0, so anything left from an earlier call has
    // to go first.
    skin.data.clear();
    MemoryCacher cache(skin.data, 0);
    StreamedBinaryWrite<false> writer;
    CacheWrap& cursor = writer.Init(kReadWriteFromSerializedFile);
    cursor.InitWrite(cache, 0);
    writer.TransferWithTypeString(behaviour, "Base", "MonoBehaviour");
    // Finishes the write, so it has to come before anyone reads skin.data and while the cache is
    // still alive.
    cursor.End();
}
