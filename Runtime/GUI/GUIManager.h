#pragma once

#include <deque>
#include <list>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Input/InputEvent.h"

class MonoBehaviour;

// The native half of the immediate-mode GUI: the scripts with an OnGUI
// method, the input events queued during a frame, and their dispatch, once
// per event and once per rendered frame as a repaint. Scripts without
// automatic layout see every event first; then a layout pass orders the
// others by their GUI depth, input goes front to back and the repaint back to
// front, with the GUI windows taking their turn at depth 0. Also keeps the
// global GUI state the managed GUI reads and writes: the running script's
// depth, whether the mouse was used, keyboard focus between scripts and the
// time of the last input. One instance, made on first use. Main thread only.
class GUIManager
{
public:
    struct SortedScript
    {
        int depth;
        PPtr<MonoBehaviour> script;
        bool hasKeyboardControl;
    };
    typedef std::list<SortedScript> SortedScripts;

    GUIManager();

    // Queued; applied at the start of the next dispatch.
    void AddGUIScript(MonoBehaviour& script);
    void RemoveGUIScript(MonoBehaviour& script);
    // Out of the set at once, and out of every queued change (a destroyed
    // script).
    void ForgetGUIScript(MonoBehaviour& script);
    // The managed GUI keeps, per script that has OnGUI, a control-ID list and
    // a layout cache under the script's instance ID. A destroyed script's
    // entries are released here, in one call, at the clean-up of a level
    // load: every load makes new scripts with new IDs.
    void ReleaseDestroyedScriptStates();
    const std::vector<int>& GetDestroyedGUIScriptIDs() const { return m_DestroyedGUIScriptIDs; }

    // Queues a copy of the event (type ignore is dropped); mouse down, mouse
    // up and key down stamp the input time.
    void QueueEvent(InputEvent& event);
    // Dispatches every queued event, oldest first, including those queued
    // while dispatching.
    void SendQueuedEvents();
    // Dispatches a repaint built from the last queued event.
    void Repaint();
    void DoGUIEvent(InputEvent& event, bool frontToBack);

    // Hands a copy of the event to the managed windows pass; true when the
    // windows used it.
    bool BeginWindows(InputEvent& event, int skinMode);
    bool CallGUI(SortedScripts::iterator script, InputEvent& event, bool endWindows);
    void MoveKeyboardFocusBetweenScripts(SortedScripts::iterator from);

    static void SetHasKeyboardControl(bool hasKeyboardControl);
    static void SetKeyboardDirection(int direction);
    static int GetKeyboardDirection();
    static bool CurrentScriptHasKeyboardFocus();
    static void SetKeyboardScriptInstanceID(int instanceID);
    static int GetKeyboardScriptInstanceID();
    static void SetCurrentDepth(int depth);
    static int GetCurrentDepth();
    static void SetDidGUIWindowsEatLastEvent(bool eaten);
    static bool GetDidGUIWindowsEatLastEvent();
    static float GetCursorFlashTime();
    static bool GetMouseUsed();
    static void SetMouseUsed(bool used);

    // The copy of the last queued event (all zero before the first).
    static const InputEvent& GetLastEvent();

    const delayed_set<PPtr<MonoBehaviour>>& GetGUIScripts() const { return m_GUIScripts; }
    const std::deque<InputEvent>& GetEventQueue() const { return m_EventQueue; }
    const SortedScripts& GetSortedScripts() const { return m_SortedScripts; }

private:
    // The sorted scripts whose behaviour no longer exists go.
    void DropDestroyedSortedScripts();

    delayed_set<PPtr<MonoBehaviour>> m_GUIScripts;
    std::deque<InputEvent> m_EventQueue;
    int m_CurrentDepth;
    bool m_MouseUsed;
    bool m_DidGUIWindowsEatLastEvent;
    SortedScripts m_SortedScripts;
    bool m_HasKeyboardControl;
    int m_KeyboardDirection;
    float m_LastInputEventTime;
    int m_KeyboardScriptInstanceID;
    PPtr<MonoBehaviour> m_CurrentScript;
    // Scripts whose OnGUI ran, so that the managed GUI holds state for them;
    // those destroyed since the last release.
    std::unordered_set<int> m_ScriptsWithGUIState;
    std::vector<int> m_DestroyedGUIScriptIDs;
};

GUIManager& GetGUIManager();

// Installs the GUI manager into the script behaviours (OnGUI scripts join
// and leave its set, a destroyed one leaves it too), the input side
// (simulated mouse events are queued) and the managed event copy; the player
// loop's GUI entries are GUIManagerSendQueuedEvents and GUIManagerRepaint.
// Both sides are services (ScriptGUIRegistration, GUIEventQueue). Installing again
// changes nothing while the GUI's are in place; uninstalling puts back what
// was installed before, unless something else was installed over the GUI's
// since.
void InstallGUIManagerHooks();
void UninstallGUIManagerHooks();
void GUIManagerSendQueuedEvents();
void GUIManagerRepaint();
// GUIManager::ReleaseDestroyedScriptStates, for the level load's clean-up.
void GUIManagerReleaseDestroyedScriptStates();
