using TorvuEngine;

// The trick message readout: the board's message (the level's reward text
// for the first frames of a level or after a one-shot gate), cleared when it
// has stood unchanged for 3 seconds; it beeps, higher each time, as a trick
// raises the multiplier.
public class TrickMessageReadout : HudReadout
{
    public AudioClip beepSound;
    public BoardController board;
    public float shownAt = 0.0F;
    public int lastMultiplier = 0;

    // True while the element's text was cleared and the message is unchanged.
    private bool m_Cleared;

    public TrickMessageReadout()
        : base(GameTexts.InAirWord)
    {
    }

    protected override void Connected()
    {
        board = (BoardController)Object.FirstObjectOfType(typeof(BoardController));
    }

    public override void Tick()
    {
        if (!ShowWhileRunning())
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

    // Shows a message, cleared after 3 seconds unchanged.
    public void ShowFor3Seconds(string text)
    {
        ShowFor3Seconds(text, ref shownAt, ref m_Cleared);
    }
}
