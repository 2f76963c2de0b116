using System;
using TorvuEngine;

namespace TorvuTests
{
    // A C# test's failed check; the native test reports its message.
    public class ScriptCheckFailed : Exception
    {
        public ScriptCheckFailed(string message)
            : base(message)
        {
        }
    }

    // The checks of the C# test assemblies built with torvu_export_script_tests:
    // each raises ScriptCheckFailed with what failed and what was found.
    static class Check
    {
        public static void True(bool condition, string what)
        {
            if (!condition)
                throw new ScriptCheckFailed(what);
        }

        // Equal by object.Equals, so a boxed value must also be of the same type.
        public static void Equal(object expected, object actual, string what)
        {
            if (!object.Equals(expected, actual))
                throw new ScriptCheckFailed(what + ": expected " + Show(expected) + ", got " + Show(actual));
        }

        // Exactly the same number, printed in full where it is not.
        public static void Same(float expected, float actual, string what)
        {
            if (expected != actual)
                throw new ScriptCheckFailed(what + ": expected " + expected.ToString("R") + ", got " +
                                            actual.ToString("R"));
        }

        public static void Same(Color expected, Color actual, string what)
        {
            if (expected.r != actual.r || expected.g != actual.g || expected.b != actual.b || expected.a != actual.a)
                throw new ScriptCheckFailed(what + ": expected " + expected + ", got " + actual);
        }

        // Runs the action; it must raise exactly the exception type.
        public static void Raises(Type type, Action action, string what)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                True(e.GetType() == type, what + ": raised " + e.GetType().FullName + " (" + e.Message + ")");
                return;
            }
            throw new ScriptCheckFailed(what + ": nothing was raised");
        }

        // Runs the action; it must raise exactly the exception type with the message.
        public static void Raises(Type type, string message, Action action, string what)
        {
            try
            {
                action();
            }
            catch (Exception e)
            {
                True(e.GetType() == type, what + ": raised " + e.GetType().FullName + " (" + e.Message + ")");
                Equal(message, e.Message, what + ": message");
                return;
            }
            throw new ScriptCheckFailed(what + ": nothing was raised");
        }

        // The action must raise NullReferenceException with the internal
        // calls' empty message.
        public static void RaisesNull(Action action, string what)
        {
            Raises(typeof(NullReferenceException), "", action, what);
        }

        // The action must raise a NullReferenceException, whatever its
        // message; any other exception goes through to the test.
        public static void NullReference(Action action, string what)
        {
            try
            {
                action();
            }
            catch (NullReferenceException)
            {
                return;
            }
            throw new ScriptCheckFailed(what + ": no NullReferenceException");
        }

        static string Show(object value)
        {
            return value == null ? "null" : "\"" + value + "\" (" + value.GetType().Name + ")";
        }
    }
}
