using System;
using System.Reflection;

namespace TorvuEngine
{
    // Late-bound calls the engine makes when it cannot match an argument to a
    // method itself: reflection converts the argument or throws.
    public class SetupCoroutine
    {
        private const BindingFlags kInstanceMembers = BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Instance;
        private const BindingFlags kStaticMembers = BindingFlags.InvokeMethod | BindingFlags.NonPublic | BindingFlags.Public | BindingFlags.Static;

        public static object InvokeMember(object behaviour, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
            {
                arguments = new object[1];
                arguments[0] = variable;
            }
            return behaviour.GetType().InvokeMember(name, kInstanceMembers, null, behaviour, arguments, null, null, null);
        }

        public static object InvokeStatic(Type klass, string name, object variable)
        {
            object[] arguments = null;
            if (variable != null)
            {
                arguments = new object[1];
                arguments[0] = variable;
            }
            return klass.InvokeMember(name, kStaticMembers, null, null, arguments, null, null, null);
        }
    }
}
