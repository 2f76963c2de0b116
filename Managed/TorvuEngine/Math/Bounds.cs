using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // An axis-aligned box by centre and half size, laid out as the engine's AABB.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Bounds
    {
        public Vector3 center;
        public Vector3 extents;

        public override string ToString()
        {
            return String.Format("Center: {0}, Extents: {1}", center, extents);
        }
    }
}
