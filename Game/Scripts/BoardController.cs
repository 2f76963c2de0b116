using TorvuEngine;

// The player's board in a level: a behaviour on a game object with a rigid
// body, a collider and an audio source. The device's tilt steers it, every
// physics step pushes it down the slope and caps its speed, the surface it
// touches sets its drag, and one press drives the jumps and tricks: held on
// the ground it charges a jump, held in the air it does the trick of the
// screen quarter pressed, and it must be released for a scored landing.
// Landings report their points to the game state. The level's loop trigger
// moves the board back up the slope; falling below the lower loop marker
// puts it back at its start.
public class BoardController : MonoBehaviour
{
    // Physics steps a crash lasts.
    public const int CrashSteps = 60;
    // Frames the press must be held on the ground for a jump (more than this).
    public const int ChargeFrames = 25;
    // Physics steps in the air after which a jump counts as one: tricks,
    // trick points and scored landings (more than this).
    public const int LongAirSteps = 40;
    // Physics steps a trick zone must be held to score (more than this).
    public const int TrickHoldSteps = 30;
    // The jump's air count starts here.
    public const int JumpAirSteps = 20;
    // Physics steps without ground after which the board counts as in the air.
    public const int LeftGroundSteps = 10;
    // Tilt within this of level steers nothing.
    public const float DeadBand = 0.2F;
    // The upward acceleration of a jump.
    public const float JumpAcceleration = 200.0F;
    // The speed at which a crashed board slides on.
    public const float CrashSpeed = 10.0F;

    public AudioClip loopSound;
    public AudioClip crashSound;
    public AudioClip landSound;
    public string contactName = "";
    public string state = GameTexts.BoardIdle;
    public string trickClip = "";
    public string steerClip = "";
    public string previousState = GameTexts.BoardIdle;
    public string previousTrick = "";
    public Camera mainCamera;
    public string message = "";
    public GameStateKeeper keeper;
    public string comboText = "";
    public float centreOfMassY = -1.0F;
    public float pushForce = 5.0F;
    public float steerForce = 10.0F;
    public float maxSpeed = 50.0F;
    public int crashTimer = 0;
    public int airFrames = 0;
    public int trickScore = 0;
    public float normalDrag = 0.0F;
    public Vector3 loopOffset = Vector3.allZero;
    public int chargeFrames = 0;
    public float volume = 0.25F;
    public int holdFrames = 0;
    public int multiplier = 1;
    public float fallHeight = -500.0F;
    public Vector3 startPosition = Vector3.allZero;
    public bool bonusUsed = false;

    // The colliders the board touches now (the ignored object's aside), each
    // with the number of contacts begun and not yet ended, in the order they
    // were first touched. Contacts come and go in pairs per collider, so the
    // board is on the ground exactly while this list is not empty.
    private int[] m_TouchedIDs = new int[8];
    private int[] m_TouchedCounts = new int[8];
    private string[] m_TouchedNames = new string[8];
    private int m_Touched = 0;

    private Rigidbody m_Body;
    private Transform m_Transform;
    private AudioSource m_Audio;
    private bool m_HasParts = false;

    void Start()
    {
        Begin();
    }

    void Update()
    {
        TrickStep();
    }

    void FixedUpdate()
    {
        Steer();
    }

    void OnCollisionEnter(Collision collision)
    {
        OnContact(collision);
    }

    void OnCollisionExit(Collision collision)
    {
        EndContact(collision);
    }

    void OnTriggerEnter(Collider other)
    {
        ResetByName(other);
    }

    public void Begin()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        FindParts();
        m_Body.centerOfMass = new Vector3(0.0F, centreOfMassY, 0.0F);
        normalDrag = m_Body.drag;
        GameObject start = GameObject.Find(GameTexts.StartObjectName);
        if (start != null)
            m_Transform.position = start.transform.position;
        mainCamera = (Camera)Object.FirstObjectOfType(typeof(Camera));
        if (m_Audio != null)
        {
            m_Audio.volume = 0.0F;
            m_Audio.clip = loopSound;
            m_Audio.Play();
        }
        // The markers are measured now, while the level is being prepared:
        // game time stands still until the run starts, so a call delayed on
        // it would come only a second into the run.
        MeasureReferencePoints();
        PrepareMessages();
    }

    // The board's own components, looked up once: the physics step may come
    // before the start.
    private void FindParts()
    {
        m_Body = rigidbody;
        m_Transform = transform;
        m_Audio = audio;
        m_HasParts = true;
    }

    // The measuring step by its name, for whoever calls it by name.
    public void Calibrate()
    {
        MeasureReferencePoints();
    }

    // The loop offset and the fall height from the loop markers; the board's
    // position now is where it comes back after a fall. Without the markers
    // the fall height stays where it was.
    public void MeasureReferencePoints()
    {
        if (!m_HasParts)
            FindParts();
        startPosition = m_Transform.position;
        GameObject upper = GameObject.Find(GameTexts.UpperLoopMarker);
        GameObject lower = GameObject.Find(GameTexts.LowerLoopMarker);
        Vector3 lowerPosition = lower.transform.position;
        loopOffset = Vector3.Difference(lowerPosition, upper.transform.position);
        fallHeight = lowerPosition.y;
    }

    // ---------------------------------------------------------------------
    // Every physics step: the counters, the trick points, steering, the push
    // and the speed cap.

    public void Steer()
    {
        if (!m_HasParts)
            FindParts();
        crashTimer -= 1;
        airFrames += 1;
        holdFrames += 1;

        if (airFrames == LongAirSteps)
            trickScore = 0;
        else if (airFrames > LongAirSteps)
        {
            if (state == GameTexts.BoardAir)
                trickScore += 1;
            else if (state == GameTexts.BoardTrick)
                trickScore += 5;
        }

        // After the run the camera faces the rider: the tilt steers the other way.
        float sign = keeper.runState == GameStateKeeper.RunOver ? -1.0F : 1.0F;
        float tilt = Mathf.ClampToRange(-iPhoneInput.acceleration.y * sign, -1.0F, 1.0F);

        steerClip = "";
        if (tilt > DeadBand || tilt < -DeadBand)
        {
            m_Body.AddRelativeForce(new Vector3(tilt * steerForce, 0.0F, 0.0F), ForceMode.Force);
            steerClip = tilt > 0.0F ? GameTexts.SteerClipPositive : GameTexts.SteerClipNegative;
        }

        if (state == GameTexts.BoardCrash)
            m_Body.velocity = Vector3.Scaled(Vector3.ToUnitLength(m_Body.velocity), CrashSpeed);
        else
            m_Body.AddRelativeForce(new Vector3(0.0F, 0.0F, pushForce));

        Vector3 velocity = m_Body.velocity;
        if (Vector3.LengthOf(velocity) > maxSpeed)
            m_Body.velocity = Vector3.Scaled(Vector3.ToUnitLength(velocity), maxSpeed);
    }

    // ---------------------------------------------------------------------
    // Every frame: the respawn, the jump and trick states, the board's sound
    // and its facing.

    public void TrickStep()
    {
        if (m_Transform.position.y < fallHeight)
            RestorePosition();

        bool pressed = Input.GetMouseButton(0);
        previousState = state;

        if (state == GameTexts.BoardCrash)
        {
            if (crashTimer < 0)
                state = GameTexts.BoardIdle;
        }
        else if (state == GameTexts.BoardAir || state == GameTexts.BoardTrick)
        {
            if (contactName.Length != 0)
                Land(pressed);
            else if (pressed && airFrames > LongAirSteps)
            {
                state = GameTexts.BoardTrick;
                ReadPointer();
                ShowInAir(trickClip);
            }
            else
            {
                state = GameTexts.BoardAir;
                if (airFrames > LongAirSteps)
                    ShowInAir(GameTexts.InAirWord);
            }
        }
        else
        {
            if (pressed)
            {
                state = GameTexts.BoardCharge;
                chargeFrames += 1;
            }
            else if (chargeFrames > ChargeFrames)
            {
                Jump();
                return;
            }
            else
            {
                chargeFrames = 0;
                state = GameTexts.BoardIdle;
            }
            if (airFrames > LeftGroundSteps && contactName.Length == 0)
            {
                state = GameTexts.BoardAir;
                multiplier = keeper.multiplierBase;
            }
        }

        UpdateVolume();

        Vector3 velocity = m_Body.velocity;
        if (Vector3.LengthOf(velocity) > 1.0F)
            m_Transform.facing = Vector3.ToUnitLength(velocity);
    }

    private void Land(bool pressed)
    {
        if (airFrames <= LongAirSteps)
        {
            // A hop: nothing to score.
            message = "";
            state = GameTexts.BoardIdle;
        }
        else if (pressed)
        {
            // Landing in the middle of a trick.
            Crash();
        }
        else
        {
            state = GameTexts.BoardLanded;
            PlayOnce(landSound);
            trickScore = trickScore * multiplier;
            keeper.AddScore(trickScore);
            message = LandingMessage(trickScore);
            ResetTrick();
        }
        airFrames = 0;
        chargeFrames = 0;
    }

    private void Jump()
    {
        state = GameTexts.BoardAir;
        contactName = "";
        // Every jump starts from the level's multiplier base, the first one
        // of the level too (landings and crashes reset it for the next).
        multiplier = keeper.multiplierBase;
        m_Body.AddRelativeForce(new Vector3(0.0F, JumpAcceleration, 0.0F), ForceMode.Acceleration);
        airFrames = JumpAirSteps;
        chargeFrames = 0;
    }

    private void Crash()
    {
        state = GameTexts.BoardCrash;
        crashTimer = CrashSteps;
        PlayOnce(crashSound);
        trickScore = 0;
        message = GameTexts.CrashMessage;
        ResetTrick();
    }

    private void PlayOnce(AudioClip clip)
    {
        if (m_Audio != null && clip != null)
            m_Audio.PlayOneShot(clip);
    }

    private void UpdateVolume()
    {
        if (state == GameTexts.BoardAir || state == GameTexts.BoardTrick)
            volume = 0.1F;
        else if (state == GameTexts.BoardCrash || state == GameTexts.BoardLanded)
            volume = 1.0F;
        else
        {
            volume += steerClip.Length != 0 ? 0.02F : -0.04F;
            volume = Mathf.ClampToRange(volume, 0.25F, 1.0F);
        }
        if (m_Audio != null)
            m_Audio.volume = volume;
    }

    // Back to the start, at rest: a board that kept its falling speed could
    // fall through the track again and again.
    public void RestorePosition()
    {
        m_Transform.position = startPosition;
        m_Body.velocity = Vector3.allZero;
        m_Body.angularVelocity = Vector3.allZero;
        if (mainCamera != null)
            mainCamera.transform.position = startPosition;
    }

    // The trick zone under the pointer: the screen's quarters, left top 0,
    // right top 1, left bottom 2, right bottom 3 (y counts from the bottom).
    public void ReadPointer()
    {
        previousTrick = trickClip;
        trickClip = "";
        if (Input.GetMouseButton(0))
            trickClip = GameList.Get(keeper.slotClipNames, Zone(Input.mousePosition, Screen.width, Screen.height));
        if (trickClip != previousTrick)
            holdFrames = 0;

        string bonus = keeper.bonusTrickClip;
        if (multiplier == 1 && trickClip == bonus)
        {
            multiplier += 1;
            bonusUsed = true;
        }

        // Each trick scores once per jump; no zone (empty) is in every text.
        if (comboText.IndexOf(trickClip, System.StringComparison.Ordinal) < 0 && holdFrames > TrickHoldSteps)
        {
            multiplier += 1;
            if (trickClip == bonus && !bonusUsed)
                multiplier += 1;
            comboText += trickClip;
        }
    }

    public static int Zone(Vector3 pointer, int screenWidth, int screenHeight)
    {
        bool left = pointer.x < screenWidth * 0.5F;
        bool bottom = pointer.y < screenHeight * 0.5F;
        if (left)
            return bottom ? 2 : 0;
        return bottom ? 3 : 1;
    }

    public void ResetTrick()
    {
        trickClip = "";
        previousTrick = "";
        comboText = "";
        bonusUsed = false;
        multiplier = keeper.multiplierBase;
    }

    // The messages of the air and of the landings, kept by what they are made
    // of: the points count up the same way jump after jump, so a steady ride
    // makes no new text. Shared by every board, ride after ride.
    private const int MostMessagesKept = 1024;
    private static readonly TextCache s_Messages = new TextCache(MostMessagesKept);

    // The messages of plain jumps (the in-air word, the level's multiplier)
    // up to this many points are made when the level is prepared, so that
    // the first ride makes none either.
    public const int PreparedPoints = 120;
    // What a level's preparation leaves free for the texts of its ride, at
    // least (a fuller cache starts again).
    public const int RideRoom = 256;

    public void PrepareMessages()
    {
        s_Messages.EnsureRoom(2 * (PreparedPoints + 1) + RideRoom);
        int multiplierBase = keeper != null ? keeper.multiplierBase : 1;
        for (int points = 0; points <= PreparedPoints; points++)
        {
            AirMessage(points, GameTexts.InAirWord, multiplierBase);
            LandingMessage(points * multiplierBase);
        }
    }

    // The points, the trick (or the in-air word) and the multiplier from 2 on.
    public static string AirMessage(int points, string word, int multiplier)
    {
        // Below 2 the multiplier is not shown: all those texts are one.
        int shown = multiplier >= 2 ? multiplier : 1;
        string text = s_Messages.Find(points, word, shown);
        if (text != null)
            return text;
        text = GameNumber.Text(points) + GameTexts.TrickSeparator + word;
        if (shown >= 2)
            text += GameTexts.MultiplierPrefix + GameNumber.Text(shown);
        return s_Messages.Keep(points, word, shown, text);
    }

    public static string LandingMessage(int points)
    {
        // The air messages' multipliers are at least 1: 0 marks a landing.
        return s_Messages.Find(points, GameTexts.PointsSuffix, 0) ??
               s_Messages.Keep(points, GameTexts.PointsSuffix, 0, GameNumber.Text(points) + GameTexts.PointsSuffix);
    }

    // What the air message was made from last, and the message made.
    private int m_AirScore;
    private string m_AirWord;
    private int m_AirMultiplier;
    private string m_AirMessage;

    // The message in the air: the jump's points, the trick (or the in-air
    // word) and the multiplier from 2 on. It is looked up again only when one
    // of them changes: the points change with the physics steps, and in slow
    // motion several frames pass between two of them.
    private void ShowInAir(string word)
    {
        if (m_AirMessage != null && trickScore == m_AirScore && multiplier == m_AirMultiplier &&
            string.Equals(word, m_AirWord))
        {
            message = m_AirMessage;
            return;
        }
        message = AirMessage(trickScore, word, multiplier);
        m_AirScore = trickScore;
        m_AirWord = word;
        m_AirMultiplier = multiplier;
        m_AirMessage = message;
    }

    // ---------------------------------------------------------------------
    // Contacts. The board stays on the ground while any collider touches it,
    // whichever of several it leaves first; the one touched last names the
    // contact and sets the drag.

    public void OnContact(Collision collision)
    {
        string name = NameOf(collision.hitTransform);
        if (name == GameTexts.IgnoredObjectName)
        {
            // Touching it is no ground, and it has no drag.
            m_Body.drag = 0.0F;
            return;
        }
        int id = collision.collider.GetInstanceID();
        int index = FindTouched(id);
        if (index < 0)
        {
            if (m_Touched == m_TouchedIDs.Length)
                GrowTouched();
            index = m_Touched++;
            m_TouchedIDs[index] = id;
            m_TouchedCounts[index] = 0;
        }
        m_TouchedCounts[index] += 1;
        m_TouchedNames[index] = name;
        contactName = name;
        SetDragFor(contactName);
    }

    public void EndContact(Collision collision)
    {
        if (NameOf(collision.hitTransform) == GameTexts.IgnoredObjectName)
            return;
        int index = FindTouched(collision.collider.GetInstanceID());
        if (index >= 0)
        {
            m_TouchedCounts[index] -= 1;
            if (m_TouchedCounts[index] <= 0)
                RemoveTouched(index);
        }
        if (m_Touched > 0)
        {
            // Still on the ground: the latest contact left names it.
            contactName = m_TouchedNames[m_Touched - 1];
            SetDragFor(contactName);
            return;
        }
        if (contactName == GameTexts.NormalSurfaceName)
            m_Body.drag = normalDrag;
        if (contactName.Length != 0)
        {
            airFrames = 0;
            contactName = "";
        }
    }

    private void SetDragFor(string name)
    {
        m_Body.drag = string.Equals(name, GameTexts.NormalSurfaceName, System.StringComparison.OrdinalIgnoreCase)
                          ? normalDrag
                          : 0.0F;
    }

    private int FindTouched(int id)
    {
        for (int i = 0; i < m_Touched; i++)
        {
            if (m_TouchedIDs[i] == id)
                return i;
        }
        return -1;
    }

    private void RemoveTouched(int index)
    {
        for (int i = index + 1; i < m_Touched; i++)
        {
            m_TouchedIDs[i - 1] = m_TouchedIDs[i];
            m_TouchedCounts[i - 1] = m_TouchedCounts[i];
            m_TouchedNames[i - 1] = m_TouchedNames[i];
        }
        m_Touched--;
        m_TouchedNames[m_Touched] = null;
    }

    private void GrowTouched()
    {
        int length = m_TouchedIDs.Length * 2;
        System.Array.Resize(ref m_TouchedIDs, length);
        System.Array.Resize(ref m_TouchedCounts, length);
        System.Array.Resize(ref m_TouchedNames, length);
    }

    // The number of colliders the board touches now.
    public int touchedColliders
    {
        get { return m_Touched; }
    }

    // ---------------------------------------------------------------------
    // Triggers: the loop trigger moves the board (and the camera) back to the
    // matching point at the upper marker; a crash trigger crashes it.

    // The names of the objects the board touched, by instance (the ride's
    // objects keep their names): reading a name makes a new text each time,
    // and the same few are touched again and again. A board keeps at most
    // MostNamesKept; past that, names are read.
    private const int MostNamesKept = 64;
    private int[] m_NameIDs = new int[MostNamesKept];
    private string[] m_Names = new string[MostNamesKept];
    private int m_NamesKept;

    public string NameOf(Component other)
    {
        int id = other.GetInstanceID();
        for (int i = 0; i < m_NamesKept; i++)
        {
            if (m_NameIDs[i] == id)
                return m_Names[i];
        }
        string name = other.name;
        if (m_NamesKept < MostNamesKept)
        {
            m_NameIDs[m_NamesKept] = id;
            m_Names[m_NamesKept] = name;
            m_NamesKept++;
        }
        return name;
    }

    public void ResetByName(Collider other)
    {
        string name = NameOf(other);
        if (name == GameTexts.LoopTriggerName)
        {
            Vector3 back = Vector3.Scaled(loopOffset, -1.0F);
            m_Transform.position = Vector3.Sum(m_Transform.position, back);
            if (mainCamera != null)
            {
                Transform view = mainCamera.transform;
                view.position = Vector3.Sum(view.position, back);
            }
        }
        else if (name == GameTexts.CrashTriggerName)
            Crash();
    }
}
