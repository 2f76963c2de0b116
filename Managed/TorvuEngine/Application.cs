namespace TorvuEngine
{
    public partial class Application
    {
        // A level by its scene name, replacing the current one.
        public static void LoadLevel(string name)
        {
            LoadLevelName(name, false);
        }

        public static bool notPlayer
        {
            get { return !isPlayer; }
        }
    }
}
