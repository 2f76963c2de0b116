namespace TorvuEngine
{
    // What a GUI event is about. The input side produces the pointer, key and
    // wheel kinds; the GUI manager adds repaint and layout passes.
    public enum EventType
    {
        PointerDown = 0,
        PointerUp = 1,
        PointerMove = 2,
        // The pointer moved while a button was held.
        PointerDrag = 3,
        KeyDown = 4,
        KeyUp = 5,
        ScrollWheel = 6,
        // Once per rendered frame: controls draw.
        Repaint = 7,
        // The automatic-layout pass before the event itself.
        Layout = 8,
        // Sent by the windows pass to the window under the pointer; no control
        // reacts to them.
        DragHover = 9,
        DragDrop = 10,
        // What a filtered event reads as; never queued.
        Ignore = 11,
        // A control took the event (Event.Consume).
        Used = 12,
        DragExit = 15
    }
}
