using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // What a character controller touched during its Move: sent as
    // OnControllerColliderHit to the scripts of the controller's game object,
    // once per touched collider. The engine fills the fields in this order;
    // a handler that sets push makes the controller push what it touched.
    [StructLayout(LayoutKind.Sequential)]
    public class ControllerColliderHit
    {
        internal CharacterController m_Controller;
        internal Collider m_Collider;
        internal Vector3 m_Point;
        internal Vector3 m_Normal;
        internal Vector3 m_MoveDirection;
        internal float m_MoveLength;
        // A boolean in 16 bits: the engine reads it back after the message.
        internal short m_Push;

        public CharacterController controller { get { return m_Controller; } }
        public Collider collider { get { return m_Collider; } }
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
        public GameObject gameObject { get { return m_Collider != null ? m_Collider.gameObject : null; } }
        public Transform transform { get { return m_Collider != null ? m_Collider.transform : null; } }
        // World position and surface normal of the touch.
        public Vector3 point { get { return m_Point; } }
        public Vector3 normal { get { return m_Normal; } }
        // The direction and length of the move that touched.
        public Vector3 moveDirection { get { return m_MoveDirection; } }
        public float moveLength { get { return m_MoveLength; } }
        public bool push
        {
            get { return m_Push != 0; }
            set { m_Push = (short)(value ? 1 : 0); }
        }
    }
}
