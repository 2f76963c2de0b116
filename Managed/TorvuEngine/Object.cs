using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // The root of the managed wrappers of engine objects. Native code reads and
    // writes the two fields directly, at offsets it checks when the assembly
    // loads: keep them first, in this order, with a sequential layout.
    [StructLayout(LayoutKind.Sequential)]
    public partial class Object
    {
        private int m_InstanceID;
        private IntPtr m_CachedPtr;

        public int GetInstanceID()
        {
            return m_InstanceID;
        }

        // A wrapper whose engine object is gone counts as null, so a dead
        // wrapper equals anything that is not an engine object.
        public override bool Equals(object other)
        {
            return CompareBaseObjects(this, other as Object);
        }

        public override int GetHashCode()
        {
            return m_InstanceID;
        }

        // True while the wrapper's engine object lives.
        public static bool IsAlive(Object exists)
        {
            return !CompareBaseObjects(exists, null);
        }

        public static bool Same(Object x, Object y)
        {
            return CompareBaseObjects(x, y);
        }

        public static bool Differs(Object x, Object y)
        {
            return !CompareBaseObjects(x, y);
        }

        public static implicit operator bool(Object exists)
        {
            return IsAlive(exists);
        }

        public static bool operator ==(Object x, Object y)
        {
            return Same(x, y);
        }

        public static bool operator !=(Object x, Object y)
        {
            return Differs(x, y);
        }

        // The copy of the original and of everything it owns, named with
        // "(Clone)" appended, awake and active.
        public static Object Instantiate(Object original)
        {
            return Internal_CloneSingle(original);
        }

        // The same, with the copy placed at a world position and rotation.
        public static Object Instantiate(Object original, Vector3 position, Quaternion rotation)
        {
            return Internal_InstantiateSingle(original, position, rotation);
        }

        // The first object of the type that FindObjectsOfType gives, or null.
        public static Object FirstObjectOfType(Type type)
        {
            Object[] objects = FindObjectsOfType(type);
            if (objects != null && objects.Length > 0)
                return objects[0];
            return null;
        }
    }
}
