using System;
using TorvuEngine;

namespace TorvuTests
{
    public class CameraCheckFailed : Exception
    {
        public CameraCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class Check
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new CameraCheckFailed(what);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new CameraCheckFailed(what + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            Near(expected.x, actual.x, tolerance, what + " (x)");
            Near(expected.y, actual.y, tolerance, what + " (y)");
            Near(expected.z, actual.z, tolerance, what + " (z)");
        }

        public static void Same(Matrix4x4 expected, Matrix4x4 actual, string what)
        {
            Near(expected.m00, actual.m00, 1e-5F, what + " m00");
            Near(expected.m11, actual.m11, 1e-5F, what + " m11");
            Near(expected.m22, actual.m22, 1e-5F, what + " m22");
            Near(expected.m23, actual.m23, 1e-5F, what + " m23");
            Near(expected.m32, actual.m32, 1e-5F, what + " m32");
            Near(expected.m03, actual.m03, 1e-5F, what + " m03");
            Near(expected.m33, actual.m33, 1e-5F, what + " m33");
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
            throw new CameraCheckFailed(what + ": nothing was raised");
        }
    }

    static class Scene
    {
        // A camera 10 units behind the origin looking along +z: vertical field
        // of view 60 degrees, near 0.3, far 1000, on the whole 480 x 320 window.
        public static Camera PosedCamera(string name)
        {
            GameObject go = new GameObject(name);
            go.transform.position = new Vector3(0, 0, -10);
            Camera camera = (Camera)go.AddComponent("Camera");
            camera.fieldOfView = 60;
            camera.nearClipPlane = 0.3F;
            camera.farClipPlane = 1000;
            camera.rect = new Rect(0, 0, 1, 1);
            camera.ResetAspect();
            return camera;
        }

        public static Camera TaggedCamera(string name)
        {
            Camera camera = PosedCamera(name);
            camera.gameObject.tag = "MainCamera";
            return camera;
        }
    }

    // Run one by one from Tests/Export/CameraBindingsTests.cpp, with a render
    // manager whose window is 480 x 320 and no other camera.
    public static class CameraTests
    {
        // Half the visible height and width at distance 10.
        const float kHalfHeight = 5.773503F; // 10 * tan(30 degrees)
        const float kHalfWidth = 8.660254F;  // times the aspect 1.5

        public static void ConversionsOfAPosedCamera()
        {
            Camera camera = Scene.PosedCamera("posed");
            Check.Near(480, camera.pixelWidth, 0, "pixel width");
            Check.Near(320, camera.pixelHeight, 0, "pixel height");
            Check.Near(1.5F, camera.aspect, 1e-6F, "implicit aspect");

            Check.Near(new Vector3(0.5F, 0.5F, 10), camera.WorldToViewportPoint(new Vector3(0, 0, 0)), 1e-5F, "centre");
            Check.Near(new Vector3(1, 1, 10), camera.WorldToViewportPoint(new Vector3(kHalfWidth, kHalfHeight, 0)), 1e-5F,
                       "upper right corner");
            Check.Near(new Vector3(240, 160, 10), camera.WorldToScreenPoint(new Vector3(0, 0, 0)), 1e-3F, "screen centre");
            Check.Near(new Vector3(0, 0, 0), camera.ScreenToWorldPoint(new Vector3(240, 160, 10)), 1e-4F, "back to the origin");
            Check.Near(new Vector3(kHalfWidth, kHalfHeight, 0), camera.ScreenToWorldPoint(new Vector3(480, 320, 10)), 1e-4F,
                       "screen corner at distance 10");
            Check.Near(new Vector3(-kHalfWidth, -kHalfHeight, 0), camera.ViewportToWorldPoint(new Vector3(0, 0, 10)), 1e-4F,
                       "viewport corner at distance 10");
            Check.Near(new Vector3(0.25F, 0.75F, 3), camera.ScreenToViewportPoint(new Vector3(120, 240, 3)), 1e-6F,
                       "screen to viewport");
            Check.Near(new Vector3(120, 240, 3), camera.ViewportToScreenPoint(new Vector3(0.25F, 0.75F, 3)), 1e-4F,
                       "viewport to screen");

            Ray middle = camera.ScreenPointToRay(new Vector3(240, 160, 55));
            Check.Near(new Vector3(0, 0, 1), middle.direction, 1e-5F, "middle ray direction");
            Check.Near(new Vector3(0, 0, -9.7F), middle.origin, 1e-4F, "middle ray starts on the near plane");
            Ray corner = camera.ScreenPointToRay(new Vector3(480, 320, 0));
            Vector3 expected = Vector3.ToUnitLength(new Vector3(kHalfWidth, kHalfHeight, 10));
            Check.Near(expected, corner.direction, 1e-5F, "corner ray direction");
            Ray viewportRay = camera.ViewportPointToRay(new Vector3(1, 1, 99));
            Check.Near(expected, viewportRay.direction, 1e-5F, "viewport corner ray");
        }

        public static void SettingsReadBack()
        {
            Camera camera = Scene.PosedCamera("settings");
            camera.orthographicSize = 7;
            camera.orthographic = true;
            Check.True(camera.orthographic && camera.orthographicSize == 7, "orthographic");
            camera.orthographic = false;
            camera.depth = -3;
            Check.True(camera.depth == -3, "depth");
            camera.cullingMask = -2;
            Check.True(camera.cullingMask == -2, "all layers but the first");
            camera.backgroundColor = new Color(0.25F, 0.5F, 0.75F, 1);
            Check.True(camera.backgroundColor.g == 0.5F && camera.backgroundColor.b == 0.75F, "background");
            camera.clearFlags = 7;
            Check.True(camera.clearFlags == 7, "clear flags are stored unchanged");
            camera.rect = new Rect(-0.5F, 0.25F, 2, 0.5F);
            Rect clamped = camera.rect;
            Check.True(clamped.left == 0 && clamped.top == 0.25F && clamped.width == 1 && clamped.height == 0.5F,
                       "kept inside the unit square: " + clamped);
            Check.True(camera.pixelRect.width == 480 && camera.pixelRect.height == 160, "pixel rect follows: " + camera.pixelRect);
            camera.pixelRect = new Rect(48, 32, 240, 160);
            Check.True(camera.rect.left == 0.1F && camera.rect.width == 0.5F, "normalized from pixels: " + camera.rect);
            camera.aspect = 2;
            camera.rect = new Rect(0, 0, 1, 1);
            Check.True(camera.aspect == 2, "explicit aspect stays");
            camera.ResetAspect();
            Check.Near(1.5F, camera.aspect, 1e-6F, "implicit again");
            Check.True(camera.velocity.Equals(new Vector3(0, 0, 0)), "not rendered yet: no velocity");
            Check.True(camera.targetTexture == null, "draws to the screen");
            camera.targetTexture = null;
            Check.True(camera.targetTexture == null, "still the screen");
        }

        public static void ExplicitProjectionStaysUntilReset()
        {
            Camera camera = Scene.PosedCamera("projection");
            Matrix4x4 chosen = Matrix4x4.unitMatrix;
            chosen.m00 = 3;
            chosen.m23 = -4;
            camera.projectionMatrix = chosen;
            camera.fieldOfView = 90;
            camera.nearClipPlane = 1;
            Check.Same(chosen, camera.projectionMatrix, "explicit matrix in force");
            Check.True(camera.fieldOfView == 90, "the setting is stored");
            camera.ResetProjectionMatrix();
            // Perspective of 90 degrees: the focal length is 1.
            Check.Near(1, camera.projectionMatrix.m11, 1e-5F, "rebuilt from the field of view");
            Check.Near(1 / 1.5F, camera.projectionMatrix.m00, 1e-5F, "and the aspect");
            Check.Near(-1, camera.projectionMatrix.m32, 0, "perspective row");
        }

        public static void ExplicitViewStaysUntilReset()
        {
            Camera camera = Scene.PosedCamera("view");
            Check.Near(-10, camera.worldToCameraMatrix.m23, 1e-5F, "view from the transform, looking down -z");
            Matrix4x4 product = Matrix4x4.Product(camera.cameraToWorldMatrix, camera.worldToCameraMatrix);
            Check.Same(Matrix4x4.unitMatrix, product, "camera-to-world is the inverse");
            Matrix4x4 chosen = Matrix4x4.unitMatrix;
            chosen.m03 = 5;
            camera.worldToCameraMatrix = chosen;
            camera.transform.position = new Vector3(0, 0, -20);
            Check.Near(5, camera.worldToCameraMatrix.m03, 0, "explicit view stays");
            Check.Near(0, camera.worldToCameraMatrix.m23, 0, "explicit view stays (z)");
            camera.ResetWorldToCameraMatrix();
            Check.Near(-20, camera.worldToCameraMatrix.m23, 1e-5F, "from the transform again");
            Check.Near(0, camera.worldToCameraMatrix.m03, 0, "from the transform again (x)");
        }

        public static void LayerCullDistancesNeedExactly32()
        {
            Camera camera = Scene.PosedCamera("layers");
            float[] initial = camera.layerCullDistances;
            Check.True(initial.Length == 32, "32 distances");
            for (int i = 0; i < 32; i++)
                Check.True(initial[i] == 0, "the far plane for every layer");
            const string message = " Array needs to contain exactly 32 floats for layerCullDistances.";
            Check.Raises(typeof(TorvuException), message, delegate { camera.layerCullDistances = new float[31]; }, "31");
            Check.Raises(typeof(TorvuException), message, delegate { camera.layerCullDistances = new float[33]; }, "33");
            Check.Raises(typeof(NullReferenceException), null, delegate { camera.layerCullDistances = null; }, "null");
            float[] distances = new float[32];
            for (int i = 0; i < 32; i++)
                distances[i] = i * 1.5F;
            camera.layerCullDistances = distances;
            distances[3] = 99;
            float[] read = camera.layerCullDistances;
            for (int i = 0; i < 32; i++)
                Check.True(read[i] == i * 1.5F, "distance " + i + " round-trips as a copy");
            read[0] = 42;
            Check.True(camera.layerCullDistances[0] == 0, "the getter hands out a copy");
        }

        public static void MainIsTheFirstEnabledTaggedCamera()
        {
            Check.True(Camera.main == null, "no tagged camera");
            Camera only = Scene.TaggedCamera("only");
            Check.True(Camera.main == only, "the tagged camera");
            only.enabled = false;
            Check.True(Camera.main == null, "a disabled tagged camera does not count");
            only.enabled = true;
            Camera untagged = Scene.PosedCamera("untagged");
            Check.True(Camera.main == only && Camera.taggedMain == only, "untagged cameras do not count");
            TorvuEngine.Object.DestroyImmediate(untagged.gameObject);
            TorvuEngine.Object.DestroyImmediate(only.gameObject);
            Check.True(Camera.main == null, "searched again on every read");
        }

        public static void MainSkipsTaggedObjectsWithoutACamera()
        {
            GameObject first = new GameObject("tagged, no camera");
            first.tag = "MainCamera";
            Camera second = Scene.TaggedCamera("second");
            Check.True(Camera.main == second, "the tagged object that has a camera");

            Camera third = Scene.TaggedCamera("third");
            GameObject[] tagged = GameObject.FindGameObjectsWithTag("MainCamera");
            Check.True(tagged.Length == 3, "three tagged objects");
            Camera expected = null;
            for (int i = 0; i < tagged.Length && expected == null; i++)
                expected = tagged[i].camera;
            Check.True(Camera.main == expected, "the first in the search order");
            Camera other = expected == second ? third : second;
            expected.enabled = false;
            Check.True(Camera.main == other, "the next when the first is disabled");
        }

        public static void AllCamerasByDepthThenEnableOrder()
        {
            Check.True(Camera.allCameras.Length == 0, "no cameras");
            Camera a = Scene.PosedCamera("a");
            Camera b = Scene.PosedCamera("b");
            Camera[] all = Camera.allCameras;
            Check.True(all.Length == 2 && all[0] == a && all[1] == b, "equal depths in the order added");
            a.enabled = false;
            Check.True(Camera.allCameras.Length == 1 && Camera.allCameras[0] == b, "disabled cameras are not listed");
            a.enabled = true;
            all = Camera.allCameras;
            Check.True(all.Length == 2 && all[0] == b && all[1] == a, "equal depths in the order enabled");
            b.depth = 3;
            all = Camera.allCameras;
            Check.True(all[0] == a && all[1] == b, "ascending depth");
            Camera c = Scene.PosedCamera("c");
            c.depth = -1;
            all = Camera.allCameras;
            Check.True(all.Length == 3 && all[0] == c && all[1] == a && all[2] == b, "a lower depth goes first");
        }

        public static void SetupCurrentNullClearsTheCurrentCamera()
        {
            Camera.SetupCurrent(null);
            Check.True(Camera.current == null, "no current camera");
            Camera camera = Scene.PosedCamera("gone");
            TorvuEngine.Object.DestroyImmediate(camera);
            Camera.SetupCurrent(camera);
            Check.True(Camera.current == null, "a destroyed camera reads as none");
        }

        public static void ReplacementShaderAndCopy()
        {
            Camera camera = Scene.PosedCamera("source");
            camera.SetReplacementShader(null, "RenderType");
            camera.SetReplacementShader(Shader.Find("Diffuse"), "RenderType");
            camera.ResetReplacementShader();
            camera.fieldOfView = 35;
            camera.depth = 4;
            camera.backgroundColor = new Color(1, 0, 0, 1);
            Camera copy = Scene.PosedCamera("copy");
            copy.CopyFrom(camera);
            Check.True(copy.fieldOfView == 35 && copy.depth == 4 && copy.backgroundColor.r == 1, "copied settings");
            Check.Raises(typeof(NullReferenceException), null, delegate { copy.CopyFrom(null); }, "copy from nothing");
        }

        public static void CubemapTargetsMustExist()
        {
            Camera camera = Scene.PosedCamera("cube");
            Check.True(!camera.RenderToCubemap((Cubemap)null), "no cubemap");
            Check.True(!camera.RenderToCubemap((RenderTexture)null, 3), "no cube render texture");
            Camera gone = Scene.PosedCamera("gone");
            TorvuEngine.Object.DestroyImmediate(gone);
            Check.True(!gone.RenderToCubemap((Cubemap)null), "the camera is not needed when the target is missing");
            Cubemap cubemap = new Cubemap(16, TextureFormat.RGB24, false);
            Check.True(!camera.RenderToCubemap(cubemap, 63), "this device cannot render into cube maps");
            Check.Raises(typeof(NullReferenceException), null, delegate { gone.RenderToCubemap(cubemap); },
                         "a target, but no camera");
        }

        public static void DestroyedCameraRaisesExceptForTheScreenSize()
        {
            Camera camera = Scene.PosedCamera("destroyed");
            TorvuEngine.Object.DestroyImmediate(camera);
            Check.Raises(typeof(NullReferenceException), null, delegate { float f = camera.fieldOfView; }, "fieldOfView");
            Check.Raises(typeof(NullReferenceException), null, delegate { camera.depth = 1; }, "depth");
            Check.Raises(typeof(NullReferenceException), null, delegate { Matrix4x4 m = camera.projectionMatrix; },
                         "projectionMatrix");
            Check.Raises(typeof(NullReferenceException), null, delegate { camera.WorldToScreenPoint(new Vector3(0, 0, 0)); },
                         "WorldToScreenPoint");
            Check.Raises(typeof(NullReferenceException), null, delegate { camera.ScreenPointToRay(new Vector3(0, 0, 0)); },
                         "ScreenPointToRay");
            Check.Raises(typeof(NullReferenceException), null, delegate { float[] d = camera.layerCullDistances; },
                         "layerCullDistances");
            Check.Raises(typeof(NullReferenceException), null, delegate { camera.Render(); }, "Render");
            Check.Raises(typeof(NullReferenceException), null, delegate { camera.targetTexture = null; }, "targetTexture");
            Check.True(camera.GetScreenWidth() == Screen.width, "screen width without a camera");
            Check.True(camera.GetScreenHeight() == Screen.height, "screen height without a camera");
        }

        public static void ScreenIsAlwaysFullScreen()
        {
            Screen.fullScreen = false;
            Check.True(Screen.fullScreen, "full screen whatever was set");
            Screen.fullScreen = true;
            Check.True(Screen.fullScreen, "and when set");
            Screen.showCursor = false;
            Check.True(!Screen.showCursor, "cursor hidden");
            Screen.showCursor = true;
            Check.True(Screen.showCursor, "cursor shown");
            Resolution[] modes = Screen.resolutions;
            Check.True(modes != null && modes.Length == 0, "no list of modes");
        }

        public static void ScreenTurnsWithTheResolution()
        {
            int width = Screen.width;
            int height = Screen.height;
            Resolution current = Screen.currentResolution;
            Check.True(current.width == Math.Min(width, height) && current.height == Math.Max(width, height),
                       "the surface in portrait layout");
            Check.True(current.refreshRate == 60, "the screen's refresh rate");
            Screen.SetResolution(height, width, true);
            Check.True(Screen.width == height && Screen.height == width, "turned by a quarter");
            Screen.SetResolution(width, height, false, 30);
            Check.True(Screen.width == width && Screen.height == height, "and back");
        }

        public static void FrustumPlanesOfTheUnitClipBox()
        {
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.unitMatrix);
            Check.True(planes.Length == 6, "six planes");
            Vector3[] normals = {new Vector3(1, 0, 0), new Vector3(-1, 0, 0), new Vector3(0, 1, 0),
                                 new Vector3(0, -1, 0), new Vector3(0, 0, 1), new Vector3(0, 0, -1)};
            for (int i = 0; i < 6; i++)
            {
                Check.Near(normals[i], planes[i].normal, 1e-6F, "normal " + i);
                Check.Near(1, planes[i].distance, 1e-6F, "distance " + i);
            }
        }

        public static void FrustumPlanesOfAPosedCamera()
        {
            Camera camera = Scene.PosedCamera("frustum");
            Plane[] planes = GeometryUtility.CalculateFrustumPlanes(camera);
            Check.Near(new Vector3(0, 0, 1), planes[4].normal, 1e-5F, "near normal");
            Check.Near(9.7F, planes[4].distance, 1e-3F, "near distance");
            Check.Near(new Vector3(0, 0, -1), planes[5].normal, 1e-5F, "far normal");
            Check.Near(990, planes[5].distance, 0.5F, "far distance (single precision)");
            // The top plane goes through the eye and the upper edge at distance 10.
            Check.Near(0, planes[3].GetDistanceToPoint(new Vector3(0, kHalfHeight, 0)), 1e-4F, "top edge on the top plane");
            Check.Near(0, planes[0].GetDistanceToPoint(new Vector3(-kHalfWidth, 0, 0)), 1e-4F, "left edge on the left plane");
            Check.True(planes[0].GetSide(new Vector3(0, 0, 0)), "inside is on the positive side");
        }

        static Bounds Box(Vector3 centre, float half)
        {
            Bounds box = new Bounds();
            box.center = centre;
            box.extents = new Vector3(half, half, half);
            return box;
        }

        public static void PlaneTests()
        {
            Plane[] clip = GeometryUtility.CalculateFrustumPlanes(Matrix4x4.unitMatrix);
            Check.True(GeometryUtility.TestPlanesAABB(clip, Box(new Vector3(0, 0, 0), 0.5F)), "inside");
            Check.True(GeometryUtility.TestPlanesAABB(clip, Box(new Vector3(1.4F, 0, 0), 0.5F)), "overlapping an edge");
            Check.True(!GeometryUtility.TestPlanesAABB(clip, Box(new Vector3(0, 0, -5), 0.5F)), "behind the near plane");
            Check.True(!GeometryUtility.TestPlanesAABB(clip, Box(new Vector3(0, 1.6F, 0), 0.5F)), "above the top plane");
            Check.True(GeometryUtility.TestPlanesAABB(new Plane[0], Box(new Vector3(1000, 0, 0), 0)), "no planes");
            Check.True(GeometryUtility.TestPlanesAABB(null, Box(new Vector3(1000, 0, 0), 0)), "a missing array");

            // Seven planes: the seventh is tested too.
            Plane[] seven = new Plane[7];
            Array.Copy(clip, seven, 6);
            seven[6] = new Plane(new Vector3(0, 1, 0), -0.9F);
            Check.True(!GeometryUtility.TestPlanesAABB(seven, Box(new Vector3(0, 0, 0), 0.5F)), "seventh plane rejects");
            Check.True(GeometryUtility.TestPlanesAABB(seven, Box(new Vector3(0, 0.6F, 0), 0.5F)), "seventh plane accepts");

            Plane accept = new Plane(new Vector3(0, 1, 0), 100);
            Plane reject = new Plane(new Vector3(1, 0, 0), -1000);
            Plane[] forty = new Plane[40];
            for (int i = 0; i < 40; i++)
                forty[i] = i < 32 ? accept : reject;
            Check.True(GeometryUtility.TestPlanesAABB(forty, Box(new Vector3(0, 0, 0), 1)), "planes past 32 are not tested");
            forty[31] = reject;
            Check.True(!GeometryUtility.TestPlanesAABB(forty, Box(new Vector3(0, 0, 0), 1)), "plane 31 is");
        }
    }

    // Answers for the native side of the tests.
    public static class CameraProbes
    {
        public static Camera MakePosedCamera()
        {
            return Scene.PosedCamera("probe");
        }

        public static int[] ScreenSize()
        {
            Camera camera = Scene.PosedCamera("screen");
            return new int[] {Screen.width, Screen.height, (int)camera.GetScreenWidth(), (int)camera.GetScreenHeight()};
        }

        static Camera SolidCamera(string name, Color background)
        {
            Camera camera = Scene.PosedCamera(name);
            camera.clearFlags = 2;
            camera.backgroundColor = background;
            return camera;
        }

        // Each draws with a device: the camera's background fills the window.
        public static Camera SetupAndClearRed()
        {
            Camera camera = SolidCamera("red", new Color(1, 0, 0, 1));
            Camera.SetupCurrent(camera);
            camera.DoClear();
            return camera;
        }

        public static Camera RenderGreen()
        {
            Camera camera = SolidCamera("green", new Color(0, 1, 0, 1));
            camera.Render();
            return camera;
        }

        public static Camera RenderDontRestoreBlue()
        {
            Camera camera = SolidCamera("blue", new Color(0, 0, 1, 1));
            camera.RenderDontRestore();
            return camera;
        }

        public static Camera RenderWithShaderWhite()
        {
            Camera camera = SolidCamera("white", new Color(1, 1, 1, 1));
            camera.RenderWithShader(null, "RenderType");
            return camera;
        }

        static Renderer Quad(string name)
        {
            GameObject go = new GameObject(name);
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {new Vector3(-1, -1, 0), new Vector3(1, -1, 0), new Vector3(1, 1, 0), new Vector3(-1, 1, 0)};
            mesh.triangles = new int[] {0, 1, 2, 0, 2, 3};
            ((MeshFilter)go.AddComponent("MeshFilter")).sharedMesh = mesh;
            return (Renderer)go.AddComponent("MeshRenderer");
        }

        // A quad in view and one behind the camera: only the first is seen
        // by a render.
        public static bool[] RenderSeesTheQuadInView()
        {
            Camera camera = SolidCamera("seeing", new Color(0, 0, 0, 1));
            Renderer inView = Quad("in view");
            Renderer behind = Quad("behind");
            behind.transform.position = new Vector3(0, 0, -20);
            bool before = inView.isVisible;
            camera.Render();
            return new bool[] {before, inView.isVisible, behind.isVisible};
        }

        // A 2 x 2 quad at (x, 0, 0), scaled, drawn once in blue through the
        // posed camera on a black background.
        public static Renderer DrawQuad(float x, float scale)
        {
            Camera camera = SolidCamera("quad camera", new Color(0, 0, 0, 1));
            Camera.SetupCurrent(camera);
            camera.DoClear();

            Renderer renderer = Quad("quad");
            renderer.transform.position = new Vector3(x, 0, 0);
            renderer.transform.localScale = new Vector3(scale, scale, scale);
            Material blue = new Material("Shader \"Blue\" { SubShader { Pass { Lighting Off Cull Off ZTest Always Color (0,0,1,1) } } }");
            renderer.sharedMaterial = blue;
            Check.True(blue.SetPass(0), "the pass applies");
            renderer.Render(0);
            return renderer;
        }
    }
}
