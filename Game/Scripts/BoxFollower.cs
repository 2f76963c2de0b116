using TorvuEngine;

// Keeps the camera a fixed offset from one object, looking at it, so that a
// run of the physics bench is seen following the first box down the slope.
public class BoxFollower : MonoBehaviour
{
    public string targetName = "Box 0";
    public Vector3 offset = new Vector3(0.0f, 6.0f, -14.0f);

    private Transform m_Transform;
    private Transform m_Target;

    void Start()
    {
        m_Transform = transform;
        GameObject target = GameObject.Find(targetName);
        if (target == null)
        {
            Debug.Print("BoxFollower: no object named " + targetName + "; the camera stays where it is");
            return;
        }
        m_Target = target.transform;
        Follow();
    }

    // After the frame's physics and scripts have moved the box.
    void LateUpdate()
    {
        if (m_Target != null)
            Follow();
    }

    void Follow()
    {
        Vector3 seen = m_Target.position;
        m_Transform.position = Vector3.Sum(seen, offset);
        m_Transform.LookAt(seen, Vector3.axisY);
    }
}
