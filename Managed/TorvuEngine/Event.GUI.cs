namespace TorvuEngine
{
    // The event the running GUI pass works on.
    public sealed partial class Event
    {
        static Event s_Active;

        // Null until the first GUI pass; set by GUIUtility.BeginGUI.
        public static Event active
        {
            get { return s_Active; }
            set { s_Active = value; }
        }
    }
}
