using TorvuEngine;

// Draws one built-in sphere, then, on its fourth frame, swaps in a mesh that a
// script built from the sphere's channels in the order that the object's name
// gives. The frames before and after the swap must look the same.
public class MeshChannelProbe : MonoBehaviour
{
    MeshFilter filter;
    Mesh original;
    Mesh copy;
    int frame;

    void Start()
    {
        GameObject sphere = GameObject.CreatePrimitive(PrimitiveType.Sphere);
        sphere.transform.position = new Vector3(0, 0, 3);
        string shader = name == "uv" ? "VertexLit" : (name == "colors" ? "Particles/Alpha Blended" : "Diffuse");
        Material material = new Material(Shader.Find(shader));
        if (name == "uv")
        {
            // A checker that shows where every coordinate lands.
            Texture2D checker = new Texture2D(8, 8, TextureFormat.RGB24, false);
            for (int y = 0; y < 8; y++)
                for (int x = 0; x < 8; x++)
                    checker.SetPixel(x, y, (x + y) % 2 == 0 ? new Color(1, 0.2f, 0.1f, 1) : new Color(0.1f, 0.3f, 1, 1));
            checker.filterMode = FilterMode.Point;
            checker.Apply();
            material.mainTexture = checker;
        }
        sphere.renderer.material = material;
        filter = (MeshFilter)sphere.GetComponent(typeof(MeshFilter));
        original = filter.sharedMesh;
    }

    void Update()
    {
        frame++;
        if (frame == 4)
            Swap();
        else if (frame == 6 && name == "normals set again after a draw")
            copy.normals = original.normals;
    }

    void Swap()
    {
        copy = new Mesh();
        copy.vertices = original.vertices;
        if (name == "vertices, normals, triangles")
        {
            copy.normals = original.normals;
            copy.triangles = original.triangles;
        }
        else if (name == "vertices, triangles, normals")
        {
            copy.triangles = original.triangles;
            copy.normals = original.normals;
        }
        else if (name == "normals set again after a draw")
        {
            // Drawn first with every normal turned away from the light.
            Vector3[] away = original.normals;
            for (int i = 0; i < away.Length; i++)
                away[i] = new Vector3(-away[i].x, -away[i].y, -away[i].z);
            copy.normals = away;
            copy.triangles = original.triangles;
        }
        else if (name == "uv")
        {
            copy.triangles = original.triangles;
            copy.uv = original.uv;
            copy.normals = original.normals;
        }
        else if (name == "colors")
        {
            copy.triangles = original.triangles;
            copy.normals = original.normals;
            Color[] red = new Color[original.vertexCount];
            for (int i = 0; i < red.Length; i++)
                red[i] = new Color(1, 0, 0, 1);
            copy.colors = red;
        }
        copy.RecalculateBounds();
        filter.mesh = copy;
    }
}
