using System.Runtime.InteropServices;

// The value types native code copies to and from managed memory. Their fields
// mirror the native records in order and size; members live beside them in
// further partial declarations.
namespace TorvuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector2
    {
        public float x;
        public float y;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector3
    {
        public float x;
        public float y;
        public float z;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Vector4
    {
        public float x;
        public float y;
        public float z;
        public float w;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Quaternion
    {
        public float x;
        public float y;
        public float z;
        public float w;
    }

    [StructLayout(LayoutKind.Sequential)]
    public partial struct Color
    {
        public float r;
        public float g;
        public float b;
        public float a;
    }
}
