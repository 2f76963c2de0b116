using System;
using System.Runtime.CompilerServices;
using System.Threading;
using TorvuEngine;

[assembly: InternalsVisibleTo("GameScriptTests")]

// Caps the frame rate: after each frame it sleeps the main thread for what is
// left of the frame's time budget (1 / targetRate seconds). Its game object
// survives level loads, so one limiter serves every level that follows. The
// budget is taken once, at start; a rate of 0 or below is refused and the
// frames are not limited. The first frame is not held back: there is no
// earlier frame whose end the budget could be measured from. Times are seconds of a monotonic clock, in double
// precision, so that the budget keeps its accuracy however long the game runs
// (the game's real-time clock is single precision: about a millisecond off
// after a few hours).
public class FrameRateLimiter : MonoBehaviour
{
    // The only text of this assembly, which holds nothing but the limiter.
    public const string RateRefused = "The frame rate limiter needs a target rate above 0; frames are not limited.";

    public double lastTime = 0.0;
    public double budget = 0.0;
    public double now = 0.0;
    public double elapsed = 0.0;
    public int targetRate = 30;
    // Whether a frame has ended since the budget was taken.
    public bool framed = false;

    // Tests replace the clock and the sleep.
    internal static Func<double> clock = ReadClock;
    internal static Action<int> sleep = Thread.Sleep;

    // The runtime's millisecond tick (monotonic, since boot) summed up in
    // double precision, unaffected by its wrap-around after 24.8 days.
    private static int s_LastTick = Environment.TickCount;
    private static double s_Seconds;

    void Awake()
    {
        KeepAcrossLevels();
    }

    void Start()
    {
        ComputeBudget();
    }

    void Update()
    {
        EndFrame();
    }

    public void KeepAcrossLevels()
    {
        DontDestroyOnLoad(this);
    }

    public void ComputeBudget()
    {
        if (targetRate > 0)
        {
            budget = 1.0 / targetRate;
        }
        else
        {
            TorvuEngine.Debug.PrintLevel2(RateRefused);
            budget = 0.0;
        }
        lastTime = clock();
        framed = false;
    }

    // The end of a frame: the first after the budget was taken only starts
    // the measure, every later one sleeps what is left of the budget.
    public void EndFrame()
    {
        if (framed)
        {
            SleepRemainder();
            return;
        }
        framed = true;
        lastTime = clock();
    }

    // Measures from the end of the previous step, so the budget covers
    // everything the frame did in between.
    public void SleepRemainder()
    {
        now = clock();
        elapsed = now - lastTime;
        if (!(elapsed >= budget))
            sleep((int)((budget - elapsed) * 1000.0));
        lastTime = clock();
    }

    private static double ReadClock()
    {
        int tick = Environment.TickCount;
        s_Seconds += unchecked((uint)(tick - s_LastTick)) / 1000.0;
        s_LastTick = tick;
        return s_Seconds;
    }
}
