namespace TorvuEngine
{
    // The immediate-mode GUI's global state: the colours and enabled flag
    // every style draws with, and the changed flag controls set. (The
    // controls, skins and windows build on this.)
    public sealed partial class GUI
    {
        static Color s_TintColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        static Color s_BackdropColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        static Color s_InkColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        static bool s_InputEnabled = true;
        static bool s_Changed;

        // Multiplies everything the GUI draws.
        public static Color GetTintColor()
        {
            return s_TintColor;
        }

        public static void SetTintColor(Color color)
        {
            s_TintColor = color;
            PushColors();
        }

        // Multiplies style backgrounds.
        public static Color GetBackdropColor()
        {
            return s_BackdropColor;
        }

        public static void SetBackdropColor(Color color)
        {
            s_BackdropColor = color;
            PushColors();
        }

        // Multiplies style text and images.
        public static Color GetInkColor()
        {
            return s_InkColor;
        }

        public static void SetInkColor(Color color)
        {
            s_InkColor = color;
            PushColors();
        }

        public static bool GetChangedFlag()
        {
            return s_Changed;
        }

        public static void SetChangedFlag(bool changed)
        {
            s_Changed = changed;
        }

        public static bool GetInputEnabled()
        {
            return s_InputEnabled;
        }

        // False draws every control in its normal state, faded.
        public static void SetInputEnabled(bool enabled)
        {
            s_InputEnabled = enabled;
            Internal_SetEnabled(enabled);
        }

        // The start of every script's pass: white colours, input enabled.
        // (The hint texts join this with the tooltips.)
        internal static void ResetPassState()
        {
            s_TintColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
            s_BackdropColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
            s_InkColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
            SetInputEnabled(true);
            PushColors();
        }

        static void PushColors()
        {
            Internal_UpdateColors(s_TintColor, s_BackdropColor, s_InkColor);
        }
    }
}
