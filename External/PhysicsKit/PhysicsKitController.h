#pragma once

// Character controllers: capsules standing along the world's Y axis that a
// game moves by displacements instead of forces. A move slides along walls,
// climbs steps up to the step offset, refuses slopes steeper than the slope
// limit, follows the ground down steps, and tells a hit report about every
// shape it touches; the report's answer may have the controller push a
// dynamic body. Each controller owns a kinematic capsule actor in its scene,
// so that other bodies collide with it; the actor follows the controller's
// filtered position when the manager's updateControllers runs.
//
// The collision is the kit's own collide-and-slide over Bullet's convex
// sweeps: a capsule grown by the skin width is swept through the scene's
// solid shapes, so a controller at rest keeps the skin width between itself
// and what it touches.

#include <vector>

#include "External/PhysicsKit/PhysicsKit.h"
#include "External/PhysicsKit/PhysicsKitOwnedList.h"

#include <memory>

class NxController;
class NxControllerManager;
struct NxControllerBullet;
struct NxGroupsMask;

// A position in double precision.
struct NxExtendedVec3
{
    double x, y, z;

    NxExtendedVec3()
        : x(0.0)
        , y(0.0)
        , z(0.0)
    {
    }
    NxExtendedVec3(double x_, double y_, double z_)
        : x(x_)
        , y(y_)
        , z(z_)
    {
    }
    bool isFinite() const;
};

enum NxControllerType
{
    NX_CONTROLLER_CAPSULE = 1
};

// The bits a move reports in its collision flags.
enum NxControllerFlag
{
    NXCC_COLLISION_SIDES = 1, // touched something while moving sideways
    NXCC_COLLISION_UP = 2,    // touched something above while moving up
    NXCC_COLLISION_DOWN = 4   // touched something below: standing on it
};

// What the hit report asks the controller to do with what it touched.
enum NxControllerAction
{
    NX_ACTION_NONE = 0,
    NX_ACTION_PUSH = 1 // push a dynamic body out of the way instead of stopping at it
};

// How a controller meets other controllers.
enum NxCCTInteractionFlag
{
    NXIF_INTERACTION_INCLUDE = 0,   // always collides with them
    NXIF_INTERACTION_EXCLUDE = 1,   // passes through them
    NXIF_INTERACTION_USE_FILTER = 2 // collides as the scene's shape groups and the move's active groups say
};

// A shape touched during a move.
struct NxControllerShapeHit
{
    NxController* controller = nullptr;
    NxShape* shape = nullptr;
    NxExtendedVec3 worldPos; // the touching point
    NxVec3 worldNormal;      // the touched surface's normal, towards the controller
    NxU32 id = 0;            // the triangle of a mesh shape, else 0
    NxVec3 dir;              // unit direction of the whole move (zero for a move of length 0)
    float length = 0.0F;     // length of the whole move
};

// Another controller touched during a move.
struct NxControllersHit
{
    NxController* controller = nullptr;
    NxController* other = nullptr;
};

// Called during move, once per shape (or controller) a move touches, at the
// first touch. The report may release the moving controller (the release
// then waits until move returns), other controllers, actors and shapes.
class NxUserControllerHitReport
{
public:
    virtual ~NxUserControllerHitReport() {}
    virtual NxControllerAction onShapeHit(const NxControllerShapeHit& hit) = 0;
    virtual NxControllerAction onControllerHit(const NxControllersHit& hit) = 0;
};

struct NxControllerDesc
{
    const NxControllerType type;
    NxExtendedVec3 position;   // the capsule's centre
    float slopeLimit = 0.707F; // cosine of the steepest walkable slope
    float skinWidth = 0.1F;    // distance kept between the capsule and what it touches
    float stepOffset = 0.5F;   // highest step climbed
    NxUserControllerHitReport* callback = nullptr;
    NxCCTInteractionFlag interactionFlag = NXIF_INTERACTION_INCLUDE;
    void* userData = nullptr;

protected:
    explicit NxControllerDesc(NxControllerType t)
        : type(t)
    {
    }
};

struct NxCapsuleControllerDesc : NxControllerDesc
{
    float radius = 0.0F;
    float height = 0.0F; // the segment between the cap centres

    NxCapsuleControllerDesc()
        : NxControllerDesc(NX_CONTROLLER_CAPSULE)
    {
    }
    // Finite values; radius and height above 0, skin width and step offset
    // not negative, slope limit at most 1; a finite position.
    bool isValid() const;
};

class NxController
{
public:
    NxControllerType getType() const { return m_Type; }

    // Moves by the displacement through the scene's solid shapes whose
    // group has its bit set in activeGroups. Sideways motion slides along
    // what it meets and climbs steps up to the step offset; downward motion
    // stops on walkable ground (and slides down slopes steeper than the
    // limit); a grounded controller moving sideways follows steps down.
    // Stops sliding once what is left of the motion is shorter than
    // minDistance. collisionFlags gets the NXCC_COLLISION_* bits of what was
    // touched. sharpness (0..1] smooths the filtered position's height
    // (1: none). The groups mask is not supported: pass null. False, with
    // nothing moved and the output stream told, for non-finite arguments (a
    // displacement whose length overflows a float included), a groups mask,
    // or a move started inside the hit report of a move.
    bool move(const NxVec3& displacement, NxU32 activeGroups, float minDistance, NxU32& collisionFlags,
              float sharpness = 1.0F, const NxGroupsMask* groupsMask = nullptr);

    // A teleport of the controller, its filtered position and its actor.
    bool setPosition(const NxExtendedVec3& position);
    const NxExtendedVec3& getPosition() const { return m_Position; }
    // The position with the height smoothed by the moves' sharpness.
    const NxExtendedVec3& getFilteredPosition() const { return m_FilteredPosition; }
    // The position as the last move left it (unfiltered).
    const NxExtendedVec3& getDebugPosition() const { return m_Position; }

    // The kinematic capsule other bodies collide with. Its user data is null.
    NxActor* getActor() const { return m_Actor; }

    void setStepOffset(float offset);
    float getStepOffset() const { return m_StepOffset; }
    float getSlopeLimit() const { return m_SlopeLimit; }
    float getSkinWidth() const { return m_SkinWidth; }

    // Whether other bodies and controllers collide with this one.
    void setCollision(bool enabled);
    bool getCollision() const { return m_Collision; }
    void setInteraction(NxCCTInteractionFlag flag) { m_Interaction = flag; }
    NxCCTInteractionFlag getInteraction() const { return m_Interaction; }

    // Scenes are swept anew by every move; nothing is cached between moves.
    void reportSceneChanged() {}

    NxControllerManager& getManager() const { return *m_Manager; }
    NxScene& getScene() const { return *m_Scene; }
    void* userData = nullptr;

protected:
    friend class NxControllerManager;
    NxController(NxControllerManager& manager, NxScene& scene, const NxControllerDesc& desc);
    friend struct NxOwnedDelete;
    virtual ~NxController();

    // The capsule's radius and height (without the skin width).
    virtual void getCapsule(float& radius, float& height) const = 0;
    virtual float getHalfHeightWithCaps() const = 0;
    // Creates the actor; false when the scene refuses it.
    bool createActor(const NxShapeDesc& shape);
    // Makes the sweep and proxy capsules anew from getCapsule.
    void rebuildSweepShapes();

    NxControllerManager* m_Manager;
    NxScene* m_Scene;
    NxControllerType m_Type;
    NxActor* m_Actor = nullptr;
    NxExtendedVec3 m_Position;
    NxExtendedVec3 m_FilteredPosition;
    float m_SlopeLimit;
    float m_SkinWidth;
    float m_StepOffset;
    bool m_Collision = true;
    NxCCTInteractionFlag m_Interaction;
    NxUserControllerHitReport* m_Callback;
    // Whether the last move ended on the ground (steps are followed down then).
    bool m_Grounded = false;
    // Inside move: a release waits until it returns.
    bool m_InMove = false;
    bool m_ReleasePending = false;
    // The capsules the sweeps use (PhysicsKitInternal.h).
    std::unique_ptr<NxControllerBullet> m_Bullet;

private:
    class Mover;
    friend class Mover;
};

class NxCapsuleController : public NxController
{
public:
    // Both also resize the actor's capsule; false for a value that is not
    // finite and above 0.
    bool setRadius(float radius);
    float getRadius() const { return m_Radius; }
    bool setHeight(float height);
    float getHeight() const { return m_Height; }

private:
    friend class NxControllerManager;
    NxCapsuleController(NxControllerManager& manager, NxScene& scene, const NxCapsuleControllerDesc& desc);
    virtual void getCapsule(float& radius, float& height) const override
    {
        radius = m_Radius;
        height = m_Height;
    }
    virtual float getHalfHeightWithCaps() const override { return m_Height * 0.5F + m_Radius; }
    void resizeActor();

    float m_Radius;
    float m_Height;
};

class NxControllerManager
{
public:
    NxControllerManager();
    // Frees the controllers that are left without touching their actors:
    // those go with their scenes (which may be gone by then).
    ~NxControllerManager();
    NxControllerManager(const NxControllerManager&) = delete;
    NxControllerManager& operator=(const NxControllerManager&) = delete;

    // Null when the description is not valid or the scene refuses the
    // actor; the output stream is told why.
    NxController* createController(NxScene* scene, const NxControllerDesc& desc);
    // Releases the controller and its actor. Inside the controller's own
    // move (from its hit report) the move stops there, reporting nothing
    // more, and the release happens when move returns.
    void releaseController(NxController& controller);
    void purgeControllers();
    NxU32 getNbControllers() const { return static_cast<NxU32>(m_Controllers.size()); }
    NxController* getController(NxU32 index) const;
    // The controller whose kinematic actor this is, or null.
    NxController* findControllerOfActor(const NxActor* actor) const;

    // Puts every controller's actor on its way to the controller's filtered
    // position: the next simulation step sweeps it there, pushing bodies.
    void updateControllers();

private:
    friend class NxController;
    void destroy(NxController& controller);

    NxOwnedList<NxController> m_Controllers; // in creation order
};
