namespace TorvuEngine
{
    // Keyboard navigation: the tab key moves focus through the tabbable
    // controls of the running script (or window) in call order; past either
    // end of a script's controls the GUI manager hands the move on to the next
    // script in its keyboard order, while inside a window focus wraps around.
    public sealed partial class GUIUtility
    {
        const int kTabKeyCode = 9;
        const int kShiftModifier = 1;

        // Whether a control of this focus type takes part in tab navigation.
        internal static bool AcceptsKeyboard(FocusType focus)
        {
            return focus == FocusType.Tabbable || (int)focus > (int)FocusType.Inert;
        }

        // A script's tab handling: in the layout pass it asks the GUI manager
        // for a place in the keyboard order when it has tabbable controls; a
        // tab key down while it holds keyboard focus moves focus and uses the
        // event.
        internal static void HandleTabKey()
        {
            Event current = Event.active;
            if (current == null || s_CurrentList == null)
                return;
            EventType kind = current.kind;
            if (kind == EventType.Layout && s_CurrentList.m_Focusable.Count != 0)
                SetHasKeyboardControl(true);
            if (IsTabKeyDown(current, kind) && CurrentScriptHasKeyboardFocus())
            {
                int from = s_CurrentList.m_Focusable.IndexOf(s_FocusedControl);
                if (from < 0)
                    from = s_CurrentList.m_Focusable.Count;
                MoveKeyboardFocus(from, (current.m_Modifiers & kShiftModifier) == 0, true);
                current.Consume();
            }
        }

        // A window's tab handling: focus moves only when one of the window's
        // own controls has it, and wraps at the ends. The event stays unused.
        internal static void HandleTabKeyInWindow()
        {
            Event current = Event.active;
            if (current == null || s_CurrentList == null || !IsTabKeyDown(current, current.kind))
                return;
            int from = s_CurrentList.m_Focusable.IndexOf(s_FocusedControl);
            if (from < 0)
                return;
            MoveKeyboardFocus(from, (current.m_Modifiers & kShiftModifier) == 0, false);
        }

        // Focus arriving from another script: forward focuses the first
        // tabbable control, backward the last. A script without controls hands
        // the move on unchanged.
        internal static void TakeKeyboardDirection()
        {
            Event current = Event.active;
            if (current == null || s_CurrentList == null || current.kind == EventType.Layout)
                return;
            if (!CurrentScriptHasKeyboardFocus())
                return;
            int direction = GetKeyboardDirection();
            if (s_CurrentList.m_Entries.Count == 0)
            {
                SetKeyboardDirection(direction);
                return;
            }
            if (direction == 1)
            {
                SetKeyboardDirection(0);
                MoveKeyboardFocus(-1, true, true);
            }
            else if (direction == -1)
            {
                SetKeyboardDirection(0);
                MoveKeyboardFocus(-1, false, true);
            }
        }

        // Focus to the tabbable control after (or before) index from of the
        // current list; -1 starts before the first (or after the last). Past
        // an end, passOn hands the move to the next (or previous) script;
        // without it focus wraps around.
        internal static void MoveKeyboardFocus(int from, bool forward, bool passOn)
        {
            if (s_CurrentList == null)
                return;
            System.Collections.Generic.List<int> focusable = s_CurrentList.m_Focusable;
            int count = focusable.Count;
            if (from == -1)
                from = forward ? -1 : count;
            int index = forward ? from + 1 : from - 1;
            if (index >= 0 && index < count)
            {
                focusedControl = focusable[index];
                return;
            }
            if (index < 0)
            {
                if (passOn)
                    SetKeyboardDirection(-1);
                else if (count >= 1)
                    focusedControl = focusable[count - 1];
                return;
            }
            if (passOn)
                SetKeyboardDirection(1);
            else if (count >= 1)
                focusedControl = focusable[0];
        }

        static bool IsTabKeyDown(Event current, EventType kind)
        {
            return kind == EventType.KeyDown && current.m_KeyCode == kTabKeyCode;
        }
    }
}
