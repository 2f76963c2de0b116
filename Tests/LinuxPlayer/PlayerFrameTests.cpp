#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Tests/LinuxPlayer/PngReader.h"
#include "Tests/LinuxPlayer/ProcessRunner.h"
#include "Tests/TestSupport/TempFolder.h"

namespace player_frame_tests
{
// Scenes written as descriptions, built by the data builder and drawn by the
// player headless: what the frame dump holds is what the whole path drew.
namespace
{
const double kTimeoutSeconds = 60.0;
const int kSurfaceWidth = 320;
const int kSurfaceHeight = 480;
// The headless surface keeps 5, 6 and 5 bits of red, green and blue: a
// channel lands up to half a step (of 255 / 31) off the exact colour.
const double kSurfaceTolerance = 5.0;

struct Frame
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // RGBA, rows top first

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
};

std::string Describe(const ProcessResult& result)
{
    return "exit " + std::to_string(result.exitStatus) + (result.timedOut ? " (timed out)" : "") + "\n--- stdout\n" +
           result.output + "\n--- stderr\n" + result.errors;
}

std::string Hex(const uint8_t* pixel)
{
    char text[16];
    snprintf(text, sizeof(text), "#%02x%02x%02x", pixel[0], pixel[1], pixel[2]);
    return text;
}

// Builds the one scene `json` (with `files` beside it in the content
// folder) into a bundle and draws `frames` frames headless, dumping the
// last. The frame is empty when something failed (the test has failed too).
class SceneFrame
{
public:
    SceneFrame()
        : m_Temp("torvu-frame")
    {
    }

    std::string Content() const { return m_Temp / "Content"; }

    Frame Draw(const std::string& json, int frames)
    {
        std::vector<Frame> dumped = DrawFrames(json, frames, {frames});
        return dumped.empty() ? Frame() : dumped[0];
    }

    // Draws `frames` frames and gives the ones listed in `dumps`, in their
    // order (none when something failed; the test has failed too).
    std::vector<Frame> DrawFrames(const std::string& json, int frames, const std::vector<int>& dumps)
    {
        std::vector<Frame> result;
        m_Temp.MakeFolder("Content/Scenes");
        std::string sceneList = "{\"scenes\": [\"Probe\"";
        for (const std::pair<std::string, std::string>& scene : m_MoreScenes)
        {
            sceneList += ", \"" + scene.first + "\"";
            TempFolder::WriteFile(Content() + "/Scenes/" + scene.first + ".json", scene.second);
        }
        std::string tagList;
        for (const std::string& tag : m_Tags)
            tagList += (tagList.empty() ? "" : ", ") + ("\"" + tag + "\"");
        TempFolder::WriteFile(Content() + "/Scenes.json",
                              sceneList + "]" + (m_Tags.empty() ? "" : ", \"tags\": [" + tagList + "]") + "}");
        TempFolder::WriteFile(Content() + "/Scenes/Probe.json", json);
        std::vector<std::string> build = {TORVU_DATABUILDER_PATH, "--content", Content(), "--shaders",
                                          TORVU_BUILTIN_SHADER_DIR};
        if (!m_Assemblies.empty())
            build.insert(build.end(), {"--assemblies", m_Assemblies});
        build.push_back(m_Temp / "Bundle/Data");
        const ProcessResult built = RunProcess(build, kTimeoutSeconds);
        EXPECT_EQ(0, built.exitStatus) << Describe(built);
        if (built.exitStatus != 0)
            return result;
        std::string dumpList;
        for (int dump : dumps)
            dumpList += (dumpList.empty() ? "" : ",") + std::to_string(dump);
        const ProcessResult run = RunProcess(
            {TORVU_PLAYER_PATH, "--data", m_Temp / "Bundle", "--headless", "--unpaced", "--frames",
             std::to_string(frames), "--dump-frames", dumpList, "--dump-dir", m_Temp / "dumps"},
            kTimeoutSeconds, {"DISPLAY=", "WAYLAND_DISPLAY=", "TORVU_PREFS_DIR=" + (m_Temp / "prefs"), LeaksOff()});
        EXPECT_EQ(0, run.exitStatus) << Describe(run);
        // The scene must draw without complaint.
        EXPECT_EQ(std::string::npos, run.output.find("rror")) << Describe(run);
        for (int dump : dumps)
        {
            Frame frame;
            char name[32];
            snprintf(name, sizeof(name), "frame-%06d.png", dump);
            m_DumpPath = m_Temp / ("dumps/" + std::string(name));
            EXPECT_TRUE(ReadPNGAsRGBA(m_DumpPath, frame.width, frame.height, frame.pixels)) << m_DumpPath;
            EXPECT_EQ(kSurfaceWidth, frame.width);
            EXPECT_EQ(kSurfaceHeight, frame.height);
            if (frame.width != kSurfaceWidth || frame.height != kSurfaceHeight)
                return {};
            result.push_back(frame);
        }
        return result;
    }

    // Builds with the build's own assemblies, except that the tests' probe
    // scripts stand in for the game's.
    void UseProbeScripts()
    {
        namespace fs = std::filesystem;
        m_Assemblies = m_Temp.MakeFolder("Assemblies");
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(TORVU_ASSEMBLY_FOLDER, error))
        {
            const std::string name = entry.path().filename().string();
            const std::string extension = entry.path().extension().string();
            if ((extension == ".dll" || extension == ".exe" || extension == ".mdb") &&
                name.rfind("GameScripts.", 0) != 0)
                fs::copy_file(entry.path(), fs::path(m_Assemblies) / name, error);
            ASSERT_FALSE(error) << name << ": " << error.message();
        }
        fs::copy_file(TORVU_PROBE_SCRIPTS, fs::path(m_Assemblies) / "GameScripts.dll", error);
        ASSERT_FALSE(error) << error.message();
    }

    const std::string& DumpPath() const { return m_DumpPath; }

    // A scene built after the probe scene, which may load it by name.
    void AddScene(const std::string& name, const std::string& json) { m_MoreScenes.emplace_back(name, json); }

    // A tag of the project's own, known to every scene.
    void AddTag(const std::string& tag) { m_Tags.push_back(tag); }

private:
    // The player leaves the engine in memory at exit, as it does on the
    // phone; in a sanitizer build that is no leak to report.
    static std::string LeaksOff()
    {
        const char* options = getenv("ASAN_OPTIONS");
        return std::string("ASAN_OPTIONS=") +
               (options != nullptr && *options != '\0' ? std::string(options) + ":" : "") + "detect_leaks=0";
    }

    TempFolder m_Temp;
    std::string m_Assemblies;
    std::string m_DumpPath;
    std::vector<std::pair<std::string, std::string>> m_MoreScenes;
    std::vector<std::string> m_Tags;
};

// One unit cube 5 in front of a camera at the origin looking down +z, lit
// head-on by one white directional light, drawn with the "Default" shader (a
// material without a shader of its own), on a background of the fog colour.
std::string ProbeScene(bool fog)
{
    return std::string(R"({
      "managers": {"RenderSettings": {"m_Fog": )") +
           (fog ? "true" : "false") + R"(, "m_FogColor": [0.2, 0.4, 0.6, 1],
                                       "m_FogDensity": 0.15, "m_AmbientLight": [0, 0, 0, 1]}},
      "assets": {"Plain": {"class": "Material"}},
      "objects": [
        {"name": "Main Camera", "fields": {"m_Tag": 5},
         "components": [{"class": "Camera", "fields": {"field of view": 40, "m_ClearFlags": 2,
                                                      "m_BackGroundColor": [0.2, 0.4, 0.6, 1]}}]},
        {"name": "Sun", "components": [{"class": "Light", "fields": {"m_Type": 1, "m_Color": [1, 1, 1, 1]}}]},
        {"name": "Box", "position": [0, 0, 5],
         "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.mb"}}},
                        {"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Plain"}]}}]}
      ]})";
}
} // namespace

TEST(PlayerFrame, LitCubeFaceIsFoggedTowardsTheBackgroundColour)
{
    // The face towards the camera and the light takes the "Default"
    // shader's diffuse 0.5 and specular 0.1 of the white light, and no
    // ambient. It is 4.5 from the camera: the exp2 fog leaves
    // exp(-(0.15 * 4.5)^2) of that colour.
    const double lit = 0.6 * 255.0;
    const double kept = std::exp(-std::pow(0.15 * 4.5, 2.0));
    const double background[3] = {0.2 * 255.0, 0.4 * 255.0, 0.6 * 255.0};
    for (bool fog : {false, true})
    {
        SCOPED_TRACE(fog ? "exp2 fog" : "no fog");
        SceneFrame scene;
        const Frame frame = scene.Draw(ProbeScene(fog), 2);
        ASSERT_FALSE(frame.pixels.empty());
        // The corners: the cleared background, which fog never touches.
        const int corners[2][2] = {{2, 2}, {317, 477}};
        for (const int* corner : corners)
        {
            const uint8_t* pixel = frame.At(corner[0], corner[1]);
            for (int c = 0; c < 3; c++)
                EXPECT_NEAR(background[c], pixel[c], kSurfaceTolerance)
                    << "corner " << corner[0] << "," << corner[1] << " is " << Hex(pixel) << "; dump "
                    << scene.DumpPath();
        }
        // The face's centre and a point off it inside the cube's outline:
        // the face fills the middle of the screen evenly.
        const uint8_t* centre = frame.At(160, 240);
        const uint8_t* offCentre = frame.At(185, 215);
        for (int c = 0; c < 3; c++)
        {
            const double expected = fog ? kept * lit + (1.0 - kept) * background[c] : lit;
            EXPECT_NEAR(expected, centre[c], kSurfaceTolerance)
                << "channel " << c << " of " << Hex(centre) << "; dump " << scene.DumpPath();
            EXPECT_NEAR(centre[c], offCentre[c], 1) << Hex(centre) << " vs " << Hex(offCentre);
        }
        // Outside the outline, right of the face (which spans about a
        // third of the width): the background again.
        const uint8_t* beside = frame.At(250, 240);
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(background[c], beside[c], kSurfaceTolerance) << Hex(beside);
    }
}

// Two particle systems 5 in front of the camera, each a one-shot burst of
// particles that stay where they were born (a zero ellipsoid, no speed)
// drawn as camera-facing quads 1 unit wide with the default particle
// material (its soft round texture, alpha-blended): the left one coloured by
// its animator's keys, the right one without an animator, in the emitter's
// white. The quads' middles show their colours; between and around them is
// the background.
TEST(PlayerFrame, ParticleSystemsDrawTheirQuadsInTheirColours)
{
    const std::string system = R"({"class": "EllipsoidParticleEmitter", "fields": {
            "m_Ellipsoid": [0, 0, 0], "m_OneShot": true, "minEmission": 2, "maxEmission": 2,
            "minEnergy": 100, "maxEnergy": 100, "minSize": 1, "maxSize": 1}},
          {"class": "ParticleRenderer", "fields": {"m_Materials": [{"builtin": "Default-Particle.mat"}],
                                                  "m_MaxParticleSize": 1}})";
    const std::string json = R"({
      "objects": [
        {"name": "Main Camera", "fields": {"m_Tag": 5},
         "components": [{"class": "Camera", "fields": {"field of view": 40, "m_ClearFlags": 2,
                                                      "m_BackGroundColor": [0.2, 0.4, 0.6, 1]}}]},
        {"name": "Embers", "position": [-0.7, 0, 5], "components": [)" +
                             system + R"(,
          {"class": "ParticleAnimator", "fields": {
            "colorAnimation[0]": [255, 40, 0, 255], "colorAnimation[1]": [255, 40, 0, 255],
            "colorAnimation[2]": [255, 40, 0, 255], "colorAnimation[3]": [255, 40, 0, 255],
            "colorAnimation[4]": [255, 40, 0, 255]}}]},
        {"name": "Flakes", "position": [0.7, 0, 5], "components": [)" +
                             system + R"(]}
      ]})";
    SceneFrame scene;
    const Frame frame = scene.Draw(json, 3);
    ASSERT_FALSE(frame.pixels.empty());
    // 1 unit at a depth of 5 under a 40 degree view is 132 pixels: the
    // systems' middles are 92 pixels left and right of the screen's.
    struct Probe
    {
        int x, y;
        double r, g, b;
        const char* what;
    };
    const Probe probes[] = {
        {68, 240, 255, 40, 0, "the animated system's middle"}, {252, 240, 255, 255, 255, "the white system's middle"},
        {160, 240, 51, 102, 153, "between the systems"},       {68, 140, 51, 102, 153, "above the animated system"},
        {252, 340, 51, 102, 153, "below the white system"},    {2, 2, 51, 102, 153, "a corner"},
    };
    for (const Probe& probe : probes)
    {
        const uint8_t* pixel = frame.At(probe.x, probe.y);
        const double expected[3] = {probe.r, probe.g, probe.b};
        for (int c = 0; c < 3; c++)
            EXPECT_NEAR(expected[c], pixel[c], 2 * kSurfaceTolerance)
                << probe.what << " (" << probe.x << ", " << probe.y << ") is " << Hex(pixel) << "; dump "
                << scene.DumpPath();
    }
    // The soft texture fades towards the quad's edge: half way out from the
    // middle the colour lies between the particle's and the background's.
    const uint8_t* halfWay = frame.At(252 + 40, 240);
    EXPECT_GT(halfWay[0], 51 + 20) << Hex(halfWay);
    EXPECT_LT(halfWay[0], 255 - 10) << Hex(halfWay);
}

// A 3D text mesh in the built-in font's material with a GUI texture over its
// middle and a GUI text in the top left corner, all from the builder.
TEST(PlayerFrame, GUIElementsDrawOverATextMesh)
{
    SceneFrame scene;
    std::error_code error;
    std::filesystem::create_directories(scene.Content() + "/Textures", error);
    std::vector<uint8_t> texels(16 * 16 * 4, 0);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = 255;
        texels[i + 3] = 255;
    }
    ASSERT_TRUE(WritePNGFromRGBA(scene.Content() + "/Textures/red.png", 16, 16, texels));
    const char* const json = R"({
      "assets": {"Red": {"texture": "Textures/red.png"}},
      "objects": [
        {"name": "Main Camera", "fields": {"m_Tag": 5},
         "components": [{"class": "Camera", "fields": {"field of view": 40, "m_ClearFlags": 2,
                                                      "m_BackGroundColor": [0.2, 0.4, 0.6, 1]}},
                        {"class": "GUILayer"}]},
        {"name": "Sign", "position": [0, 0, 5],
         "components": [{"class": "MeshRenderer", "fields": {"m_Materials": [{"builtin": "Arial Rounded Bold.ttf"}]}},
                        {"class": "TextMesh", "fields": {"m_Text": "TORVU", "m_CharacterSize": 0.3, "m_Anchor": 4}}]},
        {"name": "Badge", "position": [0.5, 0.5, 0], "scale": [0, 0, 1],
         "components": [{"class": "GUITexture", "fields": {"m_Texture": {"asset": "Red"},
                                                           "m_PixelInset": [-40, -20, 80, 40]}}]},
        {"name": "Title", "position": [0.05, 0.95, 1],
         "components": [{"class": "GUIText", "fields": {"m_Text": "Hello"}}]}
      ]})";
    const Frame frame = scene.Draw(json, 3);
    ASSERT_FALSE(frame.pixels.empty());

    // The badge: 80 x 40 pixels around the middle of the 320 x 480 screen,
    // its grey colour (0.5) doubled by the GUI shader to the texture's red,
    // drawn over the letters behind it.
    struct Probe
    {
        int x, y;
        bool red;
    };
    const Probe probes[] = {{160, 240, true},  {120, 220, true},  {199, 259, true}, {119, 230, false},
                            {200, 230, false}, {160, 219, false}, {160, 260, false}};
    for (const Probe& probe : probes)
    {
        const uint8_t* pixel = frame.At(probe.x, probe.y);
        const bool isRed = pixel[0] > 240 && pixel[1] < 15 && pixel[2] < 15;
        EXPECT_EQ(probe.red, isRed) << "(" << probe.x << ", " << probe.y << ") is " << Hex(pixel) << "; dump "
                                    << scene.DumpPath();
    }

    // White pixels of the letters: the text mesh across the middle, left and
    // right of the badge; the GUI text in the top left corner; nothing below.
    const auto countWhite = [&frame](int x0, int x1, int y0, int y1)
    {
        int count = 0;
        for (int y = y0; y < y1; y++)
        {
            for (int x = x0; x < x1; x++)
            {
                const uint8_t* pixel = frame.At(x, y);
                if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200)
                    count++;
            }
        }
        return count;
    };
    EXPECT_GT(countWhite(0, 110, 200, 280), 500) << scene.DumpPath();
    EXPECT_GT(countWhite(210, 320, 200, 280), 500) << scene.DumpPath();
    EXPECT_GT(countWhite(10, 90, 20, 50), 100) << scene.DumpPath();
    EXPECT_EQ(0, countWhite(0, 320, 300, 480)) << scene.DumpPath();
    EXPECT_EQ(0, countWhite(100, 320, 20, 50)) << scene.DumpPath();
}

namespace
{
// A small scene of everything the builder makes: a textured ground from a
// generated grid, the "Default" shader and the default diffuse material,
// a directional light, ambient and exp2 fog. Nothing moves, so that any
// frame of it is the same picture.
const char* const kGoldenScene = R"({
  "managers": {"RenderSettings": {"m_Fog": true, "m_FogColor": [0.75, 0.82, 0.9, 1], "m_FogDensity": 0.06,
                                  "m_AmbientLight": [0.2, 0.2, 0.25, 1]}},
  "assets": {
    "Checker": {"texture": "Textures/checker.png"},
    "Ground": {"mesh": {"generator": "grid", "size": [24, 24], "cells": [4, 4]}},
    "Snow": {"class": "Material", "fields": {
      "m_Shader": {"builtin": "Normal-Diffuse.shader"},
      "m_SavedProperties": {"m_TexEnvs": [{"first": {"name": "_MainTex"},
                                           "second": {"m_Texture": {"asset": "Checker"}, "m_Scale": [3, 3]}}]}}},
    "Plain": {"class": "Material"}
  },
  "objects": [
    {"name": "Main Camera", "position": [0, 3, -8], "rotation": [18, 0, 0], "fields": {"m_Tag": 5},
     "components": [{"class": "Camera", "fields": {"field of view": 50, "m_ClearFlags": 2,
                                                  "m_BackGroundColor": [0.75, 0.82, 0.9, 1]}}]},
    {"name": "Sun", "rotation": [40, -35, 0],
     "components": [{"class": "Light", "fields": {"m_Type": 1, "m_Color": [1, 0.95, 0.85, 1], "m_Intensity": 0.5}}]},
    {"name": "Ground", "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"asset": "Ground"}}},
                                      {"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Snow"}]}}]},
    {"name": "Left Box", "position": [-1.5, 0.5, 0], "rotation": [0, 30, 0],
     "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.mb"}}},
                    {"class": "MeshRenderer", "fields": {"m_Materials": [{"builtin": "Default-Diffuse.mat"}]}}]},
    {"name": "Right Box", "position": [1.5, 0.75, 4], "rotation": [0, -20, 0], "scale": [1.5, 1.5, 1.5],
     "components": [{"class": "MeshFilter", "fields": {"m_Mesh": {"builtin": "Cube.mb"}}},
                    {"class": "MeshRenderer", "fields": {"m_Materials": [{"asset": "Plain"}]}}]}
  ]})";

// Pixels may differ this much per channel (rasterisers round differently);
// and this many pixels, along edges, may differ by more.
const int kGoldenChannelTolerance = 8;
const size_t kGoldenOutliers = kSurfaceWidth * kSurfaceHeight / 500;

// An 8 x 8 texel checker of two snow tones, written by the test.
void WriteChecker(const std::string& path)
{
    std::vector<uint8_t> pixels;
    for (int y = 0; y < 8; y++)
    {
        for (int x = 0; x < 8; x++)
        {
            const bool dark = ((x + y) & 1) != 0;
            const uint8_t texel[4] = {uint8_t(dark ? 150 : 240), uint8_t(dark ? 170 : 245), uint8_t(dark ? 210 : 250),
                                      255};
            pixels.insert(pixels.end(), texel, texel + 4);
        }
    }
    ASSERT_TRUE(WritePNGFromRGBA(path, 8, 8, pixels)) << path;
}
} // namespace

TEST(PlayerFrame, BuiltSceneMatchesItsGoldenFrame)
{
    const std::string golden = std::string(TORVU_GOLDEN_DIR) + "/lit-fogged-scene.png";
    // Failures leave their pictures where they can be looked at.
    const std::string output = std::string(TORVU_FRAME_OUTPUT_DIR) + "/lit-fogged-scene";
    std::error_code error;
    std::filesystem::remove_all(output, error);
    std::filesystem::create_directories(output, error);
    ASSERT_FALSE(error) << output << ": " << error.message();

    SceneFrame scene;
    std::filesystem::create_directories(scene.Content() + "/Textures", error);
    WriteChecker(scene.Content() + "/Textures/checker.png");
    const Frame frame = scene.Draw(kGoldenScene, 3);
    ASSERT_FALSE(frame.pixels.empty());
    const std::string drawn = output + "/drawn.png";
    ASSERT_TRUE(WritePNGFromRGBA(drawn, frame.width, frame.height, frame.pixels)) << drawn;

    // TORVU_UPDATE_GOLDENS=1 makes the drawn frame the golden one.
    const char* update = getenv("TORVU_UPDATE_GOLDENS");
    if (update != nullptr && std::string(update) == "1")
    {
        std::filesystem::copy_file(drawn, golden, std::filesystem::copy_options::overwrite_existing, error);
        ASSERT_FALSE(error) << golden << ": " << error.message();
    }

    Frame expected;
    ASSERT_TRUE(ReadPNGAsRGBA(golden, expected.width, expected.height, expected.pixels))
        << "no golden frame " << golden << "; the drawn one is " << drawn
        << " (TORVU_UPDATE_GOLDENS=1 makes it the golden one)";
    ASSERT_EQ(frame.width, expected.width);
    ASSERT_EQ(frame.height, expected.height);

    // The difference, four times as bright; pixels beyond the tolerance red.
    std::vector<uint8_t> difference(frame.pixels.size(), 255);
    size_t outliers = 0;
    int largest = 0;
    for (size_t i = 0; i < frame.pixels.size(); i += 4)
    {
        int worst = 0;
        for (size_t c = 0; c < 3; c++)
        {
            const int delta = std::abs(int(frame.pixels[i + c]) - int(expected.pixels[i + c]));
            worst = std::max(worst, delta);
            difference[i + c] = static_cast<uint8_t>(std::min(255, delta * 4));
        }
        largest = std::max(largest, worst);
        if (worst > kGoldenChannelTolerance)
        {
            outliers++;
            difference[i] = 255;
            difference[i + 1] = 0;
            difference[i + 2] = 0;
        }
    }
    if (outliers > kGoldenOutliers)
    {
        const std::string differencePath = output + "/difference.png";
        WritePNGFromRGBA(differencePath, frame.width, frame.height, difference);
        ADD_FAILURE() << outliers << " pixels differ from the golden frame by more than " << kGoldenChannelTolerance
                      << " (at most " << kGoldenOutliers << " may; the largest difference is " << largest
                      << ").\n  golden:     " << golden << "\n  drawn:      " << drawn
                      << "\n  difference: " << differencePath << " (red: beyond the tolerance)";
    }
    else
    {
        std::filesystem::remove_all(output, error);
    }
}

namespace
{
// A camera at the origin looking down +z, a white light shining the same
// way and no ambient light; the object named `probeCase` carries the probe
// script that swaps a script-built mesh in on its fourth frame.
std::string MeshChannelScene(const std::string& probeCase)
{
    return R"({
      "managers": {"RenderSettings": {"m_AmbientLight": [0, 0, 0, 1]}},
      "objects": [
        {"name": "Main Camera", "fields": {"m_Tag": 5},
         "components": [{"class": "Camera", "fields": {"field of view": 40, "m_ClearFlags": 2,
                                                      "m_BackGroundColor": [0, 0, 0, 1]}}]},
        {"name": "Sun", "rotation": [20, -25, 0],
         "components": [{"class": "Light", "fields": {"m_Type": 1, "m_Color": [1, 1, 1, 1]}}]},
        {"name": ")" +
           probeCase + R"(", "components": [{"script": "MeshChannelProbe"}]}
      ]})";
}

// The largest difference of any channel of any pixel.
int LargestDifference(const Frame& a, const Frame& b, int& x, int& y)
{
    int largest = 0;
    for (int row = 0; row < a.height; row++)
        for (int column = 0; column < a.width; column++)
            for (int c = 0; c < 3; c++)
            {
                const int delta = std::abs(int(a.At(column, row)[c]) - int(b.At(column, row)[c]));
                if (delta > largest)
                {
                    largest = delta;
                    x = column;
                    y = row;
                }
            }
    return largest;
}
} // namespace

TEST(PlayerFrame, AMeshAScriptBuildsDrawsLikeTheBuiltInMeshItCopies)
{
    // Frame 2 shows the built-in sphere, frames 5 and 9 the copy; a channel
    // that never reached the device (normals lit as nothing, coordinates
    // reading one texel) would change the picture.
    struct Case
    {
        const char* name;
        int comparedFrame;
    };
    const Case cases[] = {
        {"vertices, normals, triangles", 5},
        {"vertices, triangles, normals", 5},
        // The normals set again after the copy was drawn with them reversed.
        {"normals set again after a draw", 9},
        {"uv", 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneFrame scene;
        scene.UseProbeScripts();
        const std::vector<Frame> frames = scene.DrawFrames(MeshChannelScene(c.name), 9, {2, c.comparedFrame});
        ASSERT_EQ(2u, frames.size());
        // The sphere is lit: its lit side is bright.
        const uint8_t* centre = frames[0].At(160, 240);
        EXPECT_GT(centre[0] + centre[1] + centre[2], 3 * 60) << Hex(centre) << "; dump " << scene.DumpPath();
        int x = 0;
        int y = 0;
        const int largest = LargestDifference(frames[0], frames[1], x, y);
        EXPECT_LE(largest, 2 * kSurfaceTolerance)
            << "at " << x << "," << y << ": " << Hex(frames[0].At(x, y)) << " before, " << Hex(frames[1].At(x, y))
            << " after; dump " << scene.DumpPath();
    }
}

TEST(PlayerFrame, ColoursAScriptGivesAMeshReachTheDevice)
{
    SceneFrame scene;
    scene.UseProbeScripts();
    const std::vector<Frame> frames = scene.DrawFrames(MeshChannelScene("colors"), 5, {2, 5});
    ASSERT_EQ(2u, frames.size());
    // Without colours of its own the mesh draws white through the particle
    // shader; with the script's red ones, red.
    const uint8_t* before = frames[0].At(160, 240);
    const uint8_t* after = frames[1].At(160, 240);
    EXPECT_NEAR(before[0], before[1], kSurfaceTolerance) << Hex(before);
    EXPECT_GT(before[1], 40) << Hex(before);
    EXPECT_GT(after[0], 40) << Hex(after) << "; dump " << scene.DumpPath();
    EXPECT_LT(after[1], after[0] / 4) << Hex(after);
    EXPECT_LT(after[2], after[0] / 4) << Hex(after);
}

namespace
{
// The ride's heads-up display over a plain background, drawn by the game's
// own scripts: the start-up scene's keeper (1234 points) opens the second
// scene, whose score readout and pause button start the other way round
// from what the run state asks of them.
std::string HudStartScene(int runState)
{
    return R"({"objects": [{"name": "GameState", "components": [
        {"script": "GameStateKeeper", "fields": {"runState": )" +
           std::to_string(runState) + R"(, "runScore": 1234}}, {"class": "AudioSource"}]}]})";
}

std::string HudScene(bool shownAtFirst)
{
    return std::string(R"({
      "assets": {"Red": {"texture": "Textures/red.png"}},
      "objects": [
        {"name": "Main Camera", "fields": {"m_Tag": 5},
         "components": [{"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0.2, 0.4, 0.6, 1]}},
                        {"class": "GUILayer"}]},
        {"name": "Score", "position": [0.5, 0.5, 1],
         "components": [{"class": "GUIText", "fields": {"m_Text": ")") +
           (shownAtFirst ? "5678" : "") + R"(", "m_Anchor": 4}}, {"script": "CounterReadout"}]},
        {"name": "Pause", "position": [0, 1, 1], "scale": [0, 0, 1],
         "components": [{"class": "GUITexture", "fields": {"m_Enabled": )" +
           (shownAtFirst ? "true" : "false") + R"(, "m_Texture": {"asset": "Red"},
                                                           "m_PixelInset": [0, -40, 40, 40]}},
                        {"script": "CornerButton"}]}
      ]})";
}
} // namespace

// The screen lies on its side in the surface (the keeper turns it to
// landscape): its upper left corner is the surface's upper right.
TEST(PlayerFrame, TheRideReadoutsShowOnlyWhileTheRunGoes)
{
    for (int runState : {1, 0})
    {
        SCOPED_TRACE("run state " + std::to_string(runState));
        const bool running = runState == 1;
        SceneFrame scene;
        std::error_code error;
        std::filesystem::create_directories(scene.Content() + "/Textures", error);
        std::vector<uint8_t> texels(16 * 16 * 4, 0);
        for (size_t i = 0; i < texels.size(); i += 4)
        {
            texels[i] = 255;
            texels[i + 3] = 255;
        }
        ASSERT_TRUE(WritePNGFromRGBA(scene.Content() + "/Textures/red.png", 16, 16, texels));
        scene.AddScene("MainMenu", HudScene(!running));
        const Frame frame = scene.Draw(HudStartScene(runState), 4);
        ASSERT_FALSE(frame.pixels.empty());

        // The pause button: 40 x 40 pixels in the corner.
        struct Probe
        {
            int x, y;
            bool red;
        };
        const Probe probes[] = {{300, 20, true},  {281, 1, true},   {318, 38, true},
                                {278, 20, false}, {300, 42, false}, {20, 20, false}};
        for (const Probe& probe : probes)
        {
            const uint8_t* pixel = frame.At(probe.x, probe.y);
            const bool isRed = pixel[0] > 240 && pixel[1] < 15 && pixel[2] < 15;
            EXPECT_EQ(probe.red && running, isRed)
                << "(" << probe.x << ", " << probe.y << ") is " << Hex(pixel) << "; dump " << scene.DumpPath();
        }

        // The score's white letters, in the middle of the screen only.
        const auto countWhite = [&frame](int x0, int x1, int y0, int y1)
        {
            int count = 0;
            for (int y = y0; y < y1; y++)
            {
                for (int x = x0; x < x1; x++)
                {
                    const uint8_t* pixel = frame.At(x, y);
                    if (pixel[0] > 200 && pixel[1] > 200 && pixel[2] > 200)
                        count++;
                }
            }
            return count;
        };
        const int middle = countWhite(130, 190, 190, 290);
        if (running)
            EXPECT_GT(middle, 100) << scene.DumpPath();
        else
            EXPECT_EQ(0, middle) << scene.DumpPath();
        EXPECT_EQ(0, countWhite(0, 130, 0, 480) + countWhite(190, 320, 0, 480)) << scene.DumpPath();
    }
}

namespace
{
// The game's menu drawn by its own script over a plain background: the
// start-up scene's keeper (on page `page`, with two levels open and a gold
// medal on the first) and the menu object with one-colour pictures and
// styles; the menu scene it opens has a camera only.
std::string MenuStartScene(const std::string& page, const std::string& keeperFields, const std::string& menuFields)
{
    std::string levels;
    std::string zeros;
    for (int i = 0; i < 30; i++)
    {
        levels += std::string(i == 0 ? "" : ", ") + "\"Level" + std::to_string(i) + "\"";
        zeros += std::string(i == 0 ? "" : ", ") + "0";
    }
    const std::string style = R"({"m_Normal": {"m_Background": {"asset": "Green"}}})";
    const std::string inactive = R"({"m_Normal": {"m_Background": {"asset": "Grey"}}})";
    const std::string plain = R"({"m_Name": "plain"})";
    return R"({
      "assets": {"Red": {"texture": "Textures/red.png"}, "Green": {"texture": "Textures/green.png"},
                 "Blue": {"texture": "Textures/blue.png"}, "Yellow": {"texture": "Textures/yellow.png"},
                 "Grey": {"texture": "Textures/grey.png"}},
      "objects": [
        {"name": "GameState", "components": [
          {"script": "GameStateKeeper", "fields": {"page": ")" +
           page + R"(", "levelNames": [)" + levels + R"(],
            "levelUnlocked": [1, 1, )" +
           zeros.substr(6) + R"(], "bestScores": [4321, )" + zeros.substr(3) + R"(],
            "medals": [1, )" +
           zeros.substr(3) + R"(])" + keeperFields + R"(}},
          {"class": "AudioSource"}]},
        {"name": "Menu", "tag": "MenuControl", "components": [
          {"script": "MenuScreens", "fields": {
            "logoTexture": {"asset": "Red"}, "creditsButtonTexture": {"asset": "Blue"},
            "cornerBadgeTexture": {"asset": "Yellow"}, "lockTexture": {"asset": "Blue"},
            "medalIcons": [{"asset": "Yellow"}, {"asset": "Yellow"}, {"asset": "Yellow"}],
            "buttonStyle": )" +
           style + R"(, "inactiveStyle": )" + inactive + R"(, "panelStyle": )" + plain + R"(, "frameStyle": )" + plain +
           R"(, "textStyle": )" + plain + R"(, "titleStyle": )" + plain + R"(, "smallStyle": )" + plain +
           R"(, "bodyStyle": )" + plain + menuFields + R"(}},
          {"class": "AudioSource"}]}
      ]})";
}

const std::string kMenuScene = R"({"objects": [
    {"name": "Main Camera", "fields": {"m_Tag": 5},
     "components": [{"class": "Camera", "fields": {"m_ClearFlags": 2, "m_BackGroundColor": [0, 0, 0, 1]}}]}]})";

bool WriteSolidPNG(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> texels(16 * 16 * 4, 255);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
    }
    return WritePNGFromRGBA(path, 16, 16, texels);
}

struct MenuProbe
{
    int x, y; // GUI pixels of the 480 x 320 landscape screen, from the top left
    std::array<int, 3> rgb;
    const char* what;
};

// Draws the menu on `page` and checks the probes; the landscape screen lies
// on its side in the surface, its upper left corner the surface's upper right.
void ExpectMenuFrame(const std::string& page, const std::string& keeperFields, const std::string& menuFields,
                     const std::vector<MenuProbe>& probes)
{
    SCOPED_TRACE(page);
    SceneFrame scene;
    std::error_code error;
    std::filesystem::create_directories(scene.Content() + "/Textures", error);
    ASSERT_TRUE(WriteSolidPNG(scene.Content() + "/Textures/red.png", 255, 0, 0));
    ASSERT_TRUE(WriteSolidPNG(scene.Content() + "/Textures/green.png", 0, 255, 0));
    ASSERT_TRUE(WriteSolidPNG(scene.Content() + "/Textures/blue.png", 0, 0, 255));
    ASSERT_TRUE(WriteSolidPNG(scene.Content() + "/Textures/yellow.png", 255, 255, 0));
    ASSERT_TRUE(WriteSolidPNG(scene.Content() + "/Textures/grey.png", 128, 128, 128));
    scene.AddTag("MenuControl");
    scene.AddScene("MainMenu", kMenuScene);
    const Frame frame = scene.Draw(MenuStartScene(page, keeperFields, menuFields), 4);
    ASSERT_FALSE(frame.pixels.empty());
    for (const MenuProbe& probe : probes)
    {
        const uint8_t* pixel = frame.At(kSurfaceWidth - 1 - probe.y, probe.x);
        for (int c = 0; c < 3; c++)
        {
            EXPECT_NEAR(probe.rgb[c], pixel[c], 24) << probe.what << " at (" << probe.x << ", " << probe.y << ") is "
                                                    << Hex(pixel) << "; dump " << scene.DumpPath();
        }
    }
}

const std::array<int, 3> kMenuBlack = {0, 0, 0};
const std::array<int, 3> kMenuRed = {255, 0, 0};
const std::array<int, 3> kMenuGreen = {0, 255, 0};
const std::array<int, 3> kMenuBlue = {0, 0, 255};
const std::array<int, 3> kMenuYellow = {255, 255, 0};
const std::array<int, 3> kMenuGrey = {128, 128, 128};
} // namespace

// The hub: the logo, the credits button's picture, the corner badge and the
// three buttons of the left-hand column, nothing elsewhere.
TEST(PlayerFrame, TheMenuHub)
{
    ExpectMenuFrame("MainMenu", "", "",
                    {{25, 10, kMenuRed, "the logo's upper left"},
                     {245, 100, kMenuRed, "the logo's lower right"},
                     {375, 15, kMenuBlue, "the credits button"},
                     {470, 38, kMenuBlue, "the credits button's lower right"},
                     {405, 255, kMenuYellow, "the corner badge"},
                     {460, 310, kMenuYellow, "the corner badge's lower right"},
                     {40, 170, kMenuGreen, "the first button"},
                     {245, 175, kMenuGreen, "the first button's lower right"},
                     {40, 230, kMenuGreen, "the second button"},
                     {200, 295, kMenuGreen, "the third button"},
                     {300, 150, kMenuBlack, "the empty middle"},
                     {260, 125, kMenuBlack, "beside the first button"},
                     {10, 310, kMenuBlack, "below the column"}});
}

// The level list at its top: the first row open (its button and gold
// medal), the second open without a medal, the third locked (its lock and
// the inactive button).
TEST(PlayerFrame, TheMenuLevelList)
{
    ExpectMenuFrame("LevelList", "", "",
                    {{200, 72, kMenuGreen, "the first row's button"},
                     {22, 37, kMenuYellow, "the first row's medal (its picture at its own size, 16 pixels)"},
                     {200, 132, kMenuGreen, "the second row's button"},
                     {22, 100, kMenuBlack, "no medal on the second row"},
                     {22, 157, kMenuBlue, "the third row's lock"},
                     {22, 97, kMenuBlack, "no lock on the second row"},
                     {200, 192, kMenuGrey, "the third row's inactive button"},
                     {470, 55, kMenuGreen, "the back button"},
                     {360, 150, kMenuBlack, "right of the rows"}});
}

// The board shop on a board for sale: the shop's picture over the whole
// screen, the lock, and the buy button the points allow between the
// previous and next buttons.
TEST(PlayerFrame, TheMenuBoardShop)
{
    const std::string names = R"(["Deck0", "Deck1", "Deck2", "Deck3", "Deck4", "Deck5", "Deck6", "Deck7", "Deck8",
                                   "Deck9", "Deck10", "Deck11", "Deck12"])";
    ExpectMenuFrame("BoardShop",
                    R"(, "points": 500, "itemNames": )" + names +
                        R"(, "boardStates": [10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0],
                        "boardPrices": [0, 0, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 0])",
                    R"(, "boardCursor": 2, "shopBackground": {"asset": "Red"})",
                    {{10, 10, kMenuRed, "the shop's picture, upper left"},
                     {470, 240, kMenuRed, "the shop's picture, right"},
                     {135, 305, kMenuRed, "the shop's picture between two buttons"},
                     {240, 140, kMenuBlue, "the lock"},
                     {195, 95, kMenuBlue, "the lock's upper left"},
                     {330, 305, kMenuGreen, "the buy button"},
                     {125, 305, kMenuGreen, "the previous button"},
                     {445, 305, kMenuGreen, "the next button"},
                     {470, 55, kMenuGreen, "the back button"}});
}

// The results before and after 3 s: the badge always; the medal, its
// banner, the two award pictures and the continue button only after.
TEST(PlayerFrame, TheMenuResults)
{
    const std::string pictures = R"(, "resultBadgeTexture": {"asset": "Yellow"}, "newBestTexture": {"asset": "Red"},
        "levelUnlockTexture": {"asset": "Blue"},
        "medalBanners": [{"asset": "Blue"}, {"asset": "Blue"}, {"asset": "Blue"}])";
    for (const bool after : {false, true})
    {
        SCOPED_TRACE(after ? "after 3 s" : "before 3 s");
        const auto either = [after](const std::array<int, 3>& colour) { return after ? colour : kMenuBlack; };
        ExpectMenuFrame("Results",
                        std::string(R"(, "runState": 2, "runScore": 1234, "medal": 1, "newBest": true,
                            "newUnlock": true, "stageTimer": )") +
                            (after ? "5" : "1"),
                        pictures,
                        {{15, 5, kMenuRed, "the logo at its own size"},
                         {340, 20, kMenuYellow, "the badge"},
                         {450, 125, kMenuYellow, "the badge's lower right"},
                         {170, 145, either(kMenuYellow), "the medal"},
                         {270, 145, either(kMenuBlue), "the medal's banner"},
                         {45, 145, either(kMenuRed), "the new best score"},
                         {425, 160, either(kMenuBlue), "the next level unlocked"},
                         {460, 300, either(kMenuGreen), "the continue button"},
                         {100, 230, kMenuBlack, "nothing below the panel"}});
    }
}

// The game's rider (its rig file) as a skinned mesh on the bones of its
// skeleton, posed by a clip that lifts the left arm out sideways and leaves
// the right one hanging. It faces the camera 4 away, lit head-on, drawn with
// the plain material: what shows at the probes is what the clip, the bones
// and the skinning made of the rest pose.
TEST(PlayerFrame, SkinnedRiderShowsTheClipsPose)
{
    SceneFrame scene;
    std::error_code error;
    std::filesystem::create_directories(scene.Content() + "/Rider", error);
    std::filesystem::copy_file(std::string(TORVU_CONTENT_DIR) + "/Rider/Rider.json",
                               scene.Content() + "/Rider/Rider.json", error);
    ASSERT_FALSE(error) << error.message();
    TempFolder::WriteFile(scene.Content() + "/Rider/Pose.json", R"({"rig": "Rider/Rider.json", "clips": {
        "ArmOut": {"length": 1, "loop": true, "bones": {"UpperArmL": [{"time": 0, "rotation": [-90, 0, 0]}],
                                                        "UpperArmR": [{"time": 0, "rotation": [0, 0, 0]}]}}}})");
    const char* const json = R"({
      "managers": {"RenderSettings": {"m_AmbientLight": [0, 0, 0, 1]}},
      "assets": {"Plain": {"class": "Material"}, "Body": {"mesh": {"rig": "Rider/Rider.json"}},
                 "ArmOut": {"clip": "Rider/Pose.json"}},
      "objects": [
        {"name": "Main Camera", "fields": {"m_Tag": 5}, "position": [0, 1, -4],
         "components": [{"class": "Camera", "fields": {"field of view": 40, "m_ClearFlags": 2,
                                                      "m_BackGroundColor": [0.2, 0.4, 0.6, 1]}}]},
        {"name": "Sun", "components": [{"class": "Light", "fields": {"m_Type": 1, "m_Color": [1, 1, 1, 1]}}]},
        {"name": "Figure", "rotation": [0, 90, 0], "skeleton": "Rider/Rider.json",
         "components": [{"class": "Animation", "fields": {"m_Animation": {"asset": "ArmOut"},
                                                          "m_Animations": [{"asset": "ArmOut"}]}}]},
        {"name": "Suit", "parent": "Figure",
         "components": [{"class": "SkinnedMeshRenderer", "fields": {"m_Mesh": {"asset": "Body"},
                                                                   "m_Bones": {"skeleton": "Figure"},
                                                                   "m_Materials": [{"asset": "Plain"}]}}]}
      ]})";
    const Frame frame = scene.Draw(json, 3);
    ASSERT_FALSE(frame.pixels.empty());
    // 1 unit at a depth of 4 under a 40 degree view is about 165 pixels; the
    // camera's height, 1, is the screen's middle row. The figure's left
    // (its +z) is the screen's right.
    struct Probe
    {
        int x, y;
        bool rider;
        const char* what;
    };
    const Probe probes[] = {
        {280, 164, true, "the lifted left arm, out at shoulder height"},
        {40, 164, false, "where a lifted right arm would be"},
        {122, 222, true, "the hanging right arm"},
        {160, 180, true, "the chest"},
        {160, 300, false, "between the legs"},
        {140, 330, true, "the right leg"},
        {160, 90, false, "above the head"},
        {2, 2, false, "a corner"},
    };
    for (const Probe& probe : probes)
    {
        const uint8_t* pixel = frame.At(probe.x, probe.y);
        // The lit suit is grey; the background is mostly blue.
        const bool rider = pixel[0] > 100 && std::abs(pixel[0] - pixel[2]) < 40;
        EXPECT_EQ(probe.rider, rider) << probe.what << " (" << probe.x << ", " << probe.y << ") is " << Hex(pixel)
                                      << "; dump " << scene.DumpPath();
    }
}

// The game's own menu scene on the animation shop's page: the hub's
// customise button, the customise page's moves button, the slots page's
// change button, by taps of the replay. The preview rider spins on its
// podium in its first animation's pose: whichever way it faces, it stands
// on the podium, its head high above it.
TEST(PlayerFrame, TheAnimationShopsRiderStandsOnItsPodium)
{
    TempFolder bundle("torvu-preview");
    ASSERT_FALSE(bundle.Path().empty());
    const ProcessResult built =
        RunProcess({TORVU_DATABUILDER_PATH, "--content", TORVU_CONTENT_DIR, bundle / "Data"}, kTimeoutSeconds);
    ASSERT_EQ(0, built.exitStatus) << Describe(built);
    // A tap at (x, y) of the landscape layout is at (320 - y, x) of the view.
    TempFolder::WriteFile(bundle / "shop.txt", "torvu-input-replay 1\n"
                                               "0.000 tilt 0 0 -1\n"
                                               "1.000 touch 1 began 110 140\n" // the hub's customise
                                               "1.100 touch 1 ended 110 140\n"
                                               "2.000 touch 2 began 50 140\n" // the moves
                                               "2.100 touch 2 ended 50 140\n"
                                               "3.000 touch 3 began 40 240\n" // the slots page's change
                                               "3.100 touch 3 ended 40 240\n");
    const std::vector<int> dumps = {300, 345, 390};
    const ProcessResult run = RunProcess(
        {TORVU_PLAYER_PATH, "--data", bundle.Path(), "--headless", "--fixed-clock", "--unpaced", "--replay",
         bundle / "shop.txt", "--frames", "400", "--dump-frames", "300,345,390", "--dump-dir", bundle / "dumps"},
        kTimeoutSeconds,
        {"DISPLAY=", "WAYLAND_DISPLAY=", "ASAN_OPTIONS=detect_leaks=0", "TORVU_PREFS_DIR=" + bundle / "prefs",
         "TORVU_SAVE_DIR=" + bundle.MakeFolder("saves")});
    ASSERT_EQ(0, run.exitStatus) << Describe(run);
    for (int dump : dumps)
    {
        SCOPED_TRACE("frame " + std::to_string(dump));
        char name[32];
        snprintf(name, sizeof(name), "dumps/frame-%06d.png", dump);
        const std::string path = bundle / name;
        Frame frame;
        ASSERT_TRUE(ReadPNGAsRGBA(path, frame.width, frame.height, frame.pixels)) << path;
        ASSERT_EQ(kSurfaceWidth, frame.width);
        ASSERT_EQ(kSurfaceHeight, frame.height);
        // Landscape pixels: (x, y) of the 480 x 320 layout, from its top left.
        const auto at = [&frame](int x, int y) { return frame.At(kSurfaceWidth - 1 - y, x); };
        // The suit is red (with white diamonds); the podium a dark grey-blue.
        const auto suit = [](const uint8_t* p) { return p[0] > 150 && p[1] < 90 && p[2] < 90; };
        const auto podium = [](const uint8_t* p)
        { return p[2] > p[0] + 25 && p[2] > p[1] + 15 && p[0] < 130 && p[1] < 150; };
        int left = 480, right = -1, top = 320, bottom = -1, count = 0;
        // Above the page's buttons, which start at y 250.
        for (int y = 0; y < 245; y++)
        {
            for (int x = 0; x < 480; x++)
            {
                if (!suit(at(x, y)))
                    continue;
                count++;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        ASSERT_GT(count, 400) << "no rider; dump " << path;
        // The podium's top edge: its highest pixels near the rider.
        int podiumTop = 320;
        for (int y = 0; y < 320; y++)
        {
            for (int x = std::max(left - 20, 0); x <= std::min(right + 20, 479) && podiumTop == 320; x++)
            {
                if (podium(at(x, y)))
                    podiumTop = y;
            }
        }
        // The board stands on the podium; the head is high above it (the
        // rider is about 1.7 units tall, some 115 pixels here, less in a
        // crouching pose).
        EXPECT_NEAR(podiumTop, bottom, 15) << "the rider's lowest pixels are not on the podium; dump " << path;
        EXPECT_GT(podiumTop - top, 80) << "the rider's highest pixels are not high above the podium; dump " << path;
    }
}

} // namespace player_frame_tests
