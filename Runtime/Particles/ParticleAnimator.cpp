#include "Runtime/Particles/ParticleAnimator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/TimeManager.h"

namespace
{
// The animator's own sequence, apart from the emitters' and the scripts'.
Rand gRand(1);

// Scheduled at once: the delayed-call pass that follows destroys the object.
const float kDestroyAtNextPass = -100.0F;

// Just below the last key segment's end, so that the key index stays 0 to 3.
const float kColorLimit = 4.0F - Vector3f::epsilon;

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

// Uniform in [-e, e] per axis: x, y and z drawn in that order.
Vector3f RandomPointInsideCube(Rand& rand, const Vector3f& extents)
{
    Vector3f result;
    for (int axis = 0; axis < 3; axis++)
    {
        const float r = rand.GetFloat();
        result[axis] = extents[axis] * (1.0F - r) - extents[axis] * r;
    }
    return result;
}
} // namespace

Rand& ParticleAnimator::GetRand()
{
    return gRand;
}

ParticleAnimator::ParticleAnimator(ObjectCreationMode mode)
    : Super(mode)
    , m_WorldRotationAxis(0.0F, 0.0F, 0.0F)
    , m_LocalRotationAxis(0.0F, 0.0F, 0.0F)
    , m_RndForce(0.0F, 0.0F, 0.0F)
    , m_Force(0.0F, 0.0F, 0.0F)
    , m_Damping(1.0F)
    , m_SizeGrow(0.0F)
    , m_Autodestruct(kAutodestructOff)
    , m_DoesAnimateColor(true)
    , m_StopSimulation(false)
    , m_EnergyRemainder(0.0F)
{
    m_ColorAnimation[0] = ColorRGBA32(255, 255, 255, 10);
    m_ColorAnimation[1] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[2] = ColorRGBA32(255, 255, 255, 255);
    m_ColorAnimation[3] = ColorRGBA32(255, 255, 255, 180);
    m_ColorAnimation[4] = ColorRGBA32(255, 255, 255, 10);
}

ParticleAnimator::~ParticleAnimator()
{
}

template<class TransferFunction>
void ParticleAnimator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_DoesAnimateColor, "Does Animate Color?");
    transfer.Align();
    transfer.Transfer(m_ColorAnimation[0], "colorAnimation[0]", kSettingFieldMask);
    transfer.Transfer(m_ColorAnimation[1], "colorAnimation[1]", kSettingFieldMask);
    transfer.Transfer(m_ColorAnimation[2], "colorAnimation[2]", kSettingFieldMask);
    transfer.Transfer(m_ColorAnimation[3], "colorAnimation[3]", kSettingFieldMask);
    transfer.Transfer(m_ColorAnimation[4], "colorAnimation[4]", kSettingFieldMask);
    transfer.Transfer(m_WorldRotationAxis, "worldRotationAxis");
    transfer.Transfer(m_LocalRotationAxis, "localRotationAxis");
    transfer.Transfer(m_SizeGrow, "sizeGrow", kSettingFieldMask);
    transfer.Transfer(m_RndForce, "rndForce", kSettingFieldMask);
    transfer.Transfer(m_Force, "force", kSettingFieldMask);
    transfer.Transfer(m_Damping, "damping", kSettingFieldMask);
    transfer.Transfer(m_StopSimulation, "stopSimulation", kHideInEditorMask);

    // Stored as a flag; reading "on" keeps an animator that has already seen
    // particles armed.
    bool autodestruct = m_Autodestruct != kAutodestructOff;
    transfer.Transfer(autodestruct, "autodestruct");
    if (transfer.IsReading())
    {
        if (!autodestruct)
            m_Autodestruct = kAutodestructOff;
        else if (m_Autodestruct == kAutodestructOff)
            m_Autodestruct = kAutodestructOn;
    }
}

bool ParticleAnimator::WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const
{
    if (m_Autodestruct == kAutodestructOff)
        return false;
    return m_Autodestruct == kAutodestructArmed || (info.hadEverEmitOn && !info.isEmitOn);
}

void ParticleAnimator::UpdateAnimator(ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info)
{
    if (particles.empty())
    {
        m_EnergyRemainder = 0.0F;
        // Asked for again every frame until the game object is gone.
        Torvu::GameObject* go = GetGameObjectPtr();
        if (go != nullptr && WillAutoDestructIfNoParticles(info))
            DestroyObjectDelayed(go, kDestroyAtNextPass);
        return;
    }

    if (m_Autodestruct == kAutodestructOn)
        m_Autodestruct = kAutodestructArmed;

    if (m_StopSimulation)
        return;

    info.aabb.Init();
    UpdateParticles(FrameDeltaTime(), positions, particles, info);
    info.maxParticleSize = info.maxEmitterParticleSize + m_SizeGrow * info.maxEnergy;
}

void ParticleAnimator::UpdateParticles(float deltaTime, ParticlePositions& positions, ParticleArray& particles,
                                       PrivateParticleInfo& info)
{
    // Everything that does not depend on the particle, once per frame.
    const Vector3f forceStep = m_Force * deltaTime;

    Vector3f axis;
    Transform* transform = QueryComponent<Transform>();
    if (info.useWorldSpace)
    {
        const Vector3f local =
            transform != nullptr ? transform->TransformDirection(m_LocalRotationAxis) : m_LocalRotationAxis;
        axis = m_WorldRotationAxis + local;
    }
    else
    {
        const Vector3f world =
            transform != nullptr ? transform->InverseTransformDirection(m_WorldRotationAxis) : m_WorldRotationAxis;
        axis = world + m_LocalRotationAxis;
    }
    const Vector3f axisStep = axis * deltaTime;

    const float keep = std::pow(m_Damping, deltaTime);
    const Vector3f rndStep = m_RndForce * deltaTime;

    // Whole energy units only; the fraction waits for the next frame, so the
    // lives fall by exactly the elapsed time.
    const float elapsed = deltaTime + m_EnergyRemainder;
    const int32_t energyStep = SecondsToEnergy(elapsed);
    m_EnergyRemainder = elapsed - static_cast<float>(energyStep) * kSecondsPerEnergyUnit;

    // Four key segments over maxEnergy. A maxEnergy of 0 gives an infinite
    // scale and a negative one a negative scale: the position is held to the
    // key range either way (NaN included), so the key index never leaves 0..3.
    const float colorScale = 4.0F / (info.maxEnergy * kEnergyUnitsPerSecond);

    const float grow = std::pow(1.0F + m_SizeGrow, deltaTime);

    for (int i = 0; i < static_cast<int>(particles.size());)
    {
        Particle& particle = particles[i];

        // In 64 bits: a particle handed in with a negative life must not
        // overflow on the way down, nor one near the largest energy on the
        // way up (a step back in time), which is held there.
        const int64_t energyLeft = static_cast<int64_t>(particle.energy) - energyStep;
        if (energyLeft <= 0)
        {
            // The last particle takes this slot and is aged in this same pass.
            KillParticle(positions, particles, i);
            continue;
        }
        particle.energy = static_cast<int32_t>(std::min<int64_t>(energyLeft, INT32_MAX));

        if (m_DoesAnimateColor)
        {
            float t = static_cast<float>(particle.energy) * colorScale;
            if (!(t >= 0.0F))
                t = 0.0F;
            if (t > kColorLimit)
                t = kColorLimit;
            const int key = static_cast<int>(t);
            const float f = t - static_cast<float>(key);
            particle.color =
                Lerp(m_ColorAnimation[4 - key], m_ColorAnimation[3 - key], static_cast<int>(f * 255.0F + 0.5F));
        }

        Vector3f velocity = particle.velocity * keep + forceStep;
        velocity += RandomPointInsideCube(gRand, rndStep);
        velocity += Cross(axisStep, velocity);
        particle.velocity = velocity;

        positions[i] += velocity * deltaTime;
        particle.size *= grow;
        info.aabb.Encapsulate(positions[i]);
        i++;
    }
}

void ParticleAnimator::SetColorAnimation(const ColorRGBAf* colors)
{
    for (int i = 0; i < kColorKeys; i++)
        m_ColorAnimation[i] = ColorRGBA32(colors[i]);
}

void ParticleAnimator::GetColorAnimation(ColorRGBAf* colors) const
{
    for (int i = 0; i < kColorKeys; i++)
        colors[i] = ColorRGBAf(m_ColorAnimation[i]);
}

IMPLEMENT_CLASS(ParticleAnimator, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleAnimator)
