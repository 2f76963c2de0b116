#include "Runtime/GUI/GUIManager.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Mono/MonoCalls.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoRuntime.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoWrapper.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// Event types the dispatch gives meaning to beyond the input side's.
const int kLayoutEventType = 8;
const int kUsedEventType = 12;

// Where a managed TorvuEngine.Event keeps its native record: right after the
// runtime's object header, as GetManagedInputEventType reads it.
const size_t kManagedEventRecordOffset = offsetof(ManagedObjectWrapperLayout, instanceID);

InputEvent& LastEvent()
{
    // Every field zero, the type included, until the first event is queued.
    static InputEvent* lastEvent = []
    {
        InputEvent* event = new InputEvent();
        event->type = 0;
        return event;
    }();
    return *lastEvent;
}

bool IsStampedEventType(int type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kMouseUp || type == InputEvent::kKeyDown;
}

bool IsMouseButtonEventType(int type)
{
    return type == InputEvent::kMouseDown || type == InputEvent::kMouseUp;
}

// The record of a managed event becomes a copy of the event; the text is
// duplicated, and whatever text the record owned before is freed.
void CopyInputEventToManagedEvent(MonoObject* managedEvent, const InputEvent& event)
{
    if (managedEvent == nullptr)
        return;
    InputEvent* record =
        reinterpret_cast<InputEvent*>(reinterpret_cast<char*>(managedEvent) + kManagedEventRecordOffset);
    *record = event;
}

// Script behaviours with OnGUI join and leave the manager's set. A destroyed
// script leaves the set at once, queued changes included: a player that
// dispatches nothing (no input, no drawing) would otherwise collect them for
// ever. A walk in progress goes over its own copy and skips references that
// do not resolve.
class GUIScriptRegistration : public ScriptGUIRegistration
{
public:
    void AddGUIScript(MonoBehaviour& behaviour) override { GetGUIManager().AddGUIScript(behaviour); }
    void RemoveGUIScript(MonoBehaviour& behaviour) override { GetGUIManager().RemoveGUIScript(behaviour); }
    void BehaviourDestroyed(MonoBehaviour& behaviour) override { GetGUIManager().ForgetGUIScript(behaviour); }
    void CopyInputEventToManaged(MonoObject* managedEvent, const InputEvent& event) override
    {
        CopyInputEventToManagedEvent(managedEvent, event);
    }
};

// The input side's GUI events go to the manager's queue.
class GUIManagerEventQueue : public GUIEventQueue
{
public:
    void QueueEvent(InputEvent& event) override { GetGUIManager().QueueEvent(event); }
};

// What was installed before the GUI's services, put back when they go.
struct GUIManagerHookState
{
    ScriptGUIRegistration* previousRegistration = nullptr;
    GUIEventQueue* previousQueue = nullptr;
};

GUIManagerHookState gHookState;

GUIScriptRegistration gRegistration;
GUIManagerEventQueue gEventQueue;

// Installs `mine` unless it is installed already, remembering what it replaced.
template<class Service>
void InstallOnce(Service& mine, Service*& previous)
{
    Service* replaced = InstallService<Service>(&mine);
    if (replaced != &mine)
        previous = replaced;
}

// Puts `previous` back when `mine` is still installed.
template<class Service>
void UninstallIfMine(Service& mine, Service* previous)
{
    Service* current = InstallService<Service>(previous);
    if (current != &mine)
        InstallService<Service>(current);
}
} // namespace

GUIManager::GUIManager()
    : m_CurrentDepth(1)
    , m_MouseUsed(false)
    , m_DidGUIWindowsEatLastEvent(false)
    , m_HasKeyboardControl(false)
    , m_KeyboardDirection(0)
    , m_LastInputEventTime(0.0F)
    , m_KeyboardScriptInstanceID(0)
{
}

GUIManager& GetGUIManager()
{
    // Lives until the process ends: scripts may leave the set while the
    // object model is torn down.
    static GUIManager* manager = new GUIManager();
    return *manager;
}

void GUIManager::AddGUIScript(MonoBehaviour& script)
{
    m_GUIScripts.add_delayed(PPtr<MonoBehaviour>(&script));
}

void GUIManager::RemoveGUIScript(MonoBehaviour& script)
{
    m_GUIScripts.remove_delayed(PPtr<MonoBehaviour>(&script));
}

void GUIManager::ForgetGUIScript(MonoBehaviour& script)
{
    m_GUIScripts.erase_now(PPtr<MonoBehaviour>(&script));
    if (m_ScriptsWithGUIState.erase(script.GetInstanceID()) != 0)
        m_DestroyedGUIScriptIDs.push_back(script.GetInstanceID());
}

void GUIManager::ReleaseDestroyedScriptStates()
{
    std::vector<int> destroyed;
    destroyed.swap(m_DestroyedGUIScriptIDs);
    MonoManager* manager = GetMonoManagerPtr();
    if (destroyed.empty() || !IsMonoInitialized() || manager == nullptr || manager->GetCommonClasses().int32 == nullptr)
        return;
    MonoArray* ids =
        CreateStructArray(destroyed.data(), static_cast<int>(destroyed.size()), manager->GetCommonClasses().int32);
    if (ids == nullptr)
        return;
    void* arguments[1] = {ids};
    CallStaticMonoMethod("GUIUtility", "ReleaseScriptStates", arguments);
}

void GUIManager::QueueEvent(InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    if (IsStampedEventType(event.type))
    {
        // Without a time manager there is no clock to read: the last stamp stays.
        if (TimeManager* time = GetTimeManager())
            m_LastInputEventTime = static_cast<float>(time->GetRealtime());
    }
    LastEvent() = event;
    m_EventQueue.push_back(event);
}

void GUIManager::SendQueuedEvents()
{
    // The event leaves the queue before it is dispatched, so that the queue
    // stays whole whatever the scripts queue, or dispatch, meanwhile.
    while (!m_EventQueue.empty())
    {
        InputEvent event(m_EventQueue.front());
        m_EventQueue.pop_front();
        DoGUIEvent(event, true);
    }
}

void GUIManager::Repaint()
{
    InputEvent event(LastEvent());
    event.type = InputEvent::kRepaint;
    DoGUIEvent(event, false);
}

void GUIManager::DropDestroyedSortedScripts()
{
    m_SortedScripts.remove_if([](const SortedScript& sorted)
                              { return static_cast<MonoBehaviour*>(sorted.script) == nullptr; });
}

void GUIManager::DoGUIEvent(InputEvent& event, bool frontToBack)
{
    m_GUIScripts.apply_delayed();
    if (m_GUIScripts.empty())
    {
        m_MouseUsed = false;
        return;
    }

    const int type = event.type;

    // Walked from a copy: nothing a script does can change the walk. Every
    // reference is resolved at the moment it is used, so a script destroyed by
    // another one's OnGUI is skipped for the rest of the event.
    const std::vector<PPtr<MonoBehaviour>> scripts(m_GUIScripts.begin(), m_GUIScripts.end());
    std::vector<PPtr<MonoBehaviour>> layoutScripts;
    for (const PPtr<MonoBehaviour>& reference : scripts)
    {
        MonoBehaviour* script = reference;
        if (script == nullptr)
            continue;
        if (script->GetUseGUILayout())
        {
            layoutScripts.push_back(reference);
            continue;
        }
        m_CurrentDepth = 1;
        m_HasKeyboardControl = false;
        script->DoGUI(event, false, false, false, 0);
    }
    if (layoutScripts.empty())
        return;

    // Layout: every script tells its depth and whether it wants keyboard
    // control. The last script still there ends the windows' layout.
    event.type = kLayoutEventType;
    BeginWindows(event, 0);
    m_SortedScripts.clear();
    for (size_t k = 0; k < layoutScripts.size(); k++)
    {
        MonoBehaviour* script = layoutScripts[k];
        if (script == nullptr)
            continue;
        bool last = true;
        for (size_t later = k + 1; later < layoutScripts.size() && last; later++)
            last = static_cast<MonoBehaviour*>(layoutScripts[later]) == nullptr;
        m_HasKeyboardControl = false;
        m_CurrentDepth = 1;
        script->DoGUI(event, true, true, last, 0);
        SortedScript sorted = {m_CurrentDepth, layoutScripts[k], m_HasKeyboardControl};
        m_SortedScripts.push_back(sorted);
    }
    DropDestroyedSortedScripts();
    // std::list sorts stably: equal depths keep ascending instance IDs.
    m_SortedScripts.sort([](const SortedScript& a, const SortedScript& b) { return a.depth < b.depth; });

    // Keyboard focus stays with a script that still takes part, else goes to
    // the front-most one.
    bool focusKept = false;
    for (const SortedScript& sorted : m_SortedScripts)
    {
        if (m_KeyboardScriptInstanceID != 0 && sorted.script.GetInstanceID() == m_KeyboardScriptInstanceID)
            focusKept = true;
    }
    if (!focusKept)
        m_KeyboardScriptInstanceID = m_SortedScripts.empty() ? 0 : m_SortedScripts.front().script.GetInstanceID();

    event.type = type;

    if (frontToBack)
    {
        // Input, front to back; the windows take their turn before the first
        // script of positive depth, or before the last script at the latest.
        if (IsMouseButtonEventType(type))
            m_MouseUsed = false;
        bool used = false;
        bool windowsDone = false;
        bool endWindowsPending = false;
        for (SortedScripts::iterator it = m_SortedScripts.begin(); it != m_SortedScripts.end(); ++it)
        {
            if (!windowsDone && (std::next(it) == m_SortedScripts.end() || it->depth > 0))
            {
                if (BeginWindows(event, 0))
                {
                    used = true;
                    break;
                }
                windowsDone = true;
                endWindowsPending = true;
            }
            // A script destroyed during this event hands the windows' end to
            // the next one.
            if (static_cast<MonoBehaviour*>(it->script) == nullptr)
                continue;
            const bool endWindows = endWindowsPending;
            endWindowsPending = false;
            used = CallGUI(it, event, endWindows);
            MoveKeyboardFocusBetweenScripts(it);
            if (used)
                break;
        }
        if (IsMouseButtonEventType(type))
            m_MouseUsed = m_MouseUsed || used;
    }
    else
    {
        // Repaint, back to front; the windows are drawn after the last script
        // of positive depth, or after the last script at the latest.
        m_MouseUsed = false;
        BeginWindows(event, 0);
        bool windowsDone = false;
        bool endWindowsPending = false;
        for (SortedScripts::reverse_iterator it = m_SortedScripts.rbegin(); it != m_SortedScripts.rend(); ++it)
        {
            const SortedScripts::reverse_iterator towardFront = std::next(it);
            if (!windowsDone && (towardFront == m_SortedScripts.rend() || towardFront->depth <= 0))
            {
                windowsDone = true;
                endWindowsPending = true;
            }
            if (static_cast<MonoBehaviour*>(it->script) == nullptr)
                continue;
            const bool endWindows = endWindowsPending;
            endWindowsPending = false;
            CallGUI(std::prev(it.base()), event, endWindows);
        }
    }
}

bool GUIManager::BeginWindows(InputEvent& event, int skinMode)
{
    m_DidGUIWindowsEatLastEvent = false;
    // The windows pass is the managed GUI's: without a runtime, or with an
    // engine assembly that has no GUI.BeginWindows, there are no windows to
    // use the event.
    MonoManager* manager = GetMonoManagerPtr();
    MonoMethod* beginWindows = manager != nullptr ? manager->GetCommonClasses().beginWindows : nullptr;
    if (beginWindows == nullptr)
        return false;
    MonoObject* managedEvent = manager->CreateInstance("Event", kEngineNameSpace);
    if (managedEvent == nullptr)
        return false;
    CopyInputEventToManagedEvent(managedEvent, event);
    int32_t skin = skinMode;
    int32_t reserved = 0;
    void* arguments[3] = {managedEvent, &skin, &reserved};
    CallStaticMonoMethod(beginWindows, arguments);
    return GetManagedInputEventType(managedEvent) == kUsedEventType;
}

bool GUIManager::CallGUI(SortedScripts::iterator script, InputEvent& event, bool endWindows)
{
    m_CurrentScript = script->script;
    MonoBehaviour* behaviour = script->script;
    if (behaviour == nullptr)
        return false;
    m_ScriptsWithGUIState.insert(behaviour->GetInstanceID());
    return behaviour->DoGUI(event, true, true, endWindows, 0);
}

void GUIManager::MoveKeyboardFocusBetweenScripts(SortedScripts::iterator from)
{
    if (m_KeyboardDirection == 0 || m_SortedScripts.empty())
        return;
    SortedScripts::iterator it = from;
    do
    {
        if (m_KeyboardDirection == 1)
        {
            ++it;
            if (it == m_SortedScripts.end())
                it = m_SortedScripts.begin();
        }
        else
        {
            if (it == m_SortedScripts.begin())
                it = m_SortedScripts.end();
            --it;
        }
    } while (it != from && !it->hasKeyboardControl);
    MonoBehaviour* behaviour = it->script;
    m_KeyboardScriptInstanceID = behaviour != nullptr ? behaviour->GetInstanceID() : 0;
}

void GUIManager::SetHasKeyboardControl(bool)
{
    // A script only ever asks for keyboard control; the layout pass clears
    // the wish before each script.
    GetGUIManager().m_HasKeyboardControl = true;
}

void GUIManager::SetKeyboardDirection(int direction)
{
    GetGUIManager().m_KeyboardDirection = direction;
}

int GUIManager::GetKeyboardDirection()
{
    return GetGUIManager().m_KeyboardDirection;
}

bool GUIManager::CurrentScriptHasKeyboardFocus()
{
    GUIManager& manager = GetGUIManager();
    MonoBehaviour* current = manager.m_CurrentScript;
    return current != nullptr && manager.m_KeyboardScriptInstanceID == current->GetInstanceID();
}

void GUIManager::SetKeyboardScriptInstanceID(int instanceID)
{
    GetGUIManager().m_KeyboardScriptInstanceID = instanceID;
}

int GUIManager::GetKeyboardScriptInstanceID()
{
    return GetGUIManager().m_KeyboardScriptInstanceID;
}

void GUIManager::SetCurrentDepth(int depth)
{
    GetGUIManager().m_CurrentDepth = depth;
}

int GUIManager::GetCurrentDepth()
{
    return GetGUIManager().m_CurrentDepth;
}

void GUIManager::SetDidGUIWindowsEatLastEvent(bool eaten)
{
    GetGUIManager().m_DidGUIWindowsEatLastEvent = eaten;
}

bool GUIManager::GetDidGUIWindowsEatLastEvent()
{
    return GetGUIManager().m_DidGUIWindowsEatLastEvent;
}

float GUIManager::GetCursorFlashTime()
{
    return GetGUIManager().m_LastInputEventTime;
}

bool GUIManager::GetMouseUsed()
{
    return GetGUIManager().m_MouseUsed;
}

void GUIManager::SetMouseUsed(bool used)
{
    GetGUIManager().m_MouseUsed = used;
}

const InputEvent& GUIManager::GetLastEvent()
{
    return LastEvent();
}

void InstallGUIManagerHooks()
{
    InstallOnce<ScriptGUIRegistration>(gRegistration, gHookState.previousRegistration);
    InstallOnce<GUIEventQueue>(gEventQueue, gHookState.previousQueue);
}

void UninstallGUIManagerHooks()
{
    UninstallIfMine<ScriptGUIRegistration>(gRegistration, gHookState.previousRegistration);
    UninstallIfMine<GUIEventQueue>(gEventQueue, gHookState.previousQueue);
    gHookState = GUIManagerHookState();
}

void GUIManagerReleaseDestroyedScriptStates()
{
    GetGUIManager().ReleaseDestroyedScriptStates();
}

void GUIManagerSendQueuedEvents()
{
    GetGUIManager().SendQueuedEvents();
}

void GUIManagerRepaint()
{
    GetGUIManager().Repaint();
}
