/*
 * Makes, steps and watches physics objects for tests. A PhysicsObjectScope produces game objects,
 * keeps their instance IDs and destroys the survivors in its destructor. A PhysicsMessageProbe on
 * such an object turns the physics messages it receives into records, kept in its own list and in
 * one static log that all probes and scopes share. StepPhysics drives the physics manager, and the
 * messages arrive while it runs. The manager getters need the global environment to have filled
 * its slots first.
 */
#include "Tests/Dynamics/DynamicsTestSupport.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/Word.h"

PhysicsMessageProbe::PhysicsMessageProbe(ObjectCreationMode mode)
    : Torvu::Component(mode)
    , m_SupportedMessages(Torvu::kHasCollisionEnterExit | Torvu::kHasCollisionStay)
{
}

PhysicsMessageProbe::~PhysicsMessageProbe()
{
}

void PhysicsMessageProbe::InitializeClass()
{
    // The last argument of each registration names the type of the message's data and has to agree
    // with the handler's parameter: a collider for triggers, a collision for contacts, a float for
    // a joint break, an int for the transform mask.
    REGISTER_MESSAGE(PhysicsMessageProbe, kEnterTrigger, OnTriggerEnter, Collider*);
    REGISTER_MESSAGE(PhysicsMessageProbe, kExitTrigger, OnTriggerExit, Collider*);
    REGISTER_MESSAGE(PhysicsMessageProbe, kStayTrigger, OnTriggerStay, Collider*);
    REGISTER_MESSAGE(PhysicsMessageProbe, kEnterContact, OnCollisionEnter, Collision*);
    REGISTER_MESSAGE(PhysicsMessageProbe, kExitContact, OnCollisionExit, Collision*);
    REGISTER_MESSAGE(PhysicsMessageProbe, kStayContact, OnCollisionStay, Collision*);
    REGISTER_MESSAGE(PhysicsMessageProbe, kJointBreak, OnJointBreak, float);
    REGISTER_MESSAGE(PhysicsMessageProbe, kTransformChanged, TransformChanged, int);
}

int PhysicsMessageProbe::CalculateSupportedMessages()
{
    return m_SupportedMessages;
}

std::vector<PhysicsMessageRecord>& PhysicsMessageProbe::Log()
{
    // One function-local list, built on first use, serves every probe, so the records of different
    // objects stand in their order of arrival.
    static std::vector<PhysicsMessageRecord> log;
    return log;
}

std::vector<std::string> PhysicsMessageProbe::LogLines()
{
    std::vector<std::string> lines;
    for (const PhysicsMessageRecord& record : Log())
        lines.push_back(record.receiver + ":" + record.message);
    return lines;
}

void PhysicsMessageProbe::OnTriggerEnter(Collider* other)
{
    Record("OnTriggerEnter", other, nullptr, 0.0F);
}

void PhysicsMessageProbe::OnTriggerExit(Collider* other)
{
    Record("OnTriggerExit", other, nullptr, 0.0F);
}

void PhysicsMessageProbe::OnTriggerStay(Collider* other)
{
    Record("OnTriggerStay", other, nullptr, 0.0F);
}

void PhysicsMessageProbe::OnCollisionEnter(Collision* collision)
{
    Record("OnCollisionEnter", nullptr, collision, 0.0F);
}

void PhysicsMessageProbe::OnCollisionExit(Collision* collision)
{
    Record("OnCollisionExit", nullptr, collision, 0.0F);
}

void PhysicsMessageProbe::OnCollisionStay(Collision* collision)
{
    Record("OnCollisionStay", nullptr, collision, 0.0F);
}

void PhysicsMessageProbe::OnJointBreak(float impulse)
{
    Record("OnJointBreak", nullptr, nullptr, impulse);
}

void PhysicsMessageProbe::TransformChanged(int mask)
{
    // Transform changes go to the callback alone; they leave no entry in m_Records or the log.
    if (m_OnTransformChanged)
        m_OnTransformChanged(*this, mask);
}

void PhysicsMessageProbe::Record(const char* message, Collider* collider, const Collision* collision, float impulse)
{
    PhysicsMessageRecord record;
    Torvu::GameObject* go = GetGameObjectPtr();
    record.receiver = go != nullptr ? go->GetName() : "";
    record.message = message;
    record.collider = collider;
    // Trigger and joint break handlers pass null here, and their records keep the default
    // collision.
    if (collision != nullptr)
        record.collision = *collision;
    record.impulse = impulse;
    // Both lists are filled before the callback runs, so a callback that looks into them finds the
    // message that started it.
    m_Records.push_back(record);
    Log().push_back(record);
    // The callback comes last because it may deactivate or destroy objects; no member is read
    // after it. It gets the local record, since a reference into a list could go stale when the
    // list grows.
    if (m_OnMessage)
        m_OnMessage(*this, record);
}

IMPLEMENT_CLASS(PhysicsMessageProbe, &PhysicsMessageProbe::InitializeClass, nullptr)

// ---------------------------------------------------------------------------

PhysicsManager& GetTestPhysicsManager()
{
    PhysicsManager* manager = GetPhysicsManager();
    EXPECT_NE(manager, nullptr) << "the environment puts a PhysicsManager in slot 10";
    return *manager;
}

TimeManager& GetTestTimeManager()
{
    TimeManager* manager = GetTimeManager();
    EXPECT_NE(manager, nullptr) << "the environment puts a TimeManager in slot 7";
    return *manager;
}

void StepPhysics(int count, float fixedDeltaTime)
{
    // The value stays in the time manager after the call. With the default of 0.02, 50 steps make
    // one simulated second.
    GetTestTimeManager().SetFixedDeltaTime(fixedDeltaTime);
    for (int i = 0; i < count; i++)
        GetTestPhysicsManager().FixedUpdate();
}

// ---------------------------------------------------------------------------

PhysicsObjectScope::PhysicsObjectScope()
{
    // A scope opened while another one lives wipes what the outer one has logged; the probes' own
    // m_Records stay.
    PhysicsMessageProbe::Log().clear();
}

PhysicsObjectScope::~PhysicsObjectScope()
{
    // Newest first, so children usually go before their fathers; whatever a
    // father's destruction took along is skipped.
    for (auto i = m_GameObjectIDs.rbegin(); i != m_GameObjectIDs.rend(); ++i)
        DestroyObject(Object::IDToPointer(*i));
    PhysicsMessageProbe::Log().clear();
}

Torvu::GameObject& PhysicsObjectScope::Make(const std::string& name, std::initializer_list<int> classIDs,
                                            const Vector3f& position, Transform* parent, bool activate)
{
    Torvu::GameObject* go = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
    go->Reset();
    go->SetName(name.c_str());
    // The ID is kept instead of the pointer because a test may destroy the object itself; an ID
    // can still be looked up then.
    m_GameObjectIDs.push_back(go->GetInstanceID());
    // Game objects start active; one made inactive gets its components the
    // way a loaded one does (AwakeFromLoad now, Activate later).
    if (!activate)
        go->Deactivate();

    Transform* transform = static_cast<Transform*>(Object::Produce(ClassID(Transform)));
    transform->Reset();
    go->AddComponent(transform);
    if (parent != nullptr)
    {
        // The parent is set first so that the position counts in its space: (0, 2, 0) below an
        // unrotated, unscaled parent at (1, 0, 0) is (1, 2, 0) in the world.
        transform->SetParent(parent, 0);
        transform->SetLocalPosition(position);
    }
    else
    {
        transform->SetPosition(position);
    }

    for (int classID : classIDs)
    {
        Torvu::Component* component = static_cast<Torvu::Component*>(Object::Produce(classID));
        EXPECT_NE(component, nullptr) << "class " << classID << " is not registered";
        if (component == nullptr)
            continue;
        // Defaults go in before the component is added, because joining an active object already
        // puts it to work with them.
        component->Reset();
        go->AddComponent(component);
    }
    if (activate)
        go->Activate();
    return *go;
}

Torvu::GameObject& PhysicsObjectScope::MakeListening(const std::string& name, std::initializer_list<int> classIDs,
                                                     const Vector3f& position, Transform* parent)
{
    // Kept inactive until the probe is on, so that bodies and colliders find its message mask when
    // they are activated.
    Torvu::GameObject& go = Make(name, classIDs, position, parent, false);
    PhysicsMessageProbe* probe =
        static_cast<PhysicsMessageProbe*>(Object::Produce(PhysicsMessageProbe::GetClassIDStatic()));
    go.AddComponent(probe);
    go.Activate();
    return go;
}

void DestroyPhysicsObject(Torvu::GameObject& gameObject)
{
    DestroyObject(&gameObject);
}

Transform& TransformOf(Torvu::GameObject& gameObject)
{
    Transform* transform = gameObject.QueryComponent<Transform>();
    EXPECT_NE(transform, nullptr);
    return *transform;
}

PhysicsMessageProbe* ProbeOf(Torvu::GameObject& gameObject)
{
    // No expectation here: for an object without a probe the caller gets null.
    return gameObject.QueryComponent<PhysicsMessageProbe>();
}
