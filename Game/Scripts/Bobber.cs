using TorvuEngine;

// The heavier bench's behaviour: turns its object about two axes and bobs it
// up and down on a sine of the time, so every Update reads the clock twice and
// writes both rotation and position.
public class Bobber : MonoBehaviour
{
    public float degreesPerSecond = 90.0f;
    public float bobHeight = 0.5f;

    private Transform m_Transform;
    private Vector3 m_Home;
    private float m_Phase;

    void Start()
    {
        m_Transform = transform;
        m_Home = m_Transform.localPosition;
        // Neighbours bob out of step, as a wave across the grid.
        m_Phase = (m_Home.x + m_Home.z) * 0.25f;
    }

    void Update()
    {
        float step = degreesPerSecond * Time.deltaTime;
        m_Transform.Turn(step, step * 0.5f, 0.0f);
        float lift = bobHeight * (float)System.Math.Sin(Time.time * 2.0f + m_Phase);
        m_Transform.localPosition = new Vector3(m_Home.x, m_Home.y + lift, m_Home.z);
    }
}
