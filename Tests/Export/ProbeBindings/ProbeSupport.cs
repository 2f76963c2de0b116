using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace TorvuTests
{
    // The engine wrapper's layout: instance ID, then the cached native pointer.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID()
        {
            return m_InstanceID;
        }
    }

    public struct Vector3
    {
        public float x, y, z;

        public Vector3(float x, float y, float z)
        {
            this.x = x;
            this.y = y;
            this.z = z;
        }
    }

    public struct Quaternion
    {
        public float x, y, z, w;
    }

    public struct Color
    {
        public float r, g, b, a;
    }

    public struct Rect
    {
        public float x, y, width, height;
    }

    // Column-major, as the engine's matrix.
    public struct Matrix4x4
    {
        public float m00, m10, m20, m30;
        public float m01, m11, m21, m31;
        public float m02, m12, m22, m32;
        public float m03, m13, m23, m33;
    }

    public enum ProbeKind
    {
        First = 1,
        Second = 2,
        Large = 0x12345678
    }

    // Calls made from managed code, as scripts make them.
    public static class ProbeScripts
    {
        public static string CatchName(ProbeObject obj)
        {
            try
            {
                return obj.name;
            }
            catch (NullReferenceException e)
            {
                return "NullReferenceException:" + e.Message;
            }
        }

        public static int CatchLayer(ProbeGameObject gameObject)
        {
            try
            {
                return gameObject.layer;
            }
            catch (NullReferenceException e)
            {
                return e.Message.Length == 0 ? -1000 : -2000;
            }
        }

        // The value-type properties, used from managed code as scripts use them.
        // (The runtime's own invocation of an internal call does not pass
        // value types the way the native side expects; scripts never do that.)
        public static void SetVector(Vector3 value) { ConversionProbe.vector = value; }
        public static Vector3 GetVector() { return ConversionProbe.vector; }
        public static void SetRotation(Quaternion value) { ConversionProbe.rotation = value; }
        public static Quaternion GetRotation() { return ConversionProbe.rotation; }
        public static void SetColor(Color value) { ConversionProbe.color = value; }
        public static Color GetColor() { return ConversionProbe.color; }
        public static void SetRect(Rect value) { ConversionProbe.rect = value; }
        public static Rect GetRect() { return ConversionProbe.rect; }
        public static void SetMatrix(Matrix4x4 value) { ConversionProbe.matrix = value; }
        public static Matrix4x4 GetMatrix() { return ConversionProbe.matrix; }

        public static void SetPosition(ProbeTransform transform, Vector3 value) { transform.position = value; }
        public static Vector3 GetPosition(ProbeTransform transform) { return transform.position; }
        public static void SetLocalRotation(ProbeTransform transform, Quaternion value) { transform.localRotation = value; }
        public static Quaternion GetLocalRotation(ProbeTransform transform) { return transform.localRotation; }

        // Each managed overload of a row with defaults, as a script picks it.
        public static string DescribeAll(string text, int times, ProbeKind kind) { return ScopeReceiverProbe.Describe(text, times, kind); }
        public static string DescribeTimes(string text, int times) { return ScopeReceiverProbe.Describe(text, times); }
        public static string DescribeText(string text) { return ScopeReceiverProbe.Describe(text); }
        public static string DescribeKind(string text, ProbeKind kind) { return ScopeReceiverProbe.Describe(text, kind); }

        // Declared but never bound: the start-up check must name them.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Unbound();

        public static class Nested
        {
            [MethodImpl(MethodImplOptions.InternalCall)]
            public static extern int Missing(int value);
        }
    }
}
