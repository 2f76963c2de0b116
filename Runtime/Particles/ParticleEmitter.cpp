#include "Runtime/Particles/ParticleEmitter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The emitters that take part in the frame update, in the order they joined.
List<ListNode<ParticleEmitter>> gActiveEmitters;

// Instance IDs of the active emitters at the start of a frame update; kept
// between frames so that its storage is reused.
std::vector<int> gUpdateSnapshot;

// Draws the continuous emission rate and the burst size.
Rand gRand(1);

// The meta flags stored with the emission switch and the settings up to the
// random velocity.
const int kEmitterFieldMetaFlags = kSettingFieldMask;

// Version 1 stored the share of the emitter's velocity 40 times larger.
const float kVersion1VelocityScaleDivisor = 40.0F;

// Truncates towards zero. NaN and values outside the int range give INT_MIN,
// the value the processor's own conversion gives, so callers see one defined
// "invalid" value instead of undefined behaviour.
int TruncateToInt(float value)
{
    if (value >= -2147483648.0F && value < 2147483648.0F)
        return static_cast<int>(value);
    return INT_MIN;
}

// Rounds half away from zero, invalid values as TruncateToInt.
int RoundToInt(float value)
{
    return TruncateToInt(std::round(value));
}

// A particle count: truncated towards zero, values outside the int range
// held at its ends, NaN none at all. `saturated` tells whether the value was
// out of range or NaN.
int SaturateToCount(float value, bool& saturated)
{
    saturated = true;
    if (value != value)
        return 0;
    if (value >= 2147483648.0F)
        return INT_MAX;
    if (value < -2147483648.0F)
        return INT_MIN;
    saturated = false;
    return static_cast<int>(value);
}

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}
} // namespace

template<class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);

    transfer.Transfer(m_Emit, "m_Emit", kEmitterFieldMetaFlags);
    transfer.Align();
    transfer.Transfer(m_MinSize, "minSize", kEmitterFieldMetaFlags);
    transfer.Transfer(m_MaxSize, "maxSize", kEmitterFieldMetaFlags);
    transfer.Transfer(m_MinEnergy, "minEnergy", kEmitterFieldMetaFlags);
    transfer.Transfer(m_MaxEnergy, "maxEnergy", kEmitterFieldMetaFlags);
    transfer.Transfer(m_MinEmission, "minEmission", kEmitterFieldMetaFlags);
    transfer.Transfer(m_MaxEmission, "maxEmission", kEmitterFieldMetaFlags);
    transfer.Transfer(m_WorldVelocity, "worldVelocity", kEmitterFieldMetaFlags);
    transfer.Transfer(m_LocalVelocity, "localVelocity", kEmitterFieldMetaFlags);
    transfer.Transfer(m_RndVelocity, "rndVelocity", kEmitterFieldMetaFlags);
    transfer.Transfer(m_EmitterVelocityScale, "emitterVelocityScale");
    if (transfer.IsOldVersion(1))
        m_EmitterVelocityScale /= kVersion1VelocityScaleDivisor;
    transfer.Transfer(m_TangentVelocity, "tangentVelocity");
    transfer.Transfer(m_UseWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

// ---------------------------------------------------------------------------
// Life cycle

ParticleEmitter::ParticleEmitter(ObjectCreationMode mode)
    : Super(mode)
    , m_EmitterPos(0.0F, 0.0F, 0.0F)
    , m_PrevEmitterPos(0.0F, 0.0F, 0.0F)
    , m_EmissionRemainder(0.0F)
    , m_MinSize(0.1F)
    , m_MaxSize(0.1F)
    , m_MinEnergy(3.0F)
    , m_MaxEnergy(3.0F)
    , m_MinEmission(50.0F)
    , m_MaxEmission(50.0F)
    , m_EmitterVelocityScale(0.05F)
    , m_WorldVelocity(0.0F, 0.0F, 0.0F)
    , m_LocalVelocity(0.0F, 0.0F, 0.0F)
    , m_TangentVelocity(0.0F, 0.0F, 0.0F)
    , m_RndVelocity(0.0F, 0.0F, 0.0F)
    , m_UseWorldSpace(true)
    , m_Emit(true)
    , m_OneShot(false)
    , m_FirstEmit(true)
    , m_EmittersNode(this)
{
    m_PrivateInfo.aabb.Init();
}

ParticleEmitter::~ParticleEmitter()
{
    gActiveEmitters.RemoveNode(m_EmittersNode);
}

Rand& ParticleEmitter::GetRand()
{
    return gRand;
}

void ParticleEmitter::UpdateActiveListMembership()
{
    const bool active = IsActive();
    if (m_EmittersNode.IsInList() == active)
        return;
    if (active)
        gActiveEmitters.push_back(m_EmittersNode);
    else
        gActiveEmitters.RemoveNode(m_EmittersNode);
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ResetEmitterPos();
    if (mode == kDidLoadFromDisk)
        m_PrivateInfo.hadEverEmitOn = false;
    // A burst does not survive loading or cloning.
    if (m_OneShot)
    {
        m_Positions.clear();
        m_Particles.clear();
    }
    UpdateActiveListMembership();
}

void ParticleEmitter::Activate()
{
    Super::Activate();
    ResetEmitterPos();
    m_PrivateInfo.hadEverEmitOn = false;
    if (!m_EmittersNode.IsInList())
        gActiveEmitters.push_back(m_EmittersNode);
}

void ParticleEmitter::Deactivate(Torvu::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    gActiveEmitters.RemoveNode(m_EmittersNode);
}

void ParticleEmitter::SetEmit(bool emit)
{
    if (m_Emit == emit)
        return;
    m_Emit = emit;
    UpdateActiveListMembership();
    if (emit)
        ResetEmitterPos();
}

void ParticleEmitter::ClearParticles()
{
    // The bounds keep their last value until the next update rebuilds them.
    m_Positions.clear();
    m_Particles.clear();
    UpdateActiveListMembership();
}

// ---------------------------------------------------------------------------
// Emission

void ParticleEmitter::ResetEmitterPos()
{
    Transform* transform = m_UseWorldSpace ? QueryComponent<Transform>() : nullptr;
    m_EmitterPos = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    m_PrevEmitterPos = m_EmitterPos;
}

void ParticleEmitter::CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localRotation)
{
    Transform* transform = QueryComponent<Transform>();
    if (m_UseWorldSpace)
    {
        Quaternionf rotation = Quaternionf::identity();
        m_EmitterPos = Vector3f(0.0F, 0.0F, 0.0F);
        if (transform != nullptr)
            transform->GetPositionAndRotation(m_EmitterPos, rotation);
        QuaternionToMatrix(rotation, localRotation);
        velocityOffset = localRotation.MultiplyVector3(m_LocalVelocity) + m_WorldVelocity;
        // A frame of no length (a paused game) gives the emitter no speed of
        // its own, instead of an infinite or undefined one.
        const float deltaTime = FrameDeltaTime();
        if (deltaTime > 0.0F)
            velocityOffset += (m_EmitterPos - m_PrevEmitterPos) * (1.0F / deltaTime) * m_EmitterVelocityScale;
    }
    else
    {
        localRotation.SetIdentity();
        const Vector3f worldInLocal =
            transform != nullptr ? transform->InverseTransformDirection(m_WorldVelocity) : m_WorldVelocity;
        velocityOffset = m_LocalVelocity + worldInLocal;
    }
}

void ParticleEmitter::Emit(unsigned count)
{
    if (count == 0)
        return;
    if (m_FirstEmit)
    {
        ResetEmitterPos();
        m_FirstEmit = false;
    }

    const unsigned first = static_cast<unsigned>(m_Particles.size());
    const uint64_t wanted = static_cast<uint64_t>(first) + count;
    const unsigned newCount = static_cast<unsigned>(std::min<uint64_t>(wanted, kMaxParticlesPerEmitter));
    if (newCount <= first)
        return;

    m_Positions.resize(newCount);
    m_Particles.resize(newCount);

    Vector3f velocityOffset;
    Matrix3x3f localRotation;
    CalcOffsets(velocityOffset, localRotation);
    SetupParticles(m_Positions, m_Particles, velocityOffset, localRotation, static_cast<int>(first));
}

void ParticleEmitter::Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy,
                           const ColorRGBA32& color)
{
    if (m_Particles.size() >= static_cast<size_t>(kMaxParticlesPerEmitter))
        return;

    Particle particle;
    particle.velocity = velocity;
    particle.size = size;
    particle.energy = SecondsToEnergy(energy) + 1;
    particle.color = color;
    m_Particles.push_back(particle);
    m_Positions.push_back(position);
    UpdateActiveListMembership();
}

void ParticleEmitter::TimedEmit(float deltaTime)
{
    // Room for every particle that can be alive at once, or for one burst.
    int capacity = m_OneShot ? RoundToInt(m_MaxEmission) : TruncateToInt(m_MaxEmission * m_MaxEnergy) + 1;
    if (static_cast<unsigned>(capacity) > static_cast<unsigned>(kMaxParticlesPerEmitter))
        capacity = kMaxParticlesPerEmitter;
    m_Positions.reserve(static_cast<size_t>(capacity));
    m_Particles.reserve(static_cast<size_t>(capacity));

    int count = 0;
    bool saturated = false;
    if (!m_OneShot)
    {
        const float emitted = m_EmissionRemainder + gRand.Range(m_MinEmission, m_MaxEmission) * deltaTime;
        count = SaturateToCount(emitted, saturated);
        // A rate too large for a count, or no number, must not leave a
        // remainder that keeps every later frame out of range.
        m_EmissionRemainder = saturated ? 0.0F : emitted - static_cast<float>(count);
    }
    else if (m_Particles.empty())
    {
        // The next burst once the last one has died out; a burst too large
        // for a count fills the room.
        count = SaturateToCount(std::round(gRand.Range(m_MinEmission, m_MaxEmission)), saturated);
    }
    const int room = static_cast<int>(m_Particles.capacity()) - static_cast<int>(m_Particles.size());
    count = std::min(count, room);

    if (m_UseWorldSpace)
    {
        m_PrevEmitterPos = m_EmitterPos;
        Transform* transform = QueryComponent<Transform>();
        m_EmitterPos = transform != nullptr ? transform->GetPosition() : Vector3f(0.0F, 0.0F, 0.0F);
    }
    else
    {
        m_EmitterPos = Vector3f(0.0F, 0.0F, 0.0F);
        m_PrevEmitterPos = m_EmitterPos;
    }

    if (count >= 1)
        Emit(static_cast<unsigned>(count));
}

// ---------------------------------------------------------------------------
// Scripts' exchange

void ParticleEmitter::WriteParticles(const SimpleParticle* particles, int count)
{
    if (count > kMaxParticlesPerEmitter)
    {
        ErrorString(Format("You are assigning more than %d particles", kMaxParticlesPerEmitter));
        count = kMaxParticlesPerEmitter;
    }
    if (count < 0 || particles == nullptr)
        count = 0;

    m_PrivateInfo.aabb.Init();
    m_Positions.resize(static_cast<size_t>(count));
    m_Particles.resize(static_cast<size_t>(count));

    int kept = 0;
    for (int i = 0; i < count; i++)
    {
        const SimpleParticle& source = particles[i];
        m_PrivateInfo.aabb.Encapsulate(source.position);
        const int32_t energy = SecondsToEnergy(source.energy);
        if (energy <= 0)
            continue;
        Particle& particle = m_Particles[kept];
        particle.velocity = source.velocity;
        particle.size = source.size;
        particle.energy = energy;
        particle.color = ColorRGBA32(source.color);
        m_Positions[kept] = source.position;
        kept++;
    }

    m_Positions.resize(static_cast<size_t>(kept));
    m_Particles.resize(static_cast<size_t>(kept));
}

void ParticleEmitter::ReadParticles(SimpleParticle* particles, int first, int count) const
{
    const int64_t end = static_cast<int64_t>(first) + count;
    if (first < 0 || end > static_cast<int64_t>(m_Particles.size()))
    {
        ErrorString("Reading out of bounds particles");
        return;
    }

    // A negative count is an empty range: nothing is copied.
    for (int i = 0; i < count; i++)
    {
        const Particle& particle = m_Particles[first + i];
        SimpleParticle& target = particles[i];
        target.position = m_Positions[first + i];
        target.velocity = particle.velocity;
        target.size = particle.size;
        target.energy = static_cast<float>(particle.energy) * kSecondsPerEnergyUnit;
        target.color = ColorRGBAf(particle.color);
    }
}

// ---------------------------------------------------------------------------
// Frame update

namespace
{
// The frame's update goes on only while `instanceID` still names `self` and it
// is still active: scripts run from inside the update may destroy or
// deactivate it. The address is compared before anything of the object is
// touched, since it may be freed.
bool IsStillUpdatable(const Object* self, int instanceID)
{
    if (Object::IDToPointer(instanceID) != self)
        return false;
    return static_cast<const ParticleEmitter*>(self)->IsActive();
}
} // namespace

void ParticleEmitter::UpdateParticleSystem()
{
    if (!IsActive())
        return;

    // Scripts run from inside this update (collision messages) may destroy or
    // deactivate this emitter; from then on no member may be touched.
    const int instanceID = GetInstanceID();
    const Object* const self = this;

    m_PrivateInfo.maxEmitterParticleSize = m_MaxSize;
    m_PrivateInfo.maxParticleSize = m_MaxSize;
    m_PrivateInfo.maxEnergy = m_MaxEnergy;
    m_PrivateInfo.useWorldSpace = m_UseWorldSpace;
    if (m_Emit)
        m_PrivateInfo.hadEverEmitOn = true;
    m_PrivateInfo.isEmitOn = m_Emit;

    if (m_Emit)
    {
        // A burst that died out on an animator that is about to destroy the
        // game object is not repeated.
        ParticleAnimator* animator = QueryComponent<ParticleAnimator>();
        const bool dyingBurst = animator != nullptr && m_OneShot && m_Particles.empty() &&
                                animator->WillAutoDestructIfNoParticles(m_PrivateInfo);
        if (!dyingBurst)
        {
            TimedEmit(FrameDeltaTime());
            if (!IsStillUpdatable(self, instanceID))
                return;
        }
    }

    if (ParticleAnimator* animator = QueryComponent<ParticleAnimator>())
    {
        animator->UpdateAnimator(m_Positions, m_Particles, m_PrivateInfo);
        if (!IsStillUpdatable(self, instanceID))
            return;
    }

    if (WorldParticleCollider* collider = QueryComponent<WorldParticleCollider>())
    {
        collider->UpdateParticleCollider(m_Positions, m_Particles, m_PrivateInfo, *this);
        if (!IsStillUpdatable(self, instanceID))
            return;
    }

    if (ParticleRenderer* renderer = QueryComponent<ParticleRenderer>())
        renderer->UpdateParticleRenderer();
}

void ParticleEmitter::UpdateAllParticleSystems()
{
    // The update runs scripts that may destroy, deactivate or activate any
    // emitter, so the walk goes over the instance IDs taken before it starts
    // and looks each emitter up again. The snapshot is taken out of the
    // shared storage while in use, so a nested call gets storage of its own.
    std::vector<int> snapshot;
    snapshot.swap(gUpdateSnapshot);
    snapshot.clear();
    for (List<ListNode<ParticleEmitter>>::iterator i = gActiveEmitters.begin(); i != gActiveEmitters.end(); ++i)
        snapshot.push_back((*i)->GetInstanceID());

    for (int instanceID : snapshot)
    {
        ParticleEmitter* emitter = dynamic_cast<ParticleEmitter*>(Object::IDToPointer(instanceID));
        if (emitter == nullptr || !emitter->m_EmittersNode.IsInList())
            continue;
        emitter->UpdateParticleSystem();
    }

    snapshot.clear();
    gUpdateSnapshot.swap(snapshot);
}

int ParticleEmitter::GetActiveEmitterCount()
{
    return static_cast<int>(gActiveEmitters.size_slow());
}

IMPLEMENT_ABSTRACT_CLASS(ParticleEmitter, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ParticleEmitter)
