/*
 * Exercises the camera render manager through its public calls: the order and membership of the
 * camera list, the current camera, window rectangles, and the renderables called during culling
 * and rendering. Observers log each callback, and their hooks change the manager from inside its
 * own loop or walk, so tests can compare what happened during the pass with the state left after
 * it. The manager is reached through GetRenderManager() and outlives each test, so fixtures and
 * tests begin from empty lists and take out what they registered.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptRenderables.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourRegistrationHooks.h"
#include "Runtime/Utilities/Service.h"
#include "Tests/Camera/CameraTestEnvironment.h"
#include "Tests/GfxDevice/RecordedDeviceTest.h"

namespace
{
// Culling a camera calls PreCull of every camera renderable: this one notes
// which camera was current then, that is, which cameras were culled in what
// order, and may act from inside the loop.
class CullObserver : public Renderable
{
public:
    void RenderRenderable(int queue, Shader*, const std::string&) override {}
    void PreCull() override
    {
        Camera* camera = GetRenderManager().GetCurrentCamera();
        culled.push_back(camera);
        // The camera is recorded before the hook runs, so it counts as culled even if the hook
        // disables or destroys something.
        if (onPreCull)
            onPreCull(camera);
    }

    // Serves for comparing identity only: a hook may have destroyed a camera listed here, so the
    // pointers must not be dereferenced afterwards.
    std::vector<Camera*> culled;
    std::function<void(Camera*)> onPreCull;
};

class RenderManagerTest : public RecordedDeviceTest
{
protected:
    void SetUp() override
    {
        RecordedDeviceTest::SetUp();
        // Tests compare the whole camera list, so a camera left over from elsewhere would break
        // every expected order.
        ASSERT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
        GetRenderManager().AddCameraRenderable(&observer, 2000);
    }

    void TearDown() override
    {
        // The manager refers to the observer by address and the observer dies with the fixture, so
        // it has to be unregistered first.
        GetRenderManager().RemoveCameraRenderable(&observer);
        for (Torvu::GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        GetRenderManager().SetCurrentCamera(nullptr);
        RecordedDeviceTest::TearDown();
    }

    // The camera joins the onscreen list on creation, without a call to AddCamera, and SetDepth
    // then moves it to its place. Among equal depths the order of the MakeCamera calls therefore
    // matters.
    Camera& MakeCamera(const char* name, float depth)
    {
        Torvu::GameObject& go = MakeGameObject(name, "Camera");
        m_GameObjects.push_back(&go);
        Camera& camera = *go.QueryComponent<Camera>();
        camera.SetDepth(depth);
        return camera;
    }

    // Copies the list into plain pointers. A copy taken inside the loop keeps showing the order of
    // that moment, even after the manager re-sorts.
    static std::vector<Camera*> Listed(const RenderManager::CameraContainer& cameras)
    {
        std::vector<Camera*> result;
        for (const PPtr<Camera>& camera : cameras)
            result.push_back(camera);
        return result;
    }
    static std::vector<Camera*> Onscreen() { return Listed(GetRenderManager().GetOnscreenCameras()); }

    // Renders one frame and gives the cameras culled in it.
    std::vector<Camera*> RenderFrame()
    {
        // Without this, the result would also hold the cameras of earlier frames.
        observer.culled.clear();
        GetRenderManager().RenderCameras();
        return observer.culled;
    }

    CullObserver observer;

private:
    // Holds only objects made by MakeCamera. A test that destroys its object midway calls
    // MakeGameObject directly, so that TearDown does not destroy it again.
    std::vector<Torvu::GameObject*> m_GameObjects;
};

typedef std::vector<Camera*> Cameras;
} // namespace

TEST_F(RenderManagerTest, CamerasRenderByDepthAndEqualDepthsInOrderOfAdding)
{
    Camera& first = MakeCamera("First", 1);
    Camera& back = MakeCamera("Back", -1);
    Camera& second = MakeCamera("Second", 1);
    // Depth -1 goes ahead of both cameras at depth 1 although it was added between them; those two
    // keep their order of adding.
    EXPECT_EQ(Onscreen(), (Cameras{&back, &first, &second}));
    EXPECT_EQ(RenderFrame(), (Cameras{&back, &first, &second}));
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &second);
    EXPECT_FALSE(GetRenderManager().IsInsideRenderLoop());
}

TEST_F(RenderManagerTest, DepthChangedDuringRenderingResortsAfterTheFrame)
{
    Camera& a = MakeCamera("A", 0);
    Camera& b = MakeCamera("B", 1);
    Camera& c = MakeCamera("C", 2);
    std::vector<Cameras> listsSeen;
    observer.onPreCull = [&](Camera* current)
    {
        listsSeen.push_back(Onscreen());
        // The depth check limits the change to the first frame: in the second one a is culled
        // again, already at depth 5.
        if (current == &a && a.GetDepth() != 5)
            a.SetDepth(5);
    };
    EXPECT_EQ(RenderFrame(), (Cameras{&a, &b, &c}));
    // Checked before the second frame, whose culls append snapshots in the new order b, c, a.
    for (const Cameras& seen : listsSeen)
        EXPECT_EQ(seen, (Cameras{&a, &b, &c}));
    EXPECT_EQ(Onscreen(), (Cameras{&b, &c, &a}));
    EXPECT_EQ(RenderFrame(), (Cameras{&b, &c, &a}));
}

TEST_F(RenderManagerTest, CameraQueuedSeveralTimesDuringTheLoopIsHandledOnce)
{
    Camera& front = MakeCamera("Front", -1);
    Camera& x = MakeCamera("X", 0);
    Camera& y = MakeCamera("Y", 0);
    RenderManager& manager = GetRenderManager();
    observer.onPreCull = [&](Camera* current)
    {
        if (current != &front)
            return;
        // Each addition re-inserts after the cameras of equal depth: handled
        // once each, in the order first queued, y ends before x; handled for
        // every entry, x would end before y.
        manager.AddCamera(&y);
        // Starting from x, y: re-inserting y leaves x, y, then re-inserting x gives y, x. A
        // further turn for the second y entry would give x, y again.
        manager.AddCamera(&x);
        manager.AddCamera(&y);
        // Removed twice and then added twice, front must end up listed exactly once; its depth of
        // -1 keeps it first.
        manager.RemoveCamera(&front);
        manager.RemoveCamera(&front);
        manager.AddCamera(&front);
        manager.AddCamera(&front);
    };
    EXPECT_EQ(RenderFrame(), (Cameras{&front, &x, &y}));
    EXPECT_EQ(Onscreen(), (Cameras{&front, &y, &x}));
    observer.onPreCull = nullptr;
    // Runs the delayed step once more by hand. An entry for y left in the queue would move it
    // behind x and change the order.
    manager.AddRemoveCamerasDelayed();
    EXPECT_EQ(Onscreen(), (Cameras{&front, &y, &x})) << "the queues were emptied";
}

TEST_F(RenderManagerTest, CameraEnabledDuringTheLoopFirstRendersInTheNextFrame)
{
    Camera& a = MakeCamera("A", 0);
    Camera& late = MakeCamera("Late", 1);
    // Outside the loop, disabling takes the camera off the list at once.
    late.SetEnabled(false);
    EXPECT_EQ(Onscreen(), (Cameras{&a}));
    observer.onPreCull = [&](Camera* current)
    {
        if (current == &a)
            late.SetEnabled(true);
    };
    EXPECT_EQ(RenderFrame(), (Cameras{&a}));
    // The camera is listed once the frame is over, although that frame did not cull it.
    EXPECT_EQ(Onscreen(), (Cameras{&a, &late}));
    observer.onPreCull = nullptr;
    EXPECT_EQ(RenderFrame(), (Cameras{&a, &late}));
}

TEST_F(RenderManagerTest, DisabledListedCameraBecomesCurrentButIsNotCulled)
{
    Camera& a = MakeCamera("A", 0);
    Camera& disabled = MakeCamera("Disabled", 5);
    disabled.SetEnabled(false);
    // Disabling took the camera off the list; adding it by hand gives a listed camera that is not
    // enabled.
    GetRenderManager().AddCamera(&disabled);
    ASSERT_EQ(Onscreen(), (Cameras{&a, &disabled}));
    EXPECT_EQ(RenderFrame(), (Cameras{&a}));
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), &disabled);
    GetRenderManager().RemoveCamera(&disabled);
}

TEST_F(RenderManagerTest, RemovingTheCurrentCameraMakesTheFirstCurrent)
{
    RenderManager& manager = GetRenderManager();
    Camera& a = MakeCamera("A", 0);
    Camera& b = MakeCamera("B", 1);
    Camera& c = MakeCamera("C", 2);
    manager.SetCurrentCamera(&c);
    // The replacement is a, the first in the list, and not b, the neighbour of the camera that
    // left.
    c.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &a);
    manager.SetCurrentCamera(&b);
    c.SetEnabled(true);
    a.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &b) << "not current: nothing changes";
    b.SetEnabled(false);
    // With a already gone, c is the first camera left; once c leaves too, there is none and the
    // current camera becomes null.
    EXPECT_EQ(manager.GetCurrentCamera(), &c);
    c.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, CurrentCameraDestroyedDuringTheLoopIsNoLongerCurrent)
{
    RenderManager& manager = GetRenderManager();
    Torvu::GameObject& doomedObject = MakeGameObject("Doomed", "Camera");
    Camera* doomed = doomedObject.QueryComponent<Camera>();
    Camera& last = MakeCamera("Last", 1);
    // Starts as a non-null value, so the null expected below can only come from the hook having
    // run.
    Camera* currentAfterDestruction = &last;
    observer.onPreCull = [&](Camera* current)
    {
        if (current != &last)
            return;
        // Leaving while current makes the first listed camera current: the
        // one about to be destroyed, still listed until the loop ends.
        last.SetEnabled(false);
        EXPECT_EQ(manager.GetCurrentCamera(), doomed);
        DestroyGameObject(doomedObject);
        // Read inside the hook, because the end of the loop could change the current camera and
        // hide what destruction alone did.
        currentAfterDestruction = manager.GetCurrentCamera();
    };
    EXPECT_EQ(RenderFrame(), (Cameras{doomed, &last}));
    EXPECT_EQ(currentAfterDestruction, nullptr);
    EXPECT_TRUE(Onscreen().empty());
    EXPECT_EQ(manager.GetCurrentCamera(), nullptr);
}

TEST_F(RenderManagerTest, CameraDestroyedEarlierInTheLoopIsSkipped)
{
    Camera& first = MakeCamera("First", 0);
    Torvu::GameObject& doomedObject = MakeGameObject("Doomed", "Camera");
    doomedObject.QueryComponent<Camera>()->SetDepth(1);
    observer.onPreCull = [&](Camera* current)
    {
        if (current == &first)
            DestroyGameObject(doomedObject);
    };
    // Doomed was still ahead in the loop when it was destroyed, so it is never culled, and its
    // entry is gone from the list after the frame.
    EXPECT_EQ(RenderFrame(), (Cameras{&first}));
    EXPECT_EQ(Onscreen(), (Cameras{&first}));
    EXPECT_EQ(GetRenderManager().GetCurrentCamera(), nullptr) << "the loop passed the emptied entry last";
}

TEST_F(RenderManagerTest, WindowRectWithoutDeviceRectSetsBothAndTellsTheCameras)
{
    RenderManager& manager = GetRenderManager();
    // The rectangle belongs to the manager, which outlives the test, so it is put back at the end.
    const Rectf saved = manager.GetWindowRect();
    Camera& camera = MakeCamera("A", 0);
    RenderManagerSetWindowRectFromDevice(10, 20, 200, 100);
    EXPECT_EQ(manager.GetWindowRect(), Rectf(10, 20, 200, 100));
    EXPECT_EQ(manager.GetDeviceRect(), Rectf(10, 20, 200, 100));
    EXPECT_EQ(manager.GetZeroBaseWindowRect(), Rectf(0, 0, 200, 100));
    // 200 / 100 gives 2.0: the existing camera follows the new window size without being told by
    // the test.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0F);

    RenderManagerSetWindowRect(Rectf(0, 0, 480, 320), Rectf(0, 0, 320, 480));
    EXPECT_EQ(manager.GetWindowRect(), Rectf(0, 0, 480, 320));
    EXPECT_EQ(manager.GetDeviceRect(), Rectf(0, 0, 320, 480));
    // The aspect comes from the window rectangle, 480 / 320 = 1.5; the device rectangle would give
    // 320 / 480, about 0.67.
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.5F);
    manager.SetWindowRect(saved);
}

// --- Camera renderables

namespace
{
// Logs the bare name for a cull and name@queue for a render, such as "a" and "a@2000". Several
// instances share one log, which shows the order of calls across them.
class RecordingRenderable : public Renderable
{
public:
    RecordingRenderable(const char* name, std::vector<std::string>& log)
        : m_Name(name)
        , m_Log(log)
    {
    }
    void RenderRenderable(int queue, Shader*, const std::string&) override
    {
        m_Log.push_back(m_Name + "@" + std::to_string(queue));
    }
    void PreCull() override
    {
        m_Log.push_back(m_Name);
        if (onPreCull)
            onPreCull();
    }

    std::function<void()> onPreCull;

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

typedef std::vector<std::string> Log;
} // namespace

class CameraRenderables : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(GetRenderManager().GetRenderables().empty()); }
    void TearDown() override
    {
        // Removes all three whatever the test registered, including those it has already taken out
        // itself.
        for (RecordingRenderable* r : {&a, &b, &c})
            GetRenderManager().RemoveCameraRenderable(r);
        ASSERT_TRUE(GetRenderManager().GetRenderables().empty());
    }

    // Declared before the renderables, which hold a reference to it, so it is built before them
    // and destroyed after them.
    Log log;
    RecordingRenderable a{"a", log}, b{"b", log}, c{"c", log};
};

TEST_F(CameraRenderables, EqualQueuesKeepInsertionOrderAndRemovalTakesEveryEntry)
{
    RenderManager& manager = GetRenderManager();
    manager.AddCameraRenderable(&a, 3000);
    manager.AddCameraRenderable(&b, 2000);
    manager.AddCameraRenderable(&c, 2000);
    manager.AddCameraRenderable(&a, 2000);
    manager.PreCullRenderables();
    // Culling calls a renderable once per entry: b, c, a at queue 2000 in order of adding, then a
    // again for its entry at 3000.
    EXPECT_EQ(log, (Log{"b", "c", "a", "a"}));
    log.clear();
    manager.RenderRenderables(2000, 3000, nullptr, std::string());
    // The upper bound is exclusive: the entry of a at 3000 is not rendered.
    EXPECT_EQ(log, (Log{"b@2000", "c@2000", "a@2000"}));

    manager.RemoveCameraRenderable(&a);
    log.clear();
    // The range covers both queues a was added at, so a surviving entry of either would show up in
    // the log.
    manager.RenderRenderables(0, 5000, nullptr, std::string());
    EXPECT_EQ(log, (Log{"b@2000", "c@2000"}));
}

TEST_F(CameraRenderables, RenderablesRemovedDuringAWalkAreNotCalled)
{
    RenderManager& manager = GetRenderManager();
    manager.AddCameraRenderable(&a, 1000);
    manager.AddCameraRenderable(&b, 2000);
    manager.AddCameraRenderable(&c, 3000);
    manager.AddCameraRenderable(&a, 4000);
    // a takes itself and c out on its first call; b adds c back behind it.
    a.onPreCull = [&]
    {
        manager.RemoveCameraRenderable(&c);
        manager.RemoveCameraRenderable(&a);
        a.onPreCull = nullptr;
    };
    // Queue 2500 lies ahead of b at 2000, so the running walk still reaches c there. The single
    // "c" in the log is this new entry, not the removed one at 3000.
    b.onPreCull = [&] { manager.AddCameraRenderable(&c, 2500); };
    manager.PreCullRenderables();
    EXPECT_EQ(log, (Log{"a", "b", "c"}));
    ASSERT_EQ(manager.GetRenderables().size(), 2u) << "emptied entries are dropped after the walk";
    EXPECT_EQ(manager.GetRenderables().begin()->second, &b);
    EXPECT_EQ(manager.GetRenderables().rbegin()->second, &c);
}

// --- Script behaviours as renderables

namespace
{
// Logs without a name, since each test uses a single behaviour. It is created with new and ended
// with DestroyObject, and the log must outlive it.
class ProbeBehaviour : public MonoBehaviour
{
public:
    explicit ProbeBehaviour(Log& log)
        : MonoBehaviour(kCreateObjectDefault)
        , m_Log(log)
    {
    }
    void RenderRenderable(int queue, Shader*, const std::string&) override
    {
        m_Log.push_back("render@" + std::to_string(queue));
    }
    void PreCull() override
    {
        m_Log.push_back("precull");
        if (onPreCull)
            onPreCull();
    }

    std::function<void()> onPreCull;

private:
    Log& m_Log;
};

// The camera module's service, as far as camera renderables go.
struct ScriptRenderableService : ScriptRenderRegistration
{
    void AddCameraRenderable(MonoBehaviour& behaviour, int queue) override
    {
        AddScriptCameraRenderable(behaviour, queue);
    }
    void RemoveCameraRenderable(MonoBehaviour& behaviour) override { RemoveScriptCameraRenderable(behaviour); }
    // Lets a behaviour that is destroyed while registered drop its adapter, with no removal call
    // from the script.
    void BehaviourDestroyed(MonoBehaviour& behaviour) override { ScriptCameraRenderableDestroyed(behaviour); }
} gScriptRenderables;
} // namespace

TEST(ScriptRenderables, OneAdapterAtTwoQueuesRemovedTogether)
{
    RenderManager& manager = GetRenderManager();
    Log log;
    ProbeBehaviour* behaviour = new ProbeBehaviour(log);
    AddScriptCameraRenderable(*behaviour, 1000);
    AddScriptCameraRenderable(*behaviour, 3000);
    // The count is of adapters, one per behaviour, not of queue entries.
    EXPECT_EQ(GetScriptCameraRenderableCount(), 1);
    ASSERT_EQ(manager.GetRenderables().size(), 2u);
    // Both entries hold the same pointer, which is why one removal can clear them together.
    EXPECT_EQ(manager.GetRenderables().begin()->second, manager.GetRenderables().rbegin()->second);

    manager.PreCullRenderables();
    manager.RenderRenderables(0, 5000, nullptr, std::string());
    EXPECT_EQ(log, (Log{"precull", "precull", "render@1000", "render@3000"}));

    RemoveScriptCameraRenderable(*behaviour);
    EXPECT_TRUE(manager.GetRenderables().empty());
    EXPECT_EQ(GetScriptCameraRenderableCount(), 0);
    RemoveScriptCameraRenderable(*behaviour); // nothing left: no effect
    DestroyObject(behaviour);
}

TEST(ScriptRenderables, ScriptRemovingItselfFromPreCullIsNotCalledAgain)
{
    RenderManager& manager = GetRenderManager();
    Log log;
    ProbeBehaviour* behaviour = new ProbeBehaviour(log);
    AddScriptCameraRenderable(*behaviour, 1000);
    // The second entry is what makes the test tell: if the walk still called it after the removal,
    // the log would hold two "precull" lines.
    AddScriptCameraRenderable(*behaviour, 3000);
    // Its adapter is freed while the walk is still inside it.
    behaviour->onPreCull = [&] { RemoveScriptCameraRenderable(*behaviour); };
    manager.PreCullRenderables();
    EXPECT_EQ(log, (Log{"precull"}));
    EXPECT_TRUE(manager.GetRenderables().empty());
    DestroyObject(behaviour);
}

TEST(ScriptRenderables, DestroyedBehaviourLeavesTheRenderables)
{
    // Has to be in place before DestroyObject below, so that the destruction can reach the camera
    // renderables.
    ScopedService<ScriptRenderRegistration> hooks(&gScriptRenderables);
    Log log;
    ProbeBehaviour* behaviour = new ProbeBehaviour(log);
    AddScriptCameraRenderable(*behaviour, 2000);
    AddScriptCameraRenderable(*behaviour, 2500);
    // The test makes no removal call of its own, so the emptied list and the zero count result
    // from the destruction alone.
    DestroyObject(behaviour);
    EXPECT_TRUE(GetRenderManager().GetRenderables().empty());
    EXPECT_EQ(GetScriptCameraRenderableCount(), 0);
}
