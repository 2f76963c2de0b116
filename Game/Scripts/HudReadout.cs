using TorvuEngine;

// What every readout of the heads-up display shares: no automatic GUI
// layout, the keeper looked up at the start, one tick a frame, and the rule
// that its element shows only while a run is going and its text is written
// only when it changes.
public abstract class HudReadout : MonoBehaviour
{
    // Seconds of game time a trick's text stays unless it changes.
    public const float ShowSeconds = 3.0F;

    // The text the element shows, kept so that it is written only on a change.
    public string shownText;
    public GameStateKeeper keeper;

    protected HudReadout(string startText)
    {
        shownText = startText;
    }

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

    // Looks up the keeper and whatever else the readout follows.
    public void Connect()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        Connected();
    }

    // What a readout looks up besides the keeper.
    protected virtual void Connected()
    {
    }

    // A frame's work: the element shown or hidden, its text brought up to date.
    public abstract void Tick();

    // Enables the readout's element while the run is going and disables it
    // otherwise; true while the run is going.
    protected bool ShowWhileRunning()
    {
        return ShowWhileRunning(keeper, guiText);
    }

    // Writes `text` on the readout's element unless it is the text shown.
    protected void Show(string text)
    {
        shownText = Write(guiText, shownText, text);
    }

    // Writes a new text at once; one that stays the same is cleared after 3
    // seconds (`shownAt` holds when it was written) and not written again
    // until it changes.
    protected void ShowFor3Seconds(string text, ref float shownAt, ref bool cleared)
    {
        if (text != shownText)
        {
            shownAt = Time.time;
            guiText.text = text;
            shownText = text;
            cleared = false;
        }
        else if (Time.time - shownAt > ShowSeconds && !cleared)
        {
            guiText.text = "";
            cleared = true;
        }
    }

    // Enables the element (if there is one) while the run is going and
    // disables it otherwise; true while the run is going.
    public static bool ShowWhileRunning(GameStateKeeper keeper, Behaviour element)
    {
        bool running = keeper.runState == GameStateKeeper.Running;
        if (element != null && element.enabled != running)
            element.enabled = running;
        return running;
    }

    // Writes `text` unless it is the text shown last; gives the text shown.
    public static string Write(GUIText element, string shownText, string text)
    {
        if (text == shownText)
            return shownText;
        element.text = text;
        return text;
    }
}
