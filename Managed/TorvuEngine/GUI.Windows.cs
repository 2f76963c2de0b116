using System;
using System.Collections;
using System.Collections.Generic;

namespace TorvuEngine
{
    // GUI windows: movable, overlapping areas whose contents a script's
    // window function draws. A script declares a window with ShowWindow in
    // every pass; the window itself lives in a table between passes, in a
    // front-to-back order. The windows get input before the scripts' own
    // controls (BeginWindows, called by the GUI manager) and are laid out and
    // drawn after them (EndWindows, at the end of the pass that ends the
    // windows).
    public sealed partial class GUI
    {
        const int kWindowTabKeyCode = 9;
        const string kDragOutsideWindowError = "MoveWindowByDrag can only be called from inside a window function.";

        // Draws the contents of the window with this ID, in the window's own
        // coordinates.
        public delegate void WindowFunction(int id);

        // A window between passes.
        internal sealed class _Window : IComparable
        {
            // Every window, by ID (boxed).
            internal static Hashtable s_Windows = new Hashtable();
            // The window whose function runs; null outside window functions.
            internal static _Window s_Current;
            // Windows made so far; breaks ties between equal orders.
            static int s_Created;

            // Draws the frame on repaint; the layout's style.
            internal GUIStyle m_Style;
            internal GUIContent m_Title;
            internal WindowFunction m_Function;
            internal GUISkin m_Skin;
            internal Rect m_Rect;
            // Lower is further to the front.
            internal int m_Order;
            internal int m_ID;
            // ShowWindow was called since the last layout event.
            internal bool m_Used;
            // Dragged since the last ShowWindow: the dragged rect wins once.
            internal bool m_Moved;
            // The layout of the contents is forced to the window's size.
            internal bool m_ForceRect;
            // The GUI state at the ShowWindow call, which the function runs in.
            internal Color m_Color;
            internal Color m_BackgroundColor;
            internal Color m_ContentColor;
            internal Matrix4x4 m_Matrix;
            internal bool m_Enabled;
            // Of two windows of the same order the older is in front.
            internal int m_Creation;

            // A new window goes behind the others.
            internal _Window(int id)
            {
                m_Title = new GUIContent();
                m_ID = id;
                m_Order = s_Windows.Count;
                m_Creation = s_Created++;
            }

            // The window of the ID; null, with an error logged, when there is none.
            internal static _Window Find(int id)
            {
                _Window window = s_Windows[id] as _Window;
                if (window == null)
                    Debug.PrintLevel2("There is no GUI window with the ID " + id);
                return window;
            }

            // Runs the window function inside the window's area, with the
            // window's own control IDs; its controls show keyboard focus only
            // in the focused window.
            internal void Run()
            {
                Event current = Event.active;
                GUIUtility.SelectControlList(m_ID, true, current.m_Type == (int)EventType.Layout);
                // Passes without a layout pass between them read the same
                // tree again from its start.
                GUILayoutUtility.ResumeWindowLayout(m_ID);
                s_Current = this;
                try
                {
                    GUIClip.Push(m_Rect);
                    GUIStyle.s_InFocusedWindow = s_FocusedWindowID == m_ID;
                    // A window without a function has no contents.
                    if (m_Function != null)
                        m_Function(m_ID);
                    GUIStyle.s_InFocusedWindow = true;
                    GUIClip.Pop(current, current.m_Type);
                }
                finally
                {
                    // A function that raised leaves no window running.
                    GUIStyle.s_InFocusedWindow = true;
                    s_Current = null;
                }
            }

            // The colours, matrix, skin and enabled flag of the ShowWindow call.
            internal void RestoreGUIState()
            {
                SetTintColor(m_Color);
                SetBackdropColor(m_BackgroundColor);
                SetInkColor(m_ContentColor);
                SetTransform(m_Matrix);
                SetActiveSkin(m_Skin);
                SetInputEnabled(m_Enabled);
            }

            // Front-most first.
            public int CompareTo(object other)
            {
                return m_Order - ((_Window)other).m_Order;
            }
        }

        // ---------------------------------------------------------------
        // Declaring windows

        public static Rect ShowWindow(int id, Rect clientRect, WindowFunction func, string text)
        {
            return RunWindow(id, clientRect, func, GUIContent.Scratch(text), GetActiveSkin().frame, true);
        }

        public static Rect ShowWindow(int id, Rect clientRect, WindowFunction func, Texture image)
        {
            return RunWindow(id, clientRect, func, GUIContent.Scratch(image), GetActiveSkin().frame, true);
        }

        public static Rect ShowWindow(int id, Rect clientRect, WindowFunction func, GUIContent content)
        {
            return RunWindow(id, clientRect, func, content, GetActiveSkin().frame, true);
        }

        public static Rect ShowWindow(int id, Rect clientRect, WindowFunction func, string text, GUIStyle style)
        {
            return RunWindow(id, clientRect, func, GUIContent.Scratch(text), style, true);
        }

        public static Rect ShowWindow(int id, Rect clientRect, WindowFunction func, Texture image, GUIStyle style)
        {
            return RunWindow(id, clientRect, func, GUIContent.Scratch(image), style, true);
        }

        public static Rect ShowWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style)
        {
            return RunWindow(id, clientRect, func, title, style, true);
        }

        // Declares the window for this pass and returns its rect: the
        // caller's, unless the user dragged the window since the last call.
        // The function runs later, in the windows' own passes.
        public static Rect RunWindow(int id, Rect clientRect, WindowFunction func, GUIContent title, GUIStyle style,
                                     bool forceRect)
        {
            GUIUtility.RequireGUIPass();
            _Window window = _Window.s_Windows[id] as _Window;
            if (window == null)
            {
                window = new _Window(id);
                _Window.s_Windows[id] = window;
                s_WindowOrderDirty = true;
            }
            if (!window.m_Moved)
                window.m_Rect = clientRect;
            window.m_Moved = false;

            window.m_Style = style;
            window.m_Title.text = title.text;
            window.m_Title.image = title.image;
            window.m_Title.tooltip = title.tooltip;
            window.m_Function = func;
            window.m_Used = true;
            window.m_Enabled = GetInputEnabled();
            window.m_Color = GetTintColor();
            window.m_BackgroundColor = GetBackdropColor();
            window.m_Matrix = GetTransform();
            window.m_Skin = GetActiveSkin();
            window.m_ContentColor = GetInkColor();
            window.m_ForceRect = forceRect;
            return window.m_Rect;
        }

        // ---------------------------------------------------------------
        // Inside a window function

        // Lets the user drag the window by the whole of its area.
        public static void MoveWindowByDrag()
        {
            MoveWindowByDrag(new Rect(0.0F, 0.0F, 10000.0F, 10000.0F));
        }

        // Lets the user drag the window by this part of it (in the window's
        // coordinates). The pointer's movement is measured on the screen and
        // mapped back through the window's matrix.
        public static void MoveWindowByDrag(Rect position)
        {
            GUIUtility.RequireGUIPass();
            _Window window = _Window.s_Current;
            if (window == null)
            {
                Debug.PrintLevel2(kDragOutsideWindowError);
                return;
            }
            int id = GUIUtility.NextControlID(FocusType.Inert);
            WindowDragState state = (WindowDragState)GUIUtility.FetchStateObject(typeof(WindowDragState), id);
            Event current = Event.active;
            switch (current.KindForControl(id))
            {
                case EventType.PointerDown:
                    if (position.Encloses(current.m_MousePosition) && GUIUtility.captureControl == 0)
                    {
                        GUIUtility.captureControl = id;
                        current.Consume();
                        Vector3 origin =
                            window.m_Matrix.ProjectPoint(new Vector3(window.m_Rect.left, window.m_Rect.top, 0.0F));
                        state.dragStartPosition =
                            Vector2.Difference(GUIClip.GetAbsoluteMousePosition(), Vector2.FromVector3(origin));
                        state.dragStartRect = window.m_Rect;
                    }
                    break;
                case EventType.PointerUp:
                    if (GUIUtility.captureControl == id)
                    {
                        GUIUtility.captureControl = 0;
                        current.Consume();
                    }
                    break;
                case EventType.PointerDrag:
                    if (GUIUtility.captureControl == id)
                    {
                        Vector2 screen =
                            Vector2.Difference(GUIClip.GetAbsoluteMousePosition(), state.dragStartPosition);
                        Vector3 p = window.m_Matrix.invertedMatrix.ProjectPoint(Vector2.ToVector3(screen));
                        window.m_Rect = new Rect(p.x, p.y, state.dragStartRect.width, state.dragStartRect.height);
                        window.m_Moved = true;
                        current.Consume();
                    }
                    break;
            }
        }

        // ---------------------------------------------------------------
        // Order and focus

        // To the front of every window, at the next pointer press or once the
        // order is sorted again.
        public static void RaiseWindow(int id)
        {
            GUIUtility.RequireGUIPass();
            _Window window = _Window.Find(id);
            if (window == null)
                return;
            window.m_Order = -1;
            s_WindowOrderDirty = true;
        }

        // Behind every window.
        public static void LowerWindow(int id)
        {
            GUIUtility.RequireGUIPass();
            _Window window = _Window.Find(id);
            if (window == null)
                return;
            window.m_Order = 10000;
            s_WindowOrderDirty = true;
        }

        // The window whose controls show keyboard focus, and that gets the
        // key events.
        public static void FocusWindowByID(int id)
        {
            GUIUtility.RequireGUIPass();
            s_FocusedWindowID = id;
        }

        public static void ClearWindowFocus()
        {
            GUIUtility.RequireGUIPass();
            s_FocusedWindowID = -1;
        }

        // ---------------------------------------------------------------
        // The windows' passes

        // The windows' input pass, called by the GUI manager for every event
        // before the scripts that lie behind the windows. A pointer press
        // focuses the window under the pointer and brings it to the front,
        // then goes to that window's controls; pointer, drag-and-drop events
        // go to the window under the pointer (or to the focused window while
        // one of its controls holds the pointer), everything else to the
        // focused window. The event ends used when a window's control took it.
        public static void BeginWindows(Event evt, int skinMode, int ignored)
        {
            GUIUtility.BeginGUI(evt, skinMode, 0, 1);
            bool completed = false;
            try
            {
                Matrix4x4 saved = GetTransform();
                _Window target = null;
                switch (evt.kind)
                {
                    case EventType.Layout:
                        foreach (_Window window in _Window.s_Windows.Values)
                            window.m_Used = false;
                        break;
                    case EventType.PointerDown:
                        target = FocusAndRaiseWindowUnderPointer();
                        break;
                    case EventType.PointerUp:
                    case EventType.PointerDrag:
                        target = GUIUtility.captureControl == 0 ? WindowUnderPointer()
                                                                : _Window.s_Windows[s_FocusedWindowID] as _Window;
                        break;
                    case EventType.DragHover:
                    case EventType.DragDrop:
                    case EventType.DragExit:
                        target = WindowUnderPointer();
                        break;
                    case EventType.Repaint:
                        break;
                    default:
                        target = _Window.s_Windows[s_FocusedWindowID] as _Window;
                        break;
                }
                if (target != null)
                {
                    target.RestoreGUIState();
                    target.Run();
                    GUIUtility.SetDidGUIWindowsEatLastEvent(true);
                }
                if (evt.m_Type == (int)EventType.KeyDown && evt.m_KeyCode == kWindowTabKeyCode)
                    GUIUtility.HandleTabKeyInWindow();
                SetTransform(saved);
                completed = true;
            }
            catch (GUIPassAbort)
            {
                // A window function left the pass on purpose.
            }
            finally
            {
                EndWindowsInputPass(evt, completed);
            }
        }

        // The input pass has no OnGUI of its own whose end would close it: it
        // closes its clip pass here and leaves the pass state as an aborted
        // pass does, so that no clip stays open and GUI calls made outside
        // OnGUI are refused again until the next script's pass starts.
        static void EndWindowsInputPass(Event evt, bool completed)
        {
            try
            {
                if (completed)
                    GUIClip.End((int)evt.kind);
                else
                    GUIClip.EndThroughException();
            }
            finally
            {
                GUIUtility.LeaveGUIPass();
            }
        }

        // A press clears the window focus; the window under the pointer takes
        // it and moves to the front. The order is numbered anew when it
        // changed.
        static _Window FocusAndRaiseWindowUnderPointer()
        {
            s_FocusedWindowID = -1;
            _Window hit = null;
            foreach (_Window window in SortedWindows())
            {
                SetTransform(window.m_Matrix);
                if (window.m_Rect.Encloses(Event.active.m_MousePosition))
                {
                    hit = (_Window)_Window.s_Windows[window.m_ID];
                    s_FocusedWindowID = hit.m_ID;
                    hit.m_Order = -1;
                    break;
                }
            }
            if (hit != null || s_WindowOrderDirty)
            {
                List<_Window> sorted = SortedWindows();
                for (int i = 0; i < sorted.Count; i++)
                    sorted[i].m_Order = i;
                s_WindowOrderDirty = false;
            }
            return hit;
        }

        // At the end of the pass that ends the windows: a layout event lays
        // out every window declared since the last one and forgets the
        // others; a repaint draws them from the back to the front.
        public static void EndWindows()
        {
            ResetPassState();
            Event current = Event.active;
            if (current == null)
                return;
            EventType kind = current.kind;
            if (kind == EventType.Layout)
                LayOutWindows();
            else if (kind == EventType.Repaint)
                PaintWindows(current);
        }

        static void LayOutWindows()
        {
            Hashtable kept = new Hashtable();
            // A window function may declare windows of its own: the walk goes
            // over the table as it was.
            ArrayList windows = new ArrayList(_Window.s_Windows.Values);
            foreach (_Window window in windows)
            {
                if (!window.m_Used)
                    continue;
                GUILayoutOption[] options = new GUILayoutOption[0];
                if (window.m_ForceRect)
                    options = new GUILayoutOption[] { GUILayout.ExactWidth(window.m_Rect.width),
                                                      GUILayout.ExactHeight(window.m_Rect.height) };
                GUILayoutUtility.StartWindowLayout(window.m_ID, window.m_Style, options);
                window.RestoreGUIState();
                window.Run();
                GUILayoutUtility.ArrangeAll();
                kept[window.m_ID] = window;
            }
            _Window.s_Windows = kept;
        }

        static void PaintWindows(Event current)
        {
            List<_Window> sorted = SortedWindows();
            for (int i = sorted.Count - 1; i >= 0; i--)
            {
                _Window window = sorted[i];
                window.RestoreGUIState();
                bool inside = window.m_Rect.Encloses(current.m_MousePosition);
                if (window.m_Style != null && window.m_Style != GUIStyle.blank)
                    window.m_Style.Draw(window.m_Rect, window.m_Title, inside, false, window.m_ID == s_FocusedWindowID,
                                        false);
                if (inside)
                    GUIUtility.mouseUsed = true;
                window.Run();
            }
        }

        // Every window, front-most first; windows of the same order keep the
        // order in which they were made.
        static List<_Window> SortedWindows()
        {
            List<_Window> sorted = new List<_Window>(_Window.s_Windows.Count);
            foreach (_Window window in _Window.s_Windows.Values)
                sorted.Add(window);
            sorted.Sort(CompareForSorting);
            return sorted;
        }

        static int CompareForSorting(_Window a, _Window b)
        {
            int order = a.CompareTo(b);
            return order != 0 ? order : a.m_Creation - b.m_Creation;
        }

        // The front-most window whose rect holds the pointer, each tested
        // under its own matrix.
        static _Window WindowUnderPointer()
        {
            foreach (_Window window in SortedWindows())
            {
                SetTransform(window.m_Matrix);
                if (window.m_Rect.Encloses(Event.active.m_MousePosition))
                    return window;
            }
            return null;
        }
    }
}
