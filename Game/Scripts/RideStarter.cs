using TorvuEngine;

// Starts and ends rides with a tap until the menu's level pages take this
// over: in the menu scene a tap opens the first level; in a level a tap
// starts the run (and resumes it after the pause corner), and once the run is
// over a tap returns to the menu, which saves the result.
public class RideStarter : MonoBehaviour
{
    public GameStateKeeper keeper;

    private int m_LastRunState = -1;
    private bool m_Leaving = false;

    void Update()
    {
        Step();
    }

    public void Step()
    {
        if (keeper == null)
            keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
        if (keeper == null)
            return;
        int runState = keeper.runState;
        // Only a tap that begins while the state stands: the pause corner's
        // own tap must not resume the run it has just paused.
        bool steady = runState == m_LastRunState;
        m_LastRunState = runState;
        if (!steady || m_Leaving || !TapBegan())
            return;
        if (Application.loadedLevelName == GameTexts.MenuSceneName)
        {
            m_Leaving = true;
            keeper.StartLevel(keeper.levelNames[0]);
        }
        else if (runState == GameStateKeeper.NotRunning)
            keeper.Resume();
        else if (runState == GameStateKeeper.RunOver)
        {
            m_Leaving = true;
            keeper.StartLevel(GameTexts.MenuSceneName);
        }
    }

    private static bool TapBegan()
    {
        int count = iPhoneInput.touchCount;
        for (int i = 0; i < count; i++)
        {
            if (iPhoneInput.GetTouch(i).stage == iPhoneTouchPhase.Began)
                return true;
        }
        return false;
    }
}
