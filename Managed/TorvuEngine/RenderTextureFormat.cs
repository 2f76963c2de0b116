namespace TorvuEngine
{
    // The colour layout of a render texture; Depth makes a depth texture.
    public enum RenderTextureFormat
    {
        ARGB32 = 0,
        Depth = 1
    }
}
