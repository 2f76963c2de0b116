using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Laid out as the engine's Vector4f.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2) ^ (FloatBits.Of(w) >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector4))
                return false;
            Vector4 rhs = (Vector4)other;
            return x.Equals((object)rhs.x) && y.Equals((object)rhs.y) && z.Equals((object)rhs.z) &&
                   w.Equals((object)rhs.w);
        }

        public override string ToString()
        {
            return String.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", new object[] { x, y, z, w });
        }
    }
}
