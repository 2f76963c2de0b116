using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // The native side (registered by Tests/Export/GUILayoutTests.cpp): one GUI
    // pass of a script through MonoBehaviour::DoGUI.
    static class LayoutPasses
    {
        // A synthetic event of this type; with automatic layout, ending the
        // layout and the windows, as the GUI manager calls a script.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RunPass(TorvuEngine.Object script, int type);
    }

    // The engine's layout types are internal: they are reached by reflection.
    static class Engine
    {
        public static readonly Type NodeType = GUITestInternals.EngineType("LayoutNode");
        public static readonly Type GroupType = GUITestInternals.EngineType("GUILayoutGroup");
        public static readonly Type OptionKind = GUITestInternals.Nested(typeof(GUILayoutOption), "Type");
        public static readonly Type WindowType = GUITestInternals.Nested(typeof(GUI), "_Window");

        public static GUILayoutOption Option(int kind, object value)
        {
            return (GUILayoutOption)GUITestInternals.Make(typeof(GUILayoutOption), Enum.ToObject(OptionKind, kind),
                                                          value);
        }

        // Runs the action with the active event of this type, restoring the
        // one before.
        public static void WithEvent(EventType type, Action action)
        {
            Event saved = Event.active;
            Event e = new Event();
            e.kind = type;
            Event.active = e;
            try
            {
                action();
            }
            finally
            {
                Event.active = saved;
            }
        }
    }

    // A layout node or group of the engine.
    sealed class N
    {
        public readonly object o;

        public N(object instance)
        {
            o = instance;
        }

        public static N Node(float minWidth, float maxWidth, float minHeight, float maxHeight, GUIStyle style = null)
        {
            return new N(GUITestInternals.Make(Engine.NodeType, minWidth, maxWidth, minHeight, maxHeight, style));
        }

        // A node of fixed size that does not stretch.
        public static N Fixed(float width, float height, GUIStyle style = null)
        {
            return Node(width, width, height, height, style != null ? style : Styles.Plain());
        }

        public static N Group(bool vertical, GUIStyle style = null, params N[] entries)
        {
            N group = new N(GUITestInternals.Make(Engine.GroupType));
            group.Set("m_IsVertical", vertical);
            if (style != null)
                group.Call("AdoptStyle", style);
            foreach (N entry in entries)
                group.Add(entry);
            return group;
        }

        public static N Row(params N[] entries)
        {
            return Group(false, null, entries);
        }

        public static N Column(params N[] entries)
        {
            return Group(true, null, entries);
        }

        public object Get(string name) { return GUITestInternals.Get(o, name); }
        public void Set(string name, object value) { GUITestInternals.Set(o, name, value); }
        public object Call(string name, params object[] arguments)
        {
            return GUITestInternals.CallOn(o, name, arguments);
        }

        public N Add(N entry)
        {
            Call("Add", entry.o);
            return this;
        }

        public Rect rect { get { return (Rect)Get("m_Rect"); } }
        public float minWidth { get { return (float)Get("m_MinWidth"); } }
        public float maxWidth { get { return (float)Get("m_MaxWidth"); } }
        public float minHeight { get { return (float)Get("m_MinHeight"); } }
        public float maxHeight { get { return (float)Get("m_MaxHeight"); } }
        public int stretchWidth
        {
            get { return (int)Get("m_StretchWidth"); }
            set { Set("m_StretchWidth", value); }
        }
        public int stretchHeight
        {
            get { return (int)Get("m_StretchHeight"); }
            set { Set("m_StretchHeight", value); }
        }
        public RectOffset margin { get { return (RectOffset)Get("margin"); } }

        public void MeasureWidth() { Call("MeasureWidth"); }
        public void MeasureHeight() { Call("MeasureHeight"); }
        public void PlaceX(float x, float width) { Call("PlaceX", x, width); }
        public void PlaceY(float y, float height) { Call("PlaceY", y, height); }
        public void AdoptOptions(params GUILayoutOption[] options) { Call("AdoptOptions", new object[] { options }); }

        // Measured and placed in this rect, widths first.
        public void Lay(float x, float y, float width, float height)
        {
            MeasureWidth();
            PlaceX(x, width);
            MeasureHeight();
            PlaceY(y, height);
        }

        public override string ToString() { return o.ToString(); }
    }

    static class Styles
    {
        // A style that does not stretch, with these margins.
        public static GUIStyle Plain(int left = 0, int right = 0, int top = 0, int bottom = 0)
        {
            GUIStyle style = new GUIStyle();
            style.expandWidth = false;
            style.expandHeight = false;
            style.margin.left = left;
            style.margin.right = right;
            style.margin.top = top;
            style.margin.bottom = bottom;
            return style;
        }

        public static GUIStyle Padded(int left, int right, int top, int bottom)
        {
            GUIStyle style = Plain();
            style.padding.left = left;
            style.padding.right = right;
            style.padding.top = top;
            style.padding.bottom = bottom;
            return style;
        }

        public static GUIStyle Stretching(bool width, bool height)
        {
            GUIStyle style = Plain();
            style.expandWidth = width;
            style.expandHeight = height;
            return style;
        }
    }

    // A script whose OnGUI runs a small layout front-end of the test's: in the
    // layout pass controls and groups are added to the group on top of the
    // layout's stack; in the other passes the placed rects are read back.
    public class LayoutScript : MonoBehaviour
    {
        internal Action gui;
        internal List<Rect> rects = new List<Rect>();
        internal Exception thrown;

        void OnGUI()
        {
            rects = new List<Rect>();
            thrown = null;
            try
            {
                if (gui != null)
                    gui();
            }
            catch (ArgumentException e)
            {
                thrown = e;
            }
        }

        static bool Laying
        {
            get { return Event.active.kind == EventType.Layout; }
        }

        internal void Control(float width, float height)
        {
            object group = LayoutScriptStack.Top();
            if (Laying)
            {
                GUITestInternals.CallOn(group, "Add", N.Fixed(width, height).o);
                return;
            }
            rects.Add((Rect)GUITestInternals.Get(GUITestInternals.CallOn(group, "GetNext"), "m_Rect"));
        }

        internal void BeginGroup(bool vertical)
        {
            object parent = LayoutScriptStack.Top();
            object group;
            if (Laying)
            {
                group = N.Group(vertical).o;
                GUITestInternals.CallOn(parent, "Add", group);
            }
            else
            {
                group = GUITestInternals.CallOn(parent, "GetNextGroup");
                GUITestInternals.CallOn(group, "ResetCursor");
                rects.Add((Rect)GUITestInternals.Get(group, "m_Rect"));
            }
            LayoutScriptStack.Push(group);
        }

        internal void EndGroup()
        {
            LayoutScriptStack.Pop();
        }

        internal void Run(int type)
        {
            LayoutPasses.RunPass(this, type);
        }

        internal static LayoutScript Make(string name)
        {
            return (LayoutScript)new GameObject(name).AddComponent("LayoutScript");
        }
    }

    // The layout's group stack of the selected owner.
    static class LayoutScriptStack
    {
        static object Stack()
        {
            return GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_GroupStack");
        }

        public static object Top() { return GUITestInternals.CallOn(Stack(), "Peek"); }
        public static void Push(object group) { GUITestInternals.CallOn(Stack(), "Push", group); }
        public static void Pop() { GUITestInternals.CallOn(Stack(), "Pop"); }
    }

    // The automatic layout: nodes, groups, options and the passes (run by
    // Tests/Export/GUILayoutTests.cpp).
    public static class GUILayoutTests
    {
        const int kPointerDown = 0;
        const int kRepaint = 7;
        const int kLayout = 8;

        static int s_LastOwner = 6610000;

        static void SameRect(Rect expected, Rect actual, string what)
        {
            Check.True(expected.left == actual.left && expected.top == actual.top && expected.width == actual.width &&
                           expected.height == actual.height,
                       what + ": expected " + Show(expected) + ", got " + Show(actual));
        }

        static string Show(Rect r)
        {
            return "(" + r.left.ToString("R") + ", " + r.top.ToString("R") + ", " + r.width.ToString("R") + ", " +
                   r.height.ToString("R") + ")";
        }

        static void SameRects(Rect[] expected, List<Rect> actual, string what)
        {
            Check.Equal(expected.Length, actual.Count, what + ": rect count");
            for (int i = 0; i < expected.Length; i++)
                SameRect(expected[i], actual[i], what + ": rect " + i);
        }

        public static void OptionKindsAndTheirValues()
        {
            string[] names = { "ExactWidth", "ExactHeight", "LeastWidth", "MostWidth", "LeastHeight", "MostHeight",
                               "GrowWidth", "GrowHeight" };
            for (int i = 0; i < names.Length; i++)
                Check.Equal(i, Convert.ToInt32(Enum.Parse(Engine.OptionKind, names[i])), names[i]);
            Check.Equal(13, Convert.ToInt32(Enum.Parse(Engine.OptionKind, "Spacing")), "Spacing");
            Check.Equal(typeof(int), Enum.GetUnderlyingType(Engine.OptionKind), "an int enumeration");

            GUILayoutOption width = GUILayout.ExactWidth(120.0F);
            Check.Equal(0, Convert.ToInt32(GUITestInternals.Get(width, "m_Type")), "ExactWidth's kind");
            Check.Equal(120.0F, GUITestInternals.Get(width, "m_Value"), "ExactWidth's boxed float");
            GUILayoutOption height = GUILayout.ExactHeight(33.5F);
            Check.Equal(1, Convert.ToInt32(GUITestInternals.Get(height, "m_Type")), "ExactHeight's kind");
            Check.Equal(33.5F, GUITestInternals.Get(height, "m_Value"), "ExactHeight's boxed float");
            Check.True(!ReferenceEquals(width, GUILayout.ExactWidth(120.0F)), "a new option every call");
        }

        struct OptionCase
        {
            public string what;
            public float[] start; // min width, max width, min height, max height
            public GUILayoutOption[] options;
            public float[] limits;
            public int stretchWidth;
            public int stretchHeight;
        }

        static OptionCase Case(string what, float[] start, GUILayoutOption[] options, float[] limits, int sw, int sh)
        {
            return new OptionCase { what = what, start = start, options = options, limits = limits, stretchWidth = sw,
                                    stretchHeight = sh };
        }

        public static void OptionsShapeANode()
        {
            Func<int, float, GUILayoutOption> size = (kind, value) => Engine.Option(kind, value);
            Func<int, int, GUILayoutOption> count = (kind, value) => Engine.Option(kind, value);
            OptionCase[] cases = {
                Case("exact width", new[] { 10F, 0F, 5F, 0F }, new[] { GUILayout.ExactWidth(50) },
                     new[] { 50F, 50F, 5F, 0F }, 0, 1),
                Case("exact height", new[] { 10F, 0F, 5F, 0F }, new[] { GUILayout.ExactHeight(30) },
                     new[] { 10F, 0F, 30F, 30F }, 1, 0),
                Case("least width above the max", new[] { 10F, 20F, 0F, 0F }, new[] { size(2, 40) },
                     new[] { 40F, 40F, 0F, 0F }, 1, 1),
                Case("least width below the max", new[] { 10F, 20F, 0F, 0F }, new[] { size(2, 5) },
                     new[] { 5F, 20F, 0F, 0F }, 1, 1),
                Case("most width below the min", new[] { 30F, 60F, 0F, 0F }, new[] { size(3, 15) },
                     new[] { 15F, 15F, 0F, 0F }, 0, 1),
                Case("most width above the min", new[] { 10F, 0F, 0F, 0F }, new[] { size(3, 50) },
                     new[] { 10F, 50F, 0F, 0F }, 0, 1),
                Case("least height over an unset max", new[] { 0F, 0F, 5F, 0F }, new[] { size(4, 25) },
                     new[] { 0F, 0F, 25F, 25F }, 1, 1),
                Case("most height", new[] { 0F, 0F, 10F, 20F }, new[] { size(5, 8) }, new[] { 0F, 0F, 8F, 8F }, 1,
                     0),
                Case("grow weights", new[] { 0F, 0F, 0F, 0F }, new[] { count(6, 3), count(7, 2) },
                     new[] { 0F, 0F, 0F, 0F }, 3, 2),
                Case("in order", new[] { 0F, 0F, 0F, 0F }, new[] { size(3, 10), size(2, 30) },
                     new[] { 30F, 30F, 0F, 0F }, 0, 1),
                Case("other kinds do nothing", new[] { 1F, 2F, 3F, 4F }, new[] { size(9, 77), count(13, 5) },
                     new[] { 1F, 2F, 3F, 4F }, 1, 1),
                Case("a set max never stays below the min", new[] { 50F, 20F, 40F, 10F }, new GUILayoutOption[0],
                     new[] { 50F, 50F, 40F, 40F }, 1, 1),
                Case("an unset max stays unset", new[] { 50F, 0F, 40F, 0F }, new GUILayoutOption[0],
                     new[] { 50F, 0F, 40F, 0F }, 1, 1),
                Case("no options", new[] { 50F, 20F, 0F, 0F }, null, new[] { 50F, 20F, 0F, 0F }, 1, 1),
            };
            foreach (OptionCase c in cases)
            {
                N node = N.Node(c.start[0], c.start[1], c.start[2], c.start[3], Styles.Stretching(true, true));
                node.AdoptOptions(c.options);
                float[] limits = { node.minWidth, node.maxWidth, node.minHeight, node.maxHeight };
                for (int i = 0; i < 4; i++)
                    Check.Same(c.limits[i], limits[i], c.what + ": limit " + i);
                Check.Equal(c.stretchWidth, node.stretchWidth, c.what + ": width stretch");
                Check.Equal(c.stretchHeight, node.stretchHeight, c.what + ": height stretch");
            }

            // A group also records which axis the options fixed, and spacing.
            int[] widthKinds = { 0, 2, 3 };
            int[] heightKinds = { 1, 4, 5 };
            foreach (int kind in widthKinds)
            {
                N group = N.Column();
                group.AdoptOptions(size(kind, 40));
                Check.Equal(true, group.Get("m_HeightOptionFlag"), "width kind " + kind + " sets the height flag");
                Check.Equal(false, group.Get("m_WidthOptionFlag"), "width kind " + kind + " leaves the width flag");
            }
            foreach (int kind in heightKinds)
            {
                N group = N.Column();
                group.AdoptOptions(size(kind, 40));
                Check.Equal(true, group.Get("m_WidthOptionFlag"), "height kind " + kind + " sets the width flag");
                Check.Equal(false, group.Get("m_HeightOptionFlag"), "height kind " + kind + " leaves the height flag");
            }
            N spaced = N.Row();
            spaced.AdoptOptions(count(13, 7), count(6, 2));
            Check.Same(7.0F, (float)spaced.Get("m_Spacing"), "spacing");
            Check.Equal(2, spaced.stretchWidth, "the node effects apply to groups too");
            Check.Equal(false, spaced.Get("m_WidthOptionFlag"), "spacing and grow set no flag");
            Check.Equal(false, spaced.Get("m_HeightOptionFlag"), "spacing and grow set no flag");
        }

        public static void NodesAndGroupsStartFromTheirStyle()
        {
            Rect unit = (Rect)GUITestInternals.GetStatic(Engine.NodeType, "s_UnitRect");
            SameRect(new Rect(0, 0, 1, 1), unit, "the node's unit rect");
            SameRect(new Rect(0, 0, 1, 1), (Rect)GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_UnitRect"),
                     "the utility's unit rect");

            // No style: the blank one, which stretches across only.
            N plain = N.Node(1, 2, 3, 4);
            Check.True(ReferenceEquals(GUIStyle.blank, plain.Get("m_Style")), "a null style is the blank style");
            Check.Equal(1, plain.stretchWidth, "the blank style stretches across");
            Check.Equal(0, plain.stretchHeight, "but not down");
            SameRect(new Rect(0, 0, 0, 0), plain.rect, "a new node's rect");
            Check.Same(3.0F, plain.minHeight, "limits from the constructor");

            GUIStyle fixedWidth = Styles.Stretching(true, true);
            fixedWidth.fixedWidth = 30;
            N fixedNode = N.Node(0, 0, 0, 0, fixedWidth);
            Check.Equal(0, fixedNode.stretchWidth, "a fixed width does not stretch");
            Check.Equal(1, fixedNode.stretchHeight, "the height still does");
            GUIStyle margined = Styles.Plain(1, 2, 3, 4);
            Check.True(ReferenceEquals(margined.margin, N.Node(0, 0, 0, 0, margined).margin),
                       "a node's margin is its style's");

            N group = N.Column();
            Check.Equal(-1, group.Get("m_WindowID"), "no window");
            Check.Equal(false, group.Get("m_IsWindow"), "not a window");
            Check.Equal(100, group.Get("m_StretchCountX"), "stretch count x");
            Check.Equal(100, group.Get("m_StretchCountY"), "stretch count y");
            Check.Same(100.0F, (float)group.Get("m_ContentMaxHeight"), "content sizes");
            Check.True(ReferenceEquals(GUIStyle.blank, group.Get("m_Style")), "a group starts blank");
            group.Call("AdoptStyle", margined);
            RectOffset own = group.margin;
            Check.True(!ReferenceEquals(own, margined.margin), "a group keeps a margin of its own");
            Check.Equal("1 2 3 4", own.left + " " + own.right + " " + own.top + " " + own.bottom, "copied");
            margined.margin.left = 9;
            Check.Equal(1, group.margin.left, "a copy, not the style's");
        }

        public static void TheDebugTextIndentsChildren()
        {
            GUIStyle box = Styles.Plain();
            box.name = "box";
            GUIStyle label = Styles.Plain();
            label.name = "label";
            GUIStyle button = Styles.Stretching(true, false);
            button.name = "button";
            N inner = N.Group(false, box, N.Node(5, 6, 7, 8, button));
            N outer = N.Group(true, box, N.Fixed(1, 2, label), inner);
            string[] lines = outer.ToString().Split('\n');
            Check.Equal(4, lines.Length, "one line per node: " + outer);
            Check.True(lines[0].StartsWith("'box'"), "the group first: " + lines[0]);
            Check.True(lines[1].StartsWith("    'label'"), "a child four deeper: " + lines[1]);
            Check.True(!lines[1].Contains("stretch"), "a child that does not stretch: " + lines[1]);
            Check.True(lines[2].StartsWith("    'box'"), "a nested group: " + lines[2]);
            Check.True(lines[3].StartsWith("        'button'"), "its child eight deeper: " + lines[3]);
            Check.True(lines[3].Contains("stretch"), "a stretching child is marked: " + lines[3]);
            Check.True(lines[3].Contains("5") && lines[3].Contains("8"), "with its limits: " + lines[3]);
            Check.Equal(0, GUITestInternals.GetStatic(Engine.NodeType, "s_Indent"), "the indentation is back to 0");
        }

        public static void AnEmptyGroupMeasuresToItsPadding()
        {
            N blank = N.Column();
            blank.Lay(3, 4, 50, 60);
            Check.Same(0.0F, blank.minWidth, "blank: min width");
            Check.Same(0.0F, blank.maxWidth, "blank: max width");
            Check.Same(0.0F, blank.maxHeight, "blank: max height");
            SameRect(new Rect(3, 4, 50, 60), blank.rect, "placed where it was told");
            Check.Equal(100, blank.Get("m_StretchCountX"), "the stretch count is left alone");
            Check.Same(100.0F, (float)blank.Get("m_ContentMinWidth"), "the content size is left alone");

            N padded = N.Group(false, Styles.Padded(3, 5, 2, 4));
            padded.MeasureWidth();
            padded.MeasureHeight();
            Check.Same(8.0F, padded.minWidth, "padded: min width");
            Check.Same(8.0F, padded.maxWidth, "padded: max width");
            Check.Same(6.0F, padded.minHeight, "padded: min height");
            Check.Same(6.0F, padded.maxHeight, "padded: max height");

            // Sizes fixed by options stay: a window with nothing laid out in
            // it keeps the size its options give.
            N fixedSize = N.Group(true, Styles.Padded(3, 5, 2, 4));
            fixedSize.AdoptOptions(GUILayout.ExactWidth(30), GUILayout.ExactHeight(40));
            fixedSize.MeasureWidth();
            fixedSize.MeasureHeight();
            Check.Same(30.0F, fixedSize.minWidth, "exact: min width");
            Check.Same(30.0F, fixedSize.maxWidth, "exact: max width");
            Check.Same(40.0F, fixedSize.minHeight, "exact: min height");
            Check.Same(40.0F, fixedSize.maxHeight, "exact: max height");
            N least = N.Column();
            least.AdoptOptions(Engine.Option(2, 4.0F));
            least.Set("m_Style", Styles.Padded(3, 5, 0, 0));
            least.MeasureWidth();
            Check.Same(8.0F, least.minWidth, "a min below the padding grows to it");
            Check.Same(8.0F, least.maxWidth, "and so does its max");
        }

        struct RowCase
        {
            public float width;
            public int[] stretch;
            public float[] xs;
            public float[] widths;
        }

        public static void ARowSharesItsWidthBetweenMinimaAndMaxima()
        {
            RowCase[] cases = {
                // Halfway between the content's 60 and 120: every entry halfway.
                new RowCase { width = 90, stretch = new[] { 0, 0, 0 }, xs = new[] { 0F, 15F, 45F },
                              widths = new[] { 15F, 30F, 45F } },
                new RowCase { width = 60, stretch = new[] { 0, 0, 0 }, xs = new[] { 0F, 10F, 30F },
                              widths = new[] { 10F, 20F, 30F } },
                // Too narrow: the minima, overflowing.
                new RowCase { width = 40, stretch = new[] { 0, 0, 0 }, xs = new[] { 0F, 10F, 30F },
                              widths = new[] { 10F, 20F, 30F } },
                new RowCase { width = 120, stretch = new[] { 0, 0, 0 }, xs = new[] { 0F, 20F, 60F },
                              widths = new[] { 20F, 40F, 60F } },
                // Beyond the maxima nothing stretches ...
                new RowCase { width = 150, stretch = new[] { 0, 0, 0 }, xs = new[] { 0F, 20F, 60F },
                              widths = new[] { 20F, 40F, 60F } },
                // ... unless an entry does, taking all of the rest.
                new RowCase { width = 150, stretch = new[] { 0, 0, 1 }, xs = new[] { 0F, 20F, 60F },
                              widths = new[] { 20F, 40F, 90F } },
                // By weight.
                new RowCase { width = 150, stretch = new[] { 1, 0, 2 }, xs = new[] { 0F, 30F, 70F },
                              widths = new[] { 30F, 40F, 80F } },
                // A quarter of the way: 12.5, 25, 37.5 at 0, 12.5, 37.5, to even.
                new RowCase { width = 75, stretch = new[] { 0, 0, 0 }, xs = new[] { 0F, 12F, 38F },
                              widths = new[] { 12F, 25F, 38F } },
            };
            foreach (RowCase c in cases)
            {
                N[] entries = { N.Node(10, 20, 5, 5, Styles.Plain()), N.Node(20, 40, 5, 5, Styles.Plain()),
                                N.Node(30, 60, 5, 5, Styles.Plain()) };
                for (int i = 0; i < 3; i++)
                    entries[i].stretchWidth = c.stretch[i];
                N row = N.Row(entries);
                row.MeasureWidth();
                string what =
                    "width " + c.width + " stretch " + string.Join(",", Array.ConvertAll(c.stretch, s => "" + s));
                Check.Same(60.0F, (float)row.Get("m_ContentMinWidth"), what + ": content min");
                Check.Same(120.0F, (float)row.Get("m_ContentMaxWidth"), what + ": content max");
                row.PlaceX(0, c.width);
                for (int i = 0; i < 3; i++)
                {
                    Check.Same(c.xs[i], entries[i].rect.left, what + ": x of " + i);
                    Check.Same(c.widths[i], entries[i].rect.width, what + ": width of " + i);
                }
            }
        }

        public static void PositionsAndSizesRoundHalvesToEven()
        {
            // Widths 2.5, 3.5 and 1 one after another.
            float[][] cases = { new[] { 0F, 0F, 2F, 6F, 2F, 4F, 1F }, new[] { 1F, 1F, 4F, 7F, 2F, 4F, 1F } };
            foreach (float[] c in cases)
            {
                N[] entries = { N.Fixed(2.5F, 1), N.Fixed(3.5F, 1), N.Fixed(1, 1) };
                N row = N.Row(entries);
                row.MeasureWidth();
                row.PlaceX(c[0], 7);
                for (int i = 0; i < 3; i++)
                {
                    Check.Same(c[1 + i], entries[i].rect.left, "from " + c[0] + ": x of " + i);
                    Check.Same(c[4 + i], entries[i].rect.width, "from " + c[0] + ": width of " + i);
                }
            }
            // Across the main axis nothing is rounded.
            N stretching = N.Node(1, 50, 1, 1, Styles.Stretching(true, false));
            N column = N.Column(stretching);
            column.MeasureWidth();
            column.PlaceX(0.5F, 10.5F);
            Check.Same(0.5F, stretching.rect.left, "across: x");
            Check.Same(10.5F, stretching.rect.width, "across: width");
        }

        public static void NeighbouringMarginsCollapseToTheLarger()
        {
            // right margin of the first, left margin of the second, spacing;
            // expected second x and content width.
            float[][] rows = { new[] { 4F, 6F, 0F, 16F, 26F }, new[] { 6F, 4F, 0F, 16F, 26F },
                               new[] { 4F, 6F, 5F, 21F, 31F } };
            foreach (float[] c in rows)
            {
                N a = N.Fixed(10, 10, Styles.Plain(0, (int)c[0], 0, 0));
                N b = N.Fixed(10, 10, Styles.Plain((int)c[1], 0, 0, 0));
                N row = N.Row(a, b);
                row.Set("m_Spacing", c[2]);
                row.MeasureWidth();
                string what = "margins " + c[0] + "/" + c[1] + " spacing " + c[2];
                Check.Same(c[4], row.minWidth, what + ": min width");
                row.PlaceX(0, c[4]);
                Check.Same(0.0F, a.rect.left, what + ": first x");
                Check.Same(c[3], b.rect.left, what + ": second x");
            }

            N top = N.Fixed(10, 10, Styles.Plain(0, 0, 0, 4));
            N below = N.Fixed(10, 10, Styles.Plain(0, 0, 6, 0));
            N column = N.Column(top, below);
            column.MeasureHeight();
            Check.Same(26.0F, column.minHeight, "column: min height");
            column.PlaceY(0, 26);
            Check.Same(16.0F, below.rect.top, "column: 6 between, not 10");

            // A gap takes space but has no margins: the margin before it still
            // counts against the entry after it.
            N gap = N.Fixed(7, 7, (GUIStyle)GUITestInternals.CallNamed(typeof(GUILayoutUtility), "get_gapStyle"));
            Check.Equal(0, gap.stretchWidth, "a gap does not stretch");
            N left = N.Fixed(10, 10, Styles.Plain(0, 4, 0, 0));
            N right = N.Fixed(10, 10, Styles.Plain(6, 0, 0, 0));
            N gapped = N.Row(left, gap, right);
            gapped.MeasureWidth();
            Check.Same(33.0F, gapped.minWidth, "with a gap: min width");
            gapped.PlaceX(0, 33);
            Check.Same(10.0F, gap.rect.left, "the gap right after the first");
            Check.Same(23.0F, right.rect.left, "the second after the gap and the larger margin");
        }

        public static void TheGapStyleNeverStretches()
        {
            GUIStyle gap = (GUIStyle)GUITestInternals.CallNamed(typeof(GUILayoutUtility), "get_gapStyle");
            Check.True(ReferenceEquals(gap, GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_GapStyle")),
                       "the same style");
            gap.expandWidth = true;
            GUIStyle again = (GUIStyle)GUITestInternals.CallNamed(typeof(GUILayoutUtility), "get_gapStyle");
            Check.True(ReferenceEquals(gap, again), "still the same style");
            Check.Equal(false, again.expandWidth, "the getter clears its stretch flag");
        }

        public static void ABlankRowPassesMarginsOutwardAStyledOneKeepsThemInside()
        {
            // First child: left margin 7; last child: right margin 9.
            Func<N[]> children = () =>
                new[] { N.Fixed(10, 10, Styles.Plain(7, 1, 0, 0)), N.Fixed(20, 20, Styles.Plain(2, 9, 0, 0)) };

            N[] blankEntries = children();
            N blank = N.Row(blankEntries);
            blank.MeasureWidth();
            Check.Equal(7, blank.margin.left, "blank: the first child's left margin is the row's");
            Check.Equal(9, blank.margin.right, "blank: the last child's right margin is the row's");
            Check.Same(32.0F, blank.minWidth, "blank: the content only (10 + 2 + 20)");
            blank.PlaceX(100, 32);
            Check.Same(100.0F, blankEntries[0].rect.left, "blank: the first child at the row's x");
            Check.Same(112.0F, blankEntries[1].rect.left, "blank: the second");

            // Inside a blank column the margins come back.
            N[] nestedEntries = children();
            N inner = N.Row(nestedEntries);
            N column = N.Column(inner);
            column.MeasureWidth();
            Check.Equal(7, column.margin.left, "passed on again by the blank column");
            column.PlaceX(100, 32);
            Check.Same(100.0F, inner.rect.left, "the column undoes and reapplies the margins");
            Check.Same(100.0F, nestedEntries[0].rect.left, "the first child");

            N[] styledEntries = children();
            N styled = N.Group(false, Styles.Padded(3, 12, 0, 0), styledEntries);
            styled.MeasureWidth();
            Check.Equal(0, styled.margin.left, "styled: the style's margin stays");
            Check.Same(51.0F, styled.minWidth, "styled: max(3, 7) + 32 + max(12, 9)");
            styled.PlaceX(100, 51);
            Check.Same(107.0F, styledEntries[0].rect.left, "styled: inside the larger of padding and margin");
            Check.Same(119.0F, styledEntries[1].rect.left, "styled: the second");
        }

        public static void NestedRowsAndColumns()
        {
            // A padded column holding a blank row of two fixed controls and a
            // control that stretches across.
            N a = N.Fixed(30, 10, Styles.Plain(2, 2, 2, 2));
            N b = N.Fixed(40, 20, Styles.Plain(3, 3, 3, 3));
            N row = N.Row(a, b);
            N wide = N.Node(20, 100, 15, 15, Styles.Plain(1, 1, 1, 1));
            wide.stretchWidth = 1;
            N column = N.Group(true, Styles.Padded(5, 5, 5, 5), row, wide);

            column.MeasureWidth();
            Check.Same(86.0F, column.minWidth, "column: min width");
            Check.Same(110.0F, column.maxWidth, "column: max width");
            Check.Equal(3, column.stretchWidth, "column: the children's weights (row 2, control 1)");
            column.PlaceX(0, 200);
            column.MeasureHeight();
            Check.Same(47.0F, column.minHeight, "column: min height");
            Check.Same(47.0F, column.maxHeight, "column: max height");
            Check.Equal(2, row.margin.top, "the row passes the smaller top margin outward");
            column.PlaceY(0, 47);

            SameRect(new Rect(0, 0, 200, 47), column.rect, "column");
            SameRect(new Rect(5, 5, 190, 20), row.rect, "row");
            SameRect(new Rect(5, 5, 30, 10), a.rect, "first control of the row");
            SameRect(new Rect(38, 6, 40, 20), b.rect, "second control of the row");
            SameRect(new Rect(5, 27, 190, 15), wide.rect, "the stretching control");

            // A row of two columns, placed from its own origin (zero origin).
            N c1 = N.Fixed(10, 10);
            N c2 = N.Fixed(10, 20);
            N c3 = N.Fixed(25, 5);
            N left = N.Column(c1, c2);
            N right = N.Column(c3);
            N outer = N.Row(left, right);
            outer.Set("m_ZeroOrigin", true);
            outer.Lay(50, 60, 35, 30);
            SameRect(new Rect(0, 0, 10, 30), left.rect, "left column from the row's origin");
            SameRect(new Rect(50, 60, 35, 30), outer.rect, "the row itself where it was told");
            // Across the row the columns keep within their own heights.
            SameRect(new Rect(10, 0, 25, 5), right.rect, "right column");
            SameRect(new Rect(0, 0, 10, 10), c1.rect, "first control of the left column");
            SameRect(new Rect(0, 10, 10, 20), c2.rect, "second control of the left column");
            SameRect(new Rect(10, 0, 25, 5), c3.rect, "the right column's control");
        }

        public static void LeastAndMostLimitSizes()
        {
            // Along a row: the limited entry stays at its maximum, the
            // stretching one takes the rest.
            N limited = N.Node(10, 0, 5, 5, Styles.Stretching(true, false));
            limited.AdoptOptions(Engine.Option(3, 40.0F));
            N other = N.Node(10, 20, 5, 5, Styles.Stretching(true, false));
            N row = N.Row(limited, other);
            row.Lay(0, 0, 200, 5);
            SameRect(new Rect(0, 0, 40, 5), limited.rect, "most width 40");
            SameRect(new Rect(40, 0, 160, 5), other.rect, "the rest to the stretching entry");

            // Across a row: each within its height limits unless it stretches.
            N least = N.Node(5, 5, 0, 0, Styles.Plain());
            least.AdoptOptions(Engine.Option(4, 30.0F));
            N most = N.Node(5, 5, 10, 50, Styles.Stretching(false, true));
            most.AdoptOptions(Engine.Option(5, 25.0F));
            N free = N.Node(5, 5, 10, 20, Styles.Stretching(false, true));
            N across = N.Row(least, most, free);
            across.Lay(0, 0, 15, 100);
            Check.Same(30.0F, least.rect.height, "least height 30");
            Check.Same(25.0F, most.rect.height, "most height 25 no longer stretches");
            Check.Same(100.0F, free.rect.height, "a stretching entry fills the row");

            // Down a column the same options share the height.
            N tall = N.Node(5, 5, 0, 0, Styles.Plain());
            tall.AdoptOptions(Engine.Option(4, 30.0F));
            N capped = N.Node(5, 5, 10, 50, Styles.Stretching(false, true));
            capped.AdoptOptions(Engine.Option(5, 25.0F));
            N column = N.Column(tall, capped);
            column.Lay(0, 0, 5, 100);
            SameRect(new Rect(0, 0, 5, 30), tall.rect, "least height down a column");
            SameRect(new Rect(0, 30, 5, 25), capped.rect, "most height down a column");

            // Bounds that cross (a min of 10 over an unset max of 0): the
            // lower one is tested first, so a column narrower than the min
            // gives the min, not the 0.
            N crossed = N.Node(10, 0, 5, 5, Styles.Plain());
            N narrow = N.Column(crossed);
            narrow.Lay(0, 0, 6, 5);
            SameRect(new Rect(0, 0, 10, 5), crossed.rect, "crossed bounds across a column");
        }

        public static void AGroupWithAMaxWidthDoesNotStretch()
        {
            Func<N> group = () => N.Row(N.Node(10, 20, 5, 5), N.Node(10, 20, 5, 5));
            N open = group();
            open.MeasureWidth();
            Check.Equal(4, open.stretchWidth, "without a max: its own 1, the children's 2 and the style's 1");

            N capped = group();
            capped.AdoptOptions(Engine.Option(2, 30.0F));
            Check.Equal(1, capped.stretchWidth, "least width leaves the style's stretch ...");
            capped.MeasureWidth();
            Check.Equal(0, capped.stretchWidth, "... but a max that is set ends it");
            Check.Same(30.0F, capped.maxWidth, "the max set stays, above the content's minimum");

            // Beside a stretching node, the capped group keeps its max.
            N capped2 = group();
            capped2.AdoptOptions(Engine.Option(2, 30.0F));
            N filler = N.Node(0, 10, 5, 5);
            N row = N.Row(capped2, filler);
            row.Lay(0, 0, 300, 5);
            Check.Same(30.0F, capped2.rect.width, "the capped group");
            SameRect(new Rect(30, 0, 270, 5), filler.rect, "the stretching node takes the rest");
        }

        // Starts the layout of a fresh owner in a layout event.
        static int StartOwner()
        {
            int owner = ++s_LastOwner;
            Engine.WithEvent(EventType.Layout,
                             () => GUITestInternals.CallNamed(typeof(GUILayoutUtility), "StartLayout", owner));
            return owner;
        }

        public static void FreeGroupsKeepTheirPlaceAndLimits()
        {
            int owner = StartOwner();
            N topLevel = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_TopLevel"));
            N holder = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_FreeGroups"));
            // The control is larger than the limits the group had: measuring
            // raises them to 100 x 60, but the group keeps to the old ones.
            N control = N.Fixed(100, 60);
            N area = N.Column(control);
            area.Set("m_Rect", new Rect(10, 20, 0, 0));
            area.Set("m_MinWidth", 80.0F);
            area.Set("m_MaxWidth", 80.0F);
            area.Set("m_MaxHeight", 50.0F);
            holder.Add(area);
            holder.Set("m_EntryCursor", 1);
            Engine.WithEvent(EventType.Layout,
                             () => GUITestInternals.CallNamed(typeof(GUILayoutUtility), "FinishLayout"));
            SameRect(new Rect(0, 0, 0, 0), topLevel.rect, "the empty top level at the origin, no size");
            SameRect(new Rect(10, 20, 80, 50), area.rect, "the free group: its place, within its kept limits");
            Check.Same(100.0F, area.minWidth, "measured again: the content's width");
            Check.Same(60.0F, area.minHeight, "measured again: the content's height");
            SameRect(new Rect(10, 20, 100, 60), control.rect, "its control, overflowing it");
            Check.Equal(0, holder.Get("m_EntryCursor"), "the holder's cursor starts over");

            // Outside a layout event nothing is arranged.
            area.Set("m_Rect", new Rect(1, 2, 3, 4));
            Engine.WithEvent(EventType.Repaint,
                             () => GUITestInternals.CallNamed(typeof(GUILayoutUtility), "FinishLayout"));
            SameRect(new Rect(1, 2, 3, 4), area.rect, "a repaint leaves the free group alone");
            Check.Equal(owner, GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_CurrentOwnerID"), "the owner");
        }

        public static void TheTopLevelGroupFitsTheScreen()
        {
            StartOwner();
            N topLevel = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_TopLevel"));
            N huge = N.Fixed(Screen.width + 100, Screen.height + 50);
            N small = N.Fixed(10, 10);
            topLevel.Add(huge).Add(small);
            Engine.WithEvent(EventType.Layout,
                             () => GUITestInternals.CallNamed(typeof(GUILayoutUtility), "ArrangeAll"));
            SameRect(new Rect(0, 0, Screen.width, Screen.height), topLevel.rect, "no larger than the screen");
            SameRect(new Rect(0, Screen.height + 50, 10, 10), small.rect, "the controls keep their own sizes");
        }

        public static void AWindowGroupTakesTheWindowsRect()
        {
            int id = ++s_LastOwner;
            object window = GUITestInternals.Make(Engine.WindowType, id);
            GUITestInternals.Set(window, "m_Rect", new Rect(10, 20, 300, 200));
            Hashtable windows = (Hashtable)GUITestInternals.GetStatic(Engine.WindowType, "s_Windows");
            windows[id] = window;
            try
            {
                N child = N.Fixed(50, 30, Styles.Plain(4, 4, 4, 4));
                N topLevel = null;
                Engine.WithEvent(EventType.Layout, () => {
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "StartWindowLayout", id, null,
                                               new[] { GUILayout.ExactWidth(120) });
                    topLevel = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_TopLevel"));
                    topLevel.Add(child);
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "ArrangeAll");
                });
                Check.Equal(true, topLevel.Get("m_IsWindow"), "the window's group stands for it");
                Check.Equal(id, topLevel.Get("m_WindowID"), "with its ID");
                Check.Equal(true, topLevel.Get("m_HeightOptionFlag"), "an exact width marks the height");
                Check.Equal(0, topLevel.stretchWidth, "an exact width does not stretch");
                Check.Same(120.0F, topLevel.minWidth, "width fixed: min");
                Check.Same(120.0F, topLevel.maxWidth, "width fixed: max");
                // Widths: the blank style passes the margins outward; heights:
                // the option keeps them inside.
                Check.Equal(4, topLevel.margin.left, "width margins passed outward");
                Check.Equal(0, topLevel.margin.top, "height margins kept inside");
                Check.Same(38.0F, topLevel.minHeight, "30 and the margins 4 and 4");
                SameRect(new Rect(10, 20, 120, 38), topLevel.rect, "the group in the window's place");
                SameRect(new Rect(10, 20, 120, 38), (Rect)GUITestInternals.Get(window, "m_Rect"), "the window resized");
                Check.Equal(true, GUITestInternals.Get(window, "m_Moved"), "and marked as moved by the layout");
                SameRect(new Rect(10, 20, 50, 30), child.rect, "the window's control");

                // Laid out again in the same rect: nothing moves.
                GUITestInternals.Set(window, "m_Moved", false);
                Engine.WithEvent(EventType.Layout, () => {
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "StartWindowLayout", id, null,
                                               new[] { GUILayout.ExactWidth(120) });
                    N again = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_TopLevel"));
                    again.Add(N.Fixed(50, 30, Styles.Plain(4, 4, 4, 4)));
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "ArrangeAll");
                });
                Check.Equal(false, GUITestInternals.Get(window, "m_Moved"), "the same rect does not move the window");

                // A window's style shapes its group.
                GUIStyle frame = Styles.Padded(6, 6, 8, 2);
                Engine.WithEvent(EventType.Layout, () => {
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "StartWindowLayout", id, frame, null);
                    topLevel = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_TopLevel"));
                    topLevel.Add(N.Fixed(50, 30));
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "ArrangeAll");
                });
                Check.True(ReferenceEquals(frame, topLevel.Get("m_Style")), "the window's style");
                SameRect(new Rect(10, 20, 62, 40), (Rect)GUITestInternals.Get(window, "m_Rect"),
                         "the window fits its content and padding");

                // A window forced to its rect with nothing laid out in it
                // keeps that rect.
                GUITestInternals.Set(window, "m_Moved", false);
                Engine.WithEvent(EventType.Layout, () => {
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "StartWindowLayout", id, frame,
                                               new[] { GUILayout.ExactWidth(62), GUILayout.ExactHeight(40) });
                    GUITestInternals.CallNamed(typeof(GUILayoutUtility), "ArrangeAll");
                });
                SameRect(new Rect(10, 20, 62, 40), (Rect)GUITestInternals.Get(window, "m_Rect"),
                         "an empty forced window");
                Check.Equal(false, GUITestInternals.Get(window, "m_Moved"), "is not moved");

                // Without options the window's own size counts, within what
                // its content allows (50 to 500 wide, 30 high).
                var sizes = new[] {
                    new { what = "within the content's range", width = 300F, expected = new Rect(10, 20, 300, 30) },
                    new { what = "below the content's minimum", width = 20F, expected = new Rect(10, 20, 50, 30) },
                    new { what = "above the content's maximum", width = 700F, expected = new Rect(10, 20, 500, 30) },
                };
                foreach (var size in sizes)
                {
                    GUITestInternals.Set(window, "m_Rect", new Rect(10, 20, size.width, 30));
                    N stretching = N.Node(50, 500, 30, 30);
                    Engine.WithEvent(EventType.Layout, () => {
                        GUITestInternals.CallNamed(typeof(GUILayoutUtility), "StartWindowLayout", id, null, null);
                        topLevel = new N(GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_TopLevel"));
                        topLevel.Add(stretching);
                        GUITestInternals.CallNamed(typeof(GUILayoutUtility), "ArrangeAll");
                    });
                    SameRect(size.expected, topLevel.rect, size.what + ": the group");
                    SameRect(size.expected, (Rect)GUITestInternals.Get(window, "m_Rect"), size.what + ": the window");
                    Check.Same(size.expected.width, stretching.rect.width, size.what + ": the content stretches");
                }
            }
            finally
            {
                ((Hashtable)GUITestInternals.GetStatic(Engine.WindowType, "s_Windows")).Remove(id);
            }
        }

        public static void TheTreeIsCachedPerOwnerForTheNextPasses()
        {
            LayoutScript a = LayoutScript.Make("LayoutA");
            LayoutScript b = LayoutScript.Make("LayoutB");
            a.gui = () => {
                a.Control(30, 10);
                a.Control(50, 20);
            };
            b.gui = () => {
                b.BeginGroup(false);
                b.Control(40, 15);
                b.Control(25, 5);
                b.EndGroup();
            };
            Rect[] expectedA = { new Rect(0, 0, 30, 10), new Rect(0, 10, 50, 20) };
            Rect[] expectedB = { new Rect(0, 0, 65, 15), new Rect(0, 0, 40, 15), new Rect(40, 0, 25, 5) };

            a.Run(kLayout);
            Check.Equal(0, a.rects.Count, "the layout pass reads nothing");
            b.Run(kLayout);
            a.Run(kRepaint);
            Check.True(a.thrown == null, "A's repaint: " + a.thrown);
            SameRects(expectedA, a.rects, "A's repaint after B's layout");
            b.Run(kRepaint);
            Check.True(b.thrown == null, "B's repaint: " + b.thrown);
            SameRects(expectedB, b.rects, "B's repaint");
            // Another pass without a layout pass reads the same tree from its start.
            a.Run(kPointerDown);
            Check.True(a.thrown == null, "A's second pass: " + a.thrown);
            SameRects(expectedA, a.rects, "A's second pass");

            // The next layout pass builds the tree afresh.
            a.gui = () => a.Control(70, 5);
            a.Run(kLayout);
            a.Run(kRepaint);
            SameRects(new[] { new Rect(0, 0, 70, 5) }, a.rects, "A's new tree");
        }

        // A window's function runs in the window's own passes: every pass
        // after the layout one reads the window's tree from its start and at
        // its top level, also when no layout pass came between.
        public static void AWindowReadsItsTreeFromTheStartInEveryPass()
        {
            LayoutScript script = LayoutScript.Make("LayoutWindow");
            int id = ++s_LastOwner;
            bool closeGroup = true;
            GUI.WindowFunction contents = windowID => {
                try
                {
                    script.Control(30, 10);
                    script.BeginGroup(false);
                    script.Control(40, 15);
                    if (closeGroup)
                        script.EndGroup();
                }
                catch (ArgumentException e)
                {
                    script.thrown = e;
                }
            };
            script.gui = () => GUI.ShowWindow(id, new Rect(10, 20, 100, 80), contents, "", GUIStyle.blank);
            // The window's group at the window's rect; its row stretches across.
            Rect[] expected = { new Rect(10, 20, 30, 10), new Rect(10, 30, 100, 15), new Rect(10, 30, 40, 15) };
            try
            {
                script.Run(kLayout);
                for (int pass = 1; pass <= 3; pass++)
                {
                    script.Run(kRepaint);
                    Check.True(script.thrown == null, "repaint " + pass + ": " + script.thrown);
                    SameRects(expected, script.rects, "repaint " + pass + " after one layout pass");
                }

                // A pass that leaves its group open does not leave it for the next.
                closeGroup = false;
                script.Run(kRepaint);
                SameRects(expected, script.rects, "a pass that leaves its group open");
                closeGroup = true;
                script.Run(kRepaint);
                Check.True(script.thrown == null, "the next pass starts at the top level: " + script.thrown);
                SameRects(expected, script.rects, "the pass after it");
            }
            finally
            {
                ((Hashtable)GUITestInternals.GetStatic(Engine.WindowType, "s_Windows")).Remove(id);
            }
        }

        public static void PassesThatDifferFromTheLayoutPassRaise()
        {
            LayoutScript script = LayoutScript.Make("Mismatch");
            script.gui = () => {
                script.Control(30, 10);
                script.Control(50, 20);
            };
            script.Run(kLayout);

            script.gui = () => {
                script.Control(30, 10);
                script.Control(50, 20);
                script.Control(60, 20);
            };
            script.Run(kRepaint);
            Check.True(script.thrown is ArgumentException, "a control more than the layout pass made raises");
            string message = script.thrown.Message;
            Check.True(message.Contains("a control as entry 3") && message.Contains("only 2 entries"),
                       "the message names the mismatch: " + message);
            SameRects(new[] { new Rect(0, 0, 30, 10), new Rect(0, 10, 50, 20) }, script.rects,
                      "the controls before it got their rects");

            script.gui = () => {
                script.BeginGroup(true);
                script.EndGroup();
            };
            script.Run(kRepaint);
            Check.True(script.thrown is ArgumentException, "a group where a control was raises");
            message = script.thrown.Message;
            Check.True(message.Contains("a group as entry 1") && message.Contains("made a control"),
                       "the message names the mismatch: " + message);

            // Directly: the cursor stays on the entry that did not match.
            N group = N.Column(N.Fixed(1, 1), N.Row());
            Check.Raises(typeof(ArgumentException), () => group.Call("GetNextGroup"), "a control is not a group");
            Check.True(group.Call("GetNext") != null, "the control is still next");
            Check.Raises(typeof(ArgumentException), () => group.Call("GetNext"), "a group is not a control");
            Check.True(group.Call("GetNextGroup") != null, "the group is still next");
            Check.Raises(typeof(ArgumentException), () => group.Call("GetNext"), "past the end");
            group.Call("ResetCursor");
            Check.Equal(0, group.Get("m_EntryCursor"), "reset");

            // A script never laid out has nothing to read.
            LayoutScript fresh = LayoutScript.Make("NeverLaidOut");
            fresh.gui = () => fresh.Control(1, 1);
            fresh.Run(kRepaint);
            Check.True(fresh.thrown is ArgumentException, "no layout pass ran for it");
        }
    }
}
