using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A call of a script method at a time of a clip. An event a script makes
    // owns its native record; the engine lends its own records to event
    // callbacks, and those may be read but not changed.
    [StructLayout(LayoutKind.Sequential)]
    public sealed partial class AnimationEvent
    {
        // The native event record.
        internal IntPtr m_Ptr;
        // 1 when this event owns the record, 0 when it is lent.
        internal int m_Source;

        ~AnimationEvent()
        {
            if (m_Source != 0)
                Destroy();
        }
    }
}
