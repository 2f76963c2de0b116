using System;
using TorvuEngine;

namespace TorvuTests
{
    // Run one by one from Tests/Export/RenderTextureBindingsTests.cpp, without a
    // graphics device and with render textures that no device makes: every
    // creation fails, and drawing stays on the screen.
    public static class RenderTextureTests
    {
        public static void NewTextureKeepsItsSettings()
        {
            RenderTexture texture = new RenderTexture(64, 32, 16);
            Check.Equal(64, texture.width, "width");
            Check.Equal(32, texture.height, "height");
            Texture plain = texture;
            Check.Equal(64, plain.width, "width seen as a texture");
            Check.Equal(16, texture.depth, "depth");
            Check.True(texture.format == RenderTextureFormat.ARGB32, "format");
            Check.True(!texture.isPowerOfTwo && !texture.isCubemap && !texture.useMipMap, "flags");
            Check.True(texture.wrapMode == TextureWrapMode.Clamp, "clamped");
            Check.True(!texture.IsCreated(), "not created");

            texture.width = 128;
            texture.height = 256;
            texture.isPowerOfTwo = true;
            texture.isCubemap = true;
            texture.format = RenderTextureFormat.Depth;
            Check.Equal(128, texture.width, "new width");
            Check.Equal(256, texture.height, "new height");
            Check.True(texture.isPowerOfTwo && texture.isCubemap, "new flags");
            Check.True(texture.format == RenderTextureFormat.Depth, "depth texture");
            texture.useMipMap = true;
            Check.True(!texture.useMipMap, "this device has no mip-mapped render textures");

            RenderTexture depthOnly = new RenderTexture(8, 8, 24, RenderTextureFormat.Depth);
            Check.True(depthOnly.format == RenderTextureFormat.Depth, "format from the constructor");
            Check.Equal(24, depthOnly.depth, "24 bits");
        }

        public static void DepthIsStoredAsNoneSixteenOrTwentyFourBits()
        {
            RenderTexture texture = new RenderTexture(16, 16, 0);
            int[][] cases = {new int[] {8, 16}, new int[] {32, 24}, new int[] {0, 0}, new int[] {-3, 0},
                             new int[] {16, 16}, new int[] {17, 24}, new int[] {24, 24}};
            foreach (int[] c in cases)
            {
                texture.depth = c[0];
                Check.Equal(c[1], texture.depth, "depth " + c[0]);
            }
        }

        // Logs why: the device's largest render texture is 0 pixels.
        public static void CreateFailsOnThisDevice()
        {
            RenderTexture texture = new RenderTexture(256, 256, 24);
            Check.True(!texture.Create(), "created");
            Check.True(!texture.IsCreated(), "no device texture");
            texture.Release();
            Check.True(!texture.IsCreated(), "still none");
        }

        // Making a texture active tries to create it, which logs why it cannot.
        public static void ActiveStaysTheScreen()
        {
            Check.True(RenderTexture.active == null, "the screen at first");
            RenderTexture texture = new RenderTexture(32, 32, 16);
            RenderTexture.active = texture;
            Check.True(RenderTexture.active == null, "the screen still");
            RenderTexture.active = null;
            Check.True(RenderTexture.active == null, "the screen again");
            Vector2 offset = texture.GetTexelOffset();
            Check.True(offset.x == 0 && offset.y == 0, "no half-texel offset");
        }

        public static void TemporaryTexturesAreReused()
        {
            RenderTexture a = RenderTexture.GetTemporary(64, 64);
            Check.True(a != null, "a texture");
            Check.True(a.name.StartsWith("TempBuffer "), "named " + a.name);
            Check.True(a.hideFlags == HideFlags.DontSave, "not saved");
            Check.Equal(0, a.depth, "no depth by default");
            Check.True(!a.IsCreated(), "made on first use only");

            RenderTexture.ReleaseTemporary(a);
            RenderTexture b = RenderTexture.GetTemporary(64, 64);
            Check.True(a == b, "the released one again");
            RenderTexture c = RenderTexture.GetTemporary(64, 64);
            Check.True(c != b, "a taken one is not handed out twice");
            RenderTexture.ReleaseTemporary(c);
            RenderTexture d = RenderTexture.GetTemporary(64, 64, 24);
            Check.True(d != c, "another depth is another texture");
            Check.Equal(24, d.depth, "24 bits");
            RenderTexture e = RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.Depth);
            Check.True(e != c && e.format == RenderTextureFormat.Depth, "another format is another texture");
            Check.True(RenderTexture.GetTemporary(64, 64, 0, RenderTextureFormat.ARGB32) == c, "the same request");
            RenderTexture.ReleaseTemporary(null);
        }

        // Screen fractions need the current camera, and there is none here.
        public static void TemporaryThatCannotBeMadeIsNull()
        {
            Check.True(RenderTexture.GetTemporary(-1, -1) == null, "full screen");
            Check.True(RenderTexture.GetTemporary(-2, 64, 16) == null, "half the screen wide");
            RenderTexture.ReleaseTemporary(RenderTexture.GetTemporary(0, 0));
        }

        // Logs that the texture was not handed out, once.
        public static void ReleasingTwiceIsLogged()
        {
            RenderTexture texture = RenderTexture.GetTemporary(32, 16, 16);
            RenderTexture.ReleaseTemporary(texture);
            RenderTexture.ReleaseTemporary(texture);
        }

        public static void EnabledSwitchesRenderTexturesOff()
        {
            Check.True(RenderTexture.enabled, "on at first");
            Check.True(SystemInfo.supportsRenderTextures, "supported");
            RenderTexture.enabled = false;
            Check.True(!RenderTexture.enabled, "off");
            Check.True(!SystemInfo.supportsRenderTextures, "not usable while off");
            RenderTexture texture = new RenderTexture(256, 256, 24);
            Check.True(!texture.Create(), "nothing is created, silently");
            RenderTexture.enabled = true;
            Check.True(RenderTexture.enabled, "on again");
        }

        public static void DestroyedTextureRaises()
        {
            RenderTexture texture = new RenderTexture(16, 16, 0);
            TorvuEngine.Object.DestroyImmediate(texture);
            Check.Raises(typeof(NullReferenceException), () => { int ignored = texture.width; }, "width");
            Check.Raises(typeof(NullReferenceException), () => { texture.depth = 16; }, "depth");
            Check.Raises(typeof(NullReferenceException), () => { texture.Create(); }, "Create");
        }
    }

    public static class RenderTextureProbes
    {
        public static RenderTexture MakeTexture(int width, int height)
        {
            return new RenderTexture(width, height, 16);
        }

        public static void PublishAs(RenderTexture texture, string name)
        {
            texture.SetGlobalShaderProperty(name);
        }

        public static RenderTexture Temporary(int width, int height)
        {
            return RenderTexture.GetTemporary(width, height);
        }
    }
}
