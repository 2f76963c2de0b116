// The physics manager's work in the frame: the fixed step (simulate, write
// the poses back parents first, deliver what the kit reported), the
// per-frame smoothing of interpolated bodies, and the kit's report objects
// that record triggers, contacts and broken joints during the step.

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"

MessageIdentifier kEnterTrigger("OnTriggerEnter", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collider*>());
MessageIdentifier kExitTrigger("OnTriggerExit", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collider*>());
MessageIdentifier kStayTrigger("OnTriggerStay", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collider*>());
MessageIdentifier kEnterContact("OnCollisionEnter", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kExitContact("OnCollisionExit", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kStayContact("OnCollisionStay", MessageIdentifier::kSendToScripts, GetTypeIdentity<Collision*>());
MessageIdentifier kJointBreak("OnJointBreak", MessageIdentifier::kSendToScripts, GetTypeIdentity<float>());

namespace
{
int InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The live object with that ID, or null once it is gone. Records keep the
// IDs of what they name because a message handler may destroy any of it.
template<class T>
T* Resolve(int instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(Object::IDToPointer(instanceID)) : nullptr;
}

Collider* ColliderOfShape(const NxShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

// The report objects are the scene's, not a manager's: each record goes to
// the manager of slot 10 as it is at call time, so no other PhysicsManager
// (a spare settings object, or a stray one in damaged level data) can take
// the step's records away from it. Without a manager nothing is recorded.

// Records the kit's trigger events.
class TriggerMessage : public NxUserTriggerReport
{
public:
    virtual void onTrigger(NxShape& triggerShape, NxShape& otherShape, NxU32 status) override
    {
        PhysicsManager* manager = GetPhysicsManager();
        if (manager == nullptr)
            return;
        PhysicsManager::RecordedTrigger record;
        record.state = static_cast<int>(status);
        record.trigger = ColliderOfShape(&triggerShape);
        record.other = ColliderOfShape(&otherShape);
        manager->GetRecordedTriggers().push_back(record);
    }
};

// Builds one Collision per reported pair of actors.
class ContactMessage : public NxUserContactReport
{
public:
    virtual void onContactNotify(NxContactPair& pair, NxU32 events) override
    {
        PhysicsManager* manager = GetPhysicsManager();
        if (manager == nullptr)
            return;
        std::vector<Collision>& records = manager->GetRecordedContacts();
        records.push_back(Collision());
        Collision& collision = records.back();
        collision.events = events;
        collision.flipped = false;

        Vector3f velocities[2];
        for (int side = 0; side < 2; side++)
        {
            NxActor* actor = pair.actors[side];
            if (actor == nullptr)
                continue;
            collision.rigidbodies[side] = static_cast<Rigidbody*>(actor->userData);
            if (actor->getNbShapes() != 0)
                collision.colliders[side] = ColliderOfShape(actor->getShapes()[0]);
            if (actor->isDynamic())
                velocities[side] = NxToVec3(actor->getLinearVelocity());
        }
        collision.impactForceSum = NxToVec3(pair.sumNormalForce);
        collision.frictionForceSum = NxToVec3(pair.sumFrictionForce);
        collision.relativeVelocity = velocities[0] - velocities[1];

        for (const NxContactShapePair& shapes : pair.stream)
        {
            Collider* first = ColliderOfShape(shapes.shapes[0]);
            Collider* second = ColliderOfShape(shapes.shapes[1]);
            for (const NxContactPatch& patch : shapes.patches)
            {
                Vector3f normal = NxToVec3(patch.normal);
                for (const NxVec3& point : patch.points)
                {
                    ContactPoint contact;
                    contact.collider[0] = first;
                    contact.collider[1] = second;
                    contact.point = NxToVec3(point);
                    contact.normal = normal;
                    collision.contacts.push_back(contact);
                }
            }
        }
    }
};

// Records broken joints; the kit then releases the kit joint itself.
class BrokenJointMessage : public NxUserNotify
{
public:
    virtual bool onJointBreak(float breakingImpulse, NxJoint& brokenJoint) override
    {
        PhysicsManager::RecordedJointBreak record;
        record.impulse = breakingImpulse;
        record.jointInstanceID = Torvu::Joint::TakeBrokenKitJoint(brokenJoint);
        if (PhysicsManager* manager = GetPhysicsManager())
            manager->GetRecordedJointBreaks().push_back(record);
        return true;
    }

    virtual void onWake(NxActor**, NxU32) override {}
    virtual void onSleep(NxActor**, NxU32) override {}
};

// The instance IDs behind one Collision's pointers, taken before any
// handler runs.
struct CollisionIDs
{
    int rigidbodies[2];
    int colliders[2];
    std::vector<int> contactColliders; // two per contact
};

CollisionIDs TakeIDs(const Collision& collision)
{
    CollisionIDs ids;
    for (int side = 0; side < 2; side++)
    {
        ids.rigidbodies[side] = InstanceIDOf(collision.rigidbodies[side]);
        ids.colliders[side] = InstanceIDOf(collision.colliders[side]);
    }
    ids.contactColliders.reserve(collision.contacts.size() * 2);
    for (const ContactPoint& contact : collision.contacts)
    {
        ids.contactColliders.push_back(InstanceIDOf(contact.collider[0]));
        ids.contactColliders.push_back(InstanceIDOf(contact.collider[1]));
    }
    return ids;
}

// Points the record at what is still alive of what it named; gone objects
// become null.
void RefreshPointers(Collision& collision, const CollisionIDs& ids)
{
    for (int side = 0; side < 2; side++)
    {
        collision.rigidbodies[side] = Resolve<Rigidbody>(ids.rigidbodies[side]);
        collision.colliders[side] = Resolve<Collider>(ids.colliders[side]);
    }
    // A handler may have changed the record it was given; only the contacts
    // that were recorded are refreshed.
    const size_t recorded = std::min(collision.contacts.size(), ids.contactColliders.size() / 2);
    for (size_t i = 0; i < recorded; i++)
    {
        collision.contacts[i].collider[0] = Resolve<Collider>(ids.contactColliders[i * 2]);
        collision.contacts[i].collider[1] = Resolve<Collider>(ids.contactColliders[i * 2 + 1]);
    }
}

void SendToComponent(Torvu::Component* receiver, const MessageIdentifier& message, MessageData& data)
{
    if (receiver != nullptr)
        receiver->SendMessageAny(message, data);
}

const MessageIdentifier& TriggerMessageFor(int state)
{
    if (state == NX_TRIGGER_ON_ENTER)
        return kEnterTrigger;
    if (state == NX_TRIGGER_ON_LEAVE)
        return kExitTrigger;
    return kStayTrigger;
}

// Keeps immediate destruction refused for a scope.
class ImmediateDestructionRefusal
{
public:
    ImmediateDestructionRefusal()
        : m_Previous(GetDisableImmediateDestruction())
    {
        SetDisableImmediateDestruction(true);
    }
    ~ImmediateDestructionRefusal() { SetDisableImmediateDestruction(m_Previous); }

private:
    bool m_Previous;
};
} // namespace

// ---------------------------------------------------------------------------
// Report objects

void PhysicsManager::CreateReports()
{
    NxScene& scene = GetDynamicsScene();
    // Installed once per scene; every manager made later finds them there.
    if (scene.getUserTriggerReport() != nullptr && scene.getUserContactReport() != nullptr &&
        scene.getUserNotify() != nullptr)
        return;
    CleanupReports();
    scene.setUserTriggerReport(new TriggerMessage());
    scene.setUserContactReport(new ContactMessage());
    scene.setUserNotify(new BrokenJointMessage());
}

void PhysicsManager::CleanupReports()
{
    NxScene& scene = GetDynamicsScene();
    NxUserTriggerReport* triggerReport = scene.getUserTriggerReport();
    scene.setUserTriggerReport(nullptr);
    delete triggerReport;
    NxUserContactReport* contactReport = scene.getUserContactReport();
    scene.setUserContactReport(nullptr);
    delete contactReport;
    NxUserNotify* notify = scene.getUserNotify();
    scene.setUserNotify(nullptr);
    delete notify;
}

// ---------------------------------------------------------------------------
// Bodies

void PhysicsManager::AddBody(int depth, ListNode<Rigidbody>& node)
{
    if (depth > kMaxDepth - 2)
    {
        ErrorString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kMaxDepth - 1;
    }
    if (depth < 0)
        depth = 0;
    m_DepthBodies[depth].push_back(node);
}

void PhysicsManager::SetTransformMessageEnabled(bool enable)
{
    MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    for (int classID : m_TransformMessageClasses)
        handler.SetMessageEnabled(classID, kTransformChanged.messageID, enable);
}

void PhysicsManager::WriteBackBodies()
{
    for (int depth = 0; depth < kMaxDepth; depth++)
    {
        List<ListNode<Rigidbody>>& bodies = m_DepthBodies[depth];
        for (List<ListNode<Rigidbody>>::iterator i = bodies.begin(); i != bodies.end();)
        {
            Rigidbody& body = **i;
            ++i;
            NxActor* actor = body.GetActor();
            if (actor == nullptr || actor->isSleeping() || body.IsDrivenFromTransform())
                continue;
            if (Transform* transform = body.QueryComponent<Transform>())
                transform->SetPositionAndRotationSafe(NxToVec3(actor->getGlobalPosition()),
                                                      NxToQuat(actor->getGlobalOrientationQuat()));
        }
    }
}

// ---------------------------------------------------------------------------
// The fixed step

void PhysicsManager::FixedUpdate()
{
    // The previous poses that interpolation starts from.
    for (List<RigidbodyInterpolationInfo>::iterator i = m_InterpolatedBodies.begin(); i != m_InterpolatedBodies.end();
         ++i)
    {
        RigidbodyInterpolationInfo& info = *i;
        info.disabled = 0;
        if (info.body == nullptr || info.body->GetInterpolation() != kInterpolate)
            continue;
        if (NxActor* actor = info.body->GetActor())
        {
            info.position = NxToVec3(actor->getGlobalPosition());
            info.rotation = NxToQuat(actor->getGlobalOrientationQuat());
        }
    }

    // The reports fill the record vectors from inside these calls.
    if (TimeManager* time = GetTimeManager())
    {
        NxScene& scene = GetDynamicsScene();
        scene.simulate(time->GetFixedDeltaTime());
        scene.flushStream();
        scene.fetchResults(NX_RIGID_BODY_FINISHED, true);
    }

    SetTransformMessageEnabled(false);
    WriteBackBodies();
    SetTransformMessageEnabled(true);

    ProcessRecordedReports();
}

namespace
{
struct TriggerIDs
{
    int state;
    int trigger;
    int other;
};

void DispatchTriggers(const std::vector<TriggerIDs>& triggers)
{
    for (const TriggerIDs& ids : triggers)
    {
        const MessageIdentifier& message = TriggerMessageFor(ids.state);

        Collider* trigger = Resolve<Collider>(ids.trigger);
        Collider* other = Resolve<Collider>(ids.other);
        if (trigger != nullptr)
        {
            MessageData data;
            data.SetData(other);
            trigger->SendMessageAny(message, data);
        }

        trigger = Resolve<Collider>(ids.trigger);
        other = Resolve<Collider>(ids.other);
        if (other != nullptr)
        {
            MessageData data;
            data.SetData(trigger);
            Rigidbody* body = other->GetRigidbody();
            if (body != nullptr)
                SendToComponent(body, message, data);
            else
                other->SendMessageAny(message, data);
        }
    }
}

void DispatchContacts(std::vector<Collision>& contacts, const std::vector<CollisionIDs>& ids)
{
    static const struct
    {
        NxU32 event;
        const MessageIdentifier* message;
    } kEvents[3] = {
        {NX_NOTIFY_ON_START_TOUCH, &kEnterContact},
        {NX_NOTIFY_ON_END_TOUCH, &kExitContact},
        {NX_NOTIFY_ON_TOUCH, &kStayContact},
    };

    for (size_t i = 0; i < contacts.size(); i++)
    {
        Collision& collision = contacts[i];
        for (const auto& event : kEvents)
        {
            if ((collision.events & event.event) == 0)
                continue;
            for (int side = 0; side < 2; side++)
            {
                RefreshPointers(collision, ids[i]);
                collision.flipped = side == 1;
                Torvu::Component* receiver = collision.rigidbodies[side];
                if (receiver == nullptr)
                    receiver = collision.colliders[side];
                MessageData data;
                data.SetData(&collision);
                SendToComponent(receiver, *event.message, data);
            }
        }
    }
}

void DispatchJointBreaks(const std::vector<PhysicsManager::RecordedJointBreak>& breaks)
{
    for (const PhysicsManager::RecordedJointBreak& record : breaks)
    {
        Torvu::Component* joint = Resolve<Torvu::Component>(record.jointInstanceID);
        Torvu::GameObject* go = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (go != nullptr && go->IsActive())
        {
            MessageData data;
            data.SetData(record.impulse);
            go->SendMessageAny(kJointBreak, data);
        }

        joint = Resolve<Torvu::Component>(record.jointInstanceID);
        go = joint != nullptr ? joint->GetGameObjectPtr() : nullptr;
        if (go != nullptr)
        {
            go->RemoveComponent(joint);
            DestroyObject(joint);
        }
    }
}

// Hands the emptied vector back so it keeps its capacity for the next step,
// unless a handler recorded something meanwhile.
template<class T>
void GiveBack(std::vector<T>& taken, std::vector<T>& records)
{
    taken.clear();
    if (records.empty())
        records.swap(taken);
}
} // namespace

// A handler may destroy or deactivate anything a record names. So, before
// the first handler runs, the records move out of the manager (nothing a
// handler does can change what is walked) and are reduced to instance IDs;
// each object is resolved again right before it is used, and one that is
// gone is skipped (or named as null in a collision record).
void PhysicsManager::ProcessRecordedReports()
{
    std::vector<TriggerIDs> triggers;
    triggers.reserve(m_RecordedTriggers.size());
    for (const RecordedTrigger& record : m_RecordedTriggers)
        triggers.push_back({record.state, InstanceIDOf(record.trigger), InstanceIDOf(record.other)});
    m_RecordedTriggers.clear();

    std::vector<Collision> contacts;
    contacts.swap(m_RecordedContacts);
    std::vector<CollisionIDs> contactIDs;
    contactIDs.reserve(contacts.size());
    for (const Collision& collision : contacts)
        contactIDs.push_back(TakeIDs(collision));

    std::vector<RecordedJointBreak> breaks;
    breaks.swap(m_RecordedJointBreaks);

    {
        ImmediateDestructionRefusal refusal;
        DispatchTriggers(triggers);
        DispatchContacts(contacts, contactIDs);
        DispatchJointBreaks(breaks);
    }

    GiveBack(contacts, m_RecordedContacts);
    GiveBack(breaks, m_RecordedJointBreaks);
}

// ---------------------------------------------------------------------------
// Smoothing between fixed steps

Quaternionf AngularVelocityToQuaternion(const Vector3f& w, float dt)
{
    float length = Magnitude(w);
    if (length > Vector3f::epsilon)
    {
        float half = length * dt * 0.5F;
        float s = std::sin(half) / length;
        return NormalizeSafe(Quaternionf(s * w.x, s * w.y, s * w.z, std::cos(half)));
    }
    return Quaternionf::identity();
}

void PhysicsManager::ResetInterpolatedTransformPosition()
{
    for (List<RigidbodyInterpolationInfo>::iterator i = m_InterpolatedBodies.begin(); i != m_InterpolatedBodies.end();)
    {
        RigidbodyInterpolationInfo& info = *i;
        ++i;
        NxActor* actor = info.body != nullptr ? info.body->GetActor() : nullptr;
        if (actor == nullptr || actor->isSleeping())
            continue;
        if (Transform* transform = info.body->QueryComponent<Transform>())
            transform->SetPositionAndRotationSafeWithoutNotification(NxToVec3(actor->getGlobalPosition()),
                                                                     NxToQuat(actor->getGlobalOrientationQuat()));
    }
}

void PhysicsManager::DynamicUpdate()
{
    TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return;

    // The two times are subtracted in double: narrowed first, large times
    // would lose the fraction of a step that is being smoothed.
    double elapsedSeconds = time->GetCurTime() - time->GetFixedTime();
    const double kLargestElapsed = 1.0e6;
    if (!(elapsedSeconds > -kLargestElapsed))
        elapsedSeconds = -kLargestElapsed;
    else if (elapsedSeconds > kLargestElapsed)
        elapsedSeconds = kLargestElapsed;
    const float elapsed = static_cast<float>(elapsedSeconds);
    const float fixedDelta = time->GetFixedDeltaTime();
    float alpha = fixedDelta > 0.0F ? elapsed / fixedDelta : 1.0F;
    if (!(alpha > 0.0F))
        alpha = 0.0F;
    else if (alpha > 1.0F)
        alpha = 1.0F;

    SetTransformMessageEnabled(false);
    for (List<RigidbodyInterpolationInfo>::iterator i = m_InterpolatedBodies.begin(); i != m_InterpolatedBodies.end();)
    {
        RigidbodyInterpolationInfo& info = *i;
        ++i;
        if (info.disabled != 0 || info.body == nullptr)
            continue;
        NxActor* actor = info.body->GetActor();
        if (actor == nullptr || actor->isSleeping())
            continue;

        const Vector3f position = NxToVec3(actor->getGlobalPosition());
        const Quaternionf rotation = NxToQuat(actor->getGlobalOrientationQuat());
        Vector3f smoothedPosition;
        Quaternionf smoothedRotation;
        switch (info.body->GetInterpolation())
        {
        case kInterpolate:
            smoothedPosition = Lerp(info.position, position, alpha);
            smoothedRotation = Slerp(info.rotation, rotation, alpha);
            break;
        case kExtrapolate:
            smoothedPosition = position + NxToVec3(actor->getLinearVelocity()) * elapsed;
            smoothedRotation = AngularVelocityToQuaternion(NxToVec3(actor->getAngularVelocity()), elapsed) * rotation;
            break;
        default: continue;
        }
        if (Transform* transform = info.body->QueryComponent<Transform>())
            transform->SetPositionAndRotationSafe(smoothedPosition, smoothedRotation);
    }
    SetTransformMessageEnabled(true);
}
