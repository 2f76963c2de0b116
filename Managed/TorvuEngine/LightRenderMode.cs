namespace TorvuEngine
{
    // Whether a light is lit per pixel or per vertex.
    public enum LightRenderMode
    {
        // Chosen by importance and the quality level's pixel light count.
        Auto = 0,
        ForcePixel = 1,
        ForceVertex = 2
    }
}
