#pragma once

#include "Runtime/Mono/MonoTypes.h"

// The well-known managed classes and static methods that native code needs,
// looked up once after every assembly load instead of by name at each use.
// Every entry is null until the engine assembly has loaded, and again after it
// failed to load; users check for null.
// The engine's managed classes (namespace TorvuEngine) that native code
// looks up by name: the classes below, those of the static methods below, and
// the managed base of every engine object. An engine assembly without one of
// them is not the engine's and is refused at start-up (CheckEngineAssembly).
extern const char* const kEngineClassNames[];
extern const size_t kEngineClassNameCount;

struct CommonMonoClasses
{
    MonoClass* monoBehaviour = nullptr; // the managed class of class ID 114
    MonoClass* component = nullptr;
    MonoClass* scriptableObject = nullptr;
    MonoClass* vector2 = nullptr;
    MonoClass* vector3 = nullptr;
    MonoClass* vector4 = nullptr;
    MonoClass* rect = nullptr;
    MonoClass* quaternion = nullptr;
    MonoClass* matrix4x4 = nullptr;
    MonoClass* resolution = nullptr;
    MonoClass* particle = nullptr;
    MonoClass* color = nullptr;
    MonoClass* raycastHit = nullptr;
    MonoClass* animationState = nullptr;
    MonoClass* refCounted = nullptr;
    MonoClass* collider = nullptr;
    MonoClass* camera = nullptr;
    MonoClass* renderTexture = nullptr;
    MonoClass* layerMask = nullptr;
    MonoClass* enumClass = nullptr;   // the runtime's enumeration base class
    MonoClass* iEnumerator = nullptr; // System.Collections
    MonoClass* uInt16 = nullptr;      // System ...
    MonoClass* uInt32 = nullptr;
    MonoClass* int16 = nullptr;
    MonoClass* int32 = nullptr;
    MonoClass* byte = nullptr;
    MonoClass* systemString = nullptr;
    MonoClass* floatSingle = nullptr;
    MonoClass* floatDouble = nullptr;
    MonoClass* waitForSeconds = nullptr;
    MonoClass* waitForFixedUpdate = nullptr;
    MonoClass* waitForEndOfFrame = nullptr;
    MonoClass* www = nullptr;
    MonoClass* mesh = nullptr;
    MonoClass* coroutine = nullptr;
    MonoClass* collision = nullptr;
    MonoClass* contactPoint = nullptr;
    MonoClass* controllerColliderHit = nullptr;
    MonoClass* controllerControllerHit = nullptr;
    MonoClass* event = nullptr;
    MonoClass* object = nullptr;
    MonoClass* hideInInspector = nullptr;
    MonoClass* serializePrivateVariables = nullptr;
    MonoClass* rpc = nullptr;
    MonoClass* hostData = nullptr;
    MonoClass* bitStream = nullptr;
    MonoClass* networkPlayer = nullptr;
    MonoClass* guiStyle = nullptr;
    MonoClass* networkViewID = nullptr;
    MonoClass* networkMessageInfo = nullptr;
    MonoClass* animationCurve = nullptr;
    MonoClass* keyframe = nullptr;
    MonoClass* boneWeight = nullptr;
    MonoMethod* invokeMember = nullptr;                // SetupCoroutine.InvokeMember
    MonoMethod* invokeStatic = nullptr;                // SetupCoroutine.InvokeStatic
    MonoMethod* getRequiredComponents = nullptr;       // AttributeHelperEngine.GetRequiredComponents
    MonoMethod* checkIsEditorScript = nullptr;         // AttributeHelperEngine.CheckIsEditorScript
    MonoMethod* extractStackTrace = nullptr;           // StackTraceUtility.ExtractStackTrace
    MonoMethod* extractStringFromException = nullptr;  // StackTraceUtility.ExtractStringFromException
    MonoMethod* beginGUI = nullptr;                    // GUIUtility.BeginGUI (no message when missing)
    MonoMethod* endGUI = nullptr;                      // GUIUtility.EndGUI (no message when missing)
    MonoMethod* beginWindows = nullptr;                // GUI.BeginWindows (no message when missing)
    MonoMethod* endWindows = nullptr;                  // GUI.EndWindows (no message when missing)
    MonoMethod* cullAllTerrains = nullptr;             // Terrain.CullAllTerrains (no message when missing)
    MonoMethod* cullAllTerrainsShadowCaster = nullptr; // Terrain.CullAllTerrainsShadowCaster (no message when missing)
    MonoClass* detailPrototype = nullptr;
    MonoClass* treePrototype = nullptr;
    MonoClass* treeInstance = nullptr;
    MonoClass* splatPrototype = nullptr;
    MonoClass* renderBeforeQueues = nullptr;
    MonoClass* animationEvent = nullptr;

    // Every entry null.
    void Clear() { *this = CommonMonoClasses(); }
};

// Layers above this one that write managed value types through native
// records compare the layouts once per class setup instead of at each use:
// the manager tells this service (Runtime/Utilities/Service.h) after it has
// looked the common classes up, and after it has cleared them (every entry
// null). Without those layers (tests of the runtime alone) nobody listens.
class CommonMonoClassesListener
{
public:
    virtual ~CommonMonoClassesListener() = default;
    virtual void CommonClassesRebuilt(const CommonMonoClasses& /*classes*/) {}
};
