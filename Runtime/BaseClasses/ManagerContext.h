#pragma once

#include <string>

class Object;
class GameManager;

// The one place where the running engine finds its managers: 26 slots, each
// bound by class name to one manager class. Start-up and level loading fill
// the slots; managers never enter a slot themselves.
class ManagerContext
{
public:
    enum Slot
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kMonoManager = 5,
        kRenderManager = 6,
        kTimeManager = 7,
        kAnimationManager = 8,
        kDelayedCallManager = 9,
        kPhysicsManager = 10,
        kBuildSettings = 11,
        kNotificationManager = 12,
        kQualitySettings = 13,
        kResourceManager = 14,
        kNetworkManager = 15,
        kMasterServerInterface = 16,
        kGlobalManagerCount = 17,

        kScene = 17,
        kBehaviourManager = 18,
        kFixedBehaviourManager = 19,
        kLateBehaviourManager = 20,
        kUpdateManager = 21,
        kPipelineManager = 22,
        kRenderSettings = 23,
        kHaloManager = 24,
        kLightmapSettings = 25,

        kManagerCount = 26
    };

    ManagerContext();

    // Binds each slot to the class ID of its class name (-1 when no class of
    // that name is registered). Run once classes are registered.
    void InitializeClasses();

    static const char* GetSlotClassName(int slot);

    Object* m_SlotManagers[kManagerCount];
    int m_SlotClassIDs[kManagerCount];
};

ManagerContext& GetManagerContext();

// Neither checks the slot number nor the pointer.
GameManager* GetManagerFromContext(int slot);
Object* GetManagerPtrFromContext(int slot);
void SetManagerPtrInContext(int slot, Object* manager);

// Clears every slot, then stores in each slot with a class the one live object
// of that class. For the global slots, several or none are reported in the
// returned text (" Too many instances of X", " Missing X"); empty when all is well.
std::string ResetManagerContextFromLoaded();

// Accessors: each returns its slot unchecked (null while the slot is empty).
// Each is defined in its manager's own source file, where the class is complete:
//     TimeManager* GetTimeManager()
//     { return static_cast<TimeManager*>(GetManagerFromContext(ManagerContext::kTimeManager)); }
class PlayerSettings;
class InputManager;
class AudioManager;
class ScriptMapper;
class MonoManager;
class RenderManager;
class TimeManager;
class AnimationManager;
class DelayedCallManager;
class PhysicsManager;
class BuildSettings;
class NotificationManager;
class QualitySettings;
class ResourceManager;
class MasterServerInterface;
class BehaviourManager;
class FixedBehaviourManager;
class LateBehaviourManager;
class UpdateManager;
class RenderSettings;
class HaloManager;
class LightmapSettings;
namespace Torvu
{
class Scene;
}

PlayerSettings* GetPlayerSettings();
InputManager* GetInputManager();
// The audio manager of slot 3: GetAudioManagerPtr() and GetAudioManager() in
// Runtime/Audio/AudioManager.h.
ScriptMapper* GetScriptMapper();
MonoManager* GetMonoManager();
// The render manager of slot 6: GetRenderManagerPtr() and GetRenderManager()
// in Runtime/Camera/RenderManager.h.
TimeManager* GetTimeManager();
AnimationManager* GetAnimationManager();
DelayedCallManager* GetDelayedCallManager();
PhysicsManager* GetPhysicsManager();
BuildSettings* GetBuildSettings();
NotificationManager* GetNotificationManager();
QualitySettings* GetQualitySettings();
ResourceManager* GetResourceManager();
MasterServerInterface* GetMasterServerInterface();
// The scene of slot 17: Torvu::GetScenePtr() and Torvu::GetScene() in
// Runtime/Camera/Scene.h.
BehaviourManager* GetBehaviourManager();
FixedBehaviourManager* GetFixedBehaviourManager();
LateBehaviourManager* GetLateBehaviourManager();
UpdateManager* GetUpdateManager();
RenderSettings* GetRenderSettings();
HaloManager* GetHaloManager();
LightmapSettings* GetLightmapSettings();
