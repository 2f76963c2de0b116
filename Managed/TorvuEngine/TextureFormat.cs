namespace TorvuEngine
{
    // The engine's texture format numbers, as stored with every texture. Pixel
    // access works on Alpha8, RGB24 and ARGB32; DXT and PVRTC are compressed.
    public enum TextureFormat
    {
        Alpha8 = 1,
        ARGB4444 = 2,
        RGB24 = 3,
        RGBA32 = 4,
        ARGB32 = 5,
        RGB565 = 7,
        DXT1 = 10,
        DXT3 = 11,
        DXT5 = 12,
        PVRTC_RGB2 = 30,
        PVRTC_RGBA2 = 31,
        PVRTC_RGB4 = 32,
        PVRTC_RGBA4 = 33
    }
}
