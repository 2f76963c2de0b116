/*
 * Runs the built data builder and the built player as child processes and judges them by exit
 * status and printed text. The fixture gives a test its own folder with a small content tree;
 * Build writes the scene there and turns it into a bundle, and Play runs that bundle, so a
 * successful Build has to come before Play. What the player shows comes back as lines the probe
 * scripts print, which MissingLine looks up in order. Scenes with mistakes stop at Build, where
 * the text on the error stream is compared. The last test starts the player itself, because it
 * needs a fixed clock and dumped frames.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

namespace script_field_end_to_end_tests
{
// Scene descriptions that set a script's own fields: the data builder checks
// them against the script's class in the built assembly (the tests' probe
// scripts, Tests/LinuxPlayer/Scripts/FieldProbe.cs), and the player reads
// them back into the managed objects.
namespace
{
// The limit holds for one child process, not for a whole test, so a test that builds many scenes
// may take longer than this in total.
const double kTimeoutSeconds = 60.0;

// Attached to the assertions on a process, since a bare exit status says nothing about why the
// child failed.
std::string Describe(const ProcessResult& result)
{
    return "exit " + std::to_string(result.exitStatus) + (result.timedOut ? " (timed out)" : "") + "\n--- stdout\n" +
           result.output + "\n--- stderr\n" + result.errors;
}

// Whether the output has these lines in this order, each a line of its own
// (script messages carry their source after the text); the first missing one
// otherwise.
std::string MissingLine(const std::string& output, const std::vector<std::string>& lines)
{
    // Where the search for the next line begins. It only moves forward, so a line that is printed,
    // but before its predecessor in the list, counts as missing.
    size_t from = 0;
    for (const std::string& line : lines)
    {
        // The leading newline pins the match to the start of a line. It also means that the very
        // first line of the output can't be matched, as no newline comes before it.
        size_t at = output.find("\n" + line, from);
        // A hit counts only when " (" or a newline follows the text; otherwise it is the beginning
        // of a longer line and the search goes on. Looking for "count = 2", the line "count = 20"
        // is passed over. Text that ends the output without a newline is refused too: the compare
        // then starts at the output's size, which is allowed and yields an empty string.
        while (at != std::string::npos && output.compare(at + 1 + line.size(), 2, " (") != 0 &&
               output.compare(at + 1 + line.size(), 1, "\n") != 0)
            at = output.find("\n" + line, at + 1);
        if (at == std::string::npos)
            return line;
        // Stops right after the text and not after its newline, because that newline is the one
        // the next search needs in front of its line.
        from = at + 1 + line.size();
    }
    // Empty means that nothing is missing, so callers compare with "" and a failure prints the
    // missing line itself.
    return std::string();
}

// GoogleTest makes a new fixture object for each test, so the folder and the scene, bundle and
// preferences in it are not shared between tests.
class ScriptFieldEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so nothing is built with an
        // empty base path.
        ASSERT_FALSE(m_Temp.Path().empty());
        m_Temp.MakeFolder("Content/Scenes");
        m_Temp.MakeFolder("Content/Textures");
        m_Temp.MakeFolder("Content/Audio");
        // The name listed here has to match the file that SceneFile() names, Scenes/Probe.json.
        TempFolder::WriteFile(Content() + "/Scenes.json", "{\"scenes\": [\"Probe\"]}");
        // Copies of two real assets, under the same relative paths that ProbeScene's "assets"
        // refer to. A scene that uses another file needs it copied here as well.
        TempFolder::WriteFile(Content() + "/Textures/Snow.png",
                              TempFolder::ReadFile(TORVU_CONTENT_DIR "/Textures/Snow.png"));
        TempFolder::WriteFile(Content() + "/Audio/Chime.wav",
                              TempFolder::ReadFile(TORVU_CONTENT_DIR "/Audio/Chime.wav"));
    }

    std::string Content() const { return m_Temp / "Content"; }
    std::string SceneFile() const { return Content() + "/Scenes/Probe.json"; }

    // Overwrites the scene of an earlier call, so one test can build many scenes in turn. The
    // output goes to Bundle/Data, while the player is given the parent folder, Bundle; the two
    // paths have to change together. The result is returned unchecked, since some tests expect the
    // build to fail.
    ProcessResult Build(const std::string& json)
    {
        TempFolder::WriteFile(SceneFile(), json);
        return RunProcess({TORVU_DATABUILDER_PATH, "--content", Content(), "--assemblies", TORVU_FIELD_PROBE_ASSEMBLIES,
                           "--shaders", TORVU_BUILTIN_SHADER_DIR, m_Temp / "Bundle/Data"},
                          kTimeoutSeconds);
    }

    ProcessResult Play()
    {
        // Options already set for the address sanitizer are kept and the leak setting is added
        // after a colon: "a=1" becomes "a=1:detect_leaks=0". It comes last because a later option
        // overrides an earlier one. With the variable unset or empty there is no leading colon.
        const char* options = getenv("ASAN_OPTIONS");
        const std::string leaksOff = std::string("ASAN_OPTIONS=") +
                                     (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
                                     "detect_leaks=0";
        // Empty display variables keep the player from reaching a desktop session, and OpenAL
        // Soft's null driver needs no sound device. The preferences go into the test's folder, so
        // a run neither reads nor changes those of the user.
        return RunProcess(
            {TORVU_PLAYER_PATH, "--data", m_Temp / "Bundle", "--headless", "--unpaced", "--frames", "2"},
            kTimeoutSeconds,
            {"DISPLAY=", "WAYLAND_DISPLAY=", "ALSOFT_DRIVERS=null", "TORVU_PREFS_DIR=" + (m_Temp / "prefs"), leaksOff});
    }

    TempFolder m_Temp{"torvu-script-fields"};
};

// The probe's scene: one object per script, the probe's fields as `fields`.
std::string ProbeScene(const std::string& fields, const std::string& probeScript = "FieldProbe")
{
    // The pieces are joined as plain text: `fields` has to be a complete JSON object, and
    // `probeScript` lands between quotes, the opening one ending the first raw string and the
    // closing one starting the next. The ids 11 and 22 tell the two peers apart in the output,
    // where they show up as "peer 11" and "peer 22".
    return R"({
      "assets": {"Snow": {"texture": "Textures/Snow.png"}, "Chime": {"audio": "Audio/Chime.wav"}},
      "objects": [
        {"name": "Probe", "components": [{"script": ")" +
           probeScript + R"(", "fields": )" + fields + R"(}]},
        {"name": "Peer", "components": [{"script": "FieldPeer", "fields": {"id": 11}}]},
        {"name": "Child", "components": [{"script": "FieldPeerChild", "fields": {"id": 22}}]}
      ]})";
}
} // namespace

// One scene covers the kinds of field together: numbers, strings, enums, vectors, lists,
// references to assets, objects and components, and nested objects. The same names and values then
// have to come back in the player's lines.
TEST_F(ScriptFieldEndToEnd, TheSceneSetsAScriptsFieldsAndThePlayerReadsThemBack)
{
    // Several values are picked to show a wrong conversion. 200 fits an unsigned byte but not a
    // signed one, "names" holds an empty string, "textures" a null, and "peers" a FieldPeerChild
    // in a list of FieldPeer. "marks" is 5, which is 1 Red plus 4 Blue and is printed as "Red,
    // Blue". "tier" gives just the cost, yet its title and locked flag are expected in the output
    // with the values they had.
    const ProcessResult built = Build(ProbeScene(R"({
        "count": -12, "ratio": 1.5, "precise": 0.1, "flag": false, "small": 200, "label": "set by the scene",
        "stage": 2, "offset": [1, 2.5, -3], "numbers": [3, 1, 4], "weights": [0.5, -2],
        "switches": [true, false, true], "names": ["a", "", "two words"],
        "texture": {"asset": "Snow"}, "textures": [{"asset": "Snow"}, null], "clip": {"asset": "Chime"},
        "target": {"object": "Peer"}, "targetTransform": {"object": "Peer", "component": "Transform"},
        "peer": {"object": "Peer", "component": "FieldPeer"},
        "peers": [{"object": "Child", "component": "FieldPeerChild"}, {"object": "Peer", "component": "FieldPeer"}],
        "tier": {"cost": 40}, "tiers": [{"title": "gold", "cost": 3}, {"title": "silver", "cost": 2}],
        "marks": 5, "stages": [1, 0, 2], "m_Enabled": true})"));
    ASSERT_EQ(0, built.exitStatus) << Describe(built);
    // A warning would leave the exit status at 0, so the error stream has to be empty as well.
    EXPECT_EQ("", built.errors);

#if TORVU_MONO_AOT
    // The skip returns from the test here, after the build has been checked, so this configuration
    // still covers the builder's half.
    GTEST_SKIP() << "the player runs compiled modules only, and the probes have none";
#endif
    const ProcessResult run = Play();
    ASSERT_EQ(0, run.exitStatus) << Describe(run);
    // Fields the scene leaves out keep what the constructor gave them: only
    // the given ones are stored.
    const std::vector<std::string> lines = {
        "FieldProbe count = -12",
        "FieldProbe ratio = 1.5",
        "FieldProbe precise = 0.1",
        "FieldProbe flag = false",
        "FieldProbe small = 200",
        "FieldProbe label = \"set by the scene\"",
        "FieldProbe untouched = \"kept\"",
        "FieldProbe stage = Over",
        "FieldProbe offset = 1 2.5 -3",
        "FieldProbe numbers = [3, 1, 4]",
        "FieldProbe weights = [0.5, -2]",
        "FieldProbe switches = [true, false, true]",
        "FieldProbe names = [\"a\", \"\", \"two words\"]",
        "FieldProbe texture = Snow",
        "FieldProbe textures = [Snow, null]",
        "FieldProbe clip = Chime",
        "FieldProbe target = Peer",
        "FieldProbe targetTransform = Peer",
        "FieldProbe peer = peer 11",
        "FieldProbe peers = [peer 22, peer 11]",
        "FieldProbe tier = {\"tier\" 40 true}",
        "FieldProbe tiers = [{\"gold\" 3 true}, {\"silver\" 2 true}]",
        "FieldProbe marks = Red, Blue",
        "FieldProbe stages = [Running, Idle, Over]",
        "FieldProbe hidden = 4",
        "FieldProbe done",
    };
    EXPECT_EQ("", MissingLine(run.output, lines)) << Describe(run);
    // "rror" finds both "Error" and "error".
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << Describe(run);
}

TEST_F(ScriptFieldEndToEnd, EachMistakeInAScriptsFieldsIsOneErrorAndFailsTheBuild)
{
    // The start shared by the messages below: scene file, object, component, and then the field in
    // quotes, with an index or a dotted path where the mistake lies deeper, such as "stages[1]" or
    // "tier.price".
    const std::string place = SceneFile() + ": object \"Probe\", component \"FieldProbe\", field ";
    // The complete list in the order the builder prints it, the built-in fields first. Adding,
    // removing or moving a stored field of FieldProbe changes this text. "curve" and "m_Script"
    // are listed although a scene can't set them.
    const std::string fieldList =
        "(the fields of FieldProbe are m_GameObject, m_Enabled, m_Script, m_Name, count, ratio, precise, flag, small, "
        "label, untouched, stage, offset, numbers, weights, switches, names, texture, textures, clip, target, "
        "targetTransform, peer, peers, tier, tiers, curve, marks, stages)";
    struct Case
    {
        // The JSON of the probe's fields in the first table; in the second table the same member
        // holds a script class name.
        std::string fields;
        std::string error;
    };
    // One mistake per entry, with numbers just past a limit where there is one: 256 for a byte
    // that ends at 255, 3 for an enum that ends at 2, and 8 for flags whose values 1, 2 and 4 add
    // up to at most 7. 3000000000 is a whole number but larger than an int's 2147483647, so it
    // gets the range message and not the one about whole numbers.
    const std::vector<Case> cases = {
        {R"({"cuont": 1})", place + "\"cuont\": unknown field " + fieldList},
        // Neither private, static, read-only nor non-serialized fields are stored.
        {R"({"hidden": 1})", place + "\"hidden\": unknown field " + fieldList},
        {R"({"shared": 1})", place + "\"shared\": unknown field " + fieldList},
        {R"({"fixedValue": 1})", place + "\"fixedValue\": unknown field " + fieldList},
        {R"({"transientValue": 1})", place + "\"transientValue\": unknown field " + fieldList},
        {R"({"count": 1.5})", place + "\"count\": expected a whole number, got 1.5"},
        {R"({"count": "3"})", place + "\"count\": expected a whole number, got a string"},
        {R"({"count": 3000000000})", place + "\"count\": 3000000000 is out of range for int"},
        {R"({"small": 256})", place + "\"small\": 256 is out of range for UInt8"},
        {R"({"stage": "Over"})", place + "\"stage\": expected a whole number, got a string"},
        // An enum takes the values it declares, a set of flags their combinations.
        {R"({"stage": 3})", place + "\"stage\": 3 is not one of the field's values (0 Idle, 1 Running, 2 Over)"},
        {R"({"stage": -1})", place + "\"stage\": -1 is not one of the field's values (0 Idle, 1 Running, 2 Over)"},
        {R"({"stages": [2, 7]})",
         place + "\"stages[1]\": 7 is not one of the field's values (0 Idle, 1 Running, 2 Over)"},
        {R"({"marks": 8})",
         place + "\"marks\": 8 is not a combination of the field's values (0 None, 1 Red, 2 Green, 4 Blue)"},
        {R"({"flag": 1})", place + "\"flag\": expected true or false, got the number 1"},
        {R"({"label": 5})", place + "\"label\": expected a string, got the number 5"},
        {R"({"ratio": "fast"})", place + "\"ratio\": expected a number, got a string"},
        {R"({"offset": [1, 2]})", place + "\"offset\": expected a list of 3 values (x, y, z), got 2"},
        {R"({"numbers": 3})", place + "\"numbers\": expected a list, got the number 3"},
        {R"({"names": ["a", 2]})", place + "\"names[1]\": expected a string, got the number 2"},
        {R"({"switches": [true, "no"]})", place + "\"switches[1]\": expected true or false, got a string"},
        {R"({"texture": {"asset": "Chime"}})",
         place + "\"texture\": expected a reference to a Texture, got a AudioClip"},
        {R"({"textures": [{"asset": "Snow"}, {"object": "Peer"}]})",
         place + "\"textures[1]\": expected a reference to a Texture, got a GameObject"},
        {R"({"target": {"object": "Ghost"}})", place + "\"target\": no object \"Ghost\" in the scene"},
        {R"({"peer": {"object": "Probe", "component": "FieldProbe"}})",
         place + "\"peer\": expected a reference to a FieldPeer, got a FieldProbe"},
        {R"({"peer": {"object": "Peer"}})", place + "\"peer\": expected a reference to a FieldPeer, got a GameObject"},
        {R"({"peers": [{"object": "Peer", "component": "Nothing"}]})",
         place + "\"peers[0]\": unknown class or script \"Nothing\""},
        {R"({"peers": [{"object": "Peer", "component": "FieldProbe"}]})",
         place + "\"peers[0]\": the object \"Peer\" has no FieldProbe"},
        {R"({"tier": 3})",
         place + "\"tier\": expected an object of the fields of ProbeTier (title, cost, locked), got the number 3"},
        {R"({"tier": {"price": 3}})",
         place + "\"tier.price\": unknown field (the fields of ProbeTier are title, cost, locked)"},
        {R"({"tiers": [{"title": "a"}, {"cost": 1}]})",
         place + "\"tiers[1]\": gives the fields cost, element 0 title (every element of a list gives the same "
                 "fields)"},
        {R"({"curve": null})", place + "\"curve\": an AnimationCurve can't be set from a scene description"},
        {R"({"m_Script": null})", place + "\"m_Script\": the builder sets this field itself"},
    };
    for (const Case& c : cases)
    {
        // The expectations in the loop don't end the test, so one run reports all the failing
        // entries, and the trace tells which scene each failure belongs to.
        SCOPED_TRACE(c.fields);
        const ProcessResult built = Build(ProbeScene(c.fields));
        EXPECT_EQ(1, built.exitStatus) << Describe(built);
        // rfind with position 0 can match only at the start, so this tests a prefix. Including "
        // (Filename:" pins the end of the message too: extra words after the expected text would
        // fail.
        EXPECT_EQ(0u, built.errors.rfind(c.error + " (Filename:", 0)) << Describe(built);
        // One newline means one line of errors, so a mistake must not set off follow-up messages.
        EXPECT_EQ(1u, std::count(built.errors.begin(), built.errors.end(), '\n')) << Describe(built);
    }

    // The class a script component names must be one a game object can run.
    const std::string componentPlace = SceneFile() + ": object \"Probe\", component ";
    // ProbeTier is a real class but not a component, so naming it exactly gives a message of its
    // own. Misspelled as "probetier" it gets no suggestion, although just the case differs, while
    // "FieldProbes" is led to FieldProbe.
    const std::vector<Case> scripts = {
        {"NoSuchProbe", componentPlace + "\"NoSuchProbe\", field \"components[0].script\": no script class "
                                         "\"NoSuchProbe\" in GameScripts.dll or GameSupport.dll"},
        {"ProbeTier", componentPlace + "\"ProbeTier\", field \"components[0].script\": the class \"ProbeTier\" is not "
                                       "derived from MonoBehaviour"},
        // Close names are of the classes a game object can run.
        {"FieldProbes", componentPlace +
                            "\"FieldProbes\", field \"components[0].script\": no script class "
                            "\"FieldProbes\" in GameScripts.dll or GameSupport.dll (did you mean FieldProbe?)"},
        {"probetier", componentPlace + "\"probetier\", field \"components[0].script\": no script class \"probetier\" "
                                       "in GameScripts.dll or GameSupport.dll"},
    };
    for (const Case& c : scripts)
    {
        SCOPED_TRACE(c.fields);
        // The fields are left empty so that the class name is the one thing wrong with the scene.
        const ProcessResult built = Build(ProbeScene("{}", c.fields));
        EXPECT_EQ(1, built.exitStatus) << Describe(built);
        EXPECT_EQ(0u, built.errors.rfind(c.error + " (Filename:", 0)) << Describe(built);
    }
}

// The scene list's tags are the game's: objects carry them and scripts find
// objects by them.
TEST_F(ScriptFieldEndToEnd, ScriptsFindObjectsByTheListsTags)
{
    // Replaces the list that SetUp wrote, and has to happen before Build, which reads the content
    // folder.
    TempFolder::WriteFile(Content() + "/Scenes.json", R"({"scenes": ["Probe"], "tags": ["Board", "Pickup"]})");
    // The object that carries the script is tagged Board itself, so the expected count of 2 is
    // Probe and Plank. Coin is the one Pickup, and Rock, without a tag, must not be counted.
    const ProcessResult built = Build(R"({"objects": [
        {"name": "Probe", "tag": "Board", "components": [{"script": "TagProbe"}]},
        {"name": "Coin", "tag": "Pickup"},
        {"name": "Plank", "tag": "Board"},
        {"name": "Rock"}]})");
    ASSERT_EQ(0, built.exitStatus) << Describe(built);

#if TORVU_MONO_AOT
    GTEST_SKIP() << "the player runs compiled modules only, and the probes have none";
#endif
    const ProcessResult run = Play();
    ASSERT_EQ(0, run.exitStatus) << Describe(run);
    EXPECT_EQ("", MissingLine(run.output, {"TagProbe Pickup = Coin", "TagProbe Board count = 2",
                                           "TagProbe own tag = Board", "TagProbe compares = true"}))
        << Describe(run);
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << Describe(run);
}

// With the fixed clock every frame is 1/60 s of game and real time, and the
// scripts' random numbers start from a fixed seed: two runs of a scene with
// a body falling onto a slope print the same clocks, draws and positions, and
// dump the same frames, byte for byte.
TEST_F(ScriptFieldEndToEnd, TheFixedClockMakesTwoRunsTheSame)
{
    // The camera, light and materials are there for the dumped frames, the colliders and the
    // Rigidbody for the physics. The box starts at height 4 above a tilted slope, and the probe
    // watches its Transform.
    const ProcessResult built = Build(R"({
      "assets": {"Slope": {"mesh": {"generator": "heightfield", "size": [40, 1, 40], "cells": [20, 20],
                                    "frequency": 0.2}}},
      "objects": [
        {"name": "Main Camera", "position": [0, 6, -12], "rotation": [20, 0, 0], "fields": {"m_Tag": 5},
         "components": [{"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0.7, 0.8, 0.9, 1]}}]},
        {"name": "Sun", "rotation": [45, -30, 0], "components": [{"class": "Light", "fields": {"m_Type": 1}}]},
        {"name": "Slope", "rotation": [-15, 0, 0],
         "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Slope"}}},
                        {"class": "MeshRenderer", "fields": {"m_Materials": [{"builtin": "Default-Diffuse.mat"}]}},
                        {"class": "MeshCollider", "fields": {"m_Mesh": {"asset": "Slope"}}}]},
        {"name": "Box", "position": [0.3, 4, 0], "rotation": [10, 20, 30],
         "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.mb"}}},
                        {"class": "MeshRenderer", "fields": {"m_Materials": [{"builtin": "Default-Diffuse.mat"}]}},
                        {"class": "BoxCollider"}, {"class": "Rigidbody"}]},
        {"name": "Probe", "components": [{"script": "ClockProbe",
                                          "fields": {"watched": {"object": "Box", "component": "Transform"}}}]}
      ]})");
    ASSERT_EQ(0, built.exitStatus) << Describe(built);

#if TORVU_MONO_AOT
    GTEST_SKIP() << "the player runs compiled modules only, and the probes have none";
#endif
    // The same sanitizer setting as in Play(), which can't be used here because it passes a fixed
    // list of arguments.
    const char* options = getenv("ASAN_OPTIONS");
    const std::string leaksOff = std::string("ASAN_OPTIONS=") +
                                 (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
                                 "detect_leaks=0";
    std::vector<std::string> outputs;
    // The name of the run is also its dump folder, so the second run doesn't overwrite the frames
    // of the first. Both play the one bundle built above.
    for (const std::string run : {"first", "second"})
    {
        const ProcessResult result = RunProcess(
            {TORVU_PLAYER_PATH, "--data", m_Temp / "Bundle", "--headless", "--unpaced", "--fixed-clock", "--frames",
             "60", "--dump-frames", "30,60", "--dump-dir", m_Temp / run},
            kTimeoutSeconds,
            {"DISPLAY=", "WAYLAND_DISPLAY=", "ALSOFT_DRIVERS=null", "TORVU_PREFS_DIR=" + (m_Temp / "prefs"), leaksOff});
        ASSERT_EQ(0, result.exitStatus) << Describe(result);
        EXPECT_EQ(std::string::npos, result.output.find("rror")) << Describe(result);
        std::string lines;
        size_t at = 0;
        // Keeps just the probe's lines, since other output may differ between runs. Each is cut at
        // "(" or the line's end, which drops the source that follows a script's message. The
        // search resumes at the cut, so the newline before the next probe line is still ahead of
        // it.
        while ((at = result.output.find("\nClockProbe ", at)) != std::string::npos)
        {
            const size_t end = result.output.find_first_of("(\n", at + 1);
            lines += result.output.substr(at + 1, end - at - 1) + "\n";
            at = end;
        }
        outputs.push_back(lines);
    }
    // Two empty texts would be equal too; the check of the frame numbers below rules that out.
    EXPECT_EQ(outputs[0], outputs[1]);
    // Frame N is N / 60 s in: 1/60 s steps, real time with them; the body
    // fell between the first frame and the last.
    std::istringstream lines(outputs[0]);
    std::string line;
    std::vector<int> frames;
    std::vector<float> heights;
    while (std::getline(lines, line))
    {
        // A line is read as labels and values in turn, so the probe's format and this order of
        // reads have to change together.
        std::istringstream words(line);
        std::string probe, frameWord, timeWord, deltaWord, realWord, randomWord, bodyWord;
        int frame = 0;
        double time = 0.0, delta = 0.0, real = 0.0, random = 0.0;
        float x = 0.0F, y = 0.0F, z = 0.0F;
        words >> probe >> frameWord >> frame >> timeWord >> time >> deltaWord >> delta >> realWord >> real >>
            randomWord >> random >> bodyWord >> x >> y >> z;
        // Reaching the end of the line is fine; a missing or malformed value sets the fail state
        // and ends the test before the numbers are compared.
        ASSERT_FALSE(words.fail()) << line;
        // Frame 30 has to be at 0.5 s and frame 60 at 1 s, within a small rounding tolerance.
        EXPECT_NEAR(frame / 60.0, time, 1e-5) << line;
        EXPECT_NEAR(1.0 / 60.0, delta, 1e-7) << line;
        EXPECT_NEAR(frame / 60.0, real, 1e-6) << line;
        frames.push_back(frame);
        heights.push_back(y);
    }
    // The probe reports at these four frames. Being fatal, this check also guarantees that front()
    // and back() below have elements to return.
    ASSERT_EQ((std::vector<int>{1, 2, 30, 60}), frames) << outputs[0];
    // The list is in frame order, so this compares frame 60 with frame 1. A drop of more than half
    // a unit shows that the body really moved; two runs with a body at rest would match as well.
    EXPECT_LT(heights.back(), heights.front() - 0.5F) << outputs[0];
    for (const char* frame : {"/frame-000030.png", "/frame-000060.png"})
    {
        // The division binds before the plus, so this is the run's folder followed by the file
        // name, whose leading slash is the separator.
        const std::string first = TempFolder::ReadFile(m_Temp / "first" + frame);
        // Without this, two empty reads would pass as equal images.
        ASSERT_FALSE(first.empty()) << frame;
        // Compared inside EXPECT_TRUE so that a difference doesn't print the bytes of both images.
        EXPECT_TRUE(first == TempFolder::ReadFile(m_Temp / "second" + frame)) << frame << " differs between the runs";
    }
}

} // namespace script_field_end_to_end_tests
