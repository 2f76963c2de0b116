using System;

namespace TorvuEngine
{
    // The managed half of a script's GUI pass: the engine brackets every
    // OnGUI call with BeginGUI and EndGUI (or EndGUIFromException when OnGUI
    // threw), looked up by name. Main thread only.
    public sealed partial class GUIUtility
    {
        const int kLayoutEventType = 8;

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
            // SKIN SEAM: the active skin goes back to the built-in skin of
            // s_SkinMode here (GUI's skin setter with null), once skins exist.
            Event.active = evt;
            GUI.ResetPassState();
            GUIClip.Begin(evt, evt.m_Type);
            // CONTROL ID SEAM: SelectControlList (instanceID, not a window,
            // evt.m_Type == kLayoutEventType) joins here with the control lists.
            // LAYOUT SEAM: with useLayout != 0, GUILayoutUtility.StartLayout
            // (instanceID) joins here with the automatic layout.
            GUI.SetChangedFlag(false);
        }

        internal static void EndGUI(int endLayout, int endWindows)
        {
            try
            {
                Event current = Event.active;
                int type = current != null ? current.m_Type : 0;
                // LAYOUT SEAM: with endLayout != 0 and type == kLayoutEventType,
                // GUILayoutUtility.FinishLayout joins here.
                // WINDOWS SEAM: with endWindows != 0, the GUI windows' end of
                // pass joins here.
                // CONTROL ID SEAM: SelectControlList (s_CurrentScriptID, false,
                // false) joins here, back to the script's own list.
                GUIClip.End(type);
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
            GUIClip.EndThroughException();
            s_InsideGUIPass = false;
            return true;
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
    }
}
