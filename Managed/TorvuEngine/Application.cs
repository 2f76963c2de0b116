namespace TorvuEngine
{
    public partial class Application
    {
        // A level by its scene name, replacing the current one.
        public static void LoadLevel(string name)
        {
            LoadLevelName(name, false);
        }

        // Writes the screen as a PNG file at the end of the frame.
        public static void CaptureScreenshot(string filename)
        {
            Internal_CaptureScreenshot(filename);
        }

        public static bool notPlayer
        {
            get { return !isPlayer; }
        }
    }
}
