namespace TorvuEngine
{
    // The clip stack of the running GUI pass: groups, scroll views and
    // windows nest their areas here, and the pass's event follows into each.
    public sealed partial class GUIClip
    {
        GUIClip()
        {
        }

        // Opens an area at rect (in the enclosing area's coordinates) for the
        // running pass's event; its contents scroll by scrollOffset.
        internal static void Push(Rect rect)
        {
            Push(rect, Vector2.allZero);
        }

        internal static void Push(Rect rect, Vector2 scrollOffset)
        {
            Event current = Event.active;
            Push(current, current.m_Type, rect, scrollOffset, Vector2.allZero, false);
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
