using System;
using System.Globalization;
using System.Reflection;
using System.Threading;

namespace TorvuTests
{
    // Bit-level comparisons and access to the math types' private internal
    // calls, which scripts never reach but the engine still binds.
    public static class MathCheck
    {
        public static int Bits(float value)
        {
            return BitConverter.ToInt32(BitConverter.GetBytes(value), 0);
        }

        public static void SameBits(uint expected, float actual, string what)
        {
            if (Bits(actual) != unchecked((int)expected))
                throw new AssertionException(what + ": expected bits 0x" + expected.ToString("X8") + " but was 0x" +
                                             Bits(actual).ToString("X8") + " (" + actual.ToString("R") + ")");
        }

        public static void SameBits(float expected, float actual, string what)
        {
            SameBits(unchecked((uint)Bits(expected)), actual, what);
        }

        public static void Near(float expected, float actual, float tolerance, string what)
        {
            if (!(Math.Abs(expected - actual) <= tolerance))
                throw new AssertionException(what + ": expected " + expected.ToString("R") + " but was " + actual.ToString("R"));
        }

        public static void IsNaN(float actual, string what)
        {
            if (!float.IsNaN(actual))
                throw new AssertionException(what + ": expected NaN but was " + actual.ToString("R"));
        }

        public static object CallPrivate(Type type, string name, object[] arguments)
        {
            MethodInfo method = type.GetMethod(name, BindingFlags.NonPublic | BindingFlags.Static);
            if (method == null)
                throw new AssertionException(type.Name + "." + name + " is missing");
            try
            {
                return method.Invoke(null, arguments);
            }
            catch (TargetInvocationException e)
            {
                throw e.InnerException;
            }
        }

        public static object GetPrivateProperty(object boxed, string name)
        {
            PropertyInfo property = boxed.GetType().GetProperty(name, BindingFlags.NonPublic | BindingFlags.Instance);
            if (property == null)
                throw new AssertionException(boxed.GetType().Name + "." + name + " is missing");
            return property.GetValue(boxed, null);
        }
    }

    // Formats with the invariant culture for the duration of a using block.
    public sealed class InvariantCultureScope : IDisposable
    {
        private readonly CultureInfo m_Previous;

        public InvariantCultureScope()
        {
            m_Previous = Thread.CurrentThread.CurrentCulture;
            Thread.CurrentThread.CurrentCulture = CultureInfo.InvariantCulture;
        }

        public void Dispose()
        {
            Thread.CurrentThread.CurrentCulture = m_Previous;
        }
    }
}
