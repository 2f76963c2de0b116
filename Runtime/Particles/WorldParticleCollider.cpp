#include "Runtime/Particles/WorldParticleCollider.h"

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/Utilities/LogAssert.h"

MessageIdentifier kParticleCollisionEvent("OnParticleCollision", MessageIdentifier::kSendToScripts,
                                          GetTypeIdentity<Torvu::GameObject*>());

namespace
{
const float kDefaultBounceFactor = 0.5F;
const uint32_t kAllLayers = 0xFFFFFFFFu;
// A bounced particle is put this share of its size off the surface.
const float kSurfaceOffset = 0.01F;

float FrameDeltaTime()
{
    TimeManager* time = GetTimeManager();
    return time != nullptr ? time->GetDeltaTime() : 0.0F;
}

// The particle's path this frame, its start and its length, in world space.
struct ParticlePath
{
    Vector3f start;
    Vector3f step;
    float length;
};
} // namespace

void KillParticle(ParticlePositions& positions, ParticleArray& particles, int index)
{
    AssertReturn(index >= 0 && index < static_cast<int>(particles.size()) && particles.size() == positions.size());
    particles[index] = particles.back();
    particles.pop_back();
    positions[index] = positions.back();
    positions.pop_back();
}

Vector3f ReflectVector(const Vector3f& v, const Vector3f& n)
{
    return v - n * (2.0F * Dot(v, n));
}

WorldParticleCollider::WorldParticleCollider(ObjectCreationMode mode)
    : Super(mode)
    , m_MinKillVelocity(0.0F)
    , m_BounceFactor(kDefaultBounceFactor)
    , m_CollisionEnergyLoss(0.0F)
    , m_CollidesWith(kAllLayers)
    , m_SendCollisionMessage(false)
{
}

WorldParticleCollider::~WorldParticleCollider()
{
}

void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_MinKillVelocity = 0.0F;
    m_BounceFactor = kDefaultBounceFactor;
    m_CollisionEnergyLoss = 0.0F;
    m_CollidesWith.m_Bits = kAllLayers;
    m_SendCollisionMessage = false;
}

template<class TransferFunction>
void WorldParticleCollider::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_BounceFactor, "m_BounceFactor");
    transfer.Transfer(m_CollisionEnergyLoss, "m_CollisionEnergyLoss");
    transfer.Transfer(m_CollidesWith, "m_CollidesWith");
    transfer.Transfer(m_SendCollisionMessage, "m_SendCollisionMessage");
    transfer.Align();
    transfer.Transfer(m_MinKillVelocity, "m_MinKillVelocity");
}

void WorldParticleCollider::UpdateParticleCollider(ParticlePositions& positions, ParticleArray& particles,
                                                   PrivateParticleInfo& info, const ParticleEmitter& owner)
{
    PhysicsManager* physics = GetPhysicsManager();
    if (physics == nullptr)
        return;

    const int32_t energyLoss = SecondsToEnergy(m_CollisionEnergyLoss);
    const float minKillSqr = m_MinKillVelocity * m_MinKillVelocity;
    const float deltaTime = FrameDeltaTime();
    const int layerMask = static_cast<int>(m_CollidesWith.m_Bits);

    // Scripts answering the collision message may destroy the owner (and
    // with it both arrays) or this collider, or change the store: what they
    // may have destroyed is looked up by instance ID after each send, and
    // only addresses are compared (nothing is called on an object that may
    // be gone). The owner is the emitter whose update called this, not
    // necessarily the game object's first one.
    const Object* const emitter = &owner;
    const int emitterID = owner.GetInstanceID();
    const Object* const self = this;
    const int selfID = GetInstanceID();
    auto storeGone = [=]() { return Object::IDToPointer(selfID) != self || Object::IDToPointer(emitterID) != emitter; };

    // Local-space particles: their paths and bounces are worked out in world
    // space through the transform without scale (rigid, so its inverse is
    // the transposed rotation).
    const bool worldSpace = info.useWorldSpace;
    Matrix4x4f localToWorld;
    localToWorld.SetIdentity();
    if (!worldSpace)
    {
        if (Transform* transform = QueryComponent<Transform>())
            localToWorld = transform->GetLocalToWorldMatrixNoScale();
    }

    int count = static_cast<int>(particles.size());
    for (int i = 0; i < count;)
    {
        ParticlePath path;
        {
            const Particle& particle = particles[i];
            const Vector3f& position = positions[i];
            if (worldSpace)
            {
                path.step = particle.velocity * deltaTime;
                path.start = position - path.step;
            }
            else
            {
                path.step = localToWorld.MultiplyVector3(particle.velocity * deltaTime);
                path.start = localToWorld.MultiplyPoint3(position) - path.step;
            }
            path.length = Magnitude(path.step);
        }
        if (path.length < Vector3f::epsilon)
        {
            i++;
            continue;
        }

        RaycastHit hit;
        if (!physics->Raycast(Ray(path.start, path.step / path.length), path.length, hit, layerMask))
        {
            i++;
            continue;
        }

        {
            Particle& particle = particles[i];
            const Vector3f surface = hit.point + hit.normal * (particle.size * kSurfaceOffset);
            if (worldSpace)
            {
                particle.velocity = ReflectVector(particle.velocity * m_BounceFactor, hit.normal);
                positions[i] = surface;
            }
            else
            {
                const Vector3f worldVelocity = localToWorld.MultiplyVector3(particle.velocity);
                const Vector3f bounced = ReflectVector(worldVelocity * m_BounceFactor, hit.normal);
                particle.velocity = localToWorld.InverseMultiplyVector3Affine(bounced);
                positions[i] = localToWorld.InverseMultiplyPoint3Affine(surface);
            }
        }

        if (m_SendCollisionMessage && hit.collider != nullptr)
        {
            Collider* hitCollider = hit.collider;
            const Object* hitObject = hitCollider;
            const int hitColliderID = hitCollider->GetInstanceID();
            Torvu::GameObject* hitGameObject = hitCollider->GetGameObjectPtr();

            MessageData toSelf;
            toSelf.SetData(hitGameObject);
            SendMessageAny(kParticleCollisionEvent, toSelf);
            // The particles are gone with the emitter; with this collider
            // gone nobody may use its members.
            if (storeGone())
                return;

            // The first answer may have destroyed the hit collider.
            if (Object::IDToPointer(hitColliderID) == hitObject)
            {
                MessageData toHit;
                toHit.SetData(GetGameObjectPtr());
                hitCollider->SendMessageAny(kParticleCollisionEvent, toHit);
                if (storeGone())
                    return;
            }

            // Scripts may have cleared, emitted or rewritten particles.
            count = static_cast<int>(particles.size());
            if (i >= count)
                break;
        }

        // In 64 bits: a negative loss adds life, held at the largest energy.
        Particle& particle = particles[i];
        const int64_t energyLeft = static_cast<int64_t>(particle.energy) - energyLoss;
        particle.energy = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(energyLeft, 0), INT32_MAX));
        if (energyLeft <= 0 || SqrMagnitude(particle.velocity) < minKillSqr)
        {
            // The last particle takes this slot and is tested in this same pass.
            KillParticle(positions, particles, i);
            count = static_cast<int>(particles.size());
            continue;
        }
        info.aabb.Encapsulate(positions[i]);
        i++;
    }
}

IMPLEMENT_CLASS(WorldParticleCollider, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)
