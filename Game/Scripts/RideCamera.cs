using TorvuEngine;

// The chase camera of a level. It follows the target (the rider or the
// board) from behind with damped yaw, height and roll; while a trick is held
// it swings round the rider in slow motion; after the run it stands in front
// of the rider and drifts sideways. It is also where the game pauses: while
// the keeper has no run going, time stands still and the sound is off.
public class RideCamera : MonoBehaviour
{
    public Transform target;
    public BoardController board;
    public GameStateKeeper keeper;
    public float distance = 3.0F;
    public float height = 2.0F;
    // Degrees the camera looks above the straight line to the target.
    public float pitchOffset = 15.0F;
    public float heightDamping = 10.0F;
    public float rotationDamping = 3.0F;
    // Degrees of roll per unit of tilt.
    public float rollGain = 30.0F;
    // Time scale of a running ride; a held trick runs at half of it.
    public float normalTimeScale = 1.0F;
    // The steering tilt of this frame, in [-1, 1].
    public float tilt = 0.0F;

    void Start()
    {
        Connect();
    }

    void Update()
    {
        ReadTilt();
    }

    void LateUpdate()
    {
        Roll();
    }

    public void Connect()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        board = (BoardController)Object.FirstObjectOfType(typeof(BoardController));
        normalTimeScale = 1.0F;
        AudioListener.volume = 0.0F;
    }

    // Every frame: the pause, the tilt, and the trick camera circling the
    // rider while a trick is held.
    public void ReadTilt()
    {
        int runState = keeper.runState;
        if (runState == GameStateKeeper.NotRunning)
        {
            AudioListener.volume = 0.0F;
            Time.timeScale = 0.0F;
        }
        else if (AudioListener.volume == 0.0F)
        {
            AudioListener.volume = 1.0F;
        }

        // After the run the camera faces the rider, so steering turns round.
        float sign = runState == GameStateKeeper.RunOver ? -1.0F : 1.0F;
        tilt = 0.0F;
        float accelerationY = iPhoneInput.acceleration.y;
        if (accelerationY != 0.0F)
            tilt = Mathf.ClampToRange(-accelerationY * 2.0F * sign, -1.0F, 1.0F);

        if (board.state == GameTexts.BoardTrick && runState == GameStateKeeper.Running)
        {
            Time.timeScale = normalTimeScale / 2.0F;
            // The wanted yaw is always 5 degrees beside the current one.
            Follow(transform.rotationDegrees.y - 5.0F, distance, 30.0F * Time.deltaTime, 10.0F, 0.0F, 100.0F);
        }
    }

    // The late step: behind the rider while riding, in front of it after the
    // run; a trick's slow motion ends here.
    public void Roll()
    {
        int runState = keeper.runState;
        if (board.state == GameTexts.BoardTrick && runState != GameStateKeeper.RunOver)
            return;
        float followDistance = distance;
        float damping = rotationDamping * Time.deltaTime;
        float pitch = pitchOffset;
        float followHeight = height;
        float swing = Mathf.ClampToRange(tilt, -1.0F, 1.0F) * 45.0F;
        float yaw;
        if (runState == GameStateKeeper.RunOver)
        {
            followDistance *= 1.5F;
            pitch = 0.0F;
            followHeight = 0.0F;
            yaw = target.rotationDegrees.y + 180.0F + swing;
        }
        else
        {
            yaw = target.rotationDegrees.y + swing;
        }
        if (runState == GameStateKeeper.Running)
            Time.timeScale = normalTimeScale;
        Follow(yaw, followDistance, damping, pitch, followHeight, heightDamping);
    }

    // Places the camera `followDistance` behind the target along the blended
    // yaw, at the blended height, facing the target with the blended roll and
    // `pitch` degrees higher.
    public void Follow(float wantedYaw, float followDistance, float damping, float pitch, float followHeight,
                       float followHeightDamping)
    {
        Transform camera = transform;
        float frameTime = Time.deltaTime;
        Vector3 targetPosition = target.position;
        float wantedHeight = targetPosition.y + followHeight;

        Vector3 angles = camera.rotationDegrees;
        float roll = Mathf.BlendAngle(angles.z, -tilt * rollGain, frameTime);
        float yaw = Mathf.BlendAngle(angles.y, wantedYaw, damping);
        float cameraHeight = Mathf.Blend(camera.position.y, wantedHeight, followHeightDamping * frameTime);

        Quaternion rotation = Quaternion.FromAnglesDegrees(0.0F, yaw, 0.0F);
        Vector3 behind = Vector3.Scaled(Quaternion.RotateVector(rotation, new Vector3(0.0F, 0.0F, 1.0F)), followDistance);
        Vector3 position = Vector3.Difference(targetPosition, behind);
        position.y = cameraHeight;
        camera.position = position;
        camera.FaceTowards(target, new Vector3(0.0F, 1.0F, 0.0F));

        angles = camera.rotationDegrees;
        angles.z = roll;
        camera.rotationDegrees = angles;
        angles = camera.rotationDegrees;
        angles.x -= pitch;
        camera.rotationDegrees = angles;

        if (keeper.runState == GameStateKeeper.RunOver)
            camera.Move(new Vector3(30.0F * frameTime, 0.0F, 0.0F));
    }
}
