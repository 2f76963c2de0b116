/*
 * Drives animation clips through their public calls and checks curve lists, events, ranges, log
 * text, reports and stored layout against fixed values. Small helpers build keys, curves, events
 * and clips, and each test makes its own clips, so no clip state passes between tests. What tests
 * do share is the process-wide modify callback, which ReportRecorder takes over for its lifetime.
 * A recorder is therefore created exactly where counting should begin, and edits made before it go
 * uncounted.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Tests/BaseClasses/ObjectSerializationTestSupport.h"
#include "Tests/TestSupport/LogCapture.h"

// The clip asset: routing of SetCurve with its error texts, ranges, cutting,
// events, the stored form and the modification reports.

namespace animation_clip_tests
{
namespace
{
Keyframe Key(float time, float value)
{
    return Keyframe(time, value);
}

// The keys go in as a half-open pointer range in the order given, with no sorting here, so callers
// list them by ascending time. Both ends of the curve get the same wrap mode.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int wrap = kWrapModeClampForever)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(wrap);
    curve.SetPostInfinity(wrap);
    return curve;
}

// Hands over ownership through a raw pointer: the caller wraps it in a ClipHandle or ends it with
// DestroyObject.
AnimationClip* NewClip()
{
    return static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip)));
}

// Clips come from Object::Produce, so the handle releases them through ObjectDeleter instead of
// the default delete.
typedef std::unique_ptr<AnimationClip, ObjectDeleter> ClipHandle;

// Records the modification reports while alive, then puts the states'
// callback back.
class ReportRecorder
{
public:
    // The pointer is set before the callback is installed because Record uses it without a null
    // check. Only one recorder may live at a time: a second would take over gRecorder and leave it
    // null for the first when it ends.
    ReportRecorder()
    {
        gRecorder = this;
        AnimationClip::SetDidModifyClipCallback(&Record);
    }
    // The callback is swapped back before the pointer is cleared, so no report can reach Record
    // with a null gRecorder. What goes back is this fixed handler, not whatever was installed
    // earlier.
    ~ReportRecorder()
    {
        AnimationClip::SetDidModifyClipCallback(&AnimationState::DidModifyAnimationClip);
        gRecorder = nullptr;
    }
    // One entry per report, in call order. The pointers are for comparing only, since a clip may
    // be gone by the time they are read.
    std::vector<AnimationClip*> reports;

private:
    // The callback is a plain function with no instance, hence the static pointer. The user list
    // is ignored, and AnimationState's handler does not run while a recorder is installed.
    static void Record(AnimationClip* clip, AnimationClip::UserList&) { gRecorder->reports.push_back(clip); }
    static ReportRecorder* gRecorder;
};
ReportRecorder* ReportRecorder::gRecorder = nullptr;

AnimationEvent Event(float time, const char* name)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    return event;
}
} // namespace

// An empty clip's range is inverted, from plus to minus infinity, so taking the minimum and
// maximum with a first time would yield that time at both ends.
TEST(AnimationClip, NewClipIsEmptyAtSixtyFrames)
{
    ClipHandle clip(NewClip());
    EXPECT_EQ(60.0F, clip->GetSampleRate());
    EXPECT_EQ(std::numeric_limits<float>::infinity(), clip->GetRange().first);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), clip->GetRange().second);
}

TEST(AnimationClip, TransformAttributesGoToTheirCurvesOneComponentAtATime)
{
    ClipHandle clip(NewClip());
    const AnimationCurve y = MakeCurve({Key(0, 1), Key(1, 2)}, kWrapModeLoop);
    clip->SetCurve("Body", ClassID(Transform), nullptr, "localPosition.y", &y);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    const AnimationCurveTpl<Vector3f>& position = clip->GetPositionCurves()[0].curve;
    EXPECT_EQ("Body", clip->GetPositionCurves()[0].path);
    // One scalar curve fills one component and the others read 0, so the y value 2 at the second
    // key becomes (0, 2, 0).
    EXPECT_EQ(Vector3f(0, 2, 0), position.GetKey(1).value);
    EXPECT_EQ(kWrapModeLoop, position.GetPostInfinity()) << "taken from the first curve";

    // The m_ spelling must reach the same entry as the plain one. These keys sit at the same times
    // 0 and 1, so x merges into the existing keys and the second becomes (6, 2, 0), with y kept.
    const AnimationCurve x = MakeCurve({Key(0, 5), Key(1, 6)});
    clip->SetCurve("Body", ClassID(Transform), nullptr, "m_LocalPosition.x", &x);
    ASSERT_EQ(1u, clip->GetPositionCurves().size());
    EXPECT_EQ(Vector3f(6, 2, 0), clip->GetPositionCurves()[0].curve.GetKey(1).value);

    clip->SetCurve("Body", ClassID(Transform), nullptr, "m_LocalRotation.w", &x);
    clip->SetCurve("Body/Arm", ClassID(Transform), nullptr, "localScale.z", &x);
    EXPECT_EQ(1u, clip->GetRotationCurves().size());
    EXPECT_EQ(6.0F, clip->GetRotationCurves()[0].curve.GetKey(1).value.w);
    EXPECT_EQ(1u, clip->GetScaleCurves().size());
    EXPECT_TRUE(clip->GetFloatCurves().empty());
}

// Each case tries its attribute on path B, which has no entry, and then on path A, which has one.
// Both calls must log the same text, so the error does not depend on the path being present.
TEST(AnimationClip, SetCurveErrorTexts)
{
    struct Case
    {
        const char* attribute;
        // True passes a null curve, which asks SetCurve for removal; false passes a real curve
        // with a bad component letter.
        bool remove;
        const char* error;
    };
    const Case cases[] = {
        {"m_LocalRotation.x", true,
         "Can't remove individual animation rotation curve m_LocalRotation.x you must remove the entire animation "
         "curve with m_LocalRotation."},
        {"localPosition.y", true,
         "Can't remove individual position animation curve localPosition.y you must remove the entire animation "
         "curve with m_LocalPosition."},
        {"m_LocalScale.z", true,
         "Can't remove individual scale animation curve m_LocalScale.z you must remove the entire animation curve "
         "with m_LocalScale."},
        {"localScale.q", false, "Can't assign curve because localScale.q is not a valid Transform property."},
        {"localPosition.w", false, "Can't assign curve because localPosition.w is not a valid Transform property."},
    };
    for (const Case& c : cases)
    {
        ClipHandle clip(NewClip());
        const AnimationCurve curve = MakeCurve({Key(0, 1), Key(1, 2)});
        clip->SetCurve("A", ClassID(Transform), nullptr, "m_LocalRotation.x", &curve);
        clip->SetCurve("A", ClassID(Transform), nullptr, "localPosition.x", &curve);
        clip->SetCurve("A", ClassID(Transform), nullptr, "localScale.x", &curve);
        // Capture starts after the three setup calls, so the count covers just the two calls under
        // test.
        LogCapture log;
        clip->SetCurve("B", ClassID(Transform), nullptr, c.attribute, c.remove ? nullptr : &curve);
        clip->SetCurve("A", ClassID(Transform), nullptr, c.attribute, c.remove ? nullptr : &curve);
        // The total and the exact count are both 2, which rules out any further message beside the
        // expected one.
        ASSERT_EQ(2u, log.Count()) << log.Dump();
        EXPECT_EQ(2, log.CountExact(c.error, kError)) << log.Dump();
        EXPECT_NE(std::string::npos, log.Entries()[0].file.find("Runtime/Animation/AnimationClip"));
        EXPECT_EQ(1u, clip->GetRotationCurves().size()) << c.attribute;
        if (!c.remove)
        {
            // The entry appended for path B stays, empty.
            const bool scale = std::string(c.attribute).find("Scale") != std::string::npos;
            const AnimationClip::Vector3Curves& curves = scale ? clip->GetScaleCurves() : clip->GetPositionCurves();
            // One entry is A's from the setup and one is B's. The failed call for A finds its
            // entry and appends nothing.
            ASSERT_EQ(2u, curves.size());
            EXPECT_EQ("B", curves[1].path);
            EXPECT_EQ(0, curves[1].curve.GetKeyCount());
        }
    }
}

TEST(AnimationClip, RemovingWithTheBareNameRemovesTheCurve)
{
    ClipHandle clip(NewClip());
    const AnimationCurve curve = MakeCurve({Key(0, 1), Key(1, 2)});
    clip->SetCurve("A", ClassID(Transform), nullptr, "m_LocalRotation.x", &curve);
    // Created after the rotation curve was set, so the single report expected at the end can only
    // come from the removal.
    ReportRecorder reports;
    clip->SetCurve("B", ClassID(Transform), nullptr, "m_LocalRotation", nullptr);
    EXPECT_TRUE(reports.reports.empty()) << "nothing to remove: nothing reported";
    // The curve was set as m_LocalRotation.x and goes away under localRotation: either spelling
    // works for removal as long as no component is named.
    clip->SetCurve("A", ClassID(Transform), nullptr, "localRotation", nullptr);
    EXPECT_TRUE(clip->GetRotationCurves().empty());
    EXPECT_EQ(1u, reports.reports.size());
}

TEST(AnimationClip, FloatCurvesAreKeyedByClassPathAttributeAndScript)
{
    ClipHandle clip(NewClip());
    const AnimationCurve a = MakeCurve({Key(0, 1), Key(1, 2)});
    const AnimationCurve b = MakeCurve({Key(0, 3), Key(2, 4)});
    clip->SetCurve("Body", 23, nullptr, "m_Intensity", &a);
    // Same path and attribute but another class ID, so this is a second entry and not a
    // replacement.
    clip->SetCurve("Body", 108, nullptr, "m_Intensity", &a);
    ASSERT_EQ(2u, clip->GetFloatCurves().size());
    // All parts of the key match the first entry, so its curve is replaced in place: the count
    // stays 2 and index 0 now ends in 4.
    clip->SetCurve("Body", 23, nullptr, "m_Intensity", &b);
    ASSERT_EQ(2u, clip->GetFloatCurves().size());
    EXPECT_EQ(4.0F, clip->GetFloatCurves()[0].curve.GetKey(1).value);
    // A transform attribute that is no rotation, position or scale is a float curve too.
    clip->SetCurve("Body", ClassID(Transform), nullptr, "m_Father", &a);
    EXPECT_EQ(3u, clip->GetFloatCurves().size());
    clip->SetCurve("Body", 108, nullptr, "m_Intensity", nullptr);
    EXPECT_EQ(2u, clip->GetFloatCurves().size());
    EXPECT_EQ(23, clip->GetFloatCurves()[0].classID);
}

TEST(AnimationClip, EventsAreOrderedAndWidenTheRange)
{
    ClipHandle clip(NewClip());
    clip->AddEvent(Event(0, "a"));
    clip->AddEvent(Event(2, "c"));
    clip->AddEvent(Event(1, "b1"));
    // A new event goes in front of those with an equal time, which gives the order a, b2, b1, c.
    clip->AddEvent(Event(1, "b2"));
    ASSERT_EQ(4u, clip->GetEvents().size());
    EXPECT_EQ("b2", clip->GetEvents()[1].functionName) << "before the existing event at 1";
    EXPECT_EQ("b1", clip->GetEvents()[2].functionName);

    ClipHandle ranged(NewClip());
    const AnimationCurve x = MakeCurve({Key(0.5F, 1), Key(2, 2)});
    ranged->SetCurve("", ClassID(Transform), nullptr, "localPosition.x", &x);
    // The curve alone spans 0.5 to 2; an event on either side stretches the range to 0.2 to 2.5.
    ranged->AddEvent(Event(0.2F, "early"));
    ranged->AddEvent(Event(2.5F, "late"));
    EXPECT_EQ(0.2F, ranged->GetRange().first);
    EXPECT_EQ(2.5F, ranged->GetRange().second);

    // With looping ends the playable range has no start and reports minus infinity, while GetRange
    // still stops at the last key, 2.
    const AnimationCurve looping = MakeCurve({Key(0.5F, 1), Key(2, 2)}, kWrapModeLoop);
    ClipHandle open(NewClip());
    open->SetCurve("", 23, nullptr, "m_Intensity", &looping);
    EXPECT_EQ(-std::numeric_limits<float>::infinity(), open->GetPlayableRange().first);
    EXPECT_EQ(2.0F, open->GetRange().second);
}

TEST(AnimationClip, ClipAnimationOrdersFramesClampsAndLoops)
{
    ClipHandle clip(NewClip());
    std::vector<Keyframe> keys;
    // Thirteen keys, one every five frames at the default rate of 60, each valued with its own
    // frame number. A value read after the cut thus tells which source frame it came from.
    for (int frame = 0; frame <= 60; frame += 5)
        keys.push_back(Key(frame / 60.0F, static_cast<float>(frame)));
    const AnimationCurve curve = MakeCurve(keys, kWrapModeLoop);
    clip->SetCurve("", 23, nullptr, "m_Intensity", &curve);
    clip->SetCurve("", ClassID(Transform), nullptr, "localPosition.x", &curve);
    clip->SetCurve("", ClassID(Transform), nullptr, "localRotation.w", &curve);
    ReportRecorder reports;
    // The bounds are passed in reverse and must be treated as frames 10 to 30. The cut moves to
    // time 0, so its first key has value 10, and cutting sends no report.
    ClipAnimation(*clip, 30, 10, true);
    EXPECT_TRUE(reports.reports.empty());

    const AnimationCurve& clipped = clip->GetFloatCurves()[0].curve;
    EXPECT_EQ(0.0F, clipped.GetKey(0).time);
    EXPECT_EQ(10.0F, clipped.GetKey(0).value);
    EXPECT_EQ(kWrapModeClampForever, clipped.GetPreInfinity());
    EXPECT_EQ(kWrapModeClampForever, clipped.GetPostInfinity());
    // The loop flag adds a key one frame past the 20-frame cut, at 21/60, repeating the first
    // value, 10, so the end meets the start.
    const Keyframe& loop = clipped.GetKey(clipped.GetKeyCount() - 1);
    EXPECT_FLOAT_EQ(21.0F / 60.0F, loop.time);
    EXPECT_EQ(10.0F, loop.value);
    const AnimationCurveTpl<Vector3f>& position = clip->GetPositionCurves()[0].curve;
    EXPECT_FLOAT_EQ(21.0F / 60.0F, position.GetKey(position.GetKeyCount() - 1).time);
    EXPECT_EQ(10.0F, position.GetKey(position.GetKeyCount() - 1).value.x);
    const AnimationCurveTpl<Quaternionf>& rotation = clip->GetRotationCurves()[0].curve;
    EXPECT_FLOAT_EQ(21.0F / 60.0F, rotation.GetKey(rotation.GetKeyCount() - 1).time);
}

TEST(AnimationClip, EveryChangeAndTheDestructionAreReported)
{
    ReportRecorder reports;
    // Held raw because the clip must be destroyed inside the test, while the recorder still
    // listens. Creating it adds no report.
    AnimationClip* clip = NewClip();
    const AnimationCurve curve = MakeCurve({Key(0, 1), Key(1, 2)});
    clip->AwakeFromLoad(kDidLoadFromDisk);
    clip->SetCurve("", 23, nullptr, "m_Intensity", &curve);
    clip->SetCurve("", ClassID(Transform), nullptr, "localPosition.x", &curve);
    clip->AddEvent(Event(1, "f"));
    clip->EnsureQuaternionContinuity();
    clip->ClearCurves();
    // Six reports for six calls: the load, two curves, the event, the continuity pass and the
    // clearing.
    EXPECT_EQ(std::vector<AnimationClip*>(6, clip), reports.reports);
    EXPECT_EQ(1u, clip->GetEvents().size()) << "ClearCurves keeps the events";
    DestroyObject(clip);
    ASSERT_EQ(7u, reports.reports.size());
    // Destruction reports a null clip, not the address of the dying one.
    EXPECT_EQ(nullptr, reports.reports.back());
}

TEST(AnimationClip, StoredFormRoundTripsInBothByteOrders)
{
    SerializedClassCase c;
    c.name = "AnimationClip";
    c.classID = ClassID(AnimationClip);
    // Puts one entry in each of the four curve lists and one event in the clip, so no stored list
    // is empty. It runs again below to supply the clip for the type tree.
    c.make = []() -> Object*
    {
        AnimationClip* clip = NewClip();
        clip->SetName("Run");
        clip->SetSampleRate(30.0F);
        const AnimationCurve curve = MakeCurve({Key(0, 1), Key(0.5F, -2), Key(1, 2)}, kWrapModePingPong);
        clip->SetCurve("Hips", ClassID(Transform), nullptr, "localRotation.y", &curve);
        clip->SetCurve("Hips", ClassID(Transform), nullptr, "localPosition.z", &curve);
        clip->SetCurve("Hips/Leg", ClassID(Transform), nullptr, "localScale.x", &curve);
        clip->SetCurve("Lamp", 108, nullptr, "m_Intensity", &curve);
        AnimationEvent step = Event(0.25F, "Step");
        step.data = "left foot";
        step.messageOptions = 1;
        clip->AddEvent(step);
        return clip;
    };
    c.expectSame = [](Object& original, Object& copy)
    {
        AnimationClip& a = static_cast<AnimationClip&>(original);
        AnimationClip& b = static_cast<AnimationClip&>(copy);
        EXPECT_EQ(30.0F, b.GetSampleRate());
        ASSERT_EQ(1u, b.GetFloatCurves().size());
        EXPECT_EQ(108, b.GetFloatCurves()[0].classID);
        EXPECT_EQ(kWrapModePingPong, b.GetFloatCurves()[0].curve.GetPostInfinity());
        // Time 0.3 lies between the keys at 0 and 0.5, so this compares interpolation too, not
        // just key values.
        EXPECT_EQ(a.GetFloatCurves()[0].curve.Evaluate(0.3F), b.GetFloatCurves()[0].curve.Evaluate(0.3F));
        ASSERT_EQ(1u, b.GetEvents().size());
        EXPECT_EQ("left foot", b.GetEvents()[0].data);
        EXPECT_EQ(a.GetRange(), b.GetRange());
    };
    ExpectRoundTrips(c);

    // The field names and types of the stored form.
    ClipHandle clip(static_cast<AnimationClip*>(c.make()));
    TypeTree tree;
    GenerateTypeTree(*clip, tree);
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_TypeName + " " + child.m_FieldName);
    // Vectors compare by position, so a stored field that is added, renamed, retyped or moved
    // fails here.
    EXPECT_EQ((std::vector<std::string>{"string m_Name", "vector m_RotationCurves", "vector m_PositionCurves",
                                        "vector m_ScaleCurves", "vector m_FloatCurves", "float m_SampleRate",
                                        "vector m_Events"}),
              fields);
    EXPECT_EQ(2, tree.m_Version);

    // The curve and event lists are hidden from the inspector, the sample rate
    // is not; each list's element record and its fields in stored order.
    struct Expected
    {
        const char* field;
        int metaFlag;
        const char* element;
        std::vector<std::string> elementFields;
    };
    const Expected expected[] = {
        {"m_RotationCurves", 1, "QuaternionCurve", {"AnimationCurve curve", "string path"}},
        {"m_PositionCurves", 1, "Vector3Curve", {"AnimationCurve curve", "string path"}},
        {"m_ScaleCurves", 1, "Vector3Curve", {"AnimationCurve curve", "string path"}},
        {"m_FloatCurves",
         1,
         "FloatCurve",
         {"AnimationCurve curve", "string attribute", "string path", "int classID", "PPtr<MonoScript> script"}},
        {"m_SampleRate", 0, nullptr, {}},
        {"m_Events", 1, "AnimationEvent", {"float time", "string functionName", "string data", "int messageOptions"}},
    };
    for (const Expected& e : expected)
    {
        const TypeTree* field = nullptr;
        for (const TypeTree& child : tree.m_Children)
        {
            if (child.m_FieldName == e.field)
                field = &child;
        }
        ASSERT_NE(nullptr, field) << e.field;
        // Only the lowest bit of the flags is compared; other bits may differ freely.
        EXPECT_EQ(e.metaFlag, field->m_MetaFlags & 1) << e.field;
        if (e.element == nullptr)
            continue;
        // A list is nested two levels deep: the field has one array node, and that node has two
        // children, the last of which describes an element.
        ASSERT_EQ(1u, field->m_Children.size()) << e.field;
        const TypeTree& array = field->m_Children.front();
        ASSERT_EQ(2u, array.m_Children.size()) << e.field;
        const TypeTree& element = array.m_Children.back();
        EXPECT_EQ(e.element, element.m_TypeName) << e.field;
        std::vector<std::string> inner;
        for (const TypeTree& child : element.m_Children)
        {
            inner.push_back(child.m_TypeName + " " + child.m_FieldName);
        }
        EXPECT_EQ(e.elementFields, inner) << e.field;
    }
}

// An event lent to a handler names its state; the clip's own copy does not.
TEST(AnimationClip, AddedEventsNameNoState)
{
    ClipHandle clip(static_cast<AnimationClip*>(Object::Produce(ClassID(AnimationClip))));
    AnimationState state;
    AnimationEvent lent;
    lent.time = 1.0F;
    // The state is declared after the clip and so is destroyed first. The stored copy must have
    // this pointer cleared, or the clip would be left pointing at a dead state.
    lent.stateSender = &state;
    clip->AddEvent(lent);
    ASSERT_EQ(1u, clip->GetEvents().size());
    EXPECT_EQ(nullptr, clip->GetEvents()[0].stateSender);
}

} // namespace animation_clip_tests
