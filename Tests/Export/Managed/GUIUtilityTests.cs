using System;
using System.Collections;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // The native side of the passes (registered by Tests/Export/GUIUtilityTests.cpp):
    // a script's GUI pass through MonoBehaviour::DoGUI, and the GUI manager's
    // own dispatch.
    static class GUIPasses
    {
        // One pass of the script for a synthetic event of this type at
        // (30, 40), with automatic layout; true when the event ended used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern bool RunPass(TorvuEngine.Object script, int type, int keyCode, int modifiers);

        // The event queued to the GUI manager and dispatched: a layout pass of
        // every GUI script, then the event front to back.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Dispatch(int type, int keyCode, int modifiers);

        // The GUI manager's repaint: layout, then repaint back to front.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Repaint();

        // The script the GUI manager sends keystrokes to.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern int KeyboardScript();

        // What a level load's clean-up does for the GUI: the managed state of
        // the scripts destroyed since goes.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void ReleaseDestroyedScriptStates();
    }

    // GUIUtility's internal control lists and keyboard members, reached by
    // reflection as a script cannot name them.
    static class Internals
    {
        // GUIUtility's parameterless internal method.
        public static object Call(string name)
        {
            return GUITestInternals.Call(typeof(GUIUtility), name, Type.EmptyTypes);
        }

        public static Type Nested(string name)
        {
            return GUITestInternals.Nested(typeof(GUIUtility), name);
        }

        // The ID list of an owner (a script's instance ID or a window's ID).
        public static object ListOf(int owner)
        {
            IDictionary lists = (IDictionary)GUITestInternals.GetStatic(typeof(GUIUtility), "s_ControlLists");
            Check.True(lists.Contains(owner), "owner " + owner + " has a list");
            return lists[owner];
        }

        public static int[] Focusable(int owner)
        {
            return ((List<int>)GUITestInternals.Get(ListOf(owner), "m_Focusable")).ToArray();
        }

        public static object CurrentList()
        {
            return GUITestInternals.GetStatic(typeof(GUIUtility), "s_CurrentList");
        }

        public static void SelectControlList(int owner, bool isWindow, bool isLayoutPass)
        {
            GUITestInternals.Call(typeof(GUIUtility), "SelectControlList",
                                  new[] { typeof(int), typeof(bool), typeof(bool) }, owner, isWindow, isLayoutPass);
        }

        public static void MoveKeyboardFocus(int from, bool forward, bool passOn)
        {
            GUITestInternals.Call(typeof(GUIUtility), "MoveKeyboardFocus",
                                  new[] { typeof(int), typeof(bool), typeof(bool) }, from, forward, passOn);
        }

        public static int KeyboardDirection
        {
            get { return (int)Call("GetKeyboardDirection"); }
            set { GUITestInternals.Call(typeof(GUIUtility), "SetKeyboardDirection", new[] { typeof(int) }, value); }
        }

        public static void RequireGUIPass()
        {
            Call("RequireGUIPass");
        }
    }

    // A script whose OnGUI runs what the test gives it and keeps the control
    // IDs it was given in its last pass.
    public class IdentityScript : MonoBehaviour
    {
        internal Action gui;
        internal List<int> ids = new List<int>();
        internal Exception thrown;
        internal int passes;

        void OnGUI()
        {
            ids = new List<int>();
            passes++;
            try
            {
                if (gui != null)
                    gui();
            }
            catch (Exception e)
            {
                if (!(e is GUIPassAbort) && !(e.InnerException is GUIPassAbort))
                    thrown = e;
                throw;
            }
        }

        internal int Ask(int hint, FocusType focus)
        {
            int id = GUIUtility.NextControlID(hint, focus);
            ids.Add(id);
            return id;
        }

        // OnGUI asks for one ID per hint, all of direct focus.
        internal void Plan(params int[] hints)
        {
            gui = () => {
                foreach (int hint in hints)
                    Ask(hint, FocusType.Direct);
            };
        }

        // One pass; the IDs it gave.
        internal int[] Pass(int type)
        {
            Run(type, 0, 0);
            return ids.ToArray();
        }

        internal bool Run(int type, int keyCode, int modifiers)
        {
            thrown = null;
            bool used = GUIPasses.RunPass(this, type, keyCode, modifiers);
            if (thrown != null)
                throw new ScriptCheckFailed("OnGUI raised " + thrown);
            return used;
        }

        internal static IdentityScript Make(string name)
        {
            return (IdentityScript)new GameObject(name).AddComponent("IdentityScript");
        }
    }

    // A state object of a control that records focus changes.
    public class FocusRecorder : IFocusListener
    {
        public static readonly List<string> s_Heard = new List<string>();
        public string name = "";

        public void OnFocusGained()
        {
            s_Heard.Add(name + " gained");
        }

        public void OnFocusLost()
        {
            s_Heard.Add(name + " lost");
        }
    }

    public class OtherRecorder : FocusRecorder
    {
    }

    public class PlainState
    {
    }

    // Control identity, focus and the pass of GUIUtility, through scripts' GUI
    // passes (run by Tests/Export/GUIUtilityTests.cpp).
    public static class GUIUtilityTests
    {
        const int kPointerDown = 0;
        const int kKeyDown = 4;
        const int kRepaint = 7;
        const int kLayout = 8;
        const int kUsed = 12;
        const int kTab = 9;
        const int kShift = 1;
        const string kOutsidePass = "You can only call GUI functions from inside OnGUI.";

        static int s_LastWindowID = 7770000;

        static string Show(int[] values)
        {
            return "[" + string.Join(", ", Array.ConvertAll(values, v => v.ToString())) + "]";
        }

        static void SameIDs(int[] expected, int[] actual, string what)
        {
            Check.Equal(Show(expected), Show(actual), what);
        }

        // Fresh IDs: consecutive, after every ID seen before.
        static void Fresh(int[] ids, int after, string what)
        {
            for (int i = 0; i < ids.Length; i++)
                Check.Equal(after + 1 + i, ids[i], what + ": ID " + i + " is fresh");
        }

        public static void IDsStayTheSameAcrossTheLayoutAndEventPasses()
        {
            IdentityScript script = IdentityScript.Make("IDs");
            script.Plan(0, 0, 0);
            int[] first = script.Pass(kLayout);
            Check.Equal(3, first.Length, "three controls");
            Fresh(first, first[0] - 1, "first pass");

            SameIDs(first, script.Pass(kRepaint), "the repaint of the same event");
            SameIDs(first, script.Pass(kLayout), "the next layout");
            SameIDs(first, script.Pass(kPointerDown), "the pointer down after it");

            // The GUI manager's own dispatch: layout, then the event.
            int before = script.passes;
            GUIPasses.Dispatch(kPointerDown, 0, 0);
            Check.Equal(before + 2, script.passes, "layout and event passes");
            SameIDs(first, script.ids.ToArray(), "the dispatched event");
            GUIPasses.Repaint();
            SameIDs(first, script.ids.ToArray(), "the dispatched repaint");
        }

        public static void AControlLeftOutOrAddedShiftsOnlyWhatItMust()
        {
            IdentityScript script = IdentityScript.Make("Hints");
            script.Plan(0, 5, 0);
            int[] first = script.Pass(kLayout);
            Fresh(first, first[0] - 1, "first pass");

            // The hint-5 control is left out: the scan skips its entry.
            script.Plan(0, 0);
            SameIDs(new[] { first[0], first[2] }, script.Pass(kRepaint), "without the hint-5 control");

            // A control of an unknown hint first: it and every later control
            // of the pass get fresh IDs ...
            script.Plan(7, 0, 5, 0);
            int[] added = script.Pass(kLayout);
            Fresh(added, first[2], "after an unknown hint");
            // ... which the passes after it match again, as the old sequence.
            SameIDs(added, script.Pass(kRepaint), "the new sequence repeats");
            script.Plan(0, 5, 0);
            SameIDs(first, script.Pass(kLayout), "the old sequence still matches");
        }

        public static void HintsKeepControlKindsApart()
        {
            const int kButtonKind = 1001;
            const int kToggleKind = 2002;
            IdentityScript script = IdentityScript.Make("Kinds");
            // A button that comes and goes before two toggles.
            script.Plan(kButtonKind, kToggleKind, kToggleKind);
            int[] all = script.Pass(kLayout);
            script.Plan(kToggleKind, kToggleKind);
            SameIDs(new[] { all[1], all[2] }, script.Pass(kRepaint), "the toggles keep their IDs");

            // Without hints the first toggle would take the button's ID.
            IdentityScript plain = IdentityScript.Make("NoKinds");
            plain.Plan(0, 0, 0);
            int[] none = plain.Pass(kLayout);
            plain.Plan(0, 0);
            SameIDs(new[] { none[0], none[1] }, plain.Pass(kRepaint), "hint 0 only: IDs shift");

            // Contents give their text's hint; an empty text shares hint 0.
            IdentityScript contents = IdentityScript.Make("Contents");
            bool withOK = true;
            contents.gui = () => {
                if (withOK)
                    contents.ids.Add(GUIUtility.NextControlID(new GUIContent("OK"), FocusType.Direct));
                contents.ids.Add(GUIUtility.NextControlID(new GUIContent("Cancel"), FocusType.Direct));
                contents.ids.Add(GUIUtility.NextControlID(new GUIContent(""), FocusType.Direct));
                contents.ids.Add(GUIUtility.NextControlID(FocusType.Direct));
            };
            int[] texts = contents.Pass(kLayout);
            withOK = false;
            SameIDs(new[] { texts[1], texts[2], texts[3] }, contents.Pass(kRepaint), "without the OK control");
            contents.gui = () => {
                contents.ids.Add(GUIUtility.NextControlID("Cancel".GetHashCode() * 37, FocusType.Direct));
                contents.ids.Add(GUIUtility.NextControlID(FocusType.Direct));
            };
            SameIDs(new[] { texts[1], texts[2] }, contents.Pass(kRepaint),
                    "the content's hint is its text's; the empty content's is 0");
        }

        public static void AUsedEventGivesMinusOne()
        {
            IdentityScript script = IdentityScript.Make("Used");
            script.Plan(0, 0);
            int[] ids = script.Pass(kLayout);
            SameIDs(new[] { -1, -1 }, script.Pass(kUsed), "a used event");

            // Used in the middle of a pass: the controls after it get -1.
            script.gui = () => {
                script.Ask(0, FocusType.Direct);
                Event.active.Consume();
                script.Ask(0, FocusType.Direct);
                script.Ask(3, FocusType.Direct);
            };
            Check.True(script.Run(kPointerDown, 0, 0), "the event ends used");
            SameIDs(new[] { ids[0], -1, -1 }, script.ids.ToArray(), "after the event was used");

            // Nothing was made or moved: the next control of a new hint gets
            // the next fresh ID.
            script.Plan(0, 0, 4);
            int[] after = script.Pass(kRepaint);
            SameIDs(new[] { ids[0], ids[1] }, new[] { after[0], after[1] }, "the IDs after the used passes");
            Check.Equal(ids[1] + 1, after[2], "no ID was spent on the used passes");
        }

        public static void ControlListsArePerOwner()
        {
            IdentityScript a = IdentityScript.Make("A");
            IdentityScript b = IdentityScript.Make("B");
            a.Plan(0, 0);
            b.Plan(0, 0, 0);
            int[] idsA = a.Pass(kLayout);
            int[] idsB = b.Pass(kLayout);
            Fresh(idsB, idsA[1], "the second script's IDs follow the first's");
            SameIDs(idsA, a.Pass(kRepaint), "A again");
            SameIDs(idsB, b.Pass(kRepaint), "B again");

            // A window's controls draw from the window's list; the end of the
            // pass goes back to the script's, keeping its focusable list.
            // A window ID of its own in every run: lists live as long as the process.
            int windowOwner = ++s_LastWindowID;
            int window = 0;
            a.gui = () => {
                a.Ask(0, FocusType.Tabbable);
                a.Ask(0, FocusType.Direct);
                // As the windows run at the end of the script's pass.
                Internals.SelectControlList(windowOwner, true, Event.active.kind == EventType.Layout);
                window = GUIUtility.NextControlID(0, FocusType.Tabbable);
            };
            a.Pass(kLayout);
            SameIDs(idsA, a.ids.ToArray(), "the script's controls before the window");
            int windowID = window;
            Check.True(windowID > idsB[2], "the window's control has an ID of its own");
            Check.True(Internals.CurrentList() == Internals.ListOf(a.GetInstanceID()), "back to the script's list");
            SameIDs(new[] { idsA[0] }, Internals.Focusable(a.GetInstanceID()), "the script's focusable list");
            SameIDs(new[] { windowID }, Internals.Focusable(windowOwner), "the window's focusable list");
            a.Pass(kRepaint);
            Check.Equal(windowID, window, "the window's control in the next pass");
            SameIDs(new[] { idsA[0] }, Internals.Focusable(a.GetInstanceID()), "kept after the repaint");
        }

        public static void FocusTypesBuildTheTabOrderInLayoutPasses()
        {
            Func<FocusType, object> accepts = focus => GUITestInternals.Call(
                typeof(GUIUtility), "AcceptsKeyboard", new[] { typeof(FocusType) }, focus);
            Check.Equal(false, accepts(FocusType.Direct), "direct");
            Check.Equal(true, accepts(FocusType.Tabbable), "tabbable");
            Check.Equal(false, accepts(FocusType.Inert), "inert");
            Check.Equal(true, accepts((FocusType)3), "above inert");

            IdentityScript script = IdentityScript.Make("Focus");
            bool withC = true;
            script.gui = () => {
                script.Ask(0, FocusType.Tabbable);
                script.Ask(0, FocusType.Direct);
                if (withC)
                    script.Ask(1, FocusType.Tabbable);
                script.Ask(0, FocusType.Inert);
                script.Ask(0, (FocusType)3);
            };
            int[] ids = script.Pass(kLayout);
            int owner = script.GetInstanceID();
            SameIDs(new[] { ids[0], ids[2], ids[4] }, Internals.Focusable(owner), "after the layout pass");

            // Other passes leave the list alone, whatever they ask.
            withC = false;
            script.Pass(kRepaint);
            script.Pass(kKeyDown);
            SameIDs(new[] { ids[0], ids[2], ids[4] }, Internals.Focusable(owner), "after other passes");
            script.Pass(kLayout);
            SameIDs(new[] { ids[0], ids[4] }, Internals.Focusable(owner), "the next layout pass rebuilds it");
        }

        // Focus moves through the list of the running script; past an end it is
        // handed on (the GUI manager's direction) or wraps around.
        public static void MovingFocusWithinAList()
        {
            IdentityScript script = IdentityScript.Make("Move");
            int[] ids = null;
            Action move = null;
            script.gui = () => {
                script.Ask(0, FocusType.Tabbable);
                script.Ask(0, FocusType.Direct);
                script.Ask(0, FocusType.Tabbable);
                if (move != null)
                    move();
            };
            ids = script.Pass(kLayout);
            int a = ids[0];
            int c = ids[2];

            var cases = new[] {
                // from, forward, pass on, expected focus, expected direction
                new { start = -1, forward = true, passOn = true, expect = a, direction = 0 },
                new { start = -1, forward = false, passOn = true, expect = c, direction = 0 },
                new { start = 0, forward = true, passOn = true, expect = c, direction = 0 },
                new { start = 1, forward = true, passOn = true, expect = 0, direction = 1 },
                new { start = 0, forward = false, passOn = true, expect = 0, direction = -1 },
                new { start = 1, forward = true, passOn = false, expect = a, direction = 0 },
                new { start = 0, forward = false, passOn = false, expect = c, direction = 0 },
                new { start = 2, forward = true, passOn = false, expect = a, direction = 0 },
            };
            foreach (var m in cases)
            {
                string what =
                    "from " + m.start + (m.forward ? " forward" : " backward") + (m.passOn ? " passing on" : "");
                GUIUtility.focusedControl = 0;
                Internals.KeyboardDirection = 0;
                var current = m;
                move = () => Internals.MoveKeyboardFocus(current.start, current.forward, current.passOn);
                script.Pass(kRepaint);
                Check.Equal(m.expect, GUIUtility.focusedControl, what + ": focus");
                Check.Equal(m.direction, Internals.KeyboardDirection, what + ": direction");
            }
            Internals.KeyboardDirection = 0;

            // A window's tab key: focus wraps and the event stays unused; from
            // a control that is not in the list nothing moves.
            move = () => Internals.Call("HandleTabKeyInWindow");
            var tabs = new[] {
                new { focus = c, modifiers = 0, expect = a },
                new { focus = a, modifiers = kShift, expect = c },
                new { focus = a, modifiers = 0, expect = c },
                new { focus = ids[1], modifiers = 0, expect = ids[1] },
            };
            foreach (var t in tabs)
            {
                GUIUtility.focusedControl = t.focus;
                Check.Equal(false, script.Run(kKeyDown, kTab, t.modifiers), "a window's tab leaves the event unused");
                Check.Equal(t.expect, GUIUtility.focusedControl, "window tab from " + t.focus);
                Check.Equal(0, Internals.KeyboardDirection, "nothing is handed on");
            }
            GUIUtility.focusedControl = c;
            script.Run(kKeyDown, 'a', 0);
            Check.Equal(c, GUIUtility.focusedControl, "another key moves nothing");
            GUIUtility.focusedControl = 0;
        }

        // Two scripts with tabbable controls under the GUI manager: the tab
        // key walks one script's controls, hands the move on past its end and
        // the next script takes it up with its first control.
        public static void TabWalksTheScriptsThroughTheGUIManager()
        {
            GUIUtility.focusedControl = 0;
            Internals.KeyboardDirection = 0;
            IdentityScript x = IdentityScript.Make("X");
            IdentityScript y = IdentityScript.Make("Y");
            foreach (IdentityScript s in new[] { x, y })
            {
                IdentityScript script = s;
                // The pass itself takes arriving focus and handles the tab key
                // once the script's controls have their IDs.
                script.gui = () => {
                    script.Ask(0, FocusType.Tabbable);
                    script.Ask(0, FocusType.Direct);
                    script.Ask(0, FocusType.Tabbable);
                };
            }
            // The front-most script takes the keyboard.
            GUIPasses.Dispatch(2, 0, 0);
            IdentityScript first = GUIPasses.KeyboardScript() == x.GetInstanceID() ? x : y;
            IdentityScript second = first == x ? y : x;
            Check.Equal(first.GetInstanceID(), GUIPasses.KeyboardScript(), "one of the scripts has the keyboard");
            int[] ids1 = first.ids.ToArray();
            int[] ids2 = second.ids.ToArray();

            // No control of the script focused: the move goes on to the next.
            GUIPasses.Dispatch(kKeyDown, kTab, 0);
            Check.Equal(second.GetInstanceID(), GUIPasses.KeyboardScript(), "handed on");
            Check.Equal(1, Internals.KeyboardDirection, "forward");
            GUIPasses.Repaint();
            Check.Equal(ids2[0], GUIUtility.focusedControl, "the next script focuses its first control");
            Check.Equal(0, Internals.KeyboardDirection, "taken up");

            GUIPasses.Dispatch(kKeyDown, kTab, 0);
            Check.Equal(ids2[2], GUIUtility.focusedControl, "the next tabbable control");
            Check.Equal(second.GetInstanceID(), GUIPasses.KeyboardScript(), "still the same script");

            GUIPasses.Dispatch(kKeyDown, kTab, 0);
            GUIPasses.Repaint();
            Check.Equal(first.GetInstanceID(), GUIPasses.KeyboardScript(), "around to the first script");
            Check.Equal(ids1[0], GUIUtility.focusedControl, "its first control");

            // Shift+tab on a script's first control hands the move back; the
            // previous script takes it with its last control.
            GUIPasses.Dispatch(kKeyDown, kTab, kShift);
            Check.Equal(-1, Internals.KeyboardDirection, "backward");
            GUIPasses.Repaint();
            Check.Equal(second.GetInstanceID(), GUIPasses.KeyboardScript(), "back to the other script");
            Check.Equal(ids2[2], GUIUtility.focusedControl, "its last control");
            GUIUtility.focusedControl = 0;
            Internals.KeyboardDirection = 0;
        }

        public static void StateObjectsAreKeptPerControlAndType()
        {
            const int kControl = 9100001;
            const int kOther = 9100002;
            object state = GUIUtility.FetchStateObject(typeof(PlainState), kControl);
            Check.True(state is PlainState, "made of the type asked for");
            Check.True(state == GUIUtility.FetchStateObject(typeof(PlainState), kControl), "kept");
            Check.True(state == GUIUtility.PeekStateObject(typeof(PlainState), kControl), "peeked");
            Check.True(state == GUIUtility.PeekStateObject(typeof(object), kControl), "as a base type");
            Check.True(GUIUtility.PeekStateObject(typeof(IFocusListener), kControl) == null, "not a listener");
            Check.True(GUIUtility.FetchStateObject(typeof(PlainState), kOther) != state, "one per control");

            // Another type replaces it; a derived type is not the same type.
            object recorder = GUIUtility.FetchStateObject(typeof(FocusRecorder), kControl);
            Check.True(recorder.GetType() == typeof(FocusRecorder), "replaced by the new type");
            Check.True(GUIUtility.PeekStateObject(typeof(PlainState), kControl) == null, "the old one is gone");
            Check.True(recorder == GUIUtility.PeekStateObject(typeof(IFocusListener), kControl), "as its interface");
            object derived = GUIUtility.FetchStateObject(typeof(OtherRecorder), kControl);
            Check.True(derived != recorder && derived.GetType() == typeof(OtherRecorder), "the exact type counts");
            Check.True(derived == GUIUtility.PeekStateObject(typeof(FocusRecorder), kControl), "a derived type peeks");
            object based = GUIUtility.FetchStateObject(typeof(FocusRecorder), kControl);
            Check.True(based != derived && based.GetType() == typeof(FocusRecorder), "nor is a base type");

            // Peeking never makes one.
            Check.True(GUIUtility.PeekStateObject(typeof(PlainState), 9100003) == null, "nothing there");
            Check.True(GUIUtility.PeekStateObject(typeof(PlainState), 9100003) == null, "still nothing there");
        }

        public static void FocusListenersHearEveryChange()
        {
            const int kFirst = 9200001;
            const int kSecond = 9200002;
            GUIUtility.focusedControl = 0;
            ((FocusRecorder)GUIUtility.FetchStateObject(typeof(FocusRecorder), kFirst)).name = "first";
            ((FocusRecorder)GUIUtility.FetchStateObject(typeof(FocusRecorder), kSecond)).name = "second";
            FocusRecorder.s_Heard.Clear();
            GUIUtility.focusedControl = kFirst;
            GUIUtility.focusedControl = kSecond;
            // The same value again: lost, then gained.
            GUIUtility.focusedControl = kSecond;
            GUIUtility.focusedControl = 0;
            Check.Equal("first gained, first lost, second gained, second lost, second gained, second lost",
                        string.Join(", ", FocusRecorder.s_Heard.ToArray()), "what the listeners heard");

            // Focusing a control hands the keyboard to the running script.
            IdentityScript script = IdentityScript.Make("Keyboard");
            script.gui = () => GUIUtility.focusedControl = script.Ask(0, FocusType.Tabbable);
            int id = script.Pass(kPointerDown)[0];
            Check.Equal(id, GUIUtility.focusedControl, "focused in the pass");
            Check.Equal(script.GetInstanceID(), GUIPasses.KeyboardScript(), "the script has the keyboard");
            GUIUtility.focusedControl = 0;
        }

        public static void NamedControlsTakeFocus()
        {
            GUIUtility.focusedControl = 0;
            IdentityScript named = IdentityScript.Make("Named");
            named.gui = () => {
                GUIUtility.NameNextControl("identity first");
                named.Ask(0, FocusType.Tabbable);
                named.Ask(0, FocusType.Tabbable);
                GUI.NameNextControl("identity third");
                named.Ask(0, FocusType.Tabbable);
            };
            int[] ids = named.Pass(kLayout);

            Type idList = Internals.Nested("IDList");
            IDictionary names = (IDictionary)GUITestInternals.GetStatic(idList, "s_NamedControls");
            object record = names["identity third"];
            Check.Equal(ids[2], GUITestInternals.Get(record, "controlID"), "the named control");
            Check.Equal(named.GetInstanceID(), GUITestInternals.Get(record, "scriptID"), "its script");
            Check.Equal(-1, GUITestInternals.Get(record, "windowID"), "outside windows");
            Check.Equal(null, GUITestInternals.GetStatic(idList, "s_PendingName"), "the name was taken");

            // Focusing from another script's pass gives the keyboard to the
            // named control's script.
            ((FocusRecorder)GUIUtility.FetchStateObject(typeof(FocusRecorder), ids[2])).name = "third";
            FocusRecorder.s_Heard.Clear();
            IdentityScript other = IdentityScript.Make("Other");
            string focus = "identity third";
            other.gui = () => GUIUtility.FocusNamedControl(focus);
            other.Pass(kPointerDown);
            Check.Equal(ids[2], GUIUtility.focusedControl, "the third control has focus");
            Check.Equal(named.GetInstanceID(), GUIPasses.KeyboardScript(), "its script has the keyboard");
            Check.Equal("third gained", string.Join(", ", FocusRecorder.s_Heard.ToArray()), "listener");

            // Focused already: nothing happens, not even the listener's calls.
            other.Pass(kPointerDown);
            Check.Equal("third gained", string.Join(", ", FocusRecorder.s_Heard.ToArray()), "no second gain");

            // An unknown name changes nothing.
            focus = "identity nobody";
            other.Pass(kPointerDown);
            Check.Equal(ids[2], GUIUtility.focusedControl, "still the third control");

            GUI.FocusNamedControl("identity first");
            Check.Equal(ids[0], GUIUtility.focusedControl, "the first control by its name");
            Check.Equal("third gained, third lost", string.Join(", ", FocusRecorder.s_Heard.ToArray()), "lost");
            GUIUtility.focusedControl = 0;
        }

        public static void RequireGUIPassOnlyPassesInsideAPass()
        {
            Check.Raises(typeof(ArgumentException), kOutsidePass, () => Internals.RequireGUIPass(), "before a pass");
            Check.Raises(typeof(ArgumentException), kOutsidePass, () => GUI.GetActiveSkin(),
                         "a GUI operation outside a pass");
            IdentityScript script = IdentityScript.Make("Require");
            bool inside = false;
            script.gui = () => {
                Internals.RequireGUIPass();
                inside = true;
            };
            script.Pass(kRepaint);
            Check.True(inside, "inside OnGUI it passes");
            Check.Raises(typeof(ArgumentException), kOutsidePass, () => Internals.RequireGUIPass(), "after the pass");
        }

        public static void AnAbortWrappedInAnotherExceptionEndsThePass()
        {
            Func<Exception, bool> end = e => (bool)GUITestInternals.Call(typeof(GUIUtility), "EndGUIFromException",
                                                                         new[] { typeof(Exception) }, e);
            IdentityScript script = IdentityScript.Make("Abort");
            script.Plan(0, 0);
            int[] ids = script.Pass(kLayout);

            bool? fromNull = null;
            bool? fromOther = null;
            bool stillInside = false;
            script.gui = () => {
                script.Ask(0, FocusType.Direct);
                fromNull = end(null);
                fromOther = end(new InvalidOperationException("not an abort"));
                stillInside = GUITestInternals.InsideGUIPass();
                Event.active.Consume();
                throw new Exception("wrapper", new GUIPassAbort());
            };
            Check.True(script.Run(kPointerDown, 0, 0), "the event was used before the abort");
            Check.Equal(false, fromNull.Value, "no exception");
            Check.Equal(false, fromOther.Value, "a script's own exception");
            Check.True(stillInside, "which leaves the pass open");
            Check.True(!GUITestInternals.InsideGUIPass(), "the wrapped abort ended the pass");

            // The next pass starts at the first control again.
            script.Plan(0, 0);
            SameIDs(ids, script.Pass(kRepaint), "the IDs after the abort");
        }

        public static void BuiltinSkinsInThePlayer()
        {
            Func<int, object> skin = mode => GUITestInternals.Call(typeof(GUIUtility), "BuiltinSkin",
                                                                   new[] { typeof(int) }, mode);
            // The player loads the game skin only; this data has none, so a
            // skin of plain styles stands in for it, the same one every time.
            GUISkin plain = skin(0) as GUISkin;
            Check.True((object)plain != null, "a stand-in for the missing game skin");
            Check.True((object)plain == skin(0), "made once");
            Check.Equal(null, skin(1), "mode 1");
            Check.Equal(null, skin(2), "mode 2");
            Check.Raises(typeof(IndexOutOfRangeException), () => skin(3), "mode 3");
            Check.Raises(typeof(IndexOutOfRangeException), () => skin(-1), "mode -1");

            IdentityScript script = IdentityScript.Make("Skin");
            object active = "unset";
            bool clicked = true;
            script.gui = () => {
                active = GUI.GetActiveSkin();
                // The controls that draw with the skin's slots work with it.
                clicked = GUI.PressButton(new Rect(0, 0, 10, 10), "x");
            };
            script.Pass(kRepaint);
            Check.True((object)plain == active, "the pass runs with the stand-in");
            Check.True(!clicked, "a repaint clicks nothing");
            Check.True(plain.pushButton != null && plain.LookUpStyle("PushButton") == plain.pushButton,
                       "every slot holds a style, found by name");
            Check.True(plain.LookUpStyle("scrollbarhknob") == plain.scrollKnobH, "scrollbar parts by name");
            Check.True(plain.settings != null, "with the default settings");
        }

        // Every level load makes new scripts under new instance IDs: the
        // control list, the layout cache, the controls' state objects and
        // names of a destroyed script must not stay behind.
        public static void ADestroyedScriptsStateGoesAtTheLoadsCleanUp()
        {
            IdentityScript gone = IdentityScript.Make("Gone");
            IdentityScript kept = IdentityScript.Make("Kept");
            foreach (IdentityScript s in new[] { gone, kept })
            {
                IdentityScript script = s;
                script.gui = () => {
                    GUIUtility.NameNextControl("field of " + script.name);
                    int id = script.Ask(0, FocusType.Direct);
                    GUIUtility.FetchStateObject(typeof(PlainState), id);
                };
            }
            GUIPasses.Dispatch(kPointerDown, 0, 0);
            int goneID = gone.GetInstanceID();
            int keptID = kept.GetInstanceID();
            int goneControl = gone.ids[0];
            int keptControl = kept.ids[0];
            IDictionary lists = (IDictionary)GUITestInternals.GetStatic(typeof(GUIUtility), "s_ControlLists");
            IDictionary caches = (IDictionary)GUITestInternals.GetStatic(typeof(GUILayoutUtility), "s_ScriptCaches");
            IDictionary names = (IDictionary)GUITestInternals.GetStatic(Internals.Nested("IDList"), "s_NamedControls");
            Check.True(lists.Contains(goneID) && caches.Contains(goneID), "the pass made the script's list and cache");
            Check.True(names.Contains("field of Gone"), "and named its control");

            TorvuEngine.Object.DestroyImmediate(gone.gameObject);
            // Nothing goes before the clean-up.
            Check.True(lists.Contains(goneID), "kept until the clean-up");
            GUIPasses.ReleaseDestroyedScriptStates();
            Check.True(!lists.Contains(goneID), "the list is gone");
            Check.True(!caches.Contains(goneID), "the layout cache is gone");
            Check.True(GUIUtility.PeekStateObject(typeof(PlainState), goneControl) == null, "the state object is gone");
            Check.True(!names.Contains("field of Gone"), "the name is gone");

            // A live script keeps everything.
            Check.True(lists.Contains(keptID) && caches.Contains(keptID), "the other script keeps its own");
            Check.True(GUIUtility.PeekStateObject(typeof(PlainState), keptControl) != null, "and its state object");
            Check.True(names.Contains("field of Kept"), "and its name");
            TorvuEngine.Object.DestroyImmediate(kept.gameObject);
            GUIPasses.ReleaseDestroyedScriptStates();
        }

        public static void PointsAndTheMatrixAboutAPivot()
        {
            IdentityScript script = IdentityScript.Make("Matrix");
            Vector2 screen = new Vector2();
            Vector2 back = new Vector2();
            Vector3 turned = new Vector3();
            Vector3 scaled = new Vector3();
            Vector3 turnedPivot = new Vector3();
            script.gui = () => {
                Event e = Event.active;
                GUITestInternals.Call(typeof(GUIClip), "Push",
                                      new[] { typeof(Event), typeof(int), typeof(Rect), typeof(Vector2),
                                              typeof(Vector2), typeof(bool) },
                                      e, (int)e.kind, new Rect(10, 20, 100, 100), new Vector2(0, 0),
                                      new Vector2(0, 0), false);
                screen = GUIUtility.ToScreenPoint(new Vector2(1, 2));
                back = GUIUtility.FromScreenPoint(new Vector2(11, 22));

                Matrix4x4 doubled = Matrix4x4.TRS(Vector3.allZero, Quaternion.noRotation, new Vector3(2, 2, 1));
                // The pivot (5, 5) of the area is (15, 25) on the screen without
                // the GUI matrix, which the turn comes before: the point (12.5,
                // 12.5) is doubled to (25, 25), then turned about (15, 25).
                GUI.SetTransform(doubled);
                GUIUtility.RotateAbout(90.0F, new Vector2(5, 5));
                turned = GUI.GetTransform().ProjectPoint(new Vector3(12.5F, 12.5F, 0));
                turnedPivot = GUI.GetTransform().ProjectPoint(new Vector3(7.5F, 12.5F, 0));
                // Scaling takes the pivot through the matrix as it is: (5, 5)
                // doubled, in the area, is (20, 30) on the screen.
                GUI.SetTransform(doubled);
                GUIUtility.ScaleAbout(new Vector2(2, 3), new Vector2(5, 5));
                scaled = GUI.GetTransform().ProjectPoint(new Vector3(11, 16, 0));
                GUI.SetTransform(Matrix4x4.unitMatrix);
                GUITestInternals.Call(typeof(GUIClip), "Pop", new[] { typeof(Event), typeof(int) }, e, (int)e.kind);
            };
            script.Pass(kRepaint);
            Near(11, 22, screen.x, screen.y, "to the screen");
            Near(1, 2, back.x, back.y, "from the screen");
            Near(15, 35, turned.x, turned.y, "a quarter turn about the pivot");
            Near(15, 25, turnedPivot.x, turnedPivot.y, "the pivot stays");
            Near(24, 36, scaled.x, scaled.y, "scaled about the pivot");
        }

        static void Near(float x, float y, float actualX, float actualY, string what)
        {
            if (Math.Abs(x - actualX) > 1e-3F || Math.Abs(y - actualY) > 1e-3F)
                throw new ScriptCheckFailed(what + ": expected (" + x + ", " + y + "), got (" + actualX + ", " +
                                            actualY + ")");
        }
    }
}
