using System;
using System.Reflection;

namespace TorvuTests
{
    // Marks a parameterless method of a test class as a test.
    [AttributeUsage(AttributeTargets.Method)]
    public sealed class TestAttribute : Attribute
    {
    }

    public class AssertionException : Exception
    {
        public AssertionException(string message)
            : base(message)
        {
        }
    }

    public static class Assert
    {
        public static void IsTrue(bool condition, string what)
        {
            if (!condition)
                throw new AssertionException("expected true: " + what);
        }

        public static void IsFalse(bool condition, string what)
        {
            if (condition)
                throw new AssertionException("expected false: " + what);
        }

        public static void AreEqual(object expected, object actual, string what)
        {
            if (!object.Equals(expected, actual))
                throw new AssertionException(what + ": expected <" + expected + "> but was <" + actual + ">");
        }

        public static void Contains(string fragment, string text, string what)
        {
            if (text == null || text.IndexOf(fragment, StringComparison.Ordinal) < 0)
                throw new AssertionException(what + ": <" + fragment + "> not found in <" + text + ">");
        }
    }

    // Runs every [Test] method of every class of this assembly, each on a new
    // instance of its class (static ones without), and reports one line per
    // failure and the totals.
    public static class TestRunner
    {
        public static string RunAll()
        {
            int passed = 0;
            int failed = 0;
            foreach (Type type in typeof(TestRunner).Assembly.GetTypes())
            {
                foreach (MethodInfo method in type.GetMethods(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance | BindingFlags.Static))
                {
                    if (method.GetCustomAttributes(typeof(TestAttribute), false).Length == 0)
                        continue;
                    string name = type.Name + "." + method.Name;
                    try
                    {
                        object instance = method.IsStatic ? null : Activator.CreateInstance(type);
                        method.Invoke(instance, null);
                        passed++;
                        Console.WriteLine("[ PASSED ] " + name);
                    }
                    catch (TargetInvocationException e)
                    {
                        failed++;
                        Console.WriteLine("[ FAILED ] " + name + ": " + e.InnerException);
                    }
                }
            }
            return passed + " passed, " + failed + " failed";
        }
    }
}
