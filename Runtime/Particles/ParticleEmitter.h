#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleStruct.h"
#include "Runtime/Utilities/LinkedList.h"

class Rand;

// Owns one particle system: the particle store, the emission settings, timed
// and manual emission, the exchange of particles with scripts, and the frame
// update that hands the store to the game object's animator, world collider
// and renderer, in that order. The concrete shapes (ellipsoid, mesh) only
// decide where new particles start and how they move at birth.
class ParticleEmitter : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(ParticleEmitter, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit ParticleEmitter(ObjectCreationMode mode);
    virtual ~ParticleEmitter();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Activate() override;
    virtual void Deactivate(Torvu::DeactivateOperation operation) override;

    // Fills entries `firstIndex` to the end of both arrays (which already hold
    // their new length) and grows the private bounds by each new position.
    virtual void SetupParticles(ParticlePositions& positions, ParticleArray& particles, const Vector3f& velocityOffset,
                                const Matrix3x3f& localRotation, int firstIndex) = 0;

    // Emits `count` particles now through the shape, capped at the emitter's limit.
    void Emit(unsigned count);
    // Appends one particle as given (a life in seconds, stored with the +1 unit);
    // nothing while the emitter is full.
    void Emit(const Vector3f& position, const Vector3f& velocity, float size, float energy, const ColorRGBA32& color);
    // The frame's emission.
    void TimedEmit(float deltaTime);
    void CalcOffsets(Vector3f& velocityOffset, Matrix3x3f& localRotation);
    void ResetEmitterPos();
    void ClearParticles();
    void SetEmit(bool emit);
    bool IsEmitting() const { return m_Emit; }

    // Scripts' exchange: a write replaces the store (records with no life left
    // are dropped); a read out of range logs and copies nothing.
    void WriteParticles(const SimpleParticle* particles, int count);
    void ReadParticles(SimpleParticle* particles, int first, int count) const;

    // One emitter's frame, and every active emitter's.
    void UpdateParticleSystem();
    static void UpdateAllParticleSystems();
    // The emitters that take part in the frame update, in update order (tests).
    static int GetActiveEmitterCount();

    // The file's own generator (seeded with 1 at start-up): draws the
    // continuous emission rate and the burst size.
    static Rand& GetRand();

    int GetParticleCount() const { return static_cast<int>(m_Particles.size()); }
    ParticleArray& GetParticles() { return m_Particles; }
    const ParticleArray& GetParticles() const { return m_Particles; }
    ParticlePositions& GetPositions() { return m_Positions; }
    const ParticlePositions& GetPositions() const { return m_Positions; }
    PrivateParticleInfo& GetPrivateInfo() { return m_PrivateInfo; }
    const PrivateParticleInfo& GetPrivateInfo() const { return m_PrivateInfo; }
    // Room reserved in both arrays.
    int GetReservedParticles() const { return static_cast<int>(m_Particles.capacity()); }
    float GetEmissionRemainder() const { return m_EmissionRemainder; }
    const Vector3f& GetEmitterPos() const { return m_EmitterPos; }
    const Vector3f& GetPrevEmitterPos() const { return m_PrevEmitterPos; }
    bool IsInActiveList() const { return m_EmittersNode.IsInList(); }

    float GetMinSize() const { return m_MinSize; }
    void SetMinSize(float value) { m_MinSize = value; }
    float GetMaxSize() const { return m_MaxSize; }
    void SetMaxSize(float value) { m_MaxSize = value; }
    float GetMinEnergy() const { return m_MinEnergy; }
    void SetMinEnergy(float value) { m_MinEnergy = value; }
    float GetMaxEnergy() const { return m_MaxEnergy; }
    void SetMaxEnergy(float value) { m_MaxEnergy = value; }
    float GetMinEmission() const { return m_MinEmission; }
    void SetMinEmission(float value) { m_MinEmission = value; }
    float GetMaxEmission() const { return m_MaxEmission; }
    void SetMaxEmission(float value) { m_MaxEmission = value; }
    float GetEmitterVelocityScale() const { return m_EmitterVelocityScale; }
    void SetEmitterVelocityScale(float value) { m_EmitterVelocityScale = value; }
    const Vector3f& GetWorldVelocity() const { return m_WorldVelocity; }
    void SetWorldVelocity(const Vector3f& value) { m_WorldVelocity = value; }
    const Vector3f& GetLocalVelocity() const { return m_LocalVelocity; }
    void SetLocalVelocity(const Vector3f& value) { m_LocalVelocity = value; }
    const Vector3f& GetTangentVelocity() const { return m_TangentVelocity; }
    void SetTangentVelocity(const Vector3f& value) { m_TangentVelocity = value; }
    const Vector3f& GetRndVelocity() const { return m_RndVelocity; }
    void SetRndVelocity(const Vector3f& value) { m_RndVelocity = value; }
    bool GetUseWorldSpace() const { return m_UseWorldSpace; }
    void SetUseWorldSpace(bool value) { m_UseWorldSpace = value; }
    bool GetOneShot() const { return m_OneShot; }
    void SetOneShot(bool value) { m_OneShot = value; }

protected:
    // Joins or leaves the active list so that membership matches IsActive().
    void UpdateActiveListMembership();

protected:
    Vector3f m_EmitterPos;     // this frame (world space; zero in local space)
    Vector3f m_PrevEmitterPos; // at the previous emission frame
    ParticlePositions m_Positions;
    ParticleArray m_Particles;
    PrivateParticleInfo m_PrivateInfo;
    float m_EmissionRemainder;

    // Serialized settings.
    float m_MinSize;              // "minSize"
    float m_MaxSize;              // "maxSize"
    float m_MinEnergy;            // "minEnergy", seconds
    float m_MaxEnergy;            // "maxEnergy", seconds
    float m_MinEmission;          // "minEmission", per second or per burst
    float m_MaxEmission;          // "maxEmission"
    float m_EmitterVelocityScale; // "emitterVelocityScale"
    Vector3f m_WorldVelocity;     // "worldVelocity"
    Vector3f m_LocalVelocity;     // "localVelocity"
    Vector3f m_TangentVelocity;   // "tangentVelocity"
    Vector3f m_RndVelocity;       // "rndVelocity", half-extents
    bool m_UseWorldSpace;         // "Simulate in Worldspace?"
    bool m_Emit;                  // "m_Emit"
    bool m_OneShot;               // "m_OneShot"
    bool m_FirstEmit;

    ListNode<ParticleEmitter> m_EmittersNode;
};
