using System;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // A style's native record, read from its internal field.
    static class Internal
    {
        public static IntPtr Record(GUIStyle style)
        {
            return (IntPtr)GUITestInternals.Get(style, "m_Ptr");
        }
    }

    // The clip stack's rows.
    static class ClipRows
    {
        static readonly Type T = typeof(GUIClip);

        public static void Begin(Event e, int type)
        {
            GUITestInternals.Call(T, "Begin", new[] { typeof(Event), typeof(int) }, new object[] { e, type });
        }

        public static void End(int type)
        {
            GUITestInternals.Call(T, "End", new[] { typeof(int) }, new object[] { type });
        }

        public static void EndThroughException()
        {
            GUITestInternals.Call(T, "EndThroughException", Type.EmptyTypes, new object[0]);
        }

        public static void Push(Event e, int type, Rect rect)
        {
            GUITestInternals.Call(
                T, "Push",
                new[] { typeof(Event), typeof(int), typeof(Rect), typeof(Vector2), typeof(Vector2), typeof(bool) },
                new object[] { e, type, rect, new Vector2(0, 0), new Vector2(0, 0), false });
        }

        public static void Pop(Event e, int type)
        {
            GUITestInternals.Call(T, "Pop", new[] { typeof(Event), typeof(int) }, new object[] { e, type });
        }

        public static void Reapply(Event e, int type)
        {
            GUITestInternals.Call(T, "Reapply", new[] { typeof(Event), typeof(int) }, new object[] { e, type });
        }

        public static Vector2 Clip(Vector2 point)
        {
            return (Vector2)GUITestInternals.Call(T, "Clip", new[] { typeof(Vector2) }, new object[] { point });
        }

        public static Vector2 Unclip(Vector2 point)
        {
            return (Vector2)GUITestInternals.Call(T, "Unclip", new[] { typeof(Vector2) }, new object[] { point });
        }

        public static Rect Clip(Rect rect)
        {
            return (Rect)GUITestInternals.Call(T, "Clip", new[] { typeof(Rect) }, new object[] { rect });
        }

        public static Rect Unclip(Rect rect)
        {
            return (Rect)GUITestInternals.Call(T, "Unclip", new[] { typeof(Rect) }, new object[] { rect });
        }

        public static Matrix4x4 GetMatrix()
        {
            return (Matrix4x4)GUITestInternals.Call(T, "GetMatrix", Type.EmptyTypes, new object[0]);
        }

        public static void SetMatrix(Event e, int type, Matrix4x4 matrix)
        {
            GUITestInternals.Call(T, "SetMatrix", new[] { typeof(Event), typeof(int), typeof(Matrix4x4) },
                                  new object[] { e, type, matrix });
        }

        public static Vector2 GetAbsoluteMousePosition()
        {
            return (Vector2)GUITestInternals.Call(T, "GetAbsoluteMousePosition", Type.EmptyTypes, new object[0]);
        }

        public static void SetAbsoluteMousePosition(Vector2 position)
        {
            GUITestInternals.Call(T, "SetAbsoluteMousePosition", new[] { typeof(Vector2) }, new object[] { position });
        }

        public static void SetGUIClipRect(Rect rect)
        {
            GUITestInternals.Call(T, "SetGUIClipRect", new[] { typeof(Rect) }, new object[] { rect });
        }
    }

    // A style's measuring rows, called with its record as the engine calls them.
    static class Measure
    {
        static readonly Type T = typeof(GUIStyle);

        public static Vector2 CalcSize(GUIStyle style, string text)
        {
            object[] arguments = { Internal.Record(style), text, null, null };
            GUITestInternals.Call(
                T, "Internal_CalcSize",
                new[] { typeof(IntPtr), typeof(string), typeof(Texture), typeof(Vector2).MakeByRefType() }, arguments);
            return (Vector2)arguments[3];
        }

        public static float CalcHeight(GUIStyle style, string text, float width)
        {
            return (float)GUITestInternals.Call(
                T, "Internal_CalcHeight", new[] { typeof(IntPtr), typeof(string), typeof(Texture), typeof(float) },
                new object[] { Internal.Record(style), text, null, width });
        }

        public static void CalcMinMaxWidth(GUIStyle style, string text, out float min, out float max)
        {
            object[] arguments = { Internal.Record(style), text, null, null, null };
            GUITestInternals.Call(T, "Internal_CalcMinMaxWidth",
                                  new[] { typeof(IntPtr), typeof(string), typeof(Texture),
                                          typeof(float).MakeByRefType(), typeof(float).MakeByRefType() },
                                  arguments);
            min = (float)arguments[3];
            max = (float)arguments[4];
        }

        public static Vector2 CursorPixelPosition(GUIStyle style, Rect rect, string text, int index)
        {
            object[] arguments = { Internal.Record(style), rect, text, null, index, null };
            GUITestInternals.Call(T, "Internal_GetCursorPixelPosition",
                                  new[] { typeof(IntPtr), typeof(Rect), typeof(string), typeof(Texture), typeof(int),
                                          typeof(Vector2).MakeByRefType() },
                                  arguments);
            return (Vector2)arguments[5];
        }

        public static int CursorStringIndex(GUIStyle style, Rect rect, string text, Vector2 point)
        {
            return (int)GUITestInternals.Call(T, "Internal_GetCursorStringIndex",
                                              new[] { typeof(IntPtr), typeof(Rect), typeof(string), typeof(Texture),
                                                      typeof(Vector2) },
                                              new object[] { Internal.Record(style), rect, text, null, point });
        }
    }

    // Steps of the GUI rows, driven from Tests/Export/GUIBindingsTests.cpp,
    // which checks the native side between them.
    public static class GUIProbes
    {
        const int kMouseDown = 0;

        static void CheckVector(float x, float y, Vector2 actual, string what)
        {
            Check.True(actual.x == x && actual.y == y, what + ": expected (" + x + ", " + y + "), got (" + actual.x +
                                                           ", " + actual.y + ")");
        }

        static void CheckRect(Rect expected, Rect actual, string what)
        {
            Check.True(expected.left == actual.left && expected.top == actual.top && expected.width == actual.width &&
                           expected.height == actual.height,
                       what + ": expected " + expected + ", got " + actual);
        }

        static Event MouseEvent(float x, float y)
        {
            Event e = new Event();
            GUITestInternals.Set(e, "m_MousePosition", new Vector2(x, y));
            return e;
        }

        static Vector2 MouseOf(Event e)
        {
            return (Vector2)GUITestInternals.Get(e, "m_MousePosition");
        }

        public static void CopyBufferRoundTrips()
        {
            string[] texts = {
                "plain", "", "Gr\u00FC\u00DFe \u2013 \u00BD \u20AC", "\u65E5\u672C\u8A9E\u306E\u30C6\u30AD\u30B9\u30C8",
                "pair \U0001F642 and more", "nul\0inside", new string('\u00E9', 300),
            };
            foreach (string text in texts)
            {
                GUIUtility.systemCopyBuffer = text;
                Check.Equal(text, GUIUtility.systemCopyBuffer, "round trip of a " + text.Length + "-unit text");
            }
            GUIUtility.systemCopyBuffer = null;
            Check.Equal("", GUIUtility.systemCopyBuffer, "null empties the buffer");
            // A broken pair cannot be UTF-8; the rest of the text survives.
            GUIUtility.systemCopyBuffer = "a\uD800b\uDC00";
            Check.Equal("a\uFFFDb\uFFFD", GUIUtility.systemCopyBuffer, "unpaired surrogates");
        }

        // Every field a style copies into its record, each state with its own
        // colour and none with a background but hover.
        public static GUIStyle StyleWithEveryField(Font font, Texture2D background)
        {
            GUIStyle style = new GUIStyle();
            GUIStyleState[] states = { style.normal, style.hover, style.active, style.focused, style.onNormal,
                                       style.onHover, style.onActive, style.onFocused };
            for (int i = 0; i < states.Length; i++)
                states[i].textColor = new Color(0.1F * (i + 1), 0.05F * i, 1.0F - 0.1F * i, 0.5F);
            style.hover.background = background;
            RectOffset[] offsets = { style.border, style.padding, style.margin, style.overflow };
            for (int i = 0; i < offsets.Length; i++)
            {
                offsets[i].left = 4 * i + 1;
                offsets[i].right = 4 * i + 2;
                offsets[i].top = 4 * i + 3;
                offsets[i].bottom = 4 * i + 4;
            }
            style.font = font;
            style.wordWrap = true;
            style.alignment = TextAnchor.MiddleRight;
            style.clipping = TextClipping.Overflow;
            style.contentOffset = new Vector2(1.5F, -2.5F);
            style.imagePosition = 2;
            style.fixedWidth = 30.0F;
            style.fixedHeight = 40.0F;
            return style;
        }

        public static void Reapply(GUIStyle style)
        {
            style.Apply();
        }

        public static GUIStyle NewStyle()
        {
            return new GUIStyle();
        }

        // Frees a style's record now, so that no finalizer queues it later.
        public static void Release(GUIStyle style)
        {
            GUITestInternals.CallOn(style, "Cleanup");
        }

        public static object LoadSkin(int mode)
        {
            return GUITestInternals.Call(typeof(GUIUtility), "Internal_LoadSkin", new[] { typeof(int), typeof(Type) },
                                         new object[] { mode, typeof(ScriptableObject) });
        }

        public static void SetDepth(int depth)
        {
            GUI.depth = depth;
            Check.Equal(depth, GUI.depth, "the depth reads back");
        }

        public static int GetDepth()
        {
            return GUI.depth;
        }

        public static void SetColorsAndDisable()
        {
            GUI.SetTintColor(new Color(0.25F, 0.5F, 0.75F, 1.0F));
            GUI.SetBackdropColor(new Color(1.0F, 0.0F, 0.0F, 0.5F));
            GUI.SetInkColor(new Color(0.0F, 1.0F, 0.0F, 0.25F));
            GUI.SetInputEnabled(false);
        }

        public static void ClipStackThroughTheRows()
        {
            Event e = MouseEvent(50, 60);
            ClipRows.Begin(e, kMouseDown);
            CheckVector(50, 60, ClipRows.GetAbsoluteMousePosition(), "absolute mouse position");
            CheckVector(50, 60, MouseOf(e), "the root keeps screen coordinates");
            Check.True(GUIClip.enabled, "the mouse is inside the root");

            ClipRows.Push(e, kMouseDown, new Rect(10, 20, 100, 50));
            CheckVector(40, 40, MouseOf(e), "the event follows into the area");
            Check.True(GUIClip.enabled, "the mouse is inside the area");
            CheckVector(40, 40, ClipRows.Clip(new Vector2(50, 60)), "Clip");
            CheckVector(50, 60, ClipRows.Unclip(new Vector2(40, 40)), "Unclip");
            CheckRect(new Rect(5, 5, 5, 6), ClipRows.Clip(new Rect(15, 25, 5, 6)), "ClipRect");
            CheckRect(new Rect(15, 25, 5, 6), ClipRows.Unclip(new Rect(5, 5, 5, 6)), "UnclipRect");

            // Nested beyond the area's right edge: empty, the mouse outside.
            ClipRows.Push(e, kMouseDown, new Rect(200, 0, 10, 10));
            Check.True(!GUIClip.enabled, "the mouse is outside the empty area");
            ClipRows.Pop(e, kMouseDown);
            Check.True(GUIClip.enabled, "back in the area");
            CheckVector(40, 40, MouseOf(e), "the event is local to the area again");

            Matrix4x4 scale = Matrix4x4.unitMatrix;
            scale.m00 = 2.0F;
            scale.m11 = 2.0F;
            ClipRows.SetMatrix(e, kMouseDown, scale);
            Check.True(ClipRows.GetMatrix().m00 == 2.0F && ClipRows.GetMatrix().m11 == 2.0F, "the matrix reads back");
            CheckVector(15, 10, ClipRows.Clip(new Vector2(50, 60)), "Clip undoes the matrix");
            // Unclip scales the local point, then adds the area's place.
            CheckVector(40, 40, ClipRows.Unclip(new Vector2(15, 10)), "Unclip applies the matrix");
            ClipRows.SetMatrix(e, kMouseDown, Matrix4x4.unitMatrix);

            ClipRows.SetAbsoluteMousePosition(new Vector2(70, 30));
            ClipRows.Reapply(e, kMouseDown);
            CheckVector(60, 10, MouseOf(e), "a new mouse position reaches the event on reapply");

            GUIClip.enabled = false;
            Check.True(!GUIClip.enabled, "enabled set");
            GUIClip.enabled = true;

            ClipRows.SetGUIClipRect(new Rect(4, 8, 16, 32));
            ClipRows.Pop(e, kMouseDown);
            ClipRows.End(kMouseDown);
        }

        public static void PushThenEndThroughException()
        {
            Event e = MouseEvent(5, 5);
            ClipRows.Begin(e, kMouseDown);
            ClipRows.Push(e, kMouseDown, new Rect(0, 0, 10, 10));
            ClipRows.EndThroughException();
        }

        // Pass steps, with the native side checked in between.
        public static Event BeginPass()
        {
            Event e = MouseEvent(3, 4);
            GUITestInternals.Call(typeof(GUIUtility), "BeginGUI",
                                  new[] { typeof(Event), typeof(int), typeof(int), typeof(int) },
                                  new object[] { e, 0, 1234, 0 });
            Check.True(Event.active == e, "the pass's event is the active event");
            Check.Equal(1234, GUIUtility.currentScriptID, "the running script");
            Check.Same(new Color(1, 1, 1, 1), GUI.GetTintColor(), "the tint is reset");
            Check.True(GUI.GetInputEnabled(), "input is enabled again");
            GUITestInternals.Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes, new object[0]);
            return e;
        }

        public static void EndPass()
        {
            GUITestInternals.Call(typeof(GUIUtility), "EndGUI", new[] { typeof(int), typeof(int) },
                                  new object[] { 0, 0 });
            Check.Raises(typeof(ArgumentException), () => {
                GUITestInternals.Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes, new object[0]);
            }, "outside a pass");
        }

        static bool EndFromException(Exception exception)
        {
            return (bool)GUITestInternals.Call(typeof(GUIUtility), "EndGUIFromException", new[] { typeof(Exception) },
                                               new object[] { exception });
        }

        // Aborted passes end without an error; other exceptions are the
        // script's and leave the pass open.
        public static void EndPassFromExceptions()
        {
            Check.True(!EndFromException(null), "no exception");
            Event e = BeginPass();
            ClipRows.Push(e, kMouseDown, new Rect(0, 0, 10, 10));
            Check.True(!EndFromException(new InvalidOperationException("script error")), "a script's own error");
            GUITestInternals.Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes, new object[0]);
            Check.True(EndFromException(new Exception("wrapped", new GUIPassAbort())), "a wrapped abort");
            Check.Raises(typeof(ArgumentException), () => {
                GUITestInternals.Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes, new object[0]);
            }, "the aborted pass is over");

            BeginPass();
            Check.Raises(typeof(GUIPassAbort), () => {
                GUITestInternals.Call(typeof(GUIUtility), "AbortGUIPass", Type.EmptyTypes, new object[0]);
            }, "AbortGUIPass");
            Check.True(EndFromException(new GUIPassAbort()), "an abort");
        }

        public static void MeasureThroughTheRows(Font font, float textWidth, float textHeight, float lineSpacing)
        {
            GUIStyle style = new GUIStyle();
            style.font = font;
            style.padding.left = 2;
            style.padding.right = 3;
            style.padding.top = 4;
            style.padding.bottom = 5;

            Vector2 empty = Measure.CalcSize(style, "");
            CheckVector(5.0F, lineSpacing + 9.0F, empty, "empty content: padding and one line");
            CheckVector(textWidth + 5.0F, textHeight + 9.0F, Measure.CalcSize(style, "ab"), "text and padding");
            Check.Same(textHeight + 9.0F, Measure.CalcHeight(style, "ab", 100.0F), "CalcHeight");
            float min, max;
            Measure.CalcMinMaxWidth(style, "ab", out min, out max);
            Check.Same(textWidth + 5.0F, min, "min width");
            Check.Same(textWidth + 5.0F, max, "max width");
            Check.Same((float)Math.Round(lineSpacing), style.lineHeight, "line height");

            style.fixedWidth = 40.0F;
            CheckVector(40.0F, textHeight + 9.0F, Measure.CalcSize(style, "ab"), "a fixed width, a free height");
            style.fixedHeight = 7.0F;
            Check.Same(7.0F, Measure.CalcHeight(style, "ab", 100.0F), "a fixed height");
            Release(style);
        }

        public static GUIStyle StyleForCursorQueries(Font font)
        {
            GUIStyle style = new GUIStyle();
            style.font = font;
            style.padding.left = 3;
            style.padding.top = 2;
            return style;
        }

        public static Vector2 CursorPixelPosition(GUIStyle style, int index)
        {
            return Measure.CursorPixelPosition(style, new Rect(10, 20, 200, 40), "ab ab", index);
        }

        public static int CursorStringIndex(GUIStyle style, Vector2 point)
        {
            return Measure.CursorStringIndex(style, new Rect(10, 20, 200, 40), "ab ab", point);
        }

        // Cleaned up by the script, then finalized: the record goes once.
        // After Cleanup every row raises NullReferenceException.
        public static void CleanupThenFinalize()
        {
            GUIStyle style = new GUIStyle();
            Check.True(Internal.Record(style) != IntPtr.Zero, "a new style has a record");
            GUITestInternals.CallOn(style, "Cleanup");
            Check.True(Internal.Record(style) == IntPtr.Zero, "Cleanup takes the record");
            GUITestInternals.CallOn(style, "Finalize");
            GUITestInternals.CallOn(style, "Cleanup");
            Check.NullReference(() => style.Apply(), "Apply after Cleanup");
            Check.NullReference(() => { float ignored = style.lineHeight; }, "lineHeight after Cleanup");
            Check.NullReference(() => Measure.CalcSize(style, "x"), "CalcSize after Cleanup");
            Check.NullReference(() => style.Draw(new Rect(0, 0, 1, 1), false, false, false, false), "Draw");
        }

        public static void CollectGarbage()
        {
            GC.Collect();
            GC.WaitForPendingFinalizers();
        }

        [MethodImpl(MethodImplOptions.NoInlining)]
        static WeakReference[] DropStyles(int cleanedUp, int left)
        {
            WeakReference[] references = new WeakReference[cleanedUp + left];
            for (int i = 0; i < references.Length; i++)
            {
                GUIStyle style = new GUIStyle();
                if (i < cleanedUp)
                    GUITestInternals.CallOn(style, "Cleanup");
                references[i] = new WeakReference(style);
            }
            return references;
        }

        // Styles the runtime's finalizer thread collects, some cleaned up
        // before: how many of each group it ran for.
        public static int[] FinalizerThreadFreesOnce(int cleanedUp, int left)
        {
            WeakReference[] references = DropStyles(cleanedUp, left);
            for (int round = 0; round < 3; round++)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
            int[] finalized = new int[2];
            for (int i = 0; i < references.Length; i++)
            {
                if (!references[i].IsAlive)
                    finalized[i < cleanedUp ? 0 : 1]++;
            }
            return finalized;
        }
    }

    // A script that draws a red box and a blue label through the style rows
    // in every repaint of its OnGUI.
    public class GUIBoxAndLabel : MonoBehaviour
    {
        public static Texture2D boxTexture;
        public static Font labelFont;
        public static int repaints;

        GUIStyle m_Box;
        GUIStyle m_Label;

        void OnGUI()
        {
            if ((int)GUITestInternals.Get(Event.active, "m_Type") != 7)
                return;
            repaints++;
            if (m_Box == null)
            {
                m_Box = new GUIStyle();
                m_Box.normal.background = boxTexture;
                // A style without a font measures with the built-in one,
                // which the test data does not have.
                m_Box.font = labelFont;
                m_Label = new GUIStyle();
                m_Label.font = labelFont;
                m_Label.normal.textColor = new Color(0, 0, 1, 1);
            }
            m_Box.Draw(new Rect(4, 4, 20, 12), false, false, false, false);
            GUITestInternals.Call(typeof(GUIStyle), "Internal_Draw",
                                  new[] { typeof(IntPtr), typeof(Rect), typeof(string), typeof(Texture), typeof(bool),
                                          typeof(bool), typeof(bool), typeof(bool) },
                                  new object[] { Internal.Record(m_Label), new Rect(30, 40, 30, 20), "aa", null, false,
                                                 false, false, false });
        }

        public static Component AddTo(string name)
        {
            return new GameObject(name).AddComponent("GUIBoxAndLabel");
        }
    }
}
