#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

// Scene descriptions that set a script's own fields: the data builder checks
// them against the script's class in the built assembly (the tests' probe
// scripts, Tests/LinuxPlayer/Scripts/FieldProbe.cs), and the player reads
// them back into the managed objects.
namespace
{
const double kTimeoutSeconds = 60.0;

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
    size_t from = 0;
    for (const std::string& line : lines)
    {
        size_t at = output.find("\n" + line, from);
        while (at != std::string::npos && output.compare(at + 1 + line.size(), 2, " (") != 0 &&
               output.compare(at + 1 + line.size(), 1, "\n") != 0)
            at = output.find("\n" + line, at + 1);
        if (at == std::string::npos)
            return line;
        from = at + 1 + line.size();
    }
    return std::string();
}

class ScriptFieldEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_Temp.Path().empty());
        m_Temp.MakeFolder("Content/Scenes");
        m_Temp.MakeFolder("Content/Textures");
        m_Temp.MakeFolder("Content/Audio");
        TempFolder::WriteFile(Content() + "/Scenes.json", "{\"scenes\": [\"Probe\"]}");
        TempFolder::WriteFile(Content() + "/Textures/Snow.png",
                              TempFolder::ReadFile(TORVU_CONTENT_DIR "/Textures/Snow.png"));
        TempFolder::WriteFile(Content() + "/Audio/Chime.wav",
                              TempFolder::ReadFile(TORVU_CONTENT_DIR "/Audio/Chime.wav"));
    }

    std::string Content() const { return m_Temp / "Content"; }
    std::string SceneFile() const { return Content() + "/Scenes/Probe.json"; }

    ProcessResult Build(const std::string& json)
    {
        TempFolder::WriteFile(SceneFile(), json);
        return RunProcess({TORVU_DATABUILDER_PATH, "--content", Content(), "--assemblies", TORVU_FIELD_PROBE_ASSEMBLIES,
                           "--shaders", TORVU_BUILTIN_SHADER_DIR, m_Temp / "Bundle/Data"},
                          kTimeoutSeconds);
    }

    ProcessResult Play()
    {
        const char* options = getenv("ASAN_OPTIONS");
        const std::string leaksOff = std::string("ASAN_OPTIONS=") +
                                     (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") +
                                     "detect_leaks=0";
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

TEST_F(ScriptFieldEndToEnd, TheSceneSetsAScriptsFieldsAndThePlayerReadsThemBack)
{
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
    EXPECT_EQ("", built.errors);

#if TORVU_MONO_AOT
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
    EXPECT_EQ(std::string::npos, run.output.find("rror")) << Describe(run);
}

TEST_F(ScriptFieldEndToEnd, EachMistakeInAScriptsFieldsIsOneErrorAndFailsTheBuild)
{
    const std::string place = SceneFile() + ": object \"Probe\", component \"FieldProbe\", field ";
    const std::string fieldList =
        "(the fields of FieldProbe are m_GameObject, m_Enabled, m_Script, m_Name, count, ratio, precise, flag, small, "
        "label, untouched, stage, offset, numbers, weights, switches, names, texture, textures, clip, target, "
        "targetTransform, peer, peers, tier, tiers, curve, marks, stages)";
    struct Case
    {
        std::string fields;
        std::string error;
    };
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
        SCOPED_TRACE(c.fields);
        const ProcessResult built = Build(ProbeScene(c.fields));
        EXPECT_EQ(1, built.exitStatus) << Describe(built);
        EXPECT_EQ(0u, built.errors.rfind(c.error + " (Filename:", 0)) << Describe(built);
        EXPECT_EQ(1u, std::count(built.errors.begin(), built.errors.end(), '\n')) << Describe(built);
    }

    // The class a script component names must be one a game object can run.
    const std::string componentPlace = SceneFile() + ": object \"Probe\", component ";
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
        const ProcessResult built = Build(ProbeScene("{}", c.fields));
        EXPECT_EQ(1, built.exitStatus) << Describe(built);
        EXPECT_EQ(0u, built.errors.rfind(c.error + " (Filename:", 0)) << Describe(built);
    }
}

// The scene list's tags are the game's: objects carry them and scripts find
// objects by them.
TEST_F(ScriptFieldEndToEnd, ScriptsFindObjectsByTheListsTags)
{
    TempFolder::WriteFile(Content() + "/Scenes.json", R"({"scenes": ["Probe"], "tags": ["Board", "Pickup"]})");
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
