using System;
using TorvuEngine;

namespace TorvuTests
{
    static class Make
    {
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
            Skybox skybox = Make.SkyCamera("sky camera");
            Check.True(skybox.material == null, "a new sky box has no material");
            Material sky = Make.Sky("Blue Sky");
            skybox.material = sky;
            Check.True(skybox.material == sky, "the material set");
            Check.True(skybox.GetComponent(typeof(Skybox)) == skybox, "found by component lookup");
            skybox.material = null;
            Check.True(skybox.material == null, "cleared by null");
        }

        public static void DestroyedMaterialReadsAsNothing()
        {
            Skybox skybox = Make.SkyCamera("sky camera");
            Material sky = Make.Sky("Gone Sky");
            skybox.material = sky;
            TorvuEngine.Object.DestroyImmediate(sky);
            Check.True(skybox.material == null, "a destroyed material");
        }

        public static void DestroyedSkyboxRaises()
        {
            Skybox skybox = Make.SkyCamera("gone");
            TorvuEngine.Object.DestroyImmediate(skybox.gameObject);
            Check.Raises(typeof(NullReferenceException), () => { Material ignored = skybox.material; }, "getter");
            Check.Raises(typeof(NullReferenceException), () => { skybox.material = null; }, "setter");
        }
    }

    // Steps the engine-side checks drive.
    public static class SkyboxProbes
    {
        // A camera whose own sky box holds a material; returns the camera.
        public static Camera CameraWithOwnSky(bool enabled)
        {
            Skybox skybox = Make.SkyCamera("probe sky camera");
            skybox.material = Make.Sky("Own Sky");
            skybox.enabled = enabled;
            return (Camera)skybox.GetComponent(typeof(Camera));
        }
    }
}
