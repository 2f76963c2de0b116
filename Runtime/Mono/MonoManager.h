#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Mono/CommonMonoClasses.h"
#include "Runtime/Mono/MonoTypes.h"
#include "Runtime/Utilities/DateTime.h"
#include "Runtime/Utilities/dynamic_bitset.h"

class MonoScript;

// Owner of the script assemblies and of everything derived from them: the
// class-ID map, the common classes, and the binding of script assets to their
// classes. Loaded from "mainData"; its AwakeFromLoad loads the assemblies.
//
// Every diagnostic about assemblies and script classes carries this manager's
// instance ID as its identifier, so that each load first withdraws those of
// the previous one.
class MonoManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(MonoManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    // Results of ReloadAssembly.
    enum AssemblyLoadFailure
    {
        kEverythingLoaded = 0,
        kFailedLoadingScriptAssemblies = 1,
        kFailedLoadingEngineOrEditorAssemblies = 2
    };

    // Assembly indices.
    enum
    {
        kEngineAssembly = 0,
        kEditorAssembly = 1,
        kScriptAssemblies = 2
    };

    typedef std::vector<MonoImage*> AssemblyImages;
    typedef std::vector<std::string> AssemblyNames;
    typedef std::set<PPtr<MonoScript>> Scripts;
    typedef void (*RegisterInternalCallsFunction)();

    // Meta flag of m_Scripts in type trees and in the reference-remapping pass.
    enum
    {
        kScriptSetMetaFlags = 0x20000
    };

    explicit MonoManager(ObjectCreationMode mode);
    virtual ~MonoManager();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Assemblies.
    int LoadAllNecessaryAssemblies();
    int ReloadAssembly(dynamic_bitset mask);
    void LoadAssemblies(dynamic_bitset mask);
    void SetAssemblyName(int index, const std::string& path, const std::string& identifier);
    std::string GetAssemblyPath(int index) const;
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }
    MonoImage* GetAssemblyImage(int index) const;
    const AssemblyImages& GetAssemblyImages() const { return m_AssemblyImages; }
    const AssemblyNames& GetAssemblyNames() const { return m_AssemblyNames; }
    const AssemblyNames& GetAssemblyIdentifiers() const { return m_AssemblyIdentifiers; }
    int GetAssemblyIndexFromIdentifier(const std::string& identifier) const;
    int GetAssemblyIndexFromImage(MonoImage* image) const;

    std::set<std::string>& GetCustomDlls() { return m_CustomDlls; }
    Scripts& GetScripts() { return m_Scripts; }
    bool GetHasCompileErrors() const { return m_HasCompileErrors; }
    void SetHasCompileErrors(bool compileErrors);

    // Class tables.
    void RebuildClassIDToMonoClass(MonoImage* engineImage, MonoImage* editorImage);
    void RebuildCommonMonoClasses();
    MonoClass* ClassIDToMonoClass(int classID) const;
    MonoVTable* ClassIDToVTable(int classID) const;
    const std::vector<MonoClass*>& GetClassIDToMonoClass() const { return m_ClassIDToMonoClass; }
    // Object::StringToClassID of the managed class's name (-1 when no native
    // class has it), remembered per class until the class tables are rebuilt:
    // the lookups by type every frame then compare no names.
    int ClassIDOfManagedClassName(MonoClass* klass);
    const CommonMonoClasses& GetCommonClasses() const { return m_CommonClasses; }

    // Lookups.
    MonoClass* GetMonoClass(const char* name, const char* nameSpace) const;
    MonoClass* GetBuiltinMonoClass(const char* name) const;
    MonoMethod* GetStaticMonoMethodRequire(const char* className, const char* methodName) const;
    // The same without a message when it is missing.
    MonoMethod* GetStaticMonoMethodOptional(const char* className, const char* methodName) const;
    MonoObject* CreateInstance(const char* name, const char* nameSpace) const;
    // The managed event of a GUI pass, until the matching EndGUIPassEvent.
    // The outermost pass gets the same one every time, made on first use:
    // a new one in every pass of every frame would be garbage in every frame.
    // A pass begun inside another gets a new one. Null when the runtime has
    // no event class.
    MonoObject* BeginGUIPassEvent();
    void EndGUIPassEvent();
    MonoClass* GetMonoClassWithAssemblyIdentifier(const std::string& className, const std::string& nameSpace,
                                                  const std::string& assemblyIdentifier) const;
    MonoScript* FindRuntimeScript(const std::string& className);
    MonoScript* FindRuntimeScript(MonoClass* scriptClass);

    // The list is kept for the editor's sake; the player never runs it.
    static void SetRegisterInternalCalls(RegisterInternalCallsFunction function);
    static void FreeRegisterInternalCalls();
    static const std::vector<RegisterInternalCallsFunction>* GetRegisterInternalCalls();

private:
    AssemblyImages m_AssemblyImages;
    AssemblyNames m_AssemblyNames;
    AssemblyNames m_AssemblyIdentifiers;
    std::set<std::string> m_CustomDlls;
    DateTime m_EngineDllModDate;
    Scripts m_Scripts;
    std::vector<MonoClass*> m_ClassIDToMonoClass;
    std::vector<MonoVTable*> m_ClassIDToVTable;
    std::unordered_map<MonoClass*, int> m_ClassIDByManagedClass;
    CommonMonoClasses m_CommonClasses;
    bool m_HasCompileErrors;
    // The outermost GUI pass's event (a strong handle, 0 before the first
    // pass and after a reload), and the passes under way.
    uint32_t m_GUIPassEventHandle = 0;
    int m_GUIPassDepth = 0;
    void ForgetGUIPassEvent();
};

// The manager of context slot 5. GetMonoManager (declared with the manager
// context) does not check the slot; GetMonoManagerPtr is null while it is empty.
MonoManager* GetMonoManagerPtr();

// Process-wide views of the class tables of the live manager: pointers to
// their first entries, null while no manager exists.
extern MonoClass** gClassIDToClass;
extern MonoVTable** gClassIDToVTable;
// Entry count of both views; 0 while they are null.
extern int gClassIDTableSize;

// The managed class for one class ID: the managed namesake of the class or of
// its nearest ancestor that has one, in the engine namespace of `engineImage`,
// provided it is `objectClass` or derives from it.
MonoClass* CalculateMonoClassRecurse(int classID, MonoImage* engineImage, MonoImage* editorImage,
                                     MonoClass* objectClass);
