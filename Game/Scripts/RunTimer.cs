using System.Globalization;
using TorvuEngine;

// The level's run timer: the time left, counted down in game time (a paused
// game does not count) and stopped at exactly 0, which ends a run; shown in
// tenths of a second on its GUI text while the run is going.
public class RunTimer : HudReadout
{
    public const float DefaultSeconds = 40.0F;

    public float remaining = DefaultSeconds;

    // The tenths of a second last formatted (none at first).
    private float m_ShownTenths = float.NaN;
    // The texts of every tenth of the level's time, made at the start so that
    // the count-down makes no garbage while the run goes.
    private string[] m_Texts;
    // Beyond this many tenths the texts are made as they come.
    private const int MostTextsKept = 6000;

    public RunTimer()
        : base(GameTexts.TimerPlaceholder)
    {
    }

    protected override void Connected()
    {
        LevelSetup setup = (LevelSetup)Object.FirstObjectOfType(typeof(LevelSetup));
        if (setup != null)
            remaining = setup.timeLimit;
        else
            Debug.Print(GameTexts.TimerWithoutSetup);
        float tenths = Mathf.RoundDown(remaining * 10.0F);
        if (tenths >= 0.0F && tenths <= MostTextsKept)
        {
            m_Texts = new string[(int)tenths + 1];
            for (int i = 0; i < m_Texts.Length; i++)
                m_Texts[i] = TenthsText(i);
        }
    }

    public override void Tick()
    {
        remaining -= Time.deltaTime;
        if (!(remaining > 0.0F))
            remaining = 0.0F;

        // A timer may have no text of its own: it still counts.
        GUIText element = guiText;
        if (!ShowWhileRunning(keeper, element))
            return;
        // The text changes ten times a second: only then is it made again.
        float tenths = Mathf.RoundDown(remaining * 10.0F);
        if (tenths == m_ShownTenths)
            return;
        m_ShownTenths = tenths;
        int index = (int)tenths;
        string text = m_Texts != null && index < m_Texts.Length ? m_Texts[index] : TenthsText(tenths);
        if (text != shownText)
        {
            shownText = text;
            if (element != null)
                element.text = text;
        }
    }

    // Tenths of a second, rounded down; whole seconds also show their tenth
    // ("12.0", "9.9", "0.0").
    public static string FormatSeconds(float seconds)
    {
        return TenthsText(Mathf.RoundDown(seconds * 10.0F));
    }

    // The text of a whole number of tenths of a second.
    private static string TenthsText(float tenths)
    {
        float value = tenths / 10.0F;
        string text = value.ToString(CultureInfo.InvariantCulture);
        if (value == Mathf.RoundDown(value))
            text += GameTexts.TimerWholeSuffix;
        return text;
    }
}
