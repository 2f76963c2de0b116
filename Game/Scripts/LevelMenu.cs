using TorvuEngine;

// A small menu drawn with the built-in GUI skin: the level's name on a panel
// and a button back to the first level.
public class LevelMenu : MonoBehaviour
{
    public string title = "Second level";

    private bool m_Requested;

    void OnGUI()
    {
        GUI.ShowPanel(new Rect(40, 150, 240, 180), title);
        GUI.ShowCaption(new Rect(60, 200, 200, 30), "tap to play again");
        if (GUI.PressButton(new Rect(70, 250, 180, 48), "First level") && !m_Requested)
        {
            m_Requested = true;
            Debug.Print("LevelMenu: back to the first level");
            GameLevels.Load(0);
        }
    }
}
