using TorvuEngine;

// Says which scene came up, so that a run's output shows its level changes.
public class LevelAnnouncer : MonoBehaviour
{
    void Start()
    {
        Debug.Print("LevelAnnouncer: " + gameObject.name + " started");
    }

    void OnLevelWasLoaded(int level)
    {
        Debug.Print("LevelAnnouncer: level " + level + " was loaded");
    }
}
