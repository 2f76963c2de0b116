/*
 * Implements the object classes that tests use to watch the component and message system.
 * RecordingComponent turns each callback into a text line in one shared log, and optional hooks
 * let a test act in the middle of a callback. DerivedRecordingComponent replaces the ping handler,
 * while CatchAllComponent collects the IDs of the messages it receives. ObjectScope remembers
 * instance IDs instead of pointers, so an object that is already gone is not reached through a
 * stale address at cleanup.
 */
#include "Tests/BaseClasses/TestClasses.h"

#include "Runtime/Utilities/Word.h"

// The argument type given here matches the int in the ping handlers' registrations; change them
// together.
MessageIdentifier kTestPing("OnTestPing", MessageIdentifier::kNoOptions, GetTypeIdentity<int>());
MessageIdentifier kTestScriptMessage("OnTestScriptMessage", MessageIdentifier::kSendToScripts);

// ---------------------------------------------------------------------------

RecordingComponent::RecordingComponent(ObjectCreationMode mode)
    : Torvu::Component(mode)
{
}

// Also runs for the derived class, so its objects log a Destroy line too. The label is still valid
// here because members are destroyed after this body.
RecordingComponent::~RecordingComponent()
{
    Events().push_back("Destroy " + m_Label);
}

RecordingComponent* RecordingComponent::Make(const std::string& label)
{
    // The label is set after production, so a line logged while the object is being produced would
    // carry an empty label.
    RecordingComponent* component = static_cast<RecordingComponent*>(Object::Produce(GetClassIDStatic()));
    component->m_Label = label;
    return component;
}

// One log for all recording components, created on first use. Nothing here empties it, so a test
// that wants a fresh log has to clear it through the returned reference.
std::vector<std::string>& RecordingComponent::Events()
{
    static std::vector<std::string> events;
    return events;
}

std::string RecordingComponent::LabelOf(Torvu::Component* component)
{
    if (component == nullptr)
        return "null";
    // The check makes the cast below valid and lets derived recording components through; other
    // components are named by their class.
    if (component->IsDerivedFrom(GetClassIDStatic()))
        return static_cast<RecordingComponent*>(component)->m_Label;
    return component->GetClassName();
}

void RecordingComponent::InitializeClass()
{
    REGISTER_MESSAGE(RecordingComponent, Torvu::kDidAddComponent, DidAddComponent, Torvu::Component*);
    // DidRemoveComponent is bound to the will-remove message, so a "DidRemove" line marks the
    // moment that message arrives.
    REGISTER_MESSAGE(RecordingComponent, Torvu::kWillRemoveComponent, DidRemoveComponent, Torvu::Component*);
    REGISTER_MESSAGE_VOID(RecordingComponent, Torvu::kLayerChanged, LayersChanged);
    REGISTER_MESSAGE(RecordingComponent, kTestPing, Ping, int);
}

void RecordingComponent::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Events().push_back(Format("AwakeFromLoad %s %d", m_Label.c_str(), mode));
}

void RecordingComponent::Activate()
{
    // Logged before the hook runs, so whatever the hook causes appears after this line.
    Events().push_back("Activate " + m_Label);
    if (m_OnActivate)
        m_OnActivate(*this);
}

void RecordingComponent::Deactivate(Torvu::DeactivateOperation operation)
{
    Events().push_back(Format("Deactivate %s %d", m_Label.c_str(), operation));
}

void RecordingComponent::SetGameObject(const Torvu::GameObject* gameObject)
{
    // Must be read before the base call, which changes the attachment. A move straight from one
    // game object to another, or null to null, logs nothing.
    bool wasAttached = GetGameObjectPtr() != nullptr;
    Torvu::Component::SetGameObject(gameObject);
    if (!wasAttached && gameObject != nullptr)
        Events().push_back("Attach " + m_Label);
    else if (wasAttached && gameObject == nullptr)
        Events().push_back("Detach " + m_Label);
}

int RecordingComponent::CalculateSupportedMessages()
{
    // Counts the queries so a test can tell whether the mask was recalculated or reused; the
    // answer itself is whatever the test put in m_SupportedMask.
    m_CalculateCount++;
    return m_SupportedMask;
}

void RecordingComponent::SupportedMessagesDidChange(int mask)
{
    Events().push_back(Format("SupportedMessagesDidChange %s %d", m_Label.c_str(), mask));
}

void RecordingComponent::DidAddComponent(Torvu::Component* component)
{
    Events().push_back("DidAdd " + m_Label + " " + LabelOf(component));
}

void RecordingComponent::DidRemoveComponent(Torvu::Component* component)
{
    Events().push_back("DidRemove " + m_Label + " " + LabelOf(component));
}

void RecordingComponent::LayersChanged()
{
    Events().push_back("LayersChanged " + m_Label);
}

void RecordingComponent::Ping(int value)
{
    Events().push_back(Format("Ping %s %d", m_Label.c_str(), value));
    // The hook may be empty, and calling an empty std::function throws, hence the test.
    if (m_OnPing)
        m_OnPing(*this, value);
}

// ---------------------------------------------------------------------------

DerivedRecordingComponent::DerivedRecordingComponent(ObjectCreationMode mode)
    : RecordingComponent(mode)
{
}

DerivedRecordingComponent::~DerivedRecordingComponent()
{
}

DerivedRecordingComponent* DerivedRecordingComponent::Make(const std::string& label)
{
    // Needs its own Make: the base version uses the base class ID and would produce a plain
    // RecordingComponent.
    DerivedRecordingComponent* component = static_cast<DerivedRecordingComponent*>(Object::Produce(GetClassIDStatic()));
    component->m_Label = label;
    return component;
}

void DerivedRecordingComponent::InitializeClass()
{
    REGISTER_MESSAGE(DerivedRecordingComponent, kTestPing, DerivedPing, int);
}

// Does not call m_OnPing, so a ping hook set on a derived component stays unused when this handler
// runs.
void DerivedRecordingComponent::DerivedPing(int value)
{
    Events().push_back(Format("DerivedPing %s %d", m_Label.c_str(), value));
}

// ---------------------------------------------------------------------------

CatchAllComponent::CatchAllComponent(ObjectCreationMode mode)
    : Torvu::Component(mode)
{
}

CatchAllComponent::~CatchAllComponent()
{
}

void CatchAllComponent::InitializeClass()
{
    // Both functions are registered under this class's ID, which is what lets them cast the
    // receiver without a check.
    Torvu::GameObject::RegisterAllMessagesHandler(GetClassIDStatic(), &CatchAllComponent::Handle,
                                                  &CatchAllComponent::CanHandle);
}

void CatchAllComponent::Handle(Object* receiver, int messageID, MessageData& data)
{
    // Keeps the ID and ignores the payload, so tests can compare which messages came and in what
    // order.
    static_cast<CatchAllComponent*>(receiver)->m_Received.push_back(messageID);
}

bool CatchAllComponent::CanHandle(Object* receiver, int messageID, MessageData& data)
{
    // The answer depends on the flag alone, so one switch accepts or refuses every message ID.
    return static_cast<CatchAllComponent*>(receiver)->m_CanHandle;
}

// ---------------------------------------------------------------------------

TestLevelManager::TestLevelManager(ObjectCreationMode mode)
    : LevelGameManager(mode)
{
}

TestLevelManager::~TestLevelManager()
{
}

TestGlobalManager::TestGlobalManager(ObjectCreationMode mode)
    : GlobalGameManager(mode)
{
}

TestGlobalManager::~TestGlobalManager()
{
}

// Declares no pure virtual function; it counts as abstract through IMPLEMENT_ABSTRACT_CLASS below.
AbstractTestComponent::AbstractTestComponent(ObjectCreationMode mode)
    : Torvu::Component(mode)
{
}

AbstractTestComponent::~AbstractTestComponent()
{
}

// ---------------------------------------------------------------------------

ObjectScope::~ObjectScope()
{
    // Game objects take their components along, so each ID is looked up again.
    for (size_t i = m_IDs.size(); i-- > 0;)
        DestroyObject(Object::IDToPointer(m_IDs[i]));
}

// The object is handed to Add, so the scope destroys it. Cleanup runs from the newest ID to the
// oldest.
Torvu::GameObject* ObjectScope::MakeGameObject(const std::string& name)
{
    Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    go->Reset();
    go->SetName(name.c_str());
    return Add(go);
}

// Classes with message handlers pass their InitializeClass here; the others have nothing to
// register and pass null. The empty function at the end gives other files a symbol to refer to, so
// a linker keeps this object file.
IMPLEMENT_CLASS(RecordingComponent, &RecordingComponent::InitializeClass, nullptr)
IMPLEMENT_CLASS(DerivedRecordingComponent, &DerivedRecordingComponent::InitializeClass, nullptr)
IMPLEMENT_CLASS(CatchAllComponent, &CatchAllComponent::InitializeClass, nullptr)
IMPLEMENT_CLASS(TestLevelManager, nullptr, nullptr)
IMPLEMENT_CLASS(TestGlobalManager, nullptr, nullptr)
IMPLEMENT_ABSTRACT_CLASS(AbstractTestComponent, nullptr, nullptr)

void ForceIncludeTestClasses()
{
}
