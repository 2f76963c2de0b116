/*
 * Checks which scripts receive a message that is sent to one game object, upwards through its
 * parents, or down through its children, and in what order. The receiving scripts write a line to
 * BehaviourLog, and the tests compare the whole log with the expected lines, so a missing, extra
 * or misplaced call fails. A table drives the plain walks over a fixed tree, once with a native
 * method name and once with a managed string. The later tests change the scene from inside a
 * receiver, by adding a component, starting a coroutine or destroying the game object while the
 * walk is still running.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScriptingAPI.h"
#include "Runtime/Mono/MonoStrings.h"
#include "Tests/Mono/MessagingTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

namespace messaging_tests
{
namespace
{
typedef std::vector<std::string> Lines;

// The values index walkNames in the table test, so the order here and there must stay the same.
enum Walk
{
    kSend,
    kUpwards,
    kBroadcast
};

bool RunWalk(Walk walk, Torvu::GameObject& start, const char* text)
{
    MonoObject* argument = reinterpret_cast<MonoObject*>(MonoStringNew(text));
    switch (walk)
    {
    case kSend: return SendMonoMessage(start, "Walk", argument);
    case kUpwards: return SendMonoMessageUpwards(start, "Walk", argument);
    case kBroadcast: return BroadcastMonoMessage(start, "Walk", argument);
    }
    return false;
}

// Does the same as RunWalk through the overloads that take the method name as a managed string.
// Both must give the same result for each row of kWalkCases.
bool RunManagedWalk(Walk walk, Torvu::GameObject& start, const char* text)
{
    MonoObject* argument = reinterpret_cast<MonoObject*>(MonoStringNew(text));
    MonoString* name = MonoStringNew("Walk");
    switch (walk)
    {
    case kSend: return SendMonoMessage(start, name, argument, 1);
    case kUpwards: return SendMonoMessageUpwards(start, name, argument, 1);
    case kBroadcast: return BroadcastMonoMessage(start, name, argument, 1);
    }
    return false;
}

// Root (WalkReceiver)
//   A (WalkReceiver, SecondWalkReceiver)
//     A1, inactive (WalkReceiver)
//       A1a (WalkReceiver)
//   B (no script)
//     B1 (WalkReceiver)
class MessageWalkTest : public MessagingTest
{
protected:
    void SetUp() override
    {
        MessagingTest::SetUp();
        m_Root = &NewNode("Root");
        m_A = &NewNode("A", m_Root);
        m_A1 = &NewNode("A1", m_A);
        m_A1a = &NewNode("A1a", m_A1);
        m_B = &NewNode("B", m_Root);
        m_B1 = &NewNode("B1", m_B);
        AddScript(*m_Root, "WalkReceiver");
        AddScript(*m_A, "WalkReceiver");
        AddScript(*m_A, "SecondWalkReceiver");
        AddScript(*m_A1, "WalkReceiver");
        AddScript(*m_A1a, "WalkReceiver");
        AddScript(*m_B1, "WalkReceiver");
        // Only A1 is deactivated, not A1a below it. That lets the table tell a skipped game object
        // from a skipped branch: A1 receives nothing, yet walks go on through it to A1a.
        m_A1->Deactivate();
        // Drops whatever was logged while the tree was built, so the log holds only lines of the
        // walk under test.
        BehaviourLog().clear();
    }

    // Table rows name their start node because kWalkCases is built before a fixture has created
    // the nodes. An unknown name gives null, which the test asserts against before it uses the
    // node.
    Torvu::GameObject* Node(const std::string& name)
    {
        Torvu::GameObject* nodes[] = {m_Root, m_A, m_A1, m_A1a, m_B, m_B1};
        for (Torvu::GameObject* node : nodes)
        {
            if (name == node->GetName())
                return node;
        }
        return nullptr;
    }

    Torvu::GameObject* m_Root = nullptr;
    Torvu::GameObject* m_A = nullptr;
    Torvu::GameObject* m_A1 = nullptr;
    Torvu::GameObject* m_A1a = nullptr;
    Torvu::GameObject* m_B = nullptr;
    Torvu::GameObject* m_B1 = nullptr;
};

// `received` is the walk's return value, true when at least one script was called. `calls` is the
// complete log in call order; each line starts with "0:Setup" because no frame has been run.
struct WalkCase
{
    Walk walk;
    const char* start;
    bool received;
    Lines calls;
};

// Upwards from A1a, for example, calls A1a itself, skips the inactive A1, then calls both scripts
// of A in the order they were added, and ends at Root. Broadcast goes depth first: Root, A, A1a,
// and then B1 through B, which has no script.
const WalkCase kWalkCases[] = {
    {kSend, "A", true, {"0:Setup WalkReceiver A t", "0:Setup SecondWalkReceiver A t"}},
    {kSend, "Root", true, {"0:Setup WalkReceiver Root t"}},
    {kSend, "B", false, {}},
    // An inactive game object receives nothing.
    {kSend, "A1", false, {}},
    {kUpwards,
     "A1a",
     true,
     {"0:Setup WalkReceiver A1a t", "0:Setup WalkReceiver A t", "0:Setup SecondWalkReceiver A t",
      "0:Setup WalkReceiver Root t"}},
    {kUpwards, "B1", true, {"0:Setup WalkReceiver B1 t", "0:Setup WalkReceiver Root t"}},
    {kUpwards, "B", true, {"0:Setup WalkReceiver Root t"}},
    {kUpwards, "Root", true, {"0:Setup WalkReceiver Root t"}},
    {kBroadcast,
     "Root",
     true,
     {"0:Setup WalkReceiver Root t", "0:Setup WalkReceiver A t", "0:Setup SecondWalkReceiver A t",
      "0:Setup WalkReceiver A1a t", "0:Setup WalkReceiver B1 t"}},
    // The children of an inactive game object still receive it.
    {kBroadcast, "A1", true, {"0:Setup WalkReceiver A1a t"}},
    {kBroadcast, "B", true, {"0:Setup WalkReceiver B1 t"}},
    {kBroadcast, "B1", true, {"0:Setup WalkReceiver B1 t"}},
};
} // namespace

TEST_F(MessageWalkTest, WalksVisitTheActiveReceiversInOrder)
{
    const char* walkNames[] = {"send", "upwards", "broadcast"};
    // The first pass uses the native method name, the second the managed one, against the same
    // expectations.
    for (int managed = 0; managed < 2; managed++)
    {
        for (const WalkCase& c : kWalkCases)
        {
            SCOPED_TRACE(std::string(walkNames[c.walk]) + " from " + c.start + (managed ? " (managed name)" : ""));
            BehaviourLog().clear();
            Torvu::GameObject* start = Node(c.start);
            ASSERT_NE(nullptr, start);
            const bool received = managed ? RunManagedWalk(c.walk, *start, "t") : RunWalk(c.walk, *start, "t");
            EXPECT_EQ(c.received, received);
            EXPECT_EQ(c.calls, BehaviourLog());
        }
    }
}

// The three start nodes are ones from which "Walk" does reach scripts, so the false results come
// from the method name alone.
TEST_F(MessageWalkTest, UnknownMethodNameReachesNobody)
{
    MonoObject* argument = reinterpret_cast<MonoObject*>(MonoStringNew("t"));
    EXPECT_FALSE(SendMonoMessage(*m_A, "NoSuchMethod", argument));
    EXPECT_FALSE(SendMonoMessageUpwards(*m_A1a, "NoSuchMethod", argument));
    EXPECT_FALSE(BroadcastMonoMessage(*m_Root, "NoSuchMethod", argument));
    EXPECT_TRUE(BehaviourLog().empty());
}

TEST_F(MessageWalkTest, DisabledReceiversAreCalledToo)
{
    // Index 0 is the Transform that NewNode adds; the WalkReceiver follows it.
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(&m_B1->GetComponentAtIndex(1));
    behaviour->SetEnabled(false);
    ASSERT_FALSE(behaviour->GetEnabled());
    EXPECT_TRUE(RunWalk(kSend, *m_B1, "off"));
    EXPECT_EQ(Lines({"0:Setup WalkReceiver B1 off"}), BehaviourLog());
}

// The first send makes WalkAdder add a WalkReceiver to the game object being visited, and the walk
// must notice the longer component list and call the new script too.
TEST_F(MessagingTest, ComponentsAddedByAReceiverAreVisitedInTheSameSend)
{
    Torvu::GameObject& gameObject = NewNode("Adder");
    AddScript(gameObject, "WalkAdder");
    BehaviourLog().clear();

    EXPECT_TRUE(RunWalk(kSend, gameObject, "first"));
    EXPECT_EQ(Lines({"0:Setup WalkAdder Adder first", "0:Setup WalkReceiver Adder first"}), BehaviourLog());
    // Transform, WalkAdder and the added WalkReceiver.
    EXPECT_EQ(3, gameObject.GetComponentCount());

    BehaviourLog().clear();
    EXPECT_TRUE(RunWalk(kSend, gameObject, "second"));
    // One WalkReceiver line shows that the second send added no further receiver, since a new one
    // would have been called in this send as well.
    EXPECT_EQ(Lines({"0:Setup WalkAdder Adder second", "0:Setup WalkReceiver Adder second"}), BehaviourLog());
}

// The part of the coroutine up to its first yield runs inside the send, so step 1 is logged before
// any frame. Step 2 waits for the next frame.
TEST_F(MessagingTest, EnumeratorReceiverStartsACoroutine)
{
    Torvu::GameObject& gameObject = NewNode("Runner");
    MonoBehaviour* behaviour = AddScript(gameObject, "WalkCoroutine");
    BehaviourLog().clear();

    EXPECT_TRUE(RunWalk(kSend, gameObject, "go"));
    EXPECT_EQ(Lines({"0:Setup WalkCoroutine step 1 go"}), BehaviourLog());
    EXPECT_EQ(1u, behaviour->GetCoroutines().size());

    FrameDriver frames(*m_Time);
    frames.RunFrame();
    EXPECT_EQ(Lines({"0:Setup WalkCoroutine step 1 go", "1:AfterUpdate WalkCoroutine step 2 go"}), BehaviourLog());
}

TEST_F(MessagingTest, ReceiverWithoutParameterIsCalledWithAnArgumentGiven)
{
    Torvu::GameObject& gameObject = NewNode("Plain");
    AddScript(gameObject, "WalkWithoutArgument");
    BehaviourLog().clear();
    EXPECT_TRUE(RunWalk(kSend, gameObject, "ignored"));
    EXPECT_EQ(Lines({"0:Setup WalkWithoutArgument Plain"}), BehaviourLog());
}

// The walk must not go on through a game object or component list that its own receiver has just
// deleted. Scripts are added in the order destroyer, then receiver, so that the second one would
// be called if the walk continued on the dead child.
TEST_F(MessagingTest, ReceiverDestroyingItsGameObjectEndsTheSendSafely)
{
    Torvu::GameObject& parent = NewNode("Parent");
    AddScript(parent, "WalkReceiver");
    Torvu::GameObject& child = NewNode("Child", &parent);
    AddScript(child, "WalkDestroyer");
    AddScript(child, "WalkReceiver");
    // Kept as a number because the `child` reference dangles once the send has destroyed the
    // object; the ID can still be looked up and must then give null.
    const int childID = child.GetInstanceID();
    BehaviourLog().clear();

    // Upwards: the destroyed child's other receiver is not reached, the parent still is.
    EXPECT_TRUE(RunWalk(kUpwards, child, "u"));
    EXPECT_EQ(nullptr, Object::IDToPointer(childID));
    EXPECT_EQ(Lines({"0:Setup WalkDestroyer Child u", "0:Setup WalkReceiver Parent u"}), BehaviourLog());

    // Broadcast: a child destroyed by its own receiver ends only its branch.
    Torvu::GameObject& first = NewNode("First", &parent);
    AddScript(first, "WalkDestroyer");
    Torvu::GameObject& grandChild = NewNode("GrandChild", &first);
    AddScript(grandChild, "WalkReceiver");
    Torvu::GameObject& second = NewNode("Second", &parent);
    AddScript(second, "WalkReceiver");
    BehaviourLog().clear();
    EXPECT_TRUE(RunWalk(kBroadcast, parent, "b"));
    const Lines broadcast = BehaviourLog();
    // Has to stop the test here, as the next two checks index the first two lines.
    ASSERT_GE(broadcast.size(), 2u);
    EXPECT_EQ("0:Setup WalkReceiver Parent b", broadcast[0]);
    EXPECT_EQ("0:Setup WalkDestroyer First b", broadcast[1]);
    for (const std::string& line : broadcast)
        EXPECT_EQ(std::string::npos, line.find("GrandChild")) << line;
}

} // namespace messaging_tests
