namespace TorvuEngine
{
    // Six square faces addressed by CubemapFace. Writes change the pixels in
    // memory only; Apply hands them to the device.
    public sealed partial class Cubemap : Texture
    {
        public Cubemap(int size, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, size, format, mipmap);
        }
    }
}
