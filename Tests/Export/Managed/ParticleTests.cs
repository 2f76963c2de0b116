using System;
using TorvuEngine;

namespace TorvuTests
{
    static class Particles
    {
        public const int Limit = 16250;
        public const string ColorAnimationLength = " Array needs to contain exactly 5 Colors for colorAnimation.";

        public static GameObject System(string name)
        {
            GameObject go = new GameObject(name);
            go.AddComponent("EllipsoidParticleEmitter");
            go.AddComponent("ParticleAnimator");
            go.AddComponent("ParticleRenderer");
            return go;
        }

        // An emitter that emits nothing on its own.
        public static ParticleEmitter Emitter(string name)
        {
            ParticleEmitter emitter = (ParticleEmitter)new GameObject(name).AddComponent("EllipsoidParticleEmitter");
            emitter.emit = false;
            return emitter;
        }

        public static ParticleAnimator Animator(GameObject go)
        {
            return (ParticleAnimator)go.GetComponent(typeof(ParticleAnimator));
        }

        public static ParticleRenderer Renderer(GameObject go)
        {
            return (ParticleRenderer)go.GetComponent(typeof(ParticleRenderer));
        }

        public static Particle Make(Vector3 position, Vector3 velocity, float size, float energy, Color color)
        {
            Particle p = new Particle();
            p.position = position;
            p.velocity = velocity;
            p.size = size;
            p.energy = energy;
            p.color = color;
            return p;
        }

        public static void Same(Vector3 expected, Vector3 actual, string what)
        {
            if (expected.x != actual.x || expected.y != actual.y || expected.z != actual.z)
                throw new ScriptCheckFailed(what + ": expected " + Show(expected) + ", got " + Show(actual));
        }

        public static void Same(Rect expected, Rect actual, string what)
        {
            if (expected.left != actual.left || expected.top != actual.top || expected.width != actual.width ||
                expected.height != actual.height)
                throw new ScriptCheckFailed(what + ": expected " + expected + ", got " + actual);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new ScriptCheckFailed(what + ": expected " + expected.ToString("R") + " within " +
                                            tolerance.ToString("R") + ", got " + actual.ToString("R"));
        }

        // The colour as stored with 8 bits per channel: each channel clamped,
        // then within half a step of the written value, and a whole step.
        public static void Stored8Bit(Color written, Color read, string what)
        {
            float[] w = {written.r, written.g, written.b, written.a};
            float[] r = {read.r, read.g, read.b, read.a};
            for (int i = 0; i < 4; i++)
            {
                float clamped = Math.Min(1.0F, Math.Max(0.0F, w[i]));
                Near(clamped, r[i], 0.5F / 255.0F + 1e-6F, what + " channel " + i);
                float steps = r[i] * 255.0F;
                Near((float)Math.Round(steps), steps, 1e-3F, what + " channel " + i + " is a byte");
            }
        }

        // Reads a property inside a checked action.
        public static void Use(object value)
        {
        }

        static string Show(Vector3 v)
        {
            return "(" + v.x.ToString("R") + ", " + v.y.ToString("R") + ", " + v.z.ToString("R") + ")";
        }
    }

    // Run one by one from Tests/Export/ParticleScriptTests.cpp.
    public static class ParticleTests
    {
        // ---------------------------------------------------------------
        // ParticleEmitter

        public static void EmitCountGoesThroughTheShape()
        {
            ParticleEmitter emitter = Particles.Emitter("burst");
            emitter.minEnergy = 3.0F;
            emitter.maxEnergy = 3.0F;
            emitter.minSize = 0.5F;
            emitter.maxSize = 0.5F;
            Check.Equal(0, emitter.particleCount, "a new emitter is empty");
            emitter.Emit(10);
            Check.Equal(10, emitter.particleCount, "ten emitted");
            Particle[] particles = emitter.particles;
            Check.Equal(10, particles.Length, "ten read");
            foreach (Particle p in particles)
            {
                Particles.Near(0.5F, p.size, 1e-6F, "size between 0.5 and 0.5");
                // Three seconds and the frame it is born in, to the unit, plus
                // the one unit every emitted life gets.
                Particles.Near(3.0F + Time.deltaTime, p.energy, 2.0F / 1024.0F, "energy");
                Check.True(p.position.length <= 1.001F, "inside the unit ellipsoid: " + p.position);
            }

            emitter.Emit(0);
            emitter.Emit(-5);
            Check.Equal(10, emitter.particleCount, "zero and negative counts emit nothing");
        }

        // Emitting on request starts from where the emitter is now, not from
        // where it was at its last emission.
        public static void EmitCountStartsWhereTheEmitterIs()
        {
            ParticleEmitter emitter = Particles.Emitter("moved");
            emitter.Emit(1);
            emitter.transform.position = new Vector3(10, 0, 0);
            emitter.Emit(50);
            Particle[] particles = emitter.particles;
            Check.Equal(51, particles.Length, "all emitted");
            for (int i = 1; i < particles.Length; i++)
            {
                float away = Vector3.Separation(new Vector3(10, 0, 0), particles[i].position);
                Check.True(away <= 1.001F, "particle " + i + " is " + away + " from the emitter");
            }
        }

        public static void EmitNeverPassesTheLimit()
        {
            ParticleEmitter emitter = Particles.Emitter("flood");
            emitter.Emit(20000);
            Check.Equal(Particles.Limit, emitter.particleCount, "capped");
            emitter.Emit(1);
            emitter.Emit(Vector3.allZero, Vector3.allZero, 1.0F, 1.0F, new Color(1, 1, 1, 1));
            Check.Equal(Particles.Limit, emitter.particleCount, "a full emitter takes no more");
        }

        public static void EmitOneParticleAsGiven()
        {
            ParticleEmitter emitter = Particles.Emitter("single");
            Vector3 position = new Vector3(1.5F, -2.0F, 40.25F);
            Vector3 velocity = new Vector3(0.0F, 3.0F, -0.5F);
            Color color = new Color(0.2F, 0.6F, 1.5F, -0.5F);
            emitter.Emit(position, velocity, 0.25F, 1.5F, color);
            Check.Equal(1, emitter.particleCount, "one particle");
            Particle p = emitter.particles[0];
            Particles.Same(position, p.position, "position");
            Particles.Same(velocity, p.velocity, "velocity");
            Check.Same(0.25F, p.size, "size");
            // 1.5 s is 1536 units, and an emitted life gets one more.
            Check.Same(1537.0F / 1024.0F, p.energy, "energy");
            Particles.Stored8Bit(color, p.color, "colour");

            // Lives from 1048575 s on are capped at the largest life.
            emitter.Emit(position, velocity, 0.25F, 2000000.0F, color);
            Check.Same(2147483647.0F / 1024.0F, emitter.particles[1].energy, "capped life");
        }

        public static void WrittenParticlesReadBack()
        {
            ParticleEmitter emitter = Particles.Emitter("written");
            Color first = new Color(0.2F, 0.4F, 0.6F, 0.8F);
            Color third = new Color(1.0F, 0.0F, 0.0F, 1.0F);
            Particle[] written = {
                Particles.Make(new Vector3(1, 2, 3), new Vector3(0.5F, 0, 0), 0.75F, 1.0F, first),
                Particles.Make(new Vector3(7, 7, 7), Vector3.allZero, 1.0F, 0.0F, third),
                Particles.Make(new Vector3(-4, 0, 6), new Vector3(0, -1, 0), 2.0F, 2.5F, third),
            };
            emitter.particles = written;
            Check.Equal(2, emitter.particleCount, "the particle without life is dropped");
            Particle[] read = emitter.particles;
            Check.Equal(2, read.Length, "two read");

            Particles.Same(new Vector3(1, 2, 3), read[0].position, "first position");
            Particles.Same(new Vector3(0.5F, 0, 0), read[0].velocity, "first velocity");
            Check.Same(0.75F, read[0].size, "first size");
            Check.Same(1.0F, read[0].energy, "a written life reads back as written");
            Particles.Stored8Bit(first, read[0].color, "first colour");

            Particles.Same(new Vector3(-4, 0, 6), read[1].position, "the third follows the first");
            Check.Same(2.5F, read[1].energy, "third energy");
            Check.Same(third, read[1].color, "whole channels read back exactly");

            // A written life of 0 is gone on the next read.
            read[0].energy = 0.0F;
            emitter.particles = read;
            Check.Equal(1, emitter.particleCount, "one left");
            Particles.Same(new Vector3(-4, 0, 6), emitter.particles[0].position, "the survivor");
        }

        public static void WritingBeyondTheLimitKeepsTheFirst()
        {
            ParticleEmitter emitter = Particles.Emitter("many");
            Particle[] written = new Particle[20000];
            for (int i = 0; i < written.Length; i++)
                written[i] = Particles.Make(new Vector3(i, 0, 0), Vector3.allZero, 1.0F, 1.0F, new Color(1, 1, 1, 1));
            emitter.particles = written;
            Check.Equal(Particles.Limit, emitter.particleCount, "kept up to the limit");
            Particle[] read = emitter.particles;
            Check.Same(0.0F, read[0].position.x, "first kept");
            Check.Same(Particles.Limit - 1, read[Particles.Limit - 1].position.x, "the first 16250 are kept");
        }

        public static void NullOrEmptyParticlesClear()
        {
            ParticleEmitter emitter = Particles.Emitter("cleared");
            emitter.Emit(4);
            emitter.particles = null;
            Check.Equal(0, emitter.particleCount, "null writes no particle");
            emitter.Emit(4);
            emitter.particles = new Particle[0];
            Check.Equal(0, emitter.particleCount, "an empty array writes no particle");
            Particle[] read = emitter.particles;
            Check.True(read != null && read.Length == 0, "an empty emitter reads an empty array");
        }

        public static void ClearParticlesEmptiesTheEmitter()
        {
            ParticleEmitter emitter = Particles.Emitter("clear");
            emitter.Emit(7);
            Check.Equal(7, emitter.particleCount, "seven");
            emitter.ClearParticles();
            Check.Equal(0, emitter.particleCount, "cleared");
            Check.Equal(0, emitter.particles.Length, "nothing to read");
        }

        public static void EmitterSettingsRoundTrip()
        {
            ParticleEmitter emitter = (ParticleEmitter)new GameObject("settings").AddComponent("EllipsoidParticleEmitter");
            Check.True(emitter.emit, "a new emitter emits");
            emitter.emit = false;
            Check.True(!emitter.emit, "off");
            emitter.emit = true;
            Check.True(emitter.emit, "on again");

            // Stored as given, without checks.
            emitter.minSize = 2.0F;
            emitter.maxSize = -1.0F;
            emitter.minEnergy = 0.125F;
            emitter.maxEnergy = 9.0F;
            emitter.minEmission = 300.0F;
            emitter.maxEmission = 3.0F;
            emitter.emitterVelocityScale = 0.75F;
            emitter.worldVelocity = new Vector3(1, 2, 3);
            emitter.localVelocity = new Vector3(-1, 0, 0.5F);
            emitter.rndVelocity = new Vector3(4, 5, 6);
            emitter.useWorldSpace = false;
            Check.Same(2.0F, emitter.minSize, "minSize");
            Check.Same(-1.0F, emitter.maxSize, "maxSize");
            Check.Same(0.125F, emitter.minEnergy, "minEnergy");
            Check.Same(9.0F, emitter.maxEnergy, "maxEnergy");
            Check.Same(300.0F, emitter.minEmission, "minEmission");
            Check.Same(3.0F, emitter.maxEmission, "maxEmission");
            Check.Same(0.75F, emitter.emitterVelocityScale, "emitterVelocityScale");
            Particles.Same(new Vector3(1, 2, 3), emitter.worldVelocity, "worldVelocity");
            Particles.Same(new Vector3(-1, 0, 0.5F), emitter.localVelocity, "localVelocity");
            Particles.Same(new Vector3(4, 5, 6), emitter.rndVelocity, "rndVelocity");
            Check.True(!emitter.useWorldSpace, "useWorldSpace");
            emitter.useWorldSpace = true;
            Check.True(emitter.useWorldSpace, "useWorldSpace again");
        }

        public static void TheEmitterIsTheGameObjectsShortcut()
        {
            GameObject go = Particles.System("shortcut");
            Check.True(go.particleEmitter != null, "found");
            Check.True(go.particleEmitter == go.GetComponent(typeof(ParticleEmitter)), "the one emitter");
            Check.True(go.renderer == Particles.Renderer(go), "the particle renderer is the renderer");
        }

        // ---------------------------------------------------------------
        // ParticleAnimator

        public static void ColorAnimationNeedsFiveColors()
        {
            ParticleAnimator animator = Particles.Animator(Particles.System("colours"));
            Color[] before = animator.colorAnimation;
            Check.Equal(5, before.Length, "always five colours");

            Check.RaisesNull(() => animator.colorAnimation = null, "null");
            Check.Raises(typeof(TorvuException), Particles.ColorAnimationLength,
                         () => animator.colorAnimation = new Color[4], "four colours");
            Check.Raises(typeof(TorvuException), Particles.ColorAnimationLength,
                         () => animator.colorAnimation = new Color[6], "six colours");
            Check.Raises(typeof(TorvuException), Particles.ColorAnimationLength,
                         () => animator.colorAnimation = new Color[0], "no colours");
            Color[] after = animator.colorAnimation;
            for (int i = 0; i < 5; i++)
                Check.Same(before[i], after[i], "a refused array changes nothing, colour " + i);
        }

        public static void ColorAnimationKeepsEightBits()
        {
            ParticleAnimator animator = Particles.Animator(Particles.System("colours"));
            Color[] written = {
                new Color(0.1F, 0.2F, 0.3F, 0.4F), new Color(1.0F, 0.5F, 0.0F, 1.0F), new Color(0.333F, 0.666F, 0.999F, 0.001F),
                new Color(2.0F, -1.0F, 0.7F, 0.25F), new Color(0.0F, 0.0F, 0.0F, 0.0F),
            };
            animator.colorAnimation = written;
            Color[] read = animator.colorAnimation;
            Check.Equal(5, read.Length, "five read");
            for (int i = 0; i < 5; i++)
                Particles.Stored8Bit(written[i], read[i], "colour " + i);
            Check.Same(new Color(1.0F, 0.0F, 0.0F, 1.0F), new Color(read[1].r, read[4].g, read[4].b, read[1].a),
                       "whole channels exactly");
        }

        public static void AnimatorSettingsRoundTrip()
        {
            ParticleAnimator animator = Particles.Animator(Particles.System("animator"));
            animator.doesAnimateColor = false;
            Check.True(!animator.doesAnimateColor, "doesAnimateColor off");
            animator.doesAnimateColor = true;
            Check.True(animator.doesAnimateColor, "doesAnimateColor on");
            animator.worldRotationAxis = new Vector3(0, 1, 0);
            animator.localRotationAxis = new Vector3(0.5F, 0, -2);
            animator.rndForce = new Vector3(3, 3, 3);
            animator.force = new Vector3(0, -9.75F, 0);
            animator.sizeGrow = -0.5F;
            animator.damping = 0.25F;
            Particles.Same(new Vector3(0, 1, 0), animator.worldRotationAxis, "worldRotationAxis");
            Particles.Same(new Vector3(0.5F, 0, -2), animator.localRotationAxis, "localRotationAxis");
            Particles.Same(new Vector3(3, 3, 3), animator.rndForce, "rndForce");
            Particles.Same(new Vector3(0, -9.75F, 0), animator.force, "force");
            Check.Same(-0.5F, animator.sizeGrow, "sizeGrow");
            Check.Same(0.25F, animator.damping, "damping");

            animator.autodestruct = true;
            Check.True(animator.autodestruct, "autodestruct on");
            animator.autodestruct = false;
            Check.True(!animator.autodestruct, "autodestruct off");
        }

        // ---------------------------------------------------------------
        // ParticleRenderer

        public static void RenderModeIsStoredUnchecked()
        {
            ParticleRenderer renderer = Particles.Renderer(Particles.System("modes"));
            int[] modes = {0, 3, 5, 6, 17, -1};
            foreach (int mode in modes)
            {
                renderer.particleRenderMode = mode;
                Check.Equal(mode, renderer.particleRenderMode, "mode " + mode);
            }
        }

        public static void RendererSettingsRoundTrip()
        {
            ParticleRenderer renderer = Particles.Renderer(Particles.System("renderer"));
            renderer.lengthScale = 3.5F;
            renderer.velocityScale = -0.25F;
            renderer.cameraVelocityScale = 0.125F;
            renderer.maxParticleSize = 0.75F;
            renderer.uvAnimationCycles = 2.5F;
            Check.Same(3.5F, renderer.lengthScale, "lengthScale");
            Check.Same(-0.25F, renderer.velocityScale, "velocityScale");
            Check.Same(0.125F, renderer.cameraVelocityScale, "cameraVelocityScale");
            Check.Same(0.75F, renderer.maxParticleSize, "maxParticleSize");
            Check.Same(2.5F, renderer.uvAnimationCycles, "uvAnimationCycles");
        }

        public static void TileCountsMakeTheirFramesOnActivation()
        {
            GameObject go = Particles.System("sheet");
            ParticleRenderer renderer = Particles.Renderer(go);
            Check.Equal(0, renderer.uvTiles.Length, "one tile is the whole texture: no frames");
            renderer.uvAnimationXTile = 2;
            renderer.uvAnimationYTile = 2;
            Check.Equal(2, renderer.uvAnimationXTile, "x tiles");
            Check.Equal(2, renderer.uvAnimationYTile, "y tiles");
            Check.Equal(0, renderer.uvTiles.Length, "the frames wait for the next activation");

            go.active = false;
            go.active = true;
            Rect[] frames = renderer.uvTiles;
            Check.Equal(4, frames.Length, "four frames");
            // Left to right, rows from the top of the texture down.
            Particles.Same(new Rect(0.0F, 0.5F, 0.5F, 0.5F), frames[0], "frame 0");
            Particles.Same(new Rect(0.5F, 0.5F, 0.5F, 0.5F), frames[1], "frame 1");
            Particles.Same(new Rect(0.0F, 0.0F, 0.5F, 0.5F), frames[2], "frame 2");
            Particles.Same(new Rect(0.5F, 0.0F, 0.5F, 0.5F), frames[3], "frame 3");
        }

        public static void UvTilesRoundTrip()
        {
            ParticleRenderer renderer = Particles.Renderer(Particles.System("tiles"));
            Check.RaisesNull(() => renderer.uvTiles = null, "null");
            Rect[] written = {new Rect(0, 0, 0.25F, 1), new Rect(0.25F, 0, 0.25F, 1), new Rect(0.5F, 0.125F, 0.5F, 0.75F)};
            renderer.uvTiles = written;
            Rect[] read = renderer.uvTiles;
            Check.Equal(3, read.Length, "three frames");
            for (int i = 0; i < 3; i++)
                Particles.Same(written[i], read[i], "frame " + i);
            // The renderer keeps a copy.
            written[0] = new Rect(9, 9, 9, 9);
            Particles.Same(new Rect(0, 0, 0.25F, 1), renderer.uvTiles[0], "a copy");
            renderer.uvTiles = new Rect[0];
            Check.Equal(0, renderer.uvTiles.Length, "no frames");
        }

        public static void CurvesCrossAsCopies()
        {
            ParticleRenderer renderer = Particles.Renderer(Particles.System("curves"));
            AnimationCurve curve = new AnimationCurve(new Keyframe(0, 1, 0.5F, -0.5F), new Keyframe(2, 3));
            curve.preWrapMode = WrapMode.Loop;
            curve.postWrapMode = WrapMode.PingPong;
            renderer.rotationCurve = curve;
            float halfway = curve.Evaluate(1.0F);
            renderer.widthCurve = new AnimationCurve(new Keyframe(0, 4));
            renderer.heightCurve = new AnimationCurve(new Keyframe(1, 5), new Keyframe(2, 6), new Keyframe(3, 7));
            // The renderer copied the curve: changing it afterwards changes nothing.
            curve.AddKey(1, 10);

            AnimationCurve rotation = renderer.rotationCurve;
            Check.Equal(2, rotation.length, "rotation keys");
            Keyframe[] keys = rotation.keys;
            Check.Same(0, keys[0].time, "key 0 time");
            Check.Same(1, keys[0].value, "key 0 value");
            Check.Same(0.5F, keys[0].inTangent, "key 0 in tangent");
            Check.Same(-0.5F, keys[0].outTangent, "key 0 out tangent");
            Check.Same(2, keys[1].time, "key 1 time");
            Check.Same(3, keys[1].value, "key 1 value");
            Check.Equal(WrapMode.Loop, rotation.preWrapMode, "pre wrap mode");
            Check.Equal(WrapMode.PingPong, rotation.postWrapMode, "post wrap mode");
            Check.Same(halfway, rotation.Evaluate(1.0F), "evaluates as the curve it was set from");
            Check.Equal(1, renderer.widthCurve.length, "width keys");
            Check.Same(4, renderer.widthCurve.keys[0].value, "width value");
            Check.Equal(3, renderer.heightCurve.length, "height keys");
            Check.Same(7, renderer.heightCurve.keys[2].value, "height value");

            // Each read is a new curve of the script's own.
            Check.True(!object.ReferenceEquals(rotation, renderer.rotationCurve), "a new curve per read");
            rotation.AddKey(5, 5);
            Check.Equal(2, renderer.rotationCurve.length, "changing a read curve changes nothing");
        }

        public static void NullCurvesHaveNoKeys()
        {
            ParticleRenderer renderer = Particles.Renderer(Particles.System("curves"));
            renderer.rotationCurve = new AnimationCurve(new Keyframe(0, 1));
            renderer.widthCurve = new AnimationCurve(new Keyframe(0, 1));
            renderer.heightCurve = new AnimationCurve(new Keyframe(0, 1));
            renderer.rotationCurve = null;
            renderer.widthCurve = null;
            renderer.heightCurve = null;
            Check.Equal(0, renderer.rotationCurve.length, "rotation");
            Check.Equal(0, renderer.widthCurve.length, "width");
            Check.Equal(0, renderer.heightCurve.length, "height");
        }

        public static void ReadCurvesOutliveTheirCollection()
        {
            ParticleRenderer renderer = Particles.Renderer(Particles.System("collected"));
            renderer.widthCurve = new AnimationCurve(new Keyframe(0, 1), new Keyframe(1, 2));
            for (int i = 0; i < 200; i++)
                Check.Equal(2, renderer.widthCurve.length, "read " + i);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Check.Equal(2, renderer.widthCurve.length, "the renderer's curve is its own");
        }

        // ---------------------------------------------------------------
        // Every class

        public static void DestroyedComponentsRaise()
        {
            GameObject go = Particles.System("gone");
            ParticleEmitter emitter = go.particleEmitter;
            ParticleAnimator animator = Particles.Animator(go);
            ParticleRenderer renderer = Particles.Renderer(go);
            TorvuEngine.Object.DestroyImmediate(go);
            Check.RaisesNull(() => Particles.Use(emitter.particleCount), "particleCount");
            Check.RaisesNull(() => Particles.Use(emitter.particles), "get particles");
            Check.RaisesNull(() => emitter.particles = new Particle[1], "set particles");
            Check.RaisesNull(() => emitter.Emit(3), "Emit(count)");
            Check.RaisesNull(() => emitter.Emit(Vector3.allZero, Vector3.allZero, 1, 1, new Color(1, 1, 1, 1)),
                             "Emit(particle)");
            Check.RaisesNull(() => emitter.ClearParticles(), "ClearParticles");
            Check.RaisesNull(() => Particles.Use(animator.colorAnimation), "get colorAnimation");
            // The object is checked before the array.
            Check.RaisesNull(() => animator.colorAnimation = new Color[4], "set colorAnimation");
            Check.RaisesNull(() => Particles.Use(renderer.uvTiles), "get uvTiles");
            Check.RaisesNull(() => renderer.uvTiles = new Rect[1], "set uvTiles");
            Check.RaisesNull(() => Particles.Use(renderer.rotationCurve), "get rotationCurve");
            Check.RaisesNull(() => renderer.heightCurve = null, "set heightCurve");
            Check.RaisesNull(() => Particles.Use(renderer.particleRenderMode), "particleRenderMode");
        }
    }

    // Steps the native test runs between particle frames; the objects stay
    // here from one step to the next.
    public static class ParticleScenes
    {
        static ParticleEmitter s_Emitter;
        static ParticleAnimator s_Animator;

        // Two particles written (one more dropped), for the native store.
        public static ParticleEmitter Write_Particles()
        {
            s_Emitter = Particles.Emitter("store");
            s_Emitter.particles = new Particle[] {
                Particles.Make(new Vector3(1, 2, 3), new Vector3(0, 0, 1), 0.5F, 1.0F, new Color(0.2F, 0.6F, 1.5F, -0.5F)),
                Particles.Make(new Vector3(50, 50, 50), Vector3.allZero, 0.5F, 0.0005F, new Color(1, 1, 1, 1)),
                Particles.Make(new Vector3(-4, 0, 6), new Vector3(1, 0, 0), 2.0F, 2.5F, new Color(0, 0, 0, 1)),
            };
            return s_Emitter;
        }

        // One particle emitted as given after them.
        public static ParticleEmitter Write_EmitOne()
        {
            s_Emitter.Emit(new Vector3(0, 1, 0), Vector3.allZero, 1.0F, 1.5F, new Color(0.2F, 0.6F, 1.5F, -0.5F));
            return s_Emitter;
        }

        // An animator set to destroy its game object, over three particles.
        public static ParticleAnimator Autodestruct_Start()
        {
            GameObject go = Particles.System("fading");
            s_Animator = Particles.Animator(go);
            s_Animator.autodestruct = true;
            go.particleEmitter.emit = false;
            go.particleEmitter.Emit(3);
            return s_Animator;
        }

        // Once particles have existed: switching it on again starts over.
        public static ParticleAnimator Autodestruct_Rearm()
        {
            Check.True(s_Animator.autodestruct, "armed reads as on");
            s_Animator.autodestruct = true;
            return s_Animator;
        }

        public static ParticleAnimator Autodestruct_Off()
        {
            s_Animator.autodestruct = false;
            Check.True(!s_Animator.autodestruct, "off");
            return s_Animator;
        }
    }
}
