/*
 * Fills the new entries at the end of an emitter's particle arrays from a mesh. SetupParticles
 * checks the mesh, gathers what the whole emission shares in an EmissionFrame, and takes one of
 * four routes: vertices in order, random vertices, a triangle list or a triangle strip. Each route
 * picks a point and a normal in mesh space and hands them to FinishParticle, which works out
 * position, velocity, colour and size. Entries that no route has set up are cut off at the end.
 * All draws come from one shared generator, so adding, dropping or reordering a draw changes every
 * placement after it.
 */
#include "Runtime/Particles/MeshParticleEmitter.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Seeded before the class registers, so every run places particles alike.
Rand gRand(1);

// Redraws of the strip's triangle for one particle (after a degenerate first
// choice) before the draw turns into a scan: a strip whose proper triangles
// lie near its start is rarely hit by draws that then walk forward.
const int kMaxStripRedraws = 64;

// Without a time manager the frame counts as 0 seconds long: lives get no extra time and the
// velocity offset does not move the start point.
float FrameDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

// Two equal corners make a strip triangle degenerate.
bool IsDegenerateStripTriangle(const std::uint16_t* indices, int last)
{
    // Vertex indices are compared, not positions, so two different vertices at the same place
    // still count as a proper triangle.
    const std::uint16_t a = indices[last - 2];
    const std::uint16_t b = indices[last - 1];
    const std::uint16_t c = indices[last];
    return a == b || b == c || a == c;
}

bool StripHasTriangle(const std::uint16_t* indices, int indexCount)
{
    for (int last = 2; last < indexCount; last++)
    {
        if (!IsDegenerateStripTriangle(indices, last))
            return true;
    }
    return false;
}

// The next proper triangle after the one ending at `last`, wrapping from the
// end of the strip to its first triangle; -1 when there is none.
int NextStripTriangle(const std::uint16_t* indices, int indexCount, int last)
{
    // There are indexCount - 2 triangles, so the final step comes back to the starting one. With 5
    // indices and last = 4 the order is 2, 3, 4.
    for (int step = 0; step < indexCount - 2; step++)
    {
        last = last + 1 < indexCount ? last + 1 : 2;
        if (!IsDegenerateStripTriangle(indices, last))
            return last;
    }
    return -1;
}

// Weights that sum to 1 keep a blended point inside the triangle. A blend of unit normals is
// usually shorter than 1, so FinishParticle normalises it again.
Vector3f Blend(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& weights)
{
    return a * weights.x + b * weights.y + c * weights.z;
}
} // namespace

// m_VertexIndex is left out, so reading stored data does not move the systematic walk.
template<class TransferFunction>
void MeshParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_InterpolateTriangles, "m_InterpolateTriangles");
    transfer.Transfer(m_Systematic, "m_Systematic");
    transfer.Transfer(m_MinNormalVelocity, "m_MinNormalVelocity");
    transfer.Transfer(m_MaxNormalVelocity, "m_MaxNormalVelocity");
    transfer.Transfer(m_Mesh, "m_Mesh");
}

MeshParticleEmitter::MeshParticleEmitter(ObjectCreationMode mode)
    : Super(mode)
    , m_InterpolateTriangles(false)
    , m_Systematic(false)
    , m_MinNormalVelocity(0.0F)
    , m_MaxNormalVelocity(0.0F)
    , m_VertexIndex(0)
{
}

MeshParticleEmitter::~MeshParticleEmitter()
{
}

// Hands out the generator itself: a draw or a new seed from outside shifts the placement for every
// emitter of this class.
Rand& MeshParticleEmitter::GetRand()
{
    return gRand;
}

// The mesh and the position of the systematic walk survive a reset; only the two switches and the
// normal speeds go back to their defaults.
void MeshParticleEmitter::Reset()
{
    Super::Reset();
    m_InterpolateTriangles = false;
    m_Systematic = false;
    m_MinNormalVelocity = 0.0F;
    m_MaxNormalVelocity = 0.0F;
}

// m_VertexIndex is not touched here and may lie beyond the new mesh's last vertex; SetupParticles
// puts it right before using it.
void MeshParticleEmitter::SetMesh(PPtr<Mesh> mesh)
{
    m_Mesh = mesh;
    SetDirty();
}

void MeshParticleEmitter::SetupParticles(ParticlePositions& positions, ParticleArray& particles,
                                         const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                                         int firstIndex)
{
    // The caller has already grown both arrays; entries from firstIndex up to count are the ones
    // to fill.
    const int count = static_cast<int>(particles.size());
    // Entries from here on are cut off again: those the emitter could not set
    // up must not stay in the store with undefined contents.
    int setUp = firstIndex;

    Mesh* mesh = m_Mesh;
    if (mesh != nullptr && mesh->GetSubMeshCount() > 0 && mesh->GetSubMesh(0).indexCount != 0)
    {
        // This also stops the two vertex modes, although they never read the indices. The new
        // entries are then removed below.
        if (!mesh->GetUse16BitIndices())
        {
            ErrorStringObject("Mesh particle emitter requires 16 bit index buffers. Please use a mesh with fewer "
                              "vertices.",
                              this);
        }
        else
        {
            const int vertexCount = mesh->GetVertexCount();
            const std::vector<Tangent>& tangentSpace = mesh->GetTangentSpace();
            const SubMesh& submesh = mesh->GetSubMesh(0);
            const std::uint16_t* indices = mesh->GetSubMeshBuffer16(0);

            // S, R S and its inverse transpose, once for the whole emission.
            Matrix4x4f scale;
            // Stays the identity when there is no Transform, so the mesh is then emitted unscaled.
            scale.SetIdentity();
            if (Transform* transform = QueryComponent<Transform>())
                CalculateScaleOnlyTransform(*transform, scale);
            // Normals need the inverse transpose to stay perpendicular under uneven scale. With no
            // rotation and a scale of (2, 1, 1), the normal (1, 1, 0) becomes (0.5, 1, 0) before
            // normalising.
            Matrix3x3f normalMatrix = localRotation * Matrix3x3f(scale);
            normalMatrix.InvertTranspose();

            // The frame only points at locals and arguments of this call and at the mesh's data,
            // so it must not be kept after the call.
            EmissionFrame frame;
            frame.velocityOffset = &velocityOffset;
            frame.localRotation = &localRotation;
            frame.scale = &scale;
            frame.normalMatrix = &normalMatrix;
            frame.deltaTime = FrameDeltaTime();
            frame.vertices = mesh->GetVertexBegin();
            frame.tangents = tangentSpace.empty() ? nullptr : tangentSpace.data();

            if (m_Systematic)
            {
                if (vertexCount > 0)
                {
                    // The index may come from a larger mesh: 90 left over for a mesh of 50
                    // vertices starts again at 0.
                    if (m_VertexIndex >= vertexCount)
                        m_VertexIndex = 0;
                    for (; setUp < count; setUp++)
                    {
                        SetupParticle(m_VertexIndex, positions[setUp], particles[setUp], frame);
                        m_PrivateInfo.aabb.Encapsulate(positions[setUp]);
                        // The walk goes on across emissions. With 4 vertices, 6 particles from
                        // index 0 use 0, 1, 2, 3, 0, 1, and the next emission starts at 2.
                        if (++m_VertexIndex >= vertexCount)
                            m_VertexIndex = 0;
                    }
                }
            }
            else if (m_InterpolateTriangles)
            {
                const int indexCount = static_cast<int>(submesh.indexCount);
                if (submesh.isTriStrip != 0)
                {
                    // A strip needs three indices for its first triangle, and a
                    // strip of degenerate triangles only has nothing to emit from.
                    if (indexCount >= 3 && StripHasTriangle(indices, indexCount))
                    {
                        for (; setUp < count; setUp++)
                        {
                            if (!SetupParticleStrip(positions[setUp], particles[setUp], frame, indices, indexCount))
                                break;
                            m_PrivateInfo.aabb.Encapsulate(positions[setUp]);
                        }
                    }
                }
                else
                {
                    const int triangleCount = static_cast<int>(submesh.triangleCount);
                    // The stored triangle count must fit the index buffer, as three indices are
                    // read per triangle: 10 indices allow 3 triangles at most.
                    if (triangleCount > 0 && triangleCount <= indexCount / 3)
                    {
                        for (; setUp < count; setUp++)
                        {
                            SetupParticleTri(positions[setUp], particles[setUp], frame, indices, triangleCount);
                            m_PrivateInfo.aabb.Encapsulate(positions[setUp]);
                        }
                    }
                }
            }
            else if (vertexCount > 0)
            {
                for (; setUp < count; setUp++)
                {
                    const int vertex = RangedRandom(gRand, 0, vertexCount);
                    SetupParticle(vertex, positions[setUp], particles[setUp], frame);
                    m_PrivateInfo.aabb.Encapsulate(positions[setUp]);
                }
            }
        }
    }

    // Both arrays are cut to the same length so that they stay parallel. With firstIndex 10, count
    // 15 and no mesh, both go back to 10 and the older particles are kept.
    if (setUp < count)
    {
        positions.resize(setUp);
        particles.resize(setUp);
    }
}

void MeshParticleEmitter::SetupParticle(int vertex, Vector3f& position, Particle& particle, const EmissionFrame& frame)
{
    // The frame time makes up for one ageing step of that length. The extra unit keeps a life that
    // converts to 0 above the level at which ParticleAnimator removes a particle.
    const float life = gRand.Range(m_MinEnergy, m_MaxEnergy) + frame.deltaTime;
    particle.energy = SecondsToEnergy(life) + 1;
    const Vector3f* normal = frame.tangents != nullptr ? &frame.tangents[vertex].normal : nullptr;
    FinishParticle(frame.vertices[vertex], normal, position, particle, frame);
}

void MeshParticleEmitter::SetupParticleTri(Vector3f& position, Particle& particle, const EmissionFrame& frame,
                                           const std::uint16_t* indices, int triangleCount)
{
    const float life = gRand.Range(m_MinEnergy, m_MaxEnergy) + frame.deltaTime;
    particle.energy = SecondsToEnergy(life) + 1;

    // Triangles are picked by index and not by area, so small triangles get denser particles than
    // large ones.
    const int triangle = RangedRandom(gRand, 0, triangleCount);
    const std::uint16_t* corners = indices + triangle * 3;
    const Vector3f weights = RandomBarycentricCoord(gRand);
    const Vector3f point =
        Blend(frame.vertices[corners[0]], frame.vertices[corners[1]], frame.vertices[corners[2]], weights);
    if (frame.tangents == nullptr)
    {
        FinishParticle(point, nullptr, position, particle, frame);
        return;
    }
    const Vector3f normal = Blend(frame.tangents[corners[0]].normal, frame.tangents[corners[1]].normal,
                                  frame.tangents[corners[2]].normal, weights);
    FinishParticle(point, &normal, position, particle, frame);
}

bool MeshParticleEmitter::SetupParticleStrip(Vector3f& position, Particle& particle, const EmissionFrame& frame,
                                             const std::uint16_t* indices, int indexCount)
{
    const float life = gRand.Range(m_MinEnergy, m_MaxEnergy) + frame.deltaTime;
    particle.energy = SecondsToEnergy(life) + 1;

    // j is the strip's last corner: the triangle is (j - 2, j - 1, j).
    int last = RangedRandom(gRand, 2, indexCount);
    if (IsDegenerateStripTriangle(indices, last))
    {
        // After a degenerate first choice: draw again, then walk forward to
        // the next proper triangle, drawing anew at the end of the strip;
        // after kMaxStripRedraws draws, scan on from the end instead.
        int redraws = 1;
        last = RangedRandom(gRand, 2, indexCount);
        while (IsDegenerateStripTriangle(indices, last))
        {
            // Walking on favours a proper triangle that follows a run of degenerate ones. If 3 and
            // 4 are degenerate and 5 is proper, a redraw of 3, 4 or 5 ends at 5.
            if (last + 1 < indexCount)
                last++;
            else if (redraws < kMaxStripRedraws)
            {
                last = RangedRandom(gRand, 2, indexCount);
                redraws++;
            }
            else
            {
                // Here last is the strip's final index, so the scan wraps to 2 and covers the
                // whole strip, which bounds the loop.
                last = NextStripTriangle(indices, indexCount, last);
                if (last < 0)
                    return false;
                break;
            }
        }
    }

    // last is at least 2, so this never points before the buffer; last = 5 gives corners 3, 4 and
    // 5. The flipped winding of every other strip triangle does not matter, since the normal comes
    // from the vertices.
    const std::uint16_t* corners = indices + last - 2;
    const Vector3f weights = RandomBarycentricCoord(gRand);
    const Vector3f point =
        Blend(frame.vertices[corners[0]], frame.vertices[corners[1]], frame.vertices[corners[2]], weights);
    if (frame.tangents == nullptr)
    {
        FinishParticle(point, nullptr, position, particle, frame);
        return true;
    }
    const Vector3f normal = Blend(frame.tangents[corners[0]].normal, frame.tangents[corners[1]].normal,
                                  frame.tangents[corners[2]].normal, weights);
    FinishParticle(point, &normal, position, particle, frame);
    return true;
}

void MeshParticleEmitter::FinishParticle(const Vector3f& point, const Vector3f* normal, Vector3f& position,
                                         Particle& particle, const EmissionFrame& frame)
{
    const Matrix3x3f& rotation = *frame.localRotation;
    // Only the scale is applied here; the rotation follows when the point is added to the
    // position. The normal matrix already contains the rotation, so direction must not be rotated
    // again.
    const Vector3f scaledPoint = frame.scale->MultiplyPoint3(point);
    const Vector3f direction =
        normal != nullptr ? NormalizeFast(frame.normalMatrix->MultiplyVector3(*normal)) : Vector3f(0.0F, 0.0F, 0.0F);

    // Born at a random moment of the frame, from a random point of the
    // emitter's path.
    position = m_PrevEmitterPos;
    const float timeShare = gRand.GetFloat();
    // The two shares are separate draws. With an offset of 10 along x, a frame of 0.02 s and a
    // timeShare of 0.25, this adds 10 * 0.015 = 0.15.
    position += *frame.velocityOffset * (frame.deltaTime * (1.0F - timeShare));
    const float pathShare = gRand.GetFloat();
    position += (m_EmitterPos - m_PrevEmitterPos) * pathShare;
    position += rotation.MultiplyVector3(scaledPoint);

    // Drawn even without normals, where the zero direction cancels it, so both cases use up the
    // same draws. A negative speed sends the particle against the normal.
    const float normalSpeed = gRand.Range(m_MinNormalVelocity, m_MaxNormalVelocity);
    particle.velocity = *frame.velocityOffset + direction * normalSpeed;
    particle.velocity += rotation.MultiplyVector3(RandomPointInsideEllipsoid(gRand, m_RndVelocity));

    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = gRand.Range(m_MinSize, m_MaxSize);
}

// ---------------------------------------------------------------------------
// The mesh filter's side

void MeshParticleEmitter::InitializeClass()
{
    REGISTER_MESSAGE(MeshParticleEmitter, kMeshFromFilter, TakeMeshFromFilter, MeshFromFilter*);
}

void MeshParticleEmitter::TakeMeshFromFilter(MeshFromFilter* notice)
{
    // An unchanged mesh is skipped only if the notice asks for that; otherwise SetMesh runs and
    // marks the emitter dirty even for the same mesh.
    if (notice->onlyWhenChanged && notice->mesh == m_Mesh)
        return;
    SetMesh(notice->mesh);
}

IMPLEMENT_CLASS(MeshParticleEmitter, &MeshParticleEmitter::InitializeClass, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MeshParticleEmitter)
