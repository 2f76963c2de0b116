// The script fields of a behaviour in every transfer kind: one templated walk
// of the managed class chain that describes, reads, writes and remaps the
// fields in place inside the managed objects.

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/BitField.h"
#include "Runtime/BaseClasses/SerializePPtr.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoFieldTransfer.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Serialize/ProxyTransfer.h"
#include "Runtime/Serialize/RemapPPtrTransfer.h"
#include "Runtime/Serialize/SafeBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryRead.h"
#include "Runtime/Serialize/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/SerializeAnimationCurve.h"
#include "Runtime/Serialize/TransferFunctions/SerializeMath.h"

// Arrays of embedded objects look like sequences to every kind but the type
// tree, which describes one element from its class alone.
template<>
struct SerializeTraits<TransferArrayScriptInstance> : SerializeTraitsBase<TransferArrayScriptInstance>
{
    // A fixed name for all element classes; TransferArrayField passes the real class name
    // separately when it transfers the record.
    static const char* GetTypeString(const void* = nullptr) { return "Generic Mono"; }
    // Answers for all element classes at once: an embedded class can have reference fields, so the
    // array must not be passed over when references are looked for.
    static bool MightContainPPtr() { return true; }

    template<class TransferFunction>
    static void Transfer(TransferArrayScriptInstance& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
    }

    // Being a plain function, this overload wins over the template for ProxyTransfer. It describes
    // a single element with a size of 0, so an empty or missing array gives the same tree as a
    // full one.
    static void Transfer(TransferArrayScriptInstance& data, ProxyTransfer& transfer)
    {
        int size = 0;
        transfer.BeginArrayTransfer("Array", "Array", size, 0);
        TransferScriptInstance element;
        element.klass = data.klass;
        // Worked out from the element class itself, because the class that holds the array may
        // have a different answer.
        element.transferPrivate = CalculateTransferPrivateVariables(data.klass);
        element.commonClasses = data.commonClasses;
        // Copied without adding to it: TransferArrayField has already passed ti.depth + 1 when it
        // prepared the array.
        element.depth = data.depth;
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
    }
};

namespace
{
// Compile-time answers to what a transfer does, used with if constexpr so that steps a kind does
// not need are not even instantiated. Remapping is not part of kReads although it also writes
// references back; code that stores references has to name both.
template<class TransferFunction>
struct ScriptTransferKind
{
    static constexpr bool kProxy = std::is_same<TransferFunction, ProxyTransfer>::value;
    static constexpr bool kSafeRead = std::is_same<TransferFunction, SafeBinaryRead>::value;
    // Streamed reads are told apart from safe reads because they need no starting value. A safe
    // read begins with the field's current value, so whatever the transfer leaves untouched is
    // kept.
    static constexpr bool kStreamedRead = std::is_same<TransferFunction, StreamedBinaryRead<false>>::value ||
                                          std::is_same<TransferFunction, StreamedBinaryRead<true>>::value;
    static constexpr bool kWrite = std::is_same<TransferFunction, StreamedBinaryWrite<false>>::value;
    static constexpr bool kRemap = std::is_same<TransferFunction, RemapPPtrTransfer>::value;
    static constexpr bool kReads = kSafeRead || kStreamedRead;
};

// Mono counts a field's offset from the start of the object, header included, so nothing is added
// for the header. The instance must not be null; callers test that first.
char* FieldAddress(MonoObject* instance, MonoClassField* field)
{
    return reinterpret_cast<char*>(instance) + mono_field_get_offset(field);
}

// Gives null both for a missing instance and for a field that holds no array. Callers pass the
// result to mono_array_length_safe without telling the two apart.
MonoArray* GetArrayField(MonoObject* instance, MonoClassField* field)
{
    MonoArray* array = nullptr;
    if (instance != nullptr)
        mono_field_get_value(instance, field, &array);
    return array;
}

// Goes through the write barrier because a plain store could hide the new reference from a
// generational collector, which might then free an object the array still uses. The index is not
// checked here.
void SetArrayElementRef(MonoArray* array, int index, MonoObject* value)
{
    mono_gc_wbarrier_set_arrayref(array, mono_array_addr_with_size(array, sizeof(MonoObject*), index), value);
}

// Enums of any width travel as 32-bit integers; memory keeps their own width.
std::int32_t ReadEnumValue(const char* address, int size, bool isSigned)
{
    // The sign matters when widening: the byte 0xFF becomes -1 in a signed enum and 255 in an
    // unsigned one.
    switch (size)
    {
    case 1:
    {
        std::uint8_t value;
        std::memcpy(&value, address, 1);
        return isSigned ? static_cast<std::int8_t>(value) : value;
    }
    case 2:
    {
        std::uint16_t value;
        std::memcpy(&value, address, 2);
        return isSigned ? static_cast<std::int16_t>(value) : value;
    }
    case 8:
    {
        std::uint64_t value;
        std::memcpy(&value, address, 8);
        // Only the low 32 bits survive: 0x100000001 travels as 1, and a later read stores 1 in the
        // field.
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
    }
    // Takes in four-byte enums and any size not listed above, so four readable bytes are required
    // at the address.
    default:
    {
        std::int32_t value;
        std::memcpy(&value, address, 4);
        return value;
    }
    }
}

// The reverse of ReadEnumValue. Narrow enums keep the low bits, so 300 written to a one-byte enum
// becomes 44; a value that came from an enum of the same width is restored unchanged.
void WriteEnumValue(char* address, int size, bool isSigned, std::int32_t value)
{
    switch (size)
    {
    case 1:
    {
        const std::uint8_t narrow = static_cast<std::uint8_t>(value);
        std::memcpy(address, &narrow, 1);
        break;
    }
    case 2:
    {
        const std::uint16_t narrow = static_cast<std::uint16_t>(value);
        std::memcpy(address, &narrow, 2);
        break;
    }
    case 8:
    {
        // The upper half has to be rebuilt from the sign: -1 fills all eight bytes with ones in a
        // signed enum, but becomes 4294967295 in an unsigned one.
        const std::int64_t wide =
            isSigned ? static_cast<std::int64_t>(value) : static_cast<std::int64_t>(static_cast<std::uint32_t>(value));
        std::memcpy(address, &wide, 8);
        break;
    }
    default: std::memcpy(address, &value, 4); break;
    }
}

// ---------------------------------------------------------------------------
// Scalars and math value types, read and written where they live.

template<class T, class TransferFunction>
void TransferValueField(MonoObject* instance, MonoClassField* field, const char* name, const char* typeName,
                        int metaFlags, TransferFunction& transfer)
{
    // Copies the managed bytes into a T, transfers that, and copies them back on a read. T must
    // therefore have exactly the size and layout of the managed field. Plain values hold no
    // references, so a remap has nothing to do.
    typedef ScriptTransferKind<TransferFunction> Kind;
    if constexpr (Kind::kRemap)
        return;
    else
    {
        // Without an instance the zeroed value is still transferred. Skipping it would shift the
        // fields that follow in the stream, or leave this one out of the type tree.
        T value{};
        char* address = instance != nullptr ? FieldAddress(instance, field) : nullptr;
        if (address != nullptr)
            std::memcpy(static_cast<void*>(&value), address, sizeof(T));
        transfer.TransferWithTypeString(value, name, typeName, metaFlags);
        // The tree was described from a copy; the animation binder writes
        // the managed field itself.
        if constexpr (Kind::kProxy)
            transfer.SetLastFieldDirectPointer(address);
        if constexpr (Kind::kReads)
        {
            // With no owner the value read is dropped, but the stream has already moved past it.
            if (address != nullptr)
                std::memcpy(address, static_cast<const void*>(&value), sizeof(T));
        }
    }
}

template<class TransferFunction>
void TransferByteField(MonoObject* instance, MonoClassField* field, const char* name, bool isBool,
                       TransferFunction& transfer)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    if constexpr (Kind::kRemap)
        return;
    else
    {
        // Works like TransferValueField, with padding after the single byte and a clean-up for
        // bools on reading.
        unsigned char value = 0;
        char* address = instance != nullptr ? FieldAddress(instance, field) : nullptr;
        if (address != nullptr)
            value = static_cast<unsigned char>(*address);
        transfer.TransferWithTypeString(value, name, "UInt8",
                                        Kind::kProxy ? kScriptByteFieldMetaFlags : kScriptFieldMetaFlags);
        // One byte would leave the next field off its boundary. The call is made for describing,
        // reading and writing alike, and must stay so, or the positions would no longer agree.
        transfer.Align();
        if constexpr (Kind::kReads)
        {
            // A managed bool holds 0 or 1 whatever byte was stored.
            if (isBool)
                value = value != 0 ? 1 : 0;
            // A stored 5 therefore arrives as 1 in a bool field and stays 5 in a byte field.
            if (address != nullptr)
                *address = static_cast<char>(value);
        }
    }
}

template<class TransferFunction>
void TransferEnumField(MonoObject* instance, MonoClassField* field, const char* name, const ScriptFieldInfo& info,
                       TransferFunction& transfer)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    if constexpr (Kind::kRemap)
        return;
    else
    {
        char* address = instance != nullptr ? FieldAddress(instance, field) : nullptr;
        // Enums are stored as "int" whatever their width, so a script can change an enum from byte
        // to int without changing the layout of its data. The size and sign in info are used only
        // on the managed side.
        std::int32_t value = address != nullptr ? ReadEnumValue(address, info.enumSize, info.enumSigned) : 0;
        transfer.TransferWithTypeString(value, name, "int", kScriptFieldMetaFlags);
        if constexpr (Kind::kReads)
        {
            if (address != nullptr)
                WriteEnumValue(address, info.enumSize, info.enumSigned, value);
        }
    }
}

template<class TransferFunction>
void TransferString(MonoObject* instance, MonoClassField* field, const char* name, TransferFunction& transfer,
                    int metaFlags)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    if constexpr (Kind::kRemap)
        return;
    else
    {
        std::string text;
        // A streamed read replaces the text in any case, so converting the current string would be
        // wasted work.
        if constexpr (!Kind::kStreamedRead)
        {
            if (instance != nullptr)
            {
                MonoString* current = nullptr;
                mono_field_get_value(instance, field, &current);
                text = MonoStringToCpp(current);
            }
        }
        transfer.TransferWithTypeString(text, name, "string", metaFlags);
        if constexpr (Kind::kReads)
        {
            // Strings cannot be changed in place, so a read always builds a new one. For a
            // reference field mono_field_set_value takes the object itself, not the address of a
            // variable holding it.
            if (instance != nullptr)
                mono_field_set_value(instance, field, MonoStringNew(text));
        }
    }
}

// A reference travels as an instance ID: the managed object is turned into its ID, the transfer
// stores or changes that ID, and the ID is turned back into a managed object. Without an instance
// the ID stays 0 and only the layout is kept in step.
template<class TransferFunction>
void TransferPPtr(MonoObject* instance, MonoClassField* field, const char* name, MonoClass* klass, int classID,
                  TransferFunction& transfer, int metaFlags)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    // The class is given even when there is no object, because the type string passed to the
    // transfer is asked of this reference.
    MonoPPtr reference(0, klass);
    if constexpr (!Kind::kStreamedRead)
    {
        if (instance != nullptr)
        {
            MonoObject* current = nullptr;
            mono_field_get_value(instance, field, &current);
            reference.instanceID = ManagedToInstanceID(current);
        }
    }
    transfer.TransferWithTypeString(reference, name, reference.GetTypeString(), metaFlags);
    // A remap belongs here as well as the reads: it replaces the ID, and the field would go on
    // pointing at the old object if the result were not stored.
    if constexpr (Kind::kReads || Kind::kRemap)
    {
        if (instance != nullptr)
            mono_field_set_value(instance, field, MonoPPtrToManaged(reference.instanceID, klass, classID));
    }
}

template<class TransferFunction>
void TransferAnimationCurveField(MonoObject* instance, MonoClassField* field, const char* name,
                                 TransferFunction& transfer)
{
    // The transfer works directly on the curve behind the returned pointer, so there is no copying
    // back afterwards as there is for the other fields. Anything read into the blank curve is lost
    // when this function returns.
    AnimationCurve* curve = PrepareAnimationCurveTransfer(field, instance);
    // Without an owner (or a curve) a blank one keeps the layout in step.
    AnimationCurve blank;
    if (curve == nullptr)
        curve = &blank;
    transfer.TransferWithTypeString(*curve, name, "AnimationCurve", kScriptFieldMetaFlags);
}

// ---------------------------------------------------------------------------
// Arrays of builtin elements go through a native vector.

template<class T>
void CopyManagedToVector(MonoArray* array, const ScriptFieldInfo& info, std::vector<T>& values)
{
    // The count of 0 must be handled before the class is asked for, since the array may be null.
    const int count = mono_array_length_safe(array);
    values.resize(count);
    if (count == 0)
        return;
    // The step comes from the managed array, not from T: an array of byte enums has a stride of 1
    // while its values are gathered in four-byte ints.
    const int stride = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (int i = 0; i < count; i++)
    {
        const char* element = mono_array_addr_with_size(array, stride, i);
        if (info.elementKind == kScriptFieldEnum)
        {
            const std::int32_t value = ReadEnumValue(element, info.enumSize, info.enumSigned);
            // The size limit matters because this template is also compiled for one-byte elements,
            // where copying four bytes would run past the value.
            std::memcpy(static_cast<void*>(&values[i]), &value, sizeof(T) < 4 ? sizeof(T) : 4);
        }
        else
            std::memcpy(static_cast<void*>(&values[i]), element, sizeof(T));
    }
}

// The array must already have as many elements as the vector; this function neither checks nor
// changes its length.
template<class T>
void CopyVectorToManaged(const std::vector<T>& values, const ScriptFieldInfo& info, MonoArray* array)
{
    const int count = static_cast<int>(values.size());
    if (count == 0)
        return;
    const int stride = mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array)));
    for (int i = 0; i < count; i++)
    {
        char* element = mono_array_addr_with_size(array, stride, i);
        if (info.elementKind == kScriptFieldEnum)
        {
            std::int32_t value = 0;
            std::memcpy(&value, static_cast<const void*>(&values[i]), sizeof(T) < 4 ? sizeof(T) : 4);
            WriteEnumValue(element, info.enumSize, info.enumSigned, value);
        }
        else if (info.isBool)
        {
            // As with single fields, a bool element becomes exactly 0 or 1, so a stored 2 is
            // written as 1.
            unsigned char byte;
            std::memcpy(&byte, static_cast<const void*>(&values[i]), 1);
            *element = byte != 0 ? 1 : 0;
        }
        else
            std::memcpy(element, static_cast<const void*>(&values[i]), sizeof(T));
    }
}

template<class T, class TransferFunction>
void TransferArrayBuiltins(MonoObject* instance, MonoClassField* field, const char* name, const ScriptFieldInfo& info,
                           TransferFunction& transfer, int metaFlags)
{
    // The elements are copied to a native vector, transferred as one, and on a read copied into a
    // managed array that is then put in the field. Enum elements use T = int, and info tells the
    // copy functions their real width.
    typedef ScriptTransferKind<TransferFunction> Kind;
    // Builtin elements hold no references.
    if constexpr (Kind::kRemap)
        return;
    else
    {
        // Byte arrays can end at any offset, for example after 3 bytes, so the padding follows the
        // whole array rather than each element.
        const bool aligns = std::is_same<T, unsigned char>::value;
        std::vector<T> values;
        MonoArray* array = nullptr;
        int previousLength = 0;
        // The type tree is the same for any contents, and a streamed read replaces them, so
        // neither looks at the current array.
        if constexpr (!Kind::kStreamedRead && !Kind::kProxy)
        {
            array = GetArrayField(instance, field);
            previousLength = mono_array_length_safe(array);
            CopyManagedToVector(array, info, values);
        }
        transfer.TransferWithTypeString(values, name, "vector", metaFlags);
        if (aligns)
            transfer.Align();
        if constexpr (Kind::kReads)
        {
            // Tested only after the transfer, so that the array's data is consumed even when there
            // is nowhere to put it.
            if (instance == nullptr)
                return;
            // A safe read of the same length fills the existing array, so other holders of that
            // array see the new values too: 3 elements read over 3 reuse it, 4 over 3 make a new
            // one. A field that was null gets an empty array when nothing was stored. info.klass
            // is the element class, as mono_array_new expects.
            if (Kind::kStreamedRead || array == nullptr || static_cast<int>(values.size()) != previousLength)
                array = mono_array_new(mono_domain_get(), info.klass, values.size());
            CopyVectorToManaged(values, info, array);
            mono_field_set_value(instance, field, array);
        }
    }
}

template<class TransferFunction>
void TransferArrayString(MonoObject* instance, MonoClassField* field, const char* name, const ScriptFieldInfo& info,
                         TransferFunction& transfer, int metaFlags)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    if constexpr (Kind::kRemap)
        return;
    else
    {
        std::vector<std::string> values;
        MonoArray* array = nullptr;
        int previousLength = 0;
        if constexpr (!Kind::kStreamedRead && !Kind::kProxy)
        {
            array = GetArrayField(instance, field);
            previousLength = mono_array_length_safe(array);
            // Safe reads and writes start from the current strings. Each array slot holds a string
            // reference, hence the pointer-sized step and the extra dereference.
            values.resize(previousLength);
            for (int i = 0; i < previousLength; i++)
                values[i] = MonoStringToCpp(
                    *reinterpret_cast<MonoString**>(mono_array_addr_with_size(array, sizeof(MonoString*), i)));
        }
        transfer.TransferWithTypeString(values, name, "vector", metaFlags);
        if constexpr (Kind::kReads)
        {
            if (instance == nullptr)
                return;
            // Same rule as for builtin elements: a streamed read always makes a new array, while a
            // safe read keeps the old one if the length is unchanged.
            if (Kind::kStreamedRead || array == nullptr || static_cast<int>(values.size()) != previousLength)
                array = mono_array_new(mono_domain_get(), info.klass, values.size());
            // The slots are filled one by one through the write barrier, since the elements are
            // references and cannot be copied as raw bytes.
            for (size_t i = 0; i < values.size(); i++)
                SetArrayElementRef(array, static_cast<int>(i), reinterpret_cast<MonoObject*>(MonoStringNew(values[i])));
            mono_field_set_value(instance, field, array);
        }
    }
}

// Type trees describe a reference vector from one element that carries the
// element class, which a default-constructed element would not.
void TransferWithProxyElement(ProxyTransfer& transfer, MonoPPtr& element, const char* name, int metaFlags)
{
    // Builds by hand the nesting of a vector: the named field, an "Array" inside it and one "data"
    // element. The two ends must follow in reverse order, and a size of 0 is enough because only
    // the element's shape is described.
    transfer.BeginTransfer(name, "vector", nullptr, metaFlags);
    int size = 0;
    transfer.BeginArrayTransfer("Array", "Array", size, 0);
    transfer.Transfer(element, "data");
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}

template<class TransferFunction>
void TransferArrayPPtr(MonoObject* instance, MonoClassField* field, const char* name, const ScriptFieldInfo& info,
                       TransferFunction& transfer, int metaFlags)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    // The tree depends on the element class alone, so the instance is not looked at.
    if constexpr (Kind::kProxy)
    {
        MonoPPtr element(0, info.klass);
        TransferWithProxyElement(transfer, element, name, metaFlags);
    }
    else
    {
        std::vector<MonoPPtr> values;
        MonoArray* array = nullptr;
        int previousLength = 0;
        // Unlike the builtin and string arrays, this one also loads its elements for a remap,
        // because the IDs to be replaced come from the objects it holds now.
        if constexpr (!Kind::kStreamedRead)
        {
            array = GetArrayField(instance, field);
            previousLength = mono_array_length_safe(array);
            values.resize(previousLength);
            for (int i = 0; i < previousLength; i++)
            {
                MonoObject* element =
                    *reinterpret_cast<MonoObject**>(mono_array_addr_with_size(array, sizeof(MonoObject*), i));
                values[i].instanceID = ManagedToInstanceID(element);
                // The elements made by resize have no class yet, so it is set on each one before
                // the transfer sees it.
                values[i].SetClass(info.klass);
            }
        }
        transfer.TransferWithTypeString(values, name, "vector", metaFlags);
        if constexpr (Kind::kReads || Kind::kRemap)
        {
            if (instance == nullptr)
                return;
            // A remap that leaves the count unchanged writes into the existing array. If the field
            // was null, a remap too leaves an empty array in it.
            if (Kind::kStreamedRead || array == nullptr || static_cast<int>(values.size()) != previousLength)
                array = mono_array_new(mono_domain_get(), info.klass, values.size());
            // The class comes from info and not from the values, since those created by a streamed
            // read were never given one here.
            for (size_t i = 0; i < values.size(); i++)
                SetArrayElementRef(array, static_cast<int>(i),
                                   MonoPPtrToManaged(values[i].instanceID, info.klass, info.classID));
            mono_field_set_value(instance, field, array);
        }
    }
}

// Picks the vector type by element kind, which must match the managed element's layout byte for
// byte except for enums, whose width is converted during the copy.
template<class TransferFunction>
void TransferArrayField(MonoObject* instance, MonoClassField* field, const char* name, const ScriptFieldInfo& info,
                        const TransferScriptInstance& ti, TransferFunction& transfer)
{
    const int flags = kScriptFieldMetaFlags;
    switch (info.elementKind)
    {
    // Enums share the int vector; the copy functions look at info.elementKind again to see whether
    // the width has to be converted.
    case kScriptFieldInt:
    case kScriptFieldEnum: TransferArrayBuiltins<int>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldFloat: TransferArrayBuiltins<float>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldUInt8: TransferArrayBuiltins<unsigned char>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldVector2: TransferArrayBuiltins<Vector2f>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldVector3: TransferArrayBuiltins<Vector3f>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldVector4: TransferArrayBuiltins<Vector4f>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldQuaternion:
        TransferArrayBuiltins<Quaternionf>(instance, field, name, info, transfer, flags);
        break;
    case kScriptFieldMatrix4x4: TransferArrayBuiltins<Matrix4x4f>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldColor: TransferArrayBuiltins<ColorRGBAf>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldRect: TransferArrayBuiltins<Rectf>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldLayerMask: TransferArrayBuiltins<BitField>(instance, field, name, info, transfer, flags); break;
    case kScriptFieldString: TransferArrayString(instance, field, name, info, transfer, flags); break;
    case kScriptFieldPPtr: TransferArrayPPtr(instance, field, name, info, transfer, flags); break;
    case kScriptFieldEmbedded:
    {
        TransferArrayScriptInstance record;
        // The depth grows by one for each level of embedding, which gives the helper a measure to
        // stop at. When it returns false the field is left out entirely, so its answer must be the
        // same for the writer and the reader of a stream.
        if (PrepareTransferEmbeddedArrayClass(field, info.klass, instance, *ti.commonClasses, ti.depth + 1, record))
            transfer.TransferWithTypeString(record, name, mono_class_get_name(info.klass), flags);
        break;
    }
    // Some kinds that work as single fields, such as double and animation curve, have no case
    // here, so arrays of them are neither described nor stored.
    default: break;
    }
}

// Sends one field to the function for its kind. A new kind needs a case here, and another in
// TransferArrayField if arrays of it are to work. The script's own field name is what the transfer
// receives, so renaming a field in the script changes the name its data goes by.
template<class TransferFunction>
void TransferScriptField(TransferScriptInstance& ti, MonoClassField* field, const ScriptFieldInfo& info,
                         TransferFunction& transfer)
{
    MonoObject* instance = ti.instance;
    const char* name = mono_field_get_name(field);
    const int flags = kScriptFieldMetaFlags;
    switch (info.kind)
    {
    case kScriptFieldUInt8: TransferByteField(instance, field, name, info.isBool, transfer); break;
    case kScriptFieldInt: TransferValueField<std::int32_t>(instance, field, name, "int", flags, transfer); break;
    case kScriptFieldEnum: TransferEnumField(instance, field, name, info, transfer); break;
    case kScriptFieldFloat: TransferValueField<float>(instance, field, name, "float", flags, transfer); break;
    case kScriptFieldDouble: TransferValueField<double>(instance, field, name, "double", flags, transfer); break;
    case kScriptFieldString: TransferString(instance, field, name, transfer, flags); break;
    case kScriptFieldVector2: TransferValueField<Vector2f>(instance, field, name, "Vector2f", flags, transfer); break;
    case kScriptFieldVector3: TransferValueField<Vector3f>(instance, field, name, "Vector3f", flags, transfer); break;
    case kScriptFieldVector4: TransferValueField<Vector4f>(instance, field, name, "Vector3f", flags, transfer); break;
    case kScriptFieldRect: TransferValueField<Rectf>(instance, field, name, "Rectf", flags, transfer); break;
    case kScriptFieldQuaternion:
        TransferValueField<Quaternionf>(instance, field, name, "Quaternionf", flags, transfer);
        break;
    case kScriptFieldMatrix4x4:
        TransferValueField<Matrix4x4f>(instance, field, name, "Matrix4x4f", flags, transfer);
        break;
    case kScriptFieldColor: TransferValueField<ColorRGBAf>(instance, field, name, "ColorRGBA", flags, transfer); break;
    case kScriptFieldLayerMask: TransferValueField<BitField>(instance, field, name, "BitField", flags, transfer); break;
    case kScriptFieldPPtr: TransferPPtr(instance, field, name, info.klass, info.classID, transfer, flags); break;
    case kScriptFieldAnimationCurve: TransferAnimationCurveField(instance, field, name, transfer); break;
    case kScriptFieldEmbedded:
    {
        TransferScriptInstance child;
        // The child record holds the embedded object and its class. Transferring it is meant to
        // walk that class in the same way as the root, which is how nesting comes about.
        if (PrepareTransferEmbeddedClass(field, info.klass, instance, *ti.commonClasses, ti.depth + 1, child))
            transfer.TransferWithTypeString(child, name, mono_class_get_name(info.klass), flags);
        break;
    }
    case kScriptFieldArray: TransferArrayField(instance, field, name, info, ti, transfer); break;
    default: break;
    }
}
} // namespace

// ---------------------------------------------------------------------------

template<class TransferFunction>
void SerializeTraits<MonoPPtr>::Transfer(MonoPPtr& data, TransferFunction& transfer)
{
    TransferPPtrReference(data, transfer);
}

// Walks the class chain from the base down, then the fields of the class itself. Streamed data has
// no other order to go by, so reading and writing must visit the fields in the same sequence.
template<class TransferFunction>
void TransferScriptData(TransferScriptInstance& ti, TransferFunction& transfer)
{
    typedef ScriptTransferKind<TransferFunction> Kind;
    if (ti.klass == nullptr || ti.commonClasses == nullptr)
        return;
    const CommonMonoClasses& common = *ti.commonClasses;

    MonoClass* parent = mono_class_get_parent(ti.klass);
    // The walk stops below the engine's own base classes and System.Object, so their fields are
    // not transferred. For B deriving from A deriving from MonoBehaviour, the fields of A come
    // first, then those of B.
    if (parent != nullptr && parent != common.monoBehaviour && parent != common.scriptableObject &&
        parent != mono_get_object_class())
    {
        // The copy keeps the instance and the depth, since a base class is part of the same object
        // and not a deeper level. Whether private fields take part is decided again for each
        // class.
        TransferScriptInstance base = ti;
        base.klass = parent;
        base.transferPrivate = CalculateTransferPrivateVariables(parent);
        TransferScriptData(base, transfer);
    }

    void* iterator = nullptr;
    // mono_class_get_fields lists only the fields a class declares itself, which is why the base
    // classes need the recursion above.
    while (MonoClassField* field = mono_class_get_fields(ti.klass, &iterator))
    {
        const ScriptFieldInfo info = ClassifyScriptField(field, ti);
        if (info.kind != kScriptFieldSkip)
            TransferScriptField(ti, field, info, transfer);
    }

    // A GUI style pushes what was read into its native style.
    if constexpr (!Kind::kProxy && !Kind::kWrite)
    {
        // Comes after the field loop because Apply needs all the values in place. It runs for
        // reads and also for a remap, which can change the references a style holds; describing
        // and writing change nothing. The class must be the style class itself.
        if (common.guiStyle != nullptr && ti.klass == common.guiStyle && ti.instance != nullptr)
            CallMethodChecked(ti.instance, "Apply", nullptr, nullptr);
    }
}

template<class TransferFunction>
void MonoBehaviour::TransferWithInstance(TransferFunction& transfer)
{
    MonoManager* manager = GetMonoManagerPtr();
    // Without a manager, an instance or a class nothing is transferred, not even a default layout,
    // so a type tree made at that moment has no script fields.
    if (manager == nullptr || m_ScriptInstance == nullptr || m_ScriptClass == nullptr)
        return;
    TransferScriptInstance root;
    root.instance = m_ScriptInstance;
    root.klass = m_ScriptClass;
    root.transferPrivate = CalculateTransferPrivateVariables(m_ScriptClass);
    // Points into the manager rather than copying; nested records are prepared from the same set.
    root.commonClasses = &manager->GetCommonClasses();
    root.depth = 0;
    TransferScriptData(root, transfer);
}

// The template bodies are in a source file, so other files can link only to the kinds instantiated
// below. A new kind needs a line here and usually a flag in ScriptTransferKind: a writer without
// one would also call Apply on GUI styles.
#define INSTANTIATE_SCRIPT_TRANSFER(Kind)                                                                              \
    template void TransferScriptData<Kind>(TransferScriptInstance&, Kind&);                                            \
    template void MonoBehaviour::TransferWithInstance<Kind>(Kind&);

INSTANTIATE_SCRIPT_TRANSFER(ProxyTransfer)
INSTANTIATE_SCRIPT_TRANSFER(SafeBinaryRead)
INSTANTIATE_SCRIPT_TRANSFER(StreamedBinaryRead<false>)
INSTANTIATE_SCRIPT_TRANSFER(StreamedBinaryRead<true>)
INSTANTIATE_SCRIPT_TRANSFER(StreamedBinaryWrite<false>)
INSTANTIATE_SCRIPT_TRANSFER(RemapPPtrTransfer)
