using TorvuEngine;

// The game's one way of changing levels.
public static class GameLevels
{
    public static void Load(int index)
    {
        Application.LoadLevel(index);
    }
}
