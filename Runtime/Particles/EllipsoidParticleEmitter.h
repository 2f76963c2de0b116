#pragma once

#include "Runtime/Particles/ParticleEmitter.h"

class Rand;

// Emits from inside an ellipsoid, or from the shell between an inner
// ellipsoid and the outer one, with a start speed along the shell's tangents.
class EllipsoidParticleEmitter : public ParticleEmitter
{
    REGISTER_DERIVED_CLASS(EllipsoidParticleEmitter, ParticleEmitter)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit EllipsoidParticleEmitter(ObjectCreationMode mode);
    virtual ~EllipsoidParticleEmitter();

    virtual void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                                const Matrix3x3f& localRotation, int firstIndex) override;
    void SetupParticle(Vector3f& position, Particle& particle, const Vector3f& velocityOffset,
                       const Matrix3x3f& localRotation, float deltaTime);

    const Vector3f& GetEllipsoid() const { return m_Ellipsoid; }
    void SetEllipsoid(const Vector3f& value) { m_Ellipsoid = value; }
    float GetMinEmitterRange() const { return m_MinEmitterRange; }
    void SetMinEmitterRange(float value) { m_MinEmitterRange = value; }

    // The file's own generator (seeded with 1 at start-up).
    static Rand& GetRand();

private:
    Vector3f m_Ellipsoid;    // "m_Ellipsoid", half-axes in the emitter's axes
    float m_MinEmitterRange; // "m_MinEmitterRange": 0 fills the volume, 1 emits on the surface
};

// Shape functions shared by the emitters.
Vector3f RandomPointInsideEllipsoid(Rand& rand, const Vector3f& extents);
Vector3f RandomPointBetweenEllipsoid(Rand& rand, const Vector3f& extents, float minEmitterRange);
// (u, v, w) with u + v + w = 1, uniform over a triangle.
Vector3f RandomBarycentricCoord(Rand& rand);
