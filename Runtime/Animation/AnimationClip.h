#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Animation/AnimationEvent.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Serialize/SerializeUtility.h"
#include "Runtime/Utilities/LinkedList.h"

class AnimationState;
class MonoScript;

// A piece of keyframed animation: rotation, position and scale curves per
// transform path, float curves bound to component fields, a sample rate and
// events. Every change is reported through one global callback so that the
// animation states playing the clip (linked into its user list) recompute
// their time ranges.
class AnimationClip : public NamedObject
{
    REGISTER_DERIVED_CLASS(AnimationClip, NamedObject)
    DECLARE_OBJECT_SERIALIZE()
public:
    struct QuaternionCurve
    {
        DECLARE_SERIALIZE_NO_PPTR(QuaternionCurve)
        std::string path;
        AnimationCurveTpl<Quaternionf> curve;
    };
    struct Vector3Curve
    {
        DECLARE_SERIALIZE_NO_PPTR(Vector3Curve)
        std::string path;
        AnimationCurveTpl<Vector3f> curve;
    };
    struct FloatCurve
    {
        DECLARE_SERIALIZE(FloatCurve)
        std::string path;
        // A field name, or a transform property and a component letter.
        std::string attribute;
        int classID = 0;
        // The script class when the target is a script component.
        PPtr<MonoScript> script;
        AnimationCurve curve;
    };
    typedef std::vector<QuaternionCurve> QuaternionCurves;
    typedef std::vector<Vector3Curve> Vector3Curves;
    typedef std::vector<FloatCurve> FloatCurves;
    typedef std::vector<AnimationEvent> Events;
    typedef ListNode<AnimationState> UserNode;
    typedef List<UserNode> UserList;

    // Called with the clip after every change, and with null when the clip
    // goes away.
    typedef void DidModifyClipCallback(AnimationClip* clip, UserList& users);
    static void SetDidModifyClipCallback(DidModifyClipCallback* callback);

    explicit AnimationClip(ObjectCreationMode mode);
    virtual ~AnimationClip();

    virtual void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Sets (curve given) or removes (null) one animated property. Transform
    // rotations, positions and scales go to their per-path curves, one
    // component at a time; everything else is a float curve.
    void SetCurve(const std::string& path, int classID, MonoScript* script, const std::string& attribute,
                  const AnimationCurve* curve);
    void ClearCurves();
    // A copy goes before the events at or after its time.
    void AddEvent(const AnimationEvent& event);
    void EnsureQuaternionContinuity();

    // (start, end) over every curve's keys and the events; (+inf, -inf) when
    // there are none.
    std::pair<float, float> GetRange() const;
    // The same over the curves' playable ranges.
    std::pair<float, float> GetPlayableRange() const;

    float GetSampleRate() const { return m_SampleRate; }
    void SetSampleRate(float rate) { m_SampleRate = rate; }
    const QuaternionCurves& GetRotationCurves() const { return m_RotationCurves; }
    const Vector3Curves& GetPositionCurves() const { return m_PositionCurves; }
    const Vector3Curves& GetScaleCurves() const { return m_ScaleCurves; }
    const FloatCurves& GetFloatCurves() const { return m_FloatCurves; }
    QuaternionCurves& GetRotationCurves() { return m_RotationCurves; }
    Vector3Curves& GetPositionCurves() { return m_PositionCurves; }
    Vector3Curves& GetScaleCurves() { return m_ScaleCurves; }
    FloatCurves& GetFloatCurves() { return m_FloatCurves; }
    const Events& GetEvents() const { return m_Events; }
    bool HasEvents() const { return !m_Events.empty(); }

    UserList& GetUserList() { return m_UserList; }

    // Calls the modification callback with this clip.
    void ReportModified();

private:
    UserList m_UserList;
    float m_SampleRate;
    QuaternionCurves m_RotationCurves;
    Vector3Curves m_PositionCurves;
    Vector3Curves m_ScaleCurves;
    FloatCurves m_FloatCurves;
    Events m_Events;
};

// Cuts every curve of the clip to the frames (in either order), moved to start
// at time 0 and clamped on both sides; with addLoopFrame a copy of the first
// key follows one frame after the end. Events stay; nothing is reported.
void ClipAnimation(AnimationClip& clip, int firstFrame, int lastFrame, bool addLoopFrame);
