#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/ObjectSerialization.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Serialize/TypeTree.h"

// A scene's worth of engine objects through their own redirects: 100,000 game
// objects with one component each, every object written or read on its own,
// as a serialized file stores them. Items are objects (game objects and
// components alike); bytes are the objects' data.
namespace
{
const int kGameObjectCount = 100000;

struct Scene
{
    std::vector<Object*> objects;   // game object, then its component
    std::vector<std::uint8_t> data; // every object's data, one after another
    std::vector<int> offsets;       // where each object's data starts
    std::vector<int> sizes;
    TypeTree gameObjectTree;
    TypeTree componentTree;
};

void StartObjectModel()
{
    InitializeObjectModel({&RegisterBaseClassesClasses}, kObjectModelComplete);
}

Scene& GetScene()
{
    static Scene* scene = nullptr;
    if (scene != nullptr)
        return *scene;
    StartObjectModel();
    scene = new Scene();
    scene->objects.reserve(2 * kGameObjectCount);
    std::vector<std::uint8_t> buffer;
    for (int i = 0; i < kGameObjectCount; i++)
    {
        Torvu::GameObject* gameObject = static_cast<Torvu::GameObject*>(Object::Produce(ClassID(GameObject)));
        Torvu::Component* component = static_cast<Torvu::Component*>(Object::Produce(ClassID(Component)));
        gameObject->SetName(("Enemy Spawn Point " + std::to_string(i)).c_str());
        gameObject->SetLayer(i % 32);
        gameObject->SetTag(i % 8);
        gameObject->AddComponent(component);
        scene->objects.push_back(gameObject);
        scene->objects.push_back(component);
    }
    for (Object* object : scene->objects)
    {
        const int size = WriteObjectToVector(*object, buffer);
        scene->offsets.push_back(static_cast<int>(scene->data.size()));
        scene->sizes.push_back(size);
        scene->data.insert(scene->data.end(), buffer.begin(), buffer.begin() + size);
    }
    GenerateTypeTree(*scene->objects[0], scene->gameObjectTree);
    GenerateTypeTree(*scene->objects[1], scene->componentTree);
    return *scene;
}

void ReportObjects(benchmark::State& state, const Scene& scene)
{
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.objects.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(scene.data.size()));
}

void BM_ObjectStreamedWrite(benchmark::State& state)
{
    Scene& scene = GetScene();
    std::vector<std::uint8_t> buffer;
    std::vector<std::uint8_t> output;
    output.reserve(scene.data.size());
    for (auto _ : state)
    {
        output.clear();
        for (Object* object : scene.objects)
        {
            const int size = WriteObjectToVector(*object, buffer);
            output.insert(output.end(), buffer.begin(), buffer.begin() + size);
        }
        benchmark::DoNotOptimize(output.data());
    }
    ReportObjects(state, scene);
}
BENCHMARK(BM_ObjectStreamedWrite)->Unit(benchmark::kMillisecond);

void BM_ObjectStreamedRead(benchmark::State& state)
{
    Scene& scene = GetScene();
    const std::uint8_t* data = scene.data.data();
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.objects.size(); i++)
            ReadObjectFromBuffer(*scene.objects[i], data + scene.offsets[i], scene.sizes[i]);
        benchmark::ClobberMemory();
    }
    ReportObjects(state, scene);
}
BENCHMARK(BM_ObjectStreamedRead)->Unit(benchmark::kMillisecond);

// The same data read through the stored type trees (the path of data whose
// layout differs from the running classes').
void BM_ObjectSafeBinaryRead(benchmark::State& state)
{
    Scene& scene = GetScene();
    const std::uint8_t* data = scene.data.data();
    for (auto _ : state)
    {
        for (size_t i = 0; i < scene.objects.size(); i++)
        {
            const TypeTree& tree = (i % 2) == 0 ? scene.gameObjectTree : scene.componentTree;
            SafeReadObjectFromBuffer(*scene.objects[i], tree, data + scene.offsets[i], scene.sizes[i]);
        }
        benchmark::ClobberMemory();
    }
    ReportObjects(state, scene);
}
BENCHMARK(BM_ObjectSafeBinaryRead)->Unit(benchmark::kMillisecond);
} // namespace
