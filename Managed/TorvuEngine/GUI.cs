using System.Collections;

namespace TorvuEngine
{
    // The immediate-mode GUI's global state: the active skin, the colours and
    // enabled flag every style draws with, the changed flag controls set, the
    // transform, the hint texts and each control kind's ID hint. The controls
    // themselves are static members of this class too.
    public sealed partial class GUI
    {
        // Invoked after every change of the active skin.
        internal delegate void SkinSwitchedCallback();

        static GUISkin s_Skin;
        internal static SkinSwitchedCallback s_SkinSwitched;
        static bool s_Changed;
        static Color s_TintColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        static Color s_BackdropColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        static Color s_InkColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
        static bool s_InputEnabled = true;
        // GetHintText shows A when it is set, else B.
        internal static string s_HintTextA = "";
        internal static string s_HintTextB = "";
        // Created on first use by PaintTexture.
        internal static Material s_BlendMaterial;
        internal static Material s_OpaqueMaterial;

        // Control-ID hints, one per control kind, so that two different kinds
        // of control at the same place of a pass never share an ID.
        internal static readonly int s_PanelHint = "GUI.Panel".GetHashCode();
        internal static readonly int s_ButtonHint = "GUI.Button".GetHashCode();
        internal static readonly int s_HoldButtonHint = "GUI.HoldButton".GetHashCode();
        internal static readonly int s_ToggleHint = "GUI.Toggle".GetHashCode();
        internal static readonly int s_GridHint = "GUI.Grid".GetHashCode();
        internal static readonly int s_SliderHint = "GUI.Slider".GetHashCode();
        // Value units a scrollbar's arrow buttons move per press.
        internal static float s_ScrollStep = 10.0F;
        internal static readonly int s_GroupHint = "GUI.Group".GetHashCode();
        internal static readonly int s_ScrollViewHint = "GUI.ScrollView".GetHashCode();

        // The scroll views open in the running pass, innermost on top.
        internal static Stack s_ScrollViewStack = new Stack();
        // The window that gets keyboard focus; -1 none.
        internal static int s_FocusedWindowID = -1;
        // A window was moved to the front or back: the windows pass re-sorts.
        internal static bool s_WindowOrderDirty;

        GUI()
        {
        }

        // The skin whose styles the overloads without a style draw with.
        public static GUISkin GetActiveSkin()
        {
            GUIUtility.RequireGUIPass();
            return s_Skin;
        }

        // Null, or a destroyed skin, selects the built-in skin of the pass's
        // skin mode. The skin becomes the current skin (its font the default
        // GUI font).
        public static void SetActiveSkin(GUISkin skin)
        {
            GUIUtility.RequireGUIPass();
            if (!skin)
                skin = GUIUtility.CurrentBuiltinSkin();
            s_Skin = skin;
            // Only the skin modes a player lacks (1 and 2) have no skin at all:
            // their passes run with none.
            if ((object)skin != null)
                skin.Activate();
            if (s_SkinSwitched != null)
                s_SkinSwitched();
        }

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

        // Set by a control when the user changed its value; cleared at the
        // start of every script's pass.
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

        // False makes controls ignore input (Event.kind) and draw in their
        // normal state.
        public static void SetInputEnabled(bool enabled)
        {
            s_InputEnabled = enabled;
            Internal_SetEnabled(enabled);
        }

        // The GUI matrix every control is drawn and hit-tested through.
        public static Matrix4x4 GetTransform()
        {
            return GUIClip.GetMatrix();
        }

        // The active event's pointer position follows the new matrix.
        public static void SetTransform(Matrix4x4 matrix)
        {
            GUIUtility.RequireGUIPass();
            Event current = Event.active;
            GUIClip.SetMatrix(current, (int)current.kind, matrix);
        }

        public static string GetHintText()
        {
            return !string.IsNullOrEmpty(s_HintTextA) ? s_HintTextA : s_HintTextB;
        }

        // The next control that takes an ID gets this name
        // (FocusNamedControl).
        public static void NameNextControl(string name)
        {
            GUIUtility.NameNextControl(name);
        }

        public static void FocusNamedControl(string name)
        {
            GUIUtility.FocusNamedControl(name);
        }

        // The start of every script's pass and of every window: white colours,
        // input enabled, no hint text. The skin, the changed flag and the depth
        // stay as they are.
        internal static void ResetPassState()
        {
            s_TintColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
            s_BackdropColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
            s_InkColor = new Color(1.0F, 1.0F, 1.0F, 1.0F);
            SetInputEnabled(true);
            s_HintTextB = "";
            s_HintTextA = "";
            PushColors();
        }

        static void PushColors()
        {
            Internal_UpdateColors(s_TintColor, s_BackdropColor, s_InkColor);
        }
    }
}
