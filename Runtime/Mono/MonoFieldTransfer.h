#pragma once

#include <cstdint>
#include <string>

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Serialize/SerializeTraits.h"

struct CommonMonoClasses;
template<class T>
class AnimationCurveTpl;

// Script fields: how the fields of a managed script object are walked and
// handed to the engine's transfer kinds. The templated walk lives in
// MonoBehaviourSerialization.cpp; this header holds the records it passes
// around and the decisions that do not depend on the transfer kind.

// Meta flags of every script field; booleans and bytes get the second one in
// type trees and when remapping.
enum
{
    kScriptFieldMetaFlags = 0x800,
    kScriptByteFieldMetaFlags = 0x900
};

// Embedded serializable objects nest at most this deep below the behaviour
// (or below an array element's class); fields that would go deeper are not
// transferred in any kind, so that a class holding itself, two classes
// holding each other or an array of the own class in a type tree end.
const int kMaxEmbeddedClassDepth = 8;

// One managed object being transferred, with the class whose declared fields
// are visited (the object's class, or a base class during the base pass).
struct TransferScriptInstance
{
    MonoObject* instance = nullptr; // null while describing an array element's layout
    MonoClass* klass = nullptr;
    bool transferPrivate = false;
    const CommonMonoClasses* commonClasses = nullptr;
    int depth = 0; // embedded-object nesting of this object
};

// A managed array field whose elements are embedded serializable objects. It
// looks like a sequence to the transfer kinds: resize() replaces the array
// when its length changes, and dereferencing an iterator creates a missing
// element.
struct TransferArrayScriptInstance
{
    typedef TransferScriptInstance value_type;

    MonoArray* array = nullptr;
    MonoClass* klass = nullptr; // the element class
    const CommonMonoClasses* commonClasses = nullptr;
    MonoClassField* field = nullptr;
    MonoObject* instance = nullptr; // the owner of the field
    int depth = 0;                  // the elements' nesting

    class iterator
    {
    public:
        iterator(TransferArrayScriptInstance* owner, int index);
        TransferScriptInstance& operator*();
        TransferScriptInstance* operator->() { return &operator*(); }
        iterator& operator++()
        {
            m_Index++;
            return *this;
        }
        bool operator==(const iterator& other) const { return m_Index == other.m_Index; }
        bool operator!=(const iterator& other) const { return m_Index != other.m_Index; }

    private:
        TransferArrayScriptInstance* m_Owner;
        int m_Index;
        TransferScriptInstance m_Current;
    };

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, size()); }
    int size() const;
    // A new array of n null elements, stored into the owner's field, unless
    // the current array already has that length.
    void resize(int n);
};

// An object-reference field (or array element) as the transfer kinds see it.
struct MonoPPtr
{
    std::int32_t instanceID = 0;
    MonoClass* klass = nullptr; // the declared class; null gives "PPtr<$>"
    std::string typeString;     // "PPtr<$" + class name + ">", filled by SetClass

    MonoPPtr() {}
    MonoPPtr(int id, MonoClass* declared)
        : instanceID(id)
    {
        SetClass(declared);
    }

    void SetClass(MonoClass* declared);
    const char* GetTypeString() const { return typeString.empty() ? "PPtr<$>" : typeString.c_str(); }
    int GetInstanceID() const { return instanceID; }
    void SetInstanceID(int id) { instanceID = id; }
};

// "PPtr<$" + the managed class's name + ">".
std::string CalculateMonoPPtrTypeString(MonoClass* klass);

// Whether the class itself (not its bases) carries SerializePrivateVariables.
bool CalculateTransferPrivateVariables(MonoClass* klass);

// The three tests every embedded class passes: serializable, not from the core
// library, from one of the script manager's loaded assemblies.
bool IsEmbeddableScriptClass(MonoClass* klass);

// Fills `out` for a class-typed field holding an embedded object, creating
// the object (default constructor, exceptions logged) when the field is null.
// Without an owner nothing is created and `out.instance` stays null. False
// when the class is not embeddable, or when there is an owner but no object.
bool PrepareTransferEmbeddedClass(MonoClassField* field, MonoClass* klass, MonoObject* owner,
                                  const CommonMonoClasses& common, int depth, TransferScriptInstance& out);
bool PrepareTransferEmbeddedArrayClass(MonoClassField* field, MonoClass* elementClass, MonoObject* owner,
                                       const CommonMonoClasses& common, int depth, TransferArrayScriptInstance& out);

// The native curve behind an AnimationCurve field, creating the managed curve
// when the field is null; null when no curve could be made.
AnimationCurveTpl<float>* PrepareAnimationCurveTransfer(MonoClassField* field, MonoObject* owner);

// A new object of the class with its parameterless constructor run; an
// exception it throws is logged and the object kept.
MonoObject* CreateScriptObjectLogged(MonoClass* klass);

// The managed wrapper for a stored reference: null for 0, for an object that
// cannot be loaded, and for an object that is not of the declared class (a
// field declared Transform never receives another class's wrapper).
MonoObject* MonoPPtrToManaged(int instanceID, MonoClass* declared, int classID);
// The instance ID held by a managed wrapper, 0 for null.
int ManagedToInstanceID(MonoObject* wrapper);

// How one field (or one array element) is transferred.
enum ScriptFieldKind
{
    kScriptFieldSkip = 0,
    kScriptFieldUInt8, // bool, byte
    kScriptFieldInt,
    kScriptFieldEnum, // an enum of any width, stored as "int"
    kScriptFieldFloat,
    kScriptFieldDouble,
    kScriptFieldString,
    kScriptFieldVector2,
    kScriptFieldVector3,
    kScriptFieldVector4,
    kScriptFieldRect,
    kScriptFieldQuaternion,
    kScriptFieldMatrix4x4,
    kScriptFieldColor,
    kScriptFieldLayerMask,
    kScriptFieldPPtr,
    kScriptFieldAnimationCurve,
    kScriptFieldEmbedded,
    kScriptFieldArray
};

struct ScriptFieldInfo
{
    ScriptFieldKind kind = kScriptFieldSkip;
    // Arrays: how each element is transferred (never kScriptFieldArray or
    // kScriptFieldAnimationCurve).
    ScriptFieldKind elementKind = kScriptFieldSkip;
    // The field's class, or the element class of an array.
    MonoClass* klass = nullptr;
    // References: the engine class ID of klass.
    int classID = -1;
    // Enums: the width in bytes of the underlying integer and its signedness.
    int enumSize = 4;
    bool enumSigned = true;
    // Booleans (and bool arrays): stored bytes are read back as 0 or 1.
    bool isBool = false;
};

// Decides how a field declared by `ti.klass` is transferred; kScriptFieldSkip
// for fields that are filtered out (static, read-only, not serialized,
// non-public without SerializePrivateVariables) or of unsupported types.
ScriptFieldInfo ClassifyScriptField(MonoClassField* field, const TransferScriptInstance& ti);

// Transfers the fields of one managed object of one class (base classes
// first, embedded objects recursively). Instantiated for every transfer kind
// in MonoBehaviourSerialization.cpp.
template<class TransferFunction>
void TransferScriptData(TransferScriptInstance& ti, TransferFunction& transfer);

// Embedded objects travel as values through the transfer kinds.
template<>
struct SerializeTraits<TransferScriptInstance> : SerializeTraitsBase<TransferScriptInstance>
{
    static const char* GetTypeString(const void* = nullptr) { return "Generic Mono"; }
    static bool MightContainPPtr() { return true; }

    template<class TransferFunction>
    static void Transfer(TransferScriptInstance& data, TransferFunction& transfer)
    {
        TransferScriptData(data, transfer);
    }
};

template<>
struct SerializeTraits<MonoPPtr> : SerializeTraitsBase<MonoPPtr>
{
    static const char* GetTypeString(const void* data = nullptr)
    {
        return data != nullptr ? static_cast<const MonoPPtr*>(data)->GetTypeString() : "PPtr<$>";
    }
    static bool MightContainPPtr() { return true; }
    static int MinimumByteSize() { return 8; }

    template<class TransferFunction>
    static void Transfer(MonoPPtr& data, TransferFunction& transfer);
};
