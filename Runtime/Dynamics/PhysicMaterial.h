#pragma once

#include "External/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Vector3.h"

// The surface of a collider: frictions, bounciness, how they combine with
// the other surface's, and an optional anisotropic friction direction. Each
// material owns one kit material of the active scene, which holds every
// setting but the direction; colliders give their shapes its index.
class PhysicMaterial : public NamedObject
{
    REGISTER_DERIVED_CLASS(PhysicMaterial, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    explicit PhysicMaterial(ObjectCreationMode mode);
    virtual ~PhysicMaterial();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual void Reset() override;

    int GetMaterialIndex() const { return m_MaterialIndex; }
    NxMaterial* GetNxMaterial() const { return m_Material; }
    // Copies the whole kit description into the scene's material 0.
    void CopyMaterialToDefault();

    float GetDynamicFriction() const;
    void SetDynamicFriction(float value);
    float GetStaticFriction() const;
    void SetStaticFriction(float value);
    float GetBouncyness() const;
    void SetBouncyness(float value);
    float GetDynamicFriction2() const;
    void SetDynamicFriction2(float value);
    float GetStaticFriction2() const;
    void SetStaticFriction2(float value);
    // Combine modes: 0 average, 1 minimum, 2 multiply, 3 maximum. Any int is
    // stored and returned unchanged; the kit material gets average for a
    // value outside these four.
    int GetFrictionCombine() const;
    void SetFrictionCombine(int mode);
    int GetBounceCombine() const;
    void SetBounceCombine(int mode);
    const Vector3f& GetFrictionDirection2() const { return m_FrictionDirection2; }
    void SetFrictionDirection2(const Vector3f& direction);

    // The instance ID of the object this material was copied for (0: shared).
    int GetOwner() const { return m_Owner; }

    // The per-owner copy behind a collider's own material: the material
    // itself when it already belongs to `owner`, otherwise a new copy named
    // "<name> (Instance)" ("Default (Instance)" for none).
    static PhysicMaterial& GetInstantiatedMaterial(PhysicMaterial* material, Object& owner);

    // The scene rebuild moves the kit material into the new scene.
    void SetNxMaterial(NxMaterial* material);

private:
    // Anisotropy from the direction: on (normalised) at length 0.1 and above.
    void UpdateFrictionDirection2();
    // The setters' tail: mirror into material 0 when this is the default.
    void DidChangeSettings();

    Vector3f m_FrictionDirection2;
    // As set or loaded (the kit's mode enum holds only its four modes).
    int m_FrictionCombine;
    int m_BounceCombine;
    int m_MaterialIndex;
    NxMaterial* m_Material;
    int m_Owner;
};
