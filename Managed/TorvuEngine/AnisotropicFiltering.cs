namespace TorvuEngine
{
    // Anisotropic filtering of every texture at once: off, as each texture
    // asks, or at least 9 everywhere.
    public enum AnisotropicFiltering
    {
        Disable = 0,
        Enable = 1,
        ForceEnable = 2
    }
}
