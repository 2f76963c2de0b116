using TorvuEngine;

// The score readout: the points of the run.
public class CounterReadout : HudReadout
{
    // The scores' texts: a run's score takes the same values ride after ride.
    private const int MostTextsKept = 512;
    private static readonly TextCache s_Texts = new TextCache(MostTextsKept);

    // The score whose text was looked up last.
    private int m_Score;
    private string m_Text;

    public CounterReadout()
        : base(GameTexts.ReadoutStart)
    {
    }

    public override void Tick()
    {
        Refresh();
    }

    public void Refresh()
    {
        if (!ShowWhileRunning())
            return;
        int score = keeper.runScore;
        if (m_Text == null || score != m_Score)
        {
            m_Score = score;
            m_Text = s_Texts.Find(score, null, 0) ?? s_Texts.Keep(score, null, 0, GameNumber.Text(score));
        }
        Show(m_Text);
    }
}
