using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Laid out as the engine's Ray: origin, then direction.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Ray
    {
        public Vector3 origin;
        public Vector3 direction;

        public override string ToString()
        {
            return String.Format("Origin: {0}, Dir: {1}", origin, direction);
        }
    }
}
