using System;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // A managed wrapper of a native reference-counted record (animation states
    // derive from it). Native code writes the record into the first field and
    // takes one managed reference for the wrapper; releasing gives it back
    // once and leaves the field 0, and a released wrapper equals null.
    [StructLayout(LayoutKind.Sequential)]
    public partial class RefCounted
    {
        internal IntPtr m_Ptr;

        internal RefCounted()
        {
        }

        ~RefCounted()
        {
            Release();
        }

        public void Release()
        {
            INTERNAL_CALL_Internal_ReleaseRefCounted(this);
        }

        public override bool Equals(object other)
        {
            // Anything that is not a reference-counted wrapper compares as null.
            return this == (other as RefCounted);
        }

        public override int GetHashCode()
        {
            return unchecked((int)m_Ptr.ToInt64());
        }

        public static bool operator ==(RefCounted x, RefCounted y)
        {
            bool xNull = (object)x == null;
            bool yNull = (object)y == null;
            if (!xNull && !yNull)
                return x.m_Ptr == y.m_Ptr;
            if (xNull && yNull)
                return true;
            return (xNull ? y.m_Ptr : x.m_Ptr) == IntPtr.Zero;
        }

        public static bool operator !=(RefCounted x, RefCounted y)
        {
            return !(x == y);
        }
    }
}
