namespace TorvuEngine
{
    // A window being dragged by the pointer (a state object of the drag
    // area's control ID): where the pointer took the window, relative to the
    // window's origin on the screen, and the window's rect then.
    internal sealed class WindowDragState
    {
        public Vector2 dragStartPosition;
        public Rect dragStartRect;
    }
}
