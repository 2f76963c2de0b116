using System;
using TorvuEngine;

namespace TorvuTests
{
    public class RendererCheckFailed : Exception
    {
        public RendererCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class Expect
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new RendererCheckFailed(what);
        }

        public static void Near(float expected, float actual, string what)
        {
            if (!(Math.Abs(expected - actual) <= 1e-5F))
                throw new RendererCheckFailed(what + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }

        public static void NullReference(Action action, string what)
        {
            try
            {
                action();
            }
            catch (NullReferenceException)
            {
                return;
            }
            throw new RendererCheckFailed(what + ": no NullReferenceException");
        }
    }

    // Run one by one from Tests/Export/RendererBindingsTests.cpp.
    public static class RendererTests
    {
        const string ShaderText = "Shader \"Plain\" { SubShader { Pass { } } }";

        static Renderer MakeRenderer(string name)
        {
            GameObject go = new GameObject(name);
            return (Renderer)go.AddComponent("MeshRenderer");
        }

        static Material MakeMaterial(string name)
        {
            Material material = new Material(ShaderText);
            material.name = name;
            return material;
        }

        public static void MaterialOfAnEmptySlotIsAnInstanceOfTheDefault()
        {
            Renderer renderer = MakeRenderer("empty slot");
            Expect.True(renderer.sharedMaterials.Length == 1, "a new renderer has one slot");
            Expect.True(renderer.sharedMaterial == null, "which is empty");
            Material instance = renderer.material;
            Expect.True(instance != null, "an instance of the built-in default");
            Expect.True(instance.name.EndsWith(" (Instance)"), "named as an instance: " + instance.name);
            Expect.True(renderer.sharedMaterial == instance, "stored in slot 0");
            Expect.True(renderer.material == instance, "the second read gives the same instance");
            Expect.True(renderer.sharedMaterials.Length == 1, "still one slot");
        }

        public static void MaterialOfARendererWithoutSlotsGivesItOne()
        {
            Renderer renderer = MakeRenderer("no slots");
            renderer.sharedMaterials = new Material[0];
            Expect.True(renderer.sharedMaterials.Length == 0, "no slots");
            Expect.True(renderer.sharedMaterial == null, "no shared material without slots");
            Expect.True(renderer.materials.Length == 0, "no instances without slots");
            Material instance = renderer.material;
            Expect.True(instance != null, "an instance");
            Expect.True(renderer.sharedMaterials.Length == 1, "one slot now");
            Expect.True(renderer.sharedMaterial == instance, "holding the instance");
        }

        public static void MaterialInstantiatesTheSharedOneOnce()
        {
            Renderer renderer = MakeRenderer("instance");
            Material shared = MakeMaterial("Shiny");
            renderer.sharedMaterial = shared;
            Expect.True(renderer.sharedMaterial == shared, "shared material set");
            Material instance = renderer.material;
            Expect.True(instance != shared, "a copy");
            Expect.True(instance.name == "Shiny (Instance)", "named after the shared one: " + instance.name);
            Expect.True(instance.shader == shared.shader, "on the same shader");
            Expect.True(renderer.sharedMaterial == instance, "the copy replaced slot 0");
            Expect.True(renderer.material == instance, "and is handed out again");

            Renderer other = MakeRenderer("other");
            other.sharedMaterial = shared;
            Expect.True(other.material != instance, "each renderer has its own copy");
        }

        public static void SettersStoreWithoutInstantiating()
        {
            Renderer renderer = MakeRenderer("setters");
            Material first = MakeMaterial("First");
            Material second = MakeMaterial("Second");
            renderer.sharedMaterials = new Material[0];
            renderer.sharedMaterial = first;
            Expect.True(renderer.sharedMaterials.Length == 1 && renderer.sharedMaterial == first, "grown to one slot");
            renderer.material = second;
            Expect.True(renderer.sharedMaterial == second, "set_material stores the material itself");
            renderer.material = null;
            Expect.True(renderer.sharedMaterial == null && renderer.sharedMaterials.Length == 1, "null empties slot 0");
        }

        public static void MaterialArraysResizeAndInstantiateEverySlot()
        {
            Renderer renderer = MakeRenderer("arrays");
            Material a = MakeMaterial("A");
            Material b = MakeMaterial("B");
            Material gone = MakeMaterial("Gone");
            TorvuEngine.Object.DestroyImmediate(gone);
            renderer.sharedMaterials = new Material[] {a, null, b, gone};
            Material[] shared = renderer.sharedMaterials;
            Expect.True(shared.Length == 4, "four slots");
            Expect.True(shared[0] == a && shared[1] == null && shared[2] == b && shared[3] == null,
                        "in order; null and destroyed materials read as none");

            Material[] instances = renderer.materials;
            Expect.True(instances.Length == 4, "one instance per slot");
            Expect.True(instances[0].name == "A (Instance)" && instances[2].name == "B (Instance)", "named after each");
            Expect.True(instances[1] != null && instances[3] != null, "empty slots get the default's instance");
            Material[] again = renderer.materials;
            for (int i = 0; i < 4; i++)
            {
                Expect.True(again[i] == instances[i], "reading materials twice gives the same instances, slot " + i);
                Expect.True(renderer.sharedMaterials[i] == instances[i], "stored in slot " + i);
            }

            renderer.materials = new Material[] {b};
            Expect.True(renderer.sharedMaterials.Length == 1 && renderer.sharedMaterial == b, "set_materials stores as is");
            Expect.NullReference(delegate { renderer.materials = null; }, "materials = null");
            Expect.NullReference(delegate { renderer.sharedMaterials = null; }, "sharedMaterials = null");
            Expect.True(renderer.sharedMaterial == b, "left as it was");
        }

        public static void SwitchesReadBack()
        {
            Renderer renderer = MakeRenderer("switches");
            Expect.True(renderer.enabled, "enabled by default");
            renderer.enabled = false;
            Expect.True(!renderer.enabled, "disabled");
            renderer.castShadows = false;
            renderer.receiveShadows = false;
            Expect.True(!renderer.castShadows && !renderer.receiveShadows, "shadows off");
            renderer.castShadows = true;
            Expect.True(renderer.castShadows && !renderer.receiveShadows, "cast on");
            Expect.True(renderer.lightmapIndex == -1, "no lightmap");
            renderer.lightmapIndex = 3;
            Expect.True(renderer.lightmapIndex == 3, "lightmap 3");
            renderer.lightmapIndex = 255;
            Expect.True(renderer.lightmapIndex == -1, "out of range is stored as none");
            Vector4 tiling = renderer.lightmapTilingOffset;
            Expect.True(tiling.x == 1 && tiling.y == 1 && tiling.z == 0 && tiling.w == 0, "identity tiling");
            tiling.x = 2;
            tiling.w = 0.5F;
            renderer.lightmapTilingOffset = tiling;
            Expect.True(renderer.lightmapTilingOffset.Equals(tiling), "tiling and offset");
            Expect.True(!renderer.isVisible, "no camera has seen it");
        }

        public static void BoundsAreTheWorldBoxOfTheMesh()
        {
            GameObject go = new GameObject("bounded");
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {new Vector3(-1, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 2, 0), new Vector3(0, 0, 4)};
            mesh.triangles = new int[] {0, 1, 2, 0, 2, 3};
            MeshFilter filter = (MeshFilter)go.AddComponent("MeshFilter");
            filter.sharedMesh = mesh;
            Renderer renderer = (Renderer)go.AddComponent("MeshRenderer");
            go.transform.position = new Vector3(10, 0, 0);
            go.transform.localScale = new Vector3(2, 2, 2);
            Bounds bounds = renderer.bounds;
            Expect.Near(10, bounds.center.x, "centre x");
            Expect.Near(2, bounds.center.y, "centre y");
            Expect.Near(4, bounds.center.z, "centre z");
            Expect.Near(2, bounds.extents.x, "extents x");
            Expect.Near(2, bounds.extents.y, "extents y");
            Expect.Near(4, bounds.extents.z, "extents z");
        }

        public static void DestroyedRendererRaises()
        {
            Renderer renderer = MakeRenderer("destroyed");
            TorvuEngine.Object.DestroyImmediate(renderer);
            Expect.NullReference(delegate { Material m = renderer.sharedMaterial; }, "sharedMaterial");
            Expect.NullReference(delegate { Material m = renderer.material; }, "material");
            Expect.NullReference(delegate { renderer.sharedMaterials = new Material[0]; }, "sharedMaterials");
            Expect.NullReference(delegate { Bounds b = renderer.bounds; }, "bounds");
            Expect.NullReference(delegate { renderer.Render(0); }, "Render");
            Expect.NullReference(delegate { renderer.enabled = true; }, "enabled");
        }
    }
}
