using System;
using System.Runtime.InteropServices;

// The engine side of the GUI layer looks these up by name in the engine's
// namespace; until the GUI layer exists, the tests bring their own.
namespace TorvuEngine
{
    [StructLayout(LayoutKind.Sequential)]
    public class Event
    {
        // The native event record: its type first.
        public int type;
        public int extra;

        public static Event current;

        public void Use()
        {
            type = 12;
        }
    }

    public class GUIUtility
    {
        public static void BeginGUI(Event evt, int value, int instanceID, int flag)
        {
            Event.current = evt;
            BehaviourLog.Record("BeginGUI " + value + " " + (instanceID != 0 ? "id" : "0") + " " + flag);
        }

        public static void EndGUI(int first, int second)
        {
            BehaviourLog.Record("EndGUI " + first + " " + second);
        }

        public static object EndGUIFromException(Exception exception)
        {
            bool taken = exception is GUIExitException;
            BehaviourLog.Record("EndGUIFromException " + taken);
            return taken;
        }
    }
}
