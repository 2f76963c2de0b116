#include "Runtime/Mono/ManagedRecord.h"

#include "Runtime/Mono/MonoIncludes.h"

namespace
{
// Only the offset is read from the field, which needs no runtime thread: the
// download and ping records are released from threads the runtime may not
// know.
void** GetSlot(MonoObject* wrapper, size_t offset)
{
    return reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + offset);
}
} // namespace

MonoClassField* GetFirstInstanceField(MonoClass* klass)
{
    // A base class's fields come before those of its subclasses, but within a
    // class the runtime may order them by its own rules: the lowest offset of
    // the whole chain is field 1.
    MonoClassField* first = nullptr;
    for (MonoClass* current = klass; current != nullptr; current = mono_class_get_parent(current))
    {
        void* iterator = nullptr;
        while (MonoClassField* field = mono_class_get_fields(current, &iterator))
        {
            if ((mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC) != 0)
                continue;
            if (first == nullptr || mono_field_get_offset(field) < mono_field_get_offset(first))
                first = field;
        }
    }
    return first;
}

MonoClassField* GetManagedRecordField(MonoClass* klass)
{
    MonoClassField* field = GetFirstInstanceField(klass);
    if (field == nullptr)
        return nullptr;
    switch (mono_type_get_type(mono_field_get_type(field)))
    {
    case MONO_TYPE_I:
    case MONO_TYPE_U:
    case MONO_TYPE_PTR: return field;
    default: return nullptr;
    }
}

void* LoadManagedRecord(MonoObject* wrapper, MonoClassField* field)
{
    if (wrapper == nullptr || field == nullptr)
        return nullptr;
    return __atomic_load_n(GetSlot(wrapper, mono_field_get_offset(field)), __ATOMIC_ACQUIRE);
}

void* LoadManagedRecord(MonoObject* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    return __atomic_load_n(GetSlot(wrapper, kManagedRecordFieldOffset), __ATOMIC_ACQUIRE);
}

void* ExchangeManagedRecord(MonoObject* wrapper, MonoClassField* field, void* record)
{
    if (wrapper == nullptr || field == nullptr)
        return record;
    return __atomic_exchange_n(GetSlot(wrapper, mono_field_get_offset(field)), record, __ATOMIC_ACQ_REL);
}

void* ExchangeManagedRecord(MonoObject* wrapper, void* record)
{
    if (wrapper == nullptr)
        return record;
    return __atomic_exchange_n(GetSlot(wrapper, kManagedRecordFieldOffset), record, __ATOMIC_ACQ_REL);
}
