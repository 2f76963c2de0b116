using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Laid out as the engine's Vector2f: native code copies it as a block.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector2
    {
        public float x;
        public float y;

        public Vector2(float x, float y)
        {
            this.x = x;
            this.y = y;
        }

        public override string ToString()
        {
            return String.Format("({0:F1}, {1:F1})", x, y);
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2);
        }

        public override bool Equals(object other)
        {
            if (!(other is Vector2))
                return false;
            Vector2 rhs = (Vector2)other;
            return x.Equals((object)rhs.x) && y.Equals((object)rhs.y);
        }

        public float squaredLength
        {
            get { return x * x + y * y; }
        }

        public static float SquaredLengthOf(Vector2 a)
        {
            return a.x * a.x + a.y * a.y;
        }

        public static Vector2 allZero
        {
            get { return new Vector2(0.0F, 0.0F); }
        }

        public static Vector2 Sum(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x + b.x, a.y + b.y);
        }

        public static Vector2 Difference(Vector2 a, Vector2 b)
        {
            return new Vector2(a.x - b.x, a.y - b.y);
        }

        public static Vector2 Negated(Vector2 a)
        {
            return new Vector2(-a.x, -a.y);
        }

        public static Vector2 Scaled(Vector2 a, float d)
        {
            return new Vector2(a.x * d, a.y * d);
        }

        public static Vector2 FromVector3(Vector3 v)
        {
            return new Vector2(v.x, v.y);
        }

        public static Vector3 ToVector3(Vector2 v)
        {
            return new Vector3(v.x, v.y, 0.0F);
        }

        // Close enough to count as the same point; NaN never is.
        public static bool NearlyEqual(Vector2 lhs, Vector2 rhs)
        {
            return SquaredLengthOf(Difference(lhs, rhs)) < 1e-10F;
        }
    }
}
