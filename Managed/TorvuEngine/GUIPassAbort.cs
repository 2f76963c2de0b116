using System;

namespace TorvuEngine
{
    // Thrown to leave the running OnGUI early; the pass then ends without an
    // error (GUIUtility.EndGUIFromException).
    public sealed class GUIPassAbort : Exception
    {
        public GUIPassAbort()
            : base()
        {
        }
    }
}
