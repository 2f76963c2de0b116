using System;
using System.Runtime.InteropServices;

// An engine assembly that defines nothing but the wrapper root and game objects.
namespace TorvuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;
    }

    public class GameObject : Object
    {
    }
}
