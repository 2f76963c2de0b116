using System;
using TorvuEngine;

namespace TorvuTests
{
    public class MeshCheckFailed : Exception
    {
        public MeshCheckFailed(string message)
            : base(message)
        {
        }
    }

    static class Check
    {
        public static Vector4 V4(float x, float y, float z, float w)
        {
            Vector4 v;
            v.x = x;
            v.y = y;
            v.z = z;
            v.w = w;
            return v;
        }

        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new MeshCheckFailed(what);
        }

        public static void Equal(int expected, int actual, string what)
        {
            if (expected != actual)
                throw new MeshCheckFailed(what + ": expected " + expected + ", got " + actual);
        }

        public static void Near(float expected, float actual, string what)
        {
            if (!(Math.Abs(expected - actual) <= 1e-5F))
                throw new MeshCheckFailed(what + ": expected " + expected.ToString("R") + ", got " + actual.ToString("R"));
        }

        public static void Same(Vector3 expected, Vector3 actual, string what)
        {
            Near(expected.x, actual.x, what + ".x");
            Near(expected.y, actual.y, what + ".y");
            Near(expected.z, actual.z, what + ".z");
        }

        public static void SameInts(int[] expected, int[] actual, string what)
        {
            Equal(expected.Length, actual.Length, what + " length");
            for (int i = 0; i < expected.Length; i++)
                Equal(expected[i], actual[i], what + " [" + i + "]");
        }

        public static void RaisesNullReference(Action action, string what)
        {
            try
            {
                action();
            }
            catch (NullReferenceException)
            {
                return;
            }
            throw new MeshCheckFailed(what + ": no NullReferenceException");
        }
    }

    // Run one by one from Tests/Export/MeshBindingsTests.cpp, which also
    // checks the lines each test logs.
    public static class MeshTests
    {
        static Vector3[] QuadVertices()
        {
            return new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
        }

        public static void NewMeshHasNoVerticesAndEmptyChannels()
        {
            Mesh mesh = new Mesh();
            Check.Equal(0, mesh.vertexCount, "vertexCount");
            Check.Equal(0, mesh.vertices.Length, "vertices");
            Check.Equal(0, mesh.normals.Length, "normals");
            Check.Equal(0, mesh.tangents.Length, "tangents");
            Check.Equal(0, mesh.uv.Length, "uv");
            Check.Equal(0, mesh.uv2.Length, "uv2");
            Check.Equal(0, mesh.colors.Length, "colors");
            Check.Equal(0, mesh.boneWeights.Length, "boneWeights");
            Check.Equal(0, mesh.bindposes.Length, "bindposes");
            Check.Equal(0, mesh.triangles.Length, "triangles");
            Check.Equal(1, mesh.subMeshCount, "subMeshCount");
        }

        public static void ChannelsReadBackAsTheyWereSet()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = QuadVertices();
            mesh.triangles = new int[] { 0, 1, 2, 2, 1, 3 };
            mesh.uv = new Vector2[] { new Vector2(0, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 1) };
            mesh.uv2 = new Vector2[] { new Vector2(0.5F, 0), new Vector2(1, 0), new Vector2(0, 1), new Vector2(1, 0.25F) };
            mesh.normals = new Vector3[] { new Vector3(0, 0, 1), new Vector3(0, 0, 1), new Vector3(0, 1, 0), new Vector3(0, 0, 1) };
            mesh.tangents = new Vector4[] { Check.V4(1, 0, 0, -1), Check.V4(1, 0, 0, 1), Check.V4(0, 0, 1, 1), Check.V4(1, 0, 0, 1) };
            mesh.colors = new Color[] { new Color(1, 0, 0, 1), new Color(0, 1, 0, 1), new Color(0, 0, 1, 0.5F), new Color(1, 1, 1, 1) };
            BoneWeight[] weights = new BoneWeight[4];
            weights[3].weight0 = 0.75F;
            weights[3].weight1 = 0.25F;
            weights[3].boneIndex1 = 1;
            mesh.boneWeights = weights;
            mesh.bindposes = new Matrix4x4[] { Matrix4x4.unitMatrix, Matrix4x4.unitMatrix };

            Check.Equal(4, mesh.vertexCount, "vertexCount");
            Check.Same(new Vector3(1, 1, 0), mesh.vertices[3], "vertex 3");
            Check.SameInts(new int[] { 0, 1, 2, 2, 1, 3 }, mesh.triangles, "triangles");
            Check.Near(0.25F, mesh.uv2[3].y, "uv2[3]");
            Check.Near(1, mesh.uv[1].x, "uv[1]");
            Check.Same(new Vector3(0, 1, 0), mesh.normals[2], "normal 2");
            Check.Near(-1, mesh.tangents[0].w, "handedness 0");
            Check.Near(1, mesh.tangents[2].z, "tangent 2");
            Check.Near(128 / 255.0F, mesh.colors[2].a, "alpha 2 in 8 bits");
            Check.Near(1, mesh.colors[0].r, "red");
            Check.Near(0.25F, mesh.boneWeights[3].weight1, "weight");
            Check.Equal(1, mesh.boneWeights[3].boneIndex1, "bone index");
            Check.Equal(2, mesh.bindposes.Length, "bind poses");
            Check.Same(new Vector3(0.5F, 0.5F, 0), mesh.bounds.center, "bounds from the first vertices");

            mesh.RecalculateNormals();
            Check.Same(new Vector3(0, 0, 1), mesh.normals[0], "recalculated normal");
            Bounds box;
            box.center = new Vector3(0, 0, 0);
            box.extents = new Vector3(1, 1, 1);
            mesh.bounds = box;
            Check.Same(new Vector3(1, 1, 1), mesh.bounds.extents, "bounds set");
            mesh.Clear();
            Check.Equal(0, mesh.vertexCount, "after Clear");
        }

        public static void NullArraysRaiseOrEmpty()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = QuadVertices();
            Check.RaisesNullReference(delegate { mesh.vertices = null; }, "vertices");
            Check.RaisesNullReference(delegate { mesh.tangents = null; }, "tangents");
            mesh.uv = new Vector2[4];
            mesh.uv = null;
            Check.Equal(0, mesh.uv.Length, "a null uv array empties the channel");
        }

        public static void WrongSizesAreLoggedAndChangeNothing()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = QuadVertices();
            mesh.uv = new Vector2[3];
            Check.Equal(0, mesh.uv.Length, "uv");
            mesh.vertices = new Vector3[65001];
            Check.Equal(4, mesh.vertexCount, "vertexCount");
            mesh.triangles = new int[] { 0, 1, 4 };
            Check.Equal(0, mesh.triangles.Length, "triangles");
        }

        public static void SubmeshesAndStrips()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = QuadVertices();
            mesh.subMeshCount = 2;
            mesh.SetTriangles(new int[] { 0, 1, 2 }, 0);
            mesh.SetTriangleStrip(new int[] { 0, 1, 2, 3 }, 1);
            Check.Equal(2, mesh.subMeshCount, "subMeshCount");
            Check.SameInts(new int[] { 0, 1, 2, 2, 1, 3 }, mesh.GetTriangles(1), "strip as triangles");
            Check.SameInts(new int[] { 0, 1, 2, 3 }, mesh.GetTriangleStrip(1), "strip");
            Check.Equal(0, mesh.GetTriangleStrip(0).Length, "a list has no strip");
            Check.SameInts(new int[] { 0, 1, 2, 0, 1, 2, 2, 1, 3 }, mesh.triangles, "all submeshes");
            mesh.triangles = new int[] { 3, 2, 1 };
            Check.Equal(1, mesh.subMeshCount, "triangles makes one submesh");
        }

        public static void OptimizeMakesAStrip()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = QuadVertices();
            mesh.triangles = new int[] { 0, 1, 2, 1, 3, 2 };
            mesh.Optimize();
            Check.SameInts(new int[] { 3, 2, 1, 0 }, mesh.GetTriangleStrip(0), "strip");
        }

        public static void FilterMeshIsItsOwnCopy()
        {
            GameObject go = new GameObject("Holder");
            MeshFilter filter = (MeshFilter)go.AddComponent("MeshFilter");
            Check.True(filter.sharedMesh == null, "no mesh at first");
            Mesh mesh = new Mesh();
            mesh.name = "Quad";
            mesh.vertices = QuadVertices();
            filter.sharedMesh = mesh;
            Check.True(filter.sharedMesh == mesh, "shared mesh");
            Mesh own = filter.mesh;
            Check.True(own != mesh, "a copy");
            Check.True(own.name == "Quad Instance", "named " + own.name);
            Check.Equal(4, own.vertexCount, "copied vertices");
            Check.True(filter.mesh == own, "made once");
            Check.True(filter.sharedMesh == own, "the filter now holds the copy");
            filter.mesh = null;
            Check.True(filter.sharedMesh == null, "cleared");
            TorvuEngine.Object.DestroyImmediate(go);
            TorvuEngine.Object.DestroyImmediate(own);
            TorvuEngine.Object.DestroyImmediate(mesh);
        }

        public static void CreatePrimitiveOfAnotherNumberIsNull()
        {
            Check.True(GameObject.CreatePrimitive((PrimitiveType)5) == null, "no object");
        }

        public static void DestroyedMeshRaisesNullReference()
        {
            Mesh mesh = new Mesh();
            TorvuEngine.Object.DestroyImmediate(mesh);
            Check.RaisesNullReference(delegate { int count = mesh.vertexCount; }, "vertexCount");
        }
    }
}
