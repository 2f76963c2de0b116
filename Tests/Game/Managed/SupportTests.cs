using System;
using System.Collections.Generic;
using TorvuEngine;

namespace TorvuTests
{
    // The frame-rate limiter, the free-flight controller, the far-clip culler
    // and the texture setter.
    public static class SupportTests
    {
        class Frame
        {
            public int rate;
            public double took;
            public int sleep;
        }

        // The limiter on a clock of the test's own: each step sleeps what is
        // left of 1 / rate seconds after the frame took `took` seconds.
        public static void TheLimiterSleepsWhatIsLeftOfTheBudget()
        {
            Frame[] rows = {
                new Frame { rate = 30, took = 0.020, sleep = 13 },
                new Frame { rate = 32, took = 1.0 / 32.0, sleep = -1 },
                new Frame { rate = 30, took = 0.040, sleep = -1 },
                new Frame { rate = 32, took = 1.0 / 32.0 - 0.0005, sleep = 0 },
                new Frame { rate = 60, took = 0.001, sleep = 15 },
                new Frame { rate = 0, took = 0.001, sleep = -1 },
                new Frame { rate = -5, took = 0.001, sleep = -1 },
            };
            Func<double> realClock = FrameRateLimiter.clock;
            Action<int> realSleep = FrameRateLimiter.sleep;
            try
            {
                // Far from 0, where a single-precision clock would have lost
                // the milliseconds long ago.
                double now = 1.0e6;
                List<int> slept = new List<int>();
                FrameRateLimiter.clock = () => now;
                FrameRateLimiter.sleep = milliseconds =>
                {
                    slept.Add(milliseconds);
                    now += milliseconds / 1000.0;
                };
                FrameRateLimiter limiter = (FrameRateLimiter)new GameObject("Limiter").AddComponent("FrameRateLimiter");
                Check.AreEqual(1, Native.TakeKeptCount(), "kept across level loads");
                foreach (Frame row in rows)
                {
                    string what = row.rate + " per second, " + row.took + " s";
                    limiter.targetRate = row.rate;
                    limiter.ComputeBudget();
                    if (row.rate <= 0)
                        Check.Logged(what, Check.Error(FrameRateLimiter.RateRefused));
                    Check.AreEqual(row.rate > 0 ? 1.0 / row.rate : 0.0, limiter.budget, what + ": the budget");
                    now += row.took;
                    slept.Clear();
                    limiter.SleepRemainder();
                    Check.AreEqual(row.sleep < 0 ? 0 : 1, slept.Count, what + ": sleeps");
                    if (row.sleep >= 0)
                        Check.AreEqual(row.sleep, slept[0], what + ": milliseconds");
                    Check.AreEqual(now, limiter.lastTime, what + ": measured again after the sleep");
                }
                Check.Logged("limits");
            }
            finally
            {
                FrameRateLimiter.clock = realClock;
                FrameRateLimiter.sleep = realSleep;
            }
        }

        // Frame ends as the game calls them: the first after the budget was
        // taken has no earlier frame to measure from and does not sleep; the
        // ones after it keep the rate.
        public static void TheLimitersFirstFrameIsNotHeldBack()
        {
            Func<double> realClock = FrameRateLimiter.clock;
            Action<int> realSleep = FrameRateLimiter.sleep;
            try
            {
                double now = 1.0e6;
                List<int> slept = new List<int>();
                FrameRateLimiter.clock = () => now;
                FrameRateLimiter.sleep = milliseconds =>
                {
                    slept.Add(milliseconds);
                    now += milliseconds / 1000.0;
                };
                FrameRateLimiter limiter = (FrameRateLimiter)new GameObject("Limiter").AddComponent("FrameRateLimiter");
                Native.TakeKeptCount();
                limiter.targetRate = 60;
                // took: the frame's own time; sleep: the milliseconds slept, -1 none.
                double[,] frames = { { 0.001, -1 }, { 0.004, 12 }, { 0.020, -1 }, { 0.010, 6 } };
                for (int round = 0; round < 2; round++)
                {
                    limiter.ComputeBudget();
                    for (int i = 0; i < frames.GetLength(0); i++)
                    {
                        string what = "round " + round + ", frame " + i;
                        now += frames[i, 0];
                        slept.Clear();
                        limiter.EndFrame();
                        int expected = (int)frames[i, 1];
                        Check.AreEqual(expected < 0 ? 0 : 1, slept.Count, what + ": sleeps");
                        if (expected >= 0)
                            Check.AreEqual(expected, slept[0], what + ": milliseconds");
                        Check.AreEqual(now, limiter.lastTime, what + ": measured from the frame's end");
                    }
                }
            }
            finally
            {
                FrameRateLimiter.clock = realClock;
                FrameRateLimiter.sleep = realSleep;
            }
        }

        public static void TheLimitersClockRuns()
        {
            FrameRateLimiter limiter = (FrameRateLimiter)new GameObject("Limiter").AddComponent("FrameRateLimiter");
            Native.TakeKeptCount();
            limiter.targetRate = 100;
            limiter.ComputeBudget();
            DateTime start = DateTime.UtcNow;
            limiter.SleepRemainder();
            double waited = (DateTime.UtcNow - start).TotalSeconds;
            // A busy machine may spend the whole budget between the two calls;
            // whatever elapsed, the limiter sleeps what is left of the 10 ms
            // (the clock ticks in whole milliseconds, and sleeps round down).
            Check.IsTrue(limiter.elapsed >= 0.0, "the clock does not go back: " + limiter.elapsed);
            double left = limiter.budget - limiter.elapsed;
            Check.IsTrue(waited >= left - 0.003, "slept the rest of 10 ms: " + waited + " of " + left);
            Check.IsTrue(limiter.lastTime >= limiter.now, "the clock does not go back");
        }

        static KeyboardInput Flyer()
        {
            return (KeyboardInput)new GameObject("Flyer").AddComponent("KeyboardInput");
        }

        static void Frames(KeyboardInput flyer, int count)
        {
            for (int i = 0; i < count; i++)
                flyer.Poll();
        }

        public static void TheFlyerWaitsThirtyFramesBeforeDriving()
        {
            KeyboardInput flyer = Flyer();
            try
            {
                Native.SetKey("left ctrl", true);
                Frames(flyer, 29);
                Check.IsTrue(flyer.suspended, "still suspended after 29 frames");
                Check.AreEqual(0.0F, flyer.speed, "not moving");
                Frames(flyer, 1);
                Check.IsFalse(flyer.suspended, "driving from the 30th");
                Check.AreEqual(1, flyer.framesSinceToggle, "counting again");
                Check.AreEqual(1.0F, flyer.speed, "and speeding up");
                Frames(flyer, 20);
                Check.AreEqual(10.0F, flyer.speed, "up to the cap");
                Native.SetKey("left ctrl", false);
                Frames(flyer, 1);
                Check.AreEqual(9.0F, flyer.speed, "losing a tenth");
                Frames(flyer, 1);
                Check.IsTrue(Math.Abs(flyer.speed - 8.1F) < 1.0e-4F, "and a tenth of the rest: " + flyer.speed);
                Native.SetKey("left alt", true);
                Frames(flyer, 30);
                Check.AreEqual(-10.0F, flyer.speed, "backwards down to the cap");
            }
            finally
            {
                Native.SetKey("left ctrl", false);
                Native.SetKey("left alt", false);
            }
        }

        // Holding the toggle flips the mode every 30 frames; the toggle acts
        // first, so forward cannot resume in the same frame.
        public static void TheToggleActsBeforeForward()
        {
            KeyboardInput flyer = Flyer();
            try
            {
                Native.SetKey("space", true);
                Frames(flyer, 30);
                Check.IsFalse(flyer.suspended, "the toggle started driving");
                Frames(flyer, 30);
                Check.IsTrue(flyer.suspended, "and stops it 30 frames later");
                Native.SetKey("left ctrl", true);
                Frames(flyer, 30);
                Check.IsFalse(flyer.suspended, "toggled, and forward did not act in the same frame");
                Check.AreEqual(1, flyer.framesSinceToggle, "one switch");
                Native.SetKey("space", false);
                Frames(flyer, 40);
                Check.IsFalse(flyer.suspended, "forward never suspends");
            }
            finally
            {
                Native.SetKey("space", false);
                Native.SetKey("left ctrl", false);
            }
        }

        static GameObject Scenery(string name, float x, float z)
        {
            GameObject scenery = new GameObject(name);
            scenery.tag = GameTexts.SceneryTag;
            scenery.transform.position = new Vector3(x, 0.0F, z);
            return scenery;
        }

        public static void TheCullerKeepsWhatIsNearAlongZ()
        {
            Native.RegisterTag(GameTexts.SceneryTag);
            GameObject view = new GameObject("Camera");
            view.tag = "MainCamera";
            Camera camera = (Camera)view.AddComponent("Camera");
            camera.farClipPlane = 50.0F;
            view.transform.position = new Vector3(0.0F, 0.0F, 100.0F);
            GameObject near = Scenery("Near", 0.0F, 140.0F);
            GameObject edge = Scenery("Edge", 0.0F, 150.0F);
            GameObject side = Scenery("Side", 10000.0F, 100.0F);
            GameObject behind = Scenery("Behind", 0.0F, 49.0F);
            GameObject gone = Scenery("Gone", 0.0F, 100.0F);
            FarClipCuller culler = (FarClipCuller)new GameObject("Culler").AddComponent("FarClipCuller");
            culler.CollectTagged();
            Check.AreEqual(50.0F, culler.distance, "the far clipping distance");
            Check.AreEqual(5, culler.objects.Length, "the tagged objects");
            foreach (GameObject each in culler.objects)
                Check.IsFalse(each.active, each.name + " starts off");
            TorvuEngine.Object.DestroyImmediate(gone);
            for (int frame = 1; frame < 5; frame++)
            {
                culler.Cull();
                Check.IsFalse(near.active, "no pass before the fifth frame");
            }
            culler.Cull();
            Check.IsTrue(near.active, "near along z");
            Check.IsFalse(edge.active, "exactly at the distance");
            Check.IsTrue(side.active, "far sideways, level along z");
            Check.IsFalse(behind.active, "too far behind");
            Check.AreEqual(0, culler.frameCount, "counting again");
            Check.Logged("culling");
        }

        public static void TheTextureSetterPutsTheTextureOn()
        {
            GameObject shown = Game.Textured("Shown");
            MaterialTextureSetter setter = (MaterialTextureSetter)shown.AddComponent("MaterialTextureSetter");
            Texture texture = Game.Textures(1)[0];
            shown.SendMessage("ApplyTexture", texture);
            Check.IsTrue(shown.renderer.material.mainTexture == texture, "the main texture");
            Check.IsTrue(setter != null, "the setter");
        }
    }
}
