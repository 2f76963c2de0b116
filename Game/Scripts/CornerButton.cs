using TorvuEngine;

// The pause button, a GUI texture in the upper left corner: a press there
// during the run pauses it (the ride camera then stops time and sound).
public class CornerButton : MonoBehaviour
{
    public GameStateKeeper keeper;

    void Start()
    {
        Connect();
    }

    void Update()
    {
        Poll();
    }

    public void Connect()
    {
        keeper = (GameStateKeeper)Object.FirstObjectOfType(typeof(GameStateKeeper));
    }

    public void Poll()
    {
        if (!HudReadout.ShowWhileRunning(keeper, guiTexture))
            return;
        if (Input.GetButtonDown(GameTexts.PauseButton) && InCorner(Input.mousePosition, Screen.width, Screen.height))
        {
            keeper.page = GameTexts.PagePause;
            keeper.runState = GameStateKeeper.NotRunning;
        }
    }

    // A pointer position (pixels, y from the bottom) in the upper left
    // corner of a screen of that size: its left twelfth and top eighth, 40
    // by 40 pixels of a 480 by 320 screen, and as much of any other.
    public static bool InCorner(Vector3 pointer, int width, int height)
    {
        return pointer.x * 12.0F < width && pointer.y * 8.0F > height * 7.0F;
    }
}
