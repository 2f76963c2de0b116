// Hand-written internal calls of TorvuEngine.AssetUtility,
// TorvuEngine.TextAsset and TorvuEngine.RefCounted.

#include "Runtime/Export/Generated/BaseClass.h"
#include "Runtime/Export/Generated/ScriptAssets.h"

#include <climits>
#include <iterator>
#include <set>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/RefCounted.h"
#include "Runtime/Export/ScriptingConversions.h"
#include "Runtime/Mono/MainThreadCleanupQueue.h"
#include "Runtime/Mono/ManagedRecord.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"

// ---------------------------------------------------------------------------
// TorvuEngine.AssetUtility

MonoObject* AssetUtility_CUSTOM_CreateEngineObject(MonoString* className)
{
    const int classID = Object::StringToClassID(MonoStringToCpp(className));
    if (classID == -1)
        return nullptr;
    Object* object = Object::Produce(classID);
    if (object == nullptr)
        return nullptr;
    object->Reset();
    return ObjectToMonoObjectImpl(object);
}

MonoObject* AssetUtility_CUSTOM_LoadWithPathAndFileID(MonoString* path, int index)
{
    PersistentManager* persistent = GetPersistentManager();
    if (persistent == nullptr)
        return nullptr;
    std::set<int> instanceIDs;
    persistent->GetObjectIDsAtPath(MonoStringToCpp(path), instanceIDs);
    // Compared unsigned: a negative index is past the end.
    if (static_cast<unsigned>(index) >= instanceIDs.size())
        return nullptr;
    std::set<int>::const_iterator i = instanceIDs.begin();
    std::advance(i, index);
    return ObjectToMonoObjectImpl(static_cast<Object*>(PPtr<Object>(*i)));
}

// Writing assets is the editor's.

void AssetUtility_CUSTOM_CreateAsset(MonoObject* asset, MonoString* path, MonoReflectionType* type)
{
    ErrorString("SaveAsset is not supported in the player!");
}

void AssetUtility_CUSTOM_SaveAsset(MonoObject* asset)
{
    ErrorString("SaveAsset is not supported in the player!");
}

void AssetUtility_CUSTOM_AddAssetToSameFile(MonoObject* asset, MonoObject* target)
{
    ErrorString("AddAssetToSameFile is not supported in the player!");
}

// ---------------------------------------------------------------------------
// TorvuEngine.TextAsset

MonoString* TextAsset_Get_Custom_PropText(Reference<TextAsset> self)
{
    // A zero byte ends the text as a string; bytes has all of it.
    return MonoStringNew(self.GetReference()->GetScript().c_str());
}

MonoArray* TextAsset_Get_Custom_PropBytes(Reference<TextAsset> self)
{
    const std::string& script = self.GetReference()->GetScript();
    // A managed array holds at most INT_MAX elements.
    const int size = script.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(script.size());
    return CreateStructArray(script.data(), size, mono_get_byte_class());
}

// ---------------------------------------------------------------------------
// TorvuEngine.RefCounted

void RefCounted_CUSTOM_Internal_ReleaseRefCounted(MonoObject* self)
{
    if (self == nullptr)
        return;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return;
    // The field RefCounted declares, which wrappers of its subclasses
    // (animation states) inherit; anything else is no wrapper of a record.
    MonoClass* refCounted = manager->GetCommonClasses().refCounted;
    if (refCounted == nullptr || mono_object_isinst(self, refCounted) == nullptr)
        return;
    MonoClassField* field = GetManagedRecordField(refCounted);
    // Scripts may release and the finalizer runs later on its own thread:
    // whoever takes the record out of the field gives the reference back, so
    // it goes exactly once.
    RefCounted* record = static_cast<RefCounted*>(ExchangeManagedRecord(self, field, nullptr));
    if (record == nullptr)
        return;
    // The record belongs to the main thread, which the runtime start-up
    // records. The finalizer runs on a thread of its own: off the main thread
    // the release waits for the main thread's clean-up queue (at the latest
    // the next frame).
    if (IsMonoMainThread())
        record->ReleaseManaged();
    else
        QueueReleaseManagedReference(record);
}
