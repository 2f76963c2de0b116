using System;
using TorvuEngine;

namespace TorvuTests
{
    // A script whose fields a clip animates.
    public class BlinkingLight : MonoBehaviour
    {
        public float brightness;
    }

    // Receives the "Footstep" events of a clip and keeps what it saw.
    public class StepListener : MonoBehaviour
    {
        public static int calls;
        public static float time;
        public static string data;
        public static string stateName;
        public static bool setterRefused;
        public static AnimationEvent kept;

        public static void Forget()
        {
            calls = 0;
            time = -1;
            data = null;
            stateName = null;
            setterRefused = false;
            kept = null;
        }

        void Footstep(AnimationEvent e)
        {
            calls++;
            time = e.time;
            data = e.data;
            stateName = e.animationState != null ? e.animationState.name : null;
            try
            {
                e.time = 9;
            }
            catch (TorvuException)
            {
                setterRefused = true;
            }
            kept = e;
        }
    }

    // Takes its own clip away and switches its game object off from inside
    // the event: the state that fires the event must outlive the call.
    public class StepRemover : MonoBehaviour
    {
        public static int calls;

        void Footstep(AnimationEvent e)
        {
            calls++;
            animation.RemoveClip(e.animationState.name);
            gameObject.active = false;
        }
    }

    // What the rigs of these tests share: a root with an Animation and a
    // chain of three bones below it, and clips that move every bone in a
    // straight line over two seconds.
    // State wrappers a case drops are finalized before the case ends, so
    // records whose component let go of them are freed, not left to the
    // process's exit.
    public static class ManagedHeap
    {
        public static void Settle()
        {
            for (int i = 0; i < 2; i++)
            {
                GC.Collect();
                GC.WaitForPendingFinalizers();
            }
        }
    }

    static class Rig
    {
        public static Transform hip;
        public static Transform knee;
        public static Transform foot;

        public static Animation Make()
        {
            GameObject root = new GameObject("Rig");
            hip = new GameObject("Hip").transform;
            hip.parent = root.transform;
            knee = new GameObject("Knee").transform;
            knee.parent = hip;
            foot = new GameObject("Foot").transform;
            foot.parent = knee;
            return (Animation)root.AddComponent("Animation");
        }

        // A straight line from `from` at 0 to `to` at 2 (tangents on the line).
        public static AnimationCurve Line(float from, float to)
        {
            float slope = (to - from) / 2;
            return new AnimationCurve(new Keyframe(0, from, slope, slope), new Keyframe(2, to, slope, slope));
        }

        static void MoveBone(AnimationClip clip, string path, Vector3 from, Vector3 to)
        {
            clip.SetCurve(path, typeof(Transform), "localPosition.x", Line(from.x, to.x));
            clip.SetCurve(path, typeof(Transform), "localPosition.y", Line(from.y, to.y));
            clip.SetCurve(path, typeof(Transform), "localPosition.z", Line(from.z, to.z));
        }

        // The hip rises from `height` by 2, the knee moves along x by 1 and
        // the foot along z by -1, each starting at its offset below its parent.
        public static AnimationClip Clip(float height)
        {
            AnimationClip clip = new AnimationClip();
            MoveBone(clip, "Hip", new Vector3(0, height, 0), new Vector3(0, height + 2, 0));
            MoveBone(clip, "Hip/Knee", new Vector3(0, -1, 0), new Vector3(1, -1, 0));
            MoveBone(clip, "Hip/Knee/Foot", new Vector3(0, -1, 0), new Vector3(0, -1, -1));
            return clip;
        }

        // "walk" (hip at 1) and "run" (hip at 5) attached.
        public static Animation WithWalkAndRun()
        {
            Animation animation = Make();
            animation.AddClip(Clip(1), "walk");
            animation.AddClip(Clip(5), "run");
            return animation;
        }

        public static void Near(float expected, float actual, string what)
        {
            Check.True(Math.Abs(expected - actual) < 1e-4f, what + ": expected " + expected + ", got " + actual);
        }

        public static void Near(Vector3 expected, Vector3 actual, string what)
        {
            Near(expected.x, actual.x, what + " x");
            Near(expected.y, actual.y, what + " y");
            Near(expected.z, actual.z, what + " z");
        }
    }

    // Run one by one from Tests/Export/AnimationComponentScriptTests.cpp.
    public static class AnimationComponentTests
    {
        public static void PlayBuildsStatesAndCrossFadesAtOnce()
        {
            Animation animation = Rig.WithWalkAndRun();
            Check.Equal(2, animation.GetClipCount(), "clips");
            Check.True(!animation.isPlaying, "nothing plays yet");
            Check.True(animation.Play("walk"), "played");
            Check.True(animation.Play("run"), "played");
            AnimationState walk = animation["walk"];
            AnimationState run = animation["run"];
            Check.True(run.enabled, "run enabled");
            Check.Same(1.0f, run.weight, "run at full weight at once");
            Check.True(!walk.enabled, "walk stopped");
            Check.Same(0.0f, walk.weight, "walk at weight 0");
            Check.True(animation.isPlaying, "playing");
            Check.True(animation.IsPlaying("run") && !animation.IsPlaying("walk"), "by name");

            animation.Sample();
            Rig.Near(new Vector3(0, 5, 0), Rig.hip.localPosition, "run's hip at 0");
            Rig.Near(new Vector3(0, -1, 0), Rig.knee.localPosition, "run's knee at 0");
            run.time = 1;
            animation.Sample();
            Rig.Near(new Vector3(0, 6, 0), Rig.hip.localPosition, "run's hip at 1");
            Rig.Near(new Vector3(0.5f, -1, 0), Rig.knee.localPosition, "run's knee at 1");
            Rig.Near(new Vector3(0, -1, -0.5f), Rig.foot.localPosition, "run's foot at 1");
            Rig.Near(new Vector3(0.5f, 4, -0.5f), Rig.foot.position, "the foot in the world");
        }

        public static void CrossFadeFadesOnlyTheTargetsLayer()
        {
            Animation animation = Rig.WithWalkAndRun();
            animation.AddClip(Rig.Clip(9), "wave");
            animation["wave"].layer = 1;
            animation.Play("wave");
            animation.Play("walk");
            Check.True(animation["wave"].enabled, "another layer keeps playing");

            animation.CrossFade("run", 0.3f);
            Check.True(animation["run"].enabled, "run fades in");
            Check.True(animation["walk"].enabled, "walk still fading out");
            Check.True(animation["wave"].enabled, "the other layer untouched");
            Check.Same(1.0f, animation["wave"].weight, "with its weight");

            animation.CrossFade("walk", 0, PlayMode.StopAll);
            Check.True(animation["walk"].enabled && animation["walk"].weight == 1, "walk at once");
            Check.True(!animation["run"].enabled, "run stopped");
            Check.True(!animation["wave"].enabled, "every layer stopped");

            animation.Blend("wave", 0.5f, 0);
            Check.True(animation["wave"].enabled, "blended in");
            Check.True(animation["walk"].enabled, "blending keeps the others");

            animation.Stop("walk");
            Check.True(!animation["walk"].enabled, "stopped by name");
            animation.Stop();
            Check.True(!animation.isPlaying, "all stopped");
        }

        public static void QueuedPlayMakesAClone()
        {
            Animation animation = Rig.WithWalkAndRun();
            animation.Play("walk");
            AnimationState queued = animation.PlayQueued("run");
            Check.True(queued != null, "queued");
            Check.Equal("run - Queued Clone", queued.name, "clone name");
            Check.True(queued.clip == animation["run"].clip, "same clip");
            Check.True(!queued.enabled, "waits for walk");
            AnimationState crossFaded = animation.CrossFadeQueued("walk", 0.2f, QueueMode.PlayNow);
            Check.Equal("walk - Queued Clone", crossFaded.name, "second clone");
            Check.True(crossFaded.enabled, "play-now starts at once");
            int states = 0;
            foreach (AnimationState state in animation)
                states++;
            Check.Equal(4, states, "clones join the states");
        }

        public static void MissingNamesAreLogged()
        {
            Animation animation = Rig.WithWalkAndRun();
            Check.True(animation.Play("jump"), "the name form returns true");
            Check.True(animation.PlayQueued("jump") == null, "nothing queued");
            animation.CrossFade("jump");
            Check.True(!animation.isPlaying, "nothing plays");
        }

        public static void WrappersShareOneState()
        {
            Animation animation = Rig.WithWalkAndRun();
            AnimationState first = animation["walk"];
            AnimationState second = animation.StateNamed("walk");
            Check.True(!object.ReferenceEquals(first, second), "two wrappers");
            Check.True(first == second, "of one state");
            first.weight = 0.25f;
            Check.Same(0.25f, second.weight, "weight seen through the other");

            Check.Same(2.0f, first.length, "length");
            first.normalizedTime = 0.5f;
            Check.Same(1.0f, second.time, "normalized time scales by the length");
            first.time = 1.5f;
            Check.Same(0.75f, second.normalizedTime, "and back");
            first.normalizedSpeed = 2;
            Check.Same(4.0f, second.speed, "normalized speed scales by the length");
            first.speed = -1;
            Check.Same(-0.5f, second.normalizedSpeed, "and back");
            first.layer = 3;
            Check.Equal(3, second.layer, "layer");
            first.blendMode = AnimationBlendMode.Additive;
            Check.Equal(AnimationBlendMode.Additive, second.blendMode, "blend mode");
            first.wrapMode = WrapMode.PingPong;
            Check.Equal(WrapMode.PingPong, second.wrapMode, "wrap mode");
            first.enabled = true;
            Check.True(second.enabled, "enabled");
            first.name = "stroll";
            Check.Equal("stroll", second.name, "name");
            Check.True(animation.StateNamed("stroll") == first, "found by its new name");
            Check.True(animation.StateNamed("walk") == null, "not by the old one");
            Check.True(first.clip != null && first.clip.length == 2, "clip");

            first.AddMixingTransform(Rig.hip);
            first.AddMixingTransform(Rig.knee, false);
            Check.RaisesNull(() => first.AddMixingTransform(null), "mixing transform required");

            second.Release();
            Check.True(second == null, "a released wrapper equals null");
            Check.RaisesNull(() => { float w = second.weight; }, "a released wrapper");
            Check.Same(0.25f, first.weight, "the other wrapper still works");
        }

        public static void EnumerationWalksEveryState()
        {
            Animation animation = Rig.WithWalkAndRun();
            animation.AddClip(Rig.Clip(0), "idle");
            int count = 0;
            string names = "";
            foreach (AnimationState state in animation)
            {
                count++;
                names += "[" + state.name + "]";
            }
            Check.Equal(3, count, "three states");
            Check.True(names.Contains("[walk]") && names.Contains("[run]") && names.Contains("[idle]"), names);

            System.Collections.IEnumerator cursor = animation.GetEnumerator();
            while (cursor.MoveNext())
            {
            }
            Check.Raises(typeof(TorvuException), "Animation State out of bounds!", () => { object o = cursor.Current; },
                         "past the end");
            cursor.Reset();
            Check.True(cursor.MoveNext(), "reset starts over");
        }

        public static void ClipsAddedAndRemoved()
        {
            Animation animation = Rig.Make();
            AnimationClip jump = Rig.Clip(2);
            jump.name = "jump";
            animation.AddClip(jump, "jump");
            Check.True(animation["jump"].clip == jump, "its own name: the clip itself");
            animation.AddClip(jump, "hop");
            AnimationClip hop = animation["hop"].clip;
            Check.True(hop != null && hop != jump, "another name: a copy");
            Check.Equal("hop", hop.name, "named after the state");
            Check.Same(2.0f, hop.length, "with the curves");
            animation.AddClip(jump, "short", 0, 60);
            Check.Equal(3, animation.GetClipCount(), "three clips");

            animation.RemoveClip("hop");
            Check.Equal(2, animation.GetClipCount(), "removed by name");
            Check.True(animation["hop"] == null, "with its state");
            animation.RemoveClip(jump);
            Check.Equal(1, animation.GetClipCount(), "removed by clip");
            Check.True(animation["jump"] == null, "with its state");

            Check.RaisesNull(() => animation.AddClip(null, "x"), "clip required");
            Check.RaisesNull(() => animation.RemoveClip((AnimationClip)null), "clip required to remove");
        }

        public static void SettingsRoundTrip()
        {
            Animation animation = Rig.WithWalkAndRun();
            animation.playAutomatically = false;
            Check.True(!animation.playAutomatically, "play automatically");
            animation.animatePhysics = true;
            Check.True(animation.animatePhysics, "animate physics");
            animation.animatePhysics = false;
            animation.wrapMode = WrapMode.Loop;
            Check.Equal(WrapMode.Loop, animation.wrapMode, "wrap mode");
            Check.Equal(WrapMode.Loop, animation["run"].wrapMode, "given to the states");

            Check.True(animation.clip == null, "no default clip");
            Check.True(!animation.Play(), "no default clip: nothing plays");
            AnimationClip walk = animation["walk"].clip;
            animation.clip = walk;
            Check.True(animation.clip == walk, "default clip");
            Check.True(animation.Play(), "the default clip plays");
            Check.True(animation.IsPlaying("walk"), "walk plays");
            animation.clip = null;
            Check.True(animation.clip == null, "default clip cleared");

            animation["walk"].time = 1.5f;
            animation.Rewind("walk");
            Check.Same(0.0f, animation["walk"].time, "rewound by name");
            animation["walk"].time = 1.5f;
            animation.Rewind();
            Check.Same(0.0f, animation["walk"].time, "rewound");
            animation.SyncLayer(1);
            animation.SyncLayer(1);
        }

        public static void SampleAnimationPosesTheHierarchy()
        {
            Animation animation = Rig.Make();
            GameObject root = animation.gameObject;
            AnimationClip clip = Rig.Clip(3);
            root.SampleAnimation(clip, 1);
            Rig.Near(new Vector3(0, 4, 0), Rig.hip.localPosition, "hip at 1");
            Rig.Near(new Vector3(0.5f, -1, 0), Rig.knee.localPosition, "knee at 1");
            root.SampleAnimation(clip, 7);
            Rig.Near(new Vector3(0, 5, 0), Rig.hip.localPosition, "clamped to the end");
            Check.RaisesNull(() => root.SampleAnimation(null, 0), "clip required");
            root.PlayAnimation(clip);
        }

        public static void ScriptFieldsFollowTheClip()
        {
            Animation animation = Rig.Make();
            BlinkingLight light = (BlinkingLight)animation.gameObject.AddComponent("BlinkingLight");
            AnimationClip clip = new AnimationClip();
            clip.SetCurve("", typeof(BlinkingLight), "brightness", Rig.Line(0, 4));
            animation.AddClip(clip, "blink");
            animation.Play("blink");
            animation["blink"].time = 0.5f;
            animation.Sample();
            Rig.Near(1, light.brightness, "brightness at 0.5");

            // The binding holds the field's address: the instance must stay
            // where it is however much the collector moves.
            for (int i = 0; i < 20; i++)
            {
                object[] garbage = new object[1000];
                for (int j = 0; j < garbage.Length; j++)
                    garbage[j] = new float[16];
                GC.Collect();
            }
            animation["blink"].time = 1.5f;
            animation.Sample();
            Rig.Near(3, light.brightness, "brightness at 1.5");
        }
    }

    // Steps that the engine-side tests drive between updates of the animation
    // manager.
    public static class AnimationComponentSteps
    {
        static Animation s_Animation;
        static AnimationState s_Queued;

        // walk plays once (2 s), run is queued behind it and plays once too.
        public static void StartQueue()
        {
            s_Animation = Rig.WithWalkAndRun();
            s_Animation["walk"].wrapMode = WrapMode.Once;
            s_Animation["run"].wrapMode = WrapMode.Once;
            s_Animation.Play("walk");
            s_Queued = s_Animation.PlayQueued("run");
            Check.True(s_Queued != null, "queued");
        }

        static bool HasClone()
        {
            foreach (AnimationState state in s_Animation)
            {
                if (state.name == "run - Queued Clone")
                    return true;
            }
            return false;
        }

        public static void CheckQueueWaiting()
        {
            Check.True(s_Animation.IsPlaying("walk"), "walk still plays");
            Check.True(!s_Queued.enabled, "the clone waits");
            Check.True(HasClone(), "among the states");
        }

        public static void CheckQueueStarted()
        {
            Check.True(!s_Animation.IsPlaying("walk"), "walk is over");
            Check.True(s_Queued.enabled, "the clone plays");
            Check.Same(1.0f, s_Queued.weight, "at full weight");
            Check.True(!s_Animation.IsPlaying("run"), "not the state it was cloned from");
        }

        public static void CheckQueueRemoved()
        {
            Check.True(!HasClone(), "the clone is gone once it stopped");
            Check.True(!s_Queued.enabled, "the script's wrapper reads it stopped");
            Check.True(s_Animation["run"] != null && s_Animation["walk"] != null, "the clips' states stay");
            s_Animation = null;
            s_Queued = null;
        }

        // walk with a "Footstep" event at 0.5 s, heard by a StepListener on
        // the rig's root.
        public static void StartEvents()
        {
            StepListener.Forget();
            s_Animation = Rig.Make();
            s_Animation.gameObject.AddComponent("StepListener");
            AnimationClip clip = Rig.Clip(1);
            AnimationEvent step = new AnimationEvent();
            step.time = 0.5f;
            step.functionName = "Footstep";
            step.data = "left";
            clip.AddEvent(step);
            s_Animation.AddClip(clip, "walk");
            s_Animation.Play("walk");
        }

        public static void CheckEventDelivered()
        {
            Check.Equal(1, StepListener.calls, "one call");
            Check.Same(0.5f, StepListener.time, "its time");
            Check.Equal("left", StepListener.data, "its data");
            Check.Equal("walk", StepListener.stateName, "the state that fired it");
            Check.True(StepListener.setterRefused, "a lent event cannot be changed");
            AnimationEvent kept = StepListener.kept;
            Check.Raises(typeof(NullReferenceException), "Animation Event is out of scope", () => { float t = kept.time; },
                         "the event after its callback");
            StepListener.Forget();
            s_Animation = null;
        }

        // walk with two "Footstep" events (0.5 s and 0.6 s) heard by a
        // StepRemover.
        public static void StartRemovingEvents()
        {
            StepRemover.calls = 0;
            s_Animation = Rig.Make();
            s_Animation.gameObject.AddComponent("StepRemover");
            AnimationClip clip = Rig.Clip(1);
            foreach (float time in new float[] { 0.5f, 0.6f })
            {
                AnimationEvent step = new AnimationEvent();
                step.time = time;
                step.functionName = "Footstep";
                clip.AddEvent(step);
            }
            s_Animation.AddClip(clip, "walk");
            s_Animation.Play("walk");
        }

        public static void CheckRemovedDuringEvent()
        {
            Check.Equal(1, StepRemover.calls, "the second event went with its clip");
            Check.Equal(0, s_Animation.GetClipCount(), "the clip is gone");
            Check.True(!s_Animation.gameObject.active, "switched off");
            Check.True(s_Animation["walk"] == null, "with its state");
            s_Animation = null;
        }
    }

    // Skinned mesh renderers, run with a graphics device.
    public static class SkinnedMeshTests
    {
        public static void SettingsRoundTrip()
        {
            GameObject go = new GameObject("Skin");
            SkinnedMeshRenderer skin = (SkinnedMeshRenderer)go.AddComponent("SkinnedMeshRenderer");
            Check.Equal(SkinQuality.Auto, skin.quality, "quality");
            skin.quality = SkinQuality.Bone2;
            Check.Equal(SkinQuality.Bone2, skin.quality, "quality set");
            Check.True(skin.skinNormals, "skins normals");
            skin.skinNormals = false;
            Check.True(!skin.skinNormals, "skin normals set");
            Check.True(!skin.updateWhenOffscreen, "offscreen");
            skin.updateWhenOffscreen = true;
            Check.True(skin.updateWhenOffscreen, "offscreen set");

            Check.True(skin.sharedMesh == null, "no mesh");
            Mesh mesh = new Mesh();
            skin.sharedMesh = mesh;
            Check.True(skin.sharedMesh == mesh, "mesh");
            skin.sharedMesh = null;
            Check.True(skin.sharedMesh == null, "mesh cleared");

            Check.Equal(0, skin.bones.Length, "no bones");
            Transform bone = new GameObject("Bone").transform;
            skin.bones = new Transform[] { bone, null };
            Transform[] bones = skin.bones;
            Check.Equal(2, bones.Length, "two slots");
            Check.True(bones[0] == bone, "the bone");
            Check.True(bones[1] == null, "a null bone keeps its slot");
            skin.bones = null;
            Check.Equal(0, skin.bones.Length, "null gives none");
            Check.True(go.renderer == skin, "the game object's renderer");
        }

    }

    // A skinned quad following its bones, with an update of every skinned
    // mesh between the steps.
    public static class SkinnedMeshSteps
    {
        static SkinnedMeshRenderer s_Renderer;
        static Transform s_Lower;
        static Transform s_Upper;

        // A unit quad in the xy plane: the bottom edge on the lower bone, the
        // top edge on the upper bone (one unit above it).
        public static void StartSkin()
        {
            GameObject go = new GameObject("Skin");
            s_Lower = new GameObject("Lower").transform;
            s_Lower.parent = go.transform;
            s_Upper = new GameObject("Upper").transform;
            s_Upper.parent = s_Lower;
            s_Upper.localPosition = new Vector3(0, 1, 0);

            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] { new Vector3(0, 0, 0), new Vector3(1, 0, 0), new Vector3(0, 1, 0), new Vector3(1, 1, 0) };
            mesh.triangles = new int[] { 0, 2, 1, 1, 2, 3 };
            BoneWeight[] weights = new BoneWeight[4];
            for (int i = 0; i < 4; i++)
            {
                weights[i].weight0 = 1;
                weights[i].boneIndex0 = i < 2 ? 0 : 1;
            }
            mesh.boneWeights = weights;
            mesh.bindposes = new Matrix4x4[] { s_Lower.worldToLocalMatrix, s_Upper.worldToLocalMatrix };

            s_Renderer = (SkinnedMeshRenderer)go.AddComponent("SkinnedMeshRenderer");
            s_Renderer.sharedMesh = mesh;
            s_Renderer.bones = new Transform[] { s_Lower, s_Upper };

            // Bent before it was ever drawn: the first bounds read skins it.
            s_Upper.localPosition = new Vector3(0, 3, 0);
            Bounds bounds = s_Renderer.bounds;
            Rig.Near(new Vector3(0.5f, 1.5f, 0), bounds.center, "bounds centre");
            Rig.Near(new Vector3(0.5f, 1.5f, 0), bounds.extents, "bounds extents");

            // Skinned every frame from now on, wherever the bones go.
            s_Renderer.updateWhenOffscreen = true;
            s_Lower.localPosition = new Vector3(2, 0, 0);
            s_Upper.localPosition = new Vector3(0, 5, 0);
        }

        public static void CheckSkinMoved()
        {
            Bounds bounds = s_Renderer.bounds;
            Rig.Near(new Vector3(2.5f, 2.5f, 0), bounds.center, "moved centre");
            Rig.Near(new Vector3(0.5f, 2.5f, 0), bounds.extents, "moved extents");
            s_Renderer = null;
            s_Lower = null;
            s_Upper = null;
        }
    }
}
