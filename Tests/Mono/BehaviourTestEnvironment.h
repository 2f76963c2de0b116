#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Mono/MonoTypes.h"

class DelayedCallManager;
class MonoBehaviour;
class MonoManager;
class MonoScript;
class TimeManager;

namespace Torvu
{
class Component;
class GameObject;
} // namespace Torvu

// The script-behaviour tests start the engine classes and the embedded runtime
// once per process, with a MonoManager in the context that has loaded the
// engine assembly and the test scripts (BehaviourScripts.dll). Stand-ins take
// the class IDs and names of the engine components the tests add (Camera,
// Material, Rigidbody, Collider, Joint, HingeJoint, BoxCollider, AudioSource),
// whose subsystems are not linked here. Test-only classes use IDs 270 to 279.
//
// Scripts report through the internal call BehaviourLog.Record; each report
// is logged as "<frame>:<point> <text>", where frame 0 and point "Setup" stand
// for outside the frames a FrameDriver runs.

MonoManager& GetTestMonoManager();

// The script asset of a class of BehaviourScripts.dll, made (and known to the
// manager) on first use; `name` is the asset's name, the class name by default.
MonoScript* GetTestScript(const char* className);
// A fresh script asset that the manager does not know (for destroying it, or
// for classes that do not exist). Bound to its class when `rebuild` is set.
MonoScript* MakeUnlistedScript(const char* className, bool rebuild = true, bool isEditorScript = false);

// What the scripts reported, in order.
std::vector<std::string>& BehaviourLog();
// Reports from the test itself, in the same log.
void LogNative(const std::string& text);
// Sets where reports are logged from.
void SetLogPosition(int frame, const char* point);

// The managed class of BehaviourScripts.dll (global namespace).
MonoClass* GetScriptClass(const char* name);
// Invokes an instance method of the behaviour's script by name; the test fails
// on a managed exception.
MonoObject* CallScript(MonoBehaviour& behaviour, const char* method, void** arguments = nullptr);
std::string ToString(MonoObject* string);
// A new object of a class of BehaviourScripts.dll, constructed.
MonoObject* NewScriptObject(const char* className);
void SetScriptField(MonoObject* object, const char* field, void* value);

// One frame of the player loop as far as scripts go: each scheduler pass and
// each behaviour-manager pass in order. Frames are 0.02 s of game time apart;
// the first has two fixed steps (at 0 and 0.02 s), every later one has one.
class FrameDriver
{
public:
    explicit FrameDriver(TimeManager& time);

    // Runs before every point of every frame.
    std::function<void(int frame, const std::string& point)> beforePoint;

    void RunFrame();
    void RunFrames(int count);
    int GetFrame() const { return m_Frame; }

private:
    void Reach(const char* point);
    void Pass(const char* point, int mask);

    TimeManager& m_Time;
    int m_Frame;
};

// Records what behaviours register with the render pipeline and the GUI
// layer, and keeps the sets of registered behaviours as those layers would.
struct RegistrationRecorder
{
    RegistrationRecorder();
    ~RegistrationRecorder();

    std::vector<std::string> calls;
    std::set<MonoBehaviour*> renderables;
    std::set<MonoBehaviour*> imageFilters;
    std::set<MonoBehaviour*> guiScripts;

    struct Render : ScriptRenderRegistration
    {
        void AddCameraRenderable(MonoBehaviour& behaviour, int queue) override;
        void RemoveCameraRenderable(MonoBehaviour& behaviour) override;
        void AddImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera) override;
        void RemoveImageFilter(MonoBehaviour& behaviour, Torvu::Component& camera) override;
        void BehaviourDestroyed(MonoBehaviour& behaviour) override;
    } render;
    struct GUI : ScriptGUIRegistration
    {
        void AddGUIScript(MonoBehaviour& behaviour) override;
        void RemoveGUIScript(MonoBehaviour& behaviour) override;
    } gui;
};

// The managers the scripts run with (time, delayed calls, the three behaviour
// managers), fresh for every test, and a registration recorder. Everything
// made during the test is destroyed afterwards.
class BehaviourTest : public ::testing::Test
{
public:
    void SetUp() override;
    void TearDown() override;

    Torvu::GameObject& NewGameObject(const char* name);
    // AddComponent with the test script; the test fails when it is refused.
    MonoBehaviour* AddScript(Torvu::GameObject& gameObject, const char* className);

protected:
    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    RegistrationRecorder* m_Registrations = nullptr;
};
