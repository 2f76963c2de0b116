#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Particles/ParticleEmitter.h"

class Mesh;
struct MeshFromFilter;
class Rand;
class Matrix4x4f;
struct Tangent;

// Emits from the vertices (at random or in order) or from random points on
// the triangles of submesh 0 of a mesh, with a speed along the surface normal.
class MeshParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(MeshParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit MeshParticleEmitter(ObjectCreationMode mode);
    virtual ~MeshParticleEmitter();

    static void InitializeClass();

    virtual void Reset() override;
    virtual void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                                const Matrix3x3f& localRotation, int firstIndex) override;

    PPtr<Mesh> GetMesh() const { return m_Mesh; }
    // Also set by the game object's mesh filter when its mesh changes.
    void SetMesh(PPtr<Mesh> mesh);

    bool GetInterpolateTriangles() const { return m_InterpolateTriangles; }
    void SetInterpolateTriangles(bool value) { m_InterpolateTriangles = value; }
    bool GetSystematic() const { return m_Systematic; }
    void SetSystematic(bool value) { m_Systematic = value; }
    float GetMinNormalVelocity() const { return m_MinNormalVelocity; }
    void SetMinNormalVelocity(float value) { m_MinNormalVelocity = value; }
    float GetMaxNormalVelocity() const { return m_MaxNormalVelocity; }
    void SetMaxNormalVelocity(float value) { m_MaxNormalVelocity = value; }
    // Next vertex of the systematic walk.
    int GetVertexIndex() const { return m_VertexIndex; }

    // The file's own generator (seeded with 1 at start-up).
    static Rand& GetRand();

private:
    void TakeMeshFromFilter(MeshFromFilter* notice);

    // What every particle of one emission shares: the velocity offset, the
    // emitter's rotation R, the transform's scale S, the normal matrix
    // N = (R S)^-T, the frame time and the mesh's channels (no normals: null).
    struct EmissionFrame
    {
        const Vector3f* velocityOffset;
        const Matrix3x3f* localRotation;
        const Matrix4x4f* scale;
        const Matrix3x3f* normalMatrix;
        float deltaTime;
        const Vector3f* vertices;
        const Tangent* tangents;
    };

    // One particle from vertex `vertex`.
    void SetupParticle(int vertex, Vector3f& position, Particle& particle, const EmissionFrame& frame);
    // One particle from a random point of a random triangle of the list.
    void SetupParticleTri(Vector3f& position, Particle& particle, const EmissionFrame& frame,
                          const std::uint16_t* indices, int triangleCount);
    // One particle from a random point of a random non-degenerate triangle of
    // the strip (a bounded number of draws, then a scan); false when the strip
    // has none.
    bool SetupParticleStrip(Vector3f& position, Particle& particle, const EmissionFrame& frame,
                            const std::uint16_t* indices, int indexCount);
    // What follows the choice of the point (mesh space) and its normal
    // direction (null without normals).
    void FinishParticle(const Vector3f& point, const Vector3f* normal, Vector3f& position, Particle& particle,
                        const EmissionFrame& frame);

    bool m_InterpolateTriangles; // "m_InterpolateTriangles"
    bool m_Systematic;           // "m_Systematic"; takes precedence
    float m_MinNormalVelocity;   // "m_MinNormalVelocity"
    float m_MaxNormalVelocity;   // "m_MaxNormalVelocity"
    int m_VertexIndex;           // not stored
    PPtr<Mesh> m_Mesh;           // "m_Mesh"
};
