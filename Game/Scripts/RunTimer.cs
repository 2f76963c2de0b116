using System.Globalization;
using TorvuEngine;

// The level's run timer: the time left, counted down in game time (a paused
// game does not count) and stopped at exactly 0, which ends a run; shown in
// tenths of a second on its GUI text while the run is going.
public class RunTimer : MonoBehaviour
{
    public const float DefaultSeconds = 40.0F;

    public string shownText = GameTexts.TimerPlaceholder;
    public GameStateKeeper keeper;
    public float remaining = DefaultSeconds;

    private GUIText m_Text;
    // The tenths of a second last formatted (none at first).
    private float m_ShownTenths = float.NaN;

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
        LevelSetup setup = (LevelSetup)Object.FirstObjectOfType(typeof(LevelSetup));
        if (setup != null)
            remaining = setup.timeLimit;
        else
            Debug.Print(GameTexts.TimerWithoutSetup);
    }

    public void Tick()
    {
        remaining -= Time.deltaTime;
        if (!(remaining > 0.0F))
            remaining = 0.0F;

        if (m_Text == null)
            m_Text = guiText;
        if (keeper.runState != GameStateKeeper.Running)
        {
            if (m_Text != null)
                m_Text.enabled = false;
            return;
        }
        if (m_Text != null)
            m_Text.enabled = true;
        // The text changes ten times a second: only then is it made again.
        float tenths = Mathf.RoundDown(remaining * 10.0F);
        if (tenths == m_ShownTenths)
            return;
        m_ShownTenths = tenths;
        string text = FormatSeconds(remaining);
        if (text != shownText)
        {
            shownText = text;
            if (m_Text != null)
                m_Text.text = text;
        }
    }

    // Tenths of a second, rounded down; whole seconds also show their tenth
    // ("12.0", "9.9", "0.0").
    public static string FormatSeconds(float seconds)
    {
        float tenths = Mathf.RoundDown(seconds * 10.0F) / 10.0F;
        string text = tenths.ToString(CultureInfo.InvariantCulture);
        if (tenths == Mathf.RoundDown(tenths))
            text += GameTexts.TimerWholeSuffix;
        return text;
    }
}
