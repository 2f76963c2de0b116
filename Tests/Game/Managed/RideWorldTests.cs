using System;
using TorvuEngine;

namespace TorvuTests
{
    // The ride's world: the ride and menu cameras, pickups and gates, the
    // readouts and the pause button of the heads-up display. Frames are run
    // by calling each script's frame step after moving game time on.
    public static class RideWorldTests
    {
        static void Near(float expected, float actual, string what)
        {
            if (!(Math.Abs(expected - actual) < 0.01F))
                throw new CheckFailed(what + ": expected " + expected + " but was " + actual);
        }

        static void NearAngle(float expected, float actual, string what)
        {
            float difference = ((actual - expected) % 360.0F + 540.0F) % 360.0F - 180.0F;
            if (!(Math.Abs(difference) < 0.05F))
                throw new CheckFailed(what + ": expected " + expected + " degrees but was " + actual);
        }

        static void NearVector(Vector3 expected, Vector3 actual, string what)
        {
            Near(expected.x, actual.x, what + ".x");
            Near(expected.y, actual.y, what + ".y");
            Near(expected.z, actual.z, what + ".z");
        }

        static GameStateKeeper RunningKeeper()
        {
            GameStateKeeper keeper = Game.Keeper();
            keeper.runState = GameStateKeeper.Running;
            return keeper;
        }

        static GameObject Placed(string name, float x, float y, float z)
        {
            GameObject placed = new GameObject(name);
            placed.transform.position = new Vector3(x, y, z);
            return placed;
        }

        // -----------------------------------------------------------------
        // The ride camera.

        class Pose
        {
            public string what;
            public int runState;
            public string boardState;
            public float accelerationY;
            public Vector3 targetPosition;
            public float targetYaw;
            public Vector3 position;
            public Vector3 angles;
            public float timeScale;
        }

        // One frame of 0.25 s from an unturned camera at the origin. The
        // yaw and height blends are complete in one frame (damping 4 and 10
        // per second); the roll blends by the frame time.
        public static void TheRideCameraAtItsPoses()
        {
            Pose[] poses = {
                // Behind and 2 above a target turned to +x; it looks at the
                // target (33.69 degrees down) less the 15 degrees of offset.
                new Pose { what = "following", runState = 1, boardState = GameTexts.BoardIdle, accelerationY = 0.0F,
                           targetPosition = new Vector3(1, 5, 2), targetYaw = 90.0F,
                           position = new Vector3(-2, 7, 2), angles = new Vector3(18.690F, 90, 0), timeScale = 1.0F },
                // Tilt 1 (from 1.6): 45 degrees round, rolling toward -30.
                new Pose { what = "tilted", runState = 1, boardState = GameTexts.BoardIdle, accelerationY = -0.8F,
                           targetPosition = new Vector3(0, 0, 0), targetYaw = 0.0F,
                           position = new Vector3(-2.1213F, 2, -2.1213F), angles = new Vector3(18.690F, 45, -7.5F),
                           timeScale = 1.0F },
                // After the run: in front at 4.5, level with the target,
                // steering turned round (tilt -1: 180 - 45), then drifting
                // 7.5 along its own right axis, which the roll of 7.5 tips.
                new Pose { what = "after the run", runState = 2, boardState = GameTexts.BoardIdle, accelerationY = -0.8F,
                           targetPosition = new Vector3(0, 0, 0), targetYaw = 0.0F,
                           position = new Vector3(-8.4399F, 0.9790F, -2.0759F), angles = new Vector3(0, 135, 7.5F),
                           timeScale = 1.0F },
                // A held trick: slow motion, 5 degrees round per frame, level
                // with the rider and looking 10 degrees up.
                new Pose { what = "trick", runState = 1, boardState = GameTexts.BoardTrick, accelerationY = 0.0F,
                           targetPosition = new Vector3(0, 0, 0), targetYaw = 0.0F,
                           position = new Vector3(0.26147F, 0, -2.98858F), angles = new Vector3(-10, -5, 0),
                           timeScale = 0.5F },
            };
            try
            {
                foreach (Pose pose in poses)
                {
                    GameStateKeeper keeper = Game.Keeper();
                    keeper.runState = pose.runState;
                    Game.Board(pose.boardState);
                    GameObject target = Placed("Target", pose.targetPosition.x, pose.targetPosition.y,
                                               pose.targetPosition.z);
                    target.transform.rotationDegrees = new Vector3(0, pose.targetYaw, 0);
                    RideCamera camera = (RideCamera)new GameObject("Camera").AddComponent("RideCamera");
                    camera.target = target.transform;
                    camera.rotationDamping = 4.0F;
                    camera.Connect();
                    Check.AreEqual(0.0F, AudioListener.volume, pose.what + ": silent until the run goes");
                    Time.timeScale = 1.0F;
                    Native.SetTilt(0.0F, pose.accelerationY, -1.0F);
                    Native.AdvanceTime(0.25F);
                    camera.ReadTilt();
                    camera.Roll();
                    NearVector(pose.position, camera.transform.position, pose.what + ": position");
                    Vector3 angles = camera.transform.rotationDegrees;
                    NearAngle(pose.angles.x, angles.x, pose.what + ": pitch");
                    NearAngle(pose.angles.y, angles.y, pose.what + ": yaw");
                    NearAngle(pose.angles.z, angles.z, pose.what + ": roll");
                    Check.AreEqual(pose.timeScale, Time.timeScale, pose.what + ": time scale");
                    Check.AreEqual(1.0F, AudioListener.volume, pose.what + ": the sound is on");
                    Game.Clear();
                }
                Check.Logged("poses");
            }
            finally
            {
                Native.SetTilt(0.0F, 0.0F, -1.0F);
                Time.timeScale = 1.0F;
                AudioListener.volume = 1.0F;
            }
        }

        public static void ThePauseStopsTimeAndSound()
        {
            try
            {
                GameStateKeeper keeper = RunningKeeper();
                BoardController board = Game.Board(GameTexts.BoardIdle);
                RideCamera camera = (RideCamera)new GameObject("Camera").AddComponent("RideCamera");
                camera.target = board.transform;
                camera.Connect();
                Native.AdvanceTime(0.02F);
                camera.ReadTilt();
                camera.Roll();
                Check.AreEqual(1.0F, AudioListener.volume, "running: the sound comes on");
                Check.AreEqual(1.0F, Time.timeScale, "running: time runs");

                keeper.runState = GameStateKeeper.NotRunning;
                camera.ReadTilt();
                camera.Roll();
                Check.AreEqual(0.0F, Time.timeScale, "paused: time stands");
                Check.AreEqual(0.0F, AudioListener.volume, "paused: silence");

                keeper.runState = GameStateKeeper.Running;
                camera.ReadTilt();
                Check.AreEqual(1.0F, AudioListener.volume, "resumed: the sound is back on the next frame");
                camera.Roll();
                Check.AreEqual(1.0F, Time.timeScale, "and time runs at the normal scale");

                board.state = GameTexts.BoardTrick;
                camera.ReadTilt();
                camera.Roll();
                Check.AreEqual(0.5F, Time.timeScale, "a held trick runs at half speed");
                board.state = GameTexts.BoardAir;
                camera.ReadTilt();
                Check.AreEqual(0.5F, Time.timeScale, "released: still slow before the late step");
                camera.Roll();
                Check.AreEqual(1.0F, Time.timeScale, "and normal again in the same frame");
                Check.Logged("pausing");
            }
            finally
            {
                Time.timeScale = 1.0F;
                AudioListener.volume = 1.0F;
            }
        }

        // -----------------------------------------------------------------
        // The menu camera.

        static MenuCamera MenuCameraAt(GameStateKeeper keeper, Vector3 position)
        {
            Game.Previews(keeper);
            Transform[] targets = {
                Placed("Point0", 0, 0, 10).transform, Placed("Point1", 10, 0, 0).transform,
                Placed("Point2", -10, 0, 0).transform, Placed("Point3", 0, 0, -10).transform,
            };
            MenuCamera camera = (MenuCamera)new GameObject("MenuCamera").AddComponent("MenuCamera");
            camera.transform.position = position;
            camera.StoreRestPosition();
            camera.targets = targets;
            camera.Connect();
            return camera;
        }

        public static void TheMenuCameraTurnsThenSways()
        {
            try
            {
                GameStateKeeper keeper = Game.Keeper();
                MenuCamera camera = MenuCameraAt(keeper, new Vector3(0, 1, 0));
                Check.IsTrue(camera.previewRider == GameObject.Find(GameTexts.PreviewAnimatedRider), "the rider");
                Transform view = camera.transform;
                Native.SetTilt(0.05F, -0.05F, -1.0F);
                keeper.page = GameTexts.PageMainMenu;
                Native.AdvanceTime(0.125F);
                camera.Tick();
                Check.AreEqual(0, camera.targetIndex, "the hub looks at point 0");
                Check.AreEqual(101, camera.framesSinceChange, "long since a change");
                NearVector(new Vector3(0, 1, 0), view.position, "tilt within the band: it stays");
                Check.IsTrue(Quaternion.AngleBetweenDegrees(view.rotation, Quaternion.noRotation) < 0.01F,
                             "and keeps its rotation");

                keeper.page = GameTexts.PageRiderShop;
                Native.SetTilt(0.0F, -0.9F, -1.0F);
                Quaternion facing = Quaternion.LookRotation(new Vector3(10, -1, 0));
                float whole = Quaternion.AngleBetweenDegrees(Quaternion.noRotation, facing);
                camera.Tick();
                Check.AreEqual(1, camera.targetIndex, "the rider shop looks at point 1");
                Check.AreEqual(0, camera.framesSinceChange, "a change");
                Near(whole * 0.375F, Quaternion.AngleBetweenDegrees(view.rotation, facing),
                     "turned 5 x 0.125 of the way");
                NearVector(new Vector3(0, 1, 0), view.position, "turning ignores the tilt");
                for (int frame = 1; frame < 12; frame++)
                    camera.Tick();
                NearVector(new Vector3(0, 1, 0), view.position, "still turning for 1.5 s");
                Check.IsTrue(Quaternion.AngleBetweenDegrees(view.rotation, facing) < 0.01F, "facing point 1");

                Native.SetTilt(0.0F, -0.5F, -1.0F);
                camera.Tick();
                NearVector(new Vector3(0.1F, 0.95F, 0), view.position, "a tenth of the way to the swayed place");
                Vector3 toPoint = Vector3.Difference(new Vector3(10, 0, 0), view.position);
                Check.IsTrue(Quaternion.AngleBetweenDegrees(view.rotation, Quaternion.LookRotation(toPoint)) < 0.01F,
                             "facing point 1 from there");

                keeper.page = GameTexts.PageCredits;
                camera.Tick();
                Check.AreEqual(2, camera.targetIndex, "the credits look at point 2");
                keeper.page = GameTexts.PageMoveSlots;
                camera.Tick();
                Check.AreEqual(3, camera.targetIndex, "the animations look at point 3");
                camera.targets = new Transform[] { camera.targets[0] };
                Check.Raises<IndexOutOfRangeException>(camera.Tick, "fewer than four points");
                Check.Logged("the menu camera");
            }
            finally
            {
                Native.SetTilt(0.0F, 0.0F, -1.0F);
            }
        }

        // The rider faces 208 degrees, and spins at 50 degrees a second while
        // the animations are shown, though its pitch of 270 puts its yaw at
        // the pole of the Euler angles it is read back from.
        public static void ThePreviewRiderSpinsOnTheAnimationPages()
        {
            GameStateKeeper keeper = Game.Keeper();
            MenuCamera camera = MenuCameraAt(keeper, new Vector3(0, 1, 0));
            Transform rider = camera.previewRider.transform;
            // Past the first second the blend is complete.
            if (Time.time < 1.0F)
                Native.AdvanceTime(1.0F);
            Native.AdvanceTime(0.1F);
            keeper.page = GameTexts.PageMainMenu;
            camera.Tick();
            NearAngle(270.0F, rider.localRotationDegrees.x, "the rider's pitch");
            NearAngle(208.0F, rider.localRotationDegrees.y, "the rider's yaw");
            keeper.page = GameTexts.PageMoveShop;
            for (int frame = 1; frame <= 10; frame++)
            {
                camera.Tick();
                NearAngle(208.0F + 5.0F * frame, rider.localRotationDegrees.y, "spinning, frame " + frame);
            }
            keeper.page = GameTexts.PageMainMenu;
            camera.Tick();
            NearAngle(208.0F, rider.localRotationDegrees.y, "back at once");
            Check.Logged("the preview rider");
        }

        // -----------------------------------------------------------------
        // Pickups and gates.

        static SpinningPickup Pickup(float x)
        {
            GameObject shown = Placed("Pickup", x, 0, 0);
            shown.AddComponent("AudioSource");
            SpinningPickup pickup = (SpinningPickup)shown.AddComponent("SpinningPickup");
            pickup.collectSound = Game.Beep();
            pickup.Connect();
            return pickup;
        }

        static LabelledGate Gate(float x, bool withLabel)
        {
            GameObject shown = Placed("Gate", x, 0, 0);
            shown.AddComponent("AudioSource");
            if (withLabel)
                shown.AddComponent("TextMesh");
            LabelledGate gate = (LabelledGate)shown.AddComponent("LabelledGate");
            gate.collectSound = Game.Beep();
            gate.Connect();
            return gate;
        }

        public static void APickupComesBackAfter200Frames()
        {
            GameStateKeeper keeper = RunningKeeper();
            GameObject player = Placed(GameTexts.PlayerObject, 0, 0, 0);
            SpinningPickup far = Pickup(5.0F);
            SpinningPickup near = Pickup(4.9F);
            Check.IsTrue(near.player == player && near.keeper == keeper, "the player and the keeper");
            Native.AdvanceTime(0.02F);
            near.Tick();
            far.Tick();
            Check.AreEqual(1000, keeper.runScore, "taken at 4.9, not at 5.0");
            Check.AreEqual(1, keeper.gatesPassed, "and counted as a gate");
            Check.AreEqual(0, near.visible, "taken");
            Near(-2000.0F, near.transform.position.y, "hidden down below");
            for (int frame = 1; frame < 200; frame++)
            {
                near.Tick();
                Check.AreEqual(0, near.visible, "hidden in frame " + frame);
            }
            Near(-2000.0F, near.transform.position.y, "still hidden after 199 frames");
            near.Tick();
            Check.AreEqual(2000, keeper.runScore, "back in frame 200 and taken again");
            Check.AreEqual(200, near.hiddenFrames, "hidden again");

            keeper.runState = GameStateKeeper.NotRunning;
            SpinningPickup paused = Pickup(1.0F);
            paused.Tick();
            Check.AreEqual(0, paused.visible, "taken during the pause");
            Check.AreEqual(2000, keeper.runScore, "but counts nothing");

            // 90 degrees a second about its own up axis; no spin, no turn.
            SpinningPickup spinning = Pickup(100.0F);
            SpinningPickup still = Pickup(200.0F);
            still.spin = new Vector3(0, 0, 0);
            Native.AdvanceTime(0.25F);
            spinning.Tick();
            still.Tick();
            NearAngle(22.5F, spinning.transform.rotationDegrees.y, "a quarter second of spin");
            Check.IsTrue(still.transform.rotation.Equals(Quaternion.noRotation), "no spin: unturned");
            Check.Logged("pickups");
        }

        public static void ALetterGateSpellsTheWord()
        {
            GameStateKeeper keeper = RunningKeeper();
            keeper.gateWord = "SNOWY";
            keeper.gateWordLevel = true;
            GameObject player = Placed(GameTexts.PlayerObject, 0, 0, 1000);
            LabelledGate[] gates = new LabelledGate[5];
            for (int i = 0; i < gates.Length; i++)
                gates[i] = Gate(100.0F * i, true);
            LabelledGate plain = Gate(-100.0F, false);
            Check.IsTrue(gates[0].hasLabel && gates[0].label != null, "the text mesh");
            Check.IsFalse(plain.hasLabel, "no text mesh");
            Native.AdvanceTime(0.02F);
            for (int frame = 1; frame <= 9; frame++)
                gates[0].Tick();
            Check.AreEqual("", gates[0].label.text, "no letter before the tenth frame");
            gates[0].Tick();
            Check.AreEqual("S", gates[0].label.text, "the first letter");

            for (int i = 0; i < gates.Length; i++)
            {
                player.transform.position = new Vector3(100.0F * i, 0, 0);
                foreach (LabelledGate gate in gates)
                {
                    if (gate.gateState != LabelledGate.Removed)
                        gate.Tick();
                }
                Check.AreEqual(i + 1, keeper.gatesPassed, "gate " + i + " taken");
            }
            for (int frame = 1; frame <= 10; frame++)
            {
                foreach (LabelledGate gate in gates)
                {
                    if (gate.gateState != LabelledGate.Removed)
                        gate.Tick();
                }
                plain.Tick();
            }
            foreach (LabelledGate gate in gates)
                Check.AreEqual(LabelledGate.Removed, gate.gateState, "the word is complete: every letter gate goes");
            Check.AreEqual(LabelledGate.Shown, plain.gateState, "a gate without a letter stays");
            Check.AreEqual("SNOWY", GateReadout.Text(true, keeper.gateWord, keeper.gatesPassed, 5), "the readout");
            Check.Logged("the letter gates");
        }

        public static void AGateIsTakenOnlyByTheBoard()
        {
            GameStateKeeper keeper = RunningKeeper();
            GameObject player = Placed(GameTexts.PlayerObject, 0, 0, 0);
            LabelledGate gate = Gate(0.0F, false);
            gate.radius = 0.0F;
            Native.AdvanceTime(0.02F);
            gate.Tick();
            Check.AreEqual(LabelledGate.Shown, gate.gateState, "radius 0: not taken by coming near");

            GameObject rock = Placed("Rock", 0, 0, 0);
            Collider rockCollider = (Collider)rock.AddComponent("BoxCollider");
            gate.gameObject.SendMessage("OnTriggerEnter", rockCollider);
            Check.AreEqual(LabelledGate.Shown, gate.gateState, "a rock does not take the gate");
            Collider playerCollider = (Collider)player.AddComponent("SphereCollider");
            gate.gameObject.SendMessage("OnTriggerEnter", playerCollider);
            Check.AreEqual(LabelledGate.Shown, gate.gateState, "nor does a collider that is not the board's");
            Check.AreEqual(0, keeper.runScore, "nothing counted");

            BoardController board = Game.Board(GameTexts.BoardIdle);
            Collider boardCollider = (Collider)board.gameObject.AddComponent("BoxCollider");
            gate.gameObject.SendMessage("OnTriggerEnter", boardCollider);
            Check.AreEqual(LabelledGate.Taken, gate.gateState, "the board takes it");
            Check.AreEqual(1000, keeper.runScore, "its points");
            gate.gameObject.SendMessage("OnTriggerEnter", boardCollider);
            Check.AreEqual(1000, keeper.runScore, "once");

            // A collider on a part of the board's body.
            LabelledGate second = Gate(50.0F, false);
            second.radius = 0.0F;
            board.gameObject.AddComponent("Rigidbody");
            GameObject deck = Placed("Deck", 0, 0, 0);
            deck.transform.parent = board.transform;
            Collider deckCollider = (Collider)deck.AddComponent("BoxCollider");
            second.gameObject.SendMessage("OnTriggerEnter", deckCollider);
            Check.AreEqual(LabelledGate.Taken, second.gateState, "a part of the board's body takes it");
            Check.Logged("gates and triggers");
        }

        public static void OneShotAndFlippingGates()
        {
            GameStateKeeper keeper = RunningKeeper();
            Placed(GameTexts.PlayerObject, 0, 0, 0);
            LabelledGate once = Gate(1.0F, false);
            once.oneShot = true;
            keeper.introFrames = 0;
            Native.AdvanceTime(1.0F / 60.0F);
            once.Tick();
            Check.AreEqual(LabelledGate.Taken, once.gateState, "taken");
            Check.AreEqual(GameStateKeeper.IntroFrames, keeper.introFrames, "the reward text for 90 frames");
            for (int frame = 1; frame < 100; frame++)
                once.Tick();
            Check.AreEqual(LabelledGate.Taken, once.gateState, "hidden for 99 frames");
            once.Tick();
            Check.AreEqual(LabelledGate.Removed, once.gateState, "gone 100 frames after it was taken");

            LabelledGate flip = Gate(-1.0F, false);
            flip.hideByMoving = false;
            flip.flipWhenTaken = true;
            flip.spin = new Vector3(0, 0, 0);
            flip.Tick();
            Check.AreEqual(LabelledGate.Taken, flip.gateState, "the flipping gate is taken");
            float turned = 0.0F;
            for (int frame = 1; frame < 100; frame++)
            {
                flip.Tick();
                float angle = Quaternion.AngleBetweenDegrees(flip.transform.rotation, flip.startRotation);
                Check.IsTrue(angle >= turned - 0.01F, "turning on, frame " + frame);
                turned = angle;
                if (frame <= 18)
                    Near(5.0F * frame, angle, "300 degrees a second, frame " + frame);
            }
            Check.IsTrue(turned > 90.0F && turned < 95.1F, "turned over by a step past 90: " + turned);
            Near(-1.0F, flip.transform.position.x, "in its place");
            flip.Tick();
            Check.AreEqual(LabelledGate.Shown, flip.gateState, "back after 100 frames");
            Check.IsTrue(Quaternion.AngleBetweenDegrees(flip.transform.rotation, flip.startRotation) < 0.01F, "upright");
            Check.Logged("one-shot and flipping gates");
        }

        // The flip gate stops at the first frame at or past 90 degrees. Its
        // angle is not read from the Euler angles: near the pole they do not
        // tell 95 from 85.
        public static void AFlipGateSwingsUpToUpright()
        {
            Check.IsTrue(Math.Abs(Quaternion.FromAnglesDegrees(95, 0, 0).anglesDegrees.x - 85.0F) < 0.01F,
                         "95 degrees reads back as 85 from the Euler angles");
            GameObject swung = Placed("FlipGate", 0, 0, 5);
            FlipGate gate = (FlipGate)swung.AddComponent("FlipGate");
            gate.StorePivot();
            Native.AdvanceTime(1.0F / 60.0F);
            int frames = 0;
            Quaternion before;
            do
            {
                before = swung.transform.rotation;
                gate.Tick();
                frames++;
            } while (Quaternion.AngleBetweenDegrees(before, swung.transform.rotation) > 0.0F && frames < 200);
            float tilt = FlipGate.Tilt(swung.transform.rotation);
            Check.IsTrue(tilt >= 89.999F && tilt < 91.5F, "stopped at the first step at or past 90: " + tilt);
            Check.IsTrue(frames >= 60 && frames <= 62, "after a second at 90 degrees a second: " + frames);
            NearVector(new Vector3(0, 0, 5), swung.transform.position, "swung about its own place");

            GameObject placed = Placed("Placed", 0, 0, 0);
            placed.transform.rotationDegrees = new Vector3(95, 0, 0);
            FlipGate past = (FlipGate)placed.AddComponent("FlipGate");
            Quaternion start = placed.transform.rotation;
            for (int frame = 0; frame < 10; frame++)
                past.Tick();
            Check.IsTrue(Quaternion.AngleBetweenDegrees(start, placed.transform.rotation) < 0.001F,
                         "a gate placed at 95 degrees never moves");
            Near(30.0F, FlipGate.Tilt(Quaternion.FromAnglesDegrees(30, 40, 0)), "the tilt of a turned gate");
            Check.Logged("flip gates");
        }

        // -----------------------------------------------------------------
        // The heads-up display.

        static T Readout<T>(string name, string element) where T : Component
        {
            GameObject shown = new GameObject(name);
            shown.AddComponent(element);
            shown.AddComponent("AudioSource");
            T readout = (T)shown.AddComponent(typeof(T).Name);
            readout.SendMessage("Connect");
            return readout;
        }

        public static void TheReadoutsShowTheirTexts()
        {
            GameStateKeeper keeper = RunningKeeper();
            BoardController board = Game.Board(GameTexts.BoardIdle);
            CounterReadout counter = Readout<CounterReadout>("Score", "GUIText");
            GateReadout gates = Readout<GateReadout>("Gates", "GUIText");
            TrickScoreReadout trick = Readout<TrickScoreReadout>("TrickScore", "GUIText");
            CornerButton corner = Readout<CornerButton>("Pause", "GUITexture");
            Check.IsFalse(counter.useGUILayout, "no automatic layout for a readout");
            counter.guiText.text = "Scene";
            gates.guiText.text = "Scene";
            Native.AdvanceTime(0.02F);

            keeper.requiredGates = 5;
            counter.Refresh();
            gates.Refresh();
            Check.AreEqual("Scene", counter.guiText.text, "a score of 0 is the text shown at first");
            Check.AreEqual("0 of 5", gates.guiText.text, "the gates and the requirement");
            keeper.runScore = 1234;
            keeper.gatesPassed = 3;
            board.trickScore = 120;
            counter.Refresh();
            gates.Refresh();
            trick.Tick();
            Check.AreEqual("1234", counter.guiText.text, "the score");
            Check.AreEqual("1234", counter.shownText, "kept as shown");
            Check.AreEqual("3 of 5", gates.guiText.text, "the gates");
            Check.AreEqual("+120", trick.guiText.text, "the trick score");
            keeper.gateWordLevel = true;
            keeper.gateWord = "SNOWY";
            gates.Refresh();
            Check.AreEqual("SNO", gates.guiText.text, "three letters of the word");
            keeper.gatesPassed = 7;
            gates.Refresh();
            Check.AreEqual("SNOWY", gates.guiText.text, "the whole word, however many gates");
            Check.AreEqual("", GateReadout.Text(true, "SNOWY", -2, 0), "no letter below 0");

            corner.Poll();
            Check.IsTrue(corner.guiTexture.enabled, "the pause button shows while running");
            keeper.runState = GameStateKeeper.RunOver;
            keeper.runScore = 99;
            counter.Refresh();
            gates.Refresh();
            trick.Tick();
            corner.Poll();
            Check.IsFalse(counter.guiText.enabled || gates.guiText.enabled || trick.guiText.enabled ||
                              corner.guiTexture.enabled,
                          "every element hides when no run is going");
            Check.AreEqual("1234", counter.guiText.text, "and keeps its text");
            keeper.runState = GameStateKeeper.Running;
            counter.Refresh();
            Check.IsTrue(counter.guiText.enabled, "shown again");
            Check.AreEqual("99", counter.guiText.text, "with the new score");
            Check.Logged("readouts");
        }

        // Gate counts and letters shown before (the same level's gates, ride
        // after ride) make no new text.
        public static void GateTextsShownBeforeMakeNoNewText()
        {
            GameStateKeeper keeper = RunningKeeper();
            GateReadout gates = Readout<GateReadout>("Gates", "GUIText");
            keeper.requiredGates = 5;
            keeper.gateWord = "SNOWY";
            Action ride = () =>
            {
                for (int word = 0; word < 2; word++)
                {
                    keeper.gateWordLevel = word == 1;
                    for (int passed = 0; passed <= 6; passed++)
                    {
                        keeper.gatesPassed = passed;
                        gates.Refresh();
                    }
                }
            };
            ride();
            Check.AreEqual("SNOWY", gates.guiText.text, "the whole word");
            long idle = GC.GetAllocatedBytesForCurrentThread();
            idle = GC.GetAllocatedBytesForCurrentThread() - idle;
            long before = GC.GetAllocatedBytesForCurrentThread();
            ride();
            long grown = GC.GetAllocatedBytesForCurrentThread() - before - idle;
            Check.AreEqual(0L, grown, "bytes allocated by the second ride");
            keeper.gateWordLevel = false;
            keeper.gatesPassed = 4;
            gates.Refresh();
            Check.AreEqual("4 of 5", gates.guiText.text, "the count");
            keeper.gateWordLevel = true;
            keeper.gateWord = "HILLS";
            gates.Refresh();
            Check.AreEqual("HILL", gates.guiText.text, "another word");
            Check.Logged("gate texts");
        }

        public static void TheTrickMessageStaysThreeSecondsAndBeeps()
        {
            GameStateKeeper keeper = RunningKeeper();
            keeper.introFrames = 0;
            BoardController board = Game.Board(GameTexts.BoardAir);
            TrickMessageReadout readout = Readout<TrickMessageReadout>("TrickMessage", "GUIText");
            readout.beepSound = Game.Beep();
            GUIText element = readout.guiText;
            Native.AdvanceTime(0.5F);
            board.message = "120 Jump";
            readout.Tick();
            Check.AreEqual("120 Jump", element.text, "the message");
            for (int step = 0; step < 5; step++)
            {
                Native.AdvanceTime(0.5F);
                readout.Tick();
            }
            Native.AdvanceTime(0.4F);
            readout.Tick();
            Check.AreEqual("120 Jump", element.text, "shown for 3 seconds");
            Native.AdvanceTime(0.2F);
            readout.Tick();
            Check.AreEqual("", element.text, "cleared after 3 seconds");
            Native.AdvanceTime(5.0F);
            readout.Tick();
            Check.AreEqual("", element.text, "not shown again while it stays the same");
            board.message = "Crashed!";
            readout.Tick();
            Check.AreEqual("Crashed!", element.text, "a new message shows");
            keeper.introFrames = 10;
            keeper.rewardText = "Win: Backflip Move";
            readout.Tick();
            Check.AreEqual("Win: Backflip Move", element.text, "the reward text in the level's first frames");

            keeper.introFrames = 0;
            AudioSource source = readout.audio;
            source.pitch = 1.0F;
            board.state = GameTexts.BoardTrick;
            board.multiplier = 1;
            readout.Tick();
            Check.AreEqual(1.0F, source.pitch, "no beep at the base multiplier");
            board.multiplier = 2;
            readout.Tick();
            Near(1.2F, source.pitch, "a beep, pitched for multiplier 2");
            Check.AreEqual(2, readout.lastMultiplier, "noted");

            keeper.multiplierBase = 2;
            source.pitch = 1.0F;
            board.state = GameTexts.BoardAir;
            readout.Tick();
            Check.AreEqual(2, readout.lastMultiplier, "no trick held: the multiplier is not noted");
            board.state = GameTexts.BoardTrick;
            board.multiplier = 2;
            readout.Tick();
            board.multiplier = 3;
            readout.Tick();
            Near(1.4F, source.pitch, "with base 2 the first beep comes at 3");
            Check.Logged("the trick message");
        }

        public static void TheFrameRateReadout()
        {
            Check.AreEqual("FPS: 59.9", FpsCounter.Text(59.94F), "the text");
            GameStateKeeper keeper = Game.Keeper();
            FpsCounter counter = Readout<FpsCounter>("Rate", "GUIText");
            Check.IsTrue(counter.gameObject.active, "shown while the keeper wants it");
            counter.interval = 1.0e6F;
            counter.Count();
            counter.Count();
            Check.AreEqual(2, counter.frames, "counting frames");
            counter.interval = 0.5F;
            counter.lastTime = Time.realtimeSinceStartup - 1.0;
            counter.Count();
            Check.AreEqual(0, counter.frames, "counted again after an interval");
            Check.IsTrue(counter.rate > 2.0F && counter.rate < 3.1F, "3 frames in about a second: " + counter.rate);
            counter.ShowRate();
            Check.AreEqual(FpsCounter.Text(counter.rate), counter.guiText.text, "shown");

            keeper.showFrameRate = false;
            FpsCounter hidden = Readout<FpsCounter>("Hidden", "GUIText");
            Check.IsFalse(hidden.gameObject.active, "switched off by the keeper");
            Check.Logged("the frame rate");
        }

        // A steady frame of the ride's world makes no garbage: the cameras,
        // a pickup, a gate with its letter, the readouts and the pause button,
        // a thousand times, while nothing they show changes.
        public static void ASteadyFrameAllocatesNothing()
        {
            try
            {
                GameStateKeeper keeper = RunningKeeper();
                keeper.gateWordLevel = true;
                keeper.runScore = 1234;
                keeper.gatesPassed = 2;
                BoardController board = Game.Board(GameTexts.BoardIdle);
                board.message = "120 Jump";
                board.trickScore = 120;
                Placed(GameTexts.PlayerObject, 0, 0, 0);
                RideCamera camera = (RideCamera)new GameObject("Camera").AddComponent("RideCamera");
                camera.target = board.transform;
                camera.Connect();
                SpinningPickup pickup = Pickup(50.0F);
                LabelledGate gate = Gate(-50.0F, true);
                FlipGate flip = (FlipGate)Placed("FlipGate", 0, 0, 100).AddComponent("FlipGate");
                TrickMessageReadout message = Readout<TrickMessageReadout>("TrickMessage", "GUIText");
                TrickScoreReadout trick = Readout<TrickScoreReadout>("TrickScore", "GUIText");
                GateReadout gates = Readout<GateReadout>("Gates", "GUIText");
                CounterReadout score = Readout<CounterReadout>("Score", "GUIText");
                FpsCounter rate = Readout<FpsCounter>("Rate", "GUIText");
                CornerButton corner = Readout<CornerButton>("Pause", "GUITexture");
                rate.interval = 1.0e6F;
                Native.SetTilt(0.1F, -0.3F, -1.0F);
                Native.AdvanceTime(0.02F);
                Action frame = () =>
                {
                    camera.ReadTilt();
                    camera.Roll();
                    pickup.Tick();
                    gate.Tick();
                    flip.Tick();
                    message.Tick();
                    trick.Tick();
                    gates.Refresh();
                    score.Refresh();
                    rate.Count();
                    rate.ShowRate();
                    corner.Poll();
                };
                for (int i = 0; i < 100; i++)
                    frame();
                long idle = GC.GetAllocatedBytesForCurrentThread();
                idle = GC.GetAllocatedBytesForCurrentThread() - idle;
                long before = GC.GetAllocatedBytesForCurrentThread();
                for (int i = 0; i < 1000; i++)
                    frame();
                long grown = GC.GetAllocatedBytesForCurrentThread() - before - idle;
                Check.AreEqual(0L, grown, "bytes allocated in 1000 frames");
                Check.Logged("steady frames");
            }
            finally
            {
                Native.SetTilt(0.0F, 0.0F, -1.0F);
                Time.timeScale = 1.0F;
                AudioListener.volume = 1.0F;
            }
        }

        class Press
        {
            public float x;
            public float y;
            public bool pauses;
        }

        // The corner is the left twelfth and the top eighth of the screen.
        public static void ThePauseCornerTakesTheScreensSize()
        {
            try
            {
                object[] screens = {
                    new int[] { 480, 320 }, new Press[] {
                        new Press { x = 30, y = 300, pauses = true }, new Press { x = 30, y = 270, pauses = false },
                        new Press { x = 40, y = 300, pauses = false }, new Press { x = 0, y = 281, pauses = true },
                    },
                    new int[] { 960, 640 }, new Press[] {
                        new Press { x = 70, y = 600, pauses = true }, new Press { x = 30, y = 300, pauses = false },
                        new Press { x = 85, y = 630, pauses = false }, new Press { x = 79, y = 561, pauses = true },
                    },
                };
                GameStateKeeper keeper = RunningKeeper();
                CornerButton corner = Readout<CornerButton>("Pause", "GUITexture");
                for (int i = 0; i < screens.Length; i += 2)
                {
                    int[] surface = (int[])screens[i];
                    Native.SetScreenSize(surface[0], surface[1]);
                    Check.AreEqual(surface[0], Screen.width, "the screen's width");
                    foreach (Press press in (Press[])screens[i + 1])
                    {
                        string what = Screen.width + " x " + Screen.height + " at " + press.x + ", " + press.y;
                        keeper.runState = GameStateKeeper.Running;
                        keeper.page = GameTexts.PageMainMenu;
                        Native.SetPointerNow(press.x, press.y, true);
                        corner.Poll();
                        Native.EndInputFrame();
                        corner.Poll();
                        Native.SetPointerNow(press.x, press.y, false);
                        Native.EndInputFrame();
                        Check.AreEqual(press.pauses ? GameStateKeeper.NotRunning : GameStateKeeper.Running,
                                       keeper.runState, what);
                        Check.AreEqual(press.pauses ? GameTexts.PagePause : GameTexts.PageMainMenu, keeper.page,
                                       what + ": the page");
                    }
                }
                Check.Logged("the pause corner");
            }
            finally
            {
                Native.SetScreenSize(480, 320);
            }
        }
    }
}
