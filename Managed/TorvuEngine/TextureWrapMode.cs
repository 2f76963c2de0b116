namespace TorvuEngine
{
    // What lies outside a texture: the texture again, or its edge.
    public enum TextureWrapMode
    {
        Repeat = 0,
        Clamp = 1
    }
}
