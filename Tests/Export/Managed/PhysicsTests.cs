using System;
using System.Collections.Generic;
using TorvuEngine;

namespace TorvuTests
{
    // Records, per fixed step and per physics message, what its game object
    // saw. A collision also records the velocities the receiver could read at
    // delivery, from which its relative velocity must follow.
    public class PhysicsRecorder : MonoBehaviour
    {
        public List<Vector3> velocities = new List<Vector3>();
        public List<Vector3> positions = new List<Vector3>();
        public List<Collision> enters = new List<Collision>();
        public List<Vector3> expectedRelative = new List<Vector3>();
        public List<Collider> triggers = new List<Collider>();

        void FixedUpdate()
        {
            Rigidbody body = rigidbody;
            if (body != null)
            {
                velocities.Add(body.velocity);
                positions.Add(body.position);
            }
        }

        void OnCollisionEnter(Collision collision)
        {
            enters.Add(collision);
            Vector3 other = collision.rigidbody != null ? collision.rigidbody.velocity : Vector3.allZero;
            Vector3 own = rigidbody != null ? rigidbody.velocity : Vector3.allZero;
            expectedRelative.Add(Vector3.Difference(other, own));
        }

        void OnTriggerEnter(Collider other)
        {
            triggers.Add(other);
        }
    }

    // Pushes its body once, in its first fixed step, and reads the velocity
    // right after the push and one physics step later.
    public class ForceProbe : MonoBehaviour
    {
        public ForceMode mode;
        public Vector3 force;
        public bool relative;
        public bool defaultMode;
        public int steps;
        public Vector3 immediate;
        public Vector3 afterStep;

        void FixedUpdate()
        {
            if (steps == 0)
            {
                if (relative && defaultMode)
                    rigidbody.AddRelativeForce(force);
                else if (relative)
                    rigidbody.AddRelativeForce(force, mode);
                else
                    rigidbody.AddForce(force, mode);
                immediate = rigidbody.velocity;
            }
            else if (steps == 1)
            {
                afterStep = rigidbody.velocity;
            }
            steps++;
        }
    }

    // Tries to destroy its target at once from inside the physics callbacks,
    // which must be refused (with an error) without stopping the dispatch.
    public class ImmediateDestroyer : MonoBehaviour
    {
        public TorvuEngine.Object target;
        public int collisionCalls;
        public int triggerCalls;

        void OnCollisionEnter(Collision collision)
        {
            collisionCalls++;
            TorvuEngine.Object.DestroyImmediate(target);
        }

        void OnTriggerEnter(Collider other)
        {
            triggerCalls++;
            TorvuEngine.Object.DestroyImmediate(target);
        }
    }

    // Keeps every collision it is given, running the collector inside the
    // handler first, so the records must survive collections made while the
    // engine is still delivering them.
    public class CollisionKeeper : MonoBehaviour
    {
        public List<Collision> kept = new List<Collision>();

        void OnCollisionEnter(Collision collision)
        {
            Churn();
            kept.Add(collision);
        }

        void OnCollisionStay(Collision collision)
        {
            Churn();
            if (kept.Count < 20)
                kept.Add(collision);
        }

        static void Churn()
        {
            List<object> garbage = new List<object>();
            for (int i = 0; i < 1000; i++)
                garbage.Add(new int[16]);
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
        }
    }

    // A class-held RaycastHit, for raycasts into heap memory.
    class HitHolder
    {
        public RaycastHit hit;
    }

    static class Scene
    {
        public static GameObject Make(string name, Vector3 position, params string[] components)
        {
            GameObject go = new GameObject(name);
            go.transform.position = position;
            foreach (string component in components)
                Check.True(go.AddComponent(component) != null, "adding " + component + " to " + name);
            return go;
        }

        public static void Near(Vector3 expected, Vector3 actual, float tolerance, string what)
        {
            if (!(Vector3.Separation(expected, actual) <= tolerance))
                throw new ScriptCheckFailed(what + ": expected " + Show(expected) + ", got " + Show(actual));
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new ScriptCheckFailed(what + ": expected " + expected.ToString("R") + ", got " +
                                            actual.ToString("R"));
        }

        public static Ray RayAlongZ(Vector3 origin)
        {
            Ray ray = new Ray();
            ray.origin = origin;
            ray.direction = Vector3.axisZ;
            return ray;
        }

        static string Show(Vector3 v)
        {
            return "(" + v.x.ToString("R") + ", " + v.y.ToString("R") + ", " + v.z.ToString("R") + ")";
        }

        // A material that bounces fully whatever it touches, so that bodies
        // still move after the step in which they meet.
        public static PhysicMaterial Bouncy()
        {
            PhysicMaterial bouncy = new PhysicMaterial("Bouncy");
            bouncy.bouncyness = 1.0F;
            bouncy.bounceCombine = 3;
            return bouncy;
        }
    }

    // Scenes that need the player loop: the native test calls Start_<Name>,
    // runs frames, then Check_<Name>.
    public static class PhysicsScenes
    {
        static GameObject s_Ground;
        static GameObject s_Ball;
        static GameObject s_Left;
        static GameObject s_Right;
        static GameObject s_Target;
        static GameObject s_Zone;
        static List<ForceProbe> s_Probes = new List<ForceProbe>();

        // A sphere falls from 3 m onto a static box whose top is at 0.5 m.
        public static void Start_FallsAndLands()
        {
            s_Ground = Scene.Make("Ground", Vector3.allZero, "BoxCollider", "PhysicsRecorder");
            ((BoxCollider)s_Ground.collider).size = new Vector3(10.0F, 1.0F, 10.0F);
            s_Ball = Scene.Make("Ball", new Vector3(0.0F, 3.0F, 0.0F), "Rigidbody", "SphereCollider", "PhysicsRecorder");
            ((SphereCollider)s_Ball.collider).radius = 0.5F;
        }

        public static void Check_FallsAndLands()
        {
            PhysicsRecorder ball = (PhysicsRecorder)s_Ball.GetComponent(typeof(PhysicsRecorder));
            float dt = Time.fixedDeltaTime;
            Check.True(ball.velocities.Count > 40, "fixed steps seen: " + ball.velocities.Count);
            // Free fall: the velocity grows by g dt per step, the position
            // moves by about the step's velocity.
            for (int i = 1; i < 10; i++)
            {
                Scene.Near(-9.81F * dt, ball.velocities[i].y - ball.velocities[i - 1].y, 1e-3F, "velocity change " + i);
                Scene.Near(ball.velocities[i].y * dt, ball.positions[i].y - ball.positions[i - 1].y, 2.5e-3F,
                           "position change " + i);
                Scene.Near(0.0F, ball.velocities[i].x, 1e-5F, "no sideways motion " + i);
            }
            // At rest on the box: the sphere's centre one radius above its top.
            Scene.Near(1.0F, s_Ball.transform.position.y, 0.06F, "resting height");
            Check.True(s_Ball.rigidbody.velocity.length < 0.2F, "at rest: " + s_Ball.rigidbody.velocity.length);

            Check.True(ball.enters.Count >= 1, "the ball got OnCollisionEnter");
            Collision hit = ball.enters[0];
            Check.True(hit.rigidbody == null, "the ground has no body");
            Check.True(hit.collider == s_Ground.collider, "the ground's collider");
            Check.True(hit.hitTransform == s_Ground.transform, "hitTransform of a static collider");
            Check.True(hit.contacts.Length > 0, "contact points");
            foreach (ContactPoint contact in hit.contacts)
            {
                Check.True(contact.thisCollider == s_Ball.collider, "the ball's own collider");
                Check.True(contact.otherCollider == s_Ground.collider, "the ground's collider");
                // Seen from the ball, the normal points to the other side: down.
                Scene.Near(new Vector3(0.0F, -1.0F, 0.0F), contact.normal, 1e-3F, "ball's contact normal");
                Scene.Near(0.5F, contact.point.y, 0.06F, "contact on the box's top");
            }
            Check.True(hit.contacts == hit.contacts, "the array itself");
            int enumerated = 0;
            System.Collections.IEnumerator e = hit.GetContactEnumerator();
            while (e.MoveNext())
                enumerated++;
            Check.Equal(hit.contacts.Length, enumerated, "enumerated contacts");

            // The static side hears of it on its collider's game object.
            PhysicsRecorder ground = (PhysicsRecorder)s_Ground.GetComponent(typeof(PhysicsRecorder));
            Check.True(ground.enters.Count >= 1, "the ground got OnCollisionEnter");
            Collision seen = ground.enters[0];
            Check.True(seen.rigidbody == s_Ball.rigidbody, "the ball's body");
            Check.True(seen.collider == s_Ball.collider, "the ball's collider");
            Check.True(seen.hitTransform == s_Ball.transform, "hitTransform of a body");
            foreach (ContactPoint contact in seen.contacts)
            {
                Check.True(contact.thisCollider == s_Ground.collider, "the ground's own collider");
                Check.True(contact.otherCollider == s_Ball.collider, "the ball as the other collider");
                Scene.Near(new Vector3(0.0F, 1.0F, 0.0F), contact.normal, 1e-3F, "ground's contact normal");
            }
            Scene.Near(Vector3.Scaled(hit.relativeVelocity, -1.0F), seen.relativeVelocity, 1e-5F, "opposite relative velocities");
        }

        // Two bouncy spheres without gravity fly at each other along x.
        public static void Start_BodiesMeet()
        {
            PhysicMaterial bouncy = Scene.Bouncy();
            s_Left = Scene.Make("Left", new Vector3(-2.0F, 5.0F, 0.0F), "Rigidbody", "SphereCollider", "PhysicsRecorder");
            s_Right = Scene.Make("Right", new Vector3(2.0F, 5.0F, 0.0F), "Rigidbody", "SphereCollider", "PhysicsRecorder");
            foreach (GameObject go in new GameObject[] { s_Left, s_Right })
            {
                go.rigidbody.useGravity = false;
                go.collider.sharedMaterial = bouncy;
            }
            s_Left.rigidbody.velocity = new Vector3(6.0F, 0.0F, 0.0F);
            s_Right.rigidbody.velocity = new Vector3(-3.0F, 0.0F, 0.0F);
        }

        public static void Check_BodiesMeet()
        {
            PhysicsRecorder left = (PhysicsRecorder)s_Left.GetComponent(typeof(PhysicsRecorder));
            PhysicsRecorder right = (PhysicsRecorder)s_Right.GetComponent(typeof(PhysicsRecorder));
            Check.Equal(1, left.enters.Count, "left enters");
            Check.Equal(1, right.enters.Count, "right enters");
            Collision l = left.enters[0];
            Collision r = right.enters[0];
            Check.True(l.rigidbody == s_Right.rigidbody && l.collider == s_Right.collider, "left sees the right body");
            Check.True(r.rigidbody == s_Left.rigidbody && r.collider == s_Left.collider, "right sees the left body");
            Check.True(l.hitTransform == s_Right.transform, "left's hitTransform");
            // Other minus own, as each receiver read the velocities.
            Check.True(left.expectedRelative[0].length > 1.0F, "the bodies still move apart after meeting");
            Scene.Near(left.expectedRelative[0], l.relativeVelocity, 1e-4F, "left's relative velocity");
            Scene.Near(right.expectedRelative[0], r.relativeVelocity, 1e-4F, "right's relative velocity");
            Check.True(l.contacts.Length > 0 && r.contacts.Length == l.contacts.Length, "contacts on both sides");
            for (int i = 0; i < l.contacts.Length; i++)
            {
                Check.True(l.contacts[i].thisCollider == s_Left.collider, "left's own collider " + i);
                Check.True(l.contacts[i].otherCollider == s_Right.collider, "left's other collider " + i);
                Check.True(r.contacts[i].thisCollider == s_Right.collider, "right's own collider " + i);
                Check.True(r.contacts[i].otherCollider == s_Left.collider, "right's other collider " + i);
                Scene.Near(new Vector3(1.0F, 0.0F, 0.0F), l.contacts[i].normal, 1e-3F, "left's normal towards right");
                Scene.Near(new Vector3(-1.0F, 0.0F, 0.0F), r.contacts[i].normal, 1e-3F, "right's normal towards left");
                Scene.Near(l.contacts[i].point, r.contacts[i].point, 1e-6F, "the same point");
            }
        }

        // A sphere falls through a static trigger box.
        public static void Start_TriggerEntered()
        {
            s_Ground = Scene.Make("Zone", Vector3.allZero, "BoxCollider", "PhysicsRecorder");
            s_Ground.collider.isTrigger = true;
            s_Ball = Scene.Make("Ball", new Vector3(0.0F, 2.0F, 0.0F), "Rigidbody", "SphereCollider", "PhysicsRecorder");
        }

        public static void Check_TriggerEntered()
        {
            PhysicsRecorder zone = (PhysicsRecorder)s_Ground.GetComponent(typeof(PhysicsRecorder));
            PhysicsRecorder ball = (PhysicsRecorder)s_Ball.GetComponent(typeof(PhysicsRecorder));
            Check.Equal(1, zone.triggers.Count, "the trigger's OnTriggerEnter");
            Check.True(zone.triggers[0] == s_Ball.collider, "the trigger hears of the ball's collider");
            Check.Equal(1, ball.triggers.Count, "the ball's OnTriggerEnter");
            Check.True(ball.triggers[0] == s_Ground.collider, "the ball hears of the trigger");
            Check.Equal(0, zone.enters.Count + ball.enters.Count, "no collisions with a trigger");
            Check.True(s_Ball.transform.position.y < -1.0F, "the ball fell through");
        }

        // A ball lands on a box and another falls through a trigger; the box
        // and the trigger try DestroyImmediate in their callbacks.
        public static void Start_DestroyImmediateIsRefusedInCallbacks()
        {
            s_Target = Scene.Make("Target", new Vector3(-30.0F, 0.0F, 0.0F));
            s_Ground = Scene.Make("Ground", Vector3.allZero, "BoxCollider", "ImmediateDestroyer", "PhysicsRecorder");
            ((BoxCollider)s_Ground.collider).size = new Vector3(4.0F, 1.0F, 4.0F);
            s_Ball = Scene.Make("Ball", new Vector3(0.0F, 2.0F, 0.0F), "Rigidbody", "SphereCollider", "PhysicsRecorder");
            s_Zone = Scene.Make("Zone", new Vector3(20.0F, 0.0F, 0.0F), "BoxCollider", "ImmediateDestroyer",
                                "PhysicsRecorder");
            s_Zone.collider.isTrigger = true;
            s_Right = Scene.Make("Faller", new Vector3(20.0F, 2.0F, 0.0F), "Rigidbody", "SphereCollider",
                                 "PhysicsRecorder");
            foreach (GameObject go in new GameObject[] { s_Ground, s_Zone })
                ((ImmediateDestroyer)go.GetComponent(typeof(ImmediateDestroyer))).target = s_Target;
        }

        public static void Check_DestroyImmediateIsRefusedInCallbacks()
        {
            ImmediateDestroyer ground = (ImmediateDestroyer)s_Ground.GetComponent(typeof(ImmediateDestroyer));
            ImmediateDestroyer zone = (ImmediateDestroyer)s_Zone.GetComponent(typeof(ImmediateDestroyer));
            Check.True(ground.collisionCalls >= 1, "the box's OnCollisionEnter ran");
            Check.True(zone.triggerCalls >= 1, "the trigger's OnTriggerEnter ran");
            Check.True(s_Target != null, "the target survived every refused DestroyImmediate");
            Check.Equal("Target", s_Target.name, "the target is still usable");
            // The dispatch went on after each refusal: the receivers after the
            // destroyer on its own object, and the other side, heard of it.
            PhysicsRecorder groundRecorder = (PhysicsRecorder)s_Ground.GetComponent(typeof(PhysicsRecorder));
            PhysicsRecorder ballRecorder = (PhysicsRecorder)s_Ball.GetComponent(typeof(PhysicsRecorder));
            PhysicsRecorder zoneRecorder = (PhysicsRecorder)s_Zone.GetComponent(typeof(PhysicsRecorder));
            PhysicsRecorder fallerRecorder = (PhysicsRecorder)s_Right.GetComponent(typeof(PhysicsRecorder));
            Check.Equal(ground.collisionCalls, groundRecorder.enters.Count, "the box's recorder after the destroyer");
            Check.True(ballRecorder.enters.Count >= 1, "the ball's OnCollisionEnter");
            Check.Equal(zone.triggerCalls, zoneRecorder.triggers.Count, "the trigger's recorder after the destroyer");
            Check.Equal(1, fallerRecorder.triggers.Count, "the faller's OnTriggerEnter");
            // Destroy, not DestroyImmediate, is how a callback gets rid of things.
            TorvuEngine.Object.DestroyImmediate(s_Target);
            Check.True(s_Target == null, "outside the callbacks DestroyImmediate works");
        }

        // A raft of four boxes on one body lands flat on the ground: one
        // collision per step with a contact per box corner, delivered while
        // the handler runs the collector.
        public static void Start_ManyContactsSurviveCollections()
        {
            s_Ground = Scene.Make("Ground", Vector3.allZero, "BoxCollider");
            ((BoxCollider)s_Ground.collider).size = new Vector3(10.0F, 1.0F, 10.0F);
            s_Ball = Scene.Make("Raft", new Vector3(0.0F, 1.2F, 0.0F), "Rigidbody", "CollisionKeeper");
            for (int i = 0; i < 4; i++)
            {
                // Below the body before its collider is added, so the box is
                // one of the body's shapes from the start.
                GameObject part = Scene.Make("Part " + i, Vector3.allZero);
                part.transform.parent = s_Ball.transform;
                part.transform.position = new Vector3(i % 2 == 0 ? -1.0F : 1.0F, 1.2F, i < 2 ? -1.0F : 1.0F);
                Check.True(part.AddComponent("BoxCollider") != null, "a box of the raft");
            }
        }

        public static void Check_ManyContactsSurviveCollections()
        {
            CollisionKeeper keeper = (CollisionKeeper)s_Ball.GetComponent(typeof(CollisionKeeper));
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            Check.True(keeper.kept.Count >= 2, "collisions kept: " + keeper.kept.Count);
            int most = 0;
            foreach (Collision collision in keeper.kept)
            {
                Check.True(collision.collider == s_Ground.collider, "the ground on the other side");
                Check.True(collision.rigidbody == null, "the ground has no body");
                ContactPoint[] contacts = collision.contacts;
                most = Math.Max(most, contacts.Length);
                foreach (ContactPoint contact in contacts)
                {
                    Check.True(contact.thisCollider != null && contact.thisCollider.transform.parent == s_Ball.transform,
                               "one of the raft's boxes");
                    Check.True(contact.otherCollider == s_Ground.collider, "the ground's collider");
                    Scene.Near(new Vector3(0.0F, -1.0F, 0.0F), contact.normal, 1e-2F, "the raft's normal points down");
                    Scene.Near(0.5F, contact.point.y, 0.06F, "on the ground's top");
                }
            }
            Check.True(most >= 16, "four corners of four boxes in one collision: " + most);
        }

        // One body per force mode, each pushed once with 4 along x at mass 2.
        public static void Start_ForceModes()
        {
            s_Probes.Clear();
            ForceMode[] modes = { ForceMode.Force, ForceMode.Impulse, ForceMode.VelocityChange, ForceMode.SmoothImpulse,
                                  ForceMode.SmoothVelocityChange, ForceMode.Acceleration };
            for (int i = 0; i < modes.Length + 2; i++)
            {
                GameObject go = Scene.Make("Pushed " + i, new Vector3(i * 10.0F, 100.0F, 0.0F), "Rigidbody", "ForceProbe");
                go.rigidbody.useGravity = false;
                go.rigidbody.mass = 2.0F;
                ForceProbe probe = (ForceProbe)go.GetComponent(typeof(ForceProbe));
                probe.force = new Vector3(4.0F, 0.0F, 0.0F);
                if (i < modes.Length)
                {
                    probe.mode = modes[i];
                }
                else
                {
                    // Local x of a body turned 90 degrees about y is world -z.
                    go.transform.rotation = Quaternion.FromAnglesDegrees(0.0F, 90.0F, 0.0F);
                    probe.relative = true;
                    probe.mode = ForceMode.VelocityChange;
                    probe.defaultMode = i == modes.Length + 1;
                }
                s_Probes.Add(probe);
            }
        }

        public static void Check_ForceModes()
        {
            float dt = Time.fixedDeltaTime;
            // {at once, after one step} per mode: force and acceleration act
            // over the step, impulses and velocity changes at once, their
            // smooth forms over the step.
            float[,] expected = {
                {0.0F, 4.0F / 2.0F * dt}, // force
                {2.0F, 2.0F},             // impulse
                {4.0F, 4.0F},             // velocity change
                {0.0F, 2.0F},             // smooth impulse
                {0.0F, 4.0F},             // smooth velocity change
                {0.0F, 4.0F * dt},        // acceleration
            };
            for (int i = 0; i < 6; i++)
            {
                ForceProbe probe = s_Probes[i];
                Check.True(probe.steps >= 2, probe.mode + ": steps " + probe.steps);
                Scene.Near(new Vector3(expected[i, 0], 0.0F, 0.0F), probe.immediate, 1e-4F, probe.mode + " at once");
                Scene.Near(new Vector3(expected[i, 1], 0.0F, 0.0F), probe.afterStep, 1e-4F, probe.mode + " after a step");
            }
            Scene.Near(new Vector3(0.0F, 0.0F, -4.0F), s_Probes[6].afterStep, 1e-4F, "relative velocity change");
            // AddRelativeForce(v) is a plain force.
            Scene.Near(new Vector3(0.0F, 0.0F, 0.0F), s_Probes[7].immediate, 1e-5F, "relative force at once");
            Scene.Near(new Vector3(0.0F, 0.0F, -4.0F / 2.0F * dt), s_Probes[7].afterStep, 1e-4F,
                       "relative force after a step");
        }
    }

    // Tests without frames: one static method each.
    public static class PhysicsTests
    {
        public static void SolverIterationCountIsClamped()
        {
            int saved = Physics.solverIterationCount;
            try
            {
                int[] values = { 0, -5, 500, 37 };
                int[] stored = { 1, 1, 100, 37 };
                for (int i = 0; i < values.Length; i++)
                {
                    Physics.solverIterationCount = values[i];
                    Check.Equal(stored[i], Physics.solverIterationCount, "solverIterationCount " + values[i]);
                }
            }
            finally
            {
                Physics.solverIterationCount = saved;
            }
        }

        public static void SettingsRoundTrip()
        {
            Vector3 gravity = Physics.gravity;
            float sleep = Physics.sleepVelocity;
            float sleepAngular = Physics.sleepAngularVelocity;
            float maxAngular = Physics.maxAngularVelocity;
            float bounce = Physics.bounceThreshold;
            float penetration = Physics.minPenetrationForPenalty;
            try
            {
                Physics.gravity = new Vector3(1.0F, -2.0F, 3.0F);
                Check.Equal(new Vector3(1.0F, -2.0F, 3.0F), Physics.gravity, "gravity");
                // Refused with an error: the kit never sees it.
                Physics.gravity = new Vector3(float.NaN, 0.0F, 0.0F);
                Check.Equal(new Vector3(1.0F, -2.0F, 3.0F), Physics.gravity, "a nan gravity is refused");
                Physics.sleepVelocity = 0.15F;
                Scene.Near(0.15F, Physics.sleepVelocity, 1e-6F, "sleepVelocity through its square");
                Physics.sleepAngularVelocity = 0.5F;
                Scene.Near(0.5F, Physics.sleepAngularVelocity, 1e-6F, "sleepAngularVelocity");
                Physics.maxAngularVelocity = 12.0F;
                Scene.Near(12.0F, Physics.maxAngularVelocity, 1e-6F, "maxAngularVelocity");
                Physics.bounceThreshold = 2.0F;
                Scene.Near(2.0F, Physics.bounceThreshold, 1e-6F, "bounceThreshold");
                Physics.minPenetrationForPenalty = 0.02F;
                Scene.Near(0.02F, Physics.minPenetrationForPenalty, 1e-6F, "minPenetrationForPenalty");
                Physics.penetrationPenaltyForce = 5.0F;
                Check.Same(0.0F, Physics.penetrationPenaltyForce, "the penalty force is inert");
            }
            finally
            {
                Physics.gravity = gravity;
                Physics.sleepVelocity = sleep;
                Physics.sleepAngularVelocity = sleepAngular;
                Physics.maxAngularVelocity = maxAngular;
                Physics.bounceThreshold = bounce;
                Physics.minPenetrationForPenalty = penetration;
            }
        }

        public static void IgnoreCollisionNeedsActiveColliders()
        {
            GameObject a = Scene.Make("A", Vector3.allZero, "BoxCollider");
            GameObject b = Scene.Make("B", new Vector3(5.0F, 0.0F, 0.0F), "BoxCollider");
            Physics.IgnoreCollision(a.collider, b.collider);
            Physics.IgnoreCollision(a.collider, b.collider, false);
            b.active = false;
            // Logs the manager's error once.
            Physics.IgnoreCollision(a.collider, b.collider, true);
            Check.RaisesNull(delegate { Physics.IgnoreCollision(null, b.collider); }, "null first collider");
            Check.RaisesNull(delegate { Physics.IgnoreCollision(a.collider, null); }, "null second collider");
        }

        public static void OwnMaterialIsMadeOnce()
        {
            Collider collider = Scene.Make("Plain", Vector3.allZero, "BoxCollider").collider;
            Check.True(collider.sharedMaterial == null, "no material at first");
            PhysicMaterial own = collider.material;
            Check.Equal("Default (Instance)", own.name, "the instance's name");
            Scene.Near(0.4F, own.dynamicFriction, 1e-6F, "default friction");
            Check.True(object.ReferenceEquals(own, collider.material), "the second read gives the same object");
            Check.True(collider.sharedMaterial == own, "the instance is the collider's material now");
            collider.sharedMaterial = null;
            Check.True(collider.sharedMaterial == null, "sharedMaterial set to null");
            PhysicMaterial gone = new PhysicMaterial("Gone");
            TorvuEngine.Object.DestroyImmediate(gone);
            collider.sharedMaterial = gone;
            Check.True(collider.sharedMaterial == null, "a destroyed material assigns none");
        }

        public static void SharedMaterialGivesAnInstancePerCollider()
        {
            PhysicMaterial shared = new PhysicMaterial("Rubber");
            Check.Equal("Rubber", shared.name, "a script-made material's name");
            Scene.Near(0.4F, shared.staticFriction, 1e-6F, "a script-made material is reset");
            Check.Same(0.0F, shared.bouncyness, "no bounce");
            shared.dynamicFriction = 0.9F;
            shared.frictionDirection2 = new Vector3(0.0F, 2.0F, 0.0F);
            Collider first = Scene.Make("First", Vector3.allZero, "BoxCollider").collider;
            Collider second = Scene.Make("Second", new Vector3(3.0F, 0.0F, 0.0F), "SphereCollider").collider;
            first.sharedMaterial = shared;
            second.sharedMaterial = shared;
            Check.True(first.sharedMaterial == shared && second.sharedMaterial == shared, "shared by both");
            PhysicMaterial a = first.material;
            PhysicMaterial b = second.material;
            Check.True(a != b && a != shared && b != shared, "two new instances");
            Check.Equal("Rubber (Instance)", a.name, "first instance's name");
            Check.Equal("Rubber (Instance)", b.name, "second instance's name");
            Scene.Near(0.9F, a.dynamicFriction, 1e-6F, "copied friction");
            Check.Equal(new Vector3(0.0F, 2.0F, 0.0F), b.frictionDirection2, "copied direction");
            Check.True(first.sharedMaterial == a && second.sharedMaterial == b, "each collider's instance");
            first.material = shared;
            Check.True(first.sharedMaterial == shared, "set_material assigns the material given");
            PhysicMaterial unnamed = new PhysicMaterial();
            Check.Equal("", unnamed.name, "a material made without a name");
        }

        public static void MaterialRowsForward()
        {
            PhysicMaterial material = new PhysicMaterial("Rows");
            material.dynamicFriction = 0.25F;
            material.staticFriction = 0.5F;
            material.bouncyness = 0.75F;
            material.dynamicFriction2 = 0.125F;
            material.staticFriction2 = 0.0625F;
            material.frictionCombine = 1;
            material.bounceCombine = 2;
            Scene.Near(0.25F, material.dynamicFriction, 1e-6F, "dynamicFriction");
            Scene.Near(0.5F, material.staticFriction, 1e-6F, "staticFriction");
            Scene.Near(0.75F, material.bouncyness, 1e-6F, "bouncyness");
            Scene.Near(0.125F, material.dynamicFriction2, 1e-6F, "dynamicFriction2");
            Scene.Near(0.0625F, material.staticFriction2, 1e-6F, "staticFriction2");
            Check.Equal(1, material.frictionCombine, "frictionCombine");
            Check.Equal(2, material.bounceCombine, "bounceCombine");
            material.frictionDirection2 = new Vector3(0.0F, 2.0F, 0.0F);
            material.frictionDirection2 = new Vector3(float.PositiveInfinity, 0.0F, 0.0F);
            Check.Equal(new Vector3(0.0F, 2.0F, 0.0F), material.frictionDirection2, "an infinite direction is refused");
            TorvuEngine.Object.DestroyImmediate(material);
            Check.RaisesNull(delegate { float f = material.dynamicFriction; }, "a destroyed material");
        }

        public static void RaycastFillsHitsInHeapMemory()
        {
            GameObject box = Scene.Make("Box", Vector3.allZero, "BoxCollider");
            Collider collider = box.collider;
            HitHolder holder = new HitHolder();
            RaycastHit[] hits = new RaycastHit[3];
            Ray ray = Scene.RayAlongZ(new Vector3(0.0F, 0.0F, -5.0F));
            Check.True(collider.Raycast(ray, out holder.hit, 100.0F), "into a class field");
            Check.True(collider.Raycast(ray, out hits[1], 100.0F), "into an array element");
            GC.Collect();
            GC.WaitForPendingFinalizers();
            GC.Collect();
            Check.True(holder.hit.collider == collider, "the field names the collider");
            Check.True(hits[1].collider == collider, "the element names the collider");
            Check.True(hits[0].collider == null && hits[2].collider == null, "the neighbours are untouched");
            Scene.Near(4.5F, holder.hit.distance, 1e-3F, "the field's distance");
            Scene.Near(new Vector3(0.0F, 0.0F, -0.5F), hits[1].point, 1e-3F, "the element's point");
            // A miss clears the collider a heap record held.
            Check.True(!collider.Raycast(Scene.RayAlongZ(new Vector3(0.0F, 9.0F, -5.0F)), out holder.hit, 100.0F),
                       "a miss");
            Check.True(holder.hit.collider == null, "a miss names no collider");
        }

        public static void PrimitivesGetColliders()
        {
            Check.True(GameObject.CreatePrimitive(PrimitiveType.Cube).collider is BoxCollider, "cube");
            Check.True(GameObject.CreatePrimitive(PrimitiveType.Sphere).collider is SphereCollider, "sphere");
            Check.True(GameObject.CreatePrimitive(PrimitiveType.Capsule).collider is CapsuleCollider, "capsule");
            Check.True(GameObject.CreatePrimitive(PrimitiveType.Cylinder).collider is CapsuleCollider, "cylinder");
        }

        public static void ColliderRows()
        {
            GameObject box = Scene.Make("Box", new Vector3(0.0F, 0.0F, 0.0F), "BoxCollider");
            BoxCollider collider = (BoxCollider)box.collider;
            collider.size = new Vector3(2.0F, 2.0F, 2.0F);
            collider.center = new Vector3(0.0F, 0.0F, 0.0F);
            Check.Equal(new Vector3(2.0F, 2.0F, 2.0F), collider.size, "size");
            Check.True(collider.attachedRigidbody == null, "a static collider has no body");
            Check.True(!collider.isTrigger, "not a trigger");
            collider.isTrigger = true;
            Check.True(collider.isTrigger, "a trigger");
            collider.isTrigger = false;
            Scene.Near(new Vector3(1.0F, 1.0F, 1.0F), collider.bounds.extents, 1e-4F, "bounds");
            Scene.Near(new Vector3(1.0F, 0.0F, 0.0F), collider.ClosestPointOnBounds(new Vector3(5.0F, 0.0F, 0.0F)), 1e-4F,
                       "closest point");

            RaycastHit hit;
            Check.True(collider.Raycast(Scene.RayAlongZ(new Vector3(0.0F, 0.0F, -5.0F)), out hit, 100.0F), "a hit");
            Check.True(hit.collider == collider, "the hit names the collider");
            Scene.Near(4.0F, hit.distance, 1e-3F, "distance");
            Scene.Near(new Vector3(0.0F, 0.0F, -1.0F), hit.point, 1e-3F, "point");
            Scene.Near(new Vector3(0.0F, 0.0F, -1.0F), hit.normal, 1e-3F, "normal");
            Check.True(!collider.Raycast(Scene.RayAlongZ(new Vector3(0.0F, 5.0F, -5.0F)), out hit, 100.0F), "a miss");
            Check.True(hit.collider == null, "a miss names no collider");
            Check.True(!collider.Raycast(Scene.RayAlongZ(new Vector3(0.0F, 0.0F, -5.0F)), out hit, 3.0F), "too short");

            Rigidbody body = (Rigidbody)box.AddComponent("Rigidbody");
            Check.True(collider.attachedRigidbody == body, "the body it joined");

            SphereCollider sphere = (SphereCollider)Scene.Make("Sphere", Vector3.allZero, "SphereCollider").collider;
            sphere.radius = 2.0F;
            sphere.center = new Vector3(0.0F, 1.0F, 0.0F);
            Check.Same(2.0F, sphere.radius, "radius");
            Check.Equal(new Vector3(0.0F, 1.0F, 0.0F), sphere.center, "sphere centre");

            CapsuleCollider capsule = (CapsuleCollider)Scene.Make("Capsule", Vector3.allZero, "CapsuleCollider").collider;
            capsule.radius = 0.25F;
            capsule.height = 3.0F;
            capsule.direction = 2;
            capsule.center = new Vector3(1.0F, 0.0F, 0.0F);
            Check.Same(0.25F, capsule.radius, "capsule radius");
            Check.Same(3.0F, capsule.height, "capsule height");
            Check.Equal(2, capsule.direction, "capsule direction");
            Check.Equal(new Vector3(1.0F, 0.0F, 0.0F), capsule.center, "capsule centre");
            Scene.Near(1.5F, capsule.bounds.extents.z, 1e-3F, "capsule along z");

            TorvuEngine.Object.DestroyImmediate(capsule);
            Check.RaisesNull(delegate { float r = capsule.radius; }, "a destroyed capsule");
            Check.RaisesNull(delegate { Bounds b = capsule.bounds; }, "a destroyed collider");
            Check.RaisesNull(delegate { PhysicMaterial m = capsule.material; }, "material of a destroyed collider");
            Check.RaisesNull(delegate { capsule.sharedMaterial = null; }, "sharedMaterial of a destroyed collider");
        }

        public static void RigidbodyRowsForward()
        {
            Rigidbody body = (Rigidbody)Scene.Make("Body", new Vector3(0.0F, 50.0F, 0.0F), "Rigidbody").rigidbody;
            body.mass = 3.0F;
            Scene.Near(3.0F, body.mass, 1e-5F, "mass");
            body.drag = 0.5F;
            Check.Same(0.5F, body.drag, "drag");
            body.angularDrag = 0.25F;
            Check.Same(0.25F, body.angularDrag, "angularDrag");
            body.useGravity = false;
            Check.True(!body.useGravity, "useGravity");
            body.velocity = new Vector3(1.0F, 2.0F, 3.0F);
            Check.Equal(new Vector3(1.0F, 2.0F, 3.0F), body.velocity, "velocity");
            body.centerOfMass = new Vector3(0.0F, 0.5F, 0.0F);
            Scene.Near(new Vector3(0.0F, 0.5F, 0.0F), body.centerOfMass, 1e-5F, "centerOfMass");
            body.interpolation = RigidbodyInterpolation.Extrapolate;
            Check.Equal(RigidbodyInterpolation.Extrapolate, body.interpolation, "interpolation");
            body.interpolation = RigidbodyInterpolation.None;
            body.solverIterationCount = 12;
            Check.Equal(12, body.solverIterationCount, "solverIterationCount");
            body.isKinematic = true;
            Check.True(body.isKinematic, "isKinematic");
            Vector3 still = body.velocity;
            body.AddForce(new Vector3(0.0F, 0.0F, 100.0F), ForceMode.VelocityChange);
            Check.Equal(still, body.velocity, "a kinematic body ignores forces");
            body.position = new Vector3(1.0F, 2.0F, 3.0F);
            Check.Equal(new Vector3(1.0F, 2.0F, 3.0F), body.position, "position");
        }

        public static void DestroyedRigidbodyRaises()
        {
            GameObject go = Scene.Make("Gone", Vector3.allZero, "Rigidbody");
            Rigidbody b = go.rigidbody;
            TorvuEngine.Object.DestroyImmediate(b);
            Vector3 v = Vector3.allOne;
            Quaternion q = Quaternion.noRotation;
            Action[] rows = {
                delegate { v = b.velocity; }, delegate { b.velocity = v; },
                delegate { v = b.angularVelocity; }, delegate { b.angularVelocity = v; },
                delegate { v.x = b.drag; }, delegate { b.drag = 1.0F; },
                delegate { v.x = b.angularDrag; }, delegate { b.angularDrag = 1.0F; },
                delegate { v.x = b.mass; }, delegate { b.mass = 1.0F; },
                delegate { b.SetDensity(1.0F); },
                delegate { bool x = b.useGravity; }, delegate { b.useGravity = true; },
                delegate { bool x = b.isKinematic; }, delegate { b.isKinematic = true; },
                delegate { bool x = b.freezeRotation; }, delegate { b.freezeRotation = true; },
                delegate { b.AddForce(v); }, delegate { b.AddRelativeForce(v); },
                delegate { b.AddTorque(v); }, delegate { b.AddRelativeTorque(v); },
                delegate { b.AddForceAtPosition(v, v); }, delegate { b.AddExplosionForce(1.0F, v, 1.0F); },
                delegate { v = b.ClosestPointOnBounds(v); },
                delegate { v = b.GetRelativePointVelocity(v); }, delegate { v = b.GetPointVelocity(v); },
                delegate { v = b.centerOfMass; }, delegate { b.centerOfMass = v; },
                delegate { v = b.worldCenterOfMass; },
                delegate { q = b.inertiaTensorRotation; }, delegate { b.inertiaTensorRotation = q; },
                delegate { v = b.inertiaTensor; }, delegate { b.inertiaTensor = v; },
                delegate { bool x = b.detectCollisions; }, delegate { b.detectCollisions = true; },
                delegate { bool x = b.useConeFriction; }, delegate { b.useConeFriction = true; },
                delegate { v = b.position; }, delegate { b.position = v; },
                delegate { q = b.rotation; }, delegate { b.rotation = q; },
                delegate { b.MovePosition(v); }, delegate { b.MoveRotation(q); },
                delegate { RigidbodyInterpolation i = b.interpolation; },
                delegate { b.interpolation = RigidbodyInterpolation.Interpolate; },
                delegate { b.Sleep(); }, delegate { bool x = b.IsSleeping(); }, delegate { b.WakeUp(); },
                delegate { int n = b.solverIterationCount; }, delegate { b.solverIterationCount = 1; },
                delegate { v.x = b.sleepVelocity; }, delegate { b.sleepVelocity = 1.0F; },
                delegate { v.x = b.sleepAngularVelocity; }, delegate { b.sleepAngularVelocity = 1.0F; },
                delegate { v.x = b.maxAngularVelocity; }, delegate { b.maxAngularVelocity = 1.0F; },
            };
            Check.Equal(56, rows.Length, "one call per row");
            for (int i = 0; i < rows.Length; i++)
                Check.RaisesNull(rows[i], "row " + i);
        }

        public static void ConstantForceVectorsRoundTrip()
        {
            GameObject go = Scene.Make("Pushed", new Vector3(0.0F, 200.0F, 0.0F), "Rigidbody", "ConstantForce");
            ConstantForce push = go.constantForce;
            Check.True(push != null, "the shortcut finds the component");
            push.relativeTorque = new Vector3(1.0F, 2.0F, 3.0F);
            Check.Equal(new Vector3(1.0F, 2.0F, 3.0F), push.relativeTorque, "relativeTorque");
            Check.Equal(Vector3.allZero, push.force, "force untouched");
            Check.Equal(Vector3.allZero, push.relativeForce, "relativeForce untouched");
            Check.Equal(Vector3.allZero, push.torque, "torque untouched");
            push.force = new Vector3(4.0F, 0.0F, 0.0F);
            push.relativeForce = new Vector3(0.0F, 5.0F, 0.0F);
            push.torque = new Vector3(0.0F, 0.0F, 6.0F);
            Check.Equal(new Vector3(4.0F, 0.0F, 0.0F), push.force, "force");
            Check.Equal(new Vector3(0.0F, 5.0F, 0.0F), push.relativeForce, "relativeForce");
            Check.Equal(new Vector3(0.0F, 0.0F, 6.0F), push.torque, "torque");
            push.relativeForce = new Vector3(0.0F, float.PositiveInfinity, 0.0F);
            Check.Equal(new Vector3(0.0F, 5.0F, 0.0F), push.relativeForce, "an infinite force is refused");
            TorvuEngine.Object.DestroyImmediate(push);
            Check.RaisesNull(delegate { Vector3 v = push.relativeTorque; }, "a destroyed constant force");
            Check.RaisesNull(delegate { push.force = Vector3.allZero; }, "setting on a destroyed constant force");
        }
    }
}
