using TorvuEngine;

// The game's one way of changing levels. Application.LoadLevel joins the
// engine assembly together with the rest of its level-loading rows; looked
// up by name, the game builds against assemblies with and without it, and a
// tap on an assembly without it says so instead of failing to compile.
public static class GameLevels
{
    public static void Load(int index)
    {
        System.Reflection.MethodInfo load = typeof(Application).GetMethod("LoadLevel", new System.Type[] { typeof(int) });
        if (load == null)
        {
            Debug.PrintLevel1("GameLevels: this engine cannot load levels yet");
            return;
        }
        load.Invoke(null, new object[] { index });
    }
}
