/*
 * Holds two constant tables, one of assets in the resource file and one of script classes, and
 * makes both reachable by fixed file ID. InitializeResources passes the first table through
 * RegisterResource into m_Resources, keyed by name, and m_UsedFileIDs. RegisterBuiltinScripts
 * creates an object per row of the second and binds it through the persistent manager; it fills
 * neither container, so GetResource does not find scripts through it. GetResource reads
 * m_Resources alone, so a name looked up before its registration gives null.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/SerializeFiles/PersistentManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Service.h"
#include "Runtime/Utilities/Word.h"

// The extern declaration in the header gives this const external linkage; without it the name
// would be local to this file. Script binding and asset lookup both use this path, so they share
// one range of file IDs.
const char* const kResourcePath = "Library/torvu default resources";

namespace
{
const char kBuiltinScriptAssembly[] = "Torvu Engine Special";

struct CatalogueEntry
{
    int fileID;
    const char* name;
    // Resolved only at run time by Object::StringToClassID, so a misspelt class still compiles.
    const char* className;
};

// Registration order matters: GetResource tries entries of one name in this
// order (the three "Arial Rounded Bold.ttf" entries: material, font, texture).
const CatalogueEntry kCatalogue[] = {
    {6, "Normal-VertexLit.shader", "Shader"},
    {1, "Normal-DiffuseFast.shader", "Shader"},
    {7, "Normal-Diffuse.shader", "Shader"},
    {2, "Normal-Bumped.shader", "Shader"},
    {3, "Normal-Glossy.shader", "Shader"},
    {4, "Normal-BumpSpec.shader", "Shader"},
    {5, "Normal-DiffuseDetail.shader", "Shader"},
    {14, "Illumin-VertexLit.shader", "Shader"},
    {10, "Illumin-Diffuse.shader", "Shader"},
    {11, "Illumin-Bumped.shader", "Shader"},
    {12, "Illumin-Glossy.shader", "Shader"},
    {13, "Illumin-BumpSpec.shader", "Shader"},
    {24, "Reflect-VertexLit.shader", "Shader"},
    {25, "Reflect-BumpNolight.shader", "Shader"},
    {20, "Reflect-Diffuse.shader", "Shader"},
    {21, "Reflect-Bumped.shader", "Shader"},
    {26, "Reflect-BumpVertexLit.shader", "Shader"},
    {22, "Reflect-Glossy.shader", "Shader"},
    {23, "Reflect-BumpSpec.shader", "Shader"},
    {34, "Alpha-VertexLit.shader", "Shader"},
    {30, "Alpha-Diffuse.shader", "Shader"},
    {31, "Alpha-Bumped.shader", "Shader"},
    {32, "Alpha-Glossy.shader", "Shader"},
    {33, "Alpha-BumpSpec.shader", "Shader"},
    {50, "AlphaTest-VertexLit.shader", "Shader"},
    {51, "AlphaTest-Diffuse.shader", "Shader"},
    {52, "AlphaTest-Bumped.shader", "Shader"},
    {53, "AlphaTest-Glossy.shader", "Shader"},
    {54, "AlphaTest-BumpSpec.shader", "Shader"},
    {40, "Lightmap-VertexLit.shader", "Shader"},
    {41, "Lightmap-Diffuse.shader", "Shader"},
    {42, "Lightmap-Bumped.shader", "Shader"},
    {43, "Lightmap-Glossy.shader", "Shader"},
    {44, "Lightmap-BumpSpec.shader", "Shader"},
    {8, "Normal-Parallax.shader", "Shader"},
    {9, "Normal-ParallaxSpec.shader", "Shader"},
    {15, "Illumin-Parallax.shader", "Shader"},
    {16, "Illumin-ParallaxSpec.shader", "Shader"},
    {27, "Reflect-Parallax.shader", "Shader"},
    {28, "Reflect-ParallaxSpec.shader", "Shader"},
    {35, "Alpha-Parallax.shader", "Shader"},
    {36, "Alpha-ParallaxSpec.shader", "Shader"},
    {60, "Shadow-ScreenBlur.shader", "Shader"},
    {100, "Decal.shader", "Shader"},
    {101, "Flare.shader", "Shader"},
    {103, "skybox cubed.shader", "Shader"},
    {104, "skybox.shader", "Shader"},
    {200, "Particle Add.shader", "Shader"},
    {201, "Particle AddMultiply.shader", "Shader"},
    {202, "Particle AddSmooth.shader", "Shader"},
    {203, "Particle Alpha Blend.shader", "Shader"},
    {205, "Particle Multiply.shader", "Shader"},
    {206, "Particle MultiplyDouble.shader", "Shader"},
    {207, "Particle Premultiply Blend.shader", "Shader"},
    {208, "Particle VertexLit Blended.shader", "Shader"},

    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial Rounded Bold.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial Rounded Bold.ttf", "Font"},
    {10103, "Arial Rounded Bold.ttf", "Texture2D"},

    {10202, "Cube.mb", "Mesh"},
    {10206, "New-Cylinder.mb", "Mesh"},
    {10207, "New-Sphere.mb", "Mesh"},
    {10208, "New-Capsule.mb", "Mesh"},
    {10209, "New-Plane.mb", "Mesh"},
    {10200, "Sphere.mb", "Mesh"},
    {10203, "Cylinder.mb", "Mesh"},
    {10204, "Plane.mb", "Mesh"},
    {10205, "Capsule.mb", "Mesh"},

    {10300, "Default-Particle.psd", "Texture2D"},
    {10301, "Default-Particle.mat", "Material"},
    {10302, "Default-Diffuse.mat", "Material"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},

    {10500, "TerrainShaders/Details/VertexLit.shader", "Shader"},
    {10501, "TerrainShaders/Details/WavingGrass.shader", "Shader"},
    {10502, "TerrainShaders/Details/WavingGrassBillboard.shader", "Shader"},
    {10503, "TerrainShaders/Splats/AddPassLightmap.shader", "Shader"},
    {10504, "TerrainShaders/Splats/AddPassVertexLit.shader", "Shader"},
    {10505, "TerrainShaders/Splats/FirstPassLightmap.shader", "Shader"},
    {10506, "TerrainShaders/Splats/FirstPassVertexLit.shader", "Shader"},
    {10507, "TerrainShaders/Trees/BillboardTree.shader", "Shader"},
    {10508, "TerrainShaders/Trees/SH-Tree Bark rendertex.shader", "Shader"},
    {10509, "TerrainShaders/Trees/SH-Tree Bark.shader", "Shader"},
    {10510, "TerrainShaders/Trees/SH-Tree Leaves rendertex.shader", "Shader"},
    {10511, "TerrainShaders/Trees/SH-Tree Leaves.shader", "Shader"},
    {10512, "TerrainShaders/Vegetation-TwoPassUnlit.shader", "Shader"},
    {10515, "TerrainShaders/Splats/BaseMapLightmap.shader", "Shader"},
    {10516, "TerrainShaders/Splats/BaseMapVertexLit.shader", "Shader"},
    {10517, "TerrainShaders/Splats/AddPassRealtime.shader", "Shader"},
    {10518, "TerrainShaders/Splats/FirstPassRealtime.shader", "Shader"},
    {10519, "TerrainShaders/Splats/BaseMapRealtime.shader", "Shader"},

    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
};

struct BuiltinScript
{
    int fileID;
    const char* className;
};

// These IDs must stay clear of those in kCatalogue, because both belong to kResourcePath. They
// bypass RegisterUsedFileID, so a clash between the tables would not be reported there.
const BuiltinScript kBuiltinScripts[] = {
    {12000, "Terrain"},
    {12001, "GUISkin"},
    {13001, "ViewArea"},
    {13002, "BoundingVolumeArea"},
};

const int kBuiltinScriptHideFlags = kDontSave;

// Made before main, so start-up code in any static initialiser can reach it.
BuiltinResourceManager& gBuiltinResourceManager = GetBuiltinResourceManager();
} // namespace

// The first caller builds the manager, whichever file's static initialisers run first. Because it
// is held by pointer and not deleted, it also stays usable while other statics are destroyed at
// exit.
BuiltinResourceManager& GetBuiltinResourceManager()
{
    static BuiltinResourceManager* manager = new BuiltinResourceManager();
    return *manager;
}

// Leaves both containers empty. The tables cannot be loaded here: this runs during static
// initialisation, while resolving class names needs the classes to be registered.
BuiltinResourceManager::BuiltinResourceManager()
{
}

// Not repeatable: a second call would report each ID as a duplicate and add each row to the
// multimap again.
void BuiltinResourceManager::InitializeResources()
{
    for (const CatalogueEntry& entry : kCatalogue)
        RegisterResource(entry.fileID, entry.name, entry.className);
}

void BuiltinResourceManager::RegisterBuiltinScripts()
{
    // The returned script is ignored, so one that cannot be made does not stop the rest.
    for (const BuiltinScript& script : kBuiltinScripts)
        DoRegisterBuiltinScript(script.fileID, script.className, kBuiltinScriptAssembly, false);
}

// Stores the entry under its name with the class already resolved to an ID, so lookups compare
// numbers instead of class names. For example, the Font row is stored under "Arial Rounded
// Bold.ttf" with file ID 10102, beside the Material and Texture2D rows of that name.
void BuiltinResourceManager::RegisterResource(int fileID, const char* name, const char* className)
{
    // A duplicate ID is only reported; the entry is still added below.
    RegisterUsedFileID(fileID, name);
    Resource resource;
    resource.classID = Object::StringToClassID(className);
    resource.fileID = fileID;
    m_Resources.insert(Resources::value_type(name, resource));
}

void BuiltinResourceManager::RegisterUsedFileID(int fileID, const std::string& name)
{
    // The second member of insert's result is false when the ID was already present. The message
    // names the newcomer, not the entry that took the ID first.
    if (!m_UsedFileIDs.insert(fileID).second)
        ErrorString(Format("File ID %d is registered twice (%s)", fileID, name.c_str()));
}

Object* BuiltinResourceManager::DoRegisterBuiltinScript(int fileID, const char* className,
                                                        const char* assemblyIdentifier, bool isEditorScript)
{
    Object* script = Object::Produce(ClassID(MonoScript), 0, kCreateObjectDefault);
    // Leaves before anything is bound, so the file ID gets no object from this call.
    if (script == nullptr)
        return nullptr;
    script->Reset();
    GetService<BuiltinScriptSetup>().SetupBuiltinScript(*script, className, assemblyIdentifier, isEditorScript);
    // Set here as well as passed to the service, so the script has its name even when the default,
    // empty setup runs.
    script->SetName(className);
    script->SetDirty();
    // Without a persistent manager the script is still created, flagged and returned, but its file
    // ID is not bound.
    if (PersistentManager* manager = GetPersistentManager())
        manager->MakeObjectPersistentAtFileID(script->GetInstanceID(), fileID, kResourcePath);
    script->SetHideFlags(kBuiltinScriptHideFlags);
    return script;
}

// Filters by registered class first and loads second. Asking for a Font named "Arial Rounded
// Bold.ttf" skips the Material row 10100 without loading it, then tries 10102.
Object* BuiltinResourceManager::GetResource(int classID, const std::string& name, int hideFlags)
{
    // An unknown name gives an empty range, so the loop is skipped and null is returned without an
    // error. The match is case-sensitive.
    std::pair<Resources::const_iterator, Resources::const_iterator> entries = m_Resources.equal_range(name);
    for (Resources::const_iterator i = entries.first; i != entries.second; ++i)
    {
        const Resource& resource = i->second;
        if (!Object::IsDerivedFromClassID(resource.classID, classID))
            continue;

        // Stays null when there is no persistent manager, which then counts as a failed load
        // below.
        Object* object = nullptr;
        if (PersistentManager* manager = GetPersistentManager())
        {
            const int instanceID = manager->GetInstanceIDFromPathAndFileID(kResourcePath, resource.fileID);
            object = PPtr<Object>(instanceID);
        }
        // The class in the table is only a claim about the file, so the loaded object is checked
        // too before a caller may cast it.
        if (object != nullptr && object->IsDerivedFrom(classID))
        {
            // Applied on each successful lookup, not just the first, so the flags of a later
            // caller are set on the object as well.
            object->SetHideFlags(hideFlags);
            return object;
        }
        // No return here: a later entry of the same name may still match and load.
        ErrorString("The resource " + name + " could not be loaded from the resource file!");
    }
    return nullptr;
}
