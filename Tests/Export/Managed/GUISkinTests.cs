using System;
using System.Collections;
using System.Collections.Generic;
using TorvuEngine;

namespace TorvuTests
{
    // The skin and content members these tests drive, reached by reflection
    // as a script cannot name them.
    static class SkinInternals
    {
        public static GUIContent Scratch(string text)
        {
            return (GUIContent)GUITestInternals.Call(typeof(GUIContent), "Scratch", new[] { typeof(string) }, text);
        }

        public static GUIContent Scratch(Texture image)
        {
            return (GUIContent)GUITestInternals.Call(typeof(GUIContent), "Scratch", new[] { typeof(Texture) }, image);
        }

        public static GUIContent Scratch(string text, Texture image)
        {
            return (GUIContent)GUITestInternals.Call(typeof(GUIContent), "Scratch",
                                                     new[] { typeof(string), typeof(Texture) }, text, image);
        }

        public static void Activate(GUISkin skin)
        {
            GUITestInternals.CallOn(skin, "Activate");
        }

        public static GUIStyle ErrorStyle()
        {
            return (GUIStyle)GUITestInternals.GetStatic(typeof(GUISkin), "s_ErrorStyle");
        }

        public static void BeginPass(Event e, int scriptID)
        {
            GUITestInternals.Call(typeof(GUIUtility), "BeginGUI",
                                  new[] { typeof(Event), typeof(int), typeof(int), typeof(int) }, e, 0, scriptID, 0);
        }

        public static void EndPass()
        {
            GUITestInternals.Call(typeof(GUIUtility), "EndGUI", new[] { typeof(int), typeof(int) }, 0, 0);
        }
    }

    // Skins, styles and contents, driven from Tests/Export/GUISkinTests.cpp,
    // which checks the native records and the log between the steps.
    public static class GUISkinProbes
    {
        // The twenty style fields in the order the name table registers them,
        // with their names.
        static readonly string[] kStyleFields = {
            "m_Panel", "m_PushButton", "m_CheckButton", "m_Caption", "m_Frame", "m_LineEntry", "m_BlockEntry",
            "m_SliderTrackH", "m_SliderKnobH", "m_SliderTrackV", "m_SliderKnobV", "m_ScrollTrackH", "m_ScrollKnobH",
            "m_ScrollLeftH", "m_ScrollRightH", "m_ScrollTrackV", "m_ScrollKnobV", "m_ScrollUpV", "m_ScrollDownV",
            "m_ScrollArea",
        };
        static readonly string[] kStyleNames = {
            "panel", "pushbutton", "checkbutton", "caption", "frame", "lineentry", "blockentry",
            "slidertrackh", "sliderknobh", "slidertrackv", "sliderknobv", "scrollbarh", "scrollbarhknob",
            "scrollbarhleft", "scrollbarhright", "scrollbarv", "scrollbarvknob", "scrollbarvup", "scrollbarvdown",
            "scrollarea",
        };

        static GUIStyle Named(string name)
        {
            GUIStyle style = new GUIStyle();
            style.name = name;
            return style;
        }

        // A skin filled as data fills one: every style field, and the
        // custom styles given.
        // The tests' skins go, and with them the native records of their
        // styles (queued by the styles' finalizers for the main thread).
        public static void DestroySkinsAndCollect()
        {
            foreach (TorvuEngine.Object skin in TorvuEngine.Object.FindObjectsOfType(typeof(GUISkin)))
                TorvuEngine.Object.DestroyImmediate(skin);
            // The GUI and the skin class remember the last skins they used.
            GUITestInternals.SetStatic(typeof(GUI), "s_Skin", null);
            GUITestInternals.SetStatic(typeof(GUISkin), "s_CurrentSkin", null);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        public static GUISkin FilledSkin(GUIStyle[] customStyles)
        {
            GUISkin skin = new GUISkin();
            Check.True(skin, "the skin's engine object was made");
            foreach (string field in kStyleFields)
                GUITestInternals.Set(skin, field, new GUIStyle());
            GUITestInternals.Set(skin, "m_CustomStyles", customStyles);
            return skin;
        }

        public static GUISkin NewSkin()
        {
            GUISkin skin = new GUISkin();
            Check.True(skin, "the skin's engine object was made");
            return skin;
        }

        public static void NewSkinHasDefaults()
        {
            GUISkin skin = NewSkin();
            GUIStyle[] custom = (GUIStyle[])GUITestInternals.Get(skin, "m_CustomStyles");
            Check.Equal(1, custom.Length, "one custom slot");
            Check.True(custom[0] == null, "the slot is empty");
            GUISettings settings = skin.settings;
            Check.True(settings != null, "settings");
            Check.True(settings.selectWordOnDoubleClick, "word on double click");
            Check.True(settings.selectLineOnTripleClick, "line on triple click");
            Check.Same(new Color(1, 1, 1, 1), settings.cursorColor, "cursor colour");
            Check.Same(new Color(0.5F, 0.5F, 1, 1), settings.selectionColor, "selection colour");
            Check.True(skin.font == null && skin.panel == null, "no font and no styles until data fills them");
            // Nothing to find, and no failure on the empty slot.
            Check.True(skin.LookUpStyle("panel") == null, "an unfilled skin has no panel");
            UnityObjectDestroy(skin);
        }

        static void UnityObjectDestroy(TorvuEngine.Object o)
        {
            TorvuEngine.Object.DestroyImmediate(o);
        }

        public static void StylesByLowerCaseName()
        {
            GUISkin skin = FilledSkin(new GUIStyle[0]);
            GUIStyle[] getters = {
                skin.panel, skin.pushButton, skin.checkButton, skin.caption, skin.frame, skin.lineEntry,
                skin.blockEntry, skin.sliderTrackH, skin.sliderKnobH, skin.sliderTrackV, skin.sliderKnobV,
                skin.scrollTrackH, skin.scrollKnobH, skin.scrollLeftH, skin.scrollRightH, skin.scrollTrackV,
                skin.scrollKnobV, skin.scrollUpV, skin.scrollDownV, skin.scrollArea,
            };
            for (int i = 0; i < kStyleFields.Length; i++)
            {
                GUIStyle field = (GUIStyle)GUITestInternals.Get(skin, kStyleFields[i]);
                Check.True(getters[i] == field, kStyleFields[i] + " has its getter");
                Check.True(skin.LookUpStyle(kStyleNames[i]) == field, kStyleNames[i] + " finds " + kStyleFields[i]);
                Check.Equal(kStyleNames[i], field.name, "the table names " + kStyleFields[i]);
                Check.True(skin.LookUpStyle(kStyleNames[i].ToUpper()) == field, "any capitalisation");
                Check.True(skin.StyleOrError(kStyleNames[i]) == field, "StyleOrError finds it too");
            }
            Check.True(skin.LookUpStyle("no such style") == null, "an unknown name");
            Check.True(skin.LookUpStyle(null) == null, "no name");
            Check.Equal("GUIStyle 'pushbutton'", skin.pushButton.ToString(), "the text form");

            int count = 0;
            IEnumerator styles = skin.EnumerateStyles();
            List<GUIStyle> seen = new List<GUIStyle>();
            while (styles.MoveNext())
            {
                if (!seen.Contains((GUIStyle)styles.Current))
                    seen.Add((GUIStyle)styles.Current);
                count++;
            }
            Check.Equal(20, count, "every style of the table once");
            Check.Equal(20, seen.Count, "twenty different styles");
            UnityObjectDestroy(skin);
        }

        public static void CustomStylesByAnyCapitalisation()
        {
            GUIStyle mine = Named("My Style");
            GUIStyle first = Named("twice");
            GUIStyle second = Named("TWICE");
            GUIStyle builtinName = Named("Panel");
            GUISkin skin = FilledSkin(new GUIStyle[] { mine, null, new GUIStyle(), first, second, builtinName });
            Check.True(skin.LookUpStyle("my style") == mine, "lower case");
            Check.True(skin.LookUpStyle("MY STYLE") == mine, "upper case");
            Check.True(skin.StyleOrError("mY sTyLe") == mine, "mixed case");
            Check.Equal("My Style", mine.name, "a custom style keeps its own name");
            Check.True(skin.LookUpStyle("twice") == second, "a later style of the same name replaces an earlier one");
            Check.True(skin.LookUpStyle("panel") == builtinName, "a custom style may replace a built-in one by name");

            // The table is built once: styles added later are not found.
            GUIStyle late = Named("late");
            GUITestInternals.Set(skin, "m_CustomStyles", new GUIStyle[] { mine, late });
            Check.True(skin.LookUpStyle("late") == null, "a style added after the first lookup");
            Check.True(skin.LookUpStyle("twice") == second, "the table is as it was built");
            UnityObjectDestroy(skin);
        }

        // Returns the error style; the native side checks its record and the log.
        public static GUIStyle UnknownNameGivesTheErrorStyle()
        {
            GUISkin skin = FilledSkin(new GUIStyle[0]);
            skin.name = "Probe Skin";
            GUIStyle style = skin.StyleOrError("Missing One");
            Check.True(style == SkinInternals.ErrorStyle(), "the error style");
            Check.True(style.expandHeight, "it stretches vertically");
            Check.Same(new Color(1, 0, 0, 1), style.normal.textColor, "its text is red");
            Check.True(skin.StyleOrError("missing two") == style, "the same style for every unknown name");
            UnityObjectDestroy(skin);
            return style;
        }

        public static void DestroyedSkinHasNoStyles()
        {
            GUISkin skin = FilledSkin(new GUIStyle[0]);
            UnityObjectDestroy(skin);
            Check.True(skin.LookUpStyle("panel") == null, "a destroyed skin finds nothing");
            Check.True(skin.StyleOrError("panel") == SkinInternals.ErrorStyle(), "and gives the error style");
        }

        // The skin with this font becomes the current skin; the native side
        // checks the default font.
        public static GUISkin ActivateHandsOverTheFont(Font font)
        {
            GUISkin skin = FilledSkin(new GUIStyle[0]);
            GUITestInternals.Set(skin, "m_Font", font);
            Check.True(skin.font == font, "the font getter");
            SkinInternals.Activate(skin);
            Check.True(GUITestInternals.GetStatic(typeof(GUISkin), "s_CurrentSkin") == (object)skin, "current skin");
            return skin;
        }

        public static void Destroy(TorvuEngine.Object o)
        {
            UnityObjectDestroy(o);
        }

        public static void CursorFlashSpeedSetting()
        {
            GUISettings settings = new GUISettings();
            float engine = (float)GUITestInternals.Call(typeof(GUISettings), "Internal_GetCursorFlashSpeed",
                                                        Type.EmptyTypes, new object[0]);
            Check.True(engine > 0.0F, "the engine has a blink period");
            Check.Same(engine, settings.cursorFlashSpeed, "a negative setting takes the engine's period");
            GUITestInternals.Set(settings, "m_CursorFlashSpeed", 0.0F);
            Check.Same(0.0F, settings.cursorFlashSpeed, "0 never blinks");
            GUITestInternals.Set(settings, "m_CursorFlashSpeed", 0.25F);
            Check.Same(0.25F, settings.cursorFlashSpeed, "the skin's own period");
        }

        // ------------------------------------------------------------------
        // Contents

        public static void ContentsStartEmpty(Texture texture)
        {
            GUIContent none = new GUIContent();
            Check.Equal("", none.text, "no text");
            Check.Equal("", none.tooltip, "no tooltip");
            Check.True(none.image == null, "no image");
            GUIContent text = new GUIContent("words");
            Check.Equal("words", text.text, "the text");
            Check.Equal("", text.tooltip, "with no tooltip");
            GUIContent image = new GUIContent(texture);
            Check.True(image.image == texture, "the image");
            Check.Equal("", image.text, "with an empty text");
            Check.True(GUIContent.blank == GUIContent.blank, "one blank content");
            Check.Equal("", GUIContent.blank.text, "blank has an empty text");
        }

        public static void ScratchContentsAreReused(Texture texture, Texture other)
        {
            GUIContent a = SkinInternals.Scratch("a");
            a.tooltip = "kept";
            GUIContent b = SkinInternals.Scratch("b");
            Check.True(a == b, "the text overload gives one shared content");
            Check.Equal("b", b.text, "its text is replaced");
            Check.True(b.image == null, "its image stays null");
            Check.Equal("kept", b.tooltip, "only the text is overwritten");

            GUIContent i = SkinInternals.Scratch(texture);
            Check.True(i != a, "the image overload has its own content");
            Check.True(SkinInternals.Scratch(other) == i, "and reuses it");
            Check.True(i.image == other, "its image is replaced");
            Check.Equal("", i.text, "its text is untouched");
            Check.Equal("b", a.text, "the text content is untouched by the image overload");

            GUIContent both = SkinInternals.Scratch("t", texture);
            Check.True(both != a && both != i, "the two-member overload has its own content");
            both.tooltip = "tip";
            GUIContent again = SkinInternals.Scratch("u", null);
            Check.True(again == both, "and reuses it");
            Check.Equal("u", again.text, "both members are overwritten: text");
            Check.True(again.image == null, "both members are overwritten: image");
            Check.Equal("tip", again.tooltip, "the tooltip is not");
            Check.True(i.image == other, "the image content is untouched by the others");
        }

        public static void ScratchArraysAreNewContents(Texture texture, Texture other)
        {
            GUIContent[] texts = (GUIContent[])GUITestInternals.Call(
                typeof(GUIContent), "ScratchArray", new[] { typeof(string[]) },
                new object[] { new string[] { "one", "two", "" } });
            Check.Equal(3, texts.Length, "one content per text");
            Check.Equal("one", texts[0].text, "first");
            Check.Equal("two", texts[1].text, "second");
            Check.Equal("", texts[2].text, "third");
            Check.True(texts[0] != texts[1] && texts[0] != SkinInternals.Scratch("x"), "new contents");

            GUIContent[] images = (GUIContent[])GUITestInternals.Call(
                typeof(GUIContent), "ScratchArray", new[] { typeof(Texture[]) },
                new object[] { new Texture[] { texture, other } });
            Check.Equal(2, images.Length, "one content per image");
            Check.True(images[0].image == texture && images[1].image == other, "in order");
            Check.Equal("", images[0].text, "without text");
        }

        public static void HintHashes()
        {
            Check.Equal(0, new GUIContent().HintHash(), "empty text");
            Check.Equal(0, new GUIContent((string)null).HintHash(), "no text");
            Check.Equal(0, new GUIContent("").HintHash(), "two text-less contents share the hint");
            string[] texts = { "OK", "Cancel", "a longer text with spaces", "\u00E9t\u00E9" };
            foreach (string text in texts)
                Check.Equal(unchecked(text.GetHashCode() * 37), new GUIContent(text).HintHash(), text);
            Check.True(new GUIContent("OK").HintHash() != new GUIContent("Cancel").HintHash(),
                       "different texts, different hints");
        }

        // ------------------------------------------------------------------
        // Offsets and states

        public static void OffsetArithmetic()
        {
            RectOffset offset = new RectOffset(1, 2, 3, 4);
            Check.Equal(3, offset.horizontalTotal, "left + right");
            Check.Equal(7, offset.verticalTotal, "top + bottom");
            Rect grown = offset.Add(new Rect(10, 20, 30, 40));
            Check.True(grown.left == 9 && grown.top == 17 && grown.width == 33 && grown.height == 47,
                       "Add grows the rect: " + grown);
            // An offset of no style changes alone.
            offset.left = -5;
            offset.bottom = 8;
            Check.Equal(-3, offset.horizontalTotal, "negative offsets");
            Check.Equal(11, offset.verticalTotal, "after a change");
            GUIStyleState state = new GUIStyleState();
            Check.Same(new Color(0, 0, 0, 1), state.textColor, "a state's text starts opaque black");
            state.textColor = new Color(1, 1, 1, 1);
            Check.Same(new Color(1, 1, 1, 1), state.textColor, "a state of no style changes alone");
        }

        // Every state's colour and background and every offset of a style
        // set one after the other through the parts' setters; the native
        // side checks that each reached the record.
        public static void RestyleThroughTheParts(GUIStyle style, Texture2D background)
        {
            GUIStyleState[] states = { style.normal, style.hover, style.active, style.focused, style.onNormal,
                                       style.onHover, style.onActive, style.onFocused };
            for (int i = 0; i < states.Length; i++)
            {
                states[i].textColor = new Color(0.125F * i, 0.5F, 1.0F - 0.125F * i, 1.0F);
                states[i].background = i % 2 == 0 ? background : null;
            }
            RectOffset[] offsets = { style.border, style.padding, style.margin, style.overflow };
            for (int i = 0; i < offsets.Length; i++)
            {
                offsets[i].left = 10 * i + 1;
                offsets[i].right = 10 * i + 2;
                offsets[i].top = 10 * i + 3;
                offsets[i].bottom = 10 * i + 4;
            }
            style.expandWidth = false;
            style.expandHeight = true;
            Check.True(!style.expandWidth && style.expandHeight, "the layout flags read back");
        }

        public static GUIStyle NewStyle()
        {
            return new GUIStyle();
        }

        public static GUIStyle Blank()
        {
            Check.True(GUIStyle.blank == GUIStyle.blank, "one blank style");
            return GUIStyle.blank;
        }

        // ------------------------------------------------------------------
        // The skin of the built-in resource file, as the engine loaded it.

        public static void LoadedSkinHasItsStyles(GUISkin skin, Texture2D button, Texture2D buttonHover,
                                                  Texture2D box, Font font)
        {
            Check.True(skin, "the skin is alive");
            Check.Equal("GameSkin", skin.name, "the skin's name");
            Check.True(skin.font == font, "the skin's font");
            Check.True(skin.pushButton != null, "a button style");
            Check.True(skin.pushButton.normal.background == button, "the button's image");
            Check.True(skin.pushButton.hover.background == buttonHover, "the hovered button's image");
            Check.True(skin.pushButton.focused.background == null, "no focused image");
            Check.True(skin.panel.normal.background == box, "the panel's image");
            Check.Equal(6, skin.pushButton.border.left, "the button's border");
            Check.Equal(4, skin.pushButton.margin.top, "the button's margin");
            Check.Equal(TextAnchor.MiddleCenter, skin.pushButton.alignment, "the button's alignment");
            Check.Equal(TextClipping.Clip, skin.pushButton.clipping, "clipping");
            Check.True(skin.caption.wordWrap, "captions wrap");
            Check.True(skin.caption.normal.background == null, "captions have no background");
            Check.True(skin.blockEntry.wordWrap && !skin.lineEntry.wordWrap, "only the text area wraps");
            Check.True(skin.sliderTrackV.expandHeight && !skin.sliderTrackV.expandWidth, "vertical tracks stretch");
            Check.True(skin.pushButton.expandWidth && !skin.pushButton.expandHeight, "buttons stretch sideways");
            Check.Same(-18.0F, skin.frame.contentOffset.y, "the window title's offset");
            Check.Same(12.0F, skin.sliderTrackH.fixedHeight, "the slider's height");
            Check.Same(new Color(1, 1, 1, 1), skin.settings.cursorColor, "settings");
            Check.Same(-1.0F, (float)GUITestInternals.Get(skin.settings, "m_CursorFlashSpeed"), "the engine's blink");
            GUIStyle[] custom = (GUIStyle[])GUITestInternals.Get(skin, "m_CustomStyles");
            Check.Equal(1, custom.Length, "one custom style");
            Check.Equal("Ghost", custom[0].name, "the game menu's invisible link button");
            Check.True(custom[0].normal.background == null && custom[0].active.background == null,
                       "the link buttons show no picture");
            Check.True(skin.LookUpStyle("ghost") == custom[0], "the custom style by name");

            // Every state, every offset and the layout flags are the style's
            // own objects again: changing one re-applies the style.
            GUIStyle pushButton = skin.pushButton;
            Check.True(GUITestInternals.Get(pushButton.hover, "m_Owner") == (object)pushButton, "the state's owner");
            Check.True(GUITestInternals.Get(pushButton.padding, "m_Owner") == (object)pushButton, "the offset's owner");

            string[] names = { "panel", "pushbutton", "checkbutton", "caption", "frame", "lineentry",
                               "blockentry", "scrollarea" };
            foreach (string name in names)
                Check.True(skin.LookUpStyle(name) != null, "the loaded skin has " + name);
            Check.True(skin.LookUpStyle("PushButton") == pushButton, "by name");
        }

        public static GUIStyle PushButtonOf(GUISkin skin)
        {
            return skin.pushButton;
        }

        public static GUIStyle PanelOf(GUISkin skin)
        {
            return skin.panel;
        }
    }

    // Draws with control IDs in a repaint and records what the pass saw;
    // the native test renders it headless and reads the pixels.
    public class GUISkinDrawScript : MonoBehaviour
    {
        public static GUISkin skin;
        public static Font font;
        public static Texture2D red;
        public static Texture2D green;
        public static Texture2D blue;
        public static Texture2D white;
        // 0: the control-ID rows; 1: the skin's button, normal and hovered.
        public static int scene;
        public static int repaints;
        public static string failure;
        public static string errorStyleName;

        GUIStyle m_Style;
        GUIStyle m_Entry;

        // Between passes, names are found in the skin made current last.
        public static void NamesOutsideAPass()
        {
            Check.True(GUIStyle.LookUpByName("pushbutton") == skin.pushButton, "a style by name outside a pass");
            GUIStyle converted = "Caption";
            Check.True(converted == skin.caption, "the conversion outside a pass");
        }

        static void SetMouse(float x, float y)
        {
            GUITestInternals.Set(Event.active, "m_MousePosition", new Vector2(x, y));
        }

        void OnGUI()
        {
            if ((int)GUITestInternals.Get(Event.active, "m_Type") != 7)
                return;
            repaints++;
            try
            {
                if (scene == 1)
                    DrawSkinButton();
                else
                    Draw();
            }
            catch (Exception e)
            {
                failure = e.ToString();
            }
        }

        void Draw()
        {
            if (m_Style == null)
            {
                m_Style = new GUIStyle();
                m_Style.font = font;
                m_Style.normal.background = red;
                m_Style.hover.background = green;
                m_Style.active.background = blue;
                m_Style.focused.background = white;
                m_Entry = new GUIStyle();
                m_Entry.font = font;
                m_Entry.padding.left = 2;
                m_Entry.padding.top = 2;
                m_Entry.normal.textColor = new Color(0, 1, 0, 1);
            }
            GUI.SetActiveSkin(skin);
            Check.True(GUI.GetActiveSkin() == skin, "the skin is active");
            Check.True(GUIStyle.LookUpByName("pushbutton") == skin.pushButton, "a style by name in a pass");
            GUIStyle converted = "PushButton";
            Check.True(converted == skin.pushButton, "the conversion from a name");
            errorStyleName = ((GUIStyle)"nothing here").name;

            GUIContent content = GUIContent.blank;
            int saveCapture = GUIUtility.captureControl;
            int saveFocus = GUIUtility.focusedControl;

            // Row 1 (y 4..12): the pointer over each control in turn.
            GUITestLog.ClearHotAndFocus();
            SetMouse(6, 6);
            GUIUtility.mouseUsed = false;
            m_Style.Draw(new Rect(4, 4, 8, 8), content, 101); // hovered: green
            Check.True(GUIUtility.mouseUsed, "hovering takes the mouse");
            GUIUtility.mouseUsed = false;
            m_Style.Draw(new Rect(16, 4, 8, 8), content, 102); // not under the pointer: red
            Check.True(!GUIUtility.mouseUsed, "a control the pointer is not over leaves the mouse");

            // Another control holds the mouse: no hover even under the pointer.
            GUIUtility.captureControl = 999;
            SetMouse(30, 6);
            m_Style.Draw(new Rect(28, 4, 8, 8), content, 103); // red
            // This control holds the mouse with the pointer over it: active.
            GUIUtility.captureControl = 104;
            SetMouse(42, 6);
            m_Style.Draw(new Rect(40, 4, 8, 8), content, 104); // blue
            // Holding the mouse with the pointer elsewhere: neither.
            GUIUtility.captureControl = 105;
            SetMouse(0, 60);
            m_Style.Draw(new Rect(52, 4, 8, 8), content, 105); // red

            // Row 2 (y 20..28): keyboard focus.
            GUIUtility.captureControl = 0;
            GUIUtility.focusedControl = 106;
            m_Style.Draw(new Rect(4, 20, 8, 8), content, 106); // white
            GUITestInternals.SetStatic(typeof(GUIStyle), "s_InFocusedWindow", false);
            m_Style.Draw(new Rect(16, 20, 8, 8), content, 106); // red: its window has no focus
            GUITestInternals.SetStatic(typeof(GUIStyle), "s_InFocusedWindow", true);
            // Hovered and focused: focus wins.
            SetMouse(30, 22);
            GUIUtility.focusedControl = 107;
            m_Style.Draw(new Rect(28, 20, 8, 8), content, 107); // white
            // Focus belongs to another control: hovered.
            SetMouse(42, 22);
            m_Style.Draw(new Rect(40, 20, 8, 8), content, 108); // green

            // Row 3 (y 36..52): a text control with its cursor, which never
            // blinks with a period of 0.
            GUIUtility.captureControl = 0;
            GUIUtility.focusedControl = 109;
            GUITestInternals.Set(skin.settings, "m_CursorFlashSpeed", 0.0F);
            GUITestInternals.Set(skin.settings, "m_CursorColor", new Color(1, 1, 0, 1));
            m_Entry.DrawWithTextSelection(new Rect(4, 36, 40, 16), new GUIContent(""), 109, 0, 0);

            GUIUtility.captureControl = saveCapture;
            GUIUtility.focusedControl = saveFocus;
        }

        void DrawSkinButton()
        {
            GUI.SetActiveSkin(skin);
            skin.pushButton.Draw(new Rect(10, 10, 40, 20), GUIContent.blank, false, false, false, false);
            skin.pushButton.Draw(new Rect(10, 36, 40, 20), GUIContent.blank, true, false, false, false);
        }

        public static Component AddTo(string name)
        {
            return new GameObject(name).AddComponent("GUISkinDrawScript");
        }
    }
}
