#include "Runtime/Particles/EllipsoidParticleEmitter.h"

#include <cmath>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
// Seeded before the class registers, so every run places particles alike.
Rand gRand(1);

const float kOneThird = 1.0F / 3.0F;

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}
} // namespace

// ---------------------------------------------------------------------------
// Shape functions

Vector3f RandomPointInsideEllipsoid(Rand& rand, const Vector3f& extents)
{
    return Scale(RandomPointInsideUnitSphere(rand), extents);
}

Vector3f RandomPointBetweenEllipsoid(Rand& rand, const Vector3f& extents, float minEmitterRange)
{
    const Vector3f onSurface = Scale(RandomUnitVector(rand), extents);
    // Uniform in volume between the inner shell (at the cube root of the
    // range) and the outer ellipsoid.
    const float r = rand.GetFloat();
    const float t = (1.0F - r) + minEmitterRange * r;
    return onSurface * std::pow(t, kOneThird);
}

Vector3f RandomBarycentricCoord(Rand& rand)
{
    float u = rand.GetFloat();
    float v = rand.GetFloat();
    // Fold the far half of the unit square back onto the triangle.
    if (u + v > 1.0F)
    {
        u = 1.0F - u;
        v = 1.0F - v;
    }
    return Vector3f(u, v, 1.0F - u - v);
}

// ---------------------------------------------------------------------------
// The emitter

template<class TransferFunction>
void EllipsoidParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Ellipsoid, "m_Ellipsoid", kSettingFieldMask);
    transfer.Transfer(m_MinEmitterRange, "m_MinEmitterRange");
}

EllipsoidParticleEmitter::EllipsoidParticleEmitter(ObjectCreationMode mode)
    : Super(mode)
    , m_Ellipsoid(1.0F, 1.0F, 1.0F)
    , m_MinEmitterRange(0.0F)
{
}

EllipsoidParticleEmitter::~EllipsoidParticleEmitter()
{
}

Rand& EllipsoidParticleEmitter::GetRand()
{
    return gRand;
}

void EllipsoidParticleEmitter::SetupParticles(ParticlePositions& positions, ParticleArray& particles,
                                              const Vector3f& velocityOffset, const Matrix3x3f& localRotation,
                                              int firstIndex)
{
    const float deltaTime = FrameDeltaTime();
    const int count = static_cast<int>(particles.size());
    for (int i = firstIndex; i < count; i++)
    {
        SetupParticle(positions[i], particles[i], velocityOffset, localRotation, deltaTime);
        m_PrivateInfo.aabb.Encapsulate(positions[i]);
    }
}

void EllipsoidParticleEmitter::SetupParticle(Vector3f& position, Particle& particle, const Vector3f& velocityOffset,
                                             const Matrix3x3f& localRotation, float deltaTime)
{
    // Life, plus the frame it is born in.
    const float life = gRand.Range(m_MinEnergy, m_MaxEnergy) + deltaTime;
    particle.energy = SecondsToEnergy(life) + 1;

    // Born at a random moment of the frame: it has already travelled part of
    // the frame, from a random point of the emitter's path.
    position = m_PrevEmitterPos;
    const float timeShare = gRand.GetFloat();
    position += velocityOffset * (deltaTime * (1.0F - timeShare));
    const float pathShare = gRand.GetFloat();
    position += (m_EmitterPos - m_PrevEmitterPos) * pathShare;

    const Vector3f shell = RandomPointBetweenEllipsoid(gRand, m_Ellipsoid, m_MinEmitterRange);
    position += localRotation.MultiplyVector3(shell);

    particle.velocity =
        velocityOffset + localRotation.MultiplyVector3(RandomPointInsideEllipsoid(gRand, m_RndVelocity));

    // Tangential start speed from the unrotated shell point: around the y
    // axis, a second direction in the xz plane, and outwards.
    const Vector3f around = NormalizeSafe(Vector3f(shell.z, 0.0F, -shell.x));
    const Vector3f second = NormalizeSafe(Vector3f(shell.x, 0.0F, -shell.y));
    const Vector3f outwards = NormalizeSafe(shell);
    particle.velocity += localRotation.MultiplyVector3(around * m_TangentVelocity.x);
    particle.velocity += localRotation.MultiplyVector3(second * m_TangentVelocity.y);
    particle.velocity += localRotation.MultiplyVector3(outwards * m_TangentVelocity.z);

    particle.color = ColorRGBA32(255, 255, 255, 255);
    particle.size = gRand.Range(m_MinSize, m_MaxSize);
}

IMPLEMENT_CLASS(EllipsoidParticleEmitter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(EllipsoidParticleEmitter)
