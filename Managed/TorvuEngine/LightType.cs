namespace TorvuEngine
{
    // What kind of light a Light is.
    public enum LightType
    {
        Spot = 0,
        Directional = 1,
        Point = 2
    }
}
