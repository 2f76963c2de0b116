/*
 * Reads rig files (a bone tree with boxes around the bones) and clip files (keys per bone), and
 * turns them into a skinned Mesh, AnimationClips and extra scene objects. JSON text first becomes
 * a Rig or a list of ParsedClips through one Reader, which records the mistake that stops the
 * parse; engine objects are built from those structures alone. Bones are kept father before child,
 * and a bone's index in the rig is the shared key for bind poses, vertex weights, clip keys and
 * the lists written into m_Bones. MakeRigClip keeps the last parsed clip file and its rig in a
 * static entry and compares their texts before using it again. ExpandSkeletons works on a copy of
 * the scene's objects and puts it in place after its own checks have passed.
 */
#include "Tools/DataBuilder/RigContent.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <set>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveUtility.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/MathUtility.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Tools/DataBuilder/CloseNames.h"
#include "Tools/DataBuilder/ContentAssets.h"
#include "Tools/DataBuilder/JsonFields.h"
#include "Tools/DataBuilder/ObjectFields.h"
#include "Tools/DataBuilder/SceneDescription.h"

namespace
{
using Json = nlohmann::json;

// Rig and clip files are small; larger ones are refused before they are read.
const std::uintmax_t kMaxRigFileSize = 4u << 20;
// Deeper nesting is refused before the JSON library (which recurses) sees it.
const int kMaxRigNesting = 32;
// Clips are keyed in seconds; the sample rate only guides tools that step
// through them frame by frame.
const float kClipSampleRate = 30.0F;
// The limit holds in both directions, so an angle may describe up to ten whole turns (10 * 360
// degrees) either way.
const float kMaxEulerDegrees = 3600.0F;

// Builds the path of a list entry for messages: "bones" and 2 give "bones[2]".
std::string Index(const std::string& field, size_t i)
{
    return field + "[" + std::to_string(i) + "]";
}

// An empty field stands for the top of the document, so its keys get no leading dot. An empty key
// gives the bare prefix, "bones[0]" becoming "bones[0].", which Keys uses.
std::string Member(const std::string& field, const std::string& key)
{
    return field.empty() ? key : field + "." + key;
}

// Reads the values of one document, remembering the first mistake.
class Reader : public JsonFieldReader
{
public:
    // Both strings are held by reference and belong to the caller, so they have to outlive the
    // reader.
    Reader(std::string& field, std::string& message)
        : m_Field(field)
        , m_Message(message)
    {
    }

    // Returns false so that a check can report and leave in one statement. A later call would
    // overwrite an earlier one; the first mistake survives because callers return as soon as a
    // check fails.
    bool Fail(const std::string& field, const std::string& message) override
    {
        m_Field = field;
        m_Message = message;
        return false;
    }

    // Checks that the value is an object before its keys are looked at, so the parse functions may
    // call contains and index by key once this has passed.
    bool Keys(const Json& value, const std::string& field, std::initializer_list<const char*> keys)
    {
        if (!value.is_object())
            return Expected(value, field, "an object");
        return KnownKeys(value, Member(field, ""), std::vector<std::string>(keys.begin(), keys.end()));
    }

    // A list of at most `most` entries (and at least `least`); checked before
    // anything is sized by it.
    bool List(const Json& value, const std::string& field, size_t least, size_t most)
    {
        if (!value.is_array())
            return Expected(value, field, "a list");
        // Both ends are allowed. With least 0 the message reads "at most 256", otherwise it gives
        // the range, such as "1 to 64".
        if (value.size() < least || value.size() > most)
            return Fail(field, "the list has " + std::to_string(value.size()) + " entries; " +
                                   (least == 0 ? "at most " + std::to_string(most)
                                               : std::to_string(least) + " to " + std::to_string(most)) +
                                   " are allowed");
        return true;
    }

    // Reads exactly `count` numbers, each within low to high. The caller provides room for `count`
    // floats in `out`; when a later entry is refused, the earlier ones have already been written.
    bool Numbers(const Json& value, const std::string& field, size_t count, double low, double high, float* out)
    {
        // The length is added to the message for lists only, since a wrong count is then the
        // mistake: a two-entry position reads as a list "of 2" where 3 numbers were expected.
        if (!value.is_array() || value.size() != count)
            return Fail(field, "expected a list of " + std::to_string(count) + " numbers, got " +
                                   DescribeJsonType(value) +
                                   (value.is_array() ? " of " + std::to_string(value.size()) : std::string()));
        for (size_t i = 0; i < count; i++)
        {
            if (!Number(value[i], Index(field, i), low, high, out[i]))
                return false;
        }
        return true;
    }

    // Reads into a local array first, so `out` keeps its former value when any component is
    // refused. The limit applies to each component in both directions, not to the vector's length.
    bool Vector(const Json& value, const std::string& field, double limit, Vector3f& out)
    {
        float v[3];
        if (!Numbers(value, field, 3, -limit, limit, v))
            return false;
        out = Vector3f(v[0], v[1], v[2]);
        return true;
    }

    // Euler angles in degrees (about y, then x, then z, as the engine and
    // the scene descriptions apply them) or a quaternion x, y, z, w.
    bool Rotation(const Json& value, const std::string& field, Quaternionf& out)
    {
        // The number of entries alone decides the form: four are a quaternion, three are Euler
        // angles.
        if (value.is_array() && value.size() == 4)
        {
            float q[4];
            // The bound is generous because the quaternion need not have unit length; it also
            // keeps the sum of squares, at most 4e12, well inside a float's range.
            if (!Numbers(value, field, 4, -1e6F, 1e6F, q))
                return false;
            const Quaternionf raw(q[0], q[1], q[2], q[3]);
            // Checked before Normalize, which would divide by the length. Written as a negated
            // comparison so that a NaN length is refused as well. A quaternion such as [0, 0, 0,
            // 2] passes and becomes [0, 0, 0, 1].
            if (!(Magnitude(raw) > 1e-6F))
                return Fail(field, "a quaternion of length 0 is no rotation");
            out = Normalize(raw);
            return true;
        }
        if (!value.is_array() || value.size() != 3)
            return Fail(field, "expected Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w], got " +
                                   DescribeJsonType(value));
        float e[3];
        if (!Numbers(value, field, 3, -kMaxEulerDegrees, kMaxEulerDegrees, e))
            return false;
        // The file gives degrees while the conversion takes radians, so the scaling comes first;
        // 180 becomes about 3.14159.
        out = NormalizeSafe(EulerToQuaternion(Vector3f(e[0], e[1], e[2]) * kDeg2Rad));
        return true;
    }

    // A bone's name: one name of a transform path.
    bool Name(const Json& value, const std::string& field, std::string& out) override
    {
        if (!value.is_string())
            return Expected(value, field, "a name");
        out = value.get<std::string>();
        if (out.empty())
            return Fail(field, "the name is empty");
        if (out.size() > kMaxRigNameLength)
            return Fail(field, "the name is longer than " + std::to_string(kMaxRigNameLength) + " characters");
        // Bone paths are joined with "/", so a bone called "A/B" would read like a bone B below a
        // bone A. A zero byte would cut the name short wherever it is passed on as a C string.
        if (out.find('/') != std::string::npos || out.find('\0') != std::string::npos)
            return Fail(field, "a name may not hold \"/\" (it separates the names of a transform path)");
        return true;
    }

private:
    std::string& m_Field;
    std::string& m_Message;
};

// The text as JSON; `message` says why not ("is not valid JSON: ...",
// "is nested more than 32 deep"), to follow the file's name.
bool ParseJsonText(const std::string& text, Json& document, std::string& message)
{
    if (!NestingWithin(text, kMaxRigNesting))
    {
        message = "is nested more than " + std::to_string(kMaxRigNesting) + " deep";
        return false;
    }
    try
    {
        // When parse throws, the assignment does not happen and `document` keeps its former value.
        document = Json::parse(text);
    }
    catch (const Json::exception& exception)
    {
        // The library's messages start with a bracketed tag such as
        // "[json.exception.parse_error.101] "; everything up to and including the first "] " is
        // dropped, and a message without a tag is kept whole.
        std::string what = exception.what();
        const size_t tagEnd = what.find("] ");
        if (tagEnd != std::string::npos)
            what = what.substr(tagEnd + 2);
        message = "is not valid JSON: " + what;
        return false;
    }
    return true;
}

// The text of a content file, capped in size; `message` says why not.
bool ReadContentText(const std::string& contentFolder, const std::string& relative, std::string& text,
                     std::string& path, std::string& message)
{
    // Resolving also fills `path`, which the messages below and the callers use to name the file.
    if (!ResolveContentPath(contentFolder, relative, path, message))
        return false;
    std::error_code error;
    switch (ReadCappedFile(path, kMaxRigFileSize, text, error))
    {
    case kCappedReadOk: break;
    case kCappedReadNoSize: message = "can't read " + path + ": " + error.message(); return false;
    case kCappedReadTooLarge:
        // Shifting by 20 bits turns bytes back into megabytes, so 4 << 20 is shown as 4.
        message = path + " is larger than " + std::to_string(kMaxRigFileSize >> 20) + " MB";
        return false;
    case kCappedReadFailed: message = "can't read " + path; return false;
    }
    return true;
}

// "<path>: field "<field>": <message>", the form a mistake inside a content
// file takes in the message of the asset or object that named the file.
std::string InFile(const std::string& path, const std::string& field, const std::string& message)
{
    // An empty field means the mistake concerns the file as a whole, and the field part is left
    // out.
    return path + ": " + (field.empty() ? std::string() : "field \"" + field + "\": ") + message;
}

// Reads one bone and appends it to the rig. Nothing is appended on failure. Since a father has to
// be in the rig already, each bone's parent index is smaller than its own, which RestPoses and the
// path built below depend on.
bool ParseBone(Reader& reader, const Json& value, const std::string& field, Rig& rig)
{
    if (!reader.Keys(value, field, {"name", "parent", "position", "rotation"}))
        return false;
    RigBone bone;
    if (!reader.Required(value, "name", Member(field, "name"), "every bone needs a name", bone.name))
        return false;
    // FindBone returns the first match, so a second bone of the same name could never be reached
    // by a parent, a part or a clip.
    if (rig.FindBone(bone.name) >= 0)
        return reader.Fail(Member(field, "name"), "a bone \"" + bone.name + "\" comes before this one");
    std::string parent;
    if (!reader.Optional(value, "parent", Member(field, "parent"), parent))
        return false;
    if (!parent.empty())
    {
        // The bone itself is not in the rig yet, so naming itself as its father fails here like
        // any unknown name, and no cycle can arise.
        bone.parent = rig.FindBone(parent);
        if (bone.parent < 0)
            return reader.Fail(Member(field, "parent"), "no bone \"" + parent +
                                                            "\" comes before this one (a father is listed before its "
                                                            "children)");
    }
    // Position and rotation are optional; when a key is absent the bone keeps the value RigBone
    // starts with.
    if (value.contains("position") &&
        !reader.Vector(value["position"], Member(field, "position"), kMaxRigExtent, bone.position))
        return false;
    if (value.contains("rotation") && !reader.Rotation(value["rotation"], Member(field, "rotation"), bone.rotation))
        return false;
    // The father's path is already complete, so one join is enough: "Root/Pelvis" and "Spine" give
    // "Root/Pelvis/Spine". BuildClip uses this path to address the bone's curves.
    bone.path = bone.parent < 0 ? bone.name : rig.bones[bone.parent].path + "/" + bone.name;
    rig.bones.push_back(bone);
    return true;
}

// Reads one box and appends it to the rig. All bones have to be parsed before the first part,
// because the bone's name is turned into its index here.
bool ParsePart(Reader& reader, const Json& value, const std::string& field, Rig& rig)
{
    if (!reader.Keys(value, field, {"bone", "min", "max", "top", "blend"}))
        return false;
    RigPart part;
    std::string bone;
    if (!reader.Required(value, "bone", Member(field, "bone"), "every part names its bone", bone))
        return false;
    part.bone = rig.FindBone(bone);
    if (part.bone < 0)
    {
        std::vector<std::string> names;
        for (const RigBone& b : rig.bones)
            names.push_back(b.name);
        return reader.Fail(Member(field, "bone"),
                           "no bone \"" + bone + "\" in the rig" + DidYouMean(CloseNames(bone, names)));
    }
    // Presence is tested before the corners are read, because indexing a const JSON object by a
    // key it lacks is undefined.
    for (const char* key : {"min", "max"})
    {
        if (!value.contains(key))
            return reader.Fail(Member(field, key), "every part gives its box's \"min\" and \"max\" corners");
    }
    if (!reader.Vector(value["min"], Member(field, "min"), kMaxRigExtent, part.min) ||
        !reader.Vector(value["max"], Member(field, "max"), kMaxRigExtent, part.max))
        return false;
    for (int axis = 0; axis < 3; axis++)
    {
        // Equal corners are refused too, so a box has a thickness along every axis. The message
        // names the first axis that fails, for example "parts[0].max[1]" for y.
        if (!(part.min[axis] < part.max[axis]))
            return reader.Fail(Index(Member(field, "max"), axis), "the box's max corner is not above its min corner");
    }
    // The two factors scale x and z at the top. Zero is allowed and shrinks the top to a line or a
    // point; MakeRigMeshFrom has a fallback normal for that case.
    if (value.contains("top") && !reader.Numbers(value["top"], Member(field, "top"), 2, 0.0F, 10.0F, part.topScale))
        return false;
    if (!reader.Optional(value, "blend", Member(field, "blend"), part.blend, 0.0, 1.0))
        return false;
    // Blending shares the joint's vertices with the father bone, and a bone without one has nobody
    // to share with. A blend of 0 is fine on such a bone.
    if (part.blend > 0.0F && rig.bones[part.bone].parent < 0)
        return reader.Fail(Member(field, "blend"), "the bone \"" + bone + "\" has no father bone to blend with");
    rig.parts.push_back(part);
    return true;
}

// Each bone's rest pose in the space of the figure's object.
void RestPoses(const Rig& rig, std::vector<Vector3f>& positions, std::vector<Quaternionf>& rotations)
{
    // One forward pass is enough because a father's index is smaller than its children's, so its
    // pose is finished when a child needs it.
    positions.resize(rig.bones.size());
    rotations.resize(rig.bones.size());
    for (size_t i = 0; i < rig.bones.size(); i++)
    {
        const RigBone& bone = rig.bones[i];
        if (bone.parent < 0)
        {
            positions[i] = bone.position;
            rotations[i] = bone.rotation;
            continue;
        }
        // The bone's offset is turned by the father's rotation before it is added. With an
        // unturned father at (0, 0.95, 0) and an offset of (0, 0.12, 0) the bone rests at (0,
        // 1.07, 0).
        positions[i] = positions[bone.parent] + rotations[bone.parent] * bone.position;
        // Normalized at each step so that rounding errors do not build up along a chain of bones.
        rotations[i] = NormalizeSafe(rotations[bone.parent] * bone.rotation);
    }
}
} // namespace

// Searches in rig order and returns the first match, or -1 when there is none. ParseBone uses the
// -1 to detect duplicates as well as unknown fathers.
int Rig::FindBone(const std::string& name) const
{
    for (size_t i = 0; i < bones.size(); i++)
    {
        if (bones[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Empties the rig first, then reads bones before parts, since parts refer to bones by name. After
// a failure the rig holds whatever was read before the mistake and should not be used.
bool ParseRig(const Json& document, Rig& rig, std::string& field, std::string& message)
{
    rig = Rig();
    Reader reader(field, message);
    // The empty field marks the top level, so names in messages start directly with "bones" or
    // "parts".
    if (!reader.Keys(document, "", {"bones", "parts"}))
        return false;
    if (!document.contains("bones"))
        return reader.Fail("bones", "a rig lists its \"bones\"");
    const Json& bones = document["bones"];
    if (!reader.List(bones, "bones", 1, kMaxRigBones))
        return false;
    for (size_t i = 0; i < bones.size(); i++)
    {
        if (!ParseBone(reader, bones[i], Index("bones", i), rig))
            return false;
    }
    // Parts are optional: a rig without them still serves skeletons and clips, and MakeRigMeshFrom
    // is what refuses it.
    if (document.contains("parts"))
    {
        const Json& parts = document["parts"];
        if (!reader.List(parts, "parts", 0, kMaxRigParts))
            return false;
        for (size_t i = 0; i < parts.size(); i++)
        {
            if (!ParsePart(reader, parts[i], Index("parts", i), rig))
                return false;
        }
    }
    return true;
}

// Clears `field` first because a syntax or nesting error belongs to no field, and an old name must
// not be left beside the new message.
bool ParseRigText(const std::string& text, Rig& rig, std::string& field, std::string& message)
{
    Json document;
    field.clear();
    if (!ParseJsonText(text, document, message))
        return false;
    return ParseRig(document, rig, field, message);
}

namespace
{
// The rig of the text read from the file at `path`; `message` names the file.
bool ParseRigFileText(const std::string& text, const std::string& path, Rig& rig, std::string& field,
                      std::string& message)
{
    Json document;
    if (!ParseJsonText(text, document, message))
    {
        // ParseJsonText words its messages to follow a name ("is not valid JSON: ..."), so the
        // path is joined with a space here rather than through InFile.
        message = path + " " + message;
        return false;
    }
    if (ParseRig(document, rig, field, message))
        return true;
    message = InFile(path, field, message);
    return false;
}
} // namespace

// The message names the file and the field inside it; on a mistake in the rig's content `field`
// holds that inner field too. The && skips parsing when the file could not be read.
bool ReadRigFile(const std::string& contentFolder, const std::string& relative, Rig& rig, std::string& field,
                 std::string& message)
{
    std::string text;
    std::string path;
    field.clear();
    return ReadContentText(contentFolder, relative, text, path, message) &&
           ParseRigFileText(text, path, rig, field, message);
}

// The description has to be an object that contains "rig": the loop refuses other keys but does
// not notice when "rig" itself is absent. A mesh that is returned is newly made for the caller.
Mesh* MakeRigMesh(const std::string& contentFolder, const Json& description, const std::string& name,
                  std::string& field, std::string& message)
{
    for (const auto& item : description.items())
    {
        if (item.key() != "rig")
        {
            field = "mesh." + item.key();
            message = "unknown key (a rig's mesh has only \"rig\")";
            return nullptr;
        }
    }
    // Set before anything can fail below. Mistakes inside the rig file report their own field
    // through `inner`, which is already part of the message, so `field` keeps pointing at the
    // asset's key.
    field = "mesh.rig";
    const Json& file = description["rig"];
    if (!file.is_string())
    {
        message = "expected a string, got " + DescribeJsonType(file);
        return nullptr;
    }
    Rig rig;
    std::string inner;
    if (!ReadRigFile(contentFolder, file.get<std::string>(), rig, inner, message))
        return nullptr;
    // The messages of MakeRigMeshFrom have no subject ("has no parts to make a mesh of"), so the
    // file's name is put in front of them.
    Mesh* mesh = MakeRigMeshFrom(rig, name, message);
    if (mesh == nullptr)
        message = file.get<std::string>() + " " + message;
    return mesh;
}

// Builds each part as six separate faces of four vertices, 24 vertices and 36 indices per box,
// because corners shared between faces could not have a normal and texture coordinates per face.
// Vertices are stored in the figure's space at rest, and the bind poses lead from there into each
// bone's space. Indices are 16 bits wide, so there may be at most 65536 vertices; 256 parts make
// 6144.
Mesh* MakeRigMeshFrom(const Rig& rig, const std::string& name, std::string& message)
{
    if (rig.parts.empty())
    {
        message = "has no parts to make a mesh of";
        return nullptr;
    }

    std::vector<Vector3f> restPositions;
    std::vector<Quaternionf> restRotations;
    RestPoses(rig, restPositions, restRotations);

    // The faces of a unit cube, as the built-in cube lays them out (so that
    // the winding agrees): outward normal, right and up.
    struct Face
    {
        Vector3f normal, right, up;
    };
    const Face faces[] = {
        {Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(0, 0, -1), Vector3f(-1, 0, 0), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(-1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, 1, 0)},
        {Vector3f(0, 1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, 1)},
        {Vector3f(0, -1, 0), Vector3f(-1, 0, 0), Vector3f(0, 0, -1)},
    };
    // The corners run round the face: lower left, lower right, upper right, upper left. The
    // triangles and the edges used for the normal depend on this order.
    const Vector2f corners[4] = {Vector2f(-0.5F, -0.5F), Vector2f(0.5F, -0.5F), Vector2f(0.5F, 0.5F),
                                 Vector2f(-0.5F, 0.5F)};

    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv;
    std::vector<BoneInfluence> weights;
    std::vector<std::uint16_t> triangles;
    for (const RigPart& part : rig.parts)
    {
        // Centre and size map the unit cube onto the box. With min.y 0 and max.y 0.45 the centre
        // is 0.225 and the size 0.45, so a unit y of 0.5 lands on 0.45 and -0.5 on 0.
        const Vector3f centre = (part.min + part.max) * 0.5F;
        const Vector3f size = part.max - part.min;
        // The face nearer the bone's origin is the one at the joint.
        const bool jointAtTop = std::fabs(part.max.y) < std::fabs(part.min.y);
        const int parent = rig.bones[part.bone].parent;
        // Maps a unit cube corner into the bone's space. The top factors apply to the offset from
        // the box's centre, so a box that sits beside the bone's origin tapers about its own axis.
        const auto local = [&](const Vector3f& unit)
        {
            const bool top = unit.y > 0.0F;
            const float sx = top ? part.topScale[0] : 1.0F;
            const float sz = top ? part.topScale[1] : 1.0F;
            return Vector3f(centre.x + unit.x * size.x * sx, centre.y + unit.y * size.y,
                            centre.z + unit.z * size.z * sz);
        };
        for (const Face& face : faces)
        {
            // Taken before the face's vertices are added, so it is the index of the face's first
            // corner. The positions are pushed in the second corner loop, after the normal is
            // known.
            const std::uint16_t first = static_cast<std::uint16_t>(positions.size());
            Vector3f points[4];
            for (int c = 0; c < 4; c++)
            {
                // Each component comes out as -0.5 or 0.5, so testing the sign of unit.y cleanly
                // separates top from bottom. The first corner of the +z face is (-0.5, -0.5, 0.5).
                const Vector3f unit = face.normal * 0.5F + face.right * corners[c].x + face.up * corners[c].y;
                points[c] = local(unit);
                BoneInfluence influence;
                // A box from y 0 to 0.45 has its joint at the bottom; one hanging from 0 down to
                // -0.4 has it at the top. When both ends are equally far from the origin the
                // bottom counts as the joint. Side faces have two corners at the joint, so they
                // bend along their length.
                const bool atJoint = jointAtTop ? unit.y > 0.0F : unit.y < 0.0F;
                if (atJoint && part.blend > 0.0F && parent >= 0)
                {
                    // The two weights add up to 1: a blend of 0.3 leaves 0.7 with the part's own
                    // bone and gives 0.3 to its father.
                    influence.weight[0] = 1.0F - part.blend;
                    influence.boneIndex[0] = part.bone;
                    influence.weight[1] = part.blend;
                    influence.boneIndex[1] = parent;
                }
                else
                {
                    influence.weight[0] = 1.0F;
                    influence.boneIndex[0] = part.bone;
                }
                // Weights are pushed here and the other channels in the loop below, both in corner
                // order, so entry i of every channel describes the same vertex. A change to one
                // loop has to keep the other in step.
                weights.push_back(influence);
            }
            // A tapered box's sides lean: the normal of the face as it is,
            // turned outwards.
            Vector3f normal = Cross(points[1] - points[0], points[3] - points[0]);
            // The flat face's nominal normal serves as the reference for "outwards", both vectors
            // being in the bone's space.
            if (Dot(normal, face.normal) < 0.0F)
                normal = -normal;
            // A top scale of 0 shrinks the top face to a line or a point, its edges' cross product
            // is zero and cannot be normalized; the untapered face's normal is used instead.
            normal = Magnitude(normal) > 1e-12F ? Normalize(normal) : face.normal;
            const Quaternionf& rotation = restRotations[part.bone];
            const Vector3f restNormal = rotation * normal;
            // The texture lies over the figure at rest at one repeat per
            // unit, projected along the axis the face looks down most, so a
            // pattern keeps its size from part to part.
            const Vector3f across(std::fabs(restNormal.x), std::fabs(restNormal.y), std::fabs(restNormal.z));
            for (int c = 0; c < 4; c++)
            {
                // The corner goes from the bone's space into the figure's space at rest, with the
                // same pose that the bind poses below invert.
                const Vector3f at = restPositions[part.bone] + rotation * points[c];
                positions.push_back(at);
                normals.push_back(restNormal);
                // Ties go to y first, then x. A face looking up or down takes x and z as its
                // texture coordinates, one looking along x takes z and y, and one looking along z
                // takes x and y.
                if (across.y >= across.x && across.y >= across.z)
                    uv.push_back(Vector2f(at.x, at.z));
                else if (across.x >= across.z)
                    uv.push_back(Vector2f(at.z, at.y));
                else
                    uv.push_back(Vector2f(at.x, at.y));
            }
            // Splits the face along the diagonal from corner 0 to corner 2. The first face of the
            // second box starts at 24 and gives 24, 25, 26 and 24, 26, 27.
            triangles.insert(triangles.end(),
                             {first, static_cast<std::uint16_t>(first + 1), static_cast<std::uint16_t>(first + 2),
                              first, static_cast<std::uint16_t>(first + 2), static_cast<std::uint16_t>(first + 3)});
        }
    }

    // One inverse rest pose per bone in rig order, including bones without a part. With the bones
    // at rest, pose and inverse cancel and the vertices stay where they were stored. The
    // renderer's bone list has to follow the same order, which ExpandSkeletons takes care of.
    std::vector<Matrix4x4f> bindPoses(rig.bones.size());
    for (size_t i = 0; i < rig.bones.size(); i++)
        bindPoses[i].SetTRInverse(restPositions[i], restRotations[i]);

    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID(Mesh)));
    mesh->Reset();
    mesh->SetName(name.c_str());
    const int count = static_cast<int>(positions.size());
    // All per-vertex channels are given the same count, and the && chain stops at the first
    // channel that is refused.
    const bool made = mesh->SetVertices(positions.data(), static_cast<unsigned>(count)) &&
                      mesh->SetNormals(normals.data(), count) && mesh->SetUV(uv.data(), count) &&
                      mesh->SetTriangles(triangles.data(), static_cast<unsigned>(triangles.size()), 0, false) &&
                      mesh->SetBoneWeights(weights.data(), count);
    if (!made)
    {
        // The mesh has not been handed to anyone yet, so it is deleted here.
        delete mesh;
        message = "makes a mesh whose channels were refused";
        return nullptr;
    }
    mesh->SetBindposes(bindPoses.data(), static_cast<int>(bindPoses.size()));
    // Comes after the vertices are in place, because the bounds are computed from them.
    mesh->RecalculateBounds();
    return mesh;
}

namespace
{
// One key as written in the file. The two flags say which channels it gives; a value whose flag is
// false was not in the file and must not be used.
struct ClipKey
{
    float time;
    bool hasRotation = false;
    bool hasPosition = false;
    Quaternionf rotation;
    Vector3f position;
};

// A clip as read and checked but not yet bound to curves. Each list of keys is in strictly rising
// time, and a bone the clip does not mention has no entry in the map.
struct ParsedClip
{
    std::string name;
    float length = 1.0F;
    bool loop = false;
    // By bone index.
    std::map<int, std::vector<ClipKey>> keys;
};

// Reads one clip into `clip`, turning bone names into rig indices. On failure the clip is left
// partly filled, and ParseClips drops it.
bool ParseClip(Reader& reader, const std::string& name, const Json& value, const std::string& field, const Rig& rig,
               ParsedClip& clip)
{
    clip.name = name;
    if (!reader.Keys(value, field, {"length", "loop", "bones"}))
        return false;
    if (!reader.Required(value, "length", Member(field, "length"), "every clip gives its length in seconds",
                         clip.length, 0.0, kMaxClipLength))
        return false;
    // Times are checked against the length as written, not as rounded to a float.
    const double length = value["length"].get<double>();
    // Tested on the float, because a tiny length such as 1e-60 is above 0 as written but rounds to
    // 0. CoveringKeys needs a length above 0 to place its first and last key apart.
    if (!(clip.length > 0.0F))
        return reader.Fail(Member(field, "length"), "a clip lasts longer than 0 seconds");
    if (!reader.Optional(value, "loop", Member(field, "loop"), clip.loop))
        return false;
    if (!value.contains("bones"))
        return reader.Fail(Member(field, "bones"), "a clip keys its \"bones\"");
    const Json& bones = value["bones"];
    if (!bones.is_object())
        return reader.Fail(Member(field, "bones"),
                           "expected an object of key lists by bone name, got " + DescribeJsonType(bones));
    // The names in a JSON object are distinct here, so more entries than bones means at least one
    // is unknown; refusing at once also bounds the loop below.
    if (bones.size() > rig.bones.size())
        return reader.Fail(Member(field, "bones"), "more bones are keyed than the rig has");
    for (const auto& item : bones.items())
    {
        const std::string boneField = Member(Member(field, "bones"), item.key());
        const int bone = rig.FindBone(item.key());
        if (bone < 0)
        {
            std::vector<std::string> names;
            for (const RigBone& b : rig.bones)
                names.push_back(b.name);
            return reader.Fail(boneField,
                               "no bone \"" + item.key() + "\" in the rig" + DidYouMean(CloseNames(item.key(), names)));
        }
        const Json& list = item.value();
        if (!reader.List(list, boneField, 1, kMaxClipKeys))
            return false;
        // Creates the bone's list. Bone names are unique in both the rig and the object, so it
        // starts empty and the first key has no predecessor to compare with.
        std::vector<ClipKey>& keys = clip.keys[bone];
        for (size_t k = 0; k < list.size(); k++)
        {
            const std::string keyField = Index(boneField, k);
            const Json& entry = list[k];
            if (!reader.Keys(entry, keyField, {"time", "rotation", "position"}))
                return false;
            ClipKey key;
            if (!reader.Required(entry, "time", Member(keyField, "time"), "every key gives its time in seconds",
                                 key.time, 0.0, length))
                return false;
            // Compares the times as floats, so two that differ as written but round to the same
            // float are refused too. Equal times would leave a span of no width between two keys.
            if (!keys.empty() && !(key.time > keys.back().time))
                return reader.Fail(Member(keyField, "time"), "the keys' times must rise");
            // A key without either value would set nothing, and BuildClip would silently skip it.
            if (!entry.contains("rotation") && !entry.contains("position"))
                return reader.Fail(keyField, "a key gives a \"rotation\", a \"position\" or both");
            if (entry.contains("rotation"))
            {
                key.hasRotation = true;
                if (!reader.Rotation(entry["rotation"], Member(keyField, "rotation"), key.rotation))
                    return false;
            }
            if (entry.contains("position"))
            {
                key.hasPosition = true;
                if (!reader.Vector(entry["position"], Member(keyField, "position"), kMaxRigExtent, key.position))
                    return false;
            }
            keys.push_back(key);
        }
    }
    return true;
}

// Appends the clips of the document to `clips`. The "rig" key is accepted but not read;
// MakeRigClip reads it, and the other callers supply the rig themselves.
bool ParseClips(const Json& document, const Rig& rig, std::vector<ParsedClip>& clips, std::string& field,
                std::string& message)
{
    Reader reader(field, message);
    if (!reader.Keys(document, "", {"rig", "clips"}))
        return false;
    if (!document.contains("clips"))
        return reader.Fail("clips", "a clip file lists its \"clips\" by name");
    const Json& list = document["clips"];
    if (!list.is_object())
        return reader.Fail("clips", "expected an object of clips by name, got " + DescribeJsonType(list));
    // The count is checked before any clip is parsed, so an oversized file costs no further work.
    if (list.size() > kMaxRigClips)
        return reader.Fail("clips", "the file has " + std::to_string(list.size()) + " clips; at most " +
                                        std::to_string(kMaxRigClips) + " are allowed");
    for (const auto& item : list.items())
    {
        ParsedClip clip;
        if (item.key().empty())
            return reader.Fail("clips", "a clip's name is empty");
        if (!ParseClip(reader, item.key(), item.value(), Member("clips", item.key()), rig, clip))
            return false;
        clips.push_back(std::move(clip));
    }
    return true;
}

// The keys of one channel of one bone, made to cover the whole clip: the
// first value holds from time 0, the last to the end; a looping clip ends
// where it began.
template<class T>
std::vector<KeyframeTpl<T>> CoveringKeys(const std::vector<std::pair<float, T>>& given, const T& rest, float length,
                                         bool loop)
{
    // The result has at least two keys, at 0 and at `length`, as long as the given times lie in
    // that range and the length is above 0.
    std::vector<KeyframeTpl<T>> keys;
    // The clip leaves this channel alone, so the bone is held at its rest value from start to end.
    if (given.empty())
    {
        keys.push_back(KeyframeTpl<T>(0.0F, rest));
        keys.push_back(KeyframeTpl<T>(length, rest));
        return keys;
    }
    // Keys at 0.5 and 1 in a clip of length 2 become keys at 0, 0.5, 1 and 2, the one at 0
    // repeating the value from 0.5.
    if (given.front().first > 0.0F)
        keys.push_back(KeyframeTpl<T>(0.0F, given.front().second));
    for (const auto& key : given)
        keys.push_back(KeyframeTpl<T>(key.first, key.second));
    // A key written exactly at the length rounds to the same float as the length, so no second key
    // is added there and its own value stands, even in a looping clip. For keys of 4 degrees at 0
    // and 8 degrees at 1 in a looping clip of length 2, a key of 4 degrees is added at 2.
    if (given.back().first < length)
        keys.push_back(KeyframeTpl<T>(length, loop ? keys.front().value : given.back().second));
    return keys;
}

// Makes a new clip for the caller with one curve per bone and channel that `rotated` and `moved`
// mark; both need an entry for each bone of the rig. The marks cover the whole file, so a marked
// bone may have no keys in this clip.
AnimationClip* BuildClip(const ParsedClip& parsed, const Rig& rig, const std::vector<bool>& rotated,
                         const std::vector<bool>& moved, const std::string& name, const std::string& under)
{
    AnimationClip* clip = static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
    clip->Reset();
    clip->SetName(name.c_str());
    clip->SetSampleRate(kClipSampleRate);
    const int wrap = parsed.loop ? kWrapModeLoop : kWrapModeClampForever;
    for (size_t b = 0; b < rig.bones.size(); b++)
    {
        const RigBone& bone = rig.bones[b];
        // Curves find their bone by this path below the animated object: with `under` "Stand" the
        // bone "Root/Pelvis" is addressed as "Stand/Root/Pelvis".
        const std::string path = under.empty() ? bone.path : under + "/" + bone.path;
        std::vector<std::pair<float, Quaternionf>> rotations;
        std::vector<std::pair<float, Vector3f>> positions;
        // A bone without keys leaves both lists empty, and CoveringKeys then fills in its rest
        // values.
        const auto found = parsed.keys.find(static_cast<int>(b));
        if (found != parsed.keys.end())
        {
            for (const ClipKey& key : found->second)
            {
                // The channels are separated because a key may give just one of them. A key with a
                // position alone adds nothing to the rotation curve, which then runs straight on
                // between its own keys.
                if (key.hasRotation)
                    rotations.emplace_back(key.time, key.rotation);
                if (key.hasPosition)
                    positions.emplace_back(key.time, key.position);
            }
        }
        if (rotated[b])
        {
            AnimationClip::QuaternionCurve curve;
            curve.path = path;
            const std::vector<KeyframeTpl<Quaternionf>> keys =
                CoveringKeys(rotations, bone.rotation, parsed.length, parsed.loop);
            curve.curve.Assign(keys.data(), keys.data() + keys.size());
            // A quaternion and its negative are the same rotation, but blending between them
            // component by component goes astray. The signs are aligned before the ends are
            // compared below, since that test depends on them.
            EnsureQuaternionContinuity(curve.curve);
            const int last = curve.curve.GetKeyCount() - 1;
            // Round the loop smoothly, unless the ends are opposite signs of
            // one rotation (a whole turn), where the one-sided slopes serve.
            if (parsed.loop && Dot(curve.curve.GetKey(0).value, curve.curve.GetKey(last).value) > 0.0F)
            {
                // Both ends take their slope across the seam, so the motion leaves the last key
                // the way it enters the first.
                RecalculateSplineSlopeLoop(curve.curve, 0, 0.0F);
                RecalculateSplineSlopeLoop(curve.curve, last, 0.0F);
            }
            // Decides what is played outside the keyed range, before the first key as well as
            // after the last.
            curve.curve.SetPreInfinity(wrap);
            curve.curve.SetPostInfinity(wrap);
            clip->GetRotationCurves().push_back(curve);
        }
        if (moved[b])
        {
            AnimationClip::Vector3Curve curve;
            curve.path = path;
            const std::vector<KeyframeTpl<Vector3f>> keys =
                CoveringKeys(positions, bone.position, parsed.length, parsed.loop);
            curve.curve.Assign(keys.data(), keys.data() + keys.size());
            const int count = curve.curve.GetKeyCount();
            for (int k = 0; k < count; k++)
            {
                // In a looping clip the first and last key take their slopes across the seam; the
                // keys between them, and every key of a clip that does not loop, take the ordinary
                // slope.
                if (parsed.loop && (k == 0 || k == count - 1))
                    RecalculateSplineSlopeLoop(curve.curve, k, 0.0F);
                else
                    RecalculateSplineSlope(curve.curve, k, 0.0F);
            }
            curve.curve.SetPreInfinity(wrap);
            curve.curve.SetPostInfinity(wrap);
            clip->GetPositionCurves().push_back(curve);
        }
    }
    return clip;
}
} // namespace

namespace
{
// The named clip of a file's parsed clips, keyed over the bones any clip of
// the file turns or moves.
AnimationClip* BuildNamedClip(const std::vector<ParsedClip>& clips, const Rig& rig, const std::string& name,
                              std::string& field, std::string& message, const std::string& under)
{
    // Gathered over all clips, one flag per bone. If one clip turns the spine and another only
    // moves the pelvis, both clips get a spine rotation and a pelvis position curve.
    std::vector<bool> rotated(rig.bones.size(), false);
    std::vector<bool> moved(rig.bones.size(), false);
    const ParsedClip* wanted = nullptr;
    std::vector<std::string> names;
    for (const ParsedClip& clip : clips)
    {
        names.push_back(clip.name);
        // The loop goes on after the wanted clip is found, because the later clips still
        // contribute to the flags and to the names for suggestions.
        if (clip.name == name)
            wanted = &clip;
        for (const auto& entry : clip.keys)
        {
            for (const ClipKey& key : entry.second)
            {
                rotated[entry.first] = rotated[entry.first] || key.hasRotation;
                moved[entry.first] = moved[entry.first] || key.hasPosition;
            }
        }
    }
    // Nothing has been created at this point, so there is nothing to release. Callers that know
    // the file add its path to the message.
    if (wanted == nullptr)
    {
        field = "clips";
        message = "no clip \"" + name + "\" in the file" + DidYouMean(CloseNames(name, names));
        return nullptr;
    }
    return BuildClip(*wanted, rig, rotated, moved, name, under);
}

// The clip file parsed last, with its rig. A scene takes each of its clips
// from the same file, and every level of the game names the same clips: the
// file is parsed once for all of them while its text and its rig's text stay
// the same.
struct ParsedClipFile
{
    // `path` is the resolved path, while `rigPath` is the name as the clip file gives it, to be
    // resolved again on each use. An empty `path` means that nothing is stored.
    std::string path;
    std::string text;
    std::string rigPath;
    std::string rigText;
    Rig rig;
    std::vector<ParsedClip> clips;
};

// A single entry that lives as long as the program. All calls of MakeRigClip share and replace it,
// so they must not run at the same time.
ParsedClipFile& LastClipFile()
{
    static ParsedClipFile file;
    return file;
}
} // namespace

// Uses the rig it is given, whatever the document's own "rig" key says. A mistake is reported by
// its field within the document, without a file name.
AnimationClip* MakeRigClipFrom(const Json& document, const Rig& rig, const std::string& name, std::string& field,
                               std::string& message, const std::string& under)
{
    field.clear();
    std::vector<ParsedClip> clips;
    if (!ParseClips(document, rig, clips, field, message))
        return nullptr;
    return BuildNamedClip(clips, rig, name, field, message, under);
}

// Passes no `under`, so the bones' paths follow the default in the declaration of MakeRigClipFrom.
AnimationClip* MakeRigClipFromText(const std::string& text, const Rig& rig, const std::string& name, std::string& field,
                                   std::string& message)
{
    Json document;
    field.clear();
    if (!ParseJsonText(text, document, message))
        return nullptr;
    return MakeRigClipFrom(document, rig, name, field, message);
}

// Reads the clip file on every call and saves only the parsing when neither text has changed. On
// failure `field` remains "clip", the asset's own key, and the place inside the file is told in
// the message.
AnimationClip* MakeRigClip(const std::string& contentFolder, const std::string& relative, const std::string& name,
                           std::string& field, std::string& message, const std::string& under)
{
    field = "clip";
    std::string text;
    std::string path;
    if (!ReadContentText(contentFolder, relative, text, path, message))
        return nullptr;
    std::string inner;
    ParsedClipFile& last = LastClipFile();
    // Whole texts are compared, so an edit is noticed even if the file's size and time stay the
    // same. A different file replaces the entry.
    if (!last.path.empty() && last.path == path && last.text == text)
    {
        std::string rigText;
        std::string rigPath;
        std::string ignored;
        // If the rig can't be read any more, this error is dropped and the full path below runs,
        // which meets the same problem and reports it.
        if (ReadContentText(contentFolder, last.rigPath, rigText, rigPath, ignored) && rigText == last.rigText)
        {
            // A name that is not in the file gets the same message here as after a fresh parse.
            AnimationClip* clip = BuildNamedClip(last.clips, last.rig, name, inner, message, under);
            if (clip == nullptr)
                message = InFile(path, inner, message);
            return clip;
        }
    }
    // Emptied before parsing, so a failure below leaves no entry and the next call starts afresh.
    last = ParsedClipFile();

    Json document;
    if (!ParseJsonText(text, document, message))
    {
        message = path + " " + message;
        return nullptr;
    }
    // The tests stand in this order because indexing by key is valid on an object only. ParseClips
    // lets "rig" through unread, so its type has to be checked here.
    if (!document.is_object() || !document.contains("rig") || !document["rig"].is_string())
    {
        message = InFile(path, "rig", "a clip file names the rig file of its bones");
        return nullptr;
    }
    const std::string rigRelative = document["rig"].get<std::string>();
    std::string rigText;
    std::string rigPath;
    Rig rig;
    if (!ReadContentText(contentFolder, rigRelative, rigText, rigPath, message) ||
        !ParseRigFileText(rigText, rigPath, rig, inner, message))
    {
        // The message already names the rig file and its field, so the result leads from the clip
        // file through its "rig" key to the mistake in the rig.
        message = InFile(path, "rig", message);
        return nullptr;
    }
    std::vector<ParsedClip> clips;
    if (!ParseClips(document, rig, clips, inner, message))
    {
        message = InFile(path, inner, message);
        return nullptr;
    }
    // Has to come before the moves below, which empty `clips` and `rig`. When the name is unknown
    // the file itself was still parsed correctly, so it is stored all the same and a call for
    // another clip can use it.
    AnimationClip* clip = BuildNamedClip(clips, rig, name, inner, message, under);
    if (clip == nullptr)
        message = InFile(path, inner, message);
    last.path = path;
    last.text = std::move(text);
    last.rigPath = rigRelative;
    last.rigText = std::move(rigText);
    last.rig = std::move(rig);
    last.clips = std::move(clips);
    return clip;
}

// Adds the bones of each object with a skeleton as objects of their own and replaces the
// {"skeleton": ...} form of m_Bones by a list of them. Everything is done on a copy, so the scene
// is unchanged if one of the checks in this function fails; the parent check at the end already
// sees the expanded scene.
bool ExpandSkeletons(SceneDescription& scene, const std::string& contentFolder, std::string& error)
{
    std::vector<SceneObjectDescription> objects;
    // Each skeleton's object by name, with its bones' names in rig order.
    std::map<std::string, std::vector<std::string>> skeletons;
    std::map<std::string, int> nameCounts;
    for (const SceneObjectDescription& object : scene.objects)
        nameCounts[object.name]++;
    // Bones put in so far: the scene with all of them stays within the limit.
    size_t added = 0;
    for (const SceneObjectDescription& object : scene.objects)
    {
        objects.push_back(object);
        if (object.skeleton.empty())
            continue;
        const std::string place = ObjectPlace(object.name);
        // The bones name this object as their parent and m_Bones looks the skeleton up by it, so
        // the name has to identify one object.
        if (nameCounts[object.name] != 1)
        {
            error = DescriptionError(scene.file, place, "skeleton",
                                     "\"" + object.name +
                                         "\" names more than one object; a skeleton's object needs a name of its own");
            return false;
        }
        Rig rig;
        std::string field, message;
        if (!ReadRigFile(contentFolder, object.skeleton, rig, field, message))
        {
            error = DescriptionError(scene.file, place, "skeleton", message);
            return false;
        }
        // Tested before the bones are added. With 10 objects in the scene and two skeletons of 20
        // bones, the second test compares 10 + 20 + 20 = 50 with the limit.
        if (scene.objects.size() + added + rig.bones.size() > kMaxSceneObjects)
        {
            error = DescriptionError(scene.file, place, "skeleton",
                                     "the scene would have more than " + std::to_string(kMaxSceneObjects) + " objects");
            return false;
        }
        // Filled in rig order, the order of the mesh's bind poses and bone indices.
        std::vector<std::string>& names = skeletons[object.name];
        for (const RigBone& bone : rig.bones)
        {
            SceneObjectDescription made;
            made.name = bone.name;
            made.layer = object.layer;
            made.active = object.active;
            made.position = bone.position;
            made.rotation = bone.rotation;
            // A bone without a father hangs directly on the skeleton's object. Fathers come first
            // in the rig, so each parent also stands before its children in the scene's list.
            made.parent = bone.parent < 0 ? object.name : rig.bones[bone.parent].name;
            objects.push_back(made);
            names.push_back(bone.name);
            added++;
        }
    }
    // Renderers and clips find bones by name: one object each.
    for (const SceneObjectDescription& object : objects)
        nameCounts[object.name] = 0;
    // The counts are set to zero in a pass of their own: doing both in one loop would wipe out
    // earlier objects of the same name.
    for (const SceneObjectDescription& object : objects)
        nameCounts[object.name]++;
    for (const auto& skeleton : skeletons)
    {
        for (const std::string& bone : skeleton.second)
        {
            // This also refuses two figures that use the same rig file in one scene, since a bone
            // such as "Root" would then be counted twice.
            if (nameCounts[bone] != 1)
            {
                error = DescriptionError(scene.file, ObjectPlace(skeleton.first), "skeleton",
                                         "the bone \"" + bone +
                                             "\" shares its name with another object of the scene; bones are found "
                                             "by their names");
                return false;
            }
        }
    }
    for (SceneObjectDescription& object : objects)
    {
        for (size_t i = 0; i < object.components.size(); i++)
        {
            SceneComponentDescription& component = object.components[i];
            // An m_Bones written out as a plain list is not an object and passes through
            // unchanged.
            if (!component.fields.is_object() || !component.fields.contains("m_Bones"))
                continue;
            Json& bones = component.fields["m_Bones"];
            if (!bones.is_object() || !bones.contains("skeleton"))
                continue;
            const std::string place = ObjectPlace(object.name, component.className);
            const std::string field = "components[" + std::to_string(i) + "].fields.m_Bones";
            // No other key may stand beside "skeleton", because the whole object is replaced by
            // the list and anything else in it would be lost without a word.
            if (bones.size() != 1 || !bones["skeleton"].is_string())
            {
                error =
                    DescriptionError(scene.file, place, field,
                                     "expected {\"skeleton\": OBJECT}, the object whose skeleton's bones these are");
                return false;
            }
            // Copied out of the JSON value, which is overwritten further down.
            const std::string owner = bones["skeleton"].get<std::string>();
            const auto found = skeletons.find(owner);
            if (found == skeletons.end())
            {
                error = DescriptionError(scene.file, place, field, "no object \"" + owner + "\" with a skeleton");
                return false;
            }
            Json list = Json::array();
            // Each bone becomes a reference to the Transform of the object with its name; the
            // uniqueness check above makes sure that this is the bone.
            for (const std::string& bone : found->second)
                list.push_back({{"object", bone}, {"component", "Transform"}});
            bones = list;
        }
    }
    // The parents are checked after the swap, so that names referring to bones that were just
    // added can be found.
    scene.objects = std::move(objects);
    return CheckSceneParents(scene, error);
}

// The limits in this text (64 bones, 256 parts, 600 seconds, 1024 keys, names of 64 characters)
// are written out by hand, so they have to be changed together with the constants the parser
// checks. The raw string ends at the first closing parenthesis followed by a double quote, a pair
// the text itself must not contain.
std::string RigReferenceText()
{
    return R"(
## Rigs and clips

A skinned figure is described by two files in the content folder. A **rig file** names the bones and the boxes of
the body around them:

```json
{"bones": [{"name": "Root"},
           {"name": "Pelvis", "parent": "Root", "position": [0, 0.95, 0]},
           {"name": "Spine", "parent": "Pelvis", "position": [0, 0.12, 0], "rotation": [0, 0, 0]}],
 "parts": [{"bone": "Spine", "min": [-0.13, 0, -0.2], "max": [0.13, 0.45, 0.2], "top": [0.9, 1.1], "blend": 0.3}]}
```

- `bones` (1 to 64): each bone's `name` (unique, no `/`, at most 64 characters), its `parent` (a bone listed before
  it; none: the bone sits directly below the figure's object), and its rest `position` and `rotation` in its
  father's space (Euler angles in degrees about y, then x, then z, or a quaternion `[x, y, z, w]`).
- `parts` (up to 256): boxes in their `bone`'s space from the `min` to the `max` corner; `top` scales the face at
  max y about the box's axis (x, z; default `[1, 1]`); `blend` (0 to 1, default 0) is the weight the father bone
  keeps at the face nearer the bone's origin (the joint), so that the box bends there.

A **clip file** names its rig and keys the bones per clip:

```json
{"rig": "Rider/Rider.json",
 "clips": {"Stand": {"length": 2, "loop": true,
                     "bones": {"Spine": [{"time": 0, "rotation": [0, 0, 4]}, {"time": 1, "rotation": [0, 0, 8]}],
                               "Pelvis": [{"time": 0, "position": [0, 0.9, 0]}]}}}}
```

- Each clip has its `length` in seconds (above 0, at most 600), `loop` (default false) and `bones`: per bone a list
  of keys (1 to 1024) with rising `time` (0 to the length), a `rotation` and/or a `position` (the bone's local
  values, as in the rig).
- A channel's first value holds from time 0 and its last to the end; a looping clip ends where it began and
  repeats, a clip that does not loop holds its last pose.
- Every bone that any clip of the file rotates (or moves) gets that curve in every clip of the file, at its rest
  pose where a clip leaves it alone, so that cross-fading never leaves a bone where another clip put it.

In a scene:

- `{"mesh": {"rig": FILE}}`: the skinned mesh of the rig's parts (24 vertices per box, one bone, or two where a part
  blends), with the bind poses of its bones.
- `{"clip": FILE}`: the asset's clip, of the asset's name, with rotation and position curves on the bones' paths
  (`Root/Pelvis/Spine`), for the `Animation` of the figure's object. With `"under": PATH` the paths start below
  that child path of the animated object (`"under": "Stand"` gives `Stand/Root/Pelvis/Spine`): the skeleton then
  hangs on an object between the two, which can hold a rest pose of the whole figure.
- An object with `"skeleton": FILE` gets the rig's bones as its descendants, at rest, right after it (they take its
  layer and active flag). Bone names must be unique in the scene: renderers and clips find bones by name.
- A `SkinnedMeshRenderer` takes them with `"m_Bones": {"skeleton": OBJECT}` (the bones' transforms in rig order).

```json
{"assets": {"Rider": {"mesh": {"rig": "Rider/Rider.json"}}, "Stand": {"clip": "Rider/Clips.json"}},
 "objects": [{"name": "Figure", "skeleton": "Rider/Rider.json",
              "components": [{"class": "Animation", "fields": {"m_Animation": {"asset": "Stand"},
                                                                "m_Animations": [{"asset": "Stand"}]}}]},
             {"name": "Body", "parent": "Figure",
              "components": [{"class": "SkinnedMeshRenderer", "fields": {"m_Mesh": {"asset": "Rider"},
                                                                        "m_Bones": {"skeleton": "Figure"}}}]}]}
```
)";
}
