/*
 * Feeds four stored vectors into the game object's Rigidbody at each FixedUpdate, which it
 * receives by enlisting with the fixed behaviour manager. Nothing is cached between steps, so a
 * changed vector takes effect at the next one.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/BaseClasses/FixedBehaviourManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImplementObjectSerialize.h"
#include "Runtime/Dynamics/Rigidbody.h"

template<class TransferFunction>
void ConstantForce::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Force, "m_Force");
    transfer.Transfer(m_RelativeForce, "m_RelativeForce");
    transfer.Transfer(m_Torque, "m_Torque");
    transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
}

ConstantForce::ConstantForce(ObjectCreationMode mode)
    : Super(mode)
    , m_Force(0.0F, 0.0F, 0.0F)
    , m_RelativeForce(0.0F, 0.0F, 0.0F)
    , m_Torque(0.0F, 0.0F, 0.0F)
    , m_RelativeTorque(0.0F, 0.0F, 0.0F)
{
    // Set in the body because a base class member cannot appear in this constructor's initializer
    // list.
    m_Enabled = true;
}

ConstantForce::~ConstantForce()
{
}

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = Vector3f(0.0F, 0.0F, 0.0F);
    m_RelativeForce = Vector3f(0.0F, 0.0F, 0.0F);
    m_Torque = Vector3f(0.0F, 0.0F, 0.0F);
    m_RelativeTorque = Vector3f(0.0F, 0.0F, 0.0F);
}

void ConstantForce::AddToManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->AddBehaviour(this);
}

void ConstantForce::RemoveFromManager()
{
    if (FixedBehaviourManager* manager = GetFixedBehaviourManager())
        manager->RemoveBehaviour(this);
}

void ConstantForce::FixedUpdate()
{
    // Looked up anew on each call; without a body the step is skipped.
    Rigidbody* body = QueryComponent<Rigidbody>();
    if (body == nullptr)
        return;
    // Every call wakes the body, so it keeps being pushed even with zeros.
    body->AddForce(m_Force, 0);
    // Follows the body's rotation: (0, 0, 10) pushes along its own z axis however it is turned,
    // while m_Force keeps its world direction.
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

IMPLEMENT_CLASS(ConstantForce, nullptr, nullptr)
IMPLEMENT_OBJECT_SERIALIZE(ConstantForce)
