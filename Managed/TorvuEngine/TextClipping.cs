namespace TorvuEngine
{
    // What a style does with text that does not fit its content rect.
    public enum TextClipping
    {
        Overflow = 0,
        Clip = 1
    }
}
