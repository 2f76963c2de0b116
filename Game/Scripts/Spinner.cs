using TorvuEngine;

// Turns its object about the vertical axis at a steady rate. The bench scene
// runs hundreds of these, so Update keeps to a little arithmetic and two
// engine calls.
public class Spinner : MonoBehaviour
{
    public float degreesPerSecond = 90.0f;

    private float m_Angle;
    private Transform m_Transform;

    public float angle { get { return m_Angle; } }

    void Start()
    {
        m_Transform = transform;
    }

    void Update()
    {
        m_Angle += degreesPerSecond * Time.deltaTime;
        if (m_Angle >= 360.0f)
            m_Angle -= 360.0f;
        m_Transform.localRotation = Quaternion.AngleAxis(m_Angle, Vector3.axisY);
    }
}
