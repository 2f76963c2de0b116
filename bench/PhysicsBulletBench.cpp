// The physics bench scenes (Content/Scenes/BenchPhysics100.json and
// BenchPhysics500.json) in bare Bullet, without the engine: the same slope
// and boxes, stepped 600 times at 1/60 s, timed per step. The engine's own
// figure for the same work is the player's "physics per step" (--stats), so
// the two can be set side by side (bench/physics_bench.sh runs both).
//
// The world is set up as the physics kit sets up its own (broadphase,
// solver, iterations, slop, bounce threshold, friction directions, sleeping
// thresholds and time, angular drag, the angular speed limit, friction
// combined as the average), so that only the engine's work around Bullet
// differs. Two shape layouts are timed: "bare" (a box shape per box and the
// triangle mesh shape itself, as Bullet is usually used) and "compound" (each
// shape the one child of a compound, as the kit builds every actor), which
// tells the kit's shape layout apart from the rest of the engine.
//
//     build/bench/PhysicsBulletBench [--benchmark_filter=...]
//
// The scene's layout is read from its description, so that the two stay the
// same scene: the heightfield asset "Slope" and the object placing it, and
// the grid of "Box" objects with its slope and seeded jitter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <nlohmann/json.hpp>

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

namespace
{
using Json = nlohmann::json;

const int kSteps = 600;
const float kStep = 1.0F / 60.0F;

// The kit's settings (External/PhysicsKit and Runtime/Dynamics defaults).
const float kGravity = -9.81F;
const int kSolverIterations = 6;
const float kLinearSlop = 0.01F;
const float kBounceThreshold = 2.0F;
const float kFriction = 0.6F;
const float kSleepLinear = 0.15F;
const float kSleepAngular = 0.14F;
const float kSleepTime = 0.4F;
const float kAngularDrag = 0.05F;
const float kMaxAngularSpeed = 7.0F;

struct BenchScene
{
    std::vector<btVector3> slopePoints;
    std::vector<int> slopeTriangles;
    btTransform slopePose;
    std::vector<btTransform> boxes;
};

btVector3 ToBt(const Vector3f& v)
{
    return btVector3(v.x, v.y, v.z);
}

btQuaternion ToBt(const Quaternionf& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}

Vector3f ReadVector(const Json& value, const Vector3f& fallback)
{
    return value.is_array() && value.size() == 3
               ? Vector3f(value[0].get<float>(), value[1].get<float>(), value[2].get<float>())
               : fallback;
}

Quaternionf ReadRotation(const Json& object)
{
    if (!object.contains("rotation"))
        return Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    return EulerToQuaternion(ReadVector(object["rotation"], Vector3f(0.0F, 0.0F, 0.0F)) * kDeg2Rad);
}

const Json& FindObject(const Json& scene, const std::string& name)
{
    for (const Json& object : scene["objects"])
    {
        if (object.value("name", "") == name)
            return object;
    }
    throw std::runtime_error("the scene has no object \"" + name + "\"");
}

// As the data builder's "heightfield" generator makes it from noise.
void MakeSlope(const Json& scene, BenchScene& out)
{
    const Json& mesh = scene["assets"]["Slope"]["mesh"];
    const Vector3f size = ReadVector(mesh["size"], Vector3f(10.0F, 1.0F, 10.0F));
    const int columns = mesh["cells"][0].get<int>() + 1;
    const int rows = mesh["cells"][1].get<int>() + 1;
    const float frequency = mesh.value("frequency", 0.1F);
    const float offset[2] = {mesh.contains("offset") ? mesh["offset"][0].get<float>() : 0.0F,
                             mesh.contains("offset") ? mesh["offset"][1].get<float>() : 0.0F};
    for (int z = 0; z < rows; z++)
    {
        for (int x = 0; x < columns; x++)
        {
            const float height = 0.5F + 0.5F * PerlinNoise::Noise(x * frequency + offset[0], z * frequency + offset[1]);
            const float u = static_cast<float>(x) / static_cast<float>(columns - 1);
            const float v = static_cast<float>(z) / static_cast<float>(rows - 1);
            out.slopePoints.push_back(btVector3((u - 0.5F) * size.x, height * size.y, (v - 0.5F) * size.z));
        }
    }
    for (int z = 0; z + 1 < rows; z++)
    {
        for (int x = 0; x + 1 < columns; x++)
        {
            const int a = z * columns + x;
            const int b = a + 1;
            const int c = a + columns + 1;
            const int d = a + columns;
            out.slopeTriangles.insert(out.slopeTriangles.end(), {a, d, c, a, c, b});
        }
    }
    const Json& object = FindObject(scene, "Slope");
    out.slopePose = btTransform(ToBt(ReadRotation(object)),
                                ToBt(ReadVector(object.value("position", Json()), Vector3f(0.0F, 0.0F, 0.0F))));
}

// As the data builder lays out a grid with "slope" and "jitter".
void MakeBoxes(const Json& scene, BenchScene& out)
{
    const Json& object = FindObject(scene, "Box");
    const Json& grid = object["grid"];
    const int count = grid["count"].get<int>();
    const float spacing = grid.value("spacing", 1.0F);
    const float rise = std::tan(grid.value("slope", 0.0F) * kDeg2Rad);
    const Json jitter = grid.value("jitter", Json::object());
    const float degrees = jitter.value("rotation", 0.0F);
    const float height = jitter.value("height", 0.0F);
    std::mt19937 random(jitter.value("seed", 0U));
    const auto fraction = [&random]() { return static_cast<float>(random() >> 8) * (1.0F / 16777216.0F); };
    const Vector3f position = ReadVector(object.value("position", Json()), Vector3f(0.0F, 0.0F, 0.0F));
    const Quaternionf rotation = ReadRotation(object);
    int columns = 1;
    while (columns * columns < count)
        columns++;
    const float origin = -0.5F * spacing * static_cast<float>(columns - 1);
    for (int i = 0; i < count; i++)
    {
        const float along = origin + spacing * static_cast<float>(i / columns);
        Vector3f at = position;
        at.x += origin + spacing * static_cast<float>(i % columns);
        at.z += along;
        at.y += rise * along;
        Quaternionf turned = rotation;
        if (grid.contains("jitter"))
        {
            Vector3f turn;
            for (int axis = 0; axis < 3; axis++)
                turn[axis] = (2.0F * fraction() - 1.0F) * degrees;
            at.y += fraction() * height;
            turned = NormalizeSafe(rotation * EulerToQuaternion(turn * kDeg2Rad));
        }
        out.boxes.push_back(btTransform(ToBt(turned), ToBt(at)));
    }
}

const BenchScene& LoadScene(int boxes)
{
    static std::unique_ptr<BenchScene> loaded[2];
    std::unique_ptr<BenchScene>& slot = loaded[boxes == 100 ? 0 : 1];
    if (slot)
        return *slot;
    const std::string path = std::string(TORVU_CONTENT_DIR) + "/Scenes/BenchPhysics" + std::to_string(boxes) + ".json";
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    if (!in)
        throw std::runtime_error("can't read " + path);
    const Json scene = Json::parse(text.str());
    slot.reset(new BenchScene);
    MakeSlope(scene, *slot);
    MakeBoxes(scene, *slot);
    return *slot;
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b)
{
    return 0.5F * (a->getFriction() + b->getFriction());
}

btScalar NoRestitution(const btCollisionObject*, const btCollisionObject*)
{
    return 0.0F;
}

// One world holding the scene.
class BulletWorld
{
public:
    BulletWorld(const BenchScene& scene, bool compound)
        : m_Dispatcher(&m_Configuration)
        , m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Configuration)
    {
        gDeactivationTime = kSleepTime;
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &NoRestitution;
        m_World.setGravity(btVector3(0.0F, kGravity, 0.0F));
        m_World.setForceUpdateAllAabbs(true);
        btContactSolverInfo& info = m_World.getSolverInfo();
        info.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        info.m_numIterations = kSolverIterations;
        info.m_linearSlop = kLinearSlop;
        info.m_restitutionVelocityThreshold = kBounceThreshold;

        m_Mesh.reset(new btTriangleIndexVertexArray(
            static_cast<int>(scene.slopeTriangles.size() / 3), const_cast<int*>(scene.slopeTriangles.data()),
            3 * sizeof(int), static_cast<int>(scene.slopePoints.size()),
            const_cast<btScalar*>(scene.slopePoints[0].m_floats), sizeof(btVector3)));
        m_SlopeShape.reset(new btBvhTriangleMeshShape(m_Mesh.get(), true));
        m_BoxShape.reset(new btBoxShape(btVector3(0.5F, 0.5F, 0.5F)));
        btCollisionShape* slope = Wrap(m_SlopeShape.get(), compound);
        btCollisionShape* box = Wrap(m_BoxShape.get(), compound);

        AddBody(0.0F, slope, scene.slopePose);
        btVector3 inertia;
        m_BoxShape->calculateLocalInertia(1.0F, inertia);
        for (const btTransform& pose : scene.boxes)
        {
            btRigidBody* body = AddBody(1.0F, box, pose, inertia);
            body->setSleepingThresholds(kSleepLinear, kSleepAngular);
            m_Moving.push_back(body);
        }
    }

    ~BulletWorld()
    {
        for (std::unique_ptr<btRigidBody>& body : m_Bodies)
            m_World.removeRigidBody(body.get());
    }

    // Drag and the speed limit as the kit applies them around each step.
    void Step()
    {
        const float angularKeep = 1.0F - kAngularDrag * kStep;
        for (btRigidBody* body : m_Moving)
        {
            if (body->isActive())
                body->setAngularVelocity(body->getAngularVelocity() * angularKeep);
        }
        m_World.stepSimulation(kStep, 0, kStep);
        for (btRigidBody* body : m_Moving)
        {
            if (!body->isActive())
                continue;
            const btVector3 angular = body->getAngularVelocity();
            const btScalar speed = angular.length();
            if (speed > kMaxAngularSpeed)
                body->setAngularVelocity(angular * (kMaxAngularSpeed / speed));
        }
    }

    int CountSleeping() const
    {
        int sleeping = 0;
        for (const btRigidBody* body : m_Moving)
            sleeping += body->getActivationState() == ISLAND_SLEEPING ? 1 : 0;
        return sleeping;
    }

    // How far the boxes went down the slope, on average (metres).
    float MeanDrop(const BenchScene& scene) const
    {
        double drop = 0.0;
        for (size_t i = 0; i < m_Moving.size(); i++)
            drop += scene.boxes[i].getOrigin().y() - m_Moving[i]->getCenterOfMassPosition().y();
        return m_Moving.empty() ? 0.0F : static_cast<float>(drop / static_cast<double>(m_Moving.size()));
    }

private:
    btCollisionShape* Wrap(btCollisionShape* shape, bool compound)
    {
        if (!compound)
            return shape;
        m_Compounds.emplace_back(new btCompoundShape(true, 0));
        m_Compounds.back()->addChildShape(btTransform::getIdentity(), shape);
        return m_Compounds.back().get();
    }

    btRigidBody* AddBody(float mass, btCollisionShape* shape, const btTransform& pose,
                         const btVector3& inertia = btVector3(0.0F, 0.0F, 0.0F))
    {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        info.m_friction = kFriction;
        info.m_restitution = 0.0F;
        m_Bodies.emplace_back(new btRigidBody(info));
        m_World.addRigidBody(m_Bodies.back().get());
        return m_Bodies.back().get();
    }

    btDefaultCollisionConfiguration m_Configuration;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::unique_ptr<btTriangleIndexVertexArray> m_Mesh;
    std::unique_ptr<btBvhTriangleMeshShape> m_SlopeShape;
    std::unique_ptr<btBoxShape> m_BoxShape;
    std::vector<std::unique_ptr<btCompoundShape>> m_Compounds;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    std::vector<btRigidBody*> m_Moving;
};

// Arguments: the box count (100 or 500) and 1 for compound shapes. One
// iteration is a whole run of 600 steps from the scene's start; only the
// steps are timed. Counters: ms_per_step, the fastest run's time per step
// (the figure to set beside the player's "physics per step": on a busy
// machine the fastest run is the one least disturbed), mean_ms_per_step over
// the runs, the first 60 steps (the boxes falling and landing) and the last
// 300 (tumbling to rest) apart, and at the end the boxes asleep and how far
// down they went on average.
void BM_PhysicsBenchScene(benchmark::State& state)
{
    const int boxes = static_cast<int>(state.range(0));
    const bool compound = state.range(1) != 0;
    const BenchScene& scene = LoadScene(boxes);
    using Clock = std::chrono::steady_clock;
    double total = 0.0, fastest = 0.0, first = 0.0, last = 0.0;
    int sleeping = 0;
    float drop = 0.0F;
    for (auto _ : state)
    {
        BulletWorld world(scene, compound);
        const Clock::time_point begin = Clock::now();
        Clock::time_point mark = begin;
        for (int step = 0; step < kSteps; step++)
        {
            world.Step();
            if (step + 1 == 60)
                first += std::chrono::duration<double>(Clock::now() - begin).count();
            if (step + 1 == kSteps - 300)
                mark = Clock::now();
        }
        const Clock::time_point end = Clock::now();
        last += std::chrono::duration<double>(end - mark).count();
        const double seconds = std::chrono::duration<double>(end - begin).count();
        total += seconds;
        fastest = fastest == 0.0 ? seconds : std::min(fastest, seconds);
        state.SetIterationTime(seconds);
        sleeping = world.CountSleeping();
        drop = world.MeanDrop(scene);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms_per_step"] = fastest * 1e3 / kSteps;
    state.counters["mean_ms_per_step"] = total * 1e3 / (runs * kSteps);
    state.counters["ms_first60"] = first * 1e3 / (runs * 60);
    state.counters["ms_last300"] = last * 1e3 / (runs * 300);
    state.counters["asleep"] = sleeping;
    state.counters["drop_m"] = drop;
    state.SetLabel(std::to_string(scene.slopeTriangles.size() / 3) + " triangles; " +
                   (compound ? "compound shapes" : "bare shapes"));
}
BENCHMARK(BM_PhysicsBenchScene)
    ->ArgNames({"boxes", "compound"})
    ->Args({100, 0})
    ->Args({100, 1})
    ->Args({500, 0})
    ->Args({500, 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
} // namespace
