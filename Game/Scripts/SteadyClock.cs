using TorvuEngine;

// Makes every frame the same slice of game time (one fixed step of 1/60 s per
// frame), however long it takes, so that runs of a bench scene do the same
// work whatever the machine: frame N always simulates N / 60 seconds.
public class SteadyClock : MonoBehaviour
{
    public int framesPerSecond = 60;

    void Awake()
    {
        Time.fixedDeltaTime = 1.0f / framesPerSecond;
    }

    // Loading the first level starts the clocks afresh after Awake; Start
    // comes after that.
    void Start()
    {
        Time.fixedDeltaTime = 1.0f / framesPerSecond;
        Time.captureFramerate = framesPerSecond;
    }
}
