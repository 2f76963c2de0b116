using System;
using System.Reflection;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // What a script's GUI pass shows from inside, for the native tests of
    // MonoBehaviour::DoGUI (Tests/Export/GUIPassScriptTests.cpp). The engine
    // members a script cannot name are read by reflection.
    public static class GUIPassProbe
    {
        // The native clip stack's depth (registered by the native test).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int NativeClipStackDepth();

        // The running pass: its event (type and mouse position), the clip
        // stack, the skin mode and script BeginGUI stored, and whether the
        // pass is open.
        public static string DescribePass()
        {
            Event e = Event.active;
            string evt = "none";
            if (e != null)
            {
                Vector2 mouse = (Vector2)GUITestInternals.Get(e, "m_MousePosition");
                evt = GUITestInternals.Get(e, "m_Type") + " mouse " + mouse.x + " " + mouse.y;
            }
            int skinMode = (int)GUITestInternals.GetStatic(typeof(GUIUtility), "skinMode");
            return "event " + evt + " clip " + NativeClipStackDepth() + " skin " + skinMode + " script " +
                   GUIUtility.currentScriptID + " inside " + GUITestInternals.InsideGUIPass();
        }

        // After a pass: only the clip stack and whether the pass is still open.
        public static string DescribeAfterPass()
        {
            return "clip " + NativeClipStackDepth() + " inside " + GUITestInternals.InsideGUIPass();
        }

        // An area of the script's own inside the root, left open.
        public static void PushArea(Event e)
        {
            GUITestInternals.Call(
                typeof(GUIClip), "Push",
                new[] { typeof(Event), typeof(int), typeof(Rect), typeof(Vector2), typeof(Vector2), typeof(bool) },
                new object[] { e, (int)GUITestInternals.Get(e, "m_Type"), new Rect(10, 10, 50, 50), new Vector2(0, 0),
                               new Vector2(0, 0), false });
        }
    }

    // A script whose OnGUI records what it sees, then does what the test set:
    // opens an area of its own, marks the event used, and ends by throwing.
    public class GUIPassScript : MonoBehaviour
    {
        public const int kReturn = 0;
        // A GUIPassAbort, as GUIUtility.AbortGUIPass throws it.
        public const int kAbort = 1;
        // A GUIPassAbort thrown in a method called through reflection, so
        // that it arrives wrapped.
        public const int kWrappedAbort = 2;
        // The script's own error.
        public const int kScriptError = 3;

        public bool useEvent;
        public bool pushArea;
        public int ending;

        void Start()
        {
            GUITestLog.Record("Start");
        }

        void OnGUI()
        {
            GUITestLog.Record("OnGUI " + GUIPassProbe.DescribePass());
            Event e = Event.active;
            if (pushArea)
                GUIPassProbe.PushArea(e);
            if (useEvent)
                GUITestInternals.Set(e, "m_Type", 12);
            switch (ending)
            {
                case kAbort:
                    throw new GUIPassAbort();
                case kWrappedAbort:
                    typeof(GUIPassScript).GetMethod("Abort", BindingFlags.Static | BindingFlags.NonPublic)
                        .Invoke(null, null);
                    break;
                case kScriptError:
                    throw new InvalidOperationException("gui failure");
            }
        }

        static void Abort()
        {
            throw new GUIPassAbort();
        }
    }
}
