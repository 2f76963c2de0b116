using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Laid out as the engine's Vector3f: native code copies it as a block and
    // reads the fields by name.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector3
    {
        public float x;
        public float y;
        public float z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector3))
                return false;
            Vector3 rhs = (Vector3)other;
            return x.Equals((object)rhs.x) && y.Equals((object)rhs.y) && z.Equals((object)rhs.z);
        }

        public override string ToString()
        {
            return String.Format("({0:F1}, {1:F1}, {2:F1})", x, y, z);
        }

        // Too short to give a direction (or not a number at all): no direction.
        public static Vector3 ToUnitLength(Vector3 value)
        {
            float length = LengthOf(value);
            if (length > 1E-05F)
                return Divided(value, length);
            return allZero;
        }

        public Vector3 unitLength
        {
            get { return ToUnitLength(this); }
        }

        public static float Separation(Vector3 a, Vector3 b)
        {
            return Mathf.SquareRoot(SquaredLengthOf(Difference(a, b)));
        }

        public static float LengthOf(Vector3 a)
        {
            return Mathf.SquareRoot(a.x * a.x + a.y * a.y + a.z * a.z);
        }

        public float length
        {
            get { return Mathf.SquareRoot(x * x + y * y + z * z); }
        }

        public static float SquaredLengthOf(Vector3 a)
        {
            return a.x * a.x + a.y * a.y + a.z * a.z;
        }

        public static Vector3 allZero
        {
            get { return new Vector3(0.0F, 0.0F, 0.0F); }
        }

        public static Vector3 allOne
        {
            get { return new Vector3(1.0F, 1.0F, 1.0F); }
        }

        public static Vector3 axisX
        {
            get { return new Vector3(1.0F, 0.0F, 0.0F); }
        }

        public static Vector3 axisY
        {
            get { return new Vector3(0.0F, 1.0F, 0.0F); }
        }

        public static Vector3 axisZ
        {
            get { return new Vector3(0.0F, 0.0F, 1.0F); }
        }

        public static Vector3 Sum(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
        }

        public static Vector3 Difference(Vector3 a, Vector3 b)
        {
            return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
        }

        public static Vector3 Scaled(Vector3 a, float d)
        {
            return new Vector3(a.x * d, a.y * d, a.z * d);
        }

        public static Vector3 Divided(Vector3 a, float d)
        {
            return new Vector3(a.x / d, a.y / d, a.z / d);
        }

        // The comparison is written so that a NaN distance does not count as a change.
        public static bool NotNearlyEqual(Vector3 lhs, Vector3 rhs)
        {
            return SquaredLengthOf(Difference(lhs, rhs)) >= 1e-10F;
        }
    }
}
