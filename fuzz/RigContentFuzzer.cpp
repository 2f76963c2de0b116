// Fuzzes the rig and clip files of skinned figures: the input is a rig's
// text, or a rig's text and a clip file's text split at the first NUL byte
// (a fixed rig reads the clips when the fuzzed one is refused). A file is
// either refused with a message, or read within the limits and made into a
// mesh and clips whose every value is a finite number; nothing may crash or
// read out of bounds on the way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/RigContent.h"

namespace
{
const char* const kFixedRig = R"({"bones": [{"name": "Root"}, {"name": "Arm", "parent": "Root"}],
                                  "parts": [{"bone": "Arm", "min": [0, 0, 0], "max": [1, 1, 1], "blend": 0.5}]})";

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool Finite(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeDataBuilderClasses();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string rigText = input.substr(0, split);
    const std::string clipText = split == std::string::npos ? std::string() : input.substr(split + 1);

    Rig rig;
    std::string field, message;
    if (ParseRigText(rigText, rig, field, message))
    {
        Check(!rig.bones.empty() && rig.bones.size() <= kMaxRigBones && rig.parts.size() <= kMaxRigParts);
        for (size_t i = 0; i < rig.bones.size(); i++)
            Check(rig.bones[i].parent < static_cast<int>(i) && Finite(rig.bones[i].position));
        Mesh* mesh = MakeRigMeshFrom(rig, "Fuzz", message);
        if (mesh != nullptr)
        {
            Check(mesh->GetVertexCount() == static_cast<int>(24 * rig.parts.size()));
            Check(mesh->GetBindposes().size() == rig.bones.size());
            Check(mesh->GetMaxBoneIndex() < static_cast<int>(rig.bones.size()));
            for (const Vector3f& v : mesh->GetVertices())
                Check(Finite(v));
            delete mesh;
        }
        else
            Check(rig.parts.empty() && !message.empty());
    }
    else
    {
        Check(!message.empty());
        Check(ParseRigText(kFixedRig, rig, field, message));
    }
    if (clipText.empty())
        return 0;

    // The first clip's name, as an asset would ask for it; any name will do
    // for a file that is refused.
    std::string name = "Wave";
    const size_t quote = clipText.find("\"clips\"");
    if (quote != std::string::npos)
    {
        const size_t open = clipText.find('"', clipText.find('{', quote) + 1);
        const size_t close = open == std::string::npos ? open : clipText.find('"', open + 1);
        if (close != std::string::npos)
            name = clipText.substr(open + 1, close - open - 1);
    }
    AnimationClip* clip = MakeRigClipFromText(clipText, rig, name, field, message);
    if (clip == nullptr)
    {
        Check(!message.empty());
        return 0;
    }
    for (const AnimationClip::QuaternionCurve& curve : clip->GetRotationCurves())
    {
        Check(curve.curve.GetKeyCount() >= 2 && curve.curve.GetKeyCount() <= static_cast<int>(kMaxClipKeys) + 2);
        const Quaternionf q = curve.curve.Evaluate(0.5F);
        Check(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w));
    }
    for (const AnimationClip::Vector3Curve& curve : clip->GetPositionCurves())
        Check(Finite(curve.curve.Evaluate(0.5F)));
    delete clip;
    return 0;
}
