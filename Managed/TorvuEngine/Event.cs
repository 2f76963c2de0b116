using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A GUI event. Its instance data is exactly one native InputEvent record
    // (Runtime/Input/InputEvent.h), field for field in the record's order, so
    // that native code fills or reads an event with a plain record copy. The
    // text is a C string owned by the record; native code duplicates it when
    // it copies a record.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class Event
    {
#pragma warning disable 0649
        internal int m_Type;
        internal Vector2 m_MousePosition;
        internal Vector2 m_Delta;
        // Input-side state, carried unchanged by every copy.
        internal float m_State0;
        internal float m_State1;
        internal float m_State2;
        internal float m_State3;
        internal float m_State4;
        internal float m_State5;
        internal float m_State6;
        internal float m_State7;
        internal float m_State8;
        internal float m_State9;
        internal float m_State10;
        internal float m_State11;
        internal int m_Button;
        internal int m_Modifiers;
        internal float m_Pressure;
        internal int m_ClickCount;
        internal int m_Reserved;
        internal ushort m_Character;
        internal short m_KeyCode;
        private IntPtr m_Text;
#pragma warning restore 0649

        // A new record is all zero.
        public Event()
        {
        }

        // The record's text was allocated by native code with the C
        // allocator, which is what the runtime's global-memory release uses on
        // this platform. Nothing else can reach an event being finalised, and
        // the pointer is cleared first so that a resurrected event never frees
        // it twice.
        ~Event()
        {
            IntPtr text = m_Text;
            m_Text = IntPtr.Zero;
            if (text != IntPtr.Zero)
                Marshal.FreeHGlobal(text);
        }

        // The record's own text (empty without one).
        internal string text
        {
            get { return ConvertCStringToString(m_Text); }
        }

        // In GUI pixels, y measured from the top.
        public Vector2 pointerPosition
        {
            get { return m_MousePosition; }
        }

        // The movement since the previous pointer event.
        public Vector2 pointerDelta
        {
            get { return m_Delta; }
        }

        public Modifiers modifierBits
        {
            get { return (Modifiers)m_Modifiers; }
            set { m_Modifiers = (int)value; }
        }

        public bool shiftHeld
        {
            get { return (m_Modifiers & (int)Modifiers.Shift) != 0; }
        }

        // 1 for a single click, 2 for a double click, 3 for a triple click.
        public int clickTally
        {
            get { return m_ClickCount; }
        }

        // The UTF-16 code unit a key-down event typed; '\0' when none.
        public char typedCharacter
        {
            get { return (char)m_Character; }
            set { m_Character = value; }
        }

        // Held in 16 bits, as the record keeps it.
        public KeyCode keyId
        {
            get { return (KeyCode)m_KeyCode; }
            set { m_KeyCode = (short)value; }
        }

        // Key events by key and modifiers, pointer events by position and
        // modifiers; every other event by its modifiers alone.
        public override int GetHashCode()
        {
            int hash = 1;
            if (isKeyKind)
                hash = m_KeyCode;
            else if (isPointerKind)
                hash = m_MousePosition.GetHashCode();
            return (hash * 37) | m_Modifiers;
        }

        // Two events are equal when they are the same object, or when their
        // (filtered) kinds and modifiers match and, for key events, their keys
        // or, for pointer events, their positions (as close as Vector2 counts
        // points the same). Other kinds, repaints among them, equal no other
        // event.
        public override bool Equals(object other)
        {
            if (other == null)
                return false;
            if (ReferenceEquals(this, other))
                return true;
            Event rhs = other as Event;
            if (rhs == null)
                return false;
            if (kind != rhs.kind || m_Modifiers != rhs.m_Modifiers)
                return false;
            if (isKeyKind)
                return m_KeyCode == rhs.m_KeyCode;
            if (isPointerKind)
                return Vector2.NearlyEqual(m_MousePosition, rhs.m_MousePosition);
            return false;
        }

        public override string ToString()
        {
            EventType shown = kind;
            if (isKeyKind)
            {
                // Joined rather than formatted: the typed character may be a
                // brace.
                if (m_Character != 0)
                    return "Event:" + shown + "   Character:" + typedCharacter + "   Modifiers:" + modifierBits +
                           "   KeyCode:" + keyId;
                return String.Format("Event:{0}   Modifiers:{1}   KeyCode:{2}", shown, modifierBits, keyId);
            }
            if (isPointerKind)
                return String.Format("Event:{0}   Position:{1}   Modifiers:{2}", shown, m_MousePosition, modifierBits);
            return shown.ToString();
        }
    }
}
