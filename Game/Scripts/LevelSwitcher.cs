using TorvuEngine;

// Moves on to the next level on the first tap of a finger that no GUI control
// took.
public class LevelSwitcher : MonoBehaviour
{
    public int targetLevel = 1;

    private bool m_Requested;

    void Start()
    {
        Debug.Print("LevelSwitcher: waiting for a tap");
    }

    void Update()
    {
        if (m_Requested || GUIUtility.mouseUsed)
            return;
        int count = iPhoneInput.touchCount;
        for (int i = 0; i < count; i++)
        {
            iPhoneTouch touch = iPhoneInput.GetTouch(i);
            if (touch.stage != iPhoneTouchPhase.Began)
                continue;
            m_Requested = true;
            Debug.Print("LevelSwitcher: tap at (" + touch.position.x + ", " + touch.position.y + "), loading level " + targetLevel);
            GameLevels.Load(targetLevel);
            return;
        }
    }
}
