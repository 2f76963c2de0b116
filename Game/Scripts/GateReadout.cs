using TorvuEngine;

// The gates readout: the gates passed and required, or in a letter-gate
// level the letters of the gate word collected so far.
public class GateReadout : HudReadout
{
    // The texts by what they are made of: a level's gates give the same few
    // ride after ride.
    private const int MostTextsKept = 256;
    private static readonly TextCache s_Texts = new TextCache(MostTextsKept);

    // What the text was made from last; it is made again only on a change.
    private bool m_WordLevel;
    private string m_Word;
    private int m_Passed;
    private int m_Required;
    private string m_Text;

    public GateReadout()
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
        bool wordLevel = keeper.gateWordLevel;
        string word = keeper.gateWord;
        int passed = keeper.gatesPassed;
        int required = keeper.requiredGates;
        if (m_Text == null || wordLevel != m_WordLevel || (object)word != (object)m_Word || passed != m_Passed ||
            required != m_Required)
        {
            m_WordLevel = wordLevel;
            m_Word = word;
            m_Passed = passed;
            m_Required = required;
            m_Text = KeptText(wordLevel, word, passed, required);
        }
        Show(m_Text);
    }

    // The text, looked up by its parts: in a word level the letters shown
    // (the requirement is not), otherwise the two numbers.
    private static string KeptText(bool wordLevel, string word, int passed, int required)
    {
        if (wordLevel)
        {
            int letters = Mathf.ClampToRange(passed, 0, word.Length);
            return s_Texts.Find(letters, word, -1) ??
                   s_Texts.Keep(letters, word, -1, Text(wordLevel, word, passed, required));
        }
        if (required < 0)
            return Text(wordLevel, word, passed, required);
        return s_Texts.Find(passed, null, required) ??
               s_Texts.Keep(passed, null, required, Text(wordLevel, word, passed, required));
    }

    public static string Text(bool wordLevel, string word, int passed, int required)
    {
        if (wordLevel)
            return word.Substring(0, Mathf.ClampToRange(passed, 0, word.Length));
        return GameNumber.Text(passed) + GameTexts.GateSeparator + GameNumber.Text(required);
    }
}
