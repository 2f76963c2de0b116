using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // The native side (registered by Tests/Export/GUIEditControlsTests.cpp):
    // one pass of a script's OnGUI through MonoBehaviour::DoGUI for a
    // synthetic event, without automatic layout.
    static class EditPasses
    {
        // True when the event ended used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool Send(TorvuEngine.Object script, int type, float x, float y, int character,
                                       int keyCode, int modifiers, int clickCount);
    }

    // What the native fixture hands the tests.
    public static class EditFixture
    {
        // Every style of the tests measures with it (the test data has no
        // built-in font); its glyphs: "abcdefghijklmnopqrstuvwxyz0123456789 *".
        public static Font font;
    }

    // A script whose OnGUI makes the test's skin active and runs what the
    // test gives it.
    public class EditControlsScript : MonoBehaviour
    {
        internal Action gui;
        internal GUISkin skin;
        internal Exception thrown;

        void OnGUI()
        {
            if ((object)skin != null)
                GUI.SetActiveSkin(skin);
            try
            {
                if (gui != null)
                    gui();
            }
            catch (Exception e)
            {
                thrown = e;
                throw;
            }
        }

        internal bool Send(int type, float x, float y)
        {
            return Send(type, x, y, 0, 0, 0, 1);
        }

        internal bool Send(int type, float x, float y, int character, int keyCode, int modifiers, int clickCount)
        {
            thrown = null;
            bool used = EditPasses.Send(this, type, x, y, character, keyCode, modifiers, clickCount);
            if (thrown != null)
                throw new ScriptCheckFailed("OnGUI raised " + thrown);
            return used;
        }

        // A key down of a typed character (key id the character, as the
        // input side sends letters).
        internal bool Type(char c)
        {
            return Send(EditTests.kKeyDown, 0, 0, c, c, 0, 0);
        }

        internal static EditControlsScript Make(GUISkin skin)
        {
            EditControlsScript script = (EditControlsScript)new GameObject("Edit").AddComponent("EditControlsScript");
            script.skin = skin;
            return script;
        }
    }

    // A control over a float run by a script, pass by pass: the value the
    // control returned, the changed flag after it and the hot control.
    sealed class ValueRun
    {
        public float value;
        public bool changed;
        public bool hot;
        public bool used;
        readonly EditControlsScript m_Script;

        public ValueRun(GUISkin skin, float value, Func<float, float> control)
        {
            this.value = value;
            m_Script = EditControlsScript.Make(skin);
            m_Script.gui = () => {
                this.value = control(this.value);
                changed = GUI.GetChangedFlag();
                hot = GUIUtility.captureControl != 0;
            };
        }

        public ValueRun Send(int type, float x, float y)
        {
            used = m_Script.Send(type, x, y);
            return this;
        }

        // The value after the event, and whether the event was used, the
        // changed flag set and some control left hot.
        public void Expect(float expected, bool expectUsed, bool expectChanged, bool expectHot, string what)
        {
            EditTests.Near(expected, value, what + ": value");
            Check.Equal(expectUsed, used, what + ": used");
            Check.Equal(expectChanged, changed, what + ": changed");
            Check.Equal(expectHot, hot, what + ": hot");
        }
    }

    // A text control run by a script, pass by pass: the text it returned,
    // the changed flag after it (the script sets it to `preset` before the
    // control) and whether the event ended used.
    sealed class TextRun
    {
        public string text;
        public bool changed;
        public bool preset;
        public bool used;
        readonly EditControlsScript m_Script;

        public TextRun(GUISkin skin, string text, Func<string, string> control)
        {
            this.text = text;
            m_Script = EditControlsScript.Make(skin);
            m_Script.gui = () => {
                GUI.SetChangedFlag(preset);
                this.text = control(this.text);
                changed = GUI.GetChangedFlag();
            };
        }

        public TextRun Send(int type, float x, float y)
        {
            used = m_Script.Send(type, x, y);
            return this;
        }

        public TextRun Click(float x, float y, int clickTally)
        {
            used = m_Script.Send(EditTests.kDown, x, y, 0, 0, 0, clickTally);
            return this;
        }

        public TextRun Key(char c, int keyCode, int modifiers)
        {
            used = m_Script.Send(EditTests.kKeyDown, 0, 0, c, keyCode, modifiers, 0);
            return this;
        }

        public TextRun Type(string typed)
        {
            foreach (char c in typed)
                used = m_Script.Type(c);
            return this;
        }

        // The editor of the field with keyboard focus.
        public TextEditor Editor
        {
            get
            {
                TextEditor editor =
                    GUIUtility.PeekStateObject(typeof(TextEditor), GUIUtility.focusedControl) as TextEditor;
                Check.True(editor != null, "the focused field has an editor");
                return editor;
            }
        }

        public void Expect(string expected, bool expectUsed, bool expectChanged, string what)
        {
            Check.Equal(expected, text, what + ": text");
            Check.Equal(expectUsed, used, what + ": used");
            Check.Equal(expectChanged, changed, what + ": changed");
        }
    }

    // Text fields, sliders and scrollbars of GUI driven through a script's
    // OnGUI (run by Tests/Export/GUIEditControlsTests.cpp).
    public static class EditTests
    {
        public const int kDown = 0;
        public const int kUp = 1;
        public const int kDrag = 3;
        public const int kKeyDown = 4;
        public const int kRepaint = 7;
        const int kFunctionKey = 64;
        const int kBackspace = 8;
        const int kTabKey = 9;
        const string kOutsidePass = "You can only call GUI functions from inside OnGUI.";

        // The twenty style slots of a skin.
        static readonly string[] kSkinSlots = {
            "m_Panel", "m_PushButton", "m_CheckButton", "m_Caption", "m_Frame", "m_LineEntry", "m_BlockEntry",
            "m_SliderTrackH", "m_SliderKnobH", "m_SliderTrackV", "m_SliderKnobV", "m_ScrollTrackH", "m_ScrollKnobH",
            "m_ScrollLeftH", "m_ScrollRightH", "m_ScrollTrackV", "m_ScrollKnobV", "m_ScrollUpV", "m_ScrollDownV",
            "m_ScrollArea",
        };

        internal static void Near(float expected, float actual, string what)
        {
            if (!(Math.Abs(expected - actual) <= 1e-4F))
                throw new ScriptCheckFailed(what + ": expected " + expected.ToString("R") + ", got " +
                                            actual.ToString("R"));
        }

        internal static GUIStyle Style()
        {
            GUIStyle style = new GUIStyle();
            style.font = EditFixture.font;
            return style;
        }

        static GUIStyle Named(string name)
        {
            GUIStyle style = Style();
            style.name = name;
            return style;
        }

        static GUIStyle FixedWidth(GUIStyle style, float width)
        {
            style.fixedWidth = width;
            return style;
        }

        static GUIStyle FixedHeight(GUIStyle style, float height)
        {
            style.fixedHeight = height;
            return style;
        }

        // A skin whose slots all hold plain styles in the test font, with
        // the custom styles given; its font is the test font.
        static GUISkin Skin(params GUIStyle[] custom)
        {
            GUISkin skin = new GUISkin();
            Check.True(skin, "the skin's engine object was made");
            foreach (string slot in kSkinSlots)
                GUITestInternals.Set(skin, slot, Style());
            GUITestInternals.Set(skin, "m_CustomStyles", custom);
            GUITestInternals.Set(skin, "m_Font", EditFixture.font);
            return skin;
        }

        static void Clear()
        {
            GUITestLog.ClearHotAndFocus();
        }

        // ---------------------------------------------------------------
        // Sliders

        struct SliderCase
        {
            public string name;
            public bool horizontal;
            public float start;
            public float end;
            public float value;
            // Slider padding (left/right for horizontal, top/bottom for
            // vertical) and the thumb's fixed height and padding.
            public int padLow;
            public int padHigh;
            public float thumbFixedHeight;
            public int thumbPadTop;
            public int thumbPadBottom;
            // Where the press lands (along the axis, from the rect's start),
            // the value after it and whether it set the changed flag.
            public float press;
            public float afterPress;
            public bool pressChanges;
            // How far the drag then goes, and the value after it.
            public float drag;
            public float afterDrag;

            public SliderCase(string name, bool horizontal, float start, float end, float value, float press,
                              float afterPress, bool pressChanges, float drag, float afterDrag)
            {
                this.name = name;
                this.horizontal = horizontal;
                this.start = start;
                this.end = end;
                this.value = value;
                padLow = 0;
                padHigh = 0;
                thumbFixedHeight = horizontal ? 0.0F : 20.0F;
                thumbPadTop = 0;
                thumbPadBottom = 0;
                this.press = press;
                this.afterPress = afterPress;
                this.pressChanges = pressChanges;
                this.drag = drag;
                this.afterDrag = afterDrag;
            }
        }

        // Horizontal: 112 pixels wide (1 pixel per unit over 0 .. 100 with
        // the 12-pixel thumb). Vertical: 120 pixels high with a 20-pixel
        // thumb, or 110 with a thumb of 10 pixels of padding.
        static SliderCase[] SliderCases()
        {
            List<SliderCase> cases = new List<SliderCase>();
            cases.Add(new SliderCase("press centres the thumb", true, 0, 100, 0, 56, 50, true, 10, 60));
            cases.Add(new SliderCase("reversed range", true, 100, 0, 100, 56, 50, true, 10, 40));
            cases.Add(new SliderCase("press on the thumb", true, 0, 100, 30, 36, 30, false, 5, 35));
            cases.Add(new SliderCase("drag clamps at the end", true, 0, 100, 0, 56, 50, true, 80, 100));
            cases.Add(new SliderCase("drag clamps at the start", true, 0, 100, 0, 56, 50, true, -80, 0));
            cases.Add(new SliderCase("reversed, on the thumb", true, 100, 0, 70, 35, 70, false, 5, 65));
            SliderCase padded = new SliderCase("padding moves the thumb", true, 0, 100, 0, 15, 0, false, 10, 10);
            padded.padLow = 10;
            padded.padHigh = 10;
            cases.Add(padded);
            SliderCase offThumb = new SliderCase("press in the padding", true, 0, 100, 0, 5, 0, true, 10, 9);
            offThumb.padLow = 10;
            offThumb.padHigh = 10;
            cases.Add(offThumb);
            cases.Add(new SliderCase("vertical", false, 0, 100, 0, 60, 50, true, 10, 60));
            cases.Add(new SliderCase("vertical on the thumb", false, 0, 100, 0, 15, 0, false, 10, 10));
            cases.Add(new SliderCase("vertical reversed", false, 100, 0, 100, 60, 50, true, 10, 40));
            SliderCase padThumb = new SliderCase("thumb extent from its padding", false, 0, 100, 0, 15, 10, true, 10,
                                                 20);
            padThumb.thumbFixedHeight = 0;
            padThumb.thumbPadTop = 4;
            padThumb.thumbPadBottom = 6;
            cases.Add(padThumb);
            SliderCase padTrack = new SliderCase("vertical padding", false, 0, 100, 0, 25, 0, false, 10, 10);
            padTrack.padLow = 20;
            padTrack.padHigh = 20;
            cases.Add(padTrack);
            return cases.ToArray();
        }

        public static void SliderPressAndDragFollowThePointer()
        {
            foreach (SliderCase c in SliderCases())
            {
                Clear();
                GUIStyle track = Style();
                GUIStyle thumb = Style();
                thumb.fixedHeight = c.thumbFixedHeight;
                thumb.padding.top = c.thumbPadTop;
                thumb.padding.bottom = c.thumbPadBottom;
                float length = c.horizontal ? 112 : (c.thumbFixedHeight != 0 ? 120 : 110);
                if (c.horizontal)
                {
                    track.padding.left = c.padLow;
                    track.padding.right = c.padHigh;
                }
                else
                {
                    track.padding.top = c.padLow;
                    track.padding.bottom = c.padHigh;
                }
                length += c.padLow + c.padHigh;
                // Placed away from the origin: the pointer counts from the rect.
                Rect rect = c.horizontal ? new Rect(30, 40, length, 20) : new Rect(30, 40, 20, length);
                SliderCase k = c;
                ValueRun run = new ValueRun(null, c.value, v => k.horizontal
                                                                    ? GUI.SlideHorizontal(rect, v, k.start, k.end,
                                                                                          track, thumb)
                                                                    : GUI.SlideVertical(rect, v, k.start, k.end,
                                                                                        track, thumb));
                float x = c.horizontal ? 30 + c.press : 40;
                float y = c.horizontal ? 50 : 40 + c.press;
                run.Send(kRepaint, x, y).Expect(c.value, false, false, false, c.name + ", repaint");
                run.Send(kDown, x, y).Expect(c.afterPress, true, c.pressChanges, true, c.name + ", press");
                float dx = c.horizontal ? c.drag : 0;
                float dy = c.horizontal ? 0 : c.drag;
                run.Send(kDrag, x + dx, y + dy).Expect(c.afterDrag, true, true, true, c.name + ", drag");
                run.Send(kUp, x + dx, y + dy).Expect(c.afterDrag, true, false, false, c.name + ", release");
                // The drag ended with the release.
                run.Send(kDrag, x, y).Expect(c.afterDrag, false, false, false, c.name + ", drag after release");
            }
            Clear();
        }

        public static void SliderIgnoresPressesOutsideOrWithAnEmptyRange()
        {
            Clear();
            GUIStyle track = Style();
            GUIStyle thumb = Style();
            Rect rect = new Rect(0, 0, 112, 20);
            ValueRun outside = new ValueRun(null, 20, v => GUI.SlideHorizontal(rect, v, 0, 100, track, thumb));
            outside.Send(kDown, 120, 10).Expect(20, false, false, false, "press right of the rect");
            outside.Send(kDown, 50, 20).Expect(20, false, false, false, "press on the bottom edge");
            // Without a press, drags and releases are not the slider's.
            outside.Send(kDrag, 50, 10).Expect(20, false, false, false, "drag without a press");
            outside.Send(kUp, 50, 10).Expect(20, false, false, false, "release without a press");

            foreach (bool horizontal in new[] { true, false })
            {
                Rect area = horizontal ? rect : new Rect(0, 0, 20, 112);
                ValueRun empty = new ValueRun(null, 7, v => horizontal
                                                                ? GUI.SlideHorizontal(area, v, 5, 5, track, thumb)
                                                                : GUI.SlideVertical(area, v, 5, 5, track, thumb));
                string what = horizontal ? "horizontal, start == end" : "vertical, start == end";
                empty.Send(kRepaint, 50, 10).Expect(5, false, false, false, what + ": repaint clamps");
                empty.Send(kDown, 3, 3).Expect(5, false, false, false, what + ": press on the thumb");
                empty.Send(kDown, 10, 60).Expect(5, false, false, false, what + ": press off the thumb");
                empty.Send(kDrag, 15, 80).Expect(5, false, false, false, what + ": drag");
            }
            Clear();
        }

        // A track exactly as long as the thumb has no pixels per unit: the
        // held thumb cannot move, but the press and the drag are still the
        // slider's and go no further.
        public static void ASliderAsLongAsItsThumbKeepsItsValue()
        {
            var cases = new[] {
                // 12 pixels wide, no padding: the thumb fills it.
                new { what = "horizontal, on the thumb", horizontal = true, padLow = 0, press = 6F,
                      pressChanges = false },
                // 4 pixels of padding before the thumb: a press there is off it.
                new { what = "horizontal, off the thumb", horizontal = true, padLow = 4, press = 2F,
                      pressChanges = true },
                // 20 pixels high with a thumb of fixed height 20.
                new { what = "vertical, on the thumb", horizontal = false, padLow = 0, press = 10F,
                      pressChanges = false },
                new { what = "vertical, off the thumb", horizontal = false, padLow = 4, press = 2F,
                      pressChanges = true },
            };
            foreach (var c in cases)
            {
                Clear();
                GUIStyle track = Style();
                GUIStyle thumb = Style();
                thumb.fixedHeight = 20;
                float length = (c.horizontal ? 12 : 20) + c.padLow;
                if (c.horizontal)
                    track.padding.left = c.padLow;
                else
                    track.padding.top = c.padLow;
                Rect rect = c.horizontal ? new Rect(30, 40, length, 20) : new Rect(30, 40, 20, length);
                bool horizontal = c.horizontal;
                ValueRun run = new ValueRun(null, 4,
                                            v => horizontal ? GUI.SlideHorizontal(rect, v, 0, 10, track, thumb)
                                                            : GUI.SlideVertical(rect, v, 0, 10, track, thumb));
                float x = c.horizontal ? 30 + c.press : 40;
                float y = c.horizontal ? 50 : 40 + c.press;
                run.Send(kDown, x, y).Expect(4, true, c.pressChanges, true, c.what + ": press");
                run.Send(kDrag, c.horizontal ? x + 30 : x, c.horizontal ? y : y + 30)
                    .Expect(4, true, true, true, c.what + ": drag");
                run.Send(kDrag, c.horizontal ? x - 30 : x, c.horizontal ? y : y - 30)
                    .Expect(4, true, true, true, c.what + ": drag back past the start");
                run.Send(kUp, x, y).Expect(4, true, false, false, c.what + ": release");
            }
            Clear();
        }

        // The value is clamped into the range in every event.
        public static void SliderClampsTheValueItIsGiven()
        {
            Clear();
            GUIStyle track = Style();
            GUIStyle thumb = Style();
            Rect rect = new Rect(0, 0, 112, 20);
            float[][] cases = {
                new float[] { 150, 0, 100, 100 }, new float[] { -3, 0, 100, 0 }, new float[] { 150, 100, 0, 100 },
                new float[] { -3, 100, 0, 0 },    new float[] { 42, 100, 0, 42 },
            };
            foreach (float[] c in cases)
            {
                float[] k = c;
                ValueRun run = new ValueRun(null, k[0], v => GUI.SlideHorizontal(rect, v, k[1], k[2], track, thumb));
                run.Send(kRepaint, 200, 200).Expect(k[3], false, false, false,
                                                     k[0] + " in " + k[1] + " .. " + k[2]);
            }
        }

        static int GUIHint(string name)
        {
            return (int)GUITestInternals.GetStatic(typeof(GUI), name);
        }

        // A slider or scrollbar whose skin slot for the track or the thumb is
        // empty returns the clamped value, takes no input and still takes
        // its control IDs: the controls after it keep theirs.
        public static void MissingStylesReturnTheClampedValueAndKeepTheIDs()
        {
            Clear();
            int sliderHint = GUIHint("s_SliderHint");
            int holdHint = GUIHint("s_HoldButtonHint");
            string[] kinds = { "horizontal slider", "vertical slider", "horizontal scrollbar", "vertical scrollbar" };
            string[][] slots = {
                new[] { "m_SliderTrackH", "m_SliderKnobH" },
                new[] { "m_SliderTrackV", "m_SliderKnobV" },
                new[] { "m_ScrollTrackH", "m_ScrollKnobH" },
                new[] { "m_ScrollTrackV", "m_ScrollKnobV" },
            };
            Rect rect = new Rect(0, 0, 120, 120);
            for (int kind = 0; kind < kinds.Length; kind++)
            {
                foreach (string slot in slots[kind])
                {
                    string what = kinds[kind] + " without " + slot;
                    GUISkin partial = Skin();
                    GUITestInternals.Set(partial, slot, null);
                    GUISkin full = Skin();
                    // The first pass makes the script's IDs: a control that
                    // took fewer of them there would take the IDs of the
                    // controls after it once its styles are back.
                    EditControlsScript script = EditControlsScript.Make(partial);
                    int k = kind;
                    float input = 250;
                    float value = 0;
                    int afterSlider = 0;
                    int afterHold = 0;
                    script.gui = () => {
                        switch (k)
                        {
                            case 0:
                                value = GUI.SlideHorizontal(rect, input, 0, 100);
                                break;
                            case 1:
                                value = GUI.SlideVertical(rect, input, 0, 100);
                                break;
                            case 2:
                                value = GUI.ScrollBarHorizontal(rect, input, 10, 0, 100);
                                break;
                            default:
                                value = GUI.ScrollBarVertical(rect, input, 10, 0, 100);
                                break;
                        }
                        afterSlider = GUIUtility.NextControlID(sliderHint, FocusType.Direct);
                        afterHold = GUIUtility.NextControlID(holdHint, FocusType.Direct);
                    };
                    script.Send(kRepaint, 5, 5);
                    Near(kind < 2 ? 100 : 90, value, what + ": clamped high");
                    int sliderID = afterSlider;
                    int holdID = afterHold;

                    script.skin = full;
                    script.Send(kRepaint, 5, 5);
                    Check.Equal(sliderID, afterSlider, what + ": the next slider's ID");
                    Check.Equal(holdID, afterHold, what + ": the next hold button's ID");

                    script.skin = partial;
                    input = -20;
                    Check.True(!script.Send(kDown, 60, 60), what + ": a press is not used");
                    Near(0, value, what + ": clamped low");
                    Check.Equal(0, GUIUtility.captureControl, what + ": nothing hot");
                }
            }
            Clear();
        }

        // ---------------------------------------------------------------
        // Scrollbars

        // A horizontal scrollbar style "bar" with its parts by name: 10-pixel
        // buttons, so that over (0, 0, 132, 16) the track is (10, 0, 112,
        // 16), 1 pixel per unit over 0 .. 100 with a visible size of 10 (a
        // 22-pixel thumb). The vertical "vbar" is the same turned, its thumb
        // 12 pixels high.
        static GUISkin ScrollSkin()
        {
            GUIStyle vknob = Named("vbarknob");
            vknob.fixedHeight = 12;
            return Skin(Named("bar"), Named("barknob"), FixedWidth(Named("barleft"), 10),
                        FixedWidth(Named("barright"), 10), Named("vbar"), vknob, FixedHeight(Named("vbarup"), 10),
                        FixedHeight(Named("vbardown"), 10));
        }

        static ValueRun HorizontalBar(GUISkin skin, float value, float start, float end)
        {
            Rect rect = new Rect(0, 0, 132, 16);
            return new ValueRun(skin, value,
                                v => GUI.ScrollBarHorizontal(rect, v, 10, start, end, skin.LookUpStyle("bar")));
        }

        static ValueRun VerticalBar(GUISkin skin, float value, float start, float end)
        {
            Rect rect = new Rect(0, 0, 16, 132);
            return new ValueRun(skin, value,
                                v => GUI.ScrollBarVertical(rect, v, 10, start, end, skin.LookUpStyle("vbar")));
        }

        // A press on the track off the thumb pages by 0.9 of the visible size
        // towards the pointer, without the changed flag; on the thumb it
        // starts a drag.
        public static void ScrollBarTrackPressPagesTowardsThePointer()
        {
            GUISkin skin = ScrollSkin();
            // start, end, value, press x (y for the vertical bar), value after.
            float[][] cases = {
                new float[] { 0, 100, 0, 80, 9 },    new float[] { 0, 100, 50, 30, 41 },
                new float[] { 0, 100, 85, 120, 90 }, new float[] { 0, 100, 5, 12, 0 },
                new float[] { 100, 0, 90, 80, 81 },  new float[] { 100, 0, 10, 112, 19 },
            };
            foreach (bool horizontal in new[] { true, false })
            {
                foreach (float[] c in cases)
                {
                    Clear();
                    string what = (horizontal ? "horizontal " : "vertical ") + c[0] + " .. " + c[1] + " at " + c[2] +
                                  ", press " + c[3];
                    ValueRun run = horizontal ? HorizontalBar(skin, c[2], c[0], c[1])
                                              : VerticalBar(skin, c[2], c[0], c[1]);
                    float x = horizontal ? c[3] : 8;
                    float y = horizontal ? 8 : c[3];
                    run.Send(kDown, x, y).Expect(c[4], true, false, true, what);
                    run.Send(kUp, x, y).Expect(c[4], true, false, false, what + ", release");
                }
            }

            // On the thumb: a drag follows the pointer and sets the flag.
            Clear();
            ValueRun drag = HorizontalBar(skin, 30, 0, 100);
            drag.Send(kDown, 45, 8).Expect(30, true, false, true, "press on the thumb");
            drag.Send(kDrag, 70, 8).Expect(55, true, true, true, "drag");
            drag.Send(kDrag, 200, 8).Expect(90, true, true, true, "drag past the end");
            drag.Send(kUp, 200, 8).Expect(90, true, false, false, "release");
            // A page press ends the drag state: a drag after it does nothing.
            drag.Send(kDown, 20, 8).Expect(81, true, false, true, "page back");
            drag.Send(kDrag, 60, 8).Expect(81, false, false, true, "drag after a page press");
            drag.Send(kUp, 60, 8);
            Clear();
        }

        // A visible size larger than the whole range (a scroll view that
        // always shows its bar over short contents) leaves nothing to scroll:
        // the value stays at the range's low end, never below it.
        public static void AScrollBarLargerThanItsRangeStaysAtTheLowEnd()
        {
            GUISkin skin = ScrollSkin();
            // start, end, value given.
            float[][] cases = {
                new float[] { 0, 5, 30 }, new float[] { 0, 5, -4 }, new float[] { 5, 0, 3 }, new float[] { 0, 5, 0 },
            };
            foreach (bool horizontal in new[] { true, false })
            {
                foreach (float[] c in cases)
                {
                    Clear();
                    string what = (horizontal ? "horizontal " : "vertical ") + c[0] + " .. " + c[1] + " at " + c[2];
                    ValueRun run = horizontal ? HorizontalBar(skin, c[2], c[0], c[1])
                                              : VerticalBar(skin, c[2], c[0], c[1]);
                    run.Send(kRepaint, 200, 200).Expect(0, false, false, false, what);
                    // The thumb fills the track: pressing and dragging it far
                    // along moves nothing.
                    float x = horizontal ? 60 : 8;
                    float y = horizontal ? 8 : 60;
                    run.Send(kDown, x, y);
                    Check.Equal(0.0F, run.value, what + ", press");
                    run.Send(kDrag, x + 50, y + 50);
                    Check.Equal(0.0F, run.value, what + ", drag");
                    run.Send(kUp, x + 50, y + 50);
                }
            }
            Clear();
        }

        // A held arrow steps once per repaint while the pointer is over it,
        // and once more on a release over it.
        public static void HoldingAnArrowStepsOncePerRepaint()
        {
            GUISkin skin = ScrollSkin();
            // start, end, value, arrow x (y), repaints, value after them,
            // release x (y), value after the release.
            float[][] cases = {
                new float[] { 0, 100, 0, 127, 5, 50, 127, 60 }, new float[] { 0, 100, 70, 127, 5, 90, 127, 90 },
                new float[] { 0, 100, 50, 5, 2, 30, 60, 30 },   new float[] { 100, 0, 50, 127, 1, 40, 127, 30 },
                new float[] { 100, 0, 50, 5, 3, 80, 5, 90 },
            };
            foreach (bool horizontal in new[] { true, false })
            {
                foreach (float[] c in cases)
                {
                    Clear();
                    string what = (horizontal ? "horizontal " : "vertical ") + c[0] + " .. " + c[1] + " at " + c[2] +
                                  ", arrow at " + c[3];
                    ValueRun run = horizontal ? HorizontalBar(skin, c[2], c[0], c[1])
                                              : VerticalBar(skin, c[2], c[0], c[1]);
                    float across = 8;
                    run.Send(kDown, horizontal ? c[3] : across, horizontal ? across : c[3])
                        .Expect(c[2], true, false, true, what + ": press");
                    for (int i = 0; i < (int)c[4]; i++)
                        run.Send(kRepaint, horizontal ? c[3] : across, horizontal ? across : c[3]);
                    Near(c[5], run.value, what + ": after the repaints");
                    Check.True(run.changed, what + ": a step sets the changed flag");
                    run.Send(kUp, horizontal ? c[6] : across, horizontal ? across : c[6])
                        .Expect(c[7], true, c[6] == c[3], false, what + ": release");
                    run.Send(kRepaint, horizontal ? c[3] : across, horizontal ? across : c[3])
                        .Expect(c[7], false, false, false, what + ": released");
                }
            }

            // A held arrow with the pointer moved off it does not step.
            Clear();
            ValueRun away = HorizontalBar(skin, 50, 0, 100);
            away.Send(kDown, 127, 8);
            away.Send(kRepaint, 60, 8).Expect(50, false, false, true, "held, pointer off the arrow");
            away.Send(kUp, 60, 8).Expect(50, true, false, false, "released off the arrow");
            Clear();
        }

        // A skin whose slider and scrollbar slots each have a size or padding
        // of their own, so that a control that took another slot would find
        // its track or thumb elsewhere or move at another rate.
        static GUISkin TellingSkin()
        {
            GUISkin skin = Skin();
            GUIStyle trackH = (GUIStyle)GUITestInternals.Get(skin, "m_SliderTrackH");
            trackH.padding.left = 10;
            trackH.padding.right = 10;
            // Would give a vertical thumb of 14.
            GUIStyle knobH = (GUIStyle)GUITestInternals.Get(skin, "m_SliderKnobH");
            knobH.padding.top = 7;
            knobH.padding.bottom = 7;
            GUIStyle trackV = (GUIStyle)GUITestInternals.Get(skin, "m_SliderTrackV");
            trackV.padding.top = 5;
            trackV.padding.bottom = 5;
            ((GUIStyle)GUITestInternals.Get(skin, "m_SliderKnobV")).fixedHeight = 20;
            GUIStyle barH = (GUIStyle)GUITestInternals.Get(skin, "m_ScrollTrackH");
            barH.padding.left = 4;
            barH.padding.right = 4;
            // Would give a vertical thumb of 30.
            ((GUIStyle)GUITestInternals.Get(skin, "m_ScrollKnobH")).fixedHeight = 30;
            ((GUIStyle)GUITestInternals.Get(skin, "m_ScrollLeftH")).fixedWidth = 10;
            ((GUIStyle)GUITestInternals.Get(skin, "m_ScrollRightH")).fixedWidth = 20;
            GUIStyle barV = (GUIStyle)GUITestInternals.Get(skin, "m_ScrollTrackV");
            barV.padding.top = 4;
            barV.padding.bottom = 4;
            ((GUIStyle)GUITestInternals.Get(skin, "m_ScrollKnobV")).fixedHeight = 12;
            ((GUIStyle)GUITestInternals.Get(skin, "m_ScrollUpV")).fixedHeight = 10;
            ((GUIStyle)GUITestInternals.Get(skin, "m_ScrollDownV")).fixedHeight = 14;
            return skin;
        }

        // The four controls over the skin's slots, each 1 pixel per unit
        // over 0 .. 100 with TellingSkin's styles.
        static ValueRun SkinSliderH(GUISkin skin, float value)
        {
            return new ValueRun(skin, value, v => GUI.SlideHorizontal(new Rect(0, 0, 132, 20), v, 0, 100));
        }

        static ValueRun SkinSliderV(GUISkin skin, float value)
        {
            return new ValueRun(skin, value, v => GUI.SlideVertical(new Rect(0, 0, 20, 130), v, 0, 100));
        }

        static ValueRun SkinBarH(GUISkin skin, float value)
        {
            return new ValueRun(skin, value, v => GUI.ScrollBarHorizontal(new Rect(0, 0, 150, 16), v, 10, 0, 100));
        }

        static ValueRun SkinBarV(GUISkin skin, float value)
        {
            return new ValueRun(skin, value, v => GUI.ScrollBarVertical(new Rect(0, 0, 16, 144), v, 10, 0, 100));
        }

        // The overloads without styles use the skin's slots.
        public static void SkinOverloadsUseTheSkinSlots()
        {
            GUISkin skin = TellingSkin();

            // The track's padding puts the thumb at 10 .. 22: a press at 15 is
            // on it.
            Clear();
            ValueRun sliderH = SkinSliderH(skin, 0);
            sliderH.Send(kDown, 15, 10).Expect(0, true, false, true, "horizontal slider: press on the thumb");
            sliderH.Send(kDrag, 25, 10).Expect(10, true, true, true, "horizontal slider: drag");
            sliderH.Send(kUp, 25, 10);

            // The track's padding and the thumb's fixed height make 1 pixel
            // per unit, the thumb at 5 .. 25.
            Clear();
            ValueRun sliderV = SkinSliderV(skin, 0);
            sliderV.Send(kDown, 10, 15).Expect(0, true, false, true, "vertical slider: press on the thumb");
            sliderV.Send(kDrag, 10, 25).Expect(10, true, true, true, "vertical slider: drag");
            sliderV.Send(kUp, 10, 25);
            sliderV.Send(kDown, 10, 60).Expect(50, true, true, true, "vertical slider: press below the thumb");
            sliderV.Send(kUp, 10, 60);

            // The arrows are the skin's 10 and 20-pixel buttons; the track
            // (10, 0, 120, 16) with its padding leaves 1 pixel per unit, the
            // thumb at 64 .. 86.
            Clear();
            ValueRun barH = SkinBarH(skin, 50);
            barH.Send(kDown, 5, 8);
            barH.Send(kUp, 5, 8).Expect(40, true, true, false, "horizontal scrollbar: left arrow");
            barH.Send(kDown, 135, 8);
            barH.Send(kUp, 135, 8).Expect(50, true, true, false, "horizontal scrollbar: right arrow");
            barH.Send(kDown, 70, 8).Expect(50, true, false, true, "horizontal scrollbar: press on the thumb");
            barH.Send(kDrag, 80, 8).Expect(60, true, true, true, "horizontal scrollbar: drag");
            barH.Send(kUp, 80, 8);
            barH.Send(kDown, 125, 8).Expect(69, true, false, true, "horizontal scrollbar: track right of the thumb");
            barH.Send(kUp, 125, 8);

            // The track is (0, 10, 16, 120); with its padding and the 12-pixel
            // thumb, 1 pixel per unit.
            Clear();
            ValueRun barV = SkinBarV(skin, 50);
            barV.Send(kDown, 8, 137);
            barV.Send(kUp, 8, 137).Expect(60, true, true, false, "vertical scrollbar: down arrow");
            barV.Send(kDown, 8, 5);
            barV.Send(kUp, 8, 5).Expect(50, true, true, false, "vertical scrollbar: up arrow");
            // The thumb at 64 .. 86.
            barV.Send(kDown, 8, 70).Expect(50, true, false, true, "vertical scrollbar: press on the thumb");
            barV.Send(kDrag, 8, 80).Expect(60, true, true, true, "vertical scrollbar: drag");
            barV.Send(kUp, 8, 80);
            barV.Send(kDown, 8, 100).Expect(69, true, false, true, "vertical scrollbar: track below the thumb");
            barV.Send(kUp, 8, 100);

            // A horizontal thumb's style shapes nothing the pointer finds, so
            // each track and thumb slot is also told by leaving it empty: only
            // the control that uses it has nothing to draw with and lets a
            // press on its thumb pass.
            string[] slots = { "m_SliderTrackH", "m_SliderKnobH", "m_SliderTrackV", "m_SliderKnobV",
                               "m_ScrollTrackH", "m_ScrollKnobH", "m_ScrollTrackV", "m_ScrollKnobV" };
            // Where each control's thumb lies, in the order of the slots.
            float[][] thumbs = { new float[] { 15, 10 }, new float[] { 10, 15 }, new float[] { 70, 8 },
                                 new float[] { 8, 70 } };
            for (int i = 0; i < slots.Length; i++)
            {
                GUISkin gap = TellingSkin();
                GUITestInternals.Set(gap, slots[i], null);
                ValueRun[] controls = { SkinSliderH(gap, 0), SkinSliderV(gap, 0), SkinBarH(gap, 50),
                                        SkinBarV(gap, 50) };
                for (int j = 0; j < controls.Length; j++)
                {
                    Clear();
                    bool emptied = j == i / 2;
                    controls[j].Send(kDown, thumbs[j][0], thumbs[j][1]);
                    Check.Equal(!emptied, controls[j].used, slots[i] + " empty: control " + j + " takes the press");
                    controls[j].Send(kUp, thumbs[j][0], thumbs[j][1]);
                }
            }
            Clear();
        }

        // Outside a pass every control raises the pass error.
        public static void ControlsNeedAPass()
        {
            Rect rect = new Rect(0, 0, 100, 20);
            GUIStyle style = Style();
            GUIContent content = new GUIContent("text");
            Action[] controls = {
                () => GUI.EditLine(rect, "a"),
                () => GUI.EditLine(rect, "a", 3),
                () => GUI.EditLine(rect, "a", style),
                () => GUI.EditLine(rect, "a", 3, style),
                () => GUI.EditLine(rect, content, 3, style),
                () => GUI.EditBlock(rect, "a"),
                () => GUI.EditBlock(rect, "a", 3),
                () => GUI.EditBlock(rect, "a", style),
                () => GUI.EditBlock(rect, "a", 3, style),
                () => GUI.EditSecret(rect, "a", '*'),
                () => GUI.EditSecret(rect, "a", '*', 3),
                () => GUI.EditSecret(rect, "a", '*', style),
                () => GUI.EditSecret(rect, "a", '*', 3, style),
                () => GUI.SlideHorizontal(rect, 1, 0, 10),
                () => GUI.SlideHorizontal(rect, 1, 0, 10, style, style),
                () => GUI.SlideHorizontal(rect, 1, 0, 10, null, null),
                () => GUI.SlideVertical(rect, 1, 0, 10),
                () => GUI.SlideVertical(rect, 1, 0, 10, style, style),
                () => GUI.ScrollBarHorizontal(rect, 1, 2, 0, 10),
                () => GUI.ScrollBarHorizontal(rect, 1, 2, 0, 10, style),
                () => GUI.ScrollBarVertical(rect, 1, 2, 0, 10),
                () => GUI.ScrollBarVertical(rect, 1, 2, 0, 10, style),
            };
            for (int i = 0; i < controls.Length; i++)
                Check.Raises(typeof(ArgumentException), kOutsidePass, controls[i], "control " + i);
        }

        // ---------------------------------------------------------------
        // Text fields

        // The fields are over (2, 10, 60, 20), inside the 64-pixel frame of
        // the native fixture; the test font's glyphs are 10 pixels apart.
        static readonly Rect kField = new Rect(2, 10, 60, 20);

        // Just right of the cursor position before character i.
        static float At(int i)
        {
            return kField.left + 10 * i + 2;
        }

        public static void TypingInsertsWhatTheFontCanShow()
        {
            Clear();
            GUIStyle style = Style();
            TextRun run = new TextRun(null, "", t => GUI.EditLine(kField, t, style));
            run.Type("a").Expect("", false, false, "a key before the field has focus");
            run.Click(63, 15, 1).Expect("", false, false, "a press outside");
            Check.Equal(0, GUIUtility.focusedControl, "a press outside takes no focus");
            run.Click(At(0), 15, 1).Expect("", true, false, "a press inside");
            Check.True(GUIUtility.focusedControl != 0, "the press gave the field focus");
            Check.True(GUIUtility.captureControl != 0, "and made it hot");
            run.Send(kUp, At(0), 15).Expect("", true, false, "the release");
            Check.Equal(0, GUIUtility.captureControl, "the release ends the press");

            run.Type("ab").Expect("ab", true, true, "typed characters");
            run.Type("~").Expect("ab", false, false, "a character without a glyph");
            run.Key('\0', 282, kFunctionKey).Expect("ab", false, false, "a key that types nothing");
            run.Send(kRepaint, 0, 0).Expect("ab", false, false, "a repaint");
            run.Key('\0', kBackspace, kFunctionKey).Expect("a", true, true, "a bound key");
            run.Type(" 9").Expect("a 9", true, true, "space and digit");

            // A press, a drag and the release select with the pointer.
            run.Click(At(0), 15, 1);
            run.Send(kDrag, At(2), 15).Expect("a 9", true, false, "a drag");
            TextEditor editor = run.Editor;
            Check.Equal(2, editor.m_CursorIndex, "the drag moved the cursor");
            Check.Equal(0, editor.m_SelectIndex, "the press placed the anchor");
            run.Send(kUp, At(2), 15);
            run.Type("z").Expect("z9", true, true, "typing replaces the selection");

            // Without focus the keys go elsewhere.
            GUIUtility.focusedControl = 0;
            run.Type("q").Expect("z9", false, false, "a key after the focus went");
            Clear();
        }

        // Every overload: the style it edits with, whether it is multi-line,
        // its maximum length.
        public static void EveryOverloadEditsWithItsStyleAndLength()
        {
            GUISkin skin = Skin();
            GUIStyle given = Style();
            Rect r = kField;
            object[][] cases = {
                new object[] { "EditLine", (Func<string, string>)(t => GUI.EditLine(r, t)), skin.lineEntry, false, "abcd" },
                new object[] { "EditLine max", (Func<string, string>)(t => GUI.EditLine(r, t, 3)), skin.lineEntry, false,
                               "abc" },
                new object[] { "EditLine style", (Func<string, string>)(t => GUI.EditLine(r, t, given)), given, false,
                               "abcd" },
                new object[] { "EditLine max style", (Func<string, string>)(t => GUI.EditLine(r, t, 3, given)), given,
                               false, "abc" },
                new object[] { "EditLine max 0", (Func<string, string>)(t => GUI.EditLine(r, t, 0, given)), given,
                               false, "" },
                new object[] { "EditBlock", (Func<string, string>)(t => GUI.EditBlock(r, t)), skin.blockEntry, true,
                               "abcd" },
                new object[] { "EditBlock max", (Func<string, string>)(t => GUI.EditBlock(r, t, 3)), skin.blockEntry,
                               true, "abc" },
                new object[] { "EditBlock style", (Func<string, string>)(t => GUI.EditBlock(r, t, given)), given, true,
                               "abcd" },
                new object[] { "EditBlock max style", (Func<string, string>)(t => GUI.EditBlock(r, t, 3, given)),
                               given, true, "abc" },
                new object[] { "EditSecret", (Func<string, string>)(t => GUI.EditSecret(r, t, '*')), skin.lineEntry,
                               false, "abcd" },
                new object[] { "EditSecret max", (Func<string, string>)(t => GUI.EditSecret(r, t, '*', 3)),
                               skin.lineEntry, false, "abc" },
                new object[] { "EditSecret style", (Func<string, string>)(t => GUI.EditSecret(r, t, '*', given)),
                               given, false, "abcd" },
                new object[] { "EditSecret max style",
                               (Func<string, string>)(t => GUI.EditSecret(r, t, '*', 3, given)), given, false, "abc" },
            };
            foreach (object[] c in cases)
            {
                Clear();
                string what = (string)c[0];
                TextRun run = new TextRun(skin, "", (Func<string, string>)c[1]);
                run.Click(At(0), 15, 1);
                TextEditor editor = run.Editor;
                Check.True(ReferenceEquals(c[2], editor.m_Style), what + ": the style");
                Check.Equal((bool)c[3], editor.m_Multiline, what + ": multi-line");
                run.Type("abc");
                run.Type("d").Expect((string)c[4], true, true, what + ": the fourth character");
            }
            Clear();
        }

        // Tabs never go in; a line feed only in a text area.
        public static void TabsNeverInsertAndLineFeedsOnlyInBlocks()
        {
            GUIStyle style = Style();
            // multi-line, character, key id, text after, whether the field
            // used the key (null: the tab navigation may take it).
            object[][] cases = {
                new object[] { false, '\t', kTabKey, "x", null },  new object[] { true, '\t', kTabKey, "x", null },
                new object[] { false, '\t', 0, "x", false },        new object[] { true, '\t', 0, "x", false },
                new object[] { false, '\0', kTabKey, "x", null },  new object[] { true, '\0', kTabKey, "x", null },
                new object[] { false, '\n', 13, "x", false },       new object[] { true, '\n', 13, "x\n", true },
                new object[] { true, '\n', 271, "x\n", true },     new object[] { false, '\n', 271, "x", false },
            };
            foreach (object[] c in cases)
            {
                Clear();
                bool multiline = (bool)c[0];
                char typed = (char)c[1];
                string what = (multiline ? "block" : "line") + ", character " + (int)typed + ", key " + c[2];
                TextRun run = new TextRun(null, "x", t => multiline ? GUI.EditBlock(kField, t, style)
                                                                    : GUI.EditLine(kField, t, style));
                run.Click(At(1) + 8, 15, 1);
                run.Key(typed, (int)c[2], 0);
                Check.Equal((string)c[3], run.text, what + ": text");
                Check.Equal(run.text != "x", run.changed, what + ": changed");
                if (c[4] != null)
                    Check.Equal((bool)c[4], run.used, what + ": used");
            }
            Clear();
        }

        // A password field shows and hit-tests mask characters but edits and
        // returns the real text.
        public static void SecretFieldDrawsMasksAndReturnsTheTypedText()
        {
            Clear();
            GUIStyle style = Style();
            TextRun run = new TextRun(null, "", t => GUI.EditSecret(kField, t, '*', style));
            run.Click(At(0), 15, 1);
            run.Type("ab").Expect("ab", true, true, "typed");
            Check.Equal("ab", run.Editor.m_Content.text, "a key edits the real text");
            run.Send(kRepaint, 0, 0).Expect("ab", false, false, "repaint returns the password");
            Check.Equal("**", run.Editor.m_Content.text, "a repaint draws masks");
            run.Click(At(1), 15, 1).Expect("ab", true, false, "a press returns the password");
            Check.Equal("**", run.Editor.m_Content.text, "a press hits the masks");
            Check.Equal(1, run.Editor.m_CursorIndex, "the press placed the cursor among the masks");
            run.Send(kUp, At(1), 15);
            run.Type("c").Expect("acb", true, true, "typing at the cursor");
            run.Key('\0', kBackspace, kFunctionKey).Expect("ab", true, true, "a bound key");
            Clear();
        }

        // The password field's changed flag is its own: an unchanged field
        // leaves the caller's flag as it was; a change sets it.
        public static void SecretFieldKeepsTheCallersChangedFlag()
        {
            GUIStyle style = Style();
            foreach (bool preset in new[] { false, true })
            {
                Clear();
                TextRun run = new TextRun(null, "pw", t => GUI.EditSecret(kField, t, '*', style));
                run.preset = preset;
                run.Send(kRepaint, 0, 0).Expect("pw", false, preset, "repaint, flag " + preset);
                run.Click(At(0), 15, 1).Expect("pw", true, preset, "press, flag " + preset);
                run.Type("~").Expect("pw", false, preset, "a character without a glyph, flag " + preset);
                run.Type("q").Expect("qpw", true, true, "typing, flag " + preset);
            }
            Clear();
        }

        // A double click selects the run at the cursor and a triple click the
        // paragraph, each only when the skin's settings say so.
        public static void ClicksSelectRunsAndParagraphsOnlyWhenTheSkinSaysSo()
        {
            // click tally, word setting, line setting, cursor, anchor.
            object[][] cases = {
                new object[] { 1, true, true, 2, 2 },  new object[] { 2, true, false, 5, 0 },
                new object[] { 2, false, true, 2, 2 }, new object[] { 3, false, true, 6, 0 },
                new object[] { 3, true, false, 2, 2 }, new object[] { 4, true, true, 2, 2 },
            };
            foreach (object[] c in cases)
            {
                Clear();
                GUISkin skin = Skin();
                GUITestInternals.Set(skin.settings, "m_SelectWordOnDoubleClick", (bool)c[1]);
                GUITestInternals.Set(skin.settings, "m_SelectLineOnTripleClick", (bool)c[2]);
                string what = "tally " + c[0] + ", word " + c[1] + ", line " + c[2];
                TextRun run = new TextRun(skin, "hello\nworld", t => GUI.EditBlock(kField, t));
                run.Click(At(2), 15, (int)c[0]).Expect("hello\nworld", true, false, what);
                Check.Equal((int)c[3], run.Editor.m_CursorIndex, what + ": cursor");
                Check.Equal((int)c[4], run.Editor.m_SelectIndex, what + ": anchor");
            }
            Clear();
        }

        // The content overload edits a copy: the caller's content keeps its
        // text.
        public static void TheContentOverloadLeavesTheCallersContent()
        {
            Clear();
            GUIStyle style = Style();
            GUIContent content = new GUIContent("ab");
            TextRun run = new TextRun(null, "", t => GUI.EditLine(kField, content, -1, style));
            run.Click(At(3), 15, 1);
            run.Type("c").Expect("abc", true, true, "typed");
            Check.Equal("ab", content.text, "the caller's content");
            Clear();
        }

        // In a group, a release outside the group's area (where pointer
        // releases read as ignored) still ends the field's press.
        public static void AReleaseOutsideTheGroupEndsTheFieldsPress()
        {
            Clear();
            GUIStyle style = Style();
            TextRun run = new TextRun(null, "ab", t => {
                GUI.OpenGroup(new Rect(0, 0, 64, 40), style);
                string edited = GUI.EditLine(kField, t, style);
                GUI.CloseGroup();
                return edited;
            });
            run.Click(At(1), 15, 1).Expect("ab", true, false, "a press in the group");
            Check.True(GUIUtility.captureControl != 0, "the press made the field hot");
            run.Send(kDrag, 50, 50).Expect("ab", true, false, "a drag out of the group");
            run.Send(kUp, 50, 50).Expect("ab", true, false, "the release out of the group");
            Check.Equal(0, GUIUtility.captureControl, "the release ended the press");
            Clear();
        }

        // A style without a font types with the skin's: a character goes in
        // when the skin's font has a glyph for it.
        public static void AStyleWithoutAFontTypesWithTheSkinsFont()
        {
            Clear();
            GUIStyle fontless = new GUIStyle();
            TextRun run = new TextRun(Skin(), "", t => GUI.EditLine(kField, t, fontless));
            run.Click(At(0), 15, 1);
            run.Type("k").Expect("k", true, true, "a character of the skin's font");
            run.Type("~").Expect("k", false, false, "a character the skin's font lacks");
            Clear();
        }
    }
}
