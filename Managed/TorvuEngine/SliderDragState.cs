namespace TorvuEngine
{
    // What a slider or scrollbar remembers between events, kept per control
    // ID by GUIUtility (FetchStateObject makes it on first use).
    internal sealed class SliderDragState
    {
        // The pointer coordinate along the slider's axis, relative to the
        // slider's rect, when the drag began.
        public float dragStartPosition;
        // The value when the drag began.
        public float dragStartValue;
        // A drag of the thumb is under way; stays set after the release until
        // the next press.
        public bool isDragging;

        public SliderDragState()
        {
        }
    }
}
