using TorvuEngine;

// A spinning collectible, taken by coming within `radius` of the player: it
// gives points (and counts as a passed gate), hides 2000 units down and
// comes back 200 frames later.
public class SpinningPickup : MonoBehaviour
{
    public const int HiddenFrames = 200;
    public const float HideDrop = 2000.0F;

    public AudioClip collectSound;
    public GameStateKeeper keeper;
    public GameObject player;
    // Degrees per second about its own axes.
    public Vector3 spin = new Vector3(0.0F, 90.0F, 0.0F);
    public int points = 1000;
    public int radius = 5;
    public bool countsAsGate = true;
    public bool hideByMoving = true;
    // 1 visible, 0 taken.
    public int visible = 1;
    public int hiddenFrames = 0;

    void Start()
    {
        Connect();
    }

    void Update()
    {
        Tick();
    }

    public void Connect()
    {
        player = GameObject.Find(GameTexts.PlayerObject);
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
    }

    public void Tick()
    {
        hiddenFrames -= 1;
        if (hiddenFrames == 0 && visible == 0)
        {
            visible = 1;
            if (hideByMoving)
                Lift(transform, HideDrop);
        }
        if (hiddenFrames > 0)
            return;

        Spin(transform, spin);
        if (Vector3.Separation(transform.position, player.transform.position) < radius)
        {
            audio.PlayOneShot(collectSound);
            keeper.AddScore(points);
            if (countsAsGate)
                keeper.AddGate(1);
            hiddenFrames = HiddenFrames;
            visible = 0;
            if (hideByMoving)
                Lift(transform, -HideDrop);
        }
    }

    // Turns by `spin` times the frame time about the object's own axes; no
    // spin, no turn.
    public static void Spin(Transform spun, Vector3 spin)
    {
        if (Vector3.NotNearlyEqual(spin, new Vector3(0.0F, 0.0F, 0.0F)))
            spun.Turn(Vector3.Scaled(spin, Time.deltaTime));
    }

    public static void Lift(Transform lifted, float by)
    {
        Vector3 position = lifted.position;
        position.y += by;
        lifted.position = position;
    }
}
