using System;
using TorvuEngine;

namespace TorvuTests
{
    public class SkyboxCheckFailed : Exception
    {
        public SkyboxCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class SkyCheck
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new SkyboxCheckFailed(what);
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
            throw new SkyboxCheckFailed(what + ": nothing was raised");
        }

        public static Material Sky(string name)
        {
            return new Material("Shader \"" + name + "\" { SubShader { Pass { } Pass { } Pass { } Pass { } Pass { } Pass { } } }");
        }

        public static Skybox SkyCamera(string name)
        {
            GameObject go = new GameObject(name);
            go.AddComponent("Camera");
            return (Skybox)go.AddComponent("Skybox");
        }
    }

    // Run one by one from Tests/Export/SkyboxBindingsTests.cpp, with render
    // settings in their slot and no graphics device.
    public static class SkyboxTests
    {
        public static void MaterialReadsBackAndClears()
        {
            Skybox skybox = SkyCheck.SkyCamera("sky camera");
            SkyCheck.True(skybox.material == null, "a new sky box has no material");
            Material sky = SkyCheck.Sky("Blue Sky");
            skybox.material = sky;
            SkyCheck.True(skybox.material == sky, "the material set");
            SkyCheck.True(skybox.GetComponent(typeof(Skybox)) == skybox, "found by component lookup");
            skybox.material = null;
            SkyCheck.True(skybox.material == null, "cleared by null");
        }

        public static void DestroyedMaterialReadsAsNothing()
        {
            Skybox skybox = SkyCheck.SkyCamera("sky camera");
            Material sky = SkyCheck.Sky("Gone Sky");
            skybox.material = sky;
            TorvuEngine.Object.DestroyImmediate(sky);
            SkyCheck.True(skybox.material == null, "a destroyed material");
        }

        public static void DestroyedSkyboxRaises()
        {
            Skybox skybox = SkyCheck.SkyCamera("gone");
            TorvuEngine.Object.DestroyImmediate(skybox.gameObject);
            SkyCheck.Raises(typeof(NullReferenceException), () => { Material ignored = skybox.material; }, "getter");
            SkyCheck.Raises(typeof(NullReferenceException), () => { skybox.material = null; }, "setter");
        }
    }

    // Steps the engine-side checks drive.
    public static class SkyboxProbes
    {
        // A camera whose own sky box holds a material; returns the camera.
        public static Camera CameraWithOwnSky(bool enabled)
        {
            Skybox skybox = SkyCheck.SkyCamera("probe sky camera");
            skybox.material = SkyCheck.Sky("Own Sky");
            skybox.enabled = enabled;
            return (Camera)skybox.GetComponent(typeof(Camera));
        }
    }
}
