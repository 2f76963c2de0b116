#include "Tools/DataBuilder/DataBuilder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>
#include <vector>

#include "Runtime/Animation/RegisterAnimationClasses.h"
#include "Runtime/Audio/RegisterAudioClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/BaseClasses/RegisterBaseClasses.h"
#include "Runtime/BaseClasses/Tags/TagManager.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Camera/RegisterCameraClasses.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/RegisterDynamicsClasses.h"
#include "Runtime/Effects/RegisterEffectsClasses.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/RegisterFiltersClasses.h"
#include "Runtime/GUI/RegisterGUIClasses.h"
#include "Runtime/GfxDevice/opengles/GraphicsCaps.h"
#include "Runtime/Graphics/RegisterGraphicsClasses.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/RegisterInputClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/RegisterMiscClasses.h"
#include "Runtime/Mono/AssemblyDigests.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RegisterMonoClasses.h"
#include "Runtime/Particles/RegisterParticleClasses.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/SerializeWriter/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/RegisterShadersClasses.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RegisterTextClasses.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/DataBuilder/BuiltinResourceFont.h"
#include "Tools/DataBuilder/BuiltinResourceMeshes.h"
#include "Tools/DataBuilder/BuiltinResourceShaders.h"
#include "Tools/DataBuilder/BuiltinResourceSkin.h"
#include "Tools/DataBuilder/BuiltinResourceTextures.h"
#include "Tools/DataBuilder/EnumeratedFields.h"
#include "Tools/DataBuilder/LevelGenerator.h"
#include "Tools/DataBuilder/LevelTable.h"
#include "Tools/DataBuilder/MadeObjects.h"
#include "Tools/DataBuilder/RigContent.h"
#include "Tools/DataBuilder/SceneBuilder.h"
#include "Tools/DataBuilder/SceneDescription.h"
#include "Tools/DataBuilder/SceneList.h"
#include "Tools/DataBuilder/ScriptClasses.h"

const char* const kGameScriptsAssembly = "GameScripts.dll";
const char* const kGameSupportAssembly = "GameSupport.dll";
const char* const kBuiltinResourceFileName = "torvu default resources";

namespace
{
const char* const kEngineAssemblyFile = "TorvuEngine.dll";
const char* const kEngineAssemblyIdentifierName = "Torvu Engine Special";
const char* const kMainDataFile = "mainData";
// The assemblies copied into the data folder, each with its debug symbols
// (name + ".mdb") when there are any.
const char* const kAssemblyFiles[] = {kEngineAssemblyFile, "TorvuDomainLoad.exe", kGameScriptsAssembly,
                                      kGameSupportAssembly};

// The script assets, one per script class the scenes run, all stored in
// "mainData" (the other levels refer to them there), in name order.
struct SceneScripts
{
    std::vector<MonoScript*> scripts;
    std::vector<int> fileIDs;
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
    // The default GUI skin, stored as encoded data: a script behaviour
    // cannot be made here without running its script.
    BuiltinSkinData skin;
};

// One level as it is written: its description and the objects made from it.
struct BuiltLevel
{
    const SceneDescription* scene;
    BuiltScene built;
};

void ConfigureManager(Object& manager, int slot, const std::vector<BuiltLevel>& levels, const SceneScripts& scripts,
                      const BuiltinAssets& builtins)
{
    if (slot == ManagerContext::kMonoManager)
    {
        MonoManager& monoManager = static_cast<MonoManager&>(manager);
        monoManager.SetAssemblyName(MonoManager::kEngineAssembly, kEngineAssemblyFile, kEngineAssemblyIdentifierName);
        monoManager.SetAssemblyName(MonoManager::kScriptAssemblies, kGameScriptsAssembly, kGameScriptsAssembly);
        monoManager.SetAssemblyName(MonoManager::kScriptAssemblies + 1, kGameSupportAssembly, kGameSupportAssembly);
        for (MonoScript* script : scripts.scripts)
            monoManager.GetScripts().insert(PPtr<MonoScript>(script));
    }
    else if (slot == ManagerContext::kBuildSettings)
    {
        std::vector<std::string> scenePaths;
        for (const BuiltLevel& level : levels)
            scenePaths.push_back(std::string("Scenes/") + level.scene->name + ".scene");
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

bool AddObjects(SerializedFileWriter& writer, const std::vector<Object*>& objects, int& fileID)
{
    for (Object* object : objects)
    {
        if (writer.AddObject(*object, fileID++) == 0)
            return false;
    }
    return true;
}

// A scene's objects, then its scripts' own fields after their behaviours'.
bool AddSceneObjects(SerializedFileWriter& writer, const BuiltScene& built, int& fileID)
{
    if (!AddObjects(writer, built.objects, fileID))
        return false;
    for (const BuiltScriptFields& fields : built.scriptFields)
    {
        if (!writer.AppendFields(*fields.behaviour, fields.values.fields, fields.values.data))
            return false;
    }
    return true;
}

// The global managers, made before the scenes: some components look theirs
// up while they are made. Each is written at its slot + 1.
struct GlobalManagers
{
    std::vector<std::pair<int, Object*>> bySlot;
};

void MakeGlobalManagers(MadeObjects& made, GlobalManagers& managers)
{
    const ManagerContext& context = GetManagerContext();
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; slot++)
    {
        const int classID = context.m_SlotClassIDs[slot];
        if (!IsConcreteClass(classID))
            continue;
        Object* manager = made.MakeManager(classID);
        if (manager != nullptr)
            managers.bySlot.push_back(std::make_pair(slot, manager));
    }
}

bool IsBuilderManager(const GlobalManagers& managers, const Object& manager)
{
    for (const std::pair<int, Object*>& entry : managers.bySlot)
    {
        if (entry.second == &manager)
            return true;
    }
    return false;
}

// Puts the managers into the manager context while the scenes are made, and
// takes them out again before they are deleted; slots someone else filled
// are left alone.
class ScopedManagersInContext
{
public:
    explicit ScopedManagersInContext(const GlobalManagers& managers)
    {
        for (const std::pair<int, Object*>& entry : managers.bySlot)
        {
            if (GetManagerPtrFromContext(entry.first) != nullptr)
                continue;
            SetManagerPtrInContext(entry.first, entry.second);
            m_Slots.push_back(entry.first);
        }
    }
    ~ScopedManagersInContext()
    {
        for (int slot : m_Slots)
            SetManagerPtrInContext(slot, nullptr);
    }
    ScopedManagersInContext(const ScopedManagersInContext&) = delete;
    ScopedManagersInContext& operator=(const ScopedManagersInContext&) = delete;

private:
    std::vector<int> m_Slots;
};

bool WriteMainData(const std::string& folder, const std::vector<BuiltLevel>& levels, const GlobalManagers& managers,
                   SceneScripts& scripts, const BuiltinAssets& builtins)
{
    SerializedFileWriter writer;
    const FileIdentifier resources(kResourcePath);
    for (const BuiltinAssets::Placed& placed : builtins.objects)
        writer.MapExternalObject(placed.object->GetInstanceID(), resources, placed.fileID);
    for (const std::pair<int, Object*>& entry : managers.bySlot)
    {
        ConfigureManager(*entry.second, entry.first, levels, scripts, builtins);
        writer.AddObject(*entry.second, entry.first + 1);
    }

    // The level's managers straight after the global ones: loading reads a
    // file's managers up to its first other object.
    int fileID = ManagerContext::kGlobalManagerCount + 1;
    if (!AddObjects(writer, levels[0].built.managers, fileID))
        return false;
    scripts.fileIDs.clear();
    for (MonoScript* script : scripts.scripts)
    {
        scripts.fileIDs.push_back(fileID);
        writer.AddObject(*script, fileID++);
    }

    return AddSceneObjects(writer, levels[0].built, fileID) && WriteFile(writer, folder, kMainDataFile);
}

bool WriteLevel(const std::string& folder, int level, const BuiltLevel& built, const SceneScripts& scripts,
                const BuiltinAssets& builtins)
{
    SerializedFileWriter writer;
    // "mainData" first, so that it is the file scripts are referred to by.
    const FileIdentifier mainData(kMainDataFile);
    for (size_t i = 0; i < scripts.scripts.size(); i++)
        writer.MapExternalObject(scripts.scripts[i]->GetInstanceID(), mainData, scripts.fileIDs[i]);
    if (built.built.refersToBuiltins)
    {
        const FileIdentifier resources(kResourcePath);
        for (const BuiltinAssets::Placed& placed : builtins.objects)
            writer.MapExternalObject(placed.object->GetInstanceID(), resources, placed.fileID);
    }
    char name[32];
    snprintf(name, sizeof(name), "level%d", level - 1);
    int fileID = 1;
    return AddObjects(writer, built.built.managers, fileID) && AddSceneObjects(writer, built.built, fileID) &&
           WriteFile(writer, folder, name);
}

// The engine's built-in assets arrive with their subsystems: so far the
// computed textures, the primitive meshes, the shaders, the default
// materials, the built-in font and the default GUI skin with its images.
// References to anything else in the file fail softly.
bool MakeBuiltinAssets(const std::string& shaderFolder, const std::string& fontFile, MadeObjects& made,
                       BuiltinAssets& builtins)
{
    std::vector<std::string> texts;
    if (!ReadBuiltinShaderTexts(shaderFolder, texts))
        return false;
    RasterizedFont glyphs;
    if (!RasterizeBuiltinFont(fontFile, glyphs))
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

    const BuiltinSkinTextureRecipe* skinImages = GetBuiltinSkinTextureRecipes(count);
    for (size_t i = 0; i < count; i++)
    {
        Texture2D* texture = MakeBuiltinSkinTexture(skinImages[i]);
        if (texture == nullptr)
        {
            ErrorString(std::string("Could not make the built-in texture ") + skinImages[i].name);
            return false;
        }
        made.m_Assets.push_back(texture);
        builtins.objects.push_back({texture, skinImages[i].fileID});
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

    // The font after its material, its material after its texture, so that
    // each goes before what it uses.
    const BuiltinShaderEntry* textShader = FindBuiltinShaderEntry(kBuiltinFontShaderName);
    BuiltinFontParts font;
    if (textShader == nullptr || !MakeBuiltinFont(glyphs, *builtins.shaders[textShader - entries], font))
    {
        ErrorString(std::string("Could not make the built-in font ") + kBuiltinFontName);
        return false;
    }
    const BuiltinAssets::Placed fontParts[] = {{font.texture, kBuiltinFontTextureFileID},
                                               {font.material, kBuiltinFontMaterialFileID},
                                               {font.font, kBuiltinFontFileID}};
    for (const BuiltinAssets::Placed& placed : fontParts)
    {
        made.m_Assets.push_back(placed.object);
        builtins.objects.push_back(placed);
    }

    // The skin's images and font are in the same file.
    MakeBuiltinSkinData(kBuiltinFontFileID, builtins.skin);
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
    if (writer.AddObjectData(ClassID(MonoBehaviour), builtins.skin.tree, builtins.skin.data, kBuiltinSkinFileID) == 0)
        return false;
    return WriteFile(writer, folder, kBuiltinResourceFileName);
}

// The digests are taken from the copies, the bytes the player will read.
bool WriteDigestList(const std::string& folder, const std::string& listName, const std::vector<std::string>& files)
{
    std::string text;
    for (size_t i = 0; i < files.size(); i++)
    {
        std::string bytes;
        const std::string path = AppendPathName(folder, files[i]);
        if (!ReadStringFromFile(&bytes, path))
        {
            ErrorString("Could not read " + path);
            return false;
        }
        text += DigestLine(files[i], bytes);
    }
    const std::string path = AppendPathName(folder, listName);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
    {
        ErrorString("Could not write " + path);
        return false;
    }
    return true;
}

bool CopyAssemblies(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The runtime reads the debug symbols too: they are listed beside their
    // assemblies.
    std::vector<std::string> copied;
    for (const char* file : kAssemblyFiles)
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
            copied.push_back(name);
        }
    }
    return WriteDigestList(to, kAssemblyDigestsFileName, copied);
}
} // namespace

const char* ScriptAssemblyOf(const std::string& className)
{
    return className == "FrameRateLimiter" ? kGameSupportAssembly : kGameScriptsAssembly;
}

void InitializeDataBuilderClasses()
{
    // The builder makes and writes objects but never runs them: no class
    // initialises and no message is sent.
    InitializeObjectModel({&RegisterBaseClassesClasses, &RegisterGraphicsClasses, &RegisterFiltersClasses,
                           &RegisterMiscClasses, &RegisterInputClasses, &RegisterMonoClasses, &RegisterShadersClasses,
                           &RegisterCameraClasses, &RegisterEffectsClasses, &RegisterDynamicsClasses,
                           &RegisterAudioClasses, &RegisterParticleClasses, &RegisterTextClasses, &RegisterGUIClasses,
                           &RegisterAnimationClasses},
                          kObjectModelLoading);
    // The physics settings (manager slot 10) and physic materials keep their
    // values in the physics kit, so the kit starts although nothing else
    // initialises.
    PhysicsManager::InitializeClass();
    // Shaders are checked against the device the data is for while they
    // parse; its figures are fixed, whatever machine builds.
    gGraphicsCaps.InitGLES();
}

namespace
{
// The built-in resources by their catalogue names, for the scenes'
// {"builtin": NAME} references.
std::multimap<std::string, Object*> BuiltinsByName(const BuiltinAssets& builtins)
{
    BuiltinResourceManager catalogue;
    catalogue.InitializeResources();
    std::multimap<std::string, Object*> byName;
    for (const BuiltinResourceManager::Resources::value_type& entry : catalogue.GetResources())
    {
        for (const BuiltinAssets::Placed& placed : builtins.objects)
        {
            if (placed.fileID == entry.second.fileID)
            {
                byName.emplace(entry.first, placed.object);
                break;
            }
        }
    }
    return byName;
}

// The tag settings are the process's tag tables, which the tag manager writes:
// for the build they hold the built-in tags and the game's, numbered from the
// first user tag in list order; afterwards they are as they were.
class ScopedGameTags
{
public:
    ScopedGameTags()
    {
        TagManager::GetTagsForWriting(m_PreviousTags);
        TagManager::GetLayerNames(m_PreviousLayers);
    }
    ~ScopedGameTags() { TagManager::RegisterReadTagsAndLayers(m_PreviousTags, m_PreviousLayers); }
    ScopedGameTags(const ScopedGameTags&) = delete;
    ScopedGameTags& operator=(const ScopedGameTags&) = delete;

    // False, with `error` naming the list, when a tag is a built-in one.
    bool Register(const std::vector<std::string>& tags, const std::string& listPath, std::string& error) const
    {
        TagManager::LayerNames layers;
        TagManager::GetLayerNames(layers);
        TagManager::RegisterReadTagsAndLayers(std::vector<std::string>(), layers);
        for (const std::string& tag : tags)
        {
            if (StringToTag(tag) >= 0)
            {
                error = DescriptionError(listPath, "", "tags", "\"" + tag + "\" is a built-in tag");
                return false;
            }
        }
        TagManager::RegisterReadTagsAndLayers(tags, layers);
        return true;
    }

    // Every registered tag with its number, in number order.
    std::vector<std::pair<std::string, int>> Names() const
    {
        std::vector<std::pair<std::string, int>> names;
        for (int tag = 0; tag <= kLastUserTag; tag++)
        {
            const std::string& name = TagToString(static_cast<uint32_t>(tag));
            if (!name.empty())
                names.push_back(std::make_pair(name, tag));
        }
        return names;
    }

private:
    std::vector<std::string> m_PreviousTags;
    TagManager::LayerNames m_PreviousLayers;
};

// Everything is written into a hidden folder beside the output, which takes
// the output's place only once every file is there: a failed build leaves the
// previous folder as it was.
bool FillDataFolder(const DataBuilderOptions& options, const std::vector<SceneDescription>& scenes,
                    const std::vector<std::pair<std::string, int>>& tags, const std::string& folder)
{
    MadeObjects made;
    BuiltinAssets builtins;
    const std::string shaderFolder =
        options.shaderFolder.empty() ? AppendPathName(options.contentFolder, "BuiltinShaders") : options.shaderFolder;
    const std::string fontFile = options.fontFile.empty() ? GetDefaultBuiltinFontFile() : options.fontFile;
    if (!MakeBuiltinAssets(shaderFolder, fontFile, made, builtins))
        return false;

    SceneBuildInputs inputs;
    inputs.contentFolder = options.contentFolder;
    inputs.builtins = BuiltinsByName(builtins);
    inputs.tags = tags;
    std::set<std::string> scriptClasses;
    for (const SceneDescription& scene : scenes)
    {
        for (const SceneObjectDescription& object : scene.objects)
        {
            for (const SceneComponentDescription& component : object.components)
            {
                if (!component.script.empty())
                    scriptClasses.insert(component.script);
            }
        }
    }

    GlobalManagers managers;
    MakeGlobalManagers(made, managers);
    const ScopedManagersInContext inContext(managers);

    // The assemblies first, so that the data files written after them are the
    // newer ones, and so that the scripts are checked against the copies
    // whose digests the folder records.
    if (!options.assemblyFolder.empty() && !CopyAssemblies(options.assemblyFolder, folder))
        return false;
    ScriptClasses classes;
    if (!scriptClasses.empty() && !options.assemblyFolder.empty())
    {
        MonoManager* monoManager = GetMonoManagerPtr();
        std::string error;
        if (monoManager == nullptr || !IsBuilderManager(managers, *monoManager))
        {
            ErrorString("The script manager's slot is taken; the scripts can't be checked");
            return false;
        }
        if (!classes.Load(*monoManager, folder, {kGameScriptsAssembly, kGameSupportAssembly}, error))
        {
            ErrorString(error);
            return false;
        }
        inputs.scriptClasses = &classes;
    }

    // Made after the assemblies loaded: a script asset bound to its class
    // would give every behaviour made from it a live script instance.
    SceneScripts scripts;
    for (const std::string& className : scriptClasses)
    {
        std::string assembly = ScriptAssemblyOf(className);
        std::string ignored;
        if (inputs.scriptClasses != nullptr)
            inputs.scriptClasses->Find(className, assembly, ignored);
        MonoScript* script = made.Make<MonoScript>(made.m_Assets);
        script->Init("", 0, className, assembly, false);
        script->SetName(className.c_str());
        scripts.scripts.push_back(script);
        inputs.scripts[className] = script;
    }

    // Every scene is made before anything is written, so that a mistake in
    // any description fails the build as a whole.
    std::vector<BuiltLevel> levels(scenes.size());
    for (size_t i = 0; i < scenes.size(); i++)
    {
        std::string error;
        levels[i].scene = &scenes[i];
        if (!BuildSceneObjects(scenes[i], inputs, made, levels[i].built, error))
        {
            ErrorString(error);
            return false;
        }
        for (const std::string& warning : levels[i].built.warnings)
            WarningString(warning);
    }

    if (!WriteMainData(folder, levels, managers, scripts, builtins))
        return false;
    std::vector<std::string> written = {kMainDataFile};
    for (size_t level = 1; level < levels.size(); level++)
    {
        if (!WriteLevel(folder, static_cast<int>(level), levels[level], scripts, builtins))
            return false;
        written.push_back("level" + std::to_string(level - 1));
    }
    if (!WriteBuiltinResources(folder, builtins))
        return false;
    written.push_back(kBuiltinResourceFileName);
    return WriteDigestList(folder, kFileDigestsFileName, written);
}

// The names the builder writes into a data folder: a folder holding only
// these (as plain files) is one it may replace.
bool IsBuilderFileName(const std::string& name)
{
    if (name == kMainDataFile || name == kBuiltinResourceFileName || name == kAssemblyDigestsFileName ||
        name == kFileDigestsFileName)
        return true;
    const std::string level = "level";
    if (name.size() > level.size() && name.compare(0, level.size(), level) == 0 &&
        name.find_first_not_of("0123456789", level.size()) == std::string::npos)
        return true;
    for (const char* file : kAssemblyFiles)
    {
        if (name == file || name == std::string(file) + ".mdb")
            return true;
    }
    return false;
}

// Absolute, with every link and "." or ".." of the part that exists resolved,
// and no trailing separator.
std::filesystem::path ResolvedPath(const std::string& path, std::error_code& error)
{
    namespace fs = std::filesystem;
    fs::path resolved = fs::absolute(path, error);
    if (!error)
        resolved = fs::weakly_canonical(resolved, error);
    if (!error && !resolved.has_filename())
        resolved = resolved.parent_path();
    return resolved;
}

// Whether `inner` is `outer` or a folder somewhere below it; both resolved.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer)
{
    std::filesystem::path::const_iterator i = inner.begin();
    for (std::filesystem::path::const_iterator o = outer.begin(); o != outer.end(); ++o, ++i)
    {
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

// The builder replaces its output folder as a whole, so it only ever replaces
// a folder that is missing, empty or one it wrote: mainData with the other
// files it writes, or the assemblies folder holding the assemblies it copies
// (the build compiles them into its own data folder before the first data
// build). Anything else there, the content folder above all, is refused with
// the reason and nothing is deleted. `resolved` is the folder to replace,
// found through any link.
bool CheckOutputFolder(const DataBuilderOptions& options, std::filesystem::path& resolved)
{
    namespace fs = std::filesystem;
    const std::string& given = options.outputFolder;
    const auto refuse = [&](const std::string& reason)
    {
        ErrorString("Will not replace the folder " + given + ": " + reason);
        return false;
    };
    std::error_code error;
    resolved = ResolvedPath(given, error);
    if (error)
        return refuse(error.message());
    if (!resolved.has_filename())
        return refuse("it is the root folder");
    const fs::file_status status = fs::symlink_status(resolved, error);
    if (fs::is_symlink(status))
        return refuse("it is a link to nothing");
    if (!fs::exists(status))
        return true;
    if (!fs::is_directory(status))
        return refuse("it is not a folder");

    const fs::path content = ResolvedPath(options.contentFolder, error);
    if (!error && content == resolved)
        return refuse("it is the content folder");
    if (!error && IsWithin(content, resolved))
        return refuse("it holds the content folder " + options.contentFolder);
    fs::path assemblies;
    if (!options.assemblyFolder.empty())
    {
        assemblies = ResolvedPath(options.assemblyFolder, error);
        if (!error && assemblies != resolved && IsWithin(assemblies, resolved))
            return refuse("it holds the assemblies folder " + options.assemblyFolder);
    }

    std::vector<std::string> foreign;
    bool hasMainData = false;
    bool empty = true;
    for (fs::directory_iterator entry(resolved, error), end; !error && entry != end; entry.increment(error))
    {
        empty = false;
        const std::string name = entry->path().filename().string();
        const bool isFile = entry->symlink_status().type() == fs::file_type::regular;
        if (isFile && IsBuilderFileName(name))
            hasMainData = hasMainData || name == kMainDataFile;
        else
            foreign.push_back(name + (entry->symlink_status().type() == fs::file_type::directory ? "/" : ""));
    }
    if (error)
        return refuse("its files cannot be listed: " + error.message());
    if (!foreign.empty())
    {
        std::sort(foreign.begin(), foreign.end());
        const size_t shown = std::min<size_t>(foreign.size(), 3);
        std::string names;
        for (size_t i = 0; i < shown; i++)
            names += (i == 0 ? "" : ", ") + foreign[i];
        if (foreign.size() > shown)
            names += " and " + std::to_string(foreign.size() - shown) + " more";
        return refuse("it holds " + names + ", which the data builder does not write");
    }
    if (empty || hasMainData || (!assemblies.empty() && assemblies == resolved))
        return true;
    return refuse("it holds no mainData, so it is not a data folder the builder wrote");
}

// A new folder beside `output` under a hidden name of its own ("." + name +
// "." + purpose + "-XXXXXX"); empty when it could not be made.
std::filesystem::path MakeFolderBeside(const std::filesystem::path& output, const char* purpose)
{
    std::string name = (output.parent_path() / ("." + output.filename().string() + "." + purpose + "-XXXXXX")).string();
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr)
        return std::filesystem::path();
    return std::filesystem::path(buffer.data());
}

// Puts `staged` where `output` is. An existing output is swapped with it in
// one step where the file system can, so that the folder never goes missing
// for a reader (the build reads assemblies from it while the builder runs);
// otherwise it is moved aside first. The old folder is removed once the new
// one is in place.
bool ReplaceFolder(const std::filesystem::path& staged, const std::filesystem::path& output)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const bool hadOutput = fs::exists(fs::symlink_status(output, error));
    if (hadOutput && renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, output.c_str(), RENAME_EXCHANGE) == 0)
    {
        fs::remove_all(staged, error);
        return true;
    }
    fs::path aside;
    if (hadOutput)
    {
        // Renamed over an empty folder of its own, so that nothing of the
        // same name is taken.
        aside = MakeFolderBeside(output, "old");
        if (aside.empty())
            error = std::error_code(errno, std::generic_category());
        else
            fs::rename(output, aside, error);
        if (error)
        {
            ErrorString("Could not move " + output.string() + " aside: " + error.message());
            if (!aside.empty())
                fs::remove(aside, error);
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
    SceneList list;
    std::string error;
    if (!ReadSceneList(options.contentFolder, options.sceneList, list, error))
    {
        ErrorString(error);
        return false;
    }
    // The tag settings the level files are written with.
    const ScopedGameTags tags;
    if (!tags.Register(list.tags, SceneListPath(options.contentFolder, options.sceneList), error))
    {
        ErrorString(error);
        return false;
    }
    std::vector<std::string> names = OrderScenes(list.scenes, options.firstScene);
    if (names.empty())
    {
        ErrorString("Unknown scene " + options.firstScene);
        return false;
    }
    // Read and checked before the output is touched. A level of the level
    // table is made from its row, and has no description file of its own.
    LevelTable table;
    if (!list.levels.empty() && !ReadLevelTable(options.contentFolder, list.levels, table, error))
    {
        ErrorString(error);
        return false;
    }
    std::vector<SceneDescription> scenes(names.size());
    for (size_t i = 0; i < names.size(); i++)
    {
        const LevelTable::Row* row = list.levels.empty() ? nullptr : FindLevelRow(table, names[i]);
        std::error_code ignored;
        if (row != nullptr && fs::exists(SceneDescriptionPath(options.contentFolder, names[i]), ignored))
        {
            ErrorString(SceneDescriptionPath(options.contentFolder, names[i]) + ": the level table " + table.path +
                        " makes the scene \"" + names[i] + "\"; leave out one of the two");
            return false;
        }
        const bool loaded = row != nullptr ? ExpandLevelRow(table, *row, scenes[i], error)
                                           : LoadSceneDescription(options.contentFolder, names[i], scenes[i], error);
        if (!loaded || !CheckRequiredObjects(list, scenes[i], error) || !CheckSceneRules(list, scenes[i], error))
        {
            ErrorString(error);
            return false;
        }
    }
    if (!CheckClipRules(list, scenes, error) ||
        (!list.levels.empty() && !CheckLevelTable(table, list.scenes, scenes, error)))
    {
        ErrorString(error);
        return false;
    }

    // Checked before anything is made beside it, and again just before it is
    // replaced.
    fs::path output;
    if (!CheckOutputFolder(options, output))
        return false;
    std::error_code code;
    fs::create_directories(output.parent_path(), code);
    const fs::path staged = code ? fs::path() : MakeFolderBeside(output, "building");
    if (!staged.empty())
    {
        // It becomes the data folder: the access of a folder made as usual,
        // not the private one of a temporary folder.
        const mode_t mask = umask(0);
        umask(mask);
        if (chmod(staged.c_str(), 0777 & ~mask) != 0)
            code = std::error_code(errno, std::generic_category());
    }
    if (staged.empty() || code)
    {
        ErrorString("Could not make a folder beside " + output.string() + ": " +
                    (code ? code.message() : std::string(strerror(errno))));
        std::error_code ignored;
        if (!staged.empty())
            fs::remove(staged, ignored);
        return false;
    }

    fs::path checked;
    if (FillDataFolder(options, scenes, tags.Names(), staged.string()) && CheckOutputFolder(options, checked) &&
        checked == output && ReplaceFolder(staged, output))
        return true;
    fs::remove_all(staged, code);
    return false;
}

bool WriteSceneReference(const DataBuilderOptions& options, std::string& text)
{
    MadeObjects made;
    BuiltinAssets builtins;
    const std::string shaderFolder =
        options.shaderFolder.empty() ? AppendPathName(options.contentFolder, "BuiltinShaders") : options.shaderFolder;
    const std::string fontFile = options.fontFile.empty() ? GetDefaultBuiltinFontFile() : options.fontFile;
    if (!MakeBuiltinAssets(shaderFolder, fontFile, made, builtins))
        return false;

    text = R"(# Scene reference

The built-in resources a scene description (`Content/Scenes/<Name>.json`) can refer to, and the engine fields that
take only some values. Written by `torvu-databuilder --list-reference FILE`; `cmake --build build --target
UpdateSceneReference` rewrites this file, and the test `SceneReference.CommittedFileIsUpToDate` fails when it is out
of date.

## Built-in resources

A field refers to one with `{"builtin": NAME}`; where several share a name, to the one the field can hold.

| name | class |
|---|---|
)";
    const std::multimap<std::string, Object*> byName = BuiltinsByName(builtins);
    for (auto it = byName.begin(); it != byName.end(); it = byName.upper_bound(it->first))
    {
        std::string classes;
        const auto range = byName.equal_range(it->first);
        for (auto entry = range.first; entry != range.second; ++entry)
            classes += (classes.empty() ? "" : ", ") + entry->second->GetClassName();
        text += "| `" + it->first + "` | " + classes + " |\n";
    }
    text += R"(
## Enumerated fields

These fields take a value by its number, and only one of those listed: `{"class": "Light", "fields": {"m_Type": 1}}`
is a directional light, and `"m_Type": 7` fails the build. A row of a class holds for the classes derived from it
too (`Texture`: every kind of texture), and a field below a list is that of each element (`m_Events.messageOptions`:
`"m_Events": [{"messageOptions": 1}]`).

| class | field | values |
|---|---|---|
)";
    for (const EnumeratedField& field : GetEnumeratedFields())
        text += std::string("| ") + field.className + " | `" + field.path + "` | " +
                DescribeEnumeratedFieldValues(field) + " |\n";
    text += LevelReferenceText();
    text += LevelTableReferenceText();
    text += RigReferenceText();
    return true;
}
