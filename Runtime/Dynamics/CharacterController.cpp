#include "Runtime/Dynamics/CharacterController.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Dynamics/FiniteChecks.h"
#include "Runtime/Dynamics/NxConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"

namespace
{
// The argument type of both hit messages: the managed hit object itself.
const char* const kMonoObjectPtrTypeName = "MonoObjectPtr";
} // namespace

MessageIdentifier kControllerColliderHit("OnControllerColliderHit", MessageIdentifier::kSendToScripts,
                                         kMonoObjectPtrTypeName);
MessageIdentifier kControllerControllerHit("OnControllerControllerHit", MessageIdentifier::kSendToScripts,
                                           kMonoObjectPtrTypeName);

namespace
{
const int kDimensionMetaFlags = 0x800;
// The kit filters other controllers by the scene's shape groups.
const NxCCTInteractionFlag kInteraction = NXIF_INTERACTION_USE_FILTER;

typedef List<ListNode<CharacterController>> ControllerList;

// Every component with a kit controller, in creation order.
ControllerList& Controllers()
{
    static ControllerList controllers;
    return controllers;
}

NxControllerManager& ControllerManager()
{
    static NxControllerManager manager;
    return manager;
}

// Tells the components about the shapes their moves touch.
class ControllerHitReport : public NxUserControllerHitReport
{
public:
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) override
    {
        CharacterController* controller =
            hit.controller != nullptr ? static_cast<CharacterController*>(hit.controller->userData) : nullptr;
        if (controller == nullptr || hit.shape == nullptr)
            return NX_ACTION_NONE;
        ControllerColliderHitData data;
        data.controller = controller;
        data.collider = static_cast<Collider*>(hit.shape->userData);
        data.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y),
                              static_cast<float>(hit.worldPos.z));
        data.normal = NxToVec3(hit.worldNormal);
        data.moveDirection = NxToVec3(hit.dir);
        data.moveLength = hit.length;
        return controller->ReportShapeHit(data) ? NX_ACTION_PUSH : NX_ACTION_NONE;
    }

    virtual NxControllerAction onControllerHit(const NxControllersHit&) override { return NX_ACTION_NONE; }
};

ControllerHitReport gControllerHitReport;

Vector3f ToVector(const NxExtendedVec3& p)
{
    return Vector3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
}

NxExtendedVec3 ToExtended(const Vector3f& v)
{
    return NxExtendedVec3(v.x, v.y, v.z);
}

Vector3f WorldScale(const Transform* transform)
{
    return transform != nullptr ? transform->GetWorldScaleLossy() : Vector3f::one;
}
} // namespace

// The Move running on a component: it learns when the component itself was
// destroyed under it.
struct CharacterController::MoveScope
{
    NxController* controller;
    bool destroyed = false;
};

CharacterController::CharacterController(ObjectCreationMode mode)
    : Super(mode)
    , m_Controller(nullptr)
    , m_MinMoveDistance(0.0F)
    , m_SkinWidth(0.08F)
    , m_SlopeLimit(90.0F)
    , m_StepOffset(0.3F)
    , m_Height(2.0F)
    , m_Radius(0.3F)
    , m_Center(Vector3f::zero)
    , m_DetectCollisions(true)
    , m_VerticalSpeed(0.0F)
    , m_Velocity(Vector3f::zero)
    , m_LastSimpleVelocity(Vector3f::zero)
    , m_CollisionFlags(0)
    , m_ControllerNode(this)
    , m_ActiveMove(nullptr)
{
}

CharacterController::~CharacterController()
{
    // The kit controller goes through the manager, never as the base's
    // static actor; inside this component's own Move it waits for the move.
    CharacterController::Cleanup();
    if (m_ActiveMove != nullptr)
        m_ActiveMove->destroyed = true;
}

void CharacterController::InitializeClass()
{
    REGISTER_MESSAGE(CharacterController, kTransformChanged, TransformChangedMessage, int);
}

void CharacterController::CleanupClass()
{
}

template<class TransferFunction>
void CharacterController::Transfer(TransferFunction& transfer)
{
    // No material and no trigger flag: straight from the component's fields.
    Torvu::Component::Transfer(transfer);
    transfer.Align();
    transfer.Transfer(m_Height, "m_Height", kDimensionMetaFlags);
    transfer.Transfer(m_Radius, "m_Radius", kDimensionMetaFlags);
    transfer.Transfer(m_SlopeLimit, "m_SlopeLimit", kDimensionMetaFlags);
    transfer.Transfer(m_StepOffset, "m_StepOffset", kDimensionMetaFlags);
    transfer.Transfer(m_SkinWidth, "m_SkinWidth", kDimensionMetaFlags);
    transfer.Transfer(m_MinMoveDistance, "m_MinMoveDistance");
    transfer.Transfer(m_Center, "m_Center");
}

void CharacterController::Reset()
{
    Super::Reset();
    // The skin width follows the object's size; the capsule itself starts
    // at a person's size.
    float size = 0.5F;
    AABB bounds;
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go != nullptr && CalculateLocalAABB(*go, &bounds))
    {
        const Vector3f maximum = bounds.GetCenter() + bounds.GetExtent();
        size = std::max(maximum.x, maximum.z);
    }
    m_Height = 2.0F;
    m_Radius = 0.3F;
    m_SlopeLimit = 90.0F;
    m_StepOffset = 0.3F;
    m_MinMoveDistance = 0.0F;
    m_Center = Vector3f::zero;
    m_SkinWidth = std::max(0.16F * size, 0.01F);
    SetDirty();
    // A live controller takes all of them (the skin width and slope limit
    // exist only at creation).
    if (m_Controller != nullptr)
        Create();
}

// ---------------------------------------------------------------------------
// Geometry

Vector2f CharacterController::GetGlobalExtents() const
{
    return CapsuleGlobalExtents(WorldScale(GetTransformPtr()), m_Radius, m_Height);
}

Vector3f CharacterController::GetWorldCenterPosition() const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr)
        return m_Center;
    return transform->GetPosition() + Scale(transform->GetWorldScaleLossy(), m_Center);
}

// ---------------------------------------------------------------------------
// Life cycle

void CharacterController::ReleaseKitController(NxController* controller)
{
    if (controller == nullptr)
        return;
    if (m_ActiveMove != nullptr && m_ActiveMove->controller == controller)
    {
        // Its move is still running: the kit stops the move and releases the
        // controller when it returns. Until then its capsule stays in the
        // scene, so it must name no component (other scripts may query the
        // scene meanwhile and this one may be destroyed) and meet nothing.
        controller->userData = nullptr;
        if (NxActor* actor = controller->getActor())
        {
            for (NxU32 i = 0; i < actor->getNbShapes(); ++i)
                actor->getShapes()[i]->userData = nullptr;
        }
        controller->setCollision(false);
    }
    ControllerManager().releaseController(*controller);
}

void CharacterController::Create()
{
    NxCapsuleControllerDesc desc;
    desc.position = ToExtended(GetWorldCenterPosition());
    desc.slopeLimit = std::cos(m_SlopeLimit / 360.0F * 2.0F * kPI);
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.callback = &gControllerHitReport;
    desc.interactionFlag = kInteraction;
    desc.userData = this;
    const Vector2f extents = GetGlobalExtents();
    desc.radius = extents.x;
    desc.height = extents.y;

    if (m_Controller != nullptr)
    {
        ReleaseKitController(m_Controller);
        m_Controller = nullptr;
        m_Shape = nullptr;
    }
    // A description the kit refuses (values of infinity or nan) is logged
    // by the kit's output stream; the component then has no controller.
    m_Controller = ControllerManager().createController(&GetDynamicsScene(), desc);
    if (m_Controller == nullptr)
    {
        m_ControllerNode.RemoveFromList();
        return;
    }
    NxActor* actor = m_Controller->getActor();
    m_Shape = actor->getNbShapes() > 0 ? actor->getShapes()[0] : nullptr;
    if (m_Shape != nullptr)
    {
        m_Shape->userData = this;
        Torvu::GameObject* go = GetGameObjectPtr();
        m_Shape->setGroup(static_cast<NxCollisionGroup>(go != nullptr ? go->GetLayer() : 0));
    }
    m_Controller->setCollision(m_DetectCollisions);
    Controllers().push_back(m_ControllerNode);
}

void CharacterController::Cleanup()
{
    if (m_Controller != nullptr)
    {
        ReleaseKitController(m_Controller);
        m_Controller = nullptr;
    }
    m_ControllerNode.RemoveFromList();
    m_Shape = nullptr;
}

void CharacterController::ApplyExtents()
{
    if (m_Controller == nullptr || m_Controller->getType() != NX_CONTROLLER_CAPSULE)
        return;
    NxCapsuleController* capsule = static_cast<NxCapsuleController*>(m_Controller);
    const Vector2f extents = GetGlobalExtents();
    capsule->setRadius(extents.x);
    capsule->setHeight(extents.y);
}

void CharacterController::ScaleChanged()
{
    ApplyExtents();
}

void CharacterController::TransformChanged(int mask)
{
    if (m_Controller == nullptr)
        return;
    if ((mask & Transform::kScaleChanged) != 0)
        ApplyExtents();
    if ((mask & Transform::kPositionChanged) != 0)
    {
        const Vector3f center = GetWorldCenterPosition();
        if (!CheckFinite(center, this))
            return;
        m_Controller->setPosition(ToExtended(center));
        m_VerticalSpeed = 0.0F;
    }
}

// ---------------------------------------------------------------------------
// Moving

unsigned CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    if (m_ActiveMove != nullptr)
    {
        ErrorStringObject("A CharacterController cannot move again from inside its own OnControllerColliderHit.", this);
        return 0;
    }
    if (!CheckFinite(displacement, this))
        return 0;
    NxController* controller = m_Controller;
    MoveScope scope;
    scope.controller = controller;
    m_ActiveMove = &scope;

    const Vector3f before = ToVector(controller->getDebugPosition());
    controller->reportSceneChanged();
    NxU32 flags = 0;
    controller->move(Vec3ToNx(displacement), 0xFFFFFFFFu, m_MinMoveDistance, flags, 1.0F, nullptr);

    // A script handler may have deactivated, re-created or destroyed this
    // component during the move: the kit has released the old controller as
    // the move returned, and nothing of this move is kept.
    if (scope.destroyed)
        return flags;
    m_ActiveMove = nullptr;
    if (m_Controller != controller)
        return flags;

    m_CollisionFlags = flags;
    if ((flags & kCollidedBelow) != 0 && m_VerticalSpeed < 0.0F)
        m_VerticalSpeed = 0.0F;
    const Vector3f after = ToVector(controller->getDebugPosition());
    TimeManager* time = GetTimeManager();
    m_Velocity = (after - before) * (time != nullptr ? time->GetInvDeltaTime() : 1.0F);
    if (Transform* transform = GetTransformPtr())
        transform->SetPositionWithoutNotification(after - Scale(transform->GetWorldScaleLossy(), m_Center));
    return flags;
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    TimeManager* time = GetTimeManager();
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0F;
    PhysicsManager* physics = GetPhysicsManager();
    const float gravity = physics != nullptr ? physics->GetGravity().y : 0.0F;
    m_VerticalSpeed += deltaTime * gravity;

    Vector3f velocity;
    if ((m_CollisionFlags & kCollidedBelow) != 0)
    {
        // Grounded: the horizontal speed is remembered for the fall.
        m_LastSimpleVelocity = Vector3f(speed.x, m_VerticalSpeed, speed.z);
        velocity = m_LastSimpleVelocity;
    }
    else
        velocity = Vector3f(m_LastSimpleVelocity.x, m_VerticalSpeed, m_LastSimpleVelocity.z);
    Move(velocity * deltaTime);
    return (m_CollisionFlags & kCollidedBelow) != 0;
}

bool CharacterController::ReportShapeHit(const ControllerColliderHitData& hit)
{
    Torvu::GameObject* go = GetGameObjectPtr();
    if (go == nullptr)
        return false;
    // The receivers by instance ID: a handler may destroy any of them, this
    // component and its game object included, while the others still wait.
    const MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    const int messageID = kControllerColliderHit.messageID;
    std::vector<std::pair<int, int>> receivers;
    for (int i = 0; i < go->GetComponentCount(); i++)
    {
        const int classID = go->GetComponentClassIDAtIndex(i);
        if (handler.HasMessageCallback(classID, messageID))
            receivers.push_back(std::make_pair(go->GetComponentAtIndex(i).GetInstanceID(), classID));
    }
    if (receivers.empty())
        return false;
    ControllerHitScripting& scripting = GetService<ControllerHitScripting>();
    void* managedHit = scripting.CreateControllerColliderHit(hit);
    if (managedHit == nullptr)
        return false;
    MessageData data;
    data.SetData(managedHit, kMonoObjectPtrTypeName);
    for (const std::pair<int, int>& receiver : receivers)
    {
        if (Object* object = Object::IDToPointer(receiver.first))
            handler.HandleMessage(object, receiver.second, messageID, data);
    }
    return scripting.ReadPush(managedHit);
}

void CharacterController::UpdateControllers()
{
    MessageHandler& handler = Torvu::GameObject::GetMessageHandler();
    const int classID = ClassID(CharacterController);
    // The filtered positions go to the transforms without coming back as
    // teleports.
    handler.SetMessageEnabled(classID, kTransformChanged.messageID, false);
    ControllerManager().updateControllers();
    // By instance ID: listeners of the position change may destroy, clean
    // up or re-create any of the controllers. The list is kept between
    // frames (nothing re-enters this update).
    static std::vector<int> components;
    components.clear();
    ControllerList& controllers = Controllers();
    for (ControllerList::iterator it = controllers.begin(); it != controllers.end(); ++it)
        components.push_back((**it).GetInstanceID());
    for (int instanceID : components)
    {
        CharacterController* component = static_cast<CharacterController*>(Object::IDToPointer(instanceID));
        if (component == nullptr || component->m_Controller == nullptr)
            continue;
        Transform* transform = component->GetTransformPtr();
        if (transform == nullptr)
            continue;
        const Vector3f filtered = ToVector(component->m_Controller->getFilteredPosition());
        transform->SetPosition(filtered - Scale(transform->GetWorldScaleLossy(), component->m_Center));
    }
    handler.SetMessageEnabled(classID, kTransformChanged.messageID, true);
}

// ---------------------------------------------------------------------------
// Properties

void CharacterController::SetRadius(float radius)
{
    if (!CheckFinite(radius, this))
        return;
    m_Radius = radius;
    SetDirty();
    ApplyExtents();
}

void CharacterController::SetHeight(float height)
{
    if (!CheckFinite(height, this))
        return;
    m_Height = height;
    SetDirty();
    ApplyExtents();
}

void CharacterController::SetCenter(const Vector3f& center)
{
    if (!CheckFinite(center, this))
        return;
    m_Center = center;
    if (m_Controller != nullptr)
        Create();
    SetDirty();
}

void CharacterController::SetSlopeLimit(float limit)
{
    if (!CheckFinite(limit, this))
        return;
    m_SlopeLimit = limit;
    SetDirty();
    if (m_Controller != nullptr)
        Create();
}

void CharacterController::SetStepOffset(float offset)
{
    if (!CheckFinite(offset, this))
        return;
    m_StepOffset = offset;
    SetDirty();
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

IMPLEMENT_CLASS(CharacterController, &CharacterController::InitializeClass, &CharacterController::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)
