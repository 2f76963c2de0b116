/*
 * Checks the ellipsoid and mesh particle emitters, and the random shape helpers under them,
 * against a second model computed in double. Each emitter test gets a new game object from the
 * fixture, which fixes the frame time and seeds the emitter class's shared generator with 1. The
 * golden tests apply settings, move the emitter, emit, and then replay the same draws in the same
 * order through ReferenceRand, so a changed order shows up as wrong values and a changed number of
 * draws as a different final state. Further tests cover statistics, unusable meshes, the mesh
 * filter's message and the stored form.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Camera/StoredObjectFile.h"
#include "Tests/Particles/ParticleTestEnvironment.h"
#include "Tests/TestSupport/LogCapture.h"

namespace
{
// One eighth is exact in binary, so dividing the emitter's movement by it adds no rounding: a step
// of 1 is a speed of 8.
const float kDeltaTime = 0.125F;
const double kPi = 3.14159265358979323846;
// Compared as a whole string through CountExact, so any change to the emitter's wording has to be
// made here too.
const char kIndexMessage[] =
    "Mesh particle emitter requires 16 bit index buffers. Please use a mesh with fewer vertices.";

// Every read gets an instance ID that no earlier read in this process was given: 871002, then
// 871004, and so on.
int NextReadInstanceID()
{
    static int next = 871000;
    next += 2;
    return next;
}

// ---------------------------------------------------------------------------
// Expected values, computed in double from the generator's formula and the
// emitters' order of draws, without the code under test.

struct D3
{
    double x, y, z;
};

D3 operator+(const D3& a, const D3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator-(const D3& a, const D3& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator*(const D3& a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
D3 Mul(const D3& a, const D3& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
D3 FromVector(const Vector3f& v)
{
    return {v.x, v.y, v.z};
}
double Length(const D3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// Lengths up to 1e-5 give the zero vector instead of a division by almost nothing; (3, 0, -4) has
// length 5 and gives (0.6, 0, -0.8). The tangent expectations depend on the zero result.
D3 NormalizedOrZero(const D3& v)
{
    const double length = Length(v);
    return length > 1e-5 ? v * (1.0 / length) : D3{0, 0, 0};
}

// The rotation of 120 degrees about (1, 1, 1), quaternion (0.5, 0.5, 0.5, 0.5):
// x goes to y, y to z, z to x.
const Quaternionf kCyclicRotation(0.5F, 0.5F, 0.5F, 0.5F);
// Applies kCyclicRotation by moving components, which adds no rounding: (2, 1, 0.5) becomes (0.5,
// 2, 1). The two must be changed together.
D3 Cyclic(const D3& v)
{
    return {v.z, v.x, v.y};
}

// A linear congruential generator with 32 bits of state that gives out 15 bits per draw. The state
// wraps modulo 2^32 by unsigned arithmetic. From state 1 the first step gives 2745024, and shifted
// right by 16 that is a draw of 41.
class ReferenceRand
{
public:
    uint32_t Next()
    {
        m_State = m_State * 214013U + 2531011U;
        return (m_State >> 16) & 0x7FFFU;
    }
    // Both ends are reachable: a draw of 0 gives 0 and a draw of 32767 gives exactly 1.
    double Unit() { return Next() / 32767.0; }
    // Draw 0 gives the maximum.
    double Between(double min, double max)
    {
        const double r = Unit();
        // The blend runs backwards from max to min. Between 1 and 3, a first draw of 41 gives r =
        // 0.00125 and a result of about 2.9975.
        return max * (1.0 - r) + min * r;
    }
    // The upper end is exclusive and max must be greater than min, since equal bounds would divide
    // by zero. Ranged(0, 4) with a draw of 41 gives 1.
    int Ranged(int min, int max) { return min + static_cast<int>(Next() % static_cast<uint32_t>(max - min)); }
    // Takes two draws, height first and angle second. A uniform height combined with a uniform
    // angle spreads the points evenly over the sphere's surface.
    D3 UnitVector()
    {
        const double u1 = Unit();
        const double u2 = Unit();
        const double z = 1.0 - 2.0 * u1;
        // The clamp keeps a rounding error at the poles from putting a negative number under the
        // root.
        const double radius = std::sqrt(std::max(0.0, 1.0 - z * z));
        const double angle = (1.0 - u2) * 2.0 * kPi;
        return {radius * std::cos(angle), radius * std::sin(angle), z};
    }
    // Takes three draws. The cube root makes the points uniform in volume: a share of 0.125 lands
    // at radius 0.5, inside which lies one eighth of the ball.
    D3 InsideUnitSphere()
    {
        const D3 v = UnitVector();
        return v * std::cbrt(Unit());
    }
    // Compared with the real generator's seed after an emission. Equal states mean that both sides
    // took the same number of draws, even where a drawn value has no visible effect.
    uint32_t State() const { return m_State; }

private:
    uint32_t m_State = 1;
};

// The energy is held in the particle's own units, 1024 to a second plus one, as Energy computes
// it, and not in seconds.
struct ExpectedParticle
{
    D3 position;
    D3 velocity;
    double size;
    double energy;
};

// What every shape shares at birth.
struct EmitterSetup
{
    // The emitter's position before and after its move, and the start speed that all its particles
    // have in common before the shape and random parts are added.
    D3 prev, cur, velocityOffset;
    double minEnergy, maxEnergy, minSize, maxSize;
    D3 rndVelocity;
};

void ExpectNear(const D3& expected, const Vector3f& actual, double tolerance, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
    EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
    EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

void ExpectParticle(const ExpectedParticle& expected, const ParticleEmitter& emitter, int index)
{
    SCOPED_TRACE("particle " + std::to_string(index));
    const Particle& p = emitter.GetParticles()[index];
    ExpectNear(expected.position, emitter.GetPositions()[index], 1e-4, "position");
    ExpectNear(expected.velocity, p.velocity, 1e-4, "velocity");
    EXPECT_NEAR(expected.size, p.size, 1e-5);
    // Energies are whole numbers after rounding down, so a tiny difference between float and
    // double near a step can move the result by one full unit.
    EXPECT_NEAR(expected.energy, p.energy, 1.0);
    EXPECT_EQ(255, p.color.r);
    EXPECT_EQ(255, p.color.g);
    EXPECT_EQ(255, p.color.b);
    EXPECT_EQ(255, p.color.a);
    const MinMaxAABB& bounds = emitter.GetPrivateInfo().aabb;
    const Vector3f& position = emitter.GetPositions()[index];
    EXPECT_TRUE(bounds.m_Min.x <= position.x && bounds.m_Min.y <= position.y && bounds.m_Min.z <= position.z &&
                bounds.m_Max.x >= position.x && bounds.m_Max.y >= position.y && bounds.m_Max.z >= position.z)
        << "the bounds grow by every new position";
}

// Takes one draw. The frame time is added to the drawn life before rounding down: a life of 1
// gives 1.125 * 1024 = 1152, plus one is 1153.
double Energy(ReferenceRand& rand, const EmitterSetup& setup)
{
    const double life = rand.Between(setup.minEnergy, setup.maxEnergy) + kDeltaTime;
    return std::floor(life * 1024.0) + 1.0;
}

// Time share and path share.
D3 StartOnPath(ReferenceRand& rand, const EmitterSetup& setup)
{
    // The time share must be drawn before the path share. With the golden settings and both shares
    // at 0.5, the start speed (4, 2, 0) acts for 0.0625 and adds (0.25, 0.125, 0), and half the
    // path adds (0.5, 0, 0), so (1, 2, 3) becomes (1.75, 2.125, 3).
    const double timeShare = rand.Unit();
    D3 position = setup.prev + setup.velocityOffset * (kDeltaTime * (1.0 - timeShare));
    const double pathShare = rand.Unit();
    return position + (setup.cur - setup.prev) * pathShare;
}

// ---------------------------------------------------------------------------
// Objects

struct MeshDeleter
{
    // Engine objects end through DestroyObject and not through delete. unique_ptr does not call
    // the deleter for a null pointer, so an empty holder needs no check here.
    void operator()(Mesh* mesh) const { DestroyObject(mesh); }
};
typedef std::unique_ptr<Mesh, MeshDeleter> MeshHolder;

// Empty indices or normals skip their setter, which is how tests get a mesh without triangles or
// without normals. The returned holder owns the mesh, so it has to stay in scope while an emitter
// uses it.
MeshHolder MakeMesh(const std::vector<Vector3f>& vertices, const std::vector<std::uint16_t>& indices, bool strip,
                    const std::vector<Vector3f>& normals = {})
{
    MeshHolder mesh(static_cast<Mesh*>(Object::Produce(ClassID(Mesh))));
    EXPECT_TRUE(mesh->SetVertices(vertices.data(), static_cast<unsigned>(vertices.size())));
    if (!indices.empty())
    {
        EXPECT_TRUE(mesh->SetTriangles(indices.data(), static_cast<unsigned>(indices.size()), 0, strip));
    }
    if (!normals.empty())
    {
        EXPECT_TRUE(mesh->SetNormals(normals.data(), static_cast<int>(normals.size())));
    }
    return mesh;
}

// The mesh's stored layout, enough to store a mesh with 32-bit indices
// (which no setter makes).
struct StoredMesh
{
    // Goes by the name of the real type, because the bytes written from this struct are read back
    // as a Mesh.
    static const char* GetTypeString() { return "Mesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The order of the transfers below is the stored layout, so neither it nor the version may
        // change on its own. The alignment follows the index buffer because a byte array can end
        // at any offset.
        transfer.SetVersion(2);
        TRANSFER(m_Name);
        TRANSFER(m_Use16BitIndices);
        TRANSFER(m_IndexBuffer);
        transfer.Align();
        TRANSFER(m_SubMeshes);
        TRANSFER(m_Vertices);
    }
    std::string m_Name = "wide";
    std::int32_t m_Use16BitIndices = 0;
    std::vector<std::uint8_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    std::vector<Vector3f> m_Vertices;
};

// Builds one triangle with 4-byte indices, writes it as an object file in memory and lets the
// engine's own reader create the mesh. Callers check the result for null before they use it.
MeshHolder ReadMeshWith32BitIndices()
{
    StoredMesh stored;
    stored.m_Vertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    const std::uint32_t indices[] = {0, 1, 2};
    // The index buffer is raw bytes, so three 32-bit indices take 12 bytes, where 16-bit ones
    // would take 6.
    stored.m_IndexBuffer.resize(sizeof(indices));
    std::memcpy(stored.m_IndexBuffer.data(), indices, sizeof(indices));
    SubMesh submesh;
    submesh.indexCount = 3;
    submesh.triangleCount = 1;
    stored.m_SubMeshes.push_back(submesh);
    // Declared before the file that is opened over it, so the buffer is destroyed after the file.
    const std::vector<std::uint8_t> bytes = WriteStoredObject(stored, "Mesh", ClassID(Mesh));
    SerializedFile file;
    EXPECT_TRUE(file.InitializeMemory("wide", bytes.data(), static_cast<int>(bytes.size()), 0));
    return MeshHolder(static_cast<Mesh*>(file.ReadObject(1, NextReadInstanceID(), kCreateObjectDefault)));
}

// Looks at direct children and does not descend further. The pointer leads into the given tree, so
// it is valid while that tree lives, and it is null when no child has the name.
const TypeTree* FindField(const TypeTree& tree, const char* name)
{
    for (const TypeTree& child : tree.m_Children)
        if (child.m_FieldName == name)
            return &child;
    return nullptr;
}

// Gives entries such as "bool m_OneShot" in stored order. A tree with fewer children than asked
// for returns them all, so the comparison fails with a readable list instead of stepping before
// the beginning.
std::vector<std::string> LastFieldNames(const TypeTree& tree, size_t count)
{
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(child.m_TypeName + " " + child.m_FieldName);
    if (names.size() < count)
        return names;
    return std::vector<std::string>(names.end() - count, names.end());
}

// Shared by both emitter kinds. The generator belongs to the emitter class and not to an instance,
// so its state would carry over from one test to the next without the seeding in SetUp.
template<class Emitter>
class EmitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ParticleTest::SetFrameDeltaTime(kDeltaTime);
        m_Object = &CreateGameObject("emitter", "Transform", Emitter::GetClassStringStatic(), nullptr);
        m_Emitter = m_Object->QueryComponent<Emitter>();
        m_Transform = m_Object->QueryComponent<Transform>();
        // A fatal failure here makes the test framework skip the test body but still run TearDown,
        // which needs m_Object; that is already set at this point.
        ASSERT_NE(nullptr, m_Emitter);
        ASSERT_NE(nullptr, m_Transform);
        Emitter::GetRand().SetSeed(1);
    }

    void TearDown() override { DestroyObjectMonoImmediate(PPtr<Object>(m_Object->GetInstanceID()), false); }

    // Local space without any start speed: a particle starts exactly at the
    // shape's point.
    void UseStillLocalSpace()
    {
        m_Emitter->SetUseWorldSpace(false);
        // Equal bounds fix the energy, but the emitter still takes its draw for it, so replays
        // must count that draw.
        m_Emitter->SetMinEnergy(1.0F);
        m_Emitter->SetMaxEnergy(1.0F);
    }

    // Emits once (the first emission resets the emitter's path), moves the
    // emitter and empties the store: the next emission travels along
    // (1, 0, 0) from (1, 2, 3).
    void MoveAfterFirstEmission()
    {
        m_Transform->SetPosition(Vector3f(1, 2, 3));
        m_Transform->SetRotation(kCyclicRotation);
        // This particle serves to start the path at (1, 2, 3). Its position and its draws are
        // thrown away by the clear and the new seed below.
        m_Emitter->Emit(1);
        m_Emitter->ResetEmitterPos();
        // Moving after the path reset, and not before it, leaves a step of exactly (1, 0, 0) for
        // the next emission.
        m_Transform->SetPosition(Vector3f(2, 2, 3));
        m_Emitter->ClearParticles();
        // Seeded last, because the first emission has already advanced the generator and the
        // replays start from state 1.
        Emitter::GetRand().SetSeed(1);
    }

    // The settings the golden tests share, and what they make of the start
    // speed: R (1, 0, 0) + (0, 1, 0) + (1, 0, 0) / dt * 0.5 = (4, 2, 0).
    EmitterSetup ApplyGoldenSettings()
    {
        // Each value below appears twice, once for the emitter and once in the returned setup, and
        // both must agree. The speed offset and the two positions hold only once
        // MoveAfterFirstEmission has run, which callers do after this.
        m_Emitter->SetMinEnergy(1.0F);
        m_Emitter->SetMaxEnergy(3.0F);
        m_Emitter->SetMinSize(0.5F);
        m_Emitter->SetMaxSize(1.5F);
        m_Emitter->SetRndVelocity(Vector3f(1, 2, 3));
        m_Emitter->SetWorldVelocity(Vector3f(0, 1, 0));
        m_Emitter->SetLocalVelocity(Vector3f(1, 0, 0));
        m_Emitter->SetEmitterVelocityScale(0.5F);
        // The ellipsoid test adds this to its expected speeds. The mesh expectations leave it out,
        // so they also show that the mesh emitter ignores it.
        m_Emitter->SetTangentVelocity(Vector3f(0.5F, 0.7F, 0.9F));
        EmitterSetup setup;
        setup.prev = {1, 2, 3};
        setup.cur = {2, 2, 3};
        setup.velocityOffset = {4, 2, 0};
        setup.minEnergy = 1;
        setup.maxEnergy = 3;
        setup.minSize = 0.5;
        setup.maxSize = 1.5;
        setup.rndVelocity = {1, 2, 3};
        return setup;
    }

    Torvu::GameObject* m_Object = nullptr;
    Emitter* m_Emitter = nullptr;
    Transform* m_Transform = nullptr;
};

typedef EmitterTest<EllipsoidParticleEmitter> EllipsoidEmitterTest;
typedef EmitterTest<MeshParticleEmitter> MeshEmitterTest;
} // namespace

// ---------------------------------------------------------------------------
// Shape functions

TEST(ParticleShapes, BarycentricCoordinatesFoldIntoTheTriangle)
{
    Rand rand(1);
    ReferenceRand reference;
    for (int i = 0; i < 50; i++)
    {
        double u = reference.Unit();
        double v = reference.Unit();
        // Points beyond the diagonal of the unit square are mirrored back into the triangle: (0.8,
        // 0.6) becomes (0.2, 0.4), which leaves 0.4 for the third weight.
        if (u + v > 1.0)
        {
            u = 1.0 - u;
            v = 1.0 - v;
        }
        const Vector3f coord = RandomBarycentricCoord(rand);
        EXPECT_NEAR(u, coord.x, 1e-6);
        EXPECT_NEAR(v, coord.y, 1e-6);
        EXPECT_NEAR(1.0 - u - v, coord.z, 1e-6);
        EXPECT_GE(coord.z, -1e-6F);
    }
    EXPECT_EQ(reference.State(), rand.GetSeed()) << "two draws each";
}

// Zero has no inverse root, and the result 0 instead of infinity is what lets NormalizeFast return
// a zero vector unchanged.
TEST(ParticleShapes, FastNormalizeKeepsZero)
{
    EXPECT_EQ(0.0F, FastInvSqrt(0.0F));
    EXPECT_FLOAT_EQ(0.5F, FastInvSqrt(4.0F));
    EXPECT_EQ(Vector3f(0, 0, 0), NormalizeFast(Vector3f(0, 0, 0)));
    const Vector3f n = NormalizeFast(Vector3f(3, 0, -4));
    EXPECT_FLOAT_EQ(0.6F, n.x);
    EXPECT_EQ(0.0F, n.y);
    EXPECT_FLOAT_EQ(-0.8F, n.z);
}

TEST(ParticleShapes, PointsBetweenEllipsoidsScaleEachAxis)
{
    Rand rand(1);
    ReferenceRand reference;
    for (int i = 0; i < 20; i++)
    {
        const D3 onSurface = Mul(reference.UnitVector(), D3{2, 3, 4});
        const double r = reference.Unit();
        // The range limits the cube of the radius and not the radius itself. With 0.25, r = 0
        // gives the outer surface and r = 1 gives a factor of about 0.63.
        const D3 expected = onSurface * std::cbrt((1.0 - r) + 0.25 * r);
        ExpectNear(expected, RandomPointBetweenEllipsoid(rand, Vector3f(2, 3, 4), 0.25F), 1e-5, "between");
        const D3 inside = Mul(reference.InsideUnitSphere(), D3{2, 3, 4});
        ExpectNear(inside, RandomPointInsideEllipsoid(rand, Vector3f(2, 3, 4)), 1e-5, "inside");
    }
    // Both functions take three draws, so the states agree after 20 rounds only if neither takes
    // one more or less.
    EXPECT_EQ(reference.State(), rand.GetSeed());
}

// ---------------------------------------------------------------------------
// The ellipsoid emitter

TEST_F(EllipsoidEmitterTest, ANewEmitterIsTheUnitBall)
{
    // Together with a range of 0 this means the whole ball is filled, down to the centre.
    EXPECT_EQ(Vector3f(1, 1, 1), m_Emitter->GetEllipsoid());
    EXPECT_EQ(0.0F, m_Emitter->GetMinEmitterRange());
}

TEST_F(EllipsoidEmitterTest, GoldenDrawsInWorldSpace)
{
    const EmitterSetup setup = ApplyGoldenSettings();
    m_Emitter->SetEllipsoid(Vector3f(2, 1, 0.5F));
    m_Emitter->SetMinEmitterRange(0.3F);
    MoveAfterFirstEmission();
    m_Emitter->Emit(3);
    ASSERT_EQ(3, m_Emitter->GetParticleCount());
    ASSERT_EQ(3u, m_Emitter->GetPositions().size());

    ReferenceRand rand;
    for (int i = 0; i < 3; i++)
    {
        ExpectedParticle expected;
        // The statements below follow the emitter's order of draws: energy, two path shares, three
        // for the shape, three for the random speed, and size. Each statement makes at most one
        // drawing call, since C++ leaves the order of operands open.
        expected.energy = Energy(rand, setup);
        expected.position = StartOnPath(rand, setup);
        // The shape point stays in the emitter's own space here, because the tangents further down
        // are built from the unrotated s. Each part is rotated when it is added.
        const D3 onSurface = Mul(rand.UnitVector(), D3{2, 1, 0.5});
        const double r = rand.Unit();
        const D3 s = onSurface * std::cbrt((1.0 - r) + 0.3 * r);
        expected.position = expected.position + Cyclic(s);
        expected.velocity = setup.velocityOffset + Cyclic(Mul(rand.InsideUnitSphere(), setup.rndVelocity));
        // The three directions are normalized one by one before they are rotated and scaled by
        // their speeds. Normalizing the sum instead would give other values.
        const D3 a = NormalizedOrZero({s.z, 0, -s.x});
        const D3 b = NormalizedOrZero({s.x, 0, -s.y});
        const D3 c = NormalizedOrZero(s);
        expected.velocity = expected.velocity + Cyclic(a * 0.5) + Cyclic(b * 0.7) + Cyclic(c * 0.9);
        expected.size = rand.Between(setup.minSize, setup.maxSize);
        ExpectParticle(expected, *m_Emitter, i);
    }
    EXPECT_EQ(rand.State(), EllipsoidParticleEmitter::GetRand().GetSeed()) << "ten draws per particle";
}

// Uses the unit ball of a new emitter, so the cube of a point's length can be compared with the
// range directly.
TEST_F(EllipsoidEmitterTest, TheRangeKeepsPointsOutOfTheInnerShell)
{
    UseStillLocalSpace();
    const struct
    {
        float range;
        double minCube; // |p|^3 is uniform between range and 1
    } cases[] = {{1.0F, 1.0}, {0.5F, 0.5}, {0.0F, 0.0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.range);
        m_Emitter->ClearParticles();
        m_Emitter->SetMinEmitterRange(c.range);
        m_Emitter->Emit(2000);
        ASSERT_EQ(2000, m_Emitter->GetParticleCount());
        // For a range of 0.5 the expected mean is 0.75. With 2000 points the mean of the widest
        // case scatters by about 0.0065, so a tolerance of 0.03 is over four times that, and the
        // fixed seed makes every run the same.
        double sum = 0.0;
        for (const Vector3f& p : m_Emitter->GetPositions())
        {
            const double cube = std::pow(Length(FromVector(p)), 3.0);
            ASSERT_GE(cube, c.minCube - 1e-4);
            ASSERT_LE(cube, 1.0 + 1e-4);
            sum += cube;
        }
        // Uniform in volume: the mean of |p|^3 is halfway between the shells.
        EXPECT_NEAR((c.minCube + 1.0) / 2.0, sum / 2000.0, 0.03);
    }
}

// With s = (0, y, 0) the first tangent (s.z, 0, -s.x) is zero and must give no speed instead of a
// division by zero. The second is (0, 0, -y) and the third is s itself, so both flip with the sign
// of y.
TEST_F(EllipsoidEmitterTest, APointOnTheYAxisHasNoFirstTangent)
{
    UseStillLocalSpace();
    // A flat ellipsoid puts every point on the y axis: s = (0, y, 0).
    m_Emitter->SetEllipsoid(Vector3f(0, 1, 0));
    const struct
    {
        Vector3f tangentVelocity;
        Vector3f perUnitY; // the speed for a point at +y; it flips with the sign of y
    } cases[] = {
        {Vector3f(5, 0, 0), Vector3f(0, 0, 0)},
        {Vector3f(0, 5, 0), Vector3f(0, 0, -5)}, // the second tangent is (s.x, 0, -s.y)
        {Vector3f(0, 0, 5), Vector3f(0, 5, 0)},
    };
    for (const auto& c : cases)
    {
        // The sum labels the three cases as 5, 10 and 15 in failure messages.
        SCOPED_TRACE(c.tangentVelocity.x + 2 * c.tangentVelocity.y + 3 * c.tangentVelocity.z);
        m_Emitter->ClearParticles();
        m_Emitter->SetTangentVelocity(c.tangentVelocity);
        m_Emitter->Emit(20);
        for (int i = 0; i < 20; i++)
        {
            const Vector3f& p = m_Emitter->GetPositions()[i];
            ASSERT_EQ(0.0F, p.x);
            ASSERT_EQ(0.0F, p.z);
            // So close to the centre the direction can normalize to zero, and then no speed of 5
            // would be there to compare.
            if (std::fabs(p.y) <= 1e-5F)
                continue;
            const float sign = p.y > 0.0F ? 1.0F : -1.0F;
            ExpectNear(FromVector(c.perUnitY * sign), m_Emitter->GetParticles()[i].velocity, 1e-5, "tangent speed");
        }
    }
}

TEST_F(EllipsoidEmitterTest, StoredFormKeepsTheShapeAfterTheEmitterFields)
{
    m_Emitter->SetEllipsoid(Vector3f(3, 4, 5));
    m_Emitter->SetMinEmitterRange(0.75F);
    m_Emitter->SetMinSize(0.25F);
    m_Emitter->SetTangentVelocity(Vector3f(1, 2, 3));

    TypeTree tree;
    GenerateTypeTree(*m_Emitter, tree);
    EXPECT_EQ("EllipsoidParticleEmitter", tree.m_TypeName);
    // Names, types and order are all part of the stored form, so a swapped or renamed field fails
    // here even if a write and read with the same code would still agree.
    EXPECT_EQ((std::vector<std::string>{"bool m_OneShot", "Vector3f m_Ellipsoid", "float m_MinEmitterRange"}),
              LastFieldNames(tree, 3));
    const TypeTree* oneShot = FindField(tree, "m_OneShot");
    const TypeTree* ellipsoid = FindField(tree, "m_Ellipsoid");
    const TypeTree* range = FindField(tree, "m_MinEmitterRange");
    ASSERT_TRUE(oneShot != nullptr && ellipsoid != nullptr && range != nullptr);
    EXPECT_NE(0, oneShot->m_MetaFlags & kAlignBytesFlag) << "aligned before the shape";
    // The two masked bits describe the field's type and its children, and they are removed so that
    // the comparison sees just the flags set on the field itself.
    EXPECT_EQ(kSettingFieldMask, ellipsoid->m_MetaFlags & ~kAnyChildUsesAlignBytesFlag & ~kValueTypeMask);
    EXPECT_EQ(0, range->m_MetaFlags);

    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        // A new capture for each byte order, so that messages from one round are not counted in
        // the other.
        LogCapture log;
        EllipsoidParticleEmitter* copy =
            WriteAndReadBack(*m_Emitter, {m_Object, m_Transform, m_Emitter}, order, NextReadInstanceID());
        ASSERT_NE(nullptr, copy) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_EQ(Vector3f(3, 4, 5), copy->GetEllipsoid());
        EXPECT_EQ(0.75F, copy->GetMinEmitterRange());
        EXPECT_EQ(0.25F, copy->GetMinSize());
        EXPECT_EQ(Vector3f(1, 2, 3), copy->GetTangentVelocity());
        // The copy does not belong to the fixture's object, so each round destroys its own.
        DestroyObject(copy);
    }
}

// ---------------------------------------------------------------------------
// The mesh emitter

namespace
{
const std::vector<Vector3f> kQuadVertices = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                             Vector3f(1, 1, 1)};
// Most of these are not unit length, which makes the golden tests notice if the emitter leaves out
// the normalization.
const std::vector<Vector3f> kQuadNormals = {Vector3f(0, 0, 1), Vector3f(0, 1, 1), Vector3f(1, 0, 2),
                                            Vector3f(-1, 2, 1)};

// A particle of the golden mesh tests from a mesh-space point and normal,
// with the transform's scale (2, 1, 0.5), after the energy (and the choice of
// the point) has been drawn.
ExpectedParticle FinishMeshParticle(ReferenceRand& rand, const EmitterSetup& setup, double energy, const D3& point,
                                    const D3& normal, double minNormal, double maxNormal)
{
    // Takes seven draws: two for the path, one for the normal speed, three for the random speed
    // and one for the size. Callers must have drawn the energy and the point already.
    const D3 scale = {2, 1, 0.5};
    ExpectedParticle expected;
    expected.energy = energy;
    expected.position = StartOnPath(rand, setup) + Cyclic(Mul(point, scale));
    // (R S)^-T = R S^-1 for a rotation R and a scale S.
    const D3 direction = NormalizedOrZero(Cyclic(D3{normal.x / scale.x, normal.y / scale.y, normal.z / scale.z}));
    // The normal is divided by the scale, turned and then normalized: (0, 1, 1) becomes (0, 1, 2),
    // then (2, 0, 1), then that over the root of 5. The drawn speed is therefore not stretched by
    // the transform.
    expected.velocity = setup.velocityOffset + direction * rand.Between(minNormal, maxNormal);
    expected.velocity = expected.velocity + Cyclic(Mul(rand.InsideUnitSphere(), setup.rndVelocity));
    expected.size = rand.Between(setup.minSize, setup.maxSize);
    return expected;
}

// Weights belong to corners in stored order: u to the first, v to the second, w to the third. A
// blended normal is left unnormalized here, since FinishMeshParticle does that after the scaling.
D3 Blend(const std::vector<Vector3f>& values, const std::uint16_t* corners, double u, double v, double w)
{
    return FromVector(values[corners[0]]) * u + FromVector(values[corners[1]]) * v + FromVector(values[corners[2]]) * w;
}
} // namespace

TEST_F(MeshEmitterTest, ResetClearsTheFourSettings)
{
    m_Emitter->SetInterpolateTriangles(true);
    m_Emitter->SetSystematic(true);
    m_Emitter->SetMinNormalVelocity(1.0F);
    m_Emitter->SetMaxNormalVelocity(2.0F);
    m_Emitter->Reset();
    EXPECT_FALSE(m_Emitter->GetInterpolateTriangles());
    EXPECT_FALSE(m_Emitter->GetSystematic());
    EXPECT_EQ(0.0F, m_Emitter->GetMinNormalVelocity());
    EXPECT_EQ(0.0F, m_Emitter->GetMaxNormalVelocity());
}

// Random vertices, triangles of a list, and triangles of a strip whose
// degenerate triangles are skipped by drawing again and walking forward.
TEST_F(MeshEmitterTest, GoldenDrawsInEveryMode)
{
    // The vertex mode uses this list as well, but there it merely gives the mesh a filled submesh;
    // the points come from the vertices.
    const std::vector<std::uint16_t> list = {0, 1, 2, 2, 1, 3};
    // Triangles ending at 2..6: (0,1,1) (1,1,2) (1,2,3) (2,3,3) (3,3,0); only (1,2,3) is proper.
    const std::vector<std::uint16_t> strip = {0, 1, 1, 2, 3, 3, 0};
    enum Mode
    {
        kVertices,
        kList,
        kStrip
    };
    for (Mode mode : {kVertices, kList, kStrip})
    {
        SCOPED_TRACE(mode);
        const std::vector<std::uint16_t>& indices = mode == kStrip ? strip : list;
        MeshHolder mesh = MakeMesh(kQuadVertices, indices, mode == kStrip, kQuadNormals);
        const EmitterSetup setup = ApplyGoldenSettings();
        m_Emitter->SetMinNormalVelocity(1.0F);
        m_Emitter->SetMaxNormalVelocity(3.0F);
        m_Emitter->SetInterpolateTriangles(mode != kVertices);
        m_Emitter->SetMesh(PPtr<Mesh>(mesh.get()));
        m_Transform->SetLocalScale(Vector3f(2, 1, 0.5F));
        MoveAfterFirstEmission();
        m_Emitter->Emit(6);
        ASSERT_EQ(6, m_Emitter->GetParticleCount());

        ReferenceRand rand;
        for (int i = 0; i < 6; i++)
        {
            if (mode == kVertices)
            {
                // In this mode the vertex is drawn before the energy, while the triangle modes
                // draw the energy first. Swapping the two would shift every later value.
                const int vertex = rand.Ranged(0, 4);
                const double energy = Energy(rand, setup);
                ExpectParticle(FinishMeshParticle(rand, setup, energy, FromVector(kQuadVertices[vertex]),
                                                  FromVector(kQuadNormals[vertex]), 1, 3),
                               *m_Emitter, i);
                continue;
            }
            const double energy = Energy(rand, setup);
            const std::uint16_t* corners;
            if (mode == kList)
                corners = indices.data() + 3 * rand.Ranged(0, 2);
            else
            {
                auto degenerate = [&](int j) {
                    return indices[j - 2] == indices[j - 1] || indices[j - 1] == indices[j] ||
                           indices[j - 2] == indices[j];
                };
                const int count = static_cast<int>(indices.size());
                // j is the position of a triangle's last corner, so the smallest valid value is 2.
                int j = rand.Ranged(2, count);
                // A degenerate first choice is dropped and drawn again without walking. From the
                // second draw on, the search steps forward and draws again when it passes the end:
                // 3 moves on to 4, while 5 goes over 6 to the end and needs a new draw.
                if (degenerate(j))
                {
                    j = rand.Ranged(2, count);
                    while (degenerate(j))
                        j = j + 1 < count ? j + 1 : rand.Ranged(2, count);
                }
                EXPECT_EQ(4, j);
                corners = indices.data() + j - 2;
            }
            double u = rand.Unit();
            double v = rand.Unit();
            if (u + v > 1.0)
            {
                u = 1.0 - u;
                v = 1.0 - v;
            }
            const double w = 1.0 - u - v;
            ExpectParticle(FinishMeshParticle(rand, setup, energy, Blend(kQuadVertices, corners, u, v, w),
                                              Blend(kQuadNormals, corners, u, v, w), 1, 3),
                           *m_Emitter, i);
        }
        EXPECT_EQ(rand.State(), MeshParticleEmitter::GetRand().GetSeed()) << "no draw more or less";
        m_Emitter->ClearParticles();
        // The mesh dies with the holder at the end of this round, so the emitter gives up its
        // reference first.
        m_Emitter->SetMesh(PPtr<Mesh>());
    }
}

// Seven particles over three vertices end with the index at 7 mod 3 = 1, and that index has to
// survive until the next emission. The expected walk is the same with triangle interpolation on,
// so the systematic setting takes precedence.
TEST_F(MeshEmitterTest, SystematicWalkContinuesAcrossEmissionsAndWinsOverTriangles)
{
    UseStillLocalSpace();
    const std::vector<Vector3f> vertices = {Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)};
    MeshHolder mesh = MakeMesh(vertices, {0, 1, 2}, false);
    m_Emitter->SetMesh(PPtr<Mesh>(mesh.get()));
    m_Emitter->SetSystematic(true);
    for (bool interpolate : {false, true})
    {
        SCOPED_TRACE(interpolate);
        m_Emitter->SetInterpolateTriangles(interpolate);
        m_Emitter->ClearParticles();
        m_Emitter->Emit(7);
        ASSERT_EQ(7, m_Emitter->GetParticleCount());
        const int walk[] = {0, 1, 2, 0, 1, 2, 0};
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(vertices[walk[i]], m_Emitter->GetPositions()[i]) << i;
        EXPECT_EQ(1, m_Emitter->GetVertexIndex());
        m_Emitter->Emit(1);
        ASSERT_EQ(8, m_Emitter->GetParticleCount());
        EXPECT_EQ(vertices[1], m_Emitter->GetPositions()[7]) << "the next emission goes on at vertex 1";
        EXPECT_EQ(2, m_Emitter->GetVertexIndex());
        // Back to vertex 0 for the second round.
        m_Emitter->Emit(1);
    }
}

// Equal bounds of 5 make the speed independent of the draw, so its length is 5 with normals and 0
// without them, for vertices and for triangles.
TEST_F(MeshEmitterTest, NormalSpeedNeedsNormals)
{
    UseStillLocalSpace();
    m_Emitter->SetMinNormalVelocity(5.0F);
    m_Emitter->SetMaxNormalVelocity(5.0F);
    for (bool withNormals : {false, true})
    {
        for (bool interpolate : {false, true})
        {
            SCOPED_TRACE(std::string(withNormals ? "normals" : "no normals") + (interpolate ? ", triangles" : ""));
            MeshHolder mesh = MakeMesh(kQuadVertices, {0, 1, 2, 2, 1, 3}, false,
                                       withNormals ? kQuadNormals : std::vector<Vector3f>());
            m_Emitter->SetMesh(PPtr<Mesh>(mesh.get()));
            m_Emitter->SetInterpolateTriangles(interpolate);
            m_Emitter->ClearParticles();
            m_Emitter->Emit(10);
            ASSERT_EQ(10, m_Emitter->GetParticleCount());
            for (const Particle& p : m_Emitter->GetParticles())
                EXPECT_NEAR(withNormals ? 5.0 : 0.0, Length(FromVector(p.velocity)), 1e-4);
        }
    }
}

TEST_F(MeshEmitterTest, ThirtyTwoBitIndicesAreRefusedAtEveryEmission)
{
    MeshHolder wide = ReadMeshWith32BitIndices();
    ASSERT_NE(nullptr, wide);
    ASSERT_FALSE(wide->GetUse16BitIndices());
    m_Emitter->SetMesh(PPtr<Mesh>(wide.get()));
    // A marker particle with every value given by the caller, which works although the mesh is
    // refused. Any change the refused emissions made to the store would show against it.
    m_Emitter->Emit(Vector3f(1, 1, 1), Vector3f(0, 0, 0), 1.0F, 2.0F, ColorRGBA32(1, 2, 3, 4));
    LogCapture log;
    for (int emission = 1; emission <= 2; emission++)
    {
        m_Emitter->Emit(5);
        // The message is expected once for each emission and not just the first time, so the count
        // equals the round number.
        EXPECT_EQ(emission, log.CountExact(kIndexMessage, kError)) << log.Dump();
        ASSERT_EQ(1, m_Emitter->GetParticleCount());
        ASSERT_EQ(1u, m_Emitter->GetPositions().size());
        EXPECT_EQ(Vector3f(1, 1, 1), m_Emitter->GetPositions()[0]);
        // 2 * 1024 + 1: this kind of emission adds no frame time to the energy, which would have
        // made 2177.
        EXPECT_EQ(2049, m_Emitter->GetParticles()[0].energy);
    }
    EXPECT_EQ(2u, log.Count()) << log.Dump();
}

// Meshes the emitter cannot use leave the store as it was, without messages.
TEST_F(MeshEmitterTest, UnusableMeshesSetUpNothing)
{
    // A submesh count of -1 stands for assigning no mesh at all. The strips of one and two indices
    // hold no triangle, and in the last strip any three neighbours contain an equal pair, so a
    // search without a limit would never end.
    const struct
    {
        const char* what;
        std::vector<std::uint16_t> indices;
        bool strip;
        bool interpolate;
        int submeshes;
    } cases[] = {
        {"no mesh", {}, false, false, -1},
        {"no submesh", {0, 1, 2}, false, false, 0},
        {"an empty first submesh", {}, false, false, 1},
        {"a strip of one index", {2}, true, true, 1},
        {"a strip of two indices", {1, 2}, true, true, 1},
        {"a strip of degenerate triangles only", {0, 0, 1, 1, 2, 2, 3, 3}, true, true, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        MeshHolder mesh = MakeMesh(kQuadVertices, c.indices, c.strip, kQuadNormals);
        if (c.submeshes >= 0)
            mesh->SetSubMeshCount(c.submeshes);
        m_Emitter->SetMesh(c.submeshes < 0 ? PPtr<Mesh>() : PPtr<Mesh>(mesh.get()));
        m_Emitter->SetInterpolateTriangles(c.interpolate);
        m_Emitter->ClearParticles();
        m_Emitter->Emit(Vector3f(1, 1, 1), Vector3f(0, 0, 0), 1.0F, 2.0F, ColorRGBA32(1, 2, 3, 4));
        // Opened after the marker particle is placed, so that it records just the emission that
        // has to stay silent.
        LogCapture log;
        m_Emitter->Emit(5);
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        ASSERT_EQ(1, m_Emitter->GetParticleCount());
        ASSERT_EQ(1u, m_Emitter->GetPositions().size());
        EXPECT_EQ(Vector3f(1, 1, 1), m_Emitter->GetPositions()[0]);
    }
}

// A long strip whose only proper triangle is near its start: most draws land
// behind it, walk to the end and draw again. After 64 draws for one particle
// the emitter stops drawing and scans on from the end, wrapping to the
// start, to the proper triangle.
TEST_F(MeshEmitterTest, StripDrawsAreBoundedAndThenScanForTheProperTriangle)
{
    UseStillLocalSpace();
    // Triangles ending at 2, 3, 4...: (0,0,1) (0,1,2) (1,2,2) (2,2,2)...; only the one ending at 3 is proper.
    std::vector<std::uint16_t> strip = {0, 0, 1, 2};
    // A draw lands at 2 or 3 with a chance of 2 in 1998. Over 64 draws that is about 6 percent, so
    // roughly 19 of the 20 particles are expected to reach the scan, well above the limit of 10
    // checked at the end.
    strip.resize(2000, 2);
    const int indexCount = static_cast<int>(strip.size());
    MeshHolder mesh = MakeMesh(kQuadVertices, strip, true, kQuadNormals);
    m_Emitter->SetMesh(PPtr<Mesh>(mesh.get()));
    m_Emitter->SetInterpolateTriangles(true);
    m_Emitter->Emit(20);
    ASSERT_EQ(20, m_Emitter->GetParticleCount());

    ReferenceRand rand;
    int scans = 0;
    for (int i = 0; i < 20; i++)
    {
        rand.Next(); // energy
        if (rand.Ranged(2, indexCount) != 3)
        {
            // A degenerate first choice is drawn again. Draws up to 3 walk
            // forward onto the proper triangle; later ones walk to the end
            // and draw again.
            int j = rand.Ranged(2, indexCount);
            // The draw just above counts as the first, so the loop adds at most 63 and stops at 64
            // in total, not counting the dropped first choice. The scan itself takes no draw.
            for (int redraws = 1; j > 3; redraws++)
            {
                if (redraws == 64)
                {
                    scans++;
                    break;
                }
                j = rand.Ranged(2, indexCount);
            }
        }
        const double u = rand.Unit();
        const double v = rand.Unit();
        const bool fold = u + v > 1.0;
        // Corners 0, 1, 2 are the vertices (0,0,0), (1,0,0) and (0,1,0).
        const D3 expected = {fold ? 1.0 - v : v, fold ? u + v - 1.0 : 1.0 - u - v, 0.0};
        ExpectNear(expected, m_Emitter->GetPositions()[i], 1e-5, "on the proper triangle");
        for (int draw = 0; draw < 7; draw++)
            rand.Next(); // time and path share, normal speed, random velocity, size
    }
    EXPECT_GT(scans, 10) << "most particles need the scan";
    EXPECT_EQ(rand.State(), MeshParticleEmitter::GetRand().GetSeed()) << "no draw more or less";
}

TEST_F(MeshEmitterTest, MeshFilterHandsItsMeshToTheEmitter)
{
    MeshHolder first = MakeMesh(kQuadVertices, {0, 1, 2}, false);
    MeshHolder second = MakeMesh(kQuadVertices, {0, 1, 2}, false);
    Torvu::Component* added = AddComponent(*m_Object, "MeshFilter", nullptr);
    MeshFilter* filter = dynamic_cast<MeshFilter*>(added);
    ASSERT_NE(nullptr, filter);
    // Setting the filter's mesh is enough to reach the emitter on the same object; no further call
    // is made before the check.
    filter->SetSharedMesh(PPtr<Mesh>(first.get()));
    EXPECT_EQ(first->GetInstanceID(), m_Emitter->GetMesh().GetInstanceID());

    // The filter's message: a set always takes the mesh and marks the emitter
    // dirty; a hand-over only when changed leaves an emitter that has it alone.
    MeshFromFilter notice;
    // Differs from the mesh the filter holds, so the final hand-over can show which of the two it
    // takes.
    notice.mesh = PPtr<Mesh>(second.get());
    notice.onlyWhenChanged = true;
    // Setting up the emitter has marked it already, so the marks are cleared before each message
    // whose effect they are to show.
    m_Emitter->ClearDirtyMarksInternal();
    m_Object->SendMessage(kMeshFromFilter, &notice);
    EXPECT_EQ(second->GetInstanceID(), m_Emitter->GetMesh().GetInstanceID());
    EXPECT_NE(0, m_Emitter->GetDirtyMarks()) << "setting the mesh marks the emitter dirty";
    m_Emitter->ClearDirtyMarksInternal();
    m_Object->SendMessage(kMeshFromFilter, &notice);
    EXPECT_EQ(0, m_Emitter->GetDirtyMarks()) << "the same mesh again, only when changed";
    notice.onlyWhenChanged = false;
    m_Object->SendMessage(kMeshFromFilter, &notice);
    EXPECT_NE(0, m_Emitter->GetDirtyMarks()) << "a set takes the same mesh again";
    // The filter's own mesh is what a later hand-over gives back.
    filter->AssignMeshToRenderer();
    EXPECT_EQ(first->GetInstanceID(), m_Emitter->GetMesh().GetInstanceID());
}

// The hand-over needs no install by the host: the emitter's class takes the
// filter's message, so a player that registers the particle classes cannot
// leave its emitters without a mesh, and nothing is reported.
TEST_F(MeshEmitterTest, TheEmitterGetsItsMeshWithoutAnyInstall)
{
    MeshHolder mesh = MakeMesh(kQuadVertices, {0, 1, 2}, false);
    Torvu::Component* added = AddComponent(*m_Object, "MeshFilter", nullptr);
    MeshFilter* filter = dynamic_cast<MeshFilter*>(added);
    ASSERT_NE(nullptr, filter);
    LogCapture log;
    filter->SetSharedMesh(PPtr<Mesh>(mesh.get()));
    EXPECT_EQ(mesh->GetInstanceID(), m_Emitter->GetMesh().GetInstanceID());
    // Clearing the filter's mesh has to reach the emitter as well, which is then left with
    // instance ID 0, the empty reference.
    filter->SetSharedMesh(PPtr<Mesh>());
    EXPECT_EQ(0, m_Emitter->GetMesh().GetInstanceID());
    EXPECT_EQ(0u, log.Count()) << log.Dump();
}

TEST_F(MeshEmitterTest, StoredFormKeepsTheSettingsAndTheMesh)
{
    MeshHolder mesh = MakeMesh(kQuadVertices, {0, 1, 2}, false);
    m_Emitter->SetInterpolateTriangles(true);
    m_Emitter->SetSystematic(false);
    m_Emitter->SetMinNormalVelocity(1.5F);
    // Negative and below the minimum on purpose for the round trip: the value must come back as it
    // was set, neither clamped nor swapped.
    m_Emitter->SetMaxNormalVelocity(-2.5F);
    m_Emitter->SetMesh(PPtr<Mesh>(mesh.get()));
    // Belongs to the settings common to the emitters, so reading it back shows that those fields
    // are still stored in front of the mesh ones.
    m_Emitter->SetMaxEnergy(7.0F);

    TypeTree tree;
    GenerateTypeTree(*m_Emitter, tree);
    EXPECT_EQ("MeshParticleEmitter", tree.m_TypeName);
    EXPECT_EQ((std::vector<std::string>{"bool m_OneShot", "bool m_InterpolateTriangles", "bool m_Systematic",
                                        "float m_MinNormalVelocity", "float m_MaxNormalVelocity", "PPtr<Mesh> m_Mesh"}),
              LastFieldNames(tree, 6));
    const TypeTree* oneShot = FindField(tree, "m_OneShot");
    ASSERT_NE(nullptr, oneShot);
    // The three bools follow each other directly, unlike in the ellipsoid emitter, where m_OneShot
    // carries the alignment flag. Adding the flag here would move every field behind it.
    EXPECT_EQ(0, oneShot->m_MetaFlags & kAlignBytesFlag) << "no alignment before the mesh settings";

    for (SerializedFileWriter::ByteOrder order :
         {SerializedFileWriter::kLittleEndian, SerializedFileWriter::kBigEndian})
    {
        SCOPED_TRACE(order);
        LogCapture log;
        // The mesh joins the listed objects, because the copy's reference is expected to come back
        // with the original mesh's instance ID.
        MeshParticleEmitter* copy =
            WriteAndReadBack(*m_Emitter, {m_Object, m_Transform, m_Emitter, mesh.get()}, order, NextReadInstanceID());
        ASSERT_NE(nullptr, copy) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
        EXPECT_TRUE(copy->GetInterpolateTriangles());
        EXPECT_FALSE(copy->GetSystematic());
        EXPECT_EQ(1.5F, copy->GetMinNormalVelocity());
        EXPECT_EQ(-2.5F, copy->GetMaxNormalVelocity());
        EXPECT_EQ(mesh->GetInstanceID(), copy->GetMesh().GetInstanceID());
        EXPECT_EQ(7.0F, copy->GetMaxEnergy());
        DestroyObject(copy);
    }
}
