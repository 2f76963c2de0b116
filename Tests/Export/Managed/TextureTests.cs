using System;
using TorvuEngine;

namespace TorvuTests
{
    public class TextureCheckFailed : Exception
    {
        public TextureCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class Expect
    {
        // One byte step: colours go through 8-bit channels.
        const float ByteTolerance = 0.5F / 255.0F + 1e-6F;

        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new TextureCheckFailed(what);
        }

        public static void Equal(int expected, int actual, string what)
        {
            if (expected != actual)
                throw new TextureCheckFailed(what + ": expected " + expected + ", got " + actual);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new TextureCheckFailed(what + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }

        public static void Same(Color expected, Color actual, string what)
        {
            Near(expected.r, actual.r, ByteTolerance, what + " (red)");
            Near(expected.g, actual.g, ByteTolerance, what + " (green)");
            Near(expected.b, actual.b, ByteTolerance, what + " (blue)");
            Near(expected.a, actual.a, ByteTolerance, what + " (alpha)");
        }

        public static void AllZero(Color[] colors, string what)
        {
            for (int i = 0; i < colors.Length; i++)
                Same(new Color(0, 0, 0, 0), colors[i], what + " element " + i);
        }

        // Runs the action and checks it raises exactly the given exception
        // class, with the message when one is given.
        public static void Raises(Type exception, string message, Action action, string what)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                if (e.GetType() != exception)
                    throw new TextureCheckFailed(what + ": raised " + e.GetType().FullName + ": " + e.Message);
                if (message != null && e.Message != message)
                    throw new TextureCheckFailed(what + ": message \"" + e.Message + "\"");
                return;
            }
            throw new TextureCheckFailed(what + ": nothing was raised");
        }
    }

    // Run one by one from Tests/Export/TextureBindingsTests.cpp, which also
    // checks the lines each test logs.
    public static class TextureTests
    {
        // Exact in 8 bits.
        static Color C(int r, int g, int b, int a)
        {
            return new Color(r / 255.0F, g / 255.0F, b / 255.0F, a / 255.0F);
        }

        static Color[] Fill(int count, Color color)
        {
            Color[] colors = new Color[count];
            for (int i = 0; i < count; i++)
                colors[i] = color;
            return colors;
        }

        public static void NewTexture2DHasTheAskedSizeAndFormat()
        {
            Texture2D plain = new Texture2D(4, 2);
            Expect.Equal(4, plain.width, "width");
            Expect.Equal(2, plain.height, "height");
            Expect.True(plain.format == TextureFormat.ARGB32, "the default format is ARGB32");
            Expect.Equal(3, plain.mipmapCount, "4 x 2, 2 x 1 and 1 x 1");

            Texture2D rgb = new Texture2D(5, 3, TextureFormat.RGB24, false);
            Expect.Equal(5, rgb.width, "width");
            Expect.Equal(3, rgb.height, "height");
            Expect.True(rgb.format == TextureFormat.RGB24, "format");
            Expect.Equal(1, rgb.mipmapCount, "no mip chain");
            Expect.True(rgb.GetInstanceID() < 0, "made at run time");
        }

        public static void CompressedFormatsAreRefusedAtCreation()
        {
            TextureFormat[] compressed = {
                TextureFormat.DXT1, TextureFormat.DXT3, TextureFormat.DXT5, TextureFormat.PVRTC_RGB2,
                TextureFormat.PVRTC_RGBA2, TextureFormat.PVRTC_RGB4, TextureFormat.PVRTC_RGBA4 };
            foreach (TextureFormat format in compressed)
            {
                Expect.Raises(typeof(TorvuException), "Failed to create texture (can't create with compressed format).",
                              delegate { new Texture2D(4, 4, format, false); }, format.ToString());
            }
        }

        // Logs, in order: the range twice, then the format.
        public static void InvalidParametersAreRefusedAtCreation()
        {
            const string message = "Failed to create texture because of invalid parameters.";
            Expect.Raises(typeof(TorvuException), message, delegate { new Texture2D(20000, 4); }, "width 20000");
            Expect.Raises(typeof(TorvuException), message, delegate { new Texture2D(4, -1); }, "height -1");
            Expect.Raises(typeof(TorvuException), message,
                          delegate { new Texture2D(4, 4, (TextureFormat)99, false); }, "format 99");
        }

        public static void PixelsRoundTripInEachFormat()
        {
            Color written = C(10, 128, 250, 77);
            // RGB24 has no alpha (reads 1); Alpha8 keeps only alpha: a pixel
            // read gives its colour the byte value 1, a block read white.
            TextureFormat[] formats = { TextureFormat.ARGB32, TextureFormat.RGB24, TextureFormat.Alpha8 };
            Color[] expected = { written, C(10, 128, 250, 255), C(1, 1, 1, 77) };
            Color[] expectedInBlock = { written, C(10, 128, 250, 255), C(255, 255, 255, 77) };
            for (int i = 0; i < formats.Length; i++)
            {
                Texture2D texture = new Texture2D(4, 4, formats[i], false);
                texture.SetPixel(2, 1, written);
                Expect.Same(expected[i], texture.GetPixel(2, 1), formats[i] + " GetPixel");
                Expect.Same(expectedInBlock[i], texture.GetPixels(2, 1, 1, 1)[0], formats[i] + " GetPixels");
            }
        }

        public static void SetPixelOutsideTheImageRepeatsOrClamps()
        {
            Color red = C(255, 0, 0, 255);
            Texture2D repeat = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            repeat.wrapMode = TextureWrapMode.Repeat;
            repeat.SetPixel(-1, 0, red);
            Expect.Same(red, repeat.GetPixel(3, 0), "repeat writes the far column");
            Expect.Same(new Color(0, 0, 0, 0), repeat.GetPixel(0, 0), "repeat leaves the near column");
            Expect.Same(red, repeat.GetPixel(7, 4), "reads repeat too");

            Texture2D clamp = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            clamp.wrapMode = TextureWrapMode.Clamp;
            clamp.SetPixel(-1, 0, red);
            Expect.Same(red, clamp.GetPixel(0, 0), "clamp writes the edge");
            Expect.Same(new Color(0, 0, 0, 0), clamp.GetPixel(3, 0), "clamp leaves the far column");
        }

        public static void BlocksRunRowByRowFromTheirCorner()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            Color[] block = { C(1, 0, 0, 255), C(2, 0, 0, 255), C(3, 0, 0, 255), C(4, 0, 0, 255), C(5, 0, 0, 255), C(6, 0, 0, 255) };
            texture.SetPixels(1, 2, 3, 2, block);
            Color[] all = texture.GetPixels(0, 0, 4, 4);
            Expect.Equal(16, all.Length, "length");
            for (int y = 0; y < 4; y++)
            {
                for (int x = 0; x < 4; x++)
                {
                    bool inside = x >= 1 && y >= 2;
                    Color expected = inside ? block[(y - 2) * 3 + (x - 1)] : new Color(0, 0, 0, 0);
                    Expect.Same(expected, all[y * 4 + x], "pixel " + x + "," + y);
                }
            }
            Color[] part = texture.GetPixels(2, 3, 2, 1);
            Expect.Same(block[4], part[0], "row 3 from x 2");
            Expect.Same(block[5], part[1], "row 3 from x 3");
        }

        // Logs "Texture rectangle is out of bounds", then "Invalid mip level".
        public static void RefusedReadsOfSensibleSizeAreAllZeros()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            texture.SetPixels(Fill(16, C(9, 9, 9, 9)));
            Color[] past = texture.GetPixels(2, 2, 4, 4);
            Expect.Equal(16, past.Length, "the size asked for");
            Expect.AllZero(past, "past the image");
            Color[] badLevel = texture.GetPixels(0, 0, 2, 2, 5);
            Expect.Equal(4, badLevel.Length, "the size asked for");
            Expect.AllZero(badLevel, "a level that does not exist");
        }

        // Logs "Texture rectangle is out of bounds" twice, then "Width and
        // height must be positive" twice.
        public static void OversizedReadsAreRefusedBeforeAllocating()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            Expect.Equal(0, texture.GetPixels(0, 0, 100000, 100000).Length, "ten billion colours");
            Expect.Equal(0, texture.GetPixels(0, 0, int.MaxValue, int.MaxValue).Length, "beyond any array length");
            Expect.Equal(0, texture.GetPixels(0, 0, -1, 5).Length, "a negative width");
            Expect.Equal(0, texture.GetPixels(0, 0, -2, -3).Length, "two negative sides");
            Expect.Equal(0, texture.GetPixels(0, 0, 0, 3).Length, "no width, nothing logged");
        }

        // Logs "Array size must be at least width*height" twice.
        public static void ShortOrMissingColourArraysWriteNothing()
        {
            Texture2D texture = new Texture2D(2, 2, TextureFormat.ARGB32, false);
            texture.SetPixels(0, 0, 2, 2, Fill(3, C(255, 255, 255, 255)));
            texture.SetPixels(0, 0, 2, 2, null);
            Expect.AllZero(texture.GetPixels(), "unchanged");
        }

        // Logs "Invalid mip level" once (level 33).
        public static void WholeLevelOverloadsCoverTheLevel()
        {
            Texture2D texture = new Texture2D(4, 4);
            texture.SetPixels(Fill(16, C(200, 0, 0, 255)));
            texture.SetPixels(Fill(4, C(0, 200, 0, 255)), 1);
            Color[] top = texture.GetPixels();
            Expect.Equal(16, top.Length, "level 0");
            Expect.Same(C(200, 0, 0, 255), top[15], "level 0 content");
            Color[] second = texture.GetPixels(1);
            Expect.Equal(4, second.Length, "level 1");
            Expect.Same(C(0, 200, 0, 255), second[3], "level 1 content");
            Expect.Equal(1, texture.GetPixels(2).Length, "level 2");
            // Past the chain: a 1 x 1 request that is refused (C# shifts by 33 & 31).
            Expect.Equal(1, texture.GetPixels(33).Length, "level 33");
        }

        public static void ApplyRebuildsTheMipChainOnlyWhenAsked()
        {
            Texture2D texture = new Texture2D(2, 2);
            texture.SetPixels(Fill(4, C(255, 0, 0, 255)));
            texture.Apply(false);
            Expect.Same(new Color(0, 0, 0, 0), texture.GetPixels(1)[0], "kept as stored");
            texture.Apply();
            Expect.Same(C(255, 0, 0, 255), texture.GetPixels(1)[0], "rebuilt from level 0");
        }

        public static void BilinearReadsBlendNeighbours()
        {
            Texture2D texture = new Texture2D(2, 1, TextureFormat.ARGB32, false);
            texture.wrapMode = TextureWrapMode.Clamp;
            texture.SetPixel(0, 0, C(0, 0, 0, 255));
            texture.SetPixel(1, 0, C(255, 255, 255, 255));
            Color half = texture.GetPixelBilinear(0.25F, 0.0F);
            Expect.Near(0.5F, half.r, 0.01F, "halfway");
            Expect.Same(C(0, 0, 0, 255), texture.GetPixelBilinear(0.0F, 0.0F), "on the first texel");
            Expect.Same(C(255, 255, 255, 255), texture.GetPixelBilinear(0.75F, 0.0F), "clamped past the last");
        }

        // Logs "Can't resize to a compressed texture format".
        public static void ResizeKeepsOrChangesTheFormat()
        {
            Texture2D texture = new Texture2D(4, 4, TextureFormat.RGB24, false);
            Expect.True(texture.Resize(8, 2), "resize");
            Expect.Equal(8, texture.width, "width");
            Expect.Equal(2, texture.height, "height");
            Expect.True(texture.format == TextureFormat.RGB24, "format kept");
            Expect.Equal(1, texture.mipmapCount, "no chain kept");

            Expect.True(texture.Resize(4, 4, TextureFormat.ARGB32, true), "resize with format");
            Expect.True(texture.format == TextureFormat.ARGB32, "format changed");
            Expect.Equal(3, texture.mipmapCount, "chain made");

            Expect.True(!texture.Resize(4, 4, TextureFormat.DXT1, false), "compressed refused");
            Expect.True(texture.format == TextureFormat.ARGB32, "unchanged");
        }

        public static void EncodeToPNGRoundTripsThroughLoadImage()
        {
            Texture2D source = new Texture2D(3, 2, TextureFormat.RGB24, false);
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++)
                    source.SetPixel(x, y, C(x * 100, y * 200, 30 + x + y, 255));
            byte[] png = source.EncodeToPNG();
            Expect.True(png != null, "encoded");
            byte[] signature = { 137, 80, 78, 71, 13, 10, 26, 10 };
            for (int i = 0; i < signature.Length; i++)
                Expect.Equal(signature[i], png[i], "signature byte " + i);

            Texture2D loaded = new Texture2D(1, 1);
            Expect.True(loaded.LoadImage(png), "loaded");
            Expect.Equal(3, loaded.width, "width");
            Expect.Equal(2, loaded.height, "height");
            for (int y = 0; y < 2; y++)
                for (int x = 0; x < 3; x++)
                    Expect.Same(source.GetPixel(x, y), loaded.GetPixel(x, y), "pixel " + x + "," + y);
        }

        // Logs "Unsupported image format - the texture needs to be ARGB32 or RGB24".
        public static void EncodeToPNGOfAlpha8IsNull()
        {
            Expect.True(new Texture2D(2, 2, TextureFormat.Alpha8, false).EncodeToPNG() == null, "no PNG of Alpha8");
        }

        // Logs "EncodeToPNG failed: texture is null".
        public static void EncodeToPNGOfADestroyedTextureIsNull()
        {
            Texture2D texture = new Texture2D(2, 2);
            TorvuEngine.Object.DestroyImmediate(texture);
            Expect.True(texture.EncodeToPNG() == null, "null, not raised");
        }

        public static void DataNoDecoderTakesShowsThePlaceholder()
        {
            byte[][] inputs = { new byte[] { 1, 2, 3 }, new byte[0], null };
            foreach (byte[] input in inputs)
            {
                Texture2D texture = new Texture2D(2, 2);
                Expect.True(texture.LoadImage(input), "always true");
                Expect.Equal(8, texture.width, "placeholder width");
                Expect.Equal(8, texture.height, "placeholder height");
                Expect.True(texture.format == TextureFormat.RGB24, "placeholder format");
            }
        }

        public static void PackTexturesPlacesEachTextureOnce()
        {
            Texture2D red = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            red.SetPixels(Fill(16, C(255, 0, 0, 255)));
            Texture2D green = new Texture2D(8, 8, TextureFormat.ARGB32, false);
            green.SetPixels(Fill(64, C(0, 255, 0, 255)));
            Texture2D gone = new Texture2D(4, 4);
            TorvuEngine.Object.DestroyImmediate(gone);

            Texture2D atlas = new Texture2D(1, 1);
            Rect[] rects = atlas.PackTextures(new Texture2D[] { red, green, red, null, gone }, 0);
            Expect.True(rects != null, "packed");
            Expect.Equal(5, rects.Length, "one rectangle per entry");
            Expect.True(rects[0].left == rects[2].left && rects[0].top == rects[2].top && rects[0].width == rects[2].width,
                        "a texture listed twice shares its rectangle");
            for (int i = 3; i < 5; i++)
                Expect.True(rects[i].left == 0 && rects[i].top == 0 && rects[i].width == 0 && rects[i].height == 0,
                            "missing entry " + i + " gets an empty rectangle");
            Expect.True(atlas.width >= 8 && atlas.height >= 8, "the atlas holds the largest texture");
            Expect.Near(8.0F / atlas.width, rects[1].width, 1e-6F, "green's share of the width");

            Color[] probes = { C(255, 0, 0, 255), C(0, 255, 0, 255) };
            for (int i = 0; i < 2; i++)
            {
                int x = (int)((rects[i].left + rects[i].width * 0.5F) * atlas.width);
                int y = (int)((rects[i].top + rects[i].height * 0.5F) * atlas.height);
                Expect.Same(probes[i], atlas.GetPixel(x, y), "middle of rectangle " + i);
            }

            Expect.Equal(0, new Texture2D(1, 1).PackTextures(new Texture2D[0], 2).Length, "nothing to pack");
        }

        public static void PackTexturesWithExtremeSpacing()
        {
            Texture2D tile = new Texture2D(4, 4, TextureFormat.ARGB32, false);
            Rect[] rects = new Texture2D(1, 1).PackTextures(new Texture2D[] { tile }, int.MaxValue, 64);
            Expect.True(rects != null && rects.Length == 1, "one texture always fits");
            Expect.True(rects[0].left == 0 && rects[0].top == 0 && rects[0].width == 1 && rects[0].height == 1,
                        "it fills the atlas");
            Expect.True(new Texture2D(1, 1).PackTextures(new Texture2D[] { tile }, int.MinValue, 64) == null,
                        "no room left with a negative spacing");
        }

        public static void SamplingSettingsReadBack()
        {
            Texture2D texture = new Texture2D(4, 4);
            Expect.True(texture.filterMode == FilterMode.Bilinear, "bilinear by default");
            Expect.True(texture.wrapMode == TextureWrapMode.Repeat, "repeat by default");
            FilterMode[] filters = { FilterMode.Point, FilterMode.Trilinear, FilterMode.Bilinear };
            foreach (FilterMode filter in filters)
            {
                texture.filterMode = filter;
                Expect.True(texture.filterMode == filter, filter.ToString());
            }
            TextureWrapMode[] wraps = { TextureWrapMode.Clamp, TextureWrapMode.Repeat };
            foreach (TextureWrapMode wrap in wraps)
            {
                texture.wrapMode = wrap;
                Expect.True(texture.wrapMode == wrap, wrap.ToString());
            }
            int[] levels = { 0, 9, 1 };
            foreach (int level in levels)
            {
                texture.anisoLevel = level;
                Expect.Equal(level, texture.anisoLevel, "anisoLevel");
            }
            float[] biases = { -0.5F, 1.25F, 0.0F };
            foreach (float bias in biases)
            {
                texture.mipMapBias = bias;
                Expect.Near(bias, texture.mipMapBias, 0.0F, "mipMapBias");
            }
        }

        public static void GlobalSettingsReadBack()
        {
            int limit = Texture.masterTextureLimit;
            AnisotropicFiltering aniso = Texture.anisotropicFiltering;
            try
            {
                Texture.masterTextureLimit = 2;
                Expect.Equal(2, Texture.masterTextureLimit, "masterTextureLimit");
                AnisotropicFiltering[] modes = { AnisotropicFiltering.ForceEnable, AnisotropicFiltering.Disable, AnisotropicFiltering.Enable };
                foreach (AnisotropicFiltering mode in modes)
                {
                    Texture.anisotropicFiltering = mode;
                    Expect.True(Texture.anisotropicFiltering == mode, mode.ToString());
                }
            }
            finally
            {
                Texture.masterTextureLimit = limit;
                Texture.anisotropicFiltering = aniso;
            }
        }

        public static void SizeIsNotSetThroughWidthAndHeight()
        {
            Texture2D texture = new Texture2D(4, 4);
            Expect.Raises(typeof(NotSupportedException), null, delegate { texture.width = 8; }, "width");
            Expect.Raises(typeof(NotSupportedException), null, delegate { texture.height = 8; }, "height");
            Expect.Equal(4, texture.width, "unchanged");
        }

        public static void DestroyedTexturesRaiseNullReference()
        {
            Texture2D texture = new Texture2D(4, 4);
            Cubemap cube = new Cubemap(4, TextureFormat.ARGB32, false);
            TorvuEngine.Object.DestroyImmediate(texture);
            TorvuEngine.Object.DestroyImmediate(cube);
            Color c = new Color(1, 1, 1, 1);
            Action[] actions = {
                delegate { int w = texture.width; },
                delegate { int h = texture.height; },
                delegate { texture.filterMode = FilterMode.Point; },
                delegate { TextureFormat f = texture.format; },
                delegate { texture.SetPixel(0, 0, c); },
                delegate { texture.GetPixel(0, 0); },
                delegate { texture.GetPixels(0, 0, 1, 1); },
                delegate { texture.SetPixels(0, 0, 1, 1, new Color[1]); },
                delegate { texture.Apply(); },
                delegate { texture.Resize(2, 2); },
                delegate { texture.LoadImage(new byte[0]); },
                delegate { texture.PackTextures(new Texture2D[0], 0); },
                delegate { texture.ReadPixels(new Rect(0, 0, 1, 1), 0, 0); },
                delegate { cube.SetPixel(CubemapFace.PositiveX, 0, 0, c); },
                delegate { cube.Apply(); },
            };
            for (int i = 0; i < actions.Length; i++)
                Expect.Raises(typeof(NullReferenceException), "", actions[i], "action " + i);
        }

        public static void CubemapFacesHoldTheirOwnPixels()
        {
            Cubemap cube = new Cubemap(4, TextureFormat.ARGB32, false);
            Expect.Equal(4, cube.width, "width");
            Expect.Equal(4, cube.height, "height");
            Expect.True(cube.format == TextureFormat.ARGB32, "format");
            for (int face = 0; face < 6; face++)
                cube.SetPixel((CubemapFace)face, 1, 2, C(face * 40, 255 - face, 7, 255));
            cube.Apply();
            for (int face = 0; face < 6; face++)
            {
                Expect.Same(C(face * 40, 255 - face, 7, 255), cube.GetPixel((CubemapFace)face, 1, 2), "face " + face);
                Expect.Same(new Color(0, 0, 0, 0), cube.GetPixel((CubemapFace)face, 2, 1), "face " + face + " elsewhere");
            }
        }

        // Logs, in order: the SetPixel range for face 6 and for face -1, the
        // GetPixel range for face 6.
        public static void CubemapFacesOutsideTheSixAreRefused()
        {
            Cubemap cube = new Cubemap(2, TextureFormat.ARGB32, false);
            cube.SetPixel((CubemapFace)6, 0, 0, C(255, 0, 0, 255));
            cube.SetPixel((CubemapFace)(-1), 0, 0, C(255, 0, 0, 255));
            Expect.Same(C(255, 255, 255, 255), cube.GetPixel((CubemapFace)6, 0, 0), "white after a refusal");
            for (int face = 0; face < 6; face++)
                Expect.Same(new Color(0, 0, 0, 0), cube.GetPixel((CubemapFace)face, 0, 0), "face " + face + " unchanged");
        }

        // Logs "Texture has non-power of two size".
        public static void CubemapSizesArePowersOfTwo()
        {
            Expect.Raises(typeof(TorvuException), "Failed to create texture because of invalid parameters.",
                          delegate { new Cubemap(3, TextureFormat.ARGB32, false); }, "size 3");
            Cubemap compressed = new Cubemap(8, TextureFormat.DXT1, true);
            Expect.True(compressed.format == TextureFormat.DXT1, "compressed faces are accepted");
        }

        public static void UnboundMovieTextureRaisesNullReference()
        {
            MovieTexture movie = new MovieTexture();
            Action[] actions = {
                delegate { movie.Play(); },
                delegate { movie.Stop(); },
                delegate { movie.Pause(); },
                delegate { bool l = movie.loop; },
                delegate { movie.loop = true; },
                delegate { bool p = movie.isPlaying; },
                delegate { bool r = movie.isReadyToPlay; },
                delegate { AudioClip a = movie.audioClip; },
            };
            for (int i = 0; i < actions.Length; i++)
                Expect.Raises(typeof(NullReferenceException), "", actions[i], "action " + i);
        }
    }

    // The movie rows as a script calls them, for the native test that binds
    // a wrapper to a texture.
    public static class MovieTextureCalls
    {
        public static string Run(MovieTexture movie)
        {
            movie.Play();
            movie.Pause();
            movie.loop = true;
            string answers = movie.loop + " " + movie.isPlaying + " " + movie.isReadyToPlay + " " + (movie.audioClip == null);
            movie.Stop();
            return answers;
        }
    }
}
