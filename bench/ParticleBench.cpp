#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/VertexBuffer.h"
#include "Runtime/GfxDevice/recording/RecordingGL.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Misc/TimeManager.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"

// Ten particle systems of 1,000 live particles each, as a busy level might
// show them: an ellipsoid emitter (500 particles a second, each living 2 s,
// so emission and death balance at the emitter's cap of 1,001), an animator
// (colour keys, damping, a constant and a random force, growth) and a
// billboard renderer, in front of one camera. A frame is the particle update
// of every system (emission, animation; the renderers only join the frame's
// renderer updates) at 60 frames a second of game time, then each renderer's
// Render, which writes its quads (4 vertices of 36 bytes per particle) in view
// space into the device's dynamic buffer and draws them in one call on the
// recording GL. Each half is also timed alone. Time is reported per frame.
namespace
{
const int kSystemCount = 10;
const float kEmissionPerSecond = 500.0F;
const float kLifeSeconds = 2.0F;
const int kParticlesPerSystem = 1000;
const float kFrameTime = 1.0F / 60.0F;
// Enough frames for the store to fill: a life and a half.
const int kWarmUpFrames = 180;

// Alpha-blended, vertex-coloured and textured, as the built-in particle
// shaders draw.
const char* const kParticleShader =
    "Shader \"BenchParticles\" { SubShader { Tags { \"Queue\" = \"Transparent\" }"
    " Cull Off Lighting Off ZWrite Off"
    " BindChannels { Bind \"Color\", color Bind \"Vertex\", vertex Bind \"TexCoord\", texcoord }"
    " Blend SrcAlpha OneMinusSrcAlpha"
    " Pass { SetTexture [_MainTex] { combine texture * primary } } } }";

Object* MakeManager(int classID, int slot)
{
    Object* manager = Object::Produce(classID);
    SetManagerPtrInContext(slot, manager);
    return manager;
}

struct ParticleSystem
{
    EllipsoidParticleEmitter* emitter = nullptr;
    ParticleRenderer* renderer = nullptr;
};

// Built once: a process starts the object model only once.
struct ParticleWorld
{
    ParticleWorld()
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses, &RegisterDynamicsClasses, &RegisterParticleClasses},
                              kObjectModelRunning);
        device.reset(new GfxDevice());
        SetGfxDevice(device.get());

        time = static_cast<TimeManager*>(MakeManager(ClassID(TimeManager), ManagerContext::kTimeManager));
        time->Reset();
        time->SetTime(0.0);
        MakeManager(ClassID(RenderManager), ManagerContext::kRenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 320, 480));
        MakeManager(ClassID(Scene), ManagerContext::kScene);
        MakeManager(ClassID(QualitySettings), ManagerContext::kQualitySettings);

        Torvu::GameObject& cameraObject =
            CreateGameObject("Camera", "Transform", "Camera", static_cast<const char*>(nullptr));
        cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0.0F, 2.0F, -25.0F));
        camera = cameraObject.QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(camera);

        // The renderers draw with the pass the pipeline set up last.
        material = Torvu::Material::CreateMaterial(kParticleShader, 0);
        material->SetPass(0);

        for (int s = 0; s < kSystemCount; ++s)
            BuildSystem(s);
        for (int f = 0; f < kWarmUpFrames; ++f)
        {
            AdvanceTime();
            ParticleEmitter::UpdateAllParticleSystems();
        }
        error = CheckSystems();
    }

    void BuildSystem(int index)
    {
        Torvu::GameObject& object =
            CreateGameObject("Particles", "Transform", "EllipsoidParticleEmitter", "ParticleAnimator",
                             "ParticleRenderer", static_cast<const char*>(nullptr));
        object.QueryComponent<Transform>()->SetPosition(
            Vector3f(-8.0F + 4.0F * static_cast<float>(index % 5), 4.0F * static_cast<float>(index / 5), 0.0F));

        ParticleSystem system;
        system.emitter = object.QueryComponent<EllipsoidParticleEmitter>();
        EllipsoidParticleEmitter& emitter = *system.emitter;
        emitter.SetEllipsoid(Vector3f(1.0F, 0.5F, 1.0F));
        emitter.SetMinEmission(kEmissionPerSecond);
        emitter.SetMaxEmission(kEmissionPerSecond);
        emitter.SetMinEnergy(kLifeSeconds);
        emitter.SetMaxEnergy(kLifeSeconds);
        emitter.SetMinSize(0.1F);
        emitter.SetMaxSize(0.3F);
        emitter.SetLocalVelocity(Vector3f(0.0F, 1.0F, 0.0F));
        emitter.SetRndVelocity(Vector3f(0.5F, 0.5F, 0.5F));
        emitter.SetTangentVelocity(Vector3f(0.2F, 0.0F, 0.1F));

        ParticleAnimator& animator = *object.QueryComponent<ParticleAnimator>();
        const ColorRGBAf keys[ParticleAnimator::kColorKeys] = {
            ColorRGBAf(1.0F, 0.9F, 0.5F, 0.1F), ColorRGBAf(1.0F, 0.7F, 0.3F, 0.8F), ColorRGBAf(1.0F, 0.5F, 0.2F, 1.0F),
            ColorRGBAf(0.8F, 0.3F, 0.1F, 0.6F), ColorRGBAf(0.5F, 0.2F, 0.1F, 0.0F)};
        animator.SetColorAnimation(keys);
        animator.SetDoesAnimateColor(true);
        animator.SetForce(Vector3f(0.0F, -0.5F, 0.0F));
        animator.SetRndForce(Vector3f(0.3F, 0.3F, 0.3F));
        animator.SetDamping(0.8F);
        animator.SetSizeGrow(0.2F);

        system.renderer = object.QueryComponent<ParticleRenderer>();
        system.renderer->SetRenderMode(kBillboard);
        systems.push_back(system);
    }

    // The stores must be full and each renderer must have written every
    // particle's quad into the dynamic buffer: otherwise the benchmark would
    // time systems that do nothing.
    std::string CheckSystems()
    {
        DynamicVBO& vbo = device->GetDynamicVBO();
        for (ParticleSystem& system : systems)
        {
            const int count = system.emitter->GetParticleCount();
            if (count < kParticlesPerSystem * 95 / 100 || count > kParticlesPerSystem + 1)
                return "a system holds " + std::to_string(count) + " particles instead of about " +
                       std::to_string(kParticlesPerSystem);
            system.renderer->Render(0);
            if (vbo.GetLastChunkVertices() != static_cast<uint32_t>(4 * count))
                return "a renderer wrote " + std::to_string(vbo.GetLastChunkVertices()) + " vertices for " +
                       std::to_string(count) + " particles";
        }
        EndFrame();
        return std::string();
    }

    void AdvanceTime()
    {
        ++frame;
        time->SetTime(static_cast<double>(frame) * kFrameTime);
    }

    void RenderAll()
    {
        for (ParticleSystem& system : systems)
            system.renderer->Render(0);
    }

    // The dynamic buffer's retired chunks go back to its pool when a frame is presented;
    // the recording device keeps whatever GL calls were made.
    void EndFrame()
    {
        device->PresentFrame();
        gl.Clear();
    }

    RecordingGL gl;
    std::unique_ptr<GfxDevice> device;
    TimeManager* time = nullptr;
    Camera* camera = nullptr;
    Torvu::Material* material = nullptr;
    std::vector<ParticleSystem> systems;
    std::int64_t frame = 0;
    // Empty when the systems emit, animate and draw as they should.
    std::string error;
};

// Null (with the reason given to the benchmark) when the systems are broken.
ParticleWorld* GetWorld(benchmark::State& state)
{
    static ParticleWorld* world = new ParticleWorld();
    if (!world->error.empty())
    {
        state.SkipWithError(world->error.c_str());
        return nullptr;
    }
    return world;
}

void SetCounters(benchmark::State& state, ParticleWorld& world)
{
    int particles = 0;
    for (ParticleSystem& system : world.systems)
        particles += system.emitter->GetParticleCount();
    state.counters["systems"] = kSystemCount;
    state.counters["particles"] = particles;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * particles);
}

// The whole frame: emission and animation of every system, then every
// renderer's quads written and drawn.
void BM_ParticleFrame(benchmark::State& state)
{
    ParticleWorld* particles = GetWorld(state);
    if (particles == nullptr)
        return;
    ParticleWorld& world = *particles;
    for (auto _ : state)
    {
        world.AdvanceTime();
        ParticleEmitter::UpdateAllParticleSystems();
        world.RenderAll();
        world.EndFrame();
    }
    SetCounters(state, world);
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMillisecond);

// The simulation half alone: emission and animation.
void BM_ParticleSimulation(benchmark::State& state)
{
    ParticleWorld* particles = GetWorld(state);
    if (particles == nullptr)
        return;
    ParticleWorld& world = *particles;
    for (auto _ : state)
    {
        world.AdvanceTime();
        ParticleEmitter::UpdateAllParticleSystems();
    }
    SetCounters(state, world);
}
BENCHMARK(BM_ParticleSimulation)->Unit(benchmark::kMillisecond);

// The vertex half alone, on full stores: every renderer's quads written into
// the dynamic buffer and drawn.
void BM_ParticleVertexWriting(benchmark::State& state)
{
    ParticleWorld* particles = GetWorld(state);
    if (particles == nullptr)
        return;
    ParticleWorld& world = *particles;
    for (auto _ : state)
    {
        world.RenderAll();
        world.EndFrame();
    }
    SetCounters(state, world);
}
BENCHMARK(BM_ParticleVertexWriting)->Unit(benchmark::kMillisecond);
} // namespace
