using TorvuEngine;

// A collectible gate. Taken by coming within `radius` of the player or by
// the player's board entering its trigger, it gives points and a passed gate
// and hides for 100 frames (turning over meanwhile when it flips). With a
// text mesh it shows the next letter of the level's gate word and removes
// itself once the word is complete; a one-shot gate shows the level's
// reward text and removes itself when its hiding ends.
public class LabelledGate : MonoBehaviour
{
    public const int HiddenFrames = 100;
    // Frames between two refreshes of the letter.
    public const int LabelRefreshFrames = 10;
    public const float FlipDegreesPerSecond = 300.0F;

    public const int Removed = 0;
    public const int Shown = 1;
    public const int Taken = 2;

    public AudioClip collectSound;
    public GameStateKeeper keeper;
    public GameObject player;
    public TextMesh label;
    public Vector3 spin = new Vector3(0.0F, 90.0F, 0.0F);
    public int points = 1000;
    // 0 takes the gate only through its trigger.
    public float radius = 5.0F;
    public bool countsAsGate = true;
    public bool oneShot = false;
    public bool hideByMoving = true;
    public bool flipWhenTaken = false;
    public int hiddenFrames = 0;
    public bool hasLabel = false;
    public int labelFrames = 0;
    public int gateState = Shown;
    public Quaternion startRotation;

    // The letter index and word the label shows, so that an unchanged letter
    // is not made and written again.
    private int m_LabelIndex = -1;
    private string m_LabelWord;

    void Awake()
    {
        StoreRestPose();
    }

    void Start()
    {
        Connect();
    }

    void Update()
    {
        Tick();
    }

    void OnTriggerEnter(Collider other)
    {
        OnTouched(other);
    }

    public void StoreRestPose()
    {
        startRotation = transform.rotation;
    }

    public void Connect()
    {
        player = GameObject.Find(GameTexts.PlayerObject);
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        label = (TextMesh)GetComponent(typeof(TextMesh));
        hasLabel = label != null;
    }

    public void Tick()
    {
        hiddenFrames -= 1;
        if (hasLabel)
        {
            labelFrames += 1;
            if (labelFrames >= LabelRefreshFrames)
            {
                labelFrames = 0;
                string word = keeper.gateWord;
                int passed = keeper.gatesPassed;
                if (passed < word.Length)
                {
                    ShowLetter(word, passed);
                }
                else
                {
                    // The word is complete: its letter gates go.
                    Destroy(gameObject);
                    gateState = Removed;
                    return;
                }
            }
        }

        if (gateState == Taken)
        {
            if (hiddenFrames == 0)
            {
                gateState = Shown;
                if (oneShot)
                {
                    Destroy(gameObject);
                    gateState = Removed;
                    return;
                }
                if (hideByMoving)
                    SpinningPickup.Lift(transform, SpinningPickup.HideDrop);
                if (flipWhenTaken)
                    transform.rotation = startRotation;
            }
            else if (hiddenFrames > 0 && flipWhenTaken)
            {
                if (!(Quaternion.AngleBetweenDegrees(transform.rotation, startRotation) > 90.0F))
                    transform.Turn(new Vector3(FlipDegreesPerSecond * Time.deltaTime, 0.0F, 0.0F));
            }
            return;
        }
        if (gateState != Shown)
            return;

        SpinningPickup.Spin(transform, spin);
        if (radius != 0.0F && Vector3.Separation(transform.position, player.transform.position) < radius)
            Collect();
    }

    private void ShowLetter(string word, int index)
    {
        if (index == m_LabelIndex && (object)word == (object)m_LabelWord)
            return;
        m_LabelIndex = index;
        m_LabelWord = word;
        // A negative count reads from the end of the word, as the game's
        // lists do.
        int at = index < 0 ? index + word.Length : index;
        label.text = word.Substring(at < 0 ? 0 : at, 1);
    }

    // The trigger takes the gate only for the player's board (a rock or a
    // tree with a collider must not collect it).
    public void OnTouched(Collider other)
    {
        if (gateState == Shown && IsBoard(other))
            Collect();
    }

    // The collider is the board's, or belongs to the board's body.
    public static bool IsBoard(Collider other)
    {
        if (other == null)
            return false;
        if (other.GetComponent(typeof(BoardController)) != null)
            return true;
        Rigidbody body = other.attachedRigidbody;
        return body != null && body.GetComponent(typeof(BoardController)) != null;
    }

    public void Collect()
    {
        audio.PlayOneShot(collectSound);
        keeper.AddScore(points);
        if (countsAsGate)
            keeper.AddGate(1);
        if (oneShot)
            keeper.introFrames = GameStateKeeper.IntroFrames;
        hiddenFrames = HiddenFrames;
        gateState = Taken;
        if (hideByMoving)
            SpinningPickup.Lift(transform, -SpinningPickup.HideDrop);
    }
}
