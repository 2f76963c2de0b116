/*
 * Turns scene descriptions written in JSON into game data and checks what comes out, or which
 * message names the mistake. Tests on the fixture write a small content folder into a temporary
 * one and run BuildDataFolder or the builder program on it; many then read mainData back, as
 * engine objects or as the file dumper's text. The others call the list and scene parsers
 * directly, several of them on the shipped content. Objects read back are not linked to one
 * another: a hook turns stored references into predictable numbers, which tests compare with file
 * IDs. The installed hooks and the tag table are shared by the whole process, so code here that
 * changes them puts them back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/BaseClasses/Tags/Tags.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshFilter.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/Mp3File.h"
#include "Tools/DataBuilder/SceneDescription.h"
#include "Tools/DataBuilder/SceneList.h"
#include "Tools/DataBuilder/WavFile.h"
#include "Tools/FileDumper/FileDumper.h"

// The data builder's environment (InitializeDataBuilderClasses) is set up
// by DataBuilderTests.cpp in the same program.

namespace scene_description_tests
{
namespace
{
// Puts a space before a name only once something has been joined, so {"A", "B"} gives "A B" and an
// empty list gives "". Lists can then be compared as one string, and a failure prints both orders
// in full.
std::string Join(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : " ") + name;
    return joined;
}

// Stored references read as (local file index, file ID) -> one number that
// a test can predict; even, as every instance ID of a stored object is.
int Recorded(int localFileIndex, int fileID)
{
    // Recorded(0, 12) is 1000024 and Recorded(1, 7) is 1010014. Two references get different
    // numbers as long as their file IDs stay below 5000: from there on, fileID * 2 reaches into
    // the 10000 step that separates one file index from the next.
    return 1000000 + localFileIndex * 10000 + fileID * 2;
}

// Stands in for the engine's own mapping while ReadMainData reads objects. File ID 0 is the null
// reference and must stay instance ID 0; sent through Recorded it would become 1000000 and look
// like a reference to something.
void RecordReference(int localFileIndex, int fileID, int& instanceID)
{
    instanceID = fileID == 0 ? 0 : Recorded(localFileIndex, fileID);
}

// Installs the recording hook for the length of a scope and puts the former hooks back at its end.
// A reference gets its number when its object is read, so the scope has to cover the reads, while
// the numbers can be compared after it has ended.
struct ScopedRecordedReferences
{
    // The former hooks are fetched in the initializer list, before the body installs the new ones;
    // fetched afterwards, they would be this object's own, and the destructor would leave a
    // pointer to a dead member installed.
    ScopedRecordedReferences()
        : previous(GetInstalledHooks<PersistentManagerHooks>())
    {
        hooks.localIdentifierToInstanceID = &RecordReference;
        InstallHooks<PersistentManagerHooks>(&hooks);
    }
    ~ScopedRecordedReferences() { InstallHooks<PersistentManagerHooks>(previous); }

    // Value-initialized, so the hooks other than the one set in the constructor start out zeroed
    // or at their defaults. InstallHooks is given this member's address, which is why the scope
    // object has to outlive the installation.
    PersistentManagerHooks hooks = PersistentManagerHooks();
    // Not owned: it is only remembered here, to be installed again by the destructor.
    const PersistentManagerHooks* previous;
};

struct ObjectDeleter
{
    // Deletes through the base class pointer, whatever class the object has. unique_ptr does not
    // call it for a null pointer, so empty holders cost nothing.
    void operator()(Object* object) const { delete object; }
};
// Owns one object read from a data file. A holder may be empty, after a read that gave nothing or
// because At looked up a missing file ID, so users test the pointer first.
typedef std::unique_ptr<Object, ObjectDeleter> ObjectHolder;

// Gives a test a temporary folder of its own, with the input in "Content" and the build's output
// in "Data" beside it. GoogleTest makes a new fixture object for each test, so files from one test
// can't be seen by the next. The usual order is WriteScene, then the asset files the scene names,
// then BuildDataFolder(Options()), then ReadMainData.
class SceneDescriptionTest : public ::testing::Test
{
protected:
    // With an empty root the paths would turn into "/Content" and "/Data", at the top of the file
    // system. A fatal failure in SetUp keeps GoogleTest from running the test's body, so nothing
    // gets written there.
    void SetUp() override { ASSERT_FALSE(m_Root.empty()); }

    std::string Content() const { return m_Root + "/Content"; }

    // A content folder of this one scene.
    void WriteScene(const std::string& json)
    {
        // The folder has to be there before the scene file goes into it. Tests call this again for
        // each new scene, replacing both files; as that includes Scenes.json, a test that needs a
        // list of its own writes it after this call or leaves this helper out.
        m_Temp.MakeFolder("Content/Scenes");
        TempFolder::WriteFile(Content() + "/Scenes.json", "{\"scenes\": [\"Tiny\"]}");
        TempFolder::WriteFile(Content() + "/Scenes/Tiny.json", json);
    }

    DataBuilderOptions Options() const
    {
        // The assembly and shader folders come from the build as macros, while the output and
        // content folders are the test's own. Options not set here keep their defaults.
        DataBuilderOptions options;
        options.outputFolder = m_Root + "/Data";
        options.assemblyFolder = TORVU_ASSEMBLY_FOLDER;
        options.shaderFolder = TORVU_BUILTIN_SHADER_DIR;
        options.contentFolder = Content();
        return options;
    }

    // A small PNG under the content folder: white at the bottom-left texel,
    // the rest blue.
    void WritePng(const std::string& relative, int width, int height)
    {
        // The texture is only a means to get at the engine's PNG encoder, and this helper owns it
        // until the delete below. Callers create the target folder first. The ASSERT macros need a
        // void function, and a failing one leaves this helper without ending the test that called
        // it.
        Texture2D* texture = static_cast<Texture2D*>(Object::Produce(ClassID(Texture2D)));
        texture->Reset();
        ASSERT_TRUE(texture->InitTexture(width, height, kTexFormatARGB32, 0, 1));
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                texture->SetPixel(0, x, y, x == 0 && y == 0 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 1, 1));
        // EncodeToPNG fills a buffer of its own, so the texture can go before the bytes are
        // written out. The string is built from a pair of iterators because PNG data holds NUL
        // bytes, at which a C string would end.
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(texture->EncodeToPNG(bytes));
        delete texture;
        TempFolder::WriteFile(Content() + "/" + relative, std::string(bytes.begin(), bytes.end()));
    }

    // Every object of mainData, read with the engine's reader (not awoken),
    // keyed by file ID.
    std::map<int, ObjectHolder> ReadMainData()
    {
        // Holders in the returned map own the objects, which are used after the SerializedFile
        // here is gone. A failed Initialize is reported with EXPECT, as ASSERT can't be used in a
        // function that returns a value.
        std::map<int, ObjectHolder> objects;
        SerializedFile file;
        EXPECT_TRUE(file.Initialize(m_Root + "/Data/mainData", 4096, 4, true, 0)) << file.GetLastError();
        std::vector<int> fileIDs;
        file.GetAllFileIDs(fileIDs);
        // In force from here until the function returns, which covers the ReadObject calls below.
        // The references in the returned objects thus hold numbers made by Recorded.
        ScopedRecordedReferences references;
        // The first object read gets 200002, the next 200004, and so on. These stay even, and far
        // below the 1000000 at which Recorded starts, so a recorded reference can't be mistaken
        // for the ID of an object that was read.
        int nextInstanceID = 200000;
        for (int fileID : fileIDs)
        {
            // The global managers are not this test's subject.
            if (fileID <= ManagerContext::kGlobalManagerCount)
                continue;
            // Steps by two so that the IDs stay even, as those of stored objects are.
            nextInstanceID += 2;
            objects[fileID] = ObjectHolder(file.ReadObject(fileID, nextInstanceID, kCreateObjectDefault));
        }
        return objects;
    }

    // Must be declared before m_Root: members are initialized in the order of their declaration,
    // and m_Root takes its value from this folder's path.
    TempFolder m_Temp{"torvu-scenes"};
    const std::string m_Root = m_Temp.Path();
};

template<class T>
T* Find(std::map<int, ObjectHolder>& objects, const std::string& name, int* fileID = nullptr)
{
    // The map is sorted by file ID, so among objects of the same name and class the one stored
    // first is returned. When nothing matches, the result is null and fileID keeps the value it
    // had.
    for (auto& entry : objects)
    {
        Object* object = entry.second.get();
        // The class test accepts derived classes and comes with the name test because objects of
        // different classes share names: in one scene "Spinner" can be a script asset while a game
        // object has a similar name. It is also what makes the static_cast below correct.
        if (object != nullptr && object->IsDerivedFrom(T::GetClassIDStatic()) && name == object->GetName())
        {
            if (fileID != nullptr)
                *fileID = entry.first;
            return static_cast<T*>(object);
        }
    }
    return nullptr;
}

// The object of `objects` at `fileID` when it is of class T.
template<class T>
T* At(std::map<int, ObjectHolder>& objects, int fileID)
{
    // For a file ID that is not in the map, operator[] adds an empty holder, so the result is null
    // and not a failure; this is also why the map is taken by non-const reference. Unlike Find,
    // the class has to match exactly, so a derived class gives null.
    Object* object = objects[fileID].get();
    return object != nullptr && object->GetClassID() == T::GetClassIDStatic() ? static_cast<T*>(object) : nullptr;
}
} // namespace

// Runs on the shipped scene list, so adding or moving a scene there changes the strings expected
// here.
TEST(SceneList, FirstSceneLeadsAndTheOthersKeepTheirOrder)
{
    SceneList list;
    std::string error;
    ASSERT_TRUE(ReadSceneList(TORVU_CONTENT_DIR, TORVU_DEMO_SCENE_LIST, list, error)) << error;
    const std::vector<std::string>& names = list.scenes;
    EXPECT_EQ("First Second Bench BenchHeavy BenchPhysics100 BenchPhysics500", Join(names));
    EXPECT_EQ("First Second Bench BenchHeavy BenchPhysics100 BenchPhysics500", Join(OrderScenes(names, "")));
    // The chosen scene is matched without regard to case, here and with "SECOND" below, and moves
    // to the front while the others keep their relative order. An empty choice leaves the list as
    // it is.
    EXPECT_EQ("First Second Bench BenchHeavy BenchPhysics100 BenchPhysics500", Join(OrderScenes(names, "first")));
    EXPECT_EQ("Bench First Second BenchHeavy BenchPhysics100 BenchPhysics500", Join(OrderScenes(names, "Bench")));
    EXPECT_EQ("Second First Bench BenchHeavy BenchPhysics100 BenchPhysics500", Join(OrderScenes(names, "SECOND")));
    // An unknown name gives an empty list and not the unchanged one, so the caller can tell it
    // from a good choice.
    EXPECT_TRUE(OrderScenes(names, "Missing").empty());
}

// Loads shipped scenes through the parser alone; nothing is built. Grids are already expanded by
// then, so the copies of a spinner appear as separate objects at the end of the list.
TEST(SceneList, ShippedScenesHoldTheirBehavioursOnAGrid)
{
    struct Case
    {
        const char* scene;
        // Counted after grids are expanded: the 300 spinners of Bench are 300 of its 303 objects.
        size_t objects;
        size_t levelComponents;
        // The spinners come last, each a behaviour first and then what draws it.
        int spinners;
        size_t spinnerComponents;
        // The last spinner: spinners stand 2 apart on the smallest square
        // that holds them, centred on the grid's position.
        float lastX, lastY, lastZ;
        // Whether a camera looks at the scene.
        bool drawn;
    };
    // The last positions follow from the grid. First: 3 spinners need a square of 2 by 2, with
    // offsets -1 and 1; spinner 2 is column 0 of row 1, so x = -1 and z = 1. Bench: 300 need 18 by
    // 18 (17 * 17 is just 289), with offsets from -17 to 17; spinner 299 is column 11 of row 16,
    // so x = -17 + 22 = 5 and z = -17 + 32 = 15.
    const Case cases[] = {
        {"First", 14, 2, 3, 3, -1.0F, 0.5F, 1.0F, true},
        {"Second", 6, 3, 5, 1, 0.0F, 0.0F, 0.0F, false},
        {"Bench", 303, 1, 300, 3, 5.0F, 0.0F, 15.0F, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scene);
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(LoadSceneDescription(TORVU_CONTENT_DIR, c.scene, scene, error)) << error;
        // Fatal, because the lines below take the first and last object; the same goes for the two
        // component counts and the components indexed after them.
        ASSERT_EQ(c.objects, scene.objects.size());
        EXPECT_EQ(c.scene, scene.objects[0].name);
        ASSERT_EQ(c.levelComponents, scene.objects[0].components.size());
        EXPECT_EQ("LevelAnnouncer", scene.objects[0].components[0].script);
        const SceneObjectDescription& last = scene.objects.back();
        // Copies of a grid are numbered from 0, so the last of 300 is "Spinner 299".
        EXPECT_EQ("Spinner " + std::to_string(c.spinners - 1), last.name);
        ASSERT_EQ(c.spinnerComponents, last.components.size());
        EXPECT_EQ("Spinner", last.components[0].script);
        EXPECT_FLOAT_EQ(c.lastX, last.position.x);
        EXPECT_FLOAT_EQ(c.lastY, last.position.y);
        EXPECT_FLOAT_EQ(c.lastZ, last.position.z);
        // Looks through the components of all objects, as the camera's place in the scene is not
        // part of what is tested.
        bool camera = false;
        for (const SceneObjectDescription& object : scene.objects)
            for (const SceneComponentDescription& component : object.components)
                camera = camera || component.className == "Camera";
        EXPECT_EQ(c.drawn, camera);
    }
}

// Takes one scene the whole way from JSON through the builder to engine objects. It covers
// references to an asset, a parent, a script and a built-in resource, fields set in part or in
// full, and meshes and textures from files.
TEST_F(SceneDescriptionTest, FieldsAndReferencesRoundTripThroughTheEngineReader)
{
    // "Child" comes before its parent "Root", and each mesh filter names its mesh, so the builder
    // has to resolve names across the whole scene and can't rely on having met the target already.
    WriteScene(R"({
      "assets": {
        "Checker": {"texture": "Textures/checker.png", "mipmaps": false},
        "Ground": {"mesh": {"generator": "grid", "size": [4, 2], "cells": [4, 2]}},
        "Tri": {"mesh": {"file": "Meshes/tri.obj"}},
        "Paint": {"class": "Material", "fields": {"m_Shader": {"builtin": "Normal-Diffuse.shader"}}}
      },
      "objects": [
        {"name": "Child", "parent": "Root",
         "components": [{"class": "Transform", "fields": {"m_LocalPosition": {"y": 2.5}}},
                        {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Tri"}}}]},
        {"name": "Root", "layer": 5, "active": false,
         "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"script": "Spinner", "fields": {"m_Enabled": false}},
                        {"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Ground"}}}]}
      ]
    })");
    m_Temp.MakeFolder("Content/Textures");
    m_Temp.MakeFolder("Content/Meshes");
    WritePng("Textures/checker.png", 4, 2);
    // One triangle with three positions and three texture coordinates. Indices in an OBJ file
    // count from 1, so "2/2" is the second of each.
    TempFolder::WriteFile(Content() + "/Meshes/tri.obj",
                          "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nf 1/1 2/2 3/3\n");

    {
        // The capture lives only in this block, around the build. Being empty afterwards means
        // that a good scene builds without even a warning; its dump explains a failed build.
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    std::map<int, ObjectHolder> objects = ReadMainData();

    // Filled in by Find. File IDs depend on what the builder writes before an object, so the test
    // looks them up and works out the expected references from them.
    int rootID = 0, childID = 0, groundID = 0, triID = 0, spinnerScriptID = 0;
    Torvu::GameObject* root = Find<Torvu::GameObject>(objects, "Root", &rootID);
    Torvu::GameObject* child = Find<Torvu::GameObject>(objects, "Child", &childID);
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, child);
    EXPECT_EQ(5, root->GetLayer());
    EXPECT_FALSE(root->IsActive());
    EXPECT_TRUE(child->IsActive());
    // Root has its transform, the spinner and the mesh filter. Child has two: the "Transform" in
    // its component list sets fields of the one transform it has anyway and does not add another.
    ASSERT_EQ(3u, root->GetComponentContainerInternal().size());
    ASSERT_EQ(2u, child->GetComponentContainerInternal().size());

    // Each game object is written followed by its transform and its
    // components, in the description's order.
    Transform* rootTransform = At<Transform>(objects, rootID + 1);
    Transform* childTransform = At<Transform>(objects, childID + 1);
    MonoBehaviour* spinner = At<MonoBehaviour>(objects, rootID + 2);
    MeshFilter* rootFilter = At<MeshFilter>(objects, rootID + 3);
    // The child's list starts with "Transform", which takes no place of its own after the game
    // object. Its mesh filter therefore follows at +2, where Root's, behind the spinner, is at +3.
    MeshFilter* childFilter = At<MeshFilter>(objects, childID + 2);
    ASSERT_TRUE(rootTransform && childTransform && spinner && rootFilter && childFilter);
    EXPECT_EQ(Vector3f(1, 2, 3), rootTransform->GetLocalPosition());
    EXPECT_EQ(Vector3f(2, 2, 2), rootTransform->GetLocalScale());
    // 90 degrees about y as a quaternion uses half the angle: y = sin 45 and w = cos 45, both the
    // square root of 0.5, about 0.7071, with x and z at 0.
    const Quaternionf rotation = rootTransform->GetLocalRotation();
    EXPECT_NEAR(0.0F, rotation.x, 1e-6);
    EXPECT_NEAR(std::sqrt(0.5F), rotation.y, 1e-6);
    EXPECT_NEAR(0.0F, rotation.z, 1e-6);
    EXPECT_NEAR(std::sqrt(0.5F), rotation.w, 1e-6);
    // Set generically: one field of the composite, the others kept.
    EXPECT_EQ(Vector3f(0, 2.5F, 0), childTransform->GetLocalPosition());
    // The parent link is stored on both sides, the father in the child and the child in the
    // father's list. Both refer to the transform, one file ID after its game object, and index 0
    // means the same file.
    EXPECT_EQ(Recorded(0, rootID + 1), childTransform->GetFatherReferenceInternal().GetInstanceID());
    ASSERT_EQ(1u, rootTransform->GetChildrenInternal().size());
    EXPECT_EQ(Recorded(0, childID + 1), rootTransform->GetChildrenInternal()[0].GetInstanceID());

    // The behaviour and the script asset are separate objects: the behaviour's script reference
    // must lead to the one MonoScript of that name. "m_Enabled" is a field of the behaviour itself
    // and is set in the same "fields" object as a script's own would be.
    ASSERT_NE(nullptr, Find<MonoScript>(objects, "Spinner", &spinnerScriptID));
    EXPECT_FALSE(spinner->GetEnabled());
    EXPECT_EQ(Recorded(0, spinnerScriptID), spinner->GetScript().GetInstanceID());

    Mesh* ground = Find<Mesh>(objects, "Ground", &groundID);
    Mesh* tri = Find<Mesh>(objects, "Tri", &triID);
    ASSERT_NE(nullptr, ground);
    ASSERT_NE(nullptr, tri);
    // A grid of 4 by 2 cells has one more line of vertices than cells in each direction: 5 * 3 =
    // 15.
    EXPECT_EQ(5 * 3, ground->GetVertexCount());
    EXPECT_EQ(3, tri->GetVertexCount());
    EXPECT_EQ(Vector3f(1, 0, 0), tri->GetVertices()[1]);
    EXPECT_EQ(Recorded(0, groundID), rootFilter->GetSharedMesh().GetInstanceID());
    EXPECT_EQ(Recorded(0, triID), childFilter->GetSharedMesh().GetInstanceID());

    Texture2D* checker = Find<Texture2D>(objects, "Checker");
    ASSERT_NE(nullptr, checker);
    EXPECT_EQ(4, checker->GetDataWidth());
    EXPECT_EQ(2, checker->GetDataHeight());
    EXPECT_FALSE(checker->HasMipMap());
    // Only the bottom-left texel is white, so a red of 1 at (0, 0) shows that the image is neither
    // flipped nor mirrored on its way through the PNG file; a blue texel there would have a red of
    // 0.
    EXPECT_EQ(1.0F, checker->GetPixel(0, 0, 0).r);
    EXPECT_EQ(1.0F, checker->GetPixel(0, 3, 1).b);

    // The built-in shader lives in the resource file, mainData's external 1,
    // under its catalogue file ID.
    Torvu::Material* paint = Find<Torvu::Material>(objects, "Paint");
    ASSERT_NE(nullptr, paint);
    // Local file index 1 and file ID 7 give 1000000 + 10000 + 14 = 1010014.
    EXPECT_EQ(Recorded(1, 7), paint->GetShaderPPtr().GetInstanceID());
}

// Builds a good scene once, then one faulty scene after another into the same output folder. Each
// has to fail with a single message that starts with the expected text, and leave the earlier
// output byte for byte as it was.
TEST_F(SceneDescriptionTest, EachMistakeIsOneErrorNamingFileObjectAndFieldAndNothingIsWritten)
{
    const std::string file = Content() + "/Scenes/Tiny.json";
    // Root carries one component whose JSON each case gives.
    struct Case
    {
        std::string component;
        // Pasted in directly behind the "components" list, so a value that isn't empty starts with
        // a comma, as in ', "layer": 40'.
        std::string extraObjectKeys;
        // The inside of the "assets" object without its braces; empty means a scene with an empty
        // "assets" object.
        std::string assets;
        // Only the start of the message is compared. The case of broken JSON uses this to stop
        // before the column number, and others can leave out a list that follows.
        std::string error;
        // The scene's "managers" value, when it has one.
        std::string managers = std::string();
    };
    // Errors locate the mistake by a path: "components[0].class" for a key of the description,
    // "m_Shadows.m_Type" for a part of a composite field, "m_LocalPosition.y" for the second
    // number of a list. Names are matched with their case, while suggestions look past it, so
    // "red" is refused with a hint at "Red". A new kind of message needs a case here; one with no
    // close name, such as "Xyzzy", shows that no hint is made up.
    const std::vector<Case> cases = {
        {R"({"class": "Camra"})", "", "",
         file + ": object \"Root\", component \"Camra\", field \"components[0].class\": unknown class \"Camra\" (did "
                "you mean Camera?)"},
        // A script class the assemblies lack: the message names those they
        // have with a close name, when there are any.
        {R"({"script": "Spiner"})", "", "",
         file +
             ": object \"Root\", component \"Spiner\", field \"components[0].script\": no script class \"Spiner\" in "
             "GameScripts.dll or GameSupport.dll (did you mean Spinner?)"},
        {R"({"script": "orbitcamera"})", "", "",
         file + ": object \"Root\", component \"orbitcamera\", field \"components[0].script\": no script class "
                "\"orbitcamera\" in GameScripts.dll or GameSupport.dll (did you mean OrbitCamera?)"},
        {R"({"script": "FrameRate"})", "", "",
         file + ": object \"Root\", component \"FrameRate\", field \"components[0].script\": no script class "
                "\"FrameRate\" in GameScripts.dll or GameSupport.dll (did you mean FrameRateLimiter?)"},
        {R"({"script": "Xyzzy"})", "", "",
         file + ": object \"Root\", component \"Xyzzy\", field \"components[0].script\": no script class \"Xyzzy\" in "
                "GameScripts.dll or GameSupport.dll"},
        // Enumerated fields take only their values, wherever they are set.
        {R"({"class": "Light", "fields": {"m_Type": 7}})", "", "",
         file + ": object \"Root\", component \"Light\", field \"m_Type\": 7 is not one of the field's values (0 Spot, "
                "1 Directional, 2 Point)"},
        {R"({"class": "Light", "fields": {"m_Shadows": {"m_Type": -1}}})", "", "",
         file + ": object \"Root\", component \"Light\", field \"m_Shadows.m_Type\": -1 is not one of the field's "
                "values (0 None, 1 Hard, 2 Soft)"},
        {R"({"class": "GUIText", "fields": {"m_Anchor": 42}})", "", "",
         file + ": object \"Root\", component \"GUIText\", field \"m_Anchor\": 42 is not one of the field's values (0 "
                "UpperLeft, 1 UpperCenter, 2 UpperRight, 3 MiddleLeft, 4 MiddleCenter, 5 MiddleRight, 6 LowerLeft, 7 "
                "LowerCenter, 8 LowerRight)"},
        {R"({"class": "Camera", "fields": {"m_ClearFlags": 0}})", "", "",
         file + ": object \"Root\", component \"Camera\", field \"m_ClearFlags\": 0 is not one of the field's values "
                "(1 Skybox, 2 SolidColor, 3 DepthOnly, 4 DontClear)"},
        {R"({"class": "ParticleRenderer", "fields": {"m_WidthCurve": {"m_PostInfinity": 3}}})", "", "",
         file + ": object \"Root\", component \"ParticleRenderer\", field \"m_WidthCurve.m_PostInfinity\": 3 is not "
                "one of the field's values (0 PingPong, 1 Repeat, 2 Clamp)"},
        {R"({"script": "Spinner"})", R"(, "fields": {"m_Layer": 32})", "",
         file + ": object \"Root\", field \"m_Layer\": 32 is not one of the field's values (0 to 31)"},
        {R"({"script": "Spinner"})", "", R"("Rubber": {"class": "PhysicMaterial", "fields": {"frictionCombine": 4}})",
         file + ": asset \"Rubber\", field \"frictionCombine\": 4 is not one of the field's values (0 Average, 1 "
                "Minimum, 2 Multiply, 3 Maximum)"},
        {R"({"script": "Spinner"})", "",
         R"("Target": {"class": "RenderTexture", "fields": {"m_TextureSettings": {"m_WrapMode": 2}}})",
         file + ": asset \"Target\", field \"m_TextureSettings.m_WrapMode\": 2 is not one of the field's values (0 "
                "Repeat, 1 Clamp)"},
        {R"({"script": "Spinner"})", "", R"("Glare": {"class": "Flare", "fields": {"m_TextureLayout": -1}})",
         file + ": asset \"Glare\", field \"m_TextureLayout\": -1 is not one of the field's values (0 "
                "LargeAndFourSmall, 1 LargeTwoMediumEightSmall, 2 and up a grid of (n - 1) x (n - 1) images)"},
        {R"({"class": "Transform", "fields": {"m_Position": [0, 1, 0]}})", "", "",
         file + ": object \"Root\", component \"Transform\", field \"m_Position\": unknown field (the fields of "
                "Transform are m_GameObject, m_LocalRotation, m_LocalPosition, m_LocalScale, m_Children, m_Father)"},
        {R"({"class": "Transform", "fields": {"m_LocalPosition": "up"}})", "", "",
         file + ": object \"Root\", component \"Transform\", field \"m_LocalPosition\": expected an object of the "
                "fields x, y, z or a list of them, got a string"},
        {R"({"class": "Transform", "fields": {"m_LocalPosition": [1, true, 3]}})", "", "",
         file + ": object \"Root\", component \"Transform\", field \"m_LocalPosition.y\": expected a number, got "
                "true or false"},
        {R"({"script": "Spinner", "fields": {"m_Enabled": 1}})", "", "",
         file + ": object \"Root\", component \"Spinner\", field \"m_Enabled\": expected true or false, got the "
                "number 1"},
        {R"({"class": "Transform", "fields": {"m_GameObject": null}})", "", "",
         file + ": object \"Root\", component \"Transform\", field \"m_GameObject\": the builder sets this field "
                "itself"},
        {R"({"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Nothing"}}})", "", "",
         file + ": object \"Root\", component \"MeshFilter\", field \"m_Mesh\": no asset \"Nothing\" in the scene"},
        {R"({"class": "MeshFilter", "fields": {"m_Mesh": {"object": "Ghost"}}})", "", "",
         file + ": object \"Root\", component \"MeshFilter\", field \"m_Mesh\": no object \"Ghost\" in the scene"},
        {R"({"class": "MeshFilter", "fields": {"m_Mesh": {"object": "Root"}}})", "", "",
         file + ": object \"Root\", component \"MeshFilter\", field \"m_Mesh\": expected a reference to a Mesh, got "
                "a GameObject"},
        {R"({"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Nope.mb"}}})", "", "",
         file + ": object \"Root\", component \"MeshFilter\", field \"m_Mesh\": no built-in resource \"Nope.mb\" "
                "(docs/SceneReference.md lists them)"},
        {R"({"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.mesh"}}})", "", "",
         file + ": object \"Root\", component \"MeshFilter\", field \"m_Mesh\": no built-in resource \"Cube.mesh\" "
                "(did you mean Cube.mb?)"},
        {R"({"class": "MeshRenderer", "fields": {"m_Materials": [{"builtin": "default-diffuse.mat"}]}})", "", "",
         file + ": object \"Root\", component \"MeshRenderer\", field \"m_Materials[0]\": no built-in resource "
                "\"default-diffuse.mat\" (did you mean Default-Diffuse.mat?)"},
        {R"({"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "red"}]}})", "",
         R"("Red": {"class": "Material"})",
         file + ": object \"Root\", component \"MeshRenderer\", field \"m_Materials[0]\": no asset \"red\" in the "
                "scene (did you mean Red?)"},
        {R"({"class": "MeshFilter", "fields": {"m_Mesh": {"object": "Rot"}}})", "", "",
         file + ": object \"Root\", component \"MeshFilter\", field \"m_Mesh\": no object \"Rot\" in the scene (did "
                "you mean Root?)"},
        {R"({"class": "Material"})", "", "",
         file + ": object \"Root\", component \"Material\", field \"components[0].class\": \"Material\" is not a "
                "component"},
        {R"({"script": "Spinner"})", R"(, "layer": 40)", "",
         file + ": object \"Root\", field \"layer\": expected a layer from 0 to 31, got the number 40"},
        {R"({"script": "Spinner"})", R"(, "parent": "Nowhere")", "",
         file + ": object \"Root\", field \"parent\": no object \"Nowhere\" in the scene"},
        {R"({"script": "Spinner"})", R"(, "colour": "red")", "",
         file + ": object \"Root\", field \"colour\": unknown key (the keys are name, layer, tag, active, "
                "position, rotation, scale, parent, skeleton, fields, components, grid)"},
        {R"({"script": "Spin ner"})", "", "",
         file + ": object \"Root\", field \"components[0].script\": \"Spin ner\" is not a script class name"},
        {R"({"script": "Spinner"})", "", R"("Stripes": {"texture": "Textures/missing.png"})",
         file + ": asset \"Stripes\", field \"texture\": no file " + Content() + "/Textures/missing.png"},
        {R"({"script": "Spinner"})", "", R"("Stripes": {"texture": "../outside.png"})",
         file + ": asset \"Stripes\", field \"texture\": \"../outside.png\" leaves the content folder"},
        {R"({"script": "Spinner"})", "", R"("Stripes": {"texture": "/etc/passwd"})",
         file + ": asset \"Stripes\", field \"texture\": \"/etc/passwd\" is not a path relative to the content folder"},
        {R"({"script": "Spinner"})", "", R"("Hill": {"mesh": {"generator": "mountain"}})",
         file + ": asset \"Hill\", field \"mesh.generator\": unknown generator \"mountain\" (the generators are cube, "
                "sphere, capsule, cylinder, plane, grid, heightfield, track)"},
        {R"({"script": "Spinner"})", "", R"("Flat": {"mesh": {"generator": "grid", "cells": [300, 2]}})",
         file + ": asset \"Flat\", field \"mesh.cells[0]\": 300 is outside 1.0 to 254.0"},
        {R"({"script": "Spinner"})", "", R"("Thing": {"class": "GameObject"})",
         file + ": asset \"Thing\", field \"class\": \"GameObject\" belongs in \"objects\", not in \"assets\""},
        {R"({"script": "Spinner"},)", "", "", file + ": not valid JSON: parse error at line 1, column"},
        {R"({"script": "Spinner"})", "", "", file + ": manager \"Fog\": unknown class \"Fog\"", R"({"Fog": {}})"},
        {R"({"script": "Spinner"})", "", "",
         file + ": manager \"RenderSetings\": unknown class \"RenderSetings\" (did you mean RenderSettings?)",
         R"({"RenderSetings": {}})"},
        {R"({"script": "Spinner"})", "", "", file + ": manager \"TimeManager\": \"TimeManager\" is not a level manager",
         R"({"TimeManager": {}})"},
        {R"({"script": "Spinner"})", "", "", file + ": manager \"Camera\": \"Camera\" is not a level manager",
         R"({"Camera": {}})"},
        {R"({"script": "Spinner"})", "", "",
         file + ": manager \"RenderSettings\", field \"m_FogDensity\": expected a number, got a string",
         R"({"RenderSettings": {"m_FogDensity": "thick"}})"},
        {R"({"script": "Spinner"})", "", "",
         file + ": manager \"RenderSettings\": expected an object of field values, got true or false",
         R"({"RenderSettings": true})"},
        {R"({"script": "Spinner"})", "", "",
         file + ": field \"managers\": expected an object of level managers by class name, got a list",
         R"([{"RenderSettings": {}}])"},
    };

    // A good build first: every failing one must leave it as it was.
    WriteScene(R"({"objects": [{"name": "Root"}]})");
    // Without this build there would be no mainData to compare with, and the folder listing in the
    // loop would lack "Data".
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string before = TempFolder::ReadFile(m_Root + "/Data/mainData");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // With the layer case this gives {"assets": {}, "objects": [{"name": "Root", "components":
        // [{"script": "Spinner"}], "layer": 40}]}. The "managers" key is left out altogether when
        // the case has none, since an empty text would not be JSON.
        WriteScene(
            "{\"assets\": {" + c.assets + "}, " + (c.managers.empty() ? "" : "\"managers\": " + c.managers + ", ") +
            "\"objects\": [{\"name\": \"Root\", \"components\": [" + c.component + "]" + c.extraObjectKeys + "}]}");
        // A new capture for each case, so the count below concerns this build alone.
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        // Fatal, as the next line reads the first entry. A count of one also means that a mistake
        // does not cause follow-up errors.
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        // rfind with position 0 can only match at the very start, so 0 means "begins with" and
        // std::string::npos means that it does not.
        EXPECT_EQ(0u, log.Entries()[0].message.rfind(c.error, 0)) << log.Dump();
        EXPECT_EQ(before, TempFolder::ReadFile(m_Root + "/Data/mainData"));
        // Lists the folder that holds the input and the output, so a working folder or
        // half-written output left behind beside them would show up as a further name.
        EXPECT_EQ("Content Data", TempFolder::ListFolder(m_Root));
    }
}

// Sounds: a WAV file becomes a clip of its samples, which a source on an
// object with a listener refers to; any other form of WAV file fails the
// build with one error naming the file and the reason.
TEST_F(SceneDescriptionTest, WavFilesBecomeClipsThatSourcesPlay)
{
    // The scene refers to "Beep" only. "Hum" is used by no object and still has to be stored,
    // which the loop below checks.
    WriteScene(R"({
      "assets": {"Beep": {"audio": "Audio/beep.wav"}, "Hum": {"audio": "Audio/hum.wav"}},
      "objects": [
        {"name": "Ears", "components": [{"class": "AudioListener"}]},
        {"name": "Speaker", "components": [{"class": "AudioSource", "fields": {
          "m_audioClip": {"asset": "Beep"}, "m_Volume": 0.6, "m_PlayOnAwake": false, "Loop": true}}]}
      ]
    })");
    m_Temp.MakeFolder("Content/Audio");
    // Three frames of two channels, with the largest and smallest 16-bit values among them to show
    // that samples are neither scaled nor clipped. The mono sound has an odd number of samples.
    const std::vector<int16_t> stereo = {100, -100, 32767, -32768, 0, 1};
    const std::vector<int16_t> mono = {5, 6, 7, 8, 9};
    TempFolder::WriteFile(Content() + "/Audio/beep.wav", WriteWavFile(2, 11025, stereo));
    TempFolder::WriteFile(Content() + "/Audio/hum.wav", WriteWavFile(1, 8000, mono));
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    std::map<int, ObjectHolder> objects = ReadMainData();

    struct Case
    {
        const char* name;
        int format;
        int frequency;
        // Refers to the vectors above and does not copy them; they live until the end of the test.
        const std::vector<int16_t>& samples;
        float length;
    };
    // A clip's length is its frames divided by its frequency. The six stereo samples are three
    // frames, hence 3 / 11025 seconds; the five mono samples are five frames, hence 5 / 8000.
    const Case cases[] = {{"Beep", AudioClip::kFormatStereo16, 11025, stereo, 3.0F / 11025},
                          {"Hum", AudioClip::kFormatMono16, 8000, mono, 5.0F / 8000}};
    int beepID = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int fileID = 0;
        AudioClip* clip = Find<AudioClip>(objects, c.name, &fileID);
        ASSERT_NE(nullptr, clip);
        // The loop handles both clips, but only the ID of the one that the source refers to is
        // needed afterwards.
        if (std::string(c.name) == "Beep")
            beepID = fileID;
        EXPECT_EQ(c.format, clip->GetFormat());
        EXPECT_EQ(c.frequency, clip->GetFrequency());
        EXPECT_FLOAT_EQ(c.length, clip->GetLength());
        // The size is in bytes, two for each sample: 12 for the stereo clip and 10 for the mono
        // one. It has to be fatal, because the copy below reads that many bytes from the clip.
        ASSERT_EQ(static_cast<int>(c.samples.size() * 2), clip->GetSize());
        ASSERT_NE(nullptr, clip->GetAudioData());
        std::vector<int16_t> stored(c.samples.size());
        // The clip gives out raw bytes, so they are copied into 16-bit samples before the
        // comparison and not read through a cast pointer.
        std::memcpy(stored.data(), clip->GetAudioData(), stored.size() * 2);
        EXPECT_EQ(c.samples, stored);
    }

    int speakerID = 0, earsID = 0;
    ASSERT_NE(nullptr, Find<Torvu::GameObject>(objects, "Speaker", &speakerID));
    ASSERT_NE(nullptr, Find<Torvu::GameObject>(objects, "Ears", &earsID));
    // The game object is followed by its transform at +1, so its first listed component is at +2.
    EXPECT_NE(nullptr, At<AudioListener>(objects, earsID + 2));
    AudioSource* source = At<AudioSource>(objects, speakerID + 2);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(Recorded(0, beepID), source->GetAudioClipReference().GetInstanceID());
    EXPECT_FLOAT_EQ(0.6F, source->GetVolume());
    EXPECT_FALSE(source->GetPlayOnAwake());
    EXPECT_TRUE(source->GetLoop());
    // The scene does not set the pitch, so this is the default of the class, kept while the other
    // fields were set.
    EXPECT_EQ(1.0F, source->GetPitch());
}

// The same scheme as for faulty scenes: one good build, then failing ones that must each give a
// single error and leave mainData alone.
TEST_F(SceneDescriptionTest, AWavFileOfAnotherFormFailsTheBuildWithItsReason)
{
    const std::string file = Content() + "/Scenes/Tiny.json";
    m_Temp.MakeFolder("Content/Audio");
    // 8-bit mono: the header of a 16-bit file with the sample width changed.
    std::string eightBit = WriteWavFile(1, 8000, {1, 2});
    // Offsets into the WAV header: 32 holds the bytes per frame, 1 for mono with 8 bits, and 34
    // the bits per sample. They are changed together with the byte rate below so that the header
    // agrees with itself and the sample width is what the reader objects to.
    eightBit[32] = 1;
    eightBit[34] = 8;
    // The byte rate is stored with its low byte first. At 8000 frames of one byte it is 8000, or
    // 0x1F40, so the bytes are 0x40 and 0x1F. The two bytes above them were zero already, as the
    // 16-bit rate of 16000 also fits in two.
    eightBit[28] = static_cast<char>(8000 & 0xFF);
    eightBit[29] = static_cast<char>(8000 >> 8);
    TempFolder::WriteFile(Content() + "/Audio/eight.wav", eightBit);
    // Has the right file name but not the RIFF marker that starts a WAV file.
    TempFolder::WriteFile(Content() + "/Audio/text.wav", "not a sound");
    struct Case
    {
        std::string asset;
        std::string error;
    };
    // The last two cases name the 8-bit file again but expect an error about the keys. As just one
    // error is allowed, the keys of an asset have to be checked before its file is judged.
    const Case cases[] = {
        {R"("Bad": {"audio": "Audio/eight.wav"})",
         file + ": asset \"Bad\", field \"audio\": " + Content() +
             "/Audio/eight.wav can't be used: it has 8-bit samples; only 16-bit PCM is read"},
        {R"("Bad": {"audio": "Audio/text.wav"})", file + ": asset \"Bad\", field \"audio\": " + Content() +
                                                      "/Audio/text.wav can't be used: it is not a RIFF WAVE file"},
        {R"("Bad": {"audio": "Audio/missing.wav"})",
         file + ": asset \"Bad\", field \"audio\": no file " + Content() + "/Audio/missing.wav"},
        {R"("Bad": {"audio": "../x.wav"})",
         file + ": asset \"Bad\", field \"audio\": \"../x.wav\" leaves the content folder"},
        {R"("Bad": {"audio": "Audio/eight.wav", "mipmaps": true})",
         file + ": asset \"Bad\", field \"mipmaps\": only a texture has mip maps"},
        {R"("Bad": {"audio": "Audio/eight.wav", "texture": "x.png"})",
         file + ": asset \"Bad\": an asset is one of \"texture\", \"mesh\", \"audio\", \"clip\" or \"class\""},
    };
    WriteScene(R"({"objects": [{"name": "Root"}]})");
    ASSERT_TRUE(BuildDataFolder(Options()));
    const std::string before = TempFolder::ReadFile(m_Root + "/Data/mainData");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // The object is as plain as can be, so the asset is the only thing in the scene that can
        // go wrong; no component even refers to it.
        WriteScene("{\"assets\": {" + c.asset + "}, \"objects\": [{\"name\": \"Root\"}]}");
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(0u, log.Entries()[0].message.rfind(c.error, 0)) << log.Dump();
        EXPECT_EQ(before, TempFolder::ReadFile(m_Root + "/Data/mainData"));
    }
}

// An MP3 file becomes a native clip for the music track: its stream
// description, one packet per frame and the frames themselves, read back from
// mainData as written; a file that is no MP3 stream fails the build.
TEST_F(SceneDescriptionTest, Mp3FilesBecomeNativeClipsForTheMusicTrack)
{
    // The file name ends in ".MP3" in capitals, so the kind of sound has to be recognized without
    // regard to case.
    WriteScene(R"({
      "assets": {"Tune": {"audio": "Audio/tune.MP3"}},
      "objects": [{"name": "Speaker", "components": [{"class": "AudioSource", "fields": {
          "m_audioClip": {"asset": "Tune"}, "Loop": true}}]}]
    })");
    m_Temp.MakeFolder("Content/Audio");
    // The fixture is the bare stream. The test puts a tag in front for the builder and keeps the
    // bare bytes to compare the stored clip with.
    const std::string mp3 = TempFolder::ReadFile(TORVU_MP3_FIXTURE);
    // A leading tag, which the clip does not keep.
    std::string tagged = "ID3";
    // With "ID3" these seven bytes make up the ten-byte header of an ID3v2 tag; the last four are
    // its size, 5, the length of "title". The string is built from single characters because a
    // literal would end at the first zero byte.
    tagged += std::string{'\x03', '\x00', '\x00', '\x00', '\x00', '\x00', '\x05'} + "title";
    TempFolder::WriteFile(Content() + "/Audio/tune.MP3", tagged + mp3);
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    // Parsed from the stream without its tag. The clip came from the tagged file, so equal packet
    // offsets below show that they count from the start of the stored stream and not of the file.
    Mp3Stream expected;
    std::string reason;
    ASSERT_TRUE(ReadMp3File(mp3, expected, reason)) << reason;

    std::map<int, ObjectHolder> objects = ReadMainData();
    int fileID = 0;
    AudioClip* clip = Find<AudioClip>(objects, "Tune", &fileID);
    ASSERT_NE(nullptr, clip);
    EXPECT_TRUE(clip->IsAppleNative());
    // A native clip holds no decoded samples, so its format is none and its size is 0; the sound
    // is in the compressed data and the packet table.
    EXPECT_EQ(AudioClip::kFormatNone, clip->GetFormat());
    EXPECT_EQ(0, clip->GetSize());
    EXPECT_EQ(44100, clip->GetFrequency());
    // 21 frames of 1152 samples at 44100 per second: 24192 / 44100, about 0.549 seconds.
    EXPECT_FLOAT_EQ(21.0F * 1152 / 44100, clip->GetLength());
    const AudioClip::TransferableAudioStreamBasicDescription& d = clip->GetAudioStreamDescription();
    EXPECT_EQ(44100.0, d.mSampleRate);
    EXPECT_EQ(0x2E6D7033u, d.mFormatID) << "'.mp3'";
    EXPECT_EQ(0u, d.mFormatFlags);
    EXPECT_EQ(0u, d.mBytesPerPacket) << "variable packet sizes";
    EXPECT_EQ(1152u, d.mFramesPerPacket);
    EXPECT_EQ(0u, d.mBytesPerFrame);
    EXPECT_EQ(1u, d.mChannelsPerFrame);
    EXPECT_EQ(0u, d.mBitsPerChannel);
    EXPECT_TRUE(clip->GetMagicCookie().empty());
    EXPECT_TRUE(clip->GetChannelLayout().empty());
    EXPECT_EQ(209u, clip->GetMaxPacketSize());
    // Equal to the fixture and not to the file that was built from, which has 15 more bytes of tag
    // in front.
    EXPECT_EQ(mp3, std::string(clip->GetCompressedData().begin(), clip->GetCompressedData().end()));
    const std::vector<AudioClip::TransferableAudioStreamPacketDescription>& packets = clip->GetPacketDescriptions();
    // Fatal, as the loop uses one index for both lists.
    ASSERT_EQ(expected.packets.size(), packets.size());
    for (size_t i = 0; i < packets.size(); i++)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(static_cast<int64_t>(expected.packets[i].offset), packets[i].mStartOffset);
        EXPECT_EQ(expected.packets[i].size, packets[i].mDataByteSize);
        // Stays 0 because the number of frames per packet is the same throughout and is given
        // once, as 1152, in the stream description.
        EXPECT_EQ(0u, packets[i].mVariableFramesInPacket);
    }
    int speakerID = 0;
    ASSERT_NE(nullptr, Find<Torvu::GameObject>(objects, "Speaker", &speakerID));
    AudioSource* source = At<AudioSource>(objects, speakerID + 2);
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(Recorded(0, fileID), source->GetAudioClipReference().GetInstanceID());

    // Replaces the sound and builds again with the scene unchanged. The tag is kept, so
    // recognizing the tag can't be enough: there has to be at least one frame after it.
    TempFolder::WriteFile(Content() + "/Audio/tune.MP3", tagged + "no frames here");
    LogCapture log;
    EXPECT_FALSE(BuildDataFolder(Options()));
    ASSERT_EQ(1u, log.Count()) << log.Dump();
    EXPECT_EQ(0u, log.Entries()[0].message.rfind(
                      Content() + "/Scenes/Tiny.json: asset \"Tune\", field \"audio\": " + Content() +
                          "/Audio/tune.MP3 can't be used: it holds no MPEG "
                          "audio Layer III frames",
                      0))
        << log.Dump();
}

// The first level's music: a source looping the MP3 file of the content
// folder, which the reader takes whole.
TEST(SceneList, FirstLevelLoopsItsMusic)
{
    // Checks the shipped scene in two steps: first that the asset and the source are described as
    // expected, then that the file they name can be read.
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(LoadSceneDescription(TORVU_CONTENT_DIR, "First", scene, error)) << error;
    std::string music;
    for (const SceneAssetDescription& asset : scene.assets)
    {
        // Matches the kind as well as the name, so an asset "Music" of another kind leaves the
        // path empty and fails the check below.
        if (asset.kind == SceneAssetDescription::kAudio && asset.name == "Music")
            music = asset.path;
    }
    ASSERT_EQ("Audio/Music.mp3", music);
    bool looped = false;
    for (const SceneObjectDescription& object : scene.objects)
    {
        for (const SceneComponentDescription& component : object.components)
        {
            // A source without "m_audioClip" gives the default, a null value, which differs from
            // the expected object {"asset": "Music"}. The doubled braces make the JSON library
            // build an object with one key.
            if (component.className == "AudioSource" &&
                component.fields.value("m_audioClip", nlohmann::json()) == nlohmann::json{{"asset", "Music"}})
                looped = component.fields.value("Loop", false);
        }
    }
    EXPECT_TRUE(looped);

    const std::string bytes = TempFolder::ReadFile(std::string(TORVU_CONTENT_DIR) + "/" + music);
    Mp3Stream stream;
    std::string reason;
    ASSERT_TRUE(ReadMp3File(bytes, stream, reason)) << reason;
    // No bytes skipped and as many stored as the file has: it consists of frames alone, with no
    // tag in front or behind.
    EXPECT_EQ(0u, stream.skippedBytes);
    EXPECT_EQ(bytes.size(), stream.data.size());
    EXPECT_EQ(44100, stream.sampleRate);
    // A stream is a whole number of frames of about 0.026 seconds each, so its length can't be
    // expected to hit four seconds exactly.
    EXPECT_NEAR(4.0, stream.LengthInSeconds(), 0.1) << "four seconds";
}

// The first level's camera carries the listener and a source playing the
// start chime, a WAV file of the content folder the builder accepts.
TEST(SceneList, FirstLevelHearsItsChime)
{
    // The counterpart for a WAV sound; it goes through ReadWavFile, which fails for a file it
    // can't use.
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(LoadSceneDescription(TORVU_CONTENT_DIR, "First", scene, error)) << error;
    std::string chime;
    for (const SceneAssetDescription& asset : scene.assets)
    {
        if (asset.kind == SceneAssetDescription::kAudio && asset.name == "Chime")
            chime = asset.path;
    }
    ASSERT_EQ("Audio/Chime.wav", chime);
    std::vector<std::string> classes;
    for (const SceneObjectDescription& object : scene.objects)
    {
        // Only the components of the camera are collected, so a listener on another object would
        // not satisfy the check.
        if (object.name != "Main Camera")
            continue;
        for (const SceneComponentDescription& component : object.components)
            classes.push_back(component.className);
    }
    // A script component has the class name "MonoBehaviour" here; the name of its script is in
    // another field. The order is that of the scene.
    EXPECT_EQ("Camera GUILayer MonoBehaviour AudioListener AudioSource", Join(classes));

    WavSound sound;
    std::string reason;
    ASSERT_TRUE(ReadWavFile(TempFolder::ReadFile(std::string(TORVU_CONTENT_DIR) + "/" + chime), sound, reason))
        << reason;
    EXPECT_EQ(1, sound.channels);
    EXPECT_EQ(22050, sound.frequency);
    // A quarter of 22050 is 5512.5, and a file holds whole frames.
    EXPECT_EQ(5512, sound.FrameCount()) << "a quarter second";
}

TEST_F(SceneDescriptionTest, LevelManagersAreWrittenBeforeTheScriptsWithTheirFields)
{
    // "m_FogColor" is given as a list with all four parts and "m_AmbientLight" as an object with
    // one, so both ways to set a composite field are covered.
    WriteScene(R"({"managers": {"RenderSettings": {"m_Fog": true, "m_FogDensity": 0.25,
                                                   "m_FogColor": [0.1, 0.2, 0.3, 1], "m_AmbientLight": {"g": 0.5}}},
                   "objects": [{"name": "Root", "components": [{"script": "Spinner"}]}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    std::map<int, ObjectHolder> objects = ReadMainData();
    // Loading takes a file's managers up to its first other object: the
    // level's own come straight after the global ones.
    const int first = ManagerContext::kGlobalManagerCount + 1;
    Object* manager = objects[first].get();
    ASSERT_NE(nullptr, manager);
    // Compares the exact class and is fatal, since the cast below relies on it.
    ASSERT_EQ(ClassID(RenderSettings), manager->GetClassID());
    const RenderSettings& settings = *static_cast<RenderSettings*>(manager);
    EXPECT_TRUE(settings.GetUseFog());
    EXPECT_FLOAT_EQ(0.25F, settings.GetFogDensity());
    EXPECT_EQ(ColorRGBAf(0.1F, 0.2F, 0.3F, 1.0F), settings.GetFogColor());
    // One part of the colour set, the others the class's defaults.
    EXPECT_EQ(ColorRGBAf(0.2F, 0.5F, 0.2F, 1.0F), settings.GetAmbientLight());
    // The level's halo manager, which the scene does not list, follows them.
    Object* halos = objects[first + 1].get();
    ASSERT_NE(nullptr, halos);
    EXPECT_EQ(ClassID(HaloManager), halos->GetClassID());
    int scriptID = 0;
    ASSERT_NE(nullptr, Find<MonoScript>(objects, "Spinner", &scriptID));
    // The two level managers take the IDs first and first + 1, so the script asset comes next. An
    // object written in between would end the run of managers too early for loading.
    EXPECT_EQ(first + 2, scriptID);
}

// The builder adds a halo manager when a level has none. Here the level lists one, with no fields
// set, and that one has to do.
TEST_F(SceneDescriptionTest, ALevelListingItsHaloManagerGetsNoSecondOne)
{
    WriteScene(R"({"managers": {"HaloManager": {}, "RenderSettings": {}},
                   "objects": [{"name": "Root", "components": [{"script": "Spinner"}]}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    std::map<int, ObjectHolder> objects = ReadMainData();
    // Counts over all objects read and not just those at the front, so a second one further back
    // is found too.
    int halos = 0;
    for (auto& entry : objects)
        halos += entry.second.get() != nullptr && entry.second->GetClassID() == ClassID(HaloManager) ? 1 : 0;
    EXPECT_EQ(1, halos);
}

// The scene list's tags join the built-in ones in the tag settings that
// mainData stores; objects carry them by name.
TEST_F(SceneDescriptionTest, ObjectsCarryTheListsTagsWhichTheTagSettingsHold)
{
    // Three objects get their tag from the "tag" key or go without, and "Numbered" sets the stored
    // number directly; 20000 is the first tag number that a game can use, as the check on
    // kFirstUserTag below shows.
    WriteScene(R"({"objects": [{"name": "Root", "tag": "Pickup"}, {"name": "Eye", "tag": "MainCamera"},
                               {"name": "Plain"}, {"name": "Numbered", "fields": {"m_Tag": 20000}}]})");
    // Has to come after WriteScene, which writes a list without tags.
    TempFolder::WriteFile(Content() + "/Scenes.json", R"({"scenes": ["Tiny"], "tags": ["Board", "Pickup"]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    // The build's tags leave with it.
    EXPECT_EQ(-1, StringToTag("Pickup"));

    // ReadMainData skips the global managers, and with them the tag settings, so this does not
    // register the game's tags; that happens further down.
    std::map<int, ObjectHolder> objects = ReadMainData();
    Torvu::GameObject* root = Find<Torvu::GameObject>(objects, "Root");
    Torvu::GameObject* eye = Find<Torvu::GameObject>(objects, "Eye");
    Torvu::GameObject* plain = Find<Torvu::GameObject>(objects, "Plain");
    Torvu::GameObject* numbered = Find<Torvu::GameObject>(objects, "Numbered");
    ASSERT_TRUE(root && eye && plain && numbered);
    // The list's tags are numbered from kFirstUserTag in their order: "Board" is the first and
    // "Pickup" the one after it.
    EXPECT_EQ(static_cast<uint32_t>(kFirstUserTag + 1), root->GetTag());
    EXPECT_EQ(static_cast<uint32_t>(kMainCameraTag), eye->GetTag());
    // An object that names no tag is stored with tag 0.
    EXPECT_EQ(0u, plain->GetTag());
    EXPECT_EQ(static_cast<uint32_t>(kFirstUserTag), numbered->GetTag());

    // Reading the stored tag settings registers the game's tags as the
    // player's start-up does.
    {
        SerializedFile file;
        ASSERT_TRUE(file.Initialize(m_Root + "/Data/mainData", 4096, 4, true, 0)) << file.GetLastError();
        // A global manager's file ID is its index plus one, as file IDs start at 1. The instance
        // ID 300000 keeps clear of those that ReadMainData hands out from 200002 on.
        ObjectHolder settings(file.ReadObject(ManagerContext::kTagManager + 1, 300000, kCreateObjectDefault));
        ASSERT_NE(nullptr, settings);
        // Before the read these names were unknown to the process. The numbers have to be the ones
        // the builder used, or the tags stored in the objects would mean something else at run
        // time.
        EXPECT_EQ(kFirstUserTag, StringToTag("Board"));
        EXPECT_EQ(kFirstUserTag + 1, StringToTag("Pickup"));
        EXPECT_EQ("Pickup", TagToString(root->GetTag()));
        EXPECT_EQ(kMainCameraTag, StringToTag("MainCamera"));
    }
    // Puts the process-wide tag table back to the built-in tags. Without it "Board" would still be
    // known in the cases below, where it is expected to be gone after the build, and in tests that
    // run later.
    RegisterDefaultTagsAndLayerMasks();

    // A tag no one declared, and a declared one that is built in.
    struct Case
    {
        // The texts of Scenes.json and of the scene: the mistake can be in either, or only show
        // when both are put together, as with a tag that the list does not declare.
        std::string list;
        std::string scene;
        std::string error;
    };
    const std::string scene = Content() + "/Scenes/Tiny.json";
    const std::vector<Case> cases = {
        {R"({"scenes": ["Tiny"], "tags": ["Board"]})", R"({"objects": [{"name": "Root", "tag": "Pickup"}]})",
         scene + ": object \"Root\", field \"tag\": unknown tag \"Pickup\" (the tags are Untagged, Respawn, Finish, "
                 "EditorOnly, MainCamera, Player, GameController, Board)"},
        {R"({"scenes": ["Tiny"], "tags": ["Board", "Player"]})", R"({"objects": [{"name": "Root"}]})",
         Content() + "/Scenes.json: field \"tags\": \"Player\" is a built-in tag"},
        {R"({"scenes": ["Tiny"]})", R"({"objects": [{"name": "Root", "tag": ""}]})",
         scene + ": object \"Root\", field \"tag\": the name is empty"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        // Both files are written here without WriteScene, which would replace the case's list with
        // its own.
        TempFolder::WriteFile(Content() + "/Scenes.json", c.list);
        TempFolder::WriteFile(scene, c.scene);
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        EXPECT_EQ(0u, log.Entries()[0].message.rfind(c.error, 0)) << log.Dump();
        // A build that fails has to take its tags out of the table just as one that succeeds.
        EXPECT_EQ(-1, StringToTag("Board"));
    }
}

TEST(SceneList, EachMistakeInTheListIsOneErrorNamingIt)
{
    // This test does without the fixture, since reading the list needs no scenes and no build, and
    // so it makes its own folder.
    TempFolder temp("torvu-scene-list");
    ASSERT_FALSE(temp.Path().empty());
    const std::string path = temp / "Scenes.json";
    // These are pairs of the list's text and the whole error. "A" and "a" count as the same scene,
    // because scenes are chosen without regard to case. A tag of 257 bytes is the shortest that is
    // too long.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"scenes\": [\"A\"], \"tags\": [\"x\"], \"layers\": []}",
         path + ": field \"layers\": unknown key (the keys are scenes, tags, requires, cameras, sameLength, clips, "
                "levels)"},
        {"{\"tags\": [\"x\"]}",
         path + ": expected {\"scenes\": [NAME, ...]} with at least one name, and optionally \"tags\": [TAG, ...], "
                "\"requires\": {SCRIPT: [OBJECT, ...], ...}, \"cameras\": N and \"sameLength\": {SCRIPT: [[FIELD, "
                "...], ...], ...}"},
        {"{\"scenes\": [\"A\", \"a\"]}", path + ": field \"scenes\": \"a\" is listed twice"},
        {"{\"scenes\": [\"A/B\"]}",
         path + ": field \"scenes\": \"A/B\" is no scene name (letters, digits, spaces, '_' and '-')"},
        {"{\"scenes\": [\"A\"], \"tags\": \"x\"}",
         path + ": field \"tags\": expected a list of tag names, got a string"},
        {"{\"scenes\": [\"A\"], \"tags\": [\"x\", \"x\"]}", path + ": field \"tags\": \"x\" is listed twice"},
        {"{\"scenes\": [\"A\"], \"tags\": [\"\"]}",
         path + ": field \"tags\": \"\" is no tag name (a string of 1 to 256 bytes without NUL)"},
        {"{\"scenes\": [\"A\"], \"tags\": [3]}",
         path + ": field \"tags\": 3 is no tag name (a string of 1 to 256 bytes without NUL)"},
        {"{\"scenes\": [\"A\"], \"tags\": [\"" + std::string(257, 't') + "\"]}",
         path + ": field \"tags\": \"" + std::string(257, 't') +
             "\" is no tag name (a string of 1 to 256 bytes without NUL)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.first);
        TempFolder::WriteFile(path, c.first);
        // New for each case, so an error can't be left over from the one before.
        SceneList list;
        std::string error;
        EXPECT_FALSE(ReadSceneList(temp.Path(), list, error));
        // Compares the whole message, unlike the build tests, which compare only its start.
        EXPECT_EQ(c.second, error);
    }
    // Makes one tag more than the limit allows: the loop includes i equal to kMaxSceneListTags.
    // The tags "t0", "t1" and so on differ, so that the error is about their number and not about
    // a repeated name.
    std::string tags = "[";
    for (size_t i = 0; i <= kMaxSceneListTags; i++)
        tags += (i == 0 ? "\"t" : ", \"t") + std::to_string(i) + "\"";
    TempFolder::WriteFile(path, "{\"scenes\": [\"A\"], \"tags\": " + tags + "]}");
    SceneList list;
    std::string error;
    EXPECT_FALSE(ReadSceneList(temp.Path(), list, error));
    EXPECT_EQ(path + ": field \"tags\": more than 10001 tags", error);

    // A good list read into the same variables that the failed read used. The names keep their
    // order and are not sorted, and "tags" may come before "scenes".
    TempFolder::WriteFile(path, R"({"tags": ["Board", "Pickup"], "scenes": ["B", "A"]})");
    ASSERT_TRUE(ReadSceneList(temp.Path(), list, error)) << error;
    EXPECT_EQ("B A", Join(list.scenes));
    EXPECT_EQ("Board Pickup", Join(list.tags));
}

TEST(SceneDescription, ParsesGridsAndRotationsAndRefusesDeepNesting)
{
    SceneDescription scene;
    std::string error;
    // Two copies at a spacing of 3 are laid out on a square of 2 by 2 with offsets of -1.5 and
    // 1.5. They fill just its first row, so x is 8.5 and 11.5 and z is -1.5 for both: the square
    // is centred on the position, not the copies in it.
    ASSERT_TRUE(ParseSceneDescription(R"({"objects": [
        {"name": "Row", "position": [10, 1, 0], "rotation": [0, 0, 0, 2], "grid": {"count": 2, "spacing": 3}}]})",
                                      "S", "S.json", scene, error))
        << error;
    ASSERT_EQ(2u, scene.objects.size());
    EXPECT_EQ("Row 0", scene.objects[0].name);
    EXPECT_EQ(Vector3f(8.5F, 1, -1.5F), scene.objects[0].position);
    EXPECT_EQ(Vector3f(11.5F, 1, -1.5F), scene.objects[1].position);
    // Four numbers are taken as a quaternion and brought to length 1, so a w of 2 is stored as 1.
    EXPECT_EQ(1.0F, scene.objects[1].rotation.w);

    // A hundred lists inside one another, well past the limit of 64. The brackets match, so the
    // depth is what gets refused and not the syntax.
    const std::string deep = "{\"objects\": " + std::string(100, '[') + std::string(100, ']') + "}";
    EXPECT_FALSE(ParseSceneDescription(deep, "S", "S.json", scene, error));
    EXPECT_EQ("S.json: the description is nested more than 64 deep", error);

    // The two objects name each other as parent. The one that comes first in the scene is
    // reported.
    EXPECT_FALSE(ParseSceneDescription(R"({"objects": [{"name": "A", "parent": "B"}, {"name": "B", "parent": "A"}]})",
                                       "S", "S.json", scene, error));
    EXPECT_EQ("S.json: object \"A\", field \"parent\": the object would be its own ancestor", error);
}

// The first object in the scene's order that leads into a loop is named; a
// tree of any depth passes, in time linear in its size.
TEST(SceneDescription, ParentLoopsAreFoundAndNamed)
{
    struct Case
    {
        // The inside of the "objects" list, without its brackets.
        const char* objects;
        const char* named; // "" when the scene is sound
    };
    // The cases in turn: an object that is its own parent; a loop of three beside an object
    // outside it; "T", which is not on the loop but leads into it and comes first; a tree in which
    // two children share a parent, which is no loop; and a chain listed from the bottom up.
    const Case cases[] = {
        {R"({"name": "A", "parent": "A"})", "A"},
        {R"({"name": "A"}, {"name": "B", "parent": "C"}, {"name": "C", "parent": "D"}, {"name": "D", "parent": "B"})",
         "B"},
        {R"({"name": "T", "parent": "B"}, {"name": "B", "parent": "C"}, {"name": "C", "parent": "B"})", "T"},
        {R"({"name": "R"}, {"name": "A", "parent": "R"}, {"name": "B", "parent": "A"}, {"name": "C", "parent": "A"})",
         ""},
        {R"({"name": "C", "parent": "B"}, {"name": "B", "parent": "A"}, {"name": "A"})", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objects);
        SceneDescription scene;
        std::string error;
        const bool parsed =
            ParseSceneDescription(std::string("{\"objects\": [") + c.objects + "]}", "S", "S.json", scene, error);
        // An empty name marks a scene that has to be accepted.
        if (*c.named == '\0')
            EXPECT_TRUE(parsed) << error;
        else
        {
            EXPECT_FALSE(parsed);
            EXPECT_EQ(std::string("S.json: object \"") + c.named +
                          "\", field \"parent\": the object would be its own "
                          "ancestor",
                      error);
        }
    }

    // A chain in which each object is the child of the one before it. Walking up from each object
    // to the root without remembering what was already checked would take 20000 * 19999 / 2 steps,
    // about 200 million.
    std::string chain = "{\"objects\": [{\"name\": \"L0\"}";
    const int kDepth = 20000;
    for (int i = 1; i < kDepth; i++)
        chain += ", {\"name\": \"L" + std::to_string(i) + "\", \"parent\": \"L" + std::to_string(i - 1) + "\"}";
    chain += "]}";
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(chain, "S", "S.json", scene, error)) << error;
    EXPECT_EQ(static_cast<size_t>(kDepth), scene.objects.size());
}

TEST(SceneDescription, GridsClimbTheirSlopeAndJitterByTheirSeed)
{
    SceneDescription scene;
    std::string error;
    // Four copies at a spacing of 2 form a full square with offsets of -1 and 1 around the
    // position (0, 6, 0).
    ASSERT_TRUE(ParseSceneDescription(R"({"objects": [
        {"name": "Box", "position": [0, 6, 0], "rotation": [0, 90, 0], "grid": {"count": 4, "spacing": 2, "slope": 45}}]})",
                                      "S", "S.json", scene, error))
        << error;
    // Rows further along z stand higher, by the slope's rise (1 at 45 degrees).
    ASSERT_EQ(4u, scene.objects.size());
    // The rise at 45 degrees is 1, so y is 6 + z: 5 for the row at z = -1 and 7 for the row at z =
    // 1. The position stays at the middle of the slope. Copies are numbered along x first, then
    // along z.
    const Vector3f expected[] = {{-1, 5, -1}, {1, 5, -1}, {-1, 7, 1}, {1, 7, 1}};
    for (size_t i = 0; i < 4; i++)
    {
        EXPECT_NEAR(expected[i].x, scene.objects[i].position.x, 1e-5F) << i;
        EXPECT_NEAR(expected[i].y, scene.objects[i].position.y, 1e-5F) << i;
        EXPECT_NEAR(expected[i].z, scene.objects[i].position.z, 1e-5F) << i;
    }
    // EulerToQuaternion takes radians, while the scene gives degrees. The slope moves copies up
    // and down but does not tilt them, so they keep the object's own rotation. The value is used
    // again below, to separate the jitter from it.
    const Quaternionf turned = EulerToQuaternion(Vector3f(0, 90, 0) * kDeg2Rad);
    EXPECT_NEAR(turned.y, scene.objects[3].rotation.y, 1e-6F);

    // Jitter: the same seed gives the same copies, another seed others; each
    // copy stays within its turn of the object's rotation and its lift.
    const auto jittered = [](int seed)
    {
        // Returns a scene of 50 copies that differs between calls only in its seed. Failures are
        // reported with EXPECT because the lambda returns a value.
        SceneDescription out;
        std::string message;
        EXPECT_TRUE(ParseSceneDescription(
            R"({"objects": [{"name": "Box", "position": [0, 6, 0], "rotation": [0, 90, 0],
                "grid": {"count": 50, "spacing": 2, "jitter": {"seed": )" +
                std::to_string(seed) + R"(, "rotation": 10, "height": 2}}}]})",
            "S", "S.json", out, message))
            << message;
        return out;
    };
    const SceneDescription first = jittered(7);
    const SceneDescription again = jittered(7);
    const SceneDescription other = jittered(8);
    ASSERT_EQ(50u, first.objects.size());
    // Each starts at the far end of the allowed range, 6 to 8, so that copies inside the range
    // move them towards the true extremes.
    float lowest = 8.0F, highest = 6.0F;
    float largestTurn = 0.0F;
    bool othersDiffer = false;
    for (size_t i = 0; i < first.objects.size(); i++)
    {
        const SceneObjectDescription& copy = first.objects[i];
        // Compared exactly and not within a tolerance: the same seed has to reproduce the very
        // same numbers.
        EXPECT_EQ(copy.position, again.objects[i].position) << i;
        EXPECT_EQ(copy.rotation.x, again.objects[i].rotation.x) << i;
        // One copy at another height is enough, as two seeds may well agree on a few copies.
        othersDiffer = othersDiffer || copy.position.y != other.objects[i].position.y;
        lowest = std::min(lowest, copy.position.y);
        highest = std::max(highest, copy.position.y);
        // Takes the object's own 90 degrees out again, which leaves the turn that the jitter
        // added.
        const Quaternionf relative = Inverse(turned) * copy.rotation;
        // The angle of a rotation is twice the arc cosine of w. A quaternion and its negative mean
        // the same rotation, hence the absolute value, and rounding can push w slightly above 1,
        // where acos would give NaN, hence the minimum.
        largestTurn = std::max(largestTurn, 2.0F * std::acos(std::min(1.0F, std::fabs(relative.w))) * kRad2Deg);
    }
    EXPECT_TRUE(othersDiffer);
    // The lift only goes up: a "height" of 2 puts copies between the object's own 6 and 8.
    EXPECT_GE(lowest, 6.0F);
    EXPECT_LE(highest, 8.0F);
    // Spread over most of the range, not stuck at one end.
    EXPECT_GT(highest - lowest, 1.5F);
    // Up to 10 degrees about each of three axes.
    EXPECT_GT(largestTurn, 5.0F);
    // The limit is the square root of 10² + 10² + 10², about 17.3 degrees, plus a little for
    // rounding.
    EXPECT_LE(largestTurn, 10.0F * std::sqrt(3.0F) + 0.01F);

    // Pairs of a faulty "grid" value and its whole error. A slope of 90 degrees would have no
    // finite rise, and the range ends at 89 on either side. The largest seed, 4294967295, is the
    // largest unsigned 32-bit number.
    const struct
    {
        const char* grid;
        const char* error;
    } mistakes[] = {
        {R"({"count": 2, "slope": 90})", "S.json: object \"Box\", field \"grid.slope\": 90 is outside -89.0 to 89.0"},
        {R"({"count": 2, "jitter": {"seed": -1}})",
         "S.json: object \"Box\", field \"grid.jitter.seed\": expected a whole number from 0 to 4294967295, got "
         "the number -1"},
        {R"({"count": 2, "jitter": {"rotation": 200}})",
         "S.json: object \"Box\", field \"grid.jitter.rotation\": 200 is outside 0.0 to 180.0"},
        {R"({"count": 2, "jitter": {"height": -1}})",
         "S.json: object \"Box\", field \"grid.jitter.height\": -1 is outside 0.0 to 1000000.0"},
        {R"({"count": 2, "jitter": {"spin": 1}})",
         "S.json: object \"Box\", field \"grid.jitter.spin\": unknown key (the keys are seed, rotation, height)"},
        {R"({"count": 2, "jitter": 3})",
         "S.json: object \"Box\", field \"grid.jitter\": expected an object with \"seed\", \"rotation\" and "
         "\"height\", got the number 3"},
    };
    for (const auto& mistake : mistakes)
    {
        EXPECT_FALSE(
            ParseSceneDescription(std::string(R"({"objects": [{"name": "Box", "grid": )") + mistake.grid + "}]}", "S",
                                  "S.json", scene, error))
            << mistake.grid;
        EXPECT_EQ(mistake.error, error);
    }
}

TEST(SceneList, PhysicsBenchScenesDropTheirBoxesOntoTheSlope)
{
    // Both scenes follow one plan and differ here only in their number of boxes; the 300 bobbers
    // are the same in each.
    for (int boxes : {100, 500})
    {
        const std::string name = "BenchPhysics" + std::to_string(boxes);
        SCOPED_TRACE(name);
        SceneDescription scene;
        std::string error;
        ASSERT_TRUE(LoadSceneDescription(TORVU_CONTENT_DIR, name, scene, error)) << error;
        ASSERT_EQ(1u, scene.assets.size());
        EXPECT_EQ("heightfield", scene.assets[0].mesh["generator"]);
        // 64 x 64 quads: 8,192 triangles.
        EXPECT_EQ(64, scene.assets[0].mesh["cells"][0]);
        EXPECT_EQ(64, scene.assets[0].mesh["cells"][1]);

        const SceneObjectDescription* slope = nullptr;
        int boxCount = 0, bobbers = 0, cameras = 0, lights = 0;
        // Height gained per metre along z on a slope of 20 degrees, about 0.364.
        const float rise = std::tan(20.0F * kDeg2Rad);
        for (const SceneObjectDescription& object : scene.objects)
        {
            // For a script component the script's name goes into the list, so that has() can ask
            // for engine classes and scripts alike.
            std::vector<std::string> classes;
            for (const SceneComponentDescription& component : object.components)
                classes.push_back(component.script.empty() ? component.className : component.script);
            const auto has = [&classes](const char* name)
            { return std::find(classes.begin(), classes.end(), name) != classes.end(); };
            // The camera and its follower script have to be on the same object to count, and
            // likewise the bobber and its renderer.
            cameras += has("Camera") && has("BoxFollower") ? 1 : 0;
            lights += has("Light") ? 1 : 0;
            bobbers += has("Bobber") && has("MeshRenderer") ? 1 : 0;
            if (object.name == "Slope")
                slope = &object;
            // The space matters: copies of the grid are named "Box 0", "Box 1" and so on. compare
            // also copes with names shorter than four characters, which simply differ.
            if (object.name.compare(0, 4, "Box ") != 0)
                continue;
            boxCount++;
            EXPECT_TRUE(has("BoxCollider") && has("Rigidbody") && has("MeshRenderer")) << object.name;
            // 6 to 8 m above the slope's plane, which rises along z.
            const float above = object.position.y - rise * object.position.z;
            // Takes the slope's height at the box's z off its own. At z = 10 the plane is at about
            // 3.64, so the box has to be between 9.64 and 11.64.
            EXPECT_GE(above, 6.0F) << object.name;
            EXPECT_LE(above, 8.0F) << object.name;
        }
        EXPECT_EQ(boxes, boxCount);
        EXPECT_EQ(300, bobbers);
        EXPECT_EQ(1, cameras);
        EXPECT_EQ(1, lights);
        // Points into scene.objects, which is not changed after the search, and stays null when no
        // object is named "Slope".
        ASSERT_NE(nullptr, slope);
        ASSERT_EQ(3u, slope->components.size());
        EXPECT_EQ("MeshCollider", slope->components[2].className);
        // The slope's far edge (+z) is its high one, as the boxes' grid climbs.
        const Vector3f along = slope->rotation * Vector3f(0.0F, 0.0F, 1.0F);
        // The slope's own z axis rises by sin 20, about 0.342, for each unit of length. The sign
        // is what counts: a slope tilted the other way would give -0.342, and the boxes would no
        // longer hang at an even height above it.
        EXPECT_NEAR(std::sin(20.0F * kDeg2Rad), along.y, 1e-5F);
        EXPECT_EQ("SteadyClock", scene.objects[0].components[1].script);
    }
}

// Field names in a scene are those of the stored data, so one with spaces in it, "field of view",
// works like the others. This test looks at the dumper's text and not at objects read back.
TEST_F(SceneDescriptionTest, CamerasAndRenderersTakeTheirFieldsByTheirStoredNames)
{
    WriteScene(R"({"objects": [
        {"name": "Main Camera", "position": [0, 1, -10],
         "components": [{"class": "Camera", "fields": {"field of view": 45, "m_ClearFlags": 2,
                                                      "m_BackGroundColor": [0.25, 0.5, 0.75, 1]}}]},
        {"name": "Box", "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.mb"}}},
                                       {"class": "MeshRenderer",
                                        "fields": {"m_Materials": [{"builtin": "Default-Diffuse.mat"}]}}]}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    // Type trees describe the layout of classes and would only make the text longer; the values
    // are what is searched.
    FileDumperOptions options;
    options.printTypeTrees = false;
    std::ostringstream out;
    ASSERT_EQ(kDumpOK, DumpSerializedFile(m_Root + "/Data/mainData", options, out));
    const std::string dump = out.str();
    // The references show how a built-in resource is stored: "file 1" is the first external file,
    // which the last of these strings names, and the ID is the resource's own in that file.
    for (const char* line : {"field of view (float) = 45", "m_ClearFlags (unsigned int) = 2", "r (float) = 0.25",
                             "b (float) = 0.75", "m_Mesh (PPtr<Mesh>) = {file 1, id 10202}",
                             "[0] (PPtr<Material>) = {file 1, id 10302}", "1: \"Library/torvu default resources\""})
        EXPECT_NE(std::string::npos, dump.find(line)) << line << "\n" << dump.substr(dump.find("Object 18 "));
}

// Enumerated fields at the ends of their values build and are stored as
// given: the check refuses only what lies outside them.
TEST_F(SceneDescriptionTest, EnumeratedFieldsAtTheEndsOfTheirValuesAreStored)
{
    // Takes the first or last value of several ranges. "m_TextureLayout" has no upper end, as its
    // values from 2 up mean a grid size, so 9 stands for a grid of 8 by 8. "Lamp" sets its layer
    // by the "layer" key and "Eye" through the stored field.
    WriteScene(R"({
      "assets": {"Glare": {"class": "Flare", "fields": {"m_TextureLayout": 9}},
                 "Rubber": {"class": "PhysicMaterial", "fields": {"frictionCombine": 3, "bounceCombine": 0}}},
      "objects": [
        {"name": "Lamp", "layer": 31,
         "components": [{"class": "Light", "fields": {"m_Type": 2, "m_RenderMode": 0, "m_Shadows": {"m_Type": 2}}}]},
        {"name": "Eye", "fields": {"m_Layer": 0},
         "components": [{"class": "Camera", "fields": {"m_ClearFlags": 4}}, {"class": "GUILayer"}]},
        {"name": "Title", "components": [{"class": "GUIText", "fields": {"m_Anchor": 8, "m_Alignment": 0}}]}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    FileDumperOptions options;
    options.printTypeTrees = false;
    std::ostringstream out;
    ASSERT_EQ(kDumpOK, DumpSerializedFile(m_Root + "/Data/mainData", options, out));
    const std::string dump = out.str();
    // Each line must occur somewhere in the dump. The type in brackets is part of it, so a field
    // stored with another width would fail as well.
    for (const char* line : {"m_TextureLayout (int) = 9", "frictionCombine (int) = 3", "m_Layer (UInt32) = 31",
                             "m_Type (int) = 2", "m_RenderMode (int) = 0", "m_ClearFlags (unsigned int) = 4",
                             "m_Anchor (SInt16) = 8", "m_Alignment (SInt16) = 0"})
        EXPECT_NE(std::string::npos, dump.find(line)) << line;
}

// GUI texts and textures are drawn by the GUI layer of a camera: a scene whose
// cameras have none still builds, with one warning naming the first of them.
TEST_F(SceneDescriptionTest, GUIThatNoCameraDrawsIsWarnedOfAndTheSceneBuilds)
{
    // Runs the check twice: through BuildDataFolder with its log captured, and through the
    // program, whose standard error and exit status are looked at.
    const std::string file = Content() + "/Scenes/Tiny.json";
    const std::string notDrawn = "no camera of the scene has a GUILayer, so its GUI texts and textures are not drawn";
    struct Case
    {
        std::string objects;
        // Empty: no warning.
        std::string warning;
    };
    // The first case has two undrawn objects but gets one warning, which names the earlier one. In
    // the second, the layer is on an object without a camera, and in the third there is no camera
    // at all. In the fourth, one of two cameras having a layer is enough, and the last has no GUI
    // that could go undrawn.
    const std::vector<Case> cases = {
        {R"({"name": "Eye", "components": [{"class": "Camera"}]},
            {"name": "Title", "components": [{"class": "GUIText"}]},
            {"name": "Panel", "components": [{"class": "GUITexture"}]})",
         file + ": object \"Title\", component \"GUIText\": " + notDrawn},
        // A GUI layer beside no camera draws nothing.
        {R"({"name": "Eye", "components": [{"class": "Camera"}]},
            {"name": "Layer", "components": [{"class": "GUILayer"}]},
            {"name": "Panel", "components": [{"class": "GUITexture"}]})",
         file + ": object \"Panel\", component \"GUITexture\": " + notDrawn},
        {R"({"name": "Panel", "components": [{"class": "GUITexture"}]})",
         file + ": object \"Panel\", component \"GUITexture\": " + notDrawn},
        {R"({"name": "Eye", "components": [{"class": "Camera"}]},
            {"name": "Eye 2", "components": [{"class": "Camera"}, {"class": "GUILayer"}]},
            {"name": "Title", "components": [{"class": "GUIText"}]})",
         ""},
        {R"({"name": "Eye", "components": [{"class": "Camera"}]})", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objects);
        WriteScene("{\"objects\": [" + c.objects + "]}");
        LogCapture log;
        // The build has to succeed in all of these cases, those with a warning included, and leave
        // its output in place.
        EXPECT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ("Content Data", TempFolder::ListFolder(m_Root));
        if (c.warning.empty())
        {
            EXPECT_EQ(0u, log.Count()) << log.Dump();
            continue;
        }
        ASSERT_EQ(1u, log.Count()) << log.Dump();
        // Looks for the whole message and for its level, so the same text logged as an error would
        // not count.
        EXPECT_EQ(1, log.CountExact(c.warning, kWarning)) << log.Dump();
    }

    // The program says so on standard error and exits 0.
    WriteScene(R"({"objects": [{"name": "Panel", "components": [{"class": "GUITexture"}]}]})");
    // A separate process, so nothing the earlier builds set up in this one can help it. It builds
    // into the same Data folder that the loop has filled.
    const ProcessResult run =
        RunProcess({TORVU_DATABUILDER_PATH, "--content", Content(), "--shaders", TORVU_BUILTIN_SHADER_DIR,
                    "--assemblies", TORVU_ASSEMBLY_FOLDER, m_Root + "/Data"},
                   120.0);
    EXPECT_EQ(0, run.exitStatus) << run.errors;
    // The message is at the very start of standard error and is followed by the place it was
    // logged from, of which only the beginning is compared.
    EXPECT_EQ(0u,
              run.errors.rfind(file + ": object \"Panel\", component \"GUITexture\": " + notDrawn + " (Filename:", 0))
        << run.errors;
    // Exactly one line break: the warning takes one line and nothing else is printed along with
    // it.
    EXPECT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n')) << run.errors;
    EXPECT_EQ("", run.output);
}

// The runtime the builder reads the script classes through starts once per
// process and serves every build after it; a script's own fields are stored
// after the behaviour's, only where the scene sets them.
TEST_F(SceneDescriptionTest, ScriptFieldsAreStoredAfterTheBehavioursOwnInEveryBuildOfAProcess)
{
    // The second round is the point of the test: it has to find the script classes through the
    // runtime that the first one started.
    for (int build = 0; build < 2; build++)
    {
        SCOPED_TRACE(build);
        // 45 in the first build and 46 in the second, so data left over from the first can't pass
        // for the result of the second.
        const std::string speed = std::to_string(45 + build);
        WriteScene(R"({"objects": [
            {"name": "Set", "components": [{"script": "Spinner", "fields": {"degreesPerSecond": )" +
                   speed + R"(, "m_Enabled": false}}]},
            {"name": "Unset", "components": [{"script": "Spinner"}]}]})");
        {
            LogCapture log;
            ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
            EXPECT_EQ(0u, log.Count()) << log.Dump();
        }
        FileDumperOptions options;
        options.printTypeTrees = false;
        std::ostringstream out;
        ASSERT_EQ(kDumpOK, DumpSerializedFile(m_Root + "/Data/mainData", options, out));
        const std::string dump = out.str();
        // Only "Set" is disabled, so this finds its behaviour. The name is then searched from
        // there on, which skips the names of objects stored earlier.
        const size_t enabled = dump.find("m_Enabled (bool) = false");
        const size_t name = dump.find("m_Name (string) = \"\"", enabled);
        const size_t field = dump.find("degreesPerSecond (float) = " + speed);
        ASSERT_NE(std::string::npos, enabled) << dump;
        EXPECT_LT(name, field) << dump;
        // A string that isn't found has the largest position there is, so a missing field would
        // pass the order check above; this line rules that out.
        EXPECT_NE(std::string::npos, field) << dump;
        // The first and the last occurrence are the same, so "Unset" stores no such field and
        // leaves the script to its own default.
        EXPECT_EQ(field, dump.rfind("degreesPerSecond")) << dump;
    }
}

// A script asset names the assembly its class was found in.
TEST_F(SceneDescriptionTest, ScriptsOfTheSupportAssemblyAreFoundThereWithTheirFields)
{
    // The two scripts come from different assemblies, so the search has to go on to the second one
    // when the first lacks the class.
    WriteScene(R"({"objects": [{"name": "Root", "components": [
        {"script": "FrameRateLimiter", "fields": {"targetRate": 60}}, {"script": "Spinner"}]}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
        EXPECT_EQ(0u, log.Count()) << log.Dump();
    }
    FileDumperOptions options;
    options.printTypeTrees = false;
    std::ostringstream out;
    ASSERT_EQ(kDumpOK, DumpSerializedFile(m_Root + "/Data/mainData", options, out));
    const std::string dump = out.str();
    // The first two texts run across a line break, which ties the assembly to the class named on
    // the line right above it. Searching for the names one by one could not tell if they were
    // swapped.
    for (const char* line :
         {"m_ClassName (string) = \"FrameRateLimiter\"\n    m_AssemblyIdentifier (string) = \"GameSupport.dll\"",
          "m_ClassName (string) = \"Spinner\"\n    m_AssemblyIdentifier (string) = \"GameScripts.dll\"",
          "targetRate (int) = 60"})
        EXPECT_NE(std::string::npos, dump.find(line)) << line << "\n" << dump;
}

TEST_F(SceneDescriptionTest, GeneratedAndLoadedMeshesHaveTheirShapes)
{
    m_Temp.MakeFolder("Content/Textures");
    m_Temp.MakeFolder("Content/Meshes");
    // 5 by 3 pixels, for the 15 vertices that are expected of "Hill" below.
    WritePng("Textures/hill.png", 5, 3);
    // A quad (triangulated) with normals, and a line that has no surface.
    TempFolder::WriteFile(Content() + "/Meshes/quad.obj",
                          "mtllib /etc/passwd\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\n"
                          "f 1//1 2//1 3//1 4//1\nl 1 3\n");
    WriteScene(R"({"assets": {
        "Cube": {"mesh": {"generator": "cube"}},
        "Plane": {"mesh": {"generator": "plane"}},
        "Hill": {"mesh": {"generator": "heightfield", "image": "Textures/hill.png", "size": [4, 2, 2]}},
        "Noise": {"mesh": {"generator": "heightfield", "cells": [3, 2], "frequency": 0.37, "size": [3, 1, 2]}},
        "Quad": {"mesh": {"file": "Meshes/quad.obj"}}},
      "objects": [{"name": "Root"}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    std::map<int, ObjectHolder> objects = ReadMainData();
    struct Case
    {
        const char* name;
        int vertices;
        float minY, maxY;
        // Also used to state a range: a value of 0.5 with a tolerance of 0.5 accepts anything from
        // 0 to 1.
        float tolerance;
    };
    // Vertex counts: a cube has 4 for each of its 6 faces, so that edges can be sharp; the plane
    // is 11 by 11; and 3 by 2 cells of noise give 4 * 3 = 12. For "Hill", blue alone is a third of
    // full brightness, and a third of the height 2 is about 0.667; its wider tolerance leaves room
    // for rounding.
    const Case cases[] = {
        {"Cube", 24, -0.5F, 0.5F, 1e-5F},
        {"Plane", 121, 0.0F, 0.0F, 1e-5F},
        // One vertex per pixel: the white corner at full height, the blue
        // rest a third as bright.
        {"Hill", 15, 2.0F / 3.0F, 2.0F, 1e-2F},
        // Noise heights stay within [0, size y].
        {"Noise", 12, 0.5F, 0.5F, 0.5F},
        {"Quad", 4, 0.0F, 1.0F, 1e-5F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = Find<Mesh>(objects, c.name);
        ASSERT_NE(nullptr, mesh);
        EXPECT_EQ(c.vertices, mesh->GetVertexCount());
        const AABB& bounds = mesh->GetBounds();
        EXPECT_NEAR(c.minY, bounds.GetMin().y, c.tolerance);
        EXPECT_NEAR(c.maxY, bounds.GetMax().y, c.tolerance);
    }
    Mesh* hill = Find<Mesh>(objects, "Hill");
    ASSERT_NE(nullptr, hill);
    // A size of 4 along x is centred on the origin and so reaches from -2 to 2, while heights
    // start from 0.
    EXPECT_NEAR(-2.0F, hill->GetBounds().GetMin().x, 1e-5);
    EXPECT_NEAR(2.0F, hill->GetBounds().GetMax().x, 1e-5);
    Mesh* quad = Find<Mesh>(objects, "Quad");
    ASSERT_NE(nullptr, quad);
    // The four corners become two triangles with three indices each. The line element adds none.
    EXPECT_EQ(6, quad->GetTotalndexCount());
}

// The path in the scene looks harmless: it has no ".." and does not start with a slash. Only
// following the link shows that the file is elsewhere, so comparing the text of the path would not
// be enough.
TEST_F(SceneDescriptionTest, ALinkOutOfTheContentFolderIsRefused)
{
    WriteScene(R"({"assets": {"Stolen": {"texture": "Textures/link.png"}}, "objects": [{"name": "Root"}]})");
    m_Temp.MakeFolder("Content/Textures");
    m_Temp.MakeFolder("Outside");
    // The path is relative to the content folder, so ".." puts the image beside it. It is a proper
    // PNG, which leaves its location as the one reason to refuse it.
    WritePng("../Outside/secret.png", 2, 2);
    std::filesystem::create_symlink(m_Root + "/Outside/secret.png", Content() + "/Textures/link.png");
    LogCapture log;
    EXPECT_FALSE(BuildDataFolder(Options()));
    // The message gives the path as the scene wrote it and not the place the link leads to.
    EXPECT_EQ(1, log.CountExact(Content() + "/Scenes/Tiny.json: asset \"Stolen\", field \"texture\": "
                                            "\"Textures/link.png\" leaves the content folder",
                                kError))
        << log.Dump();
}

TEST_F(SceneDescriptionTest, BuilderProgramExitsOneOnAMistakeAndWritesNothing)
{
    WriteScene(R"({"objects": [{"name": "Root", "components": [{"class": "Camra"}]}]})");
    // Runs the real program to check its exit status and output streams, which a call to
    // BuildDataFolder can't show.
    const ProcessResult run = RunProcess(
        {TORVU_DATABUILDER_PATH, "--content", Content(), "--shaders", TORVU_BUILTIN_SHADER_DIR, m_Root + "/Data"},
        120.0);
    EXPECT_EQ(1, run.exitStatus) << run.errors;
    // Searches anywhere in the output, as the message may have something before or after it.
    EXPECT_NE(std::string::npos, run.errors.find(Content() + "/Scenes/Tiny.json: object \"Root\", component \"Camra\", "
                                                             "field \"components[0].class\": unknown class \"Camra\""))
        << run.errors;
    EXPECT_EQ("", run.output);
    // There was no build before this one, so not even an empty Data folder may be left behind.
    EXPECT_EQ("Content", TempFolder::ListFolder(m_Root));

    // The first-scene option names the content's own scenes.
    const ProcessResult unknown =
        RunProcess({TORVU_DATABUILDER_PATH, "--content", Content(), "--first-scene=First", m_Root + "/Data"}, 120.0);
    // A wrong option has its own exit status, 2, while a mistake in a scene gives 1. The content
    // has just the scene "Tiny", so even the name of a shipped scene is unknown here. The message
    // comes first on standard error and lists the names that would do.
    EXPECT_EQ(2, unknown.exitStatus);
    EXPECT_EQ(0u, unknown.errors.rfind("torvu-databuilder: unknown scene First; the scenes are Tiny\n", 0))
        << unknown.errors;
}

TEST_F(SceneDescriptionTest, AMaterialsTextureShowsOnceUnlessItsScaleIsGiven)
{
    m_Temp.MakeFolder("Content/Textures");
    WritePng("Textures/stripes.png", 4, 4);
    // Both materials use the same texture. "Once" leaves out scale and offset, and "Tiled" sets
    // both; "m_TexEnvs" is a list of pairs, with the property's name as "first" and its settings
    // as "second".
    WriteScene(R"({"assets": {
        "Stripes": {"texture": "Textures/stripes.png"},
        "Once": {"class": "Material", "fields": {"m_SavedProperties": {"m_TexEnvs": [
            {"first": {"name": "_MainTex"}, "second": {"m_Texture": {"asset": "Stripes"}}}]}}},
        "Tiled": {"class": "Material", "fields": {"m_SavedProperties": {"m_TexEnvs": [
            {"first": {"name": "_MainTex"}, "second": {"m_Texture": {"asset": "Stripes"}, "m_Scale": [4, 2],
                                                       "m_Offset": [0.5, 0]}}]}}}},
      "objects": [{"name": "Root"}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    std::map<int, ObjectHolder> objects = ReadMainData();
    Torvu::Material* once = Find<Torvu::Material>(objects, "Once");
    Torvu::Material* tiled = Find<Torvu::Material>(objects, "Tiled");
    ASSERT_NE(nullptr, once);
    ASSERT_NE(nullptr, tiled);
    // Textures of a material are looked up by property name, the same one that the scene gives in
    // "first".
    const Facetlang::FastPropertyName mainTexture("_MainTex");
    // Not a single texel stretched over the whole surface (a scale of 0).
    EXPECT_EQ(Vector2f(1, 1), once->GetTextureScale(mainTexture));
    // The offset does start at 0, unlike the scale, so the two defaults differ and are checked one
    // by one.
    EXPECT_EQ(Vector2f(0, 0), once->GetTextureOffset(mainTexture));
    EXPECT_EQ(Vector2f(4, 2), tiled->GetTextureScale(mainTexture));
    EXPECT_EQ(Vector2f(0.5F, 0), tiled->GetTextureOffset(mainTexture));
}

} // namespace scene_description_tests
