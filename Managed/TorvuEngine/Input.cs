namespace TorvuEngine
{
    public partial class Input
    {
        // Keys by name ("space", "left ctrl", "mouse 0", ...); an unknown name throws.
        public static bool GetKey(string name)
        {
            return GetKeyString(name);
        }

        public static bool GetKeyDown(string name)
        {
            return GetKeyDownString(name);
        }

        public static bool GetKeyUp(string name)
        {
            return GetKeyUpString(name);
        }
    }
}
