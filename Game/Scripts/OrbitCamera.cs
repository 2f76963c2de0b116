using TorvuEngine;

// Circles the camera about a point of the slope at a steady rate, looking
// at it, so that the level is seen from every side.
public class OrbitCamera : MonoBehaviour
{
    public Vector3 centre = new Vector3(0.0f, 0.5f, 0.0f);
    public float radius = 11.0f;
    public float height = 4.5f;
    public float degreesPerSecond = 12.0f;
    public float startDegrees = 200.0f;

    private float m_Angle;
    private Transform m_Transform;

    void Start()
    {
        m_Transform = transform;
        m_Angle = startDegrees;
        Place();
    }

    void Update()
    {
        m_Angle += degreesPerSecond * Time.deltaTime;
        if (m_Angle >= 360.0f)
            m_Angle -= 360.0f;
        Place();
    }

    void Place()
    {
        double radians = m_Angle * System.Math.PI / 180.0;
        float x = centre.x + radius * (float)System.Math.Sin(radians);
        float z = centre.z + radius * (float)System.Math.Cos(radians);
        m_Transform.position = new Vector3(x, centre.y + height, z);
        m_Transform.LookAt(centre, Vector3.axisY);
    }
}
