using System;
using TorvuEngine;
using Object = TorvuEngine.Object;

namespace TorvuTests
{
    // What the controls of GUI return, seen from a script's OnGUI
    // (GUIControlsScript) driven by native events through
    // MonoBehaviour::DoGUI and the GUI manager (Tests/Export/GUIControlsTests.cpp).
    // The scripts record their lines in GUITestLog.
    public static class GUIControlsProbe
    {
        // Every style of the scripts measures with this font (set by the
        // native test): the test data has no built-in one.
        public static Font font;

        public static GUIStyle NewStyle()
        {
            GUIStyle style = new GUIStyle();
            style.font = font;
            return style;
        }

        // Destroys PaintTexture's materials and their shaders.
        public static void DestroyBlitMaterials()
        {
            foreach (string name in new string[] { "s_BlendMaterial", "s_OpaqueMaterial" })
            {
                Material material = (Material)GUITestInternals.GetStatic(typeof(GUI), name);
                if (!material)
                    continue;
                Object.DestroyImmediate(material.shader, true);
                Object.DestroyImmediate(material, true);
            }
        }

        // Outside a pass every control but PaintTexture refuses to run;
        // PaintTexture draws nothing.
        public static void ControlsNeedAPass()
        {
            Rect rect = new Rect(0, 0, 10, 10);
            GUIStyle style = NewStyle();
            GUIContent content = new GUIContent("");
            const string message = "You can only call GUI functions from inside OnGUI.";
            Check.Raises(typeof(ArgumentException), message, () => GUI.ShowCaption(rect, content, style), "caption");
            Check.Raises(typeof(ArgumentException), message, () => GUI.ShowPanel(rect, content, style), "panel");
            Check.Raises(typeof(ArgumentException), message, () => GUI.PressButton(rect, content, style), "button");
            Check.Raises(typeof(ArgumentException), message, () => GUI.HoldButton(rect, content, style), "hold");
            Check.Raises(typeof(ArgumentException), message, () => GUI.FlipToggle(rect, true, content, style),
                         "toggle");
            Check.Raises(typeof(ArgumentException), message,
                         () => GUI.PickTab(rect, 0, new GUIContent[] { content }, style), "tab");
            Check.Raises(typeof(ArgumentException), message,
                         () => GUI.PickFromGrid(rect, 0, new GUIContent[] { content }, 1, style), "grid");
            // Even with no contents the grid asks for a pass first.
            Check.Raises(typeof(ArgumentException), message,
                         () => GUI.PickFromGrid(rect, 3, new GUIContent[0], 1, style), "empty grid");
            Check.Raises(typeof(ArgumentException), message, () => GUI.PressButton(rect, "skin"), "skin's button");
            GUI.PaintTexture(rect, GUITestSupport.SolidTexture(new Color(1, 1, 1, 1)));
        }
    }

    // A script whose OnGUI runs one kind of control (scene) over the same
    // rects in every event and records a line per event: the kind the script
    // saw, what the control returned, whether some control is hot, and
    // whether the changed flag is set.
    public class GUIControlsScript : MonoBehaviour
    {
        public const int kButton = 0;
        // Two buttons over the same rect.
        public const int kTwoButtons = 1;
        public const int kHoldButton = 2;
        public const int kToggle = 3;
        // Three segments over (10, 10, 90, 20).
        public const int kTab = 4;
        // Three cells, two to a row, over (10, 10, 60, 40); margin pixels
        // around each cell.
        public const int kGrid = 5;
        public const int kCaption = 6;
        public const int kPanel = 7;
        // A grid with no contents.
        public const int kEmptyGrid = 8;
        // A grid of three cells in no columns, then a texture that is null.
        public const int kNoColumnsGrid = 9;

        public int scene;
        public int margin;
        public bool value;
        public int selection;

        GUIStyle m_Style;

        void OnGUI()
        {
            if (m_Style == null)
                m_Style = GUIControlsProbe.NewStyle();
            m_Style.margin.left = margin;
            m_Style.margin.right = margin;
            m_Style.margin.top = margin;
            m_Style.margin.bottom = margin;

            Event e = Event.active;
            string line = e.kind + ": ";
            Rect rect = new Rect(10, 10, 40, 20);
            switch (scene)
            {
                case kButton:
                    line += "button " + GUI.PressButton(rect, "", m_Style);
                    break;
                case kTwoButtons:
                    line += "first " + GUI.PressButton(rect, "", m_Style);
                    line += " then " + e.kind;
                    line += " second " + GUI.PressButton(rect, "", m_Style);
                    break;
                case kHoldButton:
                    line += "hold " + GUI.HoldButton(rect, "", m_Style);
                    break;
                case kToggle:
                    value = GUI.FlipToggle(rect, value, "", m_Style);
                    line += "toggle " + value;
                    break;
                case kTab:
                    selection = GUI.PickTab(new Rect(10, 10, 90, 20), selection, new string[] { "", "", "" }, m_Style);
                    line += "tab " + selection;
                    break;
                case kGrid:
                    selection =
                        GUI.PickFromGrid(new Rect(10, 10, 60, 40), selection, new string[] { "", "", "" }, 2, m_Style);
                    line += "grid " + selection;
                    break;
                case kCaption:
                    GUI.ShowCaption(rect, "", m_Style);
                    line += "caption";
                    break;
                case kPanel:
                    GUI.ShowPanel(rect, "", m_Style);
                    line += "panel";
                    break;
                case kEmptyGrid:
                    selection = GUI.PickFromGrid(rect, selection, new string[0], 2, m_Style);
                    line += "empty grid " + selection;
                    break;
                case kNoColumnsGrid:
                    selection = GUI.PickFromGrid(rect, selection, new string[] { "", "", "" }, 0, m_Style);
                    GUI.PaintTexture(rect, null);
                    line += "no columns " + selection;
                    break;
            }
            line += GUIUtility.captureControl != 0 ? " hot" : " cold";
            if (GUI.GetChangedFlag())
                line += " changed";
            GUITestLog.Record(line);
        }
    }

    // A small menu of three buttons (4, 4), (4, 20), (4, 36), 40 x 12, in a
    // style of its own: red normally, green under the pointer, blue while
    // pressed. The texture page paints a striped 2:1 texture (blue, red,
    // green, white columns) cropped and fitted into squares, and a
    // half-transparent red one blended and opaque.
    public class GUIControlsMenu : MonoBehaviour
    {
        public static int page;
        // The last button clicked; -1 none.
        public static int clicked = -1;
        public static int repaints;

        static GUIStyle s_Button;
        static Texture2D s_Stripes;
        static Texture2D s_HalfRed;
        static GUISkin s_Skin;
        static GUIStyle s_Seg;
        static GUIStyle s_Plain;

        void OnGUI()
        {
            if (Event.active.kind == EventType.Repaint)
                repaints++;
            if (page == 0)
                Menu();
            else if (page == 1)
                Textures();
            else if (page == 2)
                Segments();
            else
                SkinSlots();
        }

        static void Menu()
        {
            if (s_Button == null)
            {
                s_Button = GUIControlsProbe.NewStyle();
                s_Button.normal.background = GUITestSupport.SolidTexture(new Color(1, 0, 0, 1));
                s_Button.hover.background = GUITestSupport.SolidTexture(new Color(0, 1, 0, 1));
                s_Button.active.background = GUITestSupport.SolidTexture(new Color(0, 0, 1, 1));
            }
            for (int i = 0; i < 3; i++)
            {
                if (GUI.PressButton(new Rect(4, 4 + 16 * i, 40, 12), "", s_Button))
                    clicked = i;
            }
        }

        static void Textures()
        {
            if (s_Stripes == null)
            {
                s_Stripes = new Texture2D(8, 4, TextureFormat.ARGB32, false);
                Color[] columns = { new Color(0, 0, 1, 1), new Color(1, 0, 0, 1), new Color(0, 1, 0, 1),
                                    new Color(1, 1, 1, 1) };
                Color[] pixels = new Color[32];
                for (int y = 0; y < 4; y++)
                    for (int x = 0; x < 8; x++)
                        pixels[y * 8 + x] = columns[x / 2];
                s_Stripes.SetPixels(pixels);
                s_Stripes.filterMode = FilterMode.Point;
                s_Stripes.Apply();
                s_HalfRed = GUITestSupport.SolidTexture(new Color(1, 0, 0, 0.5F));
            }
            GUI.PaintTexture(new Rect(4, 4, 16, 16), s_Stripes, ScaleMode.ScaleAndCrop);
            GUI.PaintTexture(new Rect(24, 4, 16, 16), s_Stripes, ScaleMode.ScaleToFit);
            GUI.PaintTexture(new Rect(44, 4, 16, 16), s_HalfRed);
            GUI.PaintTexture(new Rect(44, 24, 16, 16), s_HalfRed, ScaleMode.StretchToFill, false);
            GUI.PaintTexture(new Rect(4, 24, 32, 8), s_Stripes, ScaleMode.StretchToFill, true);
        }

        // Two rows of four segments over (4, 4) and (4, 20), 56 x 8, in a skin
        // of the script's own. "Seg" has all three variants: red first, green
        // middle (white when on), blue last; the third segment is selected.
        // "Plain" (yellow, cyan under the pointer) has only a red first
        // variant, and nothing is selected.
        static void Segments()
        {
            if (s_Skin == null)
            {
                s_Seg = Segment("Seg", new Color(1, 1, 0, 1), null);
                s_Plain = Segment("Plain", new Color(1, 1, 0, 1), null);
                s_Plain.hover.background = GUITestSupport.SolidTexture(new Color(0, 1, 1, 1));
                s_Skin = new GUISkin();
                // Made current, a skin's font becomes the default font.
                SetSkinField("m_Font", GUIControlsProbe.font);
                SetSkinField("m_CustomStyles",
                             new GUIStyle[] { Segment("SegLeft", new Color(1, 0, 0, 1), null),
                                              Segment("SegMid", new Color(0, 1, 0, 1), new Color(1, 1, 1, 1)),
                                              Segment("SegRight", new Color(0, 0, 1, 1), null),
                                              Segment("PlainLeft", new Color(1, 0, 0, 1), null) });
            }
            GUI.SetActiveSkin(s_Skin);
            string[] texts = { "", "", "", "" };
            GUI.PickTab(new Rect(4, 4, 56, 8), 2, texts, s_Seg);
            GUI.PickTab(new Rect(4, 20, 56, 8), -1, texts, s_Plain);
        }

        // The overloads without a style, in a skin whose panel is red, button
        // green, toggle blue and caption white: a panel, a button, a toggle, a
        // caption, a hold button, a grid and a segment row of one cell each,
        // 6 x 6 at (4 + 8 i, 4).
        static void SkinSlots()
        {
            if (s_Skin == null)
            {
                s_Skin = new GUISkin();
                SetSkinField("m_Font", GUIControlsProbe.font);
                SetSkinField("m_Panel", Segment("", new Color(1, 0, 0, 1), null));
                SetSkinField("m_PushButton", Segment("", new Color(0, 1, 0, 1), null));
                SetSkinField("m_CheckButton", Segment("", new Color(0, 0, 1, 1), null));
                SetSkinField("m_Caption", Segment("", new Color(1, 1, 1, 1), null));
            }
            GUI.SetActiveSkin(s_Skin);
            GUI.ShowPanel(Cell(0), "");
            GUI.PressButton(Cell(1), "");
            GUI.FlipToggle(Cell(2), false, "");
            GUI.ShowCaption(Cell(3), "");
            GUI.HoldButton(Cell(4), "");
            GUI.PickFromGrid(Cell(5), -1, new string[] { "" }, 1);
            GUI.PickTab(Cell(6), -1, new string[] { "" });
        }

        static Rect Cell(int i) { return new Rect(4 + 8 * i, 4, 6, 6); }

        static void SetSkinField(string name, object value)
        {
            GUITestInternals.Set(s_Skin, name, value);
        }

        static GUIStyle Segment(string name, Color normal, Color? on)
        {
            return GUITestSupport.SolidStyle(GUIControlsProbe.font, name, normal, on);
        }

        public static Component AddTo(string name) { return new GameObject(name).AddComponent("GUIControlsMenu"); }

        // Lets go of the textures and the style (they are made again).
        public static void Forget()
        {
            s_Button = null;
            s_Stripes = null;
            s_HalfRed = null;
            s_Skin = null;
            s_Seg = null;
            s_Plain = null;
            page = 0;
            clicked = -1;
            repaints = 0;
        }
    }
}
