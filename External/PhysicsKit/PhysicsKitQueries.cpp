// Ray casts and overlap tests against a scene.
//
// Candidates come from the world's broadphase: its boxes (kept current by
// every pose change) hold each actor's solid shapes and each trigger
// object. When the query or the world reaches coordinates a float ray
// through the broadphase would not carry (beyond kHugeCoordinate), every
// collision object is a candidate instead. Each candidate shape is then
// tested exactly: rays by the shape's own raycast (so a scene's hit and a
// shape's hit agree), overlaps in double: boxes, spheres and capsules in
// closed form, convex meshes against their hull's faces, triangle meshes
// against the triangles their tree finds near the query.

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Bullet user index that marks a trigger's collision object. AppendShapesOf skips a rigid body
// that carries it and takes other objects only if they do.
const int kTriggerObjectIndex = 1;
// Past this a float ray or box through the broadphase loses the geometry.
const double kHugeCoordinate = 1e15;
// Results an overlap query hands to its callback at a time.
const NxU32 kOverlapBatch = 64;

// ---------------------------------------------------------------------------
// Double-precision geometry

struct D3
{
    double x, y, z;

    D3()
        : x(0.0)
        , y(0.0)
        , z(0.0)
    {
    }
    D3(double x_, double y_, double z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }
    // Explicit, so that widening from the kit's floats to double is visible at each call.
    explicit D3(const NxVec3& v)
        : x(v.x)
        , y(v.y)
        , z(v.z)
    {
    }
    explicit D3(const btVector3& v)
        : x(v.x())
        , y(v.y())
        , z(v.z())
    {
    }
    D3 operator+(const D3& o) const { return D3(x + o.x, y + o.y, z + o.z); }
    D3 operator-(const D3& o) const { return D3(x - o.x, y - o.y, z - o.z); }
    D3 operator*(double s) const { return D3(x * s, y * s, z * s); }
    // Lets loops walk the axes by number; an index other than 0 or 1 gives z, so callers keep to
    // 0..2.
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
};

double Dot(const D3& a, const D3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

D3 Cross(const D3& a, const D3& b)
{
    return D3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

double LengthSquared(const D3& a)
{
    return Dot(a, a);
}

double Clamp01(double value)
{
    return value < 0.0 ? 0.0 : (value > 1.0 ? 1.0 : value);
}

// Rounds each part to float, so a point far from the origin loses its finer digits here.
NxVec3 ToNx(const D3& v)
{
    return NxVec3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

btVector3 ToBt(const D3& v)
{
    return btVector3(static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z));
}

// A shape's world pose, applied and undone in double.
struct Frame
{
    NxMat34 pose;

    explicit Frame(const NxMat34& p)
        : pose(p)
    {
    }
    // Undoes the pose by subtracting the translation and then multiplying by the transposed
    // matrix, which is the inverse as long as M is a pure rotation. With a quarter turn about z
    // and t = (10, 0, 0), the world point (10, 2, 0) gives d = (0, 2, 0) and the local point (2,
    // 0, 0).
    D3 ToLocal(const D3& world) const
    {
        const D3 d = world - D3(pose.t);
        const NxMat33& m = pose.M;
        return D3(m.m[0][0] * d.x + m.m[1][0] * d.y + m.m[2][0] * d.z,
                  m.m[0][1] * d.x + m.m[1][1] * d.y + m.m[2][1] * d.z,
                  m.m[0][2] * d.x + m.m[1][2] * d.y + m.m[2][2] * d.z);
    }
};

double PointSegmentDistanceSquared(const D3& p, const D3& a, const D3& b)
{
    const D3 ab = b - a;
    const double length = LengthSquared(ab);
    // Projects p onto the line and clamps to the ends. A segment of no length takes t = 0, which
    // avoids the division and measures to a. For a = (0, 0, 0), b = (4, 0, 0), p = (6, 3, 0), t is
    // 24 / 16 = 1.5, clamped to 1, and the result is 4 + 9 = 13.
    const double t = length > 0.0 ? Clamp01(Dot(p - a, ab) / length) : 0.0;
    return LengthSquared(p - (a + ab * t));
}

// The closest points of two segments (after Ericson, Real-Time Collision
// Detection 5.1.9).
double SegmentSegmentDistanceSquared(const D3& p1, const D3& q1, const D3& p2, const D3& q2)
{
    const D3 d1 = q1 - p1;
    const D3 d2 = q2 - p2;
    const D3 r = p1 - p2;
    const double a = LengthSquared(d1);
    const double e = LengthSquared(d2);
    const double f = Dot(d2, r);
    double s = 0.0;
    double t = 0.0;
    // Segments of no length are split off first because a and e are divisors below. They do occur:
    // a sphere query passes the same point twice.
    if (a <= 0.0 && e <= 0.0)
    {
        return LengthSquared(r);
    }
    if (a <= 0.0)
    {
        t = Clamp01(f / e);
    }
    else
    {
        const double c = Dot(d1, r);
        if (e <= 0.0)
        {
            s = Clamp01(-c / a);
        }
        else
        {
            const double b = Dot(d1, d2);
            const double denominator = a * e - b * b;
            // The denominator is zero for parallel segments, where many pairs are equally near; s
            // = 0 is as good a start as another, and t and the clamping below settle the rest.
            s = denominator > 0.0 ? Clamp01((b * f - c * e) / denominator) : 0.0;
            t = (b * s + f) / e;
            // When t falls outside the second segment it is pinned to that end, and s has to be
            // worked out again for the pinned point. For (0,0,0)-(2,0,0) against (3,1,0)-(3,5,0),
            // s is 1.5 clamped to 1 and t is -4 / 16 = -0.25, so t becomes 0, s = 6 / 4 clamps to
            // 1, and the squared distance is 2.
            if (t < 0.0)
            {
                t = 0.0;
                s = Clamp01(-c / a);
            }
            else if (t > 1.0)
            {
                t = 1.0;
                s = Clamp01((b - c) / a);
            }
        }
    }
    return LengthSquared((p1 + d1 * s) - (p2 + d2 * t));
}

// The closest point of a triangle to p (Ericson 5.1.5).
D3 ClosestPointOnTriangle(const D3& p, const D3& a, const D3& b, const D3& c)
{
    // Works out which corner, edge or face region p lies in from six dot products. The corner and
    // edge regions return early, so the code at the end handles points that project inside the
    // triangle.
    const D3 ab = b - a;
    const D3 ac = c - a;
    const D3 ap = p - a;
    const double d1 = Dot(ab, ap);
    const double d2 = Dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
    {
        return a;
    }
    const D3 bp = p - b;
    const double d3 = Dot(ab, bp);
    const double d4 = Dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
    {
        return b;
    }
    // vc is the unscaled barycentric weight of c; at or below zero, p projects on or beyond edge
    // ab. With a = (0, 0, 0), b = (4, 0, 0), c = (0, 4, 0), p = (1, -2, 0): d1 = 4, d3 = -12, vc =
    // -128, and the point is a + ab * (4 / 16) = (1, 0, 0).
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
    {
        return a + ab * (d1 / (d1 - d3));
    }
    const D3 cp = p - c;
    const double d5 = Dot(ab, cp);
    const double d6 = Dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
    {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
    {
        return a + ac * (d2 / (d2 - d6));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
    {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    // The three weights add up to the squared length of ab x ac, so dividing by the sum turns them
    // into barycentric coordinates.
    const double sum = va + vb + vc;
    if (!(sum > 0.0))
    {
        // A degenerate triangle that slipped through: its nearest corner.
        const double da = LengthSquared(p - a);
        const double db = LengthSquared(p - b);
        const double dc = LengthSquared(p - c);
        return da <= db && da <= dc ? a : (db <= dc ? b : c);
    }
    const double v = vb / sum;
    const double w = vc / sum;
    return a + ab * v + ac * w;
}

// Where the line p + t d crosses the triangle: t and the barycentric u, v
// (point = (1 - u - v) a + u b + v c). False when the line runs along the
// triangle's plane.
bool LineTriangle(const D3& p, const D3& d, const D3& a, const D3& b, const D3& c, double& t, double& u, double& v)
{
    const D3 e1 = b - a;
    const D3 e2 = c - a;
    const D3 h = Cross(d, e2);
    const double det = Dot(e1, h);
    // The determinant grows with the lengths of both edges and of d, so it is compared with their
    // product. That makes the parallel test one of angle, the same for tiny and huge triangles. A
    // direction of zero length makes both sides zero and is refused.
    const double scale = std::sqrt(LengthSquared(e1) * LengthSquared(e2) * LengthSquared(d));
    if (!(std::fabs(det) > 1e-12 * scale))
    {
        return false;
    }
    const D3 s = p - a;
    const D3 q = Cross(s, e1);
    // The determinant keeps its sign, so crossings from either side of the triangle are found. For
    // the triangle (0,0,0), (1,0,0), (0,1,0) with p = (0.25, 0.25, 1) and d = (0, 0, -2), det is
    // 2, u and v are 0.25 and t is 0.5. No range is checked here; the caller decides what counts
    // as a hit.
    u = Dot(s, h) / det;
    v = Dot(d, q) / det;
    t = Dot(e2, q) / det;
    return true;
}

// Gives zero when the segment pierces the triangle. Otherwise the nearest pair includes an end of
// the segment or an edge of the triangle, so those are tried in turn. A segment lying in the
// triangle's plane fails LineTriangle and is still caught by these tests.
double SegmentTriangleDistanceSquared(const D3& a, const D3& b, const D3 tri[3])
{
    double t = 0.0;
    double u = 0.0;
    double v = 0.0;
    // The direction passed is b - a, not a unit vector, so t from 0 to 1 covers exactly the
    // segment.
    if (LineTriangle(a, b - a, tri[0], tri[1], tri[2], t, u, v) && t >= 0.0 && t <= 1.0 && u >= 0.0 && v >= 0.0 &&
        u + v <= 1.0)
    {
        return 0.0;
    }
    double best = std::min(LengthSquared(a - ClosestPointOnTriangle(a, tri[0], tri[1], tri[2])),
                           LengthSquared(b - ClosestPointOnTriangle(b, tri[0], tri[1], tri[2])));
    for (int i = 0; i < 3; ++i)
    {
        best = std::min(best, SegmentSegmentDistanceSquared(a, b, tri[i], tri[(i + 1) % 3]));
    }
    return best;
}

// The segment a-b against the box of half extents h about the origin.
double SegmentBoxDistanceSquared(const D3& a, const D3& b, const D3& h)
{
    // Crossing the box: clip the segment by the three slabs.
    double enter = 0.0;
    // enter and leave bound the part of the segment, as fractions of its length, that lies inside
    // the slabs seen so far. Starting from the whole segment means that one entirely inside the
    // box also counts as touching.
    double leave = 1.0;
    const D3 d = b - a;
    for (int i = 0; i < 3 && enter <= leave; ++i)
    {
        // A segment parallel to this slab would divide by zero. It lies between the two planes
        // along its whole length or not at all; in the latter case leave = -1 makes the interval
        // empty and ends the loop.
        if (d[i] == 0.0)
        {
            if (std::fabs(a[i]) > h[i])
            {
                leave = -1.0;
            }
            continue;
        }
        double t0 = (-h[i] - a[i]) / d[i];
        double t1 = (h[i] - a[i]) / d[i];
        // A segment that runs towards the negative side meets the far plane first, so the two are
        // put in order.
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    // With half extents 1 and a segment from (-3, 0, 0) to (1, 0, 0), the x slab gives 2 / 4 = 0.5
    // and 4 / 4 = 1, the other two leave that alone, and the result is zero.
    if (enter <= leave)
    {
        return 0.0;
    }
    // Apart: the nearest pair has an end of the segment or an edge of the box.
    double best = HUGE_VAL;
    const D3 ends[2] = {a, b};
    for (const D3& p : ends)
    {
        D3 nearest;
        for (int i = 0; i < 3; ++i)
        {
            // Clamping each coordinate gives the point of the solid box nearest to this end.
            nearest[i] = std::max(-h[i], std::min(h[i], p[i]));
        }
        best = std::min(best, LengthSquared(p - nearest));
    }
    // Covers the twelve edges: four run along each axis, one for each sign pair of the other two
    // coordinates. For axis 0 and corner 1 the edge has y = +h, z = -h and runs from x = -h to x =
    // +h.
    for (int axis = 0; axis < 3; ++axis)
    {
        const int u = (axis + 1) % 3;
        const int w = (axis + 2) % 3;
        for (int corner = 0; corner < 4; ++corner)
        {
            D3 p;
            p[u] = (corner & 1) != 0 ? h[u] : -h[u];
            p[w] = (corner & 2) != 0 ? h[w] : -h[w];
            D3 q = p;
            p[axis] = -h[axis];
            q[axis] = h[axis];
            best = std::min(best, SegmentSegmentDistanceSquared(a, b, p, q));
        }
    }
    return best;
}

// Adds up the squared amount by which p sticks out on each axis, so a point inside gives zero. For
// a box from 0 to 1 on each axis and p = (2, -1, 0.5) the sum is 1 + 1 + 0 = 2.
double PointBoxDistanceSquared(const D3& p, const D3& lo, const D3& hi)
{
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const double excess = p[i] < lo[i] ? lo[i] - p[i] : (p[i] > hi[i] ? p[i] - hi[i] : 0.0);
        sum += excess * excess;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Per shape

// Whether any triangle of a concave shape near the segment a-b (in the
// shape's frame) comes within r of it.
class SegmentNearTriangles : public btTriangleCallback
{
public:
    SegmentNearTriangles(const D3& a, const D3& b, double r)
        : m_A(a)
        , m_B(b)
        , m_RadiusSquared(r * r)
    {
    }
    virtual void processTriangle(btVector3* triangle, int /*partId*/, int /*triangleIndex*/) override
    {
        // Bullet's callback returns nothing and so cannot stop the walk through the tree; once a
        // triangle is near enough, the rest are passed over cheaply.
        if (m_Found)
        {
            return;
        }
        const D3 corners[3] = {D3(triangle[0]), D3(triangle[1]), D3(triangle[2])};
        m_Found = SegmentTriangleDistanceSquared(m_A, m_B, corners) <= m_RadiusSquared;
    }
    bool found() const { return m_Found; }

private:
    D3 m_A, m_B;
    // Squared once here, so that no square root is needed per triangle.
    double m_RadiusSquared;
    bool m_Found = false;
};

// A unit ray of finite parts, or false.
bool MakeUnitRay(const NxRay& ray, D3& origin, D3& dir)
{
    // NaN or infinite parts would spoil every comparison further on, so such a ray is turned down
    // before it reaches the broadphase.
    if (!ray.orig.isFinite() || !ray.dir.isFinite())
    {
        return false;
    }
    origin = D3(ray.orig);
    dir = D3(ray.dir);
    const double length = std::sqrt(LengthSquared(dir));
    if (!(length > 0.0))
    {
        return false;
    }
    // With a direction of length one, distances along the ray are world distances and can be
    // compared directly with the caller's maximum.
    dir = dir * (1.0 / length);
    return true;
}

// The shape's own world box in double, for the coarse overlap test; broadphase boxes may be larger
// than this one.
void WorldBounds(const NxShape& shape, D3& lo, D3& hi)
{
    NxBounds3 bounds;
    shape.getWorldBounds(bounds);
    lo = D3(bounds.min);
    hi = D3(bounds.max);
}

// Every shape type answers rays itself, so a scene's hit on a shape is the
// shape's own.
bool RaycastShape(const NxShape& shape, const D3& origin, const D3& dir, double maxDistance, NxRaycastHit& hit)
{
    // The shape takes a float ray, so origin, direction and maximum distance are rounded here
    // after the work in double.
    NxRay ray;
    ray.orig = ToNx(origin);
    ray.dir = ToNx(dir);
    return shape.raycast(ray, static_cast<float>(maxDistance), 0xFFFFFFFF, hit, false);
}

// The solid convex hull against the segment a-b (hull frame): apart from
// it by no more than r. The hull's faces are wound outwards.
bool SegmentNearHull(const NxConvexMesh& mesh, const D3& a, const D3& b, double r)
{
    // Testing one end is enough: if a is outside and b inside, the segment crosses a face, and
    // that face gives distance zero.
    bool inside = true;
    double best = HUGE_VAL;
    for (NxU32 i = 0; i < mesh.getNbTriangles(); ++i)
    {
        NxVec3 c[3];
        if (!mesh.getTriangle(i, c))
        {
            continue;
        }
        const D3 corners[3] = {D3(c[0]), D3(c[1]), D3(c[2])};
        const D3 normal = Cross(corners[1] - corners[0], corners[2] - corners[0]);
        // The normal points out of the hull, so a positive value puts a in front of this face and
        // therefore outside. Without the inside test, a small sphere at the centre of a big hull
        // would be far from each face and be missed.
        if (Dot(normal, a - corners[0]) > 0.0)
        {
            inside = false;
        }
        best = std::min(best, SegmentTriangleDistanceSquared(a, b, corners));
    }
    // A mesh without triangles leaves inside at true, so the count has to be checked as well.
    return mesh.getNbTriangles() > 0 && (inside || best <= r * r);
}

// Whether the capsule of segment a-b and radius r (world) overlaps the
// shape's geometry; a sphere is the segment of one point.
bool SegmentOverlapsShape(const NxShape& shape, const D3& a, const D3& b, double r)
{
    // The query is moved into the shape's frame, where each shape sits at the origin along its own
    // axes. The pose does not scale, so r holds there too.
    const Frame frame(shape.getGlobalPose());
    const D3 la = frame.ToLocal(a);
    const D3 lb = frame.ToLocal(b);
    switch (shape.getType())
    {
    case NX_SHAPE_BOX:
    {
        const NxVec3 h = static_cast<const NxBoxShape&>(shape).getDimensions();
        // The dimensions are used as half extents: a value of 1 means a box from -1 to 1.
        return SegmentBoxDistanceSquared(la, lb, D3(h)) <= r * r;
    }
    case NX_SHAPE_SPHERE:
    {
        // A sphere query grows to the sum of both radii: with r = 0.5 and a shape of radius 1, the
        // squared distance from its centre to the segment may be up to 2.25.
        const double reach = r + static_cast<const NxSphereShape&>(shape).getRadius();
        return PointSegmentDistanceSquared(D3(), la, lb) <= reach * reach;
    }
    case NX_SHAPE_CAPSULE:
    {
        const NxCapsuleShape& capsule = static_cast<const NxCapsuleShape&>(shape);
        // The capsule lies along local y, and its height is measured between the centres of its
        // two round ends, without the radii.
        const double half = 0.5 * capsule.getHeight();
        const double reach = r + capsule.getRadius();
        return SegmentSegmentDistanceSquared(la, lb, D3(0.0, -half, 0.0), D3(0.0, half, 0.0)) <= reach * reach;
    }
    case NX_SHAPE_CONVEX:
    {
        // The const is cast away because isConvexMesh is not a const method; the shape is only
        // read.
        const NxConvexShape* hull = const_cast<NxShape&>(shape).isConvexMesh();
        return hull != nullptr && SegmentNearHull(hull->getConvexMesh(), la, lb, r);
    }
    case NX_SHAPE_MESH:
    {
        // The triangles near the query, from the mesh's tree.
        const btCollisionShape* geometry = NxKit::bulletShape(shape);
        // The cast below to a concave shape is valid only if Bullet says the shape is one.
        if (geometry == nullptr || !geometry->isConcave())
        {
            return false;
        }
        D3 lo, hi;
        for (int i = 0; i < 3; ++i)
        {
            // The box round the segment is grown by r on each side, as a triangle within r of the
            // segment may lie wholly outside the segment's own box.
            lo[i] = std::min(la[i], lb[i]) - r;
            hi[i] = std::max(la[i], lb[i]) + r;
        }
        SegmentNearTriangles near(la, lb, r);
        static_cast<const btConcaveShape*>(geometry)->processAllTriangles(&near, ToBt(lo), ToBt(hi));
        return near.found();
    }
    default:
        // Wheels are rays along their suspension: nothing to overlap.
        return false;
    }
}

// ---------------------------------------------------------------------------
// Candidates

bool Selected(const NxShape& shape, NxShapesType shapesType, NxU32 groups)
{
    // An actor's shapes are static or dynamic according to the actor, and shapesType is a mask, so
    // a query can ask for both kinds at once.
    const NxU32 kind = shape.getActor().isDynamic() ? NX_DYNAMIC_SHAPES : NX_STATIC_SHAPES;
    if ((static_cast<NxU32>(shapesType) & kind) == 0)
    {
        return false;
    }
    const NxCollisionGroup group = shape.getGroup();
    // Shifting a 32-bit value by 32 or more is undefined, so the range is checked first. Each bit
    // stands for one group: groups = 5 selects groups 0 and 2.
    return group < 32 && ((groups >> group) & 1u) != 0;
}

// The kit shapes a collision object of the world carries: an actor's
// solid shapes, or one trigger shape.
void AppendShapesOf(const btCollisionObject* object, std::vector<const NxShape*>& shapes)
{
    if (object == nullptr)
    {
        return;
    }
    // The user pointer is read as an actor only for rigid bodies; a trigger's object leads to its
    // shape through its collision shape instead.
    if (btRigidBody::upcast(object) != nullptr)
    {
        const NxActor* actor = static_cast<const NxActor*>(object->getUserPointer());
        if (object->getUserIndex() == kTriggerObjectIndex || actor == nullptr)
        {
            return;
        }
        for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
        {
            const NxShape* shape = actor->getShapes()[i];
            // A shape with a trigger object of its own comes in through that object. Adding it
            // here as well would report it twice.
            if (NxKit::triggerObject(*shape) == nullptr)
            {
                shapes.push_back(shape);
            }
        }
        return;
    }
    if (object->getUserIndex() == kTriggerObjectIndex &&
        (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0 &&
        object->getCollisionShape() != nullptr)
    {
        const NxShape* shape = static_cast<const NxShape*>(object->getCollisionShape()->getUserPointer());
        // The link is checked in both directions, so a shape is taken only from the very object it
        // names as its trigger.
        if (shape != nullptr && NxKit::triggerObject(*shape) == object)
        {
            shapes.push_back(shape);
        }
    }
}

// Gathers objects and leaves the judging to the exact tests. Bullet's ray callback derives from
// its box callback, so this one class serves both rayTest and aabbTest.
class CollectObjects : public btBroadphaseRayCallback
{
public:
    explicit CollectObjects(std::vector<const btCollisionObject*>& objects)
        : m_Objects(objects)
    {
    }
    virtual bool process(const btBroadphaseProxy* proxy) override
    {
        m_Objects.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        // True asks the broadphase to go on to the next object.
        return true;
    }

private:
    // Held by reference, so the vector has to outlive the callback.
    std::vector<const btCollisionObject*>& m_Objects;
};

// NaN fails these comparisons as infinity does, so coordinates that are not finite also send the
// query down the path that takes every object.
bool Moderate(const D3& v)
{
    return std::fabs(v.x) <= kHugeCoordinate && std::fabs(v.y) <= kHugeCoordinate && std::fabs(v.z) <= kHugeCoordinate;
}

// The slow way round the broadphase: the cost grows with the number of objects in the world, but
// no coordinate has to fit a float box test.
void AllShapes(const btDiscreteDynamicsWorld& world, std::vector<const NxShape*>& shapes)
{
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        AppendShapesOf(objects[i], shapes);
    }
}

void ShapesFromObjects(const std::vector<const btCollisionObject*>& objects, std::vector<const NxShape*>& shapes)
{
    for (const btCollisionObject* object : objects)
    {
        AppendShapesOf(object, shapes);
    }
}

// The shapes whose broadphase boxes the ray crosses within maxDistance.
void RayCandidates(const btDiscreteDynamicsWorld& world, const D3& origin, const D3& dir, double maxDistance,
                   std::vector<const NxShape*>& shapes)
{
    btBroadphaseInterface* broadphase = const_cast<btDiscreteDynamicsWorld&>(world).getBroadphase();
    btVector3 worldMin, worldMax;
    broadphase->getBroadphaseAabb(worldMin, worldMax);
    // The world's own bounds count too, since one far-off object stretches them and, with them,
    // the length of the ray below.
    if (!Moderate(origin) || !Moderate(D3(worldMin)) || !Moderate(D3(worldMax)))
    {
        AllShapes(world, shapes);
        return;
    }
    // Nothing lies farther along the ray than the world's far corner.
    double reach = 0.0;
    for (int corner = 0; corner < 8; ++corner)
    {
        // The three bits of corner choose the minimum or maximum on each axis, which gives the
        // eight corners.
        const D3 p((corner & 1) != 0 ? worldMax.x() : worldMin.x(), (corner & 2) != 0 ? worldMax.y() : worldMin.y(),
                   (corner & 4) != 0 ? worldMax.z() : worldMin.z());
        reach = std::max(reach, std::sqrt(LengthSquared(p - origin)));
    }
    // Shortens a very long ray so that its end point stays in a range float can carry; the extra 1
    // is slack for rounding. From the centre of a world reaching from -10 to 10, reach is about
    // 17.32, so a maximum of 1e30 becomes about 18.32.
    const double length = std::min(maxDistance, reach + 1.0);
    std::vector<const btCollisionObject*> objects;
    CollectObjects collect(objects);
    for (int i = 0; i < 3; ++i)
    {
        // Bullet's tree reads the inverse direction, the signs and the largest distance from the
        // callback, so all three must be set before rayTest. A zero part gets a large finite
        // number in place of a division by zero. For dir = (0, -1, 0) the signs are 0, 1, 0.
        collect.m_rayDirectionInverse[i] =
            dir[i] == 0.0 ? static_cast<btScalar>(BT_LARGE_FLOAT) : static_cast<btScalar>(1.0 / dir[i]);
        collect.m_signs[i] = collect.m_rayDirectionInverse[i] < 0.0F ? 1u : 0u;
    }
    // In world units, because dir has length one.
    collect.m_lambda_max = static_cast<btScalar>(length);
    broadphase->rayTest(ToBt(origin), ToBt(origin + dir * length), collect);
    ShapesFromObjects(objects, shapes);
}

// The shapes whose broadphase boxes meet the box lo..hi.
void BoxCandidates(const btDiscreteDynamicsWorld& world, const D3& lo, const D3& hi,
                   std::vector<const NxShape*>& shapes)
{
    // Both corners are checked, so a huge radius leads here just as a far-off centre does.
    if (!Moderate(lo) || !Moderate(hi))
    {
        AllShapes(world, shapes);
        return;
    }
    std::vector<const btCollisionObject*> objects;
    CollectObjects collect(objects);
    const_cast<btDiscreteDynamicsWorld&>(world).getBroadphase()->aabbTest(ToBt(lo), ToBt(hi), collect);
    ShapesFromObjects(objects, shapes);
}

// Zero and infinity pass; RayCandidates cuts an infinite length down to the size of the world.
bool ValidDistance(float maxDistance)
{
    return maxDistance >= 0.0F; // false for NaN
}

// Candidates for a capsule (or a sphere: a == b) of radius r.
void CapsuleCandidates(const btDiscreteDynamicsWorld& world, const D3& a, const D3& b, double r,
                       std::vector<const NxShape*>& shapes)
{
    D3 lo, hi;
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = std::min(a[i], b[i]) - r;
        hi[i] = std::max(a[i], b[i]) + r;
    }
    BoxCandidates(world, lo, hi, shapes);
}
} // namespace

// ---------------------------------------------------------------------------
// Shape

bool NxShape::checkOverlapSphere(const NxSphere& worldSphere) const
{
    // Asks this one shape directly, without the broadphase and without regard to its group or to
    // whether its actor moves.
    if (!worldSphere.center.isFinite() || !NxIsSize(worldSphere.radius))
    {
        return false;
    }
    const D3 centre(worldSphere.center);
    return SegmentOverlapsShape(*this, centre, centre, worldSphere.radius);
}

// ---------------------------------------------------------------------------
// Scene

NxShape* NxScene::raycastClosestShape(const NxRay& worldRay, NxShapesType shapesType, NxRaycastHit& hit, NxU32 groups,
                                      float maxDist, NxU32 hintFlags) const
{
    (void)hintFlags; // every field is filled
    D3 origin, dir;
    // With no group bit set, Selected would refuse each shape, so the search is skipped.
    if (!MakeUnitRay(worldRay, origin, dir) || !ValidDistance(maxDist) || groups == 0)
    {
        return nullptr;
    }
    std::vector<const NxShape*> shapes;
    RayCandidates(*m_Bullet->world.get(), origin, dir, maxDist, shapes);
    NxRaycastHit best;
    bool found = false;
    for (const NxShape* shape : shapes)
    {
        NxRaycastHit candidate;
        // Only nearer hits than the best so far count.
        const double reach = found ? static_cast<double>(best.distance) : static_cast<double>(maxDist);
        // The cheap filter runs before the exact test. The reach shrinks as hits come in: after a
        // hit at 30, later shapes are cast against only up to 30. The strict comparison keeps the
        // earlier shape when two distances are equal.
        if (Selected(*shape, shapesType, groups) && RaycastShape(*shape, origin, dir, reach, candidate) &&
            (!found || candidate.distance < best.distance))
        {
            best = candidate;
            found = true;
        }
    }
    if (!found)
    {
        return nullptr;
    }
    // Written only on success, so the caller's hit is left as it was when nothing is struck.
    hit = best;
    return best.shape;
}

bool NxScene::raycastAnyShape(const NxRay& worldRay, NxShapesType shapesType, NxU32 groups, float maxDist) const
{
    D3 origin, dir;
    if (!MakeUnitRay(worldRay, origin, dir) || !ValidDistance(maxDist) || groups == 0)
    {
        return false;
    }
    std::vector<const NxShape*> shapes;
    RayCandidates(*m_Bullet->world.get(), origin, dir, maxDist, shapes);
    for (const NxShape* shape : shapes)
    {
        NxRaycastHit hit;
        // The first hit settles the answer, whichever shape gives it; it need not be the nearest.
        if (Selected(*shape, shapesType, groups) && RaycastShape(*shape, origin, dir, maxDist, hit))
        {
            return true;
        }
    }
    return false;
}

// Reports at most one hit per shape, in the order the candidates were gathered and not by
// distance; a caller who needs them sorted has to do it.
NxU32 NxScene::raycastAllShapes(const NxRay& worldRay, NxUserRaycastReport& report, NxShapesType shapesType,
                                NxU32 groups, float maxDist, NxU32 hintFlags) const
{
    (void)hintFlags; // every field is filled
    D3 origin, dir;
    if (!MakeUnitRay(worldRay, origin, dir) || !ValidDistance(maxDist) || groups == 0)
    {
        return 0;
    }
    std::vector<const NxShape*> shapes;
    RayCandidates(*m_Bullet->world.get(), origin, dir, maxDist, shapes);
    NxU32 count = 0;
    for (const NxShape* shape : shapes)
    {
        NxRaycastHit hit;
        if (Selected(*shape, shapesType, groups) && RaycastShape(*shape, origin, dir, maxDist, hit))
        {
            // Counted before the report is asked, so the hit on which it says stop is included in
            // the result.
            ++count;
            if (!report.onHit(hit))
            {
                break;
            }
        }
    }
    return count;
}

bool NxScene::checkOverlapSphere(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 activeGroups) const
{
    if (!worldSphere.center.isFinite() || !NxIsSize(worldSphere.radius) || activeGroups == 0)
    {
        return false;
    }
    const D3 centre(worldSphere.center);
    std::vector<const NxShape*> shapes;
    // The sphere goes through the capsule code as a segment whose two ends are the same point.
    CapsuleCandidates(*m_Bullet->world.get(), centre, centre, worldSphere.radius, shapes);
    for (const NxShape* shape : shapes)
    {
        if (Selected(*shape, shapesType, activeGroups) &&
            SegmentOverlapsShape(*shape, centre, centre, worldSphere.radius))
        {
            return true;
        }
    }
    return false;
}

// Works like the sphere test with two distinct ends; when p0 equals p1 it gives the sphere's
// answer.
bool NxScene::checkOverlapCapsule(const NxCapsule& worldCapsule, NxShapesType shapesType, NxU32 activeGroups) const
{
    if (!worldCapsule.p0.isFinite() || !worldCapsule.p1.isFinite() || !NxIsSize(worldCapsule.radius) ||
        activeGroups == 0)
    {
        return false;
    }
    const D3 a(worldCapsule.p0);
    const D3 b(worldCapsule.p1);
    std::vector<const NxShape*> shapes;
    CapsuleCandidates(*m_Bullet->world.get(), a, b, worldCapsule.radius, shapes);
    for (const NxShape* shape : shapes)
    {
        if (Selected(*shape, shapesType, activeGroups) && SegmentOverlapsShape(*shape, a, b, worldCapsule.radius))
        {
            return true;
        }
    }
    return false;
}

// Results can go to an array, to a callback, to both or to neither. The returned count covers
// every overlap found, so it can be larger than nbShapes.
NxU32 NxScene::overlapSphereShapes(const NxSphere& worldSphere, NxShapesType shapesType, NxU32 nbShapes,
                                   NxShape** shapes, NxUserEntityReport<NxShape*>* callback, NxU32 activeGroups,
                                   bool accurateCollision) const
{
    if (!worldSphere.center.isFinite() || !NxIsSize(worldSphere.radius) || activeGroups == 0)
    {
        return 0;
    }
    const D3 centre(worldSphere.center);
    const double radius = worldSphere.radius;
    std::vector<const NxShape*> candidates;
    CapsuleCandidates(*m_Bullet->world.get(), centre, centre, radius, candidates);
    NxU32 count = 0;
    NxShape* batch[kOverlapBatch];
    NxU32 batchSize = 0;
    for (const NxShape* shape : candidates)
    {
        if (!Selected(*shape, shapesType, activeGroups))
        {
            continue;
        }
        bool overlaps = false;
        if (accurateCollision)
        {
            overlaps = SegmentOverlapsShape(*shape, centre, centre, radius);
        }
        else
        {
            D3 lo, hi;
            WorldBounds(*shape, lo, hi);
            // The coarse answer compares the sphere with the shape's world box, so it may include
            // a shape whose geometry the sphere misses, such as near a corner of the box round a
            // ball.
            overlaps = PointBoxDistanceSquared(centre, lo, hi) <= radius * radius;
        }
        if (!overlaps)
        {
            continue;
        }
        NxShape* found = const_cast<NxShape*>(shape);
        // Entries past nbShapes are counted but not stored: with room for 2 and 5 overlaps, two
        // pointers are written and 5 is returned.
        if (shapes != nullptr && count < nbShapes)
        {
            shapes[count] = found;
        }
        ++count;
        if (callback != nullptr)
        {
            batch[batchSize++] = found;
            if (batchSize == kOverlapBatch)
            {
                // The batch is emptied before the answer is acted on, so its buffer can be filled
                // again from the start. On a stop, the count covers the shapes found so far.
                const bool goOn = callback->onEvent(batchSize, batch);
                batchSize = 0;
                if (!goOn)
                {
                    return count;
                }
            }
        }
    }
    // Hands over what is left of the last batch: 150 shapes arrive as 64, 64 and 22. After an
    // exact multiple of 64 nothing is left, so no empty call is made. The answer no longer matters
    // here.
    if (callback != nullptr && batchSize > 0)
    {
        callback->onEvent(batchSize, batch);
    }
    return count;
}
