using System;

namespace TorvuEngine
{
    // The bookkeeping every immediate-mode control depends on, and the managed
    // half of a script's GUI pass: the engine brackets every OnGUI call with
    // BeginGUI and EndGUI (or EndGUIFromException when OnGUI threw), looked up
    // by name. Control identity lives in GUIUtility.ControlID.cs, keyboard
    // navigation in GUIUtility.Keyboard.cs. Main thread only; all state is
    // process-wide.
    public sealed partial class GUIUtility
    {
        const int kLayoutEventType = (int)EventType.Layout;
        const int kUsedEventType = (int)EventType.Used;

        // The built-in skins by skin mode, loaded on first use.
        static readonly GUISkin[] s_BuiltinSkins = new GUISkin[3];
        // Stands in for a game skin the data lacks.
        static GUISkin s_PlainSkin;
        static int s_SkinMode;
        static int s_CurrentScriptID;
        static bool s_InsideGUIPass;

        GUIUtility()
        {
        }

        // The instance ID of the script whose OnGUI runs.
        public static int currentScriptID
        {
            get { return s_CurrentScriptID; }
        }

        // The skin mode of the running pass (0 in a player).
        internal static int skinMode
        {
            get { return s_SkinMode; }
        }

        // Whether a control over which the pointer lies took the mouse.
        public static bool mouseUsed
        {
            get { return GetMouseUsed(); }
            set { SetMouseUsed(value); }
        }

        internal static void BeginGUI(Event evt, int skinMode, int instanceID, int useLayout)
        {
            s_InsideGUIPass = true;
            s_SkinMode = skinMode;
            s_CurrentScriptID = instanceID;
            // Every pass starts with the built-in skin of its skin mode.
            GUI.SetActiveSkin(null);
            Event.active = evt;
            GUI.ResetPassState();
            GUIClip.Begin(evt, evt.m_Type);
            SelectControlList(instanceID, false, evt.m_Type == kLayoutEventType);
            if (useLayout != 0)
                GUILayoutUtility.StartLayout(instanceID);
            GUI.SetChangedFlag(false);
        }

        internal static void EndGUI(int endLayout, int endWindows)
        {
            try
            {
                Event current = Event.active;
                if (endLayout != 0 && current != null && current.m_Type == kLayoutEventType)
                    GUILayoutUtility.FinishLayout();
                if (endWindows != 0)
                    GUI.EndWindows();

                // Back to the script's own list after the windows ran: the
                // cursor starts over, the focusable list stays.
                SelectControlList(s_CurrentScriptID, false, false);
                // Tab navigation once the script's controls have all taken
                // their IDs: focus handed over by the previous script arrives
                // first, then this event's tab key moves it on.
                TakeKeyboardDirection();
                HandleTabKey();
                GUIClip.End(current != null ? (int)current.kind : 0);
            }
            finally
            {
                s_InsideGUIPass = false;
            }
        }

        // True when the exception ended the pass on purpose (a GUIPassAbort,
        // thrown directly or wrapped); anything else is the script's error
        // and leaves the pass as it is, for the engine to log.
        internal static bool EndGUIFromException(Exception exception)
        {
            if (exception == null)
                return false;
            if (!(exception is GUIPassAbort) && !(exception.InnerException is GUIPassAbort))
                return false;
            try
            {
                GUIClip.EndThroughException();
            }
            finally
            {
                s_InsideGUIPass = false;
            }
            return true;
        }

        // The end of a pass that no script's OnGUI brackets (the windows'
        // input pass, which closes its own clip pass).
        internal static void LeaveGUIPass()
        {
            s_InsideGUIPass = false;
        }

        // Controls that need a running pass call this first.
        internal static void RequireGUIPass()
        {
            if (!s_InsideGUIPass)
                throw new ArgumentException("You can only call GUI functions from inside OnGUI.");
        }

        // Leaves the running OnGUI; the pass ends without an error.
        internal static void AbortGUIPass()
        {
            throw new GUIPassAbort();
        }

        // The built-in skin of a skin mode (0 to 2; any other mode raises
        // IndexOutOfRangeException). The game skin (mode 0) is loaded when
        // first asked for, and again when it was destroyed; the other modes
        // exist outside the player only. Where the data has no game skin (a
        // data folder older than the skin), mode 0 gives a skin of plain
        // styles, and loading is tried again next time.
        internal static GUISkin BuiltinSkin(int mode)
        {
            if (!s_BuiltinSkins[0])
            {
                s_BuiltinSkins[0] = Internal_LoadSkin(0, typeof(GUISkin)) as GUISkin;
                if (!Application.isPlayer)
                {
                    s_BuiltinSkins[1] = Internal_LoadSkin(1, typeof(GUISkin)) as GUISkin;
                    s_BuiltinSkins[2] = Internal_LoadSkin(2, typeof(GUISkin)) as GUISkin;
                }
            }
            GUISkin skin = s_BuiltinSkins[mode];
            if (mode == 0 && !skin)
            {
                if ((object)s_PlainSkin == null)
                    s_PlainSkin = GUISkin.MakePlain();
                return s_PlainSkin;
            }
            return skin;
        }

        // The built-in skin of the running pass's skin mode.
        internal static GUISkin CurrentBuiltinSkin()
        {
            return BuiltinSkin(s_SkinMode);
        }

        // A point of the innermost clip area on the screen, and back.
        public static Vector2 ToScreenPoint(Vector2 guiPoint)
        {
            return GUIClip.Unclip(guiPoint);
        }

        public static Vector2 FromScreenPoint(Vector2 screenPoint)
        {
            return GUIClip.Clip(screenPoint);
        }

        // Turns the GUI matrix by angle degrees about a pivot given in the
        // current GUI coordinates, before the rotation.
        public static void RotateAbout(float angle, Vector2 pivotPoint)
        {
            Matrix4x4 matrix = GUI.GetTransform();
            GUI.SetTransform(Matrix4x4.unitMatrix);
            Vector2 screen = ToScreenPoint(pivotPoint);
            Vector3 pivot = new Vector3(screen.x, screen.y, 0.0F);
            Matrix4x4 turn = Matrix4x4.TRS(pivot, Quaternion.FromAnglesDegrees(0.0F, 0.0F, angle), Vector3.allOne);
            Matrix4x4 back =
                Matrix4x4.TRS(new Vector3(-pivot.x, -pivot.y, 0.0F), Quaternion.noRotation, Vector3.allOne);
            GUI.SetTransform(Matrix4x4.Product(Matrix4x4.Product(turn, back), matrix));
        }

        // Scales the GUI matrix about a pivot; the pivot goes to the screen
        // through the matrix as it is.
        public static void ScaleAbout(Vector2 scale, Vector2 pivotPoint)
        {
            Matrix4x4 matrix = GUI.GetTransform();
            Vector2 screen = ToScreenPoint(pivotPoint);
            Vector3 pivot = new Vector3(screen.x, screen.y, 0.0F);
            Matrix4x4 grow = Matrix4x4.TRS(pivot, Quaternion.noRotation, new Vector3(scale.x, scale.y, 1.0F));
            Matrix4x4 back =
                Matrix4x4.TRS(new Vector3(-pivot.x, -pivot.y, 0.0F), Quaternion.noRotation, Vector3.allOne);
            GUI.SetTransform(Matrix4x4.Product(Matrix4x4.Product(grow, back), matrix));
        }
    }
}
