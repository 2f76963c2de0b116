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
        const BindingFlags kAny =
            BindingFlags.Static | BindingFlags.Instance | BindingFlags.Public | BindingFlags.NonPublic;

        // The native clip stack's depth (registered by the native test).
        [MethodImpl(MethodImplOptions.InternalCall)]
        static extern int NativeClipStackDepth();

        public static object Field(object instance, string name)
        {
            return instance.GetType().GetField(name, kAny).GetValue(instance);
        }

        public static void SetField(object instance, string name, object value)
        {
            instance.GetType().GetField(name, kAny).SetValue(instance, value);
        }

        static object Call(Type type, string name, Type[] parameters, object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, kAny, null, parameters, null);
            try
            {
                return method.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        // Whether a GUI pass is running, as the controls that need one see it.
        static bool InsidePass()
        {
            try
            {
                Call(typeof(GUIUtility), "RequireGUIPass", Type.EmptyTypes, new object[0]);
                return true;
            }
            catch (ArgumentException)
            {
                return false;
            }
        }

        // The running pass: its event (type and mouse position), the clip
        // stack, the skin mode and script BeginGUI stored, and whether the
        // pass is open.
        public static string DescribePass()
        {
            Event e = Event.active;
            string evt = "none";
            if (e != null)
            {
                Vector2 mouse = (Vector2)Field(e, "m_MousePosition");
                evt = Field(e, "m_Type") + " mouse " + mouse.x + " " + mouse.y;
            }
            int skinMode = (int)typeof(GUIUtility).GetProperty("skinMode", kAny).GetValue(null, null);
            return "event " + evt + " clip " + NativeClipStackDepth() + " skin " + skinMode + " script " +
                   GUIUtility.currentScriptID + " inside " + InsidePass();
        }

        // After a pass: only the clip stack and whether the pass is still open.
        public static string DescribeAfterPass()
        {
            return "clip " + NativeClipStackDepth() + " inside " + InsidePass();
        }

        // An area of the script's own inside the root, left open.
        public static void PushArea(Event e)
        {
            Call(typeof(GUIClip), "Push",
                 new[] { typeof(Event), typeof(int), typeof(Rect), typeof(Vector2), typeof(Vector2), typeof(bool) },
                 new object[] { e, (int)Field(e, "m_Type"), new Rect(10, 10, 50, 50), new Vector2(0, 0),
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
                GUIPassProbe.SetField(e, "m_Type", 12);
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
