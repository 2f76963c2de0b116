// Fuzzes the data builder's scene descriptions: the JSON reader and its
// checks, then, for a description that reads, the making of its objects with
// every field set through the classes' own serialization. A description is
// either refused with one message that names its file, or every object it
// asked for is made; nothing may crash or read out of bounds on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Mono/MonoScript.h"
#include "Tools/DataBuilder/BuiltinResourceMeshes.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/MadeObjects.h"
#include "Tools/DataBuilder/SceneBuilder.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
const char* const kFile = "Fuzz.json";

// One built-in resource for {"builtin": ...} references to find.
Object* gCube = nullptr;

void Check(bool condition)
{
    if (!condition)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeDataBuilderClasses();
    const BuiltinMeshRecipe cube = {10202, "Cube.mb", kBuiltinMeshCube};
    gCube = MakeBuiltinMesh(cube);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SceneDescription scene;
    std::string error;
    if (!ParseSceneDescription(text, "Fuzz", kFile, scene, error))
    {
        Check(error.compare(0, std::string(kFile).size() + 2, std::string(kFile) + ": ") == 0);
        return 0;
    }
    Check(scene.objects.size() <= kMaxSceneObjects);

    MadeObjects made;
    SceneBuildInputs inputs;
    // No content folder: every file an asset names is missing.
    inputs.contentFolder = "/nonexistent-torvu-content";
    inputs.builtins.emplace("Cube.mb", gCube);
    std::set<std::string> scripts;
    for (const SceneObjectDescription& object : scene.objects)
    {
        for (const SceneComponentDescription& component : object.components)
        {
            if (!component.script.empty())
                scripts.insert(component.script);
        }
    }
    for (const std::string& name : scripts)
    {
        MonoScript* script = made.Make<MonoScript>(made.m_Assets);
        script->Init("", 0, name, "GameScripts.dll", false);
        inputs.scripts[name] = script;
    }
    BuiltScene built;
    if (BuildSceneObjects(scene, inputs, made, built, error))
        Check(built.objects.size() >= scene.assets.size() + 2 * scene.objects.size());
    else
        Check(error.compare(0, std::string(kFile).size() + 2, std::string(kFile) + ": ") == 0);
    return 0;
}
