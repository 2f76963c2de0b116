using System;
using System.Collections.Generic;

namespace TorvuEngine
{
    // The event the running GUI pass works on, and the kind each control sees
    // of it.
    public sealed partial class Event
    {
        const int kPointerDown = (int)EventType.PointerDown;
        const int kPointerUp = (int)EventType.PointerUp;
        const int kPointerMove = (int)EventType.PointerMove;
        const int kPointerDrag = (int)EventType.PointerDrag;
        const int kKeyDown = (int)EventType.KeyDown;
        const int kKeyUp = (int)EventType.KeyUp;
        const int kScrollWheel = (int)EventType.ScrollWheel;
        const int kRepaint = (int)EventType.Repaint;
        const int kLayout = (int)EventType.Layout;
        const int kIgnore = (int)EventType.Ignore;
        const int kUsed = (int)EventType.Used;

        static Event s_Active;

        // Null until the first GUI pass; set by GUIUtility.BeginGUI.
        public static Event active
        {
            get { return s_Active; }
            set { s_Active = value; }
        }

        // The kind, as controls see it. Only the active event is filtered:
        // while the GUI ignores input, only repaint, layout and used pass; and
        // a pointer press or release outside the innermost clip area reads as
        // ignore. Setting stores the kind as it is.
        public EventType kind
        {
            get
            {
                int type = m_Type;
                if (!ReferenceEquals(this, s_Active))
                    return (EventType)type;
                if (!GUI.GetInputEnabled())
                    return type == kRepaint || type == kLayout || type == kUsed ? (EventType)type : EventType.Ignore;
                if (GUIClip.enabled)
                    return (EventType)type;
                return type == kPointerDown || type == kPointerUp ? EventType.Ignore : (EventType)type;
            }
            set { m_Type = (int)value; }
        }

        // A control took the event; the ones after it see it as used.
        public void Consume()
        {
            m_Type = kUsed;
        }

        public bool isKeyKind
        {
            get
            {
                EventType filtered = kind;
                return filtered == EventType.KeyDown || filtered == EventType.KeyUp;
            }
        }

        public bool isPointerKind
        {
            get
            {
                int filtered = (int)kind;
                return filtered >= kPointerDown && filtered <= kPointerDrag;
            }
        }

        // The kind as the control with this ID sees it. While some control is
        // hot, pointer events outside the innermost clip area reach only that
        // control, and key and wheel events only the hot control and the
        // control with keyboard focus.
        public EventType KindForControl(int controlID)
        {
            int hot = GUIUtility.captureControl;
            if (hot == 0)
                return kind;
            int type = m_Type;
            switch (type)
            {
                case kPointerDown:
                case kPointerUp:
                case kPointerMove:
                case kPointerDrag:
                    if (!GUI.GetInputEnabled())
                        return EventType.Ignore;
                    if (GUIClip.enabled || hot == controlID)
                        return (EventType)type;
                    return EventType.Ignore;
                case kKeyDown:
                case kKeyUp:
                case kScrollWheel:
                    if (!GUI.GetInputEnabled())
                        return EventType.Ignore;
                    if (GUIClip.enabled || hot == controlID || GUIUtility.focusedControl == controlID)
                        return (EventType)type;
                    return EventType.Ignore;
                default:
                    return (EventType)type;
            }
        }

        // What a named key does to a key-down event built from its name.
        enum FunctionBit
        {
            Unchanged,
            Set,
            Cleared
        }

        struct NamedKey
        {
            public readonly string name;
            public readonly short keyId;
            public readonly char typed;
            public readonly FunctionBit function;

            public NamedKey(string name, KeyCode keyId, char typed, FunctionBit function)
            {
                this.name = name;
                this.keyId = (short)keyId;
                this.typed = typed;
                this.function = function;
            }
        }

        // Compared in this order, after the text was lower-cased.
        static readonly NamedKey[] s_NamedKeys = BuildNamedKeys();

        static NamedKey[] BuildNamedKeys()
        {
            List<NamedKey> keys = new List<NamedKey>();
            for (int digit = 0; digit <= 9; digit++)
                keys.Add(new NamedKey("[" + digit + "]", KeyCode.Keypad0 + digit, (char)('0' + digit),
                                      FunctionBit.Unchanged));
            keys.Add(new NamedKey("[.]", KeyCode.KeypadPeriod, '.', FunctionBit.Unchanged));
            keys.Add(new NamedKey("[/]", KeyCode.KeypadDivide, '/', FunctionBit.Unchanged));
            keys.Add(new NamedKey("[-]", KeyCode.KeypadMinus, '-', FunctionBit.Unchanged));
            keys.Add(new NamedKey("[+]", KeyCode.KeypadPlus, '+', FunctionBit.Unchanged));
            keys.Add(new NamedKey("[=]", KeyCode.KeypadEquals, '=', FunctionBit.Unchanged));
            keys.Add(new NamedKey("equals", KeyCode.KeypadEquals, '=', FunctionBit.Unchanged));
            keys.Add(new NamedKey("enter", KeyCode.KeypadEnter, '\n', FunctionBit.Unchanged));
            keys.Add(new NamedKey("up", KeyCode.Up, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("down", KeyCode.Down, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("left", KeyCode.Left, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("right", KeyCode.Right, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("insert", KeyCode.Insert, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("home", KeyCode.Home, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("end", KeyCode.End, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("pgdown", KeyCode.PageDown, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("page up", KeyCode.PageUp, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("pgup", KeyCode.PageUp, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("page down", KeyCode.PageDown, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("backspace", KeyCode.Backspace, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("delete", KeyCode.Delete, '\0', FunctionBit.Set));
            keys.Add(new NamedKey("tab", KeyCode.Tab, '\0', FunctionBit.Unchanged));
            for (int f = 1; f <= 15; f++)
                keys.Add(new NamedKey("f" + f, KeyCode.F1 + (f - 1), '\0', FunctionBit.Set));
            keys.Add(new NamedKey("escape", KeyCode.Escape, '\0', FunctionBit.Unchanged));
            keys.Add(new NamedKey("return", KeyCode.Return, '\n', FunctionBit.Cleared));
            // Space types its character without a key id.
            keys.Add(new NamedKey("space", KeyCode.None, ' ', FunctionBit.Cleared));
            return keys.ToArray();
        }

        // A key-down event from a key combination: modifier prefixes ('#'
        // shift, '^' control, '&' alt, '%' command), then a key name (see
        // s_NamedKeys, any case) or a single character. An unknown longer
        // name is logged and its first character used; nothing after the
        // prefixes raises IndexOutOfRangeException.
        public static Event FromKeyCombination(string combination)
        {
            Event made = new Event();
            made.m_Type = kKeyDown;
            int start = 0;
            for (; start < combination.Length; start++)
            {
                int modifier;
                switch (combination[start])
                {
                    case '#':
                        modifier = (int)Modifiers.Shift;
                        break;
                    case '^':
                        modifier = (int)Modifiers.Control;
                        break;
                    case '&':
                        modifier = (int)Modifiers.Alt;
                        break;
                    case '%':
                        modifier = (int)Modifiers.Command;
                        break;
                    default:
                        modifier = 0;
                        break;
                }
                if (modifier == 0)
                    break;
                made.m_Modifiers |= modifier;
            }
            // Invariant, so that a name reads the same under every culture.
            string key = combination.Substring(start).ToLowerInvariant();
            foreach (NamedKey named in s_NamedKeys)
            {
                if (named.name != key)
                    continue;
                made.m_KeyCode = named.keyId;
                made.m_Character = named.typed;
                if (named.function == FunctionBit.Set)
                    made.m_Modifiers |= (int)Modifiers.FunctionKey;
                else if (named.function == FunctionBit.Cleared)
                    made.m_Modifiers &= ~(int)Modifiers.FunctionKey;
                return made;
            }
            if (key.Length != 1)
                Debug.PrintLevel2("Unknown key name in a key combination: " + key);
            char typed = key[0];
            made.m_Character = typed;
            made.m_KeyCode = (short)typed;
            if (made.m_Modifiers != 0)
                made.m_Character = 0;
            return made;
        }
    }
}
