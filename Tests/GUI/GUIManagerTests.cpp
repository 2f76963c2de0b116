// The GUI manager: queueing, the dispatch order of input and repaint events
// over scripts with and without automatic layout, keyboard focus between
// scripts, and its hooks. Scripts are probes that record every DoGUI call as
// "<name>:<type>:<begin layout><end layout><end windows>" and use the events
// they are told to.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GUI/GUIManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// One log is shared by the probes of a test, so comparing it with an expected list checks the
// order of calls between scripts as well as the calls themselves.
typedef std::vector<std::string> Log;

// What the manager remembered before anything in this program queued an event.
const InputEvent gLastEventAtStart(GUIManager::GetLastEvent());

// Position, delta and state bytes are compared with a default constructed event and the other
// fields with plain zeros. The text must be a null pointer: an empty string would not count as
// zero.
bool IsAllZero(const InputEvent& event)
{
    InputEvent zero;
    zero.type = 0;
    return event.type == 0 && event.mousePosition == zero.mousePosition && event.delta == zero.delta &&
           std::memcmp(event.state, zero.state, sizeof(event.state)) == 0 && event.button == 0 &&
           event.modifiers == 0 && event.pressure == 0.0F && event.clickCount == 0 && event.reserved == 0 &&
           event.character == 0 && event.keycode == 0 && event.text == nullptr;
}

// Fields other than the type and position keep what the event's constructor gives them.
InputEvent MakeEvent(int type, float x = 0.0F, float y = 0.0F)
{
    InputEvent event;
    event.type = type;
    event.mousePosition = Vector2f(x, y);
    return event;
}

// A script that stands in for managed GUI code. It writes to the fixture's log by reference, and
// its three "seen" vectors grow by one element per call, so equal indexes belong to the same call.
class GUIProbe : public MonoBehaviour
{
public:
    GUIProbe(const std::string& name, Log& log)
        : MonoBehaviour(kCreateObjectDefault)
        , m_ProbeName(name)
        , m_Log(log)
    {
    }

    // Records what the manager prepared, answers a layout event with its depth and keyboard wish,
    // runs the test's hook last and returns whether the event's type is among the used ones.
    bool DoGUI(InputEvent& event, bool beginLayout, bool endLayout, bool endWindows, int skinMode) override
    {
        std::string entry = m_ProbeName + ":" + std::to_string(event.type) + ":" + (beginLayout ? "1" : "0") +
                            (endLayout ? "1" : "0") + (endWindows ? "1" : "0");
        // The skin mode is written just when it is not 0, so an expected entry such as "a:0:111"
        // also checks that the manager passed skin mode 0.
        if (skinMode != 0)
            entry += ":skin" + std::to_string(skinMode);
        m_Log.push_back(entry);
        // Read before the probe sets its own depth below, so these are the values the manager left
        // for this call and not the probe's own.
        depthsSeen.push_back(GUIManager::GetCurrentDepth());
        focusSeen.push_back(GUIManager::CurrentScriptHasKeyboardFocus());
        positionsSeen.push_back(event.mousePosition);
        // Type 8 is the layout event. Depth and keyboard wish are declared here because the
        // manager sorts the scripts by them before it sends the input or repaint event.
        if (event.type == 8)
        {
            // A probe of depth 1 sets nothing, so the tests with default depths also rely on the
            // manager starting each script at 1.
            if (depth != 1)
                GUIManager::SetCurrentDepth(depth);
            if (wantsKeyboard)
                GUIManager::SetHasKeyboardControl(true);
        }
        // The probe may destroy itself in its hook: nothing of it is touched
        // after that.
        const bool used = usedTypes.count(event.type) != 0;
        // The hook is copied to a local because destroying the probe destroys its onGUI member,
        // and a function object must not be destroyed while its own call is running. The answer is
        // worked out above for the same reason.
        const std::function<void(InputEvent&)> hook = onGUI;
        if (hook)
            hook(event);
        return used;
    }

    // Lower depths are nearer the front: they get input earlier and are repainted later.
    int depth = 1;
    bool wantsKeyboard = false;
    // Event types for which DoGUI returns true. In the input walk that ends the walk; a script
    // without automatic layout cannot end it this way.
    std::set<int> usedTypes;
    // Runs for every event type, the layout event included, so a hook meant for one event has to
    // check the type itself.
    std::function<void(InputEvent&)> onGUI;
    std::vector<int> depthsSeen;
    std::vector<bool> focusSeen;
    std::vector<Vector2f> positionsSeen;

private:
    std::string m_ProbeName;
    Log& m_Log;
};

// The manager is shared by the whole program, so each test gets a reset manager before and after
// it, and a time manager of its own.
class GUIManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Time = static_cast<TimeManager*>(Object::Produce(ClassID(TimeManager)));
        // The clock has to be in place before the reset, because the reset queues a type 0 event
        // and such events are stamped with the current time.
        SetManagerPtrInContext(ManagerContext::kTimeManager, m_Time);
        ResetManager();
    }

    void TearDown() override
    {
        for (const PPtr<MonoBehaviour>& probe : m_Probes)
        {
            // The reference gives null for a probe the test has already destroyed, so tests may
            // destroy probes themselves without telling the fixture.
            if (MonoBehaviour* alive = probe)
                DestroyObject(alive);
        }
        // Still needs the clock, so it comes before the time manager is taken out of the context
        // and destroyed.
        ResetManager();
        SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
        DestroyObject(m_Time);
    }

    // A fresh manager whose last event is all zero again.
    static void ResetManager()
    {
        InputEvent zero;
        zero.type = 0;
        // The order matters. Queueing overwrites the remembered event, but it also leaves an entry
        // in the queue and a cursor stamp; the new manager assigned next drops both. The other way
        // round, a test would start with one event already queued.
        GetGUIManager().QueueEvent(zero);
        GetGUIManager() = GUIManager();
    }

    // Probes in ascending instance-ID order: the first name gets the lowest ID
    // (objects made later get lower IDs). Each joins the manager's scripts.
    std::vector<GUIProbe*> MakeProbes(const std::vector<std::string>& names, bool join = true)
    {
        std::vector<GUIProbe*> probes(names.size());
        // Creates from the last name to the first: for "a", "b", "c" the index runs 2, 1, 0, so
        // "c" gets the highest ID and "a" the lowest. The test in the condition comes before the
        // decrement takes effect, so an empty list ends at once without wrapping.
        for (size_t i = names.size(); i-- > 0;)
        {
            probes[i] = new GUIProbe(names[i], m_Log);
            m_Probes.push_back(probes[i]);
        }
        // The expected logs depend on this order, so a change in how IDs are handed out shows up
        // here and not as a puzzling order of calls.
        for (size_t i = 1; i < probes.size(); i++)
            EXPECT_LT(probes[i - 1]->GetInstanceID(), probes[i]->GetInstanceID());
        if (join)
        {
            // With join false the probes exist but take no part, which lets a test register them
            // through the service instead.
            for (GUIProbe* probe : probes)
                GetGUIManager().AddGUIScript(*probe);
        }
        return probes;
    }

    // Goes through the queue, so besides the dispatch it also updates the remembered event and,
    // for the stamped types, the cursor time. Anything queued earlier is sent first.
    void Send(int type)
    {
        InputEvent event = MakeEvent(type);
        GetGUIManager().QueueEvent(event);
        GetGUIManager().SendQueuedEvents();
    }

    // The log from the first entry of the given type on, without layout calls.
    Log Calls(int type) const
    {
        // Keeps the entries of the one type, in log order, wherever they stand; Calls(8) gives the
        // layout calls.
        Log calls;
        // The colons on both sides keep a type from matching the flags: ":1:" is found in
        // "a:1:111" but not in "a:0:111".
        const std::string marker = ":" + std::to_string(type) + ":";
        for (const std::string& entry : m_Log)
        {
            if (entry.find(marker) != std::string::npos)
                calls.push_back(entry);
        }
        return calls;
    }

    Log m_Log;
    // References by instance ID rather than pointers, since many tests destroy their probes
    // midway.
    std::vector<PPtr<MonoBehaviour>> m_Probes;
    TimeManager* m_Time = nullptr;
};
} // namespace

// --- Queueing

TEST_F(GUIManagerTest, QueueingCopiesTheEventAndStampsButtonAndKeyEvents)
{
    struct Case
    {
        int type;
        bool stamped;
    } cases[] = {{0, true}, {1, true}, {4, true}, {2, false}, {3, false}, {5, false}, {7, false}};
    // The real clock starts at its first reading: let it move off zero, so
    // that a stamp differs from no stamp.
    while (m_Time->GetRealtime() <= 0.0)
    {
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        // Without a reset for each case the stamp of type 4 would still be there when type 2 is
        // checked for having none.
        ResetManager();
        InputEvent event = MakeEvent(c.type, 12.0F, 34.0F);
        event.SetText("typed");
        // The stamp must lie between two readings of the same clock. Rounding to float keeps their
        // order, so the inclusive bounds hold even when the three readings are equal.
        const float before = static_cast<float>(m_Time->GetRealtime());
        GetGUIManager().QueueEvent(event);
        const float after = static_cast<float>(m_Time->GetRealtime());
        if (c.stamped)
        {
            EXPECT_GT(GUIManager::GetCursorFlashTime(), 0.0F);
            EXPECT_GE(GUIManager::GetCursorFlashTime(), before);
            EXPECT_LE(GUIManager::GetCursorFlashTime(), after);
        }
        else
            EXPECT_EQ(0.0F, GUIManager::GetCursorFlashTime());

        ASSERT_EQ(1u, GetGUIManager().GetEventQueue().size());
        const InputEvent& queued = GetGUIManager().GetEventQueue().front();
        const InputEvent& last = GUIManager::GetLastEvent();
        EXPECT_EQ(c.type, queued.type);
        EXPECT_EQ(c.type, last.type);
        EXPECT_EQ(Vector2f(12.0F, 34.0F), last.mousePosition);
        // Each copy owns its text.
        ASSERT_NE(nullptr, queued.text);
        ASSERT_NE(nullptr, last.text);
        EXPECT_STREQ("typed", queued.text);
        EXPECT_STREQ("typed", last.text);
        // Three different pointers are needed, since the caller's event, the queued one and the
        // remembered one live for different lengths of time.
        EXPECT_NE(event.text, queued.text);
        EXPECT_NE(event.text, last.text);
        EXPECT_NE(queued.text, last.text);
    }
}

TEST_F(GUIManagerTest, AnIgnoreEventIsNeitherQueuedNorRemembered)
{
    InputEvent down = MakeEvent(0, 3.0F, 4.0F);
    GetGUIManager().QueueEvent(down);
    const float stamp = GUIManager::GetCursorFlashTime();
    // Its position differs from the first event's, so overwriting the remembered event would be
    // noticed in the position as well as in the type.
    InputEvent ignore = MakeEvent(11, 9.0F, 9.0F);
    GetGUIManager().QueueEvent(ignore);
    EXPECT_EQ(1u, GetGUIManager().GetEventQueue().size());
    EXPECT_EQ(0, GUIManager::GetLastEvent().type);
    EXPECT_EQ(Vector2f(3.0F, 4.0F), GUIManager::GetLastEvent().mousePosition);
    EXPECT_EQ(stamp, GUIManager::GetCursorFlashTime());
}

TEST_F(GUIManagerTest, QueuedEventsGoOutOldestFirstWithThoseQueuedMeanwhile)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a"});
    probes[0]->onGUI = [](InputEvent& event)
    {
        // Reacts to type 0 alone. A hook that queued an event for each event it saw would keep
        // SendQueuedEvents from ever emptying the queue.
        if (event.type == 0)
        {
            InputEvent key = MakeEvent(4);
            GetGUIManager().QueueEvent(key);
        }
    };
    for (int type : {0, 3, 1})
    {
        InputEvent event = MakeEvent(type);
        GetGUIManager().QueueEvent(event);
    }
    GetGUIManager().SendQueuedEvents();
    EXPECT_TRUE(GetGUIManager().GetEventQueue().empty());
    Log inputs;
    for (const std::string& entry : m_Log)
    {
        // Each of the four events is preceded by its own layout call, which is left out here to
        // show the sending order alone.
        if (entry.find(":8:") == std::string::npos)
            inputs.push_back(entry);
    }
    // The key queued while type 0 was being handled goes behind 3 and 1, which were already
    // waiting, yet still leaves in the same send.
    EXPECT_EQ((Log{"a:0:111", "a:3:111", "a:1:111", "a:4:111"}), inputs);
}

// --- Dispatch

TEST_F(GUIManagerTest, WithoutScriptsNothingIsCalledAndTheMouseIsFree)
{
    // Set to true first, so that reading false afterwards proves the dispatch cleared the flag.
    GUIManager::SetMouseUsed(true);
    Send(0);
    EXPECT_FALSE(GUIManager::GetMouseUsed());
    GUIManager::SetMouseUsed(true);
    GetGUIManager().Repaint();
    EXPECT_FALSE(GUIManager::GetMouseUsed());

    // A script that left before the event counts as none.
    std::vector<GUIProbe*> probes = MakeProbes({"gone"});
    GetGUIManager().RemoveGUIScript(*probes[0]);
    GUIManager::SetMouseUsed(true);
    Send(3);
    EXPECT_FALSE(GUIManager::GetMouseUsed());
    EXPECT_TRUE(m_Log.empty());
}

TEST_F(GUIManagerTest, AUsedEventStopsTheWalkAndOnlyButtonsMarkTheMouseUsed)
{
    // Types 0 and 1 write the mouse flag either way: used gives true, unused gives false even if
    // it was true. For types 3 and 4 the flag keeps its earlier value, whether or not the event
    // was used.
    struct Case
    {
        int type;
        bool usedByFirst;
        bool mouseUsedBefore;
        bool mouseUsedAfter;
        Log calls;
    } cases[] = {
        {0, true, false, true, {"a:0:111"}},
        {1, true, false, true, {"a:1:111"}},
        {0, false, true, false, {"a:0:111", "b:0:110"}},
        {3, true, false, false, {"a:3:111"}},
        {3, true, true, true, {"a:3:111"}},
        {4, false, true, true, {"a:4:111", "b:4:110"}},
    };
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        m_Log.clear();
        probes[0]->usedTypes.clear();
        if (c.usedByFirst)
            probes[0]->usedTypes.insert(c.type);
        GUIManager::SetMouseUsed(c.mouseUsedBefore);
        Send(c.type);
        // The layout pass is complete before the event is sent, so "b" gets its layout call even
        // when "a" then uses the event.
        EXPECT_EQ((Log{"a:8:110", "b:8:111"}), Calls(8));
        EXPECT_EQ(c.calls, Calls(c.type));
        EXPECT_EQ(c.mouseUsedAfter, GUIManager::GetMouseUsed());
    }
}

TEST_F(GUIManagerTest, ScriptsRunInDepthOrderWithTheWindowsAtDepthZero)
{
    // Depths in instance-ID order; the expected walks with their end-windows
    // flags: the windows come before the first positive depth in the input
    // and are drawn after it in the repaint.
    struct Case
    {
        // For depths 1, 0, 1, 0 the input order sorts by depth and then by ID: b, d, a, c. "a" is
        // the first with a positive depth and ends the windows, hence its 111. The repaint walks
        // the same list backwards: c, a, d, b, with the flag still on "a". With no positive depth,
        // as in 0, -1, the last script of the input order takes the flag.
        std::vector<int> depths;
        Log input;
        Log repaint;
    } cases[] = {
        {{2, 0}, {"b:0:110", "a:0:111"}, {"a:7:111", "b:7:110"}},
        {{1, 1}, {"a:0:111", "b:0:110"}, {"b:7:110", "a:7:111"}},
        {{1, 0, 1, 0}, {"b:0:110", "d:0:110", "a:0:111", "c:0:110"}, {"c:7:110", "a:7:111", "d:7:110", "b:7:110"}},
        {{0, -1}, {"b:0:110", "a:0:111"}, {"a:7:111", "b:7:110"}},
        {{5}, {"a:0:111"}, {"a:7:111"}},
        {{3, -2, 3}, {"b:0:110", "a:0:111", "c:0:110"}, {"c:7:110", "a:7:111", "b:7:110"}},
    };
    const std::vector<std::string> names = {"a", "b", "c", "d"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.depths));
        ResetManager();
        std::vector<GUIProbe*> probes =
            MakeProbes(std::vector<std::string>(names.begin(), names.begin() + c.depths.size()));
        for (size_t i = 0; i < probes.size(); i++)
            probes[i]->depth = c.depths[i];

        m_Log.clear();
        Send(0);
        // The layout pass runs in instance-ID order; the last script ends it.
        Log layout;
        // All scripts begin and end their own layout; the third flag is 1 for the last in ID
        // order, whatever its depth.
        for (size_t i = 0; i < probes.size(); i++)
            layout.push_back(names[i] + ":8:11" + (i + 1 == probes.size() ? "1" : "0"));
        EXPECT_EQ(layout, Calls(8));
        EXPECT_EQ(c.input, Calls(0));

        m_Log.clear();
        GetGUIManager().Repaint();
        EXPECT_EQ(layout, Calls(8));
        EXPECT_EQ(c.repaint, Calls(7));

        // Each layout pass starts from depth 1.
        for (GUIProbe* probe : probes)
        {
            ASSERT_FALSE(probe->depthsSeen.empty());
            // For depths 2, 0 script "a" sets the current depth to 2 in its layout call, and "b",
            // called next, must still see 1: the depth is put back for each script.
            EXPECT_EQ(1, probe->depthsSeen.front());
        }
        for (GUIProbe* probe : probes)
        {
            // The next case makes new probes under the same names, so the old ones must not stay
            // registered or alive.
            GetGUIManager().RemoveGUIScript(*probe);
            DestroyObject(probe);
        }
    }
}

TEST_F(GUIManagerTest, SortedScriptsKeepTheirDepthAndKeyboardWish)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b", "c"});
    probes[0]->depth = 4;
    probes[1]->depth = -1;
    probes[1]->wantsKeyboard = true;
    Send(2);
    const GUIManager::SortedScripts& sorted = GetGUIManager().GetSortedScripts();
    ASSERT_EQ(3u, sorted.size());
    std::vector<int> ids, depths;
    std::vector<bool> keyboard;
    for (const GUIManager::SortedScript& script : sorted)
    {
        // "b" at -1 comes first, then "c" at the default 1, then "a" at 4.
        ids.push_back(script.script.GetInstanceID());
        depths.push_back(script.depth);
        keyboard.push_back(script.hasKeyboardControl);
    }
    EXPECT_EQ((std::vector<int>{probes[1]->GetInstanceID(), probes[2]->GetInstanceID(), probes[0]->GetInstanceID()}),
              ids);
    EXPECT_EQ((std::vector<int>{-1, 1, 4}), depths);
    // "c" is laid out right after "b" asked for the keyboard and still has false, so one script's
    // wish does not carry over to the next.
    EXPECT_EQ((std::vector<bool>{true, false, false}), keyboard);
}

TEST_F(GUIManagerTest, ScriptsWithoutLayoutSeeTheEventFirstAndNeverStopIt)
{
    // "plain" has the highest instance ID but still comes first.
    std::vector<GUIProbe*> probes = MakeProbes({"x", "plain"});
    GUIProbe* plain = probes[1];
    plain->SetUseGUILayout(false);
    plain->usedTypes = {0, 7, 8};
    // A leftover depth of 7 must not reach the plain script, which is called before any layout
    // pass could have put it back to 1.
    GUIManager::SetCurrentDepth(7);
    GUIManager::SetMouseUsed(true);
    Send(0);
    EXPECT_EQ((Log{"plain:0:000", "x:8:111", "x:0:111"}), m_Log);
    EXPECT_EQ(1, plain->depthsSeen[0]);
    EXPECT_FALSE(GUIManager::GetMouseUsed()) << "the plain script's use does not count";

    m_Log.clear();
    GetGUIManager().Repaint();
    EXPECT_EQ((Log{"plain:7:000", "x:8:111", "x:7:111"}), m_Log);

    // With no layout script the mouse flag is left as it was.
    probes[0]->SetUseGUILayout(false);
    m_Log.clear();
    GUIManager::SetMouseUsed(true);
    Send(1);
    EXPECT_EQ((Log{"x:1:000", "plain:1:000"}), m_Log);
    // Differs from having no scripts at all, where the flag is cleared.
    EXPECT_TRUE(GUIManager::GetMouseUsed());
}

TEST_F(GUIManagerTest, TheFirstRepaintBeforeAnyInputIsAnAllZeroRepaint)
{
    // The copy was taken while the program's globals were being set up, before a test could queue
    // anything.
    EXPECT_TRUE(IsAllZero(gLastEventAtStart));

    std::vector<GUIProbe*> probes = MakeProbes({"a"});
    InputEvent seen;
    probes[0]->onGUI = [&seen](InputEvent& event)
    {
        if (event.type == 7)
            seen = event;
    };
    GetGUIManager().Repaint();
    ASSERT_EQ(7, seen.type);
    // The type is the one field a repaint sets; once it is put back to 0 the rest must be zero.
    seen.type = 0;
    EXPECT_TRUE(IsAllZero(seen));
}

TEST_F(GUIManagerTest, TheRepaintCarriesTheLastInput)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a"});
    InputEvent seen;
    probes[0]->onGUI = [&seen](InputEvent& event)
    {
        if (event.type == 7)
            seen = event;
    };
    // The repaint is sent as a copy of this remembered event with its type changed to 7, so
    // position, modifiers and text must all come through.
    InputEvent down = MakeEvent(0, 5.0F, 6.0F);
    down.modifiers = 2;
    down.SetText("x");
    GetGUIManager().QueueEvent(down);
    GetGUIManager().Repaint();
    EXPECT_EQ(7, seen.type);
    EXPECT_EQ(Vector2f(5.0F, 6.0F), seen.mousePosition);
    EXPECT_EQ(2, seen.modifiers);
    EXPECT_STREQ("x", seen.text);
    EXPECT_EQ(0, GUIManager::GetLastEvent().type) << "the remembered event stays as it was";
    EXPECT_EQ(1u, GetGUIManager().GetEventQueue().size()) << "a repaint sends nothing queued";
}

// --- Keyboard focus

TEST_F(GUIManagerTest, KeyboardFocusMovesToTheFrontWhenItsScriptNoLongerTakesPart)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b", "c"});
    // Depth 0 against 1 for the others makes "b" the front-most script, although "a" has the lower
    // ID.
    probes[1]->depth = 0;

    // Nobody holds focus: the front-most script gets it.
    Send(2);
    EXPECT_EQ(probes[1]->GetInstanceID(), GUIManager::GetKeyboardScriptInstanceID());

    // A script still taking part keeps it.
    GUIManager::SetKeyboardScriptInstanceID(probes[2]->GetInstanceID());
    Send(2);
    EXPECT_EQ(probes[2]->GetInstanceID(), GUIManager::GetKeyboardScriptInstanceID());

    // One that gave up automatic layout loses it.
    probes[2]->SetUseGUILayout(false);
    Send(2);
    EXPECT_EQ(probes[1]->GetInstanceID(), GUIManager::GetKeyboardScriptInstanceID());

    // So does a destroyed one, and an ID that names no script at all.
    GUIManager::SetKeyboardScriptInstanceID(probes[0]->GetInstanceID());
    DestroyObject(probes[0]);
    Send(2);
    EXPECT_EQ(probes[1]->GetInstanceID(), GUIManager::GetKeyboardScriptInstanceID());
    // An ID with no script behind it. Repaint is used here to show that it settles the focus just
    // as an input event does.
    GUIManager::SetKeyboardScriptInstanceID(123456);
    GetGUIManager().Repaint();
    EXPECT_EQ(probes[1]->GetInstanceID(), GUIManager::GetKeyboardScriptInstanceID());
}

TEST_F(GUIManagerTest, KeyboardDirectionMovesFocusBetweenScriptsWithWrapAround)
{
    // Three scripts in this order; the mover sets the direction during the
    // input event and uses it, which ends the walk right after it.
    struct Case
    {
        // The search starts at the mover and not at the focus holder, which is "b" in each case.
        // In the first case "c" moves forward and wraps to "a"; counted from "b" the result would
        // have been "c".
        int direction;
        int mover;
        std::vector<bool> keyboard;
        int expectedFocus;
    } cases[] = {
        {1, 2, {true, false, true}, 0},  // forward past the end
        {1, 0, {true, false, true}, 2},  // forward, skipping a script without keyboard control
        {2, 0, {true, true, true}, 2},   // backward past the front (any value but 0 and 1)
        {-1, 2, {true, false, true}, 0}, // backward, skipping
        {1, 0, {true, false, false}, 0}, // no other script wants it: back at the start
        {0, 0, {true, true, true}, -1},  // no direction: focus stays where it was
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.direction << " from " << c.mover);
        ResetManager();
        m_Log.clear();
        std::vector<GUIProbe*> probes = MakeProbes({"a", "b", "c"});
        for (size_t i = 0; i < probes.size(); i++)
            probes[i]->wantsKeyboard = c.keyboard[i];
        const int direction = c.direction;
        // Using the event stops the walk, so the mover is still the current script when the
        // manager looks at the direction.
        probes[c.mover]->usedTypes = {4};
        probes[c.mover]->onGUI = [direction](InputEvent& event)
        {
            if (event.type == 4)
                GUIManager::SetKeyboardDirection(direction);
        };
        GUIManager::SetKeyboardScriptInstanceID(probes[1]->GetInstanceID());
        Send(4);
        const int expected =
            c.expectedFocus < 0 ? probes[1]->GetInstanceID() : probes[c.expectedFocus]->GetInstanceID();
        EXPECT_EQ(expected, GUIManager::GetKeyboardScriptInstanceID());
        EXPECT_EQ(c.direction, GUIManager::GetKeyboardDirection()) << "the managed GUI resets the direction";
        // The manager leaves the direction as it was set, so the test clears it before the next
        // case.
        GUIManager::SetKeyboardDirection(0);
        for (GUIProbe* probe : probes)
        {
            GetGUIManager().RemoveGUIScript(*probe);
            DestroyObject(probe);
        }
    }
}

TEST_F(GUIManagerTest, TheCurrentScriptHasFocusWhileItHoldsIt)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b", "c"});
    GUIManager::SetKeyboardScriptInstanceID(probes[1]->GetInstanceID());
    Send(4);
    // The layout pass leaves the current script alone; before the first
    // sorted call there is none.
    EXPECT_EQ((std::vector<bool>{false, false}), probes[0]->focusSeen);
    // Two calls per script: layout, then input. "b" holds the focus all along, but sees it in the
    // input call, where it is the current script.
    EXPECT_EQ((std::vector<bool>{false, true}), probes[1]->focusSeen);
    EXPECT_EQ((std::vector<bool>{false, false}), probes[2]->focusSeen);

    // Nobody used the event, so the walk ended at "c", which is still the current script after the
    // dispatch. Giving it the focus therefore makes the query true.
    GUIManager::SetKeyboardScriptInstanceID(probes[2]->GetInstanceID());
    EXPECT_TRUE(GUIManager::CurrentScriptHasKeyboardFocus());
    DestroyObject(probes[2]);
    EXPECT_FALSE(GUIManager::CurrentScriptHasKeyboardFocus()) << "a destroyed current script counts as none";
}

// --- Scripts that come and go

TEST_F(GUIManagerTest, ScriptsAddedOrRemovedDuringDispatchTakePartFromTheNextEvent)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b", "c"});
    GetGUIManager().RemoveGUIScript(*probes[1]);
    GUIProbe* added = probes[1];
    GUIProbe* removed = probes[2];
    probes[0]->onGUI = [added, removed](InputEvent& event)
    {
        if (event.type == 0)
        {
            // Both changes wait in the script set's queue. "c" still receives this event, and "b"
            // gets its first calls with the next one.
            GetGUIManager().AddGUIScript(*added);
            GetGUIManager().RemoveGUIScript(*removed);
        }
    };
    Send(0);
    EXPECT_EQ((Log{"a:0:111", "c:0:110"}), Calls(0));
    m_Log.clear();
    Send(1);
    EXPECT_EQ((Log{"a:8:110", "b:8:111"}), Calls(8));
    EXPECT_EQ((Log{"a:1:111", "b:1:110"}), Calls(1));
}

TEST_F(GUIManagerTest, DestroyedScriptsAreSkipped)
{
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b", "c", "d"});
    // Gone before the event, never taken out of the set.
    DestroyObject(probes[3]);
    // Gone during the input walk: the next live script takes over the
    // windows' end.
    probes[0]->depth = 0;
    GUIProbe* victim = probes[1];
    probes[0]->onGUI = [victim](InputEvent& event)
    {
        if (event.type == 0)
            DestroyObject(victim);
    };
    Send(0);
    // "d" is dead but was never removed, so the end of the windows in the layout pass has to fall
    // to "c", the last live script.
    EXPECT_EQ((Log{"a:8:110", "b:8:110", "c:8:111"}), Calls(8));
    // "b", at depth 1 and with a lower ID than "c", would have ended the windows; as it is gone by
    // then, "c" carries the flag.
    EXPECT_EQ((Log{"a:0:110", "c:0:111"}), Calls(0));

    m_Log.clear();
    GetGUIManager().Repaint();
    EXPECT_EQ((Log{"a:8:110", "c:8:111"}), Calls(8));
    EXPECT_EQ((Log{"c:7:111", "a:7:110"}), Calls(7));
    EXPECT_EQ(2u, GetGUIManager().GetSortedScripts().size());

    // A script destroyed during the layout pass takes no part in the rest.
    m_Log.clear();
    GUIProbe* layoutVictim = probes[2];
    probes[0]->onGUI = [layoutVictim](InputEvent& event)
    {
        if (event.type == 8)
            DestroyObject(layoutVictim);
    };
    Send(0);
    // "c" was still alive when "a" was called, so "a" did not count as the last script and got
    // 110. In the input call below it is alone and gets 111.
    EXPECT_EQ((Log{"a:8:110"}), Calls(8));
    EXPECT_EQ((Log{"a:0:111"}), Calls(0));
    EXPECT_EQ(1u, GetGUIManager().GetSortedScripts().size());

    // One that destroys itself in its own layout call leaves no sorted entry
    // behind to take keyboard focus.
    m_Log.clear();
    // The old hook would destroy the same probe again at the next layout event.
    probes[0]->onGUI = nullptr;
    GUIProbe* self = new GUIProbe("self", m_Log);
    m_Probes.push_back(self);
    // The lowest depth makes it the front-most script, so a sorted entry left behind would be the
    // first choice for the focus. Made last, it also has the lowest ID and is laid out first.
    self->depth = -5;
    self->onGUI = [self](InputEvent& event)
    {
        if (event.type == 8)
            DestroyObject(self);
    };
    GetGUIManager().AddGUIScript(*self);
    // Clears the holder, so that the manager has to choose a new one.
    GUIManager::SetKeyboardScriptInstanceID(0);
    Send(0);
    EXPECT_EQ((Log{"self:8:110", "a:8:111"}), Calls(8));
    ASSERT_EQ(1u, GetGUIManager().GetSortedScripts().size());
    EXPECT_EQ(probes[0]->GetInstanceID(), GUIManager::GetKeyboardScriptInstanceID());
    EXPECT_EQ((Log{"a:0:111"}), Calls(0));
}

TEST_F(GUIManagerTest, WithoutTheManagedWindowsPassTheWindowsUseNothing)
{
    // Set beforehand, so that the check below shows the call clears it even when no managed code
    // runs.
    GUIManager::SetDidGUIWindowsEatLastEvent(true);
    InputEvent event = MakeEvent(0);
    EXPECT_FALSE(GetGUIManager().BeginWindows(event, 0));
    EXPECT_FALSE(GUIManager::GetDidGUIWindowsEatLastEvent());
    EXPECT_EQ(0, event.type);
}

// --- Hooks

namespace
{
// Free functions have no state of their own, so they reach the running test's log through this
// pointer. It must be set before a fake is called and points to a local of the test.
Log* gHookLog = nullptr;

void FakeAddCameraRenderable(MonoBehaviour&, int queue)
{
    gHookLog->push_back("camera " + std::to_string(queue));
}

void FakeBehaviourDestroyed(MonoBehaviour&)
{
    gHookLog->push_back("destroyed");
}

void FakeQueue(InputEvent&)
{
    gHookLog->push_back("queued");
}
} // namespace

TEST_F(GUIManagerTest, HooksJoinTheScriptsAndInputAndLeaveTheServicesAsTheyWere)
{
    Log hookLog;
    gHookLog = &hookLog;
    struct Pipeline : ScriptRenderRegistration
    {
        void AddCameraRenderable(MonoBehaviour& behaviour, int queue) override
        {
            FakeAddCameraRenderable(behaviour, queue);
        }
        void BehaviourDestroyed(MonoBehaviour& behaviour) override { FakeBehaviourDestroyed(behaviour); }
    } pipeline;
    ScopedService<ScriptRenderRegistration> pipelineService(&pipeline);
    struct OtherQueue : GUIEventQueue
    {
        void QueueEvent(InputEvent& event) override { FakeQueue(event); }
    } otherQueue;
    ScopedService<GUIEventQueue> queueService(&otherQueue);
    // Takes out whatever is installed and keeps it, so the checks start from an empty service; it
    // is put back at the end of the test.
    ScriptGUIRegistration* before = InstallService<ScriptGUIRegistration>(nullptr);

    InstallGUIManagerHooks();
    ASSERT_TRUE(IsServiceInstalled<ScriptGUIRegistration>());
    ScriptGUIRegistration* installed = &GetService<ScriptGUIRegistration>();
    EXPECT_EQ(&pipeline, &GetService<ScriptRenderRegistration>()) << "the pipeline's service stays";
    // Installing twice must change nothing. If the second call remembered the manager's own queue
    // service as the earlier one, the uninstall below could not bring back otherQueue.
    InstallGUIManagerHooks();
    EXPECT_EQ(installed, &GetService<ScriptGUIRegistration>());

    // Scripts join and leave through the service.
    std::vector<GUIProbe*> probes = MakeProbes({"a", "b"}, false);
    installed->AddGUIScript(*probes[0]);
    installed->AddGUIScript(*probes[1]);
    // "b" is added and removed before any dispatch, so the two queued changes must cancel out and
    // just "a" is called.
    installed->RemoveGUIScript(*probes[1]);
    GetService<ScriptRenderRegistration>().AddCameraRenderable(*probes[0], 2000);
    Send(3);
    EXPECT_EQ((Log{"a:3:111"}), Calls(3));
    // A destroyed script runs the pipeline's entry, then leaves the GUI at
    // once, with its queued changes, before any dispatch.
    const PPtr<MonoBehaviour> first(probes[0]);
    // "a" is already in the set; adding it again leaves a queued change as well, so destroying it
    // has to clear both places.
    installed->AddGUIScript(*probes[0]);
    ASSERT_TRUE(GetGUIManager().GetGUIScripts().is_known(first));
    DestroyObject(probes[0]);
    EXPECT_EQ((Log{"camera 2000", "destroyed"}), hookLog);
    EXPECT_TRUE(GetGUIManager().GetGUIScripts().empty());
    EXPECT_FALSE(GetGUIManager().GetGUIScripts().is_known(first));
    InputEvent move = MakeEvent(2);
    // A dispatch applies queued changes, so an entry left in the queue would bring the destroyed
    // script back here.
    GetGUIManager().DoGUIEvent(move, true);
    EXPECT_TRUE(GetGUIManager().GetGUIScripts().empty());

    // The input side's simulated events land in the queue.
    InputEvent simulated = MakeEvent(1, 7.0F, 8.0F);
    ASSERT_TRUE(IsServiceInstalled<GUIEventQueue>());
    GetService<GUIEventQueue>().QueueEvent(simulated);
    ASSERT_EQ(1u, GetGUIManager().GetEventQueue().size());
    EXPECT_EQ(Vector2f(7.0F, 8.0F), GetGUIManager().GetEventQueue().front().mousePosition);

    // A managed event holds the record right after the two header words.
    alignas(8) unsigned char managed[2 * sizeof(void*) + sizeof(InputEvent)] = {};
    MonoObject* managedEvent = reinterpret_cast<MonoObject*>(managed);
    InputEvent source = MakeEvent(4, 1.0F, 2.0F);
    source.keycode = 13;
    source.SetText("abc");
    installed->CopyInputEventToManaged(managedEvent, source);
    InputEvent* record = reinterpret_cast<InputEvent*>(managed + 2 * sizeof(void*));
    EXPECT_EQ(4, GetManagedInputEventType(managedEvent));
    EXPECT_EQ(Vector2f(1.0F, 2.0F), record->mousePosition);
    EXPECT_EQ(13, record->keycode);
    ASSERT_NE(nullptr, record->text);
    EXPECT_NE(source.text, record->text);
    EXPECT_STREQ("abc", record->text);
    // The record lies in raw bytes, so no destructor runs for it and the text copied into it has
    // to be freed by hand.
    std::free(record->text);

    UninstallGUIManagerHooks();
    EXPECT_FALSE(IsServiceInstalled<ScriptGUIRegistration>());
    EXPECT_EQ(&pipeline, &GetService<ScriptRenderRegistration>());
    // The queue service in place before the first install is back, while the render service was
    // never replaced.
    EXPECT_EQ(&otherQueue, &GetService<GUIEventQueue>());
    InstallService(before);
    // The log it points to ends with this test.
    gHookLog = nullptr;
}
