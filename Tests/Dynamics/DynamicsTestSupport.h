#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Collision.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Math/MathTestUtility.h"

class Collider;
class PhysicsManager;
class TimeManager;
class Transform;

// Test-only classes of the Dynamics tests use spare class IDs from 270.

// One physics message as a game object received it.
struct PhysicsMessageRecord
{
    std::string receiver;         // the receiving game object's name
    std::string message;          // "OnTriggerEnter", ..., "OnJointBreak"
    Collider* collider = nullptr; // triggers: the argument
    Collision collision;          // collisions: a copy, with flipped as the receiver saw it
    float impulse = 0.0F;         // joint breaks
};

// Records the seven physics messages its game object receives, in its own
// list and in a shared log (so tests can check the order across objects).
// m_OnMessage runs after recording, e.g. to destroy or deactivate things
// from inside the dispatch.
class PhysicsMessageProbe : public Torvu::Component
{
    REGISTER_DERIVED_CLASS_WITH_ID(PhysicsMessageProbe, Torvu::Component, 270)
public:
    explicit PhysicsMessageProbe(ObjectCreationMode mode);
    virtual ~PhysicsMessageProbe();

    static void InitializeClass();
    static std::vector<PhysicsMessageRecord>& Log();

    // m_SupportedMessages: by default like a script with all three collision
    // methods (bodies and colliders of its game object ask the kit for start,
    // end and touch reports). Change it, then call the game object's
    // SetSupportedMessagesDirty, to act like a script with fewer.
    virtual int CalculateSupportedMessages() override;
    // "<receiver>:<message>" per logged record, for compact assertions.
    static std::vector<std::string> LogLines();

    void OnTriggerEnter(Collider* other);
    void OnTriggerExit(Collider* other);
    void OnTriggerStay(Collider* other);
    void OnCollisionEnter(Collision* collision);
    void OnCollisionExit(Collision* collision);
    void OnCollisionStay(Collision* collision);
    void OnJointBreak(float impulse);
    // Runs m_OnTransformChanged (when set) with the message's mask.
    void TransformChanged(int mask);

    std::vector<PhysicsMessageRecord> m_Records;
    int m_SupportedMessages;
    std::function<void(PhysicsMessageProbe&, const PhysicsMessageRecord&)> m_OnMessage;
    std::function<void(PhysicsMessageProbe&, int)> m_OnTransformChanged;

private:
    void Record(const char* message, Collider* collider, const Collision* collision, float impulse);
};

// The manager of slot 10 and the time manager of slot 7 that the environment made.
PhysicsManager& GetTestPhysicsManager();
TimeManager& GetTestTimeManager();

// Sets the time manager's fixed delta time and runs `count` fixed steps
// through the physics manager.
void StepPhysics(int count, float fixedDeltaTime = 0.02F);

// Makes game objects with a Transform plus the given components (by class
// ID, in order) and destroys whatever is left of them when it goes away.
// The recorded-message log is cleared at both ends.
class PhysicsObjectScope
{
public:
    PhysicsObjectScope();
    ~PhysicsObjectScope();
    PhysicsObjectScope(const PhysicsObjectScope&) = delete;
    PhysicsObjectScope& operator=(const PhysicsObjectScope&) = delete;

    // Placed at `position` (world, or local below `parent`) before any
    // component is added, so kit objects are created where the object
    // stands. With `activate` the components join an active game object one
    // by one; without, the game object stays inactive (its components get
    // AwakeFromLoad only) until the caller activates it.
    Torvu::GameObject& Make(const std::string& name, std::initializer_list<int> classIDs,
                            const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F), Transform* parent = nullptr,
                            bool activate = true);
    // Makes an inactive object with the listed components and a
    // PhysicsMessageProbe after them, then activates it.
    Torvu::GameObject& MakeListening(const std::string& name, std::initializer_list<int> classIDs,
                                     const Vector3f& position = Vector3f(0.0F, 0.0F, 0.0F),
                                     Transform* parent = nullptr);

private:
    std::vector<int> m_GameObjectIDs;
};

// Destroys a game object with its components now.
void DestroyPhysicsObject(Torvu::GameObject& gameObject);

Transform& TransformOf(Torvu::GameObject& gameObject);
// The game object's component of class T; a failure when it has none.
template<class T>
T& ComponentOf(Torvu::GameObject& gameObject)
{
    T* component = gameObject.QueryComponent<T>();
    EXPECT_NE(nullptr, component);
    return *component;
}
PhysicsMessageProbe* ProbeOf(Torvu::GameObject& gameObject);

// Comparisons for assertions, at the precision physics results hold to.
inline ::testing::AssertionResult Vector3Near(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4F)
{
    return VectorNear(expected, actual, tolerance);
}
// The same rotation: q or -q.
inline ::testing::AssertionResult SameRotationWithin(const Quaternionf& expected, const Quaternionf& actual,
                                                     float tolerance = 1e-4F)
{
    return SameRotation(expected, actual, tolerance);
}
