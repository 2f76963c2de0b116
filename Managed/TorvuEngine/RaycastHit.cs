using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // Where a ray hit a collider. The fields mirror the engine's hit record
    // (64-bit: the collider reference at offset 40; the engine compares the
    // offsets when it loads this assembly). The engine writes a hit into a
    // script's record field by field, with the managed collider in place of
    // its own collider pointer.
    [StructLayout(LayoutKind.Sequential)]
    public partial struct RaycastHit
    {
        private Vector3 m_Point;
        private Vector3 m_Normal;
        private int m_FaceID;
        private float m_Distance;
        private Vector2 m_UV;
        private Collider m_Collider;

        public Vector3 point { get { return m_Point; } set { m_Point = value; } }
        public Vector3 normal { get { return m_Normal; } set { m_Normal = value; } }
        // The position inside the hit triangle (meshes).
        public Vector3 barycentricCoordinate
        {
            get { return new Vector3(1.0F - (m_UV.y + m_UV.x), m_UV.x, m_UV.y); }
            set { m_UV = new Vector2(value.y, value.z); }
        }
        public float distance { get { return m_Distance; } set { m_Distance = value; } }
        // The hit triangle's index as the physics kit numbers it (meshes).
        public int triangleIndex { get { return m_FaceID; } }
        public Collider collider { get { return m_Collider; } }
        // The texture coordinate at the hit, of the first and of the second
        // set (the first when the mesh has no second); (0, 0) unless the hit
        // is on a mesh collider whose mesh has coordinates.
        public Vector2 textureCoord
        {
            get
            {
                Vector2 coord;
                CalculateRaycastTexCoord(out coord, m_Collider, m_UV, m_Point, m_FaceID, 0);
                return coord;
            }
        }
        public Vector2 textureCoord2
        {
            get
            {
                Vector2 coord;
                CalculateRaycastTexCoord(out coord, m_Collider, m_UV, m_Point, m_FaceID, 1);
                return coord;
            }
        }
        public Rigidbody rigidbody { get { return m_Collider != null ? m_Collider.attachedRigidbody : null; } }
        public Transform transform
        {
            get
            {
                Rigidbody body = rigidbody;
                if (body != null)
                    return body.transform;
                return m_Collider != null ? m_Collider.transform : null;
            }
        }
    }
}
