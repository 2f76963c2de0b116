namespace TorvuEngine
{
    // How the lines of a multi-line text line up with each other.
    public enum TextAlignment
    {
        Left = 0,
        Center = 1,
        Right = 2
    }
}
