using System;
using System.Collections.Generic;
using System.Reflection;
using TorvuEngine;

namespace TorvuTests
{
    // Walks a character controller along +x with SimpleMove in every fixed
    // step and records where it went.
    public class ControllerWalker : MonoBehaviour
    {
        public Vector3 speed;
        public List<Vector3> positions = new List<Vector3>();
        public List<bool> grounded = new List<bool>();

        void FixedUpdate()
        {
            CharacterController controller = (CharacterController)GetComponent(typeof(CharacterController));
            grounded.Add(controller.SimpleMove(speed));
            positions.Add(transform.position);
        }
    }

    // Moves its controller by `step` in every fixed step and keeps every hit
    // it hears of; pushes what it touches when `push` is set.
    public class ControllerHitRecorder : MonoBehaviour
    {
        public Vector3 step;
        public bool push;
        public List<ControllerColliderHit> hits = new List<ControllerColliderHit>();
        public List<CollisionFlags> flags = new List<CollisionFlags>();

        void FixedUpdate()
        {
            CharacterController controller = (CharacterController)GetComponent(typeof(CharacterController));
            flags.Add(controller.Move(step));
        }

        void OnControllerColliderHit(ControllerColliderHit hit)
        {
            hits.Add(hit);
            hit.push = push;
        }
    }

    // Drives every wheel under its body with the same motor torque from the
    // `startStep`-th fixed step on.
    public class WheelDriver : MonoBehaviour
    {
        public float torque;
        public int startStep;
        public int steps;
        public List<float> rpms = new List<float>();

        void FixedUpdate()
        {
            steps++;
            if (steps < startStep)
                return;
            foreach (Component c in GetComponentsInChildrenOf(typeof(WheelCollider)))
            {
                WheelCollider wheel = (WheelCollider)c;
                wheel.motorTorque = torque;
                rpms.Add(wheel.rpm);
            }
        }

        List<Component> GetComponentsInChildrenOf(Type type)
        {
            List<Component> found = new List<Component>();
            for (int i = 0; i < transform.childCount; i++)
            {
                Component c = transform.GetChild(i).GetComponent(type);
                if (c != null)
                    found.Add(c);
            }
            return found;
        }
    }

    // Hears of its joint breaking.
    public class JointBreakRecorder : MonoBehaviour
    {
        public List<float> breaks = new List<float>();

        void OnJointBreak(float breakForce)
        {
            breaks.Add(breakForce);
        }
    }

    static class World
    {
        public static BoxCollider Box(string name, Vector3 position, Vector3 size)
        {
            BoxCollider box = (BoxCollider)Scene.Make(name, position, "BoxCollider").collider;
            box.size = size;
            return box;
        }

        public static float Dot(Vector3 a, Vector3 b)
        {
            return a.x * b.x + a.y * b.y + a.z * b.z;
        }

        // Every public property the class itself declares, read and written
        // back, and every public method it declares with default arguments:
        // on a destroyed component each accessor must raise the internal
        // calls' NullReferenceException. Returns how many accessors ran.
        public static int CheckEveryRowRaises(Component destroyed, Type type)
        {
            int rows = 0;
            BindingFlags flags = BindingFlags.Public | BindingFlags.Instance | BindingFlags.DeclaredOnly;
            foreach (PropertyInfo property in type.GetProperties(flags))
            {
                MethodInfo getter = property.GetGetMethod();
                MethodInfo setter = property.GetSetMethod();
                object value = property.PropertyType.IsValueType ? Activator.CreateInstance(property.PropertyType)
                                                                 : null;
                if (getter != null)
                {
                    ExpectNull(delegate { getter.Invoke(destroyed, null); }, type.Name + "." + property.Name + " get");
                    rows++;
                }
                if (setter != null)
                {
                    ExpectNull(delegate { setter.Invoke(destroyed, new object[] { value }); },
                               type.Name + "." + property.Name + " set");
                    rows++;
                }
            }
            foreach (MethodInfo method in type.GetMethods(flags))
            {
                if (method.IsSpecialName)
                    continue;
                ParameterInfo[] parameters = method.GetParameters();
                object[] arguments = new object[parameters.Length];
                for (int i = 0; i < parameters.Length; i++)
                {
                    Type parameterType = parameters[i].ParameterType;
                    if (parameterType.IsByRef)
                        parameterType = parameterType.GetElementType();
                    arguments[i] = parameterType.IsValueType ? Activator.CreateInstance(parameterType) : null;
                }
                ExpectNull(delegate { method.Invoke(destroyed, arguments); }, type.Name + "." + method.Name);
                rows++;
            }
            return rows;
        }

        static void ExpectNull(Action action, string what)
        {
            try
            {
                action();
            }
            catch (TargetInvocationException e)
            {
                Exception inner = e.InnerException;
                Check.True(inner is NullReferenceException,
                           what + ": raised " + (inner == null ? "nothing" : inner.GetType().FullName));
                Check.Equal("", inner.Message, what + ": message");
                return;
            }
            throw new ScriptCheckFailed(what + ": nothing was raised");
        }
    }

    // Scenes run through the player loop: the native test calls
    // Start_<Name>, runs frames, then Check_<Name>.
    public static class PhysicsWorldScenes
    {
        static ControllerWalker s_Walker;
        static ControllerHitRecorder s_Pusher;
        static ControllerHitRecorder s_Blocked;
        static GameObject s_StillCrate;
        static GameObject s_Crate;
        static GameObject s_Car;
        static GameObject s_Swing;
        static GameObject s_Breaking;
        static GameObject s_Holding;

        // A ground at y 0, a step of 0.25 from x 3 on, and a 60 degree
        // slope rising from x 8; the character walks along +x with a slope
        // limit of 45 degrees and a step offset of 0.3.
        public static void Start_CharacterClimbsStepAndStopsAtSlope()
        {
            World.Box("Ground", new Vector3(10.0F, -0.5F, 0.0F), new Vector3(40.0F, 1.0F, 10.0F));
            World.Box("Step", new Vector3(9.0F, 0.125F, 0.0F), new Vector3(12.0F, 0.25F, 10.0F));
            // The slope's top face: normal (-sin 60, cos 60, 0), its lower
            // edge at (8, 0), 10 long up the slope; the box is 1 thick.
            BoxCollider slope = World.Box("Slope", new Vector3(10.5F + 0.4330127F, 4.330127F - 0.25F, 0.0F),
                                          new Vector3(10.0F, 1.0F, 10.0F));
            slope.transform.rotation = Quaternion.FromAnglesDegrees(0.0F, 0.0F, 60.0F);

            GameObject character = Scene.Make("Character", new Vector3(0.0F, 1.1F, 0.0F), "CharacterController",
                                              "ControllerWalker");
            CharacterController controller = (CharacterController)character.GetComponent(typeof(CharacterController));
            controller.slopeLimit = 45.0F;
            controller.stepOffset = 0.3F;
            s_Walker = (ControllerWalker)character.GetComponent(typeof(ControllerWalker));
            s_Walker.speed = new Vector3(2.0F, 5.0F, 0.0F);
        }

        public static void Check_CharacterClimbsStepAndStopsAtSlope()
        {
            List<Vector3> p = s_Walker.positions;
            Check.True(p.Count > 250, "fixed steps seen: " + p.Count);
            // The capsule (height 2, centre at the transform) stands on the
            // ground, then on the step.
            int onGround = 50;
            Scene.Near(1.0F, p[onGround].y, 0.12F, "standing on the ground");
            Check.True(s_Walker.grounded[onGround], "grounded on the ground");
            // SimpleMove ignores the speed's Y and walks at 2 m/s.
            Scene.Near(2.0F, (p[onGround].x - p[onGround - 10].x) / (10 * Time.fixedDeltaTime), 0.1F, "walking speed");
            int onStep = -1;
            for (int i = 0; i < p.Count; i++)
                if (p[i].x > 4.0F && p[i].x < 6.0F)
                {
                    onStep = i;
                    break;
                }
            Check.True(onStep >= 0, "reached the step's top");
            Scene.Near(1.25F, p[onStep].y, 0.12F, "climbed the 0.25 step");
            // It stops at the foot of the slope and stays below it.
            Vector3 last = p[p.Count - 1];
            Check.True(last.x > 6.5F && last.x < 8.5F, "stopped at the slope: x " + last.x);
            Check.True(last.y < 1.8F, "did not climb the slope: y " + last.y);
            Check.True(Vector3.Separation(last, p[p.Count - 20]) < 0.05F, "standing still at the slope");
        }

        // Two controllers walk into free crates (no gravity): one pushes its
        // crate along, the other's handler leaves push unset and it stops.
        public static void Start_ControllerHitReachesScriptWithPush()
        {
            World.Box("Floor", new Vector3(0.0F, -0.5F, 0.0F), new Vector3(30.0F, 1.0F, 30.0F));
            s_Crate = MakeLane(0.0F, true, out s_Pusher);
            s_StillCrate = MakeLane(5.0F, false, out s_Blocked);
        }

        static GameObject MakeLane(float z, bool push, out ControllerHitRecorder recorder)
        {
            GameObject crate = Scene.Make("Crate", new Vector3(2.0F, 1.0F, z), "Rigidbody", "BoxCollider");
            crate.rigidbody.useGravity = false;
            GameObject character = Scene.Make("Pusher", new Vector3(0.0F, 1.1F, z), "CharacterController",
                                              "ControllerHitRecorder");
            recorder = (ControllerHitRecorder)character.GetComponent(typeof(ControllerHitRecorder));
            recorder.step = new Vector3(0.04F, -0.02F, 0.0F);
            recorder.push = push;
            return crate;
        }

        public static void Check_ControllerHitReachesScriptWithPush()
        {
            CharacterController controller = (CharacterController)s_Pusher.GetComponent(typeof(CharacterController));
            ControllerColliderHit crateHit = null;
            foreach (ControllerColliderHit hit in s_Pusher.hits)
            {
                Check.True(hit.controller == controller, "the hit names the moving controller");
                Check.True(hit.collider != null, "the hit names a collider");
                Check.True(hit.moveLength >= 0.0F, "a move length");
                if (hit.collider == s_Crate.collider && crateHit == null)
                    crateHit = hit;
            }
            Check.True(crateHit != null, "the crate was touched (" + s_Pusher.hits.Count + " hits)");
            Check.True(crateHit.rigidbody == s_Crate.rigidbody, "the crate's body");
            Check.True(crateHit.gameObject == s_Crate, "the crate's game object");
            Check.True(crateHit.normal.x < -0.7F, "the crate's face points back at the character: " + crateHit.normal);
            Check.True(crateHit.moveDirection.x > 0.5F, "moving along +x: " + crateHit.moveDirection);
            Check.True(crateHit.point.x > 1.0F && crateHit.point.x < 1.7F, "touching the crate's face: " + crateHit.point);
            Check.True(crateHit.push, "the handler's push is kept");
            Check.True((s_Pusher.flags[s_Pusher.flags.Count - 1] & CollisionFlags.Below) != 0, "standing on the floor");
            Check.True(s_Crate.transform.position.x > 2.3F, "the crate was pushed along: " + s_Crate.transform.position);

            // Without push the crate stays and the character stops at it.
            bool touched = false;
            foreach (ControllerColliderHit hit in s_Blocked.hits)
                touched |= hit.collider == s_StillCrate.collider && !hit.push;
            Check.True(touched, "the second crate was touched without push");
            Scene.Near(2.0F, s_StillCrate.transform.position.x, 0.05F, "the second crate stays");
            Check.True(s_Blocked.transform.position.x < 1.3F, "the second character stops at the crate: " +
                                                                 s_Blocked.transform.position);
            CollisionFlags blocked = s_Blocked.flags[s_Blocked.flags.Count - 1];
            Check.True((blocked & CollisionFlags.Sides) != 0, "blocked at the side: " + blocked);
            Check.True((blocked & CollisionFlags.Below) != 0, "the blocked one stands on the floor: " + blocked);
        }

        // A 1000 kg car body on four wheels, driven by 400 Nm per wheel
        // once it has settled.
        public static void Start_FourWheelsDriveForward()
        {
            World.Box("Road", new Vector3(0.0F, -0.5F, 20.0F), new Vector3(40.0F, 1.0F, 80.0F));
            s_Car = Scene.Make("Car", new Vector3(0.0F, 0.8F, 0.0F), "Rigidbody", "BoxCollider", "WheelDriver");
            ((BoxCollider)s_Car.collider).size = new Vector3(1.6F, 0.4F, 3.6F);
            s_Car.rigidbody.mass = 1000.0F;
            float[] xs = { -0.9F, 0.9F, -0.9F, 0.9F };
            float[] zs = { 1.4F, 1.4F, -1.4F, -1.4F };
            for (int i = 0; i < 4; i++)
            {
                GameObject go = new GameObject("Wheel" + i);
                go.transform.parent = s_Car.transform;
                go.transform.localPosition = new Vector3(xs[i], -0.2F, zs[i]);
                WheelCollider wheel = (WheelCollider)go.AddComponent("WheelCollider");
                wheel.radius = 0.35F;
                wheel.suspensionDistance = 0.2F;
                wheel.center = Vector3.allZero;
                JointSpring spring = new JointSpring();
                spring.spring = 35000.0F;
                spring.damper = 4500.0F;
                wheel.suspensionSpring = spring;
                wheel.mass = 20.0F;
            }
            WheelDriver driver = (WheelDriver)s_Car.GetComponent(typeof(WheelDriver));
            driver.torque = 400.0F;
            driver.startStep = 50;
        }

        public static void Check_FourWheelsDriveForward()
        {
            Vector3 position = s_Car.transform.position;
            Check.True(position.z > 1.0F, "drove forward: z " + position.z);
            Check.True(Mathf.AbsoluteValue(position.x) < 0.25F * position.z, "straight ahead: x " + position.x);
            Check.True(position.y > 0.2F && position.y < 1.2F, "on its wheels: y " + position.y);
            Check.True(s_Car.rigidbody.velocity.z > 0.5F, "still rolling: " + s_Car.rigidbody.velocity);
            WheelDriver driver = (WheelDriver)s_Car.GetComponent(typeof(WheelDriver));
            Check.True(driver.rpms.Count > 0 && driver.rpms[driver.rpms.Count - 1] > 1.0F,
                       "the wheels turn forward");
            for (int i = 0; i < 4; i++)
            {
                WheelCollider wheel = (WheelCollider)s_Car.transform.GetChild(i).GetComponent(typeof(WheelCollider));
                Check.True(wheel.isGrounded, "wheel " + i + " on the road");
                Scene.Near(400.0F, wheel.motorTorque, 1e-3F, "wheel " + i + " torque");
                WheelHit hit;
                Check.True(wheel.GetGroundHit(out hit), "wheel " + i + " ground hit");
                Check.True(hit.collider != null && hit.collider.gameObject.name == "Road", "wheel " + i + " on the road");
                Scene.Near(new Vector3(0.0F, 1.0F, 0.0F), hit.normal, 0.05F, "wheel " + i + " normal");
                Scene.Near(0.0F, hit.point.y, 0.05F, "wheel " + i + " contact height");
                Check.True(hit.force > 0.0F, "wheel " + i + " carries load: " + hit.force);
                Scene.Near(0.0F, World.Dot(hit.forwardDir, hit.sidewaysDir), 1e-3F, "wheel " + i + " directions");
                Check.True(hit.forwardDir.z > 0.9F || hit.forwardDir.z < -0.9F, "wheel " + i + " rolls along z");
            }
        }

        // A plank hinged at the world origin about z falls under gravity
        // and stops at its 30 degree limit.
        public static void Start_HingeStopsAtLimit()
        {
            s_Swing = Scene.Make("Plank", new Vector3(1.0F, 0.0F, 0.0F), "Rigidbody", "BoxCollider", "HingeJoint");
            ((BoxCollider)s_Swing.collider).size = new Vector3(2.0F, 0.1F, 0.1F);
            HingeJoint hinge = s_Swing.hingeJoint;
            hinge.anchor = new Vector3(-1.0F, 0.0F, 0.0F);
            hinge.axis = new Vector3(0.0F, 0.0F, 1.0F);
            JointLimits limits = new JointLimits();
            limits.min = -30.0F;
            limits.max = 30.0F;
            hinge.limits = limits;
            hinge.useLimits = true;
        }

        public static void Check_HingeStopsAtLimit()
        {
            HingeJoint hinge = s_Swing.hingeJoint;
            Vector3 centre = s_Swing.transform.position;
            // Hanging at 30 degrees below the horizontal, 1 from the axis.
            Scene.Near(-0.5F, centre.y, 0.08F, "the plank's centre height");
            Scene.Near(0.866F, centre.x, 0.08F, "the plank's centre x");
            Scene.Near(30.0F, Mathf.AbsoluteValue(hinge.angle), 3.0F, "the hinge angle");
            Check.True(Mathf.AbsoluteValue(hinge.velocity) < 20.0F, "at rest: " + hinge.velocity);
        }

        // Two hanging weights: one on a joint that breaks at 5 N, one on
        // an unbreakable one.
        public static void Start_JointBreaksAndTellsScripts()
        {
            s_Breaking = Scene.Make("Breaking", new Vector3(0.0F, 10.0F, 20.0F), "Rigidbody", "SphereCollider",
                                    "FixedJoint", "JointBreakRecorder");
            Joint breaking = (Joint)s_Breaking.GetComponent(typeof(FixedJoint));
            breaking.breakForce = 5.0F;
            s_Holding = Scene.Make("Holding", new Vector3(5.0F, 10.0F, 20.0F), "Rigidbody", "SphereCollider",
                                   "FixedJoint", "JointBreakRecorder");
        }

        public static void Check_JointBreaksAndTellsScripts()
        {
            JointBreakRecorder broke = (JointBreakRecorder)s_Breaking.GetComponent(typeof(JointBreakRecorder));
            JointBreakRecorder held = (JointBreakRecorder)s_Holding.GetComponent(typeof(JointBreakRecorder));
            Check.Equal(1, broke.breaks.Count, "OnJointBreak once");
            Check.True(broke.breaks[0] > 5.0F, "the breaking force exceeds the limit: " + broke.breaks[0]);
            Check.True(s_Breaking.GetComponent(typeof(FixedJoint)) == null, "the broken joint is gone");
            Check.True(s_Breaking.transform.position.y < 9.0F, "the weight fell: " + s_Breaking.transform.position.y);
            Check.Equal(0, held.breaks.Count, "the unbreakable joint holds");
            Check.True(s_Holding.GetComponent(typeof(FixedJoint)) != null, "the unbreakable joint stays");
            Scene.Near(10.0F, s_Holding.transform.position.y, 0.05F, "the held weight stays");
            Check.True(float.IsPositiveInfinity(((Joint)s_Holding.GetComponent(typeof(FixedJoint))).breakForce),
                       "never breaks");
        }
    }

    // The rows without frames.
    public static class PhysicsWorldTests
    {
        static Ray RayFrom(Vector3 origin, Vector3 direction)
        {
            Ray ray = new Ray();
            ray.origin = origin;
            ray.direction = direction;
            return ray;
        }

        public static void RaycastReturnsTheClosestHit()
        {
            BoxCollider near = World.Box("Near", new Vector3(0.0F, 0.0F, 5.0F), new Vector3(1.0F, 1.0F, 1.0F));
            World.Box("Far", new Vector3(0.0F, 0.0F, 10.0F), new Vector3(1.0F, 1.0F, 1.0F));
            foreach (float length in new float[] { 1.0F, 10.0F, 0.5F })
            {
                RaycastHit hit;
                string what = "direction length " + length;
                Check.True(Physics.Raycast(Vector3.allZero, new Vector3(0.0F, 0.0F, length), out hit), what);
                Check.True(hit.collider == near, what + ": the near box");
                Scene.Near(new Vector3(0.0F, 0.0F, 4.5F), hit.point, 1e-3F, what + ": point");
                Scene.Near(new Vector3(0.0F, 0.0F, -1.0F), hit.normal, 1e-3F, what + ": normal");
                Scene.Near(4.5F, hit.distance, 1e-3F, what + ": distance");
                Check.True(hit.transform == near.transform, what + ": transform");
            }
            RaycastHit fromRay;
            Check.True(Physics.Raycast(RayFrom(new Vector3(0.0F, 0.0F, 7.0F), Vector3.axisZ), out fromRay, 100.0F),
                       "from between the boxes");
            Scene.Near(2.5F, fromRay.distance, 1e-3F, "the far box's distance");
            Check.True(Physics.Raycast(Vector3.allZero, Vector3.axisZ), "the test form hits");
            Check.True(!Physics.Raycast(Vector3.allZero, Vector3.axisZ, 4.0F), "too short");
            Check.True(Physics.Raycast(Vector3.allZero, Vector3.axisZ, float.PositiveInfinity), "without end");
            Check.True(!Physics.Raycast(Vector3.allZero, Vector3.axisX), "beside the boxes");

            // A zero direction hits nothing and names no collider.
            RaycastHit none = fromRay;
            Check.True(!Physics.Raycast(Vector3.allZero, Vector3.allZero, out none), "zero direction");
            Check.True(none.collider == null, "zero direction names no collider");
            Check.True(!Physics.Raycast(Vector3.allZero, new Vector3(0.0F, 0.0F, 1e-6F)), "nearly zero direction");
            Check.True(!Physics.Raycast(Vector3.allZero, Vector3.axisX, out none), "a miss");
            Check.True(none.collider == null, "a miss names no collider");

            // Layers: "Ignore Raycast" is left out unless asked for.
            near.gameObject.layer = 2;
            RaycastHit masked;
            Check.True(Physics.Raycast(Vector3.allZero, Vector3.axisZ, out masked), "the far box behind");
            Check.True(masked.collider.gameObject.name == "Far", "the ignored layer is skipped");
            Check.True(Physics.Raycast(Vector3.allZero, Vector3.axisZ, out masked, 100.0F, 1 << 2), "only layer 2");
            Check.True(masked.collider == near, "the near box on layer 2");
            Check.True(!Physics.Raycast(Vector3.allZero, Vector3.axisZ, 100.0F, 0), "an empty mask finds nothing");
            Check.Same(0.0F, masked.textureCoord.x + masked.textureCoord.y, "no texture coordinate on a box");
        }

        public static void RaycastAllAndOverlaps()
        {
            BoxCollider near = World.Box("Near", new Vector3(0.0F, 0.0F, 5.0F), new Vector3(1.0F, 1.0F, 1.0F));
            BoxCollider far = World.Box("Far", new Vector3(0.0F, 0.0F, 10.0F), new Vector3(1.0F, 1.0F, 1.0F));
            RaycastHit[] hits = Physics.RaycastAll(Vector3.allZero, new Vector3(0.0F, 0.0F, 3.0F));
            Check.Equal(2, hits.Length, "both boxes");
            // The kit's order: find each by its collider.
            int nearIndex = hits[0].collider == near ? 0 : 1;
            Check.True(hits[nearIndex].collider == near && hits[1 - nearIndex].collider == far, "one hit per box");
            Scene.Near(4.5F, hits[nearIndex].distance, 1e-3F, "near distance");
            Scene.Near(9.5F, hits[1 - nearIndex].distance, 1e-3F, "far distance");
            Scene.Near(new Vector3(0.0F, 0.0F, 9.5F), hits[1 - nearIndex].point, 1e-3F, "far point");
            GC.Collect();
            GC.WaitForPendingFinalizers();
            Check.True(hits[0].collider != null && hits[1].collider != null, "the colliders survive a collection");
            Check.Equal(1, Physics.RaycastAll(Vector3.allZero, Vector3.axisZ, 7.0F).Length, "only the near box");
            RaycastHit[] nothing = Physics.RaycastAll(Vector3.allZero, Vector3.axisX);
            Check.True(nothing != null && nothing.Length == 0, "a miss gives an empty array");
            Check.Equal(0, Physics.RaycastAll(Vector3.allZero, Vector3.allZero).Length, "zero direction");
            Check.Equal(2, Physics.RaycastAll(RayFrom(Vector3.allZero, Vector3.axisZ)).Length, "the ray form");

            Collider[] around = Physics.OverlapSphere(new Vector3(0.0F, 0.0F, 6.0F), 1.0F);
            Check.Equal(1, around.Length, "the sphere touches the near box");
            Check.True(around[0] == near, "the near box");
            Check.Equal(2, Physics.OverlapSphere(new Vector3(0.0F, 0.0F, 7.5F), 3.0F).Length, "both boxes");
            Collider[] empty = Physics.OverlapSphere(new Vector3(50.0F, 0.0F, 0.0F), 1.0F);
            Check.True(empty != null && empty.Length == 0, "an empty region gives an empty array");
            // The box's corner region: the bounds overlap, the box does not.
            Check.Equal(0, Physics.OverlapSphere(new Vector3(0.9F, 0.9F, 4.1F), 0.5F).Length, "beside the corner");

            Check.True(Physics.CheckSphere(new Vector3(0.0F, 0.0F, 6.0F), 1.0F), "sphere overlaps");
            Check.True(!Physics.CheckSphere(new Vector3(0.0F, 3.0F, 6.0F), 1.0F), "sphere beside");
            Check.True(Physics.CheckCapsule(new Vector3(-3.0F, 0.0F, 5.0F), new Vector3(3.0F, 0.0F, 5.0F), 0.2F),
                       "capsule through the box");
            Check.True(!Physics.CheckCapsule(new Vector3(-3.0F, 2.0F, 5.0F), new Vector3(3.0F, 2.0F, 5.0F), 0.2F),
                       "capsule above the box");
            Check.True(!Physics.CheckSphere(new Vector3(0.0F, 0.0F, 6.0F), 1.0F, 1 << 5), "another layer");
        }

        // Each a miss, silently: queries never log.
        public static void QueriesMissOnNonFiniteInput()
        {
            World.Box("Box", new Vector3(0.0F, 0.0F, 5.0F), new Vector3(1.0F, 1.0F, 1.0F));
            RaycastHit hit;
            Check.True(!Physics.Raycast(new Vector3(float.NaN, 0.0F, 0.0F), Vector3.axisZ, out hit), "nan origin");
            Check.True(hit.collider == null, "no collider");
            Check.Equal(0, Physics.RaycastAll(Vector3.allZero, new Vector3(0.0F, 0.0F, float.PositiveInfinity)).Length,
                        "infinite direction");
            Check.Equal(0, Physics.OverlapSphere(new Vector3(0.0F, 0.0F, 5.0F), float.NaN).Length, "nan radius");
            Check.True(!Physics.CheckCapsule(Vector3.allZero, new Vector3(0.0F, 0.0F, float.NegativeInfinity), 1.0F),
                       "infinite capsule end");
            // An infinite distance is no error: it means without end.
            Check.True(Physics.Raycast(Vector3.allZero, Vector3.axisZ, float.PositiveInfinity), "without end");
        }

        // A quad mesh collider with texture coordinates: the hit's
        // coordinate is interpolated inside the hit triangle.
        public static void RaycastHitTextureCoordinate()
        {
            Mesh mesh = new Mesh();
            mesh.vertices = new Vector3[] {
                new Vector3(-1.0F, -1.0F, 0.0F), new Vector3(1.0F, -1.0F, 0.0F),
                new Vector3(1.0F, 1.0F, 0.0F), new Vector3(-1.0F, 1.0F, 0.0F) };
            mesh.uv = new Vector2[] {
                new Vector2(0.0F, 0.0F), new Vector2(1.0F, 0.0F), new Vector2(1.0F, 1.0F), new Vector2(0.0F, 1.0F) };
            mesh.triangles = new int[] { 0, 2, 1, 0, 3, 2 };
            GameObject quad = Scene.Make("Quad", new Vector3(0.0F, 0.0F, 5.0F), "MeshCollider");
            MeshCollider collider = (MeshCollider)quad.collider;
            collider.sharedMesh = mesh;
            Check.True(collider.sharedMesh == mesh, "the mesh");

            foreach (Vector2 at in new Vector2[] { new Vector2(0.5F, -0.5F), new Vector2(-0.5F, 0.25F) })
            {
                RaycastHit hit;
                Check.True(Physics.Raycast(new Vector3(at.x, at.y, 0.0F), Vector3.axisZ, out hit), "hits the quad at " + at);
                Check.True(hit.collider == collider, "the mesh collider");
                Scene.Near(5.0F, hit.distance, 1e-3F, "distance");
                Vector2 uv = hit.textureCoord;
                Scene.Near((at.x + 1.0F) * 0.5F, uv.x, 1e-3F, "u at " + at);
                Scene.Near((at.y + 1.0F) * 0.5F, uv.y, 1e-3F, "v at " + at);
                // No second set: channel 1 uses the first.
                Vector2 uv2 = hit.textureCoord2;
                Check.Same(uv.x, uv2.x, "second set u");
                Check.Same(uv.y, uv2.y, "second set v");
            }
            // Mirrored in x, the quad shows at (-x, y) what it showed at
            // (x, y): the same texture coordinate there.
            quad.transform.localScale = new Vector3(-1.0F, 1.0F, 1.0F);
            foreach (Vector2 at in new Vector2[] { new Vector2(0.5F, -0.5F), new Vector2(-0.5F, 0.25F) })
            {
                RaycastHit hit;
                Check.True(Physics.Raycast(new Vector3(-at.x, at.y, 0.0F), Vector3.axisZ, out hit),
                    "hits the mirrored quad at " + at);
                Check.True(hit.collider == collider, "the mirrored mesh collider");
                Vector2 uv = hit.textureCoord;
                Scene.Near((at.x + 1.0F) * 0.5F, uv.x, 1e-3F, "mirrored u at " + at);
                Scene.Near((at.y + 1.0F) * 0.5F, uv.y, 1e-3F, "mirrored v at " + at);
            }
            quad.transform.localScale = new Vector3(1.0F, 1.0F, 1.0F);
            RaycastHit first;
            Check.True(Physics.Raycast(new Vector3(0.5F, -0.5F, 0.0F), Vector3.axisZ, out first), "hit again");
            mesh.uv2 = new Vector2[] {
                new Vector2(0.0F, 0.0F), new Vector2(2.0F, 0.0F), new Vector2(2.0F, 2.0F), new Vector2(0.0F, 2.0F) };
            Scene.Near(1.5F, first.textureCoord2.x, 1e-3F, "the second set");
            mesh.uv = new Vector2[0];
            mesh.uv2 = new Vector2[0];
            Check.Same(0.0F, first.textureCoord.x + first.textureCoord.y, "no coordinates");
            collider.sharedMesh = null;
            Check.True(collider.sharedMesh == null, "no mesh");
            Check.Same(0.0F, first.textureCoord.x + first.textureCoord.y, "a collider without a mesh");
            TorvuEngine.Object.DestroyImmediate(collider);
            Check.Same(0.0F, first.textureCoord.x, "a destroyed collider gives (0, 0) without an exception");
        }

        public static void ColliderKindRowsRoundTrip()
        {
            RaycastCollider ray = (RaycastCollider)Scene.Make("Ray", Vector3.allZero, "RaycastCollider").collider;
            ray.center = new Vector3(0.0F, 0.5F, 0.0F);
            ray.length = 1.5F;
            Check.Equal(new Vector3(0.0F, 0.5F, 0.0F), ray.center, "ray centre");
            Check.Same(1.5F, ray.length, "ray length");

            MeshCollider mesh = (MeshCollider)Scene.Make("Mesh", Vector3.allZero, "MeshCollider").collider;
            Check.True(mesh.sharedMesh == null, "no mesh yet");
            // A dead mesh is taken by its instance ID and assigns none,
            // without an exception.
            Mesh kept = new Mesh();
            kept.vertices = new Vector3[] {
                new Vector3(0.0F, 0.0F, 0.0F), new Vector3(1.0F, 0.0F, 0.0F),
                new Vector3(0.0F, 1.0F, 0.0F), new Vector3(0.0F, 0.0F, 1.0F) };
            kept.triangles = new int[] { 0, 1, 2, 0, 3, 1, 0, 2, 3, 1, 3, 2 };
            mesh.sharedMesh = kept;
            Check.True(mesh.sharedMesh == kept, "a live mesh");
            Mesh gone = new Mesh();
            TorvuEngine.Object.DestroyImmediate(gone);
            mesh.sharedMesh = gone;
            Check.True(mesh.sharedMesh == null, "a destroyed mesh assigns none");
            mesh.convex = true;
            Check.True(mesh.convex, "convex");
            mesh.smoothSphereCollisions = true;
            Check.True(mesh.smoothSphereCollisions, "smooth sphere collisions");
            mesh.sharedMesh = null;

            GameObject person = Scene.Make("Person", new Vector3(0.0F, 50.0F, 0.0F), "CharacterController");
            CharacterController controller = (CharacterController)person.GetComponent(typeof(CharacterController));
            controller.radius = 0.4F;
            controller.height = 1.8F;
            controller.center = new Vector3(0.0F, 0.9F, 0.0F);
            controller.slopeLimit = 50.0F;
            controller.stepOffset = 0.2F;
            controller.detectCollisions = false;
            Check.Same(0.4F, controller.radius, "radius");
            Check.Same(1.8F, controller.height, "height");
            Check.Equal(new Vector3(0.0F, 0.9F, 0.0F), controller.center, "centre");
            Check.Same(50.0F, controller.slopeLimit, "slope limit");
            Check.Same(0.2F, controller.stepOffset, "step offset");
            Check.True(!controller.detectCollisions, "detect collisions");
            Check.True(controller.attachedRigidbody == null, "no body");
            // In the air: nothing below, the move goes all the way.
            CollisionFlags flags = controller.Move(new Vector3(0.5F, 0.0F, 0.0F));
            Check.Equal(CollisionFlags.None, flags, "nothing touched");
            Check.Equal(CollisionFlags.None, controller.collisionFlags, "the stored flags");
            Check.True(!controller.isGrounded, "in the air");
            Scene.Near(0.5F, person.transform.position.x, 1e-3F, "moved");
            Check.True(controller.velocity.x > 0.0F, "a velocity along the move: " + controller.velocity);

            GameObject cart = Scene.Make("Cart", new Vector3(0.0F, 100.0F, 0.0F), "Rigidbody");
            cart.rigidbody.useGravity = false;
            GameObject hub = new GameObject("Hub");
            hub.transform.parent = cart.transform;
            hub.transform.localPosition = Vector3.allZero;
            WheelCollider wheel = (WheelCollider)hub.AddComponent("WheelCollider");
            wheel.center = new Vector3(0.0F, 0.1F, 0.0F);
            wheel.radius = 0.5F;
            wheel.suspensionDistance = 0.3F;
            wheel.mass = 0.0F;
            JointSpring spring = new JointSpring();
            spring.spring = 100.0F;
            spring.damper = 10.0F;
            spring.targetPosition = 0.5F;
            wheel.suspensionSpring = spring;
            WheelFrictionCurve curve = new WheelFrictionCurve();
            curve.extremumSlip = 1.5F;
            curve.extremumValue = 300.0F;
            curve.asymptoteSlip = 3.0F;
            curve.asymptoteValue = 150.0F;
            curve.stiffness = 0.5F;
            wheel.forwardFriction = curve;
            curve.stiffness = 0.25F;
            wheel.sidewaysFriction = curve;
            Check.Equal(new Vector3(0.0F, 0.1F, 0.0F), wheel.center, "wheel centre");
            Check.Same(0.5F, wheel.radius, "wheel radius");
            Check.Same(0.3F, wheel.suspensionDistance, "suspension distance");
            Check.Same(1e-5F, wheel.mass, "a mass of 0 is kept at the minimum");
            Check.Same(100.0F, wheel.suspensionSpring.spring, "spring");
            Check.Same(10.0F, wheel.suspensionSpring.damper, "damper");
            Check.Same(0.5F, wheel.suspensionSpring.targetPosition, "target position");
            Check.Same(300.0F, wheel.forwardFriction.extremumValue, "forward extremum value");
            Check.Same(0.5F, wheel.forwardFriction.stiffness, "forward stiffness");
            Check.Same(0.25F, wheel.sidewaysFriction.stiffness, "sideways stiffness");
            Check.Same(3.0F, wheel.sidewaysFriction.asymptoteSlip, "sideways asymptote slip");
            wheel.motorTorque = 12.0F;
            wheel.brakeTorque = 3.0F;
            wheel.steerAngle = 90.0F;
            Scene.Near(12.0F, wheel.motorTorque, 1e-4F, "motor torque");
            Scene.Near(3.0F, wheel.brakeTorque, 1e-4F, "brake torque");
            Scene.Near(90.0F, wheel.steerAngle, 1e-3F, "steer angle in degrees");
            Check.True(!wheel.isGrounded, "in the air");
            // In the air the record is left as it was.
            WheelHit hit = new WheelHit();
            hit.force = 42.0F;
            hit.collider = wheel;
            Check.True(!wheel.GetGroundHit(out hit), "no ground hit in the air");
            Check.Same(42.0F, hit.force, "the record is untouched");
            Check.True(hit.collider == wheel, "the record's collider is untouched");
            // Without a shape the torques read 0.
            hub.active = false;
            Check.Same(0.0F, wheel.motorTorque, "no torque without a shape");
            Check.Same(0.0F, wheel.rpm, "no rpm without a shape");
            hub.active = true;
            Check.Same(0.0F, wheel.motorTorque, "a re-created wheel starts without torque");
        }

        public static void JointRowsRoundTrip()
        {
            GameObject door = Scene.Make("Door", new Vector3(0.0F, 200.0F, 0.0F), "Rigidbody", "HingeJoint");
            GameObject frame = Scene.Make("Frame", new Vector3(0.0F, 200.0F, 3.0F), "Rigidbody");
            HingeJoint hinge = door.hingeJoint;
            Check.True(hinge.connectedBody == null, "tied to the world");
            hinge.connectedBody = frame.rigidbody;
            Check.True(hinge.connectedBody == frame.rigidbody, "connected body");
            hinge.connectedBody = null;
            Check.True(hinge.connectedBody == null, "set back to the world");
            // A dead body is taken by its instance ID and ties the joint to
            // the world, without an exception.
            Rigidbody gone = Scene.Make("Gone", new Vector3(0.0F, 200.0F, -3.0F), "Rigidbody").rigidbody;
            hinge.connectedBody = frame.rigidbody;
            TorvuEngine.Object.DestroyImmediate(gone);
            hinge.connectedBody = gone;
            Check.True(hinge.connectedBody == null, "a destroyed body ties the joint to the world");
            hinge.axis = new Vector3(0.0F, 1.0F, 0.0F);
            hinge.anchor = new Vector3(0.5F, 0.0F, 0.0F);
            Check.Equal(new Vector3(0.0F, 1.0F, 0.0F), hinge.axis, "axis");
            Check.Equal(new Vector3(0.5F, 0.0F, 0.0F), hinge.anchor, "anchor");
            Check.True(float.IsPositiveInfinity(hinge.breakForce), "unbreakable by default");
            hinge.breakForce = 100.0F;
            hinge.breakTorque = 50.0F;
            Check.Same(100.0F, hinge.breakForce, "break force");
            Check.Same(50.0F, hinge.breakTorque, "break torque");
            hinge.breakForce = float.PositiveInfinity;
            Check.True(float.IsPositiveInfinity(hinge.breakForce), "infinity reads back as infinity");

            JointMotor motor = new JointMotor();
            motor.targetVelocity = 180.0F;
            motor.force = 20.0F;
            motor.freeSpin = true;
            hinge.motor = motor;
            Check.Same(180.0F, hinge.motor.targetVelocity, "motor velocity");
            Check.Same(20.0F, hinge.motor.force, "motor force");
            Check.True(hinge.motor.freeSpin, "free spin");
            motor.freeSpin = false;
            hinge.motor = motor;
            Check.True(!hinge.motor.freeSpin, "free spin off");
            JointLimits limits = new JointLimits();
            limits.min = 30.0F;
            limits.minBounce = 0.1F;
            limits.minHardness = 0.2F;
            limits.max = -30.0F;
            limits.maxBounce = 0.3F;
            limits.maxHardness = 0.4F;
            hinge.limits = limits;
            JointLimits back = hinge.limits;
            // All six as given, the two unsaved hardnesses and the order too.
            Check.Same(30.0F, back.min, "min");
            Check.Same(0.1F, back.minBounce, "min bounce");
            Check.Same(0.2F, back.minHardness, "min hardness");
            Check.Same(-30.0F, back.max, "max");
            Check.Same(0.3F, back.maxBounce, "max bounce");
            Check.Same(0.4F, back.maxHardness, "max hardness");
            JointSpring spring = new JointSpring();
            spring.spring = 5.0F;
            spring.damper = 0.5F;
            spring.targetPosition = 90.0F;
            hinge.spring = spring;
            Check.Same(90.0F, hinge.spring.targetPosition, "spring target");
            hinge.useMotor = true;
            hinge.useLimits = true;
            hinge.useSpring = true;
            Check.True(hinge.useMotor && hinge.useLimits && hinge.useSpring, "use flags on");
            hinge.useSpring = false;
            Check.True(hinge.useMotor && hinge.useLimits && !hinge.useSpring, "only the spring off");
            Scene.Near(0.0F, hinge.angle, 1.0F, "angle at creation");

            SpringJoint springJoint = (SpringJoint)Scene.Make("Bob", new Vector3(10.0F, 200.0F, 0.0F), "Rigidbody",
                                                                  "SpringJoint").GetComponent(typeof(SpringJoint));
            Check.Same(2.0F, springJoint.spring, "reset spring");
            Check.Same(0.5F, springJoint.maxDistance, "reset maximum");
            springJoint.spring = 7.0F;
            springJoint.damper = 0.7F;
            springJoint.minDistance = 1.0F;
            springJoint.maxDistance = 0.5F;
            Check.Same(7.0F, springJoint.spring, "spring");
            Check.Same(0.7F, springJoint.damper, "damper");
            Check.Same(1.0F, springJoint.minDistance, "minimum kept as given");
            Check.Same(0.5F, springJoint.maxDistance, "maximum kept as given");

            CharacterJoint limb = (CharacterJoint)Scene.Make("Limb", new Vector3(20.0F, 200.0F, 0.0F), "Rigidbody",
                                                             "CharacterJoint").GetComponent(typeof(CharacterJoint));
            Check.Same(-20.0F, limb.lowTwistLimit.limit, "reset low twist");
            Check.Same(70.0F, limb.highTwistLimit.limit, "reset high twist");
            Check.Same(40.0F, limb.swing1Limit.limit, "reset swing 1");
            Check.Same(50.0F, limb.rotationDrive.positionSpring, "reset drive spring");
            SoftJointLimit soft = new SoftJointLimit();
            soft.limit = 25.0F;
            soft.bouncyness = 0.5F;
            soft.spring = 3.0F;
            soft.damper = 0.25F;
            limb.swing2Limit = soft;
            Check.Same(25.0F, limb.swing2Limit.limit, "swing 2 limit");
            Check.Same(0.25F, limb.swing2Limit.damper, "swing 2 damper");
            limb.swingAxis = new Vector3(0.0F, 0.0F, 1.0F);
            Check.Equal(new Vector3(0.0F, 0.0F, 1.0F), limb.swingAxis, "swing axis");
            limb.targetAngularVelocity = new Vector3(1.0F, 2.0F, 3.0F);
            Check.Equal(new Vector3(1.0F, 2.0F, 3.0F), limb.targetAngularVelocity, "target angular velocity");
            limb.targetRotation = new Quaternion(0.0F, 0.0F, 0.0F, 0.0F);
            Check.Equal(Quaternion.noRotation, limb.targetRotation, "a zero rotation is stored as the identity");
            JointDrive drive = new JointDrive();
            drive.mode = JointDriveMode.Position;
            drive.positionSpring = 10.0F;
            drive.positionDamper = 1.0F;
            drive.maximumForce = 100.0F;
            limb.rotationDrive = drive;
            Check.Equal(JointDriveMode.Position, limb.rotationDrive.mode, "drive mode");
            Check.Same(100.0F, limb.rotationDrive.maximumForce, "drive force");

            ConfigurableJoint d6 = (ConfigurableJoint)Scene.Make("D6", new Vector3(30.0F, 200.0F, 0.0F), "Rigidbody",
                                                                 "ConfigurableJoint").GetComponent(typeof(ConfigurableJoint));
            Check.Equal(ConfigurableJointMotion.Free, d6.xMotion, "free after reset");
            d6.xMotion = ConfigurableJointMotion.Locked;
            d6.angularZMotion = ConfigurableJointMotion.Limited;
            Check.Equal(ConfigurableJointMotion.Locked, d6.xMotion, "x motion");
            Check.Equal(ConfigurableJointMotion.Limited, d6.angularZMotion, "angular z motion");
            Check.Equal(ConfigurableJointMotion.Free, d6.yMotion, "y motion untouched");
            d6.linearLimit = soft;
            Check.Same(25.0F, d6.linearLimit.limit, "linear limit");
            d6.slerpDrive = drive;
            d6.angularYZDrive = drive;
            Check.Equal(JointDriveMode.Position, d6.slerpDrive.mode, "slerp drive");
            Check.Same(10.0F, d6.angularYZDrive.positionSpring, "angular YZ drive");
            Check.Same(0.0F, d6.xDrive.positionSpring, "x drive untouched");
            d6.rotationDriveMode = RotationDriveMode.Slerp;
            Check.Equal(RotationDriveMode.Slerp, d6.rotationDriveMode, "rotation drive mode");
            d6.projectionMode = JointProjectionMode.PositionOnly;
            d6.projectionDistance = 0.25F;
            d6.projectionAngle = 10.0F;
            Check.Equal(JointProjectionMode.PositionOnly, d6.projectionMode, "projection mode");
            Check.Same(0.25F, d6.projectionDistance, "projection distance");
            Check.Same(10.0F, d6.projectionAngle, "projection angle");
            d6.targetPosition = new Vector3(1.0F, 0.0F, 0.0F);
            d6.targetVelocity = new Vector3(0.0F, 1.0F, 0.0F);
            d6.targetRotation = new Quaternion(0.0F, 0.0F, 0.0F, 2.0F);
            Check.Equal(new Vector3(1.0F, 0.0F, 0.0F), d6.targetPosition, "target position");
            Check.Equal(new Vector3(0.0F, 1.0F, 0.0F), d6.targetVelocity, "target velocity");
            Check.Same(2.0F, d6.targetRotation.w, "target rotation unchanged, not of unit length");
            d6.configuredInWorldSpace = true;
            Check.True(d6.configuredInWorldSpace, "configured in world space");
        }

        // Every row of the joint and collider classes raises the null
        // reference exception for a destroyed component; the counts are the
        // classes' rows.
        public static void DestroyedComponentsRaise()
        {
            GameObject go = Scene.Make("Doomed", new Vector3(0.0F, 300.0F, 0.0F), "Rigidbody");
            string[] kinds = { "HingeJoint", "SpringJoint", "CharacterJoint", "ConfigurableJoint" };
            int[] rows = { 14, 8, 16, 52 };
            Type[] types = { typeof(HingeJoint), typeof(SpringJoint), typeof(CharacterJoint), typeof(ConfigurableJoint) };
            for (int i = 0; i < kinds.Length; i++)
            {
                Component joint = go.AddComponent(kinds[i]);
                Check.True(joint != null, "adding " + kinds[i]);
                TorvuEngine.Object.DestroyImmediate(joint);
                Check.Equal(rows[i], World.CheckEveryRowRaises(joint, types[i]), kinds[i] + " rows");
                if (i == 0)
                    Check.Equal(10, World.CheckEveryRowRaises(joint, typeof(Joint)), "Joint rows");
            }

            string[] colliders = { "RaycastCollider", "MeshCollider", "CharacterController" };
            int[] colliderRows = { 4, 6, 17 };
            Type[] colliderTypes = { typeof(RaycastCollider), typeof(MeshCollider), typeof(CharacterController) };
            for (int i = 0; i < colliders.Length; i++)
            {
                Component collider = Scene.Make("Doomed" + colliders[i], Vector3.allZero).AddComponent(colliders[i]);
                Check.True(collider != null, "adding " + colliders[i]);
                TorvuEngine.Object.DestroyImmediate(collider);
                Check.Equal(colliderRows[i], World.CheckEveryRowRaises(collider, colliderTypes[i]), colliders[i] + " rows");
            }
            GameObject hub = new GameObject("DoomedHub");
            hub.transform.parent = go.transform;
            Component wheel = hub.AddComponent("WheelCollider");
            TorvuEngine.Object.DestroyImmediate(wheel);
            Check.Equal(23, World.CheckEveryRowRaises(wheel, typeof(WheelCollider)), "WheelCollider rows");
        }
    }
}
