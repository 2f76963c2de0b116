/*
 * Turns the JSON text of a scene into a SceneDescription, or into one error message that names the
 * file, the place and the field. ParseSceneDescription checks the nesting of the raw text, parses
 * it, reads assets, managers and objects in turn, and lets ExpandLevelDescription add the level's
 * part before the parents are checked. The reading methods share one Parser, which writes straight
 * into the caller's error string. They return false at a mistake, and callers pass that false up
 * at once, since a later Fail would overwrite the message. Grids are expanded into plain copies
 * here, so the resulting list holds ordinary objects. A scene with a skeleton leaves here with its
 * parents unchecked, and CheckSceneParents does that check later.
 */
#include "Tools/DataBuilder/SceneDescription.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>

#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Tools/DataBuilder/JsonFields.h"
#include "Tools/DataBuilder/LevelGenerator.h"
#include "Tools/DataBuilder/ObjectFields.h"

namespace
{
// Descriptions are a few levels deep; deeper nesting is refused before the
// JSON library (whose copies and dumps recurse) sees it.
const int kMaxNesting = 64;

using Json = nlohmann::json;

// Names of child objects joined by '/': none empty, no leading or trailing
// '/'.
bool IsChildPath(const std::string& path)
{
    // The empty test comes first because front() and back() may not be called on an empty string.
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    // Two slashes in a row would be an empty name in the middle: "Hips/Spine" passes,
    // "Hips//Spine" does not.
    return path.find("//") == std::string::npos;
}

// The checked values of a grid's "jitter". The zeros are what a missing key leaves: no turn, no
// lift, and a generator seeded with 0.
struct GridJitter
{
    std::uint32_t seed = 0;
    // The largest turn about each axis, in either direction.
    float degrees = 0.0F;
    // The largest lift; a copy is only raised by it, never lowered.
    float height = 0.0F;
};

// Parser makes PlaceFields and PlaceFields calls back into Parser, so one of the two has to be
// declared ahead of the other.
class Parser;

// The typed reading of the fields at one place of a description (an object,
// a component, an asset).
class PlaceFields : public JsonFieldReader
{
public:
    PlaceFields(Parser& parser, const std::string& place)
        : m_Parser(parser)
        , m_Place(place)
    {
    }

    // Defined below Parser, because its body needs the complete class.
    bool Fail(const std::string& field, const std::string& message) override;

private:
    // The reader must not outlive the parser it refers to.
    Parser& m_Parser;
    // A copy, so that a reader may be made from a temporary string or from one that its caller
    // changes later.
    std::string m_Place;
};

// Reads one description, remembering the first mistake.
class Parser
{
public:
    Parser(const std::string& file, std::string& error)
        : m_File(file)
        , m_Error(error)
    {
    }

    // The result is false in every case, so that a caller can report and leave in one statement.
    // The message replaces whatever the error string held.
    bool Fail(const std::string& place, const std::string& field, const std::string& message)
    {
        m_Error = DescriptionError(m_File, place, field, message);
        return false;
    }

    // Binds the shared field reader to one place, so that what it reports goes through this
    // parser's Fail with that place's name.
    PlaceFields At(const std::string& place) { return PlaceFields(*this, place); }

    // `prefix` is the path of `value` inside the place, with its closing dot, such as "grid." or
    // "components[2].". It is empty for the keys of the place itself.
    bool KnownKeys(const Json& value, const std::vector<std::string>& keys, const std::string& place,
                   const std::string& prefix)
    {
        return At(place).KnownKeys(value, prefix, keys);
    }

    // Reads a finite float. `out` is written only on success.
    bool Number(const Json& value, const std::string& place, const std::string& field, float& out)
    {
        if (!value.is_number())
            return Fail(place, field, "expected a number, got " + Describe(value));
        // The range is tested on the double, before narrowing, because converting a double beyond
        // the float range is undefined. 1e39 is refused here.
        const double number = value.get<double>();
        // Written as a negated comparison so that a NaN would fail it too.
        if (!(std::fabs(number) <= FLT_MAX))
            return Fail(place, field, value.dump() + " is out of range");
        out = static_cast<float>(number);
        return true;
    }

    // Reads exactly three numbers. A bad element is reported under its own index, such as
    // "position[1]", and the elements before it are then already in `out`.
    bool Vector(const Json& value, const std::string& place, const std::string& field, Vector3f& out)
    {
        if (!value.is_array() || value.size() != 3)
            return Fail(place, field, "expected a list of 3 numbers, got " + Describe(value));
        for (int i = 0; i < 3; i++)
        {
            if (!Number(value[i], place, field + "[" + std::to_string(i) + "]", out[i]))
                return false;
        }
        return true;
    }

    // Euler angles in degrees (about y, then x, then z, as the engine
    // applies them) or a quaternion x, y, z, w.
    bool Rotation(const Json& value, const std::string& place, Quaternionf& out)
    {
        // The length of the list alone chooses the form: four numbers are a quaternion, three are
        // angles.
        if (value.is_array() && value.size() == 4)
        {
            float q[4];
            for (int i = 0; i < 4; i++)
            {
                if (!Number(value[i], place, "rotation[" + std::to_string(i) + "]", q[i]))
                    return false;
            }
            // Summed in double: the square of a large float, such as 1e30, overflows a float but
            // not a double.
            const double length =
                std::sqrt(double(q[0]) * q[0] + double(q[1]) * q[1] + double(q[2]) * q[2] + double(q[3]) * q[3]);
            // Rules out a division by zero or by next to nothing below.
            if (!(length > 1e-6))
                return Fail(place, "rotation", "a quaternion of length 0 is no rotation");
            // Any other length is accepted and scaled to 1: 0, 0, 0, 2 becomes 0, 0, 0, 1.
            out = Quaternionf(static_cast<float>(q[0] / length), static_cast<float>(q[1] / length),
                              static_cast<float>(q[2] / length), static_cast<float>(q[3] / length));
            return true;
        }
        Vector3f degrees;
        // Vector would refuse these lists as well, but its message speaks only of 3 numbers; this
        // one names both forms a rotation can have.
        if (!value.is_array() || value.size() != 3)
            return Fail(place, "rotation",
                        "expected a list of 3 angles in degrees or a quaternion of 4 numbers, got " + Describe(value));
        if (!Vector(value, place, "rotation", degrees))
            return false;
        for (int i = 0; i < 3; i++)
        {
            // Angles beyond a full turn are allowed, up to a million degrees either way.
            if (!(std::fabs(degrees[i]) <= 1e6F))
                return Fail(place, "rotation[" + std::to_string(i) + "]", "the angle is out of range");
        }
        // The conversion to a quaternion takes radians, while descriptions give degrees.
        out = EulerToQuaternion(degrees * kDeg2Rad);
        return true;
    }

    bool Name(const Json& value, const std::string& place, const std::string& field, std::string& out)
    {
        return At(place).Name(value, field, out);
    }

    // Checks only that the value is an object and copies it as JSON. Whether the named fields
    // exist and take such values is not judged here.
    bool Fields(const Json& value, const std::string& place, Json& out)
    {
        if (!value.is_object())
            return Fail(place, "fields", "expected an object of field values, got " + Describe(value));
        out = value;
        return true;
    }

    // `start` is true while the next character must begin a part of the name, where neither a
    // digit nor a dot may stand. "Game.Player2" passes; "2Player", "Game..Player" and ".Player"
    // stop at the offending character.
    bool ScriptName(const std::string& name)
    {
        // A C# class name, optionally in a namespace.
        bool start = true;
        for (char c : name)
        {
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool digit = c >= '0' && c <= '9';
            if (c == '.' && !start)
                start = true;
            else if (letter || (digit && !start))
                start = false;
            else
                return false;
        }
        // Still being at a start means that the name was empty or ended in a dot, as in "Game.".
        return !start;
    }

    // Reads one entry of "components". A script entry becomes a component of class MonoBehaviour
    // with `script` filled in; an engine class fills only `className`.
    bool Component(const Json& value, const std::string& objectName, size_t index, SceneComponentDescription& out)
    {
        const std::string place = ObjectPlace(objectName);
        const std::string field = "components[" + std::to_string(index) + "]";
        if (!value.is_object())
            return Fail(place, field, "expected an object with \"class\" or \"script\", got " + Describe(value));
        if (!KnownKeys(value, {"class", "script", "fields"}, place, field + "."))
            return false;
        const bool hasClass = value.contains("class");
        const bool hasScript = value.contains("script");
        // Equal flags mean that both keys are there or that neither is; both cases are refused.
        if (hasClass == hasScript)
            return Fail(place, field, "a component names either its \"class\" or its \"script\"");
        if (hasScript)
        {
            if (!Name(value["script"], place, field + ".script", out.script))
                return false;
            if (!ScriptName(out.script))
                return Fail(place, field + ".script", "\"" + out.script + "\" is not a script class name");
            out.className = "MonoBehaviour";
        }
        else if (!Name(value["class"], place, field + ".class", out.className))
            return false;
        // From here on the component has a name, so mistakes are reported under it instead of
        // under its index in the list.
        const std::string componentPlace = ObjectPlace(objectName, hasScript ? out.script : out.className);
        if (value.contains("fields") && !Fields(value["fields"], componentPlace, out.fields))
            return false;
        return true;
    }

    // Reads one entry of "objects" and appends what it stands for: one object, or as many copies
    // as its grid counts. Parents are only stored as names here, because the object meant may come
    // later in the list.
    bool ObjectEntry(const Json& value, size_t index, std::vector<SceneObjectDescription>& objects)
    {
        // Until the name is read, the object can only be told by its position, counted from 1:
        // index 0 is "object #1".
        std::string place = "object #" + std::to_string(index + 1);
        if (!value.is_object())
            return Fail(place, "", "expected an object, got " + Describe(value));
        SceneObjectDescription object;
        // The name is read before the keys are checked, so that the mistakes found after it can
        // name the object.
        if (!At(place).Required(value, "name", "name", "every object needs a name", object.name))
            return false;
        place = ObjectPlace(object.name);
        PlaceFields fields = At(place);
        if (!KnownKeys(value,
                       {"name", "layer", "tag", "active", "position", "rotation", "scale", "parent", "skeleton",
                        "fields", "components", "grid"},
                       place, ""))
            return false;
        if (value.contains("layer"))
        {
            const Json& layer = value["layer"];
            // Only a JSON integer will do: 7 passes, while 7.0 is parsed as a floating-point
            // number and refused, as are -1 and 32.
            if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 || layer.get<std::int64_t>() > 31 ||
                (layer.is_number_unsigned() && layer.get<std::uint64_t>() > 31))
                return Fail(place, "layer", "expected a layer from 0 to 31, got " + Describe(layer));
            object.layer = layer.get<int>();
        }
        if (!fields.Optional(value, "tag", "tag", object.tag) ||
            !fields.Optional(value, "active", "active", object.active))
            return false;
        // A missing position, rotation or scale keeps the value that a new SceneObjectDescription
        // starts with.
        if (value.contains("position") && !Vector(value["position"], place, "position", object.position))
            return false;
        if (value.contains("rotation") && !Rotation(value["rotation"], place, object.rotation))
            return false;
        if (value.contains("scale") && !Vector(value["scale"], place, "scale", object.scale))
            return false;
        if (!fields.Optional(value, "parent", "parent", object.parent) ||
            !fields.Optional(value, "skeleton", "skeleton", object.skeleton))
            return false;
        // The copies' bones would share their names, which their renderers
        // and clips go by.
        if (!object.skeleton.empty() && value.contains("grid"))
            return Fail(place, "skeleton", "an object with a skeleton can't be copied on a grid");
        if (value.contains("fields") && !Fields(value["fields"], place, object.fields))
            return false;
        if (value.contains("components"))
        {
            const Json& components = value["components"];
            if (!components.is_array())
                return Fail(place, "components", "expected a list of components, got " + Describe(components));
            // Components keep the order of the list.
            for (size_t i = 0; i < components.size(); i++)
            {
                SceneComponentDescription component;
                if (!Component(components[i], object.name, i, component))
                    return false;
                object.components.push_back(std::move(component));
            }
        }

        if (!value.contains("grid"))
        {
            // Tested before appending, so the list never grows past the limit here; Grid counts on
            // that when it works out the room left.
            if (objects.size() >= kMaxSceneObjects)
                return Fail(place, "", "the scene has more than " + std::to_string(kMaxSceneObjects) + " objects");
            objects.push_back(std::move(object));
            return true;
        }
        // The object serves only as the pattern for the copies and is not appended itself.
        return Grid(value["grid"], place, object, objects);
    }

    // A number from `low` to `high`.
    bool NumberWithin(const Json& value, const std::string& place, const std::string& field, float low, float high,
                      float& out)
    {
        // Number has to run first, as it is what fills `out`.
        if (!Number(value, place, field, out))
            return false;
        // Both ends belong to the range: a slope of 89 passes.
        if (!(out >= low && out <= high))
            return Fail(place, field, value.dump() + " is outside " + Json(low).dump() + " to " + Json(high).dump());
        return true;
    }

    // "jitter": {"seed": N, "rotation": DEGREES, "height": METRES}.
    bool Jitter(const Json& jitter, const std::string& place, GridJitter& out)
    {
        // Each of the three keys may be missing, and its member of `out` then stays 0.
        if (!jitter.is_object())
            return Fail(place, "grid.jitter",
                        "expected an object with \"seed\", \"rotation\" and \"height\", got " + Describe(jitter));
        if (!KnownKeys(jitter, {"seed", "rotation", "height"}, place, "grid.jitter."))
            return false;
        if (jitter.contains("seed"))
        {
            const Json& seed = jitter["seed"];
            // The library keeps signed and unsigned integers apart, so each kind is compared in
            // its own type. An unsigned value too large for 64 signed bits turns negative in the
            // second test and is refused there.
            if (!seed.is_number_integer() || seed.get<std::int64_t>() < 0 ||
                (!seed.is_number_unsigned() && seed.get<std::int64_t>() > 0xFFFFFFFFLL) ||
                (seed.is_number_unsigned() && seed.get<std::uint64_t>() > 0xFFFFFFFFULL))
                return Fail(place, "grid.jitter.seed",
                            "expected a whole number from 0 to 4294967295, got " + Describe(seed));
            // The checks above leave at most 4294967295, which just fits 32 bits.
            out.seed = static_cast<std::uint32_t>(seed.get<std::uint64_t>());
        }
        // As the turn goes either way, 180 degrees already reach every angle about an axis.
        if (jitter.contains("rotation") &&
            !NumberWithin(jitter["rotation"], place, "grid.jitter.rotation", 0.0F, 180.0F, out.degrees))
            return false;
        if (jitter.contains("height") &&
            !NumberWithin(jitter["height"], place, "grid.jitter.height", 0.0F, 1e6F, out.height))
            return false;
        return true;
    }

    // Copies named "<name> <index>", on the smallest square of columns
    // that holds them, in the xz plane, centred on the object's position.
    // "slope" lifts the rows that lie further along z, so that the copies
    // stand on a plane rising at that many degrees; "jitter" turns each copy
    // about its x, y and z axes by up to its "rotation" (degrees, either way)
    // and raises it by up to its "height", the same for every build of a seed.
    bool Grid(const Json& grid, const std::string& place, const SceneObjectDescription& object,
              std::vector<SceneObjectDescription>& objects)
    {
        if (!grid.is_object())
            return Fail(place, "grid", "expected an object with \"count\" and \"spacing\", got " + Describe(grid));
        if (!KnownKeys(grid, {"count", "spacing", "slope", "jitter"}, place, "grid."))
            return false;
        if (!grid.contains("count"))
            return Fail(place, "grid.count", "a grid needs a count");
        const Json& countValue = grid["count"];
        // Must not go below zero, which an unsigned size would wrap to a huge number. In a full
        // scene the room is 0, and every count is refused.
        const size_t room = kMaxSceneObjects - objects.size();
        // The whole grid is checked against the room before the first copy is made, so a count
        // that is too large appends nothing.
        if (!countValue.is_number_integer() || countValue.get<std::int64_t>() < 1 ||
            (countValue.is_number_unsigned() && countValue.get<std::uint64_t>() > room) ||
            countValue.get<std::int64_t>() > static_cast<std::int64_t>(room))
            return Fail(place, "grid.count",
                        "expected a count from 1 to " + std::to_string(room) + ", got " + Describe(countValue));
        const int count = countValue.get<int>();
        float spacing = 1.0F;
        if (grid.contains("spacing"))
        {
            if (!Number(grid["spacing"], place, "grid.spacing", spacing))
                return false;
            // Only the size is limited. A negative spacing lays the copies out in the opposite
            // direction, and 0 puts them all at one point of the plane.
            if (!(std::fabs(spacing) <= 1e6F))
                return Fail(place, "grid.spacing", "the spacing is out of range");
        }
        float slope = 0.0F;
        // The limits keep away from 90 degrees, where the tangent has no finite value.
        if (grid.contains("slope") && !NumberWithin(grid["slope"], place, "grid.slope", -89.0F, 89.0F, slope))
            return false;
        // Height gained per unit along z: 45 degrees give 1, and 89 degrees about 57.
        const float rise = std::tan(slope * kDeg2Rad);
        GridJitter jitter;
        if (grid.contains("jitter") && !Jitter(grid["jitter"], place, jitter))
            return false;
        // The generator's output sequence is fixed by the standard; the
        // fractions are made here, not by a library distribution, so that a
        // seed gives the same scene on every system.
        std::mt19937 random(jitter.seed);
        // Takes the upper 24 of the generator's 32 bits and divides by 2 to the 24th (16777216). A
        // float holds such a fraction exactly, so the result runs from 0 to just below 1 and is
        // never rounded up to 1.
        const auto fraction = [&random]() { return static_cast<float>(random() >> 8) * (1.0F / 16777216.0F); };
        int columns = 1;
        // For 5 copies this stops at 3 columns, as 2 times 2 is too few; 9 copies also get 3
        // columns, and 10 get 4.
        while (columns * columns < count)
            columns++;
        // With 3 columns and a spacing of 2 the places are at -2, 0 and 2. The full square is what
        // is centred: 5 copies fill its first row and two places of its second, and leave the
        // third row empty.
        const float origin = -0.5F * spacing * static_cast<float>(columns - 1);
        const bool jittered = grid.contains("jitter");
        for (int i = 0; i < count; i++)
        {
            SceneObjectDescription copy = object;
            // Copies are numbered from 0, so "Tree" with a count of 2 gives "Tree 0" and "Tree 1".
            // A parent elsewhere has to use these names, as no object called "Tree" comes from the
            // grid.
            copy.name = object.name + " " + std::to_string(i);
            // Rows follow z and columns follow x. With 3 columns, copy 4 is in row 1 and column 1,
            // the middle of the square.
            const float along = origin + spacing * static_cast<float>(i / columns);
            copy.position.x += origin + spacing * static_cast<float>(i % columns);
            copy.position.z += along;
            // Rows before the centre have a negative offset and are lowered, so the slope turns
            // about the object's own position.
            copy.position.y += rise * along;
            if (jittered)
            {
                Vector3f turn;
                // Four fractions are drawn for each copy, x, y and z turns and then the height,
                // even when an amount is 0. Changing an amount therefore leaves the other draws
                // alone, while changing the order or number of draws changes every jittered scene.
                // A fraction of 0.75 with 10 degrees gives a turn of 5 degrees.
                for (int axis = 0; axis < 3; axis++)
                    turn[axis] = (2.0F * fraction() - 1.0F) * jitter.degrees;
                copy.position.y += fraction() * jitter.height;
                // The turn stands on the right of the product, so it is made about the copy's own
                // axes. Normalizing takes out the rounding error of the product.
                copy.rotation = NormalizeSafe(object.rotation * EulerToQuaternion(turn * kDeg2Rad));
            }
            objects.push_back(std::move(copy));
        }
        return true;
    }

    // Reads one entry of "assets", whose key is the asset's name. The kind decides what is filled
    // in: `path` for textures, audio and clips, `mesh` for meshes, `className` for other objects.
    bool Asset(const std::string& name, const Json& value, SceneAssetDescription& out)
    {
        const std::string place = AssetPlace(name);
        if (name.empty())
            return Fail(place, "", "the name is empty");
        out.name = name;
        if (!value.is_object())
            return Fail(place, "", "expected an object, got " + Describe(value));
        if (!KnownKeys(value, {"texture", "mipmaps", "mesh", "audio", "clip", "under", "class", "fields"}, place, ""))
            return false;
        // Counts which of the five keys that choose a kind are there. Exactly one must be, so the
        // chain below can test them in any order.
        const int kinds = (value.contains("texture") ? 1 : 0) + (value.contains("mesh") ? 1 : 0) +
                          (value.contains("audio") ? 1 : 0) + (value.contains("clip") ? 1 : 0) +
                          (value.contains("class") ? 1 : 0);
        if (kinds != 1)
            return Fail(place, "", "an asset is one of \"texture\", \"mesh\", \"audio\", \"clip\" or \"class\"");
        if (value.contains("texture"))
        {
            out.kind = SceneAssetDescription::kTexture;
            if (!Name(value["texture"], place, "texture", out.path))
                return false;
        }
        else if (value.contains("audio"))
        {
            out.kind = SceneAssetDescription::kAudio;
            if (!Name(value["audio"], place, "audio", out.path))
                return false;
        }
        else if (value.contains("clip"))
        {
            out.kind = SceneAssetDescription::kClip;
            if (!Name(value["clip"], place, "clip", out.path))
                return false;
        }
        else if (value.contains("mesh"))
        {
            out.kind = SceneAssetDescription::kMesh;
            // Kept as JSON and checked only to be an object; which of its keys are there is not
            // looked at here.
            out.mesh = value["mesh"];
            if (!out.mesh.is_object())
                return Fail(place, "mesh",
                            "expected an object with \"generator\", \"file\" or \"rig\", got " + Describe(out.mesh));
        }
        else
        {
            out.kind = SceneAssetDescription::kObject;
            if (!Name(value["class"], place, "class", out.className))
                return false;
        }
        // On another kind of asset the key is refused, not ignored, so that a misplaced setting
        // gets noticed.
        if (value.contains("mipmaps") && out.kind != SceneAssetDescription::kTexture)
            return Fail(place, "mipmaps", "only a texture has mip maps");
        if (!At(place).Optional(value, "mipmaps", "mipmaps", out.mipMaps))
            return false;
        if (value.contains("under"))
        {
            if (out.kind != SceneAssetDescription::kClip)
                return Fail(place, "under", "only a clip's bones lie under a path");
            if (!Name(value["under"], place, "under", out.under))
                return false;
            if (!IsChildPath(out.under))
                return Fail(place, "under",
                            "\"" + out.under +
                                "\" is no path of child objects (names joined by '/', none of them empty)");
        }
        if (value.contains("fields") && !Fields(value["fields"], place, out.fields))
            return false;
        return true;
    }

    // Every parent names exactly one object, and no object is its own
    // ancestor.
    bool Parents(const std::vector<SceneObjectDescription>& objects)
    {
        // Finds each parent by name in one pass. `indices` keeps the last object of a name, which
        // is the right one only where `counts` says 1.
        std::map<std::string, int> counts;
        std::map<std::string, size_t> indices;
        for (size_t i = 0; i < objects.size(); i++)
        {
            counts[objects[i].name]++;
            indices[objects[i].name] = i;
        }
        for (const SceneObjectDescription& object : objects)
        {
            if (object.parent.empty())
                continue;
            // Names may repeat in a scene; only a name that is used as a parent has to be unique.
            const auto found = counts.find(object.parent);
            if (found == counts.end())
                return Fail(ObjectPlace(object.name), "parent", "no object \"" + object.parent + "\" in the scene");
            if (found->second > 1)
                return Fail(ObjectPlace(object.name), "parent",
                            "\"" + object.parent + "\" names " + std::to_string(found->second) + " objects");
        }
        // Each object is walked over once: a walk stops at an object already
        // known to lead to a root, and meeting its own trail again is a loop,
        // named after the object the walk started from (the first in the
        // scene's order that leads into the loop).
        std::vector<size_t> parentOf(objects.size(), objects.size());
        // Runs after every parent was found exactly once, so the lookup always hits an entry. An
        // object without a parent keeps objects.size(), which is no valid index and ends a walk.
        for (size_t i = 0; i < objects.size(); i++)
        {
            if (!objects[i].parent.empty())
                parentOf[i] = indices[objects[i].parent];
        }
        // The marks of a walk start at 2 to stay clear of these two values.
        const size_t kUnvisited = 0;
        const size_t kLeadsToRoot = 1;
        // Otherwise 2 + the index of the object whose walk passed here.
        std::vector<size_t> state(objects.size(), kUnvisited);
        for (size_t start = 0; start < objects.size(); start++)
        {
            size_t walk = start;
            while (walk != objects.size() && state[walk] == kUnvisited)
            {
                // Marks the trail with this walk's own number. If object 0 has parent 1 and object
                // 1 has parent 0, both get 2 and the walk is back at object 0.
                state[walk] = 2 + start;
                walk = parentOf[walk];
            }
            // Only this walk's mark can be met here besides kLeadsToRoot, because each finished
            // walk has its trail marked anew below and a loop ends the check.
            if (walk != objects.size() && state[walk] == 2 + start)
                return Fail(ObjectPlace(objects[start].name), "parent", "the object would be its own ancestor");
            // Goes over the same trail again and settles it. Later walks stop at these objects,
            // which keeps the total work in proportion to the number of objects even for long
            // chains.
            for (walk = start; walk != objects.size() && state[walk] == 2 + start; walk = parentOf[walk])
                state[walk] = kLeadsToRoot;
        }
        return true;
    }

    static std::string Describe(const Json& value) { return DescribeJsonType(value); }

private:
    std::string m_File;
    // The caller's string, which has to outlive the parser.
    std::string& m_Error;
};

bool PlaceFields::Fail(const std::string& field, const std::string& message)
{
    return m_Parser.Fail(m_Place, field, message);
}
} // namespace

// Runs the same check as the end of ParseSceneDescription, on the objects as they stand now, for
// scenes whose bones were added after parsing.
bool CheckSceneParents(const SceneDescription& scene, std::string& error)
{
    Parser parser(scene.file, error);
    return parser.Parents(scene.objects);
}

// Joins the parts that are not empty, as in: level.json: object "Tree", field "layer": the
// message. Without place and field only the file stands before the message.
std::string DescriptionError(const std::string& file, const std::string& place, const std::string& field,
                             const std::string& message)
{
    // Each part ends in a separator of two characters, ": " or ", ", so cutting two off the end
    // works whichever part came last.
    std::string text = file + ": ";
    if (!place.empty())
        text += place + ", ";
    if (!field.empty())
        text += "field \"" + field + "\", ";
    // The last separator becomes the colon before the message.
    text.resize(text.size() - 2);
    return text + ": " + message;
}

// An empty `component` names the object alone; otherwise the place reads: object "Tree", component
// "Light".
std::string ObjectPlace(const std::string& object, const std::string& component)
{
    std::string place = "object \"" + object + "\"";
    if (!component.empty())
        place += ", component \"" + component + "\"";
    return place;
}

std::string AssetPlace(const std::string& asset)
{
    return "asset \"" + asset + "\"";
}

std::string ManagerPlace(const std::string& manager)
{
    return "manager \"" + manager + "\"";
}

// On false, `scene` may be partly filled and is not to be used.
bool ParseSceneDescription(const std::string& text, const std::string& name, const std::string& file,
                           SceneDescription& scene, std::string& error)
{
    Parser parser(file, error);
    // Starts from an empty description, so that nothing stays from an earlier use of `scene`.
    scene = SceneDescription();
    scene.name = name;
    scene.file = file;
    // Has to come before the parse, which is what it protects from deep nesting.
    if (!NestingWithin(text, kMaxNesting))
        return parser.Fail("", "", "the description is nested more than " + std::to_string(kMaxNesting) + " deep");
    Json document;
    try
    {
        // The library reports bad syntax by throwing; the exception is caught here and becomes an
        // ordinary error message.
        document = Json::parse(text);
    }
    catch (const Json::exception& exception)
    {
        // "[json.exception.parse_error.101] parse error at line 3, ..." less its tag.
        std::string what = exception.what();
        // Where the text has no such tag, it is used whole.
        const size_t tagEnd = what.find("] ");
        if (tagEnd != std::string::npos)
            what = what.substr(tagEnd + 2);
        return parser.Fail("", "", "not valid JSON: " + what);
    }
    if (!document.is_object())
        return parser.Fail("", "", "expected an object with \"objects\", got " + DescribeJsonType(document));
    if (!parser.KnownKeys(document, {"assets", "managers", "objects", "level"}, "", ""))
        return false;

    if (document.contains("assets"))
    {
        const Json& assets = document["assets"];
        if (!assets.is_object())
            return parser.Fail("", "assets", "expected an object of assets by name, got " + DescribeJsonType(assets));
        // The library keeps an object's keys sorted, so assets, and the managers below, come in
        // the order of their names and not in that of the text.
        for (const auto& item : assets.items())
        {
            SceneAssetDescription asset;
            if (!parser.Asset(item.key(), item.value(), asset))
                return false;
            scene.assets.push_back(std::move(asset));
        }
    }
    if (document.contains("managers"))
    {
        // {"RenderSettings": {fields}}: which classes are level managers is
        // the builder's to judge.
        const Json& managers = document["managers"];
        if (!managers.is_object())
            return parser.Fail("", "managers",
                               "expected an object of level managers by class name, got " + DescribeJsonType(managers));
        for (const auto& item : managers.items())
        {
            SceneManagerDescription manager;
            manager.className = item.key();
            if (manager.className.empty())
                return parser.Fail(ManagerPlace(manager.className), "", "the class name is empty");
            if (!item.value().is_object())
                return parser.Fail(ManagerPlace(manager.className), "",
                                   "expected an object of field values, got " + DescribeJsonType(item.value()));
            manager.fields = item.value();
            scene.managers.push_back(std::move(manager));
        }
    }
    // Required even when a "level" brings objects of its own; an empty list will do.
    if (!document.contains("objects"))
        return parser.Fail("", "objects", "a scene lists its \"objects\"");
    const Json& objects = document["objects"];
    if (!objects.is_array())
        return parser.Fail("", "objects", "expected a list of objects, got " + DescribeJsonType(objects));
    // Entries are read in order, and the copies of a grid take the place of their entry in the
    // list.
    for (size_t i = 0; i < objects.size(); i++)
    {
        if (!parser.ObjectEntry(objects[i], i, scene.objects))
            return false;
    }
    // The level's track and objects join the scene's own.
    if (document.contains("level") && !ExpandLevelDescription(document["level"], scene, error))
        return false;
    // Objects may hang below the bones of a skeleton, which only its rig
    // file names: the builder checks the parents once the bones are in.
    for (const SceneObjectDescription& object : scene.objects)
    {
        // A single skeleton anywhere puts off the check for the whole scene; CheckSceneParents has
        // to be called after the bones are added.
        if (!object.skeleton.empty())
            return true;
    }
    // Covers the objects the level added as well as those in the list.
    return parser.Parents(scene.objects);
}

// Reads one object entry from outside a scene's list by the same rules as the entries in it.
// `object` changes only on success, and its parent's name is not looked up.
bool ParseSceneObjectEntry(const nlohmann::json& value, const std::string& file, SceneObjectDescription& object,
                           std::string& error)
{
    Parser parser(file, error);
    std::vector<SceneObjectDescription> objects;
    if (!parser.ObjectEntry(value, 0, objects))
        return false;
    // A grid can yield several copies, which are refused here. A grid with a count of 1 passes and
    // gives one object with " 0" after its name.
    if (objects.size() != 1)
        return parser.Fail("", "", "expected one object");
    object = std::move(objects[0]);
    return true;
}

// Goes over the raw text once without recursion, so its own cost does not depend on the depth. It
// does not check that brackets match in kind; that is left to the parser.
bool NestingWithin(const std::string& text, int limit)
{
    // Never falls below 0: surplus closing brackets would otherwise make up for opening ones that
    // follow them.
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text)
    {
        if (inString)
        {
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string, and of two backslashes the second does not escape what comes next.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            // Brackets inside a string are text and do not count.
            continue;
        }
        if (c == '"')
            inString = true;
        else if (c == '[' || c == '{')
        {
            // The limit itself is still allowed: with a limit of 2, "[[1]]" passes and "[[[" fails
            // at its third bracket.
            if (++depth > limit)
                return false;
        }
        else if ((c == ']' || c == '}') && depth > 0)
            depth--;
    }
    return true;
}
