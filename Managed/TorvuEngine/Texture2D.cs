namespace TorvuEngine
{
    // A texture whose pixels scripts read and write. Writes change the pixels
    // in memory only; Apply hands them to the device.
    public sealed partial class Texture2D : Texture
    {
        // ARGB32 with a mip chain.
        public Texture2D(int width, int height)
        {
            Internal_Create(this, width, height, TextureFormat.ARGB32, true);
        }

        public Texture2D(int width, int height, TextureFormat format, bool mipmap)
        {
            Internal_Create(this, width, height, format, mipmap);
        }

        public bool Resize(int width, int height)
        {
            return Internal_ResizeWH(width, height);
        }

        // The whole of a mip level.
        public Color[] GetPixels()
        {
            return GetPixels(0);
        }

        public Color[] GetPixels(int miplevel)
        {
            return GetPixels(0, 0, LevelSide(width, miplevel), LevelSide(height, miplevel), miplevel);
        }

        public void SetPixels(Color[] colors)
        {
            SetPixels(colors, 0);
        }

        public void SetPixels(Color[] colors, int miplevel)
        {
            SetPixels(0, 0, LevelSide(width, miplevel), LevelSide(height, miplevel), colors, miplevel);
        }

        // A level's side, at least 1. C# masks shift counts to five bits, so
        // levels past the chain are taken care of here; a level that does not
        // exist is refused by the internal call, which logs it.
        private static int LevelSide(int side, int miplevel)
        {
            if (miplevel <= 0)
                return side;
            if (miplevel >= 31)
                return 1;
            return System.Math.Max(1, side >> miplevel);
        }
    }
}
