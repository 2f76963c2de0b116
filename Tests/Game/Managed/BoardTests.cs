using System;
using TorvuEngine;

namespace TorvuTests
{
    // A small ride of the tests' own: the keeper with a run going and four
    // trick slots, a camera, the start object and the two loop markers,
    // ground boxes and triggers where a test wants them, and the board (a
    // rigid body with a box collider and an audio source) made last.
    public class Ride
    {
        public static readonly string[] Slots = { "SlotA", "SlotB", "SlotC", "SlotD" };
        // Where the board (0.2 high) starts on flat ground: a hair above its
        // resting height. Dropped from higher it would turn its nose down to
        // face along its falling speed and land standing on it.
        public const float Resting = 0.101F;

        public GameStateKeeper keeper;
        public BoardController board;
        public Rigidbody body;
        public Camera camera;

        public static Ride Make(Vector3 start, Vector3 upper, Vector3 lower)
        {
            Ride ride = new Ride();
            ride.keeper = Game.Keeper();
            ride.keeper.slotClipNames = (string[])Slots.Clone();
            ride.keeper.runState = GameStateKeeper.Running;
            GameObject view = new GameObject("View");
            ride.camera = (Camera)view.AddComponent("Camera");
            view.transform.position = new Vector3(0.0F, 5.0F, -10.0F);
            Marker(GameTexts.StartObjectName, start);
            Marker(GameTexts.UpperLoopMarker, upper);
            Marker(GameTexts.LowerLoopMarker, lower);
            return ride;
        }

        // The board, made once the rest of the scene is there; it is placed
        // away from the start object, which moves it there.
        public BoardController Board()
        {
            GameObject made = new GameObject("Board");
            made.transform.position = new Vector3(30.0F, 30.0F, 30.0F);
            body = (Rigidbody)made.AddComponent("Rigidbody");
            body.drag = 0.0F;
            body.freezeRotation = true;
            ((BoxCollider)made.AddComponent("BoxCollider")).size = new Vector3(1.0F, 0.2F, 2.0F);
            made.AddComponent("AudioSource");
            board = (BoardController)made.AddComponent("BoardController");
            return board;
        }

        public static GameObject Marker(string name, Vector3 position)
        {
            GameObject marker = new GameObject(name);
            marker.transform.position = position;
            return marker;
        }

        // A box without friction, its top at `top` (y), centred on x.
        public static GameObject Ground(string name, float x, float width, float top)
        {
            GameObject ground = new GameObject(name);
            ground.transform.position = new Vector3(x, top - 0.5F, 150.0F);
            BoxCollider box = (BoxCollider)ground.AddComponent("BoxCollider");
            box.size = new Vector3(width, 1.0F, 400.0F);
            PhysicMaterial slippery = box.material;
            slippery.dynamicFriction = 0.0F;
            slippery.staticFriction = 0.0F;
            return ground;
        }

        public static Collider Trigger(string name, Vector3 centre, Vector3 size)
        {
            GameObject trigger = new GameObject(name);
            trigger.transform.position = centre;
            BoxCollider box = (BoxCollider)trigger.AddComponent("BoxCollider");
            box.size = size;
            box.isTrigger = true;
            return box;
        }

        // A board falling from high up, far above the lower marker: more air
        // than any test needs.
        public static Ride Falling()
        {
            Ride ride = Make(new Vector3(0.0F, 500.0F, 0.0F), Vector3.allZero, new Vector3(0.0F, -1000.0F, 0.0F));
            ride.Board();
            return ride;
        }

        // A board settled on slippery ground named "Piste".
        public static Ride OnGround()
        {
            Ride ride = Make(new Vector3(0.0F, Resting, 0.0F), Vector3.allZero, new Vector3(0.0F, -1000.0F, 0.0F));
            Ground(GameTexts.NormalSurfaceName, 0.0F, 40.0F, 0.0F);
            ride.Board();
            Native.RunFrames(20);
            Ride.Near(0.1F, ride.board.transform.position.y, 0.02F, "resting on the ground");
            Check.AreEqual(GameTexts.NormalSurfaceName, ride.board.contactName, "settled on the ground");
            Check.AreEqual(GameTexts.BoardIdle, ride.board.state, "standing");
            return ride;
        }

        // Frames until the board is this far into the air (physics steps
        // since it left the ground).
        public void RunUntilAir(int airSteps)
        {
            for (int i = 0; i < 1000 && !(board.state == GameTexts.BoardAir && board.airFrames >= airSteps); i++)
                Native.RunFrames(1);
            Check.AreEqual(GameTexts.BoardAir, board.state, "in the air");
        }

        // Frames until the state is none of these; at most `limit`.
        public void RunWhile(int limit, params string[] states)
        {
            for (int i = 0; i < limit && Array.IndexOf(states, board.state) >= 0; i++)
                Native.RunFrames(1);
        }

        public static float Near(float expected, float actual, float tolerance, string what)
        {
            Check.IsTrue(Math.Abs(expected - actual) <= tolerance,
                         what + ": expected " + expected + " +- " + tolerance + " but was " + actual);
            return actual;
        }

        // The centre of a trick zone of the 480 x 320 screen (y from the bottom).
        public static Vector3 ZoneCentre(int zone)
        {
            float x = zone == 0 || zone == 2 ? 120.0F : 360.0F;
            float y = zone == 0 || zone == 1 ? 240.0F : 80.0F;
            return new Vector3(x, y, 0.0F);
        }

        public static void PressZone(int zone)
        {
            Vector3 centre = ZoneCentre(zone);
            Native.Press(centre.x, centre.y);
        }
    }

    // The board driven through the player loop by scripted touches and tilt.
    public static class BoardTests
    {
        // Holding 25 frames charges no jump; 26 frames jump.
        public static void AJumpNeedsMoreThan25FramesOfCharge()
        {
            foreach (int frames in new int[] { 25, 26 })
            {
                string what = "held " + frames + " frames";
                Ride ride = Ride.OnGround();
                BoardController board = ride.board;
                Native.Press(100.0F, 100.0F);
                Native.RunFrames(frames);
                Check.AreEqual(GameTexts.BoardCharge, board.state, what + ": charging");
                Check.AreEqual(frames, board.chargeFrames, what + ": the charge");
                Native.Release();
                Native.RunFrames(1);
                Check.AreEqual(0, board.chargeFrames, what + ": the charge is spent");
                if (frames == 25)
                {
                    Check.AreEqual(GameTexts.BoardIdle, board.state, what + ": no jump");
                    Native.RunFrames(10);
                    Check.AreEqual(GameTexts.NormalSurfaceName, board.contactName, what + ": still on the ground");
                    Check.IsTrue(ride.body.velocity.y < 0.5F, what + ": no rise");
                }
                else
                {
                    Check.AreEqual(GameTexts.BoardAir, board.state, what + ": a jump");
                    Check.AreEqual("", board.contactName, what + ": off the ground");
                    Check.AreEqual(BoardController.JumpAirSteps, board.airFrames, what + ": the jump's air count");
                    Native.RunFrames(10);
                    Check.IsTrue(board.transform.position.y > Ride.Resting + 0.2F,
                                 what + ": up at " + board.transform.position.y);
                }
                Check.Logged(what);
                Game.Clear();
            }
        }

        // In the air the message follows the points, the trick and the
        // multiplier; frames that change none of them (in the trick's slow
        // motion several frames pass between two physics steps) keep the
        // text made last and allocate nothing.
        public static void TheAirMessageIsMadeOnlyWhenItChanges()
        {
            Ride ride = Ride.Falling();
            BoardController board = ride.board;
            ride.RunUntilAir(BoardController.LongAirSteps + 1);
            board.TrickStep();
            string shown = board.message;
            Check.AreEqual(GameNumber.Text(board.trickScore) + GameTexts.TrickSeparator + GameTexts.InAirWord, shown,
                           "the message in the air");
            long idle = GC.GetAllocatedBytesForCurrentThread();
            idle = GC.GetAllocatedBytesForCurrentThread() - idle;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int i = 0; i < 10; i++)
                board.TrickStep();
            long grown = GC.GetAllocatedBytesForCurrentThread() - before - idle;
            Check.IsTrue((object)shown == (object)board.message, "the same text");
            Check.AreEqual(0L, grown, "bytes allocated by frames without a step");

            board.trickScore += 1;
            board.TrickStep();
            Check.AreEqual(GameNumber.Text(board.trickScore) + GameTexts.TrickSeparator + GameTexts.InAirWord,
                           board.message, "new points");
            board.multiplier = 3;
            board.TrickStep();
            Check.AreEqual(GameNumber.Text(board.trickScore) + GameTexts.TrickSeparator + GameTexts.InAirWord +
                               GameTexts.MultiplierPrefix + "3",
                           board.message, "a new multiplier");
            Check.Logged("the air message");
            Game.Clear();
        }

        static HudReadout Shown(string name, string script)
        {
            GameObject shown = new GameObject(name);
            shown.AddComponent("GUIText");
            shown.AddComponent("AudioSource");
            HudReadout readout = (HudReadout)shown.AddComponent(script);
            readout.Connect();
            return readout;
        }

        // A jump whose points and multiplier come back (the next jump off the
        // same kicker, the next ride) makes no new text: neither the board's
        // message nor the readouts showing it and the points.
        public static void AJumpLikeAnEarlierOneMakesNoNewTexts()
        {
            Ride ride = Ride.Falling();
            BoardController board = ride.board;
            ride.keeper.introFrames = 0;
            TrickScoreReadout points = (TrickScoreReadout)Shown("TrickScore", "TrickScoreReadout");
            TrickMessageReadout message = (TrickMessageReadout)Shown("TrickMessage", "TrickMessageReadout");
            ride.RunUntilAir(BoardController.LongAirSteps + 1);
            // Points beyond those made when the level was prepared (fewer new
            // texts than the room a level leaves), the multiplier not shown at
            // first, then 4 and 5.
            Action jump = () =>
            {
                for (int step = 0; step < 300; step++)
                {
                    board.trickScore = step;
                    board.multiplier = step < 150 ? 1 : 4 + (step - 150) / 75;
                    board.TrickStep();
                    points.Tick();
                    message.Tick();
                }
            };
            jump();
            Check.AreEqual("299" + GameTexts.TrickSeparator + GameTexts.InAirWord + GameTexts.MultiplierPrefix + "5",
                           board.message, "the message");
            Check.AreEqual(board.message, message.guiText.text, "shown");
            Check.AreEqual(GameTexts.TrickScorePrefix + "299", points.guiText.text, "the points");
            board.trickScore = 149;
            board.multiplier = 1;
            board.TrickStep();
            Check.AreEqual("149" + GameTexts.TrickSeparator + GameTexts.InAirWord, board.message, "no multiplier below 2");

            long idle = GC.GetAllocatedBytesForCurrentThread();
            idle = GC.GetAllocatedBytesForCurrentThread() - idle;
            long before = GC.GetAllocatedBytesForCurrentThread();
            jump();
            long grown = GC.GetAllocatedBytesForCurrentThread() - before - idle;
            Check.AreEqual(0L, grown, "bytes allocated by the second jump");
            Check.AreEqual(GameTexts.TrickScorePrefix + "299", points.guiText.text, "the same points shown");
            Check.Logged("a jump like an earlier one");
            Game.Clear();
        }

        // The messages of plain jumps are made when the level is prepared:
        // a first jump makes none.
        public static void APlainFirstJumpMakesNoNewTexts()
        {
            Ride ride = Ride.Falling();
            BoardController board = ride.board;
            ride.RunUntilAir(BoardController.LongAirSteps + 1);
            board.multiplier = ride.keeper.multiplierBase;
            long idle = GC.GetAllocatedBytesForCurrentThread();
            idle = GC.GetAllocatedBytesForCurrentThread() - idle;
            long before = GC.GetAllocatedBytesForCurrentThread();
            for (int step = 0; step <= BoardController.PreparedPoints; step++)
            {
                board.trickScore = step;
                board.TrickStep();
            }
            long grown = GC.GetAllocatedBytesForCurrentThread() - before - idle;
            Check.AreEqual(0L, grown, "bytes allocated by the points of a plain jump");
            Check.AreEqual(GameNumber.Text(BoardController.PreparedPoints) + GameTexts.TrickSeparator +
                               GameTexts.InAirWord,
                           board.message, "the last message");
            Check.AreEqual(GameNumber.Text(BoardController.PreparedPoints) + GameTexts.PointsSuffix,
                           BoardController.LandingMessage(BoardController.PreparedPoints), "a landing's message");
            Check.Logged("a plain first jump");
            Game.Clear();
        }

        // A trick zone held 30 physics steps after it was taken scores
        // nothing; 31 steps score it once.
        public static void ATrickScoresAfterMoreThan30Steps()
        {
            foreach (int steps in new int[] { 30, 31 })
            {
                string what = "held " + steps + " steps";
                Ride ride = Ride.Falling();
                BoardController board = ride.board;
                ride.RunUntilAir(BoardController.LongAirSteps + 1);
                Ride.PressZone(0);
                Native.RunFrames(1);
                Check.AreEqual(GameTexts.BoardTrick, board.state, what + ": a trick");
                Check.AreEqual(Ride.Slots[0], board.trickClip, what + ": the zone's trick");
                Check.AreEqual(0, board.holdFrames, what + ": taken now");
                Native.RunFrames(steps);
                bool scored = steps > BoardController.TrickHoldSteps;
                Check.AreEqual(steps, board.holdFrames, what + ": the steps");
                Check.AreEqual(scored ? 2 : 1, board.multiplier, what + ": the multiplier");
                Check.AreEqual(scored ? Ride.Slots[0] : "", board.comboText, what + ": the tricks of the jump");
                if (scored)
                {
                    Native.RunFrames(40);
                    Check.AreEqual(2, board.multiplier, what + ": scored once");
                }
                string expected = GameNumber.Text(board.trickScore) + GameTexts.TrickSeparator + Ride.Slots[0] +
                                  (board.multiplier >= 2 ? GameTexts.MultiplierPrefix + "2" : "");
                Check.AreEqual(expected, board.message, what + ": the message");
                Native.Release();
                Native.RunFrames(40);
                Check.AreEqual(GameTexts.BoardAir, board.state, what + ": released, in the air again");
                Check.AreEqual(scored ? 2 : 1, board.multiplier, what + ": after the release");
                Check.Logged(what);
                Game.Clear();
            }
        }

        // A long jump landed with the finger up scores its points times the
        // multiplier; landed with the finger still down it crashes.
        public static void LandingReleasedScoresAndLandingPressedCrashes()
        {
            foreach (bool pressed in new bool[] { false, true })
            {
                string what = pressed ? "landing pressed" : "landing released";
                Ride ride = Ride.Make(new Vector3(0.0F, 12.0F, 0.0F), Vector3.allZero, new Vector3(0.0F, -1000.0F, 0.0F));
                Ride.Ground(GameTexts.NormalSurfaceName, 0.0F, 40.0F, 0.0F);
                BoardController board = ride.Board();
                ride.RunUntilAir(BoardController.LongAirSteps + 1);
                if (pressed)
                    Ride.PressZone(3);
                ride.RunWhile(300, GameTexts.BoardAir, GameTexts.BoardTrick);
                Check.AreEqual(GameTexts.NormalSurfaceName, board.contactName, what + ": on the ground");
                Check.AreEqual(0, board.airFrames, what + ": the air count starts again");
                Check.AreEqual("", board.comboText, what + ": the jump's tricks are gone");
                if (pressed)
                {
                    Check.AreEqual(GameTexts.BoardCrash, board.state, what + ": a crash");
                    Check.AreEqual(BoardController.CrashSteps, board.crashTimer, what + ": the crash's steps");
                    Check.AreEqual(0, board.trickScore, what + ": the points are lost");
                    Check.AreEqual(GameTexts.CrashMessage, board.message, what + ": the message");
                    Check.AreEqual(0, ride.keeper.runScore, what + ": nothing reported");
                    Native.Release();
                    Native.RunFrames(BoardController.CrashSteps);
                    Check.AreEqual(GameTexts.BoardCrash, board.state, what + ": 60 steps of crash");
                    Native.RunFrames(2);
                    Check.IsTrue(board.state != GameTexts.BoardCrash, what + ": then over: " + board.state);
                }
                else
                {
                    Check.AreEqual(GameTexts.BoardLanded, board.state, what + ": a scored landing");
                    Check.IsTrue(board.trickScore > 10, what + ": points for the air time: " + board.trickScore);
                    Check.AreEqual(board.trickScore, ride.keeper.runScore, what + ": reported to the keeper");
                    Check.AreEqual(GameNumber.Text(board.trickScore) + GameTexts.PointsSuffix, board.message,
                                   what + ": the message");
                }
                Check.Logged(what);
                Game.Clear();
            }
        }

        // The trick zones are the screen's quarters, whatever its size: the
        // pointer at the centres of the quarters of a 960 x 640 screen.
        public static void EachQuarterOfTheScreenIsATrickZone()
        {
            int[] sizes = { 480, 320, 960, 640 };
            try
            {
                for (int s = 0; s < sizes.Length; s += 2)
                {
                    int width = sizes[s];
                    int height = sizes[s + 1];
                    Native.SetScreenSize(width, height);
                    Check.AreEqual(width, Screen.width, "the screen's width");
                    Check.AreEqual(height, Screen.height, "the screen's height");
                    Ride ride = Ride.Falling();
                    BoardController board = ride.board;
                    ride.RunUntilAir(BoardController.LongAirSteps + 1);
                    int[] order = { 0, 1, 2, 3, 1 };
                    foreach (int zone in order)
                    {
                        float x = (zone == 0 || zone == 2 ? 0.25F : 0.75F) * width;
                        float y = (zone == 0 || zone == 1 ? 0.75F : 0.25F) * height;
                        string what = width + "x" + height + ", zone " + zone;
                        Native.Press(x, y);
                        Native.RunFrames(1);
                        Check.AreEqual(GameTexts.BoardTrick, board.state, what + ": a trick");
                        Check.AreEqual(Ride.Slots[zone], board.trickClip, what);
                        Check.AreEqual(0, board.holdFrames, what + ": a new zone starts its count");
                        Native.RunFrames(3);
                        Check.AreEqual(3, board.holdFrames, what + ": held");
                    }
                    // Just left and below the middle is the lower left zone.
                    Native.Press(width * 0.5F - 1.0F, height * 0.5F - 1.0F);
                    Native.RunFrames(1);
                    Check.AreEqual(Ride.Slots[2], board.trickClip, width + "x" + height + ": below left of the middle");
                    Native.Press(width * 0.5F, height * 0.5F);
                    Native.RunFrames(1);
                    Check.AreEqual(Ride.Slots[1], board.trickClip, width + "x" + height + ": the middle");
                    Native.Release();
                    Check.Logged("zones");
                    Game.Clear();
                }
            }
            finally
            {
                Native.SetScreenSize(480, 320);
            }
        }

        class TrickRow
        {
            public string name;
            public int multiplierBase;
            // The bonus trick's slot, -1 for none.
            public int bonusSlot;
            // Zones held in turn, each for 1 + steps frames.
            public int[] zones;
            public int[] steps;
            // The multiplier after the first frame of each zone, and after its steps.
            public int[] taken;
            public int[] held;
        }

        public static void MultiplierAndBonusRules()
        {
            TrickRow[] rows = {
                new TrickRow { name = "each trick once", multiplierBase = 1, bonusSlot = -1,
                               zones = new[] { 0, 1, 0 }, steps = new[] { 31, 31, 31 },
                               taken = new[] { 1, 2, 3 }, held = new[] { 2, 3, 3 } },
                new TrickRow { name = "a short hold scores nothing", multiplierBase = 1, bonusSlot = -1,
                               zones = new[] { 0, 1, 0 }, steps = new[] { 20, 31, 31 },
                               taken = new[] { 1, 1, 2 }, held = new[] { 1, 2, 3 } },
                new TrickRow { name = "the bonus trick at multiplier 1", multiplierBase = 1, bonusSlot = 1,
                               zones = new[] { 1, 0 }, steps = new[] { 31, 31 },
                               taken = new[] { 2, 3 }, held = new[] { 3, 4 } },
                new TrickRow { name = "the bonus trick after another", multiplierBase = 1, bonusSlot = 1,
                               zones = new[] { 0, 1 }, steps = new[] { 31, 31 },
                               taken = new[] { 1, 2 }, held = new[] { 2, 4 } },
                new TrickRow { name = "the bonus trick with base 2", multiplierBase = 2, bonusSlot = 1,
                               zones = new[] { 1, 2 }, steps = new[] { 31, 31 },
                               taken = new[] { 2, 4 }, held = new[] { 4, 5 } },
            };
            foreach (TrickRow row in rows)
            {
                Ride ride = Ride.Falling();
                ride.keeper.multiplierBase = row.multiplierBase;
                ride.keeper.bonusTrickClip = row.bonusSlot >= 0 ? Ride.Slots[row.bonusSlot] : "";
                BoardController board = ride.board;
                ride.RunUntilAir(BoardController.LongAirSteps + 1);
                Check.AreEqual(row.multiplierBase, board.multiplier, row.name + ": the jump starts at the base");
                for (int i = 0; i < row.zones.Length; i++)
                {
                    string what = row.name + ", zone " + row.zones[i];
                    Ride.PressZone(row.zones[i]);
                    Native.RunFrames(1);
                    Check.AreEqual(row.taken[i], board.multiplier, what + ": taken");
                    Native.RunFrames(row.steps[i]);
                    Check.AreEqual(row.held[i], board.multiplier, what + ": held " + row.steps[i] + " steps");
                }
                Native.Release();
                Check.Logged(row.name);
                Game.Clear();
            }
        }

        // The loop trigger moves the board and the camera back by the loop
        // offset, the lower marker's position less the upper one's.
        public static void TheLoopTriggerMovesTheBoardBackByTheOffset()
        {
            Vector3 upper = new Vector3(0.0F, 0.0F, 0.0F);
            Vector3 lower = new Vector3(3.0F, -2000.0F, 500.0F);
            Ride ride = Ride.Make(new Vector3(0.0F, 110.0F, 0.0F), upper, lower);
            Collider loop = Ride.Trigger(GameTexts.LoopTriggerName, new Vector3(0.0F, 100.0F, 0.0F),
                                         new Vector3(20.0F, 1.0F, 20.0F));
            BoardController board = ride.Board();
            Native.RunFrames(1);
            Check.AreEqual(new Vector3(3.0F, -2000.0F, 500.0F), board.loopOffset, "the offset");
            Vector3 cameraBefore = ride.camera.transform.position;
            Vector3 before = board.transform.position;
            int frames = 0;
            while (board.transform.position.y < 1000.0F && frames < 400)
            {
                before = board.transform.position;
                Native.RunFrames(1);
                frames++;
            }
            Check.IsTrue(frames < 400, "the trigger was reached");
            Vector3 after = board.transform.position;
            Check.AreEqual(Vector3.Sum(cameraBefore, new Vector3(-3.0F, 2000.0F, -500.0F)), ride.camera.transform.position,
                           "the camera moved by the offset");
            Ride.Near(before.x - 3.0F, after.x, 0.5F, "the board, x");
            Ride.Near(before.y + 2000.0F, after.y, 1.0F, "the board, y");
            Ride.Near(before.z - 500.0F, after.z, 0.5F, "the board, z");
            Check.IsTrue(loop != null, "the trigger");
            Check.Logged("the loop");
        }

        // The markers and the start are measured as the level starts, even
        // while game time stands still before the run; the measuring step
        // can still be called by its name.
        public static void TheMarkersAreMeasuredBeforeTheRunStarts()
        {
            Vector3 start = new Vector3(2.0F, 40.0F, 5.0F);
            Ride ride = Ride.Make(start, new Vector3(0.0F, 10.0F, 0.0F), new Vector3(0.0F, -30.0F, 250.0F));
            ride.keeper.runState = GameStateKeeper.NotRunning;
            Time.timeScale = 0.0F;
            BoardController board = ride.Board();
            Native.RunFrames(120);
            Check.AreEqual(-30.0F, board.fallHeight, "the fall height");
            Check.AreEqual(start, board.startPosition, "the start position is the start object's");
            Check.AreEqual(start, board.transform.position, "the board waits at the start");
            Check.AreEqual(new Vector3(0.0F, -40.0F, 250.0F), board.loopOffset, "the loop offset");

            GameObject.Find(GameTexts.LowerLoopMarker).transform.position = new Vector3(0.0F, -60.0F, 0.0F);
            board.SendMessage(GameTexts.MeasureMethod);
            Check.AreEqual(-60.0F, board.fallHeight, "measured again by name");
            Time.timeScale = 1.0F;
            Check.Logged("the markers");
        }

        // Below the lower marker the board returns to the start at rest (with
        // the falling speed it had it could fall through the track again).
        public static void ARespawnedBoardIsAtRest()
        {
            Vector3 start = new Vector3(0.0F, 5.0F, 0.0F);
            Ride ride = Ride.Make(start, new Vector3(0.0F, 10.0F, 0.0F), new Vector3(0.0F, -5.0F, 0.0F));
            BoardController board = ride.Board();
            Native.RunFrames(1);
            float lowest = 1000.0F;
            int frames = 0;
            for (; frames < 300; frames++)
            {
                float y = board.transform.position.y;
                Native.RunFrames(1);
                lowest = Math.Min(lowest, y);
                if (board.transform.position.y > y + 1.0F)
                    break;
            }
            Check.IsTrue(frames < 300, "the board came back");
            Check.IsTrue(lowest > -6.0F, "never far below the marker: " + lowest);
            Check.AreEqual(start, board.transform.position, "at the start");
            Check.AreEqual(Vector3.allZero, ride.body.velocity, "at rest");
            Check.AreEqual(Vector3.allZero, ride.body.angularVelocity, "not turning");
            Check.AreEqual(start, ride.camera.transform.position, "the camera with it");
            Native.RunFrames(1);
            Ride.Near(-0.2F, ride.body.velocity.y, 0.15F, "falling from rest again");
            Check.Logged("the respawn");
        }

        // Standing on two colliders and leaving one keeps the board on the
        // ground; leaving the other too puts it in the air.
        public static void LeavingOneOfTwoGroundCollidersKeepsTheBoardGrounded()
        {
            Ride ride = Ride.Make(new Vector3(0.0F, Ride.Resting, 0.0F), Vector3.allZero, new Vector3(0.0F, -1000.0F, 0.0F));
            GameObject piste = Ride.Ground(GameTexts.NormalSurfaceName, -4.8F, 10.0F, 0.0F);
            GameObject ledge = Ride.Ground("Ledge", 4.8F, 10.0F, 0.0F);
            BoardController board = ride.Board();
            Native.RunFrames(20);
            Ride.Near(0.1F, board.transform.position.y, 0.02F, "resting on them");
            Check.AreEqual(2, board.touchedColliders, "on both");
            Check.IsTrue(board.contactName.Length != 0, "on the ground");

            ledge.transform.position = new Vector3(100.0F, -50.0F, 0.0F);
            Native.RunFrames(1);
            Check.AreEqual(1, board.touchedColliders, "on one");
            Check.AreEqual(GameTexts.NormalSurfaceName, board.contactName, "the one left names the contact");
            for (int i = 0; i < 30; i++)
            {
                Native.RunFrames(1);
                Check.AreEqual(GameTexts.BoardIdle, board.state, "still standing, frame " + i);
            }

            piste.transform.position = new Vector3(-100.0F, -50.0F, 0.0F);
            Native.RunFrames(1 + BoardController.LeftGroundSteps + 1);
            Check.AreEqual(0, board.touchedColliders, "on none");
            Check.AreEqual("", board.contactName, "no contact");
            Check.AreEqual(GameTexts.BoardAir, board.state, "in the air");
            Check.Logged("two colliders");
        }

        // The normal surface (its name in any case) keeps the board's drag;
        // any other ground runs without drag; the rail is no ground at all.
        public static void TheSurfaceSetsTheDragAndTheRailIsNoGround()
        {
            string[] grounds = { GameTexts.NormalSurfaceName, GameTexts.NormalSurfaceName.ToLowerInvariant(), "Ice",
                                 GameTexts.IgnoredObjectName };
            float[] drags = { 0.7F, 0.7F, 0.0F, 0.0F };
            foreach (string ground in grounds)
            {
                int row = Array.IndexOf(grounds, ground);
                string what = "on " + ground;
                Ride ride = Ride.Make(new Vector3(0.0F, Ride.Resting, 0.0F), Vector3.allZero,
                                      new Vector3(0.0F, -1000.0F, 0.0F));
                GameObject floor = Ride.Ground(ground, 0.0F, 40.0F, 0.0F);
                BoardController board = ride.Board();
                ride.body.drag = 0.7F;
                Native.RunFrames(20);
                Check.AreEqual(0.7F, board.normalDrag, what + ": the scene's drag");
                Check.AreEqual(drags[row], ride.body.drag, what + ": the drag");
                bool rail = ground == GameTexts.IgnoredObjectName;
                Check.AreEqual(rail ? "" : ground, board.contactName, what + ": the contact");
                Check.AreEqual(rail ? GameTexts.BoardAir : GameTexts.BoardIdle, board.state, what + ": the state");
                Ride.Near(Ride.Resting, board.transform.position.y, 0.02F, what + ": resting on it");

                // Leaving the normal surface (named exactly) gives the drag back.
                floor.transform.position = new Vector3(0.0F, -50.0F, 0.0F);
                Native.RunFrames(1);
                Check.AreEqual("", board.contactName, what + ": left");
                Check.AreEqual(ground == GameTexts.NormalSurfaceName ? 0.7F : drags[row], ride.body.drag,
                               what + ": the drag in the air");
                Check.Logged(what);
                Game.Clear();
            }
        }

        class TiltRow
        {
            public float accelerationY;
            public int runState;
            public string clip;
            // The steering tilt that follows (after the dead band, the limit
            // and the run state's sign).
            public float tilt;
        }

        // The tilt steers beyond its dead band, up to a tilt of 1, the other
        // way round once the run is over: the board runs along +z on ground
        // without friction, and the sideways speed three steps later shows
        // the force (tilt times 10 on a body of mass 1).
        public static void TheTiltSteersBeyondItsDeadBand()
        {
            TiltRow[] rows = {
                new TiltRow { accelerationY = -0.15F, runState = 1, clip = "", tilt = 0.0F },
                new TiltRow { accelerationY = 0.15F, runState = 1, clip = "", tilt = 0.0F },
                new TiltRow { accelerationY = 0.3F, runState = 1, clip = GameTexts.SteerClipNegative, tilt = -0.3F },
                new TiltRow { accelerationY = -0.3F, runState = 1, clip = GameTexts.SteerClipPositive, tilt = 0.3F },
                new TiltRow { accelerationY = 0.3F, runState = 2, clip = GameTexts.SteerClipPositive, tilt = 0.3F },
                new TiltRow { accelerationY = -1.6F, runState = 1, clip = GameTexts.SteerClipPositive, tilt = 1.0F },
                new TiltRow { accelerationY = 1.6F, runState = 2, clip = GameTexts.SteerClipPositive, tilt = 1.0F },
                new TiltRow { accelerationY = -0.21F, runState = 0, clip = GameTexts.SteerClipPositive, tilt = 0.21F },
            };
            foreach (TiltRow row in rows)
            {
                string what = "acceleration y " + row.accelerationY + ", run state " + row.runState;
                Ride ride = Ride.OnGround();
                ride.keeper.runState = row.runState;
                float before = ride.body.velocity.x;
                Native.SetTilt(0.0F, row.accelerationY, -1.0F);
                Native.RunFrames(3);
                Check.AreEqual(row.clip, ride.board.steerClip, what + ": the steer clip");
                Ride.Near(row.tilt * 10.0F * 3.0F / 60.0F, ride.body.velocity.x - before, 0.01F + Math.Abs(row.tilt) * 0.05F,
                          what + ": the sideways speed");
                Native.SetTilt(0.0F, 0.0F, -1.0F);
                Check.Logged(what);
                Game.Clear();
            }
        }

        // Falling for long, the board never goes much faster than the cap
        // (gravity adds one step's worth after it); a crash trigger crashes
        // it, and a crashed board slides on at 10.
        public static void TheSpeedIsCappedAndACrashSlidesAt10()
        {
            Ride ride = Ride.Falling();
            BoardController board = ride.board;
            Native.RunFrames(400);
            float speed = ride.body.velocity.length;
            Ride.Near(board.maxSpeed, speed, 0.3F, "at the cap");

            Vector3 here = board.transform.position;
            Ride.Trigger(GameTexts.CrashTriggerName, Vector3.Sum(here, new Vector3(0.0F, -5.0F, 0.0F)),
                         new Vector3(40.0F, 2.0F, 40.0F));
            ride.RunWhile(20, GameTexts.BoardAir);
            Check.AreEqual(GameTexts.BoardCrash, board.state, "the rock crashes it");
            Check.AreEqual(GameTexts.CrashMessage, board.message, "the message");
            Native.RunFrames(2);
            Ride.Near(BoardController.CrashSpeed, ride.body.velocity.length, 0.3F, "sliding on");
            Check.Logged("the cap");
        }

        // The rider follows the board's state with its clips.
        public static void TheRiderPlaysTheBoardsState()
        {
            Ride ride = Ride.Falling();
            GameObject rider = new GameObject("Rider");
            rider.active = false;
            Animation clips = (Animation)rider.AddComponent("Animation");
            string[] names = { GameTexts.BoardIdle, GameTexts.BoardAir, GameTexts.BoardCrash, GameTexts.BoardLanded,
                               GameTexts.SteerClipPositive, GameTexts.SteerClipNegative, GameTexts.RiseClip,
                               GameTexts.FallClip, Ride.Slots[0], Ride.Slots[1], Ride.Slots[2], Ride.Slots[3] };
            foreach (string name in names)
            {
                AnimationClip clip = new AnimationClip();
                clip.SetCurve("", typeof(Transform), "m_LocalPosition.x", new AnimationCurve(new Keyframe(0.0F, 0.0F), new Keyframe(2.0F, 1.0F)));
                clips.AddClip(clip, name);
            }
            RiderAnimator animator = (RiderAnimator)rider.AddComponent("RiderAnimator");
            animator.boardObject = ride.board.gameObject;
            rider.active = true;
            Check.IsTrue(clips.IsPlaying(GameTexts.BoardIdle), "standing at first");
            Check.AreEqual(RiderAnimator.OverlayLayer, clips[GameTexts.BoardLanded].layer, "the landing on top");
            Check.AreEqual(WrapMode.Once, clips[GameTexts.BoardCrash].wrapMode, "the crash once");

            ride.RunUntilAir(BoardController.LongAirSteps + 1);
            Native.RunFrames(1);
            Check.IsTrue(clips.IsPlaying(GameTexts.BoardAir), "in the air");
            Native.RunFrames(40);
            Check.IsTrue(ride.body.velocity.y < RiderAnimator.FallSpeed, "falling fast");
            Check.IsTrue(clips.IsPlaying(GameTexts.FallClip), "the fall clip");
            Ride.PressZone(1);
            Native.RunFrames(2);
            Check.IsTrue(clips.IsPlaying(Ride.Slots[1]), "the trick's clip");
            Native.Release();
            // Whichever of the two updates comes first, two frames see it.
            Native.RunFrames(2);
            Check.IsTrue(clips.IsPlaying(GameTexts.RiseClip), "after a trick, the rise clip");
            Check.IsTrue(animator.riseHold >= RiderAnimator.RiseHoldFrames - 1, "held a while: " + animator.riseHold);
            Check.Logged("the rider");
        }
    }

    // The run timer and the screen fader.
    public static class RideTimerTests
    {
        // The timer counts down in game time, shows tenths while the run
        // goes, and stops at exactly 0, which ends the run.
        public static void TheTimerStopsAtExactlyZero()
        {
            GameStateKeeper keeper = Game.Keeper();
            Game.Previews(keeper);
            GameObject shown = new GameObject("Timer");
            GUIText text = (GUIText)shown.AddComponent("GUIText");
            RunTimer timer = (RunTimer)shown.AddComponent("RunTimer");
            LevelSetup setup = (LevelSetup)new GameObject("Setup").AddComponent("LevelSetup");
            setup.timeLimit = 10.0F;
            Native.RunFrames(1);
            Check.AreEqual(keeper, timer.keeper, "the keeper");
            Check.AreEqual(keeper.runTimer, timer, "the keeper's timer");
            Ride.Near(10.0F - 1.0F / 60.0F, timer.remaining, 1e-5F, "the level's time less a frame");
            Check.IsFalse(text.enabled, "hidden before the run");
            keeper.runState = GameStateKeeper.Running;
            Native.RunFrames(1);
            Check.IsTrue(text.enabled, "shown while running");
            Check.AreEqual("9.9", text.text, "tenths");
            Check.AreEqual("9.9", timer.shownText, "kept");
            for (int frame = 0; frame < 200; frame++)
            {
                Native.RunFrames(1);
                Check.AreEqual(RunTimer.FormatSeconds(timer.remaining), text.text, "at " + timer.remaining);
            }

            // Stopped time counts nothing.
            timer.remaining = 12.34F;
            Time.timeScale = 0.0F;
            Native.RunFrames(5);
            Check.AreEqual(12.34F, timer.remaining, "paused");
            Check.AreEqual("12.3", text.text, "tenths of the new time");
            Time.timeScale = 1.0F;

            timer.remaining = 0.04F;
            Native.RunFrames(2);
            Check.IsTrue(timer.remaining > 0.0F && timer.remaining < 0.01F, "almost up: " + timer.remaining);
            Check.AreEqual("0" + GameTexts.TimerWholeSuffix, text.text, "whole seconds show a tenth");
            Check.AreEqual(GameStateKeeper.Running, keeper.runState, "still running");
            Native.RunFrames(1);
            Check.AreEqual(0.0F, timer.remaining, "exactly 0");
            Check.AreEqual(GameStateKeeper.RunOver, keeper.runState, "the run is over");
            Native.RunFrames(1);
            Check.AreEqual(0.0F, timer.remaining, "and stays 0");
            Check.IsFalse(text.enabled, "hidden after the run");
            Check.Logged("the timer");
        }

        public static void TheTimerShowsTenthsRoundedDown()
        {
            float[] seconds = { 9.96F, 10.0F, 0.0F, 12.34F, 0.05F, 59.99F, 40.0F };
            string[] texts = { "9.9", "10.0", "0.0", "12.3", "0.0", "59.9", "40.0" };
            for (int i = 0; i < seconds.Length; i++)
                Check.AreEqual(texts[i], RunTimer.FormatSeconds(seconds[i]), "the text of " + seconds[i]);
            Check.AreEqual(GameTexts.TimerPlaceholder, RunTimer.FormatSeconds(RunTimer.DefaultSeconds), "the placeholder");
        }

        // Without a set-up record the timer says so and counts from 40.
        public static void WithoutASetUpRecordTheTimerCountsFrom40()
        {
            Game.Keeper();
            RunTimer timer = (RunTimer)new GameObject("Timer").AddComponent("RunTimer");
            Native.RunFrames(1);
            Check.Logged("no record", Check.Log(GameTexts.TimerWithoutSetup));
            Check.IsTrue(timer.remaining < 40.0F && timer.remaining > 39.9F, "from 40: " + timer.remaining);
        }

        static Event Kind(EventType kind)
        {
            Event made = new Event();
            made.kind = kind;
            return made;
        }

        // The fader steps once per repaint, however many other events a frame
        // brings: 34 repaints from clear to opaque at speed 0.3, then the
        // target loads.
        public static void TheFaderStepsPerRepaint()
        {
            ScreenFader fader = (ScreenFader)new GameObject("Fader").AddComponent("ScreenFader");
            fader.FadeOut("Level5");
            Event layout = Kind(EventType.Layout);
            Event move = Kind(EventType.PointerMove);
            Event repaint = Kind(EventType.Repaint);
            Event before = Event.active;
            int repaints = 0;
            try
            {
                while (fader.direction == 1 && repaints < 100)
                {
                    foreach (Event each in new Event[] { layout, move, move, layout })
                    {
                        Event.active = each;
                        fader.DrawFade();
                    }
                    Check.LevelRequests("no repaint yet");
                    Event.active = repaint;
                    fader.DrawFade();
                    repaints++;
                }
            }
            finally
            {
                Event.active = before;
            }
            Check.AreEqual(34, repaints, "repaints to opaque at speed 0.3");
            Check.AreEqual(1.0F, fader.alpha, "opaque");
            Check.LevelRequests("the fade", "Level5");
        }

        // A fade-in ends at alpha 0 after 34 repaints at speed 0.3; the fader
        // then switches itself off (a transparent texture shows nothing, and
        // a fader left on would cost a GUI pass in every event of a scene
        // that stands), and a fade-out or a new fade-in switches it on again.
        public static void AFinishedFadeInSwitchesTheFaderOff()
        {
            ScreenFader fader = (ScreenFader)new GameObject("Fader").AddComponent("ScreenFader");
            Check.IsTrue(fader.enabled, "on while it fades in");
            Event repaint = Kind(EventType.Repaint);
            Event before = Event.active;
            int repaints = 0;
            try
            {
                Event.active = repaint;
                while (fader.enabled && repaints < 100)
                {
                    fader.DrawFade();
                    repaints++;
                }
                Check.AreEqual(34, repaints, "repaints to clear at speed 0.3");
                Check.AreEqual(0.0F, fader.alpha, "clear");
                Check.AreEqual(1, fader.active, "still ready to draw");

                fader.FadeOut("Level6");
                Check.IsTrue(fader.enabled, "on for the fade-out");
                for (int i = 0; i < 34; i++)
                    fader.DrawFade();
                Check.LevelRequests("the fade-out", "Level6");
                Check.IsTrue(fader.enabled, "on until the next scene takes over");

                fader.FadeIn();
                for (int i = 0; i < 33; i++)
                    fader.DrawFade();
                Check.IsTrue(fader.enabled, "on while it fades in again");
                fader.DrawFade();
                Check.IsFalse(fader.enabled, "off once clear again");
            }
            finally
            {
                Event.active = before;
            }
        }
    }
}
