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

        // The record's own text (empty without one).
        internal string text
        {
            get { return ConvertCStringToString(m_Text); }
        }
    }
}
