/*
 * Times the CPU work that turns a scene into sorted pass records, as a whole chain and in parts.
 * GetWorld builds one PrepWorld on first use and gives the same objects, lights and camera to the
 * three benchmarks. Each takes the camera's visible list from a DoCull call; the two queue
 * benchmarks then run Build and SortRenderPassData on the camera's retained queue, while the light
 * benchmark goes straight to RenderSettings. Culling has to come first, because its visible list
 * is the input of what follows.
 */
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderQueue.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/RendererHooks.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/RecordingGL.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/ComponentUtility.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Shaders/Shader.h"

// Rendering preparation of one camera frame on the recording device: culling
// 1,000 mesh renderers (all in view), building the retained queue's object
// and pass records with light selection against 8 lights (2 directional,
// 6 point, 2 pixel lights per object allowed), and sorting the passes. Half
// the renderers use the built-in "Default" shader, half a shader with a
// per-pixel pass. Nothing is drawn. Items are renderers.
namespace
{
// Both sizes must stay above 1, since the placement below divides by size minus one. An even width
// also keeps each column on one material, as the index modulo 2 then depends on the column alone.
const int kGridWidth = 40;
const int kGridDepth = 25;
const int kRendererCount = kGridWidth * kGridDepth;

const char* const kPixelLitShader = "Shader \"BenchPixelLit\" { SubShader {"
                                    " Pass { Tags { \"LightMode\" = \"PixelOrNone\" } Color (0.2,0.2,0.2,1) }"
                                    " Pass { Tags { \"LightMode\" = \"Vertex\" } Lighting On }"
                                    " Pass { Tags { \"LightMode\" = \"Pixel\" } Blend One One } } }";

// Eight corners shared by twelve triangles, two to a face: corners 0 to 3 lie at z = -1, corners 4
// to 7 at z = 1. Each triangle is wound so that the cross product of the edges from its first
// corner points out of the box: 0, 2, 1 gives (2,2,0) x (2,0,0) = (0,0,-4), the -z side. Keep that
// order when changing indices.
Mesh* MakeBox()
{
    const Vector3f vertices[8] = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                                  Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};
    const uint32_t triangles[36] = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                    3, 6, 2, 3, 7, 6, 1, 2, 6, 1, 6, 5, 0, 4, 7, 0, 7, 3};
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->SetVertices(vertices, 8);
    mesh->SetTriangles(triangles, 36, 0, false);
    mesh->RecalculateBounds();
    return mesh;
}

// The context slot is where accessors such as GetRenderManager find the manager. Class ID and slot
// must belong together, as nothing here compares them.
Object* MakeManager(int classID, int slot)
{
    Object* manager = Object::Produce(classID);
    SetManagerPtrInContext(slot, manager);
    return manager;
}

// The component list ends at the first null, so leaving out c2 stops it after c1. The cast gives
// the terminator the same pointer type as the names.
Torvu::GameObject& MakeObject(const char* name, const char* c1, const char* c2 = nullptr)
{
    return CreateGameObject(name, "Transform", c1, c2, static_cast<const char*>(nullptr));
}

// Built once: a process starts the object model only once.
struct PrepWorld
{
    // Works from the bottom up, so that each step finds what it depends on: classes are registered
    // before Produce makes objects of them, the device is set before the mesh and materials are
    // made, and the managers are in place before the game objects.
    PrepWorld()
    {
        gGraphicsCaps.InitGLES();
        InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterMiscClasses,
                               &RegisterFiltersClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                               &RegisterCameraClasses},
                              kObjectModelRunning);
        device.reset(new GfxDevice());
        SetGfxDevice(device.get());
        InstallRendererHooks();

        MakeManager(ClassID(RenderManager), ManagerContext::kRenderManager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        MakeManager(ClassID(Scene), ManagerContext::kScene);
        MakeManager(ClassID(RenderSettings), ManagerContext::kRenderSettings);
        QualitySettings* quality =
            static_cast<QualitySettings*>(MakeManager(ClassID(QualitySettings), ManagerContext::kQualitySettings));
        quality->SetPixelLightCount(2);

        mesh = MakeBox();
        materials[0] = Torvu::Material::CreateMaterial(gDefaultString, 0);
        materials[1] = Torvu::Material::CreateMaterial(kPixelLitShader, 0);

        for (int i = 0; i < kRendererCount; i++)
        {
            Torvu::GameObject& object = MakeObject("Box", "MeshFilter", "MeshRenderer");
            // Spreads the columns evenly over x from -30 to 30 and the rows over z from 0 to 60.
            // Renderer 41 is column 1, row 1: x = -30 + 60 / 39, about -28.46, and z = 60 / 24 =
            // 2.5.
            const float x = -30.0F + 60.0F * static_cast<float>(i % kGridWidth) / (kGridWidth - 1);
            const float z = 60.0F * static_cast<float>(i / kGridWidth) / (kGridDepth - 1);
            object.QueryComponent<Transform>()->SetPosition(Vector3f(x, 0.0F, z));
            object.QueryComponent<MeshFilter>()->SetSharedMesh(PPtr<Mesh>(mesh->GetInstanceID()));
            MeshRenderer& renderer = *object.QueryComponent<MeshRenderer>();
            renderer.SetMaterialCount(1);
            renderer.SetMaterial(PPtr<Torvu::Material>(materials[i % 2]->GetInstanceID()), 0);
        }

        for (int i = 0; i < 8; i++)
        {
            Torvu::GameObject& object = MakeObject("Light", "Light");
            Light& light = *object.QueryComponent<Light>();
            // Lights 0 and 1 are turned 0.5 and 1.5 radians about x. Lights 2 to 7 run diagonally
            // over the grid from (-25, 2, 0) to (25, 2, 50), 10 apart in x and z; with a range of
            // 15 each reaches only part of the boxes, so the lights that matter differ from object
            // to object.
            if (i < 2)
            {
                light.SetType(Light::kLightDirectional);
                object.QueryComponent<Transform>()->SetRotation(
                    AxisAngleToQuaternion(Vector3f(1, 0, 0), 0.5F + static_cast<float>(i)));
            }
            else
            {
                light.SetType(Light::kLightPoint);
                light.SetRange(15.0F);
                object.QueryComponent<Transform>()->SetPosition(
                    Vector3f(-25.0F + 10.0F * static_cast<float>(i - 2), 2.0F, 10.0F * static_cast<float>(i - 2)));
            }
        }

        Torvu::GameObject& cameraObject = MakeObject("Camera", "Camera");
        cameraObject.QueryComponent<Transform>()->SetPosition(Vector3f(0.0F, 0.0F, -60.0F));
        camera = cameraObject.QueryComponent<Camera>();
        GetRenderManager().SetCurrentCamera(camera);
        // Runs after all transforms, meshes and materials are set, so that the first cull works on
        // the finished scene.
        Renderer::UpdateAllRenderers();
    }

    RecordingGL gl;
    std::unique_ptr<GfxDevice> device;
    Mesh* mesh = nullptr;
    Torvu::Material* materials[2] = {nullptr, nullptr};
    Camera* camera = nullptr;
};

// Made on the first call and never deleted, so the device stays valid until the process ends.
PrepWorld& GetWorld()
{
    static PrepWorld* world = new PrepWorld();
    return *world;
}

void BM_RenderPreparation(benchmark::State& state)
{
    PrepWorld& world = GetWorld();
    RetainedRenderQueue& queue = world.camera->GetRetainedQueue();
    for (auto _ : state)
    {
        world.camera->DoCull(true, world.camera->GetPosition(), false);
        queue.Build(*world.camera, world.camera->GetVisibleList(), nullptr, std::string());
        queue.SortRenderPassData(queue.GetPassRecords());
        benchmark::DoNotOptimize(queue.GetPassRecords().data());
    }
    // Items count the renderers in the scene, not those that passed culling; the visible counter
    // shows whether the two agree. The counters are read after the loop and describe its last
    // iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRendererCount);
    state.counters["visible"] = static_cast<double>(world.camera->GetVisibleList().size());
    state.counters["passes"] = static_cast<double>(queue.GetPassRecords().size());
    state.counters["light_bytes"] = static_cast<double>(queue.GetLightBlock().GetUsedSize());
}

// The queue's build (with light selection) and sort alone, after one cull.
void BM_QueueBuildAndSort(benchmark::State& state)
{
    PrepWorld& world = GetWorld();
    RetainedRenderQueue& queue = world.camera->GetRetainedQueue();
    world.camera->DoCull(true, world.camera->GetPosition(), false);
    for (auto _ : state)
    {
        queue.Build(*world.camera, world.camera->GetVisibleList(), nullptr, std::string());
        queue.SortRenderPassData(queue.GetPassRecords());
        benchmark::DoNotOptimize(queue.GetPassRecords().data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kRendererCount);
}

// Light selection alone, for the same objects.
void BM_LightSelection(benchmark::State& state)
{
    PrepWorld& world = GetWorld();
    world.camera->DoCull(true, world.camera->GetPosition(), false);
    const std::vector<SceneSlot*>& visible = world.camera->GetVisibleList();
    const RenderSettings& settings = *GetRenderSettings();
    DumbMemoryBlock output(8192);
    DumbMemoryBlock scratch(8192);
    for (auto _ : state)
    {
        // Reset before the walk over the objects and not between them, so all the calls of one
        // iteration share the block.
        output.Reset();
        // The 2 is the number PrepWorld gives to SetPixelLightCount; change both together to keep
        // this comparable with the queue benchmarks.
        for (SceneSlot* slot : visible)
            settings.ClassifyLights(*slot->node, 2, true, output, scratch);
        benchmark::DoNotOptimize(output.GetData());
    }
    // Here an item is one ClassifyLights call, so the visible count is used instead of the fixed
    // renderer count.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(visible.size()));
}
} // namespace

BENCHMARK(BM_RenderPreparation)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueueBuildAndSort)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LightSelection)->Unit(benchmark::kMicrosecond);
