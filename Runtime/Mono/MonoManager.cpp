/*
 * Loads the engine and script assemblies into the Mono domain and keeps the tables that connect
 * engine class IDs and well-known names with managed classes. AwakeFromLoad picks the assemblies,
 * and ReloadAssembly then releases the old managed instances, changes the domain, loads the images
 * and rebuilds the class tables, the common classes, the scripts and finally the behaviours, in
 * that order. Assembly names, identifiers and images share one index, though the lists may differ
 * in length. Global pointers give other code direct access to the class tables of the manager that
 * rebuilt them last. Lookups by name, identifier or script class work on these same lists.
 */
#include "Runtime/Mono/MonoManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Mono/DateTimeTransfer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoExceptions.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

// Raw views into the vectors of the manager that ran RebuildClassIDToMonoClass last. They own
// nothing, a rebuild replaces them, and valid indices run from 0 to gClassIDTableSize - 1.
MonoClass** gClassIDToClass = nullptr;
MonoVTable** gClassIDToVTable = nullptr;
int gClassIDTableSize = 0;

namespace
{
// The identifier under which AwakeFromLoad registers the engine assembly.
// GetAssemblyIndexFromIdentifier compares the whole text, so a lookup has to use exactly this
// string.
const char* const kEngineAssemblyIdentifier = "Torvu Engine Special";

// A plain pointer with a constant initial value, so a registration works even before the dynamic
// initializers here have run. The first registration allocates the list.
std::vector<MonoManager::RegisterInternalCallsFunction>* gRegisterInternalCalls = nullptr;
} // namespace

MonoManager* GetMonoManager()
{
    return static_cast<MonoManager*>(GetManagerFromContext(ManagerContext::kMonoManager));
}

// For callers that can run without a manager: it returns null then, and the field transfer code
// tests for that.
MonoManager* GetMonoManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kMonoManager);
    return manager ? static_cast<MonoManager*>(manager) : nullptr;
}

MonoManager::MonoManager(ObjectCreationMode mode)
    : GlobalGameManager(mode)
    , m_HasCompileErrors(false)
{
    // Null images give tables of full size that hold only null, so lookups made before the first
    // load find nothing instead of reading past an empty table.
    RebuildClassIDToMonoClass(nullptr, nullptr);
}

MonoManager::~MonoManager()
{
    // Another manager may have rebuilt the views since; those stay.
    if (gClassIDToClass == m_ClassIDToMonoClass.data())
    {
        gClassIDToClass = nullptr;
        gClassIDToVTable = nullptr;
        gClassIDTableSize = 0;
    }
    RegisterLogPreprocessor(nullptr);
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    // The set's flag shows only in type trees and to the reference-remapping pass.
    const bool flagScripts = std::is_same<TransferFunction, ProxyTransfer>::value || transfer.IsRemapPPtrTransfer();
    Super::Transfer(transfer);
    if constexpr (std::is_same<TransferFunction, RemapPPtrTransfer>::value)
    {
        // The remapping pass leaves set elements alone (changing a key in
        // place would break the order), so the set is rebuilt from the
        // remapped references.
        std::vector<PPtr<MonoScript>> scripts(m_Scripts.begin(), m_Scripts.end());
        transfer.Transfer(scripts, "m_Scripts", kScriptSetMetaFlags);
        // Two references that were remapped to the same script become one entry here.
        m_Scripts = Scripts(scripts.begin(), scripts.end());
    }
    else
        transfer.Transfer(m_Scripts, "m_Scripts", flagScripts ? kScriptSetMetaFlags : 0);
    // The order of these calls is the order of the fields in the stored data, and Align pads after
    // the one-byte bool, so moving a line changes the layout.
    transfer.Transfer(m_HasCompileErrors, "m_HasCompileErrors");
    transfer.Align();
    transfer.Transfer(m_EngineDllModDate, "m_EngineDllModDate");
    transfer.Transfer(m_CustomDlls, "m_CustomDlls");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_AssemblyIdentifiers, "m_AssemblyIdentifiers");
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    // The stored path is the one of the machine the data was built on.
    SetAssemblyName(kEngineAssembly, gTorvuEngineDLL, kEngineAssemblyIdentifier);
    // Has to follow SetAssemblyName, because the loader takes the engine's path from the list. The
    // result is not passed on; failed assemblies are reported in the log by ReloadAssembly.
    LoadAllNecessaryAssemblies();
}

void MonoManager::SetHasCompileErrors(bool compileErrors)
{
    m_HasCompileErrors = compileErrors;
    SetDirty();
}

// ---------------------------------------------------------------------------
// Assemblies

int MonoManager::LoadAllNecessaryAssemblies()
{
    // At least one bit, so that the engine assembly can be requested even when the name list is
    // empty.
    dynamic_bitset mask(std::max<size_t>(m_AssemblyNames.size(), 1));
    // The engine is requested without looking for its file. If it is missing, the load fails
    // visibly, whereas an absent game assembly is left out quietly.
    mask.set(kEngineAssembly);
    for (size_t i = kScriptAssemblies; i < m_AssemblyNames.size(); i++)
    {
        // A game assembly that is not there was simply not built; no message.
        if (IsFileCreated(GetAssemblyPath(static_cast<int>(i))))
            mask.set(i);
    }
    return ReloadAssembly(mask);
}

// Replaces the managed side as a whole. The result ranks the failures: without the engine assembly
// nothing is usable and the method stops early, while a missing script assembly is only reported
// at the end, after everything else has been rebuilt.
int MonoManager::ReloadAssembly(dynamic_bitset mask)
{
    // Messages logged below carry this ID, which lets the next reload remove them from the console
    // first.
    const int identifier = GetInstanceID();
    RemoveErrorWithIdentifierFromConsole(identifier);

    if (!m_AssemblyImages.empty())
        ErrorString("Reload Assembly may not be called multiple times in the player");

    // Managed instances of the old assemblies must not survive the load.
    std::vector<int> behaviours;
    // Instance IDs are kept instead of pointers because the list is used again at the end. A
    // behaviour destroyed in the meantime then resolves to null and is passed over.
    Object::FindAllDerivedObjects(ClassID(MonoBehaviour), &behaviours);
    for (size_t i = 0; i < behaviours.size(); i++)
    {
        Object* behaviour = Object::IDToPointer(behaviours[i]);
        if (behaviour != nullptr)
            static_cast<MonoBehaviour*>(behaviour)->ReleaseMonoInstance();
    }
    // Cached wrappers point to managed objects of the domain about to be unloaded, so the pointer
    // is cleared on each object, not just on behaviours.
    const Object::IDToPointerMap& objects = Object::GetIDToPointerMap();
    for (Object::IDToPointerMap::const_iterator i = objects.begin(); i != objects.end(); ++i)
    {
        if (i->second->GetCachedMonoObject() != nullptr)
            i->second->SetCachedMonoObject(nullptr);
    }

    // The GUI passes' event belongs to the domain that goes.
    ForgetGUIPassEvent();
    DoUnloadDomain(mono_domain_get());
    // Read again after the unload, since the domain current before it is gone. The scripts below
    // are rebuilt against this one.
    MonoDomain* domain = mono_domain_get();
    if (domain == nullptr)
        return kFailedLoadingEngineOrEditorAssemblies;

    LoadAssemblies(mask);

    bool failed = false;
    for (size_t i = 0; i < m_AssemblyNames.size() && i < mask.size(); i++)
    {
        // Only requested assemblies can fail. One whose bit is clear has no image either, but that
        // is intended.
        if (!mask.test(i))
            continue;
        if (i < m_AssemblyImages.size() && m_AssemblyImages[i] != nullptr)
            continue;
        const std::string message = "Loading script assembly \"" + GetAssemblyPath(static_cast<int>(i)) + "\" failed!";
        DebugStringToFile(message, 0, __FILE__, __LINE__, kAssemblyLoadFailed, nullptr, identifier);
        failed = true;
    }

    mono_gc_collect(mono_gc_max_generation());

    if (m_AssemblyImages.empty() || m_AssemblyImages[kEngineAssembly] == nullptr)
    {
        // Without the engine image the script images are dropped too. Empty tables and cleared
        // common classes make later lookups return null rather than classes of the old domain, and
        // the listeners are told so that their copies follow.
        std::fill(m_AssemblyImages.begin(), m_AssemblyImages.end(), nullptr);
        RebuildClassIDToMonoClass(nullptr, nullptr);
        m_CommonClasses.Clear();
        GetService<CommonMonoClassesListener>().CommonClassesRebuilt(m_CommonClasses);
        return kFailedLoadingEngineOrEditorAssemblies;
    }

    // The ID table goes first because RebuildCommonMonoClasses reads the MonoBehaviour class from
    // it.
    RebuildClassIDToMonoClass(m_AssemblyImages[kEngineAssembly], GetAssemblyImage(kEditorAssembly));
    RebuildCommonMonoClasses();

    std::vector<Object*> scripts;
    Object::FindObjectsOfType(ClassID(MonoScript), &scripts);
    for (size_t i = 0; i < scripts.size(); i++)
    {
        MonoScript* script = static_cast<MonoScript*>(scripts[i]);
        // Null when the script's assembly is not loaded or no longer holds the class. Rebuild is
        // called in that case as well, so the script does not keep its old class.
        MonoClass* klass = GetMonoClassWithAssemblyIdentifier(script->GetScriptClassName(), script->GetNameSpace(),
                                                              script->GetAssemblyIdentifier());
        script->Rebuild(klass, domain, *this);
    }

    // Comes after the scripts, so that instances are recreated when the scripts already have their
    // new classes.
    for (size_t i = 0; i < behaviours.size(); i++)
    {
        Object* behaviour = Object::IDToPointer(behaviours[i]);
        if (behaviour == nullptr)
            continue;
        static_cast<MonoBehaviour*>(behaviour)->RebuildMonoInstance(nullptr);
        // The newly loaded class may handle other messages than the old one, so the game object
        // has to work out its supported messages again.
        if (Torvu::GameObject* gameObject = static_cast<Torvu::Component*>(behaviour)->GetGameObjectPtr())
            gameObject->SetSupportedMessagesDirty();
    }

    return failed ? kFailedLoadingScriptAssemblies : kEverythingLoaded;
}

// Keeps each image at the index of its name. An image that is not requested or fails to load is
// null, and ReloadAssembly tells the two cases apart by the mask. A mask shorter than the name
// list counts as clear for the rest.
void MonoManager::LoadAssemblies(dynamic_bitset mask)
{
    LoadReferencedDLLs();

    bool customDllsLoaded = false;
    for (size_t i = 0; i < m_AssemblyNames.size(); i++)
    {
        if (i < mask.size() && mask.test(i))
        {
            // The list grows only as far as the highest requested index. With five names and only
            // bit 0 set it may hold one entry, which is why readers check its size and not that of
            // the names.
            if (m_AssemblyImages.size() < i + 1)
                m_AssemblyImages.resize(i + 1, nullptr);
            m_AssemblyImages[i] = nullptr;
            MonoAssembly* assembly = LoadAssemblyWrapper(nullptr, 0, GetAssemblyPath(static_cast<int>(i)).c_str());
            // A null image for a requested index is what ReloadAssembly reports as a failed load.
            m_AssemblyImages[i] = assembly ? mono_assembly_get_image(assembly) : nullptr;
        }
        else if (i < m_AssemblyImages.size())
            m_AssemblyImages[i] = nullptr;

        // Custom assemblies come between the editor assembly and the game's.
        if (i == kEditorAssembly)
        {
            // The images of custom assemblies are not recorded, so GetMonoClass and the index
            // lookups do not search them.
            for (std::set<std::string>::const_iterator name = m_CustomDlls.begin(); name != m_CustomDlls.end(); ++name)
                LoadAssemblyWrapper(nullptr, 0, name->c_str());
            customDllsLoaded = true;
        }
    }
    // A list without an editor entry still loads its custom assemblies.
    if (!customDllsLoaded)
    {
        for (std::set<std::string>::const_iterator name = m_CustomDlls.begin(); name != m_CustomDlls.end(); ++name)
            LoadAssemblyWrapper(nullptr, 0, name->c_str());
    }
}

// Changes the lists only; nothing is loaded until the next reload. Setting index 3 in a list of
// one entry grows it to four and leaves 1 and 2 as empty strings. A negative index is ignored.
void MonoManager::SetAssemblyName(int index, const std::string& path, const std::string& identifier)
{
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= m_AssemblyNames.size())
    {
        m_AssemblyNames.resize(index + 1);
        m_AssemblyIdentifiers.resize(index + 1);
    }
    // The two lists travel together, but stored data may disagree on their sizes.
    if (static_cast<size_t>(index) >= m_AssemblyIdentifiers.size())
        m_AssemblyIdentifiers.resize(index + 1);
    m_AssemblyNames[index] = path;
    m_AssemblyIdentifiers[index] = identifier;
}

std::string MonoManager::GetAssemblyPath(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyNames.size())
        return std::string();
    return m_AssemblyNames[index];
}

// Accepts any index, including the -1 of a failed lookup, and returns null for it. Null can also
// mean that the assembly is known but not loaded.
MonoImage* MonoManager::GetAssemblyImage(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_AssemblyImages.size())
        return nullptr;
    return m_AssemblyImages[index];
}

// When two entries have the same identifier, the lower index wins.
int MonoManager::GetAssemblyIndexFromIdentifier(const std::string& identifier) const
{
    for (size_t i = 0; i < m_AssemblyIdentifiers.size(); i++)
    {
        if (m_AssemblyIdentifiers[i] == identifier)
            return static_cast<int>(i);
    }
    return -1;
}

// Expects a real image: null would match the first slot whose assembly is not loaded, not give -1.
int MonoManager::GetAssemblyIndexFromImage(MonoImage* image) const
{
    for (size_t i = 0; i < m_AssemblyImages.size(); i++)
    {
        if (m_AssemblyImages[i] == image)
            return static_cast<int>(i);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Class tables

MonoClass* CalculateMonoClassRecurse(int classID, MonoImage* engineImage, MonoImage* editorImage,
                                     MonoClass* objectClass)
{
    // Climbs from the class towards the root until a managed class of the same name exists, so an
    // engine class without a managed counterpart gets the one of its nearest base. The climb ends
    // at ID 0 with null.
    for (;;)
    {
        const std::string& name = Object::ClassIDToString(classID);
        MonoClass* klass = mono_class_from_name(engineImage, kEngineNameSpace, name.c_str());
        // A managed class may share the name without being an engine object, such as a plain
        // helper class. Requiring it to be or derive from Object keeps it from being used as a
        // wrapper.
        if (klass != nullptr && (klass == objectClass || mono_class_is_subclass_of(klass, objectClass, 0)))
            return klass;
        if (classID == 0)
            return nullptr;
        classID = Object::GetSuperCassID(classID);
    }
}

// Looks the class up by name once and then answers from the cache, whatever the first result was.
// The namespace plays no part. The keys are pointers into loaded images, so
// RebuildClassIDToMonoClass empties the cache.
int MonoManager::ClassIDOfManagedClassName(MonoClass* klass)
{
    std::unordered_map<MonoClass*, int>::const_iterator found = m_ClassIDByManagedClass.find(klass);
    if (found != m_ClassIDByManagedClass.end())
        return found->second;
    const int classID = Object::StringToClassID(mono_class_get_name(klass));
    m_ClassIDByManagedClass[klass] = classID;
    return classID;
}

// Builds tables indexed directly by class ID. If the largest ID were 20 they would have 21
// entries, with null for IDs that belong to no class. A null engine image leaves them all null,
// which is what the constructor and a failed load rely on.
void MonoManager::RebuildClassIDToMonoClass(MonoImage* engineImage, MonoImage* editorImage)
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(ClassID(Object), classIDs, false);
    int largest = 0;
    for (size_t i = 0; i < classIDs.size(); i++)
        largest = std::max(largest, classIDs[i]);

    m_ClassIDToMonoClass.clear();
    m_ClassIDToVTable.clear();
    m_ClassIDByManagedClass.clear();
    m_ClassIDToMonoClass.resize(largest + 1, nullptr);
    m_ClassIDToVTable.resize(largest + 1, nullptr);
    // Taken after the resize, because growing a vector can move its storage and leave an earlier
    // pointer dangling.
    gClassIDToClass = m_ClassIDToMonoClass.data();
    gClassIDToVTable = m_ClassIDToVTable.data();
    gClassIDTableSize = largest + 1;

    if (engineImage == nullptr)
        return;
    MonoClass* objectClass = mono_class_from_name(engineImage, kEngineNameSpace, "Object");
    AssertReturnMsg(objectClass != nullptr,
                    "The engine assembly has no Object class: no object gets a managed wrapper.");
    // Wrappers of a class whose fields are not where native code writes them
    // would be corrupted by every binding; such an assembly gets no wrappers.
    if (!CheckManagedWrapperLayout(objectClass))
        return;

    MonoDomain* domain = mono_domain_get();
    for (size_t i = 0; i < classIDs.size(); i++)
    {
        const int classID = classIDs[i];
        MonoClass* klass = CalculateMonoClassRecurse(classID, engineImage, editorImage, objectClass);
        // Both tables are filled for the same IDs, so a null class goes with a null vtable. A
        // vtable belongs to one domain, which is one reason why a reload has to refill them.
        m_ClassIDToMonoClass[classID] = klass;
        m_ClassIDToVTable[classID] = klass ? mono_class_vtable(domain, klass) : nullptr;
    }
}

MonoClass* MonoManager::ClassIDToMonoClass(int classID) const
{
    // IDs above the largest known one are possible input and give null, as do negative ones.
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToMonoClass.size())
        return nullptr;
    return m_ClassIDToMonoClass[classID];
}

MonoVTable* MonoManager::ClassIDToVTable(int classID) const
{
    if (classID < 0 || static_cast<size_t>(classID) >= m_ClassIDToVTable.size())
        return nullptr;
    return m_ClassIDToVTable[classID];
}

// Kept in step with RebuildCommonMonoClasses and RebuildClassIDToMonoClass.
const char* const kEngineClassNames[] = {"Object",
                                         "Component",
                                         "MonoBehaviour",
                                         "ScriptableObject",
                                         "Vector2",
                                         "Vector3",
                                         "Vector4",
                                         "Rect",
                                         "Quaternion",
                                         "Matrix4x4",
                                         "Resolution",
                                         "Particle",
                                         "Color",
                                         "RaycastHit",
                                         "AnimationState",
                                         "RefCounted",
                                         "Collider",
                                         "Camera",
                                         "RenderTexture",
                                         "LayerMask",
                                         "WaitForSeconds",
                                         "WaitForFixedUpdate",
                                         "WaitForEndOfFrame",
                                         "WWW",
                                         "Mesh",
                                         "Coroutine",
                                         "Collision",
                                         "ContactPoint",
                                         "ControllerColliderHit",
                                         "ControllerControllerHit",
                                         "Event",
                                         "HideInInspector",
                                         "SerializePrivateVariables",
                                         "RPC",
                                         "HostData",
                                         "BitStream",
                                         "GUIStyle",
                                         "NetworkPlayer",
                                         "NetworkViewID",
                                         "NetworkMessageInfo",
                                         "AnimationCurve",
                                         "BoneWeight",
                                         "SetupCoroutine",
                                         "AttributeHelperEngine",
                                         "StackTraceUtility",
                                         "DetailPrototype",
                                         "TreePrototype",
                                         "TreeInstance",
                                         "SplatPrototype",
                                         "RenderBeforeQueues",
                                         "AnimationEvent",
                                         "Keyframe"};
// Derived from the array, so adding a name above needs no second edit.
const size_t kEngineClassNameCount = sizeof(kEngineClassNames) / sizeof(kEngineClassNames[0]);

// Fills the whole record even when classes are missing: GetBuiltinMonoClass logs the name and
// leaves null in the field. Code that uses the record therefore has to expect null entries, as
// ClassifyValueType does.
void MonoManager::RebuildCommonMonoClasses()
{
    CommonMonoClasses& c = m_CommonClasses;
    MonoImage* corlib = mono_get_corlib();

    // Read from the class ID table, so that table must already belong to the current assemblies.
    c.monoBehaviour = ClassIDToMonoClass(ClassID(MonoBehaviour));
    c.component = GetBuiltinMonoClass("Component");
    c.scriptableObject = GetBuiltinMonoClass("ScriptableObject");
    c.vector2 = GetBuiltinMonoClass("Vector2");
    c.vector3 = GetBuiltinMonoClass("Vector3");
    c.vector4 = GetBuiltinMonoClass("Vector4");
    c.rect = GetBuiltinMonoClass("Rect");
    c.quaternion = GetBuiltinMonoClass("Quaternion");
    c.matrix4x4 = GetBuiltinMonoClass("Matrix4x4");
    c.resolution = GetBuiltinMonoClass("Resolution");
    c.particle = GetBuiltinMonoClass("Particle");
    c.color = GetBuiltinMonoClass("Color");
    c.raycastHit = GetBuiltinMonoClass("RaycastHit");
    c.animationState = GetBuiltinMonoClass("AnimationState");
    c.refCounted = GetBuiltinMonoClass("RefCounted");
    c.collider = GetBuiltinMonoClass("Collider");
    c.camera = GetBuiltinMonoClass("Camera");
    c.renderTexture = GetBuiltinMonoClass("RenderTexture");
    c.layerMask = GetBuiltinMonoClass("LayerMask");
    // The basic system types come from the core library and do not depend on the engine assembly.
    c.enumClass = mono_get_enum_class();
    c.iEnumerator = mono_class_from_name(corlib, "System.Collections", "IEnumerator");
    c.uInt16 = mono_class_from_name(corlib, "System", "UInt16");
    c.uInt32 = mono_class_from_name(corlib, "System", "UInt32");
    c.int16 = mono_class_from_name(corlib, "System", "Int16");
    c.int32 = mono_class_from_name(corlib, "System", "Int32");
    c.byte = mono_class_from_name(corlib, "System", "Byte");
    c.systemString = mono_class_from_name(corlib, "System", "String");
    c.floatSingle = mono_class_from_name(corlib, "System", "Single");
    c.floatDouble = mono_class_from_name(corlib, "System", "Double");
    c.waitForSeconds = GetBuiltinMonoClass("WaitForSeconds");
    c.waitForFixedUpdate = GetBuiltinMonoClass("WaitForFixedUpdate");
    c.waitForEndOfFrame = GetBuiltinMonoClass("WaitForEndOfFrame");
    c.www = GetBuiltinMonoClass("WWW");
    c.mesh = GetBuiltinMonoClass("Mesh");
    c.coroutine = GetBuiltinMonoClass("Coroutine");
    c.collision = GetBuiltinMonoClass("Collision");
    c.contactPoint = GetBuiltinMonoClass("ContactPoint");
    c.controllerColliderHit = GetBuiltinMonoClass("ControllerColliderHit");
    c.controllerControllerHit = GetBuiltinMonoClass("ControllerControllerHit");
    c.event = GetBuiltinMonoClass("Event");
    c.object = GetBuiltinMonoClass("Object");
    c.hideInInspector = GetBuiltinMonoClass("HideInInspector");
    c.serializePrivateVariables = GetBuiltinMonoClass("SerializePrivateVariables");
    c.rpc = GetBuiltinMonoClass("RPC");
    c.hostData = GetBuiltinMonoClass("HostData");
    c.bitStream = GetBuiltinMonoClass("BitStream");
    c.guiStyle = GetBuiltinMonoClass("GUIStyle");
    c.networkPlayer = GetBuiltinMonoClass("NetworkPlayer");
    c.networkViewID = GetBuiltinMonoClass("NetworkViewID");
    c.networkMessageInfo = GetBuiltinMonoClass("NetworkMessageInfo");
    c.animationCurve = GetBuiltinMonoClass("AnimationCurve");
    c.boneWeight = GetBuiltinMonoClass("BoneWeight");
    // A missing Require method is logged as an error; the Optional ones further down become null
    // without a message, so their callers have to test for it.
    c.invokeMember = GetStaticMonoMethodRequire("SetupCoroutine", "InvokeMember");
    c.invokeStatic = GetStaticMonoMethodRequire("SetupCoroutine", "InvokeStatic");
    c.getRequiredComponents = GetStaticMonoMethodRequire("AttributeHelperEngine", "GetRequiredComponents");
    c.checkIsEditorScript = GetStaticMonoMethodRequire("AttributeHelperEngine", "CheckIsEditorScript");
    c.extractStackTrace = GetStaticMonoMethodRequire("StackTraceUtility", "ExtractStackTrace");
    c.extractStringFromException = GetStaticMonoMethodRequire("StackTraceUtility", "ExtractStringFromException");
    c.beginGUI = GetStaticMonoMethodOptional("GUIUtility", "BeginGUI");
    c.endGUI = GetStaticMonoMethodOptional("GUIUtility", "EndGUI");
    c.beginWindows = GetStaticMonoMethodOptional("GUI", "BeginWindows");
    c.endWindows = GetStaticMonoMethodOptional("GUI", "EndWindows");
    c.cullAllTerrains = GetStaticMonoMethodOptional("Terrain", "CullAllTerrains");
    c.cullAllTerrainsShadowCaster = GetStaticMonoMethodOptional("Terrain", "CullAllTerrainsShadowCaster");
    c.detailPrototype = GetBuiltinMonoClass("DetailPrototype");
    c.treePrototype = GetBuiltinMonoClass("TreePrototype");
    c.treeInstance = GetBuiltinMonoClass("TreeInstance");
    c.splatPrototype = GetBuiltinMonoClass("SplatPrototype");
    c.renderBeforeQueues = GetBuiltinMonoClass("RenderBeforeQueues");
    c.animationEvent = GetBuiltinMonoClass("AnimationEvent");
    c.keyframe = GetBuiltinMonoClass("Keyframe");
    // Listeners are called once the fields above are set, and before any managed code runs from
    // here.
    GetService<CommonMonoClassesListener>().CommonClassesRebuilt(c);

    MonoMethod* setProjectFolder = GetStaticMonoMethodRequire("StackTraceUtility", "SetProjectFolder");
    if (setProjectFolder != nullptr)
    {
        // A reference argument is passed as the object pointer itself. The instance argument of
        // the call is null because the method is static.
        void* arguments[1] = {MonoStringNew(File::GetCurrentDirectory())};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(setProjectFolder, nullptr, arguments, &exception);
        if (exception != nullptr)
            LogException(exception, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Lookups

MonoClass* MonoManager::GetMonoClass(const char* name, const char* nameSpace) const
{
    // Searches the assemblies in index order, so a class that exists in two of them is taken from
    // the lower index. Slots without an image are passed over.
    for (size_t i = 0; i < m_AssemblyImages.size(); i++)
    {
        if (m_AssemblyImages[i] == nullptr)
            continue;
        if (MonoClass* klass = mono_class_from_name(m_AssemblyImages[i], nameSpace, name))
            return klass;
    }
    return nullptr;
}

MonoClass* MonoManager::GetBuiltinMonoClass(const char* name) const
{
    // Looks only in the engine assembly, so a script class of the same name cannot take the place
    // of a built-in one.
    MonoImage* engineImage = GetAssemblyImage(kEngineAssembly);
    MonoClass* klass = engineImage ? mono_class_from_name(engineImage, kEngineNameSpace, name) : nullptr;
    if (klass == nullptr)
    {
        DebugStringToFile(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name),
                          0, __FILE__, __LINE__, kError, nullptr, GetInstanceID());
    }
    return klass;
}

MonoMethod* MonoManager::GetStaticMonoMethodOptional(const char* className, const char* methodName) const
{
    MonoClass* klass = GetMonoClass(className, kEngineNameSpace);
    // A parameter count of -1 matches any number of parameters, so the signature is not checked,
    // and neither is whether the method is static.
    return klass ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
}

MonoMethod* MonoManager::GetStaticMonoMethodRequire(const char* className, const char* methodName) const
{
    MonoMethod* method = GetStaticMonoMethodOptional(className, methodName);
    if (method == nullptr)
    {
        DebugStringToFile(
            Format("Mono Class %s and method %s couldn't be found! This might lead to random crashes later on!",
                   className, methodName),
            0, __FILE__, __LINE__, kError, nullptr, GetInstanceID());
    }
    return method;
}

MonoObject* MonoManager::CreateInstance(const char* name, const char* nameSpace) const
{
    MonoClass* klass = GetMonoClass(name, nameSpace);
    // Allocates without running a constructor, unlike CreateScriptObjectLogged, so the fields of
    // the object start as zero.
    return klass ? mono_object_new(mono_domain_get(), klass) : nullptr;
}

// Hands out the Event object for a GUI pass. The outermost pass reuses one object held by a
// handle; a nested pass gets a fresh one, so it cannot overwrite the event its outer pass is still
// using. The depth rises even when no object could be made, so each call needs its
// EndGUIPassEvent.
MonoObject* MonoManager::BeginGUIPassEvent()
{
    const bool outermost = m_GUIPassDepth == 0;
    m_GUIPassDepth++;
    if (outermost && m_GUIPassEventHandle != 0)
    {
        // The first outermost pass finds handle 0 and falls through to create the object; the next
        // one, once the depth is back at 0, returns from here.
        if (MonoObject* kept = mono_gchandle_get_target(m_GUIPassEventHandle))
            return kept;
    }
    MonoObject* made = CreateInstance("Event", kEngineNameSpace);
    if (outermost && made != nullptr)
    {
        ForgetGUIPassEvent();
        // The handle keeps the object alive between passes, when nothing managed may refer to it.
        // The 0 means not pinned, so the object is fetched through the handle each time and its
        // address is not stored.
        m_GUIPassEventHandle = mono_gchandle_new(made, 0);
    }
    return made;
}

void MonoManager::EndGUIPassEvent()
{
    // An extra call leaves the depth at 0. A negative depth would keep the next pass from counting
    // as the outermost.
    if (m_GUIPassDepth > 0)
        m_GUIPassDepth--;
}

// Frees the handle but leaves the pass depth as it is. Zeroing the handle prevents a second free
// and makes the next outermost pass create a new object.
void MonoManager::ForgetGUIPassEvent()
{
    if (m_GUIPassEventHandle != 0)
        mono_gchandle_free(m_GUIPassEventHandle);
    m_GUIPassEventHandle = 0;
}

MonoClass* MonoManager::GetMonoClassWithAssemblyIdentifier(const std::string& className, const std::string& nameSpace,
                                                           const std::string& assemblyIdentifier) const
{
    // An unknown identifier gives index -1, for which GetAssemblyImage returns null, so unknown
    // and unloaded assemblies end the same way.
    MonoImage* image = GetAssemblyImage(GetAssemblyIndexFromIdentifier(assemblyIdentifier));
    if (image == nullptr)
        return nullptr;
    return mono_class_from_name(image, nameSpace.c_str(), className.c_str());
}

// Finds the first matching script in set order. The loop deliberately goes on after a match, so
// that one call also removes the remaining references whose script no longer exists.
template<class Matches>
static MonoScript* FindRuntimeScriptMatching(MonoManager& manager, MonoManager::Scripts& scripts, Matches matches)
{
    MonoScript* found = nullptr;
    for (MonoManager::Scripts::iterator i = scripts.begin(); i != scripts.end();)
    {
        MonoScript* script = *i;
        if (script == nullptr)
        {
            // A script asset that is gone stays gone: forget it.
            i = scripts.erase(i);
            // The set is part of the stored data, so removing an entry has to mark the manager as
            // changed.
            manager.SetDirty();
            continue;
        }
        if (found == nullptr && matches(*script))
            found = script;
        // Advances only when nothing was erased, since erase already returned the following
        // element.
        ++i;
    }
    return found;
}

MonoScript* MonoManager::FindRuntimeScript(const std::string& className)
{
    // Compares the class name without its namespace. Of two scripts with the same name in
    // different namespaces, the first in set order is returned.
    return FindRuntimeScriptMatching(*this, m_Scripts,
                                     [&](MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoManager::FindRuntimeScript(MonoClass* scriptClass)
{
    // Compares class pointers, which change with a reload. A null scriptClass would match a script
    // that has no class, so callers should pass a real one.
    return FindRuntimeScriptMatching(*this, m_Scripts,
                                     [&](MonoScript& script) { return script.GetClass() == scriptClass; });
}

// ---------------------------------------------------------------------------
// Registration list

void MonoManager::SetRegisterInternalCalls(RegisterInternalCallsFunction function)
{
    if (gRegisterInternalCalls == nullptr)
        gRegisterInternalCalls = new std::vector<RegisterInternalCallsFunction>();
    gRegisterInternalCalls->push_back(function);
}

void MonoManager::FreeRegisterInternalCalls()
{
    // Deleting a null pointer does nothing, so this may be called twice or without any
    // registration. A later registration starts a new list.
    delete gRegisterInternalCalls;
    gRegisterInternalCalls = nullptr;
}

const std::vector<MonoManager::RegisterInternalCallsFunction>* MonoManager::GetRegisterInternalCalls()
{
    // Null before the first registration and after the list was freed. The list stays owned here,
    // so the pointer must not be used after FreeRegisterInternalCalls.
    return gRegisterInternalCalls;
}

IMPLEMENT_CLASS(MonoManager, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)
