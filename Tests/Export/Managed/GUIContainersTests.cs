using System;
using System.Collections;
using System.Collections.Generic;
using System.Reflection;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // The native side of the passes (registered by Tests/Export/GUIContainersTests.cpp).
    static class ContainerPasses
    {
        // One pass of the script (no automatic layout) for a synthetic event;
        // true when the event ended used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RunPass(TorvuEngine.Object script, int type, float x, float y, float dx, float dy);

        // The event queued to the GUI manager and dispatched: the windows'
        // and the scripts' layout pass, then the event itself.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Dispatch(int type, float x, float y);

        // The GUI manager's repaint from the last event: the layout pass,
        // then the repaint from the back to the front.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Repaint();

        // The native clip stack's depth.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int ClipDepth();
    }

    // The engine's internal window and scroll-view members, reached by
    // reflection as a script cannot name them.
    static class ContainerInternals
    {
        public static Type WindowType
        {
            get { return GUITestInternals.Nested(typeof(GUI), "_Window"); }
        }

        public static Hashtable Windows
        {
            get { return (Hashtable)GUITestInternals.GetStatic(WindowType, "s_Windows"); }
        }

        public static int FocusedWindow
        {
            get { return (int)GUITestInternals.GetStatic(typeof(GUI), "s_FocusedWindowID"); }
        }

        // The window IDs, front-most first.
        public static string Order()
        {
            List<string> ids = new List<string>();
            foreach (object window in (IEnumerable)GUITestInternals.CallNamed(typeof(GUI), "SortedWindows"))
                ids.Add(GUITestInternals.Get(window, "m_ID").ToString());
            return string.Join(" ", ids.ToArray());
        }

        public static int OrderOf(int id) { return (int)GUITestInternals.Get(Windows[id], "m_Order"); }

        public static int HoldButtonHint
        {
            get { return (int)GUITestInternals.GetStatic(typeof(GUI), "s_HoldButtonHint"); }
        }

        // How many IDs the owner's list holds.
        public static int IDCount(int owner)
        {
            IDictionary lists = (IDictionary)GUITestInternals.GetStatic(typeof(GUIUtility), "s_ControlLists");
            Check.True(lists.Contains(owner), "owner " + owner + " has a list");
            return ((ICollection)GUITestInternals.Get(lists[owner], "m_Entries")).Count;
        }

        // No windows, no window focus, no control holding the pointer or the
        // keyboard, no scroll view left open.
        public static void Reset()
        {
            Windows.Clear();
            GUITestInternals.SetStatic(typeof(GUI), "s_FocusedWindowID", -1);
            GUITestInternals.SetStatic(typeof(GUI), "s_WindowOrderDirty", false);
            ((Stack)GUITestInternals.GetStatic(typeof(GUI), "s_ScrollViewStack")).Clear();
            GUIUtility.captureControl = 0;
            GUIUtility.focusedControl = 0;
        }
    }

    // A script whose OnGUI runs what the test gives it.
    public class ContainerScript : MonoBehaviour
    {
        internal Action gui;

        void OnGUI()
        {
            if (gui != null)
                gui();
        }

        internal bool Run(int type, float x, float y)
        {
            return ContainerPasses.RunPass(this, type, x, y, 0.0F, 0.0F);
        }

        internal static ContainerScript Make(string name)
        {
            return (ContainerScript)new GameObject(name).AddComponent("ContainerScript");
        }
    }

    public static class GUIContainersTests
    {
        const int kDown = 0;
        const int kUp = 1;
        const int kMove = 2;
        const int kDrag = 3;
        const int kKeyDown = 4;
        const int kWheel = 6;
        const int kRepaint = 7;
        const int kLayout = 8;

        static GUIStyle Bar(string name, float fixedWidth, float fixedHeight, int marginLeft, int marginTop)
        {
            // Named as the skin's scrollbars, so that the parts are found.
            GUIStyle style = new GUIStyle();
            style.name = name;
            style.fixedWidth = fixedWidth;
            style.fixedHeight = fixedHeight;
            style.margin.left = marginLeft;
            style.margin.top = marginTop;
            return style;
        }

        // 10 high plus a margin of 2 above; 12 wide plus a margin of 3 to the left.
        static GUIStyle HBar() { return Bar("scrollbarh", 0, 10, 0, 2); }

        static GUIStyle VBar() { return Bar("scrollbarv", 12, 0, 3, 0); }

        public static void GroupsMoveAndCutTheirContents()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Group");
            GUIStyle button = new GUIStyle();
            Vector2 inside = Vector2.allZero;
            Vector2 after = Vector2.allZero;
            bool clicked = false;
            // A button that reaches past the group's right edge (local x 40).
            script.gui = () => {
                GUI.OpenGroup(new Rect(20, 30, 40, 40));
                inside = Event.active.pointerPosition;
                if (GUI.PressButton(new Rect(30, 0, 20, 10), "", button))
                    clicked = true;
                GUI.CloseGroup();
                after = Event.active.pointerPosition;
            };
            script.Run(kMove, 30, 40);
            Check.Equal(new Vector2(10, 10), inside, "the pointer in the group's coordinates");
            Check.Equal(new Vector2(30, 40), after, "and back after it");

            Check.True(script.Run(kDown, 55, 35), "a press on the part of the button inside the group");
            Check.True(script.Run(kUp, 55, 35), "released");
            Check.True(clicked, "clicked");

            clicked = false;
            Check.True(!script.Run(kDown, 65, 35), "a press on the part cut off by the group is not taken");
            Check.True(!script.Run(kUp, 65, 35), "nor its release");
            Check.True(!clicked, "no click");
            Check.Equal(0, ContainerPasses.ClipDepth(), "every pass ended its clips");

            // A group with a style or a content takes the mouse where it lies;
            // a bare one does not.
            GUIStyle style = new GUIStyle();
            bool styled = true;
            script.gui = () => {
                if (styled)
                    GUI.OpenGroup(new Rect(20, 30, 40, 40), style);
                else
                    GUI.OpenGroup(new Rect(20, 30, 40, 40));
                GUI.CloseGroup();
            };
            GUIUtility.mouseUsed = false;
            script.Run(kMove, 30, 40);
            Check.True(GUIUtility.mouseUsed, "a styled group under the pointer");
            GUIUtility.mouseUsed = false;
            script.Run(kMove, 10, 40);
            Check.True(!GUIUtility.mouseUsed, "not beside it");
            styled = false;
            script.Run(kMove, 30, 40);
            Check.True(!GUIUtility.mouseUsed, "a bare group");
        }

        public static void ScrollbarsShowWhereTheViewDoesNotFit()
        {
            ContainerInternals.Reset();
            // A 100 x 100 view at (10, 20), opened at scroll (5, 5): the clip
            // area shows which scrollbars took room, the scroll position which
            // were shown (a missing one resets its axis to 0).
            var cases = new[] {
                new { what = "fits", w = 90F, h = 90F, alwaysH = false, alwaysV = false, clipW = 100F, clipH = 100F,
                      scroll = new Vector2(0, 0) },
                new { what = "too high", w = 80F, h = 200F, alwaysH = false, alwaysV = false, clipW = 85F, clipH = 100F,
                      scroll = new Vector2(0, 5) },
                // 90 fits the width until the vertical scrollbar takes 15 of it.
                new { what = "too high, then too wide", w = 90F, h = 200F, alwaysH = false, alwaysV = false,
                      clipW = 85F, clipH = 88F, scroll = new Vector2(5, 5) },
                new { what = "too wide", w = 150F, h = 50F, alwaysH = false, alwaysV = false, clipW = 100F, clipH = 88F,
                      scroll = new Vector2(5, 0) },
                // Contents exactly as large as the area: nothing to scroll.
                new { what = "always horizontal", w = 100F, h = 50F, alwaysH = true, alwaysV = false, clipW = 100F,
                      clipH = 88F, scroll = new Vector2(0, 0) },
                new { what = "always vertical", w = 85F, h = 100F, alwaysH = false, alwaysV = true, clipW = 85F,
                      clipH = 100F, scroll = new Vector2(0, 0) },
            };
            GUIStyle h = HBar();
            GUIStyle v = VBar();
            foreach (var c in cases)
            {
                ContainerScript script = ContainerScript.Make(c.what);
                Vector2 got = new Vector2(-1, -1);
                Rect visible = new Rect();
                Vector2 pointer = Vector2.allZero;
                script.gui = () => {
                    got = GUI.OpenScrollView(new Rect(10, 20, 100, 100), new Vector2(5, 5), new Rect(0, 0, c.w, c.h),
                                             c.alwaysH, c.alwaysV, h, v);
                    visible = GUIClip.visibleRect;
                    pointer = Event.active.pointerPosition;
                    GUI.CloseScrollView();
                };
                script.Run(kRepaint, 30, 40);
                Check.Equal(c.scroll, got, c.what + ": scroll position");
                Check.Equal(new Rect(c.scroll.x, c.scroll.y, c.clipW, c.clipH), visible, c.what + ": shown");
                Check.Equal(new Vector2(20 + c.scroll.x, 20 + c.scroll.y), pointer, c.what + ": pointer inside");
            }

            // The view rect's own position offsets the contents.
            ContainerScript offset = ContainerScript.Make("offset");
            Vector2 moved = Vector2.allZero;
            offset.gui = () => {
                GUI.OpenScrollView(new Rect(10, 20, 100, 100), Vector2.allZero, new Rect(-30, 50, 50, 50), h, v);
                moved = Event.active.pointerPosition;
                GUI.CloseScrollView();
            };
            offset.Run(kMove, 30, 40);
            Check.Equal(new Vector2(-10, 70), moved, "the view rect's corner at the view's corner");
        }

        public static void TheLayoutPassTakesTheScrollbarsIDs()
        {
            ContainerInternals.Reset();
            int hint = ContainerInternals.HoldButtonHint;
            foreach (bool bothBars in new[] { true, false })
            {
                ContainerScript script = ContainerScript.Make("IDs");
                int after = 0;
                float size = bothBars ? 500 : 50;
                script.gui = () => {
                    GUI.OpenScrollView(new Rect(0, 0, 100, 100), Vector2.allZero, new Rect(0, 0, size, size), HBar(),
                                       VBar());
                    GUI.CloseScrollView();
                    // A hold button after the view: its ID moves if the view
                    // takes fewer hold-button IDs in one pass than in another.
                    after = GUIUtility.NextControlID(hint, FocusType.Inert);
                };
                script.Run(kLayout, 0, 0);
                Check.Equal(8, ContainerInternals.IDCount(script.GetInstanceID()),
                            "the view's own ID, six for the scrollbars, and the button's");
                int inLayout = after;
                script.Run(kRepaint, 0, 0);
                Check.Equal(inLayout, after, "the same ID in the repaint, both bars " + bothBars);
                script.Run(kDown, 200, 200);
                Check.Equal(inLayout, after, "and in the press, both bars " + bothBars);
                Check.Equal(8, ContainerInternals.IDCount(script.GetInstanceID()), "no more IDs");
            }
        }

        public static void TheWheelScrollsAtTheNextOpening()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Wheel");
            Vector2 scroll = Vector2.allZero;
            List<string> seen = new List<string>();
            GUIStyle h = HBar();
            GUIStyle v = VBar();
            script.gui = () => {
                scroll = GUI.OpenScrollView(new Rect(0, 0, 100, 100), scroll, new Rect(0, 0, 80, 400), h, v);
                GUI.CloseScrollView();
                seen.Add(Event.active.kind + " " + scroll.y);
            };
            Check.True(ContainerPasses.RunPass(script, kWheel, 50, 50, 0, 1), "the wheel over the view is taken");
            script.Run(kLayout, 50, 50);
            script.Run(kRepaint, 50, 50);
            Check.True(!ContainerPasses.RunPass(script, kWheel, 150, 50, 0, 1), "not beside it");
            script.Run(kLayout, 50, 50);
            Check.True(ContainerPasses.RunPass(script, kWheel, 50, 50, 0, 2), "two notches");
            script.Run(kLayout, 50, 50);
            Check.Equal("Used 0|Layout 20|Repaint 20|ScrollWheel 20|Layout 20|Used 20|Layout 60",
                        string.Join("|", seen.ToArray()), "scroll positions");
        }

        public static void ScrollIntoViewCoversTheUnionOfTheRequests()
        {
            ContainerInternals.Reset();
            // A view of 100 x 100 over contents 80 x 400 or 400 x 80: the
            // visible part counts as 91 x 92 (the scrollbars' margins are
            // added back).
            var cases = new[] {
                new { what = "one below", wide = false, rects = new[] { new Rect(0, 300, 10, 10) },
                      expected = new Vector2(0, 218) },
                new { what = "two that fit", wide = false,
                      rects = new[] { new Rect(0, 100, 10, 10), new Rect(0, 150, 10, 10) },
                      expected = new Vector2(0, 68) },
                // Higher than the view: its top edge shows.
                new { what = "two higher than the view", wide = false,
                      rects = new[] { new Rect(0, 300, 10, 10), new Rect(0, 150, 10, 10) },
                      expected = new Vector2(0, 150) },
                new { what = "already shown", wide = false, rects = new[] { new Rect(0, 10, 10, 10) },
                      expected = new Vector2(0, 0) },
                new { what = "to the right", wide = true, rects = new[] { new Rect(250, 0, 10, 10) },
                      expected = new Vector2(169, 0) },
                new { what = "wider than the view", wide = true,
                      rects = new[] { new Rect(120, 0, 10, 10), new Rect(250, 0, 10, 10) },
                      expected = new Vector2(120, 0) },
            };
            GUIStyle h = HBar();
            GUIStyle v = VBar();
            foreach (var c in cases)
            {
                ContainerScript script = ContainerScript.Make(c.what);
                Vector2 scroll = Vector2.allZero;
                bool ask = true;
                Rect view = c.wide ? new Rect(0, 0, 400, 80) : new Rect(0, 0, 80, 400);
                script.gui = () => {
                    scroll = GUI.OpenScrollView(new Rect(0, 0, 100, 100), scroll, view, h, v);
                    if (ask)
                    {
                        foreach (Rect rect in c.rects)
                            GUI.ScrollIntoView(rect);
                    }
                    GUI.CloseScrollView();
                };
                script.Run(kRepaint, 0, 0);
                Check.Equal(Vector2.allZero, scroll, c.what + ": the pass that asks does not scroll yet");
                ask = false;
                script.Run(kLayout, 0, 0);
                Check.Equal(c.expected, scroll, c.what);
                script.Run(kLayout, 0, 0);
                Check.Equal(c.expected, scroll, c.what + ": once");
            }

            // A view that is itself scrolled: the rects are in its contents'
            // coordinates.
            ContainerScript scrolled = ContainerScript.Make("scrolled");
            Vector2 at = new Vector2(0, 100);
            bool request = true;
            scrolled.gui = () => {
                at = GUI.OpenScrollView(new Rect(0, 0, 100, 100), at, new Rect(0, 0, 80, 400), h, v);
                if (request)
                    GUI.ScrollIntoView(new Rect(0, 40, 10, 10));
                GUI.CloseScrollView();
            };
            scrolled.Run(kRepaint, 0, 0);
            request = false;
            scrolled.Run(kLayout, 0, 0);
            Check.Equal(new Vector2(0, 40), at, "scrolled back up to the rect");
        }

        public static void ClosingAScrollViewThatIsNotOpenRaises()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Close");
            List<string> raised = new List<string>();
            Action<Action> attempt = action => {
                try
                {
                    action();
                    raised.Add("nothing");
                }
                catch (Exception e)
                {
                    raised.Add(e.GetType().Name);
                }
            };
            Stack stack = (Stack)GUITestInternals.GetStatic(typeof(GUI), "s_ScrollViewStack");
            script.gui = () => {
                attempt(() => GUI.CloseScrollView());
                attempt(() => GUI.ScrollIntoView(new Rect(0, 0, 1, 1)));
                stack.Push("not a scroll view");
                attempt(() => GUI.CloseScrollView());
            };
            script.Run(kRepaint, 0, 0);
            Check.Equal("InvalidOperationException InvalidOperationException InvalidCastException",
                        string.Join(" ", raised.ToArray()), "raised");
            Check.Equal(0, stack.Count, "the entry was taken off");
            Check.Equal(0, ContainerPasses.ClipDepth(), "no clip was popped that was not pushed");
            // Outside a pass the stack is read first.
            Check.Raises(typeof(InvalidOperationException), () => GUI.CloseScrollView(), "outside a pass");
            Check.Raises(typeof(ArgumentException), () => GUI.OpenGroup(new Rect(0, 0, 1, 1)), "a group outside");
        }

        public static void WindowsLiveWhileDeclaredInEveryLayoutPass()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Windows");
            bool declareFirst = true;
            List<string> ran = new List<string>();
            GUI.WindowFunction contents = id => ran.Add(id + " " + Event.active.kind);
            script.gui = () => {
                if (declareFirst)
                    GUI.ShowWindow(1, new Rect(0, 0, 20, 20), contents, "", GUIStyle.blank);
                GUI.ShowWindow(2, new Rect(100, 0, 20, 20), contents, "", GUIStyle.blank);
            };
            ContainerPasses.Dispatch(kMove, 200, 200);
            Check.Equal("1 2", ContainerInternals.Order(), "made in call order");
            Check.Equal("1 Layout|2 Layout", Sorted(ran), "laid out, not called for the move");

            ran.Clear();
            declareFirst = false;
            ContainerPasses.Dispatch(kMove, 200, 200);
            Check.Equal("2", ContainerInternals.Order(), "the window not declared in the layout pass is gone");
            Check.Equal("2 Layout", string.Join("|", ran.ToArray()), "only the other one ran");

            declareFirst = true;
            ContainerPasses.Dispatch(kMove, 200, 200);
            Check.Equal("2 1", ContainerInternals.Order(), "declared again, it comes back behind the other");
            Check.Equal(1, ContainerInternals.OrderOf(1), "at the end of the order");

            // The order persists; raising and lowering take effect at once.
            script.gui = () => {
                GUI.ShowWindow(1, new Rect(0, 0, 20, 20), contents, "", GUIStyle.blank);
                GUI.ShowWindow(2, new Rect(100, 0, 20, 20), contents, "", GUIStyle.blank);
                if (Event.active.kind == EventType.KeyDown)
                    GUI.RaiseWindow(1);
                if (Event.active.kind == EventType.KeyUp)
                    GUI.LowerWindow(1);
            };
            ContainerPasses.Dispatch(kKeyDown, 200, 200);
            Check.Equal("1 2", ContainerInternals.Order(), "raised");
            ContainerPasses.Dispatch(5, 200, 200);
            Check.Equal("2 1", ContainerInternals.Order(), "lowered");
            // The next press numbers the order anew.
            ContainerPasses.Dispatch(kDown, 200, 200);
            Check.Equal(0, ContainerInternals.OrderOf(2), "renumbered from 0");
            Check.Equal(1, ContainerInternals.OrderOf(1), "renumbered");
        }

        public static void DraggingMovesTheWindowThroughItsMatrix()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Drag");
            Rect rect = new Rect(10, 10, 50, 40);
            List<string> calls = new List<string>();
            Matrix4x4 doubled = Matrix4x4.unitMatrix;
            doubled.m00 = 2;
            doubled.m11 = 2;
            script.gui = () => {
                GUI.SetTransform(doubled);
                Rect passed = rect;
                rect = GUI.ShowWindow(1, rect, id => GUI.MoveWindowByDrag(new Rect(0, 0, 50, 10)), "", GUIStyle.blank);
                if (Rect.Differs(passed, rect))
                    calls.Add(Event.active.kind + " " + passed + " gave " + rect);
            };
            // The window covers (20, 20) to (120, 100) on the screen; the drag
            // area is its top 10 units.
            ContainerPasses.Dispatch(kMove, 0, 0);
            ContainerPasses.Dispatch(kDown, 30, 50);
            Check.Equal(0, GUIUtility.captureControl, "a press below the drag area takes nothing");
            ContainerPasses.Dispatch(kUp, 30, 50);
            ContainerPasses.Dispatch(kDown, 30, 30);
            Check.True(GUIUtility.captureControl != 0, "a press on the drag area takes the pointer");
            Check.Equal(1, ContainerInternals.FocusedWindow, "and focuses the window");
            ContainerPasses.Dispatch(kDrag, 50, 70);
            Check.Equal(0, calls.Count, "the drag went to the window alone");
            ContainerPasses.Dispatch(kDrag, 54, 70);
            Check.True(GUIUtility.captureControl != 0, "still dragging");
            ContainerPasses.Dispatch(kUp, 54, 70);
            Check.Equal(0, GUIUtility.captureControl, "released");
            // Moved by the pointer's (24, 40) on the screen, (12, 20) in the
            // window's coordinates; each drag reached the caller at the next
            // call, although it passed the rect it had.
            Check.Equal(new Rect(22, 30, 50, 40), rect, "moved");
            Check.Equal("Layout (left:10.00, top:10.00, width:50.00, height:40.00) gave " +
                            "(left:20.00, top:30.00, width:50.00, height:40.00)|" +
                            "Layout (left:20.00, top:30.00, width:50.00, height:40.00) gave " +
                            "(left:22.00, top:30.00, width:50.00, height:40.00)",
                        string.Join("|", calls.ToArray()), "what the caller saw");
            ContainerPasses.Dispatch(kMove, 0, 0);
            Check.Equal(new Rect(22, 30, 50, 40), rect, "the caller's rect again once it took the moved one");
        }

        public static void APressFocusesAndRaisesTheWindowUnderThePointer()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Focus");
            List<string> seen = new List<string>();
            GUI.WindowFunction contents = id => {
                if (Event.active.kind != EventType.Layout && Event.active.kind != EventType.Repaint)
                    seen.Add(id + " " + Event.active.kind);
            };
            script.gui = () => {
                GUI.ShowWindow(1, new Rect(0, 0, 40, 40), contents, "", GUIStyle.blank);
                GUI.ShowWindow(2, new Rect(20, 20, 40, 40), contents, "", GUIStyle.blank);
                if (Event.active.kind != EventType.Layout)
                    seen.Add("script " + Event.active.kind);
            };
            ContainerPasses.Dispatch(kMove, 200, 200);
            Check.Equal("1 2", ContainerInternals.Order(), "first declared in front");
            seen.Clear();

            var presses = new[] {
                new { x = 50F, y = 50F, focused = 2, order = "2 1" },
                // Both windows: the front one.
                new { x = 30F, y = 30F, focused = 2, order = "2 1" },
                new { x = 5F, y = 5F, focused = 1, order = "1 2" },
                new { x = 100F, y = 100F, focused = -1, order = "1 2" },
            };
            foreach (var press in presses)
            {
                string
                    where = press.x + ", " + press.y;
                ContainerPasses.Dispatch(kDown, press.x, press.y);
                    Check.Equal(press.focused, ContainerInternals.FocusedWindow, where + ": focused window");
                    Check.Equal(press.order, ContainerInternals.Order(), where + ": order");
                    string expected =
                        press.focused == -1 ? "script PointerDown" : press.focused + " PointerDown|script PointerDown";
                    Check.Equal(expected, string.Join("|", seen.ToArray()),
                                where + ": the window's controls see the press, which stays unused for the scripts");
                    seen.Clear();
                    ContainerPasses.Dispatch(kUp, press.x, press.y);
                    seen.Clear();
            }

            // Keys go to the focused window; its controls draw focused, the
            // other window's do not.
            List<string> focusFlags = new List<string>();
            FieldInfo flag =
                typeof(GUIStyle).GetField("s_InFocusedWindow", BindingFlags.Static | BindingFlags.NonPublic);
            GUI.WindowFunction recordFlag = id => {
                if (Event.active.kind != EventType.Layout && Event.active.kind != EventType.Repaint)
                    seen.Add(id + " " + Event.active.kind);
                if (Event.active.kind == EventType.Repaint)
                    focusFlags.Add(id + " " + flag.GetValue(null));
            };
            script.gui = () => {
                GUI.ShowWindow(1, new Rect(0, 0, 40, 40), recordFlag, "", GUIStyle.blank);
                GUI.ShowWindow(2, new Rect(20, 20, 40, 40), recordFlag, "", GUIStyle.blank);
                if (Event.active.kind == EventType.Layout)
                    GUI.FocusWindowByID(2);
            };
            ContainerPasses.Dispatch(kKeyDown, 5, 5);
            Check.Equal("2 KeyDown", string.Join("|", seen.ToArray()), "the key went to the focused window");
            seen.Clear();
            ContainerPasses.Dispatch(kMove, 5, 5);
            Check.Equal("2 PointerMove", string.Join("|", seen.ToArray()),
                        "a move goes to the focused window too, not to the one under the pointer");
            // Drawn back to front: 2 first, then 1 in front.
            Check.Equal("2 True|1 False", RepaintFlags(script, focusFlags), "focus shows in window 2 only");
            Check.Equal(true, flag.GetValue(null), "set again after the windows");

            script.gui = () => {
                GUI.ShowWindow(1, new Rect(0, 0, 40, 40), recordFlag, "", GUIStyle.blank);
                GUI.ShowWindow(2, new Rect(20, 20, 40, 40), recordFlag, "", GUIStyle.blank);
                if (Event.active.kind == EventType.Layout)
                    GUI.ClearWindowFocus();
            };
            Check.Equal("2 False|1 False", RepaintFlags(script, focusFlags), "no window focused");
        }

        static string Sorted(List<string> lines)
        {
            string[] sorted = lines.ToArray();
            Array.Sort(sorted, StringComparer.Ordinal);
            return string.Join("|", sorted);
        }

        static string RepaintFlags(ContainerScript script, List<string> flags)
        {
            flags.Clear();
            ContainerPasses.Repaint();
            return string.Join("|", flags.ToArray());
        }

        public static void AButtonInAWindowClicks()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Button");
            int clicks = 0;
            List<string> scriptSaw = new List<string>();
            GUIStyle style = new GUIStyle();
            script.gui = () => {
                GUI.ShowWindow(1, new Rect(10, 10, 40, 40),
                               id => {
                                   if (GUI.PressButton(new Rect(5, 5, 20, 20), "", style))
                                       clicks++;
                               },
                               "", GUIStyle.blank);
                if (Event.active.kind != EventType.Layout)
                    scriptSaw.Add(Event.active.kind.ToString());
            };
            ContainerPasses.Dispatch(kMove, 200, 200);
            scriptSaw.Clear();
            ContainerPasses.Dispatch(kDown, 20, 20);
            ContainerPasses.Dispatch(kUp, 20, 20);
            Check.Equal(1, clicks, "clicked at the first press");
            Check.Equal("", string.Join("|", scriptSaw.ToArray()), "the window's button took both events");
            // Beside the button, inside the window: the scripts get the press.
            ContainerPasses.Dispatch(kDown, 45, 45);
            ContainerPasses.Dispatch(kUp, 45, 45);
            Check.Equal(1, clicks, "no click");
            Check.Equal("PointerDown|PointerUp", string.Join("|", scriptSaw.ToArray()), "the scripts got them");
        }

        public static void DraggingOrRaisingWithoutAWindowOnlyLogs()
        {
            ContainerInternals.Reset();
            ContainerScript script = ContainerScript.Make("Errors");
            script.gui = () => {
                GUI.MoveWindowByDrag();
                GUI.RaiseWindow(99);
                GUI.LowerWindow(99);
            };
            Check.True(!script.Run(kDown, 0, 0), "nothing taken");
            Check.Equal(0, GUIUtility.captureControl, "nothing held");
            Check.Raises(typeof(ArgumentException), () => GUI.RaiseWindow(1), "outside a pass");
            Check.Raises(typeof(ArgumentException), () => GUI.FocusWindowByID(1), "focus outside a pass");
        }

        public static void TheWindowsPassEndsWhatItBegins()
        {
            ContainerInternals.Reset();
            Event key = new Event();
            key.kind = EventType.KeyDown;
            GUI.BeginWindows(key, 0, 0);
            Check.True(!GUITestInternals.InsideGUIPass(), "no pass left open");
            Check.Equal(0, ContainerPasses.ClipDepth(), "no clip left open");

            // A window function that leaves the pass on purpose ends it too.
            ContainerScript script = ContainerScript.Make("Abort");
            bool abort = false;
            script.gui = () => {
                GUI.ShowWindow(1, new Rect(0, 0, 40, 40),
                               id => {
                                   GUI.OpenGroup(new Rect(0, 0, 10, 10));
                                   if (abort)
                                       throw new GUIPassAbort();
                                   GUI.CloseGroup();
                               },
                               "", GUIStyle.blank);
                if (Event.active.kind == EventType.Layout)
                    GUI.FocusWindowByID(1);
            };
            ContainerPasses.Dispatch(kMove, 200, 200);
            abort = true;
            Event again = new Event();
            again.kind = EventType.KeyDown;
            GUI.BeginWindows(again, 0, 0);
            Check.True(!GUITestInternals.InsideGUIPass(), "no pass left open after the abort");
            Check.Equal(0, ContainerPasses.ClipDepth(), "no clip left open after the abort");
            Check.True(GUITestInternals.GetStatic(ContainerInternals.WindowType, "s_Current") == null,
                       "no window left running");
        }
    }

    // What the headless frames of Tests/Export/GUIContainersTests.cpp show
    // (GUI y down from the top of the 64 x 64 surface). Page 0: two
    // overlapping windows, (4, 4) and (20, 20), 30 x 30, red and blue, green
    // and white while focused. Page 1: a red panel larger than the group
    // (10, 10, 20, 20) it lies in. Page 2: a blue window (2, 2, 60, 60) whose
    // layout is forced to its size, with a text field, a slider and a scroll
    // view in it.
    public class ContainerFrame : MonoBehaviour
    {
        public static int page;
        // Set by the native test: the styles measure their text with it.
        public static Font font;

        static GUIStyle s_Red;
        static GUIStyle s_Blue;
        static GUIStyle s_Field;
        static GUIStyle s_Track;
        static GUIStyle s_Thumb;
        static GUIStyle s_Bar;
        static GUIStyle s_Yellow;
        static string s_Text = "a";
        static float s_Value = 5;
        static Vector2 s_Scroll = new Vector2(0, 10);

        void OnGUI()
        {
            if (s_Red == null)
                MakeStyles();
            if (page == 0)
            {
                GUI.ShowWindow(1, new Rect(4, 4, 30, 30), Empty, "", s_Red);
                GUI.ShowWindow(2, new Rect(20, 20, 30, 30), Empty, "", s_Blue);
            }
            else if (page == 1)
            {
                GUI.OpenGroup(new Rect(10, 10, 20, 20));
                GUI.ShowPanel(new Rect(-5, -5, 40, 40), "", s_Red);
                GUI.CloseGroup();
            }
            else
            {
                GUI.ShowWindow(3, new Rect(2, 2, 60, 60), Controls, "", s_Blue);
            }
        }

        static void Empty(int id) {}

        // In the window's coordinates: the field at (4, 4), the slider at
        // (4, 20), the scroll view at (4, 32), 50 x 22, over contents 40 x
        // 60 scrolled down by 10, with a yellow panel at the top of the view
        // and one cut at its bottom.
        static void Controls(int id)
        {
            s_Text = GUI.EditLine(new Rect(4, 4, 40, 12), s_Text, s_Field);
            s_Value = GUI.SlideHorizontal(new Rect(4, 20, 50, 8), s_Value, 0, 10, s_Track, s_Thumb);
            s_Scroll = GUI.OpenScrollView(new Rect(4, 32, 50, 22), s_Scroll, new Rect(0, 0, 40, 60), false, false,
                                          s_Bar, s_Bar, null);
            GUI.ShowPanel(new Rect(0, 10, 40, 10), "", s_Yellow);
            GUI.ShowPanel(new Rect(0, 30, 40, 20), "", s_Yellow);
            GUI.CloseScrollView();
        }

        static void MakeStyles()
        {
            s_Red = Solid("", new Color(1, 0, 0, 1), new Color(0, 1, 0, 1));
            s_Blue = Solid("", new Color(0, 0, 1, 1), new Color(1, 1, 1, 1));
            s_Field = Solid("", new Color(1, 1, 1, 1), null);
            s_Field.normal.textColor = new Color(0, 1, 0, 1);
            s_Track = Solid("", new Color(1, 0, 0, 1), null);
            s_Thumb = Solid("", new Color(0, 1, 0, 1), null);
            // The skin's scrollbar parts are found by this name.
            s_Bar = Solid("scrollbarv", new Color(1, 1, 1, 1), null);
            s_Bar.fixedWidth = 6;
            s_Yellow = Solid("", new Color(1, 1, 0, 1), null);
        }

        static GUIStyle Solid(string name, Color normal, Color? on)
        {
            return GUITestSupport.SolidStyle(font, name, normal, on);
        }

        // Page 2's window as the layout left it: the ID its top-level group
        // stands for, where that group was placed and the window's rect.
        public static string LaidOutWindow()
        {
            IDictionary caches = (IDictionary)GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_WindowCaches");
            Check.True(caches.Contains(3), "window 3 has a layout cache");
            object group = GUITestInternals.Get(caches[3], "m_TopLevel");
            object window = ContainerInternals.Windows[3];
            Check.True(window != null, "window 3 exists");
            return "window " + GUITestInternals.Get(group, "m_WindowID") + " group " +
                   Show((Rect)GUITestInternals.Get(group, "m_Rect")) + " rect " +
                   Show((Rect)GUITestInternals.Get(window, "m_Rect"));
        }

        static string Show(Rect r)
        {
            return r.left + " " + r.top + " " + r.width + " " + r.height;
        }

        // Lets go of the styles (made again with the next device) and of
        // every window.
        public static void Forget()
        {
            s_Red = null;
            page = 0;
            s_Text = "a";
            s_Value = 5;
            s_Scroll = new Vector2(0, 10);
            ContainerInternals.Reset();
        }
    }
}
