#pragma once

#include <string>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/MonoTypes.h"

class MonoBehaviour;
class Object;
class RefCounted;

namespace Torvu
{
class GameObject;
}

// The native operations the scripting API's internal calls share: messages by
// method name, component and object lookups by managed type or name, creation
// and destruction on a script's request, and the conversions between managed
// values and engine data. Nothing here raises a managed exception: failures
// are logged or reported as null.

// ---------------------------------------------------------------------------
// Messages by method name to scripts.

// Calls the method of that name on every script of the game object that has
// one, whatever its enabled state; a method returning an enumerator starts a
// coroutine. False, with nothing called, for an inactive game object. The
// argument may be null.
bool SendMonoMessage(Torvu::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object, then each parent up to the root; true when any had a receiver.
bool SendMonoMessageUpwards(Torvu::GameObject& gameObject, const char* methodName, MonoObject* argument);
// The game object and all its descendants, depth first, parents before their
// children. An inactive game object receives nothing, its children still do.
bool BroadcastMonoMessage(Torvu::GameObject& gameObject, const char* methodName, MonoObject* argument);

// The same with a managed method name; `options` is the managed API's
// SendMessageOptions and is not used here.
bool SendMonoMessage(Torvu::GameObject& gameObject, MonoString* methodName, MonoObject* argument, int options);
bool SendMonoMessageUpwards(Torvu::GameObject& gameObject, MonoString* methodName, MonoObject* argument, int options);
bool BroadcastMonoMessage(Torvu::GameObject& gameObject, MonoString* methodName, MonoObject* argument, int options);

// ---------------------------------------------------------------------------
// Lookups.

// The first component by engine class name (a class derived from Component)
// or else by script class name (scripts of that class, of a subclass, or
// implementing it when it is an interface); null when none.
MonoObject* MonoGetComponentImplementation(Torvu::GameObject& gameObject, const std::string& className);
// The first component matching a managed type: an engine class of the engine
// assembly by its name, anything else (script classes, MonoBehaviour,
// interfaces) by the behaviours' script classes. Null for a null type or one
// that is not a class type. The bool is not used.
MonoObject* MonoGetComponentImplementation(Torvu::GameObject& gameObject, MonoReflectionType* type, bool unused);
// Every matching component in list order, in an array of the managed
// Component class (empty when none matched); null for a null or non-class type.
MonoArray* MonoGetComponentsImplementation(Torvu::GameObject& gameObject, MonoReflectionType* type);

enum FindMode
{
    kFindAssets = 0,             // everything except objects with hide flag bit 4
    kFindActiveSceneObjects = 1, // the same, only active scene objects
    kFindAnything = 2            // hidden objects included
};

// The wrappers of all live objects of the type (scripts by their instance's
// class), in an array of that type. Logs and returns null for a type that
// does not stand for an engine class.
MonoArray* FindObjectsOfType(MonoReflectionType* type, int mode);

// Not persistent, and: a game object that is active; any object that is not a
// component; a script object (ScriptableObject); or a component whose game
// object is active.
bool IsActiveSceneObject(Object& object);

// A built-in resource of the type's engine class and that name, or null when
// there is none or its wrapper is not of the requested class. `value` goes to
// the resource catalogue as it is.
MonoObject* GetMonoBuiltinResource(MonoReflectionType* type, MonoString* name, int value);

// GetClassIDFromMonoClass and CompareBaseObjects: Runtime/Mono/MonoWrapper.h.

// ---------------------------------------------------------------------------
// Creation and destruction.

// A new game object with a Transform, named "New Game Object" for a null name.
Torvu::GameObject& MonoCreateGameObject(MonoString* name);
// Adds a component by engine class or script name; on failure logs the reason
// as a warning (the game object as context) and returns null.
MonoObject* MonoAddComponent(Torvu::GameObject& gameObject, MonoString* name);
MonoObject* MonoAddComponent(Torvu::GameObject& gameObject, const char* name);

// A new script object (a MonoBehaviour without game object) of the script
// class of that name, created, reset and awake; null, with the reason
// logged, when the script is missing, not a ScriptableObject or not compiled.
MonoBehaviour* CreateScriptableObject(const std::string& className);
// The same, returning the managed instance.
MonoObject* CreateScriptableObject(MonoString* className);
// The managed ScriptableObject constructor's part: gives a script object
// constructed from script code its engine behaviour (adopting the instance).
// Does nothing for instances the engine created.
void CreateEngineScriptableObject(MonoObject* instance);

// Destroy from scripts: a component is removed and destroyed by the scheduler
// after the delay (fixed step or after Update); any other object through
// DestroyObjectDelayed. An unresolved reference does nothing.
void DestroyObjectMono(PPtr<Object> object, float delay);
// At once; refused (logged) while immediate destruction is disabled (during
// physics trigger and contact callbacks). The bool is not used.
void DestroyObjectMonoImmediate(PPtr<Object> object, bool unused);
// Removes the component from its game object and destroys it; when another
// component requires it, logs "Can't remove component." with the reason as a
// warning and leaves it. The user data is not used.
void DelayedDestroyComponentCallback(Object* component, void* userData);

// ---------------------------------------------------------------------------
// Conversions. The string conversions (MonoStringToCpp, MonoStringNew,
// MonoStringNewLength, FastTestAndConvertUtf16ToAscii, mono_array_length_safe)
// are in Runtime/Mono/MonoStrings.h; SetWrappedPtr and ObjectToMonoObjectImpl
// in Runtime/Mono/MonoWrapper.h.

// A new managed array of `count` values of the value class, copied from
// `source` (count * the class's element size bytes); empty for a null source.
MonoArray* CreateStructArray(const void* source, int count, MonoClass* elementClass);
// The same, reading the source `stride` bytes apart.
MonoArray* CreateStructArrayStride(const void* source, int count, MonoClass* elementClass, int stride);

// True only for a boxed System.Boolean holding true.
bool MonoObjectToBool(MonoObject* object);

// The class of a managed System.Type object; null for null.
MonoClass* mono_reflection_type_get_class(MonoReflectionType* type);

// A new wrapper of the class holding the pointer in field 1 (a subclass's
// inherited one), which takes one managed reference; null for a null object
// or a class whose field 1 cannot hold a pointer.
MonoObject* RefCountedToMonoObjectImpl(RefCounted* object, MonoClass* klass);

// Runs the parameterless constructor the object's own class declares (base
// classes are not searched); an exception it throws lands in `exception`,
// which is null otherwise (also when there is no such constructor).
void mono_runtime_object_init_exception(MonoObject* object, MonoObject** exception);
