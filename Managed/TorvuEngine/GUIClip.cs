namespace TorvuEngine
{
    // The clip stack of the running GUI pass: groups, scroll views and
    // windows nest their areas here, and the pass's event follows into each.
    public sealed partial class GUIClip
    {
        GUIClip()
        {
        }

        // A rect of the innermost area to the screen, and back (the GUI
        // matrix is not applied to rects).
        internal static Rect Unclip(Rect rect)
        {
            return UnclipRect(rect);
        }

        internal static Rect Clip(Rect absoluteRect)
        {
            return ClipRect(absoluteRect);
        }
    }
}
