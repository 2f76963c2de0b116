/*
 * Keeps two registries: live objects by instance ID, and classes by class ID, name and type
 * identity. Static initialisers first queue callbacks per class ID; InitializeAllClasses then runs
 * them to fill the class registry and builds the matrix behind IsDerivedFrom, and
 * CallInitializeClass runs the second set of callbacks. Until the matrix exists, typed searches
 * and ResolveObjectReference find nothing. Objects enter the live registry in their constructor
 * and leave it in their destructor. Questions about stored objects go to the persistent manager's
 * hooks, with a fallback for when none is installed.
 */
#include "Runtime/BaseClasses/BaseObject.h"

#include <list>

#include "Runtime/BaseClasses/ManagedWrapperHooks.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Utilities/Hooks.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_bitset.h"

namespace
{
struct RegisterClassCallbackStruct
{
    Object::RegisterClassCallback* registerClass;
    Object::RegisterClassCallback* initialize;
    Object::RegisterClassCallback* cleanup;
};

typedef std::vector<RegisterClassCallbackStruct> RegisterClassCallbacks;

// Static initialisers fill this in no fixed order, so it is made on first use.
RegisterClassCallbacks*& GetRegisterClassCallbacksPtr()
{
    static RegisterClassCallbacks* callbacks = nullptr;
    return callbacks;
}

std::map<int, Object::RTTI>& GetRTTI()
{
    // A map's nodes stay put as it grows, so the RTTI pointers handed out, including each entry's
    // base, remain valid while classes are added.
    static std::map<int, Object::RTTI> gRTTI;
    return gRTTI;
}

std::map<std::string, int, std::less<>>& GetStringToClassID()
{
    static std::map<std::string, int, std::less<>> gStringToClassID;
    return gStringToClassID;
}

std::map<std::string, int, std::less<>>& GetTypeIDToClassID()
{
    static std::map<std::string, int, std::less<>> gTypeIDToClassID;
    return gTypeIDToClassID;
}

dynamic_bitset gIsDerivedFromBitMap;
dynamic_bitset gRegisteredClassIDs;

int gLowestInstanceID = 0;
int gPregeneratedInstanceID = 0;
bool gDisableImmediateDestruction = false;
} // namespace

Object::IDToPointerMap& Object::ms_IDToPointer = *new Object::IDToPointerMap;
int Object::ms_ClassIDCount = 0;
const dynamic_bitset* Object::ms_IsDerivedFromBitMap = &gIsDerivedFromBitMap;

// ---------------------------------------------------------------------------
// Object life

Object::Object(ObjectCreationMode mode)
    : m_Flags(0)
    , m_MonoReference(0)
    , m_CachedMonoObject(nullptr)
{
    // A preset ID, left by Produce, is used once and cleared here. Since this base constructor
    // runs before the derived one, objects created inside the derived constructor already get
    // fresh IDs of their own.
    if (gPregeneratedInstanceID != 0)
    {
        m_InstanceID = gPregeneratedInstanceID;
        gPregeneratedInstanceID = 0;
    }
    else
    {
        // Run-time IDs are negative and even: the first object gets -2, the next -4, so a newer
        // object has a lower ID.
        gLowestInstanceID -= 2;
        m_InstanceID = gLowestInstanceID;
    }
    ms_IDToPointer[m_InstanceID] = this;
}

Object::~Object()
{
    // The ID is the key of the registry entry, so the entry goes before the ID is zeroed. From
    // here on IDToPointer answers null for this object.
    ms_IDToPointer.erase(m_InstanceID);
    if (m_MonoReference != 0)
        SetCachedMonoObject(nullptr);
    m_InstanceID = 0;
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Flags |= kPersistentBit;
    else
        m_Flags &= ~kPersistentBit;
}

// Binds a wrapper when object is given and releases the current one when it is null. A nonzero
// m_MonoReference is what marks a wrapper as bound, so releasing twice does nothing.
void Object::SetCachedMonoObject(MonoObject* object)
{
    const ManagedWrapperHooks* wrapperHooks = GetInstalledHooks<ManagedWrapperHooks>();
    if (object != nullptr)
    {
        AssertReturnMsg(wrapperHooks != nullptr,
                        "A managed wrapper cannot be bound: no scripting runtime is installed.");
        // A wrapper replacing another one must not leave the old handle pinned.
        if (m_MonoReference != 0)
            SetCachedMonoObject(nullptr);
        m_MonoReference = wrapperHooks->createPinnedHandle(object);
        m_CachedMonoObject = object;
        return;
    }

    if (m_MonoReference == 0)
        return;
    if (wrapperHooks != nullptr)
    {
        // The wrapper is told to forget this object while the handle still pins it; once the
        // handle is freed, the garbage collector may move or collect the wrapper.
        if (m_CachedMonoObject != nullptr)
            wrapperHooks->clearNativePointer(m_CachedMonoObject);
        wrapperHooks->freeHandle(m_MonoReference);
    }
    // Cleared even when no hooks are installed, so the object never keeps a handle that it
    // considers released.
    m_MonoReference = 0;
    m_CachedMonoObject = nullptr;
}

Object* Object::IDToPointer(int instanceID)
{
    IDToPointerMap::const_iterator i = ms_IDToPointer.find(instanceID);
    return i == ms_IDToPointer.end() ? nullptr : i->second;
}

// Creates an object of a class known only by ID. With instanceID 0 the constructor picks a fresh
// negative ID; any other value becomes the object's ID and replaces whatever entry the live
// registry had for it. Null comes back for an unregistered class or one without a factory, and for
// an abstract class, whose factory returns null.
Object* Object::Produce(int classID, int instanceID, ObjectCreationMode mode)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->factory == nullptr)
        return nullptr;
    gPregeneratedInstanceID = instanceID;
    Object* object = rtti->factory(mode);
    // A factory that produced nothing must not hand the ID to the next object.
    gPregeneratedInstanceID = 0;
    return object;
}

int Object::FindObjectsOfType(int classID, std::vector<Object*>* result)
{
    // Objects are appended to result without clearing it; a null result only counts. The map is
    // unordered, so callers must not rely on the order of what they get.
    int count = 0;
    for (IDToPointerMap::const_iterator i = ms_IDToPointer.begin(); i != ms_IDToPointer.end(); ++i)
    {
        if (i->second->IsDerivedFrom(classID))
        {
            count++;
            if (result)
                result->push_back(i->second);
        }
    }
    return count;
}

// Works like FindObjectsOfType but collects instance IDs, which can still be looked up after an
// object dies, where a stored pointer would dangle.
int Object::FindAllDerivedObjects(int classID, std::vector<int>* result)
{
    int count = 0;
    for (IDToPointerMap::const_iterator i = ms_IDToPointer.begin(); i != ms_IDToPointer.end(); ++i)
    {
        if (i->second->IsDerivedFrom(classID))
        {
            count++;
            if (result)
                result->push_back(i->first);
        }
    }
    return count;
}

// ---------------------------------------------------------------------------
// Class registry

void RegisterInitializeClassCallback(int classID, Object::RegisterClassCallback* registerClass,
                                     Object::RegisterClassCallback* initialize, Object::RegisterClassCallback* cleanup)
{
    if (classID < 0)
    {
        ErrorString(Format("ClassID: %d is not a valid class ID", classID));
        return;
    }
    RegisterClassCallbacks*& callbacks = GetRegisterClassCallbacksPtr();
    if (callbacks == nullptr)
        callbacks = new RegisterClassCallbacks();
    // The table is indexed by class ID, so ID 5 needs six slots. Slots in the gaps hold null
    // callbacks, which the loops over the table skip.
    if (callbacks->size() < static_cast<size_t>(classID) + 1)
        callbacks->resize(classID + 1, RegisterClassCallbackStruct{nullptr, nullptr, nullptr});

    // Taken after the resize, which may move the slots and would leave an earlier reference
    // dangling.
    RegisterClassCallbackStruct& slot = (*callbacks)[classID];
    if (slot.registerClass || slot.initialize || slot.cleanup)
        DebugStringToFile(Format("ClassID: %d is already registered. ClassID's have to be unique", classID), 0,
                          __FILE__, __LINE__, kFatal);
    slot.registerClass = registerClass;
    slot.initialize = initialize;
    slot.cleanup = cleanup;
}

void Object::RegisterClass()
{
    // No class has the ID -1, so the lookup of the base gives null and every walk up the base
    // chain ends at Object.
    RegisterClass(ClassID(Object), -1, "Object", GetTypeIdentity<Object*>(), sizeof(Object), nullptr, true);
}

void Object::RegisterClass(int classID, int baseClassID, const std::string& name, const char* typeIdentity, int size,
                           FactoryFunction* factory, bool isAbstract)
{
    std::map<int, RTTI>& rttiMap = GetRTTI();
    // The first registration wins. A parent is often registered early by one of its children, and
    // its own callback then ends here without disturbing the entry the children point to.
    if (rttiMap.find(classID) != rttiMap.end())
        return;

    RTTI& rtti = rttiMap[classID];
    // The base is looked up once, now, so it must already be registered or the chain stays cut at
    // this class. The IMPLEMENT macros register Super first for this reason.
    rtti.base = ClassIDToRTTI(baseClassID);
    rtti.factory = factory;
    rtti.classID = classID;
    rtti.className = name;
    rtti.typeIdentity = typeIdentity ? typeIdentity : "";
    rtti.size = size;
    rtti.isAbstract = isAbstract;

    GetStringToClassID()[rtti.className] = classID;
    GetTypeIDToClassID()[rtti.typeIdentity] = classID;
}

Object::RTTI* Object::ClassIDToRTTI(int classID)
{
    std::map<int, RTTI>& rttiMap = GetRTTI();
    std::map<int, RTTI>::iterator i = rttiMap.find(classID);
    return i == rttiMap.end() ? nullptr : &i->second;
}

const std::string& Object::ClassIDToString(int classID)
{
    static const std::string kEmpty;
    const RTTI* rtti = ClassIDToRTTI(classID);
    return rtti ? rtti->className : kEmpty;
}

int Object::StringToClassID(const char* name)
{
    if (name == nullptr)
        return -1;
    std::map<std::string, int, std::less<>>& names = GetStringToClassID();
    // The std::less<> comparator lets the map be searched with a string_view, so no temporary
    // std::string is built.
    std::map<std::string, int, std::less<>>::const_iterator i = names.find(std::string_view(name));
    return i == names.end() ? -1 : i->second;
}

int Object::StringToClassID(const std::string& name)
{
    return StringToClassID(name.c_str());
}

int Object::TypeIDToClassID(const char* typeIdentity)
{
    if (typeIdentity == nullptr)
        return -1;
    std::map<std::string, int, std::less<>>& types = GetTypeIDToClassID();
    std::map<std::string, int, std::less<>>::const_iterator i = types.find(std::string_view(typeIdentity));
    return i == types.end() ? -1 : i->second;
}

// Answers 0 both for an unknown class and for one without a base, so the result alone does not
// tell the two apart.
int Object::GetSuperCassID(int classID)
{
    const RTTI* rtti = ClassIDToRTTI(classID);
    if (rtti == nullptr || rtti->base == nullptr)
        return 0;
    return rtti->base->classID;
}

void Object::FindAllDerivedClasses(int classID, std::vector<int>& result, bool onlyNonAbstract)
{
    // Results are appended in ascending class ID, and the class itself is among them unless the
    // abstract filter drops it. The test reads the matrix, so InitializeAllClasses must have run.
    const std::map<int, RTTI>& rttiMap = GetRTTI();
    for (std::map<int, RTTI>::const_iterator i = rttiMap.begin(); i != rttiMap.end(); ++i)
    {
        if (onlyNonAbstract && i->second.isAbstract)
            continue;
        if (IsDerivedFromClassID(i->first, classID))
            result.push_back(i->first);
    }
}

const std::map<int, Object::RTTI>& Object::GetRTTIMap()
{
    return GetRTTI();
}

void Object::InitializeAllClasses()
{
    RegisterClassCallbacks* callbacks = GetRegisterClassCallbacksPtr();
    if (callbacks == nullptr)
        return;

    // Runs in class ID order, not in order of inheritance; a child with a lower ID than its parent
    // still works because its callback registers the parent first.
    for (size_t i = 0; i < callbacks->size(); i++)
    {
        if ((*callbacks)[i].registerClass)
            (*callbacks)[i].registerClass();
    }

    const std::map<int, RTTI>& rttiMap = GetRTTI();
    // The map is sorted, so its last key is the highest class ID. With IDs 0, 1 and 4 the count is
    // 5, and IDs 2 and 3 get rows and columns that stay false.
    int count = rttiMap.empty() ? 0 : rttiMap.rbegin()->first + 1;
    ms_ClassIDCount = count;

    // Rebuilt from scratch, so a second run after more registrations is exact.
    gIsDerivedFromBitMap.clear();
    // One bit per pair of classes. The cast makes the product a size_t, so it is not computed in
    // int.
    gIsDerivedFromBitMap.resize(static_cast<size_t>(count) * count, false);
    ms_IsDerivedFromBitMap = &gIsDerivedFromBitMap;
    gRegisteredClassIDs.clear();
    gRegisteredClassIDs.resize(count, false);

    for (int i = 0; i < count; i++)
    {
        const RTTI* derived = ClassIDToRTTI(i);
        gRegisteredClassIDs.set(i, derived != nullptr);
        if (derived == nullptr)
            continue;
        for (int j = 0; j < count; j++)
        {
            const RTTI* base = ClassIDToRTTI(j);
            if (base == nullptr)
                continue;
            bool derives = false;
            // The walk starts at the class itself, so each registered class counts as derived from
            // itself.
            for (const RTTI* walk = derived; walk != nullptr; walk = walk->base)
            {
                if (walk == base)
                {
                    derives = true;
                    break;
                }
            }
            // Rows are derived classes and columns are bases, the layout IsDerivedFromClassID
            // reads. With a count of 100, class 4 deriving from class 2 is bit 4 * 100 + 2 = 402.
            gIsDerivedFromBitMap.set(static_cast<size_t>(i) * count + j, derives);
        }
    }
}

// Meant to follow InitializeAllClasses, so that an initialize callback can already use the class
// registry and the matrix.
void Object::CallInitializeClass()
{
    RegisterClassCallbacks* callbacks = GetRegisterClassCallbacksPtr();
    if (callbacks == nullptr)
        return;
    for (size_t i = 0; i < callbacks->size(); i++)
    {
        if ((*callbacks)[i].initialize)
            (*callbacks)[i].initialize();
    }
}

void Object::CleanupAllClasses()
{
    RegisterClassCallbacks*& callbacks = GetRegisterClassCallbacksPtr();
    if (callbacks == nullptr)
        return;
    for (size_t i = 0; i < callbacks->size(); i++)
    {
        if ((*callbacks)[i].cleanup)
            (*callbacks)[i].cleanup();
    }
    // With the table gone, further calls to the initialise and cleanup passes return at once,
    // until a new registration creates another table. The class registry and the matrix are left
    // as they were.
    delete callbacks;
    callbacks = nullptr;
}

// ---------------------------------------------------------------------------
// Destruction

void DestroyObject(Object* object)
{
    if (object == nullptr)
        return;
    // The file entry is released first, while the object is still alive and its instance ID can be
    // read.
    if (void (*makeObjectUnpersistent)(int, int) = GetHook(&PersistentManagerHooks::makeObjectUnpersistent))
        makeObjectUnpersistent(object->GetInstanceID(), kDestroyFromFile);
    delete object;
}

void SetDisableImmediateDestruction(bool disable)
{
    // The flag is only stored for callers to ask about; DestroyObject deletes whatever its value,
    // so code that must respect it checks it beforehand.
    gDisableImmediateDestruction = disable;
}

bool GetDisableImmediateDestruction()
{
    return gDisableImmediateDestruction;
}

// ---------------------------------------------------------------------------
// The persistent manager seam

bool IsObjectAvailable(int instanceID)
{
    if (Object::IDToPointer(instanceID) != nullptr)
        return true;
    bool (*isInstanceIDAvailable)(int) = GetHook(&PersistentManagerHooks::isInstanceIDAvailable);
    return isInstanceIDAvailable != nullptr && isInstanceIDAvailable(instanceID);
}

int GetClassIDWithoutLoading(int instanceID)
{
    if (instanceID == 0)
        return -1;
    // A live object answers for itself; the hook is asked only about objects that are not in
    // memory.
    if (Object* live = Object::IDToPointer(instanceID))
        return live->GetClassID();
    int (*storedClassID)(int) = GetHook(&PersistentManagerHooks::storedClassID);
    return storedClassID != nullptr ? storedClassID(instanceID) : -1;
}

Object* ReadObjectFromPersistentManager(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    // An installed hook takes over the whole lookup, live objects included. Without one, only
    // objects already in memory can be found.
    if (Object * (*readObject)(int) = GetHook(&PersistentManagerHooks::readObject))
        return readObject(instanceID);
    return Object::IDToPointer(instanceID);
}

void MemoryIDToFileIDWrapper(int instanceID, int& localFileIndex, int& fileID)
{
    if (void (*instanceIDToLocalIdentifier)(int, int&, int&) =
            GetHook(&PersistentManagerHooks::instanceIDToLocalIdentifier))
    {
        instanceIDToLocalIdentifier(instanceID, localFileIndex, fileID);
        return;
    }
    // Without files every reference is local to the stream.
    localFileIndex = 0;
    fileID = instanceID;
}

void FileIDToMemoryIDWrapper(int localFileIndex, int fileID, int& instanceID)
{
    if (void (*localIdentifierToInstanceID)(int, int, int&) =
            GetHook(&PersistentManagerHooks::localIdentifierToInstanceID))
    {
        localIdentifierToInstanceID(localFileIndex, fileID, instanceID);
        return;
    }
    // Mirrors the fallback of MemoryIDToFileIDWrapper: instance ID 42 is written as (0, 42) and
    // read back as 42. A pair such as (1, 42) names another file, which cannot be resolved here,
    // so it becomes the null reference 0.
    instanceID = localFileIndex == 0 ? fileID : 0;
}

Object* ResolveObjectReference(int instanceID, int classID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    // A reference may name an object of another class. Checking here lets callers cast a non-null
    // result to the class they asked for.
    if (object == nullptr || !object->IsDerivedFrom(classID))
        return nullptr;
    return object;
}

const char* MakePPtrTypeString(const char* className)
{
    // List nodes never move, so the texts handed out stay valid.
    static std::list<std::string> typeStrings;
    // Turns "GameObject" into "PPtr<GameObject>". Each call adds an entry that lives until the
    // program exits, even for a name seen before.
    typeStrings.push_back(std::string("PPtr<") + className + ">");
    return typeStrings.back().c_str();
}

// Written by hand because the IMPLEMENT macros refer to Super, which the root class does not have.
static RegisterClassCallbackOnStartup gRegisterClassOnStartup_Object(ClassID(Object), &Object::RegisterClass, nullptr,
                                                                     nullptr);

void ForceIncludeClass_Object()
{
}
