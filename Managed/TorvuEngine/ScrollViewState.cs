namespace TorvuEngine
{
    // What a scroll view keeps between passes (a state object of its control
    // ID): where it was opened, what it showed, and the scroll changes made
    // after the caller last read its position, which the next opening hands
    // back to the caller.
    internal sealed class ScrollViewState
    {
        // The scroll view's rect, as last opened.
        public Rect position;
        // The part of the view rect inside the scroll view's area.
        public Rect visibleRect;
        // As last opened, or as changed by the wheel or ScrollIntoView since.
        public Vector2 scrollPosition;
        // The next opening takes scrollPosition instead of the caller's.
        public bool apply;
        // A ScrollIntoView request is waiting for the view to close.
        public bool hasTarget;
        // The union of the requested rects, in screen coordinates.
        public Rect targetRect;
    }
}
