#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

class AnimationClip;
class Mesh;
struct SceneDescription;

// Skinned figures described as data in the content folder: a rig file names
// the bones (their hierarchy and rest pose) and the boxes of the body around
// them; a clip file keys the bones over time. From them the builder makes
// the skinned mesh, the animation clips with curves on the bones' paths, and
// the bone objects of a scene.
//
// Rig file ({"mesh": {"rig": FILE}}, object key "skeleton": FILE):
//   {"bones": [{"name": "Root"},
//              {"name": "Pelvis", "parent": "Root", "position": [0, 0.9, 0], "rotation": [0, 0, 0]}, ...],
//    "parts": [{"bone": "Pelvis", "min": [-0.1, -0.1, -0.2], "max": [0.1, 0.1, 0.2],
//               "top": [1, 1], "blend": 0.25}, ...]}
// Clip file (asset {"clip": FILE}: the clip of the asset's name):
//   {"rig": FILE, "clips": {"Stand": {"length": 2, "loop": true,
//                                     "bones": {"Spine": [{"time": 0, "rotation": [0, 0, 5]}, ...]}}}}

// Limits on what the files may ask for, checked before anything is sized.
const size_t kMaxRigBones = 64;
const size_t kMaxRigParts = 256;
const size_t kMaxRigClips = 256;
const size_t kMaxClipKeys = 1024;
const size_t kMaxRigNameLength = 64;
const float kMaxRigExtent = 100.0F;
const float kMaxClipLength = 600.0F;

struct RigBone
{
    std::string name;
    // Index of the father bone, -1 for a bone directly below the figure's
    // object. Fathers come before their children.
    int parent = -1;
    Vector3f position = Vector3f(0.0F, 0.0F, 0.0F);
    Quaternionf rotation = Quaternionf(0.0F, 0.0F, 0.0F, 1.0F);
    // "Root/Pelvis/Spine": the transform path below the figure's object.
    std::string path;
};

// A box in the space of its bone at rest.
struct RigPart
{
    int bone = 0;
    Vector3f min;
    Vector3f max;
    // The face at max y scaled about the box's axis by these (x, z).
    float topScale[2] = {1.0F, 1.0F};
    // The weight of the father bone at the face nearer the bone's origin
    // (the joint); 0 for a rigid part.
    float blend = 0.0F;
};

struct Rig
{
    std::vector<RigBone> bones;
    std::vector<RigPart> parts;

    int FindBone(const std::string& name) const;
};

// Reads a rig file (a path inside the content folder). False with `field`
// (the key that is wrong, below the file) and `message` on a mistake.
bool ReadRigFile(const std::string& contentFolder, const std::string& relative, Rig& rig, std::string& field,
                 std::string& message);
bool ParseRig(const nlohmann::json& document, Rig& rig, std::string& field, std::string& message);
// The same from a file's text; a text that is no JSON (or nested too deep)
// leaves `field` empty.
bool ParseRigText(const std::string& text, Rig& rig, std::string& field, std::string& message);

// The skinned mesh of {"rig": FILE}: every part's box (24 vertices with flat
// normals), weighted to its bone, with the rig's bind poses.
Mesh* MakeRigMesh(const std::string& contentFolder, const nlohmann::json& description, const std::string& name,
                  std::string& field, std::string& message);
// The same from a rig already read; `message` (to follow the file's name)
// says why not.
Mesh* MakeRigMeshFrom(const Rig& rig, const std::string& name, std::string& message);

// The clip `name` of a clip file as an animation clip. Every bone some clip
// of the file rotates (or moves) gets a rotation (or position) curve in
// every clip, holding its rest pose where the clip leaves it alone, so that
// cross-fading between clips never leaves a bone where another put it.
// The bones' paths start below `under`, a path of child objects of the
// animated object, when it is not empty.
AnimationClip* MakeRigClip(const std::string& contentFolder, const std::string& relative, const std::string& name,
                           std::string& field, std::string& message, const std::string& under = std::string());
// The same from documents already read (the rig for the bone paths).
AnimationClip* MakeRigClipFrom(const nlohmann::json& clips, const Rig& rig, const std::string& name, std::string& field,
                               std::string& message, const std::string& under = std::string());
AnimationClip* MakeRigClipFromText(const std::string& text, const Rig& rig, const std::string& name, std::string& field,
                                   std::string& message);

// Puts the bones of each object's "skeleton" rig into the scene as its
// descendants (right after it, at rest), and turns every
// "m_Bones": {"skeleton": OBJECT} of a skinned mesh renderer into the list of
// that skeleton's bone transforms in rig order. False with `error` (naming
// the file, the object and the field) on a mistake.
bool ExpandSkeletons(SceneDescription& scene, const std::string& contentFolder, std::string& error);

// The section of docs/SceneReference.md that describes rigs and clip files.
std::string RigReferenceText();
