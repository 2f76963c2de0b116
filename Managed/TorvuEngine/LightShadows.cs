namespace TorvuEngine
{
    // The shadows a light casts; stored with the light, not drawn on this device.
    public enum LightShadows
    {
        None = 0,
        Hard = 1,
        Soft = 2
    }
}
