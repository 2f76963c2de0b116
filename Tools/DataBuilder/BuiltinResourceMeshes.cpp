/*
 * Builds the built-in cube, sphere, capsule, cylinder and plane from formulas. A recipe chooses
 * the shape; its build function fills a Builder with vertices and 16-bit triangle indices, and
 * MakeBuiltinMesh hands the arrays to a new Mesh. Sphere and capsule share one profile function,
 * which like the cylinder's side goes through BuildRings. The build functions must keep the
 * winding that points raw normals outwards, and vertices at a hard edge are repeated so that each
 * side keeps its own normal.
 */
#include "Tools/DataBuilder/BuiltinResourceMeshes.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

namespace
{
// Every shape but the cube is listed twice, under two names and file IDs; both entries give the
// same geometry.
const BuiltinMeshRecipe kRecipes[] = {
    {10202, "Cube.mb", kBuiltinMeshCube},         {10206, "New-Cylinder.mb", kBuiltinMeshCylinder},
    {10207, "New-Sphere.mb", kBuiltinMeshSphere}, {10208, "New-Capsule.mb", kBuiltinMeshCapsule},
    {10209, "New-Plane.mb", kBuiltinMeshPlane},   {10200, "Sphere.mb", kBuiltinMeshSphere},
    {10203, "Cylinder.mb", kBuiltinMeshCylinder}, {10204, "Plane.mb", kBuiltinMeshPlane},
    {10205, "Capsule.mb", kBuiltinMeshCapsule},
};

const float kPi = 3.14159265358979f;

// Geometry gathered before it goes into the mesh. Each triangle's raw normal
// (the cross product of its first two edges) points out of the shape: that
// side is the one the renderers draw.
struct Builder
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<float> tangents; // x, y, z, handedness per vertex
    std::vector<std::uint16_t> triangles;

    // Adds to all four vertex arrays at once, so that they stay in step, and returns the new
    // vertex's index. 16 bits are ample: the largest shape, the sphere, has 17 rings of 25
    // vertices, 425 in all.
    std::uint16_t Add(const Vector3f& p, const Vector3f& n, const Vector2f& uv, const Vector3f& t)
    {
        positions.push_back(p);
        normals.push_back(n);
        uvs.push_back(uv);
        tangents.insert(tangents.end(), {t.x, t.y, t.z, 1.0f});
        return static_cast<std::uint16_t>(positions.size() - 1);
    }
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) { triangles.insert(triangles.end(), {a, b, c}); }
    // Corners in the order whose raw normal points out.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d)
    {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
};

// A unit cube centred on the origin, four vertices per face so that edges stay sharp.
void BuildCube(Builder& b)
{
    struct Face
    {
        Vector3f normal, right, up;
    };
    // In each row right x up equals the normal; with the corners going right and then up, this
    // makes the quad's raw normal point out. For the first face v0 is (-0.5, -0.5, 0.5).
    const Face faces[] = {
        {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, -1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, -1)},
    };
    for (const Face& f : faces)
    {
        const Vector3f c = f.normal * 0.5f;
        const Vector3f r = f.right * 0.5f;
        const Vector3f u = f.up * 0.5f;
        const std::uint16_t v0 = b.Add(c - r - u, f.normal, Vector2f(0, 0), f.right);
        const std::uint16_t v1 = b.Add(c + r - u, f.normal, Vector2f(1, 0), f.right);
        const std::uint16_t v2 = b.Add(c + r + u, f.normal, Vector2f(1, 1), f.right);
        const std::uint16_t v3 = b.Add(c - r + u, f.normal, Vector2f(0, 1), f.right);
        b.Quad(v0, v1, v2, v3);
    }
}

// Rings of vertices around the y axis, each ring at a height with a radius,
// joined into a band; the seam is duplicated for the texture coordinates.
void BuildRings(Builder& b, const std::vector<float>& heights, const std::vector<float>& radii,
                const std::vector<Vector2f>& normalYR, int segments)
{
    const std::uint16_t first = static_cast<std::uint16_t>(b.positions.size());
    const int rings = static_cast<int>(heights.size());
    for (int ring = 0; ring < rings; ring++)
    {
        const float v = rings > 1 ? static_cast<float>(ring) / (rings - 1) : 0.0f;
        for (int s = 0; s <= segments; s++)
        {
            const float angle = 2.0f * kPi * s / segments;
            const float ca = std::cos(angle), sa = std::sin(angle);
            const Vector3f p(radii[ring] * ca, heights[ring], radii[ring] * sa);
            // normalYR holds the normal's y part in x and its outward part in y; the angle turns
            // the latter around the axis.
            const Vector3f n = NormalizeSafe(Vector3f(normalYR[ring].y * ca, normalYR[ring].x, normalYR[ring].y * sa));
            b.Add(p, n, Vector2f(1.0f - static_cast<float>(s) / segments, v), Vector3f(-sa, 0, ca));
        }
    }
    // The doubled seam gives each ring one vertex more than it has segments: 25 for 24.
    const int stride = segments + 1;
    for (int ring = 0; ring + 1 < rings; ring++)
    {
        for (int s = 0; s < segments; s++)
        {
            const std::uint16_t a = static_cast<std::uint16_t>(first + ring * stride + s);
            // c lies one ring above a, which holds only if the heights are passed from bottom to
            // top; otherwise the triangles would face inwards.
            const std::uint16_t c = static_cast<std::uint16_t>(a + stride);
            // At a pole the ring is one point: only one triangle of the quad is real.
            if (radii[ring + 1] > 0.0f)
                b.Triangle(a, c, static_cast<std::uint16_t>(c + 1));
            if (radii[ring] > 0.0f)
                b.Triangle(a, static_cast<std::uint16_t>(c + 1), static_cast<std::uint16_t>(a + 1));
        }
    }
}

// A flat disc facing up or down at a height.
void BuildCap(Builder& b, float height, float radius, bool up, int segments)
{
    const Vector3f normal(0, up ? 1.0f : -1.0f, 0);
    const std::uint16_t centre = b.Add(Vector3f(0, height, 0), normal, Vector2f(0.5f, 0.5f), Vector3f(1, 0, 0));
    std::vector<std::uint16_t> rim;
    // The last rim vertex repeats the first, so rim[s + 1] below needs no wrap-around.
    for (int s = 0; s <= segments; s++)
    {
        const float angle = 2.0f * kPi * s / segments;
        const float ca = std::cos(angle), sa = std::sin(angle);
        rim.push_back(b.Add(Vector3f(radius * ca, height, radius * sa), normal,
                            Vector2f(0.5f + 0.5f * ca, 0.5f + 0.5f * sa), Vector3f(1, 0, 0)));
    }
    for (int s = 0; s < segments; s++)
    {
        // The angle runs from +x to +z, and in that order the raw normal points down, so the upper
        // cap swaps its rim vertices.
        if (up)
            b.Triangle(centre, rim[s + 1], rim[s]);
        else
            b.Triangle(centre, rim[s], rim[s + 1]);
    }
}

// Diameter 1 (sphere); the capsule and cylinder are 2 high with radius 0.5.
void BuildSphereLike(Builder& b, float halfStraight, int segments, int halfRings)
{
    std::vector<float> heights, radii;
    std::vector<Vector2f> normals; // (normal y, normal radial)
    // The lower half goes from the bottom pole (-90 degrees) to the equator, the next loop from
    // the equator to the top pole. For the capsule the two equator rings lie at -0.5 and 0.5, and
    // the band between them is the straight side.
    for (int i = 0; i <= halfRings; i++)
    {
        const float phi = -0.5f * kPi + 0.5f * kPi * i / halfRings;
        heights.push_back(-halfStraight + 0.5f * std::sin(phi));
        // The pole's radius is set to exactly 0, since BuildRings recognises a pole by it and a
        // computed cosine may miss zero by rounding.
        radii.push_back(i == 0 ? 0.0f : 0.5f * std::cos(phi));
        normals.push_back(Vector2f(std::sin(phi), std::cos(phi)));
    }
    for (int i = 0; i <= halfRings; i++)
    {
        const float phi = 0.5f * kPi * i / halfRings;
        if (i == 0 && halfStraight == 0.0f)
            continue; // the sphere's equator is there already
        heights.push_back(halfStraight + 0.5f * std::sin(phi));
        radii.push_back(i == halfRings ? 0.0f : 0.5f * std::cos(phi));
        normals.push_back(Vector2f(std::sin(phi), std::cos(phi)));
    }
    BuildRings(b, heights, radii, normals, segments);
}

void BuildCylinder(Builder& b, int segments)
{
    // The side's normals are purely radial; the caps bring their own rim vertices with vertical
    // normals, which keeps the edges sharp.
    BuildRings(b, {-1.0f, 1.0f}, {0.5f, 0.5f}, {Vector2f(0, 1), Vector2f(0, 1)}, segments);
    BuildCap(b, 1.0f, 0.5f, true, segments);
    BuildCap(b, -1.0f, 0.5f, false, segments);
}

// 10 x 10 units in the xz plane facing up, in 10 x 10 quads.
void BuildPlane(Builder& b)
{
    const int quads = 10;
    // Positions run from 5 down to -5 while the texture coordinates rise from 0 to 1, hence the
    // tangent along -x.
    for (int z = 0; z <= quads; z++)
        for (int x = 0; x <= quads; x++)
            b.Add(Vector3f(5.0f - x, 0, 5.0f - z), Vector3f(0, 1, 0),
                  Vector2f(static_cast<float>(x) / quads, static_cast<float>(z) / quads), Vector3f(-1, 0, 0));
    for (int z = 0; z < quads; z++)
    {
        for (int x = 0; x < quads; x++)
        {
            // Rows hold 11 vertices: for z = 1 and x = 2, a is 13 and c, one row on, is 24.
            const std::uint16_t a = static_cast<std::uint16_t>(z * (quads + 1) + x);
            const std::uint16_t c = static_cast<std::uint16_t>(a + quads + 1);
            b.Quad(a, c, static_cast<std::uint16_t>(c + 1), static_cast<std::uint16_t>(a + 1));
        }
    }
}
} // namespace

const BuiltinMeshRecipe* GetBuiltinMeshRecipes(size_t& count)
{
    count = sizeof(kRecipes) / sizeof(kRecipes[0]);
    return kRecipes;
}

Mesh* MakeBuiltinMesh(const BuiltinMeshRecipe& recipe)
{
    Builder b;
    switch (recipe.shape)
    {
    case kBuiltinMeshCube: BuildCube(b); break;
    case kBuiltinMeshSphere: BuildSphereLike(b, 0.0f, 24, 8); break;
    case kBuiltinMeshCapsule: BuildSphereLike(b, 0.5f, 24, 6); break;
    case kBuiltinMeshCylinder: BuildCylinder(b, 24); break;
    case kBuiltinMeshPlane: BuildPlane(b); break;
    }

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetName(recipe.name);
    const int count = static_cast<int>(b.positions.size());
    // The chain stops at the first setter that fails; the mesh is then destroyed, so the caller
    // gets a fully filled mesh or null.
    bool made = mesh->SetVertices(b.positions.data(), static_cast<unsigned>(count)) &&
                mesh->SetNormals(b.normals.data(), count) && mesh->SetTangents(b.tangents.data(), count) &&
                mesh->SetUV(b.uvs.data(), count) &&
                mesh->SetTriangles(b.triangles.data(), static_cast<unsigned>(b.triangles.size()), 0, false);
    if (!made)
    {
        DestroyObject(mesh);
        return nullptr;
    }
    mesh->RecalculateBounds();
    return mesh;
}
