/*
 * Builds a Bullet world, owns the actors and materials that live in it, steps it, and turns what
 * happened into reports. Creation checks a description before anything joins the scene, and
 * failures are reported through NxReportError and answered with null or an early return. simulate
 * advances the world in sub-steps and records contacts and triggers; fetchResults later hands
 * those records to the game's receivers and empties the lists. Because a receiver may release
 * actors or shapes in the middle of that walk, m_Delivering tells forgetShape and forgetActor to
 * blank records instead of erasing them.
 */
#include "External/PhysicsKit/PhysicsKitInternal.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace
{
// A scene of the game has a few tens of touching pairs at once (the board on
// the track, a pickup or a gate). Bullet's own pools hold 4096 contact
// manifolds and 4096 pair algorithms, some megabytes written through when
// the scene is made, at start-up and at every level load. A pair beyond the
// pool is allocated on its own, as Bullet does whenever a pool runs out, so
// a larger scene only pays a heap allocation per extra pair.
const int kManifoldPoolSize = 256;
const int kAlgorithmPoolSize = 256;
} // namespace

// Puts the Bullet objects together from the bottom up, since the world is given plain pointers to
// its dispatcher, broadphase, solver and configuration. NxSceneBullet keeps the owning pointers,
// so these parts have to stay alive as long as the world uses them.
NxScene::NxScene(NxPhysicsSDK& sdk, const NxSceneDesc& desc)
    : m_Sdk(&sdk)
    , m_Bullet(std::make_unique<NxSceneBullet>())
    , m_Gravity(desc.gravity)
    , m_MaxTimestep(desc.maxTimestep)
    , m_MaxIter(desc.maxIter)
{
    // The starting state of the 32 by 32 group tables: no pair of actor groups asks for contact
    // flags, and each pair of shape groups collides.
    for (int i = 0; i < 32; ++i)
    {
        for (int j = 0; j < 32; ++j)
        {
            m_ActorGroupPairFlags[i][j] = 0;
            m_GroupCollision[i][j] = true;
        }
    }
    NxSceneBullet& bullet = *m_Bullet;
    btDefaultCollisionConstructionInfo construction;
    construction.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
    construction.m_defaultMaxCollisionAlgorithmPoolSize = kAlgorithmPoolSize;
    bullet.configuration = std::make_unique<btDefaultCollisionConfiguration>(construction);
    bullet.dispatcher = std::make_unique<btCollisionDispatcher>(bullet.configuration.get());
    NxRegisterSweptCapsuleAlgorithm(*bullet.dispatcher);
    bullet.broadphase = std::make_unique<btDbvtBroadphase>();
    bullet.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    bullet.world = std::make_unique<btDiscreteDynamicsWorld>(bullet.dispatcher.get(), bullet.broadphase.get(),
                                                             bullet.solver.get(), bullet.configuration.get());
    m_Bullet->world->setGravity(NxToBt(m_Gravity));
    // Static actors move when the game moves them: keep every box current.
    m_Bullet->world->setForceUpdateAllAabbs(true);
    // The material callback sets friction directions (anisotropy) on points.
    m_Bullet->world->getSolverInfo().m_solverMode |=
        SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
    m_Bullet->filterCallback = NxCreateOverlapFilter(*this);
    if (m_Bullet->filterCallback != nullptr)
    {
        // Bullet keeps only the raw pointer, so filterCallback must outlive its use by the pair
        // cache. With no callback set, Bullet falls back on its own group and mask test.
        m_Bullet->world->getPairCache()->setOverlapFilterCallback(m_Bullet->filterCallback.get());
    }
    NxInstallContactCallbacks();
    // Slot 0 holds the default material from the start. createMaterial searches from index 1 and
    // releaseMaterial refuses index 0, so the list does not become empty while the scene lives.
    m_Materials.push_back(std::unique_ptr<NxMaterial>(new NxMaterial(*this, 0, NxMaterialDesc())));
}

NxScene::~NxScene()
{
    // Nothing is recorded for actors that go with the scene; the joints go
    // first, while their bodies exist.
    m_Delivering = false;
    releaseAllJoints();
    // Actors leave one by one, from the back, while the Bullet world still exists: m_Bullet is a
    // member and is destroyed only after this body has run. The materials are cleared after the
    // last actor is gone.
    while (!m_Actors.empty())
    {
        m_Actors.takeBack();
    }
    m_Materials.clear();
}

void NxScene::setGravity(const NxVec3& gravity)
{
    // A bad vector is refused before anything changes, so m_Gravity and the Bullet world keep
    // agreeing on the old value.
    if (!gravity.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "setGravity: the gravity is not finite", __FILE__, __LINE__);
        return;
    }
    m_Gravity = gravity;
    m_Bullet->world->setGravity(NxToBt(gravity));
    // Bullet's own setGravity skips sleeping bodies; they must fall when woken.
    for (NxActor* actor : m_Actors)
    {
        actor->applyGravityFlag();
    }
}

void NxScene::setTiming(float maxTimestep, NxU32 maxIter, NxTimeStepMethod method)
{
    // Both values are checked before either is stored, so a refused call leaves the old timing
    // whole. simulate divides by the maximum time step, which is why zero is not accepted here.
    if (!std::isfinite(maxTimestep) || maxTimestep <= 0.0F || maxIter == 0)
    {
        NxReportError(NXE_INVALID_PARAMETER,
                      "setTiming: the maximum time step must be above 0 and the iteration "
                      "count at least 1",
                      __FILE__, __LINE__);
        return;
    }
    m_MaxTimestep = maxTimestep;
    m_MaxIter = maxIter;
    (void)method; // both methods step alike
}

// Checks the description first, then builds the actor, then applies the tests that need a built
// one. The scene keeps ownership; the caller gets a plain pointer that is good until releaseActor
// or the end of the scene. Null means that nothing was added.
NxActor* NxScene::createActor(const NxActorDesc& desc)
{
    if (!desc.globalPose.isFinite())
    {
        NxReportError(NXE_INVALID_PARAMETER, "createActor: the global pose is not finite", __FILE__, __LINE__);
        return nullptr;
    }
    bool hasSolidShape = false;
    for (const NxShapeDesc* shape : desc.shapes)
    {
        if (shape == nullptr || !NxActor::checkShapeDesc(*shape))
        {
            if (shape == nullptr)
            {
                NxReportError(NXE_INVALID_PARAMETER, "createActor: a shape description is null", __FILE__, __LINE__);
            }
            return nullptr;
        }
        // Trigger shapes do not count as solid. The result matters only for a body without a mass
        // of its own, which has to take it from its shapes.
        hasSolidShape = hasSolidShape || (shape->shapeFlags & NX_TRIGGER_ENABLE) == 0;
    }
    if (desc.body != nullptr)
    {
        const NxBodyDesc& body = *desc.body;
        const bool valid = body.massLocalPose.isFinite() && body.massSpaceInertia.isFinite() &&
                           body.massSpaceInertia.x >= 0.0F && body.massSpaceInertia.y >= 0.0F &&
                           body.massSpaceInertia.z >= 0.0F && std::isfinite(body.mass) && body.mass >= 0.0F &&
                           body.linearVelocity.isFinite() && body.angularVelocity.isFinite() &&
                           std::isfinite(body.wakeUpCounter) && std::isfinite(body.linearDamping) &&
                           std::isfinite(body.angularDamping) && std::isfinite(body.maxAngularVelocity) &&
                           std::isfinite(body.sleepLinearVelocity) && std::isfinite(body.sleepAngularVelocity);
        if (!valid)
        {
            NxReportError(NXE_INVALID_PARAMETER,
                          "createActor: the body description has a non-finite or negative mass, inertia, pose or "
                          "velocity",
                          __FILE__, __LINE__);
            return nullptr;
        }
        // With mass 0 and one ordinary box the description passes, as the box can supply the mass;
        // with mass 0 and only trigger shapes it is refused.
        if (body.mass <= 0.0F && !hasSolidShape)
        {
            NxReportError(NXE_INVALID_PARAMETER,
                          "createActor: a body needs a mass above 0 or solid shapes to take it from", __FILE__,
                          __LINE__);
            return nullptr;
        }
    }
    NxOwned<NxActor> actor(new NxActor(*this, desc));
    // The mass is known only once the actor has been built from its shapes. Written as a negated
    // comparison, the test also catches a mass that is not a number. On this return and the next
    // one the owner destroys the unfinished actor.
    if (actor->isDynamic() && !(actor->getMass() > 0.0F))
    {
        NxReportError(NXE_INVALID_PARAMETER, "createActor: the body's shapes give it no mass", __FILE__, __LINE__);
        return nullptr;
    }
    if (!actor->fitsBulletLimits())
    {
        // Bullet would stop the body without a word.
        NxReportError(NXE_INVALID_PARAMETER, "createActor: a moving actor may not span 1e6 or more", __FILE__,
                      __LINE__);
        return nullptr;
    }
    // The pointer is taken before the move, which leaves the local owner empty.
    NxActor* created = actor.get();
    m_Actors.add(std::move(actor));
    return created;
}

void NxScene::releaseActor(NxActor& actor)
{
    // Taking the actor out of the list passes ownership to this local, so the actor lives until
    // the function returns. detachJointsOf can therefore still work with it.
    NxOwned<NxActor> released = m_Actors.take(actor);
    if (released == nullptr)
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseActor: the actor is not in this scene", __FILE__, __LINE__);
        return;
    }
    ++m_ReleaseCount;
    detachJointsOf(actor);
}

NxU32 NxScene::getNbStaticShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Actors)
    {
        if (!actor->isDynamic())
        {
            count += actor->getNbShapes();
        }
    }
    return count;
}

// Together with getNbStaticShapes this covers each shape once, as both sort actors by isDynamic.
// Kinematic actors have a body and are counted here.
NxU32 NxScene::getNbDynamicShapes() const
{
    NxU32 count = 0;
    for (const NxActor* actor : m_Actors)
    {
        if (actor->isDynamic())
        {
            count += actor->getNbShapes();
        }
    }
    return count;
}

// Fills the first hole in the list or appends at its end. With slots 0, 1 and 3 in use the new
// material gets index 2; with 0 to 3 in use it gets 4. An index kept from a released material may
// therefore come to name a different one.
NxMaterial* NxScene::createMaterial(const NxMaterialDesc& desc)
{
    // The lowest free index above 0 (0 is the scene's default material).
    size_t index = 1;
    while (index < m_Materials.size() && m_Materials[index] != nullptr)
    {
        ++index;
    }
    // The search runs in size_t, so it can reach 65536 and be refused here before the cast to the
    // index type. The last index handed out is 65535.
    if (index > 0xFFFF)
    {
        NxReportError(NXE_OUT_OF_MEMORY, "createMaterial: every material index is in use", __FILE__, __LINE__);
        return nullptr;
    }
    std::unique_ptr<NxMaterial> material(new NxMaterial(*this, static_cast<NxMaterialIndex>(index), desc));
    NxMaterial* made = material.get();
    if (index == m_Materials.size())
    {
        m_Materials.push_back(std::move(material));
    }
    else
    {
        m_Materials[index] = std::move(material);
    }
    return made;
}

void NxScene::releaseMaterial(NxMaterial& material)
{
    const NxMaterialIndex index = material.getMaterialIndex();
    if (index == 0)
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseMaterial: the default material (index 0) cannot be released",
                      __FILE__, __LINE__);
        return;
    }
    // The index alone proves nothing, since a material of another scene can carry the same one.
    // Comparing the address makes sure that the slot really holds this object.
    if (index >= m_Materials.size() || m_Materials[index].get() != &material)
    {
        NxReportError(NXE_INVALID_OPERATION, "releaseMaterial: the material is not in this scene", __FILE__, __LINE__);
        return;
    }
    // The slot is emptied, not erased, so the materials behind it keep their indices. Only empty
    // slots at the end are dropped: with 0, 1 and 2 in use, releasing 1 leaves a hole, and
    // releasing 2 after that trims the list to the default material alone.
    m_Materials[index].reset();
    while (m_Materials.size() > 1 && m_Materials.back() == nullptr)
    {
        m_Materials.pop_back();
    }
}

// Answers null both for an index past the end and for the hole a released material left.
NxMaterial* NxScene::getMaterialFromIndex(NxMaterialIndex index) const
{
    return index < m_Materials.size() ? m_Materials[index].get() : nullptr;
}

// Counts filled slots, the default material included, so holes make the result smaller than the
// highest index plus one.
NxU32 NxScene::getNbMaterials() const
{
    NxU32 count = 0;
    for (const std::unique_ptr<NxMaterial>& material : m_Materials)
    {
        count += material != nullptr ? 1 : 0;
    }
    return count;
}

// Advances the world by dt before returning. The events are only recorded here; the receivers hear
// of them in fetchResults. The pointers to actors and shapes in those records are kept valid by
// forgetShape and forgetActor.
void NxScene::simulate(float dt)
{
    if (!std::isfinite(dt) || dt <= 0.0F)
    {
        // A time of exactly 0 is a quiet no-op; only negative or non-finite times are reported.
        if (!std::isfinite(dt) || dt < 0.0F)
        {
            NxReportError(NXE_INVALID_PARAMETER, "simulate: the time must be finite and not negative", __FILE__,
                          __LINE__);
        }
        return;
    }
    // Equal sub-steps of at most the maximum time step, never more than the
    // iteration count (then longer ones); the small tolerance keeps a dt of
    // exactly the maximum from becoming two steps through rounding.
    const double ratio = static_cast<double>(dt) / static_cast<double>(m_MaxTimestep);
    NxU32 steps = 1;
    // The negated comparison also sends a ratio that is not a number to the iteration count.
    // Testing the ratio first keeps a huge value from being cast to an integer below.
    if (!(ratio <= static_cast<double>(m_MaxIter)))
    {
        steps = m_MaxIter;
    }
    else if (ratio > 1.0)
    {
        // For a dt of 0.05 and a maximum of 0.02 the ratio is 2.5, giving 3 sub-steps of about
        // 0.0167. With an iteration count of 2 the branch above is taken instead, giving 2
        // sub-steps of 0.025, longer than the maximum.
        steps = static_cast<NxU32>(std::ceil(ratio - 1e-5));
    }
    steps = std::max<NxU32>(1, std::min(steps, m_MaxIter));
    const float subStep = dt / static_cast<float>(steps);
    // Bullet does not step a time it takes for zero: keep the pending
    // forces and kinematic targets for the next call.
    if (subStep < SIMD_EPSILON)
    {
        return;
    }

    btContactSolverInfo& solverInfo = m_Bullet->world->getSolverInfo();
    // Bullet has one iteration count for the whole world, so the most demanding dynamic actor sets
    // it for all, up to 255.
    NxU32 iterations = 1;
    for (const NxActor* actor : m_Actors)
    {
        if (actor->isDynamic())
        {
            iterations = std::max(iterations, actor->getSolverIterationCount());
        }
    }
    solverInfo.m_numIterations = static_cast<int>(std::min<NxU32>(iterations, 255));
    // Touching shapes keep the skin width of penetration, as the kit promises.
    solverInfo.m_linearSlop = std::max(0.0F, m_Sdk->getParameter(NX_SKIN_WIDTH));
    // Contacts slower than the bounce threshold's magnitude do not bounce.
    solverInfo.m_restitutionVelocityThreshold = std::fabs(m_Sdk->getParameter(NX_BOUNCE_THRESHOLD));

    // beginSimulate and endSimulate run once per call and enclose all sub-steps, while beforeStep
    // and afterStep run for each sub-step.
    for (NxActor* actor : m_Actors)
    {
        actor->beginSimulate();
    }
    for (NxU32 step = 0; step < steps; ++step)
    {
        // The share of the whole dt that is done when this sub-step ends: with 4 sub-steps 0.25,
        // 0.5, 0.75 and 1. The last one is set to exactly 1.
        const float fraction = step + 1 == steps ? 1.0F : static_cast<float>(step + 1) / static_cast<float>(steps);
        for (NxActor* actor : m_Actors)
        {
            actor->beforeStep(subStep, dt, fraction);
        }
        prepareJoints(subStep);
        // No Bullet sub-stepping: each call advances exactly the time given.
        m_Bullet->world->stepSimulation(subStep, 0, subStep);
        for (NxActor* actor : m_Actors)
        {
            actor->afterStep(subStep);
        }
        // Runs after each sub-step, so a joint is checked before the next one is prepared and
        // solved.
        checkJointBreaks(subStep);
    }
    for (NxActor* actor : m_Actors)
    {
        actor->endSimulate();
    }
    m_LastStepTime = subStep;
    // Recording happens once, after the last sub-step and after endSimulate, however many
    // sub-steps were taken.
    recordContacts(m_LastStepTime);
    recordTriggers();
}

// Delivers triggers first, then contacts, then joint breaks. simulate has finished its work by the
// time it returns, so there is nothing to wait for and the answer is true whatever status and
// block say. Events without a receiver are dropped when the lists are cleared.
bool NxScene::fetchResults(NxU32 status, bool block, NxU32* errorState)
{
    (void)status;
    (void)block;
    if (errorState != nullptr)
    {
        *errorState = 0;
    }
    // Reports may release actors and shapes: they blank their events (see
    // forgetShape) while this walks the lists by index.
    m_Delivering = true;
    for (size_t i = 0; i < m_RecordedTriggers.size(); ++i)
    {
        // Works on a copy, so the receiver's call does not depend on the list staying where it is.
        // The null tests skip events that forgetShape blanked during an earlier report.
        const RecordedTrigger event = m_RecordedTriggers[i];
        if (m_TriggerReport != nullptr && event.trigger != nullptr && event.other != nullptr)
        {
            m_TriggerReport->onTrigger(*event.trigger, *event.other, event.status);
        }
    }
    for (size_t i = 0; i < m_RecordedContacts.size(); ++i)
    {
        // This reference is valid only until the receiver is called, as a growing list may move
        // its elements. Nothing below the call uses it.
        RecordedContact& recorded = m_RecordedContacts[i];
        if (recorded.pair.actors[0] == nullptr || recorded.pair.actors[1] == nullptr)
        {
            continue;
        }
        // Shapes released since the step took every point of a start or
        // touch: there is nothing left to tell, and the receiver reads the
        // shapes. A start that is not told is not a touch either.
        if (recorded.pair.stream.empty() && (recorded.events & NX_NOTIFY_ON_END_TOUCH) == 0)
        {
            if ((recorded.events & NX_NOTIFY_ON_START_TOUCH) != 0)
            {
                NxActor* a = recorded.pair.actors[0];
                NxActor* b = recorded.pair.actors[1];
                // The pair is ordered by address, so that (a, b) and (b, a) give the same key.
                // std::less orders any two pointers, and the binary search needs m_TouchingPairs
                // sorted in the same way.
                const std::pair<NxActor*, NxActor*> key =
                    std::less<NxActor*>()(a, b) ? std::make_pair(a, b) : std::make_pair(b, a);
                auto found = std::lower_bound(m_TouchingPairs.begin(), m_TouchingPairs.end(), key);
                if (found != m_TouchingPairs.end() && *found == key)
                    m_TouchingPairs.erase(found);
            }
            continue;
        }
        if (m_ContactReport != nullptr)
        {
            // A copy: the report may make the list grow.
            RecordedContact event = m_RecordedContacts[i];
            m_ContactReport->onContactNotify(event.pair, event.events);
        }
    }
    // The flag stays set until the last contact report has returned. Joint breaks are delivered
    // with it off and both lists already empty, so releases made there take the erasing path.
    m_Delivering = false;
    m_RecordedTriggers.clear();
    m_RecordedContacts.clear();
    deliverJointBreaks();
    return true;
}

// Removes the shape from the trigger pairs, the ignored pairs and the recorded events, so that
// none of them keeps a pointer to it.
void NxScene::forgetShape(NxShape& shape)
{
    NxForgetWheelContacts(*this, shape);
    for (std::set<std::pair<NxShape*, NxShape*>>::iterator it = m_OverlappingTriggerPairs.begin();
         it != m_OverlappingTriggerPairs.end();)
    {
        it = (it->first == &shape || it->second == &shape) ? m_OverlappingTriggerPairs.erase(it) : std::next(it);
    }
    for (std::set<std::pair<const NxShape*, const NxShape*>>::iterator it = m_IgnoredPairs.begin();
         it != m_IgnoredPairs.end();)
    {
        it = (it->first == &shape || it->second == &shape) ? m_IgnoredPairs.erase(it) : std::next(it);
    }
    if (m_Delivering)
    {
        // Erasing here would shift the list under the index walk in fetchResults. If entry 0 of 4
        // went while entry 1 was being told, entry 2 would slide into slot 1, and the walk would
        // go on with the former entry 3 and miss one.
        for (RecordedTrigger& event : m_RecordedTriggers)
        {
            if (event.trigger == &shape || event.other == &shape)
            {
                event.trigger = nullptr;
                event.other = nullptr;
            }
        }
    }
    else
    {
        m_RecordedTriggers.erase(std::remove_if(m_RecordedTriggers.begin(), m_RecordedTriggers.end(),
                                                [&shape](const RecordedTrigger& event)
                                                { return event.trigger == &shape || event.other == &shape; }),
                                 m_RecordedTriggers.end());
    }
    // The contact events of the shape's actor keep their other shape pairs.
    for (RecordedContact& event : m_RecordedContacts)
    {
        // Shortening a stream does not move the outer list, so this is done during delivery too.
        // When the last pair goes, fetchResults skips a start or touch but still tells an end of
        // touch.
        std::vector<NxContactShapePair>& stream = event.pair.stream;
        stream.erase(std::remove_if(stream.begin(), stream.end(),
                                    [&shape](const NxContactShapePair& pair)
                                    { return pair.shapes[0] == &shape || pair.shapes[1] == &shape; }),
                     stream.end());
    }
}

// Clears the actor's shapes first, which takes care of the trigger events, then the touching pairs
// and the contact events that name the actor itself.
void NxScene::forgetActor(NxActor& actor)
{
    for (NxU32 i = 0; i < actor.getNbShapes(); ++i)
    {
        forgetShape(*actor.getShapes()[i]);
    }
    // remove_if keeps the order of the remaining pairs, so the list stays sorted for the binary
    // search in fetchResults.
    m_TouchingPairs.erase(std::remove_if(m_TouchingPairs.begin(), m_TouchingPairs.end(),
                                         [&actor](const std::pair<NxActor*, NxActor*>& pair)
                                         { return pair.first == &actor || pair.second == &actor; }),
                          m_TouchingPairs.end());
    if (m_Delivering)
    {
        for (RecordedContact& event : m_RecordedContacts)
        {
            if (event.pair.actors[0] == &actor || event.pair.actors[1] == &actor)
            {
                // Both sides are blanked, though only one actor goes, because the event no longer
                // has a complete pair to tell. The entry itself stays until fetchResults clears
                // the list.
                event.pair.actors[0] = nullptr;
                event.pair.actors[1] = nullptr;
                event.pair.stream.clear();
            }
        }
    }
    else
    {
        m_RecordedContacts.erase(std::remove_if(m_RecordedContacts.begin(), m_RecordedContacts.end(),
                                                [&actor](const RecordedContact& event) {
                                                    return event.pair.actors[0] == &actor ||
                                                           event.pair.actors[1] == &actor;
                                                }),
                                 m_RecordedContacts.end());
    }
}

// Wakes the moving actors on both sides of each broadphase pair that includes the object, the
// object's own actor among them. These pairs come from overlapping bounding boxes, so a neighbour
// that is near but not touching is woken as well. The search goes through all pairs of the world,
// so its cost grows with the scene and not with the object.
void NxKit::wakePairsOf(NxScene& scene, btCollisionObject* object, bool clean)
{
    btDiscreteDynamicsWorld* world = scene.m_Bullet->world.get();
    // An object without a broadphase handle is not in the world and has no pairs to look for.
    if (object == nullptr || object->getBroadphaseHandle() == nullptr || world == nullptr)
    {
        return;
    }
    btOverlappingPairCache* cache = world->getPairCache();
    btBroadphasePairArray& pairs = cache->getOverlappingPairArray();
    const btBroadphaseProxy* proxy = object->getBroadphaseHandle();
    for (int i = 0; i < pairs.size(); ++i)
    {
        btBroadphasePair& pair = pairs[i];
        if (pair.m_pProxy0 != proxy && pair.m_pProxy1 != proxy)
        {
            continue;
        }
        const btBroadphaseProxy* sides[2] = {pair.m_pProxy0, pair.m_pProxy1};
        for (const btBroadphaseProxy* side : sides)
        {
            const btCollisionObject* other = static_cast<const btCollisionObject*>(side->m_clientObject);
            // The user pointer is read as an actor only for rigid bodies with user index 0; other
            // objects are passed over before the cast.
            if (other == nullptr || btRigidBody::upcast(other) == nullptr || other->getUserIndex() != 0)
            {
                continue;
            }
            NxActor* actor = static_cast<NxActor*>(other->getUserPointer());
            // Kinematic actors are left alone: isDynamic is true for them too, so the flag needs
            // its own test.
            if (actor != nullptr && actor->isDynamic() && !actor->readBodyFlag(NX_BF_KINEMATIC))
            {
                actor->wakeUp();
            }
        }
        if (clean)
        {
            // Frees the collision algorithm kept for the pair, along with its cached contacts, so
            // that Bullet works the pair out afresh. The pair itself stays in the array, which
            // keeps the index loop valid.
            cache->cleanOverlappingPair(pair, world->getDispatcher());
        }
    }
}
