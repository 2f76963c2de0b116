using System;
using TorvuEngine;

namespace TorvuTests
{
    // Run one by one from Tests/Export/LensFlareBindingsTests.cpp.
    public static class LensFlareTests
    {
        static LensFlare MakeLensFlare(string name)
        {
            GameObject go = new GameObject(name);
            return (LensFlare)go.AddComponent("LensFlare");
        }

        public static void ValuesReadBack()
        {
            LensFlare lensFlare = MakeLensFlare("flare");
            Check.True(lensFlare.brightness == 1, "default brightness");
            Check.True(lensFlare.flare == null, "no flare at first");
            lensFlare.brightness = 0.25F;
            Check.True(lensFlare.brightness == 0.25F, "brightness");
            lensFlare.color = new Color(0.5F, 0.25F, 1, 0.75F);
            Check.Same(new Color(0.5F, 0.25F, 1, 0.75F), lensFlare.color, "colour");
            lensFlare.flare = null;
            Check.True(lensFlare.flare == null, "flare set to null");
        }

        public static void DestroyedLensFlareRaises()
        {
            LensFlare lensFlare = MakeLensFlare("gone");
            TorvuEngine.Object.DestroyImmediate(lensFlare.gameObject);
            Check.Raises(typeof(NullReferenceException), () => { float ignored = lensFlare.brightness; }, "getter");
            Check.Raises(typeof(NullReferenceException), () => { lensFlare.color = new Color(1, 0, 0, 1); }, "setter");
            Check.Raises(typeof(NullReferenceException), () => { lensFlare.flare = null; }, "flare setter");
        }
    }

    // Called from the native tests with objects they made.
    public static class LensFlareProbes
    {
        public static LensFlare MakeLensFlare()
        {
            GameObject go = new GameObject("probe flare");
            return (LensFlare)go.AddComponent("LensFlare");
        }

        // Sets the flare, reads it back, then sets and reads null.
        public static void FlareRoundTrip(LensFlare lensFlare, Flare flare)
        {
            lensFlare.flare = flare;
            Check.True(lensFlare.flare == flare, "flare reads back");
            Check.True(lensFlare.flare.GetType() == typeof(Flare), "a Flare wrapper");
            lensFlare.flare = null;
            Check.True(lensFlare.flare == null, "null reads back");
            lensFlare.flare = flare;
        }

        public static void SetColor(LensFlare lensFlare, float r, float g, float b)
        {
            lensFlare.color = new Color(r, g, b, 1);
        }

        public static void LightFlareRoundTrip(Flare flare)
        {
            GameObject go = new GameObject("probe light");
            Light light = (Light)go.AddComponent("Light");
            light.flare = flare;
            Check.True(light.flare == flare, "the light's flare reads back");
            light.flare = null;
            Check.True(light.flare == null, "the light's flare cleared");
            TorvuEngine.Object.DestroyImmediate(go);
        }
    }
}
