// Hand-written internal calls of the physics classes (Physics, Rigidbody,
// ConstantForce, Collider, MeshCollider, WheelCollider, RaycastHit,
// PhysicMaterial), the conversion of collision records for script messages
// and the delivery of character controller hits to scripts.

#include "Runtime/Export/Generated/NewDynamics.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
#include "Runtime/Utilities/Service.h"

namespace
{
PhysicsManager& Manager()
{
    return *GetPhysicsManager();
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
// they are compared once per setup of the engine assembly's classes and a
// mismatch is reported then, instead of writing past fields.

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

// The outcome of the comparison for the classes of the current setup,
// remembered as flags rather than by class address: a rebuilt domain can
// bring a different class at an address an earlier one had. Both are false
// while no engine assembly is loaded.
struct RecordLayoutFlags
{
    bool contactPoint = false;
    bool raycastHit = false;
};

RecordLayoutFlags gRecordLayouts;

class RecordLayoutCheck : public CommonMonoClassesListener
{
public:
    void CommonClassesRebuilt(const CommonMonoClasses& classes) override
    {
        gRecordLayouts.contactPoint = IsContactPointLayoutValid(classes.contactPoint);
        gRecordLayouts.raycastHit = IsRaycastHitLayoutValid(classes.raycastHit);
    }
};

// In place before main runs, hence before any assembly loads.
RecordLayoutCheck gRecordLayoutCheck;
const bool kRecordLayoutCheckInstalled = (InstallService<CommonMonoClassesListener>(&gRecordLayoutCheck), true);

// The managed RaycastHit class when its layout matched at setup, else null.
MonoClass* ValidRaycastHitClass()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr && gRecordLayouts.raycastHit ? manager->GetCommonClasses().raycastHit : nullptr;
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
    if (common.collision == nullptr || !gRecordLayouts.contactPoint || !FindCollisionFields(common.collision, fields))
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

// The managed copy of a hit: everything but the collider as the kit gave
// it, the collider as its managed object. The destination is managed memory
// (a caller's variable, a field, an array element) and never holds a native
// pointer, not even for a moment: a collection may run while wrappers are
// made.
void StoreHit(RaycastHit& destination, const RaycastHit& hit)
{
    destination.point = hit.point;
    destination.normal = hit.normal;
    destination.faceID = hit.faceID;
    destination.distance = hit.distance;
    destination.barycentricU = hit.barycentricU;
    destination.barycentricV = hit.barycentricV;
    StoreReference(&destination.collider, ObjectToMonoObjectImpl(hit.collider));
}

// The ray of a script's query: the direction made unit length. False for a
// direction of (nearly) zero length, which hits nothing. Queries never log:
// non-finite input is a miss and never reaches the kit.
bool MakeQueryRay(const Vector3f& origin, const Vector3f& direction, float distance, Ray& ray)
{
    const float length = Magnitude(direction);
    if (!(IsFinite(origin) && IsFinite(direction) && !std::isnan(distance)))
        return false;
    if (!(length > Vector3f::epsilon))
        return false;
    ray = Ray(origin, direction / length);
    return true;
}

// A sphere of a script's query; non-finite input is a miss, without a message.
bool IsFiniteQuery(const Vector3f& point, float radius)
{
    return IsFinite(point) && std::isfinite(radius);
}

// ---------------------------------------------------------------------------
// Character controller hits: OnControllerColliderHit with a managed
// ControllerColliderHit, whose push a handler may set.

struct ControllerHitFields
{
    MonoClassField* controller;
    MonoClassField* collider;
    MonoClassField* point;
    MonoClassField* normal;
    MonoClassField* moveDirection;
    MonoClassField* moveLength;
    MonoClassField* push;
};

// Found by name on every use, like the collision's fields; push must be the
// 16-bit boolean the engine reads back.
bool FindControllerHitFields(MonoClass* klass, ControllerHitFields& fields)
{
    fields.controller = mono_class_get_field_from_name(klass, "m_Controller");
    fields.collider = mono_class_get_field_from_name(klass, "m_Collider");
    fields.point = mono_class_get_field_from_name(klass, "m_Point");
    fields.normal = mono_class_get_field_from_name(klass, "m_Normal");
    fields.moveDirection = mono_class_get_field_from_name(klass, "m_MoveDirection");
    fields.moveLength = mono_class_get_field_from_name(klass, "m_MoveLength");
    fields.push = mono_class_get_field_from_name(klass, "m_Push");
    if (fields.controller != nullptr && fields.collider != nullptr && fields.point != nullptr &&
        fields.normal != nullptr && fields.moveDirection != nullptr && fields.moveLength != nullptr &&
        fields.push != nullptr && mono_type_get_type(mono_field_get_type(fields.push)) == MONO_TYPE_I2)
        return true;
    ErrorString("The managed ControllerColliderHit lacks one of its fields m_Controller, m_Collider, m_Point, "
                "m_Normal, m_MoveDirection, m_MoveLength, m_Push (a short).");
    return false;
}

// A new managed ControllerColliderHit with push false; null when the engine
// assembly has no usable class. The controller sends it to its scripts and
// keeps it on its stack meanwhile.
void* CreateControllerColliderHit(const ControllerColliderHitData& hit)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    ControllerHitFields fields;
    if (klass == nullptr || !FindControllerHitFields(klass, fields))
        return nullptr;
    MonoObject* managed = mono_object_new(mono_domain_get(), klass);
    // The wrappers may be made here: the new object is held by this frame
    // (the collector scans native stacks conservatively).
    mono_field_set_value(managed, fields.controller, ObjectToMonoObjectImpl(hit.controller));
    mono_field_set_value(managed, fields.collider, ObjectToMonoObjectImpl(hit.collider));
    Vector3f point = hit.point;
    Vector3f normal = hit.normal;
    Vector3f moveDirection = hit.moveDirection;
    float moveLength = hit.moveLength;
    int16_t push = 0;
    mono_field_set_value(managed, fields.point, &point);
    mono_field_set_value(managed, fields.normal, &normal);
    mono_field_set_value(managed, fields.moveDirection, &moveDirection);
    mono_field_set_value(managed, fields.moveLength, &moveLength);
    mono_field_set_value(managed, fields.push, &push);
    return managed;
}

bool ReadControllerHitPush(void* managedHit)
{
    MonoObject* managed = static_cast<MonoObject*>(managedHit);
    if (managed == nullptr)
        return false;
    MonoClassField* field = mono_class_get_field_from_name(mono_object_get_class(managed), "m_Push");
    if (field == nullptr)
        return false;
    int16_t push = 0;
    mono_field_get_value(managed, field, &push);
    return push != 0;
}

class ScriptControllerHits final : public ControllerHitScripting
{
public:
    void* CreateControllerColliderHit(const ControllerColliderHitData& hit) override
    {
        return ::CreateControllerColliderHit(hit);
    }
    bool ReadPush(void* managedHit) override { return ReadControllerHitPush(managedHit); }
};
ScriptControllerHits gScriptControllerHits;
const bool kControllerHitScriptingInstalled = (InstallService<ControllerHitScripting>(&gScriptControllerHits), true);

} // namespace

// ---------------------------------------------------------------------------
// TorvuEngine.Physics

void Physics_Set_Custom_PropGravity(Vector3f value)
{
    if (CheckFinite(value, nullptr))
        Manager().SetGravity(value);
}

ScriptingBoolResult Physics_CUSTOM_Internal_Raycast(const Vector3f& origin, const Vector3f& direction,
                                                    RaycastHit* hitInfo, float distance, int layerMask)
{
    if (hitInfo == nullptr || ValidRaycastHitClass() == nullptr)
        return 0;
    StoreReference(&hitInfo->collider, nullptr);
    Ray ray;
    if (!MakeQueryRay(origin, direction, distance, ray))
        return 0;
    RaycastHit hit = {};
    if (!Manager().Raycast(ray, distance, hit, layerMask))
        return 0;
    StoreHit(*hitInfo, hit);
    return 1;
}

ScriptingBoolResult Physics_CUSTOM_Internal_RaycastTest(const Vector3f& origin, const Vector3f& direction,
                                                        float distance, int layerMask)
{
    Ray ray;
    if (!MakeQueryRay(origin, direction, distance, ray))
        return 0;
    return Manager().RaycastTest(ray, distance, layerMask) ? 1 : 0;
}

// Hits in the kit's order. The array is made empty and each record written
// into it, so that its collider slots only ever hold managed references. A
// record whose layout did not match (reported at setup) gives no hits.
MonoArray* Physics_CUSTOM_RaycastAll(const Vector3f& origin, const Vector3f& direction, float distance, int layerMask)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* hitClass = manager != nullptr ? manager->GetCommonClasses().raycastHit : nullptr;
    if (hitClass == nullptr)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    Ray ray;
    if (!gRecordLayouts.raycastHit || !MakeQueryRay(origin, direction, distance, ray))
        return mono_array_new(domain, hitClass, 0);
    // The manager's vector, valid until its next RaycastAll; making wrappers
    // runs no query.
    const std::vector<RaycastHit>& found = Manager().RaycastAll(ray, distance, layerMask);
    MonoArray* result = mono_array_new(domain, hitClass, found.size());
    for (size_t i = 0; i < found.size(); i++)
    {
        RaycastHit* element = reinterpret_cast<RaycastHit*>(mono_array_addr_with_size(result, sizeof(RaycastHit), i));
        StoreHit(*element, found[i]);
    }
    return result;
}

MonoArray* Physics_CUSTOM_OverlapSphere(const Vector3f& position, float radius, int layerMask)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* colliderClass = manager != nullptr ? manager->ClassIDToMonoClass(ClassID(Collider)) : nullptr;
    if (colliderClass == nullptr)
        return nullptr;
    MonoDomain* domain = mono_domain_get();
    if (!IsFiniteQuery(position, radius))
        return mono_array_new(domain, colliderClass, 0);
    const std::vector<Collider*>& found = Manager().OverlapSphere(position, radius, layerMask);
    MonoArray* result = mono_array_new(domain, colliderClass, found.size());
    for (size_t i = 0; i < found.size(); i++)
        mono_array_setref(result, i, ObjectToMonoObjectImpl(found[i]));
    return result;
}

ScriptingBoolResult Physics_CUSTOM_CheckSphere(const Vector3f& position, float radius, int layerMask)
{
    if (!IsFiniteQuery(position, radius))
        return 0;
    return Manager().SphereTest(position, radius, layerMask) ? 1 : 0;
}

ScriptingBoolResult Physics_CUSTOM_CheckCapsule(const Vector3f& start, const Vector3f& end, float radius, int layerMask)
{
    if (!(IsFinite(start) && IsFinite(end) && std::isfinite(radius)))
        return 0;
    return Manager().CapsuleTest(start, end, radius, layerMask) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// TorvuEngine.Rigidbody

Vector3f Rigidbody_CUSTOM_ClosestPointOnBounds(Reference<Rigidbody> self, const Vector3f& position)
{
    Rigidbody* body = self.GetReference();
    Vector3f point;
    float squaredDistance = 0.0F;
    body->ClosestPointOnBounds(position, point, squaredDistance);
    return point;
}

// ---------------------------------------------------------------------------
// TorvuEngine.ConstantForce: the vectors as stored; the next fixed step uses them.

void ConstantForce_Set_Custom_PropForce(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetForce(value);
}

void ConstantForce_Set_Custom_PropRelativeForce(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetRelativeForce(value);
}

void ConstantForce_Set_Custom_PropTorque(Reference<ConstantForce> self, Vector3f value)
{
    ConstantForce* constantForce = self.GetReference();
    if (CheckFinite(value, constantForce))
        constantForce->SetTorque(value);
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
    if (hitInfo == nullptr || ValidRaycastHitClass() == nullptr)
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
// TorvuEngine.MeshCollider

// ---------------------------------------------------------------------------
// TorvuEngine.WheelCollider

ScriptingBoolResult WheelCollider_CUSTOM_GetGroundHit(Reference<WheelCollider> self, MonoWheelHit* hit)
{
    WheelCollider* wheel = self.GetReference();
    WheelHit native = {};
    if (hit == nullptr || !wheel->GetGroundHit(native))
        return 0;
    hit->point = native.point;
    hit->normal = native.normal;
    hit->forwardDir = native.forwardDir;
    hit->sidewaysDir = native.sidewaysDir;
    hit->force = native.force;
    hit->forwardSlip = native.forwardSlip;
    hit->sidewaysSlip = native.sidewaysSlip;
    StoreReference(&hit->collider, ObjectToMonoObjectImpl(native.collider));
    return 1;
}

// ---------------------------------------------------------------------------
// TorvuEngine.RaycastHit

namespace
{
// The texture coordinate at a hit inside a mesh collider's triangle: (0, 0)
// for any other collider, a collider without a mesh, a face the mesh does
// not have, or a mesh without coordinates.
Vector2f CalculateRaycastTexcoord(Collider* collider, const Vector2f& uv, const Vector3f&, unsigned long face,
                                  int channel)
{
    const Vector2f zero(0.0F, 0.0F);
    if (collider == nullptr || !collider->IsDerivedFrom(ClassID(MeshCollider)))
        return zero;
    Mesh* mesh = static_cast<MeshCollider*>(collider)->GetSharedMesh();
    unsigned long indices[3] = {0, 0, 0};
    if (mesh == nullptr || !mesh->ExtractTriangle(face, indices))
        return zero;
    const std::vector<Vector2f>* coords = nullptr;
    if (channel == 1 && !mesh->GetUV1().empty())
        coords = &mesh->GetUV1();
    else if (!mesh->GetUV().empty())
        coords = &mesh->GetUV();
    else
        return zero;
    // A triangle may name vertices the coordinate set does not have.
    for (unsigned long index : indices)
        if (index >= coords->size())
            return zero;
    const Vector2f& a = (*coords)[indices[0]];
    const Vector2f& b = (*coords)[indices[1]];
    const Vector2f& c = (*coords)[indices[2]];
    const float w = 1.0F - (uv.x + uv.y);
    return Vector2f(uv.x * b.x + uv.y * c.x + w * a.x, uv.x * b.y + uv.y * c.y + w * a.y);
}
} // namespace

void RaycastHit_CUSTOM_CalculateRaycastTexCoord(Vector2f* output, MonoObject* col, const Vector2f& uv,
                                                const Vector3f& point, int face, int index)
{
    if (output == nullptr)
        return;
    // Lenient: no exception for a null or destroyed collider.
    Collider* collider = GetOptionalReference<Collider>(col);
    *output = CalculateRaycastTexcoord(collider, uv, point, static_cast<uint32_t>(face), index);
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
