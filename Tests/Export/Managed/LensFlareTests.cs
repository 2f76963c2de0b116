using System;
using TorvuEngine;

namespace TorvuTests
{
    public class LensFlareCheckFailed : Exception
    {
        public LensFlareCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class FlareCheck
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new LensFlareCheckFailed(what);
        }

        public static void Same(Color expected, Color actual, string what)
        {
            True(expected.r == actual.r && expected.g == actual.g && expected.b == actual.b && expected.a == actual.a,
                 what + ": expected " + expected + ", got " + actual);
        }

        // Runs the action; it must raise exactly the exception type.
        public static void Raises(Type type, Action action, string what)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                True(e.GetType() == type, what + ": raised " + e.GetType().FullName + " (" + e.Message + ")");
                return;
            }
            throw new LensFlareCheckFailed(what + ": nothing was raised");
        }
    }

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
            FlareCheck.True(lensFlare.brightness == 1, "default brightness");
            FlareCheck.True(lensFlare.flare == null, "no flare at first");
            lensFlare.brightness = 0.25F;
            FlareCheck.True(lensFlare.brightness == 0.25F, "brightness");
            lensFlare.color = new Color(0.5F, 0.25F, 1, 0.75F);
            FlareCheck.Same(new Color(0.5F, 0.25F, 1, 0.75F), lensFlare.color, "colour");
            lensFlare.flare = null;
            FlareCheck.True(lensFlare.flare == null, "flare set to null");
        }

        public static void DestroyedLensFlareRaises()
        {
            LensFlare lensFlare = MakeLensFlare("gone");
            TorvuEngine.Object.DestroyImmediate(lensFlare.gameObject);
            FlareCheck.Raises(typeof(NullReferenceException), () => { float ignored = lensFlare.brightness; }, "getter");
            FlareCheck.Raises(typeof(NullReferenceException), () => { lensFlare.color = new Color(1, 0, 0, 1); }, "setter");
            FlareCheck.Raises(typeof(NullReferenceException), () => { lensFlare.flare = null; }, "flare setter");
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
            FlareCheck.True(lensFlare.flare == flare, "flare reads back");
            FlareCheck.True(lensFlare.flare.GetType() == typeof(Flare), "a Flare wrapper");
            lensFlare.flare = null;
            FlareCheck.True(lensFlare.flare == null, "null reads back");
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
            FlareCheck.True(light.flare == flare, "the light's flare reads back");
            light.flare = null;
            FlareCheck.True(light.flare == null, "the light's flare cleared");
            TorvuEngine.Object.DestroyImmediate(go);
        }
    }
}
