using System;

namespace TorvuEngine
{
    public sealed partial class Event
    {
        // The modifier keys held during an event, as bits.
        [Flags]
        public enum Modifiers
        {
            None = 0,
            Shift = 1,
            Control = 2,
            Alt = 4,
            Command = 8,
            // Set on key-down events of keys that type no character: arrows,
            // page keys, home, end, insert, backspace, delete and F-keys.
            FunctionKey = 64
        }
    }
}
