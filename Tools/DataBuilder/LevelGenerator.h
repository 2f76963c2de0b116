#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

struct SceneDescription;

// A downhill level made from a few settings: the track, a slope running down
// along +z with a valley cross-section and kickers, whose last stretch
// repeats its first one lowered and moved along by the loop offset, so that
// the loop trigger can move the board back up without a visible jump; the
// start, loop trigger and loop markers; and seeded scatters of pickups,
// gates, rocks with crash triggers and trees. The same settings make the same
// level, byte for byte.
//
// A scene description holds it under "level":
//
//     "level": {
//       "seed": 7, "length": 480, "slope": 12, "material": {"asset": "Snow Material"},
//       "kickers": {"count": 3, "height": 1.2},
//       "pickups": {"count": 12, "height": 1.2, "object": {"name": "Pickup", "components": [...]}},
//       "trees": {"count": 80, "object": {"name": "Tree", "components": [...]}}
//     }

// The names the board and the pickups look for. The board starts at the
// start object, measures the loop offset and its fall height from the two
// markers, moves back by the offset at the loop trigger and crashes at a
// crash trigger; the track is the surface with the normal drag.
extern const char* const kLevelTrackName;
extern const char* const kLevelStartName;
extern const char* const kLevelLoopTriggerName;
extern const char* const kLevelUpperMarkerName;
extern const char* const kLevelLowerMarkerName;
extern const char* const kLevelCrashTriggerName;
// The tag the far-clip culler switches on and off; trees and rocks carry it.
extern const char* const kLevelSceneryTag;

// The track's shape.
struct TrackSettings
{
    std::uint32_t seed = 1;
    // Metres along z, from the top of the track to its end.
    float length = 480.0F;
    // The valley's width and the steep rim on each side of it.
    float width = 24.0F;
    float rim = 10.0F;
    // How far the valley's walls rise above its floor.
    float bank = 4.0F;
    // Degrees downhill.
    float slope = 12.0F;
    // Height of the seeded undulations.
    float roughness = 0.4F;
    // The stretch at the end that repeats the start, in metres.
    float repeat = 60.0F;
    // Cells across (the valley and both rims) and along; two triangles each.
    int cellsAcross = 24;
    int cellsAlong = 250;
    int kickerCount = 3;
    float kickerHeight = 1.2F;
    // The ramp up to the lip; the landing behind it is 2.5 times as long.
    float kickerLength = 10.0F;
};

struct TrackGeometry
{
    std::vector<Vector3f> positions;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uvs;
    std::vector<std::uint16_t> triangles;
};

// Where the level's fixed objects go, from the track's settings.
struct TrackLayout
{
    // The lower marker's position minus the upper one's: the last stretch is
    // the first one moved by this.
    Vector3f loopOffset;
    Vector3f upperMarker;
    Vector3f lowerMarker;
    Vector3f start;
    // Metres along z where the repeated stretches end and begin: the
    // scatters and kickers lie between them.
    float firstStretchEnd = 0.0F;
    float lastStretchStart = 0.0F;
    // The kickers' starts along z.
    std::vector<float> kickers;
};

// A track made from its settings: the vertex heights, the layout and the
// surface height anywhere on it.
class Track
{
public:
    explicit Track(const TrackSettings& settings);

    const TrackSettings& Settings() const { return m_Settings; }
    const TrackLayout& Layout() const { return m_Layout; }
    // The height of the triangulated surface at (x, z), the track's edges
    // extended outwards.
    float SurfaceHeight(float x, float z) const;
    // Half the width of the whole mesh, rims included.
    float HalfWidth() const { return 0.5F * m_Settings.width + m_Settings.rim; }
    void MakeGeometry(TrackGeometry& geometry) const;

private:
    float ShapeHeight(float x, float along) const;
    float VertexHeight(int column, int row) const { return m_Heights[static_cast<size_t>(row) * m_Columns + column]; }
    float ColumnX(int column) const;
    float RowZ(int row) const;

    TrackSettings m_Settings;
    TrackLayout m_Layout;
    int m_Columns = 0;
    int m_Rows = 0;
    // Rows of vertices in one period: row r + m_PeriodRows is row r lowered
    // and moved along by the loop offset.
    int m_PeriodRows = 0;
    float m_RowSpacing = 0.0F;
    std::vector<float> m_Heights;
    struct Wave
    {
        float amplitude;
        float cycles;
        float phase;
    };
    std::vector<Wave> m_Waves;
    std::vector<Wave> m_SideWaves;
};

// Reads the track's keys of `description` (other keys are left to the
// caller, who lists every key it knows in `known`); false with `field` (the
// key, prefixed by `prefix`) and `message` on the first mistake.
bool ReadTrackSettings(const nlohmann::json& description, const std::string& prefix, TrackSettings& settings,
                       std::string& field, std::string& message);

// The keys of a track mesh asset ({"generator": "track", ...}).
std::vector<std::string> TrackKeys();

// Expands the scene description's "level" into the track's mesh asset and
// the level's objects, appended to `scene`. False with `error` naming the
// file, the level and the field on the first mistake.
bool ExpandLevelDescription(const nlohmann::json& level, SceneDescription& scene, std::string& error);

// The part of the scene reference that describes a level's keys.
std::string LevelReferenceText();
