// Hand-written internal calls of the physics classes (Physics, Rigidbody,
// ConstantForce, Collider, PhysicMaterial) and the conversion of collision
// records for script messages.

#include "Runtime/Export/Generated/NewDynamics.h"

#include <cstddef>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
PhysicsManager& Manager()
{
    return *GetPhysicsManager();
}

PPtr<PhysicMaterial> MaterialByInstanceID(MonoObject* material)
{
    // Taken by instance ID and never resolved: a null or dead material
    // assigns none, without an exception.
    return PPtr<PhysicMaterial>(material != nullptr ? GetWrapperInstanceID(material) : 0);
}

// Stores a reference into managed memory (a field of a heap object, an array
// element, or a caller's variable) so that the collector sees it.
void StoreReference(void* slot, MonoObject* value)
{
    mono_gc_wbarrier_generic_store(slot, value);
}

// ---------------------------------------------------------------------------
// Managed record layouts. The managed ContactPoint and RaycastHit are laid
// out sequentially; the native side writes them through these offsets, so
// they are compared once per engine assembly and a mismatch is reported
// instead of writing past fields.

struct ManagedContactPoint
{
    Vector3f point;
    Vector3f normal;
    MonoObject* thisCollider;
    MonoObject* otherCollider;
};

struct FieldExpectation
{
    const char* name;
    size_t offset;
};

// The offset of a field inside the value-type's data (no object header).
bool CheckValueLayout(MonoClass* klass, const char* className, const FieldExpectation* fields, size_t fieldCount,
                      size_t size)
{
    if (klass == nullptr)
        return false;
    bool ok = true;
    for (size_t i = 0; i < fieldCount; i++)
    {
        MonoClassField* field = mono_class_get_field_from_name(klass, fields[i].name);
        const size_t offset = field != nullptr ? mono_field_get_offset(field) - sizeof(MonoObject) : 0;
        if (field == nullptr || offset != fields[i].offset)
        {
            ErrorString(std::string("The managed ") + className + " field " + fields[i].name +
                        (field == nullptr ? " is missing"
                                          : " is at offset " + std::to_string(offset) + " but native code expects " +
                                                std::to_string(fields[i].offset)) +
                        ".");
            ok = false;
        }
    }
    uint32_t alignment = 0;
    const int managedSize = mono_class_value_size(klass, &alignment);
    if (managedSize < 0 || static_cast<size_t>(managedSize) != size)
    {
        ErrorString(std::string("The managed ") + className + " is " + std::to_string(managedSize) +
                    " bytes but native code expects " + std::to_string(size) + ".");
        ok = false;
    }
    return ok;
}

// Checked on every use, never cached by class address: a rebuilt domain can
// bring a different class at an address an earlier one had.
bool IsContactPointLayoutValid(MonoClass* klass)
{
    const FieldExpectation fields[] = {
        {"m_Point", offsetof(ManagedContactPoint, point)},
        {"m_Normal", offsetof(ManagedContactPoint, normal)},
        {"m_ThisCollider", offsetof(ManagedContactPoint, thisCollider)},
        {"m_OtherCollider", offsetof(ManagedContactPoint, otherCollider)},
    };
    return CheckValueLayout(klass, "ContactPoint", fields, 4, sizeof(ManagedContactPoint));
}

bool IsRaycastHitLayoutValid(MonoClass* klass)
{
    const FieldExpectation fields[] = {
        {"m_Point", offsetof(RaycastHit, point)},     {"m_Normal", offsetof(RaycastHit, normal)},
        {"m_FaceID", offsetof(RaycastHit, faceID)},   {"m_Distance", offsetof(RaycastHit, distance)},
        {"m_UV", offsetof(RaycastHit, barycentricU)}, {"m_Collider", offsetof(RaycastHit, collider)},
    };
    return CheckValueLayout(klass, "RaycastHit", fields, 6, sizeof(RaycastHit));
}

// The fields of the managed Collision, found by name on every use (the class
// of a rebuilt domain may sit at an address an earlier class had).
struct CollisionFields
{
    MonoClassField* relativeVelocity;
    MonoClassField* rigidbody;
    MonoClassField* collider;
    MonoClassField* contacts;
};

bool FindCollisionFields(MonoClass* klass, CollisionFields& fields)
{
    fields.relativeVelocity = mono_class_get_field_from_name(klass, "m_RelativeVelocity");
    fields.rigidbody = mono_class_get_field_from_name(klass, "m_Rigidbody");
    fields.collider = mono_class_get_field_from_name(klass, "m_Collider");
    fields.contacts = mono_class_get_field_from_name(klass, "m_Contacts");
    if (fields.relativeVelocity != nullptr && fields.rigidbody != nullptr && fields.collider != nullptr &&
        fields.contacts != nullptr)
        return true;
    ErrorString("The managed Collision lacks one of its fields m_RelativeVelocity, m_Rigidbody, "
                "m_Collider, m_Contacts.");
    return false;
}

// The record describes the other side: side 1 when side 0 receives (flipped
// false), side 0 when side 1 does. Relative velocity and normals are turned
// to the receiver's point of view.
MonoObject* ConvertContactToMono(Collision* input)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (input == nullptr || manager == nullptr)
        return nullptr;
    const CommonMonoClasses& common = manager->GetCommonClasses();
    CollisionFields fields;
    if (common.collision == nullptr || !FindCollisionFields(common.collision, fields) ||
        !IsContactPointLayoutValid(common.contactPoint))
        return nullptr;

    const Collision& collision = *input;
    const bool flipped = collision.flipped;
    const int other = flipped ? 0 : 1;

    MonoDomain* domain = mono_domain_get();
    MonoObject* result = mono_object_new(domain, common.collision);
    Vector3f relativeVelocity = collision.relativeVelocity;
    if (!flipped)
        relativeVelocity = -relativeVelocity;
    mono_field_set_value(result, fields.relativeVelocity, &relativeVelocity);
    mono_field_set_value(result, fields.rigidbody, ObjectToMonoObjectImpl(collision.rigidbodies[other]));
    mono_field_set_value(result, fields.collider, ObjectToMonoObjectImpl(collision.colliders[other]));

    const size_t count = collision.contacts.size();
    MonoArray* contacts = mono_array_new(domain, common.contactPoint, count);
    for (size_t i = 0; i < count; i++)
    {
        const ContactPoint& contact = collision.contacts[i];
        char* element = mono_array_addr_with_size(contacts, sizeof(ManagedContactPoint), i);
        ManagedContactPoint* managed = reinterpret_cast<ManagedContactPoint*>(element);
        managed->point = contact.point;
        managed->normal = flipped ? -contact.normal : contact.normal;
        StoreReference(&managed->thisCollider, ObjectToMonoObjectImpl(contact.collider[flipped ? 1 : 0]));
        StoreReference(&managed->otherCollider, ObjectToMonoObjectImpl(contact.collider[flipped ? 0 : 1]));
    }
    mono_field_set_value(result, fields.contacts, contacts);
    return result;
}

// Script messages of collisions reach scripts through this converter; it is
// in place before main runs.
const bool kContactConverterInstalled = (gContactMessageConverter = &ConvertContactToMono, true);

} // namespace

// ---------------------------------------------------------------------------
// TorvuEngine.Physics

Vector3f Physics_Get_Custom_PropGravity()
{
    return Manager().GetGravity();
}

void Physics_Set_Custom_PropGravity(Vector3f value)
{
    if (CheckFinite(value, nullptr))
        Manager().SetGravity(value);
}

float Physics_Get_Custom_PropMinPenetrationForPenalty()
{
    return Manager().GetMinPenetrationForPenalty();
}

void Physics_Set_Custom_PropMinPenetrationForPenalty(float value)
{
    Manager().SetMinPenetrationForPenalty(value);
}

float Physics_Get_Custom_PropBounceThreshold()
{
    return Manager().GetBounceThreshold();
}

void Physics_Set_Custom_PropBounceThreshold(float value)
{
    Manager().SetBounceThreshold(value);
}

float Physics_Get_Custom_PropSleepVelocity()
{
    return Manager().GetSleepVelocity();
}

void Physics_Set_Custom_PropSleepVelocity(float value)
{
    Manager().SetSleepVelocity(value);
}

float Physics_Get_Custom_PropSleepAngularVelocity()
{
    return Manager().GetSleepAngularVelocity();
}

void Physics_Set_Custom_PropSleepAngularVelocity(float value)
{
    Manager().SetSleepAngularVelocity(value);
}

float Physics_Get_Custom_PropMaxAngularVelocity()
{
    return Manager().GetMaxAngularVelocity();
}

void Physics_Set_Custom_PropMaxAngularVelocity(float value)
{
    Manager().SetMaxAngularVelocity(value);
}

int Physics_Get_Custom_PropSolverIterationCount()
{
    return Manager().GetSolverIterationCount();
}

void Physics_Set_Custom_PropSolverIterationCount(int value)
{
    Manager().SetSolverIterationCount(value);
}

// The kit has no penalty force: the property is accepted and ignored.
float Physics_Get_Custom_PropPenetrationPenaltyForce()
{
    return 0.0F;
}

void Physics_Set_Custom_PropPenetrationPenaltyForce(float)
{
}

void Physics_CUSTOM_IgnoreCollision(Reference<Collider> collider1, Reference<Collider> collider2, ScriptingBool ignore)
{
    Collider* first = collider1.GetReference();
    Collider* second = collider2.GetReference();
    Manager().IgnoreCollision(*first, *second, ignore != 0);
}

// ---------------------------------------------------------------------------
// TorvuEngine.Rigidbody

void Rigidbody_CUSTOM_AddForce(Reference<Rigidbody> self, const Vector3f& force, int mode)
{
    self.GetReference()->AddForce(force, mode);
}

void Rigidbody_CUSTOM_AddRelativeForce(Reference<Rigidbody> self, const Vector3f& force, int mode)
{
    self.GetReference()->AddRelativeForce(force, mode);
}

void Rigidbody_CUSTOM_AddTorque(Reference<Rigidbody> self, const Vector3f& torque, int mode)
{
    self.GetReference()->AddTorque(torque, mode);
}

void Rigidbody_CUSTOM_AddRelativeTorque(Reference<Rigidbody> self, const Vector3f& torque, int mode)
{
    self.GetReference()->AddRelativeTorque(torque, mode);
}

void Rigidbody_CUSTOM_AddForceAtPosition(Reference<Rigidbody> self, const Vector3f& force, const Vector3f& position,
                                         int mode)
{
    self.GetReference()->AddForceAtPosition(force, position, mode);
}

void Rigidbody_CUSTOM_AddExplosionForce(Reference<Rigidbody> self, float explosionForce,
                                        const Vector3f& explosionPosition, float explosionRadius, float upwardsModifier,
                                        int mode)
{
    self.GetReference()->AddExplosionForce(explosionForce, explosionPosition, explosionRadius, upwardsModifier, mode);
}

Vector3f Rigidbody_CUSTOM_ClosestPointOnBounds(Reference<Rigidbody> self, const Vector3f& position)
{
    Rigidbody* body = self.GetReference();
    Vector3f point;
    float squaredDistance = 0.0F;
    body->ClosestPointOnBounds(position, point, squaredDistance);
    return point;
}

void Rigidbody_SetInterpolation(Reference<Rigidbody> self, int value)
{
    // The enum is int-based: any value a script passes is representable;
    // values other than 1 and 2 smooth nothing.
    self.GetReference()->SetInterpolation(static_cast<RigidbodyInterpolation>(value));
}

// ---------------------------------------------------------------------------
// TorvuEngine.ConstantForce: the vectors as stored; the next fixed step uses them.

Vector3f ConstantForce_Get_Custom_PropForce(Reference<ConstantForce> self)
{
    return self.GetReference()->GetForce();
}

void ConstantForce_Set_Custom_PropForce(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetForce(value);
}

Vector3f ConstantForce_Get_Custom_PropRelativeForce(Reference<ConstantForce> self)
{
    return self.GetReference()->GetRelativeForce();
}

void ConstantForce_Set_Custom_PropRelativeForce(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetRelativeForce(value);
}

Vector3f ConstantForce_Get_Custom_PropTorque(Reference<ConstantForce> self)
{
    return self.GetReference()->GetTorque();
}

void ConstantForce_Set_Custom_PropTorque(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetTorque(value);
}

Vector3f ConstantForce_Get_Custom_PropRelativeTorque(Reference<ConstantForce> self)
{
    return self.GetReference()->GetRelativeTorque();
}

void ConstantForce_Set_Custom_PropRelativeTorque(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetRelativeTorque(value);
}

// ---------------------------------------------------------------------------
// TorvuEngine.Collider

// The collider's own instance of its material, made on first read and kept
// as the collider's material from then on.
MonoObject* Collider_Get_Custom_PropMaterial(Reference<Collider> self)
{
    Collider* collider = self.GetReference();
    PhysicMaterial* current = collider->GetMaterial();
    PhysicMaterial& instance = PhysicMaterial::GetInstantiatedMaterial(current, *collider);
    if (&instance != current)
        collider->SetMaterial(PPtr<PhysicMaterial>(&instance));
    return ObjectToMonoObjectImpl(&instance);
}

void Collider_Set_Custom_PropMaterial(Reference<Collider> self, MonoObject* value)
{
    self.GetReference()->SetMaterial(MaterialByInstanceID(value));
}

MonoObject* Collider_Get_Custom_PropSharedMaterial(Reference<Collider> self)
{
    PhysicMaterial* material = self.GetReference()->GetMaterial();
    return ObjectToMonoObjectImpl(material);
}

void Collider_Set_Custom_PropSharedMaterial(Reference<Collider> self, MonoObject* value)
{
    self.GetReference()->SetMaterial(MaterialByInstanceID(value));
}

Vector3f Collider_CUSTOM_ClosestPointOnBounds(Reference<Collider> self, const Vector3f& position)
{
    Collider* collider = self.GetReference();
    Vector3f point;
    float squaredDistance = 0.0F;
    collider->ClosestPointOnBounds(position, point, squaredDistance);
    return point;
}

ScriptingBoolResult Collider_CUSTOM_Internal_Raycast(Reference<Collider> self, const Ray& ray, RaycastHit* hitInfo,
                                                     float distance)
{
    Collider* collider = self.GetReference();
    MonoManager* manager = GetMonoManagerPtr();
    if (hitInfo == nullptr || manager == nullptr || !IsRaycastHitLayoutValid(manager->GetCommonClasses().raycastHit))
        return 0;
    StoreReference(&hitInfo->collider, nullptr);
    // The kit fills a native record, whose collider slot holds a native
    // pointer; the script's record only ever holds managed references.
    RaycastHit hit = {};
    if (!collider->Raycast(ray, distance, hit))
        return 0;
    hitInfo->point = hit.point;
    hitInfo->normal = hit.normal;
    hitInfo->faceID = hit.faceID;
    hitInfo->distance = hit.distance;
    hitInfo->barycentricU = hit.barycentricU;
    hitInfo->barycentricV = hit.barycentricV;
    StoreReference(&hitInfo->collider, self.GetScriptingObject());
    return 1;
}

// ---------------------------------------------------------------------------
// TorvuEngine.PhysicMaterial

void PhysicMaterial_SetFrictionDirection2(Reference<PhysicMaterial> self, Vector3f value)
{
    PhysicMaterial* material = self.GetReference();
    if (CheckFinite(value, material))
        material->SetFrictionDirection2(value);
}

void PhysicMaterial_CUSTOM_Internal_CreateDynamicsMaterial(MonoObject* mat, MonoString* name)
{
    const std::string text = MonoStringToCpp(name);
    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID(PhysicMaterial)));
    material->Reset();
    material->SetName(text.c_str());
    LockObjectCreation();
    if (mat != nullptr)
        SetWrappedPtr(mat, material);
    UnlockObjectCreation();
}
