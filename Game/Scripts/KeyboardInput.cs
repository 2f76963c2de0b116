using TorvuEngine;

// A free-flight controller for looking around a scene: the yaw and pitch axes
// turn the object, the forward and backward buttons (or the speed axis) move
// it along its own forward direction, and a caption at the lower left tells
// whether it is suspended or driving. It starts suspended; the toggle button
// switches (at most once in 30 frames), and forward or backward resume it.
public class KeyboardInput : MonoBehaviour
{
    public const int FramesBetweenSwitches = 30;

    public int speedStep = 1;
    public int spareA = 1;
    public int maxSpeed = 10;
    public int spareB = 1;
    // Degrees per second at full deflection.
    public int turnRate = 180;
    public float fallRate = 0.0F;
    // Units per second along the forward direction; negative moves back.
    public float speed = 0.0F;
    public Vector3 moveVector = Vector3.allZero;
    public int lastAxisX = 0;
    public int lastAxisY = 0;
    public int axisChangeX = 0;
    public int axisChangeY = 0;
    public bool suspended = true;
    public int framesSinceToggle = 1;

    void Update()
    {
        Poll();
    }

    void OnGUI()
    {
        DrawStatus();
    }

    public void Poll()
    {
        framesSinceToggle += 1;
        if (Input.GetButton(GameTexts.FlightToggleButton) && framesSinceToggle > FramesBetweenSwitches)
        {
            framesSinceToggle = 1;
            suspended = !suspended;
        }
        bool forward = Input.GetButton(GameTexts.FlightForwardButton);
        bool backward = Input.GetButton(GameTexts.FlightBackwardButton);
        if ((forward || backward) && suspended && framesSinceToggle > FramesBetweenSwitches)
        {
            framesSinceToggle = 1;
            suspended = false;
        }
        if (suspended)
            return;

        float frameTime = Time.deltaTime;
        float ax = Input.GetAxis(GameTexts.FlightYawAxis);
        float ay = Input.GetAxis(GameTexts.FlightPitchAxis);
        axisChangeX = (int)(ax - lastAxisX);
        axisChangeY = (int)(ay - lastAxisY);

        Transform moved = transform;
        moved.Turn(0.0F, ax * turnRate * frameTime, 0.0F);
        moved.Turn(-ay * turnRate * frameTime, 0.0F, 0.0F);
        // Never roll.
        Vector3 angles = moved.localRotationDegrees;
        angles.z = 0.0F;
        moved.localRotationDegrees = angles;

        float speedAxis = Input.GetAxis(GameTexts.FlightSpeedAxis);
        if (forward || speedAxis > 0.0F)
        {
            speed += speedStep;
            if (speed > maxSpeed)
                speed = maxSpeed;
        }
        else if (backward || speedAxis < 0.0F)
        {
            speed -= speedStep;
            if (speed < -maxSpeed)
                speed = -maxSpeed;
        }
        else
        {
            speed += (0.0F - speed) / 10.0F;
        }

        Vector3 facing = Quaternion.RotateVector(Quaternion.FromAnglesDegrees(moved.rotationDegrees), Vector3.axisZ);
        moveVector = Vector3.Scaled(facing, speed);
        moveVector.y -= fallRate * frameTime;
        moved.position = Vector3.Sum(moved.position, Vector3.Scaled(facing, speed * frameTime));

        lastAxisX = (int)ax;
        lastAxisY = (int)ay;
    }

    public void DrawStatus()
    {
        GUI.ShowCaption(new Rect(10, Screen.height - 20, 300, 20),
                        suspended ? GameTexts.FlightSuspended : GameTexts.FlightDriving);
    }
}
