// Cooking, cooked triangle and convex meshes, and their shapes.
//
// The cooked format (native byte order, all words 32 bits):
//   tag ("TMSH" triangle mesh, "CMSH" convex mesh), version, flags
//   (bit 0: flip the triangles), vertex count, triangle count,
//   the points (three floats each) and then the triangles (three indices
//   each), both in chunks of at most kChunkWords words, each chunk followed
//   by its check word, and an end tag.
// A stream says nothing of its own size: the reader grows its arrays chunk
// by chunk and checks each chunk before it reads the next, so a count that
// lies about the data costs at most one chunk.

#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <tuple>

namespace
{
// The two mesh tags differ so that ReadCooked can turn down a convex mesh given to
// createTriangleMesh, and the reverse.
const NxU32 kTriangleMeshTag = 0x48534D54; // "TMSH"
const NxU32 kConvexMeshTag = 0x48534D43;   // "CMSH"
const NxU32 kEndTag = 0x444E4554;          // "TEND"
// ReadCooked accepts exactly this value, so a change to the cooked layout needs a new number here.
const NxU32 kCookedVersion = 1;
// The one flag bit in use; ReadCooked refuses a header with any other bit set.
const NxU32 kCookedFlipFlag = 1;
// A multiple of three, so a chunk ends on a whole point or triangle: 1024 of them when full.
// Writer and reader must use the same size, as the stream does not record it.
const size_t kChunkWords = 3 * 1024;
// Indices must fit Bullet's ints, and byte counts a 32-bit stream.
const NxU32 kMaxVertices = 1U << 24;
// At this limit the triangles take 3 x 2^24 words, about 201 million bytes with their check words,
// which still fits the NxU32 size given to storeBuffer.
const NxU32 kMaxTriangles = 1U << 24;
// Bullet grows a convex hull by its margin; the hull is shrunk by as much
// (at most this, and at most a quarter of the way to its centre).
const float kConvexMargin = 0.04F;

// Set by NxInitCooking and cleared by NxCloseCooking; both cook functions refuse to run while it
// is false. It is a plain global with no locking.
bool gCookingInitialised = false;
// Borrowed from the caller, who must keep it alive until NxCloseCooking or until another
// NxInitCooking replaces it.
NxUserOutputStream* gCookingOutput = nullptr;

void CookingError(const char* message)
{
    // Null before NxInitCooking and after NxCloseCooking, which is just when the "not initialised"
    // message is raised, so that message goes through NxReportError.
    if (gCookingOutput != nullptr)
    {
        gCookingOutput->reportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
    }
    else
    {
        NxReportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
    }
}

// Creating a mesh does not need cooking to be initialised, so its errors go through NxReportError
// and not to the cooking stream.
void CreationError(const char* message)
{
    NxReportError(NXE_INVALID_PARAMETER, message, __FILE__, __LINE__);
}

// FNV-1a, never 0: a read past the end of a stream gives 0.
NxU32 CheckWord(const void* data, size_t bytes)
{
    const unsigned char* p = static_cast<const unsigned char*>(data);
    NxU32 hash = 2166136261U;
    for (size_t i = 0; i < bytes; ++i)
    {
        hash ^= p[i];
        hash *= 16777619U;
    }
    // A real hash of 0 is moved to 1. The reader applies the same function, so the two sides still
    // agree.
    return hash == 0 ? 1 : hash;
}

// Four-byte words (floats or indices) in checked chunks. The chunks and
// their check words go to the stream in one store: streams that grow by a
// fixed step per store would otherwise copy big meshes over and over.
template<class Word>
void WriteChunked(NxStream& stream, const std::vector<Word>& words)
{
    static_assert(sizeof(Word) == 4, "cooked words are four bytes");
    // Rounds up. For example 5000 words give (5000 + 3071) / 3072 = 2 chunks, and the buffer takes
    // (5000 + 2) x 4 = 20008 bytes.
    const size_t chunks = (words.size() + kChunkWords - 1) / kChunkWords;
    std::vector<unsigned char> out((words.size() + chunks) * 4);
    unsigned char* cursor = out.data();
    for (size_t first = 0; first < words.size(); first += kChunkWords)
    {
        const size_t count = std::min(kChunkWords, words.size() - first);
        const size_t bytes = count * sizeof(Word);
        std::memcpy(cursor, words.data() + first, bytes);
        cursor += bytes;
        const NxU32 check = CheckWord(words.data() + first, bytes);
        // Copied as bytes because the cursor points into a byte buffer; the word keeps the
        // machine's own byte order, like the data before it.
        std::memcpy(cursor, &check, sizeof(check));
        cursor += sizeof(check);
    }
    // No words means no chunks and no check words, so nothing is stored.
    if (!out.empty())
    {
        stream.storeBuffer(out.data(), static_cast<NxU32>(out.size()));
    }
}

// Reads back what WriteChunked stored. The total comes from the header, so it is not taken as true
// until the chunks bear it out; on failure the words are cleared.
template<class Word>
bool ReadChunked(const NxStream& stream, std::vector<Word>& words, size_t total)
{
    words.clear();
    for (size_t first = 0; first < total; first += kChunkWords)
    {
        const size_t count = std::min(kChunkWords, total - first);
        const size_t bytes = count * sizeof(Word);
        // Grows by one chunk at a time and not to the full total, so that a false count cannot ask
        // for all its memory before any data has been checked.
        words.resize(first + count);
        stream.readBuffer(words.data() + first, static_cast<NxU32>(bytes));
        // The check word follows its chunk in the stream, so the data must be read first. A stream
        // that has run out gives 0 here, which CheckWord does not return.
        if (stream.readDword() != CheckWord(words.data() + first, bytes))
        {
            words.clear();
            return false;
        }
    }
    return true;
}

// Points and triangles as cooking is given them: strides, 16-bit indices,
// and the checks every mesh must pass.
struct Geometry
{
    // Three floats per point, and below three indices per triangle, so the counts are the sizes
    // divided by three.
    std::vector<float> points;
    std::vector<NxU32> triangles;
    // Cooked flipped: corners 1 and 2 of every triangle were swapped on reading.
    bool flipped = false;
};

// Bullet's tree quantises the mesh's box: its size must stay well inside a
// float.
const float kMaxCoordinate = 1e18F;

// At 1e18 a square is 1e36, still below the largest float of about 3.4e38.
bool IsUsableCoordinate(float value)
{
    return std::isfinite(value) && std::fabs(value) <= kMaxCoordinate;
}

bool ReadPoints(NxU32 count, NxU32 stride, const void* data, std::vector<float>& points, const char*& problem)
{
    if (count == 0 || data == nullptr)
    {
        problem = "cooking: the mesh has no points";
        return false;
    }
    if (count > kMaxVertices)
    {
        problem = "cooking: the mesh has more than 16777216 points";
        return false;
    }
    if (stride < 3 * sizeof(float))
    {
        problem = "cooking: the point stride is smaller than three floats";
        return false;
    }
    // The count is at most 2^24 here, so the product cannot overflow. The points are packed
    // whatever the source stride: with a stride of 32, point 2 is read from byte 64 and lands at
    // float 6.
    points.resize(static_cast<size_t>(count) * 3);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (NxU32 i = 0; i < count; ++i)
    {
        // memcpy, since the caller's stride may leave the floats unaligned.
        std::memcpy(&points[static_cast<size_t>(i) * 3], bytes + static_cast<size_t>(i) * stride, 3 * sizeof(float));
    }
    if (!std::all_of(points.begin(), points.end(), IsUsableCoordinate))
    {
        problem = "cooking: a point is infinity or nan, or beyond 1e18";
        return false;
    }
    return true;
}

bool ReadTriangles(NxU32 count, NxU32 stride, const void* data, bool sixteenBit, NxU32 vertexCount,
                   std::vector<NxU32>& triangles, const char*& problem)
{
    if (count == 0 || data == nullptr)
    {
        problem = "cooking: the mesh has no triangles";
        return false;
    }
    if (count > kMaxTriangles)
    {
        problem = "cooking: the mesh has more than 16777216 triangles";
        return false;
    }
    const size_t indexSize = sixteenBit ? 2 : 4;
    if (stride < 3 * indexSize)
    {
        problem = "cooking: the triangle stride is smaller than three indices";
        return false;
    }
    triangles.resize(static_cast<size_t>(count) * 3);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (NxU32 i = 0; i < count; ++i)
    {
        const unsigned char* triangle = bytes + static_cast<size_t>(i) * stride;
        for (int corner = 0; corner < 3; ++corner)
        {
            // Starts at 0 and is filled from two or four bytes; indices are kept as 32-bit words
            // whatever the source used.
            NxU32 index = 0;
            if (sixteenBit)
            {
                NxU16 small = 0;
                std::memcpy(&small, triangle + corner * 2, 2);
                index = small;
            }
            else
            {
                std::memcpy(&index, triangle + corner * 4, 4);
            }
            // The later code looks points up by index without a check, so a bad index has to be
            // stopped here. The array is then only partly filled, and the callers drop it.
            if (index >= vertexCount)
            {
                problem = "cooking: a triangle refers to a point that does not exist";
                return false;
            }
            triangles[static_cast<size_t>(i) * 3 + corner] = index;
        }
    }
    return true;
}

// Double, because products of three coordinates of up to 1e18 reach 1e54, far past a float's
// range.
struct Vec3d
{
    double x, y, z;
};

Vec3d PointOf(const std::vector<float>& points, NxU32 index)
{
    const size_t i = static_cast<size_t>(index) * 3;
    return Vec3d{points[i], points[i + 1], points[i + 2]};
}

Vec3d Sub(const Vec3d& a, const Vec3d& b)
{
    return Vec3d{a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3d Cross(const Vec3d& a, const Vec3d& b)
{
    return Vec3d{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Dot(const Vec3d& a, const Vec3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A triangle with an area: not a point or a line, also not nearly.
bool HasArea(const std::vector<float>& points, const NxU32* triangle)
{
    const Vec3d p0 = PointOf(points, triangle[0]);
    const Vec3d e1 = Sub(PointOf(points, triangle[1]), p0);
    const Vec3d e2 = Sub(PointOf(points, triangle[2]), p0);
    // The length of the cross product is twice the area. Measured against the longer edge squared,
    // the test does not depend on the mesh's scale: edges (1, 0, 0) and (0, 1, 0) give 1 and pass,
    // edges (1, 0, 0) and (1, 1e-7, 0) give 1e-7 and fail.
    const Vec3d n = Cross(e1, e2);
    const double longest = std::max(Dot(e1, e1), Dot(e2, e2));
    return longest > 0.0 && std::sqrt(Dot(n, n)) > 1e-6 * longest;
}

// One usable triangle is enough for cooking; degenerate ones among the rest are kept, so the
// triangle indices stay those of the source.
bool AnyTriangleHasArea(const std::vector<float>& points, const std::vector<NxU32>& triangles)
{
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        if (HasArea(points, &triangles[i]))
        {
            return true;
        }
    }
    return false;
}

// The order of the stores is the format, and ReadCooked must read in the same order. The triangles
// are written as they were given: the flip is just a flag and is carried out on reading.
void WriteCooked(NxStream& stream, NxU32 tag, NxU32 flags, const Geometry& geometry)
{
    stream.storeDword(tag);
    stream.storeDword(kCookedVersion);
    stream.storeDword(flags);
    stream.storeDword(static_cast<NxU32>(geometry.points.size() / 3));
    stream.storeDword(static_cast<NxU32>(geometry.triangles.size() / 3));
    WriteChunked(stream, geometry.points);
    WriteChunked(stream, geometry.triangles);
    stream.storeDword(kEndTag);
}

// Reads and checks a cooked mesh of the given kind; the triangles come back
// flipped when the flag says so.
bool ReadCooked(const NxStream& stream, NxU32 tag, Geometry& geometry, const char*& problem)
{
    // Sets the problem text on each failure, and the geometry may then be half filled. The tag
    // comes first so that a stream of another kind is refused before its counts are looked at.
    if (stream.readDword() != tag)
    {
        problem = "createMesh: the stream does not hold a cooked mesh of this kind";
        return false;
    }
    if (stream.readDword() != kCookedVersion)
    {
        problem = "createMesh: the cooked mesh has an unknown version";
        return false;
    }
    // These three words have no check word of their own, so they are compared with the limits
    // before they size anything.
    const NxU32 flags = stream.readDword();
    const NxU32 vertexCount = stream.readDword();
    const NxU32 triangleCount = stream.readDword();
    if ((flags & ~kCookedFlipFlag) != 0 || vertexCount == 0 || triangleCount == 0 || vertexCount > kMaxVertices ||
        triangleCount > kMaxTriangles)
    {
        problem = "createMesh: the cooked mesh's header is not valid";
        return false;
    }
    // The || runs the reads from left to right and stops at the first failure, which keeps them in
    // the stream's order. The end tag shows that reader and writer agree on the length.
    if (!ReadChunked(stream, geometry.points, static_cast<size_t>(vertexCount) * 3) ||
        !ReadChunked(stream, geometry.triangles, static_cast<size_t>(triangleCount) * 3) ||
        stream.readDword() != kEndTag)
    {
        problem = "createMesh: the cooked mesh is cut short or damaged";
        return false;
    }
    // The check words show that the data arrived as written, not that it makes sense, so
    // coordinates and indices go through the same tests as in cooking.
    if (!std::all_of(geometry.points.begin(), geometry.points.end(), IsUsableCoordinate))
    {
        problem = "createMesh: a point of the cooked mesh is infinity or nan, or beyond 1e18";
        return false;
    }
    for (NxU32 index : geometry.triangles)
    {
        if (index >= vertexCount)
        {
            problem = "createMesh: a triangle of the cooked mesh refers to a point that does not exist";
            return false;
        }
    }
    geometry.flipped = (flags & kCookedFlipFlag) != 0;
    if (geometry.flipped)
    {
        // Swapping two corners turns the winding round and so the normal: (0, 1, 2) becomes (0, 2,
        // 1). The raycast code swaps u and v back by means of the flipped mark.
        for (size_t i = 0; i + 2 < geometry.triangles.size(); i += 3)
        {
            std::swap(geometry.triangles[i + 1], geometry.triangles[i + 2]);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Mass properties

// Eigen decomposition of a symmetric 3x3 matrix (Jacobi rotations):
// a = v * diag(values) * v^T, v's columns the axes.
void SymmetricEigen(double a[3][3], double values[3], double v[3][3])
{
    // Starts from the identity and gathers the rotations in v. The input matrix is worked on in
    // place and ends up diagonal, so callers must not use it afterwards.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            v[i][j] = i == j ? 1.0 : 0.0;
        }
    }
    for (int sweep = 0; sweep < 50; ++sweep)
    {
        // Stops once the off-diagonal part is lost in rounding against the diagonal. A matrix that
        // is diagonal already, as from BoxMass, leaves on the first pass with identity axes. The
        // 50 sweeps are just an upper bound.
        const double off = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        const double diagonal = std::fabs(a[0][0]) + std::fabs(a[1][1]) + std::fabs(a[2][2]);
        if (off <= 1e-15 * diagonal || off == 0.0)
        {
            break;
        }
        for (int p = 0; p < 2; ++p)
        {
            for (int q = p + 1; q < 3; ++q)
            {
                if (a[p][q] == 0.0)
                {
                    continue;
                }
                // Picks the rotation in the p-q plane that makes a[p][q] zero. t is its tangent,
                // taken as the smaller root so that the turn is at most 45 degrees: theta 0.75
                // gives 1 / (0.75 + 1.25) = 0.5. For the block {2, 1; 1, 2} theta is 0 and t is 1,
                // which leaves 1 and 3 on the diagonal.
                const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
                const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0);
                const double s = t * c;
                // Columns first, then rows: together they form J^T * a * J. The second loop needs
                // the result of the first, so the two cannot be merged.
                for (int k = 0; k < 3; ++k)
                {
                    const double akp = a[k][p];
                    const double akq = a[k][q];
                    a[k][p] = c * akp - s * akq;
                    a[k][q] = s * akp + c * akq;
                }
                for (int k = 0; k < 3; ++k)
                {
                    const double apk = a[p][k];
                    const double aqk = a[q][k];
                    a[p][k] = c * apk - s * aqk;
                    a[q][k] = s * apk + c * aqk;
                }
                // The same rotation applied to the columns of v, so that column i stays the axis
                // of the value a[i][i].
                for (int k = 0; k < 3; ++k)
                {
                    const double vkp = v[k][p];
                    const double vkq = v[k][q];
                    v[k][p] = c * vkp - s * vkq;
                    v[k][q] = s * vkp + c * vkq;
                }
            }
        }
    }
    for (int i = 0; i < 3; ++i)
    {
        // The values are not sorted; each keeps the place of its axis.
        values[i] = a[i][i];
    }
}

// Turns an inertia tensor about the centroid into principal moments and axes. The tensor is
// overwritten on the way, as SymmetricEigen works in place.
NxMeshMass MassFromTensor(double volume, const Vec3d& centroid, double tensor[3][3])
{
    NxMeshMass mass;
    mass.volume = volume;
    mass.centroid =
        NxVec3(static_cast<float>(centroid.x), static_cast<float>(centroid.y), static_cast<float>(centroid.z));
    double axes[3][3];
    SymmetricEigen(tensor, mass.principalInertia, axes);
    // A proper rotation: the third axis from the first two.
    const Vec3d x{axes[0][0], axes[1][0], axes[2][0]};
    // The axes are the columns of the matrix, so y takes the second entry of each row.
    const Vec3d y{axes[0][1], axes[1][1], axes[2][1]};
    const Vec3d z = Cross(x, y);
    const Vec3d columns[3] = {x, y, z};
    for (int column = 0; column < 3; ++column)
    {
        mass.principalAxes.m[0][column] = static_cast<float>(columns[column].x);
        mass.principalAxes.m[1][column] = static_cast<float>(columns[column].y);
        mass.principalAxes.m[2][column] = static_cast<float>(columns[column].z);
        // Rounding can push a moment that should be 0 slightly below it.
        mass.principalInertia[column] = std::max(0.0, mass.principalInertia[column]);
    }
    return mass;
}

// An open mesh's box is at least this thick, as a share of its largest side,
// so that a flat mesh (a plane, a single quad) still has a volume and a
// body's mass can come from its shapes.
const double kMinBoxThickness = 0.01;

// A box's, for meshes that enclose nothing; a flat side gets the minimum
// thickness, centred on the mesh.
NxMeshMass BoxMass(const std::vector<float>& points)
{
    // Infinite and inside out, so the first point sets both ends.
    Vec3d lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3d hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i + 2 < points.size(); i += 3)
    {
        lo = Vec3d{std::min(lo.x, double(points[i])), std::min(lo.y, double(points[i + 1])),
                   std::min(lo.z, double(points[i + 2]))};
        hi = Vec3d{std::max(hi.x, double(points[i])), std::max(hi.y, double(points[i + 1])),
                   std::max(hi.z, double(points[i + 2]))};
    }
    Vec3d size = Sub(hi, lo);
    // For example a flat 10 x 10 quad gets a thickness of 0.1 and so a volume of 10 at unit
    // density.
    const double thinnest = kMinBoxThickness * std::max(size.x, std::max(size.y, size.z));
    size = Vec3d{std::max(size.x, thinnest), std::max(size.y, thinnest), std::max(size.z, thinnest)};
    const double volume = size.x * size.y * size.z;
    // A solid box's inertia about its centre, with the volume as its mass. Its sides lie along the
    // axes, so nothing stands off the diagonal.
    double tensor[3][3] = {{volume * (size.y * size.y + size.z * size.z) / 12.0, 0.0, 0.0},
                           {0.0, volume * (size.x * size.x + size.z * size.z) / 12.0, 0.0},
                           {0.0, 0.0, volume * (size.x * size.x + size.y * size.y) / 12.0}};
    return MassFromTensor(volume, Vec3d{(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5}, tensor);
}

// Whether every edge of the surface is met once in each direction, with
// points that lie at the same place taken as one (meshes split their
// vertices along texture seams).
bool IsClosed(const std::vector<float>& points, const std::vector<NxU32>& triangles)
{
    // Keyed on exact coordinates: points that differ in the last bit stay apart, while 0 and -0
    // compare equal. NaN would break the map's order, but such points were refused on reading.
    std::map<std::tuple<float, float, float>, NxU32> welded;
    std::vector<NxU32> weld(points.size() / 3);
    for (size_t i = 0; i < weld.size(); ++i)
    {
        const std::tuple<float, float, float> key(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
        // emplace keeps an entry that is already there, so a repeated place gets its first number:
        // points A, B, A become 0, 1, 0.
        weld[i] = welded.emplace(key, static_cast<NxU32>(welded.size())).first->second;
    }
    std::map<std::pair<NxU32, NxU32>, int> edges;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        for (int corner = 0; corner < 3; ++corner)
        {
            const NxU32 a = weld[triangles[i + corner]];
            const NxU32 b = weld[triangles[i + (corner + 1) % 3]];
            // Welding can pull two corners together; such an edge has no length and no direction
            // to count.
            if (a == b)
            {
                continue;
            }
            // +1 for a -> b, -1 for b -> a, on the ordered pair.
            if (a < b)
            {
                ++edges[std::make_pair(a, b)];
            }
            else
            {
                --edges[std::make_pair(b, a)];
            }
        }
    }
    // A sum of 0 means the edge is run as often one way as the other. A border edge leaves 1 or
    // -1, and a neighbour wound the wrong way leaves 2 or -2, so a mesh with mixed winding also
    // counts as open.
    for (const auto& edge : edges)
    {
        if (edge.second != 0)
        {
            return false;
        }
    }
    // With no edges at all, as when each triangle has shrunk to a point, the mesh counts as open.
    return !edges.empty();
}

// Unit density, by tetrahedra from the origin to each triangle.
NxMeshMass SolidMass(const std::vector<float>& points, const std::vector<NxU32>& triangles, bool closed)
{
    // The sums below mean something for a closed surface alone; with a gap they would depend on
    // where the origin lies.
    if (!closed)
    {
        return BoxMass(points);
    }
    double volume = 0.0;
    Vec3d moment{0.0, 0.0, 0.0};
    double covariance[3][3] = {{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vec3d a = PointOf(points, triangles[i]);
        const Vec3d b = PointOf(points, triangles[i + 1]);
        const Vec3d c = PointOf(points, triangles[i + 2]);
        // Six times the signed volume of the tetrahedron. Faces turned away from the origin add,
        // faces turned towards it take away, and what lies outside the solid cancels. The
        // tetrahedron on the origin and the three unit points has one face with det 1 and three
        // with det 0, so its volume is 1/6.
        const double det = Dot(a, Cross(b, c));
        volume += det / 6.0;
        const Vec3d sum{a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
        // The volume det / 6 times the tetrahedron's centroid, sum / 4, since its fourth corner is
        // the origin. In the unit example this is 1/24 per axis, and divided by 1/6 it puts the
        // centroid at 1/4.
        moment = Vec3d{moment.x + det * sum.x / 24.0, moment.y + det * sum.y / 24.0, moment.z + det * sum.z / 24.0};
        const double av[3] = {a.x, a.y, a.z};
        const double bv[3] = {b.x, b.y, b.z};
        const double cv[3] = {c.x, c.y, c.z};
        const double sv[3] = {sum.x, sum.y, sum.z};
        for (int r = 0; r < 3; ++r)
        {
            for (int k = 0; k < 3; ++k)
            {
                // The integral of x[r] * x[k] over the tetrahedron. In the unit example the x-x
                // entry is (1 + 1) / 120 = 1/60.
                covariance[r][k] += det / 120.0 * (av[r] * av[k] + bv[r] * bv[k] + cv[r] * cv[k] + sv[r] * sv[k]);
            }
        }
    }
    // Wound inwards: the same solid.
    if (volume < 0.0)
    {
        // All the sums carry the sign of det, so they must change sign together; turning the
        // volume alone would mirror the centroid.
        volume = -volume;
        moment = Vec3d{-moment.x, -moment.y, -moment.z};
        for (auto& row : covariance)
        {
            for (double& value : row)
            {
                value = -value;
            }
        }
    }
    // Written as a negated test so that NaN fails too. A closed surface can still enclose nothing:
    // a triangle together with its reversed copy has matching edges but volume 0, and gets the
    // box.
    if (!(volume > 0.0) || !std::isfinite(volume))
    {
        return BoxMass(points);
    }
    const Vec3d centroid{moment.x / volume, moment.y / volume, moment.z / volume};
    const double cv[3] = {centroid.x, centroid.y, centroid.z};
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Moves the second moments from the origin to the centroid (parallel axis theorem). In
            // the unit example 1/60 - 1/6 x 1/16 leaves 1/160.
            covariance[r][k] -= volume * cv[r] * cv[k];
        }
    }
    const double trace = covariance[0][0] + covariance[1][1] + covariance[2][2];
    double tensor[3][3];
    for (int r = 0; r < 3; ++r)
    {
        for (int k = 0; k < 3; ++k)
        {
            // Inertia about an axis counts the two other directions: the trace less the axis's own
            // moment. In the unit example 3/160 - 1/160 = 1/80 stands on the diagonal.
            tensor[r][k] = (r == k ? trace : 0.0) - covariance[r][k];
        }
    }
    return MassFromTensor(volume, centroid, tensor);
}

// ---------------------------------------------------------------------------
// Convex hulls

// The hull of the points as points and outward triangles; false when the
// points span no volume.
bool ComputeHull(const std::vector<float>& points, float shrink, Geometry& hull, float* appliedShrink)
{
    btConvexHullComputer computer;
    // Shrinks by the wanted amount, but by no more than a quarter of the distance from the centre
    // to the nearest face. With 0.04 asked for, a cube of half side 0.5 shrinks by 0.04 and one of
    // half side 0.1 by 0.025. A shrink of 0 leaves the hull at full size.
    const btScalar applied = computer.compute(points.data(), 3 * sizeof(float), static_cast<int>(points.size() / 3),
                                              shrink, shrink > 0.0F ? 0.25F : 0.0F);
    // Bullet returns a negative amount when the shrinking left no hull; the caller sees 0 for
    // that.
    if (appliedShrink != nullptr)
    {
        *appliedShrink = applied > 0.0F ? applied : 0.0F;
    }
    // The smallest solid, a tetrahedron, has four points and four faces. The hull is not touched
    // on this way out.
    if (computer.vertices.size() < 4 || computer.faces.size() < 4)
    {
        return false;
    }
    hull.points.clear();
    hull.triangles.clear();
    Vec3d centre{0.0, 0.0, 0.0};
    for (int i = 0; i < computer.vertices.size(); ++i)
    {
        const btVector3& v = computer.vertices[i];
        hull.points.insert(hull.points.end(), {v.x(), v.y(), v.z()});
        centre = Vec3d{centre.x + v.x(), centre.y + v.y(), centre.z + v.z()};
    }
    // The mean of the corners lies inside a convex hull, so it can tell outwards from inwards for
    // the faces below.
    const double n = static_cast<double>(computer.vertices.size());
    centre = Vec3d{centre.x / n, centre.y / n, centre.z / n};
    for (int f = 0; f < computer.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &computer.edges[computer.faces[f]];
        std::vector<NxU32> polygon;
        const btConvexHullComputer::Edge* edge = first;
        // Walks round the face from edge to edge until it is back at the first. The size test ends
        // the walk even if the edges should not close, as a face cannot have more corners than the
        // hull.
        do
        {
            polygon.push_back(static_cast<NxU32>(edge->getSourceVertex()));
            edge = edge->getNextEdgeOfFace();
        } while (edge != first && polygon.size() <= static_cast<size_t>(computer.vertices.size()));
        // A fan from the first corner, which covers a convex polygon. Five corners give (0, 1, 2),
        // (0, 2, 3) and (0, 3, 4).
        for (size_t k = 1; k + 1 < polygon.size(); ++k)
        {
            NxU32 triangle[3] = {polygon[0], polygon[k], polygon[k + 1]};
            const Vec3d p0 = PointOf(hull.points, triangle[0]);
            const Vec3d normal =
                Cross(Sub(PointOf(hull.points, triangle[1]), p0), Sub(PointOf(hull.points, triangle[2]), p0));
            // A normal that points towards the centre means inward winding. The convex raycast
            // leaves out back faces, so it relies on this turn.
            if (Dot(normal, Sub(p0, centre)) < 0.0)
            {
                std::swap(triangle[1], triangle[2]);
            }
            hull.triangles.insert(hull.triangles.end(), triangle, triangle + 3);
        }
    }
    // The faces point outwards by now, so the signed tetrahedra add up to a positive volume.
    double volume = 0.0;
    for (size_t i = 0; i + 2 < hull.triangles.size(); i += 3)
    {
        volume += Dot(PointOf(hull.points, hull.triangles[i]),
                      Cross(PointOf(hull.points, hull.triangles[i + 1]), PointOf(hull.points, hull.triangles[i + 2]))) /
                  6.0;
    }
    // Flat: no volume worth the name against the hull's size.
    Vec3d lo{HUGE_VAL, HUGE_VAL, HUGE_VAL};
    Vec3d hi{-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (size_t i = 0; i + 2 < hull.points.size(); i += 3)
    {
        lo = Vec3d{std::min(lo.x, double(hull.points[i])), std::min(lo.y, double(hull.points[i + 1])),
                   std::min(lo.z, double(hull.points[i + 2]))};
        hi = Vec3d{std::max(hi.x, double(hull.points[i])), std::max(hi.y, double(hull.points[i + 1])),
                   std::max(hi.z, double(hull.points[i + 2]))};
    }
    const Vec3d size = Sub(hi, lo);
    const double longest = std::max(size.x, std::max(size.y, size.z));
    // The cube of the longest side makes the test independent of scale: a hull 10 long needs a
    // volume above 1e-6.
    return !hull.triangles.empty() && volume > 1e-9 * longest * longest * longest;
}

// ---------------------------------------------------------------------------
// Ray helpers

// The ray in a frame, in double.
struct FrameRay
{
    Vec3d origin;
    Vec3d direction; // unit length
};

FrameRay RayInFrame(const NxMat34& pose, const NxRay& ray)
{
    // The direction must not be zero, as it is divided by this length; NxRaycastMeshShape refuses
    // such rays first. With a unit direction, distances in the frame are world distances, since
    // the pose has no scale.
    const double length =
        std::sqrt(double(ray.dir.x) * ray.dir.x + double(ray.dir.y) * ray.dir.y + double(ray.dir.z) * ray.dir.z);
    const Vec3d world{double(ray.orig.x) - pose.t.x, double(ray.orig.y) - pose.t.y, double(ray.orig.z) - pose.t.z};
    const Vec3d dir{ray.dir.x / length, ray.dir.y / length, ray.dir.z / length};
    const NxMat33& m = pose.M;
    FrameRay local;
    // Reads the matrix by columns, which multiplies by its transpose and so undoes the rotation.
    // The translation has been taken off already.
    local.origin = Vec3d{m.m[0][0] * world.x + m.m[1][0] * world.y + m.m[2][0] * world.z,
                         m.m[0][1] * world.x + m.m[1][1] * world.y + m.m[2][1] * world.z,
                         m.m[0][2] * world.x + m.m[1][2] * world.y + m.m[2][2] * world.z};
    local.direction = Vec3d{m.m[0][0] * dir.x + m.m[1][0] * dir.y + m.m[2][0] * dir.z,
                            m.m[0][1] * dir.x + m.m[1][1] * dir.y + m.m[2][1] * dir.z,
                            m.m[0][2] * dir.x + m.m[1][2] * dir.y + m.m[2][2] * dir.z};
    return local;
}

// Ray against one triangle: distance along the ray and the barycentric
// weights of corners 1 and 2. Back faces only when twoSided.
bool RayTriangle(const FrameRay& ray, const Vec3d corners[3], bool twoSided, double& t, double& u, double& v)
{
    const Vec3d e1 = Sub(corners[1], corners[0]);
    const Vec3d e2 = Sub(corners[2], corners[0]);
    const Vec3d normal = Cross(e1, e2);
    // Above 0 the ray runs along the normal and meets the triangle from behind; 0 means it runs
    // parallel to the plane or the triangle has no area.
    const double facing = Dot(normal, ray.direction);
    if (facing == 0.0 || (!twoSided && facing > 0.0))
    {
        return false;
    }
    // The Moeller-Trumbore test. With corners (0, 0, 0), (4, 0, 0), (0, 4, 0) and a ray from (1,
    // 2, 5) straight down z, p is (4, 0, 0) and det is 16, which leads to u = 0.25, v = 0.5 and t
    // = 5.
    const Vec3d p = Cross(ray.direction, e2);
    const double det = Dot(e1, p);
    // Computed another way than facing, so rounding can make it 0 even though facing is not; the
    // division below needs this check of its own.
    if (det == 0.0)
    {
        return false;
    }
    const double inverse = 1.0 / det;
    const Vec3d s = Sub(ray.origin, corners[0]);
    u = Dot(s, p) * inverse;
    // The limits themselves count as hits, so a ray that meets a shared edge is not turned away by
    // both neighbours. On failure t, u and v may hold partial results.
    if (u < 0.0 || u > 1.0)
    {
        return false;
    }
    const Vec3d q = Cross(s, e1);
    v = Dot(ray.direction, q) * inverse;
    if (v < 0.0 || u + v > 1.0)
    {
        return false;
    }
    t = Dot(e2, q) * inverse;
    // A triangle behind the origin is no hit; one that holds the origin is hit at 0.
    return t >= 0.0;
}

Vec3d ToVec3d(const NxVec3& v)
{
    return Vec3d{v.x, v.y, v.z};
}

// The part of the ray inside a local box, within [0, maxDistance].
bool ClipToBox(const FrameRay& ray, const btVector3& lo, const btVector3& hi, double maxDistance, double& enter,
               double& leave)
{
    // Starting from 0 leaves out what lies behind the origin: a box wholly behind makes leave
    // negative, and the test below fails.
    enter = 0.0;
    leave = maxDistance;
    const double origin[3] = {ray.origin.x, ray.origin.y, ray.origin.z};
    const double direction[3] = {ray.direction.x, ray.direction.y, ray.direction.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        const double a = lo[axis];
        const double b = hi[axis];
        // Parallel to these two sides: dividing could give 0 / 0. The ray is between them for its
        // whole length or not at all.
        if (direction[axis] == 0.0)
        {
            if (origin[axis] < a || origin[axis] > b)
            {
                return false;
            }
            continue;
        }
        // For x from -1 to 1, origin -5 and direction +x the ray is inside from 4 to 6. With a
        // negative direction the two come out the other way round, hence the swap.
        double t0 = (a - origin[axis]) / direction[axis];
        double t1 = (b - origin[axis]) / direction[axis];
        if (t0 > t1)
        {
            std::swap(t0, t1);
        }
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        // The stretches of the axes do not overlap, so the ray passes the box by.
        if (enter > leave)
        {
            return false;
        }
    }
    return true;
}

// The nearest triangle the ray meets among those the tree hands over.
class NearestTriangle : public btTriangleCallback
{
public:
    // m_Best starts at the longest distance allowed, so triangles farther off are refused by the
    // same comparison that looks for the nearest.
    NearestTriangle(const FrameRay& ray, bool twoSided, double maxDistance)
        : m_Ray(ray)
        , m_TwoSided(twoSided)
        , m_Best(maxDistance)
    {
    }

    // The tree just proposes candidates. The hit is worked out anew in double and measured from
    // the ray's own origin, not from the start of the clipped stretch that the tree was given.
    virtual void processTriangle(btVector3* triangle, int /*partId*/, int triangleIndex) override
    {
        const Vec3d corners[3] = {Vec3d{triangle[0].x(), triangle[0].y(), triangle[0].z()},
                                  Vec3d{triangle[1].x(), triangle[1].y(), triangle[1].z()},
                                  Vec3d{triangle[2].x(), triangle[2].y(), triangle[2].z()}};
        double t = 0.0;
        double u = 0.0;
        double v = 0.0;
        if (!RayTriangle(m_Ray, corners, m_TwoSided, t, u, v))
        {
            return;
        }
        // At equal distance the lower index wins, whatever order the tree
        // walks in: a triangle cooked twice reports its first copy.
        if (!m_Found ? t <= m_Best : (t < m_Best || (t == m_Best && triangleIndex < m_Index)))
        {
            m_Found = true;
            m_Best = t;
            m_U = u;
            m_V = v;
            m_Index = triangleIndex;
            // Its length cannot be 0 here: RayTriangle refuses a triangle whose normal has no part
            // along the ray.
            const Vec3d n = Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
            const double length = std::sqrt(Dot(n, n));
            const bool back = Dot(n, m_Ray.direction) > 0.0;
            m_Normal = Vec3d{n.x / length, n.y / length, n.z / length};
            // A back face, met when twoSided is set, reports its normal turned against the ray.
            if (back)
            {
                m_Normal = Vec3d{-m_Normal.x, -m_Normal.y, -m_Normal.z};
            }
        }
    }

    // A reference, so the ray must outlive the callback.
    const FrameRay& m_Ray;
    bool m_TwoSided;
    bool m_Found = false;
    double m_Best;
    double m_U = 0.0;
    double m_V = 0.0;
    int m_Index = 0;
    Vec3d m_Normal{0.0, 0.0, 0.0};
};

// Takes the normal in the shape's frame and the ray in world space. The direction is scaled to
// unit length again, so distance counts in world units even when the caller's direction has
// another length.
void FillHit(const NxShape& shape, const NxMat34& pose, const NxRay& ray, double distance, const Vec3d& localNormal,
             NxU32 face, double u, double v, NxRaycastHit& hit)
{
    const double length =
        std::sqrt(double(ray.dir.x) * ray.dir.x + double(ray.dir.y) * ray.dir.y + double(ray.dir.z) * ray.dir.z);
    hit.shape = const_cast<NxShape*>(&shape);
    hit.distance = static_cast<float>(distance);
    hit.worldImpact = NxVec3(static_cast<float>(ray.orig.x + distance * ray.dir.x / length),
                             static_cast<float>(ray.orig.y + distance * ray.dir.y / length),
                             static_cast<float>(ray.orig.z + distance * ray.dir.z / length));
    // A normal is a direction: it is turned by the pose's rotation and not moved by its
    // translation.
    hit.worldNormal = pose.M * NxVec3(static_cast<float>(localNormal.x), static_cast<float>(localNormal.y),
                                      static_cast<float>(localNormal.z));
    hit.faceID = face;
    hit.u = static_cast<float>(u);
    hit.v = static_cast<float>(v);
    hit.materialIndex = shape.getMaterial();
}

// The corners of a triangle of a mesh's arrays.
bool GetMeshTriangle(const std::vector<float>& points, const std::vector<NxU32>& triangles, NxU32 triangleIndex,
                     NxVec3 corners[3])
{
    // Widened before multiplying, so a large index does not wrap round. Triangle 4 needs entries
    // 12 to 14. The corners are left alone when the index is out of range.
    if (static_cast<size_t>(triangleIndex) * 3 + 2 >= triangles.size())
    {
        return false;
    }
    for (int corner = 0; corner < 3; ++corner)
    {
        const size_t p = static_cast<size_t>(triangles[static_cast<size_t>(triangleIndex) * 3 + corner]) * 3;
        corners[corner] = NxVec3(points[p], points[p + 1], points[p + 2]);
    }
    return true;
}
} // namespace

// ---------------------------------------------------------------------------
// Cooking

bool NxInitCooking(NxUserAllocator* allocator, NxUserOutputStream* outputStream)
{
    (void)allocator; // the kit's containers allocate for themselves
    // Refused before anything changes, so an earlier initialisation stays in force. A second call
    // with a valid stream replaces the first one's.
    if (outputStream == nullptr)
    {
        return false;
    }
    gCookingOutput = outputStream;
    gCookingInitialised = true;
    return true;
}

void NxCloseCooking()
{
    gCookingInitialised = false;
    gCookingOutput = nullptr;
}

bool NxCookTriangleMesh(const NxTriangleMeshDesc& desc, NxStream& stream)
{
    // All the checks come before WriteCooked, so a refused mesh leaves the stream untouched.
    if (!gCookingInitialised)
    {
        CookingError("NxCookTriangleMesh: cooking is not initialised");
        return false;
    }
    // Refused openly, so that a caller does not get a mesh that has quietly lost this data.
    if (desc.materialIndices != nullptr || desc.heightFieldVerticalAxis != NX_NOT_HEIGHTFIELD || desc.pmap != nullptr)
    {
        CookingError("NxCookTriangleMesh: per-triangle materials, height fields and pmaps are not supported");
        return false;
    }
    Geometry geometry;
    const char* problem = nullptr;
    // The points are checked first, because the triangle check compares the indices with their
    // count.
    if (!ReadPoints(desc.numVertices, desc.pointStrideBytes, desc.points, geometry.points, problem) ||
        !ReadTriangles(desc.numTriangles, desc.triangleStrideBytes, desc.triangles,
                       (desc.flags & NX_MF_16_BIT_INDICES) != 0, desc.numVertices, geometry.triangles, problem))
    {
        CookingError(problem);
        return false;
    }
    if (!AnyTriangleHasArea(geometry.points, geometry.triangles))
    {
        CookingError("NxCookTriangleMesh: the mesh is degenerate: no triangle has an area");
        return false;
    }
    WriteCooked(stream, kTriangleMeshTag, (desc.flags & NX_MF_FLIPNORMALS) != 0 ? kCookedFlipFlag : 0, geometry);
    return true;
}

bool NxCookConvexMesh(const NxConvexMeshDesc& desc, NxStream& stream)
{
    if (!gCookingInitialised)
    {
        CookingError("NxCookConvexMesh: cooking is not initialised");
        return false;
    }
    std::vector<float> points;
    const char* problem = nullptr;
    if (!ReadPoints(desc.numVertices, desc.pointStrideBytes, desc.points, points, problem))
    {
        CookingError(problem);
        return false;
    }
    if (desc.triangles != nullptr && desc.numTriangles > 0)
    {
        // Only checked: the hull comes from the points.
        std::vector<NxU32> triangles;
        if (!ReadTriangles(desc.numTriangles, desc.triangleStrideBytes, desc.triangles,
                           (desc.flags & NX_CF_16_BIT_INDICES) != 0, desc.numVertices, triangles, problem))
        {
            CookingError(problem);
            return false;
        }
    }
    Geometry hull;
    // No shrinking here: the cooked hull keeps its full size, and the NxConvexMesh constructor
    // makes the shrunk copy. Points inside the hull drop out, so vertex numbers need not match the
    // source's.
    if (!ComputeHull(points, 0.0F, hull, nullptr))
    {
        CookingError("NxCookConvexMesh: the mesh is degenerate: its points span no volume");
        return false;
    }
    // The hull is wound outwards whatever the source's winding, so a convex
    // mesh is never cooked flipped.
    WriteCooked(stream, kConvexMeshTag, 0, hull);
    return true;
}

// ---------------------------------------------------------------------------
// Meshes

NxTriangleMesh::NxTriangleMesh(std::vector<float>& points, std::vector<NxU32>& triangles, bool flipped)
    : m_Bullet(std::make_unique<NxTriangleMeshBullet>())
    , m_Flipped(flipped)
{
    // Takes the arrays over without a copy and leaves the caller's empty. Bullet is given raw
    // pointers into them below, so they must not be resized while the mesh lives. At least one
    // point is needed; ReadCooked makes sure of that.
    m_Points.swap(points);
    m_Triangles.swap(triangles);
    // Comes after any flip; the sign of the winding does not matter, as SolidMass turns a negative
    // volume round.
    m_Mass = SolidMass(m_Points, m_Triangles, IsClosed(m_Points, m_Triangles));
    // Indices are below 2^24 (checked on reading), so they are Bullet's ints.
    m_Bullet->meshInterface = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(getNbTriangles()), reinterpret_cast<int*>(m_Triangles.data()), 3 * sizeof(NxU32),
        static_cast<int>(getNbVertices()), m_Points.data(), 3 * sizeof(float));
    // The box once here: every tree shape over the arrays (one per mesh
    // shape) would otherwise walk all the triangles for it again.
    btVector3 lo(m_Points[0], m_Points[1], m_Points[2]);
    btVector3 hi = lo;
    for (size_t i = 3; i + 2 < m_Points.size(); i += 3)
    {
        const btVector3 point(m_Points[i], m_Points[i + 1], m_Points[i + 2]);
        lo.setMin(point);
        hi.setMax(point);
    }
    m_Bullet->meshInterface->setPremadeAabb(lo, hi);
    // Builds the tree that the mesh's shapes share. It reads the box set just before, so
    // setPremadeAabb has to come first.
    m_Bullet->treeShape = std::make_unique<btBvhTriangleMeshShape>(m_Bullet->meshInterface.get(), true, true);
}

// Defaulted here, where NxTriangleMeshBullet is a complete type and can be destroyed.
NxTriangleMesh::~NxTriangleMesh() = default;

// An index out of range gives the zero vector, which looks like a real point at the origin;
// callers should compare with getNbVertices.
NxVec3 NxTriangleMesh::getVertex(NxU32 index) const
{
    if (index >= getNbVertices())
    {
        return NxVec3();
    }
    const size_t i = static_cast<size_t>(index) * 3;
    return NxVec3(m_Points[i], m_Points[i + 1], m_Points[i + 2]);
}

bool NxTriangleMesh::getTriangle(NxU32 triangleIndex, NxVec3 corners[3]) const
{
    return GetMeshTriangle(m_Points, m_Triangles, triangleIndex, corners);
}

// Shapes hold one reference each. The mesh deletes itself when it has been released and the last
// shape lets go, so the caller must not touch it after this call. Until it is released, a count of
// 0 leaves it alive for new shapes.
void NxTriangleMesh::removeReference()
{
    if (m_ReferenceCount > 0)
    {
        --m_ReferenceCount;
    }
    if (m_ReferenceCount == 0 && m_Released)
    {
        delete this;
    }
}

NxConvexMesh::NxConvexMesh(std::vector<float>& points, std::vector<NxU32>& triangles)
{
    m_Points.swap(points);
    m_Triangles.swap(triangles);
    // Taken from the full hull, before the shrunk copy is made, so the margin does not change the
    // mass. The hull from ComputeHull is closed, so the edge check is left out.
    m_Mass = SolidMass(m_Points, m_Triangles, true);
    Geometry shrunk;
    float applied = 0.0F;
    if (ComputeHull(m_Points, kConvexMargin, shrunk, &applied) && applied > 0.0F)
    {
        // Bullet's copy plus its margin comes back to the full size: a cube of half side 0.5 is
        // held as 0.46 with a margin of 0.04. Queries and mass go on using m_Points.
        m_BulletPoints.swap(shrunk.points);
        m_BulletMargin = applied;
    }
    else
    {
        // Nothing was shrunk, so the full hull is used and the margin must be 0, or the shape
        // would stand out beyond the mesh.
        m_BulletPoints = m_Points;
        m_BulletMargin = 0.0F;
    }
}

// A corner of the full hull, not of the shrunk one that Bullet holds; out of range gives the zero
// vector.
NxVec3 NxConvexMesh::getVertex(NxU32 index) const
{
    if (index >= getNbVertices())
    {
        return NxVec3();
    }
    const size_t i = static_cast<size_t>(index) * 3;
    return NxVec3(m_Points[i], m_Points[i + 1], m_Points[i + 2]);
}

bool NxConvexMesh::getTriangle(NxU32 triangleIndex, NxVec3 corners[3]) const
{
    return GetMeshTriangle(m_Points, m_Triangles, triangleIndex, corners);
}

// Same rule as for triangle meshes: the last reference of a released mesh deletes it.
void NxConvexMesh::removeReference()
{
    if (m_ReferenceCount > 0)
    {
        --m_ReferenceCount;
    }
    if (m_ReferenceCount == 0 && m_Released)
    {
        delete this;
    }
}

NxTriangleMesh* NxPhysicsSDK::createTriangleMesh(const NxStream& stream)
{
    Geometry geometry;
    const char* problem = nullptr;
    if (!ReadCooked(stream, kTriangleMeshTag, geometry, problem))
    {
        CreationError(problem);
        return nullptr;
    }
    // The constructor swaps the arrays out of geometry, so geometry must not be used after this
    // line. The SDK keeps the mesh in its list until it is released.
    NxTriangleMesh* mesh = new NxTriangleMesh(geometry.points, geometry.triangles, geometry.flipped);
    m_TriangleMeshes.push_back(mesh);
    return mesh;
}

NxConvexMesh* NxPhysicsSDK::createConvexMesh(const NxStream& stream)
{
    Geometry geometry;
    const char* problem = nullptr;
    if (!ReadCooked(stream, kConvexMeshTag, geometry, problem))
    {
        CreationError(problem);
        return nullptr;
    }
    // A hull from another writer may be flat or wound the wrong way:
    // build it again from the points.
    Geometry hull;
    if (!ComputeHull(geometry.points, 0.0F, hull, nullptr))
    {
        CreationError("createConvexMesh: the cooked hull spans no volume");
        return nullptr;
    }
    // Made from the rebuilt hull; the triangles in the stream were read and checked but are not
    // used.
    NxConvexMesh* mesh = new NxConvexMesh(hull.points, hull.triangles);
    m_ConvexMeshes.push_back(mesh);
    return mesh;
}

void NxPhysicsSDK::releaseTriangleMesh(NxTriangleMesh& mesh)
{
    // Compares addresses, so a mesh of another SDK is reported before any of its fields are read.
    std::vector<NxTriangleMesh*>::iterator found = std::find(m_TriangleMeshes.begin(), m_TriangleMeshes.end(), &mesh);
    if (found == m_TriangleMeshes.end())
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseTriangleMesh: the mesh is not one of this SDK's", __FILE__,
                      __LINE__);
        return;
    }
    // Out of the list at once, though the mesh lives on while shapes still refer to it. The last
    // removeReference then deletes it; with no shapes it is deleted here.
    m_TriangleMeshes.erase(found);
    mesh.m_Released = true;
    if (mesh.m_ReferenceCount == 0)
    {
        delete &mesh;
    }
}

void NxPhysicsSDK::releaseConvexMesh(NxConvexMesh& mesh)
{
    std::vector<NxConvexMesh*>::iterator found = std::find(m_ConvexMeshes.begin(), m_ConvexMeshes.end(), &mesh);
    if (found == m_ConvexMeshes.end())
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseConvexMesh: the mesh is not one of this SDK's", __FILE__,
                      __LINE__);
        return;
    }
    // The same hand-over as for triangle meshes: deleted now, or by the last shape.
    m_ConvexMeshes.erase(found);
    mesh.m_Released = true;
    if (mesh.m_ReferenceCount == 0)
    {
        delete &mesh;
    }
}

// ---------------------------------------------------------------------------
// Shapes

namespace
{
std::unique_ptr<NxShapeBullet> MakeTriangleMeshShape(NxTriangleMesh& mesh)
{
    // Each shape needs a Bullet shape of its own (it carries the shape's
    // user pointer); the tree is the mesh's.
    std::unique_ptr<btBvhTriangleMeshShape> shape =
        std::make_unique<btBvhTriangleMeshShape>(NxKit::meshInterface(mesh), true, false);
    // The shape was made without building a tree and borrows the mesh's, so the mesh has to
    // outlive it. The reference count sees to that.
    shape->setOptimizedBvh(NxKit::treeShape(mesh)->getOptimizedBvh());
    return std::make_unique<NxShapeBullet>(std::move(shape));
}

std::unique_ptr<NxShapeBullet> MakeConvexShape(NxConvexMesh& mesh)
{
    // The shrunk points and the margin that makes up for them belong together; one without the
    // other gives a body of the wrong size.
    const std::vector<float>& points = NxKit::bulletPoints(mesh);
    std::unique_ptr<btConvexHullShape> shape =
        std::make_unique<btConvexHullShape>(points.data(), static_cast<int>(points.size() / 3), 3 * sizeof(float));
    shape->setMargin(NxKit::bulletMargin(mesh));
    // The box cached by the constructor was made with Bullet's default margin, so it must be
    // worked out again after setMargin.
    shape->recalcLocalAabb();
    return std::make_unique<NxShapeBullet>(std::move(shape));
}

// The frame in which the inertia is diagonal: origin at the centroid, axes along the principal
// axes.
NxMat34 MassPoseOf(const NxMeshMass& mass)
{
    return NxMat34(mass.principalAxes, mass.centroid);
}
} // namespace

NxTriangleMeshShape::NxTriangleMeshShape(NxActor& actor, const NxTriangleMeshShapeDesc& desc)
    : NxShape(actor, desc, MakeTriangleMeshShape(*desc.meshData))
    , m_Mesh(desc.meshData)
    , m_MeshFlags(desc.meshFlags)
{
    // Keeps the mesh alive for as long as this shape reads its arrays and tree, even if the SDK
    // releases it meanwhile.
    m_Mesh->addReference();
}

NxTriangleMeshShape::~NxTriangleMeshShape()
{
    // The Bullet shape goes before the arrays it reads can.
    m_Actor->detachTriggerObject(*this);
    // The base class would otherwise destroy the Bullet shape after this body has run, when
    // removeReference may already have deleted the mesh it borrows from. So removeReference comes
    // last.
    m_Bullet->shape.reset();
    m_Mesh->removeReference();
}

double NxTriangleMeshShape::getVolumeDouble() const
{
    return m_Mesh->getMass().volume;
}

void NxTriangleMeshShape::getUnitDensityInertiaDouble(double inertia[3]) const
{
    // The moments belong to the frame from getMassLocalPose, not to the shape's own axes; use the
    // two together.
    const NxMeshMass& mass = m_Mesh->getMass();
    std::copy(mass.principalInertia, mass.principalInertia + 3, inertia);
}

NxMat34 NxTriangleMeshShape::getMassLocalPose() const
{
    return MassPoseOf(m_Mesh->getMass());
}

NxConvexShape::NxConvexShape(NxActor& actor, const NxConvexShapeDesc& desc)
    : NxShape(actor, desc, MakeConvexShape(*desc.meshData))
    , m_Mesh(desc.meshData)
    , m_MeshFlags(desc.meshFlags)
{
    // Paired with removeReference in the destructor.
    m_Mesh->addReference();
}

NxConvexShape::~NxConvexShape()
{
    // The same order as for a triangle mesh shape: removeReference last, since it may delete the
    // mesh.
    m_Actor->detachTriggerObject(*this);
    m_Bullet->shape.reset();
    m_Mesh->removeReference();
}

double NxConvexShape::getVolumeDouble() const
{
    return m_Mesh->getMass().volume;
}

void NxConvexShape::getUnitDensityInertiaDouble(double inertia[3]) const
{
    const NxMeshMass& mass = m_Mesh->getMass();
    std::copy(mass.principalInertia, mass.principalInertia + 3, inertia);
}

NxMat34 NxConvexShape::getMassLocalPose() const
{
    return MassPoseOf(m_Mesh->getMass());
}

// ---------------------------------------------------------------------------
// Queries on mesh shapes

void NxMeshShapeWorldBounds(const NxShape& shape, const NxMat34& pose, NxBounds3& bounds)
{
    // Stays empty when the shape is neither a convex nor a triangle mesh.
    bounds.setEmpty();
    if (const NxConvexShape* convex = const_cast<NxShape&>(shape).isConvexMesh())
    {
        const NxConvexMesh& mesh = convex->getConvexMesh();
        // Goes through the turned corners of the full hull, which gives a tight box; the triangle
        // mesh below gets the box of its turned box, which can be larger but needs no walk over
        // the points.
        for (NxU32 i = 0; i < mesh.getNbVertices(); ++i)
        {
            bounds.include(pose * mesh.getVertex(i));
        }
        return;
    }
    const NxTriangleMeshShape* triangles = const_cast<NxShape&>(shape).isTriangleMesh();
    if (triangles == nullptr)
    {
        return;
    }
    // The mesh's local box turned into the world (Bullet keeps no margin
    // on triangle meshes).
    btVector3 lo;
    btVector3 hi;
    NxKit::treeShape(triangles->getTriangleMesh())->getAabb(btTransform::getIdentity(), lo, hi);
    const NxVec3 centre = pose * NxFromBt((lo + hi) * 0.5F);
    const NxVec3 half = NxFromBt((hi - lo) * 0.5F);
    const NxMat33& m = pose.M;
    // Each world extent adds up the absolute parts of the half sides. With half sides (1, 2, 3)
    // and a quarter turn about z the extents are (2, 1, 3).
    const NxVec3 extents(std::fabs(m.m[0][0]) * half.x + std::fabs(m.m[0][1]) * half.y + std::fabs(m.m[0][2]) * half.z,
                         std::fabs(m.m[1][0]) * half.x + std::fabs(m.m[1][1]) * half.y + std::fabs(m.m[1][2]) * half.z,
                         std::fabs(m.m[2][0]) * half.x + std::fabs(m.m[2][1]) * half.y + std::fabs(m.m[2][2]) * half.z);
    bounds.min = centre - extents;
    bounds.max = centre + extents;
}

bool NxRaycastMeshShape(const NxShape& shape, const NxRay& ray, float maxDistance, NxRaycastHit& hit)
{
    // The maxDistance test is written so that NaN fails as well. A zero direction is refused
    // because RayInFrame divides by its length. On a false return the hit is left untouched.
    if (!ray.orig.isFinite() || !ray.dir.isFinite() || !(maxDistance >= 0.0F) || ray.dir.magnitudeSquared() <= 0.0F)
    {
        return false;
    }
    const NxMat34 pose = shape.getGlobalPose();
    // The ray is brought into the shape's frame, so that the mesh's points and tree can be used as
    // they are stored.
    const FrameRay local = RayInFrame(pose, ray);
    NxShape& mutableShape = const_cast<NxShape&>(shape);

    if (NxConvexShape* convex = mutableShape.isConvexMesh())
    {
        // The entry into the hull: a front face at a distance of 0 or more
        // (a ray from inside meets only back faces ahead of it).
        const NxConvexMesh& mesh = convex->getConvexMesh();
        bool found = false;
        double best = maxDistance;
        Vec3d bestNormal{0.0, 0.0, 0.0};
        for (NxU32 i = 0; i < mesh.getNbTriangles(); ++i)
        {
            NxVec3 c[3];
            mesh.getTriangle(i, c);
            const Vec3d corners[3] = {ToVec3d(c[0]), ToVec3d(c[1]), ToVec3d(c[2])};
            double t = 0.0;
            double u = 0.0;
            double v = 0.0;
            // A hit at exactly maxDistance counts, as best starts there. Back faces are left out,
            // which is why a ray from inside finds nothing.
            if (RayTriangle(local, corners, false, t, u, v) && t <= best)
            {
                found = true;
                best = t;
                const Vec3d n = Cross(Sub(corners[1], corners[0]), Sub(corners[2], corners[0]));
                const double length = std::sqrt(Dot(n, n));
                bestNormal = Vec3d{n.x / length, n.y / length, n.z / length};
            }
        }
        if (!found)
        {
            return false;
        }
        // A convex shape reports face 0 and no barycentric weights.
        FillHit(shape, pose, ray, best, bestNormal, 0, 0.0, 0.0, hit);
        return true;
    }

    NxTriangleMeshShape* triangles = mutableShape.isTriangleMesh();
    if (triangles == nullptr)
    {
        return false;
    }
    const NxTriangleMesh& mesh = triangles->getTriangleMesh();
    btBvhTriangleMeshShape* tree = NxKit::treeShape(mesh);
    btVector3 lo;
    btVector3 hi;
    tree->getAabb(btTransform::getIdentity(), lo, hi);
    // Only the stretch of the ray over the mesh's box goes to the tree, so
    // that a ray of the largest float's length stays finite.
    const btVector3 pad(1e-3F, 1e-3F, 1e-3F);
    double enter = 0.0;
    double leave = 0.0;
    // The padding gives a flat mesh's box some thickness and makes up for rounding at its sides.
    // For a mesh 10 units across and 100 away, a ray of length 1e30 is cut to about the stretch
    // from 100 to 110.
    if (!ClipToBox(local, lo - pad, hi + pad, maxDistance, enter, leave))
    {
        return false;
    }
    // Back to float just for Bullet's walk of the tree; the exact distance is worked out again in
    // the callback.
    const btVector3 from(static_cast<float>(local.origin.x + enter * local.direction.x),
                         static_cast<float>(local.origin.y + enter * local.direction.y),
                         static_cast<float>(local.origin.z + enter * local.direction.z));
    const btVector3 to(static_cast<float>(local.origin.x + leave * local.direction.x),
                       static_cast<float>(local.origin.y + leave * local.direction.y),
                       static_cast<float>(local.origin.z + leave * local.direction.z));
    // Given the full ray and the full maxDistance, so the distance found counts from the ray's
    // origin and not from enter.
    NearestTriangle nearest(local, (triangles->getMeshFlags() & NX_MESH_DOUBLE_SIDED) != 0, maxDistance);
    tree->performRaycast(&nearest, from, to);
    if (!nearest.m_Found)
    {
        return false;
    }
    // u, v are reported against the triangle's corners as the mesh gave
    // them; a flipped cook swapped corners 1 and 2, so u and v swap back.
    const double u = mesh.isFlipped() ? nearest.m_V : nearest.m_U;
    const double v = mesh.isFlipped() ? nearest.m_U : nearest.m_V;
    // The triangle index needs no change for a flipped mesh: the flip swaps corners within a
    // triangle, not the triangles.
    FillHit(shape, pose, ray, nearest.m_Best, nearest.m_Normal, static_cast<NxU32>(nearest.m_Index), u, v, hit);
    return true;
}

void NxMeshShapeHitDetails(const NxShape& shape, NxU32 faceIndex, const NxVec3& worldImpact, NxRaycastHit& hit)
{
    // Set first, so the early returns leave zeros. A shape that is not a triangle mesh, or a face
    // index out of range, ends with face 0. The other fields of the hit are not touched.
    hit.faceID = 0;
    hit.u = 0.0F;
    hit.v = 0.0F;
    NxTriangleMeshShape* triangles = const_cast<NxShape&>(shape).isTriangleMesh();
    NxVec3 corners[3];
    if (triangles == nullptr || !triangles->getTriangleMesh().getTriangle(faceIndex, corners))
    {
        return;
    }
    hit.faceID = faceIndex;
    // The impact in the shape's frame, projected onto the triangle's plane.
    const NxMat34 pose = shape.getGlobalPose();
    const NxVec3 local = pose.inverseRT() * worldImpact;
    const Vec3d p0 = ToVec3d(corners[0]);
    const Vec3d e1 = Sub(ToVec3d(corners[1]), p0);
    const Vec3d e2 = Sub(ToVec3d(corners[2]), p0);
    const Vec3d d = Sub(ToVec3d(local), p0);
    // Solves d = u * e1 + v * e2 by least squares, which drops the part of d along the normal.
    // With edges (4, 0, 0) and (0, 4, 0) and d = (1, 2, 0.1) the denominator is 256, u = 64 / 256
    // = 0.25 and v = 128 / 256 = 0.5.
    const double d11 = Dot(e1, e1);
    const double d12 = Dot(e1, e2);
    const double d22 = Dot(e2, e2);
    const double denominator = d11 * d22 - d12 * d12;
    // This is the squared length of the edges' cross product, so 0 means a triangle without area.
    // The face index is kept and u and v stay 0.
    if (!(denominator > 0.0))
    {
        return;
    }
    const double d1 = Dot(d, e1);
    const double d2 = Dot(d, e2);
    const float u = static_cast<float>((d22 * d1 - d12 * d2) / denominator);
    const float v = static_cast<float>((d11 * d2 - d12 * d1) / denominator);
    // Against the corners in the mesh's own order (see the shape raycast).
    const bool flipped = triangles->getTriangleMesh().isFlipped();
    hit.u = flipped ? v : u;
    hit.v = flipped ? u : v;
}

// A face index alone does not say which of an actor's mesh shapes was hit, as several may have a
// triangle with that number. The one whose triangle lies nearest to the impact is taken; null when
// no shape qualifies.
NxShape* NxFindMeshShapeOfHit(const NxActor& actor, NxU32 faceIndex, const NxVec3& worldImpact)
{
    NxShape* best = nullptr;
    double bestDistance = HUGE_VAL;
    for (NxU32 i = 0; i < actor.getNbShapes(); ++i)
    {
        NxShape* shape = actor.getShapes()[i];
        NxTriangleMeshShape* triangles = shape->isTriangleMesh();
        NxVec3 corners[3];
        // Triggers are passed over, and so are meshes with too few triangles for this index.
        if (triangles == nullptr || shape->isTrigger() || !triangles->getTriangleMesh().getTriangle(faceIndex, corners))
        {
            continue;
        }
        // The impact's distance from the triangle (plane and edges alike),
        // in the shape's frame.
        const Vec3d p = ToVec3d(shape->getGlobalPose().inverseRT() * worldImpact);
        const Vec3d a = ToVec3d(corners[0]);
        const Vec3d e1 = Sub(ToVec3d(corners[1]), a);
        const Vec3d e2 = Sub(ToVec3d(corners[2]), a);
        const Vec3d d = Sub(p, a);
        const double d11 = Dot(e1, e1);
        const double d12 = Dot(e1, e2);
        const double d22 = Dot(e2, e2);
        const double denominator = d11 * d22 - d12 * d12;
        // No area, so the weights cannot be solved for; the shape is passed over.
        if (!(denominator > 0.0))
        {
            continue;
        }
        double u = (d22 * Dot(d, e1) - d12 * Dot(d, e2)) / denominator;
        double v = (d11 * Dot(d, e2) - d12 * Dot(d, e1)) / denominator;
        // Brings the weights back into the triangle: negative ones become 0, then a sum above 1 is
        // scaled down to 1. For example (1.5, 0.5) becomes (0.75, 0.25), and (-0.2, 1.5) becomes
        // (0, 1).
        u = std::max(0.0, u);
        v = std::max(0.0, v);
        if (u + v > 1.0)
        {
            const double sum = u + v;
            u /= sum;
            v /= sum;
        }
        const Vec3d nearest{a.x + u * e1.x + v * e2.x, a.y + u * e1.y + v * e2.y, a.z + u * e1.z + v * e2.z};
        const Vec3d gap = Sub(p, nearest);
        // The squared distance, which is enough for comparing.
        const double distance = Dot(gap, gap);
        // Strictly less, so of two shapes at the same distance the first in the actor's list is
        // kept.
        if (distance < bestDistance)
        {
            bestDistance = distance;
            best = shape;
        }
    }
    return best;
}
