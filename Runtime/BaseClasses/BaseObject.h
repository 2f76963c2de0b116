#pragma once

// Object: the root of every engine object, its instance ID, the registry of
// live objects and the class registry.
//
// Declaring and registering a class
// ---------------------------------
// In the class body (public section), one of:
//
//     REGISTER_DERIVED_CLASS(Name, Parent)
//         for an engine class listed in ClassIDs.h: its class ID is ClassID(Name),
//         its registered name is "Name" (the unqualified name, so
//         Torvu::GameObject registers as "GameObject").
//     REGISTER_DERIVED_CLASS_WITH_ID(Name, Parent, id)
//         the same with an explicit ID, for classes outside the engine table
//         (test classes use spare IDs above kLargestEngineClassID).
//
// The macro declares GetClassIDStatic(), GetClassStringStatic(), PRODUCE(),
// RegisterClass() and the GetClassID() override, and typedefs Super. The class
// still declares its own `explicit Name(ObjectCreationMode mode)` constructor
// and its virtual destructor.
//
// In the class's source file, at global scope, one of:
//
//     IMPLEMENT_CLASS(Name, initialize, cleanup)
//         a concrete class whose factory is `new Name(mode)`;
//     IMPLEMENT_ABSTRACT_CLASS(Name, initialize, cleanup)
//         an abstract class: registered with the abstract flag, factory returns null;
//     IMPLEMENT_CLASS_IN_NAMESPACE(Ns, Name, initialize, cleanup)
//     IMPLEMENT_ABSTRACT_CLASS_IN_NAMESPACE(Ns, Name, initialize, cleanup)
//         the same for a class declared inside namespace Ns.
//
// `initialize` and `cleanup` are `void (*)()` or nullptr (for example
// `&Name::InitializeClass`). Each IMPLEMENT macro registers the class's
// callbacks from the file's static initialiser (so several IMPLEMENT lines in
// one file register in the order they appear) and defines the force-include
// function `void ForceIncludeClass_Name()` (inside Ns for the namespaced form).
// Nothing calls it; referencing it from its folder's class table (for
// Runtime/BaseClasses the one in RegisterBaseClasses.cpp, see
// ClassRegistration.h) keeps the source file, and with it the registration,
// from being dropped out of a static library.
//
// Making a class serializable
// ---------------------------
// A class with stored fields adds, in its class body after the REGISTER line,
//
//     DECLARE_OBJECT_SERIALIZE()
//
// which declares its static GetTypeString(), its templated
//
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
//
// and its VirtualRedirectTransfer overrides (all transfer kinds but the
// byte-swapping writer, which no class implements). In its source file it
// defines Transfer, starting with `Super::Transfer(transfer);`, and then, at
// global scope after that definition,
//
//     IMPLEMENT_OBJECT_SERIALIZE(Name)
//         (Runtime/BaseClasses/ImplementObjectSerialize.h; Name qualified, e.g.
//         Torvu::GameObject): each redirect transfers the object as a field
//         named "Base" whose type name is the registered class name, and
//         Transfer is instantiated for those six kinds, so subclasses in
//         other files can call Super::Transfer;
//     IMPLEMENT_OBJECT_SERIALIZE_WITH_TYPE_STRING(Name, "TypeName")
//         the same with another type name for the "Base" node.
//
// A class without fields of its own declares nothing and keeps its base's
// redirects (and with them its base's "Base" type name).

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_bitset.h"

struct _MonoObject;
typedef struct _MonoObject MonoObject;

// The transfer kinds, one VirtualRedirectTransfer slot each.
class ProxyTransfer;
class SafeBinaryRead;
template<bool kSwap>
class StreamedBinaryWrite;
template<bool kSwap>
class StreamedBinaryRead;
class RemapPPtrTransfer;

enum ObjectCreationMode
{
    // Assigns the instance ID and enters the object in the registry of live objects.
    kCreateObjectDefault = 0
};

enum AwakeFromLoadMode
{
    // After creation or cloning.
    kDefaultAwakeFromLoad = 0,
    // After the object's data was read from a file.
    kDidLoadFromDisk = 1
};

// Values 0 to 15; stored in the top four bits of the object flags.
enum HideFlags
{
    kHideFlagsNone = 0,
    kHideInHierarchy = 1,
    kHideInspector = 2,
    kDontSave = 4,
    kNotEditable = 8,
    kHideAndDontSave = 13
};

// Text that identifies a type in the language's run-time type information.
// Classes register the identity of a pointer to themselves, and message
// parameters use the same strings, so both are compared as text.
template<class T>
inline const char* GetTypeIdentity()
{
    return typeid(T).name();
}

// Consecutive even IDs land in consecutive buckets.
struct InstanceIDHashFunctor
{
    size_t operator()(int instanceID) const { return static_cast<size_t>(static_cast<std::ptrdiff_t>(instanceID / 2)); }
};

class Object
{
public:
    typedef Object* FactoryFunction(ObjectCreationMode mode);
    typedef void RegisterClassCallback();

    struct RTTI
    {
        RTTI* base;               // null for the root
        FactoryFunction* factory; // null when the class cannot be produced
        int classID;
        std::string className;
        std::string typeIdentity;
        int size;
        bool isAbstract;
    };

    typedef std::unordered_map<int, Object*, InstanceIDHashFunctor> IDToPointerMap;

    explicit Object(ObjectCreationMode mode);
    virtual ~Object();

    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called by whoever created, cloned or loaded the object.
    virtual void AwakeFromLoad(AwakeFromLoadMode mode) {}
    virtual void AwakeFromLoadThreaded() {}
    virtual void CheckConsistency() {}
    // Gives a new object its default values.
    virtual void Reset() {}
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char* name) {}
    virtual void ClearPropertiesForCloning() { SetHideFlagsInternal(0); }
    virtual int GetClassID() const { return ClassID(Object); }
    virtual void SetHideFlags(int flags) { SetHideFlagsInternal(flags); }
    virtual bool GetNeedsPerObjectTypeTree() const { return false; }

    // One slot per transfer kind, in this order. The root has no stored
    // fields, so its redirects transfer nothing; see DECLARE_OBJECT_SERIALIZE.
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer) {}
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<true>& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) {}
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) {}
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) {}

    // The root of every class's Transfer chain: Object stores nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
    }

    int GetInstanceID() const { return m_InstanceID; }

    // Change marks: written here and by the loader; nothing reads them.
    void SetDirty() { m_Flags |= kDirtyMarkBits; }
    int GetDirtyMarks() const { return m_Flags & kChangeMarkMask; }
    void ClearDirtyMarksInternal() { m_Flags &= ~kChangeMarkMask; }

    // Set and cleared by the persistent manager when the object is bound to a file entry.
    bool IsPersistent() const { return (m_Flags & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);

    int GetHideFlags() const { return m_Flags >> kHideFlagsShift; }

    // Valid only after InitializeAllClasses.
    bool IsDerivedFrom(int classID) const { return IsDerivedFromClassID(GetClassID(), classID); }
    // An ID outside the matrix would read another class's row, so it derives from nothing.
    static bool IsDerivedFromClassID(int derivedClassID, int baseClassID)
    {
        unsigned count = static_cast<unsigned>(ms_ClassIDCount);
        if (static_cast<unsigned>(derivedClassID) >= count || static_cast<unsigned>(baseClassID) >= count)
            return false;
        return ms_IsDerivedFromBitMap->test(static_cast<size_t>(derivedClassID) * count + baseClassID);
    }

    const std::string& GetClassName() const { return ClassIDToString(GetClassID()); }

    // Managed wrapper.
    void SetCachedMonoObject(MonoObject* object);
    MonoObject* GetCachedMonoObject() const { return m_CachedMonoObject; }
    uint32_t GetGCHandle() const { return m_MonoReference; }

    // The class's own static description, used by templates such as PPtr.
    static int GetClassIDStatic() { return ClassID(Object); }
    static const char* GetClassStringStatic() { return "Object"; }
    static Object* PRODUCE(ObjectCreationMode mode) { return nullptr; }

    // Live objects.
    static Object* IDToPointer(int instanceID);
    static Object* Produce(int classID, int instanceID = 0, ObjectCreationMode mode = kCreateObjectDefault);
    static int FindObjectsOfType(int classID, std::vector<Object*>* result);
    static int FindAllDerivedObjects(int classID, std::vector<int>* result);
    static const IDToPointerMap& GetIDToPointerMap() { return ms_IDToPointer; }

    // Class registry.
    static void RegisterClass();
    static void RegisterClass(int classID, int baseClassID, const std::string& name, const char* typeIdentity, int size,
                              FactoryFunction* factory, bool isAbstract);
    static RTTI* ClassIDToRTTI(int classID);
    static const std::string& ClassIDToString(int classID);
    static int StringToClassID(const char* name);
    static int StringToClassID(const std::string& name);
    static int TypeIDToClassID(const char* typeIdentity);
    static int GetSuperCassID(int classID);
    static void FindAllDerivedClasses(int classID, std::vector<int>& result, bool onlyNonAbstract);
    static const std::map<int, RTTI>& GetRTTIMap();

    static void InitializeAllClasses();
    static void CallInitializeClass();
    static void CleanupAllClasses();

    static int ms_ClassIDCount;
    static const dynamic_bitset* ms_IsDerivedFromBitMap;

protected:
    void SetHideFlagsInternal(int flags)
    {
        m_Flags = static_cast<uint8_t>((m_Flags & ~kHideFlagsMask) | ((flags & 0xF) << kHideFlagsShift));
    }

private:
    enum
    {
        kChangeMarkMask = 0x7,
        kDirtyMarkBits = 0x3,
        kPersistentBit = 0x8,
        kHideFlagsShift = 4,
        kHideFlagsMask = 0xF0
    };

    // The registry owns every live object. It is never destroyed, so objects
    // still alive at exit stay reachable through it instead of being cut
    // loose by static destruction (which leak checkers report as leaks).
    static IDToPointerMap& ms_IDToPointer;

    int32_t m_InstanceID;
    uint8_t m_Flags;
    uint32_t m_MonoReference; // GC handle pinning the managed wrapper; 0 when none
    MonoObject* m_CachedMonoObject;
};

// Registration of a class's callbacks; the table grows as classes register.
void RegisterInitializeClassCallback(int classID, Object::RegisterClassCallback* registerClass,
                                     Object::RegisterClassCallback* initialize, Object::RegisterClassCallback* cleanup);

// Registers one class's callbacks from a static initialiser.
struct RegisterClassCallbackOnStartup
{
    RegisterClassCallbackOnStartup(int classID, Object::RegisterClassCallback* registerClass,
                                   Object::RegisterClassCallback* initialize, Object::RegisterClassCallback* cleanup)
    {
        RegisterInitializeClassCallback(classID, registerClass, initialize, cleanup);
    }
};

// Unmaps the object from its file entry and deletes it. Null is ignored.
void DestroyObject(Object* object);
// Destroys the object after `seconds` through the delayed-call manager; an
// object gone by then is left alone.
void DestroyObjectDelayed(Object* object, float seconds);

// While set (during physics message delivery), scripts may not destroy at once.
void SetDisableImmediateDestruction(bool disable);
bool GetDisableImmediateDestruction();

// Bracket the binding of a managed wrapper; objects are made on the main thread only.
inline void LockObjectCreation()
{
}
inline void UnlockObjectCreation()
{
}

// Live, or loadable by the persistent manager.
bool IsObjectAvailable(int instanceID);
// The class of a live object, else the class its file entry would produce;
// -1 when neither is known. Never loads anything.
int GetClassIDWithoutLoading(int instanceID);
// Null for 0; otherwise the persistent manager finds or loads the object.
Object* ReadObjectFromPersistentManager(int instanceID);
void MemoryIDToFileIDWrapper(int instanceID, int& localFileIndex, int& fileID);
void FileIDToMemoryIDWrapper(int localFileIndex, int fileID, int& instanceID);

// ---------------------------------------------------------------------------

#define REGISTER_DERIVED_CLASS_WITH_ID(Name, Parent, id)                                                               \
public:                                                                                                                \
    typedef Parent Super;                                                                                              \
    static int GetClassIDStatic()                                                                                      \
    {                                                                                                                  \
        return id;                                                                                                     \
    }                                                                                                                  \
    static const char* GetClassStringStatic()                                                                          \
    {                                                                                                                  \
        return #Name;                                                                                                  \
    }                                                                                                                  \
    static Object* PRODUCE(ObjectCreationMode mode);                                                                   \
    static void RegisterClass();                                                                                       \
    virtual int GetClassID() const override                                                                            \
    {                                                                                                                  \
        return id;                                                                                                     \
    }

#define REGISTER_DERIVED_CLASS(Name, Parent) REGISTER_DERIVED_CLASS_WITH_ID(Name, Parent, ClassID_##Name)

#define DECLARE_OBJECT_SERIALIZE()                                                                                     \
public:                                                                                                                \
    static const char* GetTypeString();                                                                                \
    template<class TransferFunction>                                                                                   \
    void Transfer(TransferFunction& transfer);                                                                         \
    using Super::VirtualRedirectTransfer;                                                                              \
    virtual void VirtualRedirectTransfer(ProxyTransfer& transfer) override;                                            \
    virtual void VirtualRedirectTransfer(SafeBinaryRead& transfer) override;                                           \
    virtual void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override;                               \
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<true>& transfer) override;                                 \
    virtual void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override;                                \
    virtual void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override;

#define IMPLEMENT_CLASS_INTERNAL(Qualified, Name, isAbstract, produceBody, initialize, cleanup)                        \
    Object* Qualified::PRODUCE(ObjectCreationMode mode)                                                                \
    {                                                                                                                  \
        produceBody                                                                                                    \
    }                                                                                                                  \
    void Qualified::RegisterClass()                                                                                    \
    {                                                                                                                  \
        if (Object::ClassIDToRTTI(Super::GetClassIDStatic()) == nullptr)                                               \
            Super::RegisterClass();                                                                                    \
        Object::RegisterClass(GetClassIDStatic(), Super::GetClassIDStatic(), #Name, GetTypeIdentity<Qualified*>(),     \
                              sizeof(Qualified), &Qualified::PRODUCE, isAbstract);                                     \
    }                                                                                                                  \
    static RegisterClassCallbackOnStartup gRegisterClassOnStartup_##Name(                                              \
        Qualified::GetClassIDStatic(), &Qualified::RegisterClass, initialize, cleanup);

#define IMPLEMENT_CLASS(Name, initialize, cleanup)                                                                     \
    IMPLEMENT_CLASS_INTERNAL(Name, Name, false, return new Name(mode);, initialize, cleanup)                           \
    void ForceIncludeClass_##Name()                                                                                    \
    {                                                                                                                  \
    }

#define IMPLEMENT_ABSTRACT_CLASS(Name, initialize, cleanup)                                                            \
    IMPLEMENT_CLASS_INTERNAL(Name, Name, true, return nullptr;, initialize, cleanup)                                   \
    void ForceIncludeClass_##Name()                                                                                    \
    {                                                                                                                  \
    }

#define IMPLEMENT_CLASS_IN_NAMESPACE(Ns, Name, initialize, cleanup)                                                    \
    IMPLEMENT_CLASS_INTERNAL(Ns::Name, Name, false, return new Ns::Name(mode);, initialize, cleanup)                   \
    namespace Ns                                                                                                       \
    {                                                                                                                  \
    void ForceIncludeClass_##Name()                                                                                    \
    {                                                                                                                  \
    }                                                                                                                  \
    }

#define IMPLEMENT_ABSTRACT_CLASS_IN_NAMESPACE(Ns, Name, initialize, cleanup)                                           \
    IMPLEMENT_CLASS_INTERNAL(Ns::Name, Name, true, return nullptr;, initialize, cleanup)                               \
    namespace Ns                                                                                                       \
    {                                                                                                                  \
    void ForceIncludeClass_##Name()                                                                                    \
    {                                                                                                                  \
    }                                                                                                                  \
    }
