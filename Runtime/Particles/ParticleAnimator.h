#pragma once

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Particles/ParticleStruct.h"

class Rand;

// Ages and moves the particles of the emitter on the same game object: takes
// the frame's time off every life and removes the dead, applies damping, a
// constant and a random force and a turn about an axis, moves the positions,
// grows the sizes, animates the colours through five keys over the life and
// rebuilds the bounds; can destroy its game object once the system died out.
// The emitter's frame update calls it.
class ParticleAnimator : public Torvu::Component
{
    REGISTER_DERIVED_CLASS(ParticleAnimator, Torvu::Component)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kColorKeys = 5
    };
    enum AutodestructState
    {
        kAutodestructOff = 0,
        kAutodestructOn = 1,
        // On, and particles have existed.
        kAutodestructArmed = 2
    };

    explicit ParticleAnimator(ObjectCreationMode mode);
    virtual ~ParticleAnimator();

    void UpdateAnimator(ParticlePositions& positions, ParticleArray& particles, PrivateParticleInfo& info);
    void UpdateParticles(float deltaTime, ParticlePositions& positions, ParticleArray& particles,
                         PrivateParticleInfo& info);
    bool WillAutoDestructIfNoParticles(const PrivateParticleInfo& info) const;

    // Exactly kColorKeys colours.
    void SetColorAnimation(const ColorRGBAf* colors);
    void GetColorAnimation(ColorRGBAf* colors) const;
    const ColorRGBA32* GetColorKeys() const { return m_ColorAnimation; }

    bool GetDoesAnimateColor() const { return m_DoesAnimateColor; }
    void SetDoesAnimateColor(bool value) { m_DoesAnimateColor = value; }
    const Vector3f& GetWorldRotationAxis() const { return m_WorldRotationAxis; }
    void SetWorldRotationAxis(const Vector3f& value) { m_WorldRotationAxis = value; }
    const Vector3f& GetLocalRotationAxis() const { return m_LocalRotationAxis; }
    void SetLocalRotationAxis(const Vector3f& value) { m_LocalRotationAxis = value; }
    const Vector3f& GetRndForce() const { return m_RndForce; }
    void SetRndForce(const Vector3f& value) { m_RndForce = value; }
    const Vector3f& GetForce() const { return m_Force; }
    void SetForce(const Vector3f& value) { m_Force = value; }
    float GetSizeGrow() const { return m_SizeGrow; }
    void SetSizeGrow(float value) { m_SizeGrow = value; }
    float GetDamping() const { return m_Damping; }
    void SetDamping(float value) { m_Damping = value; }
    bool GetStopSimulation() const { return m_StopSimulation; }
    void SetStopSimulation(bool value) { m_StopSimulation = value; }
    // True while on in either state; setting true (re)arms state 1.
    bool GetAutodestruct() const { return m_Autodestruct != kAutodestructOff; }
    void SetAutodestruct(bool value) { m_Autodestruct = value ? kAutodestructOn : kAutodestructOff; }
    int GetAutodestructState() const { return m_Autodestruct; }
    float GetEnergyRemainder() const { return m_EnergyRemainder; }

    // The file's own generator (seeded with 1 at start-up).
    static Rand& GetRand();

private:
    Vector3f m_WorldRotationAxis;             // "worldRotationAxis"
    Vector3f m_LocalRotationAxis;             // "localRotationAxis"
    Vector3f m_RndForce;                      // "rndForce"
    Vector3f m_Force;                         // "force"
    float m_Damping;                          // "damping": share of the velocity kept after 1 s
    float m_SizeGrow;                         // "sizeGrow"
    ColorRGBA32 m_ColorAnimation[kColorKeys]; // "colorAnimation[0]" ... "[4]", birth to death
    int m_Autodestruct;                       // stored as the bool "autodestruct"
    bool m_DoesAnimateColor;                  // "Does Animate Color?"
    bool m_StopSimulation;                    // "stopSimulation"
    float m_EnergyRemainder;
};
