#pragma once

#include <cstddef>

#include "Runtime/Mono/MonoTypes.h"

// Managed wrappers of native records (reference-counted records, coroutines,
// downloads, pings) keep the record's address in their field 1: the first
// instance field in memory. A subclass inherits it from the class that
// declares it, so it is found from the top of the class chain, never from the
// fields the wrapper's own class lists. Scripts release on the main thread
// while the finalizer runs on its own, so the field is read and swapped
// atomically.

// Where field 1 is in the wrappers of the engine's record classes: right
// after the runtime's two header words. Each declares the pointer as its first
// field with a sequential layout, and a subclass's fields come after its
// base's.
const size_t kManagedRecordFieldOffset = 2 * sizeof(void*);

// Field 1 of instances of the class, declared by it or inherited; null when
// they have no instance field. Looking fields up takes a runtime thread.
MonoClassField* GetFirstInstanceField(MonoClass* klass);

// Field 1 when it can hold a native address (IntPtr, UIntPtr or a pointer);
// else null. A runtime thread only.
MonoClassField* GetManagedRecordField(MonoClass* klass);

// The record in the field of the wrapper; null for a null wrapper or field.
// The field must be one of the wrapper's class or of a base class. Any thread.
void* LoadManagedRecord(MonoObject* wrapper, MonoClassField* field);
// The same with field 1 at kManagedRecordFieldOffset, for wrappers of the
// engine's record classes (or their subclasses). Any thread.
void* LoadManagedRecord(MonoObject* wrapper);

// Stores the record in the field and gives back what the caller now owns: the
// record that was there, or the given one when it could not be stored (a null
// wrapper or field). Any thread.
void* ExchangeManagedRecord(MonoObject* wrapper, MonoClassField* field, void* record);
// The same with field 1 at kManagedRecordFieldOffset.
void* ExchangeManagedRecord(MonoObject* wrapper, void* record);
