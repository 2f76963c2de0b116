using System;

namespace TorvuEngine
{
    // Scalar helpers for scripts, in single precision. Comparisons with NaN are
    // false, so the clamps pass NaN through and the minimum and maximum pick
    // their second operand.
    public partial class Mathf
    {
        private Mathf()
        {
        }

        public static float ArcCosine(float f)
        {
            return (float)Math.Acos(f);
        }

        public static float SquareRoot(float f)
        {
            return (float)Math.Sqrt(f);
        }

        public static float AbsoluteValue(float f)
        {
            return Math.Abs(f);
        }

        public static float Smaller(float a, float b)
        {
            return a < b ? a : b;
        }

        public static int Smaller(int a, int b)
        {
            return a < b ? a : b;
        }

        public static float Larger(float a, float b)
        {
            return a > b ? a : b;
        }

        public static int Larger(int a, int b)
        {
            return a > b ? a : b;
        }

        public static float RoundDown(float f)
        {
            return (float)Math.Floor(f);
        }

        // Halves go to the even neighbour.
        public static float RoundNearest(float f)
        {
            return (float)Math.Round(f);
        }

        public static float ClampToRange(float value, float min, float max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static int ClampToRange(int value, int min, int max)
        {
            if (value < min)
                value = min;
            else if (value > max)
                value = max;
            return value;
        }

        public static float ClampToUnit(float value)
        {
            if (value < 0.0F)
                return 0.0F;
            if (value > 1.0F)
                return 1.0F;
            return value;
        }

        public static float Blend(float a, float b, float t)
        {
            return a + (b - a) * ClampToUnit(t);
        }

        // Blends along the shorter way round the circle, in degrees.
        public static float BlendAngle(float a, float b, float t)
        {
            float delta = Wrap(b - a, 360.0F);
            if (delta > 180.0F)
                delta -= 360.0F;
            return a + delta * ClampToUnit(t);
        }

        // Eases in and out: flat at both ends.
        public static float SmoothBlend(float from, float to, float t)
        {
            t = ClampToUnit(t);
            t = -2.0F * t * t * t + 3.0F * t * t;
            return to * t + from * (1.0F - t);
        }

        public static float Wrap(float value, float length)
        {
            return value - RoundDown(value / length) * length;
        }
    }
}
