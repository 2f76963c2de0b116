using System.Collections.Generic;
using TorvuEngine;

namespace TorvuTests
{
    // What the GUI test scripts share: the lines they record for the native
    // test to read (GUIScriptTestSupport's TakeProbeLines), and clearing the
    // hot and keyboard controls between tests.
    public static class GUITestLog
    {
        static readonly List<string> s_Lines = new List<string>();

        public static void Record(string line) { s_Lines.Add(line); }

        // What the scripts recorded since the last call, one line each.
        public static string TakeLines()
        {
            string lines = string.Join("\n", s_Lines.ToArray());
            s_Lines.Clear();
            return lines;
        }

        // No control holds the pointer or the keyboard (a test that ended
        // with a control held must not leave it hot for the next).
        public static void ClearHotAndFocus()
        {
            GUIUtility.captureControl = 0;
            GUIUtility.focusedControl = 0;
        }
    }
}
