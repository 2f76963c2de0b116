/*
 * Exercises the message system from identifier numbering through handler tables to delivery.
 * Identifiers register themselves and get IDs by name; the handler tables map a class and message
 * ID to a callback; SendMessage and its variants use those tables to reach components. Recording
 * components append a line to one shared event list, so tests clear it after building their
 * objects and before sending. Tests that change the registry or the tables must undo this, since
 * both are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Tests/BaseClasses/BaseClassesTestEnvironment.h"
#include "Tests/BaseClasses/TestClasses.h"
#include "Tests/TestSupport/LogCapture.h"

namespace message_tests
{
using Torvu::GameObject;

namespace
{
typedef std::vector<std::string> Lines;

// Returns a reference to the list that recording components share, so clearing it here clears it
// for them too.
std::vector<std::string>& Events()
{
    return RecordingComponent::Events();
}

const MessageHandler& Handler()
{
    return GameObject::GetMessageHandler();
}
} // namespace

TEST(MessageIdentifier, IDsAreTheRanksOfTheDistinctNamesInByteOrder)
{
    const MessageHandler& handler = Handler();
    // Beyond the engine's own messages the test classes must have added theirs; with too few names
    // the ordering check below would prove little.
    ASSERT_GT(handler.GetMessageCount(), 4);
    // Strictly less than, so one comparison of neighbours proves both the order and the absence of
    // duplicates. The bound is id + 1 because each step reads the next name as well.
    for (int id = 0; id + 1 < handler.GetMessageCount(); id++)
        EXPECT_LT(std::strcmp(handler.MessageIDToName(id), handler.MessageIDToName(id + 1)), 0) << id;

    for (MessageIdentifier* identifier : MessageIdentifier::GetRegisteredMessages())
    {
        if (identifier->IsNotification())
            continue;
        // Fatal, because the ID is used as a table index in the next check.
        ASSERT_GE(identifier->messageID, 0) << identifier->messageName;
        EXPECT_STREQ(identifier->messageName, handler.MessageIDToName(identifier->messageID));
        EXPECT_EQ(identifier->messageID, handler.MessageNameToID(identifier->messageName));
    }

    // Notifications are numbered elsewhere and are in none of these tables.
    EXPECT_EQ(-1, handler.MessageNameToID("OnDestroyedComponent"));
    // The two names are neighbours because no message registered in this process sorts between
    // them.
    EXPECT_EQ(handler.MessageNameToID("OnDidAddComponent") + 1, handler.MessageNameToID("OnDidRemoveComponent"));
    EXPECT_STREQ(GetTypeIdentity<Torvu::Component*>(), handler.MessageIDToParameter(Torvu::kDidAddComponent.messageID));
    // A message declared without a parameter has a null parameter type, not an empty string.
    EXPECT_EQ(nullptr, handler.MessageIDToParameter(Torvu::kLayerChanged.messageID));
    // The returned identifier is a separate object that carries the same name and ID as the
    // registered one.
    MessageIdentifier copy = handler.MessageIDToMessageIdentifier(kTestPing.messageID);
    EXPECT_STREQ("OnTestPing", copy.messageName);
    EXPECT_EQ(kTestPing.messageID, copy.messageID);
}

// Adds a second declaration of OnTestPing, which is first declared with an int parameter and no
// options. A different parameter, a different script parameter and different options are each
// logged on their own: the last row differs in all three and yields two definition errors plus one
// option error. Whatever the duplicate says, the sorted result keeps the first declaration's
// values.
TEST(MessageIdentifier, ConflictingDuplicateDeclarationsAreReportedAndTheFirstWins)
{
    const std::string conflict = "There are conflicting definitions of the message: OnTestPing. The parameter of one "
                                 "message has to be the same across all definitions of that message.";
    struct Case
    {
        int options;
        const char* parameter;
        const char* scriptParameter;
        int definitionErrors;
        int optionErrors;
    };
    const Case cases[] = {
        {MessageIdentifier::kNoOptions, GetTypeIdentity<int>(), nullptr, 0, 0},
        {MessageIdentifier::kNoOptions, GetTypeIdentity<float>(), nullptr, 1, 0},
        {MessageIdentifier::kNoOptions, nullptr, nullptr, 1, 0},
        {MessageIdentifier::kNoOptions, GetTypeIdentity<int>(), "Collision", 1, 0},
        {MessageIdentifier::kSendToScripts, GetTypeIdentity<int>(), nullptr, 0, 1},
        {MessageIdentifier::kSendToScripts, GetTypeIdentity<float>(), "Collision", 2, 1},
    };
    for (const Case& c : cases)
    {
        // Local to the loop body, so it leaves the registry before the next row adds its own
        // duplicate.
        MessageIdentifier duplicate("OnTestPing", c.options, c.parameter, c.scriptParameter);
        LogCapture log;
        MessageIdentifier::SortedMessages sorted = MessageIdentifier::GetSortedMessages(false);
        EXPECT_EQ(c.definitionErrors, log.CountExact(conflict, kError));
        EXPECT_EQ(c.optionErrors, log.CountExact("There are conflicting options of the message: OnTestPing", kError));
        // The total must equal the two expected counts together, so no other message was logged.
        EXPECT_EQ(static_cast<size_t>(c.definitionErrors + c.optionErrors), log.Count());
        EXPECT_STREQ(GetTypeIdentity<int>(), sorted["OnTestPing"].parameterClassName);
        EXPECT_EQ(MessageIdentifier::kNoOptions, sorted["OnTestPing"].options);
    }
}

TEST(MessageIdentifier, SortedMessagesSeparateNotificationsFromMessages)
{
    // The argument selects the group: false gives ordinary messages, true gives notifications.
    MessageIdentifier::SortedMessages messages = MessageIdentifier::GetSortedMessages(false);
    MessageIdentifier::SortedMessages notifications = MessageIdentifier::GetSortedMessages(true);
    EXPECT_EQ(0u, messages.count("OnDestroyedComponent"));
    EXPECT_EQ(1u, notifications.count("OnDestroyedComponent"));
    EXPECT_EQ(0u, notifications.count("OnLayersChanged"));
}

TEST(MessageIdentifier, AnIdentifierThatDiesLeavesTheRegistry)
{
    size_t before = MessageIdentifier::GetRegisteredMessages().size();
    {
        MessageIdentifier temporary("OnTemporary", MessageIdentifier::kNoOptions);
        EXPECT_EQ(before + 1, MessageIdentifier::GetRegisteredMessages().size());
        // Copying does not register the copy. When the block ends the copy dies before the
        // original, and the registry must shrink by one entry only.
        MessageIdentifier copy = temporary;
        EXPECT_EQ(before + 1, MessageIdentifier::GetRegisteredMessages().size());
    }
    EXPECT_EQ(before, MessageIdentifier::GetRegisteredMessages().size());
}

// A catch-all handler stands in for messages flagged as sent to scripts. The test first asks the
// table, then sends for real: OnTestPing lacks the flag and must not arrive, so the component
// records a single ID.
TEST(MessageHandler, CatchAllHandlerTakesOnlyMessagesSentToScripts)
{
    const int catchAll = CatchAllComponent::GetClassIDStatic();
    EXPECT_TRUE(Handler().HasMessageCallback(catchAll, kTestScriptMessage.messageID));
    EXPECT_FALSE(Handler().HasMessageCallback(catchAll, kTestPing.messageID));
    EXPECT_FALSE(Handler().HasMessageCallback(catchAll, Torvu::kLayerChanged.messageID));

    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    CatchAllComponent* c = static_cast<CatchAllComponent*>(Object::Produce(catchAll));
    go->AddComponent(c);
    go->SendMessage(kTestPing, 3);
    go->SendMessage(kTestScriptMessage);
    EXPECT_EQ(std::vector<int>{kTestScriptMessage.messageID}, c->m_Received);
}

// For a catch-all class, having a callback is not the final answer: the component itself is asked
// through its can-handle function, which here returns what m_CanHandle says.
TEST(MessageHandler, WillHandleAsksTheCatchAllHandlersCanHandleFunction)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    CatchAllComponent* c = static_cast<CatchAllComponent*>(Object::Produce(CatchAllComponent::GetClassIDStatic()));
    go->AddComponent(c);

    c->m_CanHandle = false;
    EXPECT_FALSE(go->WillHandleMessage(kTestScriptMessage));
    c->m_CanHandle = true;
    EXPECT_TRUE(go->WillHandleMessage(kTestScriptMessage));
    // Still false although m_CanHandle is true, because the catch-all has no callback for a
    // message that is not sent to scripts.
    EXPECT_FALSE(go->WillHandleMessage(kTestPing));

    // One component with a handler is enough for the whole game object to answer yes.
    go->AddComponent(RecordingComponent::Make("R"));
    EXPECT_TRUE(go->WillHandleMessage(kTestPing));
}

// The derived class has its own ping handler, which replaces the inherited one, so D logs
// DerivedPing and no plain Ping. It has none for the layer message and falls back to the base
// handler. Within one message, components are called in the order they were added.
TEST(MessageHandler, DerivedClassKeepsItsOwnHandlerAndInheritsTheRest)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    go->AddComponent(RecordingComponent::Make("R"));
    go->AddComponent(DerivedRecordingComponent::Make("D"));
    Events().clear();

    go->SendMessage(kTestPing, 9);
    go->SendMessage(Torvu::kLayerChanged);
    EXPECT_EQ((Lines{"Ping R 9", "DerivedPing D 9", "LayersChanged R", "LayersChanged D"}), Events());
}

TEST(MessageHandler, GameObjectWithoutInterestedComponentsCallsNothing)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    CatchAllComponent* c = static_cast<CatchAllComponent*>(Object::Produce(CatchAllComponent::GetClassIDStatic()));
    go->AddComponent(c);
    Events().clear();
    go->SendMessage(kTestPing, 1);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(c->m_Received.empty());
}

// Handlers may add or remove components of the object being dispatched, so the dispatch cannot
// rely on a list or count taken at the start.
TEST(MessageHandler, DispatchRereadsTheListAsHandlersChangeIt)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    RecordingComponent* a = RecordingComponent::Make("A");
    RecordingComponent* b = RecordingComponent::Make("B");
    go->AddComponent(a);
    go->AddComponent(b);

    // A removes B: B is not reached.
    a->m_OnPing = [b](RecordingComponent& self, int)
    {
        // Detached before it is destroyed, so the game object holds no pointer to a dead component
        // when dispatch goes on.
        self.GetGameObject().RemoveComponent(b);
        DestroyObject(b);
    };
    Events().clear();
    go->SendMessage(kTestPing, 1);
    // Counting one exact line, rather than comparing the whole list, leaves room for other events
    // that changing the components may log.
    EXPECT_EQ(1, std::count(Events().begin(), Events().end(), "Ping A 1"));
    EXPECT_EQ(0, std::count(Events().begin(), Events().end(), "Ping B 1"));

    // A adds C: C is reached in the same send.
    a->m_OnPing = [](RecordingComponent& self, int)
    {
        // After the first send removed B, A is alone and the count is 1, so C is added. Later
        // pings would find two components and add nothing.
        if (self.GetGameObject().GetComponentCount() == 1)
            self.GetGameObject().AddComponent(RecordingComponent::Make("C"));
    };
    Events().clear();
    go->SendMessage(kTestPing, 2);
    EXPECT_EQ(1, std::count(Events().begin(), Events().end(), "Ping C 2"));
}

// A direct send calls the handler of the given object alone. It works on a component that belongs
// to no game object, and a send to a game object is not passed on to its components, so "attached"
// logs nothing.
TEST(MessageHandler, SendMessageDirectReachesOnlyThatObject)
{
    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    RecordingComponent* attached = RecordingComponent::Make("attached");
    go->AddComponent(attached);
    RecordingComponent* loose = scope.Add(RecordingComponent::Make("loose"));
    Events().clear();

    MessageData data;
    data.SetData(4);
    Torvu::SendMessageDirect(*loose, kTestPing, data);
    Torvu::SendMessageDirect(*go, kTestPing, data);
    EXPECT_EQ(Lines{"Ping loose 4"}, Events());
}

TEST(MessageHandler, SendMessageToEveryoneSkipsInactiveGameObjects)
{
    ObjectScope scope;
    GameObject* awake = scope.MakeGameObject("awake");
    GameObject* asleep = scope.MakeGameObject("asleep");
    awake->AddComponent(RecordingComponent::Make("awake"));
    asleep->AddComponent(RecordingComponent::Make("asleep"));
    // Deactivated before the events are cleared, so anything logged by the deactivation does not
    // count.
    asleep->Deactivate();
    Events().clear();

    MessageData data;
    data.SetData(7);
    SendMessageToEveryone(kTestPing, data);
    EXPECT_EQ(Lines{"Ping awake 7"}, Events());
}

// Two game objects each try to destroy the other when pinged. Whichever is reached first wins, and
// the broadcast must then skip the destroyed one, so exactly one ping is logged. The test does not
// depend on which comes first.
TEST(MessageHandler, SendMessageToEveryoneSurvivesAHandlerDestroyingAnotherGameObject)
{
    ObjectScope scope;
    GameObject* first = scope.MakeGameObject("first");
    GameObject* second = scope.MakeGameObject("second");
    RecordingComponent* a = RecordingComponent::Make("A");
    RecordingComponent* b = RecordingComponent::Make("B");
    first->AddComponent(a);
    second->AddComponent(b);
    // Instance IDs are captured instead of pointers, so the target is looked up at the moment the
    // handler runs.
    int ids[2] = {first->GetInstanceID(), second->GetInstanceID()};
    auto destroyTheOther = [ids](RecordingComponent& self, int)
    {
        int other = self.GetGameObject().GetInstanceID() == ids[0] ? ids[1] : ids[0];
        DestroyObject(Object::IDToPointer(other));
    };
    a->m_OnPing = destroyTheOther;
    b->m_OnPing = destroyTheOther;
    Events().clear();

    MessageData data;
    data.SetData(1);
    SendMessageToEveryone(kTestPing, data);
    EXPECT_EQ(1, std::count_if(Events().begin(), Events().end(),
                               [](const std::string& e) { return e.rfind("Ping", 0) == 0; }));
}

namespace
{
void WrongParameterHandler(Object*, int, MessageData&)
{
}

// Passed to RebuildMessageHandlers as an extra registration step. It claims a float for a message
// declared with an int, which is the mismatch the next test needs.
void RegisterPingWithAFloatParameter()
{
    GameObject::RegisterMessageHandler(CatchAllComponent::GetClassIDStatic(), kTestPing, &WrongParameterHandler,
                                       GetTypeIdentity<float>());
}
} // namespace

// The parameter type is compared when the tables are built, not when a message is sent. A mismatch
// logs one error and leaves that class and message pair without a callback.
TEST(MessageHandler, HandlerWithTheWrongParameterTypeIsReportedAndNotCalled)
{
    const int classID = CatchAllComponent::GetClassIDStatic();
    LogCapture log;
    RebuildMessageHandlers(&RegisterPingWithAFloatParameter);
    EXPECT_EQ(1, log.CountExact("The message: OnTestPing in the class with classID: 202 uses a parameter type that is "
                                "different from the messages parameter type.",
                                kError));
    EXPECT_FALSE(Handler().HasMessageCallback(classID, kTestPing.messageID));
    // Other messages of the class are unaffected.
    EXPECT_TRUE(Handler().HasMessageCallback(classID, kTestScriptMessage.messageID));

    // Rebuilds the tables without the faulty registration so later tests see the normal ones. The
    // log count stays at 1, so this second build reported nothing new.
    RebuildMessageHandlers(nullptr);
    EXPECT_EQ(1u, log.Count());
}

TEST(MessageHandler, TablesAnswerNoOutsideTheirRangeAndBeforeInitialisation)
{
    // A handler that was never initialised has no tables, and its queries must answer false
    // instead of reading them.
    MessageHandler fresh;
    EXPECT_FALSE(fresh.HasMessageCallback(ClassID(GameObject), 0));
    EXPECT_FALSE(fresh.WillHandleMessage(nullptr, ClassID(GameObject), 0));

    EXPECT_FALSE(Handler().HasMessageCallback(RecordingComponent::GetClassIDStatic(), -1));
    // Valid message IDs run from 0 to the count minus one, so the count itself is the first value
    // past the end.
    EXPECT_FALSE(Handler().HasMessageCallback(RecordingComponent::GetClassIDStatic(), Handler().GetMessageCount()));
    EXPECT_FALSE(Handler().HasMessageCallback(100000, kTestPing.messageID));
    // Counterpart to the refusals above: a valid class and message pair is still found.
    EXPECT_TRUE(Handler().HasMessageCallback(RecordingComponent::GetClassIDStatic(), kTestPing.messageID));
}

// One MessageData is reused throughout: each SetData replaces both the value and the type name,
// and GetData must ask for the type stored last.
TEST(MessageData, CarriesIntegersBooleansFloatsAndPointersWithTheirTypes)
{
    MessageData data;
    EXPECT_EQ(nullptr, data.type);
    EXPECT_EQ(0, data.data);

    data.SetData(-12);
    EXPECT_EQ(-12, data.GetData<int>());
    EXPECT_STREQ(GetTypeIdentity<int>(), data.type);
    data.SetData(true);
    // A boolean is stored as the integer 0 or 1 in the same field that other values use.
    EXPECT_EQ(1, data.data);
    EXPECT_TRUE(data.GetData<bool>());
    data.SetData(2.5f);
    EXPECT_FLOAT_EQ(2.5f, data.GetData<float>());
    EXPECT_STREQ(GetTypeIdentity<float>(), data.type);

    ObjectScope scope;
    GameObject* go = scope.MakeGameObject("go");
    data.SetData(go);
    EXPECT_EQ(go, data.GetData<GameObject*>());
    EXPECT_STREQ(GetTypeIdentity<GameObject*>(), data.type);
}

} // namespace message_tests
