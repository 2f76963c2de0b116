using System.Runtime.InteropServices;

namespace TorvuEngine
{
    // One particle of an emitter as scripts read and write it: where it is,
    // how it moves, its size, its life left in seconds and its colour. Laid out
    // as the engine's script particle record.
    [StructLayout(LayoutKind.Sequential)]
    public struct Particle
    {
        Vector3 m_Position;
        Vector3 m_Velocity;
        float m_Size;
        float m_Energy;
        Color m_Color;

        public Vector3 position { get { return m_Position; } set { m_Position = value; } }
        public Vector3 velocity { get { return m_Velocity; } set { m_Velocity = value; } }
        public float size { get { return m_Size; } set { m_Size = value; } }
        // Seconds of life left; a particle written without life is dropped.
        public float energy { get { return m_Energy; } set { m_Energy = value; } }
        public Color color { get { return m_Color; } set { m_Color = value; } }
    }
}
