using System;
using System.Runtime.InteropServices;

// An engine assembly whose wrapper root declares its fields in the wrong order.
namespace TorvuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        private IntPtr m_CachedPtr;
        private int m_InstanceID;
    }

    public class GameObject : Object
    {
    }
}
