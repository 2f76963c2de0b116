using TorvuEngine;

// The trick message readout: the board's message (the level's reward text
// for the first frames of a level or after a one-shot gate), cleared when it
// has stood unchanged for 3 seconds; it beeps, higher each time, as a trick
// raises the multiplier.
public class TrickMessageReadout : MonoBehaviour
{
    // Seconds of game time a message stays unless it changes.
    public const float ShowSeconds = 3.0F;

    public AudioClip beepSound;
    public string shownText = GameTexts.InAirWord;
    public GameStateKeeper keeper;
    public BoardController board;
    public float shownAt = 0.0F;
    public int lastMultiplier = 0;

    // True while the element's text was cleared and the message is unchanged.
    private bool m_Cleared;

    void Awake()
    {
        DisableLayout();
    }

    void Start()
    {
        Connect();
    }

    void Update()
    {
        Tick();
    }

    public void DisableLayout()
    {
        useGUILayout = false;
    }

    public void Connect()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        board = (BoardController)Object.FirstObjectOfType(typeof(BoardController));
    }

    public void Tick()
    {
        if (!HudReadout.ShowWhileRunning(keeper, guiText))
            return;
        string text = keeper.introFrames > 0 ? keeper.rewardText : board.message;
        ShowFor3Seconds(text);

        int multiplier = board.multiplier;
        if (lastMultiplier != multiplier && board.state == GameTexts.BoardTrick)
        {
            if (multiplier > keeper.multiplierBase)
            {
                AudioSource source = audio;
                source.pitch = 0.8F + multiplier / 5.0F;
                source.PlayOneShot(beepSound);
            }
            lastMultiplier = multiplier;
        }
    }

    // A new text is shown at once; one that stays the same is cleared after
    // 3 seconds and not shown again until it changes.
    public void ShowFor3Seconds(string text)
    {
        ShowFor3Seconds(guiText, text, ref shownText, ref shownAt, ref m_Cleared);
    }

    public static void ShowFor3Seconds(GUIText element, string text, ref string shownText, ref float shownAt,
                                       ref bool cleared)
    {
        if (text != shownText)
        {
            shownAt = Time.time;
            element.text = text;
            shownText = text;
            cleared = false;
        }
        else if (Time.time - shownAt > ShowSeconds && !cleared)
        {
            element.text = "";
            cleared = true;
        }
    }
}
