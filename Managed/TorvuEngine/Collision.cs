using System.Collections;
using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // What a collision message tells its receiver about the other side of a
    // touching pair. The engine makes one per delivery and fills these
    // fields in this order.
    [StructLayout(LayoutKind.Sequential)]
    public class Collision
    {
        internal Vector3 m_RelativeVelocity;
        internal Rigidbody m_Rigidbody;
        internal Collider m_Collider;
        internal ContactPoint[] m_Contacts;

        // The other body's velocity minus the receiver's.
        public Vector3 relativeVelocity { get { return m_RelativeVelocity; } }

        // The other side's body; null when the other collider is static.
        public Rigidbody rigidbody { get { return m_Rigidbody; } }

        public Collider collider { get { return m_Collider; } }

        // The contact points of the pair (this array itself, not a copy).
        public ContactPoint[] contacts { get { return m_Contacts; } }

        // The other body's transform, or the static collider's.
        public Transform hitTransform
        {
            get { return m_Rigidbody != null ? m_Rigidbody.transform : m_Collider.transform; }
        }

        public virtual IEnumerator GetContactEnumerator()
        {
            return m_Contacts.GetEnumerator();
        }
    }
}
