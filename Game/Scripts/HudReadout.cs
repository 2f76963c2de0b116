using TorvuEngine;

// The rule every readout of the heads-up display keeps: its element shows
// only while a run is going, and its text is written only when it changes.
public static class HudReadout
{
    // Enables the element while the run is going and disables it otherwise;
    // true while the run is going.
    public static bool ShowWhileRunning(GameStateKeeper keeper, Behaviour element)
    {
        bool running = keeper.runState == GameStateKeeper.Running;
        if (element.enabled != running)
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
