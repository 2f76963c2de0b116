#pragma once

#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Particles/ParticleStruct.h"

class MessageIdentifier;
class ParticleEmitter;

// "OnParticleCollision", with the other game object as argument.
extern MessageIdentifier kParticleCollisionEvent;

// Bounces the particles of the emitter on the same game object off the
// physics world: one ray per moving particle along the path it travelled this
// frame; a hit puts the particle back on the surface, reflects and scales its
// speed, takes life off it and may kill it, and can tell both game objects.
class WorldParticleCollider : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(WorldParticleCollider, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit WorldParticleCollider(ObjectCreationMode mode);
    virtual ~WorldParticleCollider();

    virtual void Reset() override;

    // `owner` is the emitter the arrays belong to (the one whose update calls
    // this): scripts answering the collision message may destroy it, and the
    // pass ends as soon as it or this collider is gone.
    void UpdateParticleCollider(ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info,
                                const ParticleEmitter& owner);

    float GetMinKillVelocity() const { return m_MinKillVelocity; }
    void SetMinKillVelocity(float value) { m_MinKillVelocity = value; }
    float GetBounceFactor() const { return m_BounceFactor; }
    void SetBounceFactor(float value) { m_BounceFactor = value; }
    float GetCollisionEnergyLoss() const { return m_CollisionEnergyLoss; }
    void SetCollisionEnergyLoss(float value) { m_CollisionEnergyLoss = value; }
    uint32_t GetCollidesWith() const { return m_CollidesWith.m_Bits; }
    void SetCollidesWith(uint32_t mask) { m_CollidesWith.m_Bits = mask; }
    bool GetSendCollisionMessage() const { return m_SendCollisionMessage; }
    void SetSendCollisionMessage(bool value) { m_SendCollisionMessage = value; }

private:
    float m_MinKillVelocity;     // "m_MinKillVelocity"
    float m_BounceFactor;        // "m_BounceFactor"
    float m_CollisionEnergyLoss; // "m_CollisionEnergyLoss", seconds
    BitField m_CollidesWith;     // "m_CollidesWith", layer mask
    bool m_SendCollisionMessage; // "m_SendCollisionMessage"
};

// v - 2 (v . n) n.
Vector3f ReflectVector(const Vector3f& v, const Vector3f& n);
