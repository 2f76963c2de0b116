using System;
using System.Collections.Generic;
using System.Runtime.CompilerServices;
using TorvuEngine;

namespace TorvuTests
{
    // Engine operations the transform tests need and scripts do not have.
    public static class TransformNative
    {
        // A new game object with a transform, named; the transform's wrapper.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern Transform Create(string name);

        // Destroys the transform's game object (and with it the subtree).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern void Destroy(Transform transform);

        // The name of the transform's game object.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public static extern string NameOf(Transform transform);
    }

    // The properties as script code reaches them, for the native tests to call
    // (a property's internal call is not invoked directly from native code).
    public static class TransformProperties
    {
        public static Vector3 GetPosition(Transform t) { return t.position; }
        public static void SetPosition(Transform t, Vector3 value) { t.position = value; }
        public static Vector3 GetLocalPosition(Transform t) { return t.localPosition; }
        public static void SetLocalPosition(Transform t, Vector3 value) { t.localPosition = value; }
        public static Quaternion GetRotation(Transform t) { return t.rotation; }
        public static void SetRotation(Transform t, Quaternion value) { t.rotation = value; }
        public static Quaternion GetLocalRotation(Transform t) { return t.localRotation; }
        public static void SetLocalRotation(Transform t, Quaternion value) { t.localRotation = value; }
        public static Vector3 GetLocalScale(Transform t) { return t.localScale; }
        public static void SetLocalScale(Transform t, Vector3 value) { t.localScale = value; }
        public static Vector3 GetLossyScale(Transform t) { return t.lossyScale; }
        public static Matrix4x4 GetLocalToWorldMatrix(Transform t) { return t.localToWorldMatrix; }
        public static Matrix4x4 GetWorldToLocalMatrix(Transform t) { return t.worldToLocalMatrix; }
    }

    public class TransformCheckFailed : Exception
    {
        public TransformCheckFailed(string message)
            : base(message)
        {
        }
    }

    public static class Check
    {
        public const float Tolerance = 1e-4F;

        public static Vector3 V(float x, float y, float z)
        {
            Vector3 v;
            v.x = x;
            v.y = y;
            v.z = z;
            return v;
        }

        public static Quaternion Q(float x, float y, float z, float w)
        {
            Quaternion q;
            q.x = x;
            q.y = y;
            q.z = z;
            q.w = w;
            return q;
        }

        public static string Show(Vector3 v)
        {
            return "(" + v.x.ToString("R") + ", " + v.y.ToString("R") + ", " + v.z.ToString("R") + ")";
        }

        public static string Show(Quaternion q)
        {
            return "(" + q.x.ToString("R") + ", " + q.y.ToString("R") + ", " + q.z.ToString("R") + ", " + q.w.ToString("R") + ")";
        }

        public static void That(bool condition, string what)
        {
            if (!condition)
                throw new TransformCheckFailed(what);
        }

        public static void Near(Vector3 expected, Vector3 actual, string what)
        {
            if (!(Math.Abs(expected.x - actual.x) <= Tolerance && Math.Abs(expected.y - actual.y) <= Tolerance &&
                  Math.Abs(expected.z - actual.z) <= Tolerance))
                throw new TransformCheckFailed(what + ": expected " + Show(expected) + " but was " + Show(actual));
        }

        // Angles in degrees, equal up to whole turns.
        public static void NearAngles(Vector3 expected, Vector3 actual, string what)
        {
            if (!(AngleNear(expected.x, actual.x) && AngleNear(expected.y, actual.y) && AngleNear(expected.z, actual.z)))
                throw new TransformCheckFailed(what + ": expected " + Show(expected) + " but was " + Show(actual));
        }

        static bool AngleNear(float expected, float actual)
        {
            double difference = Math.IEEERemainder(expected - actual, 360.0);
            return Math.Abs(difference) <= 1e-3;
        }

        // Rotations q and -q are the same turn.
        public static void SameRotation(Quaternion expected, Quaternion actual, string what)
        {
            float dot = expected.x * actual.x + expected.y * actual.y + expected.z * actual.z + expected.w * actual.w;
            if (!(Math.Abs(Math.Abs(dot) - 1.0F) <= Tolerance))
                throw new TransformCheckFailed(what + ": expected " + Show(expected) + " but was " + Show(actual));
        }

        public static void Same(object expected, object actual, string what)
        {
            if (!ReferenceEquals(expected, actual))
                throw new TransformCheckFailed(what + ": expected <" + expected + "> but was <" + actual + ">");
        }

        public static void AreEqual(object expected, object actual, string what)
        {
            if (!object.Equals(expected, actual))
                throw new TransformCheckFailed(what + ": expected <" + expected + "> but was <" + actual + ">");
        }

        // Checks that the attempt raised the exception class with the message
        // (any message when it is null).
        public static void Raised(Exception raised, string className, string message, string what)
        {
            if (raised == null)
                throw new TransformCheckFailed(what + ": expected " + className + " but nothing was raised");
            string name = raised.GetType().FullName;
            if (name != className)
                throw new TransformCheckFailed(what + ": expected " + className + " but got " + name + ": " + raised.Message);
            if (message != null && raised.Message != message)
                throw new TransformCheckFailed(what + ": expected message <" + message + "> but was <" + raised.Message + ">");
        }
    }

    // Each test is run by Tests/Export/TransformBindingsTests.cpp; the objects
    // they make are destroyed after each test.
    public static class TransformTests
    {
        static readonly Vector3 Zero = Check.V(0, 0, 0);

        // A world pose that tells position, rotation and scale apart.
        static void Pose(Transform t, Vector3 position, Quaternion rotation)
        {
            t.position = position;
            t.rotation = rotation;
        }

        enum Member
        {
            GetPosition,
            SetPosition,
            SetParent,
            GetChild,
            LookAt,
            Find,
            DetachChildren,
            GetChildCount,
            IsChildOf,
        }

        // Uses one member and hands back what it raised, or null.
        static Exception Attempt(Transform t, Member member, int index, Transform other)
        {
            try
            {
                switch (member)
                {
                    case Member.GetPosition: Check.Near(Zero, t.position, "unreachable"); break;
                    case Member.SetPosition: t.position = Zero; break;
                    case Member.SetParent: t.parent = other; break;
                    case Member.GetChild: t.GetChild(index); break;
                    case Member.LookAt: t.LookAt(Zero, Zero); break;
                    case Member.Find: t.Find("x"); break;
                    case Member.DetachChildren: t.DetachChildren(); break;
                    case Member.GetChildCount: Check.AreEqual(0, t.childCount, "unreachable"); break;
                    case Member.IsChildOf: t.IsChildOf(other); break;
                }
            }
            catch (Exception e)
            {
                return e;
            }
            return null;
        }

        static Quaternion QuarterTurnAboutY()
        {
            float s = (float)Math.Sqrt(0.5);
            return Check.Q(0, s, 0, s);
        }

        public static void PositionsComposeWithTheParent()
        {
            Transform parent = TransformNative.Create("Parent");
            Transform child = TransformNative.Create("Child");
            child.parent = parent;
            parent.position = Check.V(1, 2, 3);
            Check.Near(Check.V(1, 2, 3), parent.localPosition, "a root's local position is its world position");
            child.localPosition = Check.V(4, 5, 6);
            Check.Near(Check.V(4, 5, 6), child.localPosition, "the stored local position");
            Check.Near(Check.V(5, 7, 9), child.position, "world = parent + local");
            child.position = Check.V(0, 0, 0);
            Check.Near(Check.V(-1, -2, -3), child.localPosition, "setting the world position solves for the local one");
        }

        public static void RotationSettersNormalise()
        {
            Transform t = TransformNative.Create("Turned");
            t.rotation = Check.Q(0, 0, 0, 2);
            Check.SameRotation(Check.Q(0, 0, 0, 1), t.rotation, "world rotation normalised");
            Quaternion r = t.rotation;
            Check.That(Math.Abs(r.w - 1.0F) <= Check.Tolerance, "and stored with unit length, w = " + r.w);
            t.localRotation = Check.Q(0, 3, 0, 3);
            Quaternion local = t.localRotation;
            Check.That(Math.Abs(local.y - (float)Math.Sqrt(0.5)) <= Check.Tolerance && Math.Abs(local.w - (float)Math.Sqrt(0.5)) <= Check.Tolerance,
                       "local rotation normalised: " + Check.Show(local));
        }

        public static void WorldRotationComposesWithTheParent()
        {
            Transform parent = TransformNative.Create("Parent");
            Transform child = TransformNative.Create("Child");
            child.parent = parent;
            parent.rotation = QuarterTurnAboutY();
            child.localRotation = QuarterTurnAboutY();
            Check.SameRotation(Check.Q(0, 1, 0, 0), child.rotation, "two quarter turns make a half turn");
            child.rotation = Check.Q(0, 0, 0, 1);
            float s = (float)Math.Sqrt(0.5);
            Check.SameRotation(Check.Q(0, -s, 0, s), child.localRotation, "a world rotation is stored relative to the parent");
        }

        public static void ScalesComposeIntoTheLossyScale()
        {
            Transform parent = TransformNative.Create("Parent");
            Transform child = TransformNative.Create("Child");
            child.parent = parent;
            parent.localScale = Check.V(2, 3, 4);
            child.localScale = Check.V(5, 6, 7);
            Check.Near(Check.V(5, 6, 7), child.localScale, "the stored local scale");
            Check.Near(Check.V(10, 18, 28), child.lossyScale, "world scale = product of the chain");
        }

        public static void ParentLinkAndRoot()
        {
            Transform root = TransformNative.Create("Root");
            Transform middle = TransformNative.Create("Middle");
            Transform leaf = TransformNative.Create("Leaf");
            Check.That(root.parent == null, "a root has no parent");
            Check.Same(root, root.root, "a root is its own root");
            middle.parent = root;
            leaf.parent = middle;
            Check.Same(middle, leaf.parent, "the parent comes back as the same wrapper");
            Check.Same(root, leaf.root, "the topmost ancestor");
            Check.AreEqual(1, root.childCount, "the root's children");
        }

        public static void ReparentingKeepsTheWorldPose()
        {
            Transform first = TransformNative.Create("First");
            Transform second = TransformNative.Create("Second");
            Transform child = TransformNative.Create("Child");
            Pose(first, Check.V(1, 0, 0), QuarterTurnAboutY());
            Pose(second, Check.V(0, 5, 0), Check.Q(0.5F, 0.5F, 0.5F, 0.5F));
            Pose(child, Check.V(3, 4, 5), Check.Q(0, 0, 0.6F, 0.8F));

            child.parent = first;
            Check.Near(Check.V(3, 4, 5), child.position, "position kept under the first parent");
            Check.SameRotation(Check.Q(0, 0, 0.6F, 0.8F), child.rotation, "rotation kept under the first parent");
            Check.Near(first.InverseTransformPoint(Check.V(3, 4, 5)), child.localPosition, "local values follow the new parent");

            child.parent = second;
            Check.Near(Check.V(3, 4, 5), child.position, "position kept under the second parent");
            Check.SameRotation(Check.Q(0, 0, 0.6F, 0.8F), child.rotation, "rotation kept under the second parent");
            Check.AreEqual(0, first.childCount, "the old parent lost the child");

            child.parent = null;
            Check.That(child.parent == null, "null makes a root");
            Check.Near(Check.V(3, 4, 5), child.position, "position kept as a root");
            Check.Near(Check.V(3, 4, 5), child.localPosition, "a root's local position is its world position");
            Check.SameRotation(Check.Q(0, 0, 0.6F, 0.8F), child.rotation, "rotation kept as a root");
            Check.AreEqual(0, second.childCount, "the second parent lost the child");
        }

        public static void ADeadParentMakesARoot()
        {
            Transform parent = TransformNative.Create("Parent");
            Transform gone = TransformNative.Create("Gone");
            Transform child = TransformNative.Create("Child");
            child.parent = parent;
            TransformNative.Destroy(gone);
            child.parent = gone;
            Check.That(child.parent == null, "a destroyed parent counts as none");
            Check.AreEqual(0, parent.childCount, "the child left its old parent");
        }

        public static void ChildrenInOrder()
        {
            Transform parent = TransformNative.Create("Parent");
            string[] names = { "A", "B", "C" };
            Transform[] children = new Transform[names.Length];
            for (int i = 0; i < names.Length; i++)
            {
                children[i] = TransformNative.Create(names[i]);
                children[i].parent = parent;
            }
            Check.AreEqual(3, parent.childCount, "childCount");
            Check.AreEqual(3, parent.GetChildCount(), "GetChildCount()");
            for (int i = 0; i < names.Length; i++)
                Check.Same(children[i], parent.GetChild(i), "child " + i + " in the order the children were added");
        }

        public static void GetChildOutOfRangeRaises()
        {
            Transform empty = TransformNative.Create("Empty");
            Check.Raised(Attempt(empty, Member.GetChild, 0, null), "TorvuEngine.TorvuException", "Transform child out of bounds",
                         "GetChild(0) without children");
            Transform parent = TransformNative.Create("Parent");
            Transform child = TransformNative.Create("Child");
            child.parent = parent;
            int[] bad = { -1, 1, 2, int.MinValue, int.MaxValue };
            foreach (int index in bad)
                Check.Raised(Attempt(parent, Member.GetChild, index, null), "TorvuEngine.TorvuException", "Transform child out of bounds",
                             "GetChild(" + index + ")");
            Check.Same(child, parent.GetChild(0), "index 0 is in range");
        }

        public static void DetachChildrenLeavesRootsWithTheirWorldPoses()
        {
            Transform parent = TransformNative.Create("Parent");
            Pose(parent, Check.V(1, 2, 3), QuarterTurnAboutY());
            parent.localScale = Check.V(2, 2, 2);
            Transform[] children = new Transform[3];
            Vector3[] positions = new Vector3[3];
            Quaternion[] rotations = new Quaternion[3];
            for (int i = 0; i < children.Length; i++)
            {
                children[i] = TransformNative.Create("Child" + i);
                children[i].parent = parent;
                children[i].localPosition = Check.V(i, i + 1, -i);
                children[i].localRotation = Check.Q(0, 0, 0.6F, 0.8F);
                positions[i] = children[i].position;
                rotations[i] = children[i].rotation;
            }
            parent.DetachChildren();
            Check.AreEqual(0, parent.childCount, "no children left");
            for (int i = 0; i < children.Length; i++)
            {
                Check.That(children[i].parent == null, "child " + i + " is a root");
                Check.Same(children[i], children[i].root, "child " + i + " is its own root");
                Check.Near(positions[i], children[i].position, "child " + i + " world position kept");
                Check.SameRotation(rotations[i], children[i].rotation, "child " + i + " world rotation kept");
            }
            parent.DetachChildren();
            Check.AreEqual(0, parent.childCount, "detaching nothing is harmless");
        }

        public static void FindFollowsAPathOfChildNames()
        {
            Transform root = TransformNative.Create("Root");
            Transform arm = TransformNative.Create("Arm");
            Transform hand = TransformNative.Create("Hand");
            Transform leg = TransformNative.Create("Leg");
            arm.parent = root;
            hand.parent = arm;
            leg.parent = root;
            Check.Same(arm, root.Find("Arm"), "a child by name");
            Check.Same(hand, root.Find("Arm/Hand"), "a grandchild by path");
            Check.Same(leg, root.Find("Leg"), "the second child");
            Check.Same(hand, arm.Find("Hand"), "relative to a child");
            Check.That(root.Find("Hand") == null, "a grandchild is not a child");
            Check.That(root.Find("Arm/Missing") == null, "a path that leads nowhere");
            Check.That(root.Find("Missing/Hand") == null, "a missing first step");
            Check.That(root.Find("Arm/Hand/Finger") == null, "a step past a leaf");
        }

        public static void IsChildOfWalksTheAncestors()
        {
            Transform root = TransformNative.Create("Root");
            Transform middle = TransformNative.Create("Middle");
            Transform leaf = TransformNative.Create("Leaf");
            Transform other = TransformNative.Create("Other");
            middle.parent = root;
            leaf.parent = middle;
            Check.That(leaf.IsChildOf(leaf), "a transform counts as its own child");
            Check.That(leaf.IsChildOf(middle), "of its parent");
            Check.That(leaf.IsChildOf(root), "of every ancestor");
            Check.That(!root.IsChildOf(leaf), "not of a descendant");
            Check.That(!leaf.IsChildOf(other), "not of an unrelated transform");
            Check.Raised(Attempt(leaf, Member.IsChildOf, 0, null), "System.NullReferenceException", "", "a null argument");
            TransformNative.Destroy(other);
            Check.Raised(Attempt(leaf, Member.IsChildOf, 0, other), "System.NullReferenceException", "", "a dead argument");
        }

        public static void EnumerationVisitsChildrenInOrder()
        {
            Transform parent = TransformNative.Create("Parent");
            for (int i = 0; i < 4; i++)
                TransformNative.Create("Child" + i).parent = parent;
            List<string> visited = new List<string>();
            foreach (Transform child in parent)
                visited.Add(TransformNative.NameOf(child));
            Check.AreEqual("Child0,Child1,Child2,Child3", string.Join(",", visited.ToArray()), "children in child order");

            visited.Clear();
            foreach (Transform child in TransformNative.Create("Lonely"))
                visited.Add(TransformNative.NameOf(child));
            Check.AreEqual(0, visited.Count, "no children, no steps");
        }

        public static void ChildrenAddedDuringTheWalkAreVisited()
        {
            Transform parent = TransformNative.Create("Parent");
            TransformNative.Create("First").parent = parent;
            List<string> visited = new List<string>();
            foreach (Transform child in parent)
            {
                visited.Add(TransformNative.NameOf(child));
                if (visited.Count < 3)
                    TransformNative.Create("Added" + visited.Count).parent = parent;
            }
            Check.AreEqual("First,Added1,Added2", string.Join(",", visited.ToArray()), "the count is read on every step");
        }

        public static void EnumeratorResets()
        {
            Transform parent = TransformNative.Create("Parent");
            TransformNative.Create("Only").parent = parent;
            System.Collections.IEnumerator cursor = parent.GetEnumerator();
            Check.That(cursor.MoveNext(), "first step");
            Check.That(!cursor.MoveNext(), "past the end");
            cursor.Reset();
            Check.That(cursor.MoveNext(), "after Reset the walk starts over");
            Check.AreEqual("Only", TransformNative.NameOf((Transform)cursor.Current), "Current after Reset");
        }

        public static void PointsAndDirectionsConvertBothWays()
        {
            Transform parent = TransformNative.Create("Parent");
            Transform t = TransformNative.Create("Converter");
            t.parent = parent;
            Pose(parent, Check.V(0, 0, 10), Check.Q(0, 0, 0, 1));
            Pose(t, Check.V(1, 2, 3), QuarterTurnAboutY());
            t.localScale = Check.V(2, 2, 2);

            // A quarter turn about y takes +z to +x.
            Check.Near(Check.V(2, 0, 0), t.TransformDirection(Check.V(0, 0, 2)), "directions turn but do not scale");
            Check.Near(Check.V(0, 0, 1), t.InverseTransformDirection(Check.V(1, 0, 0)), "and back");
            Check.Near(Check.V(3, 2, 3), t.TransformPoint(Check.V(0, 0, 1)), "points turn, scale and move");
            Check.Near(Check.V(0, 0, 1), t.InverseTransformPoint(Check.V(3, 2, 3)), "and back");
            Vector3[] samples = { Check.V(0.5F, -7, 3), Check.V(100, 0, -1), Zero };
            foreach (Vector3 p in samples)
            {
                Check.Near(p, t.InverseTransformPoint(t.TransformPoint(p)), "point round trip of " + Check.Show(p));
                Check.Near(p, t.InverseTransformDirection(t.TransformDirection(p)), "direction round trip of " + Check.Show(p));
            }
        }

        public static void LookAtPointsForwardAtTheTarget()
        {
            Transform t = TransformNative.Create("Looker");
            t.position = Check.V(1, 1, 1);
            t.LookAt(Check.V(11, 1, 1), Check.V(0, 1, 0));
            Check.Near(Check.V(1, 0, 0), t.TransformDirection(Check.V(0, 0, 1)), "+z points at the target");
            Check.Near(Check.V(0, 1, 0), t.TransformDirection(Check.V(0, 1, 0)), "up stays up");
            Check.Near(Check.V(1, 1, 1), t.position, "the position does not move");

            t.LookAt(Check.V(1, 1, -5), Check.V(0, 1, 0));
            Check.Near(Check.V(0, 0, -1), t.TransformDirection(Check.V(0, 0, 1)), "turned round to -z");
        }

        public static void LookAtItsOwnPositionChangesNothing()
        {
            Transform t = TransformNative.Create("Looker");
            Pose(t, Check.V(2, 3, 4), Check.Q(0, 0, 0.6F, 0.8F));
            t.LookAt(Check.V(2, 3, 4), Check.V(0, 1, 0));
            Check.SameRotation(Check.Q(0, 0, 0.6F, 0.8F), t.rotation, "no direction, no turn");
        }

        public static void LookAtStraightAlongUpTakesTheShortestArc()
        {
            Transform t = TransformNative.Create("Looker");
            t.position = Check.V(0, 1, 0);
            t.LookAt(Check.V(0, 9, 0), Check.V(0, 1, 0));
            Check.Near(Check.V(0, 1, 0), t.TransformDirection(Check.V(0, 0, 1)), "+z straight up");
            // The shortest arc from +z to +y is a quarter turn about -x, which leaves +x alone.
            Check.Near(Check.V(1, 0, 0), t.TransformDirection(Check.V(1, 0, 0)), "x untouched by the shortest arc");
            t.LookAt(Check.V(0, -3, 0), Check.V(0, 1, 0));
            Check.Near(Check.V(0, -1, 0), t.TransformDirection(Check.V(0, 0, 1)), "+z straight down");
        }

        public static void RotateAroundTurnsAboutAWorldAxis()
        {
            Transform t = TransformNative.Create("Turner");
            Pose(t, Check.V(5, 6, 7), QuarterTurnAboutY());
            t.RotateAround(Check.V(1, 0, 0), (float)(Math.PI / 2));
            Check.Near(Check.V(5, 6, 7), t.position, "turning does not move");
            // +z already lies along world x, so only up swings, to world +z.
            Check.Near(Check.V(1, 0, 0), t.TransformDirection(Check.V(0, 0, 1)), "+z stays on the axis");
            Check.Near(Check.V(0, 0, 1), t.TransformDirection(Check.V(0, 1, 0)), "up turned about world x");

            Quaternion before = t.rotation;
            t.RotateAround(Zero, 1.0F);
            Check.SameRotation(before, t.rotation, "a zero axis turns nothing");
        }

        public static void RotateAroundLocalTurnsAboutAnAxisOfTheParentSpace()
        {
            Transform parent = TransformNative.Create("Parent");
            Transform t = TransformNative.Create("Turner");
            t.parent = parent;
            parent.rotation = QuarterTurnAboutY();
            t.RotateAroundLocal(Check.V(1, 0, 0), (float)(Math.PI / 2));
            // Local x is world -z here: the turn happens before the parent's.
            Check.Near(Check.V(0, -1, 0), t.TransformDirection(Check.V(0, 0, 1)), "+z turned down");
            Check.Near(Check.V(1, 0, 0), t.TransformDirection(Check.V(0, 1, 0)), "up turned onto world x");

            Quaternion before = t.localRotation;
            t.RotateAroundLocal(Zero, 1.0F);
            t.RotateAroundLocal(Check.V(0.001F, 0, 0), 1.0F);
            Check.SameRotation(before, t.localRotation, "a (near) zero axis turns nothing");
        }

        public static void DeadTransformRaisesNullReference()
        {
            Transform t = TransformNative.Create("Doomed");
            TransformNative.Destroy(t);
            Member[] members = { Member.GetPosition, Member.SetPosition, Member.SetParent, Member.GetChild, Member.LookAt,
                                 Member.Find, Member.DetachChildren, Member.GetChildCount };
            foreach (Member member in members)
                Check.Raised(Attempt(t, member, 0, null), "System.NullReferenceException", "", member.ToString());
            Check.Raised(Attempt(null, Member.GetChildCount, 0, null), "System.NullReferenceException", null, "a null reference");
        }

        public static void EulerDegreesRoundTrip()
        {
            // Away from x = +-90 degrees, where only y - z or y + z is defined.
            Vector3[] angles = { Check.V(10, 20, 30), Check.V(-45, 170, -120), Check.V(80, -90, 5), Zero };
            Transform parent = TransformNative.Create("Parent");
            Transform t = TransformNative.Create("Turned");
            t.parent = parent;
            parent.rotation = Check.Q(0, 0, 0.6F, 0.8F);
            foreach (Vector3 e in angles)
            {
                t.rotationDegrees = e;
                Check.NearAngles(e, t.rotationDegrees, "world degrees of " + Check.Show(e));
                t.localRotationDegrees = e;
                Check.NearAngles(e, t.localRotationDegrees, "local degrees of " + Check.Show(e));
                Check.SameRotation(Quaternion.FromAnglesDegrees(e), t.localRotation, "local rotation from " + Check.Show(e));
            }
            t.rotationDegrees = Check.V(0, 90, 0);
            Check.SameRotation(QuarterTurnAboutY(), t.rotation, "y is a turn about world up");
            Check.NearAngles(Check.V(0, 90, 0), t.rotationDegrees, "the world angles");
            Check.NearAngles(Quaternion.Product(Quaternion.Inverse(parent.rotation), t.rotation).anglesDegrees, t.localRotationDegrees,
                       "the local angles are relative to the parent");
        }

        public static void FacingPointsForwardAlongTheDirection()
        {
            Transform t = TransformNative.Create("Facer");
            t.facing = Check.V(3, 0, 0);
            Check.Near(Check.V(1, 0, 0), t.TransformDirection(Check.V(0, 0, 1)), "+z along the direction");
            Check.Near(Check.V(0, 1, 0), t.TransformDirection(Check.V(0, 1, 0)), "up is world up");
            t.facing = Check.V(0, 0, -0.5F);
            Check.Near(Check.V(0, 0, -1), t.TransformDirection(Check.V(0, 0, 1)), "turned round");
        }

        public static void MoveInOwnOrWorldSpace()
        {
            Transform t = TransformNative.Create("Mover");
            Pose(t, Check.V(1, 2, 3), QuarterTurnAboutY());
            t.localScale = Check.V(5, 5, 5);
            t.Move(Check.V(0, 0, 1));
            Check.Near(Check.V(2, 2, 3), t.position, "one-argument Move goes along the own +z, which is world +x; scale plays no part");
            t.Move(Check.V(0, 0, 1), 1);
            Check.Near(Check.V(3, 2, 3), t.position, "space 1 is the own space");
            t.Move(Check.V(0, 0, 1), 0);
            Check.Near(Check.V(3, 2, 4), t.position, "space 0 is world space");
            t.Move(Check.V(0, 1, 0), 7);
            Check.Near(Check.V(3, 3, 4), t.position, "any space but 0 is the own space");
        }

        public static void TurnInBothSpacesAgreesWithoutARotation()
        {
            Vector3[] turns = { Check.V(30, 0, 0), Check.V(0, -75, 0), Check.V(10, 20, 30), Check.V(-60, 135, 45) };
            foreach (Vector3 e in turns)
            {
                Transform local = TransformNative.Create("Local");
                Transform world = TransformNative.Create("World");
                local.Turn(e, 1);
                world.Turn(e, 0);
                Check.SameRotation(Quaternion.FromAnglesDegrees(e), local.rotation, "own-space turn of " + Check.Show(e));
                Check.SameRotation(local.rotation, world.rotation, "world-space turn of " + Check.Show(e));
            }
        }

        public static void TurnInOwnSpaceAndInWorldSpaceDiffer()
        {
            Transform own = TransformNative.Create("Own");
            own.rotation = QuarterTurnAboutY();
            own.Turn(Check.V(90, 0, 0));
            // Pitching about the own x axis (world -z) tips +z (world +x) down.
            Check.Near(Check.V(0, -1, 0), own.TransformDirection(Check.V(0, 0, 1)), "one-argument Turn is in own space");

            Transform world = TransformNative.Create("World");
            world.rotation = QuarterTurnAboutY();
            world.Turn(Check.V(90, 0, 0), 0);
            // About world x, +z (already world +x) stays and up swings to +z.
            Check.Near(Check.V(1, 0, 0), world.TransformDirection(Check.V(0, 0, 1)), "world-space turn keeps +z on the axis");
            Check.Near(Check.V(0, 0, 1), world.TransformDirection(Check.V(0, 1, 0)), "and swings up");

            Transform floats = TransformNative.Create("Floats");
            floats.rotation = QuarterTurnAboutY();
            floats.Turn(90, 0, 0);
            Check.SameRotation(own.rotation, floats.rotation, "Turn(x, y, z) is Turn(Vector3)");
            Transform floatsWorld = TransformNative.Create("FloatsWorld");
            floatsWorld.rotation = QuarterTurnAboutY();
            floatsWorld.Turn(90, 0, 0, 0);
            Check.SameRotation(world.rotation, floatsWorld.rotation, "Turn(x, y, z, space) is Turn(Vector3, space)");
            Transform otherSpace = TransformNative.Create("OtherSpace");
            otherSpace.rotation = QuarterTurnAboutY();
            otherSpace.Turn(Check.V(90, 0, 0), 2);
            Check.SameRotation(world.rotation, otherSpace.rotation, "any space but 1 turns in world space");
        }

        public static void TurnUnderAParent()
        {
            Transform parent = TransformNative.Create("Parent");
            parent.rotation = QuarterTurnAboutY();
            Transform own = TransformNative.Create("Own");
            own.parent = parent;
            own.localRotation = Quaternion.noRotation;
            own.Turn(Check.V(90, 0, 0), 1);
            Check.SameRotation(Quaternion.FromAnglesDegrees(90, 0, 0), own.localRotation, "own-space turns compose on the local rotation");

            Transform world = TransformNative.Create("World");
            world.parent = parent;
            world.localRotation = Quaternion.noRotation;
            world.Turn(Check.V(90, 0, 0), 0);
            Check.Near(Check.V(1, 0, 0), world.TransformDirection(Check.V(0, 0, 1)), "world-space turns ignore the parent's frame");
            Check.Near(Check.V(0, 0, 1), world.TransformDirection(Check.V(0, 1, 0)), "up swings about world x");
        }

        public static void OrbitAboutSwingsPositionAndRotation()
        {
            Transform t = TransformNative.Create("Orbiter");
            t.position = Check.V(3, 0, 0);
            t.OrbitAbout(Check.V(1, 0, 0), Check.V(0, 1, 0), 90);
            Check.Near(Check.V(1, 0, -2), t.position, "a quarter orbit about world up through (1, 0, 0)");
            Check.Near(Check.V(1, 0, 0), t.TransformDirection(Check.V(0, 0, 1)), "and the transform turned with it");
        }

        public static void OrbitByFullTurnsReturnsToTheStart()
        {
            float[] fullTurns = { 360, -360, 720 };
            foreach (float degrees in fullTurns)
            {
                Transform t = TransformNative.Create("Orbiter");
                Pose(t, Check.V(4, 2, -1), Check.Q(0, 0, 0.6F, 0.8F));
                t.OrbitAbout(Check.V(1, 0, 0), Check.V(0.3F, 1, 0.2F), degrees);
                Check.Near(Check.V(4, 2, -1), t.position, "position after " + degrees + " degrees");
                Check.SameRotation(Check.Q(0, 0, 0.6F, 0.8F), t.rotation, "rotation after " + degrees + " degrees");
            }
        }

        public static void FaceTowardsLooksAtALiveTarget()
        {
            Transform t = TransformNative.Create("Facer");
            Transform target = TransformNative.Create("Target");
            target.position = Check.V(-4, 0, 0);
            t.FaceTowards(target);
            Check.Near(Check.V(-1, 0, 0), t.TransformDirection(Check.V(0, 0, 1)), "faces the target");
            t.FaceTowards(target, Check.V(0, 0, 1));
            Check.Near(Check.V(0, 0, 1), t.TransformDirection(Check.V(0, 1, 0)), "with the given up");
            Quaternion before = t.rotation;
            TransformNative.Destroy(target);
            t.FaceTowards(target);
            t.FaceTowards(null);
            Check.SameRotation(before, t.rotation, "a dead or missing target changes nothing");
        }
    }
}
