using TorvuEngine;

// The menu scene's camera: it turns toward one of four points of interest
// chosen by the menu page, then sways with the device's tilt round its rest
// position; it also turns the menu's preview rider.
public class MenuCamera : MonoBehaviour
{
    // Seconds the camera turns toward a new point of interest before it
    // sways with the tilt.
    public const float TurnSeconds = 1.5F;

    public Transform[] targets;
    public GameObject previewRider;
    public GameStateKeeper keeper;
    public int targetIndex = 0;
    public Vector3 restPosition;
    public int framesSinceChange = 100;
    public int previousIndex = 0;
    public float previewYaw = 208.0F;

    void Awake()
    {
        StoreRestPosition();
    }

    void Start()
    {
        Connect();
    }

    void Update()
    {
        Tick();
    }

    public void StoreRestPosition()
    {
        restPosition = transform.position;
    }

    public void Connect()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        previewRider = GameObject.Find(GameTexts.PreviewAnimatedRider);
    }

    // The point of interest a menu page looks at: 1 the rider textures and
    // boards, 2 the help pages, the credits and the links, 3 the animations,
    // 0 everything else.
    public static int PointOfInterest(string page)
    {
        if (page == GameTexts.PageRiderShop || page == GameTexts.PageBoardShop)
            return 1;
        if (page == GameTexts.PageHelp1 || page == GameTexts.PageCredits || page == GameTexts.PageLinks)
            return 2;
        if (page == GameTexts.PageMoveShop || page == GameTexts.PageMoveAssign || page == GameTexts.PageMoveSlots)
            return 3;
        return 0;
    }

    public void Tick()
    {
        float frameTime = Time.deltaTime;
        framesSinceChange += 1;
        previousIndex = targetIndex;
        previewYaw = 208.0F;

        Transform rider = previewRider.transform;
        targetIndex = PointOfInterest(keeper.page);
        if (targetIndex == 3)
        {
            // The rider spins while the animations are shown.
            previewYaw = rider.localRotationDegrees.y + 50.0F * frameTime;
        }
        // The blend factor is the game time, so after the first second the
        // rider takes the yaw at once.
        float yaw = Mathf.BlendAngle(rider.localRotationDegrees.y, previewYaw, Time.time);
        rider.localRotationDegrees = new Vector3(270.0F, yaw, 0.0F);

        if (targetIndex != previousIndex)
            framesSinceChange = 0;

        Transform camera = transform;
        Transform pointOfInterest = GameList.Get(targets, targetIndex);
        if (framesSinceChange * frameTime < TurnSeconds)
        {
            Quaternion facing = Quaternion.LookRotation(Vector3.Difference(pointOfInterest.position, camera.position));
            camera.rotation = Quaternion.Slerp(camera.rotation, facing, 5.0F * frameTime);
            return;
        }

        Vector3 acceleration = iPhoneInput.acceleration;
        float tx = -acceleration.x;
        float ty = -acceleration.y;
        if (Mathf.AbsoluteValue(ty) > 0.1F || Mathf.AbsoluteValue(tx) > 0.1F)
        {
            Vector3 wanted = Vector3.Sum(restPosition, new Vector3(2.0F * ty, tx - 0.5F, 0.0F));
            Vector3 position = camera.position;
            camera.position = Vector3.Sum(position, Vector3.Divided(Vector3.Difference(wanted, position), 10.0F));
            camera.FaceTowards(pointOfInterest);
        }
    }
}
