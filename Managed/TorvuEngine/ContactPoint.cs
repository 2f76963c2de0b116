using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // One point where two colliders touch, seen from the collider that
    // receives the collision message: its normal points from this collider
    // towards the other one (a ball resting on the ground gets a normal
    // pointing down, the ground one pointing up).
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint
    {
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Collider m_ThisCollider;
        internal Collider m_OtherCollider;

        // World position of the contact.
        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        // The receiver's collider of this contact (one of a compound body's).
        public Collider thisCollider { get { return m_ThisCollider; } }
        public Collider otherCollider { get { return m_OtherCollider; } }
    }
}
