/*
 * Holds the table of engine fields that accept only listed values and answers questions about it.
 * A lookup takes a class ID and a field path, drops element indices from the path and walks the
 * table until both path and class fit. The entry it returns is then handed to the value check or
 * to the function that words the permitted values for a message. Everything is constant data built
 * once at start-up, so callers may keep the pointers and references they get. The value lists must
 * stay above the field table, which copies them while it is being initialized.
 */
#include "Tools/DataBuilder/EnumeratedFields.h"

#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
// Marks a range without an upper end. It also works as an ordinary inclusive bound, so 2147483647
// still passes and 2147483648 does not.
const std::int64_t kAndUp = std::numeric_limits<std::int32_t>::max();

// The values each field's class gives them, named as the scripting API's
// enumerations name them where it has one.
const std::vector<EnumeratedFieldValue> kLightTypes = {{0, 0, "Spot"}, {1, 1, "Directional"}, {2, 2, "Point"}};
// Lists are matched by number alone; the names serve only the text shown to people.
const std::vector<EnumeratedFieldValue> kLightRenderModes = {
    {0, 0, "Auto"}, {1, 1, "ForcePixel"}, {2, 2, "ForceVertex"}};
const std::vector<EnumeratedFieldValue> kLightShadows = {{0, 0, "None"}, {1, 1, "Hard"}, {2, 2, "Soft"}};
// Starts at 1, so a 0 is refused here although it is valid in most neighbouring lists.
const std::vector<EnumeratedFieldValue> kClearFlags = {
    {1, 1, "Skybox"}, {2, 2, "SolidColor"}, {3, 3, "DepthOnly"}, {4, 4, "DontClear"}};
// Numbered row by row, three to a row: MiddleRight is row 1, column 2, so 1 * 3 + 2 = 5.
const std::vector<EnumeratedFieldValue> kTextAnchors = {
    {0, 0, "UpperLeft"},   {1, 1, "UpperCenter"}, {2, 2, "UpperRight"},  {3, 3, "MiddleLeft"}, {4, 4, "MiddleCenter"},
    {5, 5, "MiddleRight"}, {6, 6, "LowerLeft"},   {7, 7, "LowerCenter"}, {8, 8, "LowerRight"}};
const std::vector<EnumeratedFieldValue> kTextAlignments = {{0, 0, "Left"}, {1, 1, "Center"}, {2, 2, "Right"}};
// These belong to m_StretchParticles, which reads like a switch but takes any of six modes.
const std::vector<EnumeratedFieldValue> kParticleRenderModes = {
    {0, 0, "Billboard"}, {1, 1, "StretchedForward"},    {2, 2, "SortedBillboard"},
    {3, 3, "Stretched"}, {4, 4, "HorizontalBillboard"}, {5, 5, "VerticalBillboard"}};
// A curve's behaviour before its first key and after its last, as stored.
const std::vector<EnumeratedFieldValue> kCurveInfinities = {{0, 0, "PingPong"}, {1, 1, "Repeat"}, {2, 2, "Clamp"}};
const std::vector<EnumeratedFieldValue> kFilterModes = {{0, 0, "Point"}, {1, 1, "Bilinear"}, {2, 2, "Trilinear"}};
const std::vector<EnumeratedFieldValue> kTextureWrapModes = {{0, 0, "Repeat"}, {1, 1, "Clamp"}};
// The stored value is the position in this list, not the bit count: a 24-bit depth buffer is 2,
// and 24 itself is refused.
const std::vector<EnumeratedFieldValue> kDepthFormats = {{0, 0, "None"}, {1, 1, "Depth16"}, {2, 2, "Depth24"}};
const std::vector<EnumeratedFieldValue> kRenderTextureFormats = {{0, 0, "ARGB32"}, {1, 1, "Depth"}};
const std::vector<EnumeratedFieldValue> kInterpolations = {
    {0, 0, "None"}, {1, 1, "Interpolate"}, {2, 2, "Extrapolate"}};
const std::vector<EnumeratedFieldValue> kAxes = {{0, 0, "X"}, {1, 1, "Y"}, {2, 2, "Z"}};
const std::vector<EnumeratedFieldValue> kJointMotions = {{0, 0, "Locked"}, {1, 1, "Limited"}, {2, 2, "Free"}};
// PositionAndVelocity equals 1 + 2 but needs its own entry, because values are matched against
// ranges and never combined as flags.
const std::vector<EnumeratedFieldValue> kJointDriveModes = {
    {0, 0, "None"}, {1, 1, "Position"}, {2, 2, "Velocity"}, {3, 3, "PositionAndVelocity"}};
const std::vector<EnumeratedFieldValue> kRotationDriveModes = {{0, 0, "XAndYZ"}, {1, 1, "Slerp"}};
const std::vector<EnumeratedFieldValue> kJointProjectionModes = {
    {0, 0, "None"}, {1, 1, "PositionAndRotation"}, {2, 2, "PositionOnly"}};
const std::vector<EnumeratedFieldValue> kCombineModes = {
    {0, 0, "Average"}, {1, 1, "Minimum"}, {2, 2, "Multiply"}, {3, 3, "Maximum"}};
// The last entry covers every value from 2 up, and its name is a phrase rather than an identifier
// since it ends up in the description. A value of 3 means a grid of 2 x 2 images.
const std::vector<EnumeratedFieldValue> kFlareLayouts = {
    {0, 0, "LargeAndFourSmall"}, {1, 1, "LargeTwoMediumEightSmall"}, {2, kAndUp, "a grid of (n - 1) x (n - 1) images"}};
const std::vector<EnumeratedFieldValue> kConvertCases = {
    {0, 0, "DontConvertCase"}, {1, 1, "UpperCase"}, {2, 2, "LowerCase"}};
// One range instead of 32 entries. Its name is never printed, because a closed range is described
// by its numbers alone.
const std::vector<EnumeratedFieldValue> kLayers = {{0, 31, "Layer"}};
// The values have gaps: 3, 5, 6 and 7 lie between listed ones and are refused.
const std::vector<EnumeratedFieldValue> kWrapModes = {
    {0, 0, "Default"}, {1, 1, "Once"}, {2, 2, "Loop"}, {4, 4, "PingPong"}, {8, 8, "ClampForever"}};
// Has a gap as well: 3 is no choice between Bone2 and Bone4.
const std::vector<EnumeratedFieldValue> kSkinQualities = {
    {0, 0, "Auto"}, {1, 1, "Bone1"}, {2, 2, "Bone2"}, {4, 4, "Bone4"}};
const std::vector<EnumeratedFieldValue> kSendMessageOptions = {{0, 0, "RequireReceiver"},
                                                               {1, 1, "DontRequireReceiver"}};

// Paths are written without indices, since lookups strip them before comparing. The class name
// must be one that Object::StringToClassID knows; a row with an unknown name is skipped without a
// message and its field then takes any number. The first fitting row wins, so a second row for the
// same class and path would have no effect.
const std::vector<EnumeratedField> kFields = {
    {"GameObject", "m_Layer", kLayers},
    {"Camera", "m_ClearFlags", kClearFlags},
    {"Light", "m_Type", kLightTypes},
    {"Light", "m_RenderMode", kLightRenderModes},
    {"Light", "m_Shadows.m_Type", kLightShadows},
    {"GUIText", "m_Anchor", kTextAnchors},
    {"GUIText", "m_Alignment", kTextAlignments},
    {"TextMesh", "m_Anchor", kTextAnchors},
    {"TextMesh", "m_Alignment", kTextAlignments},
    {"ParticleRenderer", "m_StretchParticles", kParticleRenderModes},
    {"ParticleRenderer", "m_HeightCurve.m_PreInfinity", kCurveInfinities},
    {"ParticleRenderer", "m_HeightCurve.m_PostInfinity", kCurveInfinities},
    {"ParticleRenderer", "m_WidthCurve.m_PreInfinity", kCurveInfinities},
    {"ParticleRenderer", "m_WidthCurve.m_PostInfinity", kCurveInfinities},
    {"ParticleRenderer", "m_RotationCurve.m_PreInfinity", kCurveInfinities},
    {"ParticleRenderer", "m_RotationCurve.m_PostInfinity", kCurveInfinities},
    {"Texture", "m_TextureSettings.m_FilterMode", kFilterModes},
    {"Texture", "m_TextureSettings.m_WrapMode", kTextureWrapModes},
    {"RenderTexture", "m_DepthFormat", kDepthFormats},
    {"RenderTexture", "m_ColorFormat", kRenderTextureFormats},
    {"Flare", "m_TextureLayout", kFlareLayouts},
    {"Font", "m_ConvertCase", kConvertCases},
    {"Rigidbody", "m_Interpolate", kInterpolations},
    {"CapsuleCollider", "m_Direction", kAxes},
    {"PhysicMaterial", "frictionCombine", kCombineModes},
    {"PhysicMaterial", "bounceCombine", kCombineModes},
    {"ConfigurableJoint", "m_XMotion", kJointMotions},
    {"ConfigurableJoint", "m_YMotion", kJointMotions},
    {"ConfigurableJoint", "m_ZMotion", kJointMotions},
    {"ConfigurableJoint", "m_AngularXMotion", kJointMotions},
    {"ConfigurableJoint", "m_AngularYMotion", kJointMotions},
    {"ConfigurableJoint", "m_AngularZMotion", kJointMotions},
    {"ConfigurableJoint", "m_XDrive.mode", kJointDriveModes},
    {"ConfigurableJoint", "m_YDrive.mode", kJointDriveModes},
    {"ConfigurableJoint", "m_ZDrive.mode", kJointDriveModes},
    {"ConfigurableJoint", "m_AngularXDrive.mode", kJointDriveModes},
    {"ConfigurableJoint", "m_AngularYZDrive.mode", kJointDriveModes},
    {"ConfigurableJoint", "m_SlerpDrive.mode", kJointDriveModes},
    {"ConfigurableJoint", "m_RotationDriveMode", kRotationDriveModes},
    {"ConfigurableJoint", "m_ProjectionMode", kJointProjectionModes},
    {"Animation", "m_WrapMode", kWrapModes},
    {"SkinnedMeshRenderer", "m_Quality", kSkinQualities},
    {"AnimationClip", "m_Events.messageOptions", kSendMessageOptions},
    {"AnimationClip", "m_PositionCurves.curve.m_PreInfinity", kCurveInfinities},
    {"AnimationClip", "m_PositionCurves.curve.m_PostInfinity", kCurveInfinities},
    {"AnimationClip", "m_RotationCurves.curve.m_PreInfinity", kCurveInfinities},
    {"AnimationClip", "m_RotationCurves.curve.m_PostInfinity", kCurveInfinities},
    {"AnimationClip", "m_ScaleCurves.curve.m_PreInfinity", kCurveInfinities},
    {"AnimationClip", "m_ScaleCurves.curve.m_PostInfinity", kCurveInfinities},
    {"AnimationClip", "m_FloatCurves.curve.m_PreInfinity", kCurveInfinities},
    {"AnimationClip", "m_FloatCurves.curve.m_PostInfinity", kCurveInfinities},
};

// "m_Elements[2].mode" -> "m_Elements.mode".
std::string WithoutIndices(const std::string& path)
{
    // Copies only what stands outside brackets, brackets excluded. Thus
    // "m_PositionCurves[3].curve.m_PreInfinity" becomes "m_PositionCurves.curve.m_PreInfinity",
    // the form the table uses for every element of the array.
    std::string stripped;
    stripped.reserve(path.size());
    bool inIndex = false;
    for (char c : path)
    {
        if (c == '[')
            inIndex = true;
        else if (c == ']')
            inIndex = false;
        else if (!inIndex)
            stripped += c;
    }
    return stripped;
}
} // namespace

// The rows keep the order in which they are written above, which is the order the reference shows.
const std::vector<EnumeratedField>& GetEnumeratedFields()
{
    return kFields;
}

const EnumeratedField* FindEnumeratedField(int classID, const std::string& path)
{
    // A negative ID stands for no class, so there is nothing to compare it with.
    if (classID < 0)
        return nullptr;
    const std::string stripped = WithoutIndices(path);
    for (const EnumeratedField& field : kFields)
    {
        // The path is compared first, so the class name is resolved only for the few rows that
        // share it.
        if (stripped != field.path)
            continue;
        const int fieldClassID = Object::StringToClassID(field.className);
        // The class has to fit too, because a path alone is ambiguous: "m_Anchor" appears under
        // both GUIText and TextMesh. On a mismatch the search goes on to the next row. Derived
        // classes match through their base, so a row for "Texture" covers the textures derived
        // from it.
        if (fieldClassID >= 0 && Object::IsDerivedFromClassID(classID, fieldClassID))
            return &field;
    }
    return nullptr;
}

// Both ends of each range count as inside. For a wrap mode, 4 passes through {4, 4}, while 3 falls
// between entries and gives false.
bool IsEnumeratedFieldValue(const EnumeratedField& field, std::int64_t value)
{
    for (const EnumeratedFieldValue& entry : field.values)
    {
        if (value >= entry.low && value <= entry.high)
            return true;
    }
    return false;
}

// For the flare layouts this yields "0 LargeAndFourSmall, 1 LargeTwoMediumEightSmall, 2 and up a
// grid of (n - 1) x (n - 1) images"; for the layers just "0 to 31".
std::string DescribeEnumeratedFieldValues(const EnumeratedField& field)
{
    std::string text;
    for (const EnumeratedFieldValue& entry : field.values)
    {
        if (!text.empty())
            text += ", ";
        text += std::to_string(entry.low);
        // Tested before the ordinary range, otherwise the open end would be printed as "2 to
        // 2147483647".
        if (entry.high == kAndUp)
            text += " and up";
        else if (entry.high != entry.low)
            text += " to " + std::to_string(entry.high);
        // A range of numbers alone is the values themselves.
        if (entry.high == entry.low || entry.high == kAndUp)
            text += std::string(" ") + entry.name;
    }
    return text;
}
