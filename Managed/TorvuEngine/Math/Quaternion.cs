using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A rotation, laid out as the engine's Quaternionf. Products and angle
    // measures are computed here; construction and interpolation are native.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;

        private const float kDegreesToRadians = 0.017453292F;
        private const float kRadiansToDegrees = 57.29578F;

        public Quaternion(float x, float y, float z, float w)
        {
            this.x = x;
            this.y = y;
            this.z = z;
            this.w = w;
        }

        public static Quaternion noRotation
        {
            get { return new Quaternion(0.0F, 0.0F, 0.0F, 1.0F); }
        }

        public static float InnerProduct(Quaternion a, Quaternion b)
        {
            return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
        }

        public static Quaternion LookRotation(Vector3 forward)
        {
            Vector3 up = Vector3.axisY;
            return INTERNAL_CALL_LookRotation(ref forward, ref up);
        }

        // q and -q are the same rotation, hence the absolute inner product.
        public static float AngleBetweenDegrees(Quaternion a, Quaternion b)
        {
            float dot = InnerProduct(a, b);
            return Mathf.ArcCosine(Mathf.Smaller(Mathf.AbsoluteValue(dot), 1.0F)) * 2.0F * kRadiansToDegrees;
        }

        public Vector3 anglesDegrees
        {
            get { return Vector3.Scaled(Internal_ToEulerRad(this), kRadiansToDegrees); }
            set { this = Internal_FromEulerRad(Vector3.Scaled(value, kDegreesToRadians)); }
        }

        public static Quaternion FromAnglesDegrees(float x, float y, float z)
        {
            return Internal_FromEulerRad(Vector3.Scaled(new Vector3(x, y, z), kDegreesToRadians));
        }

        public static Quaternion FromAnglesDegrees(Vector3 angles)
        {
            return Internal_FromEulerRad(Vector3.Scaled(angles, kDegreesToRadians));
        }

        // rhs first, then lhs.
        public static Quaternion Product(Quaternion lhs, Quaternion rhs)
        {
            return new Quaternion(
                ((lhs.w * rhs.x + lhs.x * rhs.w) + lhs.y * rhs.z) - lhs.z * rhs.y,
                ((lhs.w * rhs.y + lhs.y * rhs.w) + lhs.z * rhs.x) - lhs.x * rhs.z,
                ((lhs.w * rhs.z + lhs.z * rhs.w) + lhs.x * rhs.y) - lhs.y * rhs.x,
                ((lhs.w * rhs.w - lhs.x * rhs.x) - lhs.y * rhs.y) - lhs.z * rhs.z);
        }

        public static Vector3 RotateVector(Quaternion rotation, Vector3 point)
        {
            float x2 = rotation.x * 2.0F;
            float y2 = rotation.y * 2.0F;
            float z2 = rotation.z * 2.0F;
            float xx = rotation.x * x2;
            float yy = rotation.y * y2;
            float zz = rotation.z * z2;
            float xy = rotation.x * y2;
            float xz = rotation.x * z2;
            float yz = rotation.y * z2;
            float wx = rotation.w * x2;
            float wy = rotation.w * y2;
            float wz = rotation.w * z2;

            Vector3 result;
            result.x = ((1.0F - (yy + zz)) * point.x + (xy - wz) * point.y) + (xz + wy) * point.z;
            result.y = ((xy + wz) * point.x + (1.0F - (xx + zz)) * point.y) + (yz - wx) * point.z;
            result.z = ((xz - wy) * point.x + (yz + wx) * point.y) + (1.0F - (xx + yy)) * point.z;
            return result;
        }

        public override int GetHashCode()
        {
            return FloatBits.Of(x) ^ (FloatBits.Of(y) << 2) ^ (FloatBits.Of(z) >> 2) ^ (FloatBits.Of(w) >> 1);
        }

        public override bool Equals(object other)
        {
            if (!(other is Quaternion))
                return false;
            Quaternion rhs = (Quaternion)other;
            return x.Equals((object)rhs.x) && y.Equals((object)rhs.y) && z.Equals((object)rhs.z) &&
                   w.Equals((object)rhs.w);
        }

        public override string ToString()
        {
            return String.Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", new object[] { x, y, z, w });
        }
    }
}
