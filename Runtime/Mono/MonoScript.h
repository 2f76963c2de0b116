#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Mono/TextAsset.h"

class MonoManager;
struct CommonMonoClasses;

// What a script's class is; decides whether behaviours can instantiate it.
enum MonoScriptType
{
    kScriptTypeNotInitialized = -1,
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeInvalid = 2,
    kScriptTypeEditorScript = 3,
    kScriptTypeClassNotFound = 4
};

// The fixed callback slots of a script, then one slot per engine message
// (slot kFixedMethodSlotCount + message ID).
enum MonoScriptMethodSlot
{
    kUpdateSlot = 0,
    kLateUpdateSlot = 1,
    kFixedUpdateSlot = 2,
    kAwakeSlot = 3,
    kStartNoCoroutineSlot = 4,
    kMainNoCoroutineSlot = 5,
    kRenderObjectSlot = 6,
    kPreCullObjectSlot = 7,
    kPreRenderSlot = 8,
    kPostRenderSlot = 9,
    kEnableSlot = 10,
    kDisableSlot = 11,
    kStartSlot = 12,
    kMainSlot = 13,
    kRenderImageSlot = 14,
    kDrawGizmosSlot = 15,
    kSceneGUISlot = 16,
    kGUISlot = 17,
    kValidateSlot = 18,
    kSerializeNetworkViewSlot = 19,
    kNetworkInstantiateSlot = 20,
    kFixedMethodSlotCount = 21
};

// The names of the fixed slots, then null.
extern const char* const kMethodNames[kFixedMethodSlotCount + 1];

// Method names, compared byte by byte; the map owns its keys.
struct MethodNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};
typedef std::map<const char*, MonoMethod*, MethodNameLess> MonoMethodMap;

// Adds the class's methods of one kind (instance methods when isStatic is
// false) to the map, then its ancestors' up to, not including, the managed
// MonoBehaviour. A name already in the map hides later ones.
void BuildMethodCache(MonoMethodMap& map, MonoClass* klass, bool isStatic, const CommonMonoClasses& common);
// Frees every key and empties the map.
void ClearMethodCache(MonoMethodMap& map);

// The script asset: names a managed class by class name and assembly
// identifier, and caches that class's callbacks and message handlers for the
// behaviours that run it. The tables are rebuilt whenever the class is bound
// again, so holders of pointers into them re-read them after every rebuild.
class MonoScript : public TextAsset
{
    REGISTER_DERIVED_CLASS(MonoScript, TextAsset)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::vector<MonoMethod*> MethodSlots;
    // Per slot, the compiled entry of the slot's method when it returns
    // nothing and takes no parameter (a message handler: or one object; see
    // GetVoidInstanceMethodThunk), else null; the same length as the slots.
    typedef std::vector<void*> MethodThunks;

    explicit MonoScript(ObjectCreationMode mode);
    virtual ~MonoScript();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;
    virtual std::string GetScriptClassName() const override { return m_ClassName; }

    // Makes a built-in script.
    void Init(const char* text, int textLength, const std::string& className, const std::string& assemblyIdentifier,
              bool isEditorScript);

    // True when the script is usable (types 0, 1 and 3); the domain is not used.
    bool Rebuild(MonoClass* klass, MonoDomain* domain, MonoManager& manager);

    // Null while no class is bound.
    MonoMethod* FindMethod(const char* name) const;

    // "TorvuEngine" and "TorvuEditor" for the two special assemblies, else the
    // global namespace.
    const char* GetNameSpace() const;

    MonoClass* GetClass() const { return m_Class; }
    MonoScriptType GetScriptType() const { return m_ScriptType; }
    const MethodSlots& GetMethodSlots() const { return m_MethodSlots; }
    const MethodThunks& GetMethodThunks() const { return m_MethodThunks; }
    MonoMethod* const* GetMethodSlotsPointer() const { return m_MethodSlots.empty() ? nullptr : &m_MethodSlots[0]; }
    const MonoMethodMap& GetMethodMap() const { return m_MethodMap; }
    const std::string& GetAssemblyIdentifier() const { return m_AssemblyIdentifier; }
    bool IsEditorScript() const { return m_IsEditorScript; }

private:
    bool Check1MethodParameters(MonoMethod* method, MonoClass* required, MonoManager& manager);
    bool Check2MethodParameters(MonoMethod* method, MonoClass* first, MonoClass* second, MonoManager& manager);
    MonoMethod* CheckFixedSlotMethod(int slot, MonoMethod* method, MonoManager& manager);
    MonoMethod* CheckMessageMethod(int messageID, MonoMethod* method, MonoManager& manager);
    void ReportScriptError(const std::string& message, MonoManager& manager);

    MonoClass* m_Class;
    MethodSlots m_MethodSlots;
    MethodThunks m_MethodThunks;
    MonoMethodMap m_MethodMap;
    std::string m_ClassName;
    std::string m_AssemblyIdentifier;
    MonoScriptType m_ScriptType;
    bool m_IsEditorScript;
};
