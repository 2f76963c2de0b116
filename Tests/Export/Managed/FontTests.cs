using System;
using TorvuEngine;

namespace TorvuTests
{
    // Steps of the font rows, driven from Tests/Export/FontBindingsTests.cpp
    // with fonts and materials the engine side made (scripts cannot make a
    // font of their own).
    public static class FontProbes
    {
        // A 10 x 10 grid font starting at code -30: codes below 70 are present.
        public static void HasCharacterAsksAboutTheSignedLowByte(Font font)
        {
            Check.True(font.HasCharacter('A'), "'A' (65)");
            Check.True(!font.HasCharacter('Z'), "'Z' (90) is outside the grid");
            Check.True(font.HasCharacter('\u0141'), "U+0141 asks about 0x41");
            Check.True(!font.HasCharacter('\u015A'), "U+015A asks about 0x5A");
            Check.True(font.HasCharacter('\u00E9'), "U+00E9 asks about -23");
            Check.True(font.HasCharacter('\u00FF'), "U+00FF asks about -1");
        }

        public static void MaterialReadsBack(Font font, Material material)
        {
            Check.True(font.material == null, "a font without a material");
            font.material = material;
            Check.True(font.material == material, "the material set");
            font.material = null;
            Check.True(font.material == null, "cleared by null");
            font.material = material;
        }

        public static void SetHackedOffset(Font font, float x, float y)
        {
            font.hackedOffset = new Vector2(x, y);
            Vector2 read = font.hackedOffset;
            Check.True(read.x == x && read.y == y, "the offset reads back");
        }

        public static void DestroyedFontRaises(Font font)
        {
            Check.RaisesNull(() => { bool ignored = font.HasCharacter('a'); }, "HasCharacter");
            Check.RaisesNull(() => { Material ignored = font.material; }, "material getter");
            Check.RaisesNull(() => { font.material = null; }, "material setter");
            Check.RaisesNull(() => { Vector2 ignored = font.hackedOffset; }, "offset getter");
            Check.RaisesNull(() => { font.hackedOffset = new Vector2(1, 2); }, "offset setter");
        }
    }
}
