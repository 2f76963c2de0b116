#include "Tools/DataBuilder/DataBuilder.h"

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/BuiltinResourceMeshes.h"
#include "Tools/DataBuilder/BuiltinResourceShaders.h"
#include "Tools/DataBuilder/BuiltinResourceTextures.h"
#include "Tools/DataBuilder/SceneRecipe.h"

const char* const kGameScriptsAssembly = "GameScripts.dll";
const char* const kBuiltinResourceFileName = "torvu default resources";

namespace
{
const char* const kEngineAssemblyFile = "TorvuEngine.dll";
const char* const kEngineAssemblyIdentifierName = "Torvu Engine Special";
const char* const kMainDataFile = "mainData";

// The game's script classes, each stored once as a script asset in
// "mainData" (the other levels refer to them there).
const char* const kScriptClasses[] = {"LevelAnnouncer", "LevelSwitcher", "Spinner"};
enum ScriptIndex
{
    kLevelAnnouncerScript = 0,
    kLevelSwitcherScript,
    kSpinnerScript,
    kScriptCount
};

// Spinners stand on a square grid this far apart, centred on the origin.
const float kSpinnerSpacing = 2.0F;

// Everything the builder makes lives until the files are written; deleted
// afterwards. A game object takes its components with it.
class MadeObjects
{
public:
    ~MadeObjects()
    {
        for (std::vector<Object*>* group : {&m_GameObjects, &m_Assets})
        {
            for (size_t i = group->size(); i-- > 0;)
                delete (*group)[i];
            group->clear();
        }
    }

    template<class T>
    T* Make(std::vector<Object*>& group)
    {
        T* object = static_cast<T*>(Object::Produce(T::GetClassIDStatic()));
        object->Reset();
        group.push_back(object);
        return object;
    }

    Object* MakeManager(int classID)
    {
        Object* manager = Object::Produce(classID);
        if (manager == nullptr)
            return nullptr;
        manager->Reset();
        manager->SetName(Object::ClassIDToString(classID).c_str());
        m_Assets.push_back(manager);
        return manager;
    }

    std::vector<Object*> m_Components;
    std::vector<Object*> m_GameObjects;
    std::vector<Object*> m_Assets;
};

struct SceneScripts
{
    MonoScript* scripts[kScriptCount];
    int fileIDs[kScriptCount];
};

// The assets of the built-in resource file, made before any file is written:
// "mainData" names the shaders in its shader map.
struct BuiltinAssets
{
    struct Placed
    {
        Object* object;
        int fileID;
    };
    std::vector<Placed> objects;
    // Parallel to the shader table.
    std::vector<Shader*> shaders;
};

// A game object carrying its components, written in that order. The objects
// are built in place rather than activated: nothing in the builder may wake
// behaviours, and the stored active bit activates them when the player loads.
class SceneWriter
{
public:
    SceneWriter(SerializedFileWriter& writer, MadeObjects& made, int firstFileID)
        : m_Writer(writer)
        , m_Made(made)
        , m_NextFileID(firstFileID)
    {
    }

    Torvu::GameObject& AddGameObject(const std::string& name, const Vector3f& position)
    {
        Torvu::GameObject* gameObject = m_Made.Make<Torvu::GameObject>(m_Made.m_GameObjects);
        gameObject->SetName(name.c_str());
        gameObject->SetActiveBitInternal(true);
        m_Writer.AddObject(*gameObject, m_NextFileID++);

        Transform* transform = m_Made.Make<Transform>(m_Made.m_Components);
        transform->SetLocalPosition(position);
        Attach(*gameObject, *transform);
        return *gameObject;
    }

    void AddBehaviour(Torvu::GameObject& gameObject, MonoScript& script)
    {
        MonoBehaviour* behaviour = m_Made.Make<MonoBehaviour>(m_Made.m_Components);
        behaviour->SetScript(PPtr<MonoScript>(&script));
        Attach(gameObject, *behaviour);
    }

private:
    void Attach(Torvu::GameObject& gameObject, Torvu::Component& component)
    {
        gameObject.GetComponentContainerInternal().push_back(
            Torvu::GameObject::ComponentPair(component.GetClassID(), ImmediatePtr<Torvu::Component>(&component)));
        component.SetGameObject(&gameObject);
        m_Writer.AddObject(component, m_NextFileID++);
    }

    SerializedFileWriter& m_Writer;
    MadeObjects& m_Made;
    int m_NextFileID;
};

void AddSceneObjects(SceneWriter& scene, const SceneRecipe& recipe, const SceneScripts& scripts)
{
    Torvu::GameObject& level = scene.AddGameObject(recipe.name, Vector3f(0.0F, 0.0F, 0.0F));
    scene.AddBehaviour(level, *scripts.scripts[kLevelAnnouncerScript]);
    if (recipe.hasLevelSwitcher)
        scene.AddBehaviour(level, *scripts.scripts[kLevelSwitcherScript]);

    int columns = 1;
    while (columns * columns < recipe.spinnerCount)
        columns++;
    const float origin = -0.5F * kSpinnerSpacing * static_cast<float>(columns - 1);
    for (int i = 0; i < recipe.spinnerCount; i++)
    {
        char name[32];
        snprintf(name, sizeof(name), "Spinner %d", i);
        const Vector3f position(origin + kSpinnerSpacing * static_cast<float>(i % columns), 0.0F,
                                origin + kSpinnerSpacing * static_cast<float>(i / columns));
        Torvu::GameObject& spinner = scene.AddGameObject(name, position);
        scene.AddBehaviour(spinner, *scripts.scripts[kSpinnerScript]);
    }
}

void ConfigureManager(Object& manager, int slot, const std::vector<const SceneRecipe*>& levels,
                      const SceneScripts& scripts, const BuiltinAssets& builtins)
{
    if (slot == ManagerContext::kMonoManager)
    {
        MonoManager& monoManager = static_cast<MonoManager&>(manager);
        monoManager.SetAssemblyName(MonoManager::kEngineAssembly, kEngineAssemblyFile, kEngineAssemblyIdentifierName);
        monoManager.SetAssemblyName(MonoManager::kScriptAssemblies, kGameScriptsAssembly, kGameScriptsAssembly);
        for (MonoScript* script : scripts.scripts)
            monoManager.GetScripts().insert(PPtr<MonoScript>(script));
    }
    else if (slot == ManagerContext::kBuildSettings)
    {
        std::vector<std::string> scenePaths;
        for (const SceneRecipe* recipe : levels)
            scenePaths.push_back(std::string("Scenes/") + recipe->name + ".scene");
        static_cast<BuildSettings&>(manager).SetLevels(scenePaths);
    }
    else if (slot == ManagerContext::kScriptMapper)
    {
        // Scripts, fallbacks and pass references find the built-in shaders
        // by the names their texts declare.
        size_t count = 0;
        const BuiltinShaderEntry* entries = GetBuiltinShaderEntries(count);
        ScriptMapper::ShaderMap& shaders = static_cast<ScriptMapper&>(manager).GetShaders();
        for (size_t i = 0; i < count && i < builtins.shaders.size(); i++)
            shaders.Add(builtins.shaders[i], entries[i].name);
    }
}

bool IsConcreteClass(int classID)
{
    if (classID < 0)
        return false;
    Object::RTTI* rtti = Object::ClassIDToRTTI(classID);
    return rtti != nullptr && !rtti->isAbstract;
}

bool WriteFile(SerializedFileWriter& writer, const std::string& folder, const std::string& name)
{
    const std::string path = AppendPathName(folder, name);
    if (writer.WriteToFile(path, SerializedFileWriter::kLittleEndian))
        return true;
    ErrorString("Could not write " + path);
    return false;
}

bool WriteMainData(const std::string& folder, const std::vector<const SceneRecipe*>& levels, MadeObjects& made,
                   SceneScripts& scripts, const BuiltinAssets& builtins)
{
    SerializedFileWriter writer;
    const FileIdentifier resources(kResourcePath);
    for (const BuiltinAssets::Placed& placed : builtins.objects)
        writer.MapExternalObject(placed.object->GetInstanceID(), resources, placed.fileID);
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        const int classID = context.m_SlotClassIDs[slot];
        if (!IsConcreteClass(classID))
            continue;
        Object* manager = made.MakeManager(classID);
        if (manager == nullptr)
            continue;
        ConfigureManager(*manager, slot, levels, scripts, builtins);
        writer.AddObject(*manager, slot + 1);
    }

    int fileID = ManagerContext::kGlobalManagerCount + 1;
    for (int i = 0; i < kScriptCount; i++)
    {
        scripts.fileIDs[i] = fileID;
        writer.AddObject(*scripts.scripts[i], fileID++);
    }

    SceneWriter scene(writer, made, fileID);
    AddSceneObjects(scene, *levels[0], scripts);
    return WriteFile(writer, folder, kMainDataFile);
}

bool WriteLevel(const std::string& folder, int level, const SceneRecipe& recipe, MadeObjects& made,
                const SceneScripts& scripts)
{
    SerializedFileWriter writer;
    const FileIdentifier mainData(kMainDataFile);
    for (int i = 0; i < kScriptCount; i++)
        writer.MapExternalObject(scripts.scripts[i]->GetInstanceID(), mainData, scripts.fileIDs[i]);
    SceneWriter scene(writer, made, 1);
    AddSceneObjects(scene, recipe, scripts);
    char name[32];
    snprintf(name, sizeof(name), "level%d", level - 1);
    return WriteFile(writer, folder, name);
}

// The engine's built-in assets arrive with their subsystems: so far the
// computed textures, the primitive meshes, the shaders and the default
// materials. References to anything else in the file fail softly.
bool MakeBuiltinAssets(const std::string& shaderFolder, MadeObjects& made, BuiltinAssets& builtins)
{
    std::vector<std::string> texts;
    if (!ReadBuiltinShaderTexts(shaderFolder, texts))
        return false;

    size_t count = 0;
    const BuiltinTextureRecipe* recipes = GetBuiltinTextureRecipes(count);
    for (size_t i = 0; i < count; i++)
    {
        Texture2D* texture = MakeBuiltinTexture(recipes[i]);
        if (texture == nullptr)
        {
            ErrorString(std::string("Could not make the built-in texture ") + recipes[i].name);
            return false;
        }
        made.m_Assets.push_back(texture);
        builtins.objects.push_back({texture, recipes[i].fileID});
    }

    const BuiltinMeshRecipe* meshes = GetBuiltinMeshRecipes(count);
    for (size_t i = 0; i < count; i++)
    {
        Mesh* mesh = MakeBuiltinMesh(meshes[i]);
        if (mesh == nullptr)
        {
            ErrorString(std::string("Could not make the built-in mesh ") + meshes[i].name);
            return false;
        }
        made.m_Assets.push_back(mesh);
        builtins.objects.push_back({mesh, meshes[i].fileID});
    }

    if (!MakeBuiltinShaders(shaderFolder, texts, builtins.shaders))
        return false;
    const BuiltinShaderEntry* entries = GetBuiltinShaderEntries(count);
    for (size_t i = 0; i < count; i++)
    {
        made.m_Assets.push_back(builtins.shaders[i]);
        builtins.objects.push_back({builtins.shaders[i], entries[i].fileID});
    }

    // Made after the shaders they use, so that they are deleted first.
    const BuiltinMaterialRecipe* materials = GetBuiltinMaterialRecipes(count);
    for (size_t i = 0; i < count; i++)
    {
        const BuiltinShaderEntry* entry = FindBuiltinShaderEntry(materials[i].shaderName);
        Texture2D* texture = nullptr;
        for (const BuiltinAssets::Placed& placed : builtins.objects)
        {
            if (materials[i].textureName != nullptr && placed.fileID == materials[i].textureFileID &&
                placed.object->IsDerivedFrom(ClassID(Texture2D)))
                texture = static_cast<Texture2D*>(placed.object);
        }
        Torvu::Material* material =
            entry == nullptr ? nullptr : MakeBuiltinMaterial(materials[i], *builtins.shaders[entry - entries], texture);
        if (material == nullptr)
        {
            ErrorString(std::string("Could not make the built-in material ") + materials[i].name);
            return false;
        }
        made.m_Assets.push_back(material);
        builtins.objects.push_back({material, materials[i].fileID});
    }
    return true;
}

bool WriteBuiltinResources(const std::string& folder, const BuiltinAssets& builtins)
{
    SerializedFileWriter writer;
    for (const BuiltinAssets::Placed& placed : builtins.objects)
    {
        if (writer.AddObject(*placed.object, placed.fileID) == 0)
            return false;
    }
    return WriteFile(writer, folder, kBuiltinResourceFileName);
}

bool CopyAssemblies(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const char* const files[] = {kEngineAssemblyFile, "TorvuDomainLoad.exe", kGameScriptsAssembly};
    for (const char* file : files)
    {
        for (const std::string& name : {std::string(file), std::string(file) + ".mdb"})
        {
            const fs::path source = fs::path(from) / name;
            if (!fs::exists(source, error))
            {
                // The debug symbols are optional; the assemblies are not.
                if (name == file)
                {
                    ErrorString("Missing assembly " + source.string());
                    return false;
                }
                continue;
            }
            const fs::path target = fs::path(to) / name;
            fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
            // The copy keeps the original's time, so that a build which wrote
            // the assemblies into the output folder still sees them up to date.
            if (!error)
                fs::last_write_time(target, fs::last_write_time(source, error), error);
            if (error)
            {
                ErrorString("Could not copy " + source.string() + ": " + error.message());
                return false;
            }
        }
    }
    return true;
}
} // namespace

void InitializeDataBuilderClasses()
{
    // The builder makes and writes objects but never runs them: no class
    // initialises and no message is sent.
    InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterFiltersClasses,
                           &RegisterMiscClasses, &RegisterInputClasses, &RegisterMonoClasses, &RegisterShadersClasses},
                          kObjectModelLoading);
    // Shaders are checked against the device the data is for while they
    // parse; its figures are fixed, whatever machine builds.
    gGraphicsCaps.InitGLES();
}

namespace
{
// Everything is written into a hidden folder beside the output, which takes
// the output's place only once every file is there: a failed build leaves the
// previous folder as it was.
bool FillDataFolder(const DataBuilderOptions& options, const std::vector<const SceneRecipe*>& levels,
                    const std::string& folder)
{
    // The assemblies first, so that the data files written after them are the
    // newer ones.
    if (!options.assemblyFolder.empty() && !CopyAssemblies(options.assemblyFolder, folder))
        return false;

    MadeObjects made;
    BuiltinAssets builtins;
    if (!MakeBuiltinAssets(options.shaderFolder, made, builtins))
        return false;

    SceneScripts scripts;
    for (int i = 0; i < kScriptCount; i++)
    {
        MonoScript* script = made.Make<MonoScript>(made.m_Assets);
        script->Init("", 0, kScriptClasses[i], kGameScriptsAssembly, false);
        script->SetName(kScriptClasses[i]);
        scripts.scripts[i] = script;
        scripts.fileIDs[i] = 0;
    }

    if (!WriteMainData(folder, levels, made, scripts, builtins))
        return false;
    for (size_t level = 1; level < levels.size(); level++)
    {
        if (!WriteLevel(folder, static_cast<int>(level), *levels[level], made, scripts))
            return false;
    }
    return WriteBuiltinResources(folder, builtins);
}

// Puts `staged` where `output` is. An existing output is swapped with it in
// one step where the file system can, so that the folder never goes missing
// for a reader (the build reads assemblies from it while the builder runs);
// otherwise it is moved aside first. The old folder is removed once the new
// one is in place.
bool ReplaceFolder(const std::filesystem::path& staged, const std::filesystem::path& output,
                   const std::filesystem::path& aside)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const bool hadOutput = fs::exists(output, error);
    if (hadOutput && renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, output.c_str(), RENAME_EXCHANGE) == 0)
    {
        fs::remove_all(staged, error);
        return true;
    }
    if (hadOutput)
    {
        fs::rename(output, aside, error);
        if (error)
        {
            ErrorString("Could not move " + output.string() + " aside: " + error.message());
            return false;
        }
    }
    fs::rename(staged, output, error);
    if (error)
    {
        ErrorString("Could not move the new data folder to " + output.string() + ": " + error.message());
        std::error_code ignored;
        if (hadOutput)
            fs::rename(aside, output, ignored);
        return false;
    }
    if (hadOutput)
        fs::remove_all(aside, error);
    return true;
}
} // namespace

bool BuildDataFolder(const DataBuilderOptions& options)
{
    namespace fs = std::filesystem;
    const std::vector<const SceneRecipe*> levels = OrderSceneRecipes(options.firstScene);
    if (levels.empty())
    {
        ErrorString("Unknown scene " + options.firstScene);
        return false;
    }

    // A trailing separator would leave the folder's name empty.
    fs::path output = fs::path(options.outputFolder).lexically_normal();
    if (!output.has_filename())
        output = output.parent_path();
    fs::path parent = output.parent_path();
    if (parent.empty())
        parent = ".";
    const std::string suffix = std::to_string(static_cast<long>(getpid()));
    const fs::path staged = parent / ("." + output.filename().string() + ".building-" + suffix);
    const fs::path aside = parent / ("." + output.filename().string() + ".old-" + suffix);

    std::error_code error;
    fs::create_directories(parent, error);
    if (!error)
    {
        fs::remove_all(staged, error);
        if (!error)
            fs::create_directory(staged, error);
    }
    if (error)
    {
        ErrorString("Could not make " + staged.string() + ": " + error.message());
        return false;
    }

    if (FillDataFolder(options, levels, staged.string()) && ReplaceFolder(staged, output, aside))
        return true;
    fs::remove_all(staged, error);
    return false;
}
