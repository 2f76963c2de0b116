using System;
using System.Collections;
using TorvuEngine;

namespace TorvuTests
{
    public class RequiresNothing : MonoBehaviour
    {
    }

    [ComponentRequirement(typeof(Behaviour))]
    public class RequiresOne : MonoBehaviour
    {
    }

    [ComponentRequirement(typeof(Behaviour))]
    [ComponentRequirement(typeof(Component), typeof(ScriptableObject))]
    public class RequiresTwoAttributes : MonoBehaviour
    {
    }

    [ComponentRequirement(typeof(Component))]
    public class RequiresInDerived : RequiresOne
    {
    }

    [EditorScript]
    public class EditorBase : ScriptableObject
    {
    }

    public class EditorDerived : EditorBase
    {
    }

    public class Invoked
    {
        public string called;

        void NoArguments() { called = "none"; }
        void OneArgument(int value) { called = "one " + value; }
        IEnumerator Routine() { yield return null; }
        static string StaticOne(string value) { return "static " + value; }
    }

    public class EngineHelperTests
    {
        [Test]
        void RequiredComponentsOfAClassWithoutAttributesAreNull()
        {
            Assert.IsTrue(AttributeHelperEngine.GetRequiredComponents(typeof(RequiresNothing)) == null, "null, not an empty array");
        }

        [Test]
        void OneAttributeOnADirectSubclassGivesAllThreeFields()
        {
            Type[] types = AttributeHelperEngine.GetRequiredComponents(typeof(RequiresOne));
            Assert.AreEqual(3, types.Length, "three elements");
            Assert.AreEqual(typeof(Behaviour), types[0], "the required type first");
            Assert.IsTrue(types[1] == null && types[2] == null, "two nulls");
        }

        [Test]
        void SeveralAttributesGiveTheNonNullTypesNearerClassFirst()
        {
            Type[] two = AttributeHelperEngine.GetRequiredComponents(typeof(RequiresTwoAttributes));
            Assert.AreEqual(3, two.Length, "one + two types");
            Type[] derived = AttributeHelperEngine.GetRequiredComponents(typeof(RequiresInDerived));
            Assert.AreEqual(2, derived.Length, "derived and base type");
            Assert.AreEqual(typeof(Component), derived[0], "the nearer class first");
            Assert.AreEqual(typeof(Behaviour), derived[1], "then the base class");
        }

        [Test]
        void EditorScriptMarkerIsFoundOnBaseClasses()
        {
            Assert.IsTrue(AttributeHelperEngine.CheckIsEditorScript(typeof(EditorBase)), "marked class");
            Assert.IsTrue(AttributeHelperEngine.CheckIsEditorScript(typeof(EditorDerived)), "subclass of a marked class");
            Assert.IsFalse(AttributeHelperEngine.CheckIsEditorScript(typeof(RequiresOne)), "unmarked class");
        }

        [Test]
        void InvokeMemberPassesNoArgumentsForNull()
        {
            Invoked target = new Invoked();
            SetupCoroutine.InvokeMember(target, "NoArguments", null);
            Assert.AreEqual("none", target.called, "parameterless method called");
            SetupCoroutine.InvokeMember(target, "OneArgument", 5);
            Assert.AreEqual("one 5", target.called, "one-parameter method called");
        }

        [Test]
        void InvokeMemberReturnsTheEnumeratorOfACoroutine()
        {
            object result = SetupCoroutine.InvokeMember(new Invoked(), "Routine", null);
            Assert.IsTrue(result is IEnumerator, "an enumerator");
        }

        [Test]
        void InvokeStaticCallsNonPublicStaticMethods()
        {
            object result = SetupCoroutine.InvokeStatic(typeof(Invoked), "StaticOne", "x");
            Assert.AreEqual("static x", result, "static method result");
        }

        [Test]
        void NullDereferenceBecomesAManagedException()
        {
            string text = null;
            bool caught = false;
            try
            {
                int length = text.Length;
                Assert.IsTrue(length < 0, "unreachable");
            }
            catch (NullReferenceException)
            {
                caught = true;
            }
            Assert.IsTrue(caught, "NullReferenceException caught");
        }
    }
}
