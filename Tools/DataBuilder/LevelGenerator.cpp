/*
 * Builds a downhill level from a few JSON settings. ReadTrackSettings checks the settings, and a
 * Track turns them and the seed into a grid of heights plus a layout of kickers, loop markers and
 * start. MakeGeometry makes mesh data from that grid, while ExpandLevelDescription adds the mesh
 * entry, the track's objects and the scatters to a scene, asking the same Track for the surface
 * under each one. The rows of the last stretch copy the first rows, lowered, and layout, texture
 * and loop trigger all rest on that. LevelReferenceText documents the keys, partly from the tables
 * the reading uses.
 */
#include "Tools/DataBuilder/LevelGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <utility>

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/DataBuilder/JsonFields.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/SceneDescription.h"

// Expand refuses a scene whose own objects already use one of these names, and LevelReferenceText
// lists them. The tag below is different: Scatter puts it on scenery and rejects it on gameplay
// objects.
const char* const kLevelTrackName = "Piste";
const char* const kLevelStartName = "StartPoint";
const char* const kLevelLoopTriggerName = "LoopTrigger";
const char* const kLevelUpperMarkerName = "Upper";
const char* const kLevelLowerMarkerName = "Lower";
const char* const kLevelCrashTriggerName = "Rock";
const char* const kLevelSceneryTag = "Cull";

namespace
{
using Json = nlohmann::json;

// With this many vertices the highest index is 65534, so the casts to 16 bits in MakeGeometry lose
// nothing.
const size_t kMaxTrackVertices = 65535;
// The landing behind a kicker's lip, as a multiple of the ramp's length.
const float kLandingScale = 2.5F;
// Room kept clear of kickers and scatters next to the repeated stretches.
const float kStretchMargin = 10.0F;
// How far below the track's floor the loop markers lie: the board respawns
// only once it has fallen this far below the end of the track.
const float kMarkerDepth = 6.0F;
// The loop trigger's box: across the whole track, tall, and thin along z.
const float kLoopTriggerHeight = 40.0F;
const float kLoopTriggerDepth = 2.0F;
// The start object stands this far above the track: the board drops onto it.
const float kStartHeight = 1.0F;
// The rim rises steeply away from the valley's walls: a board flying out of
// the valley meets it and falls back.
const float kRimRise = 0.8F;
// Texture repeats about every this many metres along the track.
const float kTextureTile = 8.0F;

// A fraction from 0 to 1 of the generator's next output: made here, not by a
// library distribution, so that a seed gives the same level on every system.
float Fraction(std::mt19937& random)
{
    // Dropping 8 of the 32 bits leaves 24, which a float holds exactly. Dividing by 2^24 then
    // gives 0 up to just below 1, never 1 itself, and the callers that take the floor of a scaled
    // fraction count on that.
    return static_cast<float>(random() >> 8) * (1.0F / 16777216.0F);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

// The kicker's height `s` metres after its start: a ramp rising ever more
// steeply to the lip, then a landing falling away from it.
float KickerHeight(float s, float height, float length)
{
    // Both pieces are parabolas that meet at the lip and reach 0 at their outer ends, so the
    // surface has no step. With height 1.2 and length 10, s = 5 gives 0.3 and s = 10 gives 1.2.
    // The landing is 25 long, so s = 22.5 gives 0.3 again and s = 35 gives 0.
    if (s <= 0.0F)
        return 0.0F;
    if (s <= length)
    {
        const float t = s / length;
        return height * t * t;
    }
    const float landing = length * kLandingScale;
    if (s >= length + landing)
        return 0.0F;
    const float t = 1.0F - (s - length) / landing;
    return height * t * t;
}

// One float setting of the track. The same row drives the reading, the list of known keys and the
// reference table, so a setting added here turns up in all three.
struct NumberKey
{
    const char* key;
    // A pointer to the member lets one loop read every setting and another print its default.
    float TrackSettings::*member;
    float low;
    float high;
    const char* meaning;
};

// The bounds protect later arithmetic: a width of at least 2 keeps ShapeHeight from dividing by
// zero. The 0.8 in the rim's text is typed by hand and has to follow kRimRise.
const NumberKey kTrackNumbers[] = {
    {"length", &TrackSettings::length, 50.0F, 5000.0F, "metres from the top of the track to its end, along +z"},
    {"width", &TrackSettings::width, 2.0F, 500.0F, "width of the valley the board rides in"},
    {"rim", &TrackSettings::rim, 0.0F, 500.0F,
     "width of the steep bank on each side of the valley, rising 0.8 m per metre"},
    {"bank", &TrackSettings::bank, 0.0F, 100.0F, "how far the valley's walls rise above its floor"},
    {"slope", &TrackSettings::slope, 1.0F, 45.0F, "degrees downhill"},
    {"roughness", &TrackSettings::roughness, 0.0F, 10.0F, "height of the seeded undulations"},
    {"repeat", &TrackSettings::repeat, 5.0F, 1000.0F,
     "metres at the end that repeat the start; the loop trigger lies in their middle"},
};

// Reads keys of one JSON object, remembering the first mistake.
class Reader : public JsonFieldReader
{
public:
    // Keeps references to the caller's two strings, so both must outlive the reader.
    Reader(const std::string& prefix, std::string& field, std::string& message)
        : JsonFieldReader(kFloatBounds)
        , m_Prefix(prefix)
        , m_Field(field)
        , m_Message(message)
    {
    }

    // Each call overwrites the last one. The first mistake is the one kept because callers stop at
    // the first false. With the prefix "rocks." a mistake at "count" is reported at "rocks.count".
    bool Fail(const std::string& field, const std::string& message) override
    {
        m_Field = m_Prefix + field;
        m_Message = message;
        return false;
    }

    // Reads a list of exactly `count` numbers, all within the same bounds. `out` needs room for
    // that many. When a later element is bad, the earlier ones have already been written, so `out`
    // is of use only after true.
    bool Numbers(const Json& value, const std::string& field, size_t count, float low, float high, float* out)
    {
        if (!value.is_array() || value.size() != count)
            return Fail(field,
                        "expected a list of " + std::to_string(count) + " numbers, got " + DescribeJsonType(value));
        for (size_t i = 0; i < count; i++)
        {
            if (!Number(value[i], field + "[" + std::to_string(i) + "]", low, high, out[i]))
                return false;
        }
        return true;
    }

private:
    std::string m_Prefix;
    std::string& m_Field;
    std::string& m_Message;
};

// What each scatter is and where it goes by default.
struct ScatterKind
{
    const char* key;
    // Scenery is tagged for the culler; gameplay objects must not be.
    bool scenery;
    // Turned about y by a seeded angle.
    bool turned;
    // Kept off the kickers, where a crash could not be avoided.
    bool clearOfKickers;
    // Default metres between the track's surface and the copy's position.
    float height;
    // Default range of the distance from the middle line, as fractions of half the valley's width,
    // smaller first. Above 1 is out on the rim.
    float across[2];
    const char* meaning;
};

// A row's position goes into the seed of its scatter, so reordering the rows or inserting one in
// the middle moves the objects of existing levels. New kinds belong at the end.
const ScatterKind kScatters[] = {
    {"pickups", false, false, false, 1.2F, {0.0F, 0.5F}, "pickups floating over the valley"},
    {"gates", false, false, false, 0.0F, {0.0F, 0.3F}, "gates standing in the valley"},
    {"rocks",
     true,
     true,
     true,
     0.0F,
     {0.15F, 0.8F},
     "rocks in the valley, scenery; each gets a crash trigger of its own"},
    {"trees", true, true, false, 0.0F, {1.15F, 1.8F}, "trees on the rims, scenery"},
};

// Size along x, y and z, used when a scatter of rocks gives no "trigger".
const float kDefaultCrashTrigger[3] = {1.6F, 2.0F, 1.6F};

// Everything a level may contain: the track's own keys, the two that only a level has, and one per
// scatter. Expand rejects any other key.
std::vector<std::string> LevelKeys()
{
    std::vector<std::string> keys = TrackKeys();
    keys.insert(keys.end(), {"material", "start"});
    for (const ScatterKind& kind : kScatters)
        keys.push_back(kind.key);
    return keys;
}

} // namespace

// The keys that describe the track alone. Expand copies exactly these from the level into the mesh
// entry, so a new track setting must be listed here to reach the mesh.
std::vector<std::string> TrackKeys()
{
    std::vector<std::string> keys = {"seed", "cells", "kickers"};
    for (const NumberKey& number : kTrackNumbers)
        keys.push_back(number.key);
    return keys;
}

// Starts from the defaults, reads what the description gives, then checks the values against each
// other. On false, `settings` may be half filled, and `field` and `message` tell the mistake.
// Unknown keys at the top level pass unnoticed here, since a level holds more than track keys; the
// caller checks them.
bool ReadTrackSettings(const Json& description, const std::string& prefix, TrackSettings& settings, std::string& field,
                       std::string& message)
{
    Reader reader(prefix, field, message);
    settings = TrackSettings();
    if (!description.is_object())
        return reader.Fail("", "expected an object of settings, got " + DescribeJsonType(description));
    // Read as 64 bits because the largest seed, 4294967295, does not fit a signed 32-bit integer.
    // The bounds make the cast back exact.
    std::int64_t seed = settings.seed;
    if (!reader.Optional(description, "seed", "seed", seed, 0, 0xFFFFFFFFLL))
        return false;
    settings.seed = static_cast<std::uint32_t>(seed);
    for (const NumberKey& number : kTrackNumbers)
    {
        if (!reader.Optional(description, number.key, number.key, settings.*number.member, number.low, number.high))
            return false;
    }
    if (description.contains("cells"))
    {
        const Json& cells = description["cells"];
        if (!cells.is_array() || cells.size() != 2)
            return reader.Fail("cells", "expected a list of 2 whole numbers, got " + DescribeJsonType(cells));
        std::int64_t across = 0, along = 0;
        if (!reader.Whole(cells[0], "cells[0]", 2, 1000, across) ||
            !reader.Whole(cells[1], "cells[1]", 8, 10000, along))
            return false;
        settings.cellsAcross = static_cast<int>(across);
        settings.cellsAlong = static_cast<int>(along);
    }
    // A grid has one more line of vertices than cells each way. 254 x 256 cells make 255 * 257 =
    // 65535 vertices, just allowed; 255 x 255 make 65536 and are refused.
    const size_t vertices = static_cast<size_t>(settings.cellsAcross + 1) * (settings.cellsAlong + 1);
    if (vertices > kMaxTrackVertices)
        return reader.Fail("cells", std::to_string(settings.cellsAcross) + " x " + std::to_string(settings.cellsAlong) +
                                        " cells make " + std::to_string(vertices) + " vertices, more than the " +
                                        std::to_string(kMaxTrackVertices) + " a mesh with 16-bit indices can hold");
    // These checks come after all the reading because they combine several settings, and they
    // cover defaults too: a new length alone can make an unchanged repeat invalid. For example,
    // 480 metres in 80 rows gives 6 metres a row, so the repeat must be at least 12.
    const float rowSpacing = settings.length / static_cast<float>(settings.cellsAlong);
    if (settings.repeat < 2.0F * rowSpacing)
        return reader.Fail("repeat", "the repeated stretch must span at least 2 rows of cells (" +
                                         Json(2.0F * rowSpacing).dump() + " metres)");
    // Keeps the first and last stretches apart, with at least as much track between them as either
    // one takes.
    if (settings.repeat * 3.0F > settings.length)
        return reader.Fail("repeat", "the repeated stretch may be at most a third of the length (" +
                                         Json(settings.length / 3.0F).dump() + " metres)");
    if (description.contains("kickers"))
    {
        const Json& kickers = description["kickers"];
        if (!kickers.is_object())
            return reader.Fail("kickers", "expected an object with \"count\", \"height\" and \"length\", got " +
                                              DescribeJsonType(kickers));
        if (!reader.KnownKeys(kickers, "kickers.", {"count", "height", "length"}))
            return false;
        // Goes through a 64-bit value because the reader handles whole numbers only in that type;
        // the bound of 100 makes the cast safe.
        std::int64_t count = settings.kickerCount;
        if (!reader.Optional(kickers, "count", "kickers.count", count, 0, 100))
            return false;
        settings.kickerCount = static_cast<int>(count);
        if (!reader.Optional(kickers, "height", "kickers.height", settings.kickerHeight, 0.0F, 50.0F) ||
            !reader.Optional(kickers, "length", "kickers.length", settings.kickerLength, 1.0F, 500.0F))
            return false;
    }
    // Kickers go between the repeated stretches, each with its landing and
    // a gap as long as its ramp.
    const float room = settings.length - 2.0F * settings.repeat - 2.0F * kStretchMargin;
    // Ramp 1, landing 2.5 and gap 1 make 4.5 ramp lengths. With length 480, repeat 60 and ramps of
    // 10, the room is 480 - 120 - 20 = 340 and each kicker needs 45, so 7 fit and 8 do not. The
    // room can turn negative on a short track; the check then fails for any count, and the message
    // shows 0.
    const float each = settings.kickerLength * (2.0F + kLandingScale);
    if (static_cast<float>(settings.kickerCount) * each > room)
        return reader.Fail("kickers.count", std::to_string(settings.kickerCount) + " kickers of " + Json(each).dump() +
                                                " metres each (ramp, landing and gap) do not fit in the " +
                                                Json(std::max(room, 0.0F)).dump() +
                                                " metres between the repeated stretches");
    return true;
}

// ---------------------------------------------------------------------------
// The track

Track::Track(const TrackSettings& settings)
    : m_Settings(settings)
{
    // The order of the steps below matters. ShapeHeight reads the waves, the kickers and the
    // period, so these come before the heights; SurfaceHeight reads the heights, so markers and
    // start come last. The draws from `random` have a fixed order as well: one more or one fewer
    // changes every later value for the same seed.
    m_Columns = settings.cellsAcross + 1;
    m_Rows = settings.cellsAlong + 1;
    m_RowSpacing = settings.length / static_cast<float>(settings.cellsAlong);
    // The repeat is rounded to whole rows so that repeated rows can copy earlier ones exactly.
    // With rows of 6 metres, a repeat of 50 becomes 8 rows, or 48 metres. Of 80 rows of cells the
    // period then takes 72, or 432 metres.
    const int repeatRows = std::max(2, static_cast<int>(std::lround(settings.repeat / m_RowSpacing)));
    m_PeriodRows = settings.cellsAlong - repeatRows;
    const float period = static_cast<float>(m_PeriodRows) * m_RowSpacing;

    std::mt19937 random(settings.seed);
    // Undulations along the track, and a side-to-side tilt that comes and
    // goes: whole cycles per period, so that the repeated stretch matches.
    for (int i = 0; i < 3; i++)
    {
        // Between 0.3 and 1 times the roughness, then divided by 1, 2 and 3, so later waves tend
        // to be lower.
        const float amplitude = settings.roughness * (0.3F + 0.7F * Fraction(random)) / static_cast<float>(i + 1);
        // A whole number from 2 to 11, as the fraction stays below 1. The side waves further down
        // get 1 to 6.
        const float cycles = std::floor(2.0F + 10.0F * Fraction(random));
        m_Waves.push_back({amplitude, cycles, 2.0F * kPI * Fraction(random)});
    }
    for (int i = 0; i < 2; i++)
    {
        const float amplitude = settings.roughness * (0.3F + 0.7F * Fraction(random));
        const float cycles = std::floor(1.0F + 6.0F * Fraction(random));
        m_SideWaves.push_back({amplitude, cycles, 2.0F * kPI * Fraction(random)});
    }

    m_Layout.firstStretchEnd = static_cast<float>(repeatRows) * m_RowSpacing;
    m_Layout.lastStretchStart = period;
    // Kickers spread evenly between the stretches, each shifted a little.
    const float each = settings.kickerLength * (1.0F + kLandingScale);
    // The same margin as in ReadTrackSettings, but measured from the rounded stretches. Continuing
    // the example, the band starts at 48 + 10 = 58 and is 432 - 10 - 58 = 364 metres long.
    const float bandStart = m_Layout.firstStretchEnd + kStretchMargin;
    const float bandLength = period - kStretchMargin - bandStart;
    for (int i = 0; i < settings.kickerCount; i++)
    {
        // Each kicker has a slot of its own and may slide only within the slack. Three kickers
        // with ramps of 10 get slots of about 121.3 metres and need 35 each, so the first starts
        // between 58 and 144.3 and its landing ends inside its slot. The loop does not run for
        // zero kickers, so the division is never by 0.
        const float slot = bandLength / static_cast<float>(settings.kickerCount);
        // Rounding the repeat to rows can leave a slot shorter than ReadTrackSettings reckoned
        // with; the slack then stays at 0 instead of pulling a kicker backwards.
        const float slack = std::max(0.0F, slot - each);
        m_Layout.kickers.push_back(bandStart + slot * static_cast<float>(i) + slack * Fraction(random));
    }

    // Row after row from the top of the track, the order in which MakeGeometry numbers its
    // vertices.
    m_Heights.resize(static_cast<size_t>(m_Columns) * m_Rows);
    // Metres of fall per metre along z: a slope of 12 degrees gives about 0.213.
    const float drop = std::tan(settings.slope * kDeg2Rad);
    for (int row = 0; row < m_Rows; row++)
    {
        // A row of the repeated stretch is the row one period before it,
        // lowered by the same amount.
        const int shapeRow = row >= m_PeriodRows ? row - m_PeriodRows : row;
        const float along = static_cast<float>(shapeRow) * m_RowSpacing;
        // Zero within the period, and one whole period's fall after it. With 72 rows of 6 metres
        // at 12 degrees, row 75 takes the shape of row 3, about 91.8 metres lower. Since both use
        // the same shape value, moving the board by the loop offset puts it on matching ground.
        const float lowered = -drop * static_cast<float>(row - shapeRow) * m_RowSpacing;
        for (int column = 0; column < m_Columns; column++)
        {
            const float shape = ShapeHeight(ColumnX(column), along) - drop * along;
            m_Heights[static_cast<size_t>(row) * m_Columns + column] = shape + lowered;
        }
    }

    // The middle of the first stretch; the lower marker lies exactly one period further on. With 8
    // repeated rows these are rows 4 and 76, at z = 24 and z = 456. Both lie on whole rows, so the
    // loop offset is just the period along z and its fall along y.
    const int upperRow = repeatRows / 2;
    const float centre = SurfaceHeight(0.0F, RowZ(upperRow));
    m_Layout.upperMarker = Vector3f(0.0F, centre - kMarkerDepth, RowZ(upperRow));
    m_Layout.lowerMarker = Vector3f(0.0F, SurfaceHeight(0.0F, RowZ(upperRow + m_PeriodRows)) - kMarkerDepth,
                                    RowZ(upperRow + m_PeriodRows));
    m_Layout.loopOffset = m_Layout.lowerMarker - m_Layout.upperMarker;
    // 8 metres in, or halfway to the upper marker if that is nearer, so the start comes before the
    // marker. The height follows in a second step because it depends on z.
    m_Layout.start = Vector3f(0.0F, 0.0F, std::min(8.0F, 0.5F * m_Layout.upperMarker.z));
    m_Layout.start.y = SurfaceHeight(0.0F, m_Layout.start.z) + kStartHeight;
}

float Track::ColumnX(int column) const
{
    // The outer columns land on the track's two edges. ReadTrackSettings asks for at least 2 cells
    // across, so the divisor is at least 2.
    return -HalfWidth() + 2.0F * HalfWidth() * static_cast<float>(column) / static_cast<float>(m_Columns - 1);
}

float Track::RowZ(int row) const
{
    return static_cast<float>(row) * m_RowSpacing;
}

// The height above the plane of the slope at `x` across and `along` metres
// into the period.
float Track::ShapeHeight(float x, float along) const
{
    // A parabola across the valley, then a straight rise on the rim; both give `bank` at the
    // valley's edge, so they join without a step. With width 40 and bank 4, x = 10 gives 1 and x =
    // 25 gives 4 + 5 * 0.8 = 8.
    const float halfValley = 0.5F * m_Settings.width;
    const float side = std::fabs(x);
    float height;
    if (side <= halfValley)
        height = m_Settings.bank * (side / halfValley) * (side / halfValley);
    else
        height = m_Settings.bank + (side - halfValley) * kRimRise;

    const float period = static_cast<float>(m_PeriodRows) * m_RowSpacing;
    // One full circle per period. Since every wave has a whole number of cycles, it is back at its
    // starting value at the period's end, where the rows begin to repeat; a fraction of a cycle
    // would leave a step across the track there.
    const float turn = 2.0F * kPI * along / period;
    for (const Wave& wave : m_Waves)
        height += wave.amplitude * std::sin(wave.cycles * turn + wave.phase);
    // Zero on the middle line and opposite on the two sides, which tilts the track instead of
    // raising it.
    for (const Wave& wave : m_SideWaves)
        height += wave.amplitude * (x / HalfWidth()) * std::sin(wave.cycles * turn + wave.phase);
    // Does not depend on x, so a kicker runs across the full width, rims included.
    for (float start : m_Layout.kickers)
        height += KickerHeight(along - start, m_Settings.kickerHeight, m_Settings.kickerLength);
    return height;
}

// Gives the height of the triangles, not of the smooth shape behind them, so objects placed with
// it touch the mesh itself. The constructor must have filled the heights first.
float Track::SurfaceHeight(float x, float z) const
{
    const float u = (x + HalfWidth()) / (2.0F * HalfWidth()) * static_cast<float>(m_Columns - 1);
    const float v = z / m_RowSpacing;
    // Only the cell is clamped, not the fraction within it. A point on the far edge falls in the
    // last cell with a fraction of 1, and a point outside continues the plane of the nearest edge
    // cell.
    const int column = std::min(std::max(static_cast<int>(std::floor(u)), 0), m_Columns - 2);
    const int row = std::min(std::max(static_cast<int>(std::floor(v)), 0), m_Rows - 2);
    const float fx = u - static_cast<float>(column);
    const float fz = v - static_cast<float>(row);
    // The cell's two triangles meet along its diagonal from (column, row)
    // to (column + 1, row + 1), as the mesh is wound.
    const float a = VertexHeight(column, row);
    const float b = VertexHeight(column + 1, row);
    const float c = VertexHeight(column + 1, row + 1);
    const float d = VertexHeight(column, row + 1);
    // Picks the triangle on the point's side of the diagonal. For fz == fx both formulas come to a
    // + fx * (c - a), so the height does not jump between the two.
    if (fz >= fx)
        return a + fz * (d - a) + fx * (c - d);
    return a + fx * (b - a) + fz * (c - b);
}

// Replaces whatever `g` held. Vertices are added row by row, which is what the index arithmetic of
// the triangles relies on.
void Track::MakeGeometry(TrackGeometry& g) const
{
    g = TrackGeometry();
    const float period = static_cast<float>(m_PeriodRows) * m_RowSpacing;
    // Whole texture tiles per period, so that the repeated stretch matches.
    const float tilesAlong = std::max(1.0F, std::round(period / kTextureTile));
    // Rounded to whole tiles and at least one, so a tile is stretched or squeezed a little. For
    // example, a track 60 metres wide gets 8 tiles of 7.5 metres.
    const float tilesAcross = std::max(1.0F, std::round(2.0F * HalfWidth() / kTextureTile));
    const float dx = 2.0F * HalfWidth() / static_cast<float>(m_Columns - 1);
    for (int row = 0; row < m_Rows; row++)
    {
        const int shapeRow = row >= m_PeriodRows ? row - m_PeriodRows : row;
        for (int column = 0; column < m_Columns; column++)
        {
            g.positions.push_back(Vector3f(ColumnX(column), VertexHeight(column, row), RowZ(row)));
            // Normals from the neighbouring heights, one-sided at the edges.
            const int left = std::max(column - 1, 0), right = std::min(column + 1, m_Columns - 1);
            const int back = std::max(row - 1, 0), front = std::min(row + 1, m_Rows - 1);
            // Dividing by the real distance between the samples, two columns inside the grid and
            // one at an edge, keeps the slope right in both cases.
            const float slopeX = (VertexHeight(right, row) - VertexHeight(left, row)) / (dx * (right - left));
            const float slopeZ =
                (VertexHeight(column, front) - VertexHeight(column, back)) / (m_RowSpacing * (front - back));
            // For a surface given as heights, the normal is the negated slopes with 1 upwards,
            // brought to unit length.
            g.normals.push_back(Normalize(Vector3f(-slopeX, 1.0F, -slopeZ)));
            const float u = static_cast<float>(column) / static_cast<float>(m_Columns - 1) * tilesAcross;
            // Repeated rows get the coordinate of their original plus a whole number of tiles.
            // With a period of 432 metres and 54 tiles, row 3 has 2.25 and row 75 has 56.25, the
            // same place in a repeating texture, while the coordinate keeps growing over the seam.
            const float v = static_cast<float>(shapeRow) * m_RowSpacing / period * tilesAlong +
                            (row >= m_PeriodRows ? tilesAlong : 0.0F);
            g.uvs.push_back(Vector2f(u, v));
        }
    }
    for (int z = 0; z + 1 < m_Rows; z++)
    {
        for (int x = 0; x + 1 < m_Columns; x++)
        {
            const std::uint16_t a = static_cast<std::uint16_t>(z * m_Columns + x);
            const std::uint16_t b = static_cast<std::uint16_t>(a + 1);
            const std::uint16_t c = static_cast<std::uint16_t>(a + m_Columns + 1);
            const std::uint16_t d = static_cast<std::uint16_t>(a + m_Columns);
            // Both triangles share the edge from a to c, the diagonal SurfaceHeight assumes;
            // splitting the cell the other way would put objects above or below the mesh. The
            // cross product of (d - a) and (c - a) points up.
            g.triangles.insert(g.triangles.end(), {a, d, c, a, c, b});
        }
    }
}

// ---------------------------------------------------------------------------
// The level

namespace
{
// Carries one level's settings and error text through the expansion. Expand fills the settings
// before Scatter uses them.
class LevelExpander
{
public:
    LevelExpander(const std::string& file, std::string& error)
        : m_File(file)
        , m_Error(error)
    {
    }

    // Turns a field and a message into the final error text, with the file and "level" in front.
    // Readers only store the two parts, so each failure of a reader has to be handed on through
    // here.
    bool Fail(const std::string& field, const std::string& message)
    {
        m_Error = DescriptionError(m_File, "level", field, message);
        return false;
    }

    // Settings, start and name clashes are checked before anything is added. A scatter that fails
    // comes later, when the mesh, the track's objects and earlier scatters are already in the
    // scene, so the scene is not to be used after false.
    bool Expand(const Json& level, SceneDescription& scene)
    {
        std::string field, message;
        Reader reader("", field, message);
        if (!level.is_object())
            return Fail("", "expected an object of level settings, got " + DescribeJsonType(level));
        // The keys are checked first, so a misspelt setting is reported instead of silently
        // leaving the default in place.
        if (!reader.KnownKeys(level, "", LevelKeys()) || !ReadTrackSettings(level, "", m_Settings, field, message))
            return Fail(field, message);
        if (!level.contains("material"))
            return Fail("material", "a level names the track's material, as {\"asset\": NAME} or {\"builtin\": NAME}");
        const Track track(m_Settings);
        const TrackLayout& layout = track.Layout();
        Vector3f start = layout.start;
        if (level.contains("start"))
        {
            float along = 0.0F;
            // The reader's message gives only the bounds; the addition explains where the upper
            // one comes from, as it changes with the length, cells and repeat.
            if (!reader.Number(level["start"], "start", 0.0F, layout.upperMarker.z, along))
                return Fail(field, message + " (the start lies before the upper loop marker)");
            start = Vector3f(0.0F, track.SurfaceHeight(0.0F, along) + kStartHeight, along);
        }

        // The track's mesh: the track keys under the "track" generator.
        const std::string meshName = std::string(kLevelTrackName);
        // Clashes are looked for before the level adds its own entries, which would otherwise be
        // found as clashes themselves.
        for (const SceneAssetDescription& asset : scene.assets)
        {
            if (asset.name == meshName)
                return Fail("", "the scene already has an asset \"" + meshName + "\"; the level makes it");
        }
        for (const SceneObjectDescription& object : scene.objects)
        {
            for (const char* name : {kLevelTrackName, kLevelStartName, kLevelLoopTriggerName, kLevelUpperMarkerName,
                                     kLevelLowerMarkerName, kLevelCrashTriggerName})
            {
                if (object.name == name)
                    return Fail("", "the scene already has an object \"" + object.name + "\"; the level makes it");
            }
        }
        SceneAssetDescription mesh;
        mesh.name = meshName;
        mesh.kind = SceneAssetDescription::kMesh;
        mesh.mesh = Json::object({{"generator", "track"}});
        // Copies only what the level gives and fills in no defaults. Whatever builds the mesh from
        // this entry must apply the same defaults as ReadTrackSettings, or the surface will not
        // match the heights used for the objects here.
        for (const std::string& key : TrackKeys())
        {
            if (level.contains(key))
                mesh.mesh[key] = level[key];
        }
        scene.assets.push_back(mesh);

        const Json meshReference = Json::object({{"asset", meshName}});
        SceneObjectDescription surface;
        surface.name = kLevelTrackName;
        surface.components.push_back({"MeshFilter", "", Json::object({{"m_Mesh", meshReference}})});
        surface.components.push_back(
            {"MeshRenderer", "", Json::object({{"m_Materials", Json::array({level["material"]})}})});
        surface.components.push_back({"MeshCollider", "", Json::object({{"m_Mesh", meshReference}})});
        Add(scene, surface);

        // One description serves for three objects: only name and position change between the
        // calls, and none of them gets a component.
        SceneObjectDescription point;
        point.name = kLevelStartName;
        point.position = start;
        Add(scene, point);
        point.name = kLevelUpperMarkerName;
        point.position = layout.upperMarker;
        Add(scene, point);
        point.name = kLevelLowerMarkerName;
        point.position = layout.lowerMarker;
        Add(scene, point);

        SceneObjectDescription loop;
        loop.name = kLevelLoopTriggerName;
        const float loopZ = layout.lowerMarker.z;
        // On the surface at the lower marker's z, not at the marker itself, which lies
        // kMarkerDepth below.
        loop.position = Vector3f(0.0F, track.SurfaceHeight(0.0F, loopZ), loopZ);
        loop.components.push_back({"BoxCollider", "",
                                   Json::object({{"m_IsTrigger", true},
                                                 {"m_Size", Json::array({2.0F * track.HalfWidth(), kLoopTriggerHeight,
                                                                         kLoopTriggerDepth})}})});
        Add(scene, loop);

        for (size_t kind = 0; kind < sizeof(kScatters) / sizeof(kScatters[0]); kind++)
        {
            // The table's order decides the order of the objects in the scene, whatever the order
            // of keys in the file. The index also selects each scatter's random sequence.
            if (level.contains(kScatters[kind].key) &&
                !Scatter(level[kScatters[kind].key], kScatters[kind], static_cast<std::uint32_t>(kind), track, scene))
                return false;
        }
        // Scatter makes its own check before adding copies; this one also covers a level without
        // scatters, whose scene may be nearly full already.
        if (scene.objects.size() > kMaxSceneObjects)
            return Fail("", "the scene has more than " + std::to_string(kMaxSceneObjects) + " objects");
        return true;
    }

private:
    void Add(SceneDescription& scene, const SceneObjectDescription& object) { scene.objects.push_back(object); }

    // Checks one scatter completely, then adds its copies. Even with a count of 0 the object must
    // be present and valid.
    bool Scatter(const Json& value, const ScatterKind& kind, std::uint32_t index, const Track& track,
                 SceneDescription& scene)
    {
        const std::string prefix = std::string(kind.key) + ".";
        std::string field, message;
        // This reader puts the prefix in front of the field itself, so its mistakes are passed on
        // with plain `field`; the direct calls to Fail below have to add the prefix by hand.
        Reader reader(prefix, field, message);
        if (!value.is_object())
            return Fail(kind.key, "expected an object with \"count\" and \"object\", got " + DescribeJsonType(value));
        std::vector<std::string> keys = {"count", "object", "height", "across"};
        if (kind.clearOfKickers)
            keys.push_back("trigger");
        if (!reader.KnownKeys(value, "", keys))
            return Fail(field, message);
        std::int64_t count = 0;
        if (!reader.Required(value, "count", "count", "a scatter needs a count", count, 0, 10000))
            return Fail(field, message);
        if (!value.contains("object"))
            return Fail(prefix + "object", "a scatter names the object it copies");
        const Json& objectValue = value["object"];
        if (!objectValue.is_object())
            return Fail(prefix + "object", "expected an object, got " + DescribeJsonType(objectValue));
        for (const char* placed : {"position", "grid", "parent"})
        {
            if (objectValue.contains(placed))
                return Fail(prefix + "object." + placed,
                            "the level places the copies; leave \"" + std::string(placed) + "\" out");
        }
        SceneObjectDescription object;
        std::string error;
        if (!ParseSceneObjectEntry(objectValue, m_File, object, error))
        {
            // The parser's text is taken over as it is, without the "level" wording that Fail
            // would add.
            m_Error = error;
            return false;
        }
        if (kind.scenery)
        {
            if (!object.tag.empty() && object.tag != kLevelSceneryTag)
                return Fail(prefix + "object.tag",
                            "scenery carries the tag \"" + std::string(kLevelSceneryTag) + "\"; leave the tag out");
            object.tag = kLevelSceneryTag;
        }
        else if (object.tag == kLevelSceneryTag)
            return Fail(prefix + "object.tag", "the far-clip culler switches objects tagged \"" +
                                                   std::string(kLevelSceneryTag) +
                                                   "\" off; a gameplay object must not carry it");
        // Copies of the table's defaults, which the optional keys below may replace for this
        // scatter alone.
        float height = kind.height;
        float across[2] = {kind.across[0], kind.across[1]};
        float trigger[3] = {kDefaultCrashTrigger[0], kDefaultCrashTrigger[1], kDefaultCrashTrigger[2]};
        if (!reader.Optional(value, "height", "height", height, -100.0F, 100.0F))
            return Fail(field, message);
        if (value.contains("across"))
        {
            if (!reader.Numbers(value["across"], "across", 2, 0.0F, 100.0F, across))
                return Fail(field, message);
            if (across[0] > across[1])
                return Fail(prefix + "across", "the first fraction is above the second");
        }
        if (value.contains("trigger") && !reader.Numbers(value["trigger"], "trigger", 3, 0.01F, 100.0F, trigger))
            return Fail(field, message);
        // A rock counts twice because its crash trigger is an object too: 6 rocks add 12 objects.
        // Checking before the loop avoids building copies that would only be refused.
        if (scene.objects.size() + static_cast<size_t>(count) * (kind.clearOfKickers ? 2 : 1) > kMaxSceneObjects)
            return Fail(prefix + "count",
                        "the scene would have more than " + std::to_string(kMaxSceneObjects) + " objects");

        // Each scatter draws from its own sequence: adding trees leaves the
        // pickups where they were.
        std::mt19937 random(m_Settings.seed ^ (0x9E3779B9u * (index + 1)));
        const TrackLayout& layout = track.Layout();
        const float bandStart = layout.firstStretchEnd + kStretchMargin;
        const float bandEnd = layout.lastStretchStart - kStretchMargin;
        const float halfValley = 0.5F * m_Settings.width;
        // The maximum avoids a division by zero for an empty scatter. With a band from 58 to 422
        // and 12 copies, a slot is about 30.3 metres, and the first copy falls between 20% and 80%
        // of it, at about 64.1 to 82.3.
        const float slot = (bandEnd - bandStart) / static_cast<float>(std::max<std::int64_t>(count, 1));
        for (std::int64_t i = 0; i < count; i++)
        {
            // One copy per slot along the track, somewhere in its middle.
            float z = bandStart + slot * (static_cast<float>(i) + 0.2F + 0.6F * Fraction(random));
            const float side = Fraction(random) < 0.5F ? -1.0F : 1.0F;
            // With a valley 40 metres wide, the rocks' 0.15 to 0.8 gives 3 to 16 metres from the
            // middle. The cap keeps a large fraction, or a narrow rim, from placing a copy beyond
            // the mesh.
            float x = side * std::min(Lerp(across[0], across[1], Fraction(random)) * halfValley, track.HalfWidth());
            // Drawn even for kinds that are not turned, so each copy uses four numbers of the
            // sequence.
            const float turn = 360.0F * Fraction(random);
            if (kind.clearOfKickers)
            {
                // Moves a rock standing on a kicker, or up to 4 metres before it, to 2 metres
                // behind its landing. With a kicker at 100 and a ramp of 10 the landing ends at
                // 135, so a rock at 97 goes to 137. Kickers are stored in ascending order, so a
                // rock pushed into the next one is caught by the next pass.
                for (float kicker : layout.kickers)
                {
                    const float end = kicker + m_Settings.kickerLength * (1.0F + kLandingScale);
                    if (z > kicker - 4.0F && z < end)
                        z = end + 2.0F;
                }
            }
            SceneObjectDescription copy = object;
            copy.name = object.name + " " + std::to_string(i);
            // The height is taken only now because the loop above may have changed z.
            copy.position = Vector3f(x, track.SurfaceHeight(x, z) + height, z);
            if (kind.turned)
                copy.rotation =
                    NormalizeSafe(EulerToQuaternion(Vector3f(0.0F, turn, 0.0F) * kDeg2Rad) * object.rotation);
            scene.objects.push_back(copy);
            if (kind.clearOfKickers)
            {
                // The trigger's position is its centre, so it is raised by half its height: 1
                // metre for a height of 2. The scatter's own "height" does not move it. It takes
                // the rock's rotation, but not its tag, since scenery is what the culler switches
                // off.
                SceneObjectDescription crash;
                crash.name = kLevelCrashTriggerName;
                crash.position = Vector3f(x, track.SurfaceHeight(x, z) + 0.5F * trigger[1], z);
                crash.rotation = copy.rotation;
                crash.components.push_back(
                    {"BoxCollider", "",
                     Json::object(
                         {{"m_IsTrigger", true}, {"m_Size", Json::array({trigger[0], trigger[1], trigger[2]})}})});
                scene.objects.push_back(crash);
            }
        }
        return true;
    }

    std::string m_File;
    // The caller's string, written only on failure.
    std::string& m_Error;
    TrackSettings m_Settings;
};
} // namespace

// The scene's own file name goes into the error texts. A false result leaves the reason in `error`
// and possibly part of the level in `scene`.
bool ExpandLevelDescription(const Json& level, SceneDescription& scene, std::string& error)
{
    LevelExpander expander(scene.file, error);
    return expander.Expand(level, scene);
}

namespace
{
// A setting as the reference shows it: "1.2", "480".
std::string Decimal(float value)
{
    char text[32];
    // %g drops trailing zeros and keeps six significant digits, so 1.2F prints as "1.2" and not
    // with the digits of its rounding error.
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
} // namespace

// Defaults, bounds and meanings of the table-driven settings come from the code, but the prose and
// several rows are typed by hand and must be changed along with the rules they describe.
std::string LevelReferenceText()
{
    const TrackSettings defaults;
    std::string text = R"(
## Levels

A scene's `"level"` makes a downhill level from a few settings: the track (a slope running down along +z with a
valley across it and kickers, whose last stretch repeats its first one lowered and moved along, so that the loop
trigger moves the board back up without a visible jump; about 12,000 triangles with the default cells), its mesh
collider, the start, the loop trigger and the two loop markers, and seeded scatters of copies of an object. The
same settings make the same level, byte for byte.

```json
"level": {
  "seed": 7, "length": 480, "slope": 12, "material": {"asset": "Snow Material"},
  "kickers": {"count": 3, "height": 1.2},
  "pickups": {"count": 12, "object": {"name": "Pickup", "components": [{"script": "SpinningPickup"}]}},
  "rocks": {"count": 6, "trigger": [1.6, 2, 1.6], "object": {"name": "Boulder", "components": []}},
  "trees": {"count": 80, "object": {"name": "Tree", "components": []}}
}
```

| key | default | values | meaning |
|---|---|---|---|
| `seed` | 1 | 0 to 4294967295 | the undulations, the kickers' places and the scatters |
)";
    for (const NumberKey& number : kTrackNumbers)
        text += std::string("| `") + number.key + "` | " + Decimal(defaults.*number.member) + " | " +
                Decimal(number.low) + " to " + Decimal(number.high) + " | " + number.meaning + " |\n";
    // The ranges here repeat the bounds in ReadTrackSettings, as do those of the kicker rows
    // below.
    text += "| `cells` | [" + std::to_string(defaults.cellsAcross) + ", " + std::to_string(defaults.cellsAlong) +
            "] | 2 to 1000, 8 to 10000 | cells across and along, two triangles each; at most 65535 vertices |\n";
    text += "| `kickers.count` | " + std::to_string(defaults.kickerCount) +
            " | 0 to 100 | ramps across the track between the repeated stretches |\n";
    text += "| `kickers.height` | " + Decimal(defaults.kickerHeight) + " | 0 to 50 | height of a kicker's lip |\n";
    // The 2.5 repeats kLandingScale.
    text += "| `kickers.length` | " + Decimal(defaults.kickerLength) +
            " | 1 to 500 | the ramp up to the lip; the landing behind it is 2.5 times as long |\n";
    text += "| `material` | | a reference | the track's material, `{\"asset\": NAME}` or `{\"builtin\": NAME}` |\n";
    // The 8 and the 1 m repeat the Track constructor's start position and kStartHeight.
    text += "| `start` | 8 | 0 to the upper marker | metres along the track where the start object stands, 1 m above "
            "the track |\n";
    for (const ScatterKind& kind : kScatters)
        text += std::string("| `") + kind.key + "` | | a scatter | " + kind.meaning + "; across " +
                Decimal(kind.across[0]) + " to " + Decimal(kind.across[1]) + ", height " + Decimal(kind.height) +
                " |\n";
    // A std::string, because two plain literals cannot be joined to a character pointer with +.
    const std::string tag = kLevelSceneryTag;
    text += R"(
A scatter is `{"count": N, "object": OBJECT}`, with `"height"` (metres above the track) and `"across"` (from and
to, as fractions of the valley's half-width; above 1 lies on the rim) where the defaults above do not suit; rocks
also take `"trigger"`, the size of each one's crash trigger. `OBJECT` is an entry as in `"objects"` without a
position: the copies are named `"<name> <index>"` and spread along the track between the repeated stretches, one in
each equal slot, on either side. Rocks and trees are scenery and carry the tag `")" +
            tag + R"("`, which the far-clip culler switches off and on; pickups and gates must not carry it. Rocks keep
clear of the kickers.

The level makes these objects:

| object | what it is |
|---|---|
)";
    // The same six names that Expand keeps free; an object added to the level belongs in both
    // lists.
    const std::pair<const char*, const char*> made[] = {
        {kLevelTrackName, "the track: its mesh (the asset of the same name), the material and a mesh collider"},
        {kLevelStartName, "where the board starts"},
        {kLevelUpperMarkerName, "the upper loop marker, below the floor of the first stretch"},
        {kLevelLowerMarkerName, "the lower loop marker, the upper one moved by the loop offset; its height is the "
                                "fall height"},
        {kLevelLoopTriggerName, "a trigger across the track at the lower marker"},
        {kLevelCrashTriggerName, "a trigger at each rock"},
    };
    for (const auto& entry : made)
        text += std::string("| `") + entry.first + "` | " + entry.second + " |\n";
    text += R"(
A track mesh alone is the mesh generator `"track"`, which takes the track's keys (`seed` to `kickers`).
)";
    return text;
}
