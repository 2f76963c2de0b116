using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // The raw bit pattern of a float, for hash codes that must not depend on
    // the class library's own float hashing (which folds -0 into 0).
    [StructLayout(LayoutKind.Explicit)]
    internal struct FloatBits
    {
        [FieldOffset(0)]
        private float m_Value;

        [FieldOffset(0)]
        private int m_Bits;

        public static int Of(float value)
        {
            FloatBits bits = new FloatBits();
            bits.m_Value = value;
            return bits.m_Bits;
        }
    }
}
