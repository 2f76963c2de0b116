using System;
using TorvuEngine;

namespace TorvuTests
{
    public class LightingCheckFailed : Exception
    {
        public LightingCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class Check
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new LightingCheckFailed(what);
        }

        public static void Equal(int expected, int actual, string what)
        {
            if (expected != actual)
                throw new LightingCheckFailed(what + ": expected " + expected + ", got " + actual);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new LightingCheckFailed(what + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }

        public static void Same(Color expected, Color actual, string what)
        {
            Near(expected.r, actual.r, 0, what + " (r)");
            Near(expected.g, actual.g, 0, what + " (g)");
            Near(expected.b, actual.b, 0, what + " (b)");
            Near(expected.a, actual.a, 0, what + " (a)");
        }

        public static void Same(Matrix4x4 expected, Matrix4x4 actual, string what)
        {
            float[] e = {expected.m00, expected.m10, expected.m20, expected.m30, expected.m01, expected.m11, expected.m21, expected.m31,
                         expected.m02, expected.m12, expected.m22, expected.m32, expected.m03, expected.m13, expected.m23, expected.m33};
            float[] a = {actual.m00, actual.m10, actual.m20, actual.m30, actual.m01, actual.m11, actual.m21, actual.m31,
                         actual.m02, actual.m12, actual.m22, actual.m32, actual.m03, actual.m13, actual.m23, actual.m33};
            for (int i = 0; i < 16; i++)
                Near(e[i], a[i], 1e-6F, what + " [" + i + "]");
        }

        // Runs the action; it must raise exactly the exception type, and the
        // message when one is given.
        public static void Raises(Type type, string message, Action action, string what)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                True(e.GetType() == type, what + ": raised " + e.GetType().FullName + " (" + e.Message + ")");
                True(message == null || e.Message == message, what + ": message \"" + e.Message + "\"");
                return;
            }
            throw new LightingCheckFailed(what + ": nothing was raised");
        }
    }

    static class Make
    {
        public static Light Light(string name, LightType type)
        {
            GameObject go = new GameObject(name);
            Light light = (Light)go.AddComponent("Light");
            light.type = type;
            return light;
        }

        // A camera at the origin looking along +z over the whole window.
        public static Camera Camera(string name, Color background)
        {
            GameObject go = new GameObject(name);
            Camera camera = (Camera)go.AddComponent("Camera");
            camera.rect = new Rect(0, 0, 1, 1);
            camera.clearFlags = 2;
            camera.backgroundColor = background;
            return camera;
        }

        // Two triangles over (x0, y0) .. (x1, y1) at depth z.
        public static Mesh Quad(float x0, float y0, float x1, float y1, float z)
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {new Vector3(x0, y0, z), new Vector3(x1, y0, z), new Vector3(x1, y1, z), new Vector3(x0, y1, z)};
            mesh.triangles = new int[] {0, 1, 2, 0, 2, 3};
            return mesh;
        }

        public static Material Solid(string colour)
        {
            return new Material("Shader \"Solid\" { SubShader { Pass { Lighting Off Cull Off ZTest Always Color " + colour + " } } }");
        }
    }

    // Run one by one from Tests/Export/LightingBindingsTests.cpp with render,
    // lightmap and quality settings in their slots and no graphics device.
    public static class LightingTests
    {
        public static void LightValuesReadBack()
        {
            Light light = Make.Light("light", LightType.Spot);
            light.type = LightType.Point;
            Check.True(light.type == LightType.Point, "type");
            light.color = new Color(0.25F, 0.5F, 0.75F, 1);
            Check.Same(new Color(0.25F, 0.5F, 0.75F, 1), light.color, "colour");
            light.attenuate = false;
            Check.True(!light.attenuate, "attenuate");
            light.shadows = LightShadows.Soft;
            Check.True(light.shadows == LightShadows.Soft, "shadows");
            light.shadowStrength = 0.3F;
            Check.Near(0.3F, light.shadowStrength, 0, "shadow strength");
            light.shadowConstantBias = 0.5F;
            Check.Near(0.5F, light.shadowConstantBias, 0, "constant bias");
            light.shadowObjectSizeBias = 0.25F;
            Check.Near(0.25F, light.shadowObjectSizeBias, 0, "object-size bias");
            light.renderMode = LightRenderMode.ForceVertex;
            Check.True(light.renderMode == LightRenderMode.ForceVertex, "render mode");
            light.cullingMask = -1;
            Check.Equal(-1, light.cullingMask, "every layer");
            light.cullingMask = 1 << 3;
            Check.Equal(8, light.cullingMask, "layer 3 only");
            Check.True(light.flare == null, "no flare");
            light.flare = null;
            Check.True(light.flare == null, "still no flare");

            // A value outside the three types is kept; only setting the light
            // up complains.
            light.type = (LightType)5;
            Check.Equal(5, (int)light.type, "unsupported type stored");
        }

        public static void LightValuesAreClamped()
        {
            Light light = Make.Light("clamped", LightType.Spot);
            float[][] intensities = {new float[] {10, 8}, new float[] {-1, 0}, new float[] {3.5F, 3.5F}, new float[] {8, 8}};
            foreach (float[] c in intensities)
            {
                light.intensity = c[0];
                Check.Near(c[1], light.intensity, 0, "intensity " + c[0]);
            }
            float[][] ranges = {new float[] {-5, 0}, new float[] {0, 0}, new float[] {25, 25}};
            foreach (float[] c in ranges)
            {
                light.range = c[0];
                Check.Near(c[1], light.range, 0, "range " + c[0]);
            }
            float[][] angles = {new float[] {200, 179}, new float[] {0.5F, 1}, new float[] {-10, 1}, new float[] {45, 45}};
            foreach (float[] c in angles)
            {
                light.spotAngle = c[0];
                Check.Near(c[1], light.spotAngle, 0, "spot angle " + c[0]);
            }
        }

        public static void CookieIsATextureOrNothing()
        {
            Light light = Make.Light("cookie", LightType.Directional);
            Texture2D cookie = new Texture2D(4, 4);
            light.cookie = cookie;
            Check.True(light.cookie == cookie, "the cookie");
            light.cookie = null;
            Check.True(light.cookie == null, "no cookie");
        }

        public static void DestroyedLightRaises()
        {
            Light light = Make.Light("gone", LightType.Point);
            TorvuEngine.Object.DestroyImmediate(light.gameObject);
            Check.Raises(typeof(NullReferenceException), "", () => { float ignored = light.intensity; }, "getter");
            Check.Raises(typeof(NullReferenceException), "", () => { light.range = 3; }, "setter");
        }

        public static void GetLightsSelectsByTypeAndLayer()
        {
            Light a = Make.Light("point a", LightType.Point);
            Light b = Make.Light("point b", LightType.Point);
            Light sun = Make.Light("sun", LightType.Directional);
            b.cullingMask = ~(1 << 3);

            Light[] all = Light.GetLights(LightType.Point, 0);
            Check.Equal(2, all.Length, "both points on layer 0");
            Check.True((all[0] == a && all[1] == b) || (all[0] == b && all[1] == a), "the two points");
            Light[] layer3 = Light.GetLights(LightType.Point, 3);
            Check.Equal(1, layer3.Length, "one point on layer 3");
            Check.True(layer3[0] == a, "the one that lights layer 3");
            Light[] suns = Light.GetLights(LightType.Directional, 31);
            Check.Equal(1, suns.Length, "directional");
            Check.True(suns[0] == sun, "the sun");
            Check.Equal(0, Light.GetLights(LightType.Spot, 0).Length, "no spot");
            Check.Equal(0, Light.GetLights(LightType.Point, 40).Length, "layer 40 has no bit");
            Check.Equal(0, Light.GetLights(LightType.Point, 32).Length, "layer 32 has no bit");
            Check.Equal(0, Light.GetLights(LightType.Point, -1).Length, "negative layer");

            // Disabled lights are not active.
            a.enabled = false;
            Check.Equal(1, Light.GetLights(LightType.Point, 0).Length, "one point left");
        }

        public static void QualityLevelsStepWithinTheSelectableOnes()
        {
            QualitySettings.currentLevel = QualityLevel.Fantastic;
            Check.True(QualitySettings.currentLevel == QualityLevel.Fantastic, "fantastic");
            QualitySettings.IncreaseLevel();
            Check.True(QualitySettings.currentLevel == QualityLevel.Fantastic, "stays at the top");
            QualitySettings.DecreaseLevel();
            Check.True(QualitySettings.currentLevel == QualityLevel.Beautiful, "one down");
            QualitySettings.currentLevel = QualityLevel.Fastest;
            QualitySettings.DecreaseLevel();
            Check.True(QualitySettings.currentLevel == QualityLevel.Fastest, "stays at the bottom");
            QualitySettings.IncreaseLevel();
            Check.True(QualitySettings.currentLevel == QualityLevel.Fast, "one up");
            QualitySettings.currentLevel = (QualityLevel)99;
            Check.True(QualitySettings.currentLevel == QualityLevel.Fantastic, "clamped high");
            QualitySettings.currentLevel = (QualityLevel)(-4);
            Check.True(QualitySettings.currentLevel == QualityLevel.Fastest, "clamped low");
        }

        public static void QualityValuesBelongToTheCurrentLevel()
        {
            QualitySettings.currentLevel = QualityLevel.Simple;
            QualitySettings.pixelLightCount = 7;
            QualitySettings.shadowCascades = 4;
            QualitySettings.shadowDistance = 33.5F;
            QualitySettings.softVegetation = true;
            Check.Equal(7, Light.pixelLightCount, "the light's pixel light count is the level's");
            Light.pixelLightCount = 6;
            Check.Equal(6, QualitySettings.pixelLightCount, "and sets it");

            QualitySettings.currentLevel = QualityLevel.Good;
            Check.True(QualitySettings.pixelLightCount != 6, "another level's count");
            QualitySettings.softVegetation = false;

            QualitySettings.currentLevel = QualityLevel.Simple;
            Check.Equal(6, QualitySettings.pixelLightCount, "kept with its level");
            Check.Equal(4, QualitySettings.shadowCascades, "cascades");
            Check.Near(33.5F, QualitySettings.shadowDistance, 0, "distance");
            Check.True(QualitySettings.softVegetation, "soft vegetation");
        }

        public static void RenderSettingsReadBack()
        {
            RenderSettings.fog = true;
            Check.True(RenderSettings.fog, "fog on");
            RenderSettings.fogColor = new Color(0.1F, 0.2F, 0.3F, 0.4F);
            Check.Same(new Color(0.1F, 0.2F, 0.3F, 0.4F), RenderSettings.fogColor, "fog colour");
            RenderSettings.fogDensity = 0.125F;
            Check.Near(0.125F, RenderSettings.fogDensity, 0, "fog density");
            RenderSettings.ambientLight = new Color(0.5F, 0.25F, 0.125F, 1);
            Check.Same(new Color(0.5F, 0.25F, 0.125F, 1), RenderSettings.ambientLight, "ambient");
            RenderSettings.haloStrength = 0.75F;
            Check.Near(0.75F, RenderSettings.haloStrength, 0, "halo");
            RenderSettings.flareStrength = 0.625F;
            Check.Near(0.625F, RenderSettings.flareStrength, 0, "flare");
            Material sky = Make.Solid("(1,1,1,1)");
            RenderSettings.skybox = sky;
            Check.True(RenderSettings.skybox == sky, "skybox");
            RenderSettings.skybox = null;
            Check.True(RenderSettings.skybox == null, "no skybox");
            RenderSettings.fog = false;
            Check.True(!RenderSettings.fog, "fog off");
        }

        public static void LightmapsRoundTrip()
        {
            Texture2D first = new Texture2D(4, 4);
            Texture2D second = new Texture2D(8, 8);
            LightmapPack a = new LightmapPack();
            a.lightmap = first;
            LightmapPack b = new LightmapPack();
            LightmapPack c = new LightmapPack();
            c.lightmap = second;
            LightmapSettings.lightmaps = new LightmapPack[] {a, b, c};

            LightmapPack[] read = LightmapSettings.lightmaps;
            Check.Equal(3, read.Length, "three lightmaps");
            Check.True(read[0] != a, "new packs on every read");
            Check.True(read[0].lightmap == first, "first");
            Check.True(read[1].lightmap == null, "an empty entry");
            Check.True(read[2].lightmap == second, "third");

            Check.Raises(typeof(NullReferenceException), "", () => { LightmapSettings.lightmaps = null; }, "null array");
            Check.Raises(typeof(NullReferenceException), "", () => { LightmapSettings.lightmaps = new LightmapPack[] {a, null}; },
                         "null element");
            Check.Equal(3, LightmapSettings.lightmaps.Length, "unchanged after a refused list");

            // An entry whose texture is gone reads as null.
            TorvuEngine.Object.DestroyImmediate(second);
            Check.True(LightmapSettings.lightmaps[2].lightmap == null, "destroyed lightmap");

            LightmapSettings.lightmaps = new LightmapPack[0];
            Check.Equal(0, LightmapSettings.lightmaps.Length, "none");
        }

        public static void BeginTakesOnlyTheFourPrimitives()
        {
            int[] refused = {0, 2, 3, 6, 8, -1};
            foreach (int mode in refused)
                Check.Raises(typeof(TorvuException), "Invalid mode for GL.Begin", () => GL.Begin(mode), "mode " + mode);
            int[] accepted = {GL.LINES, GL.TRIANGLES, GL.TRIANGLE_STRIP, GL.QUADS};
            foreach (int mode in accepted)
            {
                GL.Begin(mode);
                GL.Vertex3(0, 0, 0);
                GL.End();
            }
        }

        public static void DrawMeshNowNeedsAMesh()
        {
            Check.Raises(typeof(NullReferenceException), "", () => Graphics.DrawMeshNow(null, Vector3.allZero, Quaternion.noRotation),
                         "position form");
            Check.Raises(typeof(NullReferenceException), "", () => Graphics.DrawMeshNow(null, Matrix4x4.unitMatrix), "matrix form");
        }

        public static void DeviceStringsAndOrientation()
        {
            bool vertical = iPhoneSettings.verticalOrientation;
            int width = Screen.width;
            int height = Screen.height;
            iPhoneSettings.verticalOrientation = !vertical;
            Check.True(iPhoneSettings.verticalOrientation == !vertical, "orientation changed");
            Check.Equal(height, Screen.width, "width and height swap");
            Check.Equal(width, Screen.height, "height and width swap");
            iPhoneSettings.verticalOrientation = vertical;
            Check.Equal(width, Screen.width, "back");
            Check.True(!Debug.isDebugBuild, "no build settings: no debug build");
        }
    }

    // Called from C++ around a headless device whose surface is 64 x 64.
    public static class LightingProbes
    {
        public static Light MakeLight(int type)
        {
            return Make.Light("probe light", (LightType)type);
        }

        public static void SetupVertexLights(Light[] lights)
        {
            Graphics.SetupVertexLights(lights);
        }

        public static void SetAmbient(float r, float g, float b)
        {
            RenderSettings.ambientLight = new Color(r, g, b, 1);
        }

        public static void SetFog(bool on, float density)
        {
            RenderSettings.fog = on;
            RenderSettings.fogDensity = density;
            RenderSettings.fogColor = new Color(0.25F, 0.5F, 1, 1);
        }

        public static void BeginCamera()
        {
            Camera camera = Make.Camera("pixel camera", new Color(0, 0, 0, 1));
            Camera.SetupCurrent(camera);
            camera.DoClear();
        }

        static void DrawPixelQuad(float size)
        {
            Material blue = Make.Solid("(0,0,1,1)");
            Check.True(blue.SetPass(0), "the pass applies");
            Graphics.DrawMeshNow(Make.Quad(0, 0, size, size, 0), Matrix4x4.unitMatrix);
        }

        // A 32 x 32 quad under a 64 x 64 pixel matrix: the lower left quarter.
        public static void PixelMatrixQuarter()
        {
            BeginCamera();
            GL.LoadPixelMatrix(0, 64, 0, 64);
            DrawPixelQuad(32);
        }

        // The pushed pixel matrix comes back after another was loaded.
        public static void PushedMatrixComesBack()
        {
            BeginCamera();
            GL.LoadPixelMatrix(0, 64, 0, 64);
            GL.PushMatrix();
            GL.LoadPixelMatrix(0, 256, 0, 256);
            GL.PopMatrix();
            DrawPixelQuad(32);
        }

        // Without the pop, the larger matrix shrinks the quad to 8 x 8.
        public static void LoadedMatrixStays()
        {
            BeginCamera();
            GL.LoadPixelMatrix(0, 64, 0, 64);
            GL.PushMatrix();
            GL.LoadPixelMatrix(0, 256, 0, 256);
            DrawPixelQuad(32);
            GL.PopMatrix();
        }

        // The whole pixel matrix drawn into the middle 32 x 32 viewport.
        public static void ViewportInTheMiddle()
        {
            BeginCamera();
            GL.Viewport(new Rect(16, 16, 32, 32));
            GL.LoadPixelMatrix(0, 64, 0, 64);
            DrawPixelQuad(64);
        }

        public static void ClearColourOnly()
        {
            GL.Clear(false, true, new Color(1, 0, 0, 1));
            GL.Clear(true, false, new Color(0, 1, 0, 1));
        }

        public static void ImmediateDrawingLeavesThePicture()
        {
            BeginCamera();
            GL.LoadPixelMatrix(0, 64, 0, 64);
            GL.Begin(GL.QUADS);
            GL.Color(new Color(1, 1, 1, 1));
            GL.TexCoord2(0, 0);
            GL.MultiTexCoord2(1, 0, 0);
            GL.Vertex3(0, 0, 0);
            GL.TexCoord(new Vector3(1, 0, 0));
            GL.MultiTexCoord(1, new Vector3(1, 0, 0));
            GL.Vertex(new Vector3(64, 0, 0));
            GL.TexCoord3(1, 1, 0);
            GL.MultiTexCoord3(1, 1, 1, 0);
            GL.Vertex3(64, 64, 0);
            GL.Vertex3(0, 64, 0);
            GL.End();
        }

        // The model-view matrix: what the script loads, the identity after a
        // pixel matrix of a rendering camera, untouched without one.
        public static void ModelviewAndPixelMatrixOutsideACamera()
        {
            Camera.SetupCurrent(null);
            Matrix4x4 moved = Matrix4x4.TRS(new Vector3(1, 2, 3), Quaternion.noRotation, new Vector3(2, 2, 2));
            GL.modelview = moved;
            Check.Same(moved, GL.modelview, "loaded");
            GL.LoadPixelMatrix();
            Check.Same(moved, GL.modelview, "no camera: unchanged");
            GL.LoadIdentity();
            Check.Same(Matrix4x4.unitMatrix, GL.modelview, "identity");
            GL.MultMatrix(moved);
            Check.Same(moved, GL.modelview, "multiplied");

            BeginCamera();
            GL.modelview = moved;
            GL.LoadPixelMatrix();
            Check.Same(Matrix4x4.unitMatrix, GL.modelview, "with a camera: identity model-view");
            GL.modelview = moved;
            GL.LoadOrtho();
            Check.Same(Matrix4x4.unitMatrix, GL.modelview, "full-screen ortho: identity model-view");
            GL.LoadProjectionMatrix(Matrix4x4.unitMatrix);
            GL.SetRevertBackfacing(true);
            GL.SetRevertBackfacing(false);
        }

        // Blue quads in front of two cameras; the one-frame mesh goes to
        // `onlyFirst ? first : every camera`.
        public static Camera[] DrawMeshForOneFrame(bool onlyFirst, bool matrixForm)
        {
            Camera first = Make.Camera("first", new Color(0, 0, 0, 1));
            Camera second = Make.Camera("second", new Color(0, 0, 0, 1));
            Mesh quad = Make.Quad(-1, -1, 1, 1, 0);
            Material blue = Make.Solid("(0,0,1,1)");
            Camera target = onlyFirst ? first : null;
            if (matrixForm)
                Graphics.DrawMesh(quad, Matrix4x4.TRS(new Vector3(0, 0, 2), Quaternion.noRotation, Vector3.allOne), blue, 0, target);
            else
                Graphics.DrawMesh(quad, new Vector3(0, 0, 2), Quaternion.noRotation, blue, 0, target);
            return new Camera[] {first, second};
        }

        // The property block's colour reaches the one-frame renderer's material.
        public static Camera DrawMeshWithProperties()
        {
            Camera camera = Make.Camera("block", new Color(0, 0, 0, 1));
            Material tinted = new Material("Shader \"Tinted\" { Properties { _Color (\"Main\", Color) = (0,0,1,1) } SubShader { Pass { Lighting Off Cull Off ZTest Always Color [_Color] } } }");
            MaterialPropertyBlock block = new MaterialPropertyBlock();
            block.AddColor("_Color", new Color(1, 0, 0, 1));
            Graphics.DrawMesh(Make.Quad(-1, -1, 1, 1, 0), new Vector3(0, 0, 2), Quaternion.noRotation, tinted, 0, camera, 0, block);
            block.Clear();
            return camera;
        }

        // A material whose "_Color" is (0.5, 0.5, 0.5, 1), set up for the pass.
        public static bool SetPassOf(int pass)
        {
            Material tinted = new Material("Shader \"Two\" { Properties { _Color (\"Main\", Color) = (0.5,0.5,0.5,1) } SubShader { Pass { Color [_Color] } Pass { Color [_Color] } } }");
            return tinted.SetPass(pass);
        }

        public static void RenderCamera(Camera camera)
        {
            camera.Render();
        }

        public static void SystemInfoOfTheDevice()
        {
            Check.True(SystemInfo.graphicsDeviceName == "MBXlite", "renderer: " + SystemInfo.graphicsDeviceName);
            Check.True(SystemInfo.graphicsDeviceVendor == "POWERVR", "vendor: " + SystemInfo.graphicsDeviceVendor);
            Check.True(SystemInfo.graphicsDeviceVersion == "MBXlite", "version: " + SystemInfo.graphicsDeviceVersion);
            Check.Equal(24, SystemInfo.graphicsMemorySize, "graphics memory");
            Check.True(SystemInfo.supportsRenderTextures, "render textures");
            Check.True(!SystemInfo.supportsShadows, "no shadows");
            Check.True(!SystemInfo.supportsImageEffects, "no image effects");
            Check.True(!SystemInfo.supportsVertexPrograms, "no vertex programs");
            Check.True(SystemInfo.SupportsRenderTextureFormat(5), "format 5");
            Check.True(!SystemInfo.SupportsRenderTextureFormat(0), "format 0");
            Check.True(!SystemInfo.SupportsRenderTextureFormat(-1), "format -1");
            Check.True(!SystemInfo.SupportsRenderTextureFormat(1000), "format 1000");
        }
    }
}
