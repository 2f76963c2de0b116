using System;
using TorvuEngine;

namespace TorvuTests
{
    // A script behaviour class without a script asset: curves bound to it
    // cannot be set.
    public class UnregisteredBehaviour : MonoBehaviour
    {
    }

    // Run one by one from Tests/Export/AnimationBindingsTests.cpp against the
    // engine assembly, as scripts run.
    public static class AnimationTests
    {
        // 0 at 0, 2 at 2, flat tangents: 1 halfway.
        static AnimationCurve Ramp()
        {
            return new AnimationCurve(new Keyframe(0, 0), new Keyframe(2, 2));
        }

        public static void CurveFromKeysEvaluatesAcrossWrapModes()
        {
            AnimationCurve curve = Ramp();
            Check.Equal(2, curve.length, "keys");
            Check.Same(1.0f, curve.Evaluate(1.0f), "inside");
            Check.Equal(WrapMode.ClampForever, curve.postWrapMode, "default post wrap");
            Check.Same(2.0f, curve.Evaluate(3.0f), "clamped after");
            Check.Same(0.0f, curve.Evaluate(-3.0f), "clamped before");

            curve.postWrapMode = WrapMode.Loop;
            Check.Equal(WrapMode.Loop, curve.postWrapMode, "loop read back");
            Check.Same(curve.Evaluate(0.5f), curve.Evaluate(4.5f), "looped");

            curve.postWrapMode = WrapMode.PingPong;
            Check.Equal(WrapMode.PingPong, curve.postWrapMode, "ping-pong read back");
            Check.True(Math.Abs(curve.Evaluate(1.5f) - curve.Evaluate(2.5f)) < 1e-5f, "mirrored");
            Check.Same(curve.Evaluate(2.5f), curve.Evaluate(5.5f), "mirrored twice");

            curve.preWrapMode = WrapMode.Loop;
            Check.Equal(WrapMode.Loop, curve.preWrapMode, "pre loop read back");
            Check.True(Math.Abs(curve.Evaluate(-1.5f) - 0.3125f) < 1e-5f, "looped before: as at 0.5");
            Check.True(Math.Abs(curve.Evaluate(-3.5f) - curve.Evaluate(0.5f)) < 1e-5f, "looped twice before");

            curve.preWrapMode = WrapMode.PingPong;
            Check.Equal(WrapMode.PingPong, curve.preWrapMode, "pre ping-pong read back");
            Check.True(Math.Abs(curve.Evaluate(-0.5f) - 0.3125f) < 1e-5f, "mirrored before: as at 0.5");
            Check.True(Math.Abs(curve.Evaluate(-2.5f) - curve.Evaluate(1.5f)) < 1e-5f, "mirrored twice before");

            curve.preWrapMode = WrapMode.Once;
            Check.Equal(WrapMode.ClampForever, curve.preWrapMode, "once is stored as clamp");
        }

        public static void TooFewKeysEvaluateToZeroOrTheKey()
        {
            Check.Same(0.0f, new AnimationCurve().Evaluate(1.0f), "no key");
            AnimationCurve one = new AnimationCurve(new Keyframe(3, 7));
            one.postWrapMode = WrapMode.Loop;
            Check.Same(7.0f, one.Evaluate(10.0f), "one key");
        }

        public static void AddKeyTwiceKeepsOneKey()
        {
            AnimationCurve curve = new AnimationCurve();
            Check.Equal(0, curve.AddKey(1, 0), "first");
            Check.Equal(-1, curve.AddKey(1, 0), "same time");
            Check.Equal(1, curve.length, "one key");
            Check.Equal(0, curve.AddKey(new Keyframe(0, 5)), "keyframe form, in time order");
            Check.Equal(-1, curve.AddKey(new Keyframe(0, 6)), "keyframe form, same time");
            Check.Same(5.0f, curve[0].value, "the first key stays");
        }

        public static void KeysAreSortedCopies()
        {
            AnimationCurve curve = new AnimationCurve();
            Check.Equal(0, curve.keys.Length, "empty curve, empty array");
            curve.keys = new Keyframe[] { new Keyframe(2, 20), new Keyframe(0, 0), new Keyframe(1, 10) };
            Keyframe[] keys = curve.keys;
            Check.Equal(3, keys.Length, "count");
            Check.Same(0.0f, keys[0].time, "sorted");
            Check.Same(20.0f, keys[2].value, "sorted values");
            keys[0].value = 99;
            Check.Same(0.0f, curve[0].value, "the array is a copy");
            curve.keys = null;
            Check.Equal(0, curve.length, "null gives none");
        }

        public static void MovedKeyKeepsItsTimeOnANeighbour()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 2));
            Check.Equal(1, curve.MoveKey(1, new Keyframe(2, 5)), "stays in place");
            Check.Same(1.0f, curve[1].time, "old time");
            Check.Same(5.0f, curve[1].value, "new value");
            Check.Equal(1, curve.MoveKey(0, new Keyframe(1.5f, 3)), "moved past a key");
            Check.Same(1.5f, curve[1].time, "new time");
            curve.RemoveKey(0);
            Check.Equal(2, curve.length, "removed");
        }

        public static void SmoothTangentsFollowTheWeight()
        {
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 0), new Keyframe(1, 1), new Keyframe(2, 0));
            curve.SmoothTangents(1, 1);
            Check.Same(1.0f, curve[1].inTangent, "weight 1 takes the incoming chord");
            curve.SmoothTangents(1, 0);
            Check.Same(0.0f, curve[1].outTangent, "weight 0 averages");
        }

        public static void KeyIndicesAreChecked()
        {
            AnimationCurve curve = Ramp();
            Check.Raises(typeof(IndexOutOfRangeException), "", () => curve.MoveKey(2, new Keyframe(5, 5)), "MoveKey");
            Check.Raises(typeof(IndexOutOfRangeException), "", () => curve.RemoveKey(-1), "RemoveKey");
            Check.Raises(typeof(IndexOutOfRangeException), "", () => { Keyframe k = curve[2]; }, "indexer");
            Check.Raises(typeof(IndexOutOfRangeException), "", () => curve.SmoothTangents(9, 0), "SmoothTangents");
            Check.Equal(2, curve.length, "nothing changed");
        }

        public static void ClipBuiltFromCurves()
        {
            AnimationClip clip = new AnimationClip();
            Check.Same(60.0f, clip.frameRate, "frame rate");
            Check.Same(float.NegativeInfinity, clip.length, "no keys");
            clip.SetCurve("Body", typeof(Transform), "localPosition.y", Ramp());
            clip.SetCurve("Body", typeof(Transform), "localPosition.x", new AnimationCurve(new Keyframe(0, 1), new Keyframe(3, 4)));
            clip.SetCurve("Body", typeof(Transform), "localRotation.w", Ramp());
            clip.SetCurve("", typeof(Camera), "field of view", Ramp());
            Check.Same(3.0f, clip.length, "the longest curve");
            clip.EnsureQuaternionContinuity();
            clip.SetCurve("", typeof(Camera), "field of view", null);
            Check.Same(3.0f, clip.length, "removed");
            clip.ClearCurves();
            Check.Same(float.NegativeInfinity, clip.length, "cleared");
        }

        public static void ClipSetCurveChecks()
        {
            AnimationClip clip = new AnimationClip();
            Check.RaisesNull(() => clip.SetCurve("", null, "x", Ramp()), "null type");
            clip.SetCurve("Body", typeof(Transform), "localScale.q", Ramp());
            clip.SetCurve("Body", typeof(Transform), "m_LocalRotation.x", null);
            clip.SetCurve("", typeof(UnregisteredBehaviour), "speed", Ramp());
        }

        public static void EventAddedToClip()
        {
            AnimationEvent e = new AnimationEvent();
            Check.Same(0.0f, e.time, "new time");
            Check.Equal("", e.functionName, "new name");
            Check.True(e.animationState == null, "no state");
            e.time = 0.5f;
            e.functionName = "Step";
            e.data = "left";
            e.messageOptions = SendMessageOptions.DontRequireReceiver;
            Check.Equal("Step", e.functionName, "name");
            Check.Equal("left", e.data, "data");
            Check.Equal(SendMessageOptions.DontRequireReceiver, e.messageOptions, "options");

            AnimationClip clip = new AnimationClip();
            clip.AddEvent(e);
            Check.Same(0.5f, clip.length, "the event sets the range");
            e.time = 3;
            Check.Same(0.5f, clip.length, "the clip holds a copy");
            Check.RaisesNull(() => clip.AddEvent(null), "null event");
        }
    }

    // Steps the engine-side checks drive.
    public static class AnimationProbes
    {
        public static AnimationClip ClipWithCurveAndEvent()
        {
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("Body", typeof(Transform), "localPosition.y", new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 2)));
            AnimationEvent e = new AnimationEvent();
            e.time = 0.25f;
            e.functionName = "Step";
            clip.AddEvent(e);
            return clip;
        }

        public static AnimationClip ClipWithEvent(AnimationEvent e)
        {
            AnimationClip clip = new AnimationClip();
            clip.AddEvent(e);
            return clip;
        }

        public static AnimationCurve NewCurve()
        {
            return new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 2));
        }

        public static AnimationEvent NewEvent()
        {
            return new AnimationEvent();
        }
    }
}
