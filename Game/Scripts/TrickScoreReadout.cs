using TorvuEngine;

// The trick score readout: the points of the current jump, cleared when they
// have stood unchanged for 3 seconds.
public class TrickScoreReadout : HudReadout
{
    // The points' texts: a jump's points count up the same way jump after
    // jump, so a steady ride makes no new text.
    private const int MostTextsKept = 512;
    private static readonly TextCache s_Texts = new TextCache(MostTextsKept);

    public BoardController board;
    public float shownAt = 0.0F;

    private bool m_Cleared;
    // The score whose text was looked up last, so that it is looked up again
    // only when the score changes.
    private int m_Score;
    private string m_Text;

    public TrickScoreReadout()
        : base(GameTexts.TrickScorePrefix)
    {
    }

    protected override void Connected()
    {
        board = (BoardController)Object.FirstObjectOfType(typeof(BoardController));
        // The points of plain jumps, made now rather than during the first ride.
        s_Texts.EnsureRoom(BoardController.PreparedPoints + 1 + BoardController.RideRoom);
        for (int points = 0; points <= BoardController.PreparedPoints; points++)
            Text(points);
    }

    public static string Text(int points)
    {
        return s_Texts.Find(points, null, 0) ??
               s_Texts.Keep(points, null, 0, GameTexts.TrickScorePrefix + GameNumber.Text(points));
    }

    public override void Tick()
    {
        if (!ShowWhileRunning())
            return;
        int score = board.trickScore;
        if (m_Text == null || score != m_Score)
        {
            m_Score = score;
            m_Text = Text(score);
        }
        ShowFor3Seconds(m_Text, ref shownAt, ref m_Cleared);
    }
}
