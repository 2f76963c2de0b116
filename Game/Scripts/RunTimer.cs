using TorvuEngine;

// The level's run timer. So far only what the game state reads: the time
// left, counted down in game time and stopped at exactly 0, which ends a
// run. Its read-out joins this class with the heads-up display.
public class RunTimer : MonoBehaviour
{
    public string shownText = GameTexts.TimerPlaceholder;
    public GameStateKeeper keeper;
    public float remaining = 40.0F;

    void Start()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        LevelSetup setup = (LevelSetup)Object.FirstObjectOfType(typeof(LevelSetup));
        if (setup != null)
            remaining = setup.timeLimit;
    }

    void Update()
    {
        remaining -= Time.deltaTime;
        if (!(remaining > 0.0F))
            remaining = 0.0F;
    }
}
