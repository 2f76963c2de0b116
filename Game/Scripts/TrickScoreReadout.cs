using TorvuEngine;

// The trick score readout: the points of the current jump, cleared when they
// have stood unchanged for 3 seconds.
public class TrickScoreReadout : MonoBehaviour
{
    public string shownText = GameTexts.TrickScorePrefix;
    public GameStateKeeper keeper;
    public BoardController board;
    public float shownAt = 0.0F;

    private bool m_Cleared;
    // The score whose text was made last, so that the text is made again
    // only when the score changes.
    private int m_Score;
    private string m_Text;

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
        int score = board.trickScore;
        if (m_Text == null || score != m_Score)
        {
            m_Score = score;
            m_Text = GameTexts.TrickScorePrefix + GameNumber.Text(score);
        }
        TrickMessageReadout.ShowFor3Seconds(guiText, m_Text, ref shownText, ref shownAt, ref m_Cleared);
    }
}
