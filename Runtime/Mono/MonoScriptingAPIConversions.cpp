/*
 * Copies native data into managed arrays, reads and resolves managed values, and wraps
 * reference-counted engine objects for scripts. The functions are independent and keep no state
 * between calls; new arrays and wrappers are created in the current Mono domain. Unusable input
 * gives an empty array, false or null. Only the constructor helper hands a managed exception back,
 * through its out parameter.
 */
#include "Runtime/Mono/MonoScriptingAPI.h"

#include <cstring>

#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoIncludes.h"

MonoArray* CreateStructArray(const void* source, int count, MonoClass* elementClass)
{
    const int elementCount = source != nullptr && count > 0 ? count : 0;
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, elementCount);
    if (array == nullptr || elementCount == 0)
        return array;
    const int elementSize = mono_class_array_element_size(elementClass);
    // One block copy, 36 bytes for 3 elements of 12. It bypasses the collector's write barrier, so
    // the element class must hold no managed references.
    std::memcpy(mono_array_addr_with_size(array, elementSize, 0), source,
                static_cast<size_t>(elementSize) * elementCount);
    return array;
}

MonoArray* CreateStructArrayStride(const void* source, int count, MonoClass* elementClass, int stride)
{
    const int elementCount = source != nullptr && count > 0 ? count : 0;
    MonoArray* array = mono_array_new(mono_domain_get(), elementClass, elementCount);
    if (array == nullptr || elementCount == 0)
        return array;
    const int elementSize = mono_class_array_element_size(elementClass);
    const char* from = static_cast<const char*>(source);
    // With 12-byte elements and a stride of 16 the reads start at offsets 0, 16 and 32; the 4
    // bytes after each element are skipped.
    for (int i = 0; i < elementCount; i++, from += stride)
        std::memcpy(mono_array_addr_with_size(array, elementSize, i), from, elementSize);
    return array;
}

bool MonoObjectToBool(MonoObject* object)
{
    // The class must match exactly, so a boxed integer 1 gives false.
    if (object == nullptr || mono_object_get_class(object) != mono_get_boolean_class())
        return false;
    return *static_cast<MonoBoolean*>(mono_object_unbox(object)) != 0;
}

MonoClass* mono_reflection_type_get_class(MonoReflectionType* type)
{
    if (type == nullptr)
        return nullptr;
    MonoType* monoType = mono_reflection_type_get_type(type);
    return monoType ? mono_class_from_mono_type(monoType) : nullptr;
}

MonoObject* RefCountedToMonoObjectImpl(RefCounted* object, MonoClass* klass)
{
    if (object == nullptr || klass == nullptr)
        return nullptr;
    // Field 1 holds the pointer; a subclass (an animation state) inherits it.
    MonoClassField* field = GetManagedRecordField(klass);
    if (field == nullptr)
        return nullptr;
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    if (wrapper == nullptr)
        return nullptr;
    ExchangeManagedRecord(wrapper, field, object);
    // Retained last, so the early returns above leave the count untouched. Each call makes another
    // wrapper with its own reference.
    object->RetainManaged();
    return wrapper;
}

void mono_runtime_object_init_exception(MonoObject* object, MonoObject** exception)
{
    *exception = nullptr;
    MonoClass* klass = mono_object_get_class(object);
    void* iterator = nullptr;
    while (MonoMethod* method = mono_class_get_methods(klass, &iterator))
    {
        // Static constructors are named .cctor and do not match.
        if (std::strcmp(mono_method_get_name(method), ".ctor") != 0)
            continue;
        if (mono_signature_get_param_count(mono_method_signature(method)) != 0)
            continue;
        mono_runtime_invoke(method, object, nullptr, exception);
        return;
    }
}
