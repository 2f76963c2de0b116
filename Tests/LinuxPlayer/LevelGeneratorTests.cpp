// The level generator: the track's shape, its repeated stretch and kickers,
// the fixed objects, the scatters and the mistakes a level description can
// hold; and a level built through the data builder.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/SerializeFiles/SerializedFile.h"
#include "Tests/TestSupport/LogCapture.h"
#include "Tests/TestSupport/TempFolder.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/LevelGenerator.h"
#include "Tools/DataBuilder/SceneDescription.h"
#include "Tools/DataBuilder/SceneList.h"

namespace level_generator_tests
{
namespace
{
using Json = nlohmann::json;

// A level of the given settings in a scene of one camera.
bool ParseLevel(const std::string& level, SceneDescription& scene, std::string& error)
{
    // The level text is spliced in unparsed, so a case can hand over anything, even a bare list
    // such as [1], and the parser sees it as the value of "level". The name "Tiny.json" is what
    // the expected messages in the mistakes test begin with.
    return ParseSceneDescription(R"({"objects": [{"name": "Main Camera"}], "level": )" + level + "}", "Tiny",
                                 "Tiny.json", scene, error);
}

// The counts here are repeated as plain numbers in the object test, and the seed 7 and the tree
// scale of 2 are checked there too, so a change here has to be made in both places. No cells are
// given, so the build test gets the default grid.
const char* const kLevel = R"({"seed": 7, "material": {"builtin": "Default-Diffuse.mat"},
    "kickers": {"count": 3, "height": 1.2},
    "pickups": {"count": 10, "object": {"name": "Pickup"}},
    "gates": {"count": 4, "object": {"name": "Gate"}},
    "rocks": {"count": 6, "object": {"name": "Boulder"}},
    "trees": {"count": 30, "object": {"name": "Tree", "scale": [1, 2, 1]}}})";

// Returns the first object of that name, or null. The pointer leads into scene.objects, so it
// holds only while the scene lives and its list is unchanged. Crash triggers share one name, so
// this would find just the first of them.
const SceneObjectDescription* FindObject(const SceneDescription& scene, const std::string& name)
{
    for (const SceneObjectDescription& object : scene.objects)
        if (object.name == name)
            return &object;
    return nullptr;
}

// Compares bits, not values, which is stricter than == on floats: 0.0 and -0.0 count as different.
// T must have no padding, or equal elements could compare unequal.
template<class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    // The size check comes first so that memcmp never reads past the shorter vector, and the empty
    // check keeps a possibly null data() out of memcmp.
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}
} // namespace

TEST(LevelGenerator, TheSameSeedMakesTheSameBytesAndAnotherSeedAnotherTrack)
{
    TrackSettings settings;
    settings.seed = 42;
    TrackGeometry first, second, other;
    Track(settings).MakeGeometry(first);
    // A second Track is made from the same settings rather than asking the first one twice, so
    // anything that depended on state outside the settings would show as a difference.
    Track(settings).MakeGeometry(second);
    settings.seed = 43;
    Track(settings).MakeGeometry(other);
    EXPECT_TRUE(SameBytes(first.positions, second.positions));
    EXPECT_TRUE(SameBytes(first.normals, second.normals));
    EXPECT_TRUE(SameBytes(first.uvs, second.uvs));
    EXPECT_TRUE(SameBytes(first.triangles, second.triangles));
    // For another seed only the positions have to differ; nothing is asked of the other arrays.
    EXPECT_FALSE(SameBytes(first.positions, other.positions));

    // The whole level: every object at the same place, bit for bit.
    SceneDescription a, b;
    std::string error;
    ASSERT_TRUE(ParseLevel(kLevel, a, error)) << error;
    ASSERT_TRUE(ParseLevel(kLevel, b, error)) << error;
    // Stops the test here on a mismatch, since the loop below indexes b by the size of a.
    ASSERT_EQ(a.objects.size(), b.objects.size());
    for (size_t i = 0; i < a.objects.size(); i++)
    {
        EXPECT_EQ(a.objects[i].name, b.objects[i].name);
        EXPECT_EQ(0, std::memcmp(&a.objects[i].position, &b.objects[i].position, sizeof(Vector3f)));
        EXPECT_EQ(0, std::memcmp(&a.objects[i].rotation, &b.objects[i].rotation, sizeof(Quaternionf)));
    }
}

TEST(LevelGenerator, TheDefaultTrackHasTwelveThousandTrianglesOnSixteenBitIndices)
{
    TrackGeometry g;
    Track(TrackSettings()).MakeGeometry(g);
    // The default grid is 24 cells across and 250 along, and each cell is two triangles: 24 * 250
    // * 2 = 12000. Its vertices number 25 * 251 = 6275, well within sixteen bits.
    EXPECT_EQ(12000u, g.triangles.size() / 3);
    EXPECT_LE(g.positions.size(), 65535u);
    EXPECT_EQ(g.positions.size(), g.normals.size());
    EXPECT_EQ(g.positions.size(), g.uvs.size());
    std::uint16_t highest = 0;
    for (std::uint16_t index : g.triangles)
        highest = std::max(highest, index);
    // Equality checks two things at once: no index points past the vertices, and the last vertex
    // is in use.
    EXPECT_EQ(g.positions.size() - 1, highest);
    // Every triangle faces up: the board rides on its front.
    for (size_t t = 0; t < g.triangles.size(); t += 3)
    {
        const Vector3f& a = g.positions[g.triangles[t]];
        const Vector3f& b = g.positions[g.triangles[t + 1]];
        const Vector3f& c = g.positions[g.triangles[t + 2]];
        // The sign of y gives the winding. With a = (0,0,0), b = (0,0,1) and c = (1,0,0) the cross
        // product's y is 1 * 1 - 0 * 0 = 1, facing up; swapping b and c gives -1. ASSERT ends the
        // test at the first bad triangle instead of reporting thousands.
        ASSERT_GT(Cross(b - a, c - a).y, 0.0F) << "triangle " << t / 3;
    }
}

TEST(LevelGenerator, TheValleyFloorIsLowestAndItsWallsRiseOnBothSides)
{
    TrackSettings settings;
    settings.roughness = 0.4F;
    const Track track(settings);
    // x runs from the middle of the valley, so the two walls stand at minus and plus half the
    // width.
    const float halfValley = 0.5F * settings.width;
    for (float z = 0.0F; z <= settings.length; z += 3.7F)
    {
        // Across the valley the floor lies near the middle and both walls
        // stand well above it, so the board slides back to the floor.
        const float floor = track.SurfaceHeight(0.0F, z);
        const float left = track.SurfaceHeight(-halfValley, z);
        const float right = track.SurfaceHeight(halfValley, z);
        // Each wall must stand more than half the bank above the middle; the other half is leeway
        // for the uneven surface that the roughness adds.
        EXPECT_GT(left - floor, 0.5F * settings.bank) << "z " << z;
        EXPECT_GT(right - floor, 0.5F * settings.bank) << "z " << z;
        // Walks outwards in quarters of the half width and compares each point with the one a
        // quarter nearer the middle, on both sides. A step outwards may dip by less than 0.35, so
        // bumps pass but a real hollow in the wall does not.
        for (float x = 0.25F * halfValley; x <= halfValley; x += 0.25F * halfValley)
        {
            EXPECT_GT(track.SurfaceHeight(x, z), track.SurfaceHeight(x - 0.25F * halfValley, z) - 0.35F)
                << "x " << x << " z " << z;
            EXPECT_GT(track.SurfaceHeight(-x, z), track.SurfaceHeight(-x + 0.25F * halfValley, z) - 0.35F)
                << "x " << -x << " z " << z;
        }
    }
}

// Moving the board back by the loop offset goes unnoticed only if the two stretches match in shape
// and texture, so this compares them vertex by vertex.
TEST(LevelGenerator, TheLastStretchIsTheFirstMovedByTheLoopOffset)
{
    TrackSettings settings;
    settings.seed = 9;
    const Track track(settings);
    const TrackLayout& layout = track.Layout();
    TrackGeometry g;
    track.MakeGeometry(g);
    // A row of cells has one more vertex than it has cells.
    const int columns = settings.cellsAcross + 1;
    const float rowSpacing = settings.length / settings.cellsAlong;
    // Rounds rather than truncates, because the quotient of two floats may land just under the
    // whole number and a cast alone would then lose a row.
    const int periodRows = static_cast<int>(std::lround(layout.lastStretchStart / rowSpacing));
    // The offset has to be a whole number of rows, or the vertices paired below would not
    // correspond.
    ASSERT_NEAR(layout.loopOffset.z, periodRows * rowSpacing, 1e-3F);
    // The offset must run along the track's plane: going z forward, the plane falls by tan(slope)
    // * z. At a slope of 45 degrees an offset of 100 forward would go 100 down.
    EXPECT_NEAR(-std::tan(settings.slope * kDeg2Rad) * layout.loopOffset.z, layout.loopOffset.y, 1e-2F);
    int compared = 0;
    for (int row = periodRows; row <= settings.cellsAlong; row++)
    {
        for (int column = 0; column < columns; column++)
        {
            // Vertices are stored row by row, so with 25 columns the vertex at row 2, column 3 is
            // number 2 * 25 + 3 = 53. The early vertex is the same column, one period of rows
            // before.
            const size_t late = static_cast<size_t>(row) * columns + column;
            const size_t early = static_cast<size_t>(row - periodRows) * columns + column;
            const Vector3f moved = g.positions[early] + layout.loopOffset;
            ASSERT_NEAR(moved.x, g.positions[late].x, 1e-4F);
            ASSERT_NEAR(moved.y, g.positions[late].y, 2e-3F) << "row " << row;
            ASSERT_NEAR(moved.z, g.positions[late].z, 2e-3F);
            // The texture runs on by whole tiles.
            const float tiles = g.uvs[late].y - g.uvs[early].y;
            // A shift of 3.0005 tiles passes, as it is within 0.001 of 3, while 3.4 would make the
            // texture jump at the loop.
            ASSERT_NEAR(std::round(tiles), tiles, 1e-3F);
            ASSERT_EQ(g.uvs[early].x, g.uvs[late].x);
            compared++;
        }
    }
    // Guards against a loop that compared little or nothing: the repeated stretch must span at
    // least 20 rows of vertices.
    EXPECT_GE(compared, columns * 20);
    // The markers lie in the two stretches; the board, anywhere on the
    // track before the loop trigger, stays above the fall height.
    EXPECT_LT(layout.upperMarker.z, layout.firstStretchEnd);
    EXPECT_GT(layout.lowerMarker.z, layout.lastStretchStart);
    for (float z = 0.0F; z <= layout.lowerMarker.z; z += 1.0F)
        ASSERT_GT(track.SurfaceHeight(0.0F, z), layout.lowerMarker.y + 1.0F) << "z " << z;
    // The track runs downhill towards growing z, so the start lies uphill of the upper marker.
    EXPECT_LT(layout.start.z, layout.upperMarker.z);
}

TEST(LevelGenerator, AKickerGivesAboutASecondOfAir)
{
    TrackSettings settings;
    // Without roughness the centre line is just the sloping plane and the kickers, so the highest
    // point found below belongs to a kicker and not to a bump.
    settings.roughness = 0.0F;
    const Track track(settings);
    ASSERT_EQ(3u, track.Layout().kickers.size());
    // The lip is the row where the track stands highest above its plane.
    const float rowSpacing = settings.length / settings.cellsAlong;
    const float drop = std::tan(settings.slope * kDeg2Rad);
    // Adding back what the plane has dropped by z leaves only the height above the plane. At 45
    // degrees the bare plane at z = 10 lies at -10, and -10 + 10 gives 0.
    const auto above = [&](float z) { return track.SurfaceHeight(0.0F, z) + drop * z; };
    // The cast rounds down, so the search begins at the row on or just before the first kicker's
    // position.
    const int firstRow = static_cast<int>(track.Layout().kickers[0] / rowSpacing);
    float lip = firstRow * rowSpacing;
    // Looks over two kicker lengths from there. Only a strictly higher row replaces the lip, so of
    // rows equally high the first is kept.
    for (int row = firstRow; row * rowSpacing < track.Layout().kickers[0] + 2.0F * settings.kickerLength; row++)
        lip = above(row * rowSpacing) > above(lip) ? row * rowSpacing : lip;
    // A board at a riding speed leaves the lip along the ramp's last cell
    // and flies until it meets the landing again.
    const Vector3f direction = Normalize(
        Vector3f(0.0F, track.SurfaceHeight(0.0F, lip) - track.SurfaceHeight(0.0F, lip - rowSpacing), rowSpacing));
    // The flight time has to stay in bounds over a range of speeds, not at one chosen speed.
    for (float speed : {15.0F, 20.0F, 25.0F})
    {
        Vector3f position(0.0F, track.SurfaceHeight(0.0F, lip) + 0.01F, lip);
        Vector3f velocity = direction * speed;
        float air = 0.0F;
        const float step = 1.0F / 600.0F;
        // Steps the flight at 600 steps a second, changing the velocity before the position. The
        // body runs once before the height is tested, so the board has left the lip by the first
        // comparison. The limit of 5 seconds ends a flight that never lands, which then fails the
        // upper bound below.
        do
        {
            velocity.y -= 9.81F * step;
            position += velocity * step;
            air += step;
        } while (position.y > track.SurfaceHeight(0.0F, position.z) && air < 5.0F);
        EXPECT_GT(air, 0.6F) << "at " << speed << " m/s";
        EXPECT_LT(air, 1.8F) << "at " << speed << " m/s";
    }
}

TEST(LevelGenerator, TheLevelMakesItsObjectsAndTagsOnlyTheScenery)
{
    SceneDescription scene;
    std::string error;
    ASSERT_TRUE(ParseLevel(kLevel, scene, error)) << error;
    ASSERT_EQ(1u, scene.assets.size());
    EXPECT_EQ(kLevelTrackName, scene.assets[0].name);
    // The track asset is described by its generator and seed; the 7 is the seed given in kLevel
    // and has to arrive here unchanged.
    EXPECT_EQ("track", scene.assets[0].mesh["generator"]);
    EXPECT_EQ(7, scene.assets[0].mesh["seed"]);

    const SceneObjectDescription* surface = FindObject(scene, kLevelTrackName);
    ASSERT_NE(nullptr, surface);
    // The order of the components matters to the checks below: the materials are read from index 1
    // and the collider from index 2.
    ASSERT_EQ(3u, surface->components.size());
    EXPECT_EQ("MeshCollider", surface->components[2].className);
    // The collider names the same asset as the track, so the board rides on the shape that is made
    // for the track.
    EXPECT_EQ(kLevelTrackName, surface->components[2].fields["m_Mesh"]["asset"]);
    EXPECT_EQ("Default-Diffuse.mat", surface->components[1].fields["m_Materials"][0]["builtin"]);

    const SceneObjectDescription* upper = FindObject(scene, kLevelUpperMarkerName);
    const SceneObjectDescription* lower = FindObject(scene, kLevelLowerMarkerName);
    const SceneObjectDescription* loop = FindObject(scene, kLevelLoopTriggerName);
    const SceneObjectDescription* start = FindObject(scene, kLevelStartName);
    // All four are dereferenced below, so a missing one must end the test here.
    ASSERT_TRUE(upper && lower && loop && start);
    EXPECT_EQ(lower->position.z, loop->position.z);
    EXPECT_TRUE(loop->components[0].fields["m_IsTrigger"].get<bool>());
    // The track falls along its length, so a greater height means an earlier place: start, then
    // upper marker, then lower marker.
    EXPECT_GT(start->position.y, upper->position.y);
    EXPECT_GT(upper->position.y, lower->position.y);

    std::map<std::string, int> counts;
    int crashTriggers = 0;
    for (const SceneObjectDescription& object : scene.objects)
    {
        // Copies are called by their template's name, a space and a number, so "Tree 29" gives
        // "Tree". A name without a space is kept whole, because find returns npos and substr then
        // takes everything.
        const std::string kind = object.name.substr(0, object.name.find(' '));
        // Handled before the scatters because these triggers are not copies of a template and must
        // stay untagged, unlike the scenery.
        if (object.name == kLevelCrashTriggerName)
        {
            crashTriggers++;
            EXPECT_TRUE(object.tag.empty());
            ASSERT_EQ(1u, object.components.size());
            EXPECT_EQ("BoxCollider", object.components[0].className);
            EXPECT_TRUE(object.components[0].fields["m_IsTrigger"].get<bool>());
            continue;
        }
        if (kind != "Pickup" && kind != "Gate" && kind != "Boulder" && kind != "Tree")
        {
            EXPECT_TRUE(object.tag.empty()) << object.name;
            continue;
        }
        counts[kind]++;
        const bool scenery = kind == "Boulder" || kind == "Tree";
        // The templates in kLevel set no tag, so a tag on a rock or tree comes from the level, and
        // pickups and gates must come out with none.
        EXPECT_EQ(scenery ? kLevelSceneryTag : "", object.tag) << object.name;
        // Between the repeated stretches, and in the valley unless a tree.
        EXPECT_GT(object.position.z, upper->position.z) << object.name;
        // The copies stop at least 30 metres short of the lower marker.
        EXPECT_LT(object.position.z, lower->position.z - 30.0F) << object.name;
        if (kind != "Tree")
            EXPECT_LE(std::fabs(object.position.x), 12.0F) << object.name;
        else
            EXPECT_GT(std::fabs(object.position.x), 12.0F) << object.name;
    }
    // Asking the map for a kind that was not met gives 0, so a missing scatter fails with a plain
    // count.
    EXPECT_EQ(10, counts["Pickup"]);
    EXPECT_EQ(4, counts["Gate"]);
    EXPECT_EQ(6, counts["Boulder"]);
    // Numbering starts at zero, so the last of the 30 trees is "Tree 29", looked up below.
    EXPECT_EQ(30, counts["Tree"]);
    // As many as there are rocks in kLevel; the 30 trees add none.
    EXPECT_EQ(6, crashTriggers);
    // The template's own fields reach every copy.
    EXPECT_EQ(2.0F, FindObject(scene, "Tree 29")->scale.y);
}

TEST(LevelGenerator, EachMistakeInALevelNamesItsField)
{
    struct Case
    {
        const char* level;
        // The beginning of the expected message; the rest of the message may be left out.
        const char* error;
    };
    // Each case holds a single mistake, which is why the material is given wherever its absence is
    // not the point: otherwise two faults would compete for the one message. The 90601 vertices
    // come from 300 x 300 cells having 301 x 301 corners, and 4294967295 is the largest 32-bit
    // seed.
    const Case cases[] = {
        {R"([1])", "Tiny.json: level: expected an object of level settings, got a list"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "lenght": 400})",
         "Tiny.json: level, field \"lenght\": unknown key (the keys are seed, cells, kickers, length"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "slope": 60})",
         "Tiny.json: level, field \"slope\": 60 is outside 1.0 to 45.0"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "seed": -1})",
         "Tiny.json: level, field \"seed\": -1 is outside 0 to 4294967295"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "seed": 1.5})",
         "Tiny.json: level, field \"seed\": expected a whole number, got the number 1.5"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "cells": [300, 300]})",
         "Tiny.json: level, field \"cells\": 300 x 300 cells make 90601 vertices, more than the 65535"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "cells": [24]})",
         "Tiny.json: level, field \"cells\": expected a list of 2 whole numbers, got a list"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "repeat": 200})",
         "Tiny.json: level, field \"repeat\": the repeated stretch may be at most a third of the length"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "kickers": {"count": 20}})",
         "Tiny.json: level, field \"kickers.count\": 20 kickers of 45.0 metres each"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "kickers": {"hight": 2}})",
         "Tiny.json: level, field \"kickers.hight\": unknown key (the keys are count, height, length)"},
        {R"({"seed": 1})", "Tiny.json: level, field \"material\": a level names the track's material"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "start": 500})",
         "Tiny.json: level, field \"start\": 500 is outside 0.0 to "},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "trees": {"object": {"name": "Tree"}}})",
         "Tiny.json: level, field \"trees.count\": a scatter needs a count"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "trees": {"count": 3}})",
         "Tiny.json: level, field \"trees.object\": a scatter names the object it copies"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "trees": {"count": 3, "object": {"name": "T", "position": [0, 0, 0]}}})",
         "Tiny.json: level, field \"trees.object.position\": the level places the copies"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "pickups": {"count": 3, "object": {"name": "P", "tag": "Cull"}}})",
         "Tiny.json: level, field \"pickups.object.tag\": the far-clip culler switches objects tagged \"Cull\" off"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "trees": {"count": 3, "object": {"name": "T", "tag": "Player"}}})",
         "Tiny.json: level, field \"trees.object.tag\": scenery carries the tag \"Cull\""},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "pickups": {"count": 3, "trigger": [1, 1, 1], "object": {"name": "P"}}})",
         "Tiny.json: level, field \"pickups.trigger\": unknown key (the keys are count, object, height, across)"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "rocks": {"count": 3, "across": [0.8, 0.2], "object": {"name": "R"}}})",
         "Tiny.json: level, field \"rocks.across\": the first fraction is above the second"},
        {R"({"material": {"builtin": "Default-Diffuse.mat"}, "rocks": {"count": 3, "object": {"name": "R", "components": [{"clas": "X"}]}}})",
         "Tiny.json: object \"R\", field \"components[0].clas\": unknown key"},
    };
    for (const Case& c : cases)
    {
        // Adds the level's text to a failure, as all cases fail on the same lines.
        SCOPED_TRACE(c.level);
        SceneDescription scene;
        std::string error;
        EXPECT_FALSE(ParseLevel(c.level, scene, error));
        // A result of 0 means the message starts with the expected text. Text found further on
        // gives another position and no match gives npos, and both fail.
        EXPECT_EQ(0u, error.find(c.error)) << error;
    }

    // The level's names are its own.
    SceneDescription scene;
    std::string error;
    const std::string start = kLevelStartName;
    // The scene lists an object under the start's name before the level makes its own, and the
    // parser must refuse rather than leave two objects of one name.
    EXPECT_FALSE(ParseSceneDescription(R"({"objects": [{"name": ")" + start +
                                           R"("}], "level": {"material": {"builtin": "Default-Diffuse.mat"}}})",
                                       "Tiny", "Tiny.json", scene, error));
    EXPECT_EQ("Tiny.json: level: the scene already has an object \"" + start + "\"; the level makes it", error);
}

TEST(LevelGenerator, ALevelBuildsIntoTheSameFileTwiceWithItsTrackMeshAndCollider)
{
    TempFolder temp("torvu-level");
    ASSERT_FALSE(temp.Path().empty());
    temp.MakeFolder("Content/Scenes");
    // The scene list names "Tiny", the file written next, and declares the tag "Cull" that the
    // level puts on its scenery.
    TempFolder::WriteFile(temp / "Content/Scenes.json", R"({"scenes": ["Tiny"], "tags": ["Cull"]})");
    TempFolder::WriteFile(temp / "Content/Scenes/Tiny.json",
                          std::string(R"({"objects": [{"name": "Main Camera"}], "level": )") + kLevel + "}");
    std::string built[2];
    for (int build = 0; build < 2; build++)
    {
        DataBuilderOptions options;
        // Each build writes to its own folder, Data0 or Data1, from the same content, so the
        // second cannot pick up what the first wrote.
        options.outputFolder = temp / ("Data" + std::to_string(build));
        options.assemblyFolder = TORVU_ASSEMBLY_FOLDER;
        options.shaderFolder = TORVU_BUILTIN_SHADER_DIR;
        options.contentFolder = temp / "Content";
        // Captured anew for each build, so a failure prints only that build's log.
        LogCapture log;
        ASSERT_TRUE(BuildDataFolder(options)) << log.Dump();
        built[build] = TempFolder::ReadFile(options.outputFolder + "/mainData");
    }
    // Two empty results would compare equal, so the first must be shown to hold something.
    EXPECT_FALSE(built[0].empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both binary files on a difference.
    EXPECT_TRUE(built[0] == built[1]) << "two builds of one level differ";

    SerializedFile file;
    ASSERT_TRUE(file.Initialize(temp / "Data0/mainData", 4096, 4, true, 0)) << file.GetLastError();
    std::vector<int> fileIDs;
    file.GetAllFileIDs(fileIDs);
    int meshes = 0, colliders = 0;
    // Raised by 2 before each read, so every object gets its own ID, the first being 300002.
    int instanceID = 300000;
    for (int fileID : fileIDs)
    {
        // The IDs up to this count are left out, so only objects after them are read and counted.
        if (fileID <= ManagerContext::kGlobalManagerCount)
            continue;
        Object* object = file.ReadObject(fileID, instanceID += 2, kCreateObjectDefault);
        if (object == nullptr)
            continue;
        if (object->GetClassID() == ClassID(Mesh) && kLevelTrackName == std::string(object->GetName()))
        {
            Mesh* mesh = static_cast<Mesh*>(object);
            // The default grid of 24 by 250 cells again: 25 * 251 vertices, and 24 * 250 * 2
            // triangles of 3 indices make 36000. This shows that the mesh itself was built into
            // the file, not just its description.
            EXPECT_EQ(25 * 251, mesh->GetVertexCount());
            EXPECT_EQ(36000, mesh->GetTotalndexCount());
            meshes++;
        }
        // Counts mesh colliders of any object, so the later check for exactly one also shows that
        // nothing else in the level carries one.
        if (object->GetClassName() == "MeshCollider")
            colliders++;
        // The test owns what it reads. The name and counts are taken before this point, and
        // nothing keeps the pointer afterwards.
        delete object;
    }
    EXPECT_EQ(1, meshes);
    EXPECT_EQ(1, colliders);
}

TEST(LevelGenerator, TheNamesItMakesAreTheOnesTheGameLooksFor)
{
    // The game's scripts find the level's objects and tag by these texts.
    const std::string texts = TempFolder::ReadFile(TORVU_GAME_SCRIPTS_DIR "/GameTexts.cs");
    ASSERT_FALSE(texts.empty());
    // Pairs the name of a constant in the scripts with the value the generator uses. A new name
    // shared by both sides needs a row here to be covered.
    const std::pair<const char*, const char*> names[] = {
        {"NormalSurfaceName", kLevelTrackName},     {"StartObjectName", kLevelStartName},
        {"LoopTriggerName", kLevelLoopTriggerName}, {"UpperLoopMarker", kLevelUpperMarkerName},
        {"LowerLoopMarker", kLevelLowerMarkerName}, {"CrashTriggerName", kLevelCrashTriggerName},
        {"SceneryTag", kLevelSceneryTag},
    };
    for (const auto& name : names)
    {
        // The whole declaration is searched for as exact text, for example public const string
        // SceneryTag = "Cull"; so changing only the spacing in the script also fails the test.
        const std::string line = std::string("public const string ") + name.first + " = \"" + name.second + "\";";
        EXPECT_NE(std::string::npos, texts.find(line)) << line;
    }
}

} // namespace level_generator_tests
