using TorvuEngine;

// The score readout: the points of the run.
public class CounterReadout : MonoBehaviour
{
    public string shownText = GameTexts.ReadoutStart;
    public GameStateKeeper keeper;

    // The score whose text was made last.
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
        Refresh();
    }

    public void DisableLayout()
    {
        useGUILayout = false;
    }

    public void Connect()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
    }

    public void Refresh()
    {
        if (!HudReadout.ShowWhileRunning(keeper, guiText))
            return;
        int score = keeper.runScore;
        if (m_Text == null || score != m_Score)
        {
            m_Score = score;
            m_Text = GameNumber.Text(score);
        }
        shownText = HudReadout.Write(guiText, shownText, m_Text);
    }
}
