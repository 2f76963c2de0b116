/*
 * Wraps one kit material per object and keeps it in step with the stored form and with the scene's
 * material 0. Frictions and bounciness are read from and written to the kit material directly,
 * while the combine modes and the second friction direction are also held here in the form they
 * were given. Setters end in DidChangeSettings, and loading and Reset go through AwakeFromLoad;
 * both routes refresh material 0 when this is the default material. GetInstantiatedMaterial builds
 * per-owner copies and recognises them later by m_Owner.
 */
#include "Runtime/Dynamics/PhysicMaterial.h"

#include <string>

#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"

namespace
{
// Below this length the second friction direction means "no anisotropy".
const float kMinAnisotropyDirectionLength = 0.1F;
const float kResetFriction = 0.4F;

// The kit knows four combine modes; it is handed average for anything else
// (the component keeps the value itself).
NxCombineMode ToCombineMode(int mode)
{
    switch (mode)
    {
    case NX_CM_MIN: return NX_CM_MIN;
    case NX_CM_MULTIPLY: return NX_CM_MULTIPLY;
    case NX_CM_MAX: return NX_CM_MAX;
    default: return NX_CM_AVERAGE;
    }
}

// Gives null when there is no manager; the comparisons with this then fail and nothing is mirrored
// into material 0.
PhysicMaterial* DefaultMaterial()
{
    PhysicsManager* manager = GetPhysicsManager();
    return manager != nullptr ? manager->GetDefaultMaterial() : nullptr;
}
} // namespace

IMPLEMENT_CLASS(PhysicMaterial, nullptr, nullptr)

PhysicMaterial::PhysicMaterial(ObjectCreationMode mode)
    : Super(mode)
    , m_FrictionDirection2(0.0F, 0.0F, 0.0F)
    , m_FrictionCombine(NX_CM_AVERAGE)
    , m_BounceCombine(NX_CM_AVERAGE)
    , m_MaterialIndex(0)
    , m_Material(nullptr)
    , m_Owner(0)
{
    // A dynamics scene must exist before a material is constructed. The kit material starts from a
    // default description, and stored values replace it later in Transfer.
    NxMaterialDesc desc;
    SetNxMaterial(GetDynamicsScene().createMaterial(desc));
    if (PhysicsManager* manager = GetPhysicsManager())
        manager->RegisterMaterial(*this);
}

PhysicMaterial::~PhysicMaterial()
{
    // After the kit's clean-up there is no scene left to give it back to.
    if (m_Material != nullptr && IsDynamicsAvailable())
        m_Material->getScene().releaseMaterial(*m_Material);
}

// Pointer and cached index have to change together, because colliders use the index without asking
// the kit. A null material gives index 0, the scene's default.
void PhysicMaterial::SetNxMaterial(NxMaterial* material)
{
    m_Material = material;
    m_MaterialIndex = material != nullptr ? material->getMaterialIndex() : 0;
}

void PhysicMaterial::Reset()
{
    Super::Reset();
    // Only the two main frictions are overridden; everything else, combine modes included, returns
    // to the description's own defaults.
    NxMaterialDesc desc;
    desc.dynamicFriction = kResetFriction;
    desc.staticFriction = kResetFriction;
    if (m_Material != nullptr)
        m_Material->loadFromDesc(desc);
    m_FrictionDirection2 = Vector3f(0.0F, 0.0F, 0.0F);
    m_FrictionCombine = desc.frictionCombineMode;
    m_BounceCombine = desc.restitutionCombineMode;
    // Pushes the cleared direction into the kit material and, for the default material, refreshes
    // material 0.
    AwakeFromLoad(kDefaultAwakeFromLoad);
}

void PhysicMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Has to precede the copy below, or material 0 would receive the old direction and anisotropy
    // flag.
    UpdateFrictionDirection2();
    if (DefaultMaterial() == this)
        CopyMaterialToDefault();
}

void PhysicMaterial::UpdateFrictionDirection2()
{
    if (m_Material == nullptr)
        return;
    float length = Magnitude(m_FrictionDirection2);
    // Written as a negated comparison so that a NaN length also turns anisotropy off. A length of
    // 0.05 switches it off, while (0, 0, 2) has length 2 and reaches the kit as (0, 0, 1). The
    // member keeps the unnormalised vector, and the other flag bits are left alone.
    if (!(length >= kMinAnisotropyDirectionLength))
    {
        m_Material->setDirOfAnisotropy(NxVec3(0.0F, 0.0F, 0.0F));
        m_Material->setFlags(m_Material->getFlags() & ~static_cast<NxU32>(NX_MF_ANISOTROPIC));
    }
    else
    {
        m_Material->setDirOfAnisotropy(Vec3ToNx(m_FrictionDirection2 / length));
        m_Material->setFlags(m_Material->getFlags() | NX_MF_ANISOTROPIC);
    }
}

// The copy is a snapshot taken from the kit material, so it must be repeated after each change and
// only once that change has reached the kit.
void PhysicMaterial::CopyMaterialToDefault()
{
    if (m_Material == nullptr)
        return;
    NxMaterialDesc desc;
    m_Material->saveToDesc(desc);
    if (NxMaterial* defaultMaterial = GetDynamicsScene().getMaterialFromIndex(0))
        defaultMaterial->loadFromDesc(desc);
}

void PhysicMaterial::DidChangeSettings()
{
    if (DefaultMaterial() == this)
        CopyMaterialToDefault();
    SetDirty();
}

// ---------------------------------------------------------------------------
// Settings (all but the direction live in the kit material)

float PhysicMaterial::GetDynamicFriction() const
{
    // The kit material is the only store for this value, so without one it reads as 0; the other
    // friction and bounciness getters behave the same way.
    return m_Material != nullptr ? m_Material->getDynamicFriction() : 0.0F;
}

void PhysicMaterial::SetDynamicFriction(float value)
{
    if (m_Material != nullptr)
        m_Material->setDynamicFriction(value);
    DidChangeSettings();
}

float PhysicMaterial::GetStaticFriction() const
{
    return m_Material != nullptr ? m_Material->getStaticFriction() : 0.0F;
}

void PhysicMaterial::SetStaticFriction(float value)
{
    if (m_Material != nullptr)
        m_Material->setStaticFriction(value);
    DidChangeSettings();
}

float PhysicMaterial::GetBouncyness() const
{
    return m_Material != nullptr ? m_Material->getRestitution() : 0.0F;
}

void PhysicMaterial::SetBouncyness(float value)
{
    if (m_Material != nullptr)
        m_Material->setRestitution(value);
    DidChangeSettings();
}

float PhysicMaterial::GetDynamicFriction2() const
{
    return m_Material != nullptr ? m_Material->getDynamicFrictionV() : 0.0F;
}

void PhysicMaterial::SetDynamicFriction2(float value)
{
    if (m_Material != nullptr)
        m_Material->setDynamicFrictionV(value);
    DidChangeSettings();
}

float PhysicMaterial::GetStaticFriction2() const
{
    return m_Material != nullptr ? m_Material->getStaticFrictionV() : 0.0F;
}

void PhysicMaterial::SetStaticFriction2(float value)
{
    if (m_Material != nullptr)
        m_Material->setStaticFrictionV(value);
    DidChangeSettings();
}

int PhysicMaterial::GetFrictionCombine() const
{
    return m_FrictionCombine;
}

void PhysicMaterial::SetFrictionCombine(int mode)
{
    // The raw value is kept before mapping: after setting 9 the getter returns 9 while the kit
    // works with average.
    m_FrictionCombine = mode;
    if (m_Material != nullptr)
        m_Material->setFrictionCombineMode(ToCombineMode(mode));
    DidChangeSettings();
}

int PhysicMaterial::GetBounceCombine() const
{
    return m_BounceCombine;
}

void PhysicMaterial::SetBounceCombine(int mode)
{
    m_BounceCombine = mode;
    if (m_Material != nullptr)
        m_Material->setRestitutionCombineMode(ToCombineMode(mode));
    DidChangeSettings();
}

void PhysicMaterial::SetFrictionDirection2(const Vector3f& direction)
{
    m_FrictionDirection2 = direction;
    // Comes before DidChangeSettings, whose copy to material 0 reads the direction from the kit
    // material.
    UpdateFrictionDirection2();
    DidChangeSettings();
}

// ---------------------------------------------------------------------------
// Stored form

// Reading starts from the kit material's current description, so a field an
// older file lacks keeps the material's value.
template<class TransferFunction>
void PhysicMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    NxMaterialDesc desc;
    // When writing, this is also what fetches the live values to be stored.
    if (m_Material != nullptr)
        m_Material->saveToDesc(desc);

    transfer.Transfer(desc.dynamicFriction, "dynamicFriction");
    transfer.Transfer(desc.staticFriction, "staticFriction");
    transfer.Transfer(desc.restitution, "bouncyness");
    // The modes go through the members, not the description, so a value outside the kit's four
    // survives saving and loading.
    transfer.Transfer(m_FrictionCombine, "frictionCombine");
    transfer.Transfer(m_BounceCombine, "bounceCombine");
    transfer.Transfer(m_FrictionDirection2, "frictionDirection2");
    transfer.Transfer(desc.dynamicFrictionV, "dynamicFriction2");
    transfer.Transfer(desc.staticFrictionV, "staticFriction2");

    // The description still carries the previous anisotropy direction and flag at this point;
    // AwakeFromLoad must follow to apply the direction just read.
    if (transfer.IsReading() && m_Material != nullptr)
    {
        desc.frictionCombineMode = ToCombineMode(m_FrictionCombine);
        desc.restitutionCombineMode = ToCombineMode(m_BounceCombine);
        m_Material->loadFromDesc(desc);
    }
}

IMPLEMENT_OBJECT_SERIALIZE(PhysicMaterial)

// ---------------------------------------------------------------------------
// Per-owner copies

PhysicMaterial& PhysicMaterial::GetInstantiatedMaterial(PhysicMaterial* material, Object& owner)
{
    // Without a source the copy gets the Reset values, not those of the manager's default
    // material. Each such call produces a new object, so the caller has to keep the result and
    // pass it in next time.
    if (material == nullptr)
    {
        PhysicMaterial* instance = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
        instance->Reset();
        instance->SetName("Default (Instance)");
        instance->m_Owner = owner.GetInstanceID();
        return *instance;
    }
    // Stops copies from piling up: a material made for owner 12 comes back unchanged for owner 12,
    // while owner 15 gets a copy of its own.
    if (material->m_Owner == owner.GetInstanceID())
        return *material;

    PhysicMaterial* instance = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    // The suffix is added to whatever name the source has, so copying "Ice (Instance)" for another
    // owner gives "Ice (Instance) (Instance)".
    instance->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    if (material->m_Material != nullptr && instance->m_Material != nullptr)
    {
        // Only the description is transferred; the copy keeps its own kit material and index, so
        // later changes to one do not reach the other.
        NxMaterialDesc desc;
        material->m_Material->saveToDesc(desc);
        instance->m_Material->loadFromDesc(desc);
    }
    instance->m_FrictionDirection2 = material->m_FrictionDirection2;
    instance->m_FrictionCombine = material->m_FrictionCombine;
    instance->m_BounceCombine = material->m_BounceCombine;
    instance->m_Owner = owner.GetInstanceID();
    // Must come after the fields are copied, since it derives the kit's direction from
    // m_FrictionDirection2; run earlier, it would see the constructor's zero vector and switch
    // anisotropy off.
    instance->AwakeFromLoad(kDefaultAwakeFromLoad);
    return *instance;
}
