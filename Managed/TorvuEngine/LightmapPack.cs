namespace TorvuEngine
{
    // One lightmap of the level (LightmapSettings.lightmaps). The engine reads
    // and writes the first field directly: keep it first.
    public sealed partial class LightmapPack
    {
        public Texture2D lightmap;
    }
}
