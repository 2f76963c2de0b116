/*
 * Decides how the fields of a managed script object are transferred, and hands out the objects,
 * arrays and curves that a transfer reads or fills. ClassifyScriptField filters a field by its
 * attributes and maps its Mono type to a kind; the Prepare functions then fetch the field's value,
 * create a missing one and store it back in the owner. Nested objects and array elements become
 * TransferScriptInstance records one level deeper, which is how the walk recurses and where the
 * depth limit applies. The class comparisons rest on the tables of MonoManager, so they mean
 * something only while its assemblies are loaded.
 */
#include "Runtime/Mono/MonoFieldTransfer.h"

#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoFieldAnimationCurve.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h"

namespace
{
// ECMA-335 field attributes.
const uint32_t kFieldStatic = 0x10;
const uint32_t kFieldInitOnly = 0x20;
const uint32_t kFieldNotSerialized = 0x80;
const uint32_t kFieldFamily = 4;
// ECMA-335 type attributes.
const uint32_t kTypeInterface = 0x20;
const uint32_t kTypeAbstract = 0x80;
const uint32_t kTypeSerializable = 0x2000;

// Tests the ECMA-335 access value in the low bits: private (1), assembly (3) and
// family-or-assembly (5) are odd, and family (4) is compared on its own. Public is 6, which is
// even and not 4, so it gives false.
bool IsNonPublicAccess(uint32_t flags)
{
    return (flags & 1) != 0 || (flags & 0xF) == kFieldFamily;
}

// The math value types with an engine counterpart, and enums.
ScriptFieldKind ClassifyValueType(MonoClass* klass, const CommonMonoClasses& common)
{
    // A common class that was not found is null as well, so a null klass has to leave here or it
    // would match the first missing entry below.
    if (klass == nullptr)
        return kScriptFieldSkip;
    if (klass == common.vector3)
        return kScriptFieldVector3;
    if (klass == common.vector2)
        return kScriptFieldVector2;
    if (klass == common.vector4)
        return kScriptFieldVector4;
    if (klass == common.rect)
        return kScriptFieldRect;
    if (klass == common.quaternion)
        return kScriptFieldQuaternion;
    if (klass == common.matrix4x4)
        return kScriptFieldMatrix4x4;
    if (klass == common.color)
        return kScriptFieldColor;
    if (klass == common.layerMask)
        return kScriptFieldLayerMask;
    // Enums are recognised by nature, not by identity, so script-defined ones qualify. Other
    // structs without an engine counterpart are skipped.
    if (mono_class_is_enum(klass))
        return kScriptFieldEnum;
    return kScriptFieldSkip;
}

// The native size each value kind copies to and from managed memory.
int NativeValueSize(ScriptFieldKind kind)
{
    switch (kind)
    {
    case kScriptFieldVector2: return 8;
    case kScriptFieldVector3: return 12;
    case kScriptFieldVector4:
    case kScriptFieldRect:
    case kScriptFieldQuaternion:
    case kScriptFieldColor: return 16;
    case kScriptFieldMatrix4x4: return 64;
    case kScriptFieldLayerMask: return 4;
    // Zero means that there is no fixed size to compare, which is the case for enums and for
    // skipped fields.
    default: return 0;
    }
}

// Whether the underlying integer of an enum is one the transfer can widen to
// and narrow from 32 bits; fills its width and signedness.
bool ClassifyEnumBase(MonoClass* enumClass, ScriptFieldInfo& info)
{
    MonoType* base = mono_class_enum_basetype(enumClass);
    if (base == nullptr)
        return false;
    switch (mono_type_get_type(base))
    {
    case MONO_TYPE_I1:
        info.enumSize = 1;
        info.enumSigned = true;
        return true;
    case MONO_TYPE_U1:
        info.enumSize = 1;
        info.enumSigned = false;
        return true;
    case MONO_TYPE_I2:
        info.enumSize = 2;
        info.enumSigned = true;
        return true;
    // A char base counts as an unsigned 16-bit integer.
    case MONO_TYPE_U2:
    case MONO_TYPE_CHAR:
        info.enumSize = 2;
        info.enumSigned = false;
        return true;
    case MONO_TYPE_I4:
        info.enumSize = 4;
        info.enumSigned = true;
        return true;
    case MONO_TYPE_U4:
        info.enumSize = 4;
        info.enumSigned = false;
        return true;
    case MONO_TYPE_I8:
        info.enumSize = 8;
        info.enumSigned = true;
        return true;
    case MONO_TYPE_U8:
        info.enumSize = 8;
        info.enumSigned = false;
        return true;
    default: return false;
    }
}

// Value-type kinds are copied raw; a managed layout of another size (a
// redefined struct) would be read or written past its end.
bool ValueLayoutFits(ScriptFieldKind kind, MonoClass* klass)
{
    const int nativeSize = NativeValueSize(kind);
    // The array element size is the bare value without an object header. A Vector3 class that
    // takes 16 bytes instead of 12 fails here, and its field is skipped.
    return nativeSize == 0 || mono_class_array_element_size(klass) == nativeSize;
}

// Returns the kind of one element and writes the details (classID, enum width, isBool) into the
// info of the array field itself. It accepts fewer types than a plain field does: double elements
// and arrays of arrays end in the default case.
ScriptFieldKind ClassifyArrayElement(MonoClass* elementClass, const TransferScriptInstance& ti, ScriptFieldInfo& info)
{
    const CommonMonoClasses& common = *ti.commonClasses;
    switch (mono_type_get_type(mono_class_get_type(elementClass)))
    {
    case MONO_TYPE_I4: return kScriptFieldInt;
    case MONO_TYPE_R4: return kScriptFieldFloat;
    case MONO_TYPE_U1: return kScriptFieldUInt8;
    case MONO_TYPE_STRING: return kScriptFieldString;
    case MONO_TYPE_BOOLEAN: info.isBool = true; return kScriptFieldUInt8;
    case MONO_TYPE_VALUETYPE:
    {
        const ScriptFieldKind kind = ClassifyValueType(elementClass, common);
        if (kind == kScriptFieldEnum)
            return ClassifyEnumBase(elementClass, info) ? kind : kScriptFieldSkip;
        return ValueLayoutFits(kind, elementClass) ? kind : kScriptFieldSkip;
    }
    case MONO_TYPE_CLASS:
    {
        // An engine class is tested first, so its elements travel as references and are not
        // embedded by value.
        info.classID = GetClassIDFromMonoClass(elementClass);
        if (info.classID != -1)
            return kScriptFieldPPtr;
        // Elements sit one level below the object that holds the array. With a limit of 8, an
        // owner at depth 7 may still have such an array, an owner at depth 8 may not.
        if (ti.depth + 1 <= kMaxEmbeddedClassDepth && IsEmbeddableScriptClass(elementClass))
            return kScriptFieldEmbedded;
        return kScriptFieldSkip;
    }
    default: return kScriptFieldSkip;
    }
}

const CommonMonoClasses* ManagerCommonClasses()
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? &manager->GetCommonClasses() : nullptr;
}
} // namespace

// ---------------------------------------------------------------------------

std::string CalculateMonoPPtrTypeString(MonoClass* klass)
{
    // Only the bare class name goes in, without its namespace: a class Transform gives
    // "PPtr<$Transform>".
    std::string typeString("PPtr<$");
    if (klass != nullptr)
        typeString += mono_class_get_name(klass);
    typeString += '>';
    return typeString;
}

// Keeps klass and typeString in step. A null class empties the string, and GetTypeString then
// falls back to its constant.
void MonoPPtr::SetClass(MonoClass* declared)
{
    klass = declared;
    if (declared != nullptr)
        typeString = CalculateMonoPPtrTypeString(declared);
    else
        typeString.clear();
}

bool CalculateTransferPrivateVariables(MonoClass* klass)
{
    const CommonMonoClasses* common = ManagerCommonClasses();
    // Without the manager or the attribute class nothing can be tested, so private fields then
    // stay out of the transfer.
    if (klass == nullptr || common == nullptr || common->serializePrivateVariables == nullptr)
        return false;
    MonoCustomAttrInfo* attributes = mono_custom_attrs_from_class(klass);
    if (attributes == nullptr)
        return false;
    const bool found = mono_custom_attrs_has_attr(attributes, common->serializePrivateVariables) != 0;
    mono_custom_attrs_free(attributes);
    return found;
}

bool IsEmbeddableScriptClass(MonoClass* klass)
{
    if (klass == nullptr)
        return false;
    const uint32_t flags = mono_class_get_flags(klass);
    if ((flags & kTypeSerializable) == 0)
        return false;
    // Neither can be instantiated to fill a null field.
    if ((flags & (kTypeInterface | kTypeAbstract)) != 0)
        return false;
    MonoImage* image = mono_class_get_image(klass);
    if (image == mono_get_corlib())
        return false;
    MonoManager* manager = GetMonoManagerPtr();
    // Only images listed by the manager count. An assembly loaded solely through the custom DLL
    // list has no entry there, so its classes are not embeddable.
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) != -1;
}

MonoObject* CreateScriptObjectLogged(MonoClass* klass)
{
    // mono_object_new only allocates zeroed memory; the constructor has to be invoked separately.
    // A class without a parameterless one keeps its zeroed fields.
    MonoObject* object = mono_object_new(mono_domain_get(), klass);
    if (object == nullptr)
        return nullptr;
    if (MonoMethod* constructor = mono_class_get_method_from_name(klass, ".ctor", 0))
    {
        MonoObject* exception = nullptr;
        // With an exception slot passed, the runtime hands a thrown exception back here instead of
        // unwinding through the native frames.
        mono_runtime_invoke(constructor, object, nullptr, &exception);
        if (exception != nullptr)
            LogException(exception, nullptr, std::string());
    }
    return object;
}

bool PrepareTransferEmbeddedClass(MonoClassField* field, MonoClass* klass, MonoObject* owner,
                                  const CommonMonoClasses& common, int depth, TransferScriptInstance& out)
{
    if (!IsEmbeddableScriptClass(klass))
        return false;
    MonoObject* value = nullptr;
    if (owner != nullptr)
    {
        mono_field_get_value(owner, field, &value);
        if (value == nullptr)
        {
            // The new object is stored in the owner at once, so what the transfer writes into it
            // ends up in the script's field.
            value = CreateScriptObjectLogged(klass);
            mono_field_set_value(owner, field, value);
        }
    }
    out.instance = value;
    out.klass = klass;
    // Looked up for the embedded class itself; the owner's setting is not inherited.
    out.transferPrivate = CalculateTransferPrivateVariables(klass);
    out.commonClasses = &common;
    out.depth = depth;
    return owner == nullptr || value != nullptr;
}

bool PrepareTransferEmbeddedArrayClass(MonoClassField* field, MonoClass* elementClass, MonoObject* owner,
                                       const CommonMonoClasses& common, int depth, TransferArrayScriptInstance& out)
{
    if (!IsEmbeddableScriptClass(elementClass))
        return false;
    MonoArray* array = nullptr;
    if (owner != nullptr)
        mono_field_get_value(owner, field, &array);
    // A null array is no failure: resize() makes one and uses the field and owner recorded here to
    // store it.
    out.array = array;
    out.klass = elementClass;
    out.commonClasses = &common;
    out.field = field;
    out.instance = owner;
    out.depth = depth;
    return true;
}

AnimationCurve* PrepareAnimationCurveTransfer(MonoClassField* field, MonoObject* owner)
{
    if (owner == nullptr)
        return nullptr;
    MonoObject* managedCurve = nullptr;
    mono_field_get_value(owner, field, &managedCurve);
    if (managedCurve == nullptr)
    {
        // The class comes from the field's declared type, so this function needs no common class
        // table.
        MonoClass* curveClass = mono_class_from_mono_type(mono_field_get_type(field));
        managedCurve = mono_object_new(mono_domain_get(), curveClass);
        if (managedCurve == nullptr)
            return nullptr;
        if (MonoMethod* constructor = mono_class_get_method_from_name(curveClass, ".ctor", 0))
        {
            // The exception is dropped on purpose of the result: a curve whose constructor did not
            // get as far as setting its native pointer still has null there, and null is what the
            // caller receives.
            MonoObject* ignored = nullptr;
            mono_runtime_invoke(constructor, managedCurve, nullptr, &ignored);
        }
        mono_field_set_value(owner, field, managedCurve);
    }
    return GetManagedAnimationCurve(managedCurve);
}

MonoObject* MonoPPtrToManaged(int instanceID, MonoClass* declared, int classID)
{
    if (instanceID == 0)
        return nullptr;
    MonoObject* wrapper = TransferPPtrToMonoObject(instanceID, declared, classID, nullptr, nullptr);
    // Derived classes pass the isinst test, so a field declared as a base class accepts them.
    // Without a declared class the check is left out.
    if (wrapper != nullptr && declared != nullptr && mono_object_isinst(wrapper, declared) == nullptr)
        return nullptr;
    return wrapper;
}

int ManagedToInstanceID(MonoObject* wrapper)
{
    return wrapper != nullptr ? GetWrapperInstanceID(wrapper) : 0;
}

// ---------------------------------------------------------------------------

ScriptFieldInfo ClassifyScriptField(MonoClassField* field, const TransferScriptInstance& ti)
{
    // The kind starts as kScriptFieldSkip, so each early return below means that the field is not
    // transferred.
    ScriptFieldInfo info;
    const uint32_t flags = mono_field_get_flags(field);
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return info;
    if (IsNonPublicAccess(flags) && !ti.transferPrivate)
        return info;
    if (ti.commonClasses == nullptr)
        return info;
    const CommonMonoClasses& common = *ti.commonClasses;

    MonoType* type = mono_field_get_type(field);
    // Types without a case stay skipped. A plain short field is not transferred, for example,
    // while an enum based on short is, with enumSize 2; a List<int> is a generic instance and has
    // no case either.
    switch (mono_type_get_type(type))
    {
    case MONO_TYPE_BOOLEAN:
        info.isBool = true;
        info.kind = kScriptFieldUInt8;
        break;
    case MONO_TYPE_U1: info.kind = kScriptFieldUInt8; break;
    case MONO_TYPE_I4: info.kind = kScriptFieldInt; break;
    case MONO_TYPE_R4: info.kind = kScriptFieldFloat; break;
    case MONO_TYPE_R8: info.kind = kScriptFieldDouble; break;
    case MONO_TYPE_STRING: info.kind = kScriptFieldString; break;
    case MONO_TYPE_VALUETYPE:
    {
        info.klass = mono_class_from_mono_type(type);
        const ScriptFieldKind kind = ClassifyValueType(info.klass, common);
        if (kind == kScriptFieldEnum)
            info.kind = ClassifyEnumBase(info.klass, info) ? kind : kScriptFieldSkip;
        else
            info.kind = ValueLayoutFits(kind, info.klass) ? kind : kScriptFieldSkip;
        break;
    }
    case MONO_TYPE_CLASS:
    {
        // The order of the tests matters: engine references come first, then curves, and embedding
        // is the last resort. The null test on animationCurve keeps a null klass from matching a
        // missing curve class. A field of the declaring class itself is skipped, because filling
        // its null values would create object after object; longer cycles are ended by the depth
        // limit.
        info.klass = mono_class_from_mono_type(type);
        info.classID = GetClassIDFromMonoClass(info.klass);
        if (info.classID != -1)
            info.kind = kScriptFieldPPtr;
        else if (info.klass == common.animationCurve && common.animationCurve != nullptr)
            info.kind = kScriptFieldAnimationCurve;
        else if (info.klass == ti.klass)
            info.kind = kScriptFieldSkip;
        else if (ti.depth + 1 <= kMaxEmbeddedClassDepth && IsEmbeddableScriptClass(info.klass))
            info.kind = kScriptFieldEmbedded;
        break;
    }
    case MONO_TYPE_SZARRAY:
    {
        MonoClass* arrayClass = mono_class_from_mono_type(type);
        info.klass = mono_class_get_element_class(arrayClass);
        if (info.klass == nullptr)
            break;
        // From here klass, classID, isBool and the enum details describe the element, not the
        // array. They may be filled even when the element is unsupported, so kind must be read
        // first.
        info.elementKind = ClassifyArrayElement(info.klass, ti, info);
        if (info.elementKind != kScriptFieldSkip)
            info.kind = kScriptFieldArray;
        break;
    }
    default: break;
    }
    return info;
}

// ---------------------------------------------------------------------------

TransferArrayScriptInstance::iterator::iterator(TransferArrayScriptInstance* owner, int index)
    : m_Owner(owner)
    , m_Index(index)
{
    // The instance stays null until the iterator is dereferenced, since end() also comes through
    // here and its index names no element.
    m_Current.klass = owner->klass;
    m_Current.commonClasses = owner->commonClasses;
    m_Current.depth = owner->depth;
    // Only dereferenced iterators need the answer.
    m_Current.transferPrivate = false;
}

// Needs a non-null array and an index below its length; neither is checked. The reference returned
// points into the iterator, so the next dereference overwrites it and it ends with the iterator.
TransferScriptInstance& TransferArrayScriptInstance::iterator::operator*()
{
    MonoArray* array = m_Owner->array;
    MonoObject** slot = reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), m_Index));
    MonoObject* element = *slot;
    if (element == nullptr)
    {
        element = CreateScriptObjectLogged(m_Owner->klass);
        // The constructor may have run script code, so the slot address is computed afresh. The
        // store uses the write barrier because a generational collector would not notice a
        // reference written through a raw pointer.
        mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(MonoObject*), m_Index), element);
    }
    m_Current.instance = element;
    m_Current.transferPrivate = CalculateTransferPrivateVariables(m_Owner->klass);
    return m_Current;
}

int TransferArrayScriptInstance::size() const
{
    return mono_array_length_safe(array);
}

void TransferArrayScriptInstance::resize(int n)
{
    // With an equal length the array and its elements are kept, so existing objects are filled in
    // place. Otherwise nothing is copied over: going from 3 to 5 elements gives five null slots,
    // which the iterator fills. A null array gets replaced even for n = 0.
    if (array != nullptr && size() == n)
        return;
    if (n < 0)
        n = 0;
    array = mono_array_new(mono_domain_get(), klass, n);
    // For a reference field Mono takes the object itself here, not the address of a variable
    // holding it.
    if (instance != nullptr)
        mono_field_set_value(instance, field, array);
}
