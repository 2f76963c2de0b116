/*
 * Checks how rig and clip files become meshes, animation clips and scene skeletons. The fixture's
 * tests write a small content folder, run the data builder on it and read mainData back with the
 * engine's own reader, or expect one exact error and no output. Other tests hand JSON straight to
 * the parsers, or load the game's shipped rider, prop and sound files and compare them with what
 * the scripts and scenes ask for. Objects read back belong to a map, while clips and meshes made
 * directly are deleted by the test that made them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PersistentManagerHooks.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Runtime/Utilities/Hooks.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/ContentAssets.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/RigContent.h"
#include "Tools/DataBuilder/SceneDescription.h"

// The data builder's environment (InitializeDataBuilderClasses) is set up
// by DataBuilderTests.cpp in the same program.

namespace rig_content_tests
{
namespace
{
using Json = nlohmann::json;

// References read back as nothing: these tests look at assets alone.
void NoReference(int, int, int& instanceID)
{
    // ReadAssets installs this as the identifier hook, so a reference inside a loaded object
    // resolves to instance 0 instead of to an object that was not loaded.
    instanceID = 0;
}

struct ObjectDeleter
{
    void operator()(Object* object) const { delete object; }
};
// Owns an object read from the file. The raw pointers that Asset hands out stay valid only as long
// as the map of these holders does.
typedef std::unique_ptr<Object, ObjectDeleter> ObjectHolder;

// Rotations that differ only in sign are the same rotation.
float RotationMismatch(const Quaternionf& a, const Quaternionf& b)
{
    // For unit quaternions this is 1 - cos(half the angle between them), so 0 means equal and the
    // value grows with the square of a small angle. The bound of 1e-5 used below lets through
    // about half a degree; 1e-6 about a sixth of a degree.
    return 1.0F - std::fabs(Dot(NormalizeSafe(a), NormalizeSafe(b)));
}

Quaternionf Euler(float x, float y, float z)
{
    // The tests write angles in degrees, as the rig files do, while the conversion takes radians:
    // 90 becomes about 1.5708.
    return EulerToQuaternion(Vector3f(x, y, z) * kDeg2Rad);
}

// Finds a curve by its exact path and returns null when there is none, which the tests also use to
// prove that a bone has no curve. The pointer leads into the clip's own list, so the clip has to
// outlive it.
const AnimationClip::QuaternionCurve* RotationCurve(const AnimationClip& clip, const std::string& path)
{
    for (const AnimationClip::QuaternionCurve& curve : clip.GetRotationCurves())
    {
        if (curve.path == path)
            return &curve;
    }
    return nullptr;
}

// The counterpart of RotationCurve for moved bones, with the same null result and the same
// lifetime.
const AnimationClip::Vector3Curve* PositionCurve(const AnimationClip& clip, const std::string& path)
{
    for (const AnimationClip::Vector3Curve& curve : clip.GetPositionCurves())
    {
        if (curve.path == path)
            return &curve;
    }
    return nullptr;
}

// A small rig: an arm of two bones on a root, the hand keyed by no clip.
const char* const kArmRig = R"({
  "bones": [{"name": "Root"},
            {"name": "Arm", "parent": "Root", "position": [0, 1, 0], "rotation": [0, 0, 10]},
            {"name": "Hand", "parent": "Arm", "position": [0, 0.5, 0]},
            {"name": "Tip", "parent": "Hand", "position": [0, 0.2, 0]}],
  "parts": [{"bone": "Arm", "min": [-0.1, 0, -0.1], "max": [0.1, 0.5, 0.1]},
            {"bone": "Hand", "min": [-0.05, 0, -0.05], "max": [0.05, 0.2, 0.05], "blend": 0.25}]
})";

// Each clip leaves a gap that the other fills: Wave moves Root but does not key Tip, and Drop keys
// Tip but does not move Root. Wave's keys also stop short of both ends of its 2 seconds, which
// shows how the ends are filled in. The tests rely on these exact times and angles.
const char* const kArmClips = R"({
  "rig": "Rigs/Arm.json",
  "clips": {
    "Wave": {"length": 2, "loop": true, "bones": {
      "Arm": [{"time": 0.5, "rotation": [0, 0, 90]}, {"time": 1.5, "rotation": [0, 0, -45]}],
      "Root": [{"time": 1, "position": [0, 0.25, 0]}]}},
    "Drop": {"length": 1, "bones": {
      "Arm": [{"time": 0, "rotation": [0, 0, 0]}, {"time": 0.6, "rotation": [30, 0, 0]}],
      "Tip": [{"time": 0.3, "rotation": [0, 45, 0]}]}}
  }
})";

// Gives a test its own temporary folder with the input in Content and the output in Data beside
// it. A test writes its files first, then calls BuildDataFolder with Options(), and only after a
// successful build calls ReadAssets.
class RigContentTest : public ::testing::Test
{
protected:
    // With an empty root the paths below would start at "/Content" in the file system's root. A
    // fatal failure here keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(m_Root.empty()); }

    std::string Content() const { return m_Root + "/Content"; }

    // Creates the file's folder before writing it: "Rigs/Arm.json" first makes Content/Rigs, and
    // "Scenes.json" just Content. MakeFolder is given a path relative to the temporary folder,
    // while WriteFile gets the full one.
    void WriteContent(const std::string& relative, const std::string& text)
    {
        m_Temp.MakeFolder(std::filesystem::path("Content/" + relative).parent_path().string());
        TempFolder::WriteFile(Content() + "/" + relative, text);
    }

    // Makes "Tiny" the only scene listed, so the build reads nothing but the given JSON. Calling
    // it again replaces the scene, which lets one test go through many cases.
    void WriteScene(const std::string& json)
    {
        WriteContent("Scenes.json", "{\"scenes\": [\"Tiny\"]}");
        WriteContent("Scenes/Tiny.json", json);
    }

    // The rider's own files beside the scene, as the game ships them.
    void CopyRider()
    {
        m_Temp.MakeFolder("Content/Rider");
        for (const char* name : {"Rider.json", "Clips.json"})
            TempFolder::WriteFile(Content() + "/Rider/" + name,
                                  TempFolder::ReadFile(std::string(TORVU_CONTENT_DIR) + "/Rider/" + name));
    }

    // Only the content and output folders belong to the test; the assemblies and shaders come from
    // paths fixed when the tests are compiled.
    DataBuilderOptions Options() const
    {
        DataBuilderOptions options;
        options.outputFolder = m_Root + "/Data";
        options.assemblyFolder = TORVU_ASSEMBLY_FOLDER;
        options.shaderFolder = TORVU_BUILTIN_SHADER_DIR;
        options.contentFolder = Content();
        return options;
    }

    // The assets of mainData read back with the engine's reader, by name.
    std::map<std::string, ObjectHolder> ReadAssets()
    {
        // Loads the objects one by one and keeps just the clips and meshes. The map is keyed by
        // name alone, so of two kept objects with one name the later replaces the earlier.
        std::map<std::string, ObjectHolder> objects;
        SerializedFile file;
        EXPECT_TRUE(file.Initialize(m_Root + "/Data/mainData", 4096, 4, true, 0)) << file.GetLastError();
        std::vector<int> fileIDs;
        file.GetAllFileIDs(fileIDs);
        // The hooks live on this function's stack, so they are installed only around the reads and
        // the previous ones are put back before returning. An early return in between would leave
        // the engine with a dangling pointer.
        PersistentManagerHooks hooks = PersistentManagerHooks();
        hooks.localIdentifierToInstanceID = &NoReference;
        const PersistentManagerHooks* previous = GetInstalledHooks<PersistentManagerHooks>();
        InstallHooks<PersistentManagerHooks>(&hooks);
        int nextInstanceID = 300000;
        for (int fileID : fileIDs)
        {
            // The lowest identifiers are set aside for the global managers, which these tests do
            // not look at.
            if (fileID <= ManagerContext::kGlobalManagerCount)
                continue;
            // Each object read needs an instance ID of its own: the first gets 300002, the next
            // 300004.
            nextInstanceID += 2;
            ObjectHolder object(file.ReadObject(fileID, nextInstanceID, kCreateObjectDefault));
            // An object of another class is deleted when its holder goes out of scope at the end
            // of this round. For a kept one, std::move is only a cast, so GetName still runs on a
            // live object before the assignment takes it over.
            if (object != nullptr &&
                (object->IsDerivedFrom(ClassID(AnimationClip)) || object->IsDerivedFrom(ClassID(Mesh))))
                objects[object->GetName()] = std::move(object);
        }
        InstallHooks<PersistentManagerHooks>(previous);
        return objects;
    }

    // Has to stay declared before m_Root: members are initialised in the order of declaration, and
    // m_Root is taken from this folder's path.
    TempFolder m_Temp{"torvu-rigs"};
    const std::string m_Root = m_Temp.Path();
};

// Looks an asset up by name and type. The class check is what makes the static_cast valid, so a
// mesh asked for as a clip gives null, just as a missing name does.
template<class T>
T* Asset(std::map<std::string, ObjectHolder>& objects, const std::string& name)
{
    auto found = objects.find(name);
    if (found == objects.end() || !found->second->IsDerivedFrom(T::GetClassIDStatic()))
        return nullptr;
    return static_cast<T*>(found->second.get());
}
} // namespace

// The asset's name picks the clip inside the file, so one clip file serves both assets here. The
// test compares the built curves with the keys, then at the clip's ends and for bones the clip
// does not key.
TEST_F(RigContentTest, ClipsBuiltFromKeysSampleToTheirKeysOnTheBonesPaths)
{
    WriteContent("Rigs/Arm.json", kArmRig);
    WriteContent("Rigs/Arm.clips.json", kArmClips);
    WriteScene(R"({"assets": {"Wave": {"clip": "Rigs/Arm.clips.json"}, "Drop": {"clip": "Rigs/Arm.clips.json"}},
                   "objects": [{"name": "Root"}]})");
    {
        // Holds the build's log so that a failure can print it; the inner block ends the capture
        // before the checks begin.
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    std::map<std::string, ObjectHolder> objects = ReadAssets();
    AnimationClip* wave = Asset<AnimationClip>(objects, "Wave");
    AnimationClip* drop = Asset<AnimationClip>(objects, "Drop");
    ASSERT_NE(nullptr, wave);
    ASSERT_NE(nullptr, drop);

    // Every bone some clip of the file turns has a rotation curve in every
    // clip, on its path below the figure; only the root is ever moved.
    for (AnimationClip* clip : {wave, drop})
    {
        SCOPED_TRACE(clip->GetName());
        // Arm is keyed by both clips and Tip only by Drop, yet both clips carry the two curves.
        // Hand is keyed by neither and gets none.
        EXPECT_EQ(2u, clip->GetRotationCurves().size());
        EXPECT_NE(nullptr, RotationCurve(*clip, "Root/Arm"));
        EXPECT_NE(nullptr, RotationCurve(*clip, "Root/Arm/Hand/Tip"));
        ASSERT_EQ(1u, clip->GetPositionCurves().size());
        EXPECT_EQ("Root", clip->GetPositionCurves()[0].path);
        EXPECT_EQ(nullptr, RotationCurve(*clip, "Root/Arm/Hand"));
    }

    // At a key's time the curve gives the key.
    const AnimationCurveTpl<Quaternionf>& arm = RotationCurve(*wave, "Root/Arm")->curve;
    // One time on Wave's arm curve and the rotation expected there. The times past the end wrap by
    // the length of 2 seconds: 2.5 becomes 0.5, the first key, and 3.5 becomes 1.5, the second.
    struct Sample
    {
        float time;
        Quaternionf expected;
    };
    const Sample samples[] = {
        {0.5F, Euler(0, 0, 90)},
        {1.5F, Euler(0, 0, -45)},
        // Before the first key the first value holds; a looping clip ends
        // where it began.
        {0.0F, Euler(0, 0, 90)},
        {2.0F, Euler(0, 0, 90)},
        // Past the end it repeats.
        {2.5F, Euler(0, 0, 90)},
        {3.5F, Euler(0, 0, -45)},
    };
    for (const Sample& sample : samples)
        EXPECT_LT(RotationMismatch(sample.expected, arm.Evaluate(sample.time)), 1e-5F) << "at " << sample.time;
    // Root has a single key, at 1 second, so its height of 0.25 has to hold at time 0 as well.
    const AnimationCurveTpl<Vector3f>& root = PositionCurve(*wave, "Root")->curve;
    EXPECT_NEAR(0.25F, root.Evaluate(1.0F).y, 1e-5F);
    EXPECT_NEAR(0.25F, root.Evaluate(0.0F).y, 1e-5F);

    // A bone the clip leaves alone holds its rest pose all through it.
    const AnimationCurveTpl<Quaternionf>& tip = RotationCurve(*wave, "Root/Arm/Hand/Tip")->curve;
    // The rig gives Tip no rotation, so its rest is the identity. The start, a point between and
    // the end are sampled to show that the curve is constant.
    for (float time : {0.0F, 0.7F, 2.0F})
        EXPECT_LT(RotationMismatch(Quaternionf(0, 0, 0, 1), tip.Evaluate(time)), 1e-5F) << "at " << time;
    // Drop never moves Root; it has this curve only because Wave does, and it stays at the rest
    // height of 0.
    const AnimationCurveTpl<Vector3f>& dropRoot = PositionCurve(*drop, "Root")->curve;
    EXPECT_NEAR(0.0F, dropRoot.Evaluate(0.5F).y, 1e-6F);

    // A clip that does not loop holds its last pose past its end.
    const AnimationCurveTpl<Quaternionf>& dropArm = RotationCurve(*drop, "Root/Arm")->curve;
    // The three times are the last key itself, the clip's end after it, and a time beyond the
    // length of 1 second.
    EXPECT_LT(RotationMismatch(Euler(30, 0, 0), dropArm.Evaluate(0.6F)), 1e-5F);
    EXPECT_LT(RotationMismatch(Euler(30, 0, 0), dropArm.Evaluate(1.0F)), 1e-5F);
    EXPECT_LT(RotationMismatch(Euler(30, 0, 0), dropArm.Evaluate(1.7F)), 1e-5F);
    EXPECT_LT(RotationMismatch(Euler(0, 45, 0), RotationCurve(*drop, "Root/Arm/Hand/Tip")->curve.Evaluate(0.3F)),
              1e-5F);
    // The range runs from 0 to the stated length and not from key to key: Wave's keys span 0.5 to
    // 1.5, but its range is 0 to 2. The pairs are compared exactly, without a tolerance.
    EXPECT_EQ(std::make_pair(0.0F, 1.0F), drop->GetRange());
    EXPECT_EQ(std::make_pair(0.0F, 2.0F), wave->GetRange());
}

// Builds the shipped rider as the game does, then reads the same rig file separately, so the mesh
// is measured against the file and not against fixed copies of its numbers.
TEST_F(RigContentTest, TheRidersMeshAndClipsComeOutOfTheShippedFiles)
{
    CopyRider();
    WriteScene(R"({"assets": {"Rider": {"mesh": {"rig": "Rider/Rider.json"}},
                              "Spin360": {"clip": "Rider/Clips.json"}, "Backflip": {"clip": "Rider/Clips.json"}},
                   "objects": [{"name": "Root"}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    std::map<std::string, ObjectHolder> objects = ReadAssets();
    Mesh* mesh = Asset<Mesh>(objects, "Rider");
    ASSERT_NE(nullptr, mesh);
    // Parsed from the test's copy of the shipped file. The bones' order matters, as the bind poses
    // below are matched to them by index.
    Rig rig;
    std::string field, message;
    ASSERT_TRUE(ReadRigFile(Content(), "Rider/Rider.json", rig, field, message)) << message;
    EXPECT_EQ(13u, rig.bones.size());

    // 24 vertices a box, every one weighted fully, to bones the rig has.
    EXPECT_EQ(static_cast<int>(24 * rig.parts.size()), mesh->GetVertexCount());
    // At 24 vertices a box, these limits allow 9 to 25 parts: 8 would give 192 and 26 would give
    // 624.
    EXPECT_GE(mesh->GetVertexCount(), 200);
    EXPECT_LE(mesh->GetVertexCount(), 600);
    ASSERT_EQ(static_cast<size_t>(mesh->GetVertexCount()), mesh->GetSkin().size());
    int blended = 0;
    for (const BoneInfluence& influence : mesh->GetSkin())
    {
        float sum = 0.0F;
        // Slots with no weight are checked too, since an index outside 0 to 12 would point past
        // the bind poses even where its weight is zero.
        for (int i = 0; i < 4; i++)
        {
            sum += influence.weight[i];
            EXPECT_GE(influence.boneIndex[i], 0);
            EXPECT_LT(influence.boneIndex[i], 13);
        }
        EXPECT_NEAR(1.0F, sum, 1e-6F);
        // A second weight above zero means the vertex follows two bones. At least one such vertex
        // must exist, or the blending of parts would go untested.
        blended += influence.weight[1] > 0.0F ? 1 : 0;
    }
    EXPECT_GT(blended, 0);

    // Each bind pose takes its bone's rest place back to the figure's origin.
    ASSERT_EQ(13u, mesh->GetBindposes().size());
    Vector3f position(0, 0, 0);
    std::vector<Vector3f> rest(rig.bones.size());
    // Builds each bone's place from its parent's, so a parent has to come earlier in the list,
    // which the rig parser enforces. The offsets are added without being turned, which fits a rig
    // whose parent bones rest unrotated.
    for (size_t i = 0; i < rig.bones.size(); i++)
    {
        const RigBone& bone = rig.bones[i];
        rest[i] = (bone.parent < 0 ? Vector3f(0, 0, 0) : rest[bone.parent]) + bone.position;
        // The rest place goes in and the origin has to come out; a bind pose built from the offset
        // to the parent alone would miss by the ancestors' offsets.
        const Vector3f back = mesh->GetBindposes()[i].MultiplyPoint3(rest[i]);
        EXPECT_LT(Magnitude(back), 1e-5F) << bone.name;
    }
    // The figure stands from the board's bottom to about 1.8 up.
    EXPECT_NEAR(0.05F, mesh->GetBounds().GetMin().y, 0.02F);
    EXPECT_NEAR(1.8F, mesh->GetBounds().GetMax().y, 0.1F);

    // A quarter through the spin the figure has turned a quarter about y;
    // half through the flip, half about z.
    AnimationClip* spin = Asset<AnimationClip>(objects, "Spin360");
    AnimationClip* flip = Asset<AnimationClip>(objects, "Backflip");
    ASSERT_NE(nullptr, spin);
    ASSERT_NE(nullptr, flip);
    // Evaluate takes seconds, so these times are fractions of the turn only while both clips last
    // one second.
    EXPECT_LT(RotationMismatch(Euler(0, 90, 0), RotationCurve(*spin, "Root")->curve.Evaluate(0.25F)), 1e-5F);
    EXPECT_LT(RotationMismatch(Euler(0, 0, 180), RotationCurve(*flip, "Root")->curve.Evaluate(0.5F)), 1e-5F);
    // The flip turns about the middle of the body, which stays where it was.
    const Quaternionf half = NormalizeSafe(RotationCurve(*flip, "Root")->curve.Evaluate(0.5F));
    // Turning about the figure's origin would carry this point away, so the position curve has to
    // make up for it. Half a turn about z takes (0, 0.75, 0) to (0, -0.75, 0), and the curve must
    // then add about (0, 1.5, 0).
    const Vector3f pivot(0.0F, 0.75F, 0.0F);
    const Vector3f moved = PositionCurve(*flip, "Root")->curve.Evaluate(0.5F) + half * pivot;
    EXPECT_LT(Magnitude(moved - pivot), 1e-3F);
}

namespace
{
// Game texts that name rider clips: the board states and the other clip names.
std::set<std::string> ClipNamesOfTheGameTexts(std::string& source)
{
    // Collects the clip names from the script's source text, so a constant added there is covered
    // without a change here. The text is handed back through the parameter for GameText to search
    // again.
    std::set<std::string> names;
    const std::string path = std::string(TORVU_CONTENT_DIR) + "/../Game/Scripts/GameTexts.cs";
    source = TempFolder::ReadFile(path);
    // Group 1 is the constant's name, group 2 the board state and group 3 the quoted value, which
    // is the one collected. A declaration spaced differently or built from an expression does not
    // match.
    const std::regex constant(
        R"(public const string (Board(Idle|Air|Trick|Crash|Landed|Charge)|\w*Clip\w*) = "([^"]*)\";)");
    for (std::sregex_iterator it(source.begin(), source.end(), constant), end; it != end; ++it)
        names.insert((*it)[3].str());
    return names;
}

// Returns the value of one string constant, or an empty string when the text does not declare it.
// The name goes into the pattern unescaped, so it has to be a plain identifier.
std::string GameText(const std::string& source, const std::string& constant)
{
    const std::regex line("public const string " + constant + " = \"([^\"]*)\";");
    std::smatch match;
    return std::regex_search(source, match, line) ? match[1].str() : std::string();
}
} // namespace

// Gathers the names from the scripts, the keeper's tables and the menu scene, then builds each
// clip from the shipped file. A renamed clip fails here and not as a missing animation in the
// game.
TEST(RiderClips, EveryClipTheBoardTheKeeperAndTheMenuAskForIsInTheClipFile)
{
    std::string source;
    std::set<std::string> names = ClipNamesOfTheGameTexts(source);
    // The six board states at least.
    EXPECT_GE(names.size(), 6u) << source.size();

    // The keeper's tables: the trick animations, the slots and the stances.
    const Json startup =
        Json::parse(TempFolder::ReadFile(std::string(TORVU_CONTENT_DIR) + "/Scenes/Startup.json"), nullptr, false);
    // Parsing with exceptions off gives a discarded value on bad JSON, which is no object, so a
    // broken file stops the test here.
    ASSERT_TRUE(startup.is_object());
    // Points into the parsed document, so the document must stay alive and unchanged while the
    // tables are read.
    const Json* keeper = nullptr;
    for (const Json& object : startup["objects"])
    {
        if (!object.contains("components"))
            continue;
        for (const Json& component : object["components"])
        {
            // A component without a script gives the empty default and is passed over, so built-in
            // classes need no separate check.
            if (component.value("script", "") == "GameStateKeeper")
                keeper = &component["fields"];
        }
    }
    ASSERT_NE(nullptr, keeper);
    size_t tables = 0;
    for (const char* table : {"animationClipNames", "slotClipNames", "boardStanceClips"})
    {
        // Counts entries, not distinct names: the set merges a clip that several tables share,
        // while the count still shows that no table lost a line.
        for (const Json& name : (*keeper)[table])
        {
            names.insert(name.get<std::string>());
            tables++;
        }
    }
    EXPECT_EQ(16u + 4u + 13u, tables);

    // The menu's animated rider holds its clips by asset name.
    const Json menu =
        Json::parse(TempFolder::ReadFile(std::string(TORVU_CONTENT_DIR) + "/Scenes/MainMenu.json"), nullptr, false);
    ASSERT_TRUE(menu.is_object());
    for (const auto& asset : menu["assets"].items())
    {
        // The menu's clips are checked against the names gathered so far and are not added to
        // them, so a clip used only by the menu is reported.
        if (asset.value().contains("clip"))
        {
            EXPECT_EQ("Rider/Clips.json", asset.value()["clip"]) << asset.key();
            EXPECT_EQ(1u, names.count(asset.key())) << asset.key() << " is no clip the game asks for";
        }
    }

    // The crash and the landing play once over the others; every other clip
    // is held while its state lasts, so it loops.
    const std::set<std::string> once = {GameText(source, "BoardCrash"), GameText(source, "BoardLanded")};
    // Two entries show that the constants hold different names; were both missing, the two empty
    // results would merge into one.
    EXPECT_EQ(2u, once.size());
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        std::string field, message;
        AnimationClip* clip = MakeRigClip(TORVU_CONTENT_DIR, "Rider/Clips.json", name, field, message);
        ASSERT_NE(nullptr, clip) << field << ": " << message;
        // One curve for each of the rider's 13 bones, also in a clip that keys only a few, because
        // a clip carries a curve for each bone that some clip of the file turns.
        EXPECT_EQ(13u, clip->GetRotationCurves().size());
        for (const AnimationClip::QuaternionCurve& curve : clip->GetRotationCurves())
            EXPECT_EQ(once.count(name) != 0 ? kWrapModeClampForever : kWrapModeLoop, curve.curve.GetPostInfinity())
                << curve.path;
        // MakeRigClip hands its clip over to the caller, so it is freed in each round.
        delete clip;
    }
}

// Feeds one broken rig document after another to the parser. Each has a single mistake, so the
// reported field shows which check refused it.
TEST(RigFiles, EachMistakeNamesItsFieldAndIsRefusedBeforeAnythingIsSized)
{
    // B0 and then B1 to B64 make 65 bones, one more than allowed, each valid by itself.
    std::string manyBones = R"({"bones": [{"name": "B0"})";
    for (int i = 1; i < 65; i++)
        manyBones += ", {\"name\": \"B" + std::to_string(i) + "\"}";
    manyBones += "]}";
    // The field has to match exactly, while the message is only a part of the full text, so
    // wording around it may change.
    struct Case
    {
        std::string document;
        const char* field;
        const char* message;
    };
    // Fields are written as paths with indexes from 0, down to the number at fault:
    // "bones[0].position[1]" is the y of the first bone. An empty field means the document itself.
    // Names are case-sensitive, so "a" does not find "A", and a box with equal corners on an axis
    // is refused like an inverted one.
    const Case cases[] = {
        {R"([])", "", "expected an object, got a list"},
        {R"({"bones": []})", "bones", "the list has 0 entries; 1 to 64 are allowed"},
        {manyBones, "bones", "the list has 65 entries; 1 to 64 are allowed"},
        {R"({"parts": []})", "bones", "a rig lists its \"bones\""},
        {R"({"bones": [{"name": "A"}], "pose": 1})", "pose", "unknown key (the keys are bones, parts)"},
        {R"({"bones": [{"parent": "A"}]})", "bones[0].name", "every bone needs a name"},
        {R"({"bones": [{"name": "A/B"}]})", "bones[0].name", "a name may not hold \"/\""},
        {R"({"bones": [{"name": ""}]})", "bones[0].name", "the name is empty"},
        {R"({"bones": [{"name": "A"}, {"name": "A"}]})", "bones[1].name", "a bone \"A\" comes before this one"},
        {R"({"bones": [{"name": "A", "parent": "B"}, {"name": "B"}]})", "bones[0].parent",
         "no bone \"B\" comes before this one"},
        {R"({"bones": [{"name": "A", "position": [0, 1]}]})", "bones[0].position",
         "expected a list of 3 numbers, got a list of 2"},
        {R"({"bones": [{"name": "A", "position": [0, 1e9, 0]}]})", "bones[0].position[1]", "is outside -100 to 100"},
        {R"({"bones": [{"name": "A", "rotation": [0, 0, 0, 0]}]})", "bones[0].rotation",
         "a quaternion of length 0 is no rotation"},
        {R"({"bones": [{"name": "A", "rotation": "up"}]})", "bones[0].rotation", "expected Euler angles"},
        {R"({"bones": [{"name": "A"}], "parts": [{"bone": "a", "min": [0, 0, 0], "max": [1, 1, 1]}]})", "parts[0].bone",
         "no bone \"a\" in the rig"},
        {R"({"bones": [{"name": "A"}], "parts": [{"bone": "A", "min": [0, 0, 0], "max": [1, 0, 1]}]})",
         "parts[0].max[1]", "the box's max corner is not above its min corner"},
        {R"({"bones": [{"name": "A"}], "parts": [{"bone": "A", "max": [1, 1, 1]}]})", "parts[0].min",
         "every part gives its box's \"min\" and \"max\" corners"},
        {R"({"bones": [{"name": "A"}], "parts": [{"bone": "A", "min": [0, 0, 0], "max": [1, 1, 1], "blend": 0.5}]})",
         "parts[0].blend", "the bone \"A\" has no father bone to blend with"},
        {R"({"bones": [{"name": "A"}], "parts": [{"bone": "A", "min": [0, 0, 0], "max": [1, 1, 1], "top": [1, -1]}]})",
         "parts[0].top[1]", "is outside 0 to 10"},
    };
    for (const Case& c : cases)
    {
        // The trace is cut short because the document with 65 bones would flood a failure's
        // output.
        SCOPED_TRACE(c.document.substr(0, 120));
        Rig rig;
        std::string field, message;
        EXPECT_FALSE(ParseRig(Json::parse(c.document), rig, field, message));
        EXPECT_EQ(c.field, field);
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
    }
}

// The rig is valid and shared by the cases, so each refusal comes from the clip document.
TEST(RigFiles, EachMistakeOfAClipFileNamesItsField)
{
    Rig rig;
    std::string field, message;
    ASSERT_TRUE(ParseRig(Json::parse(kArmRig), rig, field, message)) << message;
    // 1025 keys are one over the limit. Half a second apart, the last falls at 512, inside the
    // length of 600, so neither the times nor their order can be what is refused.
    std::string manyKeys = R"({"clips": {"A": {"length": 600, "bones": {"Arm": [)";
    for (int i = 0; i < 1025; i++)
        manyKeys +=
            std::string(i == 0 ? "" : ", ") + "{\"time\": " + std::to_string(i * 0.5) + ", \"rotation\": [0, 0, 0]}";
    manyKeys += "]}}}}";
    struct Case
    {
        std::string document;
        const char* field;
        const char* message;
    };
    // The broken clips are called "A" while the loop asks for "Wave", so these cases also show
    // that the whole file is checked and not only the clip wanted. The last document has no other
    // mistake and gets as far as the missing name. Two keys at 0.5 are refused because times must
    // rise strictly.
    const Case cases[] = {
        {R"({"rig": "x"})", "clips", "a clip file lists its \"clips\" by name"},
        {R"({"clips": []})", "clips", "expected an object of clips by name, got a list"},
        {R"({"clips": {"A": {"bones": {}}}})", "clips.A.length", "every clip gives its length in seconds"},
        {R"({"clips": {"A": {"length": 0, "bones": {}}}})", "clips.A.length", "lasts longer than 0 seconds"},
        {R"({"clips": {"A": {"length": 601, "bones": {}}}})", "clips.A.length", "is outside 0 to 600"},
        {R"({"clips": {"A": {"length": 1, "loop": 1, "bones": {}}}})", "clips.A.loop", "expected true or false"},
        {R"({"clips": {"A": {"length": 1, "speed": 2, "bones": {}}}})", "clips.A.speed", "unknown key"},
        {R"({"clips": {"A": {"length": 1}}})", "clips.A.bones", "a clip keys its \"bones\""},
        {R"({"clips": {"A": {"length": 1, "bones": {"Elbow": [{"time": 0, "rotation": [0, 0, 0]}]}}}})",
         "clips.A.bones.Elbow", "no bone \"Elbow\" in the rig"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": []}}}})", "clips.A.bones.Arm",
         "the list has 0 entries; 1 to 1024 are allowed"},
        {manyKeys, "clips.A.bones.Arm", "the list has 1025 entries; 1 to 1024 are allowed"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": [{"rotation": [0, 0, 0]}]}}}})", "clips.A.bones.Arm[0].time",
         "every key gives its time in seconds"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": [{"time": 1.5, "rotation": [0, 0, 0]}]}}}})",
         "clips.A.bones.Arm[0].time", "1.5 is outside 0 to 1"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": [{"time": 0.5, "rotation": [0, 0, 0]},
                                                              {"time": 0.5, "rotation": [0, 0, 1]}]}}}})",
         "clips.A.bones.Arm[1].time", "the keys' times must rise"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": [{"time": 0}]}}}})", "clips.A.bones.Arm[0]",
         "a key gives a \"rotation\", a \"position\" or both"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": [{"time": 0, "position": [0, 0, "up"]}]}}}})",
         "clips.A.bones.Arm[0].position[2]", "expected a number, got a string"},
        {R"({"clips": {"A": {"length": 1, "bones": {"Arm": [{"time": 0, "rotation": [0, 0, 0], "scale": 2}]}}}})",
         "clips.A.bones.Arm[0].scale", "unknown key"},
        {R"({"clips": {"Wav": {"length": 1, "bones": {}}}})", "clips", "no clip \"Wave\" in the file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.document.substr(0, 120));
        // The strings are shared between rounds; left uncleared, the last case's text could pass
        // for this one's.
        field.clear();
        message.clear();
        AnimationClip* clip = MakeRigClipFrom(Json::parse(c.document), rig, "Wave", field, message);
        EXPECT_EQ(nullptr, clip);
        // Does nothing for the expected null and frees the clip if one was built after all.
        delete clip;
        EXPECT_EQ(c.field, field);
        EXPECT_NE(std::string::npos, message.find(c.message)) << message;
    }
}

// A clip whose skeleton hangs on an object below the animated one: every
// curve's path starts with that object's path.
TEST_F(RigContentTest, AClipUnderAPathPutsItsCurvesBelowIt)
{
    // Only Wave is given a path to lie under; Drop comes from the same file without one and shows
    // that the setting belongs to the asset.
    WriteContent("Rigs/Arm.json", kArmRig);
    WriteContent("Rigs/Arm.clips.json", kArmClips);
    WriteScene(R"({"assets": {"Wave": {"clip": "Rigs/Arm.clips.json", "under": "Stand/Rest"},
                              "Drop": {"clip": "Rigs/Arm.clips.json"}},
                   "objects": [{"name": "Figure"}]})");
    {
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(Options())) << log.Dump();
    }
    std::map<std::string, ObjectHolder> objects = ReadAssets();
    AnimationClip* wave = Asset<AnimationClip>(objects, "Wave");
    AnimationClip* drop = Asset<AnimationClip>(objects, "Drop");
    ASSERT_NE(nullptr, wave);
    ASSERT_NE(nullptr, drop);
    ASSERT_EQ(2u, wave->GetRotationCurves().size());
    ASSERT_NE(nullptr, RotationCurve(*wave, "Stand/Rest/Root/Arm"));
    EXPECT_NE(nullptr, RotationCurve(*wave, "Stand/Rest/Root/Arm/Hand/Tip"));
    // The path from the animated object must be gone, so the curve was moved below the new object
    // and not added a second time.
    EXPECT_EQ(nullptr, RotationCurve(*wave, "Root/Arm"));
    ASSERT_EQ(1u, wave->GetPositionCurves().size());
    EXPECT_EQ("Stand/Rest/Root", wave->GetPositionCurves()[0].path);
    // The keys are the clip's, wherever its bones hang.
    EXPECT_LT(RotationMismatch(Euler(0, 0, 90), RotationCurve(*wave, "Stand/Rest/Root/Arm")->curve.Evaluate(0.5F)),
              1e-5F);
    // Another asset of the same file keeps the paths from the animated object.
    EXPECT_NE(nullptr, RotationCurve(*drop, "Root/Arm"));
}

// Runs whole builds, so it covers how an error gathers its context: the scene file, the asset and
// its field come first, then the file that the field names and the field inside that.
TEST_F(RigContentTest, AMistakeInAFileIsOneErrorNamingTheSceneTheAssetTheFileAndTheField)
{
    // This rig is valid and is the base for the others. Bad.json serves two cases: as a clip file
    // its key at 2 seconds lies past the length of 1, and as a rig its "clips" key is unknown.
    WriteContent("Rigs/Arm.json", kArmRig);
    WriteContent("Rigs/Bad.json", R"({"rig": "Rigs/Arm.json", "clips": {"Wave": {"length": 1, "bones": {
                                       "Arm": [{"time": 2, "rotation": [0, 0, 0]}]}}}})");
    WriteContent("Rigs/NoRig.json", R"({"clips": {}})");
    // A hundred nested lists, well past the limit of 32, used both directly as a clip file and
    // through the rig that DeepRig.clips.json names.
    WriteContent("Rigs/Deep.json", std::string(100, '[') + std::string(100, ']'));
    WriteContent("Rigs/DeepRig.clips.json", R"({"rig": "Rigs/Deep.json", "clips": {}})");
    WriteContent("Rigs/BadRig.clips.json", R"({"rig": "Rigs/Bad.json", "clips": {}})");
    const std::string scene = Content() + "/Scenes/Tiny.json";
    struct Case
    {
        std::string assets;
        std::string error;
    };
    // Where the mistake is in the rig behind a clip file, the error names three files in a row:
    // the scene, the clip file and the rig. Mistakes in the asset's own entry, such as a bad
    // "under", stop at the asset's field.
    const Case cases[] = {
        {R"("Wave": {"clip": "Rigs/Bad.json"})",
         scene + ": asset \"Wave\", field \"clip\": " + Content() +
             "/Rigs/Bad.json: field \"clips.Wave.bones.Arm[0].time\": 2 is outside 0 to 1"},
        {R"("Wave": {"clip": "Rigs/NoRig.json"})",
         scene + ": asset \"Wave\", field \"clip\": " + Content() +
             "/Rigs/NoRig.json: field \"rig\": a clip file names the rig file of its bones"},
        {R"("Wave": {"clip": "Rigs/Deep.json"})",
         scene + ": asset \"Wave\", field \"clip\": " + Content() + "/Rigs/Deep.json is nested more than 32 deep"},
        {R"("Wave": {"clip": "Rigs/DeepRig.clips.json"})", scene + ": asset \"Wave\", field \"clip\": " + Content() +
                                                               "/Rigs/DeepRig.clips.json: field \"rig\": " + Content() +
                                                               "/Rigs/Deep.json is nested more than 32 deep"},
        {R"("Wave": {"clip": "Rigs/BadRig.clips.json"})",
         scene + ": asset \"Wave\", field \"clip\": " + Content() + "/Rigs/BadRig.clips.json: field \"rig\": " +
             Content() + "/Rigs/Bad.json: field \"clips\": unknown key (the keys are bones, parts)"},
        {R"("Wave": {"clip": "../Outside.json"})",
         scene + ": asset \"Wave\", field \"clip\": \"../Outside.json\" leaves the content folder"},
        {R"("Wave": {"clip": "Rigs/Arm.clips.json", "under": "/Stand"})",
         scene + ": asset \"Wave\", field \"under\": \"/Stand\" is no path of child objects"},
        {R"("Wave": {"clip": "Rigs/Arm.clips.json", "under": "Stand//Rest"})",
         scene + ": asset \"Wave\", field \"under\": \"Stand//Rest\" is no path of child objects"},
        {R"("Wave": {"clip": "Rigs/Arm.clips.json", "under": ""})",
         scene + ": asset \"Wave\", field \"under\": the name is empty"},
        {R"("Body": {"mesh": {"rig": "Rigs/Arm.json"}, "under": "Stand"})",
         scene + ": asset \"Body\", field \"under\": only a clip's bones lie under a path"},
        {R"("Body": {"mesh": {"rig": "Rigs/Arm.json", "scale": 2}})",
         scene + ": asset \"Body\", field \"mesh.scale\": unknown key (a rig's mesh has only \"rig\")"},
        {R"("Body": {"mesh": {"rig": "Rigs/Bad.json"}})",
         scene + ": asset \"Body\", field \"mesh.rig\": " + Content() +
             "/Rigs/Bad.json: field \"clips\": unknown key (the keys are bones, parts)"},
        {R"("Body": {"mesh": {"rig": "Rigs/Arm.json", "generator": "cube"}})",
         scene + ": asset \"Body\", field \"mesh\": a mesh names one of its \"generator\", its OBJ \"file\" or its "
                 "\"rig\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.assets);
        WriteScene("{\"assets\": {" + c.assets + "}, \"objects\": [{\"name\": \"Root\"}]}");
        LogCapture log;
        EXPECT_FALSE(BuildDataFolder(Options()));
        // A single entry means that the mistake is reported once and that no later step adds a
        // follow-up error.
        ASSERT_EQ(1u, log.Entries().size()) << log.Dump();
        // rfind from position 0 matches only at the start, so this asks whether the message begins
        // with the expected text; more may follow it.
        EXPECT_EQ(0u, log.Entries()[0].message.rfind(c.error, 0)) << log.Entries()[0].message;
        // A refused build must leave no output. The cases share one folder, so output left by one
        // would fail the later ones too.
        EXPECT_FALSE(std::filesystem::exists(m_Root + "/Data"));
    }
}

// Parsing and expansion are separate steps: ParseSceneDescription keeps the skeleton as a name,
// and ExpandSkeletons then reads the rig and adds the bones as objects. Glove names the bone Hand
// as its parent, which exists only after the second step.
TEST_F(RigContentTest, SkeletonsPutTheirBonesBelowTheirObjectAndIntoTheRenderersBones)
{
    WriteContent("Rigs/Arm.json", kArmRig);
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(ParseSceneDescription(R"({"objects": [
        {"name": "Figure", "position": [1, 2, 3], "layer": 4, "skeleton": "Rigs/Arm.json"},
        {"name": "Body", "parent": "Figure",
         "components": [{"class": "SkinnedMeshRenderer", "fields": {"m_Bones": {"skeleton": "Figure"}}}]},
        {"name": "Glove", "parent": "Hand"}]})",
                                      "Tiny", "Tiny.json", scene, error))
        << error;
    ASSERT_TRUE(ExpandSkeletons(scene, Content(), error)) << error;
    // The four bones come right after Figure, in the rig's order and ahead of Body. Root hangs on
    // Figure, and the others on their parents in the rig.
    const char* const order[] = {"Figure", "Root", "Arm", "Hand", "Tip", "Body", "Glove"};
    const char* const parents[] = {"", "Figure", "Root", "Arm", "Hand", "Figure", "Hand"};
    ASSERT_EQ(7u, scene.objects.size());
    for (size_t i = 0; i < 7; i++)
    {
        EXPECT_EQ(order[i], scene.objects[i].name);
        EXPECT_EQ(parents[i], scene.objects[i].parent) << order[i];
    }
    // Index 2 is Arm. It takes layer 4 from Figure but keeps its own local position: y is the
    // rig's 1, not Figure's 2 or the sum of both.
    EXPECT_EQ(4, scene.objects[2].layer);
    EXPECT_NEAR(1.0F, scene.objects[2].position.y, 1e-6F);
    EXPECT_LT(RotationMismatch(Euler(0, 0, 10), scene.objects[2].rotation), 1e-6F);
    // The short form {"skeleton": "Figure"} is replaced by a list of the bones' transforms in the
    // rig's order, the order in which the mesh's bone indexes count them.
    const Json expected = Json::parse(R"([{"object": "Root", "component": "Transform"},
        {"object": "Arm", "component": "Transform"}, {"object": "Hand", "component": "Transform"},
        {"object": "Tip", "component": "Transform"}])");
    EXPECT_EQ(expected, scene.objects[5].components[0].fields["m_Bones"]);

    struct Case
    {
        const char* json;
        const char* error;
    };
    // These documents parse without error and fail only in the expansion. In the last one Figure
    // and 99997 flags make 99998 objects, which is within the limit, and the four bones bring it
    // to 100002.
    const Case cases[] = {
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json"},
                         {"name": "Body", "components": [{"class": "SkinnedMeshRenderer",
                                                         "fields": {"m_Bones": {"skeleton": "Body"}}}]}]})",
         "Tiny.json: object \"Body\", component \"SkinnedMeshRenderer\", field \"components[0].fields.m_Bones\": no "
         "object \"Body\" with a skeleton"},
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json"},
                         {"name": "Body", "components": [{"class": "SkinnedMeshRenderer",
                                                         "fields": {"m_Bones": {"skeleton": 1}}}]}]})",
         "Tiny.json: object \"Body\", component \"SkinnedMeshRenderer\", field \"components[0].fields.m_Bones\": "
         "expected {\"skeleton\": OBJECT}"},
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json"}, {"name": "Hand"}]})",
         "Tiny.json: object \"Figure\", field \"skeleton\": the bone \"Hand\" shares its name with another object"},
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json"}, {"name": "Figure"}]})",
         "Tiny.json: object \"Figure\", field \"skeleton\": \"Figure\" names more than one object"},
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Missing.json"}]})",
         "Tiny.json: object \"Figure\", field \"skeleton\": no file "},
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json"}, {"name": "Glove", "parent": "Elbow"}]})",
         "Tiny.json: object \"Glove\", field \"parent\": no object \"Elbow\" in the scene"},
        // The objects after the skeleton count too.
        {R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json"}, {"name": "Flag", "grid": {"count": 99997}}]})",
         "Tiny.json: object \"Figure\", field \"skeleton\": the scene would have more than 100000 objects"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        error.clear();
        // Has to succeed, or the refusal below would not come from the expansion.
        ASSERT_TRUE(ParseSceneDescription(c.json, "Tiny", "Tiny.json", scene, error)) << error;
        EXPECT_FALSE(ExpandSkeletons(scene, Content(), error));
        EXPECT_EQ(0u, error.rfind(c.error, 0)) << error;
    }
    // Copies on a grid would share their bones' names.
    EXPECT_FALSE(
        ParseSceneDescription(R"({"objects": [{"name": "Figure", "skeleton": "Rigs/Arm.json", "grid": {"count": 2}}]})",
                              "Tiny", "Tiny.json", scene, error));
    // Unlike the cases above, this is refused by the parser already, and the message is compared
    // in full.
    EXPECT_EQ("Tiny.json: object \"Figure\", field \"skeleton\": an object with a skeleton can't be copied on a grid",
              error);
}

// The board's and the props' meshes as the generator committed them: each
// loads, faces out the way its triangles wind (so none is culled from the
// front), and has the size the levels place it by.
TEST(RideContent, PropMeshesLoadFacingTheWayTheyWind)
{
    // A shipped mesh, its expected full size along x, y and z, and how far each may be off; the
    // rock's outline is allowed the most.
    struct Case
    {
        const char* file;
        Vector3f size;
        float tolerance;
    };
    const Case cases[] = {
        {"Meshes/Board.obj", Vector3f(0.28F, 0.0F, 1.5F), 0.03F},
        {"Meshes/Pickup.obj", Vector3f(1.0F, 1.0F, 0.0F), 0.1F},
        {"Meshes/GatePost.obj", Vector3f(0.36F, 3.25F, 0.36F), 0.05F},
        {"Meshes/GateBanner.obj", Vector3f(4.0F, 0.7F, 0.0F), 0.05F},
        {"Meshes/Gate.obj", Vector3f(4.36F, 3.25F, 0.36F), 0.05F},
        {"Meshes/LetterGate.obj", Vector3f(4.3F, 3.6F, 0.3F), 0.05F},
        {"Meshes/Rock.obj", Vector3f(2.0F, 1.2F, 1.8F), 0.5F},
        {"Meshes/Tree.obj", Vector3f(2.6F, 5.0F, 2.6F), 0.1F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string field, message;
        Mesh* mesh = MakeContentMesh(TORVU_CONTENT_DIR, Json{{"file", c.file}}, "Prop", field, message);
        ASSERT_NE(nullptr, mesh) << field << ": " << message;
        // The extent is half the box, so it is doubled to compare with the full sizes in the
        // table.
        const Vector3f size = mesh->GetBounds().GetExtent() * 2.0F;
        for (int axis = 0; axis < 3; axis++)
        {
            // Zero in the table: flat along that axis or no matter.
            if (c.size[axis] > 0.0F)
            {
                EXPECT_NEAR(c.size[axis], size[axis], c.tolerance) << "axis " << axis;
            }
        }
        Mesh::TemporaryIndexContainer triangles;
        mesh->GetTriangles(triangles);
        ASSERT_FALSE(triangles.empty());
        // One tangent frame for each vertex; the loop below looks normals up by vertex index and
        // depends on it.
        ASSERT_EQ(static_cast<size_t>(mesh->GetVertexCount()), mesh->GetTangentSpace().size());
        int against = 0;
        // Every three indices form a triangle, and the bound keeps an incomplete group at the end
        // from being read.
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            const Vector3f* v = mesh->GetVertexBegin();
            // The cross product's side depends on the order of the corners: (0,0,0), (1,0,0),
            // (0,1,0) gives +z, and swapping the last two gives -z. It has to lie on the side of
            // the first corner's normal. A triangle without area gives 0 and counts as against.
            const Vector3f wound = Cross(v[triangles[t + 1]] - v[triangles[t]], v[triangles[t + 2]] - v[triangles[t]]);
            against += Dot(wound, mesh->GetTangentSpace()[triangles[t]].normal) <= 0.0F ? 1 : 0;
        }
        EXPECT_EQ(0, against) << "of " << triangles.size() / 3 << " triangles";
        // Coordinates within 0 to 1 stay inside a single copy of the texture, whatever its wrap
        // mode.
        for (const Vector2f& uv : mesh->GetUV())
        {
            EXPECT_GE(uv.x, 0.0F);
            EXPECT_LE(uv.x, 1.0F);
            EXPECT_GE(uv.y, 0.0F);
            EXPECT_LE(uv.y, 1.0F);
        }
        delete mesh;
    }
}

// The ride's sounds as the generator committed them read as clips of their
// lengths.
TEST(RideContent, SoundsReadAsClipsOfTheirLengths)
{
    // A shipped sound and its length in seconds.
    struct Case
    {
        const char* file;
        float seconds;
    };
    const Case cases[] = {{"Audio/BoardLoop.wav", 2.0F},
                          {"Audio/Crash.wav", 0.8F},
                          {"Audio/Landing.wav", 0.3F},
                          {"Audio/Pickup.wav", 0.3F},
                          {"Audio/TrickBeep.wav", 0.12F}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        std::string field, message;
        AudioClip* clip = MakeContentAudioClip(TORVU_CONTENT_DIR, c.file, "Sound", field, message);
        ASSERT_NE(nullptr, clip) << message;
        // The files share one sample rate. At 22050 samples a second, the tolerance of a
        // millisecond on the length is about 22 samples, so the 2 second loop has to hold close to
        // 44100.
        EXPECT_EQ(22050, clip->GetFrequency());
        EXPECT_NEAR(c.seconds, clip->GetLength(), 1e-3F);
        delete clip;
    }
}

} // namespace rig_content_tests
