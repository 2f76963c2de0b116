namespace TorvuEngine
{
    // How a control relates to keyboard focus when it asks for its ID.
    public enum FocusType
    {
        // Takes focus only when clicked: buttons, toggles, grids, sliders.
        Direct = 0,
        // Takes part in tab navigation: text editing.
        Tabbable = 1,
        // Never takes focus: panels, groups, scroll views, window dragging.
        Inert = 2
    }
}
